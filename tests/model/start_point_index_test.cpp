// The grid's nearest point against a scan of every point in order.

#include "model/start_point_index.h"

#include "model/geometry.h"
#include "model/records.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using ondrava::StartPointIndex;

int ScanNearest(const std::vector<double>& xs, const std::vector<double>& ys, double x, double y) {
    int nearest = -1;
    double d = ondrava::kNoValue;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const double distance = ondrava::ComputeDistanceAzimuth(x - xs[i], y - ys[i]).distance;
        if (distance < d) {
            d = distance;
            nearest = static_cast<int>(i);
        }
    }
    return nearest;
}

struct PointSetCase {
    const char* what;
    int count;
    double spread;  // points within this of the origin
    bool onWholeMetres; // many equal distances
    bool odd;       // repeated points, NaN and infinite coordinates, one far outlier
};

class StartPointIndexCases : public testing::TestWithParam<PointSetCase> {};

TEST_P(StartPointIndexCases, FindsWhatTheScanFinds) {
    const PointSetCase& c = GetParam();
    std::mt19937 random(3);
    std::uniform_real_distribution<double> coordinate(-c.spread, c.spread);
    auto value = [&] { return c.onWholeMetres ? std::round(coordinate(random)) : coordinate(random); };
    std::vector<double> xs, ys;
    for (int i = 0; i < c.count; ++i) {
        if (c.odd && i % 10 == 3 && i > 0) { // the point before again
            xs.push_back(xs.back());
            ys.push_back(ys.back());
            continue;
        }
        xs.push_back(value());
        ys.push_back(value());
    }
    if (c.odd) {
        xs[5] = std::numeric_limits<double>::quiet_NaN();
        ys[7] = std::numeric_limits<double>::infinity();
        xs[9] = 5e8; // stretches the grid: most points share a few cells
    }
    StartPointIndex index;
    index.Build(xs, ys);
    // Queries at the points, between them, off the extent, far away and undefined.
    std::vector<std::pair<double, double>> queries;
    for (int i = 0; i < 400; ++i)
        queries.push_back({value(), value()});
    for (int i = 0; i < c.count; i += 7)
        queries.push_back({xs[i], ys[i]});
    for (const double far : {3.0, 50.0, 1e7, 2e9})
        queries.push_back({c.spread * far, -c.spread});
    queries.push_back({std::numeric_limits<double>::quiet_NaN(), 0.0});
    for (const auto& [x, y] : queries)
        ASSERT_EQ(index.Nearest(x, y), ScanNearest(xs, ys, x, y)) << c.what << " at " << x << ", " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Sets, StartPointIndexCases,
    testing::Values(PointSetCase{"few points, scanned", 20, 100, false, false},
                    PointSetCase{"scattered", 3000, 5000, false, false},
                    PointSetCase{"whole metres, many ties", 3000, 30, true, false},
                    PointSetCase{"repeated, undefined and far points", 2000, 1000, true, true}),
    [](const testing::TestParamInfo<PointSetCase>& info) { return std::to_string(info.index); });

// A thin set: a straight line of starts, as a long road has them.
TEST(StartPointIndex, ALineOfPointsFindsTheScansPoint) {
    std::vector<double> xs, ys;
    for (int i = 0; i < 5000; ++i) {
        xs.push_back(20.0 * i);
        ys.push_back(0.0);
    }
    StartPointIndex index;
    index.Build(xs, ys);
    std::mt19937 random(4);
    std::uniform_real_distribution<double> along(-500, 100500), aside(-3000, 3000);
    for (int i = 0; i < 2000; ++i) {
        // Half of the queries midway between two starts, where two are equally near.
        const double x = i % 2 ? 20.0 * static_cast<int>(along(random) / 20) + 10 : along(random);
        const double y = aside(random);
        ASSERT_EQ(index.Nearest(x, y), ScanNearest(xs, ys, x, y)) << x << ", " << y;
    }
}

} // namespace
