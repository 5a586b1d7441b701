/*
 * Builds routes with known contents, passes them through JSON and compares the results, for tests
 * that write a route and read it back. AddGoldenJds or AddGoldenElements lays the alignment and
 * AddEveryGroup puts the other records on top. WriteAll and ReadAll then convert with the optional
 * groups switched on, and ExpectSameJson and ExpectSameElements compare within tolerances. The
 * state lives in the route passed in, and the order of the calls that fill it matters, because
 * records refer to each other by index.
 */
#pragma once
// What the route JSON tests share: the GBK names whose trail bytes are backslashes, the golden
// documents, and routes holding every group the form carries.

#include "model/route.h"
#include "platform/number_text.h"
#include "platform/text_codec.h"
#include "tests/model/alignment_fixture.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace ondrava::test::route_json {

using namespace ondrava;
using namespace ondrava::test;

// "淺灘" and "籠" in GBK: 淺 is 9C 5C, 籠 is BB 5C, the trail byte of each a backslash.
inline constexpr const char* kShallowsGbk = "\x9C\x5C\x9E\xA9";
// Here the backslash byte is the last of the name, so in a document left in GBK it would stand
// right before the closing quote and escape it.
inline constexpr const char* kCageGbk = "\xBB\x5C";

// A missing fixture gives an empty string, so a test should check for that before comparing.
// Binary mode is needed for comparisons byte for byte.
inline std::string Fixture(const char* name) {
    std::ifstream in(std::string(ONDRAVA_FIXTURES_DIR) + "/route_json/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The search for the terminator stops at N, so a name that fills its field is not read past the
// end.
template <std::size_t N> std::string Field(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

template <std::size_t N> void SetName(char (&field)[N], std::string_view gbk) {
    CopyName(field, N, gbk);
}

// A text that does not parse gives a null document with its error set and no test failure, so
// callers check HasParseError where it matters.
inline rapidjson::Document Parse(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    return document;
}

// With `elements` set, a route made of intersection points is written as its line elements and
// reads back as those.
inline std::string WriteAll(const CRoute& route, int mode, bool elements = false) {
    return route.WriteJson(mode, elements, true, true, true, true, true);
}

// Returns 1 when the document was read and 0 when it was refused.
inline int ReadAll(CRoute& route, const std::string& text) {
    return route.ReadJson(text, true, true, true, true, true);
}

// A chain of three intersection points from K1+000 with a spiralled curve, a broken chain at 1100
// back to 1000, and one record of every other kind, names in GBK.
inline void AddEveryGroup(CRoute& route) {
    // After this break the chainage runs from 1000 up again, so a number such as 1050 can name two
    // places on the line.
    route.AddRecord(RK_BREAK_PILES, BREAK_CHAIN{1100, 1000});
    route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{1000, 100, 0});
    route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{1150, 101.5, 3000});

    TRANSECT_PLATE lane{SS_LEFT, 1, "", 3.75f, 2, 0.3f, 0.1f, -1, -1, -1, -1};
    SetName(lane.Name, "\xD0\xD0\xB3\xB5\xB5\xC0"); // 行车道
    TRANSECT_PLATE verge{SS_RIGHT, 0, "verge", 0.75f, -4, 0.2f, 0, -1, -1, -1, -1};
    route.AddRecord(RK_TRANSECTS, lane);
    route.AddRecord(RK_TRANSECTS, verge);
    // The second value is the index of the plate, 0 for the lane and 1 for the verge, so the
    // plates have to be added first.
    route.AddRecord(RK_SUPER_ELE_POINTS, PLATE_CHANGE_POINT{1050, 0, 1, 4});
    route.AddRecord(RK_WIDE_PLUS_POINTS, PLATE_CHANGE_POINT{1060, 1, 2, 1.25f});

    route.AddRecord(RK_SIDE_SLOPES, SIDE_SLOPE{"fill", 0, 0});
    route.AddRecord(RK_SIDE_SLOPES, SIDE_SLOPE{"cut", 1, 0});
    // The last argument is the index of the template that gets the factor: two go to "fill" (0)
    // and three to "cut" (1).
    route.AddRecord(RK_SLOPE_FACTORS, SLOPE_FACTOR{SFT_FIXED_HEIGHT_SLOPE, 8, 1.5f, 0, 0, 0}, 0);
    route.AddRecord(RK_SLOPE_FACTORS, SLOPE_FACTOR{SFT_FREE_SLOPE, 1.75f, 0, 0, 0, 0}, 0);
    route.AddRecord(RK_SLOPE_FACTORS, SLOPE_FACTOR{SFT_PLATFORM, 3, 2, 0, 0, 0}, 1);
    route.AddRecord(RK_SLOPE_FACTORS, SLOPE_FACTOR{SFT_TRAPEZOID_DITCH, 0.6f, 0.6f, 0.4f, 0.6f, 0.6f}, 1);
    route.AddRecord(RK_SLOPE_FACTORS, SLOPE_FACTOR{SFT_FREE_SLOPE, 1, 0, 0, 0, 0}, 1);
    // The closing 0 and 1 are the indices of the fill and cut templates. The last arguments, 1
    // here and 2 below, name separate lists, each counted from 0.
    route.AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{1000, 1, 0, 1}, 1);
    route.AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{1200, 0, 0, 1}, 2);

    CONSTRUCT construct{CT_PIPE_CULVERT, CM_SQUARE, 1080, 90, 6, 7, 1.5f, 1.5f, 98, 1};
    route.AddRecord(RK_CONSTRUCTS, construct);

    BRIDGE bridge{"B1", 0, 1120, 60, 5, 6, 0.5, 0, 0};
    const int b = route.AddRecord(RK_BRIDGES, bridge);
    route.AddRecord(RK_BRIDGE_MODELS, BRIDGE_MODEL{"pier", 0, 0}, b);
    route.AddRecord(RK_BRIDGE_MODELS, BRIDGE_MODEL{"abut", 1, 0}, b);
    // An axis is added with the index of its model alone (1, "abut"), so its bridge has to be made
    // the current one beforehand.
    route.SetCurrentBridge(b);
    route.AddRecord(RK_BRIDGE_AXES, BRIDGE_AXIS{"P1", 0, 1, -2, 1.2, 95}, 1);
    route.AddRecord(RK_BRIDGE_ITEMS, BRIDGE_ITEM{"0#", 1120, 90, 0, 99, 1, 0}, b);

    TUNNEL_MODEL model{"W", TL_EXCAVATION, 0.5, 7, 0};
    const int m = route.AddRecord(RK_TUNNEL_MODELS, model);
    route.AddRecord(RK_TUNNEL_MODELS, TUNNEL_MODEL{"L2", TL_SECONDARY_LINING, 0, 6.5, 0});
    route.AddRecord(RK_MODEL_ITEMS, MODEL_ITEM{0, 6, -5, 1e9}, m);
    TUNNEL tunnel{"", 1300, 200, 0, 0, 0, 0, 0, 0, 0};
    SetName(tunnel.Name, kShallowsGbk);
    const int t = route.AddRecord(RK_TUNNELS, tunnel);
    // The values 0, 0, 1 after the gradient are indices of tunnel models: "W" twice, then "L2".
    route.AddRecord(RK_TUNNEL_MILES, TUNNEL_MILE{1300, 1, 0, 0, 1, 0.5f, 0.25f}, t);
    route.AddRecord(RK_TUNNEL_OFFSETS, TUNNEL_OFFSET{1310, 3, -0.5f}, t);
    route.AddRecord(RK_TUNNEL_POINTS, TUNNEL_POINT{"top", 5, 0}, t);
}

