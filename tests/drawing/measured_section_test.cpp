// The measured sections: a surveyed tunnel section's ticks, labels and statistics, and a measured
// cross section's slopes, stakes, ground and summary, against coordinates worked by hand; the
// stacking of a whole file; and builds that read only their snapshot.

#include "drawing/measured_section.h"

#include "files/section_file.h"
#include "model/section_earthwork.h"
#include "tests/drawing/drawing_fixture.h"
#include "tests/model/section_fixture.h"
#include "tests/model/structure_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

const double kHalfRoot3 = std::sqrt(3.0) / 2.0;

// GBK labels.
const std::string kDesignArea = "\xC9\xE8\xBC\xC6\xB6\xCF\xC3\xE6\xC3\xE6\xBB\xFD:";   // 设计断面面积:
// Written as escapes, the bytes do not depend on the encoding of the source. A hex escape takes in
// each hex digit that follows it, so the colon after the last byte also ends the escape; a digit
// or a letter from A to F there would be swallowed.
const std::string kMeasuredArea = "\xCA\xB5\xB2\xE2\xB6\xCF\xC3\xE6\xC3\xE6\xBB\xFD:"; // 实测断面面积:
const std::string kOverBreakArea = "\xB3\xAC\xCD\xDA\xC3\xE6\xBB\xFD:";                 // 超挖面积:
const std::string kUnderBreakArea = "\xC7\xB7\xCD\xDA\xC3\xE6\xBB\xFD:";                // 欠挖面积:
const std::string kMaxOverBreak = "\xD7\xEE\xB4\xF3\xB3\xAC\xCD\xDA:";                  // 最大超挖:
const std::string kMaxUnderBreak = "\xD7\xEE\xB4\xF3\xC7\xB7\xCD\xDA:";                 // 最大欠挖:
const std::string kMeanOverBreak = "\xC6\xBD\xBE\xF9\xB3\xAC\xCD\xDA:";                 // 平均超挖:
const std::string kMeanUnderBreak = "\xC6\xBD\xBE\xF9\xC7\xB7\xCD\xDA:";                // 平均欠挖:
const std::string kLeftWidth = "\xD7\xF3\xB1\xDF\xBF\xED\xB6\xC8:";                     // 左边宽度:
const std::string kCutArea = "\xCD\xDA\xB7\xBD\xC3\xE6\xBB\xFD:";                       // 挖方面积:
const std::string kRightWidth = "\xD3\xD2\xB1\xDF\xBF\xED\xB6\xC8:";                    // 右边宽度:
const std::string kFillArea = "\xCC\xEE\xB7\xBD\xC3\xE6\xBB\xFD:";                      // 填方面积:

// An absolute tolerance, meant for coordinates of tens of units. A NaN on either side makes the
// comparison false, so a coordinate that is not a number counts as misplaced instead of slipping
// through.
bool Near(double a, double b) {
    return std::fabs(a - b) < 1e-7;
}

struct Xy {
    double x, y;
};

// Lets a test call one section's drawing function directly, without a file or a frozen request,
// and then look up what was drawn by layer. Whatever goes in through the constructor must outlive
// the canvas, because the route is held by pointer.
struct Canvas {
    explicit Canvas(const CRoute* route = nullptr, int mode = DM_SECTION_MEASURED) {
        snapshot.mode = mode;
        snapshot.route = route;
    }
    GraphSnapshot snapshot;
    CGraphData out;
    // Declared last because it is initialised from the two members above it. The constructor's
    // body sets the mode and route after this initialiser has run, so they reach the drawing
    // through a build that refers to the snapshot; one that copied it would see neither.
    GraphBuild build{snapshot, out};

    // The pointers keep the order of drawing, which the tests rely on when they index them, and
    // stay owned by the output list. They remain valid after the returned vector is gone, so
    // indexing a temporary result and dereferencing the element is fine.
    std::vector<const CGraphData::CGraphLine*> Lines(int layer) const {
        std::vector<const CGraphData::CGraphLine*> found;
        for (const auto& line : out.lines)
            if (line->layer == layer) found.push_back(line.get());
        return found;
    }
    std::vector<const CGraphData::CGraphPline*> Plines(int layer) const {
        std::vector<const CGraphData::CGraphPline*> found;
        for (const auto& pline : out.plines)
            if (pline->layer == layer) found.push_back(pline.get());
        return found;
    }
    // Counts texts, lines and polylines; arcs and circles are left out. Its main use is to show
    // that a layer is empty, for which a filter on one kind of entity would not be enough.
    int Count(int layer) const {
        int n = 0;
        for (const auto& t : out.texts)
            n += t->layer == layer;
        return n + static_cast<int>(Lines(layer).size() + Plines(layer).size());
    }
};

