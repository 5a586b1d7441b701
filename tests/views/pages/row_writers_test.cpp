// The row writers: an edited grid row goes into its record. The rows are laid out by hand here, as
// the page would show them, so each case shows exactly which cells the writer reads.

#include "views/ondrava_pc_view.h"

#include "document/ondrava_pc_doc.h"
#include "files/section_file.h"
#include "model/route.h"
#include "tests/support/message_recorder.h"
#include "views/element_station.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The record starts zeroed, so radius and spiral fields stay 0 until a writer fills them. At most
// 12 bytes of the name are copied; the short names used here keep their closing zero.
JD_POINT Jd(const char* name, double n, double e) {
    JD_POINT p{};
    std::strncpy(p.Name, name, 12);
    p.N = n;
    p.E = e;
    return p;
}

// A new project with its route, its document and the grid view on it.
class Bench {
public:
    // The route pointer is taken after OnNewDocument, so it refers to the project as the new
    // document set it up. The tests add their records through this pointer.
    Bench() {
        doc.OnNewDocument();
        route = doc.m_project.GetCurrentRoute();
    }

    CGridCtrl& Grid() { return *view.Grid(); }

    // An input page of `columns` columns (column 0 the fixed one) with `rows` data rows, empty.
    void Lay(int page, int columns, int rows) {
        doc.m_nDataKind = page;
        CGridCtrl& grid = Grid();
        // A test may lay several pages on the same grid, one after another. Clearing first keeps
        // the texts and item data of the previous page out of the next one.
        grid.DeleteAllItems();
        grid.SetColumnCount(columns);
        grid.SetRowCount(rows + 1);
        grid.SetFixedRowCount(1);
        grid.SetFixedColumnCount(1);
        // Item data -1 stands for "no record behind this cell". It has to be set, because 0 is a
        // valid index and would name the first record.
        for (int r = 0; r <= rows; ++r) {
            for (int c = 0; c < columns; ++c)
                grid.SetItemData(r, c, -1);
        }
    }
    // Row `row` showing record `index`, its cells from column 1 on.
    void Row(int row, int index, std::initializer_list<const char*> cells) {
        // The index in column 0 ties the row to its record: an existing index edits that record,
        // while -1 leaves the row without one, as for a point still to be added.
        Grid().SetItemData(row, 0, index);
        int col = 1;
        for (const char* text : cells)
            Grid().SetItemText(row, col++, U(text));
    }
    // Trimming drops the padding that number formats put before a value, so the expected texts
    // don't depend on a field width.
    QString Cell(int row, int col) { return Grid().GetItemText(row, col).trimmed(); }

    // A straight element route from (0, 0) northward, one element per length, starting at `start`.
    void ElementRoute(std::initializer_list<double> lengths, double start = 0.0) {
        route->alignmentMethod = 1;
        for (double length : lengths) {
            ROAD_ELEMENT e{};
            e.Length = length;
            // Each element gets the route's start for now; RecomputeElementStarts below replaces
            // it with the running station. Lengths 200 and 300 from 500 give starts of 500 and
            // 700.
            e.Mile = start;
            // The count is read before the element is added, so it is 0 just for the first one.
            // That element alone is marked as having its azimuth entered.
            e.AzimuthEntered = route->GetRecordCount(RK_SECTIONS) == 0 ? 1 : 0;
            route->AddRecord(RK_SECTIONS, e);
        }
        route->RecomputeElementStarts(0.001, 0);
        // The document must hold the same start as the route. An element edit recomputes the
        // stations, and a different start here would move the whole route.
        doc.m_dStartChainage = start;
        doc.m_nStartIndex = 0;
        doc.m_startElement = COORDINATE{};
    }

    // The result of GetElement is not checked. If the read fails, the caller gets the zeroed
    // element, which a test sees as length 0 and radius 0.
    ROAD_ELEMENT Element(int i) {
        ROAD_ELEMENT e{};
        route->GetElement(&e, i);
        return e;
    }

