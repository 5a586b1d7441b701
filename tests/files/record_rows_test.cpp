// The cell texts of the record-file pages: stations built from the calculator's names, slope
// positions, every page's row from records with values worked out by hand, and the subgrade design
// layout with its column groups, width sums and restart plate.

#include "files/record_rows.h"

#include "files/record_file.h"
#include "platform/text_codec.h"
#include "tests/support/coordinate_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using ondrava::test::Record;

std::vector<std::string> Utf8(const RecordCells& cells) {
    std::vector<std::string> texts;
    for (const std::string& cell : cells)
        texts.push_back(GbkToUtf8(cell));
    return texts;
}

TEST(RecordRows, StationsFromTheirNames) {
    const struct {
        const char* name;
        const char* stationName;
        const char* text;
        const char* expected;
    } rows[] = {
        {"below a kilometre", "5.500", "K", "K0+005.500"},
        {"kilometres", "12345.678", "K", "K12+345.678"},
        {"negative, the sign counted", "-5.000", "K", "-K0+005.000"},
        {"negative kilometres", "-1234.5", "DK", "-DK1+234.5"},
        {"exactly one kilometre", "1000.000", "K", "K1+000.000"},
        {"blanks before the point", " 1 5.5", "K", "K0+105.5"},
        {"prefix with a blank", "5.500", " K", "K0+005.500"},
        {"prefix then azimuth", "5.500", "K 90.5", "K0+005.500"},
        {"prefix cut on a whole character", "5.5", "K右", "K0+005.5"},
        {"no prefix", "12.000", "", "0+012.000"},
        {"no point keeps the name", "12345", "K", "12345"},
        {"too few digits for the kilometres", "1e3.5", "K", "1e3.5"},
        {"an empty name", "", "K", ""},
        {"a lone point", ".", "K", "K0+000."},
    };
    for (const auto& row : rows)
        EXPECT_EQ(GbkToUtf8(RecordStationText(Record(row.stationName, row.text))), row.expected) << row.name;
}

TEST(RecordRows, SlopePositionsAndFilePatterns) {
    const struct {
        const char* code;
        const char* expected;
    } positions[] = {
        {"1000000000", "水沟"},
        {"0", "平台"},
        {"3", "第 3级定高"},
        {"-2", "第 2级自由"},
        {"12", "第12级定高"},
        {"", "平台"},
        {"-2147483648", "第2147483648级自由"},
    };
    for (const auto& row : positions)
        EXPECT_EQ(GbkToUtf8(SlopePositionText(row.code)), row.expected) << row.code;

    const struct {
        const char* path;
        const char* pattern;
        bool fits;
    } paths[] = {
        {"/data/a.pt", "*.pt", true},
        {"/data/A.PT", "*.pt", true},
        {"/data/a.crd", "*.pt", false},
        {"/data/a.ptd", "*.pt", false},
        {"/data/x.LD", "*.ld", true},
        {"pt", "*.pt", false},
        {"", "*.pt", false},
        {"/data/a.pt", "", false},
        {"/data/a.Crd", "*.crd", true},
    };
    for (const auto& row : paths)
        EXPECT_EQ(PathFitsPattern(row.path, row.pattern), row.fits) << row.path << " " << row.pattern;
}

TEST(RecordRows, RowsOfThePointAndStationPages) {
    EXPECT_EQ(Utf8(PointRecordCells(Record("P1", "桩", 1000.12346, -2.5, 0))),
              (std::vector<std::string>{"P1", "1000.1235", " -2.5000", "  0.0000", "桩"}));

    // Kind 0: the azimuth follows the prefix; 90.5° is 90°30'.
    const COORDINATE centre = Record("12345.678", "K 90.5", 3000, 4000.25, 101.5);
    EXPECT_EQ(
        Utf8(StationRecordCells(0, {&centre, 1}, true)),
        (std::vector<std::string>{"K12+345.678", "3000.0000", "4000.2500", "101.5000", "90°30′00.0″", ""}));

    // Kind 1: the left and the right edge, their distances in the names.
    const COORDINATE edges[] = {centre, Record("7.5", "", 3001, 4001, 101.35),
                                Record("-7.5", "", 2999, 3999, 101.35)};
    EXPECT_EQ(Utf8(StationRecordCells(1, edges, false)),
              (std::vector<std::string>{"K12+345.678", "3000.0000", "4000.2500", "101.5000", "90°30′00.0″",
                                        "   7.500", "3001.0000", "4001.0000", "101.3500", "  -7.500",
                                        "2999.0000", "3999.0000", "101.3500", ""}));

    // Kind 4: the offset point; the remark (the centre's text) on the first row only.
    const COORDINATE offset[] = {Record("5.5", "K", 10, 20, 30), Record("2.25", "", 11, 21, 31)};
    const std::vector<std::string> first = Utf8(StationRecordCells(4, offset, true));
    EXPECT_EQ(first, (std::vector<std::string>{"K0+005.5", " 10.0000", " 20.0000", " 30.0000", "", "   2.250",
                                               " 11.0000", " 21.0000", " 31.0000", "K"}));
    EXPECT_EQ(Utf8(StationRecordCells(4, offset, false)).back(), "");

    // Another kind, or too few records, gives no row.
    EXPECT_TRUE(StationRecordCells(3, offset, true).empty());
    EXPECT_TRUE(StationRecordCells(1, offset, true).empty());
}

