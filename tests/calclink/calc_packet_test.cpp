// The packets on the wire: every packet the link sends checked against bytes written out by hand,
// escaping both ways, the builders' refusals, and the reader cutting streams into checked packets.

#include "calclink/calc_link.h"
#include "calclink/calc_packet.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/calclink/sim_calculator.h"

namespace {

using namespace ondrava;
using namespace ondrava::test;

// Packets are checked at three levels: what the link's senders put on the wire, what the builders,
// escaping and parsers make of single packets, and how the reader cuts a stream of reads into
// packets. Expected bytes are written by hand, so a mistake shared by builder and parser can't
// hide. The sender tests open the device without the connection check, which keeps the log down to
// the one packet under test. The reader tests need no transport: they append reads and call Next
// until it wants more bytes.
CalcBytes Bytes(std::string_view text) { return CalcBytes(text.begin(), text.end()); }

// Makes failed comparisons readable: bytes outside 0x20 to 0x7E are shown as hex in angle
// brackets, so a plain ACK reads <06>00070.
std::string Printable(const CalcBytes& bytes) {
    std::string text;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F) {
            text += static_cast<char>(c);
        } else {
            // The text takes four characters and its terminating zero.
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", c);
            text += hex;
        }
    }
    return text;
}

// A data packet carrying 1024 zero bytes, written out by hand: each zero escapes to "\ " (5C 20).
// Its checksum: "45" "1" "0808" "0001" "0001" sum to 0x2EC; the 1024 pairs add 1024 * 0x7C, nothing
// modulo 256; 0x100 - 0xEC = 0x14.
CalcBytes ZeroBlockPacket() {
    // The size field counts escaped bytes: 0x0808 is 2056, eight digits for total and number plus
    // 2 * 1024. The type byte is a literal of its own because a hex escape would swallow the
    // digits after it.
    CalcBytes packet = Bytes("\x02" "451" "0808" "0001" "0001");
    for (int i = 0; i < 1024; ++i) {
        packet.push_back(0x5C);
        packet.push_back(0x20);
    }
    packet.push_back('1');
    packet.push_back('4');
    return packet;
}

// ---- The link's packets, as the calculator receives them ------------------------------------------

