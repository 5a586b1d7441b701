/*
 * Exercises CPointFile against byte images worked out by hand: a 4-byte header, 52-byte record
 * slots and a 13-byte end mark of 0xFF. The helpers build records, turn a file's records into
 * comparable strings, and load or save images in memory, so most tests need no disk. Tests on disk
 * follow the two steps of a save: Save prepares the bytes and returns the offset just after the
 * slots, and closing commits them to the path. Failures are forced by swapping the system calls
 * behind the commit, and the tests then check that both the old file and the records in memory
 * survive.
 */
#include "files/record_file.h"

#include "model/scramble.h"
#include "platform/atomic_file.h"
#include "platform/text_codec.h"
#include "tests/model/record_bytes.h"
#include "tests/support/message_recorder.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

using namespace ondrava;
using namespace ondrava::test;

// Kind 20, version 116, one record: name "AB", text "P", X 1, Y 2, Z 3; then the end mark.
const char* const kGolden = "00 14 00 74 BFx10 FD FE | 00 | BFx11 EF | 00 00 00 | 80 4F BFx6 | FF BFx7 "
                            "| FF B7 BFx6 | FFx13";
// The same record at version 61: texts plain, doubles only reversed; no end mark.
const char* const kVersion61 = "00 14 00 3D | 41 42 00x11 | 50 00x14 | 3F F0 00x6 | 40 00x7 | 40 08 00x6";

// Starts from an all-zero record, so shorter names and texts are terminated and zero padded; tests
// that compare stored bytes depend on that. Input of 13 bytes or more fills the field and leaves
// no terminator.
COORDINATE Point(std::string_view name, std::string_view text, double x, double y, double z) {
    COORDINATE point{};
    std::memcpy(point.Name, name.data(), std::min<std::size_t>(name.size(), 13));
    std::memcpy(point.Text, text.data(), std::min<std::size_t>(text.size(), 13));
    point.X = x;
    point.Y = y;
    point.Z = z;
    return point;
}

// Looks at 12 bytes at most, so a field without a terminator is not read past its end. The
// thirteenth byte of a name never shows up in the result.
std::string Text(const char* field, std::size_t size = 12) {
    return std::string(field, strnlen(field, size));
}

// A file that cannot be opened reads as an empty array rather than an error, so a caller must
// compare the content or the size to notice it.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every record as "name/text/X/Y/Z", for comparing whole files.
std::vector<std::string> Contents(const CPointFile& file) {
    std::vector<std::string> rows;
    for (int i = 0; i < file.GetRecordCount(); ++i) {
        COORDINATE point;
        if (!file.GetRecord(&point, i)) {
            // A failed read still adds a row, which keeps each row at the index of its record.
            rows.push_back("(none)");
            continue;
        }
        // The coordinates are copied into plain doubles first: in the 52-byte layout X starts at
        // offset 28, which is not a multiple of 8.
        const double x = point.X, y = point.Y, z = point.Z;
        rows.push_back(Text(point.Name) + "/" + Text(point.Text) + "/" + std::to_string(x) + "/" +
                       std::to_string(y) + "/" + std::to_string(z));
    }
    return rows;
}

// With clear false the records of the image are added after those already held.
int Load(CPointFile& file, const Bytes& bytes, bool clear = true) {
    return file.LoadFromMemory(bytes, clear);
}

// Takes the file by non-const reference because saving changes it: records loaded at version 61
// are held at 116 afterwards. A failed save marks the test as failed but still returns the image
// as it stands.
Bytes Saved(CPointFile& file, int version = -1) {
    Bytes image;
    EXPECT_GT(file.SaveToMemory(&image, version), 0);
    return image;
}

// ---- Scramblers and helpers ----

