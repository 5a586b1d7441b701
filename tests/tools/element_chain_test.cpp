// The element chain: traces after edits, end chainages typed as stations, and the conversion into
// intersection points, checked against curves worked by hand.

#include "tools/element_chain.h"

#include "model/geometry.h"
#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace ondrava;

constexpr double kRadiansPerDegree = kPi / 180.0;

struct Typed {
    double length, startRadius, endRadius;
};

ElementChainStart FromOrigin() {
    ElementChainStart start;
    start.x = 0.0;
    start.y = 0.0;
    start.chainage = 0.0;
    start.azimuth = 0.0;
    return start;
}

void Fill(ElementChain& chain, const std::vector<Typed>& elements) {
    for (const Typed& e : elements) {
        const int index = chain.Insert(-1);
        ASSERT_GE(index, 0);
        chain.Set(index, e.length, e.startRadius, e.endRadius);
    }
}

// ---- Conversion: the curves worked by hand ----

struct ExpectedPoint {
    double x, y, spiralIn, radius, spiralOut, spiralInStart, spiralOutEnd;
};

struct ConversionCase {
    const char* name;
    std::vector<Typed> elements;
    std::vector<ExpectedPoint> points;
};

void CheckConversion(const ConversionCase& c) {
    SCOPED_TRACE(c.name);
    ElementChain chain(FromOrigin());
    Fill(chain, c.elements);
    const ElementConversion result = chain.Convert();
    EXPECT_EQ(result.errorRow, 0) << GbkToUtf8(result.message);
    ASSERT_EQ(result.points.size(), c.points.size());
    for (std::size_t k = 0; k < c.points.size(); ++k) {
        SCOPED_TRACE(k);
        const JD_POINT& jd = result.points[k]; // packed: fields are read by value
        const ExpectedPoint& e = c.points[k];
        EXPECT_EQ(std::string(jd.Name), std::to_string(k + 1));
        EXPECT_NEAR(+jd.N, e.x, 5e-5);
        EXPECT_NEAR(+jd.E, e.y, 5e-5);
        EXPECT_NEAR(+jd.SpiralInLength, e.spiralIn, 1e-9);
        EXPECT_NEAR(+jd.Radius, e.radius, 1e-9);
        EXPECT_NEAR(+jd.SpiralOutLength, e.spiralOut, 1e-9);
        EXPECT_NEAR(+jd.SpiralInStartRadius, e.spiralInStart, 1e-9);
        EXPECT_NEAR(+jd.SpiralOutEndRadius, e.spiralOutEnd, 1e-9);
    }
}

// Straight 100 north, spiral 0 → 300 of 60, arc 300 of 100, spiral 300 → 0 of 60, straight 100: the
// curve turns 60/300 + 100/300 rad; its tangent length T = 112.0784 measured on the laid-out curve
// (the series (R + p) tan(Δ/2) + q is 3e-6 short), so JD = (100 + T, 0) and, the two straights being
// equal, the end lies T + 100 = JD.x along the exit tangent from the JD.
const double kDelta = (60.0 + 100.0) / 300.0;
const double kJdX = 212.0784;
const double kEndX = kJdX + kJdX * std::cos(kDelta);
const double kEndY = kJdX * std::sin(kDelta);

TEST(ElementChainConversion, CurvesWorkedByHand) {
    // A lone arc from the start: the tangent length R tan(Δ/2).
    const double arcT = 200.0 * std::tan(0.5 * 150.0 / 200.0);
    const ConversionCase cases[] = {
        {"straight, spiral, arc, spiral, straight turning right",
         {{100, 0, 0}, {60, 0, 300}, {100, 300, 300}, {60, 300, 0}, {100, 0, 0}},
         {{kJdX, 0, 60, 300, 60, 0, 0}, {kEndX, kEndY, 0, 0, 0, 0, 0}}},
        {"the same turning left",
         {{100, 0, 0}, {60, 0, -300}, {100, -300, -300}, {60, -300, 0}, {100, 0, 0}},
         {{kJdX, 0, 60, 300, 60, 0, 0}, {kEndX, -kEndY, 0, 0, 0, 0, 0}}},
        {"rows of length 0 are passed over",
         {{0, 0, 0}, {100, 0, 0}, {60, 0, 300}, {0, 300, 300}, {100, 300, 300}, {60, 300, 0}, {100, 0, 0}},
         {{kJdX, 0, 60, 300, 60, 0, 0}, {kEndX, kEndY, 0, 0, 0, 0, 0}}},
        {"two straights: a point at the first one's end, then the end",
         {{100, 0, 0}, {50, 0, 0}},
         {{100, 0, 0, 0, 0, 0, 0}, {150, 0, 0, 0, 0, 0, 0}}},
        {"a lone arc: its point, then the end",
         {{150, 200, 200}},
         {{arcT, 0, 0, 200, 0, 0, 0}, {arcT + arcT * std::cos(0.75), arcT * std::sin(0.75), 0, 0, 0, 0, 0}}},
        {"arcs of two senses make a point each, then the end",
         {{100, 0, 0}, {150, 200, 200}, {150, -200, -200}},
         {{100 + arcT, 0, 0, 200, 0, 0, 0},
          {100 + arcT + 2 * arcT * std::cos(0.75), 2 * arcT * std::sin(0.75), 0, 200, 0, 0, 0},
          {100 + 2 * arcT + 2 * arcT * std::cos(0.75), 2 * arcT * std::sin(0.75), 0, 0, 0, 0, 0}}},
    };
    for (const ConversionCase& c : cases)
        CheckConversion(c);
    EXPECT_NEAR(kEndX, 394.7027, 1e-4); // the point as given to 4 decimals
    EXPECT_NEAR(kEndY, 107.8220, 1e-4);
}

