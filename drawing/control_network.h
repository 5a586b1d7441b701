#pragma once
// The figure of the control network on the control-survey pages, drawn from the snapshot's copy of
// the network (snapshot.network): a point of the plane engine (X north, Y east, metres) at (Y, X).
//
// Known points get a small circle in a square of side 20 (tag 2), other points with coordinates a
// circle of radius 10; each with its name (40 by 20 pixels, up right of the point). When the plane
// engine has been prepared, the observed distances and directions follow (a direction with an arrow
// head a third of the way from its station, except on a traverse), then what the mode shows:
// DM_NET_STATIONS the current station's observations in green, DM_NET_AZIMUTHS the observed
// azimuths, DM_NET_TRAVERSES, DM_NET_TRIANGLES, DM_NET_AZIMUTH_CLOSURES and DM_NET_LEVEL_CLOSURES the
// route numbered `index` of their list, in cyan. A level closure's points are the height engine's:
// each is drawn at the plane engine's first point of its name.
//
// What has no coordinates (a number outside the tables, a coordinate of 1e29 or more, or one that is
// not finite) is left out: a point with its name, a line to it, a vertex of a route.

#include "drawing/graph_build.h"

namespace ondrava {

// Empties build.out and draws the network for `mode` (DM_NET_STATIONS to DM_NET_LEVEL_CLOSURES):
// nothing without a network or for one of height differences only. 0 when done, 1 when the build was
// cancelled (checked before each point, direction set and distance), -1 when memory runs out.
int DrawControlNetwork(GraphBuild& build, int mode, int index);

} // namespace ondrava
