/*
 * Draws tunnel contours, as chains of lines and arcs running down both sides from the crown, and
 * tunnel points with their names. The section and template routines get a contour from the route
 * and pass it to DrawContour, which completes its items, has DrawSide draw each half and then adds
 * the marks of the drawing mode. DrawContour never empties the list, so successive layers add up;
 * the routines that begin a new drawing clear it themselves. The public functions run these
 * routines through Guarded, which turns a failed allocation into -1.
 */
#include "drawing/tunnel_drawing.h"

#include "drawing/draw_mode.h"
#include "drawing/drawing_look.h"
#include "model/cross_section.h"
#include "model/geometry.h"
#include "platform/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

namespace ondrava {

namespace {

using namespace drawing_look;

// One sentinel serves for radius, offset and station: a radius this large means a straight item, a
// station this large no label.
constexpr double kNotSet = kNoValue;
constexpr int kTag = 1;

// Colours have blue in the high byte and red in the low one, so 0x0000FF is red.
constexpr int kReferenceColour = 0xFFFF00; // cyan
constexpr int kRadiusLineColour = 0xFF0000; // blue
constexpr int kPointCircleColour = 0x00FF00;
constexpr int kPointCrossColour = 0x0000FF;

constexpr int kLayerLevel = 9;
constexpr int kLayerPoints = 14;
constexpr int kLayerSectionLabels = 22;


// Colour and layer of a contour layer; any layer but the two supports is drawn as excavation.
struct LayerLook {
    int colour;
    int layer;
};

LayerLook LookOf(int contourLayer) {
    switch (contourLayer) {
    case TL_PRIMARY_SUPPORT:
        return {0x0000FF, 12};
    case TL_SECONDARY_LINING:
        return {0x00FF00, 13};
    default:
        return {0xFF00FF, 11};
    }
}

// The comparison is negated because NaN fails every comparison and would otherwise pass for an
// arc.
bool IsStraight(double radius) {
    return !(std::fabs(radius) < kNotSet); // NaN too
}

bool OnTemplatePage(const GraphBuild& build) {
    const int mode = build.snapshot.mode;
    return mode == DM_TUNNEL_EXCAVATION || mode == DM_TUNNEL_PRIMARY || mode == DM_TUNNEL_LINING;
}

// Contour frame (x height, y offset) to the drawing (x offset, y height).
struct Pen {
    CGraphData& out;
    int colour, width, style, layer;
    void Line(PlanePoint a, PlanePoint b) const { out.AddLine(colour, width, style, layer, kTag, a.y, a.x, b.y, b.x); }
};

// One side of the contour (s = -1 left, +1 right) from the crown. 1 when cancelled.
int DrawSide(GraphBuild& build, const TUNNEL_CONTOUR& contour, int s, PlanePoint crown, const Pen& pen) {
    const bool radiusLines = OnTemplatePage(build);
    // The contour's items are relative steps, so each starts where the last one drawn on this side
    // ended. Items of the other side are skipped without moving this point.
    PlanePoint at = crown;
    for (const MODEL_ITEM& item : contour.items) {
        if (build.Cancelled()) return 1;
        const double radius = item.radius;
        // The sign of the radius names the side even for a straight item, so one on the left
        // carries the sentinel with a minus sign.
        if (!(s * radius >= 0.0)) continue; // radius 0 belongs to both sides, NaN to neither
        const double dx = item.dx, dy = item.dy;
        double angle = item.angle;
        // Only the first such item sets the message, and later ones leave it alone. The angle of 0
        // then makes the item a plain chord.
        if (std::isnan(angle)) {
            if (build.deferredMessage.empty())
                build.deferredMessage = FormatC("non Error\ndx=%f\ndy=%f\n r=%f", dx, dy, radius);
            angle = 0.0;
        }
        const PlanePoint end{at.x + dx, at.y + dy};
        // An arc without an angle (its chord is longer than its diameter, or its radius 0) counts as
        // its chord, as the contour's measurements take it.
        if (IsStraight(radius) || angle == 0.0) {
            pen.Line(at, end);
        } else {
            // The chord turns from the starting tangent by half the arc's angle. A right quarter
            // circle of radius 5 from the crown has dx = -5, dy = 5, a chord azimuth of 135 and so
            // a tangent of 90, level at the crown.
            const double tangent = ComputeDistanceAzimuth(dx, dy).azimuth - angle * s * 0.5;
            // Two circles of this radius pass through both ends; the signed radius and the flag
            // for more than a half turn single out one centre.
            PlanePoint centre;
            // A chord longer than the diameter by rounding is the diameter.
            if (!ComputeArcCenter(at, end, radius, angle > 180.0, centre))
                centre = {(at.x + end.x) / 2.0, (at.y + end.y) / 2.0};
            // AddArc gets its angles anticlockwise from the horizontal axis. The left side runs
            // that way from the crown, so its start comes first; the right side runs clockwise, so
            // its end does. A tangent of 90 and an angle of 90 on the right give 360 to 450, from
            // the right edge up to the top. The mirrored left arc has a tangent of 270 and gives
            // 90 to 180.
            double from, to;
            if (s < 0) {
                from = 360.0 - tangent;
                to = from + angle;
            } else {
                to = 540.0 - tangent;
                from = to - angle;
            }
            pen.out.AddArc(pen.colour, pen.width, pen.style, pen.layer, kTag, 0, centre.y, centre.x,
                           std::fabs(radius), from * kDegree, to * kDegree);
            if (radiusLines) {
                const Pen lines{pen.out, kRadiusLineColour, 1, kDashed, pen.layer};
                lines.Line(at, centre);
                lines.Line(end, centre);
            }
        }
        at = end;
    }
    return 0;
}

// The axes fitted to what the list holds, the level marker and the station label.
void DrawFirstLayerMarks(GraphBuild& build, double baseY, const TUNNEL_CONTOUR& contour, double station) {
    CGraphData& out = build.out;
    double minX, minY, maxX, maxY;
    // The extent covers whatever is in the list by now, so both sides of the contour must already
    // be drawn, and a reference contour drawn before them counts too.
    out.GetExtent(&minX, &minY, &maxX, &maxY);
    // The wider side sets both ends of the axis to keep it symmetric: an extent from -6.2 to 6
    // gives 8.2 each way.
    const double w = std::max(std::fabs(minX), std::fabs(maxX)) + 2.0;
    out.AddLine(kBlack, 1, kDashDot, kLayerAxes, kTag, -w, baseY, w, baseY);
    out.AddLine(kBlack, 1, kDashDot, kLayerAxes, kTag, 0.0, maxY + baseY + 2.0, 0.0, minY + baseY - 2.0);
    // A positive Distance lies to the left of the contour's centre, so 0.5 puts the marker's tip
    // at -0.5.
    const double c = -static_cast<double>(contour.Distance);
    const double marker[] = {c, baseY, 0, c + 0.4, baseY + 0.4, 0, c - 0.4, baseY + 0.4, 0, c, baseY, 0};
    if (CGraphData::CGraphPline* level = out.AddPline(kBlack, 1, kSolid, kLayerLevel, kTag, 4, marker, 0))
        level->closed = 1;
    // A template passes the sentinel as its station and gets no label. The route is checked as
    // well, since a contour can be drawn without one.
    if (station + 0.001 < kNotSet && build.Route() != nullptr) {
        const std::string text = build.Route()->FormatChainage(station, 24, true);
        out.AddText(kBlack, kLayerSectionLabels, kTag, 0.8f, 0.4f, text, 0, -3.0, minY + baseY - 3.0, 0.0);
    }
}

int DrawContour(GraphBuild& build, double baseY, TUNNEL_CONTOUR* contour, int mode, double station) {
    if (contour == nullptr) return 0;
    // This must come before the sides are drawn, because DrawSide takes the dx, dy and angle of
    // each item as they stand.
    CompleteContourItems(contour);
    CGraphData& out = build.out;
    const double offset = contour->Distance;
    // An offset that is unset or practically 0 gets no mark of its own.
    if (std::fabs(offset) > 0.001 && std::fabs(offset) < kNotSet)
        out.AddLine(kBlack, 1, kDashDot, kLayerAxes, kTag, -offset, baseY + 1.0, -offset, baseY - 1.0);
    const LayerLook look = LookOf(contour->layer);
    const Pen pen = mode == CDM_REFERENCE ? Pen{out, kReferenceColour, 1, kDashed, look.layer}
                                          : Pen{out, look.colour, 2, kSolid, look.layer};
    const PlanePoint crown{baseY + contour->archHeight, 0.0};
    for (int s : {-1, 1})
        if (DrawSide(build, *contour, s, crown, pen) != 0) return 1;
    // Reference and plain contours add no marks. A measured one gets axes of fixed size, not
    // fitted to the contour.
    if (mode == CDM_FIRST) {
        DrawFirstLayerMarks(build, baseY, *contour, station);
    } else if (mode == CDM_MEASURED) {
        out.AddLine(kBlack, 1, kDashDot, kLayerAxes, kTag, -10.0, baseY, 10.0, baseY);
        out.AddLine(kBlack, 1, kDashDot, kLayerAxes, kTag, 0.0, baseY + 12.0, 0.0, baseY - 4.0);
    }
    return 0;
}

int DrawSection(GraphBuild& build, int layer, double offset, double chainage, double thickness) {
    const CRoute* route = build.Route();
    if (route == nullptr) return 0;
    build.out.Clear();
    TUNNEL tunnel;
    // The list is already empty at this point, so a missing tunnel gives a blank drawing, while a
    // missing route above leaves the old one.
    if (!route->GetTunnel(&tunnel, route->CurrentTunnel())) return 0;
    // The exact sentinel asks for the tunnel's own offset at this chainage; any other value is
    // taken as given.
    if (offset == kNotSet) offset = route->GetTunnelOffsetAtChainage(chainage);
    const bool grown = std::fabs(thickness) >= 0.001;
    // A layer outside the range means all of them, from excavation to secondary lining, and the
    // loop counts on their values being consecutive.
    int first = TL_EXCAVATION, last = TL_SECONDARY_LINING;
    if (layer >= TL_EXCAVATION && layer <= TL_SECONDARY_LINING) first = last = layer;
    TUNNEL_CONTOUR contour;
    int result = 0;
    bool drawn = false;
    for (int l = first; l <= last && result == 0; ++l) {
        // A layer without a contour is skipped and leaves drawn false, so the marks go to the
        // first layer that really appears.
        if (!route->BuildTunnelContour(chainage, &contour, l)) continue;
        contour.Distance = NarrowToFloat(offset);
        // The contour is drawn dashed as a reference before OffsetTunnelContour changes it in
        // place; the grown shape then follows in the layer's own look.
        if (grown) {
            result = DrawContour(build, 0.0, &contour, CDM_REFERENCE, chainage);
            if (result != 0) break;
            OffsetTunnelContour(&contour, thickness);
        }
        result = DrawContour(build, 0.0, &contour, drawn ? CDM_PLAIN : CDM_FIRST, chainage);
        drawn = true;
    }
    // Cancelling only leaves the loop, so the contour is cleared on that path too.
    ClearTunnelContour(&contour);
    return result;
}

int DrawPoints(GraphBuild& build) {
    CGraphData& out = build.out;
    out.Clear();
    const CRoute* route = build.Route();
    // Without a route the count is 0, and the axes and their letters are still drawn.
    const int count = route != nullptr ? route->GetRecordCount(RK_TUNNEL_POINTS, -1) : 0;
    for (int i = 0; i < count; ++i) {
        if (build.Cancelled()) return 1;
        TUNNEL_POINT point;
        if (!route->GetTunnelPoint(&point, i)) continue;
        const double x = point.x, y = point.y; // height, offset
        out.AddCircle(kPointCircleColour, 1, kSolid, kLayerPoints, kTag, 0, y, x, 0.4);
        out.AddLine(kPointCrossColour, 1, kSolid, kLayerPoints, kTag, y - 0.6, x, y + 0.6, x);
        out.AddLine(kPointCrossColour, 1, kSolid, kLayerPoints, kTag, y, x - 0.6, y, x + 0.6);
        // The length is bounded by the field, as a name that fills it has no terminator.
        const std::string name(point.Name, strnlen(point.Name, sizeof point.Name));
        out.AddText(kBlack, kLayerLabels, kTag, 1.0f, 0.6f, name, 0, y + 0.6, x - 0.5, 0.0);
    }
    out.AddLine(kBlack, 1, kDashed, kLayerAxes, kTag, -20.0, 0.0, 20.0, 0.0);
    out.AddLine(kBlack, 1, kDashed, kLayerAxes, kTag, 0.0, 15.0, 0.0, -5.0);
    // The letters follow the point records, where y is the offset and x the height, so the
    // horizontal axis is Y.
    out.AddText(kBlack, kLayerLabels, kTag, 1.6f, 0.8f, "Y", 0, 20.1, -0.8, 0.0);
    out.AddText(kBlack, kLayerLabels, kTag, 1.6f, 0.8f, "X", 0, -0.4, 15.0, 0.0);
    return 0;
}

int DrawTemplate(GraphBuild& build, int templateIndex) {
    const CRoute* route = build.Route();
    build.out.Clear();
    if (route == nullptr) return 0;
    TUNNEL_CONTOUR contour;
    // Blending a template with itself gives that template alone, and an index with no template
    // leaves the list empty.
    if (!route->BlendTunnelModels(&contour, templateIndex, templateIndex, 1.0)) return 0;
    contour.Distance = 0.0f;
    const int result = DrawContour(build, 0.0, &contour, CDM_FIRST, kNotSet);
    ClearTunnelContour(&contour);
    return result;
}

// Only a failed allocation becomes -1; any other exception passes through to the caller.
template <typename Draw> int Guarded(Draw draw) {
    try {
        return draw();
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

} // namespace

// Adds to the list without emptying it, so a caller can place several contours at different base
// heights.
int DrawTunnelContour(GraphBuild& build, double baseY, TUNNEL_CONTOUR* contour, int mode, double station) {
    return Guarded([&] { return DrawContour(build, baseY, contour, mode, station); });
}

int DrawTunnelSection(GraphBuild& build, int layer, double offset, double chainage, double thickness) {
    return Guarded([&] { return DrawSection(build, layer, offset, chainage, thickness); });
}

int DrawTunnelPoints(GraphBuild& build) {
    return Guarded([&] { return DrawPoints(build); });
}

int DrawTunnelTemplate(GraphBuild& build, int templateIndex) {
    return Guarded([&] { return DrawTemplate(build, templateIndex); });
}

} // namespace ondrava
