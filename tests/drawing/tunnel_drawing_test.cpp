/*
 * Checks the geometry, pens, layers and texts that the tunnel drawing functions put into a
 * CGraphData list. A test either calls a draw function on a Canvas, or goes through Build, which
 * freezes a request into a snapshot and runs the dispatcher over it. TunnelRoute supplies the
 * route, template and change point for both ways. Expected contours are not tabulated: Walk
 * recomputes the running points from the items, and ExpectDrawnAsWalked compares the drawn
 * entities with them. The last test runs a generator with its worker and a task queue, to check
 * the order of swapping, messages and overtaking.
 */
#include "drawing/tunnel_drawing.h"

#include "drawing/draw_mode.h"
#include "drawing/graph_build.h"
#include "drawing/graph_generator.h"
#include "platform/message_sink.h"
#include "tests/drawing/drawing_fixture.h"
#include "tests/model/structure_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;
using namespace std::chrono_literals;

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
// Colours hold red in the low byte and blue in the third, so 0x0000FF is red, 0xFF0000 is blue and
// 0xFFFF00, blue with green, is cyan.
constexpr int kMagenta = 0xFF00FF;
constexpr int kRed = 0x0000FF;
constexpr int kGreen = 0x00FF00;
constexpr int kCyan = 0xFFFF00;
constexpr int kBlue = 0xFF0000;

// A build into a fresh list, for a mode, over a route (or none).
struct Canvas {
    GraphSnapshot snapshot;
    CGraphData out;
    // Must stay below snapshot and out: members are initialised in declaration order and this one
    // is made from both.
    GraphBuild build{snapshot, out};
    // The defaults suit DrawTunnelContour, which is handed its contour. DrawTunnelSection looks
    // its contour up, so tests of it pass a route.
    explicit Canvas(int mode = DM_TUNNEL_SECTION, const CRoute* route = nullptr) {
        snapshot.mode = mode;
        snapshot.route = route;
    }
};

// A route with a tunnel from 0 to 1000 (the current one) whose three layers all take `items` from
// chainage 0 on.
struct TunnelRoute {
    CRoute route{nullptr};
    int model;
    // The template comes before the change point because the change point stores the template's
    // index. With the default items and crown 5 the contour is a semicircle about (0, 0).
    explicit TunnelRoute(std::initializer_list<MODEL_ITEM> items = kSemicircle, double crown = 5) {
        AddStraightRoute(route);
        AddTunnel(route, 0, 1000);
        model = AddTemplate(route, "T", crown, items);
        route.AddRecord(RK_TUNNEL_MILES, ChangePointAt(0, 0, model), 0);
        route.SetCurrentTunnel(0);
    }
};

// Runs `mode` through the dispatcher with the standard builders on a snapshot of the route.
int Build(const CRoute& route, int mode, CGraphData& out, int recordIndex = 0, double station = 1e9) {
    GraphRequest request;
    // The request holds a non-const pointer. The callers here own a non-const route, so the cast
    // only undoes the const of this parameter.
    request.currentRoute = const_cast<CRoute*>(&route);
    request.recordIndex = recordIndex;
    request.station = station;
    std::unique_ptr<GraphSnapshot> snapshot = FreezeGraphRequest(request, mode, 1);
    if (!snapshot) return -99;
    GraphBuild build{*snapshot, out};
    return BuildDrawing(build, GraphBuilders::Standard());
}

// Takes radians, counter-clockwise from the x axis with y upwards: centre (0, 0), radius 5 and
// half a turn give (-5, 0).
PlanePoint OnArc(const CGraphData::CGraphArc& arc, double angle) {
    return {arc.cx + arc.r * std::cos(angle), arc.cy + arc.r * std::sin(angle)};
}

// The tolerance applies to x and y separately, not to the distance between the points.
void ExpectAt(PlanePoint p, PlanePoint expected, const std::string& what, double within = 1e-9) {
    EXPECT_NEAR(p.x, expected.x, within) << what;
    EXPECT_NEAR(p.y, expected.y, within) << what;
}

// One contour item as it should be drawn: from the running point to its end (drawing frame: x
// offset, y height), an arc of `angle` degrees or a line.
struct Piece {
    int side;
    PlanePoint from, to;
    bool arc;
    double angle;
};

// Walks the completed contour from the crown as the contour frame places its items.
std::vector<Piece> Walk(TUNNEL_CONTOUR contour, double baseY) {
    CompleteContourItems(&contour);
    std::vector<Piece> pieces;
    // Left side first, then right. The drawn arcs and lines are compared in this order, so it has
    // to match the drawing's.
    for (int s : {-1, 1}) {
        PlanePoint at{0, baseY + contour.archHeight};
        for (const MODEL_ITEM& item : contour.items) {
            // The sign of the radius names the side. A radius of 0 gives a product of 0, which is
            // not negative, so that item is walked on both sides.
            if (s * item.radius < 0) continue;
            // An item's dx is its change in height and dy its change in offset, so the two swap
            // places in the drawing frame.
            const PlanePoint end{at.x + item.dy, at.y + item.dx};
            // A radius of 1e9 in size marks a straight piece, and an angle of 0 is also taken as a
            // line.
            pieces.push_back({s, at, end, std::fabs(item.radius) < 1e9 && item.angle != 0, item.angle});
            at = end;
        }
    }
    return pieces;
}

