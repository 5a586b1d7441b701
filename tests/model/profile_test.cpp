#include "model/profile.h"

#include "model/route.h"
#include "model/section_table.h"
#include "tests/model/section_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using namespace ondrava::test;

constexpr double kCentreLine = 1e9;

double Elevation(const CRoute& route, double chainage, double offset = kCentreLine, int mode = 0,
                 double external = 0, int* result = nullptr) {
    double elevation = external;
    const int r = route.ComputeDesignElevation(chainage, offset, &elevation, mode);
    if (result != nullptr) *result = r;
    return elevation;
}

// Grade points (0, 100), (100, 102), (200, 101) with R 1000 at the middle one.
void AddCrestExample(CRoute& route) {
    AddGradePoint(route, 0, 100);
    AddGradePoint(route, 100, 102, 1000);
    AddGradePoint(route, 200, 101);
}

TEST(VerticalCurve, ValuesOfTheCrestExample) {
    CRoute route(nullptr);
    AddCrestExample(route);
    VERTICAL_CURVE curve{};
    ASSERT_EQ(route.GetVerticalCurve(&curve, 1), 1);
    // i1 = 0.02, i2 = -0.01, T = 0.03 × 1000 / 2, E = T² / 2000.
    EXPECT_NEAR(curve.i1, 0.02, 1e-15);
    EXPECT_NEAR(curve.i2, -0.01, 1e-15);
    EXPECT_NEAR(curve.omega, -0.03, 1e-15);
    EXPECT_NEAR(curve.T1, 15, 1e-12);
    EXPECT_NEAR(curve.T2, 15, 1e-12);
    EXPECT_NEAR(curve.theta, 15, 1e-12);
    EXPECT_NEAR(curve.E, 0.1125, 1e-12);
    EXPECT_EQ(curve.D1, 100);
    EXPECT_EQ(curve.D2, 100);

    // The ends carry the grade of their straight and no curve.
    ASSERT_EQ(route.GetVerticalCurve(&curve, 0), 1);
    EXPECT_NEAR(curve.i1, 0.02, 1e-15);
    EXPECT_NEAR(curve.i2, 0.02, 1e-15);
    EXPECT_EQ(curve.T1, 0);
    EXPECT_EQ(curve.D2, 100);
    ASSERT_EQ(route.GetVerticalCurve(&curve, 2), 1);
    EXPECT_NEAR(curve.i2, -0.01, 1e-15);
    EXPECT_EQ(curve.D1, 100);
    EXPECT_EQ(curve.T2, 0);
    curve.E = 5;
    EXPECT_EQ(route.GetVerticalCurve(&curve, 3), 0);
    EXPECT_EQ(curve.E, 0);
}

TEST(DesignElevation, GradeLineAndParabolaOfTheCrestExample) {
    CRoute route(nullptr);
    AddCrestExample(route);
    struct Case {
        double chainage;
        double elevation;
        int result;
    };
    const Case cases[] = {
        {50, 101.0, 1},      // on the incoming grade
        {85, 101.7, 1},      // curve start
        {90, 101.7875, 1},   // 101.8 - 5² / 2000
        {100, 101.8875, 1},  // 102 - E
        {110, 101.8875, 1},  // 101.9 - 5² / 2000
        {150, 101.5, 1},
        {200, 101.0, 1},
        {300, 100.0, 1},     // the outgoing grade carries on
        {0, 100.0, 1},
        {-0.004, 99.9999, 1},  // 100 - 0.00008, cut to 4 decimals; still inside the profile
        {-1, 99.98, 0},        // 1 m before the first grade point
    };
    for (const Case& c : cases) {
        int result = -1;
        EXPECT_EQ(Elevation(route, c.chainage, kCentreLine, 0, 0, &result), c.elevation) << c.chainage;
        EXPECT_EQ(result, c.result) << c.chainage;
    }
}

TEST(DesignElevation, FewGradePointsAndTheFourDecimalCut) {
    CRoute route(nullptr);
    int result = -1;
    EXPECT_EQ(Elevation(route, 10, kCentreLine, 0, 0, &result), 0.0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Elevation(route, 10, 3, 0, 0, &result), 0.0);
    EXPECT_EQ(result, 0);

    // One grade point: its elevation everywhere; negative elevations are cut toward zero.
    AddGradePoint(route, 0, -1.23456);
    EXPECT_EQ(Elevation(route, 10, kCentreLine, 0, 0, &result), -1.2345);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Elevation(route, 10, -kCentreLine), -1.2345);
    GRADE_POINT point{0, -0.00003, 0};
    route.SetGradePoint(0, -1, point);
    EXPECT_EQ(Elevation(route, 10), 0.0);
    // Huge elevations stay finite (no integer conversion on the way).
    point.Elevation = 1e300;
    route.SetGradePoint(0, -1, point);
    EXPECT_DOUBLE_EQ(Elevation(route, 10), 1e300);
}

