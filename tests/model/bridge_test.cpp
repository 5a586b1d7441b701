#include "model/geometry.h"
#include "model/route.h"
#include "tests/model/section_fixture.h"
#include "tests/model/structure_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using namespace ondrava;
using namespace ondrava::test;

constexpr double kDeg = kPi / 180.0;

BRIDGE Bridge(const char* name, double mile, double length, int type = 0, double offset = 0) {
    BRIDGE bridge{};
    std::strncpy(bridge.Name, name, sizeof bridge.Name);
    bridge.Mile = mile;
    bridge.Length = length;
    bridge.Type = type;
    bridge.Offset = offset;
    return bridge;
}

BRIDGE_ITEM Pier(double mile, double angle = 90, double distance = 0, int type = 0, int model = 0) {
    BRIDGE_ITEM item{};
    std::strncpy(item.Name, "P", sizeof item.Name);
    item.Mile = mile;
    item.Angle = angle;
    item.Distance = distance;
    item.Type = static_cast<std::uint16_t>(type);
    item.Model = static_cast<std::uint16_t>(model);
    return item;
}

BRIDGE_MODEL Model(const char* name, int type) {
    BRIDGE_MODEL model{};
    std::strncpy(model.Name, name, sizeof model.Name);
    model.Type = type;
    return model;
}

BRIDGE_AXIS Axis(double dx, double dy) {
    BRIDGE_AXIS axis{};
    std::strncpy(axis.Name, "Z1", sizeof axis.Name);
    axis.dx = dx;
    axis.dy = dy;
    return axis;
}

// Appends an axis entry to model `model` of bridge `bridge` (axis lists hang under the current
// bridge's models).
void AddAxis(CRoute& route, int bridge, int model, BRIDGE_AXIS axis) {
    const int current = route.CurrentBridge();
    route.SetCurrentBridge(bridge);
    route.AddRecord(RK_BRIDGE_AXES, axis, model);
    route.SetCurrentBridge(current);
}

