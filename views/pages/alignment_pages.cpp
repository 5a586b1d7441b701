// The alignment pages: broken chains (DK_BREAK_CHAINS), intersection points (the JD page,
// DK_JD_LINE) and line elements (DK_ELEMENT_LINE). A route shows the JD page or the element page,
// whichever method it uses; both edit the plan, which the drawing rebuilds as a whole after an edit.
#include "views/pages/alignment_pages.h"

#include "views/ondrava_pc_view.h"
#include "views/pages/page_registry.h"
#include "views/pages/cell_hint_table.h"

#include "document/ondrava_pc_doc.h"
#include "model/alignment.h"
#include "model/geometry.h"
#include "model/route.h"
#include "platform/message_sink.h"
#include "platform/text_codec.h"
#include "views/element_station.h"
#include "views/grid_text.h"

#include <cmath>

using namespace ondrava;

namespace {

// The program's "equal" for lengths.
constexpr double kEqualLength = kLengthTolerance;

const QColor kGrey = QColor::fromRgb(COndravaPcView::kComputedColour);

// The line-type text of an element by its radii (option list 1).
QString ElementTypeText(double startRadius, double endRadius) {
    if (startRadius == 0.0 && endRadius == 0.0) return QStringLiteral("直线");
    if (startRadius == endRadius)
        return startRadius < 0.0 ? QStringLiteral("左转圆") : QStringLiteral("右转圆");
    return startRadius < 0.0 || endRadius < 0.0 ? QStringLiteral("左转缓") : QStringLiteral("右转缓");
}

} // namespace

// ---- New rows: their cells and default records ----

// The cells of a new row of the family's pages (the row factory calls it).
void ondrava::AlignmentPages::ApplyRowCells(int kind, int row) {
    CGridCtrl& grid = *Grid();
    COndravaPcDoc* doc = GetDocument();
    switch (kind) {
    case DK_ELEMENT_LINE:
        if (row == 1) SetComputedCells(row, 3, 3);
        SetComputedCells(row, 6, 11);
        grid.SetItemText(row, 5, QStringLiteral("直线"));
        SetCombo(row, 5, Lists().m_listElementTypes);
        if (doc != nullptr && doc->m_bElementPageOption != 0)
            SetComputedCells(row, 2, 2);
        else
            SetComputedCells(row, 1, 1);
        break;
    case DK_JD_LINE:
        if (row == 1) {
            SetComputedCells(row, 4, 8);
            if (grid.GetRowCount() >= 3) SetEditableCells(2, 4, 8);
        }
        break;
    case DK_BREAK_CHAINS:
        SetReadOnlyCells(row, 3, 3, QColor());
        break;
    default:
        break;
    }
}

// The default record of a new row of the family's route pages, made at `at` of its list
// (AddPageRecord); the index made, -2 without a container, else negative.
int ondrava::AlignmentPages::AddRouteRecord(CRoute* route, int kind, RouteKind rk, int sub, int at) {
    COndravaPcDoc* doc = GetDocument();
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
    case DK_BREAK_CHAINS:
        result = route->AddRecord(rk, BREAK_CHAIN{}, sub, at);
        break;
    default:
        return -1;
    }
    return result;
}

// Deletes the record of an alignment page (DeleteRowRecord): a broken chain's jump leaves the
// stations after it, and the plan is chained again. 1, or 0 when nothing was deleted.
int ondrava::AlignmentPages::DeleteRouteRecord(CRoute* route, int kind, RouteKind rk, int record, int) {
    if (kind == DK_BREAK_CHAINS) {
        BREAK_CHAIN chain{};
        if (!route->GetBreakChain(&chain, record)) return 0;
        // The chain's jump is taken out of what follows, so every later record keeps the station
        // it shows (as when the chain's gap is set to nothing).
        route->ShiftChainagesAfter(chain.FrontMile, chain.BackMile - chain.FrontMile);
    }
    if (kind == DK_JD_LINE) {
        bool deleted = false;
        const int chained =
            route->ChangeJds([&] { return deleted = route->DeleteRecord(rk, record, -1) >= 0; }, Tolerance());
        if (!deleted) return 0;
        if (chained != 1) ShowUtf8Message("不能由交点计算线元.", MB_OK);
        return 1;
    }
    if (route->DeleteRecord(rk, record, -1) < 0) return 0;
    if (kind == DK_ELEMENT_LINE) route->RecomputeElementStarts(Tolerance(), 0);
    return 1;
}

// ---- Broken chains ----

