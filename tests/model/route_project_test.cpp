/*
 * Checks how a CRouteProject answers for its current route: a coordinate from chainage, angle and
 * offset and the way back, design elevation, slope stakes, and bridge and tunnel queries.
 * ComputeCoordinate and ComputeChainageOffset also leave a current point in the project. The slope
 * stake calls take only a height and work from that point, so a test has to place it first. Most
 * tests start from ProjectSetUp, whose straight route and even grade let the expected numbers be
 * worked out by hand; the others pin what happens without a current route and what Clear and
 * RemoveRoute leave behind.
 */
#include "model/route_project.h"

#include "model/route.h"
#include "model/side_slope.h"
#include "model/tunnel_contour.h"
#include "tests/model/section_fixture.h"
#include "tests/model/structure_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ondrava::test {
namespace {

// Index -1 appends, so routes keep the order in which they were added. The removal test relies on
// this: with A and B added, taking out index 0 leaves B at 0. The list takes the raw pointer and
// no test deletes it.
CRoute* AddRoute(CRouteProject& project, const char* name) {
    auto* route = new CRoute(name, &project);
    project.Routes().InsertAt(-1, route);
    return route;
}

COORDINATE PointAt(double x, double y) {
    COORDINATE point{};
    point.X = x;
    point.Y = y;
    return point;
}

// A straight route due north from (0, 0), chainage 0 to 1000, rising from 100 to 110; one 10 m plate
// at +2 % on each side. The current route.
struct ProjectSetUp {
    CRouteProject project;
    CRoute* route;

    // Setting currentRoute is what makes the queries work: a new project has no current route and
    // would report nothing found.
    ProjectSetUp() {
        route = AddRoute(project, "main");
        route->alignmentMethod = 1;
        AddStraightRoute(*route, 1000);
        AddGradePoint(*route, 0, 100);
        AddGradePoint(*route, 1000, 110);
        AddPlate(*route, {.direction = SS_LEFT, .wide = 10, .slope = 2, .main = true});
        AddPlate(*route, {.direction = SS_RIGHT, .wide = 10, .slope = 2, .main = true});
        project.currentRoute = 0;
    }

    // Template 0 "T": fill, one free slope 1:1.5; assigned to the right side from chainage 0.
    void AddFillSlopeOnTheRight() {
        // The template has to exist before its factor, because sub 0 of RK_SLOPE_FACTORS names
        // template 0. Sub 2 of RK_SLOPE_DATAS is the right side. A failing ASSERT only leaves this
        // helper; the calling test runs on.
        SIDE_SLOPE slope{};
        std::memcpy(slope.Name, "T", 2);
        ASSERT_EQ(route->AddRecord(RK_SIDE_SLOPES, slope), 0);
        SLOPE_FACTOR free{};
        free.Type = SFT_FREE_SLOPE;
        free.p1 = 1.5f;
        ASSERT_EQ(route->AddRecord(RK_SLOPE_FACTORS, free, 0), 0);
        ASSERT_EQ(route->AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{0.0, 0, 0, 0}, 2), 0);
    }
};

TEST(RouteProject, ClearRemovesEveryRouteAndResetsTheProject) {
    CRouteProject project;
    AddRoute(project, "A");
    AddRoute(project, "B");
    AddRoute(project, "A");
    project.currentRoute = 2;
    project.tolerance = 0.5;
    project.SetFormatVersion(110);
    std::memcpy(project.Password(), "()", 2);
    project.ComputeCoordinate(nullptr, 90, 1, 2); // sets the current point even without elements
    EXPECT_EQ(project.currentChainage, 1.0);

    // With two routes named A the first index wins. Only the whole name matches: AB is not found
    // although A is.
    EXPECT_EQ(project.FindRouteByName("A"), 0);
    EXPECT_EQ(project.FindRouteByName("B"), 1);
    EXPECT_EQ(project.FindRouteByName("C"), -1);
    EXPECT_EQ(project.FindRouteByName("AB"), -1);

    project.Clear();
    EXPECT_EQ(project.GetRouteCount(), 0);
    EXPECT_EQ(project.currentRoute, -1);
    // This is the float 0.001 widened to double, so an exact comparison with the double literal
    // 0.001 would fail.
    EXPECT_EQ(project.tolerance, 0.0010000000474974513);
    EXPECT_EQ(project.FormatVersion(), 116);
    EXPECT_EQ(project.currentChainage, 0.0);
    EXPECT_EQ(project.currentOffset, 0.0);
    const char zeros[CRouteProject::kHeaderBytes] = {};
    EXPECT_EQ(std::memcmp(project.header, zeros, sizeof zeros), 0);
}

