#pragma once
// The drawing as a DXF file (AutoCAD R2000, AC1015) that other CAD programs read: the 31 named
// layers, the line types DASHED and DASHDOT, one text style, and every entity of the lists given, on
// its layer with its colour and line type. Layer names and texts are GBK, declared by the file's
// code page ANSI_936. The file is built in memory through dxflib and replaces the old one atomically:
// a failed export leaves the old file as it was.
//
// Each entity takes the name of its layer (layer "0" for an index outside 0 to 30), its colour as a
// CAD colour index (CadColourIndex: a colour outside the seven named ones is written as its RGB
// value), the line type of its pen style and a line-type scale of 0.1. An entity with a value that is
// not finite, a polyline of fewer than two vertices and a text of height 0 are left out: a "nan" group
// makes the file unreadable. Texts end at their first zero byte, are cut to kGraphTextMaxBytes on a
// whole GBK character, and a line break in them becomes a space (it would end the group's value).

#include "drawing/graph_data.h"

#include <functional>
#include <string>

class DL_WriterA;

namespace ondrava {

// Told the percentage done (0 to 100) whenever it changes: one step for each of the 31 layers and
// one for each entity slot of the lists.
using DxfProgress = std::function<void(int percent)>;

// Writes the entities of lists[0 .. listCount - 1] (null entries skipped) to the DXF file at `path`
// (UTF-8). The header's extents are those of `planList`, the route plan shown, whichever lists are
// exported (all 0 when it is null or empty). Progress is told only when given.
// 0 written; -1 for a null path or list array; -2 when the file cannot be created (no such folder, no
// right to write there); -9 when building or writing it failed (the old file is then untouched, byte
// for byte).
int ExportDxf(const char* path, const DxfProgress& progress, int listCount, const CGraphData* const* lists,
              const CGraphData* planList);

// The bytes ExportDxf writes (the same lists, the same progress), into `out`. 0; -1 for a null out or
// list array; -9 when memory ran out.
int BuildDxf(std::string* out, const DxfProgress& progress, int listCount, const CGraphData* const* lists,
             const CGraphData* planList);

// The dxflib calls that make the file, into any dxflib writer (BuildDxf passes one that writes into
// memory, then sets the header's handle seed, which dxflib writes as FFFF, to the next handle free).
// 0, or -1 for a null list array.
int WriteDxf(DL_WriterA& writer, const DxfProgress& progress, int listCount, const CGraphData* const* lists,
             const CGraphData* planList);

} // namespace ondrava
