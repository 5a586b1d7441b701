/*
 * Draws the survey control network held in the build's snapshot: points, distances, direction sets
 * and one extra figure chosen by the mode. DrawControlNetwork clears the output, then a
 * NetworkFigure lives for one Run. Run first settles selected_, which later steps read for colour
 * and order, then adds entities from back to front, since later ones lie on top. Positions come
 * from Placed, so a line with an unplaced end drops out without stopping the rest. The network
 * itself is only read.
 */
#include "drawing/control_network.h"

#include "drawing/draw_mode.h"
#include "drawing/drawing_look.h"
#include "model/geometry.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace ondrava {

namespace {

using namespace drawing_look;

constexpr int kTag = 1;
// Marks the circle and square of a known point; its name carries kTag like the other entities.
constexpr int kKnownPointTag = 2;

// Layers of the drawing layer table.
constexpr int kLayerRoute = 1;
constexpr int kLayerControlPoints = 18;
constexpr int kLayerDistances = 23;
constexpr int kLayerDirections = 24;
constexpr int kLayerAzimuths = 25;

// A coordinate at or above this is not determined yet.
constexpr double kMissingAbove = 1e29;

constexpr double kKnownMark = 0.2;   // radius of a known point's circle
constexpr double kSquareHalf = 10.0; // half the side of its square
constexpr double kPointRadius = 10.0;
constexpr double kNameOffset = 20.0;
constexpr float kNameHeight = 40.0f; // pixels
constexpr float kNameWidth = 20.0f;
constexpr double kStroke = 10.0;     // arrow-head strokes
constexpr double kStrokeAngle = 30.0;

// Observation type of height differences only: no figure; of a traverse: no arrow heads.
constexpr int kHeightsOnly = 2;
constexpr int kTraverse = 5;

class NetworkFigure {
public:
    NetworkFigure(GraphBuild& build, int mode, int index)
        : build_(build), out_(build.out), net_(build.snapshot.network), mode_(mode), index_(index) {}

    int Run() {
        // Must come before the first point is drawn, because DrawPoint already compares with
        // selected_.
        FindSelectedPoint();
        const int points = static_cast<int>(net_.names.size());
        for (int p = 0; p < points; ++p) {
            if (build_.Cancelled()) return 1;
            DrawPoint(p);
        }
        // An unprepared network still shows its points, but its distance and direction tables are
        // not read.
        if (!net_.prepared) return 0;
        if (mode_ == DM_NET_STATIONS) {
            for (int h = 0; h < SetCount(); ++h) {
                // These thick green lines go in before the distances and the other sets; the last
                // loop then adds only the arrow heads of the same sets.
                if (selected_ < 0 || SetStation(h) != selected_) continue;
                if (build_.Cancelled()) return 1;
                DrawSetLines(h, kGreen, 2);
            }
        }
        for (std::size_t d = 0; d < net_.distanceFrom.size() && d < net_.distanceTo.size(); ++d) {
            if (build_.Cancelled()) return 1;
            DrawDistance(net_.distanceFrom[d], net_.distanceTo[d]);
        }
        // The selected station's sets come last, so that they lie on top.
        for (const bool selectedSets : {false, true}) {
            for (int h = 0; h < SetCount(); ++h) {
                // With no selected station the first pass draws every set and the second none.
                // Outside DM_NET_STATIONS the selected station's sets also wait for the second
                // pass, but are drawn in full.
                if ((selected_ >= 0 && SetStation(h) == selected_) != selectedSets) continue;
                if (build_.Cancelled()) return 1;
                DrawSet(h, selectedSets && mode_ == DM_NET_STATIONS);
            }
        }
        DrawModeFigure();
        return 0;
    }

private:
    // The first point named as the current station.
    void FindSelectedPoint() {
        if (!net_.hasStation) return;
        for (std::size_t p = 0; p < net_.names.size(); ++p) {
            if (net_.names[p] == net_.stationName) {
                selected_ = static_cast<int>(p);
                return;
            }
        }
    }

    // Where point p is drawn: false when it has no coordinates.
    bool Placed(int p, Point* at) const {
        if (p < 0 || p >= static_cast<int>(net_.names.size())) return false;
        // Two values per point: point 3 uses xy[6] and xy[7], so a table of fewer than 8 values
        // leaves it unplaced.
        const std::size_t i = 2 * static_cast<std::size_t>(p);
        if (i + 1 >= net_.xy.size()) return false;
        // The pair is stored north first, while the drawing's x runs east, hence the swap on
        // output.
        const double x = net_.xy[i], y = net_.xy[i + 1];
        if (!(std::isfinite(x) && std::isfinite(y) && x < kMissingAbove && y < kMissingAbove)) return false;
        *at = {y, x};
        return true;
    }

