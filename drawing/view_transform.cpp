#include "drawing/view_transform.h"

#include "drawing/draw_mode.h"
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

std::optional<PixelBox> FixedTextBox(const CGraphData::CGraphText& text) {
    const int height = ClampToInt(text.height);
    if (text.fixedSize == 0 || text.hidden != 0 || text.text.empty() || height < kSmallestTextPixels ||
        height > kLargestTextPixels || !std::isfinite(text.x) || !std::isfinite(text.y))
        return std::nullopt;
    const int charWidth = ClampToInt(text.charWidth);
    const double byteWidth = charWidth > 0 ? charWidth : height / 2.0;
    return PixelBox{text.x, text.y + height / 2, static_cast<double>(text.text.size()) * byteWidth,
                    static_cast<double>(height)};
}

double ViewTransform::UsableWidth() const {
    // A pane of 20 pixels or less (hidden, still notified) would divide by zero or less.
    return std::max(1, W - 20);
}

double ViewTransform::UsableHeight() const {
    return std::max(1, H - T - 20);
}

void ViewTransform::CentreBox(const WorldWindow& box, double scale) {
    s = scale;
    ox = box.minX - 10 * s - ((W - 20) * s - (box.maxX - box.minX)) / 2 - W * s;
    // Centred in the rows below the toolbar, where the scale made room for it; centred on the whole
    // pane, a toolbar taller than the margins would cover what lies along the box's top edge.
    oy = box.minY - 10 * s - ((H - T - 20) * s - (box.maxY - box.minY)) / 2 + (H - T) * s;
}

void ViewTransform::ZoomToRect(double minX, double minY, double maxX, double maxY) {
    ZoomToFit(minX, minY, maxX, maxY, {});
}

void ViewTransform::ZoomToFit(double minX, double minY, double maxX, double maxY,
                              const std::vector<PixelBox>& fixedSize) {
    if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) || !std::isfinite(maxY)) return;
    const double width = UsableWidth(), height = UsableHeight();
    std::vector<PixelBox> parts;
    for (const PixelBox& part : fixedSize)
        if (std::isfinite(part.x) && std::isfinite(part.y) && part.right >= 0 && part.right < width &&
            part.down >= 0 && part.down < height)
            parts.push_back(part);
    // What the drawing covers at a scale: the box, and each part drawn from its point.
    auto boxAt = [&](double scale) {
        WorldWindow box{minX, minY, maxX, maxY};
        for (const PixelBox& part : parts) {
            box.minX = std::min(box.minX, part.x);
            box.maxX = std::max(box.maxX, part.x + part.right * scale);
            box.minY = std::min(box.minY, part.y - part.down * scale);
            box.maxY = std::max(box.maxY, part.y);
        }
        return box;
    };
    auto scaleFor = [&](const WorldWindow& box) {
        return std::max((box.maxY - box.minY) / height, (box.maxX - box.minX) / width);
    };
    auto holds = [&](double scale) { return scaleFor(boxAt(scale)) <= scale; };

    // Each part is smaller than the pane, so once a scale holds everything every larger one does:
    // the smallest lies between the scale that holds the points alone and the one that holds them
    // with the parts' largest reaches set aside from the pane, and is found by halving.
    const WorldWindow points = boxAt(0.0);
    double low = scaleFor(points);
    double high = low;
    if (!parts.empty() && !holds(low)) {
        double right = 0.0, down = 0.0;
        for (const PixelBox& part : parts) {
            right = std::max(right, part.right);
            down = std::max(down, part.down);
        }
        high = std::max((points.maxY - points.minY) / (height - down),
                        (points.maxX - points.minX) / (width - right));
        for (int step = 0; step < 100 && high - low > 1e-12 * high; ++step) {
            const double middle = low + (high - low) / 2;
            (holds(middle) ? high : low) = middle;
        }
    }
    double scale = high;
    if (!(scale >= kSmallestScale)) scale = kSmallestScale; // also a box that is not a number
    if (!std::isfinite(scale)) return;
    CentreBox(boxAt(scale), scale);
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
    if (mode == DM_PROFILE && exaggeration > 0) north /= exaggeration;
    return north;
}

std::string ReadoutNorthText(double north) {
    return FormatShownC("X=%12.4lf", north);
}

std::string ReadoutEastText(double east) {
    return FormatShownC("Y=%12.4lf", east);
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
