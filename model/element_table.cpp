#include "model/element_table.h"

#include "model/alignment.h"
#include "model/alignment_math.h"
#include "model/route.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ondrava {
namespace {

using alignment::Curvature;

constexpr double kNotComputed = std::numeric_limits<double>::quiet_NaN();
// Turn beyond which the point series gives up (model/geometry.h) and the points of an element no
// longer follow its length; such an element is never skipped.
constexpr double kMostTurn = 1000.0; // radians

} // namespace

void CElementTable::Refresh(const CRoute& route) {
    const int count = route.GetRecordCount(RK_SECTIONS);
    if (built_ && changeCount_ == route.ChangeCount() && version_ == route.Version() && count_ == count)
        return;
    built_ = true;
    changeCount_ = route.ChangeCount();
    version_ = route.Version();
    count_ = count;

    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
    elements_.assign(n, ROAD_ELEMENT{});
    starts_.assign(n, 0.0);
    ends_.assign(n, 0.0);
    shapes_.assign(n, ElementShape{});
    shapeTolerances_.assign(n, kNotComputed);
    complete_ = true;
    ordered_ = true;
    for (std::size_t i = 0; i < n; ++i) {
        if (!route.GetElement(&elements_[i], static_cast<int>(i))) complete_ = false;
        const double start = elements_[i].Mile, length = elements_[i].Length;
        starts_[i] = start;
        ends_[i] = start + length;
        if (!std::isfinite(ends_[i]) || !(length >= 0.0) ||
            (i > 0 && !(starts_[i - 1] <= start && ends_[i - 1] <= ends_[i])))
            ordered_ = false;
    }
}

int CElementTable::FirstEndingFrom(double chainage) const {
    return static_cast<int>(std::lower_bound(ends_.begin(), ends_.end(), chainage) - ends_.begin());
}

const ElementShape& CElementTable::Shape(int index, double tolerance) {
    ElementShape& shape = shapes_[index];
    if (shapeTolerances_[index] == tolerance) return shape;
    const ROAD_ELEMENT& element = elements_[index];
    const double length = element.Length;
    COORDINATE point;
    ComputeElementPoint(&point, element, length, tolerance);
    shape.endX = point.X;
    shape.endY = point.Y;
    shape.endAzimuth = point.Z;
    ComputeElementPoint(&point, element, length / 2.0, tolerance);
    shape.midX = point.X;
    shape.midY = point.Y;
    // Points at s and s' lie at most |s - s'| apart along a curve, plus the series error of each
    // (about tolerance / 1000) and rounding.
    const double turn = (std::fabs(Curvature(element.StartRadius)) + std::fabs(Curvature(element.EndRadius))) *
                        std::fabs(length);
    const double series = tolerance > 0.0 ? tolerance : kLengthTolerance;
    const double slack = 1e-6 + 2e-3 * series + 1e-12 * (std::fabs(point.X) + std::fabs(point.Y));
    shape.reach = std::fabs(length) / 2.0 + 0.01 + slack;
    if (!(turn <= kMostTurn) || !std::isfinite(shape.reach) || !std::isfinite(point.X) || !std::isfinite(point.Y))
        shape.reach = std::numeric_limits<double>::infinity();
    shapeTolerances_[index] = tolerance;
    return shape;
}

} // namespace ondrava
