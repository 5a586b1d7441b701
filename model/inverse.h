#pragma once
// The foot of a plane point on one line element, as the forward computation lays the element out:
// the distance along the element and the offset, which CRoute's inverse computation (model/route.h,
// model/route_inverse.cpp) seeks element by element. Before its start and beyond its end an element
// runs on along its tangent, or with the curvature of the element it meets there without a kink.
//
// Accuracy: the foot on a straight or an arc is closed form and on a spiral the Newton steps stop
// below kFootStep (0.01 mm), which the read-back tests hold to 1e-5 m, while CRoute's iterative method
// stops at a 1 mm step and holds within 1 mm × max(1, s / (1 - s)), s = |offset| × curvature.
// The caller checks `found` (and the route's negative results): steps that do not settle give no
// foot (kNoValue), never a near one.

#include "model/element_table.h"
#include "model/geometry.h"

#include <cmath>

namespace ondrava {

// The foot on a spiral is refined until a step along falls below this: a hundredth of the millimetre
// the project computes to.
inline constexpr double kFootStep = 1e-5;

// Where a point lies against an element: distance along it from its start and offset, positive to
// the right.
struct ElementFoot {
    double along;
    double offset;
    bool found = true; // false: the steps on a spiral did not settle (both values are then 1e9)
};

// The foot on the element's start tangent as its frame lays it out.
ElementFoot FootOnTangent(const CurveFrame& frame, double x, double y);

// The foot on element `index` of the table: on a straight or an arc in closed form, on a spiral by
// Newton steps that stop at a step below kFootStep (not found after 100 steps).
ElementFoot FootOnElement(CElementTable& table, int index, double x, double y, double tolerance);

// Whether no element under `node` (a node of the table's tree of extents, or an element's own) has
// a foot of (x, y) that the inverse computation counts, by the directions of its tangents; false
// when that cannot be told.
bool HoldsNoFoot(const BlockShape& node, double x, double y);

// Whether an element that starts heading `azimuth` turns off the line that ends heading `endAzimuth`.
inline bool Kinked(double endAzimuth, double azimuth) {
    const double kink = std::fabs(azimuth - endAzimuth);
    return kink >= kLengthTolerance && std::fabs(kink - 360.0) >= kLengthTolerance;
}

} // namespace ondrava
