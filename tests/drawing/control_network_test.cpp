// The control network figure: the arrow head of a direction worked by hand, the point symbols and
// names, what is green on which page, the figure of each page, what is left out of damaged or empty
// networks, cancelling, and a build from the snapshot of an adjusted store while the store changes.

#include "drawing/control_network.h"

#include "adjust/plane_network.h"
#include "tests/adjust/network_fixture.h"
#include "tests/drawing/drawing_fixture.h"
#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

constexpr int kGreen = 0x00FF00;
constexpr int kMagenta = 0xFF00FF;
constexpr int kCyan = 0xFFFF00;
constexpr double kMissing = 1e30;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

bool Near(double a, double b) {
    return std::fabs(a - b) < 1e-9;
}

// A prepared network copy of named points at (X, Y), the first `known` of them known.
ControlNetworkCopy Network(const std::vector<std::pair<std::string, std::pair<double, double>>>& points, int known) {
    ControlNetworkCopy net;
    net.present = true;
    net.prepared = true;
    net.knownCount = known;
    for (const auto& [name, xy] : points) {
        net.names.push_back(name);
        net.xy.push_back(xy.first);
        net.xy.push_back(xy.second);
    }
    net.setStarts = {0};
    return net;
}

void AddSet(ControlNetworkCopy& net, int station, const std::vector<int>& targets) {
    net.setStations.push_back(station);
    net.directionTargets.insert(net.directionTargets.end(), targets.begin(), targets.end());
    net.setStarts.push_back(static_cast<int>(net.directionTargets.size()));
}

void AddDistance(ControlNetworkCopy& net, int from, int to) {
    net.distanceFrom.push_back(from);
    net.distanceTo.push_back(to);
}

struct Drawn {
    GraphSnapshot snapshot;
    CGraphData out;
    int result = -99;
    Drawn(const ControlNetworkCopy& net, int mode, int index = 0, CancelToken token = CancelToken()) {
        snapshot.mode = mode;
        snapshot.network = net;
        GraphBuild build{snapshot, out, token};
        result = DrawControlNetwork(build, mode, index);
    }
    std::vector<const CGraphData::CGraphLine*> Lines(int layer) const {
        std::vector<const CGraphData::CGraphLine*> found;
        for (const auto& line : out.lines)
            if (line->layer == layer) found.push_back(line.get());
        return found;
    }
    int CountColour(int colour) const {
        int n = 0;
        for (const auto& e : out.lines)
            n += e->colour == colour;
        for (const auto& e : out.circles)
            n += e->colour == colour;
        for (const auto& e : out.texts)
            n += e->colour == colour;
        for (const auto& e : out.plines)
            n += e->colour == colour;
        return n;
    }
};

struct Segment {
    double x1, y1, x2, y2;
    int colour, width;
};

void ExpectLines(const std::vector<const CGraphData::CGraphLine*>& lines, const std::vector<Segment>& expected,
                 const std::string& what) {
    ASSERT_EQ(lines.size(), expected.size()) << what;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& l = *lines[i];
        const Segment& e = expected[i];
        EXPECT_TRUE(Near(l.x1, e.x1) && Near(l.y1, e.y1) && Near(l.x2, e.x2) && Near(l.y2, e.y2))
            << what << " " << i << ": (" << l.x1 << ", " << l.y1 << ")-(" << l.x2 << ", " << l.y2 << ")";
        EXPECT_EQ(l.colour, e.colour) << what << " " << i;
        EXPECT_EQ(l.penWidth, e.width) << what << " " << i;
        EXPECT_EQ(l.penStyle, 0) << what << " " << i;
        EXPECT_EQ(l.tag, 1) << what << " " << i;
    }
}

TEST(ControlNetworkFigure, DirectionArrowHeadAsWorkedByHand) {
    // From (0, 0) to 300 m north: the tip a third of the way up at 100, strokes of 10 back at 180 ± 30
    // degrees: 10 sin 30 = 5 across, 100 - 10 cos 30 = 91.3397 up.
    const double back = 100.0 - 10.0 * std::sqrt(3.0) / 2.0;
    const struct {
        const char* name;
        int type;
        int known;
        std::vector<Segment> expected;
    } cases[] = {
        {"new points", 0, 0, {{0, 0, 0, 300, kMagenta, 1}, {0, 100, -5, back, kMagenta, 1}, {0, 100, 5, back, kMagenta, 1}}},
        {"known points", 1, 2, {{0, 0, 0, 300, 0, 2}, {0, 100, -5, back, 0, 1}, {0, 100, 5, back, 0, 1}}},
        {"traverse: no arrow head", 5, 0, {{0, 0, 0, 300, kMagenta, 1}}},
    };
    for (const auto& c : cases) {
        ControlNetworkCopy net = Network({{"A", {0, 0}}, {"B", {300, 0}}}, c.known);
        net.observationType = c.type;
        AddSet(net, 0, {1});
        Drawn d(net, DM_NET_TRIANGLES);
        EXPECT_EQ(d.result, 0) << c.name;
        ExpectLines(d.Lines(24), c.expected, c.name);
    }
}

