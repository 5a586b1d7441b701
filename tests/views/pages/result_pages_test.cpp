// The road result pages filled through the view's page dispatch, checked against values worked out
// by hand or from closed forms (circular curves, the textbook clothoid, parabolic vertical curves).

#include "views/ondrava_pc_view.h"

#include "document/ondrava_pc_doc.h"
#include "model/geometry.h"
#include "model/route.h"
#include "model/route_project.h"
#include "platform/number_text.h"
#include "tests/document/document_fixture.h"
#include "tests/model/alignment_fixture.h"
#include "tests/model/section_fixture.h"
#include "tests/model/structure_fixture.h"
#include "views/road_point_row.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

constexpr double kPiValue = 3.14159265358979323846;

// A named intersection point with equal spirals on both sides.
JD_POINT Jd(const char* name, double n, double e, double radius = 0, double spiral = 0) {
    JD_POINT point = ondrava::test::Jd(n, e, radius, spiral, spiral);
    std::strncpy(point.Name, name, sizeof point.Name - 1);
    return point;
}

class ResultPages : public DocumentTestBase {
protected:
    ResultPages() {
        doc.OnNewDocument();
        route = doc.m_project.GetCurrentRoute();
    }

    // An intersection-point route from chainage 0.
    void JdRoute(std::initializer_list<JD_POINT> points) {
        route->alignmentMethod = 0;
        for (const JD_POINT& point : points)
            route->AddRecord(RK_JDS, point);
        ASSERT_EQ(route->JdToElements(doc.m_project.tolerance, 0, -1), 1);
    }
    // The turn of 90° to the right at (1000, 0), with or without spirals.
    void RightAngleRoute(double spiral = 0) {
        JdRoute({Jd("QD", 0, 0), Jd("JD1", 1000, 0, 500, spiral), Jd("ZD", 1000, 1000)});
    }

    void Show(int dataKind) {
        doc.m_nDataKind = dataKind;
        view.OnUpdate(nullptr, 0);
    }
    CGridCtrl& Grid() { return *view.Grid(); }
    QString Text(int row, int col) { return Grid().GetItemText(row, col).trimmed(); }
    std::string Utf8(int row, int col) { return Text(row, col).toStdString(); }
    double Number(int row, int col) { return ParseDoubleC(Utf8(row, col)); }
    bool IsRed(int row, int col) { return Grid().GetItemBkColour(row, col) == QColor(255, 0, 0); }
    // The first data row whose column shows the text; -1 when none.
    int FindRow(int col, const QString& text) {
        for (int row = Grid().GetFixedRowCount(); row < Grid().GetRowCount(); ++row)
            if (Text(row, col) == text) return row;
        return -1;
    }

    COndravaPcDoc doc;
    COndravaPcView view{&doc};
    CRoute* route = nullptr;
};

// ---- Curve table ----

