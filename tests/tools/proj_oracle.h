#pragma once
// PROJ's cs2cs as an independent oracle: one process converts a whole table of points.

#include <array>
#include <string>
#include <vector>

namespace ondrava::test {

using Triple = std::array<double, 3>;

// "+a=... +rf=..." of an ellipsoid given by its axis and flattening.
std::string ProjEllipsoid(double a, double f);

// cs2cs from `from` to `to` (PROJ strings) over the points: longitudes and latitudes in degrees,
// in PROJ's order (longitude first, easting first). A point cs2cs refuses comes back as NaN.
std::vector<Triple> RunCs2cs(const std::string& from, const std::string& to, const std::vector<Triple>& points);

} // namespace ondrava::test
