// The cross-section drawings: side-slope template steps, carriageway edge marks over the side modes,
// plates with their slope arrows and edge labels, the composed sections of the drawing modes, and the
// superelevation diagram, against coordinates worked by hand.

#include "drawing/cross_section_drawing.h"

#include "model/cross_section.h"
#include "platform/number_text.h"
#include "tests/drawing/drawing_fixture.h"
#include "tests/model/section_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

constexpr char kStandardSection[] = "\xB1\xEA\xD7\xBC\xBA\xE1\xB6\xCF\xC3\xE6"; // 标准横断面

struct Xy {
    double x, y;
};

// A builder run straight on the live route.
struct DirectBuild {
    explicit DirectBuild(const CRoute* route, int mode = DM_CROSS_SECTION) {
        GraphRequest request;
        request.currentRoute = const_cast<CRoute*>(route);
        snapshot = LiveGraphRequest(request, mode);
    }
    GraphSnapshot snapshot;
    CGraphData out;
    GraphBuild build{snapshot, out, CancelToken()};
};

// A drawing mode built from a snapshot with the program's builders.
int BuildMode(CRoute& route, int mode, CGraphData& out, GraphRequest request = {}) {
    request.currentRoute = &route;
    std::unique_ptr<GraphSnapshot> snapshot = FreezeGraphRequest(request, mode, 1);
    if (!snapshot) return -99;
    GraphBuild build{*snapshot, out, CancelToken()};
    return BuildDrawing(build, GraphBuilders::Standard());
}

int AddTemplate(CRoute& route, int type, const std::vector<SLOPE_FACTOR>& steps) {
    SIDE_SLOPE slope{};
    slope.Type = type;
    const int index = route.AddRecord(RK_SIDE_SLOPES, slope);
    for (const SLOPE_FACTOR& step : steps)
        route.AddRecord(RK_SLOPE_FACTORS, step, index);
    return index;
}

SLOPE_FACTOR Step(int type, float p1 = 0, float p2 = 0, float p3 = 0, float p4 = 0, float p5 = 0) {
    return SLOPE_FACTOR{type, p1, p2, p3, p4, p5};
}

bool Near(double a, double b) {
    return std::fabs(a - b) < 1e-6;
}

const CGraphData::CGraphText* TextAt(const CGraphData& out, Xy at) {
    for (const auto& text : out.texts)
        if (Near(text->x, at.x) && Near(text->y, at.y)) return text.get();
    return nullptr;
}

const CGraphData::CGraphLine* LineOf(const CGraphData& out, Xy a, Xy b) {
    for (const auto& line : out.lines)
        if (Near(line->x1, a.x) && Near(line->y1, a.y) && Near(line->x2, b.x) && Near(line->y2, b.y))
            return line.get();
    return nullptr;
}

std::vector<Xy> Vertices(const CGraphData::CGraphPline& pline) {
    std::vector<Xy> vertices;
    for (int i = 0; i < pline.VertexCount(); ++i)
        vertices.push_back({pline.vertices[3 * i], pline.vertices[3 * i + 1]});
    return vertices;
}

// ---- Side-slope template steps ----

