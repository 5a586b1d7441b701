#include "drawing/graph_generator.h"

#include "adjust/plane_network.h"
#include "document/data_kind.h"
#include "drawing/draw_mode.h"
#include "drawing/plan_drawing.h"
#include "files/section_file.h"
#include "tests/adjust/network_fixture.h"
#include "tests/drawing/drawing_fixture.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;
using namespace std::chrono_literals;
using Notice = std::pair<int, int>;

// A mode without a drawing: what the document passes on for a page it has no drawing for (here the
// inverse computation page's code).
constexpr int kModeWithoutDrawing = DK_INVERSE;

// Builders that leave a trace: which modes ran, and what each drew.
struct Trace {
    std::mutex mutex;
    std::vector<int> built;     // modes whose builder ran to the end
    std::vector<int> cancelled; // modes whose builder gave up
    std::atomic<bool> inSlowBuild{false};

    void Record(int mode, bool gaveUp) {
        std::lock_guard<std::mutex> lock(mutex);
        (gaveUp ? cancelled : built).push_back(mode);
    }
    std::vector<int> Built() {
        std::lock_guard<std::mutex> lock(mutex);
        return built;
    }
    std::vector<int> Cancelled() {
        std::lock_guard<std::mutex> lock(mutex);
        return cancelled;
    }
};

// A point for a bridge item, at the item's chainage, tagged as the item.
int DrawItemPoint(GraphBuild& build, int item) {
    BRIDGE_ITEM record;
    if (!build.Route()->GetBridgeItem(&record, -1, item)) return 0;
    CGraphData::CGraphPoint point;
    point.colour = 0x0000FF;
    point.penStyle = 1;
    point.x = record.Mile;
    point.tag = ondrava::BridgeItemTag(build.Route()->CurrentBridge(), item);
    build.out.AppendPoint(point);
    return 0;
}

// The profile draws `steps` lines, one a millisecond, checking for cancellation before each; the cross
// sections a circle at the station; bridge items a point each; the plan a line per element.
GraphBuilders TracingBuilders(Trace& trace, int steps = 0) {
    GraphBuilders b;
    b.profile = [&trace, steps](GraphBuild& build) {
        trace.inSlowBuild = true;
        for (int i = 0; i < steps; ++i) {
            if (build.Cancelled()) {
                trace.Record(DM_PROFILE, true);
                trace.inSlowBuild = false;
                return 1;
            }
            build.out.AddLine(0, 1, 0, 0, 1, i, 0, i, 1);
            std::this_thread::sleep_for(1ms);
        }
        trace.Record(DM_PROFILE, false);
        trace.inSlowBuild = false;
        return 0;
    };
    b.crossSection = [&trace](GraphBuild& build, double station) {
        build.out.AddCircle(0, 1, 0, 0, 1, 0, station, 0, 1);
        trace.Record(build.snapshot.mode, false);
        return 0;
    };
    b.bridgeItem = [](GraphBuild& build, int item, BridgeItemForm) { return DrawItemPoint(build, item); };
    b.plan = [&trace](GraphBuild& build) {
        const int elements = build.Route()->GetRecordCount(RK_SECTIONS);
        for (int i = 0; i < elements; ++i)
            build.out.AddLine(0, 1, 0, 0, 1, 0, 0, i, 0);
        trace.Record(DM_PLAN, false);
        return 0;
    };
    return b;
}

// A generator with a test-drained dispatcher and a notice log.
struct Bench {
    explicit Bench(GraphBuilders builders, std::chrono::milliseconds debounce = 30ms)
        : generator(std::move(builders)) {
        generator.SetDispatcher(queue.Dispatcher());
        generator.SetDebounce(debounce);
        generator.SetNoticeTarget([this](int w, int l) { notices.emplace_back(w, l); });
        EXPECT_TRUE(generator.StartWorker());
    }
    ~Bench() {
        generator.Exit();
        queue.RunQueued(); // results still queued only free what they carry
    }
    void Request(int mode) {
        generator.Request().mode = mode;
        generator.BuildDrawing(DM_CLEAR_DETAIL);
        generator.RequestRedraw();
    }
    bool Settle() {
        return queue.RunUntil([this] { return !generator.BuildsPending(); });
    }

