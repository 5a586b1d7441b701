// Copying a file onto a drive-type calculator: the checks before the copy, the worker's blocks and
// reports, and copies that fail on the way (nothing half-written may stay on the calculator).

#include "calclink/calculator_drive.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "platform/atomic_file.h"
#include "platform/text_codec.h"
#include "tests/calclink/simulated_drives.h"
#include "tests/support/atomic_file_calls.h"
#include "tests/support/message_recorder.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace ondrava;
using namespace ondrava::test;

using Report = std::pair<int, std::int64_t>;

// Collects progress reports in the order they arrive. They come from the copy's worker while the
// test runs on, so the sink and Reports lock the same mutex. The sink keeps a pointer to this
// object, so the recorder must outlive the copy.
class ReportRecorder {
public:
    CalcProgressSink Sink() {
        return [this](int code, std::int64_t value) {
            std::lock_guard lock(mutex_);
            reports_.emplace_back(code, value);
        };
    }
    // Returns a copy made under the lock, so a later report cannot change what the caller is
    // comparing.
    std::vector<Report> Reports() {
        std::lock_guard lock(mutex_);
        return reports_;
    }

private:
    std::mutex mutex_;
    std::vector<Report> reports_;
};

// Byte i is (i * 7 + i / 256) mod 256. The first term alone repeats after 256 bytes; the second
// shifts the next stretch by one, so byte 0 is 0 and byte 256 is 1 (1792 + 1 = 1793, mod 256 = 1).
// Blocks swapped or written twice therefore show up in the comparison.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return bytes;
}

// A file that does not open gives nullopt, while an empty file gives an empty string. The
// difference matters here: a failed copy has to remove the file, not leave it with no bytes.
std::optional<std::string> Contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Which file call fails, and on which of its calls (1 = the first).
enum class Failing { kNone, kWrite, kFsync, kSyncDirectory };

// The defaults describe a copy of 8,192 bytes that succeeds, so a case names just the fields in
// which it differs.
struct CopyCase {
    const char* name;
    std::size_t size = 8192;
    std::string folder = "ROAD"; // GBK
    std::string calculatorName = "DESIGN.rod"; // GBK
    std::uint64_t freeBytes = 1u << 20;
    std::optional<std::string> existing = {}; // a file of that name already on the calculator
    bool force = false;
    int answer = 0; // to the overwrite question
    Failing failing = Failing::kNone;
    int failingCall = 1;
    // Expected.
    int started = 1;
    // Pairs of code and value. Code 2 carries progress and comes before the block is written, 4
    // ends a good copy, 3 with -1 a failed one. For three blocks the progress is 0, 33 and 66
    // percent plus one: 1, 34, 67.
    std::vector<Report> reports = {{2, 1}, {2, 34}, {2, 67}, {4, 1}};
    std::vector<std::string> messages = {}; // "<dest>" stands for the destination path
    bool copied = true;
};

