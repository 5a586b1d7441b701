// The levelling store: the ".lev" bytes by hand, the field-book arithmetic, the preparation of the
// engine, old file versions, and the faults mended: known points counted by name, sections without
// length, loads that never write, saves that cannot fail half-way, names the file cannot keep.

#include "adjust/level_network.h"

#include "tests/adjust/network_fixture.h"
#include "tests/model/record_bytes.h"
#include "tests/support/message_recorder.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace ondrava::test;

// Takes readings in stored order: back sight upper, middle, lower and red, then the same four for
// the fore sight. There is no bounds check, so pass no more values than Readings holds; those left
// out stay 0.
LEVEL_STATION Station(std::initializer_list<std::int32_t> readings) {
    LEVEL_STATION station{};
    int i = 0;
    for (std::int32_t r : readings)
        station.Readings[i++] = r;
    return station;
}

// A balanced station: 20 m sights, black difference `black` (0.00001 m), the red faces offset by
// the staff constants the station's turn gives.
LEVEL_STATION Balanced(std::int32_t black, bool backIs4787) {
    // The two staffs' red faces start 10000 units (0.1 m) apart, so the red difference of a
    // station is its black one plus or minus 10000, depending on which staff stands behind.
    const std::int32_t backRed = backIs4787 ? 478700 : 468700, foreRed = backIs4787 ? 468700 : 478700;
    // Back minus fore gives `black` again: for 12345 the fore reading is 150000 - 12345 = 137655,
    // a rise of 0.12345 m.
    const std::int32_t back = 150000, fore = back - black;
    // Upper minus lower is 20000 units on both sides, which the store turns into a 20 m sight
    // (1000 units to the metre). Middle plus staff constant equals the red reading exactly, so the
    // checks of the station come out as 0.
    return Station({back + 10000, back, back - 10000, back + backRed, fore + 10000, fore, fore - 10000, fore + foreRed});
}

// Appends a section straight to the store's list and returns its index. It sets no modified flag,
// so a test that depends on the job being modified sets the flag itself. The stations come in
// plain and are taken by value, so scrambling them leaves the caller's readings alone.
int AddSection(CLevelNetwork& net, std::string_view start, std::string_view end, std::uint32_t firstBackStaff,
               std::vector<LEVEL_STATION> plain, std::int32_t date = 0) {
    LevelSectionEntry entry;
    SetName(entry.section.StartName, start);
    SetName(entry.section.EndName, end);
    entry.section.FirstBackStaff = firstBackStaff;
    entry.section.Date = date;
    // The store holds its stations scrambled for its current version, and ComputeStation and
    // GetStation undo that. Plain readings pushed here would come out as nonsense.
    for (LEVEL_STATION& s : plain)
        ScrambleLevelNetRecord(&s, 0, net.Version());
    entry.stations = std::move(plain);
    net.Sections().push_back(std::move(entry));
    return static_cast<int>(net.Sections().size()) - 1;
}

