// Any record values go through the structure, bridge and tunnel computations without a crash, a hang
// or an undefined conversion: NaN and huge numbers, template and model indices out of range, zero
// chords, empty lists, unsorted change points, unknown types and layers.
//
// Input: a header byte (bit 0 an arc route instead of a straight, bits 1-4 the route's flags, bits
// 5-7 the current bridge and tunnel), then records, each a kind byte, for the sub-list kinds one
// owner byte (two for axis entries: bridge and model), and the plain image of that kind. The last 32
// bytes, when there are that many, are also read as two raw chainages, an offset and a ratio.

#include "fuzz/route_records.h"
#include "model/route.h"
#include "model/tunnel_contour.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Ends the axis-entry loop in QueryBridges, which asks for no entry count and otherwise runs until
// GetBridgeAxis fails.
constexpr int kMostRecordsOfAKind = ondrava::fuzz::kMostStructureRecordsOfAKind;

// Aborting turns a broken expectation into a crash the fuzzer reports, also in builds where assert
// is compiled out.
void Check(bool condition) {
    if (!condition) std::abort();
}

// Puts one 1000 long element on the route before any record is read, so even a header alone gives
// the queries a line. Header 0xB5, for example, gives an arc (bit 0), flags 10 (bits 1-4) and 5
// for the current structures (bits 5-7).
void BuildRoute(CRoute& route, ondrava::fuzz::Reader& in) {
    std::uint8_t header = 0;
    in.Take(&header, 1);
    ROAD_ELEMENT element{};
    std::memcpy(element.Name, "QD", 3);
    element.Length = 1000;
    if (header & 1) element.StartRadius = element.EndRadius = -250;
    route.AddRecord(RK_SECTIONS, element);
    route.flags = (header >> 1) & 0x0F;
    while (!in.AtEnd()) {
        std::uint8_t selector = 0;
        in.Take(&selector, 1);
        // A refused record ends the build: the records added before it stay, but
        // SetCurrentStructures is not reached, so header bits 5-7 count only when the loop uses up
        // the input.
        if (!ondrava::fuzz::TakeStructureRecord(route, in, selector)) return;
    }
    ondrava::fuzz::SetCurrentStructures(route, header >> 5);
}

// The index runs from -1 to the count itself, one past each end of the list; the other queries
// below do the same.
void QueryStructures(const CRoute& route) {
    for (int i = -1; i <= route.GetRecordCount(RK_CONSTRUCTS); ++i) {
        CONSTRUCT construct{};
        const bool read = route.GetConstruct(&construct, i) == 1;
        if (read) Check(construct.Type <= CT_REVERSE_RIGHT_CONE);
        for (int point = -1; point <= 12; ++point) {
            COORDINATE out;
            // The call must hand back the address it was given even for an index or point out of
            // range.
            Check(route.ComputeConstructPoint(&out, i, point) == &out);
            if (!read) continue;
            // The raw record too, whatever its type and division count.
            route.ComputeConeSlopePoint(&out, construct, point);
            route.ComputeWingWallPoint(&out, construct, point);
        }
    }
}

void QueryBridges(const CRoute& route, const double (&chainages)[6]) {
    for (double chainage : chainages) {
        const int found = route.FindBridgeByChainage(chainage);
        Check(found >= -1 && found < route.GetRecordCount(RK_BRIDGES));
    }
    for (int bridge = -1; bridge <= route.GetRecordCount(RK_BRIDGES); ++bridge) {
        BRIDGE_MODEL model;
        route.FindBridgeModelByName(&model, bridge, "");
        const int items = route.GetRecordCount(RK_BRIDGE_ITEMS, bridge);
        for (int item = -1; item <= items; ++item) {
            COORDINATE out;
            const int placed = route.ComputeBridgeItemPoint(&out, bridge, item, 0.001);
            Check(placed == 0 || placed == 1);
            route.ComputeBridgeItemOffsetPoint(&out, bridge, item, 0.001);
            route.ComputeCurrentBridgeItemOffsetPoint(0.001, &out, item);
            BRIDGE_ITEM pier;
            // The three calls above have already been made with the item indices outside the list;
            // from here on the item's Model is needed to find the axis entries.
            if (!route.GetBridgeItem(&pier, bridge, item)) continue;
            BRIDGE_AXIS axis;
            for (int entry = -1; entry <= kMostRecordsOfAKind; ++entry) {
                const int result = route.ComputeBridgeAxisCoordinate(&out, bridge, item, entry, 0.001);
                Check(result == 0 || result == 1);
                // `out` still holds what the earlier calls left in it, so this fails if a refusal
                // does not clear the coordinates.
                if (result == 0) Check(out.X == 0 && out.Y == 0 && out.Z == 0);
                // Tested after the computation, so the first missing entry is asked for once as
                // well: with two entries the loop tries -1, 0, 1 and 2, then stops.
                if (entry >= 0 && !route.GetBridgeAxis(&axis, bridge, pier.Model, entry)) break;
            }
        }
    }
}

void CheckBreak(const COORDINATE& out) {
    // strnlen returns the full array size when it finds no terminator, so the name must end inside
    // its array.
    Check(strnlen(out.Name, sizeof out.Name) < sizeof out.Name);
}

