// Tunnel contours: two templates' items blended, completed, grown by a thickness, and a surveyed
// point measured against them.

#include "model/tunnel_contour.h"

#include "model/cross_section.h"
#include "model/geometry.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

using ondrava::ComputeDistanceAzimuth;
using ondrava::DistanceAzimuth;
using ondrava::DistanceAzimuthToDelta;
using ondrava::kLengthTolerance;
using ondrava::kNoValue;
using ondrava::NarrowToFloat;
using ondrava::PlanePoint;

namespace {

constexpr double kDegree = ondrava::kPi / 180.0;
// A radius of no value is a straight; a chord component of no value is not given.
constexpr double kStraight = ondrava::kNoValue;

bool IsStraight(double radius) {
    return !(std::fabs(radius) < kStraight); // NaN too
}

double Reduce(double direction) {
    double r = std::fmod(direction, 360.0);
    if (r < 0.0) r += 360.0;
    if (r >= 360.0) r -= 360.0;
    return r + 0.0;
}

PlanePoint Moved(PlanePoint point, double distance, double direction) {
    const PlanePoint delta = DistanceAzimuthToDelta(distance, direction);
    return {point.x + delta.x, point.y + delta.y};
}

double Distance(PlanePoint p, PlanePoint q) {
    return std::hypot(p.x - q.x, p.y - q.y);
}

// Central angle in degrees of an arc of radius r >= 0 over a chord. A chord longer than the diameter
// by less than 0.001 (a semicircle up to rounding) is the diameter; a longer one has no arc: 0.
double CentralAngle(double chord, double r) {
    const double half = chord / (2.0 * r);
    if (half <= 1.0) return 2.0 * std::asin(half) / kDegree;
    return half > 1.0 && chord - 2.0 * r < kLengthTolerance ? 180.0 : 0.0;
}

// Completes one item of side s met with the running direction: an arc gets its angle from its chord
// (when the angle is 0 or the chord is given) or its chord from its angle; a straight gets the angle
// 0. `start` becomes its tangent direction at its start and `running` the one at its end. false,
// with the item and `running` unchanged, when its chord is below 0.001.
bool CompleteItem(MODEL_ITEM& item, int s, double& running, double& start) {
    const double dx = item.dx, dy = item.dy, radius = item.radius;
    double angle = item.angle;
    if (IsStraight(radius)) {
        const DistanceAzimuth chord = ComputeDistanceAzimuth(dx, dy);
        if (!(chord.distance >= kLengthTolerance)) return false;
        item.angle = 0.0;
        start = running = chord.azimuth;
        return true;
    }
    const double r = s * radius;
    if (angle == 0.0 || (dx < kStraight && dy < kStraight)) {
        const DistanceAzimuth chord = ComputeDistanceAzimuth(dx, dy);
        if (!(chord.distance >= kLengthTolerance)) return false;
        angle = CentralAngle(chord.distance, r);
        start = chord.azimuth - s * angle / 2.0;
    } else {
        // A negative chord (a negative angle) runs the other way.
        const double chord = 2.0 * r * std::sin(angle / 2.0 * kDegree);
        const PlanePoint delta = DistanceAzimuthToDelta(chord, running + s * angle / 2.0);
        item.dx = delta.x;
        item.dy = delta.y;
        start = running;
    }
    item.angle = angle;
    running = start + s * angle;
    return true;
}

bool OnSide(double radius, int s) {
    return s * radius >= 0.0; // also -0.0 and 0.0 on both sides, NaN on neither
}

// One completed item placed in the contour frame.
struct Segment {
    PlanePoint start;
    PlanePoint end;
    double chordDirection = 0.0;
    double startDirection = 0.0; // tangent at the start
    double angle = 0.0;
    bool arc = false; // an arc whose chord is longer than its diameter has no angle and counts as its chord
    double radius = 0.0; // magnitude
    PlanePoint centre;
};

Segment MakeSegment(const MODEL_ITEM& item, int s, PlanePoint start, double startDirection) {
    Segment g;
    g.start = start;
    g.end = {start.x + item.dx, start.y + item.dy};
    g.chordDirection = ComputeDistanceAzimuth(item.dx, item.dy).azimuth;
    g.startDirection = startDirection;
    g.angle = item.angle;
    g.arc = !IsStraight(item.radius) && g.angle != 0.0;
    g.radius = s * item.radius;
    if (g.arc) g.centre = Moved(start, g.radius, startDirection + 90.0 * s);
    return g;
}

// Calls visit with each item of side s in turn, completed, from the crown.
template <typename Visit> void WalkSide(const TUNNEL_CONTOUR& contour, int s, Visit visit) {
    PlanePoint at{static_cast<double>(contour.archHeight), 0.0};
    double running = s < 0 ? 270.0 : 90.0;
    for (MODEL_ITEM item : contour.items) {
        if (!OnSide(item.radius, s)) continue;
        double start = 0.0;
        if (!CompleteItem(item, s, running, start)) continue;
        const Segment segment = MakeSegment(item, s, at, start);
        at = segment.end;
        visit(segment);
    }
}

// ---- A point against the contour ----

struct Break {
    double vertical = kNoValue;
    double horizontal = kNoValue;
    double radial = kNoValue;
    double direction = 0.0; // of the radial line
    bool hasRadial = false;
};

void KeepSmaller(double& best, double candidate) {
    if (std::fabs(candidate) < std::fabs(best)) best = candidate;
}

void KeepRadial(Break& b, double radial, double direction) {
    if (!(std::fabs(radial) < std::fabs(b.radial))) return;
    b.radial = radial;
    b.direction = Reduce(direction);
    b.hasRadial = true;
}

// Whether the direction from the arc's centre lies in the arc's sector.
bool InSector(const Segment& g, int s, double direction) {
    const double startRadial = g.startDirection - 90.0 * s;
    return s > 0 ? ondrava::IsAngleInSector(startRadial, g.angle, direction)
                 : ondrava::IsAngleInSector(startRadial - g.angle, g.angle, direction);
}

void MeasureArc(const Segment& g, int s, PlanePoint p, Break& b) {
    const PlanePoint c = g.centre;
    const double r = g.radius;
    const DistanceAzimuth polar = ComputeDistanceAzimuth(p.x - c.x, p.y - c.y);
    if (InSector(g, s, polar.azimuth)) KeepRadial(b, r - polar.distance, polar.azimuth);
    // The vertical line through the point, then the horizontal one.
    const double across = p.y - c.y;
    const double height2 = r * r - across * across;
    if (height2 >= 0.0) {
        for (double x : {std::sqrt(height2), -std::sqrt(height2)})
            if (InSector(g, s, ComputeDistanceAzimuth(x, across).azimuth))
                KeepSmaller(b.vertical, c.x + x - p.x);
    }
    const double up = p.x - c.x;
    const double width2 = r * r - up * up;
    if (width2 >= 0.0) {
        for (double y : {std::sqrt(width2), -std::sqrt(width2)})
            if (InSector(g, s, ComputeDistanceAzimuth(up, y).azimuth))
                KeepSmaller(b.horizontal, c.y + y - p.y);
    }
}

void MeasureLine(const Segment& g, int s, PlanePoint p, Break& b) {
    const double ex = g.end.x - g.start.x, ey = g.end.y - g.start.y;
    const double qx = p.x - g.start.x, qy = p.y - g.start.y;
    const double along = (qx * ex + qy * ey) / (ex * ex + ey * ey); // the chord is at least 0.001
    const double outward = g.chordDirection - 90.0 * s;
    const PlanePoint normal = DistanceAzimuthToDelta(1.0, outward);
    const double outside = qx * normal.x + qy * normal.y;
    if (std::fabs(outside) < kLengthTolerance || (along >= 0.0 && along <= 1.0))
        KeepRadial(b, -outside, outward);
    if (ey != 0.0) {
        const double t = qy / ey;
        if (t >= 0.0 && t <= 1.0) KeepSmaller(b.vertical, g.start.x + t * ex - p.x);
    }
    if (ex != 0.0) {
        const double t = qx / ex;
        if (t >= 0.0 && t <= 1.0) KeepSmaller(b.horizontal, g.start.y + t * ey - p.y);
    }
}

Break MeasureSide(const TUNNEL_CONTOUR& contour, int s, PlanePoint p) {
    Break b;
    WalkSide(contour, s, [&](const Segment& g) {
        if (g.arc)
            MeasureArc(g, s, p, b);
        else
            MeasureLine(g, s, p, b);
    });
    return b;
}

void WriteBreak(COORDINATE* out, const Break& b) {
    *out = COORDINATE{};
    out->X = b.vertical;
    out->Y = b.horizontal;
    out->Z = b.radial;
    if (b.hasRadial) std::snprintf(out->Name, sizeof out->Name, "%10.6f", b.direction);
}

// ---- Growing by a thickness ----

// An item moved along its normals: its moved line (or circle), and the start it was joined at.
struct MovedItem {
    std::size_t index = 0;
    bool arc = false;
    PlanePoint lineStart;
    PlanePoint lineEnd;
    PlanePoint centre;
    double radius = 0.0; // moved magnitude
    PlanePoint start;
};

ondrava::LineEquation LineThrough(PlanePoint p, PlanePoint q) {
    const double a = q.y - p.y, b = p.x - q.x;
    return {a, b, -(a * p.x + b * p.y)};
}

// Where the moved item meets the previous one: their intersection nearer the previous item's moved
// end; without one (or touching) that moved end itself.
PlanePoint Join(const MovedItem& previous, const MovedItem& item) {
    if (!previous.arc && !item.arc) {
        PlanePoint joint;
        return ondrava::IntersectLinesByPointsEx(previous.lineStart, previous.lineEnd, item.lineStart,
                                                 item.lineEnd, joint)
                   ? joint
                   : previous.lineEnd;
    }
    PlanePoint p1, p2;
    int found;
    if (!previous.arc)
        found = ondrava::IntersectLineCircle(LineThrough(previous.lineStart, previous.lineEnd), item.centre,
                                             item.radius, p1, p2);
    else if (!item.arc)
        found = ondrava::IntersectLineCircle(LineThrough(item.lineStart, item.lineEnd), previous.centre,
                                             previous.radius, p1, p2);
    else
        found = ondrava::IntersectCircles(previous.centre, previous.radius, item.centre, item.radius, p1, p2);
    if (found != 2) return previous.lineEnd;
    return Distance(p1, previous.lineEnd) <= Distance(p2, previous.lineEnd) ? p1 : p2;
}

// The moved item runs from its joined start to `end`; an arc's angle is derived again later.
void Settle(MODEL_ITEM& item, const MovedItem& moved, PlanePoint end, int s, double thickness) {
    item.dx = end.x - moved.start.x;
    item.dy = end.y - moved.start.y;
    const double radius = item.radius;
    if (!IsStraight(radius)) {
        item.angle = 0.0;
        item.radius = radius + s * thickness;
    }
}

void OffsetSide(TUNNEL_CONTOUR& contour, int s, double t, double archHeight) {
    PlanePoint at{archHeight, 0.0}; // running start of the unmoved chain
    // Every walk of the grown contour starts at the grown crown, so the side's first item must start
    // there too: its moved line starts elsewhere when it leaves the crown sloping, and the rest of the
    // side would then land beside its moved lines.
    const PlanePoint grownCrown{archHeight + t, 0.0};
    bool havePrevious = false;
    MovedItem previous;
    for (std::size_t i = 0; i < contour.items.size(); ++i) {
        MODEL_ITEM& item = contour.items[i];
        const double radius = item.radius;
        if (!OnSide(radius, s)) continue;
        const double dx = item.dx, dy = item.dy, angle = item.angle;
        const DistanceAzimuth chord = ComputeDistanceAzimuth(dx, dy);
        const bool measurable = chord.distance >= kLengthTolerance;
        const PlanePoint a = at;
        const PlanePoint b{a.x + dx, a.y + dy};
        if (measurable) at = b; // as the measuring walk places items
        const double r = s * radius;
        if (!IsStraight(radius) && r + t < 0.0) {
            // The arc would turn inside out.
            item = MODEL_ITEM{0.0, 0.0, s * kStraight, 0.0};
            continue;
        }
        if (!measurable) continue;

        MovedItem moved;
        moved.index = i;
        moved.arc = !IsStraight(radius) && angle != 0.0;
        const double half = moved.arc ? s * angle / 2.0 : 0.0;
        const double outward = chord.azimuth - 90.0 * s;
        const double turn = t < 0.0 ? 180.0 : 0.0;
        moved.lineStart = Moved(a, std::fabs(t), outward - half + turn);
        moved.lineEnd = Moved(b, std::fabs(t), outward + half + turn);
        if (moved.arc) {
            moved.centre = Moved(a, -r, outward - half);
            moved.radius = r + t;
        }
        if (havePrevious) {
            const PlanePoint joint = Join(previous, moved);
            Settle(contour.items[previous.index], previous, joint, s, t);
            moved.start = joint;
        } else {
            moved.start = grownCrown;
        }
        previous = moved;
        havePrevious = true;
    }
    if (havePrevious) Settle(contour.items[previous.index], previous, previous.lineEnd, s, t);
}

// ---- Blending ----

// The items of one side of a template in order (side 1 as GetSideModelItem counts it: radius <= 0),
// with missing chords derived as the contour's completion derives them, so that an item given by
// radius and angle blends by its chord.
std::vector<MODEL_ITEM> SideItems(const std::vector<MODEL_ITEM>& all, int s) {
    std::vector<MODEL_ITEM> items;
    items.reserve(all.size());
    double running = s < 0 ? 270.0 : 90.0;
    for (MODEL_ITEM item : all) {
        if (!(s < 0 ? item.radius <= 0.0 : item.radius >= 0.0)) continue;
        double start = 0.0;
        CompleteItem(item, s, running, start);
        items.push_back(item);
    }
    return items;
}

// The radius between two paired items. Where one of them is straight the curvature runs linearly,
// 1/R = (1 - ratio)/R1 + ratio/R2, so that an arc opens into the straight; two arcs run linearly in
// radius. A straight keeps the side's sign.
double BlendRadius(double r1, double r2, double ratio, int s) {
    const bool straight1 = IsStraight(r1), straight2 = IsStraight(r2);
    double r = s * kStraight;
    if (straight1 && straight2) return r;
    if (straight2) {
        if (1.0 - ratio > 0.0) r = r1 / (1.0 - ratio);
    } else if (straight1) {
        if (ratio > 0.0) r = r2 / ratio;
    } else {
        r = std::lerp(r1, r2, ratio);
    }
    return std::fabs(r) < kStraight ? r : s * kStraight;
}

} // namespace

