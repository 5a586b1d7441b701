#include "model/tunnel_break.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

using namespace ondrava;

constexpr double kRight = 1e9;  // radius of a straight item on the right
constexpr double kLeft = -1e9;  // on the left

TUNNEL_MEASURED_SECTION Section(double crown, std::initializer_list<MODEL_ITEM> items) {
    TUNNEL_MEASURED_SECTION section;
    section.crownHeight = crown;
    section.items = items;
    return section;
}

// A half circle of radius 5 about the origin over its floor: outline segments 0 the left arc, 1 the
// right arc, 2 the floor from right to left.
TUNNEL_MEASURED_SECTION HalfCircle() {
    return Section(5, {{-5, -5, -5, 0}, {-5, 5, 5, 0}});
}

// A 10 wide, 5 high box: 0 the left wall, 1 the left roof, 2 the right roof, 3 the right wall, 4 the
// floor.
TUNNEL_MEASURED_SECTION Box() {
    return Section(5, {{0, -5, kLeft, 0}, {-5, 0, kLeft, 0}, {0, 5, kRight, 0}, {-5, 0, kRight, 0}});
}

TUNNEL_MEASURED_POINT Point(double height, double offset, int segment, double radialBreak = 0) {
    TUNNEL_MEASURED_POINT point;
    point.sectionHeight = height;
    point.sectionOffset = offset;
    point.nearestSegment = segment;
    point.radialBreak = radialBreak;
    return point;
}

// On the circle of radius r about the origin, at an azimuth (degrees from up toward right).
TUNNEL_MEASURED_POINT OnCircle(double r, double degrees, int segment, double radialBreak = 0) {
    const double a = degrees * kPi / 180.0;
    return Point(r * std::cos(a), r * std::sin(a), segment, radialBreak);
}

// Circular segment of radius 5 and central angle phi: 12.5 (phi - sin phi).
double Segment5(double phi) {
    return 12.5 * (phi - std::sin(phi));
}

