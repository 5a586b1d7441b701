/*
 * Checks CRoute as a store of scrambled records. Records go in plain, are held scrambled for a
 * version, and come out plain again; the version is the route's own, except for slope templates of
 * a route with an owner, which live in the project and follow its version. A kind and a sub pick
 * the list, and some subs are resolved through the current bridge or tunnel, so owner records and
 * the current index have to be set before sub-lists can be reached. Further tests cover the
 * header, name cutting, change counting, spiral normalizing and bad indexes.
 */
#include "model/route.h"

#include "model/route_project.h"
#include "model/scramble.h"
#include "platform/text_codec.h"
#include "tests/model/record_bytes.h"
#include "tests/model/route_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>

namespace {

using namespace ondrava;
using namespace ondrava::test;

// The length is bounded by the field because a name may fill it without a terminator.
std::string NameOf(const CRoute& route) {
    return std::string(route.name, strnlen(route.name, sizeof route.name));
}

// Shared by the tests of construction and of Clear, so it leaves out name, setting and owner:
// Clear keeps the first two and drops the third.
void ExpectFreshHeader(const CRoute& route) {
    EXPECT_EQ(route.Version(), 116);
    EXPECT_EQ(route.alignmentMethod, 0);
    EXPECT_EQ(route.sideMode, 0);
    EXPECT_EQ(route.designLineOffset, 0.0f);
    EXPECT_EQ(route.flags, 0);
    EXPECT_EQ(Bytes(route.prefix, route.prefix + 3), (Bytes{'K', 0, 0}));
    EXPECT_EQ(Bytes(route.text, route.text + 13), Bytes(13, 0));
    EXPECT_EQ(route.CurrentBridge(), -1);
    EXPECT_EQ(route.CurrentTunnel(), -1);
}

TEST(Route, StartsEmptyWithTheDefaultHeader) {
    CRouteProject project;
    CRoute scratch(nullptr);
    CRoute named("A1", &project);
    for (const CRoute* route : {&scratch, &named}) {
        ExpectFreshHeader(*route);
        EXPECT_EQ(route->setting, -1);
        // An empty route has no owner records, so for kinds such as RK_BRIDGE_ITEMS the count of 0
        // stands for a list that does not exist. GetRecordCount does not tell the two apart.
        for (const auto& at : kEveryKind)
            EXPECT_EQ(route->GetRecordCount(at.kind, at.sub), 0) << at.kind;
    }
    EXPECT_EQ(NameOf(scratch), "");
    EXPECT_EQ(NameOf(named), "A1");
    EXPECT_EQ(named.Owner(), &project);
}

// A name keeps at most 12 bytes, and a Chinese character takes two in GBK. Twenty of them are cut
// to six. With a letter in front, the sixth would take bytes 12 and 13, so it is dropped whole and
// 11 bytes remain; half a character would garble the text.
TEST(Route, CutsLongNamesOnAWholeGbkCharacter) {
    const std::string twentyChinese = Utf8ToGbk("一二三四五六七八九十一二三四五六七八九十");
    const std::string letterFirst = "A" + twentyChinese;
    // Sixteen letters with no zero after them: the constructor must stop at its own limit and not
    // search for the end of the string.
    const char unterminated[16] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H',
                                   'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P'};
    const struct {
        const char* label;
        const char* given;
        std::string kept;
    } cases[] = {
        {"20 letters", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKL"},
        {"20 Chinese characters", twentyChinese.c_str(), twentyChinese.substr(0, 12)},
        {"a character across byte 12", letterFirst.c_str(), "A" + twentyChinese.substr(0, 10)},
        {"no terminator", unterminated, "ABCDEFGHIJKL"},
        {"null", nullptr, ""},
        {"exactly 12", "ABCDEFGHIJKL", "ABCDEFGHIJKL"},
    };
    for (const auto& c : cases) {
        CRoute route(c.given, nullptr);
        EXPECT_EQ(NameOf(route), c.kept) << c.label;
    }

    // The prefix keeps at most two bytes the same way.
    const struct {
        std::string given, kept;
    } prefixes[] = {{"ZK", "ZK"}, {"ABC", "AB"}, {"A" + twentyChinese, "A"}, {twentyChinese, twentyChinese.substr(0, 2)}, {"", ""}};
    // The prefix field has three bytes, so two kept bytes still leave a terminator and the field
    // can be read as a C string. In the third case the character after A would need bytes 2 and 3
    // and is left out.
    for (const auto& p : prefixes) {
        CRoute route(nullptr);
        route.SetPrefix(p.given);
        EXPECT_EQ(std::string(route.prefix), p.kept) << p.given;
    }
}

// Each header field is moved off its default first, so a field that Clear forgets shows up.
// Clear(true) also cuts the link to the project, while name and setting survive.
TEST(Route, ClearResetsTheHeaderButKeepsNameAndSetting) {
    CRouteProject project;
    CRoute route("R", &project);
    route.setting = 7;
    route.alignmentMethod = 1;
    route.sideMode = 3;
    route.designLineOffset = 2.5f;
    route.flags = 0x11;
    std::memcpy(route.prefix, "DK", 3);
    std::memcpy(route.text, "note", 5);
    route.AddRecord(RK_BRIDGES, BRIDGE{});
    route.SetCurrentBridge(0);
    route.SetCurrentTunnel(4);
    route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{1, 2, 3});
    EXPECT_EQ(route.Clear(true), 1);
    ExpectFreshHeader(route);
    EXPECT_EQ(route.setting, 7);
    EXPECT_EQ(NameOf(route), "R");
    EXPECT_EQ(route.Owner(), nullptr);
    EXPECT_EQ(route.GetRecordCount(RK_PROFILE_DATAS), 0);
    EXPECT_EQ(route.GetRecordCount(RK_BRIDGES), 0);
}