// The ".lev" layout written independently of the store, for any version.
class LevImage {
public:
    // Starts the image with a point part that holds no points: two zero bytes, the version with
    // its high byte first, and 520 bytes of 0xFF. That makes 524 bytes, the offset at which the
    // settings begin; none of them is masked.
    explicit LevImage(int version) : version_(version) {
        bytes = {0x00, 0x00, static_cast<unsigned char>(version >> 8), static_cast<unsigned char>(version)};
        bytes.insert(bytes.end(), 520, 0xFF);
    }
    // Four bytes, highest first, each masked by itself. At version 116 the value 1 becomes BF BF
    // BF BE.
    void Int(std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(Masked(static_cast<unsigned char>(value >> shift)));
    }
    // The bit pattern of the double goes out highest byte first, whatever the byte order of the
    // machine. 20.0 is 40 34 followed by six zeros, so version 116 stores FF 8B and six BF.
    void Double(double value) {
        std::uint64_t bits;
        std::memcpy(&bits, &value, 8);
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes.push_back(Masked(static_cast<unsigned char>(bits >> shift)));
    }
    // The name is padded with zeros to 12 bytes; a longer one would overrun the field. From
    // version 62 on the field is written back to front and masked, so "BM1" at version 116 is nine
    // BF, then 8E F2 FD. Older versions hold it plain and in reading order.
    void Name(std::string_view name) {
        unsigned char field[12] = {};
        std::memcpy(field, name.data(), name.size());
        for (int i = 0; i < 12; ++i)
            bytes.push_back(version_ >= 62 ? Masked(field[11 - i]) : field[i]);
    }
    std::vector<unsigned char> bytes;

private:
    // The mask is one byte derived from the version: 116 * 5 + 123 = 703, whose low byte is 0xBF;
    // for 81 it is 528, low byte 0x10. Below 62 bytes pass unchanged.
    unsigned char Masked(unsigned char b) const {
        return version_ >= 62 ? static_cast<unsigned char>(b ^ ((version_ * 5 + 123) & 0xFF)) : b;
    }
    int version_;
};

TEST(LevelNetworkFile, EmptyJobIsThePointFileTheSettingsAndTheEndMark) {
    CLevelNetwork net;
    std::vector<unsigned char> image;
    // 524 bytes of point part, 20 of settings (three integers and a double) and 12 of end mark
    // make 556. The end mark is plain 0xFF, not masked.
    ASSERT_EQ(net.SaveToMemory(&image), 556);
    const Bytes expected = ParseHex("00 00 00 74 FFx520 BFx12 FF 8B BFx6 FFx12");
    EXPECT_EQ(Hex(image), Hex(expected));
}

