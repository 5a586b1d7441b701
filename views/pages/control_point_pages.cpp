// The point pages: the route project's control points (DK_CONTROL_POINTS) and the known points of the
// levelling and control networks (DK_LEVEL_KNOWN_POINTS, DK_NET_KNOWN_POINTS), which need no route.
#include "views/ondrava_pc_view.h"

#include "document/ondrava_pc_doc.h"
#include "model/route.h"
#include "views/grid_text.h"

#include <cstring>

using namespace ondrava;

namespace {

constexpr unsigned kTextFlags = ondrava::kCellTextFlags;
constexpr unsigned kLeftAligned = DT_LEFT | kTextFlags;
constexpr unsigned kRightAligned = DT_RIGHT | kTextFlags;

} // namespace

// ---- Points: control points, levelling and control-network known points ----

void COndravaPcView::FillPointPage() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    const int page = doc->m_nDataKind;
    const bool networkPage = page == DK_LEVEL_KNOWN_POINTS || page == DK_NET_KNOWN_POINTS;
    // The known points belong to the networks, which need no route.
    if (!networkPage && CurrentRoute() == nullptr) return;
    if (!SetGridSize(1, 6)) return;
    CGridCtrl& grid = *Grid();
    grid.SetFixedColumnCount(1);
    LayHeader(grid, {{QStringLiteral("点名"), 120},
                     {QStringLiteral("坐标X(m)"), 100},
                     {QStringLiteral("坐标Y(m)"), 100},
                     {QStringLiteral("高程(m)"), 80},
                     {QStringLiteral("备注"), 120}});

    const CPointFile* file = page == DK_LEVEL_KNOWN_POINTS ? static_cast<const CPointFile*>(&doc->m_levelNet)
                             : page == DK_NET_KNOWN_POINTS ? static_cast<const CPointFile*>(&doc->m_planeNet)
                                                           : nullptr;
    const int count = file != nullptr ? file->GetRecordCount() : doc->m_controlPointSet.GetPointCount();
    for (int i = 0; i < count; ++i) {
        COORDINATE point{};
        if (file != nullptr) {
            if (!file->GetRecord(&point, i)) continue; // an empty slot
        } else {
            const COORDINATE* stored = doc->m_controlPointSet.GetPoint(i);
            if (stored == nullptr) continue;
            point = *stored;
        }
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        grid.SetItemData(row, 0, i);
        const double x = point.X;
        const double y = point.Y;
        const double z = point.Z;
        SetCellText(grid, row, 1, AnsiFieldToQString(point.Name), kLeftAligned);
        SetCellText(grid, row, 2, FormatQ("%8.4f", x), kRightAligned);
        SetCellText(grid, row, 3, FormatQ("%8.4f", y), kRightAligned);
        SetCellText(grid, row, 4, FormatQ("%8.4f", z), kRightAligned);
        SetCellText(grid, row, 5, AnsiFieldToQString(point.Text), kLeftAligned);
    }
    // The networks hold a fixed number of known-point slots: a new row while one is free.
    if (doc->m_bEditable && (file == nullptr || file->GetRecordCount() < KnownPointSlots(page))) InsertGridRow(-1);
}

void COndravaPcView::WritePointRow(CRoute*, int row, int index) {
    COndravaPcDoc* doc = GetDocument();
    CGridCtrl& grid = *m_pGridCtrl;
    const int page = doc->m_nDataKind;
    CPointFile* file = page == DK_LEVEL_KNOWN_POINTS ? static_cast<CPointFile*>(&doc->m_levelNet)
                       : page == DK_NET_KNOWN_POINTS ? static_cast<CPointFile*>(&doc->m_planeNet)
                                                     : nullptr;
    COORDINATE point{};
    COORDINATE* stored = nullptr;
    if (file != nullptr) {
        if (file->GetRecord(&point, index) != 1) return;
    } else {
        stored = doc->m_controlPointSet.GetPoint(index);
        if (stored == nullptr) return;
        std::memcpy(&point, stored, sizeof point);
    }
    point.X = CellNumber(grid, row, 2);
    point.Y = CellNumber(grid, row, 3);
    point.Z = CellNumber(grid, row, 4);
    grid.SetItemText(row, 5, StoreCellText(grid, row, 5, point.Text, sizeof point.Text, 12));
    QString name = StoreCellText(grid, row, 1, point.Name, sizeof point.Name, 12);
    if (page == DK_LEVEL_KNOWN_POINTS) {
        file->SetRecord(point, index);
    } else if (page == DK_NET_KNOWN_POINTS) {
        // Refuses a name another known point has, and says so.
        doc->m_planeNet.SetKnownPoint(point, index);
    } else {
        std::memcpy(stored, &point, sizeof point);
    }
    if (file != nullptr) {
        COORDINATE back{};
        if (file->GetRecord(&back, index) == 1) name = AnsiFieldToQString(back.Name);
    }
    grid.SetItemText(row, 1, name);
}

// ---- New rows: their cells and default records ----

// The cells of a new row of the family's pages (the row factory calls it).
void COndravaPcView::ApplyNetworkRowCells(int kind, int row) {
    COndravaPcDoc* doc = GetDocument();
    switch (kind) {
    case DK_NET_AZIMUTHS:
        if (doc != nullptr) {
            SetCombo(row, 1, doc->m_pointNames);
            SetCombo(row, 2, doc->m_pointNames);
        }
        break;
    case DK_NET_STATIONS:
        if (doc != nullptr) SetCombo(row, 1, doc->m_pointNames, CGridCellCombo::kFreeText);
        break;
    default:
        break;
    }
}
