// The tunnel pages of the current tunnel: the contour templates' arch elements of one layer
// (DK_TUNNEL_EXCAVATION, DK_TUNNEL_PRIMARY, DK_TUNNEL_LINING), the feature points (DK_TUNNEL_POINTS),
// the section designs by grade (DK_TUNNEL_TEMPLATES_FIXED), the template changes by station
// (DK_TUNNEL_TEMPLATES) and the centre-line offsets (DK_TUNNEL_OFFSET).
#include "views/pages/tunnel_pages.h"

#include "views/ondrava_pc_view.h"
#include "views/pages/page_registry.h"
#include "views/pages/cell_hint_table.h"

#include "document/ondrava_pc_doc.h"
#include "model/geometry.h"
#include "model/route.h"
#include "platform/message_sink.h"
#include "views/grid_text.h"

#include <cmath>

using namespace ondrava;

namespace {

// A stored "not given" value of the tunnel template items.
constexpr double kNotGiven = kNoValue;

// A template chosen by name in a list of the templates of one type (the tunnel template page): the
// matching position, 0 when the text matches none, -1 for an empty list; then the template's index
// among all templates.
int TunnelTemplateByName(const CRoute& route, const QStringList& list, const QString& text, int type) {
    int k = -1;
    if (!list.isEmpty()) {
        k = ListPosition(list, text);
        if (k < 0) k = 0;
    }
    // The position counts only the templates of this type, while the records store an index among
    // all of them. With models of types 0, 1, 0 the second excavation template stands at position
    // 1 of its own list but has index 2.
    return route.GetTunnelModelIndexOfType(k, type);
}

// Only 1 reads as the gradual form; the 0 and 2 that the row writers can also store both read as
// the abrupt one.
QString ChangeFormText(int gradient) {
    return gradient == 1 ? QStringLiteral("渐变") : QStringLiteral("突变");
}

} // namespace

// ---- New rows: their cells and default records ----

// The cells of a new row of the family's pages (the row factory calls it).
void ondrava::TunnelPages::ApplyRowCells(int kind, int row) {
    // The columns have to match the headers laid by the Fill methods: the three template lists
    // start at column 2 on the page by grade, but at column 3 on the page by station, where column
    // 2 holds the change form. Feature points need no special cells and fall to the default.
    switch (kind) {
    case DK_TUNNEL_OFFSET:
        // The row writers recognise the gradual form by comparing the cell with the entry at
        // position 1 of this list, so the order of its entries matters.
        SetCombo(row, 2, Lists().m_listChangeForms);
        break;
    case DK_TUNNEL_TEMPLATES:
        SetCombo(row, 2, Lists().m_listChangeForms);
        SetCombo(row, 3, Lists().m_listExcavationTemplates);
        SetCombo(row, 4, Lists().m_listPrimaryTemplates);
        SetCombo(row, 5, Lists().m_listLiningTemplates);
        break;
    case DK_TUNNEL_TEMPLATES_FIXED:
        SetCombo(row, 2, Lists().m_listExcavationTemplates);
        SetCombo(row, 3, Lists().m_listPrimaryTemplates);
        SetCombo(row, 4, Lists().m_listLiningTemplates);
        break;
    case DK_TUNNEL_EXCAVATION:
    case DK_TUNNEL_PRIMARY:
    case DK_TUNNEL_LINING:
        // The arch type in column 5 follows from the radius when the page is filled;
        // WriteTunnelItemRow does not read it back.
        SetComputedCells(row, 5, 5);
        break;
    default:
        break;
    }
}

