// Transform parameters from common points: points made with known parameters give them back, noisy
// points agree with an independent uncentred SVD solve, points that cannot fix the parameters give
// none, and bad input gives the cleared record.

#include "tools/datum_transform.h"

#include "tools/geodesy.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using namespace ondrava;

constexpr double kPi = 3.141592653589793;
constexpr double kDegree = kPi / 180.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using Points = std::vector<TransformPoint>;

// Points scattered over a square of `size` metres about (x0, y0), heights about z0.
Points Scatter(int n, double x0, double y0, double z0, double size, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> spread(-size / 2, size / 2);
    Points points;
    for (int i = 0; i < n; ++i) points.push_back({x0 + spread(random), y0 + spread(random), z0 + spread(random) / 100});
    return points;
}

Points ApplyFour(const Points& source, double Tx, double Ty, double theta, double scale) {
    Points target;
    for (const TransformPoint& p : source) {
        TransformPoint t{0, 0, p.z};
        ApplyFourParameters(Tx, Ty, theta, scale, p.x, p.y, t.x, t.y);
        target.push_back(t);
    }
    return target;
}

Points ApplySeven(const Points& source, const TRANSFORM_PARAMS& params) {
    Points target;
    for (const TransformPoint& p : source) {
        TransformPoint t;
        ApplySevenParameters(params, p.x, p.y, p.z, t.x, t.y, t.z);
        target.push_back(t);
    }
    return target;
}

TRANSFORM_PARAMS Seven(double Tx, double Ty, double Tz, double Rx, double Ry, double Rz, double scale) {
    return {Tx, Ty, Tz, Rx, Ry, Rz, scale, kTransformSevenParameters};
}

// Geocentric CGCS2000 points over a square of `size` metres about (B, L) in degrees.
Points GeocentricScatter(int n, double B, double L, double size, unsigned seed) {
    const ReferenceEllipsoid& r = kReferenceEllipsoids[3];
    const ELLIPSOID e = DescribeEllipsoid(r.a, r.f);
    Points points;
    for (const TransformPoint& p : Scatter(n, 0, 0, 0, size, seed)) {
        TransformPoint g;
        GeodeticToCartesian(B * kDegree + p.x / e.a, L * kDegree + p.y / (e.a * std::cos(B * kDegree)),
                            250 + p.z * 20, e.a, e.e2, g.x, g.y, g.z);
        points.push_back(g);
    }
    return points;
}

// Within `relative` of the expected value, or within `floor` where that is larger.
void ExpectRelative(double got, double expected, double relative, const char* what, const char* name,
                    double floor = 0) {
    EXPECT_NEAR(got, expected, std::max(relative * std::fabs(expected), floor)) << what << ": " << name;
}

// ---- Four parameters ----------------------------------------------------------------------------

TEST(FourParameters, KnownParametersComeBack) {
    const struct {
        const char* name;
        double x0, y0, size, Tx, Ty, theta, scale;
        // The rotation and the scale's difference from 1 to 1e-9 of themselves, or to `floor` where
        // coordinates of millions of metres allow no better; the shifts within `shift` metres.
        double floor, shift;
    } cases[] = {
        {"local frame", 0, 0, 10000, 1234.5678, -987.654, 0.3, 1.00002, 0, 1e-9},
        {"local frame, negative turn", 3000, -2000, 8000, -15.25, 40.5, -2.2, 0.99997, 0, 1e-9},
        {"Gauss coordinates 20 km apart", 4374133.4769, 43006.815, 20000, 50.123, -31.456, 2.5e-5, 1 + 3.2e-6,
         1e-12, 1e-6},
        {"Gauss to a local grid", 4374133.4769, 43006.815, 20000, -4284000.5, 1.5e6, 0.75, 0.9999, 1e-12, 1e-6},
    };
    for (const auto& c : cases) {
        const Points source = Scatter(7, c.x0, c.y0, 0, c.size, 11);
        const Points target = ApplyFour(source, c.Tx, c.Ty, c.theta, c.scale);
        TRANSFORM_PARAMS p;
        FitFourParameters(p, static_cast<int>(source.size()), source.data(), target.data());
        EXPECT_EQ(p.model, kTransformFourParameters) << c.name;
        EXPECT_NEAR(p.Tx, c.Tx, c.shift) << c.name;
        EXPECT_NEAR(p.Ty, c.Ty, c.shift) << c.name;
        ExpectRelative(p.Rx, c.theta, 1e-9, "rotation", c.name, c.floor);
        ExpectRelative(p.scale - 1, c.scale - 1, 1e-9, "scale", c.name, c.floor);
        EXPECT_EQ(p.Ry, 0) << c.name;
        EXPECT_EQ(p.Rz, 0) << c.name;
        EXPECT_EQ(p.Tz, 0) << c.name;
    }
}