// Clear(false) leaves the records in the list, still scrambled for version 100. Resetting the
// version to 116 would make GetGradePoint unscramble them wrongly, so it is reset only when no
// records remain, as the second route shows.
TEST(Route, ClearWithoutFreeingKeepsTheVersionItsRecordsAreScrambledWith) {
    CRoute route(nullptr);
    route.SetVersion(100);
    route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{1234.5, 56.78, 3000});
    route.Clear(false);
    EXPECT_EQ(route.Version(), 100);
    GRADE_POINT point{};
    ASSERT_EQ(route.GetGradePoint(&point, 0), 1);
    EXPECT_EQ(double(point.Mile), 1234.5);

    CRoute empty(nullptr);
    empty.SetVersion(100);
    empty.Clear(false);
    EXPECT_EQ(empty.Version(), 116);
}

// Every kind: set then get gives the plain record back, the stored image is the plain one scrambled
// with the route's version, and nothing is read or written outside the records.
TEST(Route, AccessorsOfEveryKindFollowOneConvention) {
    // The fixed seed gives the same images on every run, so a failure can be repeated.
    std::mt19937 random(116);
    for (int version : {116, 61}) {
        CRoute route(nullptr);
        route.SetVersion(version);
        // The sub-list kinds have nowhere to go until their owner records exist. Kinds such as
        // RK_BRIDGES therefore start with one record, which is why the index returned by the add
        // is used below and not 0.
        AddOwnerRecords(route);
        for (const auto& at : kEveryKind) {
            SCOPED_TRACE(testing::Message()
                         << "version " << version << " kind " << at.kind << " sub " << at.sub);
            const int size = RouteRecordSize(at.kind);
            const Bytes first = RandomImage(random, size);
            const Bytes second = RandomImage(random, size);
            const int index = route.AddPlainRecord(at.kind, first.data(), size, at.sub);
            ASSERT_GE(index, 0);
            ASSERT_EQ(route.SetPlainRecord(at.kind, second.data(), size, index, at.sub), 1);

            // The list-pointer bytes are cleared before scrambling, in the stored record as in the
            // expected one. Whatever a caller passes there, for a bridge in bytes 60 to 67, reads
            // back as zero.
            const Bytes expected = WithListSlotsCleared(at.kind, second);
            Bytes out(size);
            ASSERT_EQ(route.GetPlainRecord(at.kind, out.data(), size, index, at.sub), 1);
            EXPECT_EQ(Hex(out), Hex(expected));

            Bytes scrambled = expected;
            ScrambleRecordImage(scrambled.data(), at.kind, version);
            EXPECT_EQ(Hex(BytesOf(route.GetContainer(at.kind, at.sub)->GetAt(index), size)), Hex(scrambled));

            const int count = route.GetRecordCount(at.kind, at.sub);
            // Set never appends: an index equal to the count is refused, and the list keeps its
            // length.
            EXPECT_EQ(route.SetPlainRecord(at.kind, second.data(), size, count, at.sub), 0);
            EXPECT_EQ(route.GetRecordCount(at.kind, at.sub), count);
            for (int bad : {-1, count, INT_MAX, INT_MIN}) {
                // The filler shows that a refused get writes nothing into the caller's buffer.
                Bytes untouched(size, 0x5A);
                EXPECT_EQ(route.GetPlainRecord(at.kind, untouched.data(), size, bad, at.sub), 0) << bad;
                EXPECT_EQ(untouched, Bytes(size, 0x5A));
            }
            // A size that is not exactly the kind's is refused, so a short buffer cannot be
            // overrun.
            EXPECT_EQ(route.GetPlainRecord(at.kind, out.data(), size - 1, index, at.sub), 0);
        }
    }
}

