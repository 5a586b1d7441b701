// The design input pages as they are filled from the model: headers, widths, the cells of each row
// with their formats (hand values), the order the pages put records in, and the input row.

#include "tests/views/page_fixture.h"

#include "adjust/plane_network.h"
#include "document/data_kind.h"
#include "model/geometry.h"

#include <QColor>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace ondrava::test {
namespace {

using Texts = std::vector<QString>;

// Formats are compared as whole values, so one flag more or less in a page's cells fails the
// check.
constexpr unsigned kCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;

QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class InputPages : public PageTest {};
// The default route of InputPages answers DK_JD_LINE with the element page, as a test below shows.
// The intersection-point page therefore needs this fixture, which passes 0 to PageTest.
class JdPages : public PageTest {
protected:
    JdPages() : PageTest(0) {}
};

TEST_F(InputPages, ControlPointsShowNamesLeftAndNumbersRightWithAnInputRow) {
    AddControlPoints(doc);
    Show(DK_CONTROL_POINTS);
    EXPECT_EQ(Header(), (Texts{"点名", "坐标X(m)", "坐标Y(m)", "高程(m)", "备注"}));
    EXPECT_EQ(ColumnWidths(Grid()), (std::vector<int>{120, 100, 100, 80, 120}));
    EXPECT_EQ(Grid().GetFixedColumnCount(), 1);
    EXPECT_EQ(Row(1), (Texts{"P1", "1000.1234", "2000.5678", " 10.5000", "K1"}));
    // Numbers have four decimals and are padded to at least eight characters: -5 becomes "
    // -5.0000", while 1000.1234 needs nine and gets no padding.
    EXPECT_EQ(Row(2), (Texts{"P2", " -5.0000", "  0.2500", "  0.0000", ""}));
    const unsigned common = DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
    EXPECT_EQ(Grid().GetItemFormat(1, 1), DT_LEFT | common);
    EXPECT_EQ(Grid().GetItemFormat(1, 3), DT_RIGHT | common);
    EXPECT_EQ(Grid().GetItemFormat(1, 5), DT_LEFT | common);
    ASSERT_EQ(Grid().GetRowCount(), 4); // the input row
    EXPECT_EQ(Row(3), (Texts{"", "", "", "", ""}));
    // Column 0 carries the zero-based record index, so row 2 holds 1.
    EXPECT_EQ(Grid().GetItemData(2, 0), 1);
}

TEST_F(InputPages, KnownPointsComeFromTheNetworkWithoutARoute) {
    // No route is chosen, so the points can only come from the document's network. The page is
    // filled directly, with the data kind set by hand.
    doc.m_project.currentRoute = -1;
    doc.m_planeNet.AddRecord(Point("A", 1.0, 2.0, 3.0), -1);
    COORDINATE empty = Point("", 0.0, 0.0, 0.0);
    // The mark 0xFF in the last place of the name makes the slot count as empty. The cast is
    // needed because the value does not fit a signed char.
    empty.Name[12] = static_cast<char>(0xFF); // an empty slot
    doc.m_planeNet.AddRecord(empty, -1);
    doc.m_planeNet.AddRecord(Point("C", 4.0, 5.0, 6.0), -1);
    doc.m_nDataKind = DK_NET_KNOWN_POINTS;
    view.Page(DK_NET_KNOWN_POINTS)->Fill(DK_NET_KNOWN_POINTS);
    ASSERT_EQ(Grid().GetRowCount(), 4); // and the input row of a free slot
    EXPECT_EQ(Row(1), (Texts{"A", "  1.0000", "  2.0000", "  3.0000", ""}));
    EXPECT_EQ(Row(2)[0], "C");
    // The empty slot 1 is skipped on the page, but C keeps its slot number 2 and does not get its
    // position 1. A change made in that row thus reaches the right record.
    EXPECT_EQ(Grid().GetItemData(2, 0), 2); // the slot's index
    EXPECT_EQ(Grid().GetItemData(3, 0), -1);
}

TEST_F(InputPages, BreakChainsShowTheirKindAndLockWhenEditingWasDeclined) {
    AddBreakChains(*route);
    Show(DK_BREAK_CHAINS);
    EXPECT_EQ(Header(), (Texts{"开始桩号(m)", "结束桩号(m)", "断链描述"}));
    EXPECT_EQ(ColumnWidths(Grid()), (std::vector<int>{120, 120, 160}));
    // The kind follows from the difference. From 1100 back to 1000 the stations repeat, a long
    // chain of 100 m; from 2000 on to 2050 they jump, a short chain of 50 m.
    EXPECT_EQ(Row(1), (Texts{"1100.000", "1000.000", "长链长度  100.000m"}));
    EXPECT_EQ(Row(2), (Texts{"2000.000", "2050.000", "短链长度   50.000m"}));
    EXPECT_EQ(Grid().GetRowCount(), 4);
    EXPECT_TRUE(Grid().IsCellEditable(1, 1));

    // On this page the current record is no row choice but a lock: with 1 the input row goes away
    // and both chainage columns become read-only.
    doc.m_nCurrentRecord = 1;
    Show(DK_BREAK_CHAINS);
    EXPECT_EQ(Grid().GetRowCount(), 3); // no input row
    for (int row : {1, 2})
        for (int col : {1, 2})
            EXPECT_FALSE(Grid().IsCellEditable(row, col)) << row << "," << col;
}

TEST_F(JdPages, IntersectionPointsShowCurveValuesOnlyWhenSetAndNeverForTheStart) {
    JD_POINT start{};
    SetName(start.Name, "QD");
    start.Radius = 800.0; // stored, but the start point has no curve
    start.SpiralInLength = 50.0;
    route->AddRecord(RK_JDS, start);
    JD_POINT jd{};
    SetName(jd.Name, "JD1");
    jd.N = 1234.5;
    jd.E = -0.125;
    // The float 0.001f widened to double is slightly more than 0.001, about 0.0010000000475. A
    // limit written as the double 0.001 would let it show, so this value fixes the limit at the
    // float one, which has to be exceeded.
    jd.SpiralInLength = static_cast<double>(0.001f); // not above the threshold
    // A negative value far from zero has to show, so the limit applies to the magnitude and not to
    // the signed number.
    jd.Radius = -150.0;                              // a virtual intersection point, shown as stored
    jd.SpiralOutLength = 0.002;
    jd.SpiralInStartRadius = -80.0; // minus a spiral parameter, shown as stored
    route->AddRecord(RK_JDS, jd);
    Show(DK_JD_LINE);
    EXPECT_EQ(Header(), (Texts{"交点名", "坐标X", "坐标Y", "第一缓曲长", "圆半径", "第二缓曲长",
                               "第一缓曲起点半径", "第二缓曲终点半径"}));
    EXPECT_EQ(ColumnWidths(Grid()), (std::vector<int>{90, 120, 120, 90, 90, 90, 110, 110}));
    // The stored radius 800 and spiral 50 stay hidden on the first row, although both are well
    // above the limit.
    EXPECT_EQ(Row(1), (Texts{"QD", " 0.00000", " 0.00000", "", "", "", "", ""}));
    EXPECT_EQ(Row(2), (Texts{"JD1", "1234.50000", "-0.12500", "", "-150.0000", "   0.002", "-80.0000", ""}));
    EXPECT_EQ(Grid().GetRowCount(), 4);
}

TEST_F(InputPages, ElementsShowTypeRadiiEndPointsAndChainages) {
    AddElementLine(*route);
    Show(DK_JD_LINE); // an element route shows its element page
    // Show was asked for the intersection-point page; the document's data kind tells which page
    // really came up.
    EXPECT_EQ(doc.m_nDataKind, DK_ELEMENT_LINE);
    EXPECT_EQ(Header(),
              (Texts{"线元长度(m)", "终点桩号(m)", "起点偏移(m)", "起点方位角(度.分秒)", "线型",
                     "开始半径(m)", "结束半径(m)", "回旋参数", "终点坐标X", "终点坐标Y", "终点方位角"}));
    EXPECT_EQ(ColumnWidths(Grid()), (std::vector<int>{100, 120, 80, 130, 80, 80, 80, 80, 110, 110, 100}));
    // The first element shows its start azimuth, while the later ones leave that cell empty. A
    // straight has no radii and no spiral parameter, so those three cells are empty too.
    EXPECT_EQ(Row(1), (Texts{"100.0000", "  K0+100.000", "", "  0.000000", "直线", "", "", "", "1100.0000",
                             "500.0000", "0°00′00.0″"}));
    // 1100 + 200 sin 0.5 = 1195.88511, 300 + 200 cos 0.5 = 475.51651, 360° - 28°38′52.4″.
    EXPECT_EQ(Row(2), (Texts{"100.0000", "  K0+200.000", "", "", "左转圆", " 200.000", " 200.000", "",
                             "1195.8851", "475.5165", "331°21′07.6″"}));
    // A spiral from the tangent to a left radius: 0 and 300 shown, A = √(300·60) = 134.164.
    const Texts spiral = Row(3);
    // Just the first eight cells of the spiral are compared; its end coordinates and end azimuth
    // are left out.
    EXPECT_EQ(Texts(spiral.begin(), spiral.begin() + 8),
              (Texts{" 60.0000", "  K0+260.000", "", "", "左转缓", "   0.000", " 300.000", "134.164"}));
    EXPECT_EQ(Grid().GetRowCount(), 5);

    // The radii the type uses are typed: the arc's start radius, both radii of the spiral.
    for (auto [row, col] : {std::pair{2, 6}, std::pair{3, 6}, std::pair{3, 7}}) {
        EXPECT_TRUE(Grid().IsCellEditable(row, col)) << row << "," << col;
        EXPECT_FALSE(Grid().GetItemBkColour(row, col).isValid()) << row << "," << col;
    }
    // A straight uses neither radius. An arc shows 200 in both columns, but only its start radius
    // can be typed, so the end radius is locked.
    for (auto [row, col] : {std::pair{1, 6}, std::pair{1, 7}, std::pair{2, 7}})
        EXPECT_FALSE(Grid().IsCellEditable(row, col)) << row << "," << col;

    // A project that may not be edited shows no typed radius either.
    doc.m_bEditable = 0;
    // Without the input row there are the header and three elements, so 4 rows. Cell (2, 6), which
    // could be typed above, now carries the read-only state.
    Show(DK_ELEMENT_LINE);
    EXPECT_EQ(Grid().GetRowCount(), 4);
    EXPECT_TRUE(Grid().GetItemState(2, 6) & GridState::kReadOnly);
}

TEST_F(InputPages, ElementEndInARepeatedZoneIsMarkedSoThatItReadsBackWhereItIs) {
    // Overlap: front 1100, back 1000; the second element ends at continuous 1150, station 1050 on
    // the second pass.
    route->AddRecord(RK_BREAK_PILES, BREAK_CHAIN{1100.0, 1000.0});
    // The elements end at continuous 1000 and 1150. The second lies 50 past the front chainage
    // 1100, and 1000 + 50 gives station 1050, which the first pass has already used once.
    for (double length : {1000.0, 150.0}) {
        ROAD_ELEMENT e{};
        e.Length = length;
        route->AddRecord(RK_SECTIONS, e);
    }
    // The elements were added with a length alone, so their starts have to be worked out before
    // the page can show where they end.
    route->RecomputeElementStarts(0.0, 0);
    doc.m_bElementPageOption = 0;
    Show(DK_ELEMENT_LINE);
    EXPECT_EQ(Grid().GetItemText(1, 2), "1000.0000");
    EXPECT_EQ(Grid().GetItemText(2, 2), "+1050.0000");
    // Reads the shown text back. The plus sign selects the second pass, so the result is the
    // continuous 1150 and not the 1050 of the first pass.
    EXPECT_DOUBLE_EQ(route->ParseChainage(Grid().GetItemText(2, 2).toStdString()), 1150.0);
}

TEST_F(InputPages, GradePointsShowNoCurveAtTheEnds) {
    AddGradePoints(*route);
    // Gives the last grade point a radius, so the empty cell in row 3 comes from its place at the
    // end and not from a missing value.
    route->SetGradePoint(2, route->Version(), GRADE_POINT{1000.0, 105.0, 2000.0}); // stored, not shown
    Show(DK_PROFILE);
    EXPECT_EQ(Header(), (Texts{"变坡点桩号(m)", "变坡点高程(m)", "竖曲线半径(m)"}));
    EXPECT_EQ(Row(1), (Texts{"  K0+000.000", "100.0000", ""}));
    EXPECT_EQ(Row(2), (Texts{"  K0+500.000", "110.0000", "3000.000"}));
    EXPECT_EQ(Row(3), (Texts{"  K1+000.000", "105.0000", ""}));
    EXPECT_EQ(Grid().GetRowCount(), 5);
}

TEST_F(InputPages, PlatesOfOneSideAndAPlateWithoutASideIsGivenTheOtherSide) {
    AddPlates(*route);
    // This becomes record 3, behind two left plates and one right plate.
    route->AddRecord(RK_TRANSECTS, Plate(0, "X", 1.0f, 0.0f, 0.0f, 0.0f, 0)); // names no side
    doc.m_nSide = 2;
    Show(DK_TRANSECT);
    EXPECT_EQ(Header(), (Texts{"板块名称", "宽度(m)", "横坡%", "结构层厚(m)", "板块高差(m)", "主路基板块"}));
    ASSERT_EQ(Grid().GetRowCount(), 3); // plate 2 and the input row
    EXPECT_EQ(Row(1), (Texts{"行车道", "3.750", "-2.00", "0.500", "0.000", "是"}));
    // The row holds the index among the plates of both sides, 2, and not its position among the
    // right ones.
    EXPECT_EQ(Grid().GetItemData(1, 0), 2);
    TRANSECT_PLATE repaired;
    ASSERT_TRUE(route->GetTransect(&repaired, 3));
    // Filling the page writes to the route: the plate without a side got side 1 because side 2 was
    // being shown. That is also why it is missing from the rows above and appears as the third
    // left plate below.
    EXPECT_EQ(repaired.Direction, 1);

    doc.m_nSide = 1;
    Show(DK_TRANSECT);
    ASSERT_EQ(Grid().GetRowCount(), 5);
    EXPECT_EQ(Row(2), (Texts{"土路肩", "0.750", "-4.00", "0.000", "0.250", "否"}));
    EXPECT_EQ(Grid().GetItemData(3, 0), 3);
}

TEST_F(InputPages, WithoutARoadSideNoPlateIsListedOrTouched) {
    route->AddRecord(RK_TRANSECTS, Plate(0, "X", 1.0f, 0.0f, 0.0f, 0.0f, 0));
    doc.m_nSide = 0;
    // With side 0 there is no other side to give, so the plate has to keep its direction 0, and
    // the page shows its header alone.
    view.Page(DK_TRANSECT)->Fill(DK_TRANSECT);
    EXPECT_EQ(Grid().GetRowCount(), 1);
    TRANSECT_PLATE plate;
    ASSERT_TRUE(route->GetTransect(&plate, 0));
    EXPECT_EQ(plate.Direction, 0);
}

TEST_F(InputPages, WideningPointsAreSortedAndPlacedInRowsByChainage) {
    AddPlates(*route);
    // A value that the page would not produce itself, so that the last check can tell whether
    // filling changed it.
    doc.m_dStartChainage = 7.0;
    // Stored out of order; plates 0 and 2 change within 5 mm of each other, plate 1 6 mm on.
    route->AddRecord(RK_WIDE_PLUS_POINTS, ChangePoint(100.004, 2, 0, 4.0f));
    route->AddRecord(RK_WIDE_PLUS_POINTS, ChangePoint(100.0, 0, 1, 3.5f));
    route->AddRecord(RK_WIDE_PLUS_POINTS, ChangePoint(50.0, 0, 0, 3.75f));
    route->AddRecord(RK_WIDE_PLUS_POINTS, ChangePoint(100.006, 1, 2, 1.0f));
    Show(DK_PLATE_WIDTH);

    EXPECT_EQ(Grid().GetFixedRowCount(), 2);
    // Left plates from the outermost in, then the right ones.
    EXPECT_EQ(Header(), (Texts{"变化点桩号", "变化方式", "左－土路肩", "左－行车道", "右－行车道"}));
    EXPECT_EQ(ColumnWidths(Grid()), (std::vector<int>{100, 120, 100, 100, 100}));
    EXPECT_EQ((std::vector<long long>{Grid().GetItemData(0, 3), Grid().GetItemData(0, 4),
                                      Grid().GetItemData(0, 5)}),
              (std::vector<long long>{1, 0, 2}));
    EXPECT_EQ(Row(1), (Texts{"", "标准断面宽度", "  0.750", "  3.750", "  3.750"}));
    EXPECT_EQ(Row(2), (Texts{"  K0+050.000", "线性过渡", "", "  3.750", ""}));
    // The points at 100.0 and 100.004 share a row, which takes its station and its kind of change
    // from plate 0, the cubic one, and not the linear kind of plate 2. The point at 100.006 is 2
    // mm from its neighbour but 6 mm from the row's station, so it gets a row of its own.
    EXPECT_EQ(Row(3), (Texts{"  K0+100.000", "三次抛物线过渡", "", "  3.500", "  4.000"}));
    EXPECT_EQ(Row(4), (Texts{"  K0+100.006", "四次抛物线过渡", "  1.000", "", ""}));
    EXPECT_EQ(Grid().GetRowCount(), 6);

    // The points are stored sorted by plate and chainage; the cells keep their indices.
    PLATE_CHANGE_POINT first;
    // Sorting gives index 0 to plate 0 at 50, index 1 to plate 0 at 100, index 2 to plate 1 and
    // index 3 to plate 2. The cells checked below carry these new indices, and a cell without a
    // point carries -1.
    ASSERT_TRUE(route->GetWidePlusPoint(&first, 0));
    EXPECT_EQ(first.Mile, 50.0);
    EXPECT_EQ(Grid().GetItemData(3, 4), 1);
    EXPECT_EQ(Grid().GetItemData(3, 5), 3);
    EXPECT_EQ(Grid().GetItemData(4, 3), 2);
    EXPECT_EQ(Grid().GetItemData(3, 3), -1);
    // The section drawing is at the first change point; the route's start chainage stays.
    EXPECT_EQ(doc.m_dSectionStation, 50.0);
    EXPECT_EQ(doc.m_dStartChainage, 7.0);
}

// The superelevation pages show their stations as the user reads them, with the route's prefix.
TEST_F(InputPages, CrossfallPointsShowSlopes) {
    AddPlates(*route);
    route->AddRecord(RK_SUPER_ELE_POINTS, ChangePoint(20.0, 2, 1, 4.5f));
    Show(DK_PLATE_SLOPE);
    // Slopes have two decimals where widths have three. The columns run as on the width page, so
    // plate 1, the outer left one with -4, comes first.
    EXPECT_EQ(Row(1), (Texts{"", "标准断面坡度", "  -4.00", "  -2.00", "  -2.00"}));
    EXPECT_EQ(Row(2), (Texts{"  K0+020.000", "三次抛物线过渡", "", "", "   4.50"}));
}

TEST_F(InputPages, TunnelTemplateItemsOfOneSide) {
    AddTunnel(*route);
    doc.m_nCurrentRecord = 0;
    doc.m_nSide = 1;
    // This item is record 3, behind the items of both sides. Its negative radius -2 marks the
    // major arc: the page shows the radius as 2.000 and puts -1 in the angle column.
    route->AddRecord(RK_MODEL_ITEMS, MODEL_ITEM{0.5, 0.5, -2.0, -200.0}, 0); // the major arc
    Show(DK_TUNNEL_EXCAVATION);
    EXPECT_EQ(Header(), (Texts{"平距(m)", "高差(m)", "半径(m)", "圆心角(度.分秒)", "拱元类型"}));
    EXPECT_EQ(ColumnWidths(Grid()), (std::vector<int>{80, 80, 80, 120, 80}));
    EXPECT_EQ(Row(1), (Texts{"", "", "   5.000", "90.00000", "圆弧"}));
    // A straight piece shows its two distances and no radius or angle; the first row, an arc given
    // by radius and angle, leaves the distances empty.
    EXPECT_EQ(Row(2), (Texts{"  2.2500", "  1.5000", "", "", "直线"}));
    EXPECT_EQ(Row(3), (Texts{"  0.5000", "  0.5000", "   2.000", "-1", "圆弧"}));
    EXPECT_EQ(Grid().GetItemData(3, 0), 3);
    EXPECT_EQ(Grid().GetRowCount(), 5);

    doc.m_nSide = 2;
    Show(DK_TUNNEL_EXCAVATION);
    EXPECT_EQ(Row(1), (Texts{"", "", "   5.000", "30.30000", "圆弧"}));
    // The rows of one side keep the record numbers of the whole template, so the single item of
    // side 2 is number 2.
    EXPECT_EQ(Grid().GetItemData(1, 0), 2);

    doc.m_nCurrentRecord = -1; // no template chosen
    Show(DK_TUNNEL_EXCAVATION);
    EXPECT_EQ(Grid().GetRowCount(), 1);
}

TEST_F(InputPages, TunnelSectionsSortedByCrossSlopeWithTemplateNames) {
    AddTunnel(*route);
    route->AddRecord(RK_TUNNEL_SECTIONS, TUNNEL_SECTION{3.0, 0, 1, 2, 0.25, 1.5, 2.5}, 0);
    // Added second but with the smaller slope, so it has to come first. Its template numbers 7 and
    // -1 both lie outside the list of three and test either end of the range.
    route->AddRecord(RK_TUNNEL_SECTIONS, TUNNEL_SECTION{-1.0, 0, 7, -1, -0.5, 0.0, 0.0}, 0);
    doc.m_dStartChainage = 7.0;
    Show(DK_TUNNEL_TEMPLATES_FIXED);
    EXPECT_EQ(Header(), (Texts{"坡度1:n", "开挖模板", "初支模板", "二衬模板", "隧道中心线偏移", "上台阶高度",
                               "下台阶高度"}));
    EXPECT_EQ(ColumnWidths(Grid()), (std::vector<int>{80, 140, 140, 140, 120, 100, 100}));
    // Template numbers outside the list show nothing.
    EXPECT_EQ(Row(1), (Texts{"  -1.00", "KW", "", "", " -0.500", "  0.000", "  0.000"}));
    EXPECT_EQ(Row(2), (Texts{"   3.00", "KW", "CZ", "EC", "  0.250", "  1.500", "  2.500"}));
    // Row 1 was added as record 1 and now has index 0, because the route itself was put in order
    // and not just the rows.
    EXPECT_EQ(Grid().GetItemData(1, 0), 0); // the sort is stored
    EXPECT_EQ(Grid().GetRowCount(), 4);
    EXPECT_EQ(doc.m_dSectionStation, -0.5);
    EXPECT_EQ(doc.m_dStartChainage, 7.0);
}

TEST_F(InputPages, TunnelChangePointsAndOffsetsByChainage) {
    AddTunnel(*route);
    // Stored with the later station first. The kinds are numbered from 1 on this page: 1 shows as
    // 渐变 and 2 as 突变, whereas the slope data page uses 1 and 0 for them.
    route->AddRecord(RK_TUNNEL_MILES, TUNNEL_MILE{300.0, 1, 0, 1, 2, 1.5f, 2.25f}, 0);
    route->AddRecord(RK_TUNNEL_MILES, TUNNEL_MILE{120.5, 2, 0, -1, 2, 0.0f, 0.0f}, 0);
    route->AddRecord(RK_TUNNEL_OFFSETS, TUNNEL_OFFSET{10.0, 1, -0.75f}, 0);
    // Set to an ordinary station beforehand, so that the 1e9 found after Show can only have been
    // put there while the page was shown.
    doc.m_dSectionStation = 5.0;
    Show(DK_TUNNEL_TEMPLATES);
    EXPECT_EQ(Header(),
              (Texts{"桩号", "变化形式", "开挖模板", "初支模板", "二衬模板", "上台阶高度", "下台阶高度"}));
    EXPECT_EQ(ColumnWidths(Grid()), (std::vector<int>{110, 80, 140, 140, 140, 100, 100}));
    EXPECT_EQ(Row(1), (Texts{"  K0+120.500", "突变", "KW", "", "EC", "  0.000", "  0.000"}));
    EXPECT_EQ(Row(2), (Texts{"  K0+300.000", "渐变", "KW", "CZ", "EC", "  1.500", "  2.250"}));
    EXPECT_EQ(doc.m_dSectionStation, 1e9);

    Show(DK_TUNNEL_OFFSET);
    EXPECT_EQ(Header(), (Texts{"桩号", "变化形式", "隧道中心线偏移"}));
    EXPECT_EQ(Row(1), (Texts{"  K0+010.000", "渐变", "-0.7500"}));
    EXPECT_EQ(Grid().GetRowCount(), 3);

    // The current tunnel is dropped while the route still holds its offsets, so the page has
    // nothing to list or to add to and keeps just its header.
    route->SetCurrentTunnel(-1);
    Show(DK_TUNNEL_OFFSET);
    EXPECT_EQ(Grid().GetRowCount(), 1); // no tunnel: no input row
}

TEST_F(InputPages, TunnelFeaturePoints) {
    AddTunnel(*route);
    TUNNEL_POINT point{};
    SetName(point.Name, "GD");
    point.x = 7.25;
    point.y = -3.5;
    route->AddRecord(RK_TUNNEL_POINTS, point, 0);
    Show(DK_TUNNEL_POINTS);
    EXPECT_EQ(Header(), (Texts{"点名", "高差X(m)", "偏移Y(m)"}));
    // x goes under the height difference and y under the sideways offset, so the first number is
    // the vertical one.
    EXPECT_EQ(Row(1), (Texts{"GD", "  7.2500", " -3.5000"}));
    EXPECT_EQ(Grid().GetRowCount(), 3);
}

TEST_F(InputPages, SlopeDataSortedWithTemplateNamesAndAnInputRowOnlyWithBothTemplateKinds) {
    // Kind 1 is a cut template and kind 0 a fill template, as the messages expected in the steps
    // below show.
    route->AddRecord(RK_SIDE_SLOPES, SideSlope("T0", 1));
    // The fields are the chainage, the kind of change, the fill template and the cut template.
    // Fill template 1 does not exist yet, so its cell is empty until T1 is added in the last step.
    route->AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{200.0, 1, 1, 0}, 2);
    route->AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{100.0, 0, -1, 5}, 2);
    doc.m_nSide = 2;
    Show(DK_SLOPE_PARAMS);
    EXPECT_EQ(Header(), (Texts{"桩号", "变化方式", "右填模板", "右挖模板"}));
    EXPECT_EQ(ColumnWidths(Grid()), (std::vector<int>{100, 80, 100, 100}));
    // Sorted by chainage (and stored so); template numbers outside the list show nothing.
    EXPECT_EQ(Row(1), (Texts{"  K0+100.000", "突变", "", ""}));
    EXPECT_EQ(Row(2), (Texts{"  K0+200.000", "渐变", "", "T0"}));
    SLOPE_DATA first;
    ASSERT_TRUE(route->GetSlopeData(&first, 0, 2));
    EXPECT_EQ(first.Mile, 100.0);

    struct Step {
        const char* what;
        std::vector<std::string> messages;
        int rows;
    };
    // The steps build on each other. T0 starts as the only template, a cut one; then it is turned
    // into a fill template, and at last T1 is added as a cut template. The input row, the fourth
    // row, appears once both kinds exist.
    const Step steps[] = {
        {"cut template only", {"请定义填方边坡模板。"}, 3},
        {"fill template only", {"请定义挖方边坡模板。"}, 3},
        {"both kinds", {}, 4},
    };
    for (int i = 0; i < 3; ++i) {
        if (i == 1) route->SetSideSlope(SideSlope("T0", 0), 0, -1);
        if (i == 2) route->AddRecord(RK_SIDE_SLOPES, SideSlope("T1", 1));
        // Earlier steps and the first Show have left messages behind, so each step compares just
        // the part added after this count.
        const std::size_t before = messages.Texts().size();
        Show(DK_SLOPE_PARAMS);
        const std::vector<std::string> all = messages.Texts();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(before), all.end()),
                  steps[i].messages)
            << steps[i].what;
        EXPECT_EQ(Grid().GetRowCount(), steps[i].rows) << steps[i].what;
    }
    EXPECT_EQ(Row(1)[2], ""); // fill -1: none
    // The name is found by number alone: T1 is a cut template, yet it shows in the fill column
    // because the record holds the number 1 there.
    EXPECT_EQ(Row(2)[2], "T1");

    doc.m_nSide = 1;
    // No template is missing by now, so the absent input row on the left side comes from the
    // document not being editable.
    doc.m_bEditable = 0;
    Show(DK_SLOPE_PARAMS);
    EXPECT_EQ(Header()[2], "左填模板");
    EXPECT_EQ(Grid().GetRowCount(), 1);
}

