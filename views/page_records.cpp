// Keeping grid rows and the records they show in step: the page's default record for a new row, the
// record of a deleted row, and what the selection allows. A row's column-0 item data is the index of
// its record (or of its entry in one of the document's lists); every change here keeps the rows
// below pointing at the same records.
#include "views/ondrava_pc_view.h"

#include "document/ondrava_pc_doc.h"
#include "drawing/draw_mode.h"
#include "drawing/graph_generator.h"
#include "model/route.h"

#include <QString>

#include <algorithm>

namespace {

bool IsPlateChangePage(int kind) {
    return kind == DK_PLATE_WIDTH || kind == DK_PLATE_SLOPE;
}

// Pages whose rows are entries of a list the document holds, row r showing entry r - 1.
bool IsDocumentListPage(int kind) {
    return kind == DK_FORWARD || kind == DK_INVERSE || kind == DK_SECTION_QUERY;
}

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

// A plate goes in before `index`: the change points of the plates from there on follow their plate.
void RenumberPlatesAfterInsert(CRoute& route, int index, int step) {
    for (RouteKind kind : {RK_WIDE_PLUS_POINTS, RK_SUPER_ELE_POINTS}) {
        const int count = route.GetRecordCount(kind);
        for (int i = 0; i < count; ++i) {
            PLATE_CHANGE_POINT point{};
            if (!route.GetRecord(kind, &point, i) || point.nSection < index) continue;
            point.nSection = static_cast<std::int16_t>(point.nSection + step);
            route.SetRecord(kind, point, i);
        }
    }
}

} // namespace

int COndravaPcView::AddPageRecord(int row) {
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
        const int entry = append ? -1 : row - fixedRows;
        if (kind == DK_FORWARD) {
            const int count = static_cast<int>(doc->m_forwardInputs.size() / 2);
            index = entry < 0 || entry > count ? count : entry;
            doc->m_forwardInputs.insert(doc->m_forwardInputs.begin() + 2 * index, {0.0, 0.0});
        } else if (kind == DK_INVERSE) {
            const int count = static_cast<int>(doc->m_inversePoints.size());
            index = entry < 0 || entry > count ? count : entry;
            doc->m_inversePoints.insert(doc->m_inversePoints.begin() + index, COORDINATE{});
        } else {
            const int count = static_cast<int>(doc->m_sectionStations.size());
            index = entry < 0 || entry > count ? count : entry;
            doc->m_sectionStations.insert(doc->m_sectionStations.begin() + index, 0.0);
        }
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
            result = route->AddRecord(rk, JD_POINT{}, sub, at);
            break;
        case DK_ELEMENT_LINE: {
            ROAD_ELEMENT element{};
            ROAD_ELEMENT before{};
            // An element starts where the one before it ends; the first at the route's start.
            if (at > 0 && route->GetElement(&before, at - 1))
                element.Mile = before.Mile + before.Length;
            else
                element.Mile = doc->m_dStartChainage;
            result = route->AddRecord(rk, element, sub, at);
            break;
        }
        case DK_PROFILE:
            result = route->AddRecord(rk, GRADE_POINT{}, sub, at);
            break;
        case DK_BREAK_CHAINS:
            result = route->AddRecord(rk, BREAK_CHAIN{}, sub, at);
            break;
        case DK_TRANSECT: {
            TRANSECT_PLATE plate{};
            plate.Direction = static_cast<std::int16_t>(doc->m_nSide);
            plate.FirstWidePlusPoint = plate.LastWidePlusPoint = -1;
            plate.FirstSuperElePoint = plate.LastSuperElePoint = -1;
            const bool inserted = at < route->GetRecordCount(rk);
            result = route->AddRecord(rk, plate, sub, at);
            if (inserted && result >= 0) RenumberPlatesAfterInsert(*route, result, 1);
            break;
        }
        case DK_TUNNEL_EXCAVATION:
        case DK_TUNNEL_PRIMARY:
        case DK_TUNNEL_LINING: {
            MODEL_ITEM item{};
            item.radius = 1e9;
            item.angle = 1e9;
            result = route->AddRecord(rk, item, sub, at);
            break;
        }
        case DK_TUNNEL_POINTS:
            result = route->AddRecord(rk, TUNNEL_POINT{}, sub, at);
            break;
        case DK_TUNNEL_TEMPLATES_FIXED: {
            TUNNEL_SECTION section{};
            section.nWaTemplate = section.nOneTemplate = section.nTwoTemplate = -1;
            result = route->AddRecord(rk, section, sub, at);
            break;
        }
        case DK_TUNNEL_TEMPLATES: {
            TUNNEL_MILE mile{};
            mile.nWaTemplate = mile.nOneTemplate = mile.nTwoTemplate = -1;
            result = route->AddRecord(rk, mile, sub, at);
            break;
        }
        case DK_TUNNEL_OFFSET:
            result = route->AddRecord(rk, TUNNEL_OFFSET{}, sub, at);
            break;
        case DK_SLOPE_PARAMS:
            result = route->AddRecord(rk, SLOPE_DATA{}, sub, at);
            break;
        case DK_SLOPE_TEMPLATE:
            result = route->AddRecord(rk, SLOPE_FACTOR{}, sub, at);
            break;
        case DK_PIER_LAYOUT: {
            BRIDGE_ITEM item{};
            item.Angle = 90.0;
            result = route->AddRecord(rk, item, sub, at);
            break;
        }
        case DK_PIER_TEMPLATES:
            result = route->AddRecord(rk, BRIDGE_AXIS{}, sub, at);
            break;
        case DK_CONSTRUCTS:
            result = route->AddRecord(rk, CONSTRUCT{}, sub, at);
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
                if (kind == DK_FORWARD)
                    doc->m_forwardInputs.erase(doc->m_forwardInputs.begin() + 2 * index,
                                               doc->m_forwardInputs.begin() + 2 * index + 2);
                else if (kind == DK_INVERSE)
                    doc->m_inversePoints.erase(doc->m_inversePoints.begin() + index);
                else
                    doc->m_sectionStations.erase(doc->m_sectionStations.begin() + index);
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

    if (kind == DK_PIER_LAYOUT && !append && doc->m_bDrawing != 0) {
        if (ondrava::CGraphGenerator* generator = doc->GraphGenerator();
            generator != nullptr && generator->Request().currentRoute != nullptr) {
            generator->Request().recordIndex = index;
            generator->Request().mode = ondrava::DM_BRIDGE_ITEM_INSERT;
            generator->RequestRedraw();
        }
    }
    return shown;
}

