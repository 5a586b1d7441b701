// The plane engine: exact networks for each way of placing a point, noisy networks against an
// independent Gauss-Newton solution, angles near north, the closure searches, and the failures.

#include "adjust/plane_adjust.h"

#include "tests/adjust/failing_allocation.h"
#include "tests/adjust/plane_fixture.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace ondrava::test;

void ExpectCoordinates(const std::vector<double>& xy, const PlaneCase& c, double tolerance, const std::string& what) {
    for (std::size_t i = 0; i < c.points.size(); ++i) {
        EXPECT_NEAR(xy[2 * i], c.points[i].x, tolerance) << what << " " << c.points[i].name;
        EXPECT_NEAR(xy[2 * i + 1], c.points[i].y, tolerance) << what << " " << c.points[i].name;
    }
}

// Two known points A (south-west) and B (east of it), one unknown point C north of them.
std::vector<TruePoint> Triangle(double cx, double cy) {
    return {{"A", 1000.0, 1000.0}, {"B", 1000.0, 1500.0}, {"C", cx, cy}};
}

struct PlacingCase {
    const char* method;
    PlaneCase network;
    // The placing step alone, on the known points: it must place every unknown point exactly.
    std::function<int(const CPlaneAdjust&, std::vector<double>&)> place;
};

std::vector<PlacingCase> PlacingCases() {
    std::vector<PlacingCase> cases;
    // Angles at all three corners; C sees A, then B 296 degrees on (the reflex branch).
    PlaneCase north = MakeCase(Triangle(1400.0, 1250.0), 2, {{0, {1, 2}}, {1, {2, 0}}, {2, {0, 1}}});
    cases.push_back({"angles, reflex at the new point", north,
                     [](const CPlaneAdjust& e, std::vector<double>& xy) { return e.IntersectByAngles(xy); }});
    // The mirror image: C south of the base, seeing A and then B 64 degrees on.
    PlaneCase south = MakeCase(Triangle(600.0, 1250.0), 2, {{0, {1, 2}}, {1, {0, 2}}, {2, {0, 1}}});
    cases.push_back({"angles, acute at the new point", south,
                     [](const CPlaneAdjust& e, std::vector<double>& xy) { return e.IntersectByAngles(xy); }});
    // A polar sight from A, oriented on B.
    PlaneCase polar = MakeCase({{"A", 1000.0, 1000.0}, {"B", 1500.0, 1000.0}, {"P", 1200.0, 1400.0}}, 2, {{0, {1, 2}}}, {{0, 2}});
    cases.push_back({"polar", polar, [](const CPlaneAdjust& e, std::vector<double>& xy) {
                         return e.PolarByDirectionAndDistance(xy);
                     }});
    // A resection on three known points.
    PlaneCase resection = MakeCase({{"A", 1000.0, 1000.0}, {"B", 1000.0, 2000.0}, {"C", 2000.0, 1500.0}, {"P", 1300.0, 1400.0}},
                        3,
                        {{3, {0, 1, 2}}});
    cases.push_back({"resection", resection,
                     [](const CPlaneAdjust& e, std::vector<double>& xy) { return e.Resection(xy); }});
    // Distances only: P measures B, then A, clockwise.
    PlaneCase trilateration = MakeCase({{"A", 1000.0, 1000.0}, {"B", 1000.0, 1600.0}, {"P", 1500.0, 1300.0}}, 2, {}, {{2, 1}, {2, 0}});
    cases.push_back({"distances", trilateration,
                     [](const CPlaneAdjust& e, std::vector<double>& xy) { return e.IntersectByDistances(xy); }});
    // A free station: directions and distances to two known points, solved in a local frame.
    PlaneCase free = MakeCase({{"A", 1000.0, 1000.0}, {"B", 1100.0, 1700.0}, {"P", 1500.0, 1300.0}}, 2, {{2, {0, 1}}}, {{2, 0}, {2, 1}});
    cases.push_back({"free station", free, [](const CPlaneAdjust& e, std::vector<double>& xy) {
                         CPlaneAdjust copy = e;
                         const int placed = copy.ComputeApproxCoordinates();
                         xy = copy.Coordinates();
                         return placed == 1 ? 0 : 1;
                     }});
    return cases;
}

