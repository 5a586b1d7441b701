// The inverse computation: the chainage and offset of a plane point.

#include "model/alignment.h"

#include "model/alignment_math.h"
#include "model/geometry.h"
#include "model/route.h"
#include "platform/message_sink.h"
#include "platform/number_text.h"
#include "platform/text_utilities.h"
#include "platform/ui_thread.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using ondrava::CElementTable;
using ondrava::CurveFrame;
using ondrava::CurvePoint;
using ondrava::CurveFramePoint;
using ondrava::ComputeDistanceAzimuth;
using ondrava::DistanceAzimuth;
using ondrava::ElementSearch;
using ondrava::kLengthTolerance;
using ondrava::kPi;
using ondrava::PlanePoint;
using ondrava::alignment::Curvature;
using ondrava::alignment::kDegree;
using ondrava::alignment::ReduceAzimuth;

namespace {

constexpr double kNone = 1e9;
// A candidate counts when its chainage lies in the window within this.
constexpr double kWindowTolerance = kLengthTolerance;
// The walk stops at a foot this close to the centre line.
constexpr double kOnCentreLine = 0.01;
// The walking method's forward check reports a miss beyond this.
constexpr double kCheckLimit = 0.01;
constexpr int kMostSteps = 100;
// The foot on a spiral is refined until a step along falls below this: a hundredth of the
// millimetre the project computes to.
constexpr double kFootStep = 1e-5;

struct Foot {
    double along;
    double offset;
    bool found = true; // false: the steps on a spiral did not settle (both values are then 1e9)
};

// Distance along the element's start tangent and offset to its right: d cos(β - τ) and d sin(β - τ)
// for the distance d and direction β from the start, τ the start azimuth, worked out on the very
// direction the forward computation lays the element out along.
Foot FootOnTangent(const CurveFrame& frame, double x, double y) {
    double cosine = frame.cosine, sine = frame.sine;
    if (frame.kind != CurveFrame::Kind::Line) { // the frame turns into the clothoid's own
        cosine = std::cos(frame.azimuth0 * kDegree);
        sine = std::sin(frame.azimuth0 * kDegree);
    }
    const double dx = x - frame.x0, dy = y - frame.y0;
    return {dx * cosine + dy * sine, dy * cosine - dx * sine};
}

// How an element runs on before its start and beyond its end, as its foot is sought: with these
// curvatures (0: along the tangent, as the forward computation runs on).
struct RunOn {
    double before = 0.0;
    double after = 0.0;
};

// The point `u` along the circle of `curvature` (a straight for 0) that leaves (x0, y0) along
// `azimuth`; a negative u runs back.
CurvePoint AlongCircle(double x0, double y0, double azimuth, double curvature, double u) {
    const double half = curvature * u / 2.0; // half the turn, in radians
    const double chord = half == 0.0 ? u : 2.0 * std::sin(half) / curvature;
    const double direction = azimuth * kDegree + half;
    return {x0 + chord * std::cos(direction), y0 + chord * std::sin(direction),
            ReduceAzimuth(azimuth + 2.0 * half / kDegree)};
}

// The foot, on the circle of `curvature` (a straight for 0) that leaves the origin along the first
// axis, of the point `a` along that axis and `b` to its right: how far along the circle it lies
// (negative behind the origin; of the circle's two points on the line through the centre, the
// nearer) and the point's offset to the right of it. The sign of the distance along is that of a.
Foot FootOnCircle(double a, double b, double curvature) {
    if (curvature == 0.0) return {a, b};
    const double turn = std::atan2(a * curvature, 1.0 - b * curvature);
    const double half = std::sin(turn / 2.0);
    // The offset square to the circle's direction there, with 1 - cos written so as not to cancel.
    return {turn / curvature, b * std::cos(turn) - a * std::sin(turn) + 2.0 * half * half / curvature};
}

// The foot of (x, y) on a spiral by Newton steps; see ProjectPointOnElement.
Foot FootOnSpiral(const CurveFrame& frame, double x, double y, RunOn runOn) {
    const Foot none{kNone, kNone, false};
    const double length = frame.length;
    // The frame's heading a u + b u² has the curvature a + 2 b u.
    const double startCurvature = frame.a, endCurvature = frame.a + 2.0 * frame.b * length;
    const PlanePoint start{frame.x0, frame.y0};

    // First guess: the foot on the arc of the mean curvature through both ends, or on the chord.
    const CurvePoint end = CurveFramePoint(frame, length);
    const DistanceAzimuth chord = ComputeDistanceAzimuth(end.x - start.x, end.y - start.y);
    const double meanCurvature = (startCurvature + endCurvature) / 2.0;
    double s = 0.0;
    PlanePoint centre;
    if (meanCurvature != 0.0 && chord.distance <= 2.0 / std::fabs(meanCurvature) &&
        ondrava::ComputeArcCenter(start, {end.x, end.y}, 1.0 / meanCurvature, false, centre)) {
        const double radius = 1.0 / meanCurvature;
        const double startAzimuth = ComputeDistanceAzimuth(start.x - centre.x, start.y - centre.y).azimuth +
                                    (radius > 0.0 ? 90.0 : -90.0);
        s = ondrava::ProjectPointOnArc({x, y}, radius, startAzimuth, centre, length).along;
        // The arc's angle runs once round from the start: a foot just behind the start comes back
        // as nearly a whole circle, and is taken as the short way back instead.
        const double circle = 2.0 * kPi * std::fabs(radius);
        if (s - length > circle - s) s -= circle;
    } else {
        const double c = std::cos(chord.azimuth * kDegree), n = std::sin(chord.azimuth * kDegree);
        s = std::clamp((x - start.x) * c + (y - start.y) * n, 0.0, std::max(length, 0.0));
    }
    if (!std::isfinite(s)) return none;

    // Where the steps look for the foot. Within a millimetre of the start the forward computation
    // gives the start point itself, so there the spiral is followed by its circle of curvature at
    // the start, which it leaves by far less than a micrometre over that millimetre; otherwise a
    // foot inside that millimetre could never settle. Beyond the ends the line runs on as `runOn`
    // has it.
    const double slope = 2.0 * frame.b;
    auto pointAt = [&](double u) {
        if (u > length) return AlongCircle(end.x, end.y, end.angle, runOn.after, u - length);
        if (u >= kLengthTolerance) return CurveFramePoint(frame, u);
        return AlongCircle(start.x, start.y, frame.azimuth0, u < 0.0 ? runOn.before : startCurvature, u);
    };
    auto curvatureAt = [&](double u) {
        return u < 0.0 ? runOn.before : u > length ? runOn.after : startCurvature + slope * u;
    };

    // Newton steps: a point at distance d from the foot Q, ψ off the normal on its side, lies
    // ψ/(1/d - κ) along an osculating circle of curvature κ (positive when it bends towards the point).
    for (int i = 0; i < kMostSteps; ++i) {
        const CurvePoint q = pointAt(s);
        const double dx = x - q.x, dy = y - q.y;
        const DistanceAzimuth toPoint = ComputeDistanceAzimuth(dx, dy);
        const double d = toPoint.distance;
        const double delta = ReduceAzimuth(toPoint.azimuth - q.angle);
        double step;
        if (d < 0.5) {
            step = d * std::cos(delta * kDegree);
        } else {
            const bool right = delta < 180.0;
            const double psi = (right ? 90.0 - delta : delta - 270.0) * kDegree;
            const double curvature = curvatureAt(s);
            const double denominator = 1.0 / d - (right ? curvature : -curvature);
            step = std::fabs(denominator) > 1e-12 ? psi / denominator : d * std::cos(delta * kDegree);
        }
        s += step;
        if (!std::isfinite(s)) return none;
        if (std::fabs(step) < kFootStep) {
            // Settled, with the last step taken as well: the offset is the distance from the foot
            // reached (at Q it would still hold that step for a point on the centre line).
            const CurvePoint foot = pointAt(s);
            const DistanceAzimuth toFoot = ComputeDistanceAzimuth(x - foot.x, y - foot.y);
            const bool left = ReduceAzimuth(toFoot.azimuth - foot.angle) > 180.0;
            return {s, left ? -toFoot.distance : toFoot.distance};
        }
        // Far off the element: the caller's range test rejects it.
        if (s > 2.0 * length + 0.01 || s < -length - 0.01) return {s, delta > 180.0 ? -d : d};
    }
    return none;
}

// Whether an element that starts heading `azimuth` turns off the line that ends heading `endAzimuth`.
bool Kinked(double endAzimuth, double azimuth) {
    const double kink = std::fabs(azimuth - endAzimuth);
    return kink >= kLengthTolerance && std::fabs(kink - 360.0) >= kLengthTolerance;
}

// An element runs on with the curvature of the element it meets, where that element carries the line
// on from the very point and direction, so that a point just past the junction finds on the element
// the foot it finds on its neighbour: where the curvature jumps there, a run on along the element's
// own tangent or circle would offer a foot nearer than the neighbour's own on the outer side of the
// bend, and a chainage off by the run times the offset times the jump. Elsewhere it runs on as
// `alone` has it.
RunOn RunOnOf(CElementTable& table, int index, double tolerance, RunOn alone) {
    RunOn runOn = alone;
    const ROAD_ELEMENT& element = table.Element(index);
    auto joins = [](const ondrava::ElementShape& end, const ROAD_ELEMENT& next) {
        return std::hypot(next.N - end.endX, next.E - end.endY) < kLengthTolerance &&
               !Kinked(end.endAzimuth, next.Azimuth);
    };
    if (index > 0 && joins(table.Shape(index - 1, tolerance), element)) {
        const double curvature = Curvature(table.Element(index - 1).EndRadius);
        if (std::isfinite(curvature)) runOn.before = curvature;
    }
    if (index + 1 < table.Count() && joins(table.Shape(index, tolerance), table.Element(index + 1))) {
        const double curvature = Curvature(table.Element(index + 1).StartRadius);
        if (std::isfinite(curvature)) runOn.after = curvature;
    }
    return runOn;
}

// The foot on element `index`: a straight, an arc or a spiral, as the forward computation lays the
// element out, and beyond its ends as RunOnOf has it.
Foot FootOnElement(CElementTable& table, int index, double x, double y, double tolerance) {
    const CurveFrame& frame = table.Frame(index, tolerance);
    const double length = frame.length;
    switch (frame.kind) {
    case CurveFrame::Kind::Line: {
        const Foot foot = FootOnTangent(frame, x, y);
        if (!(foot.along > length || foot.along < 0.0)) return foot;
        const RunOn runOn = RunOnOf(table, index, tolerance, RunOn{});
        if (foot.along < 0.0)
            return runOn.before == 0.0 ? foot : FootOnCircle(foot.along, foot.offset, runOn.before);
        if (runOn.after == 0.0) return foot;
        const Foot beyond = FootOnCircle(foot.along - length, foot.offset, runOn.after);
        return {length + beyond.along, beyond.offset};
    }
    case CurveFrame::Kind::Arc: {
        const ondrava::ArcProjection p = ondrava::ProjectPointOnArcFromStart(
            {x, y}, {frame.x0, frame.y0}, frame.azimuth0, frame.startRadius, frame.length);
        // The angle runs once round from the start, so a foot past the end may also lie behind the
        // start; there an arc offers none (the whole circle less a little).
        if (!(p.along > length) || p.along - length > 2.0 * kPi * std::fabs(frame.startRadius) - p.along)
            return {p.along, p.offset};
        const double curvature = 1.0 / frame.startRadius;
        const double after = RunOnOf(table, index, tolerance, {curvature, curvature}).after;
        if (after == curvature) return {p.along, p.offset};
        // From the end point along the end direction. A point beyond the circle's centre may find its
        // foot on the other circle behind the end: the arc's own stands then.
        const ondrava::ElementShape& end = table.Shape(index, tolerance);
        const double tau = end.endAzimuth * kDegree;
        const double dx = x - end.endX, dy = y - end.endY;
        const Foot beyond = FootOnCircle(dx * std::cos(tau) + dy * std::sin(tau),
                                         dy * std::cos(tau) - dx * std::sin(tau), after);
        if (!(beyond.along >= 0.0)) return {p.along, p.offset};
        return {length + beyond.along, beyond.offset};
    }
    default:
        return FootOnSpiral(frame, x, y, RunOnOf(table, index, tolerance, RunOn{}));
    }
}

// Whether every point of a circle of `reach` round (cx, cy) lies at least (`strictly`: more than)
// `limit` from (x, y), by a margin far above the rounding of the distances and of the offsets a foot
// gives.
bool FartherThan(double x, double y, double cx, double cy, double reach, double limit, bool strictly) {
    const double dx = x - cx, dy = y - cy;
    const double squared = dx * dx + dy * dy;
    const double distance = squared < std::numeric_limits<double>::infinity() ? std::sqrt(squared) : std::hypot(dx, dy);
    const double gap = distance - reach;
    const double margin = 1e-9 * (distance + reach + std::fabs(limit) + std::fabs(x) + std::fabs(y));
    return strictly ? gap > limit + margin : gap >= limit + margin;
}

bool ElementFartherThan(CElementTable& table, int index, double x, double y, double limit, bool strictly,
                        double tolerance) {
    const ondrava::ElementShape& s = table.Shape(index, tolerance);
    return FartherThan(x, y, s.midX, s.midY, s.reach, limit, strictly);
}

bool BlockFartherThan(CElementTable& table, int block, double x, double y, double limit, bool strictly,
                      double tolerance) {
    const ondrava::BlockShape& s = table.Block(block, tolerance);
    return FartherThan(x, y, s.x, s.y, s.reach, limit, strictly);
}

// An offset that a counted candidate of the walk reaches, found first on the elements nearest the
// point: no candidate of an element farther than that can end up in the result. `counted` gives the
// foot candidate's offset of an element, or kNone when it has none or is not tried. Infinity when
// nothing is found among the nearest.
template <typename Counted>
double ProbeBound(CElementTable& table, int first, double x, double y, double tolerance, Counted counted) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const int count = table.Count();
    if (first >= count) return kInfinity;
    // The block that may come closest, then its elements from the nearest.
    int best = -1;
    double bestGap = kInfinity;
    for (int b = first / CElementTable::kBlockSize; b < table.BlockCount(); ++b) {
        const ondrava::BlockShape& s = table.Block(b, tolerance);
        const double gap = std::hypot(x - s.x, y - s.y) - s.reach;
        if (gap < bestGap) {
            bestGap = gap;
            best = b;
        }
    }
    if (best < 0) return kInfinity;
    const int from = std::max(first, best * CElementTable::kBlockSize);
    const int to = std::min(count, (best + 1) * CElementTable::kBlockSize);
    double gaps[CElementTable::kBlockSize];
    for (int i = from; i < to; ++i) {
        const ondrava::ElementShape& s = table.Shape(i, tolerance);
        gaps[i - from] = std::hypot(x - s.midX, y - s.midY) - s.reach;
    }
    for (int attempt = 0; attempt < 4; ++attempt) {
        int nearest = -1;
        for (int i = from; i < to; ++i)
            if (gaps[i - from] < kInfinity && (nearest < 0 || gaps[i - from] < gaps[nearest - from])) nearest = i;
        if (nearest < 0) break;
        gaps[nearest - from] = kInfinity;
        const double offset = counted(nearest);
        if (offset != kNone && std::isfinite(offset)) return std::fabs(offset);
    }
    return kInfinity;
}

