// The cross-section pages: the standard cross section's plates of one side (DK_TRANSECT) and the
// matrix of their width and cross-slope change points (DK_PLATE_WIDTH, DK_PLATE_SLOPE), one row a
// station, one column a plate.
#include "views/pages/cross_section_pages.h"

#include "views/ondrava_pc_view.h"
#include "views/pages/page_registry.h"
#include "views/pages/cell_hint_table.h"

#include "document/ondrava_pc_doc.h"
#include "model/route.h"
#include "views/grid_text.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using namespace ondrava;

// ---- New rows: their cells and default records ----

// The cells of a new row of the family's pages (the row factory calls it).
void ondrava::CrossSectionPages::ApplyRowCells(int kind, int row) {
    switch (kind) {
    case DK_PLATE_WIDTH:
    case DK_PLATE_SLOPE:
        SetCombo(row, 2, kind == DK_PLATE_WIDTH ? Lists().m_listWidthTransitions : Lists().m_listSlopeTransitions);
        break;
    case DK_TRANSECT:
        SetCombo(row, 1, Lists().m_listPlateTypes, CGridCellCombo::kFreeText);
        SetCombo(row, 6, Lists().m_listYesNo);
        if (row == 1) SetComputedCells(row, 5, 5);
        break;
    default:
        break;
    }
}