// Removing route 0 shifts B down to index 0, but currentRoute stays 1, which is now past the end.
// GetCurrentRoute then gives null and not the nearest route, so a caller has to set the index
// again after a removal.
TEST(RouteProject, RemoveRouteLeavesTheCurrentIndexToTheCaller) {
    CRouteProject project;
    AddRoute(project, "A");
    AddRoute(project, "B");
    project.currentRoute = 1;
    EXPECT_EQ(project.RemoveRoute(2), 0);
    EXPECT_EQ(project.RemoveRoute(-1), 0);
    EXPECT_EQ(project.RemoveRoute(0), 1);
    EXPECT_EQ(project.GetRouteCount(), 1);
    EXPECT_EQ(project.currentRoute, 1);
    EXPECT_EQ(project.GetCurrentRoute(), nullptr);
    EXPECT_EQ(project.FindRouteByName("B"), 0);
}

// Failure is not reported in one way: ComputeCoordinate and ComputeChainageOffset return -1, the
// other numeric queries 0, and FormatChainage an empty string. The outputs differ too, which the
// 0x55 and 7 fillers bring out: the coordinate and the elevation are zeroed, while chainage and
// width keep what the caller had.
TEST(RouteProject, WithoutACurrentRouteNothingLooksFound) {
    CRouteProject project;
    COORDINATE out;
    std::memset(&out, 0x55, sizeof out);
    EXPECT_EQ(project.ComputeCoordinate(&out, 90, 100, -3), -1);
    const COORDINATE zero{};
    EXPECT_EQ(std::memcmp(&out, &zero, sizeof out), 0);
    EXPECT_EQ(project.currentChainage, 0.0);
    EXPECT_EQ(project.currentAngle, 0.0);

    double elevation = 7;
    EXPECT_EQ(project.ComputeDesignElevation(&elevation, 90, 100, 3), 0);
    EXPECT_EQ(elevation, 0.0);
    double chainage = 7, offset = 7;
    EXPECT_EQ(project.ComputeChainageOffset(&chainage, &offset, PointAt(1, 1), -1e9, 1e9), -1);
    EXPECT_EQ(chainage, 7.0);
    EXPECT_EQ(project.FormatChainage(100), "");
    float width = 7;
    EXPECT_EQ(project.GetSideWidth(&width, 90, 100), 0);
    EXPECT_EQ(width, 7.0f);
    SLOPE_STAKE_RESULT stake{};
    EXPECT_EQ(project.ComputeSlopeStake(&stake, 100), 0);
    SideSlopeTemplate slope;
    EXPECT_EQ(project.GetSideSlopeAtPoint(100, &slope), 0);
    EXPECT_EQ(project.ComputeTunnelPointBreak(100, &out, nullptr), 0);
    EXPECT_EQ(project.IsInTunnel(100), 0);
    EXPECT_EQ(project.ComputeBridgeItemOffsetPoint(&out, 0), 0);
    EXPECT_EQ(project.ComputeBridgeAxisPointCoordinate(&out, 0, 0), 0);
}

// The signed offset is split into a distance and an angle: -3 at angle 90 becomes 3 at 270, the
// left side. Code that reads currentOffset alone therefore loses the side.
TEST(RouteProject, ComputeCoordinateKeepsTheCurrentPointAsADistanceAndASide) {
    ProjectSetUp s;
    COORDINATE out{};
    EXPECT_EQ(s.project.ComputeCoordinate(&out, 90, 100, -3), 0);
    EXPECT_NEAR(out.X, 100, 1e-9);
    EXPECT_NEAR(out.Y, -3, 1e-9);
    EXPECT_EQ(s.project.currentChainage, 100.0);
    EXPECT_EQ(s.project.currentOffset, 3.0);
    EXPECT_EQ(s.project.currentAngle, 270.0);
    EXPECT_EQ(s.project.FormatChainage(234.5), "  234.500");
    float width = 0;
    // The side is chosen by the angle, so 270 asks for the left plate.
    EXPECT_EQ(s.project.GetSideWidth(&width, 270, 100), 1);
    EXPECT_EQ(width, 10.0f);
}