// The route is at version 116, but the record is stored as version 61 asks: the argument wins, and
// -1 elsewhere stands for the route's own version. GetGradePoint takes no version, so a caller who
// passes a different one here has to keep track of it.
TEST(Route, SetScramblesForTheVersionItIsGiven) {
    CRoute route(nullptr);
    route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{});
    const GRADE_POINT point{1234.5, 56.78, 3000.0};
    ASSERT_EQ(route.SetGradePoint(0, 61, point), 1);
    EXPECT_EQ(Hex(BytesOf(route.GetContainer(RK_PROFILE_DATAS)->GetAt(0), 24)),
              Hex(ParseHex("40 93 4A 00 00 00 00 00 | 40 4C 63 D7 0A 3D 70 A4 | 40 A7 70 00 00 00 00 00")));
}

// Project and route get different versions, 100 and 90, so using the wrong one is visible.
// Templates and their factors follow the project; profile and bridge records stay with the route.
TEST(Route, TemplatesOfAnOwnedRouteLiveInTheProjectWithItsVersion) {
    CRouteProject project;
    project.SetFormatVersion(100);
    CRoute route(&project);
    route.SetVersion(90);
    const struct {
        RouteKind kind;
        int version;
    } cases[] = {{RK_SIDE_SLOPES, 100}, {RK_SLOPE_FACTORS, 100}, {RK_PROFILE_DATAS, 90}, {RK_BRIDGES, 90}};
    std::mt19937 random(5);
    for (const auto& c : cases) {
        const Bytes plain = RandomImage(random, RouteRecordSize(c.kind));
        Bytes byRoute = plain, expected = plain;
        route.ScrambleRecord(reinterpret_cast<char*>(byRoute.data()), c.kind, -1);
        ScrambleRecordImage(expected.data(), c.kind, c.version);
        EXPECT_EQ(byRoute, expected) << c.kind;
    }

    SIDE_SLOPE slope{};
    std::memcpy(slope.Name, "fill", 5);
    ASSERT_EQ(route.AddRecord(RK_SIDE_SLOPES, slope), 0);
    EXPECT_EQ(project.SideSlopes().count, 1);
    EXPECT_EQ(route.GetContainer(RK_SIDE_SLOPES), &project.SideSlopes());
    Bytes stored = BytesOf(project.SideSlopes().GetAt(0), sizeof slope);
    // ScrambleRecordImage works in place and returns its argument, so slope is no longer plain
    // after this line and has to be added before it.
    EXPECT_EQ(stored, BytesOf(*static_cast<SIDE_SLOPE*>(ScrambleRecordImage(&slope, RK_SIDE_SLOPES, 100))));
}

TEST(Route, SlopeDataSubTwoIsTheRightSideAndAnyOtherTheLeft) {
    CRoute route(nullptr);
    route.AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{}, 2);
    route.AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{}, 1);
    route.AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{}, 0);
    EXPECT_EQ(route.GetRecordCount(RK_SLOPE_DATAS, 2), 1);
    // Subs 1 and 0 both went to the left list, hence 2 records there against 1 on the right. An
    // odd sub is not an error; it silently means left.
    for (int sub : {1, 0, -1, 3, INT_MIN}) {
        EXPECT_EQ(route.GetRecordCount(RK_SLOPE_DATAS, sub), 2) << sub;
        EXPECT_EQ(route.GetContainer(RK_SLOPE_DATAS, sub), route.GetContainer(RK_SLOPE_DATAS, 1));
    }
}

