// The progress bar's picture: done part, rest and the percentage in the middle.

#include "platform/ui/my_pro_ctrl.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// Draws the bar into an image of its own size, so image coordinates are widget coordinates and the
// bar never has to be shown. The fill comes first because a new QImage holds uninitialised pixels.
QImage Picture(CMyProCtrl& bar) {
    QImage image(bar.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    bar.render(&image);
    return image;
}

TEST(CMyProCtrl, SplitsAtThePositionWithThePercentageCentred) {
    CMyProCtrl bar;
    bar.resize(200, 24);
    bar.setRange(0, 100);
    bar.setValue(50);
    QImage image = Picture(bar);
    // Top row: away from the text.
    EXPECT_EQ(image.pixelColor(50, 0), QColor(0, 50, 255));
    // Half of 200 pixels puts the boundary at x = 100: 99 is the last done pixel, 100 the first of
    // the rest.
    EXPECT_EQ(image.pixelColor(99, 0), QColor(0, 50, 255));
    EXPECT_EQ(image.pixelColor(100, 0), QColor(192, 192, 192));
    EXPECT_EQ(image.pixelColor(150, 0), QColor(192, 192, 192));
    EXPECT_EQ(image.pixelColor(50, 12), QColor(0, 50, 255));
    EXPECT_EQ(image.pixelColor(150, 12), QColor(192, 192, 192));

    // "50%" in red, around the middle and nowhere near the ends.
    int left = 200, right = -1;
    // Finds the text by colour: both bar colours have red below 200, so neither counts. If nothing
    // matches, right stays at -1, below left, and the assertion after the loop stops the test.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).green() < 100) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, left);
    EXPECT_LE(std::abs((left + right) / 2 - 100), 3);
    EXPECT_GT(left, 60);
    EXPECT_LT(right, 140);
}

TEST(CMyProCtrl, OwnersColoursAreUsed) {
    CMyProCtrl bar;
    bar.m_doneColor = QColor(10, 200, 10);
    bar.m_restColor = QColor(20, 20, 20);
    bar.resize(100, 20);
    bar.setValue(30);
    QImage image = Picture(bar);
    EXPECT_EQ(image.pixelColor(10, 0), QColor(10, 200, 10));
    EXPECT_EQ(image.pixelColor(90, 0), QColor(20, 20, 20));
}

TEST(CMyProCtrl, BoundaryIsTheShareOfTheRangeTruncated) {
    struct Case {
        int position, lower, upper, width, x;
    };
    // The lower bound shifts both position and range: 100 in 50-150 is 50 of 100 steps, so 100 of
    // 200 pixels. Fractions are dropped, not rounded: 66.67 gives 66.
    const Case cases[] = {
        {50, 0, 100, 200, 100},
        {1, 0, 3, 200, 66},    // 66.67
        {2, 0, 3, 200, 133},   // 133.33
        {100, 50, 150, 200, 100},
        {150, 50, 150, 200, 200},
        {50, 50, 150, 200, 0},
        {0, 0, 0, 200, 0},     // an empty range has no done part
        {100, 0, 100, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " of " << c.lower << "-" << c.upper);
        EXPECT_EQ(CMyProCtrl::DoneWidth(c.position, c.lower, c.upper, c.width), c.x);
    }

    // The painted bar must agree with the table, including the lower bound that is not zero.
    CMyProCtrl bar;
    bar.resize(200, 20);
    bar.setRange(50, 150);
    bar.setValue(100);
    EXPECT_EQ(Picture(bar).pixelColor(99, 0), QColor(0, 50, 255));
    EXPECT_EQ(Picture(bar).pixelColor(100, 0), QColor(192, 192, 192));
    // With a done width of 0, even the first pixel has the rest colour.
    bar.setRange(0, 0);
    EXPECT_EQ(Picture(bar).pixelColor(0, 0), QColor(192, 192, 192));
}

} // namespace
