// What the CAD import makes of picked entities, checked against values worked by hand: intersection
// points, line elements (arcs, bulges, spirals, reversed picks), tunnel template items on either side
// and the ground points of a measured cross section. CAD (x, y) is the program's (Y, X).

#include "model/alignment.h"
#include "model/route.h"
#include "tests/model/clothoid_oracle.h"
#include "tests/support/scripted_acad_link.h"
#include "views/cad_import_conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

constexpr double kQuarterLength = 5.0 * kPi; // a quarter circle of radius 10

// The quarter circle in CAD from (0, 0) to (10, 10) about (0, 10), counter-clockwise.
AcadEntity QuarterArc() {
    return CadArc(0, 0, 10, 10, 10);
}

// ---- Intersection points ----

struct JdCase {
    const char* name;
    std::vector<AcadEntity> picked;
    std::vector<std::string> names;
    std::vector<PlanePoint> points; // X north, Y east
};

TEST(CadImportJds, SegmentsJoinedEndToStartShareTheirPoint) {
    const JdCase cases[] = {
        {"two lines end to end",
         {CadLine(0, 0, 10, 0), CadLine(10, 0, 10, 5)},
         {"0", "1", "2"},
         {{0, 0}, {0, 10}, {5, 10}}},
        {"two lines with a gap",
         {CadLine(0, 0, 10, 0), CadLine(10.5, 0, 20, 0)},
         {"0", "1", "2", "3"},
         {{0, 0}, {0, 10}, {0, 10.5}, {0, 20}}},
        {"a start within 0.001 of the end before joins it",
         {CadLine(0, 0, 10, 0), CadLine(10.0009, 0.0009, 20, 0)},
         {"0", "1", "2"},
         {{0, 0}, {0, 10}, {0, 20}}},
        {"a polyline of four vertices",
         {CadPolyline({0, 0, 1, 0, 1, 1, 2, 1})},
         {"0", "1", "2", "3"},
         {{0, 0}, {0, 1}, {1, 1}, {1, 2}}},
        {"a polyline's odd last coordinate is no vertex",
         {CadPolyline({0, 0, 3, 4, 9})},
         {"0", "1"},
         {{0, 0}, {4, 3}}},
        {"a polyline of one vertex, an unknown type",
         {CadPolyline({1, 2}),
          [] {
              AcadEntity circle;
              circle.type = 8;
              return circle;
          }()},
         {},
         {}},
        {"a segment with a non-finite point is left out",
         {CadLine(0, 0, NAN, 1), CadPolyline({0, 0, INFINITY, 0, 5, 5}), CadLine(1, 1, 2, 2)},
         {"0", "1"},
         {{1, 1}, {2, 2}}},
    };
    for (const JdCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRoute route(nullptr);
        EXPECT_EQ(AddCadJdPoints(route, c.picked), static_cast<int>(c.points.size()));
        ASSERT_EQ(route.GetRecordCount(RK_JDS), static_cast<int>(c.points.size()));
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            JD_POINT jd{};
            ASSERT_EQ(route.GetRecord(RK_JDS, &jd, static_cast<int>(i)), 1);
            EXPECT_STREQ(jd.Name, c.names[i].c_str());
            const double n = jd.N, e = jd.E, radius = jd.Radius; // copied out of the packed record
            EXPECT_EQ(n, c.points[i].x);
            EXPECT_EQ(e, c.points[i].y);
            EXPECT_EQ(radius, 0.0);
        }
    }
}

TEST(CadImportJds, ReversingTakesOnlyTheLastPoints) {
    CRoute route(nullptr);
    AddCadJdPoints(route, {CadLine(0, 0, 1, 0)});
    AddCadJdPoints(route, {CadLine(5, 0, 6, 0), CadLine(6, 0, 7, 0)});
    ReverseLastJds(route, 3);
    std::vector<std::pair<std::string, double>> got;
    for (int i = 0; i < route.GetRecordCount(RK_JDS); ++i) {
        JD_POINT jd{};
        route.GetRecord(RK_JDS, &jd, i);
        const double e = jd.E;
        got.emplace_back(jd.Name, e);
    }
    EXPECT_EQ(
        got, (std::vector<std::pair<std::string, double>>{{"0", 0}, {"1", 1}, {"2", 7}, {"1", 6}, {"0", 5}}));
}

