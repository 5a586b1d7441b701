// The route as a JSON document, read back: round trips of every group, names in GBK, the plate of a
// change point, and documents that are damaged or hostile.

#include "tests/files/route_json_fixture.h"

#include <cstdint>
#include <random>

namespace {

using namespace ondrava;
using namespace ondrava::test;
using namespace ondrava::test::route_json;

TEST(RouteJsonRoundTrip, IntersectionPointsWithEveryGroup) {
    CRoute route(nullptr);
    AddMixedJdRoute(route, 0);
    // A virtual point reads back with radius -1 (checked with the spiral parameters).
    JD_POINT virtualPoint{};
    route.GetJd(&virtualPoint, 4, false);
    ASSERT_LT(double{virtualPoint.Radius}, 0.0);
    virtualPoint.Radius = -1;
    EXPECT_EQ(route.SetJd(virtualPoint, 4, -1), 1);
    EXPECT_EQ(route.JdToElements(0, 0, -1), 1);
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

// Template references: one left unset (-1, taken from the neighbouring assignments or passed over)
// stays unset, and a template named for both fill and cut is found for both.
TEST(RouteJsonRoundTrip, TemplateReferences) {
    CRoute route(nullptr);
    AddGoldenJds(route);
    AddEveryGroup(route);
    route.AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{1300, 0, -1, -1}, 1);
    route.AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{1400, 0, 1, 1}, 1);
    route.AddRecord(RK_TUNNEL_MILES, TUNNEL_MILE{1400, 0, 1, -1, -1, 0, 0}, 0);
    CRoute read(nullptr);
    ASSERT_EQ(ReadAll(read, WriteAll(route, 0)), 1);

    const struct {
        int index, fill, cut;
    } slopes[] = {{0, 0, 1}, {1, -1, -1}, {2, 1, 1}};
    for (const auto& row : slopes) {
        SLOPE_DATA data{};
        ASSERT_EQ(read.GetSlopeData(&data, row.index, 1), 1) << row.index;
        EXPECT_EQ(data.FillTemplate, row.fill) << row.index;
        EXPECT_EQ(data.CutTemplate, row.cut) << row.index;
    }
    TUNNEL_MILE mile{};
    ASSERT_EQ(read.GetTunnelMile(&mile, 1, 0), 1);
    EXPECT_EQ(mile.nWaTemplate, 1);
    EXPECT_EQ(mile.nOneTemplate, -1);
    EXPECT_EQ(mile.nTwoTemplate, -1);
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
    EXPECT_EQ(route.SetJd(jd, 1, -1), 1);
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

// Every number written reads back bit for bit: the writer gives the shortest text that reads as the
// same double, and the reader parses that text correctly rounded (the parse by default was one unit
// in the last place off for about one length or radius in fifteen).
TEST(RouteJsonRoundTrip, RandomDoublesReadBackBitForBit) {
    std::mt19937_64 generator(46);
    // Magnitudes from 2^-30 to 2^40 (offsets of a tenth of a micrometre to coordinates beyond any
    // projection), every bit of the mantissa in use.
    auto random = [&generator](bool positive) {
        const std::uint64_t mantissa = generator() & ((std::uint64_t{1} << 52) - 1);
        const int exponent = static_cast<int>(generator() % 71) - 30;
        const double value = std::ldexp(1.0 + std::ldexp(static_cast<double>(mantissa), -52), exponent);
        return !positive && (generator() & 1) != 0 ? -value : value;
    };
    CRoute route(nullptr);
    route.alignmentMethod = 1;
    constexpr int kCount = 200;
    for (int i = 0; i < kCount; ++i) {
        // Straights and arcs (both radii written as magnitudes, the turn as "Direction").
        const double radius = i % 2 == 0 ? 0.0 : random(true) * (i % 4 == 1 ? 1.0 : -1.0);
        ROAD_ELEMENT element = Element(random(true), radius, radius, random(false));
        if (i == 0) {
            element.N = random(false);
            element.E = random(false);
            element.Mile = random(false);
            element.AzimuthEntered = 1;
        }
        route.AddRecord(RK_SECTIONS, element);
        route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{10.0 * i, random(false), random(false)});
    }
    const int model =
        route.AddRecord(RK_TUNNEL_MODELS, TUNNEL_MODEL{"W", TL_EXCAVATION, random(false), random(false), 0});
    for (int i = 0; i < kCount; ++i)
        route.AddRecord(RK_MODEL_ITEMS,
                        MODEL_ITEM{random(false), random(false), random(false), random(false)}, model);

    const std::string text = WriteAll(route, 0);
    ASSERT_FALSE(text.empty());
    CRoute back(nullptr);
    ASSERT_EQ(ReadAll(back, text), 1);
    const std::vector<ROAD_ELEMENT> a = ElementsOf(route), b = ElementsOf(back);
    ASSERT_EQ(b.size(), a.size());
    int differing = 0;
    auto same = [&differing](double x, double y) { differing += x == y ? 0 : 1; };
    same(a[0].N, b[0].N);
    same(a[0].E, b[0].E);
    same(a[0].Mile, b[0].Mile);
    for (std::size_t i = 0; i < a.size(); ++i) {
        same(a[i].Length, b[i].Length);
        same(a[i].StartRadius, b[i].StartRadius);
        same(a[i].EndRadius, b[i].EndRadius);
        same(a[i].LateralOffset, b[i].LateralOffset);
    }
    for (int i = 0; i < kCount; ++i) {
        GRADE_POINT p{}, q{};
        ASSERT_TRUE(route.GetGradePoint(&p, i) && back.GetGradePoint(&q, i));
        same(p.Elevation, q.Elevation);
        same(p.Radius, q.Radius);
        MODEL_ITEM m{}, n{};
        ASSERT_TRUE(route.GetRecord(RK_MODEL_ITEMS, &m, i, 0) && back.GetRecord(RK_MODEL_ITEMS, &n, i, 0));
        same(m.dx, n.dx);
        same(m.dy, n.dy);
        same(m.radius, n.radius);
        same(m.angle, n.angle);
    }
    EXPECT_EQ(differing, 0) << "of " << 3 + 10 * kCount << " numbers";
}