TEST(LevelNetworkFile, OneSectionByteForByte) {
    TempFolder folder;
    MessageRecorder messages;
    CLevelNetwork net;
    ASSERT_EQ(net.AddRecord(Known("BM1", 0.0, 0.0, 100.0), -1), 0);
    AddSection(net, "BM1", "P1", 0, {Station({158500, 148500, 138500, 617200, 132000, 122000, 112000, 600700})},
               20240310);
    const std::string path = folder.WriteFile("net.lev", "");
    // The base class's save writes the point part alone, which is 524 bytes with a record in it
    // too. Save() without arguments then has a path to write to.
    ASSERT_EQ(net.CPointFile::Save(path.c_str(), 116), 524); // sets the path
    ASSERT_EQ(net.CloseFile(), 1);
    // Set by hand so that the 0 expected after Save shows that a successful save clears the flags.
    net.SetModifiedFlags(4);
    // The empty job's 556 bytes plus one section of 68: two names of 12, three integers (staff,
    // date, station count) and eight readings of 4 bytes each.
    ASSERT_EQ(net.Save(), 624);
    EXPECT_EQ(net.ModifiedFlags(), 0);
    const std::vector<unsigned char> file = ReadBytes(path);
    ASSERT_EQ(file.size(), 624u);
    // The section starts at 524 + 20 = 544. The 40 bytes compared are its 36-byte head and the
    // first reading: 158500 is 00 02 6B 24, masked BF BD D4 9B.
    const Bytes section(file.begin() + 544, file.begin() + 584);
    EXPECT_EQ(Hex(section), Hex(ParseHex("BFx9 8E F2 FD BFx10 8E EF BF BF BF BF BE 8B 68 09 BF BF BF BE "
                                         "BF BD D4 9B")));
    EXPECT_EQ(Hex(Bytes(file.end() - 12, file.end())), Hex(ParseHex("FFx12")));

    LEVEL_STATION_RESULT r;
    ASSERT_EQ(net.ComputeStation(&r, 0, 0, 0.0), 1);
    EXPECT_FLOAT_EQ(r.BackDistance, 20.0f);
    EXPECT_FLOAT_EQ(r.ForeDistance, 20.0f);
    // Black: 148500 - 122000 = 26500. Red: 617200 - 600700 = 16500, plus the 10000 between the
    // staff constants, also 26500. Both give 0.265 m, so the mean does too and the black-red
    // difference is 0.
    EXPECT_NEAR(r.MeanDifference, 0.265f, 1e-6f);
    EXPECT_NEAR(r.BackCheck, 0.0f, 1e-3f);
    EXPECT_NEAR(r.ForeCheck, 0.0f, 1e-3f);
    EXPECT_NEAR(r.BlackRedDifference, 0.0f, 1e-3f);

    CLevelNetwork again;
    ASSERT_EQ(again.Load(path.c_str()), 624);
    ASSERT_EQ(again.Sections().size(), 1u);
    EXPECT_EQ(again.Sections()[0].section.Date, 20240310);
    EXPECT_EQ(again.FindSection("BM1", "P1"), 0);
    LEVEL_STATION plain;
    ASSERT_EQ(again.GetStation(&plain, 0, 0), 1);
    EXPECT_EQ(plain.Readings[7], 600700);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST(LevelNetwork, StaffConstantsAlternateFromStationToStation) {
    CLevelNetwork net;
    // First back staff 0: station 0 reads the 4687 staff behind, station 1 the 4787 one.
    AddSection(net, "A", "B", 0, {Balanced(12345, false), Balanced(-5000, true)});
    // A first back staff of 1 swaps the order: station 0 of this section already has the 4787
    // staff behind.
    AddSection(net, "B", "C", 1, {Balanced(12345, true)});
    struct Case {
        int section, station;
        float mean;
    };
    for (const Case& c : {Case{0, 0, 0.12345f}, Case{0, 1, -0.05f}, Case{1, 0, 0.12345f}}) {
        LEVEL_STATION_RESULT r;
        ASSERT_EQ(net.ComputeStation(&r, c.section, c.station, 0.0), 1);
        // Taking the wrong staff for a station would put both checks off by 10000 units, so zeros
        // here prove the alternation.
        EXPECT_NEAR(r.BackCheck, 0.0f, 1e-3f) << c.section << c.station;
        EXPECT_NEAR(r.ForeCheck, 0.0f, 1e-3f);
        EXPECT_NEAR(r.BlackRedDifference, 0.0f, 1e-3f);
        EXPECT_NEAR(r.MeanDifference, c.mean, 1e-6f);
    }
    // The running sum: from the caller's sum, or restarted when it passes 1e9 or more.
    LEVEL_STATION_RESULT r;
    net.Sections()[0].stations[1] = [&] {
        LEVEL_STATION s = Balanced(-5000, true);
        // Raising just the upper reading lengthens the back sight from 20 to 21.5 m and leaves the
        // middle and red readings, and so the height difference, as they were.
        s.Readings[0] += 1500; // back sight 1.5 m longer
        ScrambleLevelNetRecord(&s, 0, net.Version());
        return s;
    }();
    ASSERT_EQ(net.ComputeStation(&r, 0, 1, 2.0), 1);
    // The sum runs over back minus fore distance: 21.5 - 20 = 1.5, added to the 2.0 passed in.
    EXPECT_FLOAT_EQ(r.DistanceSum, 3.5f);
    ASSERT_EQ(net.ComputeStation(&r, 0, 1, 1e9), 1);
    EXPECT_FLOAT_EQ(r.DistanceSum, 1.5f);
    LEVEL_SECTION_TOTALS totals;
    ASSERT_EQ(net.GetSectionTotals(&totals, 0), 1);
    EXPECT_EQ(totals.StationCount, 2);
    // Both stations together: 0.12345 - 0.05 = 0.07345 m, with back sights of 20 + 21.5 = 41.5 m.
    EXPECT_NEAR(totals.MeanDifference, 0.07345f, 1e-6f);
    EXPECT_NEAR(totals.BackDistance, 41.5f, 1e-5f);
    EXPECT_EQ(net.ComputeStation(&r, 0, 2, 0.0), 0);
    EXPECT_EQ(net.GetSectionTotals(&totals, 5), 0);
}

TEST(LevelNetwork, PreparesForwardAndReturnRunsAsOneObservation) {
    MessageRecorder messages;
    CLevelNetwork net;
    net.AddRecord(Known("BM1", 0, 0, 100.0), -1);
    // Forward +0.12345 over 40 m, return -0.12000 over 80 m (two stations).
    AddSection(net, "BM1", "P1", 0, {Balanced(12345, false)});
    // The return run falls twice by 0.06 m. Its sign has to be turned before it is averaged with
    // the forward run, or the two would nearly cancel.
    AddSection(net, "P1", "BM1", 0, {Balanced(-6000, false), Balanced(-6000, true)});
    // The result is the number of observations handed to the engine: two sections over the same
    // pair of points give one.
    ASSERT_EQ(net.PrepareAdjustment(), 1);
    const CLevelAdjust& engine = net.Engine();
    EXPECT_NEAR(engine.HeightDifferences()[0], (0.12345 + 0.12) / 2.0, 1e-6);
    // The weight is the inverse of the length in kilometres: (40 + 80) / 2 = 60 m gives 1000 / 60.
    EXPECT_NEAR(engine.Weights()[0], 1000.0 / 60.0, 1e-9); // mean length 60 m
    ASSERT_EQ(engine.Heights().size(), 2u);
    EXPECT_EQ(engine.Heights()[0], 100.0);

    // Weighting by stations: the mean of 1 and 2 stations.
    net.Settings().weighting = 1;
    // Weights are worked out during preparation, so a changed setting takes effect in the engine
    // after preparing again.
    ASSERT_EQ(net.PrepareAdjustment(), 1);
    EXPECT_NEAR(net.Engine().Weights()[0], 1.0 / 1.5, 1e-12);
    ASSERT_EQ(net.Engine().Adjust(), 1);
    EXPECT_NEAR(net.Engine().Heights()[1], 100.0 + (0.12345 + 0.12) / 2.0, 1e-6);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST(LevelNetwork, CountsKnownPointsByTheNamesEntered) {
    // Slot 1 holds an empty record and slot 3 repeats slot 0: two known points. Were four counted,
    // P1 and P2 would be held at heights they do not have.
    CLevelNetwork net;
    net.AddRecord(Known("BM1", 0, 0, 100.0), -1);
    COORDINATE empty = Known("", 0, 0, 0);
    empty.Name[12] = static_cast<char>(0xFF);
    net.AddRecord(empty, -1);
    net.AddRecord(Known("BM2", 0, 0, 101.0), -1);
    net.AddRecord(Known("BM1", 0, 0, 100.0), -1);
    AddSection(net, "BM1", "P1", 0, {Balanced(30000, false)});
    AddSection(net, "P1", "P2", 0, {Balanced(40000, false)});
    AddSection(net, "P2", "BM2", 0, {Balanced(30000, false)});
    ASSERT_EQ(net.PrepareAdjustment(), 3);
    ASSERT_EQ(net.Engine().Adjust(), 1);
    EXPECT_EQ(net.Engine().KnownCount(), 2);
    // Known points come first, in slot order and without repeats, then new points as the sections
    // name them. The order matters because the engine holds the first KnownCount() points fixed.
    EXPECT_EQ(net.Engine().PointNames(), (std::vector<std::string>{"BM1", "BM2", "P1", "P2"}));
    // Total observed 1.0 m for a 1.0 m difference: no closure, P1 and P2 as levelled.
    EXPECT_NEAR(net.Engine().Heights()[2], 100.3, 1e-6);
    EXPECT_NEAR(net.Engine().Heights()[3], 100.7, 1e-6);
}

TEST(LevelNetwork, LeavesOutASectionWithoutLength) {
    MessageRecorder messages;
    CLevelNetwork net;
    net.AddRecord(Known("BM1", 0, 0, 10.0), -1);
    AddSection(net, "BM1", "P1", 0, {Balanced(1000, false)});
    // A section without stations has length 0, and a weight of one over that length has no finite
    // value. P9 occurs nowhere else, so its absence from the engine's points shows that the
    // section was dropped before its names were entered.
    AddSection(net, Gbk("测点"), "P9", 0, {});
    ASSERT_EQ(net.PrepareAdjustment(), 1);
    EXPECT_EQ(net.Engine().PointNames(), (std::vector<std::string>{"BM1", "P1"}));
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"测段<测点 -- P9>长度为0，未参加平差。"}));
    EXPECT_EQ(net.Engine().Adjust(), 1);
}

