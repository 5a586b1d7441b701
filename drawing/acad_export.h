#pragma once
// The drawing sent into a running CAD program through its link, entity by entity: the 31 named layers,
// the line types DASHED and DASHDOT, and every line, polyline, circle, arc and text on its layer with
// its colour (and its line type, texts excepted). Points are not sent. Degenerate entities the CAD
// program would refuse (a zero-length line, a polyline of one distinct vertex, a circle of radius
// below 0.001), texts of height 0 and entities with a value that is not finite are left out.

#include "drawing/acad_link.h"
#include "drawing/graph_data.h"

#include <functional>

namespace ondrava {

// Told the percentage done (0 to 100).
using AcadExportProgress = std::function<void(int percent)>;

// Sends one list. 1 done; 0 when the CAD program refused an entity, which ends the export there.
// Progress is told only when given: whenever the percentage changes, 10 after the points and again
// after the lines, and 100 at the end.
int ExportGraphDataToAcad(CAcadLink& link, const AcadExportProgress& progress, const CGraphData& list);

// Sends the lists shown by list set `drawListSet`: 1 the plan, 2 the detail, 3 the plan and, when
// that went through, the detail. 1 done, 0 failed (or an unknown set).
int ExportDrawingToAcad(CAcadLink& link, const AcadExportProgress& progress, const CGraphData& plan,
                        const CGraphData& detail, int drawListSet);

} // namespace ondrava
