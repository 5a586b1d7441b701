/*
 * Makes, measures, hit-tests and renumbers the entities of a display list. A factory gets an
 * entity with its attributes from Make, fills in the geometry and passes it to Append, so an
 * entity enters its list complete or the caller gets null. Each entity's extent ends in StoreBox,
 * which refuses a box that is not finite, and the list's own extent joins the boxes that were
 * accepted. Clearing, counting, joining and the tag edits each name all six lists one by one, so a
 * further list would have to be added to every one of them.
 */
#include "drawing/graph_data.h"

#include "platform/text_codec.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace ondrava {

// Works unsigned so that wrapping is defined. Bridge 2, item 5 gives 0x40020005; bridge -1, item 0
// adds 0xFFFF0000 and wraps to 0x3FFF0000. The item is not masked: one of 0x10000 or more carries
// into the bridge's half, and a negative one borrows from it.
std::int32_t BridgeItemTag(int bridge, int item) {
    const std::uint32_t tag = 0x40000000u + (static_cast<std::uint32_t>(bridge) & 0xFFFFu) * 0x10000u +
                              static_cast<std::uint32_t>(item);
    // From bridge 0x4000 the sum reaches 0x80000000 and the tag turns negative, which matters to
    // code that compares tags by size.
    return static_cast<std::int32_t>(tag);
}

} // namespace ondrava

namespace {

constexpr double kTwoPi = 2.0 * 3.141592653589793;

// Brings an angle difference into (0, 2π]. Done with fmod rather than one step of 2π, so that the
// angles of a damaged arc give a bounded answer too; for the angles of a normalised arc both agree.
double IntoTurn(double angle) {
    // fmod keeps the sign of the angle, so the remainder lies strictly between -2π and 2π and one
    // added turn is enough: -π/2 becomes 3π/2.
    double reduced = std::fmod(angle, kTwoPi);
    // Zero counts as a full turn, so an arc from 0 to 2π has a sweep of 2π and not of nothing.
    if (reduced <= 0.0) reduced += kTwoPi;
    return reduced;
}

bool Finite(double a, double b, double c, double d) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

int StoreBox(double x0, double y0, double x1, double y1, double* minX, double* minY, double* maxX,
             double* maxY) {
    // Tested before the first write, so a refused box leaves the caller's four values as they
    // were.
    if (!Finite(x0, y0, x1, y1)) return 0;
    *minX = x0;
    *minY = y0;
    *maxX = x1;
    *maxY = y1;
    return 1;
}

// Appends a made entity; on failure to grow the list the entity is deleted and null returned.
template <typename Entity> Entity* Append(CGraphData::List<Entity>& list, std::unique_ptr<Entity> entity) {
    try {
        // If the vector cannot grow, push_back leaves `entity` untouched, and it is deleted when
        // this function returns.
        list.push_back(std::move(entity));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return list.back().get();
}

template <typename Entity>
std::unique_ptr<Entity> Make(int colour, int penWidth, int penStyle, int layer, int tag) {
    // Null instead of an exception when memory is short. The geometry still has its member
    // defaults here; the factory has to set it before Append.
    std::unique_ptr<Entity> entity(new (std::nothrow) Entity);
    if (!entity) return nullptr;
    entity->colour = colour;
    entity->penWidth = penWidth;
    entity->penStyle = penStyle;
    entity->layer = layer;
    entity->tag = tag;
    entity->hidden = 0;
    return entity;
}

template <typename Entity> void ClearFromLast(CGraphData::List<Entity>& list) {
    // Popped one by one because vector::clear does not promise an order of destruction.
    while (!list.empty())
        list.pop_back();
}

template <typename Entity> int ShiftTags(CGraphData::List<Entity>& list, int above, int delta) {
    int changed = 0;
    for (auto& entity : list) {
        // Strictly greater, compared as signed numbers: entities tagged exactly `above` keep their
        // tag, and there is no upper limit to what moves.
        if (entity->tag > above) {
            // Unsigned, as overflow of a signed sum would be undefined. A delta of -1 is added as
            // 0xFFFFFFFF, which takes one off.
            entity->tag = static_cast<std::int32_t>(static_cast<std::uint32_t>(entity->tag) +
                                                    static_cast<std::uint32_t>(delta));
            ++changed;
        }
    }
    return changed;
}

template <typename Entity> int RemoveTag(CGraphData::List<Entity>& list, int tag) {
    // remove_if moves the kept entities forward in their old order, so creation order survives the
    // removal.
    const auto from =
        std::remove_if(list.begin(), list.end(), [tag](const auto& e) { return e->tag == tag; });
    // Counted before the erase, which invalidates `from`.
    const int removed = static_cast<int>(list.end() - from);
    list.erase(from, list.end());
    return removed;
}

template <typename Entity> void JoinExtents(const CGraphData::List<Entity>& list, CGraphData::ExtentBox& box) {
    for (const auto& entity : list) {
        double x0, y0, x1, y1;
        // An entity that reports 0 is left out of both the box and its count, so one damaged
        // record does not spoil the extent of the drawing.
        if (entity && entity->GetExtent(&x0, &y0, &x1, &y1)) box.Join(x0, y0, x1, y1);
    }
}

} // namespace

int CGraphData::CGraphPoint::GetExtent(double* minX, double* minY, double* maxX, double* maxY) const {
    const double s = size;
    return StoreBox(x - s, y - s, x + s, y + s, minX, minY, maxX, maxY);
}

int CGraphData::CGraphLine::GetExtent(double* minX, double* minY, double* maxX, double* maxY) const {
    // The end points may come in any order; the box is sorted here.
    return StoreBox(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), minX, minY, maxX,
                    maxY);
}

