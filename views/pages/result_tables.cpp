// The road result pages: computed tables of the current route (curve, element, stake, grade, bridge,
// structure and tunnel tables) and the forward and inverse computation pages, whose rows come from
// the user's input lists.
//
// Every table is read-only: the row factory makes the cells of result pages read-only, and the
// tables store nothing back into the route. Cells are written centred on one line.
#include "views/pages/result_tables.h"

#include "views/ondrava_pc_view.h"
#include "views/pages/page_registry.h"

#include "document/ondrava_pc_doc.h"
#include "model/alignment.h"
#include "model/chainage.h"
#include "model/geometry.h"
#include "model/profile.h"
#include "model/route.h"
#include "model/route_project.h"
#include "model/tunnel_contour.h"
#include "platform/number_text.h"
#include "platform/text_codec.h"
#include "views/grid_text.h"
#include "views/road_point_row.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using ondrava::FormatQ;

// Square to the road; the offset's sign gives the side.
constexpr double kSquare = 90.0;
// The grade line's own elevation: no offset.
constexpr double kNoOffset = ondrava::kNoValue;
// Impossible geometry (a negative straight or element length).
const QColor kRed(255, 0, 0);
// Points of one structure in the table: more would only come from a damaged division count.
constexpr int kMaxStructurePoints = 10000;

// Angles as degrees, minutes and seconds; the signs are GBK text.
QString Dms(double degrees) {
    return AnsiToQString(ondrava::FormatDms(degrees));
}

// Writes the cell's text with the tables' centred format.
void Put(CGridCtrl& grid, int row, int col, const QString& text) {
    ondrava::SetCellText(grid, row, col, text);
}

// A one-line header row: texts and widths (0 keeps the default width).
struct Column {
    // A UTF-8 literal; PutHeader decodes it with fromUtf8.
    const char* text;
    int width;
};

// N comes from the array, so header and loop cannot disagree, but the grid must already have been
// sized to at least firstColumn + N columns.
template <std::size_t N> void PutHeader(CGridCtrl& grid, const Column (&columns)[N], int firstColumn = 0) {
    for (std::size_t i = 0; i < N; ++i) {
        const int col = firstColumn + static_cast<int>(i);
        Put(grid, 0, col, QString::fromUtf8(columns[i].text));
        if (columns[i].width > 0) grid.SetColumnWidth(col, columns[i].width);
    }
}

// Stations in the tables carry the route's prefix.
QString Station(const CRoute& route, double chainage) {
    return ondrava::ChainageText(route, chainage, true);
}

// The stake remark of a broken chain: "短链" where counting jumps forward, else "长链", with the back
// station as "= K%d+%7.3f" whose metre part keeps its leading zeros ("005.000").
QString BrokenChainRemark(const BREAK_CHAIN& chain) {
    // For BackMile 1005 and FrontMile 1000 the kilometre is 1 and the metres print as "  5.000",
    // which becomes "005.000". Back is greater than front, so the result is "短链= K1+005.000".
    const double back = chain.BackMile;
    const double magnitude = std::fabs(back);
    const double km = std::floor(magnitude / 1000.0);
    // The metres within the kilometre, taken from the magnitude so that a negative back station
    // shows the same digits as a positive one.
    std::string metres = ondrava::FormatC("%7.3f", magnitude - km * 1000.0);
    // Only the leading padding turns into zeros; the loop stops at the first digit. The value is
    // never negative, so no minus sign can stand among the blanks.
    for (char& c : metres) {
        if (c != ' ') break;
        c = '0';
    }
    // The sign was dropped with the magnitude and goes before the K: -1005 gives "-K1+005.000".
    const char* sign = back < 0 ? "-" : "";
    return QString::fromUtf8(back > chain.FrontMile ? "短链" : "长链") +
           QString::fromStdString(ondrava::FormatC("= %sK%.0f+", sign, km) + metres);
}

} // namespace

// ---- Curve table ----