// Blocks of three rows from row 4: the start point, the curve at (1000, 0), the end point.
TEST_F(ResultPages, CurveTableOfACircularCurve) {
    RightAngleRoute();
    Show(DK_CURVE_TABLE);
    ASSERT_EQ(Grid().GetFixedRowCount(), 4);
    ASSERT_EQ(Grid().GetRowCount(), 4 + 9);
    EXPECT_EQ(Text(0, 4), QStringLiteral("曲线要素"));
    EXPECT_EQ(Text(0, 9), QStringLiteral("主点位置"));
    EXPECT_EQ(Text(2, 0), QStringLiteral("交点名称"));
    EXPECT_EQ(Text(3, 12), QStringLiteral("方位角"));
    EXPECT_EQ(Grid().GetColumnWidth(2), 130);
    EXPECT_EQ(Grid().GetColumnWidth(12), 110);

    const double r = 500;
    const double length = r * kPiValue / 2;           // 785.398
    const double external = r * (std::sqrt(2.0) - 1); // 207.107
    EXPECT_EQ(Text(8, 0), QStringLiteral("JD1"));
    EXPECT_EQ(Utf8(7, 1), "K1+000.000");
    EXPECT_EQ(Utf8(8, 1), "1000.00000");
    EXPECT_EQ(Text(8, 2), QStringLiteral("右 90°00′00.0″"));
    EXPECT_NEAR(Number(7, 3), r, 5e-4);
    EXPECT_NEAR(Number(9, 3), r, 5e-4);
    EXPECT_EQ(Utf8(8, 4), "500.0000");
    EXPECT_EQ(Text(7, 4), QString()); // no spirals: no parameters, no spiral lengths
    EXPECT_EQ(Text(9, 5), QString());
    EXPECT_NEAR(Number(8, 5), length, 5e-4);
    EXPECT_NEAR(Number(7, 6), length, 5e-4);
    EXPECT_NEAR(Number(9, 6), external, 5e-4);
    // Main points: no ZH or HZ; ZY, QZ (on the bisector, R sin 45° from the tangents) and YZ.
    for (int row = 7; row <= 9; ++row) {
        EXPECT_EQ(Text(row, 7), QString()) << row;
        EXPECT_EQ(Text(row, 11), QString()) << row;
    }
    EXPECT_EQ(Utf8(7, 8), "K0+500.000");
    EXPECT_EQ(Utf8(7, 9), "K0+892.699");
    EXPECT_NEAR(Number(8, 9), 500 + r * std::sin(kPiValue / 4), 5e-5);
    EXPECT_NEAR(Number(9, 9), r - r * std::cos(kPiValue / 4), 5e-5);
    EXPECT_EQ(Utf8(7, 10), "K1+285.398");
    // Straights: distance, straight length and azimuth across the blocks.
    EXPECT_NEAR(Number(5, 12), 1000, 5e-4);
    EXPECT_NEAR(Number(6, 12), 500, 5e-4);
    EXPECT_EQ(Text(7, 12), QStringLiteral("0°00′00.0″"));
    EXPECT_NEAR(Number(8, 12), 1000, 5e-4);
    EXPECT_NEAR(Number(9, 12), 500, 5e-4);
    EXPECT_EQ(Text(10, 12), QStringLiteral("90°00′00.0″"));
    // End points: name, chainage and coordinates only.
    EXPECT_EQ(Utf8(10, 1), "K1+785.398");
    EXPECT_EQ(Utf8(12, 1), "1000.00000");
    for (int col = 2; col < 12; ++col) {
        EXPECT_EQ(Text(4, col) + Text(5, col) + Text(6, col), QString()) << col;
        EXPECT_EQ(Text(10, col) + Text(11, col) + Text(12, col), QString()) << col;
    }
    // Merges: the header groups, the blocks, and the straights across two blocks.
    EXPECT_EQ(Grid().columnSpan(0, 2), 5);
    EXPECT_EQ(Grid().columnSpan(0, 7), 5);
    EXPECT_EQ(Grid().rowSpan(1, 0), 3);
    EXPECT_EQ(Grid().rowSpan(1, 6), 3);
    EXPECT_EQ(Grid().rowSpan(7, 0), 3);
    EXPECT_EQ(Grid().rowSpan(7, 11), 3);
    EXPECT_EQ(Grid().rowSpan(5, 12), 3);
    EXPECT_EQ(Grid().rowSpan(11, 12), 2);
    // A result table takes no edits.
    EXPECT_FALSE(Grid().IsCellEditable(8, 1));
}

// A merged block shows each of its cells' texts on its own line: the name in the middle row, the
// chainage and the coordinates one under the other.
TEST_F(ResultPages, MergedBlocksShowEveryLine) {
    RightAngleRoute();
    Show(DK_CURVE_TABLE);
    view.resize(1600, 600);
    view.show();
    QApplication::processEvents();
    const QImage image = Grid().viewport()->grab().toImage();
    // Dark pixels inside the area of one cell of the block (not the first cell of its range).
    auto inked = [&](int row, int col) {
        const QRect cell(Grid().columnViewportPosition(col), Grid().rowViewportPosition(row),
                         Grid().columnWidth(col), Grid().rowHeight(row));
        int dark = 0;
        for (int y = cell.top() + 3; y < cell.bottom() - 2; ++y)
            for (int x = cell.left() + 3; x < cell.right() - 2; ++x)
                if (qGray(image.pixel(x, y)) < 128) ++dark;
        return dark;
    };
    EXPECT_GT(inked(8, 0), 0); // "JD1"
    EXPECT_GT(inked(9, 1), 0); // its E coordinate
    EXPECT_GT(inked(9, 6), 0); // the external distance
    EXPECT_EQ(inked(8, 6), 0); // nothing in the middle of the length column
}

// The textbook clothoid: p and q to three series terms, T = (R + p) tan(α/2) + q, L = R α + Ls,
// E = (R + p) sec(α/2) − R, A = √(R Ls).
TEST_F(ResultPages, CurveTableWithSpirals) {
    const double r = 500, ls = 100, alpha = kPiValue / 2;
    RightAngleRoute(ls);
    Show(DK_CURVE_TABLE);
    const double p = ls * ls / (24 * r) - std::pow(ls, 4) / (2688 * std::pow(r, 3)) +
                     std::pow(ls, 6) / (506880 * std::pow(r, 5));
    const double q = ls / 2 - std::pow(ls, 3) / (240 * r * r) + std::pow(ls, 5) / (34560 * std::pow(r, 4));
    const double t = (r + p) * std::tan(alpha / 2) + q;
    const double length = r * alpha + ls;
    const double external = (r + p) / std::cos(alpha / 2) - r;
    EXPECT_NEAR(t, 550.816, 5e-4);
    EXPECT_NEAR(Number(7, 3), t, 6e-4);
    EXPECT_NEAR(Number(9, 3), t, 6e-4);
    EXPECT_NEAR(Number(7, 6), length, 6e-4);
    EXPECT_NEAR(Number(9, 6), external, 6e-4);
    EXPECT_NEAR(Number(7, 4), std::sqrt(r * ls), 6e-5);
    EXPECT_NEAR(Number(9, 4), std::sqrt(r * ls), 6e-5);
    EXPECT_NEAR(Number(7, 5), ls, 5e-4);
    EXPECT_NEAR(Number(8, 5), length - 2 * ls, 6e-4);
    EXPECT_NEAR(Number(9, 5), ls, 5e-4);
    // ZH and HZ now shown, the ZH on the first straight.
    const double zh = 1000 - t;
    EXPECT_EQ(Utf8(7, 7), FormatC("K0+%07.3f", zh));
    EXPECT_NEAR(Number(8, 7), zh, 5e-5);
    EXPECT_NEAR(Number(9, 7), 0, 5e-5);
    EXPECT_EQ(Utf8(7, 11), FormatC("K1+%07.3f", zh + length - 1000));
    EXPECT_NEAR(Number(6, 12), 1000 - t, 6e-4);
}

