#include "model/cross_section.h"

#include "model/route.h"
#include "model/scramble.h"
#include "tests/model/record_bytes.h"
#include "tests/model/section_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

// ---- Laws between change points ----

struct LawCase {
    const char* what;
    RouteKind kind;
    int gradient;
    float fromValue; // at 1000
    float toValue;   // at 1100
    double chainage;
    float expected;
};

class TransitionLaw : public testing::TestWithParam<LawCase> {};

// Every value is exact in float: the law is run in single precision and its terms are binary fractions.
TEST_P(TransitionLaw, GivesTheHandValue) {
    const LawCase& c = GetParam();
    CRoute route(nullptr);
    AddPlate(route, {.wide = 9, .slope = 9});
    route.AddRecord(c.kind, ChangePoint(1000, 0, c.gradient, c.fromValue));
    route.AddRecord(c.kind, ChangePoint(1100, 0, 0, c.toValue));
    route.SortWidePlusPoints();
    route.SortSuperElePoints();
    const float value = c.kind == RK_WIDE_PLUS_POINTS ? route.GetTransectWidthAtChainage(c.chainage, 0)
                                                      : route.GetTransectSlopeAtChainage(c.chainage, 0);
    EXPECT_EQ(value, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Laws, TransitionLaw,
    testing::Values(
        LawCase{"widening linear", RK_WIDE_PLUS_POINTS, 0, 3.5f, 4.0f, 1050, 3.75f},
        LawCase{"widening cubic", RK_WIDE_PLUS_POINTS, 1, 3.5f, 4.0f, 1050, 3.75f},
        // 3.5 + 0.5 (4 t³ - 3 t⁴) at t = 0.5 and 0.25.
        LawCase{"widening quartic half-way", RK_WIDE_PLUS_POINTS, 2, 3.5f, 4.0f, 1050, 3.65625f},
        LawCase{"widening quartic quarter", RK_WIDE_PLUS_POINTS, 2, 3.5f, 4.0f, 1025, 3.525390625f},
        // Falling: measured from the narrower end, t = 0.25 from 1100.
        LawCase{"widening quartic falling", RK_WIDE_PLUS_POINTS, 2, 4.0f, 3.5f, 1075, 3.525390625f},
        LawCase{"falling, at the first point", RK_WIDE_PLUS_POINTS, 2, 4.0f, 3.5f, 1000, 4.0f},
        LawCase{"unknown widening law holds the smaller", RK_WIDE_PLUS_POINTS, 7, 3.5f, 4.0f, 1050, 3.5f},
        LawCase{"before the run", RK_WIDE_PLUS_POINTS, 0, 3.5f, 4.0f, 900, 3.5f},
        LawCase{"after the run", RK_WIDE_PLUS_POINTS, 0, 3.5f, 4.0f, 1200, 4.0f},
        LawCase{"superelevation cubic half-way", RK_SUPER_ELE_POINTS, 1, -2, 4, 1050, 1.0f},
        // -2 + 6 (3 t² - 2 t³) at t = 0.25.
        LawCase{"superelevation cubic quarter", RK_SUPER_ELE_POINTS, 1, -2, 4, 1025, -1.0625f},
        LawCase{"superelevation linear", RK_SUPER_ELE_POINTS, 0, -2, 4, 1025, -0.5f},
        LawCase{"unknown superelevation law is linear", RK_SUPER_ELE_POINTS, 5, -2, 4, 1025, -0.5f},
        // The first millimetre of a superelevation run still has the first value.
        LawCase{"superelevation just inside", RK_SUPER_ELE_POINTS, 0, -2, 4, 1000.0005, -2.0f}),
    [](const testing::TestParamInfo<LawCase>& info) {
        std::string name = info.param.what;
        std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

TEST(PlateValues, PlateWithoutUsableRunHasItsStoredValues) {
    CRoute route(nullptr);
    AddPlate(route, {.wide = 3.25f, .slope = -1.5f});
    for (double x : {-1e9, 0.0, 1e9})
        EXPECT_EQ(route.GetTransectWidthAtChainage(x, 0), 3.25f);
    EXPECT_EQ(route.GetTransectSlopeAtChainage(50, 0), -1.5f);

    // Runs that name no points, or run backwards, fall back to the stored values too.
    route.AddRecord(RK_WIDE_PLUS_POINTS, ChangePoint(0, 0, 0, 5));
    route.AddRecord(RK_WIDE_PLUS_POINTS, ChangePoint(100, 0, 0, 6));
    const std::int16_t runs[][2] = {{0, 7}, {1, 0}, {-3, 1}, {5, 5}};
    for (const auto& run : runs) {
        TRANSECT_PLATE plate{};
        route.GetTransect(&plate, 0);
        plate.FirstWidePlusPoint = run[0];
        plate.LastWidePlusPoint = run[1];
        route.SetRecord(RK_TRANSECTS, plate, 0);
        EXPECT_EQ(route.GetTransectWidthAtChainage(50, 0), 3.25f) << run[0] << ".." << run[1];
    }
    // A plate that does not exist has width and slope 0.
    EXPECT_EQ(route.GetTransectWidthAtChainage(50, 1), 0.0f);
    EXPECT_EQ(route.GetTransectSlopeAtChainage(50, -1), 0.0f);
}

// Just before a plate's first widening point the search must not bracket across into the previous
// plate's run (nor read the point before the list).
TEST(PlateValues, JustBeforeTheFirstPointGivesItsValue) {
    CRoute route(nullptr);
    AddPlate(route, {.wide = 9});
    AddPlate(route, {.wide = 8});
    route.AddRecord(RK_WIDE_PLUS_POINTS, ChangePoint(100, 0, 0, 3.0f));
    route.AddRecord(RK_WIDE_PLUS_POINTS, ChangePoint(200, 0, 0, 3.5f));
    route.AddRecord(RK_WIDE_PLUS_POINTS, ChangePoint(300, 1, 0, 1.0f));
    route.AddRecord(RK_WIDE_PLUS_POINTS, ChangePoint(400, 1, 0, 2.0f));
    route.SortWidePlusPoints();
    EXPECT_EQ(route.GetTransectWidthAtChainage(300 - 0.0005, 1), 1.0f);
    EXPECT_EQ(route.GetTransectWidthAtChainage(100 - 0.0005, 0), 3.0f);
    // Inside the runs: linear by hand.
    EXPECT_FLOAT_EQ(route.GetTransectWidthAtChainage(350, 1), 1.5f);
    EXPECT_FLOAT_EQ(route.GetTransectWidthAtChainage(125, 0), 3.125f);
}

TEST(PlateValues, SuperelevationPointsUnderAMillimetreApartGiveTheLaterValue) {
    CRoute route(nullptr);
    AddPlate(route, {.slope = 9});
    route.AddRecord(RK_SUPER_ELE_POINTS, ChangePoint(0, 0, 0, -2));
    route.AddRecord(RK_SUPER_ELE_POINTS, ChangePoint(100, 0, 0, 2));
    route.AddRecord(RK_SUPER_ELE_POINTS, ChangePoint(100.0005, 0, 0, 6));
    route.SortSuperElePoints();
    EXPECT_EQ(route.GetTransectSlopeAtChainage(100.0002, 0), 6.0f);
    EXPECT_EQ(route.GetTransectSlopeAtChainage(50, 0), 0.0f);
}

// Values read at a chainage follow every later edit of the plates and their points.
TEST(PlateValues, FollowEditsOfTheRecords) {
    CRoute route(nullptr);
    AddPlate(route, {.wide = 9});
    AddPlate(route, {.wide = 2});
    route.AddRecord(RK_WIDE_PLUS_POINTS, ChangePoint(0, 1, 0, 3));
    route.AddRecord(RK_WIDE_PLUS_POINTS, ChangePoint(100, 1, 0, 4));
    route.SortWidePlusPoints();
    EXPECT_EQ(route.GetTransectWidthAtChainage(50, 1), 3.5f);
    route.SetWidePlusPoint(1, -1, ChangePoint(100, 1, 0, 5));
    EXPECT_EQ(route.GetTransectWidthAtChainage(50, 1), 4.0f);
    ASSERT_EQ(route.DeleteRecord(RK_TRANSECTS, 0), 0); // plate 1 becomes plate 0 with its points
    EXPECT_EQ(route.GetTransectWidthAtChainage(50, 0), 4.0f);
    EXPECT_EQ(route.GetTransectWidthAtChainage(50, 1), 0.0f);
}

// ---- Side walks ----

// Plates in template order: 0 left, 1 right, 2 left, 3 right (Direction 7 counts as right).
void AddMixedPlates(CRoute& route) {
    AddPlate(route, {.direction = SS_LEFT, .wide = 3.5f, .name = "L0"});
    AddPlate(route, {.direction = SS_RIGHT, .wide = 3.0f, .name = "R0"});
    AddPlate(route, {.direction = SS_LEFT, .wide = 1.0f, .name = "L1"});
    AddPlate(route, {.direction = 7, .wide = 0.5f, .name = "R1"});
}

TEST(SideWalks, FindPlatesOfASideInTemplateOrder) {
    CRoute route(nullptr);
    AddMixedPlates(route);
    EXPECT_EQ(route.GetSideTransectIndex(270, 0), 0);
    EXPECT_EQ(route.GetSideTransectIndex(181, 1), 2);
    EXPECT_EQ(route.GetSideTransectIndex(270, 2), -1);
    EXPECT_EQ(route.GetSideTransectIndex(180, 0), 1);
    EXPECT_EQ(route.GetSideTransectIndex(90, 1), 3);
    EXPECT_EQ(route.GetSideTransectIndex(90, -1), -1);
    EXPECT_EQ(route.GetTransectOrdinalInSide(SS_LEFT, 2), 1);
    EXPECT_EQ(route.GetTransectOrdinalInSide(SS_RIGHT, 3), 1);
    EXPECT_EQ(route.GetTransectOrdinalInSide(SS_LEFT, 1), -1);
    EXPECT_EQ(route.GetTransectOrdinalInSide(SS_LEFT, 9), -1);
    EXPECT_EQ(route.GetSideTransectCount(SS_LEFT), 2);
    EXPECT_EQ(route.GetSideTransectCount(SS_RIGHT), 2);

    TRANSECT_PLATE plate{};
    ASSERT_EQ(route.GetSideTransect(&plate, SS_RIGHT, 1), 1);
    EXPECT_STREQ(plate.Name, "R1");
    EXPECT_EQ(route.GetSideTransect(&plate, SS_LEFT, 2), 0);

    float width = -1;
    EXPECT_EQ(route.GetSideWidth(&width, -1, 270, false, 0), 1);
    EXPECT_EQ(width, 4.5f);
    EXPECT_EQ(route.GetSideWidth(&width, 1, 90, false, 0), 1);
    EXPECT_EQ(width, 0.5f);
}

// A plate that does not exist is not found, whatever its ordinal.
TEST(SideWalks, MissingPlateHasNoWidth) {
    CRoute route(nullptr);
    AddPlate(route, {.direction = SS_RIGHT, .wide = 3.75f});
    struct Case {
        int n;
        double angle;
        int result;
        float width;
    };
    for (const Case& c : {Case{0, 90, 1, 3.75f}, Case{-1, 90, 1, 3.75f}, Case{1, 90, 0, 0.0f}, Case{5, 90, 0, 0.0f},
                          Case{0, 270, 0, 0.0f}, Case{-1, 270, 0, 0.0f}}) {
        float width = 99;
        EXPECT_EQ(route.GetSideWidth(&width, c.n, c.angle, true, 0), c.result) << c.n << " " << c.angle;
        EXPECT_EQ(width, c.width) << c.n << " " << c.angle;
    }
}

TEST(SideWalks, PlateUnderAnOffsetTakesHalfAMillimetrePastItsEdge) {
    CRoute route(nullptr);
    AddRoadPlates(route);
    // Widening of the right lane: 3.75 up to 1000, 4.0 from 1100 on.
    route.AddRecord(RK_WIDE_PLUS_POINTS, ChangePoint(1000, 2, 0, 3.75f));
    route.AddRecord(RK_WIDE_PLUS_POINTS, ChangePoint(1100, 2, 0, 4.0f));
    route.SortWidePlusPoints();

    struct Case {
        double offset;
        double chainage;
        int index;
    };
    for (const Case& c : {Case{3.7504, 0, 2}, Case{3.7506, 0, 3}, Case{4.0004, 2000, 2}, Case{4.0006, 2000, 3},
                          Case{-3.7504, 0, 0}, Case{-3.7506, 0, 1}, Case{0, 0, 2}}) {
        EXPECT_EQ(route.FindTransectIndexAtOffset(true, c.offset < 0 ? 270 : 90, c.chainage, c.offset), c.index)
            << c.offset;
        TRANSECT_PLATE plate{};
        EXPECT_EQ(route.FindTransectAtOffset(&plate, 90, true, false, 0, c.chainage, c.offset), 1);
        EXPECT_EQ(plate.Wide, c.index % 2 == 0 ? (c.chainage > 1100 && c.index == 2 ? 4.0f : 3.75f) : 0.75f)
            << c.offset;
    }
    // Beyond the edge: no index, but the last plate with its values at the chainage.
    EXPECT_EQ(route.FindTransectIndexAtOffset(true, 90, 2000, 10), -1);
    TRANSECT_PLATE plate{};
    EXPECT_EQ(route.FindTransectAtOffset(&plate, 90, true, false, 0, 2000, 10), 1);
    EXPECT_EQ(plate.Wide, 0.75f);
    EXPECT_EQ(plate.Curb, 0.2f);
    // Chainage -1e9: the stored plate.
    EXPECT_EQ(route.FindTransectAtOffset(&plate, 90, true, false, 0, -1e9, 1), 1);
    EXPECT_EQ(plate.Wide, 3.75f);
}

TEST(SideWalks, CentreLineOnASideWithoutPlatesUsesTheOtherSide) {
    CRoute route(nullptr);
    AddPlate(route, {.direction = SS_LEFT, .wide = 2, .slope = -3});
    TRANSECT_PLATE plate{};
    EXPECT_EQ(route.FindTransectAtOffset(&plate, 90, false, false, 0, 0, 0.0005), 1);
    EXPECT_EQ(plate.Slope, -3.0f);
    plate.Wide = 5;
    EXPECT_EQ(route.FindTransectAtOffset(&plate, 90, false, false, 0, 0, 0.5), 0);
    EXPECT_EQ(plate.Wide, 0.0f); // zeroed
}

// Plates outward on the right: A 1.0 m at -1 % behind a 0.05 m curb, the main plate B 3.5 m at -2 %
// (0.1 m curb, 0.5 m layer), C 0.75 m at -4 % behind a 0.2 m curb. B's superelevation runs from -2 %
// at 0 to +4 % at 100, C's from -4 % at 0 to 0 at 100.
TEST(SideWalks, MainPlateLendsItsValuesByMode) {
    CRoute route(nullptr);
    AddPlate(route, {.wide = 1.0f, .slope = -1, .curb = 0.05f, .thick = 0.1f});
    AddPlate(route, {.wide = 3.5f, .slope = -2, .curb = 0.1f, .main = true, .thick = 0.5f});
    AddPlate(route, {.wide = 0.75f, .slope = -4, .curb = 0.2f, .thick = 0.3f});
    route.AddRecord(RK_SUPER_ELE_POINTS, ChangePoint(0, 1, 0, -2));
    route.AddRecord(RK_SUPER_ELE_POINTS, ChangePoint(100, 1, 0, 4));
    route.AddRecord(RK_SUPER_ELE_POINTS, ChangePoint(0, 2, 0, -4));
    route.AddRecord(RK_SUPER_ELE_POINTS, ChangePoint(100, 2, 0, 0));
    route.SortSuperElePoints();

    struct Case {
        int mode;
        double offset;
        bool withSlope;
        float slope;
        float thick;
        float curb;
    };
    const Case cases[] = {
        {0, 5.0, false, -4, 0.3f, 0.2f},   // C, own values
        {1, 5.0, false, -2, 0.5f, 0.0f},   // C takes B's
        {1, 0.5, false, -2, 0.5f, 0.0f},   // mode 1 lends also inward
        {1, 2.0, false, -2, 0.5f, 0.0f},   // B itself loses its curb in mode 1
        {2, 0.5, false, -1, 0.1f, 0.05f},  // mode 2: not from a main plate further out
        {2, 2.0, false, -2, 0.5f, 0.1f},   // mode 2: the main plate keeps its curb
        {2, 5.0, false, -2, 0.5f, 0.0f},   // mode 2 lends outward
        {0, 5.0, true, -2, 0.3f, 0.2f},    // C's own slope at 50: -4 + 4 / 2
        {2, 5.0, true, 1, 0.5f, 0.0f},     // B's slope at 50: -2 + 6 / 2
        {3, 5.0, false, -4, 0.3f, 0.2f},   // other modes keep the plate's values
    };
    for (const Case& c : cases) {
        TRANSECT_PLATE plate{};
        ASSERT_EQ(route.FindTransectAtOffset(&plate, 90, true, c.withSlope, c.mode, 50, c.offset), 1);
        EXPECT_EQ(plate.Slope, c.slope) << c.mode << " " << c.offset;
        EXPECT_EQ(plate.Thick, c.thick) << c.mode << " " << c.offset;
        EXPECT_EQ(plate.Curb, c.curb) << c.mode << " " << c.offset;
    }
}

// ---- Rise across the section ----

TEST(CrossSlopeRise, AddsPlatesCurbsAndTheSlopeBeyondTheEdge) {
    CRoute route(nullptr);
    AddRoadPlates(route);
    struct Case {
        int mode;
        double offset;
        float external;
        double rise;
    };
    // 3.75 × -2 % = -0.075; then the 0.2 m curb and 0.75 × -4 % = -0.03.
    const Case cases[] = {
        {0, 4.5, 0, 0.095},
        {0, -1, 0, 0.095},   // negative: to the edge
        {0, 10, 0, 0.095},   // mode 0 stops at the edge
        {0, 2, 0, -0.04},
        {0, 0, 0, 0},
        {0, 3.9, 0, 0.119},  // -0.075 + 0.2 - 0.006
        {2, 10, 0, -0.2},    // mode 2: the main slope on the verge (no curb) and 5.5 m beyond
        {1, 4.5, 0, -0.09},  // mode 1: the main slope throughout, no curbs
        {3, 4.5, 3, 0.335},  // 4.5 × 3 % with the curb
        {3, 10, 3, 0.5},     // and beyond the edge
    };
    for (double angle : {90.0, 270.0}) {
        for (const Case& c : cases) {
            float rise = c.external;
            EXPECT_EQ(route.ComputeCrossSlopeRise(&rise, true, true, c.mode, 0, c.offset, angle), 1);
            EXPECT_NEAR(rise, c.rise, 1e-6) << c.mode << " " << c.offset << " " << angle;
        }
    }
    // A curb at the centre line counts only once the offset leaves it.
    CRoute curbed(nullptr);
    AddPlate(curbed, {.wide = 1, .slope = -1, .curb = 0.05f});
    float rise = 7;
    curbed.ComputeCrossSlopeRise(&rise, false, false, 0, 0, 0.0005, 90);
    EXPECT_NEAR(rise, -5e-6, 1e-10);
    curbed.ComputeCrossSlopeRise(&rise, false, false, 0, 0, 0.5, 90);
    EXPECT_NEAR(rise, 0.045, 1e-7);
    // No plates on the side.
    rise = 7;
    EXPECT_EQ(curbed.ComputeCrossSlopeRise(&rise, false, false, 0, 0, 0.5, 270), 0);
    EXPECT_EQ(rise, 0.0f);
}

// ---- Design top surface ----

std::string Text(const char* field, std::size_t size) {
    return std::string(field, strnlen(field, size));
}

TEST(SectionPoints, HandCaseOfTheRightSide) {
    CRoute route(nullptr);
    for (std::int16_t side : {std::int16_t{SS_LEFT}, std::int16_t{SS_RIGHT}}) {
        AddPlate(route, {.direction = side, .wide = 3.75f, .slope = -2, .main = true, .thick = 0.5f, .name = "lane"});
        AddPlate(route, {.direction = side, .wide = 0.75f, .slope = -4, .curb = 0.2f, .thick = 0.25f, .name = "verge"});
    }
    std::vector<COORDINATE> top;
    std::vector<COORDINATE> layer;
    EXPECT_EQ(route.BuildSectionPoints(1e9, SS_RIGHT, &layer, &top, true), 0);

    struct Expected {
        double x, y, z;
        const char* name;
        const char* text;
    };
    const Expected topExpected[] = {
        {0, 0, 0, "", ""},
        {0, 0, 0, "", ""},
        {-0.075, 3.75, -2, "lane", kMainPlateText},
        {0.125, 3.75, 0, "", ""},
        {0.095, 4.5, -4, "verge", ""},
    };
    ASSERT_EQ(top.size(), std::size(topExpected));
    for (std::size_t i = 0; i < top.size(); ++i) {
        EXPECT_NEAR(top[i].X, topExpected[i].x, 1e-7) << i;
        EXPECT_NEAR(top[i].Y, topExpected[i].y, 1e-7) << i;
        EXPECT_EQ(double(top[i].Z), topExpected[i].z) << i;
        EXPECT_EQ(Text(top[i].Name, 13), topExpected[i].name) << i;
        EXPECT_EQ(Text(top[i].Text, 13), topExpected[i].text) << i;
    }
    const Expected layerExpected[] = {
        {0, 0, 0, "", ""},          {-0.5, 0, 0, "", ""},        {-0.575, 3.75, -2, "", ""},
        {-0.075, 3.75, 0, "", ""}, {-0.125, 3.75, 0, "", ""},   {-0.155, 4.5, -4, "", ""},
        {0.095, 4.5, 0, "", ""},
    };
    ASSERT_EQ(layer.size(), std::size(layerExpected));
    for (std::size_t i = 0; i < layer.size(); ++i) {
        EXPECT_NEAR(layer[i].X, layerExpected[i].x, 1e-7) << i;
        EXPECT_NEAR(layer[i].Y, layerExpected[i].y, 1e-7) << i;
        EXPECT_EQ(double(layer[i].Z), layerExpected[i].z) << i;
    }

    // The left side runs to negative offsets; without markMain no text and -1.
    top.clear();
    EXPECT_EQ(route.BuildSectionPoints(-1e9, SS_LEFT, nullptr, &top, false), -1);
    ASSERT_EQ(top.size(), 5u);
    EXPECT_NEAR(top[4].Y, -4.5, 1e-7);
    EXPECT_EQ(Text(top[2].Text, 13), "");

    // A side without plates gets the centre point only.
    CRoute empty(nullptr);
    top.clear();
    EXPECT_EQ(empty.BuildSectionPoints(0, SS_LEFT, nullptr, &top, true), -1);
    EXPECT_EQ(top.size(), 1u);
}

// With widening and superelevation in force, the outer edge of BuildSectionPoints lies at the side's
// widened width and at the rise ComputeCrossSlopeRise gives there; at ±1e9 the stored plates hold.
TEST(SectionPoints, EdgeAgreesWithWidthAndRise) {
    CRoute route(nullptr);
    AddRoadPlates(route);
    AddPlate(route, {.direction = SS_RIGHT, .wide = 1.5f, .slope = 3, .curb = -0.1f, .name = "ditch"});
    // Left lane widens 3.75 -> 4.25 (quartic), right lane superelevates -2 -> +5 (cubic), right
    // verge widens 0.75 -> 1.25.
    route.AddRecord(RK_WIDE_PLUS_POINTS, ChangePoint(1000, 0, 2, 3.75f));
    route.AddRecord(RK_WIDE_PLUS_POINTS, ChangePoint(1100, 0, 0, 4.25f));
    route.AddRecord(RK_SUPER_ELE_POINTS, ChangePoint(1000, 2, 1, -2));
    route.AddRecord(RK_SUPER_ELE_POINTS, ChangePoint(1100, 2, 0, 5));
    route.AddRecord(RK_WIDE_PLUS_POINTS, ChangePoint(1020, 3, 0, 0.75f));
    route.AddRecord(RK_WIDE_PLUS_POINTS, ChangePoint(1080, 3, 0, 1.25f));
    route.SortWidePlusPoints();
    route.SortSuperElePoints();

    for (double chainage : {1000.0, 1037.3, 1050.0, 1090.0, 1e9}) {
        for (int side : {SS_LEFT, SS_RIGHT}) {
            const double angle = side == SS_LEFT ? 270 : 90;
            std::vector<COORDINATE> top;
            route.BuildSectionPoints(chainage, side, nullptr, &top, true);
            float width = 0;
            ASSERT_EQ(route.GetSideWidth(&width, -1, angle, chainage < 1e9, chainage), 1);
            float rise = 0;
            route.ComputeCrossSlopeRise(&rise, chainage < 1e9, chainage < 1e9, 0, chainage < 1e9 ? chainage : -1e9,
                                        width, angle);
            EXPECT_NEAR(std::fabs(top.back().Y), width, 1e-5) << chainage << " " << side;
            EXPECT_NEAR(top.back().X, rise, 1e-5) << chainage << " " << side;
        }
    }
    // Half-way the left lane is 3.75 + 0.5 × 0.3125 wide, the right lane at 1.5 %.
    std::vector<COORDINATE> top;
    route.BuildSectionPoints(1050, SS_LEFT, nullptr, &top, false);
    EXPECT_NEAR(top[2].Y, -3.90625, 1e-7);
    top.clear();
    route.BuildSectionPoints(1050, SS_RIGHT, nullptr, &top, false);
    EXPECT_EQ(double(top[2].Z), 1.5);
    EXPECT_NEAR(top[4].Y, 4.75, 1e-7);
    // Stored values at ±1e9.
    top.clear();
    route.BuildSectionPoints(-1e9, SS_LEFT, nullptr, &top, false);
    EXPECT_NEAR(top[2].Y, -3.75, 1e-7);
}

// ---- Sorting ----

struct RunPoint {
    double mile;
    int plate;
    float value;
};

// Points of plates 0, 1 and 3 (plate 2 has none) with linear laws.
const RunPoint kRunPoints[] = {
    {100, 0, 3.0f}, {200, 0, 3.5f}, {300, 0, 4.0f}, {50, 1, 1.0f},  {150, 1, 2.0f},
    {10, 3, 0.5f},  {20, 3, 1.0f},  {30, 3, 2.0f},  {40, 3, 2.5f},  {500, 1, 0.0f},
};

TEST(Sorting, ShuffledPointsGiveOneAscendingRunPerPlate) {
    std::vector<RunPoint> points(std::begin(kRunPoints), std::end(kRunPoints));
    std::mt19937 random(7);
    std::vector<float> firstValues;
    for (int round = 0; round < 6; ++round) {
        std::shuffle(points.begin(), points.end(), random);
        CRoute route(nullptr);
        for (int i = 0; i < 4; ++i)
            AddPlate(route, {.wide = 9, .slope = 9});
        for (const RunPoint& p : points) {
            route.AddRecord(RK_WIDE_PLUS_POINTS, ChangePoint(p.mile, p.plate, 0, p.value));
            route.AddRecord(RK_SUPER_ELE_POINTS, ChangePoint(p.mile, p.plate, 0, p.value));
        }
        const auto before = route.ChangeCount();
        route.SortWidePlusPoints();
        EXPECT_GT(route.ChangeCount(), before);
        route.SortSuperElePoints();
        ASSERT_EQ(route.GetRecordCount(RK_WIDE_PLUS_POINTS), 10);

        for (int plateIndex = 0; plateIndex < 4; ++plateIndex) {
            TRANSECT_PLATE plate{};
            route.GetTransect(&plate, plateIndex);
            EXPECT_EQ(plate.FirstWidePlusPoint, plate.FirstSuperElePoint);
            EXPECT_EQ(plate.LastWidePlusPoint, plate.LastSuperElePoint);
            if (plateIndex == 2) {
                EXPECT_EQ(plate.FirstWidePlusPoint, -1);
                EXPECT_EQ(plate.LastWidePlusPoint, -1);
                continue;
            }
            const int expectedCount = plateIndex == 0 ? 3 : plateIndex == 1 ? 3 : 4;
            EXPECT_EQ(plate.LastWidePlusPoint - plate.FirstWidePlusPoint + 1, expectedCount);
            double previous = -1e300;
            for (int i = plate.FirstWidePlusPoint; i <= plate.LastWidePlusPoint; ++i) {
                PLATE_CHANGE_POINT point{};
                ASSERT_EQ(route.GetWidePlusPoint(&point, i), 1);
                EXPECT_EQ(point.nSection, plateIndex);
                EXPECT_GT(double(point.Mile), previous);
                previous = point.Mile;
            }
        }
        // Values by hand, whatever the input order.
        EXPECT_FLOAT_EQ(route.GetTransectWidthAtChainage(250, 0), 3.75f);
        EXPECT_FLOAT_EQ(route.GetTransectWidthAtChainage(100, 1), 1.5f);
        EXPECT_FLOAT_EQ(route.GetTransectWidthAtChainage(325, 1), 1.0f); // falling 2 -> 0, linear
        EXPECT_FLOAT_EQ(route.GetTransectSlopeAtChainage(35, 3), 2.25f);
        EXPECT_EQ(route.GetTransectWidthAtChainage(35, 2), 9.0f);
    }
}

// Two points of one plate at exactly the same chainage leave one; the dropped record goes. Points
// naming a plate that does not exist join no run. The same in a container that views a block.
TEST(Sorting, DuplicateChainageLeavesOnePoint) {
    for (bool block : {false, true}) {
        Bytes images; // outlives the route that views it
        CRoute route(nullptr);
        AddPlate(route, {.wide = 9});
        const PLATE_CHANGE_POINT points[] = {ChangePoint(200, 0, 0, 4), ChangePoint(100, 0, 0, 3),
                                             ChangePoint(100, 0, 0, 5), ChangePoint(150, 9, 0, 1)};
        if (block) {
            for (PLATE_CHANGE_POINT point : points) {
                route.ScrambleRecord(reinterpret_cast<char*>(&point), RK_WIDE_PLUS_POINTS, -1);
                const Bytes image = BytesOf(&point, sizeof point);
                images.insert(images.end(), image.begin(), image.end());
            }
            ViewAsBlock(*route.GetContainer(RK_WIDE_PLUS_POINTS), images, 4);
        } else {
            for (const PLATE_CHANGE_POINT& point : points)
                route.AddRecord(RK_WIDE_PLUS_POINTS, point);
        }
        route.SortWidePlusPoints();
        ASSERT_EQ(route.GetRecordCount(RK_WIDE_PLUS_POINTS), 3) << block;
        TRANSECT_PLATE plate{};
        route.GetTransect(&plate, 0);
        EXPECT_EQ(plate.FirstWidePlusPoint, 0) << block;
        EXPECT_EQ(plate.LastWidePlusPoint, 1) << block;
        PLATE_CHANGE_POINT point{};
        route.GetWidePlusPoint(&point, 0);
        EXPECT_EQ(double(point.Mile), 100.0);
        EXPECT_EQ(point.value, 5.0f) << block; // the later of the two
        route.GetWidePlusPoint(&point, 1);
        EXPECT_EQ(double(point.Mile), 200.0);
        route.GetWidePlusPoint(&point, 2);
        EXPECT_EQ(point.nSection, 9);
    }
}

} // namespace