void ondrava::ResultTables::FillCurveTable() {
    // Each intersection point takes a block of three grid rows. Columns 0 to 11 belong to the
    // point itself, while column 12 describes the segment between two points and is therefore
    // shifted, straddling two blocks.
    CRoute* route = CurrentRoute();
    if (route == nullptr || !SetGridSize(4, 13)) return;
    CGridCtrl& grid = *Grid();
    const double tolerance = Tolerance();
    // The four header rows are more than looks: the carry-over of column 12 below compares against
    // this count to avoid writing into the header.
    grid.SetFixedRowCount(4);
    grid.SetRowHeight(0, COndravaPcView::kRowHeight);

    // Row 0 names the two groups; each name stands in the middle cell of its merged range.
    Put(grid, 0, 4, QStringLiteral("曲线要素"));
    Put(grid, 0, 9, QStringLiteral("主点位置"));
    // The merged ranges are columns 0-1, 2-6 and 7-11, so 4 and 9 are the middle cells of the two
    // named ones.
    grid.SetFixedCellCombine(0, 0, 1, 2);
    grid.SetFixedCellCombine(0, 2, 1, 5);
    grid.SetFixedCellCombine(0, 7, 1, 5);
    struct HeaderColumn {
        const char* top;
        const char* middle;
        const char* bottom;
        int width;
    };
    // The three texts of a column stand in the same order as the three rows of a block: A1, radius
    // and A2 in column 4, for instance. Moving a value within the block means moving its heading
    // here too.
    static const HeaderColumn kHeader[13] = {
        {"", "交点名称", "", 100},
        {"桩号", "坐标X(m)", "坐标Y(m)", 100},
        {"", "转 角", "", 130},
        {"切线长T1", "", "切线长T2", 100},
        {"缓曲参数A1", "圆半径Ry", "缓曲参数A2", 100},
        {"缓曲长Ls1", "圆弧长Ly", "缓曲长Ls2", 100},
        {"曲线全长", "", "外距", 0},
        {"ZH桩号", "坐标X(m)", "坐标Y(m)", 100},
        {"HY/ZY桩号", "坐标X(m)", "坐标Y(m)", 100},
        {"QZ桩号", "坐标X(m)", "坐标Y(m)", 100},
        {"YH/YZ桩号", "坐标X(m)", "坐标Y(m)", 100},
        {"HZ桩号", "坐标X(m)", "坐标Y(m)", 100},
        {"交点间距", "直线段长", "方位角", 110},
    };
    for (int col = 0; col < 13; ++col) {
        Put(grid, 1, col, QString::fromUtf8(kHeader[col].top));
        Put(grid, 2, col, QString::fromUtf8(kHeader[col].middle));
        Put(grid, 3, col, QString::fromUtf8(kHeader[col].bottom));
        if (kHeader[col].width > 0) grid.SetColumnWidth(col, kHeader[col].width);
    }
    for (int col : {0, 1, 6})
        grid.SetFixedCellCombine(1, col, 3, 1);

    const int count = route->GetRecordCount(RK_JDS);
    bool previousBlock = false; // a block of three rows stands above the current one
    for (int i = 0; i < count; ++i) {
        JD_POINT jd{};
        if (route->GetJd(&jd, i, true) != 1) continue;
        // e is the block's first row; the next two appended rows are e + 1 and e + 2. If one of
        // them cannot be added the table stops, leaving no half-filled block of values.
        const int e = InsertGridRow(-1);
        if (e < 0 || InsertGridRow(-1) < 0 || InsertGridRow(-1) < 0) return;
        // Column 12 is left out because its merged cells cross the block borders and are set
        // further down.
        for (int col = 0; col < 12; ++col)
            grid.SetCellCombine(e, col, 3, 1);

        Put(grid, e + 1, 0, AnsiFieldToQString(jd.Name));
        Put(grid, e, 1, Station(*route, jd.Mile));
        Put(grid, e + 1, 1, FormatQ("%8.5f", jd.N));
        Put(grid, e + 2, 1, FormatQ("%8.5f", jd.E));

        JD_CURVE curve{};
        // A negative result means that no curve could be computed. When it succeeds, the curve
        // columns are still filled only for inner points, since the first and last point of the
        // route have no curve.
        const int result = route->ComputeJdCurve(tolerance, &curve, i);
        if (result < 0) {
            // The only point of a route (-3) has nothing to measure a curve against: no mark.
            if (result != -3) Put(grid, e + 1, 2, QStringLiteral("虚交点"));
        } else if (i > 0 && i < count - 1) {
            const double ls1 = jd.SpiralInLength;
            const double ls2 = jd.SpiralOutLength;
            // What remains of the whole curve between the two spirals: with L = 200 and spirals of
            // 50 each, the arc is 100.
            const double arc = curve.L - ls1 - ls2;
            // A negative deflection turns left. The side is written as a word, so the angle
            // follows as a magnitude.
            Put(grid, e + 1, 2,
                QString::fromUtf8(curve.Alpha < 0 ? "左 " : "右 ") + Dms(std::fabs(curve.Alpha)));
            Put(grid, e, 3, FormatQ("%8.3f", curve.T1));
            Put(grid, e + 2, 3, FormatQ("%8.3f", curve.T2));
            // A spiral parameter or spiral length of zero leaves its cell blank instead of showing
            // 0.
            if (curve.A1 != 0) Put(grid, e, 4, FormatQ("%8.4f", curve.A1));
            // The sign is dropped here; the turn column already names the side.
            Put(grid, e + 1, 4, FormatQ("%8.4f", std::fabs(jd.Radius)));
            if (curve.A2 != 0) Put(grid, e + 2, 4, FormatQ("%8.4f", curve.A2));
            if (ls1 != 0) Put(grid, e, 5, FormatQ("%8.3f", ls1));
            Put(grid, e + 1, 5, FormatQ("%8.3f", arc));
            if (ls2 != 0) Put(grid, e + 2, 5, FormatQ("%8.3f", ls2));
            Put(grid, e, 6, FormatQ("%8.3f", curve.L));
            Put(grid, e + 2, 6, FormatQ("%8.3f", curve.E));

            // The main points are counted from the curve's start, not from the intersection point.
            // With Mile 1000, T1 120, L 200 and both spirals 50: ZH 880, HY 930, QZ 980, YH 1030,
            // HZ 1080.
            const double zh = jd.Mile - curve.T1;
            // Fills one column of the block with a point on the centre line: station above, then X
            // and Y.
            auto mainPoint = [&](int col, double chainage) {
                COORDINATE point{};
                route->ComputeCoordinate(&point, 0.0, kSquare, chainage, tolerance);
                Put(grid, e, col, Station(*route, chainage));
                Put(grid, e + 1, col, FormatQ("%8.4f", point.X));
                Put(grid, e + 2, col, FormatQ("%8.4f", point.Y));
            };
            // Without an entry spiral this point would coincide with the next column's, so the
            // cell stays blank; the same holds for HZ without an exit spiral.
            if (ls1 != 0) mainPoint(7, zh);
            mainPoint(8, zh + ls1);
            mainPoint(9, zh + ls1 + arc / 2);
            mainPoint(10, zh + curve.L - ls2);
            if (ls2 != 0) mainPoint(11, zh + curve.L);
        }

        // The straight from the previous point, in the last column across the middle row of the
        // previous block and the first row of this one.
        if (i >= 1 && previousBlock) {
            // With four header rows the first block is rows 4 to 6 and the second starts at e = 7,
            // so the segment between them takes rows 5, 6 and 7 of column 12.
            grid.SetCellCombine(e - 2, 12, 3, 1);
            // No later block will claim the last two rows of column 12, so the final point merges
            // them itself.
            if (i == count - 1) grid.SetCellCombine(e + 1, 12, 2, 1);
            JD_CURVE previous{};
            // Distance and azimuth of the segment are stored with the point it starts from, hence
            // i - 1.
            if (route->ComputeJdCurve(tolerance, &previous, i - 1) >= 1) {
                Put(grid, e - 2, 12, FormatQ("%8.3f", previous.Distance));
                // Both tangents are taken off the distance: 500 m between points, with T1 120 here
                // and T2 80 before, leaves a straight of 300 m.
                const double straight = previous.Distance - (curve.T1 + previous.T2);
                // Curves that meet within a millimetre have no straight between them, shown as a
                // blank cell.
                Put(grid, e - 1, 12, std::fabs(straight) < 0.001 ? QString() : FormatQ("%8.3f", straight));
                // The red mark is left off when this point's radius is negative, even if the
                // straight is.
                if (straight < -0.001 && jd.Radius >= 0) grid.SetItemBkColour(e - 1, 12, kRed);
                Put(grid, e, 12, Dms(previous.Azimuth));
            } else if (i >= 2 && e - 5 >= grid.GetFixedRowCount()) {
                // A point that does not solve (a virtual intersection point) carries the segment
                // before it on to the next one, and its own values go where that segment stood.
                for (int k = 0; k < 3; ++k)
                    Put(grid, e - 2 + k, 12, grid.GetItemText(e - 5 + k, 12));
                // The rows above must be copied down before this overwrites them. With blocks at
                // 4, 7 and 10, e is 10: rows 5 to 7 have just been copied to 8 to 10 and now take
                // the unsolved point's own values, its L standing for both distance and straight.
                Put(grid, e - 5, 12, FormatQ("%8.3f", previous.L));
                Put(grid, e - 4, 12, FormatQ("%8.3f", previous.L));
                Put(grid, e - 3, 12, Dms(previous.Azimuth - previous.Alpha));
            }
        }
        previousBlock = true;
    }
}

