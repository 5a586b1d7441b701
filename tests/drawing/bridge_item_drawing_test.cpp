// Bridge items: the plan form on a straight route worked by hand, the outlines of a foundation model,
// the template form, the item tags and the in-place redraw of one item.

#include "drawing/bridge_item_drawing.h"

#include "tests/drawing/drawing_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace ondrava::test;
using ondrava::BridgeItemForm;
using ondrava::GraphBuild;

constexpr double kNear = 1e-9;

// Value-initialising the record zeroes every field not set here. Since strncpy is given one byte
// less than the array, the last byte stays zero and the name is terminated even when it is cut
// short.
BRIDGE Bridge(double mile, double length, double offset, int type = 0) {
    BRIDGE bridge{};
    std::strncpy(bridge.Name, "B", sizeof bridge.Name - 1);
    bridge.Mile = mile;
    bridge.Length = length;
    bridge.Offset = offset;
    bridge.Type = type;
    return bridge;
}

// The model number is narrowed to 16 bits, so 65535 is the largest that arrives unchanged and a
// negative int would wrap round to a large index.
BRIDGE_ITEM Item(const char* name, double mile, double angle, double distance, int model = 0) {
    BRIDGE_ITEM item{};
    std::strncpy(item.Name, name, sizeof item.Name - 1);
    item.Mile = mile;
    item.Angle = angle;
    item.Distance = distance;
    item.Model = static_cast<std::uint16_t>(model);
    return item;
}

// The type decides whether the plan form draws axis marks: the plan cases below expect them for
// type 0 and none for type 1.
BRIDGE_MODEL Model(int type) {
    BRIDGE_MODEL model{};
    std::strncpy(model.Name, "M", sizeof model.Name - 1);
    model.Type = type;
    return model;
}

// dx comes before dy here, but the template form draws a point at (dy, dx). A point given as 0, 4
// therefore appears at x = 4, y = 0. Type 0 is a pile and is the type whose diameter shows in the
// expected circles.
BRIDGE_AXIS Axis(const char* name, int type, double dx, double dy, double diameter = 0) {
    BRIDGE_AXIS axis{};
    std::strncpy(axis.Name, name, sizeof axis.Name - 1);
    axis.Type = type;
    axis.dx = dx;
    axis.dy = dy;
    axis.diameter = diameter;
    return axis;
}

// A straight route north, 0 to 300, with one bridge (made current) and its model 0 of `axes`.
void BuildBridgeRoute(CRoute& route, const BRIDGE& bridge, const std::vector<BRIDGE_ITEM>& items,
                      const std::vector<BRIDGE_AXIS>& axes, int modelType = 0) {
    // The order matters: the bridge must exist before it can be made current, and model 0 must
    // exist before axis points are added to it. The item and model calls name no bridge, so the
    // current one is set before them.
    BuildStraightRoute(route, 300);
    route.AddRecord(RK_BRIDGES, bridge);
    route.SetCurrentBridge(0);
    route.AddRecord(RK_BRIDGE_MODELS, Model(modelType));
    for (const BRIDGE_ITEM& item : items)
        route.AddRecord(RK_BRIDGE_ITEMS, item);
    // The points keep the order of the vector, and outlines are formed from neighbouring points,
    // so reordering them changes what is drawn. The final 0 is the model that owns them.
    for (const BRIDGE_AXIS& axis : axes)
        route.AddRecord(RK_BRIDGE_AXES, axis, 0);
}

// Calls the item drawing directly instead of going through BuildDrawing, so `form` alone selects
// what is drawn although the snapshot has the plan mode in both cases. `index` is an item of the
// current bridge for Plan and a model for Template. The result is 0 for a finished drawing,
// including one with nothing to draw.
int Draw(const CRoute& route, int index, BridgeItemForm form, CGraphData& out) {
    GraphRequest request;
    // The request holds a non-const route pointer, hence the cast.
    request.currentRoute = const_cast<CRoute*>(&route);
    const GraphSnapshot snapshot = ondrava::LiveGraphRequest(request, ondrava::DM_BRIDGE_PLAN);
    GraphBuild build{snapshot, out, ondrava::CancelToken()};
    return ondrava::DrawBridgeItem(build, index, form);
}

