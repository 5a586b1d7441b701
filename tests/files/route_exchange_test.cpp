// The import/export steps around the exchange formats: names in paths and of imported routes, the
// duplicate check, the content boxes of each format, exports that fail at each step of the atomic
// write, reading a JSON file to import, and gathering a text folder.

#include "files/route_exchange.h"

#include "model/route.h"
#include "model/route_project.h"
#include "platform/atomic_file.h"
#include "platform/text_codec.h"
#include "tests/support/atomic_file_calls.h"
#include "tests/support/message_recorder.h"
#include "tests/support/processes.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;
namespace fs = std::filesystem;

using Format = RouteExchangeFormat;

// A file that cannot be opened reads as an empty string, so a comparison with expected text also
// fails when the file is missing. Binary mode keeps CR LF and odd bytes as they are on disk.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Calls whose `step` fails from its `nth` use on (1 = the first), with errno `error`.
AtomicFileCalls FailingFrom(AtomicWriteStep step, int nth, int error = EIO) {
    // The count is shared, so it outlives this function and goes on from the same value in
    // whichever copy of the lambdas runs.
    auto uses = std::make_shared<int>(0);
    auto failsNow = [uses, nth, error] {
        // With nth = 3 the count is 1 and then 2 for the first two uses, which go through; the
        // third and later ones fail.
        if (++*uses < nth) return false;
        errno = error;
        return true;
    };
    const AtomicFileCalls system = SystemAtomicFileCalls();
    AtomicFileCalls calls;
    // One member is replaced, the one for `step`; the others keep the value a default
    // AtomicFileCalls gives them.
    if (step == AtomicWriteStep::kCreate)
        calls.open = [=](const char* path, int flags, mode_t mode) {
            return failsNow() ? -1 : system.open(path, flags, mode);
        };
    if (step == AtomicWriteStep::kWrite)
        calls.write = [=](int fd, const void* data, std::size_t size) -> ssize_t {
            return failsNow() ? -1 : system.write(fd, data, size);
        };
    if (step == AtomicWriteStep::kRename)
        calls.rename = [=](const char* from, const char* to) {
            return failsNow() ? -1 : system.rename(from, to);
        };
    return calls;
}

// ---- Names ---------------------------------------------------------------------------------------