TEST(RecordRows, RowsOfTheInversePages) {
    const COORDINATE point = Record(" A7 ", "拱顶", 1000.5, 2000.25, 50.125);
    const COORDINATE result = Record("K1+250.000", "", -3.25, 51.5, 50.0);
    // Fill or cut: the result's height less the point's.
    EXPECT_EQ(Utf8(InverseRecordCells(point, result)),
              (std::vector<std::string>{"A7", "1000.5000", "2000.2500", " 50.1250", "K1+250.000", "  -3.250",
                                        " 51.5000", " 50.0000", " -0.1250"}));

    const COORDINATE slope = Record("挖方1", "-2", 0.5, 7.25, 48.75);
    EXPECT_EQ(Utf8(SlopeRecordCells(point, result, slope)),
              (std::vector<std::string>{" A7 ", "1000.5000", "2000.2500", "  50.125", "K1+250.000",
                                        "  -3.250", "  51.500", "   7.250", "  50.000", "   0.125", "挖方1",
                                        "第 2级自由", "   0.500", "  48.750"}));

    const COORDINATE templates = Record("S5a", "S5b", 1001.0, 2001.0);
    COORDINATE values = Record("0.15", "1.2", 0.05, -0.02, 1e9);
    EXPECT_EQ(
        Utf8(TunnelRecordCells(point, result, templates, values)),
        (std::vector<std::string>{" A7 ", "1000.5000", "2000.2500", " 50.1250", "K1+250.000", "  -3.250",
                                  "1001.0000", "2001.0000", " 51.5000", "", "   0.050", "  -0.020", "拱顶",
                                  "S5a", "S5b", "  50.000", "   0.150", "   1.200"}));
    // Every deviation still at the sentinel, of either sign, or no number at all: empty.
    values.X = -1e9;
    values.Y = std::numeric_limits<double>::quiet_NaN();
    values.Z = 0.0;
    const std::vector<std::string> cells = Utf8(TunnelRecordCells(point, result, templates, values));
    EXPECT_EQ((std::vector<std::string>{cells[9], cells[10], cells[11]}),
              (std::vector<std::string>{"   0.000", "", ""}));
}

TEST(RecordRows, FieldsStopAtTheirEnd) {
    // A damaged record: no terminator in the name or the text.
    COORDINATE record;
    std::memset(&record, '7', sizeof record);
    record.X = record.Y = record.Z = 0;
    EXPECT_EQ(RecordName(record), "777777777777");
    EXPECT_EQ(RecordText(record), "777777777777");
    EXPECT_EQ(RecordStationText(record), "777777777777"); // no point: kept
}

// ---- Subgrade design ----

// A file of a header (marker type 1, offset 2.5, n plates, mode) and the given records.
void SubgradeFile(CPointFile& file, int plates, int mode, const std::vector<COORDINATE>& records) {
    file.SetKind(DFK_SUBGRADE_DESIGN);
    file.AddRecord(Record("", "1", 2.5, plates, mode), -1);
    for (const COORDINATE& record : records)
        file.AddRecord(record, -1);
}

// Three plates: a left shoulder, then two right plates from the centre out; one station.
std::vector<COORDINATE> ThreePlates(const char* shift0 = "", const char* shift2 = "") {
    return {Record("土路肩", (std::string("K ") + shift0).c_str(), 0.75, -4, 0.2),
            Record("右行车道", "K", 3.75, -2, 0.5),
            Record("右路肩", (std::string("K ") + shift2).c_str(), 0.75, -4, 0.25),
            Record("12345.678", "105.25", 0.75, -4, -0.03),
            Record("", "", 3.75, -2, -0.075),
            Record("", "", 0.75, -4, -0.105)};
}

