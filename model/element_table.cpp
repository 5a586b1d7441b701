#include "model/element_table.h"

#include "model/alignment_math.h"
#include "model/route.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ondrava {
namespace {

using alignment::Curvature;

constexpr double kNotWorkedOut = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Turn beyond which the point series gives up (model/geometry.h) and the points of an element no
// longer follow its length; such an element is never skipped.
constexpr double kMostTurn = 1000.0; // radians
// Above a metre the series tolerance no longer bounds how far a computed point may stray (a handful
// of terms, or none, is summed), so such elements get no extent.
constexpr double kMostTolerance = 1.0;
constexpr double kMostRadiusPerLength = 1e6;

// The circle round the circles first..last (centre and reach each): centred on the box of their
// centres, wide enough for every one. A circle without finite extents leaves the result without any.
template <typename CircleAt>
BlockShape EnclosingCircle(int first, int last, CircleAt circleAt) {
    double minX = kInfinity, maxX = -kInfinity, minY = kInfinity, maxY = -kInfinity;
    bool bounded = true;
    for (int i = first; i <= last; ++i) {
        const BlockShape c = circleAt(i);
        bounded = bounded && std::isfinite(c.x) && std::isfinite(c.y) && c.reach < kInfinity;
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    BlockShape shape;
    shape.x = (minX + maxX) / 2.0;
    shape.y = (minY + maxY) / 2.0;
    shape.reach = 0.0;
    for (int i = first; i <= last && bounded; ++i) {
        const BlockShape c = circleAt(i);
        shape.reach = std::max(shape.reach, std::hypot(c.x - shape.x, c.y - shape.y) + c.reach);
    }
    // Rounding of the distances themselves.
    shape.reach += 1e-9 * shape.reach;
    if (!bounded || !std::isfinite(shape.x) || !std::isfinite(shape.y) || !(shape.reach < kInfinity))
        shape.reach = kInfinity;
    return shape;
}

// The circle with the directions (middle and half the spread, in radians; infinite: none).
BlockShape Directed(BlockShape node, const TangentSpread& d) {
    node.directed = d.half < kInfinity;
    if (node.directed) {
        node.dirX = std::cos(d.middle);
        node.dirY = std::sin(d.middle);
        node.spreadCos = std::cos(d.half);
        node.spreadSin = std::sin(d.half);
    }
    return node;
}

} // namespace

void CElementTable::Refresh(const CRoute& route) {
    // Beside the change count, the container itself: whoever hands a block of images over, or edits
    // slots through GetContainer, moves its table, block or count without going through the route.
    const CRecordArray* list = route.GetContainer(RK_SECTIONS);
    const int count = list == nullptr ? 0 : (list->blockCount > 0 ? list->blockCount : list->count);
    const void* items = list != nullptr ? static_cast<const void*>(list->items) : nullptr;
    if (Current(route.ChangeCount(), route.Version(), count, items)) return;
    built_ = true;
    changeCount_ = route.ChangeCount();
    version_ = route.Version();
    count_ = count;
    items_ = items;

    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
    elements_.assign(n, ROAD_ELEMENT{});
    spans_.assign(n, Span{0.0, 0.0});
    frames_.assign(n, CurveFrame{}); // tolerance 0: not made yet
    shapes_.assign(n, ElementShape{});
    shapeTolerances_.assign(n, kNotWorkedOut);
    levels_.clear();
    for (std::size_t nodes = n; nodes > 1 || levels_.empty();) {
        nodes = (nodes + kFanOut - 1) / kFanOut;
        levels_.emplace_back(nodes, BlockShape{});
    }
    startsIndexed_ = false;
    nodeTolerance_ = kNotWorkedOut;
    complete_ = true;
    ordered_ = true;
    disjoint_ = true;
    for (std::size_t i = 0; i < n; ++i) {
        if (!route.GetElement(&elements_[i], static_cast<int>(i))) complete_ = false;
        const double start = elements_[i].Mile, length = elements_[i].Length;
        spans_[i] = {start, start + length};
        if (!std::isfinite(spans_[i].end) || !(length >= 0.0) ||
            (i > 0 && !(spans_[i - 1].start <= start && spans_[i - 1].end <= spans_[i].end)))
            ordered_ = false;
        if (i > 0 && !(spans_[i - 1].end <= start)) disjoint_ = false;
    }
    disjoint_ = disjoint_ && ordered_;

    walkSteps_.assign(levels_.size(), {});
    for (std::size_t level = 0; level < levels_.size(); ++level)
        walkSteps_[level].assign(levels_[level].size(), -kInfinity);
    double walkedEnd = n > 0 ? spans_[0].end : 0.0;
    for (std::size_t i = 1; i < n; ++i) {
        if (elements_[i].Length < kWalkedLength) continue;
        const double step = spans_[i].start - walkedEnd;
        for (std::size_t level = 0, node = i / kFanOut; level < levels_.size(); ++level, node /= kFanOut) {
            double& largest = walkSteps_[level][node];
            if (!(step <= largest)) largest = std::isnan(step) ? kInfinity : step;
        }
        walkedEnd = spans_[i].end;
    }

    buckets_.clear();
    bucketScale_ = 0.0;
    const double span = n > 0 ? spans_[n - 1].start - spans_[0].start : 0.0;
    if (disjoint_ && n > 1 && span > 0.0 && std::isfinite(span)) {
        const std::size_t count = 4 * n; // mostly the bucket's own element, no step on
        bucketScale_ = static_cast<double>(count) / span;
        buckets_.resize(count);
        std::size_t k = 0;
        for (std::size_t b = 0; b < count; ++b) {
            const double from = spans_[0].start + static_cast<double>(b) / bucketScale_;
            while (k + 1 < n && spans_[k + 1].start <= from)
                ++k;
            const double next =
                k + 1 < n ? (spans_[k + 1].start - spans_[0].start) * bucketScale_ : kInfinity;
            buckets_[b] = {static_cast<float>(next), static_cast<int>(k)};
        }
    }
}

int CElementTable::FindByBisection(double chainage) const {
    const int count = Count();
    int low = 0, high = count - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        if (chainage < spans_[middle].start) {
            high = middle - 1;
        } else if (chainage > spans_[middle].end) {
            low = middle + 1;
        } else {
            return middle;
        }
    }
    return -1;
}

