// The installer's parts on their own: the file digest against published values, the progress line,
// unpacking archives that are damaged or clash, and removing a folder without following links.

#include "updater/md5_checksum.h"
#include "updater/package_stage.h"
#include "updater/remove_folder.h"
#include "updater/update_progress.h"

#include "tests/support/atomic_file_calls.h"
#include "tests/support/temp_folder.h"
#include "tests/updater/test_zip.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace {

using namespace ondrava;
using namespace ondrava::test;

// A file that cannot be opened reads as the empty string, the same as an empty file, so the tests
// below compare with texts that are not empty.
std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// lstat reads a link's own mode, not its target's. A failed call leaves the zeroed struct, so a
// missing file gives 0 and cannot pass for 0700 or 0600. The mask drops the file type: 0100755
// becomes 0755.
unsigned ModeOf(const std::filesystem::path& path) {
    struct stat info {};
    ::lstat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// RFC 1321's test suite and the million "a" of the usual test vectors (many read blocks).
TEST(CMD5Checksum, PublishedDigestsAndUnreadableFiles) {
    TempFolder folder;
    const struct {
        const char* name;
        std::string content;
        // Upper-case hex, compared letter for letter with what GetMD5 returns.
        const char* digest;
    } rows[] = {
        {"empty", "", "D41D8CD98F00B204E9800998ECF8427E"},
        {"abc", "abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"alphabet", "abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"million a", std::string(1000000, 'a'), "7707D6AE4E027C70EEA2A935C2296F21"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CMD5Checksum::GetMD5(folder.WriteFile(row.name, row.content)), row.digest);
    }
    // Failure is the empty string, which cannot be confused with the digest of an empty file (32
    // digits, first row). A folder fails later than a missing file can: Linux lets it be opened
    // for reading, but the read itself fails.
    EXPECT_EQ(CMD5Checksum::GetMD5((folder.Path() / "missing").string()), "");
    EXPECT_EQ(CMD5Checksum::GetMD5(folder.Path().string()), "");
}

TEST(ProgressLine, SixtyFourBitCountsAndUnknownTotals) {
    const struct {
        const char* name;
        std::int64_t bytes, total;
        const char* text;
        // No value when the total is zero or negative. Otherwise the share is rounded down and
        // capped: 999 of 1000 is 99.9 and gives 99, 70000 of 51200 would be 136 and gives 100. The
        // last row rules out two shortcuts: multiplying INT64_MAX - 1 by 100 overflows 64 bits,
        // and as doubles both counts round to the same number, which would give 100 instead of 99.
        std::optional<int> percent;
    } rows[] = {
        {"unknown total", 20480, 0, "20480/0", std::nullopt},
        {"negative total", 20480, -1, "20480/-1", std::nullopt},
        {"two blocks of five", 20480, 51200, "20480/51200", 40},
        {"whole", 51200, 51200, "51200/51200", 100},
        {"half of 30 MB", 15000000, 30000000, "15000000/30000000", 50},
        {"all of 30 MB", 30000000, 30000000, "30000000/30000000", 100},
        {"past 2 GiB", 3000000000, 6000000000, "3000000000/6000000000", 50},
        {"more than announced", 70000, 51200, "70000/51200", 100},
        {"nothing yet", 0, 51200, "0/51200", 0},
        {"one short of the end", 999, 1000, "999/1000", 99},
        {"near the largest total", INT64_MAX - 1, INT64_MAX, "9223372036854775806/9223372036854775807", 99},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The text shows both numbers as they came, even where the percentage is capped or absent.
        EXPECT_EQ(ProgressBytesText(row.bytes, row.total), row.text);
        EXPECT_EQ(ProgressPercent(row.bytes, row.total), row.percent);
    }
}

TEST(StagePackage, UnpacksNamesInBothEncodingsWithTheirModes) {
    TempFolder folder;
    const std::string package = (folder.Path() / "p.zip").string();
    // No entry names the folder "bin", so it has to come from the backslash in the first name. The
    // last entry is stored without compression and without the UTF-8 flag; the files before it are
    // deflated, so both ways of storing data are read.
    WriteTestZip(package, {ZipFile("bin\\OndravaPc", "program", 0100755), ZipFolder("empty/"),
                           TestZipEntry{"说明.txt", "utf-8 name", 0100644, true},
                           TestZipEntry{"\xB5\xC0\xC2\xB7.txt", "gbk name", 0100644, false, false}});
    const std::filesystem::path out = folder.Path() / "out";
    ASSERT_EQ(StagePackage(package, out), StageResult::kStaged);
    EXPECT_EQ(FileBytes(out / "bin" / "OndravaPc"), "program");
    // Of the stored 0755 the owner's bits remain, and those for group and others are gone. In the
    // same way 0644 becomes 0600 below.
    EXPECT_EQ(ModeOf(out / "bin" / "OndravaPc"), 0700u);
    EXPECT_TRUE(std::filesystem::is_directory(out / "empty"));
    EXPECT_EQ(FileBytes(out / "说明.txt"), "utf-8 name");
    EXPECT_EQ(ModeOf(out / "说明.txt"), 0600u);
    // Without the flag the bytes B5 C0 C2 B7 are read as two GBK characters, B5C0 and C2B7, and
    // the file on disk gets their UTF-8 name.
    EXPECT_EQ(FileBytes(out / "道路.txt"), "gbk name");
}

// Every row leaves no extraction folder and nothing beside it.
TEST(StagePackage, RefusesDamagedAndClashingArchivesWhole) {
    // Five bytes stored under a declared size of six: the data ends one byte early.
    TestZipEntry shortData = ZipFile("short", "12345");
    shortData.declaredSize = 6;
    // Size and data agree here, so the CRC is all that gives this entry away.
    TestZipEntry badCrc = ZipFile("crc", "12345");
    badCrc.wrongCrc = true;
    TestZipEntry longData = ZipFile("long", "123456");
    longData.declaredSize = 5;
    // Where a sound entry comes first, a refusal at the second must also take back what the first
    // may have left. The clashes are between paths after both separators are made equal: "d/a" and
    // "d\a" are one file. In the fifo's mode 010644 the type is 010000, where a regular file has
    // 0100000. In the malformed name C3 announces a second byte from 80 to BF, but "(" is 28.
    const struct {
        const char* name;
        std::vector<TestZipEntry> entries;
    } rows[] = {
        {"short data", {ZipFile("a", "1"), shortData}},
        {"data past its size", {ZipFile("a", "1"), longData}},
        {"bad CRC", {ZipFile("a", "1"), badCrc}},
        {"a file twice", {ZipFile("a", "1"), ZipFile("a", "2")}},
        {"one name by both separators", {ZipFile("d/a", "1"), ZipFile("d\\a", "2")}},
        {"a file where a folder must be", {ZipFile("d", "1"), ZipFile("d/a", "2")}},
        {"a folder where a file is", {ZipFile("d", "1"), ZipFolder("d/")}},
        {"a fifo", {ZipFile("a", "1"), ZipFile("pipe", "", 010644)}},
        {"malformed UTF-8", {TestZipEntry{"\xC3(", "1", 0100644, true}}},
        {"a control character", {ZipFile("a\tb", "1")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh folder for each row, so that leftovers of one row cannot be counted in the next.
        TempFolder folder;
        const std::string package = (folder.Path() / "p.zip").string();
        WriteTestZip(package, row.entries);
        EXPECT_EQ(StagePackage(package, folder.Path() / "out"), StageResult::kDamaged);
        // The one entry is the package itself.
        EXPECT_EQ(EntriesIn(folder.Path()), 1);
    }
    TempFolder folder;
    // The text begins with the signature of a zip entry but has no central directory, so a look at
    // the first four bytes would not be enough to refuse it.
    EXPECT_EQ(StagePackage(folder.WriteFile("p.zip", "PK\x03\x04 not an archive"), folder.Path() / "out"),
              StageResult::kDamaged);
    EXPECT_EQ(StagePackage((folder.Path() / "missing.zip").string(), folder.Path() / "out"), StageResult::kDamaged);
    EXPECT_EQ(EntriesIn(folder.Path()), 1);
}

// The names f0, f1 and so on all differ, so the count is the bound under test and no entry clashes
// with another.
std::vector<TestZipEntry> OneByteEntries(std::size_t count) {
    std::vector<TestZipEntry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        TestZipEntry entry = ZipFile("f" + std::to_string(i), "x");
        entry.deflate = false;
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The declared size goes into the archive's headers while the data stays one byte, so a package
// claiming 2 GiB takes next to no disk space. With `bytes` 1 the entry is consistent.
TestZipEntry Declaring(std::string name, std::int64_t bytes) {
    TestZipEntry entry = ZipFile(std::move(name), "x");
    entry.declaredSize = bytes;
    return entry;
}

// Each bound of a package, exactly at it and one past it. One past, the package is refused before
// anything is written (no extraction folder appears, however big the package claims to be). At 2 GiB
// exactly the size passes and the short data is what refuses the package.
TEST(StagePackage, BoundsOnEntriesBytesAndFreeSpace) {
    // The shift is done in 64 bits because 2 << 30 is 2^31, one more than a 32-bit int holds.
    constexpr std::int64_t kTwoGiB = std::int64_t{2} << 30;
    StageOptions roomy;
    // With the largest possible free space, the space check cannot be what refuses a row.
    roomy.freeBytes = UINT64_MAX;
    StageOptions fiveFree;
    // "abc" and "de" need 3 + 2 = 5 bytes: five free are just enough, four are one short.
    fiveFree.freeBytes = 5;
    StageOptions fourFree;
    fourFree.freeBytes = 4;
    const struct {
        const char* name;
        std::vector<TestZipEntry> entries;
        StageOptions options;
        StageResult result;
    } rows[] = {
        {"10,000 entries", OneByteEntries(10000), roomy, StageResult::kStaged},
        {"10,001 entries", OneByteEntries(10001), roomy, StageResult::kTooLarge},
        {"2 GiB declared", {Declaring("big", kTwoGiB - 1), Declaring("one", 1)}, roomy, StageResult::kDamaged},
        {"2 GiB + 1 declared", {Declaring("big", kTwoGiB), Declaring("one", 1)}, roomy, StageResult::kTooLarge},
        {"as many bytes as are free", {ZipFile("a", "abc"), ZipFile("b", "de")}, fiveFree, StageResult::kStaged},
        {"one byte more than is free", {ZipFile("a", "abc"), ZipFile("b", "de")}, fourFree, StageResult::kNoSpace},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        const std::string package = (folder.Path() / "p.zip").string();
        WriteTestZip(package, row.entries);
        EXPECT_EQ(StagePackage(package, folder.Path() / "out", row.options), row.result);
        // A staged package leaves two entries, the archive and "out"; a refused one leaves the
        // archive alone.
        EXPECT_EQ(EntriesIn(folder.Path()), row.result == StageResult::kStaged ? 2 : 1);
        if (row.result == StageResult::kStaged)
            EXPECT_EQ(EntriesIn(folder.Path() / "out"), static_cast<int>(row.entries.size()));
    }
}

// Unpacking tells how far it got, within a file as well as from entry to entry.
TEST(StagePackage, ReportsItsProgressFromNothingToAll) {
    TempFolder folder;
    const std::string package = (folder.Path() / "p.zip").string();
    // The first file is large so that a report can fall inside it; the folder adds an entry but no
    // bytes.
    WriteTestZip(package, {ZipFile("a", std::string(200000, 'a')), ZipFolder("d/"), ZipFile("d/b", "12345")});
    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
    StageOptions options;
    options.progress = [&](std::uint64_t done, std::uint64_t total) { reports.emplace_back(done, total); };
    ASSERT_EQ(StagePackage(package, folder.Path() / "out", options), StageResult::kStaged);

    const std::uint64_t total = 200005 + 3; // the bytes, and one for each entry
    // An assertion, because front() and back() below need a vector that is not empty.
    ASSERT_GE(reports.size(), 4u);
    EXPECT_EQ(reports.front(), std::make_pair(std::uint64_t{0}, total));
    EXPECT_EQ(reports.back(), std::make_pair(total, total));
    bool insideTheBigFile = false;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        // The total is known from the first report on and does not change while the entries are
        // unpacked.
        EXPECT_EQ(reports[i].second, total);
        if (i > 0) EXPECT_GE(reports[i].first, reports[i - 1].first);
        // A count above 0 and below 200000 can come from the middle of "a", the first entry; once
        // "a" is done the count is at least 200000.
        insideTheBigFile = insideTheBigFile || (reports[i].first > 0 && reports[i].first < 200000);
    }
    EXPECT_TRUE(insideTheBigFile);
}

TEST(RemoveFolder, RemovesLinksButNotWhatTheyLeadTo) {
    TempFolder folder;
    const std::filesystem::path outside = folder.Path() / "outside";
    std::filesystem::create_directories(outside / "deep");
    folder.WriteFile("outside/deep/keep.txt", "keep");
    const std::filesystem::path doomed = folder.Path() / "doomed";
    std::filesystem::create_directories(doomed / "a" / "b");
    folder.WriteFile("doomed/a/b/file", "x");
    // One link to a folder, one to a file: following the first would empty "outside", following
    // the second would reach keep.txt.
    std::filesystem::create_directory_symlink(outside, doomed / "a" / "to-folder");
    std::filesystem::create_symlink(outside / "deep" / "keep.txt", doomed / "to-file");

    EXPECT_EQ(RemoveFolder(doomed), 1);
    // symlink_status does not follow links, so a link left behind with a missing target would
    // still count as existing.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(doomed)));
    EXPECT_EQ(FileBytes(outside / "deep" / "keep.txt"), "keep");

    // A link given as the folder goes as a link.
    std::filesystem::create_directory_symlink(outside, folder.Path() / "link");
    EXPECT_EQ(RemoveFolder(folder.Path() / "link"), 1);
    EXPECT_EQ(FileBytes(outside / "deep" / "keep.txt"), "keep");
    // A folder that does not exist gives the same 1 as a removed one: what counts is that nothing
    // is there afterwards.
    EXPECT_EQ(RemoveFolder(folder.Path() / "never-there"), 1);
}

} // namespace
