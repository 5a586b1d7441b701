/*
 * Pins the project file format against hand-written images, then checks that a written project can
 * be read, edited and written again without loss. A test fills a CRouteProject and a
 * CControlPointSet, turns them into bytes with Write, and passes those bytes to Read, which
 * returns the file's format version or a code below 1. Models are compared through their dumps,
 * files through their bytes. FillRoutes builds the varied model that several tests share and
 * address by route index. The last tests use LoadProjectFile and SaveProjectFile in a temporary
 * folder, with system calls replaced to make a save fail.
 */
#include "files/project_file.h"

#include "files/byte_stream.h"
#include "model/record_storage.h"
#include "model/scramble.h"
#include "model/side_slope.h"
#include "platform/atomic_file.h"
#include "platform/byte_order.h"
#include "tests/files/project_fixture.h"
#include "tests/support/message_recorder.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

// The empty project: version, password, reserved word, name, tolerance and three empty counts.
const char* const kGoldenA = "00 00 00 74 | 00x12 | 00x4 | BFx24 | 80 EF DD F2 5F BF BF BF | BFx4 BFx4 BFx4";

// Name "AB", password "()", control point "P1" (1, 2, 3), one element-mode route "R" with prefix "K"
// and empty lists, no template.
const char* const kGoldenB =
    "00 00 00 74 28 29 00 00 00 00 00 00 00 00 00 00 "
    "00 00 00 00 BF BF BF BF BF BF BF BF BF BF BF BF "
    "BF BF BF BF BF BF BF BF BF BF FD FE 80 EF DD F2 "
    "5F BF BF BF BF BF BF BE BF BF BF BF BF BF BF BF "
    "BF BF 8E EF 00 BF BF BF BF BF BF BF BF BF BF BF "
    "BF 00 00 00 80 4F BF BF BF BF BF BF FF BF BF BF "
    "BF BF BF BF FF B7 BF BF BF BF BF BF BF BF BF BE "
    "BF BF BF BF BF BF BF BF BF BF BF ED BF F4 BF BF "
    "BF BE BF BF BF BF BF BF BF BF BF BF BF BF BF BF "
    "BF BF BF BF BF BF BF BF BF BF BF BF BF BF BF BF "
    "BF BF BF BF BF BF BF BF BF BF BF BF BF BF BF BF "
    "BF BF BF BF BF BF BF BF BF BF BF BF BF BF BF BF "
    "BF BF BF BF BF BF";

// Version 110 (k = A1): no point, no route, template "T1" of type 1 with one 44-byte factor (type 4,
// p1 1.5).
const char* const kGoldenC = "00 00 00 6E | 00x16 | A1x24 | 9E F1 C3 EC 41 A1 A1 A1 | A1x4 | A1x4 | A1 A1 A1 A0 "
                             "| A1x10 90 F5 | A1 A1 A1 A0 | A1 A1 A1 A0 | A1 A1 A1 A5 9E 59 A1x38";
// Golden C's template as version 116 writes it: name, type, factor count, the 24-byte factor.
const char* const kTemplateC116 = "BFx10 8E EB | BF BF BF BE | BF BF BF BE | BF BF BF BB 80 7F BFx18";

// Builds the file expected when golden C has no route left and is saved at version 116. It borrows
// the head of golden A, which fits because both goldens hold an empty name, an empty password and
// the same tolerance: 80 EF under mask BF and 9E F1 under A1 are both 3F 50.
Bytes GoldenCSavedAt116() {
    Bytes bytes = ParseHex(kGoldenA);
    // Keeps version (4), password (12), reserved word (4), name (24) and tolerance (8), 52 bytes
    // in all, and drops the three empty counts. The counts added next are no point, no route and
    // one template.
    bytes.resize(52);
    const Bytes rest = ParseHex("BFx4 BFx4 BF BF BF BE");
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    const Bytes slope = ParseHex(kTemplateC116);
    bytes.insert(bytes.end(), slope.begin(), slope.end());
    return bytes;
}

// Fills the model whose image is golden B. Only two characters are copied into the name and the
// password, without a terminator, so both fields must still be zero, as they are in a new project.
// In the image the password stands in clear and in order (28 29), while the name is masked and
// reversed (FD FE is "BA" under BF).
void MakeGoldenB(CRouteProject& project, CControlPointSet& points) {
    std::memcpy(project.Name(), "AB", 2);
    std::memcpy(project.Password(), "()", 2);
    points.AddPoint(Point("P1", 1, 2, 3));
    AddRoute(project, "R", 1);
}

// Counts the places where needle starts in haystack. The search resumes one byte after each hit,
// so overlapping hits count too: "aa" is found twice in "aaa". The needle must not be empty,
// because an empty one matches at each position.
std::size_t CountOccurrences(const Bytes& haystack, const Bytes& needle) {
    std::size_t found = 0;
    for (auto it = haystack.begin(); (it = std::search(it, haystack.end(), needle.begin(), needle.end())) != haystack.end(); ++it)
        ++found;
    return found;
}

TEST(ProjectFile, EmptyProjectIsGoldenA) {
    CRouteProject project;
    Bytes image;
    ASSERT_EQ(Write(project, nullptr, &image), 1);
    EXPECT_EQ(Hex(image), Hex(ParseHex(kGoldenA)));

    // The target starts with a route and a point of its own, so the zero counts below show that
    // reading replaces the old contents and does not add to them.
    CRouteProject back;
    CControlPointSet points;
    points.AddPoint(Point("old", 0, 0, 0));
    AddRoute(back, "old");
    EXPECT_EQ(Read(back, &points, image), 116);
    EXPECT_EQ(back.GetRouteCount(), 0);
    EXPECT_EQ(points.GetPointCount(), 0);
    // The stored tolerance is the float 0.001 widened to a double, which is not the same number as
    // the double 0.001, so the expected value has to take the same detour.
    EXPECT_EQ(back.tolerance, static_cast<double>(0.001f));
}