TEST_F(InputPages, SlopeStepsShowTheValuesTheirTypeUsesAsTyped) {
    route->AddRecord(RK_SIDE_SLOPES, SideSlope("F", 0));
    // The nines stand in fields that the type does not use. One of them on the page would mean
    // that a step shows more values than its type has.
    route->AddRecord(RK_SLOPE_FACTORS, SLOPE_FACTOR{0, 2.0f, -3.0f, 9.0f, 9.0f, 9.0f}, 0);
    // A fill template keeps these negative; the page shows what was typed.
    route->AddRecord(RK_SLOPE_FACTORS, SLOPE_FACTOR{3, 8.0f, -1.5f, 9.0f, 9.0f, 9.0f}, 0);
    route->AddRecord(RK_SLOPE_FACTORS, SLOPE_FACTOR{4, -1.75f, 9.0f, 9.0f, 9.0f, 9.0f}, 0);
    route->AddRecord(RK_SLOPE_FACTORS, SLOPE_FACTOR{2, 1.0f, 0.5f, 0.75f, 1.25f, 0.25f}, 0);
    route->AddRecord(RK_SLOPE_FACTORS, SLOPE_FACTOR{7, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f}, 0);
    doc.m_nCurrentRecord = 0;
    Show(DK_SLOPE_TEMPLATE);
    EXPECT_EQ(Header()[0], "边坡类型");
    EXPECT_EQ(ColumnWidths(Grid()), (std::vector<int>{100, 100, 100, 100, 100, 100}));
    // The platform keeps the sign of its slope, -3.00, while the two slope types below lose
    // theirs: -1.5 shows as 1.50 and -1.75 as 1.75.
    EXPECT_EQ(Row(1), (Texts{"平台", " 2.00", "-3.00", "", "", ""}));
    EXPECT_EQ(Row(2), (Texts{"定高放坡", " 8.00", " 1.50", "", "", ""}));
    EXPECT_EQ(Row(3), (Texts{"自由放坡", " 1.75", "", "", "", ""}));
    EXPECT_EQ(Row(4), (Texts{"梯形边沟", " 1.00", " 0.50", " 0.75", " 1.25", " 0.25"}));
    EXPECT_EQ(Row(5), (Texts{"中心点偏移", " 1.00", " 2.00", " 3.00", " 4.00", " 5.00"}));
    EXPECT_EQ(Grid().GetRowCount(), 7);
}

