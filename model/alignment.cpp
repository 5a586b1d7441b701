// Line elements on their own: the type letters of element starts, the spiral parameter, and the
// point on an element.

#include "model/alignment.h"

#include "model/geometry.h"

#include <cmath>
#include <cstring>

namespace ondrava {

char ElementType(double startRadius, double endRadius) {
    if (std::fabs(startRadius) < kLengthTolerance && std::fabs(endRadius) < kLengthTolerance) return 'Z';
    if (std::fabs(startRadius - endRadius) < kLengthTolerance) return 'Y';
    return 'H';
}

double ComputeSpiralParameter(double r1, double r2, double length) {
    if (!(std::fabs(length) > kLengthTolerance && std::fabs(r1 - r2) > kLengthTolerance)) return 0.0;
    // The clothoid's curvature runs linearly: 1/r2 - 1/r1 = L/A², signs kept, so that an S-shaped
    // spiral (radii of opposite signs) gets its own parameter.
    double radius;
    if (std::fabs(r2) < kLengthTolerance) {
        radius = std::fabs(r1);
    } else if (std::fabs(r1) < kLengthTolerance) {
        radius = std::fabs(r2);
    } else {
        radius = std::fabs(r1 * r2 / (r1 - r2));
    }
    const double a = std::sqrt(radius * std::fabs(length));
    return std::isfinite(a) ? a : 0.0;
}

COORDINATE* ComputeElementPoint(COORDINATE* out, ROAD_ELEMENT element, double distance, double tolerance) {
    *out = COORDINATE{};
    const CurvePoint point = ComputeCurvePoint(element.Length, element.StartRadius, element.EndRadius, distance,
                                               tolerance, element.N, element.E, element.Azimuth);
    if (std::fabs(distance) < kLengthTolerance) {
        std::memcpy(out->Name, element.Name, sizeof out->Name);
        std::memcpy(out->Text, element.Text, sizeof out->Text);
    }
    out->X = point.x;
    out->Y = point.y;
    out->Z = point.angle;
    return out;
}

} // namespace ondrava
