#pragma once
// The long, spiral-rich route of the station-table and stake-list benchmarks: about 100 km of
// intersection points 1 km apart, each turning about 33° on a 600 m curve with 150 m spirals either
// side (381 line elements), and a grade line with a vertical curve every 1050 m. The stake lists also
// take it ten times as long.

#include "model/route.h"

#include <cstdio>

namespace ondrava::bench {

inline constexpr int kLongRoutePoints = 97;

// Adds `points` intersection points (96 km for the usual 97), their line elements and the grade
// points over the same length to an empty route.
inline void AddLongRoute(CRoute& route, double tolerance, int points = kLongRoutePoints) {
    route.alignmentMethod = 0;
    route.ReserveRecords(RK_JDS, points);
    for (int i = 0; i < points; ++i) {
        JD_POINT jd{};
        std::snprintf(jd.Name, sizeof jd.Name, "JD%d", i);
        jd.N = 1000.0 * i;
        jd.E = (i % 2) * 300.0;
        if (i > 0 && i < points - 1) {
            jd.Radius = 600;
            jd.SpiralInLength = jd.SpiralOutLength = 150;
        }
        route.AddRecord(RK_JDS, jd);
    }
    static_cast<void>(route.JdToElements(tolerance, 0, -1));
    const int last = (points - 1) * 100 / (kLongRoutePoints - 1);
    route.ReserveRecords(RK_PROFILE_DATAS, last + 1);
    GRADE_POINT grade{};
    for (int i = 0; i <= last; ++i) {
        grade.Mile = 1050.0 * i;
        grade.Elevation = 100.0 + (i % 2) * 8.0;
        grade.Radius = i > 0 && i < last ? 20000 : 0;
        route.AddRecord(RK_PROFILE_DATAS, grade);
    }
}

} // namespace ondrava::bench
