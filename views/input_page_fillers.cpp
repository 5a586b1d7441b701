// The input pages of the road design: one filler per page lays out the columns and writes one row per
// record of the current route (or of the project's point lists). A filler reads the model only,
// except where showing a page puts its records in order (change points, tunnel sections and chainage
// changes, slope data) or repairs a plate that names no side. The cell kinds of each new row come
// from the row factory (InsertGridRow); what an edited row does to the model is the row writers'.

#include "views/ondrava_pc_view.h"

#include "document/data_kind.h"
#include "document/ondrava_pc_doc.h"
#include "model/alignment.h"
#include "model/geometry.h"
#include "model/route.h"
#include "model/route_project.h"
#include "platform/message_sink.h"
#include "platform/text_codec.h"
#include "views/element_station.h"
#include "views/grid_text.h"

#include <QColor>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

using ondrava::ChainageText;
using ondrava::FormatQ;
using ondrava::GbkField;
using ondrava::SetCellText;

namespace {

constexpr unsigned kTextFlags = ondrava::kCellTextFlags;
constexpr unsigned kCentred = ondrava::kCentredCell;
constexpr unsigned kLeftAligned = DT_LEFT | kTextFlags;
constexpr unsigned kRightAligned = DT_RIGHT | kTextFlags;

// A stored "not given" value of the tunnel template items.
constexpr double kNotGiven = 1e9;

// One heading cell for LayHeader. The lists start at grid column 1, so a page with five headings
// asks SetGridSize for six columns.
struct Column {
    QString header;
    int width; // 0: the width SetGridSize gave it
};

// Header texts and widths of row 0, from column 1 on.
void LayHeader(CGridCtrl& grid, std::initializer_list<Column> columns) {
    // Column 0 gets no heading: on the pages below it is the row header, and its item data carries
    // the record index of the row.
    int col = 1;
    for (const Column& column : columns) {
        SetCellText(grid, 0, col, column.header);
        // A width of 0 must not reach the grid as a real width, so the call is skipped and the
        // column keeps the one it has.
        if (column.width > 0) grid.SetColumnWidth(col, column.width);
        ++col;
    }
}

// The entry of an option list at a stored index; empty outside the list.
QString OptionAt(const QStringList& list, long long index) {
    // With three entries, index 2 gives the last one, while 3 and -1 give an empty string. Taking
    // the index as long long lets callers pass any stored integer type without cutting it before
    // the range test.
    return index >= 0 && index < list.size() ? list[static_cast<int>(index)] : QString();
}

// The whole part of a stored float, as "%d" shows a count (a value beyond the int range is cut to
// it, and one that is not a number counts as 0).
int WholePart(double value) {
    // Not-a-number is the one value that does not equal itself. It has to be caught first, because
    // it would also fail both range tests below and reach the cast.
    if (!(value == value)) return 0;
    // The range tests stand before the cast because converting a floating value outside the int
    // range is undefined in C++.
    if (value >= 2147483647.0) return 2147483647;
    // The lowest int is written as a subtraction, since the literal 2147483648 does not itself fit
    // an int.
    if (value <= -2147483648.0) return -2147483647 - 1;
    // The cast drops the fraction toward zero: 12.9 gives 12 and -3.7 gives -3.
    return static_cast<int>(value);
}

} // namespace

// ---- Points: control points, levelling and control-network known points ----

void COndravaPcView::FillPointPage() {
    // Three pages share this filler. The data kind of the document picks the source: the levelling
    // network, the plane network, or for any other kind the control point set.
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr) return;
    const int page = doc->m_nDataKind;
    const bool networkPage = page == DK_LEVEL_KNOWN_POINTS || page == DK_NET_KNOWN_POINTS;
    // The known points belong to the networks, which need no route.
    if (!networkPage && CurrentRoute() == nullptr) return;
    // The size is one heading row and six columns, with column 0 counted in. When the grid cannot
    // be set up the page is left before any cell is touched.
    if (!SetGridSize(1, 6)) return;
    CGridCtrl& grid = *Grid();
    grid.SetFixedColumnCount(1);
    LayHeader(grid, {{QStringLiteral("点名"), 120},
                     {QStringLiteral("坐标X(m)"), 100},
                     {QStringLiteral("坐标Y(m)"), 100},
                     {QStringLiteral("高程(m)"), 80},
                     {QStringLiteral("备注"), 120}});

    // The casts bring the two networks to their common base, so that one pointer can stand for
    // either. A null pointer stands for the control point set, and the loop below branches on it.
    const CPointFile* file = page == DK_LEVEL_KNOWN_POINTS ? static_cast<const CPointFile*>(&doc->m_levelNet)
                             : page == DK_NET_KNOWN_POINTS ? static_cast<const CPointFile*>(&doc->m_planeNet)
                                                           : nullptr;
    const int count = file != nullptr ? file->GetRecordCount() : doc->m_controlPointSet.GetPointCount();
    for (int i = 0; i < count; ++i) {
        COORDINATE point{};
        if (file != nullptr) {
            // A skipped slot takes no row, so from here on the row number and the record index can
            // drift apart.
            if (!file->GetRecord(&point, i)) continue; // an empty slot
        } else {
            const COORDINATE* stored = doc->m_controlPointSet.GetPoint(i);
            if (stored == nullptr) continue;
            point = *stored;
        }
        const int row = InsertGridRow(-1);
        // A negative row means that no row was made. The page ends at once, and the blank input
        // row after the loop is left out as well.
        if (row < 0) return;
        // The record index is kept with the row because the row number does not give it. If slot 1
        // is empty, slot 2 stands in row 2, directly under slot 0, but still carries index 2.
        grid.SetItemData(row, 0, i);
        const double x = point.X;
        const double y = point.Y;
        const double z = point.Z;
        SetCellText(grid, row, 1, GbkField(point.Name), kLeftAligned);
        SetCellText(grid, row, 2, FormatQ("%8.4f", x), kRightAligned);
        SetCellText(grid, row, 3, FormatQ("%8.4f", y), kRightAligned);
        SetCellText(grid, row, 4, FormatQ("%8.4f", z), kRightAligned);
        SetCellText(grid, row, 5, GbkField(point.Text), kLeftAligned);
    }
    // The networks hold a fixed number of known-point slots: only the control points take new rows.
    if (doc->m_bEditable && page == DK_CONTROL_POINTS) InsertGridRow(-1);
}

