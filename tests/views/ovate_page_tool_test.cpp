// The JD page's curve decompositions through the real dialogs: the selected rows fill them, 计算 and
// 确定 put the two normalised points into the route in place of the middle point (three rows: that
// point and one inserted after it; four rows: the two middle ones). The switchback decomposition
// does the same with its point and a virtual one after it.

#include "document/command_ids.h"
#include "platform/docview/framework_commands.h"
#include "platform/docview/modal_dialog.h"
#include "tests/support/memory_clipboard.h"
#include "tests/views/page_fixture.h"
#include "tools/ui/ovate_dialog.h"
#include "tools/ui/round_calc_dlg.h"
#include "views/ovate_page_tool.h"
#include "views/round_calc_tool.h"

#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace ondrava::test {
namespace {

class OvatePageToolTest : public PageTest {
protected:
    OvatePageToolTest() : PageTest(0), previousTool_(InstallPageTool<IOvateDialog>(MakeOvatePageTool)) {}
    ~OvatePageToolTest() override {
        InstallModalDialogRunner(std::move(previousRunner_));
        InstallPageTool<IOvateDialog>(std::move(previousTool_));
    }

    void AddJd(const char* name, double n, double e, JdCurveValues curve = {}) {
        JD_POINT point{};
        SetName(point.Name, name);
        point.N = n;
        point.E = e;
        point.SpiralInLength = curve.spiralIn;
        point.Radius = curve.radius;
        point.SpiralOutLength = curve.spiralOut;
        point.SpiralInStartRadius = curve.startRadius;
        point.SpiralOutEndRadius = curve.endRadius;
        route->AddRecord(RK_JDS, point);
    }
    // Runs the page tool on rows first..last; the dialog, as the user would, gets arc 1's length,
    // computes and ends with 确定. What it showed is kept.
    void Decompose(int first, int last, const char* arc1) {
        EXPECT_EQ(route->JdToElements(0.0, 0.0, -1), 1);
        Show(DK_JD_LINE);
        previousRunner_ = InstallModalDialogRunner([this, arc1](QDialog& shown) {
            auto& dialog = dynamic_cast<COvateDialog&>(shown);
            dialog.Box(COvateDialog::kArc1Id)->setText(QString::fromUtf8(arc1));
            dialog.Button(COvateDialog::kComputeId)->click();
            shownValues = dialog.m_values;
            njd1 = dialog.m_njd1;
            njd2 = dialog.m_njd2;
            dialog.Button(COvateDialog::kFinishId)->click();
            return dialog.result();
        });
        Grid().SetSelectedRange(CCellRange{first, 1, last, Grid().GetColumnCount() - 1});
        Grid().SetFocusCell(first, 1);
        CCmdUI ui(kIdCurveSplit);
        ASSERT_TRUE(view.OnUpdateCmdUI(ui) && ui.Enabled());
        view.OnCmdMsg(kIdCurveSplit);
    }
    JD_POINT Jd(int index) {
        JD_POINT point{};
        route->GetJd(&point, index, false);
        return point;
    }
    // Name, X, Y and the five curve values of a stored point (read by value: the record is packed).
    void ExpectJd(int index, const char* name, PlanePoint at, std::vector<double> curve) {
        const JD_POINT p = Jd(index);
        EXPECT_STREQ(p.Name, name) << index;
        EXPECT_NEAR(double{p.N}, at.x, 5e-5) << index;
        EXPECT_NEAR(double{p.E}, at.y, 5e-5) << index;
        EXPECT_EQ((std::vector<double>{double{p.SpiralInLength}, double{p.Radius}, double{p.SpiralOutLength},
                                       double{p.SpiralInStartRadius}, double{p.SpiralOutEndRadius}}),
                  curve)
            << index;
    }

    ScopedMemoryClipboard clipboard;
    OvateCurveInput shownValues;
    PlanePoint njd1, njd2;