// ---- Line elements ----

struct ElementValues {
    double n, e, length, azimuth, startRadius, endRadius;
};

struct ElementCase {
    const char* name;
    std::vector<AcadEntity> picked;
    std::vector<ElementValues> elements;
};

void CheckElements(const ElementCase& c) {
    SCOPED_TRACE(c.name);
    CRoute route(nullptr);
    EXPECT_EQ(AddCadRoadElements(route, c.picked, 1e-6), static_cast<int>(c.elements.size()));
    ASSERT_EQ(route.GetRecordCount(RK_SECTIONS), static_cast<int>(c.elements.size()));
    for (std::size_t i = 0; i < c.elements.size(); ++i) {
        SCOPED_TRACE(i);
        ROAD_ELEMENT got{};
        ASSERT_EQ(route.GetElement(&got, static_cast<int>(i)), 1);
        const ElementValues& want = c.elements[i];
        EXPECT_NEAR(got.N, want.n, 1e-9);
        EXPECT_NEAR(got.E, want.e, 1e-9);
        EXPECT_NEAR(got.Length, want.length, 1e-9);
        // Azimuths near north may come out on either side of 0.
        EXPECT_NEAR(std::remainder(got.Azimuth - want.azimuth, 360.0), 0.0, 1e-9);
        EXPECT_NEAR(got.StartRadius, want.startRadius, 1e-9);
        EXPECT_NEAR(got.EndRadius, want.endRadius, 1e-9);
        const int entered = got.AzimuthEntered;
        EXPECT_EQ(entered, 1);
    }
}

TEST(CadImportElements, LinesArcsAndBulgesBecomeElementsOfTheProgramsTurningSense) {
    const double b = std::tan(22.5 * kPi / 180.0);
    const ElementCase cases[] = {
        {"a line north then east",
         {CadLine(0, 0, 0, 10), CadLine(0, 10, 10, 10)},
         {{0, 0, 10, 0, 0, 0}, {10, 0, 10, 90, 0, 0}}},
        // Counter-clockwise in CAD is a left turn: heading east, then north.
        {"a quarter circle as an arc", {QuarterArc()}, {{0, 0, kQuarterLength, 90, -10, -10}}},
        {"a quarter circle as a bulge",
         {CadPolyline({0, 0, 10, 10}, {b, 0})},
         {{0, 0, kQuarterLength, 90, -10, -10}}},
        {"a clockwise bulge turns right",
         {CadPolyline({10, 10, 0, 0}, {-b})},
         {{10, 10, kQuarterLength, 180, 10, 10}}},
        {"a two-vertex polyline without bulge is a straight",
         {CadPolyline({0, 0, 3, 4})},
         {{0, 0, 5, 36.86989764584402, 0, 0}}},
        // The road comes south along x = 10 and runs the arc clockwise from (10, 10) to (0, 0).
        {"the same arc picked reversed after an element",
         {CadLine(10, 20, 10, 10), QuarterArc()},
         {{20, 10, 10, 180, 0, 0}, {10, 10, kQuarterLength, 180, 10, 10}}},
        {"a line picked from its far end is turned",
         {CadLine(-10, 0, 0, 0), CadLine(10, 0, 0, 0)},
         {{0, -10, 10, 90, 0, 0}, {0, 0, 10, 90, 0, 0}}},
        // The first arc alone, the next entity starting at its CAD start: it was picked reversed.
        {"the first arc runs the other way when the next starts at its start",
         {QuarterArc(), CadLine(0, 0, -10, 0)},
         {{10, 10, kQuarterLength, 180, 10, 10}, {0, 0, 10, 270, 0, 0}}},
        // A reverse curve: the second arc's CAD end joins the first arc's end; the first keeps its way.
        {"a reverse curve keeps its first arc",
         {QuarterArc(), CadArc(20, 20, 10, 10, 10)},
         {{0, 0, kQuarterLength, 90, -10, -10}, {10, 10, kQuarterLength, 0, 10, 10}}},
        {"an arc of radius below 0.001 is a straight", {CadArc(0, 0, 0, 2, 0.0005)}, {{0, 0, 2, 0, 0, 0}}},
        // About (0, 10) from (0, 0) counter-clockwise to (-10, 10): three quarters, leaving east.
        {"an arc over half a circle runs the long way round its centre",
         {CadArc(0, 0, -10, 10, 10, {0, 10, 0})},
         {{0, 0, 3 * kQuarterLength, 90, -10, -10}}},
        {"an arc whose centre does not fit its ends is skipped",
         {CadArc(0, 0, 0, 30, 10), CadArc(0, 0, 10, 10, 10, {0, 10.002, 0}),
          CadArc(0, 0, 10, 10, 10, {NAN, 10, 0}), CadArc(0, 0, 10, 10, 10, {0, INFINITY, 0}),
          CadLine(0, 0, 0, 10)},
         {{0, 0, 10, 0, 0, 0}}},
        // The gap is no reason to walk the first arc back: the line lies nearer to its end.
        {"a line 2 cm after the first arc's end keeps the arc",
         {QuarterArc(), CadLine(10, 10.02, 10, 20)},
         {{0, 0, kQuarterLength, 90, -10, -10}, {10.02, 10, 9.98, 0, 0, 0}}},
        {"a first line picked from its far end is turned",
         {CadLine(10, 0, 0, 0), CadLine(10, 0, 10, 10)},
         {{0, 0, 10, 90, 0, 0}, {0, 10, 10, 0, 0, 0}}},
    };
    for (const ElementCase& c : cases)
        CheckElements(c);
}

