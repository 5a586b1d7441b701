/*
 * Checks the stored form of route records, in which byte ranges are reversed and, from version 62
 * on, XORed with a mask computed from the version. Hand-worked images fix the exact bytes, while
 * the table kLayouts, with its sizes and untouched bytes, drives tests that fill records with
 * random contents. Those tests compare the scrambler with the ranges it reports, with a plain
 * byte-by-byte form of the rule, and with itself, since scrambling twice must give back the
 * record. The random generators start from fixed seeds, so a failing run can be repeated.
 */
#include "model/scramble.h"

#include "tests/model/record_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

namespace {

using namespace ondrava;
using namespace ondrava::test;

// One record and the image expected for it. The negative version is a sign used by this table
// only: the scrambler itself takes negative versions and still reverses bytes for them, as the
// inverse test further down requires.
struct GoldenCase {
    const char* name;
    Bytes plain;
    RouteKind kind;
    int version;        // negative: the plain image itself is checked
    std::string stored; // hex; tokens like BFx9 repeat a byte
};

// The expected bytes assume a little-endian host. There 1.0 lies in memory as 00 00 00 00 00 00 F0
// 3F; reversed it is 3F F0 00 00 00 00 00 00, the version 61 image, and XOR with BF, the mask of
// version 116, turns that into 80 4F BF BF BF BF BF BF.
std::vector<GoldenCase> GoldenCases() {
    GRADE_POINT one{1.0, 0, 0};
    GRADE_POINT point{1234.5, 56.78, 3000.0};
    JD_POINT jd{};
    // Only the three letters are copied; the zeros from jd{} fill the rest of the text. Reversing
    // all twelve bytes brings those zeros to the front, so the version 116 image starts with nine
    // BF, followed by 31, 44 and 4A under the mask: 8E, FB, F5.
    std::memcpy(jd.Name, "JD1", 3);
    jd.N = 1000.0;
    jd.Radius = 500.0;
    // After the texts: N, E, Z, Mile, Radius, then six more doubles.
    const std::string jd116 =
        "BFx9 8E FB F5 00 | BFx12 | 00 00 00 | FF 30 FF BF BF BF BF BF | BFx8 | BFx8 | BFx8 "
        "| FF C0 FF BF BF BF BF BF | BFx8 BFx8 BFx8 BFx8 BFx8 BFx8";
    // Versions 61 and 62 stand on either side of the change. At 61 numbers are reversed without a
    // mask; at 62 the mask B1 joins in, so a zero byte is stored as B1. The version 50 row also
    // shows the text still running forwards.
    return {
        {"grade point 1.0, v116", BytesOf(one), RK_PROFILE_DATAS, 116, "80 4F BF BF BF BF BF BF BFx16"},
        {"grade point 1.0, v61", BytesOf(one), RK_PROFILE_DATAS, 61, "3F F0 00 00 00 00 00 00 00x16"},
        {"grade point is plain in memory", BytesOf(point), RK_PROFILE_DATAS, -1,
         "00 00 00 00 00 4A 93 40 | A4 70 3D 0A D7 63 4C 40 | 00 00 00 00 00 70 A7 40"},
        {"grade point, v116", BytesOf(point), RK_PROFILE_DATAS, 116,
         "FF 2C F5 BF BF BF BF BF | FF F3 DC 68 B5 82 CF 1B | FF 18 CF BF BF BF BF BF"},
        {"grade point, v62", BytesOf(point), RK_PROFILE_DATAS, 62,
         "F1 22 FB B1 B1 B1 B1 B1 | F1 FD D2 66 BB 8C C1 15 | F1 16 C1 B1 B1 B1 B1 B1"},
        {"grade point, v61", BytesOf(point), RK_PROFILE_DATAS, 61,
         "40 93 4A 00 00 00 00 00 | 40 4C 63 D7 0A 3D 70 A4 | 40 A7 70 00 00 00 00 00"},
        {"intersection point, v116", BytesOf(jd), RK_JDS, 116, jd116},
        {"intersection point, v50", BytesOf(jd), RK_JDS, 50,
         "4A 44 31 00x10 | 00x13 | 00 00 | 40 8F 40 00 00 00 00 00 | 00x24 | 40 7F 40 00 00 00 00 00 | "
         "00x48"},
    };
}

TEST(ScrambleRecordImage, MatchesHandWorkedImages) {
    for (const auto& c : GoldenCases()) {
        SCOPED_TRACE(c.name);
        Bytes image = c.plain;
        if (c.version >= 0) ScrambleRecordImage(image.data(), c.kind, c.version);
        EXPECT_EQ(Hex(image), Hex(ParseHex(c.stored)));
        // The same call has to undo itself, because a second reversal and a second XOR with the
        // same mask cancel the first. This holds only if the version is the same both times, since
        // the mask depends on it.
        if (c.version >= 0) ScrambleRecordImage(image.data(), c.kind, c.version);
        EXPECT_EQ(image, c.plain);
    }
}

TEST(ScrambleRecordImage, TreatsTheElementFlagAsOneWord) {
    ROAD_ELEMENT element{};
    element.AzimuthEntered = 1;
    ScrambleRecordImage(&element, RK_SECTIONS, 116);
    Bytes image = BytesOf(element);
    // The flag 1 is 01 00 00 00 in memory, 00 00 00 01 reversed, and BF BF BF BE under the mask.
    // Were it handled as two 16-bit halves, the BE would come second instead of last.
    EXPECT_EQ(Hex(Bytes(image.begin() + 52, image.begin() + 56)), "BF BF BF BE ");
}

// Where the stored layout takes neighbouring fields as one number, they change places; a field it
// never touches stays plain.
TEST(ScrambleRecordImage, KeepsTheStoredLayoutsQuirks) {
    // The cases run at version 61, where no mask hides the exchange. The 16-bit values 1 and 2 are
    // 01 00 02 00 in memory; reversed as one group of four they become 00 02 00 01, which puts the
    // second field first. The tunnel section offset keeps its little-endian form of 1.0.
    CONSTRUCT construct{};
    construct.Type = 1;
    construct.MakeType = 2;
    BRIDGE_ITEM item{};
    item.Model = 1;
    item.Type = 2;
    TUNNEL tunnel{};
    tunnel.FirstWord = 1;
    tunnel.SlopePlate = 2;
    TUNNEL_SECTION section{};
    section.Offset = 1.0;
    const struct {
        const char* name;
        Bytes plain;
        RouteKind kind;
        int first, last;
        std::string stored;
    } cases[] = {
        {"structure type and make", BytesOf(construct), RK_CONSTRUCTS, 0, 3, "00 02 00 01"},
        {"bridge item model and type", BytesOf(item), RK_BRIDGE_ITEMS, 48, 51, "00 02 00 01"},
        {"tunnel first word and slope plate", BytesOf(tunnel), RK_TUNNELS, 32, 39, "00 00 00 02 00 00 00 01"},
        {"tunnel section offset", BytesOf(section), RK_TUNNEL_SECTIONS, 20, 27, "00 00 00 00 00 00 F0 3F"},
    };
    for (const auto& c : cases) {
        Bytes image = c.plain;
        ScrambleRecordImage(image.data(), c.kind, 61);
        EXPECT_EQ(Hex(Bytes(image.begin() + c.first, image.begin() + c.last + 1)), Hex(ParseHex(c.stored)))
            << c.name;
    }
}

// The table of the stored layout, written out independently of the scrambler's own: for each kind its
// size and the bytes the scrambler never touches.
struct LayoutCase {
    RouteKind kind;
    int size;
    // Both ends are included, so {12, 12} is a single byte. An empty list means that every byte of
    // the record belongs to some range.
    std::vector<std::pair<int, int>> untouched;
};

// The tests below loop over this table, so a record kind without a row here is left out of the
// coverage, inverse and byte-by-byte checks.
const LayoutCase kLayouts[] = {
    {RK_JDS, 116, {{12, 12}, {25, 27}}},
    {RK_SECTIONS, 104, {{12, 12}, {25, 27}}},
    {RK_PROFILE_DATAS, 24, {}},
    {RK_BREAK_PILES, 16, {}},
    {RK_TRANSECTS, 40, {{15, 15}}},
    {RK_SLOPE_DATAS, 20, {}},
    {RK_SIDE_SLOPES, 24, {{12, 15}, {20, 23}}},
    {RK_SLOPE_FACTORS, 24, {}},
    {RK_WIDE_PLUS_POINTS, 16, {}},
    {RK_SUPER_ELE_POINTS, 16, {}},
    {RK_CONTROL_POINTS, 52, {{12, 12}, {25, 27}}},
    {RK_CONSTRUCTS, 44, {}},
    {RK_BRIDGES, 68, {{12, 15}, {60, 67}}},
    {RK_BRIDGE_ITEMS, 52, {{12, 15}}},
    {RK_BRIDGE_MODELS, 24, {{12, 15}, {20, 23}}},
    {RK_BRIDGE_AXES, 52, {{12, 15}}},
    {RK_TUNNELS, 60, {{12, 15}, {44, 59}}},
    {RK_TUNNEL_MODELS, 40, {{12, 15}, {36, 39}}},
    {RK_TUNNEL_POINTS, 32, {{12, 15}}},
    {RK_MODEL_ITEMS, 32, {}},
    {RK_TUNNEL_SECTIONS, 44, {{20, 27}}},
    {RK_TUNNEL_MILES, 32, {}},
    {RK_TUNNEL_OFFSETS, 16, {}},
};

bool Untouched(const LayoutCase& layout, int byte) {
    for (auto [first, last] : layout.untouched)
        if (byte >= first && byte <= last) return true;
    return false;
}

TEST(ScrambleRangesOf, CoverEachRecordExactlyOnceWithTheUntouchedBytes) {
    for (const auto& layout : kLayouts) {
        SCOPED_TRACE(layout.kind);
        ASSERT_EQ(RouteRecordSize(layout.kind), layout.size);
        std::vector<int> cover(layout.size, 0);
        for (const auto& range : ScrambleRangesOf(layout.kind)) {
            // These two checks abort the test before the counting loop can write past the end of
            // cover.
            ASSERT_LE(range.first, range.last);
            ASSERT_LT(range.last, layout.size);
            for (int i = range.first; i <= range.last; ++i)
                ++cover[i];
        }
        // A byte missed by the ranges counts 0 and one in two ranges counts 2, so both a gap and
        // an overlap fail. A listed untouched byte must have a count of 0, because the table adds
        // the 1 itself.
        for (int i = 0; i < layout.size; ++i)
            EXPECT_EQ(cover[i] + (Untouched(layout, i) ? 1 : 0), 1) << "byte " << i;
    }
}

TEST(ScrambleRecordImage, IsItsOwnInverseAndLeavesUntouchedBytesAlone) {
    std::mt19937 random(20240611);
    for (const auto& layout : kLayouts) {
        for (int version : {-1, 0, 61, 62, 116, 1000}) {
            SCOPED_TRACE(testing::Message() << "kind " << layout.kind << " version " << version);
            const Bytes plain = RandomImage(random, layout.size);
            Bytes image = plain;
            ScrambleRecordImage(image.data(), layout.kind, version);
            // Without this check a scrambler that did nothing would pass the round trip. It holds
            // below version 62 as well, because numbers are reversed there even though no mask is
            // applied.
            EXPECT_NE(image, plain);
            for (int i = 0; i < layout.size; ++i) {
                if (Untouched(layout, i)) {
                    EXPECT_EQ(image[i], plain[i]) << "byte " << i;
                }
            }
            ScrambleRecordImage(image.data(), layout.kind, version);
            EXPECT_EQ(image, plain);
        }
    }
}

// The rule byte by byte, as the ranges define it: reverse each range, then XOR its bytes with the mask.
void ScrambleByteByByte(unsigned char* bytes, RouteKind kind, int version) {
    const bool masked = version >= 62;
    const auto mask = static_cast<unsigned char>(ScrambleMask(version));
    for (const ScrambleRange& range : ScrambleRangesOf(kind)) {
        // Below version 62 a range with this flag is skipped entirely, neither reversed nor
        // masked.
        if (range.fromVersion62 && !masked) continue;
        // The range includes its last byte, while std::reverse wants the position after it.
        std::reverse(bytes + range.first, bytes + range.last + 1);
        if (masked)
            for (int i = range.first; i <= range.last; ++i)
                bytes[i] ^= mask;
    }
}

// The word-at-a-time scrambler gives the bytes of the rule byte by byte for every kind, field width
// and version, masked or not.
TEST(ScrambleRecordImage, GivesTheBytesOfTheByteByByteRule) {
    std::mt19937 random(48);
    for (const auto& layout : kLayouts) {
        // 61, 62 and 63 surround the version where masking starts. INT_MIN and INT_MAX reach the
        // values where five times the version no longer fits an int.
        for (int version : {INT_MIN, -1, 0, 61, 62, 63, 101, 116, 1000, INT_MAX}) {
            SCOPED_TRACE(testing::Message() << "kind " << layout.kind << " version " << version);
            for (int trial = 0; trial < 10; ++trial) {
                Bytes image = RandomImage(random, layout.size);
                Bytes expected = image;
                ScrambleByteByByte(expected.data(), layout.kind, version);
                ScrambleRecordImage(image.data(), layout.kind, version);
                ASSERT_EQ(Hex(image), Hex(expected));
            }
        }
    }
}

// A field read straight from the stored image is the field of the unscrambled record, bit for bit.
TEST(ScrambledFieldAt, ReadsTheFieldOfTheUnscrambledRecord) {
    // The readers receive an offset and a version but no record kind, so they suit fields that are
    // reversed on their own. Where two neighbours are reversed together, as in the first four
    // bytes of CONSTRUCT, the bytes at an offset belong to the other field.
    const struct {
        const char* name;
        RouteKind kind;
        int offset;
        bool isDouble;
    } fields[] = {
        {"slope data chainage", RK_SLOPE_DATAS, 0, true},
        {"widening point chainage", RK_WIDE_PLUS_POINTS, 0, true},
        {"superelevation point plate", RK_SUPER_ELE_POINTS, 8, false},
        {"grade point level", RK_PROFILE_DATAS, 8, true},
    };
    std::mt19937 random(5);
    for (const auto& field : fields) {
        for (int version : {-1, 0, 61, 62, 116, 1000}) {
            SCOPED_TRACE(testing::Message() << field.name << ", version " << version);
            for (int trial = 0; trial < 20; ++trial) {
                const Bytes plain = RandomImage(random, RouteRecordSize(field.kind));
                Bytes image = plain;
                ScrambleRecordImage(image.data(), field.kind, version);
                if (field.isDouble) {
                    const double value = ScrambledDoubleAt(image.data(), field.offset, version);
                    // The bytes are compared, not the numbers: random bytes can form a NaN, which
                    // is unequal even to itself.
                    EXPECT_EQ(Hex(BytesOf(value)),
                              Hex(Bytes(plain.begin() + field.offset, plain.begin() + field.offset + 8)));
                } else {
                    const std::int16_t value = ScrambledInt16At(image.data(), field.offset, version);
                    EXPECT_EQ(Hex(BytesOf(value)),
                              Hex(Bytes(plain.begin() + field.offset, plain.begin() + field.offset + 2)));
                }
            }
        }
    }
}

TEST(ScrambleRecordImage, KeepsTextsPlainBelowVersion62) {
    std::mt19937 random(7);
    // The first 28 bytes of these three kinds are two texts of twelve bytes plus the untouched
    // bytes 12 and 25 to 27, so at version 61 the whole stretch must stay as it was.
    for (RouteKind kind : {RK_JDS, RK_SECTIONS, RK_CONTROL_POINTS}) {
        const Bytes plain = RandomImage(random, RouteRecordSize(kind));
        Bytes image = plain;
        ScrambleRecordImage(image.data(), kind, 61);
        EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + 28, image.begin())) << kind;
    }
}