TEST_F(ResultPages, CurveTableMarksVirtualPointsAndOverlaps) {
    // A virtual point (radius -1) between two ordinary ones.
    JdRoute({Jd("A", 0, 0), Jd("B", 1000, 0, 300), Jd("C", 1400, 400, -1), Jd("D", 1400, 1400, 300),
             Jd("E", 2400, 1400)});
    Show(DK_CURVE_TABLE);
    ASSERT_EQ(Grid().GetRowCount(), 4 + 15);
    EXPECT_EQ(Text(11, 2), QStringLiteral("虚交点"));
    // The straight before the virtual point moves on to the rows after it (ending with the
    // direction C-D, east); in its place the virtual point's distance from B and the direction B-C.
    EXPECT_EQ(Text(13, 12), QStringLiteral("90°00′00.0″"));
    EXPECT_NEAR(Number(8, 12), std::hypot(400.0, 400.0), 5e-4);
    EXPECT_NEAR(Number(9, 12), std::hypot(400.0, 400.0), 5e-4);
    EXPECT_EQ(Text(10, 12), QStringLiteral("45°00′00.0″"));

    // A route of one point so far: nothing to mark.
    CRoute* single = new CRoute("Single", &doc.m_project);
    doc.m_project.Routes().InsertAt(-1, single);
    doc.m_project.currentRoute = doc.m_project.GetRouteCount() - 1;
    single->AddRecord(RK_JDS, Jd("A", 0, 0));
    Show(DK_CURVE_TABLE);
    ASSERT_EQ(Grid().GetRowCount(), 4 + 3);
    EXPECT_EQ(Text(5, 0), QStringLiteral("A"));
    EXPECT_EQ(Text(5, 2), QString());

    // Curves whose tangents overlap on a short straight: the straight is red.
    CRoute* other = new CRoute("Overlap", &doc.m_project);
    doc.m_project.Routes().InsertAt(-1, other);
    doc.m_project.currentRoute = doc.m_project.GetRouteCount() - 1;
    route = other;
    JdRoute({Jd("A", 0, 0), Jd("B", 1000, 0, 300), Jd("C", 1000, 400, 300), Jd("D", 2000, 400)});
    Show(DK_CURVE_TABLE);
    // 400 − (300 + 300) = −200 between B and C.
    EXPECT_NEAR(Number(9, 12), -200, 5e-4);
    EXPECT_TRUE(IsRed(9, 12));
    EXPECT_FALSE(IsRed(6, 12));

    // The straight's line of its merged block (distance, straight, direction) is painted red, beside
    // the text; the block's other lines are not.
    ASSERT_EQ(Grid().rowSpan(8, 12), 3);
    view.resize(1800, 600);
    view.show();
    Grid().EnsureVisible(9, 12);
    QApplication::processEvents();
    const QImage image = Grid().viewport()->grab().toImage();
    auto shown = [&](int row) {
        return image.pixelColor(Grid().columnViewportPosition(12) + 3,
                                Grid().rowViewportPosition(row) + Grid().rowHeight(row) / 2);
    };
    EXPECT_EQ(shown(9), QColor(255, 0, 0));
    EXPECT_NE(shown(8), QColor(255, 0, 0));
    EXPECT_NE(shown(10), QColor(255, 0, 0));
}

// ---- Element list ----

