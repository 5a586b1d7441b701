// Network adjustment: a plane traverse of 1000 unknowns and a 32 x 32 levelling grid, each adjusted
// whole (closure searches included), its closure searches alone, and a dense Eigen baseline on the
// same normal equations (Cholesky, one solution, the full inverse).

#include "adjust/level_adjust.h"
#include "adjust/plane_adjust.h"
#include "bench/levelling_grid.h"

#include <benchmark/benchmark.h>

#include <Eigen/Dense>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double kRho = 206264.80624709636;

// Full size in the Release build that gives the figures; small in the test build, which only checks
// that the benchmarks still run (unoptimised dense algebra is a hundred times slower).
#ifdef NDEBUG
constexpr int kTraverseStations = 330;
constexpr int kGridSide = 32;
#else
constexpr int kTraverseStations = 30;
constexpr int kGridSide = 8;
#endif

// Point names built without std::string concatenation (GCC 12 warns falsely on it when inlined).
std::string Name(const char* format, int a, int b = 0) {
    char text[24];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

double Azimuth(const std::vector<double>& xy, int from, int to) {
    double a = std::atan2(xy[2 * to + 1] - xy[2 * from + 1], xy[2 * to] - xy[2 * from]);
    return a < 0.0 ? a + 2.0 * 3.141592653589793 : a;
}

// A traverse of 330 new stations between two known points at each end: K1 (back-sight), K2 (start),
// P1 ... P330, K3 (end), K4 (closing sight). 334 points, 332 direction sets: 1000 unknowns.
// Observations carry small errors, so that the adjustment iterates as it would on field data.
CPlaneAdjust Traverse() {
    const int stations = kTraverseStations;
    std::vector<double> xy;
    std::vector<std::string> names = {"K1", "K2", "K3", "K4"};
    auto point = [&](double x, double y) { xy.push_back(x), xy.push_back(y); };
    point(-300.0, 40.0);
    point(0.0, 0.0);
    const double endX = (stations + 1) * 150.0;
    point(endX, 30.0 * std::sin((stations + 1) * 0.7));
    point(endX + 300.0, 0.0);
    for (int i = 1; i <= stations; ++i) {
        names.push_back(Name("P%d", i));
        point(i * 150.0, 30.0 * std::sin(i * 0.7));
    }
    // Order along the traverse: K2, P1 ... P330, K3.
    std::vector<int> line = {1};
    for (int i = 0; i < stations; ++i)
        line.push_back(4 + i);
    line.push_back(2);

    CPlaneAdjust engine;
    engine.ClearPoints();
    for (const std::string& name : names)
        engine.FindOrAddPoint(name);
    const int sets = static_cast<int>(line.size());
    engine.Size(sets, 2 * sets, sets - 1, 0);
    engine.SetKnownCount(4);
    engine.SetPrecisions(2.0, 1.0, 0.002, 2e-6);
    for (int i = 0; i < 4; ++i)
        engine.SetCoordinates(i, xy[2 * i], xy[2 * i + 1]);
    for (int k = 0; k < sets; ++k) {
        const int station = line[k];
        const int back = k == 0 ? 0 : line[k - 1];
        const int ahead = k + 1 < sets ? line[k + 1] : 3;
        engine.AddSet(station);
        engine.AddDirection(back, 0.0);
        double reading = Azimuth(xy, station, ahead) - Azimuth(xy, station, back) + 1.5 * std::sin(k * 1.3) / kRho;
        if (reading < 0.0) reading += 2.0 * 3.141592653589793;
        engine.AddDirection(ahead, reading);
    }
    for (int k = 0; k + 1 < sets; ++k) {
        const int a = line[k], b = line[k + 1];
        engine.AddDistance(a, b, std::hypot(xy[2 * b] - xy[2 * a], xy[2 * b + 1] - xy[2 * a + 1]) + 0.003 * std::cos(k));
    }
    return engine;
}

// The 32 x 32 levelling grid (bench/levelling_grid.h).
CLevelAdjust Grid() {
    return ondrava::bench::LevellingGrid(kGridSide);
}

// Cholesky, one solution and the full inverse of a dense matrix.
void DenseBaseline(benchmark::State& state, const Eigen::MatrixXd& normal) {
    const Eigen::VectorXd rhs = Eigen::VectorXd::LinSpaced(normal.rows(), -1.0, 1.0);
    for (auto _ : state) {
        Eigen::LLT<Eigen::MatrixXd> llt(normal);
        Eigen::VectorXd x = llt.solve(rhs);
        Eigen::MatrixXd inverse = llt.solve(Eigen::MatrixXd::Identity(normal.rows(), normal.cols()));
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(inverse.data());
    }
}

Eigen::MatrixXd Unpack(const std::vector<double>& packed, int n) {
    Eigen::MatrixXd m(n, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i)
            m(i, j) = m(j, i) = packed[ondrava::PackedIndex(i, j)];
    return m;
}

void BM_PlaneAdjust(benchmark::State& state) {
    const CPlaneAdjust prepared = Traverse();
    for (auto _ : state) {
        state.PauseTiming();
        CPlaneAdjust engine = prepared;
        state.ResumeTiming();
        if (engine.Adjust() != 1) state.SkipWithError("not adjusted");
    }
    state.counters["unknowns"] = prepared.UnknownCount();
}
BENCHMARK(BM_PlaneAdjust)->Unit(benchmark::kMillisecond);

void BM_PlaneSearches(benchmark::State& state) {
    CPlaneAdjust prepared = Traverse();
    prepared.ComputeApproxCoordinates();
    for (auto _ : state) {
        state.PauseTiming();
        CPlaneAdjust engine = prepared;
        state.ResumeTiming();
        engine.FindTriangles();
        engine.FindAzimuthRoutes();
        engine.FindTraverses();
        benchmark::DoNotOptimize(engine.Traverses().size());
    }
}
BENCHMARK(BM_PlaneSearches)->Unit(benchmark::kMillisecond);

void BM_PlaneDenseBaseline(benchmark::State& state) {
    // The converged normal matrix: the inverse of the engine's cofactor matrix.
    CPlaneAdjust engine = Traverse();
    engine.Adjust();
    const int u = engine.UnknownCount();
    const Eigen::MatrixXd normal = Unpack(engine.NormalMatrix(), u).inverse();
    DenseBaseline(state, normal);
}
BENCHMARK(BM_PlaneDenseBaseline)->Unit(benchmark::kMillisecond);

void BM_LevelAdjust(benchmark::State& state) {
    const CLevelAdjust prepared = Grid();
    for (auto _ : state) {
        state.PauseTiming();
        CLevelAdjust engine = prepared;
        state.ResumeTiming();
        if (engine.Adjust() != 1) state.SkipWithError("not adjusted");
    }
    state.counters["points"] = prepared.PointCount();
}
BENCHMARK(BM_LevelAdjust)->Unit(benchmark::kMillisecond);

void BM_LevelSearches(benchmark::State& state) {
    CLevelAdjust prepared = Grid();
    prepared.ComputeApproxHeights();
    for (auto _ : state) {
        state.PauseTiming();
        CLevelAdjust engine = prepared;
        state.ResumeTiming();
        engine.FindRouteClosures();
        engine.FindLoopClosures();
        benchmark::DoNotOptimize(engine.ClosureRows().size());
    }
}
BENCHMARK(BM_LevelSearches)->Unit(benchmark::kMillisecond);

void BM_LevelDenseBaseline(benchmark::State& state) {
    CLevelAdjust engine = Grid();
    engine.ComputeApproxHeights();
    engine.FormNormalEquations();
    std::vector<double> packed = engine.NormalMatrix();
    for (int i = 0; i < engine.KnownCount(); ++i)
        packed[ondrava::PackedIndex(i, i)] = CLevelAdjust::kKnownWeight;
    DenseBaseline(state, Unpack(packed, engine.PointCount()));
}
BENCHMARK(BM_LevelDenseBaseline)->Unit(benchmark::kMillisecond);

} // namespace
