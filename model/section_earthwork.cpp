#include "model/section_earthwork.h"

#include "model/cross_section.h"
#include "model/geometry.h"
#include "model/route.h"
#include "model/side_slope.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ondrava {
namespace {

// Intersections within this distance of both segments count.
constexpr double kSegmentSlack = 1e-7;
// Design points closer than this in both height and offset are one point.
constexpr double kMergeDistance = 0.001;
// How far a free slope is drawn out looking for the ground.
constexpr double kFreeSlopeReach = 10000.0;

PlanePoint At(const COORDINATE& point) {
    return {point.X, point.Y};
}

COORDINATE WorkingPoint(PlanePoint p, double z) {
    COORDINATE point{};
    point.X = p.x;
    point.Y = p.y;
    point.Z = z;
    return point;
}

bool Within(double value, double a, double b) {
    return value >= std::min(a, b) - kSegmentSlack && value <= std::max(a, b) + kSegmentSlack;
}

bool WithinSegment(PlanePoint p, PlanePoint a, PlanePoint b) {
    return Within(p.x, a.x, b.x) && Within(p.y, a.y, b.y);
}

// Where segment a-b meets segment c-d (general-form lines; lines with a direction term below 1e-7
// are taken as constant height or constant offset).
bool SegmentsMeet(PlanePoint a, PlanePoint b, PlanePoint c, PlanePoint d, PlanePoint& at) {
    if (!IntersectLinesByPointsEx(a, b, c, d, at)) return false;
    return WithinSegment(at, a, b) && WithinSegment(at, c, d);
}

// Where along segment a-b the point p lies, from 0 to 1.
double Fraction(PlanePoint p, PlanePoint a, PlanePoint b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (std::fabs(dy) >= std::fabs(dx)) return dy == 0.0 ? 0.0 : std::clamp((p.y - a.y) / dy, 0.0, 1.0);
    return std::clamp((p.x - a.x) / dx, 0.0, 1.0);
}

// Inserts a ground point before the first point with a larger offset.
void InsertByOffset(std::vector<COORDINATE>& line, const COORDINATE& point) {
    auto at = std::upper_bound(line.begin(), line.end(), point, [](const COORDINATE& a, const COORDINATE& b) {
        return IsLessNanLast(a.Y, b.Y);
    });
    line.insert(at, point);
}

} // namespace

int BuildGroundLine(MEASURED_SECTION* section, const CRoute* route, std::vector<COORDINATE>* ground) {
    if (ground != nullptr) ground->clear();
    if (section == nullptr || route == nullptr || ground == nullptr || section->points.empty()) return 0;
    double z0 = 0.0;
    route->ComputeDesignElevation(section->chainage, 0.0, &z0, 0);

    ground->reserve(section->points.size() + 2);
    ground->push_back(COORDINATE{});
    for (const MEASURED_POINT& measured : section->points) {
        COORDINATE point{};
        std::memcpy(point.Name, measured.name, sizeof point.Name - 1);
        point.X = measured.Z - z0;
        point.Y = measured.offset;
        // The first slot holds the left end until the line is complete.
        auto at = std::upper_bound(ground->begin() + 1, ground->end(), point, [](const COORDINATE& a, const COORDINATE& b) {
            return IsLessNanLast(a.Y, b.Y);
        });
        ground->insert(at, point);
    }
    (*ground)[0].X = (*ground)[1].X;
    (*ground)[0].Y = -kGroundLineEnd;
    COORDINATE rightEnd{};
    rightEnd.X = ground->back().X;
    rightEnd.Y = kGroundLineEnd;
    ground->push_back(rightEnd);

    // The height under the centre line: between the first two points that straddle it, walking from
    // the first measured point; the right end carries the last height when all lie left.
    const std::size_t n = ground->size();
    std::size_t j = 1;
    while (j + 1 < n && !((*ground)[j].Y >= 0.0))
        ++j;
    double height = (*ground)[j].X;
    if (j > 1) {
        const COORDINATE& a = (*ground)[j - 1];
        const COORDINATE& b = (*ground)[j];
        height = a.X + (b.X - a.X) * (0.0 - a.Y) / (b.Y - a.Y);
    }
    section->centerGroundElevation = z0 + height;
    return static_cast<int>(n);
}