// The circle of radius r tangent to the grade lines a-b and b-c, below them (crest) or above (sag),
// its centre solved from the two equations "distance to the line = r".
struct TangentCircle {
    double cx, cy; // chainage, elevation
    double t1, t2; // from the grade point to the tangent points, along the chainage
    double e;      // from the grade point to the circle
    bool crest;
    double r;

    double At(double chainage) const {
        const double w = std::sqrt(r * r - (chainage - cx) * (chainage - cx));
        return crest ? cy + w : cy - w;
    }
};

TangentCircle SolveTangentCircle(double ax, double ay, double bx, double by, double cx, double cy, double r) {
    // Unit normals pointing up from each line; signed distances n·(P - A) = ∓r.
    const double l1 = std::hypot(bx - ax, by - ay), l2 = std::hypot(cx - bx, cy - by);
    const double n1x = -(by - ay) / l1, n1y = (bx - ax) / l1;
    const double n2x = -(cy - by) / l2, n2y = (cx - bx) / l2;
    const bool crest = (cy - by) / (cx - bx) < (by - ay) / (bx - ax);
    const double s = crest ? -r : r;
    const double k1 = n1x * ax + n1y * ay + s, k2 = n2x * bx + n2y * by + s;
    const double det = n1x * n2y - n1y * n2x;
    TangentCircle circle{};
    circle.cx = (k1 * n2y - n1y * k2) / det;
    circle.cy = (n1x * k2 - k1 * n2x) / det;
    circle.crest = crest;
    circle.r = r;
    // Tangent points: from the centre along the normal back to each line.
    const double foot1x = circle.cx - s * n1x, foot2x = circle.cx - s * n2x;
    circle.t1 = bx - foot1x;
    circle.t2 = foot2x - bx;
    circle.e = std::hypot(bx - circle.cx, by - circle.cy) - r;
    return circle;
}

TEST(DesignElevation, CircularCurvesMatchTheTangentCircle) {
    struct Case {
        double middle;         // elevation of the middle grade point at 100
        double at90, at100;    // the values of the check, to 4 decimals
        double parabola90, parabola100;
    };
    for (const Case& c : {Case{110, 108.7523, 109.0025, 108.75, 109.0}, Case{90, 91.2477, 90.9975, 91.25, 91.0}}) {
        CRoute route(nullptr);
        AddGradePoint(route, 0, 100);
        AddGradePoint(route, 100, c.middle, 200);
        AddGradePoint(route, 200, 100);
        EXPECT_EQ(Elevation(route, 90), c.parabola90);
        EXPECT_EQ(Elevation(route, 100), c.parabola100);

        route.flags = 0x4; // any of bits 0 to 3
        const TangentCircle circle = SolveTangentCircle(0, 100, 100, c.middle, 200, 100, 200);
        VERTICAL_CURVE curve{};
        route.GetVerticalCurve(&curve, 1);
        EXPECT_NEAR(curve.T1, circle.t1, 1e-9);
        EXPECT_NEAR(curve.T2, circle.t2, 1e-9);
        EXPECT_NEAR(curve.T1, 19.9007, 1e-4);
        EXPECT_NEAR(std::fabs(curve.E), circle.e, 1e-9);
        EXPECT_NEAR(std::fabs(curve.E), 0.99751, 1e-5);
        EXPECT_EQ(Elevation(route, 90), c.at90);
        EXPECT_EQ(Elevation(route, 100), c.at100);
        for (double chainage : {80.5, 85.0, 95.0, 100.0, 104.0, 119.0}) {
            EXPECT_NEAR(Elevation(route, chainage), circle.At(chainage), 5.01e-5) << chainage;
        }
        // Continuous where the curve meets its grades: just inside each end it is the grade's value.
        const double start = 100 - curve.T1, end = 100 + curve.T2;
        const double grade = (c.middle - 100) / 100;
        EXPECT_NEAR(Elevation(route, start + 1e-7), 100 + grade * start, 1.01e-4);
        EXPECT_NEAR(Elevation(route, end - 1e-7), c.middle - grade * curve.T2, 1.01e-4);
        EXPECT_NEAR(Elevation(route, start - 1e-7), 100 + grade * start, 1.01e-4);
    }
}

