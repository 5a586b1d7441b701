#include "model/side_slope.h"

#include "model/cross_section.h"
#include "model/record_storage.h"
#include "model/route.h"

#include <cmath>
#include <cstring>
#include <vector>

using ondrava::NarrowToFloat;

namespace {

// "渐变段" in GBK: the name of a template blended between two others.
constexpr char kTransitionName[] = "\xBD\xA5\xB1\xE4\xB6\xCE";

// A point this close to the edge's level is at the edge.
constexpr float kLevelTolerance = 0.01f;
// A free slope flatter than this ratio is a vertical face.
constexpr float kVerticalRatio = 1e-7f;
// A ditch wall lower than this has no slope to run along.
constexpr float kLowWall = 0.001f;

// Takes template numbers still -1 from the nearest following assignment that has one, then from
// the nearest preceding one; `own` is the index the assignment was read from.
void FillMissingTemplates(const CRoute& route, SLOPE_DATA& data, int own, int side) {
    const int count = route.GetRecordCount(RK_SLOPE_DATAS, side);
    auto take = [&](int k) {
        SLOPE_DATA other;
        if (!route.GetSlopeData(&other, k, side)) return;
        if (data.FillTemplate == -1 && other.FillTemplate != -1) data.FillTemplate = other.FillTemplate;
        if (data.CutTemplate == -1 && other.CutTemplate != -1) data.CutTemplate = other.CutTemplate;
    };
    auto missing = [&] { return data.FillTemplate == -1 || data.CutTemplate == -1; };
    for (int k = own + 1; k < count && missing(); ++k)
        take(k);
    for (int k = own - 1; k >= 0 && missing(); --k)
        take(k);
}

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

// ---- Records ----

int CRoute::GetSideSlope(SIDE_SLOPE* out, int index) const {
    return GetRecord(RK_SIDE_SLOPES, out, index);
}

int CRoute::SetSideSlope(SIDE_SLOPE slope, int index, int version) {
    return SetRecord(RK_SIDE_SLOPES, slope, index, -1, version);
}

int CRoute::GetSlopeFactor(SLOPE_FACTOR* out, int index, int templateIndex) const {
    return GetRecord(RK_SLOPE_FACTORS, out, index, templateIndex);
}

int CRoute::SetSlopeFactor(int index, int templateIndex, int version, SLOPE_FACTOR factor) {
    return SetRecord(RK_SLOPE_FACTORS, factor, index, templateIndex, version);
}

int CRoute::GetSlopeData(SLOPE_DATA* out, int index, int side) const {
    return GetRecord(RK_SLOPE_DATAS, out, index, side);
}

int CRoute::SetSlopeData(SLOPE_DATA data, int index, int side, int version) {
    return SetRecord(RK_SLOPE_DATAS, data, index, side, version);
}

int CRoute::GetSideSlopeIndexOfType(int n, int type) const {
    if (n < 0) return -1;
    int found = 0;
    for (int i = 0, count = GetRecordCount(RK_SIDE_SLOPES); i < count; ++i) {
        SIDE_SLOPE slope;
        if (GetSideSlope(&slope, i) && slope.Type == type && found++ == n) return i;
    }
    return -1;
}

int CRoute::GetSideSlopeCountOfType(int type) const {
    int found = 0;
    for (int i = 0, count = GetRecordCount(RK_SIDE_SLOPES); i < count; ++i) {
        SIDE_SLOPE slope;
        if (GetSideSlope(&slope, i) && slope.Type == type) ++found;
    }
    return found;
}

// ---- Slope data along the route ----

int CRoute::SortSlopeData(int side) {
    CRecordArray* list = GetContainer(RK_SLOPE_DATAS, side);
    const int count = list == nullptr ? 0 : ondrava::RecordCountOf(*list);
    std::vector<double> miles(count);
    for (int i = 0; i < count; ++i) {
        SLOPE_DATA data;
        if (!GetSlopeData(&data, i, side)) return -3;
        miles[i] = data.Mile;
    }
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            if (!(miles[j] < miles[i])) continue;
            std::swap(miles[i], miles[j]);
            ondrava::SwapPlainRecords(*list, RK_SLOPE_DATAS, i, j);
        }
    }
    ++changeCount_;
    return 1;
}

