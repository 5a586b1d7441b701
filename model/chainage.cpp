// Station text of a chainage, rounded once to whole millimetres.

#include "model/chainage.h"

#include "platform/number_text.h"

#include <cmath>

namespace ondrava {

long long WholeMillimetres(double station) {
    // |station| × 1000 in a double would be off by up to 0.06 mm near 1e12.
    const double magnitude = std::fabs(station);
    const double metres = std::floor(magnitude);
    return static_cast<long long>(metres) * 1000 + std::llround((magnitude - metres) * 1000.0);
}

std::string FormatChainageText(bool repeated, bool outside, double station, const char* prefix) {
    if (!(std::fabs(station) < kLargestShownStation)) return {};
    // Kilometres, metres and the plain number all come from one rounding to whole millimetres, so a
    // value within half a millimetre of a kilometre never shows 1000 metres or the wrong kilometre,
    // whatever its sign.
    const long long mm = WholeMillimetres(station);
    std::string text = repeated ? " +" : "  ";
    if (prefix != nullptr) {
        text += prefix;
        text += FormatC("%lld+%03lld.%03lld", mm / 1000000, mm / 1000 % 1000, mm % 1000);
    } else {
        const std::string number = FormatC("%lld.%03lld", mm / 1000, mm % 1000);
        if (number.size() < 7) text.append(7 - number.size(), ' '); // the width of "%7.3f"
        text += number;
    }
    if (station < 0.0 && mm != 0) text[1] = '-'; // a station that shows as 0 has no sign
    if (outside) text[0] = '*';
    return text;
}

} // namespace ondrava
