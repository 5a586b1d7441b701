// File send and receive against the simulated calculator: what arrives on each side byte for byte,
// the progress and end reports, every refusal and failure with its message, the local file kept
// whole whatever goes wrong, cancelling mid-transfer, and one round of each over a real socket.

#include "calclink/calc_descriptor_transport.h"
#include "calclink/calc_link.h"
#include "calclink/calc_transfer.h"
#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/calclink/sim_calculator.h"
#include "tests/support/atomic_file_calls.h"
#include "tests/support/message_recorder.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace ondrava;
using namespace ondrava::test;

using Report = std::pair<int, std::int64_t>;

// Shared by both halves of a send. When the starting step fails, the text turns up among the
// messages shown; when the worker fails, it turns up in the end's message and nothing is shown.
constexpr char kTransferError[] = "传输错误";
constexpr char kNoData[] = "不能收到数据。";

// `count` bytes running through all 256 values.
CalcBytes AllValues(std::size_t count) {
    CalcBytes bytes(count);
    // Since 7 is odd, i * 7 takes each byte value once in every 256 steps, and i / 256 shifts each
    // following run by one. Blocks of 1024 therefore differ: the first starts with 0 and the
    // second with 7168 % 256 + 4 = 4, so blocks that were swapped or repeated would show in a
    // comparison.
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + i / 256);
    return bytes;
}

// Bytes that escaping has most to do with: control bytes and backslashes, among some others.
CalcBytes ControlBytesAndBackslashes(std::size_t count) {
    CalcBytes bytes(count);
    // The first six bytes are 0x5C, 1, 2, 0x5C, 4, 5. At least a third are backslashes, and
    // because 3 and 32 have no common factor the middle case reaches all 32 control values within
    // 96 bytes.
    for (std::size_t i = 0; i < count; ++i) bytes[i] = i % 3 == 0 ? 0x5C : i % 3 == 1 ? i % 32 : i % 251;
    return bytes;
}

