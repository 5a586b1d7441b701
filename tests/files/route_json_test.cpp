// The route as a JSON document: the two forms byte for byte, the numbers the exchange turns (spiral
// parameters, slope segments, chord lines, stations across a broken chain), round trips of every
// group, names in GBK, and documents that are damaged or hostile.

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

namespace {

using namespace ondrava;
using namespace ondrava::test;

// "淺灘" and "籠" in GBK: 淺 is 9C 5C, 籠 is BB 5C, the trail byte of each a backslash.
const char* const kShallowsGbk = "\x9C\x5C\x9E\xA9";
const char* const kCageGbk = "\xBB\x5C";

std::string Fixture(const char* name) {
    std::ifstream in(std::string(ONDRAVA_FIXTURES_DIR) + "/route_json/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

template <std::size_t N> std::string Field(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

template <std::size_t N> void SetName(char (&field)[N], std::string_view gbk) {
    CopyName(field, N, gbk);
}

rapidjson::Document Parse(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    return document;
}

std::string WriteAll(const CRoute& route, int mode, bool elements = false) {
    return route.WriteJson(mode, elements, true, true, true, true, true);
}

int ReadAll(CRoute& route, const std::string& text) {
    return route.ReadJson(text, true, true, true, true, true);
}

// A chain of three intersection points from K1+000 with a spiralled curve, a broken chain at 1100
// back to 1000, and one record of every other kind, names in GBK.
void AddEveryGroup(CRoute& route) {
    route.AddRecord(RK_BREAK_PILES, BREAK_CHAIN{1100, 1000});
    route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{1000, 100, 0});
    route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{1150, 101.5, 3000});

    TRANSECT_PLATE lane{SS_LEFT, 1, "", 3.75f, 2, 0.3f, 0.1f, -1, -1, -1, -1};
    SetName(lane.Name, "\xD0\xD0\xB3\xB5\xB5\xC0"); // 行车道
    TRANSECT_PLATE verge{SS_RIGHT, 0, "verge", 0.75f, -4, 0.2f, 0, -1, -1, -1, -1};
    route.AddRecord(RK_TRANSECTS, lane);
    route.AddRecord(RK_TRANSECTS, verge);
    route.AddRecord(RK_SUPER_ELE_POINTS, PLATE_CHANGE_POINT{1050, 0, 1, 4});
    route.AddRecord(RK_WIDE_PLUS_POINTS, PLATE_CHANGE_POINT{1060, 1, 2, 1.25f});

    route.AddRecord(RK_SIDE_SLOPES, SIDE_SLOPE{"fill", 0, 0});
    route.AddRecord(RK_SIDE_SLOPES, SIDE_SLOPE{"cut", 1, 0});
    route.AddRecord(RK_SLOPE_FACTORS, SLOPE_FACTOR{SFT_FIXED_HEIGHT_SLOPE, 8, 1.5f, 0, 0, 0}, 0);
    route.AddRecord(RK_SLOPE_FACTORS, SLOPE_FACTOR{SFT_FREE_SLOPE, 1.75f, 0, 0, 0, 0}, 0);
    route.AddRecord(RK_SLOPE_FACTORS, SLOPE_FACTOR{SFT_PLATFORM, 3, 2, 0, 0, 0}, 1);
    route.AddRecord(RK_SLOPE_FACTORS, SLOPE_FACTOR{SFT_TRAPEZOID_DITCH, 0.6f, 0.6f, 0.4f, 0.6f, 0.6f}, 1);
    route.AddRecord(RK_SLOPE_FACTORS, SLOPE_FACTOR{SFT_FREE_SLOPE, 1, 0, 0, 0, 0}, 1);
    route.AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{1000, 1, 0, 1}, 1);
    route.AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{1200, 0, 0, 1}, 2);

    CONSTRUCT construct{CT_PIPE_CULVERT, CM_SQUARE, 1080, 90, 6, 7, 1.5f, 1.5f, 98, 1};
    route.AddRecord(RK_CONSTRUCTS, construct);

    BRIDGE bridge{"B1", 0, 1120, 60, 5, 6, 0.5, 0, 0};
    const int b = route.AddRecord(RK_BRIDGES, bridge);
    route.AddRecord(RK_BRIDGE_MODELS, BRIDGE_MODEL{"pier", 0, 0}, b);
    route.AddRecord(RK_BRIDGE_MODELS, BRIDGE_MODEL{"abut", 1, 0}, b);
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
    route.AddRecord(RK_TUNNEL_MILES, TUNNEL_MILE{1300, 1, 0, 0, 1, 0.5f, 0.25f}, t);
    route.AddRecord(RK_TUNNEL_OFFSETS, TUNNEL_OFFSET{1310, 3, -0.5f}, t);
    route.AddRecord(RK_TUNNEL_POINTS, TUNNEL_POINT{"top", 5, 0}, t);
}

