// Structures: the corners of culverts, passages and overpasses, the points of wing walls and the toe
// points of cone slopes, placed from the route by the forward computation.

#include "model/geometry.h"
#include "model/route.h"

#include <cmath>

using ondrava::ComputeDistanceAzimuth;
using ondrava::DistanceAzimuth;
using ondrava::DistanceAzimuthToDelta;
using ondrava::PlanePoint;

namespace {

constexpr double kDegree = ondrava::kPi / 180.0;
// Structures are placed with the project's series tolerance.
constexpr double kForwardTolerance = ondrava::kLengthTolerance;
// A cone slope is divided into this many parts when the record gives none.
constexpr float kDefaultDivisions = 10.0f;

// The sine of a skew angle, or 0 when the axis runs along the road. sin 180° is 1.2e-16 in double,
// not 0: without the cut a skew make at 0° or 180° would put its corners 1e16 m away.
double SkewSine(double angle) {
    const double sine = std::sin(angle * kDegree);
    return std::fabs(sine) < ondrava::kAngleTolerance ? 0.0 : sine;
}

// A distance measured square to the main axis, taken along the road.
double AlongRoad(double distance, double skewSine) {
    return skewSine != 0.0 ? distance / skewSine : 0.0;
}

// The main axis as a line: a negative angle turns round once, and one above 180 runs the other way.
double FoldAxisAngle(double angle) {
    if (angle < 0.0) angle += 360.0;
    if (angle > 180.0) angle -= 180.0;
    return angle;
}

void Move(COORDINATE& point, double distance, double azimuth) {
    const PlanePoint delta = DistanceAzimuthToDelta(distance, azimuth);
    point.X = point.X + delta.x;
    point.Y = point.Y + delta.y;
}

// The result carries the point and its elevation only.
COORDINATE* Place(COORDINATE* out, const COORDINATE& point, double elevation) {
    *out = COORDINATE{};
    out->X = point.X;
    out->Y = point.Y;
    out->Z = elevation;
    return out;
}

bool IsConeSlope(int type) {
    return type >= CT_FORWARD_LEFT_CONE && type <= CT_REVERSE_RIGHT_CONE;
}

// Distance from the centre to the point at direction u of the ellipse with semi-axes a (transverse)
// and b (longitudinal) whose axes meet at the angle h: a b sin h / sqrt(a² sin²(h - u) + b² sin² u).
// 0 for a degenerate ellipse (a semi-axis 0, or axes that do not span the plane), where the formula
// is 0 / 0.
double EllipseRadius(double a, double b, double h, double sineH, double u) {
    const double numerator = a * b * sineH;
    if (numerator == 0.0) return 0.0;
    const double p = a * std::sin((h - u) * kDegree);
    const double q = b * std::sin(u * kDegree);
    const double denominator = std::sqrt(p * p + q * q);
    return denominator > 0.0 ? numerator / denominator : 0.0;
}

} // namespace

int CRoute::GetConstruct(CONSTRUCT* out, int index) const {
    if (out == nullptr) return 0;
    *out = CONSTRUCT{};
    if (!GetRecord(RK_CONSTRUCTS, out, index)) return 0;
    const double angle = out->Angle;
    if (std::fabs(angle) < ondrava::kAngleTolerance) out->Angle = 0.0;
    if (out->Type > CT_REVERSE_RIGHT_CONE) out->Type = CT_SLAB_CULVERT;
    if (IsConeSlope(out->Type)) {
        const float divisions = out->Slope;
        if (divisions == 0.0f)
            out->Slope = kDefaultDivisions;
        else if (divisions < 0.0f)
            out->Slope = -divisions;
    }
    return 1;
}

int CRoute::SetConstruct(CONSTRUCT construct, int index, int version) {
    return SetRecord(RK_CONSTRUCTS, construct, index, -1, version);
}