TEST_F(ResultPages, ElementListOfTheCurveRoute) {
    RightAngleRoute();
    // Chosen after the curve table, whose four header rows must not hide element rows.
    Show(DK_CURVE_TABLE);
    Show(DK_ELEMENT_TABLE);
    ASSERT_EQ(Grid().GetRowCount(), 1 + 4);
    for (int row = 1; row < Grid().GetRowCount(); ++row)
        EXPECT_FALSE(Grid().isRowHidden(row)) << row;
    EXPECT_EQ(Text(0, 5), QStringLiteral("起点偏移(左-右+)"));
    const struct {
        const char* type;
        const char* length;
        const char* radius;
    } rows[] = {{"直线", "500.0000", ""}, {"右转圆", "785.3982", "500.0000"}, {"直线", "500.0000", ""}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Utf8(i + 1, 6), rows[i].type) << i;
        EXPECT_EQ(Utf8(i + 1, 7), rows[i].length) << i;
        EXPECT_EQ(Utf8(i + 1, 8), rows[i].radius) << i;
        EXPECT_EQ(Utf8(i + 1, 9), rows[i].radius) << i;
    }
    EXPECT_EQ(Utf8(2, 1), "K0+500.000");
    EXPECT_EQ(Utf8(4, 0), "ZD");
    EXPECT_EQ(Utf8(4, 1), "K1+785.398");
    EXPECT_EQ(Utf8(4, 2), "1000.0000");
    EXPECT_EQ(Utf8(4, 3), "1000.0000");
    EXPECT_EQ(Text(4, 4), QStringLiteral("90°00′00.0″"));
}

TEST_F(ResultPages, ElementListSkipsHairLengthsAndMarksNegativeOnes) {
    route->alignmentMethod = 1;
    for (const ROAD_ELEMENT& element : {Element(100, 0, 0), Element(-0.001, 0, 0), Element(-0.002, 0, 0),
                                        Element(100, 0, 500), Element(50, 0, 0)})
        route->AddRecord(RK_SECTIONS, element);
    route->RecomputeElementStarts(doc.m_project.tolerance, 0);
    Show(DK_ELEMENT_TABLE);
    ASSERT_EQ(Grid().GetRowCount(), 1 + 4 + 1);
    EXPECT_EQ(Utf8(2, 7), "-0.0020");
    EXPECT_TRUE(IsRed(2, 7));
    EXPECT_FALSE(IsRed(1, 7));
    // The spiral from a straight into R 500 over 100 m: A = √(500 × 100).
    EXPECT_EQ(Utf8(3, 6), "右转缓");
    EXPECT_EQ(Utf8(3, 8), "0.0000");
    EXPECT_EQ(Utf8(3, 9), "500.0000");
    EXPECT_EQ(Utf8(3, 10), FormatC("A=%8.4f", std::sqrt(500.0 * 100.0)));
    EXPECT_EQ(Utf8(5, 0), "ZD");
}

// A left turn keeps negative radii; its spirals' infinite radius is 0 and shows without a sign, as
// does every other value that shows as zero on the road's tables.
TEST_F(ResultPages, LeftSpiralsShowZeroWithoutASign) {
    JdRoute({Jd("QD", 0, 0), Jd("JD1", 1000, 0, 400, 100), Jd("ZD", 1000, -1000)});
    Show(DK_ELEMENT_TABLE);
    ASSERT_EQ(Grid().GetRowCount(), 1 + 5 + 1);
    const struct {
        int row;
        const char* type;
        const char* startRadius;
        const char* endRadius;
    } rows[] = {{2, "左转缓", "0.0000", "-400.0000"},
                {3, "左转圆", "-400.0000", "-400.0000"},
                {4, "左转缓", "-400.0000", "0.0000"}};
    for (const auto& r : rows) {
        EXPECT_EQ(Utf8(r.row, 6), r.type) << r.row;
        EXPECT_EQ(Utf8(r.row, 8), r.startRadius) << r.row;
        EXPECT_EQ(Utf8(r.row, 9), r.endRadius) << r.row;
    }
    const QRegularExpression minusZero(QStringLiteral("(^|[^0-9A-Za-z.])-(0+\\.?0*|\\.0+)($|[^0-9.])"));
    for (int page : {DK_ELEMENT_TABLE, DK_CURVE_TABLE, DK_STATION_TABLE, DK_GRADE_TABLE}) {
        Show(page);
        for (int row = 0; row < Grid().GetRowCount(); ++row)
            for (int col = 0; col < Grid().GetColumnCount(); ++col)
                EXPECT_FALSE(minusZero.match(Grid().GetItemText(row, col)).hasMatch())
                    << page << " (" << row << ", " << col << ") " << Utf8(row, col);
    }
}

// ---- Stake table ----

TEST_F(ResultPages, StationTableOfTheCurveRoute) {
    RightAngleRoute();
    doc.m_fStationInterval = 100;
    Show(DK_STATION_TABLE);
    // Stakes 0 to 1700, the arc's end and the route's end.
    ASSERT_EQ(Grid().GetRowCount(), 1 + 20);
    EXPECT_EQ(Text(0, 5), QStringLiteral("备注"));
    const int row = FindRow(0, QStringLiteral("K0+900.000"));
    ASSERT_GT(row, 0);
    // 400 m along the arc from (500, 0) about the centre (500, 500): 0.8 rad.
    EXPECT_EQ(Utf8(row, 1), FormatC("%.4f", 500 + 500 * std::sin(0.8)));
    EXPECT_EQ(Utf8(row, 1), "858.6780");
    EXPECT_EQ(Utf8(row, 2), "151.6466");
    EXPECT_EQ(Text(row, 4), QStringLiteral("45°50′11.8″"));
    EXPECT_EQ(FindRow(0, QStringLiteral("K1+285.398")), row + 4);
    EXPECT_EQ(Utf8(Grid().GetRowCount() - 1, 5), "ZD");
    EXPECT_EQ(Text(row, 3), QString()); // no grade points: no elevation
}

