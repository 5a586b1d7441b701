/*
 * Builds small routes in memory, draws their longitudinal profile with DrawProfile and compares
 * the entities with coordinates worked by hand. The table-driven test hands each ProfileCase to
 * CheckProfile, which turns the case into route records, draws through BuildProfile and compares
 * lines, curves and texts index by index, so drawing order counts as well as position. It then
 * draws the same route through BuildDrawing and expects equal lists. The remaining tests call
 * BuildProfile directly on damaged records, on more curve vertices than one build may sample, and
 * on builds cancelled before or during the run. A result of 0 means the build finished, 1 that it
 * was stopped.
 */
#include "drawing/profile_drawing.h"

#include "tests/drawing/drawing_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace ondrava::test;
using ondrava::GraphBuild;

// A point in drawing coordinates: x is the continuous distance along the route, y the elevation
// times the exaggeration of 10. Elevation 102 at distance 100 is therefore {100, 1020}.
struct Xy {
    double x, y;
};

// Direction matters, as both ends are compared in order. A tick runs from its far end to the point
// it marks, 30 units away: {100, 1050} to {100, 1020} above a crest, {100, 950} to {100, 980}
// below a sag.
struct Segment {
    Xy from, to;
};

// At 90 degrees the chainage sits 4 to the right of the point and the elevation 8 above it. At 270
// the chainage starts at the point itself, and the elevation lies 4 to the left and 8 down, as
// with {100, 980} and {96, 972} in the sag.
struct Label {
    std::string text;
    Xy at;
    double angle;
};

// A curve's vertex count, and all its vertices when listed.
struct Curve {
    int count;
    std::vector<Xy> vertices;
};

// One route and everything its drawing must hold. The three expected lists have to be complete,
// because their sizes are compared with the drawing's lists and their sum with its entity count.
struct ProfileCase {
    const char* name;
    double routeLength;
    // Chainage, elevation and radius. A radius on the first or last point has no effect on the
    // drawing: in the two-point case the last point has R 1000 and no curve is expected.
    std::vector<GRADE_POINT> points;
    // Each pair is the station where the numbering breaks and the one it goes on from, both as
    // labelled on the route. With {150, 160} and {260, 255} before it, {400, 390} lies at 400 - 10
    // + 5 = 395, beyond a route of 300, and draws nothing. The tick at 250 is past the last grade
    // point, so its height continues the last grade: 101 - 0.5 = 100.5, drawn at 1005.
    std::vector<BREAK_CHAIN> chains;
    std::function<void(CRoute&)> setUp; // null: nothing more
    std::vector<Segment> lines;         // grade line and ticks, in drawing order
    std::vector<Curve> curves;
    // Two labels for each labelled grade point, chainage before elevation; the labels of the
    // broken chains follow after those of all grade points.
    std::vector<Label> texts;
};

// Exaggeration 10 throughout.
constexpr int kExaggeration = 10;

// Keeps the outcome of a build beyond BuildProfile, whose request and snapshot end with the call.
struct Built {
    int result;
    CGraphData out;
};

void BuildProfile(CRoute& route, Built& built, const ondrava::CancelToken& token = {}) {
    GraphRequest request;
    request.currentRoute = &route;
    request.profileExaggeration = kExaggeration;
    GraphSnapshot snapshot = ondrava::LiveGraphRequest(request, ondrava::DM_PROFILE);
    GraphBuild build{snapshot, built.out, token};
    built.result = ondrava::DrawProfile(build);
}

