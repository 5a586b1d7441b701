// The row commands of the grid view: which commands the page, document and selection allow, deleting
// selected rows, moving a row with its record, inserting a row, and the records of the network,
// measured-section and record-file pages.

#include "drawing/graph_data.h"
#include "drawing/graph_generator.h"
#include "platform/docview/framework_commands.h"
#include "platform/ui/clipboard.h"
#include "tests/support/memory_clipboard.h"
#include "tests/views/page_fixture.h"
#include "views/grid_text.h"
#include "views/row_commands.h"

#include <QAction>
#include <QToolBar>

#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

namespace ondrava::test {
namespace {

// ---- The enabling rule ----

struct EnableCase {
    const char* name;
    RowCommandState state;
    bool enabled;
};

RowCommandState State(int command, int page, bool editable = true) {
    RowCommandState s;
    s.command = command;
    s.page = page;
    s.editable = editable;
    return s;
}

template <typename Change> RowCommandState With(RowCommandState s, Change change) {
    change(s);
    return s;
}

const auto kOnRecord = [](RowCommandState& s) { s.selectionOnRecord = s.singleRecordRow = true; };
const auto kText = [](RowCommandState& s) { s.selectionHasText = true; };
const auto kClipboard = [](RowCommandState& s) { s.clipboardHasText = true; };
const auto kDialog = [](RowCommandState& s) { s.toolDialogInstalled = true; };
const auto kHeldChains = [](RowCommandState& s) { s.currentRecord = 1; };
const auto kAbove = [](RowCommandState& s) { s.recordAbove = true; };
const auto kBelow = [](RowCommandState& s) { s.recordBelow = true; };
const auto kStation = [](RowCommandState& s) { s.hasCurrentStation = true; };
const auto kFreeSlot = [](RowCommandState& s) { s.freeKnownSlot = true; };

TEST(RowCommandRule, EnablesEachCommandWhereItMayRun) {
    const EnableCase cases[] = {
        // Insert: one record row of an editable page that makes records.
        {"insert on grade points", With(State(kIdInsertRow, DK_PROFILE), kOnRecord), true},
        {"insert, read-only project", With(State(kIdInsertRow, DK_PROFILE, false), kOnRecord), false},
        {"insert, no record row", State(kIdInsertRow, DK_PROFILE), false},
        {"insert, first broken chain", With(State(kIdInsertRow, DK_BREAK_CHAINS), kOnRecord), true},
        {"insert, held broken chains",
         With(With(State(kIdInsertRow, DK_BREAK_CHAINS), kOnRecord), kHeldChains), false},
        {"insert on a measured section, no selection", State(kIdInsertRow, DK_SECTION_MEASURED), true},
        {"insert on a measured section, read-only", State(kIdInsertRow, DK_TUNNEL_MEASURED, false), false},
        {"insert observation without station", With(State(kIdInsertRow, DK_NET_STATIONS), kOnRecord), false},
        {"insert observation at a station", With(State(kIdInsertRow, DK_NET_STATIONS), kStation), true},
        {"insert known point, every slot taken", With(State(kIdInsertRow, DK_NET_KNOWN_POINTS), kOnRecord),
         false},
        {"insert known point, a free slot, no selection", With(State(kIdInsertRow, DK_NET_KNOWN_POINTS), kFreeSlot),
         true},
        {"insert known point, read-only", With(State(kIdInsertRow, DK_NET_KNOWN_POINTS, false), kFreeSlot), false},
        {"insert levelling known point", With(State(kIdInsertRow, DK_LEVEL_KNOWN_POINTS), kOnRecord), false},
        {"insert azimuth", With(State(kIdInsertRow, DK_NET_AZIMUTHS), kOnRecord), false},
        {"insert forward station", With(State(kIdInsertRow, DK_FORWARD), kOnRecord), false},
        {"insert on the result root", With(State(kIdInsertRow, DK_RESULTS), kOnRecord), false},
        // Delete: a record row, an editable page whose records can go.
        {"delete grade points", With(State(kIdDeleteRow, DK_PROFILE), kOnRecord), true},
        {"delete, read-only project", With(State(kIdDeleteRow, DK_PROFILE, false), kOnRecord), false},
        {"delete forward stations, read-only", With(State(kIdDeleteRow, DK_FORWARD, false), kOnRecord), true},
        {"delete section stations, read-only", With(State(kIdDeleteRow, DK_SECTION_QUERY, false), kOnRecord),
         false},
        {"delete subgrade rows", With(State(kIdDeleteRow, DK_SUBGRADE), kOnRecord), true},
        {"delete tunnel sections list", With(State(kIdDeleteRow, DK_TUNNEL_SECTIONS), kOnRecord), false},
        {"delete a result table row", With(State(kIdDeleteRow, DK_CURVE_TABLE), kOnRecord), false},
        {"delete azimuths", With(State(kIdDeleteRow, DK_NET_AZIMUTHS), kOnRecord), true},
        {"delete, held broken chains",
         With(With(State(kIdDeleteRow, DK_BREAK_CHAINS), kOnRecord), kHeldChains), false},
        // Move: a record row with a record row beside it, on a page whose records can swap.
        {"move up grade point", With(With(State(kIdMoveUp, DK_PROFILE), kOnRecord), kAbove), true},
        {"move up the first record", With(With(State(kIdMoveUp, DK_PROFILE), kOnRecord), kBelow), false},
        {"move down the last record", With(With(State(kIdMoveDown, DK_PROFILE), kOnRecord), kAbove), false},
        {"move down a tunnel point", With(With(State(kIdMoveDown, DK_TUNNEL_MEASURED), kOnRecord), kBelow),
         true},
        {"move a cross-section point", With(With(State(kIdMoveDown, DK_SECTION_MEASURED), kOnRecord), kBelow),
         false},
        {"move a change-point row", With(With(State(kIdMoveUp, DK_PLATE_WIDTH), kOnRecord), kAbove), false},
        {"move, read-only", With(With(State(kIdMoveUp, DK_PROFILE, false), kOnRecord), kAbove), false},
        // The side combo.
        {"side on slope data", State(kIdSideCombo, DK_SLOPE_PARAMS, false), true},
        {"side on the lining", State(kIdSideCombo, DK_TUNNEL_LINING), true},
        {"side on grade points", State(kIdSideCombo, DK_PROFILE), false},
        // Clipboard: copying reads, the rest writes.
        {"copy, read-only", With(State(kIdEditCopy, DK_JD_LINE, false), kText), true},
        {"copy, nothing selected", State(kIdEditCopy, DK_JD_LINE), false},
        {"cut, read-only", With(State(kIdEditCut, DK_JD_LINE, false), kText), false},
        {"clear", With(State(kIdClear, DK_JD_LINE), kText), true},
        {"clear empty cells", State(kIdClear, DK_JD_LINE), false},
        {"paste", With(State(kIdEditPaste, DK_JD_LINE), kClipboard), true},
        {"paste, read-only project", With(State(kIdEditPaste, DK_JD_LINE, false), kClipboard), false},
        {"paste, held broken chains",
         With(With(State(kIdEditPaste, DK_BREAK_CHAINS), kClipboard), kHeldChains), false},
        {"paste on a result page", With(State(kIdEditPaste, DK_SUBGRADE), kClipboard), false},
        {"paste, empty clipboard", State(kIdEditPaste, DK_JD_LINE), false},
        // Import.
        {"import control points", State(kIdImportText, DK_CONTROL_POINTS), true},
        {"import, read-only project", State(kIdImportText, DK_PROFILE, false), false},
        {"import, held broken chains", With(State(kIdImportText, DK_BREAK_CHAINS), kHeldChains), false},
        {"import a tunnel record file, read-only", State(kIdImportText, DK_TUNNEL_MEASURED, false), true},
        {"import on cross sections", State(kIdImportText, DK_CROSS_SECTIONS, false), true},
        {"import on the curve table", State(kIdImportText, DK_CURVE_TABLE), false},
        {"import known points: no record from a row", State(kIdImportText, DK_NET_KNOWN_POINTS), false},
        {"import azimuths: no record from a row", State(kIdImportText, DK_NET_AZIMUTHS), false},
        // Mirror: the other side only.
        {"same as left, on the left", State(kIdSameAsLeft, DK_TRANSECT), false},
        {"same as right, on the left", State(kIdSameAsRight, DK_TRANSECT), true},
        {"same as left, on the right",
         With(State(kIdSameAsLeft, DK_TUNNEL_EXCAVATION), [](RowCommandState& s) { s.side = 2; }), true},
        {"same as right, read-only", State(kIdSameAsRight, DK_TRANSECT, false), false},
        {"same as right, grade points", State(kIdSameAsRight, DK_PROFILE), false},
        // Page tools: on their page, with their dialog.
        {"curve split", With(State(kIdCurveSplit, DK_JD_LINE), kDialog), true},
        {"curve split, no dialog", State(kIdCurveSplit, DK_JD_LINE), false},
        {"curve split, read-only", With(State(kIdCurveSplit, DK_JD_LINE, false), kDialog), false},
        {"switchback split, elements", With(State(kIdSwitchbackSplit, DK_ELEMENT_LINE), kDialog), false},
        {"insert elements", With(State(kIdInsertElements, DK_JD_LINE), kDialog), true},
        {"superelevation", With(State(kIdAutoSuperelevation, DK_PLATE_SLOPE), kDialog), true},
        {"superelevation, read-only", With(State(kIdAutoSuperelevation, DK_PLATE_SLOPE, false), kDialog),
         false},
        {"stake list, read-only", With(State(kIdStakeList, DK_FORWARD, false), kDialog), true},
        {"stake list, no dialog", State(kIdStakeList, DK_FORWARD), false},
        {"stake list, inverse page", With(State(kIdStakeList, DK_INVERSE), kDialog), false},
        // CAD import: the plan, the tunnel templates and a measured cross section, where editable.
        {"CAD import, JD page", State(kIdCadImport, DK_JD_LINE), true},
        {"CAD import, element page", State(kIdCadImport, DK_ELEMENT_LINE), true},
        {"CAD import, lining template", State(kIdCadImport, DK_TUNNEL_LINING), true},
        {"CAD import, measured cross section", State(kIdCadImport, DK_SECTION_MEASURED), true},
        {"CAD import, read-only", State(kIdCadImport, DK_JD_LINE, false), false},
        {"CAD import, measured tunnel section", State(kIdCadImport, DK_TUNNEL_MEASURED), false},
        {"CAD import, grade points", State(kIdCadImport, DK_PROFILE), false},
    };
    for (const EnableCase& c : cases)
        EXPECT_EQ(RowCommandEnabled(c.state), c.enabled) << c.name;
}

// ---- Deleting, moving and inserting on filled pages ----

class RowCommandsTest : public PageTest {
protected:
    explicit RowCommandsTest(int method = 1) : PageTest(method) {}

