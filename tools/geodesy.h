#pragma once
// Geodesy of the survey tools: the reference ellipsoids, the terms of an ellipsoid at a latitude, the
// meridian arc, the Gauss-Krüger projection forward and inverse, geodetic (B, L, H) to and from
// geocentric (X, Y, Z) coordinates, and the changes of ellipsoid that put a projection onto a chosen
// projection-surface height.
//
// Angles are radians, B positive north, L positive east; lengths and heights are metres. Plane x is
// the northing from the equator along the central meridian, y the easting from the central meridian
// (no false easting, no zone number). Plain functions without state; nothing here allocates.

namespace ondrava {

// A reference ellipsoid of the tools' combos: its name (UTF-8, as shown), semi-major axis and
// flattening.
struct ReferenceEllipsoid {
    const char* name;
    double a;
    double f;
};

inline constexpr int kReferenceEllipsoidCount = 4;
// In the order the combos show them.
inline constexpr ReferenceEllipsoid kReferenceEllipsoids[kReferenceEllipsoidCount] = {
    {"WGS84", 6378137.0, 1.0 / 298.257223563},
    {"北京1954", 6378245.0, 1.0 / 298.3},
    {"西安1980", 6378140.0, 1.0 / 298.257},
    {"国家2000", 6378137.0, 1.0 / 298.257222101},
};

// An ellipsoid with the values derived from (a, f): b = (1 - f) a, e2 = 1 - (1 - f)^2,
// ep2 = 1 / (1 - f)^2 - 1.
struct ELLIPSOID {
    double a = 0.0;   // semi-major axis
    double b = 0.0;   // semi-minor axis
    double f = 0.0;   // flattening
    double e2 = 0.0;  // first eccentricity squared
    double ep2 = 0.0; // second eccentricity squared
};

// The ellipsoid (a, f) with its derived values.
ELLIPSOID DescribeEllipsoid(double a, double f);

// Terms of an ellipsoid at a latitude B: W = sqrt(1 - e2 sin^2 B), V = sqrt(1 + eta2),
// M = c / V^3 with c = a / (1 - f) (meridian radius), N = a / W (prime-vertical radius),
// eta2 = ep2 cos^2 B.
struct ELLIPSOID_TERMS {
    double W = 0.0;
    double V = 0.0;
    double M = 0.0;
    double N = 0.0;
    double eta2 = 0.0;
};

// How a projection is moved onto the projection-surface height H0; the order of the combo.
enum EllipsoidChangeMethod : int {
    kEllipsoidInflation1 = 0,
    kEllipsoidInflation2 = 1,
    kEllipsoidInflation3 = 2,
    kEllipsoidTranslation = 3,
    kEllipsoidDeformation = 4,
};
inline constexpr int kEllipsoidChangeMethodCount = 5;
// The combo's names (UTF-8), indexed by EllipsoidChangeMethod.
inline constexpr const char* kEllipsoidChangeMethodNames[kEllipsoidChangeMethodCount] = {
    "椭球膨胀法1", "椭球膨胀法2", "椭球膨胀法3", "椭球平移法", "椭球变形法",
};

// The change in a point's geodetic coordinates that a change of ellipsoid causes: dB and dL in
// radians, dH in metres.
struct GeodeticCorrection {
    double dB = 0.0;
    double dL = 0.0;
    double dH = 0.0;
};

// The most forward projections GaussInverse tries before it gives up. Within 6 degrees of the
// central meridian and |B| <= 85 degrees it needs 2 to 6.
inline constexpr int kGaussInverseMaxProjections = 50;

ELLIPSOID_TERMS ComputeEllipsoidTerms(double a, double f, double B);

// Length of the meridian from the equator to latitude |B|. 0 for B = 0 and for |B| above 90 (the
// number, not 90 degrees), and for anything not finite.
double MeridianArc(double a, double f, double B);

// Gauss-Krüger projection of (B, L) about the central meridian L0. The longitude difference is taken
// into (-pi, pi].
void GaussForward(double L0, double a, double f, double B, double L, double& x, double& y);

// (B, L) of the plane point (x, y) about the central meridian L0, found by repeating the forward
// projection until it reproduces (x, y) within 1e-7 m. Returns the number of forward projections
// (at least 2), or -1 when a value is not finite or kGaussInverseMaxProjections did not converge; B
// and L are then 0.
int GaussInverse(double L0, double a, double f, double e2, double x, double y, double& B, double& L);

void GeodeticToCartesian(double B, double L, double H, double a, double e2, double& X, double& Y,
                         double& Z);

// Geodetic coordinates of a geocentric point, L in [0, 2 pi). A point on the polar axis gives
// B = +-90 degrees by the sign of Z, L = 0 and H = |Z| - b.
void CartesianToGeodetic(double X, double Y, double Z, double a, double b, double e2, double ep2, double& B,
                         double& L, double& H);

// The ellipsoid of the projection surface at height H0 about the base latitude B0. Methods other than
// 1 to 4 act as 0.
ELLIPSOID ChangeEllipsoid(double a, double f, double e2, double H0, double B0, int method);

// The change in (B, L, H) of the point (B, L) that ChangeEllipsoid causes. A B0 or L0 below 1e-10 in
// magnitude stands for the point's own B or L.
GeodeticCorrection EllipsoidChangeCorrection(double a, double f, double e2, double H0, double B0, double L0,
                                             int method, double B, double L);

} // namespace ondrava
