#include "model/start_point_index.h"

#include "model/geometry.h"
#include "model/records.h"

#include <algorithm>
#include <cmath>

namespace ondrava {
namespace {

// Below this many points a scan is as quick; beyond this coordinate the cells would lose precision.
constexpr std::size_t kFewPoints = 64;
constexpr double kFarCoordinate = 1e9;

} // namespace

void StartPointIndex::Build(const std::vector<double>& xs, const std::vector<double>& ys) {
    xs_ = xs;
    ys_ = ys;
    gridded_ = false;
    cellFirst_.clear();
    order_.clear();
    const std::size_t n = xs.size();
    if (n < kFewPoints) return;
    double right = -kFarCoordinate, top = -kFarCoordinate;
    left_ = kFarCoordinate;
    bottom_ = kFarCoordinate;
    for (std::size_t i = 0; i < n; ++i) {
        // A point without finite coordinates is never nearer than kNoValue: it stays out.
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) continue;
        if (std::fabs(xs[i]) > kFarCoordinate || std::fabs(ys[i]) > kFarCoordinate) return;
        left_ = std::min(left_, xs[i]);
        right = std::max(right, xs[i]);
        bottom_ = std::min(bottom_, ys[i]);
        top = std::max(top, ys[i]);
    }
    if (left_ > right) return;
    // About one point a cell over the extent, at most four cells a point for a thin one.
    const double width = right - left_, height = top - bottom_;
    cell_ = std::sqrt(width * height / static_cast<double>(n));
    cell_ = std::max({cell_, std::max(width, height) / static_cast<double>(n), 1e-6});
    columns_ = static_cast<int>(width / cell_) + 1;
    rows_ = static_cast<int>(height / cell_) + 1;
    const std::size_t cells = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
    cellFirst_.assign(cells + 1, 0);
    std::vector<int> cellOf(n, -1);
    for (std::size_t i = 0; i < n; ++i) {
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i])) continue;
        const int column = std::min(columns_ - 1, static_cast<int>((xs[i] - left_) / cell_));
        const int row = std::min(rows_ - 1, static_cast<int>((ys[i] - bottom_) / cell_));
        cellOf[i] = row * columns_ + column;
        ++cellFirst_[static_cast<std::size_t>(cellOf[i]) + 1];
    }
    for (std::size_t c = 0; c < cells; ++c)
        cellFirst_[c + 1] += cellFirst_[c];
    order_.assign(static_cast<std::size_t>(cellFirst_[cells]), 0);
    std::vector<int> next(cellFirst_.begin(), cellFirst_.end() - 1);
    for (std::size_t i = 0; i < n; ++i)
        if (cellOf[i] >= 0) order_[static_cast<std::size_t>(next[static_cast<std::size_t>(cellOf[i])]++)] = static_cast<int>(i);
    gridded_ = true;
}

int StartPointIndex::Scan(double x, double y) const {
    int nearest = -1;
    double d = kNoValue;
    for (std::size_t i = 0; i < xs_.size(); ++i) {
        const double distance = PlaneDistance(x - xs_[i], y - ys_[i]);
        if (distance < d) {
            d = distance;
            nearest = static_cast<int>(i);
        }
    }
    return nearest;
}

int StartPointIndex::Nearest(double x, double y) const {
    if (!gridded_ || !std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > kFarCoordinate ||
        std::fabs(y) > kFarCoordinate)
        return Scan(x, y);
    // Rings of cells round the point's cell (or the nearest cell of the grid to it), until no cell
    // outside the rings can hold a point as near as the nearest found: then the smallest distance,
    // the first index of equals, is among those seen.
    const int column = std::clamp(static_cast<int>(std::floor((x - left_) / cell_)), 0, columns_ - 1);
    const int row = std::clamp(static_cast<int>(std::floor((y - bottom_) / cell_)), 0, rows_ - 1);
    int nearest = -1;
    double d = kNoValue;
    std::size_t cellsSeen = 0;
    auto visit = [&](int r, int c) {
        if (r < 0 || r >= rows_ || c < 0 || c >= columns_) return;
        ++cellsSeen;
        const std::size_t cell = static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(c);
        for (int k = cellFirst_[cell]; k < cellFirst_[cell + 1]; ++k) {
            const auto i = static_cast<std::size_t>(order_[static_cast<std::size_t>(k)]);
            const double distance = PlaneDistance(x - xs_[i], y - ys_[i]);
            if (distance < d || (distance == d && nearest >= 0 && static_cast<int>(i) < nearest)) {
                d = distance;
                nearest = static_cast<int>(i);
            }
        }
    };
    for (int ring = 0;; ++ring) {
        const int c0 = column - ring, c1 = column + ring, r0 = row - ring, r1 = row + ring;
        for (int c = c0; c <= c1; ++c) {
            visit(r0, c);
            if (r1 != r0) visit(r1, c);
        }
        for (int r = r0 + 1; r < r1; ++r) {
            visit(r, c0);
            if (c1 != c0) visit(r, c1);
        }
        // Every cell beyond the rings lies at least this far from the point: the distance from the
        // point to the edge of the rings' box, when the point lies inside it.
        const double boxLeft = left_ + c0 * cell_, boxRight = left_ + (c1 + 1) * cell_;
        const double boxBottom = bottom_ + r0 * cell_, boxTop = bottom_ + (r1 + 1) * cell_;
        const double clearance = std::min({x - boxLeft, boxRight - x, y - boxBottom, boxTop - y});
        if (nearest >= 0 && d < clearance * (1.0 - 1e-9)) break;
        if (c0 <= 0 && r0 <= 0 && c1 >= columns_ - 1 && r1 >= rows_ - 1) break; // every cell seen
        // Far from every point: the rings would cover more cells than a scan reads points.
        if (cellsSeen > xs_.size()) return Scan(x, y);
    }
    return nearest;
}

} // namespace ondrava