// Texts no writer of ours makes, but other programs may: long runs of digits, zeros among them, and
// numbers at the edges of the double range read as the C library reads them.
TEST(RouteJsonRead, LongNumbersReadAsStrtodReadsThem) {
    for (const char* number :
         {"0.000000000000000000000000000", "0.0000000000000000000000000e5", "1369.78683287709950000000000001",
          "100000000000000000000000e-24", "-0.0", "4.9e-324", "2.2250738585072011e-308", "1e-400",
          "18446744073709551616", "-9223372036854775809", "1.7976931348623157e308"}) {
        SCOPED_TRACE(number);
        CRoute route(nullptr);
        ASSERT_EQ(
            ReadAll(route, std::string(R"({"RoadProfile": {"ProfileDatas": [{"H": )") + number + "}]}}"), 1);
        GRADE_POINT point{};
        ASSERT_TRUE(route.GetGradePoint(&point, 0));
        const double expected = std::strtod(number, nullptr);
        EXPECT_EQ(std::memcmp(&point.Elevation, &expected, sizeof expected), 0) << double{point.Elevation};
    }
    // Beyond the double range a number is no JSON number: nothing is read.
    CRoute route(nullptr);
    EXPECT_EQ(ReadAll(route, R"({"RoadProfile": {"ProfileDatas": [{"H": 1e309}]}})"), 0);
}

// A document of lengths, radii, coordinates and elevations with every digit in use is written again
// byte for byte.
TEST(RouteJsonRoundTrip, ExactNumbersAreWrittenAgainByteForByte) {
    const std::string golden = Fixture("exact.json");
    ASSERT_FALSE(golden.empty());
    CRoute route(nullptr);
    ASSERT_EQ(ReadAll(route, golden), 1);
    EXPECT_EQ(WriteAll(route, 0), golden);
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
             "RoadTransect": {"Transects": [{"Name": 5, "Wide": "1", "Slope": "x", "Direction": 2, "Main": 1}]}})",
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
            EXPECT_EQ(plate.Wide, 0.0f);
            EXPECT_EQ(plate.Direction, SS_LEFT);
            EXPECT_EQ(plate.Main, 0);
        }
        // What was read can be written again.
        if (c.result == 1) {
            EXPECT_FALSE(Parse(WriteAll(route, 0)).HasParseError());
        }
    }
}

// A number that does not fit its field refuses the document: a value put in its place (0 before)
// would be a wrong number the user never sees. At the edge of each range the number is read.
TEST(RouteJsonRead, NumbersThatDoNotFitTheirFieldRefuseTheDocument) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"a float field", R"({"RoadTransect": {"Transects": [{"Wide": 3.5e38}]}})"},
        {"a float field after scaling", R"({"RoadTransect": {"Transects": [{"Slope": 3.5e36}]}})"},
        {"a double after scaling",
         R"({"SectionLine": {"Start": {"StartAzi": 1e307}, "Sections": [{"Length": 10}]}})"},
        {"a segment width",
         R"({"RoadSideSlope": {"SideSlopes": [{"Slope": {"Info": {"Name": "s", "Type": "Cut"},
             "Factors": [{"Type": 1, "Sx": -1.7e308, "Ex": 1.7e308}]}}]}})"},
        {"an integer field", R"({"RoadSideSlope": {"SlopeDatas": [{"Gradient": 2147483648}]}})"},
        {"a 16-bit field", R"({"RoadConstruct": {"Constructs": [{"Type": 65536}]}})"},
        {"a negative 16-bit field", R"({"RoadConstruct": {"Constructs": [{"Type": -1}]}})"},
        {"a station", R"({"BreakChain": {"BreakPiles": [{"FrontMile": 1e308, "BackMile": -1e308}]},
             "RoadProfile": {"ProfileDatas": [{"Mile": 1.5e308}]}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRoute route(nullptr);
        EXPECT_EQ(ReadAll(route, c.text), 0);
    }
    CRoute edge(nullptr);
    ASSERT_EQ(ReadAll(edge, R"({"RoadTransect": {"Transects": [{"Wide": 3.4e38, "Slope": -3.4e36}]},
                                "RoadConstruct": {"Constructs": [{"Type": 65535}]},
                                "RoadSideSlope": {"SlopeDatas": [{"Gradient": -2147483648}]}})"),
              1);
    TRANSECT_PLATE plate{};
    ASSERT_TRUE(edge.GetTransect(&plate, 0));
    EXPECT_EQ(plate.Wide, 3.4e38f);
    EXPECT_EQ(plate.Slope, -3.4e38f);
    CONSTRUCT construct{};
    ASSERT_TRUE(edge.GetRecord(RK_CONSTRUCTS, &construct, 0));
    EXPECT_EQ(construct.Type, 65535);
}

} // namespace