int CGraphData::CGraphPline::GetExtent(double* minX, double* minY, double* maxX, double* maxY) const {
    const int n = VertexCount();
    // No vertices means no box, and the lines below read the first vertex without a further test.
    if (n <= 0) return 0;
    double x0 = vertices[0], y0 = vertices[1], x1 = x0, y1 = y0;
    for (int i = 1; i < n; ++i) {
        // Three doubles a vertex: vertex i starts at 3 * i, and its third value plays no part in
        // the box.
        const double x = vertices[3 * i];
        const double y = vertices[3 * i + 1];
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    // min and max pass a NaN over; a vertex that is not finite makes the whole box unusable.
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(vertices[3 * i]) || !std::isfinite(vertices[3 * i + 1])) return 0;
    return StoreBox(x0, y0, x1, y1, minX, minY, maxX, maxY);
}

int CGraphData::CGraphCircle::GetExtent(double* minX, double* minY, double* maxX, double* maxY) const {
    return StoreBox(cx - r, cy - r, cx + r, cy + r, minX, minY, maxX, maxY);
}

int CGraphData::CGraphCircle::HitTest(double x, double y, double tol) const {
    if (hidden) return 0;
    const double d = std::hypot(x - cx, y - cy);
    // The tolerance serves the outline alone. With r = 10 and tol = 0.5, a distance of 9.6 hits
    // the outline and 10.5 misses it, while a filled circle takes everything up to 10.
    if (filled) return d <= r ? 1 : 0;
    return (r - tol < d && d < r + tol) ? 1 : 0;
}

int CGraphData::CGraphArc::GetExtent(double* minX, double* minY, double* maxX, double* maxY) const {
    const double sx = cx + r * std::cos(start), sy = cy + r * std::sin(start);
    const double ex = cx + r * std::cos(end), ey = cy + r * std::sin(end);
    double x0 = std::min(sx, ex), x1 = std::max(sx, ex);
    double y0 = std::min(sy, ey), y1 = std::max(sy, ey);
    if (x1 - x0 > 0.001 || y1 - y0 > 0.001) {
        const double sweep = IntoTurn(end - start);
        // The circle's rightmost, top, leftmost and bottom points, in the order of their angles 0,
        // π/2, π and 3π/2, so that index i below gives both the point and its angle.
        const double qx[4] = {cx + r, cx, cx - r, cx};
        const double qy[4] = {cy, cy + r, cy, cy - r};
        for (int i = 0; i < 4; ++i) {
            const double rel = IntoTurn(i * (kTwoPi / 4) - start);
            // An extreme point widens the box only when the arc passes it. From π/4 to 3π/4 the
            // sweep is π/2: the top lies π/4 past the start and counts, the rightmost point lies
            // 7π/4 past it and does not.
            if (sweep >= rel) {
                x0 = std::min(x0, qx[i]);
                x1 = std::max(x1, qx[i]);
                y0 = std::min(y0, qy[i]);
                y1 = std::max(y1, qy[i]);
            }
        }
    }
    return StoreBox(x0, y0, x1, y1, minX, minY, maxX, maxY);
}

