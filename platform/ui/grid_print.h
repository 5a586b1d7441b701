#pragma once
// The grid control's own printing: the whole grid, every column, on as many pages as its rows need.
//
// The grid keeps its screen size on paper (one grid pixel is one pixel of the grid's screen), scaled
// down as a whole when its columns are wider than the page, so that a page shows every column. Every
// page repeats the fixed rows at its top; a row is never split between pages, and the rows of a
// merged cell stay on one page where they fit on one. A merged cell is drawn as one cell, its texts in
// their own rows and columns as on the screen. Cells keep their backgrounds and text formats; the
// selection and the focus are not printed.
//
// Use as the view's printing does: OnBeginPrinting lays the pages out for the page size, OnPrint draws
// one page, OnEndPrinting lets go of the layout. PrintGrid does all three on a printer.

#include <QSizeF>

#include <vector>

class CGridCtrl;
class QPainter;
class QPrinter;

// The body rows (those below the fixed rows) of one printed page, bounds included; a page without body
// rows has last = first - 1.
struct GridPageRows {
    int first = 0;
    int last = -1;
    friend bool operator==(const GridPageRows&, const GridPageRows&) = default;
};

// Splits the rows of a grid into pages. `rowHeights` holds every row, the first `fixedRows` of them
// the fixed rows that each page repeats above its body rows, within `pageHeight` (same unit). The body
// rows go in order; a page takes rows while they fit. A run of rows joined by `joinedToNext` (row r
// and row r + 1 belong to one merged cell; missing entries: not joined) starts a new page when it does
// not fit on this one but fits on an empty one; a run too tall for any page fills pages row by row.
// A row that does not fit on an empty page gets a page of its own. A grid without body rows prints
// one page of its fixed rows.
std::vector<GridPageRows> PaginateGridRows(const std::vector<int>& rowHeights, int fixedRows,
                                           double pageHeight, const std::vector<bool>& joinedToNext = {});

class CGridPrint {
public:
    explicit CGridPrint(const CGridCtrl& grid);

    // Lays the grid out on pages of `pageSize` device pixels at `dotsPerInch` (the painter's origin at
    // the page area's top-left). Returns the page count, at least 1.
    int OnBeginPrinting(const QSizeF& pageSize, double dotsPerInch);
    // Draws page `page` (1 to PageCount()); nothing for another page.
    void OnPrint(QPainter& painter, int page) const;
    void OnEndPrinting();

    int PageCount() const { return static_cast<int>(pages_.size()); }
    const std::vector<GridPageRows>& Pages() const { return pages_; }
    // Device pixels per grid pixel.
    double Scale() const { return scale_; }

private:
    const CGridCtrl& grid_;
    std::vector<GridPageRows> pages_;
    std::vector<double> columnLeft_; // grid pixels; one more entry than columns: the right edge
    double scale_ = 1.0;
};

// Prints every page of the grid on `printer` (only the pages of a page range chosen in its dialog).
// False when printing could not start.
bool PrintGrid(const CGridCtrl& grid, QPrinter& printer);
