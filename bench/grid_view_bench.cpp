// Filling a page of the data grid view as its fillers do: the grid emptied and sized through the
// view (SetGridSize), then 100,000 rows of 12 columns appended through the view's row factory
// (InsertGridRow, on the element page, whose rows carry computed cells, a combo cell and a preset
// text), each given its record index and eleven numbers formatted "%10.4f" with the page's text
// format; focus on the first data row; redraw on and one paint, with the view shown offscreen at
// 1280 x 800. Goal: at most 1 s, and within 2 times the same page filled with a fixed text.
//
// The direction results of the adjusted 1000-unknown traverse (bench/plane_traverse.h) as the page
// dispatch fills them, against the same cells (and combined station cells) filled with fixed text:
// the results' own work is the engine's lookups, its cofactors and the angle texts. Goal: at most
// 200 ms, within 3 times the fixed text. The same for the adjusted height differences of the 32 x 32
// levelling grid (bench/levelling_grid.h).

#include "bench/grid_cells.h"
#include "bench/grid_view_setup.h"
#include "bench/levelling_grid.h"
#include "bench/plane_traverse.h"
#include "document/data_kind.h"
#include "views/grid_text.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <cstdlib>
#include <filesystem>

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

// `writeNumber(grid, row, col, record)` writes the number cells.
template <typename WriteNumber> void FillPage(COndravaPcView& view, int rows, WriteNumber writeNumber) {
    view.GetDocument()->m_nDataKind = DK_ELEMENT_LINE;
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
            writeNumber(grid, row, c, i);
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
        FillPage(view, kRows, ondrava::bench::WriteNumberCell);
    state.counters["rows"] = view.Grid()->GetRowCount();
}
BENCHMARK(BM_FillPageOfHundredThousandRows)->Unit(benchmark::kMillisecond);

// The same page with a fixed text in the number cells: the view's and the grid's own share.
void BM_FillPageOfHundredThousandRowsPreformatted(benchmark::State& state) {
    COndravaPcView& view = View();
    const QString text = QStringLiteral("  1234.5678");
    auto writeFixed = [&text](CGridCtrl& grid, int row, int col, int) {
        // A copy that owns its characters, as a formatted number would.
        ondrava::bench::WriteCell(grid, row, col, QString(text.constData(), text.size()));
    };
    for (auto _ : state)
        FillPage(view, kRows, writeFixed);
    state.counters["rows"] = view.Grid()->GetRowCount();
}
BENCHMARK(BM_FillPageOfHundredThousandRowsPreformatted)->Unit(benchmark::kMillisecond);

// ---- Levelling: the height differences of the 32 x 32 levelling grid ----
// The levelling network's page of adjusted height differences (DK_LEVEL_HEIGHT_RESULTS) for the
// adjustment benchmark's grid (1024 points, 1984 height differences, adjusted), chosen as a tree
// chooses it (DataKind, then the view's update), against the same 1984 x 7 cells written with fixed
// texts through the same row factory and the same grid steps. Goal: at most 200 ms, and within 3x of
// the fixed texts.

constexpr int kLevellingSide = 32;

// The program's one view, its document given a route (the view updates only for a project with
// one) and the adjusted levelling grid, once.
ondrava::bench::GridViewSetup& LevellingGridView() {
    ondrava::bench::GridViewSetup& s = ondrava::bench::SetUpOnce<PageSetup>();
    [[maybe_unused]] static const bool prepared = [&s] {
        const std::filesystem::path data = std::filesystem::temp_directory_path() / "ondrava_grid_view_bench";
        setenv("ONDRAVA_DATA_DIR", data.c_str(), 1);
        s.doc->OnNewDocument();
        s.doc->m_levelNet.Engine() = ondrava::bench::LevellingGrid(kLevellingSide);
        return s.doc->m_levelNet.Engine().Adjust() == 1;
    }();
    return s;
}

void BM_LevellingHeightResults(benchmark::State& state) {
    ondrava::bench::GridViewSetup& s = LevellingGridView();
    if (s.doc->m_levelNet.Engine().IsAdjusted() != 1) state.SkipWithError("not adjusted");
    for (auto _ : state) {
        s.doc->m_nDataKind = DK_LEVEL_HEIGHT_RESULTS;
        s.view->OnUpdate(nullptr, 0);
        QApplication::processEvents();
    }
    state.counters["rows"] = s.view->Grid()->GetRowCount() - 1;
}
BENCHMARK(BM_LevellingHeightResults)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7);

void BM_LevellingFixedTexts(benchmark::State& state) {
    ondrava::bench::GridViewSetup& s = LevellingGridView();
    COndravaPcView& view = *s.view;
    CGridCtrl& grid = *view.Grid();
    const int rows = s.doc->m_levelNet.Engine().ObservationCount();
    const QStringList texts = {QStringLiteral("R10C11"),   QStringLiteral("R10C12"),
                               QStringLiteral("    0.50"), QStringLiteral(" -0.3857"),
                               QStringLiteral(" -1.23"),   QStringLiteral(" -0.3869"),
                               QStringLiteral("  0.78")};
    for (auto _ : state) {
        s.doc->m_nDataKind = DK_LEVEL_HEIGHT_RESULTS;
        grid.SetRedraw(false);
        grid.DeleteAllItems();
        grid.SetEditable(true);
        grid.SetFixedRowCount(1);
        grid.SetFixedColumnCount(0);
        if (view.SetGridSize(1, 7) == 0) break;
        for (int c = 0; c < 7; ++c) {
            ondrava::SetCellText(grid, 0, c, texts[c]);
            grid.SetColumnWidth(c, 100);
        }
        for (int i = 0; i < rows; ++i) {
            const int row = view.InsertGridRow(-1);
            if (row < 0) break;
            grid.SetItemData(row, 0, i);
            for (int c = 0; c < 7; ++c)
                ondrava::SetCellText(grid, row, c, texts[c]);
        }
        grid.SetRowHeight(0, COndravaPcView::kRowHeight);
        grid.SetRedraw(true);
        view.update();
        QApplication::processEvents();
    }
    state.counters["rows"] = grid.GetRowCount() - 1;
}
BENCHMARK(BM_LevellingFixedTexts)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7);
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
