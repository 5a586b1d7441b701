// Text point files into record files: fields cut from lines, points grouped into sections along a
// straight route (so that every chainage and offset is read off by hand), and each saved file read
// back through its own reader.

#include "files/text_point_import.h"

#include "files/record_file.h"
#include "files/section_file.h"
#include "model/records.h"
#include "model/route.h"
#include "model/route_project.h"
#include "platform/atomic_file.h"
#include "platform/number_text.h"
#include "platform/text_codec.h"
#include "tests/files/straight_project_fixture.h"
#include "tests/model/section_fixture.h"
#include "tests/model/structure_fixture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

using Rows = std::vector<std::vector<std::string>>;

// "点" in GBK.
const std::string kPointGbk = "\xB5\xE3";

// Takes the column order from the format, so a test that names a format gets matching columns.
// With the default method None the rows are read but not grouped into sections, and fields not set
// here keep the defaults of the struct.
PointImportSettings Settings(PointFileFormat format, char separator = ',',
                             ChainageMethod method = ChainageMethod::None) {
    PointImportSettings settings;
    settings.format = format;
    settings.separator = separator;
    settings.method = method;
    settings.columns = DefaultPointColumns(format);
    return settings;
}

// ---- Reading ------------------------------------------------------------------------------------

TEST(TextPointImport, LinesBecomeFieldsByColumn) {
    // A row holds name, X, Y, Z and attribute in that order, and columns gives for each the
    // 1-based field of the line it comes from. With {1, 4, 3, 5, 2} the line
    // "P1,A,300.5,400.25,12" yields X from field 4, 400.25, Y from field 3, 300.5, and the
    // attribute from field 2, A. A row has as many fields as columns has entries.
    const struct {
        const char* name;
        std::string text;
        char separator;
        int startLine;
        std::vector<int> columns;
        Rows rows;
    } cases[] = {
        // CASS order: name, code, Y, X, Z.
        {"comma, CASS columns", "P1,A,300.5,400.25,12\n", ',', 1, {1, 4, 3, 5, 2},
         {{"P1", "400.25", "300.5", "12", "A"}}},
        {"semicolon", "P1;1;2;3\n", ';', 1, {1, 2, 3, 4, 5}, {{"P1", "1", "2", "3", ""}}},
        {"tab, fields trimmed", "P1\t 1 \t2\t3\n", '\t', 1, {1, 2, 3, 4, 5}, {{"P1", "1", "2", "3", ""}}},
        {"tab, an empty first field keeps its column", "\t1\t2\t3\t\n\t\t\n", '\t', 1, {1, 2, 3, 4, 5},
         {{"", "1", "2", "3", ""}}},
        {"a double blank is an empty field", "P1  2 3\n", ' ', 1, {1, 2, 3, 4, 5}, {{"P1", "", "2", "3", ""}}},
        {"start line 3 skips two lines", "name,x\nunit,m\nP1,1\r\nP2,2\r\n", ',', 3, {1, 2},
         {{"P1", "1"}, {"P2", "2"}}},
        {"start line 0 reads every line", "P1,1\n", ',', 0, {1, 2}, {{"P1", "1"}}},
        {"blank and empty lines are skipped; CR alone ends a line", "  \n\nP1,1\rP2,2", ',', 1, {1, 2},
         {{"P1", "1"}, {"P2", "2"}}},
        {"columns outside 1 to 20 or past the line are empty", "a,b,c\n", ',', 1, {0, 21, 3, 4, -1},
         {{"", "", "c", "", ""}}},
        {"a section header is no row", "~K1+200\nP1,1\n", ',', 1, {1, 2}, {{"P1", "1"}}},
        {"a GBK name", kPointGbk + "1,1\n", ',', 1, {1, 2}, {{kPointGbk + "1", "1"}}},
    };
    // No route is passed, as the method None needs none. Comparing the whole row list also catches
    // a skipped line that turned into a row of empty fields.
    for (const auto& c : cases) {
        PointImportSettings settings = Settings(PointFileFormat::Xyz, c.separator);
        settings.startLine = c.startLine;
        settings.columns = c.columns;
        EXPECT_EQ(ReadPointText(c.text, settings, nullptr).rows, c.rows) << c.name;
    }
}

// The same point in three encodings must give identical rows, with the name held as GBK bytes
// whatever the file used. Numbers are plain ASCII and do not depend on the encoding.
TEST(TextPointImport, ReadsUtf8AndGbkFiles) {
    TempFolder folder;
    const PointImportSettings settings = Settings(PointFileFormat::Xyz);
    const Rows expected = {{kPointGbk + "1", "1", "2", "3", ""}};
    // UTF-8, GBK, UTF-8 with its byte-order mark.
    for (const std::string& bytes : {std::string("点1,1,2,3\n"), kPointGbk + "1,1,2,3\n",
                                     "\xEF\xBB\xBF" + std::string("点1,1,2,3\n")}) {
        // The same file name is written again in each round, so each read sees only the bytes of
        // its own round.
        const std::optional<PointImport> read = ReadPointFile(folder.WriteFile("p.txt", bytes), settings, nullptr);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->rows, expected);
    }
    // An unreadable file is reported by an empty optional, which a caller can tell from a file
    // that was read and had no rows.
    EXPECT_FALSE(ReadPointFile((folder.Path() / "missing.txt").string(), settings, nullptr).has_value());
}

TEST(TextPointImport, RowsForTheOpener) {
    // Each field is followed by a tab, the last one too, and each row ends with CR LF. An empty
    // first field therefore still leaves its tab and the next value stays in its column.
    EXPECT_EQ(PointRowsText({{"a", "b"}}), "a\tb\t\r\n");
    EXPECT_EQ(PointRowsText({{"1"}, {"", "2"}}), "1\t\r\n\t2\t\r\n");
    PointImportSettings custom = Settings(PointFileFormat::Custom, ' ');
    custom.mode = 2;
    // The columns are swapped: from "b a" the first output field is field 2, "a", and the second
    // is field 1, "b".
    custom.columns = {2, 1};
    EXPECT_EQ(PointRowsText(ReadPointText("b a\n", custom, nullptr).rows), "a\tb\t\r\n");
}

