#include "drawing/dxf_export.h"

namespace ondrava {

// Written next; until then nothing is exported.
int BuildDxf(std::string* out, const DxfProgress&, int, const CGraphData* const* lists, const CGraphData*) {
    return out == nullptr || lists == nullptr ? -1 : -9;
}

int ExportDxf(const char* path, const DxfProgress&, int, const CGraphData* const* lists, const CGraphData*) {
    return path == nullptr || lists == nullptr ? -1 : -9;
}

} // namespace ondrava
