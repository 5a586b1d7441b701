#pragma once
// Routes for the drawing tests, a dispatcher the test thread drains, and a comparison of two display
// lists.

#include "drawing/draw_mode.h"
#include "drawing/graph_build.h"
#include "drawing/graph_data.h"
#include "drawing/graph_generator.h"
#include "drawing/view_transform.h"
#include "model/route.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace ondrava::test {

inline constexpr double kDeg = 3.141592653589793 / 180.0;

inline ROAD_ELEMENT PlanElement(double length, double startRadius, double endRadius) {
    ROAD_ELEMENT element{};
    element.Length = length;
    element.StartRadius = startRadius;
    element.EndRadius = endRadius;
    return element;
}

// An element-method route: the first element starts at (N, E) with `azimuth` and `chainage`; the
// others are placed after it.
inline void BuildElementRoute(CRoute& route, const std::vector<ROAD_ELEMENT>& elements, double n, double e,
                              double azimuth, double chainage) {
    route.alignmentMethod = 1;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        ROAD_ELEMENT element = elements[i];
        if (i == 0) {
            element.N = n;
            element.E = e;
            element.Azimuth = azimuth;
            element.Mile = chainage;
        }
        route.AddRecord(RK_SECTIONS, element);
    }
    route.RecomputeElementStarts(0.001, 0);
}

// Straight 100, spiral 0 -> 300 of 35.5, right arc R 300 of 80, spiral 300 -> 0 of 40, straight 50,
// left arc R 250 of 60, straight 30: from chainage 990 at (1000 N, 2000 E), azimuth 30.
inline void BuildMixedRoute(CRoute& route) {
    BuildElementRoute(route,
                      {PlanElement(100, 0, 0), PlanElement(35.5, 0, 300), PlanElement(80, 300, 300),
                       PlanElement(40, 300, 0), PlanElement(50, 0, 0), PlanElement(60, -250, -250),
                       PlanElement(30, 0, 0)},
                      1000, 2000, 30, 990);
}

// One straight due north from (0, 0), chainage 0 to `length`.
inline void BuildStraightRoute(CRoute& route, double length) {
    BuildElementRoute(route, {PlanElement(length, 0, 0)}, 0, 0, 0, 0);
}

// An intersection-point route of three curves: QD 1000/1000; JD1 1500/1300 R 600, spirals 100/100;
// JD2 1900/1100 R 400, spirals 80/80; JD3 2400/1500 R 800; ZD 2900/1500 (N/E), from chainage 0.
inline void BuildThreeCurveRoute(CRoute& route) {
    struct Point {
        const char* name;
        double n, e, radius, spiralIn, spiralOut;
    };
    const Point points[] = {{"QD", 1000, 1000, 0, 0, 0},
                            {"JD1", 1500, 1300, 600, 100, 100},
                            {"JD2", 1900, 1100, 400, 80, 80},
                            {"JD3", 2400, 1500, 800, 0, 0},
                            {"ZD", 2900, 1500, 0, 0, 0}};
    for (const Point& p : points) {
        JD_POINT jd{};
        std::strncpy(jd.Name, p.name, sizeof jd.Name - 1);
        jd.N = p.n;
        jd.E = p.e;
        jd.Radius = p.radius;
        jd.SpiralInLength = p.spiralIn;
        jd.SpiralOutLength = p.spiralOut;
        route.AddRecord(RK_JDS, jd);
    }
    EXPECT_EQ(route.JdToElements(0.001, 0, -1), 1);
}

inline TRANSECT_PLATE Plate(std::int16_t side, float wide) {
    TRANSECT_PLATE plate{};
    plate.Direction = side;
    plate.Wide = wide;
    plate.FirstWidePlusPoint = plate.LastWidePlusPoint = -1;
    plate.FirstSuperElePoint = plate.LastSuperElePoint = -1;
    return plate;
}

// Two plates a side: 3.75 and 0.75 wide (edges at 3.75 and 4.5).
inline void AddTwoPlatesEachSide(CRoute& route) {
    for (std::int16_t side : {std::int16_t{SS_LEFT}, std::int16_t{SS_RIGHT}}) {
        route.AddRecord(RK_TRANSECTS, Plate(side, 3.75f));
        route.AddRecord(RK_TRANSECTS, Plate(side, 0.75f));
    }
}

inline PLATE_CHANGE_POINT Widening(double mile, int plate, float value) {
    PLATE_CHANGE_POINT point{};
    point.Mile = mile;
    point.nSection = static_cast<std::int16_t>(plate);
    point.Gradient = 0;
    point.value = value;
    return point;
}

// Runs a plan build synchronously on a snapshot of `request`.
inline int BuildPlanNow(const GraphRequest& request, CGraphData& out,
                        const GraphBuilders& builders = GraphBuilders::Standard()) {
    std::unique_ptr<GraphSnapshot> snapshot = FreezeGraphRequest(request, DM_PLAN, 1);
    if (!snapshot) return -99;
    GraphBuild build{*snapshot, out, CancelToken()};
    return builders.plan(build);
}

