// The geodesy of the survey tools against PROJ (cs2cs, one process per table), values worked by
// hand, round trips, and the geometric meaning of each change of ellipsoid.

#include "tools/geodesy.h"

#include "model/geometry.h"
#include "platform/number_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/tools/proj_oracle.h"

namespace {

using namespace ondrava;
using namespace ondrava::test;

constexpr double kDegree = kPi / 180.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
const ReferenceEllipsoid& kCgcs2000 = kReferenceEllipsoids[3];
const ReferenceEllipsoid& kWgs84 = kReferenceEllipsoids[0];

double SquaredEccentricity(const ReferenceEllipsoid& e) { return DescribeEllipsoid(e.a, e.f).e2; }

// The geodetic difference (B1, L1) - (B2, L2) in metres on the ellipsoid: M dB and N cos B dL, the
// longitudes compared round the circle.
struct GroundDifference {
    double north;
    double east;
};
GroundDifference GroundDistance(double a, double f, double B1, double L1, double B2, double L2) {
    const ELLIPSOID_TERMS t = ComputeEllipsoidTerms(a, f, B2);
    return {t.M * (B1 - B2), t.N * std::cos(B2) * std::remainder(L1 - L2, 2 * kPi)};
}

std::string LongLat(const ReferenceEllipsoid& e) { return "+proj=longlat " + ProjEllipsoid(e.a, e.f); }
std::string Tmerc(double a, double f, double centralMeridianDegrees) {
    return FormatC("+proj=tmerc +k=1 +lat_0=0 +lon_0=%.17g +x_0=0 +y_0=0 ", centralMeridianDegrees) +
           ProjEllipsoid(a, f);
}

// ---- The table -----------------------------------------------------------------------------------

TEST(Ellipsoids, TheFourOfTheCombosInTheirOrder) {
    const struct {
        const char* name;
        double a, f;
    } expected[] = {
        {"WGS84", 6378137, 0.0033528106647474805},
        {"北京1954", 6378245, 0.003352329869259135},
        {"西安1980", 6378140, 0.0033528131778969143},
        {"国家2000", 6378137, 0.003352810681182319},
    };
    for (int i = 0; i < kReferenceEllipsoidCount; ++i) {
        EXPECT_STREQ(kReferenceEllipsoids[i].name, expected[i].name);
        EXPECT_EQ(kReferenceEllipsoids[i].a, expected[i].a) << i;
        EXPECT_NEAR(kReferenceEllipsoids[i].f, expected[i].f, 1e-18) << i;
    }
}

// ---- Gauss projection ---------------------------------------------------------------------------

// Every ellipsoid, B from -85 to 85 degrees, across 3 and 6 degree zones with both edges exactly and
// a central meridian with minutes: our forward against PROJ's exact tmerc, and our inverse of PROJ's
// plane point back to the geodetic point, within 0.1 mm.
TEST(GaussProjection, AgreesWithProjAcrossZones) {
    const struct {
        const char* name;
        double centralMeridian; // degrees
        double halfWidth;       // degrees
    } zones[] = {
        {"3 degree zone about 117", 117.0, 1.5},
        {"6 degree zone about 111", 111.0, 3.0},
        {"6 degree zone about 114 30'", 114.5, 3.0},
    };
    for (const ReferenceEllipsoid& ellipsoid : kReferenceEllipsoids) {
        const double e2 = SquaredEccentricity(ellipsoid);
        for (const auto& zone : zones) {
            std::vector<Triple> points;
            for (double B = -85; B <= 85; B += 5) {
                for (double share : {-1.0, -0.77, -0.31, 0.0, 0.5, 1.0})
                    points.push_back({zone.centralMeridian + share * zone.halfWidth, B, 0});
            }
            const std::vector<Triple> proj =
                RunCs2cs(LongLat(ellipsoid), Tmerc(ellipsoid.a, ellipsoid.f, zone.centralMeridian), points);
            int worstCount = 0;
            for (size_t i = 0; i < points.size(); ++i) {
                const double L = points[i][0] * kDegree;
                const double B = points[i][1] * kDegree;
                const double L0 = zone.centralMeridian * kDegree;
                const std::string where =
                    FormatC("%s, %s, B %g, L %.17g", ellipsoid.name, zone.name, points[i][1], points[i][0]);
                double x = 0, y = 0;
                GaussForward(L0, ellipsoid.a, ellipsoid.f, B, L, x, y);
                EXPECT_NEAR(x, proj[i][1], 1e-4) << where;
                EXPECT_NEAR(y, proj[i][0], 1e-4) << where;

                double Bback = 0, Lback = 0;
                const int count = GaussInverse(L0, ellipsoid.a, ellipsoid.f, e2, proj[i][1], proj[i][0], Bback, Lback);
                EXPECT_GE(count, 2) << where;
                worstCount = std::max(worstCount, count);
                const GroundDifference d = GroundDistance(ellipsoid.a, ellipsoid.f, Bback, Lback, B, L);
                EXPECT_NEAR(d.north, 0, 1e-4) << where;
                EXPECT_NEAR(d.east, 0, 1e-4) << where;
            }
            EXPECT_LE(worstCount, 6) << ellipsoid.name << ", " << zone.name;
        }
    }
}

TEST(GaussProjection, WorkedByHand) {
    const double e2 = SquaredEccentricity(kCgcs2000);
    double x = 0, y = 0;
    GaussForward(117 * kDegree, kCgcs2000.a, kCgcs2000.f, 39.5 * kDegree, 117.5 * kDegree, x, y);
    EXPECT_NEAR(x, 4374133.4769, 5e-5);
    EXPECT_NEAR(y + 500000, 543006.8150, 5e-5);
    EXPECT_NEAR(MeridianArc(kWgs84.a, kWgs84.f, kPi / 2), 10001965.7293, 5e-5);

    // On the central meridian the projection is the meridian arc; the south mirrors the north.
    GaussForward(117 * kDegree, kCgcs2000.a, kCgcs2000.f, -39.5 * kDegree, 117 * kDegree, x, y);
    EXPECT_EQ(x, -MeridianArc(kCgcs2000.a, kCgcs2000.f, 39.5 * kDegree));
    EXPECT_EQ(y, 0);

    double B = 0, L = 0;
    EXPECT_GE(GaussInverse(117 * kDegree, kCgcs2000.a, kCgcs2000.f, e2, 4374133.4769, 43006.8150, B, L), 2);
    EXPECT_NEAR(B / kDegree * 3600, 39.5 * 3600, 1e-5);
    EXPECT_NEAR(L / kDegree * 3600, 117.5 * 3600, 1e-5);
}

// Geocentric longitudes come in [0, 360): the difference to the central meridian is taken the short
// way round, so 359 degrees about 0 is 1 degree west.
TEST(GaussProjection, LongitudeDifferenceTakenTheShortWay) {
    const double a = kCgcs2000.a, f = kCgcs2000.f;
    const ELLIPSOID e = DescribeEllipsoid(a, f);
    double X = 0, Y = 0, Z = 0, B = 0, L = 0, H = 0;
    GeodeticToCartesian(51 * kDegree, -1 * kDegree, 0, a, e.e2, X, Y, Z);
    CartesianToGeodetic(X, Y, Z, a, e.b, e.e2, e.ep2, B, L, H);
    EXPECT_NEAR(L / kDegree, 359, 1e-9);

    const struct {
        const char* name;
        double L, L0; // degrees
    } cases[] = {
        {"from geocentric", L / kDegree, 0},
        {"-1 about 0", -1, 0},
        {"-361 about 0", -361, 0},
        {"719 about 0", 719, 0},
        {"1 about 2", 1, 2},
        {"359 about 360", 359, 360},
        {"179 about -180", 179, -180},
    };
    for (const auto& c : cases) {
        double x = 0, y = 0;
        GaussForward(c.L0 * kDegree, a, f, 51 * kDegree, c.L * kDegree, x, y);
        EXPECT_NEAR(x, 5652561.8112, 5e-5) << c.name;
        EXPECT_NEAR(y, -70196.9403, 5e-5) << c.name;
    }
}

// The inverse gives up (-1, B and L 0) at once where it cannot converge: values not finite, and a y
// typed with its zone number.
TEST(GaussProjection, InverseGivesUpWithoutConverging) {
    const double a = kCgcs2000.a, f = kCgcs2000.f, e2 = SquaredEccentricity(kCgcs2000);
    const struct {
        const char* name;
        double L0, a, x, y;
    } cases[] = {
        {"y with its zone number", 117 * kDegree, a, 4374133.4769, 38543006.815 - 500000},
        {"x NaN", 0, a, kNaN, 1000},
        {"y NaN", 0, a, 4e6, kNaN},
        {"x infinite", 0, a, kInf, 0},
        {"y infinite", 0, a, 4e6, -kInf},
        {"central meridian NaN", kNaN, a, 4e6, 1000},
        {"axis infinite", 0, kInf, 4e6, 1000},
        {"y beyond a quarter of the earth", 0, a, 0, 2.1e7},
    };
    for (const auto& c : cases) {
        double B = 1, L = 1;
        EXPECT_EQ(GaussInverse(c.L0, c.a, f, e2, c.x, c.y, B, L), -1) << c.name;
        EXPECT_EQ(B, 0) << c.name;
        EXPECT_EQ(L, 0) << c.name;
    }
}

TEST(MeridianArc, ZeroSymmetricAndBounded) {
    const double a = kWgs84.a, f = kWgs84.f;
    EXPECT_EQ(MeridianArc(a, f, 0), 0);
    EXPECT_EQ(MeridianArc(a, f, -0.7), MeridianArc(a, f, 0.7));
    EXPECT_EQ(MeridianArc(a, f, 90.5), 0); // the bound is on the number, not on 90 degrees
    EXPECT_EQ(MeridianArc(a, f, kNaN), 0);
    EXPECT_EQ(MeridianArc(a, f, kInf), 0);
    // No ellipsoid at all: the series stops all the same.
    EXPECT_FALSE(std::isnan(MeridianArc(a, 1 - 1e-12, 1.0)));
    MeridianArc(a, -40, 1.0);
    MeridianArc(kNaN, f, 1.0);
}

// Projecting onto a surface H0 above the ellipsoid by method 0 is PROJ's tmerc on the axis a + H0.
TEST(GaussProjection, ProjectionHeightByInflationAgreesWithProj) {
    const double H0 = 1500;
    const ELLIPSOID e = DescribeEllipsoid(kCgcs2000.a, kCgcs2000.f);
    const ELLIPSOID raised = ChangeEllipsoid(e.a, e.f, e.e2, H0, 39 * kDegree, kEllipsoidInflation1);
    EXPECT_EQ(raised.a, e.a + H0);
    std::vector<Triple> points;
    for (double B : {-60.0, 0.0, 22.5, 39.5, 80.0})
        for (double L : {115.5, 116.2, 117.0, 118.5}) points.push_back({L, B, 0});
    const std::string ellipsoid = ProjEllipsoid(raised.a, raised.f);
    const std::vector<Triple> proj = RunCs2cs("+proj=longlat " + ellipsoid, Tmerc(raised.a, raised.f, 117), points);
    for (size_t i = 0; i < points.size(); ++i) {
        double x = 0, y = 0;
        GaussForward(117 * kDegree, raised.a, raised.f, points[i][1] * kDegree, points[i][0] * kDegree, x, y);
        EXPECT_NEAR(x, proj[i][1], 1e-4) << points[i][1] << " " << points[i][0];
        EXPECT_NEAR(y, proj[i][0], 1e-4) << points[i][1] << " " << points[i][0];
    }
}

// ---- Geocentric coordinates ---------------------------------------------------------------------

// Against PROJ's geocent both ways, and our own round trip on every ellipsoid, within a micrometre:
// heights from -100 to 9000 m, the equator and both sides of 45 degrees (where the height rule
// changes), longitudes of every quadrant.
TEST(GeocentricCoordinates, AgreeWithProjAndRoundTrip) {
    std::vector<Triple> points;
    for (double B : {-89.5, -45.0, -30.0, 0.0, 1e-9, 20.0, 44.9999, 45.0, 45.0001, 60.0, 89.9})
        for (double L : {-170.0, -1.0, 0.0, 90.0, 117.5, 200.0})
            for (double H : {-100.0, 0.0, 1500.0, 9000.0}) points.push_back({L, B, H});

    const ELLIPSOID e = DescribeEllipsoid(kCgcs2000.a, kCgcs2000.f);
    const std::vector<Triple> proj =
        RunCs2cs(LongLat(kCgcs2000), "+proj=geocent " + ProjEllipsoid(e.a, e.f), points);
    for (size_t i = 0; i < points.size(); ++i) {
        const double L = points[i][0] * kDegree, B = points[i][1] * kDegree, H = points[i][2];
        const std::string where = FormatC("B %g, L %g, H %g", points[i][1], points[i][0], H);
        double X = 0, Y = 0, Z = 0;
        GeodeticToCartesian(B, L, H, e.a, e.e2, X, Y, Z);
        EXPECT_NEAR(X, proj[i][0], 1e-6) << where;
        EXPECT_NEAR(Y, proj[i][1], 1e-6) << where;
        EXPECT_NEAR(Z, proj[i][2], 1e-6) << where;

        double Bback = 0, Lback = 0, Hback = 0;
        CartesianToGeodetic(proj[i][0], proj[i][1], proj[i][2], e.a, e.b, e.e2, e.ep2, Bback, Lback, Hback);
        EXPECT_GE(Lback, 0) << where;
        EXPECT_LT(Lback, 2 * kPi) << where;
        const GroundDifference d = GroundDistance(e.a, e.f, Bback, Lback, B, L);
        EXPECT_NEAR(d.north, 0, 1e-6) << where;
        EXPECT_NEAR(d.east, 0, 1e-6) << where;
        EXPECT_NEAR(Hback, H, 1e-6) << where;
    }

    for (const ReferenceEllipsoid& ellipsoid : kReferenceEllipsoids) {
        const ELLIPSOID r = DescribeEllipsoid(ellipsoid.a, ellipsoid.f);
        for (const Triple& p : points) {
            const double L = p[0] * kDegree, B = p[1] * kDegree, H = p[2];
            double X = 0, Y = 0, Z = 0, Bback = 0, Lback = 0, Hback = 0;
            GeodeticToCartesian(B, L, H, r.a, r.e2, X, Y, Z);
            CartesianToGeodetic(X, Y, Z, r.a, r.b, r.e2, r.ep2, Bback, Lback, Hback);
            const GroundDifference d = GroundDistance(r.a, r.f, Bback, Lback, B, L);
            const std::string where = FormatC("%s, B %g, L %g, H %g", ellipsoid.name, p[1], p[0], H);
            EXPECT_NEAR(d.north, 0, 1e-6) << where;
            EXPECT_NEAR(d.east, 0, 1e-6) << where;
            EXPECT_NEAR(Hback, H, 1e-6) << where;
        }
    }
}

TEST(GeocentricCoordinates, PolarAxisTakesThePoleOfItsSide) {
    const ELLIPSOID e = DescribeEllipsoid(kCgcs2000.a, kCgcs2000.f);
    const struct {
        const char* name;
        double Z, B, H;
    } cases[] = {
        {"north", e.b + 100, kPi / 2, 100},
        {"south", -(e.b + 250), -kPi / 2, 250},
        {"south below the surface", -(e.b - 10), -kPi / 2, -10},
        {"centre", 0, kPi / 2, -e.b},
    };
    for (const auto& c : cases) {
        double B = 1, L = 1, H = 1;
        CartesianToGeodetic(0, 0, c.Z, e.a, e.b, e.e2, e.ep2, B, L, H);
        EXPECT_EQ(B, c.B) << c.name;
        EXPECT_EQ(L, 0) << c.name;
        EXPECT_NEAR(H, c.H, 1e-9) << c.name;
    }
}

// An X typed as "-0" lies in the same meridian plane as 0: L 90°, not the far side at 270°.
TEST(GeocentricCoordinates, NegativeZeroXIsTheSameMeridian) {
    const ELLIPSOID e = DescribeEllipsoid(kCgcs2000.a, kCgcs2000.f);
    for (const double x : {0.0, -0.0}) {
        double B = 1, L = 1, H = 1;
        CartesianToGeodetic(x, e.a, 0, e.a, e.b, e.e2, e.ep2, B, L, H);
        EXPECT_DOUBLE_EQ(L, kPi / 2) << std::signbit(x);
        EXPECT_NEAR(H, 0, 1e-6);
    }
}

// ---- Changes of ellipsoid -----------------------------------------------------------------------

// Height 0 changes nothing, and the translation keeps the ellipsoid for any height.
TEST(EllipsoidChange, NothingChangesWithoutProjectionHeight) {
    const ELLIPSOID e = DescribeEllipsoid(kCgcs2000.a, kCgcs2000.f);
    for (int method = -1; method <= kEllipsoidChangeMethodCount; ++method) {
        const ELLIPSOID same = ChangeEllipsoid(e.a, e.f, e.e2, 0, 35 * kDegree, method);
        EXPECT_EQ(same.a, e.a) << method;
        EXPECT_EQ(same.f, e.f) << method;
        const GeodeticCorrection c =
            EllipsoidChangeCorrection(e.a, e.f, e.e2, 0, 30 * kDegree, 110 * kDegree, method, 35 * kDegree, 112 * kDegree);
        EXPECT_EQ(c.dB, 0) << method;
        EXPECT_EQ(c.dL, 0) << method;
        EXPECT_EQ(c.dH, 0) << method;
    }
    const ELLIPSOID moved = ChangeEllipsoid(e.a, e.f, e.e2, 2500, 35 * kDegree, kEllipsoidTranslation);
    EXPECT_EQ(moved.a, e.a);
    EXPECT_EQ(moved.f, e.f);
}

// What each method keeps at the base latitude B0 when the surface rises by H0: method 0 raises the
// axis, method 1 the prime-vertical radius, method 2 the mean radius sqrt(M N) by H0; method 4 puts
// the base point at height H0 on the new ellipsoid, with the same latitude.
TEST(EllipsoidChange, EachMethodRaisesItsRadiusAtTheBaseLatitude) {
    const ELLIPSOID e = DescribeEllipsoid(kCgcs2000.a, kCgcs2000.f);
    const double H0 = 1800, B0 = 33 * kDegree;
    const ELLIPSOID_TERMS before = ComputeEllipsoidTerms(e.a, e.f, B0);
    auto after = [&](int method) {
        const ELLIPSOID changed = ChangeEllipsoid(e.a, e.f, e.e2, H0, B0, method);
        EXPECT_NEAR(changed.b, (1 - changed.f) * changed.a, 1e-6);
        return std::pair{changed, ComputeEllipsoidTerms(changed.a, changed.f, B0)};
    };
    EXPECT_NEAR(after(kEllipsoidInflation1).first.a - e.a, H0, 1e-8);
    EXPECT_NEAR(after(kEllipsoidInflation2).second.N - before.N, H0, 1e-8);
    const auto [third, thirdTerms] = after(kEllipsoidInflation3);
    EXPECT_NEAR(std::sqrt(thirdTerms.M * thirdTerms.N) - std::sqrt(before.M * before.N), H0, 1e-6);
    EXPECT_EQ(third.f, e.f);

    const auto [deformed, deformedTerms] = after(kEllipsoidDeformation);
    EXPECT_NEAR(deformedTerms.N, before.N + H0, 1e-6);
    double X1 = 0, Y1 = 0, Z1 = 0, X2 = 0, Y2 = 0, Z2 = 0;
    GeodeticToCartesian(B0, 0.3, H0, e.a, e.e2, X1, Y1, Z1);
    GeodeticToCartesian(B0, 0.3, 0, deformed.a, deformed.e2, X2, Y2, Z2);
    EXPECT_NEAR(X1, X2, 1e-6);
    EXPECT_NEAR(Y1, Y2, 1e-6);
    EXPECT_NEAR(Z1, Z2, 1e-6);
}

// The correction is the first-order change of a point's coordinates: a point H0 above the old
// ellipsoid (methods 0-2, 4), or on it with the ellipsoid moved by H0 along the base normal (method
// 3), taken exactly through geocentric coordinates. The translation's dL row divides by the meridian
// radius, so its dL matches the exact change scaled by N / M.
TEST(EllipsoidChange, CorrectionIsTheFirstOrderChangeOfThePoint) {
    const ELLIPSOID e = DescribeEllipsoid(kCgcs2000.a, kCgcs2000.f);
    const double H0 = 60, B0 = 30 * kDegree, L0 = 110 * kDegree;
    const double B = 36 * kDegree, L = 113 * kDegree;
    for (int method = 0; method < kEllipsoidChangeMethodCount; ++method) {
        const ELLIPSOID changed = ChangeEllipsoid(e.a, e.f, e.e2, H0, B0, method);
        double X = 0, Y = 0, Z = 0, B1 = 0, L1 = 0, H1 = 0, H = H0;
        if (method == kEllipsoidTranslation) {
            H = 0;
            GeodeticToCartesian(B, L, 0, e.a, e.e2, X, Y, Z);
            X -= H0 * std::cos(B0) * std::cos(L0);
            Y -= H0 * std::cos(B0) * std::sin(L0);
            Z -= H0 * std::sin(B0);
        } else {
            GeodeticToCartesian(B, L, H0, e.a, e.e2, X, Y, Z);
        }
        CartesianToGeodetic(X, Y, Z, changed.a, changed.b, changed.e2, changed.ep2, B1, L1, H1);
        const GeodeticCorrection c = EllipsoidChangeCorrection(e.a, e.f, e.e2, H0, B0, L0, method, B, L);
        const ELLIPSOID_TERMS t = ComputeEllipsoidTerms(changed.a, changed.f, B);
        const double dL = std::remainder(L1 - L, 2 * kPi);
        const double dLScale = method == kEllipsoidTranslation ? (t.N - H0) / (t.M - H0) : 1.0;
        EXPECT_NEAR(c.dB * t.M, (B1 - B) * t.M, 1e-4) << method;
        EXPECT_NEAR(c.dL * t.N * std::cos(B), dL * dLScale * t.N * std::cos(B), 1e-4) << method;
        EXPECT_NEAR(c.dH, H1 - H, 1e-4) << method;
    }
    // A base point of 0 stands for the point itself.
    for (int method = 0; method < kEllipsoidChangeMethodCount; ++method) {
        const GeodeticCorrection own = EllipsoidChangeCorrection(e.a, e.f, e.e2, H0, 0, 0, method, B, L);
        const GeodeticCorrection given = EllipsoidChangeCorrection(e.a, e.f, e.e2, H0, B, L, method, B, L);
        EXPECT_EQ(own.dB, given.dB) << method;
        EXPECT_EQ(own.dL, given.dL) << method;
        EXPECT_EQ(own.dH, given.dH) << method;
    }
}

} // namespace