void ondrava::AlignmentPages::FillBreakChainPage() {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (route == nullptr || !SetGridSize(1, 4)) return;
    CGridCtrl& grid = *Grid();
    LayHeader(grid, {{QStringLiteral("开始桩号(m)"), 120},
                     {QStringLiteral("结束桩号(m)"), 120},
                     {QStringLiteral("断链描述"), 160}});
    // The road-design view sets 1 when the user declined to edit the chains of a route that already
    // has data hanging on them.
    const bool locked = doc->m_nCurrentRecord >= 1;
    for (int i = 0, n = route->GetRecordCount(RK_BREAK_PILES); i < n; ++i) {
        BREAK_CHAIN chain;
        if (!route->GetBreakChain(&chain, i)) continue;
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        grid.SetItemData(row, 0, i);
        const double front = chain.FrontMile;
        const double back = chain.BackMile;
        SetCellText(grid, row, 1, FormatQ("%8.3f", front));
        SetCellText(grid, row, 2, FormatQ("%8.3f", back));
        SetCellText(grid, row, 3,
                    back > front ? FormatQ("短链长度 %8.3fm", back - front)
                                 : FormatQ("长链长度 %8.3fm", front - back));
        if (locked)
            for (int col : {1, 2})
                grid.SetItemState(row, col, grid.GetItemState(row, col) | GridState::kReadOnly);
    }
    if (doc->m_bEditable && doc->m_nCurrentRecord < 0) InsertGridRow(-1);
}

void ondrava::AlignmentPages::WriteBreakChainRow(CRoute* route, int row, int index) {
    CGridCtrl& grid = *Grid();
    BREAK_CHAIN chain;
    if (route->GetBreakChain(&chain, index) != 1) return;
    const double front = CellNumber(grid, row, 1);
    const double back = CellNumber(grid, row, 2);
    chain.FrontMile = front;
    chain.BackMile = back;
    grid.SetItemText(row, 3,
                     back > front ? FormatQ("短链长度 %8.3fm", back - front)
                                  : FormatQ("长链长度 %8.3fm", front - back));
    route->SetBreakChain(index, route->Version(), chain);
}

// ---- Intersection points: the JD page ----

void ondrava::AlignmentPages::FillJdPage() {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (route == nullptr || !SetGridSize(1, 9)) return;
    CGridCtrl& grid = *Grid();
    LayHeader(grid, {{QStringLiteral("交点名"), 90},
                     {QStringLiteral("坐标X"), 120},
                     {QStringLiteral("坐标Y"), 120},
                     {QStringLiteral("第一缓曲长"), 90},
                     {QStringLiteral("圆半径"), 90},
                     {QStringLiteral("第二缓曲长"), 90},
                     {QStringLiteral("第一缓曲起点半径"), 110},
                     {QStringLiteral("第二缓曲终点半径"), 110}});
    // Lengths and the radius count as set above the single-precision 0.001 the records were typed
    // against.
    const double setThreshold = kLengthTolerance;
    for (int i = 0, n = route->GetRecordCount(RK_JDS); i < n; ++i) {
        JD_POINT jd;
        // As stored: a negative start or end radius (minus a spiral parameter) is shown as typed.
        if (!route->GetJd(&jd, i, false)) continue;
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        grid.SetItemData(row, 0, i);
        const double n1 = jd.N;
        const double e1 = jd.E;
        SetCellText(grid, row, 1, AnsiFieldToQString(jd.Name));
        SetCellText(grid, row, 2, FormatQ("%8.5f", n1));
        SetCellText(grid, row, 3, FormatQ("%8.5f", e1));
        if (i == 0) continue; // the start point has no curve
        const double spiralIn = jd.SpiralInLength;
        const double radius = jd.Radius;
        const double spiralOut = jd.SpiralOutLength;
        const double startRadius = jd.SpiralInStartRadius;
        const double endRadius = jd.SpiralOutEndRadius;
        if (std::fabs(spiralIn) > setThreshold) SetCellText(grid, row, 4, FormatQ("%8.3f", spiralIn));
        if (std::fabs(radius) > setThreshold) SetCellText(grid, row, 5, FormatQ("%8.4f", radius));
        if (std::fabs(spiralOut) > setThreshold) SetCellText(grid, row, 6, FormatQ("%8.3f", spiralOut));
        if (startRadius != 0.0) SetCellText(grid, row, 7, FormatQ("%8.4f", startRadius));
        if (endRadius != 0.0) SetCellText(grid, row, 8, FormatQ("%8.4f", endRadius));
    }
    if (doc->m_bEditable) InsertGridRow(-1);
}