TEST(CalcPackets, EverySenderPutsTheBytesWorkedOutByHand) {
    const CalcBytes zeros(1024, 0x00);
    CalcBytes zerosEscaped;
    // The sender is given data already escaped, as CalcSendDataPacket does not escape it; the
    // expected packet below does not use this function.
    EscapeCalcData(zeros, &zerosEscaped);

    // The rows expect 1 from each sender. The device information row returns 1 itself, because
    // CalcRequestDeviceInfo returns the length of the answer instead, and only the request it
    // sends matters here.
    const struct {
        const char* name;
        std::function<int()> send;
        CalcBytes expected;
    } rows[] = {
        {"plain ACK", CalcSendAck, Bytes("\x06" "000" "70")},
        {"check", [] { return CalcSendPacket(CalcCheckPacket()); }, Bytes("\x05" "000" "70")},
        {"command 00", CalcSendCommand00, Bytes("\x01" "000" "70")},
        {"role swap", CalcSendRoleSwap, Bytes("\x03" "000" "70")},
        {"device information request", [] { CalcBytes info; CalcRequestDeviceInfo(&info); return 1; },
         Bytes("\x01" "010" "6F")},
        {"ACK 01", CalcSendAckYes, Bytes("\x06" "010" "6F")},
        {"NAK 03", CalcSendNakNoOverwrite, Bytes("\x15" "030" "6D")},
        {"terminate", CalcSendTerminate, Bytes("\x18" "010" "6F")},
        {"list request", CalcListFiles, Bytes("\x01" "4D1001C008000000000000000000400fls082")},
        {"delete", [] { return CalcDeleteFile("ROAD", "1.rod", "fls0"); },
         Bytes("\x01" "461" "0025" "0280" "00000000" "040500000400" "ROAD1.rodfls0" "C8")},
        {"request without folder", [] { return CalcRequestFile("", "DESIGN.rod", "fls0"); },
         Bytes("\x01" "441" "0026" "0000" "00000000" "000A00000400" "DESIGN.rodfls0" "68")},
        // The byte sums below, of everything after the type byte and before the checksum, by hand.
        // "24" "1" "0023" "00FE" "00000000" "040304000000" "ROADA.bcrd1": 0x973, checksum 0x8D.
        {"request of another device", [] { return CalcRequestOtherFile("ROAD", "A.b", "crd1"); },
         Bytes("\x01" "241" "0023" "00FE" "00000000" "040304000000" "ROADA.bcrd1" "8D")},
        // "45" "1" "0025" "0080" "0001F400" "040500000400" "ROADB.rodfls0": 0xA61, checksum 0x9F.
        {"file announcement", [] { return CalcSendFileCommand(128000, "ROAD", "B.rod", "fls0"); },
         Bytes("\x01" "451" "0025" "0080" "0001F400" "040500000400" "ROADB.rodfls0" "9F")},
        // "51" "1" "001C" "0000" "00000000" "000000000400" "fls0": 0x764, checksum 0x9C.
        {"optimise", [] { return CalcOptimizeStorage("fls0"); },
         Bytes("\x01" "511" "001C" "0000" "00000000" "000000000400" "fls0" "9C")},
        {"1024 zero bytes", [&] { return CalcSendDataPacket("45", 1, 1, zerosEscaped); },
         ZeroBlockPacket()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SimCalculator calc;
        ScopedCalcTransport use(calc);
        // CalcConnect would put a check packet into the log first, and the count of one below
        // would fail.
        ASSERT_TRUE(CalcOpenDevice());
        EXPECT_EQ(row.send(), 1);
        const std::vector<CalcBytes> received = calc.Received();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(Printable(received[0]), Printable(row.expected));
    }
    // Ten bytes of frame, eight of total and number, and 2048 of escaped zeros.
    EXPECT_EQ(ZeroBlockPacket().size(), 2066u);
}

TEST(CalcPackets, OverlongTextsAndDataAreRefusedAndNothingIsSent) {
    // Text lengths are two hex digits on the wire: 255 is FF and just fits, 256 would need a third
    // digit.
    const std::string text255(255, 'A');
    const std::string text256(256, 'A');
    // Total and number take part of the four-digit data size, so this block brings it to FFFF
    // exactly, and one more byte would need a fifth digit.
    const CalcBytes largest(kCalcMaxData - kCalcDataHeader, 'x');
    const CalcBytes tooLarge(kCalcMaxData - kCalcDataHeader + 1, 'x');
    // The expected sizes add up the packet: 10 for the frame, 24 for the mode, size and length
    // fields, then the texts. The 255-byte name with fls0 gives 10 + 24 + 255 + 4 = 293. The data
    // packet without data is 10 + 8 = 18.
    const struct {
        const char* name;
        std::function<int()> send;
        std::size_t sentBytes; // 0: refused
    } rows[] = {
        {"255-byte name", [&] { return CalcRequestFile("", text255, "fls0"); }, 10 + 24 + 255 + 4},
        {"256-byte name", [&] { return CalcRequestFile("", text256, "fls0"); }, 0},
        {"256-byte folder", [&] { return CalcSendFileCommand(1, text256, "A", "fls0"); }, 0},
        {"256-byte device", [&] { return CalcRequestOtherFile("", "A", text256); }, 0},
        {"256-byte delete name", [&] { return CalcDeleteFile("ROAD", text256, "fls0"); }, 0},
        {"size of 32 bits", [] { return CalcSendFileCommand(0xFFFFFFFFu, "", "A", "fls0"); }, 10 + 24 + 1 + 4},
        {"size over 32 bits", [] { return CalcSendFileCommand(0x100000000u, "", "A", "fls0"); }, 0},
        {"data size FFFF", [&] { return CalcSendDataPacket("45", 1, 1, largest); }, kCalcLargestPacket},
        {"data size 10000", [&] { return CalcSendDataPacket("45", 1, 1, tooLarge); }, 0},
        {"total FFFF", [] { return CalcSendDataPacket("45", 0xFFFF, 0xFFFF, {}); }, 18},
        {"total 10000", [] { return CalcSendDataPacket("45", 0x10000, 1, {}); }, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SimCalculator calc;
        ScopedCalcTransport use(calc);
        ASSERT_TRUE(CalcOpenDevice());
        EXPECT_EQ(row.send(), row.sentBytes > 0 ? 1 : 0);
        const std::vector<CalcBytes> received = calc.Received();
        // A refusal must leave the wire untouched: not even the head of a packet may have gone
        // out.
        ASSERT_EQ(received.size(), row.sentBytes > 0 ? 1u : 0u);
        if (row.sentBytes > 0) {
            EXPECT_EQ(received[0].size(), row.sentBytes);
            // Beyond its length, the packet sent must hold together, with its size field and
            // checksum matching its bytes.
            EXPECT_TRUE(ViewCalcPacket(received[0]).has_value());
        }
    }
}

// The transport is installed but not opened, and the senders must not open it on their own.
// Reading gives kNothing, the same as silence.
TEST(CalcPackets, AClosedLinkSendsNothing) {
    SimCalculator calc;
    ScopedCalcTransport use(calc);
    EXPECT_EQ(CalcSendAck(), 0);
    EXPECT_EQ(CalcListFiles(), 0);
    CalcBytes packet;
    EXPECT_EQ(CalcRead(&packet), CalcReadStatus::kNothing);
    EXPECT_TRUE(calc.Received().empty());
}

// ---- Escaping ----------------------------------------------------------------------------------

TEST(CalcEscaping, EveryByteValueGoesThereAndBack) {
    CalcBytes all;
    // All 256 values in order, so that the first escaped pairs can be foretold.
    for (int value = 0; value < 256; ++value) all.push_back(static_cast<unsigned char>(value));
    CalcBytes escaped;
    EscapeCalcData(all, &escaped);
    // 32 control bytes and the backslash take two bytes each, the other 223 one.
    EXPECT_EQ(escaped.size(), 289u);
    // A control byte becomes a backslash and the byte plus 0x20: 0x00 gives a backslash and a
    // space (0x20), 0x01 a backslash and an exclamation mark (0x21).
    EXPECT_EQ(Printable(CalcBytes(escaped.begin(), escaped.begin() + 4)), "\\ \\!");
    CalcBytes back;
    ASSERT_TRUE(UnescapeCalcData(escaped, &back));
    EXPECT_EQ(back, all);

    // These are C++ literals, so each doubled backslash is a single byte: the first row holds a,
    // two backslashes, b. In the second, the question mark is 0x3F, and 0x3F - 0x20 = 0x1F.
    const struct {
        const char* name;
        std::string escaped;
        bool ok;
        CalcBytes plain;
    } rows[] = {
        {"two backslashes", "a\\\\b", true, Bytes("a\\b")},
        {"escaped 0x1F", "\\?", true, {0x1F}},
        {"lone trailing backslash", "ab\\", false, Bytes("ab")},
        {"empty", "", true, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CalcBytes plain;
        EXPECT_EQ(UnescapeCalcData(Bytes(row.escaped), &plain), row.ok);
        // The output is compared after a failure too: a backslash with nothing after it gives
        // false, but the bytes before it, ab, have been written.
        EXPECT_EQ(plain, row.plain);
    }
}

// ---- Parsing the calculator's packets ----------------------------------------------------------

TEST(CalcParsing, CommandAndDataFieldsAreCheckedAgainstTheirPacket) {
    // The free space answer of a calculator with 0x1F400 bytes free.
    const CalcBytes capacity = Bytes("\x01" "4B1" "001C" "0000" "0001F400" "000000000400" "fls0" "71");
    const auto fields = ParseCalcCommand(capacity);
    ASSERT_TRUE(fields.has_value());
    EXPECT_EQ(fields->fileSize, 128000u);
    // The six lengths are 00 00 00 00 04 00. The fifth one is 4, so the four bytes of text belong
    // to index 4.
    EXPECT_EQ(fields->texts[4], "fls0");

    // Apart from the fault in its name each packet is well formed, with a correct checksum. The
    // text lengths must add up to exactly the bytes that follow them: for the four bytes of fls0,
    // both 5 and 3 are refused.
    const struct {
        const char* name;
        CalcBytes packet;
    } broken[] = {
        {"text lengths past the data", *MakeCalcPacket(kCalcCommand, "4B", Bytes("0000" "0001F400" "000000000500" "fls0"))},
        {"text lengths short of the data", *MakeCalcPacket(kCalcCommand, "4B", Bytes("0000" "0001F400" "000000000300" "fls0"))},
        {"size not hex", *MakeCalcPacket(kCalcCommand, "4B", Bytes("0000" "0001F4G0" "000000000400" "fls0"))},
        {"data shorter than the fields", *MakeCalcPacket(kCalcCommand, "4B", Bytes("0000" "0001F400"))},
        {"no data", MakeCalcShortCommand("4B")},
        {"no command", *MakeCalcPacket(kCalcAck, "4B", Bytes("0000" "0001F400" "000000000400" "fls0"))},
    };
    for (const auto& row : broken) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(ParseCalcCommand(row.packet).has_value());
    }

    // The total comes before the number: this is block 2 of 3.
    const CalcBytes packet = *MakeCalcDataPacket("45", 3, 2, Bytes("ab"));
    const auto block = ParseCalcDataPacket(packet);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(block->total, 3u);
    EXPECT_EQ(block->number, 2u);
    EXPECT_EQ(Printable(CalcBytes(block->escaped.begin(), block->escaped.end())), "ab");
    // Total and number need eight digits, and this packet has seven.
    EXPECT_FALSE(ParseCalcDataPacket(*MakeCalcPacket(kCalcData, "45", Bytes("0003000"))).has_value());
    // Eight digits this time, but the X in the total is not hex.
    EXPECT_FALSE(ParseCalcDataPacket(*MakeCalcPacket(kCalcData, "45", Bytes("000X0002"))).has_value());
}

// ---- The reader ----------------------------------------------------------------------------------

using Status = CalcPacketReader::Status;

struct ReaderCase {
    const char* name;
    std::vector<CalcBytes> reads;
    // What Next gives after all reads, until kIncomplete: packets as printable text, "damaged".
    std::vector<std::string> expected;
};

// Takes out all that is ready after each read, not just at the end, as a caller on a live link
// would. So the rows also test what the reader keeps from one read to the next.
void CheckReader(const ReaderCase& row) {
    SCOPED_TRACE(row.name);
    CalcPacketReader reader;
    std::vector<std::string> got;
    for (const CalcBytes& read : row.reads) {
        // Append may take less than it is offered, so each read in the rows must be within
        // kLargestAppend, or its tail would be lost.
        ASSERT_EQ(reader.Append(read), read.size());
        // One read can complete several packets, so Next is called until it reports kIncomplete.
        for (;;) {
            CalcBytes packet;
            const Status status = reader.Next(&packet);
            if (status == Status::kIncomplete) break;
            got.push_back(status == Status::kDamaged ? "damaged" : Printable(packet));
        }
        // Once Next wants more bytes, all that may remain is the beginning of one unfinished
        // packet.
        EXPECT_LE(reader.Held(), kCalcLargestPacket);
    }
    EXPECT_EQ(got, row.expected);
}

TEST(CalcReader, CutsStreamsIntoCheckedPackets) {
    const CalcBytes ack = CalcAckPacket();
    const CalcBytes swap = CalcRoleSwapPacket();
    CalcBytes zerosEscaped;
    EscapeCalcData(CalcBytes(1024, 0), &zerosEscaped);
    const CalcBytes block = *MakeCalcDataPacket("45", 1, 1, zerosEscaped);
    const CalcBytes largest = *MakeCalcDataPacket("45", 1, 1, CalcBytes(kCalcMaxData - kCalcDataHeader, 'x'));
    auto part = [](const CalcBytes& bytes, std::size_t from, std::size_t to) {
        // The end is limited to the size, so the last piece of a packet may be shorter than the
        // others.
        return CalcBytes(bytes.begin() + from, bytes.begin() + std::min(to, bytes.size()));
    };
    auto join = [](CalcBytes a, const CalcBytes& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    std::vector<CalcBytes> largestReads;
    // Cuts the largest packet into pieces as large as Append takes, the last one holding what is
    // left over.
    for (std::size_t at = 0; at < largest.size(); at += CalcPacketReader::kLargestAppend) {
        largestReads.push_back(part(largest, at, at + CalcPacketReader::kLargestAppend));
    }
    CalcBytes badSum = ack;
    // Index 5 is the last digit of the checksum: 70 becomes 71, still hex but the wrong sum.
    badSum[5] = '1';

    // Damage drops all that is held: the ACK behind hello in the same read is lost with it. In the
    // last row yy adds no second report, and the ACK that comes in a later read is found again.
    // The first 100 bytes of the 2066-byte block give nothing at all, as a missing rest is not
    // damage to the reader. A size that is not hex is reported at once, without waiting for more
    // bytes.
    const ReaderCase rows[] = {
        {"one packet over three reads", {part(ack, 0, 2), part(ack, 2, 4), part(ack, 4, 6)}, {Printable(ack)}},
        {"two packets in one read", {join(ack, swap)}, {Printable(ack), Printable(swap)}},
        {"a packet and the head of the next", {join(ack, part(block, 0, 9)), part(block, 9, 2066)},
         {Printable(ack), Printable(block)}},
        {"2066 bytes of one data packet", {block}, {Printable(block)}},
        {"the largest packet in the largest reads", largestReads, {Printable(largest)}},
        {"bad checksum", {badSum}, {"damaged"}},
        {"checksum not hex", {Bytes("\x06" "000" "7G")}, {"damaged"}},
        {"flag neither 0 nor 1", {Bytes("\x06" "002" "70")}, {"damaged"}},
        {"size not hex", {Bytes("\x02" "451" "08G8")}, {"damaged"}},
        {"size beyond the bytes", {part(block, 0, 100)}, {}},
        {"garbage first", {join(Bytes("hello"), ack)}, {"damaged"}},
        {"garbage after damage is dropped with it", {Bytes("xx"), Bytes("yy"), ack}, {"damaged", Printable(ack)}},
    };
    for (const ReaderCase& row : rows) CheckReader(row);
}

TEST(CalcReader, HoldsAtMostOneLargestPacketAndOneRead) {
    CalcPacketReader reader;
    const CalcBytes flood(CalcPacketReader::kLargestAppend * 2, 'x');
    // Of twice the limit only the first half is taken. The return value is how a caller learns
    // that bytes were left behind.
    EXPECT_EQ(reader.Append(flood), CalcPacketReader::kLargestAppend);
    // A header announcing the largest packet, then reads that never finish it.
    reader.Clear();
    // Eight bytes of head that promise 65535 bytes of data, so with its checksum the packet would
    // be 65545 bytes long.
    CalcBytes head = Bytes("\x02" "451" "FFFF");
    reader.Append(head);
    const CalcBytes filler(CalcPacketReader::kLargestAppend, 'y');
    std::size_t taken = head.size();
    for (int i = 0; i < 10; ++i) {
        taken += reader.Append(filler);
        CalcBytes packet;
        // Should all the announced bytes arrive, the checksum would be read from the filler, and y
        // is not a hex digit. The result would then be damage, and the loop has nothing more to
        // fill.
        if (reader.Next(&packet) != Status::kIncomplete) break;
    }
    EXPECT_LE(reader.Held(), CalcPacketReader::kCapacity);
}

} // namespace