// The default record of a new row of the family's route pages, made at `at` of its list
// (AddPageRecord); the index made, -2 without a container, else negative.
int ondrava::TunnelPages::AddRouteRecord(CRoute* route, int kind, RouteKind rk, int sub, int at) {
    int result = -1;
    switch (kind) {
    case DK_TUNNEL_EXCAVATION:
    case DK_TUNNEL_PRIMARY:
    case DK_TUNNEL_LINING: {
        MODEL_ITEM item{};
        // Radius and angle start as not given, so the fill leaves their cells empty and calls the
        // element a straight line. The radius is positive here; the negative sign of a left item
        // is set by WriteTunnelItemRow.
        item.radius = kNotGiven;
        item.angle = kNotGiven;
        result = route->AddRecord(rk, item, sub, at);
        break;
    }
    case DK_TUNNEL_POINTS:
        result = route->AddRecord(rk, TUNNEL_POINT{}, sub, at);
        break;
    case DK_TUNNEL_TEMPLATES_FIXED: {
        TUNNEL_SECTION section{};
        // 0 is a valid template index, so a record left zeroed would name the first template; -1
        // stands for none and shows as an empty cell.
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
    default:
        return -1;
    }
    return result;
}

// ---- Template option lists of the section and template-change pages ----

void ondrava::TunnelPages::RefillTunnelTemplateLists() {
    // The lists are cleared before the route is looked up, so that without a route the pages offer
    // nothing instead of names from an earlier fill.
    Lists().m_listTunnelTemplates.clear();
    Lists().m_listExcavationTemplates.clear();
    Lists().m_listPrimaryTemplates.clear();
    Lists().m_listLiningTemplates.clear();
    CRoute* route = CurrentRoute();
    if (route == nullptr) return;
    const int count = route->GetRecordCount(RK_TUNNEL_MODELS);
    for (int i = 0; i < count; ++i) {
        TUNNEL_MODEL model{};
        if (!route->GetTunnelModel(&model, i)) continue;
        const QString name = AnsiFieldToQString(model.Name);
        // The section and template-change fills look names up here by the index a record stores,
        // so the order has to follow the models. The lists by type keep the same relative order,
        // which the lookup by position within a type relies on.
        Lists().m_listTunnelTemplates.append(name);
        // Types other than 0 and 1 count as lining.
        if (model.Type == 0)
            Lists().m_listExcavationTemplates.append(name);
        else if (model.Type == 1)
            Lists().m_listPrimaryTemplates.append(name);
        else
            Lists().m_listLiningTemplates.append(name);
    }
}

// ---- Tunnel contour templates ----

void ondrava::TunnelPages::FillTunnelItemPage() {
    // Shows the arch elements of one contour template and one side: the document's current record
    // picks the template, m_nSide the side. With a negative current record only the header is
    // laid.
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (route == nullptr || !SetGridSize(1, 6)) return;
    CGridCtrl& grid = *Grid();
    LayHeader(grid, {{QStringLiteral("平距(m)"), 80},
                     {QStringLiteral("高差(m)"), 80},
                     {QStringLiteral("半径(m)"), 80},
                     {QStringLiteral("圆心角(度.分秒)"), 120},
                     {QStringLiteral("拱元类型"), 80}});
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
            // Elements of the other side are skipped, so row and element numbers drift apart: if
            // elements 0 and 1 are right and 2 is left, the left page shows element 2 in its first
            // row. The index kept here leads back to the element.
            grid.SetItemData(row, 0, i);
            // The horizontal distance in column 1 is dy and the height difference in column 2 is
            // dx; the row writer reads them back in the same crossed order.
            if (dy != kNotGiven) SetCellText(grid, row, 1, FormatQ("%8.4f", dy));
            if (dx != kNotGiven) SetCellText(grid, row, 2, FormatQ("%8.4f", dx));
            // The sign only tells the side. Without it the cell shows the plain radius, and the
            // not-given tests also hold for a left straight line, which is stored as the negative
            // of that value.
            const double absRadius = std::fabs(radius);
            if (absRadius != kNotGiven) SetCellText(grid, row, 3, FormatQ("%8.3f", absRadius));
            // A negative angle marks the arc as the major one: it is shown as that mark, not as a
            // number.
            if (angle != kNotGiven && std::fabs(angle) > 0.001)
                SetCellText(grid, row, 4,
                            angle < 0.0 ? QStringLiteral("-1")
                                        : FormatQ("%8.5f", ondrava::DegreesToDms(angle)));
            // A straight line has no stored mark of its own: a radius that is not given is what
            // tells it from an arc.
            SetCellText(grid, row, 5,
                        absRadius >= kNotGiven ? QStringLiteral("直线") : QStringLiteral("圆弧"));
            ShowCellHint(row, 1, false);
        }
    }
    // The empty row at the end takes a new element; without a template there is nothing to add it
    // to.
    if (doc->m_bEditable && model >= 0) InsertGridRow(-1);
}