// Draws one case and compares every entity. An ASSERT that fails leaves this function alone, so
// the caller's loop still goes on to the next case.
void CheckProfile(const ProfileCase& c) {
    SCOPED_TRACE(c.name);
    CRoute route(nullptr);
    BuildStraightRoute(route, c.routeLength);
    for (const GRADE_POINT& point : c.points)
        route.AddRecord(RK_PROFILE_DATAS, point);
    for (const BREAK_CHAIN& chain : c.chains)
        route.AddRecord(RK_BREAK_PILES, chain);
    route.SortBreakChains();
    // Runs after the grade points and chains are in the route and before the build, so a case can
    // add records and also query the finished profile.
    if (c.setUp) c.setUp(route);

    Built built;
    BuildProfile(route, built);
    ASSERT_EQ(built.result, 0);
    const CGraphData& out = built.out;
    // Catches an extra entity even if it is of a kind that has no expected list here.
    EXPECT_EQ(out.EntityCount(), static_cast<int>(c.lines.size() + c.curves.size() + c.texts.size()));

    // The sizes must match before the loop, which indexes both lists with the same i; going on
    // after a mismatch could read past the end of the shorter one.
    ASSERT_EQ(out.lines.size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        const auto& line = *out.lines[i];
        EXPECT_EQ(line.colour, 0x000000);
        EXPECT_EQ(line.layer, 28);
        EXPECT_EQ(line.tag, 1);
        EXPECT_EQ(line.penWidth, 1);
        EXPECT_EQ(line.penStyle, 0);
        EXPECT_NEAR(line.x1, c.lines[i].from.x, 1e-9) << "line " << i;
        EXPECT_NEAR(line.y1, c.lines[i].from.y, 1e-9) << "line " << i;
        EXPECT_NEAR(line.x2, c.lines[i].to.x, 1e-9) << "line " << i;
        EXPECT_NEAR(line.y2, c.lines[i].to.y, 1e-9) << "line " << i;
    }

    ASSERT_EQ(out.plines.size(), c.curves.size());
    for (std::size_t i = 0; i < c.curves.size(); ++i) {
        const auto& pline = *out.plines[i];
        EXPECT_EQ(pline.colour, 0xFF00FF);
        EXPECT_EQ(pline.layer, 28);
        EXPECT_EQ(pline.tag, 1);
        // Checked for each curve, even one without listed vertices. It also keeps the loop below
        // inside the drawn vertices, since a case lists no more of them than its count.
        ASSERT_EQ(pline.VertexCount(), c.curves[i].count) << "curve " << i;
        // Runs over the expected vertices, so the curve of 100,000, which lists none, is checked
        // by its count alone.
        for (std::size_t v = 0; v < c.curves[i].vertices.size(); ++v) {
            // Vertices are stored flat, three numbers each: x at 3v and y at 3v + 1. The third is
            // not compared.
            EXPECT_NEAR(pline.vertices[3 * v], c.curves[i].vertices[v].x, 1e-9) << "vertex " << v;
            EXPECT_NEAR(pline.vertices[3 * v + 1], c.curves[i].vertices[v].y, 1e-9) << "vertex " << v;
        }
    }

    ASSERT_EQ(out.texts.size(), c.texts.size());
    for (std::size_t i = 0; i < c.texts.size(); ++i) {
        const auto& text = *out.texts[i];
        EXPECT_EQ(text.text, c.texts[i].text) << "text " << i;
        EXPECT_NEAR(text.x, c.texts[i].at.x, 1e-9) << c.texts[i].text;
        EXPECT_NEAR(text.y, c.texts[i].at.y, 1e-9) << c.texts[i].text;
        EXPECT_EQ(text.angle, c.texts[i].angle) << c.texts[i].text;
        EXPECT_EQ(text.colour, 0x000000);
        EXPECT_EQ(text.layer, 3);
        EXPECT_EQ(text.tag, 1);
        EXPECT_EQ(text.height, 4.0f);
        EXPECT_EQ(text.charWidth, 2.0f);
        EXPECT_EQ(text.fixedSize, 0);
    }

    // The program's builders draw the same for the profile mode.
    GraphRequest request;
    request.currentRoute = &route;
    request.profileExaggeration = kExaggeration;
    GraphSnapshot snapshot = ondrava::LiveGraphRequest(request, ondrava::DM_PROFILE);
    CGraphData dispatched;
    GraphBuild build{snapshot, dispatched, ondrava::CancelToken()};
    EXPECT_EQ(ondrava::BuildDrawing(build, ondrava::GraphBuilders::Standard()), 0);
    ExpectSameLists(dispatched, out);
}

// Grades +2 % and -1 % meeting at 100 under R 1000: T = 0.03 · 1000 / 2 = 15, the curve from 85 to
// 115 falling x² / 2000 below the grade lines, x from its nearer end.
const std::vector<GRADE_POINT> kCrest = {{0, 100, 0}, {100, 102, 1000}, {200, 101, 0}};

