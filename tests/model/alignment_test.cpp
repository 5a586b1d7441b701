// Line elements from intersection points and from entered elements, the curve of an intersection
// point, and the forward computation, against closed forms and the clothoid oracle.

#include "model/alignment.h"
#include "model/route.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/model/alignment_fixture.h"
#include "tests/model/clothoid_oracle.h"

namespace {

using namespace ondrava;
using namespace ondrava::test;

constexpr double kDeg = kPi / 180;

// ---- The hand example: JD1 at (1000, 0), R = 500, spirals of 100 from the tangent -----------------

// The curve by its closed form: the shift p and the tangent offset q of the spirals taken from the
// oracle's spiral end, then T = (R + p) tan(α/2) + q and E = (R + p) / cos(α/2) - R.
struct SymmetricCurve {
    double t, e, length, a;
};

SymmetricCurve ClosedForm(double radius, double spiral, double alphaDegrees) {
    const OraclePoint end = CurveOracle(spiral, 0, radius, spiral, 0, 0, 0);
    const double beta = spiral / (2 * radius);
    const double p = end.y - radius * (1 - std::cos(beta));
    const double q = end.x - radius * std::sin(beta);
    const double half = alphaDegrees * kDeg / 2;
    return {(radius + p) * std::tan(half) + q, (radius + p) / std::cos(half) - radius,
            2 * spiral + radius * (alphaDegrees * kDeg - 2 * beta), std::sqrt(radius * spiral)};
}

// JD0 (0, 0) at chainage 0, JD1 (1000, 0) with R = 500 and spirals of 100, JD2 1000 m on at azimuth
// 30 (side +1) or 330 (side -1).
void MakeHandRoute(CRoute& route, double side, double step) {
    route.AddRecord(RK_JDS, Jd(0, 0));
    route.AddRecord(RK_JDS, Jd(1000, 0, 500, 100, 100));
    route.AddRecord(RK_JDS, Jd(1000 + 1000 * std::cos(30 * kDeg), side * 500));
    ASSERT_EQ(route.JdToElements(step, 0, -1), 1);
}

TEST(HandExample, CurveValuesAgainstTheClosedForm) {
    const SymmetricCurve expected = ClosedForm(500, 100, 30);
    // The figures as worked by hand.
    EXPECT_NEAR(expected.t, 184.1811, 1e-4);
    EXPECT_NEAR(expected.e, 18.5005, 1e-4);
    EXPECT_NEAR(expected.length, 361.7994, 1e-4);
    EXPECT_NEAR(expected.a, 223.6068, 1e-4);

    for (const double step : {1e-6, 0.0}) {
        SCOPED_TRACE(step);
        const double tolerance = step == 0 ? 1e-3 : 1e-6;
        for (const double side : {1.0, -1.0}) {
            CRoute route(nullptr);
            MakeHandRoute(route, side, step);
            JD_CURVE curve;
            ASSERT_EQ(route.ComputeJdCurve(step, &curve, 1), 2);
            EXPECT_NEAR(curve.Alpha, side * 30, 1e-9);
            EXPECT_NEAR(curve.T1, expected.t, tolerance);
            EXPECT_NEAR(curve.T2, expected.t, tolerance);
            EXPECT_NEAR(curve.E, expected.e, tolerance);
            EXPECT_NEAR(curve.L, expected.length, 1e-9);
            EXPECT_NEAR(curve.A1, expected.a, 1e-9);
            EXPECT_NEAR(curve.A2, expected.a, 1e-9);
            EXPECT_NEAR(curve.Azimuth, side > 0 ? 30 : 330, 1e-9);
            EXPECT_NEAR(curve.Distance, 1000, 1e-9);

            // The end points give their neighbour line only.
            ASSERT_EQ(route.ComputeJdCurve(step, &curve, 0), 1);
            EXPECT_NEAR(curve.Azimuth, 0, 1e-12);
            EXPECT_NEAR(curve.Distance, 1000, 1e-12);
            EXPECT_EQ(curve.T1, 0);
            ASSERT_EQ(route.ComputeJdCurve(step, &curve, 2), 2);
            EXPECT_NEAR(curve.Azimuth, side > 0 ? 30 : 330, 1e-9);
            EXPECT_EQ(route.ComputeJdCurve(step, &curve, 3), -3);
            EXPECT_EQ(route.ComputeJdCurve(step, &curve, -1), -3);
        }
    }
}

TEST(HandExample, ElementsChainagesAndPoints) {
    const SymmetricCurve c = ClosedForm(500, 100, 30);
    for (const double side : {1.0, -1.0}) {
        SCOPED_TRACE(side);
        CRoute route(nullptr);
        MakeHandRoute(route, side, 1e-6);

        const std::vector<ROAD_ELEMENT> elements = ElementsOf(route);
        ASSERT_EQ(elements.size(), 5u);
        const struct {
            const char* name;
            double length, startRadius, endRadius;
        } want[] = {
            {"QD", 1000 - c.t, 0, 0},
            {"ZH", 100, 0, 500},
            {"HY", c.length - 200, 500, 500},
            {"YH", 100, 500, 0},
            {"HZ", 1000 - c.t, 0, 0},
        };
        double chainage = 0;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(NameOf(elements[i].Name), want[i].name) << i;
            EXPECT_NEAR(elements[i].Length, want[i].length, 1e-6) << i;
            EXPECT_EQ(double{elements[i].StartRadius}, side * want[i].startRadius) << i;
            EXPECT_EQ(double{elements[i].EndRadius}, side * want[i].endRadius) << i;
            EXPECT_NEAR(elements[i].Mile, chainage, 1e-6) << i;
            chainage += want[i].length;
        }
        EXPECT_NEAR(elements[4].Length, 815.8189, 1e-4);
        EXPECT_NEAR(elements[2].Length, 161.7994, 1e-4);

        JD_POINT point;
        route.GetJd(&point, 1, false);
        EXPECT_NEAR(point.Mile, 1000, 1e-9);
        route.GetJd(&point, 2, false);
        EXPECT_NEAR(point.Mile, 2 * (1000 - c.t) + c.length, 1e-6);
        EXPECT_NEAR(point.Mile, 1993.4371, 2e-4);

        // Main points: ZH on the first tangent, QZ on the bisector E from JD1, HZ T along the second
        // tangent; and the same figures rounded as worked by hand.
        const double zh = 1000 - c.t, qz = zh + c.length / 2, hz = zh + c.length;
        const double bisector = (90 + 15) * kDeg, outgoing = 30 * kDeg;
        const struct {
            double chainage, x, y, azimuth;
            const char* name;
            double handChainage, handX, handY;
        } points[] = {
            {zh, zh, 0, 0, "ZH", 815.8189, 815.8189, 0},
            {qz, 1000 + c.e * std::cos(bisector), c.e * std::sin(bisector), 15, "", 996.7185, 995.2117, 17.8701},
            {hz, 1000 + c.t * std::cos(outgoing), c.t * std::sin(outgoing), 30, "HZ", 1177.6182, 1159.5056, 92.0906},
            {hz + 1000 - c.t, 1000 + 1000 * std::cos(outgoing), 500, 30, "ZD", 1993.4371, 1866.0254, 500.0},
        };
        for (const auto& p : points) {
            // "ZD" is given exactly at the route's end only.
            const double chainage = std::string(p.name) == "ZD" ? route.GetEndChainage() : p.chainage;
            EXPECT_NEAR(chainage, p.chainage, 1e-6);
            COORDINATE out;
            EXPECT_GE(route.ComputeCoordinate(&out, 0, 0, chainage, 1e-6), 0);
            EXPECT_NEAR(out.X, p.x, 1e-6) << p.chainage;
            EXPECT_NEAR(out.Y, side * p.y, 1e-6) << p.chainage;
            EXPECT_NEAR(AngleGap(out.Z, side * p.azimuth), 0, 1e-9) << p.chainage;
            EXPECT_EQ(NameOf(out.Name), p.name) << p.chainage;
            route.ComputeCoordinate(&out, 0, 0, p.handChainage, 0.001);
            EXPECT_NEAR(out.X, p.handX, 2e-4) << p.handChainage;
            EXPECT_NEAR(out.Y, side * p.handY, 2e-4) << p.handChainage;
        }
    }
}