TEST(RecordFileScramblers, MatchTheStoredForms) {
    // The stored form is the field reversed with each byte XORed with 0xBF: 'A' 0x41 gives FE and
    // 'B' 0x42 gives FD, while the ten zero bytes give BF. After the reversal the padding comes
    // first and FE last.
    char name[12] = {'A', 'B'};
    ScrambleText(name, 12, 116);
    EXPECT_EQ(Hex(BytesOf(name, 12)), Hex(ParseHex("BFx10 FD FE")));

    // Below version 62 a text is only reversed.
    char code[4] = {'1', '2', '3', '4'};
    ScrambleText(code, 4, 61);
    EXPECT_EQ(std::string(code, 4), "4321");

    COORDINATE point = Point("AB", "P", 1, 2, 3);
    ScrambleCoordinate(&point, 116);
    const Bytes golden = ParseHex(kGolden);
    // Cuts the 4 header bytes and the 13 bytes of the end mark off the golden image, which leaves
    // its single 52-byte slot.
    EXPECT_EQ(Hex(BytesOf(point)), Hex(Bytes(golden.begin() + 4, golden.end() - 13)));
}

TEST(RecordFileScramblers, AreTheirOwnInverse) {
    // A fixed seed gives the same images on every run, so a failure can be repeated.
    std::mt19937 random(8);
    for (int version : {0, 61, 62, 116, 200}) {
        SCOPED_TRACE(version);
        for (int round = 0; round < 20; ++round) {
            const Bytes plain = RandomImage(random, 52);
            Bytes image = plain;
            ScrambleCoordinate(reinterpret_cast<COORDINATE*>(image.data()), version);
            // A change is demanded only from version 62 on, where the bytes are altered as well as
            // reversed. Reversal alone leaves a symmetrical field as it was.
            if (version >= 62) {
                EXPECT_NE(image, plain);
            }
            ScrambleCoordinate(reinterpret_cast<COORDINATE*>(image.data()), version);
            EXPECT_EQ(image, plain);

            // The lengths include 1, where a reversal moves nothing, and 52, the size of a whole
            // record.
            for (int len : {1, 2, 12, 24, 52}) {
                Bytes text(plain.begin(), plain.begin() + len);
                ScrambleText(reinterpret_cast<char*>(text.data()), len, version);
                ScrambleText(reinterpret_cast<char*>(text.data()), len, version);
                EXPECT_EQ(text, Bytes(plain.begin(), plain.begin() + len));
            }
        }
    }
}

TEST(RecordFileHelpers, GiveTheFilePatternOfEachKind) {
    const struct {
        int kind;
        const char* pattern;
    } cases[] = {{-2, ""},       {-1, "*.pt"},  {0, "*.crd"}, {1, "*.crd"}, {2, "*.ld"},
                 {3, "*.crd"},   {4, "*.crd"},  {5, "*.ptd"}, {6, "*.pts"}, {7, "*.ptt"},
                 {8, "*.sd"},    {9, "*.td"},   {10, ""},     {12, ""},     {20, ""}};
    for (const auto& c : cases) {
        // The buffer starts full of x, so an empty pattern passes only if the function itself
        // writes the terminator.
        char buffer[8] = "xxxxxxx";
        EXPECT_STREQ(GetDataFilePattern(buffer, c.kind), c.pattern) << c.kind;
    }
}

