// Chainage across broken chains: station text both ways, the route's ends, stake stepping, and
// keeping the chainage-keyed records in place when a broken chain changes.

#include "model/chainage.h"

#include "model/geometry.h"
#include "model/record_storage.h"
#include "model/route.h"
#include "platform/number_text.h"
#include "platform/text_codec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ondrava {

std::string FormatChainageText(bool repeated, bool outside, double station, const char* prefix) {
    if (!(std::fabs(station) < kLargestShownStation)) return {};
    // Kilometres, metres and the plain number all come from one rounding to whole millimetres, so a
    // value within half a millimetre of a kilometre never shows 1000 metres or the wrong kilometre,
    // whatever its sign. The whole metres and their fraction are split exactly, so the rounding is
    // right to about 1e-13 mm at any magnitude shown (|station| × 1000 in a double would be off by
    // up to 0.06 mm near 1e12).
    const double magnitude = std::fabs(station);
    const double metres = std::floor(magnitude);
    const long long mm =
        static_cast<long long>(metres) * 1000 + std::llround((magnitude - metres) * 1000.0);
    std::string text = repeated ? " +" : "  ";
    if (prefix != nullptr) {
        text += prefix;
        text += FormatC("%lld+%03lld.%03lld", mm / 1000000, mm / 1000 % 1000, mm % 1000);
    } else {
        const std::string number = FormatC("%lld.%03lld", mm / 1000, mm % 1000);
        if (number.size() < 7) text.append(7 - number.size(), ' '); // the width of "%7.3f"
        text += number;
    }
    if (station < 0.0) text[1] = '-';
    if (outside) text[0] = '*';
    return text;
}

} // namespace ondrava

using ondrava::kChainageLookupTolerance;
using ondrava::kLengthTolerance;
using ondrava::kNoChainage;

namespace {

// Station text to continuous chainage, with broken chain `leftOut` (-1: none) passed over.
double StationToChainage(const CRoute& route, std::string_view text, int leftOut) {
    std::string number(text);
    bool secondPass = false;
    bool negative = false;
    // The markers are plain ASCII, below every GBK trail byte, so no character is split here.
    for (char& c : number) {
        if (c == '*') {
            c = ' ';
        } else if (c == '+') {
            c = ' ';
            secondPass = true;
        } else if (c == '-') {
            c = ' ';
            negative = true;
        }
    }
    double value = ondrava::ParseDoubleC(number);
    if (negative) value = -value;

    double result = value;
    for (int i = 0, n = route.GetRecordCount(RK_BREAK_PILES); i < n; ++i) {
        BREAK_CHAIN chain;
        if (i == leftOut || !route.GetBreakChain(&chain, i)) continue;
        const double front = chain.FrontMile;
        const double back = chain.BackMile;
        if (front < back) { // gap
            if (front >= value) break;
            if (value < back + kChainageLookupTolerance) return result - (value - front);
        } else if (secondPass) { // overlap, read in its repeated zone
            if (back > value) break;
            if (value < front + kChainageLookupTolerance) return result + (front - back);
        } else if (front >= value) { // overlap, first pass
            break;
        }
        result += front - back;
    }
    return result;
}

template <typename Record>
void ShiftRecords(CRoute& route, RouteKind kind, int sub, double threshold, double shift) {
    for (int i = 0, n = route.GetRecordCount(kind, sub); i < n; ++i) {
        Record record;
        if (!route.GetRecord(kind, &record, i, sub)) continue;
        const double mile = record.Mile; // packed field: by value
        if (!(mile > threshold)) continue;
        record.Mile = mile + shift;
        route.SetRecord(kind, record, i, sub);
    }
}

// ShiftChainagesAfter, with broken chain `leftOut` (-1: none) passed over when the station is read.
void ShiftAfterStation(CRoute& route, double station, double shift, int leftOut) {
    if (!(std::fabs(shift) > kLengthTolerance) || !std::isfinite(shift) || !std::isfinite(station)) return;
    // The station is read to the millimetre, as it would be typed.
    const double threshold = StationToChainage(route, ondrava::FormatC("%8.3f", station), leftOut);
    ShiftRecords<GRADE_POINT>(route, RK_PROFILE_DATAS, -1, threshold, shift);
    ShiftRecords<PLATE_CHANGE_POINT>(route, RK_WIDE_PLUS_POINTS, -1, threshold, shift);
    ShiftRecords<PLATE_CHANGE_POINT>(route, RK_SUPER_ELE_POINTS, -1, threshold, shift);
    ShiftRecords<SLOPE_DATA>(route, RK_SLOPE_DATAS, 1, threshold, shift);
    ShiftRecords<SLOPE_DATA>(route, RK_SLOPE_DATAS, 2, threshold, shift);
    ShiftRecords<CONSTRUCT>(route, RK_CONSTRUCTS, -1, threshold, shift);
    ShiftRecords<BRIDGE>(route, RK_BRIDGES, -1, threshold, shift);
    for (int b = 0, n = route.GetRecordCount(RK_BRIDGES); b < n; ++b)
        ShiftRecords<BRIDGE_ITEM>(route, RK_BRIDGE_ITEMS, b, threshold, shift);
    ShiftRecords<TUNNEL>(route, RK_TUNNELS, -1, threshold, shift);
    // The centre-line offset points move with the template change points: both are stations along
    // the tunnel (older files kept the offsets inside the change points).
    for (int t = 0, n = route.GetRecordCount(RK_TUNNELS); t < n; ++t) {
        ShiftRecords<TUNNEL_MILE>(route, RK_TUNNEL_MILES, t, threshold, shift);
        ShiftRecords<TUNNEL_OFFSET>(route, RK_TUNNEL_OFFSETS, t, threshold, shift);
    }
}

// The number that the plain station text of `chainage` shows, with its sign.
double ShownStation(const CRoute& route, double chainage) {
    const std::string text = route.FormatChainage(chainage, 24, false);
    if (text.size() <= 2) return 0.0;
    const double number = ondrava::ParseDoubleC(std::string_view(text).substr(2));
    return text[1] == '-' ? -number : number;
}

} // namespace

