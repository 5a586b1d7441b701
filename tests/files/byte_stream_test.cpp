#include "files/byte_stream.h"

#include "tests/model/record_bytes.h"

#include <gtest/gtest.h>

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

} // namespace
