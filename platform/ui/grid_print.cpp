/*
 * Splits a grid's rows into pages and paints those pages through a QPainter. Pagination is plain
 * arithmetic on row heights. The layout step derives one scale for both directions, turns the page
 * height into grid pixels with it, and keeps the pages and column edges for the drawing step.
 * Drawing asks the grid again for row heights, texts, colours and merges, so the grid must stay
 * unchanged between layout and the last page.
 */
#include "platform/ui/grid_print.h"

#include "platform/ui/grid_ctrl.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace {

// The space between a cell's text and its left and right edges, in grid pixels.
constexpr double kTextMargin = 3.0;
// Grid lines on paper: darker than the screen's, which would vanish in print.
const QColor kPrintLineColour(96, 96, 96);
// In grid pixels, as the pen is scaled with everything else: at a scale of 6 the line is 3 device
// pixels wide.
constexpr double kPrintLineWidth = 0.5;

// Centre is tested before right and before bottom, so a format with both bits is centred. With no
// bit set the text goes left and top, as DT_LEFT and DT_TOP are zero.
Qt::Alignment CellAlignment(unsigned format) {
    Qt::Alignment alignment = (format & DT_CENTER)  ? Qt::AlignHCenter
                              : (format & DT_RIGHT) ? Qt::AlignRight
                                                    : Qt::AlignLeft;
    alignment |= (format & DT_VCENTER)  ? Qt::AlignVCenter
                 : (format & DT_BOTTOM) ? Qt::AlignBottom
                                        : Qt::AlignTop;
    return alignment;
}

} // namespace

// With five rows of 20, one of them fixed, and a page height of 70, the room is 50 and the pages
// are rows 1-2 and 3-4. If row 2 is joined to row 3, the pair no longer fits after row 1, and the
// pages become 1, 2-3 and 4.
std::vector<GridPageRows> PaginateGridRows(const std::vector<int>& rowHeights, int fixedRows,
                                           double pageHeight, const std::vector<bool>& joinedToNext) {
    const int rows = static_cast<int>(rowHeights.size());
    fixedRows = std::clamp(fixedRows, 0, rows);
    double room = pageHeight;
    // Fixed rows as tall as the page leave a room of zero or less; each body row with a height
    // then lands on a page of its own.
    for (int r = 0; r < fixedRows; ++r)
        room -= rowHeights[r];
    auto joined = [&](int r) { return r < static_cast<int>(joinedToNext.size()) && joinedToNext[r]; };

    std::vector<GridPageRows> pages;
    // The open page stays outside the list until newPage or the end of the function pushes it.
    GridPageRows page{fixedRows, fixedRows - 1};
    double used = 0.0;
    auto newPage = [&](int first) {
        pages.push_back(page);
        page = {first, first - 1};
        used = 0.0;
    };
    int r = fixedRows;
    while (r < rows) {
        int end = r;
        double block = rowHeights[r];
        while (end + 1 < rows && joined(end)) {
            ++end;
            block += rowHeights[end];
        }
        const bool pageEmpty = page.last < page.first;
        if (used + block <= room) {
            page.last = end;
            used += block;
        } else if (!pageEmpty && block <= room) {
            newPage(r);
            page.last = end;
            used = block;
        } else {
            // Too tall for any page: row by row, each page holding at least one.
            for (int i = r; i <= end; ++i) {
                // The run starts in the space left on the current page. The first test keeps an
                // empty page from being pushed when even one row is taller than the room.
                if (page.last >= page.first && used + rowHeights[i] > room) newPage(i);
                page.last = i;
                used += rowHeights[i];
            }
        }
        r = end + 1;
    }
    pages.push_back(page);
    return pages;
}

// Only a reference is kept, so the grid must outlive this object.
CGridPrint::CGridPrint(const CGridCtrl& grid) : grid_(grid) {}

