#pragma once
// Drawing modes: which drawing the generator builds, and which display lists the view shows for it.
//
// The document chooses the mode of its page (COndravaPcDoc::RequestGraphRedraw); the grid's
// bridge-item edits and the plan rebuilds set one directly. The generator builds the mode's drawing
// and sets the list set with it: 1 the plan list only, 2 the detail list only, 3 the plan list with
// the detail list over it. A value without a name (a page code the document passes on unmapped) builds
// nothing and shows the plan list; 4 and 30 to 32 are such values.

namespace ondrava {

enum DrawMode : int {
    DM_CLEAR_PLAN = -2,            // empties the plan list
    DM_CLEAR_DETAIL = -1,          // empties the detail list; the document's first step of every request
    DM_PLAN = 0,                   // the plan list as it is (the alignment pages)
    DM_CONTROL_POINTS = 1,         // the control points over the plan
    DM_PROFILE = 2,                // the vertical profile
    DM_STRUCTURES = 3,             // the structures over the plan
    DM_BRIDGE_PLAN = 5,            // every item of the current bridge over the plan
    DM_TUNNEL_POINTS = 6,          // the tunnel's feature points
    DM_TUNNEL_TEMPLATE_CHANGE = 7, // the tunnel section at a template change point
    DM_TUNNEL_OFFSET_CHANGE = 8,   // the tunnel section at a centre-line offset change point
    DM_TUNNEL_EXCAVATION = 9,      // a tunnel template of the excavation line
    DM_TUNNEL_PRIMARY = 10,        // ... of the primary support
    DM_TUNNEL_LINING = 11,         // ... of the lining
    DM_PIER_TEMPLATE = 12,         // a pier template
    DM_BRIDGE_ITEM_UPDATE = 13,    // one bridge item drawn again in the detail list, in place
    DM_BRIDGE_ITEM_DELETE = 14,    // one bridge item taken out of the detail list, in place
    DM_BRIDGE_ITEM_INSERT = 15,    // the tags of the later bridge items moved up, in place
    DM_TUNNEL_SECTIONS = 16,       // every section of the tunnel section file
    DM_CROSS_SECTIONS = 17,        // every section of the cross-section file
    DM_SUBGRADE = 18,              // the subgrade sections of the record file
    DM_TRANSECT = 19,              // the standard cross section, at no station
    DM_SLOPES = 20,                // the cross section with its side slopes at the station
    DM_SLOPE_FACTORS = 21,         // the steps of a side-slope template
    DM_CROSS_SECTION = 22,         // the cross section at the station
    DM_SUPERELEVATION = 23,        // the superelevation diagram, or the cross section when it is off
    DM_NET_STATIONS = 24,          // the control network with its stations
    DM_NET_AZIMUTHS = 25,          // ... with its azimuths
    DM_NET_TRAVERSES = 26,         // ... with its traverse closures
    DM_NET_TRIANGLES = 27,         // ... with its triangle closures
    DM_NET_AZIMUTH_CLOSURES = 28,  // ... with its azimuth closures
    DM_NET_LEVEL_CLOSURES = 29,    // ... with its levelling loop closures
    DM_TUNNEL_MEASURED = 33,       // one section of the tunnel section file
    DM_SECTION_MEASURED = 34,      // one section of the cross-section file
    DM_TUNNEL_SECTION = 35,        // the design tunnel section at the station
};

// The list set the view starts with.
inline constexpr int kInitialDrawListSet = 1;

// The list set a mode's drawing is shown with; `current` for DM_CLEAR_PLAN and DM_CLEAR_DETAIL,
// which keep it.
int DrawListSetForMode(int mode, int current);

// The bridge-item edits change the detail list in place instead of building a new one.
inline bool IsBridgeItemEdit(int mode) {
    return mode == DM_BRIDGE_ITEM_UPDATE || mode == DM_BRIDGE_ITEM_DELETE || mode == DM_BRIDGE_ITEM_INSERT;
}

// The generator's notices to the drawing view (the view's WM_GRAPH_NOTIFY, WM_USER + 8), as wParam and
// lParam: (0, state) when GraphState changes to 1 building, 0 idle or 2 built; (15, 0) take the new
// drawing; (514, 0) the view's own notice that an interactive zoom or pan ended.
inline constexpr int kWmGraphNotify = 0x408;
inline constexpr int kNoticeState = 0;
inline constexpr int kNoticeTakeDrawing = 15;
inline constexpr int kNoticeInteractionEnded = 514;

inline constexpr int kGraphIdle = 0;
inline constexpr int kGraphBuilding = 1;
inline constexpr int kGraphBuilt = 2;

} // namespace ondrava