// Each arc and line of the list meets its item's running points within 1e-9, in order; an arc sweeps
// its item's angle counter-clockwise: a left arc from the item's start, a right one from its end.
void ExpectDrawnAsWalked(const CGraphData& out, const TUNNEL_CONTOUR& contour, double baseY,
                         const std::string& name) {
    // Arcs and lines are counted apart because the drawing keeps them in separate lists, so only
    // the order within each kind can be compared.
    std::size_t arcs = 0, lines = 0;
    for (const Piece& p : Walk(contour, baseY)) {
        const std::string what = name + " piece " + std::to_string(arcs + lines);
        if (p.arc) {
            // A failed ASSERT leaves this helper only; the calling test goes on with its next
            // case.
            ASSERT_LT(arcs, out.arcs.size()) << what;
            const CGraphData::CGraphArc& arc = *out.arcs[arcs++];
            // kDeg is one degree in radians, so the division gives the sweep in degrees. A sweep
            // drawn the wrong way round would come out negative or as the rest of the circle.
            EXPECT_NEAR((arc.end - arc.start) / kDeg, p.angle, 1e-9) << what;
            // On a semicircle of radius 5 the right arc sweeps from 0 to 90 degrees. It therefore
            // starts at (5, 0), the end of its item, and ends at the crown, where the item starts.
            ExpectAt(OnArc(arc, arc.start), p.side < 0 ? p.from : p.to, what + " start");
            ExpectAt(OnArc(arc, arc.end), p.side < 0 ? p.to : p.from, what + " end");
        } else {
            ASSERT_LT(lines, out.lines.size()) << what;
            const CGraphData::CGraphLine& line = *out.lines[lines++];
            ExpectAt({line.x1, line.y1}, p.from, what + " start");
            ExpectAt({line.x2, line.y2}, p.to, what + " end");
        }
    }
    // Every piece has found its entity by now; equal totals also rule out extra ones, such as axes
    // in a plain drawing.
    EXPECT_EQ(out.arcs.size(), arcs) << name;
    EXPECT_EQ(out.lines.size(), lines) << name;
}

// Brings an angle into one turn for comparison. fmod keeps the sign, so -90 becomes 270. A result
// within 1e-9 of 360 is moved down next to 0, so that a rounding error just below a full turn
// still compares as near to 0.
double Degrees360(double radians) {
    const double d = std::fmod(radians / kDeg, 360.0);
    return d < -1e-9 ? d + 360.0 : (d > 360.0 - 1e-9 ? d - 360.0 : d);
}

// Both quarter arcs must share the centre (0, 0), since the crown at height 5 is one radius above
// it. The 1e9 passed as station asks for no label.
TEST(TunnelDrawing, SemicircleArcsAboutTheCentre) {
    Canvas canvas;
    TUNNEL_CONTOUR contour = Contour(5, kSemicircle);
    ASSERT_EQ(DrawTunnelContour(canvas.build, 0, &contour, CDM_PLAIN, 1e9), 0);
    ASSERT_EQ(canvas.out.arcs.size(), 2u);
    const struct {
        double from, to;
    } expected[] = {{90, 180}, {0, 90}}; // left, right
    for (int i = 0; i < 2; ++i) {
        const CGraphData::CGraphArc& arc = *canvas.out.arcs[i];
        EXPECT_NEAR(arc.cx, 0, 1e-9);
        EXPECT_NEAR(arc.cy, 0, 1e-9);
        EXPECT_EQ(arc.r, 5);
        EXPECT_NEAR(Degrees360(arc.start), expected[i].from, 1e-9) << i;
        EXPECT_NEAR(Degrees360(arc.end), expected[i].to, 1e-9) << i;
        EXPECT_EQ(arc.colour, kMagenta);
        EXPECT_EQ(arc.penWidth, 2);
        EXPECT_EQ(arc.penStyle, 0);
        EXPECT_EQ(arc.layer, 11);
        EXPECT_EQ(arc.tag, 1);
    }
    // A zero centre-line offset gives no offset mark: nothing but the two arcs.
    EXPECT_EQ(canvas.out.EntityCount(), 2);
}