TEST(CadImportElements, APolylineOfMoreVerticesIsASpiralBetweenItsNeighbours) {
    const double first = std::hypot(4, 0.1);
    const double spiralLength = first + std::hypot(4, 0.4);
    const double firstAzimuth = std::atan2(4, 0.1) * 180.0 / kPi; // the first chord: dY 4, dX 0.1
    // The arc from the spiral's end (8, 0.5) about (8, 20.5), radius 20, starting due east; a
    // clothoid from a straight to radius 20 turns by length / (2 × 20) radians, here to the left.
    const AcadEntity arc = CadArc(8, 0.5, 18, 20.5 - 20 * std::sin(kPi / 3), 20);
    const double arcLength = 20 * kPi / 6;
    const double setBack = 90 + spiralLength / 40 * 180 / kPi;
    const ElementCase cases[] = {
        {"a three-vertex polyline alone: from and to a straight",
         {CadPolyline({0, 0, 4, 0.1, 8, 0.5})},
         {{0, 0, spiralLength, firstAzimuth, 0, 0}}},
        {"the first element, a spiral, before an arc: ends at its radius, azimuth set back",
         {CadPolyline({0, 0, 4, 0.1, 8, 0.5}), arc},
         {{0, 0, spiralLength, setBack, 0, -20}, {0.5, 8, arcLength, 90, -20, -20}}},
        {"after an arc a spiral starts at its radius",
         {QuarterArc(), CadPolyline({10, 10, 10, 15, 10, 20})},
         {{0, 0, kQuarterLength, 90, -10, -10}, {10, 10, 10, 0, -10, 0}}},
        {"after a line it starts straight along it; not the first element, it is not set back",
         {CadLine(-8, 0, 0, 0), CadPolyline({0, 0, 4, 0.1, 8, 0.5}), arc},
         {{0, -8, 8, 90, 0, 0}, {0, 0, spiralLength, 90, 0, -20}, {0.5, 8, arcLength, 90, -20, -20}}},
        {"a spiral from a left curve does not end in a right one",
         {QuarterArc(), CadPolyline({10, 10, 10, 15, 10, 20}), CadArc(20, 30, 10, 20, 10)},
         {{0, 0, kQuarterLength, 90, -10, -10},
          {10, 10, 10, 0, -10, 0},
          {20, 10, kQuarterLength, 0, 10, 10}}},
    };
    for (const ElementCase& c : cases)
        CheckElements(c);
}