    ModalDialogRunner previousRunner_;

private:
    PageToolFactory<IOvateDialog> previousTool_;
};

// The middle point holds spiral in 60, radius 500 and a spiral out of 40 that ends at radius 300:
// it becomes JD1 (60, 500, 40 to 300) and JD1_1 (arc of 300).
TEST_F(OvatePageToolTest, ThreeRowsBecomeTwoPoints) {
    AddJd("QD", 0.0, 0.0);
    AddJd("JD1", 1000.0, 0.0, {60.0, 500.0, 40.0, 0.0, 300.0});
    AddJd("ZD", 1000.0, 1000.0);
    Decompose(1, 3, "100");
    EXPECT_TRUE(messages.Texts().empty());
    ASSERT_EQ(route->GetRecordCount(RK_JDS), 4);
    // The dialog was given the rows: single-JD mode, the tangents through the outer points.
    EXPECT_TRUE(shownValues.singleJd);
    EXPECT_EQ(shownValues.radius2, 300.0);
    EXPECT_EQ(shownValues.end.y, 1000.0);
    // The new points lie on the entry tangent (E = 0) and on the exit tangent (N = 1000).
    EXPECT_NEAR(njd1.y, 0.0, 1e-6);
    EXPECT_NEAR(njd2.x, 1000.0, 1e-6);
    ExpectJd(0, "QD", {0.0, 0.0}, {0, 0, 0, 0, 0});
    ExpectJd(1, "JD1", njd1, {60, 500, 40, 0, 300});
    ExpectJd(2, "JD1_1", njd2, {0, 300, 0, 0, 0});
    ExpectJd(3, "ZD", {1000.0, 1000.0}, {0, 0, 0, 0, 0});
    EXPECT_EQ(Grid().GetItemText(3, 1), "JD1_1");
}

// Four rows: the curve of the two middle points between the tangents through the outer ones.
TEST_F(OvatePageToolTest, FourRowsReplaceTheTwoMiddlePoints) {
    AddJd("QD", 0.0, 0.0);
    AddJd("JD1", 1000.0, 0.0, {60.0, 500.0, 40.0, 0.0, 0.0});
    AddJd("JD2", 1300.0, 400.0, {0.0, 300.0, 50.0, 0.0, 0.0});
    AddJd("ZD", 1300.0, 1400.0);
    Decompose(1, 4, "100");
    EXPECT_TRUE(messages.Texts().empty());
    ASSERT_EQ(route->GetRecordCount(RK_JDS), 4);
    EXPECT_FALSE(shownValues.singleJd);
    EXPECT_EQ(shownValues.jd2.x, 1300.0);
    EXPECT_EQ(shownValues.spiral3, 50.0);
    EXPECT_NEAR(njd1.y, 0.0, 1e-6);
    EXPECT_NEAR(njd2.x, 1300.0, 1e-6);
    ExpectJd(1, "JD1", njd1, {60, 500, 40, 0, 300});
    ExpectJd(2, "JD2", njd2, {0, 300, 50, 0, 0});
    ExpectJd(3, "ZD", {1300.0, 1400.0}, {0, 0, 0, 0, 0});
}

// A negative edge radius on the page holds minus the spiral's A, as the route reads it: the dialog is
// given the radius it stands for, and a missing length taken from A (A² = R·L from the tangent).
TEST(OvatePageToolRows, NegativeEdgeRadiiAreSpiralParameters) {
    IOvateDialog::Input rows;
    rows.count = 4;
    rows.middle = {80.0, 400.0, 0.0, -200.0, 0.0}; // A 200 from 1/Rs = 1/400 − 80/200²: Rs 2000
    rows.third = {0.0, 300.0, 0.0, 0.0, -150.0};   // A 150, no length: 150²/300 = 75 from the tangent
    const OvateCurveInput in = OvateCurveInputOfRows(rows);
    EXPECT_NEAR(in.startRadius, 2000.0, 1e-9);
    EXPECT_EQ(in.spiral1, 80.0);
    EXPECT_NEAR(in.spiral3, 75.0, 1e-12);
    EXPECT_EQ(in.endRadius, 0.0);
    EXPECT_EQ(in.radius2, 300.0);
}

// A curve that cannot be decomposed: the dialog does not end with 确定, and the route keeps its points.
TEST_F(OvatePageToolTest, NoDecompositionLeavesTheRoute) {
    AddJd("QD", 0.0, 0.0);
    AddJd("JD1", 1000.0, 0.0, {0.0, 500.0, 0.0, 0.0, 300.0});
    AddJd("ZD", 1000.0, 1000.0);
    Decompose(1, 3, "-5");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"曲线不能分解，请检查数据。"});
    ASSERT_EQ(route->GetRecordCount(RK_JDS), 3);
    ExpectJd(1, "JD1", {1000.0, 0.0}, {0, 500, 0, 0, 300});
}

} // namespace
} // namespace ondrava::test

namespace ondrava::test {
namespace {

// The switchback decomposition through the real dialog: the three selected rows fill it, 计算 and
// 确定 put its two rows (the point and a virtual one after it, radius -1) in place of the middle point.
TEST_F(OvatePageToolTest, SwitchbackRowsReplaceTheMiddlePoint) {
    const auto previous = InstallPageTool<IRoundCalcDlg>(MakeRoundCalcTool);
    AddJd("S", 0.0, 100.0);
    AddJd("JD5", 0.0, 0.0, {0.0, 50.0, 0.0, 0.0, 0.0});
    AddJd("E", 100.0, 0.0);
    EXPECT_EQ(route->JdToElements(0.0, 0.0, -1), 1);
    Show(DK_JD_LINE);
    QString shownName;
    previousRunner_ = InstallModalDialogRunner([&](QDialog& shown) {
        auto& dialog = dynamic_cast<CRoundCalcDlg&>(shown);
        shownName = dialog.m_strJdName;
        dialog.ComputeButton()->click();
        dialog.ConfirmButton()->click();
        return dialog.result();
    });
    Grid().SetSelectedRange(CCellRange{1, 1, 3, Grid().GetColumnCount() - 1});
    Grid().SetFocusCell(1, 1);
    CCmdUI ui(kIdSwitchbackSplit);
    ASSERT_TRUE(view.OnUpdateCmdUI(ui) && ui.Enabled());
    view.OnCmdMsg(kIdSwitchbackSplit);
    InstallPageTool<IRoundCalcDlg>(previous);
    EXPECT_EQ(shownName, "JD5");
    ASSERT_EQ(route->GetRecordCount(RK_JDS), 4);
    ExpectJd(0, "S", {0.0, 100.0}, {0, 0, 0, 0, 0});
    ExpectJd(1, "JD5", {0.0, 250.0}, {0, 50, 0, 0, 0});
    ExpectJd(2, "JD5_1", {250.0, 0.0}, {0, -1, 0, 0, 0});
    ExpectJd(3, "E", {100.0, 0.0}, {0, 0, 0, 0, 0});
}

} // namespace
} // namespace ondrava::test
