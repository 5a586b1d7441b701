// A selected row of the grid view: the drawing pane redraws the page's drawing at the row's station
// or record, or goes to the row's object (one table by page); one blank row stays at the end of an
// input page.
#include "views/ondrava_pc_view.h"

#include "document/ondrava_pc_doc.h"
#include "model/route.h"
#include "platform/ui/wait_cursor.h"
#include "views/grid_text.h"

#include <algorithm>

using ondrava::WaitCursor;

// ---- Selection ----

void COndravaPcView::OnSelChanged(int row, int col) {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    // Result tables have no record behind their rows, so selecting a row there moves nothing in
    // the drawing. Without a current route the stations below could not be read.
    if (doc == nullptr || route == nullptr || IsResultTable(doc->m_nDataKind)) return;
    SelectRow(row, col);

    CGridCtrl& grid = *m_pGridCtrl;
    const int kind = doc->m_nDataKind;
    if (kind == DK_SLOPE_TEMPLATE || kind == DK_CONSTRUCTS) grid.viewport()->update();
    // One blank row ends the page: a blank row under another one (no record, no text) goes.
    const int last = grid.GetRowCount() - 1;
    // Runs after SelectRow, which has already used the row as selected. With rows 5 and 6 both
    // blank and 6 selected as the last, row 6 goes and row becomes 5, so the focus and the hint
    // below name a row that still exists.
    if (row == last && row > 1 && row - 1 >= grid.GetFixedRowCount() && IsRowEmpty(row - 1) &&
        grid.GetItemData(row - 1, 0) < 0) {
        grid.DeleteRow(row);
        --row;
        FocusCell(row, std::max(col, grid.GetFixedColumnCount()));
    }
    ShowCellHint(row, col, true);
    RepaintHintStrip(30);
}

void COndravaPcView::SelectRow(int row, int) {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    CGridCtrl& grid = *m_pGridCtrl;
    const int kind = doc->m_nDataKind;
    WaitCursor wait;
    // Cleared first, so a page or row that locates nothing leaves no mode over from the row
    // selected before.
    doc->m_nLocateMode = 0;
    auto locateAt = [&](double x, double y) {
        doc->m_nLocateMode = 3;
        doc->m_locateBox[0] = x;
        doc->m_locateBox[1] = y;
        doc->LocateInGraphicsView();
    };
    auto stationOfRow = [&](int r) { return ondrava::CellChainage(*route, grid, r, 1); };

    switch (kind) {
    case DK_TRAVERSE_CLOSURE:
    case DK_TRIANGLE_CLOSURE:
    case DK_AZIMUTH_CLOSURE:
    case DK_LEVEL_LOOP_CLOSURE:
        // The header row keeps the record chosen before; the redraw is requested all the same.
        if (row > 0) doc->m_nCurrentRecord = static_cast<int>(grid.GetItemData(row, 0));
        doc->RequestGraphRedraw(kind);
        break;
    case DK_TUNNEL_SECTIONS:
    // Row 1 is the first section and lies at 0, row 3 at 80.
    case DK_CROSS_SECTIONS:
        // The sections are drawn 40 units apart.
        if (row >= 0) locateAt((row - 1) * 40.0, 0.0);
        break;
    case DK_SECTION_QUERY:
    case DK_SLOPE_PARAMS:
    case DK_TUNNEL_TEMPLATES_FIXED:
    case DK_TUNNEL_TEMPLATES:
    case DK_TUNNEL_OFFSET:
        if (row < 0) break;
        doc->m_nCurrentRecord = static_cast<int>(grid.GetItemData(row, 0));
        doc->m_dSectionStation = stationOfRow(row);
        doc->RequestGraphRedraw(kind);
        doc->m_nLocateMode = 1;
        break;
    case DK_FORWARD:
    case DK_PLATE_WIDTH:
    case DK_PLATE_SLOPE: {
        // The plate pages have two header rows, the forward page one.
        const int firstDataRow = kind == DK_FORWARD ? 1 : 2;
        // A row without a station (blank, or only an offset typed) shows no section, not the one at 0.
        const bool station = row >= firstDataRow && !ondrava::Trimmed(grid, row, 1).isEmpty();
        doc->m_dSectionStation = station ? stationOfRow(row) : -ondrava::kNoValue;
        // In this view the drawing is only moved to the station; otherwise it is requested anew
        // for the section there.
        if (kind == DK_PLATE_SLOPE && doc->m_nSuperelevationView == 1) {
            doc->m_nLocateMode = 3;
            doc->m_locateBox[1] = doc->m_dSectionStation;
            doc->LocateInGraphicsView();
        } else {
            doc->m_nLocateMode = 1;
            doc->RequestGraphRedraw(kind);
        }
        break;
    }
    case DK_PIER_LAYOUT:
    case DK_CONSTRUCTS: {
        if (row < 0) break;
        const int record = static_cast<int>(grid.GetItemData(row, 0));
        // Moving between cells of one row does not locate again. A blank row stores its negative
        // index, so coming back to the former record counts as a change and locates it.
        const bool changed = record != doc->m_nCurrentRecord;
        doc->m_nCurrentRecord = record;
        if (!changed || record < 0) break;
        COORDINATE point{};
        bool found = false;
        if (kind == DK_CONSTRUCTS)
            found = route->ComputeConstructPoint(&point, record, 0) != nullptr;
        else
            found = route->ComputeCurrentBridgeItemOffsetPoint(0.001, &point, record) >= 0;
        if (found) locateAt(point.X, point.Y);
        break;
    }
    case DK_PROFILE: {
        GRADE_POINT grade{};
        // Row 1 shows grade point 0. The profile is drawn with the elevation, stretched by the
        // aspect ratio, as first coordinate and the station as second.
        if (row >= 1 && route->GetGradePoint(&grade, row - 1))
            locateAt(grade.Elevation * doc->m_nAspectRatio, grade.Mile);
        break;
    }
    case DK_ELEMENT_LINE: {
        ROAD_ELEMENT element{};
        if (row < 1 || !route->GetElement(&element, row - 1)) break;
        COORDINATE end{};
        route->ComputeCoordinate(&end, 0.0, 90.0, element.Mile + element.Length, 0.001);
        // Copies: the records are packed, their doubles not aligned for a reference.
        const double startX = element.N, startY = element.E, endX = end.X, endY = end.Y;
        // Mode 2 takes a box, not a point: the element's two ends with 20 units around them. Ends
        // (100, 200) and (150, 180) give 80, 160 to 170, 220. The minimum and maximum are needed
        // because an element can run in either direction.
        doc->m_nLocateMode = 2;
        doc->m_locateBox[0] = std::min(startX, endX) - 20.0;
        doc->m_locateBox[1] = std::min(startY, endY) - 20.0;
        doc->m_locateBox[2] = std::max(startX, endX) + 20.0;
        doc->m_locateBox[3] = std::max(startY, endY) + 20.0;
        doc->LocateInGraphicsView();
        break;
    }
    case DK_JD_LINE: {
        JD_POINT jd{};
        if (row >= 1 && route->GetJd(&jd, row - 1, false)) locateAt(jd.N, jd.E);
        break;
    }
    case DK_CONTROL_POINTS: {
        const COORDINATE* point = row >= 1 ? doc->m_controlPointSet.GetPoint(row - 1) : nullptr;
        if (point != nullptr) locateAt(point->X, point->Y);
        break;
    }
    default:
        break;
    }
}
