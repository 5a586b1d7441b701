// The route plan of a 100 km route (straight, spiral, arc, spiral, repeated), stakes every 20 m and
// the edges of two constant-width plates a side: the plan build (goal: at most 100 ms), the same
// without edges, and the snapshot copy the hand-over makes. Then the drawing view offscreen at 1920 x
// 1080: RenderBuffer at the fit and at 0.05 units a pixel, and one frame of a pan. The profile of a
// straight route of 10, 100 and 1000 km (goal: at most 100 ms at 100 km, within 2x of the design
// elevations its curves sample; each tenfold length within 12x the time). The slope-template page at
// 1,000 stations of that route with four plates and two side-slope templates a side, each section
// into a fresh list (goal: at most 100 ms in all, within 4x of the same stations' section points of
// both sides and design elevations). As figures only: that route's superelevation diagram, and a
// bridge of 500 piers in plan. The stations page of the control network of the adjustment
// benchmarks' 1000-unknown traverse: the snapshot and the figure (goal: at most 20 ms). The DXF
// export: the plan of 120 km written and committed (goal: at most 100 ms), and of 1200 km (within 12x
// of 120 km, as is its build), 100,000 mixed entities likewise (goal: at most 1 s), and the same calls
// into the in-memory writer and into dxflib's own file writer (goal: the in-memory one within 1.5x).

#include "adjust/plane_network.h"
#include "bench/plane_traverse.h"
#include "drawing/cross_section_drawing.h"
#include "drawing/draw_mode.h"
#include "drawing/dxf_export.h"
#include "drawing/dxf_memory_writer.h"
#include "drawing/graph_generator.h"
#include "drawing/plan_drawing.h"
#include "drawing/profile_drawing.h"
#include "drawing/ui/modify_view.h"
#include "model/profile.h"
#include "model/route.h"
#include "platform/text_codec.h"

#include <dxflib/dl_writer_ascii.h>
#include <unistd.h>

#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

ROAD_ELEMENT Element(double length, double r1, double r2) {
    ROAD_ELEMENT element{};
    element.Length = length;
    element.StartRadius = r1;
    element.EndRadius = r2;
    return element;
}

TRANSECT_PLATE Plate(std::int16_t side, float wide) {
    TRANSECT_PLATE plate{};
    plate.Direction = side;
    plate.Wide = wide;
    plate.FirstWidePlusPoint = plate.LastWidePlusPoint = -1;
    plate.FirstSuperElePoint = plate.LastSuperElePoint = -1;
    return plate;
}

// `cycles` cycles of straight 500, spiral 150 into R 800, arc 400, spiral 150 out, 1.2 km each, the
// turns alternating, and two constant-width plates a side.
CRoute& PlanRoute(int cycles) {
    static std::map<int, std::unique_ptr<CRoute>> made;
    std::unique_ptr<CRoute>& r = made[cycles];
    if (r == nullptr) {
        r = std::make_unique<CRoute>(nullptr);
        r->alignmentMethod = 1;
        r->ReserveRecords(RK_SECTIONS, 4 * cycles);
        for (int cycle = 0; cycle < cycles; ++cycle) {
            const double radius = cycle % 2 == 0 ? 800 : -800;
            ROAD_ELEMENT straight = Element(500, 0, 0);
            if (cycle == 0) {
                straight.N = 3000000;
                straight.E = 500000;
                straight.Azimuth = 30;
                straight.Mile = 0;
            }
            r->AddRecord(RK_SECTIONS, straight);
            r->AddRecord(RK_SECTIONS, Element(150, 0, radius));
            r->AddRecord(RK_SECTIONS, Element(400, radius, radius));
            r->AddRecord(RK_SECTIONS, Element(150, radius, 0));
        }
        r->RecomputeElementStarts(0.001, 0);
        for (std::int16_t side : {std::int16_t{SS_LEFT}, std::int16_t{SS_RIGHT}}) {
            r->AddRecord(RK_TRANSECTS, Plate(side, 3.75f));
            r->AddRecord(RK_TRANSECTS, Plate(side, 0.75f));
        }
    }
    return *r;
}

// 84 cycles: 100.8 km.
CRoute& Route100Km() {
    return PlanRoute(84);
}