// An expected text with its attributes. The angle is in degrees and compared as stored, so 390
// does not match 30. The height is compared exactly as a float, hence the f suffix in the tables.
struct Label {
    std::string text;
    Xy at;
    int layer;
    double angle;
    float height;
};

// Each label is drawn at its place (the same text may stand elsewhere too).
void ExpectLabels(const Canvas& c, const std::vector<Label>& labels) {
    for (const Label& l : labels) {
        const CGraphData::CGraphText* t = nullptr;
        // Collects the positions where the same text was found, so that a failure tells a
        // misplaced label from one that was not drawn: in the second case the list is empty.
        std::string seen;
        for (const auto& text : c.out.texts) {
            if (text->text != l.text) continue;
            if (Near(text->x, l.at.x) && Near(text->y, l.at.y)) t = text.get();
            seen += " (" + std::to_string(text->x) + ", " + std::to_string(text->y) + ")";
        }
        // A failed assertion here leaves this helper but not the test that called it: the labels
        // after the missing one go unchecked, while the caller's later checks still run. It also
        // keeps the null pointer from being used below.
        ASSERT_NE(t, nullptr) << l.text << " not at its place; seen at" << seen;
        EXPECT_EQ(t->layer, l.layer) << l.text;
        EXPECT_NEAR(t->angle, l.angle, 1e-7) << l.text;
        EXPECT_EQ(t->height, l.height) << l.text;
    }
}

std::vector<Xy> Vertices(const CGraphData::CGraphPline& pline) {
    std::vector<Xy> vertices;
    // Vertices lie flat with three numbers each, so vertex i starts at 3 * i; the third number is
    // not looked at in these tests.
    for (int i = 0; i < pline.VertexCount(); ++i)
        vertices.push_back({pline.vertices[3 * i], pline.vertices[3 * i + 1]});
    return vertices;
}

void ExpectVertices(const CGraphData::CGraphPline& pline, const std::vector<Xy>& expected, const std::string& what) {
    const std::vector<Xy> v = Vertices(pline);
    // Stops before the loop when the counts differ, as the loop indexes both lists with the same
    // i.
    ASSERT_EQ(v.size(), expected.size()) << what;
    for (std::size_t i = 0; i < v.size(); ++i)
        EXPECT_TRUE(Near(v[i].x, expected[i].x) && Near(v[i].y, expected[i].y))
            << what << " " << i << ": " << v[i].x << ", " << v[i].y;
}

// The direction matters: the same line with its ends swapped fails. The tick and outline checks
// use this to pin down which point each line starts from.
void ExpectLine(const CGraphData::CGraphLine& l, Xy a, Xy b, const std::string& what) {
    EXPECT_TRUE(Near(l.x1, a.x) && Near(l.y1, a.y) && Near(l.x2, b.x) && Near(l.y2, b.y))
        << what << ": (" << l.x1 << ", " << l.y1 << ")-(" << l.x2 << ", " << l.y2 << ")";
}

// ---- Tunnel sections ----

TUNNEL_MEASURED_POINT TunnelPoint(const char* name, double offset, double height, double radialBreak,
                                  double direction) {
    TUNNEL_MEASURED_POINT point;
    // Copies without a length check, so the name and its terminator must fit the array in the
    // record; the names in these tests have two characters or none.
    std::strcpy(point.name, name);
    point.sectionOffset = offset;
    point.sectionHeight = height;
    point.radialBreak = radialBreak;
    point.furtherValue = direction;
    return point;
}