// Vertices stand 5 apart, 2 + int(30 / 5) = 8 of them. Seven steps already reach 115 and the end
// point is then added once more, hence the repeated last vertex. Heights are exaggerated too: at
// 90 the grade line is at 1018 and the fall is 10 · 5² / 2000 = 0.125, which gives 1017.875.
const std::vector<Curve> kCrestCurve = {{8,
                                         {{85, 1017.0},
                                          {90, 1017.875},
                                          {95, 1018.5},
                                          {100, 1018.875},
                                          {105, 1019.0},
                                          {110, 1018.875},
                                          {115, 1018.5},
                                          {115, 1018.5}}}};

// The end labels and the crest's: all upright over their points.
const std::vector<Label> kCrestLabels = {
    {"  K0+000.000", {4, 1000}, 90}, {"100.000", {0, 1008}, 90},        {"  K0+100.000", {104, 1020}, 90},
    {"102.000", {100, 1028}, 90},    {"  K0+200.000", {204, 1010}, 90}, {"101.000", {200, 1018}, 90},
};

// The order is the first point's tick, the grade segments, then the ticks of the middle and last
// points.
const std::vector<Segment> kCrestLines = {
    {{0, 1030}, {0, 1000}},     {{0, 1000}, {100, 1020}},   {{100, 1020}, {200, 1010}},
    {{100, 1050}, {100, 1020}}, {{200, 1040}, {200, 1010}},
};

