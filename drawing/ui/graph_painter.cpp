/*
 * Paints a drawing list through a view transform into a picture of 3W by 3H pixels. Paint walks
 * the list kind by kind; an entity that passes Visible goes to the painter of its kind, which
 * converts it to pixels and sets the pen, and where it fills the brush, before drawing.
 * Coordinates too large to hand to Qt directly are cut down first: lines and arc pieces in
 * Segment, polygons in ClipPolygon, filled circles in PaintHugeDisc. No method relies on the pen
 * or brush left by the entity before.
 */
#include "drawing/ui/graph_painter.h"

#include "platform/ui/text_utilities_qt.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygon>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

using ondrava::ClampToInt;

constexpr double kTwoPi = 2.0 * 3.141592653589793;
// Lines and polygons are clipped this far outside the picture, so that their clipped ends never show.
constexpr double kClipMargin = 64.0;
// Beyond this radius in pixels a circle is traced only where it can show.
constexpr int kLargestDirectRadius = 1 << 20;

// Red sits in the low byte, then green, then blue; the top byte is ignored. 0x00FF8000 gives red
// 0, green 128, blue 255. The unsigned cast keeps the shifts free of sign bits.
QColor ColourOf(std::int32_t colour) {
    const auto c = static_cast<std::uint32_t>(colour);
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// A GDI pen: the dashed styles hold only for pens one pixel wide; 5 draws nothing.
QPen PenOf(std::int32_t colour, std::int32_t width, std::int32_t style) {
    // A negative width becomes 0, which Qt draws one pixel wide, so 0 may carry a dash style as 1
    // does.
    const int w = std::clamp<std::int32_t>(width, 0, 1 << 16);
    Qt::PenStyle qtStyle = Qt::SolidLine;
    if (w <= 1) {
        switch (style) {
        case 1:
            qtStyle = Qt::DashLine;
            break;
        case 2:
            qtStyle = Qt::DotLine;
            break;
        case 3:
            qtStyle = Qt::DashDotLine;
            break;
        case 4:
            qtStyle = Qt::DashDotDotLine;
            break;
        default:
            break;
        }
    }
    // Tested outside the width check, so style 5 suppresses the line at any width.
    if (style == 5) qtStyle = Qt::NoPen;
    QPen pen(ColourOf(colour), w, qtStyle);
    return pen;
}

// NaN and infinity fail the comparison too, so callers can treat false as "do not hand this to
// Qt".
bool InRange(double v) {
    return std::fabs(v) < static_cast<double>(kLargestDirectRadius);
}

// Sutherland-Hodgman against one side of the rectangle.
template <typename Inside, typename Cross>
std::vector<QPointF> ClipSide(const std::vector<QPointF>& in, Inside inside, Cross cross) {
    // Walks the edges including the one from the last point back to the first. A cut point is
    // asked for only when an edge's ends lie on different sides, so an edge leaving adds its start
    // and the cut, one entering adds the cut alone, and one wholly outside adds nothing. Empty
    // input gives empty output.
    std::vector<QPointF> out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const QPointF& a = in[i];
        const QPointF& b = in[(i + 1) % in.size()];
        if (inside(a)) {
            out.push_back(a);
            if (!inside(b)) out.push_back(cross(a, b));
        } else if (inside(b)) {
            out.push_back(cross(a, b));
        }
    }
    return out;
}

