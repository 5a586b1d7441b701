// The element insertion page tool end to end: the program's dialog behind the JD page's command,
// elements typed into it, converted, and the points stored after the selected one.

#include "platform/docview/framework_commands.h"
#include "platform/ui/grid_ctrl.h"
#include "tests/views/page_fixture.h"
#include "tools/ui/plane_dlg.h"
#include "views/page_tools.h"
#include "views/plane_tool.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

namespace ondrava::test {
namespace {

class PlaneToolTest : public PageTest {
protected:
    // The empty factory goes in first because that call returns the one installed before, which is
    // kept in previous_; InstallPlaneTool then installs the program's own.
    PlaneToolTest() : previous_(InstallPageTool<IPlaneDlg>({})) { InstallPlaneTool(); }
    // Puts the earlier factory back, so the installed dialog does not leak into tests that run
    // later in the same process.
    ~PlaneToolTest() override { InstallPageTool<IPlaneDlg>(std::move(previous_)); }

    JD_POINT Jd(int index) {
        JD_POINT point{};
        route->GetJd(&point, index, false);
        return point;
    }

private:
    PageToolFactory<IPlaneDlg> previous_;
};

TEST_F(PlaneToolTest, TypedElementsBecomePointsAfterTheSelectedOne) {
    route->alignmentMethod = 0;
    AddJdLine(*route);
    Show(DK_JD_LINE);
    ASSERT_TRUE(PageToolInstalled(kIdInsertElements));

    QString startChainage;
    // Stands in for the user while the dialog is up, so it must be set before the command is sent.
    // The cast to a reference throws if some other dialog appears.
    runDialog = [&](QDialog& shown) {
        auto& dialog = dynamic_cast<CPlaneDlg&>(shown);
        startChainage = dialog.StartChainageEdit()->text();
        CGridCtrl& grid = *dialog.ElementGrid();
        // Straight 100, right spiral 0 → 300 of 60, right arc 300 of 100, right spiral 300 → 0 of 60,
        // straight 100.
        const struct {
            const char *length, *type, *startRadius, *endRadius;
        } rows[] = {{"100", "直线", "", ""},
                    {"60", "右转缓", "", "300"},
                    {"100", "右转圆", "300", ""},
                    {"60", "右转缓", "300", ""},
                    {"100", "直线", "", ""}};
        int row = 1;
        for (const auto& r : rows) {
            // The grid opens with one row ready, so Add is pressed from the second element on.
            if (row > 1) QTest::mouseClick(dialog.AddButton(), Qt::LeftButton);
            grid.SetItemTextValidated(row, CPlaneDlg::kTypeColumn, QString::fromUtf8(r.type));
            // An empty radius is skipped, which leaves the cell as the dialog made it instead of
            // writing a blank into it.
            if (*r.startRadius) grid.SetItemTextValidated(row, CPlaneDlg::kStartRadiusColumn, r.startRadius);
            if (*r.endRadius) grid.SetItemTextValidated(row, CPlaneDlg::kEndRadiusColumn, r.endRadius);
            grid.SetItemTextValidated(row, CPlaneDlg::kLengthColumn, r.length);
            ++row;
        }
        // The conversion has to come before OK; the next test shows that OK alone inserts nothing.
        QTest::mouseClick(dialog.ComputeButton(), Qt::LeftButton);
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        return dialog.result();
    };
    // Row 2 is JD1, the middle one of QD, JD1 and ZD, so the new points must land between it and
    // ZD.
    Grid().SetSelectedRange(CCellRange{2, 1, 2, Grid().GetColumnCount() - 1});
    Grid().SetFocusCell(2, 1);
    view.OnCmdMsg(kIdInsertElements);
    EXPECT_EQ(dialogsRun, 1);
    EXPECT_TRUE(messages.Texts().empty());
    // JD1's curve (R 500, 90°) starts 500 m before it, heading north from (500, 0).
    EXPECT_EQ(startChainage.trimmed(), QStringLiteral("K0+500.000"));

    // The curve's point lies 112.0784 on from the straight's end; the chain's end 212.0784 on
    // from there along the exit tangent, turned (60 + 100) / 300 rad.
    ASSERT_EQ(route->GetRecordCount(RK_JDS), 5);
    const std::vector<std::string> names = {"QD", "JD1", "1", "2", "ZD"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(std::string(Jd(i).Name), names[static_cast<std::size_t>(i)]);
    const JD_POINT curve = Jd(2), end = Jd(3);
    // The chain starts at N = 500, and 500 + 100 + 112.0784 gives 712.0784. The unary plus hands
    // over a plain copy of the field's value.
    EXPECT_NEAR(+curve.N, 712.0784, 5e-5);
    EXPECT_NEAR(+curve.E, 0.0, 5e-5);
    EXPECT_EQ(+curve.SpiralInLength, 60.0);
    EXPECT_EQ(+curve.Radius, 300.0);
    EXPECT_EQ(+curve.SpiralOutLength, 60.0);
    // The turn of 160 / 300 = 0.5333 rad gives 712.0784 + 212.0784 cos 0.5333 = 894.7027 north and
    // 212.0784 sin 0.5333 = 107.8220 east.
    EXPECT_NEAR(+end.N, 894.7027, 1e-4);
    EXPECT_NEAR(+end.E, 107.8220, 1e-4);
    EXPECT_EQ(+end.Radius, 0.0);
    // The point at index 2 stands on row 3 below the header, so the page was brought up to date
    // along with the route.
    EXPECT_EQ(Grid().GetItemText(3, 2), QStringLiteral("712.0784"));
    EXPECT_EQ(Grid().GetItemText(3, 5), QStringLiteral("300.000"));
    EXPECT_TRUE(doc.IsModified());
}

// Cancel, or OK before any conversion, changes nothing.
TEST_F(PlaneToolTest, NothingConvertedNothingInserted) {
    route->alignmentMethod = 0;
    AddJdLine(*route);
    Show(DK_JD_LINE);
    for (bool ok : {false, true}) {
        runDialog = [&](QDialog& shown) {
            auto& dialog = dynamic_cast<CPlaneDlg&>(shown);
            // A length is typed but Compute is not pressed, so even the round that ends with OK
            // has no converted points to hand over.
            dialog.ElementGrid()->SetItemTextValidated(1, CPlaneDlg::kLengthColumn, QStringLiteral("100"));
            if (ok)
                QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
            else
                dialog.reject();
            return dialog.result();
        };
        Grid().SetSelectedRange(CCellRange{2, 1, 2, Grid().GetColumnCount() - 1});
        Grid().SetFocusCell(2, 1);
        view.OnCmdMsg(kIdInsertElements);
        EXPECT_EQ(route->GetRecordCount(RK_JDS), 3) << ok;
    }
    // Checked after both rounds, so neither Cancel nor OK may have marked the document.
    EXPECT_FALSE(doc.IsModified());
}

} // namespace
} // namespace ondrava::test
