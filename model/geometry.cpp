#include "model/geometry.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/number_text.h"

namespace ondrava {
namespace {

using detail::kDegree;
using detail::kDegreesPerRadian;
// Centres "of equal X" in IntersectCircles.
constexpr double kEqualCentreX = 0.002;

using detail::ReduceAzimuth;

// The two roots (sqrt(disc) - k)/(2h) and (-k - sqrt(disc))/(2h) of h t² + k t + l = 0, where a
// discriminant below zero by less than kLengthTolerance counts as zero (a tangent). False when there
// is no real root.
bool SolveQuadratic(double h, double k, double l, double& root1, double& root2) {
    double disc = k * k - 4.0 * h * l;
    if (!(disc >= 0.0)) {
        if (disc > -kLengthTolerance) {
            disc = 0.0;
        } else {
            return false; // also NaN
        }
    }
    double s = std::sqrt(disc);
    root1 = (s - k) / (2.0 * h);
    root2 = (-k - s) / (2.0 * h);
    return true;
}

bool SamePoint(PlanePoint p, PlanePoint q) {
    return std::fabs(p.x - q.x) < kLengthTolerance && std::fabs(p.y - q.y) < kLengthTolerance;
}

LineEquation LineThrough(PlanePoint p, PlanePoint q) {
    if (std::fabs(q.y - p.y) >= kAngleTolerance) {
        double k = (p.x - q.x) / (q.y - p.y);
        return {1.0, k, -p.y * k - p.x};
    }
    return {0.0, 1.0, -p.y}; // a line of constant Y
}

// Curvature of a signed radius; a radius below 0.001 is a straight.
double Curvature(double radius) {
    return std::fabs(radius) < kLengthTolerance ? 0.0 : 1.0 / radius;
}

// Whether the element is an arc: equal radii. Radii that differ at all make a spiral, also when they
// are less than a millimetre apart: on a short radius over a long element such a spiral and the arc
// part by whole millimetres.
bool IsArc(double startRadius, double endRadius) {
    return startRadius == endRadius && std::fabs(startRadius) >= kLengthTolerance;
}

// ---- Points on a curve whose heading is a quadratic in the distance --------------------------------
//
// With θ(u) = a u + b u² (radians, clockwise from the start tangent) the point at distance d is
// ∫0^d e^{iθ(u)} du (real part along the start tangent, imaginary part to its right). On a piece
// [u0, u0 + h] put u = u0 + h v; then e^{iθ} = e^{iθ(u0)} F(v), F(v) = e^{i(A v + B v²)} with
// A = θ'(u0) h and B = b h². F' = i (A + 2B v) F gives the Taylor coefficients of F at v = 0:
//     c0 = 1,  (k + 1) c(k+1) = i (A c(k) + 2B c(k-1)),
// so the piece contributes e^{iθ(u0)} h Σ c(k)/(k+1), and e^{iθ(u0 + h)} = e^{iθ(u0)} Σ c(k).
// The series is exact for any curvature running linearly along the element: it needs no clothoid
// origin, whether the radii have the same sign, opposite signs, or nearly equal magnitudes.
//
// Error: with Φ = |A| + 2|B| and M(n) = max(|c(n)|, |c(n-1)|), n + 1 >= 2Φ gives
// |c(n+1)|, |c(n+2)| <= M(n)/2, so everything after c(n) sums to at most 2 M(n). Pieces are cut so
// that Φ <= kPieceTurn, which keeps the terms small (no cancellation) and the sum short: a 100 m
// spiral into R = 500 needs about 10 terms at tolerance 0.001. Stopping when M(n) falls below
// tolerance / 1000 / (d × pieces) bounds both the summed tail and the drift of the piece rotations
// by about tolerance / 1000 in position.

constexpr double kPieceTurn = 2.0;  // radians
// Some hundreds of radians of turn (the bound on the pieces counts up to four times the turn); past
// that the curve is wound up, not a road, and a point on it would cost more than the inverse
// computation can afford on each of its steps.
constexpr int kMaxPieces = 1 << 9;
constexpr int kMaxTerms = 48;       // Φ <= 2 gives 2^48/48! < 1e-46

constexpr std::array<double, kMaxTerms + 2> kReciprocals = [] {
    std::array<double, kMaxTerms + 2> r{};
    r[0] = 0.0;
    for (int k = 1; k < kMaxTerms + 2; ++k)
        r[k] = 1.0 / k;
    return r;
}();

// The point at d > 0 in the frame of the curve start; false when the curve turns too often to be
// summed.
bool IntegrateQuadraticHeading(double a, double b, double d, double tolerance, PlanePoint& point) {
    double total = (std::fabs(a) + 4.0 * std::fabs(b) * d) * d; // bounds the pieces' Φ summed
    double pieces = std::ceil(total / kPieceTurn);
    if (!(pieces <= kMaxPieces)) return false; // also NaN
    int m = pieces < 1.0 ? 1 : static_cast<int>(pieces);
    double h = d / m;
    double bigB = b * h * h;
    double threshold = tolerance * 1e-3 / (d * m);

    double rotRe = 1.0, rotIm = 0.0; // e^{iθ(u0)}
    double x = 0.0, y = 0.0;
    for (int j = 0; j < m; ++j) {
        double bigA = (a + 2.0 * b * (j * h)) * h;
        double phi = std::fabs(bigA) + 2.0 * std::fabs(bigB);
        double prevRe = 0.0, prevIm = 0.0, curRe = 1.0, curIm = 0.0;
        double sumRe = 1.0, sumIm = 0.0; // Σ c(k)/(k+1)
        double endRe = 1.0, endIm = 0.0; // Σ c(k) = F(1)
        for (int k = 0; k < kMaxTerms; ++k) {
            double tRe = bigA * curRe + 2.0 * bigB * prevRe;
            double tIm = bigA * curIm + 2.0 * bigB * prevIm;
            prevRe = curRe;
            prevIm = curIm;
            curRe = -tIm * kReciprocals[k + 1];
            curIm = tRe * kReciprocals[k + 1];
            sumRe += curRe * kReciprocals[k + 2];
            sumIm += curIm * kReciprocals[k + 2];
            endRe += curRe;
            endIm += curIm;
            double size =
                std::max(std::fabs(curRe) + std::fabs(curIm), std::fabs(prevRe) + std::fabs(prevIm));
            if (size < threshold && k + 2 >= 2.0 * phi) break;
        }
        x += h * (rotRe * sumRe - rotIm * sumIm);
        y += h * (rotRe * sumIm + rotIm * sumRe);
        double re = rotRe * endRe - rotIm * endIm;
        rotIm = rotRe * endIm + rotIm * endRe;
        rotRe = re;
    }
    point = {x, y};
    return true;
}

// ---- Points on a clothoid from its point of zero curvature ----------------------------------------
//
// A spiral's curvature runs linearly along it, so the spiral is a piece of one clothoid: curvature
// c σ at the signed clothoid length σ from the point where the curvature is zero. With rate = |c|/2
// and τ = rate σ² the clothoid's own coordinates are
//     X = σ Σ (-1)^n τ^2n / ((2n)! (4n+1)),   Y = σ τ Σ (-1)^n τ^2n / ((2n+1)! (4n+3)),
// both odd in σ, so S-shaped spirals (σ changing sign) need nothing special. For τ <= 3 the terms
// shrink from the first on, and the series alternate, so a cut series is off by less than its first
// omitted term; the number of terms is found once for the largest |σ| of the curve. Where the point
// of zero curvature lies far off (nearly equal radii, where τ is large), or the curve turns further,
// the spiral is integrated piece by piece instead.

using detail::ClothoidPoint;
using detail::kMaxClothoidTerms;
constexpr int kUsualClothoidTerms = 6;
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kMaxClothoidAngle = 3.0; // radians

// Terms needed so that every omitted term up to clothoid length sigmaMax stays below `allowed`; 0 when
// more than kMaxClothoidTerms would be needed.
int ClothoidTerms(double sigmaMax, double rate, double allowed) {
    const double tau = rate * sigmaMax * sigmaMax;
    double term = sigmaMax; // σ τ^2n / (2n)!
    for (int n = 0; n < kMaxClothoidTerms; ++n) {
        if (term / (4 * n + 1) < allowed && term * tau / ((2 * n + 1) * (4 * n + 3)) < allowed)
            return std::max(n, 1);
        term *= tau * tau / ((2.0 * n + 1.0) * (2.0 * n + 2.0));
    }
    return 0;
}

} // namespace

PlanePoint DistanceAzimuthToDelta(double distance, double azimuth) {
    if (distance < 0.0) {
        distance = -distance;
        azimuth += 180.0;
    }
    double r = azimuth * kDegree;
    return {distance * std::cos(r), distance * std::sin(r)};
}

DistanceAzimuth ComputeDistanceAzimuth(double dx, double dy) {
    double azimuth;
    if (dy == 0.0) {
        azimuth = 0.0;
    } else if (dx != 0.0) {
        azimuth = std::atan(dy / dx) / kDegree;
    } else {
        azimuth = dy > 0.0 ? 90.0 : 270.0;
    }
    if (dx < 0.0) azimuth += 180.0;
    return {PlaneDistance(dx, dy), ReduceAzimuth(azimuth)};
}

double DegreesToDms(double degrees) {
    // The bias lifts values a rounding error below a whole minute or second onto it.
    double b = std::fabs(degrees) + 1.0000000474974513e-10;
    double minutes = std::floor(std::fmod(b * 60.0, 60.0));
    double seconds = std::fmod(b * 3600.0, 60.0);
    double packed = std::floor(b) + minutes / 100.0 + seconds / 10000.0;
    return degrees >= 0.0 ? packed : -packed;
}

double DmsToDegrees(double packed) {
    double p = std::fmod(packed, 360.0); // exact, keeps the sign
    if (std::isnan(p)) return p;
    // One rounding to 1e-6" (1e-10 of the packed number) and an integer split: reading minutes and
    // seconds from separately rounded products turns 47.16 (47.159999...) into 47°15'100". The tools
    // print B and L to 1e-5" and must read back what they print.
    long long units = static_cast<long long>(std::round(std::fabs(p) * 1e10)); // below 3.6e12
    long long wholeDegrees = units / 10000000000LL;
    long long minutes = units / 100000000 % 100;
    long long millionthSeconds = units % 100000000;
    double degrees = static_cast<double>(wholeDegrees) + static_cast<double>(minutes) / 60.0 +
                     static_cast<double>(millionthSeconds) / 3.6e9;
    return p < 0.0 ? -degrees : degrees;
}

std::string FormatDms(double degrees) {
    if (!std::isfinite(degrees)) return {};
    double a = std::fmod(degrees, 360.0);
    if (a < 0.0) a += 360.0;
    // Tenths of a second rounded once, so that 30.99999 carries to 31°00'00.0" instead of showing 60
    // seconds, and a hair below 360 reads 0.
    long long tenths = static_cast<long long>(std::round(a * 36000.0)); // at most 12,960,000
    if (tenths >= 12960000) tenths -= 12960000;
    int wholeDegrees = static_cast<int>(tenths / 36000);
    int minutes = static_cast<int>(tenths / 600 % 60);
    int secondTenths = static_cast<int>(tenths % 600);
    return FormatC("%d\xA1\xE3%02d\xA1\xE4%02d.%d\xA1\xE5", wholeDegrees, minutes, secondTenths / 10,
                   secondTenths % 10);
}

int IntersectLinesGeneral(const LineEquation& line1, const LineEquation& line2, PlanePoint& out) {
    out = {};
    bool a1 = std::fabs(line1.a) < kAngleTolerance, b1 = std::fabs(line1.b) < kAngleTolerance;
    bool a2 = std::fabs(line2.a) < kAngleTolerance, b2 = std::fabs(line2.b) < kAngleTolerance;
    if ((a1 && b1) || (a2 && b2) || (a1 && a2) || (b1 && b2)) return 0;
    if (std::fabs(line1.a) > kAngleTolerance && std::fabs(line1.b) > kAngleTolerance &&
        std::fabs(line2.a / line1.a - line2.b / line1.b) < kAngleTolerance) {
        return 0; // parallel
    }
    double x, y;
    if (!b2) {
        double det = line1.a * line2.b - line2.a * line1.b;
        if (det == 0.0) return 0; // parallel, with coefficients too small for the ratio test
        x = (line1.b * line2.c - line1.c * line2.b) / det;
        y = (-line2.a * x - line2.c) / line2.b;
    } else {
        x = -line2.c / line2.a;
        y = (line1.a * x + line1.c) / -line1.b;
    }
    out = {x, y};
    return 1;
}

PlanePoint IntersectLinesByPoints(PlanePoint p1, PlanePoint q1, PlanePoint p2, PlanePoint q2) {
    PlanePoint out;
    IntersectLinesGeneral(LineThrough(p1, q1), LineThrough(p2, q2), out);
    return out;
}

int IntersectLinesByPointsEx(PlanePoint p1, PlanePoint q1, PlanePoint p2, PlanePoint q2, PlanePoint& out) {
    return IntersectLinesGeneral(LineThrough(p1, q1), LineThrough(p2, q2), out);
}

int IntersectLineCircle(const LineEquation& line, PlanePoint centre, double radius, PlanePoint& point1,
                        PlanePoint& point2) {
    point1 = point2 = {};
    const double a = line.a, b = line.b;
    if ((a == 0.0 && b == 0.0) || radius == 0.0) return 0;
    // Worked relative to the centre: survey coordinates run to millions of metres, and their squares
    // would swamp the discriminant. The same quadratics as in plane coordinates, exactly.
    const double c = line.c + a * centre.x + b * centre.y;
    const double r2 = radius * radius;
    double t1, t2;
    if (std::fabs(b) >= kLengthTolerance || std::fabs(b) >= std::fabs(a)) {
        // Y = -(a X + c)/b put into the circle.
        double m = a / b, f = c / b;
        if (!SolveQuadratic(m * m + 1.0, 2.0 * m * f, f * f - r2, t1, t2)) return 0;
        point1 = {t1, -(a * t1 + c) / b};
        point2 = {t2, -(a * t2 + c) / b};
    } else {
        // X = -(b Y + c)/a: b is kept, as a line of slope 0.0009 is not a line of constant X.
        double n = b / a, g = c / a;
        if (!SolveQuadratic(n * n + 1.0, 2.0 * n * g, g * g - r2, t1, t2)) return 0;
        point1 = {-(b * t1 + c) / a, t1};
        point2 = {-(b * t2 + c) / a, t2};
    }
    point1 = {point1.x + centre.x, point1.y + centre.y};
    point2 = {point2.x + centre.x, point2.y + centre.y};
    return SamePoint(point1, point2) ? 1 : 2;
}

int IntersectCircles(PlanePoint centre1, double radius1, PlanePoint centre2, double radius2,
                     PlanePoint& point1, PlanePoint& point2) {
    point1 = point2 = {};
    const double r1 = std::fabs(radius1), r2 = std::fabs(radius2);
    const double dx = centre2.x - centre1.x, dy = centre2.y - centre1.y;
    PlanePoint p, q; // relative to centre1
    if (std::fabs(dx) < kEqualCentreX) {
        if (std::fabs(dy) < kLengthTolerance) return -1; // concentric
        // The common chord 2 dx X + 2 dy Y = dx² + dy² + r1² - r2², as Y = t - n X; with dx = 0 it is
        // the line Y = t and q below is X², the square of half the chord.
        double n = dx / dy;
        double t = (dx * dx + dy * dy + r1 * r1 - r2 * r2) / (2.0 * dy);
        double o = n * n + 1.0;
        double q2 = o * r1 * r1 - t * t;
        if (std::fabs(q2) < kLengthTolerance) {
            q2 = 0.0;
        } else if (!(q2 > 0.0)) {
            return 0;
        }
        double s = std::sqrt(q2);
        p.x = (n * t + s) / o;
        q.x = (n * t - s) / o;
        p.y = t - n * p.x;
        q.y = t - n * q.x;
    } else {
        // X = m Y + t into the first circle.
        double m = -dy / dx;
        double t = (dx * dx + r1 * r1 + dy * dy - r2 * r2) / (2.0 * dx);
        double y1, y2;
        if (!SolveQuadratic(m * m + 1.0, 2.0 * m * t, t * t - r1 * r1, y1, y2)) return 0;
        p = {m * y1 + t, y1};
        q = {m * y2 + t, y2};
        if (std::fabs(std::sqrt(dx * dx + dy * dy) - (r1 + r2)) < kLengthTolerance) {
            p = q = {(p.x + q.x) / 2.0, (p.y + q.y) / 2.0}; // touching from outside
        }
    }
    point1 = {p.x + centre1.x, p.y + centre1.y};
    point2 = {q.x + centre1.x, q.y + centre1.y};
    return SamePoint(point1, point2) ? 1 : 2;
}

int ComputeArcCenter(PlanePoint start, PlanePoint end, double radius, bool largeArc, PlanePoint& centre) {
    if ((start.x == end.x && start.y == end.y) || radius == 0.0) {
        centre = start;
        return 1;
    }
    DistanceAzimuth chord = ComputeDistanceAzimuth(end.x - start.x, end.y - start.y);
    double r = std::fabs(radius);
    if (!(chord.distance <= 2.0 * r)) return 0; // also NaN
    double delta = std::acos(chord.distance / (2.0 * r)) / kDegree;
    if (radius < 0.0) delta = -delta;
    PlanePoint toCentre = DistanceAzimuthToDelta(r, largeArc ? chord.azimuth - delta : chord.azimuth + delta);
    centre = {start.x + toCentre.x, start.y + toCentre.y};
    return 1;
}

ArcProjection ProjectPointOnArcFromStart(PlanePoint point, PlanePoint start, double startAzimuth,
                                         double radius, double length) {
    PlanePoint toCentre =
        DistanceAzimuthToDelta(std::fabs(radius), radius > 0.0 ? startAzimuth + 90.0 : startAzimuth - 90.0);
    return ProjectPointOnArc(point, radius, startAzimuth, {start.x + toCentre.x, start.y + toCentre.y},
                             length);
}

ArcProjection ProjectPointOnArc(PlanePoint point, double radius, double startAzimuth, PlanePoint centre,
                                double length) {
    const bool right = radius > 0.0;
    const double r = std::fabs(radius);
    const double startRadius = ReduceAzimuth(right ? startAzimuth - 90.0 : startAzimuth + 90.0);
    DistanceAzimuth polar = ComputeDistanceAzimuth(point.x - centre.x, point.y - centre.y);
    // Central angle of the direct foot, from the start radius in the turning direction.
    double angle = ReduceAzimuth(right ? polar.azimuth - startRadius : startRadius - polar.azimuth);
    double sweep = length / r / kDegree;
    bool nearSide = angle <= sweep;
    if (!nearSide) {
        // Off the arc: the foot on the ray within 90° of the arc's middle radius. Switchbacks sweep
        // more than half a circle, so the plain half-plane test would move feet that lie on the arc.
        double fromMiddle = std::fabs(std::fmod(angle - sweep / 2.0, 360.0));
        if (fromMiddle > 180.0) fromMiddle = 360.0 - fromMiddle;
        nearSide = fromMiddle <= 90.0;
        if (!nearSide) angle = ReduceAzimuth(angle + 180.0);
    }
    double offset;
    if (right) {
        offset = nearSide ? r - polar.distance : r + polar.distance;
    } else {
        offset = nearSide ? polar.distance - r : -polar.distance - r;
    }
    return {angle * kDegree * r, offset};
}

bool IsAngleInSector(double start, double sweep, double angle) {
    double m = ReduceAzimuth(ReduceAzimuth(angle) - ReduceAzimuth(start));
    if (m == 0.0) m = 360.0;
    return ReduceAzimuth(sweep) >= m;
}

CurvePoint ComputeSpiralPoint(double tolerance, double l, double length, double radius) {
    if (!(std::fabs(l) >= kLengthTolerance && std::fabs(length) >= kLengthTolerance)) return {};
    if (!(tolerance > 0.0)) tolerance = kLengthTolerance;
    const double s = std::min(std::fabs(l), std::fabs(length));
    if (std::fabs(radius) < kLengthTolerance) return {s, 0.0, 0.0};
    // Clothoid angle in radians; the radius gives the turn, the lengths count by magnitude.
    const double tau = s * s / (2.0 * radius * std::fabs(length));
    // x = s Σ (-1)^n τ^2n/((2n)! (4n+1)),  y = s Σ (-1)^n τ^(2n+1)/((2n+1)! (4n+3)),
    // with t = (-1)^n s τ^2n/(2n)! carried from term to term.
    double t = s, x = 0.0, y = 0.0;
    for (int n = 0;; ++n) {
        x += t / (4 * n + 1);
        y += tau * t / ((4 * n + 3) * (2 * n + 1));
        if (std::fabs(t) < tolerance && std::fabs(tau * t) < tolerance) break;
        if (4 * (n + 1) + 3 >= 2000) return {}; // no convergence in 500 terms
        int h = 2 * (n + 1);
        t = -t * tau * tau / (h * (h - 1));
    }
    return {x, y, ReduceAzimuth(tau / kDegree)};
}

CurvePoint ComputeSpiralPointFixedSeries(double l, double length, double radius) {
    if (!(std::fabs(l) >= kLengthTolerance && std::fabs(length) >= kLengthTolerance)) return {};
    const double s = std::min(std::fabs(l), std::fabs(length));
    if (std::fabs(radius) < kLengthTolerance) return {s, 0.0, 0.0};
    const double tau = s * s / (2.0 * radius * std::fabs(length));
    const double t2 = tau * tau;
    // The first five terms of each series of ComputeSpiralPoint; the first omitted term is below
    // τ^10/7.6e7 of s, 1e-18 of s at τ = 0.1.
    double x = s * (1.0 + t2 * (-1.0 / 10.0 + t2 * (1.0 / 216.0 + t2 * (-1.0 / 9360.0 + t2 / 685440.0))));
    double y =
        s * tau *
        (1.0 / 3.0 + t2 * (-1.0 / 42.0 + t2 * (1.0 / 1320.0 + t2 * (-1.0 / 75600.0 + t2 / 6894720.0))));
    return {x, y, ReduceAzimuth(tau / kDegree)};
}

CurvePoint ComputeCurvePoint(double length, double startRadius, double endRadius, double distance,
                             double tolerance, double x0, double y0, double azimuth0) {
    // At the start and behind it nothing about the curve is needed.
    if (std::fabs(distance) < kLengthTolerance || distance < 0.0) {
        CurveFrame start;
        start.x0 = x0;
        start.y0 = y0;
        start.azimuth0 = azimuth0;
        return CurveFramePoint(start, distance);
    }
    return CurveFramePoint(MakeCurveFrame(length, startRadius, endRadius, tolerance, x0, y0, azimuth0), distance);
}

CurveFrame MakeCurveFrame(double length, double startRadius, double endRadius, double tolerance, double x0,
                          double y0, double azimuth0) {
    CurveFrame f;
    f.length = length;
    f.startRadius = startRadius;
    f.tolerance = tolerance > 0.0 ? tolerance : kLengthTolerance;
    f.x0 = x0;
    f.y0 = y0;
    // Reduced first, so that an azimuth far outside a turn still gives one direction to every use.
    f.azimuth0 = ReduceAzimuth(azimuth0);
    const double r = f.azimuth0 * kDegree;
    f.cosine = std::cos(r);
    f.sine = std::sin(r);
    if (std::fabs(startRadius) < kLengthTolerance && std::fabs(endRadius) < kLengthTolerance) {
        f.kind = CurveFrame::Kind::Line;
        return f;
    }
    if (IsArc(startRadius, endRadius)) {
        f.kind = CurveFrame::Kind::Arc;
        return f;
    }
    // Spiral: curvature linear from 1/Rs to 1/Re, so the heading is a u + b u².
    f.kind = CurveFrame::Kind::Integrated;
    f.a = Curvature(startRadius);
    f.b = length >= kLengthTolerance ? (Curvature(endRadius) - f.a) / (2.0 * length) : 0.0;
    const double c = 2.0 * f.b; // dκ/du
    if (c == 0.0 || !std::isfinite(c) || !std::isfinite(f.a)) return f;
    const double sigma0 = f.a / c;
    // Points on the spiral itself reach a millimetre past its end.
    const double sigmaMax = std::max(std::fabs(sigma0), std::fabs(sigma0 + length + kLengthTolerance));
    const double rate = std::fabs(c) / 2.0;
    if (!(rate * sigmaMax * sigmaMax <= kMaxClothoidAngle)) return f;
    // The point is a difference of two clothoid points of size about sigmaMax; their rounding must
    // stay within the error allowed (and within 1e-10 m, whatever the tolerance).
    if (!(16.0 * kEpsilon * sigmaMax <= std::max(f.tolerance * 1e-3, 1e-10))) return f;
    // Both ends of the difference may be off by the omitted terms: a quarter each of tolerance / 1000.
    int terms = ClothoidTerms(sigmaMax, rate, f.tolerance * 1e-3 / 4.0);
    if (terms == 0) return f;
    // Six terms, when no more are needed, cost hardly more than fewer, and the same count on every
    // curve keeps a caller's branches predictable.
    terms = std::max(terms, kUsualClothoidTerms);
    f.kind = CurveFrame::Kind::Clothoid;
    f.terms = terms;
    f.sigma0 = sigma0;
    f.rate = rate;
    f.side = c > 0.0 ? 1.0 : -1.0;
    const PlanePoint q0 = ClothoidPoint(sigma0, rate, terms);
    f.qx0 = q0.x;
    f.qy0 = f.side * q0.y;
    // From the clothoid's frame into the plane: turned back by its heading at the start, then on to
    // the start azimuth.
    const double turn = r - f.side * rate * sigma0 * sigma0;
    f.cosine = std::cos(turn);
    f.sine = std::sin(turn);
    return f;
}

namespace detail {

CurvePoint CurveFramePointAnyCase(const CurveFrame& f, double distance) {
    const double d = distance;
    if (std::fabs(d) < kLengthTolerance) return {f.x0, f.y0, ReduceAzimuth(f.azimuth0)};

    PlanePoint delta;
    double azimuth = f.azimuth0;
    if (d < 0.0) {
        delta = DistanceAzimuthToDelta(d, f.azimuth0); // back along the start tangent
    } else if (d > f.length + kLengthTolerance) {
        const CurvePoint end = CurveFramePointAnyCase(f, f.length);
        const PlanePoint rest = DistanceAzimuthToDelta(d - f.length, end.angle);
        return {end.x + rest.x, end.y + rest.y, end.angle};
    } else {
        switch (f.kind) {
        case CurveFrame::Kind::Line:
            delta = {d * f.cosine, d * f.sine};
            break;
        case CurveFrame::Kind::Arc: {
            // The chord 2R sin φ runs along az0 + φ, φ half the central angle (negative to the left).
            const double r = f.startRadius;
            const double phi = d / (2.0 * r);
            delta = DistanceAzimuthToDelta(2.0 * r * std::sin(phi), f.azimuth0 + phi / kDegree);
            azimuth = f.azimuth0 + 2.0 * phi / kDegree;
            break;
        }
        case CurveFrame::Kind::Clothoid: {
            const PlanePoint q = ClothoidPoint(f.sigma0 + d, f.rate, f.terms);
            const double dx = q.x - f.qx0, dy = f.side * q.y - f.qy0;
            delta = {dx * f.cosine - dy * f.sine, dx * f.sine + dy * f.cosine};
            azimuth = f.azimuth0 + (f.a * d + f.b * d * d) * kDegreesPerRadian;
            break;
        }
        case CurveFrame::Kind::Integrated: {
            PlanePoint local;
            if (!IntegrateQuadraticHeading(f.a, f.b, d, f.tolerance, local)) {
                return {f.x0, f.y0, ReduceAzimuth(f.azimuth0)}; // wound up beyond any road: left at the start
            }
            delta = {local.x * f.cosine - local.y * f.sine, local.x * f.sine + local.y * f.cosine};
            azimuth = f.azimuth0 + (f.a * d + f.b * d * d) / kDegree;
            break;
        }
        }
    }
    return {f.x0 + delta.x, f.y0 + delta.y, ReduceAzimuth(azimuth)};
}

} // namespace detail

} // namespace ondrava
