// Superelevation change points on the hand route: JD0 (0, 0); JD1 (1000, 0), R 500, spirals 100 and
// 100; JD2 (1866.0254, ±500); chainage 0 at JD0. Worked by hand: deflection 30°, T = 184.1811, curve
// 361.7994, so the spiral in ends at 1000 − 184.1811 + 100 = 915.8189 and the spiral out starts at
// 915.8189 + 161.7994 = 1077.6183; with runoffs equal to the spirals the runoff starts at 815.8189
// and ends at 1177.6183.

#include "tools/superelevation.h"

#include "model/records.h"
#include "model/route.h"
#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ondrava;

constexpr double kDeg = 3.14159265358979323846 / 180.0;
constexpr double kP1 = 815.8189, kP3 = 915.8189, kP4 = 1077.6183, kP6 = 1177.6183;

JD_POINT Jd(const char* name, double n, double e, double radius = 0, double in = 0, double out = 0) {
    JD_POINT point{};
    CopyName(point.Name, sizeof point.Name, name);
    point.N = n;
    point.E = e;
    point.Radius = radius;
    point.SpiralInLength = in;
    point.SpiralOutLength = out;
    return point;
}

// side +1 turns right at JD1, −1 (the mirrored route) left.
void MakeHandRoute(CRoute& route, double side) {
    route.alignmentMethod = 0;
    route.AddRecord(RK_JDS, Jd("JD0", 0, 0));
    route.AddRecord(RK_JDS, Jd("JD1", 1000, 0, 500, 100, 100));
    route.AddRecord(RK_JDS, Jd("JD2", 1000 + 1000 * std::cos(30 * kDeg), side * 500));
    ASSERT_EQ(route.JdToElements(0.001, 0, -1), 1);
}

struct Case {
    const char* name;
    double side;
    SuperelevationSettings settings;
    int code;
    std::vector<double> chainages;
    std::vector<std::string> left;
    std::vector<std::string> right;
};

SuperelevationSettings Settings(double i, double left, double right, SuperelevationRotation rotation,
                                bool leftSide = true, bool rightSide = true) {
    SuperelevationSettings s;
    s.runoffIn = 100;
    s.runoffOut = 100;
    s.superelevation = i;
    s.leftCrossfall = left;
    s.rightCrossfall = right;
    s.rotation = rotation;
    s.leftSide = leftSide;
    s.rightSide = rightSide;
    return s;
}

void Check(const Case& c) {
    SCOPED_TRACE(c.name);
    CRoute route(nullptr);
    MakeHandRoute(route, c.side);
    SuperelevationCurve curve;
    ASSERT_EQ(ReadSuperelevationCurve(route, 1, &curve), 1);
    std::vector<SuperelevationRow> rows(1); // a stale row goes
    ASSERT_EQ(ComputeSuperelevation(route, curve, c.settings, &rows), c.code);
    ASSERT_EQ(rows.size(), c.chainages.size());
    for (std::size_t n = 0; n < rows.size(); ++n) {
        EXPECT_NEAR(rows[n].chainage, c.chainages[n], 1e-4) << n;
        // The station text reads back as the chainage, to the millimetre.
        EXPECT_NEAR(route.ParseChainage(rows[n].station), c.chainages[n], 6e-4) << rows[n].station;
        EXPECT_EQ(rows[n].left, c.left.empty() ? "" : c.left[n]) << n;
        EXPECT_EQ(rows[n].right, c.right.empty() ? "" : c.right[n]) << n;
    }
}

constexpr auto kOuterFirst = SuperelevationRotation::OuterFirst;
constexpr auto kTogether = SuperelevationRotation::BothTogether;
const std::vector<double> kSix = {kP1, kP1 + 50, kP3, kP4, kP6 - 50, kP6};
const std::vector<double> kFour = {kP1, kP3, kP4, kP6};
const std::vector<std::string> kOuter = {"-2.00", "+2.00", "+6.00", "+6.00", "+2.00", "-2.00"};
const std::vector<std::string> kInner = {"-2.00", "-2.00", "-6.00", "-6.00", "-2.00", "-2.00"};

