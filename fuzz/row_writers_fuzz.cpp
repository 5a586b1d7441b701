// Arbitrary text typed into the rows of the intersection-point, element, widening, tunnel-template
// and side-slope-template pages, through the grid as the user types (the view's end of edit, its
// record commands and the row writers): no crash, no sanitizer report, no editable cell left showing
// a text its kind refuses (a refused edit puts the previous text back), and on the list pages the
// rows and the records stay one to one, with exactly one blank row at the end.
//
// Input: one byte choosing the page, then edits, each a row byte, a column byte, a length byte and
// that many bytes of UTF-8 (malformed sequences included). A row byte of 255 refills the page, twice
// an input at most (later ones are passed over): a refill costs the grid's four table views a reset
// each, as much as a few dozen edits.

#include "document/ondrava_pc_doc.h"
#include "fuzz/fuzz_reader.h"
#include "fuzz/grid_view_target.h"
#include "model/route.h"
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

// A small route with records on every page the input may choose.
void BuildRoute(COndravaPcDoc& doc, int page) {
    CRoute* route = doc.m_project.GetCurrentRoute();
    if (route == nullptr) std::abort();
    if (page == DK_ELEMENT_LINE) {
        route->alignmentMethod = 1;
        for (double length : {100.0, 200.0, 150.0}) {
            ROAD_ELEMENT e{};
            e.Length = length;
            e.AzimuthEntered = route->GetRecordCount(RK_SECTIONS) == 0 ? 1 : 0;
            route->AddRecord(RK_SECTIONS, e);
        }
        route->RecomputeElementStarts(0.001, 0);
    } else {
        route->AddRecord(RK_JDS, Jd(0, 0, 0));
        route->AddRecord(RK_JDS, Jd(1000, 0, 500));
        route->AddRecord(RK_JDS, Jd(1000, 1000, 0));
        static_cast<void>(route->JdToElements(0.0, 0.0, -1));
    }
    TRANSECT_PLATE plate{};
    plate.Direction = 2;
    plate.Wide = 3.5f;
    plate.Slope = -2;
    route->AddRecord(RK_TRANSECTS, plate);
    plate.Direction = 1;
    route->AddRecord(RK_TRANSECTS, plate);
    route->AddRecord(RK_WIDE_PLUS_POINTS, PLATE_CHANGE_POINT{100, 0, 0, 4.0f});
    route->AddRecord(RK_WIDE_PLUS_POINTS, PLATE_CHANGE_POINT{100, 1, 1, 4.5f});
    route->AddRecord(RK_WIDE_PLUS_POINTS, PLATE_CHANGE_POINT{300, 0, 0, 3.0f});
    route->SortWidePlusPoints();
    TUNNEL_MODEL model{};
    std::strcpy(model.Name, "M");
    route->AddRecord(RK_TUNNEL_MODELS, model);
    route->AddRecord(RK_MODEL_ITEMS, MODEL_ITEM{2, 3, 5, 0}, 0);
    route->AddRecord(RK_MODEL_ITEMS, MODEL_ITEM{1e9, 1e9, 4, 30}, 0);
    route->AddRecord(RK_MODEL_ITEMS, MODEL_ITEM{1, 1, -5, -1}, 0);
    SIDE_SLOPE slope{};
    std::strcpy(slope.Name, "F");
    route->AddRecord(RK_SIDE_SLOPES, slope);
    route->AddRecord(RK_SLOPE_FACTORS, SLOPE_FACTOR{0, 1, 2, 0, 0, 0}, 0);
    route->AddRecord(RK_SLOPE_FACTORS, SLOPE_FACTOR{3, 8, -1.5f, 0, 0, 0}, 0);
    doc.m_nCurrentRecord = 0;
    doc.m_nSide = 2;
    doc.m_bElementPageOption = page == DK_ELEMENT_LINE ? 0 : 1;
}

