// The simulated calculator plays each exchange as the program drives it packet by packet: a file
// sent in numbered blocks lands in its storage, a stored file comes back block by block, a listing
// gives folders before their files, a delete asks first, and its knobs bend the answers.

#include "calclink/calc_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/calclink/sim_calculator.h"

namespace {

using namespace ondrava;
using namespace ondrava::test;

// The values run through all 256 bytes in each stretch of 256, because 7 is odd, and i / 256
// shifts each stretch by one. Blocks of 1024 therefore start differently (byte 0 is 0, byte 1024
// is 4, byte 2048 is 8), so a swapped or repeated neighbouring block shows up in a comparison.
CalcBytes AllValues(std::size_t size) {
    CalcBytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + i / 256);
    return bytes;
}

// Reads one packet that must be there.
CalcBytes Expect() {
    // A failed read is recorded and the test goes on, because the fatal ASSERT macros only work in
    // functions that return void.
    CalcBytes packet;
    EXPECT_EQ(CalcRead(&packet), CalcReadStatus::kPacket);
    return packet;
}

// Sends `bytes` as the program does: announcement, then length / 1024 + 1 blocks.
void SendByHand(const CalcBytes& bytes, const std::string& folder, const std::string& name) {
    // A failing ASSERT here leaves only this helper; the calling test carries on with its next
    // line.
    ASSERT_EQ(CalcSendFileCommand(bytes.size(), folder, name, "fls0"), 1);
    ASSERT_EQ(Expect()[0], kCalcAck);
    // A size that is an exact multiple of 1024 gets an extra, empty last block: 1023 bytes make 1
    // block, 1024 make 2 and 2500 make 3.
    const std::uint32_t blocks = static_cast<std::uint32_t>(bytes.size() / 1024 + 1);
    for (std::uint32_t i = 1; i <= blocks; ++i) {
        const std::size_t from = (i - 1) * 1024;
        // The cut is made before escaping, so 1024 counts file bytes. For 1024 bytes, block 2 has
        // from and to both at 1024 and carries nothing.
        const std::size_t to = std::min(bytes.size(), from + 1024);
        CalcBytes escaped;
        EscapeCalcData(std::span<const unsigned char>(bytes.data() + from, to - from), &escaped);
        ASSERT_EQ(CalcSendDataPacket("45", blocks, i, escaped), 1);
        ASSERT_EQ(Expect(), CalcAckPacket());
    }
}

// Receives a file as the program does; the bytes, or none when the exchange broke.
std::optional<CalcBytes> ReceiveByHand(const std::string& folder, const std::string& name, std::uint32_t* announced) {
    // The ACK only accepts the request; the announcement with the size comes after the role swap
    // below hands the turn to the calculator.
    if (CalcRequestFile(folder, name, "fls0") != 1 || Expect()[0] != kCalcAck) return std::nullopt;
    CalcSendRoleSwap();
    const auto fields = ParseCalcCommand(Expect());
    if (!fields) return std::nullopt;
    *announced = fields->fileSize;
    CalcBytes bytes;
    // The loop has no count of its own: it ends at the closing role swap, or at the first packet
    // that is damaged or out of sequence.
    for (std::uint32_t expected = 1;; ++expected) {
        // The first ACK answers the announcement and fetches block 1; each later one confirms a
        // block and fetches the next, or the role swap after the last.
        CalcSendAck();
        CalcBytes packet = Expect();
        // What has been gathered is returned without comparing it with the announced size, so
        // callers check both.
        if (packet[0] == kCalcRoleSwap) return bytes;
        const auto block = ParseCalcDataPacket(packet);
        if (!block || block->number != expected || !UnescapeCalcData(block->escaped, &bytes)) return std::nullopt;
    }
}

// The sizes sit on both sides of the 1024-byte block edge, and 100000 bytes take 98 blocks, enough
// for two-digit block numbers.
TEST(SimCalculator, FilesGoInAndComeBackIdentical) {
    for (const std::size_t size : {1u, 1023u, 1024u, 1025u, 2500u, 100000u}) {
        SCOPED_TRACE(size);
        SimCalculator calc;
        // Declared after the calculator so that it is destroyed first: the previous transport is
        // back in place before the calculator goes away.
        ScopedCalcTransport use(calc);
        ASSERT_EQ(CalcConnect(), 1);
        const CalcBytes bytes = AllValues(size);
        SendByHand(bytes, "ROAD", "DESIGN.rod");
        EXPECT_EQ(calc.File("ROAD", "DESIGN.rod"), bytes);
        std::uint32_t announced = 0;
        EXPECT_EQ(ReceiveByHand("ROAD", "DESIGN.rod", &announced), bytes);
        EXPECT_EQ(announced, size);
        // The streamed message is evaluated only when the check fails, so front() is never called
        // on an empty list.
        EXPECT_TRUE(calc.Errors().empty()) << calc.Errors().front();
    }
}