void AddGoldenJds(CRoute& route) {
    JD_POINT start = Jd(0, 0);
    SetName(start.Name, "QD");
    start.Mile = 1000;
    route.AddRecord(RK_JDS, start);
    JD_POINT curve = Jd(300, 400, 500, 100, 100);
    SetName(curve.Name, "JD1");
    route.AddRecord(RK_JDS, curve);
    JD_POINT end = Jd(600, 400);
    SetName(end.Name, "ZD");
    route.AddRecord(RK_JDS, end);
    route.JdToElements(0, 0, -1);
}

void AddGoldenElements(CRoute& route) {
    route.alignmentMethod = 1;
    ROAD_ELEMENT straight = Element(250, 0, 0);
    straight.Mile = 1000;
    straight.Azimuth = 90;
    straight.AzimuthEntered = 1;
    straight.N = 10;
    straight.E = 20;
    route.AddRecord(RK_SECTIONS, straight);
    route.AddRecord(RK_SECTIONS, Element(100, 0, -300, 0.5));
    route.RecomputeElementStarts(0, 0);
}

// Numbers within `tolerance` (relative above 1), everything else equal, members in the same order.
void ExpectSameJson(const rapidjson::Value& a, const rapidjson::Value& b, const std::string& path,
                    double tolerance) {
    if (a.IsNumber() && b.IsNumber()) {
        const double x = a.GetDouble(), y = b.GetDouble();
        EXPECT_LE(std::fabs(x - y), tolerance * std::max(1.0, std::fabs(x))) << path;
        return;
    }
    ASSERT_EQ(a.GetType(), b.GetType()) << path;
    if (a.IsObject()) {
        ASSERT_EQ(a.MemberCount(), b.MemberCount()) << path;
        for (auto i = a.MemberBegin(), j = b.MemberBegin(); i != a.MemberEnd(); ++i, ++j) {
            ASSERT_STREQ(i->name.GetString(), j->name.GetString()) << path;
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
void ExpectSameElements(const CRoute& expected, const CRoute& actual) {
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
        EXPECT_EQ(a[i].AzimuthEntered == 1, b[i].AzimuthEntered == 1);
        EXPECT_EQ(NameOf(a[i].Name), NameOf(b[i].Name));
    }
}

// ---- The two forms, byte for byte ---------------------------------------------------------------

TEST(RouteJsonWrite, GoldenDocuments) {
    CRoute own(nullptr);
    AddGoldenJds(own);
    AddEveryGroup(own);
    const std::string ownText = WriteAll(own, 0);
    EXPECT_EQ(ownText, Fixture("own.json"));

    CRoute road2(nullptr);
    AddGoldenElements(road2);
    AddEveryGroup(road2);
    const std::string road2Text = WriteAll(road2, 1);
    EXPECT_EQ(road2Text, Fixture("road2.json"));

    for (const std::string& text : {ownText, road2Text}) {
        ASSERT_FALSE(text.empty());
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') {
                ASSERT_EQ(text[i - 1], '\r') << "bare LF at " << i;
            }
        EXPECT_FALSE(Parse(text).HasParseError());
    }

    // Read back at version 116, without the groups the ".road2" form leaves out even when asked for.
    CRoute read(nullptr);
    read.SetVersion(94);
    ASSERT_EQ(ReadAll(read, road2Text), 1);
    EXPECT_EQ(read.Version(), 116);
    EXPECT_EQ(read.GetRecordCount(RK_SLOPE_DATAS, 1) + read.GetRecordCount(RK_SLOPE_DATAS, 2), 0);
    EXPECT_EQ(read.GetRecordCount(RK_BRIDGES), 0);
    EXPECT_EQ(read.GetRecordCount(RK_TUNNELS), 0);
    EXPECT_EQ(read.GetRecordCount(RK_SIDE_SLOPES), 2);
}

TEST(RouteJsonWrite, MembersByModeAndFlags) {
    CRoute jdRoute(nullptr);
    AddGoldenJds(jdRoute);
    AddEveryGroup(jdRoute);
    CRoute bare(nullptr);
    AddGoldenJds(bare);
    const struct {
        const char* name;
        const CRoute* route;
        int mode;
        bool elements, groups;
        std::vector<std::string> members;
        bool slopeData;
    } cases[] = {
        {"own, points",
         &jdRoute,
         0,
         false,
         true,
         {"Version", "BreakChain", "JDLine", "RoadProfile", "RoadTransect", "RoadSideSlope", "RoadConstruct",
          "RoadBridge", "RoadTunnel"},
         true},
        {"own, elements asked for",
         &jdRoute,
         0,
         true,
         true,
         {"Version", "BreakChain", "SectionLine", "RoadProfile", "RoadTransect", "RoadSideSlope",
          "RoadConstruct", "RoadBridge", "RoadTunnel"},
         true},
        {"any other mode is the own form",
         &jdRoute,
         7,
         false,
         true,
         {"Version", "BreakChain", "JDLine", "RoadProfile", "RoadTransect", "RoadSideSlope", "RoadConstruct",
          "RoadBridge", "RoadTunnel"},
         true},
        {"road2, every group ticked",
         &jdRoute,
         1,
         false,
         true,
         {"Version", "BreakChain", "JDLine", "RoadProfile", "RoadTransect", "RoadSideSlope", "RoadConstruct"},
         false},
        {"no groups", &jdRoute, 0, false, false, {"Version", "BreakChain", "JDLine", "RoadProfile"}, false},
        {"no chains", &bare, 0, false, false, {"Version", "BreakChain", "JDLine", "RoadProfile"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text =
            c.route->WriteJson(c.mode, c.elements, c.groups, c.groups, c.groups, c.groups, c.groups);
        const rapidjson::Document document = Parse(text);
        ASSERT_TRUE(document.IsObject());
        std::vector<std::string> members;
        for (auto m = document.MemberBegin(); m != document.MemberEnd(); ++m)
            members.emplace_back(m->name.GetString());
        EXPECT_EQ(members, c.members);
        EXPECT_EQ(document["Version"].GetInt(), c.mode == 1 ? 1 : 116);
        EXPECT_EQ(document["BreakChain"]["BreakPiles"].IsArray(), true);
        if (c.groups) {
            EXPECT_EQ(document["RoadSideSlope"].HasMember("SlopeDatas"), c.slopeData);
        }
    }
    const rapidjson::Document empty = Parse(bare.WriteJson(0, false, false, false, false, false, false));
    EXPECT_EQ(empty["BreakChain"]["BreakPiles"].Size(), 0u);
}

TEST(RouteJsonWrite, NumberThatCannotBeWrittenGivesNoText) {
    CRoute route(nullptr);
    AddGoldenJds(route);
    route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{1000, std::nan(""), 0});
    EXPECT_EQ(WriteAll(route, 0), "");
    EXPECT_EQ(WriteAll(route, 1), "");
}

// ---- Numbers the exchange turns -----------------------------------------------------------------

TEST(RouteJsonNumbers, SpiralParameters) {
    // Written: A = sqrt(L K), K = R Rs / |Rs - R| (R when the spiral starts at the tangent).
    const struct {
        const char* name;
        double length, spiralRadius, parameter;
    } written[] = {
        {"from the tangent", 100, 0, std::sqrt(100.0 * 500)},       // 223.6068
        {"from R 1500", 100, 1500, std::sqrt(100.0 * 750)},         // 273.8613
        {"from R 250 (sharper)", 100, 250, std::sqrt(100.0 * 500)}, // K = 500 * 250 / 250
        {"too short", 0.0005, 0, 0},
        {"no change of radius", 100, 500.0005, 0},
    };
    for (const auto& c : written) {
        SCOPED_TRACE(c.name);
        CRoute route(nullptr);
        route.AddRecord(RK_JDS, Jd(0, 0));
        route.AddRecord(RK_JDS, Jd(300, 400, 500, c.length, 0, c.spiralRadius, 0));
        route.AddRecord(RK_JDS, Jd(600, 400));
        const rapidjson::Document document =
            Parse(route.WriteJson(0, false, false, false, false, false, false));
        ASSERT_TRUE(document.IsObject());
        EXPECT_NEAR(document["JDLine"]["Jds"][1]["ParameterIn"].GetDouble(), c.parameter, 1e-9);
        EXPECT_EQ(document["JDLine"]["Jds"][1]["ParameterOut"].GetDouble(), 0.0);
    }

    // Read: a full spiral from the tangent (A² = L R within 0.05) stores 0, any other A its negative.
    const struct {
        const char* name;
        double parameter, stored;
    } read[] = {
        {"full spiral", 223.6068, 0},
        {"full spiral, A negative", -223.6068, 0},
        {"partial", 200, -200},
        {"partial, A negative", -200, -200},
        {"none", 0, 0},
    };
    for (const auto& c : read) {
        SCOPED_TRACE(c.name);
        const std::string text = FormatC(
            R"({"JDLine": {"Jds": [{"N": 0, "E": 0}, {"N": 300, "E": 400, "Radius": -500, "SpiralIn": -100,
                "SpiralOut": 100, "ParameterIn": %.4f, "ParameterOut": %.4f}, {"N": 600, "E": 400}]}})",
            c.parameter, c.parameter);
        CRoute route(nullptr);
        ASSERT_EQ(route.ReadJson(text, false, false, false, false, false), 1);
        JD_POINT jd{};
        ASSERT_EQ(route.GetJd(&jd, 1, false), 1);
        EXPECT_EQ(double{jd.Radius}, 500.0);
        EXPECT_EQ(double{jd.SpiralInLength}, 100.0);
        EXPECT_NEAR(jd.SpiralInStartRadius, c.stored, 1e-9);
        EXPECT_NEAR(jd.SpiralOutEndRadius, c.stored, 1e-9);
    }

    // A virtual point keeps no radius and no spirals.
    CRoute route(nullptr);
    ASSERT_EQ(route.ReadJson(R"({"JDLine": {"Jds": [{"Radius": -5, "SpiralIn": 10, "SpiralOut": 20,
                                 "ParameterIn": 50, "ParameterOut": 60, "VirtualTag": true}]}})",
                             false, false, false, false, false),
              1);
    JD_POINT jd{};
    ASSERT_EQ(route.GetJd(&jd, 0, false), 1);
    EXPECT_EQ(double{jd.Radius}, -1.0);
    EXPECT_EQ(double{jd.SpiralInLength} + jd.SpiralOutLength + std::fabs(jd.SpiralInStartRadius) +
                  std::fabs(jd.SpiralOutEndRadius),
              0.0);
}

