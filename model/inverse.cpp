// The foot of a plane point on one line element: on a straight, on an arc and, by Newton steps, on a
// spiral, with the run-on beyond the element's ends.

#include "model/inverse.h"

#include "model/alignment.h"
#include "model/alignment_math.h"

#include <algorithm>
#include <cmath>

using ondrava::CElementTable;
using ondrava::CurveFrame;
using ondrava::CurvePoint;
using ondrava::CurveFramePoint;
using ondrava::ComputeDistanceAzimuth;
using ondrava::DistanceAzimuth;
using ondrava::ElementFoot;
using ondrava::kFootStep;
using ondrava::Kinked;
using ondrava::kNoValue;
using ondrava::kLengthTolerance;
using ondrava::kPi;
using ondrava::PlanePoint;
using ondrava::alignment::Curvature;
using ondrava::alignment::kDegree;
using ondrava::alignment::ReduceAzimuth;

namespace {

constexpr int kMostSteps = 100;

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
ElementFoot FootOnCircle(double a, double b, double curvature) {
    if (curvature == 0.0) return {a, b};
    const double turn = std::atan2(a * curvature, 1.0 - b * curvature);
    const double half = std::sin(turn / 2.0);
    // The offset square to the circle's direction there, with 1 - cos written so as not to cancel.
    return {turn / curvature, b * std::cos(turn) - a * std::sin(turn) + 2.0 * half * half / curvature};
}

// The foot of (x, y) on a spiral by Newton steps; see ProjectPointOnElement.
ElementFoot FootOnSpiral(const CurveFrame& frame, double x, double y, RunOn runOn) {
    const ElementFoot none{kNoValue, kNoValue, false};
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

} // namespace

namespace ondrava {

// Distance along the element's start tangent and offset to its right: d cos(β - τ) and d sin(β - τ)
// for the distance d and direction β from the start, τ the start azimuth, worked out on the very
// direction the forward computation lays the element out along.
ElementFoot FootOnTangent(const CurveFrame& frame, double x, double y) {
    double cosine = frame.cosine, sine = frame.sine;
    if (frame.kind != CurveFrame::Kind::Line) { // the frame turns into the clothoid's own
        cosine = std::cos(frame.azimuth0 * kDegree);
        sine = std::sin(frame.azimuth0 * kDegree);
    }
    const double dx = x - frame.x0, dy = y - frame.y0;
    return {dx * cosine + dy * sine, dy * cosine - dx * sine};
}

// The foot on element `index`: a straight, an arc or a spiral, as the forward computation lays the
// element out, and beyond its ends as RunOnOf has it.
ElementFoot FootOnElement(CElementTable& table, int index, double x, double y, double tolerance) {
    const CurveFrame& frame = table.Frame(index, tolerance);
    const double length = frame.length;
    switch (frame.kind) {
    case CurveFrame::Kind::Line: {
        const ElementFoot foot = FootOnTangent(frame, x, y);
        if (!(foot.along > length || foot.along < 0.0)) return foot;
        const RunOn runOn = RunOnOf(table, index, tolerance, RunOn{});
        if (foot.along < 0.0)
            return runOn.before == 0.0 ? foot : FootOnCircle(foot.along, foot.offset, runOn.before);
        if (runOn.after == 0.0) return foot;
        const ElementFoot beyond = FootOnCircle(foot.along - length, foot.offset, runOn.after);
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
        const ElementFoot beyond = FootOnCircle(dx * std::cos(tau) + dy * std::sin(tau),
                                         dy * std::cos(tau) - dx * std::sin(tau), after);
        if (!(beyond.along >= 0.0)) return {p.along, p.offset};
        return {length + beyond.along, beyond.offset};
    }
    default:
        return FootOnSpiral(frame, x, y, RunOnOf(table, index, tolerance, RunOn{}));
    }
}

// Whether no element under the node has a foot of (x, y) that the inverse computation counts. Every
// point Q of the node lies within its circle, of reach r round c, so seen from a point at distance
// D > r from c the direction to the point from Q lies within asin(r / D) of the direction from c. A
// counted foot has that direction square to the tangent at Q (within the widening the node's spread
// holds), so none exists where the angle between the direction from c and the node's direction stays
// off 90° by more than the spread and asin(r / D) together. Points nearer than 1 to the circle are
// left to the other tests: there the direction to the foot is not known well enough.
bool HoldsNoFoot(const BlockShape& node, double x, double y) {
    if (!node.directed) return false;
    const double vx = x - node.x, vy = y - node.y;
    const double distance = std::sqrt(vx * vx + vy * vy), reach = node.reach;
    const double size = std::fabs(x) + std::fabs(y) + std::fabs(node.x) + std::fabs(node.y);
    if (!(distance - reach >= 1.0 + 1e-6 * size)) return false;
    // distance × cos asin(r / D) and the distance times cos and sin of the angle to the direction.
    const double aside = std::sqrt((distance - reach) * (distance + reach));
    const double along = std::fabs(vx * node.dirX + vy * node.dirY);
    const double margin = 1e-9 * (distance + size);
    // The spread and asin(r / D) together stay below 90°, and the angle off 90° exceeds them.
    return node.spreadCos * aside - node.spreadSin * reach > margin &&
           along > node.spreadSin * aside + node.spreadCos * reach + margin;
}

void ProjectPointOnElement(ROAD_ELEMENT element, double x, double y, double* along, double* offset,
                           double tolerance) {
    const ElementFoot foot = FootOnSpiral(
        MakeCurveFrame(element.Length, element.StartRadius, element.EndRadius, tolerance, element.N, element.E,
                       element.Azimuth),
        x, y, RunOn{});
    *along = foot.along;
    *offset = foot.offset;
}

} // namespace ondrava

