#pragma once
// The horizontal alignment as line elements: what an intersection point's curve measures, the type
// letters that name element starts, and the point on an element and the foot of a point on it. The
// route-level operations (elements from intersection points, forward and inverse computation) are
// members of CRoute (model/route.h; model/route_alignment.cpp, route_forward.cpp, route_inverse.cpp),
// the foot on one element is in model/inverse.h.
//
// Radii are signed as in geometry.h: positive turns right, negative left, below 0.001 a straight.
// Equal radii make an arc, different radii a spiral whose curvature runs linearly along it.
//
// Accuracy: lengths, deflections and spiral parameters are closed forms, exact to rounding; tangent
// lengths and external distances come from spiral points summed to the tolerance passed and hold to
// it (1e-6 m with 1e-6, 1 mm with the default 0.001), a point on a spiral lies within about
// tolerance / 1000 of the true curve, and a foot on a spiral within kFootStep (0.01 mm). The caller
// passes the tolerance its figures need, and reads a foot of 1e9 (kNoValue) as none found.

#include "model/records.h"

namespace ondrava {

// How the inverse computations reach their elements: from the window's first element, found by
// binary search, passing over elements (and runs of elements) that lie too far from the point to
// beat the best offset so far or a candidate the walk is sure to meet; or by the plain walk from
// element 0 over every element. Both give the same result; the plain walk is there to show it.
enum class ElementSearch { Pruned, Exhaustive };

} // namespace ondrava

// The computed curve of one intersection point.
struct JD_CURVE {
    double T1;       // tangent length, incoming side
    double T2;       // tangent length, outgoing side
    double L;        // spiral in + arc + spiral out; for a virtual point its distance from the previous
    double E;        // external distance
    double Alpha;    // deflection in degrees, negative to the left
    double A1;       // spiral parameter of the spiral in, 0 none
    double A2;       // spiral parameter of the spiral out
    double Azimuth;  // outgoing reference to the next point (first and last point: to the neighbour)
    double Distance; // outgoing reference to the next point (first and last point: to the neighbour)
};

// Where a plane point lies against the route.
struct INVERSE_RESULT {
    int Index;     // element, -1 none
    double Mile;   // chainage
    double Offset; // negative left of the centre line, 1e9 none
    double Angle;  // 90 right, 270 left
    double Miss;   // walking method: how far the forward check at Mile + 0.002 landed from the point
};

namespace ondrava {

// 'Z' straight (both radii below 0.001), 'Y' arc (radii equal within 0.001), 'H' spiral.
char ElementType(double startRadius, double endRadius);

// Parameter A of the clothoid through a spiral of `length` from radius r1 to r2 (A² = |r1 r2/(r1 −
// r2)| L, or |r| L from a straight). 0 when |length| or |r1 − r2| is not above 0.001.
double ComputeSpiralParameter(double r1, double r2, double length);

// A negative edge radius of an intersection point holds minus the parameter A of its spiral; it
// becomes the radius at the spiral's far end from the circle of `radius` (0: the tangent), keeping
// A² = L·|Rs·R/(Rs − R)|, or R·L from the tangent. A missing length is taken from A² and R. A
// non-negative edge radius, or no circle, is left as it is.
void NormalizeSpiral(double& length, double& edgeRadius, double radius, bool lengthMissing);

// The point at `distance` along the element, with its tangent azimuth in Z; before the start and
// beyond the end it runs on along the tangent. Within 0.001 of the start it is the start with the
// element's name and text; otherwise name and text are empty. Returns out.
COORDINATE* ComputeElementPoint(COORDINATE* out, ROAD_ELEMENT element, double distance, double tolerance);

// The foot of (x, y) on a spiral element, found by Newton steps along the spiral from a first guess
// on the arc through its ends: distance along and signed offset (positive right). The steps go on
// until one falls below 1e-5 m. Before the start and beyond the end the spiral runs on along its
// tangents. Both are 1e9 when 100 steps do not settle; the distance along leaves [-length,
// 2 length] when the foot lies far off the element.
void ProjectPointOnElement(ROAD_ELEMENT element, double x, double y, double* along, double* offset,
                           double tolerance);

} // namespace ondrava