void ShowCheckMiss(double miss) {
    MessageBoxGB2312(Utf8ToAnsi(ondrava::FormatC("反算超限 %8.3f", miss)).c_str(), MB_OK);
}

} // namespace

namespace ondrava {

void ProjectPointOnElement(ROAD_ELEMENT element, double x, double y, double* along, double* offset,
                           double tolerance) {
    const Foot foot = FootOnSpiral(
        MakeCurveFrame(element.Length, element.StartRadius, element.EndRadius, tolerance, element.N, element.E,
                       element.Azimuth),
        x, y, RunOn{});
    *along = foot.along;
    *offset = foot.offset;
}

} // namespace ondrava

int CRoute::InverseComputePoint(INVERSE_RESULT* out, COORDINATE point, double from, double to, double tolerance,
                                ElementSearch search) const {
    if ((flags & 0xF0) == 0) return InverseComputeOnElements(out, point, from, to, tolerance, search);
    return InverseComputeByWalking(out, point, from, to, tolerance, search);
}

int CRoute::InverseComputeOnElements(INVERSE_RESULT* out, COORDINATE point, double from, double to,
                                     double tolerance, ElementSearch search) const {
    if (out == nullptr) return -1;
    INVERSE_RESULT result{-1, -kNone, kNone, 0.0, 0.0};
    *out = result;
    if (from > to) std::swap(from, to);
    CElementTable& table = ElementTable();
    const int count = table.Count();
    if (count == 0) return -1;
    if (!table.Complete()) return -3;

    const double x = point.X, y = point.Y;
    const double routeStart = table.Start(0);
    const double low = from - kWindowTolerance, high = to + kWindowTolerance;
    auto inWindow = [&](double chainage) { return chainage >= low && chainage <= high; };
    // Until the result holds a chainage on the route, any candidate replaces it.
    auto holdsChainage = [&] { return result.Mile >= routeStart; };
    auto offer = [&](int index, double chainage, double offset) {
        if (!inWindow(chainage)) return;
        if (std::fabs(offset) < std::fabs(result.Offset) || !holdsChainage())
            result = {index, chainage, offset, offset < 0.0 ? 270.0 : 90.0, 0.0};
    };
    // Every foot counted has settled (on a spiral, to a step below kFootStep), so a result this near
    // the centre line is the point's own foot to within that step.
    auto done = [&] { return std::fabs(result.Offset) < kOnCentreLine && holdsChainage(); };
    // The foot on element index, when it lies on the element (1 cm beyond its ends allowed) and in
    // the window.
    auto footCounts = [&](int index, double* chainage, double* offset) {
        const Foot foot = FootOnElement(table, index, x, y, tolerance);
        const double start = table.Start(index);
        *chainage = start + foot.along;
        *offset = foot.offset;
        return foot.found && *chainage > start - 0.01 && *chainage < table.End(index) + 0.01 &&
               inWindow(*chainage);
    };

    if (table.Start(0) > high) { // the walk stops at once
        *out = result;
        return result.Index;
    }
    bool stopped = false;
    if (!(table.End(0) < low)) {
        // Element 0 also answers for points before the route start, along its start tangent.
        const ROAD_ELEMENT& first = table.Element(0);
        const Foot foot = FootOnTangent(table.Frame(0, tolerance), x, y);
        if (foot.along < kLengthTolerance) offer(0, table.Start(0) + foot.along, foot.offset);
        if (table.Frame(0, tolerance).kind == CurveFrame::Kind::Line) {
            // Before the start the same tangent; beyond the end as the next element runs on.
            const Foot onElement = FootOnElement(table, 0, x, y, tolerance);
            if (onElement.along <= first.Length + 0.01)
                offer(0, table.Start(0) + onElement.along, onElement.offset);
        } else {
            double chainage, offset;
            if (footCounts(0, &chainage, &offset)) offer(0, chainage, offset);
        }
        stopped = done();
    }

    // Which elements may be passed over. Those that cannot beat the result held so far, clearly.
    // And those farther than `bound`: the offset of a candidate the walk is sure to meet (found first
    // on the elements nearest the point), or the centre-line stop if larger. Until the walk meets
    // that candidate such an element could only hold the result for a while; it never keeps it, nor
    // stops the walk. That holds while the result is none yet or lies on the route: a foot before
    // the route start gives way to any later candidate, so then every element is tried. Elements so
    // near the route start that a foot could lie before it are tried as well.
    const bool pruned = search == ElementSearch::Pruned && table.Ordered();
    const int firstIndex = pruned ? std::max(1, table.FirstEndingFrom(low)) : 1;
    double bound = std::numeric_limits<double>::infinity();
    if (pruned && !stopped) {
        bound = ProbeBound(table, firstIndex, x, y, tolerance, [&](int index) {
            const double start = table.Start(index);
            if (index < 1 || start > high || table.Element(index).Length < 0.002 || table.End(index) < low)
                return kNone;
            double chainage, offset;
            return footCounts(index, &chainage, &offset) ? offset : kNone;
        });
        bound = std::max(bound, kOnCentreLine);
    }
    const double mayPassFrom = routeStart + 0.01;
    auto passOver = [&](auto farther, double start) {
        if (holdsChainage() && farther(std::fabs(result.Offset), false)) return true;
        return (result.Index < 0 || holdsChainage()) && start >= mayPassFrom && farther(bound, true);
    };

    for (int index = firstIndex; !stopped && index < count; ++index) {
        if (pruned && index % CElementTable::kBlockSize == 0) {
            const int last = std::min(count, index + CElementTable::kBlockSize) - 1;
            const int block = index / CElementTable::kBlockSize;
            if (table.Start(last) <= high &&
                passOver([&](double limit, bool strictly) {
                    return BlockFartherThan(table, block, x, y, limit, strictly, tolerance);
                }, table.Start(index))) {
                index = last;
                continue;
            }
        }
        const ROAD_ELEMENT& element = table.Element(index);
        const double start = table.Start(index);
        if (start > high) {
            stopped = true;
            break;
        }
        const double length = element.Length;
        if (length < 0.002 || table.End(index) < low) continue;
        if (pruned && passOver([&](double limit, bool strictly) {
                return ElementFartherThan(table, index, x, y, limit, strictly, tolerance);
            }, start))
            continue;

        // A kink where the element meets the one before: its start point is a candidate of its own.
        if (Kinked(table.Shape(index - 1, tolerance).endAzimuth, element.Azimuth) && start > low &&
            start <= high) {
            const DistanceAzimuth polar = ComputeDistanceAzimuth(x - element.N, y - element.E);
            if (polar.distance < std::fabs(result.Offset)) {
                const double angle = ReduceAzimuth(polar.azimuth - element.Azimuth);
                result = {index, start, angle > 180.0 ? -polar.distance : polar.distance, angle, 0.0};
            }
        }
        double chainage, offset;
        if (footCounts(index, &chainage, &offset)) offer(index, chainage, offset);
        stopped = done();
    }

    if (!stopped) {
        // Beyond the end, along the last element's end tangent.
        const ondrava::ElementShape& last = table.Shape(count - 1, tolerance);
        const DistanceAzimuth polar = ComputeDistanceAzimuth(x - last.endX, y - last.endY);
        const double turn = (polar.azimuth - last.endAzimuth) * kDegree;
        const double a = polar.distance * std::cos(turn), s = polar.distance * std::sin(turn);
        const double chainage = table.End(count - 1) + a;
        const bool heldInWindow = inWindow(result.Mile) && (result.Angle == 90.0 || result.Angle == 270.0);
        if (inWindow(chainage) && std::fabs(s) < std::fabs(result.Offset) && a > 0.0 && !heldInWindow)
            result = {count - 1, chainage, s, s < 0.0 ? 270.0 : 90.0, 0.0};
    }
    *out = result;
    return result.Index;
}

