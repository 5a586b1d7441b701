// The shared parts of the engines: the packed inversion and its pivot rule, the angle wrap, the
// saturating conversion and the point-name table.

#include "adjust/net_adjust.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <climits>
#include <cmath>
#include <limits>
#include <random>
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
