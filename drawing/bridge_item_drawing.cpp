/*
 * Adds one bridge item, or one foundation model on its own, to build.out. DrawBridgeItem picks
 * DrawPlan or DrawTemplate; both make a BridgeItemDrawer, let DrawAxisPoints walk the model's
 * points, and then add axis marks. The points come as a flat list in which a change of type is
 * what ends an outline, so their stored order matters. Entities are appended without clearing the
 * output, and after a cancel or lack of memory the part added so far stays there.
 */
#include "drawing/bridge_item_drawing.h"

#include "drawing/drawing_look.h"
#include "model/geometry.h"
#include "model/records.h"
#include "platform/text_codec.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace ondrava {

namespace {

using namespace drawing_look;

constexpr double kTolerance = 0.001;

constexpr int kPileColour = 0xFF00FF;

// Layers of the drawing layer table.
constexpr int kLayerPierBody = 4;
constexpr int kLayerPiles = 5;
constexpr int kLayerPileCap = 26;
constexpr int kLayerFoundation = 27;

constexpr int kPileType = 0;
constexpr int kPileCapType = 1;
constexpr int kFoundationType = 3;

// Route coordinates have X north and Y east, while the drawing wants east first.
Point Plan(const COORDINATE& p) {
    return {p.Y, p.X};
}

struct TypeStyle {
    int colour;
    int layer;
};

TypeStyle StyleOf(int type) {
    switch (type) {
    case kPileType:
        return {kPileColour, kLayerPiles};
    case kPileCapType:
        return {0x00FF00, kLayerPileCap};
    case kFoundationType:
        return {0xFFFF00, kLayerFoundation};
    default:
        return {kBlue, kLayerPierBody};
    }
}

// Serves one model. outline_ collects the points of the outline in progress, and outlineType_
// means something only while outline_ is not empty. The drawer keeps references to the build and
// the route, so it must not outlive them.
class BridgeItemDrawer {
public:
    BridgeItemDrawer(GraphBuild& build, const CRoute& route, int tag)
        : build_(build), route_(route), out_(build.out), tag_(tag) {}

    // The model's axis points in stored order; false when cancelled.
    bool DrawAxisPoints(int model, int item, BridgeItemForm form) {
        for (int i = 0, n = route_.GetRecordCount(RK_BRIDGE_AXES, model); i < n; ++i) {
            if (build_.Cancelled()) return false;
            BRIDGE_AXIS axis;
            // A record that cannot be read is skipped, yet i still counts it, because the same i
            // places the point on the route.
            if (!route_.GetBridgeAxis(&axis, -1, model, i)) continue;
            Point at{axis.dy, axis.dx};
            if (form == BridgeItemForm::Plan) {
                COORDINATE placed;
                // A point the route cannot place is left out rather than drawn at the origin.
                if (!route_.ComputeBridgeAxisCoordinate(&placed, -1, item, i, kTolerance)) continue;
                at = Plan(placed);
            }
            DrawAxisPoint(axis, at);
        }
        // The last outline has no following point of another type to end it.
        CloseOutline();
        return true;
    }

    void Line(int colour, int style, int layer, Point from, Point to) {
        out_.AddLine(colour, 1, style, layer, tag_, from.x, from.y, to.x, to.y);
    }

    // A line of half-length `reach` through `centre` along `azimuth`; returns its forward end.
    Point LineThrough(int colour, int style, Point centre, double azimuth, double reach) {
        const Point back = Along(centre, azimuth, -reach);
        const Point ahead = Along(centre, azimuth, reach);
        Line(colour, style, kLayerAxes, back, ahead);
        return ahead;
    }

    void Text(int layer, float height, float width, const std::string& text, Point at, double angle) {
        out_.AddText(kBlack, layer, tag_, height, width, text, 0, at.x, at.y, angle);
    }

private:
    void DrawAxisPoint(const BRIDGE_AXIS& axis, Point at) {
        const int type = axis.Type;
        // A change of type ends the outline: types 1, 1, 1, 0, 0, 3, 3 give a cap outline closed
        // at the first pile, two piles, and a foundation outline closed after the loop. A pile
        // stored between two cap points therefore splits the cap.
        if (!outline_.empty() && type != outlineType_) CloseOutline();
        const TypeStyle style = StyleOf(type);
        if (type != kPileType) {
            outline_.push_back(at);
            outlineType_ = type;
            CGraphData::CGraphPoint marker;
            marker.colour = kRed;
            marker.penWidth = 1;
            marker.penStyle = 1;
            marker.layer = style.layer;
            marker.tag = tag_;
            marker.x = at.x;
            marker.y = at.y;
            marker.size = 4;
            out_.AppendPoint(marker);
        } else {
            // A pile without a usable diameter is drawn 2 across.
            const double d = axis.diameter >= 0.001 ? axis.diameter : 2.0;
            out_.AddCircle(kPileColour, 1, kSolid, kLayerPiles, tag_, 0, at.x, at.y, d / 2.0);
            // The cross reaches past the circle: a diameter of 2 gives radius 1 and arms of 1.4.
            const double half = 0.7 * d;
            Line(kPileColour, kSolid, kLayerPiles, {at.x - half, at.y}, {at.x + half, at.y});
            Line(kPileColour, kSolid, kLayerPiles, {at.x, at.y - half}, {at.x, at.y + half});
        }
        Text(style.layer, 0.6f, 0.3f, std::string(FieldText(axis.Name, sizeof axis.Name)),
             {at.x + 0.3, at.y - 0.3}, 0.0);
    }