TEST(Bridge, FoundByChainageWithinItsAsymmetricWindow) {
    CRoute route(nullptr);
    route.AddRecord(RK_BRIDGES, Bridge("A", 100, 50));
    route.AddRecord(RK_BRIDGES, Bridge("B", 140, 100));
    const struct {
        double chainage;
        int bridge;
    } cases[] = {
        {99.9996, 0},  {149.9994, 0}, {99.9994, -1},  {145, 0}, // the first of two overlapping wins
        {149.9996, 1}, {239.9994, 1}, {239.9996, -1}, {NAN, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(route.FindBridgeByChainage(c.chainage), c.bridge) << c.chainage;
    EXPECT_EQ(route.SetCurrentBridge(5), 1);
    EXPECT_EQ(route.CurrentBridge(), 1);
}

TEST(Bridge, RecordsOfAnyBridgeAreReachedThroughTheirAccessors) {
    CRoute route(nullptr);
    route.AddRecord(RK_BRIDGES, Bridge("A", 0, 10));
    route.AddRecord(RK_BRIDGES, Bridge("B", 20, 10));
    route.SetCurrentBridge(0);
    route.AddRecord(RK_BRIDGE_MODELS, Model("M0", 0), 1);
    route.AddRecord(RK_BRIDGE_MODELS, Model("M1", 1), 1);
    route.AddRecord(RK_BRIDGE_ITEMS, Pier(25), 1);
    AddAxis(route, 1, 1, Axis(1, 2));

    BRIDGE bridge;
    ASSERT_EQ(route.GetBridge(&bridge, 1), 1);
    EXPECT_EQ(NameOf(bridge.Name, 16), "B");
    EXPECT_EQ(bridge.ItemsSlot, 0u); // a copy of the image only
    EXPECT_EQ(route.GetBridge(&bridge, 2), 0);

    // The axis entries of a bridge that is not the current one.
    BRIDGE_AXIS axis;
    ASSERT_EQ(route.GetBridgeAxis(&axis, 1, 1, 0), 1);
    EXPECT_EQ(double{axis.dy}, 2.0);
    axis.dy = 7;
    EXPECT_EQ(route.SetBridgeAxis(axis, 1, 1, 0, -1), 1);
    ASSERT_EQ(route.GetBridgeAxis(&axis, 1, 1, 0), 1);
    EXPECT_EQ(double{axis.dy}, 7.0);
    EXPECT_EQ(route.GetBridgeAxis(&axis, 1, 0, 0), 0); // model 0 has no entries
    EXPECT_EQ(route.GetBridgeAxis(&axis, 1, 2, 0), 0); // no model 2
    EXPECT_EQ(route.GetBridgeAxis(&axis, 0, 1, 0), 0); // bridge 0 has no models
    EXPECT_EQ(route.SetBridgeAxis(axis, 1, 1, 1, -1), 0);
    route.SetCurrentBridge(1);
    EXPECT_EQ(route.GetBridgeAxis(&axis, -1, 1, 0), 1); // negative: the current bridge

    BRIDGE_MODEL model;
    ASSERT_EQ(route.FindBridgeModelByName(&model, 1, "M1"), 1);
    EXPECT_EQ(model.Type, 1);
    EXPECT_EQ(route.FindBridgeModelByName(&model, 1, "M"), 0);
    EXPECT_EQ(route.FindBridgeModelByName(&model, 0, "M1"), 0);
    ASSERT_EQ(route.GetBridgeModel(&model, 0x10001), 1); // an unsigned 16-bit index of the current bridge
    EXPECT_EQ(NameOf(model.Name, 16), "M1");
    model.Type = 0;
    EXPECT_EQ(route.SetBridgeModel(1, 1, -1, model), 1);
    ASSERT_EQ(route.GetBridgeModelOfBridge(&model, 1, 1), 1);
    EXPECT_EQ(model.Type, 0);

    BRIDGE_ITEM item;
    ASSERT_EQ(route.GetBridgeItem(&item, -1, 0), 1);
    EXPECT_EQ(double{item.Mile}, 25.0);
    item.Mile = 26;
    EXPECT_EQ(route.SetBridgeItem(item, 1, 0, -1), 1);
    ASSERT_EQ(route.GetBridgeItem(&item, 1, 0), 1);
    EXPECT_EQ(double{item.Mile}, 26.0);
    EXPECT_EQ(route.GetBridgeItem(&item, 0, 0), 0);
    EXPECT_EQ(double{item.Mile}, 0.0); // zero-filled
}

// A straight route north from (0, 0), the bridge's design line 1.5 m right of it, one item at 120
// whose line runs at 60° to the route, 3 m out to its reference point.
TEST(Bridge, ItemOffsetAndFoundationPointsOnAStraight) {
    CRoute route(nullptr);
    AddStraightRoute(route);
    AddGradePoint(route, 0, 100);
    AddGradePoint(route, 1000, 110);
    AddPlate(route, {.direction = SS_RIGHT, .wide = 10, .slope = -2, .main = true});
    route.AddRecord(RK_BRIDGES, Bridge("A", 100, 50, 0, 1.5));
    route.SetCurrentBridge(0);
    route.AddRecord(RK_BRIDGE_MODELS, Model("relative", 0));
    route.AddRecord(RK_BRIDGE_MODELS, Model("absolute", 1));
    route.AddRecord(RK_BRIDGE_ITEMS, Pier(120, 60, 3, 0, 0));
    route.AddRecord(RK_BRIDGE_ITEMS, Pier(120, 60, 3, 1, 0));
    route.AddRecord(RK_BRIDGE_ITEMS, Pier(120, 60, 3, 0, 1));
    AddAxis(route, 0, 0, Axis(1, 0));
    AddAxis(route, 0, 1, Axis(500, 7));

    COORDINATE p;
    ASSERT_EQ(route.ComputeBridgeItemPoint(&p, 0, 0, 0.001), 1);
    EXPECT_NEAR(p.X, 120, 1e-9);
    EXPECT_NEAR(p.Y, 1.5, 1e-9);
    const struct {
        int item;
        double x, y;
    } offsets[] = {
        {0, 121.5, 1.5 + 3 * std::sin(60 * kDeg)}, // along the item's line: (121.5, 4.0981)
        {1, 120, 4.5},                             // Type 1: square to the route
    };
    for (const auto& o : offsets) {
        ASSERT_EQ(route.ComputeBridgeItemOffsetPoint(&p, 0, o.item, 0.001), 1);
        EXPECT_NEAR(p.X, o.x, 1e-9) << o.item;
        EXPECT_NEAR(p.Y, o.y, 1e-9) << o.item;
        ASSERT_EQ(route.ComputeCurrentBridgeItemOffsetPoint(0.001, &p, o.item), 1);
        EXPECT_NEAR(p.X, o.x, 1e-9) << o.item;
    }

    // dx = 1 along the item's line, turned by its Angle: (122.3660, 3.5981) from either item, and
    // the design elevation there: 100 + chainage / 100 on the grade line, -2 % across the plate.
    for (int item : {0, 1}) {
        ASSERT_EQ(route.ComputeBridgeAxisCoordinate(&p, 0, item, 0, 0.001), 1);
        const double x = (item == 0 ? 121.5 : 120) + std::cos(30 * kDeg);
        const double y = (item == 0 ? 1.5 + 3 * std::sin(60 * kDeg) : 4.5) - 0.5;
        EXPECT_NEAR(p.X, x, 1e-4) << item;
        EXPECT_NEAR(p.Y, y, 1e-4) << item;
        EXPECT_NEAR(p.Z, 100 + x / 100 - 0.02 * y, 1.5e-4) << item;
    }
    // An absolute model gives its entries as they are.
    ASSERT_EQ(route.ComputeBridgeAxisCoordinate(&p, -1, 2, 0, 0.001), 1);
    EXPECT_EQ(double{p.X}, 500.0);
    EXPECT_EQ(double{p.Y}, 7.0);
    EXPECT_NEAR(p.Z, 105 - 0.14, 1e-4);

    // Missing records, and a point that cannot be projected onto a route without line elements: 0
    // with the point zeroed.
    CRoute unaligned(nullptr);
    unaligned.AddRecord(RK_BRIDGES, Bridge("A", 100, 50));
    unaligned.AddRecord(RK_BRIDGE_MODELS, Model("absolute", 1), 0);
    unaligned.AddRecord(RK_BRIDGE_ITEMS, Pier(120), 0);
    AddAxis(unaligned, 0, 0, Axis(500, 7));
    const struct {
        const CRoute* route;
        int bridge, item, entry;
    } failing[] = {
        {&route, 0, 2, 1}, {&route, 0, 0, 1}, {&route, 0, 3, 0}, {&route, 1, 0, 0}, {&unaligned, 0, 0, 0}};
    for (const auto& f : failing) {
        std::memset(&p, 0x55, sizeof p);
        EXPECT_EQ(f.route->ComputeBridgeAxisCoordinate(&p, f.bridge, f.item, f.entry, 0.001), 0);
        EXPECT_EQ(double{p.X}, 0.0);
        EXPECT_EQ(double{p.Z}, 0.0);
    }
    EXPECT_EQ(route.ComputeBridgeItemPoint(&p, 0, 3, 0.001), 0);
    EXPECT_EQ(route.ComputeBridgeItemOffsetPoint(&p, 1, 0, 0.001), 0);
    EXPECT_EQ(unaligned.ComputeBridgeItemPoint(&p, 0, 0, 0.001), 0);
}

// On an arc of radius 200 (centre (0, 200)) a bridge set out on the route keeps its items R ∓ Offset
// from the centre; one set out straight (Type 1) puts them on the tangent at its middle, their
// chainage distance from the middle point.
TEST(Bridge, ItemsOnACurveFollowTheRouteOrTheMiddleTangent) {
    for (double offset : {2.0, -2.0}) {
        CRoute route(nullptr);
        AddArcRoute(route, 200, 300);
        route.AddRecord(RK_BRIDGES, Bridge("curved", 100, 60, 0, offset));
        route.AddRecord(RK_BRIDGES, Bridge("straight", 100, 60, 1, 0));
        for (int bridge : {0, 1})
            for (double mile : {100.0, 110.0, 150.0, 165.0})
                route.AddRecord(RK_BRIDGE_ITEMS, Pier(mile), bridge);

        const PlanePoint centre{0, 200};
        const double middleAzimuth = 130.0 / 200.0 / kDeg;
        const PlanePoint middle{200 * std::sin(130.0 / 200.0), 200 - 200 * std::cos(130.0 / 200.0)};
        for (int i = 0; i < 4; ++i) {
            COORDINATE p;
            ASSERT_EQ(route.ComputeBridgeItemPoint(&p, 0, i, 0.001), 1);
            EXPECT_NEAR(std::hypot(p.X - centre.x, p.Y - centre.y), 200 - offset, 1e-6);

            BRIDGE_ITEM item;
            route.GetBridgeItem(&item, 1, i);
            ASSERT_EQ(route.ComputeBridgeItemPoint(&p, 1, i, 0.001), 1);
            const double along = (p.X - middle.x) * std::cos(middleAzimuth * kDeg) +
                                 (p.Y - middle.y) * std::sin(middleAzimuth * kDeg);
            const double across = -(p.X - middle.x) * std::sin(middleAzimuth * kDeg) +
                                  (p.Y - middle.y) * std::cos(middleAzimuth * kDeg);
            EXPECT_NEAR(along, item.Mile - 130, 1e-6) << i;
            EXPECT_NEAR(across, 0, 1e-6) << i;
            EXPECT_NEAR(p.Z, middleAzimuth, 1e-9); // the route azimuth at the middle
        }
    }
}

} // namespace