// Worker results queue up here until the test thread runs them.
class TaskQueue {
public:
    CGraphGenerator::Dispatcher Dispatcher() {
        return [this](CGraphGenerator::Task task) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                tasks_.push_back(std::move(task));
            }
            changed_.notify_all();
        };
    }
    // Runs every task queued now; returns how many ran.
    int RunQueued() {
        std::deque<CGraphGenerator::Task> tasks;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            tasks.swap(tasks_);
        }
        for (auto& task : tasks)
            task();
        return static_cast<int>(tasks.size());
    }
    // Runs tasks until `done` holds; false when the time runs out first.
    bool RunUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait_for(lock, std::chrono::milliseconds(5), [this] { return !tasks_.empty(); });
            lock.unlock();
            RunQueued();
        }
        return true;
    }
    // Drops every queued task unrun (on this thread).
    void Discard() {
        std::deque<CGraphGenerator::Task> tasks;
        std::lock_guard<std::mutex> lock(mutex_);
        tasks.swap(tasks_);
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<CGraphGenerator::Task> tasks_;
};

// Field by field equality of two display lists.
inline void ExpectSameBase(const CGraphData::CGraphBase& a, const CGraphData::CGraphBase& b) {
    EXPECT_EQ(a.colour, b.colour);
    EXPECT_EQ(a.penWidth, b.penWidth);
    EXPECT_EQ(a.penStyle, b.penStyle);
    EXPECT_EQ(a.layer, b.layer);
    EXPECT_EQ(a.tag, b.tag);
    EXPECT_EQ(a.hidden, b.hidden);
}

inline void ExpectSameLists(const CGraphData& a, const CGraphData& b) {
    ASSERT_EQ(a.points.size(), b.points.size());
    ASSERT_EQ(a.lines.size(), b.lines.size());
    ASSERT_EQ(a.plines.size(), b.plines.size());
    ASSERT_EQ(a.circles.size(), b.circles.size());
    ASSERT_EQ(a.arcs.size(), b.arcs.size());
    ASSERT_EQ(a.texts.size(), b.texts.size());
    for (std::size_t i = 0; i < a.points.size(); ++i) {
        ExpectSameBase(*a.points[i], *b.points[i]);
        EXPECT_EQ(a.points[i]->x, b.points[i]->x);
        EXPECT_EQ(a.points[i]->y, b.points[i]->y);
    }
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
        ExpectSameBase(*a.lines[i], *b.lines[i]);
        EXPECT_EQ(a.lines[i]->x1, b.lines[i]->x1);
        EXPECT_EQ(a.lines[i]->y2, b.lines[i]->y2);
    }
    for (std::size_t i = 0; i < a.plines.size(); ++i) {
        ExpectSameBase(*a.plines[i], *b.plines[i]);
        EXPECT_EQ(a.plines[i]->vertices, b.plines[i]->vertices);
    }
    for (std::size_t i = 0; i < a.circles.size(); ++i) {
        ExpectSameBase(*a.circles[i], *b.circles[i]);
        EXPECT_EQ(a.circles[i]->cx, b.circles[i]->cx);
        EXPECT_EQ(a.circles[i]->r, b.circles[i]->r);
    }
    for (std::size_t i = 0; i < a.arcs.size(); ++i) {
        ExpectSameBase(*a.arcs[i], *b.arcs[i]);
        EXPECT_EQ(a.arcs[i]->start, b.arcs[i]->start);
        EXPECT_EQ(a.arcs[i]->end, b.arcs[i]->end);
    }
    for (std::size_t i = 0; i < a.texts.size(); ++i) {
        ExpectSameBase(*a.texts[i], *b.texts[i]);
        EXPECT_EQ(a.texts[i]->text, b.texts[i]->text);
        EXPECT_EQ(a.texts[i]->x, b.texts[i]->x);
    }
}

// The plan's extent and every fixed-size name (`names` of them) lie whole in the client area below
// the drawing view's toolbar.
inline void ExpectPlanWithNamesInClient(const ViewTransform& t, const CGraphData& plan, int names) {
    const WorldWindow client{t.ClientToWorldX(0), t.ClientToWorldY(t.H), t.ClientToWorldX(t.W), t.ClientToWorldY(t.T)};
    double x0, y0, x1, y1;
    ASSERT_GT(plan.GetExtent(&x0, &y0, &x1, &y1), 0);
    EXPECT_TRUE(client.Holds(x0, y0) && client.Holds(x1, y1));
    int found = 0;
    for (const auto& text : plan.texts) {
        const std::optional<PixelBox> box = FixedTextBox(*text);
        if (!box) continue;
        ++found;
        const double cx = (box->x - t.ox) / t.s - t.W, cy = t.T - (box->y - t.oy) / t.s;
        EXPECT_TRUE(cx >= 0 && cx + box->right <= t.W && cy >= t.T && cy + box->down <= t.H) << text->text;
    }
    EXPECT_EQ(found, names);
}

} // namespace ondrava::test
