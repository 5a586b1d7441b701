#include "model/side_slope.h"

#include "model/route.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// "渐变段" in GBK.
const std::string kTransitionName = "\xBD\xA5\xB1\xE4\xB6\xCE";

SLOPE_FACTOR Step(int type, float p1, float p2 = 0, float p3 = 0, float p4 = 0, float p5 = 0) {
    return SLOPE_FACTOR{type, p1, p2, p3, p4, p5};
}

SLOPE_STAKE_RESULT Locate(float height, float offset, float edge, std::initializer_list<SLOPE_FACTOR> steps,
                          int* result = nullptr) {
    const std::vector<SLOPE_FACTOR> list(steps);
    SLOPE_STAKE_RESULT out{};
    const int r = LocatePointOnSideSlope(height, offset, &out, edge, list);
    if (result != nullptr) *result = r;
    return out;
}

// ---- The slope locator ----

const std::initializer_list<SLOPE_FACTOR> kBermTemplate = {Step(SFT_FIXED_HEIGHT_SLOPE, 8, 1.5f),
                                                          Step(SFT_FREE_SLOPE, 1.75f)};

TEST(SlopeLocator, FixedHeightThenFreeSlope) {
    struct Case {
        float height;
        float offset;
        int code;
        float distance;
        float templateHeight;
    };
    const Case cases[] = {
        {5, 10, 1, 7.5f, 0},        // 5 × 1.5 up the fixed-height slope
        {10, 10, ~1, 15.5f, 0},     // 8 × 1.5, then 2 × 1.75 on the free slope
        {-5, 10, 1, 7.5f, 0},       // fill: the same down
        {-10, -10, ~1, 15.5f, 0},
        {0.005f, 10, 0, 0, 0},      // at the edge's level
        {5, 13, 1, 4.5f, 2},        // 3 m beyond the edge, where the slope is 8 - 9 / 1.5 = 2 m up
        {5, -13, 1, 4.5f, 2},
        {12, 30, ~1, -1, 12.5714286f},  // 20 m out, where the surface is 8 + 8 / 1.75 up
    };
    for (const Case& c : cases) {
        int result = -1;
        const SLOPE_STAKE_RESULT out = Locate(c.height, c.offset, 10, kBermTemplate, &result);
        EXPECT_EQ(result, 1) << c.height << " " << c.offset;
        EXPECT_EQ(out.code, c.code) << c.height << " " << c.offset;
        EXPECT_FLOAT_EQ(out.distance, c.distance) << c.height << " " << c.offset;
        EXPECT_FLOAT_EQ(out.templateHeight, c.templateHeight) << c.height << " " << c.offset;
        EXPECT_EQ(out.offset, c.offset);
        EXPECT_EQ(out.heightDifference, c.height);
    }
    // The ends of the element reached, from the edge.
    SLOPE_STAKE_RESULT out = Locate(5, 10, 10, kBermTemplate);
    EXPECT_FLOAT_EQ(out.lowerEndHeight, 5);
    EXPECT_FLOAT_EQ(out.lowerEndDistance, 0);
    EXPECT_FLOAT_EQ(out.upperEndHeight, 3);
    EXPECT_FLOAT_EQ(out.upperEndDistance, 12);
    out = Locate(-5, 10, 10, kBermTemplate);
    EXPECT_FLOAT_EQ(out.upperEndHeight, 5);
    EXPECT_FLOAT_EQ(out.upperEndDistance, 0);
    EXPECT_FLOAT_EQ(out.lowerEndHeight, 3);
    EXPECT_FLOAT_EQ(out.lowerEndDistance, 12);
    out = Locate(10, 10, 10, kBermTemplate);
    EXPECT_FLOAT_EQ(out.lowerEndHeight, 2);
    EXPECT_FLOAT_EQ(out.lowerEndDistance, 12);
}

