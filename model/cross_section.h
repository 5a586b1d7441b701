#pragma once
// Cross-section plates, widening and superelevation (the CRoute members are declared in
// model/route.h, section "Cross sections", and defined in model/route_cross_sections.cpp).
//
// A plate's width and cross slope vary along the route by its run of change points (kind 9 widening,
// kind 10 superelevation), ordered by chainage. Between two points A and B the value runs from the
// smaller of the two values towards the larger over L = |B.Mile - A.Mile|, by A's Gradient:
//   widening        0 linear t, 1 cubic 3t² - 2t³, 2 quartic 4t³ - 3t⁴, other values hold the smaller
//   superelevation  1 cubic 3t² - 2t³, any other value linear t
// with t measured from the point that holds the smaller value. The law runs in single precision, as
// the values are stored. Before its first point a plate has the first point's value, from its last
// point on the last point's value; a plate without a usable run has its stored value.
//
// Cross-section frame of the points BuildSectionPoints gives: X the height above the centre line's
// design point, Y the offset (negative to the left), Z the plate's cross slope in percent.

#include "model/record_array.h"
#include "model/records.h"

#include <cmath>
#include <limits>
#include <optional>

namespace ondrava {

// "主板块" in GBK: the text of the main plate's top point.
inline constexpr char kMainPlateText[] = "\xD6\xF7\xB0\xE5\xBF\xE9";

// A double as the float it rounds to, when that is finite (up to half a unit of the last place past
// the largest float); none for anything beyond and for NaN. For readers that refuse a number their
// float field cannot hold.
inline std::optional<float> FloatInRange(double value) {
    // The largest float plus half its unit in the last place: exact in a double.
    constexpr double kLimit = static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;
    if (!(std::fabs(value) < kLimit)) return std::nullopt;
    constexpr float kMax = std::numeric_limits<float>::max();
    if (std::fabs(value) > kMax) return value > 0 ? kMax : -kMax;
    return static_cast<float>(value);
}

// Records hold floats. A double outside the float range becomes ±infinity (and NaN stays NaN) here,
// where a plain conversion would be undefined.
inline float NarrowToFloat(double value) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
    if (value > kMax) return std::numeric_limits<float>::infinity();
    if (value < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

} // namespace ondrava