// The semicircle of radius 5 with its design line 1.5 left of the tunnel's centre, and three points:
// an over-break of 0.125 at direction 300, an under-break of 0.05 at 60, and one without a value.
TUNNEL_MEASURED_SECTION TunnelSection(double chainage = 100, const char* text = "K0+100.000") {
    // Built afresh for each caller, because drawing writes into the section it is given: P3's
    // direction and the missing maximum both change. A section shared between tests would carry
    // those changes along.
    TUNNEL_MEASURED_SECTION s;
    s.chainage = chainage;
    std::strcpy(s.chainageText, text);
    s.designLineOffset = 1.5;
    s.archHeight = 5;
    s.items.assign(kSemicircle.begin(), kSemicircle.end());
    s.points = {TunnelPoint("P1", -3, 4, -0.125, 300), TunnelPoint("P2", 3, 4, 0.05, 60),
                TunnelPoint("P3", 0, 6, 1e9, 17)};
    // The magnitude is the area of the half circle, 25 * pi / 2 = 39.27. It is stored negative to
    // show that the sign is dropped in the text, which reads 39.270.
    s.designArea = -39.27;
    s.measuredArea = 40.5;
    s.overBreakArea = 1.25;
    s.underBreakArea = 0.5;
    // 1e9 marks a maximum that was not found, the same marker as P3's missing break value. The
    // other statistics are plain inputs and need not agree with the three points.
    s.maxOverBreak = 1e9;
    s.maxUnderBreak = 0.05;
    s.meanOverBreak = -0.125;
    s.meanUnderBreak = 0.05;
    return s;
}

TEST(TunnelMeasuredSection, TicksLabelsOutlineAndStatistics) {
    Canvas c(nullptr, DM_TUNNEL_MEASURED);
    TUNNEL_MEASURED_SECTION s = TunnelSection();
    // The 1 asks for the outline to be closed, which gives the third outline line below; the 0 is
    // the height of the section's base, so the coordinates in this test need no shift.
    ASSERT_EQ(DrawTunnelMeasuredSection(c.build, &s, 1, 0), 0);

    // The ticks run from the break vector's end Q to the point P; (dN, dE) = v (cos a, sin a).
    const Xy p1{-3, 4}, q1{-3 - 0.125 * -kHalfRoot3, 4 - 0.125 * 0.5};
    // For P1, v is -0.125 at 300 degrees: east -0.125 * -0.866 = +0.108 and north -0.125 * 0.5 =
    // -0.0625, so Q is (-2.892, 3.9375), inside the radius of 5. P2's positive value moves Q
    // outwards instead.
    const Xy p2{3, 4}, q2{3 + 0.05 * kHalfRoot3, 4 + 0.05 * 0.5};
    const Xy p3{0, 6}, q3{0.2, 6};
    const auto ticks = c.Lines(20);
    ASSERT_EQ(ticks.size(), 3u);
    ExpectLine(*ticks[0], q1, p1, "P1 tick");
    ExpectLine(*ticks[1], q2, p2, "P2 tick");
    ExpectLine(*ticks[2], q3, p3, "P3 tick, 0.2 to the right without a value");

    // Labels 0.2 aside at direction + 90: an over-break beside the point, the others beside Q.
    ExpectLabels(c, {
                        {"(P1)+0.125", {p1.x + 0.1, p1.y + 0.2 * kHalfRoot3}, 3, 150, 0.2f},
                        {"(P2)-0.050", {q2.x + 0.1, q2.y - 0.2 * kHalfRoot3}, 3, 390, 0.2f},
                        {"(P3)", {q3.x, q3.y - 0.2}, 3, 360, 0.2f},
                        {"K0+100.000", {-1.2, -5}, 3, 0, 0.4f},
                    });
    // Drawing has replaced the direction 17 of the point without a value by 90. That explains its
    // tick, which runs due east, and its label: 90 + 90 = 180 puts it straight below Q. Text
    // angles are 450 minus the direction, here 360, and 150 for P1 at 300.
    EXPECT_EQ(s.points[2].furtherValue, 90);

    // The outline back through the points, closed from the last to the first.
    const auto outline = c.Lines(19);
    ASSERT_EQ(outline.size(), 3u);
    ExpectLine(*outline[0], p2, p1, "P2 back to P1");
    ExpectLine(*outline[1], p3, p2, "P3 back to P2");
    ExpectLine(*outline[2], p3, p1, "closing");
    // Colours have blue in the high byte and red in the low one, so 0xFF0000 is blue.
    for (const auto* line : outline)
        EXPECT_EQ(line->colour, 0xFF0000);

    // The level marker at the design line, 1.5 left of the crown.
    const auto level = c.Plines(9);
    ASSERT_EQ(level.size(), 1u);
    // The tip rests on the design level and the base lies 0.4 above it. The triangle is closed by
    // repeating its first vertex, so three corners give four vertices.
    ExpectVertices(*level[0], {{-1.5, 0}, {-1.1, 0.4}, {-1.9, 0.4}, {-1.5, 0}}, "level marker");

    // A maximum not found reads 0 and is 0 afterwards; the break values show negated.
    ExpectLabels(c, {
                        {kDesignArea + " 39.270", {-3.3, -5.6}, 22, 0, 0.3f},
                        {kMeasuredArea + " 40.500", {0.2, -5.6}, 22, 0, 0.3f},
                        {kOverBreakArea + "  1.250", {-3.0, -6.0}, 22, 0, 0.3f},
                        {kUnderBreakArea + "  0.500", {0.5, -6.0}, 22, 0, 0.3f},
                        {kMaxOverBreak + "  0.000", {-3.0, -6.4}, 22, 0, 0.3f},
                        {kMaxUnderBreak + " -0.050", {0.5, -6.4}, 22, 0, 0.3f},
                        {kMeanOverBreak + "  0.125", {-3.0, -6.8}, 22, 0, 0.3f},
                        {kMeanUnderBreak + " -0.050", {0.5, -6.8}, 22, 0, 0.3f},
                    });
    EXPECT_EQ(s.maxOverBreak, 0);
}