TEST(DesignElevation, CircleAndParabolaAgreeForALargeRadius) {
    CRoute route(nullptr);
    AddCrestExample(route);
    route.flags = 0x1;
    const double parabola[][2] = {{86, 101.7195}, {90, 101.7875}, {100, 101.8875}, {110, 101.8875}};
    for (const auto& [chainage, elevation] : parabola)
        EXPECT_NEAR(Elevation(route, chainage), elevation, 1e-3) << chainage;
}

// ---- Across the section ----

struct SectionCase {
    const char* what;
    int sideMode;
    float lineOffset;
    double offset;
    int mode;
    double external;
    double elevation;
};

// A straight at a flat grade of 100 with the road plates on both sides.
TEST(DesignElevation, CarriedAcrossThePlates) {
    const SectionCase cases[] = {
        {"plan line, verge edge", 0, 0, 4.5, 0, 0, 100.0950},
        {"plan line, left", 0, 0, -4.5, 0, 0, 100.0950},
        {"plan line, beyond the edge", 0, 0, 10, 0, 0, 100.0950},
        {"centre line", 0, 0, kCentreLine, 0, 0, 100.0},
        {"left design line, centre", 4, 3.75f, 0, 0, 0, 100.0750},
        {"left design line, right edge", 4, 3.75f, 4.5, 0, 0, 100.1700},
        {"left design line, on it", 4, 3.75f, -3.75, 0, 0, 100.0},
        {"left design line, -1e9 is the grade", 4, 3.75f, -kCentreLine, 0, 0, 100.0},
        {"right design line, negative offset", 5, -3.75f, 0, 0, 0, 100.0750},
        // The first plate plus 0.5: rise -0.075 + 0.2 - 0.02 = 0.105 below the grade.
        {"median strip", 1, 0.5f, 4.5, 0, 0, 99.9900},
        {"main slope carried on", 0, 0, 10, 1, 0, 99.8000},
        {"main slope carried on, inside", 0, 0, 2, 1, 0, 99.9600},
        {"external slope", 0, 0, 10, 3, 3, 100.3000},
        {"external slope from the design line", 4, 3.75f, 10, 3, 3, 100.1875},
        {"mode 2 beyond the edge", 0, 0, 10, 2, 0, 99.8000},
    };
    for (const SectionCase& c : cases) {
        CRoute route(nullptr);
        AddGradePoint(route, 0, 100);
        AddGradePoint(route, 2000, 100);
        AddRoadPlates(route);
        route.sideMode = c.sideMode;
        route.designLineOffset = c.lineOffset;
        int result = -1;
        EXPECT_EQ(Elevation(route, 500, c.offset, c.mode, c.external, &result), c.elevation) << c.what;
        EXPECT_EQ(result, 1) << c.what;
    }
}

TEST(DesignElevation, PointOnASideWithoutPlatesCountsAsOnTheCentreLine) {
    CRoute route(nullptr);
    AddGradePoint(route, 0, 100);
    AddGradePoint(route, 2000, 100);
    AddPlate(route, {.direction = SS_RIGHT, .wide = 3.75f, .slope = -2});
    EXPECT_EQ(Elevation(route, 500, -3), 100.0);
    EXPECT_EQ(Elevation(route, 500, 3), 99.94);
    // Off the centre line and before the profile: 0, with the value unrounded.
    int result = -1;
    EXPECT_NEAR(Elevation(route, -10, 3, 0, 0, &result), 99.94, 1e-6);
    EXPECT_EQ(result, 0);
}