namespace ondrava {

int CompleteContourItems(TUNNEL_CONTOUR* contour) {
    if (contour == nullptr) return 0;
    int completed = 0;
    for (int s : {-1, 1}) {
        double running = s < 0 ? 270.0 : 90.0;
        for (MODEL_ITEM& item : contour->items) {
            double start = 0.0;
            if (OnSide(item.radius, s) && CompleteItem(item, s, running, start)) ++completed;
        }
    }
    return completed;
}

double GetContourItemAzimuth(MODEL_ITEM* item, double startDirection) {
    if (item == nullptr) return 0.0;
    const double dx = item->dx, dy = item->dy, radius = item->radius, angle = item->angle;
    const DistanceAzimuth chord = ComputeDistanceAzimuth(dx, dy);
    if (IsStraight(radius)) {
        item->angle = 0.0;
        return Reduce(chord.azimuth);
    }
    const int s = radius < 0.0 ? -1 : 1;
    if (angle == 0.0 || (dx < kStraight && dy < kStraight)) {
        double derived = CentralAngle(chord.distance, std::fabs(radius));
        if (angle < 0.0 && derived > 0.0) derived = 360.0 - derived; // the larger arc over the chord
        item->angle = derived;
        return Reduce(chord.azimuth - s * derived / 2.0);
    }
    const double length = 2.0 * std::fabs(radius) * std::sin(angle / 2.0 * kDegree);
    const double direction = startDirection + s * angle / 2.0;
    const PlanePoint delta = DistanceAzimuthToDelta(length, direction);
    item->dx = delta.x;
    item->dy = delta.y;
    return Reduce((length < 0.0 ? direction + 180.0 : direction) - s * angle / 2.0);
}

int OffsetTunnelContour(TUNNEL_CONTOUR* contour, double thickness) {
    if (contour == nullptr) return 0;
    CompleteContourItems(contour);
    if (!(std::fabs(thickness) >= kLengthTolerance)) return 0;
    const double archHeight = contour->archHeight;
    contour->archHeight = NarrowToFloat(archHeight + thickness);
    for (int s : {-1, 1})
        OffsetSide(*contour, s, thickness, archHeight);
    return 1;
}

int ComputeContourPointBreak(COORDINATE* out, const TUNNEL_CONTOUR* contour, double offset, double height) {
    if (out == nullptr) return 0;
    WriteBreak(out, Break{});
    if (contour == nullptr) return 0;
    const PlanePoint point{height, offset - contour->Distance};
    Break best = MeasureSide(*contour, -1, point);
    const Break right = MeasureSide(*contour, 1, point);
    KeepSmaller(best.vertical, right.vertical);
    KeepSmaller(best.horizontal, right.horizontal);
    if (right.hasRadial) KeepRadial(best, right.radial, right.direction);
    WriteBreak(out, best);
    return 1;
}

int ComputeContourPointBreakOnNearerSide(COORDINATE* out, const TUNNEL_CONTOUR* contour, double offset,
                                         double height) {
    if (out == nullptr) return 0;
    WriteBreak(out, Break{});
    if (contour == nullptr) return 0;
    const PlanePoint point{height, offset - contour->Distance};
    const Break left = MeasureSide(*contour, -1, point);
    const Break right = MeasureSide(*contour, 1, point);
    WriteBreak(out, std::fabs(right.radial) < std::fabs(left.radial) ? right : left);
    return 1;
}

int BlendContourItems(TUNNEL_CONTOUR* out, const std::vector<MODEL_ITEM>& items1,
                      const std::vector<MODEL_ITEM>& items2, double ratio) {
    if (out == nullptr) return 0;
    try {
        for (int s : {-1, 1}) {
            const std::vector<MODEL_ITEM> side1 = SideItems(items1, s);
            const std::vector<MODEL_ITEM> side2 = SideItems(items2, s);
            for (std::size_t n = 0; n < side1.size() && n < side2.size(); ++n) {
                const MODEL_ITEM a = side1[n];
                const MODEL_ITEM b = side2[n];
                if (s < 0 && a.radius >= 0.0) break;
                MODEL_ITEM item;
                item.dx = std::lerp(static_cast<double>(a.dx), b.dx, ratio);
                item.dy = std::lerp(static_cast<double>(a.dy), b.dy, ratio);
                item.radius = BlendRadius(a.radius, b.radius, ratio, s);
                item.angle = 0.0;
                out->items.push_back(item);
            }
        }
    } catch (const std::bad_alloc&) {
        ClearTunnelContour(out);
        return 0;
    }
    return 1;
}

void ClearTunnelContour(TUNNEL_CONTOUR* contour) {
    if (contour == nullptr) return;
    contour->items.clear();
    contour->items.shrink_to_fit();
}

} // namespace ondrava