TEST(TunnelMeasuredSection, ContourThicknessAndEmptySections) {
    struct Case {
        const char* name;
        double thickness;
        bool points;
        std::size_t arcs;
    } cases[] = {
        {"grown by 0.3 over the outline before", 0.3, true, 4},
        {"0.0005 is no thickness", 0.0005, true, 2},
        {"without points: contour, chainage and statistics", 0, false, 2},
    };
    // The contour alone takes two arcs. A thickness of 0.3 adds two more, drawn last, so the final
    // arc has radius 5 + 0.3. The three points account for six lines, three ticks and three
    // outline sides, and for three of the twelve texts; the other nine are the chainage and eight
    // statistics.
    for (const Case& k : cases) {
        Canvas c(nullptr, DM_TUNNEL_MEASURED);
        TUNNEL_MEASURED_SECTION s = TunnelSection();
        s.layerThickness = k.thickness;
        if (!k.points) s.points.clear();
        ASSERT_EQ(DrawTunnelMeasuredSection(c.build, &s, 1, 0), 0) << k.name;
        ASSERT_EQ(c.out.arcs.size(), k.arcs) << k.name;
        EXPECT_NEAR(c.out.arcs.back()->r, k.arcs == 4 ? 5.3 : 5.0, 1e-9) << k.name;
        EXPECT_EQ(c.Count(19) + c.Count(20), k.points ? 6 : 0) << k.name;
        EXPECT_EQ(c.out.texts.size(), k.points ? 12u : 9u) << k.name;
    }
    Canvas none;
    // A missing section is not an error: the call returns 0 as for a finished drawing and leaves
    // the output empty.
    EXPECT_EQ(DrawTunnelMeasuredSection(none.build, nullptr, 0, 0), 0);
    EXPECT_EQ(none.out.EntityCount(), 0);
}

// ---- Cross sections ----

// A flat grade at 100, one 5 m plate each side at 0 %, fill 1:1.5 and cut 1:8 free slopes on both
// sides.
struct Road {
    Road() {
        AddGradePoint(route, 0, 100);
        AddGradePoint(route, 1000, 100);
        AddPlate(route, {.direction = SS_LEFT, .wide = 5, .slope = 0});
        AddPlate(route, {.direction = SS_RIGHT, .wide = 5, .slope = 0});
        // Zeroed, so its Type is 0, the fill; the cut below sets Type to 1. The last argument of
        // the factor records follows the same numbering and gives 1.5 to the fill and 8 to the
        // cut.
        SIDE_SLOPE fill{};
        SIDE_SLOPE cut{};
        cut.Type = 1;
        route.AddRecord(RK_SIDE_SLOPES, fill);
        route.AddRecord(RK_SIDE_SLOPES, cut);
        route.AddRecord(RK_SLOPE_FACTORS, SLOPE_FACTOR{SFT_FREE_SLOPE, 1.5f, 0, 0, 0, 0}, 0);
        route.AddRecord(RK_SLOPE_FACTORS, SLOPE_FACTOR{SFT_FREE_SLOPE, 8, 0, 0, 0, 0}, 1);
        for (int side : {1, 2})
            route.AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{0, 0, 0, 1}, side);
    }
    CRoute route{nullptr};
};

MEASURED_POINT GroundPoint(const char* name, double offset, double elevation) {
    MEASURED_POINT point;
    std::strcpy(point.name, name);
    point.offset = offset;
    point.Z = elevation;
    return point;
}

