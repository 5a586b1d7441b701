#include "views/cad_import_conversions.h"

#include "model/alignment.h"
#include "model/alignment_math.h"
#include "model/records.h"
#include "model/route.h"
#include "platform/number_text.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>

namespace ondrava {
namespace {

bool Finite(const PlanePoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool SamePoint(const PlanePoint& a, const PlanePoint& b) {
    return std::fabs(a.x - b.x) < kCadSamePoint && std::fabs(a.y - b.y) < kCadSamePoint;
}

double Distance(const PlanePoint& a, const PlanePoint& b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

bool FiniteElement(const ROAD_ELEMENT& e) {
    return std::isfinite(e.N) && std::isfinite(e.E) && std::isfinite(e.Length) && std::isfinite(e.Azimuth) &&
           std::isfinite(e.StartRadius) && std::isfinite(e.EndRadius);
}

// The CAD radius of a segment's curve: signed for a bulge, positive for an arc; 0 a straight.
double CurveRadius(const CadSegment& s) {
    double radius = 0.0;
    if (s.arc) {
        radius = s.radius;
    } else if (s.bulge != 0.0) {
        const double h = 2.0 * std::atan(s.bulge);
        radius = Distance(s.start, s.end) / (2.0 * std::sin(h));
    }
    return std::isfinite(radius) && std::fabs(radius) >= kLengthTolerance ? radius : 0.0;
}

// The counter-clockwise turn of an arc from its start to its end about its centre, in (0, 2π); 0 when
// the centre is not finite or either end lies off its circle by more than kLengthTolerance.
double ArcSweep(const CadSegment& s) {
    if (!Finite(s.centre) || !(std::fabs(Distance(s.centre, s.start) - s.radius) <= kLengthTolerance) ||
        !(std::fabs(Distance(s.centre, s.end) - s.radius) <= kLengthTolerance))
        return 0.0;
    // Angles in the CAD frame: its x is the program's Y.
    const double from = std::atan2(s.start.x - s.centre.x, s.start.y - s.centre.y);
    const double to = std::atan2(s.end.x - s.centre.x, s.end.y - s.centre.y);
    double sweep = std::fmod(to - from, 2.0 * kPi);
    if (sweep <= 0.0) sweep += 2.0 * kPi;
    return sweep > 0.0 && sweep < 2.0 * kPi ? sweep : 0.0;
}

struct ElementEndPoint {
    PlanePoint at;
    double azimuth = 0.0;
};

// Where an element ends and its azimuth there; none when a value is not finite.
std::optional<ElementEndPoint> ElementEnd(const ROAD_ELEMENT& element, double tolerance) {
    COORDINATE end{};
    ComputeElementPoint(&end, element, element.Length, tolerance);
    const ElementEndPoint point{{end.X, end.Y}, end.Z};
    if (!Finite(point.at) || !std::isfinite(point.azimuth)) return std::nullopt;
    return point;
}

// An element and where it ends, as the import keeps them while it goes.
struct PlacedElement {
    ROAD_ELEMENT element{};
    PlanePoint start;
    PlanePoint end;
    double cadRadius = 0.0; // 0 for a straight and a spiral
    bool spiral = false;
};

// The element of one straight or curved segment, start azimuth entered.
PlacedElement SegmentElement(const CadSegment& segment) {
    PlacedElement placed;
    const CadCurve curve = SegmentCurve(segment);
    placed.start = segment.start;
    placed.end = segment.end;
    placed.cadRadius = curve.radius;
    ROAD_ELEMENT& e = placed.element;
    e.N = segment.start.x;
    e.E = segment.start.y;
    e.AzimuthEntered = 1;
    e.Length = curve.length;
    e.Azimuth = curve.azimuth;
    e.StartRadius = e.EndRadius = -curve.radius;
    return placed;
}

// The element walked the other way: from its end, the curve turning the other way.
void Reverse(PlacedElement& placed) {
    ROAD_ELEMENT& e = placed.element;
    std::swap(placed.start, placed.end);
    e.N = placed.start.x;
    e.E = placed.start.y;
    if (placed.cadRadius != 0.0) {
        placed.cadRadius = -placed.cadRadius;
        e.Azimuth = alignment::ReduceAzimuth(e.Azimuth + e.Length * 180.0 / (kPi * placed.cadRadius) + 180.0);
        e.StartRadius = e.EndRadius = -placed.cadRadius;
    } else {
        e.Azimuth = alignment::ReduceAzimuth(e.Azimuth + 180.0);
    }
}

// One spiral over the segments of a polyline of more than two vertices.
PlacedElement SpiralElement(const std::vector<CadSegment>& segments, double startRadius) {
    PlacedElement placed;
    placed.spiral = true;
    placed.start = segments.front().start;
    placed.end = segments.back().end;
    ROAD_ELEMENT& e = placed.element;
    e.N = placed.start.x;
    e.E = placed.start.y;
    e.AzimuthEntered = 1;
    for (const CadSegment& s : segments)
        e.Length += SegmentCurve(s).length;
    e.Azimuth = SegmentCurve(segments.front()).azimuth;
    e.StartRadius = startRadius;
    e.EndRadius = 0.0;
    return placed;
}

// The azimuth turned along an element from its start to its end, in [0, 360).
double TurnAlong(ROAD_ELEMENT element, double tolerance) {
    element.N = element.E = 0.0;
    element.Azimuth = 0.0;
    COORDINATE end{};
    ComputeElementPoint(&end, element, element.Length, tolerance);
    return end.Z;
}

} // namespace

PlanePoint FromCad(double cadX, double cadY) {
    return PlanePoint{cadY, cadX};
}

std::vector<CadSegment> EntitySegments(const AcadEntity& entity) {
    std::vector<CadSegment> segments;
    auto add = [&](CadSegment s) {
        if (Finite(s.start) && Finite(s.end) && std::isfinite(s.radius) && std::isfinite(s.bulge))
            segments.push_back(s);
    };
    switch (entity.type) {
    case AcadEntity::kLine:
        add({FromCad(entity.start.x, entity.start.y),
             FromCad(entity.end.x, entity.end.y),
             false,
             0.0,
             0.0,
             {}});
        break;
    case AcadEntity::kArc: {
        const CadSegment arc{FromCad(entity.start.x, entity.start.y),
                             FromCad(entity.end.x, entity.end.y),
                             true,
                             std::fabs(entity.radius),
                             0.0,
                             FromCad(entity.centre.x, entity.centre.y)};
        // Only the centre tells which way round the arc goes; without one that fits it is not guessed.
        if (CurveRadius(arc) == 0.0 || ArcSweep(arc) > 0.0) add(arc);
        break;
    }
    case AcadEntity::kPolyline: {
        const std::size_t vertices = entity.coordinates.size() / 2;
        for (std::size_t i = 0; i + 1 < vertices; ++i) {
            const double* c = entity.coordinates.data() + 2 * i;
            const double bulge = i < entity.bulges.size() ? entity.bulges[i] : 0.0;
            add({FromCad(c[0], c[1]), FromCad(c[2], c[3]), false, 0.0, bulge, {}});
        }
        break;
    }
    default:
        break;
    }
    return segments;
}

int CountCadSegments(const std::vector<AcadEntity>& entities) {
    int count = 0;
    for (const AcadEntity& entity : entities)
        count += static_cast<int>(EntitySegments(entity).size());
    return count;
}

CadCurve SegmentCurve(const CadSegment& segment) {
    const DistanceAzimuth chord =
        ComputeDistanceAzimuth(segment.end.x - segment.start.x, segment.end.y - segment.start.y);
    CadCurve curve{chord.distance, 0.0, alignment::ReduceAzimuth(chord.azimuth)};
    const double radius = CurveRadius(segment);
    if (radius == 0.0) return curve;
    double length = 0.0;
    if (segment.arc) {
        const double sweep = ArcSweep(segment);
        if (sweep == 0.0) return curve;
        length = sweep * radius;
    } else {
        length = 2.0 * (2.0 * std::atan(segment.bulge)) * radius;
    }
    const double azimuth = chord.azimuth + length * 90.0 / (radius * kPi);
    if (!std::isfinite(length) || !std::isfinite(azimuth)) return curve;
    curve.length = std::fabs(length);
    curve.radius = radius;
    curve.azimuth = alignment::ReduceAzimuth(azimuth);
    return curve;
}

namespace {

// The segments of every entity, in order.
std::vector<CadSegment> AllSegments(const std::vector<AcadEntity>& entities) {
    std::vector<CadSegment> all;
    for (const AcadEntity& entity : entities) {
        const std::vector<CadSegment> segments = EntitySegments(entity);
        all.insert(all.end(), segments.begin(), segments.end());
    }
    return all;
}

} // namespace

// ---- Intersection points ----

int AddCadJdPoints(CRoute& route, const std::vector<AcadEntity>& entities) {
    const std::vector<CadSegment> segments = AllSegments(entities);
    // A segment adds its end, and its start where it does not join the one before.
    route.ReserveRecords(RK_JDS, static_cast<int>(std::min<std::size_t>(2 * segments.size(), INT_MAX)));
    int added = 0;
    std::optional<PlanePoint> previousEnd;
    auto addPoint = [&](const PlanePoint& p) {
        JD_POINT point{};
        const std::string name = std::to_string(added);
        name.copy(point.Name, sizeof point.Name - 1);
        point.N = p.x;
        point.E = p.y;
        if (route.AddRecord(RK_JDS, point) >= 0) ++added;
    };
    for (const CadSegment& s : segments) {
        if (!previousEnd || !SamePoint(s.start, *previousEnd)) addPoint(s.start);
        addPoint(s.end);
        previousEnd = s.end;
    }
    return added;
}

void ReverseLastJds(CRoute& route, int count) {
    const int n = route.GetRecordCount(RK_JDS);
    count = std::clamp(count, 0, n);
    for (int i = n - count, j = n - 1; i < j; ++i, --j) {
        JD_POINT a{}, b{};
        if (!route.GetRecord(RK_JDS, &a, i) || !route.GetRecord(RK_JDS, &b, j)) continue;
        route.SetRecord(RK_JDS, b, i);
        route.SetRecord(RK_JDS, a, j);
    }
}

// ---- Line elements ----

int AddCadRoadElements(CRoute& route, const std::vector<AcadEntity>& entities, double tolerance) {
    const int version = route.Version();
    int added = 0;
    // An entity gives at most one element.
    route.ReserveRecords(RK_SECTIONS, static_cast<int>(std::min<std::size_t>(entities.size(), INT_MAX)));
    // The end of the route so far: the last element's, for the first entity of this import.
    std::optional<PlanePoint> previousEnd;
    // The azimuth there, when it is known.
    std::optional<double> previousEndAzimuth;
    if (const int n = route.GetRecordCount(RK_SECTIONS); n > 0) {
        ROAD_ELEMENT last{};
        if (route.GetElement(&last, n - 1))
            if (const std::optional<ElementEndPoint> end = ElementEnd(last, tolerance)) {
                previousEnd = end->at;
                previousEndAzimuth = end->azimuth;
            }
    }
    // What this import stored last, and where.
    std::optional<PlacedElement> previous;
    int previousIndex = -1;
    bool firstChecked = false;
    auto placedEnd = [&](const PlacedElement& placed) {
        previousEnd = placed.end;
        previousEndAzimuth.reset();
        if (const std::optional<ElementEndPoint> end = ElementEnd(placed.element, tolerance))
            previousEndAzimuth = end->azimuth;
    };

    for (const AcadEntity& entity : entities) {
        const std::vector<CadSegment> segments = EntitySegments(entity);
        if (segments.empty()) continue;
        const bool spiral = segments.size() > 1;

        // The import's first element, a line or an arc alone on the route, was picked from its far
        // end when this entity lies nearer to its start than to its end.
        if (!firstChecked && previous && previousIndex == 0 && route.GetRecordCount(RK_SECTIONS) == 1) {
            firstChecked = true;
            auto nearest = [&](const PlanePoint& p) {
                return std::min(Distance(segments.front().start, p), Distance(segments.back().end, p));
            };
            if (!previous->spiral && nearest(previous->start) < nearest(previous->end)) {
                PlacedElement reversed = *previous;
                Reverse(reversed);
                if (FiniteElement(reversed.element) &&
                    route.SetElement(previousIndex, version, reversed.element) == 1) {
                    previous = reversed;
                    placedEnd(reversed);
                }
            }
        }

        PlacedElement placed;
        if (spiral) {
            placed = SpiralElement(segments, previous ? previous->element.EndRadius : 0.0);
            // Joined to the element before, it leaves along that element's end tangent: its first
            // chord runs off that tangent by half the chord's turn.
            if (previousEnd && previousEndAzimuth && Distance(placed.start, *previousEnd) <= kCadJoinDistance)
                placed.element.Azimuth = *previousEndAzimuth;
        } else {
            placed = SegmentElement(segments.front());
            if (previousEnd && Distance(placed.end, *previousEnd) < Distance(placed.start, *previousEnd))
                Reverse(placed);
        }
        if (!FiniteElement(placed.element)) continue;
        const int index = route.AddRecord(RK_SECTIONS, placed.element);
        if (index < 0) continue;
        ++added;

        // A spiral before a curve ends at the curve's radius, unless it would turn against its start.
        if (!spiral && placed.cadRadius != 0.0 && previous && previous->spiral) {
            ROAD_ELEMENT& before = previous->element;
            const double radius = placed.element.StartRadius;
            if (radius * before.StartRadius >= 0.0) {
                before.EndRadius = radius;
                if (previousIndex == 0) {
                    const double turn = TurnAlong(before, tolerance);
                    if (std::isfinite(turn))
                        before.Azimuth = alignment::ReduceAzimuth(placed.element.Azimuth - turn);
                }
                route.SetElement(previousIndex, version, before);
            }
        }
        previous = placed;
        previousIndex = index;
        placedEnd(placed);
    }
    return added;
}

// ---- Tunnel contour template items ----

int CadSideSign(int side) {
    return side == 1 ? -1 : 1;
}

int DeleteSideModelItems(CRoute& route, int model, int side) {
    const int sign = CadSideSign(side);
    int deleted = 0;
    for (int i = route.GetRecordCount(RK_MODEL_ITEMS, model) - 1; i >= 0; --i) {
        MODEL_ITEM item{};
        if (!route.GetRecord(RK_MODEL_ITEMS, &item, i, model) || !(item.radius * sign > 0.0)) continue;
        if (route.DeleteRecord(RK_MODEL_ITEMS, i, model) >= 0) ++deleted;
    }
    return deleted;
}

int AddCadModelItems(CRoute& route, int model, int side, const std::vector<AcadEntity>& entities) {
    const std::vector<CadSegment> segments = AllSegments(entities);
    route.ReserveRecords(RK_MODEL_ITEMS, static_cast<int>(std::min<std::size_t>(segments.size(), INT_MAX)),
                         model);
    int added = 0;
    for (const CadSegment& s : segments) {
        MODEL_ITEM item{};
        item.dx = s.end.x - s.start.x;
        item.dy = s.end.y - s.start.y;
        if (s.arc && side == 2) {
            item.dx = -item.dx;
            item.dy = -item.dy;
        }
        const double radius = std::fabs(CurveRadius(s));
        item.radius = radius == 0.0 ? kNoValue : radius;
        if (side == 1) item.radius = -item.radius;
        item.angle = 0.0;
        if (!std::isfinite(item.dx) || !std::isfinite(item.dy)) continue;
        if (route.AddRecord(RK_MODEL_ITEMS, item, model) >= 0) ++added;
    }
    return added;
}

void ReverseLastSideModelItems(CRoute& route, int model, int side, int count) {
    std::vector<int> indices;
    for (int n = 0;; ++n) {
        const int index = route.GetSideModelItemIndex(n, model, side);
        if (index < 0) break;
        indices.push_back(index);
    }
    count = std::clamp(count, 0, static_cast<int>(indices.size()));
    const std::vector<int> last(indices.end() - count, indices.end());
    std::vector<MODEL_ITEM> items;
    for (int index : last) {
        MODEL_ITEM item{};
        if (!route.GetRecord(RK_MODEL_ITEMS, &item, index, model)) return;
        items.push_back(item);
    }
    for (std::size_t k = 0; k < last.size(); ++k) {
        MODEL_ITEM item = items[last.size() - 1 - k];
        item.dx = -item.dx;
        item.dy = -item.dy;
        route.SetRecord(RK_MODEL_ITEMS, item, last[k], model);
    }
}

// ---- Ground points ----

double CadVerticalRatio(const std::string& answer) {
    const double ratio = ParseDoubleC(answer);
    return ratio > 0.0 ? ratio : 1.0;
}

double CadBaseElevation(const std::string& answer, double fallback) {
    if (answer.find_first_not_of(" \t\r\n") == std::string::npos) return fallback;
    return ParseDoubleC(answer);
}

std::vector<CadGroundPoint> CadGroundPoints(const std::vector<AcadEntity>& entities, const AcadPoint& base,
                                            double baseElevation, double ratio) {
    if (!(ratio > 0.0) || !std::isfinite(ratio)) ratio = 1.0;
    std::vector<CadGroundPoint> points;
    auto add = [&](double x, double y) {
        const CadGroundPoint p{x - base.x, baseElevation + (y - base.y) / ratio};
        if (std::isfinite(p.offset) && std::isfinite(p.elevation)) points.push_back(p);
    };
    for (const AcadEntity& entity : entities) {
        if (entity.type == AcadEntity::kLine) {
            add(entity.start.x, entity.start.y);
            add(entity.end.x, entity.end.y);
        } else if (entity.type == AcadEntity::kPolyline) {
            for (std::size_t i = 0; i + 1 < entity.coordinates.size(); i += 2)
                add(entity.coordinates[i], entity.coordinates[i + 1]);
        }
    }
    std::stable_sort(points.begin(), points.end(),
                     [](const CadGroundPoint& a, const CadGroundPoint& b) { return a.offset < b.offset; });
    std::vector<CadGroundPoint> kept;
    for (const CadGroundPoint& p : points) {
        // Sorted by offset: only the points kept last can lie within the tolerance of this one.
        bool same = false;
        for (auto it = kept.rbegin(); it != kept.rend() && p.offset - it->offset < kCadSamePoint; ++it)
            if (std::fabs(p.elevation - it->elevation) < kCadSamePoint) {
                same = true;
                break;
            }
        if (!same) kept.push_back(p);
    }
    return kept;
}

} // namespace ondrava
