#include "model/profile.h"

#include "model/geometry.h"
#include "model/route.h"

#include <cmath>

using ondrava::kLengthTolerance;
using ondrava::kNoValue;

namespace {

// A chainage up to this far before the first grade point still counts as inside the profile.
constexpr double kProfileStartTolerance = 0.005;

// 4 decimals: add 5e-5 and cut toward zero (negative elevations are cut the same way).
double RoundElevation(double elevation) {
    return std::trunc((elevation + 5e-5) * 10000.0) / 10000.0;
}

double Grade(double fromMile, double fromElevation, double toMile, double toElevation) {
    return toMile != fromMile ? (toElevation - fromElevation) / (toMile - fromMile) : 0.0;
}

// Which side the elevation design line is taken on for side modes 2 (inside of the curve) and 3
// (outside): the right for a right turn or a straight, by the element at the chainage.
double DesignLineAngleOnCurve(const CRoute& route, double chainage, bool inside) {
    ROAD_ELEMENT element;
    const int index = route.FindElementByChainage(chainage);
    const bool turnsLeft =
        index >= 0 && route.GetElement(&element, index) && (element.StartRadius < 0 || element.EndRadius < 0);
    return inside != turnsLeft ? 90.0 : 270.0;
}

} // namespace

int CRoute::GetGradePoint(GRADE_POINT* out, int index) const {
    return GetRecord(RK_PROFILE_DATAS, out, index);
}

int CRoute::SetGradePoint(int index, int version, GRADE_POINT point) {
    return SetRecord(RK_PROFILE_DATAS, point, index, -1, version);
}

int CRoute::GetVerticalCurve(VERTICAL_CURVE* out, int index) const {
    if (out == nullptr) return 0;
    *out = VERTICAL_CURVE{};
    const int count = GetRecordCount(RK_PROFILE_DATAS);
    if (index < 0 || index >= count) return 0;
    if (count < 2) return 1;
    GRADE_POINT a{};
    GRADE_POINT b{};
    if (index == 0 || index == count - 1) {
        const int first = index == 0 ? 0 : index - 1;
        GetGradePoint(&a, first);
        GetGradePoint(&b, first + 1);
        out->i1 = out->i2 = Grade(a.Mile, a.Elevation, b.Mile, b.Elevation);
        if (index == 0)
            out->D2 = b.Mile - a.Mile;
        else
            out->D1 = b.Mile - a.Mile;
        return 1;
    }
    GRADE_POINT point{};
    GetGradePoint(&a, index - 1);
    GetGradePoint(&point, index);
    GetGradePoint(&b, index + 1);
    SolveVerticalCurve(out, a, point, b, point.Radius);
    return 1;
}

void CRoute::SolveVerticalCurve(VERTICAL_CURVE* out, GRADE_POINT previous, GRADE_POINT point,
                                GRADE_POINT next, double radius) const {
    if (out == nullptr) return;
    *out = VERTICAL_CURVE{};
    const double mile = point.Mile;
    const double elevation = point.Elevation;
    out->i1 = Grade(previous.Mile, previous.Elevation, mile, elevation);
    out->i2 = Grade(mile, elevation, next.Mile, next.Elevation);
    out->omega = out->i2 - out->i1;
    out->D1 = mile - previous.Mile;
    out->D2 = next.Mile - mile;
    if ((flags & 0xF) == 0) {
        const double t = std::fabs(out->omega) * radius / 2.0;
        out->T1 = out->T2 = t;
        out->theta = t;
        if (radius != 0) out->E = t * t / (2.0 * radius);
        return;
    }
    // Directions of travel along the two grades, measured from the elevation axis towards chainage.
    const double theta1 =
        ondrava::ComputeDistanceAzimuth(elevation - previous.Elevation, mile - previous.Mile).azimuth;
    const double theta2 = ondrava::ComputeDistanceAzimuth(next.Elevation - elevation, next.Mile - mile).azimuth;
    const double half = (theta2 - theta1) / 2.0 * ondrava::kPi / 180.0;
    const double tangent = std::fabs(std::tan(half) * radius);
    out->T1 = std::sin(theta1 * ondrava::kPi / 180.0) * tangent;
    out->T2 = std::sin(theta2 * ondrava::kPi / 180.0) * tangent;
    out->theta = theta1;
    out->E = (1.0 / std::cos(half) - 1.0) * radius;
}

