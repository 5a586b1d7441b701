/*
 * Checks that measured cross sections and tunnel sections survive the trip between section objects
 * and files of 52-byte records, and that damaged or incomplete records are handled as expected.
 * Loading takes two steps: Load or LoadFromMemory fills the records, then ParseRecords groups them
 * into sections. Input images are built record by record through CPointFile, so the section
 * readers are tested apart from their own writers. Other tests compare written bytes with fixed
 * ones, or write, load and compare field by field. The tests on disk work in the fixture's
 * temporary folder, and one of them swaps the process-wide file calls and has to put them back.
 */
#include "files/section_file.h"

#include "model/chainage.h"
#include "platform/atomic_file.h"
#include "tests/model/record_bytes.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>

namespace {

using namespace ondrava;
using namespace ondrava::test;

// Kind 8: section "R1" at "  K1+234.500" (X 1234.5, Y 1234.5, Z 100.0); point "P1", difference
// "0.000", X 5000, Y 3000, Z 98.5; its second record: no name, X 0, offset -3.5, design elevation 100.
const char* const kGoldenSd =
    "00 08 00 74 BF BF BF BF BF BF BF BF F4 BF F2 C1 00 BF BF BF BF BF BF BF BF BF BF 8E ED 00 00 00 "
    "FF 2C F5 BF BF BF BF BF FF 2C F5 BF BF BF BF BF FF E6 BF BF BF BF BF BF BF BF BF BF BF BF BF BF "
    "BF BF 8E EF 00 BF BF BF BF BF BF BF 8F 8F 8F 91 8F 00 00 00 FF 0C 37 BF BF BF BF BF FF 18 CF BF "
    "BF BF BF BF FF E7 1F BF BF BF BF BF BF BF BF BF BF BF BF BF BF BF BF BF 00 BF BF BF BF BF BF BF "
    "BF BF BF BF BF 00 00 00 BF BF BF BF BF BF BF BF 7F B3 BF BF BF BF BF BF FF E6 BF BF BF BF BF BF";
// The first record of a section header in the repeated zone: '+' at byte 6.
const char* const kRepeatedHeaderStart = "BF BF BF BF BF 94 BF BF F4 BF F2 C1";
// A ".td" header record ("  K1+234.500", layer 1, "T1", arch height 5): the layer at byte 8.
const char* const kTunnelHeaderStart = "BF BF BF BE BF 9F BF BF F4 BF F2 C1 00";
// A third point record: "0.1234567", "2", breaks -0.1, 0.05, -0.2.
const char* const kThirdPointRecord =
    "BF BF BF 88 89 8A 8B 8C 8D 8E 91 8F 00 BF BF BF BF BF BF BF BF BF BF BF 8D 00 00 00 00 06 26 26 "
    "26 26 26 25 80 16 26 26 26 26 26 25 00 76 26 26 26 26 26 25";
// "未定义" in GBK.
const char* const kUndefined = "\xCE\xB4\xB6\xA8\xD2\xE5";

// Binary mode keeps the bytes as stored, without line-end translation. A file that cannot be
// opened gives an empty result and no error, so the failure shows up in the comparison that
// follows.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// There is no bounds check: from + count must not exceed the size of bytes, so the file has to be
// known to be long enough before a slice is taken.
Bytes Slice(const Bytes& bytes, std::size_t from, std::size_t count) {
    return Bytes(bytes.begin() + from, bytes.begin() + from + count);
}

// Wrapping the character array makes EXPECT_EQ compare contents; two char pointers would be
// compared by address.
std::string Text(const char* text) {
    return std::string(text);
}

// A plain record; `name` may hold zero bytes (a section header's flags).
COORDINATE Rec(std::string_view name, std::string_view text, double x, double y, double z) {
    // Value initialisation zeroes the record, so a name or text shorter than 12 bytes is followed
    // by zeros and equal records give equal bytes.
    COORDINATE record{};
    // A string copy would stop at the first zero byte and lose the prefix and the flags of a
    // header name. The copy therefore goes by length, cut at the 12 bytes a name keeps.
    std::memcpy(record.Name, name.data(), std::min<std::size_t>(name.size(), 12));
    std::memcpy(record.Text, text.data(), std::min<std::size_t>(text.size(), 12));
    record.X = x;
    record.Y = y;
    record.Z = z;
    return record;
}

// Header name bytes: "~M", 0, the prefix "K", 0, 0, then byte 6 and, for tunnels, byte 8.
std::string HeaderName(char flag = 0, char layer = 0) {
    // The length 6 is given because construction from the literal alone would end after "~M". Six
    // bytes fill indices 0 to 5, so flag lands on 6, the zero on 7 and layer on 8.
    return std::string("~M\0K\0\0", 6) + flag + '\0' + layer;
}

// The image of a record file of `kind` holding `records`, made by the record file alone.
Bytes Image(int kind, std::initializer_list<COORDINATE> records) {
    CPointFile file;
    file.SetKind(kind);
    for (const COORDINATE& record : records)
        file.AddRecord(record, -1);
    Bytes image;
    // EXPECT and not ASSERT, because a googletest ASSERT returns without a value and does not
    // compile in a function that returns one.
    EXPECT_GT(file.SaveToMemory(&image, -1), 0);
    return image;
}

// Runs the two loading steps for either file class and returns what ParseRecords gives, the number
// of sections built. Sections are cleared first so that the count and the list come from this
// image alone.
template <typename File> int Parse(File& file, const Bytes& image) {
    file.ClearSections();
    EXPECT_GE(file.LoadFromMemory(image, true), 0);
    return file.ParseRecords();
}

// The section that kGoldenSd spells out in bytes, so a value changed here needs the same change
// there. It takes three records, one for the header and two for its point; the size checks in the
// tests count on that.
MEASURED_SECTION GoldenSection() {
    MEASURED_SECTION section;
    section.chainage = 1234.5;
    std::strcpy(section.name, "R1");
    std::strcpy(section.chainageText, "  K1+234.500");
    section.centerGroundElevation = 100;
    MEASURED_POINT point;
    std::strcpy(point.name, "P1");
    point.X = 5000;
    point.Y = 3000;
    point.Z = 98.5;
    point.offset = -3.5;
    point.designElevation = 100;
    section.points.push_back(point);
    return section;
}

// The chainage and its text are independent arguments, and nothing here makes them agree. The
// section starts without items or points; tests add what they need.
TUNNEL_MEASURED_SECTION TunnelSection(double chainage, const char* text) {
    TUNNEL_MEASURED_SECTION section;
    section.chainage = chainage;
    std::strcpy(section.chainageText, text);
    std::strcpy(section.name, "T1");
    section.layer = 1;
    std::strcpy(section.startTemplate, "A");
    std::strcpy(section.endTemplate, "B");
    section.crownHeight = 5.5;
    section.designLineOffset = -0.25;
    section.archHeight = 5;
    return section;
}

// Compares doubles exactly, since a stored value must come back bit for bit and not just close.
// The size checks are ASSERTs because the loops index both lists; a failure leaves this helper but
// not the test that called it.
void ExpectSameSections(const std::vector<MEASURED_SECTION>& a, const std::vector<MEASURED_SECTION>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].chainage, b[i].chainage);
        EXPECT_STREQ(a[i].name, b[i].name);
        EXPECT_STREQ(a[i].chainageText, b[i].chainageText);
        EXPECT_EQ(a[i].centerGroundElevation, b[i].centerGroundElevation);
        ASSERT_EQ(a[i].points.size(), b[i].points.size());
        for (std::size_t j = 0; j < a[i].points.size(); ++j) {
            const MEASURED_POINT& p = a[i].points[j];
            const MEASURED_POINT& q = b[i].points[j];
            EXPECT_STREQ(p.name, q.name);
            EXPECT_STREQ(p.name2, q.name2);
            EXPECT_EQ(p.chainageDifference, q.chainageDifference);
            EXPECT_EQ(p.secondX, q.secondX);
            EXPECT_EQ(p.X, q.X);
            EXPECT_EQ(p.Y, q.Y);
            EXPECT_EQ(p.Z, q.Z);
            EXPECT_EQ(p.offset, q.offset);
            EXPECT_EQ(p.designElevation, q.designElevation);
        }
    }
}

