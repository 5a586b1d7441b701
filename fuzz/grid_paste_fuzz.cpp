// Arbitrary clipboard text pasted into the intersection-point, profile, widening and pier pages
// (offscreen, the view's paste and clear commands): no crash, no sanitizer report, no editable cell
// left showing a text its kind refuses, and rows and records stay one to one with one blank row at
// the end (on the widening page: every station row shows points of its own, and every point kept in
// a cell exists).
//
// Input: one byte choosing the page, then commands, each a row byte, a column byte, a flag byte (bit
// 0: the overwrite question is answered Yes; bit 1: clear the rows from the focus cell down by the
// row byte's high bits instead of pasting), two length bytes and that many bytes of UTF-8 (malformed
// sequences and NUL characters included).

#include "document/ondrava_pc_doc.h"
#include "fuzz/fuzz_reader.h"
#include "fuzz/grid_view_target.h"
#include "model/route.h"
#include "platform/ui/clipboard.h"
#include "views/cell_input.h"
#include "views/ondrava_pc_view.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

using ondrava::fuzz::CheckCells;
using ondrava::fuzz::Fail;
using ondrava::fuzz::Jd;

// The answer to the overwrite question the next command asks.
int answer = IDNO;

// A route with records on each page the input may choose.
void BuildRoute(COndravaPcDoc& doc) {
    CRoute* route = doc.m_project.GetCurrentRoute();
    if (route == nullptr) std::abort();
    route->alignmentMethod = 0;
    route->AddRecord(RK_JDS, Jd(0, 0, 0));
    route->AddRecord(RK_JDS, Jd(1000, 0, 500));
    route->AddRecord(RK_JDS, Jd(1000, 1000, 0));
    static_cast<void>(route->JdToElements(0.0, 0.0, -1));
    route->AddRecord(RK_PROFILE_DATAS, GRADE_POINT{0, 100, 0});
    route->AddRecord(RK_PROFILE_DATAS, GRADE_POINT{500, 110, 3000});
    TRANSECT_PLATE plate{};
    plate.FirstWidePlusPoint = plate.LastWidePlusPoint = plate.FirstSuperElePoint = plate.LastSuperElePoint = -1;
    for (std::int16_t side : {1, 1, 2}) {
        plate.Direction = side;
        plate.Wide = 3.5f;
        route->AddRecord(RK_TRANSECTS, plate);
    }
    route->AddRecord(RK_WIDE_PLUS_POINTS, PLATE_CHANGE_POINT{100, 0, 0, 4.0f});
    route->AddRecord(RK_WIDE_PLUS_POINTS, PLATE_CHANGE_POINT{100, 2, 1, 4.5f});
    route->AddRecord(RK_WIDE_PLUS_POINTS, PLATE_CHANGE_POINT{300, 1, 0, 3.0f});
    route->SortWidePlusPoints();
    BRIDGE bridge{};
    std::strcpy(bridge.Name, "B");
    bridge.Length = 100;
    route->AddRecord(RK_BRIDGES, bridge);
    route->SetCurrentBridge(0);
    BRIDGE_MODEL model{};
    std::strcpy(model.Name, "M");
    route->AddRecord(RK_BRIDGE_MODELS, model);
    BRIDGE_ITEM pier{};
    std::strcpy(pier.Name, "0#");
    pier.Mile = 20;
    pier.Angle = 90;
    route->AddRecord(RK_BRIDGE_ITEMS, pier);
}

int RecordCount(const CRoute& route, int page) {
    switch (page) {
    case DK_JD_LINE:
        return route.GetRecordCount(RK_JDS);
    case DK_PROFILE:
        return route.GetRecordCount(RK_PROFILE_DATAS);
    case DK_PIER_LAYOUT:
        return route.GetRecordCount(RK_BRIDGE_ITEMS);
    default:
        return route.GetRecordCount(RK_WIDE_PLUS_POINTS);
    }
}

