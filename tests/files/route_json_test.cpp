// The route as a JSON document, written: the two forms byte for byte and the numbers the exchange
// turns (spiral parameters, slope segments, chord lines, stations across a broken chain).

#include "tests/files/route_json_fixture.h"

namespace {

using namespace ondrava;
using namespace ondrava::test;
using namespace ondrava::test::route_json;

// Builds one route from intersection points and one from elements, gives both the same groups, and
// compares each written text with its stored fixture. A change of number format, member order or
// line ending therefore fails here, even where the parsed values stay equal.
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
        // A failed write yields an empty text, and the loop over the characters below would then
        // check nothing.
        ASSERT_FALSE(text.empty());
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') {
                // The documents use CR LF line ends, so the character before each LF has to be a
                // CR.
                ASSERT_EQ(text[i - 1], '\r') << "bare LF at " << i;
            }
        EXPECT_FALSE(Parse(text).HasParseError());
    }

    // Read back at version 116, without the groups the ".road2" form leaves out even when asked for.
    CRoute read(nullptr);
    // Starts from a version that is neither the 1 written in this form nor the expected 116, so
    // the check below shows that reading sets the version itself.
    read.SetVersion(94);
    ASSERT_EQ(ReadAll(read, road2Text), 1);
    EXPECT_EQ(read.Version(), 116);
    EXPECT_EQ(read.GetRecordCount(RK_SLOPE_DATAS, 1) + read.GetRecordCount(RK_SLOPE_DATAS, 2), 0);
    EXPECT_EQ(read.GetRecordCount(RK_BRIDGES), 0);
    EXPECT_EQ(read.GetRecordCount(RK_TUNNELS), 0);
    // The side slope templates do travel in this form; it is their slope data, together with the
    // bridges and tunnels, that is left out.
    EXPECT_EQ(read.GetRecordCount(RK_SIDE_SLOPES), 2);
}

// Compares the top-level member names as an ordered list, so a member that moves fails just like
// one that is missing. RapidJSON iterates members in document order, which makes this possible.
TEST(RouteJsonWrite, MembersByModeAndFlags) {
    CRoute jdRoute(nullptr);
    AddGoldenJds(jdRoute);
    AddEveryGroup(jdRoute);
    CRoute bare(nullptr);
    AddGoldenJds(bare);
    // In each row, groups feeds the five group flags of WriteJson together, and slopeData says
    // whether SlopeDatas is expected inside RoadSideSlope. Asking for elements swaps JDLine for
    // SectionLine and leaves the other members as they were.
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
        // Mode 1 alone writes version 1. Mode 7 falls back to the own form here too and writes
        // 116.
        EXPECT_EQ(document["Version"].GetInt(), c.mode == 1 ? 1 : 116);
        // BreakPiles has to be an array even for the route without chains, so a consumer can
        // iterate it without testing for its presence.
        EXPECT_EQ(document["BreakChain"]["BreakPiles"].IsArray(), true);
        // Without the groups there is no RoadSideSlope member, and RapidJSON's operator[] asserts
        // on a name that is absent, so the lookup has to stay behind this condition.
        if (c.groups) {
            EXPECT_EQ(document["RoadSideSlope"].HasMember("SlopeDatas"), c.slopeData);
        }
    }
    const rapidjson::Document empty = Parse(bare.WriteJson(0, false, false, false, false, false, false));
    EXPECT_EQ(empty["BreakChain"]["BreakPiles"].Size(), 0u);
}

// JSON has no form for NaN. One such value anywhere in the route makes the whole write return an
// empty string in both modes, rather than a document cut short.
TEST(RouteJsonWrite, NumberThatCannotBeWrittenGivesNoText) {
    CRoute route(nullptr);
    AddGoldenJds(route);
    // The intersection points are the same ones that write correctly above, which leaves the NaN
    // in this grade point as the cause of the empty result.
    route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{1000, std::nan(""), 0});
    EXPECT_EQ(WriteAll(route, 0), "");
    EXPECT_EQ(WriteAll(route, 1), "");
}

// ---- Numbers the exchange turns -----------------------------------------------------------------

TEST(RouteJsonNumbers, SpiralParameters) {
    // Written: A = sqrt(L K), K = R Rs / |Rs - R| (R when the spiral starts at the tangent).
    const struct {
        // From R 1500 to R 500, K = 500 * 1500 / 1000 = 750 and A = sqrt(100 * 750) = 273.8613.
        // The last two rows are cut-offs that give 0: a spiral 0.0005 long, and radii only 0.0005
        // apart, where the formula would divide by almost nothing and give a huge A.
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
        // The curve sits on the middle point, with a neighbour on each side to give it two
        // tangents. Its outgoing spiral has length 0, so ParameterOut is expected to be 0 in each
        // row.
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
        // For L = 100 and R = 500 the product is 50000. A = 223.6068 squares to about 50000.001,
        // inside the tolerance, so 0 is stored. A = 200 squares to 40000, so -200 is stored, the
        // minus sign marking a parameter instead of a radius. The sign of A in the document has no
        // effect, and a missing parameter (0) ends up stored like a full spiral.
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
        // Radius and SpiralIn are negative on purpose: the checks below expect their magnitudes,
        // 500 and 100. The same parameter goes to both spirals, so the incoming and outgoing sides
        // must be turned alike.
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
    // The values are all non-zero so that clearing them shows. The radius becomes -1, the value
    // that stands for no radius, and not the -5 of the document.
    ASSERT_EQ(route.ReadJson(R"({"JDLine": {"Jds": [{"Radius": -5, "SpiralIn": 10, "SpiralOut": 20,
                                 "ParameterIn": 50, "ParameterOut": 60, "VirtualTag": true}]}})",
                             false, false, false, false, false),
              1);
    JD_POINT jd{};
    ASSERT_EQ(route.GetJd(&jd, 0, false), 1);
    EXPECT_EQ(double{jd.Radius}, -1.0);
    // The two radius fields can hold a negated parameter, so their magnitudes are added; otherwise
    // opposite signs could cancel and hide a leftover value.
    EXPECT_EQ(double{jd.SpiralInLength} + jd.SpiralOutLength + std::fabs(jd.SpiralInStartRadius) +
                  std::fabs(jd.SpiralOutEndRadius),
              0.0);
}