TEST(PlaneAdjust, ExactObservationsGiveTheTrueCoordinatesBackForEveryPlacingMethod) {
    MessageRecorder messages;
    for (const PlacingCase& c : PlacingCases()) {
        const PlaneObservations observed = Observe(c.network);
        CPlaneAdjust engine = BuildEngine(c.network, observed);
        std::vector<double> xy = engine.Coordinates();
        EXPECT_EQ(c.place(engine, xy), 0) << c.method;
        ExpectCoordinates(xy, c.network, 1e-6, c.method);

        ASSERT_EQ(engine.Adjust(), 1) << c.method;
        ExpectCoordinates(engine.Coordinates(), c.network, 1e-6, c.method);
        EXPECT_LT(engine.Sigma0(), 1e-5) << c.method;
        for (const NET_TRIANGLE& t : engine.Triangles())
            EXPECT_NEAR(t.angleSum, 180.0, 1e-9) << c.method;
        for (const NET_TRAVERSE& t : engine.Traverses())
            EXPECT_NEAR(std::hypot(t.fx, t.fy), 0.0, 1e-6) << c.method;
        for (const NET_AZIMUTH_ROUTE& r : engine.AzimuthRoutes())
            EXPECT_NEAR(r.closure, 0.0, 1e-9) << c.method;
    }
    EXPECT_TRUE(messages.Texts().empty());
}

// Known K1, K2, K3; unknown P1 to P4; sights from 300 m to 1.3 km.
PlaneCase MixedNetwork() {
    PlaneCase c;
    c.points = {{"K1", 5000.0, 5000.0}, {"K2", 5100.0, 6200.0}, {"K3", 3900.0, 5600.0},
                {"P1", 4700.0, 5450.0}, {"P2", 4400.0, 6000.0}, {"P3", 4100.0, 5100.0}, {"P4", 5300.0, 5650.0}};
    c.known = 3;
    c.sets = {{0, {1, 3, 6}}, {3, {0, 4, 5, 6}}, {4, {3, 1, 2}}, {5, {2, 3, 0}}, {6, {0, 1, 3}}, {2, {5, 4}}};
    c.distances = {{0, 3}, {3, 4}, {3, 5}, {4, 2}, {5, 2}, {6, 1}, {6, 3}, {0, 6}};
    c.azimuths = {{3, 4}};
    c.sigmaDirection = 2.0;
    c.sigmaAzimuth = 3.0;
    c.distanceA = 0.003;
    c.distanceB = 2e-6;
    return c;
}

// Errors of a few seconds for each direction and azimuth and a few millimetres for each distance.
std::vector<double> Errors(const PlaneCase& c) {
    std::vector<double> errors;
    int i = 0;
    for (const auto& set : c.sets)
        for (std::size_t k = 0; k < set.second.size(); ++k, ++i)
            errors.push_back(4.0 * std::sin(1.7 * (i + 1) + 0.3 * i * i));
    for (std::size_t k = 0; k < c.distances.size(); ++k, ++i)
        errors.push_back(0.004 * std::sin(2.3 * (i + 1)));
    for (std::size_t k = 0; k < c.azimuths.size(); ++k, ++i)
        errors.push_back(3.0 * std::cos(0.9 * i));
    return errors;
}