TEST(FourParameters, IdentityQuarterTurnAndPureScale) {
    const Points source = Scatter(5, 2500, -1200, 0, 5000, 3);
    TRANSFORM_PARAMS p;
    FitFourParameters(p, 5, source.data(), source.data());
    EXPECT_EQ(p.Tx, 0);
    EXPECT_EQ(p.Ty, 0);
    EXPECT_EQ(p.Rx, 0);
    EXPECT_EQ(p.scale, 1);
    EXPECT_EQ(p.model, kTransformFourParameters);

    Points turned;
    for (const TransformPoint& s : source) turned.push_back({-s.y, s.x, s.z}); // exactly 90 degrees
    FitFourParameters(p, 5, source.data(), turned.data());
    EXPECT_NEAR(p.Rx, kPi / 2, 1e-15);
    EXPECT_NEAR(p.scale, 1, 1e-15);
    EXPECT_NEAR(p.Tx, 0, 1e-9);
    EXPECT_NEAR(p.Ty, 0, 1e-9);

    Points scaled;
    for (const TransformPoint& s : source) scaled.push_back({s.x * 1.25, s.y * 1.25, s.z});
    FitFourParameters(p, 5, source.data(), scaled.data());
    EXPECT_NEAR(p.Rx, 0, 1e-15);
    EXPECT_NEAR(p.scale, 1.25, 1e-15);
}

// A half turn, exactly and a nanoradian short of it, on Gauss coordinates: the scale is 1.
TEST(FourParameters, ScaleHoldsAtAHalfTurn) {
    const Points source = Scatter(6, 4374133.4769, 43006.815, 0, 20000, 5);
    Points exact;
    for (const TransformPoint& s : source) exact.push_back({-s.x + 1000, -s.y - 500, s.z});
    const Points almost = ApplyFour(source, 1000, -500, kPi - 1e-9, 1);
    const Points* targets[] = {&exact, &almost};
    for (const Points* target : targets) {
        TRANSFORM_PARAMS p;
        FitFourParameters(p, 6, source.data(), target->data());
        EXPECT_EQ(p.model, kTransformFourParameters);
        EXPECT_NEAR(p.scale, 1, 1e-12) << (target == &exact ? "exact" : "almost");
        EXPECT_NEAR(std::fabs(p.Rx), kPi - (target == &exact ? 0 : 1e-9), 1e-11);
    }
}

// ---- Seven parameters ---------------------------------------------------------------------------