std::vector<QPointF> ClipPolygon(std::vector<QPointF> points, const QRectF& r) {
    // The divisor cannot be zero, as ClipSide calls this only for edges whose ends lie on
    // different sides of x. From (0, 0) to (100, 50) at x = 60 the cut is (60, 30).
    auto atX = [](const QPointF& a, const QPointF& b, double x) {
        return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()));
    };
    auto atY = [](const QPointF& a, const QPointF& b, double y) {
        return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y);
    };
    // Each pass cuts the previous pass's result, so after four the polygon lies inside all sides;
    // it may come out empty.
    points = ClipSide(
        points, [&](const QPointF& p) { return p.x() >= r.left(); },
        [&](const QPointF& a, const QPointF& b) { return atX(a, b, r.left()); });
    points = ClipSide(
        points, [&](const QPointF& p) { return p.x() <= r.right(); },
        [&](const QPointF& a, const QPointF& b) { return atX(a, b, r.right()); });
    points = ClipSide(
        points, [&](const QPointF& p) { return p.y() >= r.top(); },
        [&](const QPointF& a, const QPointF& b) { return atY(a, b, r.top()); });
    points = ClipSide(
        points, [&](const QPointF& p) { return p.y() <= r.bottom(); },
        [&](const QPointF& a, const QPointF& b) { return atY(a, b, r.bottom()); });
    return points;
}

} // namespace

CGraphPainter::CGraphPainter(QPainter& painter, const ondrava::ViewTransform& transform)
    : painter_(painter), t_(transform), window_(transform.PictureWindow()) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, false);
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Later painting covers earlier, so polylines, with their filled shapes, end up over the texts,
// and the texts over the lines. Each list is walked backwards, which leaves its first entity on
// top of its kind.
void CGraphPainter::Paint(const CGraphData& list) {
    for (auto it = list.points.rbegin(); it != list.points.rend(); ++it)
        if (Visible(**it)) PaintPoint(**it);
    for (auto it = list.lines.rbegin(); it != list.lines.rend(); ++it)
        if (Visible(**it)) PaintLine(**it);
    for (auto it = list.circles.rbegin(); it != list.circles.rend(); ++it)
        if (Visible(**it)) PaintCircle(**it);
    for (auto it = list.arcs.rbegin(); it != list.arcs.rend(); ++it)
        if (Visible(**it)) PaintArc(**it);
    for (auto it = list.texts.rbegin(); it != list.texts.rend(); ++it)
        if (Visible(**it)) PaintText(**it);
    for (auto it = list.plines.rbegin(); it != list.plines.rend(); ++it)
        if (Visible(**it)) PaintPline(**it);
}

double CGraphPainter::MaxSteps() const {
    // The perimeter of the picture grown by the margin on every side, plus 64 spare steps. W = 800
    // and H = 600 give 2 * (2400 + 1800 + 256) + 64 = 8976.
    return 2.0 * (3.0 * t_.W + 3.0 * t_.H + 4 * kClipMargin) + 64.0;
}

bool CGraphPainter::Visible(const CGraphData::CGraphBase& entity) const {
    if (entity.hidden) return false;
    double x0, y0, x1, y1;
    // An entity without an extent is not painted. The test compares bounding boxes in section
    // coordinates, so one that passes may still miss the picture and is cut later.
    if (!entity.GetExtent(&x0, &y0, &x1, &y1)) return false;
    return window_.Meets(x0, y0, x1, y1);
}

void CGraphPainter::Segment(double x0, double y0, double x1, double y1) {
    const double w = 3.0 * t_.W, h = 3.0 * t_.H;
    // Takes pixels. Keeps coordinates handed to Qt near the picture however far the line runs.
    if (!ondrava::ClipSegment(x0, y0, x1, y1, -kClipMargin, -kClipMargin, w + kClipMargin, h + kClipMargin))
        return;
    painter_.drawLine(QLineF(x0, y0, x1, y1));
}

void CGraphPainter::PaintPoint(const CGraphData::CGraphPoint& point) {
    const double s = t_.s;
    // Here s is section units per pixel, so points show only when zoomed in to 0.1 or finer. The
    // size divided by s decides whether to draw, but the circle below takes the size itself as its
    // radius in pixels: size 2 at s = 0.05 passes with 40 and is drawn 4 pixels across. Written
    // negated so that a NaN scale draws nothing.
    if (!(s <= 0.1) || ClampToInt(point.size / s) < 2) return;
    const double px = t_.PixelX(point.x), py = t_.PixelY(point.y);
    const double size = point.size;
    painter_.setPen(PenOf(point.colour, 1, 0));
    painter_.setBrush(ColourOf(point.colour));
    painter_.drawEllipse(QRectF(px - size, py - size, 2 * size, 2 * size));
}