TEST(SlopeLocator, PlatformsDitchesAndOtherSteps) {
    // Cut on a 4 m platform rising 5 %: 0.1 up is 2 m out; the ends are the platform's.
    SLOPE_STAKE_RESULT out = Locate(0.1f, 10, 10, {Step(SFT_PLATFORM, 4, 5), Step(SFT_FREE_SLOPE, 1)});
    EXPECT_EQ(out.code, 0);
    EXPECT_FLOAT_EQ(out.distance, 2);
    EXPECT_FLOAT_EQ(out.lowerEndHeight, 0.1f);
    EXPECT_FLOAT_EQ(out.upperEndHeight, 0.1f);
    EXPECT_FLOAT_EQ(out.upperEndDistance, 4);
    // A platform falling outward is passed in cut and adds its fall.
    out = Locate(1, 10, 10, {Step(SFT_PLATFORM, 4, -5), Step(SFT_FREE_SLOPE, 1)});
    EXPECT_EQ(out.code, ~0);
    EXPECT_FLOAT_EQ(out.distance, 5.2f);

    // Rectangular ditch 1 deep, 2 wide, outer wall 1.5: in cut up to 0.5 it holds the level.
    const std::initializer_list<SLOPE_FACTOR> rect = {Step(SFT_RECT_DITCH, 1, 2, 1.5f), Step(SFT_FREE_SLOPE, 1)};
    EXPECT_EQ(Locate(0.3f, 10, 10, rect).code, kLevelInRectangularDitch);
    out = Locate(1, 10, 10, rect);
    EXPECT_EQ(out.code, ~0);
    EXPECT_FLOAT_EQ(out.distance, 2.5f);
    // Fill: the outer wall is higher than the inner, so the ditch never holds a level below the edge.
    out = Locate(-1, 10, 10, rect);
    EXPECT_FLOAT_EQ(out.distance, 2 + 1.5f);
    // 1 m past the edge the point is over the bottom, 1 m down; 3 m past it 1 m up the free slope.
    EXPECT_FLOAT_EQ(Locate(2, 11, 10, rect).templateHeight, -1);
    EXPECT_FLOAT_EQ(Locate(2, 13, 10, rect).templateHeight, 1.5f);

    // Unknown step types are skipped; steps that end before the level leave the count passed.
    out = Locate(2, 10, 10, {Step(9, 5, 5, 5, 5, 5), Step(SFT_FREE_SLOPE, 1)});
    EXPECT_EQ(out.code, ~0);
    EXPECT_FLOAT_EQ(out.distance, 2);
    int result = -1;
    out = Locate(5, 10, 10, {Step(SFT_FIXED_HEIGHT_SLOPE, 1, 1)}, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(out.code, 1);

    // No steps: the edge's level is still answered, anything else is not.
    out = Locate(0.009f, 7, 10, {}, &result);
    EXPECT_EQ(result, 1);
    EXPECT_FLOAT_EQ(out.distance, 3);
    Locate(0.5f, 7, 10, {}, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(LocatePointOnSideSlope(1, 1, nullptr, 1, {}), 0);
}

// A trapezoidal ditch holds the level where its wall crosses it: in cut on the outer wall going up,
// in fill on the inner wall going down.
TEST(SlopeLocator, TrapezoidalDitchReachesTheLevelOnItsWall) {
    // Inner wall 1 deep over 1 m, bottom 1 m, outer wall 2 high over 2 m: the far top is 1 m above
    // the edge. 0.5 m up is 1.5 m up the outer wall: 1 + 1 + 1.5.
    SLOPE_STAKE_RESULT out =
        Locate(0.5f, 10, 10, {Step(SFT_TRAPEZOID_DITCH, 1, 1, 1, 2, 2), Step(SFT_FREE_SLOPE, 1)});
    EXPECT_EQ(out.code, kLevelInTrapezoidalDitch);
    EXPECT_FLOAT_EQ(out.distance, 3.5f);
    // Inner wall 2 deep over 1 m, outer wall 1 high: 0.5 m down is a quarter of the inner wall.
    out = Locate(-0.5f, 10, 10, {Step(SFT_TRAPEZOID_DITCH, 2, 1, 1, 1, 1), Step(SFT_FREE_SLOPE, 1)});
    EXPECT_EQ(out.code, kLevelInTrapezoidalDitch);
    EXPECT_FLOAT_EQ(out.distance, 0.25f);
    // Template height over each part of that ditch.
    const std::initializer_list<SLOPE_FACTOR> ditch = {Step(SFT_TRAPEZOID_DITCH, 2, 1, 1, 1, 1),
                                                       Step(SFT_FREE_SLOPE, 2)};
    EXPECT_FLOAT_EQ(Locate(-5, 10.5f, 10, ditch).templateHeight, -1);
    EXPECT_FLOAT_EQ(Locate(-5, 11.5f, 10, ditch).templateHeight, -2);
    EXPECT_FLOAT_EQ(Locate(-5, 12.5f, 10, ditch).templateHeight, -1.5f);
    EXPECT_FLOAT_EQ(Locate(-5, 15, 10, ditch).templateHeight, -1 - 1);
}

// Fill below a trapezoidal ditch whose inner wall is no lower than its outer wall: the level 5 m
// down lies on the free slope beyond the 3 m wide ditch.
TEST(SlopeLocator, DeepFillPassesATrapezoidalDitch) {
    const SLOPE_STAKE_RESULT out =
        Locate(-5, 10, 10, {Step(SFT_TRAPEZOID_DITCH, 1, 1, 1, 1, 1), Step(SFT_FREE_SLOPE, 1.5f)});
    EXPECT_EQ(out.code, ~0);
    EXPECT_FLOAT_EQ(out.distance, 10.5f);
}

// A vertical free slope (ratio 0) and a ditch without an outer wall give finite answers.
TEST(SlopeLocator, VerticalFacesGiveFiniteFields) {
    auto allFinite = [](const SLOPE_STAKE_RESULT& r) {
        for (float v : {r.offset, r.distance, r.heightDifference, r.templateHeight, r.upperEndHeight,
                        r.upperEndDistance, r.lowerEndHeight, r.lowerEndDistance})
            if (!std::isfinite(v)) return false;
        return true;
    };
    const std::vector<std::vector<SLOPE_FACTOR>> templates = {
        {Step(SFT_FREE_SLOPE, 0)},
        {Step(SFT_PLATFORM, 1, 2), Step(SFT_FREE_SLOPE, 0)},
        {Step(SFT_TRAPEZOID_DITCH, 1, 1, 1, 0, 1), Step(SFT_FREE_SLOPE, 0)},
        {Step(SFT_TRAPEZOID_DITCH, -1, 1, 1, 0, 0), Step(SFT_FREE_SLOPE, 1)},
        {Step(SFT_TRAPEZOID_DITCH, 1, 0, 0, 0, 0), Step(SFT_FREE_SLOPE, 1)},
        {Step(SFT_FIXED_HEIGHT_SLOPE, 2, 0), Step(SFT_FREE_SLOPE, 0)},
    };
    for (std::size_t t = 0; t < templates.size(); ++t)
        for (float height : {-3.0f, -0.5f, 0.5f, 3.0f})
            for (float offset : {8.0f, 10.0f, 10.5f, 11.5f, 14.0f}) {
                SLOPE_STAKE_RESULT out{};
                LocatePointOnSideSlope(height, offset, &out, 10, templates[t]);
                EXPECT_TRUE(allFinite(out)) << t << " " << height << " " << offset;
            }
    // The vertical face: the level is at its foot, the template height where the face starts.
    SLOPE_STAKE_RESULT out = Locate(3, 12, 10, {Step(SFT_PLATFORM, 1, 10), Step(SFT_FREE_SLOPE, 0)});
    EXPECT_FLOAT_EQ(out.distance, 0 - 1);
    EXPECT_FLOAT_EQ(out.templateHeight, 0.1f);
    // A ditch without an outer wall holds the level at the foot of where that wall would be.
    out = Locate(0.5f, 10, 10, {Step(SFT_TRAPEZOID_DITCH, -1, 1, 1, 0, 1)});
    EXPECT_EQ(out.code, kLevelInTrapezoidalDitch);
    EXPECT_FLOAT_EQ(out.distance, 2);
}

// A point placed on the template surface is found where it is: distance 0, template height its height.
TEST(SlopeLocator, PointsOnTheSurfaceRoundTrip) {
    // Cut: platform 2 m rising 5 %, fixed-height slope 4 m at 1:1, flat platform 1.5 m, free 1:2.
    const std::vector<SLOPE_FACTOR> cut = {Step(SFT_PLATFORM, 2, 5), Step(SFT_FIXED_HEIGHT_SLOPE, 4, 1),
                                           Step(SFT_PLATFORM, 1.5f, 0), Step(SFT_FREE_SLOPE, 2)};
    // Fill: platform 1 m falling 10 %, fixed-height slope 6 m at 1:1.5, platform 2 m falling 4 %,
    // free 1:1.5.
    const std::vector<SLOPE_FACTOR> fill = {Step(SFT_PLATFORM, 1, -10), Step(SFT_FIXED_HEIGHT_SLOPE, 6, 1.5f),
                                            Step(SFT_PLATFORM, 2, -4), Step(SFT_FREE_SLOPE, 1.5f)};
    struct Case {
        const std::vector<SLOPE_FACTOR>* steps;
        float beyond; // metres past the edge
        float height; // of the surface there, by hand
        int code;
    };
    const Case cases[] = {
        {&cut, 1, 0.05f, 0},                       // on the platform
        {&cut, 4, 0.1f + 2, 1},                    // 2 m up the slope
        {&cut, 8, 0.1f + 4 + 0.25f, ~1},           // 0.5 m up the free slope
        {&fill, 0.5f, -0.05f, 0},
        {&fill, 4, -0.1f - 2, 1},                  // 3 m across the slope: 2 m down
        {&fill, 13, -0.1f - 6 - 0.08f - 1 / 1.5f, ~1},  // 1 m across the free slope
    };
    for (const Case& c : cases) {
        for (float sign : {1.0f, -1.0f}) {
            SLOPE_STAKE_RESULT out{};
            ASSERT_EQ(LocatePointOnSideSlope(c.height, sign * (10 + c.beyond), &out, 10, *c.steps), 1);
            EXPECT_EQ(out.code, c.code) << c.beyond << " " << c.height;
            EXPECT_NEAR(out.distance, 0, 1e-5) << c.beyond << " " << c.height;
            EXPECT_NEAR(out.templateHeight, c.height, 1e-5) << c.beyond << " " << c.height;
        }
    }
}

// ---- Templates and assignments ----

std::string NameOf(const SIDE_SLOPE& slope) {
    return std::string(slope.Name, strnlen(slope.Name, sizeof slope.Name));
}

SIDE_SLOPE Template(const char* name, int type) {
    SIDE_SLOPE slope{};
    std::strncpy(slope.Name, name, sizeof slope.Name);
    slope.Type = type;
    return slope;
}

SLOPE_DATA Assignment(double mile, int gradient, int fill, int cut) {
    return SLOPE_DATA{mile, gradient, fill, cut};
}

// Templates: 0 fill "fillA" [platform 1 at 2 %, free 1.5], 1 cut "cutA" [fixed 4 at 1, free 1],
// 2 cut "cutB" [fixed 6 at 2], 3 fill "fillB" [platform 3 at 4 %, free 2.5].
void AddTemplates(CRoute& route) {
    route.AddRecord(RK_SIDE_SLOPES, Template("fillA", 0));
    route.AddRecord(RK_SIDE_SLOPES, Template("cutA", 1));
    route.AddRecord(RK_SIDE_SLOPES, Template("cutB", 1));
    route.AddRecord(RK_SIDE_SLOPES, Template("fillB", 0));
    route.AddRecord(RK_SLOPE_FACTORS, Step(SFT_PLATFORM, 1, 2), 0);
    route.AddRecord(RK_SLOPE_FACTORS, Step(SFT_FREE_SLOPE, 1.5f), 0);
    route.AddRecord(RK_SLOPE_FACTORS, Step(SFT_FIXED_HEIGHT_SLOPE, 4, 1), 1);
    route.AddRecord(RK_SLOPE_FACTORS, Step(SFT_FREE_SLOPE, 1), 1);
    route.AddRecord(RK_SLOPE_FACTORS, Step(SFT_FIXED_HEIGHT_SLOPE, 6, 2), 2);
    route.AddRecord(RK_SLOPE_FACTORS, Step(SFT_PLATFORM, 3, 4), 3);
    route.AddRecord(RK_SLOPE_FACTORS, Step(SFT_FREE_SLOPE, 2.5f), 3);
}

TEST(SideSlopeTemplates, AccessorsAndTypeWalks) {
    CRoute route(nullptr);
    AddTemplates(route);
    SIDE_SLOPE slope{};
    ASSERT_EQ(route.GetSideSlope(&slope, 2), 1);
    EXPECT_EQ(NameOf(slope), "cutB");
    slope.Type = 0;
    EXPECT_EQ(route.SetSideSlope(slope, 2, -1), 1);
    EXPECT_EQ(route.SetSideSlope(slope, 4, -1), 0);
    EXPECT_EQ(route.GetSideSlope(&slope, 4), 0);
    SLOPE_FACTOR step{};
    ASSERT_EQ(route.GetSlopeFactor(&step, 1, 3), 1);
    EXPECT_EQ(step.p1, 2.5f);
    step.p1 = 3;
    EXPECT_EQ(route.SetSlopeFactor(1, 3, -1, step), 1);
    route.GetSlopeFactor(&step, 1, 3);
    EXPECT_EQ(step.p1, 3.0f);
    EXPECT_EQ(route.GetSlopeFactor(&step, 0, 7), 0);

    // Types now: 0 fill, 1 cut, 2 fill, 3 fill.
    EXPECT_EQ(route.GetSideSlopeIndexOfType(0, 0), 0);
    EXPECT_EQ(route.GetSideSlopeIndexOfType(1, 0), 2);
    EXPECT_EQ(route.GetSideSlopeIndexOfType(2, 0), 3);
    EXPECT_EQ(route.GetSideSlopeIndexOfType(3, 0), -1);
    EXPECT_EQ(route.GetSideSlopeIndexOfType(0, 1), 1);
    EXPECT_EQ(route.GetSideSlopeIndexOfType(-1, 1), -1);
    EXPECT_EQ(route.GetSideSlopeCountOfType(0), 3);
    EXPECT_EQ(route.GetSideSlopeCountOfType(1), 1);
    EXPECT_EQ(route.GetSideSlopeCountOfType(5), 0);

    route.AddRecord(RK_SLOPE_DATAS, Assignment(100, 0, 0, 1), 1);
    SLOPE_DATA data{};
    EXPECT_EQ(route.GetSlopeData(&data, 0, 1), 1);
    EXPECT_EQ(route.GetSlopeData(&data, 0, 2), 0);
    data.CutTemplate = 2;
    EXPECT_EQ(route.SetSlopeData(data, 0, 1, -1), 1);
    route.GetSlopeData(&data, 0, 1);
    EXPECT_EQ(data.CutTemplate, 2);
}

TEST(SideSlopeTemplates, SortSlopeDataByChainage) {
    CRoute route(nullptr);
    for (double mile : {300.0, 100.0, 250.0, 100.0, -5.0})
        route.AddRecord(RK_SLOPE_DATAS, Assignment(mile, 0, static_cast<int>(mile), 0), 2);
    const auto before = route.ChangeCount();
    EXPECT_EQ(route.SortSlopeData(2), 1);
    EXPECT_GT(route.ChangeCount(), before);
    std::vector<double> miles;
    for (int i = 0; i < route.GetRecordCount(RK_SLOPE_DATAS, 2); ++i) {
        SLOPE_DATA data{};
        route.GetSlopeData(&data, i, 2);
        miles.push_back(data.Mile);
        EXPECT_EQ(data.FillTemplate, static_cast<int>(data.Mile)); // records travel whole
    }
    EXPECT_EQ(miles, (std::vector<double>{-5, 100, 100, 250, 300}));
    EXPECT_EQ(route.SortSlopeData(1), 1); // empty side

    // An unreadable slot: -3 and nothing moved.
    route.AddRecord(RK_SLOPE_DATAS, Assignment(50, 0, 0, 0), 1);
    route.AddRecord(RK_SLOPE_DATAS, Assignment(10, 0, 0, 0), 1);
    route.GetContainer(RK_SLOPE_DATAS, 1)->InsertAt(-1, nullptr);
    EXPECT_EQ(route.SortSlopeData(1), -3);
    SLOPE_DATA data{};
    route.GetSlopeData(&data, 0, 1);
    EXPECT_EQ(double(data.Mile), 50.0);
}

std::string Steps(const SideSlopeTemplate& slope) {
    std::string text;
    for (const SLOPE_FACTOR& step : slope.factors) {
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "%d:%g,%g,%g,%g,%g;", step.Type, step.p1, step.p2, step.p3, step.p4,
                      step.p5);
        text += buffer;
    }
    return text;
}

// Right side: 100 holds [fill 0, cut 1]; from 200 it changes gradually to 300's [fill 3, cut 2]; 400
// names none; 500 names only its fill; 600 changes gradually from [fill 0, cut none] to 700's.
void AddAssignments(CRoute& route) {
    route.AddRecord(RK_SLOPE_DATAS, Assignment(100, 0, 0, 1), 2);
    route.AddRecord(RK_SLOPE_DATAS, Assignment(200, 1, 0, 1), 2);
    route.AddRecord(RK_SLOPE_DATAS, Assignment(300, 0, 3, 2), 2);
    route.AddRecord(RK_SLOPE_DATAS, Assignment(400, 0, -1, -1), 2);
    route.AddRecord(RK_SLOPE_DATAS, Assignment(500, 0, 0, -1), 2);
    route.AddRecord(RK_SLOPE_DATAS, Assignment(600, 1, 0, -1), 2);
    route.AddRecord(RK_SLOPE_DATAS, Assignment(700, 0, 3, 1), 2);
}

TEST(SideSlopeTemplates, AssignmentsAroundAChainage) {
    CRoute route(nullptr);
    AddTemplates(route);
    AddAssignments(route);
    struct Case {
        double chainage;
        double fromMile, toMile;
        int fromFill, fromCut, toFill, toCut;
    };
    const Case cases[] = {
        {50, 100, 100, 0, 1, 0, 1},     // before the first: the first
        {150, 100, 100, 0, 1, 0, 1},    // Gradient 0: held unchanged
        {199.9, 100, 100, 0, 1, 0, 1},
        {199.9996, 200, 300, 0, 1, 3, 2},  // within half a millimetre counts as reached
        {250, 200, 300, 0, 1, 3, 2},    // gradual to the next
        {450, 400, 400, 0, 1, 0, 1},    // 400's fill from 500, its cut from 700 (500, 600 name none)
        {650, 600, 700, 0, 1, 3, 1},    // 600's cut from 700, the next that names one
        {900, 700, 700, 3, 1, 3, 1},    // after the last: the last
    };
    for (const Case& c : cases) {
        SLOPE_DATA from{}, to{};
        ASSERT_EQ(route.FindSlopeDataAtChainage(&from, &to, 2, c.chainage), 1);
        EXPECT_EQ(double(from.Mile), c.fromMile) << c.chainage;
        EXPECT_EQ(double(to.Mile), c.toMile) << c.chainage;
        EXPECT_EQ(from.FillTemplate, c.fromFill) << c.chainage;
        EXPECT_EQ(from.CutTemplate, c.fromCut) << c.chainage;
        EXPECT_EQ(to.FillTemplate, c.toFill) << c.chainage;
        EXPECT_EQ(to.CutTemplate, c.toCut) << c.chainage;
    }
    // Without data: 0, from names no template.
    SLOPE_DATA from{1, 1, 1, 1}, to{1, 1, 1, 1};
    EXPECT_EQ(route.FindSlopeDataAtChainage(&from, &to, 1, 150), 0);
    EXPECT_EQ(from.FillTemplate, -1);
    EXPECT_EQ(from.CutTemplate, -1);
    EXPECT_EQ(double(to.Mile), 0.0);

    // A -1 with nothing after it that names one is taken from before.
    CRoute last(nullptr);
    last.AddRecord(RK_SLOPE_DATAS, Assignment(100, 0, 2, 5), 2);
    last.AddRecord(RK_SLOPE_DATAS, Assignment(200, 0, 4, -1), 2);
    last.AddRecord(RK_SLOPE_DATAS, Assignment(300, 0, -1, -1), 2);
    last.FindSlopeDataAtChainage(&from, &to, 2, 350);
    EXPECT_EQ(from.FillTemplate, 4);
    EXPECT_EQ(from.CutTemplate, 5);
}

TEST(SideSlopeTemplates, TemplateInForce) {
    CRoute route(nullptr);
    AddTemplates(route);
    AddAssignments(route);
    SideSlopeTemplate slope;

    // Held: the template itself, Type 0, with its own name and steps.
    ASSERT_EQ(route.GetSideSlopeAtChainage(150, 3, &slope, 2), 1);
    EXPECT_EQ(NameOf(slope.slope), "cutA");
    EXPECT_EQ(slope.slope.Type, 0);
    EXPECT_EQ(Steps(slope), "3:4,1,0,0,0;4:1,0,0,0,0;");
    // Height exactly 0 is fill.
    ASSERT_EQ(route.GetSideSlopeAtChainage(150, 3, &slope, 0), 1);
    EXPECT_EQ(NameOf(slope.slope), "fillA");

    // Half-way from 200 to 300: every value the mean; the step cutB lacks is left out.
    ASSERT_EQ(route.GetSideSlopeAtChainage(250, 3, &slope, 2), 1);
    EXPECT_EQ(NameOf(slope.slope), kTransitionName);
    EXPECT_EQ(slope.slope.Type, 1);
    EXPECT_EQ(Steps(slope), "3:5,1.5,0,0,0;");
    ASSERT_EQ(route.GetSideSlopeAtChainage(250, 3, &slope, -2), 1);
    EXPECT_EQ(Steps(slope), "0:2,3,0,0,0;4:2,0,0,0,0;");
    // A quarter of the way.
    ASSERT_EQ(route.GetSideSlopeAtChainage(225, 3, &slope, -2), 1);
    EXPECT_EQ(Steps(slope), "0:1.5,2.5,0,0,0;4:1.75,0,0,0,0;");

    // The left side has no assignments: 0 and an empty template.
    EXPECT_EQ(route.GetSideSlopeAtChainage(150, -3, &slope, 2), 0);
    EXPECT_TRUE(slope.factors.empty());
    EXPECT_EQ(route.GetSideSlopeAtChainage(150, 0, &slope, 2), 0);
}

TEST(SideSlopeTemplates, WorkingTemplateIsTheCallersOwn) {
    CRoute route(nullptr);
    AddTemplates(route);
    SideSlopeTemplate slope;
    for (int round = 0; round < 200; ++round) {
        ASSERT_EQ(route.BuildTransitionSideSlope(&slope, round % 4, (round / 4) % 4, 0.5f), 1);
        EXPECT_LE(slope.factors.size(), 2u);
    }
    // from == to: the template's name, Type 0 even for a cut template.
    ASSERT_EQ(route.BuildTransitionSideSlope(&slope, 1, 1, 0.3f), 1);
    EXPECT_EQ(NameOf(slope.slope), "cutA");
    EXPECT_EQ(slope.slope.Type, 0);
    EXPECT_EQ(slope.factors.size(), 2u);
    // A template that does not exist: no name, no steps, 0; the stored templates are untouched.
    EXPECT_EQ(route.BuildTransitionSideSlope(&slope, 9, 9, 0.5f), 0);
    EXPECT_EQ(NameOf(slope.slope), "");
    EXPECT_TRUE(slope.factors.empty());
    EXPECT_EQ(route.BuildTransitionSideSlope(&slope, 0, -1, 0.5f), 1);
    EXPECT_EQ(NameOf(slope.slope), kTransitionName);
    EXPECT_TRUE(slope.factors.empty());
    EXPECT_EQ(route.GetRecordCount(RK_SLOPE_FACTORS, 0), 2);
    EXPECT_EQ(route.BuildTransitionSideSlope(nullptr, 0, 0, 0), 0);
}

} // namespace
