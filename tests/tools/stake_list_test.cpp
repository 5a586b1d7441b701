// Stake lists: the stakes a request gives on routes whose stations are known by hand, the offsets
// each baseline measures, and the sections a list is saved as.

#include "tools/stake_list.h"

#include "model/route.h"
#include "platform/text_codec.h"
#include "tests/model/section_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The ASSERT requires a void function and leaves only this helper, so the calling test runs on
// after a failure.
void AddElement(CRoute& route, double start, double length) {
    ROAD_ELEMENT element{};
    element.Mile = start;
    element.Length = length;
    ASSERT_GE(route.AddRecord(RK_SECTIONS, element), 0);
}

// Reduces the stakes to their chainages, which the test compares exactly, without a tolerance;
// texts and offsets are checked separately.
std::vector<double> Chainages(const std::vector<Stake>& stakes) {
    std::vector<double> chainages;
    for (const Stake& stake : stakes) chainages.push_back(stake.chainage);
    return chainages;
}

// The request lists start, end, interval and whole stakes, then the optional offset and baseline.
// The cap stands last with a default, so only the case about it has to give one.
struct GenerationCase {
    const char* name;
    StakeListRequest request;
    std::vector<double> chainages;
    std::size_t maxStakes = 1000;
};

// A straight route from 0 to 300 whose second element starts at 50.
TEST(StakeList, StepsFromTheSmallerChainageAndEndsOnTheLarger) {
    CRoute route(nullptr);
    AddElement(route, 0, 50);
    AddElement(route, 50, 250);
    // Whole stakes fall on multiples of the interval, so after the element start at 50 comes 60.
    // Otherwise the step counts on from the element start: 5, 35, 50, then 80, and since 110 would
    // pass the end, 100 closes the list.
    const GenerationCase cases[] = {
        {"whole stakes, an element start on the way", {0, 100, 30, true}, {0, 30, 50, 60, 90, 100}},
        {"typed the wrong way round", {100, 0, 30, true}, {0, 30, 50, 60, 90, 100}},
        {"not whole", {5, 100, 30, false}, {5, 35, 50, 80, 100}},
        {"whole from a broken station", {55, 130, 30, true}, {55, 60, 90, 120, 130}},
        {"interval 0 is 20", {0, 100, 0, true}, {0, 20, 40, 50, 60, 80, 100}},
        {"a negative interval is 20", {0, 100, -30, true}, {0, 20, 40, 50, 60, 80, 100}},
        {"an interval the step cannot move by is 20", {0, 100, 0.0005, true}, {0, 20, 40, 50, 60, 80, 100}},
        {"the last step within a millimetre of the end stops", {0, 60.0008, 30, true}, {0, 30, 50, 60}},
        {"past the route's end the end is the last stake", {250, 400, 30, true}, {250, 270, 300}},
        {"chainages within a millimetre give nothing", {10, 10.0009, 30, true}, {}},
        {"as many as the list may hold", {0, 100, 10, true}, {0, 10, 20}, 3},
        {"a start that is not a number", {kNaN, 100, 20, true}, {}},
        {"an end too large to show", {0, 1e12, 20, true}, {}},
        {"an interval that is not finite", {0, 100, kInf, true}, {}},
        {"an offset that is not a number", {0, 100, 20, true, kNaN}, {}},
        {"an offset beyond any station", {0, 100, 20, true, 1e300}, {}},
    };
    // Made again into one vector that still holds the list before it (the first time a longer one),
    // as the dialog makes every list: nothing of the old list may stay.
    std::vector<Stake> reused = GenerateStakeList(route, {0, 300, 1, true}, 1000);
    for (const GenerationCase& c : cases) {
        const std::vector<Stake> stakes = GenerateStakeList(route, c.request, c.maxStakes);
        EXPECT_EQ(Chainages(stakes), c.chainages) << c.name;
        // This overload fills the caller's vector, which here still holds the stakes of the
        // previous case, and must give the same list as the one that returns a new vector.
        GenerateStakeList(route, c.request, c.maxStakes, reused);
        EXPECT_EQ(Chainages(reused), c.chainages) << c.name << ", into a used list";
    }

    // The stakes are 0, 30, 50 and 60, so index 2 is the one added for the element start.
    const std::vector<Stake> stakes = GenerateStakeList(route, {0, 60, 30, true, 1.25}, 1000);
    ASSERT_EQ(stakes.size(), 4u);
    EXPECT_EQ(stakes[2].text, "   50.000");
    EXPECT_EQ(stakes[2].offset, 1.25);
}

