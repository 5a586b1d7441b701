// Keeping grid rows and the records they show in step: a record for a new row, the record of a
// deleted row, and what the selection allows. A row's column-0 item data is the index of its record
// (or of its entry in one of the document's lists); every change here keeps the rows below pointing
// at the same records. What a page's new record holds and what deleting one does to the rest of the
// route are the page family's rules (views/pages/).
#include "views/ondrava_pc_view.h"

#include "document/ondrava_pc_doc.h"
#include "model/route.h"

namespace {

// The sub-list a page's records live in.
int SubListOfPage(const COndravaPcDoc& doc, int kind) {
    switch (kind) {
    case DK_SLOPE_PARAMS:
        return doc.m_nSide;
    case DK_SLOPE_TEMPLATE:
    case DK_PIER_TEMPLATES:
    case DK_TUNNEL_EXCAVATION:
    case DK_TUNNEL_PRIMARY:
    case DK_TUNNEL_LINING:
        return doc.m_nCurrentRecord;
    default:
        return -1;
    }
}

} // namespace

int COndravaPcView::AddPageRecord(int row) {
    // A row a bulk edit still has to write keeps its number only until rows move.
    if (m_pBulkEdit != nullptr) m_pBulkEdit->Flush();
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (doc == nullptr || route == nullptr) return -1;
    CGridCtrl& grid = *m_pGridCtrl;
    const int kind = doc->m_nDataKind;
    const int fixedRows = grid.GetFixedRowCount();
    if (row >= 0 && (row < fixedRows || row >= grid.GetRowCount())) return -1;
    const bool append = row < 0;

    // Where the record goes: before the record the row shows, or at the end.
    auto insertIndex = [&](int count) {
        if (append) return count;
        const auto shown = grid.GetItemData(row, 0);
        return shown >= 0 && shown < count ? static_cast<int>(shown) : count;
    };

    int index = -1;
    if (IsPlateChangePage(kind)) {
        // The row's points are made by its writer, one per plate cell.
    } else if (IsDocumentListPage(kind)) {
        index = AddComputationEntry(kind, append ? -1 : row - fixedRows);
    } else if (kind == DK_CONTROL_POINTS) {
        index = doc->m_controlPointSet.AddPoint(COORDINATE{},
                                                insertIndex(doc->m_controlPointSet.GetPointCount()));
        if (index < 0) return -1;
    } else {
        const int routeKind = RouteKindOfPage(kind);
        if (routeKind < 0) return -1;
        const auto rk = static_cast<RouteKind>(routeKind);
        const int sub = SubListOfPage(*doc, kind);
        if (route->GetContainer(rk, sub) == nullptr) return -2;
        const int at = insertIndex(route->GetRecordCount(rk, sub));
        int result = -1;
        switch (kind) {
        case DK_JD_LINE:
        case DK_ELEMENT_LINE:
        case DK_BREAK_CHAINS:
            result = AddAlignmentRecord(route, kind, rk, sub, at);
            break;
        case DK_PROFILE:
            result = AddProfileRecord(route, kind, rk, sub, at);
            break;
        case DK_TRANSECT:
            result = AddCrossSectionRecord(route, kind, rk, sub, at);
            break;
        case DK_TUNNEL_EXCAVATION:
        case DK_TUNNEL_PRIMARY:
        case DK_TUNNEL_LINING:
        case DK_TUNNEL_POINTS:
        case DK_TUNNEL_TEMPLATES_FIXED:
        case DK_TUNNEL_TEMPLATES:
        case DK_TUNNEL_OFFSET:
            result = AddTunnelRecord(route, kind, rk, sub, at);
            break;
        case DK_SLOPE_PARAMS:
        case DK_SLOPE_TEMPLATE:
            result = AddSlopeRecord(route, kind, rk, sub, at);
            break;
        case DK_PIER_LAYOUT:
        case DK_PIER_TEMPLATES:
        case DK_CONSTRUCTS:
            result = AddBridgeStructureRecord(route, kind, rk, sub, at);
            break;
        default:
            return -1;
        }
        if (result == -2) return -2;
        if (result < 0) return -1;
        index = result;
    }

    // The grid row: on append the edited blank row shows the record and a new blank row follows.
    const int added = InsertGridRow(append ? -1 : row);
    if (added < 0) {
        // No row for it: the record goes again, so that rows and records stay one to one.
        if (index >= 0) {
            if (IsDocumentListPage(kind)) {
                EraseComputationEntry(kind, index);
            } else if (kind == DK_CONTROL_POINTS) {
                doc->m_controlPointSet.RemovePoint(index, CControlPointSet::kPointList);
            } else {
                route->DeleteRecord(static_cast<RouteKind>(RouteKindOfPage(kind)), index,
                                    SubListOfPage(*doc, kind));
            }
        }
        return -1;
    }
    const int shown = append ? added - 1 : added;
    if (index >= 0) {
        // The rows below show records whose indices moved up by one.
        if (!append)
            for (int r = added + 1; r < grid.GetRowCount(); ++r) {
                const auto data = grid.GetItemData(r, 0);
                if (data >= index) grid.SetItemData(r, 0, data + 1);
            }
        grid.SetItemData(shown, 0, index);
    }
    if (kind != DK_SECTION_MEASURED && kind != DK_TUNNEL_MEASURED) doc->SetModifiedFlag(true);

    if (kind == DK_PIER_LAYOUT && !append) DrawInsertedPier(index);
    return shown;
}

