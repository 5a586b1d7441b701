// Line elements of a route: the curve of each intersection point, the elements derived from the
// intersection points, the placing of entered elements, and the element at a chainage.

#include "model/alignment.h"

#include "model/alignment_math.h"
#include "model/geometry.h"
#include "model/route.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using ondrava::ComputeDistanceAzimuth;
using ondrava::ComputeElementPoint;
using ondrava::DistanceAzimuth;
using ondrava::DistanceAzimuthToDelta;
using ondrava::ElementType;
using ondrava::kAngleTolerance;
using ondrava::kLengthTolerance;
using ondrava::PlanePoint;
using ondrava::alignment::kDegree;
using ondrava::alignment::ReduceAzimuth;
using ondrava::alignment::ReduceTurn;
using ondrava::NormalizeSpiral;

namespace {

// An intersection point with a radius in [-1, 0) only marks a chainage: the curve of the point
// before it is solved towards the point after it.
bool IsPassedOver(double radius) {
    return radius >= -1.0 && radius < 0.0;
}

// The name pairs the type of the element before with the type of this one. The whole array is
// cleared first so that no characters of an earlier, longer name remain behind the two.
void SetStartName(ROAD_ELEMENT& element, char previousType, char type) {
    std::memset(element.Name, 0, sizeof element.Name);
    element.Name[0] = previousType;
    element.Name[1] = type;
}

// The first element has no element before it, so its name is fixed and does not depend on its
// radii.
void SetFirstName(ROAD_ELEMENT& element) {
    SetStartName(element, 'Q', 'D');
}

// The type follows from the two radii alone, so a name goes stale when the radii of the element or
// of the one before it change; RecomputeElementStarts renews the names.
char TypeOf(const ROAD_ELEMENT& element) {
    return ElementType(element.StartRadius, element.EndRadius);
}

double DistanceBetween(const JD_POINT& a, const JD_POINT& b) {
    return ComputeDistanceAzimuth(b.N - a.N, b.E - a.E).distance;
}

// The start of element e + 1 moved back by its lateral offset: where element e ends.
PlanePoint EndBeforeLateralOffset(const ROAD_ELEMENT& next) {
    // A positive offset lies to the right of the azimuth, a negative one to the left. This undoes
    // what the forward pass of RecomputeElementStarts adds, so both must keep the same sign rule.
    PlanePoint end{next.N, next.E};
    const double offset = next.LateralOffset;
    if (offset != 0.0) {
        PlanePoint aside = DistanceAzimuthToDelta(std::fabs(offset), next.Azimuth + (offset > 0.0 ? 90.0 : 270.0));
        end.x -= aside.x;
        end.y -= aside.y;
    }
    return end;
}

} // namespace

// A negative edge radius is an entered spiral parameter A, with the sign as its mark. It is
// replaced by the radius at the outer end of the spiral, where 0 stands for a straight. An edge
// radius of zero or more is already a radius and is left alone, as is everything when the curve
// radius is too small to divide by.
void ondrava::NormalizeSpiral(double& length, double& edgeRadius, double radius, bool lengthMissing) {
    if (edgeRadius >= 0 || std::fabs(radius) < kLengthTolerance) return;
    const double a2 = edgeRadius * edgeRadius;
    if (lengthMissing) {
        // Without a length the spiral is taken as complete, running from a straight to the radius:
        // A = 200 and radius 500 give 40000 / 500 = 80.
        length = a2 / radius;
        edgeRadius = 0;
        return;
    }
    // This is the length of the complete spiral less the given length. With A = 200 and radius
    // 500, a length of 80 leaves 0, so the outer end is straight; a length of 60 leaves 20, so the
    // outer radius is 40000 / 20 = 2000.
    const double f = (a2 - radius * length) / radius;
    if (std::fabs(f) < kLengthTolerance) {
        edgeRadius = 0;
    } else if (f > 0) {
        edgeRadius = a2 / f;
    } else {
        // The given length exceeds the complete spiral, so the outer end is tighter than the
        // curve: A = 200, radius 500 and length 100 give 40000 / 180, about 222.2. A zero
        // denominator leaves the edge radius as entered.
        const double denominator = a2 / radius + length;
        if (denominator != 0) edgeRadius = a2 / denominator;
    }
}