namespace {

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

// The default record of a new row of the family's route pages, made at `at` of its list
// (AddPageRecord); the index made, -2 without a container, else negative.
int ondrava::CrossSectionPages::AddRouteRecord(CRoute* route, int kind, RouteKind rk, int sub, int at) {
    COndravaPcDoc* doc = GetDocument();
    int result = -1;
    switch (kind) {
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
    default:
        return -1;
    }
    return result;
}

// ---- Plates of one side ----

void ondrava::CrossSectionPages::FillTransectPage() {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (route == nullptr || !SetGridSize(1, 7)) return;
    CGridCtrl& grid = *Grid();
    LayHeader(grid, {{QStringLiteral("板块名称"), 100},
                     {QStringLiteral("宽度(m)"), 80},
                     {QStringLiteral("横坡%"), 80},
                     {QStringLiteral("结构层厚(m)"), 80},
                     {QStringLiteral("板块高差(m)"), 80},
                     {QStringLiteral("主路基板块"), 80}});
    const int side = doc->m_nSide;
    // Without a road side chosen no plate is listed, and none is touched.
    if (side != SS_LEFT && side != SS_RIGHT) return;
    const int otherSide = side == SS_LEFT ? SS_RIGHT : SS_LEFT;
    for (int i = 0, n = route->GetRecordCount(RK_TRANSECTS); i < n; ++i) {
        TRANSECT_PLATE plate;
        if (!route->GetTransect(&plate, i)) continue;
        if (plate.Direction != side && plate.Direction != otherSide) {
            // A plate that names no side is given the other one, for good.
            plate.Direction = static_cast<std::int16_t>(otherSide);
            route->SetRecord(RK_TRANSECTS, plate, i, -1, route->Version());
        }
        if (plate.Direction != side) continue;
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        grid.SetItemData(row, 0, i);
        const double wide = plate.Wide;
        const double slope = plate.Slope;
        const double thick = plate.Thick;
        const double curb = plate.Curb;
        SetCellText(grid, row, 1, AnsiFieldToQString(plate.Name));
        SetCellText(grid, row, 2, FormatQ("%5.3f", wide));
        SetCellText(grid, row, 3, FormatQ("%5.2f", slope));
        SetCellText(grid, row, 4, FormatQ("%5.3f", thick));
        SetCellText(grid, row, 5, FormatQ("%5.3f", curb));
        SetCellText(grid, row, 6, plate.Main == 1 ? QStringLiteral("是") : QStringLiteral("否"));
    }
    if (doc->m_bEditable) InsertGridRow(-1);
}

void ondrava::CrossSectionPages::WriteTransectRow(CRoute* route, int row, int index) {
    COndravaPcDoc* doc = GetDocument();
    TRANSECT_PLATE plate;
    if (route->GetTransect(&plate, index) != 1) return;
    CGridCtrl& grid = *Grid();
    plate.Direction = static_cast<std::int16_t>(doc->m_nSide);
    plate.Wide = CellFloat(grid, row, 2);
    plate.Slope = CellFloat(grid, row, 3);
    plate.Thick = CellFloat(grid, row, 4);
    plate.Curb = CellFloat(grid, row, 5);
    if (grid.GetItemText(row, 1).isEmpty()) grid.SetItemText(row, 1, Lists().m_listPlateTypes.value(0));
    grid.SetItemText(row, 1, StoreCellText(grid, row, 1, plate.Name, sizeof plate.Name, 11));
    plate.Main = grid.GetItemText(row, 6) == Lists().m_listYesNo.value(0) ? 1 : 0;
    route->SetRecord(RK_TRANSECTS, plate, index);
}

// ---- Plate width and cross-slope changes ----

namespace {

// A data row of the change-point matrix keeps its chainage in the item data of columns 1 and 2:
// whole metres and the millimetres within them, both truncated.
void KeepRowChainage(CGridCtrl& grid, int row, double chainage) {
    // A damaged record may hold any number: one that is not a chainage at all is kept as 0.
    if (!(std::fabs(chainage) < 1e15)) chainage = 0.0;
    const auto metres = static_cast<std::int64_t>(chainage);
    grid.SetItemData(row, 1, metres);
    grid.SetItemData(row, 2, static_cast<std::int64_t>((chainage - static_cast<double>(metres)) * 1000.0));
}

double KeptRowChainage(const CGridCtrl& grid, int row) {
    return static_cast<double>(grid.GetItemData(row, 1)) +
           static_cast<double>(grid.GetItemData(row, 2)) / 1000.0;
}

QString TransitionText(int transition) {
    switch (transition) {
    case 0:
        return QStringLiteral("线性过渡");
    case 1:
        return QStringLiteral("三次抛物线过渡");
    case 2:
        return QStringLiteral("四次抛物线过渡");
    default:
        return {};
    }
}

} // namespace

void ondrava::CrossSectionPages::FillPlateChangePage() {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (route == nullptr) return;
    const bool widths = doc->m_nDataKind == DK_PLATE_WIDTH;
    const int plateCount = route->GetRecordCount(RK_TRANSECTS);
    if (plateCount <= 0) {
        doc->m_dSectionStation = kNoValue;
        return;
    }
    if (!SetGridSize(1, plateCount + 3)) return;
    CGridCtrl& grid = *Grid();
    grid.SetFixedRowCount(2);
    grid.SetFixedCellCombine(0, 0, 2, 1);
    LayHeader(grid, {{QStringLiteral("变化点桩号"), 100}, {QStringLiteral("变化方式"), 120}});
    SetCellText(grid, 1, 2, widths ? QStringLiteral("标准断面宽度") : QStringLiteral("标准断面坡度"));

    // The plates as the section is drawn: the left ones from the outermost in, then the right ones
    // outward. A plate of any side but the left lies on the right, as the cross sections take it.
    std::vector<int> order;
    for (int i = plateCount - 1; i >= 0; --i) {
        TRANSECT_PLATE plate;
        if (route->GetTransect(&plate, i) && plate.Direction == SS_LEFT) order.push_back(i);
    }
    for (int i = 0; i < plateCount; ++i) {
        TRANSECT_PLATE plate;
        if (route->GetTransect(&plate, i) && plate.Direction != SS_LEFT) order.push_back(i);
    }
    int col = 3;
    for (int index : order) {
        TRANSECT_PLATE plate;
        route->GetTransect(&plate, index);
        grid.SetColumnWidth(col, 100);
        SetCellText(grid, 0, col,
                    (plate.Direction == SS_LEFT ? QStringLiteral("左－") : QStringLiteral("右－")) +
                        AnsiFieldToQString(plate.Name));
        grid.SetItemData(0, col, index);
        const double standard = widths ? plate.Wide : plate.Slope;
        SetCellText(grid, 1, col, FormatQ(widths ? "%7.3f" : "%7.2f", standard));
        ++col;
    }

    const RouteKind kind = widths ? RK_WIDE_PLUS_POINTS : RK_SUPER_ELE_POINTS;
    if (widths)
        route->SortWidePlusPoints();
    else
        route->SortSuperElePoints();
    for (int i = 0, n = route->GetRecordCount(kind); i < n; ++i) {
        PLATE_CHANGE_POINT point;
        if (!(widths ? route->GetWidePlusPoint(&point, i) : route->GetSuperElePoint(&point, i))) break;
        const double chainage = point.Mile;
        // The row of this chainage: points of several plates within 5 mm share one row.
        int row = -1;
        int before = -1;
        for (int r = 2; r < grid.GetRowCount(); ++r) {
            const double kept = KeptRowChainage(grid, r);
            if (std::fabs(kept - chainage) <= 0.005) {
                row = r;
                break;
            }
            if (kept > chainage) {
                before = r;
                break;
            }
        }
        if (row < 0) {
            row = InsertGridRow(before);
            if (row < 0) return;
            SetCellText(grid, row, 1, ChainageText(*route, chainage));
            grid.SetItemData(row, 0, i);
            KeepRowChainage(grid, row, chainage);
            SetCellText(grid, row, 2, TransitionText(point.Gradient));
        }
        for (int c = 3; c < grid.GetColumnCount(); ++c) {
            if (grid.GetItemData(0, c) != point.nSection) continue;
            const double value = point.value;
            SetCellText(grid, row, c, FormatQ(widths ? "%7.3f" : "%7.2f", value));
            grid.SetItemData(row, c, i);
            break;
        }
    }

    // The first change point is the station the section drawing shows. Its text is read back as the
    // chainage it shows, so that a mark of the text (outside the route, repeated zone) counts.
    doc->m_dSectionStation = grid.GetRowCount() < 4 ? kNoValue : ondrava::CellChainage(*route, grid, 2, 1);
    if (doc->m_bEditable) InsertGridRow(-1);
}

void ondrava::CrossSectionPages::WritePlateChangeRow(CRoute* route, int row) {
    COndravaPcDoc* doc = GetDocument();
    CGridCtrl& grid = *Grid();
    const bool widths = doc->m_nDataKind == DK_PLATE_WIDTH;
    const RouteKind kind = widths ? RK_WIDE_PLUS_POINTS : RK_SUPER_ELE_POINTS;

    const QString law = grid.GetItemText(row, 2);
    std::int16_t transition = 0; // 线性过渡
    if (law == Lists().m_listWidthTransitions.value(1))
        transition = 1;
    else if (law == Lists().m_listWidthTransitions.value(2))
        transition = 2;
    else if (law == QStringLiteral("圆曲线过渡"))
        transition = 3;

    const int rows = grid.GetRowCount();
    const int cols = grid.GetColumnCount();
    // Point indices kept in the plate cells move when a point is added or deleted before them.
    auto shiftIndices = [&](int from, int by) {
        for (int r = 2; r < rows; ++r) {
            for (int c = 3; c < cols; ++c) {
                const std::int64_t kept = grid.GetItemData(r, c);
                if (kept > from) grid.SetItemData(r, c, kept + by);
            }
        }
    };

    for (int c = 3; c < cols; ++c) {
        const QString text = grid.GetItemText(row, c);
        const int pointIndex = static_cast<int>(grid.GetItemData(row, c));
        const int plateIndex = static_cast<int>(grid.GetItemData(0, c));
        PLATE_CHANGE_POINT point{};
        const bool exists = pointIndex >= 0 && (widths ? route->GetWidePlusPoint(&point, pointIndex)
                                                       : route->GetSuperElePoint(&point, pointIndex)) == 1;
        if (exists) {
            if (text.isEmpty()) {
                if (route->DeleteRecord(kind, pointIndex) < 0) continue;
                grid.SetItemData(row, c, -1);
                shiftIndices(pointIndex, -1);
                continue;
            }
            point.Mile = CellChainage(*route, grid, row, 1);
            point.nSection = static_cast<std::int16_t>(plateIndex);
            point.Gradient = transition;
            point.value = CellFloat(grid, row, c);
            if (widths)
                route->SetWidePlusPoint(pointIndex, route->Version(), point);
            else
                route->SetSuperElePoint(pointIndex, route->Version(), point);
            continue;
        }
        if (pointIndex >= 0 || text.isEmpty()) continue;

        // A new point of this plate at the row's station.
        point.Mile = CellChainage(*route, grid, row, 1);
        point.nSection = static_cast<std::int16_t>(plateIndex);
        point.Gradient = transition;
        point.value = CellFloat(grid, row, c);
        int at = -1;
        // A bulk edit appends: the indices its cells keep stay valid until its one sort.
        if (widths && !InBulkEdit()) {
            // Into the plate's run: before its first point that is not before the station, else
            // after its last point.
            TRANSECT_PLATE plate;
            if (route->GetTransect(&plate, plateIndex) == 1 && plate.FirstWidePlusPoint >= 0) {
                const int first = plate.FirstWidePlusPoint;
                const int last = plate.LastWidePlusPoint;
                at = last + 1;
                for (int i = first; i <= last; ++i) {
                    PLATE_CHANGE_POINT other;
                    if (route->GetWidePlusPoint(&other, i) == 1 && !(other.Mile < point.Mile)) {
                        at = i;
                        break;
                    }
                }
                if (at > route->GetRecordCount(kind)) at = -1;
            }
        }
        const int added = route->AddRecord(kind, point, -1, at);
        if (added < 0) continue;
        if (!InBulkEdit()) shiftIndices(added - 1, 1);
        grid.SetItemData(row, 0, added);
        grid.SetItemData(row, c, added);
    }

    // The plates' index ranges follow the points: the drawing and every value at a station read
    // them, so they are rebuilt now, not at the next page fill (a bulk edit: when it ends).
    if (InBulkEdit()) return;
    if (widths)
        route->SortWidePlusPoints();
    else
        route->SortSuperElePoints();
}

// The change points of a plate-change page, as plain bytes in stored order: what an edit may change.
std::string ondrava::CrossSectionPages::PlateChangePoints(const CRoute* route, int kind) {
    std::string bytes;
    if (route == nullptr) return bytes;
    const RouteKind points = kind == DK_PLATE_WIDTH ? RK_WIDE_PLUS_POINTS : RK_SUPER_ELE_POINTS;
    const int count = route->GetRecordCount(points);
    for (int i = 0; i < count; ++i) {
        PLATE_CHANGE_POINT point{};
        if (route->GetRecord(points, &point, i))
            bytes.append(reinterpret_cast<const char*>(&point), sizeof point);
        else
            bytes.push_back('\0');
    }
    return bytes;
}

// The page laid out again from its change points after an edit changed them (OnEndEdit).
void ondrava::CrossSectionPages::RefillKeepingFocus(int row, int col, bool hasStation, double station) {
    Refill();
    CGridCtrl& grid = *Grid();
    CRoute* route = CurrentRoute();
    if (hasStation && route != nullptr)
        for (int r = grid.GetFixedRowCount(); r < grid.GetRowCount(); ++r)
            if (!ondrava::CellEmpty(grid, r, 1) &&
                std::fabs(ondrava::CellChainage(*route, grid, r, 1) - station) < 5e-4) {
                row = r;
                break;
            }
    grid.SetSelectedRange(CCellRange{});
    grid.SetFocusCell(CCellID{});
    if (grid.IsValid(row, col)) FocusCell(row, col);
}

// Deletes the change points of a row of a plate-change page, one per plate cell, and sorts the points
// again (DeleteRowRecord).
void ondrava::CrossSectionPages::DeletePlateChangePoints(CRoute* route, int row) {
    CGridCtrl& grid = *Grid();
    const int kind = DataKind();
    const int fixedRows = grid.GetFixedRowCount();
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
    // The plates' index ranges follow the points that are left (a bulk edit sorts when it ends).
    if (InBulkEdit()) return;
    if (kind == DK_PLATE_WIDTH)
        route->SortWidePlusPoints();
    else
        route->SortSuperElePoints();
}

// ---- Hints of the cells ----

namespace {

const ondrava::CellHintRow kCellHints[] = {
    {DK_TRANSECT, 1, 1, 1, "输入道路的板块类型"},
    {DK_TRANSECT, 2, 2, 1, "输入道路的板块宽度"},
    {DK_TRANSECT, 3, 3, 1, "输入道路的板块横坡，从中间向两边计算"},
    {DK_TRANSECT, 4, 4, 1, "输入道路的板块结构层的厚度"},
    {DK_TRANSECT, 5, 5, 1, "输入本板块与前一板块的高差"},
    {DK_TRANSECT, 6, 6, 1,
     "本板块在路基施工时是否作为主板块进行横坡控制，多选时使用第一个主路基板块，没有选择时使用最后一个板块"},
    {DK_PLATE_WIDTH, 1, 1, 1, "加宽变化点的桩号，实数输入，如在长链中前面加“+”"},
    {DK_PLATE_WIDTH, 2, 2, 1, "加宽变化的方式"},
    {DK_PLATE_WIDTH, 3, kLastColumn, 1, "该板块在变化点的宽度"},
    {DK_PLATE_SLOPE, 1, 1, 1, "坡度变化点的桩号，实数输入，如在长链的重复桩号中前面加“+”"},
    {DK_PLATE_SLOPE, 2, 2, 1, "坡度变化的方式"},
    {DK_PLATE_SLOPE, 3, kLastColumn, 1, "该板块在变化点的坡度，从中间往两边计算"},
};

} // namespace

QString ondrava::CrossSectionPages::CellHint(int kind, int row, int col, const QString&) {
    return HintFromTable(kCellHints, kind, row, col);
}

// ---- The page's calls ----

void ondrava::CrossSectionPages::Fill(int kind) {
    if (kind == DK_TRANSECT)
        FillTransectPage();
    else
        FillPlateChangePage();
}

bool ondrava::CrossSectionPages::OffersSide(int kind) const {
    return kind == DK_TRANSECT;
}

ondrava::RowWritten ondrava::CrossSectionPages::WriteRow(int kind, CRoute* route, int row, int index) {
    if (kind == DK_TRANSECT)
        WriteTransectRow(route, row, index);
    else
        WritePlateChangeRow(route, row);
    return RowWritten::kRedraw;
}

bool ondrava::CrossSectionPages::DeleteRowRecords(int kind, CRoute* route, int row) {
    if (!IsPlateChangePage(kind)) return false;
    DeletePlateChangePoints(route, row);
    return true;
}

bool ondrava::CrossSectionPages::KeepsRecordsSorted(int kind) const {
    return IsPlateChangePage(kind);
}

std::string ondrava::CrossSectionPages::SortedRecords(int kind) const {
    return PlateChangePoints(CurrentRoute(), kind);
}

void ondrava::CrossSectionPages::RefillAfterEdit(int row, int col, bool hasStation, double station) {
    RefillKeepingFocus(row, col, hasStation, station);
}
