// Opening and saving a large project file: an element-mode project of about 100 MB over the record
// kinds (line elements, grade points, structures, bridges with items, models and axes, tunnel points,
// control points, templates), with the lists a save sorts kept at a few hundred records. Loading and
// saving go through a file in the temporary folder (the save with its fsync, and once without it,
// to show the fsync's share); reading and writing in memory, an intersection-point project (its
// elements rebuilt on loading) and a save whose slope data must be sorted are measured apart.
//
// The test build runs every benchmark once on a tenth of the data, only to keep them working.

#include "files/byte_stream.h"
#include "files/project_file.h"
#include "model/control_point_set.h"
#include "model/route.h"
#include "model/route_project.h"
#include "platform/atomic_file.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

#ifdef NDEBUG
constexpr int kScale = 10;
#else
constexpr int kScale = 1;
#endif

// Room for `count` more records at once: appending one by one copies the table every ten records.
void Reserve(CRecordArray* list, int count) {
    const int used = list->count;
    list->SetSize(used + count);
    list->count = used;
}

template <typename Record> void AddMany(CRoute& route, RouteKind kind, int count, int sub, Record (*make)(int)) {
    Reserve(route.GetContainer(kind, sub), count);
    for (int i = 0; i < count; ++i)
        route.AddRecord(kind, make(i), sub);
}

ROAD_ELEMENT MakeElement(int i) {
    ROAD_ELEMENT element{};
    std::snprintf(element.Name, sizeof element.Name, "ZY%d", i % 1000);
    element.N = 3000000.0 + i * 10.0;
    element.E = 500000.0 - i * 5.0;
    element.Mile = i * 50.0;
    element.Length = 50.0;
    element.Azimuth = (i % 360) * 1.0;
    element.StartRadius = element.EndRadius = (i % 3) * 400.0;
    return element;
}

GRADE_POINT MakeGrade(int i) {
    return GRADE_POINT{i * 20.0, 100.0 + (i % 50) * 0.1, (i % 4) * 3000.0};
}

CONSTRUCT MakeStructure(int i) {
    CONSTRUCT construct{};
    construct.Type = static_cast<std::uint16_t>(i % 9);
    construct.Mile = i * 7.5;
    construct.Angle = 60 + i % 60;
    construct.LeftLength = construct.RightLength = 6;
    construct.FrontWidth = construct.BackWidth = 2;
    construct.CenterHeight = 100;
    return construct;
}

BRIDGE_ITEM MakeItem(int i) {
    BRIDGE_ITEM item{};
    std::snprintf(item.Name, sizeof item.Name, "P%d", i);
    item.Mile = i * 30.0;
    item.Angle = 90;
    item.Z = 80;
    item.Model = static_cast<std::uint16_t>(i % 10);
    return item;
}

BRIDGE_AXIS MakeAxis(int i) {
    BRIDGE_AXIS axis{};
    std::snprintf(axis.Name, sizeof axis.Name, "Z%d", i);
    axis.dx = i % 5;
    axis.dy = i / 5;
    axis.diameter = 1.5;
    axis.z = 60;
    return axis;
}

TUNNEL_POINT MakeTunnelPoint(int i) {
    TUNNEL_POINT point{};
    std::snprintf(point.Name, sizeof point.Name, "T%d", i);
    point.x = 5 + (i % 10) * 0.1;
    point.y = (i % 20) - 10.0;
    return point;
}