// ---- Element list ----

void ondrava::ResultTables::FillElementList() {
    // One row for each element shown, then a closing row for the end of the route computed from
    // the last element read.
    CRoute* route = CurrentRoute();
    if (route == nullptr || !SetGridSize(1, 11)) return;
    CGridCtrl& grid = *Grid();
    static const Column kColumns[] = {
        {"点名", 60},         {"桩号(m)", 120},          {"坐标X(m)", 120}, {"坐标Y(m)", 120},
        {"方位角", 110},      {"起点偏移(左-右+)", 120}, {"线型", 0},       {"曲线长(m)", 0},
        {"开始半径(m)", 100}, {"结束半径(m)", 100},      {"回旋参数", 100},
    };
    PutHeader(grid, kColumns);

    const int count = route->GetRecordCount(RK_SECTIONS);
    ROAD_ELEMENT last{};
    bool any = false;
    for (int i = 0; i < count; ++i) {
        ROAD_ELEMENT element{};
        // The list ends at the first element that cannot be read, and the closing row then
        // continues from the one before it.
        if (route->GetElement(&element, i) != 1) break;
        // Kept before the length test below, so that an element too short to show still counts for
        // the end point.
        last = element;
        any = true;
        const double length = element.Length;
        // A hair below zero is a rounding left over from a computed element: not shown.
        if (length > -0.0015 && length < 0) continue;
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        Put(grid, row, 0, AnsiFieldToQString(element.Name));
        Put(grid, row, 1, Station(*route, element.Mile));
        Put(grid, row, 2, FormatQ("%8.4f", element.N));
        Put(grid, row, 3, FormatQ("%8.4f", element.E));
        Put(grid, row, 4, Dms(element.Azimuth));
        // The first element's offset is never shown, even when one is stored.
        if (i >= 1 && element.LateralOffset != 0) Put(grid, row, 5, FormatQ("%8.4f", element.LateralOffset));

        const double r1 = element.StartRadius;
        const double r2 = element.EndRadius;
        // Equal radii mean a straight (both about 0) or an arc; different ones mean a spiral. For
        // example 300 and 300 is a right-hand arc, and 0 and -300 a left-hand spiral, because one
        // negative radius is enough.
        const bool equalRadii = std::fabs(r1 - r2) < ondrava::kLengthTolerance;
        const char* type;
        if (equalRadii)
            type = std::fabs(r1) < ondrava::kLengthTolerance ? "直线" : (r1 < 0 ? "左转圆" : "右转圆");
        else
            type = (r1 < 0 || r2 < 0) ? "左转缓" : "右转缓";
        Put(grid, row, 6, QString::fromUtf8(type));

        Put(grid, row, 7, std::fabs(length) < 0.001 ? QStringLiteral("0.0000") : FormatQ("%8.4f", length));
        // Lengths between -0.0015 and 0 were skipped above, so a negative length that reaches this
        // point is at or below -0.0015 and gets the red mark.
        if (length < -0.001) grid.SetItemBkColour(row, 7, kRed);

        // A straight leaves the radius cells blank, an arc shows its start radius in both, and
        // only a spiral has a parameter.
        if (equalRadii) {
            if (std::fabs(r1) >= ondrava::kLengthTolerance) {
                Put(grid, row, 8, FormatQ("%8.4f", r1));
                Put(grid, row, 9, FormatQ("%8.4f", r1));
            }
        } else {
            Put(grid, row, 8, FormatQ("%8.4f", r1));
            Put(grid, row, 9, FormatQ("%8.4f", r2));
            Put(grid, row, 10, FormatQ("A=%8.4f", ondrava::ComputeSpiralParameter(r1, r2, length)));
        }
    }
    // Without a single element read, last is still zeroed and would give a meaningless end row.
    if (!any) return;

    // The route's end point.
    const double end = last.Mile + last.Length;
    COORDINATE point{};
    route->ComputeCoordinate(&point, 0.0, kSquare, end, Tolerance());
    const int row = InsertGridRow(-1);
    if (row < 0) return;
    Put(grid, row, 0, QStringLiteral("ZD"));
    Put(grid, row, 1, Station(*route, end));
    Put(grid, row, 2, FormatQ("%8.4f", point.X));
    Put(grid, row, 3, FormatQ("%8.4f", point.Y));
    // ComputeCoordinate returns the direction of the line in Z, so it is formatted as an angle and
    // not as a height.
    Put(grid, row, 4, Dms(point.Z));
}