// ---- Broken chains ----

void COndravaPcView::FillBreakChainPage() {
    // The current record of the document does not select a chain here. It is a switch with three
    // outcomes: negative allows a blank input row, 0 lists the chains without one, and 1 or more
    // also locks the chainages.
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
    // The count is taken once before the loop. That holds because nothing in the loop adds or
    // removes chains.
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
        // The sign of the difference decides the wording. A front chainage of 1000 and a back
        // chainage of 1020.5 make a short chain of 20.500 m; 1020.5 and 1000 make a long chain of
        // the same length. Equal chainages read as a long chain of 0.000 m.
        SetCellText(grid, row, 3,
                back > front ? FormatQ("短链长度 %8.3fm", back - front)
                             : FormatQ("长链长度 %8.3fm", front - back));
        // The lock covers the two chainage columns. The flag is OR-ed into the state, so whatever
        // the row factory set on the cells stays in force.
        if (locked)
            for (int col : {1, 2})
                grid.SetItemState(row, col, grid.GetItemState(row, col) | GridState::kReadOnly);
    }
    // This test is stricter than the lock above: at 0 the cells are not locked, yet no new chain
    // can be typed.
    if (doc->m_bEditable && doc->m_nCurrentRecord < 0) InsertGridRow(-1);
}

// ---- Intersection points ----

void COndravaPcView::FillJdPage() {
    // One row per intersection point, in stored order. Curve values that count as not set leave
    // their cells blank instead of showing a zero.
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
    const double setThreshold = static_cast<double>(0.001f);
    for (int i = 0, n = route->GetRecordCount(RK_JDS); i < n; ++i) {
        JD_POINT jd;
        // As stored: a negative start or end radius (minus a spiral parameter) is shown as typed.
        if (!route->GetJd(&jd, i, false)) continue;
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        grid.SetItemData(row, 0, i);
        const double n1 = jd.N;
        const double e1 = jd.E;
        SetCellText(grid, row, 1, GbkField(jd.Name));
        SetCellText(grid, row, 2, FormatQ("%8.5f", n1));
        SetCellText(grid, row, 3, FormatQ("%8.5f", e1));
        // The row itself stays, with its name and coordinates, and columns 4 to 8 remain empty.
        if (i == 0) continue; // the start point has no curve
        const double spiralIn = jd.SpiralInLength;
        const double radius = jd.Radius;
        const double spiralOut = jd.SpiralOutLength;
        const double startRadius = jd.SpiralInStartRadius;
        const double endRadius = jd.SpiralOutEndRadius;
        // The magnitude is compared, so a negative value counts as set and keeps its sign: 0.0005
        // leaves the cell blank, while -50 is shown as -50.000.
        if (std::fabs(spiralIn) > setThreshold) SetCellText(grid, row, 4, FormatQ("%8.3f", spiralIn));
        if (std::fabs(radius) > setThreshold) SetCellText(grid, row, 5, FormatQ("%8.4f", radius));
        if (std::fabs(spiralOut) > setThreshold) SetCellText(grid, row, 6, FormatQ("%8.3f", spiralOut));
        // The start and end radii are compared with exact zero, unlike the lengths and the radius
        // above, so even a very small stored value is shown.
        if (startRadius != 0.0) SetCellText(grid, row, 7, FormatQ("%8.4f", startRadius));
        if (endRadius != 0.0) SetCellText(grid, row, 8, FormatQ("%8.4f", endRadius));
    }
    if (doc->m_bEditable) InsertGridRow(-1);
}

// ---- Line elements ----

namespace {

// The line-type text of an element by its radii (option list 1).
QString ElementTypeText(double startRadius, double endRadius) {
    // The order of the tests matters: a straight also has equal radii, and would be named an arc
    // if the second test came first.
    if (startRadius == 0.0 && endRadius == 0.0) return QStringLiteral("直线");
    // An arc needs exactly equal radii, without a tolerance. A radius of 400 at both ends is a
    // right arc and -400 at both ends a left one.
    if (startRadius == endRadius)
        return startRadius < 0.0 ? QStringLiteral("左转圆") : QStringLiteral("右转圆");
    // One negative end is enough for a left spiral, since the other end may be 0 where the spiral
    // meets a straight: -400 and 0 read as left, 0 and 400 as right.
    return startRadius < 0.0 || endRadius < 0.0 ? QStringLiteral("左转缓") : QStringLiteral("右转缓");
}

} // namespace

// Lists the line elements with both their stored values and values worked out on each fill: the
// end station, the spiral parameter, and the coordinates and azimuth of the end. The derived cells
// are not kept in the element, so they follow any change of length or radius the next time the
// page is filled.
void COndravaPcView::FillElementPage() {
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
    // The page option does not change which columns are listed. It is handed on to the routine
    // that writes the end station text.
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
        // The element stores its start station, so the end is start plus length: 1200 and 85.5
        // give 1285.5.
        SetCellText(grid, row, 2, ondrava::ElementEndStation(*route, start + length, lengthsTyped));
        // The offset of the first element is not shown even when one is stored, and a zero offset
        // leaves the cell blank.
        if (i > 0 && offset != 0.0) SetCellText(grid, row, 3, FormatQ("%5.4f", offset));
        // The first element shows its start azimuth whatever its flag says. A later one shows it
        // just when the azimuth was entered for that element; otherwise the cell stays empty. The
        // stored degrees are turned into the degree.minute-second form of the heading, so 45.5
        // becomes 45.300000.
        if (i == 0 || element.AzimuthEntered == 1)
            SetCellText(grid, row, 4, FormatQ("%10.6f", ondrava::DegreesToDms(azimuth)));
        SetCellText(grid, row, 5, ElementTypeText(startRadius, endRadius));
        // These are the same exact comparisons that ElementTypeText makes. They have to agree with
        // it, or a row could be named a straight and still show radii.
        const bool straight = startRadius == 0.0 && endRadius == 0.0;
        const bool arc = !straight && startRadius == endRadius;
        if (!straight) {
            // The sign is dropped because the line type in column 5 already gives the turning
            // direction. A spiral that starts from a straight shows 0.000 here.
            SetCellText(grid, row, 6, FormatQ("%8.3f", std::fabs(startRadius)));
            SetCellText(grid, row, 7, FormatQ("%8.3f", std::fabs(arc ? startRadius : endRadius)));
        }
        // The parameter is worked out from both radii and the length. A result of 0.001 or less
        // leaves the cell blank.
        const double parameter = ondrava::ComputeSpiralParameter(startRadius, endRadius, length);
        if (parameter > 0.001) SetCellText(grid, row, 8, FormatQ("%7.3f", parameter));
        COORDINATE end{};
        // Evaluating the element at its full length gives its end point. The azimuth there comes
        // back in the Z member of the coordinate, not a height.
        ondrava::ComputeElementPoint(&end, element, length, tolerance);
        const double endX = end.X;
        const double endY = end.Y;
        const double endAzimuth = end.Z;
        SetCellText(grid, row, 9, FormatQ("%7.4f", endX));
        SetCellText(grid, row, 10, FormatQ("%7.4f", endY));
        SetCellText(grid, row, 11,
                QString::fromStdU16String(ondrava::GbkToUtf16(ondrava::FormatDms(endAzimuth))));
        // The radii the line type uses are typed; the row factory made them computed. A project
        // that may not be edited keeps them read-only.
        if (!straight && doc->m_bEditable) {
            // An arc opens column 6 alone, as its second radius repeats the first; a spiral opens
            // columns 6 and 7. A straight does not get here, so its radius cells stay as the row
            // factory made them.
            for (int col = 6; col <= (arc ? 6 : 7); ++col) {
                grid.SetItemState(row, col, GridState::kModified);
                grid.SetItemBkColour(row, col);
            }
        }
    }
    if (doc->m_bEditable) InsertGridRow(-1);
}

