#pragma once
// Builds a route from fuzz bytes, shared by the targets that read routes: a header, then records, each
// a kind byte, the owner bytes its kind needs and the plain image of that kind. Two families of kinds:
// the cross-section and profile ones (plates, slopes, templates, change points) and the structure
// ones (structures, bridges, tunnels and their sub-lists). A record is added whole or not at all, and
// each kind stops growing at a cap, so that a long input cannot make a long build.

#include "fuzz/fuzz_reader.h"
#include "model/route.h"

#include <cstdint>
#include <cstring>
#include <iterator>

namespace ondrava::fuzz {

// The section header: a byte (bits 0-3 the route's flags, bits 4-6 its side mode, bit 7 an arc that
// turns left instead of right) and the design-line offset (4 bytes). The route is one 1000 m arc of
// radius 300, for side modes 2 and 3.
inline void ReadSectionHeader(CRoute& route, Reader& in) {
    std::uint8_t header = 0;
    in.Take(&header, 1);
    route.flags = header & 0x0F;
    route.sideMode = (header >> 4) & 0x07;
    in.Take(&route.designLineOffset, sizeof route.designLineOffset);

    ROAD_ELEMENT arc{};
    std::memcpy(arc.Name, "QD", 3);
    arc.Length = 1000;
    arc.StartRadius = arc.EndRadius = (header & 0x80) ? -300 : 300;
    route.alignmentMethod = 1;
    route.AddRecord(RK_SECTIONS, arc);
}

// One cross-section or profile record after its kind byte `selector` (slope data and slope factors
// take a side or template byte first); false when the bytes run out.
inline bool TakeSectionRecord(CRoute& route, Reader& in, std::uint8_t selector) {
    constexpr int kMostRecordsOfAKind = 48;
    constexpr int kMostTemplates = 8;
    constexpr int kMostSteps = 8;
    const RouteKind kinds[] = {RK_PROFILE_DATAS, RK_TRANSECTS,     RK_SLOPE_DATAS,     RK_SIDE_SLOPES,
                               RK_SLOPE_FACTORS, RK_WIDE_PLUS_POINTS, RK_SUPER_ELE_POINTS};
    const RouteKind kind = kinds[selector % std::size(kinds)];
    int sub = -1;
    if (kind == RK_SLOPE_DATAS || kind == RK_SLOPE_FACTORS) {
        std::uint8_t byte = 0;
        if (!in.Take(&byte, 1)) return false;
        sub = kind == RK_SLOPE_DATAS ? 1 + byte % 2 : byte % kMostTemplates;
    }
    unsigned char image[sizeof(JD_POINT)];
    const int size = RouteRecordSize(kind);
    if (!in.Take(image, static_cast<std::size_t>(size))) return false;
    const int most = kind == RK_SIDE_SLOPES ? kMostTemplates : kind == RK_SLOPE_FACTORS ? kMostSteps
                                                                                          : kMostRecordsOfAKind;
    if (route.GetRecordCount(kind, sub) < most)
        route.AddPlainRecord(kind, image, static_cast<std::size_t>(size), sub);
    return true;
}

inline constexpr int kMostStructureRecordsOfAKind = 16;
inline constexpr int kMostStructureOwners = 4;

// One structure, bridge or tunnel record after its kind byte `selector`: bridge items and models and
// the tunnels' lists take an owner byte first (one of the owners, or the current one), axis entries a
// bridge byte and a model byte, template items a template byte. False when the bytes run out.
inline bool TakeStructureRecord(CRoute& route, Reader& in, std::uint8_t selector) {
    constexpr int kMostRecordsOfAKind = kMostStructureRecordsOfAKind;
    constexpr int kMostOwners = kMostStructureOwners;
    constexpr int kMostTemplates = 6;
    constexpr int kMostItems = 12;
    const auto ownerOf = [](std::uint8_t byte, int owners) {
        const int pick = byte % (owners + 1);
        return pick == owners ? -1 : pick;
    };
    const RouteKind kinds[] = {RK_PROFILE_DATAS, RK_TRANSECTS,     RK_SUPER_ELE_POINTS, RK_CONSTRUCTS,
                               RK_BRIDGES,       RK_BRIDGE_ITEMS,  RK_BRIDGE_MODELS,    RK_BRIDGE_AXES,
                               RK_TUNNELS,       RK_TUNNEL_MODELS, RK_MODEL_ITEMS,      RK_TUNNEL_SECTIONS,
                               RK_TUNNEL_MILES,  RK_TUNNEL_POINTS, RK_TUNNEL_OFFSETS};
    const RouteKind kind = kinds[selector % std::size(kinds)];
    int sub = -1;
    std::uint8_t owner = 0;
    switch (kind) {
    case RK_BRIDGE_ITEMS:
    case RK_BRIDGE_MODELS:
        if (!in.Take(&owner, 1)) return false;
        sub = ownerOf(owner, route.GetRecordCount(RK_BRIDGES));
        break;
    case RK_BRIDGE_AXES: {
        std::uint8_t model = 0;
        if (!in.Take(&owner, 1) || !in.Take(&model, 1)) return false;
        route.SetCurrentBridge(owner % kMostOwners);
        sub = model % kMostRecordsOfAKind;
        break;
    }
    case RK_MODEL_ITEMS:
        if (!in.Take(&owner, 1)) return false;
        sub = owner % kMostTemplates;
        break;
    case RK_TUNNEL_SECTIONS:
    case RK_TUNNEL_MILES:
    case RK_TUNNEL_POINTS:
    case RK_TUNNEL_OFFSETS:
        if (!in.Take(&owner, 1)) return false;
        sub = ownerOf(owner, route.GetRecordCount(RK_TUNNELS));
        break;
    default:
        break;
    }
    unsigned char image[sizeof(JD_POINT)];
    const int size = RouteRecordSize(kind);
    if (!in.Take(image, static_cast<std::size_t>(size))) return false;
    const int most = kind == RK_BRIDGES || kind == RK_TUNNELS ? kMostOwners
                     : kind == RK_TUNNEL_MODELS               ? kMostTemplates
                     : kind == RK_MODEL_ITEMS                 ? kMostItems
                                                              : kMostRecordsOfAKind;
    if (route.GetRecordCount(kind, sub) < most)
        route.AddPlainRecord(kind, image, static_cast<std::size_t>(size), sub);
    return true;
}

// The current bridge and tunnel from two bits: bits 0-1 the bridge, bit 2 the tunnel (none without
// tunnels).
inline void SetCurrentStructures(CRoute& route, unsigned bits) {
    route.SetCurrentBridge(static_cast<int>(bits & 3u) % kMostStructureOwners);
    route.SetCurrentTunnel(route.GetRecordCount(RK_TUNNELS) > 0 ? static_cast<int>((bits >> 2) & 1u) : -1);
}

} // namespace ondrava::fuzz