// ---- Stake table ----

void ondrava::ResultTables::FillStationTable() {
    // Walks the route from start to end by the document's interval, writing a stake with
    // coordinates, design elevation, azimuth and remark at each step.
    CRoute* route = CurrentRoute();
    COndravaPcDoc* doc = GetDocument();
    if (route == nullptr || doc == nullptr || !SetGridSize(1, 6)) return;
    CGridCtrl& grid = *Grid();
    static const Column kColumns[] = {
        {"桩号(m)", 120}, {"坐标X(m)", 120}, {"坐标Y(m)", 120},
        {"设计高程", 0},  {"方位角", 110},   {"备注", 130},
    };
    PutHeader(grid, kColumns);

    double c = route->GetStartChainage();
    double end = route->GetEndChainage();
    // A route without a start or end reports a sentinel value, which becomes 0. If both are
    // missing the two are equal, and the table keeps just its header.
    if (c == -ondrava::kNoChainage) c = 0;
    if (end == ondrava::kNoChainage) end = 0;
    // An interval that would not move the stakes is the usual 20 m, also for later showings.
    if (std::fabs(doc->m_fStationInterval) < 0.001f) doc->m_fStationInterval = 20.0f;
    const double interval = doc->m_fStationInterval;
    // Values that are not finite would defeat the comparisons that end the loop below.
    if (!std::isfinite(c) || !std::isfinite(end) || !std::isfinite(interval) || c == end) return;

    // The broken chains' points as continuous chainages, read once for the whole table.
    struct ChainPoint {
        double chainage;
        QString remark;
    };
    std::vector<ChainPoint> chains;
    const int chainCount = route->GetRecordCount(RK_BREAK_PILES);
    for (int k = 0; k < chainCount; ++k) {
        BREAK_CHAIN chain{};
        // A chain that is not a number marks no stake.
        if (route->GetBreakChain(&chain, k) != 1 || !std::isfinite(chain.FrontMile) ||
            !std::isfinite(chain.BackMile))
            continue;
        // The front station is written as text and parsed back to get the continuous chainage in
        // which the loop counts; stored stations cannot be compared with c directly. Four decimals
        // are fine enough for the 0.001 match below.
        const double at = route->ParseChainage(ondrava::FormatC("%8.4f", chain.FrontMile));
        chains.push_back({at, BrokenChainRemark(chain)});
    }

    const double tolerance = Tolerance();
    for (;;) {
        COORDINATE point{};
        route->ComputeCoordinate(&point, 0.0, kSquare, c, tolerance);
        double elevation = 0.0;
        const bool hasElevation = route->ComputeDesignElevation(c, kNoOffset, &elevation, 0) != 0;
        // A name that comes with the computed point takes precedence; the broken chains are
        // searched only when it is empty.
        QString remark = AnsiFieldToQString(point.Name);
        if (remark.isEmpty()) {
            for (const ChainPoint& chain : chains) {
                // The first chain within a millimetre of the stake supplies the remark.
                if (std::fabs(chain.chainage - c) < 0.001) {
                    remark = chain.remark;
                    break;
                }
            }
        }
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        Put(grid, row, 0, Station(*route, c));
        Put(grid, row, 1, FormatQ("%8.4f", point.X));
        Put(grid, row, 2, FormatQ("%8.4f", point.Y));
        // When there is no design elevation the cell stays blank, so a missing value is not
        // mistaken for 0.
        if (hasElevation) Put(grid, row, 3, FormatQ("%8.3f", elevation));
        Put(grid, row, 4, Dms(point.Z));
        if (!remark.isEmpty()) Put(grid, row, 5, remark);

        // Tested after the row is written, so that a stake standing on the end itself is still
        // listed.
        if (end <= c) return;
        double next = route->StepChainage(c, interval, true, true);
        // A step of less than a millimetre is nudged on by 1e-7, so that a step returning c itself
        // does not end the table at the test below.
        if (std::fabs(c - next) < 0.001) next += 1e-7;
        // Whatever the stored values, the table ends once a step no longer moves forward.
        if (!(next > c)) return;
        c = next;
    }
}

