// The road data query on the hand route: forward and inverse points against the figures worked by
// hand, the skew re-projection and its window, elevations and edge stakes on a 1 % grade, the
// distance from a cut slope with the template's message, and the over- and under-break in a tunnel
// with its parameter message.

#include "tools/route_query.h"

#include "model/geometry.h"
#include "platform/number_text.h"
#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "tests/tools/hand_route_fixture.h"

namespace {

using namespace ondrava;
using namespace ondrava::test;

RouteQueryInput Forward(double chainage, double offset, double angleDms) {
    RouteQueryInput in;
    in.chainage = chainage;
    in.offset = offset;
    in.angleDms = angleDms;
    return in;
}

RouteQueryInput Inverse(double x, double y, double z = 0) {
    RouteQueryInput in;
    in.inverse = true;
    in.x = x;
    in.y = y;
    in.z = z;
    return in;
}

std::string Utf8(const std::string& gbk) {
    return GbkToUtf8(gbk);
}

// ---- Points ----------------------------------------------------------------------------------

struct PointRow {
    const char* name;
    bool plates;
    RouteQueryInput input;
    double chainage, shownOffset, shownAngle; // as the boxes show them after the query
    double x, y;                              // the point (forward: computed; inverse: as given)
    bool chainageMoved;
    const char* azimuth; // UTF-8; empty in inverse mode
};

void CheckPoint(const PointRow& row) {
    SCOPED_TRACE(row.name);
    HandRouteProject s;
    if (row.plates) s.AddPlates();
    const RouteQueryResult r = QueryRoute(s.project, row.input);
    ASSERT_EQ(r.code, 1);
    EXPECT_NEAR(r.chainage, row.chainage, 1e-3);
    EXPECT_NEAR(QueryShownOffset(r.offset, r.angle), row.shownOffset, 1e-3);
    EXPECT_NEAR(QueryShownAngle(r.angle), row.shownAngle, 1e-9);
    EXPECT_EQ(r.pointPlaced, !row.input.inverse);
    if (r.pointPlaced) {
        EXPECT_NEAR(r.x, row.x, 6e-5);
        EXPECT_NEAR(r.y, row.y, 6e-5);
    }
    EXPECT_EQ(Utf8(r.azimuth), row.azimuth);
    EXPECT_EQ(!r.chainageText.empty(), row.chainageMoved);
    if (row.chainageMoved) {
        EXPECT_EQ(r.chainageText, s.project.FormatChainage(r.chainage));
    }
    // The project's current point is the one queried, the offset a distance with the side in the angle.
    EXPECT_EQ(s.project.currentChainage, r.chainage);
    EXPECT_EQ(s.project.currentOffset, std::fabs(r.offset));
    EXPECT_EQ(s.project.currentAngle, r.angle);
    EXPECT_TRUE(r.messages.empty());
}

TEST(RouteQuery, PointsOnTheHandRoute) {
    const PointRow rows[] = {
        // 5 m left of chainage 1000 on the spiral-arc curve.
        {"left of the curve", false, Forward(1000, -5, 90), 1000, -5, 90, 999.7043, 13.9088, false, "15°22′33.7″"},
        {"the same given at 270", false, Forward(1000, 5, 270), 1000, -5, 90, 999.7043, 13.9088, false, "15°22′33.7″"},
        {"its inverse", false, Inverse(999.7043, 13.9088), 1000, -5, 90, 0, 0, true, ""},
        {"on the first tangent", false, Inverse(500, 7.25), 500, 7.25, 90, 0, 0, true, ""},
        // The square foot of the point 20 m out at 60 degrees, (1010.357, 17.217), lies beyond
        // 1000 ± cos 60 × 20: the entered values stay.
        {"skew, no plates", false, Forward(1000, 20, 60), 1000, 20, 60, 1003.4280, 38.0819, false, "15°22′33.7″"},
        // With the 3 m plate on the right the window reaches ± 11.5 and takes the foot.
        {"skew, with plates", true, Forward(1000, 20, 60), 1010.357, 17.217, 90, 1003.4280, 38.0819, true,
         "15°22′33.7″"},
    };
    for (const PointRow& row : rows)
        CheckPoint(row);
}

// The skew point with plates lands where the inverse over the whole route puts it.
TEST(RouteQuery, SkewPointTakesTheWholeRouteInverse) {
    HandRouteProject s;
    s.AddPlates();
    for (const double angle : {60.0, 120.0, 300.0}) {
        SCOPED_TRACE(angle);
        const RouteQueryResult r = QueryRoute(s.project, Forward(1000, 20, DegreesToDms(angle)));
        ASSERT_EQ(r.code, 1);
        COORDINATE point{};
        point.X = r.x;
        point.Y = r.y;
        double chainage = 0, offset = 0;
        ASSERT_GE(s.project.ComputeChainageOffset(&chainage, &offset, point, -kNoValue, kNoValue), 0);
        EXPECT_NEAR(r.chainage, chainage, 1e-6);
        EXPECT_NEAR(QueryShownOffset(r.offset, r.angle), offset, 1e-6);
        EXPECT_NEAR(QueryShownAngle(r.angle), 90.0, 1e-9);
    }
}

// Grade 1 %, plates at -2 %: 110 on the centre line at 1000, the left edge 5 m out (the point of
// the hand figures) 0.1 lower, the right edge 3 m out 0.06 lower; the right stake lies 8 m on from
// the left one, square to the tangent azimuth 15°22′33.7″.
TEST(RouteQuery, ElevationsAndEdgeStakes) {
    HandRouteProject s;
    s.AddPlates();
    s.AddGradeLine();
    const RouteQueryResult r = QueryRoute(s.project, Forward(1000, -5, 90));
    ASSERT_EQ(r.code, 1);
    EXPECT_EQ(r.designElevation, "110.0000");
    EXPECT_EQ(r.pointElevation, "109.9000");
    EXPECT_EQ(r.leftX, "999.7043");
    EXPECT_EQ(r.leftY, " 13.9088");
    EXPECT_EQ(r.leftWidth, "   5.000");
    EXPECT_EQ(r.leftElevation, "109.9000");
    const double normal = (DmsToDegrees(15.223370) + 90) * kPi / 180;
    EXPECT_NEAR(ParseDoubleC(r.rightX), 999.7043 + 8 * std::cos(normal), 1.5e-4);
    EXPECT_NEAR(ParseDoubleC(r.rightY), 13.9088 + 8 * std::sin(normal), 1.5e-4);
    EXPECT_EQ(r.rightWidth, "   3.000");
    EXPECT_EQ(r.rightElevation, "109.9400");
    for (const std::string& text : r.breaks)
        EXPECT_EQ(text, kNoBreakText); // forward: nothing measured

    // Without grade points there is no elevation, and without plates no edge stake.
    HandRouteProject bare;
    const RouteQueryResult b = QueryRoute(bare.project, Forward(1000, -5, 90));
    ASSERT_EQ(b.code, 1);
    EXPECT_EQ(b.designElevation + b.pointElevation + b.leftX + b.leftWidth + b.rightX + b.rightElevation, "");
}

// ---- Side slopes ------------------------------------------------------------------------------

// On the first tangent at 500 the right edge (3 m) stands at 105 - 0.06. A point 8 m out and 7 m
// above the edge lies above a cut slope of 1:1, which reaches its level 10 m out: 2 m still to cut.
// One 1 m below the slope surface lies 1 m inside it.
TEST(RouteQuery, DistanceFromACutSlopeAndTheTemplateMessage) {
    const struct {
        const char* name;
        double z;
        int box;
        const char* distance;
    } rows[] = {
        {"above the slope", 104.94 + 7, kBreakOutward, "   2.000"},
        {"below the slope", 104.94 + 4, kBreakInward, "   1.000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        HandRouteProject s;
        s.AddPlates();
        s.AddGradeLine();
        s.AddRightSlopes({Step(SFT_FREE_SLOPE, 1)});
        const RouteQueryResult r = QueryRoute(s.project, Inverse(500, 8, row.z));
        ASSERT_EQ(r.code, 1);
        for (int i = 0; i < kBreakCount; ++i)
            EXPECT_EQ(r.breaks[i], i == row.box ? row.distance : kNoBreakText) << i;
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0], "边坡类型：挖方\n自由放坡  坡度：  1.00%\n");
    }