int CGraphData::CGraphArc::HitTest(double x, double y, double tol) const {
    // Settles distance, tolerance and the hidden flag first; what follows looks at direction
    // alone.
    if (!CGraphCircle::HitTest(x, y, tol)) return 0;
    const double dx = x - cx, dy = y - cy;
    const double d = std::hypot(dx, dy);
    // Rounding can push dx / d just past 1, where acos gives NaN, hence the clamp. At the centre
    // there is no direction and 0 is used.
    double phi = d > 0.0 ? std::acos(std::clamp(dx / d, -1.0, 1.0)) : 0.0;
    // acos covers only the upper half, 0 to π; a point below the centre is mirrored. Straight
    // down, acos gives π/2 and this makes it 3π/2.
    if (dy < 0.0) phi = kTwoPi - phi;
    const double sweep = IntoTurn(end - start);
    // Measured from the start, so an arc across the +x axis needs no special case: from 3π/2 to
    // 5π/2 the sweep is π, and a point at angle 0 lies π/2 past the start, a hit.
    const double rel = IntoTurn(phi - start);
    return sweep >= rel ? 1 : 0;
}

int CGraphData::CGraphText::GetExtent(double* minX, double* minY, double* maxX, double* maxY) const {
    // Counts bytes, so a two-byte GBK character takes two character widths.
    const double length = static_cast<double>(text.size()) * charWidth;
    const double h = height;
    const double theta = angle * 3.141592653589793 / 180.0;
    const double c = std::cos(theta), s = std::sin(theta);
    // Corners in order round the rectangle: along the baseline by (c, s), then up by (-s, c). At
    // 90 degrees, length 20 and height 5, the box runs from x - 5 to x and from y to y + 20.
    const double xs[4] = {x, x + length * c, x + length * c - h * s, x - h * s};
    const double ys[4] = {y, y + length * s, y + length * s + h * c, y + h * c};
    return StoreBox(*std::min_element(xs, xs + 4), *std::min_element(ys, ys + 4),
                    *std::max_element(xs, xs + 4), *std::max_element(ys, ys + 4), minX, minY, maxX, maxY);
}

void CGraphData::Clear() {
    ClearFromLast(points);
    ClearFromLast(lines);
    ClearFromLast(plines);
    ClearFromLast(circles);
    ClearFromLast(arcs);
    ClearFromLast(texts);
}

CGraphData::CGraphLine* CGraphData::AddLine(int colour, int penWidth, int penStyle, int layer, int tag,
                                            double x1, double y1, double x2, double y2) {
    auto line = Make<CGraphLine>(colour, penWidth, penStyle, layer, tag);
    if (!line) return nullptr;
    // The arguments come as two points, the members as a pair of x and a pair of y; keep the two
    // apart when editing.
    line->x1 = x1;
    line->x2 = x2;
    line->y1 = y1;
    line->y2 = y2;
    return Append(lines, std::move(line));
}

