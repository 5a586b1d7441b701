#pragma once
// What was measured in the field against the design, one section at a time, so that a page of a
// whole file stacks its sections (the n-th 40 units above the one before).
//
// A surveyed tunnel section (x the offset from the tunnel centre line, y the height): its design
// contour, grown by the measured layer's thickness over the outline before growing, the measured
// outline, a tick with its over- or under-break label at each point, and the section's area
// statistics. A measured cross section (x the offset from the centre line, y the height above the
// centre line's design elevation): the route's design section, the side slopes from its edges down
// or up to the ground, the ground line with its named points, and the cut and fill figures. The
// results shown (break values, areas, cut and fill) are computed elsewhere; these only read them.
//
// `section` is the build's own copy: what the drawing settles in it (a point without a break value
// points right, direction 90; a maximum not found is 0) stays there. Both return 0 when done (also
// for a null section, or a cross section without a route), 1 when the build was cancelled, -1 when
// memory runs out.

#include "drawing/graph_build.h"
#include "model/measured_section.h"

namespace ondrava {

// The tunnel section with its base line at baseY; closeOutline non-zero joins the last measured point
// back to the first.
int DrawTunnelMeasuredSection(GraphBuild& build, TUNNEL_MEASURED_SECTION* section, int closeOutline, double baseY);

// The cross section with its centre-line design point at (x0, y0).
int DrawMeasuredCrossSection(GraphBuild& build, MEASURED_SECTION* section, double x0, double y0);

// The hooks of the measured-section pages: the snapshot's section `index` (-1 or one not copied:
// nothing) drawn on a copy of it.
int DrawSnapshotTunnelSection(GraphBuild& build, int index, int closeOutline, double baseY);
int DrawSnapshotCrossSection(GraphBuild& build, int index, double x0, double y0);

} // namespace ondrava