void ExpectAsOracle(CPlaneAdjust& engine, const PlaneCase& c, const PlaneObservations& o) {
    ASSERT_EQ(engine.Adjust(), 1);
    const OracleSolution oracle = SolveByGaussNewton(c, o, TrueCoordinates(c));
    for (std::size_t i = 0; i < c.points.size(); ++i) {
        EXPECT_NEAR(engine.Coordinates()[2 * i], oracle.xy[2 * i], 1e-6) << c.points[i].name;
        EXPECT_NEAR(engine.Coordinates()[2 * i + 1], oracle.xy[2 * i + 1], 1e-6) << c.points[i].name;
    }
    EXPECT_NEAR(engine.Sigma0(), oracle.sigma0, 1e-4 * oracle.sigma0);
    for (int i = c.known; i < static_cast<int>(c.points.size()); ++i) {
        const double qxx = engine.NormalMatrix()[ondrava::PackedIndex(2 * i, 2 * i)];
        const double qyy = engine.NormalMatrix()[ondrava::PackedIndex(2 * i + 1, 2 * i + 1)];
        EXPECT_NEAR(1000.0 * engine.Sigma0() * std::sqrt(qxx), oracle.mx[i - c.known], 1e-4 * oracle.mx[i - c.known]);
        EXPECT_NEAR(1000.0 * engine.Sigma0() * std::sqrt(qyy), oracle.my[i - c.known], 1e-4 * oracle.my[i - c.known]);
    }
}

TEST(PlaneAdjust, NoisyNetworkMatchesAGaussNewtonSolution) {
    const PlaneCase c = MixedNetwork();
    const PlaneObservations o = Observe(c, Errors(c));
    CPlaneAdjust engine = BuildEngine(c, o);
    ExpectAsOracle(engine, c, o);
    EXPECT_GT(engine.Sigma0(), 0.1);
}

TEST(PlaneAdjust, SetsAndAzimuthsNearNorthAdjustLikeAnyOther) {
    // K1 sees P1 2" east of north; the readings' errors put its other directions on both sides of the
    // set's orientation. The observed azimuth P1 -> P2 reads 359 59 58 for a true 0 00 01.
    PlaneCase c;
    c.points = {{"K1", 1000.0, 1000.0}, {"K2", 1000.0, 2000.0}, {"P1", 2000.0, 1000.0 + 1000.0 * 2.0 / kRho},
                {"P2", 2800.0, 1000.0 + 800.0 * 1.0 / kRho + 1000.0 * 2.0 / kRho}};
    c.known = 2;
    c.sets = {{0, {2, 1, 3}}, {1, {0, 2, 3}}, {2, {0, 3, 1}}, {3, {2, 1}}};
    c.distances = {{0, 2}, {2, 3}, {1, 3}};
    c.azimuths = {{2, 3}};
    // K1's set reads P1 1.5" short and K2 1" long: with the orientation (2") taken off, K2's reduced
    // direction lies half a second west of north, P1's 2" east of it.
    std::vector<double> errors = {-1.5, 1.0, -0.5, -1.0, 2.0, 0.5, 1.2, -0.7, 0.3, -1.1, 0.6, 0.002, -0.003, 0.001,
                                  -3.0};
    const PlaneObservations o = Observe(c, errors);
    EXPECT_GT(o.azimuths[0], 6.28); // 359 59 58
    CPlaneAdjust engine = BuildEngine(c, o);
    ExpectAsOracle(engine, c, o);
    for (double v : engine.DirectionResiduals())
        EXPECT_LT(std::fabs(v), 10.0);
    EXPECT_LT(std::fabs(engine.AzimuthResiduals()[0]), 10.0);
}