void CGraphPainter::PaintLine(const CGraphData::CGraphLine& line) {
    const double px1 = t_.PixelX(line.x1), py1 = t_.PixelY(line.y1);
    const double px2 = t_.PixelX(line.x2), py2 = t_.PixelY(line.y2);
    // A line spanning at most one pixel both ways is dropped, as is one with NaN ends.
    if (!(std::fabs(px1 - px2) > 1 || std::fabs(py1 - py2) > 1)) return;
    painter_.setPen(PenOf(line.colour, line.penWidth, line.penStyle));
    Segment(px1, py1, px2, py2);
}

void CGraphPainter::PaintCircle(const CGraphData::CGraphCircle& circle) {
    const int rp = ClampToInt(circle.r / t_.s);
    if (rp <= 1) return;
    painter_.setPen(PenOf(circle.colour, circle.penWidth, circle.penStyle));
    if (circle.filled)
        painter_.setBrush(ColourOf(circle.colour));
    else
        painter_.setBrush(Qt::NoBrush);
    // The brush is already set, and PaintHugeDisc uses it; an outline goes through StepArc as a
    // full turn instead.
    if (rp > kLargestDirectRadius) {
        if (circle.filled)
            PaintHugeDisc(circle.cx, circle.cy, circle.r);
        else
            StepArc(circle.cx, circle.cy, circle.r, 0.0, kTwoPi);
        return;
    }
    const double px = t_.PixelX(circle.cx), py = t_.PixelY(circle.cy);
    painter_.drawEllipse(QRectF(px - rp, py - rp, 2.0 * rp, 2.0 * rp));
}

void CGraphPainter::PaintArc(const CGraphData::CGraphArc& arc) {
    painter_.setPen(PenOf(arc.colour, arc.penWidth, arc.penStyle));
    double end = arc.end;
    // An arc may run through angle 0: from 3π/2 to π/2 the end becomes 5π/2, giving a half turn.
    // Equal angles give no length, so StepArc draws nothing.
    if (end < arc.start) end += kTwoPi;
    StepArc(arc.cx, arc.cy, arc.r, arc.start, end);
}

void CGraphPainter::StepArc(double cx, double cy, double r, double start, double end) {
    const double length = (end - start) * r / t_.s; // in pixels
    if (!(length >= 1.0) || !std::isfinite(length)) return;
    // One step per pixel of arc, but at least ten: r = 10 at s = 0.05 makes a full circle about
    // 1257 pixels long, so a step is 0.005 radians, while an arc 4 pixels long gets ten steps of
    // 0.4 pixels.
    const double step = (end - start) / std::max(10.0, length);
    // A few pixels of slack, so that a piece entering the picture starts outside it.
    ondrava::WorldWindow window = window_;
    const double slack = 4.0 * t_.s;
    window.minX -= slack;
    window.minY -= slack;
    window.maxX += slack;
    window.maxY += slack;
    // A step is at least a pixel of outline and a circle's visible part is no longer than the
    // picture's perimeter; the bound holds where rounding of a damaged radius would not.
    const double steps = MaxSteps();
    for (const auto& [from, to] : ondrava::VisibleArcIntervals(cx, cy, r, start, end, window)) {
        // Steps are counted from the arc's start, not from the visible piece, so the vertices stay
        // on the same angles whichever part shows. Rounding outward covers the whole piece: with
        // start 0 and step 0.005, a piece from 1.0021 to 1.0084 runs from step 200 to 202.
        const double first = std::floor((from - start) / step);
        const double last = std::min(std::ceil((to - start) / step), first + steps);
        bool moved = false;
        double px = 0, py = 0;
        for (double k = first; k <= last; k += 1.0) {
            // The last step is cut to the arc's end, so the arc never overshoots; the break below
            // then stops further steps from repeating that point.
            const double a = std::min(start + k * step, end);
            const double x = t_.PixelX(cx + r * std::cos(a));
            const double y = t_.PixelY(cy + r * std::sin(a));
            // Steps landing on the same pixel position as the last one are passed over, so no
            // zero-length segments are drawn.
            if (moved && (x != px || y != py)) Segment(px, py, x, y);
            if (!moved || x != px || y != py) {
                px = x;
                py = y;
                moved = true;
            }
            if (a >= end) break;
        }
    }
}