GraphRequest PlanRequest(int edges, CRoute& route = Route100Km()) {
    GraphRequest request;
    request.currentRoute = &route;
    request.planSwitch1 = edges;
    request.planSwitch2 = 1;
    request.planSetting3 = 20;
    return request;
}

// Builds the snapshot's drawing with `draw` once an iteration, and counts the entities it made.
template <typename Draw>
void TimeBuild(benchmark::State& state, const GraphSnapshot& snapshot, Draw draw) {
    int entities = 0;
    for (auto _ : state) {
        CGraphData drawing;
        ondrava::GraphBuild build{snapshot, drawing, ondrava::CancelToken()};
        benchmark::DoNotOptimize(draw(build));
        entities = drawing.EntityCount();
    }
    state.counters["entities"] = entities;
}

void BuildPlan(benchmark::State& state, int edges) {
    std::unique_ptr<GraphSnapshot> snapshot =
        ondrava::FreezeGraphRequest(PlanRequest(edges), ondrava::DM_PLAN, 1);
    TimeBuild(state, *snapshot, [](ondrava::GraphBuild& build) { return ondrava::BuildPlanDrawing(build); });
}

void BM_PlanDrawing100KmWithEdges(benchmark::State& state) {
    BuildPlan(state, 1);
}
BENCHMARK(BM_PlanDrawing100KmWithEdges)->Unit(benchmark::kMillisecond);

void BM_PlanDrawing100KmWithoutEdges(benchmark::State& state) {
    BuildPlan(state, 0);
}
BENCHMARK(BM_PlanDrawing100KmWithoutEdges)->Unit(benchmark::kMillisecond);

