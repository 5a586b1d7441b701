// Files of the older versions the reader accepts, built by hand field by field.

#include "files/project_file.h"

#include "tests/files/project_fixture.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

using Part = std::function<void(FileBytes&)>;

// One route section of an older version; a list left unset is written empty.
struct OldSection {
    // Any value but 0 leaves the jds list out of the section, so a test that fills jds must also
    // set method to 0.
    int method = 1;
    Part jds, elements, plates, templates, slopeData, changePoints, structures, bridges, tunnelModels, tunnels;
};

// The lists have no tags in the file, so their order and the number of counts written for each
// must match what version v lays down. One count too many or too few would shift everything after
// it. A part that is set replaces all the counts of its slot: a slopeData part for 105 or later
// has to write two lists, and a tunnelModels part for 100 or earlier three.
void WriteSection(FileBytes& f, int v, const OldSection& s) {
    auto part = [&f](const Part& given, int emptyCounts) {
        if (given) {
            given(f);
        } else {
            // One zero for each list in the slot, so an unset tunnelModels at version 100 becomes
            // three empty lists.
            for (int i = 0; i < emptyCounts; ++i)
                f.Int(0);
        }
    };
    f.RouteHead("R", "K", s.method, v < 116);
    if (s.method == 0) part(s.jds, 1);
    part(s.elements, 1);
    f.Int(0).Int(0); // grade points, broken chains
    part(s.plates, 1);
    // Versions 100 and 101 keep no templates in the section. At 101 they stand only in the list
    // after all sections, which OldFile writes; at 100 there is neither list.
    if (v != 100 && v != 101) part(s.templates, 1);
    // Up to 104 one list serves both sides of the road; from 105 each side has its own.
    part(s.slopeData, v >= 105 ? 2 : 1);
    part(s.changePoints, 2);
    part(s.structures, 1);
    part(s.bridges, 1);
    part(s.tunnelModels, v <= 100 ? 3 : 1);
    part(s.tunnels, 1);
}

// Gives the complete image of a version v file whose routes stand in the order of the sections, so
// sections[1] is read back as GetRoute(1). The templates part is written only from version 101 on
// and is ignored for earlier ones.
Bytes OldFile(int v, const std::vector<OldSection>& sections, const Part& templates = {}) {
    // The same v goes to the builder and to ProjectHead: the builder derives its XOR mask from it,
    // while the head stores the version word unmasked. For 97 the mask is (5 * 97 + 123) mod 256 =
    // 96. Two different versions here would give a body that cannot be unscrambled.
    FileBytes f(v);
    f.ProjectHead(v).Int(0).Int(static_cast<int>(sections.size()));
    for (const OldSection& s : sections)
        WriteSection(f, v, s);
    if (v >= 101) {
        if (templates) {
            templates(f);
        } else {
            f.Int(0);
        }
    }
    return f.Get();
}

// A slope step of the files before 116: the type word and five doubles.
void OldFactor(FileBytes& f, int type, double p1, double p2 = 0) {
    // The last three doubles are fixed as p3 = 0.25, p4 = 0 and p5 = -1, so a test can check that
    // the later parameters land in their own fields.
    f.Int(type).Double(p1).Double(p2).Double(0.25).Double(0).Double(-1);
}

// Writes one element record without its list count, which the caller writes first. N is always 10
// and Z 30, and the one radius is stored twice. No lateral offset is written, so the tests expect
// 0 for it.
void OldElement(FileBytes& f, int v, double mile, double length, double azimuth, double radius) {
    f.Text("QD", 12).Plain(1).Text("", 12).Plain(3).Double(10).Double(20).Double(30);
    if (v >= 109) f.Int(1); // the entered-azimuth flag
    f.Double(mile).Double(length).Double(azimuth).Double(radius).Double(radius);
}

