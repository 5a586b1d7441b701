/*
 * Keeps a chain of straights, arcs and spirals as section records in a scratch route and turns it
 * into intersection points. Insert, Delete and Set change a record and then call Trace, which pins
 * the first element to the start values and has the scratch route recompute the starts that
 * follow. The chainage, azimuth and conversion methods read those starts, so an edit that skipped
 * Trace would leave them stale. Convert walks the elements once, collecting neighbours into a
 * Group and writing one point for each group it closes.
 */
#include "tools/element_chain.h"

#include "model/alignment.h"
#include "model/geometry.h"
#include "platform/number_text.h"
#include "platform/text_codec.h"

#include <cmath>

namespace ondrava {
namespace {

// Tracing and the later coordinate queries share this step, so element ends are computed on the
// same terms as element starts.
constexpr double kStep = 0.001;
// Larger numbers are typing slips; the trace of them would leave the plane.
constexpr double kLargestValue = 1e8;
constexpr double kDegreesPerRadian = 180.0 / kPi;

// An unusable number becomes 0 and is not clamped: 2e8 gives 0, while 1e8 itself is kept.
double Sane(double value) {
    return std::isfinite(value) && std::fabs(value) <= kLargestValue ? value : 0.0;
}

// Snapping tiny radii to exactly 0 lets Bend and Convert recognise a straight end with a plain
// comparison and never divide by a near-zero radius. The sign, which gives the turning side, is
// kept.
double SaneRadius(double radius) {
    radius = Sane(radius);
    return std::fabs(radius) < kLengthTolerance ? 0.0 : radius;
}

// 1/R of a signed radius by magnitude; a straight's is 0.
double Bend(double radius) {
    return radius == 0.0 ? 0.0 : 1.0 / std::fabs(radius);
}

// One curved end is enough to give the side: radii 0 and -300 return -1. The 0 of a straight lets
// a curve of either side follow it in a group.
int TurnSign(const ROAD_ELEMENT& e) {
    if (e.StartRadius < 0.0 || e.EndRadius < 0.0) return -1;
    if (e.StartRadius > 0.0 || e.EndRadius > 0.0) return 1;
    return 0;
}

// A second point one unit along the azimuth, because the intersection routine takes each line as
// two points.
PlanePoint Ahead(PlanePoint p, double azimuth) {
    const PlanePoint d = DistanceAzimuthToDelta(1.0, azimuth);
    return {p.x + d.x, p.y + d.y};
}

// One intersection point in the making; lastRow is its last element's row (from 1).
struct Group {
    bool open = false;
    // Stays 0 until the first curved element joins; later curves must turn the same way.
    int sign = 0;
    int lastRow = 0;
    double turn = 0.0; // degrees
    bool hasArc = false;
    bool hasSpiral = false;
    PlanePoint start;
    double startAzimuth = 0.0;
    PlanePoint end;
    double endAzimuth = 0.0;
    // A magnitude without sign: the arc's radius or, until an arc arrives, the radius at which the
    // first spiral ends. The next element has to start with it to stay in the group.
    double radius = 0.0;
    double spiralIn = 0.0;
    double spiralInStartRadius = 0.0;
    double spiralOut = 0.0;
    double spiralOutEndRadius = 0.0;
};

std::string RowMessage(const char* utf8Format, int row) {
    return Utf8ToGbk(FormatC(utf8Format, row));
}

} // namespace

ElementChain::ElementChain(const ElementChainStart& start) : start_(start), scratch_(nullptr) {
    start_.x = Sane(start_.x);
    start_.y = Sane(start_.y);
    start_.chainage = Sane(start_.chainage);
    start_.azimuth = Sane(start_.azimuth);
    if (start_.route != nullptr) scratch_.SetPrefix(start_.route->prefix);
    for (const BREAK_CHAIN& chain : start_.breakChains)
        scratch_.AddRecord(RK_BREAK_PILES, chain);
}

ElementChain::~ElementChain() {
    scratch_.Clear(true);
}

int ElementChain::Count() const {
    return scratch_.GetRecordCount(RK_SECTIONS);
}

ROAD_ELEMENT ElementChain::Element(int index) const {
    ROAD_ELEMENT e{};
    scratch_.GetElement(&e, index);
    return e;
}

void ElementChain::Trace() {
    if (Count() == 0) return;
    // The first element starts the chain whichever element it is: inserted before it or left
    // first by a deletion, a zeroed element would move the chain to (0, 0).
    ROAD_ELEMENT first = Element(0);
    first.N = start_.x;
    first.E = start_.y;
    first.Mile = start_.chainage;
    first.Azimuth = start_.azimuth;
    first.AzimuthEntered = 0; // the anchor keeps its azimuth; later elements follow the chain
    // The anchor must be stored before the recomputation, which derives the later starts from it.
    scratch_.SetElement(0, -1, first);
    scratch_.RecomputeElementStarts(kStep, 0);
}

// An index out of range appends. The new element is all zeros, and Convert passes over it until
// Set gives it a length.
int ElementChain::Insert(int index) {
    const int count = Count();
    if (index < 0 || index > count) index = count;
    const int added = scratch_.AddRecord(RK_SECTIONS, ROAD_ELEMENT{}, -1, index);
    if (added < 0) return added;
    Trace();
    return added;
}

bool ElementChain::Delete(int index) {
    if (index < 0 || index >= Count() || scratch_.DeleteRecord(RK_SECTIONS, index) < 0) return false;
    Trace();
    return true;
}

void ElementChain::Set(int index, double length, double startRadius, double endRadius) {
    if (index < 0 || index >= Count()) return;
    ROAD_ELEMENT e = Element(index);
    e.Length = std::max(Sane(length), 0.0);
    e.StartRadius = SaneRadius(startRadius);
    e.EndRadius = SaneRadius(endRadius);
    scratch_.SetElement(index, -1, e);
    Trace();
}

// An index equal to Count() is valid and gives the end of the last element, where an appended one
// would begin.
double ElementChain::PreviousEnd(int index) const {
    return index <= 0 || index > Count() ? start_.chainage : EndChainage(index - 1);
}

// With the previous element ending at 1200, the station 1350.5 gives 150.5. A station before that
// end gives a negative length, which Set would store as 0.
double ElementChain::LengthToStation(int index, std::string_view text) const {
    const double end = start_.route != nullptr ? scratch_.ParseChainage(text) : ParseDoubleC(text);
    return Sane(end) - PreviousEnd(index);
}

double ElementChain::Length(int index) const {
    return Element(index).Length;
}

double ElementChain::EndChainage(int index) const {
    const ROAD_ELEMENT e = Element(index);
    return e.Mile + e.Length;
}

// Z of the computed coordinate holds the azimuth here, in degrees, not a height; Convert reads it
// the same way.
double ElementChain::EndAzimuth(int index) const {
    COORDINATE p{};
    scratch_.ComputeCoordinate(&p, 0.0, 90.0, EndChainage(index), kStep);
    return p.Z;
}

double ElementChain::SpiralParameter(int index) const {
    const ROAD_ELEMENT e = Element(index);
    return ComputeSpiralParameter(e.StartRadius, e.EndRadius, e.Length);
}

std::string ElementChain::ChainageText(double chainage, int maxLen, bool withPrefix) const {
    if (!std::isfinite(chainage)) return {};
    // Without a route the chainage is a plain number and withPrefix has no effect: 12.5 becomes "
    // 12.500".
    if (start_.route == nullptr) return CutGbk(FormatC("%7.3f", chainage), static_cast<std::size_t>(maxLen));
    return scratch_.FormatChainage(chainage, maxLen, withPrefix);
}

ElementConversion ElementChain::Convert() const {
    ElementConversion result;
    Group group;
    bool failed = false;

    // Points gathered so far are dropped, so a result carries either points or an error. The
    // lambdas cannot leave the loop themselves, which is why failed is tested after close().
    auto fail = [&](int row, std::string message) {
        failed = true;
        result.points.clear();
        result.errorRow = row;
        result.message = std::move(message);
    };
    auto append = [&](PlanePoint p, const Group& g) {
        JD_POINT jd{};
        CopyName(jd.Name, sizeof jd.Name, std::to_string(result.points.size() + 1));
        jd.N = p.x;
        jd.E = p.y;
        jd.Radius = g.radius;
        jd.SpiralInLength = g.spiralIn;
        jd.SpiralOutLength = g.spiralOut;
        jd.SpiralInStartRadius = g.spiralInStartRadius;
        jd.SpiralOutEndRadius = g.spiralOutEndRadius;
        result.points.push_back(jd);
    };
    auto close = [&] {
        if (!group.open) return;
        // The group is copied and reset first, so whatever comes next starts a new one. With no
        // group open, close() does nothing.
        Group g = group;
        group = Group{};
        if (!g.hasArc && !g.hasSpiral) {
            append(g.end, Group{});
            return;
        }
        // A lone spiral back to a straight is the spiral out of a curve without arc.
        if (!g.hasArc && g.spiralOut == 0.0 && g.radius == 0.0) {
            // A spiral of length 60 from radius 300 to a straight was stored as spiralIn = 60 with
            // radius 0; it becomes radius 300 with spiralOut = 60. The values are moved before
            // their old fields are cleared.
            g.radius = g.spiralInStartRadius;
            g.spiralOut = g.spiralIn;
            g.spiralOutEndRadius = 0.0;
            g.spiralIn = 0.0;
            g.spiralInStartRadius = 0.0;
        }
        if (g.spiralOut == 0.0) g.spiralOutEndRadius = 0.0;
        // Tangents this close to parallel meet nowhere useful: the point would be far off or none.
        PlanePoint jd;
        // The sine is near 0 for turns near both 0 and 180 degrees, and it ignores a wrap through
        // north: 359 to 1 differs by -358, which counts as 2.
        if (std::fabs(std::sin((g.endAzimuth - g.startAzimuth) / kDegreesPerRadian)) < kAngleTolerance ||
            IntersectLinesByPointsEx(g.start, Ahead(g.start, g.startAzimuth), g.end,
                                     Ahead(g.end, g.endAzimuth), jd) == 0) {
            fail(g.lastRow, RowMessage("第 %d 行的线元转角太小，不能计算交点。", g.lastRow));
            return;
        }
        append(jd, g);
    };
    // Opens a group with the element as its first.
    auto open = [&](const ROAD_ELEMENT& e) {
        group = Group{};
        group.open = true;
        group.start = {e.N, e.E};
        group.startAzimuth = e.Azimuth;
    };

    bool any = false;
    PlanePoint chainEnd{start_.x, start_.y};
    for (int i = 0, n = Count(); i < n && !failed; ++i) {
        const ROAD_ELEMENT e = Element(i);
        // Skipped elements still count in the row numbers, so messages match the element's place
        // in the chain.
        if (!(e.Length > 0.0)) continue;
        any = true;
        const int row = i + 1;
        COORDINATE p{};
        scratch_.ComputeCoordinate(&p, 0.0, 90.0, e.Mile + e.Length, kStep);
        chainEnd = {p.X, p.Y};
        const int sign = TurnSign(e);
        const double r1 = std::fabs(e.StartRadius), r2 = std::fabs(e.EndRadius);
        // Adds the element to the open group, or to a new one.
        auto take = [&] {
            if (!group.open) open(e);
            group.end = {p.X, p.Y};
            group.endAzimuth = p.Z;
            group.lastRow = row;
            if (group.sign == 0) group.sign = sign;
        };

        if (r1 == 0.0 && r2 == 0.0) {
            // A straight ends the group before it and opens the next, where a following curve can
            // join it. Two straights in a row therefore give a point at their joint.
            close();
            if (failed) break;
            take();
        } else if (std::fabs(r1 - r2) <= kLengthTolerance) {
            // Length over radius: 100 on a radius of 100 turns 57.3 degrees, 400 turns 229 and is
            // refused. From 180 degrees on, the end tangents no longer meet ahead of the curve.
            const double angle = e.Length / r1 * kDegreesPerRadian;
            if (angle >= 180.0) {
                fail(row, RowMessage("第 %d 行的圆曲线的长度超出了半圆，请拆分为两个线元。", row));
                break;
            }
            // A group takes one arc, and a spiral before it must end at the arc's radius. A second
            // arc, a change of side or a total turn of 180 degrees starts a new group.
            const bool fits = group.open && group.turn + angle < 180.0 &&
                              (group.sign == 0 || group.sign == sign) && !group.hasArc &&
                              (!group.hasSpiral || std::fabs(group.radius - r1) <= kLengthTolerance);
            if (!fits) close();
            if (failed) break;
            take();
            group.turn += angle;
            group.hasArc = true;
            group.radius = r1;
        } else {
            // Between two arcs a spiral turns by its mean curvature.
            const double angle = e.Length * (Bend(r1) + Bend(r2)) / 2.0 * kDegreesPerRadian;
            // A spiral of 60 from a straight to radius 300 turns 60 * (0 + 1/300) / 2 = 0.1
            // radian, about 5.7 degrees.
            if (angle >= 180.0) {
                fail(row, RowMessage("第 %d 行的缓和曲线的长度超出了半圆，不能进行计算。", row));
                break;
            }
            const bool joins =
                group.open && group.turn + angle < 180.0 && (group.sign == 0 || group.sign == sign);
            const bool curved = group.hasArc || group.hasSpiral;
            if (!joins || (curved && std::fabs(group.radius - r1) > kLengthTolerance)) close();
            if (failed) break;
            // Asked again rather than taken from curved, because close() may just have emptied the
            // group; the spiral then leads into a new curve.
            const bool spiralOut = group.open && (group.hasArc || group.hasSpiral);
            take();
            group.turn += angle;
            if (spiralOut) {
                group.spiralOut = e.Length;
                group.spiralOutEndRadius = r2;
                // The outgoing spiral completes the point. Should this close() fail, the loop
                // condition stops the walk.
                close();
            } else {
                group.hasSpiral = true;
                group.spiralIn = e.Length;
                group.spiralInStartRadius = r1;
                group.radius = r2;
            }
        }
    }
    if (failed) return result;
    close();
    if (failed || !any) return result;
    // There is a last point here: an element with length was seen, and closing its group either
    // added a point or failed.
    const JD_POINT& last = result.points.back();
    if (std::fabs(last.N - chainEnd.x) > kLengthTolerance ||
        std::fabs(last.E - chainEnd.y) > kLengthTolerance) {
        // After a final curve the last point is its intersection, so the chain's end is added as a
        // plain point. After a final straight it is already there.
        JD_POINT end{};
        CopyName(end.Name, sizeof end.Name, std::to_string(result.points.size() + 1));
        end.N = chainEnd.x;
        end.E = chainEnd.y;
        result.points.push_back(end);
    }
    return result;
}

} // namespace ondrava