TEST(SlopeFactors, StepsEndWhereWorkedByHand) {
    const struct Case {
        const char* name;
        int side;
        std::vector<SLOPE_FACTOR> steps;
        std::size_t lines;
        Xy end; // of the last line
        int colour;
    } cases[] = {
        {"platform 2 at 2 % to the left", 1, {Step(0, 2, 2)}, 1, {-2, 0.04}, 0x0000FF},
        {"fixed height 8 at 1.5 upward", 1, {Step(3, 8, 1.5f)}, 1, {-12, 8}, 0xFF00FF},
        {"fixed height 8 at -1.5 downward", 1, {Step(3, 8, -1.5f)}, 1, {-12, -8}, 0xFF00FF},
        {"rectangular ditch", 2, {Step(1, 0.5f, 0.4f, 0.6f)}, 3, {0.4, 0.1}, 0xFFFF00},
        {"trapezoidal ditch", 2, {Step(2, 0.6f, 0.6f, 0.4f, 0.6f, 0.6f)}, 3, {1.6, 0}, 0xFFFF00},
        {"free slope first ends the template", 2, {Step(4, 1.75f), Step(0, 5, 2)}, 1, {17.5, 10}, 0x00FF00},
        {"free slope downward to the left", 1, {Step(4, -1.5f)}, 1, {-15, -10}, 0x00FF00},
        {"an unknown step draws nothing", 2, {Step(9, 5, 5), Step(0, 1, 0)}, 1, {1, 0}, 0x0000FF},
        {"steps chain from the last end", 2, {Step(0, 2, -2), Step(3, 4, 1.5f)}, 2, {8, 3.96}, 0xFF00FF},
        {"any side but 1 is the right", 7, {Step(0, 2, 2)}, 1, {2, 0.04}, 0x0000FF},
    };
    for (const Case& c : cases) {
        CRoute route(nullptr);
        const int index = AddTemplate(route, 0, c.steps);
        DirectBuild run(&route, DM_SLOPE_FACTORS);
        EXPECT_EQ(DrawSlopeFactors(run.build, index, c.side, 0, 0), 0) << c.name;
        const auto& lines = run.out.lines;
        ASSERT_EQ(lines.size(), c.lines) << c.name;
        Xy at{0, 0};
        for (const auto& line : lines) {
            EXPECT_TRUE(Near(line->x1, at.x) && Near(line->y1, at.y)) << c.name << ": lines do not chain";
            EXPECT_EQ(line->layer, 10) << c.name;
            EXPECT_EQ(line->penWidth, 1) << c.name;
            EXPECT_EQ(line->penStyle, 0) << c.name;
            at = {line->x2, line->y2};
        }
        EXPECT_NEAR(at.x, c.end.x, 1e-6) << c.name;
        EXPECT_NEAR(at.y, c.end.y, 1e-6) << c.name;
        EXPECT_EQ(lines.back()->colour, c.colour) << c.name;
        EXPECT_EQ(run.out.EntityCount(), static_cast<int>(c.lines)) << c.name;
    }

    // The ditches by their corners: down the inner wall, along the bottom, up the back.
    CRoute route(nullptr);
    const int trapezoid = AddTemplate(route, 0, {Step(2, 0.6f, 0.6f, 0.4f, 0.6f, 0.6f)});
    DirectBuild run(&route);
    DrawSlopeFactors(run.build, trapezoid, 2, 1, 10);
    EXPECT_TRUE(LineOf(run.out, {10, 1}, {10.6, 0.4}));
    EXPECT_TRUE(LineOf(run.out, {10.6, 0.4}, {11, 0.4}));
    EXPECT_TRUE(LineOf(run.out, {11, 0.4}, {11.6, 1}));
    // A missing template draws nothing.
    DirectBuild none(&route);
    EXPECT_EQ(DrawSlopeFactors(none.build, -1, 1, 0, 0), 0);
    EXPECT_EQ(DrawSlopeFactors(none.build, 5, 1, 0, 0), 0);
    EXPECT_EQ(none.out.EntityCount(), 0);
}

// The slope-factor page: the dash-dot reference line, then the template on the right from (0, 0).
TEST(SlopeFactors, PageDrawsTheReferenceLineAndTheRecordsTemplate) {
    CRoute route(nullptr);
    AddTemplate(route, 0, {Step(0, 1, 0)});
    AddTemplate(route, 1, {Step(0, 2, 2), Step(4, 1.75f)});
    GraphRequest request;
    request.recordIndex = 1;
    CGraphData out;
    ASSERT_EQ(BuildMode(route, DM_SLOPE_FACTORS, out, request), 0);
    ASSERT_EQ(out.lines.size(), 3u);
    const auto& reference = *out.lines[0];
    EXPECT_TRUE(Near(reference.x1, 0) && Near(reference.y1, 2) && Near(reference.x2, 0) &&
                Near(reference.y2, -2));
    EXPECT_EQ(reference.penStyle, 3);
    EXPECT_EQ(reference.layer, 15);
    EXPECT_TRUE(LineOf(out, {0, 0}, {2, 0.04}));
    EXPECT_TRUE(LineOf(out, {2, 0.04}, {19.5, 10.04}));
}

// ---- Carriageway edge marks ----