TEST(PlaneAdjust, AzimuthRouteClosingAcrossNorthIsSmall) {
    // K1 -> K2 runs north-north-east; the route K2, P1, P2 ends on the observed azimuth P2 -> K3 of
    // 359 59 59; one second too much at P1 and at P2 carries it 2" across north.
    PlaneCase c;
    c.points = {{"K1", 0.0, 0.0}, {"K2", 1000.0, 300.0}, {"P1", 1500.0, 900.0}, {"P2", 2200.0, 1200.0},
                {"K3", 3200.0, 1200.0 - 1000.0 / kRho}};
    c.known = 2;
    c.sets = {{1, {0, 2}}, {2, {1, 3}}, {3, {2, 4}}};
    c.distances = {{1, 2}, {2, 3}, {3, 4}};
    c.azimuths = {{3, 4}};
    const PlaneObservations o = Observe(c, {0.0, 0.0, 0.0, 1.0, 0.0, 1.0});
    CPlaneAdjust engine = BuildEngine(c, o);
    ASSERT_EQ(engine.Adjust(), 1);
    ASSERT_EQ(engine.AzimuthRoutes().size(), 1u);
    const NET_AZIMUTH_ROUTE& route = engine.AzimuthRoutes()[0];
    EXPECT_EQ(route.points, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_NEAR(route.closure * 3600.0, 2.0, 1e-6);
}

TEST(PlaneAdjust, RefusesAZeroDirectionErrorAndSingularNetworks) {
    MessageRecorder messages;
    PlaneCase polar = MakeCase({{"A", 1000.0, 1000.0}, {"B", 1500.0, 1000.0}, {"P", 1200.0, 1400.0}}, 2, {{0, {1, 2}}}, {{0, 2}});
    polar.sigmaDirection = 0.0;
    CPlaneAdjust zeroSigma = BuildEngine(polar, Observe(polar));
    EXPECT_EQ(zeroSigma.Adjust(), 0);

    // The distance that places P excluded: P's position along its sight is free.
    polar.sigmaDirection = 1.0;
    CPlaneAdjust excluded = BuildEngine(polar, Observe(polar));
    excluded.SetUseFlag(2, 0);
    EXPECT_EQ(excluded.Adjust(), 0);
    EXPECT_EQ(excluded.IsAdjusted(), 0);

    // Two known points on the same spot: the back-sight has no direction at all.
    PlaneCase coincident = MakeCase({{"A", 1000.0, 1000.0}, {"B", 1000.0, 1000.0}, {"P", 1200.0, 1400.0}}, 2, {{0, {1, 2}}}, {{0, 2}});
    PlaneObservations o = Observe(coincident);
    CPlaneAdjust same = BuildEngine(coincident, o);
    EXPECT_EQ(same.Adjust(), 0);
    EXPECT_EQ(same.Sigma0(), 0.0);
    for (double v : same.Coordinates())
        EXPECT_FALSE(std::isnan(v));

    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"方向值中误差不能为0。", "法方程系数阵不满秩！",
                                                          "法方程系数阵不满秩！"}));
}

// A correction that is not a number (here from an azimuth that is none) gives no result.
TEST(PlaneAdjust, ANonFiniteCorrectionIsACalculationError) {
    MessageRecorder messages;
    PlaneCase polar =
        MakeCase({{"A", 1000.0, 1000.0}, {"B", 1500.0, 1000.0}, {"P", 1200.0, 1400.0}}, 2, {{0, {1, 2}}}, {{0, 2}}, {{0, 1}});
    PlaneObservations o = Observe(polar);
    o.azimuths[0] = std::nan("");
    CPlaneAdjust engine = BuildEngine(polar, o);
    EXPECT_EQ(engine.Adjust(), 0);
    EXPECT_EQ(engine.IsAdjusted(), 0);
    EXPECT_EQ(engine.Sigma0(), 0.0);
    ExpectCoordinates(engine.Coordinates(), polar, 1e-6, "approximate"); // placed again from exact data
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"平差计算错误"}));
}

