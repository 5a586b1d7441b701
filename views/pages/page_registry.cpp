// The one table of the grid's pages. A new page is one row here and one class under views/pages/.
#include "views/pages/page_registry.h"

#include "adjust/level_network.h"
#include "adjust/plane_network.h"
#include "document/data_kind.h"
#include "views/pages/alignment_pages.h"
#include "views/pages/bridge_structure_pages.h"
#include "views/pages/computation_pages.h"
#include "views/pages/control_point_pages.h"
#include "views/pages/cross_section_pages.h"
#include "views/pages/level_pages.h"
#include "views/pages/measured_section_pages.h"
#include "views/pages/network_closure_pages.h"
#include "views/pages/network_observation_pages.h"
#include "views/pages/network_result_pages.h"
#include "views/pages/profile_pages.h"
#include "views/pages/record_pages.h"
#include "views/pages/result_tables.h"
#include "views/pages/slope_pages.h"
#include "views/pages/tunnel_pages.h"

#include <algorithm>
#include <iterator>

namespace ondrava {

namespace {

// Two rows of the same class hold the same function address, so this pointer also identifies the
// family: PageSet compares it to decide which rows share one object.
template <typename Page> std::unique_ptr<GridPage> Make(COndravaPcView& view) {
    return std::make_unique<Page>(view);
}

// CellHint is taken as a plain function pointer, so Page needs a static CellHint of exactly the
// signature in PageRow::hint, its own as in ProfilePages or one it inherits, as RecordPages does.
// A class without one fails to compile here.
template <typename Page> constexpr PageRow Row(int kind, int routeKind, unsigned flags) {
    return {kind, routeKind, flags, &Make<Page>, &Page::CellHint};
}

// Both row commands: bits 1 and 2, together 3.
constexpr unsigned kRecords = kDeletesRows | kMovesRows;
// On its own this flag (4) lets the row commands neither delete nor move; input pages of the
// networks add kDeletesRows to it.
constexpr unsigned kNetwork = kNeedsNoRoute;

// A row's position matters in two ways. FindPageRow takes the first row with a matching kind, so a
// second row for the same kind would never be reached, and PageSet::byRow_ runs parallel to this
// array. The route kind need not be unique: three tunnel pages share RK_MODEL_ITEMS, so a page
// cannot be found from its record kind.
const PageRow kPages[] = {
    // Points and the alignment.
    Row<ControlPointPages>(DK_CONTROL_POINTS, -1, kRecords),
    Row<ControlPointPages>(DK_LEVEL_KNOWN_POINTS, -1, kDeletesRows | kNetwork),
    Row<ControlPointPages>(DK_NET_KNOWN_POINTS, -1, kDeletesRows | kNetwork),
    Row<AlignmentPages>(DK_BREAK_CHAINS, RK_BREAK_PILES, kRecords),
    Row<AlignmentPages>(DK_JD_LINE, RK_JDS, kRecords),
    Row<AlignmentPages>(DK_ELEMENT_LINE, RK_SECTIONS, kRecords),
    Row<ProfilePages>(DK_PROFILE, RK_PROFILE_DATAS, kRecords),
    // Cross sections, side slopes, bridges and structures.
    Row<CrossSectionPages>(DK_TRANSECT, RK_TRANSECTS, kRecords),
    Row<CrossSectionPages>(DK_PLATE_WIDTH, RK_WIDE_PLUS_POINTS, kDeletesRows),
    Row<CrossSectionPages>(DK_PLATE_SLOPE, RK_SUPER_ELE_POINTS, kDeletesRows),
    Row<SlopePages>(DK_SLOPE_PARAMS, RK_SLOPE_DATAS, kRecords),
    Row<SlopePages>(DK_SLOPE_TEMPLATE, RK_SLOPE_FACTORS, kRecords),
    Row<BridgeStructurePages>(DK_PIER_LAYOUT, RK_BRIDGE_ITEMS, kRecords),
    Row<BridgeStructurePages>(DK_PIER_TEMPLATES, RK_BRIDGE_AXES, kRecords),
    Row<BridgeStructurePages>(DK_CONSTRUCTS, RK_CONSTRUCTS, kRecords),
    // Tunnels.
    Row<TunnelPages>(DK_TUNNEL_EXCAVATION, RK_MODEL_ITEMS, kRecords),
    Row<TunnelPages>(DK_TUNNEL_PRIMARY, RK_MODEL_ITEMS, kRecords),
    Row<TunnelPages>(DK_TUNNEL_LINING, RK_MODEL_ITEMS, kRecords),
    Row<TunnelPages>(DK_TUNNEL_POINTS, RK_TUNNEL_POINTS, kRecords),
    Row<TunnelPages>(DK_TUNNEL_TEMPLATES_FIXED, RK_TUNNEL_SECTIONS, kRecords),
    Row<TunnelPages>(DK_TUNNEL_TEMPLATES, RK_TUNNEL_MILES, kRecords),
    Row<TunnelPages>(DK_TUNNEL_OFFSET, RK_TUNNEL_OFFSETS, kRecords),
    // Computations.
    Row<ComputationPages>(DK_FORWARD, -1, kDeletesRows),
    Row<ComputationPages>(DK_INVERSE, -1, kDeletesRows),
    Row<ComputationPages>(DK_SECTION_QUERY, -1, kDeletesRows),
    // Field records.
    Row<MeasuredSectionPages>(DK_TUNNEL_SECTIONS, -1, kShowsRows),
    Row<MeasuredSectionPages>(DK_CROSS_SECTIONS, -1, kShowsRows),
    Row<MeasuredSectionPages>(DK_TUNNEL_MEASURED, -1, kRecords),
    Row<MeasuredSectionPages>(DK_SECTION_MEASURED, -1, kDeletesRows),
    Row<RecordPages>(DK_REC_POINTS, -1, kShowsRows),
    Row<RecordPages>(DK_REC_STATIONS, -1, kShowsRows),
    Row<RecordPages>(DK_REC_INVERSE, -1, kShowsRows),
    Row<RecordPages>(DK_REC_SLOPES, -1, kShowsRows),
    Row<RecordPages>(DK_REC_TUNNEL, -1, kShowsRows),
    Row<RecordPages>(DK_SUBGRADE, -1, kDeletesRows),
    // Road result tables.
    Row<ResultTables>(DK_CURVE_TABLE, -1, kShowsRows),
    Row<ResultTables>(DK_ELEMENT_TABLE, -1, kShowsRows),
    Row<ResultTables>(DK_STATION_TABLE, -1, kShowsRows),
    Row<ResultTables>(DK_GRADE_TABLE, -1, kShowsRows),
    Row<ResultTables>(DK_BRIDGE_TABLE, -1, kShowsRows),
    Row<ResultTables>(DK_CONSTRUCT_TABLE, -1, kShowsRows),
    Row<ResultTables>(DK_TUNNEL_TABLE, -1, kShowsRows),
    // Levelling.
    Row<LevelPages>(DK_LEVEL_BOOK, -1, kNetwork),
    Row<LevelPages>(DK_NET_HEIGHT_RESULTS, -1, kNetwork),
    Row<LevelPages>(DK_LEVEL_HEIGHT_RESULTS, -1, kNetwork),
    Row<LevelPages>(DK_LEVEL_LOOP_CLOSURE, -1, kNetwork),
    Row<LevelPages>(DK_LEVEL_CLOSURE, -1, kNetwork),
    Row<LevelPages>(DK_LEVEL_PAIRS, -1, kNetwork),
    Row<LevelPages>(DK_LEVEL_HEIGHTS, -1, kNetwork),
    // The control network.
    Row<NetworkObservationPages>(DK_NET_STATIONS, -1, kDeletesRows | kNetwork),
    Row<NetworkObservationPages>(DK_NET_AZIMUTHS, -1, kDeletesRows | kNetwork),
    Row<NetworkResultPages>(DK_NET_POINT_RESULTS, -1, kNetwork),
    Row<NetworkResultPages>(DK_NET_DIRECTION_RESULTS, -1, kNetwork),
    Row<NetworkResultPages>(DK_NET_AZIMUTH_RESULTS, -1, kNetwork),
    Row<NetworkResultPages>(DK_NET_DISTANCE_RESULTS, -1, kNetwork),
    Row<NetworkResultPages>(DK_NET_POINT_ERRORS, -1, kNetwork),
    Row<NetworkResultPages>(DK_NET_DISTANCE_PAIRS, -1, kNetwork),
    Row<NetworkResultPages>(DK_NET_TRIG_HEIGHTS, -1, kNetwork),
    Row<NetworkClosurePages>(DK_TRAVERSE_CLOSURE, -1, kNetwork),
    Row<NetworkClosurePages>(DK_TRIANGLE_CLOSURE, -1, kNetwork),
    Row<NetworkClosurePages>(DK_AZIMUTH_CLOSURE, -1, kNetwork),
};

} // namespace

// The result points into the static table itself, so it stays valid for the whole run, and
// PageSet::Of can turn it back into an index by subtraction.
const PageRow* FindPageRow(int kind) {
    for (const PageRow& row : kPages)
        if (row.kind == kind) return &row;
    return nullptr;
}

// Works without a PageSet or a view, because the hint functions are static and reached straight
// from the table.
QString PageCellHint(int kind, int row, int col, const QString& typeText) {
    // Row 0 is the header and a negative row is no row, so neither has a hint.
    if (row < 1) return {};
    const PageRow* page = FindPageRow(kind);
    return page == nullptr ? QString() : page->hint(kind, row, col, typeText);
}

// byRow_ must end with exactly one entry for each table row, in table order, since Of indexes it
// with the row's position.
PageSet::PageSet(COndravaPcView& view) {
    // One object per family: the rows of a family share the object the first of them made.
    for (std::size_t i = 0; i < std::size(kPages); ++i) {
        // Looks for an earlier row of the same family. Rows 0 to 2 are ControlPointPages: row 0
        // finds nothing and makes the object, rows 1 and 2 match at j = 0 and reuse it. Row 3,
        // AlignmentPages, matches none of them and makes a second object.
        GridPage* page = nullptr;
        for (std::size_t j = 0; j < i && page == nullptr; ++j)
            if (kPages[j].make == kPages[i].make) page = byRow_[j];
        if (page == nullptr) {
            // families_ owns the object. The raw pointer taken from it stays good when the vector
            // grows, because only the unique_ptr moves and not the page it points to.
            families_.push_back(kPages[i].make(view));
            page = families_.back().get();
        }
        byRow_.push_back(page);
    }
}

// families_ deletes the pages; byRow_ only borrows them and must not be used to free anything, as
// one page appears there several times.
PageSet::~PageSet() = default;

// The pointer is borrowed and lives as long as this PageSet. Several kinds can return the same
// object, which is why Fill is told the kind each time.
GridPage* PageSet::Of(int kind) const {
    const PageRow* row = FindPageRow(kind);
    // The distance from the table's start is the row index: DK_BREAK_CHAINS is the fourth row, so
    // it gives byRow_[3].
    return row == nullptr ? nullptr : byRow_[static_cast<std::size_t>(row - kPages)];
}

} // namespace ondrava