TEST(SevenParameters, KnownParametersComeBack) {
    // A local frame: coordinates within 10 km of the origin, every value to 1e-9 of itself, through
    // the list entry that gives the scale term m.
    {
        const TRANSFORM_PARAMS known = Seven(95.31, -120.77, 45.2, 2.1e-5, -3.4e-5, 1.7e-5, 1 + 4.5e-6);
        const Points source = Scatter(6, 1000, -2000, 500, 12000, 7);
        const Points target = ApplySeven(source, known);
        SevenParameterSolution s{};
        ASSERT_TRUE(SolveSevenParameters(source, target, s));
        const double expected[7] = {known.Tx, known.Ty, known.Tz, known.Rx, known.Ry, known.Rz, known.scale - 1};
        for (int i = 0; i < 7; ++i) ExpectRelative(s[i], expected[i], 1e-9, "value", std::to_string(i).c_str());
    }
    // Geocentric coordinates of points 20 km apart: rotations and the scale factor within 1e-12,
    // shifts within a micrometre (coordinates of 6e6 m leave no better).
    {
        const TRANSFORM_PARAMS known = Seven(-95.31, 120.77, 45.2, 4.1e-6, -2.4e-6, 9.7e-6, 1 - 3.5e-6);
        const Points source = GeocentricScatter(8, 39.5, 117.5, 20000, 9);
        const Points target = ApplySeven(source, known);
        TRANSFORM_PARAMS p;
        ASSERT_TRUE(FitSevenParameters(p, 8, source.data(), target.data()));
        EXPECT_EQ(p.model, kTransformSevenParameters);
        EXPECT_NEAR(p.Tx, known.Tx, 1e-6);
        EXPECT_NEAR(p.Ty, known.Ty, 1e-6);
        EXPECT_NEAR(p.Tz, known.Tz, 1e-6);
        EXPECT_NEAR(p.Rx, known.Rx, 1e-12);
        EXPECT_NEAR(p.Ry, known.Ry, 1e-12);
        EXPECT_NEAR(p.Rz, known.Rz, 1e-12);
        EXPECT_NEAR(p.scale, known.scale, 1e-12);
    }
    // Identical points: nothing to shift, turn or scale.
    {
        const Points source = GeocentricScatter(4, 30, 110, 5000, 2);
        TRANSFORM_PARAMS p;
        ASSERT_TRUE(FitSevenParameters(p, 4, source.data(), source.data()));
        for (double v : {p.Tx, p.Ty, p.Tz, p.Rx, p.Ry, p.Rz}) EXPECT_EQ(v, 0);
        EXPECT_EQ(p.scale, 1);
    }
}

// Three points along 2 km of the ellipsoid sag 8 cm from their chord: not collinear in space, so
// they fix the seven parameters and the fit reproduces them.
TEST(SevenParameters, ThreePointsAlongTheEllipsoidStillSolve) {
    const ReferenceEllipsoid& r = kReferenceEllipsoids[3];
    const ELLIPSOID e = DescribeEllipsoid(r.a, r.f);
    Points source;
    for (double metres : {0.0, 1000.0, 2000.0}) {
        TransformPoint g;
        GeodeticToCartesian(39.5 * kDegree + metres / 6.36e6, 117.5 * kDegree, 0, e.a, e.e2, g.x, g.y, g.z);
        source.push_back(g);
    }
    const TRANSFORM_PARAMS known = Seven(-95.31, 120.77, 45.2, 4.1e-6, -2.4e-6, 9.7e-6, 1 - 3.5e-6);
    const Points target = ApplySeven(source, known);
    TRANSFORM_PARAMS p;
    ASSERT_TRUE(FitSevenParameters(p, 3, source.data(), target.data()));
    for (size_t i = 0; i < source.size(); ++i) {
        TransformPoint t;
        ApplySevenParameters(p, source[i].x, source[i].y, source[i].z, t.x, t.y, t.z);
        EXPECT_NEAR(t.x, target[i].x, 1e-6) << i;
        EXPECT_NEAR(t.y, target[i].y, 1e-6) << i;
        EXPECT_NEAR(t.z, target[i].z, 1e-6) << i;
    }
    EXPECT_NEAR(p.scale, known.scale, 1e-9);
}

// ---- Height fit ---------------------------------------------------------------------------------