int CRoute::InverseComputeByWalking(INVERSE_RESULT* out, COORDINATE point, double from, double to,
                                    double tolerance, ElementSearch search) const {
    if (out == nullptr) return -1;
    INVERSE_RESULT result{-1, 0.0, kNone, 0.0, 0.0};
    *out = result;
    if (from > to) std::swap(from, to);
    CElementTable& table = ElementTable();
    const int count = table.Count();
    if (count == 0) return -1;
    if (!table.Complete()) return -3;

    const double x = point.X, y = point.Y;
    double windowEnd = to;
    // The foot on element index, when it lies on the element and in the window as it stands.
    auto footCounts = [&](int index, double* chainage, double* offset) {
        const Foot foot = FootOnElement(table, index, x, y, tolerance);
        const double length = table.Element(index).Length;
        *chainage = table.Start(index) + foot.along;
        *offset = foot.offset;
        return foot.found && foot.along >= -kWindowTolerance && foot.along <= length + kWindowTolerance &&
               *chainage >= from - kWindowTolerance && *chainage <= windowEnd + kWindowTolerance;
    };

    // As in the per-element method: the foot is not sought on elements that cannot beat the result so
    // far, or cannot come within a candidate offset the walk is sure to meet. They still widen the
    // window as the plain walk's do.
    const bool ordered = search == ElementSearch::Pruned && table.Ordered();
    const int firstIndex = ordered ? table.FirstEndingFrom(from - kWindowTolerance) : 0;
    double bound = std::numeric_limits<double>::infinity();
    if (ordered) {
        bound = ProbeBound(table, firstIndex, x, y, tolerance, [&](int index) {
            const double start = table.Start(index), end = table.End(index);
            if ((index > 0 && table.Element(index).Length < 0.01) || start > to + kWindowTolerance ||
                end < from - kWindowTolerance)
                return kNone;
            double chainage, offset;
            return footCounts(index, &chainage, &offset) ? offset : kNone;
        });
    }
    auto passOver = [&](auto farther) {
        return farther(std::fabs(result.Offset), false) || farther(bound, true);
    };

    bool blockPassedOver = false; // the whole block of the element is too far
    for (int index = firstIndex; index < count; ++index) {
        if (ordered && (index % CElementTable::kBlockSize == 0 || index == firstIndex)) {
            const int block = index / CElementTable::kBlockSize;
            blockPassedOver = passOver([&](double limit, bool strictly) {
                return BlockFartherThan(table, block, x, y, limit, strictly, tolerance);
            });
        }
        const ROAD_ELEMENT& element = table.Element(index);
        const double start = table.Start(index), end = table.End(index), length = element.Length;
        if (index > 0 && length < 0.01) continue;
        if (start > windowEnd + kWindowTolerance) {
            if (ordered) break; // and so do all after it
            continue;
        }
        if (end < from - kWindowTolerance) continue;
        if (end > windowEnd) windowEnd = end;
        if (ordered && (blockPassedOver || passOver([&](double limit, bool strictly) {
                            return ElementFartherThan(table, index, x, y, limit, strictly, tolerance);
                        })))
            continue;
        double chainage, offset;
        if (footCounts(index, &chainage, &offset) && std::fabs(offset) < std::fabs(result.Offset))
            result = {index, chainage, offset, 90.0, 0.0};
    }
    if (result.Offset < 0.0 && result.Angle < 180.0) result.Angle += 180.0;
    if (result.Offset == kNone) return -1;

    // Forward check just past the chainage found.
    COORDINATE check;
    if (ComputeCoordinate(&check, std::fabs(result.Offset), result.Angle, result.Mile + 0.002, tolerance) >= 0) {
        result.Miss = std::hypot(check.X - x, check.Y - y);
        if (result.Miss > kCheckLimit && ondrava::IsUiThread()) ShowCheckMiss(result.Miss);
    }
    *out = result;
    return result.Index;
}