// googletest builds a new fixture for each test, so tests share no folder object. The order of the
// members matters: path is initialised from folder, which must be declared before it.
class SectionFiles : public ::testing::Test {
protected:
    TempFolder folder;
    std::string path = (folder.Path() / "sections.sd").string();
};

// ---- Measured cross sections ----

TEST_F(SectionFiles, GoldenMeasuredSectionFile) {
    CSectionFile file;
    file.SetKind(DFK_MEASURED_SECTIONS);
    file.AddSection(GoldenSection());
    ASSERT_EQ(file.Write(path.c_str()), 1);
    // Comparing hex text instead of raw bytes makes a mismatch readable in the failure message.
    EXPECT_EQ(Hex(ReadFile(path)), Hex(ParseHex(kGoldenSd)));
    EXPECT_EQ(file.GetRecordCount(), 0); // the sections are the data
    EXPECT_EQ(file.GetSectionCount(), 1);

    // The file on disk and the image in memory must load alike. Both calls return the bytes taken:
    // 4 at the head plus three records of 52, which is 160.
    for (bool fromDisk : {true, false}) {
        CSectionFile again;
        if (fromDisk)
            ASSERT_EQ(again.Load(path.c_str(), true), 4 + 3 * 52);
        else
            ASSERT_EQ(again.LoadFromMemory(ParseHex(kGoldenSd), true), 4 + 3 * 52);
        EXPECT_EQ(again.ParseRecords(), 1);
        // Parsing builds the section list, but that is no edit: a file just loaded must not count
        // as modified.
        EXPECT_EQ(again.ModifiedFlags(), 0);
        ExpectSameSections(again.Sections(), file.Sections());
    }
}