int CGridPrint::OnBeginPrinting(const QSizeF& pageSize, double dotsPerInch) {
    const int rows = grid_.GetRowCount();
    const int columns = grid_.GetColumnCount();
    // The leading 0 makes column c reach from entry c to entry c + 1, and makes the last entry the
    // full width, also for a grid without columns.
    columnLeft_.assign(1, 0.0);
    for (int c = 0; c < columns; ++c)
        columnLeft_.push_back(columnLeft_.back() + grid_.GetColumnWidth(c));

    // The grid's size on its screen, scaled down to the page's width when it is wider.
    const int screenDpi = std::max(1, grid_.logicalDpiX());
    // A 96 dpi screen and a 600 dpi printer give 6.25, so a grid 1000 pixels wide takes 6250
    // device pixels; on a page of 4800 the scale drops to 4.8.
    scale_ = dotsPerInch > 0 ? dotsPerInch / screenDpi : 1.0;
    const double width = columnLeft_.back();
    if (width > 0 && width * scale_ > pageSize.width() && pageSize.width() > 0)
        scale_ = pageSize.width() / width;

    std::vector<int> heights(rows);
    for (int r = 0; r < rows; ++r)
        heights[r] = grid_.GetRowHeight(r);
    // An entry joins a row to the next one, so the last row of a range is not marked: a range at
    // row 4 spanning 3 rows marks rows 4 and 5. Ranges that start in the fixed rows join nothing.
    const int fixedRows = std::min(grid_.GetFixedRowCount(), rows);
    std::vector<bool> joined(rows, false);
    for (const CGridModel::Merge& merge : grid_.GetMergedRanges())
        if (merge.row >= fixedRows)
            for (int r = merge.row; r < merge.row + merge.rowSpan - 1 && r < rows; ++r)
                joined[r] = true;
    // Row heights are in grid pixels, so the page height is brought to the same unit: 6000 device
    // pixels at a scale of 4.8 hold 1250.
    pages_ = PaginateGridRows(heights, fixedRows, pageSize.height() / scale_, joined);
    return PageCount();
}

// PageCount() is 0 from here until the next layout, so OnPrint draws nothing.
void CGridPrint::OnEndPrinting() {
    pages_.clear();
    columnLeft_.clear();
}

