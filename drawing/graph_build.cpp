#include "drawing/graph_build.h"

#include "drawing/draw_mode.h"
#include "drawing/plan_drawing.h"
#include "model/chainage.h"

namespace ondrava {

namespace {

constexpr int kMeasuredSectionSpacing = 40;

template <typename Hook, typename... Args> int Run(const Hook& hook, GraphBuild& build, Args... args) {
    return hook ? hook(build, args...) : 0;
}

// Modes 16 and 17: every section of the file, the n-th at 40·n, until one does not finish.
template <typename Draw> int EverySection(GraphBuild& build, const GraphBuilders::Whole& count, Draw draw) {
    const int sections = Run(count, build);
    for (int n = 0; n < sections; ++n) {
        if (build.Cancelled()) return 1;
        if (const int r = draw(n, static_cast<double>(kMeasuredSectionSpacing) * n); r != 0) return r;
    }
    return 0;
}

int BridgeItemEdit(GraphBuild& build, const GraphBuilders& builders) {
    const CRoute* route = build.Route();
    const int item = build.Values().recordIndex;
    const int bridge = route != nullptr ? route->CurrentBridge() : -1;
    const std::int32_t tag = BridgeItemTag(bridge, item);
    switch (build.snapshot.mode) {
    case kDrawBridgeItemUpdate:
        build.out.RemoveDetailEntitiesByTag(tag);
        return Run(builders.bridgeItem, build, item, BridgeItemForm::Plan);
    case kDrawBridgeItemDelete:
        build.out.RemoveDetailEntitiesByTag(tag);
        build.out.ShiftDetailEntityTags(tag, -1);
        return 0;
    default: {
        // Every tag of this item and the later ones of the bridge, and of later bridges, moves up.
        const auto above = static_cast<std::int32_t>(static_cast<std::uint32_t>(tag) - 1u);
        build.out.ShiftDetailEntityTags(above, 1);
        return -1;
    }
    }
}

int Dispatch(GraphBuild& build, const GraphBuilders& b) {
    const GraphRequest& values = build.Values();
    const CRoute* route = build.Route();
    const int index = values.recordIndex;
    const int mode = build.snapshot.mode;
    switch (mode) {
    case 1:
        return Run(b.pointTable, build);
    case 2:
        return Run(b.profile, build);
    case 3:
        return Run(b.structures, build);
    case 5: {
        const int items = route != nullptr ? route->GetRecordCount(RK_BRIDGE_ITEMS, -1) : 0;
        for (int i = 0; i < items; ++i) {
            if (build.Cancelled()) return 1;
            if (const int r = Run(b.bridgeItem, build, i, BridgeItemForm::Plan); r != 0) return r;
        }
        return 0;
    }
    case 6:
        return Run(b.tunnelPoints, build, index);
    case 7: {
        TUNNEL_MILE change{};
        if (route == nullptr || !route->GetTunnelMile(&change, index, -1)) return 0;
        return Run(b.tunnelSection, build, static_cast<double>(change.Mile), -1, kNoChainage, 0);
    }
    case 8: {
        TUNNEL_OFFSET change{};
        if (route == nullptr || !route->GetTunnelOffset(&change, index, -1)) return 0;
        return Run(b.tunnelSection, build, static_cast<double>(change.Mile), -1, kNoChainage, 0);
    }
    case 9:
    case 10:
    case 11:
        return Run(b.tunnelTemplate, build, index);
    case 12:
        return Run(b.bridgeItem, build, index, BridgeItemForm::Template);
    case kDrawBridgeItemUpdate:
    case kDrawBridgeItemDelete:
    case kDrawBridgeItemInsert:
        return BridgeItemEdit(build, b);
    case 16:
        return EverySection(build, b.tunnelSectionCount, [&](int n, double base) {
            return Run(b.tunnelMeasuredSection, build, n, values.sectionOption, base);
        });
    case 17:
        return EverySection(build, b.crossSectionCount, [&](int n, double base) {
            return Run(b.measuredCrossSection, build, n, 0.0, base);
        });
    case 18:
        return Run(b.subgradeSections, build);
    case 19:
        return Run(b.crossSection, build, -kNoChainage);
    case 20:
        return Run(b.slopeTemplate, build, values.station);
    case 21:
        // The reference line the slope factors are drawn against.
        build.out.AddLine(0x000000, 1, 3, 15, 1, 0.0, 2.0, 0.0, -2.0);
        return Run(b.slopeFactors, build, index);
    case 23:
        if (values.superelevationSwitch != 0)
            return Run(b.superelevationDiagram, build, values.superelevationSwitch);
        [[fallthrough]];
    case 22:
        return Run(b.crossSection, build, values.station == kNoChainage ? -kNoChainage : values.station);
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
    case 29:
        return Run(b.controlNetwork, build, mode, index);
    case 33: {
        const int sections = Run(b.tunnelSectionCount, build);
        const int section = index >= 0 && index < sections ? index : -1;
        return Run(b.tunnelMeasuredSection, build, section, values.sectionOption, 0.0);
    }
    case 34: {
        const int sections = Run(b.crossSectionCount, build);
        const int section = index >= 0 && index < sections ? index : -1;
        return Run(b.measuredCrossSection, build, section, 0.0, 0.0);
    }
    case 35:
        return Run(b.tunnelSection, build, values.station, -1, kNoChainage, 0);
    default: // -2, -1, 0 and the modes without a drawing
        return 0;
    }
}

} // namespace

GraphBuilders GraphBuilders::Standard() {
    GraphBuilders builders;
    builders.plan = [](GraphBuild& build) { return BuildPlanDrawing(build); };
    return builders;
}

int BuildDrawing(GraphBuild& build, const GraphBuilders& builders) {
    int result;
    try {
        result = Dispatch(build, builders);
    } catch (...) {
        // A builder's failure (memory) ends its build without a drawing, never the worker.
        result = -1;
    }
    if (build.snapshot.mode != kDrawBridgeItemInsert && build.Cancelled()) return 1;
    return result;
}

} // namespace ondrava