// Ground h = 0.1 o - 0.2 above the design elevation 100 (G1 at -30, G2 at 30), so 0.2 below it at the
// centre: the left edge (-5, 0) lies 0.7 above the ground (fill), the right one (5, 0) 0.3 below (cut).
MEASURED_SECTION CrossSection(bool ground = true, double chainage = 500, const char* text = "K0+500.000") {
    MEASURED_SECTION s;
    s.chainage = chainage;
    std::strcpy(s.chainageText, text);
    // The elevations follow the ground line: at -30 it is 0.1 * -30 - 0.2 = -3.2, so 96.8; at 30
    // it is 2.8, so 102.8. Without points the section has no ground at all.
    if (ground) s.points = {GroundPoint("G1", -30, 96.8), GroundPoint("G2", 30, 102.8)};
    // These areas are printed as given. They are not worked out from the ground and the slopes, so
    // they need not fit the geometry.
    s.cutArea = 12.5;
    s.fillArea = 3.25;
    return s;
}

TEST(MeasuredCrossSection, SlopesStakesGroundAndSummary) {
    // Declared before the canvas, which keeps a pointer to its route, and therefore destroyed
    // after it.
    Road road;
    Canvas c(&road.route);
    MEASURED_SECTION s = CrossSection();
    ASSERT_EQ(DrawMeasuredCrossSection(c.build, &s, 0, 0), 0);

    // Left: down 1:1.5 from (-5, 0) by d with -d = 0.1 (-5 - 1.5 d) - 0.2, d = 0.7 / 0.85. Right: up
    // 1:8 from (5, 0) by d = 0.1 (5 + 8 d) - 0.2, d = 1.5.
    const double d = 0.7 / 0.85;
    // With d = 0.8235 the left stake is at (-6.235, -0.824), which gives the labels 99.176 and
    // 6.235. On the right, 5 + 8 * 1.5 = 17, where the ground is 0.1 * 17 - 0.2 = 1.5 and the
    // elevation 101.5. The widths in the summary are the distances to these stakes.
    const Xy left{-5 - 1.5 * d, -d}, right{17, 1.5};
    const auto slopes = c.Plines(10);
    ASSERT_EQ(slopes.size(), 2u);
    ExpectVertices(*slopes[0], {{-5, 0}, left}, "left slope");
    ExpectVertices(*slopes[1], {{5, 0}, right}, "right slope");
    // Slope angles in degrees, about 33.69 and 7.13. The right label's angle is then 450 - (90 -
    // 7.13) = 367.13, left above 360 as the drawing stores it. The steep slope is labelled as a
    // ratio and the gentle one as a percentage, 1 / 8 = 12.50%.
    const double aLeft = std::atan(1 / 1.5) / kDeg, aRight = std::atan(1 / 8.0) / kDeg;
    ExpectLabels(c, {
                        // Mid-segment, shifted (-0.3, -0.1); the left one raised 0.4 for u > 0.
                        {"1:1.50", {(-5 + left.x) / 2 - 0.3, left.y / 2 - 0.1 + 0.4}, 22, 450 - (aLeft + 90), 0.3f},
                        {"12.50%", {(5 + right.x) / 2 - 0.3, right.y / 2 - 0.1}, 22, 450 - (90 - aRight), 0.3f},
                        // The stakes: elevation and distance, upright.
                        {"99.176", {left.x - 0.05, left.y + 0.2}, 22, 90, 0.4f},
                        {" 6.235", {left.x + 0.45, left.y + 0.2}, 22, 90, 0.4f},
                        {"101.500", {16.95, 1.7}, 22, 90, 0.4f},
                        {"17.000", {17.45, 1.7}, 22, 90, 0.4f},
                        // The ground 0.2 below the centre: its label 1 below, the summary from
                        // yb = 0 - 0.2 + 1.
                        {"99.800", {-6 * 0.13, -1.2}, 3, 0, 0.5f},
                        {"K0+500.000", {-2, -3.2}, 22, 0, 0.8f},
                        {kLeftWidth + "  6.235", {-5, -4.2}, 22, 0, 0.6f},
                        {kCutArea + " 12.500", {-5, -5.2}, 22, 0, 0.6f},
                        {kRightWidth + " 17.000", {1, -4.2}, 22, 0, 0.6f},
                        {kFillArea + "  3.250", {1, -5.2}, 22, 0, 0.6f},
                        {"G1", {-29.85, -3.05}, 2, 90, 0.3f},
                        {"G2", {30.15, 2.95}, 2, 90, 0.3f},
                    });
    // The ground marker hangs from the ground at the centre.
    bool hanging = false;
    for (const auto* marker : c.Plines(9))
        hanging = hanging || Near(marker->vertices[1], -0.2);
    EXPECT_TRUE(hanging);
    for (const auto* marker : c.Plines(9))
        if (Near(marker->vertices[1], -0.2))
            ExpectVertices(*marker, {{0, -0.2}, {-0.4, -0.6}, {0.4, -0.6}, {0, -0.2}}, "ground marker");
    // The ground through the stakes, without its ends at ±1e9.
    const auto ground = c.Plines(21);
    ASSERT_EQ(ground.size(), 1u);
    // The stakes are inserted between the two surveyed points in order of offset, so the ground
    // line bends exactly where the slopes meet it.
    ExpectVertices(*ground[0], {{-30, -3.2}, left, right, {30, 2.8}}, "ground");
    EXPECT_EQ(ground[0]->colour, 0x00FF00);
    ASSERT_EQ(c.Lines(2).size(), 2u);
    ExpectLine(*c.Lines(2)[0], {-30, -3.2}, {-30, -3.05}, "G1 tick");
    // Point names and their ticks magenta, every other text black, the slopes blue.
    for (const auto& t : c.out.texts)
        EXPECT_EQ(t->colour, t->layer == 2 ? 0xFF00FF : 0) << t->text;
    for (const auto* tick : c.Lines(2))
        EXPECT_EQ(tick->colour, 0xFF00FF);
    for (const auto* slope : slopes)
        EXPECT_EQ(slope->colour, 0xFF0000);
    // The centre line of the section marks.
    bool centre = false;
    // The layer may hold other lines, so one match anywhere in it is enough.
    for (const auto* line : c.Lines(22))
        centre = centre || (Near(line->x1, 0) && Near(line->y1, 2) && Near(line->y2, -2) && line->penStyle == 3);
    EXPECT_TRUE(centre);
}

