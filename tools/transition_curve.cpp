/*
 * Solves the clothoid relation for the one quantity the mode selects. The inputs are first copied
 * by magnitude into the result; the chosen case then computes a value and points `target` at the
 * field it replaces. Value and text are stored together at the end, so a case that returns early
 * leaves the text empty.
 */
#include "tools/transition_curve.h"

#include "model/alignment.h"
#include "model/geometry.h"
#include "platform/number_text.h"

#include <algorithm>
#include <cmath>

namespace ondrava {

namespace {

constexpr double kGuard = 0.001;

// A²·r / divisor for a radius on the other side of the spiral; 0 for a straight (divisor near 0);
// false when the divisor is negative, which no spiral of one turning sense allows.
bool RadiusAcross(double aSquared, double radius, double divisor, double& out) {
    // The guard band absorbs rounding around zero: inside it the radius is taken as infinite,
    // written 0, instead of a huge quotient.
    if (divisor <= -kGuard) return false;
    out = divisor < kGuard ? 0.0 : aSquared * radius / divisor;
    return true;
}

} // namespace

TransitionCurveResult ComputeTransitionCurve(const TransitionCurveInput& input) {
    TransitionCurveResult result;
    const double l = std::fabs(input.length);
    const double r1 = std::fabs(input.startRadius);
    const double r2 = std::fabs(input.endRadius);
    const double a = std::fabs(input.parameter);
    result.length = l;
    result.startRadius = r1;
    result.endRadius = r2;
    result.parameter = a;
    const double aSquared = a * a;
    // The square of A is tested, not A itself, since a finite A can still overflow when squared.
    if (!std::isfinite(l) || !std::isfinite(r1) || !std::isfinite(r2) || !std::isfinite(aSquared)) return result;

    double value = 0.0;
    double* target = nullptr;
    switch (input.mode) {
    case TransitionCurveMode::kParameter:
        if (!(l > kGuard)) return result;
        value = ComputeSpiralParameter(r1, r2, l);
        target = &result.parameter;
        break;
    case TransitionCurveMode::kLength: {
        if (!(a > kGuard)) return result;
        if (r1 == r2) {
            result.equalRadii = true;
            return result;
        }
        const double big = std::max(r1, r2);
        const double small = std::min(r1, r2);
        // A = 100 between radii 50 and 200 gives 10000 · 150 / 10000 = 150. If one side is
        // straight, the length is A²/R, and the product of the radii is never used as a divisor.
        value = small > kGuard ? aSquared * (big - small) / (big * small) : aSquared / big;
        target = &result.length;
        break;
    }
    case TransitionCurveMode::kStartRadius:
        if (!(l > kGuard && a > kGuard)) return result;
        // The input radius is cleared first, so a refused solution shows 0 rather than the old
        // number.
        result.startRadius = 0.0;
        if (input.startSmaller) {
            // With R2 = 200, L = 150 and A = 100 this gives 2000000 / 40000 = 50. In the opposite
            // sense, R2 = 50 gives 500000 / 2500 = 200.
            value = r2 < kGuard ? aSquared / l : r2 * aSquared / (r2 * l + aSquared);
        } else if (!RadiusAcross(aSquared, r2, aSquared - r2 * l, value)) {
            result.message = kParameterTooSmallMessage;
            return result;
        }
        target = &result.startRadius;
        break;
    case TransitionCurveMode::kEndRadius:
        if (!(l > kGuard && a > kGuard)) return result;
        result.endRadius = 0.0;
        // The mirror of the case above: a smaller start radius makes the end the larger one, and
        // only the larger one can lack a solution.
        if (input.startSmaller) {
            if (!RadiusAcross(aSquared, r1, aSquared - r1 * l, value)) {
                result.message = kParameterTooSmallMessage;
                return result;
            }
        } else {
            value = r1 < kGuard ? aSquared / l : r1 * aSquared / (r1 * l + aSquared);
        }
        target = &result.endRadius;
        break;
    }
    if (target == nullptr || !std::isfinite(value)) return result;
    *target = value;
    result.text = FormatShownC("%8.4f", value);
    return result;
}

} // namespace ondrava