TEST(ProjectFile, GoldenBWritesReadsAndWritesAgain) {
    CRouteProject project;
    CControlPointSet points;
    MakeGoldenB(project, points);
    Bytes image;
    ASSERT_EQ(Write(project, &points, &image), 1);
    EXPECT_EQ(Hex(image), Hex(ParseHex(kGoldenB)));
    // The route section of "AB" with prefix "K" starts with its name, then the prefix.
    CRouteProject named;
    AddRoute(named, "AB");
    ASSERT_EQ(Write(named, nullptr, &image), 1);
    // The route section starts at byte 60: 52 bytes of head, then the point count and the route
    // count of 4 bytes each. Name (12) and prefix (2) follow, both reversed and masked, so "K"
    // ends up as BF F4, where F4 is 4B under BF.
    EXPECT_EQ(Hex(Bytes(image.begin() + 60, image.begin() + 74)), Hex(ParseHex("BFx10 FD FE BF F4")));

    CRouteProject back;
    CControlPointSet backPoints;
    ASSERT_EQ(Read(back, &backPoints, ParseHex(kGoldenB)), 116);
    EXPECT_STREQ(back.Name(), "AB");
    EXPECT_STREQ(back.Password(), "()");
    ASSERT_EQ(backPoints.GetPointCount(), 1);
    // The record is copied out and its coordinates go into local doubles, because EXPECT_EQ takes
    // its arguments by reference and would otherwise refer straight into the record's fields.
    const COORDINATE point = *backPoints.GetPoint(0);
    EXPECT_STREQ(point.Name, "P1");
    const double x = point.X, y = point.Y, z = point.Z;
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 2.0);
    EXPECT_EQ(z, 3.0);
    ASSERT_EQ(back.GetRouteCount(), 1);
    EXPECT_STREQ(back.GetRoute(0)->name, "R");
    EXPECT_STREQ(back.GetRoute(0)->prefix, "K");
    EXPECT_EQ(back.GetRoute(0)->alignmentMethod, 1);
    EXPECT_EQ(back.GetRoute(0)->setting, 0);
    EXPECT_EQ(DumpProject(back, backPoints), DumpProject(project, points));
    ASSERT_EQ(Write(back, &backPoints, &image), 1);
    EXPECT_EQ(Hex(image), Hex(ParseHex(kGoldenB)));
}

TEST(ProjectFile, GoldenCIsReadWithItsVersionAndSavedAt116) {
    CRouteProject project;
    // Read returns the version found in the file, and the project keeps it. Its templates stay in
    // their version 110 form, so whoever decodes them must use the project's version and not the
    // current one.
    ASSERT_EQ(Read(project, nullptr, ParseHex(kGoldenC)), 110);
    EXPECT_EQ(project.FormatVersion(), 110);
    ASSERT_EQ(project.SideSlopes().count, 1);

    // A route made after opening reads the project's templates with the project's version.
    CRoute* route = AddRoute(project, "new");
    // The new route is at 116 while the project it belongs to is still at 110. Decoding the
    // project's templates with the route's own version would apply mask BF to bytes masked with
    // A1.
    EXPECT_EQ(route->Version(), 116);
    SIDE_SLOPE slope;
    ASSERT_EQ(route->GetSideSlope(&slope, 0), 1);
    EXPECT_STREQ(slope.Name, "T1");
    EXPECT_EQ(slope.Type, 1);
    SLOPE_FACTOR factor;
    ASSERT_EQ(route->GetSlopeFactor(&factor, 0, 0), 1);
    EXPECT_EQ(factor.Type, SFT_FREE_SLOPE);
    // The old 44-byte factor is a 4-byte type and five doubles, so 1.5 is stored as 3F F8 and six
    // zeros, masked with A1. The 24-byte form has five floats instead, where 1.5 is 3F C0 00 00,
    // seen as 80 7F BF BF in the expected template.
    EXPECT_EQ(factor.p1, 1.5f);

    Bytes image;
    ASSERT_EQ(Write(project, nullptr, &image), 1);
    // Once in the route section, once in the project's own list.
    EXPECT_EQ(CountOccurrences(image, ParseHex(kTemplateC116)), 2u);
    EXPECT_EQ(project.FormatVersion(), 110); // writing converts nothing

    // With the route gone its section goes too, and the template remains only in the project's own
    // list, which is what the expected image holds.
    project.RemoveRoute(0);
    ASSERT_EQ(Write(project, nullptr, &image), 1);
    EXPECT_EQ(Hex(image), Hex(GoldenCSavedAt116()));
}