void BM_SnapshotCopy100Km(benchmark::State& state) {
    const GraphRequest request = PlanRequest(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(ondrava::FreezeGraphRequest(request, ondrava::DM_PLAN, 1));
}
BENCHMARK(BM_SnapshotCopy100Km)->Unit(benchmark::kMicrosecond);

// A straight of `km` kilometres with a grade point every 250 m, the grades +1 % and -1 % in turn, R
// 10,000 at every point between: 4 × km - 1 curves of 200 m.
CRoute& ProfileRoute(int km) {
    static std::map<int, std::unique_ptr<CRoute>> made;
    std::unique_ptr<CRoute>& route = made[km];
    if (route == nullptr) {
        route = std::make_unique<CRoute>(nullptr);
        route->alignmentMethod = 1;
        ROAD_ELEMENT straight = Element(1000.0 * km, 0, 0);
        straight.N = 3000000;
        straight.E = 500000;
        route->AddRecord(RK_SECTIONS, straight);
        route->RecomputeElementStarts(0.001, 0);
        route->ReserveRecords(RK_PROFILE_DATAS, 4 * km + 1);
        for (int i = 0; i <= 4 * km; ++i)
            route->AddRecord(RK_PROFILE_DATAS, GRADE_POINT{250.0 * i, i % 2 == 0 ? 100.0 : 102.5, 10000});
    }
    return *route;
}

// 10 and 100 km, and 1000 km in optimised builds: each tenfold length within 12x the time.
void Kilometres(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("km")->Arg(10)->Arg(100);
#ifdef NDEBUG
    benchmark->Arg(1000);
#endif
}

void BM_ProfileDrawing(benchmark::State& state) {
    GraphRequest request;
    request.currentRoute = &ProfileRoute(static_cast<int>(state.range(0)));
    request.profileExaggeration = 10;
    std::unique_ptr<GraphSnapshot> snapshot = ondrava::FreezeGraphRequest(request, ondrava::DM_PROFILE, 1);
    TimeBuild(state, *snapshot, [](ondrava::GraphBuild& build) { return ondrava::DrawProfile(build); });
}
BENCHMARK(BM_ProfileDrawing)->Apply(Kilometres)->Unit(benchmark::kMillisecond);

// The same route's design elevations alone, at the chainages the curves sample (every 5 from each
// curve's start, and its end).
void BM_ProfileDesignElevations(benchmark::State& state) {
    const CRoute& route = ProfileRoute(static_cast<int>(state.range(0)));
    std::vector<double> chainages;
    for (int i = 1; i < route.GetRecordCount(RK_PROFILE_DATAS) - 1; ++i) {
        GRADE_POINT point;
        VERTICAL_CURVE curve;
        route.GetGradePoint(&point, i);
        route.GetVerticalCurve(&curve, i);
        const double from = point.Mile - curve.T1, to = point.Mile + curve.T2;
        for (int j = 0; from + 5.0 * j < to; ++j)
            chainages.push_back(from + 5.0 * j);
        chainages.push_back(to);
    }
    for (auto _ : state)
        for (double s : chainages) {
            double z;
            benchmark::DoNotOptimize(route.ComputeDesignElevation(s, 1e9, &z, 0));
            benchmark::DoNotOptimize(z);
        }
    state.counters["calls"] = static_cast<double>(chainages.size());
}
BENCHMARK(BM_ProfileDesignElevations)->Apply(Kilometres)->Unit(benchmark::kMillisecond);

SLOPE_FACTOR Step(int type, float p1, float p2 = 0, float p3 = 0, float p4 = 0, float p5 = 0) {
    return SLOPE_FACTOR{type, p1, p2, p3, p4, p5};
}

// The 100 km route with four plates a side, a grade point every 250 m (R 10,000, grades ±1 %) and
// side slopes: on each side a fill template (platform, fixed height, free slope) and a cut template
// (ditch, fixed height, free slope) from chainage 0.
CRoute& SlopeRoute() {
    static CRoute* route = [] {
        auto* r = new CRoute(nullptr);
        r->CopyFrom(Route100Km());
        r->DeleteRecord(RK_TRANSECTS, 3);
        r->DeleteRecord(RK_TRANSECTS, 2);
        r->DeleteRecord(RK_TRANSECTS, 1);
        r->DeleteRecord(RK_TRANSECTS, 0);
        for (std::int16_t side : {std::int16_t{SS_LEFT}, std::int16_t{SS_RIGHT}}) {
            const float widths[] = {0.5f, 3.75f, 2.5f, 0.75f};
            const float slopes[] = {0, -2, -3, -4};
            for (int i = 0; i < 4; ++i) {
                TRANSECT_PLATE plate = Plate(side, widths[i]);
                plate.Slope = slopes[i];
                plate.Main = i == 1;
                plate.Thick = 0.6f;
                r->AddRecord(RK_TRANSECTS, plate);
            }
        }
        for (int i = 0; i <= 400; ++i)
            r->AddRecord(RK_PROFILE_DATAS,
                         GRADE_POINT{250.0 * i, 100 + (i % 2) * 2.5, i == 0 || i == 400 ? 0.0 : 10000.0});
        for (int side : {int{SS_LEFT}, int{SS_RIGHT}}) {
            SIDE_SLOPE fill{};
            const int fillIndex = r->AddRecord(RK_SIDE_SLOPES, fill);
            for (const SLOPE_FACTOR& step : {Step(0, 1, 2), Step(3, 8, 1.5f), Step(4, 1.75f)})
                r->AddRecord(RK_SLOPE_FACTORS, step, fillIndex);
            SIDE_SLOPE cut{};
            cut.Type = 1;
            const int cutIndex = r->AddRecord(RK_SIDE_SLOPES, cut);
            for (const SLOPE_FACTOR& step :
                 {Step(2, 0.6f, 0.6f, 0.4f, 0.6f, 0.6f), Step(3, 6, 1), Step(4, 0.75f)})
                r->AddRecord(RK_SLOPE_FACTORS, step, cutIndex);
            r->AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{0, 0, fillIndex, cutIndex}, side);
        }
        return r;
    }();
    return *route;
}

constexpr int kSlopeStations = 1000;

double SlopeStation(int i) {
    return 100.0 * i + 37.5;
}