    // Members are built in this order and destroyed in reverse. The view is given the address of
    // doc, so it must come after it, and the recorder, being first, outlives both.
    ondrava::test::MessageRecorder messages;
    COndravaPcDoc doc;
    COndravaPcView view{&doc};
    CRoute* route = nullptr;
};

// googletest builds a new fixture object for each test, so every test starts with its own
// document, route and grid. Inheriting from Bench lets the test bodies call Lay, Row and Cell
// directly.
class RowWriters : public ::testing::Test, public Bench {};

// The edge cases of the writers, each from a row as the user leaves it.
struct WriterCase {
    const char* name;
    // The case gets its bench as an argument and captures nothing, so no state passes from one
    // case to the next.
    std::function<void(Bench&)> run;
};

TEST(RowWriterCases, EdgeCases) {
    const std::vector<WriterCase> cases = {
        {"intersection point keeps a negative radius and the magnitude of a spiral",
         [](Bench& t) {
             // The edited point needs a neighbour on both sides: the route runs north to JD1 at
             // (1000, 0) and turns east to ZD.
             t.route->AddRecord(RK_JDS, Jd("QD", 0, 0));
             t.route->AddRecord(RK_JDS, Jd("JD1", 1000, 0));
             t.route->AddRecord(RK_JDS, Jd("ZD", 1000, 1000));
             t.Lay(DK_JD_LINE, 9, 3);
             // From column 4 on the cells are spiral in, radius, spiral out, start radius and end
             // radius. The spiral -60 is stored as 60, while the radius keeps its sign. The start
             // radius -150.0005 differs from -150 by 0.0005 and is stored as 0; -151 differs by 1
             // and is kept.
             t.Row(2, 1, {"JD1", "1000", "0", "-60", "-150", "40", "-150.0005", "-151"});
             t.view.WriteRowBack(2);
             JD_POINT p{};
             ASSERT_EQ(t.route->GetJd(&p, 1, false), 1);
             const double radius = p.Radius, in = p.SpiralInLength, out = p.SpiralOutLength;
             const double startRadius = p.SpiralInStartRadius, endRadius = p.SpiralOutEndRadius;
             EXPECT_EQ(radius, -150.0);
             EXPECT_EQ(in, 60.0);
             EXPECT_EQ(out, 40.0);
             EXPECT_EQ(startRadius, 0.0); // within 0.001 of the radius
             EXPECT_EQ(endRadius, -151.0);
         }},
        {"left arc stores both radii negative and shows the radius read-only",
         [](Bench& t) {
             t.ElementRoute({100, 50});
             // With option 1 the length cell decides and the end station is worked out from it.
             // The second element starts at 100 and its length goes from 50 to 100, so it ends at
             // 200.
             t.doc.m_bElementPageOption = 1;
             t.Lay(DK_ELEMENT_LINE, 12, 3);
             // The radius is typed without a sign. The type text, a left arc, is what makes the
             // stored radii negative.
             t.Row(2, 1, {"100", "", "", "", "左转圆", "300", "", "", "", "", ""});
             t.Row(3, -1, {});
             t.view.WriteRowBack(2);
             const ROAD_ELEMENT e = t.Element(1);
             const double r1 = e.StartRadius, r2 = e.EndRadius, length = e.Length;
             EXPECT_EQ(r1, -300.0);
             EXPECT_EQ(r2, -300.0);
             EXPECT_EQ(length, 100.0);
             // Column 7 was left empty in the row. The writer fills it with the magnitude of the
             // stored -300, and the cell is locked because it repeats the radius in column 6.
             EXPECT_EQ(t.Cell(2, 7), "300");
             EXPECT_TRUE(t.Grid().GetItemState(2, 7) & GridState::kReadOnly);
             EXPECT_EQ(t.Cell(2, 2), "K0+200.000"); // the end station follows the element
         }},
        {"end station at the start refuses and keeps the element",
         [](Bench& t) {
             t.ElementRoute({100, 50});
             // With option 0 the end station decides, not the length cell. The element starts at
             // 100 and the row gives 100.0000 as its end, so the length would be 100 - 100 = 0,
             // although the length cell still says 50.
             t.doc.m_bElementPageOption = 0;
             t.Lay(DK_ELEMENT_LINE, 12, 3);
             t.Row(2, 1, {"50", "100.0000", "", "", "直线", "", "", "", "", "", ""});
             t.view.WriteRowBack(2);
             const double length = t.Element(1).Length;
             EXPECT_EQ(length, 50.0);
             // The refusal gives exactly one message. The recorder keeps its text, so the case can
             // check the wording as well as the unchanged length.
             ASSERT_EQ(t.messages.Texts().size(), 1u);
             EXPECT_EQ(t.messages.Texts()[0], "线元长度为负数或0.");
         }},
        {"tunnel item: angle \"0\" takes the distances, 30.3000 radius and angle",
         [](Bench& t) {
             TUNNEL_MODEL model{};
             std::strcpy(model.Name, "M");
             t.route->AddRecord(RK_TUNNEL_MODELS, model);
             // The four values are dx, dy, radius and angle, and the last argument is the index of
             // the model that owns the item. The start values differ from what the rows hold, so
             // an unwritten field would show.
             t.route->AddRecord(RK_MODEL_ITEMS, MODEL_ITEM{1, 1, 5, 0}, 0);
             t.route->AddRecord(RK_MODEL_ITEMS, MODEL_ITEM{1, 1, 5, 0}, 0);
             t.doc.m_nCurrentRecord = 0;
             t.doc.m_nSide = 2;
             t.Lay(DK_TUNNEL_EXCAVATION, 6, 2);
             // The height comes first in the row: column 1 goes to dy and column 2 to dx. Angle
             // "0" tells the writer to use these two distances.
             t.Row(1, 0, {"3", "2", "", "0"});
             // Here the distances are empty and the radius and angle define the arc. The angle is
             // read as degrees, then minutes and seconds after the point: 30.3000 is 30°30′00″, or
             // 30 + 30 / 60 = 30.5 degrees.
             t.Row(2, 1, {"", "", "10", "30.3000"});
             t.view.WriteRowBack(1);
             t.view.WriteRowBack(2);
             MODEL_ITEM a{}, b{};
             ASSERT_EQ(t.route->GetModelItem(&a, 0, 0), 1);
             ASSERT_EQ(t.route->GetModelItem(&b, 1, 0), 1);
             EXPECT_EQ(a.dx, 2.0);
             EXPECT_EQ(a.dy, 3.0);
             EXPECT_EQ(a.radius, 1e9); // no radius, no angle: a straight
             EXPECT_EQ(a.angle, 0.0);
             // 1e9 marks a value that was not given. The item is defined by radius and angle, so
             // the old distances of 1 are replaced by the mark and not left standing.
             EXPECT_EQ(b.dx, 1e9);
             EXPECT_EQ(b.dy, 1e9);
             EXPECT_EQ(b.radius, 10.0);
             EXPECT_NEAR(b.angle, 30.5, 1e-9);
         }},
        {"fixed-height slope: negative in a fill template, positive in a cut one, shown 1.500",
         [](Bench& t) {
             SIDE_SLOPE fill{}, cut{};
             std::strcpy(fill.Name, "F");
             std::strcpy(cut.Name, "C");
             // The fill template keeps Type 0 from its zeroed record. Type is the one difference
             // between the templates besides the name, so it alone accounts for the opposite
             // signs.
             cut.Type = 1;
             t.route->AddRecord(RK_SIDE_SLOPES, fill);
             t.route->AddRecord(RK_SIDE_SLOPES, cut);
             // The pass number is both the index of the template and the parent index of its slope
             // factor. Pass 0 writes into the fill template, pass 1 into the cut one.
             for (int k : {0, 1}) {
                 t.route->AddRecord(RK_SLOPE_FACTORS, SLOPE_FACTOR{}, k);
                 t.doc.m_nCurrentRecord = k;
                 t.Lay(DK_SLOPE_TEMPLATE, 7, 1);
                 t.Row(1, 0, {"定高放坡", "2", "1.5"});
                 t.view.WriteRowBack(1);
                 SLOPE_FACTOR f{};
                 ASSERT_EQ(t.route->GetSlopeFactor(&f, 0, k), 1);
                 EXPECT_EQ(f.Type, 3);
                 EXPECT_EQ(f.p1, 2.0f);
                 // The typed 1.5 has no sign; the writer takes it from the template. The cell
                 // shows the magnitude in both passes. 2.0 and 1.5 are exact as floats, so plain
                 // equality works.
                 EXPECT_EQ(f.p2, k == 0 ? -1.5f : 1.5f);
                 EXPECT_EQ(t.Cell(1, 3), "1.500");
             }
         }},
        {"structure skew 200 is stored as 20 degrees",
         [](Bench& t) {
             t.route->AddRecord(RK_CONSTRUCTS, CONSTRUCT{});
             t.Lay(DK_CONSTRUCTS, 11, 1);
             // A skew line turned by a half turn is the same line, so 200 and 200 - 180 = 20
             // describe one skew.
             t.Row(1, 0, {"100", "盖板涵", "斜交斜做", "200", "1", "1", "2", "2", "0", "0"});
             t.view.WriteRowBack(1);
             CONSTRUCT c{};
             ASSERT_EQ(t.route->GetConstruct(&c, 0), 1);
             const double angle = c.Angle, mile = c.Mile;
             EXPECT_NEAR(angle, 20.0, 1e-9);
             EXPECT_EQ(mile, 100.0);
         }},
        {"an emptied widening cell deletes that plate's point only",
         [](Bench& t) {
             TRANSECT_PLATE plate{};
             plate.Direction = 2;
             plate.Wide = 3.5f;
             t.route->AddRecord(RK_TRANSECTS, plate);
             t.route->AddRecord(RK_TRANSECTS, plate);
             t.route->AddRecord(RK_WIDE_PLUS_POINTS, PLATE_CHANGE_POINT{100, 0, 0, 4.0f});
             t.route->AddRecord(RK_WIDE_PLUS_POINTS, PLATE_CHANGE_POINT{100, 1, 0, 5.0f});
             // Sorting also rebuilds the ranges of points that belong to each plate. It must run
             // before the indices 0 and 1 are put into the cells below, since those are positions
             // in the sorted list.
             t.route->SortWidePlusPoints();
             t.Lay(DK_PLATE_WIDTH, 5, 2);
             // In the heading row the item data of a column name its plate: column 3 is plate 0
             // and column 4 is plate 1.
             t.Grid().SetItemData(0, 3, 0);
             t.Grid().SetItemData(0, 4, 1);
             t.Row(2, 0, {"100", "线性过渡", "", "5.000"});
             // In a data row the item data of a value cell name the point record behind it. This
             // is how the empty cell in column 3 leads to the deletion of point 0, while point 1
             // at the same station stays.
             t.Grid().SetItemData(2, 3, 0);
             t.Grid().SetItemData(2, 4, 1);
             t.view.WriteRowBack(2);
             ASSERT_EQ(t.route->GetRecordCount(RK_WIDE_PLUS_POINTS), 1);
             PLATE_CHANGE_POINT p{};
             ASSERT_EQ(t.route->GetWidePlusPoint(&p, 0), 1);
             EXPECT_EQ(p.nSection, 1);
             EXPECT_EQ(p.value, 5.0f);
             // The cell must let go of the deleted point. The point of plate 1 has moved up to
             // index 0, so an old 0 here would now name the other plate's record.
             EXPECT_EQ(t.Grid().GetItemData(2, 3), -1);
         }},
        {"a known point renamed to another's name keeps its own",
         [](Bench& t) {
             t.doc.m_planeNet.AddRecord(COORDINATE{"K1", "", {}, 1, 2, 0}, -1);
             t.doc.m_planeNet.AddRecord(COORDINATE{"K2", "", {}, 3, 4, 0}, -1);
             t.Lay(DK_NET_KNOWN_POINTS, 6, 2);
             // The row belongs to record 1, which is K2. Its coordinates match the stored ones, so
             // the name is the one thing the edit changes, and it clashes with record 0.
             t.Row(2, 1, {"K1", "3", "4", "0", ""});
             t.view.WriteRowBack(2);
             COORDINATE p{};
             ASSERT_EQ(t.doc.m_planeNet.GetRecord(&p, 1), 1);
             EXPECT_EQ(std::string(p.Name), "K2");
             // The refusal also puts the old name back into the cell, so the grid and the record
             // agree again.
             EXPECT_EQ(t.Cell(2, 1), "K2");
             ASSERT_EQ(t.messages.Texts().size(), 1u);
             EXPECT_EQ(t.messages.Texts()[0], "点名<K1>已存在。");
         }},
        {"a surveyed tunnel point raised in the section rises in elevation",
         [](Bench& t) {
             TUNNEL_MEASURED_SECTION section;
             section.points.resize(2);
             section.points[1].sectionHeight = 2.0;
             section.points[1].Z = 102.0;
             t.doc.m_tunnelSectionFile.Sections().push_back(section);
             t.doc.m_nCurrentRecord = 0;
             t.Lay(DK_TUNNEL_MEASURED, 11, 3);
             // Row fills cells from column 1 on, so the name in column 0 is set separately. Grid
             // row 3 is point 1, because row 1 describes the section and the points begin in row
             // 2.
             t.Grid().SetItemText(3, 0, U("B"));
             t.Row(3, 1, {"2.500", "0.000"});
             t.view.WriteRowBack(3);
             const TUNNEL_MEASURED_POINT& p = t.doc.m_tunnelSectionFile.Sections()[0].points[1];
             EXPECT_EQ(p.sectionHeight, 2.5);
             // The elevation moves by the same amount as the height in the section: 2.5 - 2.0 =
             // 0.5, so 102.0 becomes 102.5.
             EXPECT_EQ(p.Z, 102.5);
             EXPECT_EQ(std::string(p.name), "B");
             EXPECT_EQ(t.Cell(3, 5), "102.500");
         }},
    };
    // Each case runs on a new bench. A failed ASSERT leaves just the lambda of that case, so the
    // following ones still run, and the trace puts the case name into its failures.
    for (const WriterCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bench bench;
        c.run(bench);
    }
}

