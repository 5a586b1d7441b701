// The bridge and structure pages: the piers of the current bridge (DK_PIER_LAYOUT), the points of
// one pier template (DK_PIER_TEMPLATES) and the structures along the route (DK_CONSTRUCTS), whose
// columns 5 to 10 mean what the structure's type says.
#include "views/pages/bridge_structure_pages.h"

#include "views/ondrava_pc_view.h"
#include "views/pages/page_registry.h"
#include "views/pages/cell_hint_table.h"

#include "document/ondrava_pc_doc.h"
#include "drawing/draw_mode.h"
#include "drawing/graph_generator.h"
#include "model/geometry.h"
#include "model/route.h"
#include "views/grid_text.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace ondrava;

// ---- New rows: their cells and default records ----

// The cells of a new row of the family's pages (the row factory calls it).
void ondrava::BridgeStructurePages::ApplyRowCells(int kind, int row) {
    // Each choice list goes to the same column that the row writers read back, so a column moved
    // here must also move in the matching Fill and Write methods. Kinds without choice columns
    // fall through untouched.
    switch (kind) {
    case DK_CONSTRUCTS:
        SetCombo(row, 2, Lists().m_listConstructTypes);
        SetCombo(row, 3, Lists().m_listConstructMakes);
        break;
    case DK_PIER_TEMPLATES:
        SetCombo(row, 2, Lists().m_listPierPointTypes);
        break;
    case DK_PIER_LAYOUT:
        // This list is not fixed: FillPierLayoutPage rebuilds it from the route's bridge models
        // before it inserts its rows.
        SetCombo(row, 5, Lists().m_listPierTemplates);
        SetCombo(row, 6, Lists().m_listPierOffsetOrders);
        break;
    default:
        break;
    }
}

// The default record of a new row of the family's route pages, made at `at` of its list
// (AddPageRecord); the index made, -2 without a container, else negative.
int ondrava::BridgeStructurePages::AddRouteRecord(CRoute* route, int kind, RouteKind rk, int sub, int at) {
    // The sub and at arguments go straight to the route, and its answer is returned unchanged. A
    // kind outside this family returns -1 without touching the route.
    int result = -1;
    switch (kind) {
    case DK_PIER_LAYOUT: {
        BRIDGE_ITEM item{};
        // The other fields start at zero, but the axis angle starts at 90 degrees, square to the
        // route. WritePierRow keeps this value when the angle cell of a new row is left empty.
        item.Angle = 90.0;
        result = route->AddRecord(rk, item, sub, at);
        break;
    }
    case DK_PIER_TEMPLATES:
        // An all-zero point has Type 0, which the page shows as a pile, so its diameter cell is
        // open for input.
        result = route->AddRecord(rk, BRIDGE_AXIS{}, sub, at);
        break;
    case DK_CONSTRUCTS:
        // A zeroed structure reads as a slab culvert (Type 0) with the first of the two make
        // options (MakeType 0).
        result = route->AddRecord(rk, CONSTRUCT{}, sub, at);
        break;
    default:
        return -1;
    }
    return result;
}

// ---- Piers of the current bridge ----

