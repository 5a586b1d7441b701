/*
 * Builds the benchmark project in memory from counters alone, so every run with the same scale
 * gets the same records. The Make functions each turn an index into one record, AddMany reserves
 * room in a route's list and appends a run of them, and FillProject decides how many go where. It
 * fills the control points first, then two routes, adding each parent record before its children
 * because the children are filed under the parent's position. Nothing here touches the disk:
 * TemporaryPath only names a file for the caller.
 */
#pragma once
// The large project of the project-file benchmarks, shared by the benchmarks that open and save it:
// an element-mode project of about 100 MB over the record kinds (line elements, grade points,
// structures, bridges with items, models and axes, tunnel points, control points, templates), with
// the lists a save sorts kept at a few hundred records. The test build makes a tenth of it; the
// file benchmarks also make it at other sizes.

#include "model/control_point_set.h"
#include "model/route.h"
#include "model/route_project.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace ondrava::bench {

#ifdef NDEBUG
inline constexpr int kScale = 10;
#else
inline constexpr int kScale = 1;
#endif

// Room for `count` more records at once: appending one by one copies the table every ten records.
inline void Reserve(CRecordArray* list, int count) {
    const int used = list->count;
    list->SetSize(used + count);
    // SetSize is used for its room only; putting the count back makes the next append land at
    // `used`, not after `count` blank records.
    list->count = used;
}

// `sub` picks the list within a kind and goes to both calls, so the list reserved is the one
// filled; -1 is passed for kinds without a parent. `make` counts from 0 on every call, so names
// repeat from parent to parent.
template <typename Record> void AddMany(CRoute& route, RouteKind kind, int count, int sub, Record (*make)(int)) {
    Reserve(route.GetContainer(kind, sub), count);
    for (int i = 0; i < count; ++i)
        route.AddRecord(kind, make(i), sub);
}

// Chainages adjoin: element 3 starts at 150, is 50 long and ends where element 4 starts. Names
// wrap after 1000 elements, so they are not unique.
inline ROAD_ELEMENT MakeElement(int i) {
    ROAD_ELEMENT element{};
    std::snprintf(element.Name, sizeof element.Name, "ZY%d", i % 1000);
    element.N = 3000000.0 + i * 10.0;
    element.E = 500000.0 - i * 5.0;
    element.Mile = i * 50.0;
    element.Length = 50.0;
    element.Azimuth = (i % 360) * 1.0;
    element.StartRadius = element.EndRadius = (i % 3) * 400.0;
    return element;
}

inline GRADE_POINT MakeGrade(int i) {
    return GRADE_POINT{i * 20.0, 100.0 + (i % 50) * 0.1, (i % 4) * 3000.0};
}

inline CONSTRUCT MakeStructure(int i) {
    CONSTRUCT construct{};
    construct.Type = static_cast<std::uint16_t>(i % 9);
    construct.Mile = i * 7.5;
    construct.Angle = 60 + i % 60;
    construct.LeftLength = construct.RightLength = 6;
    construct.FrontWidth = construct.BackWidth = 2;
    construct.CenterHeight = 100;
    return construct;
}

// Model runs from 0 to 9, matching the ten models FillProject gives each bridge. Item 47 gets Mile
// 1410 and Model 7.
inline BRIDGE_ITEM MakeItem(int i) {
    BRIDGE_ITEM item{};
    std::snprintf(item.Name, sizeof item.Name, "P%d", i);
    item.Mile = i * 30.0;
    item.Angle = 90;
    item.Z = 80;
    item.Model = static_cast<std::uint16_t>(i % 10);
    return item;
}

// Lays the axes out in rows of five: axis 7 gets dx 2 and, by integer division, dy 1.
inline BRIDGE_AXIS MakeAxis(int i) {
    BRIDGE_AXIS axis{};
    std::snprintf(axis.Name, sizeof axis.Name, "Z%d", i);
    axis.dx = i % 5;
    axis.dy = i / 5;
    axis.diameter = 1.5;
    axis.z = 60;
    return axis;
}

inline TUNNEL_POINT MakeTunnelPoint(int i) {
    TUNNEL_POINT point{};
    std::snprintf(point.Name, sizeof point.Name, "T%d", i);
    point.x = 5 + (i % 10) * 0.1;
    point.y = (i % 20) - 10.0;
    return point;
}