// ---- Grade points ----

void COndravaPcView::FillProfilePage() {
    // Grade points are listed in stored order. The first one that cannot be read ends the list.
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (route == nullptr || !SetGridSize(1, 4)) return;
    CGridCtrl& grid = *Grid();
    LayHeader(grid, {{QStringLiteral("变坡点桩号(m)"), 100},
                     {QStringLiteral("变坡点高程(m)"), 100},
                     {QStringLiteral("竖曲线半径(m)"), 100}});
    // The count also decides which point is the last one, so it must be the number of stored
    // points and not the number of rows written so far.
    const int count = route->GetRecordCount(RK_PROFILE_DATAS);
    // Stays true only if the loop reads each point; it then allows the blank row at the end.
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
        // The chainage text depends on the route, so it is made by the shared helper and not by a
        // plain number format.
        SetCellText(grid, row, 1, ChainageText(*route, point.Mile));
        SetCellText(grid, row, 2, FormatQ("%8.4f", elevation));
        // The ends of the grade line have no vertical curve, whatever is stored.
        if (i != 0 && i != count - 1) SetCellText(grid, row, 3, FormatQ("%8.3f", radius));
    }
    if (doc->m_bEditable && complete) InsertGridRow(-1);
}

// ---- Cross-section plates of one side ----

void COndravaPcView::FillTransectPage() {
    // Each side of the road has its own page, but the plates of both sides lie in one record list.
    // The loop therefore runs over all plates and filters by side.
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
    // The headings are already laid at this point, so without a chosen side the page shows an
    // empty table and no input row.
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
            // The corrected copy has to be written back, because GetTransect filled a local
            // record. Showing the page can thus change the route.
            route->SetRecord(RK_TRANSECTS, plate, i, -1, route->Version());
        }
        // A plate repaired just above carries the other side now, so it is passed over here and
        // appears on the page of that side.
        if (plate.Direction != side) continue;
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        // The index counts the plates of both sides. On a page of right plates the first row may
        // well carry index 2.
        grid.SetItemData(row, 0, i);
        const double wide = plate.Wide;
        const double slope = plate.Slope;
        const double thick = plate.Thick;
        const double curb = plate.Curb;
        SetCellText(grid, row, 1, GbkField(plate.Name));
        SetCellText(grid, row, 2, FormatQ("%5.3f", wide));
        SetCellText(grid, row, 3, FormatQ("%5.2f", slope));
        SetCellText(grid, row, 4, FormatQ("%5.3f", thick));
        SetCellText(grid, row, 5, FormatQ("%5.3f", curb));
        // Just the value 1 marks a main roadbed plate; any other value reads as no.
        SetCellText(grid, row, 6, plate.Main == 1 ? QStringLiteral("是") : QStringLiteral("否"));
    }
    if (doc->m_bEditable) InsertGridRow(-1);
}

// ---- Plate width and cross-slope changes ----