// Versions 1 to 93 are projects of an older program and 117 to 999 of a newer one; a word of 0 or
// below, or above 999 (as four random bytes mostly are), is no project at all (the caller says that
// the file did not open), never "use an older program" nor "use a newer one".
// The reader shows no message: its code tells the document which one to show (too old -7, too new
// -8, no project file -4).
TEST(ProjectFileVersions, VersionsOutsideTheReadRangeAreRefusedBeforeAnythingIsRead) {
    // The word is given as its four stored bytes, high byte first, so {0, 0, 0x03, 0xE7} is 3 *
    // 256 + 231 = 999. A first byte of 0x80 or more makes the signed number negative.
    struct Case {
        Bytes word;
        int result;
    } cases[] = {
        {{0, 0, 0, 93}, -7},
        {{0, 0, 0, 1}, -7},
        {{0, 0, 0, 117}, -8},
        {{0, 0, 0x03, 0xE7}, -8}, // 999
        {{0, 0, 0x03, 0xE8}, -4}, // 1000
        {{0x7F, 0xFF, 0xFF, 0xFF}, -4},
        {{0, 0, 0, 0}, -4},
        {{0xFF, 0xFF, 0xFF, 0xFF}, -4},
        {{0x80, 0, 0, 0}, -4},
        {{0xA7, 0x3C, 0x91, 0x05}, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.word));
        CRouteProject project;
        // The project starts with a route and version 105, so the checks below can tell a refusal
        // that leaves it untouched from one that clears it first.
        AddRoute(project, "kept");
        project.SetFormatVersion(105);
        MessageRecorder messages;
        Bytes file = c.word;
        // With the full 200 bytes present, the result must come from the version word and not from
        // a file that ends too early.
        file.resize(200, 0x5A); // a head's worth of bytes after the word
        EXPECT_EQ(Read(project, nullptr, file), c.result);
        EXPECT_TRUE(messages.Texts().empty());
        EXPECT_EQ(project.GetRouteCount(), 1);
        EXPECT_EQ(project.FormatVersion(), 105);
    }
}

// Each section of this version carries its own template list. The second route must end up with
// exactly its own two templates; a count of 3 would mean that the first section's list had been
// added to them.
TEST(ProjectFileVersions, BeforeHundredTheLastSectionsTemplatesStandAndGetTypes) {
    const int v = 97;
    OldSection first;
    first.templates = [](FileBytes& f) {
        f.Int(1).Text("first", 12).Int(1);
        OldFactor(f, SFT_FREE_SLOPE, 1);
    };
    OldSection second;
    second.templates = [](FileBytes& f) {
        // "A" slopes down at its second step: a cut template. "B" has a fixed-height slope with a
        // negative ratio only: it keeps type 0.
        f.Int(2).Text("A", 12).Int(2);
        OldFactor(f, SFT_PLATFORM, 2, -3);
        OldFactor(f, SFT_FREE_SLOPE, 1.5);
        f.Text("B", 12).Int(1);
        OldFactor(f, SFT_FIXED_HEIGHT_SLOPE, 4, -1);
    };
    // One slope-data list for both sides, without the transition word: chainage, then the fill and
    // cut templates of the left and of the right side.
    second.slopeData = [](FileBytes& f) { f.Int(1).Double(30).Int(0).Int(1).Int(1).Int(0); };
    CRouteProject project;
    // A successful read returns the version number itself, which is positive, while the refusals
    // are negative codes.
    ASSERT_EQ(Read(project, nullptr, OldFile(v, {first, second})), v);
    EXPECT_EQ(project.FormatVersion(), v);
    ASSERT_EQ(project.GetRouteCount(), 2);
    const CRoute& route = *project.GetRoute(1);
    EXPECT_EQ(route.Version(), v);
    ASSERT_EQ(route.GetRecordCount(RK_SIDE_SLOPES), 2);
    SIDE_SLOPE slope;
    route.GetSideSlope(&slope, 0);
    EXPECT_STREQ(slope.Name, "A");
    // The file holds only a name and a step count ahead of the steps, so this type is worked out
    // from the steps while reading.
    EXPECT_EQ(slope.Type, 1);
    route.GetSideSlope(&slope, 1);
    EXPECT_STREQ(slope.Name, "B");
    EXPECT_EQ(slope.Type, 0);
    SLOPE_FACTOR factor;
    ASSERT_EQ(route.GetRecordCount(RK_SLOPE_FACTORS, 0), 2);
    route.GetSlopeFactor(&factor, 0, 0);
    EXPECT_EQ(factor.Type, SFT_PLATFORM);
    // The steps are stored as doubles and held as floats. The chosen values, such as 0.25 and -3,
    // are exact in both, so they can be compared for equality.
    EXPECT_EQ(factor.p1, 2.0f);
    EXPECT_EQ(factor.p2, -3.0f);
    EXPECT_EQ(factor.p3, 0.25f);
    EXPECT_EQ(factor.p5, -1.0f);

    SLOPE_DATA left, right;
    // The last argument picks the side, 1 for left and 2 for right. The single record 30, 0, 1, 1,
    // 0 is split into left fill 0 and cut 1, and right fill 1 and cut 0, with the chainage copied
    // to both.
    ASSERT_EQ(route.GetSlopeData(&left, 0, 1), 1);
    ASSERT_EQ(route.GetSlopeData(&right, 0, 2), 1);
    // EXPECT_EQ takes its arguments by reference; the unary plus hands it a temporary copy of the
    // value instead of the record's own field.
    EXPECT_EQ(+left.Mile, 30.0);
    // This version stores no transition word, so the field has to be 0.
    EXPECT_EQ(left.Gradient, 0);
    EXPECT_EQ(left.FillTemplate, 0);
    EXPECT_EQ(left.CutTemplate, 1);
    EXPECT_EQ(+right.Mile, 30.0);
    EXPECT_EQ(right.FillTemplate, 1);
    EXPECT_EQ(right.CutTemplate, 0);
}

