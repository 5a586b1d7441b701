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
#include <optional>

using ondrava::kChainageLookupTolerance;
using ondrava::kLengthTolerance;
using ondrava::kNoChainage;

namespace {

// A station as typed: its number, whether it names the second pass through an overlap, and whether
// it was written in kilometres and metres.
struct TypedStation {
    double value = 0.0;
    bool secondPass = false;
    bool kilometres = false;
};

bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// "km+metres" (the metres below 1000, at most 3 whole digits) as metres; none for any other text.
std::optional<double> KilometreForm(std::string_view text) {
    const std::size_t plus = text.find('+');
    if (plus == std::string_view::npos || plus == 0) return std::nullopt;
    const std::string_view km = text.substr(0, plus);
    const std::string_view metres = text.substr(plus + 1);
    if (!std::all_of(km.begin(), km.end(), IsAsciiDigit)) return std::nullopt;
    const std::size_t whole = std::min(metres.find('.'), metres.size());
    if (whole == 0 || whole > 3 || !std::all_of(metres.begin(), metres.begin() + whole, IsAsciiDigit) ||
        !std::all_of(metres.begin() + std::min(whole + 1, metres.size()), metres.end(), IsAsciiDigit))
        return std::nullopt;
    const std::optional<double> m = ondrava::ParseWholeNumberC(metres);
    const std::optional<double> k = ondrava::ParseWholeNumberC(km);
    if (!m || !k) return std::nullopt;
    const double value = *k * 1000.0 + *m;
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// A station text in the form FormatChainage writes: an optional '*' (outside the route), an
// optional '+' (repeated zone) or '-' (negative), then the prefix or none, kilometres, '+' and the
// metres ("K1+234.500", "1+234.5"), or a plain unsigned number. Blanks may stand around the text and
// after the '*' and the sign, not inside the station. None for any other text.
std::optional<TypedStation> ReadTypedStation(std::string_view text, std::string_view prefix) {
    text = ondrava::TrimBlanksC(text);
    if (!text.empty() && text.front() == '*') text = ondrava::TrimBlanksC(text.substr(1));
    TypedStation station;
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        station.secondPass = !negative;
        text = ondrava::TrimBlanksC(text.substr(1));
    }
    // The route's own prefix first: a prefix may end in a digit.
    std::optional<double> value;
    if (!prefix.empty() && text.starts_with(prefix)) value = KilometreForm(text.substr(prefix.size()));
    if (!value) value = KilometreForm(text);
    station.kilometres = value.has_value();
    if (!value && !text.empty() && (IsAsciiDigit(text.front()) || text.front() == '.'))
        value = ondrava::ParseWholeNumberC(text);
    if (!value) return std::nullopt;
    station.value = negative ? -*value : *value;
    return station;
}

// The continuous chainage of a station, with broken chain `leftOut` (-1: none) passed over.
double ChainageOfStation(const CRoute& route, TypedStation station, int leftOut) {
    const double value = station.value;
    double result = value;
    for (int i = 0, n = route.GetRecordCount(RK_BREAK_PILES); i < n; ++i) {
        BREAK_CHAIN chain;
        if (i == leftOut || !route.GetBreakChain(&chain, i)) continue;
        const double front = chain.FrontMile;
        const double back = chain.BackMile;
        if (front < back) { // gap
            if (front >= value) break;
            if (value < back + kChainageLookupTolerance) return result - (value - front);
        } else if (station.secondPass) { // overlap, read in its repeated zone
            if (back > value) break;
            if (value < front + kChainageLookupTolerance) return result + (front - back);
        } else if (front >= value) { // overlap, first pass
            break;
        }
        result += front - back;
    }
    return result;
}

// The route's prefix as FormatChainage shows it: at most 2 bytes, on a whole character.
std::string_view ShownPrefix(const CRoute& route) {
    const std::string_view held(route.prefix, strnlen(route.prefix, 2));
    return held.substr(0, ondrava::GbkFitLength(held, 2));
}

// Station text to continuous chainage, with broken chain `leftOut` (-1: none) passed over. A text
// in the kilometre form reads as the station it names; any other text as the stored files have
// always been read: every '*' ignored, every '+' a mark of the second pass, every '-' of a negative
// station, and the rest read as atof reads it.
double StationToChainage(const CRoute& route, std::string_view text, int leftOut) {
    if (const std::optional<TypedStation> typed = ReadTypedStation(text, ShownPrefix(route));
        typed && typed->kilometres)
        return ChainageOfStation(route, *typed, leftOut);
    std::string number(text);
    TypedStation station;
    bool negative = false;
    // The markers are plain ASCII, below every GBK trail byte, so no character is split here.
    for (char& c : number) {
        if (c == '*') {
            c = ' ';
        } else if (c == '+') {
            c = ' ';
            station.secondPass = true;
        } else if (c == '-') {
            c = ' ';
            negative = true;
        }
    }
    station.value = ondrava::ParseDoubleC(number);
    if (negative) station.value = -station.value;
    return ChainageOfStation(route, station, leftOut);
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

// The number that the plain station text of `chainage` shows, with its sign: the same millimetre
// rounding as FormatChainage, without making and reading the text.
double ShownStation(const CRoute& route, double chainage) {
    if (chainage == kNoChainage || !(std::fabs(chainage) < ondrava::kLargestShownStation)) return 0.0;
    double station = chainage;
    route.ToDisplayChainage(station);
    if (!(std::fabs(station) < ondrava::kLargestShownStation)) return 0.0;
    const long long mm = ondrava::WholeMillimetres(station);
    // Exact millimetres over 1000 round as reading their decimal text does.
    const double number = static_cast<double>(mm) / 1000.0;
    return station < 0.0 && mm != 0 ? -number : number;
}

} // namespace

double CRoute::ParseChainage(std::string_view text) const {
    return StationToChainage(*this, text, -1);
}

std::optional<double> CRoute::ReadStation(std::string_view text) const {
    const std::optional<TypedStation> typed = ReadTypedStation(text, ShownPrefix(*this));
    if (!typed) return std::nullopt;
    return ChainageOfStation(*this, *typed, -1);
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
    // The field need not be terminated.
    const std::string shownPrefix(ShownPrefix(*this));
    const std::string text =
        ondrava::FormatChainageText(repeated, outside, station, withPrefix ? shownPrefix.c_str() : nullptr);
    return ondrava::CutGbk(text, static_cast<std::size_t>(maxLen));
}

std::string CRoute::ReformatChainage(std::string_view text) const {
    return FormatChainage(ondrava::ParseDoubleC(text), 24, false);
}

const ondrava::CElementTable* CRoute::CurrentElementTable() const {
    const int count = elements_.blockCount > 0 ? elements_.blockCount : elements_.count;
    if (elementTable_.Count() == 0 && count > 0) elementTable_.Refresh(*this);
    const bool current = elementTable_.Current(changeCount_, version_, count, elements_.items);
    return current && elementTable_.Complete() && count > 0 ? &elementTable_ : nullptr;
}

// Every station text asks for both ends: the element table, when it holds every element as it
// stands, spares unscrambling the two records. It is built here only while it holds no element (a
// route copied for a drawing has never built it), never rebuilt once stale, so that code changing
// elements one by one and asking for the ends at every step does not rebuild it each time.
double CRoute::GetStartChainage() const {
    if (const ondrava::CElementTable* table = CurrentElementTable()) return table->Element(0).Mile;
    ROAD_ELEMENT element;
    return GetElement(&element, 0) ? element.Mile : -kNoChainage;
}

double CRoute::GetEndChainage() const {
    if (const ondrava::CElementTable* table = CurrentElementTable()) {
        const ROAD_ELEMENT& element = table->Element(table->Count() - 1);
        return element.Mile + element.Length;
    }
    ROAD_ELEMENT element;
    if (!GetElement(&element, GetRecordCount(RK_SECTIONS) - 1)) return kNoChainage;
    return element.Mile + element.Length;
}

double CRoute::GetNextStakeChainage(bool stopAtBreaks, bool snap, double interval, double chainage) const {
    const double a = chainage;
    const double d = interval;
    if (!std::isfinite(a) || !std::isfinite(d) || std::fabs(d) < kLengthTolerance) return a;
    const ondrava::CElementTable& table = ElementTable();
    const bool plain = table.Complete();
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
        // A stake table steps once per stake: the elements come from the plain table the forward
        // computation keeps, never unscrambled per step. A route with an unreadable element skips
        // that element, as its record gives nothing.
        int from = 0;
        int to = plain ? table.Count() : GetRecordCount(RK_SECTIONS);
        if (plain && table.Ordered()) {
            // Starts and ends ascend: only the elements from the first that ends after the nearer
            // bound to the last that starts before the farther one can have a point strictly
            // between, and the walk over them alone ends where the whole walk would.
            const double lo = std::min(a, next);
            const double hi = std::max(a, next);
            auto firstWhere = [&](auto&& beyond) {
                int low = 0, high = table.Count();
                while (low < high) {
                    const int mid = low + (high - low) / 2;
                    if (beyond(mid)) high = mid;
                    else low = mid + 1;
                }
                return low;
            };
            from = firstWhere([&](int i) { return table.End(i) > lo; });
            to = firstWhere([&](int i) { return !(table.Start(i) < hi); });
        }
        for (int i = from; i < to; ++i) {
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

    // The route's ends as GetStartChainage and GetEndChainage read them, from the plain table.
    const bool ends = plain && table.Count() > 0;
    const double first = ends ? table.Start(0) : GetStartChainage();
    const double last = ends ? table.End(table.Count() - 1) : GetEndChainage();
    if (first > next) return first;
    if (last <= next) return last;
    // The fallbacks below step on from `next` and may leave the line elements again.
    auto clamp = [&](double c) { return c < first ? first : (c > last ? last : c); };
    if (std::fabs(next - a) < kLengthTolerance) return clamp(next + d);
    if ((next - a) * d < 0.0) return clamp(step); // snapping went against the direction
    return next;
}

int CRoute::GetBreakChain(BREAK_CHAIN* out, int index) const {
    return GetRecord(RK_BREAK_PILES, out, index);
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
