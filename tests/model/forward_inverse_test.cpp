// The point at a chainage, offset and angle, and the chainage and offset of a point: small cases worked
// by hand, round trips on mixed routes, the failure codes, and the forward check's message.

#include "model/alignment.h"
#include "model/element_table.h"
#include "model/inverse.h"
#include "model/route.h"
#include "platform/ui_thread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/model/alignment_fixture.h"
#include "tests/support/message_recorder.h"

namespace {

using namespace ondrava;
using namespace ondrava::test;

constexpr int kWalking = 0x10; // any of the flags' bits 4 to 7

COORDINATE At(double x, double y) {
    COORDINATE point{};
    point.X = x;
    point.Y = y;
    return point;
}

// One element placed as given.
ROAD_ELEMENT Placed(double n, double e, double azimuth, double chainage, double length, double startRadius = 0,
                    double endRadius = 0) {
    ROAD_ELEMENT element = Element(length, startRadius, endRadius);
    element.N = n;
    element.E = e;
    element.Azimuth = azimuth;
    element.Mile = chainage;
    return element;
}

// A straight from (0, 0) due north, chainage 0 to `length`.
void AddNorthStraight(CRoute& route, double length = 100) {
    route.AddRecord(RK_SECTIONS, Placed(0, 0, 0, 0, length));
}

// ---- Forward: the cases worked by hand ---------------------------------------------------------

TEST(Forward, PointsOffsetsAnglesAndNames) {
    CRoute straight(nullptr);
    AddNorthStraight(straight);
    const struct {
        double chainage, offset, angle, x, y;
    } cases[] = {
        {100, 0, 0, 100, 0},        // the end
        {50, 5, 90, 50, 5},         // right
        {50, -5, 90, 50, -5},       // a negative offset goes left
        {50, 5, 270, 50, -5},       // left
        {50, -5, 270, 50, -5},      // still left
        {50, 5, -90, 50, -5},       // -90 is 270
        {50, 5, 450, 50, 5},        // 450 is 90
        {50, 0.0005, 90, 50, 0},    // too small to move
        {50, 10, 45, 50 + 10 / std::sqrt(2.0), 10 / std::sqrt(2.0)},
        {-10, 0, 0, -10, 0},        // before the start, back along the tangent
        {110, 0, 0, 110, 0},        // beyond the end, on along it
    };
    for (const auto& c : cases) {
        COORDINATE out;
        EXPECT_EQ(straight.ComputeCoordinate(&out, c.offset, c.angle, c.chainage, 0), 0);
        EXPECT_NEAR(out.X, c.x, 1e-12) << c.chainage << " " << c.offset << " " << c.angle;
        EXPECT_NEAR(out.Y, c.y, 1e-12) << c.chainage << " " << c.offset << " " << c.angle;
        EXPECT_EQ(double{out.Z}, 0);
    }

    // 10 m before a start of azimuth 45.
    CRoute diagonal(nullptr);
    diagonal.AddRecord(RK_SECTIONS, Placed(0, 0, 45, 0, 100));
    COORDINATE out;
    diagonal.ComputeCoordinate(&out, 0, 0, -10, 0);
    EXPECT_NEAR(out.X, -10 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(out.Y, -10 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(out.Z, 45, 1e-12);

    // A quarter of a right-hand circle of R = 100, then 10 m beyond its end.
    CRoute arc(nullptr);
    arc.AddRecord(RK_SECTIONS, Placed(0, 0, 0, 0, 50 * kPi, 100, 100));
    arc.ComputeCoordinate(&out, 0, 0, 157.0796, 0);
    EXPECT_NEAR(out.X, 100, 1e-4);
    EXPECT_NEAR(out.Y, 100, 1e-4);
    EXPECT_NEAR(out.Z, 90, 1e-4);
    arc.ComputeCoordinate(&out, 0, 0, 50 * kPi + 10, 0);
    EXPECT_NEAR(out.X, 100, 1e-9);
    EXPECT_NEAR(out.Y, 110, 1e-9);
    EXPECT_NEAR(out.Z, 90, 1e-9);
    EXPECT_EQ(NameOf(out.Name), "");
    arc.ComputeCoordinate(&out, 0, 0, 50 * kPi, 0);
    EXPECT_EQ(NameOf(out.Name), "ZD");

    // Names at element starts, within a millimetre.
    CRoute route(nullptr);
    AddMixedJdRoute(route, 0);
    const std::vector<ROAD_ELEMENT> elements = ElementsOf(route);
    ASSERT_EQ(NameOf(elements[2].Name), "HY");
    for (const double off : {0.0, 0.0009, -0.0009}) {
        route.ComputeCoordinate(&out, 0, 0, elements[2].Mile + off, 0);
        EXPECT_EQ(NameOf(out.Name), "HY") << off;
    }
    route.ComputeCoordinate(&out, 0, 0, elements[2].Mile + 0.0011, 0);
    EXPECT_EQ(NameOf(out.Name), "");
    route.ComputeCoordinate(&out, 0, 0, elements[0].Mile, 0);
    EXPECT_EQ(NameOf(out.Name), "QD");

    CRoute empty(nullptr);
    EXPECT_EQ(empty.ComputeCoordinate(&out, 0, 0, 0, 0), -1);
}

// ---- Inverse: the cases worked by hand ---------------------------------------------------------

TEST(Inverse, StraightPointsWindowsAndTheIterativeMethod) {
    for (const int flags : {0, kWalking}) {
        SCOPED_TRACE(flags);
        CRoute route(nullptr);
        AddNorthStraight(route, 300);
        route.flags = flags;
        const struct {
            double x, y, from, to;
            int index;
            double chainage, offset, angle;
        } cases[] = {
            {50, 5, -1e9, 1e9, 0, 50, 5, 90},
            {50, -5, -1e9, 1e9, 0, 50, -5, 270},
            {150, 5, 200, 100, 0, 150, 5, 90}, // a window given backwards
            {150, 5, 100, 200, 0, 150, 5, 90},
            {50, 5, 60, 100, -1, 0, 0, 0},     // the window leaves the point's chainage out
            {50, 5, 200, 100, -1, 0, 0, 0},
        };
        for (const auto& c : cases) {
            INVERSE_RESULT result;
            EXPECT_EQ(route.InverseComputePoint(&result, At(c.x, c.y), c.from, c.to, 0.001), c.index)
                << c.x << " " << c.y << " " << c.from << " " << c.to;
            double chainage = -7, offset = -7;
            EXPECT_EQ(route.ComputeChainageOffset(&chainage, &offset, At(c.x, c.y), c.from, c.to), c.index);
            if (c.index < 0) {
                EXPECT_EQ(chainage, -7);
                EXPECT_EQ(offset, -7);
                continue;
            }
            EXPECT_NEAR(result.Mile, c.chainage, 1e-12);
            EXPECT_NEAR(result.Offset, c.offset, 1e-12);
            EXPECT_EQ(result.Angle, c.angle);
            EXPECT_NEAR(chainage, c.chainage, 1e-12);
            EXPECT_NEAR(offset, c.offset, 1e-12);
        }
    }

    // The iterative method lands on a straight in one step from the nearest element start.
    CRoute route(nullptr);
    AddNorthStraight(route, 300);
    double chainage = 0, offset = 0;
    EXPECT_EQ(route.ComputeChainageOffsetIterative(250, -5, &chainage, &offset), 1);
    EXPECT_NEAR(chainage, 250, 1e-12);
    EXPECT_NEAR(offset, -5, 1e-12);
    CRoute empty(nullptr);
    EXPECT_EQ(empty.ComputeChainageOffsetIterative(250, -5, &chainage, &offset), 0);
    INVERSE_RESULT result;
    EXPECT_EQ(empty.InverseComputePoint(&result, At(1, 1), -1e9, 1e9, 0.001), -1);
}

TEST(Inverse, FootOnASpiralElement) {
    // Points set off square to the oracle's spiral, both sides, on tightening, loosening and S-shaped
    // spirals, also within the first millimetre (where the forward computation gives the start
    // point) and just outside either end (where the spiral runs on along its tangents); the foot
    // settles within 0.01 mm.
    const struct {
        double rs, re;
    } spirals[] = {{0, 500}, {500, 0}, {-300, -800}, {400, -400}};
    for (const auto& sp : spirals) {
        ROAD_ELEMENT element = Placed(1000, 2000, 75, 0, 120, sp.rs, sp.re);
        for (const double s : {-0.005, 0.0004, 0.5, 30.0, 60.0, 119.0, 120.005}) {
            for (const double o : {-20.0, -0.3, 0.3, 20.0}) {
                const OraclePoint q = CurveOracle(120, sp.rs, sp.re, s, 1000, 2000, 75);
                const double normal = (q.azimuth + 90) * kPi / 180;
                double along = 0, offset = 0;
                ProjectPointOnElement(element, q.x + o * std::cos(normal), q.y + o * std::sin(normal), &along,
                                      &offset, 0.001);
                EXPECT_NEAR(along, s, 1e-5) << sp.rs << " " << sp.re << " " << o;
                EXPECT_NEAR(offset, o, 1e-5) << sp.rs << " " << sp.re << " " << s;
            }
        }
    }
}

// ---- Failures that must not read as success ---------------------------------------------------

TEST(Inverse, AnUnreadableElementIsReportedAndLeavesTheOutputsAlone) {
    for (const int flags : {0, kWalking}) {
        CRoute route(nullptr);
        AddNorthStraight(route);
        route.GetContainer(RK_SECTIONS)->InsertAt(-1, nullptr);
        route.flags = flags;
        INVERSE_RESULT result;
        EXPECT_EQ(route.InverseComputePoint(&result, At(50, 5), -1e9, 1e9, 0.001), -3) << flags;
        EXPECT_EQ(route.InverseComputeOnElements(&result, At(50, 5), -1e9, 1e9, 0.001), -3) << flags;
        double chainage = -7, offset = -7;
        EXPECT_EQ(route.ComputeChainageOffset(&chainage, &offset, At(50, 5), -1e9, 1e9), -3) << flags;
        EXPECT_EQ(route.ComputeChainageOffsetIterative(50, 5, &chainage, &offset), -3) << flags;
        EXPECT_EQ(chainage, -7);
        EXPECT_EQ(offset, -7);
    }
}

TEST(Inverse, TheIterativeMethodThatDoesNotSettleFindsNothing) {
    // One right-hand arc of R = 100 and 500 m from (0, 0) heading north; (250, 100) lies 150 m beyond
    // the circle's quarter point, and the steps swing between two chainages.
    CRoute route(nullptr);
    route.AddRecord(RK_SECTIONS, Placed(0, 0, 0, 0, 500, 100, 100));
    double chainage = -7, offset = -7;
    EXPECT_EQ(route.ComputeChainageOffsetIterative(250, 100, &chainage, &offset), 0);
    EXPECT_EQ(chainage, -7);
    EXPECT_EQ(offset, -7);
    // A point the steps do reach on the same arc.
    EXPECT_EQ(route.ComputeChainageOffsetIterative(105, 100, &chainage, &offset), 1);
    EXPECT_NEAR(chainage, 50 * kPi, 1e-3);
    EXPECT_NEAR(offset, -5, 1e-3);
}

// ---- Round trips ------------------------------------------------------------------------------

// A straight, a spiral into an S-shaped spiral (400 to -400), a left arc, a spiral loosening to
// -1000, a spiral between the close radii 1000 and 999, an arc and a straight.
void AddSmoothElementRoute(CRoute& route) {
    route.alignmentMethod = 1;
    for (const ROAD_ELEMENT& e : {Element(200, 0, 0), Element(120, 0, 400), Element(160, 400, -400),
                                  Element(150, -400, -400), Element(100, -400, -1000), Element(200, 1000, 999),
                                  Element(100, 999, 999), Element(150, 0, 0)})
        route.AddRecord(RK_SECTIONS, e);
    ROAD_ELEMENT first;
    route.GetElement(&first, 0);
    first.N = 3000;
    first.E = -2000;
    first.Azimuth = 200;
    first.Mile = 10000;
    route.SetElement(0, -1, first);
    route.RecomputeElementStarts(0, 0);
}

struct RoundTripCase {
    double chainage, offset;
    double tolerance; // 1e-6 on straights and arcs; 1e-5 on spirals; 0.005 within 2 cm of a junction
    double curvature; // of the element, when it is a straight or an arc away from junctions; else -1
};

std::vector<RoundTripCase> RoundTripCases(const CRoute& route, unsigned seed) {
    const std::vector<ROAD_ELEMENT> elements = ElementsOf(route);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> along(route.GetStartChainage(), route.GetEndChainage());
    std::uniform_real_distribution<double> aside(-50, 50);
    std::vector<RoundTripCase> cases;
    for (int i = 0; i < 1000; ++i) {
        RoundTripCase c{along(random), aside(random), 1e-6, -1};
        for (const ROAD_ELEMENT& e : elements) {
            const bool holds = c.chainage >= e.Mile && c.chainage <= e.Mile + e.Length;
            const bool nearEnd =
                std::fabs(c.chainage - e.Mile) < 0.02 || std::fabs(c.chainage - e.Mile - e.Length) < 0.02;
            const char type = ElementType(e.StartRadius, e.EndRadius);
            if (holds && type == 'H') c.tolerance = std::max(c.tolerance, 1e-5);
            if (nearEnd) c.tolerance = 0.005;
            if (holds && type != 'H') c.curvature = type == 'Z' ? 0 : 1 / std::fabs(e.StartRadius);
        }
        if (c.tolerance > 1e-6) c.curvature = -1;
        cases.push_back(c);
    }
    return cases;
}

void ExpectRoundTrips(CRoute& route, unsigned seed) {
    for (const RoundTripCase& c : RoundTripCases(route, seed)) {
        COORDINATE point;
        ASSERT_GE(route.ComputeCoordinate(&point, c.offset, 90, c.chainage, 0.001), 0);
        for (const int flags : {0, kWalking}) {
            route.flags = flags;
            INVERSE_RESULT result;
            ASSERT_GE(route.InverseComputePoint(&result, point, -1e9, 1e9, 0.001), 0)
                << flags << " " << c.chainage << " " << c.offset;
            EXPECT_NEAR(result.Mile, c.chainage, c.tolerance) << flags << " " << c.offset;
            EXPECT_NEAR(result.Offset, c.offset, c.tolerance) << flags << " " << c.chainage;
            if (std::fabs(c.offset) > c.tolerance) {
                EXPECT_EQ(result.Angle, c.offset < 0 ? 270 : 90);
            }
            // The window round the true chainage finds the same.
            INVERSE_RESULT near;
            route.InverseComputePoint(&near, point, c.chainage + 200, c.chainage - 200, 0.001);
            EXPECT_NEAR(near.Mile, c.chainage, c.tolerance) << flags << " " << c.offset;
        }
        route.flags = 0;
        if (c.curvature < 0) continue;
        // The iterative method stops once a step falls below 1 mm; each step leaves |offset| × κ of
        // the error before it.
        double chainage = 0, offset = 0;
        ASSERT_EQ(route.ComputeChainageOffsetIterative(point.X, point.Y, &chainage, &offset), 1) << c.chainage;
        const double shrink = std::fabs(c.offset) * c.curvature;
        const double tolerance = 1e-6 + 0.001 * shrink / (1 - shrink);
        EXPECT_NEAR(chainage, c.chainage, tolerance) << c.offset;
        EXPECT_NEAR(offset, c.offset, tolerance) << c.chainage;
    }
}

TEST(RoundTrip, IntersectionPointRoute) {
    CRoute route(nullptr);
    AddMixedJdRoute(route, 0);
    ExpectRoundTrips(route, 11);
}

TEST(RoundTrip, ElementMethodRoute) {
    CRoute route(nullptr);
    AddSmoothElementRoute(route);
    ExpectRoundTrips(route, 12);
}

// ---- Points read back to a hundredth of a millimetre --------------------------------------------

// Elements laid out one after the other from (0, 0) heading north, from chainage 0.
void AddElementRoute(CRoute& route, std::initializer_list<ROAD_ELEMENT> elements) {
    route.alignmentMethod = 1;
    for (const ROAD_ELEMENT& e : elements)
        route.AddRecord(RK_SECTIONS, e);
    route.RecomputeElementStarts(0, 0);
}

// A switchback: spirals of 30 m into a left arc of R = 25 and out of it, 183° of turn in all.
void AddHairpinRoute(CRoute& route) {
    AddElementRoute(route, {Element(60, 0, 0), Element(30, 0, -25), Element(50, -25, -25),
                            Element(30, -25, 0), Element(60, 0, 0)});
}

// Arcs without spirals: a straight into R = 800, on into R = 300 the same way, reversing into
// R = -500, and a straight; the curvature jumps at every junction.
void AddArcsWithoutSpiralsRoute(CRoute& route) {
    AddElementRoute(route, {Element(100, 0, 0), Element(150, 800, 800), Element(100, 300, 300),
                            Element(100, -500, -500), Element(100, 0, 0)});
}

// A sharp bend without spirals: R = 30 over 40 m between two straights.
void AddSharpCurveRoute(CRoute& route) {
    AddElementRoute(route, {Element(60, 0, 0), Element(40, 30, 30), Element(60, 0, 0)});
}

// On every element seven points inside, and points 0.4, 2 and 6 mm either side of every junction and
// inside both route ends. Just past a junction where the curvature jumps, a point on the outer side
// of the bend lies nearer to the element before, run on along its own tangent or circle, than to its
// true foot; these points show along which line an element runs on.
std::vector<double> ReadBackChainages(const CRoute& route) {
    const std::vector<ROAD_ELEMENT> elements = ElementsOf(route);
    std::vector<double> chainages;
    for (const ROAD_ELEMENT& e : elements) {
        for (int k = 1; k < 8; ++k)
            chainages.push_back(e.Mile + e.Length * k / 8);
        for (const double d : {0.0004, 0.002, 0.006})
            chainages.insert(chainages.end(), {e.Mile - d, e.Mile + d});
    }
    const double end = route.GetEndChainage();
    for (const double d : {0.0004, 0.002, 0.006})
        chainages.push_back(end - d);
    // The walking method finds no point off the route's ends.
    std::erase_if(chainages, [&](double c) { return c < route.GetStartChainage(); });
    return chainages;
}

// The element that holds a chainage, and the one whose start lies nearest to a point.
std::size_t HoldingElement(const std::vector<ROAD_ELEMENT>& elements, double chainage) {
    std::size_t i = 0;
    while (i + 1 < elements.size() && chainage >= elements[i + 1].Mile)
        ++i;
    return i;
}

std::size_t NearestStart(const RouteOracle& oracle, const std::vector<ROAD_ELEMENT>& elements,
                         COORDINATE point) {
    std::size_t nearest = 0;
    double distance = 1e300;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const OraclePoint start = oracle.Start(i);
        const double d = std::hypot(point.X - start.x, point.Y - start.y);
        if (d < distance) {
            distance = d;
            nearest = i;
        }
    }
    return nearest;
}

// Points on the centre line and `offset` either side read back by both methods of InverseComputePoint
// within 0.01 mm of the oracle. The iterative method stops once a step falls below 1 mm; each step
// leaves s = |offset| × κ of the error before it, so it holds within 1 mm × max(1, s / (1 - s)).
void ExpectPointsReadBack(const char* name, CRoute& route, double offset) {
    constexpr double kLimit = 1e-5;
    const std::vector<ROAD_ELEMENT> elements = ElementsOf(route);
    double sharpest = 0;
    for (const ROAD_ELEMENT& e : elements)
        for (const double r : {e.StartRadius, e.EndRadius})
            if (std::fabs(r) >= kLengthTolerance) sharpest = std::max(sharpest, 1 / std::fabs(r));
    const double shrink = offset * sharpest;
    const double iterativeLimit = 1e-3 * std::max(1.0, shrink / (1 - shrink));
    const RouteOracle oracle(route);
    for (const double c : ReadBackChainages(route)) {
        for (const double o : {0.0, offset, -offset}) {
            const OraclePoint q = oracle.At(c);
            const double normal = (q.azimuth + 90) * kPi / 180;
            const COORDINATE point = At(q.x + o * std::cos(normal), q.y + o * std::sin(normal));
            for (const int flags : {0, kWalking}) {
                route.flags = flags;
                INVERSE_RESULT result;
                ASSERT_GE(route.InverseComputePoint(&result, point, -1e9, 1e9, 0.001), 0)
                    << name << " " << flags << " " << c << " " << o;
                EXPECT_NEAR(result.Mile, c, kLimit) << name << " " << flags << " " << o;
                EXPECT_NEAR(result.Offset, o, kLimit) << name << " " << flags << " " << c;
            }
            route.flags = 0;
            // The iterative method walks from the element start nearest the point; on a hairpin that
            // may lie on the other leg, which it then follows.
            if (NearestStart(oracle, elements, point) + 1 < HoldingElement(elements, c)) continue;
            double chainage = 0, found = 0;
            ASSERT_EQ(route.ComputeChainageOffsetIterative(point.X, point.Y, &chainage, &found), 1)
                << name << " " << c << " " << o;
            EXPECT_NEAR(chainage, c, iterativeLimit) << name << " " << o;
            EXPECT_NEAR(found, o, iterativeLimit) << name << " " << c;
        }
    }
}

TEST(Inverse, PointsReadBackToAHundredthOfAMillimetre) {
    const struct {
        const char* name;
        void (*add)(CRoute&);
        double offset;
    } routes[] = {
        {"intersection points", [](CRoute& route) { AddMixedJdRoute(route, 0); }, 7.5},
        {"element route", AddSmoothElementRoute, 7.5},
        {"hairpin", AddHairpinRoute, 7.5},
        {"arcs without spirals", AddArcsWithoutSpiralsRoute, 7.5},
        {"sharp curve", AddSharpCurveRoute, 20},
    };
    for (const auto& r : routes) {
        CRoute route(nullptr);
        r.add(route);
        ExpectPointsReadBack(r.name, route, r.offset);
    }
}

// ---- The search by extents gives what the plain walk gives --------------------------------------

// The pruned search gives what the plain walk gives, by both methods, in the window from-to;
// `sameIndex` also asks for the same element index. The route's flags are left at 0.
void ExpectPrunedAsPlainWalk(CRoute& route, const COORDINATE& point, double from, double to, bool sameIndex) {
    for (const int flags : {0, kWalking}) {
        route.flags = flags;
        INVERSE_RESULT pruned, plain;
        const int a = route.InverseComputePoint(&pruned, point, from, to, 0.001, ElementSearch::Pruned);
        const int b = route.InverseComputePoint(&plain, point, from, to, 0.001, ElementSearch::Exhaustive);
        ASSERT_EQ(a, b) << flags << " " << double{point.X} << " " << double{point.Y} << " " << from;
        if (sameIndex) {
            EXPECT_EQ(pruned.Index, plain.Index);
        }
        EXPECT_EQ(pruned.Mile, plain.Mile);
        EXPECT_EQ(pruned.Offset, plain.Offset);
        EXPECT_EQ(pruned.Angle, plain.Angle);
        EXPECT_EQ(pruned.Miss, plain.Miss);
    }
    route.flags = 0;
}

TEST(Inverse, PrunedSearchEqualsThePlainWalk) {
    CRoute jdRoute(nullptr), elementRoute(nullptr), kinked(nullptr), winding(nullptr);
    AddMixedJdRoute(jdRoute, 0);
    AddSmoothElementRoute(elementRoute);
    // Kinks, a short element and a gap: junction candidates and elements left out.
    kinked.AddRecord(RK_SECTIONS, Placed(0, 0, 0, 0, 100));
    kinked.AddRecord(RK_SECTIONS, Placed(100, 0, 30, 100, 0.001));
    kinked.AddRecord(RK_SECTIONS, Placed(100, 0, 60, 100.001, 80, 200, 200));
    kinked.AddRecord(RK_SECTIONS, Placed(140, 60, 90, 200, 100, 0, -300));
    // Tight random turns that wind back over themselves, so that many elements lie close to a point.
    std::mt19937 random(5);
    winding.alignmentMethod = 1;
    for (int i = 0; i < 80; ++i) {
        std::uniform_real_distribution<double> length(2, 40), radius(8, 60);
        const double r1 = (i % 3 == 0 ? 0 : 1) * radius(random) * (random() % 2 ? 1 : -1);
        const double r2 = i % 2 ? r1 : radius(random) * (random() % 2 ? 1 : -1);
        winding.AddRecord(RK_SECTIONS, Element(length(random), r1, r2));
    }
    winding.RecomputeElementStarts(0, 0);
    // An element so long that squared distances to it overflow.
    CRoute huge(nullptr);
    huge.AddRecord(RK_SECTIONS, Placed(0, 0, 0, 500, 100));
    huge.AddRecord(RK_SECTIONS, Placed(100, 0, 0, 600, 6e197, 0, -5e303));
    for (const int flags : {0, kWalking}) {
        huge.flags = flags;
        INVERSE_RESULT pruned, plain;
        EXPECT_EQ(huge.InverseComputePoint(&pruned, At(0, 0), 0, 1e66, 0.001, ElementSearch::Pruned), 0);
        EXPECT_EQ(huge.InverseComputePoint(&plain, At(0, 0), 0, 1e66, 0.001, ElementSearch::Exhaustive), 0);
        EXPECT_EQ(pruned.Mile, plain.Mile);
    }
    for (CRoute* route : {&jdRoute, &elementRoute, &kinked, &winding}) {
        const double start = route->GetStartChainage(), end = route->GetEndChainage();
        const double reach = route == &winding ? 30 : 400;
        std::uniform_real_distribution<double> along(start - 100, end + 100), aside(-reach, reach);
        const std::vector<ROAD_ELEMENT> elements = ElementsOf(*route);
        std::uniform_real_distribution<double> near(-2, 2);
        for (int i = 0; i < 1000; ++i) {
            // Half of the points close to element ends, where an element is nearly out of reach.
            COORDINATE point;
            const bool atEnd = i % 2 == 1;
            const double c = atEnd ? elements[random() % elements.size()].Mile + near(random) : along(random);
            route->ComputeCoordinate(&point, atEnd ? near(random) : aside(random),
                                     std::uniform_real_distribution<double>(0, 360)(random), c, 0.001);
            const double windows[][2] = {{-1e9, 1e9}, {c - 200, c + 200}, {c + 50, c - 30}, {end + 1, end + 500}};
            for (const auto& window : windows)
                ExpectPrunedAsPlainWalk(*route, point, window[0], window[1], true);
        }
    }
}

// A foot within 1 cm before an element that starts as the route starts lies before the route start:
// the walk meets it, and the next foot replaces it however far, so it bounds no pruning. Here a
// straight of 5 mm and one on from it, then two straights far aside, 49.5 and 19.5 beside the point
// behind the start: the nearer one holds it.
TEST(Inverse, FootBeforeTheStartBoundsNothing) {
    CRoute route(nullptr);
    route.AddRecord(RK_SECTIONS, Placed(0, 0, 0, 0, 0.005));
    route.AddRecord(RK_SECTIONS, Placed(0.005, 0, 0, 0.005, 100));
    route.AddRecord(RK_SECTIONS, Placed(-10, 50, 0, 200, 20));
    route.AddRecord(RK_SECTIONS, Placed(-10, 20, 0, 300, 20));
    const struct {
        const char* name;
        double x, y;
        int index;
        double chainage, offset;
    } cases[] = {
        {"foot before the start", -0.003, 0.5, 3, 309.997, -19.5},
        {"foot on the second element", 0.5, 0.5, 1, 0.5, 0.5},
    };
    for (const auto& c : cases) {
        for (const int flags : {0, kWalking}) {
            route.flags = flags;
            for (const ElementSearch search : {ElementSearch::Pruned, ElementSearch::Exhaustive}) {
                INVERSE_RESULT result;
                EXPECT_EQ(route.InverseComputePoint(&result, At(c.x, c.y), -1e9, 1e9, 0.001, search), c.index)
                    << c.name << " " << flags;
                EXPECT_NEAR(result.Mile, c.chainage, 1e-9) << c.name << " " << flags;
                EXPECT_NEAR(result.Offset, c.offset, 1e-9) << c.name << " " << flags;
            }
        }
    }
}

// The same on routes of 10 000 elements that turn round many times and come back near themselves,
// smooth, with kinks and with chainages broken, and on one that heads on, for points anywhere, near
// element ends and behind the route start.
TEST(Inverse, PrunedSearchEqualsThePlainWalkOnLongRoutes) {
    std::mt19937 random(17);
    CRoute smooth(nullptr), kinked(nullptr);
    smooth.alignmentMethod = 1;
    std::uniform_real_distribution<double> length(5, 60), radius(40, 400);
    for (int i = 0; i < 10000; ++i) {
        // Seven curves of ten to the left: the line drifts while it turns round.
        const double side = random() % 10 < 7 ? 1 : -1;
        const double r1 = (i % 3 == 0 ? 0 : side * radius(random));
        const double r2 = i % 2 ? r1 : side * radius(random);
        smooth.AddRecord(RK_SECTIONS, Element(length(random), r1, r2));
    }
    smooth.RecomputeElementStarts(0, 0);
    kinked.alignmentMethod = 1;
    for (const ROAD_ELEMENT& e : ElementsOf(smooth)) {
        ROAD_ELEMENT turned = e;
        if (kinked.GetRecordCount(RK_SECTIONS) % 37 == 36) turned.Azimuth = std::fmod(e.Azimuth + 5, 360.0);
        kinked.AddRecord(RK_SECTIONS, turned);
    }
    // Curves either way in turn on a road that heads on and never comes back: behind its start no
    // element but the first has a foot, so only the directions of the tangents pass elements over.
    CRoute onward(nullptr);
    onward.alignmentMethod = 1;
    std::uniform_real_distribution<double> gentle(300, 2000);
    for (int i = 0; i < 3000; ++i) {
        const double side = i / 3 % 2 ? 1 : -1;
        const double r = side * gentle(random);
        onward.AddRecord(RK_SECTIONS, i % 3 == 0 ? Element(length(random) * 3, 0, 0) : Element(length(random), r, r));
    }
    onward.RecomputeElementStarts(0, 0);
    // The first 3000 elements of the winding road with their chainages broken: steps within the
    // window tolerance, half of it and beyond it (where the walking method stops), and elements too
    // short for it to walk.
    CRoute broken(nullptr);
    broken.alignmentMethod = 1;
    double shift = 0;
    for (ROAD_ELEMENT e : ElementsOf(smooth)) {
        const int i = broken.GetRecordCount(RK_SECTIONS);
        if (i == 3000) break;
        shift += i % 40 == 39 ? 0.0004 : i % 97 == 96 ? 0.0007 : i % 613 == 612 ? 3.0 : 0.0;
        e.Mile += shift;
        if (i % 151 == 150) e.Length = 0.005;
        broken.AddRecord(RK_SECTIONS, e);
    }
    for (CRoute* route : {&smooth, &kinked, &onward, &broken}) {
        const std::vector<ROAD_ELEMENT> elements = ElementsOf(*route);
        const double start = route->GetStartChainage(), end = route->GetEndChainage();
        std::uniform_real_distribution<double> along(start, end), aside(-300, 300), near(-2, 2), back(0, 400);
        const double azimuth = elements[0].Azimuth * kPi / 180;
        for (int i = 0; i < 90; ++i) {
            COORDINATE point;
            double c = start;
            if (i % 3 == 0) { // behind the start, off its tangent either way
                route->ComputeCoordinate(&point, aside(random), 90, start, 0.001);
                const double b = back(random);
                point.X -= b * std::cos(azimuth);
                point.Y -= b * std::sin(azimuth);
            } else {
                const bool atEnd = i % 3 == 1;
                c = atEnd ? elements[random() % elements.size()].Mile + near(random) : along(random);
                route->ComputeCoordinate(&point, atEnd ? near(random) : aside(random), 90, c, 0.001);
            }
            const double windows[][2] = {{-1e9, 1e9}, {c - 200, c + 200}, {start - 500, start + 300}};
            for (const auto& window : windows)
                ExpectPrunedAsPlainWalk(*route, point, window[0], window[1], false);
        }
    }
}

// The pruning rests on this: every point of an element, and up to 1 cm beyond its ends, lies within
// `reach` of its middle.
TEST(ElementTable, ExtentsHoldTheWholeElement) {
    CRoute route(nullptr);
    route.alignmentMethod = 1;
    std::mt19937 random(8);
    std::uniform_real_distribution<double> length(0.5, 400), radius(30, 3000);
    for (int i = 0; i < 60; ++i) {
        const double r1 = i % 4 == 0 ? 0 : radius(random) * (random() % 2 ? 1 : -1);
        const double r2 = i % 4 == 1 ? r1 : i % 4 == 2 ? 0 : radius(random) * (random() % 2 ? 1 : -1);
        route.AddRecord(RK_SECTIONS, Element(length(random), r1, r2));
    }
    // Elements so short that the curve gives their start point for their middle.
    for (const double shortLength : {0.002, 0.0015, 0.0020000000949})
        route.AddRecord(RK_SECTIONS, Element(shortLength, 0, 0));
    route.AddRecord(RK_SECTIONS, Element(0.002, -40, -40));
    route.RecomputeElementStarts(0, 0);
    const std::vector<ROAD_ELEMENT> elements = ElementsOf(route);
    CElementTable table;
    table.Refresh(route);
    for (int i = 0; i < table.Count(); ++i) {
        const ElementShape& shape = table.Shape(i, 0.001);
        const ROAD_ELEMENT& e = elements[i];
        const OraclePoint end = CurveOracle(e.Length, e.StartRadius, e.EndRadius, e.Length, e.N, e.E, e.Azimuth);
        EXPECT_NEAR(shape.endX, end.x, 1e-6) << i;
        EXPECT_NEAR(shape.endY, end.y, 1e-6) << i;
        EXPECT_NEAR(AngleGap(shape.endAzimuth, end.azimuth), 0, 1e-7) << i;
        EXPECT_LE(shape.reach, (e.Length < 0.0021 ? e.Length : e.Length / 2) + 0.011) << i;
        double farthest = 0;
        for (int k = 0; k <= 100; ++k) {
            const double s = -0.01 + (e.Length + 0.02) * k / 100;
            const OraclePoint p = CurveOracle(e.Length, e.StartRadius, e.EndRadius, s, e.N, e.E, e.Azimuth);
            farthest = std::max(farthest, std::hypot(p.x - shape.midX, p.y - shape.midY));
        }
        EXPECT_LE(farthest, shape.reach) << i;
    }
}

// Passing elements over by their tangent directions rests on this: no element, nor any node of the
// tree above it, is said to hold no foot of a point where the foot on the element counts. Straights,
// arcs, spirals that turn either way and back through a straight direction, kinks, and points near
// and far.
TEST(ElementTable, DirectionsLetNoCountedFootPass) {
    CRoute smooth(nullptr), route(nullptr);
    smooth.alignmentMethod = 1;
    std::mt19937 random(23);
    std::uniform_real_distribution<double> length(0.5, 300), radius(15, 3000);
    auto anyRadius = [&] { return radius(random) * (random() % 2 ? 1 : -1); };
    for (int i = 0; i < 120; ++i) {
        const double r1 = i % 5 == 0 ? 0 : anyRadius();
        const double r2 = i % 5 == 1 ? r1 : i % 5 == 2 ? -r1 : i % 5 == 3 ? 0 : anyRadius();
        smooth.AddRecord(RK_SECTIONS, Element(length(random), r1, r2));
    }
    smooth.RecomputeElementStarts(0, 0);
    route.alignmentMethod = 1;
    std::vector<ROAD_ELEMENT> elements = ElementsOf(smooth);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i % 9 == 7) elements[i].Azimuth = std::fmod(elements[i].Azimuth + 40, 360.0); // kinks
        route.AddRecord(RK_SECTIONS, elements[i]);
    }
    CElementTable table;
    table.Refresh(route);
    const double start = route.GetStartChainage(), end = route.GetEndChainage();
    std::uniform_real_distribution<double> along(start - 200, end + 200), angle(0, 360);
    std::uniform_real_distribution<double> aside[] = {std::uniform_real_distribution<double>(-3, 3),
                                                      std::uniform_real_distribution<double>(-60, 60),
                                                      std::uniform_real_distribution<double>(-3000, 3000)};
    int counted = 0;
    for (int p = 0; p < 600; ++p) {
        COORDINATE point;
        route.ComputeCoordinate(&point, aside[p % 3](random), angle(random), along(random), 0.001);
        for (int i = 0; i < table.Count(); ++i) {
            const ElementFoot foot = FootOnElement(table, i, point.X, point.Y, 0.001);
            if (!foot.found || !(foot.along > -0.01 && foot.along < elements[i].Length + 0.01)) continue;
            ++counted;
            ASSERT_FALSE(HoldsNoFoot(table.ElementNode(i, 0.001), point.X, point.Y)) << i << " " << p;
            for (int level = 0; level < table.LevelCount(); ++level)
                ASSERT_FALSE(HoldsNoFoot(table.Node(level, i / CElementTable::NodeSpan(level), 0.001), point.X,
                                         point.Y))
                    << i << " " << p << " " << level;
        }
    }
    EXPECT_GT(counted, 600); // far points have feet on many elements, so the test is not empty
}

