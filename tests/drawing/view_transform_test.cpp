#include "drawing/view_transform.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace {

using ondrava::ViewTransform;

constexpr double kPi = 3.141592653589793;

ViewTransform View(int w, int h, int t) {
    ViewTransform view;
    view.W = w;
    view.H = h;
    view.T = t;
    return view;
}

TEST(ViewTransform, ZoomToRectFitsWithTenPixelsToSpare) {
    // 1000 x 400 world units into 420 x 330 pixels below a 30-pixel toolbar: width decides,
    // 1000 / 400 = 2.5 units a pixel.
    ViewTransform view = View(420, 330, 30);
    view.ZoomToRect(0, 0, 1000, 400);
    EXPECT_DOUBLE_EQ(view.s, 2.5);
    // The box's corners land 10 pixels in from the sides, centred the other way.
    EXPECT_DOUBLE_EQ((0 - view.ox) / view.s - view.W, 10);
    EXPECT_DOUBLE_EQ((1000 - view.ox) / view.s - view.W, 410);
    // The box's middle on the middle row below the toolbar.
    EXPECT_NEAR(view.T - (200 - view.oy) / view.s, 180, 1e-9);
    // Height decides under a toolbar taller than the margins: the box's top and bottom edges land
    // 10 pixels below the toolbar and above the bottom, none hidden under the toolbar.
    view = View(420, 330, 39);
    view.ZoomToRect(0, 0, 100, 1000);
    EXPECT_NEAR(view.T - (1000 - view.oy) / view.s, 39 + 10, 1e-9);
    EXPECT_NEAR(view.T - (0 - view.oy) / view.s, 330 - 10, 1e-9);
    // A box of one point: the smallest scale, 0.0005.
    view.ZoomToRect(7, 7, 7, 7);
    EXPECT_EQ(view.s, ondrava::kSmallestScale);
}

