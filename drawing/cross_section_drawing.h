#pragma once
// The design cross section of the snapshot's route, in section coordinates (x = offset from the centre
// line, negative to the left; y = elevation): the carriageway edge marks, the plates of each side with
// their slope arrows, the side-slope templates beyond the edges, and the superelevation diagram of the
// plates along the route (x = chainage, y = cross slope in percent, one band of 25 a plate).
//
// Each builder reads only build.Route() and build.Values() and appends to build.out. They return 0
// when done (also without a route), -1 when memory runs out; the diagram returns 1 once the build is
// cancelled (checked before each plate). A station of -1e9 means none: stored plate values, elevation
// 0 for the edge marks, and no labels there.

#include "drawing/graph_build.h"
#include "model/records.h"

#include <string>
#include <vector>

namespace ondrava {

// Elevation marks at the carriageway edges that the route's side mode names (sideMode,
// designLineOffset), at x0 ± the edge width. yRef 1e9 draws them at the centre-line design elevation,
// any other value at yRef.
int DrawLanes(GraphBuild& build, double station, double x0, double yRef);

// One side (1 left, other right) of the section from the origin (*x, *y), *y 1e9 meaning the
// centre-line design elevation at the chainage: top surface and layer bottom as BuildSectionPoints
// gives them (X height, Y offset, Z slope percent, Name the plate), slope arrows, the centre line (left
// side, with its label when withLabel) and the edge marks. On return (*x, *y) is the section edge.
int DrawSectionPlates(GraphBuild& build, int side, int withLabel, const std::vector<COORDINATE>& top,
                      const std::vector<COORDINATE>& bottom, double chainage, double* x, double* y);
// The same for the route's own plates at the chainage.
int DrawSectionSide(GraphBuild& build, int side, int withLabel, double chainage, double* x, double* y);

// The standard cross section at a station (-1e9: none): edge marks and both sides.
int DrawCrossSection(GraphBuild& build, double station);

// The cross section at the request's station (1e9: none) with, beyond each edge, the fill and then the
// cut template of the side's slope data there.
int DrawSlopeTemplate(GraphBuild& build, double station);

// The steps of side-slope template `templateIndex` outward from (x0, y0) on a side (1 left, other
// right), until a free slope or the last step.
int DrawSlopeFactors(GraphBuild& build, int templateIndex, int side, double y0, double x0);

// One band a plate (mainOnly 1: main plates only) of its cross slope along the route.
int DrawSuperelevationDiagram(GraphBuild& build, int mainOnly);

// The diagram's chainage label: the text from its first '+' at or after the third byte; empty without
// one.
std::string SuperelevationChainageLabel(const std::string& chainageText);

} // namespace ondrava
