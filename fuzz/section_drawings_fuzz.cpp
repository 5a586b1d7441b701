// Any route goes through the drawing builders across the line (the cross sections with and without
// their slopes, the superelevation diagram, the slope and pier templates, the tunnel sections and
// templates, the measured sections and the network figures, and the modes no builder knows) without a
// crash, a hang, an unbounded allocation or an undefined conversion: NaN and huge values, runs out of
// range, missing templates, models and tunnels, unknown types, record indices and stations anywhere.
// The builders along the line are the plan_drawings target's, with the same input
// (fuzz/route_drawings.h).

#include "drawing/draw_mode.h"
#include "drawing/graph_data.h"
#include "fuzz/route_drawings.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ondrava;
    const fuzz::DrawingInput input(data, size);
    for (int mode = DM_TUNNEL_TEMPLATE_CHANGE; mode <= DM_TUNNEL_SECTION; ++mode) {
        if (IsBridgeItemEdit(mode)) continue;
        CGraphData list;
        input.Build(mode, list);
    }
    return 0;
}