int CRoute::FindSlopeDataAtChainage(SLOPE_DATA* from, SLOPE_DATA* to, int side, double chainage) const {
    SLOPE_DATA before{};
    before.FillTemplate = before.CutTemplate = -1;
    if (from != nullptr) *from = before;
    if (to != nullptr) *to = SLOPE_DATA{};
    const int count = GetRecordCount(RK_SLOPE_DATAS, side);
    SLOPE_DATA a;
    if (count == 0 || !GetSlopeData(&a, 0, side)) return 0;
    int aIndex = 0;
    SLOPE_DATA b = a;
    int bIndex = 0;
    const double x = chainage + 5e-4;
    if (x > a.Mile) {
        for (int k = 1; k < count; ++k) {
            SLOPE_DATA next;
            if (!GetSlopeData(&next, k, side)) continue;
            if (x < next.Mile) {
                // Held unchanged up to the next assignment, or changing gradually to it.
                if (a.Gradient != 0) {
                    b = next;
                    bIndex = k;
                }
                break;
            }
            a = b = next;
            aIndex = bIndex = k;
        }
    }
    FillMissingTemplates(*this, a, aIndex, side);
    FillMissingTemplates(*this, b, bIndex, side);
    if (from != nullptr) *from = a;
    if (to != nullptr) *to = b;
    return 1;
}

int CRoute::BuildTransitionSideSlope(SideSlopeTemplate* out, int from, int to, float ratio) const {
    if (out == nullptr) return 0;
    out->factors.clear();
    out->slope = SIDE_SLOPE{};
    SIDE_SLOPE source;
    if (!GetSideSlope(&source, from)) return 0;
    if (from == to) {
        std::memcpy(out->slope.Name, source.Name, sizeof source.Name);
        out->slope.Type = 0;
    } else {
        std::memcpy(out->slope.Name, kTransitionName, sizeof kTransitionName);
        out->slope.Type = 1;
    }
    const int steps = GetRecordCount(RK_SLOPE_FACTORS, from);
    for (int i = 0; i < steps; ++i) {
        SLOPE_FACTOR step;
        if (!GetSlopeFactor(&step, i, from)) continue;
        if (from != to) {
            SLOPE_FACTOR other;
            if (!GetSlopeFactor(&other, i, to)) continue; // a step the other template lacks
            step.p1 = step.p1 + (other.p1 - step.p1) * ratio;
            step.p2 = step.p2 + (other.p2 - step.p2) * ratio;
            step.p3 = step.p3 + (other.p3 - step.p3) * ratio;
            step.p4 = step.p4 + (other.p4 - step.p4) * ratio;
            step.p5 = step.p5 + (other.p5 - step.p5) * ratio;
        }
        out->factors.push_back(step);
    }
    return 1;
}

int CRoute::GetSideSlopeAtChainage(double chainage, float offset, SideSlopeTemplate* out, float height) const {
    SLOPE_DATA from;
    SLOPE_DATA to;
    if (!FindSlopeDataAtChainage(&from, &to, offset > 0 ? 2 : 1, chainage)) {
        if (out != nullptr) {
            out->factors.clear();
            out->slope = SIDE_SLOPE{};
        }
        return 0;
    }
    const double span = to.Mile - from.Mile;
    const float ratio = span == 0 ? 1.0f : NarrowToFloat((chainage - from.Mile) / span);
    const bool cut = height > 0;
    return BuildTransitionSideSlope(out, cut ? from.CutTemplate : from.FillTemplate,
                                    cut ? to.CutTemplate : to.FillTemplate, ratio);
}

// ---- Slope locator ----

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
