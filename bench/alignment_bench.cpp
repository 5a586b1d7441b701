// Forward and inverse computation on a long route: about 250 intersection points, each with spiral,
// arc and spiral (radii 300 to 2000 m, spirals 60 to 200 m), about 1000 line elements in all.
//
// Goals: at least 40 million centre-line points a second on one thread; points on spirals within
// 1.5 times the bare clothoid series; no allocation per point; an inverse point by the per-element
// method in at most 1 µs within a ±200 m window and 5 µs over the whole route at 10,000 elements,
// growing at most as log n; the iterative method's nearest start in at most 2 µs. The "allocs"
// counter is the number of operator new calls in the timed loop.

#include "model/alignment.h"
#include "model/geometry.h"
#include "model/route.h"

#include <benchmark/benchmark.h>

#include "bench/allocation_counter.h"

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using ondrava::kPi;

constexpr double kTolerance = 0.001;

// The routes: about 1000 elements with curves turning either way in turn, about 10 000 the same way,
// and about 10 000 with two curves of three turning left, so that the line turns more than 360° in
// all and comes back near itself.
enum RouteShape { kThousand = 0, kTenThousand = 1, kLooping = 2 };

struct Synthetic {
    CRoute route{nullptr};
    std::vector<ROAD_ELEMENT> elements;
    double start = 0, end = 0;

    explicit Synthetic(RouteShape shape) {
        std::mt19937 random(2024);
        std::uniform_real_distribution<double> radius(300, 2000), spiral(60, 200), turn(10, 40),
            straight(50, 300);
        const int points = shape == kThousand ? 252 : 2502;
        struct Curve {
            double radius = 0, spiral = 0, alpha = 0;
        };
        std::vector<Curve> curves(points);
        for (int i = 1; i + 1 < points; ++i) {
            Curve& c = curves[i];
            c.radius = radius(random);
            c.spiral = spiral(random);
            // The spirals alone turn 2 β = Ls / R; leave room for an arc.
            const double spiralTurn = c.spiral / c.radius * 180 / kPi;
            const bool left = shape == kLooping ? i % 3 != 0 : i % 2 != 0;
            c.alpha = std::max(turn(random), spiralTurn + 5) * (left ? 1 : -1);
        }
        // Generous tangent lengths, so that straights remain between the curves.
        auto tangent = [](const Curve& c) {
            return c.radius * std::tan(std::fabs(c.alpha) / 2 * kPi / 180) + c.spiral;
        };
        double x = 0, y = 0, azimuth = 20;
        for (int i = 0; i < points; ++i) {
            JD_POINT jd{};
            jd.N = x;
            jd.E = y;
            jd.Radius = curves[i].radius;
            jd.SpiralInLength = curves[i].spiral;
            jd.SpiralOutLength = curves[i].spiral;
            route.AddRecord(RK_JDS, jd);
            if (i + 1 < points) {
                azimuth += curves[i].alpha;
                const double d = tangent(curves[i]) + tangent(curves[i + 1]) + straight(random);
                x += d * std::cos(azimuth * kPi / 180);
                y += d * std::sin(azimuth * kPi / 180);
            }
        }
        static_cast<void>(route.JdToElements(kTolerance, 0, -1));
        elements.resize(route.GetRecordCount(RK_SECTIONS));
        for (int i = 0; i < static_cast<int>(elements.size()); ++i)
            route.GetElement(&elements[i], i);
        start = route.GetStartChainage();
        end = route.GetEndChainage();
    }
};

Synthetic& Route(RouteShape shape = kThousand) {
    static Synthetic thousand(kThousand), tenThousand(kTenThousand), looping(kLooping);
    return shape == kThousand ? thousand : shape == kTenThousand ? tenThousand : looping;
}

constexpr std::size_t kSamples = 4096; // a power of two

