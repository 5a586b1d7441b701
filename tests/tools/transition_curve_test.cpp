// The transition-curve relation: the cases worked by hand, the round trip of every mode through the
// parameter it was given, the radii no spiral joins, the input guards and numbers out of range.

#include "tools/transition_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace ondrava;
using Mode = TransitionCurveMode;

constexpr double kNone = -1.0; // the value the case does not check

struct Case {
    const char* name;
    Mode mode;
    double length, startRadius, endRadius, parameter;
    bool startSmaller;
    double expected; // the computed value, kNone when nothing is computed
    std::string text;
    std::string message = {};
};

double Computed(const TransitionCurveResult& r, Mode mode) {
    switch (mode) {
    case Mode::kParameter: return r.parameter;
    case Mode::kLength: return r.length;
    case Mode::kStartRadius: return r.startRadius;
    case Mode::kEndRadius: return r.endRadius;
    }
    return 0.0;
}

void Check(const Case& c) {
    SCOPED_TRACE(c.name);
    const TransitionCurveResult r =
        ComputeTransitionCurve({c.mode, c.length, c.startRadius, c.endRadius, c.parameter, c.startSmaller});
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.message, c.message);
    if (c.expected != kNone) {
        EXPECT_NEAR(Computed(r, c.mode), c.expected, 5e-5);
    }
}

TEST(TransitionCurve, CasesWorkedByHand) {
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        // A = sqrt(R·L) from a straight, 1/R_small - 1/R_large = L/A² between two arcs.
        {"A from a straight into R 500", Mode::kParameter, 80, 0, 500, 0, false, 200, "200.0000"},
        {"L from a straight into R 500", Mode::kLength, 0, 0, 500, 200, false, 80, " 80.0000"},
        {"R1 widening into a straight", Mode::kStartRadius, 80, 0, 0, 200, true, 500, "500.0000"},
        {"negative entries by magnitude", Mode::kParameter, -80, 0, -500, 0, false, 200, "200.0000"},
        {"L between 1500 and 500", Mode::kLength, 0, 1500, 500, std::sqrt(75000.0), false, 100, "100.0000"},
        {"R2 of a straight narrowing", Mode::kEndRadius, 80, 0, 0, 200, false, 500, "500.0000"},
        {"R2 narrowing from 1500", Mode::kEndRadius, 100, 1500, 0, std::sqrt(75000.0), false, 500, "500.0000"},
        {"R2 widening from 500", Mode::kEndRadius, 100, 500, 0, std::sqrt(75000.0), true, 1500, "1500.0000"},
        // The spiral from R2 = 500 at A 200 cannot widen over 100 m into a larger radius: 1/R1 would
        // be 1/500 - 100/40000 < 0.
        {"no R1 for A too small", Mode::kStartRadius, 100, 0, 500, 200, false, 0, "", kParameterTooSmallMessage},
        {"no R2 for A too small", Mode::kEndRadius, 100, 500, 0, 200, true, 0, "", kParameterTooSmallMessage},
        {"divisor 0 is a straight", Mode::kStartRadius, 80, 0, 500, 200, false, 0, "  0.0000"},
        // The guards: L in modes 0, 2, 3, A in modes 1-3.
        {"mode 0 without L", Mode::kParameter, 0.001, 0, 500, 0, false, kNone, ""},
        {"mode 1 without L works", Mode::kLength, 0, 0, 500, 200, false, 80, " 80.0000"},
        {"mode 1 without A", Mode::kLength, 80, 0, 500, 0.001, false, kNone, ""},
        {"mode 2 without A keeps R1", Mode::kStartRadius, 80, 7, 500, 0, true, 7, ""},
        {"mode 3 without L keeps R2", Mode::kEndRadius, 0, 500, 9, 200, true, 9, ""},
        {"equal radii, no length", Mode::kLength, 0, 500, 500, 200, false, kNone, ""},
        {"same radii, no parameter", Mode::kParameter, 80, 500, 500, 0, false, 0, "  0.0000"},
        // Numbers out of range give nothing, never an infinite text.
        {"infinite length", Mode::kParameter, inf, 0, 500, 0, false, kNone, ""},
        {"overflowing radius", Mode::kEndRadius, 1e300, 1e300, 0, 1e300, false, kNone, ""},
        {"NaN parameter", Mode::kLength, 0, 0, 500, std::nan(""), false, kNone, ""},
    };
    for (const Case& c : cases) Check(c);
}

TEST(TransitionCurve, EqualRadiiInModeOneAreFlagged) {
    EXPECT_TRUE(ComputeTransitionCurve({Mode::kLength, 0, 500, 500, 200, false}).equalRadii);
    EXPECT_FALSE(ComputeTransitionCurve({Mode::kLength, 0, 0, 500, 200, false}).equalRadii);
}

// A from (R1, R2, L), then each of L, R1 and R2 back from that A with the matching sense.
TEST(TransitionCurve, EveryModeGivesBackWhatTheParameterCameFrom) {
    const struct {
        double r1, r2, length, parameter;
        const char* text;
    } cases[] = {
        {0, 500, 80, 200.0, "200.0000"},
        {1500, 500, 100, std::sqrt(75000.0), "273.8613"},
        {500, 1500, 100, std::sqrt(75000.0), "273.8613"},
        {2000, 0, 60, std::sqrt(120000.0), "346.4102"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r1 << " -> " << c.r2 << ", L " << c.length);
        // 0 is an infinite radius.
        const bool startSmaller = c.r1 != 0 && (c.r2 == 0 || c.r1 < c.r2);
        const TransitionCurveResult a = ComputeTransitionCurve({Mode::kParameter, c.length, c.r1, c.r2, 0, false});
        EXPECT_NEAR(a.parameter, c.parameter, 1e-9);
        EXPECT_EQ(a.text, c.text);
        const double given = a.parameter;
        EXPECT_NEAR(ComputeTransitionCurve({Mode::kLength, 0, c.r1, c.r2, given, startSmaller}).length, c.length, 1e-4);
        EXPECT_NEAR(ComputeTransitionCurve({Mode::kStartRadius, c.length, 0, c.r2, given, startSmaller}).startRadius,
                    c.r1, 1e-4);
        EXPECT_NEAR(ComputeTransitionCurve({Mode::kEndRadius, c.length, c.r1, 0, given, startSmaller}).endRadius,
                    c.r2, 1e-4);
    }
}

} // namespace
