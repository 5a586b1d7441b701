#include "drawing/ui/graph_host.h"
#include "drawing/ui/modify_view.h"

#include "platform/number_text.h"
#include "tests/drawing/drawing_fixture.h"

#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace {

using namespace ondrava;
using namespace ondrava::test;

constexpr QRgb kWhite = 0xFFFFFFFF;

// A view over a generator whose page builders copy a scene the test sets: DM_PROFILE shows it alone
// (list set 2), DM_STRUCTURES over the plan (set 3), a bridge-item update adds a point; the plan is
// the program's.
class ViewBench {
public:
    explicit ViewBench(QSize size = QSize(400, 300)) : host_(Builders()) {
        BuildStraightRoute(route_, 100);
        route_.AddRecord(RK_BRIDGES, BRIDGE{});
        route_.SetCurrentBridge(0);
        route_.AddRecord(RK_BRIDGE_ITEMS, BRIDGE_ITEM{}, 0);
        Generator().SetDebounce(std::chrono::milliseconds(1));
        view_ = std::make_unique<CModifyView>(&Generator());
        view_->OnInitialUpdate();
        EXPECT_TRUE(Generator().StartWorker());
        Generator().SetCurrentRoute(&route_);
        view_->resize(size);
        view_->show();
        QApplication::processEvents();
    }
    ~ViewBench() {
        view_.reset();
        Generator().Exit();
    }

    ondrava::CGraphGenerator& Generator() { return host_.Generator(); }
    CModifyView& View() { return *view_; }
    ondrava::ViewTransform& T() { return view_->Transform(); }

    // Requests a page and waits until the view has taken its drawing.
    void Show(int mode, std::function<void(CGraphData&)> scene) {
        scene_ = std::move(scene);
        Generator().Request().mode = mode;
        Generator().BuildDrawing(DM_CLEAR_DETAIL);
        Generator().RequestRedraw();
        WaitTaken();
    }
    void WaitTaken() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        do {
            QApplication::processEvents();
            QTest::qWait(2);
        } while ((Generator().BuildsPending() || Generator().GraphState() != ondrava::kGraphIdle) &&
                 std::chrono::steady_clock::now() < end);
        QApplication::processEvents();
    }

    // Pixels of the picture in the box that are not white.
    int Inked(int x0, int y0, int x1, int y1) const {
        const QImage& picture = view_->Picture();
        int inked = 0;
        for (int y = std::max(0, y0); y <= std::min(picture.height() - 1, y1); ++y)
            for (int x = std::max(0, x0); x <= std::min(picture.width() - 1, x1); ++x)
                if (picture.pixel(x, y) != kWhite) ++inked;
        return inked;
    }

private:
    GraphBuilders Builders() {
        GraphBuilders b;
        b.plan = GraphBuilders::Standard().plan;
        auto copyScene = [this](GraphBuild& build) {
            if (scene_) scene_(build.out);
            return 0;
        };
        b.profile = copyScene;
        b.structures = copyScene;
        b.bridgeItem = [](GraphBuild& build, int item, ondrava::BridgeItemForm) {
            build.out.AddCircle(0, 1, 0, 0, ondrava::BridgeItemTag(0, item), 0, 1000, 1000, 3);
            return 0;
        };
        return b;
    }

    CRoute route_{nullptr};
    CGraphGeneratorHost host_;
    std::unique_ptr<CModifyView> view_;
    std::function<void(CGraphData&)> scene_;
};