namespace {

// A data row of the change-point matrix keeps its chainage in the item data of columns 1 and 2:
// whole metres and the millimetres within them, both truncated.
void KeepRowChainage(CGridCtrl& grid, int row, double chainage) {
    // A damaged record may hold any number: one that is not a chainage at all is kept as 0.
    if (!(std::fabs(chainage) < 1e15)) chainage = 0.0;
    // The cast cuts toward zero, so both parts have the sign of the chainage: 1234.5678 is kept as
    // 1234 and 567, and -12.3456 as -12 and -345. The range test above also keeps the value within
    // what a 64-bit integer can hold.
    const auto metres = static_cast<std::int64_t>(chainage);
    grid.SetItemData(row, 1, metres);
    grid.SetItemData(row, 2, static_cast<std::int64_t>((chainage - static_cast<double>(metres)) * 1000.0));
}

// Puts the two parts together again. The result can lie up to a millimetre nearer to zero than the
// chainage that was kept (1234.5678 comes back as 1234.567), so it must be compared with a
// tolerance and not for equality.
double KeptRowChainage(const CGridCtrl& grid, int row) {
    return static_cast<double>(grid.GetItemData(row, 1)) +
           static_cast<double>(grid.GetItemData(row, 2)) / 1000.0;
}

// A code outside 0 to 2 gives an empty text, and the row is listed all the same.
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

// Builds a matrix for either plate widths or cross slopes: one row per chainage, one column per
// plate. The plate index in the heading's item data and the chainage in the row's item data are
// the two keys by which a change point finds its cell. The headings must therefore be complete
// before the points are read.
void COndravaPcView::FillPlateChangePage() {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (route == nullptr) return;
    const bool widths = doc->m_nDataKind == DK_PLATE_WIDTH;
    const int plateCount = route->GetRecordCount(RK_TRANSECTS);
    // Without plates there are no columns to build. The section station is set to the same 1e9
    // that stands for no station further down, and the grid is left as it was.
    if (plateCount <= 0) {
        doc->m_dSectionStation = 1e9;
        return;
    }
    // Three columns come before the plates: the row header, the chainage and the transition form.
    // Four plates make seven columns, with the plates in columns 3 to 6.
    if (!SetGridSize(1, plateCount + 3)) return;
    CGridCtrl& grid = *Grid();
    // The second heading row holds the standard value of each plate, so the data rows start at row
    // 2 here and not at row 1.
    grid.SetFixedRowCount(2);
    grid.SetFixedCellCombine(0, 0, 2, 1);
    LayHeader(grid, {{QStringLiteral("变化点桩号"), 100}, {QStringLiteral("变化方式"), 120}});
    SetCellText(grid, 1, 2, widths ? QStringLiteral("标准断面宽度") : QStringLiteral("标准断面坡度"));

    // The plates as the section is drawn: the left ones from the outermost in, then the right ones
    // outward. A plate of any side but the left lies on the right, as the cross sections take it.
    std::vector<int> order;
    // The left plates are gathered backwards and the right ones forwards. With plates 0 and 1 on
    // the left and 2 and 3 on the right, the order becomes 1, 0, 2, 3.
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
                    GbkField(plate.Name));
        // After the reordering the column number no longer tells which plate it shows, so the
        // plate index is kept in the heading cell. The search for a point's column depends on it.
        grid.SetItemData(0, col, index);
        // The standard value comes from the plate itself, for comparison with the changed values
        // in the rows below.
        const double standard = widths ? plate.Wide : plate.Slope;
        SetCellText(grid, 1, col, FormatQ(widths ? "%7.3f" : "%7.2f", standard));
        ++col;
    }

    const RouteKind kind = widths ? RK_WIDE_PLUS_POINTS : RK_SUPER_ELE_POINTS;
    // The sort has to come before the loop: the indices stored in the cells are positions in the
    // sorted list, and a later sort would make them point to other records.
    if (widths)
        route->SortWidePlusPoints();
    else
        route->SortSuperElePoints();
    for (int i = 0, n = route->GetRecordCount(kind); i < n; ++i) {
        PLATE_CHANGE_POINT point;
        // An unreadable point ends the list here, where many other pages skip the record and go
        // on.
        if (!(widths ? route->GetWidePlusPoint(&point, i) : route->GetSuperElePoint(&point, i))) break;
        const double chainage = point.Mile;
        // The row of this chainage: points of several plates within 5 mm share one row.
        int row = -1;
        // Stays -1 when no kept chainage is greater than that of the point, and the new row is
        // then appended.
        int before = -1;
        // The search starts below the two heading rows. The rows stand in ascending chainage, so
        // it can stop at the first one that lies beyond the point.
        for (int r = 2; r < grid.GetRowCount(); ++r) {
            const double kept = KeptRowChainage(grid, r);
            // This test must come before the greater-than test, or a row a few millimetres ahead
            // would be taken as the place for a new row instead of a match. With a row at 500.000,
            // a point at 500.004 joins it and one at 500.010 gets its own.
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
            // The row header keeps the index of the point that created the row. Points that join
            // the row later are found through the item data of their own cells.
            grid.SetItemData(row, 0, i);
            KeepRowChainage(grid, row, chainage);
            // The transition form is written once, from the point that created the row. A later
            // point that shares the row does not change the text, even if its own form differs.
            SetCellText(grid, row, 2, TransitionText(point.Gradient));
        }
        for (int c = 3; c < grid.GetColumnCount(); ++c) {
            // A point whose plate index is in no heading leaves no value, though its row may
            // already have been made.
            if (grid.GetItemData(0, c) != point.nSection) continue;
            const double value = point.value;
            SetCellText(grid, row, c, FormatQ(widths ? "%7.3f" : "%7.2f", value));
            // Each value cell carries the index of its own change point, since one row can hold
            // points of several plates. If two points of one plate fall into the same row, the
            // later one replaces both text and index.
            grid.SetItemData(row, c, i);
            break;
        }
    }

    // The first change point is the station the section drawing shows. Its text is read back as the
    // chainage it shows, so that a mark of the text (outside the route, repeated zone) counts.
    doc->m_dSectionStation = grid.GetRowCount() < 4 ? 1e9 : ondrava::CellChainage(*route, grid, 2, 1);
    // The blank row is added after the matching is done, as the search above reads a kept chainage
    // from each data row it visits.
    if (doc->m_bEditable) InsertGridRow(-1);
}

// ---- Tunnel contour templates ----

void COndravaPcView::FillTunnelItemPage() {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (route == nullptr || !SetGridSize(1, 6)) return;
    CGridCtrl& grid = *Grid();
    LayHeader(grid, {{QStringLiteral("平距(m)"), 80},
                     {QStringLiteral("高差(m)"), 80},
                     {QStringLiteral("半径(m)"), 80},
                     {QStringLiteral("圆心角(度.分秒)"), 120},
                     {QStringLiteral("拱元类型"), 80}});
    // The current record is the index of the template whose items are shown. A negative one means
    // that no template is chosen: the page then has headings but neither items nor an input row.
    const int model = doc->m_nCurrentRecord;
    const bool left = doc->m_nSide == SS_LEFT;
    if (model >= 0) {
        for (int i = 0, n = route->GetRecordCount(RK_MODEL_ITEMS, model); i < n; ++i) {
            MODEL_ITEM item;
            if (!route->GetModelItem(&item, i, model)) continue;
            const double dx = item.dx;
            const double dy = item.dy;
            const double radius = item.radius;
            const double angle = item.angle;
            // The left items carry a negative radius.
            if (left ? !(radius < 0.0) : !(radius >= 0.0)) continue;
            const int row = InsertGridRow(-1);
            if (row < 0) return;
            grid.SetItemData(row, 0, i);
            // The columns are crossed over against the member names: dy fills the horizontal
            // distance in column 1 and dx the height difference in column 2.
            if (dy != kNotGiven) SetCellText(grid, row, 1, FormatQ("%8.4f", dy));
            if (dx != kNotGiven) SetCellText(grid, row, 2, FormatQ("%8.4f", dx));
            // The sign has done its work in choosing the side, so the page shows the magnitude:
            // -3.5 reads 3.500.
            const double absRadius = std::fabs(radius);
            if (absRadius != kNotGiven) SetCellText(grid, row, 3, FormatQ("%8.3f", absRadius));
            // A negative angle marks the arc as the major one: it is shown as that mark, not as a
            // number.
            if (angle != kNotGiven && std::fabs(angle) > 0.001)
                SetCellText(grid, row, 4,
                        angle < 0.0 ? QStringLiteral("-1") : FormatQ("%8.5f", ondrava::DegreesToDms(angle)));
            // The value that stands for no radius makes the item a straight line, with the radius
            // cell left blank. A smaller magnitude makes it an arc.
            SetCellText(grid, row, 5, absRadius >= kNotGiven ? QStringLiteral("直线") : QStringLiteral("圆弧"));
            ShowCellHint(row, 1, false);
        }
    }
    // Unlike the feature points and section designs below, new items depend on a chosen template
    // and not on a current tunnel.
    if (doc->m_bEditable && model >= 0) InsertGridRow(-1);
}