TEST(ProfileDrawing, GradeLineCurvesLabelsAndChains) {
    const ProfileCase cases[] = {
        {"crest", 300, kCrest, {}, nullptr, kCrestLines, kCrestCurve, kCrestLabels},
        // Mirrored: -2 % and +1 % under R 1000, the curve x² / 2000 above the grade lines; the labels
        // hang below the point.
        {"sag",
         300,
         {{0, 100, 0}, {100, 98, 1000}, {200, 99, 0}},
         {},
         nullptr,
         {{{0, 1030}, {0, 1000}},
          {{0, 1000}, {100, 980}},
          {{100, 980}, {200, 990}},
          {{100, 950}, {100, 980}},
          {{200, 1020}, {200, 990}}},
         {{8,
           {{85, 983.0},
            {90, 982.125},
            {95, 981.5},
            {100, 981.125},
            {105, 981.0},
            {110, 981.125},
            {115, 981.5},
            {115, 981.5}}}},
         {{"  K0+000.000", {4, 1000}, 90},
          {"100.000", {0, 1008}, 90},
          {"  K0+100.000", {100, 980}, 270},
          {"98.000", {96, 972}, 270},
          {"  K0+200.000", {204, 990}, 90},
          {"99.000", {200, 998}, 90}}},
        // Equal grades in and out: a curve of no length, and the labels of a sag.
        {"straight through",
         300,
         {{0, 100, 0}, {100, 101, 1000}, {200, 102, 0}},
         {},
         nullptr,
         {{{0, 1030}, {0, 1000}},
          {{0, 1000}, {100, 1010}},
          {{100, 1010}, {200, 1020}},
          {{100, 980}, {100, 1010}},
          {{200, 1050}, {200, 1020}}},
         {{2, {{100, 1010}, {100, 1010}}}},
         {{"  K0+000.000", {4, 1000}, 90},
          {"100.000", {0, 1008}, 90},
          {"  K0+100.000", {100, 1010}, 270},
          {"101.000", {96, 1002}, 270},
          {"  K0+200.000", {204, 1020}, 90},
          {"102.000", {200, 1028}, 90}}},
        {"one point: its end labels, no line",
         300,
         {{50, 100, 0}},
         {},
         nullptr,
         {{{50, 1030}, {50, 1000}}},
         {},
         {{"  K0+050.000", {54, 1000}, 90}, {"100.000", {50, 1008}, 90}}},
        {"two points: one segment, both end labels, no curve",
         300,
         {{0, 100, 0}, {100, 102, 1000}},
         {},
         nullptr,
         {{{0, 1030}, {0, 1000}}, {{0, 1000}, {100, 1020}}, {{100, 1050}, {100, 1020}}},
         {},
         {{"  K0+000.000", {4, 1000}, 90},
          {"100.000", {0, 1008}, 90},
          {"  K0+100.000", {104, 1020}, 90},
          {"102.000", {100, 1028}, 90}}},
        // 50 up over 0.5: a grade of exactly 100 after the middle point.
        {"grade of 100 after: neither curve nor labels at the point",
         300,
         {{0, 100, 0}, {100, 102, 1000}, {100.5, 152, 0}},
         {},
         nullptr,
         {{{0, 1030}, {0, 1000}},
          {{0, 1000}, {100, 1020}},
          {{100, 1020}, {100.5, 1520}},
          {{100.5, 1550}, {100.5, 1520}}},
         {},
         {{"  K0+000.000", {4, 1000}, 90},
          {"100.000", {0, 1008}, 90},
          {"  K0+100.500", {104.5, 1520}, 90},
          {"152.000", {100.5, 1528}, 90}}},
        {"grade of -100 before: neither curve nor labels at the point",
         300,
         {{0, 100, 0}, {0.5, 50, 1000}, {100.5, 52, 0}},
         {},
         nullptr,
         {{{0, 1030}, {0, 1000}},
          {{0, 1000}, {0.5, 500}},
          {{0.5, 500}, {100.5, 520}},
          {{100.5, 550}, {100.5, 520}}},
         {},
         {{"  K0+000.000", {4, 1000}, 90},
          {"100.000", {0, 1008}, 90},
          {"  K0+100.500", {104.5, 520}, 90},
          {"52.000", {100.5, 528}, 90}}},
        // The elevation design line on the right edge, 3.75 out on a plate rising 2 % outward: the
        // centre line lies 0.075 below the grade line, the curve still runs on the grade line.
        {"design line at the edge: the curve ends on the grade line",
         300,
         kCrest,
         {},
         [](CRoute& route) {
             TRANSECT_PLATE plate = Plate(SS_RIGHT, 3.75f);
             plate.Slope = 2.0f;
             plate.Main = 1;
             route.AddRecord(RK_TRANSECTS, plate);
             route.sideMode = 5;
             route.designLineOffset = 3.75f;
             // Proves that the set-up takes effect: at 85 the grade line is at 101.7, and 3.75 · 2
             // % = 0.075 less gives 101.625. If both heights were equal, the case would pass
             // without telling a curve on the grade line from one on the centre line.
             double centre = 0;
             route.ComputeDesignElevation(85, 0, &centre, 0);
             EXPECT_NEAR(centre, 101.625, 1e-9) << "the centre line must lie off the grade line";
         },
         kCrestLines,
         kCrestCurve,
         kCrestLabels},
        // A gap (150 -> 160) and an overlap at station 260 (continuous 250) back to 255; one chain
        // past the route's end. Stations after the gap read 10 more.
        {"broken chains",
         300,
         kCrest,
         {{150, 160}, {260, 255}, {400, 390}},
         nullptr,
         {{{0, 1030}, {0, 1000}},
          {{0, 1000}, {100, 1020}},
          {{100, 1020}, {200, 1010}},
          {{100, 1050}, {100, 1020}},
          {{200, 1040}, {200, 1010}},
          {{150, 1045}, {150, 1015}},
          {{250, 1035}, {250, 1005}}},
         kCrestCurve,
         {{"  K0+000.000", {4, 1000}, 90},
          {"100.000", {0, 1008}, 90},
          {"  K0+100.000", {104, 1020}, 90},
          {"102.000", {100, 1028}, 90},
          {"  K0+210.000", {204, 1010}, 90},
          {"101.000", {200, 1018}, 90},
          {"  K0+150.000", {150, 1015}, 90},
          {"= K0+160.001", {154, 1015}, 90},
          {"  K0+260.000", {250, 1005}, 90},
          {"=+K0+255.001", {254, 1005}, 90}}},
        // ±1 % under R = 24,999,625: T = 249,996.25, 2 + int(99,998.5) vertices; at R = 24,999,875
        // it would need 2 + int(99,999.5) and is not drawn, its labels are.
        {"a curve of 100,000 vertices is drawn",
         2000,
         {{0, 100, 0}, {1000, 110, 24999625}, {2000, 100, 0}},
         {},
         nullptr,
         {{{0, 1030}, {0, 1000}},
          {{0, 1000}, {1000, 1100}},
          {{1000, 1100}, {2000, 1000}},
          {{1000, 1130}, {1000, 1100}},
          {{2000, 1030}, {2000, 1000}}},
         {{100000, {}}},
         {{"  K0+000.000", {4, 1000}, 90},
          {"100.000", {0, 1008}, 90},
          {"  K1+000.000", {1004, 1100}, 90},
          {"110.000", {1000, 1108}, 90},
          {"  K2+000.000", {2004, 1000}, 90},
          {"100.000", {2000, 1008}, 90}}},
        {"a curve of over 100,000 vertices is not",
         2000,
         {{0, 100, 0}, {1000, 110, 24999875}, {2000, 100, 0}},
         {},
         nullptr,
         {{{0, 1030}, {0, 1000}},
          {{0, 1000}, {1000, 1100}},
          {{1000, 1100}, {2000, 1000}},
          {{1000, 1130}, {1000, 1100}},
          {{2000, 1030}, {2000, 1000}}},
         {},
         {{"  K0+000.000", {4, 1000}, 90},
          {"100.000", {0, 1008}, 90},
          {"  K1+000.000", {1004, 1100}, 90},
          {"110.000", {1000, 1108}, 90},
          {"  K2+000.000", {2004, 1000}, 90},
          {"100.000", {2000, 1008}, 90}}},
    };
    for (const ProfileCase& c : cases)
        CheckProfile(c);
}