// A spiral between two arcs turns by its mean curvature, L (1/R1 + 1/R2) / 2; half a circle is the
// limit of every group.
TEST(ElementChainConversion, GroupsCloseAtHalfACircle) {
    // 300 → 600 over 60 m turns 8.5944°, which the trace confirms.
    {
        ElementChain chain(FromOrigin());
        Fill(chain, {{100, 0, 0}, {60, 300, 600}});
        EXPECT_NEAR(chain.EndAzimuth(1), 8.5944, 5e-5);
    }
    // A spiral 100 → 200 turns π at L = 418.879: below it one point, at it a refusal.
    {
        ElementChain chain(FromOrigin());
        Fill(chain, {{100, 0, 0}, {418.8, 100, 200}});
        const ElementConversion result = chain.Convert();
        EXPECT_EQ(result.errorRow, 0);
        EXPECT_EQ(result.points.size(), 2u);
    }
    // An arc of 170° and a spiral of 15° more: the spiral starts a curve of its own.
    {
        const double arc = 300.0 * 170.0 * kRadiansPerDegree;
        const double spiral = 2.0 * 15.0 * kRadiansPerDegree / (1.0 / 300.0 + 1.0 / 600.0);
        ElementChain chain(FromOrigin());
        Fill(chain, {{100, 0, 0}, {arc, 300, 300}, {spiral, 300, 600}});
        const ElementConversion result = chain.Convert();
        ASSERT_EQ(result.points.size(), 3u);
        EXPECT_NEAR(+result.points[0].Radius, 300.0, 1e-9);
        EXPECT_EQ(+result.points[0].SpiralOutLength, 0.0);
        EXPECT_NEAR(+result.points[1].SpiralInLength, spiral, 1e-9);
        EXPECT_NEAR(+result.points[1].SpiralInStartRadius, 300.0, 1e-9);
        EXPECT_NEAR(+result.points[1].Radius, 600.0, 1e-9);
    }
}