TEST(ControlNetworkFigure, PointSymbolsAndNames) {
    const struct {
        const char* name;
        double x, y;
        bool known;
        bool drawn;
    } cases[] = {
        {"known", 100, 200, true, true},
        {"new", 100, 200, false, true},
        {"X not determined", kMissing, 200, false, false},
        {"Y not determined", 100, 1e29, false, false},
        {"known without coordinates", kMissing, kMissing, true, false},
        {"not a number", kNaN, 200, false, false},
        {"infinite", 100, -kInfinity, false, false},
    };
    for (const auto& c : cases) {
        ControlNetworkCopy net = Network({{"P7", {c.x, c.y}}}, c.known ? 1 : 0);
        Drawn d(net, DM_NET_STATIONS);
        EXPECT_EQ(d.result, 0);
        if (!c.drawn) {
            EXPECT_EQ(d.out.EntityCount(), 0) << c.name;
            continue;
        }
        // Drawn at (Y, X); the name up right of it, 40 by 20 pixels.
        ASSERT_EQ(d.out.circles.size(), 1u) << c.name;
        const auto& circle = *d.out.circles[0];
        EXPECT_TRUE(Near(circle.cx, 200) && Near(circle.cy, 100)) << c.name;
        EXPECT_EQ(circle.r, c.known ? 0.2 : 10.0) << c.name;
        EXPECT_EQ(circle.tag, c.known ? 2 : 1) << c.name;
        EXPECT_EQ(circle.layer, 18) << c.name;
        ASSERT_EQ(d.out.texts.size(), 1u) << c.name;
        const auto& name = *d.out.texts[0];
        EXPECT_EQ(name.text, "P7");
        EXPECT_TRUE(Near(name.x, 220) && Near(name.y, 80)) << c.name;
        EXPECT_TRUE(name.height == 40.0f && name.charWidth == 20.0f && name.fixedSize != 0 && name.angle == 0.0);
        EXPECT_TRUE(name.tag == 1 && name.layer == 18 && name.colour == 0) << c.name;
        // A known point's square of side 20, tag 2.
        const auto square = d.Lines(18);
        ASSERT_EQ(square.size(), c.known ? 4u : 0u) << c.name;
        const double corners[5][2] = {{190, 90}, {190, 110}, {210, 110}, {210, 90}, {190, 90}};
        for (std::size_t k = 0; k < square.size(); ++k) {
            EXPECT_TRUE(Near(square[k]->x1, corners[k][0]) && Near(square[k]->y1, corners[k][1]) &&
                        Near(square[k]->x2, corners[k + 1][0]) && Near(square[k]->y2, corners[k + 1][1]))
                << c.name << " side " << k;
            EXPECT_TRUE(square[k]->tag == 2 && square[k]->penWidth == 1 && square[k]->colour == 0);
        }
    }
}

// K1 (0, 0) and K2 (0, 600) known; P at (300, 300); Q without coordinates. Drawn: K1 at (0, 0), K2 at
// (600, 0), P at (300, 300).
ControlNetworkCopy FourPoints() {
    ControlNetworkCopy net = Network({{"K1", {0, 0}}, {"K2", {0, 600}}, {"P", {300, 300}}, {"Q", {kMissing, kMissing}}}, 2);
    AddSet(net, 0, {1, 2});
    AddSet(net, 2, {0, 1, 3});
    AddSet(net, 1, {2});
    AddDistance(net, 0, 1);
    AddDistance(net, 2, 0);
    AddDistance(net, 1, 2);
    AddDistance(net, 2, 3);
    net.azimuthFrom = {0};
    net.azimuthTo = {2};
    net.hasStation = true;
    net.stationName = "P";
    return net;
}

