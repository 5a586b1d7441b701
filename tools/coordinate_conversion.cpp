/*
 * Carries one point to geodetic form with ToGeodetic and on from it with FromGeodetic, keeping no
 * state between calls. Both halves work in a local copy, test it for finite values and latitude
 * range as it changes, and write out only on kConverted, so a refused point leaves the caller's
 * old value. The surface correction is subtracted on the way in and added on the way out, except
 * for geocentric points.
 */
#include "tools/coordinate_conversion.h"

#include "model/geometry.h"

#include <cmath>

namespace ondrava {

namespace {

bool Finite(const GeodeticPoint& p) { return std::isfinite(p.B) && std::isfinite(p.L) && std::isfinite(p.H); }
bool Finite(const RowCoordinates& p) { return std::isfinite(p.c1) && std::isfinite(p.c2) && std::isfinite(p.c3); }
// Both poles are in range; a NaN fails the comparison and so counts as out of range.
bool LatitudeInRange(double B) { return std::fabs(B) <= kPi / 2.0; }

// The longitude's distance from the central meridian, across the 0/360 seam where that is nearer.
double FromMeridian(const ProjectionSettings& side, double L) {
    // The remainder lies between -pi and pi: 359 degrees against a meridian of 3 is 356 apart and
    // comes back as -4.
    return std::remainder(L - side.centralMeridian, 2.0 * kPi);
}

bool InZone(const ProjectionSettings& side, double L) {
    return std::fabs(FromMeridian(side, L)) <= kMaximumMeridianDistance;
}

// The base latitude of the projection surface: the side's, or the point's own when that is 0.
double BaseLatitude(const ProjectionSettings& side, double B) {
    return side.baseLatitude != 0.0 ? side.baseLatitude : B;
}

} // namespace

ConversionResult ToGeodetic(const ELLIPSOID& e, CoordinateKind kind, const ProjectionSettings& side,
                            const RowCoordinates& in, GeodeticPoint& out) {
    using enum ConversionResult;
    if (!Finite(in)) return kNotConverted;
    GeodeticPoint p;
    switch (kind) {
    case kGeodeticCoordinates:
        if (!LatitudeInRange(in.c1)) return kLatitudeOutOfRange;
        p = {in.c1, in.c2, in.c3};
        break;
    case kGaussPlaneCoordinates: {
        // Undoes the constant FromGeodetic adds after projecting: with a constant of 500000, a row
        // value of 480000 gives y = -20000.
        const double y = in.c2 - side.yConstant;
        // First on the ellipsoid for the latitude that places the projection surface, then on it.
        if (GaussInverse(side.centralMeridian, e.a, e.f, e.e2, in.c1, y, p.B, p.L) < 0) return kNotConverted;
        // The surface may depend on the very latitude being sought. The first pass supplies an
        // estimate for it, and the second overwrites both p.B and p.L.
        const ELLIPSOID surface = ChangeEllipsoid(e.a, e.f, e.e2, side.height, BaseLatitude(side, p.B), side.method);
        if (GaussInverse(side.centralMeridian, surface.a, surface.f, surface.e2, in.c1, y, p.B, p.L) < 0)
            return kNotConverted;
        // A NaN longitude would also fail InZone, so the finite test keeps it from being reported
        // as kOutsideZone; it ends as kNotConverted below.
        if (std::isfinite(p.L) && !InZone(side, p.L)) return kOutsideZone;
        p.H = in.c3;
        break;
    }
    case kGeocentricCoordinates:
        CartesianToGeodetic(in.c1, in.c2, in.c3, e.a, e.b, e.e2, e.ep2, p.B, p.L, p.H);
        break;
    }
    if (!Finite(p)) return kNotConverted;
    // Tested before the correction is computed at this latitude and again afterwards, since
    // subtracting dB can carry a point near a pole past 90 degrees.
    if (!LatitudeInRange(p.B)) return kLatitudeOutOfRange;
    if (kind != kGeocentricCoordinates) {
        const GeodeticCorrection d = EllipsoidChangeCorrection(e.a, e.f, e.e2, side.height, side.baseLatitude,
                                                               side.baseLongitude, side.method, p.B, p.L);
        p.B -= d.dB;
        p.L -= d.dL;
        p.H -= d.dH;
    }
    if (!Finite(p)) return kNotConverted;
    if (!LatitudeInRange(p.B)) return kLatitudeOutOfRange;
    out = p;
    return kConverted;
}

ConversionResult FromGeodetic(const ELLIPSOID& e, CoordinateKind kind, const ProjectionSettings& side,
                              const GeodeticPoint& in, RowCoordinates& out) {
    using enum ConversionResult;
    if (!Finite(in)) return kNotConverted;
    if (!LatitudeInRange(in.B)) return kLatitudeOutOfRange;
    RowCoordinates r;
    if (kind == kGeocentricCoordinates) {
        GeodeticToCartesian(in.B, in.L, in.H, e.a, e.e2, r.c1, r.c2, r.c3);
    } else {
        const GeodeticCorrection d = EllipsoidChangeCorrection(e.a, e.f, e.e2, side.height, side.baseLatitude,
                                                               side.baseLongitude, side.method, in.B, in.L);
        GeodeticPoint p{in.B + d.dB, in.L + d.dL, in.H + d.dH};
        if (!Finite(p)) return kNotConverted;
        if (!LatitudeInRange(p.B)) return kLatitudeOutOfRange;
        if (kind == kGeodeticCoordinates) {
            r = {p.B, p.L, p.H};
        } else {
            // The zone is judged on the corrected longitude, the one that is projected, so dL can
            // decide a point close to the limit.
            if (!InZone(side, p.L)) return kOutsideZone;
            // The series take the difference from the meridian as it stands: a longitude given on the
            // far side of the seam (359 degrees for a meridian of 3) is brought to the near one.
            if (std::fabs(p.L - side.centralMeridian) > kPi) p.L = side.centralMeridian + FromMeridian(side, p.L);
            const ELLIPSOID surface =
                ChangeEllipsoid(e.a, e.f, e.e2, side.height, BaseLatitude(side, p.B), side.method);
            GaussForward(side.centralMeridian, surface.a, surface.f, p.B, p.L, r.c1, r.c2);
            r.c2 += side.yConstant;
            r.c3 = p.H;
        }
    }
    if (!Finite(r)) return kNotConverted;
    out = r;
    return kConverted;
}

} // namespace ondrava