// The records a list page shows.
int ShownRecords(const CRoute& route, int page) {
    switch (page) {
    case DK_JD_LINE:
        return route.GetRecordCount(RK_JDS);
    case DK_ELEMENT_LINE:
        return route.GetRecordCount(RK_SECTIONS);
    case DK_SLOPE_TEMPLATE:
        return route.GetRecordCount(RK_SLOPE_FACTORS, 0);
    case DK_TUNNEL_EXCAVATION: {
        int n = 0;
        MODEL_ITEM item;
        for (int i = 0, count = route.GetRecordCount(RK_MODEL_ITEMS, 0); i < count; ++i) {
            if (route.GetModelItem(&item, i, 0) == 1 && !(item.radius < 0)) ++n;
        }
        return n;
    }
    default:
        return -1;
    }
}

// Rows and records one to one: the data rows hold distinct indices of the records shown, all of
// them, and one blank row (no record, no text) ends the page.
void CheckRows(const COndravaPcView& view, const CRoute& route, int page) {
    const int shown = ShownRecords(route, page);
    if (shown < 0) return;
    const CGridCtrl& grid = *view.Grid();
    const int rows = grid.GetRowCount();
    if (rows < 2) Fail("no blank row");
    std::set<std::int64_t> seen;
    for (int r = 1; r < rows - 1; ++r) {
        const std::int64_t index = grid.GetItemData(r, 0);
        if (index < 0 || !seen.insert(index).second) Fail("a data row without its own record");
    }
    if (static_cast<int>(seen.size()) != shown) Fail("records without rows");
    if (grid.GetItemData(rows - 1, 0) >= 0) Fail("the last row shows a record");
    for (int c = 1; c < grid.GetColumnCount(); ++c) {
        // A new element row starts as a straight.
        if (page == DK_ELEMENT_LINE && c == 5) continue;
        if (!grid.GetItemText(rows - 1, c).isEmpty()) Fail("the blank row holds text");
    }
}

constexpr int kMostRefills = 2;

constexpr int kPages[] = {DK_JD_LINE, DK_ELEMENT_LINE, DK_PLATE_WIDTH, DK_TUNNEL_EXCAVATION,
                          DK_SLOPE_TEMPLATE};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ondrava::fuzz::GridViewTarget& target = ondrava::fuzz::StartGridView("row_writers_fuzz", [] {});
    COndravaPcDoc& doc = *target.doc;
    COndravaPcView& view = *target.view;
    ondrava::fuzz::Reader in(data, size);
    std::uint8_t choice = 0;
    if (!in.Take(&choice, 1)) return 0;
    const int page = kPages[choice % std::size(kPages)];

    doc.OnNewDocument();
    BuildRoute(doc, page);
    doc.m_nDataKind = page;
    doc.UpdateAllViews(nullptr, 0);
    const CRoute& route = *doc.m_project.GetCurrentRoute();
    CheckRows(view, route, page);

    CGridCtrl& grid = *view.Grid();
    int refills = 0;
    for (int edits = 0; edits < 64; ++edits) {
        std::uint8_t head[3];
        if (!in.Take(head, sizeof head)) break;
        if (head[0] == 255) {
            if (refills++ < kMostRefills) doc.UpdateAllViews(nullptr, 0);
        } else {
            std::string text(head[2], '\0');
            if (!in.Take(text.data(), text.size())) break;
            const int rows = grid.GetRowCount();
            const int cols = grid.GetColumnCount();
            if (rows < 2 || cols < 2) break;
            const int row = 1 + head[0] % (rows - 1);
            const int col = 1 + head[1] % (cols - 1);
            // Refused for read-only cells and for texts a list-only combo does not hold, as the
            // editor would refuse them.
            grid.SetItemTextValidated(row, col,
                                      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        }
        if (doc.m_nDataKind != page) Fail("the page changed");
        CheckRows(view, route, page);
        CheckCells(view, route, page);
    }
    ondrava::fuzz::DeliverPostedEvents();
    return 0;
}
