/*
 * Checks stake distances, cut and fill areas and ground lines of a cross-section against values
 * worked by hand. StraightRoute builds a road with a flat top 10 m wide at elevation 100, Section
 * and Flat supply the ground, and ExpectEarthwork runs the whole computation. Later tests call
 * single steps: BuildGroundLine has to fill the ground line before BuildSideSlopeLine, which
 * changes it, and ComputeSectionAreas measures between two finished lines. In those lines X holds
 * the height above the grade and Y the offset from the centre, negative to the left.
 */
#include "model/section_earthwork.h"

#include "model/route.h"
#include "tests/model/section_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

// What p1 to p5 mean depends on the type. For a free slope p1 is the run per metre of height, so
// 1.5 goes 3 m out over 2 m; for a berm p1 is the width and p2 the cross slope in percent.
// Parameters left out are 0.
SLOPE_FACTOR Step(int type, float p1, float p2 = 0, float p3 = 0, float p4 = 0, float p5 = 0) {
    return SLOPE_FACTOR{type, p1, p2, p3, p4, p5};
}

// An initializer_list only points to its elements, but for a list at namespace scope they live as
// long as the program, so these can be handed to each StraightRoute.
const std::initializer_list<SLOPE_FACTOR> kFill15 = {Step(SFT_FREE_SLOPE, 1.5f)};
const std::initializer_list<SLOPE_FACTOR> kCut1 = {Step(SFT_FREE_SLOPE, 1)};

// A flat grade at 100, one 5 m plate each side at 0 % without curb, template 0 for fill and 1 for
// cut on both sides from chainage 0.
class StraightRoute {
public:
    // The order of the templates matters: the fill template is added first and gets index 0, the
    // cut template gets 1, and both the steps and the slope data refer to them by those numbers.
    StraightRoute(std::initializer_list<SLOPE_FACTOR> fill, std::initializer_list<SLOPE_FACTOR> cut) {
        AddGradePoint(route, 0, 100);
        AddGradePoint(route, 1000, 100);
        AddPlate(route, {.direction = SS_LEFT, .wide = 5, .slope = 0});
        AddPlate(route, {.direction = SS_RIGHT, .wide = 5, .slope = 0});
        SIDE_SLOPE fillTemplate{};
        std::strcpy(fillTemplate.Name, "fill");
        SIDE_SLOPE cutTemplate{};
        std::strcpy(cutTemplate.Name, "cut");
        cutTemplate.Type = 1;
        route.AddRecord(RK_SIDE_SLOPES, fillTemplate);
        route.AddRecord(RK_SIDE_SLOPES, cutTemplate);
        // Steps are appended in list order, which is the order in which the side slope is built
        // outwards from the road edge.
        for (const SLOPE_FACTOR& step : fill)
            route.AddRecord(RK_SLOPE_FACTORS, step, 0);
        for (const SLOPE_FACTOR& step : cut)
            route.AddRecord(RK_SLOPE_FACTORS, step, 1);
        for (int side : {1, 2})
            route.AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{0, 0, 0, 1}, side);
    }
    CRoute route{nullptr};
};

// A section at chainage 500 with points (offset, elevation).
MEASURED_SECTION Section(std::initializer_list<std::pair<double, double>> points) {
    MEASURED_SECTION section;
    section.chainage = 500;
    // Points are stored in the order given, sorted or not; BuildGroundLine puts them in order of
    // offset.
    for (auto [offset, elevation] : points) {
        MEASURED_POINT point;
        point.offset = offset;
        point.Z = elevation;
        section.points.push_back(point);
    }
    return section;
}

// The ground reaches 30 m to each side, well beyond the farthest stake expected here, 9.88 m, so a
// slope meets measured ground and not its extension.
MEASURED_SECTION Flat(double elevation) {
    return Section({{-30, elevation}, {0, elevation}, {30, elevation}});
}

// Both distances are positive and measured from the centre, the left one too, so a stake at the
// road edge is 5. Both areas are positive as well.
struct Expected {
    double left;
    double right;
    double cut;
    double fill;
};

// The section is taken by value, so the results stay in the copy. A test that also looks at
// centerGroundElevation has to run the computation again on its own section.
void ExpectEarthwork(StraightRoute& road, MEASURED_SECTION section, Expected expected) {
    ComputeSectionEarthwork(&section, &road.route);
    EXPECT_NEAR(section.leftStakeDistance, expected.left, 1e-6);
    EXPECT_NEAR(section.rightStakeDistance, expected.right, 1e-6);
    EXPECT_NEAR(section.cutArea, expected.cut, 1e-6);
    EXPECT_NEAR(section.fillArea, expected.fill, 1e-6);
}

