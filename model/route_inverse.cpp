// The inverse computation of a route: the chainage and offset of a plane point, per element or by
// the walking method, and by steps along the tangent.

#include "model/inverse.h"
#include "model/route.h"

#include "model/alignment_math.h"
#include "model/geometry.h"
#include "platform/message_sink.h"
#include "platform/number_text.h"
#include "platform/ui_thread.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

using ondrava::CElementTable;
using ondrava::CurveFrame;
using ondrava::ComputeDistanceAzimuth;
using ondrava::DistanceAzimuth;
using ondrava::ElementFoot;
using ondrava::ElementSearch;
using ondrava::FootOnElement;
using ondrava::FootOnTangent;
using ondrava::Kinked;
using ondrava::kLengthTolerance;
using ondrava::kNoValue;
using ondrava::alignment::kDegree;
using ondrava::alignment::ReduceAzimuth;

namespace {

// A candidate counts when its chainage lies in the window within this.
constexpr double kWindowTolerance = kLengthTolerance;
// The walk stops at a foot this close to the centre line.
constexpr double kOnCentreLine = 0.01;
// The walking method's forward check reports a miss beyond this.
constexpr double kCheckLimit = 0.01;
// Chainages below this in size keep a thousandth of a millimetre apart.
constexpr double kModestChainage = 1e9;
// Steps of the iterative method.
constexpr int kMostSteps = 100;

// How far every point of a circle lies from a plane point, at least, and the size the rounding of
// that gap scales with.
struct CircleGap {
    double gap;
    double size;
};

CircleGap GapTo(double x, double y, const ondrava::BlockShape& circle) {
    const double dx = x - circle.x, dy = y - circle.y;
    const double squared = dx * dx + dy * dy;
    const double distance = squared < std::numeric_limits<double>::infinity() ? std::sqrt(squared) : std::hypot(dx, dy);
    return {distance - circle.reach, distance + circle.reach + std::fabs(x) + std::fabs(y)};
}

CircleGap ElementGap(CElementTable& table, int index, double x, double y, double tolerance) {
    const ondrava::ElementShape& s = table.Shape(index, tolerance);
    return GapTo(x, y, {s.midX, s.midY, s.reach});
}

// Whether every point of the circle lies at least (`strictly`: more than) `limit` from the point, by
// a margin far above the rounding of the distances and of the offsets a foot gives.
bool Beyond(const CircleGap& g, double limit, bool strictly) {
    const double margin = 1e-9 * (g.size + std::fabs(limit));
    return strictly ? g.gap > limit + margin : g.gap >= limit + margin;
}

// The feet of one point found so far, so that the walk does not seek again those the probe sought.
class FootMemo {
public:
    ElementFoot Foot(CElementTable& table, int index, double x, double y, double tolerance) {
        for (int k = 0; k < size_; ++k)
            if (indices_[k] == index) return feet_[k];
        const ElementFoot foot = ondrava::FootOnElement(table, index, x, y, tolerance);
        if (size_ < kSize) {
            indices_[size_] = index;
            feet_[size_++] = foot;
        }
        return foot;
    }

private:
    static constexpr int kSize = 12;
    int size_ = 0;
    int indices_[kSize];
    ElementFoot feet_[kSize];
};

// How far (x, y) lies from the line or the whole circle a straight or an arc lies on: for the
// probe's order only, so that a long element whose circle holds the point far from the element itself
// comes after the one the point lies beside.
double CurveGap(const CurveFrame& frame, double x, double y) {
    const double dx = x - frame.x0, dy = y - frame.y0;
    if (frame.kind == CurveFrame::Kind::Line) return std::fabs(dy * frame.cosine - dx * frame.sine);
    if (frame.kind != CurveFrame::Kind::Arc) return 0.0;
    const double r = frame.startRadius;
    return std::fabs(std::hypot(dx + r * frame.sine, dy - r * frame.cosine) - std::fabs(r));
}

// An offset that a counted candidate of the walk reaches, found first on the elements nearest the
// point among `first` to `last` (those that may hold one): no candidate of an element farther than
// that can end up in the result. `counted` gives the foot candidate's offset of an element, or
// kNoValue when it has none or is not tried. Infinity when nothing is found among the nearest.
template <typename Counted>
double ProbeBound(CElementTable& table, int first, int last, double x, double y, double tolerance, Counted counted) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    constexpr int kFanOut = CElementTable::kFanOut;
    // Feet tried at most: the probe only speeds the walk up, whatever it finds.
    constexpr int kMostTries = 8;
    constexpr int kLongStretch = 64; // elements
    last = std::min(last, table.Count() - 1);
    if (first > last) return kInfinity;
    // Nodes and elements (level -1) nearest first, by the gap between the point and their circles; a
    // full queue drops what comes after.
    struct Entry {
        double gap;
        int level;
        int index;
    };
    constexpr int kCapacity = 256;
    Entry queue[kCapacity];
    int size = 0;
    // Of circles that hold the point, the smaller first.
    auto farther = [](const Entry& a, const Entry& b) { return a.gap > b.gap || (a.gap == b.gap && a.level > b.level); };
    auto push = [&](int level, int index, const ondrava::BlockShape& shape, double curveGap = 0.0) {
        if (size == kCapacity || ondrava::HoldsNoFoot(shape, x, y)) return;
        const double cx = shape.x, cy = shape.y, reach = shape.reach;
        const double gap = std::max({std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - reach, curveGap, 0.0});
        queue[size++] = {std::isnan(gap) ? kInfinity : gap, level, index};
        std::push_heap(queue, queue + size, farther);
    };
    double bound = kInfinity;
    int tries = 0;
    // On a long stretch, first the elements that meet at the start point nearest to the point:
    // mostly one of them holds the nearest foot.
    const int nearest = last - first < kLongStretch ? -1 : table.NearestStart(x, y);
    for (int i = nearest; i >= 0 && i >= nearest - 1 && i >= first && i <= last; --i) {
        ++tries;
        const double offset = counted(i);
        if (offset != kNoValue && std::isfinite(offset)) bound = std::min(bound, std::fabs(offset));
    }
    if (bound < kInfinity) return bound;
    // From the lowest level at which a few nodes cover the elements.
    for (int level = 0; level < table.LevelCount(); ++level) {
        const int span = CElementTable::NodeSpan(level);
        if (last / span - first / span >= kFanOut && level + 1 < table.LevelCount()) continue;
        for (int k = first / span; k <= last / span; ++k) {
            push(level, k, table.Node(level, k, tolerance));
        }
        break;
    }
    while (size > 0 && tries < kMostTries) {
        std::pop_heap(queue, queue + size, farther);
        const Entry e = queue[--size];
        // No foot on what is left lies nearer than its gap.
        if (!(e.gap < bound)) break;
        if (e.level < 0) {
            ++tries;
            const double offset = counted(e.index);
            if (offset != kNoValue && std::isfinite(offset)) bound = std::min(bound, std::fabs(offset));
            continue;
        }
        const int from = e.index * kFanOut;
        if (e.level == 0) {
            for (int i = std::max(first, from); i <= std::min(last, from + kFanOut - 1); ++i) {
                push(-1, i, table.ElementNode(i, tolerance), CurveGap(table.Frame(i, tolerance), x, y));
            }
            continue;
        }
        const int span = CElementTable::NodeSpan(e.level - 1);
        const int to = std::min(static_cast<int>(from + kFanOut), (table.Count() + span - 1) / span) - 1;
        for (int c = std::max(from, first / span); c <= std::min(to, last / span); ++c) {
            push(e.level - 1, c, table.Node(e.level - 1, c, tolerance));
        }
    }
    return bound;
}

