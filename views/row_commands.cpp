// The row commands of the data grid view: insert a row, delete the selected rows, move a row up or
// down, and the rule that enables them and the other commands of the grid (views/row_commands.h).
// Every command keeps rows and records one to one: AddPageRecord, DeleteRowRecord and MoveGridRow
// change a record and its row together and keep the rows below pointing at their records.
#include "views/row_commands.h"

#include "document/ondrava_pc_doc.h"
#include "drawing/graph_generator.h"
#include "files/section_file.h"
#include "model/route.h"
#include "platform/message_sink.h"
#include "platform/ui/clipboard.h"
#include "views/ondrava_pc_view.h"
#include "views/page_tools.h"

#include <QAction>
#include <QToolBar>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace ondrava {

namespace {

bool IsComputationPage(int page) {
    return ::IsDocumentListPage(page);
}

bool IsMeasuredSectionPage(int page) {
    return page == DK_TUNNEL_MEASURED || page == DK_SECTION_MEASURED;
}

// A page whose records are route records of their own list (the plate-change pages' rows hold points
// of several plates).
bool IsRouteListPage(int page) {
    return ::RouteKindOfPage(page) >= 0 && !::IsPlateChangePage(page);
}

} // namespace

bool PageDeletesRecords(int page) {
    const PageRow* row = FindPageRow(page);
    return row != nullptr && (row->flags & kDeletesRows) != 0;
}

bool PageMovesRecords(int page) {
    const PageRow* row = FindPageRow(page);
    return row != nullptr && (row->flags & kMovesRows) != 0;
}

bool RowCommandEnabled(const RowCommandState& s) {
    const int page = s.page;
    // The broken chains behind a declined question: the page is shown, not changed.
    const bool heldChains = page == DK_BREAK_CHAINS && s.currentRecord > 0;
    // What writes the project: an editable document, an input page.
    const bool mayWrite = s.editable && page >= DK_RESULTS && !heldChains;
    const bool sidePage = page == DK_TRANSECT || ::IsTunnelItemPage(page);

    switch (s.command) {
    case kIdInsertRow:
        if (!s.editable || heldChains) return false;
        // The measured sections take a point wherever the selection is (before it, else at the end);
        // the observations of a station go to its end.
        if (IsMeasuredSectionPage(page)) return true;
        if (page == DK_NET_STATIONS) return s.hasCurrentStation;
        // A known point goes before the selected one, else after the last, while a slot is free.
        if (page == DK_NET_KNOWN_POINTS) return s.freeKnownSlot;
        // The other survey and the computation pages have no default record: nothing to insert.
        if (page < kSurveyBorder || IsComputationPage(page)) return false;
        return s.singleRecordRow && (IsRouteListPage(page) || ::IsPlateChangePage(page) ||
                                     page == DK_CONTROL_POINTS);
    case kIdDeleteRow:
        if (page == DK_FORWARD || page == DK_INVERSE) return s.selectionOnRecord;
        return s.editable && !heldChains && page > kTableBorder && PageDeletesRecords(page) &&
               s.selectionOnRecord;
    case kIdMoveUp:
    case kIdMoveDown:
        if (!s.editable || heldChains || !PageMovesRecords(page) || !s.singleRecordRow) return false;
        return s.command == kIdMoveUp ? s.recordAbove : s.recordBelow;
    case kIdSideCombo:
        return sidePage || page == DK_SLOPE_PARAMS;
    case kIdClear:
    case kIdEditCut:
        return mayWrite && s.selectionHasText;
    case kIdEditCopy:
        return s.selectionHasText;
    case kIdEditPaste:
        return mayWrite && s.clipboardHasText;
    case kIdImportText:
        // The record files of the field records are imported by the dialog itself.
        if (page == DK_CROSS_SECTIONS || page == DK_TUNNEL_SECTIONS || IsMeasuredSectionPage(page))
            return true;
        // The import replaces the page's records, and these pages can make none from a row: it
        // would only delete.
        if (page == DK_LEVEL_KNOWN_POINTS || page == DK_NET_KNOWN_POINTS || page == DK_NET_AZIMUTHS) return false;
        return mayWrite;
    case kIdSameAsLeft:
        return mayWrite && sidePage && s.side != 1;
    case kIdSameAsRight:
        return mayWrite && sidePage && s.side == 1;
    case kIdCurveSplit:
    case kIdSwitchbackSplit:
    case kIdInsertElements:
        return mayWrite && page == DK_JD_LINE && s.toolDialogInstalled;
    case kIdAutoSuperelevation:
        return mayWrite && page == DK_PLATE_SLOPE && s.toolDialogInstalled;
    case kIdStakeList:
        return page == DK_FORWARD && s.toolDialogInstalled;
    case kIdCadImport:
        // Records of the route, of a tunnel template's side, or ground points of a measured section.
        return s.editable && (page == DK_JD_LINE || page == DK_ELEMENT_LINE ||
                              ::IsTunnelItemPage(page) || page == DK_SECTION_MEASURED);
    default:
        return false;
    }
}

} // namespace ondrava