TEST_F(InputPages, PierLayoutOffersTheBridgeModelsAndChoosesTheFirstPier) {
    BRIDGE bridge{};
    SetName(bridge.Name, "B1");
    route->AddRecord(RK_BRIDGES, bridge);
    route->SetCurrentBridge(0);
    Show(DK_PIER_LAYOUT);
    // A pier needs a model to refer to, so the page does not offer a new row while the bridge has
    // none.
    EXPECT_EQ(Grid().GetRowCount(), 1); // no model: no input row
    EXPECT_TRUE(view.m_listPierTemplates.isEmpty());

    for (const char* name : {"M0", "M1"}) {
        BRIDGE_MODEL model{};
        SetName(model.Name, name);
        route->AddRecord(RK_BRIDGE_MODELS, model, 0);
    }
    BRIDGE_ITEM item{};
    SetName(item.Name, "0#");
    item.Mile = 250.5;
    item.Angle = 90.5; // 90°30'
    item.Distance = -1.25;
    item.Z = 12.5;
    item.Model = 1;
    item.Type = 1;
    route->AddRecord(RK_BRIDGE_ITEMS, item, 0);
    // The second pier is a copy of the first except for its model and type. Number 9 lies outside
    // the two models and leaves the template cell empty without hiding the pier.
    item.Model = 9; // no such model
    item.Type = 0;
    route->AddRecord(RK_BRIDGE_ITEMS, item, 0);
    Show(DK_PIER_LAYOUT);
    EXPECT_EQ(view.m_listPierTemplates, (QStringList{"M0", "M1"}));
    EXPECT_EQ(Header(),
              (Texts{"墩名称", "轴线桩号", "轴线夹角", "墩轴线偏移(m)", "墩台模板", "计算方式", "高程(m)"}));
    EXPECT_EQ(ColumnWidths(Grid()), (std::vector<int>{100, 100, 100, 100, 100, 100, 80}));
    EXPECT_EQ(Row(1), (Texts{"0#", "  K0+250.500", " 90.3000", " -1.2500", "M1", "偏移->旋转", "  12.500"}));
    EXPECT_EQ(Row(2)[4], "");
    EXPECT_EQ(Row(2)[5], "旋转->偏移");
    EXPECT_EQ(Grid().GetRowCount(), 4);
    // The test never sets the current record, so the 0 comes from showing the page.
    EXPECT_EQ(doc.m_nCurrentRecord, 0);
}

