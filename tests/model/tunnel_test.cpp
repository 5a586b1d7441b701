/*
 * Builds small routes in memory and checks how tunnels and the lists they own are found, sorted,
 * read and written. Each test starts from an empty CRoute, and the owners put in with
 * AddTunnel(route, start, length) or AddTemplate are then addressed by index. Where a tunnel index
 * is expected, -1 stands for the current tunnel, so SetCurrentTunnel has to come before such
 * calls. Getters and setters return 1 on success and 0 when the entry does not exist, while
 * searches return an index or -1.
 */
#include "model/route.h"
#include "tests/model/structure_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

TUNNEL_OFFSET OffsetPoint(double mile, int gradient, float offset) {
    TUNNEL_OFFSET point{};
    point.Mile = mile;
    point.Gradient = gradient;
    point.Offset = offset;
    return point;
}

TEST(Tunnel, FoundByChainageWithinAMillimetre) {
    CRoute route(nullptr);
    AddTunnel(route, 100, 200);
    AddTunnel(route, 250, 100);
    // The tunnels span 100 to 300 and 250 to 350. 99.9991 is 0.0009 short of the first and still
    // counts, 99.9989 is 0.0011 short and does not. At 280 both match and the lower index wins;
    // 300.0011 has left the first tunnel and falls to the second.
    const struct {
        double chainage;
        int tunnel;
    } cases[] = {{99.9991, 0}, {300.0009, 0}, {99.9989, -1}, {280, 0}, {300.0011, 1}, {NAN, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(route.FindTunnelByChainage(c.chainage), c.tunnel) << c.chainage;
}

// Offsets (100, linear, 0), (200, step, 2), (300, 1) give 0, 1, 2 and 1 at 50, 150, 250 and 350,
// whatever order they were entered in once sorted.
TEST(Tunnel, CentreLineOffsetFollowsItsPoints) {
    std::array<TUNNEL_OFFSET, 3> points = {OffsetPoint(100, 1, 0), OffsetPoint(200, 0, 2),
                                           OffsetPoint(300, 7, 1)};
    // next_permutation reaches all six orders only when it starts from the ascending one.
    std::array<int, 3> order = {0, 1, 2};
    do {
        CRoute route(nullptr);
        AddTunnel(route, 0, 1000);
        for (int i : order)
            route.AddRecord(RK_TUNNEL_OFFSETS, points[i], 0);
        // The change count must grow in every pass, even the first, where the points were entered
        // already sorted.
        const auto changes = route.ChangeCount();
        ASSERT_EQ(route.SortTunnelOffsets(0), 1);
        EXPECT_GT(route.ChangeCount(), changes);
        // 150 is halfway along the linear stretch from 0 to 2, hence 1; the step at 200 holds its
        // 2 until 300, and the last value carries on past its point.
        for (const auto& [chainage, offset] : {std::pair{50.0, 0.0f}, std::pair{150.0, 1.0f},
                                               std::pair{250.0, 2.0f}, std::pair{350.0, 1.0f}}) {
            EXPECT_EQ(route.InterpolateTunnelOffset(chainage, 0), offset) << chainage;
            EXPECT_EQ(route.GetTunnelOffsetAtChainage(chainage), offset) << chainage;
        }
    } while (std::next_permutation(order.begin(), order.end()));

    CRoute route(nullptr);
    AddTunnel(route, 0, 100);
    EXPECT_EQ(route.InterpolateTunnelOffset(50, 0), 0.0f); // no points
    route.AddRecord(RK_TUNNEL_OFFSETS, OffsetPoint(10, 2, 1.5f), 0);
    TUNNEL_OFFSET point;
    ASSERT_EQ(route.GetTunnelOffset(&point, 0, 0), 1);
    EXPECT_EQ(point.Gradient, 0); // any Gradient but 1 is a step
    EXPECT_EQ(route.GetTunnelOffsetAtChainage(50), 1.5f);
    EXPECT_EQ(route.GetTunnelOffsetAtChainage(500), 0.0f); // outside any tunnel
}

TEST(Tunnel, SortsOrderByTheirFirstValue) {
    CRoute route(nullptr);
    AddTunnel(route, 0, 1000);
    // The sorts below pass -1 and work on the tunnel chosen here.
    route.SetCurrentTunnel(0);
    for (double slope : {3.0, -1.0, 2.0, -4.0}) {
        TUNNEL_SECTION section{};
        section.Slope = slope;
        route.AddRecord(RK_TUNNEL_SECTIONS, section, 0);
    }
    for (double mile : {500.0, 100.0, 300.0})
        route.AddRecord(RK_TUNNEL_MILES, ChangePointAt(mile, 0, 0), 0);
    EXPECT_EQ(route.SortTunnelSections(-1), 1);
    EXPECT_EQ(route.SortTunnelMiles(-1), 1);
    std::vector<double> slopes, miles;
    for (int i = 0; i < 4; ++i) {
        TUNNEL_SECTION section;
        route.GetTunnelSection(&section, i, 0);
        slopes.push_back(section.Slope);
    }
    for (int i = 0; i < 3; ++i) {
        TUNNEL_MILE mile;
        route.GetTunnelMile(&mile, i, 0);
        miles.push_back(mile.Mile);
    }
    EXPECT_EQ(slopes, (std::vector<double>{-4, -1, 2, 3}));
    EXPECT_EQ(miles, (std::vector<double>{100, 300, 500}));
    EXPECT_EQ(route.SortTunnelMiles(1), 0); // no such tunnel
}

TEST(Tunnel, AccessorsReadTheirOwnersLists) {
    CRoute route(nullptr);
    AddTunnel(route, 0, 100);
    AddTunnel(route, 200, 100);
    TUNNEL tunnel;
    EXPECT_EQ(route.GetTunnel(&tunnel, -1), 0); // no current tunnel yet
    route.SetCurrentTunnel(1);
    ASSERT_EQ(route.GetTunnel(&tunnel, -1), 1);
    EXPECT_EQ(double{tunnel.Mile}, 200.0);
    // The tunnel grows from 200-300 to 200-350, so 340 is found only if SetTunnel stored the new
    // length.
    tunnel.Length = 150;
    EXPECT_EQ(route.SetTunnel(tunnel, -1, -1), 1);
    EXPECT_EQ(route.FindTunnelByChainage(340), 1);

    TUNNEL_POINT feature{};
    std::strncpy(feature.Name, "crown", sizeof feature.Name);
    feature.x = 5;
    route.AddRecord(RK_TUNNEL_POINTS, feature, 1);
    TUNNEL_POINT read{};
    ASSERT_EQ(route.GetTunnelPoint(&read, 0), 1); // the current tunnel's
    EXPECT_EQ(double{read.x}, 5.0);

    // An address is the stored image: a scrambled record written there reads back.
    route.AddRecord(RK_TUNNEL_SECTIONS, TUNNEL_SECTION{}, 1);
    route.AddRecord(RK_TUNNEL_MILES, ChangePointAt(210, 1, 0), 1);
    route.AddRecord(RK_TUNNEL_OFFSETS, OffsetPoint(210, 1, 0.5f), 1);
    TUNNEL_SECTION section{};
    section.Slope = 1.5;
    section.nWaTemplate = 3;
    // Scrambling works in place: from here on section holds the stored form, and GetTunnelSection
    // has to undo it.
    route.ScrambleRecord(reinterpret_cast<char*>(&section), RK_TUNNEL_SECTIONS, -1);
    ASSERT_NE(route.GetTunnelSectionAddress(0, 1), nullptr);
    std::memcpy(route.GetTunnelSectionAddress(0, 1), &section, sizeof section);
    TUNNEL_SECTION back;
    ASSERT_EQ(route.GetTunnelSection(&back, 0, 1), 1);
    EXPECT_EQ(double{back.Slope}, 1.5);
    EXPECT_EQ(back.nWaTemplate, 3);
    back.UpperBench = 2;
    EXPECT_EQ(route.SetTunnelSection(back, 0, -1, -1), 1);
    ASSERT_EQ(route.GetTunnelSection(&back, 0, 1), 1);
    EXPECT_EQ(double{back.UpperBench}, 2.0);

    // The argument order differs: the mile version takes the entry and then the tunnel, the point
    // and offset versions take the tunnel first. So (0, 1) is tunnel 1's first mile, (1, 0) its
    // first offset, and (1, 1) an offset it does not have.
    EXPECT_NE(route.GetTunnelMileAddress(0, 1), nullptr);
    EXPECT_NE(route.GetTunnelPointAddress(-1, 0), nullptr);
    EXPECT_NE(route.GetTunnelOffsetAddress(1, 0), nullptr);
    EXPECT_EQ(route.GetTunnelMileAddress(0, 0), nullptr);
    EXPECT_EQ(route.GetTunnelOffsetAddress(1, 1), nullptr);
    EXPECT_EQ(route.GetTunnelPointAddress(5, 0), nullptr);
    TUNNEL_MILE mile;
    // The 9 shows that a failed read overwrites the output record instead of leaving it alone.
    mile.Mile = 9;
    EXPECT_EQ(route.GetTunnelMile(&mile, 3, 1), 0);
    EXPECT_EQ(double{mile.Mile}, 0.0); // zero-filled
}

TEST(Tunnel, TemplatesAreFoundByNameTypeAndOrdinal) {
    CRoute route(nullptr);
    AddTemplate(route, "A", 5, {}, TL_EXCAVATION);
    AddTemplate(route, "B", 5, {}, TL_PRIMARY_SUPPORT);
    AddTemplate(route, "A", 5, {}, TL_PRIMARY_SUPPORT);
    AddTemplate(route, "C", 5, {}, TL_PRIMARY_SUPPORT);
    // Indices follow the order of adding across all types, so the A of primary support is 2. The
    // lookup by ordinal counts within one type but returns the same overall index: ordinal 2 of
    // primary support is C at 3, and there is no ordinal 3.
    EXPECT_EQ(route.FindTunnelModelByName("A", TL_PRIMARY_SUPPORT), 2);
    EXPECT_EQ(route.FindTunnelModelByName("A", TL_EXCAVATION), 0);
    EXPECT_EQ(route.FindTunnelModelByName("A", TL_SECONDARY_LINING), -1);
    EXPECT_EQ(route.FindTunnelModelByName("AB", TL_EXCAVATION), -1);
    EXPECT_EQ(route.GetTunnelModelIndexOfType(0, TL_PRIMARY_SUPPORT), 1);
    EXPECT_EQ(route.GetTunnelModelIndexOfType(2, TL_PRIMARY_SUPPORT), 3);
    EXPECT_EQ(route.GetTunnelModelIndexOfType(3, TL_PRIMARY_SUPPORT), -1);
    EXPECT_EQ(route.GetTunnelModelIndexOfType(-1, TL_PRIMARY_SUPPORT), -1);

    TUNNEL_MODEL model;
    ASSERT_EQ(route.GetTunnelModel(&model, 3), 1);
    model.Height = 7;
    EXPECT_EQ(route.SetTunnelModel(model, 3, -1), 1);
    ASSERT_EQ(route.GetTunnelModel(&model, 3), 1);
    EXPECT_EQ(double{model.Height}, 7.0);
}

TEST(Tunnel, ItemsAreStoredAndReadWithinTheirLimits) {
    CRoute route(nullptr);
    const int model = AddTemplate(route, "A", 5, {Item(5e9, -5e9, -3e9, 2e9), Item(1, 2, 7e9, -1)});
    MODEL_ITEM item;
    ASSERT_EQ(route.GetModelItem(&item, 0, model), 1);
    EXPECT_EQ(double{item.dx}, 1e9);
    EXPECT_EQ(double{item.dy}, -5e9); // only cut from above
    // The radius is limited on both sides, so -3e9 becomes -1e9 and keeps its side.
    EXPECT_EQ(double{item.radius}, -1e9);
    EXPECT_EQ(double{item.angle}, 1e9);
    ASSERT_EQ(route.GetModelItem(&item, 1, model), 1);
    EXPECT_EQ(double{item.radius}, 1e9);

    // No radius: a straight of the side the zero's sign gives.
    for (double zero : {0.0, -0.0}) {
        ASSERT_EQ(route.SetModelItem(0, model, -1, Item(1, 2, zero)), 1);
        ASSERT_EQ(route.GetModelItem(&item, 0, model), 1);
        // copysign reads the sign bit, which a comparison with zero would miss: -0.0 has to come
        // back as -1e9.
        EXPECT_EQ(double{item.radius}, std::copysign(1e9, zero));
    }
    // Only items 0 and 1 exist; setting the next index does not append.
    EXPECT_EQ(route.SetModelItem(2, model, -1, Item(1, 2, 3)), 0);
}

TEST(Tunnel, ItemsAreCountedAndOrderedBySide) {
    CRoute route(nullptr);
    // [R1, L1, R2, L2], told apart by their dx.
    const int model =
        AddTemplate(route, "A", 5, {Item(1, 0, 5), Item(2, 0, -5), Item(3, 0, 1e9), Item(4, 0, -1e9)});
    auto dxs = [&] {
        std::vector<double> order;
        for (int i = 0; i < route.GetRecordCount(RK_MODEL_ITEMS, model); ++i) {
            MODEL_ITEM item;
            route.GetModelItem(&item, i, model);
            order.push_back(item.dx);
        }
        return order;
    };
    // A negative radius puts an item on side 1, a positive one on side 2. Ordinals count from 0
    // within a side, but the result is the position in the whole list.
    EXPECT_EQ(route.GetSideModelItemIndex(1, model, 1), 3);
    EXPECT_EQ(route.GetSideModelItemIndex(1, model, 2), 2);
    EXPECT_EQ(route.GetSideModelItemIndex(2, model, 2), -1);
    MODEL_ITEM item;
    ASSERT_EQ(route.GetSideModelItem(&item, 0, model, 1), 1);
    EXPECT_EQ(double{item.dx}, 2.0);

    // Side 1 moves to the front and the order within each side is kept. A second call finds
    // nothing to move and returns 0, as does a template that does not exist.
    EXPECT_EQ(route.OrderModelItemsBySide(model), 2);
    EXPECT_EQ(dxs(), (std::vector<double>{2, 4, 1, 3}));
    EXPECT_EQ(route.OrderModelItemsBySide(model), 0);
    EXPECT_EQ(dxs(), (std::vector<double>{2, 4, 1, 3}));
    EXPECT_EQ(route.OrderModelItemsBySide(model + 1), 0);
}

} // namespace