TEST(LevelNetworkFile, OldVersionsKeepTheirDataAndTheDefaultCoefficient) {
    MessageRecorder messages;
    // One version on each side of 62, where masking and reversed names begin: 81 is masked with
    // 0x10, 61 is plain. Both have settings of three integers without a coefficient, so the 20.0
    // expected below is the store's default.
    for (int version : {81, 61}) {
        LevImage file(version);
        file.Int(1);     // grade
        file.Int(1);     // instrument
        file.Int(0);     // weighting
        for (const char* start : {"A", "B"}) { // short names: a plain old name starts with its first byte
            file.Name(start);
            file.Name("C");
            file.Int(0); // first back staff
            file.Int(20000101);
            file.Int(1);
            for (std::int32_t r : {158500, 148500, 138500, 617200, 132000, 122000, 112000, 600700})
                file.Int(static_cast<std::uint32_t>(r));
        }
        file.bytes.insert(file.bytes.end(), 12, 0xFF);
        CLevelNetwork net;
        ASSERT_EQ(net.LoadFromMemory(file.bytes), static_cast<int>(file.bytes.size())) << version;
        EXPECT_EQ(net.Settings().grade, 1);
        EXPECT_EQ(net.Settings().closureCoefficient, 20.0);
        ASSERT_EQ(net.Sections().size(), 2u) << version;
        EXPECT_EQ(net.FindSection("B", "C"), 1);
        LEVEL_STATION plain;
        ASSERT_EQ(net.GetStation(&plain, 1, 0), 1);
        EXPECT_EQ(plain.Readings[1], 148500);

        // Saved as version 116, and the same again when read back.
        std::vector<unsigned char> first, second;
        ASSERT_GT(net.SaveToMemory(&first), 0);
        EXPECT_EQ(net.Version(), 116);
        CLevelNetwork again;
        ASSERT_GT(again.LoadFromMemory(first), 0);
        ASSERT_EQ(again.GetStation(&plain, 1, 0), 1);
        EXPECT_EQ(plain.Readings[1], 148500);
        ASSERT_GT(again.SaveToMemory(&second), 0);
        // Equal images show that the conversion to version 116 is complete after one save; a
        // second round changes nothing more.
        EXPECT_EQ(first, second);
    }
    EXPECT_TRUE(messages.Texts().empty());
}