TEST(TextPointImport, ChoosingAFormat) {
    // Starts from an inverse method so that the change made by choosing an offset format shows.
    PointImportSettings settings = Settings(PointFileFormat::Cass, ',', ChainageMethod::InverseAuto);
    // Choosing a format also resets what depends on it: the method, the output form and the
    // columns. The inverse method cannot stay, because this format has offsets and not coordinates
    // to invert.
    SelectPointFormat(&settings, PointFileFormat::OffsetHeightDifference);
    EXPECT_EQ(settings.method, ChainageMethod::ByAttribute);
    EXPECT_EQ(settings.output, PointOutputForm::ChainageOffset);
    EXPECT_EQ(settings.columns, (std::vector<int>{1, 2, 3, 4, 5}));
    SelectPointFormat(&settings, PointFileFormat::Cass);
    // Going back to a coordinate format restores its output form and columns but not the earlier
    // method: ByAttribute is valid here too and stays, and InverseAuto is not brought back.
    EXPECT_EQ(settings.method, ChainageMethod::ByAttribute);
    EXPECT_EQ(settings.output, PointOutputForm::Coordinates);
    EXPECT_EQ(settings.columns, (std::vector<int>{1, 4, 3, 5, 2}));

    StraightProject straight;
    // The rules behind the rows: an inverse method needs both coordinates and a route; None is
    // refused for the offset formats; ByAttribute works for either sort of format, with or without
    // a route.
    const struct {
        ChainageMethod method;
        PointFileFormat format;
        bool withRoute, withoutRoute;
    } cases[] = {
        {ChainageMethod::InverseStakes, PointFileFormat::Xyz, true, false},
        {ChainageMethod::InverseAuto, PointFileFormat::Cass, true, false},
        {ChainageMethod::ByAttribute, PointFileFormat::Xyz, true, true},
        {ChainageMethod::None, PointFileFormat::OffsetElevation, false, false},
        {ChainageMethod::ByAttribute, PointFileFormat::OffsetElevation, true, true},
        {ChainageMethod::InverseStakes, PointFileFormat::OffsetHeightDifference, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsChainageMethodAvailable(c.method, c.format, straight.route), c.withRoute);
        EXPECT_EQ(IsChainageMethodAvailable(c.method, c.format, nullptr), c.withoutRoute);
    }
}

// ---- Grouping -----------------------------------------------------------------------------------

struct SectionSummary {
    // The expected chainage of a section and its point names in order. An empty name stands for
    // the centre entry that height-difference sections begin with.
    double chainage;
    std::vector<std::string> names;
    bool operator==(const SectionSummary&) const = default;
};

// Compares sections in list order and names in point order, so the sorting of sections is checked
// along with the grouping. Chainages are compared within 1e-9, which is fine enough to tell a mean
// from the chainage of a first point.
void ExpectSections(const PointImport& import, const std::vector<SectionSummary>& expected, const char* name) {
    // The sizes must agree before the loop, which uses one index for both lists. A failed ASSERT
    // leaves this helper but not the test that called it.
    ASSERT_EQ(import.sections.size(), expected.size()) << name;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(import.sections[i].chainage, expected[i].chainage, 1e-9) << name << " section " << i;
        std::vector<std::string> names;
        for (const SectionPoint& p : import.sections[i].points) names.push_back(p.name);
        EXPECT_EQ(names, expected[i].names) << name << " section " << i;
    }
}

TEST(TextPointImport, SectionsByTheChainageField) {
    StraightProject straight;
    // The fields of this format are name, chainage, offset and elevation. A row with an empty
    // chainage field takes the station of the last header line.
    PointImportSettings settings = Settings(PointFileFormat::OffsetElevation, ',', ChainageMethod::ByAttribute);
    // P1 and P3 take the header's station; P4 lies 0.0005 from P2's; the later header sorts first.
    const PointImport import = ReadPointText("~K0+200\n"
                                             "P1,,-3.5,101\n"
                                             "P2,K0+220,4,102\n"
                                             "P3,,5,103\n"
                                             "P4,K0+220.0005,6,104\n"
                                             "~K0+100\n"
                                             "P5,,0,99\n",
                                             settings, straight.route);
    // P3 goes to 200 although P2 before it gave K0+220: a row's own chainage does not replace the
    // header's station. The section of P2 and P4 stays at 220, the chainage of its first point,
    // and is not moved to the mean 220.00025 as the automatic inverse method would do.
    ExpectSections(import, {{100, {"P5"}}, {200, {"P1", "P3"}}, {220, {"P2", "P4"}}}, "by field");
    // Index 1 counts after sorting, so this is the section of the first header, not of the second.
    // A section that has not been renamed shows its chainage with three decimals.
    EXPECT_EQ(import.sections[1].name, "200.000");
    const SectionPoint& p1 = import.sections[1].points[0];
    EXPECT_NEAR(p1.offset, -3.5, 1e-12);
    EXPECT_NEAR(p1.z, 101, 1e-12);
    // Placed by the route: 200 north, 3.5 west.
    EXPECT_NEAR(p1.x, 200, 1e-9);
    // X runs north and Y east, and offsets to the right of the route are positive, so on this
    // route the offset is Y itself, sign included.
    EXPECT_NEAR(p1.y, -3.5, 1e-9);

    // Without a route a chainage is a plain number.
    const PointImport plain = ReadPointText("P1,120.5,1,2\nP2,,1,2\n", settings, nullptr);
    // P2 has neither a chainage nor a header before it and falls to 0, which puts its section
    // ahead of P1's although its line comes later.
    ExpectSections(plain, {{0, {"P2"}}, {120.5, {"P1"}}}, "plain numbers");
}