void ondrava::AlignmentPages::WriteJdRow(CRoute* route, int row, int index) {
    JD_POINT point;
    if (route->GetJd(&point, index, true) != 1) return;
    CGridCtrl& grid = *Grid();
    grid.SetItemText(row, 1, StoreCellText(grid, row, 1, point.Name, sizeof point.Name, 12));
    point.N = CellNumber(grid, row, 2);
    point.E = CellNumber(grid, row, 3);
    point.SpiralInLength = std::fabs(CellNumber(grid, row, 4));
    const double radius = CellNumber(grid, row, 5);
    point.Radius = radius; // negative: a virtual intersection point
    point.SpiralOutLength = std::fabs(CellNumber(grid, row, 6));
    // A spiral that starts or ends at the curve's own radius is no spiral end: it runs from the
    // tangent.
    double startRadius = CellNumber(grid, row, 7);
    if (std::fabs(startRadius - radius) < kEqualLength) startRadius = 0.0;
    double endRadius = CellNumber(grid, row, 8);
    if (std::fabs(endRadius - radius) < kEqualLength) endRadius = 0.0;
    point.SpiralInStartRadius = startRadius;
    point.SpiralOutEndRadius = endRadius;
    bool stored = false;
    const int chained =
        route->ChangeJds([&] { return stored = route->SetJd(point, index, route->Version()) == 1; }, 0.0);
    // The row shows what was typed: the user learns when the route did not take it, or when its plan
    // could not follow.
    if (!stored)
        ShowUtf8Message("交点不能保存.", MB_OK);
    else if (chained != 1)
        ShowUtf8Message("不能由交点计算线元.", MB_OK);
}

// ---- Line elements ----

void ondrava::AlignmentPages::FillElementPage() {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (route == nullptr || !SetGridSize(1, 12)) return;
    CGridCtrl& grid = *Grid();
    LayHeader(grid, {{QStringLiteral("线元长度(m)"), 100},
                     {QStringLiteral("终点桩号(m)"), 120},
                     {QStringLiteral("起点偏移(m)"), 80},
                     {QStringLiteral("起点方位角(度.分秒)"), 130},
                     {QStringLiteral("线型"), 80},
                     {QStringLiteral("开始半径(m)"), 80},
                     {QStringLiteral("结束半径(m)"), 80},
                     {QStringLiteral("回旋参数"), 80},
                     {QStringLiteral("终点坐标X"), 110},
                     {QStringLiteral("终点坐标Y"), 110},
                     {QStringLiteral("终点方位角"), 100}});
    const double tolerance = Tolerance();
    const bool lengthsTyped = doc->m_bElementPageOption != 0;
    for (int i = 0, n = route->GetRecordCount(RK_SECTIONS); i < n; ++i) {
        ROAD_ELEMENT element;
        // The rows after an unreadable element would be placed wrongly: the page ends there.
        if (!route->GetElement(&element, i)) break;
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        grid.SetItemData(row, 0, i);
        const double length = element.Length;
        const double start = element.Mile;
        const double offset = element.LateralOffset;
        const double azimuth = element.Azimuth;
        const double startRadius = element.StartRadius;
        const double endRadius = element.EndRadius;
        SetCellText(grid, row, 1, FormatQ("%8.4f", length));
        SetCellText(grid, row, 2, ondrava::ElementEndStation(*route, start + length, lengthsTyped));
        if (i > 0 && offset != 0.0) SetCellText(grid, row, 3, FormatQ("%5.4f", offset));
        if (i == 0 || element.AzimuthEntered == 1)
            SetCellText(grid, row, 4, FormatQ("%10.6f", ondrava::DegreesToDms(azimuth)));
        SetCellText(grid, row, 5, ElementTypeText(startRadius, endRadius));
        const bool straight = startRadius == 0.0 && endRadius == 0.0;
        const bool arc = !straight && startRadius == endRadius;
        if (!straight) {
            SetCellText(grid, row, 6, FormatQ("%8.3f", std::fabs(startRadius)));
            SetCellText(grid, row, 7, FormatQ("%8.3f", std::fabs(arc ? startRadius : endRadius)));
        }
        const double parameter = ondrava::ComputeSpiralParameter(startRadius, endRadius, length);
        if (parameter > 0.001) SetCellText(grid, row, 8, FormatQ("%7.3f", parameter));
        COORDINATE end{};
        ondrava::ComputeElementPoint(&end, element, length, tolerance);
        const double endX = end.X;
        const double endY = end.Y;
        const double endAzimuth = end.Z;
        SetCellText(grid, row, 9, FormatQ("%7.4f", endX));
        SetCellText(grid, row, 10, FormatQ("%7.4f", endY));
        SetCellText(grid, row, 11,
                    AnsiToQString(ondrava::FormatDms(endAzimuth)));
        // The radii the line type uses are typed; the row factory made them computed. A project
        // that may not be edited keeps them read-only.
        if (!straight && doc->m_bEditable) {
            for (int col = 6; col <= (arc ? 6 : 7); ++col) {
                grid.SetItemState(row, col, GridState::kModified);
                grid.SetItemBkColour(row, col);
            }
        }
    }
    if (doc->m_bEditable) InsertGridRow(-1);
}