TEST(MeasuredCrossSection, GroundAboveTheCentre) {
    // Ground level 0.5 above the design elevation: both edges cut, 1:8 up to the stakes at ±9.
    Road road;
    Canvas c(&road.route);
    MEASURED_SECTION s = CrossSection(false);
    // Both edges lie 0.5 below the ground, so each slope rises by 0.5 and runs out 8 * 0.5 = 4,
    // from 5 to 9. Its middle is at (7, 0.25), from which the label positions follow.
    s.points = {GroundPoint("", -30, 100.5), GroundPoint("", 30, 100.5)};
    ASSERT_EQ(DrawMeasuredCrossSection(c.build, &s, 0, 0), 0);
    const double a = std::atan(1 / 8.0) / kDeg;
    ExpectLabels(c, {
                        // The left label raised 0.4 for u > 0, the right one not.
                        {"12.50%", {-7.3, 0.55}, 22, 450 - (a + 90), 0.3f},
                        {"12.50%", {6.7, 0.15}, 22, 450 - (90 - a), 0.3f},
                        // The ground label 0.45 above the ground; the summary from yb = y0.
                        {"100.500", {-7 * 0.13, 0.95}, 3, 0, 0.5f},
                        {"K0+500.000", {-2, -4}, 22, 0, 0.8f},
                        {kLeftWidth + "  9.000", {-5, -5}, 22, 0, 0.6f},
                        {kRightWidth + "  9.000", {1, -5}, 22, 0, 0.6f},
                    });
    // The marker stands on the ground at the centre.
    int standing = 0;
    for (const auto* marker : c.Plines(9))
        if (Near(marker->vertices[0], 0) && Near(marker->vertices[1], 0.5)) {
            // The mirror image of the hanging marker: the tip is down and the base 0.4 above it.
            // Counting the matches, rather than setting a flag, also rules out a marker drawn
            // twice.
            ExpectVertices(*marker, {{0, 0.5}, {0.4, 0.9}, {-0.4, 0.9}, {0, 0.5}}, "ground marker");
            ++standing;
        }
    EXPECT_EQ(standing, 1);
}