TEST(ModifyView, EmptyDrawingFitsAboutTheOrigin) {
    ViewBench bench;
    QSignalSpy notices(&bench.View(), &CModifyView::graphNotice);
    bench.Show(DM_PROFILE, nullptr);
    const auto& t = bench.T();
    EXPECT_EQ(t.W, 400);
    EXPECT_EQ(t.H, 300);
    EXPECT_GT(t.T, 0);
    EXPECT_DOUBLE_EQ(t.s, 2.0 / (300 - t.T - 20));
    // The origin's world point sits in the middle of the view below its toolbar.
    EXPECT_NEAR(-t.ox / t.s - t.W, t.W / 2.0, 1.0);
    EXPECT_NEAR(t.T + t.oy / t.s, (t.H + t.T) / 2.0, 1.0);
    EXPECT_EQ(bench.View().EntityCount(), 0);
    CModifyViewToolBar* bar = bench.View().ToolBar();
    EXPECT_FALSE(bar->Action(CModifyViewToolBar::kIdExportToCad)->isEnabled());
    EXPECT_FALSE(bar->Action(CModifyViewToolBar::kIdSpare)->isEnabled());
    // The generator's state notices go on to the parent; taking the drawing adds the view's own (0, 0).
    QList<QList<QVariant>> seen(notices.begin(), notices.end());
    ASSERT_EQ(seen.size(), 4);
    const int states[] = {1, 0, 2, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(seen[i][0].toInt(), 0);
        EXPECT_EQ(seen[i][1].toInt(), states[i]);
    }
    bench.View().repaint();
    EXPECT_EQ(bar->Action(CModifyViewToolBar::kIdScaleText)->text(),
              QStringLiteral("比例 1:%1").arg(static_cast<int>(t.s * 1000)));
}

// Pixels where two pictures of the same size differ; -1 when one of them has no pixel of that colour
// within a pixel of the place (more than a line drawn a pixel aside).
int PixelsApart(const QImage& a, const QImage& b) {
    auto near = [](const QImage& image, int x, int y, QRgb colour) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.valid(x + dx, y + dy) && image.pixel(x + dx, y + dy) == colour) return true;
        return false;
    };
    int apart = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y)) continue;
            if (!near(a, x, y, b.pixel(x, y)) || !near(b, x, y, a.pixel(x, y))) return -1;
            ++apart;
        }
    return apart;
}

// After the view grows, the first frame is drawn from a picture of the view's size; the whole
// picture with its margin follows once that frame is painted, or as a pan starts. Its middle shows
// the first picture, also where entities cross the view's edges: Qt cuts a line at the edge of the
// picture it draws into, so a line (or its dashes) may step a pixel apart there, and no more.
TEST(ModifyView, TheFirstFrameIsTheMiddleOfThePictureThatFollows) {
    ViewBench bench;
    bench.Show(DM_PROFILE, [](CGraphData& list) {
        for (int i = -5; i <= 5; ++i)
            list.AddLine(0x0000FF, 1 + (i & 1), i % 3, 0, 1, -300, 40.0 * i, 300, -25.0 * i + 7);
        list.AddCircle(0x00FF00, 1, 0, 0, 1, 0, -100, 60, 70)->filled = 1;
        list.AddArc(0xFF0000, 2, 0, 0, 1, 0, 120, -30, 90, 0.3, 4.5);
        list.AddText(0, 0, 1, 20, 10, "K12+340", 0, -60, -10, 15);
    });
    CModifyView& view = bench.View();
    ASSERT_FALSE(view.MarginPending());

    view.resize(500, 380);
    ASSERT_TRUE(view.MarginPending());
    // Zoomed in, so that the drawing runs past the view's edges into the margin.
    for (int i = 0; i < 4; ++i)
        view.OnZoomIn();
    ASSERT_TRUE(view.MarginPending());
    const auto& t = bench.T();
    ASSERT_EQ(view.Picture().size(), QSize(500, 380));
    EXPECT_EQ(view.PictureOrigin(), QPoint(t.W, t.H));
    const QImage first = view.Picture().copy();
    const int ink = bench.Inked(0, 0, 499, 379);
    EXPECT_GT(ink, 1000);

    view.repaint(); // the first frame; the margin is built once it is shown
    EXPECT_TRUE(view.MarginPending());
    QApplication::processEvents();
    ASSERT_FALSE(view.MarginPending());
    ASSERT_EQ(view.Picture().size(), QSize(1500, 1140));
    EXPECT_EQ(view.PictureOrigin(), QPoint(0, 0));
    const QImage middle = view.Picture().copy(QRect(QPoint(t.W, t.H), first.size()));
    const int apart = PixelsApart(first, middle);
    EXPECT_GE(apart, 0);
    EXPECT_LE(apart, ink / 5);
    EXPECT_GT(bench.Inked(0, 0, 1499, 1139), bench.Inked(t.W, t.H, 2 * t.W - 1, 2 * t.H - 1));

    // Grown again, and a pan started before the frame: the margin is there for it to shift.
    view.resize(620, 470);
    ASSERT_TRUE(view.MarginPending());
    view.OnPan();
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_FALSE(view.MarginPending());
    EXPECT_EQ(view.Picture().size(), QSize(1860, 1410));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(100, 100));
}