    TaskQueue queue;
    CGraphGenerator generator;
    std::vector<Notice> notices;
};

const std::vector<Notice> kFinished = {{0, 1}, {0, 0}, {0, 2}, {15, 0}};

TEST(Generator, TwoRequestsWithinTheDebounceGiveOneBuildOfTheLater) {
    Trace trace;
    CRoute route(nullptr);
    BuildStraightRoute(route, 100);
    Bench bench(TracingBuilders(trace), 250ms);
    bench.generator.SetCurrentRoute(&route);
    bench.generator.Request().station = 50;
    bench.Request(DM_PROFILE);
    std::this_thread::sleep_for(10ms);
    bench.Request(DM_CROSS_SECTION);
    ASSERT_TRUE(bench.Settle());
    EXPECT_EQ(trace.Built(), (std::vector<int>{DM_CROSS_SECTION}));
    EXPECT_EQ(bench.notices, kFinished);
    EXPECT_EQ(bench.generator.GraphState(), ondrava::kGraphBuilt);
    EXPECT_EQ(bench.generator.DrawListSet(), 2);
    ASSERT_EQ(bench.generator.DetailList().circles.size(), 1u);
    EXPECT_EQ(bench.generator.DetailList().circles[0]->cx, 50);
}

TEST(Generator, CancelledBuildShowsNothing) {
    Trace trace;
    CRoute route(nullptr);
    BuildStraightRoute(route, 100);
    Bench bench(TracingBuilders(trace, 5000), 1ms);
    bench.generator.SetCurrentRoute(&route);
    bench.Request(DM_PROFILE);
    ASSERT_TRUE(
        bench.queue.RunUntil([&] { return bench.generator.GraphState() == ondrava::kGraphBuilding; }));
    // A page without a drawing of its own (the inverse computation page) overtakes the profile.
    bench.Request(kModeWithoutDrawing);
    ASSERT_TRUE(bench.Settle());
    EXPECT_EQ(trace.Cancelled(), (std::vector<int>{DM_PROFILE}));
    EXPECT_EQ(bench.generator.DetailList().EntityCount(), 0);
    EXPECT_EQ(bench.generator.DrawListSet(), 1);
    EXPECT_EQ(bench.notices, (std::vector<Notice>{{0, 1}, {0, 0}, {0, 1}, {0, 0}, {0, 2}, {15, 0}}));
}

TEST(Generator, StopDuringASlowBuildReturnsAfterTheThreadEnded) {
    Trace trace;
    CRoute route(nullptr);
    BuildStraightRoute(route, 100);
    Bench bench(TracingBuilders(trace, 100000), 1ms);
    bench.generator.SetCurrentRoute(&route);
    bench.Request(DM_PROFILE);
    while (!trace.inSlowBuild)
        std::this_thread::sleep_for(1ms);
    const auto before = std::chrono::steady_clock::now();
    bench.generator.Exit();
    EXPECT_FALSE(trace.inSlowBuild); // the builder returned before Exit did
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    EXPECT_EQ(trace.Cancelled(), (std::vector<int>{DM_PROFILE}));
    bench.queue.RunQueued(); // the dropped result changes nothing
    EXPECT_EQ(bench.generator.DetailList().EntityCount(), 0);
    EXPECT_FALSE(bench.generator.StartWorker());
}

TEST(Generator, PlanBuildLeavesThePageRequestAlone) {
    Trace trace;
    CRoute route(nullptr);
    BuildMixedRoute(route);
    Bench bench(TracingBuilders(trace, 5), 1ms);
    bench.generator.SetCurrentRoute(&route);
    bench.generator.Request().mode = DM_PROFILE;
    ASSERT_TRUE(bench.generator.StartPlanBuild());
    bench.generator.BuildDrawing(DM_CLEAR_DETAIL);
    bench.generator.RequestRedraw();
    ASSERT_TRUE(bench.Settle());
    EXPECT_EQ(bench.generator.Request().mode, DM_PROFILE);
    EXPECT_EQ(bench.generator.PlanList().lines.size(), 7u);
    EXPECT_EQ(bench.generator.DetailList().lines.size(), 5u);
    EXPECT_EQ(bench.generator.DrawListSet(), 2);
    EXPECT_EQ(bench.generator.DetailMode(), DM_PROFILE);

    CGraphGenerator idle;
    EXPECT_FALSE(idle.StartPlanBuild()); // no route, no worker
}