void CheckBlankRow(const CGridCtrl& grid) {
    const int last = grid.GetRowCount() - 1;
    if (last < grid.GetFixedRowCount()) Fail("no blank row");
    if (grid.GetItemData(last, 0) >= 0) Fail("the last row shows a record");
    for (int c = 1; c < grid.GetColumnCount(); ++c)
        if (!grid.GetItemText(last, c).isEmpty() && (grid.GetItemState(last, c) & GridState::kReadOnly) == 0)
            Fail("the blank row holds text");
}

void CheckRows(const COndravaPcView& view, const CRoute& route, int page) {
    const CGridCtrl& grid = *view.Grid();
    CheckBlankRow(grid);
    const int records = RecordCount(route, page);
    std::set<std::int64_t> seen;
    if (page == DK_PLATE_WIDTH) {
        // A row a station: each shows points of its own; two points of one plate within the 5 mm
        // that make one row show in one cell, so cells may be fewer than points.
        for (int r = 2; r < grid.GetRowCount() - 1; ++r) {
            bool any = false;
            for (int c = 3; c < grid.GetColumnCount(); ++c) {
                const std::int64_t point = grid.GetItemData(r, c);
                if (point < 0) continue;
                if (point >= records || !seen.insert(point).second) Fail("a cell keeps a point that is not its own");
                any = true;
            }
            if (!any) Fail("a station row without points");
        }
        return;
    }
    for (int r = 1; r < grid.GetRowCount() - 1; ++r) {
        const std::int64_t index = grid.GetItemData(r, 0);
        if (index < 0 || !seen.insert(index).second) Fail("a data row without its own record");
    }
    if (static_cast<int>(seen.size()) != records) Fail("records without rows");
}

constexpr int kPages[] = {DK_JD_LINE, DK_PROFILE, DK_PLATE_WIDTH, DK_PIER_LAYOUT};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ondrava::fuzz::GridViewTarget& target = ondrava::fuzz::StartGridView("grid_paste_fuzz", [] {
        ondrava::InstallClipboardHandler(ondrava::MemoryClipboard());
        ondrava::InstallMessageHandler([](const ondrava::MessageRequest&) { return answer; });
    });
    COndravaPcDoc& doc = *target.doc;
    COndravaPcView& view = *target.view;
    ondrava::fuzz::Reader in(data, size);
    std::uint8_t choice = 0;
    if (!in.Take(&choice, 1)) return 0;
    const int page = kPages[choice % std::size(kPages)];

    doc.OnNewDocument();
    BuildRoute(doc);
    doc.m_nDataKind = page;
    doc.UpdateAllViews(nullptr, 0);
    const CRoute& route = *doc.m_project.GetCurrentRoute();
    CheckRows(view, route, page);

    CGridCtrl& grid = *view.Grid();
    for (int commands = 0; commands < 8; ++commands) {
        std::uint8_t head[5];
        if (!in.Take(head, sizeof head)) break;
        std::string text(static_cast<std::size_t>(head[3]) << 8 | head[4], '\0');
        if (!in.Take(text.data(), text.size())) break;
        const int rows = grid.GetRowCount();
        const int cols = grid.GetColumnCount();
        const int fixedRows = grid.GetFixedRowCount();
        if (rows <= fixedRows || cols < 2) break;
        const int row = fixedRows + head[0] % (rows - fixedRows);
        const int col = 1 + head[1] % (cols - 1);
        answer = (head[2] & 1) != 0 ? IDYES : IDNO;
        grid.SetSelectedRange(CCellRange{});
        grid.SetFocusCell(row, col);
        if ((head[2] & 2) != 0) {
            grid.SetSelectedRange(row, col, std::min(rows - 1, row + head[0] / 64), cols - 1);
            view.OnClear();
        } else {
            ondrava::SetClipboardText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
            view.OnEditPaste();
        }
        if (doc.m_nDataKind != page) Fail("the page changed");
        CheckRows(view, route, page);
        CheckCells(view, route, page);
    }
    ondrava::fuzz::DeliverPostedEvents();
    return 0;
}
