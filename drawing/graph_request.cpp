/*
 * Turns the user-interface thread's request block into the data one build reads.
 * FreezeGraphRequest copies the values and the route first, then lets the mode choose what else is
 * copied: control points, measured sections, raw records or the control network. Its helpers
 * report exhausted memory by a false result or by std::bad_alloc, and either one makes the whole
 * snapshot null, so a build never starts from a partial copy. LiveGraphRequest skips the copying
 * and points at the live route. The builder later reads raw records through
 * RecordFileCopy::GetRecord, which unscrambles them one at a time.
 */
#include "drawing/graph_request.h"

#include "adjust/plane_network.h"
#include "files/record_file.h"
#include "files/section_file.h"
#include "model/control_point_set.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Takes the request by value, so clearing the four pointers leaves the caller's block as it was.
GraphRequest WithoutLiveData(GraphRequest values) {
    values.recordFile = nullptr;
    values.planeNetwork = nullptr;
    values.currentRoute = nullptr;
    values.controlPoints = nullptr;
    return values;
}

// A set whose records lie in a block held elsewhere is not drawn.
bool CopyControlPoints(const CControlPointSet* set, std::vector<COORDINATE>& out) {
    // No set, or one in block mode, counts as success with nothing copied; false is kept for
    // exhausted memory.
    if (set == nullptr || set->points.blockCount > 0) return true;
    try {
        const int count = set->GetPointCount();
        // A negative count would become a huge size in the cast, so it is raised to 0 first.
        // Points the set returns as null are skipped, so an index in `out` need not match the
        // index in the set.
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
    // The count is that of the whole file even when one section or none is copied. With 5 sections
    // and index 3, count is 5, first is 3 and sections holds one entry: At(3) finds it as entry 0,
    // while At(2) works out -1 and gives null.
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
    // A cast from a null record file gives null as well, so the section cases need no separate
    // test for a page without a file.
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

// The closure list a network mode selects from, as point lists.
void CopyNetworkRoutes(const CPlaneNetwork& net, int mode, ondrava::ControlNetworkCopy& out) {
    using namespace ondrava;
    const CPlaneAdjust& plane = net.PlaneEngine();
    switch (mode) {
    case DM_NET_TRAVERSES:
        for (const NET_TRAVERSE& traverse : plane.Traverses())
            out.routes.push_back(traverse.points);
        break;
    case DM_NET_TRIANGLES:
        for (const NET_TRIANGLE& triangle : plane.Triangles())
            out.routes.push_back({triangle.a, triangle.d, triangle.b});
        break;
    case DM_NET_AZIMUTH_CLOSURES:
        for (const NET_AZIMUTH_ROUTE& route : plane.AzimuthRoutes())
            out.routes.push_back(route.points);
        break;
    case DM_NET_LEVEL_CLOSURES: {
        const CLevelAdjust& height = net.HeightEngine();
        // The first three entries of a row are not point numbers, so a row of 5 gives its entries
        // 3 and 4. A row of 3 or fewer still adds an empty route, which keeps route indexes equal
        // to row indexes and avoids stepping past the row's end.
        for (const LEVEL_CLOSURE_ROW& row : height.ClosureRows())
            out.routes.emplace_back(row.size() > 3 ? row.begin() + 3 : row.end(), row.end());
        out.heightNames = height.PointNames();
        break;
    }
    default:
        break;
    }
}

// What the network figure reads; throws std::bad_alloc.
void CopyControlNetwork(const CPlaneNetwork* net, int mode, ondrava::ControlNetworkCopy& out) {
    if (net == nullptr) return;
    out.present = true;
    out.observationType = net->Settings().observationType;
    const int station = net->CurrentStation();
    const auto& stations = net->Stations();
    // A current station outside the table leaves hasStation false and the name empty.
    if (station >= 0 && static_cast<std::size_t>(station) < stations.size()) {
        out.hasStation = true;
        out.stationName = ondrava::FieldName(stations[static_cast<std::size_t>(station)].station.Name);
    }
    const CPlaneAdjust& plane = net->PlaneEngine();
    out.names = plane.PointNames();
    out.xy = plane.Coordinates();
    out.knownCount = plane.KnownCount();
    out.prepared = plane.IsSized();
    if (out.prepared) {
        out.setStations = plane.SetStations();
        out.setStarts.reserve(static_cast<std::size_t>(plane.SetCount()) + 1);
        // Runs one past the last set on purpose: the directions of set h are those from
        // setStarts[h] up to, but not including, setStarts[h + 1].
        for (int h = 0; h <= plane.SetCount(); ++h)
            out.setStarts.push_back(plane.SetStart(h));
        out.directionTargets = plane.DirectionTargets();
        out.distanceFrom = plane.DistanceFrom();
        out.distanceTo = plane.DistanceTo();
        out.azimuthFrom = plane.AzimuthFrom();
        out.azimuthTo = plane.AzimuthTo();
    }
    CopyNetworkRoutes(*net, mode, out);
}

// A range test, so the network modes must keep consecutive values between these two.
bool IsNetworkMode(int mode) {
    return mode >= ondrava::DM_NET_STATIONS && mode <= ondrava::DM_NET_LEVEL_CLOSURES;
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
            // The bytes are copied still scrambled. A missing record is filled with 0xFF so that
            // byte 12 marks the slot as empty for GetRecord.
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
    // The marker is tested on the stored byte, before unscrambling. Only the caller's copy is
    // unscrambled, so the same slot can be read again.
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
    // The values keep the request's own mode, while snapshot->mode is the one to build; the two
    // differ when a plan is built from a page's request.
    snapshot->values = WithoutLiveData(request);
    snapshot->mode = mode;
    snapshot->generation = generation;
    snapshot->routeCopy.reset(new (std::nothrow) CRoute(nullptr));
    if (!snapshot->routeCopy || snapshot->routeCopy->CopyFrom(*request.currentRoute) != 1) return nullptr;
    // Points at the heap object that routeCopy owns, so it stays valid when the snapshot changes
    // hands.
    snapshot->route = snapshot->routeCopy.get();
    if (mode == DM_CONTROL_POINTS && !CopyControlPoints(request.controlPoints, snapshot->controlPoints))
        return nullptr;
    try {
        CopyRecordFileOfMode(request, mode, *snapshot);
        if (IsNetworkMode(mode)) CopyControlNetwork(request.planeNetwork, mode, snapshot->network);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return snapshot;
}

// Valid only while the live route exists. The generation stays 0, and control points, sections,
// records and network stay empty whatever the mode.
GraphSnapshot LiveGraphRequest(const GraphRequest& request, int mode) {
    GraphSnapshot snapshot;
    snapshot.values = WithoutLiveData(request);
    snapshot.mode = mode;
    snapshot.route = request.currentRoute;
    return snapshot;
}

} // namespace ondrava