// The calculator is mounted on a folder with a blank in its name, "ROAD" made on it.
void CheckCopy(const CopyCase& c) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::filesystem::path mount = folder.Path() / "CASIO FX";
    std::filesystem::create_directories(mount / "ROAD");
    SimulatedDrives drives(folder.Path());
    FakeBlockDevice calculator{"sdb", "8:16"};
    calculator.vendor = "CASIO   \n";
    calculator.model = "ColorGraph      \n";
    drives.Add(calculator);
    drives.Mount("8:16", mount.string());
    drives.SetFreeBytes(c.freeBytes);
    drives.Install();

    const std::string source = folder.WriteFile("design.rod", Pattern(c.size));
    std::filesystem::path destination = mount;
    // The case holds GBK names, but the mounted folder has UTF-8 ones, so the expected path is
    // converted. An empty folder adds no path component and leaves the file at the drive's top.
    if (!c.folder.empty()) destination /= GbkToUtf8(c.folder);
    destination /= GbkToUtf8(c.calculatorName);
    // Written through a stream before the failing calls are set up, so this file does not count as
    // one of the copy's writes.
    if (c.existing) std::ofstream(destination, std::ios::binary) << *c.existing;

    int calls = 0;
    // The counter moves just for the kind of call that is to fail, because && stops at the first
    // false operand. With kWrite and failingCall 2, the first write passes, the second fails and a
    // third would pass again.
    auto failOn = [&calls, &c](Failing which) {
        return c.failing == which && ++calls == c.failingCall;
    };
    AtomicFileCalls failures;
    failures.write = [&](int fd, const void* data, std::size_t size) -> ssize_t {
        // The comma operator sets errno first and then yields -1, which is how a failing system
        // call reports itself.
        if (failOn(Failing::kWrite)) return errno = ENOSPC, -1;
        return ::write(fd, data, size);
    };
    failures.fsync = [&](int fd) { return failOn(Failing::kFsync) ? (errno = EIO, -1) : ::fsync(fd); };
    failures.syncDirectory = [&](const char* path) {
        return failOn(Failing::kSyncDirectory) ? (errno = EIO, -1) : SystemAtomicFileCalls().syncDirectory(path);
    };
    // Declared after the counter and the lambdas that refer to it, so it is destroyed before them.
    // It stays in force through the join below, since the worker makes its file calls until then.
    ScopedAtomicFileCalls scoped(failures);

    MessageRecorder recorder;
    // Zero means that the case expects no question, so no answer is prepared.
    if (c.answer) recorder.Answer(c.answer);
    ReportRecorder reports;
    EXPECT_EQ(CopyToCalculatorDrive(source, c.folder, c.calculatorName, reports.Sink(), c.force), c.started);
    std::vector<std::string> texts = recorder.Texts();
    // The join has to come before the reports and the file are examined, because the worker may
    // still be busy with both. A text it returns goes after those already recorded, and the order
    // is compared.
    if (const std::string left = JoinCalculatorDriveCopy(); !left.empty()) texts.push_back(left);

    std::vector<std::string> expected;
    // Taken by value, because the placeholder is replaced in the copy while the case stays const.
    // The destination lies in a temporary folder, so its path is known at run time only.
    for (std::string message : c.messages) {
        if (const auto at = message.find("<dest>"); at != std::string::npos)
            message.replace(at, 6, "<" + destination.string() + ">");
        expected.push_back(message);
    }
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(reports.Reports(), c.reports);
    // A copy that was started and failed has removed what it wrote, an old file included: the copy is
    // made in place.
    const std::optional<std::string> left = c.copied ? Pattern(c.size) : c.started ? std::nullopt : c.existing;
    // A finished copy leaves the pattern, a started and failed one leaves no file, and one refused
    // beforehand leaves the old file, if there was one.
    EXPECT_EQ(Contents(destination), left);
    // Nothing else lands on the calculator.
    int files = 0;
    // Folders add 0, so the ROAD folder does not disturb the count, while a leftover temporary
    // file would raise it.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(mount)) files += entry.is_regular_file();
    EXPECT_EQ(files, left ? 1 : 0);
}

