#pragma once
// Ordinary curve decomposition: a compound curve between two tangents (spiral, arc 1, middle spiral,
// arc 2, last spiral) becomes two intersection points the intersection-point method can carry. The
// first holds the first spiral, arc 1 and the middle spiral, the second arc 2 and the last spiral.
//
// The length of one arc is solved from the other so that the curve turns from the entry tangent
// (start to JD1) to the exit tangent (JD2 to end); the curve is traced on a scratch route from JD1,
// then moved along the entry tangent until its end lies on the exit tangent. The normalised points
// are where the tangent at the end of the middle spiral meets the two tangents.
//
// Coordinates X north, Y east, in metres; azimuths in degrees clockwise from north. Lengths and radii
// are taken by magnitude (a radius below 0.001 at the curve's ends means a tangent); the turn sense
// comes from the tangents. Plain functions without state; nothing is shown.

#include "model/geometry.h"

#include <string>

namespace ondrava {

struct OvateCurveInput {
    PlanePoint start;         // on the entry tangent, before the curve
    PlanePoint jd1;           // intersection point of the entry tangent
    PlanePoint jd2;           // intersection point of the exit tangent; JD1 in single-JD mode
    PlanePoint end;           // on the exit tangent, after the curve
    bool singleJd = true;     // JD2 is JD1
    bool arc1Given = true;    // arc 1's length is given and arc 2's solved; false the reverse
    double spiral1 = 0.0;     // L1
    double startRadius = 0.0; // Rs: where the first spiral starts, 0 from the tangent
    double radius1 = 0.0;     // R1
    double spiral2 = 0.0;     // L2, from R1 to R2
    double radius2 = 0.0;     // R2
    double spiral3 = 0.0;     // L3
    double endRadius = 0.0;   // Re: where the last spiral ends, 0 on the tangent
    double arc1 = 0.0;        // C1
    double arc2 = 0.0;        // C2
};

enum class OvateCurveStatus {
    kDone,
    kZeroRadius1,     // "圆1的半径为0"
    kZeroRadius2,     // "圆2的半径为0"
    kCannotDecompose, // parallel tangents, a negative arc, no intersection, numbers out of range
};

struct OvateCurveResult {
    OvateCurveStatus status = OvateCurveStatus::kCannotDecompose;
    // The values as used: lengths and radii by magnitude, JD2 = JD1 in single-JD mode and, when
    // done, the solved arc. Also filled when the computation stops.
    OvateCurveInput values;
    // Done only: where the curve begins on the entry tangent, the normalised points and the spiral
    // parameters (0 for a spiral that has none).
    PlanePoint curveStart;
    PlanePoint njd1;
    PlanePoint njd2;
    double a1 = 0.0;
    double a2 = 0.0;
    double a3 = 0.0;
    // Done only: the two rows of the JD table (OvateCurveRows).
    std::string text;
};

OvateCurveResult ComputeOvateCurve(const OvateCurveInput& input);

// The two JD table rows (X, Y, spiral in, radius, spiral out, start radius, end radius), "%8.4f",
// TAB between cells, CR LF after each row, a cell empty where the point has no such value. ASCII.
std::string OvateCurveRows(const OvateCurveInput& values, PlanePoint njd1, PlanePoint njd2);

// The message of a status, UTF-8; empty for kDone.
const char* OvateCurveMessage(OvateCurveStatus status);

} // namespace ondrava