// ---- Intersection points that make no curve, or no element ---------------------------------------

TEST(JdCurve, ACurveThatDoesNotFitGivesNoCurveElements) {
    // Two spirals of 200 into R = 500 turn 22.9 degrees, more than the 10 degrees of deflection.
    CRoute route(nullptr);
    route.AddRecord(RK_JDS, Jd(0, 0));
    route.AddRecord(RK_JDS, Jd(1000, 0, 500, 200, 200));
    route.AddRecord(RK_JDS, Jd(1000 + 1000 * std::cos(10 * kDeg), 1000 * std::sin(10 * kDeg)));
    JD_CURVE curve;
    EXPECT_EQ(route.ComputeJdCurve(0, &curve, 1), -6);
    EXPECT_NEAR(curve.Alpha, 10, 1e-9);
    EXPECT_NEAR(curve.A1, std::sqrt(500.0 * 200), 1e-9);
    EXPECT_NEAR(curve.A2, std::sqrt(500.0 * 200), 1e-9);
    EXPECT_NEAR(curve.Azimuth, 10, 1e-9);
    EXPECT_NEAR(curve.Distance, 1000, 1e-9);
    EXPECT_EQ(curve.T1, 0);
    EXPECT_EQ(curve.T2, 0);
    EXPECT_EQ(curve.L, 0);
    EXPECT_EQ(curve.E, 0);

    // The straights run to the point itself.
    ASSERT_EQ(route.JdToElements(0, 0, -1), 1);
    const std::vector<ROAD_ELEMENT> elements = ElementsOf(route);
    ASSERT_EQ(elements.size(), 2u);
    EXPECT_EQ(NameOf(elements[0].Name), "QD");
    EXPECT_EQ(NameOf(elements[1].Name), "ZZ");
    EXPECT_NEAR(elements[1].N, 1000, 1e-9);
    EXPECT_NEAR(elements[1].E, 0, 1e-9);
    EXPECT_NEAR(elements[1].Azimuth, 10, 1e-9);
}

