#include "model/geometry.h"
#include "model/route.h"
#include "tests/model/structure_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>

namespace {

using namespace ondrava;
using namespace ondrava::test;

constexpr double kDeg = kPi / 180.0;

CONSTRUCT Culvert(double mile, double angle, ConstructMake make) {
    CONSTRUCT c{};
    c.Type = CT_SLAB_CULVERT;
    c.MakeType = make;
    c.Mile = mile;
    c.Angle = angle;
    c.FrontWidth = 2;
    c.BackWidth = 3;
    c.LeftLength = 5;
    c.RightLength = 6;
    c.CenterHeight = 100;
    c.Slope = 2;
    return c;
}

COORDINATE PointOf(const CRoute& route, int structure, int point) {
    COORDINATE p;
    route.ComputeConstructPoint(&p, structure, point);
    return p;
}

void ExpectAt(const COORDINATE& p, double x, double y) {
    EXPECT_NEAR(p.X, x, 1e-4);
    EXPECT_NEAR(p.Y, y, 1e-4);
}

TEST(Structure, ReadsBackNormalised) {
    CRoute route(nullptr);
    const struct {
        std::uint16_t type;
        double angle;
        float slope;
        std::uint16_t readType;
        double readAngle;
        float readSlope;
    } cases[] = {
        {9, 30, 2, CT_SLAB_CULVERT, 30, 2},                           // unknown type: slab culvert
        {0xFFFF, 30, 0, CT_SLAB_CULVERT, 30, 0},                      // culvert slope 0 stays
        {CT_FORWARD_LEFT_CONE, 5e-8, 0, CT_FORWARD_LEFT_CONE, 0, 10}, // no divisions: 10; tiny angle: 0
        {CT_REVERSE_RIGHT_CONE, -5e-8, -4, CT_REVERSE_RIGHT_CONE, 0, 4},
        {CT_WING_WALL, 1e-6, -4, CT_WING_WALL, 1e-6, -4}, // a wall's count is not a cone's
    };
    for (const auto& c : cases) {
        CONSTRUCT record{};
        record.Type = c.type;
        record.Angle = c.angle;
        record.Slope = c.slope;
        const int index = route.AddRecord(RK_CONSTRUCTS, record);
        CONSTRUCT read;
        ASSERT_EQ(route.GetConstruct(&read, index), 1);
        EXPECT_EQ(read.Type, c.readType) << c.type;
        EXPECT_EQ(double{read.Angle}, c.readAngle) << c.type;
        EXPECT_EQ(read.Slope, c.readSlope) << c.type;
    }
    CONSTRUCT read;
    read.Type = 3;
    EXPECT_EQ(route.GetConstruct(&read, 99), 0);
    EXPECT_EQ(read.Type, 0); // zero-filled

    {
        CONSTRUCT changed = Culvert(10, 45, CM_SKEW);
        EXPECT_EQ(route.SetConstruct(changed, 0, -1), 1);
        EXPECT_EQ(route.SetConstruct(changed, 99, -1), 0);
        ASSERT_EQ(route.GetConstruct(&read, 0), 1);
        EXPECT_EQ(double{read.Mile}, 10.0);
        EXPECT_EQ(double{read.Angle}, 45.0);
    }
}

TEST(Structure, SquareCulvertHasItsCornersAndCrossfall) {
    CRoute route(nullptr);
    AddStraightRoute(route);
    route.AddRecord(RK_CONSTRUCTS, Culvert(50, 90, CM_SQUARE));
    const struct {
        int point;
        double x, y, z;
    } corners[] = {
        {1, 52, -5, 99.9},  {2, 50, -5, 99.9},  {3, 47, -5, 99.9}, {4, 52, 6, 100.12},
        {5, 50, 6, 100.12}, {6, 47, 6, 100.12}, {0, 50, 0, 100},   {7, 50, 0, 100},
    };
    for (const auto& c : corners) {
        const COORDINATE p = PointOf(route, 0, c.point);
        ExpectAt(p, c.x, c.y);
        EXPECT_NEAR(p.Z, c.z, 1e-6) << c.point;
    }
}

// With skew make the front and back edges run along the road: from the axis end (point 2 or 5) to
// the front corner is FrontWidth / cos(90° - Angle) along the route direction, on a straight and on
// an arc alike.
TEST(Structure, SkewCulvertEdgesRunAlongTheRoad) {
    for (bool onArc : {false, true}) {
        CRoute route(nullptr);
        if (onArc)
            AddArcRoute(route, 200, 300);
        else
            AddStraightRoute(route);
        route.AddRecord(RK_CONSTRUCTS, Culvert(50, 60, CM_SKEW));
        COORDINATE centre;
        route.ComputeCoordinate(&centre, 0, 90, 50, 0.001);
        const double alpha = onArc ? 50.0 / 200.0 / kDeg : 0.0;
        EXPECT_NEAR(centre.Z, alpha, 1e-9);

        // The axis ends lie on the axis, turned 60° from the road's forward direction.
        const COORDINATE p2 = PointOf(route, 0, 2);
        const COORDINATE p5 = PointOf(route, 0, 5);
        EXPECT_NEAR(p2.X, centre.X + 5 * std::cos((alpha + 240) * kDeg), 1e-6);
        EXPECT_NEAR(p2.Y, centre.Y + 5 * std::sin((alpha + 240) * kDeg), 1e-6);
        EXPECT_NEAR(p5.X, centre.X + 6 * std::cos((alpha + 60) * kDeg), 1e-6);

        const struct {
            int from, to;
            double length, azimuth;
        } edges[] = {
            {2, 1, 2 / std::cos(30 * kDeg), alpha},
            {5, 4, 2 / std::cos(30 * kDeg), alpha},
            {2, 3, 3 / std::cos(30 * kDeg), alpha + 180},
        };
        for (const auto& e : edges) {
            const COORDINATE a = PointOf(route, 0, e.from), b = PointOf(route, 0, e.to);
            const DistanceAzimuth edge = ComputeDistanceAzimuth(b.X - a.X, b.Y - a.Y);
            EXPECT_NEAR(edge.distance, e.length, 1e-6) << e.from << "-" << e.to;
            EXPECT_NEAR(edge.azimuth, e.azimuth, 1e-6) << e.from << "-" << e.to;
        }
        // The front-left corner slid along the axis by 2 tan 30°, which the crossfall follows.
        EXPECT_NEAR(PointOf(route, 0, 1).Z, 100 + 2 * (-5 + 2 * std::tan(30 * kDeg)) / 100, 1e-6);
    }
}

// An axis along the road has no skew: skew make at 0° and 180° gives the points of square make
// (a new row is all zero, so Angle 0 is common), never corners 1e16 m away.
TEST(Structure, SkewMakeWithoutSkewIsSquareMake) {
    for (double angle : {0.0, 180.0}) {
        CRoute route(nullptr);
        AddStraightRoute(route);
        route.AddRecord(RK_CONSTRUCTS, Culvert(50, angle, CM_SKEW));
        route.AddRecord(RK_CONSTRUCTS, Culvert(50, angle, CM_SQUARE));
        for (int point = 0; point <= 6; ++point) {
            const COORDINATE skew = PointOf(route, 0, point), square = PointOf(route, 1, point);
            ASSERT_TRUE(std::isfinite(skew.X) && std::isfinite(skew.Y) && std::isfinite(skew.Z));
            EXPECT_NEAR(skew.X, square.X, 1e-9) << angle << " " << point;
            EXPECT_NEAR(skew.Y, square.Y, 1e-9) << angle << " " << point;
            EXPECT_NEAR(skew.Z, square.Z, 1e-9) << angle << " " << point;
        }
        // Square make at 0°: the axis runs along the road, the left end 5 m back.
        if (angle == 0.0) ExpectAt(PointOf(route, 1, 2), 45, 0);
    }
}

CONSTRUCT Cone(std::uint16_t type, double angle, ConstructMake make) {
    CONSTRUCT c{};
    c.Type = type;
    c.MakeType = make;
    c.Mile = 100;
    c.Angle = angle;
    c.FrontWidth = 6; // transverse offset
    c.BackWidth = 0;  // longitudinal offset
    c.LeftLength = 4; // transverse semi-axis
    c.RightLength = 3;
    c.CenterHeight = 50;
    c.Slope = 2; // divisions
    return c;
}

TEST(Structure, SquareConeSlopesSweepTheirQuarterEllipse) {
    CRoute route(nullptr);
    AddStraightRoute(route);
    const struct {
        std::uint16_t type;
        double apexX, endX, endY;
    } cones[] = {
        {CT_FORWARD_LEFT_CONE, 97, 97, 2},
        {CT_REVERSE_LEFT_CONE, 103, 103, 2},
        {CT_FORWARD_RIGHT_CONE, 97, 97, 10},
        {CT_REVERSE_RIGHT_CONE, 103, 103, 10},
    };
    for (const auto& c : cones) {
        const int index = route.AddRecord(RK_CONSTRUCTS, Cone(c.type, 90, CM_SQUARE));
        const COORDINATE start = PointOf(route, index, 0), end = PointOf(route, index, 2);
        ExpectAt(start, 100, 6);
        ExpectAt(end, c.endX, c.endY);
        COORDINATE apex;
        route.ComputeConeSlopePoint(&apex, Cone(c.type, 90, CM_SQUARE), -1);
        ExpectAt(apex, c.apexX, 6);
        EXPECT_EQ(double{end.Z}, 50.0);
    }
    // Half-way round: ρ = ab / sqrt(a² sin² 45° + b² sin² 45°) = 3.3941 at 135°.
    ExpectAt(PointOf(route, 0, 1), 99.4, 3.6);
}

// In the frame of a skew cone's two axes (the road backward and the main axis) each toe point lies
// on the ellipse (x / b)² + (y / a)² = 1 about the apex, which sits on the main axis at the
// transverse offset, moved along the road by the longitudinal offset / sin(Angle) - b.
TEST(Structure, SkewConeSlopeToesLieOnTheEllipse) {
    CRoute route(nullptr);
    AddStraightRoute(route);
    CONSTRUCT cone = Cone(CT_FORWARD_LEFT_CONE, 60, CM_SKEW);
    cone.BackWidth = 1;
    cone.Slope = 6;
    COORDINATE apex;
    route.ComputeConeSlopePoint(&apex, cone, -1);
    EXPECT_NEAR(apex.X, 100 + 6 * std::cos(60 * kDeg) + (1 / std::sin(60 * kDeg) - 3), 1e-9);
    EXPECT_NEAR(apex.Y, 6 * std::sin(60 * kDeg), 1e-9);

    const double e1x = std::cos(180 * kDeg), e1y = std::sin(180 * kDeg); // along the road, back
    const double e2x = std::cos(240 * kDeg), e2y = std::sin(240 * kDeg); // along the main axis, left
    const double det = e1x * e2y - e1y * e2x;
    for (int k = 0; k <= 6; ++k) {
        COORDINATE toe;
        route.ComputeConeSlopePoint(&toe, cone, k);
        const double vx = toe.X - apex.X, vy = toe.Y - apex.Y;
        const double x = (vx * e2y - vy * e2x) / det;
        const double y = (e1x * vy - e1y * vx) / det;
        EXPECT_NEAR((x / 3) * (x / 3) + (y / 4) * (y / 4), 1.0, 1e-9) << k;
    }
}

// A degenerate ellipse puts every toe point at the apex: a skew cone whose axis runs along the road
// (0°, 180°), or a semi-axis of 0. Nothing becomes 0 / 0.
TEST(Structure, DegenerateConeSlopesStayAtTheApex) {
    CRoute route(nullptr);
    AddStraightRoute(route);
    struct Case {
        double angle;
        ConstructMake make;
        float a, b;
    };
    for (const Case& c : {Case{0, CM_SKEW, 4, 3}, Case{180, CM_SKEW, 4, 3}, Case{90, CM_SQUARE, 0, 3},
                          Case{90, CM_SQUARE, 4, 0}, Case{0, CM_SKEW, 0, 0}}) {
        for (std::uint16_t type = CT_FORWARD_LEFT_CONE; type <= CT_REVERSE_RIGHT_CONE; ++type) {
            CONSTRUCT cone = Cone(type, c.angle, c.make);
            cone.LeftLength = c.a;
            cone.RightLength = c.b;
            COORDINATE apex;
            route.ComputeConeSlopePoint(&apex, cone, -1);
            ASSERT_TRUE(std::isfinite(apex.X) && std::isfinite(apex.Y));
            for (int k = 0; k <= 2; ++k) {
                COORDINATE toe;
                route.ComputeConeSlopePoint(&toe, cone, k);
                EXPECT_NEAR(toe.X, apex.X, 1e-12) << c.angle << " " << type << " " << k;
                EXPECT_NEAR(toe.Y, apex.Y, 1e-12) << c.angle << " " << type << " " << k;
            }
        }
    }
}

TEST(Structure, WingWallRunsFromItsStartAtItsTurn) {
    CRoute route(nullptr);
    AddStraightRoute(route);
    CONSTRUCT wall{};
    wall.Type = CT_WING_WALL;
    wall.MakeType = CM_SQUARE;
    wall.Mile = 100;
    wall.Angle = 90;
    wall.FrontWidth = 6;
    wall.BackWidth = 2;
    wall.LeftLength = 5;   // wall length
    wall.RightLength = 30; // turn
    wall.CenterHeight = 12;
    route.AddRecord(RK_CONSTRUCTS, wall);
    ExpectAt(PointOf(route, 0, 0), 102, 6);
    ExpectAt(PointOf(route, 0, -1), 102 + 5 * std::cos(30 * kDeg), 8.5); // (106.3301, 8.5)
    ExpectAt(PointOf(route, 0, 3), 102 + 3 * std::cos(30 * kDeg), 7.5);
    EXPECT_EQ(double{PointOf(route, 0, 3).Z}, 12.0);

    // Skew make takes the longitudinal offset along the road, divided by sin(Angle); none at 0°.
    wall.MakeType = CM_SKEW;
    wall.Angle = 60;
    route.SetConstruct(wall, 0, -1);
    ExpectAt(PointOf(route, 0, 0), 100 + 6 * std::cos(60 * kDeg) + 2 / std::sin(60 * kDeg),
             6 * std::sin(60 * kDeg));
    wall.Angle = 0;
    route.SetConstruct(wall, 0, -1);
    ExpectAt(PointOf(route, 0, 0), 106, 0);
}

TEST(Structure, UnplaceableStructuresGiveZeroedPoints) {
    CRoute noElements(nullptr);
    noElements.AddRecord(RK_CONSTRUCTS, Culvert(50, 90, CM_SQUARE));
    CRoute route(nullptr);
    AddStraightRoute(route);
    for (const auto& [r, index] : {std::pair{&noElements, 0}, std::pair{&route, 0}, std::pair{&route, -1}}) {
        COORDINATE p;
        std::memset(&p, 0x55, sizeof p);
        r->ComputeConstructPoint(&p, index, 1);
        EXPECT_EQ(double{p.X}, 0.0);
        EXPECT_EQ(double{p.Y}, 0.0);
        EXPECT_EQ(double{p.Z}, 0.0);
    }
}

} // namespace