TEST(TextPointImport, HeightDifferencesStartWithTheCentreEntry) {
    StraightProject straight;
    // The fields here are name, chainage, offset, height difference to the centre, and the
    // centre's elevation.
    const PointImportSettings settings =
        Settings(PointFileFormat::OffsetHeightDifference, ',', ChainageMethod::ByAttribute);
    // Elevations are the centre elevation plus the difference: 200 - 0.5 = 199.5 for P1 and 200 +
    // 0.25 = 200.25 for P2. The unnamed entry put in front stands for the centre itself, at offset
    // 0 and elevation 200.
    const PointImport import = ReadPointText("P1,K0+100,-5,-0.5,200\nP2,K0+100,5,0.25,200\n", settings, straight.route);
    ExpectSections(import, {{100, {"", "P1", "P2"}}}, "height differences");
    const auto& points = import.sections[0].points;
    // The centre entry has no line in the file, so its fields are formatted from its numbers. The
    // points that come from rows show the text as it was read, such as "K0+100" and "-5".
    EXPECT_EQ(SectionPointFields(import, 0, 0), (std::vector<std::string>{"", " 100.000", "0", "0.0", "200.0000"}));
    EXPECT_EQ(SectionPointFields(import, 0, 1), (std::vector<std::string>{"P1", "K0+100", "-5", "-0.5", "200"}));
    // Index 3 is one past the last of the three entries; such an index gives an empty list.
    EXPECT_TRUE(SectionPointFields(import, 0, 3).empty());
    EXPECT_EQ(points[0].offset, 0);
    EXPECT_NEAR(points[0].z, 200, 1e-12);
    EXPECT_NEAR(points[1].z, 199.5, 1e-12);
    EXPECT_NEAR(points[2].z, 200.25, 1e-12);

    // A header makes the section before any row: its centre entry takes the first row's centre
    // elevation, not 0.
    const PointImport headed = ReadPointText("~K0+100\nP1,,-5,-0.5,200\nP2,,5,0.25,200\n", settings, straight.route);
    // Rows without a chainage of their own join the section the header made, and it still has a
    // single centre entry in front.
    ExpectSections(headed, {{100, {"", "P1", "P2"}}}, "after a header");
    EXPECT_NEAR(headed.sections[0].points[0].z, 200, 1e-12);
}

TEST(TextPointImport, SectionsFromTheInverseComputation) {
    StraightProject straight;
    // The texts hold name, X, Y and Z. As the route runs north from the origin, X is the chainage
    // and Y the offset, so the expected stake can be worked out from the second field alone.
    const struct {
        const char* name;
        ChainageMethod method;
        // The spacing of the stakes. A point goes to the nearest multiple if that lies within the
        // tolerance: at 20, chainage 140.8 is 0.8 from 140 and joins it, while 130 is 10 from both
        // 120 and 140 and joins neither.
        double interval;
        std::string text;
        std::vector<SectionSummary> sections;
        // Zero-based indexes into the rows, not point names: {4} is E, the fifth line.
        std::vector<int> unassigned;
    } cases[] = {
        {"119.7 snaps to 120 at tolerance 1", ChainageMethod::InverseStakes, 20,
         "A,119.7,3,0\nB,120,-2,0\nC,140.8,0,0\n", {{120, {"A", "B"}}, {140, {"C"}}}, {}},
        {"halfway between stakes is off the tolerance", ChainageMethod::InverseStakes, 20, "A,130,0,0\n", {}, {0}},
        {"a point 500 m past the end is unassigned", ChainageMethod::InverseStakes, 20, "A,1500,0,0\nB,40.5,0,0\n",
         {{40, {"B"}}}, {0}},
        {"an interval of 0 means 20", ChainageMethod::InverseStakes, 0, "A,60.4,0,0\n", {{60, {"A"}}}, {}},
        {"10 m stakes", ChainageMethod::InverseStakes, 10, "A,129.6,0,0\n", {{130, {"A"}}}, {}},
        // The running mean: 100.2; (100.2 + 99.6) / 2 = 99.9; (100.2 + 99.6 + 100.5) / 3 = 100.1.
        {"points gather into their mean", ChainageMethod::InverseAuto, 20,
         "A,100.2,1,0\nB,99.6,-1,0\nC,100.5,2,0\nD,103,0,0\nE,1500,0,0\n", {{100.1, {"A", "B", "C"}}, {103, {"D"}}},
         {4}},
        {"a point back at an earlier section joins it", ChainageMethod::InverseAuto, 20,
         "A,100,1,0\nB,200,0,0\nC,100.0004,0,0\n", {{100.0002, {"A", "C"}}, {200, {"B"}}}, {}},
    };
    // In the mean case C is compared with the running mean 99.9, 0.6 away, and D at 103 is 2.9
    // from the final mean 100.1, beyond the tolerance of 1, so it opens its own section. In the
    // last case C joins A's section although B's was made in between, and the mean becomes (100 +
    // 100.0004) / 2 = 100.0002.
    for (const auto& c : cases) {
        PointImportSettings settings = Settings(PointFileFormat::Xyz, ',', c.method);
        settings.interval = c.interval;
        settings.tolerance = -1.0; // taken as its magnitude
        const PointImport import = ReadPointText(c.text, settings, straight.route);
        ExpectSections(import, c.sections, c.name);
        // Rows that found no section are listed, not dropped, so that a save can count them and
        // tell the user.
        EXPECT_EQ(import.unassignedRows, c.unassigned) << c.name;
    }
    // The point keeps its own chainage and offset; the section name shows the mean.
    PointImportSettings settings = Settings(PointFileFormat::Xyz, ',', ChainageMethod::InverseAuto);
    const PointImport import = ReadPointText("A,100.2,1,0\nB,99.6,-1,0\nC,100.5,2,0\n", settings, straight.route);
    // The next lines index the first section, so a different grouping has to stop the test here.
    ASSERT_EQ(import.sections.size(), 1u);
    EXPECT_EQ(import.sections[0].name, "100.100");
    EXPECT_NEAR(import.sections[0].points[1].chainage, 99.6, 1e-9);
    EXPECT_NEAR(import.sections[0].points[1].offset, -1, 1e-9);
    // Without a route the inverse methods give no section.
    EXPECT_EQ(ReadPointText("A,100,0,0\n", settings, nullptr).unassignedRows, std::vector<int>{0});
}

TEST(TextPointImport, EditingSectionsAndRows) {
    StraightProject straight;
    const PointImportSettings settings = Settings(PointFileFormat::OffsetElevation, ',', ChainageMethod::ByAttribute);
    // Gives two sections: P1 at 10, and P2 with P3 at 20.
    PointImport import = ReadPointText("P1,10,1,1\nP2,20,1,1\nP3,20,2,1\n", settings, straight.route);
    ASSERT_TRUE(RenamePointSection(&import, 1, "0123456789ABCDEF"));
    // A section name is cut to 12 characters, and the call still reports success.
    EXPECT_EQ(import.sections[1].name, "0123456789AB");
    // With two sections, index 2 is out of range and the call returns false.
    EXPECT_FALSE(RenamePointSection(&import, 2, "x"));
    // Takes row indexes, zero-based. Row 1 is P2, which has to vanish from the row list and from
    // its section alike.
    DeletePointRows(&import, {1});
    EXPECT_EQ(import.rows.size(), 2u);
    ExpectSections(import, {{10, {"P1"}}, {20, {"P3"}}}, "row deleted");
    // A section point refers to its row by index, so deleting a row has to shift the later
    // references: P3 was row 2 and is now row 1. Left unshifted, it would point past the end of
    // the two remaining rows.
    EXPECT_EQ(import.sections[1].points[0].row, 1);
    // Takes indexes of points within the section, not of rows. Removing the last point leaves the
    // section in the list, empty; DeletePointSection is what removes a section.
    DeleteSectionPoints(&import, 1, {0});
    EXPECT_TRUE(import.sections[1].points.empty());
    ASSERT_TRUE(DeletePointSection(&import, 0));
    EXPECT_EQ(import.sections.size(), 1u);
}

