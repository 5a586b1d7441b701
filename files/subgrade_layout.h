#pragma once
// The layout of a subgrade design file ("*.ld", DFK_SUBGRADE_DESIGN): record 0 is the file's header,
// records 1 to n define the n plates, then every design station takes n records, one per plate.
//
// The header's text holds the level-marker type and its X the design-line offset of the markers;
// its Y and Z hold the plate count n and the layout mode (their integer parts). A station's plate
// record holds the plate's width (X), cross slope in percent (Y) and height above the design
// elevation (Z); the mode says how the page shows them. The page and the drawing read the header and
// the plates through the functions here, so that both show the same plates in the same places.
//
// The plates of a station are held in one order on either side of the centre line: first the left
// plates, from the centre line outwards, then the right plates, from the first plate whose name begins
// with "右", again from the centre line outwards. A plate's distance from the centre line is the sum of
// its own width and those of the plates of its side before it.

#include "model/records.h"

#include <span>
#include <vector>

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

// The plate definitions, records 1 to n: a plate's name, the chainage prefix and its column shift in
// its text (two prefix characters, then the number of column groups the page moves it on by), its
// standard width (X), slope (Y) and layer thickness (Z).
struct SubgradePlates {
    std::vector<COORDINATE> definitions;
    // The page's column group of each plate, its index plus its shift; -1 for one outside the n groups,
    // which the page does not show (it still lies on the road and counts in the distances).
    std::vector<int> groups;
    // The first right plate; -1 when every plate is a left one.
    int firstRight = -1;

    bool IsRight(int plate) const { return firstRight >= 0 && plate >= firstRight; }
};

SubgradePlates ReadSubgradePlates(std::vector<COORDINATE> definitions);

// Records 1 to n of a record file (CPointFile, or the drawing's copy of one); a record that cannot be
// read counts as zeros.
template <class RecordFile> SubgradePlates ReadSubgradePlates(const RecordFile& file, const SubgradeLayout& layout) {
    std::vector<COORDINATE> definitions(static_cast<std::size_t>(layout.plates));
    for (int i = 0; i < layout.plates; ++i)
        file.GetRecord(&definitions[static_cast<std::size_t>(i)], 1 + i);
    return ReadSubgradePlates(std::move(definitions));
}

// A plate of one design station.
struct SubgradeStationPlate {
    int plate = 0;     // its definition's index
    bool right = false;
    double width = 0;  // X of its record
    double slope = 0;  // Y, percent
    double height = 0; // Z
    double fromCentre = 0; // the distance of its outer edge from the centre line
};

// A station's plates from its n records (one a plate, in the file's order), in that order: the left
// plates from the centre line outwards, then the right ones. Empty when fewer than n records are given.
std::vector<SubgradeStationPlate> ReadSubgradeStation(const SubgradePlates& plates, std::span<const COORDINATE> records);

} // namespace ondrava
