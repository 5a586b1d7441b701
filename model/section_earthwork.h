#pragma once
// Earthwork of a measured cross section: the route's design section laid over the measured ground.
//
// Both sides get their finished surface (CRoute::BuildSectionPoints) and, from each section edge, the
// side slope of the template in force down or up to the ground; where a slope meets the ground is the
// slope stake. The cut and fill areas lie between the ground line and that design line, stake to
// stake.
//
// Working points are COORDINATE records in the cross-section frame: X the height above the design
// elevation of the centre line at the section's chainage, Y the offset (left negative), Z the slope
// value of the step that made the point (cross slope in percent or ratio n of 1:n), 0 elsewhere.

#include "model/measured_section.h"
#include "model/records.h"

#include <vector>

class CRoute;

namespace ondrava {

// The sentinel offsets of a ground line's end points.
inline constexpr double kGroundLineEnd = kNoValue;

// Sets the section's cut and fill areas, its stake distances and its centre ground elevation. The
// results are 0 first; a section without points keeps them so. Nothing happens for a null argument.
void ComputeSectionEarthwork(MEASURED_SECTION* section, const CRoute* route);

// The ground line of a section: each measured point at its height above the centre line's design
// elevation and its offset, in offset order (equal offsets keep their order), between a point at
// offset -1e9 with the first height and one at +1e9 with the last. Sets the section's centre ground
// elevation from the height under offset 0 (the first point's when it lies at or right of the centre;
// the last point's when every point lies left). Returns the number of ground points; 0, with an empty
// line, without measured points.
int BuildGroundLine(MEASURED_SECTION* section, const CRoute* route, std::vector<COORDINATE>* ground);

// The side slope of `side` (1 left, other values right) from the section edge at (edgeOffset,
// edgeHeight) to the ground: the fill templates in force at the chainage when the edge lies above the
// ground, else the cut templates; a template that does not end in a free slope ends in a vertical one.
// Each step's segment is tested against the ground segments ahead of it and the first crossing ends
// the slope there: that point is the slope stake, the last of `slope`. The stake is inserted into the
// ground line and the line's sentinel on this side removed. Returns the number of slope points.
int BuildSideSlopeLine(const CRoute* route, double edgeOffset, double edgeHeight, int side,
                       std::vector<COORDINATE>* ground, std::vector<COORDINATE>* slope, double chainage);

// The cut (ground above the design line) and fill areas between two lines ordered by offset that start
// and end at the same points: between successive crossings of the lines, the polygon of the ground
// part and the design part back. Design points closer than 0.001 in height and offset are merged.
// Returns the number of polygons summed; 0 (areas 0) when a line has fewer than two points.
int ComputeSectionAreas(const std::vector<COORDINATE>& ground, const std::vector<COORDINATE>& design,
                        double* cut, double* fill);

} // namespace ondrava