// Straight 0-100, right arc R 300 100-200, straight 200-300, left arc R 300 300-400; grade 1 % from
// 100 at chainage 0; flat plates 5 wide on the left, 7 on the right; so the centre elevation is the
// grade line's.
void BuildLaneRoute(CRoute& route, int sideMode, float edgeWidth) {
    BuildElementRoute(route,
                      {PlanElement(100, 0, 0), PlanElement(100, 300, 300), PlanElement(100, 0, 0),
                       PlanElement(100, -300, -300)},
                      0, 0, 0, 0);
    AddPlate(route, {.direction = SS_LEFT, .wide = 5});
    AddPlate(route, {.direction = SS_RIGHT, .wide = 3});
    AddPlate(route, {.direction = SS_RIGHT, .wide = 4});
    AddGradePoint(route, 0, 100);
    AddGradePoint(route, 1000, 110);
    route.sideMode = sideMode;
    route.designLineOffset = edgeWidth;
}

constexpr double kNone = 1e9;

TEST(Lanes, EdgesFollowTheSideMode) {
    const struct Case {
        const char* name;
        int sideMode;
        float w;
        double station;
        double left, right; // mark x, kNone for none
    } cases[] = {
        {"mode 1: side widths plus w", 1, 0.5f, 50, -5.5, 7.5},
        {"mode 2 on a straight", 2, 0.5f, 50, -0.5, 0.5},
        {"mode 2 on a right curve", 2, 0.5f, 150, kNone, 0.5},
        {"mode 2 on a left curve", 2, 0.5f, 350, -0.5, kNone},
        {"mode 3 on a right curve", 3, 0.5f, 150, -0.5, kNone},
        {"mode 3 on a left curve", 3, 0.5f, 350, kNone, 0.5},
        {"mode 3 at a start within 0.001: the straight before", 3, 0.5f, 100.0005, -0.5, 0.5},
        {"mode 2 beyond the end: none found", 2, 0.5f, 450, -0.5, 0.5},
        {"mode 4", 4, 0.5f, 150, -0.5, kNone},
        {"mode 5", 5, 0.5f, 150, kNone, 0.5},
        {"mode 0", 0, 0.5f, 150, -0.5, 0.5},
        {"mode 9", 9, 0.5f, 150, -0.5, 0.5},
        {"w 0: the left mark only", 0, 0, 150, 0, kNone},
    };
    for (const Case& c : cases) {
        CRoute route(nullptr);
        BuildLaneRoute(route, c.sideMode, c.w);
        DirectBuild run(&route);
        EXPECT_EQ(DrawLanes(run.build, c.station, 0, 1e9), 0) << c.name;
        const double z = std::round((100 + c.station / 100) * 1e4) / 1e4; // elevations come to 4 decimals
        std::vector<double> marks;
        for (const auto& pline : run.out.plines) {
            const std::vector<Xy> v = Vertices(*pline);
            ASSERT_EQ(v.size(), 4u) << c.name;
            const double x = v[0].x;
            EXPECT_TRUE(Near(v[0].y, z) && Near(v[1].x, x + 0.4) && Near(v[1].y, z + 0.4) &&
                        Near(v[2].x, x - 0.4) && Near(v[2].y, z + 0.4) && Near(v[3].x, x) && Near(v[3].y, z))
                << c.name;
            EXPECT_EQ(pline->layer, 9) << c.name;
            const std::string label = FormatC("%4.3f", z);
            const CGraphData::CGraphText* text = TextAt(run.out, {x - 0.1 * label.size(), z + 0.5});
            ASSERT_TRUE(text) << c.name;
            EXPECT_EQ(text->text, label) << c.name;
            EXPECT_EQ(text->layer, 3) << c.name;
            EXPECT_FLOAT_EQ(text->height, 0.4f) << c.name;
            marks.push_back(x);
        }
        std::vector<double> expected;
        if (c.left != kNone) expected.push_back(c.left);
        if (c.right != kNone) expected.push_back(c.right);
        ASSERT_EQ(marks.size(), expected.size()) << c.name;
        for (std::size_t i = 0; i < marks.size(); ++i)
            EXPECT_NEAR(marks[i], expected[i], 1e-6) << c.name;
        EXPECT_EQ(run.out.texts.size(), marks.size()) << c.name;
    }

    // No station: marks at elevation 0 and no labels; a reference height moves them there.
    CRoute route(nullptr);
    BuildLaneRoute(route, 0, 0.5f);
    DirectBuild none(&route);
    DrawLanes(none.build, -1e9, 0, 1e9);
    ASSERT_EQ(none.out.plines.size(), 2u);
    EXPECT_EQ(none.out.plines[0]->vertices[1], 0.0);
    EXPECT_TRUE(none.out.texts.empty());
    DirectBuild shifted(&route);
    DrawLanes(shifted.build, 150, 10, 3);
    ASSERT_EQ(shifted.out.plines.size(), 2u);
    EXPECT_EQ(shifted.out.plines[0]->vertices[0], 9.5);
    EXPECT_EQ(shifted.out.plines[0]->vertices[1], 3.0);
    EXPECT_TRUE(TextAt(shifted.out, {9.5 - 0.7, 3.5}));
}

