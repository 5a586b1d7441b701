// Writing edited rows of the input pages back into the model.
//
// A writer reads the record its row shows (the item data of column 0), replaces the fields its cells
// carry, keeps every other field, and stores the record once through the route (which scrambles it).
// A row whose record or list entry is missing writes nothing. The view has refused texts that are no
// value of their cell's kind (views/cell_input.h) before a writer runs, so numbers are read as atof
// reads them (an empty cell: 0), texts are cut to their field on a whole GBK character, stations are
// read whole by CellChainage.
#include "views/ondrava_pc_view.h"

#include "document/ondrava_pc_doc.h"
#include "drawing/draw_mode.h"
#include "drawing/graph_generator.h"
#include "files/section_file.h"
#include "model/alignment.h"
#include "model/cross_section.h"
#include "model/geometry.h"
#include "model/route.h"
#include "model/route_project.h"
#include "model/section_earthwork.h"
#include "model/tunnel_contour.h"
#include "platform/message_sink.h"
#include "platform/text_codec.h"
#include "platform/text_utilities.h"
#include "platform/ui/wait_cursor.h"
#include "views/element_station.h"
#include "views/grid_text.h"
#include "views/road_point_row.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

using namespace ondrava;

namespace {

// Stands for "no value" in the tunnel writers: a contour item given by radius and angle has it as
// dx and dy, an item without an arc has it as radius, and a break of this size or more is shown as
// an empty cell.
constexpr double kNone = 1e9;
// The single-precision 0.001 widened to double: the program's "equal" for lengths.
constexpr double kEqualLength = static_cast<double>(0.001f);
// Measured points count as moved only beyond a millimetre.
constexpr double kMeasuredTolerance = 0.001;
const QColor kGrey = QColor::fromRgb(COndravaPcView::kComputedColour);

// Position of an exact text in an option list; -1 when it is in none.
int ListPosition(const QStringList& list, const QString& text) {
    return static_cast<int>(list.indexOf(text));
}

// A template chosen by name in a list of the templates of one type (the tunnel template page): the
// matching position, 0 when the text matches none, -1 for an empty list; then the template's index
// among all templates.
int TunnelTemplateByName(const CRoute& route, const QStringList& list, const QString& text, int type) {
    // The -1 of an empty list is passed on to the lookup, while an unknown text becomes the first
    // template of the type. WriteTunnelSectionRow deliberately does not use this, because there an
    // unknown text has to stay no template.
    int k = -1;
    if (!list.isEmpty()) {
        k = ListPosition(list, text);
        if (k < 0) k = 0;
    }
    return route.GetTunnelModelIndexOfType(k, type);
}

QString Trimmed(const CGridCtrl& grid, int row, int col) {
    return grid.GetItemText(row, col).trimmed();
}

// Interface text as GBK, cut to maxBytes on a whole character.
std::string NameOf(const QString& text, int maxBytes) {
    // The limit counts bytes, not characters. With 12 bytes, six Chinese characters of two bytes
    // each fit; one letter followed by six of them makes 13 bytes and is cut to 11, because a cut
    // at 12 would split the last character.
    const std::u16string utf16 = text.toStdU16String();
    std::string gbk = Utf16ToGbk(utf16);
    gbk.resize(GbkFitLength(gbk, static_cast<std::size_t>(maxBytes)));
    return gbk;
}

void CopyName(char* field, std::size_t size, const std::string& gbk) {
    // The field is cleared first, so no bytes of a longer old name stay behind the new one, and
    // its last byte is always a terminator. The limit here is a plain byte count; the cut on a
    // whole character has to be made before, by NameOf.
    std::memset(field, 0, size);
    std::memcpy(field, gbk.data(), std::min(gbk.size(), size - 1));
}

// A number for a float field: one beyond the float range counts as no number, as "inf" does.
float ToFloat(double value) {
    // Zero in place of a non-finite number keeps infinities out of the stored records.
    // WriteConstructRow calls this directly for values it has first worked out in double.
    const float narrowed = NarrowToFloat(value);
    return std::isfinite(narrowed) ? narrowed : 0.0f;
}

float CellFloat(const CGridCtrl& grid, int row, int col) {
    return ToFloat(CellNumber(grid, row, col));
}

QString Gbk(const std::string& gbk) {
    return QString::fromStdU16String(GbkToUtf16(gbk));
}

} // namespace

// ---- Dispatch ----