// Routes that fill every list, each kind with records that are not all alike.
void FillRoutes(CRouteProject& project) {
    // Intersection-point mode: spirals, a point given by its spiral parameter, a virtual point.
    CRoute* jd = AddRoute(project, "jd", 0);
    // Adds one intersection point to the route. The record is zeroed first, so the fields not set
    // here have fixed values and two runs give the same bytes.
    auto addJd = [&](double n, double e, double radius, double in, double out, double inRadius = 0) {
        JD_POINT point{};
        point.N = n;
        point.E = e;
        point.Radius = radius;
        point.SpiralInLength = in;
        point.SpiralOutLength = out;
        point.SpiralInStartRadius = inRadius;
        std::strcpy(point.Name, "JD");
        jd->AddRecord(RK_JDS, point);
    };
    addJd(0, 0, 0, 0, 0);
    addJd(800, 100, 600, 120, 100);
    addJd(1500, -200, 400, 100, 80, -300);
    addJd(2000, -150, -5, 0, 0);
    addJd(2600, 300, 0, 0, 0);
    // Derives the element list from the five points. The ASSERTs here only leave this helper, not
    // the test that called it, so callers wrap the call in ASSERT_NO_FATAL_FAILURE; without that
    // they would go on with a half-filled project.
    ASSERT_EQ(jd->JdToElements(project.tolerance, 0, -1), 1);
    ASSERT_GT(jd->GetRecordCount(RK_SECTIONS), 5);
    jd->AddRecord(RK_PROFILE_DATAS, GRADE_POINT{0, 100, 0});
    jd->AddRecord(RK_PROFILE_DATAS, GRADE_POINT{1000, 110, 5000});
    jd->AddRecord(RK_BREAK_PILES, BREAK_CHAIN{500, 520});

    // Element mode with a lateral offset and an entered azimuth, plates, change points, templates,
    // slope data and structures.
    CRoute* element = AddRoute(project, "element", 1);
    element->flags = 0x11;
    element->sideMode = 2;
    element->designLineOffset = 1.25f;
    std::strcpy(element->prefix, "AK");
    for (int i = 0; i < 3; ++i) {
        ROAD_ELEMENT e{};
        std::strcpy(e.Name, i == 0 ? "QD" : "ZY");
        e.Length = 100 + i;
        e.Azimuth = 30 + i;
        e.AzimuthEntered = i == 1;
        e.LateralOffset = i == 2 ? 2.5 : 0;
        e.StartRadius = i == 1 ? 500 : 0;
        e.EndRadius = i == 1 ? 500 : 0;
        element->AddRecord(RK_SECTIONS, e);
    }
    for (int i = 0; i < 3; ++i) {
        TRANSECT_PLATE plate{};
        plate.Direction = i == 1 ? SS_LEFT : SS_RIGHT;
        plate.Main = i == 0;
        std::strcpy(plate.Name, "plate");
        plate.Wide = 3.5f + i;
        plate.Slope = -2;
        plate.Curb = 0.1f * i;
        plate.Thick = 0.5f;
        element->AddRecord(RK_TRANSECTS, plate);
    }
    // The chainages go in descending, 40 before 10, so that the sorting done by a save shows: the
    // round-trip test expects 10 at index 0 afterwards.
    for (double mile : {40.0, 10.0})
        element->AddRecord(RK_WIDE_PLUS_POINTS, PLATE_CHANGE_POINT{mile, 0, 1, 4.0f});
    element->AddRecord(RK_SUPER_ELE_POINTS, PLATE_CHANGE_POINT{20, 2, 0, 3.0f});
    for (const char* name : {"fill", "cut"}) {
        SIDE_SLOPE slope{};
        std::strcpy(slope.Name, name);
        slope.Type = name[0] == 'c';
        // The factors hang under a template, so the index returned for the template is passed on
        // as the sub-list of its two factors.
        const int index = element->AddRecord(RK_SIDE_SLOPES, slope);
        element->AddRecord(RK_SLOPE_FACTORS, SLOPE_FACTOR{SFT_PLATFORM, 1, 2, 0, 0, 0}, index);
        element->AddRecord(RK_SLOPE_FACTORS, SLOPE_FACTOR{SFT_FREE_SLOPE, 1.5f, 0, 0, 0, 0}, index);
    }
    // Two entries in sub-list 1, chainage 50 before 0, and one in sub-list 2. After a save the
    // entry at 0 must come first in sub-list 1.
    element->AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{50, 1, 0, 1}, 1);
    element->AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{0, 0, 0, -1}, 1);
    element->AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{0, 0, 1, 1}, 2);
    CONSTRUCT construct{};
    construct.Type = CT_FORWARD_LEFT_CONE;
    construct.MakeType = CM_SQUARE;
    construct.Mile = 75;
    construct.Angle = 60;
    construct.LeftLength = 4;
    construct.Slope = 8;
    element->AddRecord(RK_CONSTRUCTS, construct);

    // Bridges with items, models and axes.
    CRoute* bridges = AddRoute(project, "bridges", 1);
    for (int b = 0; b < 2; ++b) {
        BRIDGE bridge{};
        std::strcpy(bridge.Name, b == 0 ? "north" : "south");
        bridge.Type = b;
        bridge.Mile = 100 + 200 * b;
        bridge.Length = 80;
        bridge.leftWidth = 6;
        bridge.rightWidth = 7;
        bridge.Offset = -1.5;
        bridges->AddRecord(RK_BRIDGES, bridge);
        for (int m = 0; m < 2; ++m) {
            BRIDGE_MODEL model{};
            std::strcpy(model.Name, "model");
            model.Type = m;
            bridges->AddRecord(RK_BRIDGE_MODELS, model, b);
        }
        for (int i = 0; i < 3; ++i) {
            BRIDGE_ITEM item{};
            std::strcpy(item.Name, "pier");
            // Gives items at 100, 120 and 140 on the first bridge and at 300, 320 and 340 on the
            // second. They use models 0, 1 and 0, so both models of each bridge are referred to by
            // an item.
            item.Mile = bridge.Mile + 20 * i;
            item.Angle = 80;
            item.Distance = 1;
            item.Z = 90;
            item.Model = static_cast<std::uint16_t>(i % 2);
            item.Type = static_cast<std::uint16_t>(i == 2);
            bridges->AddRecord(RK_BRIDGE_ITEMS, item, b);
        }
    }
    // Axes are added to a model of the current bridge, since their sub-list argument names only
    // the model. The bridge must therefore be chosen first. The three axes go to models 0, 1 and 0
    // of bridge 0, and the corner axis further down to model 1 of bridge 1.
    bridges->SetCurrentBridge(0);
    for (int a = 0; a < 3; ++a) {
        BRIDGE_AXIS axis{};
        std::strcpy(axis.Name, "pile");
        axis.dx = a;
        axis.dy = -a;
        axis.diameter = 1.2;
        axis.z = 80;
        bridges->AddRecord(RK_BRIDGE_AXES, axis, a % 2);
    }
    bridges->SetCurrentBridge(1);
    BRIDGE_AXIS corner{};
    std::strcpy(corner.Name, "corner");
    corner.Type = 2;
    bridges->AddRecord(RK_BRIDGE_AXES, corner, 1);

    // Tunnels with templates and items, sections, chainage changes, points and offsets.
    CRoute* tunnels = AddRoute(project, "tunnels", 1);
    for (int m = 0; m < 3; ++m) {
        TUNNEL_MODEL model{};
        std::strcpy(model.Name, "arch");
        model.Type = m;
        model.Distance = 0.5 * m;
        model.Height = 5 + m;
        tunnels->AddRecord(RK_TUNNEL_MODELS, model);
        // A right item first: the save moves the left one in front.
        tunnels->AddRecord(RK_MODEL_ITEMS, MODEL_ITEM{-5, 5, 5, 0}, m);
        tunnels->AddRecord(RK_MODEL_ITEMS, MODEL_ITEM{-5, -5, -5, 0}, m);
    }
    for (int t = 0; t < 2; ++t) {
        TUNNEL tunnel{};
        std::strcpy(tunnel.Name, "hill");
        tunnel.Mile = 1000 + 500 * t;
        tunnel.Length = 300;
        tunnel.FirstWord = 7;
        tunnel.SlopePlate = 1;
        tunnel.ThirdWord = -3;
        tunnels->AddRecord(RK_TUNNELS, tunnel);
        for (double slope : {4.0, -2.0})
            tunnels->AddRecord(RK_TUNNEL_SECTIONS, TUNNEL_SECTION{slope, 0, 1, 2, 0.25, 1.5, 0.5}, t);
        // Again descending: the first tunnel gets 1200 and 1100, the second 1700 and 1600. Once
        // sorted, the second tunnel's list starts at 1600, which the round-trip test looks for.
        for (double mile : {1200.0, 1100.0})
            tunnels->AddRecord(RK_TUNNEL_MILES, TUNNEL_MILE{mile + 500 * t, 1, 0, 1, 2, 1.5f, 0.5f}, t);
        TUNNEL_POINT point{};
        std::strcpy(point.Name, "crown");
        point.x = 5;
        tunnels->AddRecord(RK_TUNNEL_POINTS, point, t);
        for (double mile : {1150.0, 1050.0})
            tunnels->AddRecord(RK_TUNNEL_OFFSETS, TUNNEL_OFFSET{mile + 500 * t, 1, 0.75f}, t);
    }
    // Reading leaves the first tunnel current, so the model built here has to choose it as well
    // before its dump can equal that of a project read from a file.
    tunnels->SetCurrentTunnel(0);

    // A route without records, so a section made up of empty lists is covered too. It has index 4,
    // after jd (0), element (1), bridges (2) and tunnels (3); tests reach the routes by these
    // numbers, so the order must stay.
    AddRoute(project, "empty", 1);
}