    // Selects rows first to last (all data columns) with the focus on the first.
    void SelectRows(int first, int last) {
        Grid().SetSelectedRange(CCellRange{first, 1, last, Grid().GetColumnCount() - 1});
        Grid().SetFocusCell(first, 1);
    }
    bool Enabled(int command) {
        CCmdUI ui(command);
        return view.OnUpdateCmdUI(ui) && ui.Enabled();
    }
    void Run(int command) {
        ASSERT_TRUE(Enabled(command)) << command;
        view.OnCmdMsg(command);
    }
    std::vector<std::int64_t> RecordIndices() {
        std::vector<std::int64_t> indices;
        for (int row = Grid().GetFixedRowCount(); row < Grid().GetRowCount(); ++row)
            indices.push_back(Grid().GetItemData(row, 0));
        return indices;
    }
    std::vector<double> GradeMiles() {
        std::vector<double> miles;
        for (int i = 0; i < route->GetRecordCount(RK_PROFILE_DATAS); ++i) {
            GRADE_POINT point{};
            route->GetGradePoint(&point, i);
            miles.push_back(point.Mile);
        }
        return miles;
    }
};

class JdRowCommandsTest : public RowCommandsTest {
protected:
    JdRowCommandsTest() : RowCommandsTest(0) {}
    std::vector<std::string> JdNames() {
        std::vector<std::string> names;
        for (int i = 0; i < route->GetRecordCount(RK_JDS); ++i) {
            JD_POINT jd{};
            route->GetJd(&jd, i, false);
            names.emplace_back(jd.Name);
        }
        return names;
    }
};

// Selected rows go with their records; the blank row stays; No keeps everything.
TEST_F(RowCommandsTest, DeletingGradeRowsKeepsTheBlankRow) {
    AddGradePoints(*route);
    Show(DK_PROFILE);
    ASSERT_EQ(Grid().GetRowCount(), 5);
    SelectRows(2, 4); // the last two grade points and the blank row
    messages.Answer(IDNO);
    Run(kIdDeleteRow);
    EXPECT_EQ(GradeMiles(), (std::vector<double>{0.0, 500.0, 1000.0}));
    EXPECT_EQ(Grid().GetRowCount(), 5);

    SelectRows(2, 4);
    messages.Answer(IDYES);
    Run(kIdDeleteRow);
    ASSERT_FALSE(messages.Messages().empty());
    EXPECT_EQ(messages.Messages().back().text, "您是否真的要删除选择的记录?");
    EXPECT_EQ(messages.Messages().back().type, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
    EXPECT_EQ(GradeMiles(), (std::vector<double>{0.0}));
    EXPECT_EQ(RecordIndices(), (std::vector<std::int64_t>{0, -1}));
    EXPECT_EQ(Grid().GetItemText(2, 1), QString());
    EXPECT_TRUE(doc.IsModified());
}

// The element page's blank row shows the line type a new element takes, and stays all the same.
TEST_F(RowCommandsTest, DeletingElementRowsKeepsTheBlankRowWithItsLineType) {
    AddElementLine(*route);
    Show(DK_ELEMENT_LINE);
    ASSERT_EQ(Grid().GetRowCount(), 5);
    ASSERT_FALSE(view.IsRowEmpty(4));
    SelectRows(2, 4); // the last two elements and the blank row
    messages.Answer(IDYES);
    Run(kIdDeleteRow);
    EXPECT_EQ(route->GetRecordCount(RK_SECTIONS), 1);
    EXPECT_EQ(RecordIndices(), (std::vector<std::int64_t>{0, -1}));
}

// Row 1 keeps its computed cells: the next record moves up into it.
TEST_F(JdRowCommandsTest, DeletingTheStartPointMovesTheNextUp) {
    AddJdLine(*route);
    Show(DK_JD_LINE);
    ASSERT_EQ(Grid().GetRowCount(), 5);
    SelectRows(1, 1);
    messages.Answer(IDYES);
    Run(kIdDeleteRow);
    EXPECT_EQ(JdNames(), (std::vector<std::string>{"JD1", "ZD"}));
    EXPECT_EQ(Grid().GetItemText(1, 1), "JD1");
    EXPECT_EQ(Grid().GetItemText(2, 1), "ZD");
    EXPECT_EQ(RecordIndices(), (std::vector<std::int64_t>{0, 1, -1}));
    EXPECT_NE(Grid().GetItemState(1, 4) & GridState::kReadOnly, 0u);
    EXPECT_EQ(Grid().GetItemText(2, 0), "2");

    SelectRows(1, 2);
    messages.Answer(IDYES);
    Run(kIdDeleteRow);
    EXPECT_TRUE(JdNames().empty());
    EXPECT_EQ(RecordIndices(), (std::vector<std::int64_t>{-1}));
}

// A change-point row takes one point per plate; the rows left name the points left, each cell the
// point of its plate with its value.
TEST_F(RowCommandsTest, DeletingAChangePointRowLowersTheOthersIndices) {
    AddPlates(*route);
    AddPlateChanges(*route);
    Show(DK_PLATE_WIDTH);
    ASSERT_EQ(route->ParseChainage(Grid().GetItemText(2, 1).toStdString()), 50.0);
    SelectRows(2, 2);
    messages.Answer(IDYES);
    Run(kIdDeleteRow);
    ASSERT_EQ(route->GetRecordCount(RK_WIDE_PLUS_POINTS), 2);
    CGridCtrl& grid = Grid();
    EXPECT_EQ(grid.GetRowCount(), 4);
    int cells = 0;
    for (int col = 3; col < grid.GetColumnCount(); ++col) {
        if (grid.GetItemText(2, col).isEmpty()) continue;
        ++cells;
        PLATE_CHANGE_POINT point{};
        ASSERT_TRUE(route->GetWidePlusPoint(&point, static_cast<int>(grid.GetItemData(2, col))));
        EXPECT_EQ(point.Mile, 100.0);
        EXPECT_EQ(point.nSection, grid.GetItemData(0, col));
        EXPECT_NEAR(point.value, grid.GetItemText(2, col).toDouble(), 5e-4);
    }
    EXPECT_EQ(cells, 2);
}

// Several piers go: each leaves the drawing by its own number, the later ones first, and the piers
// left keep their entities under their new numbers.
TEST_F(RowCommandsTest, DeletedPiersLeaveTheDrawingEachByItsNumber) {
    AddBridge(*route);
    for (double mile : {185.0, 190.0, 195.0}) {
        BRIDGE_ITEM item{};
        item.Mile = mile;
        route->AddRecord(RK_BRIDGE_ITEMS, item, 0);
    }
    Show(DK_PIER_LAYOUT);
    ASSERT_EQ(Grid().GetRowCount(), 7);
    CGraphGenerator generator;
    doc.SetGraphGenerator(&generator);
    generator.SetCurrentRoute(route);
    doc.m_bDrawing = 1;
    const double miles[] = {150.5, 180.0, 185.0, 190.0, 195.0};
    for (int item = 0; item < 5; ++item) {
        CGraphData::CGraphPoint point;
        point.x = miles[item];
        point.tag = BridgeItemTag(0, item);
        generator.DetailList().AppendPoint(point);
    }
    SelectRows(2, 4); // items 1, 2 and 3
    messages.Answer(IDYES);
    Run(kIdDeleteRow);
    EXPECT_EQ(route->GetRecordCount(RK_BRIDGE_ITEMS, 0), 2);
    std::vector<std::pair<double, int>> left;
    for (const auto& point : generator.DetailList().points)
        left.emplace_back(point->x, point->tag);
    EXPECT_EQ(left, (std::vector<std::pair<double, int>>{{150.5, 0x40000000}, {195.0, 0x40000001}}));
    doc.SetGraphGenerator(nullptr);
}

// A move swaps two grade points and their rows; the first row does not go up, the last record does not
// go down into the blank row.
TEST_F(RowCommandsTest, MovingAGradeRowSwapsTheRecords) {
    AddGradePoints(*route);
    Show(DK_PROFILE);
    Grid().SetFocusCell(3, 2);
    Run(kIdMoveUp);
    GRADE_POINT point{};
    ASSERT_TRUE(route->GetGradePoint(&point, 1));
    EXPECT_EQ(point.Mile, 1000.0);
    EXPECT_EQ(point.Elevation, 105.0);
    EXPECT_EQ(point.Radius, 0.0);
    ASSERT_TRUE(route->GetGradePoint(&point, 2));
    EXPECT_EQ(point.Mile, 500.0);
    EXPECT_EQ(point.Elevation, 110.0);
    EXPECT_EQ(point.Radius, 3000.0);
    EXPECT_EQ(Grid().GetFocusCell().row, 2);
    EXPECT_EQ(Grid().GetItemText(2, 2).trimmed().toDouble(), 105.0);
    EXPECT_EQ(RecordIndices(), (std::vector<std::int64_t>{0, 1, 2, -1}));

    Grid().SetFocusCell(1, 1);
    EXPECT_FALSE(Enabled(kIdMoveUp));
    EXPECT_EQ(view.MoveGridRow(1, -1), 0);
    Grid().SetFocusCell(3, 1);
    EXPECT_FALSE(Enabled(kIdMoveDown));
    EXPECT_EQ(view.MoveGridRow(3, 1), 0);
    EXPECT_EQ(GradeMiles(), (std::vector<double>{0.0, 1000.0, 500.0}));
}

// A plate moved above another takes its change points along: each plate keeps its widths and slopes
// at its change stations.
TEST_F(RowCommandsTest, AMovedPlateKeepsItsChangePoints) {
    AddPlates(*route);
    AddPlateChanges(*route);
    doc.m_nSide = 1;
    Show(DK_TRANSECT);
    Grid().SetFocusCell(2, 2); // "土路肩", plate 1
    Run(kIdMoveUp);
    TRANSECT_PLATE plate{};
    ASSERT_TRUE(route->GetTransect(&plate, 1));
    EXPECT_EQ(plate.Wide, 3.75f); // the carriageway, now plate 1
    struct At {
        double chainage;
        int plate;
        float width;
    };
    for (const At& at : {At{50.0, 1, 3.75f}, At{100.0, 1, 3.5f}, At{50.0, 0, 0.75f}, At{100.0, 0, 0.75f},
                         At{100.0, 2, 4.0f}})
        EXPECT_FLOAT_EQ(route->GetTransectWidthAtChainage(at.chainage, at.plate), at.width)
            << at.chainage << " plate " << at.plate;
    EXPECT_FLOAT_EQ(route->GetTransectSlopeAtChainage(20.0, 1), -2.5f);
    EXPECT_FLOAT_EQ(route->GetTransectSlopeAtChainage(20.0, 0), -4.0f);
}

// A row put in before a grade point makes a zero grade point there; the rows below keep theirs.
TEST_F(RowCommandsTest, InsertingARowMakesARecordBeforeTheSelectedOne) {
    AddGradePoints(*route);
    Show(DK_PROFILE);
    SelectRows(2, 2);
    Run(kIdInsertRow);
    EXPECT_EQ(GradeMiles(), (std::vector<double>{0.0, 0.0, 500.0, 1000.0}));
    EXPECT_EQ(RecordIndices(), (std::vector<std::int64_t>{0, 1, 2, 3, -1}));
    EXPECT_EQ(route->ParseChainage(Grid().GetItemText(3, 1).toStdString()), 500.0);
    EXPECT_EQ(Grid().GetFocusCell().row, 2);
}

// The update handlers answer for every command of the rule: paste on a read-only project is refused
// whatever the clipboard holds.
TEST_F(RowCommandsTest, UpdateHandlersFollowTheRule) {
    const ClipboardHandler previous = InstallClipboardHandler(MemoryClipboard());
    SetClipboardText(QStringLiteral("JD9\t1\t2\r\n"));
    AddJdLine(*route);
    route->alignmentMethod = 0;
    Show(DK_JD_LINE);
    for (int id :
         {kIdInsertRow, kIdDeleteRow, kIdMoveUp, kIdMoveDown, kIdClear, kIdEditCut, kIdEditCopy, kIdEditPaste,
          kIdImportText, kIdSameAsLeft, kIdSameAsRight, kIdCurveSplit, kIdSwitchbackSplit, kIdInsertElements,
          kIdAutoSuperelevation, kIdStakeList, kIdCadImport, kIdSideCombo}) {
        CCmdUI ui(id);
        EXPECT_TRUE(view.OnUpdateCmdUI(ui)) << id;
    }
    EXPECT_TRUE(Enabled(kIdEditPaste));
    // The toolbar's buttons follow.
    auto button = [&](int id) {
        for (QAction* action : view.DataToolBar()->actions())
            if (action->data().toInt() == id) return action->isEnabled();
        return false;
    };
    SelectRows(2, 2);
    view.UpdateToolBarStates();
    EXPECT_TRUE(button(kIdInsertRow));
    EXPECT_TRUE(button(kIdMoveUp));
    EXPECT_TRUE(button(kIdCadImport));
    doc.m_bEditable = 0;
    EXPECT_FALSE(Enabled(kIdEditPaste));
    view.UpdateToolBarStates();
    EXPECT_FALSE(button(kIdInsertRow));
    EXPECT_FALSE(button(kIdCadImport));
    InstallClipboardHandler(previous);

    // The broken chains held after a declined question take no import, the first one does.
    doc.m_bEditable = 1;
    AddBreakChains(*route);
    doc.m_nCurrentRecord = 1;
    Show(DK_BREAK_CHAINS);
    EXPECT_FALSE(Enabled(kIdImportText));
    doc.m_nCurrentRecord = 0;
    EXPECT_TRUE(Enabled(kIdImportText));
}

// ---- Records of the survey and record-file pages, rows built by hand ----

class SurveyRowsTest : public RowCommandsTest {
protected:
    // The grid of a page as its filler lays it: the header rows, `columns` columns.
    void Lay(int page, int columns, int fixedRows = 1) {
        doc.m_nDataKind = page;
        Grid().DeleteAllItems();
        Grid().SetFixedRowCount(fixedRows);
        Grid().SetFixedColumnCount(IsInputPage(page) ? 1 : 0);
        ASSERT_EQ(view.SetGridSize(fixedRows, columns), 1);
    }
    // A cross section at 0 with points (name, offset, elevation), shown as the page shows it: the
    // information row, then a row per point with its name in the fixed column.
    void CrossSection(const std::vector<std::tuple<const char*, double, double>>& points) {
        MEASURED_SECTION section;
        for (const auto& [name, offset, z] : points) {
            MEASURED_POINT point;
            std::strcpy(point.name, name);
            point.offset = offset;
            point.Z = z;
            section.points.push_back(point);
        }
        doc.m_sectionFile.AddSection(section);
        doc.m_nCurrentRecord = 0;
        Lay(DK_SECTION_MEASURED, 9);
        view.InsertGridRow(-1);
        for (std::size_t j = 0; j < points.size(); ++j) {
            const int row = view.InsertGridRow(-1);
            Grid().SetItemText(row, 0, std::get<0>(points[j]));
            Grid().SetItemText(row, 1, FormatQ("%8.3f", std::get<1>(points[j])));
            Grid().SetItemText(row, 2, FormatQ("%8.3f", std::get<2>(points[j])));
            Grid().SetItemData(row, 0, static_cast<std::int64_t>(j));
        }
    }
    MEASURED_SECTION& Section() { return doc.m_sectionFile.Sections()[0]; }
    // A row showing record `record`, its column 1 "r<record>".
    void RecordRowText(int row, int record) {
        Grid().SetItemText(row, 1, QString::fromStdString("r" + std::to_string(record)));
        Grid().SetItemData(row, 0, record);
    }
};

// A deleted point takes its row; the points below keep their names, also at their next edit, and the
// centre ground elevation is that of the points left, in its own cell.
TEST_F(SurveyRowsTest, DeletedCrossSectionPointKeepsTheOthersNames) {
    // Under the centre line: between B (-5, 103) and C (10, 106) 104; without B, between A and C 103.
    CrossSection({{"A", -10.0, 100.0}, {"B", -5.0, 103.0}, {"C", 10.0, 106.0}});
    SelectRows(3, 3);
    messages.Answer(IDYES);
    Run(kIdDeleteRow);
    ASSERT_EQ(Section().points.size(), 2u);
    EXPECT_STREQ(Section().points[1].name, "C");
    EXPECT_EQ(Grid().GetItemText(3, 0), "C");
    EXPECT_EQ(Grid().GetItemData(3, 0), 1);
    EXPECT_NEAR(Section().centerGroundElevation, 103.0, 1e-9);
    EXPECT_EQ(Grid().GetItemText(1, 5), FormatQ("%7.3f", 103.0));
    EXPECT_EQ(Grid().GetItemText(3, 6), FormatQ("%8.3f", 3.0));

    Grid().SetItemText(3, 2, FormatQ("%8.3f", 107.0));
    view.OnEndEdit(3, 2);
    EXPECT_STREQ(Section().points[1].name, "C");
    EXPECT_EQ(Section().points[1].Z, 107.0);

    // The information row is no point.
    SelectRows(1, 1);
    EXPECT_FALSE(Enabled(kIdDeleteRow));
    EXPECT_EQ(view.DeleteRowRecord(1), 0);
}

// Lines pasted past the last point of a measured section each become a point with its row: the
// survey pages end with a record, not a blank row.
TEST_F(SurveyRowsTest, LinesPastedPastTheLastPointBecomePoints) {
    ScopedMemoryClipboard clipboard;
    CrossSection({{"A", -10.0, 100.0}, {"B", -5.0, 103.0}});
    SetClipboardText(QStringLiteral("1\t101\r\n2\t102\r\n3\t103\r\n"));
    Grid().SetFocusCell(3, 1); // B
    messages.Answer(IDYES);
    view.OnEditPaste();
    const struct {
        const char* name;
        double offset, z;
    } expected[] = {{"A", -10.0, 100.0}, {"B", 1.0, 101.0}, {"2", 2.0, 102.0}, {"3", 3.0, 103.0}};
    ASSERT_EQ(Section().points.size(), std::size(expected));
    for (std::size_t j = 0; j < std::size(expected); ++j) {
        const MEASURED_POINT& point = Section().points[j];
        EXPECT_STREQ(point.name, expected[j].name);
        EXPECT_EQ(point.offset, expected[j].offset) << j;
        EXPECT_EQ(point.Z, expected[j].z) << j;
    }
    EXPECT_EQ(RecordIndices(), (std::vector<std::int64_t>{-1, 0, 1, 2, 3}));
}

// A point put in before the selected one is measured nowhere yet: it lies on the centre line at the
// design elevation, under the name of the point count; the points after it keep rows and names.
TEST_F(SurveyRowsTest, InsertedCrossSectionPointLiesOnTheCentreLine) {
    CrossSection({{"A", -10.0, 100.0}, {"B", -5.0, 103.0}, {"C", 10.0, 106.0}});
    SelectRows(3, 3);
    Run(kIdInsertRow);
    ASSERT_EQ(Section().points.size(), 4u);
    const MEASURED_POINT& point = Section().points[1];
    EXPECT_STREQ(point.name, "3");
    double design = -1.0;
    route->ComputeDesignElevation(0.0, 0.0, &design, 0);
    EXPECT_EQ(point.offset, 0.0);
    EXPECT_NEAR(point.Z, design, 5e-4);
    EXPECT_EQ(Grid().GetItemText(3, 0), "3");
    EXPECT_EQ(RecordIndices(), (std::vector<std::int64_t>{-1, 0, 1, 2, 3}));
    EXPECT_EQ(Grid().GetItemText(4, 0), "B");
    EXPECT_EQ(Grid().GetItemText(5, 0), "C");
    EXPECT_STREQ(Section().points[3].name, "C");

    // With the information row selected the point goes to the end.
    SelectRows(1, 1);
    Run(kIdInsertRow);
    ASSERT_EQ(Section().points.size(), 5u);
    EXPECT_STREQ(Section().points[4].name, "4");
    EXPECT_EQ(Grid().GetItemText(6, 0), "4");
    EXPECT_EQ(Grid().GetItemData(6, 0), 4);
}

// A moved tunnel point takes its name along: each name stays with its values.
TEST_F(SurveyRowsTest, MovedTunnelPointKeepsItsName) {
    TUNNEL_MEASURED_SECTION section;
    for (const char* name : {"T1", "T2", "T3"}) {
        TUNNEL_MEASURED_POINT point;
        std::strcpy(point.name, name);
        point.sectionHeight = name[1] - '0';
        point.sectionOffset = -point.sectionHeight;
        point.Z = 100.0 + point.sectionHeight;
        section.points.push_back(point);
    }
    doc.m_tunnelSectionFile.AddSection(section);
    doc.m_nCurrentRecord = 0;
    Lay(DK_TUNNEL_MEASURED, 11);
    view.InsertGridRow(-1);
    for (int j = 0; j < 3; ++j) {
        const TUNNEL_MEASURED_POINT& point = doc.m_tunnelSectionFile.Sections()[0].points[j];
        const int row = view.InsertGridRow(-1);
        Grid().SetItemText(row, 0, point.name);
        Grid().SetItemText(row, 1, FormatQ("%8.3f", point.sectionHeight));
        Grid().SetItemText(row, 2, FormatQ("%8.3f", point.sectionOffset));
        Grid().SetItemText(row, 5, FormatQ("%8.3f", point.Z));
        Grid().SetItemData(row, 0, j);
    }
    Grid().SetFocusCell(2, 1); // T1 stays first: the information row is no point
    EXPECT_FALSE(Enabled(kIdMoveUp));
    EXPECT_EQ(view.MoveGridRow(2, -1), 0);
    Grid().SetFocusCell(3, 1); // T2
    Run(kIdMoveUp);
    const auto& points = doc.m_tunnelSectionFile.Sections()[0].points;
    const char* order[] = {"T2", "T1", "T3"};
    for (int j = 0; j < 3; ++j) {
        const TUNNEL_MEASURED_POINT& point = points[static_cast<std::size_t>(j)];
        EXPECT_STREQ(point.name, order[j]);
        const double number = point.name[1] - '0';
        EXPECT_EQ(point.sectionHeight, number) << order[j];
        EXPECT_EQ(point.Z, 100.0 + number) << order[j];
        EXPECT_EQ(Grid().GetItemText(j + 2, 0), order[j]);
        EXPECT_EQ(Grid().GetItemText(j + 2, 5), FormatQ("%8.3f", 100.0 + number));
    }
}

// The known points, observations and azimuths of the networks: a row goes with its record, a record
// the network refuses keeps its row.
TEST_F(SurveyRowsTest, NetworkRowsGoWithTheirRecords) {
    for (const char* name : {"K1", "K2", "K3"})
        doc.m_planeNet.AddRecord(Point(name, 1.0, 2.0, 3.0), -1);
    Lay(DK_NET_KNOWN_POINTS, 6);
    for (int j = 0; j < 3; ++j) {
        const int row = view.InsertGridRow(-1);
        RecordRowText(row, j);
    }
    ASSERT_EQ(view.DeleteRowRecord(1), 1); // row 1 is a record like any other
    EXPECT_EQ(doc.m_planeNet.GetRecordCount(), 2);
    EXPECT_EQ(RecordIndices(), (std::vector<std::int64_t>{0, 1}));
    EXPECT_EQ(Grid().GetItemText(1, 1), "r1");
    Grid().SetItemData(2, 0, 9);
    EXPECT_EQ(view.DeleteRowRecord(2), 0);
    EXPECT_EQ(Grid().GetRowCount(), 3);

    NET_STATION station{};
    std::strcpy(station.Name, "S1");
    doc.m_planeNet.AddStation(station);
    doc.m_planeNet.SetCurrentStation(0);
    Lay(DK_NET_STATIONS, 6);
    ASSERT_EQ(view.AddPageRecord(-1), 1);
    ASSERT_EQ(view.AddPageRecord(-1), 2);
    EXPECT_EQ(doc.m_planeNet.GetObservationCount(0), 2);
    EXPECT_EQ(Grid().GetItemText(2, 1), "S1");
    ASSERT_EQ(view.DeleteRowRecord(1), 1);
    EXPECT_EQ(doc.m_planeNet.GetObservationCount(0), 1);
    EXPECT_EQ(RecordIndices(), (std::vector<std::int64_t>{0}));

    doc.m_planeNet.AzimuthList().resize(2);
    Lay(DK_NET_AZIMUTHS, 4);
    for (int j = 0; j < 2; ++j)
        RecordRowText(view.InsertGridRow(-1), j);
    ASSERT_EQ(view.DeleteRowRecord(2), 1);
    EXPECT_EQ(doc.m_planeNet.AzimuthList().size(), 1u);
    Grid().SetItemData(1, 0, 5);
    EXPECT_EQ(view.DeleteRowRecord(1), 0);
    EXPECT_EQ(Grid().GetRowCount(), 2);
}

// The subgrade page: a station's row shows a record per plate; they go together and the rows below
// point that many records lower.
TEST_F(SurveyRowsTest, SubgradeRowTakesOneRecordPerPlate) {
    // A header, two plate records, then three stations of two records each.
    for (int i = 0; i < 9; ++i)
        doc.m_recordFile.AddRecord(Point(("r" + std::to_string(i)).c_str(), i, 0.0, 0.0), -1);
    Lay(DK_SUBGRADE, 8, 3);
    for (int station = 0; station < 3; ++station)
        RecordRowText(view.InsertGridRow(-1), 3 + 2 * station);
    SelectRows(4, 4);
    messages.Answer(IDYES);
    Run(kIdDeleteRow);
    std::vector<std::string> names;
    for (int i = 0; i < doc.m_recordFile.GetRecordCount(); ++i) {
        COORDINATE record{};
        doc.m_recordFile.GetRecord(&record, i);
        names.emplace_back(record.Name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"r0", "r1", "r2", "r3", "r4", "r7", "r8"}));
    EXPECT_EQ(RecordIndices(), (std::vector<std::int64_t>{3, 5}));
    EXPECT_EQ(Grid().GetItemText(4, 1), "r7");
}

} // namespace
} // namespace ondrava::test