TEST_F(ResultPages, StationTableIntervalAndEmptyRoute) {
    Show(DK_STATION_TABLE);
    EXPECT_EQ(Grid().GetRowCount(), 1); // no elements, no stakes

    RightAngleRoute();
    AddGradePoint(*route, 0, 100);
    AddGradePoint(*route, 2000, 120);
    doc.m_fStationInterval = 0;
    Show(DK_STATION_TABLE);
    EXPECT_EQ(doc.m_fStationInterval, 20.0f);
    EXPECT_EQ(Utf8(2, 0), "K0+020.000");
    EXPECT_EQ(Utf8(2, 3), "100.200");

    // Whatever the stored values, the table ends.
    for (float interval : {NAN, INFINITY, -5.0f}) {
        doc.m_fStationInterval = interval;
        Show(DK_STATION_TABLE);
        EXPECT_LE(Grid().GetRowCount(), 3) << interval;
    }
}

TEST_F(ResultPages, StationTableNamesBrokenChains) {
    RightAngleRoute();
    doc.m_fStationInterval = 100;
    const struct {
        double back;
        const char* remark;
    } cases[] = {{1180, "长链= K1+180.000"}, {1205, "短链= K1+205.000"}, {1005, "长链= K1+005.000"}};
    for (const auto& c : cases) {
        while (route->GetRecordCount(RK_BREAK_PILES) > 0)
            route->DeleteRecord(RK_BREAK_PILES, 0);
        route->AddRecord(RK_BREAK_PILES, BREAK_CHAIN{1200, c.back});
        Show(DK_STATION_TABLE);
        const int row = FindRow(5, QString::fromUtf8(c.remark));
        EXPECT_GT(row, 0) << c.remark;
    }
}

// ---- Grade table ----

TEST_F(ResultPages, GradeTableOfACrest) {
    RightAngleRoute();
    AddGradePoint(*route, 0, 100);
    AddGradePoint(*route, 500, 110, 10000);
    AddGradePoint(*route, 1000, 100);
    Show(DK_GRADE_TABLE);
    ASSERT_EQ(Grid().GetRowCount(), 4);
    // Grades +2 % and −2 %: T = |ω| R / 2 = 200, E = T² / 2R = 2.
    EXPECT_EQ(Text(2, 2), QStringLiteral("凸"));
    EXPECT_EQ(Utf8(2, 3), "10000.000");
    EXPECT_EQ(Utf8(2, 4), "200.000");
    EXPECT_EQ(Utf8(2, 5), "200.000");
    EXPECT_EQ(Utf8(2, 6), "2.000");
    EXPECT_EQ(Utf8(2, 7), "K0+300.000");
    EXPECT_EQ(Utf8(2, 8), "K0+700.000");
    EXPECT_EQ(Utf8(2, 9), "500.000");
    EXPECT_EQ(Utf8(2, 10), "300.000");
    EXPECT_EQ(Utf8(3, 10), "300.000");
    EXPECT_EQ(Utf8(2, 11), "2.000");
    EXPECT_EQ(Utf8(3, 11), "-2.000");
    for (int col = 2; col < 12; ++col) {
        EXPECT_EQ(Text(1, col), QString()) << col;
        if (col < 9) {
            EXPECT_EQ(Text(3, col), QString()) << col;
        }
    }
}

// ---- Structures, bridges, tunnels ----

CONSTRUCT Structure(int type, int make, double mile, double angle, float left, float right, float front,
                    float back, float height, float slope) {
    CONSTRUCT s{};
    s.Type = static_cast<std::uint16_t>(type);
    s.MakeType = static_cast<std::uint16_t>(make);
    s.Mile = mile;
    s.Angle = angle;
    s.LeftLength = left;
    s.RightLength = right;
    s.FrontWidth = front;
    s.BackWidth = back;
    s.CenterHeight = height;
    s.Slope = slope;
    return s;
}