void ShowCheckMiss(double miss) {
    ondrava::ShowUtf8Message(ondrava::FormatC("反算超限 %8.3f", miss), MB_OK);
}

} // namespace

int CRoute::InverseComputePoint(INVERSE_RESULT* out, COORDINATE point, double from, double to, double tolerance,
                                ElementSearch search) const {
    if ((flags & 0xF0) == 0) return InverseComputeOnElements(out, point, from, to, tolerance, search);
    return InverseComputeByWalking(out, point, from, to, tolerance, search);
}

int CRoute::InverseComputeOnElements(INVERSE_RESULT* out, COORDINATE point, double from, double to,
                                     double tolerance, ElementSearch search) const {
    if (out == nullptr) return -1;
    INVERSE_RESULT result{-1, -kNoValue, kNoValue, 0.0, 0.0};
    *out = result;
    if (from > to) std::swap(from, to);
    CElementTable& table = ElementTable();
    const int count = table.Count();
    if (count == 0) return -1;
    if (!table.Complete()) return -3;

    const double x = point.X, y = point.Y;
    const double routeStart = table.Start(0);
    const double low = from - kWindowTolerance, high = to + kWindowTolerance;
    auto inWindow = [&](double chainage) { return chainage >= low && chainage <= high; };
    // Until the result holds a chainage on the route, any candidate replaces it.
    auto holdsChainage = [&] { return result.Mile >= routeStart; };
    auto offer = [&](int index, double chainage, double offset) {
        if (!inWindow(chainage)) return;
        if (std::fabs(offset) < std::fabs(result.Offset) || !holdsChainage())
            result = {index, chainage, offset, offset < 0.0 ? 270.0 : 90.0, 0.0};
    };
    // Every foot counted has settled (on a spiral, to a step below ondrava::kFootStep), so a result this near
    // the centre line is the point's own foot to within that step.
    auto done = [&] { return std::fabs(result.Offset) < kOnCentreLine && holdsChainage(); };
    // The foot on element index, when it lies on the element (1 cm beyond its ends allowed) and in
    // the window.
    FootMemo memo;
    auto footCounts = [&](int index, double* chainage, double* offset) {
        const ElementFoot foot = memo.Foot(table, index, x, y, tolerance);
        const double start = table.Start(index);
        *chainage = start + foot.along;
        *offset = foot.offset;
        return foot.found && *chainage > start - 0.01 && *chainage < table.End(index) + 0.01 &&
               inWindow(*chainage);
    };

    if (table.Start(0) > high) { // the walk stops at once
        *out = result;
        return result.Index;
    }
    bool stopped = false;
    if (!(table.End(0) < low)) {
        // Element 0 also answers for points before the route start, along its start tangent.
        const ROAD_ELEMENT& first = table.Element(0);
        const ElementFoot foot = FootOnTangent(table.Frame(0, tolerance), x, y);
        if (foot.along < kLengthTolerance) offer(0, table.Start(0) + foot.along, foot.offset);
        if (table.Frame(0, tolerance).kind == CurveFrame::Kind::Line) {
            // Before the start the same tangent; beyond the end as the next element runs on.
            const ElementFoot onElement = FootOnElement(table, 0, x, y, tolerance);
            if (onElement.along <= first.Length + 0.01)
                offer(0, table.Start(0) + onElement.along, onElement.offset);
        } else {
            double chainage, offset;
            if (footCounts(0, &chainage, &offset)) offer(0, chainage, offset);
        }
        stopped = done();
    }

    // Which elements may be passed over. Those that cannot beat the result held so far, clearly.
    // And those farther than `bound`: the offset of a candidate the walk is sure to meet (found first
    // on the elements nearest the point), or the centre-line stop if larger. Until the walk meets
    // that candidate such an element could only hold the result for a while; it never keeps it, nor
    // stops the walk. That holds while the result is none yet or lies on the route. A foot before the
    // route start gives way to any later foot, but a kink only to one nearer than itself: a far foot
    // held for a while would let a kink in that the foot before the start keeps out. So with such a
    // foot held, elements are passed over only when the bound is nearer than it, which lets every
    // kink within the bound in either way. Elements so near the route start that a foot could lie
    // before it are tried as well, and give no bound: one of their feet may be met, then give way to
    // a foot before the start, and that to any later foot however far.
    const bool pruned = search == ElementSearch::Pruned && table.Ordered();
    const int firstIndex = pruned ? std::max(1, table.FirstEndingFrom(low)) : 1;
    const double mayPassFrom = routeStart + 0.01;
    double bound = std::numeric_limits<double>::infinity();
    if (pruned && !stopped) {
        bound = ProbeBound(table, firstIndex, table.LastStartingBy(high), x, y, tolerance, [&](int index) {
            const double start = table.Start(index);
            if (index < 1 || start < mayPassFrom || start > high || table.Element(index).Length < 0.002 ||
                table.End(index) < low)
                return kNoValue;
            double chainage, offset;
            return footCounts(index, &chainage, &offset) ? offset : kNoValue;
        });
        bound = std::max(bound, kOnCentreLine);
    }
    auto passOver = [&](const CircleGap& g, double start) {
        if (holdsChainage() && Beyond(g, std::fabs(result.Offset), false)) return true;
        return (result.Index < 0 || holdsChainage() || bound < std::fabs(result.Offset)) && start >= mayPassFrom &&
               Beyond(g, bound, true);
    };
    // Elements that have no counted foot and whose start points lie too far for a kink to replace
    // the result leave it as it is, whatever it holds.
    auto holdsNothing = [&](const ondrava::BlockShape& node, const CircleGap& g) {
        return Beyond(g, std::fabs(result.Offset), false) && ondrava::HoldsNoFoot(node, x, y);
    };

    const int top = table.LevelCount() - 1;
    for (int index = firstIndex; !stopped && index < count; ++index) {
        if (pruned && ((index & (CElementTable::NodeSpan(0) - 1)) == 0 || index == firstIndex)) {
            // The largest node that starts here (or holds the first element) and may be passed over
            // as a whole: its circle holds its children's.
            int passedTo = -1;
            const int aligned = index == firstIndex || index == 0
                                    ? top
                                    : std::min(top, std::countr_zero(static_cast<unsigned>(index)) /
                                                            CElementTable::kFanOutBits - 1);
            for (int level = aligned; level >= 0 && passedTo < 0; --level) {
                const int span = CElementTable::NodeSpan(level);
                const int node = index / span, last = std::min(count, (node + 1) * span) - 1;
                if (table.Start(last) > high) continue;
                const ondrava::BlockShape& shape = table.Node(level, node, tolerance);
                const CircleGap gap = GapTo(x, y, shape);
                if (passOver(gap, table.Start(index)) || holdsNothing(shape, gap)) passedTo = last;
            }
            if (passedTo >= 0) {
                index = passedTo;
                continue;
            }
        }
        const ROAD_ELEMENT& element = table.Element(index);
        const double start = table.Start(index);
        if (start > high) {
            stopped = true;
            break;
        }
        const double length = element.Length;
        if (length < 0.002 || table.End(index) < low) continue;
        if (pruned) {
            const ondrava::BlockShape& shape = table.ElementNode(index, tolerance);
            const CircleGap gap = GapTo(x, y, shape);
            if (passOver(gap, start) || holdsNothing(shape, gap)) continue;
        }

        // A kink where the element meets the one before: its start point is a candidate of its own.
        if (Kinked(table.Shape(index - 1, tolerance).endAzimuth, element.Azimuth) && start > low &&
            start <= high) {
            const DistanceAzimuth polar = ComputeDistanceAzimuth(x - element.N, y - element.E);
            if (polar.distance < std::fabs(result.Offset)) {
                const double angle = ReduceAzimuth(polar.azimuth - element.Azimuth);
                result = {index, start, angle > 180.0 ? -polar.distance : polar.distance, angle, 0.0};
            }
        }
        double chainage, offset;
        if (footCounts(index, &chainage, &offset)) offer(index, chainage, offset);
        stopped = done();
    }

    if (!stopped) {
        // Beyond the end, along the last element's end tangent.
        const ondrava::ElementShape& last = table.Shape(count - 1, tolerance);
        const DistanceAzimuth polar = ComputeDistanceAzimuth(x - last.endX, y - last.endY);
        const double turn = (polar.azimuth - last.endAzimuth) * kDegree;
        const double a = polar.distance * std::cos(turn), s = polar.distance * std::sin(turn);
        const double chainage = table.End(count - 1) + a;
        const bool heldInWindow = inWindow(result.Mile) && (result.Angle == 90.0 || result.Angle == 270.0);
        if (inWindow(chainage) && std::fabs(s) < std::fabs(result.Offset) && a > 0.0 && !heldInWindow)
            result = {count - 1, chainage, s, s < 0.0 ? 270.0 : 90.0, 0.0};
    }
    *out = result;
    return result.Index;
}