TEST(ScrambleRecordImage, LeavesKindsWithoutRecordsUnchanged) {
    std::mt19937 random(3);
    // 128 bytes is more than the largest record, 116, so applying some other kind's layout by
    // mistake would show up as a changed byte inside the buffer.
    const Bytes plain = RandomImage(random, 128);
    for (int kind : {8, 24, -1, INT_MAX, INT_MIN}) {
        Bytes image = plain;
        ScrambleRecordImage(image.data(), static_cast<RouteKind>(kind), 116);
        EXPECT_EQ(image, plain) << kind;
        EXPECT_TRUE(ScrambleRangesOf(static_cast<RouteKind>(kind)).empty());
        EXPECT_EQ(RouteRecordSize(static_cast<RouteKind>(kind)), 0);
    }
}

// For version 116 the sum is 5 × 116 + 123 = 703, and 703 - 2 × 256 = 191, which is BF. For -1 it
// is 118. INT_MAX leaves the same remainder as -1, and INT_MIN the same as 0, so wrapping must not
// disturb the low byte.
TEST(ScrambleMask, IsFiveVersionsPlus123ModuloByteForEveryInt) {
    const std::pair<int, int> cases[] = {{116, 0xBF}, {62, 0xB1},     {61, 172},     {0, 123},
                                         {-1, 118},   {INT_MAX, 118}, {INT_MIN, 123}};
    for (auto [version, mask] : cases)
        EXPECT_EQ(ScrambleMask(version), mask) << version;
}

} // namespace