TEST_F(ResultPages, StructureTable) {
    route->alignmentMethod = 1;
    AddStraightRoute(*route);
    // A square culvert across the straight toward north at 100: 5 m left, 6 m right, 2 m ahead,
    // 3 m back, 2 % across from an elevation of 50.
    route->AddRecord(RK_CONSTRUCTS, Structure(CT_SLAB_CULVERT, CM_SQUARE, 100, 90, 5, 6, 2, 3, 50, 2));
    // Wing walls without a division count: one point per metre of a 5 m wall, and none at all.
    route->AddRecord(RK_CONSTRUCTS, Structure(CT_WING_WALL, CM_SQUARE, 200, 90, 5, 30, 4, 0, 60, 0));
    route->AddRecord(RK_CONSTRUCTS, Structure(CT_WING_WALL, CM_SQUARE, 300, 90, 0, 30, 4, 0, 60, 0));
    Show(DK_CONSTRUCT_TABLE);
    ASSERT_EQ(Grid().GetRowCount(), 1 + 7 + 6 + 1);

    const struct {
        const char* name;
        double x, y, z;
    } corners[] = {
        {"中心点", 100, 0, 50},   {"左前点", 102, -5, 49.9}, {"左中点", 100, -5, 49.9},
        {"左后点", 97, -5, 49.9}, {"右前点", 102, 6, 50.12}, {"右中点", 100, 6, 50.12},
        {"右后点", 97, 6, 50.12},
    };
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(Utf8(1 + i, 3), corners[i].name);
        EXPECT_NEAR(Number(1 + i, 4), corners[i].x, 5e-5) << i;
        EXPECT_NEAR(Number(1 + i, 5), corners[i].y, 5e-5) << i;
        EXPECT_NEAR(Number(1 + i, 6), corners[i].z, 5e-4) << i;
    }
    EXPECT_EQ(Utf8(4, 0), "K0+100.000");
    EXPECT_EQ(Utf8(4, 1), "盖板涵");
    EXPECT_EQ(Utf8(4, 2), "斜交正做");
    EXPECT_EQ(Grid().rowSpan(1, 0), 7);
    EXPECT_EQ(Grid().rowSpan(1, 2), 7);

    // The wall: points 0 to 5, spaced 5 / 5 in the last column after the first.
    EXPECT_EQ(Utf8(8, 3), "0");
    EXPECT_EQ(Utf8(13, 3), "5");
    EXPECT_EQ(Utf8(11, 1), "八字墙");
    EXPECT_EQ(Utf8(9, 6), "1.000");
    EXPECT_EQ(Grid().rowSpan(8, 0), 6);
    // The wall of no length: its base point alone, finite.
    EXPECT_EQ(Utf8(14, 3), "0");
    EXPECT_EQ(Utf8(14, 6), "60.000");
    for (int row = 1; row < Grid().GetRowCount(); ++row)
        for (int col = 3; col < 7; ++col)
            EXPECT_TRUE(std::isfinite(Number(row, col)) && Text(row, col).indexOf(QStringLiteral("n")) < 0)
                << row << "," << col;

    // Division counts no table could hold, or none at all, end the structure's points.
    const int before = Grid().GetRowCount();
    route->AddRecord(RK_CONSTRUCTS, Structure(CT_FORWARD_LEFT_CONE, CM_SQUARE, 400, 90, 5, 5, 0, 0, 60, NAN));
    route->AddRecord(RK_CONSTRUCTS,
                     Structure(CT_FORWARD_LEFT_CONE, CM_SQUARE, 400, 90, 5, 5, 0, 0, 60, 1e30f));
    Show(DK_CONSTRUCT_TABLE);
    EXPECT_GT(Grid().GetRowCount(), before);
    EXPECT_LE(Grid().GetRowCount(), before + 10000);
}

TEST_F(ResultPages, BridgeTableListsTheCurrentBridge) {
    route->alignmentMethod = 1;
    AddStraightRoute(*route);
    Show(DK_BRIDGE_TABLE);
    EXPECT_EQ(Grid().GetRowCount(), 1); // no bridge

    BRIDGE bridge{};
    std::strncpy(bridge.Name, "B1", sizeof bridge.Name);
    bridge.Mile = 100;
    bridge.Length = 50;
    route->AddRecord(RK_BRIDGES, bridge);
    route->SetCurrentBridge(0);
    BRIDGE_MODEL model{};
    std::strncpy(model.Name, "M", sizeof model.Name);
    route->AddRecord(RK_BRIDGE_MODELS, model);
    for (const auto& [name, dx, dy] : {std::tuple{"Z1", 0.0, -2.0}, std::tuple{"Z2", 0.0, 2.0}}) {
        BRIDGE_AXIS axis{};
        std::strncpy(axis.Name, name, sizeof axis.Name);
        axis.dx = dx;
        axis.dy = dy;
        axis.z = 12.5;
        route->AddRecord(RK_BRIDGE_AXES, axis, 0);
    }
    for (double mile : {110.0, 130.0}) {
        BRIDGE_ITEM item{};
        std::strncpy(item.Name, mile < 120 ? "P1" : "P2", sizeof item.Name);
        item.Mile = mile;
        item.Angle = 90;
        route->AddRecord(RK_BRIDGE_ITEMS, item);
    }
    Show(DK_BRIDGE_TABLE);
    ASSERT_EQ(Grid().GetRowCount(), 1 + 6);
    EXPECT_EQ(Utf8(1, 1), "K0+110.000");
    EXPECT_EQ(Utf8(1, 2), "110.0000");
    EXPECT_EQ(Utf8(1, 3), "0.0000");
    EXPECT_EQ(Text(1, 4), QStringLiteral("90°00′00.0″"));
    EXPECT_EQ(Utf8(2, 1), "Z1");
    EXPECT_EQ(Utf8(2, 4), "12.500");
    EXPECT_EQ(Utf8(5, 1), "Z1");
    // The item's name in the middle of its three rows, which are merged.
    EXPECT_EQ(Utf8(2, 0), "P1");
    EXPECT_EQ(Utf8(5, 0), "P2");
    EXPECT_EQ(Grid().rowSpan(1, 0), 3);
    EXPECT_EQ(Grid().rowSpan(4, 0), 3);
}

