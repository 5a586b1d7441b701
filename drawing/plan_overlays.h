#pragma once
// Overlays drawn into the detail list over the route plan, in plan coordinates (x = easting,
// y = northing): the project's control points and the current route's structures. Azimuths are
// degrees clockwise from north, so azimuth b points along (sin b, cos b).

#include "drawing/graph_build.h"

namespace ondrava {

// The control points the snapshot carries (a set in block mode carries none): a circle of radius 0.5,
// a square of side 2 about it and the point's name. 0 done, 1 cancelled, -1 out of memory. Checks
// the cancel token at each point.
int DrawPointTable(GraphBuild& build);

// The snapshot route's structures in index order: culverts, passages and overpasses with their
// outline, axes, chainage and route mark; wing walls and cone slopes as polylines with their label.
// 0 done (also without a route), 1 cancelled, -1 out of memory. Checks the cancel token at each
// structure.
int DrawStructures(GraphBuild& build);

} // namespace ondrava
