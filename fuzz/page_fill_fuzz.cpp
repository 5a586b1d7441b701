// Any bytes opened as a project through the document and its manager (the password question answered:
// a guess, then read-only), then one grid page the data view fills shown for one of the project's
// routes, editable or read-only, on either road side (the pages that read it), with every row of an
// editable input page selected: no crash, no hang, no sanitizer report, whatever the file holds.
//
// Input: two bytes that choose what is shown, then the project file. The first byte: bits 0-4 the
// page (the input pages, then the result pages), bit 5 read-only, bit 6 the other road side; the
// second: bits 0-1 the route (of the first three, counted round), bits 2-3 the template or model a
// one-record page shows (before, at or after the first). One page an input, not all of them: a page
// fill costs the grid's four table views a reset each, and every page of every route for each input
// made a few inputs a second.
//
// Work per input is capped so that one run stays short: the two tables that step along the line (the
// station table and the tunnel table) are left out when they would hold more than a few thousand
// stakes at the document's default interval of 100 m; a long line is a lot of rows, not a fault.

#include "document/data_kind.h"
#include "fuzz/offscreen_document.h"
#include "model/chainage.h"
#include "model/records.h"
#include "model/route.h"
#include "platform/ui/grid_ctrl.h"
#include "views/ondrava_pc_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// The font library keeps its configuration for the life of the process, out of the leak checker's
// sight; it is no leak of an input.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

constexpr int kMaxRoutes = 3;
constexpr double kMaxStakes = 3000.0;
constexpr float kStakeInterval = 100.0f;
// Rows selected per page: enough to reach every kind of row a small project holds.
constexpr int kMaxSelectedRows = 400;

constexpr int kInputPages[] = {
    DK_CONTROL_POINTS, DK_BREAK_CHAINS,   DK_JD_LINE,          DK_ELEMENT_LINE,   DK_PROFILE,
    DK_TRANSECT,       DK_PLATE_WIDTH,    DK_PLATE_SLOPE,      DK_TUNNEL_EXCAVATION, DK_TUNNEL_PRIMARY,
    DK_TUNNEL_LINING,  DK_TUNNEL_POINTS,  DK_TUNNEL_TEMPLATES_FIXED, DK_TUNNEL_TEMPLATES, DK_TUNNEL_OFFSET,
    DK_SLOPE_PARAMS,   DK_SLOPE_TEMPLATE, DK_PIER_LAYOUT,      DK_PIER_TEMPLATES, DK_CONSTRUCTS,
    DK_FORWARD,        DK_INVERSE,        DK_SECTION_QUERY,    DK_LEVEL_KNOWN_POINTS, DK_NET_KNOWN_POINTS,
};
constexpr int kResultPages[] = {
    DK_CURVE_TABLE, DK_ELEMENT_TABLE, DK_STATION_TABLE, DK_GRADE_TABLE,
    DK_BRIDGE_TABLE, DK_CONSTRUCT_TABLE, DK_TUNNEL_TABLE,
};

// Pages that show one template or model of a list, chosen by the document's current record.
bool ShowsOneRecord(int page) {
    return page == DK_TUNNEL_EXCAVATION || page == DK_TUNNEL_PRIMARY || page == DK_TUNNEL_LINING ||
           page == DK_SLOPE_TEMPLATE || page == DK_PIER_TEMPLATES || page == DK_BREAK_CHAINS;
}

// Pages that read the road side (they offer the side combo); the others look the same on either side.
bool ReadsSide(int page) {
    return page == DK_TRANSECT || page == DK_SLOPE_PARAMS || page == DK_TUNNEL_EXCAVATION ||
           page == DK_TUNNEL_PRIMARY || page == DK_TUNNEL_LINING;
}

COndravaPcView& View(COndravaPcDoc& doc) {
    static COndravaPcView* view = [&doc] {
        auto* v = new COndravaPcView(&doc);
        v->resize(800, 600);
        return v;
    }();
    return *view;
}

// Whether a table that steps from `from` to `to` at the document's interval stays small.
bool FewStakes(double from, double to) {
    const double span = std::fabs(to - from);
    return std::isfinite(span) && span / kStakeInterval <= kMaxStakes;
}