void ondrava::BridgeStructurePages::FillPierLayoutPage() {
    // Rebuilds the page from the route in this order: the template names, the grid size and
    // headers, one row per readable pier, then the blank entry row. The names come first because
    // column 5 of the pier rows is looked up in them.
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (route == nullptr) return;
    // The template column offers the current bridge's models by name.
    Lists().m_listPierTemplates.clear();
    const int modelCount = route->GetRecordCount(RK_BRIDGE_MODELS);
    for (int i = 0; i < modelCount; ++i) {
        BRIDGE_MODEL model;
        if (route->GetBridgeModel(&model, i)) Lists().m_listPierTemplates.append(AnsiFieldToQString(model.Name));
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
        // An unreadable record is skipped rather than shown as an empty row, so row numbers and
        // record numbers can drift apart.
        if (!route->GetBridgeItem(&item, -1, i)) continue;
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        // Column 0 carries the record number of the row. If record 2 of records 0 to 3 could not
        // be read, row 3 would hold number 3 and not 2, so the record must be taken from here and
        // not worked out from the row.
        grid.SetItemData(row, 0, i);
        const double angle = item.Angle;
        const double distance = item.Distance;
        const double z = item.Z;
        SetCellText(grid, row, 1, AnsiFieldToQString(item.Name));
        SetCellText(grid, row, 2, ChainageText(*route, item.Mile));
        // The record holds decimal degrees while the cell shows degrees, minutes and seconds.
        // WritePierRow makes the reverse conversion, so the two must change together.
        SetCellText(grid, row, 3, FormatQ("%8.4f", ondrava::DegreesToDms(angle)));
        SetCellText(grid, row, 4, FormatQ("%8.4f", distance));
        // item.Model is a position in the template list and not a name. WritePierRow turns the
        // chosen name back into a position in the same list.
        SetCellText(grid, row, 5, OptionAt(Lists().m_listPierTemplates, item.Model));
        SetCellText(grid, row, 6, OptionAt(Lists().m_listPierOffsetOrders, item.Type));
        SetCellText(grid, row, 7, FormatQ("%8.3f", z));
    }
    // The trailing blank row is where a new pier is typed. It needs an editable document that is
    // still on this page, and at least one bridge model, since otherwise column 5 would have
    // nothing to offer.
    if (doc->m_bEditable && doc->m_nDataKind == DK_PIER_LAYOUT && modelCount > 0) InsertGridRow(-1);
    // Row 0 is the header, so more than one row means that a first data row exists. Its record
    // number becomes the document's current record.
    if (grid.GetRowCount() > 1) doc->m_nCurrentRecord = static_cast<int>(grid.GetItemData(1, 0));
}

// Reads the stored pier, overwrites it with the cells of the row and stores it again, then asks
// the drawing to update that one pier. WriteRow reports kDrawn for this kind because the request
// is made here.
void ondrava::BridgeStructurePages::WritePierRow(CRoute* route, int row, int index) {
    COndravaPcDoc* doc = GetDocument();
    BRIDGE_ITEM item;
    // Starting from the stored record keeps the values that the cells do not replace. If the
    // record cannot be read, nothing is written and nothing is drawn.
    if (route->GetBridgeItem(&item, -1, index) != 1) return;
    CGridCtrl& grid = *Grid();
    // The text handed back by StoreCellText is put into the cell again, so the grid shows that
    // result instead of the raw input.
    grid.SetItemText(row, 1, StoreCellText(grid, row, 1, item.Name, sizeof item.Name, 12));
    item.Mile = CellChainage(*route, grid, row, 2);
    // An empty angle cell leaves the stored angle alone and shows it again. A new pier with no
    // angle typed therefore ends up with the 90 degrees from AddRouteRecord.
    if (grid.GetItemText(row, 3).isEmpty()) {
        grid.SetItemText(row, 3, FormatQ("%8.4f", DegreesToDms(item.Angle)));
    } else {
        const double angle = DmsToDegrees(CellNumber(grid, row, 3));
        // A conversion that gives infinity or not-a-number is stored as 0, so such a value never
        // reaches the route geometry through this cell.
        item.Angle = std::isfinite(angle) ? angle : 0.0;
    }
    item.Distance = CellNumber(grid, row, 4);
    // The position is raised to at least 0 before the cast to an unsigned 16-bit field. A position
    // of -1 would otherwise wrap to 65535; here it selects the first template.
    item.Model =
        static_cast<std::uint16_t>(std::max(0, ListPosition(Lists().m_listPierTemplates, grid.GetItemText(row, 5))));
    // The same lower bound applies to the calculation mode: a negative position becomes 0, the
    // first entry of the list.
    item.Type = static_cast<std::uint16_t>(
        std::max(0, ListPosition(Lists().m_listPierOffsetOrders, grid.GetItemText(row, 6))));
    item.Z = CellNumber(grid, row, 7);
    // The record is stored before the drawing is looked at, so the edit is kept even when the
    // method leaves early because there is no generator or no drawing.
    route->SetBridgeItem(item, -1, index, route->Version());

    // The drawing edits the pier in place instead of a whole new drawing.
    ondrava::CGraphGenerator* generator = doc->GraphGenerator();
    if (generator == nullptr || doc->m_bDrawing == 0) return;
    // The mode and the record number are the parameters of the redraw, so both are set before
    // RequestRedraw is called.
    generator->Request().mode = DM_BRIDGE_ITEM_UPDATE;
    generator->Request().recordIndex = index;
    if (generator->Request().currentRoute != nullptr) generator->RequestRedraw();
}

