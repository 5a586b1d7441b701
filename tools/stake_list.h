#pragma once
// Stake lists: (chainage, offset) pairs along the current route between two chainages at a regular
// interval, the offset measured from a baseline: the design line, the left or right edge of the
// formation, or the outer edge of one template plate. The stakes step as the station table does
// (CRoute::StepChainage, stopping at chain and element points, whole stakes optional), the end is
// always a stake, and each carries its plain station text. A list can be saved as measured
// cross sections, one empty section per stake.

#include "model/measured_section.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CRoute;

namespace ondrava {

// The baseline choices: these three, then the route's plates in template order.
inline constexpr int kBaselineDesignLine = 0;
inline constexpr int kBaselineLeftEdge = 1;
inline constexpr int kBaselineRightEdge = 2;
inline constexpr int kBaselineFirstPlate = 3;

// An interval below this (zero, negative, or one the step cannot move by) becomes kDefaultStakeInterval.
inline constexpr double kSmallestStakeInterval = 0.001;
inline constexpr double kDefaultStakeInterval = 20.0;

struct StakeListRequest {
    double from = 0.0; // continuous chainages, either way round
    double to = 0.0;
    double interval = kDefaultStakeInterval;
    bool wholeStakes = true; // snap to whole multiples of the interval in stations
    double offset = 0.0;     // from the baseline, left negative
    int baseline = kBaselineDesignLine;
};

struct Stake {
    double chainage = 0.0;
    double offset = 0.0; // from the centre line, left negative
    std::string text;    // the plain station text, at most 24 bytes
};

// The baseline combo's entries, UTF-8: "平面设计线", "左边线", "右边线", then per plate "左-name" for
// a plate on the left (side 1) and "右-name" for any other, as the offset rule takes the side.
std::vector<std::string> StakeBaselineNames(const CRoute& route);

// The offset from the centre line of a stake at `chainage` for `offset` from the baseline: the edges
// and plates with their widths at the chainage, widening included; a plate is measured to its outer
// edge (the widths of its side's plates up to it). A plate that does not exist counts 0 wide.
double StakeOffset(const CRoute& route, int baseline, double offset, double chainage);

// The stakes from the smaller chainage to the larger, at most maxStakes of them. None when the
// chainages lie within 0.001 of each other, or a chainage, the interval or the offset is not finite,
// or a chainage is too large to show. The list ends when a step makes no progress or passes the end.
std::vector<Stake> GenerateStakeList(const CRoute& route, const StakeListRequest& request, std::size_t maxStakes);

// The same list into `stakes`, emptied first. Its storage is kept: a list rebuilt into the same vector
// (a million stakes take some 50 MB) reuses the memory it had instead of taking new pages each time.
void GenerateStakeList(const CRoute& route, const StakeListRequest& request, std::size_t maxStakes,
                       std::vector<Stake>& stakes);

// The empty measured section of a stake given by its station text (GBK) as typed: its chainage, the
// route's name and the station text with the route's prefix.
MEASURED_SECTION StakeSection(const CRoute& route, std::string_view text);

} // namespace ondrava