// Targets on a plane of height differences z' - z = c0 + g1 x + g2 y: three points pass it through
// themselves, more give it back exactly.
TEST(HeightFit, KnownPlaneComesBack) {
    const double c0 = 12.5, g1 = 3e-5, g2 = -7e-5;
    for (int n : {3, 9}) {
        const Points source = Scatter(n, 2000, -3000, 80, 9000, 13);
        Points target;
        for (const TransformPoint& s : source) target.push_back({s.x, s.y, s.z + c0 + g1 * s.x + g2 * s.y});
        HEIGHT_FIT fit;
        FitHeight(fit, n, source.data(), target.data());
        EXPECT_EQ(fit.model, kHeightPlaneFit) << n;
        double meanX = 0, meanY = 0;
        for (const TransformPoint& s : source) {
            meanX += s.x / n;
            meanY += s.y / n;
        }
        EXPECT_NEAR(fit.baseX, meanX, 1e-9) << n;
        EXPECT_NEAR(fit.baseY, meanY, 1e-9) << n;
        ExpectRelative(fit.a1, -g1, 1e-9, "a1", "plane");
        ExpectRelative(fit.a2, -g2, 1e-9, "a2", "plane");
        ExpectRelative(fit.dh, c0 + g1 * meanX + g2 * meanY, 1e-9, "dh", "plane");
        EXPECT_EQ(fit.a3, 0);
        EXPECT_EQ(fit.a4, 0);
        EXPECT_EQ(fit.a5, 0);
        for (size_t i = 0; i < source.size(); ++i)
            EXPECT_NEAR(ApplyHeightFit(fit, source[i].x, source[i].y, source[i].z), target[i].z, 1e-9) << n;
    }
}

TEST(HeightFit, OneOrTwoPointsGiveTheMeanDifference) {
    const Points source = {{100, 200, 10}, {300, 50, 20}};
    const Points target = {{0, 0, 12}, {0, 0, 21}};
    HEIGHT_FIT fit;
    FitHeight(fit, 1, source.data(), target.data());
    EXPECT_EQ(fit.model, kHeightFixedDifference);
    EXPECT_EQ(fit.dh, 2);
    FitHeight(fit, 2, source.data(), target.data());
    EXPECT_EQ(fit.model, kHeightFixedDifference);
    EXPECT_EQ(fit.dh, 1.5);
    EXPECT_EQ(ApplyHeightFit(fit, 5000, -7000, 100), 101.5);
    FitHeight(fit, 2, source.data(), source.data());
    EXPECT_EQ(fit.dh, 0);
}

// ---- Against an independent solve ---------------------------------------------------------------