int CElementTable::NearestStart(double x, double y) {
    if (!startsIndexed_) {
        std::vector<double> xs(elements_.size()), ys(elements_.size());
        for (std::size_t i = 0; i < elements_.size(); ++i) {
            xs[i] = elements_[i].N;
            ys[i] = elements_[i].E;
        }
        starts_.Build(xs, ys);
        startsIndexed_ = true;
    }
    return starts_.Nearest(x, y);
}

int CElementTable::LastStartingBy(double chainage) const {
    return static_cast<int>(
               std::upper_bound(spans_.begin(), spans_.end(), chainage,
                                [](double value, const Span& span) { return value < span.start; }) -
               spans_.begin()) -
           1;
}

int CElementTable::FirstEndingFrom(double chainage) const {
    return static_cast<int>(
        std::lower_bound(spans_.begin(), spans_.end(), chainage,
                         [](const Span& span, double value) { return span.end < value; }) -
        spans_.begin());
}

const CurveFrame& CElementTable::MakeFrame(int index, double tolerance) {
    const ROAD_ELEMENT& e = elements_[index];
    frames_[index] = MakeCurveFrame(e.Length, e.StartRadius, e.EndRadius, tolerance, e.N, e.E, e.Azimuth);
    return frames_[index];
}

const ElementShape& CElementTable::Shape(int index, double tolerance) {
    if (shapeTolerances_[index] == tolerance) return shapes_[index];
    const CurveFrame& frame = Frame(index, tolerance);
    const ROAD_ELEMENT& element = elements_[index];
    const double length = element.Length;
    ElementShape& shape = shapes_[index];
    const CurvePoint end = CurveFramePoint(frame, length);
    shape.endX = end.x;
    shape.endY = end.y;
    shape.endAzimuth = end.angle;
    // Within kLengthTolerance of the start the curve gives the start point itself, so an element
    // shorter than two of them has its start for its middle.
    const double midAlong = std::fabs(length / 2.0) < kLengthTolerance ? 0.0 : length / 2.0;
    const CurvePoint mid = CurveFramePoint(frame, midAlong);
    shape.midX = mid.x;
    shape.midY = mid.y;
    // Points at s and s' lie at most |s - s'| apart along a curve, plus the series error of each
    // (about tolerance / 1000) and rounding.
    const double turn = (std::fabs(Curvature(element.StartRadius)) + std::fabs(Curvature(element.EndRadius))) *
                        std::fabs(length);
    const double size = std::fabs(element.N) + std::fabs(element.E) + std::fabs(end.x) + std::fabs(end.y) +
                        std::fabs(mid.x) + std::fabs(mid.y) + std::fabs(length);
    const double slack = 1e-6 + 2e-3 * frame.tolerance + 1e-12 * size;
    shape.reach = std::max(std::fabs(length - midAlong), std::fabs(midAlong)) + 0.01 + slack;
    // The foot on an arc is found from its centre; where the radius dwarfs the element, the offset
    // cancels |R| against the distance from the centre and is not to be compared with the extent.
    const bool arcFootRounds =
        frame.kind == CurveFrame::Kind::Arc && !(std::fabs(element.StartRadius) <= kMostRadiusPerLength * length);
    if (!(turn <= kMostTurn) || !(frame.tolerance <= kMostTolerance) || arcFootRounds ||
        !std::isfinite(shape.reach) || !std::isfinite(end.x) ||
        !std::isfinite(end.y) || !std::isfinite(mid.x) || !std::isfinite(mid.y))
        shape.reach = kInfinity;
    shapeTolerances_[index] = tolerance;
    return shape;
}