TEST(Route, KindsAndSubsWithoutAContainerAreHarmless) {
    CRoute route(nullptr);
    AddOwnerRecords(route);
    // AddOwnerRecords leaves one template, bridge, model, tunnel and tunnel template, so a sub of
    // 1 is already past the end. For RK_BRIDGE_AXES, 65536 + 1 is cut to 16 bits and means model
    // 1, which does not exist.
    const KindAt missing[] = {
        {static_cast<RouteKind>(8), -1},
        {static_cast<RouteKind>(24), -1},
        {static_cast<RouteKind>(-1), -1},
        {static_cast<RouteKind>(INT_MAX), 0},
        {static_cast<RouteKind>(INT_MIN), 0},
        {RK_SLOPE_FACTORS, 1},
        {RK_SLOPE_FACTORS, -1},
        {RK_BRIDGE_ITEMS, 1},
        {RK_BRIDGE_MODELS, INT_MAX},
        {RK_BRIDGE_AXES, 1},
        {RK_BRIDGE_AXES, -1},
        {RK_BRIDGE_AXES, 65536 + 1},
        {RK_TUNNEL_POINTS, 1},
        {RK_MODEL_ITEMS, -1},
        {RK_TUNNEL_SECTIONS, 1},
        {RK_TUNNEL_MILES, 2},
        {RK_TUNNEL_OFFSETS, INT_MAX},
    };
    char buffer[128] = {};
    for (const auto& at : missing) {
        SCOPED_TRACE(testing::Message() << "kind " << at.kind << " sub " << at.sub);
        EXPECT_EQ(route.GetContainer(at.kind, at.sub), nullptr);
        EXPECT_EQ(route.GetRecordCount(at.kind, at.sub), 0);
        // A missing list gives -2, while -1 is kept for a record that an existing list refuses.
        EXPECT_EQ(route.DeleteRecord(at.kind, 0, at.sub), -2);
        EXPECT_EQ(route.AddPlainRecord(at.kind, buffer, RouteRecordSize(at.kind), at.sub), -2);
        EXPECT_EQ(route.GetPlainRecord(at.kind, buffer, RouteRecordSize(at.kind), 0, at.sub), 0);
    }
    // Kind 16 takes its model as a 16-bit number: 65536 is model 0.
    EXPECT_EQ(route.GetContainer(RK_BRIDGE_AXES, 65536), route.GetContainer(RK_BRIDGE_AXES, 0));
    // Without a current bridge or tunnel, a negative sub reaches nothing.
    route.SetCurrentBridge(-1);
    // With a bridge and a tunnel current, sub -1 does reach lists such as RK_BRIDGE_MODELS and
    // RK_TUNNEL_POINTS. Clearing both indexes takes that default away, and the result has to be
    // null and not the list of some other owner.
    route.SetCurrentTunnel(-1);
    for (RouteKind kind :
         {RK_BRIDGE_ITEMS, RK_BRIDGE_MODELS, RK_BRIDGE_AXES, RK_TUNNEL_POINTS, RK_TUNNEL_OFFSETS})
        EXPECT_EQ(route.GetContainer(kind, -1), nullptr) << kind;
}

