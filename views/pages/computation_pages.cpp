// The computation pages, whose rows are entries of lists the document holds, not route records: the
// forward computation (DK_FORWARD, station and offset to coordinates), the inverse computation
// (DK_INVERSE, a measured point to station and offset) and the section query (DK_SECTION_QUERY, the
// stations whose sections the drawing shows).
#include "views/pages/computation_pages.h"

#include "views/ondrava_pc_view.h"
#include "views/pages/page_registry.h"

#include "document/ondrava_pc_doc.h"
#include "model/route.h"
#include "model/route_project.h"
#include "views/grid_text.h"
#include "views/road_point_row.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace ondrava;

// ---- New rows: their cells and default records ----

// The cells of a new row of the family's pages (the row factory calls it).
void ondrava::ComputationPages::ApplyRowCells(int kind, int row) {
    // The locked ranges match what the writers recompute: columns 3 to 9 of a forward row, 5 to 11
    // of an inverse row, and the offset in column 2 of a query row. What the user types sits in
    // the columns before them.
    switch (kind) {
    case DK_SECTION_QUERY:
        SetComputedCells(row, 2, 2);
        break;
    case DK_INVERSE:
        SetReadOnlyCells(row, 5, 11, QColor());
        break;
    case DK_FORWARD:
        SetReadOnlyCells(row, 3, 9, QColor());
        break;
    default:
        break;
    }
}

// ---- Forward computation ----

void ondrava::ComputationPages::FillForwardPage() {
    CRoute* route = CurrentRoute();
    COndravaPcDoc* doc = GetDocument();
    if (route == nullptr || doc == nullptr || !SetGridSize(1, 10)) return;
    CGridCtrl& grid = *Grid();
    LayHeader(grid, {{QStringLiteral("桩号(m)"), 100},
                     {QStringLiteral("偏距(左-右+)"), 100},
                     {QStringLiteral("坐标X(m)"), 120},
                     {QStringLiteral("坐标Y(m)"), 120},
                     {QStringLiteral("设计高程"), 0},
                     {QStringLiteral("结构层厚"), 0},
                     {QStringLiteral("路基高程"), 0},
                     {QStringLiteral("横坡度(%)"), 0},
                     {QStringLiteral("方位角"), 110}});

    // The station the drawing shows: the first entry's, none without entries or when it has no
    // chainage.
    doc->m_dSectionStation = -kNoValue;
    const double tolerance = Tolerance();
    const std::vector<double>& inputs = doc->m_forwardInputs;
    // Stations and offsets share one flat list, each offset right after its station, so the third
    // entry lies at 4 and 5. Testing k + 1 leaves out a last station that has no offset.
    for (std::size_t k = 0; k + 1 < inputs.size(); k += 2) {
        const double chainage = inputs[k];
        const double offset = inputs[k + 1];
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        // One-based place of the station in the list: k = 0 gives 1, k = 2 gives 3.
        // WriteForwardRow sets the same number as 2 * row - 1, so the two must change together.
        grid.SetItemData(row, 0, static_cast<std::int64_t>(k + 1));
        if (std::isnan(chainage)) {
            // A row without a chainage computes nothing; only an offset typed into it shows.
            if (!std::isnan(offset)) SetCellText(grid, row, 2, FormatQ("%8.3f", offset));
            continue;
        }
        const std::array<QString, 10> cells = ondrava::ForwardRowCells(*route, chainage, offset, tolerance);
        for (int col = 1; col < 10; ++col)
            SetCellText(grid, row, col, cells[col]);
        if (k == 0) doc->m_dSectionStation = chainage;
    }
    // The empty last row takes the next entry. A row that cannot be made ends the fill before the
    // redraw is requested.
    if (InsertGridRow(-1) < 0) return;
    doc->RequestGraphRedraw(doc->m_nDataKind);
}

// Replaces only the result columns, so the station and offset keep the text the user typed.
void ondrava::ComputationPages::ShowForwardResult(CRoute* route, int row, double chainage, double offset) {
    if (route == nullptr || Grid() == nullptr) return;
    const std::array<QString, 10> cells = ForwardRowCells(*route, chainage, offset, Tolerance());
    for (int col = 3; col <= 9; ++col)
        Grid()->SetItemText(row, col, cells[static_cast<std::size_t>(col)]);
}