// Station writes of the tunnel pages go to the drawing's station; the route's start stays where it
// is when an element is edited afterwards.
TEST_F(RowWriters, TunnelRowsLeaveTheRouteStartAlone) {
    ElementRoute({200, 300}, 500.0);
    TUNNEL tunnel{};
    tunnel.Mile = 550;
    tunnel.Length = 100;
    route->AddRecord(RK_TUNNELS, tunnel);
    // The tunnel must be made current after it is added and before its rows are written, so that
    // the tunnel pages have a tunnel to work on.
    route->SetCurrentTunnel(0);
    route->AddRecord(RK_TUNNEL_SECTIONS, TUNNEL_SECTION{}, 0);
    route->AddRecord(RK_TUNNEL_OFFSETS, TUNNEL_OFFSET{}, 0);

    Lay(DK_TUNNEL_TEMPLATES_FIXED, 8, 1);
    Row(1, 0, {"2.00", "", "", "", "1.250", "0", "0"});
    view.WriteRowBack(1);
    Lay(DK_TUNNEL_OFFSET, 4, 1);
    Row(1, 0, {"560", "突变", "0.75"});
    view.WriteRowBack(1);
    EXPECT_EQ(doc.m_dSectionStation, 0.75);
    // This is the value the element edit below recomputes from. If a tunnel row had overwritten it
    // with 0.75, the first element would no longer start at 500.
    EXPECT_EQ(doc.m_dStartChainage, 500.0);

    doc.m_bElementPageOption = 1;
    Lay(DK_ELEMENT_LINE, 12, 3);
    Row(1, 0, {"200", "", "", "0.000000", "右转圆", "1000", "", "", "", "", ""});
    Row(3, -1, {});
    view.WriteRowBack(1);
    const double start = Element(0).Mile, radius = Element(0).StartRadius, next = Element(1).Mile;
    EXPECT_EQ(start, 500.0);
    EXPECT_EQ(radius, 1000.0);
    // The first element still has length 200, so the second one starts at 500 + 200 = 700.
    EXPECT_NEAR(next, 700.0, 1e-9);
    TUNNEL_SECTION section{};
    ASSERT_EQ(route->GetTunnelSection(&section, 0, 0), 1);
    const double offset = section.Offset;
    EXPECT_EQ(offset, 1.25);
}