void BM_SlopeTemplate1000Sections(benchmark::State& state) {
    GraphRequest request;
    request.currentRoute = &SlopeRoute();
    std::unique_ptr<GraphSnapshot> snapshot = ondrava::FreezeGraphRequest(request, ondrava::DM_SLOPES, 1);
    int entities = 0;
    for (auto _ : state) {
        entities = 0;
        for (int i = 0; i < kSlopeStations; ++i) {
            CGraphData out;
            ondrava::GraphBuild build{*snapshot, out, ondrava::CancelToken()};
            benchmark::DoNotOptimize(ondrava::DrawSlopeTemplate(build, SlopeStation(i)));
            entities += out.EntityCount();
        }
    }
    state.counters["entities"] = entities;
}
BENCHMARK(BM_SlopeTemplate1000Sections)->Unit(benchmark::kMillisecond);

// What the sections read of the model: both sides' points and the centre elevation at each station.
void BM_SectionPointsAt1000Stations(benchmark::State& state) {
    const CRoute& route = SlopeRoute();
    for (auto _ : state) {
        for (int i = 0; i < kSlopeStations; ++i) {
            for (int side : {int{SS_LEFT}, int{SS_RIGHT}}) {
                std::vector<COORDINATE> top, bottom;
                route.BuildSectionPoints(SlopeStation(i), side, &bottom, &top, true);
                benchmark::DoNotOptimize(top.data());
            }
            double z = 0;
            route.ComputeDesignElevation(SlopeStation(i), 0, &z, 0);
            benchmark::DoNotOptimize(z);
        }
    }
}
BENCHMARK(BM_SectionPointsAt1000Stations)->Unit(benchmark::kMillisecond);

// Figures only. The 100 km route's superelevation diagram, its four plates a side each changing
// slope at 400 points (a mode-1 transition every other point).
CRoute& DiagramRoute() {
    static CRoute* route = [] {
        auto* r = new CRoute(nullptr);
        r->CopyFrom(Route100Km());
        const int plates = r->GetRecordCount(RK_TRANSECTS);
        for (int plate = 0; plate < plates; ++plate)
            for (int i = 0; i < 400; ++i)
                r->AddRecord(RK_SUPER_ELE_POINTS,
                             PLATE_CHANGE_POINT{250.0 * i, static_cast<std::int16_t>(plate),
                                                static_cast<std::int16_t>(i % 2), i % 4 < 2 ? 2.0f : 6.0f});
        r->SortSuperElePoints();
        return r;
    }();
    return *route;
}

void BM_SuperelevationDiagram100Km(benchmark::State& state) {
    GraphRequest request;
    request.currentRoute = &DiagramRoute();
    request.superelevationSwitch = 2;
    std::unique_ptr<GraphSnapshot> snapshot = ondrava::FreezeGraphRequest(request, ondrava::DM_SUPERELEVATION, 1);
    TimeBuild(state, *snapshot, [](ondrava::GraphBuild& build) {
        return ondrava::BuildDrawing(build, ondrava::GraphBuilders::Standard());
    });
}
BENCHMARK(BM_SuperelevationDiagram100Km)->Unit(benchmark::kMillisecond);

// Figures only. A bridge of 500 piers 20 m apart on the 100 km route, its one model of 20 axis
// points (pile-cap corners, piles, foundation), drawn in plan (mode 5).
CRoute& BridgeRoute() {
    static CRoute* route = [] {
        auto* r = new CRoute(nullptr);
        r->CopyFrom(Route100Km());
        BRIDGE bridge{};
        std::strncpy(bridge.Name, "B", sizeof bridge.Name - 1);
        bridge.Mile = 1000;
        bridge.Length = 10000;
        bridge.Offset = 1.5;
        r->AddRecord(RK_BRIDGES, bridge);
        r->SetCurrentBridge(0);
        BRIDGE_MODEL model{};
        std::strncpy(model.Name, "M", sizeof model.Name - 1);
        r->AddRecord(RK_BRIDGE_MODELS, model);
        for (int i = 0; i < 500; ++i) {
            BRIDGE_ITEM item{};
            std::snprintf(item.Name, sizeof item.Name, "P%d", i);
            item.Mile = 1000 + 20.0 * i;
            item.Angle = 90;
            item.Distance = 2;
            r->AddRecord(RK_BRIDGE_ITEMS, item);
        }
        for (int k = 0; k < 20; ++k) {
            BRIDGE_AXIS axis{};
            std::snprintf(axis.Name, sizeof axis.Name, "A%d", k);
            axis.Type = k < 4 ? 1 : k < 16 ? 0 : 3;
            axis.dx = k < 4 ? (k % 2 == 0 ? -2 : 2) : k < 16 ? -3 + 0.5 * (k - 4) : (k % 2 == 0 ? -4 : 4);
            axis.dy = k < 4 ? (k < 2 ? -3 : 3) : k < 16 ? 0 : (k < 18 ? -5 : 5);
            axis.diameter = k >= 4 && k < 16 ? 1.2 : 0;
            r->AddRecord(RK_BRIDGE_AXES, axis, 0);
        }
        return r;
    }();
    return *route;
}