// About 10 MB at kScale 1.
void FillProject(CRouteProject& project, CControlPointSet& points) {
    Reserve(&points.points, 10000 * kScale);
    for (int i = 0; i < 10000 * kScale; ++i) {
        COORDINATE point{};
        std::snprintf(point.Name, sizeof point.Name, "K%d", i);
        point.X = 3000000.0 + i;
        point.Y = 500000.0 + i;
        point.Z = 100;
        points.AddPoint(point);
    }
    for (int r = 0; r < 2; ++r) {
        auto* route = new CRoute(r == 0 ? "main" : "ramp", &project);
        route->alignmentMethod = 1;
        project.Routes().InsertAt(-1, route);
        if (r == 0) {
            for (int t = 0; t < 50; ++t) {
                SIDE_SLOPE slope{};
                std::snprintf(slope.Name, sizeof slope.Name, "S%d", t);
                slope.Type = t % 2;
                route->AddRecord(RK_SIDE_SLOPES, slope);
                for (int f = 0; f < 5; ++f)
                    route->AddRecord(RK_SLOPE_FACTORS, SLOPE_FACTOR{f % 5, 1.5f, 2, 0, 0, 0}, t);
            }
        }
        AddMany(*route, RK_SECTIONS, 25000 * kScale, -1, MakeElement);
        AddMany(*route, RK_PROFILE_DATAS, 25000 * kScale, -1, MakeGrade);
        AddMany(*route, RK_CONSTRUCTS, 10000 * kScale, -1, MakeStructure);
        for (int p = 0; p < 6; ++p) {
            TRANSECT_PLATE plate{};
            plate.Direction = p < 3 ? SS_LEFT : SS_RIGHT;
            plate.Wide = 3.5f;
            plate.Slope = -2;
            route->AddRecord(RK_TRANSECTS, plate);
        }
        // The lists a save sorts: a few hundred records each.
        for (int i = 0; i < 300; ++i) {
            route->AddRecord(RK_WIDE_PLUS_POINTS, PLATE_CHANGE_POINT{(300 - i) * 10.0, static_cast<std::int16_t>(i % 6), 0, 4});
            route->AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{(300 - i) * 10.0, 0, i % 50, (i + 1) % 50}, 1 + i % 2);
        }
        for (int b = 0; b < 25 * kScale; ++b) {
            BRIDGE bridge{};
            std::snprintf(bridge.Name, sizeof bridge.Name, "B%d", b);
            bridge.Mile = b * 1000.0;
            bridge.Length = 600;
            route->AddRecord(RK_BRIDGES, bridge);
            for (int m = 0; m < 10; ++m) {
                BRIDGE_MODEL model{};
                std::snprintf(model.Name, sizeof model.Name, "M%d", m);
                route->AddRecord(RK_BRIDGE_MODELS, model, b);
            }
            AddMany(*route, RK_BRIDGE_ITEMS, 200, b, MakeItem);
            route->SetCurrentBridge(b);
            for (int m = 0; m < 10; ++m)
                AddMany(*route, RK_BRIDGE_AXES, 50, m, MakeAxis);
        }
        for (int t = 0; t < 5 * kScale; ++t) {
            TUNNEL tunnel{};
            std::snprintf(tunnel.Name, sizeof tunnel.Name, "H%d", t);
            tunnel.Mile = 100000.0 + t * 2000;
            tunnel.Length = 1500;
            route->AddRecord(RK_TUNNELS, tunnel);
            AddMany(*route, RK_TUNNEL_POINTS, 2000, t, MakeTunnelPoint);
            for (int i = 0; i < 20; ++i)
                route->AddRecord(RK_TUNNEL_MILES, TUNNEL_MILE{tunnel.Mile + (20 - i) * 50.0, 0, 0, 0, 0, 0, 0}, t);
        }
        route->SetCurrentTunnel(0);
    }
}

std::string TemporaryPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("ondrava-bench-") + std::to_string(::getpid()) + "-" + name))
        .string();
}

std::vector<unsigned char> WriteImage(CRouteProject& project, const CControlPointSet& points) {
    ondrava::ByteWriter out;
    project.WriteProjectFile(&out, &points);
    return out.TakeBytes();
}

// The large project, its image and a file holding it.
struct LargeProject {
    CRouteProject project;
    CControlPointSet points;
    std::vector<unsigned char> image;
    std::string path = TemporaryPath("large.rod");

    LargeProject() {
        FillProject(project, points);
        image = WriteImage(project, points);
        ondrava::WriteFileAtomically(path, image);
    }
    ~LargeProject() { std::filesystem::remove(path); }
};

LargeProject& Large() {
    static LargeProject large;
    return large;
}

