#pragma once
// Vertical profile: the grade line through the grade points (kind 2) with a vertical curve at every
// interior point (the CRoute members are declared in model/route.h, section "Profile", and defined in
// model/route_profile.cpp).
//
// Parabolic curves: T = |ω| R / 2 on both sides, E = T² / (2R), the curve departing from the grade
// line by x² / (2R) at x = T - |d| from its ends. Circular curves (any of the route's flag bits 0 to 3
// set): the circle of radius |R| tangent to both grade lines; with θ1, θ2 the directions of travel
// along the incoming and outgoing grade (degrees from the elevation axis towards chainage) and
// half = (θ2 - θ1) / 2: T' = |R tan(half)|, T1 = T' sin θ1, T2 = T' sin θ2, E = R (1 / cos(half) - 1).
//
// Elevations are brought to 4 decimals by adding 5e-5 and cutting toward zero.

// The curve values of one grade point. At the first and last point i1 = i2 = the grade of the
// adjacent straight and T1 = T2 = 0.
struct VERTICAL_CURVE {
    double T1;    // horizontal length of the curve before the grade point
    double T2;    // after it
    double D1;    // chainage distance to the previous grade point
    double E;     // external distance at the grade point
    double omega; // i2 - i1: positive sag, negative crest
    double i1;    // grade in (rise over run)
    double i2;    // grade out
    double theta; // circular: direction of the incoming grade in degrees; parabolic: T
    double D2;    // chainage distance to the next grade point
};
