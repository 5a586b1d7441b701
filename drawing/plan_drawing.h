#pragma once
// The route plan: line elements, intersection points with their tangent polygon, chainage stakes with
// their labels, and the carriageway edges, drawn into the plan list in plan coordinates (x = easting,
// y = northing). Azimuths are degrees clockwise from north, so azimuth a points along (sin a, cos a),
// and a text at the angle 360 - a reads along the route.

#include "drawing/graph_build.h"

namespace ondrava {

// Draws the snapshot's route with the request's plan switches: 0 done (also without a route), 1
// cancelled, -1 out of memory. Checks the cancel token at each element, intersection point, stake
// and edge piece.
int BuildPlanDrawing(GraphBuild& build);

// The labels of the plan, from the texts FormatChainage gives: the element-start label is the text
// from its first '+' (empty without one); a stake label after the first stake is the kilometre word
// before the '+' at a whole kilometre ("K1"), "+ddd" at a whole metre, else the text from the '+'.
std::string ElementStartLabel(const std::string& chainageText);
std::string StakeLabel(const std::string& chainageText);

} // namespace ondrava