TEST(ProjectFileVersions, HundredHasThreeTunnelTemplateListsAndNoSlopeTemplates) {
    const int v = 100;
    OldSection s;
    // From this version the transition word stands between the chainage and the four template
    // numbers. It is 1 here so that it differs from the 0 expected where the word is missing.
    s.slopeData = [](FileBytes& f) { f.Int(1).Double(5).Int(1).Int(0).Int(0).Int(0).Int(0); };
    // Name, arch height, type: no design-line offset yet. The middle list is empty.
    s.tunnelModels = [](FileBytes& f) {
        // The Int after the type is the number of items, here one item of four doubles.
        f.Int(1).Text("E", 12).Double(5.5).Int(TL_EXCAVATION).Int(1).Double(-5).Double(-5).Double(-5).Double(0);
        f.Int(0);
        f.Int(1).Text("L", 12).Double(4.5).Int(TL_SECONDARY_LINING).Int(0);
    };
    // Name, chainage, length, the word at 40; no words at 32 yet, no offset list.
    s.tunnels = [](FileBytes& f) {
        f.Int(1).Text("T", 12).Double(100).Double(50).Int(9);
        f.Int(0).Int(0).Int(1).Text("crown", 12).Plain(4).Double(5).Double(0);
    };
    CRouteProject project;
    ASSERT_EQ(Read(project, nullptr, OldFile(v, {s})), v);
    const CRoute& route = *project.GetRoute(0);
    EXPECT_EQ(route.GetRecordCount(RK_SIDE_SLOPES), 0);
    // The three stored lists are joined into one in file order. The empty middle list leaves no
    // gap, so "L" gets index 1.
    ASSERT_EQ(route.GetRecordCount(RK_TUNNEL_MODELS), 2);
    TUNNEL_MODEL model;
    route.GetTunnelModel(&model, 0);
    EXPECT_STREQ(model.Name, "E");
    EXPECT_EQ(+model.Height, 5.5);
    EXPECT_EQ(+model.Distance, 0.0);
    EXPECT_EQ(route.GetRecordCount(RK_MODEL_ITEMS, 0), 1);
    route.GetTunnelModel(&model, 1);
    EXPECT_STREQ(model.Name, "L");
    EXPECT_EQ(model.Type, TL_SECONDARY_LINING);
    TUNNEL tunnel;
    ASSERT_EQ(route.GetTunnel(&tunnel, 0), 1);
    EXPECT_EQ(+tunnel.Mile, 100.0);
    EXPECT_EQ(+tunnel.Length, 50.0);
    // The one stored word, 9, must go to ThirdWord, and the two words this version lacks must be 0
    // rather than take its value.
    EXPECT_EQ(tunnel.FirstWord, 0);
    EXPECT_EQ(tunnel.SlopePlate, 0);
    EXPECT_EQ(tunnel.ThirdWord, 9);
    EXPECT_EQ(route.CurrentTunnel(), 0);
    EXPECT_EQ(route.GetRecordCount(RK_TUNNEL_POINTS, 0), 1);
    SLOPE_DATA data;
    route.GetSlopeData(&data, 0, 2);
    // Read from the right side, to show that the shared transition word reaches both sides.
    EXPECT_EQ(data.Gradient, 1);
}

