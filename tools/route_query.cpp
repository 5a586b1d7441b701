/*
 * Resolves a query to one chainage, unsigned offset and angle, then derives every figure of the
 * result from that resolved position. A forward query places the point first and may move it to
 * its square section; an inverse query reads its position from the chainage search. Elevations,
 * edge stakes and the tunnel text follow in that order. The project's current point is shared
 * state: it must be set before the side slope and tunnel break lookups, which are given little
 * more than an elevation.
 */
#include "tools/route_query.h"

#include "model/geometry.h"
#include "model/records.h"
#include "model/route.h"
#include "model/route_project.h"
#include "model/side_slope.h"
#include "model/tunnel_contour.h"
#include "platform/number_text.h"

#include <algorithm>
#include <cmath>

namespace ondrava {

namespace {

// Also serves in QueryRoute as the smallest search reach along the route, there as a length.
constexpr double kSquareAngleTolerance = 0.001; // degrees

// An angle is compared with the perpendicular of its own side: 90.0005 is square, 91 is skew, and
// 225 is skew because it lies 45 from 270. Exactly 180 belongs to neither side and is not skew.
bool IsSkew(double angle) {
    if (angle < 180.0) return std::fabs(angle - 90.0) > kSquareAngleTolerance;
    if (angle > 180.0) return std::fabs(angle - 270.0) > kSquareAngleTolerance;
    return false;
}

// A stored value of 1e9 means "none" and prints as 0.
double OrZero(double value) {
    // The magnitude is tested, so a negative mark prints as 0 too.
    return std::fabs(value) >= kNoValue ? 0.0 : value;
}

// The edge stake of one side: its point, the side's width and the design elevation there.
void EdgeStake(CRouteProject& project, double angle, double chainage, std::string& x, std::string& y,
               std::string& width, std::string& elevation) {
    // Without a side width or a placed point all four texts stay as they were, empty in a new
    // result. A missing elevation leaves just that one text empty.
    float sideWidth = 0;
    if (project.GetSideWidth(&sideWidth, angle, chainage) == 0) return;
    COORDINATE point{};
    if (project.ComputeCoordinate(&point, angle, chainage, sideWidth) < 0) return;
    x = FormatShownC("%8.4f", double{point.X});
    y = FormatShownC("%8.4f", double{point.Y});
    width = FormatShownC("%8.3f", double{sideWidth});
    double z = 0;
    if (project.ComputeDesignElevation(&z, angle, chainage, sideWidth) != 0) elevation = FormatShownC("%8.4f", z);
}

// The tunnel's design line, arch, cross slope and centre point, then one line per contour item.
std::string TunnelMessage(const CRouteProject& project, const CRoute& route, double chainage,
                          TUNNEL_CONTOUR& contour) {
    const int index = route.FindTunnelByChainage(chainage);
    TUNNEL tunnel{};
    // The empty text tells QueryRoute to add no message.
    if (index < 0 || route.GetTunnel(&tunnel, index) == 0) return {};
    // This works on the caller's contour, the same object QueryRoute later hands to
    // ComputeTunnelPointBreak.
    CompleteContourItems(&contour);
    const double designOffset = route.InterpolateTunnelOffset(chainage, index);
    const double slope = route.GetTransectSlopeAtChainage(chainage, tunnel.SlopePlate);
    COORDINATE centre{};
    route.ComputeCoordinate(&centre, designOffset, 90.0, chainage, project.tolerance);
    std::string text = FormatShownC("  隧道参数\n  设计线偏移=%7.3f  拱高=%7.3f\n  横坡=%7.2f\n  中心点坐标 X=%7.3f  Y=%7.3f\n\n",
                                    designOffset, double{contour.archHeight}, slope, double{centre.X},
                                    double{centre.Y});
    text += "序号 平距        高差        半径       圆心角\n";
    int number = 0;
    for (const MODEL_ITEM& item : contour.items) {
        // The side comes from the raw radius, before OrZero, so an item marked with 1e9 is
        // labelled right and shows radius 0. In the line below, dy fills the 平距 column and dx the
        // 高差 column.
        text += item.radius < 0 ? "左" : "右";
        text += FormatShownC("%d  %7.3f  |  %7.3f  |  %7.3f  |  %8.4f\n", ++number, item.dy, item.dx,
                             OrZero(item.radius), DegreesToDms(OrZero(item.angle)));
    }
    return text;
}

// The steps of a cut template, one line each.
std::string CutTemplateMessage(const SideSlopeTemplate& slope) {
    std::string text = "边坡类型：挖方\n";
    for (const SLOPE_FACTOR& f : slope.factors) {
        // What p1 to p5 mean depends on the step type: p1 is a width for a platform, a height for
        // a fixed-height slope and the gradient itself for a free slope. Gradients print without
        // their sign, so -2 shows as 2.00%.
        switch (f.Type) {
        case SFT_PLATFORM:
            text += "平台" + FormatShownC("      宽度:%8.3f 坡度：%6.2f%%", double{f.p1}, std::fabs(double{f.p2}));
            break;
        case SFT_RECT_DITCH:
            text += "矩形边沟" + FormatShownC("  内高:%8.3f 宽度:%8.3f 外高：%8.3f", double{f.p1}, double{f.p2},
                                              double{f.p3});
            break;
        case SFT_TRAPEZOID_DITCH:
            text += "梯形边沟" + FormatShownC("  内高:%8.3f 内宽:%8.3f 底宽:%8.3f 外高:%8.3f 外宽:%8.3f", double{f.p1},
                                              double{f.p2}, double{f.p3}, double{f.p4}, double{f.p5});
            break;
        case SFT_FIXED_HEIGHT_SLOPE:
            text += "定高放坡" + FormatShownC("  坡高:%8.3f 坡度：%6.2f%%", double{f.p1}, std::fabs(double{f.p2}));
            break;
        case SFT_FREE_SLOPE:
            text += "自由放坡" + FormatShownC("  坡度：%6.2f%%", std::fabs(double{f.p1}));
            break;
        case 5:
            text += "河堤边坡";
            break;
        default:
            // The continue applies to the loop, not the switch, so the line break below is skipped
            // as well and no blank line appears.
            continue; // a step this program does not know has no line
        }
        text += '\n';
    }
    return text;
}

// Whether a point at `elevation` at the project's current point lies above the section edge of its
// side, where the cut template is in force rather than the fill one. The working template's own
// type tells a transition from a single template, not cut from fill, so the side slope's choice is
// made again here as the lookup makes it.
bool IsAboveSectionEdge(const CRouteProject& project, double elevation) {
    // Side and chainage are read from the project's current point, so QueryRoute must have set it
    // before this call.
    float width = 0;
    project.GetSideWidth(&width, project.currentAngle, project.currentChainage);
    // The elevation below is asked at a fixed 90 degrees, so the side goes into the sign: a width
    // of 7.5 at 270 becomes an offset of -7.5.
    const double offset = project.currentAngle > 180.0 ? -double{width} : double{width};
    double edge = 0;
    project.ComputeDesignElevation(&edge, 90.0, project.currentChainage, offset);
    // A point exactly at the edge does not count as above it.
    return static_cast<float>(elevation - edge) > 0;
}

// A break value into the box of its sign; a value of 1e9 was not found and leaves both boxes.
void SetBreak(std::array<std::string, kBreakCount>& breaks, double value, RouteQueryBreak notPositive,
              RouteQueryBreak positive) {
    if (!std::isfinite(value) || std::fabs(value) >= kNoValue) return;
    // One box gets the magnitude and the other keeps its dashes: -0.25 puts 0.250 into the
    // notPositive box.
    if (value <= 0)
        breaks[notPositive] = FormatShownC("%8.3f", -value);
    else
        breaks[positive] = FormatShownC("%8.3f", value);
}

} // namespace

// Undoes the folding in QueryRoute: an entered offset of -2 is held as 2 at 270 and shows as -2
// again.
double QueryShownOffset(double offset, double angle) {
    return angle > 180.0 ? -std::fabs(offset) : offset;
}

// A held angle of 225.5 becomes 45.5 and shows as 45.30, that is 45°30′.
double QueryShownAngle(double angle) {
    return DegreesToDms(angle > 180.0 ? angle - 180.0 : angle);
}

RouteQueryResult QueryRoute(CRouteProject& project, const RouteQueryInput& input) {
    RouteQueryResult r;
    const CRoute* route = project.GetCurrentRoute();
    if (route == nullptr) return r;
    // All six numbers are checked whatever the mode, so a z that is not finite also stops a
    // forward query.
    for (double value : {input.chainage, input.offset, input.angleDms, input.x, input.y, input.z})
        if (!std::isfinite(value)) return r;

    double chainage = input.chainage, offset = 0, angle = 90;
    if (input.inverse) {
        COORDINATE point{};
        point.X = input.x;
        point.Y = input.y;
        double signedOffset = 0;
        if (project.ComputeChainageOffset(&chainage, &signedOffset, point, -kNoValue, kNoValue) < 0) {
            r.code = -1;
            r.messages.push_back("不能反算桩号.");
            return r;
        }
        // Distance and side come from the project's current point, not from signedOffset. Nothing
        // that moves that point may come between the search and these two lines.
        offset = project.currentOffset;
        angle = project.currentAngle;
        r.chainageText = project.FormatChainage(chainage);
    } else {
        angle = DmsToDegrees(input.angleDms);
        offset = input.offset;
        // Folds a left offset into a distance and a turned angle: -3 at 90 becomes 3 at 270. An
        // angle already at 180 or more is not turned again.
        if (offset < 0) {
            offset = -offset;
            if (angle < 180.0) angle += 180.0;
        }
        COORDINATE point{};
        // If the point cannot be placed, the query still goes on with the chainage, offset and
        // angle as entered.
        if (project.ComputeCoordinate(&point, angle, chainage, offset) >= 0) {
            r.x = point.X;
            r.y = point.Y;
            r.pointPlaced = true;
            r.azimuth = FormatDms(point.Z);
            if (IsSkew(angle)) {
                // The values belong to the square section through the point. The foot is looked for
                // only near the chainage, so that a route passing close by elsewhere is not taken.
                float width = 0;
                project.GetSideWidth(&width, angle, chainage);
                // On a straight the foot lies |cos angle| × offset along the route; the side width
                // adds a margin. At 60 degrees with offset 10 and width 5 the reach is 7.5 for a
                // foot 5 away. The lower bound keeps the window open when offset and width are
                // both 0.
                const double reach =
                    std::max(std::fabs(std::cos(angle * kPi / 180.0)) * (offset + width), kSquareAngleTolerance);
                double squareChainage = 0, squareOffset = 0;
                if (project.ComputeChainageOffset(&squareChainage, &squareOffset, point, chainage - reach,
                                                  chainage + reach) >= 0) {
                    chainage = squareChainage;
                    offset = std::fabs(squareOffset);
                    // An offset of exactly 0 counts as the right side.
                    angle = squareOffset < 0 ? 270.0 : 90.0;
                    r.chainageText = project.FormatChainage(chainage);
                }
            }
        }
    }

    double elevation = 0;
    // The point's elevation is tried only when the centre line has one; otherwise both texts stay
    // empty.
    if (project.ComputeDesignElevation(&elevation, 90.0, chainage, kNoValue) != 0) {
        r.designElevation = FormatShownC("%8.4f", elevation);
        if (project.ComputeDesignElevation(&elevation, angle, chainage, offset) != 0)
            r.pointElevation = FormatShownC("%8.4f", elevation);
    }

    EdgeStake(project, 270.0, chainage, r.leftX, r.leftY, r.leftWidth, r.leftElevation);
    EdgeStake(project, 90.0, chainage, r.rightX, r.rightY, r.rightWidth, r.rightElevation);

    TUNNEL_CONTOUR contour;
    if (route->BuildTunnelContour(chainage, &contour, TL_EXCAVATION) != 0) {
        std::string message = TunnelMessage(project, *route, chainage, contour);
        if (!message.empty()) r.messages.push_back(std::move(message));
    }

    r.breaks.fill(kNoBreakText);
    // The slope and tunnel calls below take an elevation but no position, so this must come first
    // and must use the resolved values.
    project.currentChainage = chainage;
    project.currentOffset = offset;
    project.currentAngle = angle;
    if (input.inverse) {
        if (project.IsInTunnel(chainage) == 0) {
            SideSlopeTemplate slope;
            SLOPE_STAKE_RESULT stake{};
            if (project.GetSideSlopeAtPoint(input.z, &slope) != 0) {
                if (project.ComputeSlopeStake(&stake, input.z) != 0) {
                    const double distance = stake.distance;
                    // The sign picks the box: 0.8 goes outward, -0.8 goes inward as 0.800, and 0
                    // counts as outward.
                    if (distance >= 0)
                        r.breaks[kBreakOutward] = FormatShownC("%8.3f", distance);
                    else
                        r.breaks[kBreakInward] = FormatShownC("%8.3f", -distance);
                }
                // Independent of the stake result: the template is described even when no distance
                // was found, but not for a point at or below the edge.
                if (IsAboveSectionEdge(project, input.z)) r.messages.push_back(CutTemplateMessage(slope));
            }
        } else {
            COORDINATE breaks{};
            if (project.ComputeTunnelPointBreak(input.z, &breaks, &contour) != 0) {
                // The COORDINATE holds three separate breaks, not a point: X vertical, Y sideways,
                // Z inward or outward, with positive values going up, right and outward.
                SetBreak(r.breaks, breaks.X, kBreakDown, kBreakUp);
                SetBreak(r.breaks, breaks.Y, kBreakLeft, kBreakRight);
                SetBreak(r.breaks, breaks.Z, kBreakInward, kBreakOutward);
            }
        }
    }
    r.chainage = chainage;
    r.offset = offset;
    r.angle = angle;
    r.code = 1;
    return r;
}

} // namespace ondrava
