#pragma once
// The layout of a subgrade design file ("*.ld", DFK_SUBGRADE_DESIGN): record 0 is the file's header,
// records 1 to n define the n plates, then every design station takes n records, one per plate.
//
// The header's text holds the level-marker type and its X the design-line offset of the markers;
// its Y and Z hold the plate count n and the layout mode (their integer parts). A station's plate
// record holds the plate's width (X), cross slope in percent (Y) and height above the design
// elevation (Z); the mode says how the page shows them. The page and the drawing read the header
// through this one function.

#include "model/records.h"

namespace ondrava {

struct SubgradeLayout {
    int plates = 0;                // n
    int mode = 0;
    int markerType = 0;            // the integer in the header's text
    double designLineOffset = 0.0; // the header's X
};

// The plate count a file may declare: a station of more plates than this is no design section.
inline constexpr int kMaxSubgradePlates = 1000;

// The layout from the header record of a file of `recordCount` records (its fixed slot count when
// it has one). False, with a zeroed layout, when the file does not fit it: n outside 1 to
// kMaxSubgradePlates, a Y or Z that is no finite number, or fewer than 1 + n records.
bool ReadSubgradeLayout(const COORDINATE& header, int recordCount, SubgradeLayout* layout);

// Modes 2 and 3 show each plate's own width; the others the running sum of the widths, the
// distance from the centre line, started again on the first right plate.
inline bool SubgradeWidthsAreOwn(int mode) { return mode == 2 || mode == 3; }
// Modes 1 and 3 show a plate's height as an elevation, the station's design elevation plus Z; the
// others Z itself.
inline bool SubgradeHeightsAreRelative(int mode) { return mode == 1 || mode == 3; }

} // namespace ondrava