void BM_BridgePlan500Piers(benchmark::State& state) {
    GraphRequest request;
    request.currentRoute = &BridgeRoute();
    std::unique_ptr<GraphSnapshot> snapshot = ondrava::FreezeGraphRequest(request, ondrava::DM_BRIDGE_PLAN, 1);
    TimeBuild(state, *snapshot, [](ondrava::GraphBuild& build) {
        return ondrava::BuildDrawing(build, ondrava::GraphBuilders::Standard());
    });
}
BENCHMARK(BM_BridgePlan500Piers)->Unit(benchmark::kMillisecond);

// ---- DXF export ----

// A file of the system's temporary folder, removed at the end.
struct BenchFile {
    std::string path = (std::filesystem::temp_directory_path() /
                        ("ondrava-dxf-bench-" + std::to_string(::getpid()) + ".dxf"))
                           .string();
    ~BenchFile() { std::filesystem::remove(path); }
};

void ExportTimed(benchmark::State& state, const CGraphData& list, const CGraphData* plan) {
    const CGraphData* lists[] = {&list};
    BenchFile file;
    int percent = 0;
    const ondrava::DxfProgress progress = [&](int p) { percent = p; };
    for (auto _ : state)
        if (ondrava::ExportDxf(file.path.c_str(), progress, 1, lists, plan) != 0)
            state.SkipWithError("not written");
    state.counters["entities"] = list.EntityCount();
    state.counters["MB"] = static_cast<double>(std::filesystem::file_size(file.path)) / 1e6;
    benchmark::DoNotOptimize(percent);
}

// The plan with edges, as the plan benchmark builds it, of 100 cycles (120 km) and, in optimised
// builds, of 1000 (1200 km), exported with itself as the plan: the build and the export apart, each
// tenfold length within 12x the time.
const CGraphData& PlanOf(int km) {
    static std::map<int, std::unique_ptr<CGraphData>> made;
    std::unique_ptr<CGraphData>& plan = made[km];
    if (plan == nullptr) {
        std::unique_ptr<GraphSnapshot> snapshot =
            ondrava::FreezeGraphRequest(PlanRequest(1, PlanRoute(km * 10 / 12)), ondrava::DM_PLAN, 1);
        plan = std::make_unique<CGraphData>();
        ondrava::GraphBuild build{*snapshot, *plan, ondrava::CancelToken()};
        ondrava::BuildPlanDrawing(build);
    }
    return *plan;
}

void LongPlans(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("km")->Arg(120);
#ifdef NDEBUG
    benchmark->Arg(1200);
#endif
}

void BM_PlanDrawingLong(benchmark::State& state) {
    const int km = static_cast<int>(state.range(0));
    std::unique_ptr<GraphSnapshot> snapshot =
        ondrava::FreezeGraphRequest(PlanRequest(1, PlanRoute(km * 10 / 12)), ondrava::DM_PLAN, 1);
    TimeBuild(state, *snapshot, [](ondrava::GraphBuild& build) { return ondrava::BuildPlanDrawing(build); });
}
BENCHMARK(BM_PlanDrawingLong)->Apply(LongPlans)->Unit(benchmark::kMillisecond);

void BM_DxfExportPlan(benchmark::State& state) {
    const CGraphData& plan = PlanOf(static_cast<int>(state.range(0)));
    ExportTimed(state, plan, &plan);
}
BENCHMARK(BM_DxfExportPlan)->Apply(LongPlans)->Unit(benchmark::kMillisecond);