    // Every kind of step has its line; a step of a type this program does not know has none.
    HandRouteProject s;
    s.AddPlates();
    s.AddGradeLine();
    s.AddRightSlopes({Step(SFT_PLATFORM, 2, -3), Step(SFT_RECT_DITCH, 0.5f, 0.6f, 0.7f),
                           Step(SFT_TRAPEZOID_DITCH, 0.5f, 0.4f, 0.6f, 0.5f, 0.4f),
                           Step(SFT_FIXED_HEIGHT_SLOPE, 2, -1.5f), Step(9, 1), Step(5, 1),
                           Step(SFT_FREE_SLOPE, -1)});
    const RouteQueryResult r = QueryRoute(s.project, Inverse(500, 8, 115));
    ASSERT_EQ(r.code, 1);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], "边坡类型：挖方\n"
                             "平台      宽度:   2.000 坡度：  3.00%\n"
                             "矩形边沟  内高:   0.500 宽度:   0.600 外高：   0.700\n"
                             "梯形边沟  内高:   0.500 内宽:   0.400 底宽:   0.600 外高:   0.500 外宽:   0.400\n"
                             "定高放坡  坡高:   2.000 坡度：  1.50%\n"
                             "河堤边坡\n"
                             "自由放坡  坡度：  1.00%\n");

    // Below the edge the fill template holds, and a fill template lists nothing: a point 2 m below
    // the edge 5 m out lies 1 m inside the 1:1.5 slope, which reaches its level 6 m out.
    HandRouteProject fill;
    fill.AddPlates();
    fill.AddGradeLine();
    fill.AddRightSlopes({Step(SFT_FREE_SLOPE, 1)}, {Step(SFT_FREE_SLOPE, 1.5f)});
    const RouteQueryResult f = QueryRoute(fill.project, Inverse(500, 5, 104.94 - 2));
    ASSERT_EQ(f.code, 1);
    EXPECT_TRUE(f.messages.empty());
    EXPECT_EQ(f.breaks[kBreakOutward], "   1.000");
}

