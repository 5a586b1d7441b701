#pragma once
// The subgrade design sections of a ".ld" record file (files/subgrade_layout.h: a header, one
// definition record a plate, then one record a plate for each design station), as a column of
// sketches, station g at base height 20 g: the plates from left to right with their top lines,
// layer bottoms, steps and slope arrows, the centre line, the chainage, the design elevation and the
// level markers of the header's marker type. Section coordinates: x the offset from the centre line
// (left negative), y the height.
//
// The plates are read as the subgrade page reads them (files/subgrade_layout.h) and drawn from the left
// edge to the right one: the left plates from the outermost in, each with its cross slope reversed,
// then the right plates from the centre line out. Each plate has the layer thickness of its own
// definition. The page's column shifts play no part here: a plate the page does not show still lies
// on the road and is drawn.

#include "drawing/graph_build.h"

namespace ondrava {

// Empties build.out and draws the snapshot's record file (snapshot.records): nothing for a file of
// another kind, one whose header cannot be read or whose layout it does not fit. At most 1001
// stations; a station short of records ends the drawing, so no record past the last is read. 0 when
// done, 1 when the build was cancelled (checked before the first station and after each), -1 when
// memory runs out.
int DrawSubgradeSections(GraphBuild& build);

} // namespace ondrava
