#include "drawing/graph_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDeg = kPi / 180.0;

struct ArcCase {
    double startDeg, endDeg;
    bool made;
    double wantStart, wantEnd; // radians, when made
};

TEST(GraphData, ArcAnglesAreNormalisedAndZeroSweepsRefused) {
    const ArcCase cases[] = {
        {350, 10, true, 350 * kDeg, 10 * kDeg + 2 * kPi}, // runs through 0°
        {-10, 10, true, 350 * kDeg, 10 * kDeg + 2 * kPi}, // below 0 gains a turn
        {0, 370, true, 0, 10 * kDeg},                     // above a turn loses one
        {0, 360, true, 0, 2 * kPi},                       // a full turn stays
        {45, 45, false, 0, 0},
        {45, 45 + 0.5e-5 / kDeg, false, 0, 0}, // within 1e-5 rad
        {360, 0, false, 0, 0},                 // 2π to 0 is no sweep either
    };
    for (const ArcCase& c : cases) {
        CGraphData list;
        CGraphData::CGraphArc* arc =
            list.AddArc(0xFF, 2, 1, 4, 7, 99, 1, 2, 3, c.startDeg * kDeg, c.endDeg * kDeg);
        ASSERT_EQ(arc != nullptr, c.made) << c.startDeg << " " << c.endDeg;
        EXPECT_EQ(list.arcs.size(), c.made ? 1u : 0u);
        if (!arc) continue;
        EXPECT_NEAR(arc->start, c.wantStart, 1e-12);
        EXPECT_NEAR(arc->end, c.wantEnd, 1e-12);
        EXPECT_EQ(arc->penWidth, 2);
        EXPECT_EQ(arc->penStyle, 1);
        EXPECT_EQ(arc->tag, 7);
        EXPECT_EQ(arc->hidden, 0);
    }
}

TEST(GraphData, FactoriesFixTheirValuesAndCopy) {
    CGraphData list;
    CGraphData::CGraphCircle* circle = list.AddCircle(0x123456, 9, 3, 2, 5, 77, 1, 2, 3);
    EXPECT_EQ(circle->penWidth, 1);
    EXPECT_EQ(circle->penStyle, 0);
    EXPECT_EQ(circle->filled, 0);
    EXPECT_EQ(circle->layer, 2);

    std::vector<double> vertices{0, 0, 7, 1, 1, 8};
    CGraphData::CGraphPline* pline = list.AddPline(0xFF, 3, 2, 1, 1, 2, vertices.data(), 5);
    vertices[0] = 99; // the polyline holds its own copy
    EXPECT_EQ(pline->VertexCount(), 2);
    EXPECT_EQ(pline->vertices, (std::vector<double>{0, 0, 7, 1, 1, 8}));
    EXPECT_EQ(pline->penStyle, 0);
    EXPECT_EQ(pline->closed, 0);
    EXPECT_EQ(list.AddPline(0xFF, 1, 0, 1, 1, 0, vertices.data(), 0), nullptr);
    EXPECT_EQ(list.AddPline(0xFF, 1, 0, 1, 1, -3, vertices.data(), 0), nullptr);

    CGraphData::CGraphText* text =
        list.AddText(0, 3, 1, 2.0f, 1.0f, static_cast<const char*>(nullptr), 0, 0, 0, 0);
    EXPECT_EQ(text->text, "");
    EXPECT_EQ(text->penWidth, 1);
    EXPECT_EQ(text->penStyle, 1);
    EXPECT_EQ(list.EntityCount(), 3);

    list.Clear();
    EXPECT_EQ(list.EntityCount(), 0);
}

TEST(GraphData, LongTextIsCutOnAWholeCharacter) {
    std::string chinese;
    for (int i = 0; i < 150; ++i)
        chinese += "\xD6\xD0"; // 中, 300 bytes
    CGraphData list;
    const CGraphData::CGraphText* text = list.AddText(0, 0, 1, 1, 1, chinese.c_str(), 0, 0, 0, 0);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text.size(), 254u);
    EXPECT_EQ(text->text, chinese.substr(0, 254));
}

struct Box {
    double x0, y0, x1, y1;
};