inline void AddGoldenJds(CRoute& route) {
    JD_POINT start = Jd(0, 0);
    SetName(start.Name, "QD");
    // The start point alone gets a chainage; those further on follow from the geometry, where the
    // first leg is 500 long (300 and 400 at right angles).
    start.Mile = 1000;
    route.AddRecord(RK_JDS, start);
    JD_POINT curve = Jd(300, 400, 500, 100, 100);
    SetName(curve.Name, "JD1");
    route.AddRecord(RK_JDS, curve);
    JD_POINT end = Jd(600, 400);
    SetName(end.Name, "ZD");
    route.AddRecord(RK_JDS, end);
    // Derives the line elements from the points, so it must come after the last point is added.
    EXPECT_EQ(route.JdToElements(0, 0, -1), 1);
}

inline void AddGoldenElements(CRoute& route) {
    route.alignmentMethod = 1;
    ROAD_ELEMENT straight = Element(250, 0, 0);
    straight.Mile = 1000;
    straight.Azimuth = 90;
    // The first element carries the entered start: chainage, azimuth and coordinates.
    // RecomputeElementStarts below works out where the next one begins, 250 further on at 1250.
    straight.AzimuthEntered = 1;
    straight.N = 10;
    straight.E = 20;
    route.AddRecord(RK_SECTIONS, straight);
    route.AddRecord(RK_SECTIONS, Element(100, 0, -300, 0.5));
    route.RecomputeElementStarts(0, 0);
}