using namespace ondrava;

namespace {

// The commands whose enabled state RowCommandEnabled gives.
constexpr int kRuledCommands[] = {
    kIdInsertRow,  kIdDeleteRow,       kIdMoveUp,         kIdMoveDown,
    kIdSideCombo,  kIdClear,           kIdEditCut,        kIdEditCopy,
    kIdEditPaste,  kIdImportText,      kIdSameAsLeft,     kIdSameAsRight,
    kIdCurveSplit, kIdSwitchbackSplit, kIdInsertElements, kIdAutoSuperelevation,
    kIdStakeList,  kIdCadImport,
};

// The drawing stays off while a command changes several rows, so that the writers' requests do
// nothing; the command makes one request at its end.
class DrawingPause {
public:
    explicit DrawingPause(COndravaPcDoc& doc) : doc_(doc), drawing_(doc.m_bDrawing) { doc_.m_bDrawing = 0; }
    ~DrawingPause() { doc_.m_bDrawing = drawing_; }
    DrawingPause(const DrawingPause&) = delete;
    DrawingPause& operator=(const DrawingPause&) = delete;

private:
    COndravaPcDoc& doc_;
    int drawing_;
};

// Plates a and b have swapped places: their change points follow them, and both lists are sorted
// again (they are kept by plate).
void SwapPlateNumbers(CRoute& route, int a, int b) {
    for (RouteKind kind : {RK_WIDE_PLUS_POINTS, RK_SUPER_ELE_POINTS}) {
        for (int i = 0, n = route.GetRecordCount(kind); i < n; ++i) {
            PLATE_CHANGE_POINT point{};
            if (!route.GetRecord(kind, &point, i) || (point.nSection != a && point.nSection != b)) continue;
            point.nSection = static_cast<std::int16_t>(point.nSection == a ? b : a);
            route.SetRecord(kind, point, i);
        }
    }
    route.SortWidePlusPoints();
    route.SortSuperElePoints();
}

bool IsPlanPage(int page) {
    return page == DK_BREAK_CHAINS || page == DK_JD_LINE || page == DK_ELEMENT_LINE;
}

} // namespace

// ---- Which rows show records ----

// The row shows a record: a data row with a record index that is not the blank last row (on the
// measured sections a point row, from row 2).
bool COndravaPcView::ShowsRecord(int row) const {
    const CGridCtrl& grid = *m_pGridCtrl;
    if (row < grid.GetFixedRowCount() || row >= grid.GetRowCount()) return false;
    // Row 1 of the measured sections is their information row.
    const int kind = DataKind();
    if ((kind == DK_TUNNEL_MEASURED || kind == DK_SECTION_MEASURED) && row < 2) return false;
    if (grid.GetItemData(row, 0) < 0) return false;
    return !(row == grid.GetRowCount() - 1 && IsRowEmpty(row));
}