// Turns the edited row into one of two stored forms, radius with central angle or chord offsets
// with radius. The record is read first, so that fields without a column keep their values, and it
// is stored only once the radius has passed the chord test.
void ondrava::TunnelPages::WriteTunnelItemRow(CRoute* route, int row, int index) {
    COndravaPcDoc* doc = GetDocument();
    const int model = doc->m_nCurrentRecord;
    MODEL_ITEM item;
    if (route->GetModelItem(&item, index, model) != 1) return;
    CGridCtrl& grid = *Grid();
    // Kept to put the cell back when the new radius is refused. A radius that was not given
    // becomes 0, so that the large marker value does not appear in the cell.
    double oldRadius = std::fabs(item.radius);
    if (oldRadius >= kNoValue) oldRadius = 0.0;
    const double storedAngle = item.angle;

    const QString angleText = Trimmed(grid, row, 4);
    const double angleNumber = ParseDoubleC(angleText.toStdString());
    double dx = 0.0;
    double dy = 0.0;
    double angle = 0.0;
    // A number that is not negative, other than a plain 0, selects the form by radius and angle,
    // and the two distance cells are then dropped. An empty cell, a plain 0 or a negative number
    // selects the form by chord.
    if (!angleText.isEmpty() && angleText != QStringLiteral("0") && angleNumber >= 0.0) {
        // Given by radius and central angle.
        dx = dy = kNoValue;
        // The cell is in degrees.minutes and seconds: 45.3000 means 45 degrees 30 minutes and
        // becomes 45.5.
        angle = DmsToDegrees(angleNumber);
        // An angle without a finite value counts as 0, which keeps it out of the record and out of
        // the comparisons below.
        if (!std::isfinite(angle)) angle = 0.0;
    } else {
        dy = CellNumber(grid, row, 1);
        dx = CellNumber(grid, row, 2);
        // The page shows a stored negative angle (the larger arc over the chord) as a negative
        // number; it stays as stored, or any edit of the row would flip the arc.
        angle = (angleNumber < 0.0 && storedAngle < 0.0) ? storedAngle : std::fabs(angleNumber);
    }
    // A typed sign is dropped, because the sign of the stored radius is reserved for the side and
    // is set again below.
    double radius = std::fabs(CellNumber(grid, row, 3));
    // Neither radius nor angle means a straight line, stored as a radius that is not given. This
    // has to come before the test for 0 further down, which would otherwise store the line with
    // radius 0.
    if (radius == 0.0 && angle == 0.0) radius = kNoValue;
    if (doc->m_nSide == 1) radius = -radius;
    // Radius 0 gets here only together with an angle. For radius 0 and angle 45.5 the branch above
    // has marked dx and dy as not given, so they go back to 0 along with the angle.
    if (radius == 0.0) {
        angle = 0.0;
        if (dx == kNoValue && dy == kNoValue) dx = dy = 0.0;
    }
    // An arc cannot span a chord longer than its diameter: offsets of 6 and 8 give a chord of 10,
    // which radius 5 still allows and radius 4.9 does not. Straight lines skip the test, and so
    // does the form by radius and angle, whose offsets are not given and make the distance too
    // large for the first comparison.
    if (std::fabs(radius) != kNoValue) {
        const double chord = ComputeDistanceAzimuth(dx, dy).distance;
        if (chord < kNoValue && chord > 2.0 * std::fabs(radius)) {
            ShowUtf8Message("半径太小， 不能计算圆心.", MB_OK);
            // Only the radius cell goes back to its old value; the return comes before the store,
            // so the record stays as it was.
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

// ---- Tunnel feature points ----

void ondrava::TunnelPages::FillTunnelPointPage() {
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
        SetCellText(grid, row, 1, AnsiFieldToQString(point.Name));
        SetCellText(grid, row, 2, FormatQ("%8.4f", x));
        SetCellText(grid, row, 3, FormatQ("%8.4f", y));
    }
    // The points belong to the current tunnel, so without one there is no row for a new point.
    if (doc->m_bEditable && route->CurrentTunnel() >= 0) InsertGridRow(-1);
}

void ondrava::TunnelPages::WriteTunnelPointRow(CRoute* route, int row, int index) {
    ShowCellHint(row, 1, false);
    TUNNEL_POINT point;
    if (route->GetTunnelPoint(&point, index) != 1) return;
    CGridCtrl& grid = *Grid();
    // StoreCellText is given the name field with its size, and the text it returns goes back into
    // the cell, so the page shows that text rather than what was typed.
    grid.SetItemText(row, 1, StoreCellText(grid, row, 1, point.Name, sizeof point.Name, 12));
    point.x = CellNumber(grid, row, 2);
    point.y = CellNumber(grid, row, 3);
    route->SetRecord(RK_TUNNEL_POINTS, point, index);
}

// ---- Tunnel section designs by grade ----

void ondrava::TunnelPages::FillTunnelSectionPage() {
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
    // The sort has to come before the loop: each row keeps the index of its record, and sorting
    // afterwards would leave rows pointing at other records.
    route->SortTunnelSections(-1);
    // Reset first, so that a page without designs does not keep an offset set by another page. The
    // first row sets it below, and the row writer moves it to the offset of the row last written.
    doc->m_dSectionStation = kNoValue;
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
        // Records hold an index among all templates, so the names come from the joint list. The
        // lists by type, which fill the combos, count differently as soon as types are mixed.
        SetCellText(grid, row, 2, OptionAt(Lists().m_listTunnelTemplates, section.nWaTemplate));
        SetCellText(grid, row, 3, OptionAt(Lists().m_listTunnelTemplates, section.nOneTemplate));
        SetCellText(grid, row, 4, OptionAt(Lists().m_listTunnelTemplates, section.nTwoTemplate));
        SetCellText(grid, row, 5, FormatQ("%7.3f", offset));
        SetCellText(grid, row, 6, FormatQ("%7.3f", upper));
        SetCellText(grid, row, 7, FormatQ("%7.3f", lower));
        // The section drawing of this page follows the first design's centre-line offset.
        if (row == grid.GetFixedRowCount()) doc->m_dSectionStation = offset;
    }
    // A new design needs a current tunnel and at least one template to choose from.
    if (doc->m_bEditable && route->CurrentTunnel() >= 0 && route->GetRecordCount(RK_TUNNEL_MODELS) > 0)
        InsertGridRow(-1);
}

// Writes the whole row back, whichever cell was edited, so each conversion also has to give a
// sensible value for the cells the user left alone.
void ondrava::TunnelPages::WriteTunnelSectionRow(CRoute* route, int row, int index) {
    ShowCellHint(row, 1, false);
    COndravaPcDoc* doc = GetDocument();
    TUNNEL_SECTION section;
    if (route->GetTunnelSection(&section, index, -1) != 1) return;
    CGridCtrl& grid = *Grid();
    section.Slope = CellNumber(grid, row, 1);
    // A name that is in no list entry (the empty cell among them) is no template: the page shows
    // an index outside the list as an empty cell, and an edit elsewhere in the row must not turn
    // that into some template.
    auto templateOf = [&](int col, const QStringList& list, int type) {
        const int k = ListPosition(list, grid.GetItemText(row, col));
        return k < 0 ? -1 : route->GetTunnelModelIndexOfType(k, type);
    };
    // Column, list and type belong together: each column is looked up in the list that
    // ApplyRowCells gave its combo, and the position found counts only within that type.
    section.nWaTemplate = templateOf(2, Lists().m_listExcavationTemplates, TL_EXCAVATION);
    section.nOneTemplate = templateOf(3, Lists().m_listPrimaryTemplates, TL_PRIMARY_SUPPORT);
    section.nTwoTemplate = templateOf(4, Lists().m_listLiningTemplates, TL_SECONDARY_LINING);
    section.Offset = CellNumber(grid, row, 5);
    doc->m_dSectionStation = section.Offset;
    section.UpperBench = CellNumber(grid, row, 6);
    section.LowerBench = CellNumber(grid, row, 7);
    route->SetTunnelSection(section, index, -1, route->Version());
}

// ---- Tunnel template changes by station ----

void ondrava::TunnelPages::FillTunnelMilePage() {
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
    // Sorted before the record indices go into the rows, for the same reason as on the section
    // page.
    route->SortTunnelMiles(-1);
    // This page has no offset column, so the value stays not given and an offset from another
    // tunnel page does not carry over.
    doc->m_dSectionStation = kNoValue;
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
        SetCellText(grid, row, 3, OptionAt(Lists().m_listTunnelTemplates, mile.nWaTemplate));
        SetCellText(grid, row, 4, OptionAt(Lists().m_listTunnelTemplates, mile.nOneTemplate));
        SetCellText(grid, row, 5, OptionAt(Lists().m_listTunnelTemplates, mile.nTwoTemplate));
        SetCellText(grid, row, 6, FormatQ("%7.3f", up));
        SetCellText(grid, row, 7, FormatQ("%7.3f", down));
    }
    if (doc->m_bEditable && route->CurrentTunnel() >= 0 && route->GetRecordCount(RK_TUNNEL_MODELS) > 0)
        InsertGridRow(-1);
}