TEST(RouteExchangeNames, RouteNamesBecomeOnePathComponent) {
    const struct {
        const char* row;
        std::string gbkName;
        const char* fileName; // UTF-8
    } cases[] = {
        {"plain", "K1", "K1"},
        {"Chinese through GBK", Utf8ToGbk("淺灘"), "淺灘"},
        {"a parent folder", "../x", ".._x"},
        {"an absolute path", "/etc/passwd", "_etc_passwd"},
        {"control characters", "a\tb\nc\x7f", "a_b_c_"},
        {"a backslash is a name character here", "a\\b", "a\\b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // Each slash or control character becomes one underscore and the rest of the name stays,
        // so "../x" turns into ".._x" and can no longer climb to the parent. A backslash must pass
        // unchanged.
        EXPECT_EQ(RouteFileName(c.gbkName), c.fileName);
    }

    EXPECT_EQ(ExportTarget("/d/out", "../x", Format::kJson), "/d/out/.._x.json");
    // A chosen folder that already ends in a slash gets no second one; the root below is the same
    // case.
    EXPECT_EQ(ExportTarget("/d/out/", Utf8ToGbk("路线"), Format::kRoad2), "/d/out/路线.road2");
    // A text folder's target has no extension, and the slash inside the route name must not add a
    // level.
    EXPECT_EQ(ExportTarget("/", "R/1", Format::kTextFolder), "/R_1");
}

// Two steps are tested together: ImportedRouteName makes a GBK name from the path and the format,
// and ImportNameIsFree looks that name up in the project and reports a clash.
TEST(RouteExchangeNames, ImportedNamesAreCutThenChecked) {
    CRouteProject project;
    for (const char* name : {"Existing", "ExistingLong"})
        project.Routes().InsertAt(-1, new CRoute(name, &project));
    // Six characters of two GBK bytes each make 12 bytes, the same length as "ExistingLong", so
    // both fill the limit and longer file names can be cut down onto them.
    project.Routes().InsertAt(-1, new CRoute(Utf8ToGbk("一二三四五六").c_str(), &project));

    const struct {
        const char* row;
        const char* path;
        Format format;
        const char* name; // the route name as UTF-8
        bool taken;
    } cases[] = {
        {"a new JSON name", "/d/路线一.json", Format::kJson, "路线一", false},
        {"up to the first dot", "/d/a.b.road2", Format::kRoad2, "a", false},
        {"a folder keeps its dots", "/d/folder.v2/", Format::kTextFolder, "folder.v2", false},
        {"taken", "/d/Existing.json", Format::kJson, "Existing", true},
        {"taken once cut to 12 bytes", "/d/ExistingLongName.json", Format::kJson, "ExistingLong", true},
        {"cut on a whole character", "/d/一二三四五六七.json", Format::kJson, "一二三四五六", true},
        {"unmappable characters", "/d/x😀y.json", Format::kJson, "x?y", false},
        {"the scratch route", "/d/~Manual.json", Format::kJson, "~Manual", true},
        {"the scratch route's folder", "/d/~Manual", Format::kTextFolder, "~Manual", true},
        {"a longer name is no scratch route", "/d/~Manual2.json", Format::kJson, "~Manual2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        MessageRecorder messages;
        const std::string name = ImportedRouteName(c.path, c.format);
        EXPECT_EQ(GbkToUtf8(name), c.name);
        // The limit counts GBK bytes, not characters: seven Chinese characters would need 14, so
        // the name ends after the sixth, at 12.
        EXPECT_LE(name.size(), static_cast<std::size_t>(CRoute::kNameBytes));
        // The check sees the name after the cut, or a long file name could slip past and then
        // clash. The two "~Manual" rows are refused although this test inserts no route of that
        // name.
        EXPECT_EQ(ImportNameIsFree(project, name), !c.taken);
        EXPECT_EQ(messages.Texts(),
                  c.taken ? std::vector<std::string>{"路线已经存在。"} : std::vector<std::string>{});
    }
}

// ---- Content boxes --------------------------------------------------------------------------------

// Ticks of the five boxes, then which of the last four may change: "11100/0000".
std::string Boxes(const ExchangeContents& c) {
    // "10011/1111" reads: cross sections, bridges and tunnels ticked, side slopes and structures
    // not, and the four boxes after the slash open to change. Cross sections have no enabled flag,
    // hence five digits against four.
    std::string out;
    for (bool b : {c.crossSections, c.sideSlopes, c.structures, c.bridges, c.tunnels})
        out += b ? '1' : '0';
    out += '/';
    for (bool b : {c.sideSlopesEnabled, c.structuresEnabled, c.bridgesEnabled, c.tunnelsEnabled})
        out += b ? '1' : '0';
    return out;
}

TEST(RouteExchangeContents, EachFormatTicksWhatItCarries) {
    const ExchangeContents all;
    ExchangeContents noSections;
    noSections.crossSections = false;
    // Going through the text folder loses ticks: 11111 becomes 10000, and back in JSON 10011.
    // Bridges and tunnels are ticked again, while side slopes and structures stay cleared until
    // the user ticks them.
    const ExchangeContents afterTextFolder = ContentsForFormat(Format::kTextFolder, all);
    const struct {
        const char* row;
        Format format;
        ExchangeContents before;
        const char* after;
    } cases[] = {
        {"own format", Format::kJson, all, "11111/1111"},
        {".road2 keeps slopes and structures ticked, but fixed", Format::kRoad2, all, "11100/0000"},
        {"text folder", Format::kTextFolder, all, "10000/0000"},
        {"back to the own format", Format::kJson, afterTextFolder, "10011/1111"},
        {"the cross sections are the user's", Format::kRoad2, noSections, "01100/0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // The result depends on the ticks before as well as on the format: with cross sections
        // cleared, .road2 gives 01100 and not 11100.
        EXPECT_EQ(Boxes(ContentsForFormat(c.format, c.before)), c.after);
    }
}

// ---- JSON export -----------------------------------------------------------------------------------

class JsonExport : public ::testing::Test {
protected:
    TempFolder folder;
    // Must stay below `folder`: members are initialised in the order of their declaration, and
    // this one asks the folder for its path.
    std::string target = (folder.Path() / "R1.json").string();
    MessageRecorder messages;
};

TEST_F(JsonExport, WritesCrLfAndReportsThePath) {
    // The input mixes both line ends. The bare LF gains a CR, and the CR LF already there must not
    // grow into CR CR LF.
    EXPECT_TRUE(WriteJsonExport(target, "{\n    \"Name\": \"淺灘\"\r\n}"));
    EXPECT_EQ(ReadFile(target), "{\r\n    \"Name\": \"淺灘\"\r\n}");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"路线数据导出成功.\n" + target});
    EXPECT_EQ(messages.Messages()[0].type, MB_OK | MB_ICONINFORMATION);
}

TEST_F(JsonExport, AFailureKeepsTheOldFileByteForByte) {
    // The last byte, FF, is not valid UTF-8, so a file that was rewritten through a text
    // conversion would no longer compare equal.
    const std::string old = "{\r\n    \"Version\": 1\r\n}\xff";
    folder.WriteFile("R1.json", old);
    const struct {
        const char* row;
        AtomicFileCalls calls;
        std::string json;
    } cases[] = {
        {"create", FailingFrom(AtomicWriteStep::kCreate, 1, EACCES), "{}"},
        {"write", FailingFrom(AtomicWriteStep::kWrite, 1, ENOSPC), "{}"},
        {"rename", FailingFrom(AtomicWriteStep::kRename, 1, EXDEV), "{}"},
        {"nothing the writer could write", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        // This inner recorder takes the messages of its own row, so each row must show exactly
        // one, whatever the rows before it reported.
        MessageRecorder recorder;
        // The replaced calls stay in force to the end of the pass. ReadFile below is not affected,
        // because it reads through an ifstream.
        ScopedAtomicFileCalls failing(c.calls);
        // The last row replaces no call: an empty JSON text is itself a failure, with the same
        // message, and must not empty the old file.
        EXPECT_FALSE(WriteJsonExport(target, c.json));
        EXPECT_EQ(recorder.Texts(), std::vector<std::string>{"不能建立文件"});
        EXPECT_EQ(ReadFile(target), old);
        EXPECT_EQ(EntriesIn(folder.Path()), 1); // no temporary left behind
    }
}

TEST_F(JsonExport, AnExistingFileIsOverwrittenOnlyOnYes) {
    // With no file at the target there is nothing to ask, so the answer is yes without a message.
    EXPECT_TRUE(ConfirmOverwrite(target));
    EXPECT_TRUE(messages.Texts().empty());

    folder.WriteFile("R1.json", "old");
    // The answer has to be set before the call that asks, since ConfirmOverwrite returns according
    // to it.
    messages.Answer(IDNO);
    EXPECT_FALSE(ConfirmOverwrite(target));
    messages.Answer(IDYES);
    EXPECT_TRUE(ConfirmOverwrite(target));
    const std::vector<MessageRequest> asked = messages.Messages();
    // Two questions, one for each call made after the file existed. The ASSERT stops the test
    // here, before `asked[0]` could be read from an empty list.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].text, "文件已存在， 是否覆盖?\n" + target);
    EXPECT_EQ(asked[0].type, MB_YESNO | MB_ICONQUESTION);
}

TEST(JsonImport, TheFileArrivesAsUtf8) {
    TempFolder folder;
    const std::string json = "{\"Name\": \"淺灘\"}"; // 淺 is 9C 5C in GBK: its trail byte is a backslash
    const struct {
        const char* row;
        std::string bytes;
    } cases[] = {
        {"UTF-8", json},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + json},
        {"GBK, converted whole", Utf8ToGbk(json)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        MessageRecorder messages;
        // All three encodings must give the same text, without the byte-order mark. GBK has to be
        // converted before any JSON parsing, or the 5C inside 淺 would be taken for the start of an
        // escape.
        EXPECT_EQ(ReadJsonImportText(folder.WriteFile("R1.json", c.bytes)), json);
        EXPECT_TRUE(messages.Texts().empty());
    }
    // Three ways to have nothing to read: a file of no bytes, a path that does not exist, and a
    // folder in place of a file. The user gets the same message for each.
    for (const std::string& path : {folder.WriteFile("empty.json", ""),
                                    (folder.Path() / "missing.json").string(), folder.Path().string()}) {
        SCOPED_TRACE(path);
        MessageRecorder messages;
        EXPECT_EQ(ReadJsonImportText(path), std::nullopt);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"文件格式错误."});
    }
}