int CRoute::ComputeDesignElevation(double chainage, double offset, double* elevation, int mode) const {
    double externalSlope = 0;
    if (elevation != nullptr) {
        if (mode == 3) externalSlope = *elevation;
        *elevation = 0;
    }
    const ondrava::CSectionTable& table = SectionTable();
    const int count = table.GradeCount();
    if (count == 0) return 0;
    const double firstMile = table.Grade(0).Mile;
    const bool beforeProfile = chainage < firstMile - kProfileStartTolerance;

    // Grade line, with the vertical curve of the grade point whose reach holds the chainage.
    double grade = 0;
    if (count == 1 && chainage > -kNoValue) {
        grade = table.Grade(0).Elevation;
    } else if (count > 1 && chainage > -kNoValue) {
        const int i = table.ServingGrade(chainage);
        const GRADE_POINT& point = table.Grade(i);
        const VERTICAL_CURVE& curve = table.Curve(i);
        const double mile = point.Mile;
        const double d = chainage - mile;
        grade = point.Elevation + d * (d > 0 ? curve.i2 : curve.i1);
        if (mile - curve.T1 < chainage && chainage < mile + curve.T2) {
            const double radius = point.Radius;
            if ((flags & 0xF) == 0) {
                const double x = curve.T1 - std::fabs(d);
                if (curve.omega > 0)
                    grade += x * x / (2.0 * radius);
                else if (curve.omega < 0)
                    grade -= x * x / (2.0 * radius);
            } else {
                // The circle touches the incoming grade at the curve start; its centre lies |R| away
                // across the grade, below a crest and above a sag.
                const bool sag = curve.omega > 0;
                const double startMile = mile - curve.T1;
                const double startElevation = point.Elevation - curve.T1 * curve.i1;
                const double direction = curve.theta + (sag ? -90.0 : 90.0) + (radius < 0 ? 180.0 : 0.0);
                const ondrava::PlanePoint centre = ondrava::DistanceAzimuthToDelta(std::fabs(radius), direction);
                const double w = (chainage - startMile) - centre.y;
                const double root = std::sqrt(radius * radius - w * w);
                grade = startElevation + centre.x + (sag ? -root : root);
            }
        }
    }

    if (offset == kNoValue || offset == -kNoValue) {
        if (elevation != nullptr) *elevation = RoundElevation(grade);
        return beforeProfile ? 0 : 1;
    }

    // The point's side; on a side without plates the point counts as on the centre line, and a point
    // on the centre line takes the other side.
    bool left = offset < 0;
    double distance = std::fabs(offset);
    if (!GetSideWidth(nullptr, -1, left ? 270.0 : 90.0, false, chainage)) {
        if (distance < kLengthTolerance) left = !left;
        if (distance < kNoValue) distance = 0;
    }
    const double angle = left ? 270.0 : 90.0;

    // The elevation design line: the grade line runs there, so the centre line lies the surface's
    // rise to the line below it.
    const double lineOffset = std::fabs(static_cast<double>(designLineOffset));
    double lineWidth = lineOffset;
    double lineAngle = angle;
    switch (sideMode) {
    case 1: {
        float median = 0;
        GetSideWidth(&median, 0, angle, true, chainage);
        lineWidth = median + lineOffset;
        if (lineWidth < 1e-7) lineWidth = 1e-7;
        break;
    }
    case 2:
    case 3:
        lineAngle = DesignLineAngleOnCurve(*this, chainage, sideMode == 2);
        break;
    case 4:
        lineAngle = 270.0;
        break;
    case 5:
        lineAngle = 90.0;
        break;
    default:
        break;
    }
    float lineRise = 0;
    ComputeCrossSlopeRise(&lineRise, true, true, 0, chainage, lineWidth, lineAngle);
    double centre = mode == 3 ? grade : grade - lineRise;

    double across = 0;
    if (mode == 1) {
        // The surface up to the outer edge of the main plate, then the main plate's slope on.
        double width = 0;
        float slope = 0;
        for (int i = 0; i < table.PlateCount(); ++i) {
            const TRANSECT_PLATE* plate = table.Plate(i);
            if (plate == nullptr || (plate->Direction == SS_LEFT) != left) continue;
            width += GetTransectWidthAtChainage(chainage, i);
            slope = GetTransectSlopeAtChainage(chainage, i);
            if (plate->Main != 0) {
                width -= kLengthTolerance;
                break;
            }
        }
        if (width > 0) {
            float rise = 0;
            ComputeCrossSlopeRise(&rise, true, true, 0, chainage, width, angle);
            centre += rise;
        }
        across = (distance - width) * slope / 100.0;
    } else if (mode == 3) {
        across = (distance - lineOffset) * externalSlope / 100.0;
    } else {
        float rise = 0;
        ComputeCrossSlopeRise(&rise, true, true, mode, chainage, distance, angle);
        across = rise;
    }

    const double result = centre + across;
    if (beforeProfile) {
        if (elevation != nullptr) *elevation = result;
        return 0;
    }
    if (elevation != nullptr) *elevation = RoundElevation(result);
    return 1;
}