TEST(RouteJsonNumbers, SideSlopeSegments) {
    struct Segment {
        int type;
        double dx, dy;
    };
    const SLOPE_FACTOR free1{SFT_FREE_SLOPE, 1, 0, 0, 0, 0};
    const struct {
        const char* name;
        int templateType; // 0 fill, 1 cut
        std::vector<SLOPE_FACTOR> steps;
        std::vector<Segment> segments;
        std::vector<SLOPE_FACTOR> readBack;
    } cases[] = {
        {"platform, cut",
         1,
         {{SFT_PLATFORM, 3, 2, 0, 0, 0}},
         {{1, 3, 0.06}},
         {{SFT_PLATFORM, 3, 2, 0, 0, 0}}},
        {"platform, fill",
         0,
         {{SFT_PLATFORM, 3, 2, 0, 0, 0}},
         {{1, 3, -0.06}},
         {{SFT_PLATFORM, 3, 2, 0, 0, 0}}},
        {"fixed height, cut",
         1,
         {{SFT_FIXED_HEIGHT_SLOPE, 8, 1.5f, 0, 0, 0}, free1},
         {{0, 12, 8}, {0, 20, 20}},
         {{SFT_FIXED_HEIGHT_SLOPE, 8, 1.5f, 0, 0, 0}, free1}},
        {"fixed height, fill",
         0,
         {{SFT_FIXED_HEIGHT_SLOPE, 8, 1.5f, 0, 0, 0}, free1},
         {{0, 12, -8}, {0, 20, -20}},
         {{SFT_FIXED_HEIGHT_SLOPE, 8, 1.5f, 0, 0, 0}, free1}},
        {"free, cut",
         1,
         {{SFT_FREE_SLOPE, 1.75f, 0, 0, 0, 0}},
         {{0, 35, 20}},
         {{SFT_FREE_SLOPE, 1.75f, 0, 0, 0, 0}}},
        {"free, fill",
         0,
         {{SFT_FREE_SLOPE, 1.75f, 0, 0, 0, 0}},
         {{0, 35, -20}},
         {{SFT_FREE_SLOPE, 1.75f, 0, 0, 0, 0}}},
        {"trapezoid",
         1,
         {{SFT_TRAPEZOID_DITCH, 0.6f, 0.6f, 0.4f, 0.6f, 0.6f}},
         {{21, 0.6, -0.6}, {22, 0.4, 0}, {23, 0.6, 0.6}},
         {{SFT_TRAPEZOID_DITCH, 0.6f, 0.6f, 0.4f, 0.6f, 0.6f}}},
        {"rectangle after a platform",
         0,
         {{SFT_PLATFORM, 2, 4, 0, 0, 0}, {SFT_RECT_DITCH, 0.5f, 0.4f, 0.5f, 0, 0}},
         {{1, 2, -0.08}, {21, 0, -0.5}, {22, 0.4, 0}, {23, 0, 0.5}},
         {{SFT_PLATFORM, 2, 4, 0, 0, 0}, {SFT_TRAPEZOID_DITCH, 0.5f, 0, 0.4f, 0.5f, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRoute route(nullptr);
        route.AddRecord(RK_SIDE_SLOPES, SIDE_SLOPE{"t", c.templateType, 0});
        for (const SLOPE_FACTOR& step : c.steps)
            route.AddRecord(RK_SLOPE_FACTORS, step, 0);
        const std::string text = route.WriteJson(0, false, false, true, false, false, false);
        const rapidjson::Document document = Parse(text);
        ASSERT_TRUE(document.IsObject());
        const rapidjson::Value& factors = document["RoadSideSlope"]["SideSlopes"][0]["Slope"]["Factors"];
        ASSERT_EQ(factors.Size(), c.segments.size());
        double x = 0, y = 0; // each segment starts where the last one ended
        for (rapidjson::SizeType i = 0; i < factors.Size(); ++i) {
            const rapidjson::Value& f = factors[i];
            EXPECT_EQ(f["Type"].GetInt(), c.segments[i].type) << i;
            EXPECT_EQ(f["Sx"].GetDouble(), x) << i;
            EXPECT_EQ(f["Sy"].GetDouble(), y) << i;
            EXPECT_NEAR(f["Ex"].GetDouble() - x, c.segments[i].dx, 1e-6) << i;
            EXPECT_NEAR(f["Ey"].GetDouble() - y, c.segments[i].dy, 1e-6) << i;
            x = f["Ex"].GetDouble();
            y = f["Ey"].GetDouble();
        }

        CRoute read(nullptr);
        ASSERT_EQ(read.ReadJson(text, false, true, false, false, false), 1);
        ASSERT_EQ(read.GetRecordCount(RK_SLOPE_FACTORS, 0), static_cast<int>(c.readBack.size()));
        for (int i = 0; i < static_cast<int>(c.readBack.size()); ++i) {
            SLOPE_FACTOR step{};
            read.GetSlopeFactor(&step, i, 0);
            const SLOPE_FACTOR& expected = c.readBack[i];
            EXPECT_EQ(step.Type, expected.Type) << i;
            EXPECT_FLOAT_EQ(step.p1, expected.p1) << i;
            EXPECT_FLOAT_EQ(step.p2, expected.p2) << i;
            EXPECT_FLOAT_EQ(step.p3, expected.p3) << i;
            EXPECT_FLOAT_EQ(step.p4, expected.p4) << i;
            EXPECT_FLOAT_EQ(step.p5, expected.p5) << i;
        }
    }
}

TEST(RouteJsonNumbers, CoordLine) {
    const double quarter = 50 * kPi; // a quarter circle of R 100
    const struct {
        const char* name;
        double n, e, radius;
        const char* direction;
        int result;
        double azimuth, length, signedRadius;
    } cases[] = {
        {"quarter circle right", 100, 100, 100, "R", 1, 0, quarter, 100},
        {"quarter circle left, the mirror image", 100, -100, 100, "L", 1, 0, quarter, -100},
        {"negative radius taken by magnitude", 100, 100, -100, "R", 1, 0, quarter, 100},
        {"straight (radius -1)", 100, 100, -1, "R", 1, 45, 100 * std::sqrt(2.0), 0},
        {"half circle left", 0, 10, 5, "L", 1, 180, 5 * kPi, -5},
        {"chord 0.0005 over the diameter: half circle", 0, 10.0005, 5, "R", 1, 0, 5 * kPi, 5},
        {"chord over the diameter", 0, 12, 5, "R", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = FormatC(
            R"({"CoordLine": {"Start": {"N": 0, "E": 0, "Mile": 500},
                "Sections": [7, {"N": %.4f, "E": %.4f, "Radius": %.4f, "Direction": "%s"}]}})",
            c.n, c.e, c.radius, c.direction);
        CRoute route(nullptr);
        ASSERT_EQ(route.ReadJson(text, false, false, false, false, false), c.result);
        if (c.result == 0) continue;
        EXPECT_EQ(route.alignmentMethod, 1);
        const std::vector<ROAD_ELEMENT> elements = ElementsOf(route);
        ASSERT_EQ(elements.size(), 1u); // the element that is not an object is skipped
        EXPECT_NEAR(AngleGap(elements[0].Azimuth, c.azimuth), 0, 1e-9);
        EXPECT_NEAR(elements[0].Length, c.length, 1e-5);
        EXPECT_EQ(double{elements[0].StartRadius}, c.signedRadius);
        EXPECT_EQ(double{elements[0].EndRadius}, c.signedRadius);
        EXPECT_EQ(double{elements[0].Mile}, 500.0);
        COORDINATE end{};
        route.ComputeCoordinate(&end, 0, 0, 500 + elements[0].Length, 0.001);
        EXPECT_NEAR(end.X, c.n, 1e-3);
        EXPECT_NEAR(end.Y, c.e, 1e-3);
    }
}

TEST(RouteJsonNumbers, StationsAcrossABrokenChain) {
    // The chain at 1100 goes back to 1000: stations 1000 to 1100 come twice.
    CRoute route(nullptr);
    route.alignmentMethod = 1;
    route.AddRecord(RK_SECTIONS, Element(400, 0, 0));
    route.AddRecord(RK_BREAK_PILES, BREAK_CHAIN{1100, 1000});
    for (const double chainage : {1050.0, 1100.0, 1150.0, 1200.0, 1250.0})
        route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{chainage, 0, 0});
    const std::string text = route.WriteJson(0, false, false, false, false, false, false);
    const rapidjson::Document document = Parse(text);
    ASSERT_TRUE(document.IsObject());
    const rapidjson::Value& points = document["RoadProfile"]["ProfileDatas"];
    const struct {
        double mile;
        const char* dir;
    } shown[] = {{1050, "F"}, {1100, "F"}, {1050, "B"}, {1100, "B"}, {1150, "F"}};
    ASSERT_EQ(points.Size(), 5u);
    for (rapidjson::SizeType i = 0; i < 5; ++i) {
        EXPECT_EQ(points[i]["Mile"].GetDouble(), shown[i].mile) << i;
        EXPECT_STREQ(points[i]["Dir"].GetString(), shown[i].dir) << i;
    }
    CRoute read(nullptr);
    ASSERT_EQ(read.ReadJson(text, false, false, false, false, false), 1);
    ASSERT_EQ(read.GetRecordCount(RK_PROFILE_DATAS), 5);
    int i = 0;
    for (const double chainage : {1050.0, 1100.0, 1150.0, 1200.0, 1250.0}) {
        GRADE_POINT point{};
        read.GetGradePoint(&point, i++);
        EXPECT_NEAR(point.Mile, chainage, 1e-3) << chainage;
    }
}

