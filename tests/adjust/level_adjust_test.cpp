// The levelling engine: a loop adjusted by hand, a larger network against a dense least-squares
// solution, the closure rows and their encoding, the relaxation order of the route search, and the
// failures.

#include "adjust/level_adjust.h"

#include "tests/adjust/failing_allocation.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using ondrava::PackedIndex;
using ondrava::test::FailingAllocation;
using ondrava::test::MessageRecorder;

struct Observation {
    int from, to;
    double dh, weight;
};

// An engine with points named P0, P1, ..., the first `known` with the given heights.
CLevelAdjust Engine(int points, const std::vector<double>& knownHeights, const std::vector<Observation>& obs,
                    double coefficient = 20.0) {
    CLevelAdjust engine;
    engine.ClearPoints();
    for (int i = 0; i < points; ++i)
        engine.FindOrAddPoint("P" + std::to_string(i));
    engine.Size(static_cast<int>(obs.size()));
    engine.SetKnownCount(static_cast<int>(knownHeights.size()));
    engine.SetClosureCoefficient(coefficient);
    for (std::size_t i = 0; i < knownHeights.size(); ++i)
        engine.SetHeight(static_cast<int>(i), knownHeights[i]);
    for (const Observation& o : obs)
        engine.AddObservation(o.from, o.to, o.dh, o.weight);
    return engine;
}

TEST(LevelAdjust, AdjustsALoopAsByHand) {
    // A = 100.000 known; A->B +1.000, B->C +1.000, C->A -1.994: the 6 mm misclosure is shared
    // equally, -2 mm each.
    MessageRecorder messages;
    CLevelAdjust engine = Engine(3, {100.0}, {{0, 1, 1.0, 1.0}, {1, 2, 1.0, 1.0}, {2, 0, -1.994, 1.0}});
    ASSERT_EQ(engine.Adjust(), 1);
    EXPECT_NEAR(engine.Heights()[1], 100.998, 1e-9);
    EXPECT_NEAR(engine.Heights()[2], 101.996, 1e-9);
    EXPECT_NEAR(engine.Sigma0(), 0.002 * std::sqrt(3.0), 1e-9);
    EXPECT_NEAR(engine.NormalMatrix()[PackedIndex(1, 1)], 2.0 / 3.0, 1e-9);
    for (double v : engine.Residuals())
        EXPECT_NEAR(v, -0.002, 1e-9);
    ASSERT_EQ(engine.ClosureRows().size(), 1u);
    EXPECT_EQ(engine.ClosureRows()[0], (LEVEL_CLOSURE_ROW{3000, -60, 346, 0, 2, 1, 0}));
    EXPECT_TRUE(messages.Texts().empty());
}

TEST(LevelAdjust, MatchesADenseLeastSquaresSolution) {
    // 3 known and 12 unknown points, 34 observations of random weights and errors.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> height(50.0, 150.0), error(-0.01, 0.01), weight(0.2, 3.0);
    const int n = 15, known = 3;
    std::vector<double> truth(n);
    for (double& h : truth)
        h = height(random);
    std::vector<Observation> obs;
    for (int i = known; i < n; ++i) // a chain through every point, then random extra lines
        obs.push_back({i - 1, i, truth[i] - truth[i - 1] + error(random), weight(random)});
    std::uniform_int_distribution<int> point(0, n - 1);
    while (obs.size() < 34) {
        const int a = point(random), b = point(random);
        if (a != b) obs.push_back({a, b, truth[b] - truth[a] + error(random), weight(random)});
    }
    CLevelAdjust engine = Engine(n, {truth[0], truth[1], truth[2]}, obs);
    ASSERT_EQ(engine.Adjust(), 1);

    // The oracle: unknown heights only, known ones fixed.
    const int u = n - known;
    Eigen::MatrixXd a = Eigen::MatrixXd::Zero(static_cast<int>(obs.size()), u);
    Eigen::VectorXd l(obs.size()), p(obs.size());
    for (std::size_t r = 0; r < obs.size(); ++r) {
        double rhs = obs[r].dh;
        if (obs[r].to >= known) a(r, obs[r].to - known) += 1.0; else rhs -= truth[obs[r].to];
        if (obs[r].from >= known) a(r, obs[r].from - known) -= 1.0; else rhs += truth[obs[r].from];
        l(r) = rhs;
        p(r) = obs[r].weight;
    }
    const Eigen::MatrixXd normal = a.transpose() * p.asDiagonal() * a;
    const Eigen::VectorXd x = normal.ldlt().solve(a.transpose() * p.asDiagonal() * l);
    const Eigen::VectorXd v = a * x - l;
    const double sigma0 = std::sqrt(v.dot(p.asDiagonal() * v) / (static_cast<double>(obs.size()) - u));
    const Eigen::MatrixXd q = normal.inverse();
    for (int i = 0; i < u; ++i) {
        EXPECT_NEAR(engine.Heights()[known + i], x(i), 1e-6) << i;
        EXPECT_NEAR(engine.NormalMatrix()[PackedIndex(known + i, known + i)], q(i, i), 1e-9);
    }
    EXPECT_NEAR(engine.Sigma0(), sigma0, 1e-9);
}