// Stores the cells as entry row - 1 and then shows the results. The entry must already exist
// (AddListEntry makes it), since nothing here lengthens the list. A typed station also needs a
// route, which is used to read it.
void ondrava::ComputationPages::WriteForwardRow(CRoute* route, int row, int) {
    COndravaPcDoc* doc = GetDocument();
    CGridCtrl& grid = *Grid();
    ShowCellHint(row, 1, false);
    grid.SetItemData(row, 0, 2 * row - 1);
    const std::size_t entry = static_cast<std::size_t>(row - 1);
    // The row test has to come first: for row 0 the entry wraps round and 2 * entry + 2 becomes 0,
    // which the size test would let through. Row 2 is entry 1 and needs at least 4 numbers in the
    // list.
    if (row < 1 || doc->m_forwardInputs.size() < 2 * entry + 2) return;
    // No chainage, no point: an empty or blank station is not chainage 0. The entry keeps "none"
    // (NaN) for what was not typed, and the results of an earlier chainage go.
    if (Trimmed(grid, row, 1).isEmpty()) {
        grid.SetItemText(row, 1, QString());
        // An offset is kept even without a station, and FillForwardPage shows it again. A blank
        // one becomes NaN and so stays blank after a refill.
        const bool noOffset = Trimmed(grid, row, 2).isEmpty();
        doc->m_forwardInputs[2 * entry] = std::nan("");
        doc->m_forwardInputs[2 * entry + 1] = noOffset ? std::nan("") : CellNumber(grid, row, 2);
        for (int col = 3; col <= 9; ++col)
            grid.SetItemText(row, col, QString());
        return;
    }
    // With a station present, an empty offset counts as 0. The text goes in first, so the cell
    // shows the number read from it below.
    if (grid.GetItemText(row, 2).isEmpty()) grid.SetItemText(row, 2, QStringLiteral("0.000"));
    const double chainage = CellChainage(*route, grid, row, 1);
    const double offset = CellNumber(grid, row, 2);
    doc->m_forwardInputs[2 * entry] = chainage;
    doc->m_forwardInputs[2 * entry + 1] = offset;
    ShowForwardResult(route, row, chainage, offset);
}

// ---- Inverse computation ----

void ondrava::ComputationPages::FillInversePage() {
    CRoute* route = CurrentRoute();
    COndravaPcDoc* doc = GetDocument();
    if (route == nullptr || doc == nullptr || !SetGridSize(1, 12)) return;
    CGridCtrl& grid = *Grid();
    LayHeader(grid, {{QStringLiteral("点名"), 0},
                     {QStringLiteral("实测坐标X"), 120},
                     {QStringLiteral("实测坐标Y"), 120},
                     {QStringLiteral("实测高程"), 120},
                     {QStringLiteral("桩号"), 100},
                     {QStringLiteral("偏距(左-右+)"), 100},
                     {QStringLiteral("设计高程"), 0},
                     {QStringLiteral("结构层厚"), 0},
                     {QStringLiteral("路基高程"), 0},
                     {QStringLiteral("填+挖-"), 0},
                     {QStringLiteral("横坡度(%)"), 0}});

    for (std::size_t k = 0; k < doc->m_inversePoints.size(); ++k) {
        const COORDINATE point = doc->m_inversePoints[k];
        // The computation gets the whole project; the current route only decides whether the page
        // is filled.
        const std::array<QString, 12> cells = ondrava::InverseRowCells(doc->m_project, point);
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        // Each point is a single record, yet the item data counts in twos as on the forward page:
        // k = 1 gives 3, the same as 2 * row - 1 for row 2 in WriteInverseRow.
        grid.SetItemData(row, 0, static_cast<std::int64_t>(2 * k + 1));
        for (int col = 1; col < 12; ++col)
            SetCellText(grid, row, col, cells[col]);
    }
    if (InsertGridRow(-1) < 0) return;
    doc->RequestGraphRedraw(doc->m_nDataKind);
}