// Whatever allocation fails, Adjust ends with its code and a message, never an exception, and a
// result it does give is the one it gives with memory to spare.
TEST(PlaneAdjust, FailedAllocationsEndInAFailureNeverAnException) {
    struct Case {
        const char* what;
        PlaneCase network;
        int result;
    };
    const Case cases[] = {
        {"free station", MakeCase({{"A", 1000.0, 1000.0}, {"B", 1100.0, 1700.0}, {"P", 1500.0, 1300.0}}, 2,
                                  {{2, {0, 1}}}, {{2, 0}, {2, 1}}),
         1},
        {"a point not placed",
         MakeCase({{"A", 1000.0, 1000.0}, {"B", 1500.0, 1000.0}, {"P", 1200.0, 1400.0}, {"Q", 900.0, 900.0}}, 2,
                  {{0, {1, 2}}}, {{0, 2}}),
         0},
    };
    for (const Case& c : cases) {
        const CPlaneAdjust base = BuildEngine(c.network, Observe(c.network));
        CPlaneAdjust spare = base;
        {
            MessageRecorder quiet;
            ASSERT_EQ(spare.Adjust(), c.result) << c.what;
        }
        long successes = 0;
        for (bool fired = true; fired; ++successes) {
            MessageRecorder messages;
            CPlaneAdjust engine = base;
            int result;
            {
                FailingAllocation failing(successes);
                result = engine.Adjust();
                fired = failing.Fired();
            }
            if (result == 1) {
                EXPECT_EQ(engine.Coordinates(), spare.Coordinates()) << c.what << " " << successes;
                EXPECT_EQ(engine.Sigma0(), spare.Sigma0());
            } else {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(engine.IsAdjusted(), 0);
                EXPECT_FALSE(messages.Texts().empty()) << c.what << " " << successes;
            }
            for (double v : engine.Coordinates())
                EXPECT_TRUE(std::isfinite(v));
        }
        EXPECT_GT(successes, 1) << c.what; // some runs did fail
    }
}

TEST(PlaneAdjust, ListsThePointsWithoutApproximateCoordinates) {
    MessageRecorder messages;
    PlaneCase c = MakeCase({{"A", 1000.0, 1000.0}, {"B", 1500.0, 1000.0}, {"P", 1200.0, 1400.0}, {"Q", 900.0, 900.0}},
                2,
                {{0, {1, 2}}},
                {{0, 2}});
    CPlaneAdjust engine = BuildEngine(c, Observe(c));
    EXPECT_EQ(engine.Adjust(), 0);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"下列点计算不出近似坐标:\n\n  Q"}));

    MessageRecorder more;
    c.known = 1;
    CPlaneAdjust oneKnown = BuildEngine(c, Observe(c));
    EXPECT_EQ(oneKnown.Adjust(), 0);
    ASSERT_FALSE(more.Texts().empty());
    EXPECT_EQ(more.Texts()[0], "已知点少于 2 个");
}

TEST(PlaneAdjust, FindsTheTraverseAndItsMisclosure) {
    // K1 back-sight, K2 start, P1, P2, K3 end seen from P2 with K4 as the closing back-sight. The
    // second leg reads 30 mm long.
    PlaneCase c;
    c.points = {{"K1", 0.0, -500.0}, {"K2", 0.0, 0.0}, {"K3", 400.0, 1500.0}, {"K4", 900.0, 1500.0},
                {"P1", 300.0, 500.0}, {"P2", 200.0, 1000.0}};
    c.known = 4;
    c.sets = {{1, {0, 4}}, {4, {1, 5}}, {5, {4, 2}}, {2, {5, 3}}};
    c.distances = {{1, 4}, {4, 5}, {5, 2}};
    PlaneObservations o = Observe(c);
    o.distances[1] += 0.030;
    CPlaneAdjust engine = BuildEngine(c, o);
    ASSERT_EQ(engine.Adjust(), 1);
    ASSERT_EQ(engine.Traverses().size(), 1u);
    const NET_TRAVERSE& t = engine.Traverses()[0];
    EXPECT_EQ(t.points, (std::vector<int>{0, 1, 4, 5, 2}));
    const double leg = TrueDistance(c, 4, 5);
    EXPECT_NEAR(t.length, TrueDistance(c, 1, 4) + leg + 0.030 + TrueDistance(c, 5, 2), 1e-9);
    // The error lies along P1 -> P2: the end misses by 30 mm in that direction.
    EXPECT_NEAR(t.fx, -0.030 * (200.0 - 300.0) / leg, 1e-9);
    EXPECT_NEAR(t.fy, -0.030 * (1000.0 - 500.0) / leg, 1e-9);
    ASSERT_EQ(engine.AzimuthRoutes().size(), 1u);
    EXPECT_EQ(engine.AzimuthRoutes()[0].points, (std::vector<int>{0, 1, 4, 5, 2, 3}));
}

