#pragma once
// One row of the forward and the inverse computation pages, computed in one place: the page fill and
// the row writer both take their cells from here, so that a row written after an edit reads exactly
// as the same row after the page is filled again.
//
// The forward row starts from a chainage and an offset (negative left, square to the road); the
// inverse row from a measured point, whose chainage and offset the inverse computation finds over the
// whole route. Both then show the grade-line elevation at the chainage, the plate under the offset
// (its values at the chainage), the subgrade elevation (design elevation at the offset minus the
// plate's layer thickness) and the plate's cross slope.

#include "model/records.h"

#include <QString>

#include <array>

class CRoute;
class CRouteProject;

namespace ondrava {

// What both rows show of one position on the road.
struct RoadPointValues {
    double chainage = 0.0;
    double offset = 0.0;         // negative left
    COORDINATE point{};          // X, Y of the position; Z the road's azimuth there
    double gradeElevation = 0.0; // the grade line's own elevation at the chainage
    double elevation = 0.0;      // design elevation at the offset
    TRANSECT_PLATE plate{};      // the plate under the offset, zeroed when there is none
    double SubgradeElevation() const { return elevation - plate.Thick; }
};

// The values at (chainage, offset) on the route, with the project's series tolerance.
RoadPointValues ComputeRoadPoint(const CRoute& route, double chainage, double offset, double tolerance);

// Cells of a forward row by column (index 0 unused): 1 the station without prefix, 2 the offset,
// 3 X, 4 Y, 5 the grade-line elevation, 6 the layer thickness, 7 the subgrade elevation, 8 the cross
// slope in percent, 9 the azimuth.
std::array<QString, 10> ForwardRowCells(const CRoute& route, double chainage, double offset,
                                        double tolerance);

// Cells of an inverse row by column (index 0 unused): 1 the name, 2 X, 3 Y, 4 the measured
// elevation, 5 the station with the route prefix, 6 the offset, 7 the grade-line elevation, 8 the
// layer thickness, 9 the subgrade elevation, 10 fill (positive) or cut (negative) from the measured
// elevation to the subgrade, 11 the cross slope. The project's current route is used; when the point
// lies beside no line element, columns 5 to 11 stay empty: there is no chainage to show values for.
std::array<QString, 12> InverseRowCells(CRouteProject& project, const COORDINATE& point);

} // namespace ondrava