// ---- Round trips --------------------------------------------------------------------------------

TEST(RouteJsonRoundTrip, IntersectionPointsWithEveryGroup) {
    CRoute route(nullptr);
    AddMixedJdRoute(route, 0);
    // A virtual point reads back with radius -1 (checked with the spiral parameters).
    JD_POINT virtualPoint{};
    route.GetJd(&virtualPoint, 4, false);
    ASSERT_LT(double{virtualPoint.Radius}, 0.0);
    virtualPoint.Radius = -1;
    route.SetJd(virtualPoint, 4, -1);
    route.JdToElements(0, 0, -1);
    AddEveryGroup(route);
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        const std::string text = WriteAll(route, mode);
        CRoute read(nullptr);
        ASSERT_EQ(ReadAll(read, text), 1);
        EXPECT_EQ(read.alignmentMethod, 0);
        ASSERT_EQ(read.GetRecordCount(RK_JDS), route.GetRecordCount(RK_JDS));
        for (int i = 0; i < route.GetRecordCount(RK_JDS); ++i) {
            JD_POINT a{}, b{};
            route.GetJd(&a, i, true);
            read.GetJd(&b, i, true);
            EXPECT_EQ(NameOf(a.Name), NameOf(b.Name)) << i;
            EXPECT_EQ(double{a.Radius}, double{b.Radius}) << i;
            EXPECT_NEAR(a.SpiralInStartRadius, b.SpiralInStartRadius, 1e-6) << i;
            EXPECT_NEAR(a.SpiralOutEndRadius, b.SpiralOutEndRadius, 1e-6) << i;
        }
        ExpectSameElements(route, read);
        // Stations come back to the millimetre, floats to float precision.
        ExpectSameJson(Parse(text), Parse(WriteAll(read, mode)), "", 1e-6);
    }
}