// ---- Intersection points and line elements as records ----

int CRoute::GetJd(JD_POINT* out, int index, bool normalize) const {
    // The record is read into a local, so out is untouched when the read fails. Callers that write
    // the point back ask for it without normalizing; otherwise the derived lengths and radii would
    // replace the entered spiral parameters.
    JD_POINT jd;
    if (out == nullptr || !GetRecord(RK_JDS, &jd, index)) return 0;
    if (normalize) {
        // Packed fields are worked on as locals.
        double inLength = std::fabs(jd.SpiralInLength);
        double outLength = std::fabs(jd.SpiralOutLength);
        double inRadius = jd.SpiralInStartRadius;
        double outRadius = jd.SpiralOutEndRadius;
        NormalizeSpiral(inLength, inRadius, jd.Radius, inLength < kLengthTolerance);
        NormalizeSpiral(outLength, outRadius, jd.Radius, outLength == 0);
        jd.SpiralInLength = inLength;
        jd.SpiralOutLength = outLength;
        jd.SpiralInStartRadius = inRadius;
        jd.SpiralOutEndRadius = outRadius;
    }
    *out = jd;
    return 1;
}

int CRoute::SetJd(JD_POINT point, int index, int version) {
    return SetRecord(RK_JDS, point, index, -1, version);
}

// Unlike GetJd, this clears out before the read, so a caller must not count on its old contents
// after a failure.
int CRoute::GetElement(ROAD_ELEMENT* out, int index) const {
    if (out == nullptr) return 0;
    *out = ROAD_ELEMENT{};
    return GetRecord(RK_SECTIONS, out, index);
}

int CRoute::SetElement(int index, int version, ROAD_ELEMENT element) {
    return SetRecord(RK_SECTIONS, element, index, -1, version);
}

// ---- Curves and elements ----

int CRoute::ComputeJdCurve(double step, JD_CURVE* out, int index) const {
    if (out == nullptr) return -3;
    *out = JD_CURVE{};
    const int count = GetRecordCount(RK_JDS);
    if (index < 0 || index > count - 1) return -3;

    if (index == 0 || index == count - 1) {
        if (count < 2) return -3; // the neighbour to measure against does not exist
        // Both ends use the one line they touch: the first point the line to point 1, the last
        // point the line from the point before it. There is no deflection, so Alpha and the
        // tangent lengths stay 0.
        const int first = index == 0 ? 0 : index - 1;
        JD_POINT a, b;
        if (!GetJd(&a, first, false) || !GetJd(&b, first + 1, false)) return -3;
        const DistanceAzimuth line = ComputeDistanceAzimuth(b.N - a.N, b.E - a.E);
        out->Azimuth = line.azimuth;
        out->Distance = line.distance;
        return index == 0 ? 1 : index;
    }

    JD_POINT previous, point, next;
    if (!GetJd(&previous, index - 1, true) || !GetJd(&point, index, true)) return -3;
    JD_POINT reference = point;
    int nextIndex = index + 1;
    if (!GetJd(&next, nextIndex, true)) return -3;
    // The reference ends up as the last point passed over. If point 4 is passed over, the curve of
    // point 3 is solved with reference 4 and next 5, and the result is 5. The last point of the
    // route ends the search whatever its radius.
    while (IsPassedOver(next.Radius) && nextIndex < count - 1) {
        reference = next;
        ++nextIndex;
        if (!GetJd(&next, nextIndex, true)) return -3;
    }
    const int solved = SolveJdCurve(out, previous, point, reference, next, step);
    if (IsPassedOver(point.Radius) || solved < 0) return -6;
    return nextIndex;
}