// ---- Grade table ----

void ondrava::ResultTables::FillGradeTable() {
    // One row for each grade point. The segment columns 9 to 11 describe the grade that leads up
    // to the point, so the first point has none.
    CRoute* route = CurrentRoute();
    if (route == nullptr || !SetGridSize(1, 12)) return;
    CGridCtrl& grid = *Grid();
    static const Column kColumns[] = {
        {"桩号", 120}, {"高程", 0},       {"凹凸", 40},      {"半径", 0},       {"T1", 0},       {"T2", 0},
        {"外距", 0},   {"开始桩号", 120}, {"结束桩号", 120}, {"变坡点间距", 0}, {"直坡段长", 0}, {"坡度%", 0},
    };
    PutHeader(grid, kColumns);

    const int count = route->GetRecordCount(RK_PROFILE_DATAS);
    for (int i = 0; i < count; ++i) {
        GRADE_POINT point{};
        if (route->GetGradePoint(&point, i) != 1) continue;
        const int row = InsertGridRow(-1);
        if (row < 0) return;
        Put(grid, row, 0, Station(*route, point.Mile));
        Put(grid, row, 1, FormatQ("%8.3f", point.Elevation));
        VERTICAL_CURVE curve{};
        route->GetVerticalCurve(&curve, i);
        // The end points have no vertical curve, so columns 2 to 8 stay blank there; the last
        // point still gets its segment columns.
        if (i > 0 && i < count - 1) {
            // A positive omega is a sag; zero counts as a crest.
            Put(grid, row, 2, QString::fromUtf8(curve.omega > 0 ? "凹" : "凸"));
            Put(grid, row, 3, FormatQ("%8.3f", point.Radius));
            Put(grid, row, 4, FormatQ("%8.3f", curve.T1));
            Put(grid, row, 5, FormatQ("%8.3f", curve.T2));
            Put(grid, row, 6, FormatQ("%8.3f", curve.E));
            // The curve begins T1 before the grade point and ends T2 after it: at 1000 with 40 and
            // 40 it runs from 960 to 1040.
            Put(grid, row, 7, Station(*route, point.Mile - curve.T1));
            Put(grid, row, 8, Station(*route, point.Mile + curve.T2));
        }
        if (i > 0) {
            Put(grid, row, 9, FormatQ("%8.3f", curve.D1));
            // Read back from the row above, so that row must already be filled, and the value has
            // the three decimals shown there. The first data row has only the header above it and
            // uses 0.
            const double previousT2 = row > 1 ? ondrava::CellNumber(grid, row - 1, 5) : 0.0;
            // The grade left between two curves: 300 between the points, less T1 40 here and T2 60
            // before, gives 200.
            Put(grid, row, 10, FormatQ("%8.3f", curve.D1 - curve.T1 - previousT2));
            // The grade is a ratio: 0.025 is shown as 2.500.
            Put(grid, row, 11, FormatQ("%8.3f", curve.i1 * 100.0));
        }
    }
}