void ondrava::AlignmentPages::WriteElementRow(CRoute* route, int row, int index) {
    COndravaPcDoc* doc = GetDocument();
    ROAD_ELEMENT element;
    if (route->GetElement(&element, index) != 1) return;
    CGridCtrl& grid = *Grid();

    // 1. Length, typed or from the typed end station.
    double length = 0.0;
    if (doc->m_bElementPageOption != 0) {
        length = std::fabs(CellNumber(grid, row, 1));
    } else {
        const double end = CellChainage(*route, grid, row, 2);
        length = end - element.Mile;
        if (length < kEqualLength) {
            ShowUtf8Message("线元长度为负数或0.", MB_OK);
            return;
        }
        grid.SetItemText(row, 1, FormatQ("%8.4f", length));
    }
    element.Length = length;

    // 2. Offset and start azimuth; the azimuth counts as entered for the first element always, for
    // the others when the cell holds one.
    element.LateralOffset = CellNumber(grid, row, 3);
    element.Azimuth = DmsToDegrees(CellNumber(grid, row, 4));
    if (!std::isfinite(element.Azimuth)) element.Azimuth = 0.0;
    element.AzimuthEntered = (index == 0 || !grid.GetItemText(row, 4).isEmpty()) ? 1 : 0;

    // 3, 4. Radii by line type.
    double startRadius = std::fabs(CellNumber(grid, row, 6));
    double endRadius = std::fabs(CellNumber(grid, row, 7));
    const QString type = grid.GetItemText(row, 5);
    const QStringList& types = Lists().m_listElementTypes; // 直线, 左转圆, 右转圆, 左转缓, 右转缓
    if (type.isEmpty() || type == types.value(0)) {
        for (int col : {6, 7}) {
            grid.SetItemText(row, col, QString());
            grid.SetItemState(row, col, GridState::kReadOnly);
            grid.SetItemBkColour(row, col, kGrey);
        }
        startRadius = endRadius = 0.0;
    } else if (type == types.value(1) || type == types.value(2)) {
        grid.SetItemState(row, 6, GridState::kModified);
        grid.SetItemBkColour(row, 6);
        grid.SetItemText(row, 7, grid.GetItemText(row, 6));
        grid.SetItemState(row, 7, GridState::kReadOnly);
        grid.SetItemBkColour(row, 7, kGrey);
        endRadius = startRadius;
    } else {
        for (int col : {6, 7}) {
            grid.SetItemState(row, col, GridState::kModified);
            grid.SetItemBkColour(row, col);
        }
    }
    // 5. A left turn has negative radii; a spiral from the tangent keeps a plain 0, not -0.
    if (type == types.value(3) || type == types.value(1)) {
        startRadius = startRadius == 0.0 ? 0.0 : -startRadius;
        endRadius = endRadius == 0.0 ? 0.0 : -endRadius;
    }
    element.StartRadius = startRadius;
    element.EndRadius = endRadius;

    // 6. The spiral parameter, as the page shows it.
    const double parameter = ComputeSpiralParameter(startRadius, endRadius, length);
    grid.SetItemText(row, 8, parameter > 0.001 ? FormatQ("%7.3f", parameter) : QString());

    // 7, 8. Stored, then the route re-chained from its start element.
    route->SetElement(index, route->Version(), element);
    doc->ApplyStartChainage();

    // 9. The end points of this element and of every later one follow.
    const double tolerance = Tolerance();
    for (int r = row, last = grid.GetRowCount() - 1; r < last; ++r) {
        ROAD_ELEMENT e;
        if (route->GetElement(&e, static_cast<int>(grid.GetItemData(r, 0))) != 1) continue;
        COORDINATE end{};
        ComputeElementPoint(&end, e, e.Length, tolerance);
        grid.SetItemText(r, 9, FormatQ("%7.4f", end.X));
        grid.SetItemText(r, 10, FormatQ("%7.4f", end.Y));
        grid.SetItemText(r, 11, AnsiToQString(FormatDms(end.Z)));
        grid.SetItemText(r, 2, ElementEndStation(*route, e.Mile + e.Length, doc->m_bElementPageOption != 0));
    }
}

