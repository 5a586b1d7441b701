#pragma once
// One build of a drawing: the snapshot it reads, the list it fills, and how it learns that a newer
// request has overtaken it. BuildDrawing picks the builder of the snapshot's mode.
//
// Builders return 0 when done and 1 when they gave up because the build was cancelled; they check
// the cancel token at each record they draw. The builders of drawings still to come are hooks that
// draw nothing and return 0 until they are filled in; the dispatch around them (which builder a mode
// runs, with which arguments, the section loops) is BuildDrawing's.

#include "drawing/graph_data.h"
#include "drawing/graph_request.h"

#include <atomic>
#include <cstdint>
#include <functional>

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
    const GraphSnapshot& snapshot;
    CGraphData& out; // the list being built; modes 13 to 15 change it in place
    CancelToken cancel;

    const GraphRequest& Values() const { return snapshot.values; }
    const CRoute* Route() const { return snapshot.route; }
    bool Cancelled() const { return cancel.Cancelled(); }
};

// How a bridge item is drawn.
enum class BridgeItemForm { Plan, Template };

// The builders, one hook each. An empty hook draws nothing and returns 0 (a count hook: 0 sections).
struct GraphBuilders {
    using Whole = std::function<int(GraphBuild&)>;

    Whole plan;                                                                // the route plan
    Whole pointTable;                                                          // mode 1
    Whole profile;                                                             // mode 2
    Whole structures;                                                          // mode 3
    std::function<int(GraphBuild&, int item, BridgeItemForm form)> bridgeItem; // modes 5, 12, 13
    std::function<int(GraphBuild&, int index)> tunnelPoints;                   // mode 6
    // Modes 7, 8, 35: the section at a chainage, its layers (-1 all three), a design-offset override
    // (1e9 none) and a value.
    std::function<int(GraphBuild&, double chainage, int layers, double designOffset, int value)>
        tunnelSection;
    std::function<int(GraphBuild&, int templateIndex)> tunnelTemplate; // modes 9 to 11
    Whole tunnelSectionCount;                                          // modes 16, 33
    // Modes 16, 33: section (-1: none) of the tunnel section file with the section option at a base
    // height.
    std::function<int(GraphBuild&, int section, int option, double base)> tunnelMeasuredSection;
    Whole crossSectionCount;                                                               // modes 17, 34
    std::function<int(GraphBuild&, int section, double x, double y)> measuredCrossSection; // modes 17, 34
    Whole subgradeSections;                                                                // mode 18
    std::function<int(GraphBuild&, double station)> crossSection;                          // modes 19, 22, 23
    std::function<int(GraphBuild&, double station)> slopeTemplate;                         // mode 20
    std::function<int(GraphBuild&, int templateIndex)> slopeFactors;                       // mode 21
    std::function<int(GraphBuild&, int switchValue)> superelevationDiagram;                // mode 23
    std::function<int(GraphBuild&, int mode, int recordIndex)> controlNetwork;             // modes 24 to 29

    // The program's builders: the plan; the others draw nothing until their drawings exist.
    static GraphBuilders Standard();
};

// Builds the snapshot's mode into build.out: 0 done, 1 cancelled (whatever the builder returned, once
// the token says so), -1 for mode 15 (no completion notice), or a builder's own failure. Modes -1,
// -2, 0 and those without a drawing build nothing.
int BuildDrawing(GraphBuild& build, const GraphBuilders& builders);

} // namespace ondrava
