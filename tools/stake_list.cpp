/*
 * Builds stake lists by turning a baseline choice into a rule of side, sign and plate count, then
 * applying that rule at every chainage the route steps to. The rule does not depend on the
 * chainage, so a list works it out once, while the widths are looked up anew at each stake. The
 * baseline numbers must stay in step with the order of the names offered for them.
 */
#include "tools/stake_list.h"

#include "model/chainage.h"
#include "model/geometry.h"
#include "model/route.h"
#include "platform/text_codec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace ondrava {

namespace {

constexpr double kLeftAngle = 270.0;
constexpr double kRightAngle = 90.0;

// How a baseline measures: from which side, and over how many of its plates (-1: all of them, 0:
// none, the design line).
struct BaselineRule {
    // The defaults describe the design line, so an empty rule leaves an offset unchanged.
    double angle = kRightAngle;
    double sign = 1.0;
    int plates = 0;
};

BaselineRule RuleOf(const CRoute& route, int baseline) {
    switch (baseline) {
    case kBaselineDesignLine:
        return {};
    case kBaselineLeftEdge:
        return {kLeftAngle, -1.0, -1};
    case kBaselineRightEdge:
        return {kRightAngle, 1.0, -1};
    default:
        break;
    }
    TRANSECT_PLATE plate{};
    const int index = baseline - kBaselineFirstPlate;
    // An unknown baseline or a missing plate falls back to the design line rule.
    if (index < 0 || !route.GetTransect(&plate, index)) return {};
    const int side = plate.Direction == SS_LEFT ? SS_LEFT : SS_RIGHT;
    const int ordinal = route.GetTransectOrdinalInSide(side, index);
    const bool left = side == SS_LEFT;
    // The ordinal counts from 0 within the side, so the plate with ordinal 2 needs three widths to
    // reach its outer edge.
    return {left ? kLeftAngle : kRightAngle, left ? -1.0 : 1.0, ordinal < 0 ? 0 : ordinal + 1};
}

double OffsetBy(const CRoute& route, const BaselineRule& rule, double offset, double chainage) {
    if (rule.plates == 0) return offset;
    float width = 0.0f;
    if (rule.plates < 0) {
        route.GetSideWidth(&width, -1, rule.angle, true, chainage);
    } else {
        // Added in float plate by plate, as the edge's width is, so the outermost plate is the edge.
        for (int n = 0; n < rule.plates; ++n) {
            float plate = 0.0f;
            route.GetSideWidth(&plate, n, rule.angle, true, chainage);
            width += plate;
        }
    }
    // With a width of 7.5, an offset of -1 from the left edge gives -8.5, and 1 from the right
    // edge gives 8.5.
    return rule.sign < 0.0 ? offset - width : width + offset;
}

} // namespace

std::vector<std::string> StakeBaselineNames(const CRoute& route) {
    std::vector<std::string> names = {"平面设计线", "左边线", "右边线"};
    // Plate i lands at position i + 3, which is kBaselineFirstPlate + i; skipping a plate here
    // would shift the choices after it.
    for (int i = 0, n = route.GetRecordCount(RK_TRANSECTS); i < n; ++i) {
        TRANSECT_PLATE plate{};
        route.GetTransect(&plate, i);
        // The length is bounded by the field, so a name that fills it without a terminator is
        // still read correctly.
        const std::string name(plate.Name, strnlen(plate.Name, sizeof plate.Name));
        names.push_back((plate.Direction == SS_LEFT ? "左-" : "右-") + GbkToUtf8(name));
    }
    return names;
}

double StakeOffset(const CRoute& route, int baseline, double offset, double chainage) {
    return OffsetBy(route, RuleOf(route, baseline), offset, chainage);
}

std::vector<Stake> GenerateStakeList(const CRoute& route, const StakeListRequest& request, std::size_t maxStakes) {
    std::vector<Stake> stakes;
    GenerateStakeList(route, request, maxStakes, stakes);
    return stakes;
}

void GenerateStakeList(const CRoute& route, const StakeListRequest& request, std::size_t maxStakes,
                       std::vector<Stake>& stakes) {
    stakes.clear();
    const double a = std::min(request.from, request.to);
    const double b = std::max(request.from, request.to);
    // The comparisons are negated so that NaN, which fails every comparison, is rejected too.
    if (!(std::fabs(a) < kLargestShownStation) || !(std::fabs(b) < kLargestShownStation) ||
        !std::isfinite(request.interval) || !(std::fabs(request.offset) < kLargestShownStation) ||
        b - a < kLengthTolerance)
        return;
    const double interval = request.interval < kSmallestStakeInterval ? kDefaultStakeInterval : request.interval;
    const BaselineRule rule = RuleOf(route, request.baseline);
    try {
        // Every step moves by the interval at most; the ends and the points it stops at come on top.
        const double steps = (b - a) / interval + 2.0 * route.GetRecordCount(RK_SECTIONS) + 2.0;
        // From 0 to 100 by 20 with 3 sections this estimates 5 + 6 + 2 = 13. The cap keeps a tiny
        // interval from reserving more than maxStakes.
        stakes.reserve(static_cast<std::size_t>(std::min(steps, static_cast<double>(maxStakes))));
        double c = a;
        while (stakes.size() < maxStakes) {
            stakes.push_back({c, OffsetBy(route, rule, request.offset, c), route.FormatChainage(c, 24, false)});
            const double n = route.StepChainage(c, interval, true, request.wholeStakes);
            // The end is always a stake.
            if (b - c > kLengthTolerance && n > b) {
                c = b;
            } else if (n <= c || n > b) {
                break;
            } else {
                c = n;
            }
        }
    } catch (const std::bad_alloc&) {
        // The stakes made so far stand.
    }
}

MEASURED_SECTION StakeSection(const CRoute& route, std::string_view text) {
    MEASURED_SECTION section;
    section.chainage = route.ParseChainage(text);
    CopyName(section.name, sizeof section.name, std::string_view(route.name, strnlen(route.name, sizeof route.name)));
    // The text is written anew from the parsed chainage, not copied from what was typed.
    const std::string shown = route.FormatChainage(section.chainage, 23, true);
    CopyName(section.chainageText, sizeof section.chainageText, shown);
    return section;
}

} // namespace ondrava