// The name and the measured values in columns 1 to 4 stay as they stand. The route is only tested:
// without one the old results remain.
void ondrava::ComputationPages::ShowInverseResult(CRoute* route, int row, const COORDINATE& point) {
    COndravaPcDoc* doc = GetDocument();
    if (route == nullptr || doc == nullptr || Grid() == nullptr) return;
    const std::array<QString, 12> cells = InverseRowCells(doc->m_project, point);
    for (int col = 5; col <= 11; ++col)
        Grid()->SetItemText(row, col, cells[static_cast<std::size_t>(col)]);
}

void ondrava::ComputationPages::WriteInverseRow(CRoute* route, int row, int) {
    COndravaPcDoc* doc = GetDocument();
    CGridCtrl& grid = *Grid();
    ShowCellHint(row, 1, false);
    grid.SetItemData(row, 0, 2 * row - 1);
    // Starts from an empty record, not the stored one, so a field without a column here, such as
    // Text, is cleared by each write.
    COORDINATE point{};
    grid.SetItemText(row, 1, StoreCellText(grid, row, 1, point.Name, sizeof point.Name, 12));
    // Empty coordinates become 0, unlike the empty station of a forward row, which computes
    // nothing.
    if (grid.GetItemText(row, 2).isEmpty()) grid.SetItemText(row, 2, QStringLiteral("0.0000"));
    if (grid.GetItemText(row, 3).isEmpty()) grid.SetItemText(row, 3, QStringLiteral("0.0000"));
    if (grid.GetItemText(row, 4).isEmpty()) grid.SetItemText(row, 4, QStringLiteral("0.000"));
    point.X = CellNumber(grid, row, 2);
    point.Y = CellNumber(grid, row, 3);
    point.Z = CellNumber(grid, row, 4);
    // Tested only after the cells are filled in, so a row without an entry still gets its zeros
    // but stores no point and shows no results. Row 0 would pass the size test and is refused on
    // its own.
    if (row < 1 || doc->m_inversePoints.size() < static_cast<std::size_t>(row)) return;
    doc->m_inversePoints[static_cast<std::size_t>(row - 1)] = point;
    ShowInverseResult(route, row, point);
}

// ---- Section query ----

void ondrava::ComputationPages::FillSectionQueryPage() {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (route == nullptr || !SetGridSize(1, 3)) return;
    CGridCtrl& grid = *Grid();
    LayHeader(grid, {{QStringLiteral("桩号"), 110}, {QStringLiteral("中心线偏移"), 100}});
    const std::vector<double>& stations = doc->m_sectionStations;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        // Here the item data is the plain zero-based entry, not the odd number of the other two
        // pages: row 3 holds 2.
        grid.SetItemData(row, 0, static_cast<std::int64_t>(i));
        const double station = stations[i];
        SetCellText(grid, row, 1, ChainageText(*route, station));
        // The offset is worked out from the route at each fill; the list holds stations only.
        SetCellText(grid, row, 2,
                    FormatQ("%7.3f", static_cast<double>(route->GetTunnelOffsetAtChainage(station))));
    }
    // A new row is offered only when the document is editable and the route has a current tunnel;
    // the other two pages add theirs without these tests.
    if (doc->m_bEditable && route->CurrentTunnel() >= 0) InsertGridRow(-1);
}

void ondrava::ComputationPages::WriteSectionQueryRow(CRoute* route, int row, int) {
    COndravaPcDoc* doc = GetDocument();
    CGridCtrl& grid = *Grid();
    ShowCellHint(row, 1, false);
    // The row shows entry row - 1 of the query list, as the page fill numbers it.
    const int entry = row - 1;
    grid.SetItemData(row, 0, entry);
    // The empty last row has no entry until AddListEntry makes one, so there is nothing to write
    // to yet.
    if (entry < 0 || entry >= static_cast<int>(doc->m_sectionStations.size())) return;
    const double chainage = CellChainage(*route, grid, row, 1);
    doc->m_sectionStations[static_cast<std::size_t>(entry)] = chainage;
    grid.SetItemText(row, 2,
                     FormatQ("%7.3f", static_cast<double>(route->GetTunnelOffsetAtChainage(chainage))));
}

// ---- Entries of the document's lists (the pages' records) ----