void BM_LoadProjectFile(benchmark::State& state) {
    LargeProject& large = Large();
    for (auto _ : state) {
        CRouteProject project;
        CControlPointSet points;
        if (ondrava::LoadProjectFile(large.path, project, &points) != 116) state.SkipWithError("load failed");
    }
    state.counters["file_MB"] = static_cast<double>(large.image.size()) / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(large.image.size()));
}
BENCHMARK(BM_LoadProjectFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void SaveLoop(benchmark::State& state) {
    LargeProject& large = Large();
    const std::string path = TemporaryPath("saved.rod");
    for (auto _ : state)
        if (ondrava::SaveProjectFile(path, large.project, &large.points) != 1) state.SkipWithError("save failed");
    std::filesystem::remove(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(large.image.size()));
}

void BM_SaveProjectFile(benchmark::State& state) {
    SaveLoop(state);
}
BENCHMARK(BM_SaveProjectFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same save with the file and folder flushes taken out: the difference is the fsync's share.
void BM_SaveProjectFileWithoutFsync(benchmark::State& state) {
    ondrava::AtomicFileCalls calls;
    calls.fsync = [](int) { return 0; };
    calls.syncDirectory = [](const char*) { return 0; };
    const ondrava::AtomicFileCalls previous = ondrava::InstallAtomicFileCalls(calls);
    SaveLoop(state);
    ondrava::InstallAtomicFileCalls(previous);
}
BENCHMARK(BM_SaveProjectFileWithoutFsync)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadProjectInMemory(benchmark::State& state) {
    LargeProject& large = Large();
    for (auto _ : state) {
        CRouteProject project;
        CControlPointSet points;
        ondrava::ByteReader in(large.image);
        if (project.ReadProjectFile(&in, &points) != 116) state.SkipWithError("read failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(large.image.size()));
}
BENCHMARK(BM_ReadProjectInMemory)->Unit(benchmark::kMillisecond);

void BM_WriteProjectInMemory(benchmark::State& state) {
    LargeProject& large = Large();
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteImage(large.project, large.points));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(large.image.size()));
}
BENCHMARK(BM_WriteProjectInMemory)->Unit(benchmark::kMillisecond);

// An intersection-point route of state.range(0) points with spirals: reading rebuilds its elements.
void BM_LoadIntersectionPointProject(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    CRouteProject source;
    auto* route = new CRoute("jd", &source);
    source.Routes().InsertAt(-1, route);
    Reserve(route->GetContainer(RK_JDS), count);
    for (int i = 0; i < count; ++i) {
        JD_POINT point{};
        point.N = i * 400.0;
        point.E = (i % 2) * 150.0;
        point.Radius = i == 0 || i == count - 1 ? 0 : 600;
        point.SpiralInLength = point.SpiralOutLength = point.Radius > 0 ? 80 : 0;
        route->AddRecord(RK_JDS, point);
    }
    route->JdToElements(source.tolerance, 0, -1);
    CControlPointSet none;
    const std::vector<unsigned char> image = WriteImage(source, none);
    for (auto _ : state) {
        CRouteProject project;
        ondrava::ByteReader in(image);
        if (project.ReadProjectFile(&in, nullptr) != 116) state.SkipWithError("read failed");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * count);
}
BENCHMARK(BM_LoadIntersectionPointProject)->Arg(200 * kScale)->Unit(benchmark::kMillisecond);

// A save whose slope data (state.range(0) records per side, in reverse order) the save sorts; the
// sort is quadratic, so the first save pays for it and later saves find them in order.
void BM_SaveWithManySlopeData(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        CRouteProject project;
        auto* route = new CRoute("slopes", &project);
        route->alignmentMethod = 1;
        project.Routes().InsertAt(-1, route);
        for (int side : {1, 2}) {
            Reserve(route->GetContainer(RK_SLOPE_DATAS, side), count);
            for (int i = 0; i < count; ++i)
                route->AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{(count - i) * 5.0, 0, 0, 0}, side);
        }
        CControlPointSet none;
        state.ResumeTiming();
        benchmark::DoNotOptimize(WriteImage(project, none));
    }
}
BENCHMARK(BM_SaveWithManySlopeData)->Arg(1000 * kScale)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