// ---- Saving -------------------------------------------------------------------------------------

COORDINATE RecordAt(const CPointFile& file, int index) {
    COORDINATE record{};
    // GetRecord returns 1 on success. A failed read is recorded, and the zeroed record goes back
    // to the caller, whose own checks still run.
    EXPECT_EQ(file.GetRecord(&record, index), 1) << index;
    return record;
}

// Name and Text are compared as bytes, so a caller expecting Chinese text must pass it in GBK. The
// last argument labels a failure, as several records go through here in one test.
void ExpectRecord(const COORDINATE& r, const std::string& name, const std::string& text, double x, double y, double z,
                  const std::string& what) {
    EXPECT_EQ(std::string(r.Name), name) << what;
    EXPECT_EQ(std::string(r.Text), text) << what;
    EXPECT_NEAR(r.X, x, 1e-9) << what;
    EXPECT_NEAR(r.Y, y, 1e-9) << what;
    EXPECT_NEAR(r.Z, z, 1e-9) << what;
}

TEST(TextPointImport, SaveTargetsAndTheMenu) {
    // For Points the ending ".pt" is added unless the path already has it in either case. "a.pts"
    // and "apt" do not count as having it, the first for its extra letter and the second for its
    // missing dot. For Sections the path stays as chosen.
    const struct {
        PointSaveKind kind;
        const char* chosen;
        const char* target;
    } cases[] = {
        {PointSaveKind::Points, "/d/a", "/d/a.pt"},   {PointSaveKind::Points, "/d/a.pt", "/d/a.pt"},
        {PointSaveKind::Points, "/d/a.PT", "/d/a.PT"}, {PointSaveKind::Points, "/d/a.pts", "/d/a.pts.pt"},
        {PointSaveKind::Points, "/d/apt", "/d/apt.pt"}, {PointSaveKind::Sections, "/d/a", "/d/a"},
    };
    for (const auto& c : cases) EXPECT_EQ(PointSaveTarget(c.kind, c.chosen), c.target) << c.chosen;

    StraightProject straight;
    const PointImportSettings none = Settings(PointFileFormat::Xyz);
    const PointImportSettings sections = Settings(PointFileFormat::Xyz, ',', ChainageMethod::ByAttribute);
    // The three lists are indexed by the numeric value of the save kind. Without a chainage method
    // the first four kinds are enabled; with one, the first and the last two, which is where the
    // section files are; without a route, just the first, which needs no computation along it.
    const std::vector<bool> withoutMethod = {true, true, true, true, false, false};
    const std::vector<bool> withMethod = {true, false, false, false, true, true};
    const std::vector<bool> withoutRoute = {true, false, false, false, false, false};
    for (int k = 0; k < kPointSaveKinds; ++k) {
        const auto kind = static_cast<PointSaveKind>(k);
        // The table of choices must be in the order of the enum, because other tests look up a
        // kind's failure text with the same index.
        EXPECT_EQ(PointSaveChoices()[k].kind, kind);
        EXPECT_EQ(IsPointSaveEnabled(kind, none, straight.route), withoutMethod[k]) << k;
        EXPECT_EQ(IsPointSaveEnabled(kind, sections, straight.route), withMethod[k]) << k;
        EXPECT_EQ(IsPointSaveEnabled(kind, none, nullptr), withoutRoute[k]) << k;
    }
}

TEST(TextPointImport, PointFilesReadBack) {
    TempFolder folder;
    StraightProject straight;
    // P2 has no fifth field, so its record must come back with an empty Text.
    const std::string text = "P1,40.5,2,101.5,A\nP2,60,-3,102\n";

    const PointImportSettings none = Settings(PointFileFormat::Xyz);
    // A route is passed, but with the method None the rows stay ungrouped and are written in file
    // order.
    const PointImport rows = ReadPointText(text, none, straight.route);
    const PointSaveResult saved =
        SaveImportedPoints(PointSaveKind::Points, rows, none, &straight.project, (folder.Path() / "a").string());
    ASSERT_TRUE(saved.written) << saved.message;
    // The result carries the path really written, with the ending added to the chosen "a"; the
    // message shows that path as well.
    EXPECT_EQ(saved.path, (folder.Path() / "a.pt").string());
    EXPECT_EQ(saved.message, "坐标文件生成成功. \n" + saved.path);
    CPointFile file;
    ASSERT_GT(file.Load(saved.path.c_str(), true), 0);
    EXPECT_EQ(file.Kind(), DFK_POINTS_XYZ);
    ASSERT_EQ(file.GetRecordCount(), 2);
    ExpectRecord(RecordAt(file, 0), "P1", "A", 40.5, 2, 101.5, "P1");
    ExpectRecord(RecordAt(file, 1), "P2", "", 60, -3, 102, "P2");

    // With sections and the form chainage, offset, elevation: header kind 21 (on the northward
    // straight the chainage is X and the offset Y).
    PointImportSettings byChainage = Settings(PointFileFormat::Xyz, ',', ChainageMethod::InverseStakes);
    // The form changes what X and Y hold, not which points are written. Each point keeps its own
    // chainage: P1 is grouped at the stake 40 but is written at 40.5.
    byChainage.output = PointOutputForm::ChainageOffset;
    const PointImport grouped = ReadPointText(text, byChainage, straight.route);
    const PointSaveResult savedGrouped = SaveImportedPoints(PointSaveKind::Points, grouped, byChainage,
                                                            &straight.project, (folder.Path() / "b.PT").string());
    ASSERT_TRUE(savedGrouped.written);
    // The same object is loaded a second time. The count of 2 that follows, not 4, shows that a
    // load replaces the earlier records.
    ASSERT_GT(file.Load(savedGrouped.path.c_str(), true), 0);
    EXPECT_EQ(file.Kind(), DFK_POINTS_CHAINAGE_OFFSET);
    ASSERT_EQ(file.GetRecordCount(), 2);
    ExpectRecord(RecordAt(file, 0), "P1", "A", 40.5, 2, 101.5, "P1 by chainage");
    ExpectRecord(RecordAt(file, 1), "P2", "", 60, -3, 102, "P2 by chainage");

}

