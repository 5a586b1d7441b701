#pragma once
// Tunnel cross sections: a design contour (excavation, primary support or secondary lining), the
// design section of the current tunnel at a chainage with its layers, and the tunnel's feature
// points. Section coordinates: x is the offset from the tunnel's reference line (right positive), y
// the height; a contour is walked from its crown at (0, base + arch height), each side outward in
// stored order.
//
// The builders return 0 when done (also with nothing to draw), 1 when the build was cancelled, -1
// when memory ran out. They check the cancel token before each contour item and each point.

#include "drawing/graph_build.h"
#include "model/tunnel_contour.h"

namespace ondrava {

// How DrawTunnelContour draws.
enum ContourDrawMode {
    CDM_PLAIN = 0,     // the contour only
    CDM_FIRST = 1,     // with axes fitted to the list drawn so far, the level marker and the station
    CDM_MEASURED = 2,  // with fixed axes
    CDM_REFERENCE = 3, // the outline before growing by a thickness: cyan, thin, dashed
};

// Draws `contour` (completed first, so it changes) with its crown at base + arch height. `station`
// is the chainage CDM_FIRST labels; 1e9 none. An item whose central angle is NaN is drawn with the
// angle 0 and the build's first such item leaves its message in build.deferredMessage. A null
// contour draws nothing. Arcs get their radius lines on the tunnel template pages.
int DrawTunnelContour(GraphBuild& build, double baseY, TUNNEL_CONTOUR* contour, int mode, double station);

// Empties build.out and draws the current tunnel's design section at `chainage`: layer 0 to 2 that
// layer only, any other all three; `offset` the centre-line offset (1e9: the tunnel's at the
// chainage); |thickness| >= 0.001 adds the outline grown by it, drawn over its reference outline.
// The first layer drawn gets the axes and the chainage label.
int DrawTunnelSection(GraphBuild& build, int layer, double offset, double chainage, double thickness);

// Empties build.out and draws the feature points of the current tunnel, with the axes.
int DrawTunnelPoints(GraphBuild& build);

// A tunnel template page: the template blended with itself, at offset 0, in CDM_FIRST without a
// station.
int DrawTunnelTemplate(GraphBuild& build, int templateIndex);

} // namespace ondrava
