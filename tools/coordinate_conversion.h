#pragma once
// One point between the three coordinate kinds of the survey tools (geodetic, Gauss plane,
// geocentric) on one ellipsoid, with a projection surface raised to a chosen height: the steps the
// Gauss conversion table applies to each row, shared with the transform-parameter computation.
//
// A conversion runs in two halves. ToGeodetic reads a point of one side and gives its geodetic
// coordinates on the ellipsoid, taking off the change that the side's projection surface makes;
// FromGeodetic adds the other side's change and writes the point in that side's kind. Angles are
// radians, lengths metres; the Y constant is in metres.

#include "tools/geodesy.h"

namespace ondrava {

// In the order of the Gauss conversion's kind combo.
enum CoordinateKind : int {
    kGeodeticCoordinates = 0,
    kGaussPlaneCoordinates = 1,
    kGeocentricCoordinates = 2,
};

// One side's projection settings. A base latitude or longitude of 0 stands for the point's own.
struct ProjectionSettings {
    double centralMeridian = 0.0; // radians
    double yConstant = 0.0;       // metres, added to y after a forward projection
    double height = 0.0;          // height of the projection surface H0
    double baseLatitude = 0.0;    // radians
    double baseLongitude = 0.0;   // radians
    int method = kEllipsoidInflation1;
};

struct GeodeticPoint {
    double B = 0.0;
    double L = 0.0;
    double H = 0.0;
};

// A point as a table row holds it: B, L, H (radians, metres) or x, y, z.
struct RowCoordinates {
    double c1 = 0.0;
    double c2 = 0.0;
    double c3 = 0.0;
};

// Why a point gives no result.
enum class ConversionResult : int {
    kConverted = 0,
    // Values not finite, numbers out of range on the way, or a plane point the inverse projection
    // does not reach.
    kNotConverted,
    // A latitude beyond 90 degrees north or south.
    kLatitudeOutOfRange,
    // A longitude more than kMaximumMeridianDistance east or west of the central meridian of a
    // projection: the series of the Gauss projection are not meant beyond.
    kOutsideZone,
};

// The widest distance from the central meridian that a projection serves (9 degrees, in radians).
inline constexpr double kMaximumMeridianDistance = 9.0 * 3.141592653589793 / 180.0;

// The point (c1, c2, c3) of `kind` as geodetic coordinates on `ellipsoid`. A Gauss plane point keeps
// c3 as its height. The projection surface's change is taken off except for geocentric input. A plane
// point whose longitude comes out beyond the zone is refused.
ConversionResult ToGeodetic(const ELLIPSOID& ellipsoid, CoordinateKind kind, const ProjectionSettings& side,
                            const RowCoordinates& in, GeodeticPoint& out);

// The geodetic point written as `kind`: geocentric as it is; otherwise the projection surface's change
// added, and for the Gauss plane projected onto that surface about the central meridian (the
// longitude taken across the 0/360 seam nearest to it) with the Y constant added; a longitude beyond
// the zone is refused.
ConversionResult FromGeodetic(const ELLIPSOID& ellipsoid, CoordinateKind kind, const ProjectionSettings& side,
                              const GeodeticPoint& in, RowCoordinates& out);

} // namespace ondrava
