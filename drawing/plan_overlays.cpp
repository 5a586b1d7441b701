/*
 * Draws control points and route structures as circles, lines, polylines and texts in the build's
 * output list. Each of the two entry points empties the list once it has its input, then works
 * through the records one by one, and a cancel or a failed allocation leaves what was drawn so
 * far. For structures, Draw first sets the road point, azimuth, skew angle and chainage text of
 * one index, then chooses a shape routine by type. The shape routines read those shared members,
 * so they are valid only after Draw has set them.
 */
#include "drawing/plan_overlays.h"

#include "drawing/drawing_look.h"
#include "model/geometry.h"
#include "model/records.h"
#include "platform/text_codec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace ondrava {

namespace {

using namespace drawing_look;

constexpr double kTolerance = 0.001;

// Layers of the drawing layer table.
constexpr int kLayerStructures = 17;
constexpr int kLayerControlPoints = 18;

// A cone slope with more toe points than fit in this many vertices is a damaged record.
constexpr double kMostVertices = 100000.0;

// COORDINATE keeps northing in X and easting in Y, so the two swap here: X = 5000, Y = 300 is
// drawn at (300, 5000).
Point Plan(const COORDINATE& p) {
    return {p.Y, p.X};
}

// A polyline through the points, as the factory takes them.
void AddPolyline(CGraphData& out, int colour, int layer, const std::vector<Point>& points) {
    std::vector<double> vertices;
    vertices.reserve(3 * points.size());
    for (const Point& p : points)
        vertices.insert(vertices.end(), {p.x, p.y, 0.0});
    // The count is in points while the array holds three doubles for each, the third a zero
    // height.
    out.AddPline(colour, 1, kSolid, layer, 1, static_cast<int>(points.size()), vertices.data(), 0);
}

// A line of half-length `reach` through `centre` along `azimuth`, from its back end to its forward end.
void AddLineThrough(CGraphData& out, int colour, int style, Point centre, double azimuth, double reach) {
    const Point back = Along(centre, azimuth, -reach);
    const Point ahead = Along(centre, azimuth, reach);
    out.AddLine(colour, 1, style, kLayerAxes, 1, back.x, back.y, ahead.x, ahead.y);
}

// The main axis as a line turned from the road's forward direction into (0, 180].
double FoldIntoHalfTurn(double angle) {
    // fmod keeps the sign of its input, hence the first correction: -30 becomes 330, then 150.
    // Both 0 and 360 end at 180, so the result is never 0.
    double folded = std::fmod(angle, 360.0);
    if (folded <= 0.0) folded += 360.0;
    if (folded > 180.0) folded -= 180.0;
    return folded;
}

class StructureDrawer {
public:
    StructureDrawer(GraphBuild& build, const CRoute& route) : build_(build), route_(route), out_(build.out) {}

    void Draw(int index) {
        CONSTRUCT construct;
        if (!route_.GetConstruct(&construct, index)) return;
        COORDINATE centre;
        // A negative result means there is no road point at this chainage, and nothing of the
        // structure is drawn, not even its label.
        if (route_.ComputeCoordinate(&centre, 0.0, 90.0, construct.Mile, kTolerance) < 0) return;
        r_ = Plan(centre);
        // ComputeCoordinate returns the route azimuth in Z here, not a height.
        a_ = centre.Z;
        k_ = construct.Angle;
        chainage_ = route_.FormatChainage(construct.Mile, 24, true);
        // Any type that is neither a wing wall nor within the cone range falls through to the
        // culvert shape. The range test relies on the four cone types having consecutive values.
        if (construct.Type == CT_WING_WALL)
            DrawWingWall(index, construct);
        else if (construct.Type >= CT_FORWARD_LEFT_CONE && construct.Type <= CT_REVERSE_RIGHT_CONE)
            DrawConeSlope(index, construct);
        else
            DrawCulvert(index, construct);
    }

private:
    // What the point number means depends on the structure: a wing wall has its start at 0 and its
    // end at -1, a cone slope its toe points from 0 up, a culvert its corners at 1, 3, 6 and 4.
    Point ConstructPoint(int index, int point) const {
        COORDINATE p;
        route_.ComputeConstructPoint(&p, index, point);
        return Plan(p);
    }

    // The label of a wing wall or cone slope, just up and right of the last point computed.
    void Label(const std::string& text, Point last) {
        // 450 - b turns an azimuth b into an angle anticlockwise from the x axis: a_ = 30 and k_ =
        // 90 give 330, the direction of azimuth 120.
        out_.AddText(kBlack, kLayerLabels, 1, 3, 2, text, 0, last.x + 0.1, last.y + 0.1, 450.0 - a_ - k_);
    }

    // R, the wall's base beside the road, its start and its end.
    void DrawWingWall(int index, const CONSTRUCT& construct) {
        COORDINATE base;
        // Skews of 60 and 240 fold to the same line, so the sign of FrontWidth alone picks the
        // side of the road; negative is left, as in the label below.
        if (route_.ComputeCoordinate(&base, construct.FrontWidth, FoldIntoHalfTurn(construct.Angle),
                                     construct.Mile, kTolerance) < 0)
            return;
        const Point end = ConstructPoint(index, -1);
        AddPolyline(out_, kBlue, kLayerStructures, {r_, Plan(base), ConstructPoint(index, 0), end});
        static const std::string left = Utf8ToGbk("左八字");
        static const std::string right = Utf8ToGbk("右八字");
        Label((construct.FrontWidth < 0.0f ? left : right) + chainage_, end);
    }