void ondrava::TunnelPages::WriteTunnelMileRow(CRoute* route, int row, int index) {
    ShowCellHint(row, 1, false);
    TUNNEL_MILE mile;
    if (route->GetTunnelMile(&mile, index, -1) != 1) return;
    CGridCtrl& grid = *Grid();
    // Reads the station back by the same route that wrote the cell with ChainageText, since the
    // text depends on the route.
    mile.Mile = CellChainage(*route, grid, row, 1);
    const QString form = grid.GetItemText(row, 2);
    // The list entry at position 1 gives 1, the end of a station range gives 0 and other texts
    // give 2. With a list that is too short value() returns an empty string, where the index
    // operator would run out of range.
    mile.Gradient = form == Lists().m_listChangeForms.value(1) ? 1 : form == QStringLiteral("桩号段结束") ? 0 : 2;
    mile.nWaTemplate =
        TunnelTemplateByName(*route, Lists().m_listExcavationTemplates, grid.GetItemText(row, 3), TL_EXCAVATION);
    mile.nOneTemplate =
        TunnelTemplateByName(*route, Lists().m_listPrimaryTemplates, grid.GetItemText(row, 4), TL_PRIMARY_SUPPORT);
    mile.nTwoTemplate =
        TunnelTemplateByName(*route, Lists().m_listLiningTemplates, grid.GetItemText(row, 5), TL_SECONDARY_LINING);
    mile.upHeight = CellFloat(grid, row, 6);
    mile.downHeight = CellFloat(grid, row, 7);
    route->SetRecord(RK_TUNNEL_MILES, mile, index);
}