TEST(MeasuredCrossSection, WithoutGroundOrRoute) {
    Road road;
    Canvas c(&road.route);
    MEASURED_SECTION s = CrossSection(false);
    ASSERT_EQ(DrawMeasuredCrossSection(c.build, &s, 0, 0), 0);
    // Layers 10, 21 and 2 hold the slopes, the ground line and the point names with their ticks.
    // All of them depend on ground points, while the design surface does not. With no stakes, the
    // widths fall back to the plates' 5 m.
    EXPECT_EQ(c.Count(10), 0);
    EXPECT_EQ(c.Count(21), 0);
    EXPECT_EQ(c.Count(2), 0);
    EXPECT_EQ(c.Plines(8).size(), 2u) << "the design surface of both sides";
    ExpectLabels(c, {
                        {"100.000", {-0.7, 0.5}, 3, 0, 0.4f},
                        {"K0+500.000", {-2, -4}, 22, 0, 0.8f},
                        {kLeftWidth + "  5.000", {-5, -5}, 22, 0, 0.6f},
                        {kRightWidth + "  5.000", {1, -5}, 22, 0, 0.6f},
                    });

    Canvas noRoute;
    // The design surface comes from the route, so without one nothing is drawn, not even the
    // summary, and the result is still 0.
    ASSERT_EQ(DrawMeasuredCrossSection(noRoute.build, &s, 0, 0), 0);
    EXPECT_EQ(noRoute.out.EntityCount(), 0);
}

// ---- Pages of a whole file, from snapshots ----

int BuildPage(CRoute& route, const CPointFile* file, int mode, CGraphData& out, int index = 0, int option = 0) {
    // Takes the whole way of a page: the request is frozen into a snapshot, and the standard
    // builders draw from that according to its mode. A null file and an index out of range are
    // passed on unchanged for the drawing to deal with.
    GraphRequest request;
    request.currentRoute = &route;
    request.recordFile = file;
    request.recordIndex = index;
    request.sectionOption = option;
    std::unique_ptr<GraphSnapshot> snapshot = FreezeGraphRequest(request, mode, 1);
    // A value apart from the 0 the tests expect, so that a refused request shows up in a failure
    // message as such.
    if (!snapshot) return -99;
    GraphBuild build{*snapshot, out};
    return BuildDrawing(build, GraphBuilders::Standard());
}

// Finds the first text with exactly this content, or null. The pointer belongs to the output and
// ends with it.
const CGraphData::CGraphText* TextOf(const CGraphData& out, const std::string& text) {
    for (const auto& t : out.texts)
        if (t->text == text) return t.get();
    return nullptr;
}

TEST(MeasuredSectionPages, SectionsStackFortyApart) {
    Road road;
    CSectionFile sections;
    CTunnelSectionFile tunnels;
    const char* texts[] = {"K0+100.000", "K0+200.000", "K0+300.000"};
    // Section i is drawn with its base at 40 * i, so the third stands at 80. Its chainage label
    // then lies at 80 - 4 = 76 on the cross-section page and at 80 - 5 = 75 on the tunnel page.
    for (int i = 0; i < 3; ++i) {
        sections.AddSection(CrossSection(false, 100.0 * (i + 1), texts[i]));
        tunnels.AddSection(TunnelSection(100.0 * (i + 1), texts[i]));
    }
    {
        CGraphData out;
        ASSERT_EQ(BuildPage(road.route, &sections, DM_CROSS_SECTIONS, out), 0);
        const auto* third = TextOf(out, "K0+300.000");
        ASSERT_NE(third, nullptr);
        EXPECT_TRUE(Near(third->y, 80 - 4)) << third->y;
        // The edge marks at the section's own base: DrawLanes gets y0.
        bool lane = false;
        for (const auto& pline : out.plines)
            lane = lane || (pline->layer == 9 && Near(pline->vertices[0], 0) && Near(pline->vertices[1], 80));
        EXPECT_TRUE(lane);
    }
    {
        CGraphData out;
        ASSERT_EQ(BuildPage(road.route, &tunnels, DM_TUNNEL_SECTIONS, out, 0, 1), 0);
        const auto* third = TextOf(out, "K0+300.000");
        ASSERT_NE(third, nullptr);
        EXPECT_TRUE(Near(third->y, 80 - 5));
        int closing = 0;
        for (const auto& line : out.lines)
            closing += line->layer == 19;
        // Three points give two sides between neighbours and one closing side, so three sections
        // give nine lines; without the option there would be six.
        EXPECT_EQ(closing, 9) << "the option closes each outline";
    }
    // A page for one section draws the section at the index and no other. A wrong index or a file
    // of another kind leaves the page empty but still returns 0, so the caller sees a blank
    // drawing and not a failure.
    const struct {
        const char* name;
        const CPointFile* file;
        int mode, index;
        const char* only; // the one chainage drawn; null: nothing
    } pages[] = {
        {"one cross section", &sections, DM_SECTION_MEASURED, 1, "K0+200.000"},
        {"one tunnel section", &tunnels, DM_TUNNEL_MEASURED, 2, "K0+300.000"},
        {"an index past the end", &sections, DM_SECTION_MEASURED, 3, nullptr},
        {"no section", &tunnels, DM_TUNNEL_MEASURED, -1, nullptr},
        {"a tunnel file on the cross-section page", &tunnels, DM_SECTION_MEASURED, 0, nullptr},
        {"a cross-section file on the tunnel page", &sections, DM_TUNNEL_SECTIONS, 0, nullptr},
        {"a cross-section file on the subgrade page", &sections, DM_SUBGRADE, 0, nullptr},
    };
    for (const auto& p : pages) {
        CGraphData out;
        ASSERT_EQ(BuildPage(road.route, p.file, p.mode, out, p.index), 0) << p.name;
        if (p.only == nullptr) {
            EXPECT_EQ(out.EntityCount(), 0) << p.name;
            continue;
        }
        // Looks for each of the three chainages, so a page that drew its neighbours as well would
        // fail too.
        for (const char* text : texts)
            EXPECT_EQ(TextOf(out, text) != nullptr, std::strcmp(text, p.only) == 0) << p.name << " " << text;
    }
}