// A 100 m spiral out of a left curve of radius 200, picked as a polyline through the true clothoid's
// points 10 m apart: it leaves along the curve's end tangent and ends within a few centimetres of the
// clothoid's end (along its first chord it would end some 2.4 m off).
TEST(CadImportElements, ASpiralAfterACurveEndsWhereTheClothoidEnds) {
    // From (0, 0) east about the CAD centre (0, 200), turning left by 0.5 rad.
    const double turn = 0.5;
    const AcadEntity arc = CadArc(0, 0, 200 * std::sin(turn), 200 - 200 * std::cos(turn), 200, {0, 200, 0});
    const double n0 = 200 - 200 * std::cos(turn), e0 = 200 * std::sin(turn), azimuth0 = 90 - turn * 180 / kPi;
    std::vector<double> xy;
    for (int i = 0; i <= 10; ++i) {
        const OraclePoint p = CurveOracle(100, -200, 0, 10.0 * i, n0, e0, azimuth0);
        xy.insert(xy.end(), {p.y, p.x});
    }
    const OraclePoint trueEnd = CurveOracle(100, -200, 0, 100, n0, e0, azimuth0);

    CRoute route(nullptr);
    ASSERT_EQ(AddCadRoadElements(route, {arc, CadPolyline(xy)}, 1e-9), 2);
    ROAD_ELEMENT spiral{};
    ASSERT_EQ(route.GetElement(&spiral, 1), 1);
    EXPECT_NEAR(spiral.Azimuth, azimuth0, 1e-9);
    EXPECT_NEAR(spiral.StartRadius, -200, 1e-9);
    COORDINATE end{};
    ComputeElementPoint(&end, spiral, spiral.Length, 1e-9);
    EXPECT_LT(std::hypot(end.X - trueEnd.x, end.Y - trueEnd.y), 0.03);
}

// After the rebuild the line 2 cm past the first arc starts at the arc's end, the arc where it was.
TEST(CadImportElements, ASmallGapAfterTheFirstArcLeavesTheRouteInPlace) {
    CRoute route(nullptr);
    ASSERT_EQ(AddCadRoadElements(route, {QuarterArc(), CadLine(10, 10.02, 10, 20)}, 1e-6), 2);
    ASSERT_EQ(route.RecomputeElementStarts(1e-6, 0), 1);
    ROAD_ELEMENT arc{}, line{};
    route.GetElement(&arc, 0);
    route.GetElement(&line, 1);
    EXPECT_NEAR(arc.N, 0, 1e-9);
    EXPECT_NEAR(arc.E, 0, 1e-9);
    EXPECT_NEAR(line.N, 10, 1e-9);
    EXPECT_NEAR(line.E, 10, 1e-9);
}

// ---- Tunnel template items ----

