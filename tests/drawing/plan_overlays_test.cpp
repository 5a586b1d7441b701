// The control points and the structures over the plan: a culvert on a straight route worked by hand,
// the labels and polylines of wing walls and cone slopes, the control-point marks, and cancellation.

#include "drawing/plan_overlays.h"

#include "model/control_point_set.h"
#include "platform/text_codec.h"
#include "tests/drawing/drawing_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace ondrava::test;
using ondrava::GraphBuild;

// Tolerance for coordinates the tests can state to double precision; ExpectLine uses a coarser one
// of its own.
constexpr double kNear = 1e-9;

// A point in drawing axes: x runs east and y north. COORDINATE names them the other way round, X
// being north and Y east, so values taken from one are swapped.
struct Xy {
    double x, y;
};

// Builds one structure record, narrowing type and make to the record's 16-bit fields, so 65535 is
// the largest type it can carry. The size arguments change meaning with the type: for a culvert
// they are lengths and widths about its centre, while for a wing wall left is the wall's length
// and right its turn in degrees. Cones take their number of toe parts from slope, and leaving that
// at 0 selects the default of 10.
CONSTRUCT Structure(int type, int make, double mile, double angle, float left, float right, float front,
                    float back, float slope = 0) {
    CONSTRUCT c{};
    c.Type = static_cast<std::uint16_t>(type);
    c.MakeType = static_cast<std::uint16_t>(make);
    c.Mile = mile;
    c.Angle = angle;
    c.LeftLength = left;
    c.RightLength = right;
    c.FrontWidth = front;
    c.BackWidth = back;
    c.Slope = slope;
    return c;
}

// Runs the whole path from request to drawing: freeze the route and points into a snapshot, then
// let the standard builders fill out. The default token has no newer request to compare with, so
// callers expect 0 here. The snapshot is local and has to live until BuildDrawing returns.
int Build(CRoute& route, int mode, CGraphData& out, CControlPointSet* points = nullptr) {
    GraphRequest request;
    request.currentRoute = &route;
    request.controlPoints = points;
    std::unique_ptr<GraphSnapshot> snapshot = ondrava::FreezeGraphRequest(request, mode, 1);
    // A refused freeze gives -99, which differs from the 0 that callers assert, so they stop there
    // instead of going on to inspect an empty drawing.
    if (!snapshot) return -99;
    GraphBuild build{*snapshot, out, ondrava::CancelToken()};
    return ondrava::BuildDrawing(build, ondrava::GraphBuilders::Standard());
}

// Vertices are stored flat with three numbers each, and the third is dropped here. Vertex 2, for
// example, is read from elements 6 and 7.
std::vector<Xy> Vertices(const CGraphData::CGraphPline& pline) {
    std::vector<Xy> points;
    for (int i = 0; i < pline.VertexCount(); ++i)
        points.push_back({pline.vertices[3 * i], pline.vertices[3 * i + 1]});
    return points;
}

// Compares ends in order, since direction matters for the route mark. The 1e-4 tolerance leaves
// room for expected values written to four decimals, such as the barb's 0.2588. Layer 6 and tag 1
// are fixed here because the structure lines checked through it share them.
void ExpectLine(const CGraphData::CGraphLine& line, Xy from, Xy to, int colour, int style, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(line.x1, from.x, 1e-4);
    EXPECT_NEAR(line.y1, from.y, 1e-4);
    EXPECT_NEAR(line.x2, to.x, 1e-4);
    EXPECT_NEAR(line.y2, to.y, 1e-4);
    EXPECT_EQ(line.colour, colour);
    EXPECT_EQ(line.penStyle, style);
    EXPECT_EQ(line.layer, 6);
    EXPECT_EQ(line.tag, 1);
}