// Reads in binary mode so that no byte is translated. A missing file reads as an empty string, so
// a test expecting the old bytes also fails when the file is gone.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A file that cannot be created, written or committed: no success, the failure text of the choice,
// and a file already there keeps its bytes.
TEST(TextPointImport, FailedSavesKeepTheOldFile) {
    TempFolder folder;
    StraightProject straight;
    const PointImportSettings plain = Settings(PointFileFormat::Xyz);
    const PointImportSettings grouped = Settings(PointFileFormat::Xyz, ',', ChainageMethod::InverseStakes);
    const PointImport rows = ReadPointText("P1,40.2,2,101\n", plain, straight.route);
    const PointImport sections = ReadPointText("P1,40.2,2,101\n", grouped, straight.route);

    // Builds a set of file calls in which the one for the given step fails and the others keep
    // their defaults. It reports the failure as the system call would, with errno set and -1
    // returned.
    auto fail = [](int step) {
        AtomicFileCalls calls;
        auto refuse = [] {
            errno = EIO;
            return -1;
        };
        // The lambda captures refuse by value because the call table outlives this function; a
        // reference would dangle once fail returns.
        if (step == 0) calls.open = [refuse](const char*, int, mode_t) { return refuse(); };
        if (step == 1) calls.write = [refuse](int, const void*, std::size_t) -> ssize_t { return refuse(); };
        if (step == 2) calls.rename = [refuse](const char*, const char*) { return refuse(); };
        return calls;
    };
    const char* const stepNames[] = {"create", "write", "rename"};
    for (int k = 0; k < kPointSaveKinds; ++k) {
        const auto kind = static_cast<PointSaveKind>(k);
        // The two section kinds need points grouped by a chainage method, the others rows read
        // without one. Each save gets the import and the settings that match its kind, so that the
        // failing call is what stops it.
        const bool usesSections = kind == PointSaveKind::Sections || kind == PointSaveKind::TunnelSections;
        // The name already ends in ".pt", so for Points the target is this very file and not a new
        // one beside it.
        const std::string path = folder.WriteFile(FormatC("old%d.pt", k), "old bytes");
        for (int step = 0; step < 3; ++step) {
            const AtomicFileCalls previous = InstallAtomicFileCalls(fail(step));
            const PointSaveResult result = SaveImportedPoints(kind, usesSections ? sections : rows,
                                                              usesSections ? grouped : plain, &straight.project, path);
            // The earlier calls go back right after the save and before any check, so the next
            // step, and tests that run later, do not inherit the failing call.
            InstallAtomicFileCalls(previous);
            EXPECT_FALSE(result.written) << k << " " << stepNames[step];
            // The text must be the one belonging to the kind, whichever step failed.
            EXPECT_EQ(result.message, PointSaveChoices()[k].failure) << k << " " << stepNames[step];
            // At the rename step the new contents have already been written, so the old bytes can
            // only survive if the writing goes to another file first and the rename is what puts
            // it in place.
            EXPECT_EQ(ReadBytes(path), "old bytes") << k << " " << stepNames[step];
        }
    }
    // A folder that does not exist.
    const PointSaveResult missing = SaveImportedPoints(PointSaveKind::Points, rows, plain, &straight.project,
                                                       (folder.Path() / "no" / "a.pt").string());
    EXPECT_FALSE(missing.written);
    // This case runs with the ordinary calls, and its message is spelled out here instead of being
    // taken from the table of choices.
    EXPECT_EQ(missing.message, "不能建立数据文件");
}

// Rows the chainage method gave no section are in no file of the sections. With none in any
// section, no such file is written (an empty one would pass for the survey) and the message says
// why; with some, the file holds the others. The files of the rows are not concerned.
TEST(TextPointImport, RowsInNoSectionAreCountedAndNeverSavedAsAnEmptyFile) {
    TempFolder folder;
    StraightProject straight;
    const PointImportSettings grouped = Settings(PointFileFormat::Xyz, ',', ChainageMethod::InverseStakes);
    // 130 lies halfway between the stakes 120 and 140, 1500 past the route's end.
    const PointImport allOutside = ReadPointText("A,130,0,0\nB,1500,0,0\n", grouped, straight.route);
    // Only B can be grouped: 120.2 is 0.2 from the stake 120. A and C are outside for the same
    // reasons as the two points above.
    const PointImport someOutside =
        ReadPointText("A,130,0,0\nB,120.2,1,0\nC,1500,0,0\n", grouped, straight.route);
    ASSERT_EQ(RowsOutsideSections(allOutside), 2);
    ASSERT_EQ(RowsOutsideSections(someOutside), 2);
    EXPECT_EQ(RowsOutsideSectionsMessage(someOutside), "有2个点不在任何断面内");

    for (const PointSaveKind kind :
         {PointSaveKind::Points, PointSaveKind::Sections, PointSaveKind::TunnelSections}) {
        // Adds the number of the kind to any failure reported in this round of the loop.
        SCOPED_TRACE(static_cast<int>(kind));
        // The number of the kind in the name keeps the rounds apart; otherwise the file of one
        // kind could make the check of another pass or fail.
        const std::string empty = (folder.Path() / FormatC("empty%d", static_cast<int>(kind))).string();
        const PointSaveResult none = SaveImportedPoints(kind, allOutside, grouped, &straight.project, empty);
        EXPECT_FALSE(none.written);
        EXPECT_EQ(none.message, "有2个点不在任何断面内,没有写入文件.");
        // Asks for the path in the result and not for the chosen one, because Points adds ".pt" to
        // it.
        EXPECT_FALSE(std::filesystem::exists(none.path));

        const std::string some = (folder.Path() / FormatC("some%d", static_cast<int>(kind))).string();
        const PointSaveResult written =
            SaveImportedPoints(kind, someOutside, grouped, &straight.project, some);
        EXPECT_TRUE(written.written) << written.message;
        EXPECT_TRUE(std::filesystem::exists(written.path));
    }
    CPointFile file;
    // "some0" is the file the loop wrote for Points, whose value is 0; PointSaveTarget adds the
    // ending again to find it.
    ASSERT_GT(
        file.Load(PointSaveTarget(PointSaveKind::Points, (folder.Path() / "some0").string()).c_str(), true),
        0);
    ASSERT_EQ(file.GetRecordCount(), 1);
    // The record holds B's own position 120.2, not the stake 120 its section stands at.
    ExpectRecord(RecordAt(file, 0), "B", "", 120.2, 1, 0, "B");

    // Sections that lost every row (deleted by the user) hold no point either.
    PointImport deleted = someOutside;
    // Row 1 is B, the one row that was in a section. The deletion works on a copy, and the rows
    // left are A and C, so the count in the message is still 2.
    DeletePointRows(&deleted, {1});
    const PointSaveResult noRows =
        SaveImportedPoints(PointSaveKind::Sections, deleted, grouped, &straight.project,
                           (folder.Path() / "deleted.sd").string());
    EXPECT_FALSE(noRows.written);
    EXPECT_EQ(noRows.message, "有2个点不在任何断面内,没有写入文件.");
    // Without a chainage method every row is a point of the file: nothing is outside.
    const PointSaveResult plain = SaveImportedPoints(
        PointSaveKind::Points, ReadPointText("A,130,0,0\n", Settings(PointFileFormat::Xyz), straight.route),
        Settings(PointFileFormat::Xyz), &straight.project, (folder.Path() / "plain.pt").string());
    EXPECT_TRUE(plain.written) << plain.message;
}