TEST(RouteJsonRoundTrip, ElementsWithOffsetAndEnteredAzimuth) {
    CRoute route(nullptr);
    route.alignmentMethod = 1;
    ROAD_ELEMENT first = Element(120, 0, 0);
    first.N = 3000;
    first.E = 500;
    first.Azimuth = 33.5;
    first.Mile = 2000;
    first.AzimuthEntered = 1;
    route.AddRecord(RK_SECTIONS, first);
    route.AddRecord(RK_SECTIONS, Element(80, 0, 400));
    route.AddRecord(RK_SECTIONS, Element(150, 400, 400));
    ROAD_ELEMENT turned = Element(60, -250, 0, 1.5);
    turned.Azimuth = 100;
    turned.AzimuthEntered = 1;
    route.AddRecord(RK_SECTIONS, turned);
    route.AddRecord(RK_SECTIONS, Element(90, 0, 0, -0.75));
    route.RecomputeElementStarts(0, 0);
    AddEveryGroup(route);

    // Also an intersection-point route written as its elements reads back as those elements.
    CRoute jdRoute(nullptr);
    AddMixedJdRoute(jdRoute, 0);
    for (const CRoute* source : {static_cast<const CRoute*>(&route), static_cast<const CRoute*>(&jdRoute)}) {
        const std::string text = WriteAll(*source, 0, true);
        CRoute read(nullptr);
        ASSERT_EQ(ReadAll(read, text), 1);
        EXPECT_EQ(read.alignmentMethod, 1);
        EXPECT_EQ(read.GetRecordCount(RK_JDS), 0);
        if (source == &route) {
            ExpectSameElements(route, read);
        } else {
            // The first element keeps its start azimuth as entered; the others follow on.
            const std::vector<ROAD_ELEMENT> a = ElementsOf(jdRoute), b = ElementsOf(read);
            ASSERT_EQ(a.size(), b.size());
            for (std::size_t i = 0; i < a.size(); ++i) {
                EXPECT_NEAR(a[i].Mile, b[i].Mile, 1e-3) << i;
                EXPECT_NEAR(a[i].N, b[i].N, 1e-6) << i;
                EXPECT_NEAR(a[i].E, b[i].E, 1e-6) << i;
                EXPECT_NEAR(AngleGap(a[i].Azimuth, b[i].Azimuth), 0, 1e-9) << i;
            }
        }
        // Element 0 of the points' route had no entered azimuth; it reads back with one.
        if (source == &route) ExpectSameJson(Parse(text), Parse(WriteAll(read, 0, true)), "", 1e-6);
    }
}

