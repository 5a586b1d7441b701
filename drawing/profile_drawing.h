#pragma once
// The vertical profile of the route: the grade line through the grade points, each vertical curve as
// a polyline sampled every 5 units, the chainage and elevation of every grade point, and the broken
// chains. x is the chainage, y the elevation times the request's profile exaggeration (an integer;
// the view divides its read-out by the same factor).
//
// Curve vertices and broken-chain labels take the grade line's own elevation (no offset), so the
// curves meet the grade line whatever side the elevation design line lies on.

#include "drawing/graph_build.h"

namespace ondrava {

// Draws the snapshot's route profile into build.out: 0 done (also without a route), 1 cancelled, -1
// out of memory. Checks the cancel token at each grade point.
int DrawProfile(GraphBuild& build);

} // namespace ondrava