TEST(MeasuredSectionPages, BuildsReadOnlyTheirSnapshot) {
    Road road;
    auto sections = std::make_unique<CSectionFile>();
    auto tunnels = std::make_unique<CTunnelSectionFile>();
    sections->AddSection(CrossSection());
    tunnels->AddSection(TunnelSection());
    // Each round freezes the live files, draws, destroys them, draws again from the same snapshot
    // and compares. The files are then made anew, because the next mode has to freeze them again.
    for (int mode : {DM_CROSS_SECTIONS, DM_SECTION_MEASURED, DM_TUNNEL_SECTIONS, DM_TUNNEL_MEASURED}) {
        const bool tunnel = mode == DM_TUNNEL_SECTIONS || mode == DM_TUNNEL_MEASURED;
        GraphRequest request;
        request.currentRoute = &road.route;
        // The two branches point to different classes, which have no common type by themselves;
        // casting one to the base lets the other convert to it.
        request.recordFile = tunnel ? static_cast<const CPointFile*>(tunnels.get()) : sections.get();
        std::unique_ptr<GraphSnapshot> snapshot = FreezeGraphRequest(request, mode, 1);
        ASSERT_TRUE(snapshot);
        CGraphData first;
        GraphBuild build{*snapshot, first};
        ASSERT_EQ(BuildDrawing(build, GraphBuilders::Standard()), 0);
        // Two empty drawings would compare equal, so the first must hold something before the
        // comparison below means anything.
        ASSERT_GT(first.EntityCount(), 20) << mode;
        // The drawing's settlements stay in its copy.
        EXPECT_EQ(tunnels->GetSection(0)->points[2].furtherValue, 17);
        // Drawing a section directly turns this value into 0 and P3's direction into 90. Here the
        // live file keeps 1e9 and 17, which shows that those writes went into the snapshot's own
        // section.
        EXPECT_EQ(tunnels->GetSection(0)->maxOverBreak, 1e9);
        EXPECT_EQ(sections->GetSection(0)->centerGroundElevation, 0);
        // Built again after the live file is edited, then freed.
        sections->GetSection(0)->points.clear();
        tunnels->GetSection(0)->points.clear();
        auto oldSections = std::move(sections);
        auto oldTunnels = std::move(tunnels);
        oldSections.reset();
        oldTunnels.reset();
        CGraphData again;
        GraphBuild rebuild{*snapshot, again};
        ASSERT_EQ(BuildDrawing(rebuild, GraphBuilders::Standard()), 0);
        ExpectSameLists(first, again);
        sections = std::make_unique<CSectionFile>();
        tunnels = std::make_unique<CTunnelSectionFile>();
        sections->AddSection(CrossSection());
        tunnels->AddSection(TunnelSection());
    }
}

} // namespace