double CRoute::ParseChainage(std::string_view text) const {
    return StationToChainage(*this, text, -1);
}

bool CRoute::ToDisplayChainage(double& chainage) const {
    bool repeated = false;
    for (int i = 0, n = GetRecordCount(RK_BREAK_PILES); i < n; ++i) {
        BREAK_CHAIN chain;
        if (!GetBreakChain(&chain, i)) continue;
        const double front = chain.FrontMile;
        if (!(chainage > front + kLengthTolerance)) {
            // Still at the chain: a station shown past its front would read back beyond it (at an
            // overlap) or inside the gap.
            if (chainage > front) chainage = front;
            break;
        }
        chainage += chain.BackMile - front;
        // Decided on the station as shown, to the millimetre: "+F" reads back at the end of the
        // repeated zone, an unmarked "F" at the chain's point.
        repeated = chainage < front + kChainageLookupTolerance;
    }
    return repeated;
}

std::string CRoute::FormatChainage(double chainage, int maxLen, bool withPrefix) const {
    if (maxLen <= 0 || chainage == kNoChainage || !(std::fabs(chainage) < ondrava::kLargestShownStation))
        return {};
    const bool outside = GetRecordCount(RK_SECTIONS) > 0 && (GetStartChainage() > chainage + kLengthTolerance ||
                                                             GetEndChainage() < chainage - kLengthTolerance);
    double station = chainage;
    const bool repeated = ToDisplayChainage(station);
    // At most 2 bytes of the prefix, on a whole character; the field need not be terminated.
    const std::string_view held(prefix, strnlen(prefix, 2));
    const std::string shownPrefix(held.substr(0, ondrava::GbkFitLength(held, 2)));
    const std::string text =
        ondrava::FormatChainageText(repeated, outside, station, withPrefix ? shownPrefix.c_str() : nullptr);
    return ondrava::CutGbk(text, static_cast<std::size_t>(maxLen));
}

std::string CRoute::ReformatChainage(std::string_view text) const {
    return FormatChainage(ondrava::ParseDoubleC(text), 24, false);
}

double CRoute::GetStartChainage() const {
    ROAD_ELEMENT element;
    return GetElement(&element, 0) ? element.Mile : -kNoChainage;
}

double CRoute::GetEndChainage() const {
    ROAD_ELEMENT element;
    if (!GetElement(&element, GetRecordCount(RK_SECTIONS) - 1)) return kNoChainage;
    return element.Mile + element.Length;
}