// Changes the caller's contour: it is queried as built, then completed in place, and only the
// completed form is offset.
void QueryContour(const CRoute& route, TUNNEL_CONTOUR& contour, double offset, double thickness) {
    for (double height : {0.0, 3.0, -1.0, offset}) {
        COORDINATE out;
        Check(ondrava::ComputeContourPointBreak(&out, &contour, offset, height) == 1);
        CheckBreak(out);
    }
    for (const MODEL_ITEM& item : contour.items) {
        // GetContourItemAzimuth gets a copy, so the contour reaches CompleteContourItems as it was
        // built.
        MODEL_ITEM copy = item;
        ondrava::GetContourItemAzimuth(&copy, 90);
    }
    ondrava::CompleteContourItems(&contour);
    for (double t : {0.0005, 0.3, -6.0, thickness}) {
        // Each thickness starts from a fresh copy, so the offsets do not add up.
        TUNNEL_CONTOUR grown = contour;
        ondrava::OffsetTunnelContour(&grown, t);
        Check(grown.items.size() == contour.items.size());
        COORDINATE out;
        ondrava::ComputeContourPointBreak(&out, &grown, offset, 2.0);
        CheckBreak(out);
    }
    (void)route;
}

// Runs twice for each input, before and after the sorting, so its checks may not rely on the order
// of the records.
void QueryTunnels(const CRoute& route, const double (&chainages)[6], double offset, double ratio) {
    const int tunnels = route.GetRecordCount(RK_TUNNELS);
    for (double chainage : chainages) {
        const int found = route.FindTunnelByChainage(chainage);
        Check(found >= -1 && found < tunnels);
        route.GetTunnelOffsetAtChainage(chainage);
        for (int tunnel = -1; tunnel <= tunnels; ++tunnel)
            route.InterpolateTunnelOffset(chainage, tunnel);
        for (int layer = -1; layer <= 3; ++layer) {
            TUNNEL_CONTOUR contour;
            const int built = route.BuildTunnelContour(chainage, &contour, layer);
            Check(built == 0 || built == 1);
            // A refused contour must be empty, and it still goes to ComputeTunnelPointBreak below,
            // which covers the case without items.
            if (built == 0) Check(contour.items.empty());
            if (layer < 0 || layer > 2) Check(built == 0);
            COORDINATE out;
            route.ComputeTunnelPointBreak(&out, &contour, offset, 100.0, chainage);
            CheckBreak(out);
            // Only layer 0 goes on to the contour queries, where the raw ratio serves as the
            // thickness.
            if (built == 1 && layer == 0) QueryContour(route, contour, offset, ratio);
        }
    }
    const int templates = route.GetRecordCount(RK_TUNNEL_MODELS);
    for (int a = -1; a <= templates; ++a) {
        for (int side : {1, 2}) {
            const int index = route.GetSideModelItemIndex(1, a, side);
            Check(index >= -1 && index < route.GetRecordCount(RK_MODEL_ITEMS, a));
        }
        for (int b = -1; b <= templates; ++b) {
            for (double r : {0.0, 0.25, 1.0, ratio}) {
                TUNNEL_CONTOUR contour;
                // The blend may refuse an index or a ratio, but must then leave no items behind.
                if (route.BlendTunnelModels(&contour, a, b, r) == 0) Check(contour.items.empty());
            }
        }
    }
    for (int type = -1; type <= 3; ++type) {
        route.FindTunnelModelByName("", type);
        route.GetTunnelModelIndexOfType(1, type);
    }
}

// Left items (negative radius) come first, and a second ordering moves nothing.
void CheckOrderedBySide(CRoute& route, int model) {
    route.OrderModelItemsBySide(model);
    bool right = false;
    for (int i = 0; i < route.GetRecordCount(RK_MODEL_ITEMS, model); ++i) {
        MODEL_ITEM item;
        Check(route.GetModelItem(&item, i, model) == 1);
        const bool left = item.radius < 0;
        // Once a right item has been seen, no left one may follow: radii -3, 5 pass, while 5, -3
        // abort at the second item. Zero and NaN are not below zero, so they count as right.
        Check(!(left && right));
        right = right || !left;
    }
    // A result of 0 means nothing was moved.
    Check(route.OrderModelItemsBySide(model) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CRoute route(nullptr);
    ondrava::fuzz::Reader in(data, size);
    BuildRoute(route, in);

    double chainages[6] = {-1e9, 0, 150.25, 499.9996, 1e9, 0};
    double offset = -3;
    double ratio = 0.5;
    // These bytes were also read as records. With 40 bytes, the last chainage comes from bytes
    // 8-15, the first from 16-23, the offset from 24-31 and the ratio from 32-39. memcpy takes any
    // bit pattern, NaN included, at any alignment.
    if (size >= 32) {
        std::memcpy(&chainages[5], data + size - 32, 8);
        std::memcpy(&chainages[0], data + size - 24, 8);
        std::memcpy(&offset, data + size - 16, 8);
        std::memcpy(&ratio, data + size - 8, 8);
    }

    QueryStructures(route);
    QueryBridges(route, chainages);
    QueryTunnels(route, chainages, offset, ratio);

    // Sorted and ordered, the same queries again.
    for (int tunnel = -1; tunnel <= route.GetRecordCount(RK_TUNNELS); ++tunnel) {
        for (int result : {route.SortTunnelSections(tunnel), route.SortTunnelMiles(tunnel),
                           route.SortTunnelOffsets(tunnel)})
            Check(result == 0 || result == 1);
    }
    // Only existing models here, unlike the sorts above, which are also given an index past each
    // end.
    for (int model = 0; model < route.GetRecordCount(RK_TUNNEL_MODELS); ++model)
        CheckOrderedBySide(route, model);
    QueryTunnels(route, chainages, offset, ratio);
    return 0;
}