// Each entity as one line of text (kind, attributes, coordinates to 1e-9), in list order.
std::vector<std::string> Describe(const CGraphData& out, int tag) {
    // The lines are grouped by kind (points, lines, polylines, circles, texts), and list order
    // holds only within a kind. Expected lists must be written in that grouping, not in the order
    // of drawing.
    std::vector<std::string> lines;
    char buffer[512];
    // All the helpers write to the one buffer, but each returns its own string copy. That keeps an
    // expression such as head + num + num correct whatever order its calls are evaluated in.
    auto head = [&](const char* kind, const CGraphData::CGraphBase& e) {
        std::snprintf(buffer, sizeof buffer, "%s c%06X w%d s%d l%d", kind, static_cast<unsigned>(e.colour),
                      e.penWidth, e.penStyle, e.layer);
        return std::string(buffer);
    };
    auto num = [&](double v) {
        // 5e-10 is half a unit of the ninth decimal. Smaller values become plain zero, so that
        // -1e-12 prints as 0.000000000 and not as -0.000000000, which would fail the text
        // comparison.
        std::snprintf(buffer, sizeof buffer, " %.9f", std::fabs(v) < 5e-10 ? 0.0 : v);
        return std::string(buffer);
    };
    auto size = [&](float v) { // text sizes are floats
        // Six significant digits hide the float's rounding: 0.6f widened to double is about
        // 0.60000002 but prints as 0.6.
        std::snprintf(buffer, sizeof buffer, " %g", static_cast<double>(v));
        return std::string(buffer);
    };
    for (const auto& p : out.points)
        if (p->tag == tag) lines.push_back(head("point", *p) + num(p->x) + num(p->y) + num(p->size));
    for (const auto& l : out.lines)
        if (l->tag == tag)
            lines.push_back(head("line", *l) + num(l->x1) + num(l->y1) + num(l->x2) + num(l->y2));
    for (const auto& pl : out.plines)
        if (pl->tag == tag) {
            std::string text = head("pline", *pl);
            // Each vertex takes three numbers in the array; the first two are printed and the
            // third is left out of the comparison.
            for (int i = 0; i < pl->VertexCount(); ++i)
                text += num(pl->vertices[3 * i]) + num(pl->vertices[3 * i + 1]);
            lines.push_back(text);
        }
    for (const auto& c : out.circles)
        if (c->tag == tag) lines.push_back(head("circle", *c) + num(c->cx) + num(c->cy) + num(c->r));
    for (const auto& t : out.texts)
        if (t->tag == tag)
            lines.push_back(head("text", *t) + " " + t->text + num(t->x) + num(t->y) + num(t->angle) +
                            size(t->height) + size(t->charWidth));
    return lines;
}