// The row a move takes: the focused one, else a one-row selection's; -1 for none.
int COndravaPcView::MoveRow() const {
    const CGridCtrl& grid = *m_pGridCtrl;
    const CCellID focus = grid.GetFocusCell();
    if (grid.IsValid(focus)) return focus.row;
    const CCellRange range = grid.GetSelectedCellRange();
    return range.IsValid() && range.minRow == range.maxRow ? range.minRow : -1;
}

RowCommandState COndravaPcView::CommandState(int command) const {
    RowCommandState s;
    s.command = command;
    s.page = DataKind();
    if (const COndravaPcDoc* doc = GetDocument()) {
        s.editable = doc->m_bEditable != 0;
        s.currentRecord = doc->m_nCurrentRecord;
        s.side = doc->m_nSide;
        s.hasCurrentStation =
            doc->m_planeNet.CurrentStation() >= 0 &&
            doc->m_planeNet.CurrentStation() < static_cast<int>(doc->m_planeNet.Stations().size());
        s.freeKnownSlot = doc->m_planeNet.GetRecordCount() < CPlaneNetwork::kKnownSlots;
    }
    s.selectionOnRecord = CanEditSelection(false) != 0;
    s.singleRecordRow = CanEditSelection(true) != 0;
    // Looked at only where it counts: a large empty selection is read cell by cell.
    if (command == kIdClear || command == kIdEditCut || command == kIdEditCopy)
        s.selectionHasText = HasSelectedText() != 0;
    const int row = MoveRow();
    s.recordAbove = ShowsRecord(row) && ShowsRecord(row - 1);
    s.recordBelow = ShowsRecord(row) && ShowsRecord(row + 1);
    if (command == kIdEditPaste) s.clipboardHasText = ClipboardHasText();
    s.toolDialogInstalled = PageToolInstalled(command);
    return s;
}

// The enabling rule's update handlers and the row commands' handlers (row_commands.cpp).
void COndravaPcView::RegisterRowCommands() {
    for (int id : kRuledCommands)
        OnUpdateCommand(id, [this, id](CCmdUI& ui) { ui.Enable(RowCommandEnabled(CommandState(id))); });
    OnCommand(kIdInsertRow, [this] { OnInsertRow(); });
    OnCommand(kIdDeleteRow, [this] { OnDeleteRows(); });
    OnCommand(kIdMoveUp, [this] { OnMoveRow(-1); });
    OnCommand(kIdMoveDown, [this] { OnMoveRow(1); });
}

void COndravaPcView::UpdateToolBarStates() {
    for (QAction* action : m_pToolBar->actions()) {
        const int id = action->data().toInt();
        if (action->isSeparator() || id == 0) continue;
        CCmdUI ui(id);
        if (!OnUpdateCmdUI(ui)) ui.Enable(HasCommandHandler(id));
        if (action->isEnabled() != ui.Enabled()) action->setEnabled(ui.Enabled());
    }
}

// ---- Insert ----

// Insert a row before the selected one (32773), delete the selected rows after asking (32774),
// move the focused row up or down (32787, 32788).
void COndravaPcView::OnInsertRow() {
    COndravaPcDoc* doc = GetDocument();
    if (!HasPageData() || !RowCommandEnabled(CommandState(kIdInsertRow))) return;
    CGridCtrl& grid = *m_pGridCtrl;
    const int kind = doc->m_nDataKind;
    const CCellRange range = grid.GetSelectedCellRange();
    int at = range.IsValid() ? range.minRow : grid.GetFocusCell().row;
    // The measured sections and the known points put a point before the selected one, else after the
    // last.
    if ((kind == DK_TUNNEL_MEASURED || kind == DK_SECTION_MEASURED || kind == DK_NET_KNOWN_POINTS) &&
        !ShowsRecord(at))
        at = -1;
    if (kind == DK_NET_STATIONS) at = -1;
    const int shown = AddPageRecord(at);
    if (shown < 0) return;
    grid.SetSelectedRange(CCellRange{});
    if (grid.IsValid(shown, 1)) FocusCell(shown, 1);
    if (kind != DK_PIER_LAYOUT) doc->RequestGraphRedraw(kind);
    doc->UpdateAllViews(this, 1);
}