TEST(LevelAdjust, EncodesClosureRowsInTenthsOfAMillimetre) {
    struct Case {
        double closure;
        int stored;
    };
    // Negated, moved 0.01 away from zero, truncated: -0.00035 m is 3, not 4.
    for (const Case& c : {Case{-0.0004, 4}, Case{0.0004, -4}, Case{-0.00035, 3}, Case{0.0, 0}, Case{0.006, -60}})
        EXPECT_EQ(ondrava::EncodeClosure(c.closure), c.stored) << c.closure;
    EXPECT_EQ(ondrava::EncodeClosureLimit(20.0, 4.0), 400); // 4 km at 20 sqrt(L)
    EXPECT_EQ(ondrava::EncodeClosureLength(2.5), 2500);
    EXPECT_EQ(ondrava::EncodeClosure(1e10), INT_MIN);
}

TEST(LevelAdjust, ListsARouteBetweenKnownPointsFromItsEnd) {
    // A (100) -> P2 -> P3 -> B (103.010): 3.000 m observed, +10 mm closure.
    CLevelAdjust engine =
        Engine(4, {100.0, 103.010}, {{0, 2, 1.0, 1.0}, {2, 3, 1.0, 0.5}, {3, 1, 1.0, 1.0}});
    ASSERT_EQ(engine.Adjust(), 1);
    ASSERT_EQ(engine.ClosureRows().size(), 1u);
    // length 1 + 2 + 1 km; w = H_A + 3.000 - H_B = -0.010; limit 10 x 20 x 2.
    EXPECT_EQ(engine.ClosureRows()[0], (LEVEL_CLOSURE_ROW{4000, 100, 400, 1, 3, 2, 0}));
    // One known point held, the other too: k + m - n = 2 + 3 - 4 = 1.
    EXPECT_GT(engine.Sigma0(), 0.0);
    EXPECT_NEAR(engine.Heights()[0], 100.0, 1e-12);
    EXPECT_NEAR(engine.Heights()[1], 103.010, 1e-12);
}

// The relaxation of the routes as it stands: full passes over the observations in order until one
// changes nothing.
void RelaxInFullPasses(const std::vector<Observation>& obs, int n, int source, int excluded, std::vector<int>& pred,
                       std::vector<double>& sumDh, std::vector<double>& length) {
    pred.assign(n, -1);
    length.assign(n, 1e30);
    sumDh.assign(n, 0.0);
    length[source] = 0.0;
    pred[source] = source;
    for (bool changed = true; changed;) {
        changed = false;
        for (int e = 0; e < static_cast<int>(obs.size()); ++e) {
            if (e == excluded) continue;
            const int a = obs[e].from, b = obs[e].to;
            if (pred[a] < 0 && pred[b] < 0) continue;
            const double d = 1.0 / obs[e].weight;
            if (length[b] > length[a] + d) {
                pred[b] = a, length[b] = length[a] + d, sumDh[b] = sumDh[a] + obs[e].dh, changed = true;
            } else if (length[a] > length[b] + d) {
                pred[a] = b, length[a] = length[b] + d, sumDh[a] = sumDh[b] - obs[e].dh, changed = true;
            }
        }
    }
}

// A side x side grid of equal weights, lines listed against the direction of growth, so that equally
// short routes abound and the pass order decides which one is kept.
std::vector<Observation> Grid(int side) {
    std::vector<Observation> obs;
    for (int r = side - 1; r >= 0; --r)
        for (int c = side - 1; c >= 0; --c) {
            const int p = r * side + c;
            if (c > 0) obs.push_back({p, p - 1, 0.1 * c, 1.0});
            if (r > 0) obs.push_back({p - side, p, 0.01 * r, (r + c) % 3 == 0 ? 0.5 : 1.0});
        }
    return obs;
}

TEST(LevelAdjust, ShortestRoutesKeepTheRelaxationOrder) {
    const int side = 6, n = side * side;
    const std::vector<Observation> obs = Grid(side);
    CLevelAdjust engine = Engine(n, {10.0}, obs);
    std::vector<int> pred(n), expectedPred;
    std::vector<double> sumDh(n), length(n), expectedSum, expectedLength;
    for (int source : {0, 14, 35})
        for (int excluded : {-1, 0, 17, static_cast<int>(obs.size()) - 1}) {
            engine.FindShortestPaths(source, excluded, pred.data(), sumDh.data(), length.data());
            RelaxInFullPasses(obs, n, source, excluded, expectedPred, expectedSum, expectedLength);
            EXPECT_EQ(pred, expectedPred) << source << " " << excluded;
            EXPECT_EQ(sumDh, expectedSum);
            EXPECT_EQ(length, expectedLength);
        }
}

