#include "tools/datum_transform.h"

namespace ondrava {

void FitFourParameters(TRANSFORM_PARAMS& out, int, const TransformPoint*, const TransformPoint*) { out = {}; }

void ApplyFourParameters(double, double, double, double, double x, double y, double& xOut, double& yOut) {
    xOut = x;
    yOut = y;
}

bool FitSevenParameters(TRANSFORM_PARAMS&, int, const TransformPoint*, const TransformPoint*) { return false; }

bool SolveSevenParameters(std::span<const TransformPoint>, std::span<const TransformPoint>, SevenParameterSolution&) {
    return false;
}

void ApplySevenParameters(const TRANSFORM_PARAMS&, double X, double Y, double Z, double& XOut, double& YOut,
                          double& ZOut) {
    XOut = X;
    YOut = Y;
    ZOut = Z;
}

void FitHeight(HEIGHT_FIT& out, int, const TransformPoint*, const TransformPoint*) { out = {}; }

double ApplyHeightFit(const HEIGHT_FIT&, double, double, double H) { return H; }

} // namespace ondrava
