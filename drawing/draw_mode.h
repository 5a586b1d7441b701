#pragma once
// Drawing modes: which drawing belongs to which page, and which display lists the view shows for it.
//
// The document maps its page code (DataKind) to a mode; the generator builds the mode's drawing and
// sets the list set with it: 1 the plan list only, 2 the detail list only, 3 the plan list with the
// detail list over it.

namespace ondrava {

// Modes with a meaning of their own beyond their drawing.
inline constexpr int kDrawClearPlan = -2;   // empties the plan list
inline constexpr int kDrawClearDetail = -1; // empties the detail list
inline constexpr int kDrawPlan = 0;         // the plan list as it is
inline constexpr int kDrawBridgeItemUpdate = 13;
inline constexpr int kDrawBridgeItemDelete = 14;
inline constexpr int kDrawBridgeItemInsert = 15;

// The list set the view starts with.
inline constexpr int kInitialDrawListSet = 1;

// The mode of a page; a code without a drawing of its own passes unchanged (and then shows the plan).
int DrawModeForDataKind(int dataKind);

// The list set a mode's drawing is shown with; `current` for -1 and -2, which keep it.
int DrawListSetForMode(int mode, int current);

// The bridge-item edits change the detail list in place instead of building a new one.
inline bool IsBridgeItemEdit(int mode) {
    return mode == kDrawBridgeItemUpdate || mode == kDrawBridgeItemDelete || mode == kDrawBridgeItemInsert;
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
