// The profile page: the grade points of the route and their vertical curves (DK_PROFILE).
#include "views/pages/profile_pages.h"

#include "views/ondrava_pc_view.h"
#include "views/pages/page_registry.h"
#include "views/pages/cell_hint_table.h"

#include "document/ondrava_pc_doc.h"
#include "model/route.h"
#include "views/grid_text.h"

#include <cmath>

using namespace ondrava;

// ---- Grade points ----

void ondrava::ProfilePages::FillProfilePage() {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (route == nullptr || !SetGridSize(1, 4)) return;
    CGridCtrl& grid = *Grid();
    LayHeader(grid, {{QStringLiteral("变坡点桩号(m)"), 100},
                     {QStringLiteral("变坡点高程(m)"), 100},
                     {QStringLiteral("竖曲线半径(m)"), 100}});
    const int count = route->GetRecordCount(RK_PROFILE_DATAS);
    bool complete = true;
    for (int i = 0; i < count; ++i) {
        GRADE_POINT point;
        // A blank row typed after a gap would make a record at the wrong place: no input row then.
        if (!route->GetGradePoint(&point, i)) {
            complete = false;
            break;
        }
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        grid.SetItemData(row, 0, i);
        const double elevation = point.Elevation;
        const double radius = point.Radius;
        SetCellText(grid, row, 1, ChainageText(*route, point.Mile));
        SetCellText(grid, row, 2, FormatQ("%8.4f", elevation));
        // The ends of the grade line have no vertical curve, whatever is stored.
        if (i != 0 && i != count - 1) SetCellText(grid, row, 3, FormatQ("%8.3f", radius));
    }
    if (doc->m_bEditable && complete) InsertGridRow(-1);
}

void ondrava::ProfilePages::WriteProfileRow(CRoute* route, int row, int index) {
    CGridCtrl& grid = *Grid();
    GRADE_POINT point;
    if (route->GetGradePoint(&point, index) != 1) return;
    point.Mile = CellChainage(*route, grid, row, 1);
    point.Elevation = CellNumber(grid, row, 2);
    point.Radius = std::fabs(CellNumber(grid, row, 3));
    route->SetGradePoint(index, route->Version(), point);
}

// ---- New rows: their cells and default records ----

// The cells of a new row of the family's pages (the row factory calls it).
void ondrava::ProfilePages::ApplyRowCells(int kind, int row) {
    CGridCtrl& grid = *Grid();
    switch (kind) {
    case DK_PROFILE:
        if (row == 1) {
            SetComputedCells(row, 3, 3);
            if (grid.GetRowCount() > 2) SetEditableCells(2, 3, 3);
        }
        break;
    default:
        break;
    }
}

// The default record of a new row of the family's route pages, made at `at` of its list
// (AddPageRecord); the index made, -2 without a container, else negative.
int ondrava::ProfilePages::AddRouteRecord(CRoute* route, int kind, RouteKind rk, int sub, int at) {
    int result = -1;
    switch (kind) {
    case DK_PROFILE:
        result = route->AddRecord(rk, GRADE_POINT{}, sub, at);
        break;
    default:
        return -1;
    }
    return result;
}

// ---- Hints of the cells ----

namespace {

const ondrava::CellHintRow kCellHints[] = {
    {DK_PROFILE, 1, 1, 1, "输入竖曲线变坡点的桩号，实数输入，如在长链中前面加“+”"},
    {DK_PROFILE, 2, 2, 1, "输入竖曲线变坡点的高程"},
    {DK_PROFILE, 3, 3, 1, "输入竖曲线的曲线半径"},
};

} // namespace

QString ondrava::ProfilePages::CellHint(int kind, int row, int col, const QString&) {
    return HintFromTable(kCellHints, kind, row, col);
}

// ---- The page's calls ----

void ondrava::ProfilePages::Fill(int) {
    FillProfilePage();
}

ondrava::RowWritten ondrava::ProfilePages::WriteRow(int, CRoute* route, int row, int index) {
    WriteProfileRow(route, row, index);
    return RowWritten::kRedraw;
}