TEST(ControlNetworkFigure, OnlyTheStationsPageShowsTheCurrentStationInGreen) {
    ControlNetworkCopy net = FourPoints();
    const Drawn stations(net, DM_NET_STATIONS);
    EXPECT_EQ(stations.result, 0);
    // P's circle and name, its two sights with coordinates, their four strokes, the distance from P
    // to K1; not the one from K2 to P, nor anything towards Q.
    EXPECT_EQ(stations.CountColour(kGreen), 9);
    const auto distances = stations.Lines(23);
    ExpectLines(distances,
                {{0, 0, 600, 0, 0, 2}, {300, 300, 0, 0, kGreen, 2}, {600, 0, 300, 300, kMagenta, 1}},
                "distances");
    // The sets of K1 and K2 as usual; P's sights drawn first in green, only its heads at the end.
    const auto directions = stations.Lines(24);
    ASSERT_EQ(directions.size(), 2u + 6u + 3u + 4u);
    ExpectLines({directions[0], directions[1]}, {{300, 300, 0, 0, kGreen, 2}, {300, 300, 600, 0, kGreen, 2}},
                "P's sights");
    ExpectLines({directions[2], directions[5]}, {{0, 0, 600, 0, 0, 2}, {0, 0, 300, 300, kMagenta, 1}}, "K1's set");
    for (std::size_t k = 11; k < directions.size(); ++k)
        EXPECT_TRUE(directions[k]->colour == kGreen && directions[k]->penWidth == 1) << k;

    ControlNetworkCopy withoutAzimuths = net;
    withoutAzimuths.azimuthFrom.clear();
    for (int mode = DM_NET_AZIMUTHS; mode <= DM_NET_LEVEL_CLOSURES; ++mode) {
        const Drawn other(withoutAzimuths, mode);
        EXPECT_EQ(other.CountColour(kGreen), 0) << "mode " << mode;
        // P's set comes last, as any other: lines with their heads.
        const auto lines = other.Lines(24);
        ASSERT_GE(lines.size(), 6u) << mode;
        ExpectLines({lines[lines.size() - 6]}, {{300, 300, 0, 0, kMagenta, 1}}, "P's first sight");
    }
    // No station selected: nothing green.
    net.stationName = "Z";
    EXPECT_EQ(Drawn(net, DM_NET_STATIONS).CountColour(kGreen), 0);
}