TEST(CadImportItems, EachSideTakesItsSignAndArcsRunFromTheCrown) {
    const double b = std::tan(22.5 * kPi / 180.0);
    const std::vector<AcadEntity> picked = {CadLine(0, 0, 1, 2), QuarterArc(),
                                            CadPolyline({0, 0, 10, 10}, {b})};
    const struct {
        const char* name;
        int side;
        std::vector<MODEL_ITEM> items;
    } cases[] = {
        {"left: every radius negative, a straight -1e9",
         1,
         {{2, 1, -1e9, 0}, {10, 10, -10, 0}, {10, 10, -10, 0}}},
        {"right: the arc's dx and dy negated", 2, {{2, 1, 1e9, 0}, {-10, -10, 10, 0}, {10, 10, 10, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRoute route(nullptr);
        TUNNEL_MODEL model{};
        route.AddRecord(RK_TUNNEL_MODELS, model);
        EXPECT_EQ(AddCadModelItems(route, 0, c.side, picked), 3);
        ASSERT_EQ(route.GetRecordCount(RK_MODEL_ITEMS, 0), 3);
        for (int i = 0; i < 3; ++i) {
            MODEL_ITEM got{};
            route.GetRecord(RK_MODEL_ITEMS, &got, i, 0);
            const MODEL_ITEM& want = c.items[static_cast<std::size_t>(i)];
            EXPECT_NEAR(got.dx, want.dx, 1e-12) << i;
            EXPECT_NEAR(got.dy, want.dy, 1e-12) << i;
            EXPECT_NEAR(got.radius, want.radius, 1e-9) << i;
            EXPECT_EQ(got.angle, 0.0) << i;
        }
    }
}

TEST(CadImportItems, DeletingAndReversingKeepTheOtherSideAndTheItemsBefore) {
    CRoute route(nullptr);
    route.AddRecord(RK_TUNNEL_MODELS, TUNNEL_MODEL{});
    route.AddRecord(RK_MODEL_ITEMS, MODEL_ITEM{1, 2, -5, 0}, 0);
    route.AddRecord(RK_MODEL_ITEMS, MODEL_ITEM{3, 4, 7, 0}, 0);
    AddCadModelItems(route, 0, 1, {CadPolyline({0, 0, 1, 0, 1, 3})});
    route.OrderModelItemsBySide(0);
    ReverseLastSideModelItems(route, 0, 1, 2);
    auto items = [&] {
        std::vector<std::vector<double>> all;
        for (int i = 0; i < route.GetRecordCount(RK_MODEL_ITEMS, 0); ++i) {
            MODEL_ITEM item{};
            route.GetRecord(RK_MODEL_ITEMS, &item, i, 0);
            all.push_back({item.dx, item.dy, item.radius});
        }
        return all;
    };
    // Picked: (dx 0, dy 1) then (3, 0); walked back: (-3, 0) then (0, -1).
    EXPECT_EQ(items(),
              (std::vector<std::vector<double>>{{1, 2, -5}, {-3, -0.0, -1e9}, {-0.0, -1, -1e9}, {3, 4, 7}}));
    EXPECT_EQ(DeleteSideModelItems(route, 0, 1), 3);
    EXPECT_EQ(items(), (std::vector<std::vector<double>>{{3, 4, 7}}));
    EXPECT_EQ(DeleteSideModelItems(route, 0, 2), 1);
}

// ---- Ground points ----

TEST(CadImportGround, TheVerticalRatioIsANumberAboveZero) {
    const std::pair<const char*, double> cases[] = {{"", 1.0},    {"0", 1.0},   {"-2", 1.0},
                                                    {"abc", 1.0}, {"2.5", 2.5}, {" 5", 5.0}};
    for (const auto& [answer, ratio] : cases)
        EXPECT_EQ(CadVerticalRatio(answer), ratio) << answer;
    EXPECT_EQ(CadBaseElevation("", 102.5), 102.5);
    EXPECT_EQ(CadBaseElevation("  ", 102.5), 102.5);
    EXPECT_EQ(CadBaseElevation("98.25", 102.5), 98.25);
}

TEST(CadImportGround, PointsLieAboveTheBaseByTheirHeightOverTheRatio) {
    const struct {
        const char* name;
        std::vector<AcadEntity> picked;
        double ratio;
        std::vector<std::pair<double, double>> points; // offset, elevation
    } cases[] = {
        // Base (0, 50) at 100: y 60 is 10 drawing units up, 5 m at ratio 2.
        {"ratio 2", {CadLine(3, 60, -4, 44)}, 2, {{-4, 97}, {3, 105}}},
        {"ratio 0 is read as 1", {CadLine(3, 60, -4, 44)}, 0, {{-4, 94}, {3, 110}}},
        {"sorted by offset, a repeated point dropped",
         {CadPolyline({5, 50, 0, 51, -5, 50}), CadLine(0, 51, 0.0005, 51.0005)},
         1,
         {{-5, 100}, {0, 101}, {5, 100}}},
        {"dropped against any earlier point within 0.001",
         {CadPolyline({0, 50, 0.0004, 52, 0.0008, 50.0002})},
         1,
         {{0, 100}, {0.0004, 102}}},
        {"non-finite vertices and arcs give none", {CadPolyline({NAN, 1, 1, INFINITY}), QuarterArc()}, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CadGroundPoint> got = CadGroundPoints(c.picked, AcadPoint{0, 50, 0}, 100, c.ratio);
        ASSERT_EQ(got.size(), c.points.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].offset, c.points[i].first, 1e-12) << i;
            EXPECT_NEAR(got[i].elevation, c.points[i].second, 1e-9) << i;
        }
    }
}

} // namespace