TEST_F(InputPages, PierTemplatePointsTakeADiameterOnlyOnPiles) {
    BRIDGE bridge{};
    route->AddRecord(RK_BRIDGES, bridge);
    route->SetCurrentBridge(0);
    BRIDGE_MODEL model{};
    SetName(model.Name, "M0");
    // Decides the wording of the coordinate headers: with 1 they say 绝对. When no model is found,
    // as at the end of this test, they say 相对.
    model.Type = 1; // absolute coordinates
    route->AddRecord(RK_BRIDGE_MODELS, model, 0);
    BRIDGE_AXIS pile{};
    SetName(pile.Name, "Z1");
    pile.dx = 1.5;
    pile.dy = -2.25;
    pile.diameter = 1.2;
    route->AddRecord(RK_BRIDGE_AXES, pile, 0);
    // Copied from the pile, so the corner also stores a diameter of 1.2. Its empty, locked and
    // grey cell is thus due to its type and not to a missing value.
    BRIDGE_AXIS corner = pile;
    corner.Type = 1;
    route->AddRecord(RK_BRIDGE_AXES, corner, 0);
    doc.m_nCurrentRecord = 0;
    Show(DK_PIER_TEMPLATES);
    EXPECT_EQ(Header(), (Texts{"桩柱编号", "点类型", "纵向坐标X(绝对)", "横向坐标Y(绝对)", "桩直径(m)"}));
    EXPECT_EQ(ColumnWidths(Grid()), (std::vector<int>{100, 100, 120, 120, 100}));
    EXPECT_EQ(Row(1), (Texts{"Z1", "桩柱点", "  1.5000", " -2.2500", "   1.200"}));
    EXPECT_EQ(Row(2), (Texts{"Z1", "承台角点", "  1.5000", " -2.2500", ""}));
    EXPECT_TRUE(Grid().IsCellEditable(1, 5));
    EXPECT_FALSE(Grid().GetItemBkColour(1, 5).isValid());
    EXPECT_FALSE(Grid().IsCellEditable(2, 5));
    EXPECT_EQ(Grid().GetItemBkColour(2, 5), QColor(150, 150, 150));
    EXPECT_EQ(Grid().GetRowCount(), 4);

    doc.m_nCurrentRecord = 5; // no such model
    Show(DK_PIER_TEMPLATES);
    EXPECT_EQ(Header()[2], "纵向坐标X(相对)");
    EXPECT_EQ(Grid().GetRowCount(), 1);
}