TEST(JdToElements, FewPointsVirtualPointsModesAndReferenceChainage) {
    {
        // Two points: one straight.
        CRoute route(nullptr);
        route.AddRecord(RK_JDS, Jd(100, 100));
        route.AddRecord(RK_JDS, Jd(400, 500));
        ASSERT_EQ(route.JdToElements(0, 0, -1), 1);
        const std::vector<ROAD_ELEMENT> elements = ElementsOf(route);
        ASSERT_EQ(elements.size(), 1u);
        EXPECT_EQ(NameOf(elements[0].Name), "QD");
        EXPECT_NEAR(elements[0].Length, 500, 1e-12);
        EXPECT_NEAR(elements[0].Azimuth, std::atan2(4.0, 3.0) / kDeg, 1e-12);

        // A single point makes nothing and has no neighbour to measure against.
        CRoute single(nullptr);
        single.AddRecord(RK_JDS, Jd(100, 100));
        EXPECT_EQ(single.JdToElements(0, 0, -1), 1);
        EXPECT_EQ(single.GetRecordCount(RK_SECTIONS), 0);
        JD_CURVE curve;
        EXPECT_EQ(single.ComputeJdCurve(0, &curve, 0), -3);
    }
    {
        // The element method keeps its elements.
        CRoute route(nullptr);
        route.alignmentMethod = 1;
        route.AddRecord(RK_JDS, Jd(0, 0));
        route.AddRecord(RK_JDS, Jd(100, 0));
        route.AddRecord(RK_SECTIONS, Element(30, 0, 0));
        const std::uint64_t before = route.ChangeCount();
        EXPECT_EQ(route.JdToElements(0, 0, -1), 0);
        EXPECT_EQ(route.ChangeCount(), before);
        EXPECT_EQ(route.GetRecordCount(RK_SECTIONS), 1);
    }
    {
        // A virtual point 2 (radius -5) on the straight gets a chainage but no element; with refJd 2
        // it holds refChainage, and element 0 starts at point 0's chainage.
        for (const int refJd : {-1, 2}) {
            CRoute route(nullptr);
            JD_POINT origin = Jd(0, 0);
            origin.Mile = 300;
            route.AddRecord(RK_JDS, origin);
            route.AddRecord(RK_JDS, Jd(500, 0, 300));
            route.AddRecord(RK_JDS, Jd(500 + 200 * std::cos(20 * kDeg), 200 * std::sin(20 * kDeg), -5));
            route.AddRecord(RK_JDS, Jd(500 + 800 * std::cos(20 * kDeg), 800 * std::sin(20 * kDeg)));
            ASSERT_EQ(route.JdToElements(0, 1000, refJd), 1);
            const std::vector<ROAD_ELEMENT> elements = ElementsOf(route);
            ASSERT_EQ(elements.size(), 3u); // straight, arc, straight
            EXPECT_EQ(NameOf(elements[2].Name), "YZ");
            JD_POINT p0, p1, p2;
            route.GetJd(&p0, 0, false);
            route.GetJd(&p1, 1, false);
            route.GetJd(&p2, 2, false);
            EXPECT_NEAR(p2.Mile - p1.Mile, 200, 1e-9);
            EXPECT_NEAR(elements[0].Mile, p0.Mile, 1e-9);
            EXPECT_NEAR(p1.Mile - p0.Mile, 500, 1e-9);
            EXPECT_NEAR(refJd == 2 ? p2.Mile : p0.Mile, refJd == 2 ? 1000 : 300, 1e-9) << refJd;
        }
    }
    {
        // A reference chainage on the point after a curve moves the elements made so far.
        const SymmetricCurve c = ClosedForm(500, 100, 30);
        CRoute route(nullptr);
        MakeHandRoute(route, 1, 0);
        ASSERT_EQ(route.JdToElements(1e-6, 5000, 2), 1);
        JD_POINT p0, p2;
        route.GetJd(&p0, 0, false);
        route.GetJd(&p2, 2, false);
        EXPECT_NEAR(p2.Mile, 5000, 1e-9);
        EXPECT_NEAR(p0.Mile, 5000 - (2 * (1000 - c.t) + c.length), 1e-6);
        const std::vector<ROAD_ELEMENT> elements = ElementsOf(route);
        ASSERT_EQ(elements.size(), 5u);
        EXPECT_NEAR(elements[0].Mile, p0.Mile, 1e-9);
        for (std::size_t i = 1; i < elements.size(); ++i)
            EXPECT_NEAR(elements[i].Mile, elements[i - 1].Mile + elements[i - 1].Length, 1e-9);
    }
}