// A pier inserted before others: the drawing adds it in place instead of a whole new drawing.
void ondrava::BridgeStructurePages::DrawInsertedPier(int index) {
    COndravaPcDoc* doc = GetDocument();
    if (doc->m_bDrawing != 0) {
        // The request is filled in only when the generator already has a route to draw; without
        // one, the shared request stays as it was.
        if (ondrava::CGraphGenerator* generator = doc->GraphGenerator();
            generator != nullptr && generator->Request().currentRoute != nullptr) {
            generator->Request().recordIndex = index;
            generator->Request().mode = ondrava::DM_BRIDGE_ITEM_INSERT;
            generator->RequestRedraw();
        }
    }
}

// ---- Points of one pier template ----

namespace {

// Turns a stored point type into its cell text. Type 0 and unknown numbers read as a pile.
// AdaptPierTemplateRow compares the cell with this same pile text, so the wording must change in
// both places.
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

// Shows the points of one bridge model. The coordinate headers say absolute or relative according
// to the model's type, and each row's diameter cell is opened or greyed by its point type.
void ondrava::BridgeStructurePages::FillPierTemplatePage() {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    if (route == nullptr || !SetGridSize(1, 6)) return;
    CGridCtrl& grid = *Grid();
    // On this page the document's current record is the number of the bridge model, and the points
    // are the sub-records of that model. WritePierTemplateRow relies on the same meaning.
    const int modelIndex = doc->m_nCurrentRecord;
    BRIDGE_MODEL model{};
    // When the model cannot be read, the page keeps its header row with the relative labels and
    // gets no point rows and no entry row.
    const bool found = route->GetBridgeModel(&model, modelIndex) != 0;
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
            // As on the pier page, the record number is kept with the row, because unreadable
            // points are skipped.
            grid.SetItemData(row, 0, i);
            const double dx = axis.dx;
            const double dy = axis.dy;
            const double diameter = axis.diameter;
            SetCellText(grid, row, 1, AnsiFieldToQString(axis.Name));
            SetCellText(grid, row, 2, PierPointTypeText(axis.Type));
            SetCellText(grid, row, 3, FormatQ("%8.4f", dx));
            SetCellText(grid, row, 4, FormatQ("%8.4f", dy));
            // Only a pile has a diameter.
            if (axis.Type == 0) {
                SetCellText(grid, row, 5, FormatQ("%8.3f", diameter));
                // On a read-only page the state of the diameter cell is not changed here, so a
                // pile does not become editable by being filled in.
                if (doc->m_bEditable) {
                    grid.SetItemState(row, 5, GridState::kModified);
                    grid.SetItemBkColour(row, 5);
                }
            } else {
                // The other point types get a locked cell in the colour of computed values, and
                // their stored diameter is not shown.
                grid.SetItemState(row, 5, GridState::kReadOnly);
                grid.SetItemBkColour(row, 5, QColor(COndravaPcView::kComputedColour));
            }
        }
    }
    // A new point needs a model to belong to, so the entry row appears only when the model was
    // found.
    if (doc->m_bEditable && found) InsertGridRow(-1);
}