TEST(ModifyView, RedLineInksItsPath) {
    ViewBench bench;
    bench.Show(DM_PROFILE, [](CGraphData& list) { list.AddLine(0x0000FF, 1, 0, 0, 1, 0, 0, 100, 0); });
    const auto& t = bench.T();
    EXPECT_EQ(bench.View().EntityCount(), 1);
    EXPECT_TRUE(bench.View().ToolBar()->Action(CModifyViewToolBar::kIdExportToCad)->isEnabled());
    for (double x = 5; x < 100; x += 10)
        EXPECT_EQ(bench.View().Picture().pixel(t.PixelX(x), t.PixelY(0)), qRgb(255, 0, 0)) << x;
    EXPECT_EQ(bench.View().Picture().pixel(t.PixelX(50), t.PixelY(0) - 3), kWhite);
}

TEST(ModifyView, WhatIsTooSmallIsLeftOut) {
    ViewBench bench;
    bench.Show(DM_PROFILE, [](CGraphData& list) {
        list.AddLine(0, 1, 0, 0, 1, 10, 10, 11, 11);        // one pixel each way
        list.AddCircle(0, 1, 0, 0, 1, 0, 50, 50, 1.9);      // radius 1.9 pixels
        list.AddText(0, 0, 1, 5, 3, "ABC", 0, 100, 100, 0); // 5 pixels high
        CGraphData::CGraphPoint point;                      // s > 0.1: no points
        point.x = 150;
        point.y = 150;
        list.AppendPoint(point);
        list.AddArc(0, 1, 0, 0, 1, 0, 200, 200, 0.5, 0, 1.0); // half a pixel long
        list.AddCircle(0, 1, 0, 0, 1, 0, 50, 200, 5);         // these show
        list.AddText(0, 0, 1, 20, 10, "ABC", 0, 100, 200, 0);
    });
    auto& t = bench.T();
    t.s = 1; // picture pixel (x, H - y) shows world (x, y)
    t.ox = 0;
    t.oy = 0;
    bench.View().RenderBuffer();
    auto around = [&](double x, double y, int reach) {
        return bench.Inked(t.PixelX(x) - reach, t.PixelY(y) - reach, t.PixelX(x) + reach,
                           t.PixelY(y) + reach);
    };
    EXPECT_EQ(around(10.5, 10.5, 4), 0);
    EXPECT_EQ(around(50, 50, 4), 0);
    EXPECT_EQ(bench.Inked(t.PixelX(99), t.PixelY(106), t.PixelX(116), t.PixelY(99)), 0);
    EXPECT_EQ(around(150, 150, 6), 0);
    EXPECT_EQ(around(200.5, 200.5, 3), 0);
    EXPECT_GT(around(50, 200, 6), 0);
    EXPECT_GT(bench.Inked(t.PixelX(99), t.PixelY(221), t.PixelX(131), t.PixelY(199)), 0);
}

TEST(ModifyView, FilledAndOutlineCircles) {
    ViewBench bench;
    for (int filled : {0, 1}) {
        bench.Show(DM_PROFILE, [filled](CGraphData& list) {
            list.AddCircle(0x00FF00, 1, 0, 0, 1, 0, 0, 0, 40)->filled = filled;
        });
        auto& t = bench.T();
        t.s = 1;
        t.ox = -1.5 * t.W;
        t.oy = -0.5 * t.H;
        bench.View().RenderBuffer();
        const QImage& picture = bench.View().Picture();
        const int px = t.PixelX(0), py = t.PixelY(0);
        EXPECT_EQ(picture.pixel(px, py), filled ? qRgb(0, 255, 0) : kWhite) << filled;
        EXPECT_EQ(picture.pixel(px + 20, py), filled ? qRgb(0, 255, 0) : kWhite) << filled;
        EXPECT_GT(bench.Inked(px + 38, py - 1, px + 41, py + 1), 0) << filled;
        EXPECT_EQ(picture.pixel(px + 45, py), kWhite);
    }
}

