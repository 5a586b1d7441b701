// Any route goes through every drawing builder, on a snapshot of the route, without a crash, a hang,
// an unbounded allocation or an undefined conversion: NaN and huge values, runs out of range, missing
// templates, models and tunnels, unknown types, record indices and stations anywhere.
//
// Input: the page's values (the record index, 4 bytes; the station, 8; the superelevation switch, 1;
// the profile exaggeration, 4; the plan's stake interval, 4; a switch byte: bits 0-1 the carriageway
// edges, bit 2 the plan's stakes, bits 3-5 the current bridge and tunnel, bits 6-7 the section
// option), then a route: the section header and records, each a kind byte whose bit 7 picks a
// structure record and whose other bits its kind, then the record as the route readers take it.

#include "drawing/draw_mode.h"
#include "drawing/graph_build.h"
#include "drawing/graph_data.h"
#include "drawing/graph_request.h"
#include "fuzz/route_records.h"
#include "model/route.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

using namespace ondrava;

// The sampled vertices one build may draw here.
constexpr double kVertexBudget = 20'000;

void Check(bool condition) {
    if (!condition) std::abort();
}

GraphRequest ReadRequest(fuzz::Reader& in, std::uint8_t& switches) {
    GraphRequest request;
    std::int8_t superelevation = 0;
    in.Take(&request.recordIndex, sizeof request.recordIndex);
    in.Take(&request.station, sizeof request.station);
    in.Take(&superelevation, 1);
    in.Take(&request.profileExaggeration, sizeof request.profileExaggeration);
    in.Take(&request.planSetting3, sizeof request.planSetting3);
    in.Take(&switches, 1);
    request.superelevationSwitch = superelevation;
    request.planSwitch1 = switches & 3;
    request.planSwitch2 = (switches >> 2) & 1;
    request.sectionOption = switches >> 6;
    return request;
}

void BuildRoute(CRoute& route, fuzz::Reader& in, std::uint8_t switches) {
    fuzz::ReadSectionHeader(route, in);
    while (!in.AtEnd()) {
        std::uint8_t selector = 0;
        in.Take(&selector, 1);
        const bool taken = (selector & 0x80) ? fuzz::TakeStructureRecord(route, in, selector & 0x7F)
                                             : fuzz::TakeSectionRecord(route, in, selector);
        if (!taken) break;
    }
    fuzz::SetCurrentStructures(route, switches >> 3);
}

// The list's box is read whole, whatever the builder put in it.
void CheckList(const CGraphData& list) {
    double box[4] = {0, 0, 0, 0};
    list.GetExtent(&box[0], &box[1], &box[2], &box[3]);
    Check(list.EntityCount() >= 0);
}

// One build of `mode` into `list`, on `frozen`'s copy of the route, never cancelled. The builders only
// read the route, so one copy serves every mode: a copy of a few hundred records for each of some
// forty modes would be most of the work.
int Build(const GraphSnapshot& frozen, int mode, CGraphData& list, const GraphBuilders& builders) {
    GraphRequest values = frozen.values;
    values.currentRoute = frozen.routeCopy.get();
    const GraphSnapshot snapshot = LiveGraphRequest(values, mode);
    GraphBuild build{snapshot, list, CancelToken()};
    // A sampled line of a million vertices shows nothing a short one does not; the budget's end is
    // reached all the sooner.
    build.sampledVertices = GraphBuild::kSampledVertexBudget - kVertexBudget;
    const int result = mode == DM_PLAN ? builders.plan(build) : BuildDrawing(build, builders);
    Check(result != 1);
    CheckList(list);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Reader in(data, size);
    std::uint8_t switches = 0;
    GraphRequest request = ReadRequest(in, switches);
    CRoute route(nullptr);
    BuildRoute(route, in, switches);
    request.currentRoute = &route;

    static const GraphBuilders builders = GraphBuilders::Standard();
    const std::unique_ptr<GraphSnapshot> frozen = FreezeGraphRequest(request, DM_PLAN, 1);
    Check(frozen != nullptr && frozen->route != nullptr && frozen->route != &route);
    for (int mode = DM_CLEAR_PLAN; mode <= DM_TUNNEL_SECTION; ++mode) {
        if (IsBridgeItemEdit(mode)) continue;
        CGraphData list;
        Build(*frozen, mode, list, builders);
    }
    // The bridge-item edits change a drawn bridge in place.
    CGraphData bridge;
    Build(*frozen, DM_BRIDGE_PLAN, bridge, builders);
    for (int mode : {DM_BRIDGE_ITEM_UPDATE, DM_BRIDGE_ITEM_INSERT, DM_BRIDGE_ITEM_DELETE})
        Build(*frozen, mode, bridge, builders);
    return 0;
}