// ---- Text folder -----------------------------------------------------------------------------------

class TextFolderExport : public ::testing::Test {
protected:
    MessageRecorder quiet; // the messages of the steps a test does not look at
    TempFolder folder;
    // Just a path: the export makes the folder itself and refuses one that is already there.
    std::string target = (folder.Path() / "R1").string();
    // GBK, LF line ends; the plates' file is absent.
    TextFolderTexts texts = {Utf8ToGbk("K,1,0,0.000\n"),
                             Utf8ToGbk("0,路线,,1.00000,2.00000,3.00000,\n"),
                             std::string("1000.00000,1100.00000\n"),
                             std::string("0.00000,0.00000,0.00000\n"),
                             std::string("  0.000,100.00000\n"),
                             std::nullopt};
};

TEST_F(TextFolderExport, WritesEachPresentTextAndReadsThemBack) {
    MessageRecorder messages;
    ASSERT_TRUE(WriteTextFolderExport(target, texts));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"路线数据导出成功.\n" + target});
    // Six texts, of which the last is absent, make five files.
    EXPECT_EQ(EntriesIn(target), 5);
    EXPECT_EQ(ReadFile(fs::path(target) / "控制点.txt"), *texts[1]); // GBK bytes as they are
    EXPECT_FALSE(fs::exists(fs::path(target) / "板块超高加宽参数.txt"));

    // Each file has a fixed index in the array, and a missing file reads back as no value rather
    // than as an empty text, so the whole arrays can be compared.
    const std::optional<TextFolderTexts> read = ReadTextFolderFiles(target);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, texts);
}