// ---- Delete ----

void COndravaPcView::OnDeleteRows() {
    COndravaPcDoc* doc = GetDocument();
    if (!HasPageData() || !RowCommandEnabled(CommandState(kIdDeleteRow))) return;
    CGridCtrl& grid = *m_pGridCtrl;
    const int kind = doc->m_nDataKind;
    CCellRange range = grid.GetSelectedCellRange();
    if (!range.IsValid()) {
        const CCellID focus = grid.GetFocusCell();
        range = CCellRange{focus.row, focus.col, focus.row, focus.col};
    }
    if (ShowUtf8Message("您是否真的要删除选择的记录?", MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) !=
        IDYES)
        return;

    // Pier items as they were numbered before: each deleted one leaves the drawing by its number,
    // the last first, so that the numbers of those still to go hold.
    std::vector<int> deletedPiers;
    {
        DrawingPause pause(*doc);
        grid.SetRedraw(false);
        const int first = std::max(range.minRow, grid.GetFixedRowCount());
        for (int row = std::min(range.maxRow, grid.GetRowCount() - 1); row >= first; --row) {
            // The blank row at the end stays, even where it shows what a new record takes (the
            // element page's line type).
            if (row == grid.GetRowCount() - 1 && grid.GetItemData(row, 0) < 0) continue;
            const auto record = grid.GetItemData(row, 0);
            if (DeleteRowRecord(row) == 1 && kind == DK_PIER_LAYOUT && record >= 0)
                deletedPiers.push_back(static_cast<int>(record));
        }
        grid.SetRedraw(true);
    }
    grid.SetSelectedRange(CCellRange{});

    if (kind == DK_PIER_LAYOUT) {
        CGraphGenerator* generator = doc->GraphGenerator();
        if (doc->m_bDrawing != 0 && generator != nullptr && generator->Request().currentRoute != nullptr)
            for (int item : deletedPiers) {
                generator->Request().recordIndex = item;
                generator->Request().mode = DM_BRIDGE_ITEM_DELETE;
                generator->RequestRedraw();
            }
    } else if (IsPlanPage(kind)) {
        doc->StartGraphWorker();
    } else if (kind > kTableBorder) {
        doc->RequestGraphRedraw(kind);
    }
    // The change points are sorted again: the page is laid out from them.
    if (IsPlateChangePage(kind)) {
        const CCellID focus = grid.GetFocusCell();
        OnUpdate(nullptr, 0);
        if (grid.IsValid(focus.row, 1)) FocusCell(focus.row, 1);
    }
    doc->UpdateAllViews(this, 0);
}

// ---- Move ----

void COndravaPcView::OnMoveRow(int step) {
    COndravaPcDoc* doc = GetDocument();
    const int command = step < 0 ? kIdMoveUp : kIdMoveDown;
    if (doc == nullptr || CurrentRoute() == nullptr || !RowCommandEnabled(CommandState(command))) return;
    CGridCtrl& grid = *m_pGridCtrl;
    const int row = MoveRow();
    const int col = std::max(grid.GetFocusCell().col, grid.GetFixedColumnCount());
    if (MoveGridRow(row, step) != 1) return;
    // The selection and the focus follow the row.
    const int target = row + step;
    grid.SetSelectedRange(CCellRange{});
    if (ShowsRecord(target) && grid.IsValid(target, col)) {
        grid.SetSelectedRange(
            CCellRange{target, grid.GetFixedColumnCount(), target, grid.GetColumnCount() - 1});
        FocusCell(target, col);
    }
    if (IsPlanPage(doc->m_nDataKind)) doc->StartGraphWorker();
    doc->RequestGraphRedraw(doc->m_nDataKind);
    doc->UpdateAllViews(this, 0);
}

