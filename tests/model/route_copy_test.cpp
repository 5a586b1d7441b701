/*
 * Copies a filled route and compares text dumps of both. A dump holds the header and the plain
 * form of the records, so two routes compare equal even where their stored bytes are scrambled
 * differently. After the copy is changed, cleared, filled again and destroyed, the original must
 * still give its first dump, which shows that they share no storage. A second test copies from a
 * route whose records lie in a caller's block and then overwrites the block.
 */
#include "model/route.h"

#include "model/route_project.h"
#include "model/scramble.h"
#include "tests/model/record_bytes.h"
#include "tests/model/route_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

// Writes a line with the count first, so a missing list and a shorter one both show up. A slot
// without a readable record becomes "empty" and keeps its place in the order.
void DumpList(const CRoute& route, RouteKind kind, int sub, std::vector<std::string>& lines) {
    const int count = route.GetRecordCount(kind, sub);
    lines.push_back("kind " + std::to_string(kind) + " sub " + std::to_string(sub) + ": " +
                    std::to_string(count));
    for (int i = 0; i < count; ++i) {
        Bytes plain(RouteRecordSize(kind));
        lines.push_back(route.GetPlainRecord(kind, plain.data(), plain.size(), i, sub) ? Hex(plain)
                                                                                       : "empty");
    }
}

// Every record the route reaches, plain, with the header; empty slots included.
std::vector<std::string> Dump(CRoute& route) {
    std::vector<std::string> lines;
    lines.push_back(std::string(route.name) + " " + route.prefix + " " + std::to_string(route.Version()) +
                    " " + std::to_string(route.alignmentMethod) + " " +
                    std::to_string(route.CurrentBridge()) + " " + std::to_string(route.CurrentTunnel()));
    for (RouteKind kind : {RK_JDS, RK_SECTIONS, RK_PROFILE_DATAS, RK_BREAK_PILES, RK_TRANSECTS,
                           RK_SIDE_SLOPES, RK_WIDE_PLUS_POINTS, RK_SUPER_ELE_POINTS, RK_CONTROL_POINTS,
                           RK_CONSTRUCTS, RK_BRIDGES, RK_TUNNELS, RK_TUNNEL_MODELS})
        DumpList(route, kind, -1, lines);
    DumpList(route, RK_SLOPE_DATAS, 1, lines);
    DumpList(route, RK_SLOPE_DATAS, 2, lines);
    for (int t = 0; t < route.GetRecordCount(RK_SIDE_SLOPES); ++t)
        DumpList(route, RK_SLOPE_FACTORS, t, lines);
    // Axis entries are addressed by model number within the current bridge, so each bridge is made
    // current in turn. The old choice is put back afterwards; otherwise the dump itself would
    // alter the route and the next dump would differ in its header.
    const int current = route.CurrentBridge();
    for (int b = 0; b < route.GetRecordCount(RK_BRIDGES); ++b) {
        DumpList(route, RK_BRIDGE_ITEMS, b, lines);
        DumpList(route, RK_BRIDGE_MODELS, b, lines);
        route.SetCurrentBridge(b);
        for (int m = 0; m < route.GetRecordCount(RK_BRIDGE_MODELS, b); ++m)
            DumpList(route, RK_BRIDGE_AXES, m, lines);
    }
    route.SetCurrentBridge(current);
    for (int t = 0; t < route.GetRecordCount(RK_TUNNELS); ++t)
        for (RouteKind kind : {RK_TUNNEL_POINTS, RK_TUNNEL_SECTIONS, RK_TUNNEL_MILES, RK_TUNNEL_OFFSETS})
            DumpList(route, kind, t, lines);
    for (int m = 0; m < route.GetRecordCount(RK_TUNNEL_MODELS); ++m)
        DumpList(route, RK_MODEL_ITEMS, m, lines);
    return lines;
}

// Two random records of every kind under the owner records, a second model with axis entries, and
// empty slots in a plain list, a sub-list and a list of nodes.
void FillEveryKind(CRoute& route) {
    // A fixed seed keeps the images the same from run to run.
    std::mt19937 random(2024);
    // Seven bytes: six letters and the terminator.
    std::memcpy(route.name, "K-road", 7);
    route.alignmentMethod = 1;
    AddOwnerRecords(route);
    for (int round = 0; round < 2; ++round) {
        for (const auto& at : kEveryKind) {
            const Bytes plain = RandomImage(random, RouteRecordSize(at.kind));
            ASSERT_GE(route.AddPlainRecord(at.kind, plain.data(), plain.size(), at.sub), 0);
        }
    }
    route.AddRecord(RK_BRIDGE_MODELS, BRIDGE_MODEL{}, 0);
    route.AddRecord(RK_BRIDGE_AXES, BRIDGE_AXIS{}, route.GetRecordCount(RK_BRIDGE_MODELS, 0) - 1);
    for (auto [kind, sub] : {KindAt{RK_CONSTRUCTS, -1}, KindAt{RK_BRIDGE_ITEMS, 0}, KindAt{RK_BRIDGES, -1}}) {
        CRecordArray* list = route.GetContainer(kind, sub);
        // Growing by one adds a null slot at the end, which the copy has to keep as an empty slot
        // rather than drop.
        list->SetSize(list->count + 1);
    }
}