CRoute* BridgeRoute(CRoute& route) {
    BuildStraightRoute(route, 200);
    route.AddRecord(RK_BRIDGES, BRIDGE{});
    route.SetCurrentBridge(0);
    for (double mile : {0.0, 10.0, 20.0}) {
        BRIDGE_ITEM item{};
        item.Mile = mile;
        route.AddRecord(RK_BRIDGE_ITEMS, item, 0);
    }
    return &route;
}

std::vector<std::pair<double, int>> PointTags(const CGraphData& list) {
    std::vector<std::pair<double, int>> tags;
    for (const auto& point : list.points)
        tags.emplace_back(point->x, point->tag);
    return tags;
}

TEST(Generator, BridgeItemEditsApplyAtOnceInOrder) {
    Trace trace;
    CRoute route(nullptr);
    Bench bench(TracingBuilders(trace), 100ms);
    bench.generator.SetCurrentRoute(BridgeRoute(route));
    bench.Request(DM_BRIDGE_PLAN);
    ASSERT_TRUE(bench.Settle());
    ASSERT_EQ(PointTags(bench.generator.DetailList()),
              (std::vector<std::pair<double, int>>{{0, 0x40000000}, {10, 0x40000001}, {20, 0x40000002}}));
    bench.notices.clear();

    // Delete item 1, then insert before item 0, well within the debounce time.
    route.DeleteRecord(RK_BRIDGE_ITEMS, 1, 0);
    bench.generator.Request().recordIndex = 1;
    bench.generator.Request().mode = DM_BRIDGE_ITEM_DELETE;
    bench.generator.RequestRedraw();
    BRIDGE_ITEM inserted{};
    inserted.Mile = 5;
    route.AddRecord(RK_BRIDGE_ITEMS, inserted, 0, 0);
    bench.generator.Request().recordIndex = 0;
    bench.generator.Request().mode = DM_BRIDGE_ITEM_INSERT;
    bench.generator.RequestRedraw();
    // By hand: item 0 (at 0) became item 1, old item 2 (at 20) item 1 and then 2; item 1's point went.
    EXPECT_EQ(PointTags(bench.generator.DetailList()),
              (std::vector<std::pair<double, int>>{{0, 0x40000001}, {20, 0x40000002}}));
    // The delete notifies as a finished build; the insert, with nothing drawn, not at all.
    EXPECT_EQ(bench.notices, (std::vector<Notice>{{0, 0}, {0, 2}, {15, 0}}));
    EXPECT_EQ(bench.generator.TakenMode(), DM_BRIDGE_ITEM_DELETE);
    EXPECT_FALSE(bench.generator.BuildsPending());

    // An insert alone from idle: tags move, no notice, the state stays 0.
    bench.generator.SetGraphState(ondrava::kGraphIdle);
    bench.notices.clear();
    bench.generator.Request().mode = DM_BRIDGE_ITEM_INSERT;
    bench.generator.RequestRedraw();
    EXPECT_TRUE(bench.notices.empty());
    EXPECT_EQ(bench.generator.GraphState(), ondrava::kGraphIdle);
    EXPECT_EQ(PointTags(bench.generator.DetailList()),
              (std::vector<std::pair<double, int>>{{0, 0x40000002}, {20, 0x40000003}}));
}