// Damaged records: the builder draws what it can, every entity finite, no curve of more than 100,000
// vertices.
TEST(ProfileDrawing, DamagedRecordsDrawWhatTheyCan) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One damaged record among sound ones: the first and last points of the crest stay as they
    // are, so there is something left to draw in each case.
    struct Damage {
        const char* what;
        GRADE_POINT middle; // in place of (100, 102) R 1000
        BREAK_CHAIN chain;
        // A radius that is NaN, negative or far too large costs the curve, hence 0. A damaged
        // chain has no bearing on the curve, hence 1. With a damaged elevation or chainage the
        // number is left open.
        int curves; // -1: any
    };
    const Damage damages[] = {
        {"radius NaN", {100, 102, nan}, {150, 160}, 0},
        {"radius huge", {100, 102, 1e300}, {150, 160}, 0},
        {"radius negative", {100, 102, -1000}, {150, 160}, 0},
        {"elevation NaN", {100, nan, 1000}, {150, 160}, -1},
        {"elevation huge", {100, 1e308, 1000}, {150, 160}, -1},
        {"chainage NaN", {nan, 102, 1000}, {150, 160}, -1},
        {"chainage inf", {inf, 102, 1000}, {150, 160}, -1},
        {"chain front NaN", {100, 102, 1000}, {nan, 160}, 1},
        {"chain front inf", {100, 102, 1000}, {inf, 160}, 1},
        {"chain front huge", {100, 102, 1000}, {1e300, 160}, 1},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        CRoute route(nullptr);
        BuildStraightRoute(route, 300);
        for (const GRADE_POINT& point : {kCrest[0], damage.middle, kCrest[2]})
            route.AddRecord(RK_PROFILE_DATAS, point);
        route.AddRecord(RK_BREAK_PILES, damage.chain);
        Built built;
        BuildProfile(route, built);
        EXPECT_EQ(built.result, 0);
        // Without this, a build that gave up on the first bad value and drew nothing would pass
        // the checks below.
        EXPECT_GT(built.out.EntityCount(), 0);
        if (damage.curves >= 0) {
            EXPECT_EQ(static_cast<int>(built.out.plines.size()), damage.curves);
        }
        // Takes a return of 1 from GetExtent as the sign that an entity's coordinates are finite;
        // the extents themselves are not looked at. It is generic because the three lists hold
        // different entity types.
        auto finite = [](const auto& list) {
            for (const auto& entity : list) {
                double x0, y0, x1, y1;
                EXPECT_EQ(entity->GetExtent(&x0, &y0, &x1, &y1), 1);
            }
        };
        finite(built.out.lines);
        finite(built.out.plines);
        finite(built.out.texts);
        for (const auto& pline : built.out.plines)
            EXPECT_LE(pline->VertexCount(), 100000);
    }
}