    bool Known(int p) const { return p >= 0 && p < net_.knownCount; }

    int SetCount() const {
        // Set h runs from setStarts[h] up to, but not including, setStarts[h + 1], so there is one
        // more start than there are sets: {0, 3, 5} describes two sets, of 3 and 2 targets. When
        // the tables disagree the smaller count wins, which keeps the lookups by h within both
        // tables as long as h is below SetCount().
        const std::size_t starts = net_.setStarts.empty() ? 0 : net_.setStarts.size() - 1;
        return static_cast<int>(std::min(net_.setStations.size(), starts));
    }
    int SetStation(int h) const { return net_.setStations[static_cast<std::size_t>(h)]; }

    // The targets of set h, within the direction table.
    template <typename Visit> void ForEachTarget(int h, Visit visit) const {
        const long long first = net_.setStarts[static_cast<std::size_t>(h)];
        const long long end = net_.setStarts[static_cast<std::size_t>(h) + 1];
        const long long size = static_cast<long long>(net_.directionTargets.size());
        for (long long k = std::max(first, 0LL); k < end && k < size; ++k)
            visit(net_.directionTargets[static_cast<std::size_t>(k)]);
    }

    void DrawPoint(int p) {
        Point at;
        if (!Placed(p, &at)) return;
        const int colour = p == selected_ && mode_ == DM_NET_STATIONS ? kGreen : kBlack;
        if (Known(p)) {
            out_.AddCircle(colour, 1, kSolid, kLayerControlPoints, kKnownPointTag, 0, at.x, at.y, kKnownMark);
            const double l = at.x - kSquareHalf, r = at.x + kSquareHalf;
            const double b = at.y - kSquareHalf, t = at.y + kSquareHalf;
            const double corners[5][2] = {{l, b}, {l, t}, {r, t}, {r, b}, {l, b}};
            for (int k = 0; k < 4; ++k)
                out_.AddLine(colour, 1, kSolid, kLayerControlPoints, kKnownPointTag, corners[k][0], corners[k][1],
                             corners[k + 1][0], corners[k + 1][1]);
        } else {
            out_.AddCircle(colour, 1, kSolid, kLayerControlPoints, kTag, 0, at.x, at.y, kPointRadius);
        }
        out_.AddText(colour, kLayerControlPoints, kTag, kNameHeight, kNameWidth, net_.names[static_cast<std::size_t>(p)],
                     1, at.x + kNameOffset, at.y - kNameOffset, 0.0);
    }

    void DrawSetLines(int h, int colour, int width) {
        Point from, to;
        if (!Placed(SetStation(h), &from)) return;
        ForEachTarget(h, [&](int target) {
            if (Placed(target, &to))
                out_.AddLine(colour, width, kSolid, kLayerDirections, kTag, from.x, from.y, to.x, to.y);
        });
    }

    void DrawDistance(int a, int b) {
        Point from, to;
        if (!Placed(a, &from) || !Placed(b, &to)) return;
        int colour = kMagenta, width = 1;
        // Only a distance running from the selected station turns green; one that ends there keeps
        // its other colour. Green wins over the black of two known ends.
        if (mode_ == DM_NET_STATIONS && selected_ >= 0 && a == selected_)
            colour = kGreen, width = 2;
        else if (Known(a) && Known(b))
            colour = kBlack, width = 2;
        out_.AddLine(colour, width, kSolid, kLayerDistances, kTag, from.x, from.y, to.x, to.y);
    }

    // Two strokes back from the tip at `azimuth` ± 30 degrees.
    void DrawArrowHead(Point tip, double azimuth, int colour, int width) {
        // The azimuth leads from the tip back along the line, so the strokes trail behind: for 180
        // they run at 210 and 150, and the arrow points to 0.
        for (const double turn : {kStrokeAngle, -kStrokeAngle}) {
            const Point end = Along(tip, azimuth + turn, kStroke);
            out_.AddLine(colour, width, kSolid, kLayerDirections, kTag, tip.x, tip.y, end.x, end.y);
        }
    }