TEST(Superelevation, ChangePointsOfTheHandCurve) {
    const Case cases[] = {
        // k = (2 + 2)/(6 + 2) = 0.5 of the runoff: the outer side is level with the inner one 50 m in.
        {"right turn, outer side first", 1, Settings(6, -2, -2, kOuterFirst), kSuperelevationDone, kSix, kOuter, kInner},
        {"left turn: the columns swap roles", -1, Settings(6, -2, -2, kOuterFirst), kSuperelevationDone, kSix, kInner,
         kOuter},
        {"both sides together: no intermediate points", 1, Settings(6, -2, -2, kTogether), kSuperelevationDone, kFour,
         {"-2.00", "+6.00", "+6.00", "-2.00"}, {"-2.00", "-6.00", "-6.00", "-2.00"}},
        {"a negative superelevation counts by its size", 1, Settings(-6, -2, -2, kOuterFirst), kSuperelevationDone,
         kSix, kOuter, kInner},
        {"left side unchecked", 1, Settings(6, -2, -2, kOuterFirst, false, true), kSuperelevationDone, kSix, {}, kInner},
        {"right side unchecked", 1, Settings(6, -2, -2, kOuterFirst, true, false), kSuperelevationDone, kSix, kOuter, {}},
        // Outer −3, inner −2, i = 5: k = (2 + 3)/(5 + 3) = 0.625, 62.5 m into each runoff.
        {"unequal crossfalls", 1, Settings(5, -3, -2, kOuterFirst), kSuperelevationDone,
         {kP1, kP1 + 62.5, kP3, kP4, kP6 - 62.5, kP6},
         {"-3.00", "+2.00", "+5.00", "+5.00", "+2.00", "-3.00"},
         {"-2.00", "-2.00", "-5.00", "-5.00", "-2.00", "-2.00"}},
        // An outer side already in the inner plane (+2 against −2): k = 0, P2 on P1 and P5 on P6.
        {"outer side in the inner plane from the start", 1, Settings(6, 2, -2, kOuterFirst), kSuperelevationDone,
         kFour, {"+2.00", "+6.00", "+6.00", "+2.00"}, {"-2.00", "-6.00", "-6.00", "-2.00"}},
        {"a confirmed zero superelevation rotating together", 1, Settings(0, -2, -2, kTogether), kSuperelevationDone,
         kFour, {"-2.00", "+0.00", "+0.00", "-2.00"}, {"-2.00", "+0.00", "+0.00", "-2.00"}},
    };
    for (const Case& c : cases) Check(c);
}

TEST(Superelevation, RefusalsLeaveNoRows) {
    const Case cases[] = {
        {"inner crossfall rising outward", 1, Settings(6, -2, 1, kOuterFirst), kInnerCrossfallRaised, {}, {}, {}},
        {"inner crossfall rising outward, left turn", -1, Settings(6, 1, -2, kTogether), kInnerCrossfallRaised, {},
         {}, {}},
        // k = 0/0 and 2/0: no point where the outer side meets the inner plane.
        {"i = 0, both flat", 1, Settings(0, 0, 0, kOuterFirst), kOuterFirstImpossible, {}, {}, {}},
        {"i = 0, flat outer side", 1, Settings(0, 0, -2, kOuterFirst), kOuterFirstImpossible, {}, {}, {}},
        // k = 4/2 = 2: P2 would fall after P3.
        {"i = 0, equal crossfalls", 1, Settings(0, -2, -2, kOuterFirst), kOuterFirstImpossible, {}, {}, {}},
        // Outer +3 above the inner plane (+2): k = (2 − 3)/(6 − 3) < 0, P2 before P1.
        {"outer side above the inner plane", 1, Settings(6, 3, -2, kOuterFirst), kOuterFirstImpossible, {}, {}, {}},
        {"a runoff beyond any station", 1,
         [] {
             SuperelevationSettings s = Settings(6, -2, -2, kOuterFirst);
             s.runoffIn = 1e300;
             return s;
         }(),
         kSuperelevationUnbounded, {}, {}, {}},
        {"a superelevation that is not a number", 1, Settings(std::nan(""), -2, -2, kTogether),
         kSuperelevationUnbounded, {}, {}, {}},
        // A float would store it as something else than the table shows.
        {"a superelevation beyond any road's", 1, Settings(1e39, -2, -2, kTogether), kSuperelevationUnbounded, {},
         {}, {}},
    };
    for (const Case& c : cases) Check(c);
}

// Only the points between the ends of a route laid out by intersection points have a curve.
TEST(Superelevation, CurvesOffered) {
    CRoute route(nullptr);
    MakeHandRoute(route, 1);
    EXPECT_EQ(SuperelevationJdCount(route), 1);
    SuperelevationCurve curve;
    EXPECT_EQ(ReadSuperelevationCurve(route, 0, &curve), 0);
    EXPECT_EQ(ReadSuperelevationCurve(route, 2, &curve), 0);
    ASSERT_EQ(ReadSuperelevationCurve(route, 1, &curve), 1);
    EXPECT_NEAR(curve.chainage, 1000, 1e-9);
    EXPECT_NEAR(curve.tangentIn, 184.1811, 1e-4);
    EXPECT_NEAR(curve.curveLength, 361.7994, 1e-4);
    EXPECT_NEAR(curve.deflection, 30, 1e-9);
    EXPECT_EQ(curve.radius, 500);
    EXPECT_EQ(curve.spiralIn, 100);
    EXPECT_EQ(curve.spiralOut, 100);

    // A spiral too long for the deflection: the alignment cannot lay the curve out.
    JD_POINT jd{};
    route.GetJd(&jd, 1, false);
    jd.SpiralInLength = jd.SpiralOutLength = 400;
    EXPECT_EQ(route.SetJd(jd, 1, route.Version()), 1);
    EXPECT_EQ(ReadSuperelevationCurve(route, 1, &curve), 0);

    route.alignmentMethod = 1;
    EXPECT_EQ(SuperelevationJdCount(route), 0);
    EXPECT_EQ(ReadSuperelevationCurve(route, 1, &curve), 0);

    CRoute two(nullptr);
    two.AddRecord(RK_JDS, Jd("A", 0, 0));
    two.AddRecord(RK_JDS, Jd("B", 100, 0));
    EXPECT_EQ(SuperelevationJdCount(two), 0);
}

} // namespace