// ---- Tunnel feature points ----

void COndravaPcView::FillTunnelPointPage() {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (route == nullptr || !SetGridSize(1, 4)) return;
    CGridCtrl& grid = *Grid();
    LayHeader(
        grid,
        {{QStringLiteral("点名"), 80}, {QStringLiteral("高差X(m)"), 80}, {QStringLiteral("偏移Y(m)"), 80}});
    for (int i = 0, n = route->GetRecordCount(RK_TUNNEL_POINTS); i < n; ++i) {
        TUNNEL_POINT point;
        if (!route->GetTunnelPoint(&point, i)) continue;
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        grid.SetItemData(row, 0, i);
        const double x = point.x;
        const double y = point.y;
        SetCellText(grid, row, 1, GbkField(point.Name));
        SetCellText(grid, row, 2, FormatQ("%8.4f", x));
        SetCellText(grid, row, 3, FormatQ("%8.4f", y));
    }
    // Points that can be read are listed in any case, but a new one needs a current tunnel to
    // belong to.
    if (doc->m_bEditable && route->CurrentTunnel() >= 0) InsertGridRow(-1);
}

// ---- Tunnel section designs and template changes ----

void COndravaPcView::FillTunnelSectionPage() {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (route == nullptr || !SetGridSize(1, 8)) return;
    CGridCtrl& grid = *Grid();
    LayHeader(grid, {{QStringLiteral("坡度1:n"), 80},
                     {QStringLiteral("开挖模板"), 140},
                     {QStringLiteral("初支模板"), 140},
                     {QStringLiteral("二衬模板"), 140},
                     {QStringLiteral("隧道中心线偏移"), 120},
                     {QStringLiteral("上台阶高度"), 100},
                     {QStringLiteral("下台阶高度"), 100}});
    // Sorting comes first because the loop stores positions in the sorted list as the record
    // indices of the rows.
    route->SortTunnelSections(-1);
    // Reset before the loop, so that a page without any readable design leaves 1e9 and not the
    // value of the page shown before.
    doc->m_dSectionStation = 1e9;
    for (int i = 0, n = route->GetRecordCount(RK_TUNNEL_SECTIONS); i < n; ++i) {
        TUNNEL_SECTION section;
        if (!route->GetTunnelSection(&section, i, -1)) continue;
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        grid.SetItemData(row, 0, i);
        const double slope = section.Slope;
        const double offset = section.Offset;
        const double upper = section.UpperBench;
        const double lower = section.LowerBench;
        SetCellText(grid, row, 1, FormatQ("%7.2f", slope));
        // The design stores template indices, and the page shows the names. An index with no entry
        // in the list leaves the cell empty.
        SetCellText(grid, row, 2, OptionAt(m_listTunnelTemplates, section.nWaTemplate));
        SetCellText(grid, row, 3, OptionAt(m_listTunnelTemplates, section.nOneTemplate));
        SetCellText(grid, row, 4, OptionAt(m_listTunnelTemplates, section.nTwoTemplate));
        SetCellText(grid, row, 5, FormatQ("%7.3f", offset));
        SetCellText(grid, row, 6, FormatQ("%7.3f", upper));
        SetCellText(grid, row, 7, FormatQ("%7.3f", lower));
        // The section drawing of this page follows the first design's centre-line offset.
        if (row == grid.GetFixedRowCount()) doc->m_dSectionStation = offset;
    }
    // Besides a current tunnel, at least one template must exist, since three columns of a new row
    // name a template.
    if (doc->m_bEditable && route->CurrentTunnel() >= 0 && route->GetRecordCount(RK_TUNNEL_MODELS) > 0)
        InsertGridRow(-1);
}

namespace {

// Just the code 1 reads as gradual; any other one reads as abrupt. The slope page has a different
// rule, where any code but 0 is gradual.
QString ChangeFormText(int gradient) {
    return gradient == 1 ? QStringLiteral("渐变") : QStringLiteral("突变");
}

} // namespace

// Lists the chainages at which the tunnel templates change, with three template names and two
// bench heights each. The list is sorted first, so the rows ascend and their stored indices match
// the sorted records.
void COndravaPcView::FillTunnelMilePage() {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (route == nullptr || !SetGridSize(1, 8)) return;
    CGridCtrl& grid = *Grid();
    LayHeader(grid, {{QStringLiteral("桩号"), 110},
                     {QStringLiteral("变化形式"), 80},
                     {QStringLiteral("开挖模板"), 140},
                     {QStringLiteral("初支模板"), 140},
                     {QStringLiteral("二衬模板"), 140},
                     {QStringLiteral("上台阶高度"), 100},
                     {QStringLiteral("下台阶高度"), 100}});
    route->SortTunnelMiles(-1);
    // No row sets the section station on this page, so it stays at 1e9 once the page is filled.
    doc->m_dSectionStation = 1e9;
    for (int i = 0, n = route->GetRecordCount(RK_TUNNEL_MILES); i < n; ++i) {
        TUNNEL_MILE mile;
        if (!route->GetTunnelMile(&mile, i, -1)) continue;
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        grid.SetItemData(row, 0, i);
        const double up = mile.upHeight;
        const double down = mile.downHeight;
        SetCellText(grid, row, 1, ChainageText(*route, mile.Mile));
        SetCellText(grid, row, 2, ChangeFormText(mile.Gradient));
        SetCellText(grid, row, 3, OptionAt(m_listTunnelTemplates, mile.nWaTemplate));
        SetCellText(grid, row, 4, OptionAt(m_listTunnelTemplates, mile.nOneTemplate));
        SetCellText(grid, row, 5, OptionAt(m_listTunnelTemplates, mile.nTwoTemplate));
        SetCellText(grid, row, 6, FormatQ("%7.3f", up));
        SetCellText(grid, row, 7, FormatQ("%7.3f", down));
    }
    // The same two conditions as for the section designs: a tunnel to belong to and a template to
    // name.
    if (doc->m_bEditable && route->CurrentTunnel() >= 0 && route->GetRecordCount(RK_TUNNEL_MODELS) > 0)
        InsertGridRow(-1);
}