TEST_F(ResultPages, TunnelTableStepsThroughTheCurrentTunnel) {
    route->alignmentMethod = 1;
    AddStraightRoute(*route);
    AddGradePoint(*route, 0, 100);
    AddGradePoint(*route, 1000, 110);
    const int model = AddTemplate(*route, "S", 6, kSemicircle);
    AddTunnel(*route, 200, 45);
    route->AddRecord(RK_TUNNEL_MILES, ChangePointAt(200, 0, model, 1.5f, 4.0f), 0);
    route->AddRecord(RK_TUNNEL_OFFSETS, TUNNEL_OFFSET{200, 0, 0.5f}, 0);
    route->SetCurrentTunnel(0);
    doc.m_fStationInterval = 20;
    Show(DK_TUNNEL_TABLE);
    // 200, 220, 240 and the end at 245.
    ASSERT_EQ(Grid().GetRowCount(), 1 + 4);
    EXPECT_EQ(Utf8(1, 0), "K0+200.000");
    EXPECT_EQ(Utf8(4, 0), "K0+245.000");
    EXPECT_EQ(Utf8(2, 1), "0.5000");
    EXPECT_EQ(Utf8(2, 2), "6.0000");
    EXPECT_EQ(Utf8(2, 3), "220.0000");
    EXPECT_EQ(Utf8(2, 4), "0.5000");
    EXPECT_EQ(Utf8(2, 5), "102.200");
    EXPECT_EQ(Utf8(2, 6), "1.500");
    EXPECT_EQ(Utf8(2, 7), "4.000");

    for (double length : {double{NAN}, -30.0}) {
        TUNNEL tunnel{};
        route->GetTunnel(&tunnel, 0);
        tunnel.Length = length;
        route->SetTunnel(tunnel, 0, -1);
        Show(DK_TUNNEL_TABLE);
        EXPECT_LE(Grid().GetRowCount(), 3) << length;
    }
}

// ---- Forward and inverse computation ----

TEST_F(ResultPages, ForwardAndInversePagesShowTheirLists) {
    RightAngleRoute(100);
    AddGradePoint(*route, 0, 100);
    AddGradePoint(*route, 2000, 120);
    AddRoadPlates(*route);
    doc.m_forwardInputs = {900, -3.5, 1300, 6};
    Show(DK_FORWARD);
    ASSERT_EQ(Grid().GetRowCount(), 1 + 2 + 1);
    EXPECT_EQ(Text(0, 9), QStringLiteral("方位角"));
    EXPECT_EQ(Grid().GetItemData(1, 0), 1);
    EXPECT_EQ(Grid().GetItemData(2, 0), 3);
    EXPECT_EQ(doc.m_dSectionStation, 900);
    EXPECT_EQ(Utf8(2, 1), "K1+300.000");
    EXPECT_EQ(Utf8(2, 2), "6.000");
    EXPECT_EQ(Text(3, 1), QString()); // the row for new input
    EXPECT_TRUE(Grid().IsCellEditable(3, 1));
    EXPECT_FALSE(Grid().IsCellEditable(1, 3));

    // The points of the forward rows come back at their chainages and offsets.
    for (std::size_t k = 0; k < 2; ++k) {
        const double chainage = doc.m_forwardInputs[2 * k], offset = doc.m_forwardInputs[2 * k + 1];
        const RoadPointValues v = ComputeRoadPoint(*route, chainage, offset, doc.m_project.tolerance);
        COORDINATE point = v.point;
        std::strncpy(point.Name, k == 0 ? "P0" : "P1", sizeof point.Name);
        point.Z = 0; // measured on the ground at 0
        doc.m_inversePoints.push_back(point);
        double c = 0, o = 0;
        ASSERT_GE(doc.m_project.ComputeChainageOffset(&c, &o, point, -1e9, 1e9), 0);
        EXPECT_NEAR(c, chainage, 1e-6);
        EXPECT_NEAR(o, offset, 1e-6);
    }
    doc.m_forwardInputs.clear();
    Show(DK_FORWARD);
    EXPECT_EQ(Grid().GetRowCount(), 2);
    EXPECT_EQ(doc.m_dSectionStation, -1e9);

    Show(DK_INVERSE);
    ASSERT_EQ(Grid().GetRowCount(), 1 + 2 + 1);
    EXPECT_EQ(Text(0, 10), QStringLiteral("填+挖-"));
    EXPECT_EQ(Grid().GetItemData(2, 0), 3);
    EXPECT_EQ(Utf8(1, 1), "P0");
    EXPECT_EQ(Utf8(1, 5), "K0+900.000");
    EXPECT_EQ(Utf8(1, 6), "-3.500");
    EXPECT_EQ(Utf8(2, 5), "K1+300.000");
    EXPECT_EQ(Utf8(2, 6), "6.000");
    // Fill from the measured elevation 0 up to the subgrade.
    EXPECT_EQ(Text(2, 10), Text(2, 9));
}

