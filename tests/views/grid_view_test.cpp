// The data grid view's own parts: the row factory's cell kinds per page, page dispatch, the
// selection's drawing requests and the one blank row, the type-dependent cells and the context menu.

#include "tests/views/grid_view_fixture.h"
#include "tests/support/memory_clipboard.h"

#include "platform/number_text.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QStringList>
#include <QTest>

#include <vector>

namespace ondrava::test {
namespace {

QString CellHintText(int kind, int row, int col) {
    return COndravaPcView::CellHintText(kind, row, col, QString());
}

constexpr QRgb kGrey = COndravaPcView::kComputedColour;
constexpr QRgb kMeasured = COndravaPcView::kMeasuredColour;
constexpr QRgb kNone = 0;

bool ReadOnly(const CGridCtrl& grid, int row, int col) {
    return (grid.GetItemState(row, col) & GridState::kReadOnly) != 0;
}

QRgb Colour(const CGridCtrl& grid, int row, int col) {
    const QColor colour = grid.GetItemBkColour(row, col);
    return colour.isValid() ? colour.rgb() : kNone;
}

using RowFactoryTest = GridViewTest;

// (page, row, column) -> read-only, background, option list and style of a new row's cell.
TEST_F(RowFactoryTest, CellKindsByPageRowAndColumn) {
    doc.m_pointNames = QStringList{"A", "B"};
    struct Case {
        int kind;
        int row;
        int col;
        bool readOnly;
        QRgb colour;
        const QStringList* list;
        int style;
    };
    const COndravaPcView& v = view;
    constexpr int L = CGridCellCombo::kListOnly;
    constexpr int F = CGridCellCombo::kFreeText;
    const std::vector<Case> cases = {
        {DK_BREAK_CHAINS, 1, 3, true, kNone, nullptr, 0},
        {DK_BREAK_CHAINS, 2, 2, false, kNone, nullptr, 0},
        {DK_JD_LINE, 1, 4, true, kGrey, nullptr, 0},
        {DK_JD_LINE, 1, 8, true, kGrey, nullptr, 0},
        {DK_JD_LINE, 1, 3, false, kNone, nullptr, 0},
        {DK_JD_LINE, 2, 4, false, kNone, nullptr, 0},
        {DK_ELEMENT_LINE, 1, 3, true, kGrey, nullptr, 0},
        {DK_ELEMENT_LINE, 2, 3, false, kNone, nullptr, 0},
        {DK_ELEMENT_LINE, 2, 2, true, kGrey, nullptr, 0}, // end chainage computed (lengths typed)
        {DK_ELEMENT_LINE, 2, 1, false, kNone, nullptr, 0},
        {DK_ELEMENT_LINE, 2, 5, false, kNone, &v.m_listElementTypes, L},
        {DK_ELEMENT_LINE, 2, 6, true, kGrey, nullptr, 0},
        {DK_ELEMENT_LINE, 2, 11, true, kGrey, nullptr, 0},
        {DK_PROFILE, 1, 3, true, kGrey, nullptr, 0},
        {DK_PROFILE, 2, 3, false, kNone, nullptr, 0},
        {DK_TRANSECT, 1, 1, false, kNone, &v.m_listPlateTypes, F},
        {DK_TRANSECT, 1, 5, true, kGrey, nullptr, 0},
        {DK_TRANSECT, 2, 5, false, kNone, nullptr, 0},
        {DK_TRANSECT, 2, 6, false, kNone, &v.m_listYesNo, L},
        {DK_TUNNEL_PRIMARY, 2, 5, true, kGrey, nullptr, 0},
        {DK_TUNNEL_PRIMARY, 2, 4, false, kNone, nullptr, 0},
        {DK_TUNNEL_TEMPLATES_FIXED, 1, 2, false, kNone, &v.m_listExcavationTemplates, L},
        {DK_TUNNEL_TEMPLATES_FIXED, 1, 4, false, kNone, &v.m_listLiningTemplates, L},
        {DK_TUNNEL_TEMPLATES, 1, 2, false, kNone, &v.m_listChangeForms, L},
        {DK_TUNNEL_TEMPLATES, 1, 3, false, kNone, &v.m_listExcavationTemplates, L},
        {DK_TUNNEL_TEMPLATES, 1, 4, false, kNone, &v.m_listPrimaryTemplates, L},
        {DK_TUNNEL_TEMPLATES, 1, 5, false, kNone, &v.m_listLiningTemplates, L},
        {DK_TUNNEL_OFFSET, 1, 2, false, kNone, &v.m_listChangeForms, L},
        {DK_SLOPE_PARAMS, 1, 2, false, kNone, &v.m_listChangeForms, L},
        {DK_SLOPE_PARAMS, 1, 3, false, kNone, &v.m_listFillTemplates, L},
        {DK_SLOPE_PARAMS, 1, 4, false, kNone, &v.m_listCutTemplates, L},
        {DK_SLOPE_TEMPLATE, 1, 1, false, kNone, &v.m_listSlopeStepTypes, L},
        {DK_PIER_LAYOUT, 1, 5, false, kNone, &v.m_listPierTemplates, L},
        {DK_PIER_LAYOUT, 1, 6, false, kNone, &v.m_listPierOffsetOrders, L},
        {DK_PIER_TEMPLATES, 1, 2, false, kNone, &v.m_listPierPointTypes, L},
        {DK_CONSTRUCTS, 1, 2, false, kNone, &v.m_listConstructTypes, L},
        {DK_CONSTRUCTS, 1, 3, false, kNone, &v.m_listConstructMakes, L},
        {DK_FORWARD, 1, 2, false, kNone, nullptr, 0},
        {DK_FORWARD, 1, 3, true, kNone, nullptr, 0},
        {DK_FORWARD, 1, 9, true, kNone, nullptr, 0},
        {DK_INVERSE, 1, 4, false, kNone, nullptr, 0},
        {DK_INVERSE, 1, 5, true, kNone, nullptr, 0},
        {DK_INVERSE, 1, 11, true, kNone, nullptr, 0},
        {DK_SECTION_QUERY, 1, 2, true, kGrey, nullptr, 0},
        {DK_NET_STATIONS, 1, 1, false, kNone, &doc.m_pointNames, F},
        {DK_NET_AZIMUTHS, 1, 2, false, kNone, &doc.m_pointNames, L},
        {DK_SECTION_MEASURED, 1, 1, true, kMeasured, nullptr, 0},
        {DK_SECTION_MEASURED, 2, 2, false, kNone, nullptr, 0},
        {DK_SECTION_MEASURED, 2, 3, true, kMeasured, nullptr, 0},
        {DK_TUNNEL_MEASURED, 2, 7, true, kMeasured, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.kind << " cell (" << c.row << ", " << c.col << ")");
        Page(c.kind, 12);
        Rows(3);
        EXPECT_EQ(ReadOnly(grid, c.row, c.col), c.readOnly);
        EXPECT_EQ(Colour(grid, c.row, c.col), c.colour);
        const CGridCellCombo* combo = grid.GetCellCombo(c.row, c.col);
        EXPECT_EQ(combo != nullptr ? combo->options : nullptr, c.list);
        if (c.list != nullptr && combo != nullptr) {
            EXPECT_EQ(combo->style, c.style);
        }
        EXPECT_EQ(grid.GetItemData(c.row, c.col), -1);
    }
}

TEST_F(RowFactoryTest, PlateChangeRowsOfBothPagesOfferTheirTransitions) {
    Page(DK_PLATE_WIDTH, 6, 2);
    int row = Rows(1);
    ASSERT_NE(grid.GetCellCombo(row, 2), nullptr);
    EXPECT_EQ(grid.GetCellCombo(row, 2)->options, &view.m_listWidthTransitions);
    EXPECT_EQ(grid.GetItemText(row, 0), "1"); // numbered below the two fixed rows
    Page(DK_PLATE_SLOPE, 6, 2);
    row = Rows(1);
    EXPECT_EQ(grid.GetCellCombo(row, 2)->options, &view.m_listSlopeTransitions);
    EXPECT_EQ(view.m_listSlopeTransitions, (QStringList{"线性过渡", "三次抛物线过渡"}));
}

TEST_F(RowFactoryTest, ElementRowStartsAsAStraightAndFollowsTheInputMode) {
    doc.m_bElementPageOption = 0; // end chainages typed, lengths computed
    Page(DK_ELEMENT_LINE, 12);
    Rows(2);
    EXPECT_EQ(grid.GetItemText(2, 5), "直线");
    EXPECT_TRUE(ReadOnly(grid, 2, 1));
    EXPECT_FALSE(ReadOnly(grid, 2, 2));
}

// A row put in before the start row takes over its computed cells; the old start row is an ordinary
// row again. Row numbers follow.
TEST_F(RowFactoryTest, NewStartRowOfTheJdPageFreesTheOldOne) {
    Page(DK_JD_LINE, 11);
    Rows(2);
    ASSERT_EQ(view.InsertGridRow(1), 1);
    for (int col = 4; col <= 8; ++col) {
        EXPECT_TRUE(ReadOnly(grid, 1, col));
        EXPECT_FALSE(ReadOnly(grid, 2, col)) << col;
        EXPECT_EQ(Colour(grid, 2, col), kNone);
    }
    EXPECT_EQ(grid.GetItemText(1, 0), "1");
    EXPECT_EQ(grid.GetItemText(2, 0), "2");
    EXPECT_EQ(grid.GetItemText(3, 0), "3");
}

TEST_F(RowFactoryTest, ReadOnlyDocumentAndResultPagesMakeEveryCellReadOnly) {
    for (int kind : {int(DK_BREAK_CHAINS), int(DK_ELEMENT_LINE), int(DK_CONSTRUCTS), int(DK_FORWARD)}) {
        doc.m_bEditable = 0;
        Page(kind, 8);
        const int row = Rows(2);
        for (int col = 1; col < 8; ++col)
            EXPECT_TRUE(ReadOnly(grid, row, col)) << kind << " " << col;
    }
    doc.m_bEditable = 1;
    Page(DK_CURVE_TABLE, 5);
    const int row = Rows(1);
    for (int col = 0; col < 5; ++col)
        EXPECT_TRUE(ReadOnly(grid, row, col)) << col;
}

// The measured-section pages keep their point names in the fixed column; a new row must not rename
// the points below it.
TEST_F(RowFactoryTest, MeasuredPagesKeepTheNamesBelowANewRow) {
    for (int kind : {int(DK_SECTION_MEASURED), int(DK_TUNNEL_MEASURED)}) {
        Page(kind, 8);
        Rows(4);
        const QStringList names = {"C", "P1", "P2", "P3"};
        for (int i = 0; i < 4; ++i)
            grid.SetItemText(1 + i, 0, names[i]);
        ASSERT_EQ(view.InsertGridRow(2), 2);
        EXPECT_EQ(grid.GetItemText(1, 0), "C");
        EXPECT_EQ(grid.GetItemText(2, 0), "2");
        EXPECT_EQ(grid.GetItemText(3, 0), "P1");
        EXPECT_EQ(grid.GetItemText(5, 0), "P3");
    }
}

TEST_F(RowFactoryTest, GridSizeWidthsAndEmptyRows) {
    Page(DK_ELEMENT_LINE, 5);
    EXPECT_EQ(grid.GetRowCount(), 1);
    EXPECT_EQ(grid.GetColumnWidth(0), 30);
    EXPECT_EQ(grid.GetColumnWidth(4), 80);
    Rows(2);
    // The start row's end chainage is computed from the route, not typed: it does not count.
    grid.SetItemText(1, 2, QStringLiteral("100.000"));
    EXPECT_EQ(view.IsRowEmpty(1), 1);
    grid.SetItemText(2, 2, QStringLiteral("100.000"));
    EXPECT_EQ(view.IsRowEmpty(2), 0);
    grid.SetItemText(2, 2, QString());
    grid.SetItemText(2, 5, QString());
    EXPECT_EQ(view.IsRowEmpty(2), 1);
}

using PageDispatchTest = GridViewTest;

TEST_F(PageDispatchTest, ThePlanPageFollowsTheRoutesMethod) {
    route->alignmentMethod = 1;
    doc.m_nDataKind = DK_JD_LINE;
    view.OnUpdate(nullptr, 0);
    EXPECT_EQ(doc.m_nDataKind, DK_ELEMENT_LINE);
    route->alignmentMethod = 0;
    view.OnUpdate(nullptr, 0);
    EXPECT_EQ(doc.m_nDataKind, DK_JD_LINE);
}

TEST_F(PageDispatchTest, NothingWithoutACurrentRoute) {
    doc.m_project.currentRoute = 5;
    doc.m_nDataKind = DK_JD_LINE;
    route->alignmentMethod = 1;
    grid.SetRowCount(3);
    view.OnUpdate(nullptr, 0);
    EXPECT_EQ(doc.m_nDataKind, DK_JD_LINE);
    EXPECT_EQ(grid.GetRowCount(), 3);
}

TEST_F(PageDispatchTest, FixedColumnSideComboAndHintStripByPage) {
    view.resize(600, 400);
    struct Case {
        int kind;
        int fixedColumns;
        bool sideCombo;
        int gridBottomGap;
    };
    const Case cases[] = {
        {DK_SLOPE_PARAMS, 1, true, 20}, {DK_TRANSECT, 1, true, 20}, {DK_TUNNEL_LINING, 1, true, 20},
        {DK_PROFILE, 1, false, 20},     {DK_RESULTS, 1, false, 20}, {DK_SUBGRADE, 0, false, 0},
        {DK_CURVE_TABLE, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        doc.m_nDataKind = c.kind;
        view.OnUpdate(nullptr, 0);
        EXPECT_EQ(grid.GetFixedColumnCount(), c.fixedColumns);
        CCmdUI ui(ondrava::kIdSideCombo);
        ASSERT_TRUE(view.OnUpdateCmdUI(ui));
        EXPECT_EQ(ui.Enabled(), c.sideCombo);
        EXPECT_EQ(view.SideCombo()->isEnabled(), c.sideCombo);
        EXPECT_EQ(view.height() - grid.geometry().bottom() - 1, c.gridBottomGap);
        EXPECT_TRUE(view.HintText().isEmpty());
    }
}

TEST_F(PageDispatchTest, SideComboSetsTheSide) {
    doc.m_nDataKind = DK_SLOPE_PARAMS;
    view.SideCombo()->setCurrentIndex(1);
    view.OnSideChanged();
    EXPECT_EQ(doc.m_nSide, 2);
    view.SideCombo()->setCurrentIndex(0);
    view.OnSideChanged();
    EXPECT_EQ(doc.m_nSide, 1);
}

TEST_F(PageDispatchTest, CommandsWithoutASelectionAreGreyAndCommand32925DoesNothing) {
    for (int id :
         {ondrava::kIdInsertRow, ondrava::kIdDeleteRow, ondrava::kIdEditPaste, ondrava::kIdCadImport}) {
        CCmdUI ui(id);
        EXPECT_TRUE(view.OnUpdateCmdUI(ui)) << id;
        EXPECT_FALSE(ui.Enabled()) << id;
    }
    EXPECT_TRUE(view.OnCmdMsg(ondrava::kIdNothing));
}

using SelectionTest = GridViewTest;

// Selected rows give the drawing its station; the route's start chainage is not theirs to change,
// so an element edit after them leaves the route where it starts.
TEST_F(SelectionTest, StationsOfSelectedRowsGoToTheSectionStationOnly) {
    route->alignmentMethod = 1;
    doc.m_dStartChainage = 500.0;
    ROAD_ELEMENT straight{};
    straight.Mile = 500.0;
    straight.Length = 100.0;
    ROAD_ELEMENT arc = straight;
    arc.Mile = 600.0;
    arc.StartRadius = arc.EndRadius = 300.0;
    route->AddRecord(RK_SECTIONS, straight);
    route->AddRecord(RK_SECTIONS, arc);
    route->RecomputeElementStarts(0.001, 0);
    struct Case {
        int kind;
        int fixedRows;
        int row;
        const char* text;
        double station;
    };
    const Case cases[] = {
        {DK_SLOPE_PARAMS, 1, 1, "1234.5", 1234.5},    {DK_TUNNEL_TEMPLATES_FIXED, 1, 2, "77.25", 77.25},
        {DK_TUNNEL_TEMPLATES, 1, 1, "800", 800.0},    {DK_TUNNEL_OFFSET, 1, 1, "810.5", 810.5},
        {DK_SECTION_QUERY, 1, 2, "905.125", 905.125}, {DK_PLATE_WIDTH, 2, 2, "1300", 1300.0},
        {DK_PLATE_SLOPE, 2, 3, "1400.5", 1400.5},     {DK_FORWARD, 1, 1, "650", 650.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Page(c.kind, 6, c.fixedRows);
        Rows(3);
        RecordRow(c.row, 7, QString::fromUtf8(c.text));
        view.OnSelChanged(c.row, 1);
        EXPECT_EQ(doc.m_dSectionStation, c.station);
        EXPECT_EQ(doc.m_dStartChainage, 500.0);
    }
    EXPECT_EQ(doc.m_nCurrentRecord, 7); // from the section-query page
    // The start row of the plate pages and an empty row have no station.
    Page(DK_PLATE_WIDTH, 6, 2);
    Rows(2);
    view.OnSelChanged(2, 1);
    EXPECT_EQ(doc.m_dSectionStation, -1e9);
    EXPECT_EQ(doc.m_dStartChainage, 500.0);

    doc.m_nDataKind = DK_ELEMENT_LINE;
    view.OnUpdate(nullptr, 0);
    ASSERT_TRUE(grid.IsCellEditable(2, 6));
    ASSERT_TRUE(grid.SetItemTextValidated(2, 6, QStringLiteral("250")));
    ROAD_ELEMENT first{}, second{};
    ASSERT_TRUE(route->GetElement(&first, 0));
    ASSERT_TRUE(route->GetElement(&second, 1));
    EXPECT_EQ(+second.StartRadius, 250.0);
    EXPECT_EQ(+first.Mile, 500.0);
}

TEST_F(SelectionTest, RecordRowsSetTheLocateBox) {
    doc.m_nAspectRatio = 10;
    // The profile page: grade point 0 at chainage 250, elevation 12.5: centred at (125, 250).
    route->AddRecord(RK_PROFILE_DATAS, GRADE_POINT{250.0, 12.5, 0.0});
    Page(DK_PROFILE, 4);
    Rows(2);
    view.OnSelChanged(1, 1);
    EXPECT_EQ(doc.m_nLocateMode, 3);
    EXPECT_EQ(doc.m_locateBox[0], 125.0);
    EXPECT_EQ(doc.m_locateBox[1], 250.0);

    // The element page: a straight north from (100, 200), 100 long: its box (100..200, 200..200) widened
    // by 20.
    route->alignmentMethod = 1;
    ROAD_ELEMENT element{};
    element.N = 100.0;
    element.E = 200.0;
    element.Length = 100.0;
    route->AddRecord(RK_SECTIONS, element);
    Page(DK_ELEMENT_LINE, 12);
    Rows(2);
    view.OnSelChanged(1, 1);
    EXPECT_EQ(doc.m_nLocateMode, 2);
    EXPECT_NEAR(doc.m_locateBox[0], 80.0, 1e-9);
    EXPECT_NEAR(doc.m_locateBox[1], 180.0, 1e-9);
    EXPECT_NEAR(doc.m_locateBox[2], 220.0, 1e-9);
    EXPECT_NEAR(doc.m_locateBox[3], 220.0, 1e-9);

    // The control points page: the control point of the row.
    doc.m_controlPointSet.AddPoint(Point("K1", 3000.5, 4000.25, 1.0));
    Page(DK_CONTROL_POINTS, 6);
    Rows(2);
    view.OnSelChanged(1, 2);
    EXPECT_EQ(doc.m_nLocateMode, 3);
    EXPECT_EQ(doc.m_locateBox[0], 3000.5);
    EXPECT_EQ(doc.m_locateBox[1], 4000.25);
    // The blank row locates nothing.
    view.OnSelChanged(2, 2);
    EXPECT_EQ(doc.m_nLocateMode, 0);
}

// A blank row under a blank row goes; an emptied row that still shows a record stays above the
// blank row, so that the next typing does not append a second record beside the emptied one.
TEST_F(SelectionTest, OneBlankRowEndsThePage) {
    Page(DK_JD_LINE, 11);
    Rows(3);
    RecordRow(1, 0);
    grid.SetItemData(2, 0, 1); // emptied, its record kept
    view.OnSelChanged(3, 1);
    EXPECT_EQ(grid.GetRowCount(), 4);

    grid.SetItemData(2, 0, -1); // a blank row without a record
    view.OnSelChanged(3, 1);
    EXPECT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.GetFocusCell(), (CCellID{2, 1}));
}

using EndEditTest = GridViewTest;

// The change points are kept sorted and the rows keep their indices: a change of the points lays the
// page out again with the focus on the edited station; a station typed alone changes nothing and
// its row stays as typed.
TEST_F(EndEditTest, PlateChangeEditsRefillThePageAroundTheEditedStation) {
    TRANSECT_PLATE plate{};
    plate.Direction = 2;
    plate.Wide = 3.5f;
    plate.Slope = -2.0f;
    route->AddRecord(RK_TRANSECTS, plate);
    route->AddRecord(RK_TRANSECTS, plate);
    route->AddRecord(RK_SUPER_ELE_POINTS, PLATE_CHANGE_POINT{100.0, 0, 0, -2.5f});
    route->AddRecord(RK_SUPER_ELE_POINTS, PLATE_CHANGE_POINT{200.0, 1, 0, -4.0f});
    doc.m_nDataKind = DK_PLATE_SLOPE;
    view.OnUpdate(nullptr, 0);
    ASSERT_EQ(grid.GetRowCount(), 5); // header, standard row, 100, 200, blank
    ASSERT_EQ(grid.GetItemData(0, 3), 0);

    ASSERT_TRUE(grid.SetItemTextValidated(4, 1, QStringLiteral("150")));
    EXPECT_EQ(grid.GetRowCount(), 6);
    EXPECT_EQ(grid.GetItemText(4, 1), "150");

    ASSERT_TRUE(grid.SetItemTextValidated(4, 3, QStringLiteral("-3.5")));
    ASSERT_EQ(route->GetRecordCount(RK_SUPER_ELE_POINTS), 3);
    ASSERT_EQ(grid.GetRowCount(), 6);
    // The rows follow the stations: 100, 150, 200, and the focus the edited station.
    EXPECT_EQ(grid.GetFocusCell(), (CCellID{3, 3}));
    const double stations[] = {100.0, 150.0, 200.0};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(route->ParseChainage(grid.GetItemText(2 + i, 1).toStdString()), stations[i], 1e-9);
    // Every kept index names the point its cell shows.
    for (int row = 2; row <= 4; ++row)
        for (int col = 3; col <= 4; ++col) {
            const auto index = grid.GetItemData(row, col);
            if (index < 0) continue;
            PLATE_CHANGE_POINT point{};
            ASSERT_TRUE(route->GetSuperElePoint(&point, static_cast<int>(index)));
            EXPECT_EQ(point.nSection, grid.GetItemData(0, col));
            EXPECT_NEAR(+point.Mile, stations[row - 2], 1e-9);
        }
}

// The intersection-point page typed from the keyboard alone, as a surveyor types a route: each step
// is a text typed into the focus cell (its first key opens the editor), then a key. The route: start
// 1000/1000; JD1 1500/1300 R 600 Ls 100/100; JD2 1900/1100 R 400 Ls 80/80; JD3 2400/1500 R 800;
// end 2900/1500.
class JdPageTypingTest : public GridViewTest {
protected:
    struct Step {
        const char* text;
        Qt::Key key;
    };

    void SetUp() override {
        route->alignmentMethod = 0;
        doc.m_nDataKind = DK_JD_LINE;
        view.OnUpdate(nullptr, 0);
        view.resize(1100, 400);
        view.show();
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        ASSERT_EQ(grid.GetRowCount(), 2); // the header and the blank row
        ASSERT_EQ(grid.GetFocusCell(), (CCellID{1, 1}));
    }

    void Press(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            for (const QChar ch : QString::fromUtf8(step.text))
                QTest::keyClicks(QApplication::focusWidget(), QString(ch));
            QTest::keyClick(QApplication::focusWidget(), step.key);
            QApplication::processEvents();
        }
    }

    // The stored points against the route above, and the one blank row after them.
    void ExpectTheRoute() {
        struct Expected {
            const char* name;
            double x, y, spiralIn, radius, spiralOut;
        };
        const Expected expected[] = {
            {"QD", 1000, 1000, 0, 0, 0},      {"JD1", 1500, 1300, 100, 600, 100},
            {"JD2", 1900, 1100, 80, 400, 80}, {"JD3", 2400, 1500, 0, 800, 0},
            {"ZD", 2900, 1500, 0, 0, 0},
        };
        ASSERT_EQ(route->GetRecordCount(RK_JDS), 5);
        for (int i = 0; i < 5; ++i) {
            const Expected& e = expected[i];
            SCOPED_TRACE(e.name);
            JD_POINT jd{};
            ASSERT_EQ(route->GetJd(&jd, i, false), 1);
            EXPECT_STREQ(jd.Name, e.name);
            // Copies: the record is packed.
            const std::vector<double> stored = {jd.N,
                                                jd.E,
                                                jd.SpiralInLength,
                                                jd.Radius,
                                                jd.SpiralOutLength,
                                                jd.SpiralInStartRadius,
                                                jd.SpiralOutEndRadius};
            EXPECT_EQ(stored, (std::vector<double>{e.x, e.y, e.spiralIn, e.radius, e.spiralOut, 0.0, 0.0}));
        }
        EXPECT_EQ(grid.GetRowCount(), 7);
        EXPECT_EQ(view.IsRowEmpty(6), 1);
        EXPECT_LT(grid.GetItemData(6, 0), 0);
    }
};

// Row by row: Tab between the cells (the start point's computed cells are passed over, the row's
// end leads on to the next row), Enter to begin the next row under its first cell.
TEST_F(JdPageTypingTest, RowByRowWithTabAndEnter) {
    constexpr Qt::Key kTab = Qt::Key_Tab;
    constexpr Qt::Key kEnter = Qt::Key_Return;
    Press({{"QD", kTab}, {"1000", kTab}, {"1000", kTab}});
    EXPECT_EQ(grid.GetFocusCell(), (CCellID{2, 1}));
    Press({{"JD1", kTab}, {"1500", kTab}, {"1300", kTab}, {"100", kTab}, {"600", kTab}, {"100", kEnter}});
    EXPECT_EQ(grid.GetFocusCell(), (CCellID{3, 1}));
    Press({{"JD2", kTab}, {"1900", kTab}, {"1100", kTab}, {"80", kTab}, {"400", kTab}, {"80", kEnter}});
    Press({{"JD3", kTab}, {"2400", kTab}, {"1500", kTab}, {"", kTab}, {"800", kEnter}});
    Press({{"ZD", kTab}, {"2900", kTab}, {"1500", kEnter}});
    EXPECT_EQ(grid.GetFocusCell(), (CCellID{6, 1}));
    ExpectTheRoute();
}

// Column by column: Enter and Down go down, Up goes up, Right at the end of the text to the next
// cell; the arrows move between cells when no editor is open.
TEST_F(JdPageTypingTest, ColumnByColumnWithEnterAndArrows) {
    constexpr Qt::Key kEnter = Qt::Key_Return;
    constexpr Qt::Key kUp = Qt::Key_Up;
    constexpr Qt::Key kDown = Qt::Key_Down;
    constexpr Qt::Key kRight = Qt::Key_Right;
    // Every name typed into the blank last row makes a record and a new blank row to go on to.
    Press({{"QD", kEnter}, {"JD1", kEnter}, {"JD2", kEnter}, {"JD3", kEnter}});
    EXPECT_EQ(grid.GetFocusCell(), (CCellID{5, 1}));
    Press({{"ZD", kRight}, {"2900", kRight}, {"1500", kEnter}});
    EXPECT_EQ(grid.GetFocusCell(), (CCellID{6, 3}));
    Press({{"", kUp}, {"", kUp}, {"", kUp}, {"", kUp}, {"", kUp}, {"", Qt::Key_Left}});
    EXPECT_EQ(grid.GetFocusCell(), (CCellID{1, 2}));
    Press({{"1000", kEnter}, {"1500", kEnter}, {"1900", kEnter}, {"2400", kUp}});
    EXPECT_EQ(grid.GetFocusCell(), (CCellID{3, 2}));
    // Y upwards from JD3; Up at the first row stays.
    Press({{"", kDown}, {"", kRight}, {"1500", kUp}, {"1100", kUp}, {"1300", kUp}, {"1000", kUp}});
    EXPECT_EQ(grid.GetFocusCell(), (CCellID{1, 3}));
    Press({{"", kDown}, {"", kRight}, {"100", kEnter}, {"80", kDown}, {"", kRight}});
    EXPECT_EQ(grid.GetFocusCell(), (CCellID{4, 5}));
    Press({{"800", kUp}, {"400", kUp}, {"600", kRight}, {"100", kEnter}, {"80", kEnter}});
    EXPECT_EQ(grid.GetFocusCell(), (CCellID{4, 6}));
    ExpectTheRoute();
}

// The result tables put a block's values on the lines of one merged cell: each covered cell's text
// shows in its own row, not only the first one's across the whole range.
TEST_F(RowFactoryTest, MergedCellShowsEveryCoveredCellsTextInItsOwnRow) {
    view.resize(500, 300);
    view.show();
    Page(DK_CURVE_TABLE, 3);
    Rows(3);
    grid.SetItemText(1, 1, QStringLiteral("AAAA"));
    grid.SetItemText(2, 1, QStringLiteral("BBBB"));
    for (int row : {1, 2})
        grid.SetItemFormat(row, 1, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    ASSERT_TRUE(grid.SetCellCombine(1, 1, 2, 1));
    const QImage image = grid.viewport()->grab().toImage();
    // Dark pixels in a band of `half` pixels either side of the middle of `row`, column 1.
    auto darkAround = [&](int row, int half) {
        const int middle = grid.rowViewportPosition(row) + grid.rowHeight(row) / 2;
        int dark = 0;
        for (int y = middle - half; y <= middle + half; ++y)
            for (int x = grid.columnViewportPosition(1) + 2; x < grid.columnViewportPosition(2) - 2; ++x)
                if (qGray(image.pixel(x, y)) < 100) ++dark;
        return dark;
    };
    EXPECT_GT(darkAround(1, 3), 0);
    EXPECT_GT(darkAround(2, 3), 0);
    // Nothing straddles the line between the two rows, where one centred text would lie.
    const int boundary = grid.rowViewportPosition(2);
    int straddling = 0;
    for (int x = grid.columnViewportPosition(1) + 2; x < grid.columnViewportPosition(2) - 2; ++x)
        if (qGray(image.pixel(x, boundary)) < 100) ++straddling;
    EXPECT_EQ(straddling, 0);
}

using CellHintTest = GridViewTest;

// The hint strip under an input page: its background, the focused column's header in red and the
// hint after it.
TEST_F(CellHintTest, HintStripShowsTheFocusedCellsHint) {
    view.resize(500, 300);
    doc.m_controlPointSet.AddPoint(Point("K1", 1.0, 2.0, 3.0));
    doc.m_nDataKind = DK_CONTROL_POINTS;
    view.OnUpdate(nullptr, 0);
    grid.SetFocusCell(1, 2);
    view.OnSelChanged(1, 2);
    EXPECT_EQ(view.HintText(), CellHintText(DK_CONTROL_POINTS, 1, 2));
    ASSERT_FALSE(view.HintText().isEmpty());
    const QImage image = view.grab().toImage();
    const int strip = image.height() - 18;
    EXPECT_EQ(QColor(image.pixel(2, image.height() - 2)), QColor(236, 233, 216));
    int red = 0, teal = 0;
    for (int y = strip; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(image.pixel(x, y));
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++red;
            if (c.red() < 60 && c.green() > 60 && c.green() < 140 && c.blue() > 60 && c.blue() < 140) ++teal;
        }
    EXPECT_GT(red, 0);
    EXPECT_GT(teal, 0);
}

TEST_F(CellHintTest, StructureHeadersFollowTheType) {
    Page(DK_CONSTRUCTS, 11);
    Rows(2);
    struct Case {
        const char* type;
        const char* col5;
        const char* col7;
        const char* col8;
        const char* col10;
    };
    const Case cases[] = {
        {"八字墙", "横向偏移(m)", "墙身长度(m)", "转角(度.分秒)", "分段数"},
        {"逆向右幅锥坡", "横向偏移(m)", "横轴长度(m)", "纵轴长度(m)", "分段数"},
        {"盖板涵", "前向宽度(m)", "左侧长度(m)", "右侧长度(m)", "横坡(%)"},
        {"", "前向宽度(m)", "左侧长度(m)", "右侧长度(m)", "横坡(%)"},
    };
    for (const Case& c : cases) {
        grid.SetItemText(1, 2, QString::fromUtf8(c.type));
        view.ShowCellHint(1, 3, false); // whatever the flag
        EXPECT_EQ(grid.GetItemText(0, 5), QString::fromUtf8(c.col5)) << c.type;
        EXPECT_EQ(grid.GetItemText(0, 7), QString::fromUtf8(c.col7)) << c.type;
        EXPECT_EQ(grid.GetItemText(0, 8), QString::fromUtf8(c.col8)) << c.type;
        EXPECT_EQ(grid.GetItemText(0, 10), QString::fromUtf8(c.col10)) << c.type;
    }
}

TEST_F(CellHintTest, SlopeStepTypeSetsHeadersOnlyWhenAskedAndGreysUnusedCells) {
    Page(DK_SLOPE_TEMPLATE, 7);
    Rows(2);
    struct Case {
        const char* type;
        std::vector<const char*> headers; // columns 2 to 6
        std::vector<bool> grey;           // columns 3 to 6: emptied and grey
    };
    const Case cases[] = {
        {"平台", {"宽度(m)", "坡度(%)", "", "", ""}, {false, true, true, true}},
        {"矩形边沟", {"内边高度(m)", "底面宽度(m)", "外边高度(m)", "", ""}, {false, false, true, true}},
        {"梯形边沟",
         {"内边高度(m)", "内边宽度(m)", "底面宽度(m)", "外边高度(m)", "外边宽度(m)"},
         {false, false, false, false}},
        {"定高放坡", {"坡高(m)", "坡度(1:n)", "", "", ""}, {false, true, true, true}},
        {"自由放坡", {"坡度(1:n)", "", "", "", ""}, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        for (int col = 2; col <= 6; ++col) {
            grid.SetItemText(0, col, QStringLiteral("old"));
            grid.SetItemText(1, col, QStringLiteral("1.00"));
            grid.SetItemBkColour(1, col, QColor::fromRgb(kGrey));
        }
        grid.SetItemText(1, 1, QString::fromUtf8(c.type));
        view.ShowCellHint(1, 1, false);
        EXPECT_EQ(grid.GetItemText(0, 2), "old"); // not while editing
        for (int col = 3; col <= 6; ++col)
            EXPECT_EQ(grid.GetItemText(0, col), "");
        view.ShowCellHint(1, 1, true);
        for (int col = 2; col <= 6; ++col)
            EXPECT_EQ(grid.GetItemText(0, col), QString::fromUtf8(c.headers[col - 2]));
        for (int col = 3; col <= 6; ++col) {
            const bool grey = c.grey[col - 3];
            EXPECT_EQ(grid.GetItemText(1, col).isEmpty(), grey) << col;
            EXPECT_EQ(Colour(grid, 1, col), grey ? kGrey : kNone) << col;
            EXPECT_FALSE(ReadOnly(grid, 1, col)) << col; // colour only
        }
    }
}

TEST_F(CellHintTest, OnlyPilesTakeADiameter) {
    Page(DK_PIER_TEMPLATES, 6);
    Rows(2);
    grid.SetItemText(1, 2, QStringLiteral("墩身"));
    view.ShowCellHint(1, 2, true);
    EXPECT_TRUE(ReadOnly(grid, 1, 5));
    EXPECT_EQ(Colour(grid, 1, 5), kGrey);
    grid.SetItemText(1, 2, QStringLiteral("桩柱点"));
    view.ShowCellHint(1, 2, true);
    EXPECT_FALSE(ReadOnly(grid, 1, 5));
    EXPECT_EQ(Colour(grid, 1, 5), kNone);
    // A project that may not be edited keeps the cell read-only.
    doc.m_bEditable = 0;
    Page(DK_PIER_TEMPLATES, 6);
    Rows(1);
    grid.SetItemText(1, 2, QStringLiteral("桩柱点"));
    view.ShowCellHint(1, 2, true);
    EXPECT_TRUE(ReadOnly(grid, 1, 5));
}

TEST(DataMenu, EntriesByPageAndSelection) {
    auto ids = [](const std::vector<DataMenuEntry>& menu) {
        std::vector<int> out;
        for (const DataMenuEntry& e : menu)
            out.push_back(e.id);
        return out;
    };
    auto enabled = [](const std::vector<DataMenuEntry>& menu, int id) {
        for (const DataMenuEntry& e : menu)
            if (e.id == id) return e.enabled;
        ADD_FAILURE() << "no entry " << id;
        return false;
    };
    DataMenuContext c;
    c.focusValid = true;
    c.focusCellEmpty = false;
    c.focusRow = 2;
    c.rowCount = 5;
    c.canEditSelection = c.canEditSingleRow = true;
    c.hasSelection = true;
    c.clipboardHasText = true;

    c.dataKind = DK_JD_LINE;
    auto menu = COndravaPcView::PrepareDataMenu(c);
    EXPECT_EQ(ids(menu), (std::vector<int>{32773, 32774, 32787, 32788, 0, 32795, 57635, 57634, 57637, 0,
                                           32906, 32915, 32948, 32935}));
    EXPECT_TRUE(enabled(menu, ondrava::kIdMoveUp));
    EXPECT_TRUE(enabled(menu, ondrava::kIdMoveDown)); // row 2 of rows up to 4
    c.focusRow = 3;
    EXPECT_FALSE(enabled(COndravaPcView::PrepareDataMenu(c), ondrava::kIdMoveDown));

    c.dataKind = DK_ELEMENT_LINE;
    EXPECT_EQ(ids(COndravaPcView::PrepareDataMenu(c)),
              (std::vector<int>{32773, 32774, 32787, 32788, 0, 32795, 57635, 57634, 57637, 0, 32920, 32935}));

    c.dataKind = DK_TRANSECT;
    c.side = 1;
    menu = COndravaPcView::PrepareDataMenu(c);
    EXPECT_FALSE(enabled(menu, ondrava::kIdSameAsLeft));
    EXPECT_TRUE(enabled(menu, ondrava::kIdSameAsRight));
    c.side = 2;
    menu = COndravaPcView::PrepareDataMenu(c);
    EXPECT_TRUE(enabled(menu, ondrava::kIdSameAsLeft));
    EXPECT_FALSE(enabled(menu, ondrava::kIdSameAsRight));

    c.dataKind = DK_PLATE_SLOPE;
    menu = COndravaPcView::PrepareDataMenu(c);
    EXPECT_FALSE(enabled(menu, ondrava::kIdMoveUp));
    EXPECT_FALSE(enabled(menu, ondrava::kIdMoveDown));
    EXPECT_EQ(ids(menu).back(), ondrava::kIdAutoSuperelevation);

    c.dataKind = DK_FORWARD;
    EXPECT_EQ(ids(COndravaPcView::PrepareDataMenu(c)).back(), ondrava::kIdStakeList);

    // Nothing to act on: the selection shows no record, the cell is empty, nothing to paste.
    c.dataKind = DK_PROFILE;
    c.canEditSelection = c.canEditSingleRow = false;
    c.focusCellEmpty = true;
    c.hasSelection = false;
    c.clipboardHasText = false;
    menu = COndravaPcView::PrepareDataMenu(c);
    EXPECT_EQ(ids(menu), (std::vector<int>{32773, 32774, 32787, 32788, 0, 32795, 57635, 57634, 57637}));
    for (const DataMenuEntry& e : menu)
        EXPECT_TRUE(e.id == 0 || !e.enabled) << e.id;
}

// Paste is offered by what the clipboard seam holds, never by the desktop's clipboard of the test run.
TEST_F(GridViewTest, TheMenuAsksTheClipboardSeamForText) {
    ScopedMemoryClipboard clipboard;
    Page(DK_JD_LINE, 11);
    Rows(2);
    EXPECT_FALSE(view.CurrentMenuContext().clipboardHasText);
    ASSERT_TRUE(SetClipboardText(QStringLiteral("1\t2\t\r\n")));
    EXPECT_TRUE(view.CurrentMenuContext().clipboardHasText);
}

} // namespace
} // namespace ondrava::test