void CGraphPainter::PaintHugeDisc(double cx, double cy, double r) {
    // The disc's part in the picture is convex: trace its outline there, take the picture's corners
    // that lie inside it, and fill the points in angular order about their middle.
    ondrava::WorldWindow window = window_;
    const double slack = kClipMargin * t_.s;
    window.minX -= slack;
    window.minY -= slack;
    window.maxX += slack;
    window.maxY += slack;
    std::vector<QPointF> points;
    const double step = t_.s / r; // about a pixel of outline
    const double steps = MaxSteps();
    for (const auto& [from, to] : ondrava::VisibleArcIntervals(cx, cy, r, 0.0, kTwoPi, window)) {
        // Widened when needed so that one piece yields about MaxSteps points at most, however
        // large the radius.
        const double pieceStep = std::max(step, (to - from) / steps);
        for (double a = from;;) {
            points.emplace_back(t_.ExactPixelX(cx + r * std::cos(a)), t_.ExactPixelY(cy + r * std::sin(a)));
            const double next = std::min(a + pieceStep, to);
            // Ends at the piece's end, and also when the step is too small to change the angle in
            // floating point, which would otherwise loop for ever.
            if (!(next > a)) break;
            a = next;
        }
    }
    // Without the corners, a disc covering the whole picture would give no points and stay
    // unpainted, and one covering a corner would have it cut off.
    for (double x : {window.minX, window.maxX})
        for (double y : {window.minY, window.maxY})
            if (std::hypot(x - cx, y - cy) <= r) points.emplace_back(t_.ExactPixelX(x), t_.ExactPixelY(y));
    if (points.size() < 3) return;
    QPointF middle(0, 0);
    for (const QPointF& p : points)
        middle += p;
    // The mean of points of a convex shape lies within it, so sorting by angle around it gives an
    // outline that does not cross itself.
    middle /= static_cast<double>(points.size());
    std::sort(points.begin(), points.end(), [&](const QPointF& a, const QPointF& b) {
        return std::atan2(a.y() - middle.y(), a.x() - middle.x()) <
               std::atan2(b.y() - middle.y(), b.x() - middle.x());
    });
    // The pen outlines the polygon as well, but its edges along the window's border lie the clip
    // margin outside the picture and do not show.
    painter_.drawPolygon(QPolygonF(QList<QPointF>(points.begin(), points.end())));
}

