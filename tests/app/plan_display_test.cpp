// The route plan in the main window on a real X display (xvfb-run, xcb platform), driven as a user
// drives it: a route of three spiralled curves typed into the intersection-point page, the stake labels
// switched on in the route's property pane, the whole drawing fitted with "全图", stakes every 20 m
// and a window zoom onto those about K1, and an intersection point edited; the drawing made taller and
// panned. Saved in <build>/screenshots: plan_fit.png, plan_stake_labels.png, plan_after_edit.png,
// drawing_first_frame.png and drawing_pan.png.

#include "app/hide_splitter_wnd.h"
#include "app/main_frame.h"
#include "document/ondrava_pc_doc.h"
#include "views/left/work_view.h"
#include "drawing/graph_generator.h"
#include "drawing/ui/modify_view.h"
#include "drawing/view_transform.h"
#include "model/route.h"
#include "platform/ui/property_grid.h"
#include "tests/app/display_fixture.h"
#include "tests/drawing/drawing_fixture.h"
#include "views/ondrava_pc_view.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QSplitter>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace ondrava::test;

constexpr QRgb kWhite = 0xFFFFFFFF;

class PlanDisplayTest : public DisplayTestBase {
protected:
    // Until every drawing asked for is built and the view has taken it.
    static bool Settled(ondrava::CGraphGenerator& generator) {
        const bool done = QTest::qWaitFor(
            [&] { return !generator.BuildsPending() && generator.GraphState() == ondrava::kGraphIdle; },
            10000);
        QTest::qWait(50);
        return done;
    }

    // Types a route of three spiralled curves into the intersection-point page: name, X, Y, first
    // spiral, radius, second spiral.
    void TypeThreeCurveRoute(CGridCtrl& grid) {
        Choose(work->InputTree(), "平面设计线");
        const char* const rows[5][6] = {{"QD", "1000", "1000", nullptr, nullptr, nullptr},
                                        {"JD1", "1500", "1300", "100", "600", "100"},
                                        {"JD2", "1900", "1100", "80", "400", "80"},
                                        {"JD3", "2400", "1500", nullptr, "800", nullptr},
                                        {"ZD", "2900", "1500", nullptr, nullptr, nullptr}};
        for (int k = 0; k < 5; ++k)
            for (int c = 0; c < 6; ++c)
                if (rows[k][c] != nullptr) {
                    Type(grid, k + 1, c + 1, QString::fromLatin1(rows[k][c]));
                    if (HasFatalFailure()) return;
                }
        ASSERT_EQ(doc->m_project.GetCurrentRoute()->GetRecordCount(RK_JDS), 5);
    }

    // Pixels of the view's part of a window image that are not white.
    static int Inked(const QImage& image, const QRect& part) {
        int inked = 0;
        for (int y = std::max(part.top(), 0); y <= std::min(part.bottom(), image.height() - 1); ++y)
            for (int x = std::max(part.left(), 0); x <= std::min(part.right(), image.width() - 1); ++x)
                if ((image.pixel(x, y) | 0xFF000000) != kWhite) ++inked;
        return inked;
    }

    // Stake ticks: black lines 2 long on layer 0.
    static int Ticks(const CGraphData& plan) {
        int ticks = 0;
        for (const auto& line : plan.lines)
            if (line->layer == 0 && line->colour == 0 &&
                std::fabs(std::hypot(line->x2 - line->x1, line->y2 - line->y1) - 2) < 1e-9)
                ++ticks;
        return ticks;
    }

    static const CGraphData::CGraphText* Label(const CGraphData& plan, const char* text) {
        for (const auto& each : plan.texts)
            if (each->fixedSize == 0 && each->text == text) return each.get();
        return nullptr;
    }

    // The whole plan lies in the drawing area below the view's toolbar, every point name in full, and
    // the picture's ink all in the part that shows.
    static void ExpectWholePlanInView(CModifyView& view, const CGraphData& plan) {
        const ondrava::ViewTransform& t = view.Transform();
        ExpectPlanWithNamesInClient(t, plan, 5);
        const QImage& picture = view.Picture();
        int outside = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixel(x, y) != kWhite &&
                    !(x >= t.W && x < 2 * t.W && y >= t.H && y < 2 * t.H - t.T))
                    ++outside;
        EXPECT_EQ(outside, 0);
    }
};

