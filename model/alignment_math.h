#pragma once
// Small angle and curvature helpers shared by the alignment, forward and inverse computations.

#include "model/geometry.h"

#include <cmath>

namespace ondrava::alignment {

inline constexpr double kDegree = kPi / 180.0;

// Into [0, 360); a value that rounds up to 360 becomes 0.
inline double ReduceAzimuth(double azimuth) {
    double r = std::fmod(azimuth, 360.0);
    if (r < 0.0) r += 360.0;
    if (r >= 360.0) r -= 360.0;
    return r + 0.0;
}

// Into (-180, 180].
inline double ReduceTurn(double degrees) {
    double r = std::fmod(degrees, 360.0);
    if (r > 180.0) r -= 360.0;
    if (r <= -180.0) r += 360.0;
    return r;
}

// Signed curvature of a radius; a radius below 0.001 is a straight.
inline double Curvature(double radius) {
    return std::fabs(radius) < kLengthTolerance ? 0.0 : 1.0 / radius;
}

} // namespace ondrava::alignment