TEST(ProjectFile, EveryKindRoundTrips) {
    CRouteProject project;
    CControlPointSet points;
    project.tolerance = 0.002;
    ASSERT_NO_FATAL_FAILURE(FillRoutes(project));
    points.AddPoint(Point("A@", 1, 2, 3, "\x81\x40"));
    points.AddPoint(Point("B", -4, 5e6, -6.5));
    // Copies 4 bytes above 0x7F and the 8 characters of " project", 12 in all and without a
    // terminator, relying on the zeros of a new name. Such bytes must pass through masking and
    // reversing unchanged.
    std::memcpy(project.Name(), "\xB9\xA4\xB3\xCC project", 12);

    Bytes first;
    ASSERT_EQ(Write(project, &points, &first), 1);
    CRouteProject back;
    CControlPointSet backPoints;
    ASSERT_EQ(Read(back, &backPoints, first), 116);
    Bytes second;
    ASSERT_EQ(Write(back, &backPoints, &second), 1);
    EXPECT_EQ(first, second);

    // What reading sets on its own: the last bridge and the first tunnel are current.
    project.GetRoute(2)->SetCurrentBridge(1);
    // The dumps can agree only because the original was written before this line: saving sorts its
    // lists in place, and the copy was read from the sorted file. A dump of the original taken
    // before Write would list some records in another order.
    EXPECT_EQ(DumpProject(back, backPoints), DumpProject(project, points));

    // The saves sorted what they write.
    const CRoute& element = *back.GetRoute(1);
    SLOPE_DATA data;
    element.GetSlopeData(&data, 0, 1);
    // The unary plus yields a temporary value, so EXPECT_EQ binds its reference to that and not to
    // a field inside the record.
    EXPECT_EQ(+data.Mile, 0.0);
    PLATE_CHANGE_POINT change;
    element.GetWidePlusPoint(&change, 0);
    EXPECT_EQ(+change.Mile, 10.0);
    MODEL_ITEM item;
    back.GetRoute(3)->GetModelItem(&item, 0, 0);
    EXPECT_EQ(+item.radius, -5.0);
    TUNNEL_MILE mile;
    back.GetRoute(3)->GetTunnelMile(&mile, 0, 1);
    EXPECT_EQ(+mile.Mile, 1600.0);
}

// A list as the file holds it: the masked count, then each record's stored image one after another,
// an empty slot as a zero record.
Bytes ListInFile(const CRecordArray& list, RouteKind kind) {
    // Counts records and not slots in use: a list held in a block has one item but many records,
    // and an empty slot counts as a record because the file holds one for it.
    const int count = RecordCountOf(list);
    Bytes bytes(4);
    PutBigEndianInt32(bytes.data(), count);
    MaskBytes(bytes.data(), 4, 116);
    const auto size = static_cast<std::size_t>(RouteRecordSize(kind));
    for (int i = 0; i < count; ++i) {
        Bytes image(size, 0);
        // A stored image is copied as it stands, which is right only for lists whose route is at
        // 116, since such records already have the file's form. An empty slot has no image, so a
        // zero record is scrambled to get the masked bytes the file shows.
        if (const unsigned char* stored = RecordImageAt(list, kind, i)) {
            std::memcpy(image.data(), stored, size);
        } else {
            ScrambleRecordImage(image.data(), kind, 116);
        }
        bytes.insert(bytes.end(), image.begin(), image.end());
    }
    return bytes;
}