// The shapes cover cases that fail in different ways. The sloping roof has lines only: its left
// side runs (0, 5), (-4, 3), (-4, 0). Items with 1e9 for dx and dy give just radius and angle and
// need completing first. The last case has a single left item of 270 degrees, which catches a
// sweep cut to the shorter way round.
TEST(TunnelDrawing, ItemsMeetTheirRunningPoints) {
    const struct {
        const char* name;
        double crown, baseY;
        std::initializer_list<MODEL_ITEM> items;
    } cases[] = {
        {"semicircle", 5, 0, kSemicircle},
        {"semicircle at base 40", 5, 40, kSemicircle},
        {"horseshoe", 5, 0, kHorseshoe},
        {"by angle", 5, 0, kSemicircleByAngle},
        {"three centres",
         6,
         0,
         {Item(1e9, 1e9, -8, 30), Item(1e9, 1e9, -4, 60), Item(-2, 0, -1e9), Item(1e9, 1e9, 8, 30),
          Item(1e9, 1e9, 4, 60), Item(-2, 0, 1e9)}},
        {"sloping roof", 5, 0, {Item(-2, -4, -1e9), Item(-3, 0, -1e9), Item(-2, 4, 1e9), Item(-3, 0, 1e9)}},
        {"radius 0 first", 5, 0, {Item(-1, 0, 0), Item(-5, -5, -5), Item(-5, 5, 5)}},
        {"three quarters by angle", 3, 0, {Item(1e9, 1e9, -3, 270)}},
    };
    for (const auto& c : cases) {
        Canvas canvas;
        TUNNEL_CONTOUR contour = Contour(c.crown, c.items);
        ASSERT_EQ(DrawTunnelContour(canvas.build, c.baseY, &contour, CDM_PLAIN, 1e9), 0) << c.name;
        // Compares with a newly made contour, because the other one was passed by pointer to the
        // drawing and the walk should start from the items as given.
        ExpectDrawnAsWalked(canvas.out, Contour(c.crown, c.items), c.baseY, c.name);
    }
}

TEST(TunnelDrawing, WallsAreLinesAndARadiusZeroItemBelongsToBothSides) {
    Canvas horseshoe;
    TUNNEL_CONTOUR contour = Contour(5, kHorseshoe);
    DrawTunnelContour(horseshoe.build, 0, &contour, CDM_PLAIN, 1e9);
    ASSERT_EQ(horseshoe.out.lines.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const CGraphData::CGraphLine& wall = *horseshoe.out.lines[i];
        // Each wall starts where its quarter arc ends, at height 0 with crown 5 and radius 5, and
        // drops 3 from there. The left wall comes first.
        const double x = i == 0 ? -5 : 5;
        ExpectAt({wall.x1, wall.y1}, {x, 0}, "wall top");
        ExpectAt({wall.x2, wall.y2}, {x, -3}, "wall foot");
        EXPECT_EQ(wall.colour, kMagenta);
        EXPECT_EQ(wall.penWidth, 2);
        EXPECT_EQ(wall.layer, 11);
    }

    // A drop of 1 at the crown with radius 0 starts both arcs 1 lower: about (0, -1).
    Canvas dropped;
    TUNNEL_CONTOUR drop = Contour(5, {Item(-1, 0, 0), Item(-5, -5, -5), Item(-5, 5, 5)});
    DrawTunnelContour(dropped.build, 0, &drop, CDM_PLAIN, 1e9);
    // The radius 0 item is drawn once for each side, so its piece from (0, 5) to (0, 4) appears
    // twice. Arcs of radius 5 that start at (0, 4) have their centre at (0, -1).
    ASSERT_EQ(dropped.out.lines.size(), 2u);
    ASSERT_EQ(dropped.out.arcs.size(), 2u);
    for (const auto& arc : dropped.out.arcs) {
        EXPECT_NEAR(arc->cx, 0, 1e-9);
        EXPECT_NEAR(arc->cy, -1, 1e-9);
    }
}

TEST(TunnelDrawing, ContourLayersAndTheReferenceOutline) {
    // Layer 7 is expected to take the same pen and drawing layer as the excavation. The reference
    // row shows that this mode replaces colour, width and style but keeps the drawing layer, 13,
    // of the contour it belongs to.
    const struct {
        int layer, mode, colour, width, style, drawingLayer;
    } cases[] = {
        {TL_EXCAVATION, CDM_PLAIN, kMagenta, 2, 0, 11},
        {TL_PRIMARY_SUPPORT, CDM_PLAIN, kRed, 2, 0, 12},
        {TL_SECONDARY_LINING, CDM_MEASURED, kGreen, 2, 0, 13},
        {7, CDM_PLAIN, kMagenta, 2, 0, 11},
        {TL_SECONDARY_LINING, CDM_REFERENCE, kCyan, 1, 1, 13},
    };
    for (const auto& c : cases) {
        Canvas canvas;
        TUNNEL_CONTOUR contour = Contour(5, kHorseshoe);
        contour.layer = static_cast<std::uint8_t>(c.layer);
        DrawTunnelContour(canvas.build, 0, &contour, c.mode, 1e9);
        // The pen is checked on the arcs alone, since the measured form also adds lines, the axes,
        // which have a pen of their own.
        for (const auto& arc : canvas.out.arcs) {
            EXPECT_EQ(arc->colour, c.colour) << c.layer << " " << c.mode;
            EXPECT_EQ(arc->penWidth, c.width);
            EXPECT_EQ(arc->penStyle, c.style);
            EXPECT_EQ(arc->layer, c.drawingLayer);
        }
        // The measured form adds its fixed axes.
        EXPECT_EQ(canvas.out.lines.size(), c.mode == CDM_MEASURED ? 4u : 2u);
    }
    Canvas measured;
    TUNNEL_CONTOUR contour = Contour(5, kSemicircle);
    // A semicircle has no walls, so the only lines are the two axes. They move with the base but
    // do not follow the contour's size: at base 40 the horizontal one lies at 40 and the vertical
    // one runs from 40 + 12 to 40 - 4.
    DrawTunnelContour(measured.build, 40, &contour, CDM_MEASURED, 1e9);
    ASSERT_EQ(measured.out.lines.size(), 2u);
    const CGraphData::CGraphLine& across = *measured.out.lines[0];
    const CGraphData::CGraphLine& up = *measured.out.lines[1];
    EXPECT_EQ(std::vector<double>({across.x1, across.y1, across.x2, across.y2}), std::vector<double>({-10, 40, 10, 40}));
    EXPECT_EQ(std::vector<double>({up.x1, up.y1, up.x2, up.y2}), std::vector<double>({0, 52, 0, 36}));
    EXPECT_EQ(across.penStyle, 3);
    EXPECT_EQ(across.layer, 6);
}