// The position counts against the current length. With one record, position 1 appends 3; with two,
// position 1 puts 2 before it; with three, position 4 is refused. The miles then read 1, 2, 3 in
// order.
TEST(Route, AddRecordInsertsAppendsOrRefuses) {
    CRoute route(nullptr);
    EXPECT_EQ(route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{1, 0, 0}), 0);
    EXPECT_EQ(route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{3, 0, 0}, -1, 1), 1);  // at the count: appended
    EXPECT_EQ(route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{2, 0, 0}, -1, 1), 1);  // inserted before
    EXPECT_EQ(route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{9, 0, 0}, -1, 4), -1); // past the count
    EXPECT_EQ(route.AddRecord(RK_PROFILE_DATAS, JD_POINT{}), -1);                  // not the kind's size
    EXPECT_EQ(route.AddPlainRecord(RK_PROFILE_DATAS, nullptr, 24), -1);
    EXPECT_EQ(route.AddRecord(RK_BRIDGE_ITEMS, BRIDGE_ITEM{}), -2); // no current bridge
    ASSERT_EQ(route.GetRecordCount(RK_PROFILE_DATAS), 3);
    for (int i = 0; i < 3; ++i) {
        GRADE_POINT point{};
        route.GetGradePoint(&point, i);
        EXPECT_EQ(double(point.Mile), i + 1.0);
    }

    Bytes block(2 * sizeof(BREAK_CHAIN), 0);
    // A list that views one block of two records cannot take a third: the add is refused and the
    // count stays 2.
    ViewAsBlock(*route.GetContainer(RK_BREAK_PILES), block, 2);
    EXPECT_EQ(route.AddRecord(RK_BREAK_PILES, BREAK_CHAIN{}), -1);
    EXPECT_EQ(route.GetRecordCount(RK_BREAK_PILES), 2);
}

TEST(Route, ChangeCountRisesOnEveryChangeOnly) {
    CRoute route(nullptr);
    route.AddRecord(RK_TRANSECTS, TRANSECT_PLATE{});
    // The steps share one route and build on each other: the first delete needs the record from
    // the add, and the second is refused because the list is then empty. Reordering them changes
    // what they test.
    const struct {
        const char* name;
        std::function<void()> act;
        bool changes;
    } steps[] = {
        {"add", [&] { route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{}); }, true},
        {"set",
         [&] {
             route.SetGradePoint(0, -1, GRADE_POINT{1, 2, 3});
         },
         true},
        {"get",
         [&] {
             GRADE_POINT p;
             route.GetGradePoint(&p, 0);
         },
         false},
        {"refused set", [&] { route.SetGradePoint(5, -1, GRADE_POINT{}); }, false},
        {"refused add", [&] { route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{}, -1, 9); }, false},
        {"delete", [&] { route.DeleteRecord(RK_PROFILE_DATAS, 0); }, true},
        {"refused delete", [&] { route.DeleteRecord(RK_PROFILE_DATAS, 0); }, false},
        {"cascading delete", [&] { route.DeleteRecord(RK_TRANSECTS, 0); }, true},
        {"clear", [&] { route.Clear(false); }, true},
    };
    for (const auto& step : steps) {
        const auto before = route.ChangeCount();
        step.act();
        // Only a rise is required, not a step of one, because a single operation may count several
        // times.
        EXPECT_EQ(route.ChangeCount() > before, step.changes) << step.name;
    }
}

// A negative edge radius carries the spiral parameter A, not a radius: -200 means A = 200. The
// expected fields hold the real radius at the outer end, 0 for a tangent, and the length.
struct NormalizeCase {
    const char* name;
    bool spiralIn;
    double edgeRadius, radius, length;
    double expectedEdgeRadius, expectedLength;
    bool keepsParameter; // A² = Rs² before is R·L (tangent) or L·|Rs·R/(Rs − R)| after
};