TEST_F(SectionFiles, RepeatedZoneStation) {
    CSectionFile file;
    MEASURED_SECTION section = GoldenSection();
    // The text shows station 1234.5 while the chainage is 1334.5, as on the second pass of an
    // overlap. The header has to hold both numbers, and the '+' in the second column of the text
    // has to survive as a flag.
    section.chainage = 1334.5;
    std::strcpy(section.chainageText, " +K1+234.500");
    file.AddSection(section);
    ASSERT_EQ(file.Write(path.c_str()), 1);
    const Bytes bytes = ReadFile(path);
    EXPECT_EQ(Hex(Slice(bytes, 4, 12)), Hex(ParseHex(kRepeatedHeaderStart)));
    CSectionFile again;
    again.Load(path.c_str(), true);
    ASSERT_EQ(again.ParseRecords(), 1);
    EXPECT_EQ(Text(again.Sections()[0].chainageText), " +K1+234.500");
    EXPECT_EQ(again.Sections()[0].chainage, 1334.5);
}

// A header's Y is the chainage that sections are ordered by, and the Y of a point's second record
// is its offset. The headers come in as 300, 200, 100 and must load as A, B, C; in B the offsets
// 2.5, -1, 2.5 must give P1, P2, P3.
TEST_F(SectionFiles, SectionsLoadInChainageOrderAndPointsInOffsetOrder) {
    const Bytes image = Image(DFK_MEASURED_SECTIONS, {
        Rec("before", "", 9, 9, 9),          // before the first section: ignored
        Rec(HeaderName(), "C", 300, 300, 10),
        Rec(HeaderName(), "B", 200, 200, 10),
        Rec("P2", "1.5", 1, 2, 3), Rec("", "", 0, 2.5, 0),
        Rec("P1", "0.25", 1, 2, 3), Rec("", "", 0, -1, 0),
        Rec("P3", "", 1, 2, 3), Rec("", "", 0, 2.5, 0), // equal offsets keep their order
        Rec(HeaderName(), "A", 100, 100, 10),
        Rec("Q1", "", 1, 2, 3),                  // cut short at the end: dropped
    });
    CSectionFile file;
    ASSERT_EQ(Parse(file, image), 3);
    const auto& sections = file.Sections();
    EXPECT_EQ(Text(sections[0].name), "A");
    EXPECT_EQ(Text(sections[1].name), "B");
    EXPECT_EQ(Text(sections[2].name), "C");
    EXPECT_TRUE(sections[0].points.empty());
    ASSERT_EQ(sections[1].points.size(), 3u);
    EXPECT_EQ(Text(sections[1].points[0].name), "P1");
    EXPECT_EQ(sections[1].points[0].chainageDifference, 0.25);
    EXPECT_EQ(Text(sections[1].points[1].name), "P2");
    EXPECT_EQ(Text(sections[1].points[2].name), "P3");
    // AddSection keeps equal chainages in their order.
    MEASURED_SECTION later;
    later.chainage = 200;
    std::strcpy(later.name, "B2");
    // AddSection returns the index where the section was put. With 100, 200 and 300 in the list, a
    // second 200 goes behind the first, at index 2; a default section then goes in front of them,
    // at 0.
    EXPECT_EQ(file.AddSection(later), 2);
    EXPECT_EQ(file.AddSection(MEASURED_SECTION{}), 0);
}

TEST_F(SectionFiles, WrittenAndLoadedAgainGivesTheSameSections) {
    CSectionFile file;
    file.SetKind(DFK_MEASURED_SECTIONS);
    for (int s = 0; s < 3; ++s) {
        MEASURED_SECTION section;
        section.chainage = 1000 + 20 * s;
        const std::string text = FormatChainageText(false, false, section.chainage, "K");
        std::strcpy(section.chainageText, text.c_str());
        std::strcpy(section.name, s == 1 ? "\xB6\xCF\xC3\xE6" : "S"); // 断面
        section.centerGroundElevation = 100 + s;
        for (int p = 0; p < 4; ++p) {
            MEASURED_POINT point;
            std::snprintf(point.name, sizeof point.name, "P%d", p);
            std::strcpy(point.name2, "x");
            // The difference is stored as text with three decimals, as "0.000" in the golden
            // record. Multiples of 0.125 up to 0.375 fit that exactly, so the exact comparison
            // holds; a value with more decimals would come back rounded.
            point.chainageDifference = 0.125 * p;
            point.secondX = p;
            point.X = 3000000.123 + p;
            point.Y = 500000.5 - p;
            point.Z = 98.25 + p;
            // The offsets run -10, -5, 0, 5. They are already in the order that loading sorts by,
            // so points can be compared index by index.
            point.offset = -10 + 5 * p;
            point.designElevation = 100.5;
            section.points.push_back(point);
        }
        file.AddSection(section);
    }
    ASSERT_EQ(file.Write(path.c_str()), 1);
    CSectionFile again;
    ASSERT_GT(again.Load(path.c_str(), true), 0);
    EXPECT_EQ(again.Kind(), DFK_MEASURED_SECTIONS);
    EXPECT_EQ(again.ParseRecords(), 3);
    ExpectSameSections(again.Sections(), file.Sections());
}