// ---- Tunnel centre-line offsets ----

void COndravaPcView::FillTunnelOffsetPage() {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (route == nullptr || !SetGridSize(1, 4)) return;
    CGridCtrl& grid = *Grid();
    LayHeader(grid, {{QStringLiteral("桩号"), 110},
                     {QStringLiteral("变化形式"), 80},
                     {QStringLiteral("隧道中心线偏移"), 120}});
    // The offsets are listed in the order in which they are stored; this filler does not sort
    // them.
    for (int i = 0, n = route->GetRecordCount(RK_TUNNEL_OFFSETS); i < n; ++i) {
        TUNNEL_OFFSET point;
        if (!route->GetTunnelOffset(&point, i, -1)) continue;
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        grid.SetItemData(row, 0, i);
        const double offset = point.Offset;
        SetCellText(grid, row, 1, ChainageText(*route, point.Mile));
        SetCellText(grid, row, 2, ChangeFormText(point.Gradient));
        SetCellText(grid, row, 3, FormatQ("%7.4f", offset));
    }
    // No template is needed here, since an offset row holds just a chainage, a form and a number.
    if (doc->m_bEditable && route->CurrentTunnel() >= 0) InsertGridRow(-1);
}

// ---- Side-slope assignments of one side ----

void COndravaPcView::FillSlopeDataPage() {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (route == nullptr || !SetGridSize(1, 5)) return;
    CGridCtrl& grid = *Grid();
    // Any side other than the right one gets the left headings. The records themselves are picked
    // by the side value as it stands in the document.
    const bool right = doc->m_nSide == SS_RIGHT;
    LayHeader(grid, {{QStringLiteral("桩号"), 100},
                     {QStringLiteral("变化方式"), 80},
                     {right ? QStringLiteral("右填模板") : QStringLiteral("左填模板"), 100},
                     {right ? QStringLiteral("右挖模板") : QStringLiteral("左挖模板"), 100}});
    const int side = doc->m_nSide;
    // The assignments are kept per side, and the sort covers the side shown. It must come before
    // the loop, whose indices are stored in the rows.
    route->SortSlopeData(side);
    bool anyRecord = false;
    for (int i = 0, n = route->GetRecordCount(RK_SLOPE_DATAS, side); i < n; ++i) {
        SLOPE_DATA data;
        // The index counts within one side, so the side has to be passed along with it; the same
        // index names a different record on the other side.
        if (!route->GetSlopeData(&data, i, side)) continue;
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        anyRecord = true;
        grid.SetItemData(row, 0, i);
        SetCellText(grid, row, 1, ChainageText(*route, data.Mile));
        // Any code other than 0 counts as gradual, unlike ChangeFormText, which accepts 1 alone.
        SetCellText(grid, row, 2, data.Gradient != 0 ? QStringLiteral("渐变") : QStringLiteral("突变"));
        SetCellText(grid, row, 3, OptionAt(m_listSlopeTemplates, data.FillTemplate));
        SetCellText(grid, row, 4, OptionAt(m_listSlopeTemplates, data.CutTemplate));
    }
    if (doc->m_bEditable) {
        // An assignment names a fill and a cut template: without both kinds there is nothing to
        // choose from, and the user is told what is missing each time the page is shown.
        if (route->GetSideSlopeCountOfType(0) == 0)
            ondrava::ShowMessage("请定义填方边坡模板。", MB_OK);
        else if (route->GetSideSlopeCountOfType(1) == 0)
            ondrava::ShowMessage("请定义挖方边坡模板。", MB_OK);
        else
            InsertGridRow(-1);
    }
    // The row meant is the last of the grid: the blank input row if one was added, otherwise the
    // last record. The flag keeps the call away from a page without records.
    if (anyRecord) ShowCellHint(grid.GetRowCount() - 1, 1, true);
}

// ---- Steps of one side-slope template ----

namespace {

// Code 6 has no text of its own, and like any unknown code it leaves the type cell empty.
QString SlopeStepText(int type) {
    switch (type) {
    case 0:
        return QStringLiteral("平台");
    case 1:
        return QStringLiteral("矩形边沟");
    case 2:
        return QStringLiteral("梯形边沟");
    case 3:
        return QStringLiteral("定高放坡");
    case 4:
        return QStringLiteral("自由放坡");
    case 5:
        return QStringLiteral("河堤边坡");
    case 7:
        return QStringLiteral("中心点偏移");
    default:
        return {};
    }
}

} // namespace