// Each area by hand: the 10 m top at its depth, plus per side the ditch or berm profile and the
// triangle of the last slope.
TEST(SectionEarthwork, StakesAndAreasAgainstClosedForms) {
    {
        SCOPED_TRACE("fill 1:1.5 on ground 2 below: 2 × 1.5 out, (10 + 16) / 2 × 2");
        StraightRoute road(kFill15, kCut1);
        ExpectEarthwork(road, Flat(98), {8, 8, 0, 26});
        MEASURED_SECTION section = Flat(98);
        ComputeSectionEarthwork(&section, &road.route);
        EXPECT_NEAR(section.centerGroundElevation, 98, 1e-9);
    }
    {
        SCOPED_TRACE("cut 1:1 in ground 2 above: (10 + 14) / 2 × 2");
        StraightRoute road(kFill15, kCut1);
        ExpectEarthwork(road, Flat(102), {7, 7, 24, 0});
    }
    {
        // Ground h = 0.2 o - 0.2: the left fill slope meets it where -d = -1.2 - 0.3 d, the right cut
        // slope where d = 0.8 + 0.2 d. Fill: 1.2 × (18/7) / 2 + ∫(-5..1) (0.2 - 0.2 o); cut:
        // ∫(1..5) (0.2 o - 0.2) + 0.8 / 2.
        SCOPED_TRACE("mixed");
        StraightRoute road(kFill15, kCut1);
        MEASURED_SECTION section = Section({{-30, 93.8}, {30, 105.8}});
        // The left slope drops 12/7 and runs out 18/7, which puts the stake at 5 + 18/7 = 53/7;
        // the right one rises 1 and ends at 6. Ground and road cross at offset 1, so both areas
        // occur: fill 1.2 × (18/7) / 2 + 3.6 = 36/7 and cut 1.6 + 0.4 = 2.
        ExpectEarthwork(road, section, {53.0 / 7, 6, 2, 36.0 / 7});
        ComputeSectionEarthwork(&section, &road.route);
        EXPECT_NEAR(section.centerGroundElevation, 99.8, 1e-9);
    }
    {
        // Corners (5.6, -0.6), (6.0, -0.6), (6.6, 0), then 2 up the slope: per side
        // 2.3 × 0.6 + 2.6 × 0.4 + 2.3 × 0.6 + 2 × 2 / 2 = 5.8.
        SCOPED_TRACE("trapezoidal ditch");
        StraightRoute road(kFill15, {Step(SFT_TRAPEZOID_DITCH, 0.6f, 0.6f, 0.4f, 0.6f, 0.6f), Step(SFT_FREE_SLOPE, 1)});
        // The stake lies at 6.6 + 2 = 8.6, and the cut is 10 × 2 for the top plus 2 × 5.8 for the
        // sides. The ditch lies below the road, so it adds to the 2 m of depth.
        ExpectEarthwork(road, Flat(102), {8.6, 8.6, 31.6, 0});
    }
    {
        // Upright walls: corners (5, -0.5), (6, -0.5), (6, 0); per side 2.5 × 1 + 2 × 2 / 2.
        SCOPED_TRACE("rectangular ditch");
        StraightRoute road(kFill15, {Step(SFT_RECT_DITCH, 0.5f, 1, 0.5f), Step(SFT_FREE_SLOPE, 1)});
        // An upright wall puts two points at one offset and adds no area of its own. The total is
        // 20 + 2 × 4.5 = 29.
        ExpectEarthwork(road, Flat(102), {8, 8, 29, 0});
    }
    {
        // (6, 1) up the fixed-height slope, (7, 1) along the berm, (8, 2): per side 1.5 + 1 + 0.5.
        SCOPED_TRACE("fixed-height slope and berm in cut");
        StraightRoute road(kFill15,
                           {Step(SFT_FIXED_HEIGHT_SLOPE, 1, 1), Step(SFT_PLATFORM, 1, 0), Step(SFT_FREE_SLOPE, 1)});
        // The berm stays 1 m below the ground, so the last slope climbs only the remaining 1 m.
        // The total is 20 + 2 × 3 = 26.
        ExpectEarthwork(road, Flat(102), {8, 8, 26, 0});
    }
    {
        // A 2 m berm at 4 % falls 0.08 in fill, then 1.92 down the 1:1.5 slope (2.88 out): per side
        // 1.96 × 2 + 1.92 × 2.88 / 2.
        SCOPED_TRACE("berm with cross slope in fill");
        StraightRoute road({Step(SFT_PLATFORM, 2, 4), Step(SFT_FREE_SLOPE, 1.5f)}, kCut1);
        ExpectEarthwork(road, Flat(98), {9.88, 9.88, 0, 20 + 2 * (3.92 + 2.7648)});
    }
    {
        SCOPED_TRACE("a template without a free slope ends in a vertical one");
        StraightRoute road({Step(SFT_PLATFORM, 2, 0)}, kCut1);
        // The stake stays at the end of the berm, 5 + 2 = 7, and the fill is a plain block of 14 ×
        // 2 = 28.
        ExpectEarthwork(road, Flat(98), {7, 7, 0, 28});
    }
    {
        SCOPED_TRACE("no slope data: vertical faces at the edges");
        StraightRoute road(kFill15, kCut1);
        // The records of both sides must go, since each side has its own slope data.
        road.route.DeleteRecord(RK_SLOPE_DATAS, 0, 1);
        road.route.DeleteRecord(RK_SLOPE_DATAS, 0, 2);
        ExpectEarthwork(road, Flat(98), {5, 5, 0, 20});
    }
    {
        SCOPED_TRACE("ground on the design line");
        StraightRoute road(kFill15, kCut1);
        // Each slope has no height to cover and ends where it begins, at the edge. Zero depth must
        // give zero areas without upsetting the search for the meeting point.
        ExpectEarthwork(road, Flat(100), {5, 5, 0, 0});
    }
    {
        // Drawn further, the 1:1.5 slope would meet this ground again at about offset 10.3, so the
        // stake must be the first meeting, at 8. The heights beyond it must not enter the areas
        // either.
        SCOPED_TRACE("wild ground beyond the stakes");
        StraightRoute road(kFill15, kCut1);
        ExpectEarthwork(road,
                        Section({{-25, 150}, {-20, 50}, {-10, 98}, {0, 98}, {10, 98}, {20, 50}, {25, 150}}),
                        {8, 8, 0, 26});
    }
}

