// Filling the grid control as a page filler does: redraw off, emptied, sized to the header row and
// 12 columns, then 100,000 rows appended one by one, each given item data -1 in every column, its
// row number, eleven numbers formatted "%10.4f" with the page's text format and a read-only grey
// last column; focus and selection on the first data row; redraw on and one paint, with the grid
// shown offscreen at 1280 x 800. Goal: at most 1 s, and within 2 times the preformatted fill.

#include "bench/grid_cells.h"
#include "bench/offscreen_setup.h"
#include "platform/number_text.h"
#include "platform/ui/grid_ctrl.h"

#include <benchmark/benchmark.h>

namespace {

using ondrava::bench::Grid;

constexpr int kRows = 100'000;
constexpr int kColumns = 12;

void FillPage(CGridCtrl& grid, int rows) {
    grid.SetRedraw(false);
    grid.DeleteAllItems();
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    // Sized to the header row and the page's columns.
    grid.SetRowCount(1);
    grid.SetColumnCount(kColumns);
    grid.SetRowHeight(0, 24);
    for (int c = 0; c < kColumns; ++c) {
        grid.SetColumnWidth(c, c == 0 ? 30 : 100);
        ondrava::bench::WriteHeaderCell(grid, c);
    }
    const QColor grey(150, 150, 150);
    for (int i = 0; i < rows; ++i) {
        // The row factory: a new row, height 24, item data -1 everywhere, its row number.
        const int row = grid.InsertRow(-1);
        if (row < 0) return;
        grid.SetRowHeight(row, 24);
        for (int c = 0; c < kColumns; ++c)
            grid.SetItemData(row, c, -1);
        grid.SetItemText(row, 0, QString::fromLatin1(ondrava::FormatC("%d", row)));
        // The filler: the record's index and its values.
        grid.SetItemData(row, 0, i);
        for (int c = 1; c < kColumns; ++c) {
            ondrava::bench::WriteNumberCell(grid, row, c, i);
        }
        grid.SetItemState(row, kColumns - 1, GridState::kReadOnly);
        grid.SetItemBkColour(row, kColumns - 1, grey);
    }
    grid.SetFocusCell(1, 1);
    grid.SetItemState(1, 1, grid.GetItemState(1, 1) | GridState::kSelected);
    grid.SetRedraw(true);
    grid.repaint();
}

void BM_FillHundredThousandRows(benchmark::State& state) {
    CGridCtrl& grid = Grid();
    for (auto _ : state)
        FillPage(grid, kRows);
    state.counters["rows"] = grid.GetRowCount();
}
BENCHMARK(BM_FillHundredThousandRows)->Unit(benchmark::kMillisecond);

// What the fill costs without the number formatting: the grid's own share.
void BM_FillHundredThousandRowsPreformatted(benchmark::State& state) {
    CGridCtrl& grid = Grid();
    const QString text = QStringLiteral("  1234.5678");
    for (auto _ : state) {
        grid.SetRedraw(false);
        grid.DeleteAllItems();
        grid.SetFixedRowCount(1);
        grid.SetFixedColumnCount(1);
        grid.SetColumnCount(kColumns);
        for (int i = 0; i < kRows; ++i) {
            const int row = grid.InsertRow(-1);
            for (int c = 0; c < kColumns; ++c) {
                grid.SetItemData(row, c, -1);
                // A copy that owns its characters, as a formatted number would.
                grid.SetItemText(row, c, QString(text.constData(), text.size()));
                grid.SetItemFormat(row, c, ondrava::bench::kCellFormat);
            }
        }
        grid.SetRedraw(true);
        grid.repaint();
    }
}
BENCHMARK(BM_FillHundredThousandRowsPreformatted)->Unit(benchmark::kMillisecond);

// One row inserted in the middle of the filled page with redraw on, as the insert-row command does.
void BM_InsertRowIntoFullPage(benchmark::State& state) {
    CGridCtrl& grid = Grid();
    FillPage(grid, kRows);
    for (auto _ : state) {
        const int row = grid.InsertRow(kRows / 2);
        grid.SetItemText(row, 1, QStringLiteral("new"));
        state.PauseTiming();
        grid.DeleteRow(row);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertRowIntoFullPage)->Unit(benchmark::kMicrosecond);

} // namespace
