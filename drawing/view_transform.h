#pragma once
// The drawing view's arithmetic: between world units and the pixels of its off-screen picture, the
// zoom and pan steps, the cursor read-out, and what of an entity can show at all.
//
// The view is W × H pixels, its toolbar the top T of them. The off-screen picture is 3W × 3H; the
// visible client area shows its middle third, from picture column W and row H (less a pan in
// progress). (ox, oy) is the world point of picture column 0 and row H; s is world units per pixel.
// Picture pixels: px = int((x - ox) / s), py = H - int((y - oy) / s), world y growing upward. A
// client point (cx, cy) is the world point (ox + (cx + W) s, oy + (T - cy) s).
//
// Every conversion to an int truncates toward zero after clamping into the int range (NaN gives 0),
// so that a far-away entity gives a far-away pixel and never undefined behaviour.

#include "drawing/graph_data.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ondrava {

// World units per pixel below which no zoom goes.
inline constexpr double kSmallestScale = 0.0005;
// Texts are drawn from this many pixels high; taller than the second, no readable part of them shows.
inline constexpr int kSmallestTextPixels = 6;
inline constexpr int kLargestTextPixels = 1 << 20;

int ClampToInt(double value);

struct WorldWindow {
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;

    // Whether the box meets the window (touching counts).
    bool Meets(double x0, double y0, double x1, double y1) const {
        return !(x0 > maxX || minX > x1 || y0 > maxY || minY > y1);
    }
    bool Holds(double x, double y) const { return x >= minX && x <= maxX && y >= minY && y <= maxY; }
};

// Something drawn at the same size in pixels at every scale (a fixed-size text): from the world point
// (x, y) it reaches `right` pixels to the right and `down` pixels down the screen.
struct PixelBox {
    double x = 0.0;
    double y = 0.0;
    double right = 0.0;
    double down = 0.0;
};

// Where and how large a fixed-size text is drawn: its top-left corner at the world point half its
// height above (x, y), the height unscaled as a world offset; a byte a character width wide (half the
// height when no width is given). None for a text that is not drawn: not of fixed size, hidden,
// empty, or below 6 pixels high.
std::optional<PixelBox> FixedTextBox(const CGraphData::CGraphText& text);

struct ViewTransform {
    double ox = 0.0;
    double oy = 0.0;
    double s = 1.0;
    int W = 0;
    int H = 0;
    int T = 0;

    int PixelX(double x) const { return ClampToInt((x - ox) / s); }
    int PixelY(double y) const { return H - ClampToInt((y - oy) / s); }
    // The same before truncation, for clipping long lines in the picture's own pixels.
    double ExactPixelX(double x) const { return (x - ox) / s; }
    double ExactPixelY(double y) const { return H - (y - oy) / s; }

    double ClientToWorldX(double cx) const { return ox + (cx + W) * s; }
    double ClientToWorldY(double cy) const { return oy + (T - cy) * s; }

    // The world window of the whole picture.
    WorldWindow PictureWindow() const;

    // Fits the box with 10 pixels to spare on each side: s = max of the box's height over
    // H - T - 20 and its width over W - 20 (divisors at least 1), at least kSmallestScale, centred.
    void ZoomToRect(double minX, double minY, double maxX, double maxY);
    // The same for a drawing with parts of a fixed size in pixels: the smallest scale at which the
    // box and every part, drawn at that scale, leave the 10 pixels to spare, and the whole centred.
    // Parts larger than the pane itself are left out (no scale would hold them).
    void ZoomToFit(double minX, double minY, double maxX, double maxY,
                   const std::vector<PixelBox>& fixedSize);
    // Scale times |factor| (a factor below 0.1 counts as 1), keeping the world point under the client
    // point within one new pixel. False (nothing changed) when the new scale would be below
    // kSmallestScale or not finite.
    bool ZoomAt(double factor, int cx, int cy);
    // The mouse moved the picture by (dx, dy) pixels.
    void Pan(int dx, int dy);

    // The cursor read-out: the north value (divided by the profile exaggeration when the drawing
    // shown is the profile (DM_PROFILE) and the exaggeration is positive) and the east value.
    double ReadoutNorth(int cy, int mode, int exaggeration) const;
    double ReadoutEast(int cx) const { return ClientToWorldX(cx); }

private:
    // The pixels the box may fill, each way.
    double UsableWidth() const;
    double UsableHeight() const;
    // Scale s, with the box centred in the rows below the toolbar.
    void CentreBox(const WorldWindow& box, double scale);
};

// "X=%12.4lf" and "Y=%12.4lf", whatever the locale.
std::string ReadoutNorthText(double north);
std::string ReadoutEastText(double east);

// The scale read-out's number: int(s · 1000), clamped.
int ScaleDenominator(double s);

// Clips the segment (x0, y0)-(x1, y1) to the rectangle; false when nothing of it lies inside.
bool ClipSegment(double& x0, double& y0, double& x1, double& y1, double minX, double minY, double maxX,
                 double maxY);

// The angle intervals (radians, within start .. min(end, start + 2π)) over which the circle about
// (cx, cy) of radius r lies in the window, ascending. An arc is stepped only there.
std::vector<std::pair<double, double>> VisibleArcIntervals(double cx, double cy, double r, double start,
                                                           double end, const WorldWindow& window);

} // namespace ondrava