// Lists of every length around the pieces the writer gathers records in, with empty slots, and a
// list held in a block: the file holds each as its stored images in order, and reading gives each
// record back in storage of its own.
TEST(ProjectFile, ListsOfAnyLengthAreWrittenAsTheirImagesAndReadBack) {
    std::mt19937 random(48);
    auto randomBytes = [&](unsigned char* at, std::size_t size) {
        for (std::size_t i = 0; i < size; ++i) at[i] = static_cast<unsigned char>(random());
    };
    for (int count : {1, 157, 158, 682, 683, 684, 1365, 4000}) {
        SCOPED_TRACE(count);
        // Backing store for the list held in a block. The vector owns this memory and the list
        // only borrows it. Being declared before the project, it is destroyed after it, so the
        // list does not point at freed memory while the project is torn down.
        std::vector<unsigned char> block(static_cast<std::size_t>(count) * sizeof(BREAK_CHAIN));
        randomBytes(block.data(), block.size());
        CRouteProject project;
        // Alignment method 1 matters here: in a route with method 0 the elements are made anew
        // from the intersection points on reading, and the random element records would not come
        // back.
        CRoute* route = AddRoute(project, "long", 1);
        const struct {
            RouteKind kind;
            int emptySlots;
        } lists[] = {{RK_PROFILE_DATAS, 0}, {RK_SECTIONS, 2}, {RK_CONSTRUCTS, 1}};
        for (const auto& list : lists) {
            CRecordArray& records = *route->GetContainer(list.kind);
            const auto size = static_cast<std::size_t>(RouteRecordSize(list.kind));
            // Records are appended with index -1 except the last, which is inserted past the end
            // to leave a gap. With 4 records and 2 empty slots the last one goes to index 3 + 2 =
            // 5, slots 3 and 4 stay empty, and the list counts 6.
            for (int i = 0; i < count; ++i) {
                void* storage = NewRecordStorage(list.kind);
                randomBytes(static_cast<unsigned char*>(storage), size);
                // The empty slots go before the last record.
                ASSERT_GE(records.InsertAt(i == count - 1 ? records.count + list.emptySlots : -1, storage), 0);
            }
        }
        CRecordArray& piles = *route->GetContainer(RK_BREAK_PILES);
        // A block takes a single item that points at the first record, with blockCount giving the
        // number of records that lie one after another behind it.
        ASSERT_EQ(piles.SetSize(1), 1);
        piles.items[0] = block.data();
        piles.blockCount = count;

        Bytes image;
        ASSERT_EQ(Write(project, nullptr, &image), 1);
        CRouteProject back;
        ASSERT_EQ(Read(back, nullptr, image), 116);
        for (RouteKind kind : {RK_PROFILE_DATAS, RK_SECTIONS, RK_CONSTRUCTS, RK_BREAK_PILES}) {
            SCOPED_TRACE(kind);
            const Bytes inFile = ListInFile(*route->GetContainer(kind), kind);
            // Finding the whole expected list, count included, as one run proves the order of the
            // records and that no bytes slip in between them. One occurrence also shows that it is
            // written once.
            EXPECT_EQ(CountOccurrences(image, inFile), 1u);
            const CRecordArray& read = *back.GetRoute(0)->GetContainer(kind);
            // The block form is not restored on reading. The list comes back with one item for
            // each record, yet with the same images in the same order.
            EXPECT_EQ(read.blockCount, 0);
            EXPECT_EQ(ListInFile(read, kind), inFile);
        }
        Bytes again;
        ASSERT_EQ(Write(back, nullptr, &again), 1);
        EXPECT_EQ(again, image);
    }
}

// Deletes records from every list of every route: the middle one, then the first, and every
// record of the element lists one by one; a template, a bridge model or a tunnel template still in
// use is refused alike on both sides.
void DeleteRecords(CRouteProject& project) {
    // Works on whatever the routes hold, so the same call can run on two equal projects. Records
    // that sit under another one are deleted before their owner, for example axes and items before
    // models and models before bridges, because after the owner is gone they could not be reached.
    for (int r = 0; r < project.GetRouteCount(); ++r) {
        CRoute& route = *project.GetRoute(r);
        const struct {
            RouteKind kind;
            int sub;
        } lists[] = {
            {RK_JDS, -1},         {RK_PROFILE_DATAS, -1}, {RK_BREAK_PILES, -1},       {RK_TRANSECTS, -1},
            {RK_SLOPE_DATAS, 1},  {RK_SLOPE_DATAS, 2},    {RK_WIDE_PLUS_POINTS, -1},  {RK_SUPER_ELE_POINTS, -1},
            {RK_CONSTRUCTS, -1},  {RK_BRIDGE_ITEMS, 0},   {RK_BRIDGE_AXES, 0},        {RK_BRIDGE_MODELS, 0},
            {RK_BRIDGES, -1},     {RK_MODEL_ITEMS, 0},    {RK_TUNNEL_MODELS, -1},     {RK_TUNNEL_SECTIONS, 0},
            {RK_TUNNEL_MILES, 1}, {RK_TUNNEL_POINTS, 0},  {RK_TUNNEL_OFFSETS, 1},     {RK_TUNNELS, -1},
            {RK_SLOPE_FACTORS, 0}, {RK_SIDE_SLOPES, -1},
        };
        for (const auto& list : lists) {
            const int count = route.GetRecordCount(list.kind, list.sub);
            // Results are ignored on purpose, since a refusal is a valid outcome as long as both
            // projects refuse alike. With 3 records index 1 goes and then index 0, leaving the
            // last; with a single record only the first deletion runs.
            if (count > 0) route.DeleteRecord(list.kind, count / 2, list.sub);
            if (count > 1) route.DeleteRecord(list.kind, 0, list.sub);
        }
        // Empties the element list from the front. ASSERT_EQ is needed here: if a deletion were
        // refused, the count would not fall and the loop would never end.
        while (route.GetRecordCount(RK_SECTIONS) > 0)
            ASSERT_EQ(route.DeleteRecord(RK_SECTIONS, 0), 0);
    }
}

// A read project's records lie many to an allocation: deleting them one by one, copying routes and
// freeing what is left must give what the same edits give on the records made one at a time (and
// free each exactly once, which the sanitizers check).
TEST(ProjectFile, ReadRecordsAreDeletedCopiedAndFreedAsRecordsMadeOneByOne) {
    CRouteProject made;
    ASSERT_NO_FATAL_FAILURE(FillRoutes(made));
    Bytes image;
    ASSERT_EQ(Write(made, nullptr, &image), 1);
    CRouteProject read;
    ASSERT_EQ(Read(read, nullptr, image), 116);
    // Reading chooses a current bridge and tunnel by its own rule, and deleting axes depends on
    // the current bridge. Both projects must start from the same choice, or the same edits would
    // hit different records.
    for (int r = 0; r < made.GetRouteCount(); ++r) {
        made.GetRoute(r)->SetCurrentBridge(read.GetRoute(r)->CurrentBridge());
        made.GetRoute(r)->SetCurrentTunnel(read.GetRoute(r)->CurrentTunnel());
    }

    ASSERT_NO_FATAL_FAILURE(DeleteRecords(made));
    ASSERT_NO_FATAL_FAILURE(DeleteRecords(read));
    const CControlPointSet none;
    EXPECT_EQ(DumpProject(read, none), DumpProject(made, none));
    for (int r = 0; r < made.GetRouteCount(); ++r) {
        CRoute fromMade(nullptr), fromRead(nullptr);
        ASSERT_EQ(fromMade.CopyFrom(*made.GetRoute(r)), 1);
        ASSERT_EQ(fromRead.CopyFrom(*read.GetRoute(r)), 1);
        EXPECT_EQ(DumpRoute(fromRead), DumpRoute(fromMade)) << r;
    }
    Bytes savedMade, savedRead;
    ASSERT_EQ(Write(made, nullptr, &savedMade), 1);
    ASSERT_EQ(Write(read, nullptr, &savedRead), 1);
    EXPECT_EQ(savedRead, savedMade);
    // Guards against a hollow success: if both projects had refused every deletion, they would
    // still be equal, but the file would not have become smaller.
    EXPECT_LT(savedRead.size(), image.size());
}

