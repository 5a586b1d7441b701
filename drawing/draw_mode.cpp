/*
 * Sorts each drawing mode into the list set the view shows with it, as a plain switch without
 * state of its own. A mode that is not listed falls to the default and gets the plan list.
 */
#include "drawing/draw_mode.h"

namespace ondrava {

int DrawListSetForMode(int mode, int current) {
    switch (mode) {
    case DM_CLEAR_PLAN:
    case DM_CLEAR_DETAIL:
        // A view at 2 stays at 2 through a clear.
        return current;
    case DM_CONTROL_POINTS:
    case DM_STRUCTURES:
    case DM_BRIDGE_PLAN:
    case DM_BRIDGE_ITEM_UPDATE:
    case DM_BRIDGE_ITEM_DELETE:
    case DM_BRIDGE_ITEM_INSERT:
        // The item edits share the set of DM_BRIDGE_PLAN, so the plan stays visible under the
        // detail list they change.
        return 3;
    case DM_PROFILE:
    case DM_TUNNEL_POINTS:
    case DM_TUNNEL_TEMPLATE_CHANGE:
    case DM_TUNNEL_OFFSET_CHANGE:
    case DM_TUNNEL_EXCAVATION:
    case DM_TUNNEL_PRIMARY:
    case DM_TUNNEL_LINING:
    case DM_PIER_TEMPLATE:
    case DM_TUNNEL_SECTIONS:
    case DM_CROSS_SECTIONS:
    case DM_SUBGRADE:
    case DM_TRANSECT:
    case DM_SLOPES:
    case DM_SLOPE_FACTORS:
    case DM_CROSS_SECTION:
    case DM_SUPERELEVATION:
    case DM_NET_STATIONS:
    case DM_NET_AZIMUTHS:
    case DM_NET_TRAVERSES:
    case DM_NET_TRIANGLES:
    case DM_NET_AZIMUTH_CLOSURES:
    case DM_NET_LEVEL_CLOSURES:
    case DM_TUNNEL_MEASURED:
    case DM_SECTION_MEASURED:
    case DM_TUNNEL_SECTION:
        return 2;
    default: // DM_PLAN and every mode without a drawing
        return 1;
    }
}

} // namespace ondrava
