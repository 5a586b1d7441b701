// The link against the simulated calculator: the connection check, the free space exchange, the
// device information per model, reads that come split, joined, damaged or not at all, and one round
// over a real socket.

#include "calclink/calc_descriptor_transport.h"
#include "calclink/calc_link.h"
#include "calclink/calc_usb_transport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/calclink/sim_calculator.h"

namespace {

using namespace ondrava;
using namespace ondrava::test;

// A simulated calculator, or a real transport in its place, is installed behind the link's free
// functions, which are then called as a program would call them. Rules tell the simulator which
// answer to damage, replace or hold back, and its log of received packets shows what the link
// sent. The link works on one installed transport shared by these functions, so each test installs
// its own and connects before any exchange. Waiting is simulated except over the socket, where the
// real clock counts.
CalcBytes Bytes(std::string_view text) { return CalcBytes(text.begin(), text.end()); }

// Counts whole packets that are equal byte for byte, so a check with a different checksum would
// not be counted.
int CountOf(const std::vector<CalcBytes>& packets, const CalcBytes& wanted) {
    int count = 0;
    for (const CalcBytes& packet : packets) count += packet == wanted ? 1 : 0;
    return count;
}

// ---- Connecting ----------------------------------------------------------------------------------

TEST(CalcConnect, OnlyAnAckedCheckConnectsAndAFailedCheckClosesTheLink) {
    const auto started = std::chrono::steady_clock::now();
    SimCalculator calc;
    // The number in a rule says which occurrence of the step it applies to, and 0 means each one.
    // Here only the first check stays unanswered.
    calc.AddRule({SimStep::kCheck, 1, SimAction::kSilence});
    ScopedCalcTransport use(calc);

    EXPECT_EQ(CalcConnect(), 0);
    EXPECT_FALSE(CalcIsOpen());
    // This is the simulator's own waiting time; the real time is measured separately at the end of
    // the test.
    EXPECT_GE(calc.WaitedMs(), kCalcAnswerTimeoutMs);
    // The second check gets its answer; a third call takes the checked link as it is.
    EXPECT_EQ(CalcConnect(), 1);
    EXPECT_TRUE(CalcIsOpen());
    EXPECT_EQ(CalcConnect(), 1);
    // Three calls to CalcConnect but two checks: the failed one and the one that connected. The
    // third call returns 1 without sending another.
    EXPECT_EQ(CountOf(calc.Received(), CalcCheckPacket()), 2);
    CalcClose();
    EXPECT_FALSE(CalcIsOpen());
    // Simulated waiting costs no real second.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(500));
}

TEST(CalcConnect, AnythingButAnAckFails) {
    // The garbage row is seven bytes long, more than the six of an ACK, so it can't be refused for
    // its length and has to fail on its fields. In the last row the literal is split because a hex
    // escape would otherwise take the digits 00 as part of itself.
    const struct {
        const char* name;
        SimAction action;
        CalcBytes bytes;
    } rows[] = {
        {"NAK", SimAction::kReplace, MakeCalcPacket(kCalcNak, "00")},
        {"ACK with a spoilt checksum", SimAction::kBadChecksum, {}},
        {"garbage beginning with the ACK byte", SimAction::kReplace, Bytes("\x06zzzzzz")},
        {"half an ACK", SimAction::kReplace, Bytes("\x06" "00")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SimCalculator calc;
        calc.AddRule({SimStep::kCheck, 0, row.action, row.bytes});
        ScopedCalcTransport use(calc);
        EXPECT_EQ(CalcConnect(), 0);
        EXPECT_FALSE(CalcIsOpen());
    }
    // With no calculator present the connection has to fail before the check is sent, hence the
    // empty log below.
    SimCalculator absent;
    absent.SetPresent(false);
    ScopedCalcTransport use(absent);
    EXPECT_EQ(CalcConnect(), 0);
    EXPECT_TRUE(absent.Received().empty());
}

// Without a calculator (and, in CI, without USB access) the built-in transport fails cleanly.
TEST(CalcConnect, TheUsbTransportWithoutACalculatorFailsCleanly) {
    // Passing null selects the built-in transport and returns the one installed before, which must
    // be put back at the end so that later tests find the link as it was.
    CalcTransport* previous = InstallCalcTransport(nullptr);
    EXPECT_EQ(CalcConnect(), 0);
    EXPECT_FALSE(CalcIsOpen());
    // Sending on a link that did not open reports 0 instead of trying to open it again.
    EXPECT_EQ(CalcSendAck(), 0);
    InstallCalcTransport(previous);
}

TEST(CalcUsbIds, ConfiguredIdsAreParsedAndMalformedOnesLeftOut) {
    using Ids = std::vector<std::pair<std::uint16_t, std::uint16_t>>;
    EXPECT_EQ(CalcUsbTransport::ConfiguredIds("07cf:6101"), (Ids{{0x07CF, 0x6101}}));
    // Comma and semicolon both separate entries, and a bad entry does not spoil its neighbours.
    // Left out are x:1 (not hex), 12345:1 (more than 16 bits), 1:2:3 (three parts) and :5 (nothing
    // before the colon).
    EXPECT_EQ(CalcUsbTransport::ConfiguredIds("07cf:6101,1234:ABCD;x:1;12345:1;1:2:3;:5"),
              (Ids{{0x07CF, 0x6101}, {0x1234, 0xABCD}}));
    EXPECT_TRUE(CalcUsbTransport::ConfiguredIds("").empty());
}

// ---- Free space ----------------------------------------------------------------------------------

TEST(CalcCapacity, TheAnnouncedSizeFieldIsTheFreeSpace) {
    SimCalculator calc;
    calc.SetFreeSpace(0x0001F400);
    ScopedCalcTransport use(calc);
    ASSERT_EQ(CalcConnect(), 1);
    // Drops the connection check from the log, so that the comparison below sees the capacity
    // exchange alone.
    calc.ClearLog();
    // 0x1F400 is 128000. The calculator announces it in the size field of its own 4B command,
    // which it sends after the role swap.
    EXPECT_EQ(GetFlashCapacity("fls0"), 128000);
    // "4B" "1" "001C" "0000" "00000000" "000000000400" "fls0" sums to 0x774: checksum 0x8C.
    const std::vector<CalcBytes> expected = {
        Bytes("\x01" "4B1" "001C" "0000" "00000000" "000000000400" "fls0" "8C"),
        CalcRoleSwapPacket(),
        CalcAckPacket(),
    };
    // The order matters as much as the bytes: request, role swap to let the calculator speak, then
    // an ACK for its command.
    EXPECT_EQ(calc.Received(), expected);
    EXPECT_TRUE(calc.Errors().empty());
    // The largest 32-bit size must come back as a positive number. In a 32-bit signed result it
    // would turn into -1, the value that stands for failure.
    calc.SetFreeSpace(0xFFFFFFFFu);
    EXPECT_EQ(GetFlashCapacity("fls0"), 0xFFFFFFFFll);
}

TEST(CalcCapacity, AnyWrongAnswerGivesMinusOne) {
    // The rules hit both halves of the exchange: kCapacityRequest is the answer to the request,
    // kCapacity the answer to the role swap. The last row is built by MakeCalcPacket and so has a
    // correct checksum; only the X in its size field is wrong.
    const struct {
        const char* name;
        SimRule rule;
    } rows[] = {
        {"NAK to the request", {SimStep::kCapacityRequest, 0, SimAction::kReplace, MakeCalcPacket(kCalcNak, "00")}},
        {"damaged ACK", {SimStep::kCapacityRequest, 0, SimAction::kBadChecksum}},
        {"silence after the request", {SimStep::kCapacityRequest, 0, SimAction::kSilence}},
        {"silence after the role swap", {SimStep::kCapacity, 0, SimAction::kSilence}},
        {"an ACK where the command belongs", {SimStep::kCapacity, 0, SimAction::kReplace, CalcAckPacket()}},
        {"damaged command", {SimStep::kCapacity, 0, SimAction::kBadChecksum}},
        {"command with a size not hex",
         {SimStep::kCapacity, 0, SimAction::kReplace,
          *MakeCalcPacket(kCalcCommand, "4B", Bytes("0000" "0001F4X0" "000000000400" "fls0"))}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SimCalculator calc;
        calc.AddRule(row.rule);
        ScopedCalcTransport use(calc);
        // The rules leave the check alone, so the connection has to succeed and -1 can come from
        // the capacity exchange only.
        ASSERT_EQ(CalcConnect(), 1);
        EXPECT_EQ(GetFlashCapacity("fls0"), -1);
    }
}

// ---- Device information ----------------------------------------------------------------------------

TEST(CalcDeviceInfo, EachModelIsToldApart) {
    // No row has both flags set: a GII must not pass for a plain fx-9750, nor the other way round.
    const struct {
        const char* name;
        SimModel model;
        bool gii, fx9750;
    } rows[] = {
        {"fx-9860", SimModel::k9860, false, false},
        {"fx-9750GII", SimModel::k9750GII, true, false},
        {"fx-9750", SimModel::k9750, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SimCalculator calc(row.model);
        ScopedCalcTransport use(calc);
        ASSERT_EQ(CalcConnect(), 1);
        CalcBytes info;
        // The whole packet is counted: the size field 00A4 announces 164 data bytes, and type,
        // subtype, flag, size and checksum add 10, which makes 174.
        EXPECT_EQ(CalcRequestDeviceInfo(&info), 174);
        EXPECT_TRUE(CalcDeviceInfoComplete(info));
        EXPECT_EQ(CalcIsFx9750GII(info), row.gii);
        EXPECT_EQ(CalcIsFx9750(info), row.fx9750);
    }
    // Too short to hold byte 111: no fx-9750, and not complete.
    CalcBytes shortInfo(111, '7');
    EXPECT_FALSE(CalcIsFx9750(shortInfo));
    EXPECT_FALSE(CalcDeviceInfoComplete(shortInfo));
    shortInfo.push_back('7');
    // With 112 bytes the index exists and holds '7', which is enough for this test although the
    // packet is far from complete. Completeness has to be asked for separately.
    EXPECT_TRUE(CalcIsFx9750(shortInfo));
    // Twelve bytes, cut off right after Gy36, are too few to be told as a GII.
    EXPECT_FALSE(CalcIsFx9750GII(Bytes("\x06" "001" "00A4" "Gy36")));
}

// ---- Reads ----------------------------------------------------------------------------------------

TEST(CalcRead, PacketsArriveWholeHoweverTheyAreCutAndDamageIsNeverAPacket) {
    const struct {
        const char* name;
        SimOutput output;
        std::size_t split;
        SimAction action; // on the device information
        CalcBytes bytes;
        CalcReadStatus expected;
    } rows[] = {
        {"whole", SimOutput::kWhole, 0, SimAction::kReplace, {}, CalcReadStatus::kPacket},
        {"split into 7-byte reads", SimOutput::kSplit, 7, SimAction::kReplace, {}, CalcReadStatus::kPacket},
        {"split into 1-byte reads", SimOutput::kSplit, 1, SimAction::kReplace, {}, CalcReadStatus::kPacket},
        {"spoilt checksum", SimOutput::kWhole, 0, SimAction::kBadChecksum, {}, CalcReadStatus::kDamaged},
        {"silence", SimOutput::kWhole, 0, SimAction::kSilence, {}, CalcReadStatus::kNothing},
        {"cut off before its end", SimOutput::kWhole, 0, SimAction::kReplace, Bytes("\x06" "001" "00A4" "Gy36"),
         CalcReadStatus::kDamaged},
        {"garbage", SimOutput::kWhole, 0, SimAction::kReplace, Bytes("\x06 hello"), CalcReadStatus::kDamaged},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SimCalculator calc;
        calc.SetOutput(row.output, row.split);
        // An empty kReplace row means no rule at all: the simulator then gives its normal device
        // information. Rows with bytes or with another action need one.
        if (!row.bytes.empty() || row.action != SimAction::kReplace) {
            calc.AddRule({SimStep::kDeviceInfo, 0, row.action, row.bytes});
        }
        ScopedCalcTransport use(calc);
        ASSERT_EQ(CalcConnect(), 1);
        // The request is sent by hand, not through CalcRequestDeviceInfo, so that the status of
        // CalcRead itself can be checked.
        ASSERT_EQ(CalcSendPacket(MakeCalcShortCommand("01")), 1);
        CalcBytes packet;
        EXPECT_EQ(CalcRead(&packet), row.expected);
        if (row.expected == CalcReadStatus::kPacket) {
            EXPECT_EQ(packet.size(), 174u);
        }
        // Whatever came, the next exchange starts clean.
        EXPECT_EQ(GetFlashCapacity("fls0"), 1500000);
    }
}

TEST(CalcRead, JoinedPacketsAreGivenOneAtATime) {
    SimCalculator calc;
    calc.SetOutput(SimOutput::kJoined);
    // Answers the check with an ACK and a role swap in one read.
    CalcBytes joined = CalcAckPacket();
    const CalcBytes swap = CalcRoleSwapPacket();
    joined.insert(joined.end(), swap.begin(), swap.end());
    // CalcConnect uses up the first check, so the joined answer goes to the second one, sent by
    // hand below.
    calc.AddRule({SimStep::kCheck, 2, SimAction::kReplace, joined});
    ScopedCalcTransport use(calc);
    ASSERT_EQ(CalcConnect(), 1);
    ASSERT_EQ(CalcSendPacket(CalcCheckPacket()), 1);
    CalcBytes packet;
    ASSERT_EQ(CalcRead(&packet), CalcReadStatus::kPacket);
    EXPECT_EQ(packet, CalcAckPacket());
    // Nothing is sent between the two reads, so the role swap has to come from bytes the link kept
    // from the first one.
    ASSERT_EQ(CalcRead(&packet), CalcReadStatus::kPacket);
    EXPECT_EQ(packet, swap);
    // Both packets are used up, and neither is given twice.
    EXPECT_EQ(CalcRead(&packet), CalcReadStatus::kNothing);
}

// ---- Real bytes over a socket ------------------------------------------------------------------

TEST(CalcSocket, CheckDeviceInformationAndFreeSpaceOverARealStream) {
    for (const SimOutput output : {SimOutput::kWhole, SimOutput::kSplit}) {
        SCOPED_TRACE(output == SimOutput::kWhole ? "whole" : "split");
        SimCalculator calc(SimModel::k9750GII);
        calc.SetOutput(output, 5);
        calc.SetFreeSpace(4096);
        // The objects depend on each other in this order: the socket serves the calculator, and
        // the transport uses the socket's program end. They are destroyed in reverse, so the link
        // lets go of the transport before it disappears.
        SimCalculatorOnSocket socket(calc);
        CalcDescriptorTransport transport(socket.ProgramDescriptor());
        ScopedCalcTransport use(transport);
        ASSERT_EQ(CalcConnect(), 1);
        CalcBytes info;
        EXPECT_EQ(CalcRequestDeviceInfo(&info), 174);
        EXPECT_TRUE(CalcIsFx9750GII(info));
        EXPECT_EQ(GetFlashCapacity("fls0"), 4096);
        CalcClose();
        EXPECT_TRUE(calc.Errors().empty());
    }
    // A calculator that says nothing: the check times out after its second.
    SimCalculator silent;
    silent.AddRule({SimStep::kCheck, 0, SimAction::kSilence});
    SimCalculatorOnSocket socket(silent);
    CalcDescriptorTransport transport(socket.ProgramDescriptor());
    ScopedCalcTransport use(transport);
    // The clock starts after the setup and covers the check alone. Only a lower bound is tested,
    // so a slow machine can't make this fail.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(CalcConnect(), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(kCalcAnswerTimeoutMs));
}

} // namespace
