// The road-design view on a real X display (run under xvfb-run on the xcb platform), driven as a user
// drives it: the plan page chosen in the input tree, three intersection points typed into the grid,
// the results shown with the view's toolbar, and the curve and stake tables chosen in the result
// tree. The window is saved in <build>/screenshots with the typed points (jd_page.png) and with the
// curve table (curve_table.png); a route typed with Tab and Enter whose curves overlap, with its
// curve table (jd_page_typed.png, curve_table_overlap.png), a text refused (refused_text.png) and
// stations typed on the forward page (forward_station.png).

#include "app/main_frame.h"
#include "document/ondrava_pc_doc.h"
#include "views/left/work_view.h"
#include "model/route.h"
#include "platform/number_text.h"
#include "tests/app/display_fixture.h"
#include "views/ondrava_pc_view.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTreeWidget>

#include <cmath>
#include <string>

namespace {

using namespace ondrava::test;
using ondrava::FormatC;

constexpr double kPi = 3.14159265358979323846;

class WorkViewDisplayTest : public DisplayTestBase {
protected:
    // The route of three intersection points with spirals whose curves at JD1 and JD2 overlap: their
    // tangents (about 379 m and 296 m) pass the 447 m between the points.
    static void TypeOverlappingRoute(CGridCtrl& grid) {
        Click(grid, 1, 1);
        TypeRows({
            "QD\t1000\t1000\t",
            "JD1\t1500\t1300\t100\t600\t100\n",
            "JD2\t1900\t1100\t80\t400\t80\n",
            "JD3\t2400\t1500\t\t800\n",
            "ZD\t2900\t1500\n",
        });
    }
};

TEST_F(WorkViewDisplayTest, CurveAndStakeTablesOfThreeTypedPoints) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // The tables are Chinese: without a font that has them the picture shows boxes.
    EXPECT_FALSE(QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty());
    COndravaPcApp app;
    ASSERT_TRUE(StartRoadDesign(app));
    CGridCtrl& grid = *gridView->Grid();

    Choose(work->InputTree(), "平面设计线");
    ASSERT_EQ(doc->m_nDataKind, DK_JD_LINE);
    // (0, 0), (1000, 0) R 500, (1000, 1000): X, Y and the radius.
    const char* const typed[3][3] = {{"0", "0", nullptr}, {"1000", "0", "500"}, {"1000", "1000", nullptr}};
    for (int k = 0; k < 3; ++k) {
        Type(grid, k + 1, 2, QString::fromLatin1(typed[k][0]));
        Type(grid, k + 1, 3, QString::fromLatin1(typed[k][1]));
        if (typed[k][2] != nullptr) Type(grid, k + 1, 5, QString::fromLatin1(typed[k][2]));
        if (HasFatalFailure()) return;
    }
    ASSERT_EQ(doc->m_project.GetCurrentRoute()->GetRecordCount(RK_JDS), 3);
    // Three JD rows and the one blank row.
    EXPECT_EQ(grid.GetRowCount(), 5);
    EXPECT_EQ(Cell(grid, 2, 5), "500");
    Save(frame, "jd_page.png");