TEST(RouteJsonRoundTrip, ReferencesByName) {
    CRoute route(nullptr);
    AddGoldenJds(route);
    AddEveryGroup(route);
    CRoute read(nullptr);
    ASSERT_EQ(ReadAll(read, WriteAll(route, 0)), 1);

    SLOPE_DATA data{};
    read.GetSlopeData(&data, 0, 1);
    EXPECT_EQ(data.FillTemplate, 0);
    EXPECT_EQ(data.CutTemplate, 1);
    EXPECT_EQ(data.Gradient, 1);
    ASSERT_EQ(read.GetSlopeData(&data, 0, 2), 1);
    EXPECT_NEAR(data.Mile, 1200, 1e-3);

    BRIDGE_ITEM item{};
    read.GetBridgeItem(&item, 0, 0);
    EXPECT_EQ(item.Model, 1);
    EXPECT_NEAR(item.Mile, 1120, 1e-3);
    BRIDGE_AXIS axis{};
    ASSERT_EQ(read.GetBridgeAxis(&axis, 0, 1, 0), 1);
    EXPECT_EQ(Field(axis.Name), "P1");
    EXPECT_EQ(read.CurrentBridge(), -1);

    TUNNEL_MILE mile{};
    read.GetTunnelMile(&mile, 0, 0);
    EXPECT_EQ(mile.nWaTemplate, 0);
    EXPECT_EQ(mile.nOneTemplate, 0);
    EXPECT_EQ(mile.nTwoTemplate, 1);
    TUNNEL_OFFSET offset{};
    read.GetTunnelOffset(&offset, 0, 0);
    EXPECT_EQ(offset.Gradient, 0);

    // The plates' runs of change points are rebuilt.
    TRANSECT_PLATE plate{};
    read.GetTransect(&plate, 0);
    EXPECT_EQ(plate.FirstSuperElePoint, 0);
    EXPECT_EQ(plate.LastSuperElePoint, 0);
    EXPECT_EQ(plate.FirstWidePlusPoint, -1);
    PLATE_CHANGE_POINT point{};
    read.GetSuperElePoint(&point, 0);
    EXPECT_EQ(point.Gradient, 1);
    EXPECT_FLOAT_EQ(point.value, 4);

    // A template of a name the route already has is skipped.
    ASSERT_EQ(read.ReadJson(WriteAll(route, 0), false, true, false, false, false), 1);
    EXPECT_EQ(read.GetRecordCount(RK_SIDE_SLOPES), 2);
}