TEST(JdToElements, ShiftsBelowAMillimetreChangeNothing) {
    CRoute route(nullptr);
    JD_POINT point = Jd(0, 0);
    point.Mile = 100;
    route.AddRecord(RK_JDS, point);
    route.AddRecord(RK_SECTIONS, Element(10, 0, 0));
    const std::uint64_t before = route.ChangeCount();
    EXPECT_EQ(route.ShiftJdChainages(100.0009, 0, false), 1);
    EXPECT_EQ(route.ChangeCount(), before);
    EXPECT_EQ(route.ShiftJdChainages(100.002, 0, false), 1);
    JD_POINT shifted;
    route.GetJd(&shifted, 0, false);
    EXPECT_NEAR(shifted.Mile, 100.002, 1e-12);
    EXPECT_EQ(route.AlignElementChainages(), 1); // 100.002 apart, moved
    EXPECT_NEAR(ElementsOf(route)[0].Mile, 100.002, 1e-12);
    const std::uint64_t aligned = route.ChangeCount();
    EXPECT_EQ(route.AlignElementChainages(), 1);
    EXPECT_EQ(route.ChangeCount(), aligned);
    EXPECT_EQ(route.ShiftJdChainages(0, 5, false), 0); // no point 5
}

// A change of the points made through ChangeJds is followed by the elements; a change that changed
// nothing and the element method leave the elements alone; a point that cannot be stored says so.
TEST(JdToElements, ChangeJdsFollowsAChangeWithTheElements) {
    CRoute route(nullptr);
    route.AddRecord(RK_JDS, Jd(100, 100));
    route.AddRecord(RK_JDS, Jd(400, 500));
    ASSERT_EQ(route.JdToElements(0, 0, -1), 1);
    bool stored = false;
    EXPECT_EQ(route.ChangeJds([&] { return stored = route.SetJd(Jd(100, 100 + 700), 1, -1) == 1; }, 0), 1);
    EXPECT_TRUE(stored);
    ASSERT_EQ(ElementsOf(route).size(), 1u);
    EXPECT_NEAR(ElementsOf(route)[0].Length, 700, 1e-12);

    const std::uint64_t before = route.ChangeCount();
    EXPECT_EQ(route.ChangeJds([] { return false; }, 0), 1);
    EXPECT_EQ(route.ChangeCount(), before);
    EXPECT_EQ(route.ChangeJds([&] { return stored = route.SetJd(Jd(0, 0), 5, -1) == 1; }, 0), 1);
    EXPECT_FALSE(stored); // no point 5

    route.alignmentMethod = 1;
    EXPECT_EQ(route.ChangeJds([&] { return route.SetJd(Jd(400, 500), 1, -1) == 1; }, 0), 1);
    EXPECT_NEAR(ElementsOf(route)[0].Length, 700, 1e-12); // the element method's own elements stay
}