// Side modes 2 and 3 take the design line on the inside or the outside of the curve at the chainage:
// left plate at -2 %, right plate at +4 %, design line 3.75 m out.
TEST(DesignElevation, InsideAndOutsideOfTheCurve) {
    struct Case {
        double radius; // of the arc: positive turns right
        int sideMode;
        double centre;
    };
    const Case cases[] = {
        {500, 2, 99.85},    // inside of a right turn: the right plate, 3.75 × 4 % above the centre
        {500, 3, 100.075},  // outside: the left plate
        {-500, 2, 100.075},
        {-500, 3, 99.85},
    };
    for (const Case& c : cases) {
        CRoute route(nullptr);
        route.alignmentMethod = 1;
        ROAD_ELEMENT arc{};
        std::memcpy(arc.Name, "QD", 3);
        arc.Length = 2000;
        arc.StartRadius = arc.EndRadius = c.radius;
        route.AddRecord(RK_SECTIONS, arc);
        AddGradePoint(route, 0, 100);
        AddGradePoint(route, 2000, 100);
        AddPlate(route, {.direction = SS_LEFT, .wide = 3.75f, .slope = -2});
        AddPlate(route, {.direction = SS_RIGHT, .wide = 3.75f, .slope = 4});
        route.sideMode = c.sideMode;
        route.designLineOffset = 3.75f;
        EXPECT_EQ(Elevation(route, 700, 0), c.centre) << c.radius << " " << c.sideMode;
        EXPECT_NEAR(Elevation(route, 700, 3.75), c.centre + 0.15, 1e-9) << c.radius << " " << c.sideMode;
    }
}

// The grade point whose curve serves a chainage, as the design elevation found it by walking the
// grade points from the first: the first one whose curve ends after the chainage.
int WalkedServingGrade(const ondrava::CSectionTable& table, double chainage) {
    const int count = table.GradeCount();
    int i = 0;
    while (!(chainage < table.Grade(i).Mile + table.Curve(i).T2) && i < count - 2)
        ++i;
    return i;
}

// Random grade lines, sorted or not, with curves long enough to reach past the next points, equal
// chainages, negative radii and now and then a NaN or infinite number; both curve kinds. Every
// curve end is asked at itself and one unit of the last place either side, besides random chainages.
TEST(DesignElevation, ServingCurveIsTheOneTheWalkFinds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::mt19937 random(2);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int line = 0; line < 400; ++line) {
        CRoute route(nullptr);
        route.flags = line % 2;
        const int count = 2 + static_cast<int>(random() % 40);
        const bool sorted = line % 5 != 0;
        double mile = unit(random) * 1000 - 500;
        for (int i = 0; i < count; ++i) {
            const double r = unit(random);
            double radius = r < 0.3   ? 0
                            : r < 0.6 ? 3000 + unit(random) * 30000
                            : r < 0.9 ? unit(random) * 1e6
                                      : -5000;
            double at = sorted ? mile : unit(random) * 5000 - 500;
            double elevation = 100 + unit(random) * 40;
            const double bad = unit(random);
            if (bad < 0.02) {
                at = nan;
            } else if (bad < 0.03) {
                radius = nan;
            } else if (bad < 0.04) {
                radius = inf;
            } else if (bad < 0.05) {
                elevation = nan;
            }
            AddGradePoint(route, at, elevation, radius);
            if (unit(random) > 0.1) mile += unit(random) * 400;
        }
        ondrava::CSectionTable table;
        table.Refresh(route);
        ASSERT_EQ(table.GradeCount(), count);
        std::vector<double> chainages = {nan, inf, -inf, 0.0, -0.0};
        for (int i = 0; i < count; ++i) {
            const double end = table.Grade(i).Mile + table.Curve(i).T2;
            chainages.insert(chainages.end(), {end, std::nextafter(end, -inf), std::nextafter(end, inf),
                                               table.Grade(i).Mile});
        }
        for (int k = 0; k < 50; ++k)
            chainages.push_back(unit(random) * 7000 - 1000);
        for (double chainage : chainages) {
            ASSERT_EQ(table.ServingGrade(chainage), WalkedServingGrade(table, chainage))
                << "line " << line << " chainage " << chainage;
        }
    }
}

TEST(DesignElevation, BadNumbersGiveNoCrash) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    CRoute route(nullptr);
    AddGradePoint(route, 0, 100, nan);
    AddGradePoint(route, 100, 1e300, -inf);
    AddGradePoint(route, 100, 90, 1e300);
    AddGradePoint(route, nan, 95, 200);
    AddRoadPlates(route);
    route.designLineOffset = std::numeric_limits<float>::infinity();
    for (int flags : {0, 1}) {
        route.flags = flags;
        for (int sideMode : {0, 1, 2, 3, 4, 5, 99})
            for (double chainage : {-inf, -1e9, 50.0, 100.0, 150.0, 1e300, nan})
                for (double offset : {0.0, -4.0, 1e300, nan, kCentreLine})
                    for (int mode : {0, 1, 2, 3}) {
                        route.sideMode = sideMode;
                        double elevation = 1e300;
                        route.ComputeDesignElevation(chainage, offset, &elevation, mode);
                    }
    }
    SUCCEED();
}

} // namespace