// ---- Names and indices --------------------------------------------------------------------------

TEST(RouteJsonNames, GbkTrailBackslashesSurviveBothForms) {
    CRoute route(nullptr);
    AddGoldenJds(route);
    TRANSECT_PLATE plate{SS_LEFT, 1, "", 3, 2, 0, 0, -1, -1, -1, -1};
    SetName(plate.Name, kShallowsGbk);
    route.AddRecord(RK_TRANSECTS, plate);
    SIDE_SLOPE slope{"", 1, 0};
    SetName(slope.Name, kCageGbk);
    route.AddRecord(RK_SIDE_SLOPES, slope);
    JD_POINT jd{};
    route.GetJd(&jd, 1, false);
    SetName(jd.Name, std::string(kCageGbk) + kShallowsGbk);
    route.SetJd(jd, 1, -1);
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        const std::string text = WriteAll(route, mode);
        EXPECT_NE(text.find("\"Name\": \"淺灘\""), std::string::npos);
        EXPECT_NE(text.find("\"Name\": \"籠\""), std::string::npos);
        rapidjson::Document document;
        document.Parse<rapidjson::kParseValidateEncodingFlag>(text.c_str(), text.size());
        ASSERT_FALSE(document.HasParseError());
        CRoute read(nullptr);
        ASSERT_EQ(ReadAll(read, text), 1);
        TRANSECT_PLATE readPlate{};
        read.GetTransect(&readPlate, 0);
        EXPECT_EQ(Field(readPlate.Name), kShallowsGbk);
        SIDE_SLOPE readSlope{};
        read.GetSideSlope(&readSlope, 0);
        EXPECT_EQ(Field(readSlope.Name), kCageGbk);
        read.GetJd(&jd, 1, false);
        EXPECT_EQ(NameOf(jd.Name), std::string(kCageGbk) + kShallowsGbk);
    }
}

TEST(RouteJsonNames, LongNamesAreCutOnAWholeCharacter) {
    // 13 bytes of UTF-8 "路" (3 bytes each) are 2 bytes each in GBK: 7 characters make 14 bytes.
    const std::string text = R"({"JDLine": {"Jds": [{"Name": "路路路路路路路"}]},
        "RoadTransect": {"Transects": [{"Name": "abcdefghijklmnop"}]}})";
    CRoute route(nullptr);
    ASSERT_EQ(route.ReadJson(text, true, false, false, false, false), 1);
    JD_POINT jd{};
    route.GetJd(&jd, 0, false);
    EXPECT_EQ(NameOf(jd.Name), Utf8ToGbk("路路路路路路"));
    TRANSECT_PLATE plate{};
    route.GetTransect(&plate, 0);
    EXPECT_EQ(Field(plate.Name), "abcdefghijk"); // the field holds 11 bytes and its terminator
}

