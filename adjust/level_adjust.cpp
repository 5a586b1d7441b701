/*
 * Adjusts a levelling network by least squares and lists the closures of its routes and loops.
 * Adjust drives the steps in a fixed order: approximate heights spread from the known points,
 * closures are found from the raw observations, normal equations are formed around the approximate
 * heights, solved and inverted, and residuals give sigma0_. Both closure searches rely on
 * FindShortestPaths, where the length of a line is 1 / weight. The steps share the member arrays,
 * and normal_ changes its meaning on the way, from the equations to their inverse. Size and the
 * filling calls must come before Adjust.
 */
#include "adjust/level_adjust.h"

#include "adjust/packed_cholesky.h"
#include "platform/message_sink.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <new>
#include <optional>
#include <stdexcept>
#include <utility>

namespace ondrava {

// A sum of 2.5 is stored as 2500.
int EncodeClosureLength(double sumInverseWeights) {
    return SaturateToInt(1000.0 * sumInverseWeights);
}

// The small shift keeps a whole number of tenths from dropping by one through rounding error:
// 0.003 m may come out as -29.9999999, and with the shift it still truncates to -30. A closure of
// 0 gives -0.01 and is stored as 0.
int EncodeClosure(double closureMetres) {
    // The closure is stored negated, in 0.1 mm, moved 0.01 away from zero before truncation.
    if (closureMetres < 0.0) return SaturateToInt(0.01 - 10000.0 * closureMetres);
    return SaturateToInt(-10000.0 * closureMetres - 0.01);
}

// A coefficient of 20 and a sum of 4 give 10 x 20 x 2 = 400, which is 40.0 mm.
int EncodeClosureLimit(double coefficient, double sumInverseWeights) {
    return SaturateToInt(10.0 * coefficient * std::sqrt(sumInverseWeights));
}

} // namespace ondrava

namespace {

// One step of the route relaxation over the line a -> b (height difference dh, weight p, length
// 1 / p): the end whose route it shortens takes the route through the other end, which must have
// one. That end, or -1 when the line shortens nothing.
int RelaxLine(int a, int b, double weight, double dh, int* pred, double* sumDh, double* length) {
    // With neither end reached there is no route to extend.
    if (pred[a] < 0 && pred[b] < 0) return -1;
    const double d = 1.0 / weight;
    // Strict comparison keeps the route found first when two are equally long. An unreached end
    // holds 1e30, so it loses to a reached one: lengths 2 at a and 1e30 at b with d = 1 give b the
    // length 3.
    if (length[b] > length[a] + d) {
        pred[b] = a;
        length[b] = length[a] + d;
        sumDh[b] = sumDh[a] + dh;
        return b;
    }
    if (length[a] > length[b] + d) {
        pred[a] = b;
        length[a] = length[b] + d;
        // The line is walked against its direction here, so its height difference is subtracted.
        sumDh[a] = sumDh[b] - dh;
        return a;
    }
    return -1;
}

// Observation indexes by point, each list in increasing index order (compressed rows).
struct Incidence {
    std::vector<int> start; // n + 1 entries
    std::vector<int> items;

    Incidence(int n, std::span<const int> from, std::span<const int> to, int excluded) : start(n + 1, 0) {
        const int m = static_cast<int>(from.size());
        for (int e = 0; e < m; ++e) {
            if (e == excluded) continue;
            ++start[from[e] + 1];
            // A line from a point to itself is entered once; the fill loop below must use the same
            // test or the lists would overrun.
            if (to[e] != from[e]) ++start[to[e] + 1];
        }
        for (int i = 0; i < n; ++i)
            start[i + 1] += start[i];
        items.resize(static_cast<std::size_t>(start[n]));
        // Write positions, one per point, kept apart from start so that start stays intact for Of.
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (int e = 0; e < m; ++e) {
            if (e == excluded) continue;
            items[fill[from[e]]++] = e;
            if (to[e] != from[e]) items[fill[to[e]]++] = e;
        }
    }
    // The view points into items, so it must not outlive this object.
    std::span<const int> Of(int point) const {
        return {items.data() + start[point], static_cast<std::size_t>(start[point + 1] - start[point])};
    }
};

} // namespace