TangentSpread CElementTable::ElementDirections(int index, double tolerance) {
    const CurveFrame& frame = Frame(index, tolerance);
    const ROAD_ELEMENT& element = elements_[index];
    const double length = frame.length;
    // The turn from the start direction over the element, lowest and highest.
    double low = 0.0, high = 0.0;
    auto take = [&](double turn) {
        low = std::min(low, turn);
        high = std::max(high, turn);
    };
    double curvature = 0.0; // the largest the feet follow, beyond the ends too
    auto bends = [&](double k) {
        if (std::isfinite(k)) curvature = std::max(curvature, std::fabs(k));
    };
    switch (frame.kind) {
    case CurveFrame::Kind::Line:
        break;
    case CurveFrame::Kind::Arc:
        take(length / frame.startRadius);
        bends(1.0 / frame.startRadius);
        break;
    default: { // the heading a u + b u² of the spiral
        const double a = frame.a, b = frame.b;
        take(a * length + b * length * length);
        const double turning = -a / (2.0 * b); // where the curvature a + 2 b u passes through 0
        if (b != 0.0 && turning > 0.0 && turning < length) take(a * turning + b * turning * turning);
        bends(a);
        bends(a + 2.0 * b * length);
        // Unbounded curvatures leave the spread unbounded below.
        if (!std::isfinite(a) || !std::isfinite(b)) curvature = kInfinity;
        break;
    }
    }
    bends(Curvature(element.StartRadius));
    bends(Curvature(element.EndRadius));
    // An element runs on with its neighbour's curvature.
    if (index > 0) bends(Curvature(elements_[index - 1].EndRadius));
    if (index + 1 < Count()) bends(Curvature(elements_[index + 1].StartRadius));
    // 0.01 beyond either end at that curvature, and the residue of the steps to a foot on a spiral:
    // a last step below 1e-5 leaves its direction within 2e-5 × (1 / d + curvature) of square to the
    // tangent, d the distance to the foot, which is at least 1 where the directions are put to use.
    const double widening = 0.011 * curvature + 1e-4 * (1.0 + curvature);
    const double half = (high - low) / 2.0 + widening;
    const double middle = frame.azimuth0 * alignment::kDegree + (low + high) / 2.0;
    if (!(half < kPi / 2.0) || !std::isfinite(middle)) return {0.0, kInfinity};
    return {middle, half};
}

void CElementTable::MakeNodes(double tolerance) {
    const int count = Count();
    std::vector<TangentSpread> directions, below;
    for (std::size_t level = 0; level < levels_.size(); ++level) {
        std::vector<BlockShape>& nodes = levels_[level];
        const int children = level == 0 ? count : static_cast<int>(levels_[level - 1].size());
        if (level == 0) {
            below.resize(static_cast<std::size_t>(count));
            elementNodes_.resize(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) {
                below[i] = ElementDirections(i, tolerance);
                const ElementShape& s = Shape(i, tolerance);
                elementNodes_[i] = Directed({s.midX, s.midY, s.reach}, below[i]);
            }
        }
        directions.assign(nodes.size(), TangentSpread{});
        for (int k = 0; k < static_cast<int>(nodes.size()); ++k) {
            const int first = k * kFanOut, last = std::min(children, first + kFanOut) - 1;
            if (level == 0) {
                nodes[k] = EnclosingCircle(first, last, [&](int i) {
                    const ElementShape& s = Shape(i, tolerance);
                    return BlockShape{s.midX, s.midY, s.reach};
                });
            } else {
                const std::vector<BlockShape>& lower = levels_[level - 1];
                nodes[k] = EnclosingCircle(first, last, [&](int c) { return lower[c]; });
            }
            // The children's spreads in one, turned about the first one's middle.
            TangentSpread& d = directions[k];
            d = below[first];
            for (int c = first + 1; c <= last && d.half < kInfinity; ++c) {
                const TangentSpread& other = below[c];
                if (!(other.half < kInfinity)) {
                    d.half = kInfinity;
                    break;
                }
                const double apart = std::remainder(other.middle - d.middle, 2.0 * kPi);
                const double from = std::min(-d.half, apart - other.half), to = std::max(d.half, apart + other.half);
                d = {d.middle + (from + to) / 2.0, (to - from) / 2.0};
                if (!(d.half < kPi / 2.0) || !std::isfinite(d.middle)) d.half = kInfinity;
            }
            nodes[k] = Directed(nodes[k], d);
        }
        below.swap(directions);
    }
    nodeTolerance_ = tolerance;
}

} // namespace ondrava