COORDINATE* CRoute::ComputeConstructPoint(COORDINATE* out, int index, int point) const {
    if (out == nullptr) return out;
    *out = COORDINATE{};
    CONSTRUCT construct;
    if (!GetConstruct(&construct, index)) return out;
    if (construct.Type == CT_WING_WALL) return ComputeWingWallPoint(out, construct, point);
    if (IsConeSlope(construct.Type)) return ComputeConeSlopePoint(out, construct, point);

    // Local frame: a along the road side (toward larger chainage), c along the main axis (left
    // negative).
    double a = 0.0;
    double c = 0.0;
    switch (point) {
    case 1:
        a = construct.FrontWidth;
        c = -construct.LeftLength;
        break;
    case 2:
        c = -construct.LeftLength;
        break;
    case 3:
        a = -construct.BackWidth;
        c = -construct.LeftLength;
        break;
    case 4:
        a = construct.FrontWidth;
        c = construct.RightLength;
        break;
    case 5:
        c = construct.RightLength;
        break;
    case 6:
        a = -construct.BackWidth;
        c = construct.RightLength;
        break;
    default:
        break;
    }
    const double angle = construct.Angle;
    if (construct.MakeType == CM_SKEW && SkewSine(angle) != 0.0) {
        // The front and back edges run along the road: each corner slides along the axis.
        // |cos(r - angle)| = |sin angle| >= 1e-7 here, so the tangent stays finite.
        const double r = angle < 180.0 ? 90.0 : 270.0;
        c += a * std::tan((r - angle) * kDegree);
    }

    COORDINATE centre;
    if (ComputeCoordinate(&centre, 0.0, 90.0, construct.Mile, kForwardTolerance) < 0) return out;
    const DistanceAzimuth local = ComputeDistanceAzimuth(a, c);
    Move(centre, local.distance, centre.Z + angle - 90.0 + local.azimuth);
    return Place(out, centre, construct.CenterHeight + construct.Slope * c / 100.0);
}

COORDINATE* CRoute::ComputeConeSlopePoint(COORDINATE* out, CONSTRUCT construct, int k) const {
    if (out == nullptr) return out;
    *out = COORDINATE{};
    const double angle = FoldAxisAngle(construct.Angle);
    double along = construct.BackWidth;
    double h = 90.0; // angle between the road direction and the main axis in the ellipse's frame
    double sineH = 1.0;
    if (construct.MakeType != CM_SQUARE) {
        sineH = SkewSine(angle);
        along = AlongRoad(along, sineH);
        h = angle;
    }
    COORDINATE point;
    if (ComputeCoordinate(&point, construct.FrontWidth, angle, construct.Mile, kForwardTolerance) < 0)
        return out;
    const double base = point.Z + angle - h; // direction of the longitudinal semi-axis
    const double longitudinal = construct.RightLength;
    const int type = construct.Type;
    if (!IsConeSlope(type)) return Place(out, point, construct.CenterHeight);

    const bool forward = type == CT_FORWARD_LEFT_CONE || type == CT_FORWARD_RIGHT_CONE;
    Move(point, forward ? along - longitudinal : along + longitudinal, base);
    if (k < 0) return Place(out, point, construct.CenterHeight);

    const double fraction = k / static_cast<double>(construct.Slope);
    double u = 0.0;
    switch (type) {
    case CT_FORWARD_LEFT_CONE:
        u = (h - 180.0) * fraction + 180.0;
        break;
    case CT_REVERSE_LEFT_CONE:
        u = h * fraction;
        break;
    case CT_FORWARD_RIGHT_CONE:
        u = h * fraction + 180.0;
        break;
    default:
        u = (h - 180.0) * fraction;
        break;
    }
    const double rho = EllipseRadius(construct.LeftLength, longitudinal, h, sineH, u);
    Move(point, rho, u + 180.0 + base);
    return Place(out, point, construct.CenterHeight);
}

COORDINATE* CRoute::ComputeWingWallPoint(COORDINATE* out, CONSTRUCT construct, int k) const {
    if (out == nullptr) return out;
    *out = COORDINATE{};
    const double angle = FoldAxisAngle(construct.Angle);
    COORDINATE point;
    if (ComputeCoordinate(&point, construct.FrontWidth, angle, construct.Mile, kForwardTolerance) < 0)
        return out;
    double along = construct.BackWidth;
    double direction = point.Z;
    if (construct.MakeType == CM_SQUARE)
        direction += angle - 90.0;
    else
        along = AlongRoad(along, SkewSine(angle));
    Move(point, along, direction);
    const double wall = direction + construct.RightLength;
    if (k > 0)
        Move(point, k, wall);
    else if (k < 0)
        Move(point, std::fabs(static_cast<double>(construct.LeftLength)), wall);
    return Place(out, point, construct.CenterHeight);
}