// Noisy common points: the fits agree with the uncentred systems solved by SVD.
TEST(Fits, NoisyPointsAgreeWithAnUncentredSvdSolve) {
    std::mt19937 random(21);
    std::normal_distribution<double> noise(0, 0.01);
    const int n = 9;
    const Points source = Scatter(n, 1500, 2500, 300, 9000, 17);

    // Four parameters.
    {
        Points target = ApplyFour(source, 321.5, -45.25, 0.3, 1.00004);
        for (TransformPoint& t : target) {
            t.x += noise(random);
            t.y += noise(random);
        }
        Eigen::MatrixXd A(2 * n, 4);
        Eigen::VectorXd l(2 * n);
        for (int i = 0; i < n; ++i) {
            A.row(2 * i) << 1, 0, source[i].x, -source[i].y;
            A.row(2 * i + 1) << 0, 1, source[i].y, source[i].x;
            l(2 * i) = target[i].x - source[i].x;
            l(2 * i + 1) = target[i].y - source[i].y;
        }
        const Eigen::VectorXd c = A.jacobiSvd(Eigen::ComputeThinU | Eigen::ComputeThinV).solve(l);
        const double theta = std::atan2(c(3), 1 + c(2));
        TRANSFORM_PARAMS p;
        FitFourParameters(p, n, source.data(), target.data());
        EXPECT_NEAR(p.Tx, c(0), 1e-8);
        EXPECT_NEAR(p.Ty, c(1), 1e-8);
        EXPECT_NEAR(p.Rx, theta, 1e-12);
        EXPECT_NEAR(p.scale, c(3) / std::sin(theta), 1e-12);
    }
    // Seven parameters.
    {
        Points target = ApplySeven(source, Seven(95.31, -120.77, 45.2, 2.1e-5, -3.4e-5, 1.7e-5, 1 + 4.5e-6));
        for (TransformPoint& t : target) {
            t.x += noise(random);
            t.y += noise(random);
            t.z += noise(random);
        }
        Eigen::MatrixXd A(3 * n, 7);
        Eigen::VectorXd l(3 * n);
        for (int i = 0; i < n; ++i) {
            const double X = source[i].x, Y = source[i].y, Z = source[i].z;
            A.row(3 * i) << 1, 0, 0, 0, -Z, Y, X;
            A.row(3 * i + 1) << 0, 1, 0, Z, 0, -X, Y;
            A.row(3 * i + 2) << 0, 0, 1, -Y, X, 0, Z;
            l(3 * i) = target[i].x - X;
            l(3 * i + 1) = target[i].y - Y;
            l(3 * i + 2) = target[i].z - Z;
        }
        const Eigen::VectorXd c = A.jacobiSvd(Eigen::ComputeThinU | Eigen::ComputeThinV).solve(l);
        SevenParameterSolution s{};
        ASSERT_TRUE(SolveSevenParameters(source, target, s));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(s[i], c(i), 1e-7) << i;
        for (int i = 3; i < 7; ++i) EXPECT_NEAR(s[i], c(i), 1e-12) << i;
    }
    // Height plane.
    {
        Points target;
        for (const TransformPoint& s : source) target.push_back({s.x, s.y, s.z + 3 + 1e-5 * s.x + noise(random)});
        Eigen::MatrixXd A(n, 3);
        Eigen::VectorXd l(n);
        for (int i = 0; i < n; ++i) {
            A.row(i) << 1, source[i].x, source[i].y;
            l(i) = target[i].z - source[i].z;
        }
        const Eigen::VectorXd c = A.jacobiSvd(Eigen::ComputeThinU | Eigen::ComputeThinV).solve(l);
        HEIGHT_FIT fit;
        FitHeight(fit, n, source.data(), target.data());
        EXPECT_NEAR(fit.a1, -c(1), 1e-12);
        EXPECT_NEAR(fit.a2, -c(2), 1e-12);
        EXPECT_NEAR(fit.dh, c(0) + c(1) * fit.baseX + c(2) * fit.baseY, 1e-8);
    }
}

// ---- Points that cannot fix the parameters, and bad input ---------------------------------------

TEST(Fits, DegeneratePointsGiveNoParameters) {
    // Two coincident source points leave the rotation and scale free.
    {
        const Points source = {{100, 200, 0}, {100, 200, 0}};
        const Points target = {{150, 260, 0}, {151, 262, 0}};
        TRANSFORM_PARAMS p;
        p.Tx = 99;
        FitFourParameters(p, 2, source.data(), target.data());
        EXPECT_EQ(p.model, kTransformNone);
        EXPECT_EQ(p.Tx, 0);
        EXPECT_EQ(p.Rx, 0);
        EXPECT_EQ(p.scale, 1);
    }
    // Three points on one line in space leave the turn about it free; a solve would reproduce them
    // and put a point off their line far out.
    {
        Points source;
        for (double t : {0.0, 400.0, 1000.0})
            source.push_back({-2176000.0 + 0.36 * t, 4388000.0 - 0.52 * t, 4033000.0 + 0.774 * t});
        const Points target = ApplySeven(source, Seven(-95.31, 120.77, 45.2, 4.1e-6, -2.4e-6, 9.7e-6, 1 - 3.5e-6));
        TRANSFORM_PARAMS p;
        p.Tx = 99;
        EXPECT_FALSE(FitSevenParameters(p, 3, source.data(), target.data()));
        EXPECT_EQ(p.Tx, 99);
        SevenParameterSolution s{};
        s[0] = 99;
        EXPECT_FALSE(SolveSevenParameters(source, target, s));
        EXPECT_EQ(s[0], 99);
    }
    // Three points on one line in plan leave the plane's tilt across it free: the mean difference.
    {
        const Points source = {{0, 0, 10}, {100, 100, 11}, {300, 300, 12}};
        const Points target = {{0, 0, 12}, {0, 0, 14}, {0, 0, 16}};
        HEIGHT_FIT fit;
        FitHeight(fit, 3, source.data(), target.data());
        EXPECT_EQ(fit.model, kHeightFixedDifference);
        EXPECT_NEAR(fit.dh, 3, 1e-15);
        EXPECT_EQ(fit.a1, 0);
        EXPECT_EQ(fit.a2, 0);
    }
}

