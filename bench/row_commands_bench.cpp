// Pasting many rows into the data grid view, offscreen, against writing the same rows directly:
//  - 10,000 lines of grade points (chainage, elevation, radius) pasted into the blank row of the
//    profile page, every cell through the end of an edit, against the same rows each made with
//    AddPageRecord and written once by the row writer. Goal: within 2x.
//  - 2,000 lines of widths of 3 plates (station, transition, three widths) pasted into the widening
//    page, against the same rows made with AddPageRecord and written by the change-point writer,
//    each ending with the one sort and refill. Goal: within 2x (a sort or refill per row would be
//    quadratic).
// Each iteration starts from the empty page (not timed).

#include "bench/grid_view_setup.h"
#include "document/ondrava_pc_doc.h"
#include "model/route.h"
#include "platform/message_sink.h"
#include "platform/ui/clipboard.h"
#include "views/grid_clipboard.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kGradeLines = 10'000;
constexpr int kWidthLines = 2'000;

struct PasteSetup : ondrava::bench::GridViewSetup {
    PasteSetup()
        : GridViewSetup([](COndravaPcDoc& doc) {
              doc.OnNewDocument();
              CRoute* route = doc.m_project.GetCurrentRoute();
              TRANSECT_PLATE plate{};
              plate.FirstWidePlusPoint = plate.LastWidePlusPoint = -1;
              plate.FirstSuperElePoint = plate.LastSuperElePoint = -1;
              plate.Wide = 3.5f;
              for (std::int16_t side : {1, 1, 2}) {
                  plate.Direction = side;
                  route->AddRecord(RK_TRANSECTS, plate);
              }
              doc.m_bDrawing = 0;
          }) {
        ondrava::InstallClipboardHandler(ondrava::MemoryClipboard());
        ondrava::InstallMessageHandler([](const ondrava::MessageRequest& r) { return ondrava::CautiousAnswer(r.type); });
        for (int i = 0; i < kGradeLines; ++i)
            gradeLines.push_back({QString::number(10.0 * i, 'f', 3), QString::number(100.0 + 0.001 * i, 'f', 3),
                                  i % 2 == 0 ? QString() : QString::number(3000)});
        for (int i = 0; i < kWidthLines; ++i)
            widthLines.push_back({QString::number(5.0 * i + 1.0, 'f', 3),
                                  i % 2 == 0 ? QStringLiteral("线性过渡") : QStringLiteral("三次抛物线过渡"),
                                  QString::number(3.5 + 0.001 * i, 'f', 3), QString::number(3.75, 'f', 3),
                                  QString::number(4.0 - 0.001 * i, 'f', 3)});
    }

    // The page with no records, its blank row focused, and the lines on the clipboard.
    void EmptyPage(int page, const std::vector<QStringList>& lines) {
        ondrava::SetClipboardText(ondrava::ClipboardText(lines));
        CRoute* route = doc->m_project.GetCurrentRoute();
        for (RouteKind kind : {RK_PROFILE_DATAS, RK_WIDE_PLUS_POINTS}) {
            for (int i = route->GetRecordCount(kind) - 1; i >= 0; --i) route->DeleteRecord(kind, i);
            // Each run grows its list from nothing, as on a new page: the room a run before left
            // would spare one side the growth the other pays.
            route->GetContainer(kind)->SetSize(0);
        }
        route->SortWidePlusPoints();
        doc->m_nDataKind = page;
        view->OnUpdate(nullptr, 0);
        CGridCtrl& grid = *view->Grid();
        grid.SetFocusCell(grid.GetRowCount() - 1, 1);
    }

    void Paste() { view->OnEditPaste(); }

    // Each line a record made for the blank row and written once.
    void WriteDirectly(const std::vector<QStringList>& lines) {
        CGridCtrl& grid = *view->Grid();
        COndravaPcView::BulkEdit bulk(*view);
        bulk.Changed();
        for (const QStringList& cells : lines) {
            const int row = view->AddPageRecord(-1);
            if (row < 0) return;
            for (int k = 0; k < cells.size(); ++k) grid.SetItemText(row, k + 1, cells[k]);
            view->WriteRowBack(row);
        }
    }

    int Records(RouteKind kind) const { return doc->m_project.GetCurrentRoute()->GetRecordCount(kind); }

    std::vector<QStringList> gradeLines;
    std::vector<QStringList> widthLines;
};

PasteSetup& Setup() {
    return ondrava::bench::SetUpOnce<PasteSetup>();
}

template <bool kPaste> void GradePoints(benchmark::State& state) {
    PasteSetup& s = Setup();
    for (auto _ : state) {
        state.PauseTiming();
        s.EmptyPage(DK_PROFILE, s.gradeLines);
        state.ResumeTiming();
        if (kPaste)
            s.Paste();
        else
            s.WriteDirectly(s.gradeLines);
    }
    state.counters["records"] = s.Records(RK_PROFILE_DATAS);
}

template <bool kPaste> void Widths(benchmark::State& state) {
    PasteSetup& s = Setup();
    for (auto _ : state) {
        state.PauseTiming();
        s.EmptyPage(DK_PLATE_WIDTH, s.widthLines);
        state.ResumeTiming();
        if (kPaste)
            s.Paste();
        else
            s.WriteDirectly(s.widthLines);
    }
    state.counters["points"] = s.Records(RK_WIDE_PLUS_POINTS);
    state.counters["rows"] = s.view->Grid()->GetRowCount();
}

void BM_PasteTenThousandGradePoints(benchmark::State& state) {
    GradePoints<true>(state);
}
void BM_WriteTenThousandGradePointRows(benchmark::State& state) {
    GradePoints<false>(state);
}
void BM_PasteTwoThousandWidthRows(benchmark::State& state) {
    Widths<true>(state);
}
void BM_WriteTwoThousandWidthRows(benchmark::State& state) {
    Widths<false>(state);
}
BENCHMARK(BM_PasteTenThousandGradePoints)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteTenThousandGradePointRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteTwoThousandWidthRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteTwoThousandWidthRows)->Unit(benchmark::kMillisecond);

} // namespace
