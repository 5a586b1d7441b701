#pragma once
// Labelling picked points of a CAD drawing with their chainage, offset and elevations on the current
// route, and collecting them as a table.
//
// For each point P the user picks: its chainage and offset on the route (a point off the route is
// skipped), a text position T (none ends the labelling), a point name (the last one plus 1, or what
// the user types), then three lines of text of height h beside T, to its right when P is not east
// of it, else ending at it, a line from P to T and one under the text.

#include <string>

class CRouteProject;

namespace ondrava {

class CAcadLink;

// The text height the user's answer gives: its number, or 3.0 for no number or one not above 0.
double LabelTextHeight(const std::string& answer);

// Runs the labelling on a connected link, on the project's current route (none: nothing happens).
// Returns the table, GBK text: the header line and one line per labelled point, each ending "\r\n".
std::string LabelChainages(CAcadLink& link, CRouteProject& project);

} // namespace ondrava