double CRoute::GetNextStakeChainage(bool stopAtBreaks, bool snap, double interval, double chainage) const {
    const double a = chainage;
    const double d = interval;
    if (!std::isfinite(a) || !std::isfinite(d) || std::fabs(d) < kLengthTolerance) return a;
    const double step = a + d;
    double next = step;

    if (snap) {
        // Onto the whole multiple of |d| in stations, reached from `next` towards `a`: the one below
        // walking forwards, the one above walking backwards. Across a broken chain one correction
        // may land on another station, hence a few passes.
        const double spacing = std::fabs(d);
        for (int pass = 0; pass < 7; ++pass) {
            const double shown = ShownStation(*this, next);
            const double v = std::floor(shown / spacing) * spacing - shown;
            if (std::fabs(v) < kLengthTolerance) break;
            const double snapped = d < 0.0 ? next + v + spacing : next + v;
            if (std::fabs(snapped - a) < 0.01) break;
            next = snapped;
        }
    }

    if (stopAtBreaks) {
        // The nearest point strictly between `a` and `next` wins, in either direction.
        auto between = [&](double x) { return (next - x) * (a - x) < 0.0; };
        for (int i = 0, n = GetRecordCount(RK_BREAK_PILES); i < n; ++i) {
            BREAK_CHAIN chain;
            if (!GetBreakChain(&chain, i)) continue;
            const double point = ParseChainage(ondrava::FormatC("%8.4f", static_cast<double>(chain.FrontMile)));
            if (between(point)) next = point;
        }
        // A stake table steps through every element once per stake: read them from the plain table
        // the forward computation keeps, never unscrambling per step. A route with an unreadable
        // element skips that element, as its record gives nothing.
        const ondrava::CElementTable& table = ElementTable();
        const bool plain = table.Complete();
        for (int i = 0, n = plain ? table.Count() : GetRecordCount(RK_SECTIONS); i < n; ++i) {
            double start, end;
            if (plain) {
                start = table.Start(i);
                end = table.End(i);
            } else {
                ROAD_ELEMENT element;
                if (!GetElement(&element, i)) continue;
                start = element.Mile;
                end = start + element.Length;
            }
            if (between(start)) {
                next = start;
            } else if (between(end)) {
                next = end;
            }
        }
    }

    const double first = GetStartChainage();
    const double last = GetEndChainage();
    if (first > next) return first;
    if (last <= next) return last;
    // The fallbacks below step on from `next` and may leave the line elements again.
    auto clamp = [&](double c) { return c < first ? first : (c > last ? last : c); };
    if (std::fabs(next - a) < kLengthTolerance) return clamp(next + d);
    if ((next - a) * d < 0.0) return clamp(step); // snapping went against the direction
    return next;
}

int CRoute::SetBreakChain(int index, int version, BREAK_CHAIN chain) {
    BREAK_CHAIN old;
    if (!GetBreakChain(&old, index)) return 0;
    const double oldFront = old.FrontMile;
    const double oldBack = old.BackMile;
    const double newFront = chain.FrontMile;
    const double newBack = chain.BackMile;
    // A chain that is not a number would make every station after it one.
    if (!std::isfinite(newFront) || !std::isfinite(newBack)) return 0;
    if (std::fabs(newFront - oldFront) < kLengthTolerance) {
        ShiftChainagesAfter(newFront, (oldBack - oldFront) - (newBack - newFront));
    } else {
        // Take the old jump out of the records after the old point, then put the new one into those
        // after the new point. The records no longer carry the edited chain's jump, so the new point
        // is read without it (the other chains still count).
        ShiftChainagesAfter(oldFront, oldBack - oldFront);
        ShiftAfterStation(*this, newFront, newFront - newBack, index);
    }
    return SetRecord(RK_BREAK_PILES, chain, index, -1, version);
}

void CRoute::ShiftChainagesAfter(double station, double shift) {
    ShiftAfterStation(*this, station, shift, -1);
}

int CRoute::SortBreakChains() {
    // Exchange sort, in place in either container mode: the images are swapped.
    const CRecordArray* list = GetContainer(RK_BREAK_PILES);
    const int count = GetRecordCount(RK_BREAK_PILES);
    int result = 1;
    bool moved = false;
    for (int i = 0; i < count && result == 1; ++i) {
        BREAK_CHAIN at;
        if (!GetBreakChain(&at, i)) {
            result = -3;
            break;
        }
        for (int j = i + 1; j < count; ++j) {
            BREAK_CHAIN later;
            if (!GetBreakChain(&later, j)) {
                result = -3;
                break;
            }
            const double atFront = at.FrontMile;
            const double laterFront = later.FrontMile;
            if (!(atFront > laterFront)) continue;
            unsigned char* first = ondrava::RecordImageAt(*list, RK_BREAK_PILES, i);
            unsigned char* second = ondrava::RecordImageAt(*list, RK_BREAK_PILES, j);
            std::swap_ranges(first, first + sizeof(BREAK_CHAIN), second);
            at = later;
            moved = true;
        }
    }
    if (moved) ++changeCount_;
    return result;
}
