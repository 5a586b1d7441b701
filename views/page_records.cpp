// Keeping grid rows and the records they show in step: a record for a new row, the record of a
// deleted row, and what the selection allows. A row's column-0 item data is the index of its record
// (or of its entry in one of the document's lists); every change here keeps the rows below pointing
// at the same records. What a page's new record holds and what deleting one does to the rest of the
// route are the page family's rules (views/pages/).
#include "views/ondrava_pc_view.h"

#include "document/ondrava_pc_doc.h"
#include "files/section_file.h"
#include "model/route.h"
#include "model/section_earthwork.h"
#include "platform/text_codec.h"
#include "views/grid_text.h"

#include <string>

namespace {

// What a new measured point holds where nothing is measured yet.
constexpr double kNotMeasured = ondrava::kNoValue;

// The known points of the levelling and control networks (CPointFile records).
CPointFile* KnownPointFile(COndravaPcDoc& doc, int kind) {
    if (kind == DK_LEVEL_KNOWN_POINTS) return &doc.m_levelNet;
    if (kind == DK_NET_KNOWN_POINTS) return &doc.m_planeNet;
    return nullptr;
}

// A network file holds so many known points and azimuths: one past them would be adjusted with and
// then dropped by the save. Whether the page of `kind` has taken its last slot (false for any other
// page).
bool NetworkSlotsFull(COndravaPcDoc& doc, int kind) {
    if (const CPointFile* known = KnownPointFile(doc, kind))
        return known->GetRecordCount() >= KnownPointSlots(kind);
    return kind == DK_NET_AZIMUTHS &&
           doc.m_planeNet.AzimuthList().size() >= static_cast<std::size_t>(CPlaneNetwork::kAzimuthSlots);
}

} // namespace

int COndravaPcView::PageSubList(int kind) const {
    const COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return -1;
    switch (kind) {
    case DK_SLOPE_PARAMS:
        return doc->m_nSide;
    case DK_SLOPE_TEMPLATE:
    case DK_PIER_TEMPLATES:
    case DK_TUNNEL_EXCAVATION:
    case DK_TUNNEL_PRIMARY:
    case DK_TUNNEL_LINING:
        return doc->m_nCurrentRecord;
    default:
        return -1;
    }
}

// Room for `more` records appended to the page's list at once (a paste of many rows); on a
// change-point page, for `more` points.
void COndravaPcView::ReservePageRecords(int more) {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (more <= 0 || !HasPageData()) return;
    const int kind = doc->m_nDataKind;
    // A list held in a block is copied out on its first change anyway; only slot tables get room.
    auto reserve = [more](CRecordArray* list) {
        if (list != nullptr && list->blockCount == 0) list->Reserve(more);
    };
    if (IsDocumentListPage(kind)) return;
    if (IsPlateChangePage(kind)) {
        if (route != nullptr)
            reserve(route->GetContainer(kind == DK_PLATE_WIDTH ? RK_WIDE_PLUS_POINTS : RK_SUPER_ELE_POINTS));
    } else if (kind == DK_CONTROL_POINTS) {
        reserve(&doc->m_controlPointSet.points);
    } else if (kind == DK_NET_KNOWN_POINTS) {
        doc->m_planeNet.ReserveRecords(more);
    } else if (route != nullptr && RouteKindOfPage(kind) >= 0) {
        reserve(route->GetContainer(static_cast<RouteKind>(RouteKindOfPage(kind)), PageSubList(kind)));
    }
}

