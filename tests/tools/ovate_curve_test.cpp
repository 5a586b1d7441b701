// Ordinary curve decomposition, checked against the clothoid oracle: the curve laid out from where
// the engine puts its start must run from the entry tangent onto the exit tangent, and the two
// normalised points must lie on the tangents and on the tangent where arc 2 begins.

#include "tools/ovate_curve.h"

#include "model/geometry.h"
#include "platform/number_text.h"
#include "tests/model/clothoid_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using ondrava::test::CurveOracle;
using ondrava::test::OraclePoint;

// Multiplying by it turns degrees into radians, dividing turns radians into degrees; the angles
// passed between the helpers below are degrees.
constexpr double kDeg = kPi / 180.0;

// x points north and y east, so the cosine goes to x and the sine to y, and an azimuth of 90 moves
// the point along +y.
PlanePoint Along(PlanePoint from, double distance, double azimuth) {
    return {from.x + distance * std::cos(azimuth * kDeg), from.y + distance * std::sin(azimuth * kDeg)};
}

// atan2 gives -180 to 180, so a negative angle is lifted by a full turn: from the origin to (0,
// -1) it is -90 and comes back as 270.
double Azimuth(PlanePoint from, PlanePoint to) {
    const double a = std::atan2(to.y - from.y, to.x - from.x) / kDeg;
    return a < 0 ? a + 360.0 : a;
}

// Signed distance of p from the line through a and b.
double OffLine(PlanePoint p, PlanePoint a, PlanePoint b) {
    // The cross product divided by the length of ab gives metres, positive to the right of the
    // direction a to b: for a line going north along x, a point at y = 5 gives 5. Points a and b
    // must differ, or the division is 0 / 0.
    const double dx = b.x - a.x, dy = b.y - a.y;
    return ((p.y - a.y) * dx - (p.x - a.x) * dy) / std::hypot(dx, dy);
}

// Wraps the difference into -180 to 180, so that 359.9999999 and 0 count as nearly equal and not
// as a full turn apart.
double AngleDifference(double a, double b) {
    return std::remainder(a - b, 360.0);
}

// The entry tangent from (-1000, 0) north to JD1 at the origin; the exit at `azimuth` from JD2.
OvateCurveInput Tangents(double azimuth, PlanePoint jd2 = {}) {
    OvateCurveInput in;
    in.start = {-1000.0, 0.0};
    in.jd1 = {0.0, 0.0};
    in.jd2 = jd2;
    in.end = Along(jd2, 1000.0, azimuth);
    // The default jd2 coincides with JD1 at the origin, which selects the mode with one
    // intersection point; another jd2 selects the mode with two.
    in.singleJd = jd2.x == 0.0 && jd2.y == 0.0;
    return in;
}

// Arguments follow the order along the curve, with arc 1 last. A radius of 0 at either end stands
// for a straight tangent, and arc 2 is left for the engine to solve.
OvateCurveInput Curve(OvateCurveInput in, double rs, double l1, double r1, double l2, double r2, double l3,
                      double re, double c1) {
    in.startRadius = rs;
    in.spiral1 = l1;
    in.radius1 = r1;
    in.spiral2 = l2;
    in.radius2 = r2;
    in.spiral3 = l3;
    in.endRadius = re;
    in.arc1 = c1;
    return in;
}

struct Trace {
    OraclePoint middle; // where arc 2 begins
    OraclePoint end;
};

// The curve's elements laid out by the oracle from the engine's start along the entry tangent.
Trace TraceCurve(const OvateCurveResult& r) {
    // The trace uses the values the engine returns, not the input: they hold the solved arc, the
    // radii without their signs and the JD2 actually used.
    const OvateCurveInput& v = r.values;
    const double entry = Azimuth(v.start, v.jd1);
    const double exit = Azimuth(v.jd2, v.end);
    // Radii are entered without a side, so the turn between the tangents decides it: exit 290 less
    // entry 0 wraps to -70, a left turn, and the radii go to the oracle as negative.
    const double sense = std::remainder(exit - entry, 360.0) < 0 ? -1.0 : 1.0;
    // Each element starts with the radius on which the one before it ended; an arc has the same
    // radius at both ends.
    const struct {
        double length, from, to;
    } elements[] = {{v.spiral1, v.startRadius, v.radius1},
                    {v.arc1, v.radius1, v.radius1},
                    {v.spiral2, v.radius1, v.radius2},
                    {v.arc2, v.radius2, v.radius2},
                    {v.spiral3, v.radius2, v.endRadius}};
    OraclePoint at{r.curveStart.x, r.curveStart.y, entry};
    Trace trace;
    for (int i = 0; i < 5; ++i) {
        const auto& e = elements[i];
        // An element of a millimetre or less is passed over and leaves the position and azimuth as
        // they were, so a curve without spirals is traced from its arcs alone.
        if (e.length > 0.001)
            at = CurveOracle(e.length, sense * e.from, sense * e.to, e.length, at.x, at.y, at.azimuth);
        // Index 2 is the middle spiral, and arc 2 begins at its end. This stands outside the
        // length test because the point is needed even when that spiral has no length.
        if (i == 2) trace.middle = at;
    }
    trace.end = at;
    return trace;
}

