// Opening and saving a large project file: an element-mode project of about 100 MB over the record
// kinds (line elements, grade points, structures, bridges with items, models and axes, tunnel points,
// control points, templates), with the lists a save sorts kept at a few hundred records. Loading and
// saving go through a file in the temporary folder (the save with its fsync, and once without it,
// to show the fsync's share); reading and writing in memory, an intersection-point project (its
// elements rebuilt on loading) and a save whose slope data must be sorted are measured apart.
//
// The test build runs every benchmark once on a tenth of the data, only to keep them working.

#include "bench/large_project.h"
#include "files/byte_stream.h"
#include "files/project_file.h"
#include "model/control_point_set.h"
#include "model/route.h"
#include "model/route_project.h"
#include "platform/atomic_file.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace ondrava::bench;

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

// A route with state.range(0) slope records a side and as many widening points over ten plates, with
// repeated chainages, shuffled (state.range(1) 1) or already in order (0), saved (which sorts both)
// and read back (which sorts the points again); 0 records give the empty route, the baseline. The
// test build runs a tenth.
void BM_SaveAndLoadSortedLists(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0)) * kScale / 10;
    std::mt19937 random(7);
    std::vector<double> miles(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        miles[i] = static_cast<double>(random() % static_cast<unsigned>(count / 2 + 1)) * 10.0;
    const bool shuffled = state.range(1) != 0;
    if (!shuffled) std::sort(miles.begin(), miles.end());
    std::size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CRouteProject project;
        auto* route = new CRoute("lists", &project);
        route->alignmentMethod = 1;
        project.Routes().InsertAt(-1, route);
        for (int p = 0; p < 10; ++p) {
            TRANSECT_PLATE plate{};
            plate.Wide = 3.5f;
            plate.FirstWidePlusPoint = plate.LastWidePlusPoint = -1;
            plate.FirstSuperElePoint = plate.LastSuperElePoint = -1;
            route->AddRecord(RK_TRANSECTS, plate);
        }
        Reserve(route->GetContainer(RK_WIDE_PLUS_POINTS), count);
        for (int i = 0; i < count; ++i) {
            PLATE_CHANGE_POINT point{};
            point.Mile = miles[i];
            point.nSection = static_cast<std::int16_t>(shuffled ? i % 10 : i * 10 / count);
            point.value = 3.5f;
            route->AddRecord(RK_WIDE_PLUS_POINTS, point);
        }
        for (int side : {1, 2}) {
            Reserve(route->GetContainer(RK_SLOPE_DATAS, side), count);
            for (int i = 0; i < count; ++i)
                route->AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{miles[shuffled ? count - 1 - i : i], 0, 0, 0}, side);
        }
        CControlPointSet none;
        state.ResumeTiming();
        const std::vector<unsigned char> image = WriteImage(project, none);
        CRouteProject loaded;
        ondrava::ByteReader in(image);
        if (loaded.ReadProjectFile(&in, nullptr) != 116) state.SkipWithError("read failed");
        bytes = image.size();
    }
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
}
BENCHMARK(BM_SaveAndLoadSortedLists)
    ->ArgsProduct({{0, 1000, 10000, 30000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