// Makes the page's default record before the record of `row` (-1: appended), inserts its grid row
// and gives it the record's index; the rows below keep showing their records (their indices rise
// by one). On append the row shown is the blank row the record was made for, and a new blank row
// follows (the survey pages keep no blank row: there it is the new last row). The grid row of the
// new record; -1 when none was made; -2 when the route has no container for it. The plate-change
// pages make only the row (its writer makes the points); the known points of the networks (fixed
// slots), the azimuths and the record file make none; a station's observations only grow at its
// end; a new measured point is written through the page's writer at once.
int COndravaPcView::AddPageRecord(int row) {
    // A row a bulk edit still has to write keeps its number only until rows move.
    if (m_pBulkEdit != nullptr) m_pBulkEdit->Flush();
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (!HasPageData()) return -1;
    CGridCtrl& grid = *m_pGridCtrl;
    const int kind = doc->m_nDataKind;
    const int fixedRows = grid.GetFixedRowCount();
    if (row >= 0 && (row < fixedRows || row >= grid.GetRowCount())) return -1;
    // The observations of a station and the azimuths only grow at their end.
    const bool append = row < 0 || kind == DK_NET_STATIONS || kind == DK_NET_AZIMUTHS;
    // The other survey pages end with no blank row: an appended record's row is the last one.
    const bool blankRowPage = kind > kSurveyBorder || IsNetworkInputPage(kind);

    // Where the record goes: before the record the row shows, or at the end.
    auto insertIndex = [&](int count) {
        if (append) return count;
        const auto shown = grid.GetItemData(row, 0);
        return shown >= 0 && shown < count ? static_cast<int>(shown) : count;
    };

    ondrava::GridPage* page = Page(kind);
    int index = -1;
    if (IsPlateChangePage(kind)) {
        // The row's points are made by its writer, one per plate cell.
    } else if (IsDocumentListPage(kind)) {
        index = page->AddListEntry(kind, append ? -1 : row - fixedRows);
    } else if (kind == DK_CONTROL_POINTS) {
        index = doc->m_controlPointSet.AddPoint(COORDINATE{},
                                                insertIndex(doc->m_controlPointSet.GetPointCount()));
        if (index < 0) return -1;
    } else if (CPointFile* known = KnownPointFile(*doc, kind)) {
        // Loading drops empty slots, so the points held are the slots taken.
        if (NetworkSlotsFull(*doc, kind)) return -1;
        index = known->AddRecord(COORDINATE{}, insertIndex(known->GetRecordCount()));
        if (index < 0) return -1;
    } else if (kind == DK_NET_AZIMUTHS) {
        if (NetworkSlotsFull(*doc, kind)) return -1;
        auto& azimuths = doc->m_planeNet.AzimuthList();
        index = static_cast<int>(azimuths.size());
        azimuths.push_back(NET_AZIMUTH{});
    } else if (kind == DK_NET_STATIONS) {
        index = doc->m_planeNet.AddObservation(NET_OBSERVATION{}, doc->m_planeNet.CurrentStation());
        if (index < 0) return -1;
    } else if (kind == DK_SECTION_MEASURED) {
        MEASURED_SECTION* section = doc->m_sectionFile.GetSection(doc->m_nCurrentRecord);
        if (section == nullptr) return -1;
        index = insertIndex(static_cast<int>(section->points.size()));
        MEASURED_POINT point{};
        ondrava::CopyName(point.name, sizeof point.name, std::to_string(section->points.size()));
        // Nothing measured yet: the writer takes the row's offset and elevation as changed.
        point.offset = kNotMeasured;
        point.Z = kNotMeasured;
        section->points.insert(section->points.begin() + index, point);
    } else if (kind == DK_TUNNEL_MEASURED) {
        TUNNEL_MEASURED_SECTION* section = doc->m_tunnelSectionFile.GetSection(doc->m_nCurrentRecord);
        if (section == nullptr) return -1;
        index = insertIndex(static_cast<int>(section->points.size()));
        TUNNEL_MEASURED_POINT point{};
        ondrava::CopyName(point.name, sizeof point.name, std::to_string(section->points.size()));
        // At the section's origin on the design elevation; placed across by the writer.
        double design = 0.0;
        route->ComputeDesignElevation(section->chainage, 0.0, &design, 0);
        point.Z = design;
        point.sectionOffset = kNotMeasured;
        point.radialBreak = point.horizontalBreak = point.verticalBreak = kNotMeasured;
        section->points.insert(section->points.begin() + index, point);
    } else {
        const int routeKind = RouteKindOfPage(kind);
        if (routeKind < 0) return -1;
        const auto rk = static_cast<RouteKind>(routeKind);
        const int sub = PageSubList(kind);
        if (route->GetContainer(rk, sub) == nullptr) return -2;
        const int at = insertIndex(route->GetRecordCount(rk, sub));
        const int result = page == nullptr ? -1 : page->AddRouteRecord(route, kind, rk, sub, at);
        if (result == -2) return -2;
        if (result < 0) return -1;
        index = result;
    }

    // The grid row: on append the blank row at the end shows the record and a new blank row follows.
    const int lastRow = grid.GetRowCount() - 1;
    const bool blankRowAtEnd = blankRowPage && lastRow >= fixedRows && grid.GetItemData(lastRow, 0) < 0;
    const int added = InsertGridRow(append ? -1 : row);
    if (added < 0) {
        // No row for it: the record goes again, so that rows and records stay one to one.
        if (index >= 0) {
            if (IsDocumentListPage(kind)) {
                page->EraseListEntry(kind, index);
            } else if (CPointFile* known = KnownPointFile(*doc, kind)) {
                known->DeleteRecord(index);
            } else if (kind == DK_NET_AZIMUTHS) {
                doc->m_planeNet.AzimuthList().pop_back();
            } else if (kind == DK_NET_STATIONS) {
                doc->m_planeNet.DeleteObservation(doc->m_planeNet.CurrentStation(), index);
            } else if (kind == DK_SECTION_MEASURED) {
                auto& points = doc->m_sectionFile.GetSection(doc->m_nCurrentRecord)->points;
                points.erase(points.begin() + index);
            } else if (kind == DK_TUNNEL_MEASURED) {
                auto& points = doc->m_tunnelSectionFile.GetSection(doc->m_nCurrentRecord)->points;
                points.erase(points.begin() + index);
            } else if (kind == DK_CONTROL_POINTS) {
                doc->m_controlPointSet.RemovePoint(index, CControlPointSet::kPointList);
            } else {
                route->DeleteRecord(static_cast<RouteKind>(RouteKindOfPage(kind)), index, PageSubList(kind));
            }
        }
        return -1;
    }
    const int shown = append && blankRowAtEnd ? added - 1 : added;
    if (index >= 0) {
        // The rows below show records whose indices moved up by one.
        if (!append)
            for (int r = added + 1; r < grid.GetRowCount(); ++r) {
                const auto data = grid.GetItemData(r, 0);
                if (data >= index) grid.SetItemData(r, 0, data + 1);
            }
        grid.SetItemData(shown, 0, index);
    }
    // With its last slot taken, a network page offers no blank row for one more.
    if (append && blankRowAtEnd && NetworkSlotsFull(*doc, kind)) grid.DeleteRow(added);
    // The measured sections and the networks are files of their own, with their own modified flags.
    if (kind != DK_SECTION_MEASURED && kind != DK_TUNNEL_MEASURED && !IsSurveyNetworkPage(kind))
        doc->SetModifiedFlag(true);

    if (!append && page != nullptr) page->RecordInserted(kind, index);
    if (kind == DK_NET_STATIONS) {
        const auto& stations = doc->m_planeNet.Stations();
        const auto station = static_cast<std::size_t>(doc->m_planeNet.CurrentStation());
        grid.SetItemText(shown, 1, AnsiFieldToQString(stations[station].station.Name));
    } else if (kind == DK_SECTION_MEASURED || kind == DK_TUNNEL_MEASURED) {
        // The new point shows its name, the design elevation at the section, and no chainage difference;
        // the writer then computes what the point's place gives.
        const bool tunnel = kind == DK_TUNNEL_MEASURED;
        const auto at = static_cast<std::size_t>(index);
        TUNNEL_MEASURED_SECTION* tunnelSection = doc->m_tunnelSectionFile.GetSection(doc->m_nCurrentRecord);
        MEASURED_SECTION* crossSection = doc->m_sectionFile.GetSection(doc->m_nCurrentRecord);
        const double chainage = tunnel ? tunnelSection->chainage : crossSection->chainage;
        double design = 0.0;
        route->ComputeDesignElevation(chainage, 0.0, &design, 0);
        grid.SetItemText(
            shown, 0,
            AnsiFieldToQString(tunnel ? tunnelSection->points[at].name : crossSection->points[at].name));
        if (tunnel) {
            grid.SetItemText(shown, 2, QStringLiteral("0.000"));
            grid.SetItemText(shown, 5, ondrava::FormatQ("%7.3f", design));
            grid.SetItemText(shown, 7, QStringLiteral("0.000"));
        } else {
            grid.SetItemText(shown, 2, ondrava::FormatQ("%7.3f", design));
            grid.SetItemText(shown, 5, QStringLiteral("0.000"));
        }
        WriteRowBack(shown);
    }
    return shown;
}