int CRoute::InverseComputeByWalking(INVERSE_RESULT* out, COORDINATE point, double from, double to,
                                    double tolerance, ElementSearch search) const {
    if (out == nullptr) return -1;
    INVERSE_RESULT result{-1, 0.0, kNoValue, 0.0, 0.0};
    *out = result;
    if (from > to) std::swap(from, to);
    CElementTable& table = ElementTable();
    const int count = table.Count();
    if (count == 0) return -1;
    if (!table.Complete()) return -3;

    const double x = point.X, y = point.Y;
    double windowEnd = to;
    // The foot on element index, when it lies on the element and in the window as it stands.
    FootMemo memo;
    auto footCounts = [&](int index, double* chainage, double* offset) {
        const ElementFoot foot = memo.Foot(table, index, x, y, tolerance);
        const double length = table.Element(index).Length;
        *chainage = table.Start(index) + foot.along;
        *offset = foot.offset;
        return foot.found && foot.along >= -kWindowTolerance && foot.along <= length + kWindowTolerance &&
               *chainage >= from - kWindowTolerance && *chainage <= windowEnd + kWindowTolerance;
    };

    // As in the per-element method: the foot is not sought on elements that cannot beat the result so
    // far, or cannot come within a candidate offset the walk is sure to meet. They still widen the
    // window as the plain walk's do.
    const bool ordered = search == ElementSearch::Pruned && table.Ordered();
    const int firstIndex = ordered ? table.FirstEndingFrom(from - kWindowTolerance) : 0;
    double bound = std::numeric_limits<double>::infinity();
    if (ordered) {
        bound = ProbeBound(table, firstIndex, table.LastStartingBy(to + kWindowTolerance), x, y, tolerance,
                           [&](int index) {
            const double start = table.Start(index), end = table.End(index);
            if ((index > 0 && table.Element(index).Length < CElementTable::kWalkedLength) || start > to + kWindowTolerance ||
                end < from - kWindowTolerance)
                return kNoValue;
            double chainage, offset;
            return footCounts(index, &chainage, &offset) ? offset : kNoValue;
        });
    }
    auto passOver = [&](const CircleGap& g) {
        return Beyond(g, std::fabs(result.Offset), false) || Beyond(g, bound, true);
    };

    // Nodes of this level are tried whole; the elements of one passed over still widen the window.
    const int top = table.LevelCount() - 1;
    const int blockLevel = std::min(1, top);
    const int blockSpan = CElementTable::NodeSpan(blockLevel);
    bool blockPassedOver = false; // the whole block of the element is too far
    int flaggedBlock = -1;        // the block blockPassedOver tells of
    for (int index = firstIndex; index < count; ++index) {
        if (ordered && index > firstIndex && (index & (CElementTable::NodeSpan(0) - 1)) == 0 &&
            windowEnd >= table.End(index - 1) && std::fabs(table.Start(index)) < kModestChainage) {
            // A whole node is passed over at once where the walk cannot stop inside it: each element
            // it walks starts within half the window tolerance of the end of the one walked before,
            // and the window reaches the end of every element before the node (chainages too small
            // for that half to round away). The window then widens to the end of its last element
            // walked, as the walk would have widened it.
            int passedTo = -1;
            const int aligned = std::min(top, std::countr_zero(static_cast<unsigned>(index)) /
                                                  CElementTable::kFanOutBits - 1);
            for (int level = aligned; level >= 0 && passedTo < 0; --level) {
                const int span = CElementTable::NodeSpan(level);
                const int node = index / span, last = std::min(count, (node + 1) * span) - 1;
                if (!(table.WalkStep(level, node) <= kWindowTolerance / 2.0) ||
                    !(std::fabs(table.End(last)) < kModestChainage))
                    continue;
                const ondrava::BlockShape& shape = table.Node(level, node, tolerance);
                if (passOver(GapTo(x, y, shape)) || ondrava::HoldsNoFoot(shape, x, y)) passedTo = last;
            }
            if (passedTo >= 0) {
                for (int k = passedTo; k >= index; --k) {
                    if (table.Element(k).Length < CElementTable::kWalkedLength) continue;
                    if (table.End(k) > windowEnd) windowEnd = table.End(k);
                    break;
                }
                index = passedTo;
                continue;
            }
        }
        if (ordered && index / blockSpan != flaggedBlock) {
            const int block = flaggedBlock = index / blockSpan;
            const ondrava::BlockShape& shape = table.Node(blockLevel, block, tolerance);
            blockPassedOver = passOver(GapTo(x, y, shape)) || ondrava::HoldsNoFoot(shape, x, y);
        }
        const ROAD_ELEMENT& element = table.Element(index);
        const double start = table.Start(index), end = table.End(index), length = element.Length;
        if (index > 0 && length < CElementTable::kWalkedLength) continue;
        if (start > windowEnd + kWindowTolerance) {
            if (ordered) break; // and so do all after it
            continue;
        }
        if (end < from - kWindowTolerance) continue;
        if (end > windowEnd) windowEnd = end;
        if (ordered && (blockPassedOver || passOver(ElementGap(table, index, x, y, tolerance)) ||
                        ondrava::HoldsNoFoot(table.ElementNode(index, tolerance), x, y)))
            continue;
        double chainage, offset;
        if (footCounts(index, &chainage, &offset) && std::fabs(offset) < std::fabs(result.Offset))
            result = {index, chainage, offset, 90.0, 0.0};
    }
    if (result.Offset < 0.0 && result.Angle < 180.0) result.Angle += 180.0;
    if (result.Offset == kNoValue) return -1;

    // Forward check just past the chainage found.
    COORDINATE check;
    if (ComputeCoordinate(&check, std::fabs(result.Offset), result.Angle, result.Mile + 0.002, tolerance) >= 0) {
        result.Miss = std::hypot(check.X - x, check.Y - y);
        if (result.Miss > kCheckLimit && ondrava::IsUiThread()) ShowCheckMiss(result.Miss);
    }
    *out = result;
    return result.Index;
}