TEST(TextPointImport, SectionFilesReadBack) {
    TempFolder folder;
    StraightProject straight;
    const PointImportSettings settings = Settings(PointFileFormat::Xyz, ',', ChainageMethod::InverseStakes);
    // R and L fall on the stake 120 from either side, 0.2 away; C lies on the stake 240. R comes
    // before L in the text so that the sorting by offset shows.
    const PointImport import = ReadPointText("R,120.2,4,99\nL,119.8,-6,98\nC,240,0,97\n", settings, straight.route);
    ASSERT_EQ(import.sections.size(), 2u);

    const PointSaveResult sd = SaveImportedPoints(PointSaveKind::Sections, import, settings, &straight.project,
                                                  (folder.Path() / "s.sd").string());
    ASSERT_TRUE(sd.written) << sd.message;
    EXPECT_EQ(sd.message, "断面数据文件生成成功. \n" + sd.path);
    CSectionFile sections;
    ASSERT_GE(sections.Load(sd.path.c_str(), true), 0);
    EXPECT_EQ(sections.Kind(), DFK_POINTS_XYZ);
    // Returns the number of sections found. It is called after Load and before Sections() is read.
    ASSERT_EQ(sections.ParseRecords(), 2);
    const MEASURED_SECTION& s120 = sections.Sections()[0];
    EXPECT_NEAR(s120.chainage, 120, 1e-9);
    // The section file carries the name of the route here, whereas the tunnel section file below
    // carries the name of the section, "120.000".
    EXPECT_STREQ(s120.name, "R1");
    ASSERT_EQ(s120.points.size(), 2u);
    // Ascending offset: L (-6) before R (4); chainage differences to the stake, "%5.3f".
    EXPECT_STREQ(s120.points[0].name, "L");
    EXPECT_NEAR(s120.points[0].offset, -6, 1e-9);
    // The difference is the point's chainage less the section's: 119.8 - 120 = -0.2.
    EXPECT_NEAR(s120.points[0].chainageDifference, -0.2, 1e-9);
    EXPECT_NEAR(s120.points[0].Z, 98, 1e-9);
    EXPECT_STREQ(s120.points[1].name, "R");
    EXPECT_NEAR(s120.points[1].X, 120.2, 1e-9);
    EXPECT_NEAR(s120.points[1].Y, 4, 1e-9);
    // On the straight grade 100 + c / 100, the flat plate-less section: 101.2 at 120.
    EXPECT_NEAR(s120.points[1].designElevation, 101.2, 1e-4);
    // C was measured at offset 0, so its elevation 97 is the ground elevation on the centre line.
    EXPECT_NEAR(sections.Sections()[1].centerGroundElevation, 97, 1e-9);

    // The same import goes into a tunnel section file. The route has no tunnel, and the save must
    // succeed all the same, with the measured points kept.
    const PointSaveResult td = SaveImportedPoints(PointSaveKind::TunnelSections, import, settings, &straight.project,
                                                  (folder.Path() / "t.td").string());
    ASSERT_TRUE(td.written) << td.message;
    CTunnelSectionFile tunnel;
    ASSERT_GE(tunnel.Load(td.path.c_str(), true), 0);
    EXPECT_EQ(tunnel.Kind(), DFK_TUNNEL_SECTION_HEADER);
    ASSERT_EQ(tunnel.ParseRecords(), 2);
    const TUNNEL_MEASURED_SECTION& t120 = tunnel.Sections()[0];
    EXPECT_NEAR(t120.chainage, 120, 1e-9);
    EXPECT_STREQ(t120.name, "120.000");
    ASSERT_EQ(t120.points.size(), 2u);
    // The points are told apart by name, so the test does not depend on the order in which this
    // file holds them.
    for (const TUNNEL_MEASURED_POINT& p : t120.points) {
        const bool right = std::string(p.name) == "R";
        EXPECT_NEAR(p.X, right ? 120.2 : 119.8, 1e-9) << p.name;
        EXPECT_NEAR(p.offset, right ? 4 : -6, 1e-9) << p.name;
        EXPECT_NEAR(p.Z, right ? 99 : 98, 1e-9) << p.name;
    }
}

