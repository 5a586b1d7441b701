// Filling a page of the data grid view as its fillers do: the grid emptied and sized through the
// view (SetGridSize), then 100,000 rows of 12 columns appended through the view's row factory
// (InsertGridRow, on the element page, whose rows carry computed cells, a combo cell and a preset
// text), each given its record index and eleven numbers formatted "%10.4f" with the page's text
// format; focus on the first data row; redraw on and one paint, with the view shown offscreen at
// 1280 x 800. Goal: at most 1 s.

#include "bench/grid_cells.h"
#include "bench/grid_view_setup.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 100'000;
constexpr int kColumns = 12;

// The view on the element page, whose rows carry every kind of cell.
struct ElementPageSetup : ondrava::bench::GridViewSetup {
    ElementPageSetup() : GridViewSetup([](COndravaPcDoc& doc) { doc.m_nDataKind = DK_ELEMENT_LINE; }) {}
};

COndravaPcView& View() {
    return *ondrava::bench::SetUpOnce<ElementPageSetup>().view;
}

void FillPage(COndravaPcView& view, int rows) {
    CGridCtrl& grid = *view.Grid();
    grid.SetRedraw(false);
    grid.DeleteAllItems();
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    if (view.SetGridSize(1, kColumns) == 0) return;
    for (int c = 1; c < kColumns; ++c) {
        ondrava::bench::WriteHeaderCell(grid, c);
        grid.SetColumnWidth(c, 100);
    }
    for (int i = 0; i < rows; ++i) {
        const int row = view.InsertGridRow(-1);
        if (row < 0) return;
        grid.SetItemData(row, 0, i);
        for (int c = 1; c < kColumns; ++c) {
            if (c == 5) continue; // the element type keeps the factory's "直线"
            ondrava::bench::WriteNumberCell(grid, row, c, i);
        }
    }
    grid.SetColumnWidth(0, 32);
    grid.SetFocusCell(1, 1);
    grid.SetItemState(1, 1, grid.GetItemState(1, 1) | GridState::kSelected);
    grid.SetRedraw(true);
    view.repaint();
}

void BM_FillPageOfHundredThousandRows(benchmark::State& state) {
    COndravaPcView& view = View();
    for (auto _ : state)
        FillPage(view, kRows);
    state.counters["rows"] = view.Grid()->GetRowCount();
}
BENCHMARK(BM_FillPageOfHundredThousandRows)->Unit(benchmark::kMillisecond);

} // namespace