int CRoute::ComputeChainageOffset(double* chainage, double* offset, COORDINATE point, double from, double to) const {
    INVERSE_RESULT result;
    const int found = InverseComputePoint(&result, point, from, to, kLengthTolerance);
    if (found >= 0) {
        if (chainage != nullptr) *chainage = result.Mile;
        if (offset != nullptr) *offset = result.Offset;
    }
    return found;
}

int CRoute::ComputeChainageOffsetIterative(double x, double y, double* chainage, double* offset) const {
    CElementTable& table = ElementTable();
    const int count = table.Count();
    if (count == 0) return 0;
    if (!table.Complete()) return -3;

    // From the element start nearest to the point (the first of equals).
    const int nearest = table.NearestStart(x, y);
    if (nearest < 0) return 0;
    const ROAD_ELEMENT& element = table.Element(nearest);
    const DistanceAzimuth toStart = ComputeDistanceAzimuth(x - element.N, y - element.E);
    double c = table.Start(nearest), d = toStart.distance, beta = toStart.azimuth, tau = element.Azimuth;

    for (int i = 0; i < kMostSteps; ++i) {
        const double step = d * std::cos((beta - tau) * kDegree);
        c += step;
        COORDINATE on;
        const int found = ComputeCoordinate(&on, 0.0, 90.0, c, kLengthTolerance);
        if (found < 0) return found == -3 ? -3 : 0;
        const DistanceAzimuth polar = ComputeDistanceAzimuth(x - on.X, y - on.Y);
        d = polar.distance;
        beta = polar.azimuth;
        tau = on.Z;
        if (std::fabs(step) < kLengthTolerance) {
            double angle = beta - tau;
            if (angle < 0.0) angle += 360.0;
            if (chainage != nullptr) *chainage = c;
            if (offset != nullptr) *offset = angle > 180.0 ? -d : d;
            return 1;
        }
    }
    return 0;
}