// A straight road northward with one right plate (10 m at -2 %, 0.5 m of layers) on a 1 % grade
// from 100 at station 0: at station 500, 5 m right, the grade line is at 105, the surface at
// 105 - 0.1 = 104.9 and the subgrade 0.5 lower.
class ComputationRows : public RowWriters {
protected:
    ComputationRows() {
        route->AddRecord(RK_JDS, Jd("QD", 0, 0));
        route->AddRecord(RK_JDS, Jd("ZD", 1000, 0));
        // The conversion needs both points in place. EXPECT is used because the ASSERT macros
        // return from the function, which a constructor does not allow.
        EXPECT_EQ(route->JdToElements(0.0, 0.0, -1), 1);
        route->AddRecord(RK_PROFILE_DATAS, GRADE_POINT{0, 100, 0});
        route->AddRecord(RK_PROFILE_DATAS, GRADE_POINT{1000, 110, 0});
        TRANSECT_PLATE plate{};
        plate.Direction = 2;
        plate.Wide = 10;
        plate.Slope = -2;
        plate.Thick = 0.5f;
        // -1 in these range ends says that the plate has no widening and no crossfall points, so
        // width and slope are constant. The zeros of the empty record would name point 0.
        plate.FirstWidePlusPoint = plate.LastWidePlusPoint = -1;
        plate.FirstSuperElePoint = plate.LastSuperElePoint = -1;
        route->AddRecord(RK_TRANSECTS, plate);
    }
};

