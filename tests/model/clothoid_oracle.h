#pragma once
// A reference for points on lines, arcs and spirals that shares nothing with the model's series.
//
// The heading runs θ(u) = κs u + (κe - κs) u²/(2L) with curvature κ = 1/R linear along the curve
// (a radius below 0.001 is a straight), and x' = cos θ, y' = sin θ are integrated by composite
// 16-point Gauss-Legendre quadrature in long double, on panels of at most 1 m and 0.01 rad of turn.
// On such a panel the rule's error is far below 1e-15 of the panel length, so the points are good to
// about 1e-12 m over hundreds of metres. Before the start and beyond the end the curve continues
// along its tangent.

namespace ondrava::test {

struct OraclePoint {
    double x = 0.0;       // north
    double y = 0.0;       // east
    double azimuth = 0.0; // degrees, in [0, 360)
};

// The point at `distance` along the curve that starts at (x0, y0) with `azimuth0` (degrees from
// north, clockwise) and runs `length` from `startRadius` to `endRadius` (signed, positive turning
// right).
OraclePoint CurveOracle(double length, double startRadius, double endRadius, double distance, double x0,
                        double y0, double azimuth0);

} // namespace ondrava::test
