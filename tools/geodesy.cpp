#include "tools/geodesy.h"

#include "model/geometry.h"

#include <cmath>

namespace ondrava {

namespace {

// The meridian-arc series stops at a term of 1e-7 m; for the real ellipsoids that is the sixth or
// seventh. The bound only matters for numbers that are no ellipsoid (e2 near or above 1, NaN).
constexpr int kMeridianArcMaxTerms = 64;
constexpr double kMeridianArcLastTerm = 1e-7;
// GaussInverse stops when the forward projection reproduces the point this closely (metres).
constexpr double kGaussInverseTolerance = 1e-7;

double SquaredEccentricity(double f) { return 1.0 - (1.0 - f) * (1.0 - f); }
double SquaredSecondEccentricity(double f) { return 1.0 / ((1.0 - f) * (1.0 - f)) - 1.0; }

// The arc for phi in (0, 90], sin and cos of phi given: K sum c_k e^2k I_k(phi).
double MeridianArcSeries(double a, double e2, double phi, double sinPhi, double cosPhi) {
    const double K = a * (1.0 - e2);
    double term = K * phi;
    double sum = term;
    if (!(std::fabs(term) > kMeridianArcLastTerm)) return sum;
    const double sin2 = sinPhi * sinPhi;
    double coefficient = 1.0;   // c_k
    double e2k = 1.0;           // e^2k
    double integral = phi;      // I_k
    double sinPower = sinPhi;   // sin^(2k-1) phi
    for (int k = 1; k < kMeridianArcMaxTerms; ++k) {
        coefficient *= (2.0 * k + 1.0) / (2.0 * k);
        e2k *= e2;
        integral = (2.0 * k - 1.0) / (2.0 * k) * integral - sinPower * cosPhi / (2.0 * k);
        sinPower *= sin2;
        term = K * coefficient * e2k * integral;
        sum += term;
        if (!(std::fabs(term) > kMeridianArcLastTerm)) break;
    }
    return sum;
}

// The change (da, df) of the ellipsoid for a projection surface at H0 about the base latitude B0.
struct EllipsoidChange {
    double da = 0.0;
    double df = 0.0;
};

EllipsoidChange ComputeEllipsoidChange(double a, double f, double e2, double H0, double B0, int method) {
    const double s = std::sin(std::fabs(B0));
    const double W = std::sqrt(1.0 - e2 * s * s);
    EllipsoidChange change;
    switch (method) {
    case kEllipsoidTranslation:
        break;
    case kEllipsoidDeformation: {
        // The closed form leaves rounding-sized changes where there is none.
        if (H0 == 0.0) break;
        const double N = a / W;
        const double h = N + H0;
        change.da = h * std::sqrt(1.0 - e2 * N * s * s / h) - a;
        change.df = 1.0 - std::sqrt(1.0 - e2 * N / h) - f;
        break;
    }
    case kEllipsoidInflation3:
        change.da = W * W * H0 / std::sqrt(1.0 - e2);
        break;
    case kEllipsoidInflation2:
        change.da = W * H0;
        break;
    default:
        change.da = H0;
        break;
    }
    return change;
}

} // namespace

ELLIPSOID DescribeEllipsoid(double a, double f) {
    ELLIPSOID e;
    e.a = a;
    e.f = f;
    e.b = (1.0 - f) * a;
    e.e2 = SquaredEccentricity(f);
    e.ep2 = SquaredSecondEccentricity(f);
    return e;
}

ELLIPSOID_TERMS ComputeEllipsoidTerms(double a, double f, double B) {
    const double e2 = SquaredEccentricity(f);
    const double ep2 = SquaredSecondEccentricity(f);
    const double sinB = std::sin(B);
    const double cosB = std::cos(B);
    ELLIPSOID_TERMS t;
    t.W = std::sqrt(1.0 - e2 * sinB * sinB);
    t.eta2 = ep2 * cosB * cosB;
    t.V = std::sqrt(1.0 + t.eta2);
    t.M = a / (1.0 - f) / (t.V * t.V * t.V);
    t.N = a / t.W;
    return t;
}

double MeridianArc(double a, double f, double B) {
    const double phi = std::fabs(B);
    // The bound is compared with the radian value itself, as stored grids were made with it.
    if (!(phi > 0.0) || phi > 90.0) return 0.0;
    return MeridianArcSeries(a, SquaredEccentricity(f), phi, std::sin(phi), std::cos(phi));
}

void GaussForward(double L0, double a, double f, double B, double L, double& x, double& y) {
    const double s = B < 0.0 ? -1.0 : 1.0;
    const double phi = std::fabs(B);
    const double e2 = SquaredEccentricity(f);
    const double ep2 = SquaredSecondEccentricity(f);
    const double sinPhi = std::sin(phi);
    const double c = std::cos(phi);
    const double W = std::sqrt(1.0 - e2 * sinPhi * sinPhi);
    const double N = a / W;
    const double eta2 = ep2 * c * c;
    const double eta4 = eta2 * eta2;
    const double t = sinPhi / c;
    const double t2 = t * t;
    const double t4 = t2 * t2;
    const double t6 = t4 * t2;
    // Geocentric longitudes run over [0, 2 pi): the difference is taken the short way round.
    double l = L - L0;
    if (l > kPi || l <= -kPi) {
        l = std::remainder(l, 2.0 * kPi);
        if (l <= -kPi) l += 2.0 * kPi;
    }
    const double l2 = l * l;
    const double c2 = c * c;
    const double arc = (phi > 0.0 && phi <= 90.0) ? MeridianArcSeries(a, e2, phi, sinPhi, c) : 0.0;

    // Horner form of the series in l^2; the coefficients are those of the textbook expansion.
    const double nt = N * t;
    const double x2 = nt * c2 / 2.0;
    const double x4 = nt * c2 * c2 * (5.0 - t2 + 9.0 * eta2 + 4.0 * eta4) / 24.0;
    const double x6 = nt * c2 * c2 * c2 * (61.0 - 58.0 * t2 + t4 + 270.0 * eta2 - 330.0 * eta2 * t2) / 720.0;
    const double x8 = nt * c2 * c2 * c2 * c2 * (1385.0 - 3111.0 * t2 + 543.0 * t4 - t6) / 40320.0;
    x = s * (arc + l2 * (x2 + l2 * (x4 + l2 * (x6 + l2 * x8))));

    const double nc = N * c;
    const double y3 = nc * c2 * (1.0 - t2 + eta2) / 6.0;
    const double y5 = nc * c2 * c2 * (5.0 - 18.0 * t2 + t4 + 14.0 * eta2 - 58.0 * eta2 * t2) / 120.0;
    const double y7 = nc * c2 * c2 * c2 * (61.0 - 479.0 * t2 + 179.0 * t4 - t6) / 5040.0;
    y = l * (nc + l2 * (y3 + l2 * (y5 + l2 * y7)));
}

int GaussInverse(double L0, double a, double f, double e2, double x, double y, double& B, double& L) {
    B = 0.0;
    L = 0.0;
    if (!std::isfinite(L0) || !std::isfinite(a) || !std::isfinite(f) || !std::isfinite(e2) || !std::isfinite(x) ||
        !std::isfinite(y))
        return -1;
    const double s = x < 0.0 ? -1.0 : 1.0;
    const double xp = std::fabs(x);
    const double e4 = e2 * e2;
    const double e6 = e4 * e2;
    const double e8 = e4 * e4;
    const double e10 = e8 * e2;
    const double e12 = e6 * e6;
    const double e14 = e12 * e2;
    const double e16 = e8 * e8;
    // The mean-radius factor of the meridian arc, so that arc ~ K B.
    const double K = a * (1.0 - e2) *
                     (1.0 + 3.0 / 4.0 * e2 + 45.0 / 64.0 * e4 + 175.0 / 256.0 * e6 + 11025.0 / 16384.0 * e8 +
                      43659.0 / 65536.0 * e10 + 693693.0 / 1048576.0 * e12 + 2760615.0 / 4194304.0 * e14 +
                      703956825.0 / 1073741824.0 * e16);
    double xAcc = xp;
    double yAcc = y;
    double lat = 0.0;
    double lon = 0.0;
    for (int count = 1; count <= kGaussInverseMaxProjections; ++count) {
        lat = xAcc / K;
        const double sinLat = std::sin(lat);
        lon = yAcc / (a * std::cos(lat) / std::sqrt(1.0 - e2 * sinLat * sinLat));
        double xc = 0.0;
        double yc = 0.0;
        GaussForward(0.0, a, f, lat, lon, xc, yc);
        if (!std::isfinite(lat) || !std::isfinite(lon) || !std::isfinite(xc) || !std::isfinite(yc)) return -1;
        if (count >= 2 && std::fabs(xp - xc) <= kGaussInverseTolerance && std::fabs(y - yc) <= kGaussInverseTolerance) {
            B = s * lat;
            L = lon + L0;
            return count;
        }
        xAcc += xp - xc;
        yAcc += y - yc;
    }
    return -1;
}

void GeodeticToCartesian(double B, double L, double H, double a, double e2, double& X, double& Y, double& Z) {
    const double sinB = std::sin(B);
    const double cosB = std::cos(B);
    const double N = a / std::sqrt(1.0 - e2 * sinB * sinB);
    X = (N + H) * cosB * std::cos(L);
    Y = (N + H) * cosB * std::sin(L);
    Z = (N * (1.0 - e2) + H) * sinB;
}

void CartesianToGeodetic(double X, double Y, double Z, double a, double b, double e2, double ep2, double& B,
                         double& L, double& H) {
    const double P = std::hypot(X, Y);
    if (P == 0.0) {
        // On the polar axis the closed form divides by zero and takes the wrong pole for Z < 0.
        B = Z < 0.0 ? -kPi / 2.0 : kPi / 2.0;
        L = 0.0;
        H = std::fabs(Z) - b;
        return;
    }
    const double theta = std::atan(Z * a / (b * P));
    const double sinTheta = std::sin(theta);
    const double cosTheta = std::cos(theta);
    B = std::atan((Z + ep2 * b * sinTheta * sinTheta * sinTheta) / (P - e2 * a * cosTheta * cosTheta * cosTheta));
    // A typed "-0" is the same meridian plane as 0, not the far side of the globe.
    if (X == 0.0) X = 0.0;
    L = std::atan(Y / X);
    if (X < 0.0)
        L += kPi;
    else if (L < 0.0)
        L += 2.0 * kPi;
    if (L >= 2.0 * kPi) L = 0.0; // a hair below 0 rounded up to 2 pi
    const double sinB = std::sin(B);
    const double N = a / std::sqrt(1.0 - e2 * sinB * sinB);
    // Z / sin B has no value on the equator; towards it the horizontal distance gives the height.
    if (std::fabs(B) < kPi / 4.0)
        H = P / std::cos(B) - N;
    else
        H = Z / sinB - N * (1.0 - e2);
}

ELLIPSOID ChangeEllipsoid(double a, double f, double e2, double H0, double B0, int method) {
    const EllipsoidChange change = ComputeEllipsoidChange(a, f, e2, H0, B0, method);
    return DescribeEllipsoid(a + change.da, f + change.df);
}

GeodeticCorrection EllipsoidChangeCorrection(double a, double f, double e2, double H0, double B0, double L0,
                                             int method, double B, double L) {
    if (std::fabs(B0) < 1e-10) B0 = B;
    if (std::fabs(L0) < 1e-10) L0 = L;
    const EllipsoidChange change = ComputeEllipsoidChange(a, f, e2, H0, B0, method);
    const ELLIPSOID E = DescribeEllipsoid(a + change.da, f + change.df);
    const ELLIPSOID_TERMS T = ComputeEllipsoidTerms(E.a, E.f, B);
    const double sinB = std::sin(B);
    const double cosB = std::cos(B);
    const double M = T.M;
    const double N = T.N;
    GeodeticCorrection out;
    if (method == kEllipsoidTranslation) {
        // The ellipsoid moves along the normal at the base point.
        const double dx = -H0 * std::cos(B0) * std::cos(L0);
        const double dy = -H0 * std::cos(B0) * std::sin(L0);
        const double dz = -H0 * std::sin(B0);
        const double sinL = std::sin(L);
        const double cosL = std::cos(L);
        out.dB = (-sinB * cosL * dx - sinB * sinL * dy + cosB * dz) / (M - H0);
        // The meridian radius in this row too: grids made with it must come out the same.
        out.dL = (-sinL * dx + cosL * dy) / ((M - H0) * cosB);
        out.dH = cosB * cosL * dx + cosB * sinL * dy + sinB * dz;
        return out;
    }
    const double w2 = 1.0 - E.e2 * sinB * sinB;
    out.dB = E.e2 * N * sinB * cosB / ((M + H0) * E.a) * change.da;
    out.dH = -w2 * N / E.a * change.da;
    if (method == kEllipsoidDeformation) {
        out.dB += (2.0 - E.e2 * sinB * sinB) * M * sinB * cosB / ((1.0 - E.f) * (M + H0)) * change.df;
        out.dH += w2 * M * sinB * sinB / (1.0 - E.f) * change.df;
    }
    return out;
}

} // namespace ondrava
