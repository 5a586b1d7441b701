// Any bytes loaded as a levelling or control network job, adjusted, then shown on a page of the two
// jobs (observations, field book, closures, results), editable or read-only, with the current section
// or station before, at or after the first, or drawn in the network figures: no crash, no hang, no
// sanitizer report, whatever the file holds (empty, unadjusted, non-finite).
//
// Input: the first byte's low bit chooses the store (0 the ".lev" levelling store, 1 the ".con"
// control network), its other seven bits what is shown: one page, editable or not, with the current
// section or station (the first 114 values), or every network figure with the closure row before, at
// or after the first (the rest); the rest of the input is the file. One page an input, not all of
// them: a page fill costs the grid's four table views a reset each, and every page for each input
// made a few inputs a second. The other store is left empty, so its pages are shown empty too. Jobs
// larger than the store fuzzers adjust are shown unadjusted: a big job is a lot of rows, not a fault.

#include "adjust/level_network.h"
#include "adjust/plane_network.h"
#include "document/data_kind.h"
#include "drawing/draw_mode.h"
#include "drawing/graph_build.h"
#include "drawing/graph_data.h"
#include "drawing/graph_request.h"
#include "fuzz/grid_view_target.h"
#include "model/route.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

// The font library keeps its configuration for the life of the process, out of the leak checker's
// sight; it is no leak of an input.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

using namespace ondrava;

constexpr std::size_t kMostLevelSections = 200;
constexpr std::size_t kMostLevelStations = 4000;
constexpr int kMostLevelPoints = 400;
constexpr std::size_t kMostNetStations = 24;
constexpr std::size_t kMostNetObservations = 60;

constexpr int kPages[] = {
    DK_NET_STATIONS,          DK_NET_AZIMUTHS,         DK_LEVEL_BOOK,           DK_NET_POINT_RESULTS,
    DK_NET_DIRECTION_RESULTS, DK_NET_AZIMUTH_RESULTS,  DK_NET_DISTANCE_RESULTS, DK_NET_HEIGHT_RESULTS,
    DK_NET_POINT_ERRORS,      DK_NET_DISTANCE_PAIRS,   DK_NET_TRIG_HEIGHTS,     DK_LEVEL_CLOSURE,
    DK_LEVEL_PAIRS,           DK_LEVEL_HEIGHT_RESULTS, DK_LEVEL_HEIGHTS,        DK_TRAVERSE_CLOSURE,
    DK_TRIANGLE_CLOSURE,      DK_AZIMUTH_CLOSURE,      DK_LEVEL_LOOP_CLOSURE,
};

void Check(bool condition) {
    if (!condition) std::abort();
}

void AdjustLevelling(CLevelNetwork& net) {
    std::size_t stations = 0;
    for (const LevelSectionEntry& entry : net.Sections())
        stations += entry.stations.size();
    if (net.Sections().size() > kMostLevelSections || stations > kMostLevelStations) return;
    if (net.PrepareAdjustment() > 0 && net.Engine().PointCount() <= kMostLevelPoints) net.Engine().Adjust();
}

void AdjustNetwork(CPlaneNetwork& net) {
    std::size_t observations = 0;
    for (const NetStationEntry& entry : net.Stations())
        observations += entry.observations.size();
    if (net.Stations().size() > kMostNetStations || observations > kMostNetObservations) return;
    if (net.PrepareAdjustment() != 1) return;
    net.PlaneEngine().Adjust();
    net.HeightEngine().Adjust();
}

// What the choice bits ask for, past the pages: the figures.
constexpr unsigned kPageChoices = std::size(kPages) * 2 * 3;

void ShowPage(COndravaPcDoc& doc, COndravaPcView& view, unsigned choice) {
    doc.m_nDataKind = kPages[choice % std::size(kPages)];
    doc.m_bEditable = (choice / std::size(kPages)) % 2 == 0 ? 1 : 0;
    const int current = static_cast<int>(choice / (2 * std::size(kPages))) - 1;
    doc.m_levelNet.SetCurrentSection(current);
    doc.m_planeNet.SetCurrentStation(current);
    view.OnUpdate(nullptr, 0);
}

// Each network figure, with the closure row `row`.
void DrawEveryFigure(CPlaneNetwork& net, int row) {
    static const GraphBuilders builders = GraphBuilders::Standard();
    static CRoute route(nullptr);
    GraphRequest request;
    request.currentRoute = &route;
    request.planeNetwork = &net;
    request.recordIndex = row;
    for (int mode = DM_NET_STATIONS; mode <= DM_NET_LEVEL_CLOSURES; ++mode) {
        request.mode = mode;
        std::unique_ptr<GraphSnapshot> snapshot = FreezeGraphRequest(request, mode, 1);
        Check(snapshot != nullptr);
        CGraphData list;
        GraphBuild build{*snapshot, list, CancelToken()};
        Check(BuildDrawing(build, builders) != 1);
        double box[4] = {0, 0, 0, 0};
        list.GetExtent(&box[0], &box[1], &box[2], &box[3]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::GridViewTarget& target = fuzz::StartGridView("survey_pages_fuzz", [] {});
    COndravaPcDoc& doc = *target.doc;
    COndravaPcView& view = *target.view;
    doc.m_bDrawing = 0;
    if (size == 0) return 0;

    const bool network = (data[0] & 1) != 0;
    const std::span<const unsigned char> file(data + 1, size - 1);
    // A failed load leaves a store empty.
    doc.m_levelNet.LoadFromMemory(network ? std::span<const unsigned char>() : file);
    doc.m_planeNet.LoadFromMemory(network ? file : std::span<const unsigned char>());
    if (network)
        AdjustNetwork(doc.m_planeNet);
    else
        AdjustLevelling(doc.m_levelNet);

    const unsigned choice = data[0] >> 1;
    if (choice < kPageChoices)
        ShowPage(doc, view, choice);
    else
        DrawEveryFigure(doc.m_planeNet, static_cast<int>(choice - kPageChoices) % 3 - 1);

    // Back to the state every input starts from, so that an input leaves nothing behind.
    doc.m_bEditable = 1;
    doc.m_nDataKind = DK_INPUT_ROOT;
    doc.m_levelNet.LoadFromMemory({});
    doc.m_planeNet.LoadFromMemory({});
    fuzz::DeliverPostedEvents();
    return 0;
}
