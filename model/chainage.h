#pragma once
// Station text: how a continuous chainage is shown to the user.
//
// Two flag columns come first: '*' in the first when the chainage lies outside the route, '+' in the
// second when the station lies in the repeated zone of an overlapping broken chain, '-' there when
// the station is negative and does not show as 0 (it wins over '+'). Then either the prefix form,
// the prefix, the kilometres, '+' and the metres within the kilometre as exactly 7 characters
// ("  K1+234.500", " +K2+050.000"), or the plain form, the station as "%7.3f" ("   12.346"). The
// route's side of it, the broken chains, is CRoute's (model/route.h, "Chainage", defined in
// model/route_chainage.cpp); CRoute reads both forms back.

#include "model/records.h"

#include <string>

namespace ondrava {

// No chainage; also the end of a route without line elements (its start is -kNoChainage).
inline constexpr double kNoChainage = kNoValue;
// Chainage look-ups: a station within half a millimetre of a chain's point counts as at it.
inline constexpr double kChainageLookupTolerance = 5e-4;
// Stations of this magnitude or more (and non-finite ones) are not shown: the text stays bounded and
// whole millimetres stay exact integers in a double.
inline constexpr double kLargestShownStation = 1e12;

// |station| in whole millimetres, the one rounding every shown station goes through. The whole
// metres and their fraction are split exactly, so the rounding is right to about 1e-13 mm at any
// magnitude shown. For a station below kLargestShownStation in magnitude.
long long WholeMillimetres(double station);

// The station text of `station`, rounded once to whole millimetres. `prefix` null gives the plain
// form; otherwise the prefix is used as given (the route hands at most 2 bytes). Empty for a station
// that is not finite or of magnitude kLargestShownStation or more. At most 20 bytes besides the
// prefix.
std::string FormatChainageText(bool repeated, bool outside, double station, const char* prefix);

} // namespace ondrava