// Thirty curves of 100,000 vertices each (a damaged file of a few kilobytes): the build draws those
// that fit in its budget of sampled vertices and no more, so memory stays bounded.
TEST(ProfileDrawing, CurvesShareOneBudgetOfVertices) {
    CRoute route(nullptr);
    BuildStraightRoute(route, 40000);
    // Elevations alternate between 100 and 110 every 1000, so the grades are +1 % and -1 % in turn
    // and each of the 30 inner points needs 100,000 vertices, just within the limit for a single
    // curve. The two end points have radius 0.
    for (int i = 0; i < 32; ++i)
        route.AddRecord(RK_PROFILE_DATAS,
                        GRADE_POINT{1000.0 * i, i % 2 == 0 ? 100.0 : 110.0, i == 0 || i == 31 ? 0.0 : 24999625.0});
    Built built;
    BuildProfile(route, built);
    EXPECT_EQ(built.result, 0);
    long long vertices = 0;
    for (const auto& pline : built.out.plines)
        vertices += pline->VertexCount();
    // 20 curves make 2,000,000 vertices of the 3,000,000 that all 30 would take.
    EXPECT_EQ(built.out.plines.size(), 20u);
    EXPECT_LE(vertices, static_cast<long long>(GraphBuild::kSampledVertexBudget));
}

// A long profile: 20,000 grade points, a vertical curve at each.
void BuildLongProfile(CRoute& route) {
    // The last point lies at 19,999 · 250 = 4,999,750, still on the route. Grades of ±1 % under R
    // 10,000 give T = 0.02 · 10,000 / 2 = 100, so neighbouring curves, 200 long at points 250
    // apart, do not overlap.
    BuildStraightRoute(route, 5000000);
    for (int i = 0; i < 20000; ++i)
        route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{250.0 * i, 100.0 + (i % 2) * 2.5, 10000});
}

TEST(ProfileDrawing, StopsOnceOvertaken) {
    CRoute route(nullptr);
    BuildLongProfile(route);

    // Overtaken before it starts: nothing drawn.
    std::atomic<std::uint64_t> latest{2};
    Built before;
    // The token carries number 1 while the latest is already 2, which counts as overtaken.
    BuildProfile(route, before, ondrava::CancelToken(&latest, 1, nullptr));
    EXPECT_EQ(before.result, 1);
    EXPECT_EQ(before.out.EntityCount(), 0);
    std::atomic<bool> stop{true};
    Built stopped;
    // The other way to stop: no number to compare, just a flag that is already set.
    BuildProfile(route, stopped, ondrava::CancelToken(nullptr, 0, &stop));
    EXPECT_EQ(stopped.result, 1);

    // Overtaken while it runs: it gives up at the next grade point, long before the last.
    std::atomic<std::uint64_t> newest{1};
    Built during;
    // The worker uses route, during and newest by reference, so all three must stay alive until
    // the join.
    std::thread worker([&] { BuildProfile(route, during, ondrava::CancelToken(&newest, 1, nullptr)); });
    // It does not matter whether the worker has started yet: if not, it finds itself overtaken at
    // once and still returns 1. The test does need this store to come before the build ends, which
    // is why the profile is so long.
    newest = 2;
    // The join comes before during is read; until then the worker may still be writing to it.
    worker.join();
    EXPECT_EQ(during.result, 1);
    // A complete drawing would hold 19,999 segments and 20,000 ticks, so fewer than 20,000 lines
    // shows that the build stopped well short of the end.
    EXPECT_LT(during.out.lines.size(), 20000u);

    // Without a route: nothing, and done.
    GraphSnapshot none;
    CGraphData empty;
    GraphBuild nothing{none, empty, ondrava::CancelToken()};
    // A snapshot without a route counts as finished, not as stopped, hence 0 and not 1.
    EXPECT_EQ(ondrava::DrawProfile(nothing), 0);
    EXPECT_EQ(empty.EntityCount(), 0);
}

} // namespace
