#pragma once
// One pier or abutment of the current bridge with its foundation model: piles, pile-cap, foundation
// and pier-body outlines with their point names, and the item's axis marks. In plan form the model
// stands at the item's place on the route (x = easting, y = northing) and every entity carries the
// item's tag, so that one item's drawing can be replaced or renumbered in place. In template form the
// model is drawn at its own coordinates (x = dy, y = dx) with an "X"/"Y" axis cross, tag 1.
// Azimuths are degrees clockwise from north: azimuth b points along (sin b, cos b).

#include "drawing/graph_build.h"

namespace ondrava {

// Plan form: item `index` of the current bridge; template form: model `index` of the current bridge.
// 0 done (also without a route, without the item, or for a negative model index), 1 cancelled, -1
// out of memory. Checks the cancel token at the start and before every axis point.
int DrawBridgeItem(GraphBuild& build, int index, BridgeItemForm form);

} // namespace ondrava