// Straight route north from chainage 0; a square culvert at 50 square to it (front 2, back 3, left
// 5, right 6). Every entity by hand.
TEST(StructureDrawing, SquareCulvertOnAStraightRoute) {
    CRoute route(nullptr);
    BuildStraightRoute(route, 200);
    route.AddRecord(RK_CONSTRUCTS, Structure(CT_SLAB_CULVERT, CM_SQUARE, 50, 90, 5, 6, 2, 3));
    CGraphData out;
    ASSERT_EQ(Build(route, ondrava::DM_STRUCTURES, out), 0);

    ASSERT_EQ(out.plines.size(), 1u);
    const CGraphData::CGraphPline& outline = *out.plines[0];
    // Corners about the centre (0, 50): 5 to the left and 6 to the right give x = -5 and 6; front
    // 2 and back 3 give y = 52 and 47. The first corner is repeated to close the outline, hence
    // five vertices.
    const std::vector<Xy> want{{-5, 52}, {-5, 47}, {6, 47}, {6, 52}, {-5, 52}};
    const std::vector<Xy> got = Vertices(outline);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, kNear) << i;
        EXPECT_NEAR(got[i].y, want[i].y, kNear) << i;
    }
    EXPECT_EQ(outline.colour, 0xFFFF00);
    EXPECT_EQ(outline.layer, 17);
    EXPECT_EQ(outline.tag, 1);

    ASSERT_EQ(out.lines.size(), 4u);
    // The axis reaches equally far both ways, whatever the two lengths: the longer one plus 5,
    // here 6 + 5 = 11. The skewed case below agrees with 4 + 5 = 9.
    ExpectLine(*out.lines[0], {-11, 50}, {11, 50}, 0x000000, 1, "axis");
    ExpectLine(*out.lines[1], {0, 48}, {0, 52}, 0x000000, 1, "cross line");
    // The route mark runs from 50 - 3 to 50 + 3, taking its half-length from the back width.
    ExpectLine(*out.lines[2], {0, 47}, {0, 53}, 0xFF0000, 0, "route mark");
    // The barb is 1 long and leaves the tip at azimuth 165: 0 + sin 165° = 0.2588 and 53 + cos
    // 165° = 52.0341.
    ExpectLine(*out.lines[3], {0, 53}, {0.2588, 52.0341}, 0xFF0000, 0, "barb");

    ASSERT_EQ(out.texts.size(), 1u);
    const CGraphData::CGraphText& text = *out.texts[0];
    // The expected text comes from the route's own formatter, so this checks which chainage is
    // shown and not how it is written.
    EXPECT_EQ(text.text, route.FormatChainage(50, 24, true));
    EXPECT_NEAR(text.x, 11, kNear);
    // The label sits 2 to the right of the axis end. The axis points at azimuth 90, so right is
    // azimuth 180, and (11, 50) moves to (11, 48).
    EXPECT_NEAR(text.y, 48, kNear);
    // Text angles come from 450 minus the axis angle and are not reduced to one turn: 90 gives 360
    // here, and 60 gives 390 in the next test.
    EXPECT_NEAR(text.angle, 360, kNear);
    EXPECT_EQ(text.height, 4.0f);
    EXPECT_EQ(text.charWidth, 2.0f);
    EXPECT_EQ(text.layer, 3);
    EXPECT_EQ(text.fixedSize, 0);
    EXPECT_TRUE(out.circles.empty() && out.arcs.empty() && out.points.empty());
}