// Numbers within `tolerance` (relative above 1), everything else equal, members in the same order.
inline void ExpectSameJson(const rapidjson::Value& a, const rapidjson::Value& b, const std::string& path,
                    double tolerance) {
    if (a.IsNumber() && b.IsNumber()) {
        const double x = a.GetDouble(), y = b.GetDouble();
        // With a tolerance of 1e-6, 1100 may be off by 0.0011 and 0.5 by 0.000001.
        EXPECT_LE(std::fabs(x - y), tolerance * std::max(1.0, std::fabs(x))) << path;
        return;
    }
    // A failed ASSERT leaves this call of the recursion only, so the caller goes on with the next
    // member or item.
    ASSERT_EQ(a.GetType(), b.GetType()) << path;
    if (a.IsObject()) {
        // The counts must agree first, because the loop tests the end of `a` alone while it steps
        // through both.
        ASSERT_EQ(a.MemberCount(), b.MemberCount()) << path;
        for (auto i = a.MemberBegin(), j = b.MemberBegin(); i != a.MemberEnd(); ++i, ++j) {
            ASSERT_STREQ(i->name.GetString(), j->name.GetString()) << path;
            // The path grows on the way down, as in "/RoadProfile/ProfileDatas/0/H", so a failure
            // names the value that differs.
            ExpectSameJson(i->value, j->value, path + "/" + i->name.GetString(), tolerance);
        }
    } else if (a.IsArray()) {
        ASSERT_EQ(a.Size(), b.Size()) << path;
        for (rapidjson::SizeType i = 0; i < a.Size(); ++i)
            ExpectSameJson(a[i], b[i], path + "/" + std::to_string(i), tolerance);
    } else {
        EXPECT_TRUE(a == b) << path;
    }
}

// Line elements of two routes: chainages within 1e-3, the rest as computed.
inline void ExpectSameElements(const CRoute& expected, const CRoute& actual) {
    const std::vector<ROAD_ELEMENT> a = ElementsOf(expected), b = ElementsOf(actual);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(a[i].Mile, b[i].Mile, 1e-3);
        EXPECT_NEAR(a[i].Length, b[i].Length, 1e-6);
        EXPECT_NEAR(a[i].N, b[i].N, 1e-6);
        EXPECT_NEAR(a[i].E, b[i].E, 1e-6);
        EXPECT_NEAR(AngleGap(a[i].Azimuth, b[i].Azimuth), 0, 1e-9);
        EXPECT_NEAR(a[i].LateralOffset, b[i].LateralOffset, 1e-9);
        EXPECT_NEAR(a[i].StartRadius, b[i].StartRadius, 1e-6);
        EXPECT_NEAR(a[i].EndRadius, b[i].EndRadius, 1e-6);
        // Compares whether the flag is 1, so other values count alike as not entered.
        EXPECT_EQ(a[i].AzimuthEntered == 1, b[i].AzimuthEntered == 1);
        EXPECT_EQ(NameOf(a[i].Name), NameOf(b[i].Name));
    }
}

// ---- The two forms, byte for byte ---------------------------------------------------------------

} // namespace ondrava::test::route_json