TEST(Generator, EditWhileThePageIsPendingRestartsItFromTheEditedRoute) {
    Trace trace;
    CRoute route(nullptr);
    Bench bench(TracingBuilders(trace), 50ms);
    bench.generator.SetCurrentRoute(BridgeRoute(route));
    bench.Request(DM_BRIDGE_PLAN); // snapshot taken: item 0 at 0
    BRIDGE_ITEM item;
    route.GetBridgeItem(&item, 0, 0);
    item.Mile = 99;
    route.SetBridgeItem(item, 0, 0, -1);
    bench.generator.Request().recordIndex = 0;
    bench.generator.Request().mode = DM_BRIDGE_ITEM_UPDATE;
    bench.generator.RequestRedraw();
    ASSERT_TRUE(bench.Settle());
    EXPECT_EQ(PointTags(bench.generator.DetailList()),
              (std::vector<std::pair<double, int>>{{99, 0x40000000}, {10, 0x40000001}, {20, 0x40000002}}));
    EXPECT_EQ(bench.generator.TakenMode(), DM_BRIDGE_PLAN);
}

// Which builder each mode runs, with which arguments.
TEST(Generator, ModesDispatchToTheirBuilders) {
    std::vector<std::string> calls;
    GraphBuilders b;
    auto note = [&](std::string call) {
        calls.push_back(std::move(call));
        return 0;
    };
    b.crossSection = [&](GraphBuild&, double station) { return note("section " + std::to_string(station)); };
    b.superelevationDiagram = [&](GraphBuild&, int v) { return note("super " + std::to_string(v)); };
    b.slopeFactors = [&](GraphBuild&, int t) { return note("factors " + std::to_string(t)); };
    b.tunnelSection = [&](GraphBuild&, double c, int layers, double offset, int v) {
        return note("tunnel " + std::to_string(c) + " " + std::to_string(layers) + " " +
                    std::to_string(offset) + " " + std::to_string(v));
    };
    b.tunnelSectionCount = [](GraphBuild&) { return 3; };
    b.tunnelMeasuredSection = [&](GraphBuild&, int n, int option, double base) {
        note("measured " + std::to_string(n) + " " + std::to_string(option) + " " + std::to_string(base));
        return n == 1 ? 7 : 0; // the second one fails
    };
    b.controlNetwork = [&](GraphBuild&, int mode, int index) {
        return note("network " + std::to_string(mode) + " " + std::to_string(index));
    };

    CRoute route(nullptr);
    BuildStraightRoute(route, 100);
    route.AddRecord(RK_TUNNELS, TUNNEL{});
    route.SetCurrentTunnel(0);
    TUNNEL_MILE change{};
    change.Mile = 42.5;
    route.AddRecord(RK_TUNNEL_MILES, change, 0);

    struct Case {
        int mode;
        double station;
        int superSwitch;
        int index;
        int result;
        std::vector<std::string> calls;
        int lines; // the reference line of DM_SLOPE_FACTORS
    };
    const Case cases[] = {
        {DM_TRANSECT, 500, 0, 0, 0, {"section -1000000000.000000"}, 0},
        {DM_CROSS_SECTION, 1e9, 0, 0, 0, {"section -1000000000.000000"}, 0},
        {DM_CROSS_SECTION, 500, 0, 0, 0, {"section 500.000000"}, 0},
        {DM_SUPERELEVATION, 500, 0, 0, 0, {"section 500.000000"}, 0},
        {DM_SUPERELEVATION, 500, 3, 0, 0, {"super 3"}, 0},
        {DM_SLOPE_FACTORS, 0, 0, 4, 0, {"factors 4"}, 1},
        {DM_TUNNEL_TEMPLATE_CHANGE, 0, 0, 0, 0, {"tunnel 42.500000 -1 1000000000.000000 0"}, 0},
        {DM_TUNNEL_TEMPLATE_CHANGE, 0, 0, 5, 0, {}, 0}, // no such change point
        {DM_TUNNEL_SECTION, 77, 0, 0, 0, {"tunnel 77.000000 -1 1000000000.000000 0"}, 0},
        {DM_TUNNEL_SECTIONS, 0, 0, 0, 7, {"measured 0 6 0.000000", "measured 1 6 40.000000"}, 0},
        {DM_TUNNEL_MEASURED, 0, 0, 2, 0, {"measured 2 6 0.000000"}, 0},
        {DM_TUNNEL_MEASURED, 0, 0, 9, 0, {"measured -1 6 0.000000"}, 0},
        {DM_NET_TRIANGLES, 0, 0, 3, 0, {"network 27 3"}, 0},
        {DM_PLAN, 0, 0, 0, 0, {}, 0},
        {kModeWithoutDrawing, 0, 0, 0, 0, {}, 0},
    };
    for (const Case& c : cases) {
        calls.clear();
        GraphRequest request;
        request.currentRoute = &route;
        request.station = c.station;
        request.superelevationSwitch = c.superSwitch;
        request.recordIndex = c.index;
        request.sectionOption = 6;
        std::unique_ptr<GraphSnapshot> snapshot = ondrava::FreezeGraphRequest(request, c.mode, 1);
        CGraphData out;
        GraphBuild build{*snapshot, out, ondrava::CancelToken()};
        EXPECT_EQ(ondrava::BuildDrawing(build, b), c.result) << c.mode;
        EXPECT_EQ(calls, c.calls) << c.mode;
        ASSERT_EQ(static_cast<int>(out.lines.size()), c.lines) << c.mode;
        if (c.lines) {
            const auto& line = *out.lines[0];
            EXPECT_EQ(line.penStyle, 3);
            EXPECT_EQ(line.layer, 15);
            EXPECT_EQ(line.y1, 2);
            EXPECT_EQ(line.y2, -2);
        }
    }
    EXPECT_EQ(ondrava::DrawListSetForMode(kModeWithoutDrawing, 2), 1);
    EXPECT_EQ(ondrava::DrawListSetForMode(DM_CLEAR_DETAIL, 2), 2);
    EXPECT_EQ(ondrava::DrawListSetForMode(DM_BRIDGE_PLAN, 2), 3);
}

