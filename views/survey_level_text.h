#pragma once
// The cell texts of the levelling pages of the data grid: the field book of a section, the height
// differences and heights of a height adjustment, its route and loop closures, and the forward/back
// pairs of the levelling sections. Plain C++ (no Qt): the page fillers put these texts into the grid
// as they come, and tests read them without a grid.
//
// Every text takes the engine as it stands: unadjusted, empty, with indexes outside its tables or
// with non-finite values. A number that is not finite shows as an empty text, an index outside a
// table as an empty name; whole numbers computed from doubles saturate at the int range.
// Names are GBK, as the engines hold them.

#include "adjust/level_adjust.h"

#include <cstdint>
#include <string>

class CLevelNetwork;

namespace ondrava {

// A field-book reading (0.00001 m) in the unit the book shows: with the reading-unit switch
// "%8.2f" of reading / 100 + 0.001, else "%d" of reading / 100 (integer division).
std::string LevelBookReading(std::int32_t reading, bool twoDecimals);

// One floating-point value under a printf conversion ("%8.4f"), a value that shows as zero without a
// minus sign; empty when the value is not finite.
std::string FiniteNumber(const char* format, double value);

// A number of stations that a double carries (1 / weight, a closure length / 1000): "%d" of the
// nearest whole number, since 1 / (1 / N) need not come back as N exactly; empty when not finite.
std::string StationCountText(double stations);

// The engine's results count as computed: Adjust succeeded on at least one observation.
bool HeightAdjustmentComputed(const CLevelAdjust& engine);

// A height-difference observation of a height adjustment (its row on the height results pages).
struct HeightResultCells {
    std::string from, to;
    std::string length;   // 1 / weight: "%d" stations (StationCountText) or "%8.2f" km
    std::string observed; // "%8.4f" m
    // Only when the adjustment is computed:
    std::string correction; // residual x 1000, "%6.2f" mm
    std::string adjusted;   // observed + residual, "%8.4f" m
    std::string error;      // sqrt(Qee + Qss - 2 Qse) x sigma0 x 1000, "%6.2f" mm
};
HeightResultCells HeightResultRow(const CLevelAdjust& engine, int observation, bool stationCount);

// A point of a height adjustment: its name, its height "%8.4f" (when computed or a known point, and
// when the height is known at all) and, when computed, sqrt(Qii) x sigma0 x 1000 "%6.2f" mm.
struct PointHeightCells {
    std::string name, height, error;
};
PointHeightCells PointHeightRow(const CLevelAdjust& engine, int point);

// A closure row of a height adjustment: the point names joined by " - "; the length "%6.2f" km, or
// the number of stations; the closure "%6.1f" mm; the limit "%6.1f" mm = c sqrt(length in km) with c
// the closure coefficient of this engine; exceeded when the closure is beyond the limit.
struct LoopClosureCells {
    std::string points, length, closure, limit;
    bool exceeded = false;
};
LoopClosureCells LoopClosureRow(const CLevelAdjust& engine, const LEVEL_CLOSURE_ROW& row, bool stationCount);

// The forward section (start to end of an observation of the levelling network's engine) and the
// back section (end to start) of one observation. A section counts when the network has it and it
// has a length (sight distances). With both: the difference |forward + back| x 1000 and the limit
// (the two lengths in km) x 12 mm at grade 1, else x 20 mm, as "%6.2f/%6.2f"; exceeded when the
// difference is beyond the limit by more than 0.001; the mean (forward - back) / 2. With one, the
// mean is its height difference.
struct LevelPairCells {
    std::string from, to; // the forward direction's names
    bool hasForward = false, hasBack = false;
    std::string forward;    // "%9.4f" m
    std::string back;       // "%8.4f" m
    std::string difference; // "difference/limit", only with both
    std::string mean;       // "%9.4f" m
    bool exceeded = false;
};
LevelPairCells LevelPairRow(const CLevelNetwork& network, int observation);

} // namespace ondrava