// Shows the steps of the side-slope template named by the current record. Which of the five values
// appear is decided by cell colour: the hint routine greys the cells a step does not use, and the
// filler then writes only into cells that are not grey.
void COndravaPcView::FillSlopeFactorPage() {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (route == nullptr || !SetGridSize(1, 7)) return;
    CGridCtrl& grid = *Grid();
    // The labels of columns 2 to 6 depend on the focused step's type (ShowCellHint sets them).
    LayHeader(grid, {{QStringLiteral("边坡类型"), 100},
                     {QString(), 100},
                     {QString(), 100},
                     {QString(), 100},
                     {QString(), 100},
                     {QString(), 100}});
    const int templateIndex = doc->m_nCurrentRecord;
    const QColor grey(kComputedColour);
    bool anyRecord = false;
    if (templateIndex >= 0) {
        for (int i = 0, n = route->GetRecordCount(RK_SLOPE_FACTORS, templateIndex); i < n; ++i) {
            SLOPE_FACTOR step;
            if (!route->GetSlopeFactor(&step, i, templateIndex)) continue;
            const int row = InsertGridRow(-1);
            if (row < 0) return;
            anyRecord = true;
            grid.SetItemData(row, 0, i);
            // The type is written before the greying that goes by it.
            SetCellText(grid, row, 1, SlopeStepText(step.Type));
            // Greys the cells the step's type does not use.
            ShowCellHint(row, 1, false);
            // The five parameters go into an array so that one loop can set them against columns 2
            // to 6: value k belongs to column 2 + k.
            double values[5] = {step.p1, step.p2, step.p3, step.p4, step.p5};
            // Fill templates keep these negative; the page shows the magnitude typed.
            if (step.Type == SFT_FIXED_HEIGHT_SLOPE) values[1] = std::fabs(values[1]);
            if (step.Type == SFT_FREE_SLOPE) values[0] = std::fabs(values[0]);
            // The background colour is read back from the grid, so this loop must follow the hint
            // call. Run before it, values would also land in cells the type does not use.
            for (int k = 0; k < 5; ++k)
                if (grid.GetItemBkColour(row, 2 + k) != grey)
                    SetCellText(grid, row, 2 + k, FormatQ("%5.2f", values[k]));
        }
    }
    if (doc->m_bEditable && templateIndex >= 0) InsertGridRow(-1);
    // The labels of columns 2 to 6 have been empty since the headings were laid; with at least one
    // step listed, this call sets them for the last row.
    if (anyRecord) ShowCellHint(grid.GetRowCount() - 1, 1, true);
}

// ---- Bridge: pier layout and pier templates ----

void COndravaPcView::FillPierLayoutPage() {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (route == nullptr) return;
    // The template column offers the current bridge's models by name.
    m_listPierTemplates.clear();
    // The name list is rebuilt on each fill, before the grid is sized, so that the template column
    // of the rows below can look up its names.
    const int modelCount = route->GetRecordCount(RK_BRIDGE_MODELS);
    for (int i = 0; i < modelCount; ++i) {
        BRIDGE_MODEL model;
        if (route->GetBridgeModel(&model, i)) m_listPierTemplates.append(GbkField(model.Name));
    }
    if (!SetGridSize(1, 8)) return;
    CGridCtrl& grid = *Grid();
    LayHeader(grid, {{QStringLiteral("墩名称"), 100},
                     {QStringLiteral("轴线桩号"), 100},
                     {QStringLiteral("轴线夹角"), 100},
                     {QStringLiteral("墩轴线偏移(m)"), 100},
                     {QStringLiteral("墩台模板"), 100},
                     {QStringLiteral("计算方式"), 100},
                     {QStringLiteral("高程(m)"), 80}});
    for (int i = 0, n = route->GetRecordCount(RK_BRIDGE_ITEMS); i < n; ++i) {
        BRIDGE_ITEM item;
        if (!route->GetBridgeItem(&item, -1, i)) continue;
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        grid.SetItemData(row, 0, i);
        const double angle = item.Angle;
        const double distance = item.Distance;
        const double z = item.Z;
        SetCellText(grid, row, 1, GbkField(item.Name));
        SetCellText(grid, row, 2, ChainageText(*route, item.Mile));
        SetCellText(grid, row, 3, FormatQ("%8.4f", ondrava::DegreesToDms(angle)));
        SetCellText(grid, row, 4, FormatQ("%8.4f", distance));
        // The item stores the position of its template, and the name comes from the list rebuilt
        // above. A position outside that list leaves the cell empty.
        SetCellText(grid, row, 5, OptionAt(m_listPierTemplates, item.Model));
        SetCellText(grid, row, 6, OptionAt(m_listPierOffsetOrders, item.Type));
        SetCellText(grid, row, 7, FormatQ("%8.3f", z));
    }
    // The input row is tied to the pier layout page itself and to the bridge having at least one
    // template to assign.
    if (doc->m_bEditable && doc->m_nDataKind == DK_PIER_LAYOUT && modelCount > 0) InsertGridRow(-1);
    // The current record becomes the one kept with the first data row. If the grid has just its
    // heading row, the old value stays.
    if (grid.GetRowCount() > 1) doc->m_nCurrentRecord = static_cast<int>(grid.GetItemData(1, 0));
}

namespace {

// Code 0 and any unlisted code read as a pile point.
QString PierPointTypeText(int type) {
    switch (type) {
    case 1:
        return QStringLiteral("承台角点");
    case 2:
        return QStringLiteral("墩身");
    case 3:
        return QStringLiteral("基础");
    default:
        return QStringLiteral("桩柱点");
    }
}

} // namespace

// Lists the points of the pier template that the current record names. The template is read first
// because its type decides the headings of the two coordinate columns; if it cannot be read, the
// page has headings but no points and no input row.
void COndravaPcView::FillPierTemplatePage() {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (route == nullptr || !SetGridSize(1, 6)) return;
    CGridCtrl& grid = *Grid();
    const int modelIndex = doc->m_nCurrentRecord;
    // Cleared so that the type has a defined value even when no template is read.
    BRIDGE_MODEL model{};
    const bool found = route->GetBridgeModel(&model, modelIndex) != 0;
    // Type 1 means absolute coordinates; any other type, or no template at all, gives the relative
    // headings.
    const bool absolute = found && model.Type == 1;
    LayHeader(grid, {{QStringLiteral("桩柱编号"), 100},
                     {QStringLiteral("点类型"), 100},
                     {absolute ? QStringLiteral("纵向坐标X(绝对)") : QStringLiteral("纵向坐标X(相对)"), 120},
                     {absolute ? QStringLiteral("横向坐标Y(绝对)") : QStringLiteral("横向坐标Y(相对)"), 120},
                     {QStringLiteral("桩直径(m)"), 100}});
    if (found) {
        for (int i = 0, n = route->GetRecordCount(RK_BRIDGE_AXES, modelIndex); i < n; ++i) {
            BRIDGE_AXIS axis;
            if (!route->GetBridgeAxis(&axis, -1, modelIndex, i)) continue;
            const int row = InsertGridRow(-1);
            if (row < 0) return;
            grid.SetItemData(row, 0, i);
            const double dx = axis.dx;
            const double dy = axis.dy;
            const double diameter = axis.diameter;
            SetCellText(grid, row, 1, GbkField(axis.Name));
            SetCellText(grid, row, 2, PierPointTypeText(axis.Type));
            SetCellText(grid, row, 3, FormatQ("%8.4f", dx));
            SetCellText(grid, row, 4, FormatQ("%8.4f", dy));
            // Only a pile has a diameter.
            if (axis.Type == 0) {
                SetCellText(grid, row, 5, FormatQ("%8.3f", diameter));
                // The cell of a pile is opened for typing just in a project that may be edited;
                // otherwise it keeps the state the row factory gave it.
                if (doc->m_bEditable) {
                    grid.SetItemState(row, 5, GridState::kModified);
                    grid.SetItemBkColour(row, 5);
                }
            } else {
                // For the other point types the diameter is not written at all. The cell stays
                // blank, locked and in the colour of computed cells.
                grid.SetItemState(row, 5, GridState::kReadOnly);
                grid.SetItemBkColour(row, 5, QColor(kComputedColour));
            }
        }
    }
    if (doc->m_bEditable && found) InsertGridRow(-1);
}