void ExpectExtent(const CGraphData::CGraphBase& entity, Box want, const char* what) {
    double x0, y0, x1, y1;
    ASSERT_EQ(entity.GetExtent(&x0, &y0, &x1, &y1), 1) << what;
    EXPECT_NEAR(x0, want.x0, 1e-12) << what;
    EXPECT_NEAR(y0, want.y0, 1e-12) << what;
    EXPECT_NEAR(x1, want.x1, 1e-12) << what;
    EXPECT_NEAR(y1, want.y1, 1e-12) << what;
}

TEST(GraphData, ExtentsOfEachKind) {
    CGraphData list;
    CGraphData::CGraphPoint point;
    point.x = 10;
    point.y = 20;
    point.size = 4;
    ExpectExtent(*list.AppendPoint(point), {6, 16, 14, 24}, "point");
    ExpectExtent(*list.AddLine(0, 1, 0, 0, 1, 5, -1, -2, 3), {-2, -1, 5, 3}, "line");
    const double v[] = {1, 5, 0, -3, 2, 0, 4, -6, 0};
    ExpectExtent(*list.AddPline(0, 1, 0, 0, 1, 3, v, 0), {-3, -6, 4, 5}, "polyline");
    ExpectExtent(*list.AddCircle(0, 1, 0, 0, 1, 0, 1, 2, 3), {-2, -1, 4, 5}, "circle");
    // The unit arc from 350° to 10° reaches x = 1 at 0°; its ends are at (cos 10°, ±sin 10°).
    const double c10 = std::cos(10 * kDeg), s10 = std::sin(10 * kDeg);
    ExpectExtent(*list.AddArc(0, 1, 0, 0, 1, 0, 0, 0, 1, 350 * kDeg, 10 * kDeg), {c10, -s10, 1, s10},
                 "arc 350-10");
    // A quarter from 45° to 135° reaches y = 1 at 90° only.
    const double h = std::sqrt(0.5);
    ExpectExtent(*list.AddArc(0, 1, 0, 0, 1, 0, 0, 0, 1, 45 * kDeg, 135 * kDeg), {-h, h, h, 1}, "arc 45-135");
    // A full turn has coinciding ends: the extent of its end point.
    ExpectExtent(*list.AddArc(0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 2 * kPi), {1, 0, 1, 0}, "full turn");
    // Four bytes at 90°, height 2, character width 1: the text runs up from (0, 0), its top to the left.
    ExpectExtent(*list.AddText(0, 0, 1, 2, 1, "ABCD", 0, 0, 0, 90), {-2, 0, 0, 4}, "text at 90");
    ExpectExtent(*list.AddText(0, 0, 1, 2, 1.5f, "AB", 1, 3, 4, 0), {3, 4, 6, 6}, "text at 0");
}

TEST(GraphData, ListExtentJoinsFiniteEntitiesOnly) {
    CGraphData empty;
    double x0 = 9, y0 = 9, x1 = 9, y1 = 9;
    EXPECT_EQ(empty.GetExtent(&x0, &y0, &x1, &y1), 0);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(y0, 0);
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(y1, 0);

    CGraphData list;
    list.AddLine(0, 1, 0, 0, 1, 0, 0, 10, 5);
    list.AddCircle(0, 1, 0, 0, 1, 0, 20, 20, 1)->hidden = 1; // hidden entities take part
    list.AddLine(0, 1, 0, 0, 1, std::numeric_limits<double>::quiet_NaN(), 0, 1e6, 1e6);
    list.AddText(0, 0, 1, 1, 1, "X", 0, std::numeric_limits<double>::infinity(), 0, 0);
    EXPECT_EQ(list.GetExtent(&x0, &y0, &x1, &y1), 2);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(y0, 0);
    EXPECT_EQ(x1, 21);
    EXPECT_EQ(y1, 21);
}