TEST_F(ComputationRows, ForwardRowShowsTheSubgradeElevation) {
    // One row takes two inputs, station and offset, and their places must exist before the row is
    // written.
    doc.m_forwardInputs.assign(2, 0.0);
    Lay(DK_FORWARD, 10, 2);
    Row(1, -1, {"500", "5"});
    view.WriteRowBack(1);
    EXPECT_EQ(doc.m_forwardInputs[0], 500.0);
    EXPECT_EQ(doc.m_forwardInputs[1], 5.0);
    EXPECT_EQ(Grid().GetItemData(1, 0), 1);
    // The route runs north from (0, 0), so station 500 with 5 to the right is N 500 and E 5.
    EXPECT_EQ(Cell(1, 3), "500.0000");
    EXPECT_EQ(Cell(1, 4), "5.0000");
    EXPECT_EQ(Cell(1, 5), "105.000");
    EXPECT_EQ(Cell(1, 6), "0.500");
    // Grade line less crossfall less layers: 105 - 5 × 0.02 - 0.5 = 104.4.
    EXPECT_EQ(Cell(1, 7), "104.400");
    EXPECT_EQ(Cell(1, 8), "-2.000%");
    EXPECT_EQ(Cell(1, 9), U("0°00′00.0″"));
}

TEST_F(ComputationRows, InverseRowShowsFillFromTheSubgrade) {
    // One list entry serves row 1; row 2 of the grid deliberately has none.
    doc.m_inversePoints.assign(1, COORDINATE{});
    Lay(DK_INVERSE, 12, 2);
    Row(1, -1, {"P1", "500", "5", "104"});
    view.WriteRowBack(1);
    EXPECT_EQ(std::string(doc.m_inversePoints[0].Name), "P1");
    EXPECT_EQ(Cell(1, 5), "K0+500.000");
    EXPECT_EQ(Cell(1, 6), "5.000");
    EXPECT_EQ(Cell(1, 7), "105.000");
    EXPECT_EQ(Cell(1, 9), "104.400");
    // Fill is the subgrade less the measured elevation: 104.4 - 104 = 0.4, positive because the
    // ground lies below the subgrade.
    EXPECT_EQ(Cell(1, 10), "0.400");
    EXPECT_EQ(Cell(1, 11), "-2.000%");
    // A row without its list entry computes nothing.
    Row(2, -1, {"P2", "500", "5", "104"});
    view.WriteRowBack(2);
    EXPECT_TRUE(Cell(2, 5).isEmpty());
    EXPECT_EQ(doc.m_inversePoints.size(), 1u);
}