int BuildSideSlopeLine(const CRoute* route, double edgeOffset, double edgeHeight, int side,
                       std::vector<COORDINATE>* ground, std::vector<COORDINATE>* slope, double chainage) {
    if (slope != nullptr) slope->clear();
    if (route == nullptr || ground == nullptr || slope == nullptr || ground->size() < 2) return 0;
    std::vector<COORDINATE>& line = *ground;
    const std::size_t n = line.size();
    const bool right = side != SS_LEFT;
    const double s = right ? 1.0 : -1.0;

    // The ground segment under the edge: the first point at or beyond the edge and the one before it.
    std::size_t j = 1;
    while (j + 1 < n && !(line[j].Y >= edgeOffset))
        ++j;
    const PlanePoint edge{edgeHeight, edgeOffset};
    PlanePoint under;
    const double groundHeight =
        IntersectLinesByPointsEx(At(line[j - 1]), At(line[j]), edge, {edgeHeight + 1.0, edgeOffset}, under)
            ? under.x
            : line[j].X;
    // Fill when the edge lies above the ground, else cut.
    const double t = edgeHeight > groundHeight ? -1.0 : 1.0;

    SLOPE_DATA from, to;
    SideSlopeTemplate slopeTemplate;
    if (route->FindSlopeDataAtChainage(&from, &to, right ? SS_RIGHT : SS_LEFT, chainage)) {
        const double span = to.Mile - from.Mile;
        const double ratio = span == 0.0 ? 1.0 : (chainage - from.Mile) / span;
        const bool cut = t > 0.0;
        route->BuildTransitionSideSlope(&slopeTemplate, cut ? from.CutTemplate : from.FillTemplate,
                                        cut ? to.CutTemplate : to.FillTemplate, NarrowToFloat(ratio));
    }
    std::vector<SLOPE_FACTOR>& steps = slopeTemplate.factors;
    if (steps.empty() || steps.back().Type != SFT_FREE_SLOPE) steps.push_back(SLOPE_FACTOR{SFT_FREE_SLOPE, 0, 0, 0, 0, 0});

    PlanePoint running = edge;
    // Appends the next segment end, or the stake where the segment first meets the ground ahead.
    auto reach = [&](PlanePoint end, double z) {
        for (;;) {
            PlanePoint at;
            if (SegmentsMeet(running, end, At(line[j - 1]), At(line[j]), at)) {
                slope->push_back(WorkingPoint(at, z));
                return true;
            }
            if (right) {
                if (line[j].Y > end.y || j + 1 >= n) break;
                ++j;
            } else {
                if (line[j - 1].Y < end.y || j < 2) break;
                --j;
            }
        }
        slope->push_back(WorkingPoint(end, z));
        running = end;
        return false;
    };
    auto offsetBy = [&](double up, double out) { return PlanePoint{running.x + up, running.y + out * s}; };

    for (const SLOPE_FACTOR& step : steps) {
        const double p1 = step.p1, p2 = step.p2, p3 = step.p3, p4 = step.p4, p5 = step.p5;
        bool stake = false;
        switch (step.Type) {
        case SFT_PLATFORM:
            stake = reach(offsetBy(p1 * p2 / 100.0 * t, p1), p2);
            break;
        case SFT_RECT_DITCH:
        case SFT_TRAPEZOID_DITCH: {
            // A rectangular ditch is a trapezoidal one with upright walls.
            const bool rectangular = step.Type == SFT_RECT_DITCH;
            const double innerHeight = p1, outerHeight = rectangular ? p3 : p4;
            const double innerWidth = rectangular ? 0.0 : p2, bottom = rectangular ? p2 : p3;
            const double outerWidth = rectangular ? 0.0 : p5;
            stake = reach(offsetBy(-innerHeight, innerWidth), 0.0) || reach(offsetBy(0.0, bottom), 0.0) ||
                    reach(offsetBy(outerHeight, outerWidth), 0.0);
            break;
        }
        case SFT_FIXED_HEIGHT_SLOPE:
            stake = reach(offsetBy(p1 * t, std::fabs(p2) * p1), p2);
            break;
        case SFT_FREE_SLOPE:
            reach(offsetBy(kFreeSlopeReach * t, std::fabs(p1) * kFreeSlopeReach), p1);
            stake = true; // the last step, whether or not it met the ground
            break;
        default:
            break;
        }
        if (stake) break;
    }

    // The stake joins the ground line in place of this side's end.
    if (right ? line.back().Y == kGroundLineEnd : line.front().Y == -kGroundLineEnd)
        line.erase(right ? line.end() - 1 : line.begin());
    COORDINATE stakePoint = WorkingPoint(At(slope->back()), 0.0);
    InsertByOffset(line, stakePoint);
    return static_cast<int>(slope->size());
}