// Points that fix the parameters only through millimetres: a rank test passes them, and the fits
// came out with rotations of degrees and scales far from 1. Each is refused (the height plane falls
// back to the mean difference); points just inside the bounds still fit.
TEST(Fits, BadlyPlacedPointsAreRefusedAtTheStatedBounds) {
    // Three or four points along a line of `length` metres through (x0, y0, z0) in the direction
    // (ux, uy, uz), the middle ones `off` metres off it across (vx, vy, vz).
    auto line = [](double x0, double y0, double z0, double length, double off, int n) {
        const double ux = 0.36, uy = -0.52, uz = 0.774, vx = 0.8, vy = 0.6, vz = 0.0;
        Points points;
        for (int i = 0; i < n; ++i) {
            const double t = length * i / (n - 1);
            const double d = i == 0 || i == n - 1 ? 0.0 : off * (i % 2 == 0 ? -1 : 1);
            points.push_back({x0 + ux * t + vx * d, y0 + uy * t + vy * d, z0 + uz * t + vz * d});
        }
        return points;
    };
    const TRANSFORM_PARAMS seven = Seven(-95.31, 120.77, 45.2, 4.1e-6, -2.4e-6, 9.7e-6, 1 - 3.5e-6);
    // Rounding to the millimetre of typed coordinates, which these configurations cannot absorb.
    auto typed = [](Points points) {
        for (TransformPoint& p : points) {
            p.x = std::round(p.x * 1000) / 1000;
            p.y = std::round(p.y * 1000) / 1000;
            p.z = std::round(p.z * 1000) / 1000;
        }
        return points;
    };
    struct Case {
        const char* name;
        Points source, target;
        bool fits;
    };
    const Points twoClose = {{4374133.4769, 43006.8150, 0}, {4374133.4776, 43006.8157, 0}};
    const Points wide = Scatter(4, 4374133.4769, 43006.815, 0, 2000, 3);
    const Points corridor = line(-2176000.0, 4388000.0, 4033000.0, 20000, 10.0, 4);
    const Case four[] = {
        {"two points 1 mm apart", twoClose, typed(ApplyFour(twoClose, 50, -30, 0.001, 1.00001)), false},
        {"five points within 5 cm", typed(Scatter(5, 4374133.4769, 43006.815, 0, 0.05, 7)),
         typed(ApplyFour(Scatter(5, 4374133.4769, 43006.815, 0, 0.05, 7), 50, -30, 0.001, 1.00001)), false},
        {"targets all within 1 mm", wide, typed(Scatter(4, 3000, 2000, 0, 0.001, 4)), false},
        {"two points 0.3 m apart", {{100, 200, 0}, {100.3, 200, 0}},
         ApplyFour({{100, 200, 0}, {100.3, 200, 0}}, 50, -30, 0.001, 1.00001), true},
    };
    for (const Case& c : four) {
        TRANSFORM_PARAMS p;
        FitFourParameters(p, static_cast<int>(c.source.size()), c.source.data(), c.target.data());
        EXPECT_EQ(p.model, c.fits ? kTransformFourParameters : kTransformNone) << c.name;
        if (c.fits) {
            EXPECT_NEAR(p.Rx, 0.001, 1e-9) << c.name;
            EXPECT_NEAR(p.scale, 1.00001, 1e-9) << c.name;
        }
    }
    const Case spatial[] = {
        {"three points within 1 mm of a 1 km line", line(-2176000.0, 4388000.0, 4033000.0, 1000, 0.001, 3),
         typed(ApplySeven(line(-2176000.0, 4388000.0, 4033000.0, 1000, 0.001, 3), seven)), false},
        {"four points within 2 mm of a 5 km line", line(-2176000.0, 4388000.0, 4033000.0, 5000, 0.002, 4),
         typed(ApplySeven(line(-2176000.0, 4388000.0, 4033000.0, 5000, 0.002, 4), seven)), false},
        {"four points within 5 cm of each other", typed(GeocentricScatter(4, 39.5, 117.5, 0.05, 5)),
         typed(ApplySeven(GeocentricScatter(4, 39.5, 117.5, 0.05, 5), seven)), false},
        // A road corridor: 20 km long, 20 m wide, well inside the conditioning bound.
        {"four points along a 20 km corridor 20 m wide", corridor, ApplySeven(corridor, seven), true},
    };
    for (const Case& c : spatial) {
        const int n = static_cast<int>(c.source.size());
        TRANSFORM_PARAMS p;
        p.Tx = 99;
        SevenParameterSolution s{};
        EXPECT_EQ(FitSevenParameters(p, n, c.source.data(), c.target.data()), c.fits) << c.name;
        EXPECT_EQ(SolveSevenParameters(c.source, c.target, s), c.fits) << c.name;
        if (c.fits) {
            EXPECT_NEAR(p.Rz, seven.Rz, 1e-9) << c.name;
            EXPECT_NEAR(p.scale, seven.scale, 1e-9) << c.name;
        } else {
            EXPECT_EQ(p.Tx, 99) << c.name;
        }
    }
    // Heights: three points within a millimetre of a line in plan would tilt the plane by metres
    // per metre across it; they give the mean difference instead.
    {
        const Points source = {{0, 0, 10}, {500, 500.001, 11}, {1000, 1000, 12}};
        const Points target = {{0, 0, 12.5}, {0, 0, 13.6}, {0, 0, 14.5}};
        HEIGHT_FIT fit;
        FitHeight(fit, 3, source.data(), target.data());
        EXPECT_EQ(fit.model, kHeightFixedDifference);
        EXPECT_NEAR(fit.dh, 7.6 / 3, 1e-12);
    }
}