    // "显示计算成果界面" on the view's toolbar.
    QWidget* showResults =
        work->ToolBar()->widgetForAction(work->ToolBarAction(ondrava::kIdShowResults));
    ASSERT_NE(showResults, nullptr);
    QTest::mouseClick(showResults, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(work->IsResultTreeShown());
    ASSERT_TRUE(work->ResultTree()->isVisible());

    // The curve table: the turn at (1000, 0) is a 90° circular curve of R 500 between the tangents
    // north and east. T = R tan 45°, L = R π / 2, E = R (√2 − 1); the centre lies at (500, 500).
    Choose(work->ResultTree(), "直曲表");
    ASSERT_EQ(doc->m_nDataKind, DK_CURVE_TABLE);
    ASSERT_EQ(grid.GetRowCount(), 4 + 9);
    const double r = 500, length = r * kPi / 2, external = r * (std::sqrt(2.0) - 1);
    EXPECT_EQ(Cell(grid, 8, 2), "右 90°00′00.0″");
    EXPECT_EQ(Cell(grid, 7, 3), "500.000");
    EXPECT_EQ(Cell(grid, 9, 3), "500.000");
    EXPECT_EQ(Cell(grid, 7, 6), FormatC("%.3f", length));
    EXPECT_EQ(Cell(grid, 7, 6), "785.398");
    EXPECT_EQ(Cell(grid, 9, 6), FormatC("%.3f", external));
    EXPECT_EQ(Cell(grid, 9, 6), "207.107");
    for (int row = 7; row <= 9; ++row) {
        EXPECT_EQ(Cell(grid, row, 7), "") << row;  // no ZH
        EXPECT_EQ(Cell(grid, row, 11), "") << row; // no HZ
    }
    EXPECT_EQ(Cell(grid, 7, 8), "K0+500.000");
    EXPECT_EQ(Cell(grid, 7, 9), FormatC("K0+%.3f", 500 + length / 2));
    EXPECT_EQ(Cell(grid, 8, 9), FormatC("%.4f", 500 + r * std::sin(kPi / 4)));
    EXPECT_EQ(Cell(grid, 9, 9), FormatC("%.4f", r - r * std::cos(kPi / 4)));
    EXPECT_EQ(Cell(grid, 8, 9), "853.5534");
    EXPECT_EQ(Cell(grid, 9, 9), "146.4466");
    EXPECT_EQ(Cell(grid, 7, 10), FormatC("K1+%07.3f", 500 + length - 1000));
    // The straights of 500 m, north then east.
    EXPECT_EQ(Cell(grid, 6, 12), "500.000");
    EXPECT_EQ(Cell(grid, 7, 12), "0°00′00.0″");
    EXPECT_EQ(Cell(grid, 9, 12), "500.000");
    EXPECT_EQ(Cell(grid, 10, 12), "90°00′00.0″");
    // The end points: name, chainage and coordinates only.
    EXPECT_EQ(Cell(grid, 10, 1), FormatC("K1+%07.3f", 1000 + length - 1000));
    EXPECT_EQ(Cell(grid, 12, 1), "1000.00000");
    for (int col = 2; col < 12; ++col)
        for (int row : {4, 5, 6, 10, 11, 12})
            EXPECT_EQ(Cell(grid, row, col), "") << row << "," << col;

    Save(frame, "curve_table.png");

    // The stake table at the document's interval of 100 m: stakes 0 to 1700, the curve's end and the
    // route's end. 900 lies 400 m along the arc from the ZY at (500, 0): 0.8 rad about the centre.
    Choose(work->ResultTree(), "逐桩坐标表");
    ASSERT_EQ(doc->m_nDataKind, DK_STATION_TABLE);
    EXPECT_EQ(grid.GetRowCount(), 1 + 20);
    int stake = -1;
    for (int row = 1; row < grid.GetRowCount() && stake < 0; ++row)
        if (Cell(grid, row, 0) == "K0+900.000") stake = row;
    ASSERT_GT(stake, 0);
    EXPECT_EQ(Cell(grid, stake, 1), FormatC("%.4f", 500 + r * std::sin(0.8)));
    EXPECT_EQ(Cell(grid, stake, 2), FormatC("%.4f", r - r * std::cos(0.8)));
    EXPECT_EQ(Cell(grid, stake, 1), "858.6780");
    EXPECT_EQ(Cell(grid, stake, 2), "151.6466");
    // 0.8 rad = 45.836624°: 45° 50′ 11.8″.
    EXPECT_EQ(Cell(grid, stake, 4), "45°50′11.8″");
    EXPECT_EQ(Cell(grid, grid.GetRowCount() - 1, 0), "K1+785.398");
    EXPECT_EQ(Cell(grid, grid.GetRowCount() - 1, 5), "ZD");
    EXPECT_TRUE(messages.Texts().empty());
}

// A route typed with Tab and Enter only, whose curves at JD1 and JD2 overlap. The curve table shows
// the negative straight in red; the window is saved as curve_table_overlap.png.
TEST_F(WorkViewDisplayTest, CurveTableShowsOverlappingCurvesInRed) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    COndravaPcApp app;
    ASSERT_TRUE(StartRoadDesign(app));
    CGridCtrl& grid = *gridView->Grid();

    Choose(work->InputTree(), "平面设计线");
    ASSERT_EQ(doc->m_nDataKind, DK_JD_LINE);
    TypeOverlappingRoute(grid);
    if (HasFatalFailure()) return;
    ASSERT_EQ(doc->m_project.GetCurrentRoute()->GetRecordCount(RK_JDS), 5);
    EXPECT_EQ(grid.GetFocusCell(), (CCellID{6, 1}));
    Save(frame, "jd_page_typed.png");