int COndravaPcView::WriteRowBack(int row) {
    // The page alone decides which writer runs; each one finds its record, changes it and stores
    // it. After the switch the drawing is brought up to date. Every path returns 0, so the result
    // does not tell a caller whether something was stored.
    CRoute* route = CurrentRoute();
    COndravaPcDoc* doc = GetDocument();
    if (route == nullptr || doc == nullptr || m_pGridCtrl == nullptr) return 0;
    // Header rows show no record.
    if (!m_pGridCtrl->IsValid(row, 0) || row < m_pGridCtrl->GetFixedRowCount()) return 0;
    const int page = doc->m_nDataKind;
    // The forward, inverse and section query pages are left out: their rows go to computation
    // lists of the document and change no route record. The flag is set before the writer looks
    // for its record.
    if (IsRoutePage(page) && page != DK_FORWARD && page != DK_INVERSE && page != DK_SECTION_QUERY) {
        doc->SetModifiedFlag(true);
    }
    // Negative on a row that has no record. The writers rely on their getter to refuse such an
    // index and then return without storing.
    const int index = static_cast<int>(m_pGridCtrl->GetItemData(row, 0));
    WaitCursor wait;
    CGridCtrl& grid = *m_pGridCtrl;

    switch (page) {
    case DK_BREAK_CHAINS: {
        BREAK_CHAIN chain;
        // Leaving the switch here still reaches the redraw at the end of the method.
        if (route->GetBreakChain(&chain, index) != 1) break;
        const double front = CellNumber(grid, row, 1);
        const double back = CellNumber(grid, row, 2);
        chain.FrontMile = front;
        chain.BackMile = back;
        // Front 1000 and back 950 give a long chain of 50.000; front 950 and back 1000 give a
        // short chain of 50.000. Equal stations count as a long chain of 0.000.
        grid.SetItemText(row, 3,
                         back > front ? FormatQ("短链长度 %8.3fm", back - front)
                                      : FormatQ("长链长度 %8.3fm", front - back));
        route->SetBreakChain(index, route->Version(), chain);
        break;
    }
    case DK_PROFILE: {
        GRADE_POINT point;
        if (route->GetGradePoint(&point, index) != 1) break;
        point.Mile = CellChainage(*route, grid, row, 1);
        point.Elevation = CellNumber(grid, row, 2);
        // The sign of a typed radius is dropped: -5000 is stored as 5000.
        point.Radius = std::fabs(CellNumber(grid, row, 3));
        route->SetGradePoint(index, route->Version(), point);
        break;
    }
    case DK_SECTION_QUERY: {
        ShowCellHint(row, 1, false);
        // The row shows entry row - 1 of the query list, as the page fill numbers it.
        const int entry = row - 1;
        // The item data is set again from the row's position before the range check, so row 4
        // always stands for entry 3. The list is not extended here: a row past its end gets its
        // number but stores no station.
        grid.SetItemData(row, 0, entry);
        if (entry < 0 || entry >= static_cast<int>(doc->m_sectionStations.size())) break;
        const double chainage = CellChainage(*route, grid, row, 1);
        doc->m_sectionStations[static_cast<std::size_t>(entry)] = chainage;
        grid.SetItemText(row, 2,
                         FormatQ("%7.3f", static_cast<double>(route->GetTunnelOffsetAtChainage(chainage))));
        break;
    }
    case DK_JD_LINE:
        // Row selection leaves mode 2 or 3 with a box for these pages. It is cleared before the
        // edit, because LocateInGraphicsView is called at the end of this method and the old box
        // belongs to the alignment before the change.
        doc->m_nLocateMode = 0;
        WriteJdRow(route, row, index);
        break;
    case DK_ELEMENT_LINE:
        doc->m_nLocateMode = 0;
        WriteElementRow(route, row, index);
        break;
    case DK_CONTROL_POINTS:
    case DK_LEVEL_KNOWN_POINTS:
    case DK_NET_KNOWN_POINTS:
        WritePointRow(route, row, index);
        break;
    case DK_TRANSECT:
        WriteTransectRow(route, row, index);
        break;
    case DK_PLATE_WIDTH:
    case DK_PLATE_SLOPE:
        // No record index is passed: a row of these pages holds one point for each plate, and each
        // cell carries the index of its own point.
        WritePlateChangeRow(route, row);
        break;
    case DK_TUNNEL_EXCAVATION:
    case DK_TUNNEL_PRIMARY:
    case DK_TUNNEL_LINING:
        WriteTunnelItemRow(route, row, index);
        break;
    case DK_TUNNEL_POINTS:
        WriteTunnelPointRow(route, row, index);
        break;
    case DK_TUNNEL_TEMPLATES_FIXED:
        WriteTunnelSectionRow(route, row, index);
        break;
    case DK_TUNNEL_TEMPLATES:
        WriteTunnelMileRow(route, row, index);
        break;
    case DK_TUNNEL_OFFSET:
        WriteTunnelOffsetRow(route, row, index);
        break;
    case DK_SLOPE_PARAMS:
        WriteSlopeDataRow(route, row, index);
        break;
    case DK_SLOPE_TEMPLATE:
        WriteSlopeFactorRow(route, row, index);
        break;
    case DK_PIER_LAYOUT:
        WritePierRow(route, row, index);
        // The pier writer makes its own drawing request; no locate follows.
        return 0;
    case DK_PIER_TEMPLATES:
        WritePierTemplateRow(route, row, index);
        break;
    case DK_CONSTRUCTS:
        WriteConstructRow(route, row, index);
        break;
    case DK_FORWARD:
        WriteForwardRow(route, row, index);
        break;
    case DK_INVERSE:
        WriteInverseRow(route, row, index);
        break;
    case DK_TUNNEL_MEASURED:
        WriteTunnelMeasuredRow(route, row, index);
        break;
    case DK_SECTION_MEASURED:
        WriteSectionPointRow(route, row, index);
        break;
    default:
        break;
    }

    // The plan changes with the alignment pages and the broken chains: it is rebuilt as a whole.
    if (page == DK_BREAK_CHAINS || page == DK_JD_LINE || page == DK_ELEMENT_LINE) doc->StartGraphWorker();
    // Comes after the writer, so the drawing is made from the stored values. While MoveGridRow
    // writes its two rows the drawing is paused and this request does nothing; OnMoveRow makes one
    // for both.
    doc->RequestGraphRedraw(page);
    doc->LocateInGraphicsView();
    return 0;
}

// ---- Alignment ----

void COndravaPcView::WriteJdRow(CRoute* route, int row, int index) {
    JD_POINT point;
    if (route->GetJd(&point, index, true) != 1) return;
    CGridCtrl& grid = *m_pGridCtrl;
    // The cell is rewritten with the text StoreCellText returns, so a name cut to its 12 bytes is
    // also seen cut.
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
    // With a radius of 300, a start radius typed as 300.0005 differs by less than 0.001 and
    // becomes 0. The comparison keeps the signs: with a radius of -300, a start radius of 300
    // differs by 600 and is kept.
    if (std::fabs(startRadius - radius) < kEqualLength) startRadius = 0.0;
    double endRadius = CellNumber(grid, row, 8);
    if (std::fabs(endRadius - radius) < kEqualLength) endRadius = 0.0;
    point.SpiralInStartRadius = startRadius;
    point.SpiralOutEndRadius = endRadius;
    // The point has to be stored first, since JdToElements works from the route's points and is
    // given none of the values read here.
    route->SetJd(point, index, route->Version());
    route->JdToElements(0.0, 0.0, -1);
}

