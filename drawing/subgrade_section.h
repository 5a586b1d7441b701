#pragma once
// The subgrade design sections of a ".ld" record file (files/subgrade_layout.h: a header, one
// definition record a plate, then one record a plate for each design station), as a column of
// sketches, station g at base height 20 g: the plates from left to right with their top lines,
// layer bottoms, steps and slope arrows, the centre line, the chainage, the design elevation and the
// level markers of the header's marker type. Section coordinates: x the offset from the centre line
// (left negative), y the height.
//
// A definition record gives its plate a position shift p (the integer after the text's two prefix
// characters) and a layer thickness (Z); the plate read at index i of a station goes to slot i + p,
// and a plate whose slot lies outside the file's plates is neither drawn nor counted. Slots are drawn
// in order; those before the first definition named with "右" are the left plates, drawn with their
// cross slope reversed.

#include "drawing/graph_build.h"

namespace ondrava {

// Empties build.out and draws the snapshot's record file (snapshot.records): nothing for a file of
// another kind, one whose header cannot be read or whose layout it does not fit. At most 1001
// stations; a station short of records ends the drawing, so no record past the last is read. 0 when
// done, 1 when the build was cancelled (checked before the first station and after each), -1 when
// memory runs out.
int DrawSubgradeSections(GraphBuild& build);

} // namespace ondrava
