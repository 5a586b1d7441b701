#pragma once
// Transformation parameters between two coordinate frames from common points, and their application:
// the four-parameter plane similarity (two shifts, a rotation, a scale), the seven-parameter spatial
// transform in the small-angle form (three shifts, three rotations, a scale), and the height fit
// (a fixed difference or an inclined plane) that carries source heights to target heights.
//
// Every fit is linear least squares on coordinates reduced to the centroid of the source points,
// with a test of how well the common points are placed: points that cannot fix the parameters, or
// fix them only through millimetres (coincident, nearly coincident, on or nearly on one line where
// that matters), give no parameters instead of huge rotations and scales. Two bounds decide:
// - the spread: the points' root-mean-square distance from their centroid, in each frame, is at
//   least kTransformMinimumSpread (0.1 m); below it the rotation and the scale rest on differences
//   of the size of the coordinates' own rounding;
// - the conditioning: the reciprocal condition number of the normal matrix, formed after centring
//   and scaling the coordinates by that spread, is at least kTransformMinimumConditioning (1e-10).
//   After scaling it is the square of the points' root-mean-square distance from their best line
//   (in space for the seven parameters, in plan for the height plane) over their spread: 1e-10
//   refuses points whose distance from one line is below 1e-5 of their spread, about 4 mm for
//   points along a kilometre. The four parameters are fixed by any two distinct points, so only the
//   spread bounds them.

#include <array>
#include <span>

namespace ondrava {

// A common point: plane northing, easting and height, or geocentric X, Y, Z.
struct TransformPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

enum TransformModel : int {
    kTransformNone = 0,
    kTransformFourParameters = 1,
    kTransformSevenParameters = 2,
};

// Shifts in metres, rotations in radians (the four-parameter rotation stands in Rx), the scale a
// factor near 1. Cleared: all zero, scale 1, model none.
struct TRANSFORM_PARAMS {
    double Tx = 0.0;
    double Ty = 0.0;
    double Tz = 0.0;
    double Rx = 0.0;
    double Ry = 0.0;
    double Rz = 0.0;
    double scale = 1.0;
    int model = kTransformNone;
};

enum HeightFitModel : int {
    kHeightFixedDifference = 0,
    kHeightPlaneFit = 1,
    kHeightSurfaceFit = 2,
};
inline constexpr int kHeightFitModelCount = 3;
// The report's names (UTF-8), indexed by HeightFitModel.
inline constexpr const char* kHeightFitModelNames[kHeightFitModelCount] = {"固定差", "平面拟合", "曲面拟合"};

// H' = H + dh - (a1 dx + a2 dy + a3 dx^2 + a4 dx dy + a5 dy^2), dx and dy taken from the base point
// (the mean source northing and easting). No fit sets a3 to a5.
struct HEIGHT_FIT {
    int model = kHeightFixedDifference;
    double dh = 0.0;
    double baseX = 0.0;
    double baseY = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double a3 = 0.0;
    double a4 = 0.0;
    double a5 = 0.0;
};

// The seven values of a seven-parameter solution: Tx, Ty, Tz, Rx, Ry, Rz and the scale term m (the
// scale is 1 + m).
using SevenParameterSolution = std::array<double, 7>;

// A system whose pivots fall below this fraction of the largest one has lost rank: the common points
// do not fix the parameters.
inline constexpr double kTransformRankThreshold = 1e-10;
// The smallest root-mean-square distance of the common points from their centroid (metres).
inline constexpr double kTransformMinimumSpread = 0.1;
// The smallest reciprocal condition number of the centred and scaled normal matrix.
inline constexpr double kTransformMinimumConditioning = 1e-10;

// Four parameters from n common points (x, y of source and target). `out` is cleared first and stays
// so for fewer than 2 points, badly placed points (a spread in either frame below the bound) and
// values not finite; otherwise model is kTransformFourParameters.
void FitFourParameters(TRANSFORM_PARAMS& out, int n, const TransformPoint* source, const TransformPoint* target);

// x' = (cos t x - sin t y) scale + Tx, y' = (sin t x + cos t y) scale + Ty.
void ApplyFourParameters(double Tx, double Ty, double theta, double scale, double x, double y, double& xOut,
                         double& yOut);

// Seven parameters from n common geocentric points. False, `out` untouched, for fewer than 3 points,
// badly placed points (a spread in either frame or a conditioning below its bound: nearly coincident
// or nearly collinear) and values not finite; otherwise scale = 1 + m and model is
// kTransformSevenParameters.
bool FitSevenParameters(TRANSFORM_PARAMS& out, int n, const TransformPoint* source, const TransformPoint* target);

// The same fit on two lists of points: false when their lengths differ, for fewer than 3 points and
// as FitSevenParameters; `out` is set only on success.
bool SolveSevenParameters(std::span<const TransformPoint> source, std::span<const TransformPoint> target,
                          SevenParameterSolution& out);

// X' = k X + Tx + Rz Y - Ry Z, Y' = k Y + Ty - Rz X + Rx Z, Z' = k Z + Tz + Ry X - Rx Y, k the scale.
void ApplySevenParameters(const TRANSFORM_PARAMS& params, double X, double Y, double Z, double& XOut,
                          double& YOut, double& ZOut);

// The height fit from n common points. `out` is cleared first; one or two points give the fixed
// (mean) difference, three or more the plane through the differences about the mean source point.
// Points whose plan does not fix a plane (a spread or conditioning in plan below the bounds: nearly
// coincident or nearly collinear) fall back to the mean difference.
void FitHeight(HEIGHT_FIT& out, int n, const TransformPoint* source, const TransformPoint* target);

// The target height of a source point (x, y, H).
double ApplyHeightFit(const HEIGHT_FIT& fit, double x, double y, double H);

} // namespace ondrava