TEST(SectionEarthwork, SectionWithoutPointsStaysZero) {
    StraightRoute road(kFill15, kCut1);
    MEASURED_SECTION section = Section({});
    // Old values are put in first, so that zeros afterwards prove the results were reset and not
    // merely left alone. The centre elevation is the exception and keeps its 55.
    section.cutArea = section.fillArea = section.leftStakeDistance = section.rightStakeDistance = 7;
    section.centerGroundElevation = 55;
    ComputeSectionEarthwork(&section, &road.route);
    EXPECT_EQ(section.cutArea, 0);
    EXPECT_EQ(section.fillArea, 0);
    EXPECT_EQ(section.leftStakeDistance, 0);
    EXPECT_EQ(section.rightStakeDistance, 0);
    EXPECT_EQ(section.centerGroundElevation, 55);
    // A missing section or route must simply be tolerated; there is no result to check beyond both
    // calls returning.
    ComputeSectionEarthwork(nullptr, &road.route);
    ComputeSectionEarthwork(&section, nullptr);
}

TEST(SectionEarthwork, GroundLineAndCentreGround) {
    StraightRoute road(kFill15, kCut1);
    struct Case {
        const char* what;
        std::initializer_list<std::pair<double, double>> points;
        double centre;
    };
    // With ground on both sides the centre is interpolated: from 98 at -4 to 103 at 6 the line
    // rises 0.5 per metre, giving 100 at 0. With ground on one side only, the point nearest the
    // centre counts after sorting, which is not the first one listed in these cases.
    const Case cases[] = {
        {"straddling the centre", {{-4, 98}, {6, 103}}, 100},
        {"all right: the first point", {{8, 101}, {2, 99}, {5, 104}}, 99},
        {"all left: the last point", {{-8, 101}, {-2, 97}, {-5, 104}}, 97},
        {"a point on the centre", {{-3, 90}, {0, 96}, {3, 90}}, 96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MEASURED_SECTION section = Section(c.points);
        std::vector<COORDINATE> ground;
        // The two extra points are the sentinels, one at each end.
        EXPECT_EQ(BuildGroundLine(&section, &road.route, &ground), static_cast<int>(c.points.size()) + 2);
        EXPECT_NEAR(section.centerGroundElevation, c.centre, 1e-9);
        // Ordered by offset between the two ends, heights above the grade of 100.
        EXPECT_EQ(double{ground.front().Y}, -1e9);
        EXPECT_EQ(double{ground.back().Y}, 1e9);
        for (std::size_t i = 1; i < ground.size(); ++i)
            EXPECT_LE(double{ground[i - 1].Y}, double{ground[i].Y});
        // Each sentinel repeats the height of the measured point beside it, so the ground runs on
        // level beyond the survey and a slope that leaves the measured width can still find it.
        const double firstHeight = ground[1].X, lastHeight = ground[ground.size() - 2].X;
        EXPECT_EQ(double{ground.front().X}, firstHeight);
        EXPECT_EQ(double{ground.back().X}, lastHeight);
    }
    // Equal offsets keep their measured order.
    MEASURED_SECTION section = Section({{1, 101}, {1, 102}, {-1, 103}});
    std::strcpy(section.points[0].name, "A");
    std::strcpy(section.points[1].name, "B");
    std::vector<COORDINATE> ground;
    BuildGroundLine(&section, &road.route, &ground);
    // The points come out as sentinel, -1, then the two at offset 1, then sentinel, so A and B
    // stand at 2 and 3. An unstable sort could exchange them and change the direction of a
    // vertical step in the ground.
    ASSERT_EQ(ground.size(), 5u);
    EXPECT_STREQ(ground[2].Name, "A");
    EXPECT_STREQ(ground[3].Name, "B");
    EXPECT_NEAR(ground[2].X, 1, 1e-12);

    MEASURED_SECTION empty = Section({});
    // The line still holds five points from the call before, so this also shows that an empty
    // section clears it.
    EXPECT_EQ(BuildGroundLine(&empty, &road.route, &ground), 0);
    EXPECT_TRUE(ground.empty());
}

// The slope line ends at the stake, which replaces the ground line's sentinel on that side.
TEST(SectionEarthwork, SlopeLineJoinsTheGround) {
    StraightRoute road(kFill15, {Step(SFT_TRAPEZOID_DITCH, 1, 1, 1, 1, 1), Step(SFT_FREE_SLOPE, 1)});
    MEASURED_SECTION section = Flat(102);
    std::vector<COORDINATE> ground;
    BuildGroundLine(&section, &road.route, &ground);
    std::vector<COORDINATE> slope;
    // The line starts at the road edge, offset -5 and height 0, which is not itself among the
    // results. The ditch gives three corners and the free slope one, from (0, -8) up 2 and out 2
    // to the ground, hence 4.
    EXPECT_EQ(BuildSideSlopeLine(&road.route, -5, 0, SS_LEFT, &ground, &slope, 500), 4);
    const double expected[][2] = {{-1, -6}, {-1, -7}, {0, -8}, {2, -10}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(slope[i].X, expected[i][0], 1e-9);
        EXPECT_NEAR(slope[i].Y, expected[i][1], 1e-9);
    }
    EXPECT_EQ(double{slope[3].Z}, 1.0); // the ratio of the step that made it
    // The ground point at -30 stays until the stakes trim the line.
    ASSERT_EQ(ground.size(), 5u);
    EXPECT_EQ(double{ground[0].Y}, -30);
    EXPECT_NEAR(ground[1].Y, -10, 1e-9);
    EXPECT_NEAR(ground[1].X, 2, 1e-9);
    EXPECT_EQ(double{ground.back().Y}, 1e9);
}

TEST(SectionEarthwork, AreasBetweenCrossingLines) {
    // Points are written as offset and height, but COORDINATE holds the height in X and the offset
    // in Y, so the two are exchanged here.
    auto line = [](std::initializer_list<std::pair<double, double>> points) {
        std::vector<COORDINATE> out;
        for (auto [offset, height] : points) {
            COORDINATE p{};
            p.X = height;
            p.Y = offset;
            out.push_back(p);
        }
        return out;
    };
    // A ground line crossing a flat design line twice: triangles of 2 × 1 / 2 below, 2 × 1 / 2 above,
    // 2 × 1 / 2 below again.
    const auto design = line({{-3, 0}, {3, 0}});
    const auto ground = line({{-3, 0}, {-2, -1}, {-1, 0}, {0, 1}, {1, 0}, {2, -1}, {3, 0}});
    // Neither area can be -1, so a result that was never written would be noticed. Ground above
    // the design line counts as cut, ground below it as fill.
    double cut = -1, fill = -1;
    EXPECT_GE(ComputeSectionAreas(ground, design, &cut, &fill), 3);
    EXPECT_NEAR(cut, 1, 1e-12);
    EXPECT_NEAR(fill, 2, 1e-12);
    // Near-duplicate design points are one; too short lines give nothing.
    EXPECT_GE(ComputeSectionAreas(ground, line({{-3, 0}, {-3.0005, 0.0005}, {3, 0}}), &cut, &fill), 3);
    EXPECT_NEAR(fill, 2, 1e-12);
    // A single point spans no width. Both areas must be set to 0 and not keep the 1 and 2 of the
    // call before.
    EXPECT_EQ(ComputeSectionAreas(ground, line({{0, 0}}), &cut, &fill), 0);
    EXPECT_EQ(cut, 0);
    EXPECT_EQ(fill, 0);
}

} // namespace