// ---- The walking method's forward check ------------------------------------------------------

TEST(Inverse, ForwardCheckMissIsShownOnTheUiThreadOnly) {
    // Three straights due north; the third starts 1 m east of the second's end. The point lies 1 mm
    // before the second's end, 5 m to the left; the check at chainage + 0.002 lands on the third.
    CRoute route(nullptr);
    route.AddRecord(RK_SECTIONS, Placed(0, 0, 0, 0, 100));
    route.AddRecord(RK_SECTIONS, Placed(100, 0, 0, 100, 100));
    route.AddRecord(RK_SECTIONS, Placed(200, 1, 0, 200, 100));
    route.flags = kWalking;
    const COORDINATE point = At(199.999, -5);
    // 200.001 lies within a millimetre of the third's start, so the check point is that start moved
    // 5 m left.
    const double miss = std::hypot(200 - 199.999, 1.0);

    MessageRecorder recorder;
    SetUiThread();
    INVERSE_RESULT result;
    EXPECT_EQ(route.InverseComputePoint(&result, point, -1e9, 1e9, 0.001), 1);
    EXPECT_NEAR(result.Mile, 199.999, 1e-9);
    EXPECT_NEAR(result.Offset, -5, 1e-9);
    EXPECT_EQ(result.Angle, 270);
    EXPECT_NEAR(result.Miss, miss, 1e-9);
    ASSERT_EQ(recorder.Texts().size(), 1u);
    EXPECT_EQ(recorder.Texts()[0], "反算超限    1.000");

    // On a worker nothing is shown; the miss comes back in the result.
    INVERSE_RESULT fromWorker{};
    std::thread worker([&] { route.InverseComputePoint(&fromWorker, point, -1e9, 1e9, 0.001); });
    worker.join();
    SetUiThread(std::thread::id());
    EXPECT_EQ(recorder.Texts().size(), 1u);
    EXPECT_EQ(fromWorker.Index, 1);
    EXPECT_NEAR(fromWorker.Miss, miss, 1e-9);

    // The per-element method makes no check.
    route.flags = 0;
    SetUiThread();
    EXPECT_EQ(route.InverseComputePoint(&result, point, -1e9, 1e9, 0.001), 1);
    SetUiThread(std::thread::id());
    EXPECT_EQ(recorder.Texts().size(), 1u);
    EXPECT_EQ(result.Miss, 0);
}

} // namespace