// Plan form on a straight route north: connection lines only for a bridge offset or item distance;
// the axis marks about the offset point; no marks for a model of absolute coordinates.
TEST(BridgeItemDrawing, PlanFormOnAStraightRoute) {
    struct Case {
        const char* name;
        double offset, distance;
        int modelType;
        int connections;               // lines on layer 26
        std::vector<std::string> want; // every entity (empty: not compared); all carry item 0's tag
    };
    const char* chainage = "  K0+100.000";
    // The label stands at the right end of the cross line and half a unit below it: marks centred
    // on x = 0 reach 15, giving (15, 99.5), and marks centred on x = 5 give (20, 99.5).
    auto label = [&](double x, double y) {
        char text[160];
        std::snprintf(text, sizeof text, "text c000000 w1 s1 l3 P1(%s) %.9f %.9f 360.000000000 1 0.5",
                      chainage, x, y);
        return std::string(text);
    };
    // Chainage 100 on this route is the point (0, 100). Offset 2 moves it to x = 2 and distance 3
    // on to x = 5, so the marks run from y = 90 to 110 and from x = -10 to 20. The short stroke at
    // the tip has length 1 at 15 degrees: sin 15 = 0.2588 across and 110 - cos 15 = 109.0341 up.
    const Case cases[] = {
        {"on the centre line",
         0,
         0,
         0,
         0,
         {"line cFF0000 w1 s0 l6 0.000000000 90.000000000 0.000000000 110.000000000",
          "line cFF0000 w1 s0 l6 0.000000000 110.000000000 0.258819045 109.034074174",
          "line c000000 w1 s3 l6 0.000000000 90.000000000 0.000000000 110.000000000",
          "line c000000 w1 s3 l6 -15.000000000 100.000000000 15.000000000 100.000000000", label(15, 99.5)}},
        {"bridge offset 2 and item distance 3",
         2,
         3,
         0,
         2,
         {"line c0000FF w1 s0 l26 0.000000000 100.000000000 2.000000000 100.000000000",
          "line c0000FF w1 s0 l26 5.000000000 100.000000000 2.000000000 100.000000000",
          "line cFF0000 w1 s0 l6 5.000000000 90.000000000 5.000000000 110.000000000",
          "line cFF0000 w1 s0 l6 5.000000000 110.000000000 5.258819045 109.034074174",
          "line c000000 w1 s3 l6 5.000000000 90.000000000 5.000000000 110.000000000",
          "line c000000 w1 s3 l6 -10.000000000 100.000000000 20.000000000 100.000000000", label(20, 99.5)}},
        {"offset and distance at the threshold draw no connection", 0.001, -0.001, 0, 0, {}},
        {"model of absolute coordinates: no axis marks",
         2,
         0,
         1,
         1,
         {"line c0000FF w1 s0 l26 0.000000000 100.000000000 2.000000000 100.000000000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRoute route(nullptr);
        BuildBridgeRoute(route, Bridge(50, 100, c.offset), {Item("P1", 100, 90, c.distance)}, {},
                         c.modelType);
        CGraphData out;
        ASSERT_EQ(Draw(route, 0, BridgeItemForm::Plan, out), 0);
        const std::vector<std::string> got = Describe(out, ondrava::BridgeItemTag(0, 0));
        // Counts over the whole drawing and not over the tagged lines, so it also covers the
        // threshold case, which has no expected list.
        EXPECT_EQ(static_cast<int>(std::count_if(out.lines.begin(), out.lines.end(),
                                                 [](const auto& line) { return line->layer == 26; })),
                  c.connections);
        EXPECT_EQ(static_cast<int>(got.size()), out.EntityCount()); // nothing without the tag
        if (!c.want.empty()) {
            EXPECT_EQ(got, c.want);
        }
    }
}

// Template form: the model at (dy, dx); consecutive points of a non-zero type form an outline,
// closed and drawn from 2 points on; a pile of no diameter is 2 across with a cross of 1.4.
TEST(BridgeItemDrawing, OutlinesPilesAndTemplateAxes) {
    CRoute route(nullptr);
    // The order of the points sets the runs: Z1 ends the run A, B, C, and the change of type
    // separates Q1 from Q2 and Q3. Q1 is thus a single point without an outline, although types 2
    // and 5 share layer 4.
    BuildBridgeRoute(route, Bridge(50, 100, 0), {},
                     {Axis("A", 1, 0, 0), Axis("B", 1, 0, 4), Axis("C", 1, 3, 4), Axis("Z1", 0, 1, 1),
                      Axis("D", 1, 5, 5), Axis("F1", 3, 6, 0), Axis("F2", 3, 6, 2), Axis("Q1", 2, 7, 0),
                      Axis("Q2", 5, 7, 1), Axis("Q3", 5, 8, 1), Axis("Z2", 0, 9, 9, 1.5)});
    CGraphData out;
    ASSERT_EQ(Draw(route, 0, BridgeItemForm::Template, out), 0);
    // Template entities carry tag 1 and not an item tag, as a model belongs to no single item.
    const std::vector<std::string> got = Describe(out, 1);
    // The cross arms are 1.4 times the radius: Z1 at (1, 1) with radius 1 runs from -0.4 to 2.4,
    // and Z2 at (9, 9) with radius 0.75 has arms of 1.05, from 7.95 to 10.05. Point names sit 0.3
    // right of and 0.3 below their point.
    const std::vector<std::string> want = {
        "point c0000FF w1 s1 l26 0.000000000 0.000000000 4.000000000",
        "point c0000FF w1 s1 l26 4.000000000 0.000000000 4.000000000",
        "point c0000FF w1 s1 l26 4.000000000 3.000000000 4.000000000",
        "point c0000FF w1 s1 l26 5.000000000 5.000000000 4.000000000",
        "point c0000FF w1 s1 l27 0.000000000 6.000000000 4.000000000",
        "point c0000FF w1 s1 l27 2.000000000 6.000000000 4.000000000",
        "point c0000FF w1 s1 l4 0.000000000 7.000000000 4.000000000",
        "point c0000FF w1 s1 l4 1.000000000 7.000000000 4.000000000",
        "point c0000FF w1 s1 l4 1.000000000 8.000000000 4.000000000",
        "line cFF00FF w1 s0 l5 -0.400000000 1.000000000 2.400000000 1.000000000",
        "line cFF00FF w1 s0 l5 1.000000000 -0.400000000 1.000000000 2.400000000",
        "line cFF00FF w1 s0 l5 7.950000000 9.000000000 10.050000000 9.000000000",
        "line cFF00FF w1 s0 l5 9.000000000 7.950000000 9.000000000 10.050000000",
        "line c000000 w1 s3 l6 0.000000000 -10.000000000 0.000000000 10.000000000",
        "line c000000 w1 s3 l6 -15.000000000 0.000000000 15.000000000 0.000000000",
        // A, B, C closed when the pile breaks the run; D alone is no outline; F1-F2 a foundation;
        // Q1 and then Q2-Q3 two pier bodies (the types differ).
        "pline c00FF00 w2 s0 l26 0.000000000 0.000000000 4.000000000 0.000000000 4.000000000 3.000000000 "
        "0.000000000 0.000000000",
        "pline cFFFF00 w2 s0 l27 0.000000000 6.000000000 2.000000000 6.000000000 0.000000000 6.000000000",
        "pline cFF0000 w2 s0 l4 1.000000000 7.000000000 1.000000000 8.000000000 1.000000000 7.000000000",
        "circle cFF00FF w1 s0 l5 1.000000000 1.000000000 1.000000000",
        "circle cFF00FF w1 s0 l5 9.000000000 9.000000000 0.750000000",
        "text c000000 w1 s1 l26 A 0.300000000 -0.300000000 0.000000000 0.6 0.3",
        "text c000000 w1 s1 l26 B 4.300000000 -0.300000000 0.000000000 0.6 0.3",
        "text c000000 w1 s1 l26 C 4.300000000 2.700000000 0.000000000 0.6 0.3",
        "text c000000 w1 s1 l5 Z1 1.300000000 0.700000000 0.000000000 0.6 0.3",
        "text c000000 w1 s1 l26 D 5.300000000 4.700000000 0.000000000 0.6 0.3",
        "text c000000 w1 s1 l27 F1 0.300000000 5.700000000 0.000000000 0.6 0.3",
        "text c000000 w1 s1 l27 F2 2.300000000 5.700000000 0.000000000 0.6 0.3",
        "text c000000 w1 s1 l4 Q1 0.300000000 6.700000000 0.000000000 0.6 0.3",
        "text c000000 w1 s1 l4 Q2 1.300000000 6.700000000 0.000000000 0.6 0.3",
        "text c000000 w1 s1 l4 Q3 1.300000000 7.700000000 0.000000000 0.6 0.3",
        "text c000000 w1 s1 l5 Z2 9.300000000 8.700000000 0.000000000 0.6 0.3",
        "text c000000 w1 s1 l6 X -0.300000000 10.000000000 0.000000000 0.8 0.6",
        "text c000000 w1 s1 l6 Y 15.000000000 -0.400000000 0.000000000 0.8 0.6",
    };
    EXPECT_EQ(got, want);
    // Equal totals show that no entity was drawn under a tag other than 1.
    EXPECT_EQ(out.EntityCount(), static_cast<int>(want.size()));

    // A negative model index draws nothing; a model without points only the axis cross.
    CGraphData none;
    EXPECT_EQ(Draw(route, -1, BridgeItemForm::Template, none), 0);
    EXPECT_EQ(none.EntityCount(), 0);
    CGraphData bare;
    // Index 7 is past the only model and is not an error. The four entities are the two axis lines
    // and the letters X and Y.
    EXPECT_EQ(Draw(route, 7, BridgeItemForm::Template, bare), 0);
    EXPECT_EQ(bare.EntityCount(), 4);
}

// Three bridges, the third current, four items each: mode 5 draws every item of the current bridge,
// each entity tagged with its item; a mode-13 redraw of one item gives back exactly its part.
TEST(BridgeItemDrawing, ItemTagsAndInPlaceRedraw) {
    CRoute route(nullptr);
    BuildStraightRoute(route, 300);
    // The bridges lie at 40, 120 and 200. Giving them equal offsets and lengths leaves the tag and
    // the chainage to tell which one was drawn.
    for (int b = 0; b < 3; ++b)
        route.AddRecord(RK_BRIDGES, Bridge(40.0 + 80 * b, 60, 1.5));
    // Set before the items are added, because those calls name no bridge; the tags checked below
    // expect the items under bridge 2.
    route.SetCurrentBridge(2);
    route.AddRecord(RK_BRIDGE_MODELS, Model(0));
    // The temporary string lives until the end of the statement and Item copies the name, so the
    // c_str() pointer does not dangle.
    for (int i = 0; i < 4; ++i)
        route.AddRecord(RK_BRIDGE_ITEMS, Item(("P" + std::to_string(i)).c_str(), 200.0 + 10 * i, 80, 2));
    for (const BRIDGE_AXIS& axis :
         {Axis("A", 1, -1, -3), Axis("B", 1, 1, -3), Axis("C", 1, 1, 3), Axis("Z", 0, 0, 0)})
        route.AddRecord(RK_BRIDGE_AXES, axis, 0);

    GraphRequest request;
    request.currentRoute = &route;
    std::unique_ptr<GraphSnapshot> snapshot =
        ondrava::FreezeGraphRequest(request, ondrava::DM_BRIDGE_PLAN, 1);
    ASSERT_TRUE(snapshot);
    CGraphData out;
    GraphBuild build{*snapshot, out, ondrava::CancelToken()};
    ASSERT_EQ(ondrava::BuildDrawing(build, ondrava::GraphBuilders::Standard()), 0);

    // Bridge 2 stands in the bits from 16 up and item 3 in the low 16 bits, over the constant
    // 0x40000000.
    EXPECT_EQ(ondrava::BridgeItemTag(2, 3), 0x40020003);
    int total = 0;
    std::vector<std::vector<std::string>> parts;
    for (int i = 0; i < 4; ++i) {
        parts.push_back(Describe(out, ondrava::BridgeItemTag(2, i)));
        total += static_cast<int>(parts.back().size());
    }
    // An entity has one tag and so falls in one part at most; the sum matches only if none lies
    // outside the four items.
    EXPECT_EQ(total, out.EntityCount()); // every entity carries an item's tag
    // 3 corner markers, a pile, its cross, 4 names, 1 outline, 2 connection lines, 5 axis marks and
    // the label.
    EXPECT_EQ(parts[3].size(), 3u + 1 + 2 + 4 + 1 + 2 + 4 + 1);
    int labels = 0;
    for (const auto& text : out.texts)
        if (text->tag == 0x40020003 && text->text == "P3(  K0+230.000)") ++labels;
    EXPECT_EQ(labels, 1);

    // The redraw goes into the same `out`, which is not cleared. The item's old entities must be
    // removed first, or the total would grow with each pass. The first and last items are tried.
    for (int i : {0, 3}) {
        request.recordIndex = i;
        const GraphSnapshot live = ondrava::LiveGraphRequest(request, ondrava::DM_BRIDGE_ITEM_UPDATE);
        GraphBuild update{live, out, ondrava::CancelToken()};
        ASSERT_EQ(ondrava::BuildDrawing(update, ondrava::GraphBuilders::Standard()), 0);
        // The items that were not redrawn are compared too, so a removal that took a neighbour's
        // entities would show. Describe filters by tag, so a redrawn item may move to the end of
        // the lists without failing.
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(Describe(out, ondrava::BridgeItemTag(2, j)), parts[static_cast<std::size_t>(j)])
                << i << " " << j;
        EXPECT_EQ(out.EntityCount(), total);
    }
}

TEST(BridgeItemDrawing, MissingItemDamagedRecordsAndCancelledBuild) {
    CRoute route(nullptr);
    BuildBridgeRoute(route, Bridge(50, 100, 2), {Item("P1", 100, 90, 3)},
                     {Axis("A", 1, 0, 0), Axis("B", 1, 1, 0)});
    CGraphData out;
    // The bridge has one item, so 5 and -1 are both outside the list; the result is still 0.
    EXPECT_EQ(Draw(route, 5, BridgeItemForm::Plan, out), 0);
    EXPECT_EQ(Draw(route, -1, BridgeItemForm::Plan, out), 0);
    EXPECT_EQ(out.EntityCount(), 0);

    // Damaged records: an item whose model is missing keeps its marks; points that are no number
    // draw without fault.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CRoute damaged(nullptr);
    // Only model 0 exists, so 65535 points at none. The bad values reach every stage: the bridge
    // offset, the item's angle, distance and chainage, a point's coordinate and the pile's
    // diameter, with 1e300 as a finite but huge coordinate.
    BuildBridgeRoute(damaged, Bridge(50, 100, nan),
                     {Item("P1", 100, nan, nan, 65535), Item("P2", nan, 90, 3)},
                     {Axis("A", 1, nan, 0), Axis("B", 1, 1e300, 0), Axis("Z", 0, 0, 0, nan)});
    // Only the result is checked here, not what was drawn.
    for (int item : {0, 1}) {
        CGraphData drawn;
        EXPECT_EQ(Draw(damaged, item, BridgeItemForm::Plan, drawn), 0);
    }
    CGraphData modelOnly;
    EXPECT_EQ(Draw(damaged, 0, BridgeItemForm::Template, modelOnly), 0);
    // Must stop the test on failure, because the next check reads element 0.
    ASSERT_EQ(modelOnly.circles.size(), 1u);
    // NaN makes every ordered comparison false, so a test such as diameter <= 0 alone would not
    // catch it and the radius would become NaN.
    EXPECT_EQ(modelOnly.circles[0]->r, 1.0); // a diameter that is no number is taken as 2

    GraphRequest request;
    request.currentRoute = &route;
    const GraphSnapshot snapshot = ondrava::LiveGraphRequest(request, ondrava::DM_BRIDGE_PLAN);
    // The token below is given number 1 and a pointer to this counter, which already stands at 2,
    // so the build is out of date before it starts. The counter has to outlive the tokens that
    // point to it.
    std::atomic<std::uint64_t> latest{2}; // a newer request exists
    for (BridgeItemForm form : {BridgeItemForm::Plan, BridgeItemForm::Template}) {
        CGraphData cancelled;
        GraphBuild build{snapshot, cancelled, ondrava::CancelToken(&latest, 1, nullptr)};
        // Result 1 distinguishes a cancelled build from an empty but finished one, which gives 0.
        // The drawing must be empty as well, so cancelling has to be noticed before the first
        // entity is added.
        EXPECT_EQ(ondrava::DrawBridgeItem(build, 0, form), 1);
        EXPECT_EQ(cancelled.EntityCount(), 0);
    }
}

} // namespace