// A point left empty is not compared, so a case can give just the figures that are known for it.
struct Expected {
    double arc; // the solved arc
    std::optional<PlanePoint> njd1, njd2, curveStart;
};

// Without expected figures a case still goes through the geometric checks, which need no numbers
// worked out beforehand.
struct Case {
    const char* name;
    OvateCurveInput input;
    std::optional<Expected> expected;
};

// The ASSERT leaves only this function, so after a failed status the remaining cases still run.
void CheckDecomposition(const Case& c) {
    SCOPED_TRACE(c.name);
    const OvateCurveResult r = ComputeOvateCurve(c.input);
    ASSERT_EQ(r.status, OvateCurveStatus::kDone);
    const OvateCurveInput& v = r.values;
    const Trace trace = TraceCurve(r);
    EXPECT_LT(std::fabs(OffLine(r.curveStart, v.start, v.jd1)), 1e-6);
    // Position and direction are both needed: a curve can end on the exit line while crossing it
    // at an angle, or run parallel to it at a distance.
    EXPECT_LT(std::fabs(OffLine({trace.end.x, trace.end.y}, v.jd2, v.end)), 1e-3);
    EXPECT_NEAR(AngleDifference(trace.end.azimuth, Azimuth(v.jd2, v.end)), 0.0, 1e-6);
    EXPECT_LT(std::fabs(OffLine(r.njd1, v.start, v.jd1)), 1e-6);
    EXPECT_LT(std::fabs(OffLine(r.njd2, v.jd2, v.end)), 1e-6);
    // Both points on the tangent where arc 2 begins.
    const PlanePoint m{trace.middle.x, trace.middle.y};
    // OffLine wants two points, so a second one is set 100 m further along the tangent.
    const PlanePoint q = Along(m, 100.0, trace.middle.azimuth);
    EXPECT_LT(std::fabs(OffLine(r.njd1, m, q)), 1e-6);
    EXPECT_LT(std::fabs(OffLine(r.njd2, m, q)), 1e-6);
    if (!c.expected) return;
    const Expected& e = *c.expected;
    // The arc compared is the one that was not given. Expected figures have four decimals, and the
    // tolerance is half a unit of the last one.
    EXPECT_NEAR(v.arc1Given ? v.arc2 : v.arc1, e.arc, 5e-5);
    auto near = [](std::optional<PlanePoint> want, PlanePoint got, const char* what) {
        if (!want) return;
        EXPECT_NEAR(got.x, want->x, 5e-5) << what;
        EXPECT_NEAR(got.y, want->y, 5e-5) << what;
    };
    near(e.njd1, r.njd1, "NJD1");
    near(e.njd2, r.njd2, "NJD2");
    near(e.curveStart, r.curveStart, "start");
}