// An element that ends in the repeated zone of an overlap (front 1100, back 1000): its end at
// continuous 1150 shows as the second pass "+1050"; an edit of its radius keeps its length.
TEST_F(RowWriters, ElementEndingInAnOverlapKeepsItsLength) {
    route->AddRecord(RK_BREAK_PILES, BREAK_CHAIN{1100, 1000});
    ElementRoute({1150, 100});
    doc.m_bElementPageOption = 0;
    Lay(DK_ELEMENT_LINE, 12, 3);
    // Behind the overlap the station is 1000 + (1150 - 1100) = 1050. The plus sign matters: 1050
    // also occurs on the first pass, and reading it as that would shorten the element to 1050.
    Row(1, 0, {"1150.0000", "+1050.0000", "", "0.000000", "右转圆", "5000", "", "", "", "", ""});
    Row(2, 1, {"100.0000", "1150.0000", "", "", "直线", "", "", "", "", "", ""});
    view.WriteRowBack(1);
    const double length = Element(0).Length, radius = Element(0).StartRadius;
    EXPECT_EQ(length, 1150.0);
    EXPECT_EQ(radius, 5000.0);
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_EQ(Cell(1, 2), "+1050.0000");
    EXPECT_EQ(Cell(2, 2), "1150.0000"); // 1250 continuous is past the zone
}

