#pragma once
// Over- and under-break of a surveyed tunnel section: the areas between the measured outline and the
// design outline, and the largest and mean breaks of the points.
//
// Section frame: X up (the crown lies at (crown height, 0)), Y to the right. The design outline runs
// from the left end over the crown to the right end: the left items (negative radius) from the
// outermost to the crown, then the right items, then a straight closing segment from the right end
// back to the left end when the two ends differ by more than 0.001. A measured point's segment number
// indexes this outline. Taken with its closing segment the outline is a closed ring; over-break lies
// outside it, under-break inside.

#include "model/geometry.h"
#include "model/measured_section.h"

#include <vector>

namespace ondrava {

// One segment of the design outline, oriented along the outline. An arc (radius below 1e9) turns
// about its centre in the direction of increasing azimuth from the centre.
struct OUTLINE_SEGMENT {
    PlanePoint start;
    PlanePoint end;
    double radius = kNoValue; // magnitude; kNoValue for a straight
    double angle = 0;         // the item's central angle in degrees
    PlanePoint centre;        // of an arc
};

// The design outline of a section's items (completed with GetContourItemAzimuth on copies: the
// section's items stay as they are), closing segment included.
std::vector<OUTLINE_SEGMENT> BuildBreakOutline(const TUNNEL_MEASURED_SECTION& section);

// The area the outline encloses: the shoelace terms of the segments longer than 0.001 plus the
// circular segment of every arc.
double ComputeOutlineArea(const std::vector<OUTLINE_SEGMENT>& outline);

// Adds the over- and under-break areas (magnitudes) between two measured points to *overBreak and
// *underBreak: the region between the measured segment and the part of the outline between the feet
// of the two points on their nearest segments, the shorter way round the ring, split where the two
// cross. Run with the points in both roles: of each area the first result stays unless it is 0 or the
// second is positive and smaller. A pair with a segment number outside the outline, or a position
// that is not finite, adds nothing.
void ComputeBreakAreaBetweenPoints(const TUNNEL_MEASURED_POINT& point1, const TUNNEL_MEASURED_POINT& point2,
                                   const std::vector<OUTLINE_SEGMENT>& outline, double* overBreak,
                                   double* underBreak);

// The minor circular segment between two points of a circle of |radius|: |(α - |sin α cos α|) r²|
// with α = asin(c / 2r) for the chord c (0 when the chord is longer than the diameter). 0 unless
// 0 < r < 1e9.
double CircularSegmentArea(PlanePoint point1, PlanePoint point2, double radius);

// Fills the section's design area, measured area, break areas and largest and mean breaks. The
// points' radial breaks count as under-break (>= 0) or over-break (< 0); a break of magnitude 1e9 or
// more (not measured) stays out. A mean with nothing to count, and a largest value with nothing
// found, is 0. With closeBreak the segment from the last point back to the first also counts in the
// break areas; it always closes the measured area. Nothing happens for a null section or one without
// design items.
void ComputeOverUnderBreak(TUNNEL_MEASURED_SECTION* section, bool closeBreak);

} // namespace ondrava