TEST(Fits, TooFewOrBadPointsGiveTheClearedRecord) {
    const Points good = Scatter(4, 100, 100, 10, 1000, 1);
    Points bad = good;
    bad[2].y = kNaN;
    Points huge = good;
    huge[0].x = 1.7e308;
    huge[1].x = -1.7e308;
    const struct {
        const char* name;
        int n;
        const Points* source;
        const Points* target;
    } cases[] = {
        {"no points", 0, &good, &good},
        {"negative count", -3, &good, &good},
        {"one point", 1, &good, &good},
        {"NaN source", 4, &bad, &good},
        {"NaN target", 4, &good, &bad},
        {"sums overflow", 4, &huge, &good},
    };
    for (const auto& c : cases) {
        TRANSFORM_PARAMS four;
        four.Tx = 5;
        FitFourParameters(four, c.n, c.source->data(), c.target->data());
        EXPECT_EQ(four.model, kTransformNone) << c.name;
        EXPECT_EQ(four.Tx, 0) << c.name;
        EXPECT_EQ(four.scale, 1) << c.name;
        if (c.n != 1) {
            TRANSFORM_PARAMS seven;
            EXPECT_FALSE(FitSevenParameters(seven, c.n, c.source->data(), c.target->data())) << c.name;
            HEIGHT_FIT height;
            height.dh = 5;
            FitHeight(height, c.n, c.source->data(), c.target->data());
            EXPECT_EQ(height.dh, 0) << c.name;
            EXPECT_EQ(height.model, kHeightFixedDifference) << c.name;
        }
    }
    TRANSFORM_PARAMS seven;
    EXPECT_FALSE(FitSevenParameters(seven, 2, good.data(), good.data()));
    SevenParameterSolution s{};
    EXPECT_FALSE(SolveSevenParameters(std::span(good).first(2), std::span(good).first(2), s));
    EXPECT_FALSE(SolveSevenParameters(good, std::span(good).first(3), s));
    EXPECT_TRUE(SolveSevenParameters(std::span(good).first(3), std::span(good).first(3), s));
}

} // namespace
