// Any bytes go through the station and angle texts without a crash, an unbounded text or a number
// conversion that overflows; a station that is shown, with or without the prefix, reads back as the
// chainage it was made from. A text taken as a typed station reads as ParseChainage reads it, and the
// station shown for its chainage reads back to that chainage. The input is read as text, and its
// first 16 bytes also as two raw doubles (any bit pattern, NaN and infinities included).

#include "model/chainage.h"
#include "model/geometry.h"
#include "model/route.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

// Line elements from 0 to 3000, a gap from station 1000 to 1100 and an overlap from station 2000 back
// to 1900.
const CRoute& RouteWithChains() {
    static CRoute route("fuzz", nullptr);
    static const bool filled = [] {
        ROAD_ELEMENT element{};
        element.Length = 1000;
        route.AddRecord(RK_SECTIONS, element);
        element.Mile = 1000;
        element.Length = 2000;
        route.AddRecord(RK_SECTIONS, element);
        route.AddRecord(RK_BREAK_PILES, BREAK_CHAIN{1000, 1100});
        route.AddRecord(RK_BREAK_PILES, BREAK_CHAIN{2000, 1900});
        return true;
    }();
    (void)filled;
    return route;
}

void CheckChainage(const CRoute& route, double chainage, double interval) {
    for (bool withPrefix : {false, true})
        if (route.FormatChainage(chainage, 24, withPrefix).size() > 24) std::abort();
    if (ondrava::FormatChainageText(true, true, chainage, "AB").size() > 22) std::abort();

    if (std::fabs(chainage) < 1e9) {
        for (bool withPrefix : {false, true}) {
            const std::string shown = route.FormatChainage(chainage, 64, withPrefix);
            if (!(std::fabs(route.ParseChainage(shown) - chainage) <= 1e-3 + 1e-6)) std::abort();
            const std::optional<double> typed = route.ReadStation(shown);
            if (!typed || !(std::fabs(*typed - chainage) <= 1e-3 + 1e-6)) std::abort();
        }
    }

    route.GetNextStakeChainage(true, true, interval, chainage);
    route.GetNextStakeChainage(false, true, -interval, chainage);
}

void CheckAngle(double value) {
    const double degrees = ondrava::DmsToDegrees(value);
    // Not finite in, NaN out; otherwise within a turn and a bit (minutes and seconds up to 99).
    if (std::isfinite(value) ? !(std::fabs(degrees) < 362) : !std::isnan(degrees)) std::abort();
    const std::string text = ondrava::FormatDms(value);
    if (text.empty() == std::isfinite(value) || text.size() > 20) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const CRoute& route = RouteWithChains();
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const double chainage = route.ParseChainage(text);
    if (!std::isfinite(chainage)) std::abort();
    if (const std::optional<double> typed = route.ReadStation(text)) {
        if (!std::isfinite(*typed)) std::abort();
        // The stored files' reading differs only where an exponent carries a sign ("1e+3").
        if (text.find_first_of("eE") == std::string_view::npos && *typed != chainage) std::abort();
        CheckChainage(route, *typed, -20);
    }
    if (route.ReformatChainage(text).size() > 24) std::abort();
    CheckChainage(route, chainage, 20);
    CheckAngle(chainage);

    if (size >= 16) {
        double raw[2];
        std::memcpy(raw, data, sizeof raw);
        CheckChainage(route, raw[0], raw[1]);
        CheckAngle(raw[0]);
    }
    return 0;
}
