/*
 * Replaces one hairpin point by two points on its tangents and formats them as table rows. Both
 * tangents become azimuths seen from the JD, which give the total turn and the directions in which
 * the new points are set out. The result is marked computed only after every number has proved
 * finite; before that, an early return leaves the texts and points empty.
 */
#include "tools/switchback_curve.h"

#include "platform/number_text.h"
#include "platform/text_codec.h"

#include <cmath>

namespace ondrava {

namespace {

bool Finite(PlanePoint p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

std::string Number(double value) {
    return FormatShownC("%8.4f", value);
}

} // namespace

SwitchbackCurveResult ComputeSwitchbackCurve(const SwitchbackCurveInput& input) {
    SwitchbackCurveResult result;
    result.radius = std::fabs(input.radius);
    // Written as a negated comparison so that a NaN radius also ends here; only a real number that
    // is too small gets the message.
    if (!(result.radius >= 0.001)) {
        if (!std::isnan(result.radius)) result.message = kZeroRadiusMessage;
        return result;
    }
    if (!Finite(input.start) || !Finite(input.jd) || !Finite(input.end)) return result;

    double toStart = ComputeDistanceAzimuth(input.start.x - input.jd.x, input.start.y - input.jd.y).azimuth;
    double toEnd = ComputeDistanceAzimuth(input.end.x - input.jd.x, input.end.y - input.jd.y).azimuth;
    // The azimuth runs from the JD towards the start; half a turn reverses it, so the new point
    // moves away from the start.
    if (input.jdAfterStart) toStart += 180.0;
    if (input.jdBeforeEnd) toEnd += 180.0;

    // The turn between the tangents, folded into (-180, 180], then taken round the outside.
    double deflection = toEnd - toStart;
    // Azimuths 350 and 10 differ by -340, which folds to 20 and becomes a right turn of 200.
    // Swapped, they give -20 and a left turn of 200.
    if (deflection < 0.0) deflection += 360.0;
    if (deflection > 180.0) deflection -= 360.0;
    deflection += deflection >= 0.0 ? 180.0 : -180.0;

    const double distance = input.multiple * result.radius;
    const PlanePoint along1 = DistanceAzimuthToDelta(distance, toStart);
    const PlanePoint along2 = DistanceAzimuthToDelta(distance, toEnd);
    const PlanePoint from1 = input.jdAfterStart ? input.jd : input.start;
    const PlanePoint from2 = input.jdBeforeEnd ? input.jd : input.end;
    const PlanePoint first{from1.x + along1.x, from1.y + along1.y};
    const PlanePoint second{from2.x + along2.x, from2.y + along2.y};
    if (!Finite(first) || !Finite(second) || !std::isfinite(input.spiralIn) || !std::isfinite(input.spiralOut))
        return result;

    result.computed = true;
    result.deflection = deflection;
    result.deflectionText = Utf8ToGbk(deflection < 0.0 ? "左" : "右") + FormatDms(std::fabs(deflection));
    result.firstJd = first;
    result.secondJd = second;
    result.text = input.jdName + '\t' + Number(first.x) + '\t' + Number(first.y) + '\t' +
                  (input.spiralIn > 0.0 ? Number(input.spiralIn) : std::string()) + '\t' + Number(result.radius) +
                  '\t' + Number(input.spiralOut) + "\r\n" + input.jdName + "_1\t" + Number(second.x) + '\t' +
                  Number(second.y) + "\t \t-1\t \r\n";
    return result;
}

} // namespace ondrava
