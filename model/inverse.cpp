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
#include <utility>

using ondrava::CElementTable;
using ondrava::ComputeDistanceAzimuth;
using ondrava::DistanceAzimuth;
using ondrava::ElementSearch;
using ondrava::kLengthTolerance;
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

struct Foot {
    double along;
    double offset;
};

// Distance along the element's start tangent and offset to its right.
Foot FootOnTangent(const ROAD_ELEMENT& element, double x, double y) {
    const DistanceAzimuth polar = ComputeDistanceAzimuth(x - element.N, y - element.E);
    const double turn = (polar.azimuth - element.Azimuth) * kDegree;
    return {polar.distance * std::cos(turn), polar.distance * std::sin(turn)};
}

// The foot on a straight, an arc or a spiral.
Foot FootOnElement(const ROAD_ELEMENT& element, double x, double y, double tolerance) {
    switch (ondrava::ElementType(element.StartRadius, element.EndRadius)) {
    case 'Z':
        return FootOnTangent(element, x, y);
    case 'Y': {
        const ondrava::ArcProjection p = ondrava::ProjectPointOnArcFromStart(
            {x, y}, {element.N, element.E}, element.Azimuth, element.StartRadius, element.Length);
        return {p.along, p.offset};
    }
    default: {
        Foot foot;
        ondrava::ProjectPointOnElement(element, x, y, &foot.along, &foot.offset, tolerance);
        return foot;
    }
    }
}

// Whether element index, wherever its foot or start, lies too far from (x, y) to come closer than
// `best`.
bool CannotBeat(CElementTable& table, int index, double x, double y, double best, double tolerance) {
    const ondrava::ElementShape& shape = table.Shape(index, tolerance);
    return std::hypot(x - shape.midX, y - shape.midY) - shape.reach >= best;
}

void ShowCheckMiss(double miss) {
    MessageBoxGB2312(Utf8ToAnsi(ondrava::FormatC("反算超限 %8.3f", miss)).c_str(), MB_OK);
}

} // namespace