// ---- Hints of the cells ----

namespace {

const ondrava::CellHintRow kCellHints[] = {
    {DK_BREAK_CHAINS, 1, 1, 1, "输入断链的开始桩号，用实数表示。如K123+456.789输入为123456.789"},
    {DK_BREAK_CHAINS, 2, 2, 1, "输入断链的结束桩号，用实数表示。如K123+456.789输入为123456.789"},
    {DK_BREAK_CHAINS, 3, 3, 1, "自动计算出来的断链值"},
    {DK_JD_LINE, 1, 1, 1, "1~12个字符交点的名称"},
    {DK_JD_LINE, 2, 2, 1, "输入交点的X坐标值"},
    {DK_JD_LINE, 3, 3, 1, "输入交点的Y坐标值"},
    {DK_JD_LINE, 4, 4, 2,
     "输入该交点所控制曲线的第一缓和曲线长度，0为根据缓和曲线参数（开始半径为负）计算长度"},
    {DK_JD_LINE, 5, 5, 2, "输入该交点所控制曲线的圆曲线半径，-1为与上一交点构成虚交曲线"},
    {DK_JD_LINE, 6, 6, 2,
     "输入该交点所控制曲线的第二缓和曲线长度，0为根据缓和曲线参数（结束半径为负）计算长度"},
    {DK_JD_LINE, 7, 7, 2,
     "输入该交点所控制曲线的第一缓和曲线的开始半径，完全缓和曲线(无穷大)为0或不输入，负数表示为缓和曲线参数"},
    {DK_JD_LINE, 8, 8, 2,
     "输入该交点所控制曲线的第二缓和曲线的结束半径，完全缓和曲线(无穷大)为0或不输入，负数表示为缓和曲线参数"},
    {DK_JD_LINE, 9, 9, 2, "输入该交点所控制曲线的第一切线长，当转角接近180度时，使用这个参数可以减少误差"},
    {DK_JD_LINE, 10, 10, 2, "输入该交点所控制曲线的第二切线长，当转角接近180度时，使用这个参数可以减少误差"},
    {DK_ELEMENT_LINE, 1, 1, 1, "输入线元的长度"},
    {DK_ELEMENT_LINE, 2, 2, 1, "输入本线元的终点桩号"},
    {DK_ELEMENT_LINE, 3, 3, 1, "输入线元起点与上一段的偏移值， 左-右+， 相交为0"},
    {DK_ELEMENT_LINE, 4, 4, 1, "输入本段线元的起始方位角, 不输入由软件按上一个线元推算"},
    {DK_ELEMENT_LINE, 5, 5, 1, "输入线元的转向和类型"},
    {DK_ELEMENT_LINE, 6, 6, 1, "输入线元的开始半径，直线为0"},
    {DK_ELEMENT_LINE, 7, 7, 1, "输入线元的结束半径，直线为0"},
    {DK_ELEMENT_LINE, 8, 8, 1, "软件计算出的本线元终点的方位角"},
};

} // namespace

QString ondrava::AlignmentPages::CellHint(int kind, int row, int col, const QString&) {
    return HintFromTable(kCellHints, kind, row, col);
}

// ---- The page's calls ----

void ondrava::AlignmentPages::Fill(int kind) {
    if (kind == DK_BREAK_CHAINS) FillBreakChainPage();
    if (kind == DK_JD_LINE) FillJdPage();
    if (kind == DK_ELEMENT_LINE) FillElementPage();
}

ondrava::RowWritten ondrava::AlignmentPages::WriteRow(int kind, CRoute* route, int row, int index) {
    if (kind == DK_BREAK_CHAINS) {
        WriteBreakChainRow(route, row, index);
    } else {
        // A written point or element is not where the drawing was located.
        GetDocument()->m_nLocateMode = 0;
        if (kind == DK_JD_LINE) WriteJdRow(route, row, index);
        if (kind == DK_ELEMENT_LINE) WriteElementRow(route, row, index);
    }
    return RowWritten::kRebuildPlan;
}