    // R and the toe points 0 to n, closed onto toe point 0.
    void DrawConeSlope(int index, const CONSTRUCT& construct) {
        // The order must follow the cone types, because the type less CT_FORWARD_LEFT_CONE is the
        // index.
        static const std::string sides[4] = {Utf8ToGbk("正向左侧"), Utf8ToGbk("逆向左侧"),
                                             Utf8ToGbk("正向右侧"), Utf8ToGbk("逆向右侧")};
        const double divisions = construct.Slope; // GetConstruct makes it positive
        Point last = r_;
        // The limit is tested before the cast to int, which is undefined for a value out of range.
        // A slope of 4.7 gives n = 4: R, five toe points and the closing point make the seven
        // vertices of n + 3. If the test fails, the label still appears, placed at R.
        if (std::isfinite(divisions) && divisions + 3.0 <= kMostVertices &&
            build_.TakeSampledVertices(divisions + 3.0)) {
            const int n = static_cast<int>(divisions);
            std::vector<Point> points{r_};
            points.reserve(static_cast<std::size_t>(n) + 3);
            for (int k = 0; k <= n; ++k)
                points.push_back(ConstructPoint(index, k));
            last = points.back();
            // points[0] is R, so toe point 0 sits at index 1.
            points.push_back(points[1]);
            AddPolyline(out_, kBlue, kLayerStructures, points);
        }
        Label(sides[construct.Type - CT_FORWARD_LEFT_CONE] + chainage_, last);
    }

    void DrawCulvert(int index, const CONSTRUCT& construct) {
        const Point leftFront = ConstructPoint(index, 1);
        // The corners are taken in the order 1, 3, 6, 4 to go round the outline, and the first is
        // repeated to close it.
        AddPolyline(out_, kCyan, kLayerStructures,
                    {leftFront, ConstructPoint(index, 3), ConstructPoint(index, 6), ConstructPoint(index, 4),
                     leftFront});
        const double axis = a_ + k_;
        // The longer side sets the reach both ways: lengths 8 and 12 give an axis running 17 from
        // R in each direction.
        const double reach = std::max(construct.LeftLength, construct.RightLength) + 5.0;
        AddLineThrough(out_, kBlack, kDashed, r_, axis, reach);
        const Point label = Along(Along(r_, axis, reach), axis + 90.0, 2.0);
        out_.AddText(kBlack, kLayerLabels, 1, 4, 2, chainage_, 0, label.x, label.y, 450.0 - a_ - k_);
        AddLineThrough(out_, kBlack, kDashed, r_, axis - 90.0, std::fabs(construct.FrontWidth));

        // Which way the route runs, reversed by a negative back width.
        const double forward = construct.BackWidth < 0.0f ? a_ + 180.0 : a_;
        const double half = std::fabs(construct.BackWidth);
        AddLineThrough(out_, kBlue, kSolid, r_, forward, half);
        const Point tip = Along(r_, forward, half);
        // Turning 165 degrees from the forward direction points back from the tip, 15 degrees off
        // the line on its right, which makes a one-sided arrowhead.
        const Point barb = Along(tip, forward + 165.0, 1.0);
        out_.AddLine(kBlue, 1, kSolid, kLayerAxes, 1, tip.x, tip.y, barb.x, barb.y);
    }

    GraphBuild& build_;
    const CRoute& route_;
    CGraphData& out_;
    Point r_{};      // the road point at the structure's chainage
    double a_ = 0.0; // the route azimuth there
    double k_ = 0.0; // the structure's skew angle
    std::string chainage_;
};

} // namespace

int DrawPointTable(GraphBuild& build) {
    try {
        CGraphData& out = build.out;
        out.Clear();
        for (const COORDINATE& point : build.snapshot.controlPoints) {
            if (build.Cancelled()) return 1;
            const double x = point.Y, y = point.X;
            // A point with a damaged coordinate is left out whole, and the points after it are
            // still drawn.
            if (!std::isfinite(x) || !std::isfinite(y)) continue;
            out.AddCircle(kBlack, 1, kSolid, kLayerControlPoints, 1, 0, x, y, 0.5);
            out.AddLine(kBlack, 1, kSolid, kLayerControlPoints, 1, x - 1, y - 1, x - 1, y + 1);
            out.AddLine(kBlack, 1, kSolid, kLayerControlPoints, 1, x - 1, y + 1, x + 1, y + 1);
            out.AddLine(kBlack, 1, kSolid, kLayerControlPoints, 1, x + 1, y + 1, x + 1, y - 1);
            out.AddLine(kBlack, 1, kSolid, kLayerControlPoints, 1, x + 1, y - 1, x - 1, y - 1);
            out.AddText(kBlue, kLayerControlPoints, 1, 8, 4,
                        std::string(FieldText(point.Name, sizeof point.Name)), 0, x + 1, y - 4, 0.0);
        }
        return 0;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

// Without a route the function returns before Clear, so the list keeps whatever it held.
int DrawStructures(GraphBuild& build) {
    const CRoute* route = build.Route();
    if (route == nullptr) return 0;
    try {
        build.out.Clear();
        StructureDrawer drawer(build, *route);
        for (int i = 0, n = route->GetRecordCount(RK_CONSTRUCTS); i < n; ++i) {
            if (build.Cancelled()) return 1;
            drawer.Draw(i);
        }
        return 0;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

} // namespace ondrava
