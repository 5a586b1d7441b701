// The grid to a spreadsheet: a page of 100,000 rows of 12 columns (a header row, the row numbers and
// eleven numbers formatted "%10.4f") written into a workbook in the temporary folder, against the
// baseline of filling that page into the grid, as a page filler does, in the same program.
// Goal: the export within 3 times the fill.

#include "bench/grid_cells.h"
#include "bench/offscreen_setup.h"
#include "platform/number_text.h"
#include "platform/ui/grid_ctrl.h"
#include "views/grid_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

namespace {

using ondrava::bench::Grid;

constexpr int kRows = 100'000;
constexpr int kColumns = 12;

void FillPage(CGridCtrl& grid) {
    grid.SetRedraw(false);
    grid.DeleteAllItems();
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(1);
    grid.SetRowCount(1);
    grid.SetColumnCount(kColumns);
    for (int c = 0; c < kColumns; ++c)
        ondrava::bench::WriteHeaderCell(grid, c);
    for (int i = 0; i < kRows; ++i) {
        const int row = grid.InsertRow(-1);
        if (row < 0) return;
        for (int c = 0; c < kColumns; ++c)
            grid.SetItemData(row, c, -1);
        grid.SetItemText(row, 0, QString::fromLatin1(ondrava::FormatC("%d", row)));
        grid.SetItemData(row, 0, i);
        for (int c = 1; c < kColumns; ++c)
            ondrava::bench::WriteNumberCell(grid, row, c, i);
    }
    grid.SetRedraw(true);
    grid.repaint();
}

void BM_FillPage(benchmark::State& state) {
    CGridCtrl& grid = Grid();
    for (auto _ : state)
        FillPage(grid);
    state.counters["cells"] = static_cast<double>(grid.GetRowCount()) * grid.GetColumnCount();
}
BENCHMARK(BM_FillPage)->Unit(benchmark::kMillisecond);

void BM_ExportPage(benchmark::State& state) {
    CGridCtrl& grid = Grid();
    FillPage(grid);
    const QString path = QDir::tempPath() + QStringLiteral("/ondrava-export-bench.xlsx");
    for (auto _ : state)
        if (!ondrava::WriteGridWorkbook(grid, path)) state.SkipWithError("the workbook was not written");
    state.counters["cells"] = static_cast<double>(grid.GetRowCount()) * grid.GetColumnCount();
    state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
    QFile::remove(path);
}
BENCHMARK(BM_ExportPage)->Unit(benchmark::kMillisecond);

} // namespace