// A carry first uses up leading zeros, so P0099 becomes P0100 at the same width, and lengthens the
// name only when none are left, as B99 to B100. With a limit of 12, ten letters take the added 1
// and make 11 bytes; eleven letters would make 12 and stay as they are.
TEST(RecordFileHelpers, IncrementPointNames) {
    const std::string gbkTail = Utf8ToGbk("点"); // two bytes, lead and trail
    const struct {
        std::string name;
        unsigned maxLen;
        std::string next;
    } cases[] = {
        {"P9", 12, "P10"},
        {"P09", 12, "P10"},
        {"P0099", 12, "P0100"},
        {"B99", 20, "B100"},
        {"99", 12, "100"},
        {"ABC", 12, "ABC1"},
        {"A000", 12, "A001"},
        {gbkTail + "7", 12, gbkTail + "8"},
        // The number is added only while the result stays shorter than the limit.
        {"ABCDEFGHIJ", 12, "ABCDEFGHIJ1"},
        {"ABCDEFGHIJK", 12, "ABCDEFGHIJK"},
        // Too long for the limit: cut on a whole character, never half of one.
        {"ABCDEFGHIJK" + gbkTail, 12, "ABCDEFGHIJK"},
        {"ABCDEFGHIJ" + gbkTail + "X", 12, "ABCDEFGHIJ" + gbkTail},
    };
    for (const auto& c : cases) {
        char buffer[32] = {};
        // Copies no terminator; the zeroed buffer supplies it and leaves room for a name to grow.
        std::memcpy(buffer, c.name.data(), c.name.size());
        IncrementPointName(buffer, c.maxLen);
        EXPECT_EQ(std::string(buffer), c.next) << c.name;
    }
    IncrementPointName(nullptr, 12); // nothing happens
}

// ---- Saving and loading ----

class RecordFileOnDisk : public ::testing::Test {
protected:
    // Must be declared before path, whose initializer calls folder.Path(); members are initialized
    // in the order of their declaration.
    TempFolder folder;
    std::string path = (folder.Path() / "points.pt").string();
};

TEST_F(RecordFileOnDisk, WritesAndReadsTheGoldenFile) {
    CPointFile file;
    file.SetKind(DFK_POINTS_XYZ);
    ASSERT_EQ(file.AddRecord(Point("AB", "P", 1, 2, 3), -1), 0);
    // 56 is 4 header bytes plus one slot of 52. The end mark is written but not counted, so the
    // file on disk has 69 bytes.
    EXPECT_EQ(file.Save(path.c_str(), -1), 56);
    EXPECT_NE(file.ModifiedFlags(), 0); // nothing is on the disk before the commit
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(file.CloseFile(), 1);
    EXPECT_EQ(file.ModifiedFlags(), 0);
    EXPECT_EQ(Hex(ReadFile(path)), Hex(ParseHex(kGolden)));
    // 0 means that nothing was open, against 1 for a file closed with success.
    EXPECT_EQ(file.CloseFile(), 0);

    CPointFile loaded;
    EXPECT_EQ(loaded.Load(path.c_str(), true), 56);
    EXPECT_EQ(loaded.Kind(), 20);
    EXPECT_EQ(loaded.Version(), 116);
    EXPECT_EQ(loaded.ByteCount(), 56);
    EXPECT_EQ(Contents(loaded), Contents(file));
    // Load leaves its stream open until CloseFile, so that more data can be read after the slots.
    ASSERT_NE(loaded.InputStream(), nullptr);
    EXPECT_EQ(loaded.InputStream()->Position(), 56u); // a derived reader goes on at the end mark
    EXPECT_EQ(loaded.CloseFile(), 1);
    EXPECT_EQ(loaded.InputStream(), nullptr);
}

TEST(RecordFile, LoadsVersion61AndSavesItAs116) {
    CPointFile file;
    EXPECT_EQ(Load(file, ParseHex(kVersion61)), 56);
    EXPECT_EQ(file.Version(), 61);
    EXPECT_EQ(Contents(file), std::vector<std::string>{"AB/P/1.000000/2.000000/3.000000"});
    // Version -1 asks for the current format: the plain texts of version 61 come out scrambled and
    // the end mark is added, byte for byte the golden file.
    EXPECT_EQ(Hex(Saved(file)), Hex(ParseHex(kGolden)));
    EXPECT_EQ(file.Version(), 116);
    EXPECT_EQ(Contents(file), std::vector<std::string>{"AB/P/1.000000/2.000000/3.000000"});
}