// Writes the steps of one side slope template as line segments, checks the geometry, then reads
// the text into a fresh route and checks that the steps are recovered from the segments.
TEST(RouteJsonNumbers, SideSlopeSegments) {
    struct Segment {
        // dx and dy are measured from the segment's own start, while the document holds running
        // coordinates. The loop below takes the differences.
        int type;
        double dx, dy;
    };
    // A free slope has a ratio but no height, so it is written 20 high: ratio 1 gives 20 by 20,
    // ratio 1.75 gives 35 by 20.
    const SLOPE_FACTOR free1{SFT_FREE_SLOPE, 1, 0, 0, 0, 0};
    const struct {
        const char* name;
        // The template type sets the sign of dy for platforms and slopes: up in cut, down in fill.
        // A platform 3 wide at 2 percent rises 3 * 2 / 100 = 0.06 in cut and falls as much in
        // fill. A fixed height of 8 at ratio 1.5 runs 8 * 1.5 = 12. Ditch segments go down, across
        // and up whatever the type.
        int templateType; // 0 fill, 1 cut
        std::vector<SLOPE_FACTOR> steps;
        std::vector<Segment> segments;
        // Usually equal to steps, but a rectangular ditch uses the same segment types 21, 22 and
        // 23 as a trapezoid, so it comes back as a trapezoid whose side runs p2 and p5 are 0.
        // Fixed height and free slopes share segment type 0 and must still be told apart on
        // reading.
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
        // Only the side slope group is asked for here, and the matching flag is set in the
        // ReadJson call below.
        const std::string text = route.WriteJson(0, false, false, true, false, false, false);
        const rapidjson::Document document = Parse(text);
        ASSERT_TRUE(document.IsObject());
        const rapidjson::Value& factors = document["RoadSideSlope"]["SideSlopes"][0]["Slope"]["Factors"];
        // Has to stop the case on a mismatch, because the loop indexes c.segments by the size of
        // the written array.
        ASSERT_EQ(factors.Size(), c.segments.size());
        double x = 0, y = 0; // each segment starts where the last one ended
        for (rapidjson::SizeType i = 0; i < factors.Size(); ++i) {
            const rapidjson::Value& f = factors[i];
            EXPECT_EQ(f["Type"].GetInt(), c.segments[i].type) << i;
            // Compared exactly, since a start must repeat the previous end to the last digit. The
            // lengths below get a tolerance because the steps hold float values such as 0.6f.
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
            // The parameters are worked back from coordinates, for example ratio 12 / 8 = 1.5, so
            // they are compared with float tolerance and not bit for bit.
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

// Each section gives just an end point, a radius and a turning direction; azimuth and length have
// to come from the chord. To (100, 100) with R 100 the chord is 141.42 at azimuth 45, the arc
// turns 90 degrees, and a right turn starts half of that earlier, at 0. The left half circle to
// (0, 10) has a chord at azimuth 90 and starts at 90 + 90 = 180.
TEST(RouteJsonNumbers, CoordLine) {
    const double quarter = 50 * kPi; // a quarter circle of R 100
    const struct {
        const char* name;
        double n, e, radius;
        const char* direction;
        int result;
        // signedRadius is positive for a right turn, negative for a left one and 0 for a straight.
        // The direction letter alone decides the sign, as the row with radius -100 and "R" shows.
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
        // A chord of 12 cannot span a circle of diameter 10, so the read reports 0 and there is no
        // element to check. An excess of 0.0005 is still accepted as a half circle.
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
        // Closes the loop: walking the element's length from its start station must arrive at the
        // end point given in the document, X being N and Y being E. The tolerance of 1e-3 leaves
        // room for the chord that is 0.0005 too long.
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
    // These are continuous chainages, which ignore the break. Beyond 1100 the shown station is 100
    // less: 1150 shows as 1050, 1200 as 1100 and 1250 as 1150.
    for (const double chainage : {1050.0, 1100.0, 1150.0, 1200.0, 1250.0})
        route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{chainage, 0, 0});
    const std::string text = route.WriteJson(0, false, false, false, false, false, false);
    const rapidjson::Document document = Parse(text);
    ASSERT_TRUE(document.IsObject());
    const rapidjson::Value& points = document["RoadProfile"]["ProfileDatas"];
    const struct {
        double mile;
        // "B" marks the second pass over a repeated station. The break point itself still counts
        // as the first pass, "F", and 1150 is "F" again because it occurs once.
        const char* dir;
    } shown[] = {{1050, "F"}, {1100, "F"}, {1050, "B"}, {1100, "B"}, {1150, "F"}};
    ASSERT_EQ(points.Size(), 5u);
    for (rapidjson::SizeType i = 0; i < 5; ++i) {
        EXPECT_EQ(points[i]["Mile"].GetDouble(), shown[i].mile) << i;
        EXPECT_STREQ(points[i]["Dir"].GetString(), shown[i].dir) << i;
    }
    // The fresh route takes the broken chain from the same text and needs it to undo the shift:
    // 1050 "F" must return to 1050 and 1050 "B" to 1150. If Dir were ignored, the two would fall
    // on one chainage.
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

} // namespace