TEST(ProjectFile, IntersectionPointsGetTheirElementsAndZeroSparesOnReading) {
    CRouteProject project;
    CRoute* route = AddRoute(project, "jd", 0);
    for (auto [n, e] : {std::pair{0.0, 0.0}, {500.0, 200.0}, {900.0, 0.0}}) {
        JD_POINT point{};
        point.N = n;
        point.E = e;
        point.Radius = n == 500 ? 300 : 0;
        // Values other than zero, so the zeros expected after reading must come from the reader
        // and cannot be left over from the model.
        point.Spare1 = 7;
        point.Spare2 = -7;
        route->AddRecord(RK_JDS, point);
    }
    // Elements that have nothing to do with the points.
    for (int i = 0; i < 4; ++i) {
        ROAD_ELEMENT garbage{};
        garbage.Length = 1e6 * i;
        garbage.StartRadius = -3;
        route->AddRecord(RK_SECTIONS, garbage);
    }
    Bytes image;
    ASSERT_EQ(Write(project, nullptr, &image), 1);

    CRouteProject back;
    ASSERT_EQ(Read(back, nullptr, image), 116);
    // Expected result made without a file: the same points with zeroed spares, run through the
    // same conversion with the same tolerance. The elements read must match it byte for byte, so
    // the four unrelated elements written to the file have left no trace.
    CRoute reference(nullptr);
    for (int i = 0; i < 3; ++i) {
        JD_POINT point;
        route->GetJd(&point, i, false);
        point.Spare1 = point.Spare2 = 0;
        reference.AddRecord(RK_JDS, point);
    }
    ASSERT_EQ(reference.JdToElements(project.tolerance, 0, -1), 1);
    const CRoute& read = *back.GetRoute(0);
    ASSERT_EQ(read.GetRecordCount(RK_SECTIONS), reference.GetRecordCount(RK_SECTIONS));
    for (int i = 0; i < read.GetRecordCount(RK_SECTIONS); ++i) {
        ROAD_ELEMENT a, b;
        read.GetElement(&a, i);
        reference.GetElement(&b, i);
        EXPECT_EQ(BytesOf(a), BytesOf(b)) << i;
    }
    for (int i = 0; i < 3; ++i) {
        JD_POINT point;
        read.GetJd(&point, i, false);
        const double spare1 = point.Spare1, spare2 = point.Spare2;
        EXPECT_EQ(spare1, 0.0);
        EXPECT_EQ(spare2, 0.0);
    }
}

TEST(ProjectFile, ScratchRouteIsNeverWrittenAndStaysFirstOnReading) {
    CRouteProject project;
    AddRoute(project, "~Manual");
    AddRoute(project, "R");
    Bytes image;
    ASSERT_EQ(Write(project, nullptr, &image), 1);
    CRouteProject expected;
    AddRoute(expected, "R");
    Bytes expectedImage;
    Write(expected, nullptr, &expectedImage);
    EXPECT_EQ(image, expectedImage); // route count 1, the section of "R" only

    CRouteProject reader;
    // The scratch route sits between two others on purpose. Reading drops "first" and "last",
    // keeps "~Manual" and moves it from index 1 to 0, ahead of the route from the file.
    AddRoute(reader, "first");
    AddRoute(reader, "~Manual");
    AddRoute(reader, "last");
    ASSERT_EQ(Read(reader, nullptr, image), 116);
    ASSERT_EQ(reader.GetRouteCount(), 2);
    EXPECT_STREQ(reader.GetRoute(0)->name, "~Manual");
    EXPECT_STREQ(reader.GetRoute(1)->name, "R");
}

TEST(ProjectFile, SavingLeavesTheCurrentBridgeAndTunnel) {
    CRouteProject project;
    ASSERT_NO_FATAL_FAILURE(FillRoutes(project));
    CRoute& bridges = *project.GetRoute(2);
    BRIDGE third{};
    third.Mile = 900;
    bridges.AddRecord(RK_BRIDGES, third);
    ASSERT_EQ(bridges.GetRecordCount(RK_BRIDGES), 3);
    // The first of three bridges and, below, the second of two tunnels are chosen. A save that
    // stepped through them and stopped on the last would change the bridge, and one that went back
    // to the first would change the tunnel.
    bridges.SetCurrentBridge(0);
    CRoute& tunnels = *project.GetRoute(3);
    tunnels.SetCurrentTunnel(1);
    Bytes image;
    ASSERT_EQ(Write(project, nullptr, &image), 1);
    EXPECT_EQ(bridges.CurrentBridge(), 0);
    EXPECT_EQ(tunnels.CurrentTunnel(), 1);
}

TEST(ProjectFile, ProjectRecordsScrambleAsTheRouteStoreDoes) {
    for (int kind : {RK_SIDE_SLOPES, RK_SLOPE_FACTORS, RK_CONTROL_POINTS, RK_JDS, RK_BRIDGES}) {
        for (int version : {61, 110, 116}) {
            COORDINATE record = Point("P1", 1, 2, 3, "text");
            COORDINATE expected = record;
            // Only templates, slope factors and control points are scrambled by the project's
            // function. For the other two kinds the record must come back untouched, so the
            // expected copy is left as it is. COORDINATE merely serves as a buffer of known bytes
            // for each kind.
            const bool projectKind = kind == RK_SIDE_SLOPES || kind == RK_SLOPE_FACTORS || kind == RK_CONTROL_POINTS;
            if (projectKind) ScrambleRecordImage(&expected, static_cast<RouteKind>(kind), version);
            EXPECT_EQ(ScrambleProjectRecord(&record, kind, version), &record);
            EXPECT_EQ(BytesOf(record), BytesOf(expected)) << kind << " " << version;
        }
    }
}