TEST(SimCalculator, AnExistingFileIsAskedAboutAndAMissingOneRefused) {
    SimCalculator calc;
    calc.PutFile("ROAD", "A.rod", {1, 2, 3});
    ScopedCalcTransport use(calc);
    ASSERT_EQ(CalcConnect(), 1);
    ASSERT_EQ(CalcSendFileCommand(2, "ROAD", "A.rod", "fls0"), 1);
    EXPECT_EQ(Expect()[0], kCalcNak);
    // Refusing the overwrite is still answered with an ACK and ends the exchange; no data packet
    // follows.
    CalcSendNakNoOverwrite();
    EXPECT_EQ(Expect(), CalcAckPacket());
    EXPECT_EQ(calc.File("ROAD", "A.rod"), (CalcBytes{1, 2, 3}));

    ASSERT_EQ(CalcSendFileCommand(2, "ROAD", "A.rod", "fls0"), 1);
    EXPECT_EQ(Expect()[0], kCalcNak);
    CalcSendAckYes();
    EXPECT_EQ(Expect(), CalcAckPacket());
    CalcBytes escaped;
    EscapeCalcData(CalcBytes{9, 9}, &escaped);
    // Two bytes fit in one block, hence number 1 of a total of 1.
    CalcSendDataPacket("45", 1, 1, escaped);
    EXPECT_EQ(Expect(), CalcAckPacket());
    EXPECT_EQ(calc.File("ROAD", "A.rod"), (CalcBytes{9, 9}));

    ASSERT_EQ(CalcRequestFile("ROAD", "B.rod", "fls0"), 1);
    EXPECT_EQ(Expect()[0], kCalcNak);
    // Declining an overwrite and asking for a missing file are proper turns of the protocol, so
    // neither counts as an error.
    EXPECT_TRUE(calc.Errors().empty());
}

TEST(SimCalculator, ListingGivesRootFilesThenEachFolderBeforeItsFiles) {
    SimCalculator calc;
    calc.PutFile("", "ROOT.g1a", CalcBytes(300));
    calc.PutFile("ROAD", "1.rod", CalcBytes(1000));
    calc.AddFolder("EMPTY");
    // Added after EMPTY, yet it must be listed under ROAD, which was named first. The crd0 file
    // must not appear at all.
    calc.PutFile("ROAD", "2.rod", CalcBytes(20));
    calc.PutFile("", "CARD.rod", CalcBytes(5), "crd0");
    ScopedCalcTransport use(calc);
    ASSERT_EQ(CalcConnect(), 1);
    ASSERT_EQ(CalcListFiles(), 1);
    ASSERT_EQ(Expect(), CalcAckPacket());
    CalcSendRoleSwap();
    std::vector<std::string> entries;
    for (;;) {
        const CalcBytes packet = Expect();
        const auto view = ViewCalcPacket(packet);
        // Anything other than an entry ends the loop, and must then be exactly the role swap that
        // closes a listing.
        if (!view || !view->Is(kCalcCommand, "4E")) {
            EXPECT_EQ(packet, CalcRoleSwapPacket());
            break;
        }
        // As the file manager reads an entry: the two lengths at 20 and 22, the texts from 32.
        const auto fields = ParseCalcCommand(packet);
        ASSERT_TRUE(fields.has_value());
        entries.push_back(fields->texts[0] + "|" + fields->texts[1] + "|" + std::to_string(fields->fileSize));
        CalcSendAck();
    }
    EXPECT_EQ(entries, (std::vector<std::string>{"|ROOT.g1a|300", "ROAD||0", "ROAD|1.rod|1000", "ROAD|2.rod|20", "EMPTY||0"}));
}

TEST(SimCalculator, DeleteAsksForConfirmationFirst) {
    SimCalculator calc;
    calc.PutFile("ROAD", "1.rod", CalcBytes(10));
    ScopedCalcTransport use(calc);
    ASSERT_EQ(CalcConnect(), 1);
    ASSERT_EQ(CalcDeleteFile("ROAD", "1.rod", "fls0"), 1);
    EXPECT_EQ(Expect()[0], kCalcNak);
    // The NAK is only the question; the file must survive until the confirmation is sent.
    EXPECT_TRUE(calc.File("ROAD", "1.rod").has_value());
    CalcSendAckYes();
    EXPECT_EQ(Expect(), CalcAckPacket());
    EXPECT_FALSE(calc.File("ROAD", "1.rod").has_value());
    ASSERT_EQ(CalcOptimizeStorage("fls0"), 1);
    // The count has already risen when the send returns, so the answer need not be read first.
    EXPECT_EQ(calc.OptimizeCount(), 1);
}

