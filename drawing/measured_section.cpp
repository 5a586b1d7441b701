/*
 * Draws one measured section, of a tunnel or of the ground across the route, as lines, polylines
 * and texts in the build's output list. The four public functions check that there is a section
 * and then run TunnelSection or CrossSection inside Guarded, which turns exhausted memory into -1.
 * A non-zero result of the contour or plate drawing ends the work and is passed on, and what was
 * added by then stays in the list. Drawing a tunnel section also writes to it, so the snapshot
 * variants draw from a private copy, while the pointer variants change the caller's section.
 */
#include "drawing/measured_section.h"

#include "drawing/cross_section_drawing.h"
#include "drawing/drawing_look.h"
#include "drawing/tunnel_drawing.h"
#include "model/cross_section.h"
#include "model/geometry.h"
#include "model/section_earthwork.h"
#include "model/tunnel_contour.h"
#include "platform/number_text.h"
#include "platform/text_codec.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace ondrava {

namespace {

using namespace drawing_look;

constexpr int kTag = 1;

// Layers of the drawing layer table.
constexpr int kLayerPoints = 2;
constexpr int kLayerLevel = 9;
constexpr int kLayerSlopes = 10;
constexpr int kLayerMeasuredTunnel = 19;
constexpr int kLayerBreaks = 20;
constexpr int kLayerMeasuredGround = 21;
constexpr int kLayerSectionMarks = 22;

// GBK texts.
constexpr char kDesignArea[] = "\xC9\xE8\xBC\xC6\xB6\xCF\xC3\xE6\xC3\xE6\xBB\xFD:%7.3f";   // 设计断面面积:
constexpr char kMeasuredArea[] = "\xCA\xB5\xB2\xE2\xB6\xCF\xC3\xE6\xC3\xE6\xBB\xFD:%7.3f"; // 实测断面面积:
constexpr char kOverBreakArea[] = "\xB3\xAC\xCD\xDA\xC3\xE6\xBB\xFD:%7.3f";                 // 超挖面积:
constexpr char kUnderBreakArea[] = "\xC7\xB7\xCD\xDA\xC3\xE6\xBB\xFD:%7.3f";                // 欠挖面积:
constexpr char kMaxOverBreak[] = "\xD7\xEE\xB4\xF3\xB3\xAC\xCD\xDA:%7.3f";                  // 最大超挖:
constexpr char kMaxUnderBreak[] = "\xD7\xEE\xB4\xF3\xC7\xB7\xCD\xDA:%7.3f";                 // 最大欠挖:
constexpr char kMeanOverBreak[] = "\xC6\xBD\xBE\xF9\xB3\xAC\xCD\xDA:%7.3f";                 // 平均超挖:
constexpr char kMeanUnderBreak[] = "\xC6\xBD\xBE\xF9\xC7\xB7\xCD\xDA:%7.3f";                // 平均欠挖:
constexpr char kLeftWidth[] = "\xD7\xF3\xB1\xDF\xBF\xED\xB6\xC8:%7.3f";                     // 左边宽度:
constexpr char kCutArea[] = "\xCD\xDA\xB7\xBD\xC3\xE6\xBB\xFD:%7.3f";                       // 挖方面积:
constexpr char kRightWidth[] = "\xD3\xD2\xB1\xDF\xBF\xED\xB6\xC8:%7.3f";                    // 右边宽度:
constexpr char kFillArea[] = "\xCC\xEE\xB7\xBD\xC3\xE6\xBB\xFD:%7.3f";                      // 填方面积:

// Passes on draw's own result. Only std::bad_alloc is turned into -1; another exception would go
// through to the caller.
template <typename Draw> int Guarded(Draw draw) {
    try {
        return draw();
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

// Counts bytes, not characters: a two-byte GBK character counts 2. The callers use it to shift a
// text left by about half its width.
double Length(const std::string& text) {
    return static_cast<double>(text.size());
}

// The level marker: a triangle standing on (x, y), or hanging from it when `down`.
void AddLevelMarker(CGraphData& out, double x, double y, bool down, bool closed) {
    // A negative d puts both upper corners below (x, y), which turns the triangle over. The first
    // vertex is repeated as the fourth, so the outline returns to its start even when the closed
    // flag is 0.
    const double d = down ? -0.4 : 0.4;
    const double vertices[] = {x, y, 0, x + d, y + d, 0, x - d, y + d, 0, x, y, 0};
    if (CGraphData::CGraphPline* marker = out.AddPline(kBlack, 1, kSolid, kLayerLevel, kTag, 4, vertices, 0))
        marker->closed = closed ? 1 : 0;
}

// ---- Tunnel section -------------------------------------------------------------------------

// The point's tick along its break (length 0.2 to the right without a value) and its label.
void DrawBreak(CGraphData& out, TUNNEL_MEASURED_POINT& point, double baseY) {
    // Draws from the section's own offset and height, with baseY as the drawing height of the
    // section's zero level.
    const double px = point.sectionOffset, py = baseY + point.sectionHeight;
    const double v = point.radialBreak;
    const std::string name(FieldText(point.name, sizeof point.name));
    // A break of kNoValue or more in size means none was found; a NaN fails the comparison too and
    // is treated the same way.
    const bool measured = std::fabs(v) < kNoValue;
    PlanePoint tick;
    std::string label;
    if (measured) {
        // The sign of the break is turned round in the label, since a negative break is
        // over-break: -0.15 at point P1 reads "(P1)+0.150", and 0.08 reads "(P1)-0.080".
        tick = DistanceAzimuthToDelta(v, point.furtherValue);
        label = v < 0 ? FormatShownC("(%s)+%4.3f", name.c_str(), -v) : FormatShownC("(%s)-%4.3f", name.c_str(), v);
    } else {
        // Stored in the point as well, because the direction of the label is read back from it
        // below.
        point.furtherValue = 90.0;
        tick = DistanceAzimuthToDelta(0.2, 90.0);
        label = "(" + name + ")";
    }
    const double direction = point.furtherValue;
    // The delta has x along azimuth 0, which is up on the drawing, and y along azimuth 90, to the
    // right; hence the crossed x and y here and in the label's position.
    const double qx = px + tick.y, qy = py + tick.x;
    out.AddLine(kBlack, 1, kSolid, kLayerBreaks, kTag, qx, qy, px, py);
    // Over-break labels sit beside the point, the others beside the tick's end.
    const PlanePoint aside = DistanceAzimuthToDelta(0.2, direction + 90.0);
    const bool over = measured && v < 0;
    // The label is set off by 0.2 at a right angle to the tick: for direction 90 that is azimuth
    // 180, so below it. 450 minus the azimuth gives the text angle, measured the other way round
    // from the horizontal: 90 becomes 360, a level text, and 0 becomes 450, an upright one.
    out.AddText(kBlack, kLayerLabels, kTag, 0.2f, 0.11f, label, 0, (over ? px : qx) + aside.y,
                (over ? py : qy) + aside.x, 450.0 - direction);
}

void DrawStatistics(CGraphData& out, TUNNEL_MEASURED_SECTION& s, double baseY) {
    // A maximum not found reads 0.
    for (double* maximum : {&s.maxOverBreak, &s.maxUnderBreak})
        if (std::fabs(*maximum) >= kNoValue) *maximum = 0.0;
    // Two columns of four rows, 0.4 apart, starting 5.6 below baseY. Areas are shown by size
    // alone. Breaks are negated to match the point labels, so a stored maximum over-break of -0.25
    // prints as 0.250 and an under-break of 0.1 as -0.100.
    const struct {
        const char* format;
        double value, x, y;
    } rows[] = {
        {kDesignArea, std::fabs(s.designArea), -3.3, -5.6},
        {kMeasuredArea, std::fabs(s.measuredArea), 0.2, -5.6},
        {kOverBreakArea, std::fabs(s.overBreakArea), -3.0, -6.0},
        {kUnderBreakArea, std::fabs(s.underBreakArea), 0.5, -6.0},
        {kMaxOverBreak, -s.maxOverBreak, -3.0, -6.4},
        {kMaxUnderBreak, -s.maxUnderBreak, 0.5, -6.4},
        {kMeanOverBreak, -s.meanOverBreak, -3.0, -6.8},
        {kMeanUnderBreak, -s.meanUnderBreak, 0.5, -6.8},
    };
    for (const auto& row : rows)
        out.AddText(kBlack, kLayerSectionMarks, kTag, 0.3f, 0.15f, FormatShownC(row.format, row.value), 0, row.x,
                    baseY + row.y, 0.0);
}

// Draws the design contour first, then the measured outline with a break at each point, and the
// statistics last. The contour is a local copy of the section's design items, so offsetting it
// leaves the section's design alone.
int TunnelSection(GraphBuild& build, TUNNEL_MEASURED_SECTION& s, int closeOutline, double baseY) {
    CGraphData& out = build.out;
    TUNNEL_CONTOUR contour;
    contour.layer = s.layer;
    contour.Distance = NarrowToFloat(s.designLineOffset);
    contour.archHeight = NarrowToFloat(s.archHeight);
    contour.items.reserve(s.items.size());
    for (const MODEL_ITEM& item : s.items)
        contour.items.push_back(MODEL_ITEM{item.dx, item.dy, item.radius, 0.0});

    AddLevelMarker(out, -static_cast<double>(contour.Distance), baseY, false, true);
    // The reference contour has to be drawn before the offset, which changes the contour in place;
    // the second drawing then shows it moved by the layer thickness. Below 0.001 there is no
    // layer, and the one contour is drawn once, as the measured kind.
    if (std::fabs(s.layerThickness) >= 0.001) {
        if (const int r = DrawTunnelContour(build, baseY, &contour, CDM_REFERENCE, kNoValue); r != 0) return r;
        OffsetTunnelContour(&contour, s.layerThickness);
    }
    if (const int r = DrawTunnelContour(build, baseY, &contour, CDM_MEASURED, kNoValue); r != 0) return r;

    out.AddText(kBlack, kLayerLabels, kTag, 0.4f, 0.2f,
                std::string(FieldText(s.chainageText, sizeof s.chainageText)), 0, -1.2, baseY - 5.0, 0.0);

    const std::size_t count = s.points.size();
    for (std::size_t j = 0; j < count; ++j) {
        TUNNEL_MEASURED_POINT& point = s.points[j];
        // The first point has no predecessor, so n points give n - 1 lines.
        if (j >= 1) {
            const TUNNEL_MEASURED_POINT& previous = s.points[j - 1];
            out.AddLine(kBlue, 1, kSolid, kLayerMeasuredTunnel, kTag, point.sectionOffset, baseY + point.sectionHeight,
                        previous.sectionOffset, baseY + previous.sectionHeight);
        }
        DrawBreak(out, point, baseY);
    }
    // Joins the last point back to the first. A single point is left out, since its line would
    // have no length.
    if (closeOutline != 0 && count >= 2) {
        const TUNNEL_MEASURED_POINT& first = s.points.front();
        const TUNNEL_MEASURED_POINT& last = s.points.back();
        out.AddLine(kBlue, 1, kSolid, kLayerMeasuredTunnel, kTag, last.sectionOffset, baseY + last.sectionHeight,
                    first.sectionOffset, baseY + first.sectionHeight);
    }
    DrawStatistics(out, s, baseY);
    return 0;
}

// ---- Cross section --------------------------------------------------------------------------

PlanePoint HeightOffset(const COORDINATE& point) {
    // Ground, plate and slope points hold the height relative to the design point in X and the
    // offset from the centre in Y. Keeping that order makes the x of an intersection a height.
    return {point.X, point.Y};
}

// The ground's height under the centre line: on the line through the last ground point left of the
// centre and the first at or right of it (the line's end points guarantee both).
double GroundAtCentre(const std::vector<COORDINATE>& ground) {
    // Starts at 1 so that ground[j - 1] exists; the line must have at least two points. For
    // offsets -8, -3, 2 and 9 the search stops at j = 2, and heights 1.0 at -3 and 1.5 at 2 give
    // 1.0 + 0.5 * 3 / 5 = 1.3 at the centre.
    std::size_t j = 1;
    while (j + 1 < ground.size() && !(ground[j].Y >= 0.0))
        ++j;
    // The second pair of points has offset 0 at heights 0 and 1, which is the centre line itself.
    return IntersectLinesByPoints(HeightOffset(ground[j - 1]), HeightOffset(ground[j]), {0.0, 0.0}, {1.0, 0.0}).x;
}

// The slope line from the section edge (x, y) and a label on each segment of a non-zero slope value u
// (the ratio 1:u; above 5 shown as the percentage 100 / u).
void DrawSlopeLine(CGraphData& out, bool left, double x, double y, const std::vector<COORDINATE>& slope, double x0,
                   double y0) {
    // The edge is already in drawing coordinates, while the slope points are relative to (x0, y0).
    // With the edge as vertex 0, slope point k becomes vertex k + 1, so the segment ending in it
    // starts at vertex k.
    std::vector<double> vertices{x, y, 0.0};
    vertices.reserve(3 * (slope.size() + 1));
    for (const COORDINATE& p : slope)
        vertices.insert(vertices.end(), {x0 + p.Y, y0 + p.X, 0.0});
    out.AddPline(kBlue, 1, kSolid, kLayerSlopes, kTag, static_cast<int>(vertices.size() / 3), vertices.data(), 0);
    for (std::size_t k = 0; k < slope.size(); ++k) {
        const double u = slope[k].Z;
        // A zero slope would divide by zero below; it and a value that is not finite get a line
        // but no label.
        if (u == 0.0 || !std::isfinite(u)) continue;
        // For example, 1.5 reads "1:1.50" and 20 reads "5.00%".
        const std::string text = u > 5.0 ? FormatShownC("%4.2f%%", 100.0 / u) : FormatShownC("1:%4.2f", std::fabs(u));
        const double ax = vertices[3 * k], ay = vertices[3 * k + 1];
        const double bx = vertices[3 * k + 3], by = vertices[3 * k + 4];
        // True on either side when the text runs down to the right. On the left, u = 1.5 gives a =
        // 33.69 and an angle of 360 - 33.69; on the right, u = -1.5 gives the same angle. Those
        // labels are lifted by 0.4.
        const bool raised = left ? u > 0.0 : u < 0.0;
        const double a = std::atan(1.0 / u) / kDegree;
        out.AddText(kBlack, kLayerSectionMarks, kTag, 0.3f, 0.15f, text, 0, (ax + bx) / 2.0 - 0.3,
                    (ay + by) / 2.0 - 0.1 + (raised ? 0.4 : 0.0), left ? 450.0 - (a + 90.0) : 450.0 - (90.0 - a));
    }
}

// The centre: the design elevation, the centre line, and on the ground its elevation with a marker.
void DrawCentre(GraphBuild& build, const MEASURED_SECTION& s, double x0, double y0, double z, bool hasGround,
                double g) {
    CGraphData& out = build.out;
    DrawLanes(build, s.chainage, x0, y0);
    const std::string design = FormatShownC("%6.3f", z);
    // Moved left by 0.1 for each byte, half of the 0.2 passed with the text size, so the elevation
    // sits centred over the line.
    out.AddText(kBlack, kLayerLabels, kTag, 0.4f, 0.2f, design, 0, x0 - Length(design) * 0.1, y0 + 0.5, 0.0);
    out.AddLine(kBlack, 1, kDashDot, kLayerSectionMarks, kTag, x0, y0 + 2.0, x0, y0 - 2.0);
    if (!hasGround) return;
    // g is relative to the design point: added to y0 it gives the place on the drawing, added to z
    // the elevation to print. With z = 100 and g = 1.3 the text reads 101.300.
    const double gy = y0 + g;
    const std::string ground = FormatShownC("%6.3f", g + z);
    // Ground below the design point gets a hanging marker with its text underneath. Otherwise the
    // marker stands on the ground, and the text starts 0.45 above it, clear of the marker's 0.4.
    AddLevelMarker(out, x0, gy, g < 0.0, false);
    out.AddText(kBlack, kLayerLabels, kTag, 0.5f, 0.25f, ground, 0, x0 - Length(ground) * 0.13,
                g < 0.0 ? gy - 1.0 : gy + 0.45, 0.0);
}

void DrawGroundLine(CGraphData& out, const std::vector<COORDINATE>& ground, double x0, double y0) {
    std::vector<double> vertices;
    vertices.reserve(3 * ground.size());
    for (const COORDINATE& p : ground) {
        // The end points only carry the line outwards for the calculations and are not drawn. The
        // comparison is exact, so an end point must hold kGroundLineEnd itself, with either sign.
        if (std::fabs(p.Y) == kGroundLineEnd) continue;
        vertices.insert(vertices.end(), {x0 + p.Y, y0 + p.X, 0.0});
    }
    out.AddPline(kGreen, 1, kSolid, kLayerMeasuredGround, kTag, static_cast<int>(vertices.size() / 3), vertices.data(),
                 0);
    for (const COORDINATE& p : ground) {
        const std::string name(FieldText(p.Name, sizeof p.Name));
        // Only named points get a label and its short tick; the others appear just as bends in the
        // line.
        if (name.empty() || std::fabs(p.Y) == kGroundLineEnd) continue;
        const double x = x0 + p.Y, y = y0 + p.X;
        out.AddText(kMagenta, kLayerPoints, kTag, 0.3f, 0.15f, name, 0, x + 0.15, y + 0.15, 90.0);
        out.AddLine(kMagenta, 1, kSolid, kLayerPoints, kTag, x, y, x, y + 0.15);
    }
}

// Everything is placed relative to the design point on the centre line, which lies at (x0, y0);
// printed elevations add z again. Without a route nothing is drawn and the result is 0.
int CrossSection(GraphBuild& build, MEASURED_SECTION& s, double x0, double y0) {
    const CRoute* route = build.Route();
    if (route == nullptr) return 0;
    CGraphData& out = build.out;
    double z = 0.0;
    route->ComputeDesignElevation(s.chainage, 0.0, &z, 0);
    std::vector<COORDINATE> ground;
    BuildGroundLine(&s, route, &ground);
    const bool hasGround = !ground.empty();
    // Without ground g stays 0, so the summary keeps its normal height and no slope lines are
    // built.
    const double g = hasGround ? GroundAtCentre(ground) : 0.0;
    // The summary goes below the ground when that lies below the design point.
    const double yb = g < 0.0 ? y0 + g + 1.0 : y0;

    // The left pass also draws the centre and the chainage, which belong to both sides, so they
    // appear once.
    for (const int side : {int{SS_LEFT}, int{SS_RIGHT}}) {
        const bool left = side == SS_LEFT;
        std::vector<COORDINATE> top, bottom, slope;
        // Bottom comes before top here but after it in DrawSectionPlates. Both are the same type,
        // so the compiler would not notice a swap.
        route->BuildSectionPoints(s.chainage, side, &bottom, &top, false);
        // The last top point is the outer edge of the section; with no plates the edge falls back
        // to the centre point.
        const COORDINATE edge = top.empty() ? COORDINATE{} : top.back();
        if (hasGround) BuildSideSlopeLine(route, edge.Y, edge.X, side, &ground, &slope, s.chainage);
        // Handed in as the centre and updated by the plate drawing to where the plates end. The
        // slope line starts there, so the plates must come first.
        double x = x0, y = y0;
        if (const int r = DrawSectionPlates(build, side, 0, top, bottom, s.chainage, &x, &y); r != 0) return r;
        double width = edge.Y;
        if (!slope.empty()) {
            DrawSlopeLine(out, left, x, y, slope, x0, y0);
            // The last slope point is where the slope meets the ground. Its elevation and its
            // distance from the centre are written upright beside it, and its offset replaces the
            // edge's as the width of that side.
            const COORDINATE& stake = slope.back();
            const double sx = x0 + stake.Y, sy = y0 + stake.X;
            out.AddText(kBlack, kLayerSectionMarks, kTag, 0.4f, 0.2f, FormatShownC("%6.3f", stake.X + z), 0, sx - 0.05,
                        sy + 0.2, 90.0);
            out.AddText(kBlack, kLayerSectionMarks, kTag, 0.4f, 0.2f, FormatShownC("%6.3f", std::fabs(stake.Y)), 0,
                        sx + 0.45, sy + 0.2, 90.0);
            width = stake.Y;
        }
        if (left) {
            DrawCentre(build, s, x0, y0, z, hasGround, g);
            // yb moves the summary down with low ground: g = -3 gives yb = y0 - 2 and puts the
            // chainage at y0 - 6 instead of y0 - 4.
            const std::string chainage(FieldText(s.chainageText, sizeof s.chainageText));
            out.AddText(kBlack, kLayerSectionMarks, kTag, 0.8f, 0.4f, chainage, 0, x0 - Length(chainage) * 0.2,
                        yb - 4.0, 0.0);
            out.AddText(kBlack, kLayerSectionMarks, kTag, 0.6f, 0.3f, FormatShownC(kLeftWidth, std::fabs(width)), 0,
                        x0 - 5.0, yb - 5.0, 0.0);
            out.AddText(kBlack, kLayerSectionMarks, kTag, 0.6f, 0.3f, FormatShownC(kCutArea, s.cutArea), 0, x0 - 5.0,
                        yb - 6.0, 0.0);
        } else {
            out.AddText(kBlack, kLayerSectionMarks, kTag, 0.6f, 0.3f, FormatShownC(kRightWidth, width), 0, x0 + 1.0,
                        yb - 5.0, 0.0);
            out.AddText(kBlack, kLayerSectionMarks, kTag, 0.6f, 0.3f, FormatShownC(kFillArea, s.fillArea), 0, x0 + 1.0,
                        yb - 6.0, 0.0);
        }
    }
    if (hasGround) DrawGroundLine(out, ground, x0, y0);
    return 0;
}

} // namespace

// Writes to the section given: points without a break get the direction 90, and maxima that were
// not found become 0.
int DrawTunnelMeasuredSection(GraphBuild& build, TUNNEL_MEASURED_SECTION* section, int closeOutline, double baseY) {
    if (section == nullptr) return 0;
    return Guarded([&] { return TunnelSection(build, *section, closeOutline, baseY); });
}

int DrawMeasuredCrossSection(GraphBuild& build, MEASURED_SECTION* section, double x0, double y0) {
    if (section == nullptr) return 0;
    return Guarded([&] { return CrossSection(build, *section, x0, y0); });
}

// An index that was not copied into the snapshot draws nothing and returns 0. On a page of one
// section that is every index but the selected one.
int DrawSnapshotTunnelSection(GraphBuild& build, int index, int closeOutline, double baseY) {
    const TUNNEL_MEASURED_SECTION* stored = build.snapshot.tunnelSections.At(index);
    if (stored == nullptr) return 0;
    return Guarded([&] {
        // Copied inside Guarded, so that running out of memory during the copy also returns -1.
        // The snapshot stays as it was frozen.
        TUNNEL_MEASURED_SECTION section = *stored;
        return TunnelSection(build, section, closeOutline, baseY);
    });
}

int DrawSnapshotCrossSection(GraphBuild& build, int index, double x0, double y0) {
    const MEASURED_SECTION* stored = build.snapshot.crossSections.At(index);
    if (stored == nullptr) return 0;
    // CrossSection takes a section it may write to, so this one also works on a copy made under
    // the guard.
    return Guarded([&] {
        MEASURED_SECTION section = *stored;
        return CrossSection(build, section, x0, y0);
    });
}

} // namespace ondrava