// The measured-section and subgrade pages build from copies of their files: each live file is edited
// and freed right after its request, while the worker may still be building from the request.
TEST(Generator, FieldRecordPagesBuildFromTheirCopies) {
    auto sectionFile = [] {
        auto file = std::make_unique<CSectionFile>();
        for (int s = 0; s < 30; ++s) {
            MEASURED_SECTION section;
            section.chainage = 10.0 * s;
            for (int p = 0; p < 5; ++p) {
                MEASURED_POINT point;
                point.offset = -10.0 + 5 * p;
                point.Z = 0.1 * p - 0.5;
                section.points.push_back(point);
            }
            file->AddSection(section);
        }
        return file;
    };
    auto subgradeFile = [] {
        auto file = std::make_unique<CPointFile>();
        file->SetKind(DFK_SUBGRADE_DESIGN);
        COORDINATE record{};
        record.Y = 2; // two plates
        file->AddRecord(record, -1);
        record.Y = 0;
        for (int i = 0; i < 2 + 2 * 30; ++i) {
            record.X = 3.75;
            record.Y = -2;
            file->AddRecord(record, -1);
        }
        return file;
    };
    CRoute route(nullptr);
    BuildStraightRoute(route, 1000);
    AddTwoPlatesEachSide(route);
    Bench bench(GraphBuilders::Standard(), 0ms);
    bench.generator.SetCurrentRoute(&route);
    const int modes[] = {DM_CROSS_SECTIONS, DM_SUBGRADE, DM_SECTION_MEASURED};
    for (int step = 0; step < 30; ++step) {
        const int mode = modes[step % 3];
        std::unique_ptr<CPointFile> file;
        if (mode == DM_SUBGRADE)
            file = subgradeFile();
        else
            file = sectionFile();
        bench.generator.Request().recordFile = file.get();
        bench.Request(mode);
        if (auto* sections = dynamic_cast<CSectionFile*>(file.get())) sections->GetSection(0)->points.clear();
        file->ClearRecords();
        file.reset();
        bench.queue.RunQueued();
    }
    ASSERT_TRUE(bench.Settle());

    // The last page as a fresh build of the same file shows it.
    std::unique_ptr<CPointFile> file = sectionFile();
    GraphRequest request = bench.generator.Request();
    request.recordFile = file.get();
    std::unique_ptr<GraphSnapshot> last = ondrava::FreezeGraphRequest(request, DM_SECTION_MEASURED, 1);
    CGraphData detail;
    GraphBuild build{*last, detail, ondrava::CancelToken()};
    ASSERT_EQ(ondrava::BuildDrawing(build, GraphBuilders::Standard()), 0);
    ASSERT_GT(detail.EntityCount(), 0);
    ExpectSameLists(bench.generator.DetailList(), detail);
}