// A section renamed to a station is written at that station, in both section files; a name that is
// no station keeps the chainage the section was grouped at.
TEST(TextPointImport, RenamedSectionsAreWrittenAtTheirStation) {
    TempFolder folder;
    StraightProject straight;
    const PointImportSettings settings = Settings(PointFileFormat::Xyz, ',', ChainageMethod::InverseStakes);
    // A is grouped at the stake 120 and B at 240 before the renaming.
    PointImport import = ReadPointText("A,120.2,4,99\nB,240,0,97\n", settings, straight.route);
    ASSERT_EQ(import.sections.size(), 2u);
    ASSERT_TRUE(RenamePointSection(&import, 0, "K0+125"));
    ASSERT_TRUE(RenamePointSection(&import, 1, "right side"));

    const std::string sdPath = (folder.Path() / "s.sd").string();
    ASSERT_TRUE(SaveImportedPoints(PointSaveKind::Sections, import, settings, &straight.project, sdPath).written);
    CSectionFile sections;
    ASSERT_GE(sections.Load(sdPath.c_str(), true), 0);
    ASSERT_EQ(sections.ParseRecords(), 2);
    EXPECT_NEAR(sections.Sections()[0].chainage, 125, 1e-9);
    // Values that depend on the station follow the new one: the difference is 120.2 - 125 = -4.8,
    // and the design elevation is 100 + 125 / 100 = 101.25. The measured point itself does not
    // move.
    EXPECT_NEAR(sections.Sections()[0].points.at(0).chainageDifference, -4.8, 1e-9);
    EXPECT_NEAR(sections.Sections()[0].points.at(0).designElevation, 101.25, 1e-4);
    EXPECT_NEAR(sections.Sections()[1].chainage, 240, 1e-9);

    const std::string tdPath = (folder.Path() / "t.td").string();
    ASSERT_TRUE(SaveImportedPoints(PointSaveKind::TunnelSections, import, settings, &straight.project, tdPath).written);
    CTunnelSectionFile tunnel;
    ASSERT_GE(tunnel.Load(tdPath.c_str(), true), 0);
    ASSERT_EQ(tunnel.ParseRecords(), 2);
    EXPECT_NEAR(tunnel.Sections()[0].chainage, 125, 1e-9);
    // The tunnel file keeps the name as typed, not the chainage formatted anew.
    EXPECT_STREQ(tunnel.Sections()[0].name, "K0+125");
}

TEST(TextPointImport, InverseFilesReadBack) {
    TempFolder folder;
    StraightProject straight;
    const PointImportSettings settings = Settings(PointFileFormat::Xyz);
    // P3 lies past the route's end: its results are 1e9.
    const PointImport import =
        ReadPointText("P1,250,-3,105,A\nP2,500.5,7,103\nP3,1500,0,0\n", settings, straight.route);
    const struct {
        PointSaveKind kind;
        const char* name;
        int kindByte;
        // The number of records per point: the point and its result, then one more for the slope
        // stake, or two more for the tunnel template and the break. Point i therefore starts at
        // record i * group.
        int group;
    } cases[] = {
        {PointSaveKind::CoordinateInverse, "i.ptd", DFK_COORDINATE_INVERSE, 2},
        {PointSaveKind::SlopeInverse, "i.pts", DFK_SLOPE_INVERSE, 3},
        {PointSaveKind::TunnelInverse, "i.ptt", DFK_TUNNEL_INVERSE, 4},
    };
    for (const auto& c : cases) {
        const PointSaveResult saved =
            SaveImportedPoints(c.kind, import, settings, &straight.project, (folder.Path() / c.name).string());
        ASSERT_TRUE(saved.written) << c.name;
        EXPECT_EQ(saved.message, "坐标反算文件生成成功. \n" + saved.path);
        CPointFile file;
        ASSERT_GT(file.Load(saved.path.c_str(), true), 0) << c.name;
        EXPECT_EQ(file.Kind(), c.kindByte) << c.name;
        // P3 has no result but still gets its full group of records; without that, the index
        // arithmetic below would not hold for points after such a one.
        ASSERT_EQ(file.GetRecordCount(), 3 * c.group) << c.name;
        // The tunnel file writes its own text in place of the attribute, even for P1, which has
        // "A". The literal is UTF-8 and the file holds GBK, hence the conversion at the
        // comparison.
        const std::string text1 = c.kind == PointSaveKind::TunnelInverse ? "开挖" : "A";
        const std::string text2 = c.kind == PointSaveKind::TunnelInverse ? "开挖" : "";
        ExpectRecord(RecordAt(file, 0), "P1", Utf8ToGbk(text1), 250, -3, 105, c.name);
        ExpectRecord(RecordAt(file, c.group), "P2", Utf8ToGbk(text2), 500.5, 7, 103, c.name);
        // The result: station text, offset, the centre's design elevation 100 + c / 100.
        const COORDINATE r1 = RecordAt(file, 1);
        EXPECT_EQ(std::string(r1.Name), straight.project.FormatChainage(250)) << c.name;
        EXPECT_NEAR(r1.X, -3, 1e-9) << c.name;
        // The design elevation at chainage 250 is 100 + 250 / 100 = 102.5; for P2 at 500.5 it is
        // 105.005.
        EXPECT_NEAR(r1.Y, 102.5, 1e-4) << c.name;
        const COORDINATE r2 = RecordAt(file, c.group + 1);
        EXPECT_NEAR(r2.X, 7, 1e-9) << c.name;
        EXPECT_NEAR(r2.Y, 105.005, 1e-4) << c.name;
        // Z is compared for this kind alone. Here it is the design elevation at the point's own
        // offset, equal to the centre's as long as the route has no plates.
        if (c.kind == PointSaveKind::CoordinateInverse) {
            EXPECT_NEAR(r1.Z, 102.5, 1e-4); // no plates: level
        }
        const COORDINATE r3 = RecordAt(file, 2 * c.group + 1);
        EXPECT_STREQ(r3.Name, "") << c.name;
        // The marker is a stored constant and not a computed value, so it is compared exactly. The
        // braces pass a double copy of the member.
        EXPECT_EQ(double{r3.X}, kNoValue) << c.name;
        EXPECT_EQ(double{r3.Y}, kNoValue) << c.name;
    }
}