// A position of -1 means "go on from where the last write ended". The buffer goes from "abcd" to
// "aXYd" by the write at 1, then to "aXYZ", since the next one continues at 3. Position 9 lies
// beyond the 4 bytes held and gives -1; without a writer the result is 0.
TEST(ProjectFile, WriteFileAtWritesWhereItIsTold) {
    EXPECT_EQ(WriteFileAt(nullptr, "ab", 2, 0), 0);
    ByteWriter out;
    EXPECT_EQ(WriteFileAt(&out, "abcd", 4, -1), 4);
    EXPECT_EQ(WriteFileAt(&out, "XY", 2, 1), 2);
    EXPECT_EQ(WriteFileAt(&out, "Z", 1, -1), 1);
    EXPECT_EQ(WriteFileAt(&out, "Q", 1, 9), -1);
    const Bytes expected{'a', 'X', 'Y', 'Z'};
    EXPECT_EQ(out.Bytes(), expected);
}

// ---- Damaged files ----

TEST(ProjectFile, DamagedCountsAndTolerancesAreRefusedBeforeAnyAllocation) {
    struct Case {
        const char* label;
        Bytes bytes;
    };
    auto head = [](double tolerance) { return FileBytes(116).ProjectHead(116, "", "", tolerance); };
    // Each image breaks one thing and is otherwise well formed up to that point. The large counts
    // also probe the size arithmetic: 1 << 28 factors of 24 bytes make 6,442,450,944 bytes, more
    // than 32 bits can hold, so a check that multiplied in 32 bits could take the count for a
    // small one.
    const Case cases[] = {
        {"short version", ParseHex("00 00 00")},
        {"not a finite tolerance", head(std::numeric_limits<double>::quiet_NaN()).Int(0).Int(0).Int(0).Get()},
        {"infinite tolerance", head(std::numeric_limits<double>::infinity()).Int(0).Int(0).Int(0).Get()},
        {"negative point count", head(0.001).Int(-1).Int(0).Int(0).Get()},
        {"points past the end", head(0.001).Int(1 << 30).Int(0).Int(0).Get()},
        {"routes past the end", head(0.001).Int(0).Int(1000).Int(0).Get()},
        {"templates past the end", head(0.001).Int(0).Int(0).Int(0x7FFFFFFF).Get()},
        {"no template count", head(0.001).Int(0).Int(0).Get()},
        {"factors past the end", head(0.001).Int(0).Int(0).Int(1).Text("T", 12).Int(0).Int(1 << 28).Get()},
    };
    for (const Case& c : cases) {
        CRouteProject project;
        MessageRecorder messages;
        EXPECT_EQ(Read(project, nullptr, c.bytes), -4) << c.label;
        EXPECT_TRUE(messages.Texts().empty()) << c.label;
    }
    // Four bytes 0xFF stand for no template at all.
    CRouteProject project;
    Bytes empty = head(0.001).Int(0).Int(0).Get();
    // Unmasked like an ordinary count, these bytes would give 0x40404040, that is 1,077,952,576
    // templates. The reader has to tell this marker from a count, or it would refuse the file as
    // damaged.
    empty.insert(empty.end(), 4, 0xFF);
    EXPECT_EQ(Read(project, nullptr, empty), 116);
}

// The reader shows nothing: it returns the code and names the route, and the document tells the user.
TEST(ProjectFile, ARouteCutShortFailsTheReadNamingTheRoute) {
    Bytes image = ParseHex(kGoldenB);
    // Golden B has 198 bytes, the last 4 being the template count, so the route section ends at
    // 194. Cutting at 188 falls inside that section, after the route's name has been read, which
    // is why the failure can name it.
    image.resize(image.size() - 10); // inside the route's counts
    CRouteProject project;
    MessageRecorder messages;
    ProjectReadFailure failure;
    EXPECT_EQ(Read(project, nullptr, image, &failure), -4);
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_TRUE(failure.inRoute);
    EXPECT_EQ(failure.routeName, "R");
    // The route that was being read when the data ran out must not stay in the project half
    // filled.
    EXPECT_EQ(project.GetRouteCount(), 0);
}

TEST(ProjectFile, EveryPrefixOfAFileFails) {
    CRouteProject full;
    CControlPointSet points;
    ASSERT_NO_FATAL_FAILURE(FillRoutes(full));
    points.AddPoint(Point("P", 1, 2, 3));
    Bytes rich;
    ASSERT_EQ(Write(full, &points, &rich), 1);
    MessageRecorder messages;
    for (const Bytes& image : {ParseHex(kGoldenB), rich, ParseHex(kGoldenC)}) {
        // Runs from the empty file to one byte short of the whole. The full size is left out
        // because it reads successfully. A fresh project each time keeps one failed read from
        // affecting the next.
        for (std::size_t size = 0; size < image.size(); ++size) {
            CRouteProject project;
            CControlPointSet cut;
            const Bytes prefix(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(size));
            ASSERT_LT(Read(project, &cut, prefix), 1) << size << " of " << image.size();
        }
    }
}

// ---- Saving to disk ----