// ---- Plates ----

// The centre point and one plate of width `width` at `slope` on a side, as BuildSectionPoints gives
// them.
std::vector<COORDINATE> OnePlate(int side, double width, float slope, const char* name) {
    std::vector<COORDINATE> top(2);
    top[1].X = width * slope / 100;
    top[1].Y = side == SS_LEFT ? -width : width;
    top[1].Z = slope;
    std::strncpy(top[1].Name, name, sizeof top[1].Name);
    return top;
}

TEST(SectionPlates, ArrowsPointDownTheSlope) {
    // A plate 4 wide from the origin (0, 10): m = ±2, v = 10.1 + rise / 2, t = slope / 100.
    const struct Case {
        const char* name;
        int side;
        float slope;
        Xy shaftFrom, shaftTo, headFrom, headTo;
        const char* label;
    } cases[] = {
        {"left rising outward", 1, 2, {-3, 10.16}, {-1, 10.12}, {-1, 10.12}, {-1.3, 10.22}, "+2.00%"},
        {"left falling outward", 1, -2, {-3, 10.04}, {-1, 10.08}, {-3, 10.04}, {-2.7, 10.14}, "-2.00%"},
        {"right rising outward", 2, 2, {1, 10.12}, {3, 10.16}, {1, 10.12}, {1.3, 10.22}, "+2.00%"},
        {"right falling outward", 2, -2, {1, 10.08}, {3, 10.04}, {3, 10.04}, {2.7, 10.14}, "-2.00%"},
    };
    CRoute route(nullptr);
    AddGradePoint(route, 0, 123.456);
    for (const Case& c : cases) {
        DirectBuild run(&route);
        const std::vector<COORDINATE> top = OnePlate(c.side, 4, c.slope, "lane");
        double x = 0, y = 10;
        EXPECT_EQ(DrawSectionPlates(run.build, c.side, 0, top, {}, 500, &x, &y), 0) << c.name;
        const CGraphData::CGraphLine* shaft = LineOf(run.out, c.shaftFrom, c.shaftTo);
        const CGraphData::CGraphLine* head = LineOf(run.out, c.headFrom, c.headTo);
        ASSERT_TRUE(shaft && head) << c.name;
        EXPECT_EQ(shaft->layer, 3) << c.name;
        EXPECT_EQ(head->layer, 3) << c.name;
        const double m = c.side == SS_LEFT ? -2 : 2, v = 10.1 + 0.04 * c.slope / 2;
        const CGraphData::CGraphText* label = TextAt(run.out, {m - 0.5, v + 0.1});
        const CGraphData::CGraphText* name = TextAt(run.out, {m - 0.5, v - 0.65});
        ASSERT_TRUE(label && name) << c.name;
        EXPECT_EQ(label->text, c.label) << c.name;
        EXPECT_EQ(name->text, "lane") << c.name;
        // The edge: a tick up 2, its elevation (rise + centre elevation) and offset, turned 90.
        const double rise = 0.04 * c.slope;
        EXPECT_NEAR(x, 2 * m, 1e-12) << c.name;
        EXPECT_NEAR(y, 10 + rise, 1e-12) << c.name;
        EXPECT_TRUE(LineOf(run.out, {x, y}, {x, y + 2})) << c.name;
        const CGraphData::CGraphText* elevation = TextAt(run.out, {x - 0.05, y + 0.4});
        const CGraphData::CGraphText* offset = TextAt(run.out, {x + 0.45, y + 0.4});
        ASSERT_TRUE(elevation && offset) << c.name;
        EXPECT_EQ(elevation->text, FormatC("%6.3f", 123.456 + rise)) << c.name;
        EXPECT_EQ(offset->text, " 4.000") << c.name;
        EXPECT_EQ(elevation->angle, 90) << c.name;
        EXPECT_EQ(elevation->layer, 22) << c.name;
        // Three arrow and edge lines; the centre line only on the left.
        EXPECT_EQ(run.out.lines.size(), c.side == SS_LEFT ? 4u : 3u) << c.name;
    }
}