// A tunnel item stored with a negative angle (the larger arc over its chord) is shown as "-1"; an
// edit of its radius keeps the angle.
TEST_F(RowWriters, TunnelItemKeepsItsLargerArc) {
    // The angle -1 is a mark here and not an angle in degrees. The row changes just the radius,
    // from 5 to 6, and the distances must come back in their own fields.
    TUNNEL_MODEL model{};
    route->AddRecord(RK_TUNNEL_MODELS, model);
    route->AddRecord(RK_MODEL_ITEMS, MODEL_ITEM{2, 3, 5, -1}, 0);
    doc.m_nCurrentRecord = 0;
    doc.m_nSide = 2;
    Lay(DK_TUNNEL_EXCAVATION, 6, 1);
    Row(1, 0, {"3.0000", "2.0000", "6.000", "-1"});
    view.WriteRowBack(1);
    MODEL_ITEM item{};
    ASSERT_EQ(route->GetModelItem(&item, 0, 0), 1);
    EXPECT_EQ(item.angle, -1.0);
    EXPECT_EQ(item.radius, 6.0);
    EXPECT_EQ(item.dx, 2.0);
    EXPECT_EQ(item.dy, 3.0);
}

// A new crossfall point goes to the end of the list; the plates' ranges are rebuilt at once, so the
// other plate's values at its stations do not change.
TEST_F(RowWriters, NewCrossfallPointKeepsTheOtherPlate) {
    TRANSECT_PLATE plate{};
    plate.Direction = 2;
    plate.Wide = 3.5f;
    plate.Slope = -2;
    route->AddRecord(RK_TRANSECTS, plate);
    route->AddRecord(RK_TRANSECTS, plate);
    route->AddRecord(RK_SUPER_ELE_POINTS, PLATE_CHANGE_POINT{100, 0, 0, -2.5f});
    route->AddRecord(RK_SUPER_ELE_POINTS, PLATE_CHANGE_POINT{100, 1, 0, -3.0f});
    route->AddRecord(RK_SUPER_ELE_POINTS, PLATE_CHANGE_POINT{200, 1, 0, -4.0f});
    route->SortSuperElePoints();
    Lay(DK_PLATE_SLOPE, 5, 4);
    Grid().SetItemData(0, 3, 0);
    Grid().SetItemData(0, 4, 1);
    Row(2, 0, {"100", "线性过渡", "-2.50", "-3.00"});
    Grid().SetItemData(2, 3, 0);
    Grid().SetItemData(2, 4, 1);
    Row(3, 2, {"200", "线性过渡", "", "-4.00"});
    // Plate 0 has no point at 200, so column 3 keeps -1 and column 4 names record 2.
    Grid().SetItemData(3, 4, 2);
    Row(4, -1, {"300", "线性过渡", "-5", ""});
    view.WriteRowBack(4);
    // Three points and one new one. The empty cell for plate 1 in the new row adds nothing.
    ASSERT_EQ(route->GetRecordCount(RK_SUPER_ELE_POINTS), 4);
    EXPECT_FLOAT_EQ(route->GetTransectSlopeAtChainage(100, 1), -3.0f);
    EXPECT_FLOAT_EQ(route->GetTransectSlopeAtChainage(200, 1), -4.0f);
    EXPECT_FLOAT_EQ(route->GetTransectSlopeAtChainage(300, 0), -5.0f);
    EXPECT_FLOAT_EQ(route->GetTransectSlopeAtChainage(200, 0), -3.75f); // linear from -2.5 to -5
}

