#include "files/byte_stream.h"

#include "tests/model/record_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

// Stored forms worked out by hand: big-endian, each byte XORed with 0xBF at version 116 (and 0xB1 at
// version 62), nothing XORed below 62.
TEST(ByteStream, WritesAndReadsMaskedNumbers) {
    ByteWriter writer;
    writer.WriteMaskedInt32(0, 116);
    writer.WriteMaskedInt32(1, 116);
    writer.WriteMaskedInt32(-2, 61);
    writer.WriteMaskedDouble(1.0, 116);
    writer.WriteMaskedDouble(1.0, 62);
    writer.WriteMaskedFloat(1.0f, 116);
    writer.WriteUInt16(116);
    writer.WriteInt32(0x01020304);
    writer.WriteDouble(-2.0);
    const char name[12] = {'A', 'B'};
    writer.WriteText(name, 12, 116);
    EXPECT_EQ(Hex(writer.Bytes()), Hex(ParseHex("BF BF BF BF | BF BF BF BE | FF FF FF FE | 80 4F BFx6 "
                                                "| 8E 41 B1x6 | 80 3F BF BF | 00 74 | 01 02 03 04 "
                                                "| C0 00x7 | BFx10 FD FE")));

    ByteReader reader(writer.Bytes());
    std::int32_t i32[4];
    double f64[3];
    float f32;
    std::uint16_t u16;
    char text[12];
    ASSERT_TRUE(reader.ReadMaskedInt32(&i32[0], 116) && reader.ReadMaskedInt32(&i32[1], 116) &&
                reader.ReadMaskedInt32(&i32[2], 61));
    ASSERT_TRUE(reader.ReadMaskedDouble(&f64[0], 116) && reader.ReadMaskedDouble(&f64[1], 62));
    ASSERT_TRUE(reader.ReadMaskedFloat(&f32, 116) && reader.ReadUInt16(&u16) && reader.ReadInt32(&i32[3]));
    ASSERT_TRUE(reader.ReadDouble(&f64[2]) && reader.ReadText(text, 12, 116));
    EXPECT_EQ(i32[0], 0);
    EXPECT_EQ(i32[1], 1);
    EXPECT_EQ(i32[2], -2);
    EXPECT_EQ(i32[3], 0x01020304);
    EXPECT_EQ(f64[0], 1.0);
    EXPECT_EQ(f64[1], 1.0);
    EXPECT_EQ(f64[2], -2.0);
    EXPECT_EQ(f32, 1.0f);
    EXPECT_EQ(u16, 116);
    EXPECT_EQ(std::string(text, 12), std::string("AB\0\0\0\0\0\0\0\0\0\0", 12));
    EXPECT_EQ(reader.Remaining(), 0u);
}

TEST(ByteStream, RefusesReadsPastTheEnd) {
    const Bytes bytes = ParseHex("01 02 03");
    ByteReader reader(bytes);
    std::int32_t value = 7;
    EXPECT_FALSE(reader.ReadInt32(&value));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(reader.Position(), 0u);
    std::uint16_t half;
    EXPECT_TRUE(reader.ReadUInt16(&half));
    EXPECT_EQ(half, 0x0102);
    char text[2];
    EXPECT_FALSE(reader.ReadText(text, 2, 116));
    EXPECT_FALSE(reader.Skip(2));
    EXPECT_FALSE(reader.Seek(4));
    EXPECT_EQ(reader.Position(), 2u);
    EXPECT_TRUE(reader.Seek(3));
    EXPECT_EQ(reader.Remaining(), 0u);
}

// Like a file opened for update: a write replaces bytes and extends the end, later bytes stay.
TEST(ByteStream, WritesOverBytesAndPastTheEnd) {
    ByteWriter writer(ParseHex("FFx13"), 4);
    EXPECT_TRUE(writer.WriteInt32(0));
    EXPECT_EQ(Hex(writer.Bytes()), Hex(ParseHex("FFx4 00x4 FFx5")));
    EXPECT_TRUE(writer.WriteFill(0x11, 7));
    EXPECT_EQ(writer.Size(), 15u);
    EXPECT_FALSE(writer.Seek(16));
    EXPECT_TRUE(writer.Seek(0));
    EXPECT_TRUE(writer.WriteBytes("\x01", 1));
    EXPECT_EQ(Hex(writer.Bytes()), Hex(ParseHex("01 FFx3 00x4 11x7")));
    // Over the last two bytes and two past them; the position follows.
    EXPECT_TRUE(writer.Seek(13));
    EXPECT_TRUE(writer.WriteBytes("\xA1\xA2\xA3\xA4", 4));
    EXPECT_TRUE(writer.WriteBytes("\xB1", 1));
    EXPECT_EQ(Hex(writer.Bytes()), Hex(ParseHex("01 FFx3 00x4 11x5 A1 A2 A3 A4 B1")));
}