void CGraphPainter::PaintText(const CGraphData::CGraphText& text) {
    const bool fixed = text.fixedSize != 0;
    // A fixed text's height and character width are already pixels; others are divided by the
    // scale, so height 2.5 at s = 0.1 becomes 25 pixels. The size limits below apply to both.
    const int fontHeight = fixed ? ClampToInt(text.height) : ClampToInt(text.height / t_.s);
    const int charWidth = fixed ? ClampToInt(text.charWidth) : ClampToInt(text.charWidth / t_.s);
    if (fontHeight < ondrava::kSmallestTextPixels || fontHeight > ondrava::kLargestTextPixels ||
        text.text.empty())
        return;

    double ax = text.x, ay = text.y;
    double escapement = 0.0; // degrees, counter-clockwise
    if (fixed) {
        // A fixed-size text takes its corner from this box and stays upright, as the escapement
        // keeps its 0.
        const std::optional<ondrava::PixelBox> box = ondrava::FixedTextBox(text);
        if (!box) return;
        ax = box->x;
        ay = box->y;
    } else {
        // The text's top-left corner is placed, so that its lower-left corner lands at (x, y).
        const double theta = (text.angle + 90.0) * 3.141592653589793 / 180.0;
        ax += text.height * std::cos(theta);
        ay += text.height * std::sin(theta);
        escapement = ClampToInt(text.angle * 10) / 10.0;
    }
    const double px = t_.PixelX(ax), py = t_.PixelY(ay);
    if (!InRange(px) || !InRange(py)) return;

    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Zen Hei")});
    font.setPixelSize(fontHeight);
    font.setStyleStrategy(QFont::NoAntialias);
    const QString shown = AnsiToQString(text.text);
    const QFontMetricsF metrics(font);
    // One byte of the text is one character width wide, as the fixed-pitch cells of the system font.
    const double natural = metrics.horizontalAdvance(shown);
    // Counts bytes of the stored text, not characters of the converted one, so a two-byte
    // character takes two cells. Four bytes at width 8 want 32 pixels; if the font gives 40, the
    // stretch is 0.8. Without a usable width the font's own spacing stays.
    const double wanted = static_cast<double>(text.text.size()) * charWidth;
    const double stretch = (charWidth > 0 && natural > 0) ? wanted / natural : 1.0;

    painter_.save();
    painter_.setFont(font);
    painter_.setPen(ColourOf(text.colour));
    // Qt applies these to the text in reverse: it is stretched along its own baseline, then turned
    // about its corner, then moved into place. Another order would skew turned text. The angle is
    // negated because Qt turns clockwise for positive values.
    painter_.translate(px, py);
    painter_.rotate(-escapement);
    painter_.scale(stretch, 1.0);
    // Qt places text by its baseline, so the ascent brings the top of the letters to the corner.
    // The restore then keeps the transform from reaching the next entity.
    painter_.drawText(QPointF(0.0, metrics.ascent()), shown);
    painter_.restore();
}

void CGraphPainter::PaintPline(const CGraphData::CGraphPline& pline) {
    const int n = pline.VertexCount();
    if (n <= 0) return;
    painter_.setPen(PenOf(pline.colour, pline.penWidth == 0 ? 1 : pline.penWidth, pline.penStyle));
    std::vector<QPointF> points;
    points.reserve(static_cast<std::size_t>(n));
    bool direct = true;
    for (int i = 0; i < n; ++i) {
        // Three numbers are stored per vertex and the third is not read here: vertex 2 takes
        // entries 6 and 7.
        const double x = t_.PixelX(pline.vertices[3 * i]);
        const double y = t_.PixelY(pline.vertices[3 * i + 1]);
        // A single vertex out of range, or NaN, sends the whole polyline down the clipped path.
        direct = direct && InRange(x) && InRange(y);
        points.emplace_back(x, y);
    }
    if (pline.closed) {
        painter_.setBrush(ColourOf(pline.colour));
        if (!direct) {
            const QRectF picture(-kClipMargin, -kClipMargin, 3.0 * t_.W + 2 * kClipMargin,
                                 3.0 * t_.H + 2 * kClipMargin);
            // Clipped as a polygon, not edge by edge, so that the fill stays closed along the
            // picture's border.
            points = ClipPolygon(std::move(points), picture);
            if (points.size() < 3) return;
        }
        painter_.drawPolygon(QPolygonF(QList<QPointF>(points.begin(), points.end())));
        return;
    }
    if (direct) {
        painter_.drawPolyline(QPolygonF(QList<QPointF>(points.begin(), points.end())));
        return;
    }
    // An open line has no fill to keep whole, so each edge is clipped by itself and those outside
    // are dropped.
    for (std::size_t i = 1; i < points.size(); ++i)
        Segment(points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y());
}