TEST(CopyFrom, CopiesEverythingAndLeavesTheOriginalAlone) {
    CRouteProject project;
    project.SetFormatVersion(100); // the project's templates are scrambled otherwise than the route
    auto* original = new CRoute(&project);
    project.Routes().InsertAt(-1, original);
    FillEveryKind(*original);
    // Taken before the copy is made, so it also reveals a change that copying itself makes to the
    // original.
    const std::vector<std::string> before = Dump(*original);

    {
        CRoute copy("old", nullptr);
        copy.AddRecord(RK_JDS, JD_POINT{}); // whatever the copy held goes
        ASSERT_EQ(copy.CopyFrom(*original), 1);
        EXPECT_EQ(copy.Owner(), nullptr);
        EXPECT_EQ(copy.Version(), 116);
        // The dump includes the version, so the original also reports 116 although its project was
        // set to 100.
        EXPECT_EQ(Dump(copy), before);
        // The owner's templates are now the copy's own, scrambled with its version.
        SIDE_SLOPE slope{};
        ASSERT_EQ(copy.GetRecord(RK_SIDE_SLOPES, &slope, 0), 1);
        // Scrambling the plain record again with 116 must give the stored bytes. Template bytes
        // taken over unchanged from the project, scrambled for 100, would fail here.
        EXPECT_EQ(BytesOf(copy.GetContainer(RK_SIDE_SLOPES)->GetAt(0), sizeof slope),
                  BytesOf(*static_cast<SIDE_SLOPE*>(ScrambleRecordImage(&slope, RK_SIDE_SLOPES, 116))));

        // One record overwritten, one bridge deleted with its sub-lists, and one template deleted
        // from the list that the original shares with its project: any pointer still in common
        // would change the original's dump.
        copy.SetGradePoint(0, -1, GRADE_POINT{1, 2, 3});
        copy.DeleteRecord(RK_BRIDGES, 0);
        copy.DeleteRecord(RK_SIDE_SLOPES, 1);
        EXPECT_EQ(Dump(*original), before);

        copy.Clear(true);
        for (const auto& at : kEveryKind)
            EXPECT_EQ(copy.GetRecordCount(at.kind, at.sub), 0) << at.kind;
        // Copies into the cleared route, so that the destructor has a full set of records to free.
        ASSERT_EQ(copy.CopyFrom(*original), 1);
    } // a filled copy is destroyed here; the sanitizers report anything left behind
    EXPECT_EQ(Dump(*original), before);
}

TEST(CopyFrom, TakesRecordsOutOfABlockIntoItsOwnStorage) {
    CRoute original(nullptr);
    Bytes block;
    for (double mile : {10.0, 20.0}) {
        GRADE_POINT point{mile, 0, 0};
        // A block holds stored images, so the point is scrambled as the route would keep it.
        Bytes image = BytesOf(*static_cast<GRADE_POINT*>(ScrambleRecordImage(&point, RK_PROFILE_DATAS, 116)));
        block.insert(block.end(), image.begin(), image.end());
    }
    ViewAsBlock(*original.GetContainer(RK_PROFILE_DATAS), block, 2);
    original.AddRecord(RK_SIDE_SLOPES, SIDE_SLOPE{});

    CRoute copy(nullptr);
    ASSERT_EQ(copy.CopyFrom(original), 1);
    // A copy that still pointed into the block would now read 0xEE bytes in place of mile 20.
    std::fill(block.begin(), block.end(), 0xEE);
    EXPECT_EQ(copy.GetContainer(RK_PROFILE_DATAS)->blockCount, 0);
    GRADE_POINT point{};
    ASSERT_EQ(copy.GetGradePoint(&point, 1), 1);
    EXPECT_EQ(double(point.Mile), 20.0);
    EXPECT_EQ(copy.GetRecordCount(RK_SIDE_SLOPES), 1);
    // Copying a route onto itself must succeed and keep its records; clearing the target first
    // would lose both grade points.
    EXPECT_EQ(copy.CopyFrom(copy), 1);
    EXPECT_EQ(copy.GetRecordCount(RK_PROFILE_DATAS), 2);
}

} // namespace