// The first layer: axes 2 beyond the drawing, the level marker under the centre line and the station.
TEST(TunnelDrawing, FirstLayerAxesMarkerAndStation) {
    TunnelRoute tunnel;
    const struct {
        // A float like the contour's offset is meant to be; 1.5 and -2 have exact float values, so
        // the exact comparisons with doubles below hold.
        float offset;
        double station;
        const char* label; // as FormatChainage writes it; null: none
    } cases[] = {{0, 500, "  K0+500.000"}, {1.5f, 1e9, nullptr}, {-2, 120.25, "  K0+120.250"}};
    for (const auto& c : cases) {
        Canvas canvas(DM_TUNNEL_SECTION, &tunnel.route);
        TUNNEL_CONTOUR contour = Contour(5, kSemicircle);
        contour.Distance = c.offset;
        ASSERT_EQ(DrawTunnelContour(canvas.build, 0, &contour, CDM_FIRST, c.station), 0);
        const CGraphData& out = canvas.out;
        const bool mark = c.offset != 0;
        ASSERT_EQ(out.lines.size(), mark ? 3u : 2u) << c.offset;
        std::size_t next = 0;
        // The offset mark comes before the axes in the list, so their indices shift by one when it
        // is there. It stands at minus the offset: 1.5 puts it at x = -1.5.
        if (mark) {
            const CGraphData::CGraphLine& line = *out.lines[next++];
            EXPECT_EQ(std::vector<double>({line.x1, line.y1, line.x2, line.y2}),
                      std::vector<double>({-c.offset, 1, -c.offset, -1}));
            EXPECT_EQ(line.penStyle, 3);
            EXPECT_EQ(line.layer, 6);
        }
        // The arcs reach x ±5 (and the mark at most 2): the axis runs to ±7; heights run from 0 (-1
        // with the mark) to 5.
        const double lowest = mark ? -1 : 0;
        // The mark's foot at -1 counts as part of the drawing. With it the vertical axis ends at
        // -3 and the station stands at -4; without it they are at -2 and -3.
        const CGraphData::CGraphLine& across = *out.lines[next++];
        const CGraphData::CGraphLine& up = *out.lines[next++];
        EXPECT_NEAR(across.x1, -7, 1e-9);
        EXPECT_NEAR(across.x2, 7, 1e-9);
        EXPECT_EQ(across.y1, 0);
        EXPECT_EQ(across.y2, 0);
        EXPECT_NEAR(up.y1, 7, 1e-9);
        EXPECT_NEAR(up.y2, lowest - 2, 1e-9);
        EXPECT_EQ(up.x1, 0);
        EXPECT_EQ(across.penStyle, 3);
        EXPECT_EQ(up.layer, 6);
        ASSERT_EQ(out.plines.size(), 1u);
        const CGraphData::CGraphPline& marker = *out.plines[0];
        // An offset of 0 gives -0.0 here, which compares equal to 0.
        const double m = -c.offset;
        // Vertices are stored in threes, x, y and a 0. The marker is a triangle 0.4 high and 0.8
        // wide with its tip on the base line, and the first vertex is repeated at the end although
        // the polyline is also flagged closed.
        EXPECT_EQ(marker.vertices,
                  std::vector<double>({m, 0, 0, m + 0.4, 0.4, 0, m - 0.4, 0.4, 0, m, 0, 0}));
        EXPECT_EQ(marker.closed, 1);
        EXPECT_EQ(marker.layer, 9);
        if (c.label == nullptr) {
            EXPECT_TRUE(out.texts.empty());
            continue;
        }
        ASSERT_EQ(out.texts.size(), 1u);
        const CGraphData::CGraphText& text = *out.texts[0];
        EXPECT_EQ(text.text, c.label);
        EXPECT_EQ(text.x, -3);
        EXPECT_NEAR(text.y, lowest - 3, 1e-9);
        EXPECT_EQ(text.layer, 22);
        EXPECT_EQ(text.height, 0.8f);
        EXPECT_EQ(text.charWidth, 0.4f);
    }
}