TEST(GraphData, HitTestsOfCirclesAndArcs) {
    CGraphData list;
    CGraphData::CGraphCircle* ring = list.AddCircle(0, 1, 0, 0, 1, 0, 0, 0, 10);
    EXPECT_TRUE(ring->HitTest(10.3, 0, 0.5));
    EXPECT_TRUE(ring->HitTest(0, -9.6, 0.5));
    EXPECT_FALSE(ring->HitTest(10.5, 0, 0.5)); // the band is open
    EXPECT_FALSE(ring->HitTest(0, 0, 0.5));
    ring->filled = 1;
    EXPECT_TRUE(ring->HitTest(0, 0, 0.5));
    EXPECT_TRUE(ring->HitTest(10, 0, 0.5));
    EXPECT_FALSE(ring->HitTest(10.3, 0, 0.5));
    ring->hidden = 1;
    EXPECT_FALSE(ring->HitTest(0, 0, 0.5));

    // The quarter from 0° to 90°: its sweep holds its end but not its start.
    CGraphData::CGraphArc* arc = list.AddArc(0, 1, 0, 0, 1, 0, 0, 0, 10, 0, 90 * kDeg);
    EXPECT_TRUE(arc->HitTest(10 * std::cos(45 * kDeg), 10 * std::sin(45 * kDeg), 0.1));
    EXPECT_TRUE(arc->HitTest(0, 10, 0.1));
    EXPECT_FALSE(arc->HitTest(10, 0, 0.1));
    EXPECT_FALSE(arc->HitTest(-10, 0, 0.1));
    EXPECT_FALSE(arc->HitTest(0, -10, 0.1));
    EXPECT_FALSE(arc->HitTest(5, 5, 0.1)); // off the circle
    // Through 0°: from 350° to 10°.
    CGraphData::CGraphArc* across = list.AddArc(0, 1, 0, 0, 1, 0, 0, 0, 10, 350 * kDeg, 10 * kDeg);
    EXPECT_TRUE(across->HitTest(10, 0, 0.1));
    EXPECT_TRUE(across->HitTest(10 * std::cos(5 * kDeg), -10 * std::sin(5 * kDeg), 0.1));
    EXPECT_FALSE(across->HitTest(0, 10, 0.1));
}

TEST(GraphData, BridgeItemTagsFollowDeletesAndInserts) {
    using ondrava::BridgeItemTag;
    EXPECT_EQ(BridgeItemTag(0, 0), 0x40000000);
    EXPECT_EQ(BridgeItemTag(2, 5), 0x40020005);
    EXPECT_EQ(BridgeItemTag(0x10003, 1), 0x40030001); // the bridge as 16 bits
    EXPECT_EQ(BridgeItemTag(-1, 0), 0x3FFF0000);      // no bridge wraps in 32 bits

    // One line per item: bridge 0 items 0 to 2, bridge 1 item 0, and a generic entity.
    CGraphData list;
    const int tags[] = {1, 0x40000000, 0x40000001, 0x40000002, 0x40010000};
    for (int tag : tags)
        list.AddLine(0, 1, 0, 0, tag, 0, 0, 1, 1);
    list.AddText(0, 0, 0x40000001, 1, 1, "P1", 0, 0, 0, 0);
    auto tagsNow = [&] {
        std::vector<int> now;
        for (const auto& line : list.lines)
            now.push_back(line->tag);
        return now;
    };

    EXPECT_EQ(list.RemoveDetailEntitiesByTag(0x40000007), 0);
    EXPECT_EQ(list.ShiftDetailEntityTags(0x40010000, 1), 0); // a tag equal to `above` stays

    // Delete item 1 of bridge 0: its line and text go, every larger tag comes down by one.
    EXPECT_EQ(list.RemoveDetailEntitiesByTag(0x40000001), 2);
    EXPECT_EQ(list.ShiftDetailEntityTags(0x40000001, -1), 2);
    EXPECT_EQ(tagsNow(), (std::vector<int>{1, 0x40000000, 0x40000001, 0x4000FFFF}));
    EXPECT_TRUE(list.texts.empty());

    // Insert before item 0 of bridge 0: every tag above 0x3FFFFFFF goes up by one.
    EXPECT_EQ(list.ShiftDetailEntityTags(0x3FFFFFFF, 1), 3);
    EXPECT_EQ(tagsNow(), (std::vector<int>{1, 0x40000001, 0x40000002, 0x40010000}));
}

} // namespace