TEST(Route, GetJdNormalizesSpiralsKeepingTheirParameter) {
    // With A = 200 and R = 500, A²/R = 80. A length of 50 leaves 30, so the edge radius is 40000 /
    // 30 = 1333.3. With A = 100, A²/R = 20 is shorter than 50 and the two are added: 10000 / 70 =
    // 142.9, tighter than R. Without a length the spiral starts from the tangent and gets the
    // length 20. With R = -500 and length 20, -20 + 20 = 0 cannot be divided by, so the record
    // stays as read.
    const NormalizeCase cases[] = {
        {"in, no length: from the tangent", true, -100, 500, 0, 0, 20, true},
        {"in, A above R·L", true, -200, 500, 50, 40000.0 / 30, 50, true},
        {"in, A below R·L", true, -100, 500, 50, 10000.0 / 70, 50, true},
        {"in, A² equal to R·L", true, -100, 500, 20, 0, 20, true},
        {"in, negative length", true, -200, 500, -50, 40000.0 / 30, 50, true},
        {"in, length below 0.001 counts as none", true, -100, 500, 0.0005, 0, 20, true},
        {"out, no length", false, -100, 500, 0, 0, 20, true},
        {"out, a short length is a length", false, -100, 500, 0.0005, 10000 / ((10000 - 0.25) / 500), 0.0005,
         true},
        {"out, A above R·L", false, -200, 500, 50, 40000.0 / 30, 50, true},
        {"radius zero: as read", true, -100, 0, 0, -100, 0, false},
        {"radius below 0.001: as read", false, -100, 0.0009, 0, -100, 0, false},
        {"zero denominator: as read", true, -100, -500, 20, -100, 20, false},
        {"a radius already", true, 300, 500, 50, 300, 50, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRoute route(nullptr);
        JD_POINT jd{};
        jd.Radius = c.radius;
        if (c.spiralIn) {
            jd.SpiralInStartRadius = c.edgeRadius;
            jd.SpiralInLength = c.length;
        } else {
            jd.SpiralOutEndRadius = c.edgeRadius;
            jd.SpiralOutLength = c.length;
        }
        route.AddRecord(RK_JDS, jd);
        JD_POINT out{};
        ASSERT_EQ(route.GetJd(&out, 0, true), 1);
        // Packed fields are read by value.
        double edge = out.SpiralOutEndRadius, length = out.SpiralOutLength;
        if (c.spiralIn) {
            edge = out.SpiralInStartRadius;
            length = out.SpiralInLength;
        }
        EXPECT_NEAR(edge, c.expectedEdgeRadius, 1e-9);
        EXPECT_NEAR(length, c.expectedLength, 1e-9);
        if (c.keepsParameter) {
            // Recomputes A² from the results, independently of the expected values: 50 × (1333.3 ×
            // 500 / 833.3) = 40000 = 200².
            const double a2 =
                edge == 0 ? c.radius * length : length * std::fabs(edge * c.radius / (edge - c.radius));
            EXPECT_NEAR(a2, c.edgeRadius * c.edgeRadius, 1e-6);
        }
        // Reading without normalizing still gives the record as it was added, so the normalizing
        // read changed only the caller's copy.
        ASSERT_EQ(route.GetJd(&out, 0, false), 1);
        EXPECT_EQ(BytesOf(out), BytesOf(jd));
    }
}

// The getters differ on a bad index: GetJd leaves the caller's record untouched, whereas
// GetElement fills it with zeros. The 0x5A filler tells the two apart.
TEST(Route, GetOfABadIndexFailsSoftly) {
    CRoute route(nullptr);
    route.AddRecord(RK_JDS, JD_POINT{});
    route.AddRecord(RK_SECTIONS, ROAD_ELEMENT{});
    for (int bad : {-1, 1, INT_MAX, INT_MIN}) {
        JD_POINT jd;
        std::memset(&jd, 0x5A, sizeof jd);
        EXPECT_EQ(route.GetJd(&jd, bad, true), 0);
        EXPECT_EQ(BytesOf(jd), Bytes(sizeof jd, 0x5A));
        ROAD_ELEMENT element;
        std::memset(&element, 0x5A, sizeof element);
        EXPECT_EQ(route.GetElement(&element, bad), 0);
        EXPECT_EQ(BytesOf(element), Bytes(sizeof element, 0));
        GRADE_POINT point{};
        EXPECT_EQ(route.SetGradePoint(bad, -1, point), 0);
        BREAK_CHAIN chain{};
        EXPECT_EQ(route.GetBreakChain(&chain, bad), 0);
    }
    EXPECT_EQ(route.GetJd(nullptr, 0, true), 0);
}

// The return value is the index really set, which may not be the one asked for: 5 becomes 1 with
// two bridges, and 3 becomes -1 with none. Callers have to go on with the returned index; -1
// itself is accepted and means no current bridge.
TEST(Route, SetCurrentBridgeClampsToTheLastBridge) {
    CRoute route(nullptr);
    EXPECT_EQ(route.SetCurrentBridge(3), -1);
    route.AddRecord(RK_BRIDGES, BRIDGE{});
    route.AddRecord(RK_BRIDGES, BRIDGE{});
    const std::pair<int, int> cases[] = {{5, 1}, {1, 1}, {0, 0}, {-1, -1}, {INT_MAX, 1}};
    for (auto [given, set] : cases) {
        EXPECT_EQ(route.SetCurrentBridge(given), set) << given;
        EXPECT_EQ(route.CurrentBridge(), set);
    }
}

} // namespace