// 104 is the last version with one slope-data list for both sides.
TEST(ProjectFileVersions, HundredAndFourSplitsTheSlopeDataIntoBothSides) {
    OldSection s;
    s.slopeData = [](FileBytes& f) {
        f.Int(3);
        // Chainages are written as 300, 200, 100 so that the sorting shows. The tens tell the four
        // template fields apart: the entry with i = 2 has chainage 100 and templates 2, 12, 22,
        // 32, and must come out first.
        for (int i = 0; i < 3; ++i)
            f.Double(100.0 * (3 - i)).Int(i % 2).Int(i).Int(i + 10).Int(i + 20).Int(i + 30);
    };
    CRouteProject project;
    ASSERT_EQ(Read(project, nullptr, OldFile(104, {s})), 104);
    const CRoute& route = *project.GetRoute(0);
    ASSERT_EQ(route.GetRecordCount(RK_SLOPE_DATAS, 1), 3);
    ASSERT_EQ(route.GetRecordCount(RK_SLOPE_DATAS, 2), 3);
    for (int k = 0; k < 3; ++k) {
        const int i = 2 - k; // sorted by chainage after reading
        SLOPE_DATA left, right;
        route.GetSlopeData(&left, k, 1);
        route.GetSlopeData(&right, k, 2);
        EXPECT_EQ(+left.Mile, 100.0 * (3 - i));
        EXPECT_EQ(left.Gradient, i % 2);
        EXPECT_EQ(left.FillTemplate, i);
        EXPECT_EQ(left.CutTemplate, i + 10);
        EXPECT_EQ(+right.Mile, 100.0 * (3 - i));
        EXPECT_EQ(right.Gradient, i % 2);
        EXPECT_EQ(right.FillTemplate, i + 20);
        EXPECT_EQ(right.CutTemplate, i + 30);
    }
}

