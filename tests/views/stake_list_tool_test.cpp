// The stake list from end to end: the page tool 32975 on the forward computation runs the real
// stake-list dialog, typed into and pressed as a user would, and the generated pairs reach the
// page's list after the question about the old one.

#include "platform/docview/framework_commands.h"
#include "tests/model/section_fixture.h"
#include "tests/views/page_fixture.h"
#include "tools/ui/route_mileage_dlg.h"
#include "views/grid_text.h"
#include "views/page_tools.h"
#include "views/stake_list_tool.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <vector>

namespace ondrava::test {
namespace {

class StakeListToolTest : public PageTest {
protected:
    StakeListToolTest() : previous_(InstallPageTool<IRouteMileageDlg>({})) {
        InstallStakeListTool();
        AddJdLine(*route);
        // 7.5 m on the left.
        AddPlate(*route, {.direction = SS_LEFT, .wide = 3.75f, .main = true, .name = "lane"});
        AddPlate(*route, {.direction = SS_LEFT, .wide = 3.75f, .name = "shoulder"});
        Show(DK_FORWARD);
    }
    ~StakeListToolTest() override { InstallPageTool<IRouteMileageDlg>(std::move(previous_)); }

    // The dialog as a user fills it: 0 to 50, the left edge, offset 1; 生成, then OK or Cancel.
    void Answer(bool ok) {
        runDialog = [ok](QDialog& shown) {
            auto& dialog = dynamic_cast<CRouteMileageDlg&>(shown);
            dialog.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            EXPECT_EQ(dialog.IntervalEdit()->text(), "20");
            QTest::keyClicks(dialog.StartEdit(), "0");
            QTest::keyClicks(dialog.EndEdit(), "50");
            dialog.OffsetEdit()->clear();
            QTest::keyClicks(dialog.OffsetEdit(), "1");
            dialog.BaselineCombo()->setCurrentIndex(1);
            QTest::mouseClick(dialog.GenerateButton(), Qt::LeftButton);
            QTest::mouseClick(ok ? dialog.OkButton() : dialog.CancelButton(), Qt::LeftButton);
            return dialog.result();
        };
    }
    void Run() {
        CCmdUI ui(kIdStakeList);
        ASSERT_TRUE(view.OnUpdateCmdUI(ui) && ui.Enabled());
        view.OnCmdMsg(kIdStakeList);
    }
    // The page's rows: chainage and offset cells.
    std::vector<std::pair<double, double>> PageRows() {
        std::vector<std::pair<double, double>> rows;
        for (int row = 1; row < Grid().GetRowCount(); ++row) {
            if (Grid().GetItemText(row, 1).trimmed().isEmpty()) continue;
            rows.emplace_back(CellChainage(*route, Grid(), row, 1), CellNumber(Grid(), row, 2));
        }
        return rows;
    }

private:
    PageToolFactory<IRouteMileageDlg> previous_;
};

const std::vector<double> kStakes = {0, -6.5, 20, -6.5, 40, -6.5, 50, -6.5};

TEST_F(StakeListToolTest, ReplacesTheListAfterYesAppendsAfterNoAndRefillsThePage) {
    doc.m_forwardInputs = {10.0, 1.5};
    Show(DK_FORWARD);
    Answer(true);
    messages.Answer(IDNO);
    Run();
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"是否删除原有的桩号列表？"}));
    std::vector<double> appended = {10.0, 1.5};
    appended.insert(appended.end(), kStakes.begin(), kStakes.end());
    EXPECT_EQ(doc.m_forwardInputs, appended);
    EXPECT_EQ(PageRows(), (std::vector<std::pair<double, double>>{{10, 1.5}, {0, -6.5}, {20, -6.5}, {40, -6.5}, {50, -6.5}}));

    messages.Answer(IDYES);
    Run();
    EXPECT_EQ(doc.m_forwardInputs, kStakes);
    EXPECT_EQ(PageRows(), (std::vector<std::pair<double, double>>{{0, -6.5}, {20, -6.5}, {40, -6.5}, {50, -6.5}}));

    // Cancel keeps the list and asks nothing.
    Answer(false);
    Run();
    EXPECT_EQ(messages.Texts().size(), 2u);
    EXPECT_EQ(doc.m_forwardInputs, kStakes);
    EXPECT_EQ(dialogsRun, 3);
}

} // namespace
} // namespace ondrava::test