TEST(RouteJsonNames, ChangePointPlateByIndexOrName) {
    const struct {
        const char* name;
        const char* section; // the "nSection" member as written, or none
        const char* plateName;
        const char* direction;
        int plate;
    } cases[] = {
        {"index in range", R"("nSection": 0,)", "b", "R", 0},
        {"index 70000, by name", R"("nSection": 70000,)", "b", "R", 1},
        {"index -1, by name", R"("nSection": -1,)", "b", "R", 1},
        {"index past the plates, by name", R"("nSection": 3,)", "b", "R", 1},
        {"index not an integer, by name", R"("nSection": 1.5,)", "b", "R", 1},
        {"no index, by name", "", "b", "R", 1},
        {"name on the left", "", "b", "L", 2},
        {"unknown name", "", "zz", "R", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = FormatC(
            R"({"RoadTransect": {"Transects": [{"Name": "a"}, {"Name": "b", "Direction": "R"}, {"Name": "b"}],
                "SuperElePoints": [{%s "Name": "%s", "Direction": "%s", "Slope": 0.03}],
                "WidePlusPoints": [{%s "Name": "%s", "Direction": "%s", "Wide": 1}]}})",
            c.section, c.plateName, c.direction, c.section, c.plateName, c.direction);
        CRoute route(nullptr);
        ASSERT_EQ(route.ReadJson(text, true, false, false, false, false), 1);
        PLATE_CHANGE_POINT point{};
        route.GetSuperElePoint(&point, 0);
        EXPECT_EQ(point.nSection, c.plate);
        EXPECT_FLOAT_EQ(point.value, 3);
        route.GetWidePlusPoint(&point, 0);
        EXPECT_EQ(point.nSection, c.plate);
    }
}

// ---- Damaged and hostile documents --------------------------------------------------------------

TEST(RouteJsonRead, VersionRule) {
    const struct {
        const char* text;
        int version;
    } cases[] = {
        {"{}", 116},
        {R"({"Version": 1})", 116},
        {R"({"Version": 99})", 116},
        {R"({"Version": 100})", 100},
        {R"({"Version": 110})", 110},
        {R"({"Version": "110"})", 116},
        {R"({"Version": 110.5})", 116},
        {R"({"Version": 1e10})", 116},
    };
    for (const auto& c : cases) {
        CRoute route(nullptr);
        route.SetVersion(94);
        ASSERT_EQ(route.ReadJson(c.text, true, true, true, true, true), 1) << c.text;
        EXPECT_EQ(route.Version(), c.version) << c.text;
    }
    // Records are stored with the version read.
    CRoute route(nullptr);
    ASSERT_EQ(route.ReadJson(R"({"Version": 100, "RoadProfile": {"ProfileDatas": [{"Mile": 5, "H": 7}]}})",
                             false, false, false, false, false),
              1);
    GRADE_POINT point{};
    route.GetGradePoint(&point, 0);
    EXPECT_EQ(double{point.Elevation}, 7.0);
}

TEST(RouteJsonRead, AnyBytes) {
    std::string deep(100000, '[');
    const struct {
        const char* name;
        std::string text;
        int result, gradePoints, plates;
    } cases[] = {
        {"empty", "", 0, 0, 0},
        {"not JSON", "Version: 116", 0, 0, 0},
        {"cut short", R"({"RoadProfile": {"ProfileDatas": [{"Mile": 5})", 0, 0, 0},
        {"top-level array", "[1, 2]", 0, 0, 0},
        {"deep nesting", deep, 0, 0, 0},
        {"deep nesting inside", "{\"x\": " + std::string(100000, '[') + std::string(100000, ']') + "}", 1, 0,
         0},
        {"group of the wrong type", R"({"RoadProfile": [1, 2], "RoadTransect": {"Transects": {}}})", 1, 0, 0},
        {"elements of the wrong type give empty records",
         R"({"RoadProfile": {"ProfileDatas": [3, "x", null, []]}})", 1, 4, 0},
        {"members of the wrong type are missing",
         R"({"RoadProfile": {"ProfileDatas": [{"Mile": "1", "H": true, "Radius": {}}]},
             "RoadTransect": {"Transects": [{"Name": 5, "Wide": 1e300, "Slope": "x", "Direction": 2, "Main": 1}]}})",
         1, 1, 1},
        {"huge numbers", R"({"RoadProfile": {"ProfileDatas": [{"Mile": 1e300, "Dir": "B", "H": -1e308}]}})",
         1, 1, 0},
        {"surplus members",
         R"({"RoadProfile": {"ProfileDatas": [{"Mile": 1, "Extra": [1, {"a": 2}]}]}, "More": 1})", 1, 1, 0},
        {"NaN is no JSON", R"({"RoadProfile": {"ProfileDatas": [{"Mile": NaN}]}})", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRoute route(nullptr);
        EXPECT_EQ(ReadAll(route, c.text), c.result);
        EXPECT_EQ(route.GetRecordCount(RK_PROFILE_DATAS), c.gradePoints);
        EXPECT_EQ(route.GetRecordCount(RK_TRANSECTS), c.plates);
        if (c.plates > 0) {
            TRANSECT_PLATE plate{};
            route.GetTransect(&plate, 0);
            EXPECT_EQ(Field(plate.Name), "");
            EXPECT_EQ(plate.Wide, 0.0f); // beyond float
            EXPECT_EQ(plate.Direction, SS_LEFT);
            EXPECT_EQ(plate.Main, 0);
        }
        // What was read can be written again.
        if (c.result == 1) {
            EXPECT_FALSE(Parse(WriteAll(route, 0)).HasParseError());
        }
    }
}

} // namespace