// Modes 9 to 11 draw a template with its arcs' radius lines and no station; other pages draw none.
TEST(TunnelDrawing, TemplatePagesDrawRadiusLines) {
    TunnelRoute tunnel;
    for (int mode : {DM_TUNNEL_EXCAVATION, DM_TUNNEL_PRIMARY, DM_TUNNEL_LINING}) {
        CGraphData out;
        // A station of 500 lies inside the tunnel and is passed on purpose: the page has to ignore
        // it, which the empty text list below confirms.
        ASSERT_EQ(Build(tunnel.route, mode, out, tunnel.model, 500), 0) << mode;
        ASSERT_EQ(out.arcs.size(), 2u);
        std::vector<const CGraphData::CGraphLine*> radii;
        // Colour is what tells the radius lines from the axes in the same list.
        for (const auto& line : out.lines)
            if (line->colour == kBlue) radii.push_back(line.get());
        ASSERT_EQ(radii.size(), 4u) << mode;
        // Each arc has two radius lines, for its item's start and then its end. On the right side
        // the crown therefore still comes first, although the arc itself sweeps from (5, 0) up to
        // it.
        const PlanePoint ends[] = {{0, 5}, {-5, 0}, {0, 5}, {5, 0}};
        for (int i = 0; i < 4; ++i) {
            ExpectAt({radii[i]->x1, radii[i]->y1}, ends[i], "radius line " + std::to_string(i));
            ExpectAt({radii[i]->x2, radii[i]->y2}, {0, 0}, "to the centre");
            EXPECT_EQ(radii[i]->penWidth, 1);
            EXPECT_EQ(radii[i]->penStyle, 1);
            EXPECT_EQ(radii[i]->layer, 11);
        }
        EXPECT_TRUE(out.texts.empty()); // the station is not labelled
        EXPECT_EQ(out.plines.size(), 1u);
    }
    CGraphData section;
    ASSERT_EQ(Build(tunnel.route, DM_TUNNEL_SECTION, section, 0, 500), 0);
    for (const auto& line : section.lines)
        EXPECT_NE(line->colour, kBlue);
    // A template that does not exist draws nothing.
    CGraphData none;
    EXPECT_EQ(Build(tunnel.route, DM_TUNNEL_EXCAVATION, none, 9), 0);
    EXPECT_EQ(none.EntityCount(), 0);
}

// Gives the arc colours in drawing order. Each layer has its own colour and a semicircle gives two
// arcs, so the result shows which layers were drawn and in what order.
std::vector<int> ArcColours(const CGraphData& out) {
    std::vector<int> colours;
    for (const auto& arc : out.arcs)
        colours.push_back(arc->colour);
    return colours;
}

TEST(TunnelDrawing, SectionDrawsItsLayersWithMarksOnTheFirst) {
    TunnelRoute tunnel;
    {
        Canvas canvas(DM_TUNNEL_SECTION, &tunnel.route);
        canvas.out.AddLine(0, 1, 0, 0, 1, 0, 0, 100, 100); // cleared first
        // Layer 5 draws all three layers here. The 1e9 leaves the offset to the contour itself,
        // 500 is the chainage and the final 0 is the thickness.
        ASSERT_EQ(DrawTunnelSection(canvas.build, 5, 1e9, 500, 0), 0);
        EXPECT_EQ(ArcColours(canvas.out), (std::vector<int>{kMagenta, kMagenta, kRed, kRed, kGreen, kGreen}));
        EXPECT_EQ(canvas.out.lines.size(), 2u); // the axes, once
        EXPECT_EQ(canvas.out.plines.size(), 1u);
        ASSERT_EQ(canvas.out.texts.size(), 1u);
        EXPECT_EQ(canvas.out.texts[0]->text, "  K0+500.000");
    }
    {
        Canvas canvas(DM_TUNNEL_SECTION, &tunnel.route);
        // A layer drawn alone counts as the first one, so it still gets the station label even
        // though it is not the excavation.
        ASSERT_EQ(DrawTunnelSection(canvas.build, TL_PRIMARY_SUPPORT, 1e9, 500, 0), 0);
        EXPECT_EQ(ArcColours(canvas.out), (std::vector<int>{kRed, kRed}));
        EXPECT_EQ(canvas.out.texts.size(), 1u);
    }
    // Thickness: below a millimetre nothing is grown and no reference is drawn; 0.3 draws the
    // reference outline first, then the contour grown to radius 5.3.
    const struct {
        double thickness;
        std::vector<int> colours;
        std::vector<double> radii;
    } cases[] = {{0.0005, {kMagenta, kMagenta}, {5, 5}},
                 {0.3, {kCyan, kCyan, kMagenta, kMagenta}, {5, 5, 5.3, 5.3}},
                 {-0.3, {kCyan, kCyan, kMagenta, kMagenta}, {5, 5, 4.7, 4.7}}};
    // The size of the thickness decides, not its sign: -0.3 also draws the reference at radius 5,
    // and then shrinks the contour to 4.7.
    for (const auto& c : cases) {
        Canvas canvas(DM_TUNNEL_SECTION, &tunnel.route);
        ASSERT_EQ(DrawTunnelSection(canvas.build, TL_EXCAVATION, 1e9, 500, c.thickness), 0);
        EXPECT_EQ(ArcColours(canvas.out), c.colours) << c.thickness;
        ASSERT_EQ(canvas.out.arcs.size(), c.radii.size());
        for (std::size_t i = 0; i < c.radii.size(); ++i)
            EXPECT_NEAR(canvas.out.arcs[i]->r, c.radii[i], 1e-6) << c.thickness << " " << i;
    }
    // An offset given is the contour's: its mark and the marker stand at -offset.
    Canvas shifted(DM_TUNNEL_SECTION, &tunnel.route);
    ASSERT_EQ(DrawTunnelSection(shifted.build, TL_EXCAVATION, 1.25, 500, 0), 0);
    // One offset mark followed by the two axes. The marker's first vertex value is the x of its
    // tip, so it has to agree with the mark.
    ASSERT_EQ(shifted.out.lines.size(), 3u);
    EXPECT_EQ(shifted.out.lines[0]->x1, -1.25);
    EXPECT_EQ(shifted.out.plines[0]->vertices[0], -1.25);
}

