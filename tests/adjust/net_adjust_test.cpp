// The shared parts of the engines: the packed inversion and its pivot rule, the angle wrap, the
// saturating conversion and the point-name table.

#include "adjust/net_adjust.h"

#include "adjust/level_adjust.h"
#include "adjust/packed_cholesky.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <array>
#include <climits>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using ondrava::PackedIndex;

std::vector<double> Pack(const Eigen::MatrixXd& m) {
    std::vector<double> packed;
    for (int j = 0; j < m.cols(); ++j)
        for (int i = 0; i <= j; ++i)
            packed.push_back(m(i, j));
    return packed;
}

Eigen::MatrixXd Unpack(const std::vector<double>& packed, int n) {
    Eigen::MatrixXd m(n, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i <= j; ++i)
            m(i, j) = m(j, i) = packed[PackedIndex(i, j)];
    return m;
}

TEST(InvertPackedSymmetric, RandomPositiveDefiniteMatricesGiveTheirInverse) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    for (int n = 1; n <= 8; ++n) {
        Eigen::MatrixXd a(n + 3, n);
        for (int i = 0; i < a.rows(); ++i)
            for (int j = 0; j < a.cols(); ++j)
                a(i, j) = value(random);
        const Eigen::MatrixXd normal = a.transpose() * a;
        std::vector<double> packed = Pack(normal);
        ASSERT_EQ(InvertPackedSymmetric(packed.data(), nullptr, n), 1) << n;
        const Eigen::MatrixXd product = normal * Unpack(packed, n);
        EXPECT_LT((product - Eigen::MatrixXd::Identity(n, n)).cwiseAbs().maxCoeff(), 1e-10) << n;
    }
}

TEST(InvertPackedSymmetric, RefusesSingularAndNonFiniteMatricesAndLeavesThemUnchanged) {
    // Rank 2 at scale 1e8: elimination leaves a pivot of rounding size, far below 1e-12 of its diagonal.
    Eigen::MatrixXd a(2, 3);
    a << 1.0, 2.0, 3.0, -2.0, 0.5, 4.0;
    const std::vector<double> rank2 = Pack(1e8 * a.transpose() * a);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const std::vector<std::vector<double>> refused = {
        rank2,
        {1.0, 2.0, 4.0},   // [[1 2][2 4]]
        {nan, 0.0, 1.0},   // NaN on the diagonal
        {inf, 0.0, 1.0},   // infinite diagonal
        {1.0, nan, 1.0},   // NaN off the diagonal
        {-1.0, 0.0, 1.0},  // not positive definite
    };
    for (const auto& matrix : refused) {
        std::vector<double> packed = matrix;
        const int n = matrix.size() == 3 && matrix != rank2 ? 2 : 3;
        EXPECT_EQ(InvertPackedSymmetric(packed.data(), nullptr, n), 0);
        for (std::size_t i = 0; i < matrix.size(); ++i)
            EXPECT_TRUE(packed[i] == matrix[i] || (std::isnan(packed[i]) && std::isnan(matrix[i])));
    }
}

TEST(InvertPackedSymmetric, KeepsAHeldPointsHugeDiagonal) {
    // A known point's diagonal of 1e30 beside ordinary ones: accepted, its inverse 1e-30.
    std::vector<double> packed = {1e30, -1.0, 2.0, -1.0, -1.0, 2.0};
    ASSERT_EQ(InvertPackedSymmetric(packed.data(), nullptr, 3), 1);
    EXPECT_NEAR(packed[PackedIndex(1, 1)], 2.0 / 3.0, 1e-12);
    EXPECT_NEAR(packed[PackedIndex(1, 2)], 1.0 / 3.0, 1e-12);
    EXPECT_NEAR(packed[PackedIndex(0, 0)], 1e-30, 1e-40);
    double empty = 5.0;
    EXPECT_EQ(InvertPackedSymmetric(&empty, nullptr, 0), 1);
    EXPECT_EQ(InvertPackedSymmetric(nullptr, nullptr, 2), 0);
}