TEST(SectionPlates, NoArrowOnFlatOrNarrowPlatesAndNoEdgeWithoutWidth) {
    CRoute route(nullptr);
    AddGradePoint(route, 0, 50);
    const struct Case {
        const char* name;
        double width;
        float slope;
        bool edge;
    } cases[] = {
        {"flat plate", 4, 0, true},
        {"plate narrower than 0.001", 0.0009, 2, false},
        {"no plate", 0, 0, false},
    };
    for (const Case& c : cases) {
        DirectBuild run(&route);
        const std::vector<COORDINATE> top = OnePlate(SS_RIGHT, c.width, c.slope, "p");
        double x = 0, y = 1e9;
        DrawSectionPlates(run.build, SS_RIGHT, 1, top, top, 0, &x, &y);
        EXPECT_EQ(run.out.lines.size(), c.edge ? 1u : 0u) << c.name; // the edge tick only
        EXPECT_EQ(run.out.texts.size(), c.edge ? 2u : 0u) << c.name;
        // *y 1e9 is the design elevation.
        EXPECT_NEAR(y, 50 + c.width * c.slope / 100, 1e-9) << c.name;
        ASSERT_EQ(run.out.plines.size(), 2u) << c.name;
        EXPECT_EQ(run.out.plines[0]->colour, 0x0000FF);
        EXPECT_EQ(run.out.plines[0]->penWidth, 2);
        EXPECT_EQ(run.out.plines[0]->layer, 8);
        EXPECT_EQ(run.out.plines[1]->colour, 0xFFFF00);
        EXPECT_EQ(run.out.plines[1]->layer, 7);
    }

    // The left side carries the centre line and, with its label flag, the chainage or the standard
    // section's name.
    for (double chainage : {-1e9, 1234.5}) {
        DirectBuild run(&route);
        double x = 3, y = 7;
        DrawSectionPlates(run.build, SS_LEFT, 1, OnePlate(SS_LEFT, 4, 0, ""), {}, chainage, &x, &y);
        const CGraphData::CGraphLine* centre = LineOf(run.out, {3, 9}, {3, 5});
        ASSERT_TRUE(centre);
        EXPECT_EQ(centre->penStyle, 3);
        EXPECT_EQ(centre->layer, 15);
        const std::string text =
            chainage < 0 ? std::string(kStandardSection) : route.FormatChainage(chainage, 20, true);
        const CGraphData::CGraphText* label = TextAt(run.out, {3 - 0.15 * text.size(), 4});
        ASSERT_TRUE(label) << chainage;
        EXPECT_EQ(label->text, text);
        EXPECT_FLOAT_EQ(label->height, 0.6f);
    }
}

// ---- Composed sections ----

// The road plates both sides and a grade 1 % from 100 at 0, straight route 0 to 1000.
void BuildSectionRoute(CRoute& route) {
    BuildStraightRoute(route, 1000);
    for (std::int16_t side : {std::int16_t{SS_LEFT}, std::int16_t{SS_RIGHT}}) {
        AddPlate(
            route,
            {.direction = side, .wide = 3.75f, .slope = -2, .main = true, .thick = 0.5f, .name = "lane"});
        AddPlate(
            route,
            {.direction = side, .wide = 0.75f, .slope = -4, .curb = 0.2f, .thick = 0.25f, .name = "verge"});
    }
    AddGradePoint(route, 0, 100);
    AddGradePoint(route, 1000, 110);
}

TEST(CrossSection, EdgeElevationsAgreeWithTheDesignElevation) {
    CRoute route(nullptr);
    BuildSectionRoute(route);
    GraphRequest request;
    request.station = 250;
    CGraphData out;
    ASSERT_EQ(BuildMode(route, DM_CROSS_SECTION, out, request), 0);
    // One lane mark (edge width 0 marks the centre line once), top and bottom of each side.
    EXPECT_EQ(out.plines.size(), 5u);
    for (double offset : {-4.5, 4.5}) {
        double z = 0;
        route.ComputeDesignElevation(250, offset, &z, 0);
        const double y = 102.5 + 0.095; // -0.075 + 0.2 - 0.03 above the centre
        EXPECT_NEAR(z, y, 1e-4);
        const CGraphData::CGraphText* elevation = TextAt(out, {offset - 0.05, y + 0.4});
        ASSERT_TRUE(elevation) << offset;
        EXPECT_EQ(elevation->text, FormatC("%6.3f", z));
    }
    const std::string station = route.FormatChainage(250, 20, true);
    const CGraphData::CGraphText* label = TextAt(out, {-0.15 * station.size(), 102.5 - 3});
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, station);
    // Two arrows a side (lane and verge; shaft and head), the centre line and two edge ticks.
    EXPECT_EQ(out.lines.size(), 4u * 2u + 1u + 2u);

    // The standard section draws the stored plates at elevation 0; mode 23 with its switch off is
    // mode 22.
    CGraphData standard;
    ASSERT_EQ(BuildMode(route, DM_TRANSECT, standard), 0);
    EXPECT_TRUE(TextAt(standard, {-0.15 * 10, -3}));
    CGraphData superelevation;
    ASSERT_EQ(BuildMode(route, DM_SUPERELEVATION, superelevation, request), 0);
    ExpectSameLists(out, superelevation);
}