TEST(ControlNetworkFigure, EachPageDrawsItsRoute) {
    ControlNetworkCopy base = FourPoints();
    base.hasStation = false;
    const struct {
        const char* name;
        int mode;
        std::vector<std::vector<int>> routes;
        std::vector<std::string> heightNames;
        int index;
        std::vector<double> vertices; // x, y of each
    } cases[] = {
        {"traverse", DM_NET_TRAVERSES, {{2}, {0, 2, 1}}, {}, 1, {0, 0, 300, 300, 600, 0}},
        {"traverse past the list", DM_NET_TRAVERSES, {{0, 2, 1}}, {}, 1, {}},
        {"negative index", DM_NET_TRAVERSES, {{0, 2, 1}}, {}, -1, {}},
        {"triangle closed", DM_NET_TRIANGLES, {{0, 1, 2}}, {}, 0, {0, 0, 600, 0, 300, 300, 0, 0}},
        {"azimuth route without Q", DM_NET_AZIMUTH_CLOSURES, {{1, 2, 3}}, {}, 0, {600, 0, 300, 300}},
        {"empty route", DM_NET_AZIMUTH_CLOSURES, {{}}, {}, 0, {}},
        {"a route of one point", DM_NET_AZIMUTH_CLOSURES, {{1, 3, 7}}, {}, 0, {}},
        // The height engine's numbers by name: Z has no plane point, 9 no name.
        {"level closure", DM_NET_LEVEL_CLOSURES, {{1, 2, 0, 9, 3}}, {"Z", "P", "K1", "K2"}, 0, {300, 300, 0, 0, 600, 0}},
    };
    const int plainLines = static_cast<int>(Drawn(base, DM_NET_TRAVERSES, 0).out.lines.size());
    for (const auto& c : cases) {
        ControlNetworkCopy net = base;
        net.routes = c.routes;
        net.heightNames = c.heightNames;
        Drawn d(net, c.mode, c.index);
        EXPECT_EQ(d.result, 0) << c.name;
        // Points and observations as on every page.
        EXPECT_EQ(static_cast<int>(d.out.lines.size()), plainLines) << c.name;
        EXPECT_EQ(d.out.circles.size(), 3u) << c.name;
        EXPECT_EQ(d.out.texts.size(), 3u) << c.name;
        if (c.vertices.empty()) {
            EXPECT_TRUE(d.out.plines.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(d.out.plines.size(), 1u) << c.name;
        const auto& pline = *d.out.plines[0];
        EXPECT_TRUE(pline.colour == kCyan && pline.penWidth == 2 && pline.layer == 1 && pline.tag == 1) << c.name;
        ASSERT_EQ(pline.vertices.size(), c.vertices.size() / 2 * 3) << c.name;
        for (std::size_t v = 0; v < c.vertices.size() / 2; ++v)
            EXPECT_TRUE(Near(pline.vertices[3 * v], c.vertices[2 * v]) && Near(pline.vertices[3 * v + 1], c.vertices[2 * v + 1]))
                << c.name << " vertex " << v;
    }
}

TEST(ControlNetworkFigure, ObservedAzimuthsWithHeadsAtTheirMiddle) {
    ControlNetworkCopy net = FourPoints();
    net.hasStation = false;
    net.azimuthFrom = {0, 0, 2};
    net.azimuthTo = {2, 3, 1};
    const Drawn d(net, DM_NET_AZIMUTHS);
    // K1 -> P (none to Q), P -> K2.
    ExpectLines(d.Lines(25), {{0, 0, 300, 300, kCyan, 2}, {300, 300, 600, 0, kCyan, 2}}, "azimuths");
    // Heads at the middles, strokes back along the azimuth from the second point to the first: 225 and
    // 315 degrees, each ± 30.
    const auto lines = d.Lines(24);
    ASSERT_GE(lines.size(), 4u);
    auto stroke = [](double x, double y, double azimuth) {
        const double a = azimuth * kDeg;
        return Segment{x, y, x + 10 * std::sin(a), y + 10 * std::cos(a), kCyan, 2};
    };
    ExpectLines(std::vector<const CGraphData::CGraphLine*>(lines.end() - 4, lines.end()),
                {stroke(150, 150, 255), stroke(150, 150, 195), stroke(450, 150, 345), stroke(450, 150, 285)}, "heads");
    EXPECT_TRUE(Drawn(net, DM_NET_STATIONS).Lines(25).empty());
}

TEST(ControlNetworkFigure, WhatIsNotDrawn) {
    auto points = [](const Drawn& d) { return d.out.circles.size(); };
    {
        ControlNetworkCopy net = FourPoints();
        net.observationType = 2;
        EXPECT_EQ(Drawn(net, DM_NET_STATIONS).out.EntityCount(), 0) << "height differences only";
    }
    EXPECT_EQ(Drawn(ControlNetworkCopy{}, DM_NET_STATIONS).out.EntityCount(), 0) << "no network";
    {
        ControlNetworkCopy net = FourPoints();
        net.prepared = false;
        const Drawn d(net, DM_NET_STATIONS);
        EXPECT_EQ(points(d), 3u) << "unprepared: the points alone";
        EXPECT_TRUE(d.Lines(23).empty() && d.Lines(24).empty());
    }
    {
        // Numbers outside every table, sets whose starts run backwards or past the directions, lists of
        // different lengths: the points are drawn, no line to a point that is not there.
        ControlNetworkCopy net = FourPoints();
        net.setStations = {0, 9, -1, 2, 2};
        net.setStarts = {0, 5, 2, -4, 1000};
        net.directionTargets = {1, -3, 77, 2, 1};
        net.distanceFrom = {0, -1, 2};
        net.distanceTo = {1, 0};
        net.azimuthFrom = {0};
        net.azimuthTo = {};
        net.knownCount = 100;
        for (int mode = DM_NET_STATIONS; mode <= DM_NET_LEVEL_CLOSURES; ++mode) {
            const Drawn d(net, mode);
            EXPECT_EQ(d.result, 0);
            EXPECT_EQ(points(d), 3u);
            for (const auto& line : d.out.lines)
                EXPECT_TRUE(std::isfinite(line->x1) && std::isfinite(line->y2) && std::fabs(line->x2) < 1e4);
        }
    }
    {
        // Names without coordinates: an engine named but never sized.
        ControlNetworkCopy net = FourPoints();
        net.xy.clear();
        EXPECT_EQ(Drawn(net, DM_NET_STATIONS).out.EntityCount(), 0) << "no coordinates";
    }
}

TEST(ControlNetworkFigure, CancelledBeforeTheFirstPoint) {
    std::atomic<std::uint64_t> latest{2};
    const Drawn d(FourPoints(), DM_NET_STATIONS, 0, CancelToken(&latest, 1, nullptr));
    EXPECT_EQ(d.result, 1);
    EXPECT_EQ(d.out.EntityCount(), 0);
}

NET_OBSERVATION Sight(std::string_view target, double direction, double distance, double dh) {
    NET_OBSERVATION obs{};
    SetName(obs.Target, target);
    obs.Direction = direction;
    obs.Distance = distance;
    obs.VerticalOrHeight = dh;
    obs.TargetHeight = 0.0;
    return obs;
}

void Station(CPlaneNetwork& net, std::string_view name, const std::vector<NET_OBSERVATION>& sights) {
    NET_STATION station{};
    SetName(station.Name, name);
    const int index = net.AddStation(station);
    for (const NET_OBSERVATION& sight : sights)
        net.AddObservation(sight, index);
}

// K1 (1000, 1000) and K2 (1500, 1000) known, P at (1000, 1500): distances and height differences
// (type 3) around the triangle, adjusted in both engines.
void AdjustedTriangle(CPlaneNetwork& net) {
    net.Settings().observationType = 3;
    net.AddRecord(Known("K1", 1000, 1000, 10), -1);
    net.AddRecord(Known("K2", 1500, 1000, 12), -1);
    const double diagonal = 500 * std::sqrt(2.0);
    Station(net, "K1", {Sight("K2", 0, 500, 2.0), Sight("P", 90, 500, 1.002)});
    Station(net, "K2", {Sight("K1", 0, 500, -2.0), Sight("P", 315, diagonal, -1.0)});
    Station(net, "P", {Sight("K1", 0, 500, -1.0), Sight("K2", 45, diagonal, 1.0)});
    ASSERT_EQ(net.PrepareAdjustment(), 1);
    ASSERT_EQ(net.PlaneEngine().Adjust(), 1);
    ASSERT_EQ(net.HeightEngine().Adjust(), 1);
}

// The snapshot of an adjusted store draws the same after the store has been changed and prepared
// anew; a level closure is drawn through the plane points of its names.
TEST(ControlNetworkFigure, BuildsFromTheSnapshotOfTheStore) {
    MessageRecorder messages;
    CRoute route(nullptr);
    BuildStraightRoute(route, 100);
    for (const int mode : {int{DM_NET_STATIONS}, int{DM_NET_LEVEL_CLOSURES}}) {
        CPlaneNetwork net;
        AdjustedTriangle(net);
        net.SetCurrentStation(1);
        GraphRequest request;
        request.currentRoute = &route;
        request.planeNetwork = &net;
        request.recordIndex = 0;
        std::unique_ptr<GraphSnapshot> snapshot = FreezeGraphRequest(request, mode, 1);
        ASSERT_TRUE(snapshot);
        CGraphData before;
        {
            GraphBuild build{*snapshot, before};
            ASSERT_EQ(BuildDrawing(build, GraphBuilders::Standard()), 0);
        }
        if (mode == DM_NET_STATIONS) {
            // K2, the current station: its square is green.
            int green = 0;
            for (const auto& line : before.lines)
                green += line->layer == 18 && line->colour == kGreen && line->tag == 2;
            EXPECT_EQ(green, 4);
            EXPECT_EQ(before.circles.size(), 3u);
        } else {
            const CLevelAdjust& heights = net.HeightEngine();
            ASSERT_FALSE(heights.ClosureRows().empty());
            const LEVEL_CLOSURE_ROW& row = heights.ClosureRows()[0];
            ASSERT_EQ(before.plines.size(), 1u);
            const std::vector<double>& vertices = before.plines[0]->vertices;
            ASSERT_EQ(vertices.size(), 3 * (row.size() - 3));
            for (std::size_t k = 3; k < row.size(); ++k) {
                const int p = net.PlaneEngine().FindPoint(heights.PointName(row[k]));
                ASSERT_GE(p, 0);
                EXPECT_TRUE(Near(vertices[3 * (k - 3)], net.PlaneEngine().Coordinates()[2 * p + 1]) &&
                            Near(vertices[3 * (k - 3) + 1], net.PlaneEngine().Coordinates()[2 * p]))
                    << "entry " << k;
            }
        }
        // The view changes the job and adjusts it again.
        net.Stations().clear();
        net.SetCurrentStation(-1);
        net.Settings().observationType = 2;
        net.PrepareAdjustment();
        CGraphData after;
        GraphBuild build{*snapshot, after};
        ASSERT_EQ(BuildDrawing(build, GraphBuilders::Standard()), 0);
        ExpectSameLists(before, after);
    }
}

} // namespace