// ---- Tunnel centre-line offsets ----

void ondrava::TunnelPages::FillTunnelOffsetPage() {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (route == nullptr || !SetGridSize(1, 4)) return;
    CGridCtrl& grid = *Grid();
    LayHeader(grid, {{QStringLiteral("桩号"), 110},
                     {QStringLiteral("变化形式"), 80},
                     {QStringLiteral("隧道中心线偏移"), 120}});
    // There is no sort in this fill: the rows stand in the order of the route's list, and their
    // item data holds the index in that order.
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
    if (doc->m_bEditable && route->CurrentTunnel() >= 0) InsertGridRow(-1);
}

void ondrava::TunnelPages::WriteTunnelOffsetRow(CRoute* route, int row, int index) {
    ShowCellHint(row, 1, false);
    COndravaPcDoc* doc = GetDocument();
    TUNNEL_OFFSET offset;
    if (route->GetTunnelOffset(&offset, index, -1) != 1) return;
    CGridCtrl& grid = *Grid();
    offset.Mile = CellChainage(*route, grid, row, 1);
    // This page knows no end of a station range, so the form is stored as 1 or 2 only.
    offset.Gradient = grid.GetItemText(row, 2) == Lists().m_listChangeForms.value(1) ? 1 : 2;
    offset.Offset = CellFloat(grid, row, 3);
    // The same document value that the section page sets, so the offset of the row last written is
    // the current one.
    doc->m_dSectionStation = offset.Offset;
    route->SetRecord(RK_TUNNEL_OFFSETS, offset, index);
}

// ---- Hints of the cells ----

