#include "tools/ovate_curve.h"

#include "model/alignment.h"
#include "model/route.h"
#include "platform/number_text.h"

#include <cmath>
#include <initializer_list>

namespace ondrava {
namespace {

// Values beyond this (metres) are no survey data: they give no result rather than overflow.
constexpr double kLargestValue = 1e9;
// Shorter elements are left out of the trace.
constexpr double kShortest = 0.001;

bool Usable(double value) {
    return std::isfinite(value) && std::fabs(value) <= kLargestValue;
}

bool AllUsable(const OvateCurveInput& v) {
    for (double value :
         {v.start.x, v.start.y, v.jd1.x, v.jd1.y, v.jd2.x, v.jd2.y, v.end.x, v.end.y, v.spiral1,
          v.startRadius, v.radius1, v.spiral2, v.radius2, v.spiral3, v.endRadius, v.arc1, v.arc2})
        if (!Usable(value)) return false;
    return true;
}

// The angle a spiral turns from radius `from` to `to` (0: a tangent) over `length`, in radians.
double SpiralTurn(double length, double from, double to) {
    const double start = from < kShortest ? 0.0 : 1.0 / from;
    const double end = to < kShortest ? 0.0 : 1.0 / to;
    return length * (start + end) / 2.0;
}

ROAD_ELEMENT Element(double length, double startRadius, double endRadius) {
    ROAD_ELEMENT element{};
    element.Length = length;
    element.StartRadius = startRadius;
    element.EndRadius = endRadius;
    return element;
}

std::string Cell(double value) {
    return FormatShownC("%8.4f", value);
}

} // namespace

const char* OvateCurveMessage(OvateCurveStatus status) {
    switch (status) {
    case OvateCurveStatus::kZeroRadius1:
        return "圆1的半径为0";
    case OvateCurveStatus::kZeroRadius2:
        return "圆2的半径为0";
    case OvateCurveStatus::kCannotDecompose:
        return "曲线不能分解，请检查数据。";
    case OvateCurveStatus::kDone:
        break;
    }
    return "";
}

std::string OvateCurveRows(const OvateCurveInput& v, PlanePoint njd1, PlanePoint njd2) {
    const std::string tab = "\t";
    std::string text = Cell(njd1.x) + tab + Cell(njd1.y) + tab + (v.spiral1 > 0.0 ? Cell(v.spiral1) : "") +
                       tab + Cell(v.radius1) + tab + Cell(v.spiral2) + tab +
                       (v.startRadius > kShortest ? Cell(v.startRadius) : "") + tab + Cell(v.radius2) +
                       "\r\n";
    text += Cell(njd2.x) + tab + Cell(njd2.y) + tab + tab + Cell(v.radius2) + tab +
            (v.spiral3 > 0.0 ? Cell(v.spiral3) : "") + tab + tab +
            (v.endRadius > kShortest ? Cell(v.endRadius) : "") + "\r\n";
    return text;
}

OvateCurveResult ComputeOvateCurve(const OvateCurveInput& input) {
    OvateCurveResult result;
    OvateCurveInput& v = result.values;
    v = input;
    for (double* value :
         {&v.spiral1, &v.spiral2, &v.spiral3, &v.startRadius, &v.radius1, &v.radius2, &v.endRadius})
        *value = std::fabs(*value);
    if (v.singleJd) v.jd2 = v.jd1;
    if (!AllUsable(v)) return result;
    if (v.radius1 < kShortest) {
        result.status = OvateCurveStatus::kZeroRadius1;
        return result;
    }
    if (v.radius2 < kShortest) {
        result.status = OvateCurveStatus::kZeroRadius2;
        return result;
    }

    // The turn between the tangents, negative to the left.
    const double alpha1 = ComputeDistanceAzimuth(v.jd1.x - v.start.x, v.jd1.y - v.start.y).azimuth;
    const double alpha2 = ComputeDistanceAzimuth(v.end.x - v.jd2.x, v.end.y - v.jd2.y).azimuth;
    double turn = alpha2 - alpha1;
    if (turn < 0.0) turn += 360.0;
    if (turn > 180.0) turn -= 360.0;
    const double sinTurn = std::sin(turn * kPi / 180.0);
    if (std::fabs(sinTurn) < kAngleTolerance) return result;

    // What the arcs turn after the spirals; the middle spiral turns also between equal radii.
    const double arcsTurn = std::fabs(turn) * kPi / 180.0 - SpiralTurn(v.spiral1, v.startRadius, v.radius1) -
                            SpiralTurn(v.spiral2, v.radius1, v.radius2) -
                            SpiralTurn(v.spiral3, v.radius2, v.endRadius);
    if (v.arc1Given)
        v.arc2 = v.radius2 * (arcsTurn - v.arc1 / v.radius1);
    else
        v.arc1 = v.radius1 * (arcsTurn - v.arc2 / v.radius2);
    if (v.arc1 < -kShortest || v.arc2 < -kShortest) return result;

    // The curve from JD1 along the entry tangent, on a scratch route of its own.
    CRoute route(nullptr);
    const double sense = turn < 0.0 ? -1.0 : 1.0;
    const ROAD_ELEMENT elements[] = {
        Element(v.spiral1, v.startRadius, v.radius1), Element(v.arc1, v.radius1, v.radius1),
        Element(v.spiral2, v.radius1, v.radius2),     Element(v.arc2, v.radius2, v.radius2),
        Element(v.spiral3, v.radius2, v.endRadius),
    };
    for (ROAD_ELEMENT element : elements) {
        if (!(element.Length > kShortest)) continue;
        element.StartRadius *= sense;
        element.EndRadius *= sense;
        if (route.AddRecord(RK_SECTIONS, element) < 0) return result;
    }
    ROAD_ELEMENT first{};
    if (route.GetElement(&first, 0) != 1) return result;
    first.N = v.jd1.x;
    first.E = v.jd1.y;
    first.Azimuth = alpha1;
    if (route.SetElement(0, -1, first) != 1 || route.RecomputeElementStarts(kShortest, 0) != 1) return result;

    // Moved along the entry tangent by the signed distance that puts its end on the exit tangent:
    // the end lies `offset` to the left of the exit tangent, and a step t along the entry tangent
    // moves it t sin(turn) further left.
    COORDINATE end{};
    if (route.ComputeCoordinate(&end, 0.0, 90.0, route.GetEndChainage(), kShortest) < 0) return result;
    const DistanceAzimuth toEnd = ComputeDistanceAzimuth(end.X - v.jd2.x, end.Y - v.jd2.y);
    const double offset = toEnd.distance * std::cos((toEnd.azimuth - alpha2 + 90.0) * kPi / 180.0);
    const PlanePoint shift = DistanceAzimuthToDelta(-offset / sinTurn, alpha1);
    first.N = v.jd1.x + shift.x;
    first.E = v.jd1.y + shift.y;
    if (route.SetElement(0, -1, first) != 1 || route.RecomputeElementStarts(kShortest, 0) != 1) return result;

    // The tangent where arc 2 begins meets both tangents at the normalised points.
    COORDINATE middle{};
    if (route.ComputeCoordinate(&middle, 0.0, 90.0, v.spiral1 + v.arc1 + v.spiral2, kShortest) < 0)
        return result;
    const PlanePoint m{middle.X, middle.Y};
    const PlanePoint delta = DistanceAzimuthToDelta(100.0, middle.Z);
    const PlanePoint q{m.x + delta.x, m.y + delta.y};
    PlanePoint njd1, njd2;
    if (IntersectLinesByPointsEx(v.start, v.jd1, m, q, njd1) == 0 ||
        IntersectLinesByPointsEx(v.jd2, v.end, m, q, njd2) == 0)
        return result;
    for (double value : {njd1.x, njd1.y, njd2.x, njd2.y, v.arc1, v.arc2})
        if (!Usable(value)) return result;
    result.curveStart = {first.N, first.E};
    result.njd1 = njd1;
    result.njd2 = njd2;

    result.a1 = ComputeSpiralParameter(v.startRadius, v.radius1, v.spiral1);
    result.a2 = ComputeSpiralParameter(v.radius1, v.radius2, v.spiral2);
    result.a3 = ComputeSpiralParameter(v.radius2, v.endRadius, v.spiral3);
    result.text = OvateCurveRows(v, result.njd1, result.njd2);
    result.status = OvateCurveStatus::kDone;
    return result;
}

} // namespace ondrava