TEST(TunnelDrawing, SectionWithoutTunnelOrContourDrawsNothing) {
    TunnelRoute tunnel;
    CRoute noTunnel(nullptr);
    AddStraightRoute(noTunnel);
    const struct {
        const char* name;
        const CRoute* route;
        double chainage;
    } cases[] = {{"no route", nullptr, 500}, {"no tunnel", &noTunnel, 500}, {"outside the tunnel", &tunnel.route, 1500}};
    for (const auto& c : cases) {
        Canvas canvas(DM_TUNNEL_SECTION, c.route);
        canvas.out.AddLine(0, 1, 0, 0, 1, 0, 0, 1, 1);
        EXPECT_EQ(DrawTunnelSection(canvas.build, -1, 1e9, c.chainage, 0), 0) << c.name;
        // Without a route the function returns before it clears the list, so the line added above
        // survives. With a route the list is cleared first and then stays empty. The result is 0
        // in both cases, so only the count tells them apart.
        EXPECT_EQ(canvas.out.EntityCount(), c.route == nullptr ? 1 : 0) << c.name;
    }
}

// The dispatcher's tunnel section pages: at the station, and at the record's change point.
TEST(TunnelDrawing, SectionPagesLabelTheirChainage) {
    TunnelRoute tunnel;
    // This is record 1, after the change point at 0 that TunnelRoute adds, and it uses the same
    // template.
    tunnel.route.AddRecord(RK_TUNNEL_MILES, ChangePointAt(250, 0, tunnel.model), 0);
    const struct {
        int mode, record;
        double station;
        const char* label;
    } cases[] = {{DM_TUNNEL_SECTION, 0, 640, "  K0+640.000"},
                 {DM_TUNNEL_TEMPLATE_CHANGE, 1, 640, "  K0+250.000"},
                 {DM_TUNNEL_SECTION, 0, 1e9, nullptr}};
    for (const auto& c : cases) {
        CGraphData out;
        ASSERT_EQ(Build(tunnel.route, c.mode, out, c.record, c.station), 0) << c.mode;
        if (c.label == nullptr) {
            EXPECT_EQ(out.EntityCount(), 0); // 1e9 lies in no tunnel
            continue;
        }
        // Two arcs for each of the three layers.
        EXPECT_EQ(out.arcs.size(), 6u);
        ASSERT_EQ(out.texts.size(), 1u);
        EXPECT_EQ(out.texts[0]->text, c.label);
    }
}

// The structure is zeroed and at most one character less than the field is copied, so the name
// stays terminated even when it is cut. Height goes to x and offset to y: a point of height 3 and
// offset -2 is drawn at (-2, 3).
TUNNEL_POINT Point(const char* name, double height, double offset) {
    TUNNEL_POINT point{};
    std::strncpy(point.Name, name, sizeof point.Name - 1);
    point.x = height;
    point.y = offset;
    return point;
}

