// The slope-change page's automatic superelevation from end to end: the installed dialog computes
// the hand route's curve (JD1 (1000, 0), R 500, spirals 100 and 100, a right turn of 30°: change
// points 815.819, 865.819, 915.819, 1077.618, 1127.618, 1177.618) and its rows become the route's
// superelevation points, written as one bulk edit: appended as they come, sorted and laid out once.

#include "platform/docview/framework_commands.h"
#include "platform/ui/grid_ctrl.h"
#include "tests/views/page_fixture.h"
#include "tools/ui/slope_auto_dlg.h"
#include "views/grid_text.h"
#include "views/page_tools.h"
#include "views/slope_auto_tool.h"

#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <tuple>
#include <vector>

namespace ondrava::test {
namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// What the other views hear of a change.
struct ListeningView : CView {
    void OnUpdate(CView*, long hint) override { hints.push_back(hint); }
    std::vector<long> hints;
};

class SlopeAutoToolTest : public PageTest {
protected:
    SlopeAutoToolTest() : PageTest(0), previous_(PageToolFactorySlot<ISlopeAutoDlg>()) {
        auto jd = [&](const char* name, double n, double e, double radius, double spiral) {
            JD_POINT point{};
            SetName(point.Name, name);
            point.N = n;
            point.E = e;
            point.Radius = radius;
            point.SpiralInLength = point.SpiralOutLength = spiral;
            route->AddRecord(RK_JDS, point);
        };
        jd("JD0", 0, 0, 0, 0);
        jd("JD1", 1000, 0, 500, 100);
        jd("JD2", 1000 + 1000 * std::cos(30 * kDeg), 500, 0, 0);
        EXPECT_EQ(route->JdToElements(0.001, 0, -1), 1);
        AddPlates(*route); // left: carriageway (main), shoulder; right: carriageway (main)
        InstallSlopeAutoTool();
    }
    ~SlopeAutoToolTest() override { InstallPageTool<ISlopeAutoDlg>(std::move(previous_)); }

    // (plate, chainage, slope, transition) of every point, in stored order.
    std::vector<std::tuple<int, double, double, int>> Points() {
        std::vector<std::tuple<int, double, double, int>> points;
        for (int i = 0; i < route->GetRecordCount(RK_SUPER_ELE_POINTS); ++i) {
            PLATE_CHANGE_POINT p{};
            route->GetSuperElePoint(&p, i);
            points.emplace_back(p.nSection, std::round(p.Mile * 1000) / 1000, double{p.value}, p.Gradient);
        }
        return points;
    }

private:
    PageToolFactory<ISlopeAutoDlg> previous_;
};

TEST_F(SlopeAutoToolTest, StoresTheCurvesPointsSortedAfterOneRefill) {
    runDialog = [](QDialog& dialog) {
        auto& slope = dynamic_cast<CSlopeAutoDlg&>(dialog);
        slope.SuperelevationEdit()->setText(QStringLiteral("6"));
        slope.ComputeButton()->click();
        slope.OkButton()->click();
        return slope.result();
    };
    Show(DK_PLATE_SLOPE);
    ListeningView other;
    doc.AddView(&other);
    // The stored order as each typed cell ends: no sort may run before all rows are in.
    std::vector<std::vector<std::tuple<int, double, double, int>>> asTyped;
    QObject::connect(&Grid(), &CGridCtrl::endEdit, &Grid(), [&](int, int) { asTyped.push_back(Points()); });

    CCmdUI ui(kIdAutoSuperelevation);
    ASSERT_TRUE(view.OnUpdateCmdUI(ui) && ui.Enabled());
    view.OnCmdMsg(kIdAutoSuperelevation);
    doc.RemoveView(&other);
    EXPECT_EQ(dialogsRun, 1);

    // Six points on each carriageway, sorted by plate and chainage; the left one is outer and lies
    // in the inner plane, +2 %, at P2.
    const double p[] = {815.819, 865.819, 915.819, 1077.618, 1127.618, 1177.618};
    std::vector<std::tuple<int, double, double, int>> expected;
    const double outer[] = {-2, 2, 6, 6, 2, -2}, inner[] = {-2, -2, -6, -6, -2, -2};
    for (int n = 0; n < 6; ++n) expected.emplace_back(0, p[n], outer[n], 0);
    for (int n = 0; n < 6; ++n) expected.emplace_back(2, p[n], inner[n], 0);
    EXPECT_EQ(Points(), expected);

    // The rows went in unsorted (a plate's points interleaved with the other's), and the page was
    // laid out once after them: the other views heard of it once.
    ASSERT_FALSE(asTyped.empty());
    const auto& last = asTyped.back();
    EXPECT_FALSE(std::is_sorted(last.begin(), last.end())) << "a sort ran before all rows were in";
    EXPECT_EQ(other.hints, std::vector<long>{0});
    EXPECT_FALSE(view.InBulkEdit());

    // The page shows them: the shoulder in column 3, the left carriageway in 4, the right one in 5.
    ASSERT_EQ(Grid().GetRowCount(), 9); // header, standard row, six stations, blank row
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(n);
        EXPECT_NEAR(CellChainage(*route, Grid(), n + 2, 1), p[n], 5e-4);
        EXPECT_EQ(Grid().GetItemText(n + 2, 2), "线性过渡");
        EXPECT_TRUE(Grid().GetItemText(n + 2, 3).isEmpty());
        EXPECT_EQ(CellNumber(Grid(), n + 2, 4), outer[n]);
        EXPECT_EQ(CellNumber(Grid(), n + 2, 5), inner[n]);
    }
    // Drawn at the first new station, which is selected.
    EXPECT_NEAR(doc.m_dSectionStation, p[0], 5e-4);
    EXPECT_EQ(Grid().GetSelectedCellRange().minRow, 2);
}

} // namespace
} // namespace ondrava::test
