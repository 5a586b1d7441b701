// The switchback decomposition: the deflection and the two new JDs worked by hand for both turns and
// all four check states, the clipboard rows with their empty fields, and the refusals.

#include "tools/switchback_curve.h"

#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using namespace ondrava;

// Runs the switchback computation on inputs whose answers were worked by hand, passing each table
// row through Input to ComputeSwitchbackCurve and comparing the result. A computed row must match
// in signed deflection (left negative, right positive), both new JDs and the printed angle, and
// carry no message. Separate tests fix the exact clipboard text and the inputs that give no
// result.
struct Case {
    const char* name;
    SwitchbackCurveInput input;
    double deflection;
    PlanePoint first, second;
    const char* deflectionText; // UTF-8
};

// ASSERT_TRUE leaves only this function, so a refused case skips its own comparisons while the
// caller's loop goes on to the next one.
void Check(const Case& c) {
    SCOPED_TRACE(c.name);
    const SwitchbackCurveResult r = ComputeSwitchbackCurve(c.input);
    ASSERT_TRUE(r.computed);
    EXPECT_NEAR(r.deflection, c.deflection, 1e-9);
    EXPECT_NEAR(r.firstJd.x, c.first.x, 1e-9);
    EXPECT_NEAR(r.firstJd.y, c.first.y, 1e-9);
    EXPECT_NEAR(r.secondJd.x, c.second.x, 1e-9);
    EXPECT_NEAR(r.secondJd.y, c.second.y, 1e-9);
    // The result text is GBK and the expected literal UTF-8, so it is converted before comparing.
    EXPECT_EQ(GbkToUtf8(r.deflectionText), c.deflectionText);
    EXPECT_TRUE(r.message.empty());
}

// The spirals are not set here and keep the struct's defaults; a test that needs them assigns them
// afterwards.
SwitchbackCurveInput Input(PlanePoint start, PlanePoint jd, PlanePoint end, double radius, int n,
                           bool afterStart = false, bool beforeEnd = false) {
    SwitchbackCurveInput input;
    input.start = start;
    input.jd = jd;
    input.end = end;
    input.jdName = "JD5";
    input.radius = radius;
    input.multiple = n;
    input.jdAfterStart = afterStart;
    input.jdBeforeEnd = beforeEnd;
    return input;
}

TEST(SwitchbackCurve, DeflectionAndNewJdsWorkedByHand) {
    // Tangents meeting at 30 degrees: the start due south of the JD, the end at azimuth 210 from it.
    const double c30 = std::cos(30 * kPi / 180), s30 = std::sin(30 * kPi / 180);
    // With R 50 and n 3 the offset is 150: the start at 100 from the JD moves out to 250. The
    // deflection's size is 180° plus the angle between the tangents, so 90° gives 270 and 30°
    // gives 210. Setting one flag flips its sign; setting both restores it.
    const Case cases[] = {
        {"quarter turn left round the outside", Input({0, 100}, {0, 0}, {100, 0}, 50, 3), -270, {0, 250}, {250, 0},
         "左270°00′00.0″"},
        {"the mirror turns right", Input({100, 0}, {0, 0}, {0, 100}, 50, 3), 270, {250, 0}, {0, 250},
         "右270°00′00.0″"},
        {"30 degrees between the tangents", Input({-100, 0}, {0, 0}, {-100 * c30, -100 * s30}, 20, 2), 210,
         {-140, 0}, {-140 * c30, -140 * s30}, "右210°00′00.0″"},
        // Measured from the JD away from the start: along start -> JD.
        {"JD after the start", Input({0, 100}, {0, 0}, {100, 0}, 50, 3, true), 270, {0, -150}, {250, 0},
         "右270°00′00.0″"},
        {"JD before the end", Input({0, 100}, {0, 0}, {100, 0}, 50, 3, false, true), 270, {0, 250}, {-150, 0},
         "右270°00′00.0″"},
        {"both", Input({0, 100}, {0, 0}, {100, 0}, 50, 1, true, true), -270, {0, -50}, {-50, 0}, "左270°00′00.0″"},
        {"negative radius by magnitude, n 10", Input({0, 100}, {0, 0}, {100, 0}, -5, 10), -270, {0, 150}, {150, 0},
         "左270°00′00.0″"},
    };
    for (const Case& c : cases) Check(c);
}

TEST(SwitchbackCurve, ClipboardRowsKeepTheJdTableColumns) {
    SwitchbackCurveInput input = Input({0, 100}, {0, 0}, {100, 0}, 50, 3);
    // Without spirals set, the spiral-in field is empty while spiral-out prints as zero. Numbers
    // are padded to eight characters, so the spaces count.
    EXPECT_EQ(ComputeSwitchbackCurve(input).text,
              "JD5\t  0.0000\t250.0000\t\t 50.0000\t  0.0000\r\nJD5_1\t250.0000\t  0.0000\t \t-1\t \r\n");
    input.spiralIn = 40;
    input.spiralOut = 35.5;
    // The sign is dropped in the text too: −50 prints as 50.0000. The second row stays unchanged
    // by spirals and radius.
    input.radius = -50;
    EXPECT_EQ(ComputeSwitchbackCurve(input).text,
              "JD5\t  0.0000\t250.0000\t 40.0000\t 50.0000\t 35.5000\r\nJD5_1\t250.0000\t  0.0000\t \t-1\t \r\n");
}

TEST(SwitchbackCurve, RefusesZeroRadiusAndNumbersOutOfRange) {
    const double inf = std::numeric_limits<double>::infinity();
    // Only the near-zero radius explains itself with a message; non-finite numbers are refused
    // with an empty one. 1.7e308 is itself finite, but three times it overflows a double.
    const struct {
        const char* name;
        SwitchbackCurveInput input;
        std::string message;
    } cases[] = {
        {"zero radius", Input({0, 100}, {0, 0}, {100, 0}, 0.0009, 3), kZeroRadiusMessage},
        {"infinite radius", Input({0, 100}, {0, 0}, {100, 0}, inf, 3), ""},
        {"huge radius times n", Input({0, 100}, {0, 0}, {100, 0}, 1.7e308, 3), ""},
        {"NaN radius", Input({0, 100}, {0, 0}, {100, 0}, std::nan(""), 3), ""},
        {"infinite start", Input({inf, 100}, {0, 0}, {100, 0}, 50, 3), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SwitchbackCurveResult r = ComputeSwitchbackCurve(c.input);
        EXPECT_FALSE(r.computed);
        EXPECT_TRUE(r.text.empty());
        EXPECT_EQ(r.message, c.message);
    }
}

} // namespace