// A measured cross section at station 500 on the straight road: moving the right point from 4 to 2
// moves the centre ground elevation (interpolated under the centre line) to 100 + 4 × 2 / 6.
TEST_F(ComputationRows, SectionPointEditShowsTheNewCentreGround) {
    MEASURED_SECTION section;
    section.chainage = 500;
    MEASURED_POINT left, right;
    std::strcpy(left.name, "L");
    left.offset = -4;
    left.Z = 100;
    std::strcpy(right.name, "R");
    right.offset = 4;
    right.Z = 102;
    section.points = {left, right};
    doc.m_sectionFile.Sections().push_back(section);
    doc.m_nCurrentRecord = 0;
    // Before the edit the centre ground is 100 + 2 × 4 / 8 = 101, which is the text put into row 1
    // below.
    Lay(DK_SECTION_MEASURED, 9, 3);
    Grid().SetItemText(1, 5, U("101.000"));
    Grid().SetItemText(2, 0, U("L"));
    Row(2, 0, {"-4.000", "100.000"});
    Grid().SetItemText(3, 0, U("R"));
    Row(3, 1, {"2.000", "102.000"});
    view.WriteRowBack(3);
    const MEASURED_SECTION& stored = doc.m_sectionFile.Sections()[0];
    EXPECT_EQ(stored.points[1].offset, 2.0);
    // On the straight northward road X equals the station and Y the offset, so the new offset of 2
    // must also move the stored coordinates.
    EXPECT_NEAR(stored.points[1].X, 500.0, 1e-9);
    EXPECT_NEAR(stored.points[1].Y, 2.0, 1e-9);
    EXPECT_EQ(Cell(1, 5), "101.333");
    EXPECT_EQ(Cell(3, 7), "104.960"); // 105 - 2 × 0.02
    // The centre ground has changed, so the other row is refreshed too: 100 - 101.333 = -1.333 for
    // L and 102 - 101.333 = 0.667 for R.
    EXPECT_EQ(Cell(2, 6), "-1.333");
    EXPECT_EQ(Cell(3, 6), "0.667");
    EXPECT_NE(doc.m_sectionFile.ModifiedFlags(), 0);
}

} // namespace