TEST(CalculatorDrive, CopiesCheckedBlocksAndLeavesNothingHalfWritten) {
    // The name has 9 + 4 = 13 bytes, one more than the 12 of eight characters, a dot and a
    // three-letter extension. The limit is counted in GBK: the Chinese name below has 4 * 2 + 4 =
    // 12 bytes there, though 16 in UTF-8.
    const std::string tooLong = "目标文件名太长: ABCDEFGHI.g3a\n计算器只允许8个字符的文件名";
    const std::string failed = "不能建立目标文件<dest> ";
    // The room cases stand on both sides of one limit: the file plus 1,024 bytes. For 8,192 bytes,
    // 9,216 free bytes are enough and 9,215 are not.
    const CopyCase cases[] = {
        {.name = "8,192 bytes: three blocks, the last one empty"},
        {.name = "2,500 bytes: one block", .size = 2500, .reports = {{2, 1}, {4, 1}}},
        {.name = "a name of 12 bytes", .calculatorName = "ABCDEFGH.g3a"},
        {.name = "a name of 13 bytes", .calculatorName = "ABCDEFGHI.g3a", .started = 0, .reports = {},
         .messages = {tooLong}, .copied = false},
        {.name = "a name of 12 GBK bytes, longer in UTF-8", .calculatorName = Utf8ToGbk("测量数据.rod")},
        {.name = "a name with a blank", .calculatorName = "MY ROAD.rod", .started = 0, .reports = {},
         .messages = {"MY ROAD.rod\n文件名不能包含有空格，请改名。"}, .copied = false},
        {.name = "at the drive's top", .folder = ""},
        {.name = "an empty file", .size = 0, .started = 0, .reports = {},
         .messages = {"文件 DESIGN.rod 长度为0"}, .copied = false},
        {.name = "just enough room", .freeBytes = 8192 + 1024},
        {.name = "one byte too little room", .freeBytes = 8192 + 1023, .started = 0, .reports = {},
         .messages = {"计算器空间不足，请删除部分文件并优化存储内存。"}, .copied = false},
        {.name = "no room at all", .freeBytes = 0, .started = 0, .reports = {},
         .messages = {"计算器空间不足，请删除部分文件并优化存储内存。"}, .copied = false},
        {.name = "the first write fails", .failing = Failing::kWrite, .reports = {{2, 1}, {3, -1}},
         .messages = {failed}, .copied = false},
        {.name = "the calculator fills up at the second block", .failing = Failing::kWrite, .failingCall = 2,
         .reports = {{2, 1}, {2, 34}, {3, -1}}, .messages = {failed}, .copied = false},
        {.name = "the file cannot be flushed", .failing = Failing::kFsync,
         .reports = {{2, 1}, {2, 34}, {2, 67}, {3, -1}}, .messages = {failed}, .copied = false},
        {.name = "the folder cannot be flushed", .failing = Failing::kSyncDirectory,
         .reports = {{2, 1}, {2, 34}, {2, 67}, {3, -1}}, .messages = {failed}, .copied = false},
        {.name = "a folder the calculator does not have", .folder = "PROG", .reports = {{3, -1}},
         .messages = {failed}, .copied = false},
        {.name = "over a file, declined", .existing = "old", .answer = IDNO, .started = 0, .reports = {},
         .messages = {"目标文件已存在， 是否覆盖？"}, .copied = false},
        {.name = "over a file, agreed", .existing = "old", .answer = IDYES, .messages = {"目标文件已存在， 是否覆盖？"}},
        {.name = "over a file, forced", .existing = "old", .force = true},
        {.name = "a failed write over a file removes it too", .existing = "old", .force = true,
         .failing = Failing::kWrite, .reports = {{2, 1}, {3, -1}}, .messages = {failed}, .copied = false},
    };
    for (const CopyCase& c : cases) CheckCopy(c);
}

TEST(CalculatorDrive, RefusesWhatItCannotStart) {
    TempFolder folder;
    SimulatedDrives drives(folder.Path());
    drives.Install();
    const std::string source = folder.WriteFile("design.rod", "data");
    const std::string missing = (folder.Path() / "gone.rod").string();
    const struct {
        const char* name;
        bool calculator;
        std::string path;
        std::string message;
    } cases[] = {
        {"no calculator", false, source, "不能与计算器连接。\n请断开再重新连接计算器。"},
        {"no source path", true, "", "请指定源文件名。"},
        {"a source that does not open", true, missing, "不能打开源文件.\n" + missing},
        {"a folder as the source", true, folder.Path().string(), "不能打开源文件.\n" + folder.Path().string()},
    };
    // The drives are shared by the cases, and the first one needs them without a calculator. The
    // flag lets the first later case add it, and keeps the others from adding sdb a second time.
    bool added = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.calculator && !added) {
            FakeBlockDevice calculator{"sdb", "8:16"};
            calculator.vendor = "CASIO\n";
            calculator.model = "Calculator\n";
            drives.Add(calculator);
            drives.Mount("8:16", folder.Path().string());
            added = true;
        }
        MessageRecorder recorder;
        ReportRecorder reports;
        EXPECT_EQ(CopyToCalculatorDrive(c.path, "", "A.rod", reports.Sink(), false), 0);
        EXPECT_EQ(recorder.Texts(), std::vector<std::string>{c.message});
        // No worker was started, so the join has no text to hand over and no progress was
        // reported.
        EXPECT_EQ(JoinCalculatorDriveCopy(), "");
        EXPECT_TRUE(reports.Reports().empty());
    }
}

} // namespace