// The same random writes into a writer that keeps everything and into one that hands its bytes on in
// pieces give the same bytes; the pieces go out once they are full, and seeks back stay within what
// is still held.
TEST(ByteStream, AWriterHandingOnPiecesWritesWhatOneBufferHolds) {
    std::mt19937 random(45);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{1000}}) {
        SCOPED_TRACE(piece);
        ByteWriter whole;
        Bytes handed;
        std::vector<std::size_t> pieces;
        ByteWriter streamed(
            [&](std::span<const unsigned char> bytes) {
                handed.insert(handed.end(), bytes.begin(), bytes.end());
                pieces.push_back(bytes.size());
                return true;
            },
            piece);
        for (int step = 0; step < 3000; ++step) {
            const int what = static_cast<int>(random() % 6);
            const auto value = static_cast<std::int32_t>(random());
            auto both = [&](auto write) {
                const bool a = write(whole), b = write(streamed);
                ASSERT_EQ(a, b) << step;
            };
            if (what == 0) {
                both([&](ByteWriter& w) { return w.WriteMaskedInt32(value, 116); });
            } else if (what == 1) {
                both([&](ByteWriter& w) { return w.WriteMaskedDouble(value * 0.25, 116); });
            } else if (what == 2) {
                const char text[12] = {'K', static_cast<char>(value)};
                both([&](ByteWriter& w) { return w.WriteText(text, sizeof text, 116); });
            } else if (what == 3) {
                both([&](ByteWriter& w) { return w.WriteFill(static_cast<unsigned char>(value), value & 31); });
            } else if (what == 4) {
                const Bytes record(static_cast<std::size_t>(value & 127), static_cast<unsigned char>(value >> 8));
                both([&](ByteWriter& w) { return w.WriteBytes(record.data(), record.size()); });
            } else {
                // Back a little, as far as the streamed writer still holds, and on from there.
                const std::size_t held = streamed.Size() - streamed.Bytes().size();
                const std::size_t back = std::min<std::size_t>(value & 15, streamed.Position() - held);
                const std::size_t to = streamed.Position() - back;
                ASSERT_TRUE(whole.Seek(to));
                ASSERT_TRUE(streamed.Seek(to));
            }
            ASSERT_EQ(streamed.Position(), whole.Position());
            ASSERT_EQ(streamed.Size(), whole.Size());
        }
        if (streamed.Size() > streamed.Bytes().size()) {
            EXPECT_FALSE(streamed.Seek(0)) << "handed-on bytes cannot be written again";
        }
        ASSERT_TRUE(streamed.Finish());
        EXPECT_TRUE(handed == whole.Bytes());
        EXPECT_TRUE(streamed.Bytes().empty());
        for (std::size_t i = 0; i + 1 < pieces.size(); ++i)
            EXPECT_GE(pieces[i], piece);
    }
}

// A sink that refuses its bytes fails that write and every later one, and Finish reports it.
TEST(ByteStream, ARefusedPieceFailsTheWrites) {
    int calls = 0;
    ByteWriter streamed(
        [&](std::span<const unsigned char>) {
            ++calls;
            return calls < 2;
        },
        8);
    EXPECT_TRUE(streamed.WriteBytes("12345678", 8));
    EXPECT_TRUE(streamed.WriteInt32(1)); // hands the first piece on
    EXPECT_TRUE(streamed.WriteInt32(2));
    EXPECT_FALSE(streamed.WriteInt32(3)); // the second piece is refused
    EXPECT_FALSE(streamed.WriteFill(0, 2));
    EXPECT_FALSE(streamed.WriteText("AB", 2, 116));
    EXPECT_FALSE(streamed.Finish());
    EXPECT_EQ(calls, 2);
}

} // namespace