// A negative back width turns the route mark round; an axis at 60° to the road carries its label
// along it.
TEST(StructureDrawing, ReversedRouteMarkAndSkewedAxis) {
    CRoute route(nullptr);
    BuildStraightRoute(route, 200);
    route.AddRecord(RK_CONSTRUCTS, Structure(CT_PASSAGE, CM_SKEW, 100, 60, 4, 2, 1, -3));
    CGraphData out;
    ASSERT_EQ(Build(route, ondrava::DM_STRUCTURES, out), 0);
    ASSERT_EQ(out.lines.size(), 4u);
    const double s = std::sin(60 * kDeg), c = std::cos(60 * kDeg);
    // Azimuths are measured clockwise from north, so x takes the sine and y the cosine. The far
    // end is about (7.794, 104.5).
    ExpectLine(*out.lines[0], {-9 * s, 100 - 9 * c}, {9 * s, 100 + 9 * c}, 0, 1, "axis at 60");
    // With back width -3 the same sums give 100 - (-3) = 103 for the start and 100 + (-3) = 97 for
    // the tip, so the mark points south.
    ExpectLine(*out.lines[2], {0, 103}, {0, 97}, 0xFF0000, 0, "route mark southward");
    // Barb from the southern tip at azimuth 180 + 165.
    ExpectLine(*out.lines[3], {0, 97}, {std::sin(345 * kDeg), 97 + std::cos(345 * kDeg)}, 0xFF0000, 0,
               "barb");
    ASSERT_EQ(out.texts.size(), 1u);
    EXPECT_NEAR(out.texts[0]->angle, 390, kNear);
    // 2 to the right of the axis end (azimuth 150).
    EXPECT_NEAR(out.texts[0]->x, 9 * s + 2 * std::sin(150 * kDeg), kNear);
    EXPECT_NEAR(out.texts[0]->y, 100 + 9 * c + 2 * std::cos(150 * kDeg), kNear);
}