TEST(ProjectFileVersions, HundredAndEightHasShortElementsShiftedCurbsAndWideStructures) {
    const int v = 108;
    OldSection s;
    s.elements = [](FileBytes& f) {
        f.Int(1);
        OldElement(f, 108, 5, 250, 45, 0);
    };
    s.plates = [](FileBytes& f) {
        f.Int(3);
        for (int i = 0; i < 3; ++i) {
            // The middle plate is on the other side from its neighbours, so the test also shows
            // that the curb shift follows the stored order and not each side separately.
            f.Short(i == 1 ? SS_LEFT : SS_RIGHT).Short(0).Text("p", 11).Plain(1);
            // The last float is the curb: 0.1, 0.2 and 0.3 as stored. After the shift the plates
            // hold 0, 0.1 and 0.2, and the 0.3 of the last plate is dropped.
            f.Float(3.5f).Float(-2).Float(0.5f).Float(0.1f * static_cast<float>(i + 1));
            f.Short(-1).Short(-1).Short(-1).Short(-1);
        }
    };
    // Chainage, plate and law as 32-bit words, the value as a double.
    s.changePoints = [](FileBytes& f) {
        f.Int(1).Double(30).Int(2).Int(1).Double(4.25);
        // The slot covers two lists, so the second needs its own count even when it is empty.
        f.Int(0);
    };
    // The type word, chainage and skew, then left and right length, the whole width, centre height
    // and slope as doubles.
    s.structures = [](FileBytes& f) {
        // One word holds two fields: the making type in the high 16 bits and the structure type in
        // the low 16 bits.
        f.Int(1).Int((CM_SQUARE << 16) | CT_PIPE_CULVERT).Double(75).Double(60);
        f.Double(4).Double(5).Double(6).Double(101.5).Double(2);
    };
    CRouteProject project;
    ASSERT_EQ(Read(project, nullptr, OldFile(v, {s})), v);
    const CRoute& route = *project.GetRoute(0);

    ROAD_ELEMENT element;
    ASSERT_EQ(route.GetElement(&element, 0), 1);
    EXPECT_STREQ(element.Name, "QD");
    const double n = element.N, z = element.Z, mile = element.Mile, length = element.Length;
    const double azimuth = element.Azimuth, lateral = element.LateralOffset, radius = element.EndRadius;
    EXPECT_EQ(n, 10.0);
    EXPECT_EQ(z, 30.0);
    // No flag is stored before 109, so it must read as 0 although the record has an azimuth of 45.
    EXPECT_EQ(element.AzimuthEntered, 0);
    EXPECT_EQ(mile, 5.0);
    EXPECT_EQ(length, 250.0);
    EXPECT_EQ(azimuth, 45.0);
    EXPECT_EQ(lateral, 0.0);
    EXPECT_EQ(radius, 0.0);

    // Each plate takes the curb the plate before it held; the first gets 0.
    const float curbs[] = {0.0f, 0.1f, 0.2f};
    for (int i = 0; i < 3; ++i) {
        TRANSECT_PLATE plate;
        ASSERT_EQ(route.GetTransect(&plate, i), 1);
        EXPECT_EQ(plate.Curb, curbs[i]) << i;
        EXPECT_EQ(plate.Wide, 3.5f);
    }
    PLATE_CHANGE_POINT point;
    ASSERT_EQ(route.GetWidePlusPoint(&point, 0), 1);
    EXPECT_EQ(+point.Mile, 30.0);
    EXPECT_EQ(point.nSection, 2);
    EXPECT_EQ(point.Gradient, 1);
    EXPECT_EQ(point.value, 4.25f);

    CONSTRUCT construct;
    ASSERT_EQ(route.GetConstruct(&construct, 0), 1);
    EXPECT_EQ(construct.Type, CT_PIPE_CULVERT);
    EXPECT_EQ(construct.MakeType, CM_SQUARE);
    const double constructMile = construct.Mile, angle = construct.Angle;
    EXPECT_EQ(constructMile, 75.0);
    EXPECT_EQ(angle, 60.0);
    EXPECT_EQ(construct.LeftLength, 4.0f);
    EXPECT_EQ(construct.RightLength, 5.0f);
    // The stored whole width of 6 is halved into 3 in front and 3 behind.
    EXPECT_EQ(construct.FrontWidth, 3.0f);
    EXPECT_EQ(construct.BackWidth, 3.0f);
    EXPECT_EQ(construct.CenterHeight, 101.5f);
    EXPECT_EQ(construct.Slope, 2.0f);
}