// ---- Bridge positions ----

void ondrava::ResultTables::FillBridgeTable() {
    // Lists only the route's current bridge. Each pier item gets a row of its own, followed by a
    // row for each axis of its template, and column 0 is merged over the whole group.
    CRoute* route = CurrentRoute();
    COndravaPcDoc* doc = GetDocument();
    if (route == nullptr || doc == nullptr || !SetGridSize(1, 5)) return;
    CGridCtrl& grid = *Grid();
    static const Column kColumns[] = {
        {"桩柱编号", 120}, {"桩号/柱名", 140}, {"X坐标(m)", 120}, {"Y坐标(m)", 120}, {"夹角/高程", 120},
    };
    PutHeader(grid, kColumns);

    const int bridge = route->CurrentBridge();
    BRIDGE record{};
    // Without a current bridge the page shows its header alone.
    if (bridge < 0 || route->GetBridge(&record, bridge) != 1) return;
    const int items = route->GetRecordCount(RK_BRIDGE_ITEMS, bridge);
    for (int k = 0; k < items; ++k) {
        BRIDGE_ITEM item{};
        COORDINATE point{};
        // An item that cannot be read or computed ends the table; the groups already written stay.
        if (route->GetBridgeItem(&item, bridge, k) != 1 ||
            doc->m_project.ComputeBridgeItemOffsetPoint(&point, k) != 1)
            return;
        const int first = InsertGridRow(-1);
        if (first < 0) return;
        Put(grid, first, 1, Station(*route, item.Mile));
        Put(grid, first, 2, FormatQ("%8.4f", point.X));
        Put(grid, first, 3, FormatQ("%8.4f", point.Y));
        Put(grid, first, 4, Dms(item.Angle));

        BRIDGE_MODEL model{};
        // An item whose template cannot be read is treated as having no axes and keeps just its
        // own row.
        const int axes = route->GetBridgeModelOfBridge(&model, bridge, item.Model) == 1
                             ? route->GetRecordCount(RK_BRIDGE_AXES, item.Model)
                             : 0;
        // Follows the rows really added, so that the merge below is right even when the axis loop
        // breaks off early.
        int last = first;
        for (int a = 0; a < axes; ++a) {
            BRIDGE_AXIS axis{};
            if (route->GetBridgeAxis(&axis, bridge, item.Model, a) != 1) break;
            COORDINATE at{};
            doc->m_project.ComputeBridgeAxisPointCoordinate(&at, k, a);
            const int row = InsertGridRow(-1);
            if (row < 0) return;
            last = row;
            Put(grid, row, 1, AnsiFieldToQString(axis.Name));
            Put(grid, row, 2, FormatQ("%8.4f", at.X));
            Put(grid, row, 3, FormatQ("%8.4f", at.Y));
            Put(grid, row, 4, FormatQ("%8.3f", axis.z));
        }
        const int shown = last - first;
        if (shown > 0) grid.SetCellCombine(first, 0, shown + 1, 1);
        // The name goes into the middle row of the merged cell: with first 5 and last 9, shown is
        // 4 and the name stands in row 7.
        Put(grid, last - shown / 2, 0, AnsiFieldToQString(item.Name));
    }
}

