#pragma once
// A switchback (hairpin) curve turns the route by more than 180 degrees at one JD, which the JD
// method cannot carry. It is replaced by two JDs, one on the entry and one on the exit tangent line,
// n·R beyond the start (or the JD) and the end (or the JD), so that the arc of radius R runs round
// the outside; the total deflection lies between 180 and 360 degrees, its sign the turn (negative
// left).
//
// The result text is two rows of the JD table (name, X, Y, spiral-in, radius, spiral-out; numbers
// "%8.4f", TAB between fields, CR LF after each row) in GBK: the first JD carries the radius and the
// spirals (a spiral-in of 0 leaves its field empty), the second, named after the first with "_1", is
// a virtual JD (radius -1, its spiral fields one blank each).

#include "model/geometry.h"

#include <string>

namespace ondrava {

struct SwitchbackCurveInput {
    PlanePoint start;   // the previous JD, a point on the entry tangent
    PlanePoint jd;      // the switchback JD
    PlanePoint end;     // the next JD, a point on the exit tangent
    std::string jdName; // GBK
    double radius = 0.0;
    double spiralIn = 0.0;
    double spiralOut = 0.0;
    int multiple = 3; // n, 1 to 10
    // The JD lies beyond the start point in the direction of travel: the first new JD is measured
    // from the JD, away from the start.
    bool jdAfterStart = false;
    // The JD lies before the end point: the second new JD is measured from the JD, away from the end.
    bool jdBeforeEnd = false;
};

struct SwitchbackCurveResult {
    bool computed = false;
    double radius = 0.0;     // |R|
    double deflection = 0.0; // degrees, signed
    std::string deflectionText; // GBK, "左270°00′00.0″"
    PlanePoint firstJd;
    PlanePoint secondJd;
    std::string text;    // GBK clipboard rows, empty without a result
    std::string message; // UTF-8, empty when none
};

inline constexpr char kZeroRadiusMessage[] = "圆1的半径为0";

// Nothing is computed for a radius below 0.001 (kZeroRadiusMessage) or for numbers whose results
// would not be finite (no message).
SwitchbackCurveResult ComputeSwitchbackCurve(const SwitchbackCurveInput& input);

} // namespace ondrava