// Left: a 3.75 m lane and a 3.75 m shoulder; right: a 3 m lane and a verge widened from 2 m at 0 to
// 4 m at 100.
void AddPlates(CRoute& route) {
    // The order of these calls fixes the plate indexes used below: 0 and 2 on the left, 1 and 3 on
    // the right, the inner plate of each side first.
    AddPlate(route, {.direction = SS_LEFT, .wide = 3.75f, .main = true, .name = "行车道"});
    AddPlate(route, {.direction = SS_RIGHT, .wide = 3.0f, .main = true, .name = "lane"});
    AddPlate(route, {.direction = SS_LEFT, .wide = 3.75f, .name = "shoulder"});
    AddPlate(route, {.direction = 0, .wide = 2.0f, .name = "verge"}); // any side but 1 is right
    route.AddRecord(RK_WIDE_PLUS_POINTS, ChangePoint(0, 3, 0, 2.0f));
    // The verge is 2 m wide at 0 and 4 m at 100, with a straight change between: 2.5 m at 25 and 3
    // m at 50. Past the last point it stays at 4 m.
    route.AddRecord(RK_WIDE_PLUS_POINTS, ChangePoint(100, 3, 0, 4.0f));
    route.SortWidePlusPoints();
}

TEST(StakeList, MeasuresTheOffsetFromTheBaseline) {
    CRoute route(nullptr);
    AddElement(route, 0, 300);
    // A name as the route stores it, GBK.
    AddPlates(route);
    // The record is read, given its new name and written back whole, so its width and side are
    // kept.
    TRANSECT_PLATE first{};
    route.GetTransect(&first, 0);
    CopyName(first.Name, sizeof first.Name, Utf8ToGbk("行车道"));
    route.SetRecord(RK_TRANSECTS, first, 0);

    // The three fixed baselines come first, then the plates in record order with their side in
    // front. The name stored as GBK must come out as UTF-8.
    EXPECT_EQ(StakeBaselineNames(route),
              (std::vector<std::string>{"平面设计线", "左边线", "右边线", "左-行车道", "右-lane", "左-shoulder",
                                        "右-verge"}));
    // The result is measured from the design line, left negative: the position of the baseline
    // plus the offset typed. The right edge at 50 is 3 + 3 = 6, and 1 more gives 7; the left edge
    // is -7.5, and 1 more gives -6.5. A plate index beyond the last counts from the design line.
    const struct {
        const char* name;
        int baseline;
        double offset, chainage, expected;
    } cases[] = {
        {"design line", kBaselineDesignLine, 1, 50, 1},
        {"left edge, 7.5 m", kBaselineLeftEdge, 1, 50, -6.5},
        {"right edge, widened half-way", kBaselineRightEdge, 1, 50, 7},
        {"right edge, fully widened", kBaselineRightEdge, -0.5, 150, 6.5},
        {"inner left plate", kBaselineFirstPlate + 0, 0, 50, -3.75},
        {"inner right plate", kBaselineFirstPlate + 1, 0.5, 50, 3.5},
        {"outer left plate is the edge", kBaselineFirstPlate + 2, 1, 50, -6.5},
        {"outer right plate, widened", kBaselineFirstPlate + 3, 0, 25, 5.5},
        {"a plate the route does not have", kBaselineFirstPlate + 4, 2, 50, 2},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(StakeOffset(route, c.baseline, c.offset, c.chainage), c.expected) << c.name;

    // The list carries the same offsets.
    const std::vector<Stake> stakes = GenerateStakeList(route, {0, 100, 50, true, 1, kBaselineRightEdge}, 10);
    // The right edge lies at 5, 6 and 7 m at chainages 0, 50 and 100; the offset of 1 is added to
    // each, so the widening is taken at each stake's own chainage.
    ASSERT_EQ(stakes.size(), 3u);
    EXPECT_EQ(stakes[0].offset, 6.0);
    EXPECT_EQ(stakes[1].offset, 7.0);
    EXPECT_EQ(stakes[2].offset, 8.0);
}

TEST(StakeList, SectionsCarryTheChainageTheRouteNameAndThePrefixedStation) {
    CRoute route(nullptr);
    AddElement(route, 0, 3000);
    CopyName(route.name, sizeof route.name, Utf8ToGbk("主线"));
    route.AddRecord(RK_BREAK_PILES, BREAK_CHAIN{1000, 1100}); // stations jump from 1000 to 1100
    // Text holds a station, the section a chainage along the route: station 1234.5 lies 134.5 past
    // 1100, where the stations resume after 1000, so the chainage is 1134.5. The text shown keeps
    // the station, and a leading asterisk is accepted and dropped.
    const struct {
        const char* text;
        double chainage;
        const char* shown;
    } cases[] = {
        {"  1234.500", 1134.5, "  K1+234.500"},
        {"K0+020", 20, "  K0+020.000"},
        {"*  12.5", 12.5, "  K0+012.500"},
    };
    for (const auto& c : cases) {
        const MEASURED_SECTION section = StakeSection(route, c.text);
        EXPECT_DOUBLE_EQ(section.chainage, c.chainage) << c.text;
        EXPECT_EQ(GbkToUtf8(section.name), "主线") << c.text;
        EXPECT_STREQ(section.chainageText, c.shown) << c.text;
        // A section made from a stake starts without measured points.
        EXPECT_TRUE(section.points.empty());
    }
}

} // namespace