// Writes one point row back into the current model. The type is worked out before the diameter
// because it decides whether the diameter cell is read at all.
void ondrava::BridgeStructurePages::WritePierTemplateRow(CRoute* route, int row, int index) {
    COndravaPcDoc* doc = GetDocument();
    const int model = doc->m_nCurrentRecord;
    BRIDGE_AXIS axis;
    if (route->GetBridgeAxis(&axis, -1, model, index) != 1) return;
    CGridCtrl& grid = *Grid();
    grid.SetItemText(row, 1, StoreCellText(grid, row, 1, axis.Name, sizeof axis.Name, 12));
    const QString type = grid.GetItemText(row, 2);
    // The list position is the stored number: the text at position 2 gives Type 2. Text that
    // matches none of positions 1 to 3 becomes 0, a pile.
    axis.Type = type == Lists().m_listPierPointTypes.value(1)   ? 1
                : type == Lists().m_listPierPointTypes.value(2) ? 2
                : type == Lists().m_listPierPointTypes.value(3) ? 3
                                                        : 0;
    axis.dx = CellNumber(grid, row, 3);
    axis.dy = CellNumber(grid, row, 4);
    // The sign is dropped, so -1.5 is stored as 1.5. For the other types the cell is not read, and
    // the record keeps the diameter it had.
    if (axis.Type == 0) axis.diameter = std::fabs(CellNumber(grid, row, 5));
    // The page has no column for z, and every write of a point resets it to 0.
    axis.z = 0.0;
    route->SetBridgeAxis(axis, -1, model, index, route->Version());
}

// ---- Structures ----

namespace {

// Turns a stored structure type into its cell text; 0 and unknown numbers read as a slab culvert.
// WriteConstructRow, KindOfStructure and AdaptConstructRow recognise a type by this text, so a
// changed wording must be changed there too.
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

// The whole part of a stored float, as "%d" shows a count (a value beyond the int range is cut to
// it, and one that is not a number counts as 0).
int WholePart(double value) {
    // Only not-a-number is unequal to itself. This test has to come first, since such a value
    // would pass both range checks below and reach the cast.
    if (!(value == value)) return 0;
    // Casting a value outside the int range is undefined in C++, so the ends are handled before
    // the cast. Inside the range the fraction is cut towards zero: 12.9 gives 12 and -3.7 gives
    // -3.
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(value);
}

} // namespace

// Shows one row per structure. Columns 8 and 10 are formatted by the structure's type, and
// WriteConstructRow undoes the same choice when it stores the row.
void ondrava::BridgeStructurePages::FillConstructPage() {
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
        const float last = construct.Slope;
        SetCellText(grid, row, 1, ChainageText(*route, construct.Mile));
        SetCellText(grid, row, 2, ConstructTypeText(type));
        // Zero shows the first make and any other number the second. WriteConstructRow stores 1
        // only when the cell equals entry 1 of the make list, so that entry must match the second
        // text here.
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
        // A stored 12 shows as "12" for a wing wall or a cone slope, but as 12.000 for a culvert,
        // where the field is the cross slope in percent.
        SetCellText(grid, row, 10,
                    counted ? FormatQ("%d", WholePart(last)) : FormatQ("%7.3f", static_cast<double>(last)));
    }
    if (doc->m_bEditable) InsertGridRow(-1);
}