void CLevelAdjust::Reset() {
    sized_ = false;
    known_ = 0;
    observations_ = 0;
    coefficient_ = 0.0;
    sigma0_ = 0.0;
    // Swapping with an empty vector releases the memory, which clear() would not have to do.
    for (auto* list : {&from_, &to_})
        std::vector<int>().swap(*list);
    for (auto* list : {&dh_, &weight_, &residual_, &height_, &correction_, &normal_, &rhs_})
        std::vector<double>().swap(*list);
    std::vector<LEVEL_CLOSURE_ROW>().swap(rows_);
    ClearPoints();
}

bool CLevelAdjust::Size(int observationCapacity) {
    // The flag drops first and is set again only after the last array is in place, so a failed
    // call leaves an engine that AddObservation and Adjust refuse.
    sized_ = false;
    observations_ = 0;
    if (observationCapacity < 0) return false;
    const auto n = static_cast<std::size_t>(PointCount());
    const auto m = static_cast<std::size_t>(observationCapacity);
    try {
        height_.assign(n, kUnknownHeight);
        correction_.assign(n, 0.0);
        normal_.assign(ondrava::PackedSize(n), 0.0);
        rhs_.assign(n, 0.0);
        from_.assign(m, 0);
        to_.assign(m, 0);
        dh_.assign(m, 0.0);
        weight_.assign(m, 0.0);
        residual_.assign(m, 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    sized_ = true;
    return true;
}

void CLevelAdjust::SetKnownCount(int k) {
    // The clamp uses the names present at this moment, so names have to be entered before this
    // call.
    known_ = std::clamp(k, 0, PointCount());
}

bool CLevelAdjust::SetHeight(int point, double height) {
    // The bound is the sized array, not the name list: before Size every index is refused, and so
    // is a point named after it.
    if (point < 0 || static_cast<std::size_t>(point) >= height_.size()) return false;
    height_[static_cast<std::size_t>(point)] = height;
    return true;
}

int CLevelAdjust::AddObservation(int from, int to, double dh, double weight) {
    const int n = static_cast<int>(height_.size());
    // The length of from_ is the capacity set by Size, while observations_ counts the filled part.
    // The arrays never grow here.
    if (!sized_ || static_cast<std::size_t>(observations_) >= from_.size()) return -1;
    if (from < 0 || from >= n || to < 0 || to >= n) return -1;
    const auto i = static_cast<std::size_t>(observations_);
    from_[i] = from;
    to_[i] = to;
    dh_[i] = dh;
    weight_[i] = weight;
    residual_[i] = 0.0;
    return observations_++;
}

// ---- Adjust ----

int CLevelAdjust::Adjust() {
    sigma0_ = 0.0;
    adjusted_ = 0;
    rows_.clear();
    const int n = PointCount();
    if (n <= 0 || observations_ <= 0) {
        adjusted_ = 1;
        return 0;
    }
    // Names added after Size make the two counts differ. The engine then stops without a message,
    // because its arrays do not cover the new points.
    if (!sized_ || height_.size() != static_cast<std::size_t>(n)) return 0;
    // The approximate heights must exist before the equations are formed, because these hold only
    // the differences from them.
    if (!ComputeApproxHeights()) return 0;
    FindRouteClosures();
    FindLoopClosures();
    FormNormalEquations();
    // Has to follow FormNormalEquations, which would otherwise clear the value. The huge diagonal
    // holds a known point: a right-hand side of 5 gives a correction of about 5e-30 m.
    for (int i = 0; i < known_; ++i)
        normal_[ondrava::PackedIndex(i, i)] = kKnownWeight;
    if (!InvertNormalMatrix()) return 0;
    const double vtpv = ComputeVtPV();
    if (!std::isfinite(vtpv)) {
        // Values beyond double range somewhere in the data: no result to report.
        ondrava::ShowUtf8Message("\n法方程系数矩阵降秩!", MB_OK);
        return 0;
    }
    // With no redundancy there is nothing to estimate sigma0 from: 0.
    const long long redundancy = static_cast<long long>(known_) + observations_ - n;
    // With 2 known points, 5 points in all and 5 observations the redundancy is 2 + 5 - 5 = 2. A
    // weighted square sum of 0.000008 then gives sqrt(0.000004) = 0.002.
    sigma0_ = redundancy > 0 ? std::sqrt(vtpv / static_cast<double>(redundancy)) : 0.0;
    adjusted_ = 1;
    return 1;
}

int CLevelAdjust::ComputeApproxHeights() {
    const int n = PointCount();
    if (n <= 0 || observations_ <= 0) return 1;
    // Clears the heights left by an earlier run, so that a repeated Adjust starts again from the
    // known points.
    for (int i = known_; i < n; ++i)
        height_[i] = kUnknownHeight;
    const int wanted = n - known_;
    int determined = 0;
    for (int pass = 0; pass <= wanted; ++pass) {
        for (int e = 0; e < observations_; ++e) {
            const int a = from_[e], b = to_[e];
            // The test value lies just above kUnknownHeight, so the marker is recognised without
            // comparing doubles for equality.
            if (height_[a] > -9999.0 && height_[b] < -9999.0) {
                height_[b] = height_[a] + dh_[e];
                ++determined;
            } else if (height_[a] < -9999.0 && height_[b] > -9999.0) {
                height_[a] = height_[b] - dh_[e];
                ++determined;
            }
        }
        if (determined == wanted) return 1;
    }
    ondrava::ShowUtf8Message("近似高程计算失败", MB_OK);
    return 0;
}

void CLevelAdjust::FindShortestPaths(int source, int excluded, int* pred, double* sumDh, double* length) const {
    const int n = PointCount();
    if (n <= 0 || pred == nullptr || sumDh == nullptr || length == nullptr) return;
    for (int i = 0; i < n; ++i) {
        pred[i] = -1;
        length[i] = 1e30;
        sumDh[i] = 0.0;
    }
    if (source < 0 || source >= n) return;
    length[source] = 0.0;
    sumDh[source] = 0.0;
    // The source is its own predecessor. That marks it as reached, as RelaxLine needs for the
    // first step, and gives the walks back along pred an end.
    pred[source] = source;
    const int m = std::min(observations_, static_cast<int>(from_.size()));
    if (m <= 0) return;

    // The passes of the relaxation in observation order, each ending a search when it changes
    // nothing. An observation whose two points have not changed since it was last looked at would
    // change nothing again, so each pass looks only at the observations with a changed point, still
    // in observation order: the result is that of full passes, without their cost on large networks.
    // Without memory for these lists the passes go over every observation: the same routes, slower.
    const std::size_t words = (static_cast<std::size_t>(m) + 63) / 64;
    std::optional<Incidence> built;
    std::vector<std::uint64_t> current, next;
    try {
        // The excluded observation is left out of the lists too, so touch cannot bring it back.
        built.emplace(n, std::span<const int>(from_.data(), m), std::span<const int>(to_.data(), m), excluded);
        current.assign(words, ~std::uint64_t(0));
        next.assign(words, 0);
    } catch (const std::bad_alloc&) {
        // Nothing has been relaxed yet, so the arrays still hold the start values that the full
        // passes expect.
        RelaxInFullPasses(m, excluded, pred, sumDh, length);
        return;
    }
    const Incidence& incidence = *built;
    // Clears the bits past the last observation, which would lead to reads beyond the data: for m
    // = 70 the second word keeps 6 bits, the value 63.
    if (m % 64 != 0) current.back() = (std::uint64_t(1) << (m % 64)) - 1;
    if (excluded >= 0 && excluded < m) current[excluded / 64] &= ~(std::uint64_t(1) << (excluded % 64));

    auto touch = [&](int point, int e) {
        for (int f : incidence.Of(point)) {
            // Observations after e are still ahead in this pass; e itself and earlier ones wait
            // for the next. If observation 10 shortens a point shared with 7 and 12, then 12 is
            // looked at now and 7 later, just as in a full pass.
            auto& set = f > e ? current : next;
            set[f / 64] |= std::uint64_t(1) << (f % 64);
        }
    };
    // Without negative lengths no pass after the n-th changes anything; the bound only guards
    // against a weight below zero, whose loop would shorten for ever.
    for (int pass = 0; pass <= n + 1; ++pass) {
        bool any = false;
        for (std::size_t w = 0; w < words; ++w) {
            while (current[w] != 0) {
                const int bit = std::countr_zero(current[w]);
                // The bit is removed before the line is relaxed, because touch may set further
                // bits in this same word. Those lie higher, so taking the lowest bit each time
                // keeps the observation order.
                current[w] &= current[w] - 1;
                const int e = static_cast<int>(w * 64) + bit;
                const int shortened = RelaxLine(from_[e], to_[e], weight_[e], dh_[e], pred, sumDh, length);
                if (shortened >= 0) {
                    touch(shortened, e);
                    any = true;
                }
            }
        }
        if (!any) return;
        current.swap(next);
        std::fill(next.begin(), next.end(), 0);
    }
}

// Needs pred, sumDh and length prepared with the source at length 0, and ends at the first pass
// that shortens nothing.
void CLevelAdjust::RelaxInFullPasses(int m, int excluded, int* pred, double* sumDh, double* length) const {
    const int n = PointCount();
    for (int pass = 0; pass <= n + 1; ++pass) {
        bool any = false;
        for (int e = 0; e < m; ++e) {
            if (e == excluded) continue;
            if (RelaxLine(from_[e], to_[e], weight_[e], dh_[e], pred, sumDh, length) >= 0) any = true;
        }
        if (!any) return;
    }
}

// Takes closure in metres and the limit from coefficient_, so the coefficient must be set before
// Adjust. The row is complete before it enters rows_, so a failure leaves the list as it was. The
// searches ignore the result and carry on with the next closure.
bool CLevelAdjust::AppendRow(double sumInverseWeights, double closure, std::vector<int> points) {
    try {
        LEVEL_CLOSURE_ROW row;
        row.reserve(points.size() + 3);
        row.push_back(ondrava::EncodeClosureLength(sumInverseWeights));
        row.push_back(ondrava::EncodeClosure(closure));
        row.push_back(ondrava::EncodeClosureLimit(coefficient_, sumInverseWeights));
        row.insert(row.end(), points.begin(), points.end());
        rows_.push_back(std::move(row));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CLevelAdjust::FindRouteClosures() {
    const int n = PointCount();
    // A route needs a known point at both ends.
    if (n <= 0 || observations_ <= 0 || known_ < 2) return;
    try {
        std::vector<int> pred(n);
        std::vector<double> sumDh(n), length(n);
        // One search from a serves all later known points b, so each pair is looked at once.
        for (int a = 0; a + 1 < known_; ++a) {
            FindShortestPaths(a, -1, pred.data(), sumDh.data(), length.data());
            for (int b = a + 1; b < known_; ++b) {
                if (pred[b] < 0) continue;
                std::vector<int> points;
                int at = b;
                // Follows the predecessors from b back to a, so the row lists the route starting
                // with b. The step bound ends the walk if the chain should run in a circle.
                for (int steps = 0; at != a && at >= 0 && steps <= n; ++steps) {
                    points.push_back(at);
                    at = pred[at];
                }
                if (at != a) continue; // a broken chain of predecessors: no route to list
                points.push_back(a);
                // The closure is the height carried along the route minus the known height: 100 +
                // 5.003 - 105 = 0.003 m, stored as -30. It needs the given heights, so it is taken
                // before any corrections are added.
                AppendRow(length[b], height_[a] + sumDh[b] - height_[b], std::move(points));
            }
        }
    } catch (const std::bad_alloc&) {
        // The rows found so far stay; closures are a report, the adjustment goes on.
    }
}

void CLevelAdjust::FindLoopClosures() {
    const int n = PointCount();
    const int m = observations_;
    // A connected network of n points has m - n + 1 independent loops: 4 points and 5 observations
    // give 2. At 0 or below the search is skipped.
    if (n <= 0 || m - n + 1 <= 0) return;
    try {
        const Incidence incidence(n, From(), To(), -1);
        std::vector<char> used(static_cast<std::size_t>(m), 0);
        std::vector<int> pred(n);
        std::vector<double> sumDh(n), length(n);
        for (int i = 0; i < m; ++i) {
            if (used[i]) continue;
            const int a = from_[i], b = to_[i];
            // Looks for the shortest way from b to a without observation i, which then closes the
            // loop.
            FindShortestPaths(b, i, pred.data(), sumDh.data(), length.data());
            // No other way joins the two ends, so this line is in no loop.
            if (pred[a] < 0) continue;
            const double sumInverse = 1.0 / weight_[i] + length[a];
            // Observation i leads from a to b and the route from b back to a, so the sum should
            // vanish: 1.002 and -1.000 leave 0.002 m.
            const double closure = dh_[i] + sumDh[a];
            used[i] = 1;
            std::vector<int> points;
            int at = a;
            for (int steps = 0; at != b && at >= 0 && steps <= n; ++steps) {
                points.push_back(at);
                const int previous = pred[at];
                // The first observation joining the point and its predecessor, either way round.
                for (int e : incidence.Of(at))
                    if ((from_[e] == at && to_[e] == previous) || (to_[e] == at && from_[e] == previous)) {
                        used[e] = 1;
                        break;
                    }
                at = previous;
            }
            if (at != b) continue;
            points.push_back(b);
            // Repeating a closes the list: it starts and ends with the same point.
            points.push_back(a);
            AppendRow(sumInverse, closure, std::move(points));
        }
    } catch (const std::bad_alloc&) {
    }
}

void CLevelAdjust::FormNormalEquations() {
    std::fill(normal_.begin(), normal_.end(), 0.0);
    std::fill(rhs_.begin(), rhs_.end(), 0.0);
    for (int e = 0; e < observations_; ++e) {
        const int a = from_[e], b = to_[e];
        // A point levelled to itself says nothing about any height.
        if (a == b) continue;
        const double p = weight_[e];
        // The observed difference minus the approximate one. For dh 1.005 and approximate heights
        // 1.000 apart, l is 0.005; with weight 2, rhs_ changes by -0.01 at a and +0.01 at b.
        const double l = dh_[e] - (height_[b] - height_[a]);
        rhs_[a] -= p * l;
        rhs_[b] += p * l;
        normal_[ondrava::PackedIndex(a, a)] += p;
        normal_[ondrava::PackedIndex(b, b)] += p;
        // The matrix is symmetric and packed, so one entry stands for both (a, b) and (b, a).
        normal_[ondrava::PackedIndex(a, b)] -= p;
    }
}

int CLevelAdjust::InvertNormalMatrix() {
    const int n = PointCount();
    ondrava::PackedCholesky factor;
    std::vector<double> x;
    bool solved = false;
    try {
        x.assign(static_cast<std::size_t>(n), 0.0);
        // The order matters: the inverse overwrites normal_, so it is written only once the
        // solution is known to be finite. Another solution needs FormNormalEquations first, since
        // normal_ no longer holds the equations.
        solved = factor.Factor(normal_.data(), n) && factor.Solve(rhs_.data(), x.data()) &&
                 std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); }) &&
                 factor.WriteInverse(normal_.data());
    } catch (const std::bad_alloc&) {
        solved = false;
    }
    if (!solved) {
        ondrava::ShowUtf8Message("\n法方程系数矩阵降秩!", MB_OK);
        return 0;
    }
    // Corrections reach the heights only after all steps have succeeded.
    for (int i = 0; i < n; ++i) {
        correction_[i] = x[i];
        height_[i] += x[i];
    }
    return 1;
}

// Must run after the corrections are added, as it compares adjusted heights with the observations.
// Heights of 100 and 105.004 with dh 5.001 give v = 0.003, and weight 2 adds 0.000018. A value
// that is not finite carries through to the sum, where Adjust detects it.
double CLevelAdjust::ComputeVtPV() {
    double sum = 0.0;
    for (int e = 0; e < observations_; ++e) {
        const double v = height_[to_[e]] - height_[from_[e]] - dh_[e];
        residual_[e] = v;
        sum += weight_[e] * v * v;
    }
    return sum;
}