namespace ondrava {

void ProjectPointOnElement(ROAD_ELEMENT element, double x, double y, double* along, double* offset,
                           double tolerance) {
    *along = kNone;
    *offset = kNone;
    const double length = element.Length;
    const double startCurvature = Curvature(element.StartRadius), endCurvature = Curvature(element.EndRadius);
    const PlanePoint start{element.N, element.E};

    // First guess: the foot on the arc of the mean curvature through both ends, or on the chord.
    COORDINATE end;
    ComputeElementPoint(&end, element, length, tolerance);
    const DistanceAzimuth chord = ComputeDistanceAzimuth(end.X - start.x, end.Y - start.y);
    const double meanCurvature = (startCurvature + endCurvature) / 2.0;
    double s = 0.0;
    PlanePoint centre;
    if (meanCurvature != 0.0 && chord.distance <= 2.0 / std::fabs(meanCurvature) &&
        ComputeArcCenter(start, {end.X, end.Y}, 1.0 / meanCurvature, false, centre)) {
        const double radius = 1.0 / meanCurvature;
        const double startAzimuth = ComputeDistanceAzimuth(start.x - centre.x, start.y - centre.y).azimuth +
                                    (radius > 0.0 ? 90.0 : -90.0);
        s = ProjectPointOnArc({x, y}, radius, startAzimuth, centre, length).along;
    } else {
        const double c = std::cos(chord.azimuth * kDegree), n = std::sin(chord.azimuth * kDegree);
        s = std::clamp((x - start.x) * c + (y - start.y) * n, 0.0, std::max(length, 0.0));
    }
    if (!std::isfinite(s)) return;

    // Newton steps: a point at distance d from the foot Q, ψ off the normal on its side, lies
    // ψ/(1/d - κ) along an osculating circle of curvature κ (positive when it bends towards the point).
    const double slope = length >= kLengthTolerance ? (endCurvature - startCurvature) / length : 0.0;
    for (int i = 0; i < kMostSteps; ++i) {
        COORDINATE q;
        ComputeElementPoint(&q, element, s, tolerance);
        const double dx = x - q.X, dy = y - q.Y;
        const DistanceAzimuth toPoint = ComputeDistanceAzimuth(dx, dy);
        const double d = toPoint.distance;
        const double delta = ReduceAzimuth(toPoint.azimuth - q.Z);
        const double signedD = delta > 180.0 ? -d : d;
        const double tau = q.Z * kDegree;
        if (d < kLengthTolerance || std::fabs(std::cos(tau) * dx + std::sin(tau) * dy) < 0.005) {
            *along = s;
            *offset = signedD;
            return;
        }
        double step;
        if (d < 0.5) {
            step = d * std::cos(delta * kDegree);
        } else {
            const bool right = delta < 180.0;
            const double psi = (right ? 90.0 - delta : delta - 270.0) * kDegree;
            // Beyond the ends the element runs on straight.
            const double curvature = s >= 0.0 && s <= length ? startCurvature + slope * s : 0.0;
            const double denominator = 1.0 / d - (right ? curvature : -curvature);
            step = std::fabs(denominator) > 1e-12 ? psi / denominator : d * std::cos(delta * kDegree);
        }
        s += step;
        if (!std::isfinite(s)) return;
        if (s > 2.0 * length + 0.01 || s < -length - 0.01) { // far off the element: the caller rejects it
            *along = s;
            *offset = signedD;
            return;
        }
    }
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
    const double routeStart = GetStartChainage();
    const double low = from - kWindowTolerance, high = to + kWindowTolerance;
    auto inWindow = [&](double chainage) { return chainage >= low && chainage <= high; };
    // Until the result holds a chainage on the route, any candidate replaces it.
    auto holdsChainage = [&] { return result.Mile >= routeStart; };
    auto offer = [&](int index, double chainage, double offset) {
        if (!inWindow(chainage)) return;
        if (std::fabs(offset) < std::fabs(result.Offset) || !holdsChainage())
            result = {index, chainage, offset, offset < 0.0 ? 270.0 : 90.0, 0.0};
    };
    auto done = [&] { return std::fabs(result.Offset) < kOnCentreLine && holdsChainage(); };
    auto footCandidate = [&](int index) {
        const ROAD_ELEMENT& element = table.Element(index);
        const Foot foot = FootOnElement(element, x, y, tolerance);
        const double start = table.Start(index), chainage = start + foot.along;
        if (chainage > start - 0.01 && chainage < table.End(index) + 0.01) offer(index, chainage, foot.offset);
    };

    const bool pruned = search == ElementSearch::Pruned;
    if (table.Start(0) > high) { // the walk stops at once
        *out = result;
        return result.Index;
    }
    bool stopped = false;
    if (!(table.End(0) < low)) {
        // Element 0 also answers for points before the route start, along its start tangent.
        const ROAD_ELEMENT& first = table.Element(0);
        const Foot foot = FootOnTangent(first, x, y);
        if (foot.along < kLengthTolerance) offer(0, table.Start(0) + foot.along, foot.offset);
        if (ondrava::ElementType(first.StartRadius, first.EndRadius) == 'Z') {
            const double length = first.Length;
            if (foot.along <= length + 0.01) offer(0, table.Start(0) + foot.along, foot.offset);
        } else {
            footCandidate(0);
        }
        stopped = done();
    }

    int index = pruned && table.Ordered() ? std::max(1, table.FirstEndingFrom(low)) : 1;
    for (; !stopped && index < count; ++index) {
        const ROAD_ELEMENT& element = table.Element(index);
        const double start = table.Start(index);
        if (start > high) {
            stopped = true;
            break;
        }
        const double length = element.Length;
        if (length < 0.002 || table.End(index) < low) continue;
        if (pruned && holdsChainage() && CannotBeat(table, index, x, y, std::fabs(result.Offset), tolerance))
            continue;

        // A kink where the element meets the one before: its start point is a candidate of its own.
        const double before = table.Shape(index - 1, tolerance).endAzimuth;
        const double kink = std::fabs(element.Azimuth - before);
        if (kink >= kLengthTolerance && std::fabs(kink - 360.0) >= kLengthTolerance && start > low &&
            start <= high) {
            const DistanceAzimuth polar = ComputeDistanceAzimuth(x - element.N, y - element.E);
            if (polar.distance < std::fabs(result.Offset)) {
                const double angle = ReduceAzimuth(polar.azimuth - element.Azimuth);
                result = {index, start, angle > 180.0 ? -polar.distance : polar.distance, angle, 0.0};
            }
        }
        footCandidate(index);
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
    const bool ordered = search == ElementSearch::Pruned && table.Ordered();
    double windowEnd = to;
    for (int index = ordered ? table.FirstEndingFrom(from - kWindowTolerance) : 0; index < count; ++index) {
        const ROAD_ELEMENT& element = table.Element(index);
        const double start = table.Start(index), end = table.End(index), length = element.Length;
        if (index > 0 && length < 0.01) continue;
        if (start > windowEnd + kWindowTolerance) {
            if (ordered) break; // and so do all after it
            continue;
        }
        if (end < from - kWindowTolerance) continue;
        // An element that would widen the window is always tried, so the window grows as in the walk.
        if (ordered && end <= windowEnd && CannotBeat(table, index, x, y, std::fabs(result.Offset), tolerance))
            continue;
        if (end > windowEnd) windowEnd = end;
        const Foot foot = FootOnElement(element, x, y, tolerance);
        const double chainage = start + foot.along;
        if (foot.along >= -kWindowTolerance && foot.along <= length + kWindowTolerance &&
            chainage >= from - kWindowTolerance && chainage <= windowEnd + kWindowTolerance &&
            std::fabs(foot.offset) < std::fabs(result.Offset))
            result = {index, chainage, foot.offset, 90.0, 0.0};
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