// A row typed into either page reads the same once the page is filled again.
TEST_F(ResultPages, TypedRowsReadAsRefilledRows) {
    RightAngleRoute(100);
    AddGradePoint(*route, 0, 100);
    AddGradePoint(*route, 2000, 120);
    AddRoadPlates(*route);
    auto typeRows = [&](int page, const std::vector<std::vector<const char*>>& rows) {
        Show(page);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                ASSERT_TRUE(Grid().SetItemTextValidated(static_cast<int>(r) + 1, static_cast<int>(c) + 1,
                                                        QString::fromUtf8(rows[r][c])))
                    << page << " " << r << "," << c;
        // Typed text keeps no padding; the page's formats may add blanks in front.
        std::vector<std::string> typed;
        for (int row = 1; row < Grid().GetRowCount(); ++row)
            for (int col = 0; col < Grid().GetColumnCount(); ++col)
                typed.push_back(Utf8(row, col));
        Show(page);
        std::vector<std::string> refilled;
        for (int row = 1; row < Grid().GetRowCount(); ++row)
            for (int col = 0; col < Grid().GetColumnCount(); ++col)
                refilled.push_back(Utf8(row, col));
        EXPECT_EQ(refilled, typed) << page;
        EXPECT_EQ(Grid().GetRowCount(), static_cast<int>(rows.size()) + 2) << page;
    };
    typeRows(DK_FORWARD, {{"K0+900.000", "-3.500"}, {"K1+300.000", "6.000"}});
    ASSERT_EQ(doc.m_forwardInputs.size(), 4u);

    // The forward rows' points, typed into the inverse page, come back at their stations.
    const std::string x = Utf8(2, 3), y = Utf8(2, 4);
    typeRows(DK_INVERSE, {{"P1", x.c_str(), y.c_str(), "101.0000"}});
    EXPECT_EQ(Utf8(1, 5), "K1+300.000");
    EXPECT_EQ(Utf8(1, 6), "6.000");
}

// A forward row computes a point only from a chainage: an empty or blank one is no chainage 0, and
// a chainage cleared takes its point away. "K0+000" is chainage 0 and computes.
TEST_F(ResultPages, ForwardRowWithoutChainageComputesNothing) {
    RightAngleRoute(100);
    AddGradePoint(*route, 0, 100);
    AddGradePoint(*route, 2000, 120);
    AddRoadPlates(*route);
    const RoadPointValues atZero = ComputeRoadPoint(*route, 0, 2, doc.m_project.tolerance);
    struct Case {
        const char* name;
        const char* chainage; // null: left empty, only the offset typed
        bool computes;
    };
    const Case cases[] = {{"empty", nullptr, false}, {"blank", "   ", false}, {"K0+000", "K0+000", true}};
    for (const Case& c : cases) {
        doc.m_forwardInputs.clear();
        Show(DK_FORWARD);
        if (c.chainage != nullptr) ASSERT_TRUE(Grid().SetItemTextValidated(1, 1, QString::fromUtf8(c.chainage)));
        ASSERT_TRUE(Grid().SetItemTextValidated(1, 2, QStringLiteral("2")));
        ASSERT_EQ(doc.m_forwardInputs.size(), 2u) << c.name;
        for (int pass = 0; pass < 2; ++pass) { // as typed, and the page filled again
            const std::string when = std::string(c.name) + (pass == 0 ? ", typed" : ", refilled");
            if (c.computes) {
                EXPECT_NEAR(Number(1, 3), atZero.point.X, 5e-5) << when;
                EXPECT_NEAR(Number(1, 4), atZero.point.Y, 5e-5) << when;
                EXPECT_EQ(Utf8(1, 5), "100.000") << when;
            } else {
                for (int col = 3; col <= 9; ++col)
                    EXPECT_EQ(Utf8(1, col), "") << when << " column " << col;
                EXPECT_EQ(Utf8(1, 1), "") << when;
                EXPECT_EQ(Number(1, 2), 2.0) << when;
                EXPECT_EQ(doc.m_dSectionStation, -1e9) << when;
            }
            Show(DK_FORWARD);
        }
    }

    // A computed row whose chainage is cleared keeps no point of the old chainage.
    doc.m_forwardInputs = {900, -3.5};
    Show(DK_FORWARD);
    ASSERT_NE(Utf8(1, 3), "");
    ASSERT_TRUE(Grid().SetItemTextValidated(1, 1, QString()));
    for (int col = 3; col <= 9; ++col)
        EXPECT_EQ(Utf8(1, col), "") << col;
    EXPECT_TRUE(std::isnan(doc.m_forwardInputs[0]));
}

} // namespace