TEST(SimCalculator, ReceiveKnobsBendTheAnswers) {
    // The blocks hold 1024, 1024 and 952 bytes.
    const CalcBytes bytes = AllValues(3000); // three blocks
    const struct {
        const char* name;
        std::function<void(SimCalculator&)> knob;
        std::uint32_t announced;
        std::vector<std::uint32_t> numbers; // of the data packets, then 0 for the closing role swap
        std::uint32_t total;
    } rows[] = {
        {"as it is", [](SimCalculator&) {}, 3000, {1, 2, 3, 0}, 3},
        {"lying size", [](SimCalculator& c) { c.SetAnnouncedSize(5); }, 5, {1, 2, 3, 0}, 3},
        {"wrong total", [](SimCalculator& c) { c.SetAnnouncedTotal(7); }, 3000, {1, 2, 3, 0}, 7},
        {"skipped number", [](SimCalculator& c) { c.SetSkippedNumber(2); }, 3000, {1, 3, 0}, 3},
        {"early end", [](SimCalculator& c) { c.SetEndAfter(1); }, 3000, {1, 0}, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SimCalculator calc;
        calc.PutFile("", "F", bytes);
        row.knob(calc);
        ScopedCalcTransport use(calc);
        ASSERT_EQ(CalcConnect(), 1);
        ASSERT_EQ(CalcRequestFile("", "F", "fls0"), 1);
        ASSERT_EQ(Expect(), CalcAckPacket());
        CalcSendRoleSwap();
        const auto fields = ParseCalcCommand(Expect());
        ASSERT_TRUE(fields.has_value());
        EXPECT_EQ(fields->fileSize, row.announced);
        std::vector<std::uint32_t> numbers;
        // At most four rounds are needed (three blocks and the role swap); the bound keeps a
        // calculator that never closes from hanging the test.
        for (int i = 0; i < 10; ++i) {
            CalcSendAck();
            const CalcBytes packet = Expect();
            if (packet[0] == kCalcRoleSwap) {
                // Data packets are numbered from 1, so 0 is free to mark the closing role swap.
                numbers.push_back(0);
                break;
            }
            const auto block = ParseCalcDataPacket(packet);
            ASSERT_TRUE(block.has_value());
            EXPECT_EQ(block->total, row.total);
            numbers.push_back(block->number);
        }
        EXPECT_EQ(numbers, row.numbers);
    }
}

TEST(SimCalculator, SendRulesActOnTheNamedBlockAsOftenAsAsked) {
    SimCalculator calc;
    // Index 2 picks data block 2 and the final 2 limits the rule to two answers, so the third
    // attempt at that block gets the normal ACK.
    calc.AddRule({SimStep::kSendData, 2, SimAction::kReplace, MakeCalcPacket(kCalcNak, "01"), 2});
    ScopedCalcTransport use(calc);
    ASSERT_EQ(CalcConnect(), 1);
    const CalcBytes bytes = AllValues(2500);
    ASSERT_EQ(CalcSendFileCommand(bytes.size(), "", "F", "fls0"), 1);
    ASSERT_EQ(Expect(), CalcAckPacket());
    std::vector<std::string> answers;
    for (std::uint32_t i = 1; i <= 3; ++i) {
        CalcBytes escaped;
        // The last block is shorter: 2500 - 2048 leaves 452 bytes.
        EscapeCalcData(std::span<const unsigned char>(bytes.data() + (i - 1) * 1024, std::min<std::size_t>(1024, 2500 - (i - 1) * 1024)), &escaped);
        // The same block number goes out again until it is acknowledged, which ends because the
        // rule runs out.
        for (;;) {
            CalcSendDataPacket("45", 3, i, escaped);
            const CalcBytes answer = Expect();
            answers.push_back(std::to_string(i) + (answer[0] == kCalcNak ? " NAK" : " ACK"));
            if (answer[0] == kCalcAck) break;
        }
    }
    EXPECT_EQ(answers, (std::vector<std::string>{"1 ACK", "2 NAK", "2 NAK", "2 ACK", "3 ACK"}));
    // The blocks sent again replaced, not doubled, what came before.
    EXPECT_EQ(calc.File("", "F"), bytes);
    EXPECT_TRUE(calc.Errors().empty());
}

} // namespace