TEST(CrossSection, SlopeTemplatesStartAtTheEdges) {
    CRoute route(nullptr);
    BuildSectionRoute(route);
    const int fill = AddTemplate(route, 0, {Step(0, 1, 0)});
    const int cut = AddTemplate(route, 1, {Step(4, 1.5f)});
    SLOPE_DATA left{0, 0, fill, cut};
    SLOPE_DATA right{0, 0, -1, cut};
    route.AddRecord(RK_SLOPE_DATAS, left, 1);
    route.AddRecord(RK_SLOPE_DATAS, right, 2);
    GraphRequest request;
    request.station = 250;
    CGraphData out;
    ASSERT_EQ(BuildMode(route, DM_SLOPES, out, request), 0);
    const double y = 102.5 + 0.095;
    // Left: the fill platform and the cut's free slope, both from the edge; right: the cut only.
    EXPECT_TRUE(LineOf(out, {-4.5, y}, {-5.5, y}));
    EXPECT_TRUE(LineOf(out, {-4.5, y}, {-19.5, y + 10}));
    EXPECT_TRUE(LineOf(out, {4.5, y}, {19.5, y + 10}));
    int slopeLines = 0;
    for (const auto& line : out.lines)
        slopeLines += line->layer == 10;
    EXPECT_EQ(slopeLines, 3);

    // No station (1e9): the stored plates at elevation 0, without labels on the marks.
    request.station = 1e9;
    CGraphData standard;
    ASSERT_EQ(BuildMode(route, DM_SLOPES, standard, request), 0);
    EXPECT_TRUE(TextAt(standard, {-0.15 * 10, -3}));
    EXPECT_TRUE(LineOf(standard, {4.5, 0.095}, {19.5, 10.095}));
}

// ---- Superelevation diagram ----