// Without memory for its work lists the search still finds the routes of full passes.
TEST(LevelAdjust, ShortestRoutesSurviveFailedAllocations) {
    const int side = 4, n = side * side;
    const std::vector<Observation> obs = Grid(side);
    const CLevelAdjust engine = Engine(n, {10.0}, obs);
    std::vector<int> expectedPred;
    std::vector<double> expectedSum, expectedLength;
    RelaxInFullPasses(obs, n, 5, 3, expectedPred, expectedSum, expectedLength);
    long successes = 0;
    for (bool fired = true; fired; ++successes) {
        std::vector<int> pred(n);
        std::vector<double> sumDh(n), length(n);
        {
            FailingAllocation failing(successes);
            engine.FindShortestPaths(5, 3, pred.data(), sumDh.data(), length.data());
            fired = failing.Fired();
        }
        EXPECT_EQ(pred, expectedPred) << successes;
        EXPECT_EQ(sumDh, expectedSum) << successes;
        EXPECT_EQ(length, expectedLength) << successes;
    }
    EXPECT_GT(successes, 1); // some runs did fail
}

TEST(LevelAdjust, ListsEachLoopOnce) {
    // Two loops sharing a side, and one known point.
    CLevelAdjust engine = Engine(4, {50.0},
                                 {{0, 1, 1.0, 1.0}, {1, 2, 1.0, 1.0}, {2, 0, -2.003, 1.0}, {2, 3, 1.0, 1.0},
                                  {3, 1, -1.996, 1.0}});
    ASSERT_EQ(engine.Adjust(), 1);
    const auto& rows = engine.ClosureRows();
    ASSERT_EQ(rows.size(), 2u);
    // Observation 0 (0 -> 1) closes through 2; observation 3 (2 -> 3) through 1.
    EXPECT_EQ(rows[0], (LEVEL_CLOSURE_ROW{3000, 30, 346, 0, 2, 1, 0}));
    EXPECT_EQ(rows[1], (LEVEL_CLOSURE_ROW{3000, -40, 346, 2, 1, 3, 2}));
}

TEST(LevelAdjust, ALineToItselfAddsNothingButKeepsItsLoopRow) {
    const std::vector<Observation> plain = {{0, 1, 1.0, 1.0}, {1, 2, 1.0, 1.0}, {2, 0, -1.994, 1.0}};
    std::vector<Observation> withSelf = plain;
    withSelf.push_back({1, 1, 0.004, 1.0});
    CLevelAdjust reference = Engine(3, {100.0}, plain), engine = Engine(3, {100.0}, withSelf);
    ASSERT_EQ(reference.Adjust(), 1);
    ASSERT_EQ(engine.Adjust(), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(engine.Heights()[i], reference.Heights()[i], 1e-12);
    ASSERT_EQ(engine.ClosureRows().size(), 2u);
    EXPECT_EQ(engine.ClosureRows()[1], (LEVEL_CLOSURE_ROW{1000, -40, 200, 1, 1}));
}

TEST(LevelAdjust, ReportsWhatCannotBeAdjusted) {
    MessageRecorder messages;
    // A point no known point reaches.
    CLevelAdjust unreachable = Engine(4, {10.0}, {{0, 1, 1.0, 1.0}, {2, 3, 1.0, 1.0}});
    EXPECT_EQ(unreachable.Adjust(), 0);
    EXPECT_DOUBLE_EQ(unreachable.Heights()[2], CLevelAdjust::kUnknownHeight);
    // A line of weight 0 carries the approximate height but holds nothing in the normal equations.
    CLevelAdjust singular = Engine(2, {10.0}, {{0, 1, 1.0, 0.0}});
    EXPECT_EQ(singular.Adjust(), 0);
    EXPECT_DOUBLE_EQ(singular.Heights()[1], 11.0);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"近似高程计算失败", "\n法方程系数矩阵降秩!"}));

    // Nothing to adjust: 0 with the adjusted flag; an engine never sized: 0.
    CLevelAdjust empty;
    EXPECT_EQ(empty.Adjust(), 0);
    EXPECT_EQ(empty.IsAdjusted(), 1);
    CLevelAdjust unsized;
    unsized.FindOrAddPoint("A");
    EXPECT_EQ(unsized.Adjust(), 0);
    EXPECT_EQ(unsized.AddObservation(0, 0, 1.0, 1.0), -1);
}

TEST(LevelAdjust, WithoutRedundancySigma0IsZero) {
    // One known point at one end of a single section: the other is known + dh, k + m - n = 0.
    CLevelAdjust engine = Engine(2, {20.0}, {{0, 1, -0.5, 2.0}});
    ASSERT_EQ(engine.Adjust(), 1);
    EXPECT_NEAR(engine.Heights()[1], 19.5, 1e-12);
    EXPECT_EQ(engine.Sigma0(), 0.0);
    EXPECT_TRUE(engine.ClosureRows().empty());
}

} // namespace