// The angle is measured from the route's direction and the offset runs along it. An angle of 60
// with offset 10 lies 10·cos 60 = 5 m ahead and 10·sin 60 = 8.66 m to the right, so the grade has
// to be taken at 105 and the plate at 8.66, not at the given 100 and 10.
TEST(RouteProject, DesignElevationOfASkewPointIsTakenWhereThePointLies) {
    ProjectSetUp s;
    // Grade 1 %, plates rising 2 % outward: 100 + chainage / 100 + 0.02 × |offset|.
    struct Case {
        double angle, chainage, offset, expected;
    } cases[] = {
        {60, 100, 10, 101.2232},        // the point lies at (105, 8.660254): 101.05 + 0.173205
        {90, 105, 8.660254, 101.2232},  // the same point given square
        // Behind the chainage, at (95, 8.660254): 100.95 + 0.173205. The search for the square
        // chainage must start behind the point; one starting at 105 finds nothing and gives 101.2.
        {120, 100, 10, 101.1232},
        {90, 100, -10, 101.2},          // left
        {300, 100, 10, 101.2232},       // left and ahead, at (105, -8.660254)
        {90, 100, 0, 101.0},
    };
    for (const Case& c : cases) {
        double elevation = 0;
        EXPECT_EQ(s.project.ComputeDesignElevation(&elevation, c.angle, c.chainage, c.offset), 1) << c.angle;
        EXPECT_NEAR(elevation, c.expected, 1e-9) << c.angle << " " << c.offset;
    }
}

TEST(RouteProject, ChainageOffsetBelowAMillimetreIsZero) {
    ProjectSetUp s;
    double chainage = 0, offset = 7;
    // The offset 0.0004 comes back as exactly 0, and the side is then reported as 90, like a point
    // on the right. The bounds of ±1e9 leave the search window open.
    EXPECT_EQ(s.project.ComputeChainageOffset(&chainage, &offset, PointAt(200, 0.0004), -1e9, 1e9), 0);
    EXPECT_NEAR(chainage, 200, 1e-6);
    EXPECT_EQ(offset, 0.0);
    EXPECT_EQ(s.project.currentOffset, 0.0);
    EXPECT_EQ(s.project.currentAngle, 90.0);

    EXPECT_EQ(s.project.ComputeChainageOffset(&chainage, &offset, PointAt(300, -5), -1e9, 1e9), 0);
    EXPECT_NEAR(chainage, 300, 1e-6);
    EXPECT_NEAR(offset, -5, 1e-6);
    EXPECT_NEAR(s.project.currentOffset, 5, 1e-6);
    EXPECT_EQ(s.project.currentAngle, 270.0);

    // Outside the window nothing is found and the current point stays.
    EXPECT_LT(s.project.ComputeChainageOffset(&chainage, &offset, PointAt(500, 1), 0, 100), 0);
    // The failed search for the point at 500 did not overwrite the result of the last successful
    // one.
    EXPECT_NEAR(s.project.currentChainage, 300, 1e-6);
}

TEST(RouteProject, SlopeStakeOnAFillSlope) {
    ProjectSetUp s;
    s.AddFillSlopeOnTheRight();
    // The right edge at 10 m stands at 101 + 0.2; a point 2 m below it meets the 1:1.5 slope 3 m out.
    struct Case {
        double offset;
        float distance;
    } cases[] = {{13, 0.0f}, {11.5, 1.5f}};
    for (const Case& c : cases) {
        // ComputeSlopeStake has no offset parameter; it takes chainage, side and distance from the
        // point placed here. At 13 m the point is on the slope, since 2 m of height × 1.5 = 3 m
        // beyond the edge at 10 m. At 11.5 m it still has 1.5 m to go, and the template stands at
        // 101.2 - 1.5 / 1.5 = 100.2 there.
        s.project.ComputeCoordinate(nullptr, 90, 100, c.offset);
        SLOPE_STAKE_RESULT stake{};
        ASSERT_EQ(s.project.ComputeSlopeStake(&stake, 99.2), 1) << c.offset;
        EXPECT_NEAR(stake.distance, c.distance, 1e-4);
        EXPECT_EQ(stake.code, -1);
        EXPECT_EQ(stake.chainage, 100.0);
        EXPECT_NEAR(stake.offset, c.offset, 1e-6);
        EXPECT_NEAR(stake.templateHeight, 101.2 - (c.offset - 10) / 1.5, 1e-4);
    }

    SideSlopeTemplate slope;
    // This still works on the point at offset 11.5 from the last pass of the loop.
    EXPECT_EQ(s.project.GetSideSlopeAtPoint(99.2, &slope), 1);
    EXPECT_STREQ(slope.slope.Name, "T");
    ASSERT_EQ(slope.factors.size(), 1u);
    EXPECT_EQ(slope.factors[0].p1, 1.5f);
}