CGraphData::CGraphPline* CGraphData::AddPline(int colour, int penWidth, int, int layer, int tag, int count,
                                              const double* vertices, int) {
    if (count <= 0 || vertices == nullptr) return nullptr;
    auto pline = Make<CGraphPline>(colour, penWidth, 0, layer, tag);
    if (!pline) return nullptr;
    try {
        // Reads 3 * count doubles, which the caller must supply; the product is taken as size_t so
        // that a large count does not overflow int.
        pline->vertices.assign(vertices, vertices + 3 * static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    pline->closed = 0;
    return Append(plines, std::move(pline));
}

CGraphData::CGraphCircle* CGraphData::AddCircle(int colour, int, int, int layer, int tag, int, double cx,
                                                double cy, double r) {
    auto circle = Make<CGraphCircle>(colour, 1, 0, layer, tag);
    if (!circle) return nullptr;
    circle->cx = cx;
    circle->cy = cy;
    circle->r = r;
    circle->filled = 0;
    return Append(circles, std::move(circle));
}

CGraphData::CGraphArc* CGraphData::AddArc(int colour, int penWidth, int penStyle, int layer, int tag, int,
                                          double cx, double cy, double r, double startAngle,
                                          double endAngle) {
    auto normalise = [](double a) {
        if (a < 0.0) return a + kTwoPi;
        if (a > kTwoPi) return a - kTwoPi;
        return a;
    };
    double start = normalise(startAngle);
    double end = normalise(endAngle);
    // Keeps the sweep counter-clockwise: 3π/2 to π/2 is stored as 3π/2 to 5π/2. Hence `end` may
    // exceed 2π.
    if (start > end) end += kTwoPi;
    // Also refuses angles that are not numbers: no sweep can be told from them.
    if (!(std::fabs(start - end) >= 1e-5)) return nullptr;
    auto arc = Make<CGraphArc>(colour, penWidth, penStyle, layer, tag);
    if (!arc) return nullptr;
    arc->cx = cx;
    arc->cy = cy;
    arc->r = r;
    arc->filled = 0;
    arc->start = start;
    arc->end = end;
    return Append(arcs, std::move(arc));
}

CGraphData::CGraphText* CGraphData::AddText(int colour, int layer, int tag, float height, float charWidth,
                                            const char* text, int fixedSize, double x, double y,
                                            double angle) {
    // A string_view must not be made from a null pointer, so null becomes an empty text; the
    // entity is still added.
    return AddText(colour, layer, tag, height, charWidth, text ? std::string_view(text) : std::string_view(),
                   fixedSize, x, y, angle);
}

CGraphData::CGraphText* CGraphData::AddText(int colour, int layer, int tag, float height, float charWidth,
                                            std::string_view text, int fixedSize, double x, double y,
                                            double angle) {
    auto entity = Make<CGraphText>(colour, 1, 1, layer, tag);
    if (!entity) return nullptr;
    entity->height = height;
    entity->charWidth = charWidth;
    try {
        entity->text = ondrava::CutGbk(text, ondrava::kGraphTextMaxBytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    entity->fixedSize = fixedSize;
    entity->x = x;
    entity->y = y;
    entity->angle = angle;
    return Append(texts, std::move(entity));
}

CGraphData::CGraphPoint* CGraphData::AppendPoint(const CGraphPoint& point) {
    // Copies the attributes too, tag and hidden flag included, instead of setting them as Make
    // does. The caller keeps its own point.
    std::unique_ptr<CGraphPoint> copy(new (std::nothrow) CGraphPoint(point));
    if (!copy) return nullptr;
    return Append(points, std::move(copy));
}

void CGraphData::ExtentBox::Join(double x0, double y0, double x1, double y1, int entities) {
    // Tested by count, since the zeros of an empty box are no real corner: joining them would
    // stretch a plan at easting 500000 back to the origin. Joining with `entities` 0 leaves the
    // box empty in this sense, and the next one replaces it.
    if (count == 0) {
        minX = x0;
        minY = y0;
        maxX = x1;
        maxY = y1;
    } else {
        minX = std::min(minX, x0);
        minY = std::min(minY, y0);
        maxX = std::max(maxX, x1);
        maxY = std::max(maxY, y1);
    }
    count += entities;
}

int CGraphData::GetExtent(double* minX, double* minY, double* maxX, double* maxY) const {
    ExtentBox box;
    JoinExtents(points, box);
    JoinExtents(lines, box);
    JoinExtents(plines, box);
    JoinExtents(circles, box);
    JoinExtents(arcs, box);
    JoinExtents(texts, box);
    *minX = box.minX;
    *minY = box.minY;
    *maxX = box.maxX;
    *maxY = box.maxY;
    return box.count;
}

// Includes entities without a finite extent, so it can be larger than what GetExtent returns.
int CGraphData::EntityCount() const {
    return static_cast<int>(points.size() + lines.size() + plines.size() + circles.size() + arcs.size() +
                            texts.size());
}

// With `above` the tag 0x40010003 and delta -1, 0x40010004 becomes 0x40010003. When closing the
// gap of a removed item, remove first: after the shift its follower has the same tag and would be
// deleted with it.
int CGraphData::ShiftDetailEntityTags(int above, int delta) {
    return ShiftTags(points, above, delta) + ShiftTags(lines, above, delta) +
           ShiftTags(plines, above, delta) + ShiftTags(circles, above, delta) +
           ShiftTags(arcs, above, delta) + ShiftTags(texts, above, delta);
}

int CGraphData::RemoveDetailEntitiesByTag(int tag) {
    return RemoveTag(points, tag) + RemoveTag(lines, tag) + RemoveTag(plines, tag) + RemoveTag(circles, tag) +
           RemoveTag(arcs, tag) + RemoveTag(texts, tag);
}