std::vector<double> RandomChainages(bool onSpiralsOnly, RouteShape shape = kThousand) {
    Synthetic& s = Route(shape);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> along(s.start, s.end);
    std::vector<double> chainages;
    while (chainages.size() < kSamples) {
        const double c = along(random);
        const ROAD_ELEMENT& e = s.elements[s.route.FindElementByChainage(c)];
        if (!onSpiralsOnly || ondrava::ElementType(e.StartRadius, e.EndRadius) == 'H') chainages.push_back(c);
    }
    return chainages;
}

void ReportAllocations(benchmark::State& state, long before) {
    state.counters["allocs"] = static_cast<double>(ondrava::bench::AllocationCount() - before);
    state.SetItemsProcessed(state.iterations());
}

void ForwardCentreLine(benchmark::State& state) {
    CRoute& route = Route().route;
    const std::vector<double> chainages = RandomChainages(false);
    COORDINATE out;
    route.ComputeCoordinate(&out, 0, 0, chainages[0], kTolerance); // the element table, built once
    std::size_t i = 0;
    const long before = ondrava::bench::AllocationCount();
    for (auto _ : state) {
        route.ComputeCoordinate(&out, 0, 0, chainages[i++ & (kSamples - 1)], kTolerance);
        benchmark::DoNotOptimize(out);
    }
    ReportAllocations(state, before);
}
BENCHMARK(ForwardCentreLine);

void ForwardWithOffsets(benchmark::State& state) {
    CRoute& route = Route().route;
    const std::vector<double> chainages = RandomChainages(false);
    std::mt19937 random(9);
    std::uniform_real_distribution<double> aside(-50, 50);
    std::vector<double> offsets(kSamples);
    for (double& o : offsets)
        o = aside(random);
    COORDINATE out;
    route.ComputeCoordinate(&out, 0, 0, chainages[0], kTolerance);
    std::size_t i = 0;
    const long before = ondrava::bench::AllocationCount();
    for (auto _ : state) {
        const std::size_t k = i++ & (kSamples - 1);
        route.ComputeCoordinate(&out, offsets[k], 90, chainages[k], kTolerance);
        benchmark::DoNotOptimize(out);
    }
    ReportAllocations(state, before);
}
BENCHMARK(ForwardWithOffsets);

void ForwardOnSpirals(benchmark::State& state) {
    CRoute& route = Route().route;
    const std::vector<double> chainages = RandomChainages(true);
    COORDINATE out;
    route.ComputeCoordinate(&out, 0, 0, chainages[0], kTolerance);
    std::size_t i = 0;
    const long before = ondrava::bench::AllocationCount();
    for (auto _ : state) {
        route.ComputeCoordinate(&out, 0, 0, chainages[i++ & (kSamples - 1)], kTolerance);
        benchmark::DoNotOptimize(out);
    }
    ReportAllocations(state, before);
}
BENCHMARK(ForwardOnSpirals);

// The same points by the bare clothoid series: one ComputeSpiralPoint at each point's clothoid
// length (from the tangent end of its spiral).
void BareSpiralSeries(benchmark::State& state) {
    Synthetic& s = Route();
    struct Sample {
        double l, length, radius;
    };
    std::vector<Sample> samples;
    for (const double c : RandomChainages(true)) {
        const ROAD_ELEMENT& e = s.elements[s.route.FindElementByChainage(c)];
        const double d = c - e.Mile;
        const bool fromTangent = std::fabs(e.StartRadius) < ondrava::kLengthTolerance;
        samples.push_back({fromTangent ? d : e.Length - d, e.Length, fromTangent ? e.EndRadius : e.StartRadius});
    }
    std::size_t i = 0;
    const long before = ondrava::bench::AllocationCount();
    for (auto _ : state) {
        const Sample& p = samples[i++ & (kSamples - 1)];
        benchmark::DoNotOptimize(ondrava::ComputeSpiralPoint(kTolerance, p.l, p.length, p.radius));
    }
    ReportAllocations(state, before);
}
BENCHMARK(BareSpiralSeries);