TEST(ProjectFileVersions, HundredAndTenHasItsElementsBridgesAndSections) {
    const int v = 110;
    OldSection elementRoute;
    elementRoute.elements = [](FileBytes& f) {
        f.Int(1);
        OldElement(f, 110, 0, 400, 90, 0);
    };
    // Models carry two more doubles, skipped.
    elementRoute.bridges = [](FileBytes& f) {
        f.Int(1).Text("B", 12).Int(1).Double(100).Double(60).Double(5).Double(6).Double(-0.5);
        // The last word packs the item's type, 1, in its high half and the index of its model, 0,
        // in its low half.
        f.Int(1).Text("P1", 12).Plain(4).Double(120).Double(75).Double(2).Double(88).Int((1 << 16) | 0);
        f.Int(1).Text("M", 12).Int(1).Double(111).Double(222);
        f.Int(1).Text("pile", 12).Plain(4).Int(3).Double(1).Double(2).Double(1.5).Double(70);
    };
    elementRoute.tunnels = [](FileBytes& f) {
        // The three words come back in reverse: 4 is ThirdWord, 2 is SlopePlate and 7 is
        // FirstWord. Three different values are needed to show a swap.
        f.Int(1).Text("T", 12).Double(500).Double(80).Int(4).Int(2).Int(7); // 32-39 is one unit: slope plate first
        f.Int(1).Double(3).Int(0).Int(-1).Int(-1).Plain(8).Double(1).Double(2); // a section design
        f.Int(0).Int(0);                                                        // changes, points
    };
    OldSection jdRoute;
    jdRoute.method = 0;
    jdRoute.jds = [](FileBytes& f) {
        f.Int(2);
        // Two points 700 apart along N with all other values 0 give a single straight element of
        // length 700.
        for (double n : {0.0, 700.0})
            f.Text("JD", 12).Plain(1).Text("", 12).Plain(3).Double(n).Double(0).Double(0).Double(0).Double(0).Double(0).Double(0).Double(0).Double(0);
    };
    jdRoute.elements = [](FileBytes& f) {
        f.Int(1);
        // The stored length of 9 is far from the 700 the points give, so it is clear which element
        // was kept.
        OldElement(f, 110, 3, 9, 9, 9);
    };
    CRouteProject project;
    ASSERT_EQ(Read(project, nullptr, OldFile(v, {elementRoute, jdRoute})), v);

    const CRoute& route = *project.GetRoute(0);
    ROAD_ELEMENT element;
    ASSERT_EQ(route.GetElement(&element, 0), 1);
    const double length = element.Length, azimuth = element.Azimuth, lateral = element.LateralOffset;
    EXPECT_EQ(element.AzimuthEntered, 1);
    EXPECT_EQ(length, 400.0);
    EXPECT_EQ(azimuth, 90.0);
    EXPECT_EQ(lateral, 0.0);

    EXPECT_EQ(route.CurrentBridge(), 0);
    BRIDGE bridge;
    ASSERT_EQ(route.GetBridge(&bridge, 0), 1);
    const double offset = bridge.Offset;
    EXPECT_STREQ(bridge.Name, "B");
    EXPECT_EQ(offset, -0.5);
    BRIDGE_ITEM item;
    ASSERT_EQ(route.GetBridgeItem(&item, 0, 0), 1);
    const double distance = item.Distance, itemZ = item.Z;
    EXPECT_EQ(distance, 2.0);
    EXPECT_EQ(itemZ, 88.0);
    EXPECT_EQ(item.Type, 1);
    EXPECT_EQ(item.Model, 0);
    BRIDGE_MODEL model;
    ASSERT_EQ(route.GetBridgeModelOfBridge(&model, 0, 0), 1);
    EXPECT_STREQ(model.Name, "M");
    EXPECT_EQ(model.Type, 1);
    BRIDGE_AXIS axis;
    ASSERT_EQ(route.GetBridgeAxis(&axis, 0, 0, 0), 1);
    const double dy = axis.dy, axisZ = axis.z;
    EXPECT_EQ(axis.Type, 3);
    EXPECT_EQ(dy, 2.0);
    EXPECT_EQ(axisZ, 70.0);

    TUNNEL tunnel;
    ASSERT_EQ(route.GetTunnel(&tunnel, 0), 1);
    EXPECT_EQ(tunnel.FirstWord, 7);
    EXPECT_EQ(tunnel.SlopePlate, 2);
    EXPECT_EQ(tunnel.ThirdWord, 4);
    TUNNEL_SECTION section;
    ASSERT_EQ(route.GetTunnelSection(&section, 0, 0), 1);
    const double upper = section.UpperBench;
    EXPECT_EQ(section.nOneTemplate, -1);
    EXPECT_EQ(upper, 1.0);

    // The stored elements of an intersection-point route are replaced by those its points give.
    const CRoute& jd = *project.GetRoute(1);
    // One element is stored and one is computed, so this count alone proves nothing; the length
    // below decides.
    ASSERT_EQ(jd.GetRecordCount(RK_SECTIONS), 1);
    ASSERT_EQ(jd.GetElement(&element, 0), 1);
    const double jdLength = element.Length;
    EXPECT_NEAR(jdLength, 700.0, 1e-9);
}