// The slope inverse on a fill slope worked by hand: 10 m plates at +2 %, so the right edge stands at
// 101 + 0.2 at chainage 100; template "T" falls 1:1.5 from it. A point at offset 11.5, elevation 99.2,
// lies under the slope face, which stands there at 101.2 - 1.5 / 1.5 = 100.2, and meets its level
// 1.5 m further out, 13 m from the centre line.
TEST(TextPointImport, SlopeInverseOnAFillSlope) {
    TempFolder folder;
    StraightProject straight;
    AddPlate(*straight.route, {.direction = SS_LEFT, .wide = 10, .slope = 2, .main = true});
    AddPlate(*straight.route, {.direction = SS_RIGHT, .wide = 10, .slope = 2, .main = true});
    SIDE_SLOPE slope{};
    // Copies the letter and its terminating zero.
    std::memcpy(slope.Name, "T", 2);
    ASSERT_EQ(straight.route->AddRecord(RK_SIDE_SLOPES, slope), 0);
    SLOPE_FACTOR free{};
    free.Type = SFT_FREE_SLOPE;
    // The horizontal run for 1 m of fall. The value 1.5 is exact in a float, so it adds no
    // rounding to the elevations below.
    free.p1 = 1.5f;
    ASSERT_EQ(straight.route->AddRecord(RK_SLOPE_FACTORS, free, 0), 0);
    ASSERT_EQ(straight.route->AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{0.0, 0, 0, 0}, 2), 0);

    const PointImportSettings settings = Settings(PointFileFormat::Xyz);
    const PointImport import = ReadPointText("S1,100,11.5,99.2\n", settings, straight.route);
    const PointSaveResult saved = SaveImportedPoints(PointSaveKind::SlopeInverse, import, settings, &straight.project,
                                                     (folder.Path() / "s.pts").string());
    ASSERT_TRUE(saved.written);
    CPointFile file;
    ASSERT_GT(file.Load(saved.path.c_str(), true), 0);
    // One point in a slope file takes three records: the point, its result and the stake of the
    // slope.
    ASSERT_EQ(file.GetRecordCount(), 3);
    ExpectRecord(RecordAt(file, 0), "S1", "", 100, 11.5, 99.2, "point");
    const COORDINATE result = RecordAt(file, 1);
    EXPECT_NEAR(result.X, 11.5, 1e-9);
    // The design elevation on the centre line, 100 + 100 / 100, not the 101.2 at the edge of the
    // plate.
    EXPECT_NEAR(result.Y, 101, 1e-4);
    EXPECT_NEAR(result.Z, 100.2, 1e-4);
    const COORDINATE stake = RecordAt(file, 2);
    EXPECT_STREQ(stake.Name, "T");
    EXPECT_STREQ(stake.Text, "-1"); // the free slope after no fixed-height slope
    // X is the distance still to go outwards and Y the distance from the centre line. The level
    // 99.2 lies 2 m below the edge, so the face reaches it 2 * 1.5 = 3 m beyond the edge, at 10 +
    // 3 = 13, which is 1.5 from the point's 11.5.
    EXPECT_NEAR(stake.X, 1.5, 1e-4);
    EXPECT_NEAR(stake.Y, 13, 1e-4);
    EXPECT_NEAR(stake.Z, 100.2, 1e-4);
}

// Tunnel files against the semicircle of radius 5 (template "S", crown 5 m above the design
// elevation, 101 at chainage 100): a point 0.3 m above the crown is 0.3 m of over-break, radial
// break -0.3; one 2 m inside the wall at crown level less 5 is 2 m of under-break.
TEST(TextPointImport, TunnelFilesAgainstASemicircle) {
    TempFolder folder;
    StraightProject straight;
    // The returned value identifies the template and is what the change point at chainage 0 refers
    // to. The tunnel spans the whole route, so chainage 100 lies inside it.
    const int model = AddTemplate(*straight.route, "S", 5, kSemicircle);
    AddTunnel(*straight.route, 0, 1000);
    straight.route->AddRecord(RK_TUNNEL_MILES, ChangePointAt(0, 0, model), 0);

    const PointImportSettings plain = Settings(PointFileFormat::Xyz);
    // The semicircle is centred on the design elevation 101. C is 106.3 - 101 = 5.3 from that
    // centre, 0.3 beyond the radius; W is 3 from it, 2 short of the wall.
    const PointImport rows = ReadPointText("C,100,0,106.3\nW,100,3,101\n", plain, straight.route);
    const PointSaveResult ptt = SaveImportedPoints(PointSaveKind::TunnelInverse, rows, plain, &straight.project,
                                                   (folder.Path() / "t.ptt").string());
    ASSERT_TRUE(ptt.written);
    CPointFile file;
    ASSERT_GT(file.Load(ptt.path.c_str(), true), 0);
    // Two points with four records each: point, result, template and break.
    ASSERT_EQ(file.GetRecordCount(), 8);
    const COORDINATE templates = RecordAt(file, 2);
    EXPECT_STREQ(templates.Name, "S");
    EXPECT_NEAR(templates.X, 100, 1e-9); // the tunnel centre line on the route's
    EXPECT_NEAR(templates.Y, 0, 1e-9);
    const COORDINATE crown = RecordAt(file, 3);
    EXPECT_STREQ(crown.Name, "0.000");
    EXPECT_STREQ(crown.Text, "5.000");
    EXPECT_NEAR(crown.Z, -0.3, 1e-4);
    // Record 7 is the last of W's group, 4 + 3. The break is the radius less the distance from the
    // centre, 5 - 3 = 2, so it is positive inside the wall and negative beyond it.
    EXPECT_NEAR(RecordAt(file, 7).Z, 2, 1e-4);

    const PointImportSettings grouped = Settings(PointFileFormat::Xyz, ',', ChainageMethod::InverseStakes);
    // Both points lie at chainage 100, a multiple of 20, so they form the one section expected
    // below.
    const PointImport sections = ReadPointText("C,100,0,106.3\nW,100,3,101\n", grouped, straight.route);
    const PointSaveResult td = SaveImportedPoints(PointSaveKind::TunnelSections, sections, grouped,
                                                  &straight.project, (folder.Path() / "t.td").string());
    ASSERT_TRUE(td.written);
    CTunnelSectionFile tunnel;
    ASSERT_GE(tunnel.Load(td.path.c_str(), true), 0);
    ASSERT_EQ(tunnel.ParseRecords(), 1);
    const TUNNEL_MEASURED_SECTION& section = tunnel.Sections()[0];
    EXPECT_STREQ(section.startTemplate, "S");
    EXPECT_NEAR(section.archHeight, 5, 1e-6);
    EXPECT_EQ(section.items.size(), 2u);
    ASSERT_EQ(section.points.size(), 2u);
    for (const TUNNEL_MEASURED_POINT& p : section.points) {
        const bool atCrown = std::string(p.name) == "C";
        EXPECT_NEAR(p.radialBreak, atCrown ? -0.3 : 2, 1e-4) << p.name;
        // The height is measured from the design elevation: 106.3 - 101 = 5.3 for C, and 0 for W,
        // which lies at that level.
        EXPECT_NEAR(p.sectionHeight, atCrown ? 5.3 : 0, 1e-4) << p.name;
    }
}

} // namespace
