#pragma once
// Plane geometry of the survey plane: coordinate differences from distance and azimuth and back,
// degree-minute-second angles, intersections of lines and circles, arcs, and points on lines, arcs and
// spirals.
//
// X is north and Y is east, in metres. Azimuths are decimal degrees from north towards east
// (clockwise); results lie in [0, 360). A radius is signed: positive turns right (clockwise), negative
// turns left, and a radius below 0.001 in magnitude stands for a straight. Plain functions without
// state; nothing here allocates except the text of FormatDms.

#include <array>
#include <cmath>
#include <string>

namespace ondrava {

// Lengths, discriminants and equal points: the single-precision 0.001 widened to double, because
// the stored data and every "equal" test of the model were made with it.
inline constexpr double kLengthTolerance = 0.0010000000474974513;
// The same 0.001 in single precision, for the tests made on a record's float values as they are held.
inline constexpr float kRecordLengthTolerance = 0.001f;
static_assert(kLengthTolerance == static_cast<double>(kRecordLengthTolerance));
// Parallel lines and zero angles.
inline constexpr double kAngleTolerance = 1e-7;
inline constexpr double kPi = 3.141592653589793;

struct PlanePoint {
    double x = 0.0; // north
    double y = 0.0; // east
};

// The line a X + b Y + c = 0.
struct LineEquation {
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
};

struct DistanceAzimuth {
    double distance = 0.0;
    double azimuth = 0.0;
};

// A point with its tangent direction in degrees. The spiral point functions give it in the frame of
// the clothoid: x along its start tangent, y to the right of it, angle the turn of the tangent (the
// clothoid angle, in [0, 360)). ComputeCurvePoint gives the plane point and its azimuth.
struct CurvePoint {
    double x = 0.0;
    double y = 0.0;
    double angle = 0.0;
};

// Where a point lies against an arc: the distance along the arc from its start to the foot of the
// perpendicular, and the offset from the arc, positive to the right of the direction of travel.
struct ArcProjection {
    double along = 0.0;
    double offset = 0.0;
};

// (dX, dY) of the point `distance` away along `azimuth`; a negative distance runs the other way.
PlanePoint DistanceAzimuthToDelta(double distance, double azimuth);

// Distance and azimuth of the difference (dX, dY); (0, 0) gives azimuth 0.
DistanceAzimuth ComputeDistanceAzimuth(double dx, double dy);
// The distance ComputeDistanceAzimuth gives, without the azimuth.
inline double PlaneDistance(double dx, double dy) {
    return std::sqrt(dx * dx + dy * dy);
}

// Decimal degrees to the packed number d.mmss (12°30'45" is 12.3045), sign kept.
double DegreesToDms(double degrees);

// Packed d.mmss to decimal degrees, sign kept. The value is first reduced modulo 360 and read to
// 1e-6 of a second. NaN and infinities give NaN.
double DmsToDegrees(double packed);

// GBK angle text "d°mm′ss.s″" of the azimuth reduced into [0, 360), seconds rounded to tenths
// ("330°00′00.0″" for -30). NaN and infinities give the empty text.
std::string FormatDms(double degrees);

// The intersection of two lines in general form. 1 and `out`, or 0 with out = (0, 0) for parallel
// or degenerate lines.
int IntersectLinesGeneral(const LineEquation& line1, const LineEquation& line2, PlanePoint& out);

// The intersection of the line through p1 and q1 with the line through p2 and q2; (0, 0) when there
// is none.
PlanePoint IntersectLinesByPoints(PlanePoint p1, PlanePoint q1, PlanePoint p2, PlanePoint q2);
// The same with a result: 1 and `out`, or 0 (out = (0, 0)).
int IntersectLinesByPointsEx(PlanePoint p1, PlanePoint q1, PlanePoint p2, PlanePoint q2, PlanePoint& out);

// The points where a line meets a circle: 0 (none, or no line or no circle), 1 (tangent: the two
// points agree within kLengthTolerance) or 2. Both points are (0, 0) when there is none.
int IntersectLineCircle(const LineEquation& line, PlanePoint centre, double radius, PlanePoint& point1,
                        PlanePoint& point2);

// The points where two circles meet: -1 concentric, 0 none, 1 tangent, 2 two points. Radii are taken
// by magnitude.
int IntersectCircles(PlanePoint centre1, double radius1, PlanePoint centre2, double radius2,
                     PlanePoint& point1, PlanePoint& point2);

// The centre of the arc of signed `radius` from `start` to `end`: the shorter arc, or with
// `largeArc` the longer one. 1 and the centre; 0 when the chord is longer than the diameter. Equal
// points or a zero radius give the start point itself.
int ComputeArcCenter(PlanePoint start, PlanePoint end, double radius, bool largeArc, PlanePoint& centre);

// `point` against the arc that starts at `start` with `startAzimuth`, signed `radius` and `length`.
ArcProjection ProjectPointOnArcFromStart(PlanePoint point, PlanePoint start, double startAzimuth,
                                         double radius, double length);
// The same for the arc given by its centre.
ArcProjection ProjectPointOnArc(PlanePoint point, double radius, double startAzimuth, PlanePoint centre,
                                double length);

// Whether `angle` lies in the sector that runs clockwise `sweep` degrees from `start`; the sector
// holds its end but not its start. All three are reduced into [0, 360) first.
bool IsAngleInSector(double start, double sweep, double angle);

// The point at clothoid length s = min(|l|, |length|) of the clothoid that runs from a straight at
// its origin to `radius` at `length`, by its power series, summed until the terms fall below
// `tolerance` (0 or less means 0.001). Zero when a length is below 0.001 or the series does not
// converge within 500 terms; a radius below 0.001 gives the straight (s, 0, 0).
CurvePoint ComputeSpiralPoint(double tolerance, double l, double length, double radius);
// The same point by the first five terms of each series; for small clothoid angles.
CurvePoint ComputeSpiralPointFixedSeries(double l, double length, double radius);

// The point and azimuth at `distance` along the line, arc or spiral that starts at (x0, y0) with
// azimuth `azimuth0` and runs `length` from `startRadius` to `endRadius` (0 is a straight; equal
// radii an arc; otherwise the curvature runs linearly between the two). Before the start and beyond
// the end the point continues along the tangent. On a spiral the point is within about
// tolerance / 1000 of the true curve; on one wound up past some hundreds of radians of turn it stays
// at the start. Does not allocate.
CurvePoint ComputeCurvePoint(double length, double startRadius, double endRadius, double distance,
                             double tolerance, double x0, double y0, double azimuth0);

// What ComputeCurvePoint works out about a curve before it walks along it: the turn into the start
// azimuth and, for a spiral, where the curve lies on its clothoid. A caller that wants many points of
// one curve makes the frame once; CurveFramePoint then gives exactly what ComputeCurvePoint gives.
struct alignas(64) CurveFrame {
    enum class Kind : unsigned char {
        Line,
        Arc,
        Clothoid,   // one power series from the clothoid's point of zero curvature
        Integrated, // curvature far from zero over the whole curve (nearly equal radii), or many turns
    };
    // Two cache lines.
    Kind kind = Kind::Line;
    int terms = 0; // Clothoid: terms summed of each series
    double length = 0.0;
    double x0 = 0.0;
    double y0 = 0.0;
    double azimuth0 = 0.0;
    double cosine = 1.0; // the turn from the curve's own frame into the plane
    double sine = 0.0;
    double a = 0.0; // spirals: heading a u + b u² in radians at distance u
    double b = 0.0;
    double sigma0 = 0.0; // Clothoid: clothoid length of the start, signed, from zero curvature
    double rate = 0.0;   // Clothoid: clothoid angle τ = rate σ²
    double side = 1.0;   // Clothoid: 1 turning right, -1 left
    double qx0 = 0.0;    // Clothoid: its point at sigma0
    double qy0 = 0.0;
    double startRadius = 0.0; // Arc: its radius
    double tolerance = 0.0;   // of the spiral series; 0 or less stands for 0.001
};
static_assert(sizeof(CurveFrame) == 128);

CurveFrame MakeCurveFrame(double length, double startRadius, double endRadius, double tolerance, double x0,
                          double y0, double azimuth0);

// What CurveFramePoint works with, in the header so that a caller asking for point after point (the
// forward computation, the drawing) has the usual cases inlined.
namespace detail {

inline constexpr double kDegree = kPi / 180.0;
inline constexpr double kDegreesPerRadian = 180.0 / kPi;

// Into [0, 360); -0 becomes +0, and a value that rounds up to 360 becomes 0.
inline double ReduceAzimuth(double azimuth) {
    // The usual cases without fmod, with the same result: fmod leaves [0, 360) alone, and takes 360
    // exactly off [360, 720).
    if (azimuth >= 0.0 && azimuth < 360.0) return azimuth + 0.0;
    if (azimuth >= 360.0 && azimuth < 720.0) return azimuth - 360.0;
    double r = std::fmod(azimuth, 360.0);
    if (r < 0.0) r += 360.0;
    if (r >= 360.0) r -= 360.0;
    return r + 0.0;
}

// The clothoid series summed from the clothoid's point of zero curvature (model/geometry.cpp says
// how the terms are chosen).
inline constexpr int kMaxClothoidTerms = 24;

struct ClothoidCoefficients {
    std::array<double, kMaxClothoidTerms> x{};
    std::array<double, kMaxClothoidTerms> y{};
};

inline constexpr ClothoidCoefficients kClothoid = [] {
    ClothoidCoefficients c{};
    double factorial = 1.0; // (2n)!
    for (int n = 0; n < kMaxClothoidTerms; ++n) {
        if (n > 0) factorial *= (2.0 * n - 1.0) * (2.0 * n);
        const double sign = n % 2 == 0 ? 1.0 : -1.0;
        c.x[n] = sign / (factorial * (4 * n + 1));
        c.y[n] = sign / (factorial * (2 * n + 1) * (4 * n + 3));
    }
    return c;
}();

// Σ c[n] t^n for n < terms. Up to six terms in pairs (c0 + c1 t) + t² (c2 + c3 t) + ..., which
// waits on fewer products in turn than Horner's rule; beyond that by Horner's rule.
[[gnu::always_inline]] inline double SumSeries(const std::array<double, kMaxClothoidTerms>& c, double t,
                                               int terms) {
    const double t2 = t * t;
    switch (terms) {
    case 1:
        return c[0];
    case 2:
        return c[0] + c[1] * t;
    case 3:
        return (c[0] + c[1] * t) + t2 * c[2];
    case 4:
        return (c[0] + c[1] * t) + t2 * (c[2] + c[3] * t);
    case 5:
        return (c[0] + c[1] * t) + t2 * ((c[2] + c[3] * t) + t2 * c[4]);
    case 6:
        return (c[0] + c[1] * t) + t2 * ((c[2] + c[3] * t) + t2 * (c[4] + c[5] * t));
    default: {
        double sum = c[terms - 1];
        for (int n = terms - 2; n >= 0; --n)
            sum = sum * t + c[n];
        return sum;
    }
    }
}

[[gnu::always_inline]] inline PlanePoint ClothoidPoint(double sigma, double rate, int terms) {
    const double tau = rate * sigma * sigma;
    const double t2 = tau * tau;
    return {sigma * SumSeries(kClothoid.x, t2, terms), sigma * tau * SumSeries(kClothoid.y, t2, terms)};
}

// CurveFramePoint in every case: behind the start, beyond the end, arcs and integrated spirals.
CurvePoint CurveFramePointAnyCase(const CurveFrame& frame, double distance);

} // namespace detail

// The point at `distance` along the frame's curve: lines and clothoids between the ends here, the
// rest out of line, by the same arithmetic.
[[gnu::always_inline]] inline CurvePoint CurveFramePoint(const CurveFrame& f, double distance) {
    const double d = distance;
    if (std::fabs(d) < kLengthTolerance) return {f.x0, f.y0, detail::ReduceAzimuth(f.azimuth0)};
    if (d < 0.0 || d > f.length + kLengthTolerance) return detail::CurveFramePointAnyCase(f, d);
    PlanePoint delta;
    double azimuth = f.azimuth0;
    if (f.kind == CurveFrame::Kind::Line) {
        delta = {d * f.cosine, d * f.sine};
    } else if (f.kind == CurveFrame::Kind::Clothoid) {
        const PlanePoint q = detail::ClothoidPoint(f.sigma0 + d, f.rate, f.terms);
        const double dx = q.x - f.qx0, dy = f.side * q.y - f.qy0;
        delta = {dx * f.cosine - dy * f.sine, dx * f.sine + dy * f.cosine};
        azimuth = f.azimuth0 + (f.a * d + f.b * d * d) * detail::kDegreesPerRadian;
    } else {
        return detail::CurveFramePointAnyCase(f, d);
    }
    return {f.x0 + delta.x, f.y0 + delta.y, detail::ReduceAzimuth(azimuth)};
}

} // namespace ondrava