// A new entry before `entry` of the page's list (-1 or past the end: appended); its index.
int ondrava::ComputationPages::AddListEntry(int kind, int entry) {
    COndravaPcDoc* doc = GetDocument();
    int index = -1;
    if (kind == DK_FORWARD) {
        // An entry is two numbers, so 6 numbers are 3 entries, and a new one before entry 1 goes
        // in at position 2.
        const int count = static_cast<int>(doc->m_forwardInputs.size() / 2);
        index = entry < 0 || entry > count ? count : entry;
        // Both numbers go in together; a single one would turn every later offset into a station.
        // The new entry is station 0 with offset 0, not the NaN of a blanked row.
        doc->m_forwardInputs.insert(doc->m_forwardInputs.begin() + 2 * index, {0.0, 0.0});
    } else if (kind == DK_INVERSE) {
        const int count = static_cast<int>(doc->m_inversePoints.size());
        index = entry < 0 || entry > count ? count : entry;
        doc->m_inversePoints.insert(doc->m_inversePoints.begin() + index, COORDINATE{});
    } else {
        // Every other kind ends here, so a further page with its own list needs a branch in this
        // method and in both that erase.
        const int count = static_cast<int>(doc->m_sectionStations.size());
        index = entry < 0 || entry > count ? count : entry;
        doc->m_sectionStations.insert(doc->m_sectionStations.begin() + index, 0.0);
    }
    return index;
}

// Takes back the entry just made at `index` (its grid row could not be made).
void ondrava::ComputationPages::EraseListEntry(int kind, int index) {
    // The kind picks the list and the index is not checked against it: pass what AddListEntry
    // returned, before the list changes again.
    COndravaPcDoc* doc = GetDocument();
    if (kind == DK_FORWARD)
        doc->m_forwardInputs.erase(doc->m_forwardInputs.begin() + 2 * index,
                                   doc->m_forwardInputs.begin() + 2 * index + 2);
    else if (kind == DK_INVERSE)
        doc->m_inversePoints.erase(doc->m_inversePoints.begin() + index);
    else
        doc->m_sectionStations.erase(doc->m_sectionStations.begin() + index);
}

// Deletes `entry` of the page's list; 0 when the list has no such entry.
int ondrava::ComputationPages::DeleteListEntry(int kind, int entry) {
    COndravaPcDoc* doc = GetDocument();
    if (kind == DK_FORWARD) {
        // Both numbers of the pair must exist: with 4 numbers, entry 1 reaches position 3 and is
        // deleted, while entry 2 would need position 5 and gives 0.
        if (2 * entry + 1 >= static_cast<int>(doc->m_forwardInputs.size())) return 0;
        // Later entries move up one place, so the grid rows below must move up as well for row r
        // to go on showing entry r - 1.
        doc->m_forwardInputs.erase(doc->m_forwardInputs.begin() + 2 * entry,
                                   doc->m_forwardInputs.begin() + 2 * entry + 2);
    } else if (kind == DK_INVERSE) {
        if (entry >= static_cast<int>(doc->m_inversePoints.size())) return 0;
        doc->m_inversePoints.erase(doc->m_inversePoints.begin() + entry);
    } else {
        if (entry >= static_cast<int>(doc->m_sectionStations.size())) return 0;
        doc->m_sectionStations.erase(doc->m_sectionStations.begin() + entry);
    }
    return 1;
}

// ---- The page's calls ----

void ondrava::ComputationPages::Fill(int kind) {
    if (kind == DK_FORWARD) FillForwardPage();
    if (kind == DK_INVERSE) FillInversePage();
    if (kind == DK_SECTION_QUERY) FillSectionQueryPage();
}

// The writers find their entry from the row and ignore the index. The result is kRedraw even when
// a writer returned early and stored nothing.
ondrava::RowWritten ondrava::ComputationPages::WriteRow(int kind, CRoute* route, int row, int index) {
    if (kind == DK_FORWARD) WriteForwardRow(route, row, index);
    if (kind == DK_INVERSE) WriteInverseRow(route, row, index);
    if (kind == DK_SECTION_QUERY) WriteSectionQueryRow(route, row, index);
    return RowWritten::kRedraw;
}