// Either structure covers chainage 100 but not 200. The same offset and height succeed at 200, so
// the refusal at 100 comes from the structure and not from a missing slope template.
TEST(RouteProject, NoSlopeStakeInATunnelOrOnABridge) {
    for (bool tunnel : {true, false}) {
        ProjectSetUp s;
        s.AddFillSlopeOnTheRight();
        if (tunnel) {
            AddTunnel(*s.route, 50, 100);
        } else {
            BRIDGE bridge{};
            bridge.Mile = 50;
            bridge.Length = 100;
            s.route->AddRecord(RK_BRIDGES, bridge);
        }
        s.project.ComputeCoordinate(nullptr, 90, 100, 13);
        SLOPE_STAKE_RESULT stake{};
        EXPECT_EQ(s.project.ComputeSlopeStake(&stake, 99.2), 0) << tunnel;
        EXPECT_EQ(s.project.IsInTunnel(100), tunnel ? 1 : 0);
        s.project.ComputeCoordinate(nullptr, 90, 200, 13);
        EXPECT_EQ(s.project.ComputeSlopeStake(&stake, 99.2), 1) << tunnel;
    }
}

// The call returns 1 although there is no tunnel; only the 1e9 in the coordinates tells that no
// break was found. A caller cannot go by the return value alone.
TEST(RouteProject, TunnelBreakOutsideATunnelStaysUnfound) {
    ProjectSetUp s;
    s.project.ComputeCoordinate(nullptr, 90, 100, 2);
    COORDINATE out{};
    const TUNNEL_CONTOUR contour = Contour(5, kSemicircle);
    EXPECT_EQ(s.project.ComputeTunnelPointBreak(101, &out, &contour), 1);
    const double x = out.X, y = out.Y, z = out.Z; // packed fields are read by value
    EXPECT_EQ(x, 1e9);
    EXPECT_EQ(y, 1e9);
    EXPECT_EQ(z, 1e9);
}

TEST(RouteProject, BridgeWrappersWorkOnTheCurrentBridge) {
    ProjectSetUp s;
    for (double mile : {200.0, 600.0}) {
        BRIDGE bridge{};
        bridge.Mile = mile;
        bridge.Length = 100;
        s.route->AddRecord(RK_BRIDGES, bridge);
    }
    // The wrappers take no bridge index, so the second bridge has to be current before they are
    // called. The axis record below needs it as well: its sub 0 is a model of the current bridge,
    // while item and model name bridge 1 themselves.
    s.route->SetCurrentBridge(1);
    BRIDGE_ITEM item{};
    item.Mile = 650;
    item.Distance = 5;
    item.Type = 1; // square to the route
    ASSERT_EQ(s.route->AddRecord(RK_BRIDGE_ITEMS, item, 1), 0);
    BRIDGE_MODEL model{};
    model.Type = 1; // absolute coordinates
    ASSERT_EQ(s.route->AddRecord(RK_BRIDGE_MODELS, model, 1), 0);
    BRIDGE_AXIS axis{};
    axis.dx = 640;
    axis.dy = -4;
    ASSERT_EQ(s.route->AddRecord(RK_BRIDGE_AXES, axis, 0), 0);

    COORDINATE out{};
    EXPECT_EQ(s.project.ComputeBridgeItemOffsetPoint(&out, 0), 1);
    EXPECT_NEAR(out.X, 650, 1e-9);
    EXPECT_NEAR(out.Y, 5, 1e-9);
    EXPECT_EQ(s.project.ComputeBridgeAxisPointCoordinate(&out, 0, 0), 1);
    EXPECT_NEAR(out.X, 640, 1e-9);
    EXPECT_NEAR(out.Y, -4, 1e-9);
    EXPECT_NEAR(out.Z, 100 + 6.4 + 0.08, 1e-4); // grade at 640 and 4 m of the left plate at +2 %
    // The bridge holds one item, so index 1 is past the end.
    EXPECT_EQ(s.project.ComputeBridgeItemOffsetPoint(&out, 1), 0);
}

} // namespace
} // namespace ondrava::test