// The curve is laid out twice: first from the intersection point, to measure how far its end
// misses the outgoing line, then from the tangent point found from that miss. The result is 1 also
// when there is no curve to lay out, with the tangent lengths left at 0, and -6 when the spirals
// and arc do not fit.
int CRoute::SolveJdCurve(JD_CURVE* out, JD_POINT previous, JD_POINT point, JD_POINT reference, JD_POINT next,
                         double step) {
    if (out == nullptr) return 0;
    *out = JD_CURVE{};
    // The negated test also replaces a step that is not a number.
    if (!(step > 0.0)) step = kLengthTolerance;
    const double x = point.N, y = point.E;
    const double refX = reference.N, refY = reference.E;
    const DistanceAzimuth incoming = ComputeDistanceAzimuth(x - previous.N, y - previous.E);
    const DistanceAzimuth across = ComputeDistanceAzimuth(refX - x, refY - y);
    const DistanceAzimuth outgoing = ComputeDistanceAzimuth(next.N - refX, next.E - refY);
    // When the reference is the point itself, the line between them has no length and so no usable
    // azimuth; the deflection is then taken directly. Otherwise the turns at both points add up:
    // azimuths 0, 60 and 100 give 60 + 40 = 100.
    const bool sameReference = std::fabs(refX - x) <= kAngleTolerance && std::fabs(refY - y) <= kAngleTolerance;
    const double alpha = sameReference ? ReduceTurn(outgoing.azimuth - incoming.azimuth)
                                       : ReduceTurn(across.azimuth - incoming.azimuth) +
                                             ReduceTurn(outgoing.azimuth - across.azimuth);
    out->Alpha = alpha;
    out->Azimuth = outgoing.azimuth;
    out->Distance = outgoing.distance;

    const double radius = point.Radius;
    if (radius < 0.0) { // a virtual point: no curve, only its distance on from the previous point
        out->L = incoming.distance;
        return 1;
    }
    const double turn = std::fabs(alpha);
    // Lines that run straight on or double back have no single intersection, and T1 below divides
    // by the sine of the deflection. Such points keep only their deflection and outgoing line.
    if (!(turn >= kAngleTolerance && std::fabs(turn - 180.0) >= kAngleTolerance &&
          std::fabs(radius) >= kLengthTolerance && std::isfinite(radius)))
        return 1;

    // Spiral parameters; a spiral without one (no length, or no change of radius) is left out.
    const double r = std::fabs(radius);
    // The signs of the entered radii are dropped here; the side of the curve comes from the sign
    // of the deflection alone.
    const double inRadius = std::fabs(point.SpiralInStartRadius), outRadius = std::fabs(point.SpiralOutEndRadius);
    double inLength = std::fabs(point.SpiralInLength), outLength = std::fabs(point.SpiralOutLength);
    const double a1 = ondrava::ComputeSpiralParameter(inRadius, r, inLength);
    const double a2 = ondrava::ComputeSpiralParameter(r, outRadius, outLength);
    // A length without a spiral must not count, or L would be longer than the elements laid out
    // below.
    if (a1 == 0.0) inLength = 0.0;
    if (a2 == 0.0) outLength = 0.0;
    out->A1 = a1;
    out->A2 = a2;
    // Clothoid tangent angle at radius ρ from its origin: A²/(2ρ²) radians.
    auto spiralTurn = [r](double a, double edgeRadius) {
        if (a == 0.0) return 0.0;
        // In degrees: A = 200 and r = 500 give about 4.584. With an edge radius the part of the
        // clothoid before that radius is taken off, and the result is negative when the edge is
        // tighter than r, hence the absolute values below.
        double beta = 90.0 * a * a / (ondrava::kPi * r * r);
        if (edgeRadius >= kLengthTolerance) beta -= 90.0 * a * a / (ondrava::kPi * edgeRadius * edgeRadius);
        return beta;
    };
    const double beta1 = spiralTurn(a1, inRadius), beta2 = spiralTurn(a2, outRadius);
    // The arc takes the turn the spirals leave. A turn of 30 degrees at r = 500 with two spirals
    // of 80 and A = 200 leaves about 20.83 degrees, an arc of 181.8, so L is 341.8.
    const double arcLength = (turn - std::fabs(beta1) - std::fabs(beta2)) * r * ondrava::kPi / 180.0;
    const double sinAlpha = std::sin(alpha * kDegree);
    // The spirals turn further than the deflection, or the curve would close on itself.
    if (!(arcLength >= -kLengthTolerance) || !(std::fabs(sinAlpha) > 1e-12)) return -6;
    out->L = inLength + arcLength + outLength;

    // Lay the curve out from the intersection point along the incoming azimuth. Translating it by -T1
    // along that azimuth puts its end on the outgoing line, whose right normal is (-sin a3, cos a3):
    // the end's side of that line changes by T1 sin(α).
    const double sign = alpha < 0.0 ? -1.0 : 1.0;
    // A scratch route holds just this curve, so its tangent lengths come from the same placing
    // code as the elements of a real route.
    CRoute curve(nullptr);
    curve.alignmentMethod = 1;
    auto add = [&curve](double length, double startRadius, double endRadius) {
        ROAD_ELEMENT element{};
        element.Length = length;
        element.StartRadius = startRadius;
        element.EndRadius = endRadius;
        curve.AddRecord(RK_SECTIONS, element);
    };
    if (a1 != 0.0) add(inLength, sign * inRadius, sign * r);
    // A negligible arc is left out, and the two spirals then meet directly.
    if (arcLength > kLengthTolerance) add(arcLength, sign * r, sign * r);
    if (a2 != 0.0) add(outLength, sign * r, sign * outRadius);
    ROAD_ELEMENT first;
    if (!curve.GetElement(&first, 0)) return 1;
    first.N = x;
    first.E = y;
    first.Azimuth = incoming.azimuth;
    curve.SetElement(0, -1, first);
    // With anchor 0 the first element stays where it was put and the others are chained to its
    // end. This has to be repeated after every move of the first element.
    curve.RecomputeElementStarts(step, 0);

    const double endChainage = curve.GetEndChainage();
    const double c3 = std::cos(outgoing.azimuth * kDegree), s3 = std::sin(outgoing.azimuth * kDegree);
    COORDINATE end;
    curve.ComputeCoordinate(&end, 0.0, 0.0, endChainage, step);
    // Example: from a point at (0, 0), incoming azimuth 0, outgoing 90 and r = 100, the trial
    // curve ends at (100, 100). Then side is -100 and T1 is 100; the moved curve starts at (-100,
    // 0) and ends at (0, 100), which makes T2 100.
    const double side = -(end.X - refX) * s3 + (end.Y - refY) * c3;
    const double t1 = -side / sinAlpha;

    const PlanePoint back = DistanceAzimuthToDelta(-t1, incoming.azimuth);
    first.N = x + back.x;
    first.E = y + back.y;
    curve.SetElement(0, -1, first);
    curve.RecomputeElementStarts(step, 0);
    curve.ComputeCoordinate(&end, 0.0, 0.0, endChainage, step);
    const double t2 = (end.X - refX) * c3 + (end.Y - refY) * s3;

    // With the reference at the point itself this is the intersection point; otherwise it lies
    // halfway between the two. E is its distance from the curve and stays 0 if no offset is found.
    COORDINATE middle{};
    middle.X = (x + refX) / 2.0;
    middle.Y = (y + refY) / 2.0;
    double chainage = 0.0, offset = 0.0;
    out->T1 = t1;
    out->T2 = t2;
    if (curve.ComputeChainageOffset(&chainage, &offset, middle, -ondrava::kNoValue, ondrava::kNoValue) >= 0)
        out->E = std::fabs(offset);
    return 1;
}