TEST(RecordRows, SubgradeHeaderAndStationsByMode) {
    const struct {
        const char* name;
        int mode;
        std::vector<std::string> row1; // the station's cells from column 2
    } rows[] = {
        // Running widths from the centre, restarted on the first right plate; heights as stored.
        {"mode 0",
         0,
         {"   0.750", "  -4.000", "  -0.030", "   3.750", "  -2.000", "  -0.075", "   4.500", "  -4.000",
          "  -0.105"}},
        // ... heights as elevations: 105.25 + Z.
        {"mode 1",
         1,
         {"   0.750", "  -4.000", " 105.220", "   3.750", "  -2.000", " 105.175", "   4.500", "  -4.000",
          " 105.145"}},
        // Own widths.
        {"mode 2",
         2,
         {"   0.750", "  -4.000", "  -0.030", "   3.750", "  -2.000", "  -0.075", "   0.750", "  -4.000",
          "  -0.105"}},
        {"mode 3",
         3,
         {"   0.750", "  -4.000", " 105.220", "   3.750", "  -2.000", " 105.175", "   0.750", "  -4.000",
          " 105.145"}},
    };
    for (const auto& row : rows) {
        CPointFile file;
        SubgradeFile(file, 3, row.mode, ThreePlates());
        SubgradePage page;
        ASSERT_TRUE(ReadSubgradePage(file, &page)) << row.name;
        EXPECT_EQ(page.layout.markerType, 1);
        EXPECT_EQ(page.plates.firstRight, 1);
        ASSERT_EQ(SubgradeColumnCount(page), 11);
        EXPECT_EQ(Utf8(SubgradeNameCells(page)),
                  (std::vector<std::string>{"", "", "土路肩", "", "", "右行车道", "", "", "右路肩", "", ""}));
        EXPECT_EQ(Utf8(SubgradeStandardCells(page)),
                  (std::vector<std::string>{"", "", "   0.750", "  -4.000", "层厚 0.200", "   3.750",
                                            "  -2.000", "层厚 0.500", "   0.750", "  -4.000", "层厚 0.250"}));
        std::vector<COORDINATE> records = ThreePlates();
        std::vector<std::string> expected{"K12+345.678", "   105.250"};
        expected.insert(expected.end(), row.row1.begin(), row.row1.end());
        EXPECT_EQ(Utf8(SubgradeStationCells(page, std::span(records).subspan(3))), expected) << row.name;
        EXPECT_TRUE(SubgradeStationCells(page, std::span(records).subspan(4)).empty()) << row.name; // short
    }
}

TEST(RecordRows, SubgradePlatesShownInTheirGroupsOnly) {
    // The first plate shifted one group on; the third's group (2 + 5) lies outside the three.
    CPointFile file;
    SubgradeFile(file, 3, 2, ThreePlates("1", "5"));
    SubgradePage page;
    ASSERT_TRUE(ReadSubgradePage(file, &page));
    EXPECT_EQ(page.plates.groups, (std::vector<int>{1, 1, -1}));
    std::vector<COORDINATE> records = ThreePlates();
    const std::vector<std::string> cells = Utf8(SubgradeStationCells(page, std::span(records).subspan(3)));
    ASSERT_EQ(cells.size(), 11u);
    // Group 0 stays empty, group 1 holds the later of the two plates shown there, group 2 nothing.
    EXPECT_EQ(std::vector<std::string>(cells.begin() + 2, cells.end()),
              (std::vector<std::string>{"", "", "", "   3.750", "  -2.000", "  -0.075", "", "", ""}));

    // A plate not shown still lies on the road: the distances beyond it count its width, and a
    // right plate not shown still starts the right side (mode 0: 3.75 + 0.75 from the centre).
    std::vector<COORDINATE> hiddenRight = ThreePlates();
    CopyName(hiddenRight[1].Text, sizeof hiddenRight[1].Text, "K 5");
    CPointFile running;
    SubgradeFile(running, 3, 0, hiddenRight);
    ASSERT_TRUE(ReadSubgradePage(running, &page));
    EXPECT_EQ(page.plates.groups, (std::vector<int>{0, -1, 2}));
    const std::vector<std::string> widths = Utf8(SubgradeStationCells(page, std::span(hiddenRight).subspan(3)));
    EXPECT_EQ((std::vector<std::string>{widths[2], widths[5], widths[8]}),
              (std::vector<std::string>{"   0.750", "", "   4.500"}));

    // Header counts the file cannot hold: no page.
    for (int plates : {0, 4, 1001}) {
        CPointFile small;
        SubgradeFile(small, plates, 1, {Record("a", "K"), Record("b", "K")});
        EXPECT_FALSE(ReadSubgradePage(small, &page)) << plates;
    }
    CPointFile empty;
    EXPECT_FALSE(ReadSubgradePage(empty, &page));
}

TEST(RecordRows, SubgradeStations) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* prefix;
        double chainage;
        const char* expected;
    } rows[] = {
        {"K", 12345.678, "K12+345.678"},
        {"K", 5.5, "K0+005.500"},
        {"DK", -5.0, "-DK0+005.000"},
        {"K", 999.9996, "K1+000.000"},
        // Rounded as printf rounds it: the double is 1002.20849999...
        {"K", 1002.2085, "K1+002.208"},
        {"", 0.0, "0+000.000"},
        {"K", -0.0001, "K0+000.000"},
        {"K", 1e300, ""},
        {"K", nan, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SubgradeStationText(row.prefix, row.chainage), row.expected) << row.chainage;
}

} // namespace