// The same plans' DXF text alone, without the file: what of the export is the program's own work.
void BM_DxfTextOfPlan(benchmark::State& state) {
    const CGraphData& plan = PlanOf(static_cast<int>(state.range(0)));
    const CGraphData* lists[] = {&plan};
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text;
        if (ondrava::BuildDxf(&text, {}, 1, lists, &plan) != 0) state.SkipWithError("not built");
        bytes = text.size();
    }
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_DxfTextOfPlan)->Apply(LongPlans)->Unit(benchmark::kMillisecond);

// 100,000 entities in plan coordinates: 20,000 each of lines, five-vertex polylines, circles, arcs
// and GBK texts, on every layer, colour and pen style. The test build makes a tenth of them.
#ifdef NDEBUG
constexpr int kMixedOfEachKind = 20000;
#else
constexpr int kMixedOfEachKind = 2000;
#endif

const CGraphData& MixedEntities() {
    static CGraphData* list = [] {
        auto* l = new CGraphData;
        const int colours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x808080, 0};
        const std::string label = ondrava::Utf8ToGbk("桩号 K");
        for (int i = 0; i < kMixedOfEachKind; ++i) {
            const double e = 500000.0 + i * 1.7351, n = 3000000.0 + i * 0.9123;
            const int colour = colours[i % 5], layer = i % 31, style = i % 4;
            l->AddLine(colour, 1, style, layer, 1, e, n, e + 12.5, n - 3.25);
            const double vertices[] = {e, n,     0,     e + 1, n + 2, 0, e + 3, n + 1,
                                       0, e + 4, n - 1, 0,     e + 6, n, 0};
            l->AddPline(colour, i % 60, style, layer, 1, 5, vertices, 0);
            l->AddCircle(colour, 1, 0, layer, 1, 0, e, n, 0.5 + i % 7);
            l->AddArc(colour, 1, style, layer, 1, 0, e, n, 25, 0.001 * i, 0.001 * i + 1.2);
            l->AddText(colour, layer, 1, 2.5f, 1.5f, label + std::to_string(i), 0, e, n, i % 360);
        }
        return l;
    }();
    return *list;
}

void BM_DxfExport100000Mixed(benchmark::State& state) {
    ExportTimed(state, MixedEntities(), &MixedEntities());
}
BENCHMARK(BM_DxfExport100000Mixed)->Unit(benchmark::kMillisecond);

// The same calls into the in-memory writer alone, and into dxflib's file writer.
void BM_DxfCallsIntoMemory100000Mixed(benchmark::State& state) {
    const CGraphData* lists[] = {&MixedEntities()};
    for (auto _ : state) {
        ondrava::DxfMemoryWriter writer;
        writer.Reserve(32 << 20);
        ondrava::WriteDxf(writer, {}, 1, lists, lists[0]);
        benchmark::DoNotOptimize(writer.Text().data());
    }
}
BENCHMARK(BM_DxfCallsIntoMemory100000Mixed)->Unit(benchmark::kMillisecond);

void BM_DxfCallsIntoDxflibFile100000Mixed(benchmark::State& state) {
    const CGraphData* lists[] = {&MixedEntities()};
    BenchFile file;
    for (auto _ : state) {
        DL_WriterA writer(file.path.c_str());
        ondrava::WriteDxf(writer, {}, 1, lists, lists[0]);
        writer.close();
    }
}
BENCHMARK(BM_DxfCallsIntoDxflibFile100000Mixed)->Unit(benchmark::kMillisecond);

// The adjustment benchmarks' traverse of 1000 unknowns, adjusted, in a control network store whose
// current station is its middle point.
CPlaneNetwork& TraverseNetwork() {
    static CPlaneNetwork* net = [] {
        auto* n = new CPlaneNetwork;
        n->PlaneEngine() = ondrava::bench::Traverse();
        if (n->PlaneEngine().Adjust() != 1) std::fprintf(stderr, "the traverse was not adjusted\n");
        NET_STATION station{};
        const std::string middle = ondrava::bench::Name("P%d", ondrava::bench::kTraverseStations / 2);
        std::memcpy(station.Name, middle.data(), middle.size());
        n->SetCurrentStation(n->AddStation(station));
        return n;
    }();
    return *net;
}

