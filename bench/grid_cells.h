#pragma once
// The grid the grid benchmarks fill, and the cells they write, as a page filler writes them: centred
// single-line text set with its format in one call.

#include "bench/offscreen_setup.h"
#include "platform/number_text.h"
#include "platform/ui/grid_ctrl.h"

#include <QApplication>

namespace ondrava::bench {

// The grid control shown offscreen, with its application, made once for the program.
struct GridSetup {
    QApplication* app = StartOffscreenApplication();
    CGridCtrl* grid = new CGridCtrl;

    GridSetup() { ShowOffscreen(*grid); }
    ~GridSetup() {
        delete grid;
        delete app;
    }
    GridSetup(const GridSetup&) = delete;
    GridSetup& operator=(const GridSetup&) = delete;
};

inline CGridCtrl& Grid() {
    return *SetUpOnce<GridSetup>().grid;
}

constexpr unsigned kCellFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;

inline void WriteCell(CGridCtrl& grid, int row, int col, const QString& text) {
    GV_ITEM cell;
    cell.mask = GV_ITEM::kText | GV_ITEM::kFormat;
    cell.row = row;
    cell.col = col;
    cell.format = kCellFormat;
    cell.text = text;
    grid.SetItem(cell);
}

inline void WriteHeaderCell(CGridCtrl& grid, int col) {
    WriteCell(grid, 0, col, QString::fromLatin1(FormatC("col %d", col)));
}

// A number of record `record` as the fillers format coordinates, different in every cell.
inline void WriteNumberCell(CGridCtrl& grid, int row, int col, int record) {
    WriteCell(grid, row, col, QString::fromLatin1(FormatC("%10.4f", 1000.0 * col + record * 0.0125)));
}

} // namespace ondrava::bench
