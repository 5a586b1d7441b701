#include "drawing/graph_request.h"

#include "files/record_file.h"
#include "files/section_file.h"
#include "model/control_point_set.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

GraphRequest WithoutLiveData(GraphRequest values) {
    values.recordFile = nullptr;
    values.planeNetwork = nullptr;
    values.currentRoute = nullptr;
    values.controlPoints = nullptr;
    return values;
}

// A set whose records lie in a block held elsewhere is not drawn.
bool CopyControlPoints(const CControlPointSet* set, std::vector<COORDINATE>& out) {
    if (set == nullptr || set->points.blockCount > 0) return true;
    try {
        const int count = set->GetPointCount();
        out.reserve(static_cast<std::size_t>(std::max(count, 0)));
        for (int i = 0; i < count; ++i)
            if (const COORDINATE* point = set->GetPoint(i)) out.push_back(*point);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The sections a page reads: every one, or only the one at `index` (none when it is out of range).
template <typename Section>
void CopySections(const std::vector<Section>& sections, bool onlyIndex, int index, ondrava::SectionsCopy<Section>& out) {
    out.count = static_cast<int>(sections.size());
    if (!onlyIndex) {
        out.sections = sections;
    } else if (index >= 0 && index < out.count) {
        out.first = index;
        out.sections.push_back(sections[static_cast<std::size_t>(index)]);
    }
}

// The mode's share of the page's record file; a file whose type the mode does not read gives none.
void CopyRecordFileOfMode(const GraphRequest& request, int mode, GraphSnapshot& snapshot) {
    using namespace ondrava;
    switch (mode) {
    case DM_TUNNEL_SECTIONS:
    case DM_TUNNEL_MEASURED:
        if (const auto* file = dynamic_cast<const CTunnelSectionFile*>(request.recordFile))
            CopySections(file->Sections(), mode == DM_TUNNEL_MEASURED, request.recordIndex, snapshot.tunnelSections);
        break;
    case DM_CROSS_SECTIONS:
    case DM_SECTION_MEASURED:
        if (const auto* file = dynamic_cast<const CSectionFile*>(request.recordFile))
            CopySections(file->Sections(), mode == DM_SECTION_MEASURED, request.recordIndex, snapshot.crossSections);
        break;
    case DM_SUBGRADE:
        // Any record file: its builder draws only those of the subgrade design kind.
        if (request.recordFile != nullptr && !CopyRecordFile(*request.recordFile, &snapshot.records))
            throw std::bad_alloc();
        break;
    default:
        break;
    }
}

} // namespace

namespace ondrava {

bool CopyRecordFile(const CPointFile& file, RecordFileCopy* out) {
    try {
        out->kind = file.Kind();
        out->version = file.Version();
        const int count = file.GetRecordCount();
        out->stored.resize(static_cast<std::size_t>(std::max(count, 0)));
        for (int i = 0; i < count; ++i) {
            RecordFileCopy::Stored& slot = out->stored[static_cast<std::size_t>(i)];
            if (const void* record = file.Records().GetAt(i))
                std::memcpy(slot.data(), record, slot.size());
            else
                slot.fill(0xFF);
        }
    } catch (const std::bad_alloc&) {
        out->stored.clear();
        return false;
    }
    return true;
}

int RecordFileCopy::GetRecord(COORDINATE* out, int index) const {
    *out = COORDINATE{};
    if (index < 0 || index >= GetRecordCount()) return 0;
    const Stored& slot = stored[static_cast<std::size_t>(index)];
    if (slot[12] == 0xFF) return 0;
    std::memcpy(out, slot.data(), slot.size());
    ScrambleCoordinate(out, version);
    return 1;
}

std::unique_ptr<GraphSnapshot> FreezeGraphRequest(const GraphRequest& request, int mode,
                                                  std::uint64_t generation) {
    if (request.currentRoute == nullptr) return nullptr;
    std::unique_ptr<GraphSnapshot> snapshot(new (std::nothrow) GraphSnapshot);
    if (!snapshot) return nullptr;
    snapshot->values = WithoutLiveData(request);
    snapshot->mode = mode;
    snapshot->generation = generation;
    snapshot->routeCopy.reset(new (std::nothrow) CRoute(nullptr));
    if (!snapshot->routeCopy || snapshot->routeCopy->CopyFrom(*request.currentRoute) != 1) return nullptr;
    snapshot->route = snapshot->routeCopy.get();
    if (mode == DM_CONTROL_POINTS && !CopyControlPoints(request.controlPoints, snapshot->controlPoints))
        return nullptr;
    try {
        CopyRecordFileOfMode(request, mode, *snapshot);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return snapshot;
}

GraphSnapshot LiveGraphRequest(const GraphRequest& request, int mode) {
    GraphSnapshot snapshot;
    snapshot.values = WithoutLiveData(request);
    snapshot.mode = mode;
    snapshot.route = request.currentRoute;
    return snapshot;
}

} // namespace ondrava
