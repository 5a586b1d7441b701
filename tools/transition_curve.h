#pragma once
// The transition-curve (clothoid) relation between two radii, 1/R_small - 1/R_large = L/A²: one of
// the curve parameter A, the length L, the start radius R1 and the end radius R2 from the others. A
// radius of 0 stands for an infinite one (a straight). Inputs are taken by magnitude.
//
// Modes and what each needs (lengths and parameters at most 0.001 compute nothing):
//   0  A from R1, R2 and L > 0.001
//   1  L from R1, R2 and A > 0.001; equal radii compute nothing (the caller selects its input)
//   2  R1 from R2, L > 0.001, A > 0.001 and the sense of the radii
//   3  R2 from R1, L > 0.001, A > 0.001 and the sense of the radii
// In modes 2 and 3 a radius that would need a divisor A² - R·L of -0.001 or less has no solution:
// no spiral of that A and L joins two radii of one turning sense, so nothing is shown but the
// message. A divisor within 0.001 of 0 gives radius 0 (a straight).
//
// The result text is the computed value as "%8.4f" (GBK, plain ASCII here), empty when nothing was
// computed; a value that is not finite computes nothing.

#include <string>

namespace ondrava {

enum class TransitionCurveMode { kParameter = 0, kLength = 1, kStartRadius = 2, kEndRadius = 3 };

struct TransitionCurveInput {
    TransitionCurveMode mode = TransitionCurveMode::kParameter;
    double length = 0.0;
    double startRadius = 0.0;
    double endRadius = 0.0;
    double parameter = 0.0;
    // The start radius is the smaller one (the curve widens); otherwise it is the larger one.
    bool startSmaller = false;
};

struct TransitionCurveResult {
    // The four values after the computation: the inputs by magnitude with the computed one in its place.
    double length = 0.0;
    double startRadius = 0.0;
    double endRadius = 0.0;
    double parameter = 0.0;
    // Mode 1 with equal radii: nothing computed and nothing to put on the clipboard.
    bool equalRadii = false;
    // The clipboard text, empty when nothing was computed.
    std::string text;
    // A message for the user (UTF-8), empty when none.
    std::string message;
};

// The message for two radii that no spiral of the given A and L joins.
inline constexpr char kParameterTooSmallMessage[] = "缓和曲线参数A太小，无解。";

TransitionCurveResult ComputeTransitionCurve(const TransitionCurveInput& input);

} // namespace ondrava