// All elements are deleted and rebuilt, and the chainages of the points are rewritten on the way.
// A negative refJd keeps the chainage of point 0 as the start. With fewer than two points the
// result is 1 and no elements remain; a failure midway leaves the elements made so far.
int CRoute::JdToElements(double step, double refChainage, int refJd) {
    if (alignmentMethod != 0) return 0;
    if (!(step > 0.0)) step = kLengthTolerance;
    // Deleting from the end keeps the indices still to be visited valid.
    for (int i = GetRecordCount(RK_SECTIONS) - 1; i >= 0; --i)
        if (DeleteRecord(RK_SECTIONS, i) < 0) return 0;
    const int count = GetRecordCount(RK_JDS);
    if (count < 2) return 1;
    // Each point after the first makes at most a straight, two spirals and an arc: room for them at once.
    ReserveRecords(RK_SECTIONS, 4 * (count - 1));

    JD_POINT origin;
    if (!GetJd(&origin, 0, false)) return -3;
    if (refJd >= 0) {
        // When a later point is the reference, chainages count from 0 until it is reached, and
        // moveToReference then shifts them.
        origin.Mile = refJd == 0 ? refChainage : 0.0;
        if (!SetJd(origin, 0, -1)) return -3;
    }
    double running = origin.Mile;
    PlanePoint last{origin.N, origin.E}; // where the next element starts
    char lastType = 'Z';
    int made = 0;
    int lastMade = -1;

    // Appends an element with its start name; the running chainage and type follow it.
    auto append = [&](ROAD_ELEMENT element) {
        if (made == 0) {
            SetFirstName(element);
        } else {
            SetStartName(element, lastType, TypeOf(element));
        }
        element.Mile = running;
        const int added = AddRecord(RK_SECTIONS, element);
        if (added < 0) return added == -5 ? -5 : -1;
        running += element.Length;
        lastType = TypeOf(element);
        lastMade = added;
        ++made;
        return 1;
    };

    // Point b is the reference point: points 0 to b and the elements so far move so that it gets
    // refChainage, and the running chainage goes on from the end of the last element.
    auto moveToReference = [&](int b) {
        ShiftJdChainages(refChainage, b, true);
        AlignElementChainages();
        ROAD_ELEMENT element;
        JD_POINT shiftedOrigin;
        if (lastMade >= 0 && GetElement(&element, lastMade)) {
            running = element.Mile + element.Length;
        } else if (GetJd(&shiftedOrigin, 0, false)) {
            running = shiftedOrigin.Mile;
        }
    };

    for (int b = 1; b < count; ++b) {
        JD_POINT stored, point;
        // The stored form is written back with its new chainage, while the normalized form serves
        // the geometry.
        if (!GetJd(&stored, b, false) || !GetJd(&point, b, true)) return -3;
        const bool isVirtual = point.Radius < 0.0;
        if (isVirtual && b != 1) {
            JD_POINT previous;
            if (!GetJd(&previous, b - 1, false)) return -3;
            stored.Mile = previous.Mile + DistanceBetween(previous, stored);
            if (!SetJd(stored, b, -1)) return -3;
            // A virtual point may carry the reference chainage as well as any other.
            if (b == refJd) moveToReference(b);
            continue;
        }
        const PlanePoint at{point.N, point.E};
        // The chainage follows the elements to the end of the last curve and then the straight
        // line to the point: a curve ending at 500 with the point 200 further on gives 700.
        stored.Mile = running + ComputeDistanceAzimuth(at.x - last.x, at.y - last.y).distance;
        if (!SetJd(stored, b, -1)) return -3;
        if (b == refJd) moveToReference(b);

        JD_CURVE curve;
        // The last point also counts as solved, with Alpha and T1 at 0, so the final straight runs
        // right up to it. A point whose curve fails becomes a plain corner.
        const bool solved = ComputeJdCurve(step, &curve, b) >= 0;
        PlanePoint curveStart = at;
        double incoming;
        if (solved) {
            incoming = ReduceAzimuth(curve.Azimuth - curve.Alpha);
            const PlanePoint back = DistanceAzimuthToDelta(-curve.T1, incoming);
            curveStart = {at.x + back.x, at.y + back.y};
        } else {
            incoming = ComputeDistanceAzimuth(at.x - last.x, at.y - last.y).azimuth;
        }

        const DistanceAzimuth chord = ComputeDistanceAzimuth(curveStart.x - last.x, curveStart.y - last.y);
        if (chord.distance > kLengthTolerance) {
            ROAD_ELEMENT straight{};
            straight.N = last.x;
            straight.E = last.y;
            straight.Length = chord.distance;
            straight.Azimuth = chord.azimuth;
            // A curve start behind the previous curve's end: the straight runs back to it.
            if (b >= 2 && ReduceAzimuth(chord.azimuth - incoming + 0.001) >= 180.0) {
                straight.Length = -chord.distance;
                straight.Azimuth = ReduceAzimuth(chord.azimuth + 180.0);
            }
            if (int added = append(straight); added < 0) return added;
        }
        // This has to come before the test below, so that the next straight starts here even when
        // the point gets no curve.
        last = curveStart;

        const double radius = point.Radius;
        if (!solved || isVirtual || std::fabs(radius) < kLengthTolerance || b == count - 1) continue;
        const double sign = curve.Alpha < 0.0 ? -1.0 : 1.0;
        const double r = sign * std::fabs(radius);
        // The lengths are dropped under the same condition as in SolveJdCurve, so that taking them
        // from L gives back the arc length found there.
        const double inLength = curve.A1 != 0.0 ? std::fabs(point.SpiralInLength) : 0.0;
        const double outLength = curve.A2 != 0.0 ? std::fabs(point.SpiralOutLength) : 0.0;
        struct Piece {
            bool made;
            double length, startRadius, endRadius;
        };
        const double arcLength = curve.L - inLength - outLength;
        const Piece pieces[] = {
            {curve.A1 != 0.0, inLength, sign * std::fabs(point.SpiralInStartRadius), r},
            {arcLength > kLengthTolerance, arcLength, r, r},
            {curve.A2 != 0.0, outLength, r, sign * std::fabs(point.SpiralOutEndRadius)},
        };
        double azimuth = incoming;
        for (const Piece& piece : pieces) {
            if (!piece.made) continue;
            ROAD_ELEMENT element{};
            element.N = last.x;
            element.E = last.y;
            element.Azimuth = azimuth;
            element.Length = piece.length;
            element.StartRadius = piece.startRadius;
            element.EndRadius = piece.endRadius;
            COORDINATE end;
            // The end point and end azimuth of each piece are the start of the next one, which
            // keeps the curve continuous.
            ComputeElementPoint(&end, element, piece.length, step);
            if (int added = append(element); added < 0) return added;
            last = {end.X, end.Y};
            azimuth = end.Z;
        }
    }
    return 1;
}