TEST(RecordFile, WritesEmptyAndFixedSlotFiles) {
    CPointFile empty;
    Bytes image;
    // With no records the slots end straight after the header, at 4; the image still carries the
    // 13 bytes of the end mark.
    EXPECT_EQ(empty.SaveToMemory(&image, -1), 4);
    EXPECT_EQ(Hex(image), Hex(ParseHex("00 00 00 74 FFx13")));

    CPointFile known(10);
    for (const char* name : {"K1", "K2", "K3"})
        known.AddRecord(Point(name, "", 1, 2, 3), -1);
    image.clear();
    // Ten fixed slots end at 4 + 10 * 52 = 524, however few are filled, and the end mark brings
    // the image to 537 bytes.
    EXPECT_EQ(known.SaveToMemory(&image, -1), 524);
    ASSERT_EQ(image.size(), 537u);
    // Three records end at 4 + 3 * 52 = 160. The seven unused slots and the end mark are 0xFF
    // throughout.
    EXPECT_EQ(Bytes(image.begin() + 160, image.end()), Bytes(7 * 52 + 13, 0xFF));

    CPointFile reloaded(10);
    EXPECT_EQ(Load(reloaded, image), 524);
    EXPECT_EQ(Contents(reloaded), Contents(known));
}

TEST(RecordFile, MovesRecordsAfterAGapUp) {
    // ScrambleCoordinate works in place and returns its argument, so after the loop below a and b
    // hold stored forms, not readable records.
    COORDINATE a = Point("A", "", 1, 1, 1), b = Point("B", "", 2, 2, 2);
    Bytes withGap = ParseHex("00 00 00 74");
    for (const Bytes& slot : {BytesOf(*ScrambleCoordinate(&a, 116)), Bytes(52, 0xFF),
                              BytesOf(*ScrambleCoordinate(&b, 116))})
        withGap.insert(withGap.end(), slot.begin(), slot.end());

    CPointFile fixed(10);
    // The result is the end of the ten slots although the image has only 160 bytes: a fixed file
    // may stop early between slots. Both records are found because the empty slot is skipped, not
    // taken as the end.
    EXPECT_EQ(Load(fixed, withGap), 524);
    EXPECT_EQ(Contents(fixed), (std::vector<std::string>{"A//1.000000/1.000000/1.000000",
                                                         "B//2.000000/2.000000/2.000000"}));
    // A variable file ends at its first empty slot.
    CPointFile variable;
    EXPECT_EQ(Load(variable, withGap), 56);
    EXPECT_EQ(variable.GetRecordCount(), 1);
}

TEST(RecordFile, KeepsRecordsWhoseStoredNameStartsWith0xFF) {
    const std::string gbkEnd = "ABCDEFGHIJ\x81\x40"; // twelve bytes ending in the pair 81 40
    CPointFile file;
    // '@' is 0x40, and 0x40 XOR 0xBF is 0xFF. As the twelfth byte it comes first in the stored
    // form, where it looks like the start of an empty slot.
    file.AddRecord(Point("ABCDEFGHIJK@", "", 1, 0, 0), -1);
    file.AddRecord(Point(gbkEnd, "", 2, 0, 0), -1);
    file.AddRecord(Point("C", "", 3, 0, 0), -1);
    const Bytes image = Saved(file);
    // The three stored bytes are '@', 'K' and 'J': 0x40, 0x4B and 0x4A, each XORed with 0xBF.
    EXPECT_EQ(Hex(Bytes(image.begin() + 4, image.begin() + 7)), "FF F4 F5 ");
    // The second slot starts at 4 + 52 = 56; the pair 81 40 is stored as FF 3E.
    EXPECT_EQ(Hex(Bytes(image.begin() + 56, image.begin() + 58)), "FF 3E ");

    CPointFile loaded;
    EXPECT_EQ(Load(loaded, image), 4 + 3 * 52);
    EXPECT_EQ(Contents(loaded), Contents(file));
    COORDINATE second;
    ASSERT_EQ(loaded.GetRecord(&second, 1), 1);
    // Compares the raw twelve bytes, to show that the two-byte character at the end came back
    // whole.
    EXPECT_EQ(std::string(second.Name, 12), gbkEnd);
}