TEST(TunnelDrawing, PointsOfTheCurrentTunnel) {
    TunnelRoute tunnel;
    CGraphData empty;
    // The record index of the page does not choose the tunnel.
    ASSERT_EQ(Build(tunnel.route, DM_TUNNEL_POINTS, empty, 3), 0);
    ASSERT_EQ(empty.lines.size(), 2u);
    ASSERT_EQ(empty.texts.size(), 2u);
    EXPECT_EQ(empty.EntityCount(), 4);
    const CGraphData::CGraphLine& across = *empty.lines[0];
    const CGraphData::CGraphLine& up = *empty.lines[1];
    EXPECT_EQ(std::vector<double>({across.x1, across.y1, across.x2, across.y2}), std::vector<double>({-20, 0, 20, 0}));
    EXPECT_EQ(std::vector<double>({up.x1, up.y1, up.x2, up.y2}), std::vector<double>({0, 15, 0, -5}));
    EXPECT_EQ(across.penStyle, 1);
    EXPECT_EQ(up.layer, 6);
    // The labels name the points' own axes, not the drawing's: the horizontal axis is Y because a
    // point's y is its offset, and the vertical one is X because its x is its height.
    EXPECT_EQ(empty.texts[0]->text, "Y");
    EXPECT_EQ(empty.texts[0]->x, 20.1);
    EXPECT_EQ(empty.texts[0]->y, -0.8);
    EXPECT_EQ(empty.texts[1]->text, "X");
    EXPECT_EQ(empty.texts[1]->x, -0.4);
    EXPECT_EQ(empty.texts[1]->y, 15.0);
    EXPECT_EQ(empty.texts[1]->height, 1.6f);
    EXPECT_EQ(empty.texts[1]->charWidth, 0.8f);

    tunnel.route.AddRecord(RK_TUNNEL_POINTS, Point("P1", 3, -2), 0);
    tunnel.route.AddRecord(RK_TUNNEL_POINTS, Point("P2", 6, 0.5), 0);
    CGraphData out;
    ASSERT_EQ(Build(tunnel.route, DM_TUNNEL_POINTS, out, 0), 0);
    ASSERT_EQ(out.circles.size(), 2u);
    // Two cross lines for each of the two points plus the two axes make six; the texts are two
    // names and two axis labels. The points are drawn before the axes, which is why the indices
    // below start with P1.
    ASSERT_EQ(out.lines.size(), 6u);
    ASSERT_EQ(out.texts.size(), 4u);
    const CGraphData::CGraphCircle& circle = *out.circles[0];
    EXPECT_EQ(std::vector<double>({circle.cx, circle.cy, circle.r}), std::vector<double>({-2, 3, 0.4}));
    EXPECT_EQ(circle.colour, kGreen);
    EXPECT_EQ(circle.layer, 14);
    const CGraphData::CGraphLine& h = *out.lines[0];
    const CGraphData::CGraphLine& v = *out.lines[1];
    // The cross reaches 0.6 from the point each way, 0.2 beyond the circle of radius 0.4.
    EXPECT_EQ(std::vector<double>({h.x1, h.y1, h.x2, h.y2}), std::vector<double>({-2.6, 3, -1.4, 3}));
    EXPECT_EQ(std::vector<double>({v.x1, v.y1, v.x2, v.y2}), std::vector<double>({-2, 2.4, -2, 3.6}));
    EXPECT_EQ(h.colour, kRed);
    EXPECT_EQ(v.layer, 14);
    const CGraphData::CGraphText& name = *out.texts[0];
    EXPECT_EQ(name.text, "P1");
    EXPECT_EQ(name.x, -2 + 0.6);
    EXPECT_EQ(name.y, 3 - 0.5);
    EXPECT_EQ(name.layer, 3);
    EXPECT_EQ(name.height, 1.0f);
    EXPECT_EQ(name.charWidth, 0.6f);
    EXPECT_EQ(out.circles[1]->cx, 0.5);
    EXPECT_EQ(out.circles[1]->cy, 6);
}

TEST(TunnelDrawing, OvertakenBuildsStop) {
    TunnelRoute tunnel;
    tunnel.route.AddRecord(RK_TUNNEL_POINTS, Point("P1", 3, -2), 0);
    // The token below belongs to build 1 while the latest one is 2, so it reads as overtaken
    // before any drawing starts.
    std::atomic<std::uint64_t> latest{2};
    const CancelToken overtaken(&latest, 1, nullptr);
    const struct {
        const char* name;
        std::function<int(GraphBuild&)> draw;
    } cases[] = {
        {"section", [](GraphBuild& b) { return DrawTunnelSection(b, -1, 1e9, 500, 0.3); }},
        {"points", [](GraphBuild& b) { return DrawTunnelPoints(b); }},
        {"template", [&](GraphBuild& b) { return DrawTunnelTemplate(b, tunnel.model); }},
    };
    for (const auto& c : cases) {
        GraphSnapshot snapshot;
        snapshot.route = &tunnel.route;
        CGraphData out;
        GraphBuild build{snapshot, out, overtaken};
        // A result of 1 means stopped. It must differ from the 0 of a build that ran through and
        // found nothing to draw.
        EXPECT_EQ(c.draw(build), 1) << c.name;
        EXPECT_TRUE(out.arcs.empty() && out.circles.empty()) << c.name;
    }
}

