#include "views/element_station.h"

#include "model/route.h"
#include "views/grid_text.h"

namespace ondrava {

QString ElementEndStation(const CRoute& route, double endChainage, bool withPrefix) {
    if (withPrefix) return ChainageText(route, endChainage, true);
    double station = endChainage;
    const bool repeated = route.ToDisplayChainage(station);
    QString text = FormatQ("%8.4f", station);
    if (repeated) {
        // The mark goes right before the number, within the padding when there is some.
        int first = 0;
        while (first < text.size() && text.at(first) == QLatin1Char(' '))
            ++first;
        if (first > 0)
            text[first - 1] = QLatin1Char('+');
        else
            text.prepend(QLatin1Char('+'));
    }
    return text;
}

} // namespace ondrava