// Wing walls and cone slopes: polyline from the road point, label text and place, angle 450 - a - k.
TEST(StructureDrawing, WingWallsAndConeSlopes) {
    struct Case {
        const char* name;
        CONSTRUCT structure;
        const char* side; // UTF-8
        // A wing wall has four: road point, base, start and end. A cone of n parts has n + 3: the
        // road point, n + 1 toe points and the closing one. Four parts therefore give 7, and the
        // default ten give 13.
        int vertices;
    };
    const Case cases[] = {
        {"left wing wall", Structure(CT_WING_WALL, CM_SQUARE, 80, 90, 6, 30, -5, 2), "左八字", 4},
        {"right wing wall", Structure(CT_WING_WALL, CM_SQUARE, 80, 90, 6, 30, 5, 2), "右八字", 4},
        {"forward left cone", Structure(CT_FORWARD_LEFT_CONE, CM_SQUARE, 80, 90, 6, 4, -5, 2, 4), "正向左侧",
         7},
        {"reverse left cone", Structure(CT_REVERSE_LEFT_CONE, CM_SQUARE, 80, 90, 6, 4, -5, 2, 4), "逆向左侧",
         7},
        {"forward right cone", Structure(CT_FORWARD_RIGHT_CONE, CM_SQUARE, 80, 75, 6, 4, 5, 2, 3), "正向右侧",
         6},
        {"reverse right cone, 10 parts by default",
         Structure(CT_REVERSE_RIGHT_CONE, CM_SQUARE, 80, 75, 6, 4, 5, 2), "逆向右侧", 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRoute route(nullptr);
        BuildStraightRoute(route, 200);
        route.AddRecord(RK_CONSTRUCTS, c.structure);
        CGraphData out;
        ASSERT_EQ(Build(route, ondrava::DM_STRUCTURES, out), 0);
        ASSERT_EQ(out.plines.size(), 1u);
        const std::vector<Xy> got = Vertices(*out.plines[0]);
        ASSERT_EQ(static_cast<int>(got.size()), c.vertices);
        EXPECT_EQ(out.plines[0]->colour, 0xFF0000);
        EXPECT_EQ(out.plines[0]->layer, 17);
        EXPECT_NEAR(got[0].x, 0, kNear); // the road point
        EXPECT_NEAR(got[0].y, 80, kNear);
        // The point the label hangs on, set by whichever branch runs below.
        Xy last;
        if (c.structure.Type == CT_WING_WALL) {
            // The wall's base lies |front width| to the side square to the road.
            EXPECT_NEAR(got[1].x, c.structure.FrontWidth, kNear);
            EXPECT_NEAR(got[1].y, 80, kNear);
            // Its start 2 further along the road, its end 6 along the wall turned 30° from it.
            EXPECT_NEAR(got[2].x, c.structure.FrontWidth, kNear);
            EXPECT_NEAR(got[2].y, 82, kNear);
            // The wall turns clockwise on both sides of the road: a base at -5 ends at x = -5 + 3
            // = -2, and one at 5 ends at 8, both at y = 87.196.
            EXPECT_NEAR(got[3].x, c.structure.FrontWidth + 6 * std::sin(30 * kDeg), 1e-6);
            EXPECT_NEAR(got[3].y, 82 + 6 * std::cos(30 * kDeg), 1e-6);
            last = got[3];
        } else {
            // Closed onto toe point 0; the label beside the last toe point.
            EXPECT_NEAR(got.back().x, got[1].x, kNear);
            EXPECT_NEAR(got.back().y, got[1].y, kNear);
            // The final vertex only repeats toe point 0, so the last distinct toe point is one
            // before it. With 7 vertices that is index 5, toe point 4.
            last = got[got.size() - 2];
            COORDINATE apex;
            route.ComputeConstructPoint(&apex, 0, -1);
            for (std::size_t i = 1; i < got.size(); ++i) // toe points lie on the ellipse around the apex
                EXPECT_LE(std::hypot(got[i].x - apex.Y, got[i].y - apex.X), 6 + 1e-6) << i;
        }
        ASSERT_EQ(out.texts.size(), 1u);
        const CGraphData::CGraphText& label = *out.texts[0];
        EXPECT_EQ(label.text, ondrava::Utf8ToGbk(c.side) + route.FormatChainage(80, 24, true));
        // The label is shifted by 0.1 both ways from that point, without regard to the structure's
        // angle.
        EXPECT_NEAR(label.x, last.x + 0.1, 1e-6);
        EXPECT_NEAR(label.y, last.y + 0.1, 1e-6);
        EXPECT_NEAR(label.angle, 450 - c.structure.Angle, kNear);
        EXPECT_EQ(label.height, 3.0f);
        EXPECT_EQ(label.charWidth, 2.0f);
        EXPECT_EQ(label.colour, 0);
        EXPECT_EQ(label.layer, 3);
    }
}

// Damaged records: an unbounded toe count draws no polyline (the label stays at the road point);
// nothing is drawn for a structure off a route without elements.
TEST(StructureDrawing, DamagedRecordsDrawWhatTheyCan) {
    // Each of these counts must be refused, including the finite 99998. The list holds only floats
    // because a braced list in a range-for needs a single element type.
    for (float slope :
         {1e9f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 99998.0f}) {
        CRoute route(nullptr);
        BuildStraightRoute(route, 200);
        route.AddRecord(RK_CONSTRUCTS,
                        Structure(CT_REVERSE_LEFT_CONE, CM_SQUARE, 80, 90, 6, 4, -5, 2, slope));
        CGraphData out;
        ASSERT_EQ(Build(route, ondrava::DM_STRUCTURES, out), 0);
        EXPECT_TRUE(out.plines.empty()) << slope;
        ASSERT_EQ(out.texts.size(), 1u);
        // With no toe point to hang on, the label falls back to the road point (0, 80) plus the
        // usual 0.1.
        EXPECT_NEAR(out.texts[0]->x, 0.1, kNear);
        EXPECT_NEAR(out.texts[0]->y, 80.1, kNear);
    }
    // An unknown type is drawn as a culvert; a chainage that is no number places nothing; huge or
    // missing sizes and angles draw without fault.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float fnan = std::numeric_limits<float>::quiet_NaN();
    struct Damaged {
        const char* name;
        CONSTRUCT structure;
        // Only the number of polylines is checked for these records, since their coordinates may
        // be meaningless.
        int plines;
    };
    const Damaged damaged[] = {
        {"type 65535", Structure(65535, CM_SQUARE, 50, 90, 5, 6, 2, 3), 1},
        {"chainage NaN", Structure(CT_SLAB_CULVERT, CM_SQUARE, nan, 90, 5, 6, 2, 3), 0},
        {"angle 1e300", Structure(CT_WING_WALL, CM_SKEW, 50, 1e300, 5, 6, 2, 3), 1},
        {"angle NaN", Structure(CT_FORWARD_RIGHT_CONE, CM_SKEW, 50, nan, 5, 6, 2, 3, 5), 1},
        {"sizes NaN", Structure(CT_SLAB_CULVERT, CM_SKEW, 50, 30, fnan, 1e38f, fnan, -1e38f), 1},
    };
    for (const Damaged& d : damaged) {
        CRoute route(nullptr);
        BuildStraightRoute(route, 200);
        route.AddRecord(RK_CONSTRUCTS, d.structure);
        CGraphData out;
        ASSERT_EQ(Build(route, ondrava::DM_STRUCTURES, out), 0) << d.name;
        EXPECT_EQ(static_cast<int>(out.plines.size()), d.plines) << d.name;
    }

    // No elements are built on this route, so chainage 50 has no position. The build still returns
    // 0 and leaves the drawing empty.
    CRoute bare(nullptr);
    bare.AddRecord(RK_CONSTRUCTS, Structure(CT_SLAB_CULVERT, CM_SQUARE, 50, 90, 5, 6, 2, 3));
    CGraphData out;
    ASSERT_EQ(Build(bare, ondrava::DM_STRUCTURES, out), 0);
    EXPECT_EQ(out.EntityCount(), 0);
}

COORDINATE ControlPoint(const char* name, double x, double y) {
    COORDINATE p{};
    // The record starts zeroed and the last byte is never written, so the name stays terminated; a
    // longer one is cut short.
    std::strncpy(p.Name, name, sizeof p.Name - 1);
    p.X = x;
    p.Y = y;
    return p;
}

// Control points are drawn in the order they were added, each giving one circle, four lines and
// one text. Coordinates are compared exactly because whole numbers and halves have exact double
// values.
TEST(PointTableDrawing, CircleSquareAndNameOfEachPoint) {
    CRoute route(nullptr);
    BuildStraightRoute(route, 100);
    CControlPointSet set;
    ASSERT_EQ(set.AddPoint(ControlPoint("P1", 1000, 500)), 0);
    // AddPoint returns the new point's index, so the second call is expected to give 1.
    ASSERT_EQ(set.AddPoint(ControlPoint("P2", 1200, 700)), 1);
    CGraphData out;
    ASSERT_EQ(Build(route, ondrava::DM_CONTROL_POINTS, out, &set), 0);
    ASSERT_EQ(out.circles.size(), 2u);
    ASSERT_EQ(out.lines.size(), 8u);
    ASSERT_EQ(out.texts.size(), 2u);

    const CGraphData::CGraphCircle& circle = *out.circles[0];
    // P1 has X = 1000 north and Y = 500 east, so its centre in the drawing is (500, 1000).
    EXPECT_EQ(circle.cx, 500);
    EXPECT_EQ(circle.cy, 1000);
    EXPECT_EQ(circle.r, 0.5);
    EXPECT_EQ(circle.filled, 0);
    EXPECT_EQ(circle.layer, 18);
    // The corners lie 1 from the centre each way and run clockwise from the lower left. The fifth
    // repeats the first so that side i can join corners i and i + 1.
    const Xy square[5] = {{499, 999}, {499, 1001}, {501, 1001}, {501, 999}, {499, 999}};
    for (int i = 0; i < 4; ++i) {
        const CGraphData::CGraphLine& side = *out.lines[static_cast<std::size_t>(i)];
        EXPECT_EQ(side.x1, square[i].x) << i;
        EXPECT_EQ(side.y1, square[i].y) << i;
        EXPECT_EQ(side.x2, square[i + 1].x) << i;
        EXPECT_EQ(side.y2, square[i + 1].y) << i;
        EXPECT_EQ(side.colour, 0);
        EXPECT_EQ(side.layer, 18);
    }
    const CGraphData::CGraphText& name = *out.texts[0];
    EXPECT_EQ(name.text, "P1");
    EXPECT_EQ(name.x, 501);
    // The name starts 1 to the right of the centre and 4 below it: (500 + 1, 1000 - 4).
    EXPECT_EQ(name.y, 996);
    EXPECT_EQ(name.colour, 0xFF0000);
    EXPECT_EQ(name.height, 8.0f);
    EXPECT_EQ(name.charWidth, 4.0f);
    EXPECT_EQ(name.angle, 0.0);
    EXPECT_EQ(out.texts[1]->text, "P2");
    EXPECT_EQ(out.circles[1]->cx, 700);

    // The snapshot holds its own copy: the set may change once the request is frozen.
    GraphRequest request;
    request.currentRoute = &route;
    request.controlPoints = &set;
    std::unique_ptr<GraphSnapshot> snapshot =
        ondrava::FreezeGraphRequest(request, ondrava::DM_CONTROL_POINTS, 1);
    ASSERT_TRUE(snapshot);
    // Removing P1 from the live set after the freeze must leave both points in the snapshot, with
    // P1 still first.
    set.RemovePoint(0, CControlPointSet::kPointList);
    ASSERT_EQ(snapshot->controlPoints.size(), 2u);
    EXPECT_STREQ(snapshot->controlPoints[0].Name, "P1");
    // Other modes carry no points.
    EXPECT_TRUE(ondrava::FreezeGraphRequest(request, ondrava::DM_PLAN, 1)->controlPoints.empty());
}

TEST(PointTableDrawing, NoSetEmptySetAndBlockModeDrawNothing) {
    CRoute route(nullptr);
    BuildStraightRoute(route, 100);
    CControlPointSet empty;
    CControlPointSet block;
    ASSERT_EQ(block.AddPoint(ControlPoint("P1", 1000, 500)), 0);
    block.points.blockCount = 1; // as though its records lay in a block held elsewhere
    // Having no points to draw counts as success: each case returns 0 with an empty drawing. The
    // cast gives the null entry the same type as the other two, which the braced list requires.
    for (CControlPointSet* set : {static_cast<CControlPointSet*>(nullptr), &empty, &block}) {
        CGraphData out;
        ASSERT_EQ(Build(route, ondrava::DM_CONTROL_POINTS, out, set), 0);
        EXPECT_EQ(out.EntityCount(), 0);
    }
    // Puts the count back before the set is destroyed, so its destructor meets it as AddPoint left
    // it.
    block.points.blockCount = 0;
}

// Calls the two overlay builders directly, not through BuildDrawing, so the result 1 must come
// from their own check of the token.
TEST(PlanOverlays, CancelledBuildsGiveUp) {
    CRoute route(nullptr);
    BuildStraightRoute(route, 200);
    route.AddRecord(RK_CONSTRUCTS, Structure(CT_SLAB_CULVERT, CM_SQUARE, 50, 90, 5, 6, 2, 3));
    CControlPointSet set;
    set.AddPoint(ControlPoint("P1", 1000, 500));
    GraphRequest request;
    request.currentRoute = &route;
    request.controlPoints = &set;
    // The token below carries request number 1 while the latest is 2, so it is already cancelled
    // when drawing starts. The token is given this variable's address, so the variable must
    // outlive the builds.
    std::atomic<std::uint64_t> latest{2}; // a newer request exists
    for (int mode : {ondrava::DM_CONTROL_POINTS, ondrava::DM_STRUCTURES}) {
        std::unique_ptr<GraphSnapshot> snapshot = ondrava::FreezeGraphRequest(request, mode, 1);
        CGraphData out;
        GraphBuild build{*snapshot, out, ondrava::CancelToken(&latest, 1, nullptr)};
        EXPECT_EQ(mode == ondrava::DM_STRUCTURES ? ondrava::DrawStructures(build)
                                                 : ondrava::DrawPointTable(build),
                  1);
        // Giving up must also leave nothing half drawn, although both the route and the set hold
        // something to draw.
        EXPECT_EQ(out.EntityCount(), 0) << mode;
    }
}

} // namespace
