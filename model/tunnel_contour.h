#pragma once
// The design contour of one tunnel layer at one chainage, and its geometry: completing its items,
// growing it by a thickness and measuring a point against it (the over- or under-break of the
// point). CRoute builds contours from the tunnel records (model/route.h, section "Tunnels and their
// contours", defined in model/route_tunnels.cpp).
//
// Contour frame: X is the height (up), Y the horizontal offset from the tunnel centre line (right
// positive); directions run from +X toward +Y like plane azimuths, so 90 points right and 270 left.
// Each side is a chain of items from the crown (X = arch height, Y = 0) outward and down; the left
// items come first. An item's dx and dy are the X and Y components of its chord, its radius is
// signed by its side (negative left, positive right; magnitude 1e9 a straight) and its angle is the
// arc's central angle in degrees. The left side is walked with s = -1 from direction 270, the right
// side with s = +1 from direction 90; an arc turns the running direction by s × its angle. An arc
// item comes as a chord (dx, dy) with the angle 0 or as an angle with dx = dy = 1e9; completing it
// fills in the other.
//
// Accuracy: completed items, grown joints and breaks are closed-form line and circle geometry in
// double, exact to rounding for the contour given (1e-9 m against hand values); the arch and bench
// heights and the design-line offset are floats, good to about a micrometre at tunnel sizes. The
// caller reads a break of magnitude 1e9 (kNoValue) as not found, never as a distance.

#include "model/records.h"

#include <cstdint>
#include <vector>

struct TUNNEL_CONTOUR {
    std::uint8_t layer = 0; // TunnelLayer asked for
    char name1[13] = {};    // GBK names of the two templates blended, at most 12 bytes
    char name2[13] = {};
    float Distance = 0;   // design-line offset: the first template's Distance
    float archHeight = 0; // crown above the design elevation line
    float upperBench = 0; // heights from the design elevation to the bench platforms
    float lowerBench = 0;
    std::vector<MODEL_ITEM> items; // left side first
};

namespace ondrava {

// Fills in the missing chord or angle of every item, side by side (items whose chord is below
// 0.001 are left as they are). An arc's angle is 2 asin(c / 2R); a chord longer than the diameter
// by less than 0.001 is the diameter (180), a longer one gives the angle 0. Returns the number of
// items completed.
int CompleteContourItems(TUNNEL_CONTOUR* contour);

// Completes one item met with the running direction `startDirection` (as CompleteContourItems
// does; here a negative stored angle asks for the larger arc, 360 minus the derived angle) and
// returns the direction of its tangent at its start, in [0, 360). The side is the radius's sign.
double GetContourItemAzimuth(MODEL_ITEM* item, double startDirection);

// Grows the contour outward by `thickness` (inward when negative): the arch height and every item
// move by it along their normals, arcs keep their centres, and each item is joined to the one
// before it at their intersection (the one nearer the earlier item's moved end; without one, at
// that moved end). Each side's first measurable item starts at the grown crown (arch height +
// thickness, offset 0), where every walk of the contour starts: one that leaves the crown level
// starts there anyway, a sloping one (or an arc not level at the crown) runs from there to its
// joint, its radius still grown. An arc that would turn inside out collapses to a zero-length
// straight. Moved arcs get the angle 0, to be derived again. 1; 0 when |thickness| < 0.001 (only
// completed).
int OffsetTunnelContour(TUNNEL_CONTOUR* contour, double thickness);

// A point (height above the design elevation line, offset from the plan design line) against the
// contour, measured at offset - Distance. X the vertical distance from the point to the contour,
// Y the horizontal one, Z the radial one (positive inside: under-break; negative outside:
// over-break), each the smallest in magnitude over both sides and 1e9 when none is found; the name
// holds the direction of the radial line ("%10.6f"). A straight is measured where the foot of the
// perpendicular lies on it (or the point is within 0.001 of its line), an arc within its sector.
// 1, or 0 for a null argument.
int ComputeContourPointBreak(COORDINATE* out, const TUNNEL_CONTOUR* contour, double offset, double height);

// The same point against the one side of the contour that lies nearer to it radially (the left side
// when neither does), which gives all three values. 1, or 0 for a null argument.
int ComputeContourPointBreakOnNearerSide(COORDINATE* out, const TUNNEL_CONTOUR* contour, double offset,
                                         double height);

// Appends to the contour's items the blend of two templates' items (each in stored order) by ratio:
// per side the n-th items of both paired, with missing chords derived first as completing derives
// them; chords interpolated linearly, radii linearly or, where one of the two is straight, by
// curvature, so that an arc opens into the straight; angles 0, to be completed. 1, or 0 with no
// items when memory runs out.
int BlendContourItems(TUNNEL_CONTOUR* out, const std::vector<MODEL_ITEM>& items1,
                      const std::vector<MODEL_ITEM>& items2, double ratio);

// Frees the contour's items; the contour stays usable.
void ClearTunnelContour(TUNNEL_CONTOUR* contour);

} // namespace ondrava
