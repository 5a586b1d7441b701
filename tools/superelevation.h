#pragma once
// Superelevation change points of one curve: where the cross slopes of a left and a right carriageway
// plate leave their normal crossfall, pass through the plane of the inner side and reach the full
// superelevation, and where they come back, with the slopes at those points.
//
// Chainages are continuous route chainages in metres; slopes are percent, negative falling away from
// the centre line. Six points at most, in chainage order:
//   P1 = P3 − Lf              start of the runoff in, normal crossfalls
//   P2 = P1 + k·Lf            the outer side lies in the plane of the inner side
//   P3 = JD − T + Ls1         end of the spiral in: full superelevation
//   P4 = P3 + Lc − Ls1 − Ls2  start of the spiral out: full superelevation
//   P5 = P6 − k·Lb            the outer side in the plane of the inner side again
//   P6 = P4 + Lb              end of the runoff out, normal crossfalls
// Rotating both sides together puts P2 on P1 and P5 on P6; a point within 0.001 of its neighbour is
// dropped, so that method gives four points.
//
// Rotating the outer side first, it turns from its normal crossfall c_out through the inner side's
// plane (−c_in seen from the outer side) to the superelevation i; k = (−c_in − c_out)/(i − c_out) is
// the share of the runoff where it passes that plane. The same k serves the cubic-parabola
// transition: the transition law is the points' own (their Gradient, applied between consecutive
// points), the point where the outer side meets the inner plane is not. A k that is not finite or
// lies outside [0, 1] (no superelevation with a flat outer side, an outer side that would have to
// turn back, one already above the inner plane) has no such point and is refused.

#include <string>
#include <vector>

class CRoute;

namespace ondrava {

// The curve of one intersection point, as the superelevation needs it.
struct SuperelevationCurve {
    double chainage = 0.0;    // of the intersection point
    double tangentIn = 0.0;   // tangent length ahead of the point (T)
    double curveLength = 0.0; // spiral in + arc + spiral out (Lc)
    double deflection = 0.0;  // degrees, negative for a left turn
    double radius = 0.0;
    double spiralIn = 0.0;  // Ls1
    double spiralOut = 0.0; // Ls2
};

// The intersection points that have a curve to superelevate: 1 to count − 2 of a route laid out by
// intersection points; none in the element method.
int SuperelevationJdCount(const CRoute& route);

// The curve of intersection point `index` (normalised, tolerance 0.001). 1, or 0 when the route
// offers no such curve: not an offered point, or one the alignment cannot solve.
int ReadSuperelevationCurve(const CRoute& route, int index, SuperelevationCurve* out);

// A left turn (and no turn at all) has its inner side on the left.
inline bool InnerSideIsLeft(const SuperelevationCurve& curve) {
    return curve.deflection <= 0.0;
}

enum class SuperelevationRotation { OuterFirst = 0, BothTogether = 1 };

struct SuperelevationSettings {
    double runoffIn = 0.0;       // Lf
    double runoffOut = 0.0;      // Lb
    double superelevation = 0.0; // i; its magnitude is used
    double leftCrossfall = 0.0;  // normal crossfall of the left plate
    double rightCrossfall = 0.0;
    SuperelevationRotation rotation = SuperelevationRotation::OuterFirst;
    bool leftSide = true; // false: the left column stays empty
    bool rightSide = true;
};

// One change point: its chainage, its station text (plain, no prefix) and the slope texts of the
// left and the right plate ("-2.00", "+6.00"; empty for a side left out).
struct SuperelevationRow {
    double chainage = 0.0;
    std::string station;
    std::string left;
    std::string right;
};

inline constexpr int kSuperelevationDone = 1;
inline constexpr int kInnerCrossfallRaised = -1;  // the inner side's normal crossfall rises outward
inline constexpr int kOuterFirstImpossible = -2;  // k not finite or outside [0, 1]
inline constexpr int kSuperelevationUnbounded = -3; // a value or a chainage that cannot be shown

// The change points of `curve` on `route` (whose station texts they take). kSuperelevationDone with
// the rows, or a negative code with `rows` emptied.
int ComputeSuperelevation(const CRoute& route, const SuperelevationCurve& curve,
                          const SuperelevationSettings& settings, std::vector<SuperelevationRow>* rows);

// A slope as the change points show it: "%4.2f" when negative, "+%4.2f" otherwise; a value that
// rounds to zero shows "+0.00".
std::string SignedSlopeText(double percent);

} // namespace ondrava
