#include "drawing/view_transform.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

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
