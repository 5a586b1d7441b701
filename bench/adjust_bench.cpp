// Network adjustment: a plane traverse of 1000 unknowns and a 32 x 32 levelling grid, each adjusted
// whole (closure searches included), its closure searches alone, and a dense Eigen baseline on the
// same normal equations (Cholesky, one solution, the full inverse).

#include "adjust/level_adjust.h"
#include "adjust/plane_adjust.h"
#include "bench/plane_traverse.h"

#include <benchmark/benchmark.h>

#include <Eigen/Dense>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using ondrava::bench::Name;
using ondrava::bench::Traverse;

// Full size in the Release build that gives the figures; small in the test build, which only checks
// that the benchmarks still run (unoptimised dense algebra is a hundred times slower).
#ifdef NDEBUG
constexpr int kGridSide = 32;
#else
constexpr int kGridSide = 8;
#endif

// A 32 x 32 grid of points 500 m apart, levelled along every row and column; the four corners known.
CLevelAdjust Grid() {
    const int side = kGridSide;
    auto height = [](int r, int c) { return 100.0 + 0.7 * r - 0.4 * c + 2.0 * std::sin(r * 0.3 + c * 0.2); };
    CLevelAdjust engine;
    engine.ClearPoints();
    const int corners[4] = {0, side - 1, side * (side - 1), side * side - 1};
    for (int p : corners)
        engine.FindOrAddPoint(Name("R%dC%d", p / side, p % side));
    for (int p = 0; p < side * side; ++p)
        engine.FindOrAddPoint(Name("R%dC%d", p / side, p % side));
    engine.Size(2 * side * (side - 1));
    engine.SetKnownCount(4);
    engine.SetClosureCoefficient(20.0);
    for (int i = 0; i < 4; ++i)
        engine.SetHeight(i, height(corners[i] / side, corners[i] % side));
    auto index = [&](int r, int c) { return engine.FindPoint(Name("R%dC%d", r, c)); };
    int k = 0;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            const double error = 0.002 * std::sin(++k * 0.77);
            if (c + 1 < side) engine.AddObservation(index(r, c), index(r, c + 1), height(r, c + 1) - height(r, c) + error, 2.0);
            if (r + 1 < side) engine.AddObservation(index(r, c), index(r + 1, c), height(r + 1, c) - height(r, c) - error, 2.0);
        }
    return engine;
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
