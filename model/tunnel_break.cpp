#include "model/tunnel_break.h"

#include "model/tunnel_contour.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace ondrava {
namespace {

// A radius of no value is a straight; a break of no value was not measured.
constexpr double kStraight = kNoValue;
constexpr double kNotMeasured = kNoValue;
constexpr double kTwoPi = 2.0 * kPi;
// Crossings a hair outside a segment's ends still count: the ends are shared with the neighbours.
constexpr double kParameterSlack = 1e-9;

double Cross(PlanePoint a, PlanePoint b) {
    return a.x * b.y - a.y * b.x;
}

PlanePoint Minus(PlanePoint a, PlanePoint b) {
    return {a.x - b.x, a.y - b.y};
}

bool IsFinite(PlanePoint p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Twice the signed area of the triangle (0, a, b): the shoelace term of the edge a -> b. Positive
// for an outline that runs from the left over the crown to the right.
double ShoelaceTerm(PlanePoint a, PlanePoint b) {
    return a.x * b.y - b.x * a.y;
}

// Area between the chord and the arc of a central angle phi (radians, up to a full turn).
double SegmentAreaOfAngle(double radius, double phi) {
    return radius * radius / 2.0 * (phi - std::sin(phi));
}

// An outline segment ready for walking: positions along it run from 0 (start) to 1 (end); an arc's
// azimuth from its centre grows by `sweep` radians from `theta0`.
struct RingSegment {
    PlanePoint start;
    PlanePoint end;
    bool arc = false;
    PlanePoint centre;
    double r = 0;
    double theta0 = 0;
    double sweep = 0;
    double length = 0;
};

double AzimuthFrom(PlanePoint centre, PlanePoint p) {
    return std::atan2(p.y - centre.y, p.x - centre.x);
}

RingSegment Prepare(const OUTLINE_SEGMENT& segment) {
    RingSegment ring;
    ring.start = segment.start;
    ring.end = segment.end;
    const double r = std::fabs(segment.radius);
    if (r > 0.0 && r < kStraight && IsFinite(segment.centre)) {
        ring.centre = segment.centre;
        ring.r = r;
        ring.theta0 = AzimuthFrom(segment.centre, segment.start);
        double sweep = std::fmod(AzimuthFrom(segment.centre, segment.end) - ring.theta0, kTwoPi);
        if (sweep < 0.0) sweep += kTwoPi;
        ring.sweep = sweep;
        ring.arc = sweep > 0.0;
    }
    const PlanePoint chord = Minus(segment.end, segment.start);
    ring.length = ring.arc ? ring.r * ring.sweep : std::hypot(chord.x, chord.y);
    return ring;
}

PlanePoint PointAt(const RingSegment& segment, double u) {
    if (u <= 0.0) return segment.start;
    if (u >= 1.0) return segment.end;
    if (segment.arc) {
        const double theta = segment.theta0 + u * segment.sweep;
        return {segment.centre.x + segment.r * std::cos(theta), segment.centre.y + segment.r * std::sin(theta)};
    }
    return {segment.start.x + u * (segment.end.x - segment.start.x),
            segment.start.y + u * (segment.end.y - segment.start.y)};
}

// The position on an arc of a point at azimuth theta from its centre; slightly before the start comes
// out slightly negative rather than near a full turn.
double ArcPosition(const RingSegment& segment, double theta) {
    double turn = std::fmod(theta - segment.theta0, kTwoPi);
    if (turn < 0.0) turn += kTwoPi;
    if (turn > segment.sweep && turn - segment.sweep > kTwoPi - turn) turn -= kTwoPi;
    return turn / segment.sweep;
}

// The foot of a point on a segment: the perpendicular foot, or the radial one on an arc, kept within
// the segment's ends.
double FootPosition(const RingSegment& segment, PlanePoint point) {
    if (segment.arc) return std::clamp(ArcPosition(segment, AzimuthFrom(segment.centre, point)), 0.0, 1.0);
    const PlanePoint d = Minus(segment.end, segment.start);
    const double squared = d.x * d.x + d.y * d.y;
    if (!(squared > 0.0)) return 0.0;
    const PlanePoint w = Minus(point, segment.start);
    return std::clamp((w.x * d.x + w.y * d.y) / squared, 0.0, 1.0);
}

// A part of one segment, walked from position u0 to u1 (backward when u1 < u0).
struct PathPiece {
    int segment;
    double u0;
    double u1;
};

// Where the measured segment meets the path (path position: piece index + fraction of the piece),
// and the points of the region boundaries on the path and on the measured segment.
struct Crossing {
    double path;
    PlanePoint onPath;
    PlanePoint onMeasured;
};

void AddCrossing(std::vector<Crossing>& crossings, int piece, double v, double t, PlanePoint a, PlanePoint d) {
    if (!(t >= -kParameterSlack && t <= 1.0 + kParameterSlack)) return;
    if (!(v >= -kParameterSlack && v <= 1.0 + kParameterSlack)) return;
    t = std::clamp(t, 0.0, 1.0);
    const PlanePoint at{a.x + t * d.x, a.y + t * d.y};
    crossings.push_back({piece + std::clamp(v, 0.0, 1.0), at, at});
}

// Crossings of the measured segment from a with direction d and one path piece.
void CrossPiece(std::vector<Crossing>& crossings, const RingSegment& segment, const PathPiece& piece, int index,
                PlanePoint a, PlanePoint d) {
    const double span = piece.u1 - piece.u0;
    if (segment.arc) {
        if (span == 0.0) return;
        const PlanePoint f = Minus(a, segment.centre);
        const double qa = d.x * d.x + d.y * d.y;
        const double qb = 2.0 * (f.x * d.x + f.y * d.y);
        const double qc = f.x * f.x + f.y * f.y - segment.r * segment.r;
        const double discriminant = qb * qb - 4.0 * qa * qc;
        if (!(qa > 0.0) || !(discriminant >= 0.0)) return;
        const double root = std::sqrt(discriminant);
        for (double t : {(-qb - root) / (2.0 * qa), (-qb + root) / (2.0 * qa)}) {
            const PlanePoint at{a.x + t * d.x, a.y + t * d.y};
            const double u = ArcPosition(segment, AzimuthFrom(segment.centre, at));
            AddCrossing(crossings, index, (u - piece.u0) / span, t, a, d);
        }
        return;
    }
    const PlanePoint p0 = PointAt(segment, piece.u0);
    const PlanePoint e = Minus(PointAt(segment, piece.u1), p0);
    const double denominator = Cross(d, e);
    const double scale = std::hypot(d.x, d.y) * std::hypot(e.x, e.y);
    if (!(std::fabs(denominator) > 1e-12 * scale)) return; // parallel, or a point
    const PlanePoint w = Minus(p0, a);
    AddCrossing(crossings, index, Cross(w, d) / denominator, Cross(w, e) / denominator, a, d);
}

struct Areas {
    double over = 0;
    double under = 0;
};

// The break areas between the measured segment from p to q and the outline between their feet on
// segments sp and sq, the shorter way round the ring (forward on a tie).
Areas BreakAreas(const std::vector<RingSegment>& ring, double orientation, PlanePoint p, int sp, PlanePoint q,
                 int sq) {
    Areas areas;
    const int n = static_cast<int>(ring.size());
    std::vector<double> start(n + 1, 0.0);
    for (int k = 0; k < n; ++k)
        start[k + 1] = start[k] + ring[k].length;
    const double total = start[n];
    const double up = FootPosition(ring[sp], p);
    const double uq = FootPosition(ring[sq], q);
    const double forwardLength = [&] {
        const double along = (start[sq] + uq * ring[sq].length) - (start[sp] + up * ring[sp].length);
        return along < 0.0 || (sp == sq && uq < up) ? along + total : along;
    }();
    if (!std::isfinite(total) || !std::isfinite(forwardLength)) return areas;
    const bool forward = forwardLength <= total - forwardLength;

    std::vector<PathPiece> pieces;
    int k = sp;
    double u = up;
    for (int guard = 0; guard <= n + 1; ++guard) {
        if (k == sq && (forward ? uq >= u : uq <= u)) {
            pieces.push_back({k, u, uq});
            break;
        }
        pieces.push_back({k, u, forward ? 1.0 : 0.0});
        k = forward ? (k + 1) % n : (k + n - 1) % n;
        u = forward ? 0.0 : 1.0;
    }
    const int count = static_cast<int>(pieces.size());

    const PlanePoint d = Minus(q, p);
    std::vector<Crossing> crossings;
    crossings.push_back({0.0, PointAt(ring[sp], up), p});
    for (int i = 0; i < count; ++i)
        CrossPiece(crossings, ring[pieces[i].segment], pieces[i], i, p, d);
    std::stable_sort(crossings.begin() + 1, crossings.end(),
                     [](const Crossing& a, const Crossing& b) { return a.path < b.path; });
    crossings.push_back({static_cast<double>(count), PointAt(ring[sq], uq), q});

    const double sense = (forward ? 1.0 : -1.0) * orientation;
    std::vector<PlanePoint> polygon;
    for (std::size_t c = 0; c + 1 < crossings.size(); ++c) {
        const Crossing& a = crossings[c];
        const Crossing& b = crossings[c + 1];
        // Along the path from a to b, then back along the measured segment.
        polygon.clear();
        polygon.push_back(a.onPath);
        for (int m = static_cast<int>(std::floor(a.path)) + 1; m < b.path; ++m)
            polygon.push_back(PointAt(ring[pieces[m].segment], pieces[m].u0));
        polygon.push_back(b.onPath);
        polygon.push_back(b.onMeasured);
        polygon.push_back(a.onMeasured);
        double twice = 0.0;
        for (std::size_t i = 0; i < polygon.size(); ++i)
            twice += ShoelaceTerm(polygon[i], polygon[(i + 1) % polygon.size()]);
        double area = twice / 2.0;
        // The arcs of the path bulge out of the polygon's chords.
        for (int m = static_cast<int>(std::floor(a.path)); m < count && m < b.path; ++m) {
            const RingSegment& segment = ring[pieces[m].segment];
            if (!segment.arc) continue;
            const double v0 = std::max(a.path - m, 0.0);
            const double v1 = std::min(b.path - m, 1.0);
            if (!(v1 > v0)) continue;
            const double turn = segment.sweep * (pieces[m].u1 - pieces[m].u0) * (v1 - v0);
            const double bulge = SegmentAreaOfAngle(segment.r, std::fabs(turn));
            area += turn < 0.0 ? -bulge : bulge;
        }
        const double inside = area * sense;
        if (inside > 0.0)
            areas.under += inside;
        else if (inside < 0.0)
            areas.over -= inside;
    }
    return areas;
}

// The outline ready for walking, with its winding: +1 when it runs as a tunnel's does (from the left
// over the crown to the right), -1 the other way.
struct Ring {
    std::vector<RingSegment> segments;
    double orientation = 1.0;
};

Ring PrepareRing(const std::vector<OUTLINE_SEGMENT>& outline, double area) {
    Ring ring;
    ring.segments.reserve(outline.size());
    for (const OUTLINE_SEGMENT& segment : outline)
        ring.segments.push_back(Prepare(segment));
    ring.orientation = area < 0.0 ? -1.0 : 1.0;
    return ring;
}

void AddBreakAreas(const Ring& ring, const TUNNEL_MEASURED_POINT& point1, const TUNNEL_MEASURED_POINT& point2,
                   double* overBreak, double* underBreak) {
    const int n = static_cast<int>(ring.segments.size());
    const int s1 = point1.nearestSegment;
    const int s2 = point2.nearestSegment;
    if (s1 < 0 || s1 >= n || s2 < 0 || s2 >= n) return;
    const PlanePoint p1{point1.sectionHeight, point1.sectionOffset};
    const PlanePoint p2{point2.sectionHeight, point2.sectionOffset};
    if (!IsFinite(p1) || !IsFinite(p2)) return;
    const Areas first = BreakAreas(ring.segments, ring.orientation, p1, s1, p2, s2);
    const Areas second = BreakAreas(ring.segments, ring.orientation, p2, s2, p1, s1);
    auto choose = [](double a, double b) { return a == 0.0 || (b > 0.0 && b < a) ? b : a; };
    if (overBreak != nullptr) *overBreak += choose(first.over, second.over);
    if (underBreak != nullptr) *underBreak += choose(first.under, second.under);
}

} // namespace

std::vector<OUTLINE_SEGMENT> BuildBreakOutline(const TUNNEL_MEASURED_SECTION& section) {
    std::vector<OUTLINE_SEGMENT> left;
    std::vector<OUTLINE_SEGMENT> right;
    const PlanePoint crown{section.crownHeight, 0.0};
    // Each side runs from the crown with its own running point and direction.
    PlanePoint leftPoint = crown, rightPoint = crown;
    double leftDirection = 270.0, rightDirection = 90.0;
    for (MODEL_ITEM item : section.items) {
        const bool isLeft = item.radius < 0.0;
        const double s = isLeft ? -1.0 : 1.0;
        PlanePoint& running = isLeft ? leftPoint : rightPoint;
        double& direction = isLeft ? leftDirection : rightDirection;
        const double startDirection = GetContourItemAzimuth(&item, direction);
        const PlanePoint itemEnd{running.x + item.dx, running.y + item.dy};
        OUTLINE_SEGMENT segment;
        segment.angle = item.angle;
        const double r = std::fabs(item.radius);
        PlanePoint centre;
        if (r > 0.0 && r < kStraight && ComputeArcCenter(running, itemEnd, item.radius, item.angle > 180.0, centre)) {
            segment.radius = r;
            segment.centre = centre;
        }
        // Both sides run from the crown outward; the outline runs the left side inward.
        segment.start = isLeft ? itemEnd : running;
        segment.end = isLeft ? running : itemEnd;
        (isLeft ? left : right).push_back(segment);
        running = itemEnd;
        direction = startDirection + s * item.angle;
    }
    std::vector<OUTLINE_SEGMENT> outline(left.rbegin(), left.rend());
    outline.insert(outline.end(), right.begin(), right.end());
    if (!outline.empty()) {
        const PlanePoint leftEnd = outline.front().start;
        const PlanePoint rightEnd = outline.back().end;
        if (!(std::fabs(rightEnd.x - leftEnd.x) <= kLengthTolerance) ||
            !(std::fabs(rightEnd.y - leftEnd.y) <= kLengthTolerance)) {
            OUTLINE_SEGMENT closing;
            closing.start = rightEnd;
            closing.end = leftEnd;
            outline.push_back(closing);
        }
    }
    return outline;
}

double ComputeOutlineArea(const std::vector<OUTLINE_SEGMENT>& outline) {
    double area = 0.0;
    for (const OUTLINE_SEGMENT& segment : outline) {
        const PlanePoint chord = Minus(segment.end, segment.start);
        if (!(std::hypot(chord.x, chord.y) > kLengthTolerance)) continue;
        area += ShoelaceTerm(segment.start, segment.end) / 2.0;
        if (segment.radius < kStraight) area += CircularSegmentArea(segment.start, segment.end, segment.radius);
    }
    return area;
}

void ComputeBreakAreaBetweenPoints(const TUNNEL_MEASURED_POINT& point1, const TUNNEL_MEASURED_POINT& point2,
                                   const std::vector<OUTLINE_SEGMENT>& outline, double* overBreak,
                                   double* underBreak) {
    AddBreakAreas(PrepareRing(outline, ComputeOutlineArea(outline)), point1, point2, overBreak, underBreak);
}

double CircularSegmentArea(PlanePoint point1, PlanePoint point2, double radius) {
    const double r = std::fabs(radius);
    if (!(r > 0.0 && r < kStraight)) return 0.0;
    const double c = std::hypot(point2.x - point1.x, point2.y - point1.y);
    const double alpha = c <= 2.0 * r ? std::asin(c / (2.0 * r)) : 0.0;
    return std::fabs((alpha - std::fabs(std::sin(alpha) * std::cos(alpha))) * r * r);
}

void ComputeOverUnderBreak(TUNNEL_MEASURED_SECTION* section, bool closeBreak) {
    if (section == nullptr || section->items.empty()) return;
    const std::vector<OUTLINE_SEGMENT> outline = BuildBreakOutline(*section);
    section->designArea = ComputeOutlineArea(outline);
    const Ring ring = PrepareRing(outline, section->designArea);

    double largestOver = kNotMeasured;
    double largestUnder = -kNotMeasured;
    double sumOver = 0.0, sumUnder = 0.0;
    int countOver = 0, countUnder = 0;
    double measured = 0.0, over = 0.0, under = 0.0;
    const std::vector<TUNNEL_MEASURED_POINT>& points = section->points;
    const std::size_t n = points.size();
    auto position = [&](std::size_t i) { return PlanePoint{points[i].sectionHeight, points[i].sectionOffset}; };
    for (std::size_t i = 0; i < n; ++i) {
        // A point whose radial distance was not found holds 1e9: it is no break.
        const double value = points[i].radialBreak;
        if (std::fabs(value) < kNotMeasured) {
            if (value >= 0.0) {
                sumUnder += value;
                ++countUnder;
                largestUnder = std::max(largestUnder, value);
            } else {
                sumOver += value;
                ++countOver;
                largestOver = std::min(largestOver, value);
            }
        }
        if (i + 1 < n) {
            measured += ShoelaceTerm(position(i), position(i + 1)) / 2.0;
            AddBreakAreas(ring, points[i], points[i + 1], &over, &under);
        }
    }
    if (n >= 2) {
        measured += ShoelaceTerm(position(n - 1), position(0)) / 2.0;
        if (closeBreak) AddBreakAreas(ring, points[n - 1], points[0], &over, &under);
    }
    section->measuredArea = measured;
    section->overBreakArea = over;
    section->underBreakArea = under;
    section->meanOverBreak = countOver > 0 ? sumOver / countOver : 0.0;
    section->meanUnderBreak = countUnder > 0 ? sumUnder / countUnder : 0.0;
    section->maxOverBreak = largestOver == kNotMeasured ? 0.0 : largestOver;
    section->maxUnderBreak = largestUnder == -kNotMeasured ? 0.0 : largestUnder;
}

} // namespace ondrava
