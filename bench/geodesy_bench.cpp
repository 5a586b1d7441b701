// Gauss-Krüger projection throughput against PROJ's tmerc (proj_trans, same ellipsoid and zone) in
// the same run: random points of a 6 degree zone on CGCS2000 (central meridian 117, B 18 to 54).
//
// Goals: GaussForward at least PROJ's forward points a second; GaussInverse at least a fifth of
// PROJ's inverse (it repeats the forward projection 2 to 6 times where PROJ evaluates a closed
// series); no allocation per point. The "allocs" counter is the number of operator new calls in the
// timed loop.

#include "model/geometry.h"
#include "tools/geodesy.h"

#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/allocation_counter.h"

namespace {

using ondrava::kPi;

constexpr int kSamples = 4096; // a power of two
constexpr double kDegree = kPi / 180.0;
constexpr double kCentralMeridian = 117 * kDegree;
const ondrava::ReferenceEllipsoid& kCgcs2000 = ondrava::kReferenceEllipsoids[3];

struct Sample {
    double B, L; // radians
    double x, y; // metres, northing and easting
};

PJ* ProjTmerc() {
    static PJ* const tmerc = [] {
        char definition[256];
        std::snprintf(definition, sizeof definition,
                      "+proj=tmerc +k=1 +lat_0=0 +lon_0=117 +x_0=0 +y_0=0 +a=%.17g +rf=%.17g", kCgcs2000.a,
                      1.0 / kCgcs2000.f);
        PJ* p = proj_create(PJ_DEFAULT_CTX, definition);
        if (p == nullptr) std::abort();
        return p;
    }();
    return tmerc;
}

// The points with their plane coordinates; PROJ must agree with them, or the race is not fair.
const std::vector<Sample>& Samples() {
    static const std::vector<Sample> samples = [] {
        std::mt19937_64 random(7);
        std::uniform_real_distribution<double> latitude(18 * kDegree, 54 * kDegree);
        std::uniform_real_distribution<double> offset(-3 * kDegree, 3 * kDegree);
        std::vector<Sample> out;
        for (int i = 0; i < kSamples; ++i) {
            Sample s{latitude(random), kCentralMeridian + offset(random), 0, 0};
            ondrava::GaussForward(kCentralMeridian, kCgcs2000.a, kCgcs2000.f, s.B, s.L, s.x, s.y);
            const PJ_COORD p = proj_trans(ProjTmerc(), PJ_FWD, proj_coord(s.L, s.B, 0, 0));
            if (std::fabs(p.xy.x - s.y) > 1e-4 || std::fabs(p.xy.y - s.x) > 1e-4) std::abort();
            const PJ_COORD q = proj_trans(ProjTmerc(), PJ_INV, proj_coord(s.y, s.x, 0, 0));
            if (std::fabs(q.lp.lam - s.L) > 1e-10 || std::fabs(q.lp.phi - s.B) > 1e-10) std::abort();
            out.push_back(s);
        }
        return out;
    }();
    return samples;
}

void Report(benchmark::State& state, long before) {
    state.counters["allocs"] = static_cast<double>(ondrava::bench::AllocationCount() - before);
    state.SetItemsProcessed(state.iterations());
}

void GaussForward(benchmark::State& state) {
    const std::vector<Sample>& samples = Samples();
    std::size_t i = 0;
    double x = 0, y = 0;
    const long before = ondrava::bench::AllocationCount();
    for (auto _ : state) {
        const Sample& s = samples[i++ & (kSamples - 1)];
        ondrava::GaussForward(kCentralMeridian, kCgcs2000.a, kCgcs2000.f, s.B, s.L, x, y);
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
    }
    Report(state, before);
}
BENCHMARK(GaussForward);

// PROJ's projection object takes longitude and latitude in radians.
void ProjForward(benchmark::State& state) {
    const std::vector<Sample>& samples = Samples();
    PJ* tmerc = ProjTmerc();
    std::size_t i = 0;
    const long before = ondrava::bench::AllocationCount();
    for (auto _ : state) {
        const Sample& s = samples[i++ & (kSamples - 1)];
        PJ_COORD p = proj_trans(tmerc, PJ_FWD, proj_coord(s.L, s.B, 0, 0));
        benchmark::DoNotOptimize(p);
    }
    Report(state, before);
}
BENCHMARK(ProjForward);

void GaussInverse(benchmark::State& state) {
    const std::vector<Sample>& samples = Samples();
    const double e2 = ondrava::DescribeEllipsoid(kCgcs2000.a, kCgcs2000.f).e2;
    std::size_t i = 0;
    double B = 0, L = 0;
    long projections = 0;
    const long before = ondrava::bench::AllocationCount();
    for (auto _ : state) {
        const Sample& s = samples[i++ & (kSamples - 1)];
        projections += ondrava::GaussInverse(kCentralMeridian, kCgcs2000.a, kCgcs2000.f, e2, s.x, s.y, B, L);
        benchmark::DoNotOptimize(B);
        benchmark::DoNotOptimize(L);
    }
    Report(state, before);
    state.counters["projections"] = static_cast<double>(projections) / static_cast<double>(state.iterations());
}
BENCHMARK(GaussInverse);

void ProjInverse(benchmark::State& state) {
    const std::vector<Sample>& samples = Samples();
    PJ* tmerc = ProjTmerc();
    std::size_t i = 0;
    const long before = ondrava::bench::AllocationCount();
    for (auto _ : state) {
        const Sample& s = samples[i++ & (kSamples - 1)];
        PJ_COORD p = proj_trans(tmerc, PJ_INV, proj_coord(s.y, s.x, 0, 0));
        benchmark::DoNotOptimize(p);
    }
    Report(state, before);
}
BENCHMARK(ProjInverse);

} // namespace