// Deletes the record of `row` and the row (row 1 of an input page takes row 2's values instead);
// the rows below keep showing their records. A row without a record only loses its grid row. On
// the plate-change pages every point of the row goes and the points are sorted again, so the page
// must be refilled afterwards. The measured points keep their names in the fixed column (the
// section's results are computed again), a subgrade row takes its record of every plate. 1, or 0
// (no route, bad row, or the record was refused: row and record stay).
int COndravaPcView::DeleteRowRecord(int row) {
    if (m_pBulkEdit != nullptr) m_pBulkEdit->Flush();
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (!HasPageData() || row < 0) return 0;
    CGridCtrl& grid = *m_pGridCtrl;
    const int kind = doc->m_nDataKind;
    const int fixedRows = grid.GetFixedRowCount();
    if (row < fixedRows || row >= grid.GetRowCount()) return 0;
    const bool measured = kind == DK_SECTION_MEASURED || kind == DK_TUNNEL_MEASURED;
    // Row 1 of a measured section is its information row.
    if (measured && row < 2) return 0;
    const auto record = grid.GetItemData(row, 0);
    const int sub = PageSubList(kind);
    // How far the record indices of the rows below drop.
    std::int64_t recordsGone = 1;

    ondrava::GridPage* page = Page(kind);
    if (page != nullptr && page->DeleteRowRecords(kind, route, row)) {
        // The page deleted the records its row shows.
    } else if (record < 0) {
        // A row without a record has nothing to delete in the model.
    } else if (IsDocumentListPage(kind)) {
        if (!page->DeleteListEntry(kind, row - fixedRows)) return 0;
    } else if (kind == DK_CONTROL_POINTS) {
        // The point the row shows, by its index; anything but success keeps row and point.
        if (doc->m_controlPointSet.RemovePoint(static_cast<int>(record), CControlPointSet::kPointList) != 1)
            return 0;
    } else if (CPointFile* known = KnownPointFile(*doc, kind)) {
        if (known->DeleteRecord(static_cast<int>(record)) != 1) return 0;
    } else if (kind == DK_NET_STATIONS) {
        if (doc->m_planeNet.DeleteObservation(doc->m_planeNet.CurrentStation(), static_cast<int>(record)) !=
            1)
            return 0;
    } else if (kind == DK_NET_AZIMUTHS) {
        if (doc->m_planeNet.DeleteAzimuth(static_cast<int>(record)) != 1) return 0;
    } else if (kind == DK_SECTION_MEASURED) {
        MEASURED_SECTION* section = doc->m_sectionFile.GetSection(doc->m_nCurrentRecord);
        if (section == nullptr || record >= static_cast<std::int64_t>(section->points.size())) return 0;
        section->points.erase(section->points.begin() + record);
        doc->m_sectionFile.SetModifiedFlags(doc->m_sectionFile.ModifiedFlags() | 1);
        ondrava::ComputeSectionEarthwork(section, route);
    } else if (kind == DK_TUNNEL_MEASURED) {
        TUNNEL_MEASURED_SECTION* section = doc->m_tunnelSectionFile.GetSection(doc->m_nCurrentRecord);
        if (section == nullptr || record >= static_cast<std::int64_t>(section->points.size())) return 0;
        section->points.erase(section->points.begin() + record);
        doc->m_tunnelSectionFile.SetModifiedFlags(doc->m_tunnelSectionFile.ModifiedFlags() | 1);
        CTunnelSectionFile::ComputeOverUnderBreak(section, doc->m_bTunnelClosure != 0);
    } else if (kind == DK_SUBGRADE) {
        // A station's row shows one record per plate, three columns each after the station and its
        // elevation.
        const int plates = (grid.GetColumnCount() - 2) / 3;
        if (plates <= 0 || record + plates > doc->m_recordFile.GetRecordCount()) return 0;
        for (int i = 0; i < plates; ++i)
            if (doc->m_recordFile.DeleteRecord(static_cast<int>(record)) != 1) return 0;
        recordsGone = plates;
    } else {
        const int routeKind = RouteKindOfPage(kind);
        if (routeKind < 0) return 0;
        const auto rk = static_cast<RouteKind>(routeKind);
        if (page == nullptr || !page->DeleteRouteRecord(route, kind, rk, static_cast<int>(record), sub))
            return 0;
    }

    // Row 1 of an input page keeps its cell kinds: row 2 moves up into it instead. Not where row 1 is
    // one record among others (the known points, the observations) or no record at all.
    const bool input = IsInputPage(kind);
    const bool firstRowStays =
        kind != DK_NET_KNOWN_POINTS && kind != DK_LEVEL_KNOWN_POINTS && kind != DK_NET_STATIONS && !measured;
    if (input && row == 1 && fixedRows == 1 && firstRowStays && grid.GetRowCount() > 2) {
        for (int col = 0; col < grid.GetColumnCount(); ++col) {
            if (col >= grid.GetFixedColumnCount() && (grid.GetItemState(1, col) & GridState::kReadOnly) == 0)
                grid.SetItemText(1, col, grid.GetItemText(2, col));
            grid.SetItemData(1, col, grid.GetItemData(2, col));
        }
        grid.DeleteRow(2);
    } else {
        grid.DeleteRow(row);
    }
    if (input || kind == DK_SUBGRADE) {
        // The measured points keep their names in the fixed column.
        if (!measured) RenumberRows(row);
        if (record >= 0 && !IsPlateChangePage(kind))
            for (int r = fixedRows; r < grid.GetRowCount(); ++r) {
                const auto data = grid.GetItemData(r, 0);
                if (data > record) grid.SetItemData(r, 0, data - recordsGone);
            }
        if (grid.IsValid(row, 1)) grid.SetFocusCell(row, 1);
    }
    if (kind == DK_SECTION_MEASURED) {
        // The centre ground elevation and every point's height above it follow the points left.
        const MEASURED_SECTION* section = doc->m_sectionFile.GetSection(doc->m_nCurrentRecord);
        const double centre = section->centerGroundElevation;
        grid.SetItemText(1, 5, ondrava::FormatQ("%7.3f", centre));
        for (std::size_t j = 0; j < section->points.size(); ++j) {
            const int r = static_cast<int>(j) + 2;
            if (r < grid.GetRowCount())
                grid.SetItemText(r, 6, ondrava::FormatQ("%8.3f", section->points[j].Z - centre));
        }
    }
    if (IsRoutePage(kind)) doc->SetModifiedFlag(true);
    return 1;
}

// The selection starts on a row that shows a record and is not the blank last row; with
// `singleRow` it is also one row.
int COndravaPcView::CanEditSelection(bool singleRow) const {
    const CGridCtrl& grid = *m_pGridCtrl;
    CCellRange range = grid.GetSelectedCellRange();
    if (!range.IsValid()) {
        const CCellID focus = grid.GetFocusCell();
        if (!grid.IsValid(focus)) return 0;
        range = CCellRange{focus.row, focus.col, focus.row, focus.col};
    }
    if (!ShowsRecord(range.minRow)) return 0;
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