// The whole-drawing fit with names of a fixed size in pixels: the smallest scale at which the box and
// every name fit with 10 pixels to spare. 420 x 330 pixels under a 30-pixel toolbar leave 400 x 280.
TEST(ViewTransform, ZoomToFitMakesRoomForFixedSizeNames) {
    using ondrava::PixelBox;
    struct Row {
        const char* name;
        double box[4]; // minX, minY, maxX, maxY
        std::vector<PixelBox> parts;
        double scale; // by hand
        bool tight;   // the box and names reach the margins on one axis
    };
    const Row rows[] = {
        // 1000 high and a name 16 pixels below its bottom: 1000 = (280 - 16) s.
        {"name under the bottom end", {0, 0, 100, 1000}, {{0, 0, 16, 16}}, 1000.0 / 264, true},
        // 1000 wide and a name 100 pixels past its right end: 1000 = (400 - 100) s.
        {"long name past the right end", {0, 0, 1000, 100}, {{1000, 50, 100, 16}}, 1000.0 / 300, true},
        // The plan's start name: the box holds it 8 + 1 units down as world units; 16 pixels are more.
        {"start name of a plan", {0, -9, 18, 1001}, {{2, 0, 16, 16}}, 1001.0 / 264, true},
        {"name inside the box", {0, 0, 1000, 400}, {{500, 200, 16, 16}}, 2.5, true},
        // No scale holds a name wider than the pane: it is left out.
        {"name wider than the pane", {0, 0, 1000, 400}, {{1000, 0, 500, 16}}, 2.5, true},
        {"name on a single point", {5, 5, 5, 5}, {{5, 5, 16, 16}}, ondrava::kSmallestScale, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ViewTransform view = View(420, 330, 30);
        view.ZoomToFit(row.box[0], row.box[1], row.box[2], row.box[3], row.parts);
        EXPECT_NEAR(view.s, row.scale, 1e-9 * row.scale);
        // Client extents of the box's corners and of each name that fits the pane.
        auto cx = [&](double x) { return (x - view.ox) / view.s - view.W; };
        auto cy = [&](double y) { return view.T - (y - view.oy) / view.s; };
        double left = cx(row.box[0]), right = cx(row.box[2]), top = cy(row.box[3]), bottom = cy(row.box[1]);
        for (const PixelBox& part : row.parts) {
            if (part.right >= 400) continue;
            left = std::min(left, cx(part.x));
            right = std::max(right, cx(part.x) + part.right);
            top = std::min(top, cy(part.y));
            bottom = std::max(bottom, cy(part.y) + part.down);
        }
        EXPECT_GE(left, 10 - 1e-6);
        EXPECT_LE(right, 410 + 1e-6);
        EXPECT_GE(top, 40 - 1e-6);
        EXPECT_LE(bottom, 320 + 1e-6);
        // Centred both ways.
        EXPECT_NEAR(left - 10, 410 - right, 1e-6);
        EXPECT_NEAR(top - 40, 320 - bottom, 1e-6);
        if (row.tight) {
            EXPECT_TRUE(std::fabs(left - 10) < 1e-6 || std::fabs(top - 40) < 1e-6);
        }
    }
}

// Where a fixed-size text is drawn: its top-left corner half its height above its point, a byte a
// character width wide; none for what is not drawn.
TEST(ViewTransform, FixedTextBoxes) {
    struct Row {
        const char* name;
        const char* text;
        int fixed;
        int hidden;
        float height;
        float charWidth;
        bool drawn;
        double y, right, down; // of the box, when drawn (x stays 10)
    };
    const Row rows[] = {
        {"point name", "QD", 1, 0, 16, 8, true, 20 + 8, 16, 16},
        {"no character width: half the height", "ABC", 1, 0, 12, 0, true, 20 + 6, 18, 12},
        {"odd height: the offset is whole", "A", 1, 0, 7, 4, true, 20 + 3, 4, 7},
        {"scaled text", "K1", 0, 0, 16, 8, false, 0, 0, 0},
        {"hidden", "QD", 1, 1, 16, 8, false, 0, 0, 0},
        {"below 6 pixels", "QD", 1, 0, 5, 3, false, 0, 0, 0},
        {"empty", "", 1, 0, 16, 8, false, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CGraphData list;
        CGraphData::CGraphText* text =
            list.AddText(0, 1, 3, row.height, row.charWidth, row.text, row.fixed, 10, 20, 0);
        ASSERT_NE(text, nullptr);
        text->hidden = row.hidden;
        const std::optional<ondrava::PixelBox> box = ondrava::FixedTextBox(*text);
        ASSERT_EQ(box.has_value(), row.drawn);
        if (!box) continue;
        EXPECT_EQ(box->x, 10);
        EXPECT_EQ(box->y, row.y);
        EXPECT_EQ(box->right, row.right);
        EXPECT_EQ(box->down, row.down);
    }
}

TEST(ViewTransform, TinyPanesGiveAFiniteScale) {
    // 0 x 0 and 15 x 15 under a 26-pixel toolbar, and the pane whose divisors are exactly 0.
    const int sizes[][2] = {{0, 0}, {15, 15}, {20, 46}};
    for (const auto& size : sizes) {
        ViewTransform view = View(size[0], size[1], 26);
        view.ZoomToRect(0, -1, 0, 1);             // the empty drawing's box
        EXPECT_DOUBLE_EQ(view.s, 2.0) << size[0]; // divisors of at least one pixel
        EXPECT_TRUE(std::isfinite(view.ox) && std::isfinite(view.oy));
        EXPECT_TRUE(view.ZoomAt(1.2, size[0], size[1]));
        EXPECT_TRUE(std::isfinite(view.ox) && std::isfinite(view.oy));
    }
}

TEST(ViewTransform, ZoomAtKeepsThePointAndRefusesTooSmallAScale) {
    ViewTransform view = View(400, 300, 30);
    view.s = 0.5;
    view.ox = 1000;
    view.oy = 2000;
    const double x = view.ClientToWorldX(123), y = view.ClientToWorldY(77);
    ASSERT_TRUE(view.ZoomAt(1 / 1.2, 123, 77));
    EXPECT_NEAR(view.ClientToWorldX(123), x, view.s);
    EXPECT_NEAR(view.ClientToWorldY(77), y, view.s);
    ASSERT_TRUE(view.ZoomAt(0.05, 123, 77)); // below 0.1: counts as 1
    EXPECT_DOUBLE_EQ(view.s, 0.5 / 1.2);
    view.s = 0.0005;
    const double ox = view.ox;
    EXPECT_FALSE(view.ZoomAt(1 / 1.2, 0, 0));
    EXPECT_EQ(view.s, 0.0005);
    EXPECT_EQ(view.ox, ox);
}

TEST(ViewTransform, PixelsClampInsteadOfOverflowing) {
    ViewTransform view = View(100, 100, 20);
    view.s = 1e-3;
    EXPECT_EQ(view.PixelX(1e300), INT_MAX);
    EXPECT_EQ(view.PixelX(-1e300), INT_MIN);
    EXPECT_EQ(view.PixelX(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(view.PixelX(0.0025), 2); // truncation toward zero
    EXPECT_EQ(view.PixelX(-0.0025), -2);
    EXPECT_EQ(view.PixelY(0.0025), 98);
    EXPECT_EQ(ondrava::ScaleDenominator(2.5), 2500);
}

TEST(ViewTransform, ReadoutTexts) {
    ViewTransform view = View(400, 300, 30);
    view.s = 2;
    view.oy = 1000 - (30 - 100) * 2.0; // client row 100 shows y = 1000
    EXPECT_EQ(ondrava::ReadoutNorthText(view.ReadoutNorth(100, 2, 10)), "X=    100.0000");
    EXPECT_EQ(ondrava::ReadoutNorthText(view.ReadoutNorth(100, 3, 10)), "X=   1000.0000");
    EXPECT_EQ(ondrava::ReadoutNorthText(view.ReadoutNorth(100, 2, 0)), "X=   1000.0000");
    EXPECT_EQ(ondrava::ReadoutEastText(-12.34567), "Y=    -12.3457");
}

TEST(ViewTransform, SegmentsClipToTheRectangle) {
    double x0 = -10, y0 = 5, x1 = 30, y1 = 5;
    ASSERT_TRUE(ondrava::ClipSegment(x0, y0, x1, y1, 0, 0, 20, 10));
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(x1, 20);
    EXPECT_EQ(y0, 5);
    x0 = -10, y0 = -10, x1 = -1, y1 = 30;
    EXPECT_FALSE(ondrava::ClipSegment(x0, y0, x1, y1, 0, 0, 20, 10));
    x0 = -1e300, y0 = 0, x1 = 1e300, y1 = 10;
    ASSERT_TRUE(ondrava::ClipSegment(x0, y0, x1, y1, 0, 0, 20, 10));
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(x1, 20);
}

TEST(ViewTransform, ArcsAreSteppedOnlyWhereTheyShow) {
    // The unit circle against the window x >= 0.5: visible from -60° to 60°.
    const ondrava::WorldWindow right{0.5, -2, 2, 2};
    auto visible = ondrava::VisibleArcIntervals(0, 0, 1, 0, 2 * kPi, right);
    ASSERT_EQ(visible.size(), 2u);
    EXPECT_NEAR(visible[0].first, 0, 1e-12);
    EXPECT_NEAR(visible[0].second, kPi / 3, 1e-12);
    EXPECT_NEAR(visible[1].first, 5 * kPi / 3, 1e-12);
    EXPECT_NEAR(visible[1].second, 2 * kPi, 1e-12);
    // Started at 300°, the same part is one piece.
    visible = ondrava::VisibleArcIntervals(0, 0, 1, 5 * kPi / 3 - 0.1, 5 * kPi / 3 - 0.1 + 2 * kPi, right);
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_NEAR(visible[0].first, 5 * kPi / 3, 1e-12);
    EXPECT_NEAR(visible[0].second, 7 * kPi / 3, 1e-12);
    // A window inside the circle sees none of it; a circle inside the window all; a damaged sweep
    // at most one turn.
    EXPECT_TRUE(ondrava::VisibleArcIntervals(0, 0, 10, 0, 6, {-1, -1, 1, 1}).empty());
    visible = ondrava::VisibleArcIntervals(0, 0, 1, 1, 1e9, {-5, -5, 5, 5});
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_NEAR(visible[0].second - visible[0].first, 2 * kPi, 1e-12);
}

} // namespace
