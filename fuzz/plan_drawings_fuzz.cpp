// Any route goes through the drawing builders along the line (the plan and its overlays, the control
// points, the profile, the structures, the bridge with its item edits, the tunnel's feature points)
// without a crash, a hang, an unbounded allocation or an undefined conversion: NaN and huge values,
// runs out of range, missing templates, models and tunnels, unknown types, record indices and
// stations anywhere. The cross-section and template builders are the section_drawings target's, with
// the same input (fuzz/route_drawings.h): the two in one drew some forty drawings an input.

#include "drawing/draw_mode.h"
#include "drawing/graph_data.h"
#include "fuzz/route_drawings.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ondrava;
    const fuzz::DrawingInput input(data, size);
    for (int mode = DM_CLEAR_PLAN; mode < DM_TUNNEL_TEMPLATE_CHANGE; ++mode) {
        CGraphData list;
        input.Build(mode, list);
    }
    // The bridge-item edits change a drawn bridge in place.
    CGraphData bridge;
    input.Build(DM_BRIDGE_PLAN, bridge);
    for (int mode : {DM_BRIDGE_ITEM_UPDATE, DM_BRIDGE_ITEM_INSERT, DM_BRIDGE_ITEM_DELETE})
        input.Build(mode, bridge);
    return 0;
}