TEST_F(PlanDisplayTest, StakeLabelsShowAndTheFitHoldsTheWholeRoute) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    COndravaPcApp app;
    ASSERT_TRUE(StartRoadDesign(app));
    CModifyView* view = frame->DrawingView();
    ASSERT_NE(view, nullptr);
    ondrava::CGraphGenerator& generator = *doc->GraphGenerator();
    CGridCtrl& grid = *gridView->Grid();

    TypeThreeCurveRoute(grid);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Settled(generator));
    EXPECT_EQ(Ticks(generator.PlanList()), 0);

    // "桩号标注" picked in the route's pane: the plan is drawn again with a stake every 100 m.
    CPropertyGridProperty* labels = work->FindProperty(QStringLiteral("桩号标注"));
    ASSERT_NE(labels, nullptr);
    ASSERT_TRUE(labels->GetGrid()->CommitValue(labels, QStringLiteral("显示标注")));
    ASSERT_EQ(doc->m_bShowChainageLabels, 1);
    ASSERT_EQ(doc->m_fStationInterval, 100.0f);
    ASSERT_TRUE(Settled(generator));
    EXPECT_EQ(Ticks(generator.PlanList()), 21);
    ASSERT_NE(Label(generator.PlanList(), "K1"), nullptr);
    // Choosing the page again keeps them.
    Choose(work->InputTree(), "平面设计线");
    ASSERT_TRUE(Settled(generator));
    EXPECT_EQ(Ticks(generator.PlanList()), 21);

    // "全图": the start name QD at the bottom edge shows whole.
    QWidget* fit =
        view->ToolBar()->widgetForAction(view->ToolBar()->Action(CModifyViewToolBar::kIdZoomExtents));
    ASSERT_NE(fit, nullptr);
    QTest::mouseClick(fit, Qt::LeftButton);
    ExpectWholePlanInView(*view, generator.PlanList());
    Save(frame, "plan_fit.png");

    // Stakes every 20 m, and a window zoom onto 80 by 60 m about K1: its label and the two beside it
    // are read.
    CPropertyGridProperty* interval = work->FindProperty(QStringLiteral("桩号间距"));
    ASSERT_NE(interval, nullptr);
    ASSERT_TRUE(interval->GetGrid()->CommitValue(interval, QStringLiteral("20")));
    ASSERT_TRUE(Settled(generator));
    const double end = doc->m_project.GetCurrentRoute()->GetEndChainage();
    const int stakes = static_cast<int>(std::ceil(end / 20)); // 0, 20, ... below the end
    EXPECT_EQ(Ticks(generator.PlanList()), stakes);
    const CGraphData::CGraphText* k1 = Label(generator.PlanList(), "K1");
    ASSERT_NE(k1, nullptr);
    const ondrava::ViewTransform& t = view->Transform();
    auto client = [&](double x, double y) {
        return QPoint(static_cast<int>((x - t.ox) / t.s - t.W), static_cast<int>(t.T - (y - t.oy) / t.s));
    };
    const QPoint from = client(k1->x - 40, k1->y + 30), to = client(k1->x + 40, k1->y - 30);
    QTest::mouseClick(
        view->ToolBar()->widgetForAction(view->ToolBar()->Action(CModifyViewToolBar::kIdWindowZoom)),
        Qt::LeftButton);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(view, to);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, to);
    ASSERT_LT(t.s, 2.0 / 6); // labels 2 m high are drawn from 6 pixels
    // The K1 label's glyphs: ink in its box, two units high and a unit a character wide.
    int ink = 0;
    const double a = k1->angle * 3.141592653589793 / 180;
    for (double along = 0.1; along < 2; along += 0.05)
        for (double up = 0.1; up < 2; up += 0.05) {
            const double x = k1->x + along * std::cos(a) - up * std::sin(a);
            const double y = k1->y + along * std::sin(a) + up * std::cos(a);
            if (view->Picture().pixel(t.PixelX(x), t.PixelY(y)) != kWhite) ++ink;
        }
    EXPECT_GT(ink, 0);
    Save(frame, "plan_stake_labels.png");

    // JD2's radius edited: the plan drawn again is fitted whole, its start included, although the
    // view was zoomed in and the click on the row centred it on JD2.
    Type(grid, 3, 5, QStringLiteral("450"));
    ASSERT_TRUE(Settled(generator));
    ExpectWholePlanInView(*view, generator.PlanList());
    EXPECT_GT(Ticks(generator.PlanList()), 100);
    Save(frame, "plan_after_edit.png");
}