    QWidget* showResults =
        work->ToolBar()->widgetForAction(work->ToolBarAction(ondrava::kIdShowResults));
    ASSERT_NE(showResults, nullptr);
    QTest::mouseClick(showResults, Qt::LeftButton);
    QApplication::processEvents();
    Choose(work->ResultTree(), "直曲表");
    ASSERT_EQ(doc->m_nDataKind, DK_CURVE_TABLE);
    ASSERT_EQ(grid.GetRowCount(), 4 + 15);
    // JD2's block (rows 10-12) starts the straight from JD1 on the middle line of the block above.
    // The straight is the distance between the points less JD1's T2 and JD2's T1.
    auto number = [&](int row, int col) { return ondrava::ParseDoubleC(Cell(grid, row, col)); };
    EXPECT_EQ(Cell(grid, 8, 0), "JD1");
    EXPECT_NEAR(number(8, 12), std::hypot(400.0, 200.0), 5e-4);
    EXPECT_NEAR(number(9, 12), number(8, 12) - number(9, 3) - number(10, 3), 1.5e-3);
    EXPECT_LT(number(9, 12), -100.0);
    EXPECT_EQ(grid.GetItemBkColour(9, 12), QColor(255, 0, 0));
    grid.EnsureVisible(9, 12);

    const QImage image = SaveScreenshot(frame, QStringLiteral("curve_table_overlap.png"));
    ASSERT_FALSE(image.isNull());
    auto shown = [&](int row) {
        const QPoint at(grid.columnViewportPosition(12) + 3,
                        grid.rowViewportPosition(row) + grid.rowHeight(row) / 2);
        return image.pixelColor(grid.viewport()->mapTo(frame, at) * frame->devicePixelRatio());
    };
    EXPECT_EQ(shown(9), QColor(255, 0, 0));
    EXPECT_NE(shown(8), QColor(255, 0, 0));
    EXPECT_NE(shown(10), QColor(255, 0, 0));
    EXPECT_TRUE(messages.Texts().empty());
}

// What a surveyor types next on that route: a station as the tables print it on the forward page
// gives the point of the station it names (forward_station.png), and a coordinate that is no number
// is refused with a hint under the grid (refused_text.png).
TEST_F(WorkViewDisplayTest, StationsReadAsPrintedAndTextThatIsNoNumberIsRefused) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    COndravaPcApp app;
    ASSERT_TRUE(StartRoadDesign(app));
    CGridCtrl& grid = *gridView->Grid();

    Choose(work->InputTree(), "平面设计线");
    TypeOverlappingRoute(grid);
    if (HasFatalFailure()) return;
    ASSERT_EQ(doc->m_project.GetCurrentRoute()->GetRecordCount(RK_JDS), 5);

    // "abc" as JD2's X: the cell shows what it held, the route keeps 1900, the hint says why.
    Click(grid, 3, 2);
    TypeRows({"abc\n"});
    EXPECT_EQ(Cell(grid, 3, 2), "1900");
    JD_POINT jd2{};
    ASSERT_GE(doc->m_project.GetCurrentRoute()->GetJd(&jd2, 2, false), 0);
    EXPECT_EQ(double{jd2.N}, 1900.0);
    EXPECT_EQ(grid.GetFocusCell(), (CCellID{3, 2}));
    EXPECT_TRUE(gridView->HintText().contains(QStringLiteral("请输入数字"))) << gridView->HintText().toStdString();
    Save(frame, "refused_text.png");

    // The forward page: the same station typed as a number and as the tables print it.
    QWidget* showResults =
        work->ToolBar()->widgetForAction(work->ToolBarAction(ondrava::kIdShowResults));
    ASSERT_NE(showResults, nullptr);
    QTest::mouseClick(showResults, Qt::LeftButton);
    QApplication::processEvents();
    Choose(work->ResultTree(), "道路正算");
    ASSERT_EQ(doc->m_nDataKind, DK_FORWARD);
    const int first = grid.GetFixedRowCount();
    Click(grid, first, 1);
    TypeRows({"1000\n", "K1+000\n", "1+000\n"});
    ASSERT_GE(grid.GetRowCount(), first + 3);
    const std::string x = Cell(grid, first, 3), y = Cell(grid, first, 4);
    EXPECT_FALSE(x.empty());
    for (int row = first + 1; row < first + 3; ++row) {
        EXPECT_EQ(Cell(grid, row, 3), x) << row;
        EXPECT_EQ(Cell(grid, row, 4), y) << row;
    }
    Save(frame, "forward_station.png");
    EXPECT_TRUE(messages.Texts().empty());
}

} // namespace