// ---- Structures ----

namespace {

// The slab culvert is the default, so a code without a case of its own is shown as one too.
QString ConstructTypeText(int type) {
    switch (type) {
    case CT_PIPE_CULVERT:
        return QStringLiteral("圆管涵");
    case CT_PASSAGE:
        return QStringLiteral("通道");
    case CT_OVERPASS:
        return QStringLiteral("天桥");
    case CT_WING_WALL:
        return QStringLiteral("八字墙");
    case CT_FORWARD_LEFT_CONE:
        return QStringLiteral("正向左幅锥坡");
    case CT_REVERSE_LEFT_CONE:
        return QStringLiteral("逆向左幅锥坡");
    case CT_FORWARD_RIGHT_CONE:
        return QStringLiteral("正向右幅锥坡");
    case CT_REVERSE_RIGHT_CONE:
        return QStringLiteral("逆向右幅锥坡");
    default:
        return QStringLiteral("盖板涵");
    }
}

} // namespace

// Lists the structures of the route. The type of each one decides how its last fields are read:
// the right length can be an angle, and the cross slope can be a count.
void COndravaPcView::FillConstructPage() {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (route == nullptr || !SetGridSize(1, 11)) return;
    CGridCtrl& grid = *Grid();
    // The labels of columns 5 to 10 change with the focused structure's type (ShowCellHint).
    LayHeader(grid, {{QStringLiteral("桩号(m)"), 100},
                     {QStringLiteral("构筑物类型"), 120},
                     {QStringLiteral("做 法"), 80},
                     {QStringLiteral("夹角(度.分秒)"), 100},
                     {QStringLiteral("前向宽度(m)"), 100},
                     {QStringLiteral("后向宽度(m)"), 100},
                     {QStringLiteral("左侧长度(m)"), 80},
                     {QStringLiteral("右侧长度(m)"), 100},
                     {QStringLiteral("中心点高程(m)"), 100},
                     {QStringLiteral("横坡(%)"), 80}});
    for (int i = 0, n = route->GetRecordCount(RK_CONSTRUCTS); i < n; ++i) {
        CONSTRUCT construct;
        if (!route->GetConstruct(&construct, i)) continue;
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        grid.SetItemData(row, 0, i);
        const int type = construct.Type;
        const double angle = construct.Angle;
        const double front = construct.FrontWidth;
        const double back = construct.BackWidth;
        const double leftLength = construct.LeftLength;
        const double rightLength = construct.RightLength;
        const double centre = construct.CenterHeight;
        // Kept as a float until it is known whether the field holds a count or a slope.
        const float last = construct.Slope;
        SetCellText(grid, row, 1, ChainageText(*route, construct.Mile));
        SetCellText(grid, row, 2, ConstructTypeText(type));
        // Make type 0 is skew laid out on the skew; any other value reads as skew laid out square.
        SetCellText(grid, row, 3,
                construct.MakeType == 0 ? QStringLiteral("斜交斜做") : QStringLiteral("斜交正做"));
        SetCellText(grid, row, 4, FormatQ("%9.5lf", ondrava::DegreesToDms(angle)));
        SetCellText(grid, row, 5, FormatQ("%8.4f", front));
        SetCellText(grid, row, 6, FormatQ("%8.4f", back));
        SetCellText(grid, row, 7, FormatQ("%8.4f", leftLength));
        // A wing wall keeps its turning angle in the right-length field.
        SetCellText(grid, row, 8,
                type == CT_WING_WALL ? FormatQ("%9.5lf", ondrava::DegreesToDms(rightLength))
                                     : FormatQ("%8.4f", rightLength));
        SetCellText(grid, row, 9, FormatQ("%8.4f", centre));
        // Wing walls and cone slopes keep a whole count (segments) in the last field.
        const bool counted = type >= CT_WING_WALL && type <= CT_REVERSE_RIGHT_CONE;
        // The range test relies on the wing wall and the four cone slopes lying next to each other
        // in the type codes. A type added between them would be shown as a count too. A stored 3
        // reads 3 for a cone slope and 3.000 for a culvert.
        SetCellText(grid, row, 10,
                counted ? FormatQ("%d", WholePart(last)) : FormatQ("%7.3f", static_cast<double>(last)));
    }
    if (doc->m_bEditable) InsertGridRow(-1);
}

// ---- Section query ----

void COndravaPcView::FillSectionQueryPage() {
    // The rows come from the station list of the document and not from records of the route. The
    // route supplies the chainage text and the offset at each station.
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (route == nullptr || !SetGridSize(1, 3)) return;
    CGridCtrl& grid = *Grid();
    LayHeader(grid, {{QStringLiteral("桩号"), 110}, {QStringLiteral("中心线偏移"), 100}});
    const std::vector<double>& stations = doc->m_sectionStations;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        // The index points into the station list, in the order in which the stations stand there.
        grid.SetItemData(row, 0, static_cast<std::int64_t>(i));
        const double station = stations[i];
        // The offset in the second column is asked of the route at each fill, so it follows a
        // change of the tunnel offsets once the page is shown again.
        SetCellText(grid, row, 1, ChainageText(*route, station));
        SetCellText(grid, row, 2,
                FormatQ("%7.3f", static_cast<double>(route->GetTunnelOffsetAtChainage(station))));
    }
    if (doc->m_bEditable && route->CurrentTunnel() >= 0) InsertGridRow(-1);
}