TEST(LevelNetworkFile, SaveLoadSaveKeepsEveryByte) {
    TempFolder folder;
    CLevelNetwork net;
    net.AddRecord(Known(Gbk("水准点一"), 1.0, 2.0, 50.125), -1);
    net.AddRecord(Known("BM2", 0, 0, 51.0), -1);
    net.Settings() = LevelNetworkSettings{2, 1, 1, 12.5};
    AddSection(net, Gbk("水准点一"), Gbk("转点"), 0, {Balanced(1234, false), Balanced(-99, true)}, 7);
    // FindSection passes over this section, yet it must still reach the file, or saving a job
    // would silently drop data.
    AddSection(net, Gbk("转点"), "BM2", 0x10000, {Balanced(5, false)}); // not valid, but kept
    const std::string path = folder.WriteFile("job.lev", "old");
    net.CPointFile::Save(path.c_str(), 116);
    net.CloseFile();
    ASSERT_GT(net.Save(), 0);
    CLevelNetwork again;
    ASSERT_EQ(again.Load(path.c_str()), static_cast<int>(ReadBytes(path).size()));
    EXPECT_EQ(again.Settings().closureCoefficient, 12.5);
    EXPECT_EQ(again.Settings().weighting, 1);
    EXPECT_EQ(again.FindSection(Gbk("转点").c_str(), "BM2"), -1); // invalid sections are not found
    std::vector<unsigned char> image;
    ASSERT_GT(again.SaveToMemory(&image), 0);
    // The image comes from the store that was read back, so a field lost or altered by either
    // loading or saving shows up as a difference.
    EXPECT_EQ(image, ReadBytes(path));
}