// A name that fills all 13 bytes would be read back as an empty slot when its stored form starts with
// 0xFF; it is written with a terminator so that it comes back.
TEST(RecordFile, WritesUnterminatedNamesSoThatTheyLoad) {
    COORDINATE point = Point("", "", 5, 0, 0);
    // Fills the name including its thirteenth byte, which Point would also allow but with no room
    // for a terminator. The Z gives way to that terminator on saving; Contents reads only twelve
    // bytes, so the rows still match.
    std::memcpy(point.Name, "ABCDEFGHIJK@Z", 13);
    CPointFile file;
    file.AddRecord(point, -1);
    file.AddRecord(Point("NEXT", "", 6, 0, 0), -1);
    CPointFile loaded;
    EXPECT_EQ(Load(loaded, Saved(file)), 4 + 2 * 52);
    EXPECT_EQ(Contents(loaded), Contents(file));
}

// What remains after the last whole slot decides the result. Three ordinary bytes are a damaged
// record and give -4, while seven 0xFF bytes pass as the start of an end mark and the load
// succeeds with 56. A header cut short also gives -4, but a file of no length, or of version 0,
// gives 0.
TEST(RecordFile, ReadsShortAndOddFilesAsSettled) {
    MessageRecorder messages;
    const Bytes golden = ParseHex(kGolden);
    const Bytes oneRecord(golden.begin(), golden.end() - 13);
    Bytes cutRecord = oneRecord;
    cutRecord.insert(cutRecord.end(), {0x41, 0x42, 0x43});
    Bytes endMarkPart = oneRecord;
    endMarkPart.insert(endMarkPart.end(), 7, 0xFF);
    const struct {
        const char* label;
        Bytes bytes;
        int variable; // result with any number of slots
        int fixed;    // result with 10 fixed slots
        int records;
    } cases[] = {
        {"zero length", {}, 0, 0, 0},
        {"header cut short", ParseHex("00 14 00"), -4, -4, 0},
        {"version 0", ParseHex("00 14 00 00") , 0, 0, 0},
        {"header only", ParseHex("00 14 00 74"), 4, 524, 0},
        {"slot cut short", cutRecord, -4, -4, 0},
        {"end mark cut short", endMarkPart, 56, 524, 1},
        {"negative header word", ParseHex("80 14 00 3D") , 4, 524, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CPointFile variable, fixed(10);
        EXPECT_EQ(Load(variable, c.bytes), c.variable);
        EXPECT_EQ(Load(fixed, c.bytes), c.fixed);
        if (c.variable >= 0) {
            EXPECT_EQ(variable.GetRecordCount(), c.records);
        } else {
            // A load that failed must not leave its stream open.
            EXPECT_EQ(variable.InputStream(), nullptr);
        }
    }
    CPointFile negative;
    // A first byte of 0x80 makes the header word negative. Its fields are then not used: the
    // version becomes 116, not the 61 in the last byte, and the kind 0, not 20.
    Load(negative, ParseHex("80 14 00 3D"));
    EXPECT_EQ(negative.Version(), 116);
    EXPECT_EQ(negative.Kind(), 0);
    // These results reach the caller as return values alone; no message is shown to the user.
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(RecordFileOnDisk, RefusesWhatItCannotRead) {
    CPointFile file;
    EXPECT_EQ(file.Load((folder.Path() / "missing.pt").c_str(), true), -1);
    EXPECT_EQ(file.Load(folder.Path().c_str(), true), -1); // a folder

    // Larger than any offset the format can give: refused before a byte is read.
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // Only the length is set, so the file needs no 2 GiB of data. 0x80000000 is one more than the
    // largest signed 32-bit offset.
    ASSERT_EQ(::ftruncate(fd, 0x80000000LL), 0);
    ::close(fd);
    EXPECT_EQ(file.Load(path.c_str(), true), -4);
}

TEST(RecordFile, JoinsFilesOfTwoVersions) {
    const Bytes second = [] {
        CPointFile file;
        file.AddRecord(Point("CD", "Q", 4, 5, 6), -1);
        return Saved(file);
    }();
    CPointFile file;
    EXPECT_EQ(Load(file, ParseHex(kVersion61)), 56);
    // The result counts the bytes of the file just read, not of the joined records, which would
    // end at 108.
    EXPECT_EQ(Load(file, second, false), 56);
    EXPECT_EQ(file.Version(), 116);
    const std::vector<std::string> both = {"AB/P/1.000000/2.000000/3.000000", "CD/Q/4.000000/5.000000/6.000000"};
    EXPECT_EQ(Contents(file), both);

    // The other way round: a version-61 file joins records held at 116.
    CPointFile other;
    Load(other, second);
    Load(other, ParseHex(kVersion61), false);
    // The version of the records held does not fall back to that of the file that joins them.
    EXPECT_EQ(other.Version(), 116);
    EXPECT_EQ(Contents(other), (std::vector<std::string>{both[1], both[0]}));

    // A damaged file joins nothing and leaves the first whole.
    Bytes damaged = second;
    // Keeps the header and 26 bytes, half of the only slot.
    damaged.resize(30);
    EXPECT_EQ(Load(file, damaged, false), -4);
    EXPECT_EQ(Contents(file), both);
    EXPECT_EQ(file.Version(), 116);
}

TEST_F(RecordFileOnDisk, KeepsTheOldFileWhenTheCommitFails) {
    CPointFile file;
    file.AddRecord(Point("OLD", "", 1, 1, 1), -1);
    ASSERT_EQ(file.Save(path.c_str(), -1), 56);
    ASSERT_EQ(file.CloseFile(), 1);
    const Bytes old = ReadFile(path);
    file.AddRecord(Point("NEW", "", 2, 2, 2), -1);
    // Taken before the failures, so that each round can show the records in memory unchanged.
    const auto contents = Contents(file);

    enum Failing { kWrite, kSync, kRename };
    // Each round replaces one call and leaves the others at their defaults, so the commit is
    // stopped at one known step.
    for (Failing failing : {kWrite, kSync, kRename}) {
        SCOPED_TRACE(failing);
        AtomicFileCalls calls;
        if (failing == kWrite)
            calls.write = [](int, const void*, std::size_t) -> ssize_t {
                errno = ENOSPC;
                return -1;
            };
        if (failing == kSync)
            calls.fsync = [](int) {
                errno = EIO;
                return -1;
            };
        if (failing == kRename)
            calls.rename = [](const char*, const char*) {
                errno = EXDEV;
                return -1;
            };
        const AtomicFileCalls previous = InstallAtomicFileCalls(calls);
        // A null path saves again to the path of the last Save. 108 is 4 + 2 * 52. That it
        // succeeds in each round also shows that a failed commit leaves nothing pending.
        EXPECT_EQ(file.Save(nullptr, -1), 108);
        EXPECT_EQ(file.CloseFile(), -9);
        // The previous calls go back before the checks, so a failure in one round cannot reach the
        // next.
        InstallAtomicFileCalls(previous);

        EXPECT_EQ(ReadFile(path), old);
        EXPECT_NE(file.ModifiedFlags(), 0);
        EXPECT_EQ(Contents(file), contents);
        int entries = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            ++entries;
        EXPECT_EQ(entries, 1); // no temporary file is left behind
    }
    EXPECT_EQ(file.Save(nullptr, -1), 108);
    EXPECT_EQ(file.CloseFile(), 1);
    EXPECT_EQ(file.ModifiedFlags(), 0);
    // 108 bytes up to the end of the slots and 13 for the end mark.
    EXPECT_EQ(ReadFile(path).size(), 121u);

    // Past the rename only the folder flush can fail: the new file is in place, so it is saved.
    file.AddRecord(Point("LAST", "", 3, 3, 3), -1);
    AtomicFileCalls folderFails;
    folderFails.syncDirectory = [](const char*) {
        errno = EIO;
        return -1;
    };
    const AtomicFileCalls previous = InstallAtomicFileCalls(folderFails);
    EXPECT_EQ(file.Save(nullptr, -1), 160);
    EXPECT_EQ(file.CloseFile(), 1);
    InstallAtomicFileCalls(previous);
    EXPECT_EQ(file.ModifiedFlags(), 0);
    EXPECT_EQ(ReadFile(path).size(), 173u);
}

// Close, Load and Save close a file that is still open: a pending save is committed then, and a
// failed commit stops them before they change anything.
TEST_F(RecordFileOnDisk, CommitsAPendingSaveWhenClosing) {
    CPointFile file;
    file.AddRecord(Point("A", "", 1, 0, 0), -1);
    file.Save(path.c_str(), -1);
    // Close commits the pending save and then empties the record list, which is why the next Save
    // covers record B alone and returns 56, not 108.
    EXPECT_EQ(file.Close(), 1);
    EXPECT_EQ(ReadFile(path).size(), 69u);

    file.AddRecord(Point("B", "", 2, 0, 0), -1);
    ASSERT_EQ(file.Save(path.c_str(), -1), 56);
    AtomicFileCalls failing;
    failing.rename = [](const char*, const char*) {
        errno = EACCES;
        return -1;
    };
    const AtomicFileCalls previous = InstallAtomicFileCalls(failing);
    // The commit inside Load fails before the file is read. Record A, which is on disk, must not
    // replace the unsaved B.
    EXPECT_EQ(file.Load(path.c_str(), true), -9);
    EXPECT_EQ(file.GetRecordCount(), 1);
    EXPECT_EQ(Contents(file), std::vector<std::string>{"B//2.000000/0.000000/0.000000"});
    // Nor does Close throw the unsaved records away.
    ASSERT_EQ(file.Save(path.c_str(), -1), 56);
    EXPECT_EQ(file.Close(), -9);
    InstallAtomicFileCalls(previous);
    EXPECT_EQ(file.GetRecordCount(), 1);
    EXPECT_NE(file.ModifiedFlags(), 0);
}

TEST_F(RecordFileOnDisk, WritesRecordsOnlyIntoAPendingSave) {
    CPointFile file;
    file.AddRecord(Point("AB", "P", 1, 2, 3), -1);
    file.SetKind(DFK_POINTS_XYZ);
    file.Save(path.c_str(), -1);
    file.CloseFile();
    const Bytes golden = ReadFile(path);

    CPointFile loaded;
    ASSERT_EQ(loaded.Load(path.c_str(), true), 56);
    // A file opened by Load is not a pending save, so the write is refused and the bytes on disk
    // stay the same.
    EXPECT_EQ(loaded.WriteRecord(Point("X", "", 0, 0, 0), -1), -1);
    EXPECT_EQ(loaded.Close(), 1);
    EXPECT_EQ(ReadFile(path), golden);

    // A derived writer appends after the slots, over the end mark, and the file ends with its record.
    CPointFile derived;
    derived.SetKind(DFK_MEASURED_SECTIONS);
    EXPECT_EQ(derived.Save(path.c_str(), -1), 4);
    // With no slots written, -1 places the record at offset 4, where the end mark began. Its 52
    // bytes cover all 13 of the mark, and none is added on closing: the file ends at 4 + 2 * 52 =
    // 108.
    EXPECT_EQ(derived.WriteRecord(Point("~M", "S1", 1000, 1000, 50), -1), 52);
    Bytes empty(52, 0xFF);
    COORDINATE emptyRecord;
    std::memcpy(&emptyRecord, empty.data(), 52);
    EXPECT_EQ(derived.WriteRecord(emptyRecord, -1), 52);
    EXPECT_EQ(derived.CloseFile(), 1);
    const Bytes written = ReadFile(path);
    ASSERT_EQ(written.size(), 4u + 104u);
    EXPECT_EQ(Bytes(written.begin() + 56, written.end()), empty); // an empty record stays unscrambled
    CPointFile reread;
    // The empty record ends the slots of a variable file, so the reader stops at 56 and finds one
    // record.
    EXPECT_EQ(reread.Load(path.c_str(), true), 56);
    EXPECT_EQ(Contents(reread), std::vector<std::string>{"~M/S1/1000.000000/1000.000000/50.000000"});
}

TEST(RecordFile, SavesVariableFilesWithoutGaps) {
    CPointFile file;
    file.AddRecord(Point("A", "", 1, 0, 0), 2); // slots 0 and 1 stay empty
    COORDINATE emptyRecord = Point("E", "", 0, 0, 0);
    // A thirteenth name byte of 0xFF makes this an empty record whatever else it holds. Saving
    // leaves it out; written in place, it would end the file before B.
    emptyRecord.Name[12] = static_cast<char>(0xFF);
    file.AddRecord(emptyRecord, -1);
    file.AddRecord(Point("B", "", 2, 0, 0), -1);
    CPointFile loaded;
    EXPECT_EQ(Load(loaded, Saved(file)), 4 + 2 * 52);
    EXPECT_EQ(Contents(loaded), (std::vector<std::string>{"A//1.000000/0.000000/0.000000",
                                                          "B//2.000000/0.000000/0.000000"}));

    // AddRecord takes a third record although there are two slots; it is the save that refuses.
    CPointFile full(2);
    for (int i = 0; i < 3; ++i)
        full.AddRecord(Point("K", "", i, 0, 0), -1);
    Bytes image;
    EXPECT_EQ(full.SaveToMemory(&image, -1), -1); // the third could not be read back
    EXPECT_EQ(full.Version(), 116);
}

TEST(RecordFile, KeepsItsRecordListInStep) {
    CPointFile file;
    EXPECT_EQ(file.AddRecord(Point("A", "", 1, 0, 0), -1), 0);
    // Index 0 inserts in front and moves A to index 1, the record that SetRecord then replaces
    // with C.
    EXPECT_EQ(file.AddRecord(Point("B", "", 2, 0, 0), 0), 0);
    EXPECT_EQ(file.ModifiedFlags(), 1);
    EXPECT_EQ(file.SetRecord(Point("C", "", 3, 0, 0), 1), 1);
    // The flag of the last change replaces the earlier one; the two together would give 3.
    EXPECT_EQ(file.ModifiedFlags(), 2);
    EXPECT_EQ(file.SetRecord(Point("D", "", 3, 0, 0), 2), 0); // never appends
    EXPECT_EQ(Contents(file), (std::vector<std::string>{"B//2.000000/0.000000/0.000000",
                                                        "C//3.000000/0.000000/0.000000"}));
    // Filled with junk, so the zero bytes checked below can only come from GetRecord, which clears
    // the record when the index is out of range.
    COORDINATE out = Point("junk", "junk", 9, 9, 9);
    EXPECT_EQ(file.GetRecord(&out, 2), 0);
    EXPECT_EQ(BytesOf(out), Bytes(52, 0));
    EXPECT_EQ(file.DeleteRecord(2), -1);
    EXPECT_EQ(file.DeleteRecord(0), 1);
    EXPECT_EQ(file.GetRecordCount(), 1);

    file.SetKind(7);
    file.SetSubKind(3);
    // No save is pending, so there is nothing to commit and the changed records are dropped. Kind
    // and sub-kind outlive Close, while the records, the byte count and the flags are reset.
    file.Close();
    EXPECT_EQ(file.GetRecordCount(), 0);
    EXPECT_EQ(file.Version(), 116);
    EXPECT_EQ(file.ByteCount(), -1);
    EXPECT_EQ(file.ModifiedFlags(), 0);
    EXPECT_EQ(file.Kind(), 7);
    EXPECT_EQ(file.SubKind(), 3);
}

} // namespace