int COndravaPcView::DeleteRowRecord(int row) {
    if (m_pBulkEdit != nullptr) m_pBulkEdit->Flush();
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (doc == nullptr || route == nullptr || row < 0) return 0;
    CGridCtrl& grid = *m_pGridCtrl;
    const int kind = doc->m_nDataKind;
    const int fixedRows = grid.GetFixedRowCount();
    if (row < fixedRows || row >= grid.GetRowCount()) return 0;
    const auto record = grid.GetItemData(row, 0);
    const int sub = SubListOfPage(*doc, kind);

    if (IsPlateChangePage(kind)) {
        DeletePlateChangePoints(route, row);
    } else if (record < 0) {
        // A row without a record has nothing to delete in the model.
    } else if (IsDocumentListPage(kind)) {
        if (!DeleteComputationEntry(kind, row - fixedRows)) return 0;
    } else if (kind == DK_CONTROL_POINTS) {
        // The point the row shows, by its index; anything but success keeps row and point.
        if (doc->m_controlPointSet.RemovePoint(static_cast<int>(record), CControlPointSet::kPointList) != 1)
            return 0;
    } else {
        const int routeKind = RouteKindOfPage(kind);
        if (routeKind < 0) return 0;
        const auto rk = static_cast<RouteKind>(routeKind);
        if (kind == DK_BREAK_CHAINS || kind == DK_JD_LINE || kind == DK_ELEMENT_LINE) {
            if (!DeleteAlignmentRecord(route, kind, rk, static_cast<int>(record))) return 0;
        } else if (route->DeleteRecord(rk, static_cast<int>(record), sub) < 0) {
            return 0;
        }
    }

    // Row 1 of an input page keeps its cell kinds: row 2 moves up into it instead.
    const bool input = IsInputPage(kind);
    if (input && row == 1 && fixedRows == 1 && kind != DK_NET_KNOWN_POINTS && kind != DK_NET_STATIONS &&
        grid.GetRowCount() > 2) {
        for (int col = 0; col < grid.GetColumnCount(); ++col) {
            if (col >= grid.GetFixedColumnCount() && (grid.GetItemState(1, col) & GridState::kReadOnly) == 0)
                grid.SetItemText(1, col, grid.GetItemText(2, col));
            grid.SetItemData(1, col, grid.GetItemData(2, col));
        }
        grid.DeleteRow(2);
    } else {
        grid.DeleteRow(row);
    }
    if (input) {
        RenumberRows(row);
        if (record >= 0 && !IsPlateChangePage(kind))
            for (int r = fixedRows; r < grid.GetRowCount(); ++r) {
                const auto data = grid.GetItemData(r, 0);
                if (data > record) grid.SetItemData(r, 0, data - 1);
            }
        if (grid.IsValid(row, 1)) grid.SetFocusCell(row, 1);
    }
    if (IsRoutePage(kind)) doc->SetModifiedFlag(true);
    return 1;
}

int COndravaPcView::CanEditSelection(bool singleRow) const {
    const CGridCtrl& grid = *m_pGridCtrl;
    CCellRange range = grid.GetSelectedCellRange();
    if (!range.IsValid()) {
        const CCellID focus = grid.GetFocusCell();
        if (!grid.IsValid(focus)) return 0;
        range = CCellRange{focus.row, focus.col, focus.row, focus.col};
    }
    const int first = range.minRow;
    if (first < grid.GetFixedRowCount() || first >= grid.GetRowCount()) return 0;
    if (grid.GetItemData(first, 0) < 0) return 0;
    if (first == grid.GetRowCount() - 1 && IsRowEmpty(first)) return 0;
    if (singleRow && range.maxRow != range.minRow) return 0;
    return 1;
}

int COndravaPcView::HasSelectedText() const {
    const CGridCtrl& grid = *m_pGridCtrl;
    const CCellRange range = grid.GetSelectedCellRange();
    if (!range.IsValid()) return 0;
    for (int row = range.minRow; row <= range.maxRow; ++row)
        for (int col = range.minCol; col <= range.maxCol; ++col)
            if (grid.IsValid(row, col) && !grid.GetItemText(row, col).isEmpty()) return 1;
    return 0;
}