TEST(LevelNetworkFile, RefusesNamesThatWouldEndTheFile) {
    // Byte 0 of a stored name is its 12th byte XOR 0xBF: 部 (B2 BF) at the end of a 12-byte name
    // stores a 0. "@@@@" at bytes 4-7 stores four 0xFF.
    auto field = [](std::string_view name) {
        char bytes[12] = {};
        std::memcpy(bytes, name.data(), name.size());
        return std::string(bytes, sizeof bytes);
    };
    // Six characters of two bytes fill the field, so the last byte, BF, is stored first and
    // becomes 0. One character fewer leaves byte 11 at 0, stored as BF, and the name is accepted.
    EXPECT_TRUE(ondrava::NameEndsNetworkFile(field(Gbk("水准点东北部")).data(), 116));
    EXPECT_TRUE(ondrava::NameEndsNetworkFile(field("ABCD@@@@").data(), 116));
    EXPECT_FALSE(ondrava::NameEndsNetworkFile(field(Gbk("水准点东北")).data(), 116));
    // Here the four "@" lie at bytes 1-4 and are stored at 7-10, across two four-byte groups; such
    // a name is accepted.
    EXPECT_FALSE(ondrava::NameEndsNetworkFile(field("A@@@@B").data(), 116));

    TempFolder folder;
    MessageRecorder messages;
    const std::string path = (folder.Path() / "keep.lev").string();
    CLevelNetwork net;
    net.CPointFile::Save(path.c_str(), 116);
    net.CloseFile();
    // The base save above served to set the path. Known text now takes the file's place, so that a
    // single byte written by the refused save would be noticed.
    WriteBytes(path, {'p', 'r', 'e', 'v', 'i', 'o', 'u', 's', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't', 's'});
    AddSection(net, "A", "B", 0, {Balanced(1, false)});
    // The name that cannot be kept is in the second section, so the refusal has to come before the
    // first one is written.
    AddSection(net, Gbk("水准点东北部"), "C", 0, {Balanced(1, false)});
    EXPECT_EQ(net.Save(), -11);
    std::vector<unsigned char> image;
    EXPECT_EQ(net.SaveToMemory(&image), -11);
    const std::vector<unsigned char> file = ReadBytes(path);
    EXPECT_EQ(std::string(file.begin(), file.end()), "previous contents");
    ASSERT_EQ(messages.Texts().size(), 2u);
    EXPECT_EQ(messages.Texts()[0], "点名<水准点东北部>不能保存到文件，请修改。");

    // A grade stored as FF FF FF FF would read back as a file without sections.
    CLevelNetwork foreign;
    // Each byte 0x40 XOR 0xBF is 0xFF. The fault is not in a name, so the general message is
    // expected.
    foreign.Settings().grade = 0x40404040;
    EXPECT_EQ(foreign.SaveToMemory(&image), -11);
    EXPECT_EQ(messages.Texts().back(), "不能保存文件.");
}

