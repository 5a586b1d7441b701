#pragma once
// The explanations of the input pages' cells shown in the hint strip under the grid: each family keeps
// a table of its pages' hints by page and column, read by one lookup (a hint may cover several pages
// and a run of columns). The structure and side-slope step rows, whose hints follow the row's type,
// keep theirs in code (bridge_structure_pages.cpp, slope_pages.cpp).

#include <QString>

#include <span>

namespace ondrava {

// One hint of a page for the columns first to last, on rows from minRow down.
struct CellHintRow {
    int page;
    int firstCol;
    int lastCol;
    int minRow;
    const char* text;
    // Pages that share the hint: page down to lastPage (0: page alone).
    int lastPage = 0;

    bool Covers(int dataKind, int row, int col) const {
        const bool onPage = dataKind == page || (lastPage != 0 && dataKind <= page && dataKind >= lastPage);
        return onPage && col >= firstCol && col <= lastCol && row >= minRow;
    }
};

// "and later" columns run to the end of the page.
inline constexpr int kLastColumn = 999;

// The first hint of the table that covers the cell; empty when none does.
QString HintFromTable(std::span<const CellHintRow> hints, int dataKind, int row, int col);

} // namespace ondrava