bool StepTableIsSmall(const CRoute& route, int page) {
    if (page == DK_STATION_TABLE) {
        double start = route.GetStartChainage();
        double end = route.GetEndChainage();
        if (start == -ondrava::kNoChainage) start = 0;
        if (end == ondrava::kNoChainage) end = 0;
        return !std::isfinite(start) || !std::isfinite(end) || FewStakes(start, end);
    }
    if (page == DK_TUNNEL_TABLE) {
        TUNNEL tunnel{};
        if (route.CurrentTunnel() < 0 || route.GetTunnel(&tunnel, route.CurrentTunnel()) != 1) return true;
        return !std::isfinite(tunnel.Mile) || !std::isfinite(tunnel.Length) ||
               FewStakes(tunnel.Mile, tunnel.Mile + tunnel.Length);
    }
    return true;
}

void Show(COndravaPcDoc& doc, COndravaPcView& view, int page) {
    doc.m_nDataKind = page;
    doc.m_fStationInterval = kStakeInterval;
    view.OnUpdate(nullptr, 0);
}

// Selects each row of the page once, as a click on its first data cell does.
void SelectRows(COndravaPcView& view) {
    CGridCtrl& grid = *view.Grid();
    const int col = grid.GetFixedColumnCount();
    for (int row = grid.GetFixedRowCount(); row < std::min(grid.GetRowCount(), kMaxSelectedRows); ++row)
        view.OnSelChanged(row, col);
}

bool IsResultPage(int page) {
    return std::find(std::begin(kResultPages), std::end(kResultPages), page) != std::end(kResultPages);
}

// The page the choice bits name, or DK_INPUT_ROOT when the route cannot show it.
int ChosenPage(const COndravaPcDoc& doc, std::uint8_t choice) {
    const unsigned pick = choice & 31u;
    constexpr unsigned kInputCount = std::size(kInputPages);
    const int page = pick < kInputCount ? kInputPages[pick]
                                        : kResultPages[(pick - kInputCount) % std::size(kResultPages)];
    if (!IsResultPage(page)) return page;
    const CRoute* route = doc.m_project.GetCurrentRoute();
    return route != nullptr && StepTableIsSmall(*route, page) ? page : DK_INPUT_ROOT;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ondrava::fuzz::OpenableDocument& s = ondrava::fuzz::StartOpenableDocument("page_fill_fuzz");
    COndravaPcDoc& doc = *s.doc;
    COndravaPcView& view = View(doc);
    if (size < 2) return 0;
    const std::uint8_t show = data[0];
    const std::uint8_t pick = data[1];
    // The page of the last input must not be what the open shows first.
    doc.m_nDataKind = DK_INPUT_ROOT;
    if (!ondrava::fuzz::OpenBytesAsProject(s, data + 2, size - 2)) return 0;
    doc.m_bDrawing = 0;

    const int openedEditable = doc.m_bEditable;
    const int routes = std::min(doc.m_project.GetRouteCount(), kMaxRoutes);
    const int route = routes > 0 ? (pick & 3) % routes : -1;
    if (route >= 0 && doc.m_project.GetRoute(route) != nullptr) {
        doc.m_project.currentRoute = route;
        const int page = ChosenPage(doc, show);
        const bool editable = (show & 0x20) == 0;
        doc.m_bEditable = editable ? 1 : 0;
        // The other pages look the same on either side; the result pages are shown on side 1.
        doc.m_nSide = (show & 0x40) != 0 && ReadsSide(page) ? 2 : 1;
        doc.m_nCurrentRecord = ShowsOneRecord(page) ? static_cast<int>((pick >> 2) & 3) % 3 - 1 : 0;
        if (page != DK_INPUT_ROOT) {
            Show(doc, view, page);
            // Selection writes stations only; the editable input pages reach every row.
            if (editable && !IsResultPage(page)) SelectRows(view);
        }
    }
    doc.m_bEditable = openedEditable;
    doc.m_nSide = 1;
    doc.m_nCurrentRecord = 0;
    doc.m_nDataKind = DK_INPUT_ROOT;
    ondrava::fuzz::DeliverPostedEvents();
    return 0;
}
