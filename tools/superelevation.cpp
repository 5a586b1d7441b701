/*
 * Places the points of one curve where the cross slopes change and writes the slopes there as
 * signed text. The route supplies the curve through ReadSuperelevationCurve. ComputeSuperelevation
 * then combines it with the user's settings, works in terms of an inner and an outer side, and
 * maps these back to left and right only when the rows are written. All refusals come before the
 * first row is built, so a negative code leaves the row list empty.
 */
#include "tools/superelevation.h"

#include "model/alignment.h"
#include "model/chainage.h"
#include "model/route.h"
#include "platform/number_text.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ondrava {

namespace {

// The curve tolerance of the tool: the spiral series and the curve fit to a millimetre.
constexpr double kCurveTolerance = 0.001;
// Two change points closer than this are one.
constexpr double kSamePoint = 0.001;
// Longest station text of a change point.
constexpr int kStationLength = 50;

bool AllFinite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

} // namespace

int SuperelevationJdCount(const CRoute& route) {
    if (route.alignmentMethod != 0) return 0;
    // The first and last points have no curve: 5 records give 3, with indices 1 to 3. The clamp
    // keeps an empty or one-point route from giving a negative count.
    return std::max(0, route.GetRecordCount(RK_JDS) - 2);
}

int ReadSuperelevationCurve(const CRoute& route, int index, SuperelevationCurve* out) {
    // In the element method the count is 0, so this test refuses every index there too.
    if (index < 1 || index > SuperelevationJdCount(route)) return 0;
    JD_POINT point{};
    JD_CURVE curve{};
    // The fields of `out` are written only after both calls succeed; on a 0 return the caller's
    // curve is unchanged.
    if (!route.GetJd(&point, index, true) || route.ComputeJdCurve(kCurveTolerance, &curve, index) < 0) return 0;
    out->chainage = point.Mile;
    out->tangentIn = curve.T1;
    out->curveLength = curve.L;
    out->deflection = curve.Alpha;
    out->radius = point.Radius;
    out->spiralIn = point.SpiralInLength;
    out->spiralOut = point.SpiralOutLength;
    return 1;
}

std::string SignedSlopeText(double percent) {
    // A value such as -0.004 would print as "-0.00", so it goes to the second line, where it is
    // clamped to zero and given a plus.
    if (percent < 0.0 && !ShowsAsZero("%4.2f", percent)) return FormatC("%4.2f", percent);
    return FormatC("+%4.2f", percent > 0.0 ? percent : 0.0);
}

int ComputeSuperelevation(const CRoute& route, const SuperelevationCurve& curve,
                          const SuperelevationSettings& settings, std::vector<SuperelevationRow>* rows) {
    rows->clear();
    const double lf = settings.runoffIn;
    const double lb = settings.runoffOut;
    const double i = std::fabs(settings.superelevation);
    // This must precede the limit tests below: a NaN compares false with everything and would slip
    // through them.
    if (!AllFinite({curve.chainage, curve.tangentIn, curve.curveLength, curve.deflection, curve.spiralIn,
                    curve.spiralOut, lf, lb, i, settings.leftCrossfall, settings.rightCrossfall}))
        return kSuperelevationUnbounded;
    // The page stores crossfalls as floats: a slope beyond any road's would be stored as something
    // else than the table shows.
    constexpr double kSteepestSlope = 1000.0; // percent
    if (i > kSteepestSlope || std::fabs(settings.leftCrossfall) > kSteepestSlope ||
        std::fabs(settings.rightCrossfall) > kSteepestSlope)
        return kSuperelevationUnbounded;

    const bool innerLeft = InnerSideIsLeft(curve);
    const double inner = innerLeft ? settings.leftCrossfall : settings.rightCrossfall;
    const double outer = innerLeft ? settings.rightCrossfall : settings.leftCrossfall;
    if (inner > 0.0) return kInnerCrossfallRaised;

    // With JD 1000, T 120, both spirals 50, Lc 230 and both runoffs 50: P3 = 930, P1 = 880, P4 =
    // 1060 and P6 = 1110.
    const double p3 = curve.chainage - curve.tangentIn + curve.spiralIn;
    const double p1 = p3 - lf;
    const double p4 = p3 + curve.curveLength - curve.spiralIn - curve.spiralOut;
    const double p6 = p4 + lb;
    double p2 = p1;
    double p5 = p6;
    if (settings.rotation == SuperelevationRotation::OuterFirst) {
        // With both crossfalls -2 and i = 6, k = (2 + 2) / (6 + 2) = 0.5, half way along each
        // runoff. When i equals the outer crossfall the divisor is zero, and the finiteness test
        // catches the result.
        const double k = (-inner - outer) / (i - outer);
        if (!std::isfinite(k) || k < 0.0 || k > 1.0) return kOuterFirstImpossible;
        p2 = p1 + k * lf;
        p5 = p6 - k * lb;
    }
    const std::array<double, 6> chainages = {p1, p2, p3, p4, p5, p6};
    for (double p : chainages)
        if (!std::isfinite(p) || std::fabs(p) >= kLargestShownStation) return kSuperelevationUnbounded;

    // Normal crossfall, outer side in the inner plane, full superelevation, and back.
    const std::string innerNormal = SignedSlopeText(inner);
    const std::array<std::string, 6> innerSlopes = {innerNormal, innerNormal, SignedSlopeText(-i),
                                                    SignedSlopeText(-i), innerNormal, innerNormal};
    const std::string outerNormal = SignedSlopeText(outer);
    // An inner slope of -2 continued across the centre line rises on the outer side, so there it
    // reads +2.
    const std::string innerPlane = SignedSlopeText(std::fabs(inner));
    const std::array<std::string, 6> outerSlopes = {outerNormal, innerPlane, SignedSlopeText(i),
                                                    SignedSlopeText(i), innerPlane, outerNormal};
    const std::array<std::string, 6>& leftSlopes = innerLeft ? innerSlopes : outerSlopes;
    const std::array<std::string, 6>& rightSlopes = innerLeft ? outerSlopes : innerSlopes;

    for (std::size_t n = 0; n < chainages.size(); ++n) {
        // P5 and P2 are the ones dropped, so the ends of the runoffs, P1 and P6, stay in the
        // table.
        if (n == 4 && std::fabs(p6 - p5) < kSamePoint) continue;
        if (n == 1 && std::fabs(p2 - p1) < kSamePoint) continue;
        SuperelevationRow row;
        row.chainage = chainages[n];
        row.station = route.FormatChainage(chainages[n], kStationLength, false);
        if (settings.leftSide) row.left = leftSlopes[n];
        if (settings.rightSide) row.right = rightSlopes[n];
        rows->push_back(std::move(row));
    }
    return kSuperelevationDone;
}

} // namespace ondrava