// The sections laid out as records, as a join needs them: parsed again they give the same sections,
// with the point elevation stored as the file's kind says (kind 15: relative to the centre, 100).
TEST_F(SectionFiles, LaidOutRecordsParseBackToTheSections) {
    const struct {
        int kind;
        double storedZ;
    } cases[] = {{DFK_MEASURED_SECTIONS, 98.5}, {DFK_RELATIVE_SECTIONS, -1.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        CSectionFile file;
        file.SetKind(c.kind);
        file.AddSection(GoldenSection());
        // A copy is needed because the file's own list is cleared below, before the records are
        // parsed back.
        const std::vector<MEASURED_SECTION> held = file.Sections();
        ASSERT_EQ(file.LayOutRecords(), 3);
        COORDINATE first;
        // Record 0 is the section header, so record 1 is the first half of the point, the one that
        // carries the elevation.
        ASSERT_EQ(file.GetRecord(&first, 1), 1);
        // The unary plus passes a plain value, so EXPECT_EQ does not bind a reference to the
        // record's field. For kind 15 the stored value is 98.5 - 100 = -1.5.
        EXPECT_EQ(+first.Z, c.storedZ);
        file.ClearSections();
        EXPECT_EQ(file.ParseRecords(), 1);
        ExpectSameSections(file.Sections(), held);
    }
}

TEST_F(SectionFiles, NamesAreCutTo12BytesOnAWholeCharacter) {
    CSectionFile file;
    MEASURED_SECTION section = GoldenSection();
    std::strcpy(section.name, "ABCDEFGHIJ\xB6\xCF\xC3\xE6"); // the character at bytes 11-12 does not fit
    std::strcpy(section.points[0].name, "0123456789ABCDEF");
    file.AddSection(section);
    ASSERT_EQ(file.Write(path.c_str()), 1);
    CSectionFile again;
    again.Load(path.c_str(), true);
    ASSERT_EQ(again.ParseRecords(), 1);
    // The name put in has 14 bytes: ten letters and two characters of two bytes each. The first
    // character ends exactly at byte 12 and is kept; the second would take bytes 13 and 14 and is
    // dropped whole.
    EXPECT_EQ(Text(again.Sections()[0].name), "ABCDEFGHIJ\xB6\xCF");
    EXPECT_EQ(Text(again.Sections()[0].points[0].name), "0123456789AB");
}

// Kind 15 holds point elevations relative to the section's centre value: they load absolute and go
// back relative, so saving and loading never adds the centre value twice.
TEST_F(SectionFiles, RelativeElevationsKeepTheirBytes) {
    const Bytes image = Image(DFK_RELATIVE_SECTIONS, {
        Rec(HeaderName(), "R1", 1234.5, 1234.5, 100.0),
        Rec("P1", "0.000", 5000, 3000, -1.5),
        Rec("", "", 0, -3.5, 100),
    });
    CSectionFile file;
    ASSERT_EQ(Parse(file, image), 1);
    // The stored -1.5 plus the header's centre elevation of 100 gives the absolute 98.5.
    EXPECT_EQ(file.Sections()[0].points[0].Z, 98.5);
    ASSERT_EQ(file.Write(path.c_str()), 1);
    const Bytes written = ReadFile(path);
    // The same file, without the end mark that the appended records replace.
    EXPECT_EQ(Hex(written), Hex(Slice(image, 0, image.size() - CPointFile::kEndMarkBytes)));
    // Two rounds show a drift that one could hide. If 98.5 went back absolute, the next load would
    // add 100 again and give 198.5. Write(nullptr) saves to the path the file was loaded from.
    for (int round = 0; round < 2; ++round) {
        CSectionFile again;
        again.Load(path.c_str(), true);
        ASSERT_EQ(again.ParseRecords(), 1);
        EXPECT_EQ(again.Kind(), DFK_RELATIVE_SECTIONS);
        EXPECT_EQ(again.Sections()[0].points[0].Z, 98.5);
        ASSERT_EQ(again.Write(nullptr), 1);
    }
    EXPECT_EQ(ReadFile(path), written);
}

TEST_F(SectionFiles, FailedWriteKeepsTheOldFileAndTheSections) {
    CSectionFile file;
    file.SetKind(DFK_MEASURED_SECTIONS);
    file.AddSection(GoldenSection());
    ASSERT_EQ(file.Write(path.c_str()), 1);
    const Bytes old = ReadFile(path);

    MEASURED_SECTION second = GoldenSection();
    second.chainage = 2000;
    file.AddSection(second);
    file.SetModifiedFlags(1);
    AtomicFileCalls failing;
    // Only the rename is replaced. The new contents then never take the place of the old file,
    // which is the moment the old data would be lost.
    failing.rename = [](const char*, const char*) {
        errno = EIO;
        return -1;
    };
    const AtomicFileCalls previous = InstallAtomicFileCalls(failing);
    // An EXPECT, so that the test goes on to the next line even on failure. The installed calls
    // are shared by the whole process, and an early return would leave later tests with a rename
    // that fails.
    EXPECT_EQ(file.Write(nullptr), 0);
    InstallAtomicFileCalls(previous);
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(file.GetSectionCount(), 2);
    // The flags must stay set after a failed write, or the unsaved section would look saved.
    EXPECT_NE(file.ModifiedFlags(), 0);

    EXPECT_EQ(file.Write(nullptr), 1);
    // The added section takes a header and two point records, so the file grows by 3 * 52 = 156
    // bytes.
    EXPECT_EQ(ReadFile(path).size(), old.size() + 3 * 52);
    EXPECT_EQ(file.ModifiedFlags(), 0);

    // A file that was never given a path has nowhere to write. Both null and an empty path are
    // refused with 0, and the section stays in memory.
    CSectionFile unnamed;
    unnamed.AddSection(GoldenSection());
    EXPECT_EQ(unnamed.Write(nullptr), 0);
    EXPECT_EQ(unnamed.Write(""), 0);
    EXPECT_EQ(unnamed.GetSectionCount(), 1);
}

// What a writer does when an append fails: the pending output is dropped, never committed.
TEST_F(SectionFiles, DiscardedOutputLeavesTheOldFile) {
    CSectionFile file;
    file.AddSection(GoldenSection());
    ASSERT_EQ(file.Write(path.c_str()), 1);
    const Bytes old = ReadFile(path);
    // Save opens output for the path, and the record appended next is pending until the output is
    // closed. After DiscardOutput, neither CloseFile nor Close may bring it back and commit it.
    ASSERT_GE(file.Save(path.c_str(), -1), 0);
    ASSERT_EQ(file.WriteRecord(Rec("X", "", 1, 2, 3), -1), 52);
    file.DiscardOutput();
    EXPECT_EQ(file.OutputStream(), nullptr);
    EXPECT_EQ(file.CloseFile(), 0);
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(ReadFile(path), old);
}

// A point whose second record is missing does not take the next section's header in its place.
TEST_F(SectionFiles, OddPointRecordDoesNotSwallowTheNextSection) {
    const Bytes image = Image(DFK_MEASURED_SECTIONS, {
        Rec(HeaderName(), "A", 100, 100, 10),
        Rec("P1", "", 1, 2, 3), Rec("", "", 0, -1, 0),
        Rec("P2", "", 1, 2, 3),
        Rec(HeaderName(), "B", 200, 200, 20),
        Rec("Q1", "", 1, 2, 3), Rec("", "", 0, 4, 0),
    });
    // Paired by count alone, P2 would take header B as its second record and Q1 would join section
    // A, giving one section with three points. P2 has to be dropped and B opened instead.
    CSectionFile file;
    ASSERT_EQ(Parse(file, image), 2);
    EXPECT_EQ(Text(file.Sections()[0].name), "A");
    ASSERT_EQ(file.Sections()[0].points.size(), 1u);
    EXPECT_EQ(Text(file.Sections()[0].points[0].name), "P1");
    EXPECT_EQ(Text(file.Sections()[1].name), "B");
    ASSERT_EQ(file.Sections()[1].points.size(), 1u);
    EXPECT_EQ(file.Sections()[1].centerGroundElevation, 20);
}

// Stations before zero keep their sign through both kinds of file.
TEST_F(SectionFiles, NegativeStationKeepsItsText) {
    const std::string text = FormatChainageText(false, false, -100, "K");
    // The minus sign stands in the second column, the same place that '+' takes for the second
    // pass of an overlap, so the reader has to tell the two apart.
    ASSERT_EQ(text, " -K0+100.000");
    CSectionFile file;
    MEASURED_SECTION section = GoldenSection();
    section.chainage = -100;
    std::strcpy(section.chainageText, text.c_str());
    file.AddSection(section);
    ASSERT_EQ(file.Write(path.c_str()), 1);
    CSectionFile again;
    again.Load(path.c_str(), true);
    ASSERT_EQ(again.ParseRecords(), 1);
    EXPECT_EQ(Text(again.Sections()[0].chainageText), text);

    const std::string tunnelPath = (folder.Path() / "t.td").string();
    CTunnelSectionFile tunnel;
    tunnel.AddSection(TunnelSection(-100, text.c_str()));
    // The tunnel file's Write is called without a path, so Save has to come first to name the
    // file.
    ASSERT_GE(tunnel.Save(tunnelPath.c_str(), -1), 0);
    ASSERT_EQ(tunnel.Write(), 1);
    CTunnelSectionFile tunnelAgain;
    tunnelAgain.Load(tunnelPath.c_str(), true);
    ASSERT_EQ(tunnelAgain.ParseRecords(), 1);
    EXPECT_EQ(Text(tunnelAgain.Sections()[0].chainageText), text);
}

TEST_F(SectionFiles, DamagedStationsGiveAnEmptyText) {
    // X is the station shown in the text and Y the chainage. Only X is damaged here, and Y runs 1
    // to 4, so the sections keep their places and can be checked by index. The station 1e9 is
    // already refused, while 999999999.5, just below it, still gets a text.
    const Bytes image = Image(DFK_MEASURED_SECTIONS, {
        Rec(HeaderName(), "nan", NAN, 1, 1),
        Rec(HeaderName(), "far", 1e9, 2, 1),
        Rec(HeaderName(), "inf", -INFINITY, 3, 1),
        Rec(HeaderName('+'), "ok", 999999999.5, 4, 1),
        Rec("P", "", 1, 2, 3), Rec("", "", 0, 0, 0),
    });
    CSectionFile file;
    ASSERT_EQ(Parse(file, image), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Text(file.Sections()[i].chainageText), "") << i;
    EXPECT_EQ(Text(file.Sections()[3].chainageText), " +K999999+999.500");
    EXPECT_EQ(file.Sections()[3].points.size(), 1u);
    // An empty text goes back as no station and reads back empty.
    ASSERT_EQ(file.Write(path.c_str()), 1);
    CSectionFile again;
    again.Load(path.c_str(), true);
    ASSERT_EQ(again.ParseRecords(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Text(again.Sections()[i].chainageText), Text(file.Sections()[i].chainageText)) << i;
}

// ---- Tunnel sections ----

class TunnelSectionFiles : public SectionFiles {
protected:
    // Hides the base fixture's path, so tunnel tests write to a ".td" name. The inherited folder
    // is already built when this is initialised.
    std::string path = (folder.Path() / "sections.td").string();

    // Binds the file to the path: Write goes to the file's own path.
    void Bind(CTunnelSectionFile& file) { ASSERT_GE(file.Save(path.c_str(), -1), 0); }
};

TEST_F(TunnelSectionFiles, GoldenRecords) {
    CTunnelSectionFile file;
    TUNNEL_MEASURED_SECTION section = TunnelSection(1234.5, "  K1+234.500");
    TUNNEL_MEASURED_POINT point;
    std::strcpy(point.name, "M1");
    point.furtherValue = 0.1234567;
    point.nearestSegment = 2;
    point.verticalBreak = -0.1;
    point.horizontalBreak = 0.05;
    point.radialBreak = -0.2;
    section.points.push_back(point);
    file.AddSection(section);
    Bind(file);
    ASSERT_EQ(file.Write(), 1);
    const Bytes bytes = ReadFile(path);
    // One section with one point takes five records: the header, a data record with the templates
    // and heights, and three for the point. That is 4 + 260 = 264 bytes, and the point's third
    // record starts at 4 + 4 * 52 = 212.
    ASSERT_EQ(bytes.size(), 4u + 5 * 52);
    EXPECT_EQ(Hex(Slice(bytes, 0, 4)), "00 0C 00 74 ");
    EXPECT_EQ(Hex(Slice(bytes, 4, 13)), Hex(ParseHex(kTunnelHeaderStart)));
    EXPECT_EQ(Hex(Slice(bytes, 4 + 4 * 52, 52)), Hex(ParseHex(kThirdPointRecord)));
    // The test never calls SetKind; the tunnel file has to supply this kind itself.
    EXPECT_EQ(file.Kind(), DFK_TUNNEL_SECTION_HEADER);
}

TEST_F(TunnelSectionFiles, WrittenAndLoadedAgain) {
    CTunnelSectionFile file;
    // The chainages are added in descending order, so index 0 holds 1240 in both files. The same
    // order on both sides is what allows comparison by index.
    for (double chainage : {1260.0, 1240.0}) {
        TUNNEL_MEASURED_SECTION section = TunnelSection(chainage, FormatChainageText(true, false, chainage, "DK").c_str());
        // The fraction is deliberate. The header keeps just the whole part, read back as
        // headerInteger 5, and the full 5.75 must come back through the data record.
        section.archHeight = 5.75;
        section.items = {{-1, -2, -3, 0}, {-1, 2, 1e9, 0}};
        for (int p = 0; p < 3; ++p) {
            TUNNEL_MEASURED_POINT point;
            std::snprintf(point.name, sizeof point.name, "M%d", p);
            std::strcpy(point.name2, "n");
            point.chainageDifference = -0.5;
            point.X = 10 + p;
            point.Y = 20 + p;
            point.Z = 30 + p;
            point.sectionHeight = 1 + p; // azimuths descending
            // Heights 1, 2, 3 with offsets 4, 3, 2 give azimuths of about 76, 56 and 34 degrees.
            // Loading sorts points by descending azimuth, so this order stays as it is; an
            // ascending one would come back reversed.
            point.sectionOffset = 4 - p;
            point.offset = 0.5 * p;
            point.furtherValue = 12.5;
            // Gives -1, 0 and 1, so a negative number also passes through the text field that
            // holds it.
            point.nearestSegment = p - 1;
            point.verticalBreak = 0.01 * p;
            point.horizontalBreak = -0.02;
            point.radialBreak = p == 2 ? 1e9 : -0.03;
            section.points.push_back(point);
        }
        file.AddSection(section);
    }
    Bind(file);
    ASSERT_EQ(file.Write(), 1);
    CTunnelSectionFile again;
    again.Load(path.c_str(), true);
    ASSERT_EQ(again.ParseRecords(), 2);
    for (int s = 0; s < 2; ++s) {
        const TUNNEL_MEASURED_SECTION& a = file.Sections()[s];
        const TUNNEL_MEASURED_SECTION& b = again.Sections()[s];
        EXPECT_EQ(b.chainage, a.chainage);
        EXPECT_STREQ(b.chainageText, a.chainageText);
        EXPECT_STREQ(b.name, a.name);
        EXPECT_EQ(b.layer, a.layer);
        EXPECT_EQ(b.headerInteger, 5); // the integer part of the arch height
        EXPECT_STREQ(b.startTemplate, a.startTemplate);
        EXPECT_STREQ(b.endTemplate, a.endTemplate);
        EXPECT_EQ(b.crownHeight, a.crownHeight);
        EXPECT_EQ(b.designLineOffset, a.designLineOffset);
        EXPECT_EQ(b.archHeight, a.archHeight);
        ASSERT_EQ(b.items.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(b.items[i].dx, a.items[i].dx);
            EXPECT_EQ(b.items[i].dy, a.items[i].dy);
            EXPECT_EQ(b.items[i].radius, a.items[i].radius);
        }
        ASSERT_EQ(b.points.size(), 3u);
        for (int p = 0; p < 3; ++p) {
            const TUNNEL_MEASURED_POINT& x = a.points[p];
            const TUNNEL_MEASURED_POINT& y = b.points[p];
            EXPECT_STREQ(y.name, x.name);
            EXPECT_STREQ(y.name2, x.name2);
            EXPECT_EQ(y.chainageDifference, x.chainageDifference);
            EXPECT_EQ(y.X, x.X);
            EXPECT_EQ(y.Y, x.Y);
            EXPECT_EQ(y.Z, x.Z);
            EXPECT_EQ(y.sectionHeight, x.sectionHeight);
            EXPECT_EQ(y.sectionOffset, x.sectionOffset);
            EXPECT_EQ(y.offset, x.offset);
            EXPECT_EQ(y.furtherValue, x.furtherValue);
            EXPECT_EQ(y.nearestSegment, x.nearestSegment);
            EXPECT_EQ(y.verticalBreak, x.verticalBreak);
            EXPECT_EQ(y.horizontalBreak, x.horizontalBreak);
            EXPECT_EQ(y.radialBreak, x.radialBreak);
        }
    }
    EXPECT_EQ(Text(again.Sections()[0].chainageText), " +DK1+240.000");
}

TEST_F(TunnelSectionFiles, RecordGroupsAndTheirEdges) {
    // Azimuths of (height, offset): (0, 1) 90°, (1, 0) 0°... the points are stored at 30°, 90°, 60°.
    auto at = [](double degrees) {
        // Height is the cosine and offset the sine, so 0 degrees points straight up and 90 points
        // along the offset axis. at(30) gives a height of about 0.866 and an offset of 0.5.
        const double a = degrees * 3.141592653589793 / 180.0;
        return std::pair<double, double>{std::cos(a), std::sin(a)};
    };
    auto [h30, o30] = at(30);
    auto [h90, o90] = at(90);
    auto [h60, o60] = at(60);
    const Bytes image = Image(DFK_TUNNEL_SECTION_HEADER, {
        Rec(HeaderName(' ', 2), "S1", 1000, 1000, 7.9),
        Rec("", "", 5, 0, 7.9),                   // empty template names
        Rec("~ITEM", "", -1, -1, -2),
        Rec("~ITEM", "", -1, 1, 2),
        Rec("a30", "0.5", 1, 2, 3), Rec("", "", h30, o30, 0), Rec("0.1", "1", 0, 0, 0),
        Rec("a90", "", 1, 2, 3), Rec("", "", h90, o90, 0), Rec("", "", 0, 0, 0),
        Rec("a60", "", 1, 2, 3), Rec("", "", h60, o60, 0), Rec("", "", 0, 0, 0),
        Rec("cut", "", 1, 2, 3), Rec("", "", 0, 1, 0), // an incomplete triple
        Rec(HeaderName(), "S2", 900, 900, -2.5),
        Rec("start", "end", 5, 0, 1e20),
        Rec("~ITEM", "", -3, 0, -1e9),
        Rec(HeaderName(), "S3", 800, 800, NAN),   // its data record is missing at the end
    });
    CTunnelSectionFile file;
    // Three headers give two sections, because S3 ends the file without its data record. S2 at 900
    // comes before S1 at 1000. The point "cut" has two of its three records, so it is dropped and
    // header S2 still opens its own section.
    ASSERT_EQ(Parse(file, image), 2);
    const TUNNEL_MEASURED_SECTION& second = file.Sections()[0]; // ascending chainage
    const TUNNEL_MEASURED_SECTION& first = file.Sections()[1];
    EXPECT_EQ(Text(first.name), "S1");
    EXPECT_EQ(first.layer, 2);
    // The fraction is cut towards zero, not rounded down: 7.9 gives 7 here and -2.5 gives -2 in
    // S2.
    EXPECT_EQ(first.headerInteger, 7);
    // The data record of S1 has empty template names, which are replaced on loading by the GBK
    // word and not left empty.
    EXPECT_EQ(Text(first.startTemplate), kUndefined);
    EXPECT_EQ(Text(first.endTemplate), kUndefined);
    EXPECT_EQ(first.items.size(), 2u);
    ASSERT_EQ(first.points.size(), 3u);
    // Stored as 30, 90, 60 degrees, the points must come out by descending azimuth.
    EXPECT_EQ(Text(first.points[0].name), "a90");
    EXPECT_EQ(Text(first.points[1].name), "a60");
    EXPECT_EQ(Text(first.points[2].name), "a30");
    EXPECT_EQ(first.points[2].chainageDifference, 0.5);
    // The third record of a point carries these two numbers as text: "0.1" in the name and "1" in
    // the text field.
    EXPECT_EQ(first.points[2].furtherValue, 0.1);
    EXPECT_EQ(first.points[2].nearestSegment, 1);
    // Without points the section keeps its items.
    EXPECT_EQ(Text(second.name), "S2");
    EXPECT_EQ(second.headerInteger, -2);
    EXPECT_EQ(Text(second.startTemplate), "start");
    // The height comes from the data record's Z and not from the header, whose -2.5 gives just the
    // integer.
    EXPECT_EQ(second.archHeight, 1e20);
    EXPECT_EQ(second.items.size(), 1u);
    EXPECT_TRUE(second.points.empty());
    EXPECT_EQ(file.ModifiedFlags(), 0);
}

// A header without its data record is dropped; the header after it opens its own section.
TEST_F(TunnelSectionFiles, HeaderWithoutDataDoesNotSwallowTheNextSection) {
    const Bytes image = Image(DFK_TUNNEL_SECTION_HEADER, {
        Rec(HeaderName(), "S1", 100, 100, 1),
        Rec(HeaderName(), "S2", 200, 200, 2),
        Rec("start", "end", 5, 0, 2),
        Rec("p", "", 1, 2, 3), Rec("", "", 0, 1, 0), Rec("", "", 0, 0, 0),
    });
    CTunnelSectionFile file;
    // If S1 took the next record blindly as its data, header S2 would be used up and the template
    // record would be read as the start of a point.
    ASSERT_EQ(Parse(file, image), 1);
    const TUNNEL_MEASURED_SECTION& section = file.Sections()[0];
    EXPECT_EQ(Text(section.name), "S2");
    EXPECT_EQ(section.chainage, 200);
    EXPECT_EQ(Text(section.startTemplate), "start");
    ASSERT_EQ(section.points.size(), 1u);
    EXPECT_EQ(Text(section.points[0].name), "p");
}

TEST_F(TunnelSectionFiles, HeaderIntegerIsClamped) {
    // Converting a double outside the range of int is undefined in C++, so 1e20 and NAN need
    // explicit handling. The values 2147483647.9 and -2147483648.9 lie past the limits but cut to
    // exactly INT_MAX and INT_MIN, and -0.5 cuts to 0.
    const double values[] = {1e20, -1e20, NAN, 2147483647.9, -2147483648.9, -0.5};
    const int expected[] = {INT_MAX, INT_MIN, 0, INT_MAX, INT_MIN, 0};
    for (int i = 0; i < 6; ++i) {
        CTunnelSectionFile file;
        ASSERT_EQ(Parse(file, Image(12, {Rec(HeaderName(), "", 1, 1, values[i]), Rec("", "", 0, 0, 0)})), 1);
        EXPECT_EQ(file.Sections()[0].headerInteger, expected[i]) << values[i];
    }
}

TEST_F(TunnelSectionFiles, ComputeOverUnderBreakOnAFileSection) {
    CTunnelSectionFile file;
    TUNNEL_MEASURED_SECTION section = TunnelSection(1, "");
    section.crownHeight = 5;
    section.items = {{-5, -5, -5, 0}, {-5, 5, 5, 0}};
    file.AddSection(section);
    CTunnelSectionFile::ComputeOverUnderBreak(file.GetSection(0), true);
    // The two items of radius 5 outline a half disc, whose area is 25π / 2 = 12.5π, about 39.27.
    EXPECT_NEAR(file.Sections()[0].designArea, 12.5 * 3.141592653589793, 1e-9);
    // The file holds a single section, so index 1 is past the end. The call must accept what
    // GetSection returns for it.
    CTunnelSectionFile::ComputeOverUnderBreak(file.GetSection(1), true); // none: nothing happens
    EXPECT_EQ(file.GetSection(-1), nullptr);
}

} // namespace