TEST_F(TextFolderExport, AFolderThatExistsIsRefused) {
    ASSERT_TRUE(WriteTextFolderExport(target, texts));
    TextFolderTexts other;
    // Fills the plates' entry too, so a wrongly accepted export would show twice below: as a sixth
    // file, and as changed text in the first.
    other.fill(std::string("other\n"));
    // A second export of the route, and routes whose names would name the chosen folder or its parent.
    const fs::path chosen = folder.Path();
    for (const char* route : {"R1", "..", ".", ""}) {
        SCOPED_TRACE(route);
        const std::string into = ExportTarget(chosen.string(), route, Format::kTextFolder);
        MessageRecorder messages;
        EXPECT_FALSE(WriteTextFolderExport(into, other));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"文件夹已存在,请重新选择.\n" + into});
    }
    EXPECT_EQ(ReadFile(fs::path(target) / "线路参数.txt"), *texts[0]);
    EXPECT_EQ(EntriesIn(target), 5);
    EXPECT_EQ(EntriesIn(folder.Path()), 1);
}

TEST_F(TextFolderExport, AFailureRemovesWhatTheExportMade) {
    // The third write and the fifth rename fail when earlier files are already complete, so the
    // export has to remove those as well as the one it was working on.
    const struct {
        const char* row;
        AtomicFileCalls calls;
    } cases[] = {
        {"create of the first file", FailingFrom(AtomicWriteStep::kCreate, 1, EACCES)},
        {"write of the third file", FailingFrom(AtomicWriteStep::kWrite, 3, ENOSPC)},
        {"rename of the last file", FailingFrom(AtomicWriteStep::kRename, 5, EIO)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        MessageRecorder messages;
        ScopedAtomicFileCalls failing(c.calls);
        EXPECT_FALSE(WriteTextFolderExport(target, texts));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"不能建立文件"});
        // Also what the next row needs: a folder left here would be refused as existing, and that
        // row would never reach its own failing step.
        EXPECT_FALSE(fs::exists(target));
    }

    // A folder that cannot be made at all.
    MessageRecorder messages;
    // The parent "missing" does not exist and is not created on the way, as the count of 0 below
    // shows. That count also covers temporaries left by the rows above.
    EXPECT_FALSE(WriteTextFolderExport((folder.Path() / "missing" / "R1").string(), texts));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"不能建立文件"});
    EXPECT_EQ(EntriesIn(folder.Path()), 0);
}