// -1 has two meanings here, a page that is not in the table and a listed page without route
// records; callers that must tell them apart need FindPageRow.
int RouteKindOfPage(int kind) {
    const ondrava::PageRow* row = ondrava::FindPageRow(kind);
    return row == nullptr ? -1 : row->routeKind;
}

bool IsSurveyNetworkPage(int kind) {
    const ondrava::PageRow* row = ondrava::FindPageRow(kind);
    return row != nullptr && (row->flags & ondrava::kNeedsNoRoute) != 0;
}

// Names its codes directly, so a further contour layer must be added here as well as to the table.
bool IsTunnelItemPage(int kind) {
    return kind == DK_TUNNEL_EXCAVATION || kind == DK_TUNNEL_PRIMARY || kind == DK_TUNNEL_LINING;
}

bool IsPlateChangePage(int kind) {
    return kind == DK_PLATE_WIDTH || kind == DK_PLATE_SLOPE;
}

// The flags cannot answer this: DK_SUBGRADE and DK_SECTION_MEASURED also carry kDeletesRows alone.
bool IsDocumentListPage(int kind) {
    return kind == DK_FORWARD || kind == DK_INVERSE || kind == DK_SECTION_QUERY;
}

// These are the four pages that combine kDeletesRows with kNetwork in the table; the two lists
// have to be kept in step by hand.
bool IsNetworkInputPage(int kind) {
    return kind == DK_LEVEL_KNOWN_POINTS || kind == DK_NET_KNOWN_POINTS || kind == DK_NET_STATIONS ||
           kind == DK_NET_AZIMUTHS;
}

// Every kind except DK_LEVEL_KNOWN_POINTS gets the plane network's limit, so ask only for a
// known-point page.
int KnownPointSlots(int kind) {
    return kind == DK_LEVEL_KNOWN_POINTS ? CLevelNetwork::kKnownSlots : CPlaneNetwork::kKnownSlots;
}