// A control network of `stations` points along a line 200 m apart between K1 and K2 (1000 m apart
// north), every one seen from the one before it with a direction, a distance and a height difference.
void LineNetwork(CPlaneNetwork& net, int stations) {
    net.Stations().clear();
    net.ClearRecords();
    net.Settings().observationType = 3;
    net.AddRecord(ondrava::test::Known("K1", 0, 0, 10), -1);
    net.AddRecord(ondrava::test::Known("K2", 200.0 * (stations + 1), 0, 12), -1);
    auto name = [&](int i) { return i == 0 ? std::string("K1") : i > stations ? std::string("K2") : "P" + std::to_string(i); };
    for (int i = 0; i <= stations; ++i) {
        NET_STATION station{};
        ondrava::test::SetName(station.Name, name(i));
        const int index = net.AddStation(station);
        NET_OBSERVATION sight{};
        ondrava::test::SetName(sight.Target, i == 0 ? std::string("K2") : name(i - 1));
        sight.Direction = 0;
        sight.Distance = i == 0 ? 200.0 * (stations + 1) : 200;
        sight.VerticalOrHeight = i == 0 ? 2 : -2.0 / (stations + 1);
        net.AddObservation(sight, index);
        ondrava::test::SetName(sight.Target, name(i + 1));
        sight.Direction = i == 0 ? 0 : 180;
        sight.Distance = 200;
        sight.VerticalOrHeight = 2.0 / (stations + 1) + 0.001;
        if (i == 0) sight.Direction = 0.0005; // towards P1, nearly along K1-K2
        net.AddObservation(sight, index);
    }
    net.PrepareAdjustment();
    net.PlaneEngine().Adjust();
    net.HeightEngine().Adjust();
}

// The control-survey pages build from copies of the network: right after each request the view
// changes the network and adjusts it again, while the worker may still be building from the
// request. ThreadSanitizer watches; at the end the list equals a fresh build of the last request.
TEST(Generator, ControlNetworkPagesBuildWhileTheNetworkIsAdjusted) {
    ondrava::test::MessageRecorder messages;
    CRoute route(nullptr);
    BuildStraightRoute(route, 100);
    CPlaneNetwork net;
    LineNetwork(net, 3);
    Bench bench(GraphBuilders::Standard(), 0ms);
    bench.generator.SetCurrentRoute(&route);
    bench.generator.Request().planeNetwork = &net;
    for (int step = 0; step < 36; ++step) {
        net.SetCurrentStation(step % 4);
        bench.generator.Request().recordIndex = step % 2;
        bench.Request(DM_NET_STATIONS + step % 6);
        LineNetwork(net, 2 + step % 5);
        bench.queue.RunQueued();
    }
    net.SetCurrentStation(1);
    bench.Request(DM_NET_STATIONS);
    ASSERT_TRUE(bench.Settle());

    std::unique_ptr<GraphSnapshot> last =
        ondrava::FreezeGraphRequest(bench.generator.Request(), bench.generator.Request().mode, 1);
    ASSERT_TRUE(last);
    CGraphData detail;
    GraphBuild build{*last, detail, ondrava::CancelToken()};
    ASSERT_EQ(ondrava::BuildDrawing(build, GraphBuilders::Standard()), 0);
    ASSERT_GT(detail.EntityCount(), 0);
    ExpectSameLists(bench.generator.DetailList(), detail);
    bench.generator.Request().planeNetwork = nullptr;
}