Bytes ReadFileBytes(const std::string& path) {
    // Reads through stream buffer iterators, which take the bytes as they are, while
    // istream_iterator would skip whitespace. A file that cannot be opened gives an empty result,
    // so comparing it with a non-empty image fails.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Golden C's template and an old route (version 110) with records of several kinds.
Bytes OldProjectFile() {
    FileBytes f(110);
    f.ProjectHead(110, "old").Int(1).Text("K1", 12).Plain(1).Text("", 12).Plain(3).Double(1).Double(2).Double(3);
    f.Int(1).RouteHead("R", "K", 1, true, 2.5f);
    // One element of the 96-byte form: no lateral offset yet.
    f.Int(1).Text("QD", 12).Plain(1).Text("", 12).Plain(3).Double(0).Double(0).Double(0).Int(1);
    // These five doubles complete the element: 56 bytes up to the integer and 40 here make the 96
    // of the old form.
    f.Double(0).Double(1000).Double(0).Double(0).Double(0);
    f.Int(1).Double(0).Double(100).Double(0); // a grade point
    f.Int(0).Int(0);                          // broken chains, plates
    f.Int(0).Int(1).Double(0).Int(0).Int(0).Int(0).Int(0); // no template in the section; one slope datum
    f.Int(0).Int(0).Int(0).Int(0).Int(0).Int(0);           // change points, structures, bridges, tunnels
    const Bytes golden = ParseHex(kGoldenC);
    // Golden C's template starts at byte 64, behind 52 bytes of head and three counts. The
    // template count is written anew, and only what follows it is taken over.
    return f.Int(1).Raw(Bytes(golden.begin() + 64, golden.end())).Get();
}

class ProjectFileOnDisk : public ::testing::Test {
protected:
    // The folder must be declared before the path, because members are initialised in order of
    // declaration and the path is built from the folder.
    TempFolder folder;
    std::string path = (folder.Path() / "road.rod").string();
};

TEST_F(ProjectFileOnDisk, AFailedSaveChangesNeitherTheFileNorTheModel) {
    const Bytes old = OldProjectFile();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the file is loaded.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(old.data()), old.size());
    CRouteProject project;
    CControlPointSet points;
    ASSERT_EQ(LoadProjectFile(path, project, &points), 110);
    ASSERT_EQ(project.GetRouteCount(), 1);
    const std::string before = DumpProject(project, points);
    // The dump compares decoded values, which are the same in both formats. The raw bytes are kept
    // as well, to notice a failed save that has already converted the template to its version 116
    // form.
    const Bytes templatesBefore = BytesOf(project.SideSlopes().GetAt(0), sizeof(SIDE_SLOPE));

    // One failure for each stage of a save: while writing the new contents, while forcing them to
    // disk, and while putting them in place of the old file.
    const AtomicFileCalls failing[] = {
        {.write = [](int, const void*, std::size_t) -> ssize_t { errno = ENOSPC; return -1; }},
        {.fsync = [](int) { errno = EIO; return -1; }},
        {.rename = [](const char*, const char*) { errno = EXDEV; return -1; }},
    };
    for (const AtomicFileCalls& calls : failing) {
        const AtomicFileCalls previous = InstallAtomicFileCalls(calls);
        EXPECT_EQ(SaveProjectFile(path, project, &points), -9);
        // The former calls go back before the checks, so neither the next round nor the successful
        // save below runs with the failing ones.
        InstallAtomicFileCalls(previous);
        EXPECT_EQ(ReadFileBytes(path), old);
        EXPECT_EQ(DumpProject(project, points), before);
        EXPECT_EQ(project.FormatVersion(), 110);
        EXPECT_EQ(project.GetRoute(0)->Version(), 110);
        EXPECT_EQ(BytesOf(project.SideSlopes().GetAt(0), sizeof(SIDE_SLOPE)), templatesBefore);
    }

    ASSERT_EQ(SaveProjectFile(path, project, &points), 1);
    // Conversion from 110 to 116 changes the version and the stored form but no value, so the dump
    // taken before the first attempt still holds.
    EXPECT_EQ(DumpProject(project, points), before);
    EXPECT_EQ(project.FormatVersion(), 116);
    EXPECT_EQ(project.GetRoute(0)->Version(), 116);
    CRouteProject reread;
    CControlPointSet rereadPoints;
    ASSERT_EQ(LoadProjectFile(path, reread, &rereadPoints), 116);
    EXPECT_EQ(DumpProject(reread, rereadPoints), before);
    // The saved file holds the template as version 116 writes it, in the route section and after it.
    EXPECT_EQ(CountOccurrences(ReadFileBytes(path), ParseHex(kTemplateC116)), 2u); // section copy and list
}

// A project larger than the pieces a save hands to the file: the file holds exactly the image the
// project writes in memory, and a write that fails after the first piece leaves the old file, the
// model and no temporary behind.
TEST_F(ProjectFileOnDisk, ALargeProjectIsSavedInPiecesAsItsImage) {
    CRouteProject project;
    auto* route = new CRoute("long", &project);
    project.Routes().InsertAt(-1, route);
    route->alignmentMethod = 1;
    // 450,000 × 24 = 10,800,000 bytes for this list alone, above the 10 × 1,048,576 = 10,485,760
    // checked below. Lowering the number could let the whole file fit into one piece, and the
    // second write that is made to fail would never come.
    constexpr int kGradePoints = 450000; // 24 bytes each: beyond one piece
    ASSERT_TRUE(route->ReserveRecords(RK_PROFILE_DATAS, kGradePoints));
    for (int i = 0; i < kGradePoints; ++i)
        route->AddRecord(RK_PROFILE_DATAS, GRADE_POINT{2.5 * i, 100.0 + (i % 97) * 0.01, (i % 3) * 1000.0});
    CControlPointSet points;
    ByteWriter image;
    ASSERT_EQ(ondrava::WriteProjectFile(project, &image, &points), 1);
    ASSERT_GT(image.Size(), std::size_t(10) << 20);

    ASSERT_EQ(SaveProjectFile(path, project, &points), 1);
    EXPECT_TRUE(ReadFileBytes(path) == image.Bytes());

    const Bytes before = ReadFileBytes(path);
    // Changes one record so that the next save has something different to write. Otherwise a file
    // wrongly replaced would look the same as the old one.
    route->SetGradePoint(0, route->Version(), GRADE_POINT{-5, 90, 0});
    int writes = 0;
    const AtomicFileCalls previous =
        InstallAtomicFileCalls({.write = [&writes](int fd, const void* data, std::size_t size) -> ssize_t {
            // The first piece really reaches the disk, and the second reports a full disk. The
            // save is thus broken off with a part already written, and the count of 2 checked
            // later shows that no further write is tried.
            if (++writes == 2) {
                errno = ENOSPC;
                return -1;
            }
            return ::write(fd, data, size);
        }});
    EXPECT_EQ(SaveProjectFile(path, project, &points), -9);
    InstallAtomicFileCalls(previous);
    EXPECT_EQ(writes, 2);
    EXPECT_TRUE(ReadFileBytes(path) == before);
    // One directory entry, the project file itself, means that the temporary with the first piece
    // has been removed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()), 1);
}

TEST_F(ProjectFileOnDisk, LoadAndSaveReportWhatTheyCannotReach) {
    CRouteProject project;
    // Nothing has been saved yet, so the path names no file; the next call is given the folder
    // itself. Both must leave the project empty, since the final save is compared with the image
    // of an empty project.
    EXPECT_EQ(LoadProjectFile(path, project, nullptr), -1);
    EXPECT_EQ(LoadProjectFile(folder.Path().string(), project, nullptr), -1);
    EXPECT_EQ(SaveProjectFile("", project, nullptr), -1);
    EXPECT_EQ(SaveProjectFile((folder.Path() / "missing" / "x.rod").string(), project, nullptr), -1);
    EXPECT_EQ(SaveProjectFile(path, project, nullptr), 1);
    EXPECT_EQ(Hex(ReadFileBytes(path)), Hex(ParseHex(kGoldenA)));
}

} // namespace