// ---- Spiral parameter --------------------------------------------------------------------------

TEST(SpiralParameter, SignedRadii) {
    const struct {
        double r1, r2, length, a;
    } cases[] = {
        {0, 500, 100, std::sqrt(50000.0)},   {500, 0, 100, std::sqrt(50000.0)},
        {1500, 500, 100, std::sqrt(75000.0)}, {-1500, -500, 100, std::sqrt(75000.0)},
        {100, -100, 100, std::sqrt(5000.0)},  {-100, 100, -100, std::sqrt(5000.0)},
        {500, 500, 100, 0},                   {0, 500, 0.0005, 0},
        {0, 0, 100, 0},                       {std::nan(""), 500, 100, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(ComputeSpiralParameter(c.r1, c.r2, c.length), c.a, 1e-9) << c.r1 << " " << c.r2;
    EXPECT_NEAR(ComputeSpiralParameter(100, -100, 100), 70.7107, 1e-4);
    EXPECT_EQ(ComputeSpiralParameter(std::numeric_limits<double>::infinity(), 500, 100), 0);
}

// ---- Element method ----------------------------------------------------------------------------

// A straight, a spiral into an S-shaped spiral (100 to -100), a left arc set 0.5 m aside, a spiral
// out, a straight 0.3 m to the left, a spiral between the close radii 1000 and 999, an arc and a
// straight.
void AddElementMethodRoute(CRoute& route) {
    route.alignmentMethod = 1;
    for (const ROAD_ELEMENT& e : {Element(100, 0, 0), Element(80, 0, 100), Element(100, 100, -100),
                                  Element(60, -100, -100, 0.5), Element(70, -100, 0), Element(50, 0, 0, -0.3),
                                  Element(200, 1000, 999), Element(100, 999, 999), Element(80, 0, 0)})
        route.AddRecord(RK_SECTIONS, e);
}

void PlaceElement(CRoute& route, int index, double n, double e, double azimuth, double chainage) {
    ROAD_ELEMENT element;
    route.GetElement(&element, index);
    element.N = n;
    element.E = e;
    element.Azimuth = azimuth;
    element.Mile = chainage;
    route.SetElement(index, -1, element);
}

// Compares the forward computation with the oracle at random chainages, before the start and beyond
// the end included.
void ExpectForwardMatchesOracle(const CRoute& route, unsigned seed) {
    const RouteOracle oracle(route);
    const double start = route.GetStartChainage(), end = route.GetEndChainage();
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> along(start - 10, end + 10);
    std::vector<double> chainages = {start - 10, start, end, end + 10};
    for (int i = 0; i < 400; ++i)
        chainages.push_back(along(random));
    for (const double c : chainages) {
        COORDINATE out;
        ASSERT_GE(route.ComputeCoordinate(&out, 0, 0, c, 1e-10), 0);
        const OraclePoint want = oracle.At(c);
        EXPECT_NEAR(out.X, want.x, 1e-6) << c;
        EXPECT_NEAR(out.Y, want.y, 1e-6) << c;
        EXPECT_NEAR(AngleGap(out.Z, want.azimuth), 0, 1e-7) << c;
    }
}

TEST(ElementMethod, StartsFromEitherAnchorMatchTheOracle) {
    CRoute fromStart(nullptr);
    AddElementMethodRoute(fromStart);
    PlaceElement(fromStart, 0, 100, 200, 30, 1000);
    ASSERT_EQ(fromStart.RecomputeElementStarts(1e-10, 0), 1);
    ExpectForwardMatchesOracle(fromStart, 1);

    CRoute fromMiddle(nullptr);
    AddElementMethodRoute(fromMiddle);
    PlaceElement(fromMiddle, 4, 5000, -3000, 123, 7000);
    ASSERT_EQ(fromMiddle.RecomputeElementStarts(1e-10, 4), 1);
    ROAD_ELEMENT anchor;
    fromMiddle.GetElement(&anchor, 4);
    EXPECT_EQ(double{anchor.N}, 5000);
    EXPECT_EQ(double{anchor.E}, -3000);
    EXPECT_EQ(double{anchor.Azimuth}, 123);
    EXPECT_EQ(double{anchor.Mile}, 7000);
    ExpectForwardMatchesOracle(fromMiddle, 2);

    // Every start lies where the oracle puts it, and is named after its neighbours.
    const RouteOracle oracle(fromMiddle);
    const std::vector<ROAD_ELEMENT> elements = ElementsOf(fromMiddle);
    const char* names[] = {"QD", "ZH", "HH", "HY", "YH", "HZ", "ZH", "HY", "YZ"};
    for (std::size_t i = 0; i < elements.size(); ++i) {
        EXPECT_NEAR(elements[i].N, oracle.Start(i).x, 1e-6) << i;
        EXPECT_NEAR(elements[i].E, oracle.Start(i).y, 1e-6) << i;
        EXPECT_EQ(NameOf(elements[i].Name), names[i]) << i;
        EXPECT_EQ(elements[i].AzimuthEntered, 0);
    }
}

TEST(ElementMethod, AnchorTwoOfFiveRebuildsTheOthersAroundIt) {
    // Spirals before the anchor: walked back, each meets its radii in reverse order. The element 0
    // spiral 0 -> 500 over 100 m from (0, 0) ends at (99.900, 3.331).
    auto fill = [](CRoute& route) {
        route.alignmentMethod = 1;
        for (const ROAD_ELEMENT& e : {Element(100, 0, 500), Element(50, 500, 200), Element(80, 200, 0, 1.5),
                                      Element(100, 0, 0, -2), Element(60, -800, -800)})
            route.AddRecord(RK_SECTIONS, e);
    };
    CRoute fromStart(nullptr);
    fill(fromStart);
    PlaceElement(fromStart, 0, 0, 0, 0, 0);
    ASSERT_EQ(fromStart.RecomputeElementStarts(0, 0), 1);
    const std::vector<ROAD_ELEMENT> want = ElementsOf(fromStart);
    const OraclePoint spiralEnd = CurveOracle(100, 0, 500, 100, 0, 0, 0);
    EXPECT_NEAR(want[1].N, spiralEnd.x, 1e-6);
    EXPECT_NEAR(want[1].E, spiralEnd.y, 1e-6);
    EXPECT_NEAR(want[1].N, 99.900, 1e-3);
    EXPECT_NEAR(want[1].E, 3.331, 1e-3);

    CRoute fromAnchor(nullptr);
    fill(fromAnchor);
    PlaceElement(fromAnchor, 2, want[2].N, want[2].E, want[2].Azimuth, want[2].Mile);
    ASSERT_EQ(fromAnchor.RecomputeElementStarts(0, 2), 1);
    const std::vector<ROAD_ELEMENT> got = ElementsOf(fromAnchor);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(got[i].N, want[i].N, 1e-6) << i;
        EXPECT_NEAR(got[i].E, want[i].E, 1e-6) << i;
        EXPECT_NEAR(AngleGap(got[i].Azimuth, want[i].Azimuth), 0, 1e-8) << i;
        EXPECT_NEAR(got[i].Mile, want[i].Mile, 1e-9) << i;
        EXPECT_EQ(NameOf(got[i].Name), NameOf(want[i].Name)) << i;
    }

    // An anchor past the end counts as the last element; one element is only named.
    CRoute single(nullptr);
    single.AddRecord(RK_SECTIONS, Element(10, 0, 0));
    EXPECT_EQ(single.RecomputeElementStarts(0, 7), 1);
    EXPECT_EQ(NameOf(ElementsOf(single)[0].Name), "QD");
    CRoute empty(nullptr);
    EXPECT_EQ(empty.RecomputeElementStarts(0, 0), 0);
}

TEST(ElementMethod, EnteredAzimuthsAreKept) {
    CRoute route(nullptr);
    route.alignmentMethod = 1;
    route.AddRecord(RK_SECTIONS, Element(100, 0, 0));
    ROAD_ELEMENT turned = Element(50, 0, 0);
    turned.Azimuth = 90;
    turned.AzimuthEntered = 1;
    route.AddRecord(RK_SECTIONS, turned);
    ASSERT_EQ(route.RecomputeElementStarts(0, 0), 1);
    COORDINATE out;
    route.ComputeCoordinate(&out, 0, 0, 150, 0);
    EXPECT_NEAR(out.X, 100, 1e-12);
    EXPECT_NEAR(out.Y, 50, 1e-12);
}

// ---- Forward computation on intersection-point routes --------------------------------------------

TEST(Forward, IntersectionPointRouteMatchesTheOracle) {
    CRoute route(nullptr);
    AddMixedJdRoute(route, 1e-10);

    const std::vector<ROAD_ELEMENT> elements = ElementsOf(route);
    std::string names;
    for (const ROAD_ELEMENT& e : elements)
        names += NameOf(e.Name) + " ";
    EXPECT_EQ(names, "QD ZH HY YH HZ ZH HY YH HZ ZY YZ ZH HY YH HZ ");
    // The partial spiral runs from 720 (A² / (A²/R - L) turned round) to 400, to the left of α's sign.
    JD_CURVE curve;
    ASSERT_GE(route.ComputeJdCurve(1e-10, &curve, 2), 0);
    EXPECT_GT(curve.Alpha, 0);
    EXPECT_NEAR(curve.A1, 300, 1e-9);
    EXPECT_NEAR(elements[5].StartRadius, 720, 1e-9);
    EXPECT_NEAR(elements[5].EndRadius, 400, 1e-9);
    EXPECT_LT(elements[1].StartRadius + elements[1].EndRadius, 0); // JD1 turns left
    ExpectForwardMatchesOracle(route, 3);

    // The tangents meet at the intersection points: JD1 lies T1 ahead of ZH along its azimuth.
    ASSERT_GE(route.ComputeJdCurve(1e-10, &curve, 1), 0);
    COORDINATE zh;
    route.ComputeCoordinate(&zh, 0, 0, elements[1].Mile, 1e-10);
    EXPECT_NEAR(zh.X + curve.T1 * std::cos(zh.Z * kDeg), 800, 1e-6);
    EXPECT_NEAR(zh.Y + curve.T1 * std::sin(zh.Z * kDeg), 100, 1e-6);
}

// ---- The element at a chainage and the table behind it --------------------------------------------

TEST(FindElement, EndsGapsAndUnreadableElements) {
    CRoute route(nullptr);
    EXPECT_EQ(route.FindElementByChainage(0), -1);
    ROAD_ELEMENT e = Element(100, 0, 0);
    for (const double start : {0.0, 100.0, 250.0}) { // a gap from 200 to 250
        e.Mile = start;
        route.AddRecord(RK_SECTIONS, e);
    }
    const struct {
        double chainage;
        int index;
    } cases[] = {{-100, 0}, {50, 0}, {100.0005, 0}, {150, 1}, {225, -1}, {260, 2}, {1e6, 2}, {std::nan(""), -1}};
    for (const auto& c : cases)
        EXPECT_EQ(route.FindElementByChainage(c.chainage), c.index) << c.chainage;
    COORDINATE out;
    out.X = 5;
    EXPECT_EQ(route.ComputeCoordinate(&out, 0, 0, 225, 0), -1); // the gap
    EXPECT_EQ(double{out.X}, 0);

    route.GetContainer(RK_SECTIONS)->InsertAt(-1, nullptr);
    EXPECT_EQ(route.FindElementByChainage(50), -3);
    EXPECT_EQ(route.ComputeCoordinate(&out, 0, 0, 50, 0), -3);
}

TEST(ElementTable, FollowsTheStoredElements) {
    CRoute route(nullptr);
    route.AddRecord(RK_SECTIONS, Element(100, 0, 0));
    COORDINATE out;
    route.ComputeCoordinate(&out, 0, 0, 50, 0);
    EXPECT_NEAR(out.X, 50, 1e-12);

    ROAD_ELEMENT turned = Element(100, 0, 0);
    turned.Azimuth = 90;
    route.SetElement(0, -1, turned);
    route.ComputeCoordinate(&out, 0, 0, 50, 0);
    EXPECT_NEAR(out.Y, 50, 1e-12);

    // An image written in place for another version counts once the route takes that version.
    const ROAD_ELEMENT north = Element(100, 0, 0);
    char* image = static_cast<char*>(route.GetContainer(RK_SECTIONS)->GetAt(0));
    std::memcpy(image, &north, sizeof north);
    route.ScrambleRecord(image, RK_SECTIONS, 62);
    route.SetVersion(62);
    route.ComputeCoordinate(&out, 0, 0, 50, 0);
    EXPECT_NEAR(out.X, 50, 1e-12);

    // A route copied for a worker answers alike.
    CRoute copy(nullptr);
    copy.CopyFrom(route);
    COORDINATE copied;
    copy.ComputeCoordinate(&copied, 0, 0, 50, 0);
    EXPECT_EQ(double{copied.Y}, double{out.Y});
}

} // namespace