// Each case pairs a list in a form the reader refuses with the same list left empty at the same
// version, showing that the refusal depends on the content and not on the version alone.
TEST(ProjectFileVersions, OlderFormsAreRefusedWhileTheirEmptyListsReadFine) {
    struct Case {
        const char* label;
        int version;
        // A pointer to member, so that one loop can fill a different list of OldSection for each
        // case.
        Part OldSection::*list;
        Part filled;
        Part empty;
    };
    // Each case uses the highest version its label covers, such as 109 for "before 110", to test
    // right at the limit.
    const Case cases[] = {
        {"bridge before 110", 109, &OldSection::bridges, [](FileBytes& f) { f.Int(1); },
         [](FileBytes& f) { f.Int(0); }},
        {"tunnel template before 100", 99, &OldSection::tunnelModels,
         [](FileBytes& f) { f.Int(0).Int(1); }, [](FileBytes& f) { f.Int(0).Int(0).Int(0); }},
        {"section design before 110", 109, &OldSection::tunnels,
         [](FileBytes& f) {
             // One section design in its 28-byte form of 101 to 109.
             f.Int(1).Text("T", 12).Double(0).Double(1).Int(0).Int(0).Int(0).Int(1).RawByte(0, 28);
         },
         [](FileBytes& f) { f.Int(1).Text("T", 12).Double(0).Double(1).Int(0).Int(0).Int(0).Int(0).Int(0).Int(0); }},
        {"chainage change before 116", 115, &OldSection::tunnels,
         [](FileBytes& f) { f.Int(1).Text("T", 12).Double(0).Double(1).Int(0).Int(0).Int(0).Int(0).Int(1); },
         [](FileBytes& f) { f.Int(1).Text("T", 12).Double(0).Double(1).Int(0).Int(0).Int(0).Int(0).Int(0).Int(0); }},
    };
    for (const Case& c : cases) {
        OldSection refused;
        refused.*c.list = c.filled;
        CRouteProject project;
        MessageRecorder messages;
        ProjectReadFailure failure;
        EXPECT_EQ(Read(project, nullptr, OldFile(c.version, {refused}), &failure), -10) << c.label;
        EXPECT_TRUE(messages.Texts().empty()) << c.label;
        EXPECT_TRUE(failure.inRoute) << c.label;
        // "R" is the name WriteSection gives each route; the failure must name the route although
        // that route is not kept.
        EXPECT_EQ(failure.routeName, "R") << c.label;
        EXPECT_EQ(project.GetRouteCount(), 0);

        OldSection empty;
        empty.*c.list = c.empty;
        // The same project object is read into again, so this also shows that a refused read
        // leaves it usable.
        EXPECT_EQ(Read(project, nullptr, OldFile(c.version, {empty})), c.version) << c.label;
        EXPECT_EQ(project.GetRouteCount(), 1);
    }
}

} // namespace