TEST(Superelevation, LabelFromThePlusOnward) {
    const struct {
        const char* text;
        const char* label;
    } cases[] = {
        {"  K0+100.000", "+100.000"},
        {" +K1+050.000", "+050.000"}, // a repeated-zone mark is no '+' of the label
        {"K12", ""},
        {"+1", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SuperelevationChainageLabel(c.text), c.label) << c.text;
}

// Straight 0 to 1000; plate 0 on the left (main) goes from 2 % at 100 (mode 1) to 6 % at 112; plate 1
// on the right has no points and a slope of -2 %.
void BuildDiagramRoute(CRoute& route) {
    BuildStraightRoute(route, 1000);
    AddPlate(route, {.direction = SS_LEFT, .wide = 3.75f, .slope = 2, .main = true, .name = "lane"});
    AddPlate(route, {.direction = SS_RIGHT, .wide = 3.75f, .slope = -2, .name = "lane"});
    route.AddRecord(RK_SUPER_ELE_POINTS, ChangePoint(100, 0, 1, 2));
    route.AddRecord(RK_SUPER_ELE_POINTS, ChangePoint(112, 0, 0, 6));
    route.SortSuperElePoints();
}

TEST(Superelevation, BandsTransitionsAndLabels) {
    CRoute route(nullptr);
    BuildDiagramRoute(route);
    GraphRequest request;
    request.superelevationSwitch = 2;
    CGraphData out;
    ASSERT_EQ(BuildMode(route, DM_SUPERELEVATION, out, request), 0);

    // The first band at y 0: frame from the route start to its end, the zero line red.
    const CGraphData::CGraphLine* zero = LineOf(out, {0, 0}, {1000, 0});
    ASSERT_TRUE(zero);
    EXPECT_EQ(zero->colour, 0x0000FF);
    EXPECT_EQ(zero->layer, 29);
    EXPECT_TRUE(LineOf(out, {0, -10}, {0, 10}) && LineOf(out, {1000, -10}, {1000, 10}));
    // Flat at the first slope from the start, the 12 m cubic transition, then on to the end.
    EXPECT_TRUE(LineOf(out, {0, 2}, {100, 2}));
    ASSERT_EQ(out.plines.size(), 1u);
    const std::vector<Xy> v = Vertices(*out.plines[0]);
    ASSERT_EQ(v.size(), 4u);
    const Xy expected[] = {{100, 2}, {105, 3.5046}, {110, 5.7037}, {112, 6}};
    for (std::size_t i = 0; i < v.size(); ++i) {
        EXPECT_NEAR(v[i].x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(v[i].y, expected[i].y, 5e-5) << i;
    }
    const CGraphData::CGraphLine* tail = LineOf(out, {112, 6}, {1000, 6});
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->layer, 0);
    // Ticks, slope and chainage texts.
    EXPECT_TRUE(LineOf(out, {100, 0}, {100, 10}));
    const CGraphData::CGraphText* slope = TextAt(out, {112, 2.5});
    const CGraphData::CGraphText* chainage = TextAt(out, {114, 1.5});
    ASSERT_TRUE(slope && chainage);
    EXPECT_EQ(slope->text, "+6.0%");
    EXPECT_EQ(chainage->text, "+112.000");
    EXPECT_EQ(chainage->angle, 90);
    const CGraphData::CGraphText* name = TextAt(out, {-5, -6});
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text, "\xD7\xF3-lane");

    // The second band at y -25: one pass at the route start with the plate's own slope, downward.
    EXPECT_TRUE(LineOf(out, {0, -25}, {1000, -25}));
    EXPECT_TRUE(LineOf(out, {0, -25}, {0, -35}));
    const CGraphData::CGraphText* negative = TextAt(out, {0, -33});
    ASSERT_TRUE(negative);
    EXPECT_EQ(negative->text, "-2.0%");
    ASSERT_TRUE(TextAt(out, {2, -34}));
    EXPECT_EQ(TextAt(out, {2, -34})->text, "+000.000");
    EXPECT_EQ(TextAt(out, {-5, -31})->text, "\xD3\xD2-lane");
    EXPECT_TRUE(LineOf(out, {0, -27}, {1000, -27}));

    // Main plates only: the left band alone.
    request.superelevationSwitch = 1;
    CGraphData main;
    ASSERT_EQ(BuildMode(route, DM_SUPERELEVATION, main, request), 0);
    EXPECT_FALSE(LineOf(main, {0, -25}, {1000, -25}));
    EXPECT_TRUE(LineOf(main, {0, 0}, {1000, 0}));
}

// Without line elements the frame spans the superelevation points, not the 2e9 of missing chainages.
TEST(Superelevation, RouteWithoutElementsSpansItsPoints) {
    CRoute route(nullptr);
    AddPlate(route, {.direction = SS_LEFT, .wide = 3.75f, .slope = 2, .name = "a"});
    AddPlate(route, {.direction = SS_RIGHT, .wide = 3.75f, .slope = -2, .name = "b"});
    route.AddRecord(RK_SUPER_ELE_POINTS, ChangePoint(300, 0, 0, 4));
    route.AddRecord(RK_SUPER_ELE_POINTS, ChangePoint(100, 0, 1, 2));
    route.SortSuperElePoints();
    DirectBuild run(&route);
    ASSERT_EQ(DrawSuperelevationDiagram(run.build, 0), 0);
    EXPECT_TRUE(LineOf(run.out, {100, 0}, {300, 0}));
    EXPECT_TRUE(LineOf(run.out, {100, -25}, {300, -25}));
    EXPECT_TRUE(LineOf(run.out, {100, -25}, {100, -35})); // the pointless plate's pass at XS
    double x0, y0, x1, y1;
    ASSERT_GT(run.out.GetExtent(&x0, &y0, &x1, &y1), 0);
    EXPECT_GE(x0, 90);
    EXPECT_LE(x1, 310);

    // No points at all: the frame collapses onto 0.
    CRoute bare(nullptr);
    AddPlate(bare, {.direction = SS_LEFT, .wide = 3, .slope = 1});
    DirectBuild empty(&bare);
    ASSERT_EQ(DrawSuperelevationDiagram(empty.build, 0), 0);
    ASSERT_GT(empty.out.GetExtent(&x0, &y0, &x1, &y1), 0);
    EXPECT_GE(x0, -10);
    EXPECT_LE(x1, 10);
}