TEST(OvateCurve, DecomposesOntoBothTangents) {
    // X of NJD1 for a single radius of 300. The curve starts 300 × tan 35° = 210.062 before JD1;
    // the first 100 m turn 1/3 rad, so their tangents meet 300 × tan(1/6) = 50.468 further on, at
    // -159.594.
    const double oneArc = -300.0 * std::tan(35.0 * kDeg) + 300.0 * std::tan(100.0 / 600.0);
    // Arc 2 as the case with arc 1 given solves it: arc 1 comes back.
    OvateCurveInput arc2Given = Curve(Tangents(70.0), 0, 80, 400, 60, 250, 70, 0, 0);
    arc2Given.arc1Given = false;
    // Feeding the solved arc 2 back in must return the 100 m of arc 1 from which it was solved,
    // and the same two points.
    arc2Given.arc2 = ComputeOvateCurve(Curve(Tangents(70.0), 0, 80, 400, 60, 250, 70, 0, 100)).values.arc2;
    // The solved arc takes the turn that the other elements leave. In "three spirals" 70° is
    // 1.22173 rad; the spirals turn 0.1, 0.195 and 0.14 and arc 1 turns 0.25, which leaves 0.53673
    // rad, and on a radius of 250 that is 134.1826 m.
    const Case cases[] = {
        {"one radius, no spirals", Curve(Tangents(70.0), 0, 0, 300, 0, 300, 0, 0, 100),
         Expected{300.0 * (70.0 * kDeg - 100.0 / 300.0), PlanePoint{oneArc, 0.0}, {}, {}}},
        {"three spirals", Curve(Tangents(70.0), 0, 80, 400, 60, 250, 70, 0, 100),
         Expected{134.1826, PlanePoint{-124.3308, 0.0}, PlanePoint{35.2018, 96.7161}, {}}},
        {"arc 2 given", arc2Given,
         Expected{100.0, PlanePoint{-124.3308, 0.0}, PlanePoint{35.2018, 96.7161}, {}}},
        // The middle spiral turns between equal radii too.
        {"middle spiral between equal radii", Curve(Tangents(70.0), 0, 60, 300, 50, 300, 60, 0, 100),
         Expected{156.5191, {}, {}, {}}},
        // The trace from JD1 ends 200 m short of the exit tangent: the start moves forward.
        {"two points, trace short of the exit",
         Curve(Tangents(90.0, {300.0, 300.0}), 0, 0, 200, 0, 200, 0, 0, 100),
         Expected{200.0 * (kPi / 2 - 0.5), {}, {}, PlanePoint{100.0, 0.0}}},
        {"left turn", Curve(Tangents(-70.0), 0, 80, 400, 60, 250, 70, 0, 100), std::nullopt},
        {"from and to other radii", Curve(Tangents(55.0), 1200, 50, 500, 40, 350, 45, 900, 80), std::nullopt},
        {"radius growing", Curve(Tangents(40.0), 0, 50, 250, 40, 600, 60, 0, 60), std::nullopt},
        {"two points, left, with spirals",
         Curve(Tangents(-80.0, {150.0, -120.0}), 0, 60, 300, 40, 450, 50, 0, 90), std::nullopt},
        {"sharp turn", Curve(Tangents(170.0), 0, 40, 60, 20, 40, 30, 0, 50), std::nullopt},
    };
    for (const Case& c : cases)
        CheckDecomposition(c);
}

TEST(OvateCurve, ResultRowsAndParameters) {
    // The negative spiral and radius must come back as 80 and 400: the engine drops the signs.
    OvateCurveInput in = Curve(Tangents(70.0), 0, -80, -400, 60, 250, 70, 0, 100);
    in.jd2 = {5.0, 5.0}; // single-JD mode takes JD1
    OvateCurveResult r = ComputeOvateCurve(in);
    ASSERT_EQ(r.status, OvateCurveStatus::kDone);
    EXPECT_EQ(r.values.jd2.x, 0.0);
    EXPECT_EQ(r.values.jd2.y, 0.0);
    EXPECT_EQ(r.values.spiral1, 80.0);
    EXPECT_EQ(r.values.radius1, 400.0);
    EXPECT_NEAR(r.a1, std::sqrt(400.0 * 80.0), 1e-9);
    // Between two curved ends the parameter uses R1 × R2 / (R1 - R2) in place of the radius: 400 ×
    // 250 / 150 × 60 = 40000, so A2 is 200.
    EXPECT_NEAR(r.a2, std::sqrt(400.0 * 250.0 / 150.0 * 60.0), 1e-9);
    EXPECT_NEAR(r.a3, std::sqrt(250.0 * 70.0), 1e-9);
    // Each row has seven cells parted by tabs, and an empty cell keeps its tab so that later
    // columns do not shift. Here the start and end radii are 0 and their cells are empty.
    EXPECT_EQ(r.text, "-124.3308\t  0.0000\t 80.0000\t400.0000\t 60.0000\t\t250.0000\r\n"
                      " 35.2018\t 96.7161\t\t250.0000\t 70.0000\t\t\r\n");

    // Start and end radii fill their cells; without spirals the spiral cells stay empty.
    OvateCurveResult other = ComputeOvateCurve(Curve(Tangents(70.0), 1500, 0, 300, 0, 300, 0, 800, 100));
    ASSERT_EQ(other.status, OvateCurveStatus::kDone);
    // The coordinates are formatted from the result itself, so this comparison is about the
    // layout. The middle spiral of length 0 is written as 0.0000, unlike the first and third.
    const std::string x1 = FormatShownC("%8.4f", other.njd1.x);
    const std::string x2 = FormatShownC("%8.4f", other.njd2.x), y2 = FormatShownC("%8.4f", other.njd2.y);
    EXPECT_EQ(other.text, x1 + "\t  0.0000\t\t300.0000\t  0.0000\t1500.0000\t300.0000\r\n" + x2 + "\t" + y2 +
                              "\t\t300.0000\t\t\t800.0000\r\n");
}