// The normal matrix of a random network of `n` unknowns: each observation ties two to four of them
// with coefficients of mixed size, some unknowns are held by a known point's weight, and a few
// observations more than unknowns leave the matrix as well or badly conditioned as field work does.
Eigen::MatrixXd RandomNetworkMatrix(int n, std::mt19937& random, double knownWeight) {
    std::uniform_int_distribution<int> unknown(0, n - 1);
    std::uniform_int_distribution<int> ties(2, 4);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    Eigen::MatrixXd normal = Eigen::MatrixXd::Zero(n, n);
    const int observations = 2 * n + 3;
    for (int o = 0; o < observations; ++o) {
        Eigen::VectorXd row = Eigen::VectorXd::Zero(n);
        // Every unknown is observed: the first ties run along them, like a traverse.
        row(o % n) += value(random) * 50.0;
        for (int t = ties(random) - 1; t > 0; --t) row(unknown(random)) += value(random) * 5.0;
        const double weight = 0.1 + std::abs(value(random));
        normal.selfadjointView<Eigen::Lower>().rankUpdate(row, weight);
    }
    normal.triangularView<Eigen::StrictlyUpper>() = normal.transpose();
    for (int i = 0; i < n; i += 7) normal(i, i) += knownWeight;
    return normal;
}

// The rule the solver kept before it was blocked: the dense Cholesky, one solve, and the inverse as
// the solve of N X = I.
struct DenseReference {
    Eigen::VectorXd x;
    Eigen::MatrixXd inverse;
    DenseReference(const Eigen::MatrixXd& normal, const Eigen::VectorXd& rhs) {
        const Eigen::LLT<Eigen::MatrixXd> llt(normal);
        x = llt.solve(rhs);
        inverse = llt.solve(Eigen::MatrixXd::Identity(normal.rows(), normal.cols()));
    }
};

// Sizes below, at and across the solver's blocking, with the known weights of both engines: the
// solution and every element of the inverse agree with the dense rule to 1e-9 of their own scale
// (sqrt(Q_ii Q_jj) for an element of the inverse).
TEST(PackedCholesky, AgreesWithTheDenseRuleOnRandomNetworks) {
    std::mt19937 random(29);
    for (double knownWeight : {0.0, 1e20, 1e30}) {
        for (int n : {1, 2, 3, 47, 48, 49, 96, 97, 190}) {
            SCOPED_TRACE(testing::Message() << "n " << n << ", known weight " << knownWeight);
            const Eigen::MatrixXd normal = RandomNetworkMatrix(n, random, knownWeight);
            const Eigen::VectorXd rhs = Eigen::VectorXd::LinSpaced(n, -3.0, 2.0);
            const DenseReference reference(normal, rhs);
            const std::vector<double> packed = Pack(normal);
            ondrava::PackedCholesky solver;
            ASSERT_TRUE(solver.Factor(packed.data(), n));
            Eigen::VectorXd x(n);
            ASSERT_TRUE(solver.Solve(rhs.data(), x.data()));
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(x(i), reference.x(i), 1e-9 * std::sqrt(reference.inverse(i, i)) * rhs.norm()) << i;
            std::vector<double> inverse(packed.size());
            ASSERT_TRUE(solver.WriteInverse(inverse.data()));
            double worst = 0.0;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i <= j; ++i) {
                    const double scale = std::sqrt(reference.inverse(i, i) * reference.inverse(j, j));
                    worst = std::max(worst, std::fabs(inverse[PackedIndex(i, j)] - reference.inverse(i, j)) / scale);
                }
            EXPECT_LE(worst, 1e-9);
        }
    }
}