// Reads the stored structure, replaces its fields from the row and stores it. The type must be
// settled first, because it decides how columns 8 and 10 are read.
void ondrava::BridgeStructurePages::WriteConstructRow(CRoute* route, int row, int index) {
    CONSTRUCT construct;
    if (route->GetConstruct(&construct, index) != 1) return;
    CGridCtrl& grid = *Grid();
    construct.Mile = CellChainage(*route, grid, row, 1);
    // By text, never by list position: the list orders the cone slopes differently from their
    // numbers.
    static const char* const kTypes[] = {"盖板涵",       "圆管涵",       "通道",
                                         "天桥",         "八字墙",       "正向左幅锥坡",
                                         "逆向左幅锥坡", "正向右幅锥坡", "逆向右幅锥坡"};
    const QString type = grid.GetItemText(row, 2);
    // Zero stays in place when no text matches, so an unknown type is stored as a slab culvert.
    // That is why the loop can start at 1.
    construct.Type = 0;
    for (int t = 1; t < 9; ++t) {
        // The position in kTypes is the number stored: the third text, at position 2, gives Type
        // 2. A new entry must keep the existing positions, or stored records would change their
        // meaning.
        if (type == QString::fromUtf8(kTypes[t])) construct.Type = static_cast<std::uint16_t>(t);
    }
    construct.MakeType = grid.GetItemText(row, 3) == Lists().m_listConstructMakes.value(1) ? 1 : 0;
    double skew = DmsToDegrees(CellNumber(grid, row, 4));
    if (!std::isfinite(skew)) skew = 0.0;
    // Angles from 180 degrees up are reduced by one half turn: 200 is stored as 20 and 180 as 0,
    // while 90 stays as it is.
    if (skew >= 180.0) skew -= 180.0;
    construct.Angle = skew;
    construct.FrontWidth = CellFloat(grid, row, 5);
    construct.BackWidth = CellFloat(grid, row, 6);
    construct.LeftLength = CellFloat(grid, row, 7);
    double right = CellNumber(grid, row, 8);
    // For a wing wall the cell holds an angle in degrees, minutes and seconds, and the field takes
    // decimal degrees. For the other types the number is a length and is stored as typed.
    if (construct.Type == CT_WING_WALL) {
        right = DmsToDegrees(right);
        if (!std::isfinite(right)) right = 0.0;
    }
    construct.RightLength = ToFloat(right);
    construct.CenterHeight = CellFloat(grid, row, 9);
    if (construct.Type >= CT_WING_WALL) {
        // The segment count is read as a whole number and loses its sign, so -12 is stored as 12.
        // The cast to double comes before fabs, which keeps the lowest int from overflowing.
        construct.Slope = ToFloat(std::fabs(static_cast<double>(CellInt(grid, row, 10))));
    } else {
        construct.Slope = CellFloat(grid, row, 10);
    }
    route->SetConstruct(construct, index, route->Version());
}

// ---- Structures: hints and header labels by the structure type ----

namespace {

// Structures: what columns 5 to 10 mean follows the type in column 2.
enum class StructureKind { Culvert, WingWall, ConeSlope };

// Sorts a type text into the three groups that share labels and hints. All four cone slopes
// contain the same word, so a partial match covers them; the wing wall needs an exact match, and
// everything else, an empty cell included, counts as a culvert.
StructureKind KindOfStructure(const QString& typeText) {
    if (typeText.contains(QStringLiteral("锥坡"))) return StructureKind::ConeSlope;
    if (typeText == QStringLiteral("八字墙")) return StructureKind::WingWall;
    return StructureKind::Culvert;
}

} // namespace