TEST(PlaneAdjust, DenseNetworksCutTheirClosureSearch) {
    // 20 points on a jittered grid, each observing its five nearest by direction and distance: the
    // simple paths from one start run into the millions.
    MessageRecorder messages;
    PlaneCase c;
    for (int i = 0; i < 20; ++i)
        c.points.push_back({"N" + std::to_string(i), 1000.0 + 400.0 * (i / 5) + 37.0 * std::sin(i * 1.3),
                            1000.0 + 400.0 * (i % 5) + 41.0 * std::cos(i * 0.7)});
    c.known = 3;
    for (int i = 0; i < 20; ++i) {
        std::vector<std::pair<double, int>> near;
        for (int j = 0; j < 20; ++j)
            if (j != i) near.push_back({TrueDistance(c, i, j), j});
        std::sort(near.begin(), near.end());
        std::vector<int> targets;
        for (int k = 0; k < 5; ++k) {
            targets.push_back(near[k].second);
            c.distances.push_back({i, near[k].second});
        }
        std::sort(targets.begin(), targets.end(),
                  [&](int a, int b) { return TrueAzimuth(c, i, a) < TrueAzimuth(c, i, b); });
        c.sets.push_back({i, targets});
    }
    CPlaneAdjust engine = BuildEngine(c, Observe(c));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(engine.Adjust(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    EXPECT_TRUE(engine.SearchWasCut());
    EXPECT_FALSE(engine.Traverses().empty());
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"闭合差搜索次数超限，部分闭合差未列出。"}));
    ExpectCoordinates(engine.Coordinates(), c, 1e-6, "dense");
}

TEST(PlaneAdjust, CoefficientsAndCofactorsOfAdjustedLines) {
    PlaneCase polar = MakeCase({{"A", 1000.0, 1000.0}, {"B", 1500.0, 1000.0}, {"P", 1300.0, 1400.0}}, 2, {{0, {1, 2}}}, {{0, 2}});
    CPlaneAdjust engine = BuildEngine(polar, Observe(polar));
    ASSERT_EQ(engine.Adjust(), 1);
    double coef[4];
    int col[4];
    // A -> P: dX 300, dY 400, S 500.
    EXPECT_NEAR(engine.GetDistanceCoefficients(0, 2, coef, col), 500.0, 1e-9);
    EXPECT_NEAR(coef[2], 0.6, 1e-12);
    EXPECT_NEAR(coef[3], 0.8, 1e-12);
    EXPECT_EQ(col[2], 4);
    const double azimuth = engine.GetAzimuthCoefficients(0, 2, coef, col);
    EXPECT_NEAR(azimuth, std::atan2(400.0, 300.0), 1e-12);
    EXPECT_NEAR(coef[0], kRho * 400.0 / 250000.0, 1e-9);
    EXPECT_NEAR(coef[3], kRho * 300.0 / 250000.0, 1e-9);
    // Known points are held: their lines have no cofactor.
    engine.GetAzimuthCoefficients(0, 1, coef, col);
    EXPECT_EQ(engine.GetFunctionCofactor(coef, col), 0.0);
    EXPECT_NEAR(GetPointArrayAzimuth(engine.Coordinates().data(), 2, 0), std::atan2(-400.0, -300.0) + 2 * kPiValue,
                1e-12);
    EXPECT_EQ(GetPointArrayAzimuth(nullptr, 0, 1), 0.0);
}

} // namespace
