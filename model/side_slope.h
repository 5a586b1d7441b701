#pragma once
// Side-slope templates and the slope locator (the CRoute members are declared in model/route.h,
// section "Side slopes", and defined in model/route_side_slopes.cpp).
//
// A template's steps (SLOPE_FACTOR, types in SlopeFactorType) run outward from the section edge.
// Heights are metres, horizontal values metres outward; slopes rise outward in cut and fall outward
// in fill.

#include "model/records.h"

#include <cstdint>
#include <span>
#include <vector>

// A working template: the image of a SIDE_SLOPE and a step list of its own. The caller owns it;
// CRoute::BuildTransitionSideSlope refills it (reusing the list's storage) and never touches a stored
// template's steps.
struct SideSlopeTemplate {
    SIDE_SLOPE slope{};
    std::vector<SLOPE_FACTOR> factors;
};

// Where a point's level is reached on a side slope. Distances of element ends are measured from the
// section edge; `distance` from the point, positive outward.
struct SLOPE_STAKE_RESULT {
    // 0 on a platform; n > 0 on the n-th fixed-height slope; ~n on the free slope after n
    // fixed-height slopes; 1000000000 within a rectangular ditch; -1 within a trapezoidal ditch.
    std::int32_t code;
    double chainage;        // filled by the caller
    float offset;           // the point's offset, as given
    float distance;         // from the point to where the template reaches its level
    float heightDifference; // the point's height above the edge, as given
    float templateHeight;   // of the template surface above the edge at the point's offset
    float upperEndHeight;   // how far the upper end of the element reached lies above the level
    float upperEndDistance;
    float lowerEndHeight; // how far the level lies above the lower end of that element
    float lowerEndDistance;
};

inline constexpr std::int32_t kLevelInRectangularDitch = 1000000000;
inline constexpr std::int32_t kLevelInTrapezoidalDitch = -1;

// Locates a point, `height` above the section edge (negative below) at `offset` (negative to the
// left), on the template `factors` that starts at the edge `edgeOffset` from the centre line. The
// result is cleared first. 1 when located (also at once, code 0, for a point within 0.01 of the
// edge's level, and when the steps end before the level is reached); 0 without steps.
int LocatePointOnSideSlope(float height, float offset, SLOPE_STAKE_RESULT* out, float edgeOffset,
                           std::span<const SLOPE_FACTOR> factors);