// Picks the hint by column first and then by the group of the type. Columns 1 to 4 mean the same
// for every type; from column 5 on, the culvert wording differs from the others. A column outside
// 1 to 10 gives an empty text.
QString ondrava::BridgeStructurePages::StructureHint(int col, const QString& typeText) {
    const StructureKind kind = KindOfStructure(typeText);
    const bool culvert = kind == StructureKind::Culvert;
    const bool cone = kind == StructureKind::ConeSlope;
    const char* text = nullptr;
    switch (col) {
    case 1:
        text = "输入结构物所在的桩号，实数输入，如在长链中前面加“+”";
        break;
    case 2:
        text = "选择结构物的类型";
        break;
    case 3:
        text = "选择结构物的做法，斜做即平行四边形做法，正做即长方形做法";
        break;
    case 4:
        text = "输入结构物主轴线与道路的前进方向顺时针方向旋转的夹角";
        break;
    case 5:
        // Wing walls and cone slopes use the two width columns as offsets from the axes, where the
        // sign gives the side, while a culvert has plain widths there.
        text = culvert ? "输入结构物前向（大桩号）的宽度"
                       : (cone ? "输入横轴方向偏移的长度" : "输入横轴方向偏移的长度， 左-右+");
        break;
    case 6:
        text = culvert ? "输入结构物后向（小桩号）的宽度"
                       : "输入纵向偏移的长度，此长度为与横轴的垂距，小桩号-大桩号+";
        break;
    case 7:
        text = culvert ? "输入结构物在道路中线左侧的长度"
                       : (cone ? "输入锥坡的横轴长度（水流方向）" : "输入八字墙身的长度");
        break;
    case 8:
        text = culvert ? "输入结构物在道路中线右侧的长度"
                       : (cone ? "输入锥坡的纵轴长度（路线方向）" : "输入八字墙的转角");
        break;
    case 9:
        text = culvert ? "输入结构物主轴线与道路中线交点处的高程" : "输入基准高程";
        break;
    case 10:
        text = culvert ? "输入结构物轴线从左到右的坡度" : "输入锥坡计算时，锥坡线对应内角的等分数";
        break;
    default:
        break;
    }
    return text != nullptr ? QString::fromUtf8(text) : QString();
}

// The labels of columns 5 to 10 of DK_CONSTRUCTS follow the row's structure type; its type text.
QString ondrava::BridgeStructurePages::AdaptConstructRow(int row) {
    // The grid has a single header row for all structures, so its labels describe one row at a
    // time, the one passed in.
    CGridCtrl& grid = *Grid();
    const QString typeText = grid.GetItemText(row, 2);
    const char* const* headers = nullptr;
    static const char* const kCone[] = {"横向偏移(m)", "纵向偏移(m)", "横轴长度(m)", "纵轴长度(m)", "分段数"};
    static const char* const kWing[] = {"横向偏移(m)", "纵向偏移(m)", "墙身长度(m)", "转角(度.分秒)",
                                        "分段数"};
    static const char* const kOther[] = {"前向宽度(m)", "后向宽度(m)", "左侧长度(m)", "右侧长度(m)",
                                         "横坡(%)"};
    if (typeText.contains(QStringLiteral("锥坡")))
        headers = kCone;
    else if (typeText == QStringLiteral("八字墙"))
        headers = kWing;
    else
        headers = kOther;
    // Column 9 is left out because its header, the height, stays the same for every type. The
    // fifth label therefore goes to column 10, and each label array must keep exactly this order.
    const int columns[] = {5, 6, 7, 8, 10};
    for (int i = 0; i < 5; ++i)
        grid.SetItemText(0, columns[i], QString::fromUtf8(headers[i]));
    // The type text is handed back because StructureHint needs it to choose its wording.
    return typeText;
}

// ---- Pier templates: the diameter cell by the point type ----

// A point row of DK_PIER_TEMPLATES: the diameter cell by the point's type.
void ondrava::BridgeStructurePages::AdaptPierTemplateRow(int row) {
    // Applies the same diameter rule as FillPierTemplatePage, but goes by the text now in the type
    // cell, so a newly chosen type takes effect before the row is stored.
    CGridCtrl& grid = *Grid();
    const QColor grey = QColor::fromRgb(COndravaPcView::kComputedColour);
    // A diameter belongs to piles only; a read-only page stays read-only.
    COndravaPcDoc* doc = GetDocument();
    // A missing document counts as read-only.
    const bool editable = doc != nullptr && doc->m_bEditable != 0;
    if (grid.GetItemText(row, 2) == QStringLiteral("桩柱点")) {
        // The state is set only on an editable page, while the background below is reset in either
        // case, so a cell that was grey for another type loses its grey.
        if (editable) grid.SetItemState(row, 5, GridState::kModified);
        grid.SetItemBkColour(row, 5);
    } else {
        grid.SetItemState(row, 5, GridState::kReadOnly);
        grid.SetItemBkColour(row, 5, grey);
    }
}

// ---- Hints of the cells ----