// The stations page of that network: the snapshot the hand-over takes (with a one-element route) and
// the figure built from it (goal: at most 20 ms together).
void BM_NetworkStationsSnapshotAndBuild(benchmark::State& state) {
    static CRoute* route = [] {
        auto* r = new CRoute(nullptr);
        r->alignmentMethod = 1;
        r->AddRecord(RK_SECTIONS, Element(1000, 0, 0));
        r->RecomputeElementStarts(0.001, 0);
        return r;
    }();
    GraphRequest request;
    request.currentRoute = route;
    request.planeNetwork = &TraverseNetwork();
    int entities = 0;
    for (auto _ : state) {
        std::unique_ptr<GraphSnapshot> snapshot =
            ondrava::FreezeGraphRequest(request, ondrava::DM_NET_STATIONS, 1);
        CGraphData detail;
        ondrava::GraphBuild build{*snapshot, detail, ondrava::CancelToken()};
        benchmark::DoNotOptimize(ondrava::BuildDrawing(build, ondrava::GraphBuilders::Standard()));
        entities = detail.EntityCount();
    }
    state.counters["entities"] = entities;
    state.counters["unknowns"] = TraverseNetwork().PlaneEngine().UnknownCount();
}
BENCHMARK(BM_NetworkStationsSnapshotAndBuild)->Unit(benchmark::kMillisecond);

// The view over the plan, offscreen; made once, on the benchmark's (main) thread.
struct ViewSetup {
    QApplication* app = nullptr;
    ondrava::CGraphGenerator generator;
    CModifyView* view = nullptr;

    ViewSetup() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "drawing_bench";
        static char* argv[] = {name, nullptr};
        if (QApplication::instance() == nullptr) app = new QApplication(argc, argv);
        std::unique_ptr<GraphSnapshot> snapshot =
            ondrava::FreezeGraphRequest(PlanRequest(1), ondrava::DM_PLAN, 1);
        ondrava::GraphBuild build{*snapshot, generator.PlanList(), ondrava::CancelToken()};
        ondrava::BuildPlanDrawing(build);
        view = new CModifyView(&generator);
        view->resize(1920, 1080);
        view->show();
        QApplication::processEvents();
    }
};

ViewSetup* setup = nullptr;

// The view and the application go before the process ends, so that the font caches are released.
void TearDown() {
    delete setup->view;
    delete setup->app;
}

ViewSetup& Setup() {
    if (setup == nullptr) {
        setup = new ViewSetup;
        std::atexit(TearDown);
    }
    return *setup;
}

void BM_RenderBufferAtFit(benchmark::State& state) {
    CModifyView& view = *Setup().view;
    view.ZoomExtents();
    state.counters["scale"] = view.Transform().s;
    for (auto _ : state)
        view.RenderBuffer();
}
BENCHMARK(BM_RenderBufferAtFit)->Unit(benchmark::kMillisecond);

void BM_RenderBufferAtFiveCentimetres(benchmark::State& state) {
    CModifyView& view = *Setup().view;
    // 0.05 units a pixel, the view centred on a stake in the middle of the route.
    COORDINATE p;
    Route100Km().ComputeCoordinate(&p, 0, 90, 50020, 0.001);
    auto& t = view.Transform();
    t.s = 0.05;
    t.ox = p.Y - (t.W + t.W / 2.0) * t.s;
    t.oy = p.X - (t.T - t.H / 2.0) * t.s;
    for (auto _ : state)
        view.RenderBuffer();
}
BENCHMARK(BM_RenderBufferAtFiveCentimetres)->Unit(benchmark::kMillisecond);

void BM_PanFrame(benchmark::State& state) {
    CModifyView& view = *Setup().view;
    view.ZoomExtents();
    view.OnPan();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(500, 500), QPointF(500, 500), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    int step = 0;
    for (auto _ : state) {
        const QPointF at(500 + (step % 200), 500 - (step % 150));
        QMouseEvent move(QEvent::MouseMove, at, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &move);
        view.repaint();
        ++step;
    }
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(500, 500), QPointF(500, 500), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &release);
    view.OnPan();
}
BENCHMARK(BM_PanFrame)->Unit(benchmark::kMillisecond);

} // namespace