// Swaps the row with row + step (clamped to row 1) in the grid and in the model, and writes both
// rows back; 1 when done, 0 (nothing changed) unless both rows show records of a page that moves
// them.
int COndravaPcView::MoveGridRow(int row, int step) {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (doc == nullptr || route == nullptr) return 0;
    CGridCtrl& grid = *m_pGridCtrl;
    const int kind = doc->m_nDataKind;
    const int target = std::max(row + step, 1);
    if (target == row || !ShowsRecord(row) || !ShowsRecord(target)) return 0;
    const int a = static_cast<int>(grid.GetItemData(row, 0));
    const int b = static_cast<int>(grid.GetItemData(target, 0));

    auto swapSlots = [](CRecordArray* list, int i, int j) {
        if (list == nullptr || i < 0 || j < 0 || i >= list->count || j >= list->count) return false;
        std::swap(list->items[i], list->items[j]);
        return true;
    };
    if (kind == DK_TUNNEL_MEASURED) {
        TUNNEL_MEASURED_SECTION* section = doc->m_tunnelSectionFile.GetSection(doc->m_nCurrentRecord);
        const int count = section != nullptr ? static_cast<int>(section->points.size()) : 0;
        if (a < 0 || b < 0 || a >= count || b >= count) return 0;
        std::swap(section->points[static_cast<std::size_t>(a)], section->points[static_cast<std::size_t>(b)]);
        CTunnelSectionFile::ComputeOverUnderBreak(section, doc->m_bTunnelClosure != 0);
        doc->m_tunnelSectionFile.SetModifiedFlags(doc->m_tunnelSectionFile.ModifiedFlags() | 2);
    } else if (kind == DK_SECTION_QUERY) {
        std::vector<double>& stations = doc->m_sectionStations;
        if (a < 0 || b < 0 || a >= static_cast<int>(stations.size()) ||
            b >= static_cast<int>(stations.size()))
            return 0;
        std::swap(stations[static_cast<std::size_t>(a)], stations[static_cast<std::size_t>(b)]);
    } else if (kind == DK_CONTROL_POINTS) {
        if (!swapSlots(&doc->m_controlPoints, a, b)) return 0;
    } else if (PageMovesRecords(kind)) {
        const auto rk = static_cast<RouteKind>(RouteKindOfPage(kind));
        if (!swapSlots(route->GetContainer(rk, PageSubList(kind)), a, b)) return 0;
        // The change points name their plate by its number: they go with it.
        if (kind == DK_TRANSECT) SwapPlateNumbers(*route, a, b);
    } else {
        return 0;
    }
    if (IsRoutePage(kind) && kind != DK_SECTION_QUERY) doc->SetModifiedFlag(true);

    // The texts go with their records. A measured point's row shows the point whole, its name in the
    // fixed column included; elsewhere the computed cells stay, the writers fill them.
    const bool wholeRow = kind == DK_TUNNEL_MEASURED || !IsInputPage(kind);
    const int firstCol = kind == DK_TUNNEL_MEASURED ? 0 : grid.GetFixedColumnCount();
    for (int col = firstCol; col < grid.GetColumnCount(); ++col) {
        const bool readOnly =
            ((grid.GetItemState(row, col) | grid.GetItemState(target, col)) & GridState::kReadOnly) != 0;
        if (readOnly && !wholeRow) continue;
        const QString text = grid.GetItemText(row, col);
        grid.SetItemText(row, col, grid.GetItemText(target, col));
        grid.SetItemText(target, col, text);
    }
    {
        DrawingPause pause(*doc);
        WriteRowBack(row);
        WriteRowBack(target);
    }
    return 1;
}