TEST(OvateCurve, RefusesWhatCannotBeDecomposed) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const OvateCurveInput good = Curve(Tangents(70.0), 0, 80, 400, 60, 250, 70, 0, 100);
    // Each call changes a fresh copy of an input that can be decomposed, so the refusal comes from
    // that change alone.
    auto with = [&](auto change) {
        OvateCurveInput in = good;
        change(in);
        return in;
    };
    // For "solved arc negative", 400 m on radius 400 turn 1 rad and the spirals 0.435 more, beyond
    // the 1.2217 rad available; arc 2 would need about -53 m.
    const struct {
        const char* name;
        OvateCurveInput input;
        OvateCurveStatus status;
    } cases[] = {
        {"no radius 1", with([](auto& in) { in.radius1 = 0.0005; }), OvateCurveStatus::kZeroRadius1},
        {"no radius 2", with([](auto& in) { in.radius2 = 0.0; }), OvateCurveStatus::kZeroRadius2},
        {"straight on", Curve(Tangents(0.0), 0, 0, 300, 0, 300, 0, 0, 100),
         OvateCurveStatus::kCannotDecompose},
        {"turning back", Curve(Tangents(180.0), 0, 0, 300, 0, 300, 0, 0, 100),
         OvateCurveStatus::kCannotDecompose},
        {"parallel tangents, two points", Curve(Tangents(0.0, {0.0, 50.0}), 0, 0, 300, 0, 300, 0, 0, 10),
         OvateCurveStatus::kCannotDecompose},
        {"given arc negative", with([](auto& in) { in.arc1 = -5.0; }), OvateCurveStatus::kCannotDecompose},
        {"solved arc negative", with([](auto& in) { in.arc1 = 400.0; }), OvateCurveStatus::kCannotDecompose},
        // No turn before arc 2: its tangent is the entry tangent, which it cannot meet.
        {"nothing before arc 2", Curve(Tangents(70.0), 0, 0, 300, 0, 300, 0, 0, 0),
         OvateCurveStatus::kCannotDecompose},
        // Nor after arc 1: its tangent is the exit tangent.
        {"nothing after arc 1", with([](auto& in) {
             in = Curve(Tangents(70.0), 0, 0, 300, 0, 300, 0, 0, 0);
             in.arc1Given = false;
         }),
         OvateCurveStatus::kCannotDecompose},
        {"not a number", with([&](auto& in) { in.start.x = nan; }), OvateCurveStatus::kCannotDecompose},
        {"infinite", with([](auto& in) { in.spiral2 = std::numeric_limits<double>::infinity(); }),
         OvateCurveStatus::kCannotDecompose},
        {"huge", with([](auto& in) { in.end.y = 1e300; }), OvateCurveStatus::kCannotDecompose},
    };
    for (const auto& c : cases) {
        const OvateCurveResult r = ComputeOvateCurve(c.input);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_TRUE(r.text.empty()) << c.name;
        // A refusal must leave the points at zero; a NaN carried over from the input would fail
        // here too, since it equals nothing.
        for (double value : {r.njd1.x, r.njd1.y, r.njd2.x, r.njd2.y})
            EXPECT_EQ(value, 0.0) << c.name;
    }
    EXPECT_STREQ(OvateCurveMessage(OvateCurveStatus::kCannotDecompose), "曲线不能分解，请检查数据。");
    EXPECT_STREQ(OvateCurveMessage(OvateCurveStatus::kZeroRadius1), "圆1的半径为0");
    EXPECT_STREQ(OvateCurveMessage(OvateCurveStatus::kZeroRadius2), "圆2的半径为0");
}

} // namespace