void COndravaPcView::WriteElementRow(CRoute* route, int row, int index) {
    COndravaPcDoc* doc = GetDocument();
    ROAD_ELEMENT element;
    if (route->GetElement(&element, index) != 1) return;
    CGridCtrl& grid = *m_pGridCtrl;

    // 1. Length, typed or from the typed end station.
    double length = 0.0;
    // The page option decides which cell is the input and which follows. With the option set,
    // column 1 holds the length and its sign is ignored. Otherwise column 2 holds the end station:
    // an element starting at 1000 with 1125.5 typed gets a length of 125.5, which is written to
    // column 1.
    if (doc->m_bElementPageOption != 0) {
        length = std::fabs(CellNumber(grid, row, 1));
    } else {
        const double end = CellChainage(*route, grid, row, 2);
        length = end - element.Mile;
        // Refused before anything is stored, so the record keeps its former length and the later
        // elements stay where they are.
        if (length < kEqualLength) {
            MessageBoxGB2312(Utf8ToAnsi("线元长度为负数或0.").c_str(), MB_OK);
            return;
        }
        grid.SetItemText(row, 1, FormatQ("%8.4f", length));
    }
    element.Length = length;

    // 2. Offset and start azimuth; the azimuth counts as entered for the first element always, for
    // the others when the cell holds one.
    element.LateralOffset = CellNumber(grid, row, 3);
    element.Azimuth = DmsToDegrees(CellNumber(grid, row, 4));
    // A number too large to convert must not reach the record, because the azimuth goes into the
    // coordinates of the elements.
    if (!std::isfinite(element.Azimuth)) element.Azimuth = 0.0;
    element.AzimuthEntered = (index == 0 || !grid.GetItemText(row, 4).isEmpty()) ? 1 : 0;

    // 3, 4. Radii by line type.
    double startRadius = std::fabs(CellNumber(grid, row, 6));
    double endRadius = std::fabs(CellNumber(grid, row, 7));
    const QString type = grid.GetItemText(row, 5);
    const QStringList& types = m_listElementTypes; // 直线, 左转圆, 右转圆, 左转缓, 右转缓
    // An empty type counts as a straight line. Its radii are cleared in the cells as well as in
    // the record, and the cells are locked so that no radius can be typed for a line.
    if (type.isEmpty() || type == types.value(0)) {
        for (int col : {6, 7}) {
            grid.SetItemText(row, col, QString());
            grid.SetItemState(row, col, GridState::kReadOnly);
            grid.SetItemBkColour(row, col, kGrey);
        }
        startRadius = endRadius = 0.0;
    } else if (type == types.value(1) || type == types.value(2)) {
        // An arc has one radius. Column 6 takes it and column 7 only repeats it, so whatever
        // column 7 held is replaced, and the end radius is taken from the start radius rather than
        // from its cell.
        grid.SetItemState(row, 6, GridState::kModified);
        grid.SetItemBkColour(row, 6);
        grid.SetItemText(row, 7, grid.GetItemText(row, 6));
        grid.SetItemState(row, 7, GridState::kReadOnly);
        grid.SetItemBkColour(row, 7, kGrey);
        endRadius = startRadius;
    } else {
        // A spiral needs both radii. The cells are opened again, because the row may have been a
        // line or an arc before and still have them locked and grey.
        for (int col : {6, 7}) {
            grid.SetItemState(row, col, GridState::kModified);
            grid.SetItemBkColour(row, col);
        }
    }
    // 5. A left turn has negative radii; a spiral from the tangent keeps a plain 0, not -0.
    if (type == types.value(3) || type == types.value(1)) {
        // The cells show radii without a sign and the line type gives the direction. A left arc of
        // 300 is stored as -300 and -300, a left spiral from the tangent to 200 as 0 and -200.
        startRadius = startRadius == 0.0 ? 0.0 : -startRadius;
        endRadius = endRadius == 0.0 ? 0.0 : -endRadius;
    }
    element.StartRadius = startRadius;
    element.EndRadius = endRadius;

    // 6. The spiral parameter, as the page shows it.
    const double parameter = ComputeSpiralParameter(startRadius, endRadius, length);
    // A parameter of 0.001 or less counts as none and leaves the cell empty.
    grid.SetItemText(row, 8, parameter > 0.001 ? FormatQ("%7.3f", parameter) : QString());

    // 7, 8. Stored, then the route re-chained from its start element.
    route->SetElement(index, route->Version(), element);
    doc->ApplyStartChainage();

    // 9. The end points of this element and of every later one follow.
    const double tolerance = Tolerance();
    // The records are read again, because the re-chaining above has given the later elements new
    // start stations: lengthening this element by 20 moves each later end by 20. Rows above are
    // not affected. The loop stops before the last row, the blank one for new input.
    for (int r = row, last = grid.GetRowCount() - 1; r < last; ++r) {
        ROAD_ELEMENT e;
        if (route->GetElement(&e, static_cast<int>(grid.GetItemData(r, 0))) != 1) continue;
        COORDINATE end{};
        ComputeElementPoint(&end, e, e.Length, tolerance);
        grid.SetItemText(r, 9, FormatQ("%7.4f", end.X));
        grid.SetItemText(r, 10, FormatQ("%7.4f", end.Y));
        grid.SetItemText(r, 11, Gbk(FormatDms(end.Z)));
        // The end station is worked out from the record even for the edited row, so the typed
        // station is replaced by the page's usual form.
        grid.SetItemText(r, 2, ElementEndStation(*route, e.Mile + e.Length, doc->m_bElementPageOption != 0));
    }
}

// ---- Points ----

