// Design elevation cost: it runs for every stake and every point of a cross section. A route of 200
// grade points and 4 plates a side, with widening and superelevation runs in force along it. Each
// call must stay off the heap: the timed loop counts operator new and fails the run if it is called.

#include "bench/allocation_counter.h"
#include "model/route.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

namespace {

constexpr int kGradePoints = 200;
constexpr double kGradeSpacing = 100;
constexpr double kRouteLength = (kGradePoints - 1) * kGradeSpacing;

TRANSECT_PLATE Plate(std::int16_t side, float wide, float slope, float curb, bool main) {
    TRANSECT_PLATE plate{};
    plate.Direction = side;
    plate.Main = main ? 1 : 0;
    plate.Wide = wide;
    plate.Slope = slope;
    plate.Curb = curb;
    plate.Thick = 0.5f;
    plate.FirstWidePlusPoint = plate.LastWidePlusPoint = -1;
    plate.FirstSuperElePoint = plate.LastSuperElePoint = -1;
    return plate;
}

void AddChange(CRoute& route, RouteKind kind, double mile, int plate, int gradient, float value) {
    PLATE_CHANGE_POINT point{};
    point.Mile = mile;
    point.nSection = static_cast<std::int16_t>(plate);
    point.Gradient = static_cast<std::int16_t>(gradient);
    point.value = value;
    route.AddRecord(kind, point);
}

// Rolling grades with a vertical curve at every interior point; a right and a left curve in plan.
void BuildRoute(CRoute& route, int sideMode) {
    for (int i = 0; i < kGradePoints; ++i) {
        const double elevation = 100 + (i % 2 == 0 ? 0.0 : 1.5) + 0.01 * i;
        route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{i * kGradeSpacing, elevation, 3000});
    }
    route.alignmentMethod = 1;
    for (int i = 0; i < 4; ++i) {
        ROAD_ELEMENT element{};
        std::memcpy(element.Name, "QD", 3);
        element.Mile = i * kRouteLength / 4;
        element.Length = kRouteLength / 4;
        element.StartRadius = element.EndRadius = i % 2 == 0 ? 0 : (i == 1 ? 800 : -800);
        route.AddRecord(RK_SECTIONS, element);
    }
    // Per side, outward: median strip, main lane, second lane, verge behind a curb.
    for (std::int16_t side : {std::int16_t{1}, std::int16_t{2}}) {
        route.AddRecord(RK_TRANSECTS, Plate(side, 0.5f, -1, 0, false));
        route.AddRecord(RK_TRANSECTS, Plate(side, 3.75f, -2, 0, true));
        route.AddRecord(RK_TRANSECTS, Plate(side, 3.5f, -2, 0, false));
        route.AddRecord(RK_TRANSECTS, Plate(side, 0.75f, -4, 0.2f, false));
    }
    // Runs of widening (lanes 2 and the verges) and superelevation (main lanes) along the route.
    for (int k = 0; k < 10; ++k) {
        const double at = 1000 + k * 1900;
        for (int plate : {2, 6}) {
            AddChange(route, RK_WIDE_PLUS_POINTS, at, plate, 2, 3.5f);
            AddChange(route, RK_WIDE_PLUS_POINTS, at + 150, plate, 0, 4.25f);
            AddChange(route, RK_WIDE_PLUS_POINTS, at + 600, plate, 1, 3.5f);
        }
        for (int plate : {3, 7})
            AddChange(route, RK_WIDE_PLUS_POINTS, at + 50 * (k % 3), plate, k % 3, 0.75f + 0.25f * (k % 2));
        for (int plate : {1, 5}) {
            AddChange(route, RK_SUPER_ELE_POINTS, at, plate, 1, -2);
            AddChange(route, RK_SUPER_ELE_POINTS, at + 120, plate, 0, plate == 1 ? 4.0f : -4.0f);
            AddChange(route, RK_SUPER_ELE_POINTS, at + 700, plate, 1, plate == 1 ? 4.0f : -4.0f);
            AddChange(route, RK_SUPER_ELE_POINTS, at + 820, plate, 0, -2);
        }
    }
    route.SortWidePlusPoints();
    route.SortSuperElePoints();
    route.sideMode = sideMode;
    route.designLineOffset = sideMode == 0 ? 0.0f : 4.25f;
}

const double kOffsets[] = {1e9, 0.3, -2.0, 4.25, -7.9, 8.5, -8.5, 12.0};

// args: side mode, function mode.
void DesignElevation(benchmark::State& state) {
    CRoute route(nullptr);
    BuildRoute(route, static_cast<int>(state.range(0)));
    const int mode = static_cast<int>(state.range(1));
    double chainage = 0;
    int offset = 0;
    double sum = 0;
    // One call outside the loop, so that tables derived from the records are built before timing.
    route.ComputeDesignElevation(10, 1, &sum, mode);

    const std::int64_t before = ondrava::bench::AllocationCount();
    for (auto _ : state) {
        double elevation = 2.0; // the external slope for mode 3
        route.ComputeDesignElevation(chainage, kOffsets[offset], &elevation, mode);
        sum += elevation;
        chainage += 7.37;
        if (chainage > kRouteLength) chainage -= kRouteLength;
        offset = (offset + 1) % static_cast<int>(std::size(kOffsets));
    }
    const std::int64_t allocations = ondrava::bench::AllocationCount() - before;
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
    state.counters["allocations"] = static_cast<double>(allocations);
    if (allocations != 0) state.SkipWithError("ComputeDesignElevation allocated on the heap");
}
BENCHMARK(DesignElevation)
    ->ArgNames({"sideMode", "mode"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({0, 3})
    ->Args({2, 0})
    ->Args({4, 2});

} // namespace
