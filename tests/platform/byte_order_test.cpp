/*
 * Checks the big-endian store and load helpers by looking at the bytes they write and by reading
 * the values back.
 */
#include "platform/byte_order.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace ondrava;

TEST(ByteOrder, StoresMostSignificantByteFirst) {
    unsigned char b[8];
    PutBigEndianInt32(b, -2);
    EXPECT_EQ(std::vector<unsigned char>(b, b + 4), (std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xFE}));
    EXPECT_EQ(GetBigEndianInt32(b), -2);
    PutBigEndianUInt16(b, 0x1234);
    EXPECT_EQ(b[0], 0x12);
    EXPECT_EQ(GetBigEndianUInt16(b), 0x1234);
    PutBigEndianDouble(b, 1.0);
    EXPECT_EQ(std::vector<unsigned char>(b, b + 8),
              (std::vector<unsigned char>{0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));
    for (double v : {0.0, -0.0, 1e9, -123456.789, std::numeric_limits<double>::denorm_min()}) {
        PutBigEndianDouble(b, v);
        // Comparing bit patterns tells -0.0 from 0.0, which == treats as equal; denorm_min has
        // only its lowest bit set, so losing that bit would show.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(GetBigEndianDouble(b)), std::bit_cast<std::uint64_t>(v));
    }
    double d = 1.0;
    ReverseBytes(d);
    ReverseBytes(d);
    EXPECT_EQ(d, 1.0);
}

} // namespace
