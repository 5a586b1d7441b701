// The slope locator: where a point's level is reached on a side-slope template.

#include "model/side_slope.h"

#include "model/geometry.h"

#include <cmath>

namespace {

// A point this close to the edge's level is at the edge.
constexpr float kLevelTolerance = 0.01f;
// A free slope flatter than this ratio is a vertical face.
constexpr float kVerticalRatio = 1e-7f;
// A ditch wall lower than this has no slope to run along.
constexpr float kLowWall = ondrava::kRecordLengthTolerance;

// Height of the template surface above the edge at the point, d = edge offset - |point offset|
// (negative beyond the edge), with e = +1 in cut and -1 in fill for the slopes.
float TemplateHeightAt(float d, float e, std::span<const SLOPE_FACTOR> factors) {
    float height = 0;
    for (const SLOPE_FACTOR& step : factors) {
        if (!(d < 0)) break;
        const float p1 = step.p1, p2 = step.p2, p3 = step.p3, p4 = step.p4, p5 = step.p5;
        switch (step.Type) {
        case SFT_PLATFORM: {
            const float across = std::fabs(d) < p1 ? std::fabs(d) : p1;
            height += across * p2 / 100.0f;
            d += p1;
            break;
        }
        case SFT_RECT_DITCH:
            height -= p1;
            if (d + p2 < 0) height += p3;
            d += p2;
            break;
        case SFT_TRAPEZOID_DITCH: {
            const float innerHeight = p1, innerWidth = p2, bottom = p3, outerHeight = p4, outerWidth = p5;
            if (d + innerWidth >= 0) {
                height -= std::fabs(d) * innerHeight / innerWidth; // on the inner wall
            } else {
                height -= innerHeight;
                const float past = d + innerWidth + bottom; // < 0: beyond the bottom
                if (past < 0) height += past + outerWidth < 0 ? outerHeight : std::fabs(past) * outerHeight / outerWidth;
            }
            d += innerWidth + bottom + outerWidth;
            break;
        }
        case SFT_FIXED_HEIGHT_SLOPE: {
            const float slopeHeight = p1, ratio = p2;
            d += std::fabs(ratio * slopeHeight);
            if (d < 0)
                height += e * slopeHeight;
            else
                height += e * (std::fabs(slopeHeight) - std::fabs(d / ratio));
            break;
        }
        case SFT_FREE_SLOPE: {
            const float ratio = p1;
            // A vertical face: the point lies at its foot.
            if (std::fabs(ratio) >= kVerticalRatio) height += e * std::fabs(d) / std::fabs(ratio);
            return height;
        }
        default:
            break;
        }
    }
    return height;
}

} // namespace

int LocatePointOnSideSlope(float height, float offset, SLOPE_STAKE_RESULT* out, float edgeOffset,
                           std::span<const SLOPE_FACTOR> factors) {
    if (out == nullptr) return 0;
    *out = SLOPE_STAKE_RESULT{};
    // Slopes rise outward in cut (the point above the edge) and fall in fill.
    const float e = height >= 0 ? 1.0f : -1.0f;
    const float toEdge = edgeOffset - std::fabs(offset); // negative while the point lies beyond the edge
    out->offset = offset;
    out->heightDifference = height;
    out->distance = toEdge;
    if (std::fabs(height) < kLevelTolerance) return 1;
    if (factors.empty()) return 0;
    out->templateHeight = TemplateHeightAt(toEdge, e, factors);

    // Walk the steps outward from the edge with the height still to go, c, and the distance from the
    // point to the start of the step, D, until a step reaches the point's level.
    float c = height;
    float d = toEdge;
    std::int32_t code = 0;
    // The ends of the element reached: its upper end above the level, the level above its lower end.
    auto setEnds = [&](float rise, float width) {
        if (c < 0) {
            out->upperEndHeight = std::fabs(c);
            out->upperEndDistance = d;
            out->lowerEndHeight = std::fabs(rise) + c;
            out->lowerEndDistance = d + width;
        } else {
            out->lowerEndHeight = c;
            out->lowerEndDistance = d;
            out->upperEndHeight = rise - c;
            out->upperEndDistance = d + width;
        }
    };
    for (const SLOPE_FACTOR& step : factors) {
        const float p1 = step.p1, p2 = step.p2, p3 = step.p3, p4 = step.p4, p5 = step.p5;
        switch (step.Type) {
        case SFT_PLATFORM: {
            const float width = p1, slope = p2;
            const float rise = width * slope / 100.0f;
            if (std::fabs(c) < e * rise) {
                out->code = 0;
                setEnds(rise, width);
                out->distance = d + std::fabs(c / slope * 100.0f);
                return 1;
            }
            c -= rise;
            d += width;
            break;
        }
        case SFT_RECT_DITCH: {
            const float innerHeight = p1, bottom = p2, outerHeight = p3;
            d += bottom;
            if (std::fabs(c) <= e * (outerHeight - innerHeight)) {
                out->code = kLevelInRectangularDitch;
                return 1;
            }
            c -= outerHeight - innerHeight;
            break;
        }
        case SFT_TRAPEZOID_DITCH: {
            const float innerHeight = p1, innerWidth = p2, bottom = p3, outerHeight = p4, outerWidth = p5;
            const float net = outerHeight - innerHeight;
            // The ditch holds the level when the template beyond it stays on the far side of the
            // level: in cut the level is met on the rising outer wall, in fill on the falling inner
            // wall; a wall too low to slope puts it where that wall starts.
            if (std::fabs(c) <= e * net) {
                out->code = kLevelInTrapezoidalDitch;
                if (e > 0)
                    out->distance = d + innerWidth + bottom +
                                    (outerHeight < kLowWall ? 0.0f : (c + innerHeight) / outerHeight * outerWidth);
                else
                    out->distance = d + (innerHeight < kLowWall ? 0.0f : std::fabs(c) / innerHeight * innerWidth);
                return 1;
            }
            c -= net;
            d += innerWidth + bottom + outerWidth;
            break;
        }
        case SFT_FIXED_HEIGHT_SLOPE: {
            const float slopeHeight = p1, ratio = p2;
            ++code;
            const float across = std::fabs(ratio * slopeHeight);
            if (std::fabs(c) < slopeHeight + 0.005f) {
                out->code = code;
                setEnds(e * slopeHeight, across);
                out->distance = d + std::fabs(c * ratio);
                return 1;
            }
            c -= e * slopeHeight;
            d += across;
            break;
        }
        case SFT_FREE_SLOPE: {
            const float ratio = p1;
            out->code = ~code;
            if (c < 0) {
                out->upperEndHeight = std::fabs(c);
                out->upperEndDistance = d;
            } else {
                out->lowerEndHeight = c;
                out->lowerEndDistance = d;
            }
            out->distance = d + std::fabs(c * ratio);
            return 1;
        }
        default:
            break;
        }
    }
    out->code = code;
    return 1;
}