int ComputeSectionAreas(const std::vector<COORDINATE>& ground, const std::vector<COORDINATE>& design, double* cut,
                        double* fill) {
    double cutArea = 0.0, fillArea = 0.0;
    std::vector<PlanePoint> d;
    d.reserve(design.size());
    for (const COORDINATE& point : design) {
        const PlanePoint p = At(point);
        if (!d.empty() && std::fabs(p.x - d.back().x) < kMergeDistance && std::fabs(p.y - d.back().y) < kMergeDistance)
            continue;
        d.push_back(p);
    }
    std::vector<PlanePoint> g;
    g.reserve(ground.size());
    for (const COORDINATE& point : ground)
        g.push_back(At(point));
    int parts = 0;
    if (d.size() >= 2 && g.size() >= 2) {
        // Positions along the lines: segment index plus the fraction within it.
        struct Crossing {
            double onDesign;
            double onGround;
            PlanePoint groundPoint;
            PlanePoint designPoint;
        };
        std::vector<Crossing> crossings;
        for (std::size_t i = 0; i + 1 < d.size(); ++i) {
            const PlanePoint a = d[i], b = d[i + 1];
            for (std::size_t k = 0; k + 1 < g.size(); ++k) {
                const PlanePoint c = g[k], e = g[k + 1];
                // Boxes apart: no crossing.
                if (std::max(c.y, e.y) < std::min(a.y, b.y) - kSegmentSlack ||
                    std::min(c.y, e.y) > std::max(a.y, b.y) + kSegmentSlack ||
                    std::max(c.x, e.x) < std::min(a.x, b.x) - kSegmentSlack ||
                    std::min(c.x, e.x) > std::max(a.x, b.x) + kSegmentSlack)
                    continue;
                PlanePoint at;
                if (!SegmentsMeet(a, b, c, e, at)) continue;
                const double onDesign = i + Fraction(at, a, b);
                const double onGround = k + Fraction(at, c, e);
                if (std::isfinite(onDesign) && std::isfinite(onGround))
                    crossings.push_back({onDesign, onGround, at, at});
            }
        }
        std::stable_sort(crossings.begin(), crossings.end(),
                         [](const Crossing& a, const Crossing& b) { return a.onDesign < b.onDesign; });
        // Both lines run from the left stake to the right stake.
        crossings.insert(crossings.begin(), Crossing{0.0, 0.0, g.front(), d.front()});
        crossings.push_back(Crossing{static_cast<double>(d.size() - 1), static_cast<double>(g.size() - 1),
                                     g.back(), d.back()});

        std::vector<PlanePoint> polygon;
        for (std::size_t c = 0; c + 1 < crossings.size(); ++c) {
            const Crossing& from = crossings[c];
            const Crossing& to = crossings[c + 1];
            // Along the ground from one crossing to the next, then back along the design line.
            polygon.clear();
            polygon.push_back(from.groundPoint);
            if (to.onGround >= from.onGround) {
                for (long m = static_cast<long>(std::floor(from.onGround)) + 1; m < to.onGround; ++m)
                    polygon.push_back(g[m]);
            } else {
                for (long m = static_cast<long>(std::ceil(from.onGround)) - 1; m > to.onGround; --m)
                    polygon.push_back(g[m]);
            }
            polygon.push_back(to.groundPoint);
            polygon.push_back(to.designPoint);
            for (long m = static_cast<long>(std::ceil(to.onDesign)) - 1; m > from.onDesign; --m)
                polygon.push_back(d[m]);
            polygon.push_back(from.designPoint);
            double twice = 0.0;
            for (std::size_t i = 0; i < polygon.size(); ++i) {
                const PlanePoint p = polygon[i], q = polygon[(i + 1) % polygon.size()];
                twice += p.x * q.y - q.x * p.y;
            }
            // Ground above the design line winds positively: cut.
            const double area = twice / 2.0;
            if (area > 0.0)
                cutArea += area;
            else if (area < 0.0)
                fillArea -= area;
            ++parts;
        }
    }
    if (cut != nullptr) *cut = cutArea;
    if (fill != nullptr) *fill = fillArea;
    return parts;
}

void ComputeSectionEarthwork(MEASURED_SECTION* section, const CRoute* route) {
    if (section == nullptr || route == nullptr) return;
    section->cutArea = section->fillArea = 0.0;
    section->leftStakeDistance = section->rightStakeDistance = 0.0;
    std::vector<COORDINATE> ground;
    if (BuildGroundLine(section, route, &ground) == 0) return;

    std::vector<COORDINATE> top[2];
    std::vector<COORDINATE> slope[2];
    for (int i = 0; i < 2; ++i) {
        const int side = i == 0 ? SS_LEFT : SS_RIGHT;
        route->BuildSectionPoints(section->chainage, side, nullptr, &top[i], false);
        const COORDINATE edge = top[i].back();
        BuildSideSlopeLine(route, edge.Y, edge.X, side, &ground, &slope[i], section->chainage);
        if (slope[i].empty()) slope[i].push_back(edge);
    }

    // Left stake to right stake: the left slope inward, the left surface from its edge to the centre,
    // the right surface outward and the right slope out to its stake.
    std::vector<COORDINATE> design;
    design.reserve(slope[0].size() + top[0].size() + top[1].size() + slope[1].size());
    design.insert(design.end(), slope[0].rbegin(), slope[0].rend());
    design.insert(design.end(), top[0].rbegin(), top[0].rend());
    design.insert(design.end(), top[1].begin(), top[1].end());
    design.insert(design.end(), slope[1].begin(), slope[1].end());
    for (COORDINATE& point : design)
        point.Z = 0.0;
    const double left = -slope[0].back().Y;
    const double right = slope[1].back().Y;
    section->leftStakeDistance = left;
    section->rightStakeDistance = right;

    std::erase_if(ground, [&](const COORDINATE& point) { return point.Y > right || point.Y < -left; });
    ComputeSectionAreas(ground, design, &section->cutArea, &section->fillArea);
}

} // namespace ondrava