// About 10 MB × scale.
inline void FillProject(CRouteProject& project, CControlPointSet& points, int scale = kScale) {
    Reserve(&points.points, 10000 * scale);
    for (int i = 0; i < 10000 * scale; ++i) {
        COORDINATE point{};
        std::snprintf(point.Name, sizeof point.Name, "K%d", i);
        point.X = 3000000.0 + i;
        point.Y = 500000.0 + i;
        point.Z = 100;
        points.AddPoint(point);
    }
    for (int r = 0; r < 2; ++r) {
        auto* route = new CRoute(r == 0 ? "main" : "ramp", &project);
        route->alignmentMethod = 1;
        project.Routes().InsertAt(-1, route);
        if (r == 0) {
            for (int t = 0; t < 50; ++t) {
                SIDE_SLOPE slope{};
                std::snprintf(slope.Name, sizeof slope.Name, "S%d", t);
                slope.Type = t % 2;
                route->AddRecord(RK_SIDE_SLOPES, slope);
                // `t` files the factors under the slope just added, so the slope has to go in
                // first.
                for (int f = 0; f < 5; ++f)
                    route->AddRecord(RK_SLOPE_FACTORS, SLOPE_FACTOR{f % 5, 1.5f, 2, 0, 0, 0}, t);
            }
        }
        AddMany(*route, RK_SECTIONS, 25000 * scale, -1, MakeElement);
        AddMany(*route, RK_PROFILE_DATAS, 25000 * scale, -1, MakeGrade);
        AddMany(*route, RK_CONSTRUCTS, 10000 * scale, -1, MakeStructure);
        for (int p = 0; p < 6; ++p) {
            TRANSECT_PLATE plate{};
            plate.Direction = p < 3 ? SS_LEFT : SS_RIGHT;
            plate.Wide = 3.5f;
            plate.Slope = -2;
            route->AddRecord(RK_TRANSECTS, plate);
        }
        // The lists a save sorts: a few hundred records each.
        for (int i = 0; i < 300; ++i) {
            // Chainages fall from 3000 to 10, leaving the save real sorting to do; i % 6 spreads
            // the points over the six plates added above.
            route->AddRecord(RK_WIDE_PLUS_POINTS, PLATE_CHANGE_POINT{(300 - i) * 10.0, static_cast<std::int16_t>(i % 6), 0, 4});
            // Sides 1 and 2 take turns, 150 records each: side 1 gets 3000, 2980 and so on, side 2
            // gets 2990, 2970 and so on.
            route->AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{(300 - i) * 10.0, 0, i % 50, (i + 1) % 50}, 1 + i % 2);
        }
        for (int b = 0; b < 25 * scale; ++b) {
            BRIDGE bridge{};
            std::snprintf(bridge.Name, sizeof bridge.Name, "B%d", b);
            bridge.Mile = b * 1000.0;
            bridge.Length = 600;
            route->AddRecord(RK_BRIDGES, bridge);
            for (int m = 0; m < 10; ++m) {
                BRIDGE_MODEL model{};
                std::snprintf(model.Name, sizeof model.Name, "M%d", m);
                route->AddRecord(RK_BRIDGE_MODELS, model, b);
            }
            AddMany(*route, RK_BRIDGE_ITEMS, 200, b, MakeItem);
            // For axes `sub` is the model, not the bridge, so the bridge must be made current
            // before they are added.
            route->SetCurrentBridge(b);
            for (int m = 0; m < 10; ++m)
                AddMany(*route, RK_BRIDGE_AXES, 50, m, MakeAxis);
        }
        for (int t = 0; t < 5 * scale; ++t) {
            TUNNEL tunnel{};
            std::snprintf(tunnel.Name, sizeof tunnel.Name, "H%d", t);
            tunnel.Mile = 100000.0 + t * 2000;
            tunnel.Length = 1500;
            route->AddRecord(RK_TUNNELS, tunnel);
            AddMany(*route, RK_TUNNEL_POINTS, 2000, t, MakeTunnelPoint);
            // Descending again: the first tunnel's run from 101000 down to 100050.
            for (int i = 0; i < 20; ++i)
                route->AddRecord(RK_TUNNEL_MILES, TUNNEL_MILE{tunnel.Mile + (20 - i) * 50.0, 0, 0, 0, 0, 0, 0}, t);
        }
        route->SetCurrentTunnel(0);
    }
}

// The process id keeps benchmark processes running side by side off each other's files; within one
// process the same name gives the same path.
inline std::string TemporaryPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("ondrava-bench-") + std::to_string(::getpid()) + "-" + name))
        .string();
}

} // namespace ondrava::bench
