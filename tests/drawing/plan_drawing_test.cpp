/*
 * Builds plan drawings of small routes and compares the entities with positions taken from the
 * route's own coordinate calculation or worked out by hand. A test fills a route, wraps it in a
 * request with two switches and a stake interval, has it drawn, and then picks out entities by
 * layer, colour, size or length, since the drawing does not say what an entity stands for. The
 * first helpers convert survey coordinates to drawing coordinates and predict where a stake's
 * label goes. The last tests cover a cancelled build and routes with damaged records, which must
 * still give a drawing with finite extents.
 */
#include "drawing/plan_drawing.h"

#include "tests/drawing/drawing_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace ondrava::test;
using ondrava::GraphBuild;

// A point of the drawing: x runs east and y north.
struct Xy {
    double x, y;
};

// The survey record has north in X and east in Y, the other way round from the drawing, so the two
// are swapped here. Leaving this out would mirror each expected position about the diagonal.
Xy ToXy(const COORDINATE& p) {
    return {p.Y, p.X};
}

// With the default offset of 0 this is the point on the centre line. A negative result counts as a
// failure of the calculation and is reported, but does not stop the test.
Xy CentrePoint(const CRoute& route, double chainage, double offset = 0, double angle = 90) {
    COORDINATE p;
    EXPECT_GE(route.ComputeCoordinate(&p, offset, angle, chainage, 0.001), 0);
    return ToXy(p);
}

// The calculation returns the direction of the route in Z, in degrees clockwise from north. That
// is why the callers use the sine for x and the cosine for y.
double Azimuth(const CRoute& route, double chainage) {
    COORDINATE p;
    route.ComputeCoordinate(&p, 0, 90, chainage, 0.001);
    return p.Z;
}