QPointF WorldAt(const ondrava::ViewTransform& t, QPoint client) {
    return {t.ClientToWorldX(client.x()), t.ClientToWorldY(client.y())};
}

void Wheel(QWidget& widget, QPoint at, int delta, int sideways = 0) {
    QWheelEvent event(QPointF(at), QPointF(widget.mapToGlobal(at)), QPoint(), QPoint(sideways, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&widget, &event);
}

TEST(ModifyView, WheelOutAndInRestoresTheScaleAndKeepsTheCursorPoint) {
    ViewBench bench;
    bench.Show(DM_PROFILE, [](CGraphData& list) { list.AddLine(0, 1, 0, 0, 1, 100, 200, 900, 600); });
    auto& t = bench.T();
    const double s0 = t.s;
    const QPoint cursor(150, 120);
    const QPointF before = WorldAt(t, cursor);
    Wheel(bench.View(), cursor, -120); // toward the user: out
    EXPECT_DOUBLE_EQ(t.s, s0 * 1.2);
    EXPECT_NEAR(WorldAt(t, cursor).x(), before.x(), t.s);
    EXPECT_NEAR(WorldAt(t, cursor).y(), before.y(), t.s);
    Wheel(bench.View(), cursor, 120);
    EXPECT_NEAR(t.s, s0, 1e-12 * s0);
    EXPECT_NEAR(WorldAt(t, cursor).x(), before.x(), t.s);
    EXPECT_NEAR(WorldAt(t, cursor).y(), before.y(), t.s);
    const double s1 = t.s;
    Wheel(bench.View(), cursor, 0, 120); // a sideways scroll is no zoom
    EXPECT_EQ(t.s, s1);
}

TEST(ModifyView, APanCutShortByANewDrawingIsDropped) {
    ViewBench bench;
    bench.Show(DM_PROFILE, [](CGraphData& list) { list.AddLine(0, 1, 0, 0, 1, 0, 0, 50, 50); });
    bench.View().OnPan();
    QTest::mousePress(&bench.View(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(&bench.View(), QPoint(130, 90));
    bench.Show(DM_PROFILE, [](CGraphData& list) { list.AddLine(0, 1, 0, 0, 1, 0, 0, 50, 50); });
    auto& t = bench.T();
    const double ox = t.ox, oy = t.oy;
    // Pan again with a click that does not move: nothing of the first drag comes back.
    bench.View().OnPan();
    QTest::mousePress(&bench.View(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseRelease(&bench.View(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_DOUBLE_EQ(t.ox, ox);
    EXPECT_DOUBLE_EQ(t.oy, oy);
}

TEST(ModifyView, PanMovesTheOrigin) {
    ViewBench bench;
    bench.Show(DM_PROFILE, [](CGraphData& list) { list.AddLine(0, 1, 0, 0, 1, 0, 0, 50, 50); });
    auto& t = bench.T();
    const double ox = t.ox, oy = t.oy, s = t.s;
    bench.View().OnPan();
    EXPECT_EQ(bench.View().InteractiveMode(), CModifyView::kModePan);
    EXPECT_TRUE(bench.View().ToolBar()->Action(CModifyViewToolBar::kIdPan)->isChecked());
    QTest::mousePress(&bench.View(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(&bench.View(), QPoint(130, 90));
    QTest::mouseRelease(&bench.View(), Qt::LeftButton, {}, QPoint(130, 90));
    EXPECT_DOUBLE_EQ(t.ox, ox - 30 * s);
    EXPECT_DOUBLE_EQ(t.oy, oy - 10 * s);
    EXPECT_EQ(bench.View().InteractiveMode(), CModifyView::kModePan);

    // The right button ends the mode and tells the parent.
    QSignalSpy ended(&bench.View(), &CModifyView::graphNotice);
    QTest::mousePress(&bench.View(), Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(bench.View().InteractiveMode(), CModifyView::kModeNone);
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended.at(0).at(0).toInt(), 514);
}

TEST(ModifyView, WindowZoomFitsTheBox) {
    ViewBench bench;
    bench.Show(DM_PROFILE, [](CGraphData& list) { list.AddLine(0, 1, 0, 0, 1, 0, 0, 1000, 500); });
    auto& t = bench.T();
    bench.View().OnWindowZoom();
    EXPECT_TRUE(bench.View().ToolBar()->Action(CModifyViewToolBar::kIdWindowZoom)->isChecked());
    const QPointF a = WorldAt(t, QPoint(100, 100)), b = WorldAt(t, QPoint(200, 150));
    QSignalSpy ended(&bench.View(), &CModifyView::graphNotice);
    QTest::mouseClick(&bench.View(), Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(&bench.View(), QPoint(180, 140));
    QTest::mouseClick(&bench.View(), Qt::LeftButton, {}, QPoint(200, 150));
    const double want = std::max((a.y() - b.y()) / (t.H - t.T - 20), (b.x() - a.x()) / (t.W - 20));
    EXPECT_NEAR(t.s, want, 1e-12 * want);
    EXPECT_EQ(bench.View().InteractiveMode(), CModifyView::kModeNone);
    ASSERT_EQ(ended.count(), 1);
    EXPECT_EQ(ended.at(0).at(0).toInt(), 514);
}

TEST(ModifyView, ItemEditsKeepTheZoomOtherDrawingsRefit) {
    ViewBench bench;
    bench.Show(DM_STRUCTURES, [](CGraphData& list) { list.AddCircle(0, 1, 0, 0, 1, 0, 500, 500, 100); });
    auto& t = bench.T();
    const double fitted = t.s;
    bench.View().OnZoomIn();
    const double zoomed = t.s;
    EXPECT_NEAR(zoomed, fitted / 1.2, 1e-12);
    bench.Generator().Request().recordIndex = 0;
    bench.Generator().Request().mode = DM_BRIDGE_ITEM_UPDATE;
    bench.Generator().RequestRedraw();
    bench.WaitTaken();
    EXPECT_EQ(bench.Generator().TakenMode(), DM_BRIDGE_ITEM_UPDATE);
    EXPECT_EQ(t.s, zoomed);
    EXPECT_EQ(bench.Generator().DetailList().circles.size(), 2u);
    bench.Show(DM_PROFILE, [](CGraphData& list) { list.AddCircle(0, 1, 0, 0, 1, 0, 500, 500, 100); });
    EXPECT_DOUBLE_EQ(t.s, fitted);
}

// Names of a fixed size in pixels along the drawing's edges show whole: the fit makes room for them.
TEST(ModifyView, TheWholeDrawingShowsTheNamesAlongItsEdges) {
    ViewBench bench;
    // A line 1000 up with point names at its ends, placed as the plan places them.
    bench.Show(DM_PROFILE, [](CGraphData& list) {
        list.AddLine(0, 1, 0, 0, 1, 0, 0, 0, 1000);
        list.AddText(0, 1, 3, 16, 8, "QD", 1, 2, -8, 0);
        list.AddText(0, 1, 3, 16, 8, "ZD", 1, 2, 992, 0);
    });
    const auto& t = bench.T();
    // The names' world extents (16 units as the lists count them) give the box -9 .. 1009 with its
    // unit above and below; QD reaches 16 pixels below 0, more than 9 units: 1009 + 16 s = (H - T - 20) s.
    EXPECT_NEAR(t.s, 1009.0 / (t.H - t.T - 20 - 16), 1e-9);
    // Every pixel inked lies in the part of the picture that shows, below the toolbar.
    const int all = bench.Inked(0, 0, 3 * t.W - 1, 3 * t.H - 1);
    EXPECT_EQ(bench.Inked(t.W, t.H, 2 * t.W - 1, 2 * t.H - t.T - 1), all);
    // QD is drawn from 0 down, to the right of the line.
    EXPECT_GT(bench.Inked(t.PixelX(0) + 2, t.PixelY(0), t.PixelX(0) + 20, t.PixelY(0) + 16), 10);
    EXPECT_LE(t.PixelY(0) + 16, 2 * t.H - t.T - 10);
}

// The plan drawn again after an edit is fitted whole, names and stake labels included, whatever the
// user's zoom was.
TEST(ModifyView, APlanDrawnAgainIsShownWhole) {
    CRoute curves(nullptr);
    BuildThreeCurveRoute(curves);
    ViewBench bench(QSize(600, 400));
    ondrava::CGraphGenerator& generator = bench.Generator();
    generator.SetCurrentRoute(&curves);
    generator.Request().planSwitch2 = 1;
    generator.Request().planSetting3 = 100;
    generator.Request().mode = DM_PLAN;
    ASSERT_TRUE(generator.StartPlanBuild());
    bench.WaitTaken();
    for (int i = 0; i < 5; ++i)
        bench.View().OnZoomIn();
    // JD1 moved; the plan is drawn again and the page asked for.
    JD_POINT jd;
    ASSERT_EQ(curves.GetJd(&jd, 1, false), 1);
    jd.N = 1450;
    EXPECT_EQ(curves.SetJd(jd, 1, curves.Version()), 1);
    EXPECT_EQ(curves.JdToElements(0.001, 0, -1), 1);
    ASSERT_TRUE(generator.StartPlanBuild());
    generator.RequestRedraw();
    bench.WaitTaken();

    ExpectPlanWithNamesInClient(bench.T(), generator.PlanList(), 5);
}

TEST(ModifyView, ProfileReadoutDividesByTheExaggeration) {
    ViewBench bench;
    QSignalSpy readout(&bench.View(), &CModifyView::readout);
    bench.Generator().Request().profileExaggeration = 10;
    bench.Show(DM_PROFILE, [](CGraphData& list) { list.AddLine(0, 1, 0, 0, 1, 0, 0, 100, 2000); });
    auto& t = bench.T();
    t.oy = 1000 - (t.T - 100) * t.s; // drawn height 1000 at client row 100
    QTest::mouseMove(&bench.View(), QPoint(50, 100));
    ASSERT_GE(readout.count(), 1);
    EXPECT_EQ(readout.last().at(0).toString(), QStringLiteral("X=    100.0000"));
    EXPECT_EQ(readout.last().at(1).toString(),
              QString::fromStdString(ondrava::FormatC("Y=%12.4lf", t.ox + (50 + t.W) * t.s)));
}

TEST(ModifyView, OverlayInSurveyCoordinatesIsCentredOverAnEmptyPlan) {
    ViewBench bench;
    bench.Show(DM_STRUCTURES,
               [](CGraphData& list) { list.AddCircle(0xFF, 1, 0, 0, 1, 0, 500000, 3000000, 5); });
    EXPECT_EQ(bench.Generator().DrawListSet(), 3);
    EXPECT_EQ(bench.Generator().PlanList().EntityCount(), 0);
    const auto& t = bench.T();
    EXPECT_NEAR((500000 - t.ox) / t.s - t.W, t.W / 2.0, 1.0);
    EXPECT_NEAR(t.T - (3000000 - t.oy) / t.s, (t.H + t.T) / 2.0, 1.0);
    EXPECT_LT(t.s, 1.0);
}

TEST(ModifyView, TinyPanesFitToAFiniteScale) {
    for (QSize size : {QSize(0, 0), QSize(15, 15)}) {
        ViewBench bench(size);
        bench.Show(DM_PROFILE, [](CGraphData& list) {
            list.AddLine(0, 1, 0, 0, 1, 0, 0, 100, 100);
            list.AddText(0, 0, 1, 2, 1, "K1", 0, 5, 5, 30);
        });
        const auto& t = bench.T();
        EXPECT_TRUE(std::isfinite(t.s) && t.s >= ondrava::kSmallestScale) << size.width();
        EXPECT_TRUE(std::isfinite(t.ox) && std::isfinite(t.oy)) << size.width();
        bench.View().RenderBuffer();
        bench.View().repaint();
    }
}

} // namespace