// A NaN angle is drawn as 0 (no arc) and leaves the build's message for the first such item only.
TEST(TunnelDrawing, NanItemLeavesOneMessage) {
    Canvas canvas;
    TUNNEL_CONTOUR contour =
        Contour(5, {Item(0, 0, 5, kNan), Item(-5, -5, -5), Item(-5, 5, 5), Item(0, 0, -3, kNan)});
    ASSERT_EQ(DrawTunnelContour(canvas.build, 0, &contour, CDM_PLAIN, 1e9), 0);
    // The item with radius 5 comes first in the list, yet the message names radius -3: the left
    // side is drawn before the right, so the left item is the first one met. The text is kept on
    // the build instead of being shown from the drawing function.
    EXPECT_EQ(canvas.build.deferredMessage, "non Error\ndx=0.000000\ndy=0.000000\n r=-3.000000");
    EXPECT_EQ(canvas.out.arcs.size(), 2u);
    for (const auto& line : canvas.out.lines) // the items of no length
        EXPECT_TRUE(line->x1 == line->x2 && line->y1 == line->y2);
}

// Through the generator: the message shows once, after the drawing is swapped in, and not at all
// for a build that was overtaken.
TEST(TunnelDrawing, NanMessageShowsAfterTheSwapAndNotWhenOvertaken) {
    struct Shown {
        std::string text;
        int state;
        std::size_t arcs;
    };
    std::vector<Shown> shown;
    // The handler is installed before the generator exists and reaches it through this pointer,
    // which is set before the first request.
    CGraphGenerator* generatorSeen = nullptr;
    const MessageHandler previous = InstallMessageHandler([&](const MessageRequest& m) {
        // State and arc count are read at the moment the message appears; read later, they could
        // not prove that the swap came first.
        shown.push_back({m.text, generatorSeen->GraphState(), generatorSeen->DetailList().arcs.size()});
        return IDOK;
    });
    // Set by the build on the worker and polled by the test's thread, hence atomic.
    std::atomic<bool> blocking{false};
    GraphBuilders builders;
    // Template 1 draws a NaN item and then waits to be overtaken.
    builders.tunnelTemplate = [&](GraphBuild& build, int index) {
        TUNNEL_CONTOUR contour = Contour(5, {Item(-5, -5, -5), Item(0, 0, -3, kNan), Item(-5, 5, 5)});
        if (const int r = DrawTunnelContour(build, 0, &contour, CDM_PLAIN, 1e9); r != 0) return r;
        if (index != 1) return 0;
        blocking = true;
        // Waits for about 20 seconds at most, so that a build which is never overtaken ends with 0
        // and fails the checks instead of hanging the worker.
        for (int i = 0; i < 20000 && !build.Cancelled(); ++i)
            std::this_thread::sleep_for(1ms);
        return build.Cancelled() ? 1 : 0;
    };
    CRoute route(nullptr);
    AddStraightRoute(route);
    {
        // Declared before the generator, so that it is destroyed after it; the generator posts its
        // tasks here.
        TaskQueue queue;
        CGraphGenerator generator(builders);
        generatorSeen = &generator;
        generator.SetDispatcher(queue.Dispatcher());
        generator.SetDebounce(1ms);
        ASSERT_TRUE(generator.StartWorker());
        generator.SetCurrentRoute(&route);
        auto request = [&](int mode, int index) {
            generator.Request().mode = mode;
            generator.Request().recordIndex = index;
            generator.RequestRedraw();
        };

        request(DM_TUNNEL_EXCAVATION, 0);
        // The generator's tasks run on this thread, inside RunUntil, so the message handler is
        // called from here and needs no lock.
        ASSERT_TRUE(queue.RunUntil([&] { return !generator.BuildsPending(); }));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "non Error\ndx=0.000000\ndy=0.000000\n r=-3.000000");
        // The state and the two arcs show that the new list was already in place when the message
        // came.
        EXPECT_EQ(shown[0].state, kGraphBuilt);
        EXPECT_EQ(shown[0].arcs, 2u);

        request(DM_TUNNEL_EXCAVATION, 1);
        // Goes on only once build 1 has met its NaN item and is waiting. The next request thus
        // overtakes a build that already holds a message, which is the case to be tested.
        while (!blocking)
            std::this_thread::sleep_for(1ms);
        request(DM_PROFILE, 0); // overtakes it; draws nothing here
        ASSERT_TRUE(queue.RunUntil([&] { return !generator.BuildsPending(); }));
        // Still the one message from the first build; the overtaken one took its own with it.
        EXPECT_EQ(shown.size(), 1u);
        EXPECT_EQ(generator.DetailList().EntityCount(), 0);
        // Stops the generator first and then runs whatever is left in the queue, while the
        // generator still exists for those tasks to use.
        generator.Exit();
        queue.RunQueued();
    }
    // Restored after the block, when the generator is gone and nothing can call the handler, which
    // refers to locals of this test.
    InstallMessageHandler(previous);
}

} // namespace
