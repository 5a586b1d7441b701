// The grid's printing: how rows are split into pages (a table worked by hand), and what a page shows
// when drawn on an image: the fixed rows on every page, a merged cell as one face, every column
// within the page width.

#include "platform/ui/grid_ctrl.h"
#include "platform/ui/grid_print.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct PaginationCase {
    const char* name;
    std::vector<int> heights;
    int fixedRows;
    double pageHeight;
    std::vector<int> joined; // rows that belong to one merged cell with the next row
    std::vector<GridPageRows> pages;
};

TEST(GridPagination, RowsGoWholeOntoPagesUnderTheFixedRows) {
    const PaginationCase cases[] = {
        {"all on one page", {10, 10, 10, 10, 10}, 1, 100, {}, {{1, 4}}},
        {"no body rows: the header alone", {10}, 1, 100, {}, {{1, 0}}},
        {"no rows at all", {}, 0, 100, {}, {{0, -1}}},
        {"pages filled exactly, a header each", {10, 10, 10, 10, 10, 10, 10}, 1, 40, {}, {{1, 3}, {4, 6}}},
        {"a row that does not fit goes on", {10, 20, 20, 20}, 1, 50, {}, {{1, 2}, {3, 3}}},
        {"two fixed rows", {10, 10, 10, 10, 10, 10, 10}, 2, 40, {}, {{2, 3}, {4, 5}, {6, 6}}},
        {"no fixed rows", {10, 10, 10}, 0, 20, {}, {{0, 1}, {2, 2}}},
        {"a merged pair goes on whole", {10, 10, 20, 10, 10}, 1, 40, {3}, {{1, 2}, {3, 4}}},
        {"a merged run that fits stays", {10, 10, 10, 10, 10}, 1, 40, {2}, {{1, 3}, {4, 4}}},
        {"a run taller than a page: by rows", {10, 10, 10, 10, 10, 10}, 1, 40, {2, 3, 4}, {{1, 3}, {4, 5}}},
        {"a row taller than a page alone", {10, 10, 50, 10}, 1, 40, {}, {{1, 1}, {2, 2}, {3, 3}}},
        {"fixed rows taller than the page", {50, 10, 10}, 1, 40, {}, {{1, 1}, {2, 2}}},
        {"rows of different heights", {5, 30, 5, 5, 20, 25}, 1, 45, {}, {{1, 3}, {4, 4}, {5, 5}}},
    };
    for (const PaginationCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<bool> joinedToNext(c.heights.size(), false);
        for (int row : c.joined)
            joinedToNext[row] = true;
        EXPECT_EQ(PaginateGridRows(c.heights, c.fixedRows, c.pageHeight, joinedToNext), c.pages);
    }
}

// A page of a grid 800 grid pixels wide drawn on an image of 400 x 300: the grid is scaled to half.
class GridPrintPage : public ::testing::Test {
protected:
    static constexpr int kColumns = 8;   // 100 wide each
    static constexpr int kBodyRows = 30; // 24 high each
    static constexpr QRgb kHeader = 0xffff0000;
    static constexpr QRgb kMerged = 0xff0000ff;
    static constexpr QRgb kLastColumn = 0xff00ff00;

    void SetUp() override {
        grid.SetRowCount(1 + kBodyRows);
        grid.SetColumnCount(kColumns);
        grid.SetFixedRowCount(1);
        grid.SetFixedColumnCount(1);
        for (int c = 0; c < kColumns; ++c) {
            grid.SetColumnWidth(c, 100);
            grid.SetItemBkColour(0, c, QColor::fromRgb(kHeader));
            for (int r = 1; r <= kBodyRows; ++r)
                grid.SetItemText(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
        }
        for (int r = 1; r <= kBodyRows; ++r)
            grid.SetItemBkColour(r, kColumns - 1, QColor::fromRgb(kLastColumn));
        grid.SetRowHeight(0, 24);
        // Rows 27 and 28 merged across columns 2 and 3.
        grid.SetItemBkColour(27, 2, QColor::fromRgb(kMerged));
        grid.SetCellCombine(27, 2, 2, 2);
    }

    QImage Page(CGridPrint& print, int page) const {
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        print.OnPrint(painter, page);
        return image;
    }

    CGridCtrl grid;
};

TEST_F(GridPrintPage, EveryPageShowsTheHeaderAndEveryColumnAndAMergedCellWhole) {
    CGridPrint print(grid);
    // At the grid's own resolution the 800 columns are scaled to the page's 400.
    ASSERT_EQ(print.OnBeginPrinting(QSizeF(400, 300), grid.logicalDpiX()), 2);
    EXPECT_DOUBLE_EQ(print.Scale(), 0.5);
    // 600 grid pixels a page, 24 of them the header: 24 rows; rows 25 to 30 follow, the merged
    // rows 27 and 28 among them.
    EXPECT_EQ(print.Pages(), (std::vector<GridPageRows>{{1, 24}, {25, 30}}));
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        const QImage image = Page(print, page);
        // The header row (12 pixels high on paper) tops each page.
        EXPECT_EQ(image.pixel(25, 6), kHeader);
        EXPECT_EQ(image.pixel(375, 6), kHeader);
        // The last column lies within the page: x 350 to 400.
        EXPECT_EQ(image.pixel(390, 20), kLastColumn);
    }
    // Page 2: rows 25, 26, then 27 and 28 (y 36 to 60) with columns 2 and 3 (x 100 to 200) one blue
    // face, its texts at the left of their cells: no line between its columns or its rows.
    const QImage second = Page(print, 2);
    EXPECT_EQ(second.pixel(140, 40), kMerged);
    EXPECT_EQ(second.pixel(150, 48), kMerged);
    EXPECT_EQ(second.pixel(190, 58), kMerged);
    // Without the merge, the grid line between columns 2 and 3 shows.
    grid.SetCellCombine(27, 2, 1, 1);
    const QImage unmerged = Page(print, 2);
    EXPECT_NE(unmerged.pixel(150, 48), kMerged);
    print.OnEndPrinting();
    EXPECT_EQ(print.PageCount(), 0);
}

TEST_F(GridPrintPage, ANarrowGridKeepsItsSizeOnPaper) {
    grid.SetColumnCount(2);
    CGridPrint print(grid);
    // Twice the grid's resolution: one grid pixel is two on paper; 300 / 2 = 150 grid pixels a page,
    // the header and five rows.
    EXPECT_EQ(print.OnBeginPrinting(QSizeF(400, 300), 2.0 * grid.logicalDpiX()), 6);
    EXPECT_DOUBLE_EQ(print.Scale(), 2.0);
    EXPECT_EQ(print.Pages().front(), (GridPageRows{1, 5}));
}

TEST(GridPrintEmpty, AGridWithoutCellsPrintsOneBlankPage) {
    CGridCtrl empty;
    CGridPrint print(empty);
    ASSERT_EQ(print.OnBeginPrinting(QSizeF(400, 300), empty.logicalDpiX()), 1);
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    print.OnPrint(painter, 1);
    painter.end();
    EXPECT_EQ(image.pixel(200, 150), QColor(Qt::white).rgb());
}

} // namespace