TEST_F(InputPages, StructuresByType) {
    struct Case {
        std::uint16_t type;
        const char* typeText;
        const char* rightLength; // column 8
        const char* last;        // column 10
    };
    // Right length 30.5 (a wing wall's turning angle 30°30'), last value 7.9 (a count for types 4-8).
    const Case cases[] = {
        {0, "盖板涵", " 30.5000", "  7.900"}, {1, "圆管涵", " 30.5000", "  7.900"},
        {2, "通道", " 30.5000", "  7.900"},   {3, "天桥", " 30.5000", "  7.900"},
        {4, "八字墙", " 30.30000", "7"},      {5, "正向左幅锥坡", " 30.5000", "7"},
        {6, "逆向左幅锥坡", " 30.5000", "7"}, {7, "正向右幅锥坡", " 30.5000", "7"},
        {8, "逆向右幅锥坡", " 30.5000", "7"},
    };
    for (const Case& c : cases) {
        CONSTRUCT construct{};
        construct.Type = c.type;
        construct.MakeType = c.type == 0 ? 0 : 1;
        // Stations rise with the type, so type t is expected in row t + 1 and each row can be told
        // by its station, such as K0+104.000 for type 4.
        construct.Mile = 100.0 + c.type;
        construct.Angle = 75.25; // 75°15'
        construct.FrontWidth = 2.0f;
        construct.BackWidth = 2.5f;
        construct.LeftLength = 10.0f;
        construct.RightLength = 30.5f;
        construct.CenterHeight = 101.25f;
        // Types 4 to 8 show this as a whole number cut off after the point, so 7.9 gives 7 and not
        // 8; the others show it with three decimals.
        construct.Slope = 7.9f;
        route->AddRecord(RK_CONSTRUCTS, construct);
    }
    Show(DK_CONSTRUCTS);
    EXPECT_EQ(ColumnWidths(Grid()), (std::vector<int>{100, 120, 80, 100, 100, 100, 80, 100, 100, 80}));
    EXPECT_EQ(Header()[2], "做 法");
    for (const Case& c : cases) {
        const int row = c.type + 1;
        const Texts expected{QString::asprintf("  K0+%d.000", 100 + c.type),
                             Q(c.typeText),
                             c.type == 0 ? Q("斜交斜做") : Q("斜交正做"),
                             " 75.15000",
                             "  2.0000",
                             "  2.5000",
                             " 10.0000",
                             Q(c.rightLength),
                             "101.2500",
                             Q(c.last)};
        EXPECT_EQ(Row(row), expected) << c.typeText;
    }
    // Nine structures, the header and the input row.
    EXPECT_EQ(Grid().GetRowCount(), 11);
}

