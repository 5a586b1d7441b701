// Filling a page of the data grid view as its fillers do: the grid emptied and sized through the
// view (SetGridSize), then 100,000 rows of 12 columns appended through the view's row factory
// (InsertGridRow, on the element page, whose rows carry computed cells, a combo cell and a preset
// text), each given its record index and eleven numbers formatted "%10.4f" with the page's text
// format; focus on the first data row; redraw on and one paint, with the view shown offscreen at
// 1280 x 800. Goal: at most 1 s.
//
// The direction results of the adjusted 1000-unknown traverse (bench/plane_traverse.h) as the page
// dispatch fills them, against the same cells (and combined station cells) filled with fixed text:
// the results' own work is the engine's lookups, its cofactors and the angle texts. Goal: at most
// 200 ms, within 3 times the fixed text.

#include "bench/grid_cells.h"
#include "bench/grid_view_setup.h"
#include "bench/plane_traverse.h"
#include "views/grid_text.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 100'000;
constexpr int kColumns = 12;

// The view (one for the program, as its application is) on a document whose control network holds
// the adjusted traverse. Each benchmark chooses its page.
struct PageSetup : ondrava::bench::GridViewSetup {
    PageSetup()
        : GridViewSetup([](COndravaPcDoc& doc) {
              doc.m_planeNet.PlaneEngine() = ondrava::bench::Traverse();
              doc.m_planeNet.PlaneEngine().Adjust();
          }) {}
};

COndravaPcView& OnPage(int page) {
    COndravaPcView& view = *ondrava::bench::SetUpOnce<PageSetup>().view;
    view.GetDocument()->m_nDataKind = page;
    return view;
}

// The element page, whose rows carry every kind of cell.
COndravaPcView& View() {
    return OnPage(DK_ELEMENT_LINE);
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

COndravaPcView& DirectionView() {
    return OnPage(DK_NET_DIRECTION_RESULTS);
}

void BM_DirectionResultsOfTraverse(benchmark::State& state) {
    COndravaPcView& view = DirectionView();
    for (auto _ : state) {
        view.OnUpdate(nullptr, 0);
        view.repaint();
    }
    if (view.GetDocument()->m_planeNet.PlaneEngine().IsAdjusted() != 1) state.SkipWithError("not adjusted");
    state.counters["rows"] = view.Grid()->GetRowCount();
}
BENCHMARK(BM_DirectionResultsOfTraverse)->Unit(benchmark::kMillisecond);

// The same cells as the direction results, fixed text, through the same grid calls.
void BM_DirectionResultsFixedText(benchmark::State& state) {
    COndravaPcView& view = DirectionView();
    const CPlaneAdjust& engine = view.GetDocument()->m_planeNet.PlaneEngine();
    const QString text = QStringLiteral("123°45′06.7″");
    for (auto _ : state) {
        CGridCtrl& grid = *view.Grid();
        grid.SetRedraw(false);
        grid.DeleteAllItems();
        grid.SetFixedRowCount(1);
        grid.SetFixedColumnCount(0);
        if (view.SetGridSize(1, 7) == 0) return;
        for (int c = 0; c < 7; ++c)
            ondrava::SetCellText(grid, 0, c, text);
        for (int h = 0; h < engine.SetCount(); ++h) {
            const int first = grid.GetRowCount();
            for (int i = engine.SetStart(h); i < engine.SetStart(h + 1); ++i) {
                const int row = view.InsertGridRow(-1);
                if (row < 0) return;
                for (int c = 0; c < 7; ++c)
                    ondrava::SetCellText(grid, row, c, text);
            }
            if (grid.GetRowCount() - first > 1) grid.SetCellCombine(first, 0, grid.GetRowCount() - first, 1);
        }
        grid.SetRedraw(true);
        view.repaint();
    }
    state.counters["rows"] = view.Grid()->GetRowCount();
}
BENCHMARK(BM_DirectionResultsFixedText)->Unit(benchmark::kMillisecond);

} // namespace
