#pragma once
// What the two cross-section and profile targets share: the route an input builds, the points it is
// asked at, and the queries of the plates, the profile and the side slopes at each of them.
//
// Input: a header byte (bits 0-3 the route's flags, bits 4-6 its side mode, bit 7 an arc that turns
// left instead of right), the design-line offset (4 bytes), then records, each a kind byte and the
// plain image of that kind (kind 5: a side byte first; kind 7: a template byte first). The last 32
// bytes, when there are that many, are also read as two raw chainages and two raw offsets, and their
// last 12 as the height, offset and edge offset of a point on the side slope.

#include "fuzz/fuzz_numbers.h"
#include "fuzz/route_records.h"
#include "model/profile.h"
#include "model/route.h"
#include "model/side_slope.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ondrava::fuzz {

inline void BuildSectionRoute(CRoute& route, const std::uint8_t* data, std::size_t size) {
    Reader in(data, size);
    ReadSectionHeader(route, in);
    while (!in.AtEnd()) {
        std::uint8_t selector = 0;
        in.Take(&selector, 1);
        if (!TakeSectionRecord(route, in, selector)) return;
    }
}

// The points the route is asked at: fixed ones, and from the input's last 32 bytes raw ones.
struct QueryPoints {
    double chainages[6] = {-1e9, 0, 150, 1e9, 0, 0};
    double offsets[6] = {1e9, 0, -3.5, 6, 0, 0};
    float point[3] = {-4.0f, -15.0f, 7.5f};

    QueryPoints(const std::uint8_t* data, std::size_t size) {
        if (size < 32) return;
        std::memcpy(&chainages[4], data + size - 32, 16);
        std::memcpy(&offsets[4], data + size - 16, 16);
        std::memcpy(point, data + size - 12, sizeof point);
    }
};

// What depends on the chainage alone, asked once for each chainage.
inline void QueryAtChainage(const CRoute& route, double chainage) {
    const int plates = route.GetRecordCount(RK_TRANSECTS);
    for (double angle : {90.0, 270.0}) {
        float width = 0;
        for (int n : {-1, 0, 1, 3})
            Check(route.GetSideWidth(&width, n, angle, true, chainage) >= 0);
    }
    for (int plate = -1; plate <= plates; ++plate) {
        route.GetTransectWidthAtChainage(chainage, plate);
        route.GetTransectSlopeAtChainage(chainage, plate);
    }
    for (int side : {SS_LEFT, SS_RIGHT}) {
        std::vector<COORDINATE> top;
        std::vector<COORDINATE> layer;
        const int main = route.BuildSectionPoints(chainage, side, &layer, &top, true);
        const int count = route.GetSideTransectCount(side);
        Check(main >= -1 && main < count);
        Check(top.size() == 1 + 2 * static_cast<std::size_t>(count));
        Check(layer.size() == 1 + 3 * static_cast<std::size_t>(count));
    }
}

inline void QuerySections(const CRoute& route, double chainage, double offset) {
    const int plates = route.GetRecordCount(RK_TRANSECTS);
    for (double angle : {90.0, 270.0}) {
        const int index = route.FindTransectIndexAtOffset(true, angle, chainage, offset);
        Check(index >= -1 && index < plates);
        for (int mode = 0; mode < 4; ++mode) {
            TRANSECT_PLATE plate;
            route.FindTransectAtOffset(&plate, angle, mode % 2 == 0, mode < 2, mode, chainage, offset);
            float rise = static_cast<float>(mode);
            Check(route.ComputeCrossSlopeRise(&rise, mode != 1, true, mode, chainage, offset, angle) >= 0);
        }
    }
}

inline void QueryProfile(const CRoute& route, double chainage, double offset) {
    for (int mode = 0; mode < 4; ++mode) {
        double elevation = offset;
        const int result = route.ComputeDesignElevation(chainage, offset, &elevation, mode);
        Check(result == 0 || result == 1);
    }
}

// `point` holds a height, an offset and an edge offset of any bit pattern.
inline void QuerySlopes(const CRoute& route, SideSlopeTemplate& working, double chainage, double offset,
                 const float (&point)[3]) {
    for (float height : {-2.5f, 0.0f, 0.005f, 7.0f, point[0]}) {
        route.GetSideSlopeAtChainage(chainage, static_cast<float>(std::fmod(offset, 1e6)), &working, height);
        SLOPE_STAKE_RESULT out;
        Check(LocatePointOnSideSlope(height, 12.5f, &out, 10.0f, working.factors) >= 0);
        Check(LocatePointOnSideSlope(height, point[1], &out, point[2], working.factors) >= 0);
    }
}

inline void QueryAll(const CRoute& route, SideSlopeTemplate& working, const double (&chainages)[6],
              const double (&offsets)[6], const float (&point)[3]) {
    for (double chainage : chainages) {
        QueryAtChainage(route, chainage);
        for (double offset : offsets) {
            QuerySections(route, chainage, offset);
            QueryProfile(route, chainage, offset);
            QuerySlopes(route, working, chainage, offset, point);
        }
    }
}

// Every run names points of its own plate only, inside the list, first <= last.
inline void CheckRuns(const CRoute& route, RouteKind kind) {
    const int points = route.GetRecordCount(kind);
    for (int i = 0; i < route.GetRecordCount(RK_TRANSECTS); ++i) {
        TRANSECT_PLATE plate;
        Check(route.GetTransect(&plate, i) == 1);
        const int first = kind == RK_WIDE_PLUS_POINTS ? plate.FirstWidePlusPoint : plate.FirstSuperElePoint;
        const int last = kind == RK_WIDE_PLUS_POINTS ? plate.LastWidePlusPoint : plate.LastSuperElePoint;
        if (first == -1 && last == -1) continue;
        Check(0 <= first && first <= last && last < points);
        for (int k = first; k <= last; ++k) {
            PLATE_CHANGE_POINT point;
            Check(route.GetRecord(kind, &point, k) == 1);
            Check(point.nSection == i);
        }
    }
}

// Every query of the plates, the profile and the side slopes at every point.
inline void QueryRoute(const CRoute& route, const QueryPoints& at) {
    SideSlopeTemplate working;
    QueryAll(route, working, at.chainages, at.offsets, at.point);
    const int grades = route.GetRecordCount(RK_PROFILE_DATAS);
    for (int i = -1; i <= grades; ++i) {
        VERTICAL_CURVE curve;
        route.GetVerticalCurve(&curve, i);
    }
    const int templates = route.GetRecordCount(RK_SIDE_SLOPES);
    for (int from = -1; from <= templates; ++from)
        for (int to = -1; to <= templates; ++to)
            route.BuildTransitionSideSlope(&working, from, to, 0.25f);
    for (int type : {0, 1, 7}) {
        route.GetSideSlopeCountOfType(type);
        route.GetSideSlopeIndexOfType(1, type);
    }
    for (int side : {1, 2}) {
        SLOPE_DATA from;
        SLOPE_DATA to;
        for (double chainage : at.chainages)
            route.FindSlopeDataAtChainage(&from, &to, side, chainage);
    }
}

} // namespace ondrava::fuzz
