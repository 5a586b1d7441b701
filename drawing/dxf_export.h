#pragma once
// The drawing as a DXF file (AutoCAD R2000, AC1015) that other CAD programs read: the 31 named
// layers, the line types DASHED and DASHDOT, one text style, and every entity of the lists given, on
// its layer with its colour and line type. Layer names and texts are GBK, declared by the file's
// code page ANSI_936. The file is built in memory through dxflib and replaces the old one atomically:
// a failed export leaves the old file as it was.

#include "drawing/graph_data.h"

#include <functional>
#include <string>

namespace ondrava {

// Told the percentage done (0 to 100) whenever it changes.
using DxfProgress = std::function<void(int percent)>;

// Writes the entities of lists[0 .. listCount - 1] (null entries skipped) to the DXF file at `path`
// (UTF-8). The header's extents are those of `planList`, the route plan shown, whichever lists are
// exported (all 0 when it is null or empty). Progress is told only when given. Entities with a value
// that is not finite are left out.
// 0 written; -1 for a null path or list array; -2 when the file cannot be created; -9 when writing
// it failed (the old file is then untouched).
int ExportDxf(const char* path, const DxfProgress& progress, int listCount, const CGraphData* const* lists,
              const CGraphData* planList);

// The bytes ExportDxf writes (the same lists, the same progress), into `out`. 0, or -1 for a null out
// or list array.
int BuildDxf(std::string* out, const DxfProgress& progress, int listCount, const CGraphData* const* lists,
             const CGraphData* planList);

} // namespace ondrava