// Built from the iterator range, so zero bytes stay in the text instead of ending it.
std::string AsText(const CalcBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string ReadFile(const std::filesystem::path& path) {
    // Binary mode keeps line ends as they are. A file that cannot be opened reads as an empty
    // string, so a test that expects an empty file has to check separately that it exists.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The data packets the program sent, in order.
std::vector<CalcBytes> DataPackets(const SimCalculator& calc) {
    std::vector<CalcBytes> data;
    for (const CalcBytes& packet : calc.Received()) {
        // Reads the type byte without a length check, so it relies on recorded packets not being
        // empty. A block that is sent again is listed again, which lets tests count sends and not
        // just blocks.
        if (packet[0] == kCalcData) data.push_back(packet);
    }
    return data;
}

bool Sent(const SimCalculator& calc, unsigned char type, std::string_view subtype) {
    for (const CalcBytes& packet : calc.Received()) {
        const auto view = ViewCalcPacket(packet);
        // Packets that do not parse give no view and are passed over. The search covers everything
        // the calculator has received since it was made, not just the latest transfer.
        if (view && view->Is(type, subtype)) return true;
    }
    return false;
}

// One transfer run to its end: the starting step's result, the worker's reports and end, the
// messages shown; `onProgress` runs on the worker for each progress report.
struct Outcome {
    int started = 0;
    std::vector<std::int64_t> progress;
    std::vector<Report> ends;  // reports other than progress
    std::size_t packetsAtEnd = 0; // what the calculator had received when the end was reported
    // Copied from the transfer after the join. For failures on the worker its message is the one
    // place where the text is found.
    CalcTransferEnd end;
    std::vector<std::string> messages;
};

// Runs transfers one at a time and gathers what each produced. While a transfer runs, the worker
// writes the reports into run_; the test's thread reads them after the join in Finish, which is
// why run_ needs no lock. The simulated calculator is held by reference and must outlive the
// runner.
class Runner {
public:
    explicit Runner(SimCalculator& calc, std::function<void(CalcTransfer&, std::int64_t)> onProgress = {})
        : calc_(calc), onProgress_(std::move(onProgress)),
          transfer_([this](int code, std::int64_t value) { OnReport(code, value); }) {}

    // Script the answers to the questions, in order.
    MessageRecorder& Messages() { return recorder_; }

    Outcome Send(const std::string& localPath, const std::string& name, bool force = false,
             const std::string& folder = "ROAD") {
        // The starting step runs in full while the argument is evaluated, so Finish gets its
        // result before joining the worker. Note the changed order: here the calculator name comes
        // before the folder, in the call after it.
        return Finish(CalcSendFile(transfer_, localPath, folder, name, force));
    }
    Outcome Receive(const std::string& name, const std::string& localPath, const std::string& device = "",
                const std::string& folder = "ROAD") {
        // Same pattern as Send, with the device passed last; by default it is empty and the folder
        // is ROAD.
        return Finish(CalcReceiveFile(transfer_, folder, name, localPath, device));
    }

private:
    void OnReport(int code, std::int64_t value) {
        if (code == kCalcProgress) {
            run_.progress.push_back(value);
            // The value is recorded before the hook runs, so a hook that cancels on the third
            // report leaves exactly that third report in the list.
            if (onProgress_) onProgress_(transfer_, value);
            return;
        }
        // Every code other than progress is appended, not stored over the last one. Tests compare
        // the whole list with a single entry, so a second end report would fail them too.
        run_.ends.emplace_back(code, value);
        run_.packetsAtEnd = calc_.Received().size();
    }

    Outcome Finish(int started) {
        // The join must come first: until the worker has ended, run_ may still be changing and the
        // end is not settled. It is called after a refused start as well.
        transfer_.Join();
        run_.started = started;
        run_.end = transfer_.End();
        // Finish does not clear the recorder, so tests that compare messages give each such
        // transfer its own runner.
        run_.messages = recorder_.Texts();
        Outcome run = std::move(run_);
        // Moving leaves the plain numbers in run_ as they were and the containers in an
        // unspecified state. The reset lets the same runner start another transfer with no reports
        // left over.
        run_ = {};
        return run;
    }

    SimCalculator& calc_;
    std::function<void(CalcTransfer&, std::int64_t)> onProgress_;
    MessageRecorder recorder_;
    Outcome run_;
    // Declared last so that it is built after the members its callback uses and destroyed before
    // them. A worker still running at destruction is stopped and joined while calc_, onProgress_
    // and run_ still exist.
    CalcTransfer transfer_;
};

// ---- Send ----------------------------------------------------------------------------------------

TEST(CalcSendFile, FilesArriveWholeInNumberedBlocks) {
    // The sizes sit on both sides of the block limit. For 2500 bytes there are three blocks, so
    // the reports are 0 / 3 + 1 = 1, 100 / 3 + 1 = 34 and 200 / 3 + 1 = 67, with whole-number
    // division.
    const struct {
        const char* name;
        std::size_t size;
        std::vector<std::int64_t> progress; // worked by hand: 100 (i - 1) / blocks + 1
    } rows[] = {
        {"one byte", 1, {1}},
        {"one short of a block", 1023, {1}},
        {"one block: a second, empty, follows", 1024, {1, 51}},
        {"one past a block", 1025, {1, 51}},
        {"three blocks", 2500, {1, 34, 67}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        const CalcBytes bytes = AllValues(row.size);
        const std::string path = folder.WriteFile("local.rod", AsText(bytes));
        SimCalculator calc;
        ScopedCalcTransport use(calc);
        Runner runner(calc);
        const Outcome run = runner.Send(path, "DESIGN.rod");

        EXPECT_EQ(run.started, 1);
        EXPECT_EQ(run.progress, row.progress);
        EXPECT_EQ(run.ends, (std::vector<Report>{{kCalcFinished, 1}}));
        EXPECT_TRUE(run.messages.empty());
        EXPECT_EQ(calc.File("ROAD", "DESIGN.rod"), bytes);
        // The calculator checks numbers, totals and the announced size.
        EXPECT_EQ(calc.Errors(), std::vector<std::string>{});
        const std::vector<CalcBytes> data = DataPackets(calc);
        // A file takes size / 1024 + 1 blocks: 1023 bytes give 1, 1024 give 2 and 2500 give 3. The
        // count is asserted, not just expected, because the loop and data.back() below need at
        // least one packet.
        ASSERT_EQ(data.size(), row.size / 1024 + 1);
        for (std::size_t i = 0; i < data.size(); ++i) {
            const auto block = ParseCalcDataPacket(data[i]);
            // Stops the test if the packet does not parse, since the next lines dereference the
            // result.
            ASSERT_TRUE(block);
            EXPECT_EQ(block->total, data.size());
            EXPECT_EQ(block->number, i + 1);
        }
        if (row.size % 1024 == 0) {
            // Reached by the 1024-byte row alone. Its second block carries no file bytes, and the
            // four characters at offset 4 must still be written out in full as 0008.
            EXPECT_EQ(AsText(data.back()).substr(4, 4), "0008");
        }
        // Nothing went on the link after the end was reported.
        EXPECT_EQ(calc.Received().size(), run.packetsAtEnd);
    }
}

TEST(CalcSendFile, TheStartingStepRefusesWithItsMessage) {
    // The limit counts GBK bytes, two for each Chinese character. In UTF-8 the same name has 4 × 3
    // + 4 = 16 bytes, so a count made before the conversion would refuse a name that fits.
    const std::string twelve = Utf8ToGbk("测试文件.rod");   // 4 × 2 + 4 bytes
    const std::string thirteen = Utf8ToGbk("测试文件A.rod");
    const struct {
        const char* name;
        std::function<void(SimCalculator&)> setUp;
        std::size_t size;
        std::string calcName;
        std::string message;
    } rows[] = {
        {"no calculator", [](SimCalculator& c) { c.SetPresent(false); }, 10, "A.rod",
         "不能与计算器连接。\n请断开再重新连接计算器。"},
        {"no device information", [](SimCalculator& c) { c.AddRule({SimStep::kDeviceInfo}); }, 10, "A.rod",
         "不能与计算器连接。\n请断开再重新连接计算器。"},
        {"an fx-9750", [](SimCalculator& c) { c.SetModel(SimModel::k9750); }, 10, "A.rod", "不能传送文件至9750计算器。"},
        {"13 bytes", {}, 10, thirteen, "目标文件名太长: 测试文件A.rod\n计算器只支持4个汉字或8个字符的文件名"},
        {"a space", {}, 10, "A B.rod", "A B.rod\n文件名不能包含有空格，请改名。"},
        {"an empty file", {}, 0, twelve, "文件 测试文件.rod 长度为0"},
        {"the send command refused", [](SimCalculator& c) {
             c.AddRule({SimStep::kSendCommand, 0, SimAction::kReplace, CalcTerminatePacket()});
         }, 10, "A.rod", kTransferError},
        {"no answer to the send command", [](SimCalculator& c) { c.AddRule({SimStep::kSendCommand}); }, 10,
         "A.rod", kTransferError},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        const std::string path = folder.WriteFile("local.rod", std::string(row.size, 'x'));
        SimCalculator calc;
        // Rows without a set-up hold an empty std::function, and calling one throws
        // std::bad_function_call.
        if (row.setUp) row.setUp(calc);
        ScopedCalcTransport use(calc);
        Runner runner(calc);
        const Outcome run = runner.Send(path, row.calcName);
        EXPECT_EQ(run.started, 0);
        // A refusal is shown to the user and gives result 0 without any end report. The name was
        // passed in GBK, yet the message has it in UTF-8.
        EXPECT_EQ(run.messages, std::vector<std::string>{row.message});
        EXPECT_TRUE(run.ends.empty());
        EXPECT_TRUE(DataPackets(calc).empty());
        EXPECT_TRUE(calc.Files().empty());
    }

    // Twelve bytes are taken.
    TempFolder folder;
    SimCalculator calc;
    ScopedCalcTransport use(calc);
    Runner runner(calc);
    EXPECT_EQ(runner.Send(folder.WriteFile("local.rod", "x"), twelve).started, 1);
    // The file is looked up under the GBK bytes, which shows that a name given by the caller
    // reaches the calculator unchanged.
    EXPECT_EQ(calc.File("ROAD", twelve), CalcBytes{'x'});
}

TEST(CalcSendFile, LocalFilesThatCannotBeSent) {
    TempFolder folder;
    SimCalculator calc;
    ScopedCalcTransport use(calc);
    Runner runner(calc);
    EXPECT_EQ(runner.Send("", "A.rod").messages, std::vector<std::string>{"请指定源文件名。"});
    Runner missing(calc);
    const std::string path = (folder.Path() / "无此文件.rod").string();
    EXPECT_EQ(missing.Send(path, "A.rod").messages, std::vector<std::string>{"不能打开指定文件.\n" + path});
    Runner aFolder(calc);
    // On POSIX systems opening a folder for reading succeeds, so this case is not covered by the
    // missing file above, though the user sees the same text.
    EXPECT_EQ(aFolder.Send(folder.Path().string(), "A.rod").messages,
              std::vector<std::string>{"不能打开指定文件.\n" + folder.Path().string()});
    // One check for all three attempts: each was refused before the send command went out.
    EXPECT_FALSE(Sent(calc, kCalcCommand, "45"));
}

TEST(CalcSendFile, WithoutACalculatorNameTheLocalNameGoesInGbkUnderTheSameRules) {
    TempFolder folder;
    SimCalculator calc;
    ScopedCalcTransport use(calc);
    Runner runner(calc);
    EXPECT_EQ(runner.Send(folder.WriteFile("设计.rod", "abc"), "").started, 1);
    // The name is converted on the way: two characters and the extension make 2 × 2 + 4 = 8 bytes
    // of GBK, inside the limit of 12.
    EXPECT_EQ(calc.File("ROAD", Utf8ToGbk("设计.rod")), (CalcBytes{'a', 'b', 'c'}));

    // The local folders never go to the calculator; a long or spaced local name is refused.
    Runner tooLong(calc);
    // Six characters and the extension make 6 × 2 + 4 = 16 bytes of GBK. The message names the
    // file without its folder.
    EXPECT_EQ(tooLong.Send(folder.WriteFile("道路设计数据.rod", "abc"), "").messages,
              std::vector<std::string>{"目标文件名太长: 道路设计数据.rod\n计算器只支持4个汉字或8个字符的文件名"});
    Runner spaced(calc);
    EXPECT_EQ(spaced.Send(folder.WriteFile("a b.rod", "abc"), "").messages,
              std::vector<std::string>{"a b.rod\n文件名不能包含有空格，请改名。"});
    EXPECT_EQ(calc.Files().size(), 1u);
}

TEST(CalcSendFile, TooLittleSpaceAsksToOptimise) {
    // The room asked for is the file plus one block of 1024 bytes: 1000 + 1024 = 2024, so 2023 is
    // one byte short.
    const struct {
        const char* name;
        std::uint32_t freeSpace;
        std::size_t size;
        int answer;
        bool optimised;
    } rows[] = {
        {"short by a byte, Yes", 2023, 1000, IDYES, true},
        {"short by a byte, No", 2023, 1000, IDNO, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        SimCalculator calc;
        calc.SetFreeSpace(row.freeSpace);
        ScopedCalcTransport use(calc);
        Runner runner(calc);
        runner.Messages().Answer(row.answer);
        const Outcome run = runner.Send(folder.WriteFile("local.rod", std::string(row.size, 'x')), "A.rod");
        // Both answers end the attempt. Yes optimises the calculator's storage, but the file is
        // not sent afterwards, so the user has to start the send again.
        EXPECT_EQ(run.started, 0);
        EXPECT_EQ(run.messages, std::vector<std::string>{
                                    "计算器空间不足，请删除部分文件并优化存储内存。\n是否现在优化计算器存储内存。"});
        EXPECT_EQ(calc.OptimizeCount(), row.optimised ? 1 : 0);
        EXPECT_EQ(Sent(calc, kCalcCommand, "00"), row.optimised);
        EXPECT_FALSE(Sent(calc, kCalcCommand, "45"));
    }
    // Exactly the file and a block of room is enough; a failed query lets the send go on.
    for (const bool queryFails : {false, true}) {
        TempFolder folder;
        SimCalculator calc;
        calc.SetFreeSpace(2024);
        // The rule leaves the capacity question unanswered. Unknown room does not count as too
        // little, so the send starts just as it does with exactly 2024 bytes free.
        if (queryFails) calc.AddRule({SimStep::kCapacity});
        ScopedCalcTransport use(calc);
        Runner runner(calc);
        EXPECT_EQ(runner.Send(folder.WriteFile("local.rod", std::string(1000, 'x')), "A.rod").started, 1);
    }
}

TEST(CalcSendFile, WhatTheLayoutCannotCarryIsNeverSent) {
    TempFolder folder;
    const std::string path = folder.WriteFile("local.rod", "abc");
    SimCalculator calc;
    ScopedCalcTransport use(calc);

    // A folder text of 256 bytes: the command cannot be built.
    Runner longFolder(calc);
    EXPECT_EQ(longFolder.Send(path, "A.rod", false, std::string(256, 'F')).messages,
              std::vector<std::string>{kTransferError});
    EXPECT_FALSE(Sent(calc, kCalcCommand, "45"));

    // A file of 64 MiB needs more blocks than the numbers hold: too little space, whatever is free.
    const auto large = folder.Path() / "large.rod";
    { std::ofstream(large, std::ios::binary).put('x'); }
    // The inner block above closes the stream first, so its byte is on disk before the file is
    // extended. The result is 67,108,864 bytes: 65,536 full blocks and the empty one that follows
    // them, 65,537 in all.
    std::filesystem::resize_file(large, std::uintmax_t{64} << 20);
    Runner tooLarge(calc);
    tooLarge.Messages().Answer(IDYES);
    const Outcome run = tooLarge.Send(large.string(), "A.rod");
    EXPECT_EQ(run.started, 0);
    EXPECT_EQ(run.messages, std::vector<std::string>{
                                "计算器空间不足，请删除部分文件并优化存储内存。\n是否现在优化计算器存储内存。"});
    // Yes is acted on here as in the ordinary case of too little space, even though no amount of
    // free room would let this file through.
    EXPECT_EQ(calc.OptimizeCount(), 1);
    EXPECT_FALSE(Sent(calc, kCalcCommand, "45"));
}

// ---- Refusals ------------------------------------------------------------------------------------

TEST(CalcSendFile, OnlyAnAckAcceptsABlock) {
    const CalcBytes nak01 = MakeCalcPacket(kCalcNak, "01");
    const struct {
        const char* name;
        // In these rules the second field is the block number and the last, where given, how many
        // times the rule applies. A rule with just a step and a number makes the calculator stay
        // silent there.
        SimRule rule;
        // NAK 01 asks for the same block again, and a block is sent at most five times. Four
        // refusals of block 2 therefore give 3 + 4 = 7 packets and a finished file. The other
        // answers end the send at once: block 1 and a single try of block 2 make 2.
        std::size_t sends;       // data packets sent in all
        int code;
        std::string message;
    } rows[] = {
        {"NAK 01 to every send of block 1", {SimStep::kSendData, 1, SimAction::kReplace, nak01}, 5, kCalcFailed,
         kTransferError},
        {"NAK 01 four times, then ACK", {SimStep::kSendData, 2, SimAction::kReplace, nak01, 4}, 3 + 4, kCalcFinished,
         ""},
        {"NAK 05", {SimStep::kSendData, 2, SimAction::kReplace, MakeCalcPacket(kCalcNak, "05")}, 2, kCalcFailed,
         kTransferError},
        {"terminate", {SimStep::kSendData, 2, SimAction::kReplace, CalcTerminatePacket()}, 2, kCalcFailed,
         kTransferError},
        {"an ACK with a spoilt checksum", {SimStep::kSendData, 2, SimAction::kBadChecksum}, 2, kCalcFailed,
         kTransferError},
        {"garbage", {SimStep::kSendData, 2, SimAction::kReplace, CalcBytes{'\x06', 'x', 'y'}}, 2, kCalcFailed,
         kTransferError},
        {"silence", {SimStep::kSendData, 2}, 2, kCalcFailed, "传输中断。"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        const CalcBytes bytes = AllValues(2500);
        SimCalculator calc;
        calc.AddRule(row.rule);
        ScopedCalcTransport use(calc);
        Runner runner(calc);
        const Outcome run = runner.Send(folder.WriteFile("local.rod", AsText(bytes)), "A.rod");
        EXPECT_EQ(run.started, 1);
        EXPECT_EQ(DataPackets(calc).size(), row.sends);
        EXPECT_EQ(run.ends, (std::vector<Report>{{row.code, row.code == kCalcFinished ? 1 : 0}}));
        EXPECT_EQ(run.end.message, row.message);
        EXPECT_TRUE(run.messages.empty()); // the worker shows nothing
        // After a failure the calculator must hold no file at all, not the blocks that had already
        // arrived.
        EXPECT_EQ(calc.File("ROAD", "A.rod"), row.code == kCalcFinished ? std::optional(bytes) : std::nullopt);
        EXPECT_EQ(calc.Received().size(), run.packetsAtEnd);
    }
}

TEST(CalcSendFile, AnExistingFileIsReplacedOnlyWhenTheUserOrTheCallerSaysSo) {
    const struct {
        const char* name;
        bool force;
        int answer;
        bool replaced;
        std::vector<std::string> messages;
    } rows[] = {
        {"asked, No", false, IDNO, false, {"文件<A.rod>已经存在，是否覆盖？"}},
        {"asked, Yes", false, IDYES, true, {"文件<A.rod>已经存在，是否覆盖？"}},
        {"forced: not asked", true, IDNO, true, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        SimCalculator calc;
        calc.PutFile("ROAD", "A.rod", {'o', 'l', 'd'});
        ScopedCalcTransport use(calc);
        Runner runner(calc);
        // The forced row scripts No on purpose: if the question were asked after all, the old file
        // would stay and the row would fail.
        runner.Messages().Answer(row.answer);
        const Outcome run = runner.Send(folder.WriteFile("local.rod", "new"), "A.rod", row.force);
        EXPECT_EQ(run.started, row.replaced ? 1 : 0);
        EXPECT_EQ(run.messages, row.messages);
        // The user's choice goes to the calculator as a packet: NAK 03 to keep its file, ACK 01 to
        // overwrite it. A forced send answers ACK 01 as well, without the question.
        EXPECT_EQ(Sent(calc, kCalcNak, "03"), !row.replaced);
        EXPECT_EQ(Sent(calc, kCalcAck, "01"), row.replaced);
        EXPECT_EQ(calc.File("ROAD", "A.rod"), row.replaced ? (CalcBytes{'n', 'e', 'w'}) : (CalcBytes{'o', 'l', 'd'}));
        EXPECT_EQ(calc.Errors(), std::vector<std::string>{});
    }
}

// ---- Receive -------------------------------------------------------------------------------------

class CalcReceive : public ::testing::Test {
protected:
    TempFolder folder;
    // Initialised from folder, so it must stay declared after it. The Chinese name also takes the
    // local path through non-ASCII text in each test that uses it.
    std::filesystem::path target = folder.Path() / "设计.rod";

    // The folder holds the old file and nothing else.
    void ExpectOldFileAlone() {
        EXPECT_EQ(ReadFile(target), "old file");
        // A count of one shows that no temporary file was left beside the old one.
        EXPECT_EQ(EntriesIn(folder.Path()), 1);
    }
};

TEST_F(CalcReceive, FilesArriveByteForByteHoweverTheyAreCut) {
    const CalcBytes bytes = ControlBytesAndBackslashes(100000);
    const struct {
        const char* name;
        SimOutput output;
        std::size_t blockBytes;
    } rows[] = {
        {"one packet a read", SimOutput::kWhole, 1024},
        {"cut into reads of 7 bytes", SimOutput::kSplit, 1024},
        {"everything waiting in one read", SimOutput::kJoined, 1024},
        {"blocks of 4000 bytes", SimOutput::kWhole, 4000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Without this the second row would find the first row's file and ask about overwriting
        // it, and the check for no messages would fail.
        std::filesystem::remove(target);
        SimCalculator calc;
        calc.PutFile("ROAD", "DESIGN.rod", bytes);
        calc.SetOutput(row.output);
        calc.SetReceiveBlockBytes(row.blockBytes);
        ScopedCalcTransport use(calc);
        Runner runner(calc);
        const Outcome run = runner.Receive("DESIGN.rod", target.string());
        EXPECT_EQ(run.started, 1);
        EXPECT_EQ(run.ends, (std::vector<Report>{{kCalcFinished, 1}}));
        EXPECT_TRUE(run.messages.empty());
        EXPECT_EQ(ReadFile(target), AsText(bytes));
        EXPECT_EQ(EntriesIn(folder.Path()), 1);
        // Progress climbs to 100 by each packet's bytes.
        const std::size_t packets = (bytes.size() + row.blockBytes - 1) / row.blockBytes;
        ASSERT_EQ(run.progress.size(), packets);
        // With 100000 bytes, blocks of 1024 take 98 packets and start at 102400 / 100000 = 1
        // percent; blocks of 4000 take 25 packets and start at 4 percent. The last packet of the
        // first case is a short one and still has to bring the figure to exactly 100.
        EXPECT_EQ(run.progress.front(), static_cast<std::int64_t>(row.blockBytes * 100 / bytes.size()));
        EXPECT_EQ(run.progress.back(), 100);
        EXPECT_EQ(calc.Errors(), std::vector<std::string>{});
        EXPECT_EQ(calc.Received().size(), run.packetsAtEnd);
    }
}

TEST_F(CalcReceive, AnythingWrongKeepsTheOldFile) {
    const CalcBytes bytes = AllValues(5000); // five packets
    // Packet 2 again in place of packet 3: as many bytes as announced, in the wrong place.
    CalcBytes secondBlock;
    // Bytes 1024 to 2047 are the second block. It is escaped before it is packed, as data packets
    // carry escaped bytes. Put in place of packet 3, it keeps the total at 5000 bytes, so a check
    // of the size alone would accept the wrong file.
    EscapeCalcData(std::span(bytes).subspan(1024, 1024), &secondBlock);
    const CalcBytes secondAgain = *MakeCalcDataPacket("45", 5, 2, secondBlock);
    const struct {
        const char* name;
        std::function<void(SimCalculator&)> setUp;
        std::string message;
    } rows[] = {
        {"an early end", [](SimCalculator& c) { c.SetEndAfter(3); }, kNoData},
        {"a spoilt checksum", [](SimCalculator& c) { c.AddRule({SimStep::kReceiveData, 2, SimAction::kBadChecksum}); },
         kNoData},
        {"a wrong total", [](SimCalculator& c) { c.SetAnnouncedTotal(4); }, kNoData},
        {"a total too large", [](SimCalculator& c) { c.SetAnnouncedTotal(6); }, kNoData},
        {"a skipped number", [](SimCalculator& c) { c.SetSkippedNumber(3); }, kNoData},
        {"a number repeated", [&](SimCalculator& c) {
             c.AddRule({SimStep::kReceiveData, 3, SimAction::kReplace, secondAgain});
         }, kNoData},
        {"more bytes than announced", [](SimCalculator& c) { c.SetAnnouncedSize(4999); }, kNoData},
        {"fewer bytes than announced", [](SimCalculator& c) { c.SetAnnouncedSize(5001); }, kNoData},
        {"size 0 with data", [](SimCalculator& c) { c.SetAnnouncedSize(0); }, kNoData},
        {"over 64 MiB announced", [](SimCalculator& c) { c.SetAnnouncedSize((64u << 20) + 1); },
         "不能收到计算器上的信息。"},
        {"no announcement", [](SimCalculator& c) { c.AddRule({SimStep::kAnnounce}); }, "不能收到计算器上的信息。"},
        {"an ACK for an announcement",
         [](SimCalculator& c) { c.AddRule({SimStep::kAnnounce, 0, SimAction::kReplace, CalcAckPacket()}); },
         "不能收到计算器上的信息。"},
        {"silence", [](SimCalculator& c) { c.AddRule({SimStep::kReceiveData, 2}); }, kNoData},
        {"a terminate", [](SimCalculator& c) {
             c.AddRule({SimStep::kReceiveData, 2, SimAction::kReplace, CalcTerminatePacket()});
         }, kNoData},
        {"a lone backslash at the end", [](SimCalculator& c) {
             c.AddRule({SimStep::kReceiveData, 1, SimAction::kReplace,
                        *MakeCalcDataPacket("45", 5, 1, CalcBytes{'a', '\\'})});
         }, kNoData},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Written again for each row, so every failure starts from the same old content.
        folder.WriteFile("设计.rod", "old file");
        SimCalculator calc;
        calc.PutFile("ROAD", "DESIGN.rod", bytes);
        row.setUp(calc);
        ScopedCalcTransport use(calc);
        Runner runner(calc);
        runner.Messages().Answer(IDYES);
        const Outcome run = runner.Receive("DESIGN.rod", target.string());
        // The start succeeds even in the rows about the announcement, because the worker is the
        // one that waits for it. Those failures are therefore reported through the end, with a
        // text of their own, and not as a shown message.
        EXPECT_EQ(run.started, 1);
        EXPECT_EQ(run.ends, (std::vector<Report>{{kCalcFailed, 0}}));
        EXPECT_EQ(run.end.message, row.message);
        // The overwrite question is the one message shown. It comes before the transfer, so the
        // old file has to survive even though the user has already agreed to lose it.
        EXPECT_EQ(run.messages, std::vector<std::string>{"文件<" + target.string() + ">已经存在，是否覆盖？"});
        ExpectOldFileAlone();
        EXPECT_EQ(calc.Received().size(), run.packetsAtEnd);
    }
}

TEST_F(CalcReceive, AnEmptyFileAndOtherDevices) {
    SimCalculator calc;
    calc.PutFile("ROAD", "EMPTY.rod", {});
    calc.PutFile("", "CARD.rod", {'c'}, "crd0");
    calc.PutFile("", "OTHER.rod", {'o'}, "dev9");
    ScopedCalcTransport use(calc);
    Runner runner(calc);
    const Outcome empty = runner.Receive("EMPTY.rod", target.string());
    EXPECT_EQ(empty.ends, (std::vector<Report>{{kCalcFinished, 1}}));
    // Progress is reported for each data packet, and an empty file has none, so the finish comes
    // without any report before it.
    EXPECT_TRUE(empty.progress.empty());
    // Needed next to the size check, because an empty file must really be created, not just
    // reported as finished.
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_EQ(std::filesystem::file_size(target), 0u);

    // Clears the way for the next receive; with the file still there, it would ask a question for
    // which no answer is scripted.
    std::filesystem::remove(target);
    EXPECT_EQ(runner.Receive("CARD.rod", target.string(), "crd0", "").ends, (std::vector<Report>{{kCalcFinished, 1}}));
    EXPECT_EQ(ReadFile(target), "c");
    std::filesystem::remove(target);
    EXPECT_EQ(runner.Receive("OTHER.rod", target.string(), "dev9", "").ends, (std::vector<Report>{{kCalcFinished, 1}}));
    EXPECT_EQ(ReadFile(target), "o");
    EXPECT_TRUE(Sent(calc, kCalcCommand, "24"));
}

TEST_F(CalcReceive, TheStartingStepRefusesWithItsMessage) {
    const std::string absent = (folder.Path() / "no" / "such.rod").string();
    const struct {
        const char* name;
        std::string calcName;
        std::string localPath;
        std::function<void(SimCalculator&)> setUp;
        int answer;
        std::vector<std::string> messages;
        // Whether any packet reaches the calculator. The rows follow the order of the checks:
        // names first, then the overwrite question, the target file and the connection, and last
        // the look for the source file. Local problems are thus settled before anything goes on
        // the link.
        bool connects;
    } rows[] = {
        {"no calculator name", "", target.string(), {}, IDYES, {"请指定源文件名。"}, false},
        {"no local path", "DESIGN.rod", "", {}, IDYES, {"请指定目标文件名。"}, false},
        {"the file exists: No", "DESIGN.rod", target.string(), {}, IDNO,
         {"文件<" + target.string() + ">已经存在，是否覆盖？"}, false},
        {"no such folder", "DESIGN.rod", absent, {}, IDYES, {"不能建立目标文件。"}, false},
        {"a folder in the way", "DESIGN.rod", folder.Path().string(), {}, IDYES,
         {"文件<" + folder.Path().string() + ">已经存在，是否覆盖？", "不能建立目标文件。"}, false},
        {"no calculator", "DESIGN.rod", target.string(), [](SimCalculator& c) { c.SetPresent(false); }, IDYES,
         {"文件<" + target.string() + ">已经存在，是否覆盖？", "不能与计算器连接。\n请断开再重新连接计算器。"},
         false},
        {"no such file on the calculator", "OTHER.rod", target.string(), {}, IDYES,
         {"文件<" + target.string() + ">已经存在，是否覆盖？", "计算器上不能找到源文件。"}, true},
        {"a name of 256 bytes", std::string(256, 'N'), target.string(), {}, IDYES,
         {"文件<" + target.string() + ">已经存在，是否覆盖？", "计算器上不能找到源文件。"}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        folder.WriteFile("设计.rod", "old file");
        SimCalculator calc;
        calc.PutFile("ROAD", "DESIGN.rod", {'n', 'e', 'w'});
        if (row.setUp) row.setUp(calc);
        ScopedCalcTransport use(calc);
        Runner runner(calc);
        runner.Messages().Answer(row.answer);
        const Outcome run = runner.Receive(row.calcName, row.localPath);
        EXPECT_EQ(run.started, 0);
        EXPECT_EQ(run.messages, row.messages);
        EXPECT_EQ(calc.Received().empty(), !row.connects);
        // The role swap is what lets the calculator begin to send, so a refused start must not
        // have issued it.
        EXPECT_FALSE(Sent(calc, kCalcRoleSwap, "00"));
        // Holds for each row, also for those whose local path is another one, since the old file
        // was written before the attempt.
        ExpectOldFileAlone();
    }
}

TEST_F(CalcReceive, AFailedWriteKeepsTheOldFile) {
    folder.WriteFile("设计.rod", "old file");
    SimCalculator calc;
    calc.PutFile("ROAD", "DESIGN.rod", AllValues(3000));
    ScopedCalcTransport use(calc);
    AtomicFileCalls failing;
    int writes = 0;
    // Stands in for the system's write and fails as a full disk does. The counter is raised on the
    // worker and read after the join.
    failing.write = [&writes](int, const void*, std::size_t) -> ssize_t {
        ++writes;
        errno = ENOSPC;
        return -1;
    };
    ScopedAtomicFileCalls install(failing);
    Runner runner(calc);
    runner.Messages().Answer(IDYES);
    const Outcome run = runner.Receive("DESIGN.rod", target.string());
    EXPECT_EQ(run.started, 1);
    // One call shows that the error is taken as final and the write is not tried again.
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(run.ends, (std::vector<Report>{{kCalcFailed, 0}}));
    EXPECT_EQ(run.end.message, "不能建立目标文件。");
    ExpectOldFileAlone();
}

// ---- Cancel --------------------------------------------------------------------------------------

// The window cancels while the third block is in hand: the worker finishes that block, reports the
// cancel and sends nothing more.
TEST(CalcCancel, ASendStopsAfterTheBlockInHand) {
    TempFolder folder;
    SimCalculator calc;
    ScopedCalcTransport use(calc);
    int seen = 0;
    Runner runner(calc, [&seen](CalcTransfer& transfer, std::int64_t) {
        // The count runs on through the second transfer below, whose first report makes it 4, so
        // the cancel fires once and the later send can finish.
        if (++seen == 3) transfer.Cancel();
    });
    const Outcome run = runner.Send(folder.WriteFile("local.rod", AsText(AllValues(10000))), "A.rod");
    EXPECT_EQ(run.started, 1);
    EXPECT_EQ(run.ends, (std::vector<Report>{{kCalcCancelled, 0}}));
    // 10000 bytes would take 10 blocks. Three packets mean that the block whose report triggered
    // the cancel still went out and the fourth did not.
    EXPECT_EQ(DataPackets(calc).size(), 3u);
    EXPECT_EQ(calc.Received().size(), run.packetsAtEnd);
    EXPECT_FALSE(Sent(calc, kCalcTerminate, "01")); // the caller's to send, after the join
    // The next transfer on the same object starts afresh.
    EXPECT_EQ(runner.Send(folder.WriteFile("local.rod", "abc"), "B.rod").ends,
              (std::vector<Report>{{kCalcFinished, 1}}));
}

TEST(CalcCancel, AReceiveStopsAfterThePacketInHandAndWritesNothing) {
    TempFolder folder;
    const auto target = folder.Path() / "local.rod";
    folder.WriteFile("local.rod", "old file");
    SimCalculator calc;
    calc.PutFile("ROAD", "DESIGN.rod", AllValues(10000));
    ScopedCalcTransport use(calc);
    int seen = 0;
    Runner runner(calc, [&seen](CalcTransfer& transfer, std::int64_t) {
        if (++seen == 3) transfer.Cancel();
    });
    runner.Messages().Answer(IDYES);
    const Outcome run = runner.Receive("DESIGN.rod", target.string());
    EXPECT_EQ(run.ends, (std::vector<Report>{{kCalcCancelled, 0}}));
    // Three of the ten packets were taken in. The user had agreed to overwrite, but the old file
    // is replaced only by a complete one, so a cancel leaves it untouched.
    EXPECT_EQ(run.progress.size(), 3u);
    EXPECT_EQ(calc.Received().size(), run.packetsAtEnd);
    EXPECT_EQ(ReadFile(target), "old file");
    EXPECT_EQ(EntriesIn(folder.Path()), 1);
}

// Cancelling from another thread while the worker runs, as the window does: the worker ends at its
// next look, and a transfer object destroyed with its worker running stops and joins it.
TEST(CalcCancel, FromAnotherThreadWhileTheWorkerRuns) {
    TempFolder folder;
    SimCalculator calc;
    ScopedCalcTransport use(calc);
    MessageRecorder messages;
    // Atomic because the worker writes both values while this thread polls them, unlike the
    // runner, which reads after the join.
    std::atomic<int> progress{0};
    std::atomic<int> ended{0};
    {
        CalcTransfer transfer([&](int code, std::int64_t) {
            if (code == kCalcProgress) {
                ++progress;
            } else {
                // The wait below takes 0 to mean that no end has been reported, so it relies on
                // end codes being other than 0.
                ended = code;
            }
        });
        // 1 << 20 bytes make 1025 blocks, enough for the worker to be still busy when the cancel
        // comes. The assertion stops the test if the start is refused, as no report would then
        // come to end the wait.
        ASSERT_EQ(CalcSendFile(transfer, folder.WriteFile("local.rod", AsText(AllValues(1 << 20))), "", "A.rod",
                               false),
                  1);
        while (progress.load() < 2 && ended.load() == 0) std::this_thread::yield();
        // The wait above also stops on an end report, so a transfer that fails early makes the
        // test fail instead of hang.
        transfer.Cancel();
        transfer.Join();
        EXPECT_EQ(transfer.End().code, kCalcCancelled);
        ASSERT_EQ(CalcSendFile(transfer, folder.WriteFile("local.rod", AsText(AllValues(1 << 20))), "", "B.rod",
                               false),
                  1);
    } // destroyed while running
    // The first transfer had already stored this code. A second one that finished or failed before
    // the object was gone would have overwritten it.
    EXPECT_EQ(ended.load(), kCalcCancelled);
    // Both files sent whole would take 2 × 1025 packets, so a smaller number shows that the work
    // was cut short.
    EXPECT_LT(DataPackets(calc).size(), 2u * 1025u);
}

// ---- Real bytes ----------------------------------------------------------------------------------

TEST(CalcSocket, SendReceiveAndSilenceOverARealStream) {
    TempFolder folder;
    SimCalculator calc;
    const CalcBytes fetched = ControlBytesAndBackslashes(20000);
    calc.PutFile("ROAD", "DESIGN.rod", fetched);
    // Pieces of 700 bytes are shorter than a packet with a full block, so the program has to join
    // several reads before such a packet is complete.
    calc.SetOutput(SimOutput::kSplit, 700);
    SimCalculatorOnSocket socket(calc);
    CalcDescriptorTransport transport(socket.ProgramDescriptor());
    // Declared after the socket and the transport, so it is undone first, and the transport goes
    // before the socket whose descriptor it uses.
    ScopedCalcTransport use(transport);

    const CalcBytes sent = AllValues(2500);
    Runner sender(calc);
    const Outcome send = sender.Send(folder.WriteFile("local.rod", AsText(sent)), "A.rod");
    EXPECT_EQ(send.ends, (std::vector<Report>{{kCalcFinished, 1}}));
    EXPECT_EQ(calc.File("ROAD", "A.rod"), sent);

    const auto target = folder.Path() / "fetched.rod";
    Runner receiver(calc);
    const Outcome receive = receiver.Receive("DESIGN.rod", target.string());
    EXPECT_EQ(receive.ends, (std::vector<Report>{{kCalcFinished, 1}}));
    EXPECT_EQ(ReadFile(target), AsText(fetched));

    // Added after the first send has finished, so it affects only the one below: block 1 is
    // accepted and block 2 gets no answer. The real stream must then give the same end message as
    // the simulated link does.
    calc.AddRule({SimStep::kSendData, 2});
    Runner silenced(calc);
    const Outcome silence = silenced.Send(folder.WriteFile("local.rod", AsText(sent)), "B.rod");
    EXPECT_EQ(silence.ends, (std::vector<Report>{{kCalcFailed, 0}}));
    EXPECT_EQ(silence.end.message, "传输中断。");
    // Covers all three transfers, including the one that broke off: the calculator found no fault
    // with the packets it was sent.
    EXPECT_EQ(calc.Errors(), std::vector<std::string>{});
}

} // namespace
