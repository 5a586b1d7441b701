/*
 * Turns the mode of a graph request into calls of drawing hooks and reports how the build ended.
 * BuildDrawing hands the build to Dispatch, which picks the hook for the mode and feeds it the
 * index, station or option from the request; the hooks draw into the shared build.out. Modes that
 * walk a whole section file or edit bridge items go through helpers of their own. A hook's
 * non-zero result ends the work and travels back up, while 1 also stands for a cancelled build.
 * GraphBuilders::Standard ties the hooks to the real drawing functions.
 */
#include "drawing/graph_build.h"

#include "drawing/bridge_item_drawing.h"
#include "drawing/control_network.h"
#include "drawing/cross_section_drawing.h"
#include "drawing/draw_mode.h"
#include "drawing/measured_section.h"
#include "drawing/plan_drawing.h"
#include "drawing/plan_overlays.h"
#include "drawing/profile_drawing.h"
#include "drawing/subgrade_section.h"
#include "drawing/tunnel_drawing.h"
#include "model/chainage.h"

namespace ondrava {

namespace {

// Keeps the sections of one file apart: the third one, n = 2, is based at 80.
constexpr int kMeasuredSectionSpacing = 40;

// An empty hook counts as finished with nothing drawn. For a counting hook the same 0 means no
// sections, so the loop over them does not run.
template <typename Hook, typename... Args> int Run(const Hook& hook, GraphBuild& build, Args... args) {
    return hook ? hook(build, args...) : 0;
}

// DM_TUNNEL_SECTIONS and DM_CROSS_SECTIONS: every section of the file, the n-th at 40·n, until one does not
// finish.
template <typename Draw> int EverySection(GraphBuild& build, const GraphBuilders::Whole& count, Draw draw) {
    // Cleared before counting, so a file without sections ends as an empty drawing with result 0.
    build.out.Clear();
    const int sections = Run(count, build);
    for (int n = 0; n < sections; ++n) {
        // Asked before each section, so a cancel waits for at most the section being drawn.
        // Sections already drawn stay in build.out.
        if (build.Cancelled()) return 1;
        if (const int r = draw(n, static_cast<double>(kMeasuredSectionSpacing) * n); r != 0) return r;
    }
    return 0;
}

// Works on the detail list already in build.out, finding an item's entities by the tag made from
// its bridge and index. Unlike the whole-file modes it must not clear the output first.
int BridgeItemEdit(GraphBuild& build, const GraphBuilders& builders) {
    const CRoute* route = build.Route();
    const int item = build.Values().recordIndex;
    const int bridge = route != nullptr ? route->CurrentBridge() : -1;
    const std::int32_t tag = BridgeItemTag(bridge, item);
    switch (build.snapshot.mode) {
    case DM_BRIDGE_ITEM_UPDATE:
        // The old entities go before the item is drawn again; removing afterwards would also take
        // any new ones carrying the same tag.
        build.out.RemoveDetailEntitiesByTag(tag);
        return Run(builders.bridgeItem, build, item, BridgeItemForm::Plan);
    case DM_BRIDGE_ITEM_DELETE:
        build.out.RemoveDetailEntitiesByTag(tag);
        // Closes the gap: after item 2 of 0 to 4 is deleted, items 3 and 4 carry the tags of 2 and
        // 3. Shifting before the removal would give item 3 the tag about to be removed.
        build.out.ShiftDetailEntityTags(tag, -1);
        return 0;
    default: {
        // Every tag of this item and the later ones of the bridge, and of later bridges, moves up.
        const auto above = static_cast<std::int32_t>(static_cast<std::uint32_t>(tag) - 1u);
        // The shift moves tags strictly above its first argument, so tag - 1 takes in the item
        // itself: for tag 100 the limit is 99, and 100 becomes 101.
        build.out.ShiftDetailEntityTags(above, 1);
        // The shift only makes room and draws nothing, so this mode ends with -1 even when the
        // shift was made.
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
    case DM_CONTROL_POINTS:
        return Run(b.pointTable, build);
    case DM_PROFILE:
        return Run(b.profile, build);
    case DM_STRUCTURES:
        return Run(b.structures, build);
    case DM_BRIDGE_PLAN: {
        // Without a route there are no items, and the mode ends with 0.
        const int items = route != nullptr ? route->GetRecordCount(RK_BRIDGE_ITEMS, -1) : 0;
        for (int i = 0; i < items; ++i) {
            if (build.Cancelled()) return 1;
            if (const int r = Run(b.bridgeItem, build, i, BridgeItemForm::Plan); r != 0) return r;
        }
        return 0;
    }
    case DM_TUNNEL_POINTS:
        return Run(b.tunnelPoints, build, index);
    case DM_TUNNEL_TEMPLATE_CHANGE: {
        TUNNEL_MILE change{};
        // A missing route or a failed lookup ends with 0 and draws nothing; Mile is read only
        // after the lookup succeeded.
        if (route == nullptr || !route->GetTunnelMile(&change, index, -1)) return 0;
        // The same call as DM_TUNNEL_SECTION, but at the change point's own chainage instead of
        // the request's station.
        return Run(b.tunnelSection, build, static_cast<double>(change.Mile), -1, kNoChainage, 0);
    }
    case DM_TUNNEL_OFFSET_CHANGE: {
        TUNNEL_OFFSET change{};
        if (route == nullptr || !route->GetTunnelOffset(&change, index, -1)) return 0;
        return Run(b.tunnelSection, build, static_cast<double>(change.Mile), -1, kNoChainage, 0);
    }
    case DM_TUNNEL_EXCAVATION:
    case DM_TUNNEL_PRIMARY:
    case DM_TUNNEL_LINING:
        return Run(b.tunnelTemplate, build, index);
    case DM_PIER_TEMPLATE:
        return Run(b.bridgeItem, build, index, BridgeItemForm::Template);
    case DM_BRIDGE_ITEM_UPDATE:
    case DM_BRIDGE_ITEM_DELETE:
    case DM_BRIDGE_ITEM_INSERT:
        return BridgeItemEdit(build, b);
    case DM_TUNNEL_SECTIONS:
        return EverySection(build, b.tunnelSectionCount, [&](int n, double base) {
            return Run(b.tunnelMeasuredSection, build, n, values.sectionOption, base);
        });
    case DM_CROSS_SECTIONS:
        return EverySection(build, b.crossSectionCount, [&](int n, double base) {
            // The base goes in as y with x at 0, so the sections are set apart along y: section 3
            // is drawn at (0, 120).
            return Run(b.measuredCrossSection, build, n, 0.0, base);
        });
    case DM_SUBGRADE:
        return Run(b.subgradeSections, build);
    case DM_TRANSECT:
        return Run(b.crossSection, build, -kNoChainage);
    case DM_SLOPES:
        return Run(b.slopeTemplate, build, values.station);
    case DM_SLOPE_FACTORS:
        // The reference line the slope factors are drawn against.
        build.out.AddLine(0x000000, 1, 3, 15, 1, 0.0, 2.0, 0.0, -2.0);
        return Run(b.slopeFactors, build, index);
    case DM_SUPERELEVATION:
        // Any non-zero switch, negative ones too, draws the diagram and is passed on to it.
        if (values.superelevationSwitch != 0)
            return Run(b.superelevationDiagram, build, values.superelevationSwitch);
        [[fallthrough]];
    case DM_CROSS_SECTION:
        // A request without a station is given the negated marker, the same argument DM_TRANSECT
        // passes, so both draw the same section.
        return Run(b.crossSection, build, values.station == kNoChainage ? -kNoChainage : values.station);
    case DM_NET_STATIONS:
    case DM_NET_AZIMUTHS:
    case DM_NET_TRAVERSES:
    case DM_NET_TRIANGLES:
    case DM_NET_AZIMUTH_CLOSURES:
    case DM_NET_LEVEL_CLOSURES:
        return Run(b.controlNetwork, build, mode, index);
    case DM_TUNNEL_MEASURED: {
        build.out.Clear();
        const int sections = Run(b.tunnelSectionCount, build);
        // With 5 sections, indexes 0 to 4 pass and 5 becomes -1. The hook still runs then, and has
        // to cope with -1.
        const int section = index >= 0 && index < sections ? index : -1;
        return Run(b.tunnelMeasuredSection, build, section, values.sectionOption, 0.0);
    }
    case DM_SECTION_MEASURED: {
        build.out.Clear();
        const int sections = Run(b.crossSectionCount, build);
        const int section = index >= 0 && index < sections ? index : -1;
        return Run(b.measuredCrossSection, build, section, 0.0, 0.0);
    }
    case DM_TUNNEL_SECTION:
        return Run(b.tunnelSection, build, values.station, -1, kNoChainage, 0);
    default: // DM_CLEAR_PLAN, DM_CLEAR_DETAIL, DM_PLAN and the modes without a drawing
        return 0;
    }
}

} // namespace

GraphBuilders GraphBuilders::Standard() {
    GraphBuilders builders;
    builders.plan = [](GraphBuild& build) { return BuildPlanDrawing(build); };
    builders.profile = DrawProfile;
    builders.pointTable = [](GraphBuild& build) { return DrawPointTable(build); };
    builders.structures = [](GraphBuild& build) { return DrawStructures(build); };
    builders.bridgeItem = [](GraphBuild& build, int item, BridgeItemForm form) {
        return DrawBridgeItem(build, item, form);
    };
    builders.tunnelPoints = [](GraphBuild& build, int) { return DrawTunnelPoints(build); };
    builders.tunnelSection = [](GraphBuild& build, double chainage, int layers, double designOffset, int value) {
        // The hook takes the chainage first, the drawing function third. Since int and double
        // convert to each other, a mix-up in this order would still compile.
        return DrawTunnelSection(build, layers, designOffset, chainage, value);
    };
    builders.tunnelTemplate = [](GraphBuild& build, int index) { return DrawTunnelTemplate(build, index); };
    builders.tunnelSectionCount = [](GraphBuild& build) { return build.snapshot.tunnelSections.count; };
    builders.tunnelMeasuredSection = [](GraphBuild& build, int section, int option, double base) {
        return DrawSnapshotTunnelSection(build, section, option, base);
    };
    builders.crossSectionCount = [](GraphBuild& build) { return build.snapshot.crossSections.count; };
    builders.measuredCrossSection = [](GraphBuild& build, int section, double x, double y) {
        return DrawSnapshotCrossSection(build, section, x, y);
    };
    builders.subgradeSections = [](GraphBuild& build) { return DrawSubgradeSections(build); };
    builders.crossSection = [](GraphBuild& build, double station) {
        return DrawCrossSection(build, station);
    };
    builders.slopeTemplate = [](GraphBuild& build, double station) {
        return DrawSlopeTemplate(build, station);
    };
    builders.slopeFactors = [](GraphBuild& build, int templateIndex) {
        // The hook carries only the template index, so the side is fixed here to SS_RIGHT.
        return DrawSlopeFactors(build, templateIndex, SS_RIGHT, 0, 0);
    };
    builders.superelevationDiagram = [](GraphBuild& build, int switchValue) {
        return DrawSuperelevationDiagram(build, switchValue);
    };
    builders.controlNetwork = [](GraphBuild& build, int mode, int index) {
        return DrawControlNetwork(build, mode, index);
    };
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
    // A cancel outranks the builder's own result, so a drawing cut short is not reported as
    // finished. The insert is exempt because its tags have already moved in place, and its -1 must
    // reach the caller.
    if (build.snapshot.mode != DM_BRIDGE_ITEM_INSERT && build.Cancelled()) return 1;
    return result;
}

} // namespace ondrava