// The circle through three points, by the perpendicular bisectors.
void Circumcircle(Xy a, Xy b, Xy c, double* cx, double* cy, double* r) {
    // Four times the signed area of the triangle. It is zero for points on one line, which have no
    // circle, so the caller must pass points of a real arc; they may run either way round, as the
    // sign cancels.
    const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
    *cx = (a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d;
    *cy = (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d;
    *r = std::hypot(a.x - *cx, a.y - *cy);
}

// The first switch chooses the edges: 0 draws none, 1 the edge of each plate and 2 just the
// outermost one on each side. The second turns stakes and element-start chainages on. The interval
// is the stake spacing in metres, where 0 stands for 20.
GraphRequest PlanRequest(CRoute& route, int switch1, int switch2, float interval) {
    GraphRequest request;
    request.currentRoute = &route;
    request.planSwitch1 = switch1;
    request.planSwitch2 = switch2;
    request.planSetting3 = interval;
    return request;
}

// Texts with the stake-label attributes, by position.
const CGraphData::CGraphText* LabelAt(const CGraphData& plan, Xy at) {
    // Element and intersection-point names have a fixed size, so that test keeps them out. Null
    // means that no stake label stands within a millionth of the place.
    for (const auto& text : plan.texts)
        if (text->layer == 3 && text->fixedSize == 0 && std::hypot(text->x - at.x, text->y - at.y) < 1e-6)
            return text.get();
    return nullptr;
}

// Where a stake's label goes: the tick end (2 to the right) moved back 1 along the route.
Xy LabelPosition(const CRoute& route, double chainage) {
    const Xy p = CentrePoint(route, chainage);
    const double a = Azimuth(route, chainage) * kDeg;
    // The first sine and cosine step to the right of the route, the second back against its
    // direction. For a route running due north through (0, 0) this gives x = 2 - 0 and y = 0 - 1,
    // so the label is at (2, -1).
    return {p.x + 2 * std::sin(a + 90 * kDeg) - std::sin(a), p.y + 2 * std::cos(a + 90 * kDeg) - std::cos(a)};
}

TEST(PlanDrawing, ElementsJoinAndArcsLieOnTheirCircles) {
    CRoute route(nullptr);
    BuildMixedRoute(route);
    CGraphData plan;
    ASSERT_EQ(BuildPlanNow(PlanRequest(route, 0, 0, 20), plan), 0);

    // Start markers: black circles of radius 1 on layer 2, one per element, at its start.
    std::vector<Xy> starts;
    // Colour and layer together single out the start markers, as circles also mark intersection
    // points, in green. Seven are expected, one for each element of the mixed route.
    for (const auto& circle : plan.circles)
        if (circle->colour == 0 && circle->layer == 2) starts.push_back({circle->cx, circle->cy});
    ASSERT_EQ(starts.size(), 7u);
    // Adds the end of the route as an eighth place, so that the last element can be checked like
    // the others, against the entry after its own.
    starts.push_back(CentrePoint(route, route.GetEndChainage())); // where the last one ends

    // Each element's drawn end meets the next start marker.
    std::vector<Xy> ends;
    for (const auto& line : plan.lines)
        if (line->colour == 0xFFFF00) ends.push_back({line->x2, line->y2});
    // No edges were asked for, so the polylines here are the two spirals. The last vertex is read
    // at 3 * (n - 1), as each vertex takes three numbers.
    for (const auto& pline : plan.plines) {
        const int n = pline->VertexCount();
        ends.push_back({pline->vertices[3 * (n - 1)], pline->vertices[3 * (n - 1) + 1]});
    }
    ASSERT_EQ(plan.arcs.size(), 2u);
    for (const auto& arc : plan.arcs) {
        // Whichever way the element runs, both of the arc's ends are element ends.
        const double a0 = arc->start, a1 = arc->end;
        ends.push_back({arc->cx + arc->r * std::cos(a0), arc->cy + arc->r * std::sin(a0)});
        ends.push_back({arc->cx + arc->r * std::cos(a1), arc->cy + arc->r * std::sin(a1)});
    }
    for (std::size_t i = 1; i < starts.size(); ++i) {
        // Accepts an end of any element, so the order in which lines, polylines and arcs were
        // collected does not matter. A gap or an offset between neighbours still leaves some start
        // without a partner.
        const bool met = std::any_of(ends.begin(), ends.end(), [&](Xy e) {
            return std::hypot(e.x - starts[i].x, e.y - starts[i].y) < 1e-6;
        });
        EXPECT_TRUE(met) << "element " << i - 1 << " does not end at the next start";
    }

    // Each arc is the circle through three points of its element, and spans them.
    const double arcStarts[2] = {990 + 100 + 35.5, 990 + 100 + 35.5 + 80 + 40 + 50};
    const double arcLengths[2] = {80, 60};
    for (int k = 0; k < 2; ++k) {
        const double s = arcStarts[k], l = arcLengths[k];
        double cx, cy, r;
        // The points lie at a quarter, half and three quarters of the arc, well clear of its
        // joints and far enough apart for a steady circle.
        Circumcircle(CentrePoint(route, s + l / 4), CentrePoint(route, s + l / 2),
                     CentrePoint(route, s + 3 * l / 4), &cx, &cy, &r);
        // Found by its centre, so the test does not depend on the order of the arcs.
        const auto arc = std::find_if(plan.arcs.begin(), plan.arcs.end(), [&](const auto& a) {
            return std::hypot(a->cx - cx, a->cy - cy) < 1e-6;
        });
        ASSERT_NE(arc, plan.arcs.end()) << "arc " << k;
        EXPECT_NEAR((*arc)->r, r, 1e-6);
        EXPECT_NEAR((*arc)->r, k == 0 ? 300 : 250, 1e-6);
        EXPECT_EQ((*arc)->colour, 0x0000FF);
        EXPECT_EQ((*arc)->tag, 0);
        // The sweep must be positive and match the length: 80 / 300 = 0.267 radians for the first
        // arc. An arc stored with its ends swapped would give a negative sweep or the rest of the
        // circle.
        EXPECT_NEAR(((*arc)->end - (*arc)->start) * r, l, 1e-6);
    }

    // The spirals: start plus one vertex a unit, the last at the end (35.5 -> 37, 40 -> 41).
    ASSERT_EQ(plan.plines.size(), 2u);
    EXPECT_EQ(plan.plines[0]->VertexCount(), 37);
    EXPECT_EQ(plan.plines[1]->VertexCount(), 41);
    // Vertices are one metre apart, so number 10 is ten metres past the spiral's start at 1090. It
    // checks the points in between, which the joints at the ends do not cover.
    const Xy tenth = CentrePoint(route, 990 + 100 + 10);
    EXPECT_NEAR(plan.plines[0]->vertices[3 * 10], tenth.x, 1e-6);
    EXPECT_NEAR(plan.plines[0]->vertices[3 * 10 + 1], tenth.y, 1e-6);

    // Element method: each start carries its element's name, fixed-size 16 by 10 pixels.
    int names = 0;
    for (const auto& text : plan.texts)
        if (text->fixedSize && text->charWidth == 10.0f) ++names;
    EXPECT_EQ(names, 7);

    // With chainages on, each element after the first gets a tick and its start chainage from the
    // '+' on, unshortened; with a 1000 m interval the only stakes are 990 and K1.
    CGraphData labelled;
    // The long interval keeps the ordinary stakes away from the element starts. One label at such
    // a position can then come just from the element itself, and the total of 7 + 6 + 2 texts can
    // be counted out.
    ASSERT_EQ(BuildPlanNow(PlanRequest(route, 0, 1, 1000), labelled), 0);
    const CGraphData::CGraphText* at1090 = LabelAt(labelled, LabelPosition(route, 1090));
    const CGraphData::CGraphText* at1125 = LabelAt(labelled, LabelPosition(route, 1125.5));
    ASSERT_TRUE(at1090 && at1125);
    EXPECT_EQ(at1090->text, "+090.000");
    EXPECT_EQ(at1125->text, "+125.500");
    EXPECT_EQ(labelled.texts.size(), 7u + 6u + 2u); // names, element starts after the first, two stakes
}

TEST(PlanDrawing, StakeLabels) {
    CRoute route(nullptr);
    BuildMixedRoute(route);
    CGraphData plan;
    // Half-metre stakes put fractions of a metre and whole metres on the same route, so both forms
    // of the shortened label occur.
    ASSERT_EQ(BuildPlanNow(PlanRequest(route, 0, 1, 0.5f), plan), 0);
    struct Want {
        double chainage;
        const char* label;
    };
    const Want wants[] = {
        {990, "  K0+990.000"}, // the first stake keeps the whole text
        {1000, "K1"},          // a whole kilometre: the word before the '+'
        {1020, "+020"},        // a whole metre
        {1020.5, "+020.500"},  {1037.5, "+037.500"},
    };
    for (const Want& want : wants) {
        const CGraphData::CGraphText* label = LabelAt(plan, LabelPosition(route, want.chainage));
        ASSERT_NE(label, nullptr) << want.chainage;
        EXPECT_EQ(label->text, want.label);
        EXPECT_EQ(label->height, 2.0f);
        EXPECT_EQ(label->charWidth, 1.0f);
        // The label is turned by the azimuth, but text angles run counter-clockwise, hence 360
        // minus it.
        EXPECT_NEAR(label->angle, 360 - Azimuth(route, want.chainage), 1e-9);
    }

    // The label rules on their own, repeated-zone flag included: the first '+' decides.
    EXPECT_EQ(ondrava::StakeLabel("  K12+000.000"), "K12");
    EXPECT_EQ(ondrava::StakeLabel(" +K2+050.000"), "+K2+050.000");
    EXPECT_EQ(ondrava::StakeLabel(""), "");
    EXPECT_EQ(ondrava::ElementStartLabel("  K1+125.500"), "+125.500");
    // Without a '+' there is nothing to start from, so the label is empty and not the whole
    // number.
    EXPECT_EQ(ondrava::ElementStartLabel("   12.000"), "");
}

// A route of three spiralled curves with stakes every 100: each stake whole metre below the end gets
// its tick and its label (the kilometre word at K1 and K2), whatever element it falls on; without the
// switch there is neither.
TEST(PlanDrawing, EveryStakeOfACurvedRouteHasItsTickAndLabel) {
    CRoute route(nullptr);
    BuildThreeCurveRoute(route);
    const double end = route.GetEndChainage();
    // The two bounds make 2000 the last stake: the route reaches past it but not as far as 2100.
    // The count of 21 below rests on this.
    ASSERT_GT(end, 2000);
    ASSERT_LT(end, 2100);
    // Tangent lines between intersection points share this layer and colour, so the length of 2 is
    // what marks a tick. The small tolerance allows for rounding on slanting ticks.
    auto ticks = [](const CGraphData& plan) {
        std::vector<const CGraphData::CGraphLine*> found;
        for (const auto& line : plan.lines)
            if (line->layer == 0 && line->colour == 0 &&
                std::fabs(std::hypot(line->x2 - line->x1, line->y2 - line->y1) - 2) < 1e-9)
                found.push_back(line.get());
        return found;
    };
    CGraphData plan;
    ASSERT_EQ(BuildPlanNow(PlanRequest(route, 0, 1, 100), plan), 0);
    const std::vector<const CGraphData::CGraphLine*> drawn = ticks(plan);
    // The count is checked before the loop because the loop takes the tick of stake k from place
    // k. That also requires the ticks to be drawn in order of chainage.
    ASSERT_EQ(drawn.size(), 21u); // 0, 100, ..., 2000
    for (int k = 0; k <= 20; ++k) {
        // For k = 13 the stake is at 1300, and 13 % 10 = 3 gives "+300". For k = 20 the remainder
        // is 0 and 20 / 10 gives "K2".
        const double chainage = 100.0 * k;
        std::string want;
        if (k == 0)
            want = "  K0+000.000"; // the first stake keeps the whole text
        else if (k % 10 == 0)
            want = "K" + std::to_string(k / 10);
        else
            want = "+" + std::to_string(k % 10) + "00";
        const CGraphData::CGraphText* label = LabelAt(plan, LabelPosition(route, chainage));
        ASSERT_NE(label, nullptr) << chainage;
        EXPECT_EQ(label->text, want) << chainage;
        // The tick runs 2 to the right, square to the route.
        const Xy at = CentrePoint(route, chainage);
        const double a = Azimuth(route, chainage) * kDeg;
        const CGraphData::CGraphLine* tick = drawn[static_cast<std::size_t>(k)];
        EXPECT_NEAR(tick->x1, at.x, 1e-6) << chainage;
        EXPECT_NEAR(tick->y1, at.y, 1e-6) << chainage;
        // The unit vector to the right of azimuth a is (cos a, -sin a): due east when the route
        // runs north, due south when it runs east.
        EXPECT_NEAR(tick->x2, at.x + 2 * std::cos(a), 1e-6) << chainage;
        EXPECT_NEAR(tick->y2, at.y - 2 * std::sin(a), 1e-6) << chainage;
    }

    CGraphData bare;
    ASSERT_EQ(BuildPlanNow(PlanRequest(route, 0, 0, 100), bare), 0);
    EXPECT_TRUE(ticks(bare).empty());
    for (const auto& text : bare.texts)
        EXPECT_TRUE(text->fixedSize) << text->text; // the point names only
}

TEST(PlanDrawing, StakesEveryTwentyWhenTheIntervalIsZeroAndNotAtTheEnd) {
    CRoute route(nullptr);
    BuildStraightRoute(route, 1000);
    CGraphData plan;
    // The route starts at the origin and runs due north, so a tick's y is its chainage and its x
    // goes from 0 to 2.
    ASSERT_EQ(BuildPlanNow(PlanRequest(route, 0, 1, 0.0f), plan), 0);
    // Ticks of stakes: black lines on layer 0, from the centre line 2 to the right (east here).
    std::vector<double> at;
    for (const auto& line : plan.lines)
        if (line->layer == 0 && line->colour == 0) {
            EXPECT_NEAR(line->x1, 0, 1e-9);
            EXPECT_NEAR(line->x2, 2, 1e-9);
            at.push_back(line->y1);
        }
    // Checked before the values, as a missing or an extra stake would shift the ones after it.
    ASSERT_EQ(at.size(), 50u); // 0, 20, ..., 980: the step reaching 1000 ends the walk
    for (std::size_t i = 0; i < at.size(); ++i)
        EXPECT_NEAR(at[i], 20.0 * i, 1e-9);
    // Without the switch, no stakes and no element-start labels.
    CGraphData bare;
    ASSERT_EQ(BuildPlanNow(PlanRequest(route, 0, 0, 20), bare), 0);
    EXPECT_TRUE(bare.texts.size() == 1 && bare.lines.size() == 1); // the element's name and line
}

// The middle point has a radius and the outer two have none, so the route turns once. Once the
// elements come from intersection points, the fixed-size texts are those points' names and the
// element names are absent.
TEST(PlanDrawing, IntersectionPointRouteShowsPointNamesAndTangents) {
    CRoute route(nullptr);
    const double points[3][2] = {{0, 0}, {500, 100}, {900, -50}};
    const char* names[3] = {"QD", "JD1", "ZD"};
    for (int i = 0; i < 3; ++i) {
        // Zeroed for each point, so nothing carries over from the one before; only the fields set
        // here differ from zero.
        JD_POINT jd{};
        std::strcpy(jd.Name, names[i]);
        jd.N = points[i][0];
        jd.E = points[i][1];
        jd.Radius = i == 1 ? 300 : 0;
        route.AddRecord(RK_JDS, jd);
    }
    // Turns the points into the elements that are drawn. A result other than 1 ends the test,
    // since there would be no route to check.
    ASSERT_EQ(route.JdToElements(0.001, 0, -1), 1);
    CGraphData plan;
    ASSERT_EQ(BuildPlanNow(PlanRequest(route, 0, 0, 20), plan), 0);
    std::vector<std::string> fixedTexts;
    for (const auto& text : plan.texts)
        if (text->fixedSize) {
            fixedTexts.push_back(text->text);
            EXPECT_EQ(text->charWidth, 8.0f); // intersection-point names only
            EXPECT_EQ(text->tag, 3);
        }
    EXPECT_EQ(fixedTexts, (std::vector<std::string>{"QD", "JD1", "ZD"}));
    // With stakes switched off there are no ticks, so the black lines on layer 0 are the tangents:
    // two between three points. Each point has one green circle.
    int tangents = 0, markers = 0;
    for (const auto& line : plan.lines)
        if (line->layer == 0 && line->colour == 0) ++tangents;
    for (const auto& circle : plan.circles)
        if (circle->colour == 0x00FF00) ++markers;
    EXPECT_EQ(tangents, 2);
    EXPECT_EQ(markers, 3);
}

TEST(PlanDrawing, EdgesOfAnArcAreConcentric) {
    CRoute route(nullptr);
    BuildElementRoute(route, {PlanElement(100, 0, 0), PlanElement(150, 200, 200), PlanElement(100, 0, 0)}, 0,
                      0, 0, 0);
    AddTwoPlatesEachSide(route);
    const Xy arcStart = CentrePoint(route, 100);
    // The centre of a right-hand arc setting off due north lies 200 east.
    const Xy centre{arcStart.x + 200, arcStart.y};

    struct Case {
        int switch1;
        std::vector<std::pair<double, int>> radii; // radius, colour
    };
    // The plates end 3.75 and 4.5 from the centre line. The left edges lie on the outside of the
    // right-hand bend, at 200 + 3.75 and 200 + 4.5, and the right ones on the inside, at 196.25
    // and 195.5. The order is left before right and inner before outer, and it is compared as
    // well.
    const Case cases[] = {
        {1, {{203.75, 0xFF0000}, {204.5, 0x00FF00}, {196.25, 0xFF0000}, {195.5, 0x00FF00}}},
        {2, {{204.5, 0x000000}, {195.5, 0x000000}}},
    };
    for (const Case& c : cases) {
        CGraphData plan;
        ASSERT_EQ(BuildPlanNow(PlanRequest(route, c.switch1, 0, 20), plan), 0);
        std::vector<std::pair<double, int>> radii;
        for (const auto& arc : plan.arcs) {
            if (arc->layer != 16) continue;
            EXPECT_NEAR(arc->cx, centre.x, 1e-6);
            EXPECT_NEAR(arc->cy, centre.y, 1e-6);
            // The sweep is that of the centre line, 150 / 200 = 0.75 radians, for each of the
            // edges. Their lengths differ with their radii, so dividing an edge's own length by
            // 200 would be wrong.
            EXPECT_NEAR((arc->end - arc->start) * 200, 150, 1e-6);
            EXPECT_EQ(arc->tag, 0);
            radii.emplace_back(arc->r, arc->colour);
        }
        ASSERT_EQ(radii.size(), c.radii.size()) << c.switch1;
        for (std::size_t i = 0; i < radii.size(); ++i) {
            EXPECT_NEAR(radii[i].first, c.radii[i].first, 1e-5) << c.switch1 << " " << i;
            EXPECT_EQ(radii[i].second, c.radii[i].second);
        }
        // The straights' edges are parallel lines at the edge's offset.
        for (const auto& line : plan.lines) {
            // The straight after the arc is slanted and lies further north, so it is left out; on
            // the first one the offset can be read directly as x.
            if (line->layer != 16 || line->y2 > 100 + 1e-9) continue; // the first straight: x = offset
            EXPECT_NEAR(std::fabs(line->x1), std::fabs(line->x2), 1e-9);
            EXPECT_TRUE(std::fabs(std::fabs(line->x1) - 3.75) < 1e-6 ||
                        std::fabs(std::fabs(line->x1) - 4.5) < 1e-6);
        }
    }
}

TEST(PlanDrawing, WideningMakesAVaryingPieceThatEndsOnItsSegmentEnd) {
    CRoute route(nullptr);
    BuildStraightRoute(route, 300);
    route.AddRecord(RK_TRANSECTS, Plate(SS_RIGHT, 3.75f));
    // Two points make three pieces: a constant width up to 100, a linear change to 150 and the
    // last width from there to the end. The points are sorted by chainage before the plan is
    // built.
    route.AddRecord(RK_WIDE_PLUS_POINTS, Widening(100, 0, 3.75f));
    route.AddRecord(RK_WIDE_PLUS_POINTS, Widening(150, 0, 5.75f));
    route.SortWidePlusPoints();
    CGraphData plan;
    ASSERT_EQ(BuildPlanNow(PlanRequest(route, 1, 0, 20), plan), 0);

    std::vector<const CGraphData::CGraphPline*> edges;
    std::vector<const CGraphData::CGraphLine*> straightEdges;
    for (const auto& pline : plan.plines)
        if (pline->layer == 16) edges.push_back(pline.get());
    for (const auto& line : plan.lines)
        if (line->layer == 16) straightEdges.push_back(line.get());
    ASSERT_EQ(edges.size(), 1u);
    const CGraphData::CGraphPline& piece = *edges[0];
    // The varying piece is a polyline with a vertex each metre, while the constant pieces are
    // single lines. Its last vertex must fall exactly on 150 so that the next line joins without a
    // gap.
    ASSERT_EQ(piece.VertexCount(), 51); // 100, 101, ..., 149 and the end at 150
    EXPECT_NEAR(piece.vertices[0], 3.75, 1e-6);
    EXPECT_NEAR(piece.vertices[1], 100, 1e-9);
    // Vertex 25 is at chainage 125, halfway between the two points, so the width is 3.75 + 2 / 2 =
    // 4.75.
    EXPECT_NEAR(piece.vertices[3 * 25], 3.75 + 2 * 0.5f, 1e-5); // halfway up a linear widening
    EXPECT_NEAR(piece.vertices[3 * 50], 5.75, 1e-6);
    EXPECT_NEAR(piece.vertices[3 * 50 + 1], 150, 1e-9);
    // Constant before (3.75 from 0 to 100) and after (5.75 from 150 to 300).
    ASSERT_EQ(straightEdges.size(), 2u);
    EXPECT_NEAR(straightEdges[0]->x1, 3.75, 1e-6);
    EXPECT_NEAR(straightEdges[0]->y2, 100, 1e-9);
    EXPECT_NEAR(straightEdges[1]->x1, 5.75, 1e-6);
    EXPECT_NEAR(straightEdges[1]->y1, 150, 1e-9);
    EXPECT_NEAR(straightEdges[1]->y2, 300, 1e-9);
}

TEST(PlanDrawing, WideningPastTheEndDrawsNoEdgeBeyondIt) {
    // A 1000 m route whose plate widens from 3 m at 500 towards 6 m at 5000: the varying piece runs
    // from 500 to the route's end, 3 + 3 × 500 / 4500 wide there.
    CRoute route(nullptr);
    BuildStraightRoute(route, 1000);
    route.AddRecord(RK_TRANSECTS, Plate(SS_LEFT, 3.0f));
    route.AddRecord(RK_WIDE_PLUS_POINTS, Widening(500, 0, 3.0f));
    // The far point lies beyond the route but still sets the rate of change. Moving it to the
    // route's end would make the plate 6 m wide there instead of 3.333 m.
    route.AddRecord(RK_WIDE_PLUS_POINTS, Widening(5000, 0, 6.0f));
    route.SortWidePlusPoints();
    CGraphData plan;
    ASSERT_EQ(BuildPlanNow(PlanRequest(route, 1, 0, 20), plan), 0);
    double x0, y0, x1, y1;
    std::vector<const CGraphData::CGraphPline*> varying;
    for (const auto& line : plan.lines)
        if (line->layer == 16) {
            // Gives the smallest and the largest coordinates, so y1 is the northern end whichever
            // way the line was drawn.
            line->GetExtent(&x0, &y0, &x1, &y1);
            EXPECT_NEAR(y1, 500, 1e-9); // constant from 0 to 500
        }
    for (const auto& pline : plan.plines)
        if (pline->layer == 16) varying.push_back(pline.get());
    ASSERT_EQ(varying.size(), 1u);
    // One vertex for each metre from 500 to 1000, both included. Running on to 5000 would give
    // 4501.
    ASSERT_EQ(varying[0]->VertexCount(), 501);
    varying[0]->GetExtent(&x0, &y0, &x1, &y1);
    EXPECT_NEAR(y1, 1000, 1e-9);
    EXPECT_NEAR(varying[0]->vertices[3 * 500], -(3 + 3.0 * 500 / 4500), 1e-5); // on the left: west
}

TEST(PlanDrawing, CancelledBuildGivesUp) {
    CRoute route(nullptr);
    BuildMixedRoute(route);
    std::unique_ptr<GraphSnapshot> snapshot =
        ondrava::FreezeGraphRequest(PlanRequest(route, 1, 1, 20), ondrava::DM_PLAN, 1);
    // The build carries the number 1 while the newest is 2, so it is out of date from the start.
    // The atomic must outlive the token, which holds its address.
    std::atomic<std::uint64_t> latest{2}; // a newer request exists
    CGraphData plan;
    GraphBuild build{*snapshot, plan, ondrava::CancelToken(&latest, 1, nullptr)};
    // 1 means given up and is different from the 0 of a finished drawing, which also covers the
    // empty drawing without a route below.
    EXPECT_EQ(ondrava::BuildPlanDrawing(build), 1);
    GraphRequest noRoute;
    CGraphData empty;
    GraphSnapshot none;
    GraphBuild nothing{none, empty, ondrava::CancelToken()};
    EXPECT_EQ(ondrava::BuildPlanDrawing(nothing), 0);
    EXPECT_EQ(empty.EntityCount(), 0);
}

// Damaged records: the builder skips what it cannot draw and never draws a number that is not finite.
void SetElementField(CRoute& route, int index, const std::function<void(ROAD_ELEMENT&)>& change) {
    // Works on a copy: the element is read, changed and written back over the same index. Going
    // through the route's own calls lets a case spoil one field and leave the others as they were.
    ROAD_ELEMENT element;
    route.GetElement(&element, index);
    change(element);
    route.SetElement(index, -1, element);
}

// Changes the second widening point, which starts at chainage 150 with a width of 5. The first one
// at 50 stays intact, so there is still a valid point to start from.
void SetWidening(CRoute& route, double mile, float value) {
    PLATE_CHANGE_POINT point;
    route.GetWidePlusPoint(&point, 1);
    point.Mile = mile;
    point.value = value;
    route.SetWidePlusPoint(1, -1, point);
}

TEST(PlanDrawing, DamagedRoutesDrawWhatTheyCan) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const float finf = std::numeric_limits<float>::infinity();
    struct Damage {
        const char* what;
        std::function<void(CRoute&)> apply;
    };
    // Besides NaN and infinity there are numbers that are finite but absurd. At one vertex a
    // metre, following the last element literally over a length of 1e9 would take a thousand
    // million vertices, so these cases also test that the work stays bounded.
    const Damage damages[] = {
        {"length NaN", [&](CRoute& r) { SetElementField(r, 1, [&](ROAD_ELEMENT& e) { e.Length = nan; }); }},
        {"length inf", [&](CRoute& r) { SetElementField(r, 1, [&](ROAD_ELEMENT& e) { e.Length = inf; }); }},
        {"length huge",
         [&](CRoute& r) { SetElementField(r, 1, [&](ROAD_ELEMENT& e) { e.Length = 1e300; }); }},
        {"last length 1e9",
         [&](CRoute& r) { SetElementField(r, 2, [&](ROAD_ELEMENT& e) { e.Length = 1e9; }); }},
        {"length negative",
         [&](CRoute& r) { SetElementField(r, 2, [&](ROAD_ELEMENT& e) { e.Length = -5; }); }},
        {"radius NaN",
         [&](CRoute& r) { SetElementField(r, 1, [&](ROAD_ELEMENT& e) { e.StartRadius = nan; }); }},
        {"radius inf",
         [&](CRoute& r) { SetElementField(r, 1, [&](ROAD_ELEMENT& e) { e.EndRadius = inf; }); }},
        {"radius huge",
         [&](CRoute& r) { SetElementField(r, 1, [&](ROAD_ELEMENT& e) { e.StartRadius = 1e300; }); }},
        {"radii 1e9",
         [&](CRoute& r) {
             SetElementField(r, 1, [&](ROAD_ELEMENT& e) { e.StartRadius = e.EndRadius = 1e9; });
         }},
        {"chainage NaN", [&](CRoute& r) { SetElementField(r, 1, [&](ROAD_ELEMENT& e) { e.Mile = nan; }); }},
        {"first chainage 1e9",
         [&](CRoute& r) { SetElementField(r, 0, [&](ROAD_ELEMENT& e) { e.Mile = 1e9; }); }},
        {"last chainage -1e9",
         [&](CRoute& r) { SetElementField(r, 2, [&](ROAD_ELEMENT& e) { e.Mile = -1e9; }); }},
        {"last chainage inf",
         [&](CRoute& r) { SetElementField(r, 2, [&](ROAD_ELEMENT& e) { e.Mile = inf; }); }},
        {"north inf", [&](CRoute& r) { SetElementField(r, 1, [&](ROAD_ELEMENT& e) { e.N = inf; }); }},
        {"east huge", [&](CRoute& r) { SetElementField(r, 0, [&](ROAD_ELEMENT& e) { e.E = 1e300; }); }},
        {"azimuth NaN", [&](CRoute& r) { SetElementField(r, 0, [&](ROAD_ELEMENT& e) { e.Azimuth = nan; }); }},
        {"widening at NaN", [&](CRoute& r) { SetWidening(r, nan, 5.0f); }},
        {"widening at 1e9", [&](CRoute& r) { SetWidening(r, 1e9, 5.0f); }},
        {"widening to inf", [&](CRoute& r) { SetWidening(r, 150, finf); }},
        {"widening to 1e9", [&](CRoute& r) { SetWidening(r, 150, 1e9f); }},
        {"plate width NaN",
         [&](CRoute& r) {
             TRANSECT_PLATE plate;
             r.GetTransect(&plate, 2);
             plate.Wide = std::numeric_limits<float>::quiet_NaN();
             r.SetRecord(RK_TRANSECTS, plate, 2);
         }},
        {"plate width 1e9",
         [&](CRoute& r) {
             TRANSECT_PLATE plate;
             r.GetTransect(&plate, 2);
             plate.Wide = 1e9f;
             r.SetRecord(RK_TRANSECTS, plate, 2);
         }},
        {"intersection point NaN",
         [&](CRoute& r) {
             JD_POINT point;
             r.GetJd(&point, 1, false);
             point.N = nan;
             EXPECT_EQ(r.SetJd(point, 1, -1), 1);
         }},
    };
    for (const Damage& damage : damages) {
        // A fresh route for each case, so one damage does not add to another. The straight, the
        // left-hand arc and the spiral have the indexes 0, 1 and 2 used in the table.
        CRoute route(nullptr);
        BuildElementRoute(route,
                          {PlanElement(100, 0, 0), PlanElement(80, -300, -300), PlanElement(120, 0, 400)},
                          3000000, 500000, 45, 0);
        AddTwoPlatesEachSide(route);
        route.AddRecord(RK_WIDE_PLUS_POINTS, Widening(50, 0, 3.75f));
        route.AddRecord(RK_WIDE_PLUS_POINTS, Widening(150, 0, 5.0f));
        JD_POINT jd{};
        jd.N = 3000000;
        jd.E = 500000;
        route.AddRecord(RK_JDS, jd);
        // Both intersection points are at the same place, so the tangent between them has no
        // length even before one is damaged.
        route.AddRecord(RK_JDS, jd);
        // Applied after the records are in place, as the cases address them by index, and before
        // the sorting, since some cases move a widening point along the route.
        damage.apply(route);
        route.SortWidePlusPoints();
        for (int switch1 : {1, 2}) {
            CGraphData plan;
            EXPECT_EQ(BuildPlanNow(PlanRequest(route, switch1, 1, 20), plan), 0) << damage.what;
            // Returning 0 with an empty drawing would pass the other checks, so something must be
            // drawn: one bad record may not cost the whole plan.
            EXPECT_GT(plan.EntityCount(), 0) << damage.what;
            // Takes a list of any entity kind. An extent result of 1 is what counts as finite
            // coordinates here, and it is required of each entity in the five lists.
            auto finite = [&](const auto& list) {
                for (const auto& entity : list) {
                    double x0, y0, x1, y1;
                    EXPECT_EQ(entity->GetExtent(&x0, &y0, &x1, &y1), 1) << damage.what;
                }
            };
            finite(plan.lines);
            finite(plan.plines);
            finite(plan.circles);
            finite(plan.arcs);
            finite(plan.texts);
        }
    }
}

} // namespace
