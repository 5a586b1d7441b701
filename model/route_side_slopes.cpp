// A route's side slopes: the shared templates and their steps, the slope data of each side along the
// route, and the working template in force at a chainage.

#include "model/side_slope.h"

#include "model/cross_section.h"
#include "model/exchange_sort_order.h"
#include "model/record_storage.h"
#include "model/route.h"
#include "model/scramble.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

using ondrava::NarrowToFloat;

namespace {

// "渐变段" in GBK: the name of a template blended between two others.
constexpr char kTransitionName[] = "\xBD\xA5\xB1\xE4\xB6\xCE";

// Takes template numbers still -1 from the nearest following assignment that has one, then from
// the nearest preceding one; `own` is the index the assignment was read from.
void FillMissingTemplates(const CRoute& route, SLOPE_DATA& data, int own, int side) {
    const int count = route.GetRecordCount(RK_SLOPE_DATAS, side);
    // Fills the two numbers independently, so they may come from different assignments. Since a
    // number already set is kept, the first assignment visited wins: with fill and cut both
    // missing at index 1, fill 4 at index 2 and fill 7, cut 3 at index 0 give fill 4 and cut 3.
    auto take = [&](int k) {
        SLOPE_DATA other;
        if (!route.GetSlopeData(&other, k, side)) return;
        if (data.FillTemplate == -1 && other.FillTemplate != -1) data.FillTemplate = other.FillTemplate;
        if (data.CutTemplate == -1 && other.CutTemplate != -1) data.CutTemplate = other.CutTemplate;
    };
    auto missing = [&] { return data.FillTemplate == -1 || data.CutTemplate == -1; };
    // Following assignments are tried first and the search ends as soon as both numbers are known.
    // If no assignment on this side has a number, it stays -1.
    for (int k = own + 1; k < count && missing(); ++k)
        take(k);
    for (int k = own - 1; k >= 0 && missing(); --k)
        take(k);
}

} // namespace

// ---- Records ----

int CRoute::GetSideSlope(SIDE_SLOPE* out, int index) const {
    return GetRecord(RK_SIDE_SLOPES, out, index);
}

int CRoute::SetSideSlope(SIDE_SLOPE slope, int index, int version) {
    return SetRecord(RK_SIDE_SLOPES, slope, index, -1, version);
}

// The steps of each template form their own list, so templateIndex picks the list and index the
// step within it.
int CRoute::GetSlopeFactor(SLOPE_FACTOR* out, int index, int templateIndex) const {
    return GetRecord(RK_SLOPE_FACTORS, out, index, templateIndex);
}

int CRoute::SetSlopeFactor(int index, int templateIndex, int version, SLOPE_FACTOR factor) {
    return SetRecord(RK_SLOPE_FACTORS, factor, index, templateIndex, version);
}

// Each side of the road has its own list; GetSideSlopeAtChainage asks for side 2 at a positive
// offset and for side 1 otherwise.
int CRoute::GetSlopeData(SLOPE_DATA* out, int index, int side) const {
    return GetRecord(RK_SLOPE_DATAS, out, index, side);
}

int CRoute::SetSlopeData(SLOPE_DATA data, int index, int side, int version) {
    return SetRecord(RK_SLOPE_DATAS, data, index, side, version);
}

// The counter advances on readable records of the wanted type alone: with types 0, 1, 0, asking
// for n = 1 of type 0 gives index 2. The result is an index into the whole list, as GetSideSlope
// takes it.
int CRoute::GetSideSlopeIndexOfType(int n, int type) const {
    if (n < 0) return -1;
    int found = 0;
    for (int i = 0, count = GetRecordCount(RK_SIDE_SLOPES); i < count; ++i) {
        SIDE_SLOPE slope;
        if (GetSideSlope(&slope, i) && slope.Type == type && found++ == n) return i;
    }
    return -1;
}

// Skips unreadable records just as GetSideSlopeIndexOfType does, so every n from 0 up to this
// count less one has an index there.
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
    // Only the chainages are read, straight from the stored images.
    const int version = ResolveVersion(RK_SLOPE_DATAS, -1);
    std::vector<double> miles(count);
    for (int i = 0; i < count; ++i) {
        // All keys are gathered before anything is moved, so an unreadable record leaves the order
        // as it was.
        const unsigned char* image = ondrava::RecordImageAt(*list, RK_SLOPE_DATAS, i);
        if (image == nullptr) return -3;
        miles[i] = ondrava::ScrambledDoubleAt(image, offsetof(SLOPE_DATA, Mile), version);
    }
    const std::vector<int> order = ondrava::ExchangeSortOrder(miles);
    // The order is a permutation, so when it is ascending each record is already in its place and
    // the move can be left out.
    if (!std::is_sorted(order.begin(), order.end()))
        ondrava::ReorderPlainRecords(*list, RK_SLOPE_DATAS, order);
    // Counted as a change even when nothing moved or the list is missing; only the -3 exit leaves
    // the counter alone.
    ++changeCount_;
    return 1;
}

int CRoute::FindSlopeDataAtChainage(SLOPE_DATA* from, SLOPE_DATA* to, int side, double chainage) const {
    SLOPE_DATA before{};
    // Template 0 is a valid index, so a result without slope data has to say -1 for both numbers.
    before.FillTemplate = before.CutTemplate = -1;
    if (from != nullptr) *from = before;
    if (to != nullptr) *to = SLOPE_DATA{};
    const int count = GetRecordCount(RK_SLOPE_DATAS, side);
    SLOPE_DATA a;
    if (count == 0 || !GetSlopeData(&a, 0, side)) return 0;
    int aIndex = 0;
    // Both ends start on the first assignment, which therefore also holds at chainages before it.
    SLOPE_DATA b = a;
    int bIndex = 0;
    // Looking 0.0005 ahead makes a chainage a hair before an assignment count as at it: 199.9998
    // already takes the one at 200.
    const double x = chainage + 5e-4;
    if (x > a.Mile) {
        for (int k = 1; k < count; ++k) {
            SLOPE_DATA next;
            if (!GetSlopeData(&next, k, side)) continue;
            if (x < next.Mile) {
                // Held unchanged up to the next assignment, or changing gradually to it.
                if (a.Gradient != 0) {
                    // Only here do the two ends differ. With a gradual assignment at 100 and the
                    // next at 200, chainage 150 gives 100 as from and 200 as to.
                    b = next;
                    bIndex = k;
                }
                break;
            }
            // This assignment has been passed, so it becomes both ends until a later one is found
            // ahead.
            a = b = next;
            aIndex = bIndex = k;
        }
    }
    // Done after the pair is chosen, since each end searches outward from its own index; only the
    // template numbers change, not the chainages.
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
    // The output has been emptied by now, so a failure leaves no steps of an earlier call behind.
    if (!GetSideSlope(&source, from)) return 0;
    // With the same template at both ends the steps are copied as they are and ratio plays no
    // part.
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
            // Each parameter moves linearly from the first template to the second: 1.5 and 2.0 at
            // ratio 0.25 give 1.625. Steps are paired by index, so steps the second template has
            // beyond the first are left out.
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
    // When one assignment serves as both ends the span is 0; the fixed ratio avoids dividing by
    // it.
    const float ratio = span == 0 ? 1.0f : NarrowToFloat((chainage - from.Mile) / span);
    // A height of exactly 0 counts as fill. The choice is made once for both ends, so a cut
    // template is blended with a cut template only.
    const bool cut = height > 0;
    return BuildTransitionSideSlope(out, cut ? from.CutTemplate : from.FillTemplate,
                                    cut ? to.CutTemplate : to.FillTemplate, ratio);
}
