#pragma once
// What the drawing builders share: the colours (as the drawing list stores them, 0xBBGGRR), the line
// styles, the layers every drawing labels and draws axes on, and a point of the plan with the step
// along an azimuth.

#include "model/geometry.h"

#include <cmath>

namespace ondrava::drawing_look {

constexpr double kDegree = kPi / 180.0;

constexpr int kBlack = 0x000000;
constexpr int kRed = 0x0000FF;
constexpr int kGreen = 0x00FF00;
constexpr int kBlue = 0xFF0000;
constexpr int kCyan = 0xFFFF00;
constexpr int kMagenta = 0xFF00FF;

constexpr int kSolid = 0;
constexpr int kDashed = 1;
constexpr int kDashDot = 3;

constexpr int kLayerLabels = 3;
constexpr int kLayerAxes = 6;

struct Point {
    double x; // east
    double y; // north
};

// The point `distance` from `from` at `azimuth` degrees (clockwise from north).
inline Point Along(Point from, double azimuth, double distance) {
    return {from.x + distance * std::sin(azimuth * kDegree), from.y + distance * std::cos(azimuth * kDegree)};
}

} // namespace ondrava::drawing_look
