#include "drawing/view_transform.h"

#include "platform/number_text.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace ondrava {

namespace {

constexpr double kTwoPi = 2.0 * 3.141592653589793;

} // namespace

int ClampToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

WorldWindow ViewTransform::PictureWindow() const {
    return {ox, oy + (T - 2.0 * H) * s, ox + 3.0 * W * s, oy + (T + static_cast<double>(H)) * s};
}

void ViewTransform::ZoomToRect(double minX, double minY, double maxX, double maxY) {
    if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) || !std::isfinite(maxY)) return;
    // A pane of 20 pixels or less (hidden, still notified) would divide by zero or less.
    const double usableHeight = std::max(1, H - T - 20);
    const double usableWidth = std::max(1, W - 20);
    const double sy = (maxY - minY) / usableHeight;
    const double sx = (maxX - minX) / usableWidth;
    double scale = std::max(sy, sx);
    if (!(scale >= kSmallestScale)) scale = kSmallestScale; // also a box that is not a number
    if (!std::isfinite(scale)) return;
    s = scale;
    ox = minX - 10 * s - ((W - 20) * s - (maxX - minX)) / 2 - W * s;
    // Centred in the rows below the toolbar, where the scale made room for it; centred on the whole
    // pane, a toolbar taller than the margins would cover what lies along the box's top edge.
    oy = minY - 10 * s - ((H - T - 20) * s - (maxY - minY)) / 2 + (H - T) * s;
}

bool ViewTransform::ZoomAt(double factor, int cx, int cy) {
    if (factor < 0.1) factor = 1.0;
    const double scale = s * std::fabs(factor);
    if (!(scale >= kSmallestScale) || !std::isfinite(scale)) return false;
    const double ratio = s / scale;
    ox = ox + (ClampToInt((cx + W) * ratio) - cx) * scale - W * scale;
    oy = oy + ClampToInt((T - cy) * ratio) * scale + (cy - T) * scale;
    s = scale;
    return true;
}

void ViewTransform::Pan(int dx, int dy) {
    ox -= dx * s;
    oy += dy * s;
}

double ViewTransform::ReadoutNorth(int cy, int mode, int exaggeration) const {
    double north = ClientToWorldY(cy);
    if (mode == 2 && exaggeration > 0) north /= exaggeration;
    return north;
}

std::string ReadoutNorthText(double north) {
    return FormatC("X=%12.4lf", north);
}

std::string ReadoutEastText(double east) {
    return FormatC("Y=%12.4lf", east);
}

int ScaleDenominator(double s) {
    return ClampToInt(s * 1000);
}

bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double minX, double minY, double maxX,
                 double maxY) {
    // Liang-Barsky. An end cut by a side is put on that side exactly, so that a very long segment
    // keeps its extent across the rectangle whatever the rounding of t.
    const double dx = x1 - x0, dy = y1 - y0;
    double t0 = 0.0, t1 = 1.0;
    int side0 = -1, side1 = -1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - minX, maxX - x0, y0 - minY, maxY - y0};
    const double edge[4] = {minX, maxX, minY, maxY};
    for (int i = 0; i < 4; ++i) {
        if (!std::isfinite(p[i]) || !std::isfinite(q[i])) return false;
        if (p[i] == 0.0) {
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            if (t > t1) return false;
            if (t > t0) {
                t0 = t;
                side0 = i;
            }
        } else {
            if (t < t0) return false;
            if (t < t1) {
                t1 = t;
                side1 = i;
            }
        }
    }
    const double sx = x0, sy = y0;
    auto place = [&](double t, int side, double& x, double& y) {
        x = side == 0 || side == 1 ? edge[side] : sx + t * dx;
        y = side == 2 || side == 3 ? edge[side] : sy + t * dy;
    };
    if (side0 >= 0) place(t0, side0, x0, y0);
    if (side1 >= 0) place(t1, side1, x1, y1);
    return true;
}

std::vector<std::pair<double, double>> VisibleArcIntervals(double cx, double cy, double r, double start,
                                                           double end, const WorldWindow& window) {
    std::vector<std::pair<double, double>> visible;
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || !std::isfinite(start) ||
        !std::isfinite(end) || !(end > start))
        return visible;
    const double last = std::min(end, start + kTwoPi);
    if (!window.Meets(cx - r, cy - r, cx + r, cy + r)) return visible;

    // The circle crosses the window's sides at these angles; between two crossings it is either in
    // or out, told by the middle of the piece.
    std::vector<double> cuts{start, last};
    auto addCut = [&](double angle) {
        double a = start + std::fmod(angle - start, kTwoPi);
        if (a < start) a += kTwoPi;
        if (a > start && a < last) cuts.push_back(a);
    };
    for (double x : {window.minX, window.maxX}) {
        const double dx = x - cx;
        if (std::fabs(dx) > r) continue;
        const double dy = std::sqrt(std::max(0.0, r * r - dx * dx));
        addCut(std::atan2(dy, dx));
        addCut(std::atan2(-dy, dx));
    }
    for (double y : {window.minY, window.maxY}) {
        const double dy = y - cy;
        if (std::fabs(dy) > r) continue;
        const double dx = std::sqrt(std::max(0.0, r * r - dy * dy));
        addCut(std::atan2(dy, dx));
        addCut(std::atan2(dy, -dx));
    }
    std::sort(cuts.begin(), cuts.end());
    for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const double a0 = cuts[i], a1 = cuts[i + 1];
        if (!(a1 > a0)) continue;
        const double middle = (a0 + a1) / 2;
        if (!window.Holds(cx + r * std::cos(middle), cy + r * std::sin(middle))) continue;
        if (!visible.empty() && visible.back().second >= a0)
            visible.back().second = a1;
        else
            visible.emplace_back(a0, a1);
    }
    return visible;
}

} // namespace ondrava