// Random requests, renders reading the lists, plan rebuilds, in-place edits and route swaps that free
// the old route, all on this thread while the workers build; then stop in the middle of a build.
// ThreadSanitizer watches; at the end the lists equal a fresh build of the last request.
TEST(Generator, StressEndsWithTheLastRequestBuilt) {
    Trace trace;
    GraphBuilders builders = TracingBuilders(trace, 3);
    builders.plan = [](GraphBuild& build) { return ondrava::BuildPlanDrawing(build); };
    std::mt19937 random(12345);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };

    auto makeRoute = [](double length) {
        auto route = std::make_unique<CRoute>(nullptr);
        BridgeRoute(*route);
        ROAD_ELEMENT element;
        route->GetElement(&element, 0);
        element.Length = length;
        route->SetElement(0, -1, element);
        AddTwoPlatesEachSide(*route);
        return route;
    };
    std::unique_ptr<CRoute> route = makeRoute(300);
    {
        Bench bench(builders, 2ms);
        bench.generator.SetCurrentRoute(route.get());
        bench.generator.Request().planSwitch1 = 1;
        bench.generator.Request().planSwitch2 = 1;
        const int modes[] = {
            DM_PLAN,
            DM_PROFILE,
            DM_BRIDGE_PLAN,
            DM_TRANSECT,
            DM_CROSS_SECTION,
            kModeWithoutDrawing,
            DM_BRIDGE_ITEM_UPDATE,
            DM_BRIDGE_ITEM_DELETE,
            DM_BRIDGE_ITEM_INSERT,
        };
        for (int step = 0; step < 1500; ++step) {
            switch (pick(6)) {
            case 0: {
                const int mode = modes[pick(9)];
                bench.generator.Request().recordIndex = pick(3);
                bench.generator.Request().station = pick(100);
                bench.Request(mode);
                break;
            }
            case 1:
                bench.generator.StartPlanBuild();
                break;
            case 2: { // the view renders
                double x0, y0, x1, y1;
                bench.generator.PlanList().GetExtent(&x0, &y0, &x1, &y1);
                bench.generator.DetailList().GetExtent(&x0, &y0, &x1, &y1);
                break;
            }
            case 3: { // the grid edits an item in place
                BRIDGE_ITEM item;
                if (route->GetBridgeItem(&item, 0, 0)) {
                    item.Mile = pick(200);
                    route->SetBridgeItem(item, 0, 0, -1);
                }
                bench.generator.Request().recordIndex = 0;
                bench.generator.Request().mode = DM_BRIDGE_ITEM_UPDATE;
                bench.generator.RequestRedraw();
                break;
            }
            case 4: { // another route becomes current; the old one is freed at once
                std::unique_ptr<CRoute> next = makeRoute(100 + pick(400));
                bench.generator.SetCurrentRoute(next.get());
                route = std::move(next);
                break;
            }
            default:
                std::this_thread::sleep_for(std::chrono::microseconds(pick(3000)));
                bench.queue.RunQueued();
                break;
            }
        }
        bench.generator.Request().station = 33;
        bench.generator.StartPlanBuild();
        bench.Request(DM_BRIDGE_PLAN);
        ASSERT_TRUE(bench.Settle());

        CGraphData plan, detail;
        ASSERT_EQ(BuildPlanNow(bench.generator.Request(), plan, builders), 0);
        std::unique_ptr<GraphSnapshot> last =
            ondrava::FreezeGraphRequest(bench.generator.Request(), DM_BRIDGE_PLAN, 1);
        GraphBuild build{*last, detail, ondrava::CancelToken()};
        ASSERT_EQ(ondrava::BuildDrawing(build, builders), 0);
        ExpectSameLists(bench.generator.PlanList(), plan);
        ExpectSameLists(bench.generator.DetailList(), detail);
        EXPECT_EQ(bench.generator.DrawListSet(), 3);

        // Stop in the middle of a plan build and a page build.
        bench.generator.StartPlanBuild();
        bench.Request(DM_PROFILE);
    }
}

} // namespace