// The drawing made larger than it has been, as a user does who drags the splitter: its first frame
// comes from a picture of the view's size, and the margin a pan shows is rendered after it. Saved in
// <build>/screenshots: drawing_first_frame.png (the window as it paints that frame) and drawing_pan.png
// (the X server's picture during a pan that brings the margin in).
TEST_F(PlanDisplayTest, TheFirstFrameComesFirstAndAPanFindsTheMargin) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    COndravaPcApp app;
    ASSERT_TRUE(StartRoadDesign(app));
    CModifyView* view = frame->DrawingView();
    ASSERT_NE(view, nullptr);
    ondrava::CGraphGenerator& generator = *doc->GraphGenerator();
    TypeThreeCurveRoute(*gridView->Grid());
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Settled(generator));

    // The handle between the grid and the drawing dragged 150 up: the drawing grows taller than it
    // has been.
    ASSERT_FALSE(view->MarginPending());
    QSplitterHandle* handle = frame->RightSplitter()->handle(1);
    ASSERT_NE(handle, nullptr);
    const int heightBefore = view->height();
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, Qt::NoModifier, grip);
    for (int step = 1; step <= 5; ++step)
        QTest::mouseMove(handle, grip - QPoint(0, 30 * step));
    QTest::mouseRelease(handle, Qt::LeftButton, Qt::NoModifier, grip - QPoint(0, 150));
    ASSERT_GT(view->height(), heightBefore + 100);
    ASSERT_TRUE(view->MarginPending());
    // The window as it paints now, before the margin exists: the plan is there, fitted whole.
    const QImage first = frame->grab().toImage();
    EXPECT_TRUE(view->MarginPending());
    EXPECT_EQ(view->Picture().size(), view->size());
    const QRect viewPart(view->mapTo(frame, QPoint(0, view->Transform().T)),
                         QSize(view->width(), view->height() - view->Transform().T));
    EXPECT_GT(Inked(first, viewPart), 500);
    ExpectPlanWithNamesInClient(view->Transform(), generator.PlanList(), 5);
    QDir().mkpath(QStringLiteral(ONDRAVA_SCREENSHOT_DIR));
    EXPECT_TRUE(first.save(QStringLiteral(ONDRAVA_SCREENSHOT_DIR "/drawing_first_frame.png")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->MarginPending(); }, 5000));
    EXPECT_EQ(view->Picture().size(), 3 * view->size());

    // Zoomed in twice, so that the route runs out of the view at the top and bottom, then panned 200
    // to the right and 120 down with the pan tool: the strip that comes in at the top shows the
    // margin's part of the route.
    CModifyViewToolBar* bar = view->ToolBar();
    for (int i = 0; i < 2; ++i)
        QTest::mouseClick(bar->widgetForAction(bar->Action(CModifyViewToolBar::kIdZoomIn)), Qt::LeftButton);
    QTest::mouseClick(bar->widgetForAction(bar->Action(CModifyViewToolBar::kIdPan)), Qt::LeftButton);
    ASSERT_EQ(view->InteractiveMode(), CModifyView::kModePan);
    const QPoint from(view->width() / 3, view->height() / 3);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(view, from + QPoint(20 * step, 12 * step));
    const QImage panned = SaveScreenshot(frame, QStringLiteral("drawing_pan.png"));
    ASSERT_FALSE(panned.isNull());
    const QPoint corner = view->mapTo(frame, QPoint(0, view->Transform().T));
    EXPECT_GT(Inked(panned, QRect(corner, QSize(view->width(), 120))), 50);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, from + QPoint(200, 120));
}

} // namespace