void CGridPrint::OnPrint(QPainter& painter, int page) const {
    // Before a layout there are no pages, so this also keeps the empty column edges from being
    // read.
    if (page < 1 || page > PageCount()) return;
    const GridPageRows& body = pages_[page - 1];
    const int columns = static_cast<int>(columnLeft_.size()) - 1;
    const int fixedRows = std::min(grid_.GetFixedRowCount(), grid_.GetRowCount());
    const int fixedColumns = grid_.GetFixedColumnCount();

    // The rows of the page: the fixed ones, then its body rows; their tops in grid pixels.
    std::vector<int> shown;
    std::vector<double> top;
    double y = 0.0;
    auto show = [&](int r) {
        shown.push_back(r);
        top.push_back(y);
        y += grid_.GetRowHeight(r);
    };
    for (int r = 0; r < fixedRows; ++r)
        show(r);
    for (int r = body.first; r <= body.last; ++r)
        show(r);
    const int count = static_cast<int>(shown.size());
    // Turns a grid row into its place on this page, or -1 when it is not here. With one fixed row
    // and body rows 11 to 20, row 11 gives 1, row 20 gives 10 and row 5 gives -1.
    auto shownIndex = [&](int r) {
        if (r < fixedRows) return r;
        return r >= body.first && r <= body.last ? fixedRows + r - body.first : -1;
    };
    auto cellRect = [&](int i, int c) {
        return QRectF(columnLeft_[c], top[i], columnLeft_[c + 1] - columnLeft_[c],
                      grid_.GetRowHeight(shown[i]));
    };

    const QColor fixedFace = grid_.palette().button().color();
    const QColor bodyFace = grid_.GetTextBkColor().isValid() ? grid_.GetTextBkColor() : QColor(Qt::white);
    auto background = [&](int r, int c) {
        const QColor own = grid_.GetItemBkColour(r, c);
        if (own.isValid()) return own;
        return r < fixedRows || c < fixedColumns ? fixedFace : bodyFace;
    };

    painter.save();
    painter.scale(scale_, scale_);
    QFont font = grid_.font();
    // The size is fixed in pixels so that only the painter's scale enlarges it. A size in points
    // would be converted at the printer's resolution first and then scaled again.
    font.setPixelSize(std::max(1, QFontInfo(grid_.font()).pixelSize()));
    painter.setFont(font);
    const QFontMetricsF metrics(font, painter.device());
    const QPen linePen(kPrintLineColour, kPrintLineWidth);

    auto drawText = [&](int r, int c, const QRectF& rect, const QRectF& clip) {
        QString text = grid_.GetItemText(r, c);
        if (text.isEmpty()) return;
        const unsigned format = grid_.GetItemFormat(r, c);
        if (format & DT_SINGLELINE) {
            // A line break of CR and LF becomes a single space.
            text.replace(QLatin1Char('\n'), QLatin1Char(' '));
            text.remove(QLatin1Char('\r'));
        }
        const QRectF inner = rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
        if (format & DT_END_ELLIPSIS) text = metrics.elidedText(text, Qt::ElideRight, inner.width());
        painter.save();
        painter.setClipRect(clip);
        painter.setPen(Qt::black);
        painter.drawText(inner, static_cast<int>(CellAlignment(format)), text);
        painter.restore();
    };

    // The cells a merged range covers are drawn with their range.
    const std::vector<CGridModel::Merge>& merges = grid_.GetMergedRanges();
    // One entry for each cell on the page, row by row: the index of the merged range over it, or
    // -1. It stays empty when the grid has no merges.
    std::vector<int> coveredBy;
    if (!merges.empty()) {
        coveredBy.assign(static_cast<std::size_t>(count) * columns, -1);
        for (int k = 0; k < static_cast<int>(merges.size()); ++k) {
            const CGridModel::Merge& m = merges[k];
            for (int r = m.row; r < m.row + m.rowSpan; ++r) {
                const int i = shownIndex(r);
                if (i < 0) continue;
                for (int c = m.col; c < m.col + m.colSpan && c < columns; ++c)
                    coveredBy[static_cast<std::size_t>(i) * columns + c] = k;
            }
        }
    }

    for (int i = 0; i < count; ++i) {
        const int r = shown[i];
        for (int c = 0; c < columns; ++c) {
            if (!coveredBy.empty() && coveredBy[static_cast<std::size_t>(i) * columns + c] >= 0) continue;
            const QRectF rect = cellRect(i, c);
            painter.fillRect(rect, background(r, c));
            drawText(r, c, rect, rect);
            painter.setPen(linePen);
            painter.drawRect(rect);
        }
    }

    for (const CGridModel::Merge& m : merges) {
        // The part of the range on this page: its rows are consecutive here.
        int firstShown = -1;
        int lastShown = -1;
        for (int r = m.row; r < m.row + m.rowSpan; ++r) {
            const int i = shownIndex(r);
            if (i < 0) continue;
            if (firstShown < 0) firstShown = i;
            lastShown = i;
        }
        const int lastColumn = std::min(m.col + m.colSpan, columns) - 1;
        if (firstShown < 0 || lastColumn < m.col) continue;
        // A range split between pages gets a face and a frame on each of them, in the colour of
        // its first cell even where that cell is on another page.
        const QRectF face(
            QPointF(columnLeft_[m.col], top[firstShown]),
            QPointF(columnLeft_[lastColumn + 1], top[lastShown] + grid_.GetRowHeight(shown[lastShown])));
        painter.fillRect(face, background(m.row, m.col));
        for (int i = firstShown; i <= lastShown; ++i) {
            for (int c = m.col; c <= lastColumn; ++c) {
                const QRectF rect = cellRect(i, c);
                const QColor own = grid_.GetItemBkColour(shown[i], c);
                // The first cell's colour already fills the face; the other cells paint over it
                // only where they have a colour of their own.
                if ((shown[i] != m.row || c != m.col) && own.isValid()) painter.fillRect(rect, own);
                // The text is laid out in its own cell but clipped only at the edge of the range.
                drawText(shown[i], c, rect, face);
            }
        }
        // The frame comes last, as the fills above would cover it.
        painter.setPen(linePen);
        painter.drawRect(face);
    }
    painter.restore();
}

bool PrintGrid(const CGridCtrl& grid, QPrinter& printer) {
    CGridPrint print(grid);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const int pages =
        print.OnBeginPrinting(printer.pageRect(QPrinter::DevicePixel).size(), printer.resolution());
    int from = 1;
    int to = pages;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        // With 5 pages, a range of 4 to 9 prints pages 4 and 5; a range that starts after page 5
        // draws none.
        from = std::max(1, printer.fromPage());
        to = std::min(pages, std::max(from, printer.toPage()));
    }
    for (int page = from; page <= to; ++page) {
        // Starting the painter has already opened the first sheet, so a new one is asked for only
        // before the later pages.
        if (page > from && !printer.newPage()) break;
        print.OnPrint(painter, page);
    }
    print.OnEndPrinting();
    return painter.end();
}
