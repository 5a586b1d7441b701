#pragma once
// What the two drawing targets share: the page's values and the route an input builds, one frozen
// copy of that route, and a build of one mode on it.
//
// Input: the page's values (the record index, 4 bytes; the station, 8; the superelevation switch, 1;
// the profile exaggeration, 4; the plan's stake interval, 4; a switch byte: bits 0-1 the carriageway
// edges, bit 2 the plan's stakes, bits 3-5 the current bridge and tunnel, bits 6-7 the section
// option), then a route: the section header and records, each a kind byte whose bit 7 picks a
// structure record and whose other bits its kind, then the record as the route readers take it.

#include "drawing/draw_mode.h"
#include "drawing/graph_build.h"
#include "drawing/graph_data.h"
#include "drawing/graph_request.h"
#include "fuzz/fuzz_numbers.h"
#include "fuzz/route_records.h"
#include "model/route.h"

#include <cstdint>
#include <memory>

namespace ondrava::fuzz {

// The sampled vertices one build may draw here: a sampled line of a million vertices shows nothing a
// short one does not, and the budget's end is reached all the sooner.
inline constexpr double kDrawingVertexBudget = 20'000;

// An input's route and page values, frozen once. The builders only read the route, so one copy
// serves every mode: a copy of a few hundred records for each of some forty modes was most of the
// work.
class DrawingInput {
public:
    DrawingInput(const std::uint8_t* data, std::size_t size) {
        Reader in(data, size);
        std::uint8_t switches = 0;
        GraphRequest request = ReadRequest(in, switches);
        ReadRoute(in, switches);
        request.currentRoute = &route_;
        frozen_ = FreezeGraphRequest(request, DM_PLAN, 1);
        Check(frozen_ != nullptr && frozen_->route != nullptr && frozen_->route != &route_);
    }

    // One build of `mode` into `list` on the frozen copy, never cancelled; the list's box is then read
    // whole, whatever the builder put in it.
    int Build(int mode, CGraphData& list) const {
        static const GraphBuilders builders = GraphBuilders::Standard();
        GraphRequest values = frozen_->values;
        values.currentRoute = frozen_->routeCopy.get();
        const GraphSnapshot snapshot = LiveGraphRequest(values, mode);
        GraphBuild build{snapshot, list, CancelToken()};
        build.sampledVertices = GraphBuild::kSampledVertexBudget - kDrawingVertexBudget;
        const int result = mode == DM_PLAN ? builders.plan(build) : BuildDrawing(build, builders);
        Check(result != 1);
        double box[4] = {0, 0, 0, 0};
        list.GetExtent(&box[0], &box[1], &box[2], &box[3]);
        Check(list.EntityCount() >= 0);
        return result;
    }

private:
    static GraphRequest ReadRequest(Reader& in, std::uint8_t& switches) {
        GraphRequest request;
        std::int8_t superelevation = 0;
        in.Take(&request.recordIndex, sizeof request.recordIndex);
        in.Take(&request.station, sizeof request.station);
        in.Take(&superelevation, 1);
        in.Take(&request.profileExaggeration, sizeof request.profileExaggeration);
        in.Take(&request.planSetting3, sizeof request.planSetting3);
        in.Take(&switches, 1);
        request.superelevationSwitch = superelevation;
        request.planSwitch1 = switches & 3;
        request.planSwitch2 = (switches >> 2) & 1;
        request.sectionOption = switches >> 6;
        return request;
    }

    void ReadRoute(Reader& in, std::uint8_t switches) {
        ReadSectionHeader(route_, in);
        while (!in.AtEnd()) {
            std::uint8_t selector = 0;
            in.Take(&selector, 1);
            const bool taken = (selector & 0x80) ? TakeStructureRecord(route_, in, selector & 0x7F)
                                                 : TakeSectionRecord(route_, in, selector);
            if (!taken) break;
        }
        SetCurrentStructures(route_, switches >> 3);
    }

    CRoute route_{nullptr};
    std::unique_ptr<GraphSnapshot> frozen_;
};

} // namespace ondrava::fuzz