// The anchor keeps its position, azimuth and chainage, and the other elements are chained to it on
// both sides. The result is 0 without elements and -3 when one cannot be read. A single element
// only has its name set.
int CRoute::RecomputeElementStarts(double step, int anchor) {
    if (!(step > 0.0)) step = kLengthTolerance;
    const int count = GetRecordCount(RK_SECTIONS);
    if (count <= 0) return 0;
    ROAD_ELEMENT element;
    if (count == 1) {
        if (!GetElement(&element, 0)) return -3;
        SetFirstName(element);
        SetElement(0, -1, element);
        return 1;
    }
    anchor = std::clamp(anchor, 0, count - 1);

    // Backwards from the anchor: element e is walked from its end, reversed, so it meets its radii in
    // the other order and turns the other way.
    ROAD_ELEMENT next;
    if (!GetElement(&next, anchor)) return -3;
    for (int e = anchor - 1; e >= 0; --e) {
        if (!GetElement(&element, e)) return -3;
        const PlanePoint end = EndBeforeLateralOffset(next);
        ROAD_ELEMENT reversed = element;
        reversed.N = end.x;
        reversed.E = end.y;
        reversed.Azimuth = next.Azimuth + 180.0;
        // A right-hand spiral from straight to 500, walked backwards, is a left-hand one from -500
        // to straight.
        reversed.StartRadius = -element.EndRadius;
        reversed.EndRadius = -element.StartRadius;
        COORDINATE start;
        ComputeElementPoint(&start, reversed, element.Length, step);
        element.N = start.X;
        element.E = start.Y;
        double azimuth = start.Z - 180.0;
        if (azimuth < 0.0) azimuth += 360.0;
        element.Azimuth = azimuth;
        element.Mile = next.Mile - element.Length;
        // The azimuth is now derived, so it must not be held as an entered one when a later call
        // places this element forwards.
        element.AzimuthEntered = 0;
        SetElement(e, -1, element);
        next = element;
    }

    // Forwards: names for all, places after the anchor.
    ROAD_ELEMENT previous;
    // Element 0 is read again because the backward pass may have moved it.
    if (!GetElement(&previous, 0)) return -3;
    SetFirstName(previous);
    SetElement(0, -1, previous);
    for (int e = 1; e < count; ++e) {
        if (!GetElement(&element, e)) return -3;
        if (e > anchor) {
            COORDINATE end;
            ComputeElementPoint(&end, previous, previous.Length, step);
            element.N = end.X;
            element.E = end.Y;
            element.Mile = previous.Mile + previous.Length;
            // An entered azimuth is kept, which allows a bend at the joint. It has to be settled
            // before the offset, which is laid off at right angles to it.
            if (element.AzimuthEntered == 0) element.Azimuth = end.Z;
            const double offset = element.LateralOffset;
            if (offset != 0.0) {
                const PlanePoint aside =
                    DistanceAzimuthToDelta(std::fabs(offset), element.Azimuth + (offset > 0.0 ? 90.0 : 270.0));
                element.N = element.N + aside.x;
                element.E = element.E + aside.y;
            }
        }
        // Elements up to the anchor also pass through here, since their neighbours' types may have
        // changed even where their places have not.
        SetStartName(element, TypeOf(previous), TypeOf(element));
        SetElement(e, -1, element);
        previous = element;
    }
    return 1;
}