namespace {

// Holds the fixed hints of the two pier pages. The structures are absent because their hints also
// depend on the row's type.
const ondrava::CellHintRow kCellHints[] = {
    {DK_PIER_LAYOUT, 1, 1, 1, "输入桥梁所在墩台的编号或名称"},
    {DK_PIER_LAYOUT, 2, 2, 1, "墩台与路线交点处的桩号"},
    {DK_PIER_LAYOUT, 3, 3, 1, "墩台纵轴线与路线交点处切线的右偏角(度.分秒)"},
    {DK_PIER_LAYOUT, 4, 4, 1, "墩台中心与路线交点的横向偏移, 左-右+"},
    {DK_PIER_LAYOUT, 5, 5, 1, "选择墩台对应的模板"},
    {DK_PIER_LAYOUT, 6, 6, 1, "选择墩台偏移的的计算方式"},
    {DK_PIER_LAYOUT, 7, 7, 1, "墩台的高程(仅作标识，不参与计算)"},
    {DK_PIER_TEMPLATES, 1, 1, 1, "输入桥梁所在墩台的桩的编号或名称"},
    {DK_PIER_TEMPLATES, 2, 2, 1, "选择点的类型"},
    {DK_PIER_TEMPLATES, 3, 3, 1, "相对坐标中的与轴线的垂直距离或绝对坐标中的X坐标"},
    {DK_PIER_TEMPLATES, 4, 4, 1, "相对坐标中的与轴线原点的水平距离或绝对坐标中的Y坐标"},
    {DK_PIER_TEMPLATES, 5, 5, 1, "桩的直径"},
};

} // namespace

QString ondrava::BridgeStructurePages::CellHint(int kind, int row, int col, const QString& typeText) {
    // Only the structures use the type text; the pier pages look their hints up by kind, row and
    // column alone.
    if (kind == DK_CONSTRUCTS) return StructureHint(col, typeText);
    return HintFromTable(kCellHints, kind, row, col);
}

// ---- The page's calls ----

void ondrava::BridgeStructurePages::Fill(int kind) {
    // A kind that belongs to another family matches none of these tests and leaves the grid as it
    // is.
    if (kind == DK_PIER_LAYOUT) FillPierLayoutPage();
    if (kind == DK_PIER_TEMPLATES) FillPierTemplatePage();
    if (kind == DK_CONSTRUCTS) FillConstructPage();
}

// The result tells the caller who takes care of the drawing: kDrawn for a pier, which has made its
// own request, and kRedraw for the template points and structures, which make none.
ondrava::RowWritten ondrava::BridgeStructurePages::WriteRow(int kind, CRoute* route, int row, int index) {
    if (kind == DK_PIER_LAYOUT) {
        WritePierRow(route, row, index);
        return RowWritten::kDrawn;
    }
    if (kind == DK_PIER_TEMPLATES) WritePierTemplateRow(route, row, index);
    if (kind == DK_CONSTRUCTS) WriteConstructRow(route, row, index);
    return RowWritten::kRedraw;
}

void ondrava::BridgeStructurePages::RecordInserted(int kind, int index) {
    // Template points and structures have no drawing step of their own on insertion, so nothing
    // happens for them here.
    if (kind == DK_PIER_LAYOUT) DrawInsertedPier(index);
}

bool ondrava::BridgeStructurePages::AdaptsRows(int kind) const {
    // These are the kinds that AdaptRow handles. A kind added to one of the two methods must be
    // added to the other.
    return kind == DK_CONSTRUCTS || kind == DK_PIER_TEMPLATES;
}

// The last argument is ignored: a structure row rewrites the header labels on every call. A
// template row changes only its own diameter cell and returns an empty text.
QString ondrava::BridgeStructurePages::AdaptRow(int kind, int row, bool) {
    if (kind == DK_CONSTRUCTS) return AdaptConstructRow(row);
    if (kind == DK_PIER_TEMPLATES) AdaptPierTemplateRow(row);
    return {};
}