// A levelling network adjusted whole gives the heights and the cofactors of the dense rule.
TEST(PackedCholesky, ALevellingNetworkAdjustsAsWithTheDenseRule) {
    std::mt19937 random(31);
    std::uniform_real_distribution<double> error(-0.005, 0.005);
    const int side = 9;
    CLevelAdjust engine;
    for (int i = 0; i < side * side; ++i) engine.FindOrAddPoint("P" + std::to_string(i));
    std::vector<std::array<int, 2>> lines;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            if (c + 1 < side) lines.push_back({r * side + c, r * side + c + 1});
            if (r + 1 < side) lines.push_back({r * side + c, (r + 1) * side + c});
        }
    ASSERT_TRUE(engine.Size(static_cast<int>(lines.size())));
    engine.SetKnownCount(2);
    auto height = [side](int p) { return 100.0 + 0.7 * (p % side) - 0.4 * (p / side); };
    // The first two names are the known points.
    engine.SetHeight(0, height(0));
    engine.SetHeight(1, height(1));
    for (const auto& line : lines)
        engine.AddObservation(line[0], line[1], height(line[1]) - height(line[0]) + error(random),
                              0.5 + 0.01 * line[0]);
    CLevelAdjust reference = engine;
    ASSERT_EQ(engine.Adjust(), 1);

    reference.ComputeApproxHeights();
    reference.FormNormalEquations();
    const int n = reference.PointCount();
    std::vector<double> packed = reference.NormalMatrix();
    for (int i = 0; i < reference.KnownCount(); ++i) packed[PackedIndex(i, i)] = CLevelAdjust::kKnownWeight;
    const Eigen::MatrixXd normal = Unpack(packed, n);
    const DenseReference dense(normal, Eigen::Map<const Eigen::VectorXd>(reference.RightHandSide().data(), n));
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(engine.Heights()[i], reference.Heights()[i] + dense.x(i), 1e-9) << i;
        for (int j = i; j < n; ++j)
            EXPECT_NEAR(engine.NormalMatrix()[PackedIndex(i, j)], dense.inverse(i, j),
                        1e-9 * std::sqrt(dense.inverse(i, i) * dense.inverse(j, j)));
    }
}

TEST(AngleWrap, BringsDifferencesNearTheSeamBackToSmallAngles) {
    const double pi = 3.141592653589793;
    struct Case {
        double in, radians;
    };
    for (const Case& c : {Case{2 * pi - 1e-5, -1e-5}, Case{-2 * pi + 1e-5, 1e-5}, Case{pi, pi}, Case{-pi, pi},
                          Case{0.5, 0.5}, Case{7 * pi, pi}})
        EXPECT_NEAR(ondrava::WrapRadians(c.in), c.radians, 1e-12) << c.in;
    EXPECT_NEAR(ondrava::WrapDegrees(359.9999), -0.0001, 1e-9);
    EXPECT_DOUBLE_EQ(ondrava::WrapDegrees(-180.0), 180.0);
    EXPECT_TRUE(std::isnan(ondrava::WrapRadians(std::numeric_limits<double>::infinity())));
}

TEST(SaturateToInt, TruncatesInsideAndSaturatesOutside) {
    EXPECT_EQ(ondrava::SaturateToInt(3.99), 3);
    EXPECT_EQ(ondrava::SaturateToInt(-3.99), -3);
    EXPECT_EQ(ondrava::SaturateToInt(1e20), INT_MAX);
    EXPECT_EQ(ondrava::SaturateToInt(-1e20), INT_MIN);
    EXPECT_EQ(ondrava::SaturateToInt(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(NetAdjust, FindsOrAddsNamesByteForByte) {
    CNetAdjust table;
    table.ClearPoints();
    EXPECT_EQ(table.FindOrAddPoint("BM1"), 0);
    EXPECT_EQ(table.FindOrAddPoint("bm1"), 1);
    EXPECT_EQ(table.FindOrAddPoint("BM1"), 0);
    EXPECT_EQ(table.FindOrAddPoint(nullptr), -1);
    EXPECT_EQ(table.PointCount(), 2);
    EXPECT_EQ(table.FindPoint("bm1"), 1);
    EXPECT_EQ(table.FindPoint("X"), -1);
    EXPECT_EQ(table.PointName(5), "");
}

} // namespace