// Gives the point at index the chainage and moves the others by the same amount, so their spacing
// is kept. Either the points up to index move or all of them. A shift below the tolerance writes
// nothing and still counts as success.
int CRoute::ShiftJdChainages(double chainage, int index, bool upToIndex) {
    JD_POINT point;
    if (!GetJd(&point, index, false)) return 0;
    const double shift = chainage - point.Mile;
    if (!(std::fabs(shift) >= kLengthTolerance)) return 1;
    const int last = upToIndex ? index : GetRecordCount(RK_JDS) - 1;
    for (int i = 0; i <= last; ++i) {
        if (!GetJd(&point, i, false)) return 0;
        point.Mile = point.Mile + shift;
        if (!SetJd(point, i, -1)) return 0;
    }
    return 1;
}

// Moves all elements by one amount so that the first starts at the chainage of point 0; lengths
// and places are unaffected. It must run after the points have been shifted.
int CRoute::AlignElementChainages() {
    const int count = GetRecordCount(RK_SECTIONS);
    if (count == 0) return 1;
    JD_POINT origin;
    ROAD_ELEMENT element;
    if (!GetJd(&origin, 0, false) || !GetElement(&element, 0)) return 0;
    const double shift = origin.Mile - element.Mile;
    if (!(std::fabs(shift) >= kLengthTolerance)) return 1;
    for (int i = 0; i < count; ++i) {
        if (!GetElement(&element, i)) return 0;
        element.Mile = element.Mile + shift;
        SetElement(i, -1, element);
    }
    return 1;
}

// The result is -3 when the table has elements but is not complete, since a search could then miss
// the right one. An empty table is left to Find.
int CRoute::FindElementByChainage(double chainage) const {
    const ondrava::CElementTable& table = ElementTable();
    if (table.Count() > 0 && !table.Complete()) return -3;
    return table.Find(chainage);
}