TEST_F(InputPages, SectionQueryShowsTheTunnelOffsetAtEachStation) {
    AddTunnel(*route);
    // The change from 0 at station 0 to 2 at station 100 gives 2 × 50 / 100 = 1 at station 50.
    // Station 150 lies past the last point and keeps its value of 2.
    route->AddRecord(RK_TUNNEL_OFFSETS, TUNNEL_OFFSET{0.0, 1, 0.0f}, 0);
    route->AddRecord(RK_TUNNEL_OFFSETS, TUNNEL_OFFSET{100.0, 0, 2.0f}, 0);
    doc.m_sectionStations = {50.0, 150.0};
    Show(DK_SECTION_QUERY);
    EXPECT_EQ(Header(), (Texts{"桩号", "中心线偏移"}));
    EXPECT_EQ(ColumnWidths(Grid()), (std::vector<int>{110, 100}));
    EXPECT_EQ(Row(1), (Texts{"  K0+050.000", "  1.000"})); // halfway along the linear change
    EXPECT_EQ(Row(2), (Texts{"  K0+150.000", "  2.000"}));
    EXPECT_EQ(Grid().GetItemData(2, 0), 1);
    EXPECT_EQ(Grid().GetRowCount(), 4);
}

TEST_F(InputPages, EveryPageOfAFullRouteShowsItsRecordsAndOneBlankRow) {
    AddEveryInput(doc, *route);
    struct Case {
        int page;
        int side;
        // -1 is used where no template has to be chosen. The break-chain page needs it, as another
        // value there can lock the page and remove the input row that this test counts.
        int currentRecord;
        int records; // data rows
        int fixedRows;
    };
    const Case cases[] = {
        {DK_CONTROL_POINTS, 1, -1, 2, 1},   {DK_BREAK_CHAINS, 1, -1, 2, 1},
        {DK_ELEMENT_LINE, 1, -1, 3, 1},     {DK_PROFILE, 1, -1, 3, 1},
        {DK_TRANSECT, 1, -1, 2, 1},         {DK_TRANSECT, 2, -1, 1, 1},
        {DK_PLATE_WIDTH, 1, -1, 2, 2},      {DK_PLATE_SLOPE, 1, -1, 1, 2},
        {DK_TUNNEL_EXCAVATION, 1, 0, 2, 1}, {DK_TUNNEL_EXCAVATION, 2, 0, 1, 1},
        {DK_TUNNEL_POINTS, 1, -1, 1, 1},    {DK_TUNNEL_TEMPLATES_FIXED, 1, -1, 2, 1},
        {DK_TUNNEL_TEMPLATES, 1, -1, 2, 1}, {DK_TUNNEL_OFFSET, 1, -1, 2, 1},
        {DK_SLOPE_PARAMS, 1, -1, 2, 1},     {DK_SLOPE_PARAMS, 2, -1, 2, 1},
        {DK_SLOPE_TEMPLATE, 1, 0, 3, 1},    {DK_SLOPE_TEMPLATE, 1, 1, 1, 1},
        {DK_PIER_LAYOUT, 1, -1, 2, 1},      {DK_PIER_TEMPLATES, 1, 0, 2, 1},
        {DK_CONSTRUCTS, 1, -1, 2, 1},       {DK_SECTION_QUERY, 1, -1, 2, 1},
    };
    for (const Case& c : cases) {
        doc.m_nSide = c.side;
        // Set again for each case because showing a page can change it; the pier layout, for one,
        // chooses the first pier.
        doc.m_nCurrentRecord = c.currentRecord;
        Show(c.page);
        // The last row is the input row, so its number less the fixed rows gives the count of data
        // rows: with one fixed row and last at 3 there are two records.
        const int last = Grid().GetRowCount() - 1;
        EXPECT_EQ(last - c.fixedRows, c.records) << c.page << " side " << c.side;
        for (int row = c.fixedRows; row < last; ++row)
            EXPECT_GE(Grid().GetItemData(row, 0), 0) << c.page << " row " << row;
        EXPECT_EQ(Grid().GetItemData(last, 0), -1) << c.page;
        EXPECT_EQ(Grid().GetItemText(last, 1), "") << c.page;
    }
    // The slope data page, for one, complains when a kind of template is missing, so no message
    // means that the full route leaves such pages nothing to ask for.
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(InputPages, CellsAreCentredAndAPageWithoutARouteStaysEmpty) {
    AddGradePoints(*route);
    Show(DK_PROFILE);
    EXPECT_EQ(Grid().GetItemFormat(0, 1), kCentred);
    EXPECT_EQ(Grid().GetItemFormat(2, 3), kCentred);

    doc.m_project.currentRoute = -1;
    // The grid is emptied first, so the 0 rows below show that Fill adds nothing without a route,
    // not even the header that a page with a route but no records still has.
    Grid().DeleteAllItems();
    for (int page : {DK_JD_LINE, DK_ELEMENT_LINE, DK_PROFILE, DK_PLATE_WIDTH, DK_CONSTRUCTS, DK_SECTION_QUERY}) {
        view.Page(page)->Fill(page);
        EXPECT_EQ(Grid().GetRowCount(), 0);
    }
}

} // namespace
} // namespace ondrava::test
