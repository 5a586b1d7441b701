#pragma once
// One build of a drawing: the snapshot it reads, the list it fills, and how it learns that a newer
// request has overtaken it. BuildDrawing picks the builder of the snapshot's mode.
//
// Builders return 0 when done and 1 when they gave up because the build was cancelled; they check
// the cancel token at each record they draw. A hook left empty draws nothing and returns 0; the
// dispatch around them (which builder a mode runs, with which arguments, the section loops) is
// BuildDrawing's.

#include "drawing/graph_data.h"
#include "drawing/graph_request.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace ondrava {

// Cancelled once the newest generation is no longer the build's own, or the worker stops. The
// default token is never cancelled.
class CancelToken {
public:
    CancelToken() = default;
    CancelToken(const std::atomic<std::uint64_t>* latest, std::uint64_t generation,
                const std::atomic<bool>* stop)
        : latest_(latest), generation_(generation), stop_(stop) {}
    bool Cancelled() const {
        if (stop_ != nullptr && stop_->load(std::memory_order_acquire)) return true;
        return latest_ != nullptr && latest_->load(std::memory_order_acquire) != generation_;
    }

private:
    const std::atomic<std::uint64_t>* latest_ = nullptr;
    std::uint64_t generation_ = 0;
    const std::atomic<bool>* stop_ = nullptr;
};

struct GraphBuild {
    GraphBuild(const GraphSnapshot& frozen, CGraphData& list, CancelToken token = CancelToken())
        : snapshot(frozen), out(list), cancel(token) {}

    const GraphSnapshot& snapshot;
    CGraphData& out; // the list being built; the bridge-item edits change it in place
    CancelToken cancel;
    // One message the build leaves for the user: shown after its drawing is swapped in, never for a
    // build that was overtaken or failed. A builder fills it only while it is empty.
    std::string deferredMessage;

    // The sampled polylines of one build (vertical curves, superelevation transitions, cone toes)
    // share this many vertices, so that a damaged route of many records cannot make a drawing of
    // gigabytes: a polyline that does not fit in what is left is not drawn, as one too long alone.
    static constexpr double kSampledVertexBudget = 2'000'000.0;
    double sampledVertices = 0.0;

    const GraphRequest& Values() const { return snapshot.values; }
    const CRoute* Route() const { return snapshot.route; }
    bool Cancelled() const { return cancel.Cancelled(); }
    // Takes `count` vertices from the build's budget; false, taking none, when they do not fit.
    bool TakeSampledVertices(double count) {
        if (!(count >= 0.0) || !(sampledVertices + count <= kSampledVertexBudget)) return false;
        sampledVertices += count;
        return true;
    }
};

// How a bridge item is drawn.
enum class BridgeItemForm { Plan, Template };

// The builders, one hook each. An empty hook draws nothing and returns 0 (a count hook: 0 sections).
struct GraphBuilders {
    using Whole = std::function<int(GraphBuild&)>;

    Whole plan;       // the route plan
    Whole pointTable; // DM_CONTROL_POINTS
    Whole profile;    // DM_PROFILE
    Whole structures; // DM_STRUCTURES
    // DM_BRIDGE_PLAN, DM_PIER_TEMPLATE, DM_BRIDGE_ITEM_UPDATE.
    std::function<int(GraphBuild&, int item, BridgeItemForm form)> bridgeItem;
    std::function<int(GraphBuild&, int index)> tunnelPoints; // DM_TUNNEL_POINTS
    // DM_TUNNEL_TEMPLATE_CHANGE, DM_TUNNEL_OFFSET_CHANGE, DM_TUNNEL_SECTION: the section at a chainage,
    // its layers (-1 all three), a design-offset override (1e9 none) and a value.
    std::function<int(GraphBuild&, double chainage, int layers, double designOffset, int value)>
        tunnelSection;
    // DM_TUNNEL_EXCAVATION, DM_TUNNEL_PRIMARY, DM_TUNNEL_LINING.
    std::function<int(GraphBuild&, int templateIndex)> tunnelTemplate;
    // DM_TUNNEL_SECTIONS, DM_TUNNEL_MEASURED: section (-1: none) of the tunnel section file with the
    // section option at a base height.
    Whole tunnelSectionCount;
    std::function<int(GraphBuild&, int section, int option, double base)> tunnelMeasuredSection;
    // DM_CROSS_SECTIONS, DM_SECTION_MEASURED.
    Whole crossSectionCount;
    std::function<int(GraphBuild&, int section, double x, double y)> measuredCrossSection;
    Whole subgradeSections; // DM_SUBGRADE
    // DM_TRANSECT, DM_CROSS_SECTION, DM_SUPERELEVATION.
    std::function<int(GraphBuild&, double station)> crossSection;
    std::function<int(GraphBuild&, double station)> slopeTemplate;          // DM_SLOPES
    std::function<int(GraphBuild&, int templateIndex)> slopeFactors;        // DM_SLOPE_FACTORS
    std::function<int(GraphBuild&, int switchValue)> superelevationDiagram; // DM_SUPERELEVATION
    // DM_NET_STATIONS to DM_NET_LEVEL_CLOSURES, given the mode.
    std::function<int(GraphBuild&, int mode, int recordIndex)> controlNetwork;

    // The program's builders: the plan and the page drawings.
    static GraphBuilders Standard();
};

// Builds the snapshot's mode into build.out: 0 done, 1 cancelled (whatever the builder returned, once
// the token says so), -1 for DM_BRIDGE_ITEM_INSERT (no completion notice), or a builder's own failure.
// DM_CLEAR_PLAN, DM_CLEAR_DETAIL, DM_PLAN and the modes without a drawing build nothing.
int BuildDrawing(GraphBuild& build, const GraphBuilders& builders);

} // namespace ondrava