int CRoute::ComputeChainageOffset(double* chainage, double* offset, COORDINATE point, double from, double to) const {
    INVERSE_RESULT result;
    const int found = InverseComputePoint(&result, point, from, to, kLengthTolerance);
    if (found >= 0) {
        if (chainage != nullptr) *chainage = result.Mile;
        if (offset != nullptr) *offset = result.Offset;
    }
    return found;
}

int CRoute::ComputeChainageOffsetIterative(double x, double y, double* chainage, double* offset) const {
    const CElementTable& table = ElementTable();
    const int count = table.Count();
    if (count == 0) return 0;
    if (!table.Complete()) return -3;

    // From the element start nearest to the point (the first of equals).
    double c = kNone, d = kNone, beta = 0.0, tau = 0.0;
    for (int i = 0; i < count; ++i) {
        const ROAD_ELEMENT& element = table.Element(i);
        const DistanceAzimuth polar = ComputeDistanceAzimuth(x - element.N, y - element.E);
        if (polar.distance < d) {
            c = table.Start(i);
            d = polar.distance;
            beta = polar.azimuth;
            tau = element.Azimuth;
        }
    }
    if (d == kNone) return 0;

    for (int i = 0; i < kMostSteps; ++i) {
        const double step = d * std::cos((beta - tau) * kDegree);
        c += step;
        COORDINATE on;
        const int found = ComputeCoordinate(&on, 0.0, 90.0, c, kLengthTolerance);
        if (found < 0) return found == -3 ? -3 : 0;
        const DistanceAzimuth polar = ComputeDistanceAzimuth(x - on.X, y - on.Y);
        d = polar.distance;
        beta = polar.azimuth;
        tau = on.Z;
        if (std::fabs(step) < kLengthTolerance) {
            double angle = beta - tau;
            if (angle < 0.0) angle += 360.0;
            if (chainage != nullptr) *chainage = c;
            if (offset != nullptr) *offset = angle > 180.0 ? -d : d;
            return 1;
        }
    }
    return 0;
}
