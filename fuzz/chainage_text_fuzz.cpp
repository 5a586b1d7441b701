// Any bytes go through the station and angle texts without a crash, an unbounded text or a number
// conversion that overflows; a station that is shown reads back as the chainage it was made from.
// The input is read as text, and its first 16 bytes also as two raw doubles (any bit pattern, NaN and
// infinities included).

#include "model/chainage.h"
#include "model/geometry.h"
#include "model/route.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

    const std::string plain = route.FormatChainage(chainage, 64, false);
    if (std::fabs(chainage) < 1e9 && !(std::fabs(route.ParseChainage(plain) - chainage) <= 1e-3 + 1e-6))
        std::abort();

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
