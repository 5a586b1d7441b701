/*
 * Checks plane geometry from single directions up to points on spirals: distance and azimuth,
 * packed degrees, intersections of lines and circles, arcs, clothoids, and points along whole road
 * curves. X runs north and Y east, azimuths are degrees turning from X towards Y, and a positive
 * radius bends to the right. Most tests walk a table and compare either with known values or with
 * the defining equations, through the residual helpers, so that a result is judged without
 * repeating its formula. Curves are also held against an independent quadrature, which is itself
 * tied to tabulated values before the broad comparison relies on it. The tests share only
 * constants and pure helpers, so they may run in any order.
 */
#include "model/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "platform/number_text.h"
#include "platform/text_codec.h"
#include "tests/model/clothoid_oracle.h"

namespace {

using namespace ondrava;
using ondrava::test::CurveOracle;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Difference of two directions in degrees, in [0, 180].
double AngleGap(double a, double b) {
    // The plain difference is wrong across north: 359.9 and 0.1 differ by 359.8, which the second
    // step turns into 0.2. The remainder also removes whole turns, so an angle outside 0 to 360
    // may be passed in.
    double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

// Distance of a point from the line a X + b Y + c = 0.
double LineResidual(const LineEquation& line, PlanePoint p) {
    // Dividing by the length of (a, b) turns the equation's value into a true distance, so one
    // bound serves lines with coefficients of any size. It needs a real line: with a and b both
    // zero the divisor is zero.
    return std::fabs(line.a * p.x + line.b * p.y + line.c) / std::hypot(line.a, line.b);
}

// The radius counts by magnitude, because its sign only tells the side of the turn and the tables
// pass negative ones on purpose.
double CircleResidual(PlanePoint centre, double radius, PlanePoint p) {
    return std::fabs(std::hypot(p.x - centre.x, p.y - centre.y) - std::fabs(radius));
}

// ---- Distance and azimuth ----------------------------------------------------------------------------

TEST(DistanceAzimuth, QuadrantsAndTheWayBack) {
    // One direction for each axis and each quadrant, plus the null vector, which must read
    // distance 0 and azimuth 0. For (3, -4) the angle from X is 53.13° to the west, so the azimuth
    // is 360 - 53.13 = 306.87.
    const double r2 = std::sqrt(2.0);
    const struct {
        double dx, dy, distance, azimuth;
    } cases[] = {
        {1, 0, 1, 0},     {1, 1, r2, 45},   {0, 1, 1, 90},
        {-1, 1, r2, 135}, {-1, 0, 1, 180},  {-1, -1, r2, 225},
        {0, -2, 2, 270},  {1, -1, r2, 315}, {3, -4, 5, 360 - std::atan2(4.0, 3.0) * 180 / kPi},
        {0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        DistanceAzimuth da = ComputeDistanceAzimuth(c.dx, c.dy);
        EXPECT_NEAR(da.distance, c.distance, 1e-12) << c.dx << ", " << c.dy;
        EXPECT_NEAR(da.azimuth, c.azimuth, 1e-12) << c.dx << ", " << c.dy;
        // The way back starts from the table's distance and azimuth, not from the computed ones,
        // so an error in the first function cannot cancel out in the second.
        PlanePoint back = DistanceAzimuthToDelta(c.distance, c.azimuth);
        EXPECT_NEAR(back.x, c.dx, 1e-12);
        EXPECT_NEAR(back.y, c.dy, 1e-12);
    }
    // A direction a hair west of north rounds to 360 and must read 0.
    EXPECT_EQ(ComputeDistanceAzimuth(1, -1e-20).azimuth, 0.0);

    // A negative distance means going the opposite way: -10 at 30° is 10 at 210°, and Y becomes
    // -10 · sin 30° = -5. Code that steps back along a tangent depends on this.
    PlanePoint backwards = DistanceAzimuthToDelta(-10, 30);
    PlanePoint turned = DistanceAzimuthToDelta(10, 210);
    EXPECT_NEAR(backwards.x, turned.x, 1e-12);
    EXPECT_NEAR(backwards.y, turned.y, 1e-12);
    EXPECT_NEAR(backwards.x, -10 * std::cos(kPi / 6), 1e-12);
    EXPECT_NEAR(backwards.y, -5, 1e-12);
}

// ---- Degrees, minutes and seconds --------------------------------------------------------------------

// Every whole second of the circle, as typed "d.mmss": the double that text reads as is
// (d·10000 + mm·100 + ss)/10000, since IEEE division rounds the exact quotient just as reading the
// decimal text does.
TEST(Dms, EveryWholeSecondOfTheCircleReadsBack) {
    // The loops cover 1,296,000 values, so failures are counted and only the first is described,
    // instead of printing one message for each.
    int wrong = 0, wrongBack = 0;
    std::string firstWrong;
    for (int d = 0; d < 360; ++d) {
        for (int m = 0; m < 60; ++m) {
            for (int s = 0; s < 60; ++s) {
                double packed = (d * 10000 + m * 100 + s) / 10000.0;
                double degrees = d + m / 60.0 + s / 3600.0;
                double got = DmsToDegrees(packed);
                // The negated input must give exactly the negated result, with no tolerance. The
                // same comparison catches a NaN, which would slip through the first test because
                // NaN is never greater than the bound.
                if (std::fabs(got - degrees) > 1e-9 || DmsToDegrees(-packed) != -got) {
                    if (wrong++ == 0) firstWrong = FormatC("%d.%02d%02d -> %.12f", d, m, s, got);
                }
                // The round trip starts from decimal degrees, so packing has to survive values
                // such as 1/60 that have no exact double. A second that came out as 59.999… and
                // was cut off would show here as an error of up to 1/3600.
                if (std::fabs(DmsToDegrees(DegreesToDms(degrees)) - degrees) > 1e-9) ++wrongBack;
            }
        }
    }
    EXPECT_EQ(wrong, 0) << "first: " << firstWrong;
    EXPECT_EQ(wrongBack, 0);
}

// In the packed form the decimals are digits of minutes and seconds, not a fraction: 12.3045 is
// 12°30′45″.
TEST(Dms, WorkedValuesAndBadInput) {
    EXPECT_NEAR(DegreesToDms(12.5), 12.30, 1e-9);
    EXPECT_NEAR(DegreesToDms(-12.5), -12.30, 1e-9);
    EXPECT_NEAR(DegreesToDms(12 + 30 / 60.0 + 45 / 3600.0), 12.3045, 1e-9);
    EXPECT_NEAR(DmsToDegrees(12.30), 12.5, 1e-12);
    // Whole turns are dropped and the sign is kept: 370.3 is 370°30′, or 370.5, which leaves 10.5
    // after one turn.
    EXPECT_NEAR(DmsToDegrees(-370.3), -10.5, 1e-12);
    EXPECT_NEAR(DmsToDegrees(ParseDoubleC("185.0")), 185.0, 1e-12);
    EXPECT_NEAR(DmsToDegrees(ParseDoubleC("47.16")), 47 + 16 / 60.0, 1e-12);
    EXPECT_NEAR(DmsToDegrees(ParseDoubleC("359.595999")), 359 + 59 / 60.0 + 59.99 / 3600, 1e-12);
    EXPECT_NEAR(DmsToDegrees(12.30456789), 12.5 + 45.6789 / 3600, 1e-12);
    // The seconds 45.67891234 are rounded to 45.678912. The part dropped is about 9e-11 degrees,
    // far above the bound of 1e-13, so the check does tell a rounded reading from a full one.
    EXPECT_NEAR(DmsToDegrees(12.304567891234), 12.5 + 45.678912 / 3600, 1e-13); // read to 1e-6"
    EXPECT_NEAR(DmsToDegrees(ParseDoubleC("39.295999999")), 39.5 - 1e-5 / 3600, 1e-13); // as the tools print

    EXPECT_TRUE(std::isnan(DmsToDegrees(kNaN)));
    EXPECT_TRUE(std::isnan(DmsToDegrees(kInf)));
    EXPECT_TRUE(std::isnan(DegreesToDms(kNaN)));
    // A double of this size has no digits left for minutes or seconds, so no particular angle can
    // be expected, only a finite one of about one turn.
    double huge = DmsToDegrees(1e300);
    EXPECT_TRUE(huge >= 0 && huge < 361) << huge;
}

TEST(Dms, FormatWritesGbkSignsAndCarriesRoundedSeconds) {
    // The literal is split after each sign because a hex escape takes in every hex digit that
    // follows: written in one piece, \xE3 would run on into the 30.
    EXPECT_EQ(FormatDms(12.5), "12\xA1\xE3"
                               "30\xA1\xE4"
                               "00.0\xA1\xE5");
    // Angles are reduced to one turn, and rounding to a tenth of a second must carry upwards.
    // 30.99999 is 30°59′59.964″, which rounds to 60.0″ and so has to read 31°00′00.0″; 359.99999
    // carries on past the full turn to 0.
    const struct {
        double degrees;
        const char* text;
    } cases[] = {
        {-30, "330°00′00.0″"},     {12.5, "12°30′00.0″"}, {12 + 5 / 60.0 + 3.2 / 3600, "12°05′03.2″"},
        {5e-8, "0°00′00.0″"},      {-5e-8, "0°00′00.0″"}, {30.99999, "31°00′00.0″"},
        {359.99999, "0°00′00.0″"}, {721.5, "1°30′00.0″"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GbkToUtf8(FormatDms(c.degrees)), c.text) << c.degrees;
    EXPECT_EQ(FormatDms(kNaN), "");
    EXPECT_EQ(FormatDms(kInf), "");
    EXPECT_EQ(FormatDms(-kInf), "");
    std::string huge = FormatDms(-1e300);
    // The longest regular text takes 15 bytes: three digits of degrees, two of minutes, four
    // characters of seconds and three signs of two bytes. An angle beyond any meaning must still
    // stay about that short.
    EXPECT_FALSE(huge.empty());
    EXPECT_LE(huge.size(), 16u);
}

TEST(Dms, FormattedTextReadsBackWithinATwentiethOfASecond) {
    const std::string degreeSign = "\xA1\xE3", minuteSign = "\xA1\xE4", secondSign = "\xA1\xE5";
    // The fixed seed makes a failure repeatable, and the range of ±1000 brings in negative angles
    // and several whole turns.
    std::mt19937_64 random(20240605);
    std::uniform_real_distribution<double> angles(-1000.0, 1000.0);
    int bad = 0;
    std::string firstBad;
    for (int i = 0; i < 100000; ++i) {
        double a = angles(random);
        std::string text = FormatDms(a);
        // The layout is checked by position: a two-byte sign and two digits put the minute sign 4
        // bytes after the degree sign, and a sign with four characters such as 05.3 puts the
        // second sign 6 bytes further. The fields are cut out only once this holds, since the
        // offsets mean nothing otherwise.
        std::size_t dPos = text.find(degreeSign), mPos = text.find(minuteSign), sPos = text.find(secondSign);
        bool ok =
            dPos != std::string::npos && mPos == dPos + 4 && sPos == mPos + 6 && sPos + 2 == text.size();
        if (ok) {
            int d = ParseIntC(text.substr(0, dPos));
            int m = ParseIntC(text.substr(dPos + 2, 2));
            double s = ParseDoubleC(text.substr(mPos + 2, 4));
            // The text lies within one turn while the input does not, so the two are compared as
            // directions. Rounding to 0.1″ may move the angle by half of that, 0.05″; the extra
            // 1e-6 allows for floating-point error.
            double gap = AngleGap(d + m / 60.0 + s / 3600.0, a) * 3600.0;
            ok = d >= 0 && d < 360 && m < 60 && s < 60.0 && gap <= 0.05 + 1e-6;
        }
        if (!ok && bad++ == 0) firstBad = FormatC("%.9f", a) + " -> " + GbkToUtf8(text);
    }
    EXPECT_EQ(bad, 0) << "first: " << firstBad;
}

// ---- Lines and circles -------------------------------------------------------------------------------

TEST(Intersections, LinesMeetWhereBothEquationsHold) {
    const struct {
        LineEquation first, second;
    } cases[] = {
        {{1, -1, 0}, {1, 1, -10}}, // (5, 5)
        {{0, 1, -3}, {1, 0, -2}},  // constant Y meets constant X
        {{1, 2, -6}, {1, 0, -2}},  // the second line has no Y term
        {{2, 3, -7}, {-1, 4, 5}},
        {{1, 1e5, -3}, {1, -1, 0}},            // steep
        {{1e-3, 1, -5e5}, {1, -1e-3, -3.5e6}}, // survey coordinates
    };
    // The point is put back into both equations instead of being compared with a listed answer, so
    // steep lines and large coordinates need no worked solution. The count is asserted first,
    // because without an intersection the residuals say nothing.
    for (const auto& c : cases) {
        PlanePoint p;
        ASSERT_EQ(IntersectLinesGeneral(c.first, c.second, p), 1);
        EXPECT_LT(LineResidual(c.first, p), 1e-6) << p.x << ", " << p.y;
        EXPECT_LT(LineResidual(c.second, p), 1e-6) << p.x << ", " << p.y;
    }

    PlanePoint cross = IntersectLinesByPoints({0, 0}, {10, 10}, {0, 10}, {10, 0});
    EXPECT_NEAR(cross.x, 5, 1e-12);
    EXPECT_NEAR(cross.y, 5, 1e-12);
    // Both points of the first line have X = 2, so it has no slope as Y over X; it meets the line
    // X = Y at (2, 2).
    PlanePoint onConstantX;
    EXPECT_EQ(IntersectLinesByPointsEx({2, 0}, {2, 5}, {0, 0}, {1, 1}, onConstantX), 1);
    EXPECT_NEAR(onConstantX.x, 2, 1e-12);
    EXPECT_NEAR(onConstantX.y, 2, 1e-12);
}

TEST(Intersections, ParallelAndDegenerateLinesGiveNothing) {
    const struct {
        LineEquation first, second;
    } cases[] = {
        {{1, 2, 3}, {2, 4, 7}},                                // parallel
        {{0, 1, -3}, {0, 2, 5}},                               // two lines of constant Y
        {{1, 0, 1}, {3, 0, 2}},                                // two lines of constant X
        {{0, 0, 1}, {1, 1, 1}},                                // no line
        {{1, 1, 1}, {0, 0, 1}},  {{5e-8, 1e-7, 1}, {1, 2, 3}}, // parallel, too small for the ratio test
    };
    for (const auto& c : cases) {
        // The point starts at (7, 7) so that the zeros below prove it was written, not merely left
        // alone.
        PlanePoint p{7, 7};
        EXPECT_EQ(IntersectLinesGeneral(c.first, c.second, p), 0);
        EXPECT_EQ(p.x, 0.0);
        EXPECT_EQ(p.y, 0.0);
    }
    // This form returns only a point, so parallel lines show as (0, 0), which a caller cannot tell
    // from a true crossing at the origin. The form with a return value, used below, makes that
    // difference.
    PlanePoint none = IntersectLinesByPoints({0, 0}, {1, 1}, {0, 1}, {1, 2});
    EXPECT_EQ(none.x, 0.0);
    EXPECT_EQ(none.y, 0.0);
    PlanePoint p;
    EXPECT_EQ(IntersectLinesByPointsEx({0, 1}, {5, 1}, {0, 3}, {2, 3}, p), 0);
}

TEST(Intersections, LineAndCircle) {
    const struct {
        LineEquation line;
        PlanePoint centre;
        double radius;
        int count;
    } cases[] = {
        {{1, 0, -3}, {0, 0}, 5, 2},           // X = 3: (3, ±4)
        {{0, 1, 4}, {0, 0}, -5, 2},           // Y = -4, radius by magnitude
        {{1, -1, -3e6}, {3.5e6, 5e5}, 50, 2}, // through the centre, survey coordinates
        {{1, 0.0005, -3}, {0, 0}, 5, 2},      // nearly constant X: Y still counts
        {{0, 0.0005, -0.0015}, {0, 0}, 5, 2}, // Y = 3 given by small coefficients
        {{1, 2, -490}, {100, 200}, 30, 2},    // 4.5 from the centre
        {{1, 0, -0.1005}, {0, 0}, 0.1, 1},    // 0.0005 outside a small circle: tangent
        {{0, 1, 0.1005}, {0, 0}, 0.1, 1},
        {{1, 0, -0.2}, {0, 0}, 0.1, 0}, // misses
        {{0, 0, 1}, {0, 0}, 5, 0},      // no line
        {{1, 0, 0}, {0, 0}, 0, 0},      // no circle
    };
    for (const auto& c : cases) {
        PlanePoint p{7, 7}, q{7, 7};
        // The number of points is part of the contract: 2 for a secant, 1 for a tangent and 0 when
        // there is none. A line passing up to about a millimetre outside the circle is meant to
        // count as a tangent, as the case 0.0005 outside shows.
        ASSERT_EQ(IntersectLineCircle(c.line, c.centre, c.radius, p, q), c.count)
            << c.line.a << " " << c.line.b << " " << c.line.c;
        if (c.count == 0) {
            EXPECT_TRUE(p.x == 0 && p.y == 0 && q.x == 0 && q.y == 0);
            continue;
        }
        // Both points are checked for a tangent too, so the second output must also hold a point
        // on the line and near the circle. The looser bound of 1e-3 is needed there, as the line
        // itself misses the circle by 0.0005.
        for (PlanePoint point : {p, q}) {
            EXPECT_LT(LineResidual(c.line, point), 1e-6);
            EXPECT_LT(CircleResidual(c.centre, c.radius, point), c.count == 2 ? 1e-6 : 1e-3);
        }
    }
}

TEST(Intersections, TwoCircles) {
    const struct {
        PlanePoint centre1;
        double radius1;
        PlanePoint centre2;
        double radius2;
        int count;
    } cases[] = {
        {{1000, 2000}, 5, {1006, 2002}, 4, 2},
        {{0, 0}, 5, {0, 8}, -5, 2},          // equal X: (±3, 4)
        {{0, 0}, 100, {0.001, 1}, 100.2, 2}, // X differs by less than 0.002
        {{0, 0}, 3, {3, 4}, 2.0005, 1},      // touching from outside, within 0.001
        {{0, 0}, 1, {10, 1}, 1, 0},          // apart
        {{0, 0}, 1, {0, 10}, 1, 0},          // apart, equal X
        {{5, 5}, 2, {5.0005, 5}, 3, -1},     // concentric
    };
    for (const auto& c : cases) {
        PlanePoint p, q;
        ASSERT_EQ(IntersectCircles(c.centre1, c.radius1, c.centre2, c.radius2, p, q), c.count)
            << c.centre2.x << ", " << c.centre2.y;
        // For circles that lie apart (0) or share a centre (-1) only the return value is checked;
        // nothing is asked of the points.
        if (c.count < 1) continue;
        // With radii 3 and 2.0005 at a distance of 5 the circles overlap by 0.0005 yet count as
        // touching. One point cannot lie exactly on both, hence the wider bound.
        double tolerance = c.count == 2 ? 1e-6 : 1e-3;
        for (PlanePoint point : {p, q}) {
            EXPECT_LT(CircleResidual(c.centre1, c.radius1, point), tolerance) << point.x << ", " << point.y;
            EXPECT_LT(CircleResidual(c.centre2, c.radius2, point), tolerance) << point.x << ", " << point.y;
        }
    }
    PlanePoint p, q;
    IntersectCircles({0, 0}, 5, {0, 8}, 5, p, q);
    // The order of the two points matters as well: here the one with the larger X comes first.
    // Subtracting the two circle equations gives Y = 4, and X = ±√(25 - 16) = ±3.
    EXPECT_NEAR(p.x, 3, 1e-12);
    EXPECT_NEAR(q.x, -3, 1e-12);
    EXPECT_NEAR(p.y, 4, 1e-12);
}

// ---- Arcs --------------------------------------------------------------------------------------------

TEST(Arcs, CentreLiesOnTheTurningSide) {
    const PlanePoint start{100, 200}, end{110, 210};
    const PlanePoint chordMiddle{105, 205};
    // Right of the direction of travel is (-dy, dx) in north/east coordinates.
    auto rightness = [&](PlanePoint c) { return (c.x - chordMiddle.x) * -10 + (c.y - chordMiddle.y) * 10; };
    // A positive radius turns right, and for an arc below a half circle the centre is then on the
    // right too; the longer arc of the same sign has it on the other side. The chord is 14.14 and
    // the radius 10, so the centres are (100, 210) on the right and (110, 200) on the left.
    const struct {
        double radius;
        bool largeArc;
        bool right;
    } cases[] = {{10, false, true}, {10, true, false}, {-10, false, false}, {-10, true, true}};
    for (const auto& c : cases) {
        PlanePoint centre;
        ASSERT_EQ(ComputeArcCenter(start, end, c.radius, c.largeArc, centre), 1);
        EXPECT_NEAR(std::hypot(centre.x - start.x, centre.y - start.y), 10, 1e-9);
        EXPECT_NEAR(std::hypot(centre.x - end.x, centre.y - end.y), 10, 1e-9);
        EXPECT_EQ(rightness(centre) > 0, c.right) << c.radius << " " << c.largeArc;
    }
    PlanePoint centre;
    EXPECT_EQ(ComputeArcCenter({0, 0}, {0, 10}, 4, false, centre), 0); // chord 10, radius 4
    // At a half circle the centre falls on the chord. Its distance from the chord is the root of a
    // difference near zero, where an error of 1e-14 already becomes 1e-7, so X gets a wider bound
    // than Y.
    ASSERT_EQ(ComputeArcCenter({0, 0}, {0, 10}, 5, false, centre), 1); // a half circle
    EXPECT_NEAR(centre.x, 0, 1e-7);
    EXPECT_NEAR(centre.y, 5, 1e-12);
    // When start and end coincide there is no chord to give a direction; the call still reports
    // success and puts the centre on that point, whatever the radius.
    ASSERT_EQ(ComputeArcCenter({3, 4}, {3, 4}, 7, false, centre), 1);
    EXPECT_TRUE(centre.x == 3 && centre.y == 4);
}

TEST(Arcs, ProjectionGivesDistanceAlongAndOffset) {
    // Arcs from (1000, 2000) with azimuth 30; a test point is put at central angle φ from the start
    // radius, `fromCentre` away from the centre on the radius at φ + `turnRay` (180: the far ray).
    const PlanePoint start{1000, 2000};
    const double azimuth = 30;
    const struct {
        double radius, length, phi, fromCentre, turnRay, along, offset;
    } cases[] = {
        {100, 150, 45, 95, 0, 100 * kPi / 4, 5}, // inside a right-hand arc: to the right
        {100, 150, 45, 105, 0, 100 * kPi / 4, -5},
        {-100, 150, 45, 95, 0, 100 * kPi / 4, -5}, // inside a left-hand arc: to the left
        {-100, 150, 45, 104, 0, 100 * kPi / 4, 4},
        {100, 150, 45, 30, 180, 100 * kPi / 4, 130}, // beyond the centre
        {-100, 150, 45, 30, 180, 100 * kPi / 4, -130},
        {30, 30 * 1.5 * kPi, 250, 28, 0, 30 * 250 * kPi / 180, 2}, // a switchback of 270°
        {-30, 30 * 1.5 * kPi, 250, 28, 0, 30 * 250 * kPi / 180, -2},
    };
    for (const auto& c : cases) {
        const bool right = c.radius > 0;
        const double r = std::fabs(c.radius);
        // The centre lies square to the start tangent, to the right for a positive radius, and the
        // ray from it back to the start points the opposite way. A right-hand arc runs with
        // growing azimuth, so φ is added there and subtracted for a left-hand one.
        PlanePoint toCentre = DistanceAzimuthToDelta(r, azimuth + (right ? 90 : -90));
        PlanePoint centre{start.x + toCentre.x, start.y + toCentre.y};
        double startRadius = azimuth + (right ? -90 : 90);
        double direction = (right ? startRadius + c.phi : startRadius - c.phi) + c.turnRay;
        // On the far ray the point is 30 beyond the centre, so its offset from the arc is 100 + 30
        // = 130, on the inner side. The switchback cases use φ = 250, which must not be folded to
        // -110 although it is more than a half turn.
        PlanePoint fromCentre = DistanceAzimuthToDelta(c.fromCentre, direction);
        PlanePoint point{centre.x + fromCentre.x, centre.y + fromCentre.y};

        ArcProjection a = ProjectPointOnArcFromStart(point, start, azimuth, c.radius, c.length);
        EXPECT_NEAR(a.along, c.along, 1e-9) << c.radius << " " << c.phi;
        EXPECT_NEAR(a.offset, c.offset, 1e-9) << c.radius << " " << c.phi;
        // The form that is given the centre must agree with the one that finds it from the start
        // point and azimuth.
        ArcProjection b = ProjectPointOnArc(point, c.radius, azimuth, centre, c.length);
        EXPECT_NEAR(b.along, a.along, 1e-9);
        EXPECT_NEAR(b.offset, a.offset, 1e-9);
    }
}

TEST(Arcs, AngleInSectorHoldsItsEndButNotItsStart) {
    const struct {
        double start, sweep, angle;
        bool inside;
    } cases[] = {
        {0, 90, 45, true},  {0, 90, 90, true},     {0, 90, 0, false},    {0, 90, 91, false},
        {350, 20, 5, true}, {350, 20, 345, false}, {-10, 20, 365, true}, {10, 30, -320, true},
    };
    // Angles are taken around the circle from the sector's start: 5 lies 15 past 350 and so within
    // the sweep of 20, while 345 lies 355 past it. -320 is 40, exactly 30 past 10, and belongs as
    // the end.
    for (const auto& c : cases) {
        EXPECT_EQ(IsAngleInSector(c.start, c.sweep, c.angle), c.inside)
            << c.start << " " << c.sweep << " " << c.angle;
    }
}

// ---- Spirals -----------------------------------------------------------------------------------------

TEST(Spirals, SeriesPointOnTheClothoid) {
    // The direction at length l is l² / (2 · radius · length): 100 over 500 gives 0.1 rad or
    // 5.729578°, and half way along a quarter of that, 1.432394°. A negative radius mirrors Y and
    // makes the angle 360 - 5.729578.
    const struct {
        double l, length, radius, x, y, angle;
    } cases[] = {
        {100, 100, 500, 99.900046, 3.330953, 5.729578},
        {50, 100, 500, 49.996875, 0.416648, 1.432394},
        {-50, -100, 500, 49.996875, 0.416648, 1.432394}, // lengths by magnitude
        {100, 100, -500, 99.900046, -3.330953, 354.270422},
        {120, 100, 500, 99.900046, 3.330953, 5.729578}, // no further than the length
    };
    for (const auto& c : cases) {
        for (double tolerance : {0.001, 0.0, 1e-10}) {
            CurvePoint p = ComputeSpiralPoint(tolerance, c.l, c.length, c.radius);
            EXPECT_NEAR(p.x, c.x, 1e-6) << c.l << " " << c.radius << " " << tolerance;
            EXPECT_NEAR(p.y, c.y, 1e-6) << c.l << " " << c.radius << " " << tolerance;
            EXPECT_NEAR(p.angle, c.angle, 1e-6) << c.l << " " << c.radius << " " << tolerance;
        }
    }
    // A clothoid that turns through a right angle, against the quadrature.
    for (double s : {30.0, 90.0, 157.0796}) {
        CurvePoint p = ComputeSpiralPoint(1e-12, s, 157.0796, 100);
        // The quadrature takes start radius 0 for a straight beginning, and position and azimuth
        // 0, so its results are in the same local frame as the series.
        test::OraclePoint o = CurveOracle(157.0796, 0, 100, s, 0, 0, 0);
        EXPECT_NEAR(p.x, o.x, 1e-9) << s;
        EXPECT_NEAR(p.y, o.y, 1e-9) << s;
        EXPECT_NEAR(p.angle, o.azimuth, 1e-9) << s;
    }

    // The comparison is exact because a zero point is the answer for input that yields no spiral:
    // a distance or length below a millimetre, a series that does not converge, or NaN.
    auto isZero = [](CurvePoint p) { return p.x == 0 && p.y == 0 && p.angle == 0; };
    EXPECT_TRUE(isZero(ComputeSpiralPoint(0.001, 0.0005, 100, 500)));
    EXPECT_TRUE(isZero(ComputeSpiralPoint(0.001, 50, 0, 500)));
    EXPECT_TRUE(isZero(ComputeSpiralPoint(0.001, 1000, 1000, 0.01))); // 5e4 rad: does not converge
    EXPECT_TRUE(isZero(ComputeSpiralPoint(0.001, kNaN, 100, 500)));
    // A radius below 0.001 in magnitude stands for none at all, so the point lies 40 straight
    // ahead instead of on an extremely tight curve.
    CurvePoint straight = ComputeSpiralPoint(0.001, 40, 100, -0.0005);
    EXPECT_TRUE(straight.x == 40 && straight.y == 0 && straight.angle == 0);
    straight = ComputeSpiralPointFixedSeries(40, 100, 0.0009);
    EXPECT_TRUE(straight.x == 40 && straight.y == 0 && straight.angle == 0);
    EXPECT_TRUE(isZero(ComputeSpiralPointFixedSeries(100, 0.0009, 500)));
}

TEST(Spirals, FixedSeriesAgreesWithTheFullSeriesAtSmallAngles) {
    for (double radius : {5000.0, 1000.0, -600.0, 200.0, 100.0}) {
        for (double l : {10.0, 55.0, 100.0}) {
            // A tolerance of 1e-13 makes the full series the reference. The angle l² / (2 · radius
            // · length) needs no series, so it must agree far more closely than the coordinates.
            CurvePoint full = ComputeSpiralPoint(1e-13, l, 100, radius);
            CurvePoint fixed = ComputeSpiralPointFixedSeries(l, 100, radius);
            EXPECT_NEAR(fixed.x, full.x, 1e-8) << radius << " " << l; // τ <= 0.5
            EXPECT_NEAR(fixed.y, full.y, 1e-8) << radius << " " << l;
            EXPECT_NEAR(fixed.angle, full.angle, 1e-12) << radius << " " << l;
        }
    }
}

// ---- Points along lines, arcs and spirals ------------------------------------------------------------

// The values a hand quadrature gives for curves from (0, 0) with azimuth 0 and length 100.
TEST(CurvePoints, CrossCheckValues) {
    const struct {
        double rs, re, d, x, y, azimuth;
    } cases[] = {
        {0, 500, 100, 99.900046, 3.330953, 5.729578},    {0, 500, 50, 49.996875, 0.416648, 1.432394},
        {500, 0, 100, 99.733503, 6.659051, 5.729578},    {1500, 500, 100, 99.770562, 5.548188, 7.639437},
        {500, 1500, 100, 99.622595, 7.764418, 7.639437}, {0, -500, 100, 99.900046, -3.330953, 354.270422},
        {1000, 999, 100, 99.833292, 4.997498, 5.732446}, {100, -100, 50, 49.169968, 8.273960, 14.323945},
        {100, -100, 100, 98.339936, 16.547919, 0},
    };
    for (const auto& c : cases) {
        // The quadrature and the function are both held against the same fixed numbers, so a
        // mistake shared by the two would still show. From radius 500 to 1500 the mean curvature
        // is 1/750, which over 100 turns 0.1333 rad or 7.639437°.
        test::OraclePoint o = CurveOracle(100, c.rs, c.re, c.d, 0, 0, 0);
        EXPECT_NEAR(o.x, c.x, 1e-6) << c.rs << " -> " << c.re << " at " << c.d;
        EXPECT_NEAR(o.y, c.y, 1e-6) << c.rs << " -> " << c.re << " at " << c.d;
        EXPECT_LT(AngleGap(o.azimuth, c.azimuth), 1e-6) << c.rs << " -> " << c.re << " at " << c.d;
        CurvePoint p = ComputeCurvePoint(100, c.rs, c.re, c.d, 1e-10, 0, 0, 0);
        EXPECT_NEAR(p.x, c.x, 1e-6) << c.rs << " -> " << c.re << " at " << c.d;
        EXPECT_NEAR(p.y, c.y, 1e-6) << c.rs << " -> " << c.re << " at " << c.d;
        EXPECT_LT(AngleGap(p.angle, c.azimuth), 1e-6) << c.rs << " -> " << c.re << " at " << c.d;
    }
}

TEST(CurvePoints, AgreeWithTheQuadratureEverywhere) {
    const struct {
        double length, rs, re, x0, y0, azimuth0;
    } curves[] = {
        {100, 0, 0, 0, 0, 45},              // straight
        {157.0796, 100, 100, 0, 0, 0},      // quarter circle
        {100, -250, -250, 3.5e6, 5e5, 300}, // left arc
        {100, 0, 500, 3.5e6, 5e5, 123.4},
        {100, 500, 0, 0, 0, 0},
        {100, 1500, 500, 0, 0, 0},
        {100, 500, 1500, 1000, 2000, 359.9},
        {100, 0, -500, 0, 0, 0},
        {100, 100, -100, 0, 0, 0}, // curvature passes zero inside
        {100, -300, 200, 3.5e6, 5e5, 10},
        {100, 1000, 998, 0, 0, 0}, // nearly equal radii
        {100, 1000, 999, 0, 0, 0},
        {100, 1000, 999.9, 0, 0, 0},
        {100, -1000, -999.9, 0, 0, 90},
        {222.235, 45.391212, 45.392063, 0, 0, 0}, // radii less than a millimetre apart, still a spiral
        {200, 60, 0, 0, 0, 0},
        {300, 0, 20, 1000, 2000, 300}, // turns 7.5 rad: several pieces
        {200, 0, 2, -50, 70, 200},     // turns 50 rad
    };
    for (const auto& c : curves) {
        const double length = c.length;
        // The distances include 10 before the start and 10 past the end, where function and
        // quadrature must continue the curve in the same way, and points 1 or 2 mm inside the
        // ends, where an end rule could take over too early.
        for (double d : {-10.0, 0.0, 0.002, 25.0, 50.0, length / 2, length - 1e-3, length, length + 10}) {
            test::OraclePoint o = CurveOracle(c.length, c.rs, c.re, d, c.x0, c.y0, c.azimuth0);
            // Each tolerance has its own bound on position: the fine one must reach 1e-6, while
            // the everyday 0.001 may be off by up to 1e-4. The azimuth bound below is 1e-9 for
            // both, so the direction may not depend on the tolerance.
            const struct { double tolerance, allowed; } precisions[] = {{1e-10, 1e-6}, {0.001, 1e-4}};
            for (const auto& p : precisions) {
                CurvePoint q =
                    ComputeCurvePoint(c.length, c.rs, c.re, d, p.tolerance, c.x0, c.y0, c.azimuth0);
                double gap = std::hypot(q.x - o.x, q.y - o.y);
                EXPECT_LT(gap, p.allowed) << c.rs << " -> " << c.re << " over " << c.length << " at " << d
                                          << ", tolerance " << p.tolerance;
                EXPECT_LT(AngleGap(q.angle, o.azimuth), 1e-9) << c.rs << " -> " << c.re << " at " << d;
                // The gap above ignores whole turns, so the range is checked separately: 360
                // itself or a negative azimuth would pass there and fail here.
                EXPECT_TRUE(q.angle >= 0 && q.angle < 360);
            }
        }
    }
    // A quarter circle of radius 100 ends at (100, 100) heading east. The length is cut after four
    // decimals, about 3e-5 short of 50π, which is why 1e-4 is allowed.
    CurvePoint quarter = ComputeCurvePoint(157.0796, 100, 100, 157.0796, 0.001, 0, 0, 0);
    EXPECT_NEAR(quarter.x, 100, 1e-4);
    EXPECT_NEAR(quarter.y, 100, 1e-4);
    EXPECT_NEAR(quarter.angle, 90, 1e-4);
}

TEST(CurvePoints, BadInputGivesNoFault) {
    // A start radius of 1.1 mm over a kilometre winds up beyond any road: the point stays at the start,
    // as an unsummable series always left it.
    CurvePoint wound = ComputeCurvePoint(1000, 0.0011, 0, 1000, 0.001, 10, 20, 30);
    // The turn would be 1000 / (2 · 0.0011), about 450,000 rad. The start azimuth comes back along
    // with the start position.
    EXPECT_TRUE(wound.x == 10 && wound.y == 20 && wound.angle == 30);
    // A tolerance of 0 or less, or none at all, is the usual 0.001.
    for (double tolerance : {0.0, -1.0, kNaN}) {
        CurvePoint p = ComputeCurvePoint(100, 0, 500, 100, tolerance, 0, 0, 0);
        EXPECT_NEAR(p.x, 99.900046, 1e-4);
        EXPECT_NEAR(p.y, 3.330953, 1e-4);
    }
    // Non-finite input ends in NaN or a finite point, without a fault under the sanitizers.
    const double values[] = {kNaN, kInf, -kInf, 1e300, -1e300, 0.0};
    // Each value replaces one argument, or the whole start position and azimuth, in an otherwise
    // ordinary spiral ending at radius 500. The results are dropped on purpose: the calls only
    // have to return.
    for (double v : values) {
        ComputeCurvePoint(v, 0, 500, 50, 0.001, 0, 0, 0);
        ComputeCurvePoint(100, v, 500, 50, 0.001, 0, 0, 0);
        ComputeCurvePoint(100, 500, v, 50, 0.001, 0, 0, 0);
        ComputeCurvePoint(100, 0, 500, v, 0.001, 0, 0, 0);
        ComputeCurvePoint(100, 0, 500, 50, 0.001, v, v, v);
        ComputeSpiralPoint(0.001, v, 100, 500);
        ComputeSpiralPoint(0.001, 50, 100, v);
    }
}

} // namespace