void COndravaPcView::WritePointRow(CRoute*, int row, int index) {
    COndravaPcDoc* doc = GetDocument();
    CGridCtrl& grid = *m_pGridCtrl;
    const int page = doc->m_nDataKind;
    // Both networks are handled through their common base for reading and writing back; a null
    // file means the control points. The casts are needed because the conditional expression has
    // no common type for pointers to two different classes.
    CPointFile* file = page == DK_LEVEL_KNOWN_POINTS ? static_cast<CPointFile*>(&doc->m_levelNet)
                       : page == DK_NET_KNOWN_POINTS ? static_cast<CPointFile*>(&doc->m_planeNet)
                                                     : nullptr;
    COORDINATE point{};
    COORDINATE* stored = nullptr;
    if (file != nullptr) {
        if (file->GetRecord(&point, index) != 1) return;
    } else {
        stored = doc->m_controlPointSet.GetPoint(index);
        // The row is read into a copy that starts with the stored record, so fields without a cell
        // on this page keep their values. The pointer is kept for writing the copy back at the
        // end.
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
    // The name is shown as the file now has it, not as typed: after a refused duplicate the cell
    // goes back to the stored name. Control points have no such check and show the text
    // StoreCellText returned.
    if (file != nullptr) {
        COORDINATE back{};
        if (file->GetRecord(&back, index) == 1) name = GbkField(back.Name);
    }
    grid.SetItemText(row, 1, name);
}

// ---- Cross section ----

void COndravaPcView::WriteTransectRow(CRoute* route, int row, int index) {
    COndravaPcDoc* doc = GetDocument();
    TRANSECT_PLATE plate;
    if (route->GetTransect(&plate, index) != 1) return;
    CGridCtrl& grid = *m_pGridCtrl;
    // The plate is stored for the side the page shows at the moment, which has no cell of its own
    // in the row.
    plate.Direction = static_cast<std::int16_t>(doc->m_nSide);
    plate.Wide = CellFloat(grid, row, 2);
    plate.Slope = CellFloat(grid, row, 3);
    plate.Thick = CellFloat(grid, row, 4);
    plate.Curb = CellFloat(grid, row, 5);
    // A plate without a type takes the first one of the list. The text is set before it is stored,
    // so that cell and record agree.
    if (grid.GetItemText(row, 1).isEmpty()) grid.SetItemText(row, 1, m_listPlateTypes.value(0));
    grid.SetItemText(row, 1, StoreCellText(grid, row, 1, plate.Name, sizeof plate.Name, 11));
    // Only the first entry of the yes/no list makes a main plate; an empty cell or any other text
    // means no.
    plate.Main = grid.GetItemText(row, 6) == m_listYesNo.value(0) ? 1 : 0;
    route->SetRecord(RK_TRANSECTS, plate, index);
}

void COndravaPcView::WritePlateChangeRow(CRoute* route, int row) {
    // From column 3 on, each column belongs to one plate, whose index is the item data of the
    // column's header cell in row 0. The item data of a cell below is the index of its change
    // point, or negative when the plate has no point at that station. One edited row can therefore
    // change, delete and add several points; station and transition are shared by all of them.
    COndravaPcDoc* doc = GetDocument();
    CGridCtrl& grid = *m_pGridCtrl;
    const bool widths = doc->m_nDataKind == DK_PLATE_WIDTH;
    const RouteKind kind = widths ? RK_WIDE_PLUS_POINTS : RK_SUPER_ELE_POINTS;

    const QString law = grid.GetItemText(row, 2);
    std::int16_t transition = 0; // 线性过渡
    // The last law is compared with its own text because it is not looked up in the list. An empty
    // or unknown text leaves the linear transition.
    if (law == m_listWidthTransitions.value(1))
        transition = 1;
    else if (law == m_listWidthTransitions.value(2))
        transition = 2;
    else if (law == QStringLiteral("圆曲线过渡"))
        transition = 3;

    const int rows = grid.GetRowCount();
    const int cols = grid.GetColumnCount();
    // Point indices kept in the plate cells move when a point is added or deleted before them.
    auto shiftIndices = [&](int from, int by) {
        // After point 5 is deleted, cells that held 6 and 7 hold 5 and 6. Before a point added at
        // 4 is noted, cells that held 4 and 5 move to 5 and 6. Cells without a point hold -1 and
        // never move, since the limit passed in is never below -1. Without this, cells handled
        // later would change the wrong points.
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
            // Clearing the cell deletes its point. If the deletion fails, the cell keeps its index
            // and the others are not shifted.
            if (text.isEmpty()) {
                if (route->DeleteRecord(kind, pointIndex) < 0) continue;
                // Cleared before the shift, so the cell no longer refers to the deleted index,
                // which the next point now has.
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
        // A cell that has an index whose point could not be read gets no second point, and an
        // empty cell without a point stays without one.
        if (pointIndex >= 0 || text.isEmpty()) continue;

        // A new point of this plate at the row's station.
        point.Mile = CellChainage(*route, grid, row, 1);
        point.nSection = static_cast<std::int16_t>(plateIndex);
        point.Gradient = transition;
        point.value = CellFloat(grid, row, c);
        int at = -1;
        if (widths) {
            // Into the plate's run: before its first point that is not before the station, else
            // after its last point.
            TRANSECT_PLATE plate;
            // With the plate's points at indices 4 to 6 and stations 100, 200 and 300, a new point
            // at 250 goes to 6, one at 350 to 7, and one at 200 to 5, before the point with the
            // same station. A plate without points leaves the position at -1.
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
                // A position past the end of the list is given up for -1, which names no position.
                if (at > route->GetRecordCount(kind)) at = -1;
            }
        }
        // Points of the slope page are added without a position; the sort at the end puts them in
        // place.
        const int added = route->AddRecord(kind, point, -1, at);
        if (added < 0) continue;
        // The shift has to come before the new index is noted: done afterwards, it would raise the
        // new cell's own index by one as well.
        shiftIndices(added - 1, 1);
        // The row now has a record index of its own, so ShowsRecord no longer takes it for a row
        // without a record.
        grid.SetItemData(row, 0, added);
        grid.SetItemData(row, c, added);
    }

    // The plates' index ranges follow the points: the drawing and every value at a station read
    // them, so they are rebuilt now, not at the next page fill.
    if (widths)
        route->SortWidePlusPoints();
    else
        route->SortSuperElePoints();
}

// ---- Tunnels ----

void COndravaPcView::WriteTunnelItemRow(CRoute* route, int row, int index) {
    COndravaPcDoc* doc = GetDocument();
    // On the tunnel item pages the current record is the template, and the row's index counts the
    // items within it.
    const int model = doc->m_nCurrentRecord;
    MODEL_ITEM item;
    if (route->GetModelItem(&item, index, model) != 1) return;
    CGridCtrl& grid = *m_pGridCtrl;
    // Kept to put the radius cell back if the new values are refused. A stored radius of 1e9 means
    // none and is put back as 0.
    double oldRadius = std::fabs(item.radius);
    if (oldRadius >= kNone) oldRadius = 0.0;
    const double storedAngle = item.angle;

    const QString angleText = Trimmed(grid, row, 4);
    const double angleNumber = ParseDoubleC(angleText.toStdString());
    double dx = 0.0;
    double dy = 0.0;
    double angle = 0.0;
    // The angle cell chooses between two ways to give an item. A positive angle means radius and
    // central angle, with dx and dy marked as missing. An empty cell, a 0 or a negative number
    // means the offsets of the end point with an optional radius.
    if (!angleText.isEmpty() && angleText != QStringLiteral("0") && angleNumber >= 0.0) {
        // Given by radius and central angle.
        dx = dy = kNone;
        angle = DmsToDegrees(angleNumber);
        if (!std::isfinite(angle)) angle = 0.0;
    } else {
        // Column 1 is dy and column 2 is dx.
        dy = CellNumber(grid, row, 1);
        dx = CellNumber(grid, row, 2);
        // The page shows a stored negative angle (the larger arc over the chord) as a negative
        // number; it stays as stored, or any edit of the row would flip the arc.
        angle = (angleNumber < 0.0 && storedAngle < 0.0) ? storedAngle : std::fabs(angleNumber);
    }
    double radius = std::fabs(CellNumber(grid, row, 3));
    // With neither radius nor angle the item is no arc, and the radius says so with 1e9 instead of
    // 0. A radius of 0 past this line therefore means that an angle was typed without one.
    if (radius == 0.0 && angle == 0.0) radius = kNone;
    // On side 1 the radius is stored negative, the missing one included (-1e9), which is why the
    // tests below compare its absolute value.
    if (doc->m_nSide == 1) radius = -radius;
    // An angle without a radius describes nothing: the angle is dropped and the missing offsets
    // become 0, so that the marker values are not stored as a distance.
    if (radius == 0.0) {
        angle = 0.0;
        if (dx == kNone && dy == kNone) dx = dy = 0.0;
    }
    if (std::fabs(radius) != kNone) {
        // No circle passes through two points further apart than its diameter. Offsets 3 and 4
        // give a chord of 5: a radius of 2 is refused, 2.5 is accepted. Items given by angle have
        // offsets of 1e9, so their chord is beyond the limit and is not tested.
        const double chord = ComputeDistanceAzimuth(dx, dy).distance;
        if (chord < kNone && chord > 2.0 * std::fabs(radius)) {
            MessageBoxGB2312(Utf8ToAnsi("半径太小， 不能计算圆心.").c_str(), MB_OK);
            grid.SetItemText(row, 3, FormatQ("%6.3f", oldRadius));
            return;
        }
    }
    item.dx = dx;
    item.dy = dy;
    item.radius = radius;
    item.angle = angle;
    route->SetModelItem(index, model, route->Version(), item);
    ShowCellHint(row, 1, false);
}

void COndravaPcView::WriteTunnelPointRow(CRoute* route, int row, int index) {
    ShowCellHint(row, 1, false);
    TUNNEL_POINT point;
    if (route->GetTunnelPoint(&point, index) != 1) return;
    CGridCtrl& grid = *m_pGridCtrl;
    grid.SetItemText(row, 1, StoreCellText(grid, row, 1, point.Name, sizeof point.Name, 12));
    point.x = CellNumber(grid, row, 2);
    point.y = CellNumber(grid, row, 3);
    // Stored through the general record call, which needs the kind; the index is the point's
    // position in that list.
    route->SetRecord(RK_TUNNEL_POINTS, point, index);
}

void COndravaPcView::WriteTunnelSectionRow(CRoute* route, int row, int index) {
    ShowCellHint(row, 1, false);
    COndravaPcDoc* doc = GetDocument();
    TUNNEL_SECTION section;
    if (route->GetTunnelSection(&section, index, -1) != 1) return;
    CGridCtrl& grid = *m_pGridCtrl;
    section.Slope = CellNumber(grid, row, 1);
    // A name that is in no list entry (the empty cell among them) is no template: the page shows
    // an index outside the list as an empty cell, and an edit elsewhere in the row must not turn
    // that into some template.
    auto templateOf = [&](int col, const QStringList& list, int type) {
        const int k = ListPosition(list, grid.GetItemText(row, col));
        return k < 0 ? -1 : route->GetTunnelModelIndexOfType(k, type);
    };
    // The template cells hold names while the record holds indices among all templates, so each
    // name is looked up in the list of its own type.
    section.nWaTemplate = templateOf(2, m_listExcavationTemplates, TL_EXCAVATION);
    section.nOneTemplate = templateOf(3, m_listPrimaryTemplates, TL_PRIMARY_SUPPORT);
    section.nTwoTemplate = templateOf(4, m_listLiningTemplates, TL_SECONDARY_LINING);
    section.Offset = CellNumber(grid, row, 5);
    doc->m_dSectionStation = section.Offset;
    section.UpperBench = CellNumber(grid, row, 6);
    section.LowerBench = CellNumber(grid, row, 7);
    route->SetTunnelSection(section, index, -1, route->Version());
}

void COndravaPcView::WriteTunnelMileRow(CRoute* route, int row, int index) {
    ShowCellHint(row, 1, false);
    TUNNEL_MILE mile;
    if (route->GetTunnelMile(&mile, index, -1) != 1) return;
    CGridCtrl& grid = *m_pGridCtrl;
    mile.Mile = CellChainage(*route, grid, row, 1);
    const QString form = grid.GetItemText(row, 2);
    // Three forms are told apart: the second entry of the list is 1, the end of a station range is
    // 0, and any other text, an empty cell included, is 2.
    mile.Gradient = form == m_listChangeForms.value(1) ? 1 : form == QStringLiteral("桩号段结束") ? 0 : 2;
    // Unlike on the fixed template page, a name that matches nothing takes the first template of
    // its type here.
    mile.nWaTemplate =
        TunnelTemplateByName(*route, m_listExcavationTemplates, grid.GetItemText(row, 3), TL_EXCAVATION);
    mile.nOneTemplate =
        TunnelTemplateByName(*route, m_listPrimaryTemplates, grid.GetItemText(row, 4), TL_PRIMARY_SUPPORT);
    mile.nTwoTemplate =
        TunnelTemplateByName(*route, m_listLiningTemplates, grid.GetItemText(row, 5), TL_SECONDARY_LINING);
    mile.upHeight = CellFloat(grid, row, 6);
    mile.downHeight = CellFloat(grid, row, 7);
    route->SetRecord(RK_TUNNEL_MILES, mile, index);
}

void COndravaPcView::WriteTunnelOffsetRow(CRoute* route, int row, int index) {
    ShowCellHint(row, 1, false);
    COndravaPcDoc* doc = GetDocument();
    TUNNEL_OFFSET offset;
    if (route->GetTunnelOffset(&offset, index, -1) != 1) return;
    CGridCtrl& grid = *m_pGridCtrl;
    offset.Mile = CellChainage(*route, grid, row, 1);
    // Only two forms exist on this page, so everything but the second list entry is 2; the end of
    // a range is not looked for.
    offset.Gradient = grid.GetItemText(row, 2) == m_listChangeForms.value(1) ? 1 : 2;
    offset.Offset = CellFloat(grid, row, 3);
    doc->m_dSectionStation = offset.Offset;
    route->SetRecord(RK_TUNNEL_OFFSETS, offset, index);
}

// ---- Side slopes ----

void COndravaPcView::WriteSlopeDataRow(CRoute* route, int row, int index) {
    COndravaPcDoc* doc = GetDocument();
    // Slope records are kept for each side. The same side has to be used for reading and storing,
    // or the row would overwrite a record of the other side.
    const int side = doc->m_nSide;
    SLOPE_DATA data;
    if (route->GetSlopeData(&data, index, side) != 1) return;
    CGridCtrl& grid = *m_pGridCtrl;
    data.Mile = CellChainage(*route, grid, row, 1);
    data.Gradient = grid.GetItemText(row, 2) == m_listChangeForms.value(1) ? 1 : 0;
    auto templateOf = [&](int col, const QStringList& list, int type) {
        const QString text = grid.GetItemText(row, col);
        // An empty cell means no template and is stored as -1. A name that is not in the list
        // takes the first template of its type instead, and with no templates at all the result is
        // -1 again.
        if (list.isEmpty() || text.isEmpty()) return -1;
        int k = ListPosition(list, text);
        if (k < 0) k = 0;
        return route->GetSideSlopeIndexOfType(k, type);
    };
    data.FillTemplate = templateOf(3, m_listFillTemplates, 0);
    data.CutTemplate = templateOf(4, m_listCutTemplates, 1);
    route->SetSlopeData(data, index, side, route->Version());
}

void COndravaPcView::WriteSlopeFactorRow(CRoute* route, int row, int index) {
    COndravaPcDoc* doc = GetDocument();
    const int templateIndex = doc->m_nCurrentRecord;
    SIDE_SLOPE slope;
    SLOPE_FACTOR factor;
    // The template itself is read only for its type, which decides below whether a slope is stored
    // negative; the step is the record being edited.
    if (route->GetSideSlope(&slope, templateIndex) != 1) return;
    if (route->GetSlopeFactor(&factor, index, templateIndex) != 1) return;
    CGridCtrl& grid = *m_pGridCtrl;
    ShowCellHint(row, 1, true);
    // v[0] to v[4] are columns 2 to 6 and end up as p1 to p5. In between, each step type removes
    // the signs that have no meaning for it; values not named in a branch are stored as typed.
    float v[5];
    for (int i = 0; i < 5; ++i)
        v[i] = CellFloat(grid, row, i + 2);
    // A blank type takes the first entry of the list before it is compared, so the cell shows what
    // is stored.
    if (grid.GetItemText(row, 1).isEmpty()) grid.SetItemText(row, 1, m_listSlopeStepTypes.value(0));
    const QString type = grid.GetItemText(row, 1);
    const bool fill = slope.Type == 0;
    // Fill templates keep their slope ratios negative: they run down from the edge.
    if (type == QStringLiteral("平台")) {
        factor.Type = SFT_PLATFORM;
        v[0] = std::fabs(v[0]);
    } else if (type == QStringLiteral("矩形边沟")) {
        factor.Type = SFT_RECT_DITCH;
        v[1] = std::fabs(v[1]);
    } else if (type == QStringLiteral("梯形边沟")) {
        factor.Type = SFT_TRAPEZOID_DITCH;
        v[1] = std::fabs(v[1]);
        v[2] = std::fabs(v[2]);
        v[4] = std::fabs(v[4]);
    } else if (type == QStringLiteral("定高放坡")) {
        factor.Type = SFT_FIXED_HEIGHT_SLOPE;
        v[0] = std::fabs(v[0]);
        v[1] = std::fabs(v[1]);
        // The cell shows the ratio without a sign while the record has it: 1.5 typed in a fill
        // template is shown as 1.500 and stored as -1.5, in a cut template as 1.5. Typing the
        // minus sign makes no difference.
        grid.SetItemText(row, 3, FormatQ("%7.3f", static_cast<double>(v[1])));
        if (fill) v[1] = -v[1];
    } else if (type == QStringLiteral("自由放坡")) {
        factor.Type = SFT_FREE_SLOPE;
        v[0] = std::fabs(v[0]);
        // The ratio is the first value for this type, not the second as for a slope of fixed
        // height, but the sign follows the same rule.
        grid.SetItemText(row, 2, FormatQ("%7.3f", static_cast<double>(v[0])));
        if (fill) v[0] = -v[0];
    } else if (type == QStringLiteral("河堤边坡")) {
        factor.Type = 5;
    } else if (type == QStringLiteral("中心点偏移")) {
        // Not offered in the list, but shown for a stored step of this type: it stays one.
        factor.Type = 7;
    } else {
        // An unknown text is stored as a platform, with its five values as typed.
        factor.Type = SFT_PLATFORM;
    }
    factor.p1 = v[0];
    factor.p2 = v[1];
    factor.p3 = v[2];
    factor.p4 = v[3];
    factor.p5 = v[4];
    route->SetSlopeFactor(index, templateIndex, route->Version(), factor);
}

// ---- Bridges and structures ----

void COndravaPcView::WritePierRow(CRoute* route, int row, int index) {
    COndravaPcDoc* doc = GetDocument();
    BRIDGE_ITEM item;
    if (route->GetBridgeItem(&item, -1, index) != 1) return;
    CGridCtrl& grid = *m_pGridCtrl;
    grid.SetItemText(row, 1, StoreCellText(grid, row, 1, item.Name, sizeof item.Name, 12));
    item.Mile = CellChainage(*route, grid, row, 2);
    // An empty angle keeps the stored one and shows it again. Read as a number it would be 0 and
    // would turn the pier.
    if (grid.GetItemText(row, 3).isEmpty()) {
        grid.SetItemText(row, 3, FormatQ("%8.4f", DegreesToDms(item.Angle)));
    } else {
        const double angle = DmsToDegrees(CellNumber(grid, row, 3));
        item.Angle = std::isfinite(angle) ? angle : 0.0;
    }
    item.Distance = CellNumber(grid, row, 4);
    // A text that is in no list gives -1, which would become 65535 in the unsigned field; the
    // maximum makes it the first template instead. The offset order below is handled in the same
    // way.
    item.Model =
        static_cast<std::uint16_t>(std::max(0, ListPosition(m_listPierTemplates, grid.GetItemText(row, 5))));
    item.Type = static_cast<std::uint16_t>(
        std::max(0, ListPosition(m_listPierOffsetOrders, grid.GetItemText(row, 6))));
    item.Z = CellNumber(grid, row, 7);
    route->SetBridgeItem(item, -1, index, route->Version());

    // The drawing edits the pier in place instead of a whole new drawing.
    ondrava::CGraphGenerator* generator = doc->GraphGenerator();
    // The record is stored by now. With the drawing off or no generator only the request is left
    // out.
    if (generator == nullptr || doc->m_bDrawing == 0) return;
    // Mode and record are set before the redraw is asked for, because the generator takes from the
    // request what it has to do.
    generator->Request().mode = DM_BRIDGE_ITEM_UPDATE;
    generator->Request().recordIndex = index;
    if (generator->Request().currentRoute != nullptr) generator->RequestRedraw();
}

void COndravaPcView::WritePierTemplateRow(CRoute* route, int row, int index) {
    COndravaPcDoc* doc = GetDocument();
    const int model = doc->m_nCurrentRecord;
    BRIDGE_AXIS axis;
    if (route->GetBridgeAxis(&axis, -1, model, index) != 1) return;
    CGridCtrl& grid = *m_pGridCtrl;
    grid.SetItemText(row, 1, StoreCellText(grid, row, 1, axis.Name, sizeof axis.Name, 12));
    const QString type = grid.GetItemText(row, 2);
    // The first list entry, an empty cell and any unknown text all give type 0.
    axis.Type = type == m_listPierPointTypes.value(1)   ? 1
                : type == m_listPierPointTypes.value(2) ? 2
                : type == m_listPierPointTypes.value(3) ? 3
                                                        : 0;
    axis.dx = CellNumber(grid, row, 3);
    axis.dy = CellNumber(grid, row, 4);
    // Only type 0 takes a diameter from the row; for the others the stored one is kept, whatever
    // the cell shows.
    if (axis.Type == 0) axis.diameter = std::fabs(CellNumber(grid, row, 5));
    // The row has no cell for the height, and it is set to 0 with every edit.
    axis.z = 0.0;
    route->SetBridgeAxis(axis, -1, model, index, route->Version());
}

void COndravaPcView::WriteConstructRow(CRoute* route, int row, int index) {
    CONSTRUCT construct;
    if (route->GetConstruct(&construct, index) != 1) return;
    CGridCtrl& grid = *m_pGridCtrl;
    construct.Mile = CellChainage(*route, grid, row, 1);
    // By text, never by list position: the list orders the cone slopes differently from their
    // numbers.
    static const char* const kTypes[] = {"盖板涵",       "圆管涵",       "通道",
                                         "天桥",         "八字墙",       "正向左幅锥坡",
                                         "逆向左幅锥坡", "正向右幅锥坡", "逆向右幅锥坡"};
    const QString type = grid.GetItemText(row, 2);
    construct.Type = 0;
    // The position in the table is the stored number: 通道 is 2. The loop starts at 1 because 0 is
    // already set, for the first name as well as for a text that matches none. Its limit has to
    // follow the length of the table.
    for (int t = 1; t < 9; ++t) {
        if (type == QString::fromUtf8(kTypes[t])) construct.Type = static_cast<std::uint16_t>(t);
    }
    construct.MakeType = grid.GetItemText(row, 3) == m_listConstructMakes.value(1) ? 1 : 0;
    double skew = DmsToDegrees(CellNumber(grid, row, 4));
    if (!std::isfinite(skew)) skew = 0.0;
    // A skew line turned by half a circle is the same line, so 200 degrees is stored as 20 and 180
    // as 0.
    if (skew >= 180.0) skew -= 180.0;
    construct.Angle = skew;
    construct.FrontWidth = CellFloat(grid, row, 5);
    construct.BackWidth = CellFloat(grid, row, 6);
    construct.LeftLength = CellFloat(grid, row, 7);
    double right = CellNumber(grid, row, 8);
    // For a wing wall, column 8 is an angle in degrees, minutes and seconds and not a length. It
    // is converted in double and narrowed only afterwards.
    if (construct.Type == CT_WING_WALL) {
        right = DmsToDegrees(right);
        if (!std::isfinite(right)) right = 0.0;
    }
    construct.RightLength = ToFloat(right);
    construct.CenterHeight = CellFloat(grid, row, 9);
    // From the wing wall type on, the slope is a whole number without a sign, so -2 is stored as
    // 2; the types before it take a decimal number as typed.
    if (construct.Type >= CT_WING_WALL) {
        construct.Slope = ToFloat(std::fabs(static_cast<double>(CellInt(grid, row, 10))));
    } else {
        construct.Slope = CellFloat(grid, row, 10);
    }
    route->SetConstruct(construct, index, route->Version());
}

// ---- Computation pages ----

void COndravaPcView::ShowForwardResult(CRoute* route, int row, double chainage, double offset) {
    if (route == nullptr || m_pGridCtrl == nullptr) return;
    // The cells are computed for the whole row and numbered by column. Only the results in columns
    // 3 to 9 are written, so the typed station and offset stay as they are.
    const std::array<QString, 10> cells = ForwardRowCells(*route, chainage, offset, Tolerance());
    for (int col = 3; col <= 9; ++col)
        m_pGridCtrl->SetItemText(row, col, cells[static_cast<std::size_t>(col)]);
}

void COndravaPcView::ShowInverseResult(CRoute* route, int row, const COORDINATE& point) {
    COndravaPcDoc* doc = GetDocument();
    if (route == nullptr || doc == nullptr || m_pGridCtrl == nullptr) return;
    // Worked out from the project, not only from the route passed in. Columns 0 to 4 hold the
    // typed point and are left alone.
    const std::array<QString, 12> cells = InverseRowCells(doc->m_project, point);
    for (int col = 5; col <= 11; ++col)
        m_pGridCtrl->SetItemText(row, col, cells[static_cast<std::size_t>(col)]);
}

void COndravaPcView::WriteForwardRow(CRoute* route, int row, int) {
    COndravaPcDoc* doc = GetDocument();
    CGridCtrl& grid = *m_pGridCtrl;
    ShowCellHint(row, 1, false);
    // The list holds two numbers for each row, station and offset, and the row refers to the
    // second: row 3 has slots 4 and 5 and gets 5. It is never negative for a data row, so the row
    // counts as one with a record.
    grid.SetItemData(row, 0, 2 * row - 1);
    // Empty cells are filled in before they are read, so the row shows the numbers its results are
    // computed from.
    if (grid.GetItemText(row, 1).isEmpty()) grid.SetItemText(row, 1, QStringLiteral("0.000"));
    if (grid.GetItemText(row, 2).isEmpty()) grid.SetItemText(row, 2, QStringLiteral("0.000"));
    const double chainage = CellChainage(*route, grid, row, 1);
    const double offset = CellNumber(grid, row, 2);
    const std::size_t entry = static_cast<std::size_t>(row - 1);
    // The row is tested first, because entry is unsigned and wraps to a huge number for row 0. The
    // list must already hold the pair; it is not extended here, and without it no result is shown.
    if (row < 1 || doc->m_forwardInputs.size() < 2 * entry + 2) return;
    doc->m_forwardInputs[2 * entry] = chainage;
    doc->m_forwardInputs[2 * entry + 1] = offset;
    ShowForwardResult(route, row, chainage, offset);
}

void COndravaPcView::WriteInverseRow(CRoute* route, int row, int) {
    COndravaPcDoc* doc = GetDocument();
    CGridCtrl& grid = *m_pGridCtrl;
    ShowCellHint(row, 1, false);
    grid.SetItemData(row, 0, 2 * row - 1);
    // The point starts empty and not from the stored one, so an edit replaces the whole entry.
    // Everything it needs has to come from columns 1 to 4.
    COORDINATE point{};
    grid.SetItemText(row, 1, StoreCellText(grid, row, 1, point.Name, sizeof point.Name, 12));
    if (grid.GetItemText(row, 2).isEmpty()) grid.SetItemText(row, 2, QStringLiteral("0.0000"));
    if (grid.GetItemText(row, 3).isEmpty()) grid.SetItemText(row, 3, QStringLiteral("0.0000"));
    if (grid.GetItemText(row, 4).isEmpty()) grid.SetItemText(row, 4, QStringLiteral("0.000"));
    point.X = CellNumber(grid, row, 2);
    point.Y = CellNumber(grid, row, 3);
    point.Z = CellNumber(grid, row, 4);
    // Row 1 is point 0. As on the forward page, a row without an entry in the list stores nothing
    // and shows no result.
    if (row < 1 || doc->m_inversePoints.size() < static_cast<std::size_t>(row)) return;
    doc->m_inversePoints[static_cast<std::size_t>(row - 1)] = point;
    ShowInverseResult(route, row, point);
}

// ---- Measured sections ----

void COndravaPcView::WriteSectionPointRow(CRoute* route, int row, int index) {
    COndravaPcDoc* doc = GetDocument();
    MEASURED_SECTION* section = doc->m_sectionFile.GetSection(doc->m_nCurrentRecord);
    if (row <= 0 || section == nullptr || index < 0 || index >= static_cast<int>(section->points.size()))
        return;
    CGridCtrl& grid = *m_pGridCtrl;
    ShowCellHint(row, 1, false);
    // A reference into the section: the changes below are made in place and need no store call. It
    // holds as long as no point is added or removed meanwhile.
    MEASURED_POINT& point = section->points[static_cast<std::size_t>(index)];
    bool changed = false;

    const std::string name = NameOf(Trimmed(grid, row, 0), 12);
    // The stored name may fill its field without a terminator, so its length is taken with a
    // limit. Comparing first avoids marking the file as modified when nothing was typed.
    if (name != std::string(point.name, strnlen(point.name, sizeof point.name))) {
        CopyName(point.name, sizeof point.name, name);
        changed = true;
    }
    const double elevation = CellNumber(grid, row, 2);
    // A cell with three decimals differs from its stored value by at most 0.0005. That stays below
    // the tolerance, so writing a row back unchanged does not replace the measured value with its
    // rounded text.
    if (std::fabs(elevation - point.Z) > kMeasuredTolerance) {
        point.Z = elevation;
        changed = true;
    }
    const double offset = CellNumber(grid, row, 1);
    if (std::fabs(offset - point.offset) > kMeasuredTolerance) {
        point.offset = offset;
        // A point can lie a little before or behind its section, so its own station is used. A new
        // offset moves the point in plan and also changes the design elevation under it, so both
        // are computed again and shown.
        const double chainage = section->chainage + point.chainageDifference;
        COORDINATE plane{};
        route->ComputeCoordinate(&plane, offset, 90.0, chainage, 0.001);
        point.X = plane.X;
        point.Y = plane.Y;
        double design = 0.0;
        route->ComputeDesignElevation(chainage, offset, &design, 0);
        point.designElevation = design;
        grid.SetItemText(row, 3, FormatQ("%8.3f", point.X));
        grid.SetItemText(row, 4, FormatQ("%8.3f", point.Y));
        grid.SetItemText(row, 7, FormatQ("%8.3f", point.designElevation));
        changed = true;
    }
    if (changed) {
        // Either a new elevation or a new offset changes this difference, so it is written here
        // once for both.
        grid.SetItemText(row, 8, FormatQ("%8.3f", point.designElevation - point.Z));
        doc->m_sectionFile.SetModifiedFlags(doc->m_sectionFile.ModifiedFlags() | 2);
        ComputeSectionEarthwork(section, route);
        // Read after ComputeSectionEarthwork has worked through the changed points. Column 6 shows
        // each point relative to this elevation, so all point rows are written again and not just
        // the edited one.
        const double centre = section->centerGroundElevation;
        // The information row shows the centre ground elevation in its column 5.
        grid.SetItemText(1, 5, FormatQ("%7.3f", centre));
        for (std::size_t j = 0; j < section->points.size(); ++j) {
            // Point 0 is in row 2, below the header and the information row.
            const int r = static_cast<int>(j) + 2;
            if (r < grid.GetRowCount())
                grid.SetItemText(r, 6, FormatQ("%8.3f", section->points[j].Z - centre));
        }
    }
}

void COndravaPcView::WriteTunnelMeasuredRow(CRoute* route, int row, int index) {
    COndravaPcDoc* doc = GetDocument();
    TUNNEL_MEASURED_SECTION* section = doc->m_tunnelSectionFile.GetSection(doc->m_nCurrentRecord);
    if (row <= 0 || section == nullptr) return;
    CGridCtrl& grid = *m_pGridCtrl;
    ShowCellHint(row, 1, false);
    // Handled before the index is checked, because this row shows no point.
    if (row == 1) {
        // The information row: only its arch height is taken.
        section->archHeight = CellNumber(grid, 1, 10);
        return;
    }
    if (index < 0 || index >= static_cast<int>(section->points.size())) return;
    TUNNEL_MEASURED_POINT& point = section->points[static_cast<std::size_t>(index)];

    const std::string name = NameOf(Trimmed(grid, row, 0), 12);
    if (name != std::string(point.name, strnlen(point.name, sizeof point.name))) {
        CopyName(point.name, sizeof point.name, name);
    }
    const double height = CellNumber(grid, row, 1);
    // Raising the height from 3.20 to 3.25 takes an elevation of 105.00 to 105.05. The difference
    // has to be added before the old height is overwritten.
    if (std::fabs(height - point.sectionHeight) > kMeasuredTolerance) {
        // The point moved up or down in the section: its surveyed elevation moves with it.
        point.Z += height - point.sectionHeight;
        point.sectionHeight = height;
        grid.SetItemText(row, 5, FormatQ("%8.3f", point.Z));
    }
    const double across = CellNumber(grid, row, 2);
    if (std::fabs(across - point.sectionOffset) > kMeasuredTolerance) {
        point.sectionOffset = across;
        // The cell is measured from the section's own line, the stored offset from the design
        // line: 2.0 across with a line offset of 0.5 gives 2.5. The coordinates are computed from
        // the latter.
        point.offset = across + section->designLineOffset;
        COORDINATE plane{};
        route->ComputeCoordinate(&plane, point.offset, 90.0, section->chainage + point.chainageDifference,
                                 0.001);
        point.X = plane.X;
        point.Y = plane.Y;
        grid.SetItemText(row, 3, FormatQ("%8.3f", point.X));
        grid.SetItemText(row, 4, FormatQ("%8.3f", point.Y));
        grid.SetItemText(row, 6, FormatQ("%8.3f", point.offset));
    }
    if (index > 0) {
        // The contour is built anew from the section's items and widened by the layer thickness
        // before the point is compared with it. This has to follow both changes above, since the
        // breaks depend on the point's new offset and height.
        TUNNEL_CONTOUR contour;
        contour.layer = section->layer;
        contour.Distance = NarrowToFloat(section->designLineOffset);
        contour.archHeight = NarrowToFloat(section->archHeight);
        contour.items = section->items;
        OffsetTunnelContour(&contour, section->layerThickness);
        COORDINATE breaks{};
        ComputeContourPointBreak(&breaks, &contour, point.offset, point.sectionHeight);
        // The three distances come back in the fields of a coordinate: Z is the radial one, Y the
        // horizontal, X the vertical. The radial break is stored as it is but shown with the
        // opposite sign in column 8.
        point.radialBreak = breaks.Z;
        point.horizontalBreak = breaks.Y;
        point.verticalBreak = breaks.X;
        auto show = [&](int col, double value) {
            // The absolute value is tested because a missing break can arrive negated, as in
            // column 8.
            grid.SetItemText(row, col, std::fabs(value) >= kNone ? QString() : FormatQ("%8.3f", value));
        };
        show(8, -breaks.Z);
        show(9, breaks.Y);
        show(10, breaks.X);
        doc->m_tunnelSectionFile.SetModifiedFlags(doc->m_tunnelSectionFile.ModifiedFlags() | 2);
        // Runs last, when the point's new breaks are stored, because it works on the section as a
        // whole.
        CTunnelSectionFile::ComputeOverUnderBreak(section, doc->m_bTunnelClosure != 0);
    }
}