// The refusals name their row (counted from 1) and leave no point.
TEST(ElementChainConversion, RefusalsNameTheirRow) {
    const struct {
        const char* name;
        std::vector<Typed> elements;
        int row;
        const char* message;
    } cases[] = {
        {"arc beyond half a circle",
         {{100, 0, 0}, {320, 100, 100}},
         2,
         "第 2 行的圆曲线的长度超出了半圆，请拆分为两个线元。"},
        {"left arc beyond half a circle after a good curve",
         {{50, 0, 0}, {100, 300, 300}, {50, 0, 0}, {320, -100, -100}},
         4,
         "第 4 行的圆曲线的长度超出了半圆，请拆分为两个线元。"},
        {"spiral beyond half a circle",
         {{100, 0, 0}, {419, 100, 200}},
         2,
         "第 2 行的缓和曲线的长度超出了半圆，不能进行计算。"},
        // 0.00001 m of R 300 turns 3.3e-8 rad: the tangents meet nowhere near.
        {"a turn too small to place a point",
         {{100, 0, 0}, {0.00001, 300, 300}, {100, 0, 0}},
         2,
         "第 2 行的线元转角太小，不能计算交点。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ElementChain chain(FromOrigin());
        Fill(chain, c.elements);
        const ElementConversion result = chain.Convert();
        EXPECT_EQ(result.errorRow, c.row);
        EXPECT_EQ(GbkToUtf8(result.message), c.message);
        EXPECT_TRUE(result.points.empty());
    }
}

// ---- Trace ----

// End chainages typed from start chainage 0: 100, 150, 140 give lengths 100, 50 and -10 (which the
// dialog refuses as 0).
TEST(ElementChainTrace, EndChainagesGiveLengths) {
    ElementChain chain(FromOrigin());
    const double expected[] = {100, 50, -10};
    const char* typed[] = {"100", "150", "140"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(chain.Insert(-1), i);
        const double length = chain.LengthToStation(i, typed[i]);
        EXPECT_DOUBLE_EQ(length, expected[i]) << i;
        chain.Set(i, std::max(length, 0.0), 0, 0);
    }
    EXPECT_DOUBLE_EQ(chain.EndChainage(2), 150.0);
    EXPECT_EQ(chain.ChainageText(chain.EndChainage(1), 24, false), "150.000");
}

// Whatever row goes or comes first, the chain starts at the start point; the rest follow it.
TEST(ElementChainTrace, EditsTraceTheChainFromTheStart) {
    ElementChainStart start = FromOrigin();
    start.x = 1000.0;
    start.y = 2000.0;
    start.chainage = 500.0;
    start.azimuth = 90.0;
    ElementChain chain(start);
    Fill(chain, {{100, 0, 0}, {100 * kPi / 2, 100, 100}, {50, 0, 0}});
    EXPECT_DOUBLE_EQ(chain.EndChainage(2), 600.0 + 50 * kPi + 50.0);
    EXPECT_NEAR(chain.EndAzimuth(1), 180.0, 1e-9);
    EXPECT_NEAR(chain.SpiralParameter(1), 0.0, 0.0);

    // The arc, first now, turns from the start azimuth at the start point.
    ASSERT_TRUE(chain.Delete(0));
    EXPECT_DOUBLE_EQ(chain.EndChainage(0), 500.0 + 50 * kPi);
    EXPECT_DOUBLE_EQ(chain.EndChainage(1), 550.0 + 50 * kPi);
    ElementConversion result = chain.Convert();
    ASSERT_FALSE(result.points.empty());
    EXPECT_NEAR(+result.points[0].N, 1000.0, 1e-6); // its point: 100 east, then 100 south
    EXPECT_NEAR(+result.points[0].E, 2100.0, 1e-6);

    // A row inserted before the first one starts the chain; the arc follows it.
    ASSERT_EQ(chain.Insert(0), 0);
    chain.Set(0, 20, 0, 0);
    EXPECT_DOUBLE_EQ(chain.EndChainage(1), 520.0 + 50 * kPi);
    result = chain.Convert();
    ASSERT_EQ(result.points.size(), 2u);
    EXPECT_NEAR(+result.points[0].N, 1000.0, 1e-6);
    EXPECT_NEAR(+result.points[0].E, 2120.0, 1e-6);

    // A spiral's parameter: A² = R L.
    chain.Set(1, 60, 0, 300);
    EXPECT_NEAR(chain.SpiralParameter(1), std::sqrt(300.0 * 60.0), 1e-9);
    EXPECT_FALSE(chain.Delete(5));
}

// Numbers that are no numbers, or slips far beyond any road, count as 0.
TEST(ElementChainTrace, WildNumbersCountAsZero) {
    ElementChain chain(FromOrigin());
    Fill(chain, {{NAN, INFINITY, 0}, {1e300, 0, 0}, {-5, 0, 0}, {10, -INFINITY, 1e-4}});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(chain.Length(i), 0.0) << i;
    EXPECT_EQ(chain.LengthToStation(3, "nan"), 0.0);
    const ElementConversion result = chain.Convert();
    ASSERT_EQ(result.points.size(), 1u); // the last row, a straight of 10
    EXPECT_NEAR(+result.points[0].N, 10.0, 1e-9);
}

// With a route the texts are its stations, with its prefix and broken chains, read back the same;
// an end past the real route's end is no stray station.
TEST(ElementChainTrace, StationsOfTheRoute) {
    CRoute route(nullptr);
    route.SetPrefix("DK");
    route.AddRecord(RK_SECTIONS, ROAD_ELEMENT{}); // the real route ends at 0: it would mark 1300 with *
    ElementChainStart start = FromOrigin();
    start.route = &route;
    start.chainage = 900.0;
    start.breakChains = {BREAK_CHAIN{1000.0, 1100.0}}; // stations jump by 100 at 1000
    ElementChain chain(start);
    Fill(chain, {{300, 0, 0}});
    EXPECT_EQ(chain.ChainageText(chain.EndChainage(0), 24, true), "  DK1+300.000");
    EXPECT_EQ(chain.ChainageText(chain.EndChainage(0), 24, false), "  1300.000");
    EXPECT_DOUBLE_EQ(chain.LengthToStation(0, "DK1+250"), 250.0);
    route.Clear(true);
}

} // namespace