// ---- Structure corners ----

void ondrava::ResultTables::FillStructureTable() {
    // Each structure takes one row for each of its points, with station, type and construction
    // method merged across them in the first three columns.
    CRoute* route = CurrentRoute();
    if (route == nullptr || !SetGridSize(1, 7)) return;
    CGridCtrl& grid = *Grid();
    grid.SetRowHeight(0, COndravaPcView::kRowHeight);
    static const Column kColumns[] = {
        {"桩 号", 100},    {"类型", 120},     {"做法", 100},         {"点名", 100},
        {"坐标X(m)", 100}, {"坐标Y(m)", 100}, {"坐标Z/间距(m)", 80},
    };
    PutHeader(grid, kColumns);
    // Indexed by the structure's type, so the order must match the type codes 0 to 8.
    static const char* const kTypeNames[9] = {"盖板涵",       "圆管涵",       "通道",
                                              "天桥",         "八字墙",       "正向左幅锥坡",
                                              "逆向左幅锥坡", "正向右幅锥坡", "逆向右幅锥坡"};
    // Must follow the point numbering of ComputeConstructPoint, as the same index picks both the
    // name and the point.
    static const char* const kCulvertPoints[7] = {"中心点", "左前点", "左中点", "左后点",
                                                  "右前点", "右中点", "右后点"};

    const int count = route->GetRecordCount(RK_CONSTRUCTS);
    for (int s = 0; s < count; ++s) {
        CONSTRUCT structure{};
        if (route->GetConstruct(&structure, s) != 1) continue;
        const int type = structure.Type; // GetConstruct reads any type above 8 as 0
        // The point count: the culverts' seven corners; the wall and cone points from the division
        // count, which for a wall without one is its length.
        double divisions = structure.Slope;
        // Here Slope serves as the division count, and a wing wall below 0.001 uses its length,
        // which gives divisions of one metre.
        if (type == CT_WING_WALL && divisions < 0.001) divisions = structure.LeftLength;
        int n = 7;
        if (type >= CT_WING_WALL) {
            // Divisions have one more point than intervals: 6.8 is cut to 6 and gives 7 points,
            // numbered 0 to 6. The clamp comes before the cast because converting a double outside
            // the range of int is undefined; -3 gives -2 and is clamped to 0.
            const double points = std::trunc(divisions) + 1.0;
            n = std::isfinite(points) ? static_cast<int>(std::clamp(points, 0.0, double(kMaxStructurePoints)))
                                      : 0;
        }
        // The index the next appended row will get, kept for the merge after the loop.
        const int first = grid.GetRowCount();
        COORDINATE previous{};
        for (int i = 0; i < n; ++i) {
            COORDINATE point{};
            route->ComputeConstructPoint(&point, s, i);
            const int row = InsertGridRow(-1);
            if (row < 0) return;
            Put(grid, row, 3, type < CT_WING_WALL ? QString::fromUtf8(kCulvertPoints[i]) : FormatQ("%d", i));
            Put(grid, row, 4, FormatQ("%8.4f", point.X));
            Put(grid, row, 5, FormatQ("%8.4f", point.Y));
            double last;
            // The last column changes its meaning. Cones show the plan distance from the previous
            // point, wing walls an even spacing, and culverts as well as each structure's first
            // point show Z. The division by divisions cannot meet zero: a second point exists only
            // when there is at least one whole division.
            if (type > CT_WING_WALL && i > 0)
                last = std::hypot(point.X - previous.X, point.Y - previous.Y);
            else if (type == CT_WING_WALL && i > 0)
                last = structure.LeftLength / divisions;
            else
                last = point.Z;
            Put(grid, row, 6, FormatQ("%8.3f", last));
            previous = point;
            // The shared texts go into the middle row of the merged range, row 3 of 7 counted from
            // 0. A structure with no points therefore leaves no trace in the table.
            if (i == n / 2) {
                Put(grid, row, 0, Station(*route, structure.Mile));
                Put(grid, row, 1, QString::fromUtf8(kTypeNames[type <= 8 ? type : 0]));
                Put(grid, row, 2, QString::fromUtf8(structure.MakeType == 0 ? "斜交斜做" : "斜交正做"));
            }
        }
        if (n > 1)
            for (int col = 0; col < 3; ++col)
                grid.SetCellCombine(first, col, n, 1);
    }
}