namespace {

// The contour entries close with DK_TUNNEL_LINING, so that one set of texts serves the three
// layers from DK_TUNNEL_EXCAVATION on; this counts on those kinds being numbered in a row. The
// other entries name a single kind with its first and last column.
const ondrava::CellHintRow kCellHints[] = {
    {DK_TUNNEL_EXCAVATION, 1, 1, 1, "本段拱元终点相对于起点的水平距离，左 (-) 右 (+) ", DK_TUNNEL_LINING},
    {DK_TUNNEL_EXCAVATION, 2, 2, 1, "本段拱元终点相对于起点的高差，下 (-) 上 (+) ", DK_TUNNEL_LINING},
    {DK_TUNNEL_EXCAVATION, 3, 3, 1, "圆弧拱元的半径", DK_TUNNEL_LINING},
    {DK_TUNNEL_EXCAVATION, 4, 4, 1, "圆弧拱元的圆心角，不输或0为根据平距和高差进行计算", DK_TUNNEL_LINING},
    {DK_TUNNEL_POINTS, 1, 1, 1, "特征点的名称"},
    {DK_TUNNEL_POINTS, 2, 2, 1, "与高程设计线的高差"},
    {DK_TUNNEL_POINTS, 3, 3, 1, "与隧道中心线的水平偏移值，左 (-) 右 (+) "},
    {DK_TUNNEL_TEMPLATES_FIXED, 1, 1, 1, "输入隧道模板变化点的坡度"},
    {DK_TUNNEL_TEMPLATES_FIXED, 2, 2, 1, "请选择对应坡度的隧道模板 "},
    {DK_TUNNEL_TEMPLATES_FIXED, 3, 5, 1, "请选择对应坡度的隧道模板"},
    {DK_TUNNEL_TEMPLATES_FIXED, 6, 6, 1, "设计高到上台阶施工平台的高差"},
    {DK_TUNNEL_TEMPLATES_FIXED, 7, 8, 1, "设计高到下台阶施工平台的高差"},
    {DK_TUNNEL_TEMPLATES, 1, 1, 1, "输入隧道模板变化点的桩号"},
    {DK_TUNNEL_TEMPLATES, 2, 2, 1, "输入隧道模板的变化形式"},
    {DK_TUNNEL_TEMPLATES, 3, 5, 1, "请选择对应坡度的隧道模板"},
    {DK_TUNNEL_TEMPLATES, 6, 6, 1, "设计高到上台阶施工平台的高差"},
    {DK_TUNNEL_TEMPLATES, 7, 8, 1, "设计高到下台阶施工平台的高差"},
    {DK_TUNNEL_OFFSET, 1, 1, 1, "输入隧道中心线偏移变化点的桩号"},
    {DK_TUNNEL_OFFSET, 2, 2, 1, "输入隧道中心线偏移的变化形式"},
    {DK_TUNNEL_OFFSET, 3, 3, 1,
     "隧道中心线与道路平面设计线的水平偏移值(m), 隧道中心线在道路平面设计线左边为-， 右边为+"},
};

} // namespace

// The row's type text stays unnamed because the hints of these pages depend only on the page and
// the cell.
QString ondrava::TunnelPages::CellHint(int kind, int row, int col, const QString&) {
    return HintFromTable(kCellHints, kind, row, col);
}

// ---- The page's calls ----

void ondrava::TunnelPages::Fill(int kind) {
    // The lists have to be ready before the two fills below: they take the template names from
    // them, and the rows they insert get their combos from them.
    if (kind == DK_TUNNEL_TEMPLATES_FIXED || kind == DK_TUNNEL_TEMPLATES) RefillTunnelTemplateLists();
    if (IsTunnelItemPage(kind)) FillTunnelItemPage();
    if (kind == DK_TUNNEL_POINTS) FillTunnelPointPage();
    if (kind == DK_TUNNEL_TEMPLATES_FIXED) FillTunnelSectionPage();
    if (kind == DK_TUNNEL_TEMPLATES) FillTunnelMilePage();
    if (kind == DK_TUNNEL_OFFSET) FillTunnelOffsetPage();
}

// Only the contour pages split into left and right, by the sign of the radius; the other tunnel
// pages show one list.
bool ondrava::TunnelPages::OffersSide(int kind) const {
    return IsTunnelItemPage(kind);
}

// The kinds exclude each other, so at most one writer runs. The answer is a redraw even when that
// writer returned early without storing anything.
ondrava::RowWritten ondrava::TunnelPages::WriteRow(int kind, CRoute* route, int row, int index) {
    if (IsTunnelItemPage(kind)) WriteTunnelItemRow(route, row, index);
    if (kind == DK_TUNNEL_POINTS) WriteTunnelPointRow(route, row, index);
    if (kind == DK_TUNNEL_TEMPLATES_FIXED) WriteTunnelSectionRow(route, row, index);
    if (kind == DK_TUNNEL_TEMPLATES) WriteTunnelMileRow(route, row, index);
    if (kind == DK_TUNNEL_OFFSET) WriteTunnelOffsetRow(route, row, index);
    return RowWritten::kRedraw;
}