TEST(TunnelBreak, CircularSegmentArea) {
    struct Case {
        PlanePoint a, b;
        double radius;
        double area;
    };
    const double side = 5 * std::sqrt(2.0);
    const Case cases[] = {
        {{0, -5}, {0, 5}, 5, 12.5 * kPi},         // a half circle
        {{0, 0}, {side, 0}, 5, 7.134954},         // a quarter circle: 25 (π/4 - 1/2)
        {{0, 0}, {side, 0}, -5, 7.134954},        // the radius by magnitude
        {{0, 0}, {10.5, 0}, 5, 0},                // a chord longer than the diameter
        {{0, 0}, {1, 0}, 0, 0},
        {{0, 0}, {1, 0}, 1e9, 0},
        {{0, 0}, {1, 0}, NAN, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CircularSegmentArea(c.a, c.b, c.radius), c.area, 1e-6) << c.radius << " " << c.b.x;
}

TEST(TunnelBreak, OutlineOfAHalfCircle) {
    const std::vector<OUTLINE_SEGMENT> outline = BuildBreakOutline(HalfCircle());
    ASSERT_EQ(outline.size(), 3u);
    const double expected[][4] = {{0, -5, 5, 0}, {5, 0, 0, 5}, {0, 5, 0, -5}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(outline[i].start.x, expected[i][0], 1e-12);
        EXPECT_NEAR(outline[i].start.y, expected[i][1], 1e-12);
        EXPECT_NEAR(outline[i].end.x, expected[i][2], 1e-12);
        EXPECT_NEAR(outline[i].end.y, expected[i][3], 1e-12);
    }
    EXPECT_NEAR(outline[0].centre.x, 0, 1e-9);
    EXPECT_NEAR(outline[0].centre.y, 0, 1e-9);
    EXPECT_NEAR(outline[1].centre.x, 0, 1e-9);
    EXPECT_NEAR(outline[1].angle, 90, 1e-9);
    EXPECT_EQ(outline[2].radius, 1e9);
    EXPECT_NEAR(ComputeOutlineArea(outline), 12.5 * kPi, 1e-9);
    EXPECT_NEAR(ComputeOutlineArea(BuildBreakOutline(Box())), 50, 1e-12);
    // An outline whose ends meet needs no closing segment.
    EXPECT_EQ(BuildBreakOutline(Section(5, {{-10, 0, -5, 0}, {-10, 0, 5, 0}})).size(), 2u);
}

TEST(TunnelBreak, PointsOnTheArcLeaveUnderBreakOnly) {
    for (bool closeBreak : {false, true}) {
        SCOPED_TRACE(closeBreak);
        TUNNEL_MEASURED_SECTION section = HalfCircle();
        section.points = {OnCircle(5, 90, 1), OnCircle(5, 60, 1), OnCircle(5, 30, 1)};
        ComputeOverUnderBreak(&section, closeBreak);
        EXPECT_NEAR(section.designArea, 12.5 * kPi, 1e-9);
        // Between neighbours the chord cuts off a 30° segment inside the arc; the closing pair a 60° one.
        double under = 2 * Segment5(kPi / 6);
        if (closeBreak) under += Segment5(kPi / 3);
        EXPECT_NEAR(section.underBreakArea, under, 1e-9);
        EXPECT_NEAR(section.overBreakArea, 0, 1e-12);
        EXPECT_NEAR(under, closeBreak ? 0.589969 + 2.264652 : 0.589969, 1e-6);
        // The inscribed triangle: r²/2 (sin 30° + sin 30° - sin 60°), wound against the outline.
        EXPECT_NEAR(section.measuredArea, -12.5 * (1 - std::sin(kPi / 3)), 1e-9);
        EXPECT_NEAR(std::fabs(section.measuredArea), 1.674682, 1e-6);
        EXPECT_EQ(section.maxOverBreak, 0);
        EXPECT_EQ(section.meanOverBreak, 0);
        EXPECT_EQ(section.maxUnderBreak, 0);
    }
}

// Every point inside: no over-break. Between two points 30° apart on the circle of radius 4 lie the
// ring sector out to the arc and the segment of the inner chord: 9 π/12 + 8 (π/6 - 1/2).
TEST(TunnelBreak, PointsInsideTheContour) {
    TUNNEL_MEASURED_SECTION section = HalfCircle();
    section.points = {OnCircle(4, 90, 1, 1), OnCircle(4, 60, 1, 1), OnCircle(4, 30, 1, 1)};
    ComputeOverUnderBreak(&section, false);
    EXPECT_NEAR(section.underBreakArea, 2 * (9 * kPi / 12 + 8 * (kPi / 6 - std::sin(kPi / 6))), 1e-9);
    EXPECT_EQ(section.overBreakArea, 0);
    EXPECT_EQ(section.maxOverBreak, 0);
    EXPECT_EQ(section.maxUnderBreak, 1);
    EXPECT_EQ(section.meanUnderBreak, 1);
}

TEST(TunnelBreak, MeasuredSegmentSplitWhereItCrossesTheOutline) {
    const std::vector<OUTLINE_SEGMENT> box = BuildBreakOutline(Box());
    ASSERT_EQ(box.size(), 5u);
    {
        SCOPED_TRACE("across the crown: the roof, half above and half below");
        double over = 0, under = 0;
        ComputeBreakAreaBetweenPoints(Point(5.2, -2, 1), Point(4.8, 2, 2), box, &over, &under);
        EXPECT_NEAR(over, 0.2, 1e-12);
        EXPECT_NEAR(under, 0.2, 1e-12);
        // The same pair the other way round.
        over = under = 0;
        ComputeBreakAreaBetweenPoints(Point(4.8, 2, 2), Point(5.2, -2, 1), box, &over, &under);
        EXPECT_NEAR(over, 0.2, 1e-12);
        EXPECT_NEAR(under, 0.2, 1e-12);
    }
    {
        // From (1, -5.2) outside the left wall to (-0.2, -3) below the floor, round the corner
        // (0, -5): the segment crosses the wall at t = 1/11 and the floor at t = 5/6, leaving two
        // outside triangles and one inside.
        SCOPED_TRACE("across the floor corner");
        const double wall = 1 - 1.2 / 11;       // height where it crosses the wall
        const double floor = -5.2 + 2.2 * 5 / 6; // offset where it crosses the floor
        double over = 0, under = 0;
        ComputeBreakAreaBetweenPoints(Point(1, -5.2, 0), Point(-0.2, -3, 4), box, &over, &under);
        EXPECT_NEAR(over, 0.5 * (1 - wall) * 0.2 + 0.5 * (-3 - floor) * 0.2, 1e-12);
        EXPECT_NEAR(under, 0.5 * wall * (floor + 5), 1e-12);
    }
    {
        SCOPED_TRACE("below the floor: the closing segment");
        double over = 0, under = 0;
        ComputeBreakAreaBetweenPoints(Point(-0.2, -3, 4), Point(-0.2, 3, 4), box, &over, &under);
        EXPECT_NEAR(over, 1.2, 1e-12);
        EXPECT_EQ(under, 0);
    }
    {
        SCOPED_TRACE("a segment number outside the outline");
        double over = 0, under = 0;
        for (int bad : {-1, 5, 1000}) {
            ComputeBreakAreaBetweenPoints(Point(5.2, -2, bad), Point(4.8, 2, 2), box, &over, &under);
            ComputeBreakAreaBetweenPoints(Point(5.2, -2, 1), Point(4.8, 2, bad), box, &over, &under);
        }
        ComputeBreakAreaBetweenPoints(Point(NAN, -2, 1), Point(4.8, 2, 2), box, &over, &under);
        EXPECT_EQ(over, 0);
        EXPECT_EQ(under, 0);
    }
}

TEST(TunnelBreak, Statistics) {
    struct Case {
        const char* what;
        std::initializer_list<double> breaks;
        double maxOver, meanOver, maxUnder, meanUnder;
    };
    const Case cases[] = {
        {"both kinds", {-0.1, -0.3, 0.2}, -0.3, -0.2, 0.2, 0.2},
        {"over-break only", {-0.1, -0.3}, -0.3, -0.2, 0, 0},
        {"no over-break: mean 0, not 0/0", {0.1, 0.3}, 0, 0, 0.3, 0.2},
        {"a break not measured stays out", {-0.1, 1e9}, -0.1, -0.1, 0, 0},
        {"nor does its negative", {0.4, -1e9, -0.2}, -0.2, -0.2, 0.4, 0.4},
        {"one point", {-0.5}, -0.5, -0.5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TUNNEL_MEASURED_SECTION section = HalfCircle();
        double azimuth = 90;
        for (double value : c.breaks) {
            section.points.push_back(OnCircle(5, azimuth, 1, value));
            azimuth -= 20;
        }
        ComputeOverUnderBreak(&section, true);
        EXPECT_NEAR(section.maxOverBreak, c.maxOver, 1e-12);
        EXPECT_NEAR(section.meanOverBreak, c.meanOver, 1e-12);
        EXPECT_NEAR(section.maxUnderBreak, c.maxUnder, 1e-12);
        EXPECT_NEAR(section.meanUnderBreak, c.meanUnder, 1e-12);
    }
}

TEST(TunnelBreak, NothingWithoutItems) {
    TUNNEL_MEASURED_SECTION section;
    section.points = {Point(1, 1, 0, -0.5)};
    section.meanOverBreak = 7;
    ComputeOverUnderBreak(&section, true);
    EXPECT_EQ(section.meanOverBreak, 7);
    ComputeOverUnderBreak(nullptr, true);
    // Items without points: the design area only.
    section = HalfCircle();
    ComputeOverUnderBreak(&section, true);
    EXPECT_NEAR(section.designArea, 12.5 * kPi, 1e-9);
    EXPECT_EQ(section.measuredArea, 0);
    EXPECT_EQ(section.underBreakArea, 0);
}

} // namespace