// ---- Tunnel centre points ----

void ondrava::ResultTables::FillTunnelTable() {
    // Walks the current tunnel from its start by the document's interval, showing the offset
    // centre point, the design elevation and the excavation contour's arch and bench heights at
    // each station.
    CRoute* route = CurrentRoute();
    COndravaPcDoc* doc = GetDocument();
    if (route == nullptr || doc == nullptr || !SetGridSize(1, 8)) return;
    CGridCtrl& grid = *Grid();
    static const Column kColumns[] = {
        {"桩号", 120},     {"中心线偏移(左-右+)", 120},
        {"拱高(m)", 100},  {"坐标X(m)", 120},
        {"坐标Y(m)", 120}, {"高程(m)", 0},
        {"上台阶(m)", 0},  {"下台阶(m)", 0},
    };
    PutHeader(grid, kColumns);

    const int index = route->CurrentTunnel();
    TUNNEL tunnel{};
    if (index < 0 || route->GetTunnel(&tunnel, index) != 1) return;
    double c = tunnel.Mile;
    const double end = tunnel.Mile + tunnel.Length;
    const double interval = doc->m_fStationInterval;
    if (!std::isfinite(c) || !std::isfinite(end) || !std::isfinite(interval)) return;

    const double tolerance = Tolerance();
    // One contour is rebuilt for each station and released once after the loop, so every way out
    // of the loop has to reach that call.
    TUNNEL_CONTOUR contour;
    for (;;) {
        // The offset is both shown and applied: the coordinates are those of the tunnel's centre,
        // not of the route's centre line.
        const double offset = route->GetTunnelOffsetAtChainage(c);
        COORDINATE point{};
        route->ComputeCoordinate(&point, offset, kSquare, c, tolerance);
        route->BuildTunnelContour(c, &contour, TL_EXCAVATION);
        double elevation = 0.0;
        const bool hasElevation = route->ComputeDesignElevation(c, kNoOffset, &elevation, 0) != 0;
        const int row = InsertGridRow(-1);
        // A break and not a return, so that the contour is still cleared below.
        if (row < 0) break;
        Put(grid, row, 0, Station(*route, c));
        Put(grid, row, 1, FormatQ("%8.4f", offset));
        Put(grid, row, 2, FormatQ("%8.4f", contour.archHeight));
        Put(grid, row, 3, FormatQ("%8.4f", point.X));
        Put(grid, row, 4, FormatQ("%8.4f", point.Y));
        if (hasElevation) Put(grid, row, 5, FormatQ("%8.3f", elevation));
        Put(grid, row, 6, FormatQ("%8.3f", contour.upperBench));
        Put(grid, row, 7, FormatQ("%8.3f", contour.lowerBench));

        const double next = route->StepChainage(c, interval, true, true);
        // The table ends at the tunnel's end, and wherever a step no longer moves forward.
        if (next == c || c == end || !(next > c)) break;
        // Cuts the last step to the tunnel's end: with the end at 1050, a step from 1040 to 1060
        // becomes 1050. min returns end itself, which is why the exact comparison c == end works
        // on the next pass.
        c = std::min(end, next);
    }
    ondrava::ClearTunnelContour(&contour);
}

// ---- The page's calls ----

void ondrava::ResultTables::Fill(int kind) {
    // At most one table is filled, as the codes differ; any other kind leaves the grid as it was.
    if (kind == DK_CURVE_TABLE) FillCurveTable();
    if (kind == DK_ELEMENT_TABLE) FillElementList();
    if (kind == DK_STATION_TABLE) FillStationTable();
    if (kind == DK_GRADE_TABLE) FillGradeTable();
    if (kind == DK_BRIDGE_TABLE) FillBridgeTable();
    if (kind == DK_CONSTRUCT_TABLE) FillStructureTable();
    if (kind == DK_TUNNEL_TABLE) FillTunnelTable();
}