// ---- Tunnels ----------------------------------------------------------------------------------

const char* const kSemicircleMessage = "  隧道参数\n"
                                       "  设计线偏移=  0.000  拱高=  5.000\n"
                                       "  横坡=   0.00\n"
                                       "  中心点坐标 X=300.000  Y=  0.000\n\n"
                                       "序号 平距        高差        半径       圆心角\n"
                                       "左1   -5.000  |   -5.000  |   -5.000  |   90.0000\n"
                                       "右2    5.000  |   -5.000  |    5.000  |   90.0000\n";

// At 300 the grade line stands at 103. A point 3 m left and 3 m up lies inside the semicircle of
// radius 5: the arc is 1 m above it and 1 m to its left, and 5 - √18 away radially (under-break).
TEST(RouteQuery, BreaksInATunnelGoToTheBoxesOfTheirSigns) {
    const struct {
        const char* name;
        double y, z;
        std::optional<std::string> breaks[kBreakCount]; // inward, outward, up, down, left, right
    } rows[] = {
        {"inside, left", -3, 106, {std::nullopt, FormatC("%8.3f", 5 - std::sqrt(18.0)), "   1.000", std::nullopt, "   1.000", std::nullopt}},
        {"inside, right", 3, 106, {std::nullopt, FormatC("%8.3f", 5 - std::sqrt(18.0)), "   1.000", std::nullopt, std::nullopt, "   1.000"}},
        // 4 m right and 4 m up: the arc is 3 m high there, 1 m below the point, and 3 m from the
        // centre line at the point's height, 1 m to its left; √32 - 5 outside (over-break).
        {"outside, right", 4, 107, {FormatC("%8.3f", std::sqrt(32.0) - 5), std::nullopt, std::nullopt, "   1.000", "   1.000", std::nullopt}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        HandRouteProject s;
        s.AddGradeLine();
        s.AddSemicircleTunnel();
        const RouteQueryResult r = QueryRoute(s.project, Inverse(300, row.y, row.z));
        ASSERT_EQ(r.code, 1);
        for (int i = 0; i < kBreakCount; ++i)
            EXPECT_EQ(r.breaks[i], row.breaks[i].value_or(kNoBreakText)) << i;
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0], kSemicircleMessage);
    }

    // Forward in the tunnel: the message, nothing measured; outside the tunnel no message.
    HandRouteProject s;
    s.AddGradeLine();
    s.AddSemicircleTunnel();
    RouteQueryResult r = QueryRoute(s.project, Forward(300, 0, 90));
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], kSemicircleMessage);
    EXPECT_EQ(r.breaks[kBreakInward], kNoBreakText);
    r = QueryRoute(s.project, Inverse(500, -3, 106));
    EXPECT_TRUE(r.messages.empty());
}

// ---- Failures ---------------------------------------------------------------------------------

TEST(RouteQuery, NothingWithoutARouteOrForNumbersThatAreNotFinite) {
    CRouteProject empty;
    EXPECT_EQ(QueryRoute(empty, Forward(1000, 0, 90)).code, 0);

    HandRouteProject s;
    s.project.currentChainage = 7;
    for (const double bad : {NAN, INFINITY}) {
        EXPECT_EQ(QueryRoute(s.project, Forward(bad, 0, 90)).code, 0);
        EXPECT_EQ(QueryRoute(s.project, Forward(1000, bad, 90)).code, 0);
        EXPECT_EQ(QueryRoute(s.project, Inverse(bad, 0)).code, 0);
        EXPECT_EQ(QueryRoute(s.project, Inverse(0, 0, bad)).code, 0);
    }
    EXPECT_EQ(s.project.currentChainage, 7.0);
    // Absurd numbers end too: the point runs on along the end tangents, and nothing overflows.
    s.AddPlates();
    s.AddGradeLine();
    for (const RouteQueryInput& far : {Forward(1e300, 1e300, 45), Forward(-1e15, 0, 90), Inverse(1e300, -1e300)}) {
        const RouteQueryResult r = QueryRoute(s.project, far);
        EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.chainage));
    }

    // A route without elements places no point.
    CRouteProject project;
    project.Routes().InsertAt(-1, new CRoute("none", &project));
    project.currentRoute = 0;
    const RouteQueryResult r = QueryRoute(project, Inverse(10, 10));
    EXPECT_EQ(r.code, -1);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], "不能反算桩号.");
    EXPECT_EQ(r.azimuth + r.designElevation + r.leftX + r.breaks[0], "");
}

} // namespace