    // An outline of at least two points is drawn closed; a single point stays a marker.
    void CloseOutline() {
        if (outline_.size() >= 2) {
            // Repeating the first point turns 4 points into 5 vertices, or 15 values at three per
            // vertex.
            outline_.push_back(outline_.front());
            std::vector<double> vertices;
            vertices.reserve(3 * outline_.size());
            for (const Point& p : outline_)
                vertices.insert(vertices.end(), {p.x, p.y, 0.0});
            const TypeStyle style = StyleOf(outlineType_);
            out_.AddPline(style.colour, 2, kSolid, style.layer, tag_, static_cast<int>(outline_.size()),
                          vertices.data(), 0);
        }
        // Also done after a lone point, which would otherwise join the next outline.
        outline_.clear();
    }

    GraphBuild& build_;
    const CRoute& route_;
    CGraphData& out_;
    const int tag_;
    std::vector<Point> outline_;
    int outlineType_ = 0;
};

int DrawPlan(GraphBuild& build, const CRoute& route, int index) {
    BRIDGE bridge;
    route.GetBridge(&bridge, route.CurrentBridge());
    if (build.Cancelled()) return 1;
    BRIDGE_ITEM item;
    if (!route.GetBridgeItem(&item, -1, index)) return 0;
    BridgeItemDrawer drawer(build, route, BridgeItemTag(route.CurrentBridge(), index));

    // Connection lines: the centre line to the item on an offset bridge, the item to its offset point.
    COORDINATE centre;
    // The two results are kept apart because an item without a centre still gets its axis marks
    // when its offset point is found.
    const bool haveCentre = route.ComputeBridgeItemPoint(&centre, -1, index, kTolerance) != 0;
    COORDINATE road;
    // For ComputeCoordinate 0 already counts as success, unlike for the point calls around it.
    if (haveCentre && std::fabs(bridge.Offset) > 0.001 &&
        route.ComputeCoordinate(&road, 0.0, 90.0, item.Mile, kTolerance) >= 0)
        drawer.Line(kRed, kSolid, kLayerPileCap, Plan(road), Plan(centre));
    COORDINATE offset;
    const bool haveOffset = route.ComputeBridgeItemOffsetPoint(&offset, -1, index, kTolerance) != 0;
    if (haveCentre && haveOffset && std::fabs(item.Distance) > 0.001)
        drawer.Line(kRed, kSolid, kLayerPileCap, Plan(offset), Plan(centre));

    if (!drawer.DrawAxisPoints(item.Model, index, BridgeItemForm::Plan)) return 1;

    // Axis marks about the offset point; a model of absolute coordinates has none.
    BRIDGE_MODEL model;
    // Marks are left out only for a model known to be of type 1; when the model record cannot be
    // read they are still drawn.
    if (!haveOffset || (route.GetBridgeModel(&model, item.Model) && model.Type == 1)) return 0;
    const Point p = Plan(offset);
    // Z holds an azimuth in degrees here, not a height.
    const double a = offset.Z;
    const double s = item.Angle;
    const Point ahead = drawer.LineThrough(kBlue, kSolid, p, a, 10.0);
    drawer.Line(kBlue, kSolid, kLayerAxes, ahead, Along(ahead, a + 165.0, 1.0));
    drawer.LineThrough(kBlack, kDashDot, p, a + s - 90.0, 10.0);
    const Point end = drawer.LineThrough(kBlack, kDashDot, p, a + s, 15.0);
    const std::string label = std::string(FieldText(item.Name, sizeof item.Name)) + "(" +
                              route.FormatChainage(item.Mile, 24, true) + ")";
    // 90 minus the azimuth turns a clockwise angle from north into a counter-clockwise one from
    // east, and 360 is added on top. With a = 0 and s = 90 the axis runs east, the text angle is
    // 360, so the label is level, and it starts 0.5 south of the axis end.
    drawer.Text(kLayerLabels, 1.0f, 0.5f, label, Along(end, a + s + 90.0, 0.5), 450.0 - a - s);
    return 0;
}

int DrawTemplate(GraphBuild& build, const CRoute& route, int model) {
    if (build.Cancelled()) return 1;
    if (model < 0) return 0;
    BridgeItemDrawer drawer(build, route, 1);
    // No item is needed, since the template form does not place points on the route.
    if (!drawer.DrawAxisPoints(model, -1, BridgeItemForm::Template)) return 1;
    // The model's X runs up the sheet, from (0, -10) to (0, 10), and its Y to the right, ending at
    // (15, 0). This matches DrawAxisPoints, which takes dy as the drawing's x.
    const Point x = drawer.LineThrough(kBlack, kDashDot, {0.0, 0.0}, 0.0, 10.0);
    drawer.Text(kLayerAxes, 0.8f, 0.6f, "X", {x.x - 0.3, x.y}, 0.0);
    const Point y = drawer.LineThrough(kBlack, kDashDot, {0.0, 0.0}, 90.0, 15.0);
    drawer.Text(kLayerAxes, 0.8f, 0.6f, "Y", {y.x, y.y - 0.4}, 0.0);
    return 0;
}

} // namespace

int DrawBridgeItem(GraphBuild& build, int index, BridgeItemForm form) {
    const CRoute* route = build.Route();
    if (route == nullptr) return 0;
    // Only lack of memory becomes a result; other exceptions pass through to the caller.
    try {
        return form == BridgeItemForm::Plan ? DrawPlan(build, *route, index)
                                            : DrawTemplate(build, *route, index);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

} // namespace ondrava