// Points off the centre line, up to 50 m either side, found again within a window: the whole route
// (range 0) or 200 m either side of the true chainage (range 1), on the route of range 1
// (RouteShape); with range 2 at 1, the points lie behind the route start instead, up to 300 m back
// along its tangent.
struct InversePoints {
    std::vector<COORDINATE> points;
    std::vector<double> chainages;
};

const InversePoints& OffsetPoints(RouteShape shape, bool behindStart = false) {
    static InversePoints made[3][2];
    InversePoints& p = made[shape][behindStart ? 1 : 0];
    if (!p.points.empty()) return p;
    Synthetic& s = Route(shape);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> aside(-50, 50), behind(0, 300);
    for (const double c : RandomChainages(false, shape)) {
        COORDINATE point;
        const bool beforeStart = behindStart;
        const double chainage = beforeStart ? s.start : c;
        s.route.ComputeCoordinate(&point, aside(random), 90, chainage, kTolerance);
        if (beforeStart) {
            // Back along the start tangent.
            const double back = behind(random), azimuth = s.elements[0].Azimuth * kPi / 180;
            point.X -= back * std::cos(azimuth);
            point.Y -= back * std::sin(azimuth);
        }
        p.points.push_back(point);
        p.chainages.push_back(chainage);
    }
    return p;
}

void Inverse(benchmark::State& state, int flags, ondrava::ElementSearch search) {
    const auto shape = static_cast<RouteShape>(state.range(1));
    CRoute& route = Route(shape).route;
    route.flags = flags;
    const InversePoints& p = OffsetPoints(shape, state.range(2) != 0);
    const bool wholeRoute = state.range(0) == 0;
    INVERSE_RESULT result;
    std::size_t i = 0;
    const long before = ondrava::bench::AllocationCount();
    for (auto _ : state) {
        const std::size_t k = i++ & (kSamples - 1);
        const double from = wholeRoute ? -1e9 : p.chainages[k] - 200, to = wholeRoute ? 1e9 : p.chainages[k] + 200;
        benchmark::DoNotOptimize(route.InverseComputePoint(&result, p.points[k], from, to, kTolerance, search));
    }
    ReportAllocations(state, before);
    route.flags = 0;
}

void InverseDefault(benchmark::State& state) {
    Inverse(state, 0, ondrava::ElementSearch::Pruned);
}
BENCHMARK(InverseDefault)->ArgsProduct({{0, 1}, {kThousand, kTenThousand, kLooping}, {0, 1}});

void InverseDefaultPlainWalk(benchmark::State& state) {
    Inverse(state, 0, ondrava::ElementSearch::Exhaustive);
}
BENCHMARK(InverseDefaultPlainWalk)->ArgsProduct({{0, 1}, {kThousand, kTenThousand, kLooping}, {0, 1}});

void InverseWalking(benchmark::State& state) {
    Inverse(state, 0x10, ondrava::ElementSearch::Pruned);
}
BENCHMARK(InverseWalking)->ArgsProduct({{0, 1}, {kThousand, kTenThousand, kLooping}, {0, 1}});

void InverseIterative(benchmark::State& state) {
    const auto shape = static_cast<RouteShape>(state.range(0));
    CRoute& route = Route(shape).route;
    const InversePoints& p = OffsetPoints(shape);
    double chainage = 0, offset = 0;
    std::size_t i = 0;
    const long before = ondrava::bench::AllocationCount();
    for (auto _ : state) {
        const COORDINATE& point = p.points[i++ & (kSamples - 1)];
        benchmark::DoNotOptimize(route.ComputeChainageOffsetIterative(point.X, point.Y, &chainage, &offset));
    }
    ReportAllocations(state, before);
}
BENCHMARK(InverseIterative)->Arg(kThousand)->Arg(kTenThousand)->Arg(kLooping);

} // namespace
