// Rows and records in step: the default records of new rows, deletions with what depends on them,
// and what the selection allows. (Typed, cleared and emptied rows keeping one record per row are
// tried through the document in row_writers_flow_test.cpp.)

#include "tests/views/grid_view_fixture.h"

#include <string>
#include <vector>

namespace ondrava::test {
namespace {

using PageRecordsTest = GridViewTest;

// The default record of each page, appended from the blank row.
TEST_F(PageRecordsTest, DefaultRecordsOfNewRows) {
    // No bridge: no container for a pier.
    Page(DK_PIER_LAYOUT, 8);
    Rows(1);
    EXPECT_EQ(view.AddPageRecord(-1), -2);
    EXPECT_EQ(grid.GetRowCount(), 2);

    route->AddRecord(RK_BRIDGES, BRIDGE{});
    route->SetCurrentBridge(0);
    route->AddRecord(RK_BRIDGE_MODELS, BRIDGE_MODEL{});
    route->AddRecord(RK_TUNNELS, TUNNEL{});
    route->SetCurrentTunnel(0);
    route->AddRecord(RK_TUNNEL_MODELS, TUNNEL_MODEL{});
    doc.m_nCurrentRecord = 0;

    Page(DK_PIER_LAYOUT, 8);
    Rows(1);
    ASSERT_EQ(view.AddPageRecord(-1), 1);
    BRIDGE_ITEM item{};
    ASSERT_TRUE(route->GetBridgeItem(&item, 0, 0));
    EXPECT_EQ(+item.Angle, 90.0);

    Page(DK_TUNNEL_EXCAVATION, 6);
    Rows(1);
    ASSERT_EQ(view.AddPageRecord(-1), 1);
    MODEL_ITEM arc{};
    ASSERT_TRUE(route->GetModelItem(&arc, 0, 0));
    EXPECT_EQ(+arc.dx, 0.0);
    EXPECT_EQ(+arc.radius, 1e9);
    EXPECT_EQ(+arc.angle, 1e9);

    for (int kind : {int(DK_TUNNEL_TEMPLATES_FIXED), int(DK_TUNNEL_TEMPLATES)}) {
        Page(kind, 9);
        Rows(1);
        ASSERT_EQ(view.AddPageRecord(-1), 1);
    }
    TUNNEL_SECTION section{};
    ASSERT_TRUE(route->GetTunnelSection(&section, 0, 0));
    EXPECT_EQ(+section.nWaTemplate, -1);
    EXPECT_EQ(+section.nTwoTemplate, -1);
    TUNNEL_MILE mile{};
    ASSERT_TRUE(route->GetTunnelMile(&mile, 0, 0));
    EXPECT_EQ(+mile.nOneTemplate, -1);

    doc.m_nSide = 2;
    Page(DK_SLOPE_PARAMS, 5);
    Rows(1);
    ASSERT_EQ(view.AddPageRecord(-1), 1);
    EXPECT_EQ(route->GetRecordCount(RK_SLOPE_DATAS, 2), 1);
    EXPECT_EQ(route->GetRecordCount(RK_SLOPE_DATAS, 1), 0);

    Page(DK_FORWARD, 10);
    Rows(1);
    ASSERT_EQ(view.AddPageRecord(-1), 1);
    ASSERT_EQ(view.AddPageRecord(1), 1);
    EXPECT_EQ(doc.m_forwardInputs, (std::vector<double>{0.0, 0.0, 0.0, 0.0}));
    EXPECT_EQ(grid.GetItemData(1, 0), 0);
    EXPECT_EQ(grid.GetItemData(2, 0), 1);

    // The plate-change pages make only the row; its writer makes the points.
    Page(DK_PLATE_WIDTH, 5, 2);
    Rows(1);
    EXPECT_EQ(view.AddPageRecord(-1), 2);
    EXPECT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ(route->GetRecordCount(RK_WIDE_PLUS_POINTS), 0);
}

// A new element starts where the one before it ends; the first at the route's start chainage. An
// inserted row moves the indices of the rows below.
TEST_F(PageRecordsTest, NewElementsStartWhereTheOneBeforeEnds) {
    route->alignmentMethod = 1;
    doc.m_dStartChainage = 500.0;
    Page(DK_ELEMENT_LINE, 12);
    Rows(1);
    ASSERT_EQ(view.AddPageRecord(-1), 1);
    ROAD_ELEMENT element{};
    ASSERT_TRUE(route->GetElement(&element, 0));
    EXPECT_EQ(+element.Mile, 500.0);
    element.Length = 120.0;
    route->SetRecord(RK_SECTIONS, element, 0);
    ASSERT_EQ(view.AddPageRecord(-1), 2);
    ASSERT_TRUE(route->GetElement(&element, 1));
    EXPECT_EQ(+element.Mile, 620.0);

    ASSERT_EQ(view.AddPageRecord(2), 2); // before the second element
    ASSERT_TRUE(route->GetElement(&element, 1));
    EXPECT_EQ(+element.Mile, 620.0);
    EXPECT_EQ(grid.GetItemData(1, 0), 0);
    EXPECT_EQ(grid.GetItemData(2, 0), 1);
    EXPECT_EQ(grid.GetItemData(3, 0), 2);
    EXPECT_LT(grid.GetItemData(4, 0), 0);
    EXPECT_TRUE(doc.IsModified());
}

// A plate put in before others: the change points of the plates after it stay with their plate.
TEST_F(PageRecordsTest, InsertedPlateKeepsLaterPlatesPoints) {
    TRANSECT_PLATE plate{};
    plate.Direction = 1;
    route->AddRecord(RK_TRANSECTS, plate);
    route->AddRecord(RK_TRANSECTS, plate);
    route->AddRecord(RK_WIDE_PLUS_POINTS, PLATE_CHANGE_POINT{100.0, 1, 0, 3.5f});
    route->AddRecord(RK_SUPER_ELE_POINTS, PLATE_CHANGE_POINT{100.0, 0, 0, 2.0f});
    doc.m_nSide = 1;
    Page(DK_TRANSECT, 7);
    Rows(3);
    RecordRow(1, 0);
    RecordRow(2, 1);
    ASSERT_EQ(view.AddPageRecord(1), 1);
    EXPECT_EQ(route->GetRecordCount(RK_TRANSECTS), 3);
    PLATE_CHANGE_POINT point{};
    ASSERT_TRUE(route->GetWidePlusPoint(&point, 0));
    EXPECT_EQ(+point.nSection, 2);
    ASSERT_TRUE(route->GetSuperElePoint(&point, 0));
    EXPECT_EQ(+point.nSection, 1);
    EXPECT_EQ(grid.GetItemData(2, 0), 1);
    EXPECT_EQ(grid.GetItemData(3, 0), 2);
}

// Row 1 keeps its computed cells: deleting its record moves row 2 up into it.
TEST_F(PageRecordsTest, DeletingTheFirstRowMovesTheSecondUp) {
    route->alignmentMethod = 0;
    JD_POINT jd{};
    route->AddRecord(RK_JDS, jd);
    jd.N = 1000.0;
    route->AddRecord(RK_JDS, jd);
    Page(DK_JD_LINE, 11);
    Rows(3);
    RecordRow(1, 0, "JD0");
    RecordRow(2, 1, "JD1");
    ASSERT_EQ(view.DeleteRowRecord(1), 1);
    EXPECT_EQ(grid.GetRowCount(), 3);
    EXPECT_EQ(grid.GetItemText(1, 1), "JD1");
    EXPECT_EQ(grid.GetItemData(1, 0), 0);
    EXPECT_TRUE(ReadOnlyCell(1, 4));
    EXPECT_EQ(grid.GetItemText(2, 0), "2");
    ASSERT_EQ(route->GetRecordCount(RK_JDS), 1);
    JD_POINT left{};
    ASSERT_TRUE(route->GetJd(&left, 0, false));
    EXPECT_EQ(+left.N, 1000.0);
}

// A broken chain goes: what lay after it keeps the station it shows. A gap from 200 to 250 shows the
// grade point stored at 300 as station 350; without the chain it is stored, and shown, at 350, as
// when the chain's gap is set to nothing.
TEST_F(PageRecordsTest, DeletedBrokenChainKeepsLaterStations) {
    route->AddRecord(RK_BREAK_PILES, BREAK_CHAIN{200.0, 250.0});
    route->AddRecord(RK_PROFILE_DATAS, GRADE_POINT{100.0, 10.0, 0.0});
    route->AddRecord(RK_PROFILE_DATAS, GRADE_POINT{300.0, 12.0, 0.0});
    const auto shown = [&](double chainage) { return std::stod(route->FormatChainage(chainage, 24, false)); };
    ASSERT_DOUBLE_EQ(shown(300.0), 350.0);
    Page(DK_BREAK_CHAINS, 4);
    Rows(2);
    RecordRow(1, 0, "200");
    ASSERT_EQ(view.DeleteRowRecord(1), 1);
    EXPECT_EQ(route->GetRecordCount(RK_BREAK_PILES), 0);
    GRADE_POINT grade{};
    ASSERT_TRUE(route->GetGradePoint(&grade, 0));
    EXPECT_EQ(+grade.Mile, 100.0);
    ASSERT_TRUE(route->GetGradePoint(&grade, 1));
    EXPECT_NEAR(+grade.Mile, 350.0, 1e-9);
    EXPECT_DOUBLE_EQ(shown(grade.Mile), 350.0);
}

// A plate-change row holds one point per plate; they go together and the indices the other cells
// keep follow.
TEST_F(PageRecordsTest, DeletedPlateChangeRowTakesItsPointsAndShiftsTheOthers) {
    TRANSECT_PLATE plate{};
    plate.Direction = 1;
    route->AddRecord(RK_TRANSECTS, plate);
    route->AddRecord(RK_TRANSECTS, plate);
    route->AddRecord(RK_WIDE_PLUS_POINTS, PLATE_CHANGE_POINT{100.0, 0, 0, 3.0f});
    route->AddRecord(RK_WIDE_PLUS_POINTS, PLATE_CHANGE_POINT{100.0, 1, 0, 4.0f});
    route->AddRecord(RK_WIDE_PLUS_POINTS, PLATE_CHANGE_POINT{200.0, 0, 0, 5.0f});
    route->SortWidePlusPoints();
    auto indexOf = [&](int plateIndex, double mile) {
        for (int i = 0; i < route->GetRecordCount(RK_WIDE_PLUS_POINTS); ++i) {
            PLATE_CHANGE_POINT p{};
            if (route->GetWidePlusPoint(&p, i) && p.nSection == plateIndex && p.Mile == mile) return i;
        }
        return -1;
    };
    Page(DK_PLATE_WIDTH, 5, 2);
    grid.SetItemData(0, 3, 1); // plate columns: left plates from the last index down
    grid.SetItemData(0, 4, 0);
    Rows(3);
    grid.SetItemText(2, 1, "100");
    grid.SetItemData(2, 0, indexOf(0, 100.0));
    grid.SetItemData(2, 3, indexOf(1, 100.0));
    grid.SetItemData(2, 4, indexOf(0, 100.0));
    grid.SetItemText(3, 1, "200");
    grid.SetItemData(3, 0, indexOf(0, 200.0));
    grid.SetItemData(3, 4, indexOf(0, 200.0));

    ASSERT_EQ(view.DeleteRowRecord(2), 1);
    ASSERT_EQ(route->GetRecordCount(RK_WIDE_PLUS_POINTS), 1);
    PLATE_CHANGE_POINT left{};
    ASSERT_TRUE(route->GetWidePlusPoint(&left, 0));
    EXPECT_EQ(+left.Mile, 200.0);
    EXPECT_EQ(+left.value, 5.0f);
    EXPECT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ(grid.GetItemText(2, 1), "200");
    EXPECT_EQ(grid.GetItemData(2, 4), 0);
    EXPECT_EQ(grid.GetItemData(2, 0), 0);
    // The plates' ranges hold what is left.
    TRANSECT_PLATE first{}, second{};
    ASSERT_TRUE(route->GetTransect(&first, 0));
    ASSERT_TRUE(route->GetTransect(&second, 1));
    EXPECT_EQ(first.FirstWidePlusPoint, 0);
    EXPECT_EQ(first.LastWidePlusPoint, 0);
    EXPECT_TRUE(second.FirstWidePlusPoint < 0 || second.LastWidePlusPoint < second.FirstWidePlusPoint);
}

// The control point of the row is the one its item data names; a point the set refuses to remove
// keeps its row.
TEST_F(PageRecordsTest, ControlPointRowsDeleteTheirOwnPointOrNothing) {
    for (const char* name : {"P0", "P1", "P2"})
        doc.m_controlPointSet.AddPoint(Point(name, 1.0, 2.0, 3.0));
    Page(DK_CONTROL_POINTS, 6);
    Rows(4);
    RecordRow(1, 0, "P0");
    RecordRow(2, 1, "P1");
    RecordRow(3, 2, "P2");
    ASSERT_EQ(view.DeleteRowRecord(2), 1);
    ASSERT_EQ(doc.m_controlPointSet.GetPointCount(), 2);
    EXPECT_STREQ(doc.m_controlPointSet.GetPoint(0)->Name, "P0");
    EXPECT_STREQ(doc.m_controlPointSet.GetPoint(1)->Name, "P2");
    EXPECT_EQ(grid.GetItemText(2, 1), "P2");
    EXPECT_EQ(grid.GetItemData(2, 0), 1);

    grid.SetItemData(2, 0, 7); // a point the set does not have
    EXPECT_EQ(view.DeleteRowRecord(2), 0);
    EXPECT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ(grid.GetItemText(2, 1), "P2");
    EXPECT_EQ(doc.m_controlPointSet.GetPointCount(), 2);
}

TEST_F(PageRecordsTest, SelectionRules) {
    Page(DK_PROFILE, 4);
    Rows(3);
    RecordRow(1, 0);
    RecordRow(2, 1);
    struct Case {
        CCellRange range;
        int any;
        int single;
        int text;
    };
    const Case cases[] = {
        {{1, 1, 1, 3}, 1, 1, 1},
        {{1, 1, 2, 1}, 1, 0, 1},
        {{3, 1, 3, 3}, 0, 0, 0}, // the blank last row
        {{2, 2, 2, 3}, 1, 1, 0}, // a record row whose selected cells are empty
    };
    for (const Case& c : cases) {
        grid.SetSelectedRange(c.range);
        EXPECT_EQ(view.CanEditSelection(false), c.any) << c.range.minRow;
        EXPECT_EQ(view.CanEditSelection(true), c.single) << c.range.minRow;
        EXPECT_EQ(view.HasSelectedText(), c.text) << c.range.minRow;
    }
}

} // namespace
} // namespace ondrava::test