// An export killed half-way (3 of 20 in a try left a partial folder that refused every later export
// of the route) leaves nothing under the route's name: the next export goes through and removes what
// the killed one left under its temporary name.
TEST_F(TextFolderExport, AnExportKilledHalfWayLeavesNothingInTheWay) {
    // The export runs in a child process so that it can die in the middle while the test lives on
    // to look at the disk.
    const int status = RunInChild([this] {
        auto writes = std::make_shared<int>(0);
        const AtomicFileCalls system = SystemAtomicFileCalls();
        InstallAtomicFileCalls({.write = [=](int fd, const void* data, std::size_t size) -> ssize_t {
            // _exit ends the process without running destructors or exit handlers, so the export
            // gets no chance to tidy up, just as when it is killed.
            if (++*writes == 3) ::_exit(9); // killed while the third file is written
            return system.write(fd, data, size);
        }});
        WriteTextFolderExport(target, texts);
    });
    // Status 9 proves that the child died at the third write. Had it finished or failed in another
    // way, the checks below would be about a different situation.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
    EXPECT_FALSE(fs::exists(target));
    ASSERT_EQ(EntriesIn(folder.Path()), 1) << "the killed export's temporary folder";

    MessageRecorder messages;
    ASSERT_TRUE(WriteTextFolderExport(target, texts));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"路线数据导出成功.\n" + target});
    // Still one entry, but now it is R1 itself: the temporary folder of the killed export has
    // gone.
    EXPECT_EQ(EntriesIn(folder.Path()), 1);
    EXPECT_EQ(EntriesIn(target), 5);
    EXPECT_EQ(ReadTextFolderFiles(target), texts);
}

TEST(TextFolderImport, AFolderWithNothingReadableIsRefused) {
    TempFolder folder;
    {
        MessageRecorder messages;
        EXPECT_FALSE(ReadTextFolderFiles(folder.Path().string()).has_value());
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"文件格式错误."});
    }
    // Empty files and other files read as nothing.
    folder.WriteFile("线路参数.txt", "");
    folder.WriteFile("route.json", "{}");
    {
        MessageRecorder messages;
        EXPECT_FALSE(ReadTextFolderFiles(folder.Path().string()).has_value());
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"文件格式错误."});
    }
    // One readable file is enough; a UTF-8 file arrives as GBK.
    folder.WriteFile("竖曲线参数.txt", "  0.000,100.00000,变坡\n");
    MessageRecorder messages;
    // The path may end in a slash, as a folder picked by the user can.
    const std::optional<TextFolderTexts> read = ReadTextFolderFiles(folder.Path().string() + "/");
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(messages.Texts().empty());
    TextFolderTexts expected;
    // Index 4 belongs to 竖曲线参数.txt; the others stay without a value, the empty 线路参数.txt included.
    // The two Chinese characters matter, because plain digits are the same bytes in UTF-8 and GBK
    // and would not show the conversion.
    expected[4] = Utf8ToGbk("  0.000,100.00000,变坡\n");
    EXPECT_EQ(*read, expected);
}

} // namespace