TEST(LevelNetworkFile, DamagedFilesLoadNothingAndWriteNothing) {
    MessageRecorder messages;
    LevImage good(116);
    good.Int(0), good.Int(0), good.Int(0), good.Double(20.0);
    good.Name("A"), good.Name("B"), good.Int(0), good.Int(0), good.Int(2);
    for (int i = 0; i < 16; ++i)
        good.Int(100000);
    good.bytes.insert(good.bytes.end(), 12, 0xFF);

    std::vector<std::vector<unsigned char>> damaged;
    // Counted from the end: 12 bytes of end mark, two stations of 32 bytes, then the 4 bytes of
    // the station count itself.
    auto countAt = good.bytes.size() - 12 - 64 - 4;
    // Three stations need 96 bytes where 76 remain, end mark included. 0x7FFFFFFF times 32 does
    // not fit in 32 bits, so a size check multiplying in that width could be passed by mistake.
    for (std::uint32_t count : {3u, 0x7FFFFFFFu, 0x80000000u}) { // more stations than bytes, negative
        auto bytes = good.bytes;
        for (int i = 0; i < 4; ++i)
            bytes[countAt + i] = static_cast<unsigned char>((count >> (24 - 8 * i)) ^ 0xBF);
        damaged.push_back(bytes);
    }
    // Ends 30 bytes into the section's 36-byte head, before the station count is complete; the
    // next one ends halfway through the 20 bytes of settings.
    damaged.push_back(std::vector<unsigned char>(good.bytes.begin(), good.bytes.begin() + 524 + 20 + 30)); // cut section
    damaged.push_back(std::vector<unsigned char>(good.bytes.begin(), good.bytes.begin() + 524 + 10));      // cut settings

    TempFolder folder;
    for (const auto& bytes : damaged) {
        const std::string path = folder.WriteFile("bad.lev", std::string(bytes.begin(), bytes.end()));
        CLevelNetwork net;
        EXPECT_EQ(net.Load(path.c_str()), -4);
        EXPECT_TRUE(net.Sections().empty());
        // With neither path nor modified flags left behind, closing this store has no file to
        // write to and nothing to save.
        EXPECT_EQ(net.Path(), "");
        EXPECT_EQ(net.ModifiedFlags(), 0);
        EXPECT_EQ(ReadBytes(path), bytes);
    }
    EXPECT_EQ(messages.Texts(), std::vector<std::string>(damaged.size(), "文件已损坏，不能读入."));

    // A file that ends after its slots is a point file without network part.
    CLevelNetwork plain;
    std::vector<unsigned char> slotsOnly(good.bytes.begin(), good.bytes.begin() + 524);
    // 0 rather than -4: ending exactly at byte 524 is a valid file, while a few bytes of settings
    // more would be a damaged one.
    EXPECT_EQ(plain.LoadFromMemory(slotsOnly), 0);
    CLevelNetwork intact;
    // The undamaged image loads in full, so the refusals above come from the damage and not from a
    // mistake in LevImage.
    EXPECT_EQ(intact.LoadFromMemory(good.bytes), static_cast<int>(good.bytes.size()));
    EXPECT_EQ(intact.GetStationCount(0), 2);
}

TEST(LevelNetwork, CloseSavesAndKeepsTheJobWhenTheSaveFails) {
    TempFolder folder;
    MessageRecorder messages;
    const std::string path = (folder.Path() / "job.lev").string();
    {
        CLevelNetwork net;
        net.CPointFile::Save(path.c_str(), 116);
        net.CloseFile();
        AddSection(net, "A", "B", 0, {Balanced(1, false)});
        // AddSection leaves the flags alone; without this Close would have no change to save and
        // the failure would not be provoked.
        net.SetModifiedFlags(4);
        // The file's folder is gone: the save cannot be committed.
        std::filesystem::remove_all(folder.Path());
        EXPECT_EQ(net.Close(), -9);
        EXPECT_EQ(net.Sections().size(), 1u);
        // A failed save leaves sections and flags as they were, which is what lets the second
        // Close below try again.
        EXPECT_EQ(net.ModifiedFlags(), 4);
        EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"不能保存文件."}));
        // With its folder back the same Close saves and empties the store.
        std::filesystem::create_directories(folder.Path());
        EXPECT_EQ(net.Close(), 0);
        EXPECT_TRUE(net.Sections().empty());
        EXPECT_EQ(net.Path(), "");
    }
    CLevelNetwork reread;
    EXPECT_GT(reread.Load(path.c_str()), 0);
    EXPECT_EQ(reread.Sections().size(), 1u);
    EXPECT_EQ(reread.DeleteSection(3), -1);
    EXPECT_EQ(reread.DeleteSection(0), 1);
    // Deleting marks the job as modified. The index out of range before it is refused with -1 and
    // removes nothing.
    EXPECT_EQ(reread.ModifiedFlags(), 4);
}

