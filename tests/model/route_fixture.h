#pragma once
// A route with one owner record for every sub-list kind, and the kinds it reaches.

#include "model/route.h"
#include "tests/model/record_bytes.h"

#include <utility>

namespace ondrava::test {

// Template 0, bridge 0 (current) with model 0, tunnel 0 (current) and tunnel template 0.
inline void AddOwnerRecords(CRoute& route) {
    route.AddRecord(RK_SIDE_SLOPES, SIDE_SLOPE{});
    route.AddRecord(RK_BRIDGES, BRIDGE{});
    route.SetCurrentBridge(0);
    route.AddRecord(RK_BRIDGE_MODELS, BRIDGE_MODEL{}, 0);
    route.AddRecord(RK_TUNNELS, TUNNEL{});
    route.SetCurrentTunnel(0);
    route.AddRecord(RK_TUNNEL_MODELS, TUNNEL_MODEL{});
}

struct KindAt {
    RouteKind kind;
    int sub;
};

// Every kind, with a sub that reaches its container on a route after AddOwnerRecords.
inline constexpr KindAt kEveryKind[] = {
    {RK_JDS, -1},          {RK_SECTIONS, -1},         {RK_PROFILE_DATAS, -1},    {RK_BREAK_PILES, -1},
    {RK_TRANSECTS, -1},    {RK_SLOPE_DATAS, 1},       {RK_SLOPE_DATAS, 2},       {RK_SIDE_SLOPES, -1},
    {RK_SLOPE_FACTORS, 0}, {RK_WIDE_PLUS_POINTS, -1}, {RK_SUPER_ELE_POINTS, -1}, {RK_CONTROL_POINTS, -1},
    {RK_CONSTRUCTS, -1},   {RK_BRIDGES, -1},          {RK_BRIDGE_ITEMS, 0},      {RK_BRIDGE_MODELS, -1},
    {RK_BRIDGE_AXES, 0},   {RK_TUNNELS, -1},          {RK_TUNNEL_MODELS, -1},    {RK_TUNNEL_POINTS, -1},
    {RK_MODEL_ITEMS, 0},   {RK_TUNNEL_SECTIONS, 0},   {RK_TUNNEL_MILES, -1},     {RK_TUNNEL_OFFSETS, 0},
};

// The list-pointer filler of the composite records, which stays zero: (first, last) bytes.
inline std::pair<int, int> ListSlots(RouteKind kind) {
    switch (kind) {
    case RK_SIDE_SLOPES:
        return {20, 23};
    case RK_BRIDGES:
        return {60, 67};
    case RK_BRIDGE_MODELS:
        return {20, 23};
    case RK_TUNNELS:
        return {44, 59};
    case RK_TUNNEL_MODELS:
        return {36, 39};
    default:
        return {0, -1};
    }
}

inline Bytes WithListSlotsCleared(RouteKind kind, Bytes image) {
    auto [first, last] = ListSlots(kind);
    for (int i = first; i <= last; ++i)
        image[i] = 0;
    return image;
}

} // namespace ondrava::test