    // The set's directions with their arrow heads; for the selected station in DM_NET_STATIONS only
    // the heads, in green (its lines are drawn already).
    void DrawSet(int h, bool headsOnly) {
        const int station = SetStation(h);
        Point from, to;
        if (!Placed(station, &from)) return;
        ForEachTarget(h, [&](int target) {
            if (!Placed(target, &to)) return;
            int colour = kGreen;
            if (!headsOnly) {
                const bool known = Known(station) && Known(target);
                colour = known ? kBlack : kMagenta;
                out_.AddLine(colour, known ? 2 : 1, kSolid, kLayerDirections, kTag, from.x, from.y, to.x, to.y);
            }
            if (net_.observationType == kTraverse) return;
            // Back from the target: the tip lies a third of the way from the station.
            const DistanceAzimuth back = ComputeDistanceAzimuth(from.y - to.y, from.x - to.x);
            const Point middle{(from.x + to.x) / 2.0, (from.y + to.y) / 2.0};
            // Half the length less a sixth is a third: a station at 0 and a target at 60 have
            // their middle at 30, moved back by 10 to a tip at 20. Where two stations observe each
            // other, the heads therefore stand apart, at 20 and 40.
            DrawArrowHead(Along(middle, back.azimuth, back.distance / 6.0), back.azimuth, colour, 1);
        });
    }

    void DrawAzimuths() {
        for (std::size_t k = 0; k < net_.azimuthFrom.size() && k < net_.azimuthTo.size(); ++k) {
            Point from, to;
            if (!Placed(net_.azimuthFrom[k], &from) || !Placed(net_.azimuthTo[k], &to)) continue;
            out_.AddLine(kCyan, 2, kSolid, kLayerAzimuths, kTag, from.x, from.y, to.x, to.y);
            const double back = ComputeDistanceAzimuth(from.y - to.y, from.x - to.x).azimuth;
            // Unlike on directions, the tip sits at the middle of the line; it points to the far
            // end because the strokes run back.
            DrawArrowHead({(from.x + to.x) / 2.0, (from.y + to.y) / 2.0}, back, kCyan, 2);
        }
    }

    // The plane engine's first point of the height engine's point `p`; -1 when there is none.
    int PlanePointOfHeightPoint(int p) const {
        if (p < 0 || p >= static_cast<int>(net_.heightNames.size())) return -1;
        // Level routes number their points in the height engine's own table, so the name links
        // them to a drawable point. The -1 given for an unmatched name is refused by Placed, which
        // drops that vertex.
        const std::string& name = net_.heightNames[static_cast<std::size_t>(p)];
        for (std::size_t q = 0; q < net_.names.size(); ++q)
            if (net_.names[q] == name) return static_cast<int>(q);
        return -1;
    }

    // The route numbered index_ as a cyan polyline of its points with coordinates; a triangle closed.
    void DrawRoute() {
        if (index_ < 0 || index_ >= static_cast<int>(net_.routes.size())) return;
        std::vector<double> vertices;
        for (int p : net_.routes[static_cast<std::size_t>(index_)]) {
            // p is a copy, so translating it leaves the stored route untouched.
            if (mode_ == DM_NET_LEVEL_CLOSURES) p = PlanePointOfHeightPoint(p);
            Point at;
            if (Placed(p, &at)) vertices.insert(vertices.end(), {at.x, at.y, 0.0});
        }
        // Three values per vertex: fewer than 6 means fewer than two placed points, hence no line.
        if (vertices.size() < 6) return;
        // Three corners grow from 9 values to 12, four vertices with the last on the first. With
        // one corner unplaced, the other two give a line there and back.
        if (mode_ == DM_NET_TRIANGLES) vertices.insert(vertices.end(), {vertices[0], vertices[1], 0.0});
        out_.AddPline(kCyan, 2, kSolid, kLayerRoute, kTag, static_cast<int>(vertices.size() / 3), vertices.data(), 0);
    }

    void DrawModeFigure() {
        // Runs after everything else, so the figure lies on top. index_ matters only to the modes
        // that lead to DrawRoute.
        switch (mode_) {
        case DM_NET_AZIMUTHS:
            DrawAzimuths();
            break;
        case DM_NET_TRAVERSES:
        case DM_NET_TRIANGLES:
        case DM_NET_AZIMUTH_CLOSURES:
        case DM_NET_LEVEL_CLOSURES:
            DrawRoute();
            break;
        default:
            break;
        }
    }

    GraphBuild& build_;
    CGraphData& out_;
    const ControlNetworkCopy& net_;
    const int mode_;
    const int index_;
    // Index into names; stays -1 when there is no current station or no point bears its name.
    int selected_ = -1;
};

} // namespace

int DrawControlNetwork(GraphBuild& build, int mode, int index) {
    // Cleared before the checks, so a missing or heights-only network gives an empty drawing.
    // After a cancel or lack of memory the output keeps what was added until then.
    build.out.Clear();
    const ControlNetworkCopy& net = build.snapshot.network;
    if (!net.present || net.observationType == kHeightsOnly) return 0;
    try {
        return NetworkFigure(build, mode, index).Run();
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

} // namespace ondrava