int COndravaPcView::DeleteRowRecord(int row) {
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
        // One point per plate cell; every index kept by the page above a deleted one drops by one.
        const auto pointKind = kind == DK_PLATE_WIDTH ? RK_WIDE_PLUS_POINTS : RK_SUPER_ELE_POINTS;
        for (int col = 3; col < grid.GetColumnCount(); ++col) {
            const auto point = grid.GetItemData(row, col);
            if (point < 0) continue;
            if (route->DeleteRecord(pointKind, static_cast<int>(point)) < 0) continue;
            grid.SetItemData(row, col, -1);
            for (int r = fixedRows; r < grid.GetRowCount(); ++r)
                for (int c = 0; c < grid.GetColumnCount(); ++c) {
                    if (c == 1 || c == 2) continue; // these keep the row's chainage
                    const auto kept = grid.GetItemData(r, c);
                    if (kept > point) grid.SetItemData(r, c, kept - 1);
                }
        }
        // The plates' index ranges follow the points that are left.
        if (kind == DK_PLATE_WIDTH)
            route->SortWidePlusPoints();
        else
            route->SortSuperElePoints();
    } else if (record < 0) {
        // A row without a record has nothing to delete in the model.
    } else if (IsDocumentListPage(kind)) {
        const int entry = row - fixedRows;
        if (kind == DK_FORWARD) {
            if (2 * entry + 1 >= static_cast<int>(doc->m_forwardInputs.size())) return 0;
            doc->m_forwardInputs.erase(doc->m_forwardInputs.begin() + 2 * entry,
                                       doc->m_forwardInputs.begin() + 2 * entry + 2);
        } else if (kind == DK_INVERSE) {
            if (entry >= static_cast<int>(doc->m_inversePoints.size())) return 0;
            doc->m_inversePoints.erase(doc->m_inversePoints.begin() + entry);
        } else {
            if (entry >= static_cast<int>(doc->m_sectionStations.size())) return 0;
            doc->m_sectionStations.erase(doc->m_sectionStations.begin() + entry);
        }
    } else if (kind == DK_CONTROL_POINTS) {
        // The point the row shows, by its index; anything but success keeps row and point.
        if (doc->m_controlPointSet.RemovePoint(static_cast<int>(record), CControlPointSet::kPointList) != 1)
            return 0;
    } else {
        const int routeKind = RouteKindOfPage(kind);
        if (routeKind < 0) return 0;
        const auto rk = static_cast<RouteKind>(routeKind);
        if (kind == DK_BREAK_CHAINS) {
            BREAK_CHAIN chain{};
            if (!route->GetBreakChain(&chain, static_cast<int>(record))) return 0;
            // The chain's jump is taken out of what follows, so every later record keeps the station
            // it shows (as when the chain's gap is set to nothing).
            route->ShiftChainagesAfter(chain.FrontMile, chain.BackMile - chain.FrontMile);
        }
        if (route->DeleteRecord(rk, static_cast<int>(record), sub) < 0) return 0;
        if (kind == DK_ELEMENT_LINE)
            route->RecomputeElementStarts(Tolerance(), 0);
        else if (kind == DK_JD_LINE)
            route->JdToElements(Tolerance(), 0.0, -1);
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