// The settings rewrite touches only the settings block of a file it can read in the store's layout;
// otherwise it saves the whole job (no block to replace) or refuses and leaves the job modified.
TEST(LevelNetworkFile, SettingsRewriteNeedsTheFileTheStoreRead) {
    struct Row {
        const char* name;
        bool networkPart;         // the file read had settings and a section
        bool replacedByVersion81; // another program wrote the file since
        bool withPath;
        int result; // > 0: bytes of the block; -1 / -4: refused
    };
    // 20 is the settings block alone, 556 a whole job without sections. Version 81 has 12 bytes of
    // settings and another mask, so a 20-byte block written there would run over what follows it.
    const Row rows[] = {
        {"settings block", true, false, true, 20},
        {"no network part: saved whole", false, false, true, 556},
        {"file replaced", true, true, true, -4},
        {"no file", true, false, false, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        MessageRecorder messages;
        const std::string path = (folder.Path() / "job.lev").string();
        CLevelNetwork net;
        if (row.withPath) {
            CLevelNetwork writer;
            if (row.networkPart) AddSection(writer, "A", "B", 0, {Balanced(1, false)});
            writer.CPointFile::Save(path.c_str(), 116);
            writer.CloseFile();
            if (row.networkPart) {
                ASSERT_GT(writer.Save(), 0);
            }
            // A file with just the point part loads with 0, so 0 has to pass here as well.
            ASSERT_GE(net.Load(path.c_str()), 0);
        }
        if (row.replacedByVersion81) {
            LevImage old(81);
            old.Int(0);
            old.Int(0);
            old.Int(0);
            old.bytes.insert(old.bytes.end(), 12, 0xFF);
            WriteBytes(path, old.bytes);
        }
        // Taken after the file may have been replaced, so a refused rewrite is compared with what
        // the other program left.
        const std::vector<unsigned char> before =
            row.withPath ? ReadBytes(path) : std::vector<unsigned char>{};
        net.Settings().weighting = 1;
        net.Settings().closureCoefficient = 4.0;
        EXPECT_EQ(net.WriteSettingsToFile(), row.result);
        if (row.result > 0) {
            EXPECT_TRUE(messages.Texts().empty());
            EXPECT_EQ(net.ModifiedFlags(), 0);
            CLevelNetwork reread;
            ASSERT_GT(reread.Load(path.c_str()), 0);
            EXPECT_EQ(reread.Settings().weighting, 1);
            EXPECT_EQ(reread.Settings().closureCoefficient, 4.0);
            const std::vector<unsigned char> after = ReadBytes(path);
            if (row.networkPart) {
                ASSERT_EQ(after.size(), before.size());
                // Sections start at 544. Equal bytes from there on, and an equal size, show that
                // the rewrite stayed within the settings block.
                EXPECT_TRUE(std::equal(after.begin() + 544, after.end(), before.begin() + 544));
            }
        } else {
            EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"不能保存文件."}));
            // The changed settings are still unsaved, so the flags must say so, or closing the job
            // would lose them without a word.
            EXPECT_NE(net.ModifiedFlags(), 0);
            if (row.withPath) {
                EXPECT_EQ(ReadBytes(path), before);
            }
        }
    }
}

} // namespace