TEST(Superelevation, StopsOnceOvertakenAndSkipsDamagedSpans) {
    CRoute route(nullptr);
    BuildDiagramRoute(route);
    std::atomic<std::uint64_t> latest{2};
    GraphSnapshot snapshot = LiveGraphRequest(GraphRequest{}, DM_SUPERELEVATION);
    snapshot.route = &route;
    CGraphData out;
    GraphBuild build{snapshot, out, CancelToken(&latest, 1, nullptr)};
    EXPECT_EQ(DrawSuperelevationDiagram(build, 0), 1);
    EXPECT_EQ(out.EntityCount(), 0);

    // A transition over 1e9 m would need 2e8 samples: not drawn, the rest is.
    CRoute huge(nullptr);
    AddPlate(huge, {.direction = SS_LEFT, .wide = 3, .slope = 1});
    huge.AddRecord(RK_SUPER_ELE_POINTS, ChangePoint(0, 0, 1, 2));
    huge.AddRecord(RK_SUPER_ELE_POINTS, ChangePoint(1e9, 0, 0, 6));
    huge.SortSuperElePoints();
    DirectBuild run(&huge);
    EXPECT_EQ(DrawSuperelevationDiagram(run.build, 0), 0);
    EXPECT_TRUE(run.out.plines.empty());
    EXPECT_TRUE(LineOf(run.out, {1e9, 0}, {1e9, 10}));
}

// Damaged records (not numbers, values far out of range, runs past the points, templates that do not
// exist) draw what they can and every builder finishes.
TEST(DamagedRoute, EveryBuilderFinishes) {
    const double nan = std::nan("");
    const double huge = 1e300;
    for (double bad : {nan, huge, -huge}) {
        CRoute route(nullptr);
        route.alignmentMethod = 1;
        ROAD_ELEMENT element = PlanElement(bad, bad, -bad);
        element.Mile = bad;
        route.AddRecord(RK_SECTIONS, element);
        AddPlate(route, {.direction = SS_LEFT, .wide = 1e30f, .slope = 2, .main = true});
        AddPlate(route, {.direction = SS_RIGHT, .wide = 3, .slope = std::nanf(""), .name = "bad"});
        TRANSECT_PLATE past = MakePlate({.direction = SS_RIGHT, .wide = 1});
        past.FirstSuperElePoint = 5;
        past.LastSuperElePoint = 32000;
        route.AddRecord(RK_TRANSECTS, past);
        route.AddRecord(RK_SUPER_ELE_POINTS, ChangePoint(bad, 0, 1, 2));
        route.AddRecord(RK_SUPER_ELE_POINTS, ChangePoint(0, 0, 1, NarrowToFloat(bad)));
        route.AddRecord(RK_SUPER_ELE_POINTS, ChangePoint(-bad, 1, 1, 4));
        route.SortSuperElePoints();
        AddGradePoint(route, 0, bad);
        AddGradePoint(route, bad, 10, bad);
        const int steps = AddTemplate(route, 0,
                                      {Step(0, NarrowToFloat(bad), 2), Step(1, 1, NarrowToFloat(bad), 1),
                                       Step(2, 1, 1, 1, 1, 1), Step(3, 1, NarrowToFloat(bad)), Step(4, 1)});
        route.AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{bad, 1, steps, 7}, 1);
        route.AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{0, 0, -1, 65535}, 2);
        for (int sideMode : {1, 2, 3, 5}) {
            route.sideMode = sideMode;
            route.designLineOffset = NarrowToFloat(bad);
            for (double station : {0.0, bad, 1e9, -1e9}) {
                GraphRequest request;
                request.station = station;
                request.recordIndex = steps;
                request.superelevationSwitch = 2;
                for (int mode :
                     {DM_TRANSECT, DM_SLOPES, DM_SLOPE_FACTORS, DM_CROSS_SECTION, DM_SUPERELEVATION}) {
                    CGraphData out;
                    EXPECT_EQ(BuildMode(route, mode, out, request), 0)
                        << bad << " " << mode << " " << station;
                }
            }
        }
    }
}

} // namespace
