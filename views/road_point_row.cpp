/*
 * Computes what the road shows at one position and formats it as grid cells. ComputeRoadPoint
 * gathers the numbers for a chainage and offset, and both row functions format its result. The
 * inverse row first has to find chainage and offset from the measured point, and stops early when
 * that fails.
 */
#include "views/road_point_row.h"

#include "model/geometry.h"
#include "model/route.h"
#include "model/route_project.h"
#include "platform/number_text.h"
#include "platform/text_codec.h"
#include "views/grid_text.h"

#include <cstring>

namespace ondrava {
namespace {

// Square to the road, to the right; a negative offset goes to the left.
constexpr double kSquare = 90.0;
// Without an offset the elevation is the grade line's own.
constexpr double kNoOffset = kNoValue;

QString Number(const char* format, double value) {
    return FormatQ(format, value);
}

} // namespace

RoadPointValues ComputeRoadPoint(const CRoute& route, double chainage, double offset, double tolerance) {
    RoadPointValues v;
    v.chainage = chainage;
    v.offset = offset;
    route.ComputeCoordinate(&v.point, offset, kSquare, chainage, tolerance);
    // Outside the profile the elevations are still filled (from the nearest grade); the page shows
    // them as they come.
    route.ComputeDesignElevation(chainage, kNoOffset, &v.gradeElevation, 0);
    route.ComputeDesignElevation(chainage, offset, &v.elevation, 0);
    // The plate is looked up at the same offset as the elevation, because SubgradeElevation
    // subtracts the thickness of the one from the other.
    route.FindTransectAtOffset(&v.plate, kSquare, true, true, 0, chainage, offset);
    return v;
}

std::array<QString, 10> ForwardRowCells(const CRoute& route, double chainage, double offset,
                                        double tolerance) {
    const RoadPointValues v = ComputeRoadPoint(route, chainage, offset, tolerance);
    std::array<QString, 10> cells;
    cells[1] = AnsiToQString(route.FormatChainage(chainage, 24, true));
    cells[2] = Number("%8.3f", offset);
    cells[3] = Number("%8.4f", v.point.X);
    cells[4] = Number("%8.4f", v.point.Y);
    cells[5] = Number("%8.3f", v.gradeElevation);
    cells[6] = Number("%8.3f", v.plate.Thick);
    cells[7] = Number("%8.3f", v.SubgradeElevation());
    cells[8] = Number("%6.3f%%", v.plate.Slope);
    // Z of the computed point is an azimuth here, not a height, hence the angle format.
    cells[9] = AnsiToQString(FormatDms(v.point.Z));
    return cells;
}

std::array<QString, 12> InverseRowCells(CRouteProject& project, const COORDINATE& point) {
    std::array<QString, 12> cells;
    // At most 13 bytes are looked at, so a name without a terminator does not run on, and the text
    // is then cut to fit 12.
    cells[1] =
        AnsiToQString(std::string(point.Name, GbkFitLength(std::string_view(point.Name, strnlen(point.Name, 13)), 12)));
    cells[2] = Number("%8.4f", point.X);
    cells[3] = Number("%8.4f", point.Y);
    cells[4] = Number("%8.4f", point.Z);
    const CRoute* route = project.GetCurrentRoute();
    if (route == nullptr) return cells;
    double chainage = 0.0;
    double offset = 0.0;
    // The measured cells 1 to 4 are already filled, so they show even when no chainage is found.
    if (project.ComputeChainageOffset(&chainage, &offset, point, -kNoValue, kNoValue) < 0) return cells;
    const RoadPointValues v = ComputeRoadPoint(*route, chainage, offset, project.tolerance);
    cells[5] = AnsiToQString(route->FormatChainage(chainage, 24, true));
    cells[6] = Number("%8.3f", offset);
    cells[7] = Number("%8.3f", v.gradeElevation);
    cells[8] = Number("%8.3f", v.plate.Thick);
    cells[9] = Number("%8.3f", v.SubgradeElevation());
    // Design elevation 103.1 and thickness 0.6 give a subgrade of 102.5; against a measured 100.0
    // the next cell shows a fill of 2.500.
    cells[10] = Number("%8.3f", v.SubgradeElevation() - point.Z);
    cells[11] = Number("%6.3f%%", v.plate.Slope);
    return cells;
}

} // namespace ondrava
