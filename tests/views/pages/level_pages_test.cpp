// The levelling pages filled through the view's page dispatch from a levelling network built section
// by section and adjusted as the levelling view adjusts it: the hand-computed loop (A = 100.000;
// +1.000, +1.000, -1.994 over 1 km each), each loop page judged by its own engine's coefficient, the
// field book's column order and units, forward/back pairs against their limits, whole station counts,
// and pages over empty, unadjusted and non-finite engines.

#include "adjust/level_network.h"
#include "adjust/plane_network.h"
#include "tests/views/page_fixture.h"
#include "views/survey_level_text.h"

#include <QColor>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace ondrava::test {
namespace {

const QColor kRed(250, 0, 0);

// One station of a section's field book: `dh` metres from back to fore staff over sights of
// `sight` metres each, in 0.00001 m as the staffs give them: the stadia readings sight / 2 above and
// below the middle one, the red faces offset by the staff constants, 4687 on the back staff and 4787
// on the fore staff at the first station of a section, swapped at every other station.
LEVEL_STATION Station(double dh, double sight, bool swapped) {
    const auto black = static_cast<std::int32_t>(std::lround(dh * 100000.0));
    const auto half = static_cast<std::int32_t>(std::lround(sight * 500.0));
    const std::int32_t back = 300000, fore = back - black;
    const std::int32_t backRed = swapped ? 478700 : 468700, foreRed = swapped ? 468700 : 478700;
    return LEVEL_STATION{
        {back + half, back, back - half, back + backRed, fore + half, fore, fore - half, fore + foreRed}};
}

COORDINATE Benchmark(const char* name, double height) {
    COORDINATE point{};
    SetName(point.Name, name);
    point.Z = height;
    return point;
}

class LevelPages : public PageTest {
protected:
    // A section of `stations` alike stations over `lengthKm` in all.
    void AddSection(const char* start, const char* end, double dh, double lengthKm, int stations = 1) {
        LevelSectionEntry entry;
        SetName(entry.section.StartName, start);
        SetName(entry.section.EndName, end);
        for (int i = 0; i < stations; ++i) {
            LEVEL_STATION station = Station(dh / stations, lengthKm * 1000.0 / (2.0 * stations), i % 2 == 1);
            ScrambleLevelNetRecord(&station, 0, doc.m_levelNet.Version());
            entry.stations.push_back(station);
        }
        doc.m_levelNet.Sections().push_back(std::move(entry));
    }
    // The hand network: A = 100.000 known; A -> B +1.000, B -> C +1.000, C -> A -1.994, 1 km each.
    void AddHandNetwork() {
        ASSERT_EQ(doc.m_levelNet.AddRecord(Benchmark("A", 100.0), -1), 0);
        AddSection("A", "B", 1.0, 1.0);
        AddSection("B", "C", 1.0, 1.0);
        AddSection("C", "A", -1.994, 1.0);
    }
    // As the levelling view does after opening a file or changing a setting.
    int Adjust() {
        doc.m_levelNet.PrepareAdjustment();
        return doc.m_levelNet.Engine().Adjust();
    }
    QString Text(int row, int col) { return Grid().GetItemText(row, col); }
    int DataRows() { return Grid().GetRowCount() - Grid().GetFixedRowCount(); }
    // Every cell's text, for pages that must show no "nan" or "inf".
    QString AllText() {
        QString all;
        for (int row = 0; row < Grid().GetRowCount(); ++row)
            for (int col = 0; col < Grid().GetColumnCount(); ++col)
                all += Text(row, col) + QLatin1Char('|');
        return all;
    }
};

TEST_F(LevelPages, HandNetworkAsComputedByHand) {
    AddHandNetwork();
    ASSERT_EQ(Adjust(), 1);

    // Heights: B = 100 + 1 - 0.002, C = 100 + 2 - 0.004; sigma0 = 2 mm sqrt(3), Q(B) = Q(C) = 2/3,
    // so m = 2 sqrt(3) sqrt(2/3) = 2 sqrt(2) = 2.83 mm; the known point's error is 0.
    Show(DK_LEVEL_HEIGHTS);
    EXPECT_EQ(Header(), (std::vector<QString>{"高程(m)", "中误差(mm)", "备注"}));
    ASSERT_EQ(DataRows(), 3);
    EXPECT_EQ(Row(1, 0), (std::vector<QString>{"A", "100.0000", "  0.00", ""}));
    EXPECT_EQ(Row(2, 0), (std::vector<QString>{"B", "100.9980", "  2.83", ""}));
    EXPECT_EQ(Row(3, 0), (std::vector<QString>{"C", "101.9960", "  2.83", ""}));
    EXPECT_EQ(Grid().GetItemFormat(2, 1) & DT_RIGHT, unsigned(DT_RIGHT));

    // The loop from A back through C and B: 3 km, closure +6 mm stored negated, limit 20 sqrt(3).
    Show(DK_LEVEL_CLOSURE);
    EXPECT_EQ(Row(0, 0), (std::vector<QString>{"点号序列", "长度(km)", "闭合差(mm)", "限差(mm)", "备注"}));
    ASSERT_EQ(DataRows(), 1);
    EXPECT_EQ(Row(1, 0), (std::vector<QString>{"A - C - B - A", "  3.00", "  -6.0", "  34.6", ""}));
    EXPECT_NE(Grid().GetItemBkColour(1, 2), kRed);

    // Each observation: length 1/p = 1 km, residual -2 mm, the error of a difference of two heights
    // sqrt(Qbb + Qcc - 2 Qbc) sigma0 = sqrt(2/3) 2 sqrt(3) mm.
    Show(DK_LEVEL_HEIGHT_RESULTS);
    EXPECT_EQ(Row(0, 0), (std::vector<QString>{"起点名", "终点名", "高差测段长(km)", "高差观测值(m)",
                                               "高差改正数(mm)", "高差平差值(m)", "高差中误差(mm)"}));
    ASSERT_EQ(DataRows(), 3);
    EXPECT_EQ(Row(1, 0),
              (std::vector<QString>{"A", "B", "    1.00", "  1.0000", " -2.00", "  0.9980", "  2.83"}));
    EXPECT_EQ(Row(2, 0),
              (std::vector<QString>{"B", "C", "    1.00", "  1.0000", " -2.00", "  0.9980", "  2.83"}));
    EXPECT_EQ(Row(3, 0),
              (std::vector<QString>{"C", "A", "    1.00", " -1.9940", " -2.00", " -1.9960", "  2.83"}));

    // A levelling job needs no road: without a current route the pages show the same.
    doc.m_project.currentRoute = -1;
    for (int page : {DK_LEVEL_HEIGHTS, DK_LEVEL_CLOSURE, DK_LEVEL_HEIGHT_RESULTS}) {
        Show(page);
        EXPECT_EQ(DataRows(), page == DK_LEVEL_CLOSURE ? 1 : 3) << page;
    }
}

TEST_F(LevelPages, EachLoopPageJudgesByItsOwnEnginesCoefficient) {
    // The levelling loop on DK_LEVEL_CLOSURE, the same loop as the control network's height part on
    // DK_LEVEL_LOOP_CLOSURE; a loop is beyond its limit when 6 mm > c sqrt(3 km).
    AddHandNetwork();
    CLevelAdjust& netHeights = doc.m_planeNet.HeightEngine();
    auto adjustNetwork = [&](double coefficient) {
        netHeights.Reset();
        for (const char* name : {"A", "B", "C"})
            netHeights.FindOrAddPoint(name);
        netHeights.Size(3);
        netHeights.SetKnownCount(1);
        netHeights.SetClosureCoefficient(coefficient);
        netHeights.SetHeight(0, 100.0);
        netHeights.AddObservation(0, 1, 1.0, 1.0);
        netHeights.AddObservation(1, 2, 1.0, 1.0);
        netHeights.AddObservation(2, 0, -1.994, 1.0);
        return netHeights.Adjust();
    };
    const struct {
        const char* name;
        double levelCoefficient;   // 0: no levelling file (the store closed)
        double networkCoefficient; // 0: no control network adjusted
        int page;
        const char* limit;
        bool exceeded;
    } rows[] = {
        {"levelling, no control network", 20.0, 0.0, DK_LEVEL_CLOSURE, "  34.6", false},
        {"levelling, a strict control network", 20.0, 2.0, DK_LEVEL_CLOSURE, "  34.6", false},
        {"levelling coefficient changed", 3.0, 20.0, DK_LEVEL_CLOSURE, "   5.2", true},
        {"control network, its own coefficient", 20.0, 12.0, DK_LEVEL_LOOP_CLOSURE, "  20.8", false},
        {"control network, strict", 20.0, 3.0, DK_LEVEL_LOOP_CLOSURE, "   5.2", true},
        {"control network, no levelling file", 0.0, 3.0, DK_LEVEL_LOOP_CLOSURE, "   5.2", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.levelCoefficient == 0.0) {
            doc.m_levelNet.Engine().Reset();
        } else {
            doc.m_levelNet.Settings().closureCoefficient = row.levelCoefficient;
            ASSERT_EQ(Adjust(), 1);
        }
        if (row.networkCoefficient == 0.0)
            netHeights.Reset();
        else
            ASSERT_EQ(adjustNetwork(row.networkCoefficient), 1);
        Show(row.page);
        ASSERT_EQ(DataRows(), 1);
        EXPECT_EQ(Row(1, 0), (std::vector<QString>{"A - C - B - A", "  3.00", "  -6.0", row.limit,
                                                   row.exceeded ? "闭合差超限" : ""}));
        EXPECT_EQ(Grid().GetItemBkColour(1, 2) == kRed, row.exceeded);
        EXPECT_EQ(Grid().GetItemData(1, 0), 0); // the loop's index, for the drawing of the selected row
    }
}

TEST_F(LevelPages, FieldBookShowsTheReadingsInTheHeadersOrder) {
    LevelSectionEntry entry;
    SetName(entry.section.StartName, "A");
    SetName(entry.section.EndName, "B");
    // Readings 1 to 8 of the record, in hundreds: the columns take them as 1, 3, 2, 4, 5, 7, 6, 8.
    LEVEL_STATION ordered{{100, 200, 300, 400, 500, 600, 700, 800}};
    LEVEL_STATION odd{{123456, -123456, 99, -99, 0, INT_MAX, INT_MIN, 1}};
    for (LEVEL_STATION* station : {&ordered, &odd}) {
        ScrambleLevelNetRecord(station, 0, doc.m_levelNet.Version());
        entry.stations.push_back(*station);
    }
    doc.m_levelNet.Sections().push_back(entry);
    doc.m_levelNet.Sections().push_back(entry);

    const struct {
        const char* name;
        int instrumentType;
        std::vector<QString> ordered, odd;
    } rows[] = {
        {"whole units",
         0,
         {"1", "3", "2", "4", "5", "7", "6", "8"},
         {"1234", "0", "-1234", "0", "0", "-21474836", "21474836", "0"}},
        {"hundredths (the unit switch)",
         1,
         {"    1.00", "    3.00", "    2.00", "    4.00", "    5.00", "    7.00", "    6.00", "    8.00"},
         {" 1234.56", "    0.99", "-1234.56", "   -0.99", "    0.00", "-21474836.48", "21474836.47",
          "    0.01"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        doc.m_levelNet.Settings().instrumentType = row.instrumentType;
        doc.m_levelNet.SetCurrentSection(1);
        Show(DK_LEVEL_BOOK);
        EXPECT_EQ(Header(),
                  (std::vector<QString>{"后尺黑面上丝", "后尺黑面下丝", "后尺黑面中丝", "后尺红面中丝",
                                        "前尺黑面上丝", "前尺黑面下丝", "前尺黑面中丝", "前尺红面中丝"}));
        EXPECT_EQ(Grid().GetFixedColumnCount(), 1);
        ASSERT_EQ(DataRows(), 2);
        EXPECT_EQ(Row(1), row.ordered);
        EXPECT_EQ(Row(2), row.odd);
        EXPECT_EQ(Text(2, 0), "2");
    }
    // No current section, or one past the list: the header only.
    for (int section : {-1, 2, INT_MIN}) {
        doc.m_levelNet.SetCurrentSection(section);
        Show(DK_LEVEL_BOOK);
        EXPECT_EQ(DataRows(), 0) << section;
    }
}

TEST_F(LevelPages, ForwardAndBackSectionsAgainstTheirLimit) {
    // A -> B 1.0000 over 1 km and back -0.9990 over 1 km: difference 1 mm against 2 km x 20 mm (grade
    // 0) or 2 km x 12 mm (grade 1); B -> C back at -0.9500: 50 mm, beyond both; C -> D forward only.
    ASSERT_EQ(doc.m_levelNet.AddRecord(Benchmark("A", 100.0), -1), 0);
    AddSection("A", "B", 1.0, 1.0);
    AddSection("B", "A", -0.999, 1.0);
    AddSection("B", "C", 1.0, 1.0);
    AddSection("C", "B", -0.95, 1.0);
    AddSection("C", "D", 0.5, 0.5);
    ASSERT_EQ(Adjust(), 1);

    for (int grade : {0, 1}) {
        SCOPED_TRACE(grade);
        doc.m_levelNet.Settings().grade = grade;
        Show(DK_LEVEL_PAIRS);
        EXPECT_EQ(Row(0, 0), (std::vector<QString>{"序号", "起点名", "终点名", "观测高差(m)", "较差/限差(mm)",
                                                   "平均值(m)", "备注"}));
        ASSERT_EQ(DataRows(), 6);
        const QString limit = grade == 1 ? " 24.00" : " 40.00";
        EXPECT_EQ(Row(1, 0),
                  (std::vector<QString>{"1", "A", "B", "   1.0000", "  1.00/" + limit, "   0.9995", ""}));
        EXPECT_EQ(Row(2, 0), (std::vector<QString>{"", "B", "A", " -0.9990", "", "", ""}));
        EXPECT_EQ(Row(3, 0),
                  (std::vector<QString>{"2", "B", "C", "   1.0000", " 50.00/" + limit, "   0.9750", "超限"}));
        EXPECT_EQ(Grid().GetItemBkColour(3, 4), kRed);
        EXPECT_NE(Grid().GetItemBkColour(1, 4), kRed);
        EXPECT_EQ(Row(5, 0), (std::vector<QString>{"3", "C", "D", "   0.5000", "", "   0.5000", ""}));
        EXPECT_EQ(Row(6, 0), (std::vector<QString>{"", "D", "C", "", "", "", ""}));
        // Number, difference, mean and remark span the two rows of a pair that has both runs.
        const auto& merges = Grid().GetMergedRanges();
        EXPECT_EQ(merges.size(), 8u);
    }
}

TEST_F(LevelPages, StationCountsAreWholeStations) {
    // 93 stations: 1 / (1 / 93) comes back as 92.99999999999999, whose whole part would read 92.
    ASSERT_EQ(doc.m_levelNet.AddRecord(Benchmark("A", 100.0), -1), 0);
    AddSection("A", "B", 0.93, 1.86, 93);
    AddSection("B", "C", 0.5, 1.0, 1);
    AddSection("C", "A", -1.431, 1.0, 1);
    doc.m_levelNet.Settings().weighting = 1;
    ASSERT_EQ(Adjust(), 1);
    ASSERT_LT(1.0 / doc.m_levelNet.Engine().Weights()[0], 93.0);
    Show(DK_LEVEL_HEIGHT_RESULTS);
    EXPECT_EQ(Text(0, 2), "测站数");
    EXPECT_EQ(Text(1, 2), "93");
    EXPECT_EQ(Text(2, 2), "1");
    Show(DK_LEVEL_CLOSURE);
    EXPECT_EQ(Text(0, 1), "测站数");
    EXPECT_EQ(Text(1, 1), "95");
    // The control network's pages count lengths whatever the levelling network does.
    Show(DK_NET_HEIGHT_RESULTS);
    EXPECT_EQ(Text(0, 2), "高差测段长(km)");
    Show(DK_LEVEL_LOOP_CLOSURE);
    EXPECT_EQ(Text(0, 1), "长度(km)");
}

TEST_F(LevelPages, PagesTakeEmptyUnadjustedAndNonFiniteEngines) {
    const int pages[] = {DK_LEVEL_BOOK,           DK_LEVEL_CLOSURE,      DK_LEVEL_LOOP_CLOSURE,
                         DK_LEVEL_HEIGHT_RESULTS, DK_NET_HEIGHT_RESULTS, DK_LEVEL_PAIRS,
                         DK_LEVEL_HEIGHTS};
    // Nothing open: every page shows its header only.
    for (int page : pages) {
        Show(page);
        EXPECT_EQ(DataRows(), 0) << page;
        EXPECT_GT(Grid().GetColumnCount(), 3) << page;
    }

    // Prepared, not adjusted: the known height, no results, the pairs (which need none).
    AddHandNetwork();
    doc.m_levelNet.PrepareAdjustment();
    Show(DK_LEVEL_HEIGHTS);
    ASSERT_EQ(DataRows(), 3);
    EXPECT_EQ(Row(1, 0), (std::vector<QString>{"A", "100.0000", "", ""}));
    EXPECT_EQ(Row(2, 0), (std::vector<QString>{"B", "", "", ""}));
    Show(DK_LEVEL_HEIGHT_RESULTS);
    EXPECT_EQ(DataRows(), 0);
    Show(DK_LEVEL_PAIRS);
    EXPECT_EQ(DataRows(), 6);

    // Non-finite observations and weights: whatever the engine makes of them, no page shows a
    // number that is none.
    CLevelAdjust& engine = doc.m_levelNet.Engine();
    engine.Reset();
    for (const char* name : {"A", "B", "C"})
        engine.FindOrAddPoint(name);
    engine.Size(4);
    engine.SetKnownCount(1);
    engine.SetClosureCoefficient(NAN);
    engine.SetHeight(0, 100.0);
    engine.AddObservation(0, 1, NAN, 1.0);
    engine.AddObservation(1, 2, 1.0, INFINITY);
    engine.AddObservation(2, 0, 1e308, 0.0);
    engine.AddObservation(0, 2, -1e308, -1.0);
    engine.Adjust();
    for (int page : pages) {
        Show(page);
        const QString all = AllText();
        EXPECT_FALSE(all.contains(QLatin1String("nan"), Qt::CaseInsensitive)) << page << all.toStdString();
        EXPECT_FALSE(all.contains(QLatin1String("inf"), Qt::CaseInsensitive)) << page << all.toStdString();
    }
}

// ---- The cell texts alone ----

TEST(LevelPageText, NumbersAtTheEdges) {
    const struct {
        const char* name;
        std::string text, expected;
    } rows[] = {
        {"a reading in whole units", LevelBookReading(123456, false), "1234"},
        {"a reading in hundredths", LevelBookReading(123456, true), " 1234.56"},
        {"a negative reading truncates towards zero", LevelBookReading(-123499, false), "-1234"},
        {"the lowest reading", LevelBookReading(INT_MIN, false), "-21474836"},
        {"93 stations as 1 / (1 / 93)", StationCountText(1.0 / (1.0 / 93.0)), "93"},
        {"stations beyond the int range", StationCountText(1e300), "2147483647"},
        {"stations, not finite", StationCountText(NAN), ""},
        {"a value that shows as zero", FiniteNumber("%6.2f", -0.001), "  0.00"},
        {"infinity", FiniteNumber("%8.4f", -INFINITY), ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.text, row.expected) << row.name;
}

TEST(LevelPageText, ClosureRowsOfAnyContent) {
    CLevelAdjust engine;
    engine.ClearPoints();
    engine.FindOrAddPoint("A");
    engine.FindOrAddPoint("B");
    engine.SetClosureCoefficient(20.0);
    const struct {
        const char* name;
        LEVEL_CLOSURE_ROW row;
        bool stationCount;
        LoopClosureCells expected;
    } rows[] = {
        {"route of 4 km at the limit",
         {4000, 400, 400, 1, 0},
         false,
         {"B - A", "  4.00", "  40.0", "  40.0", false}},
        {"just beyond it", {4000, -401, 400, 1, 0}, false, {"B - A", "  4.00", " -40.1", "  40.0", true}},
        {"92.999 stations", {92999, 10, 0, 0, 1, 0}, true, {"A - B - A", "93", "   1.0", " 192.9", false}},
        {"points outside the table",
         {1000, 0, 0, 7, -1},
         false,
         {" - ", "  1.00", "   0.0", "  20.0", false}},
        {"saturated entries",
         {INT_MIN, INT_MIN, INT_MAX},
         false,
         {"", "-2147483.65", "-214748364.8", "   0.0", true}},
        {"too short a row", {1000}, false, {"", "", "", "", false}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const LoopClosureCells cells = LoopClosureRow(engine, row.row, row.stationCount);
        EXPECT_EQ(cells.points, row.expected.points);
        EXPECT_EQ(cells.length, row.expected.length);
        EXPECT_EQ(cells.closure, row.expected.closure);
        EXPECT_EQ(cells.limit, row.expected.limit);
        EXPECT_EQ(cells.exceeded, row.expected.exceeded);
    }
}

} // namespace
} // namespace ondrava::test
