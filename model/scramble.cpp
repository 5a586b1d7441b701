/*
 * Turns a route record into its stored image and back, in place, and can read one number out of a
 * stored image without restoring the record. A constant table gives the byte ranges of each kind,
 * and ScrambleRecordImage walks them, mirroring each range and XORing it with a mask byte derived
 * from the version. Mirroring and XOR each undo themselves, so one function serves both
 * directions. The two field readers undo only the mask and leave the mirrored order to a
 * big-endian read. Nothing here keeps state between calls, so the caller must pass the same kind
 * and version both times.
 */
#include "model/scramble.h"

#include "platform/byte_order.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace ondrava {
namespace {

// Fills the third field of a range; entries that omit it keep the default false and are reversed
// at every version.
constexpr bool k62 = true;

constexpr ScrambleRange kJdPoint[] = {{0, 11, k62}, {13, 24, k62}, {28, 35},  {36, 43}, {44, 51},
                                      {52, 59},     {60, 67},      {68, 75},  {76, 83}, {84, 91},
                                      {92, 99},     {100, 107},    {108, 115}};
constexpr ScrambleRange kRoadElement[] = {{0, 11, k62}, {13, 24, k62}, {28, 35}, {36, 43},
                                          {44, 51},     {52, 55},      {56, 63}, {64, 71},
                                          {72, 79},     {80, 87},      {88, 95}, {96, 103}};
constexpr ScrambleRange kGradePoint[] = {{0, 7}, {8, 15}, {16, 23}};
constexpr ScrambleRange kBreakChain[] = {{0, 7}, {8, 15}};
// The range 4 to 14 is 11 bytes long, so its middle byte, 9, keeps its place under reversal and is
// changed by the mask alone.
constexpr ScrambleRange kTransectPlate[] = {{0, 1},   {2, 3},   {4, 14},  {16, 19}, {20, 23}, {24, 27},
                                            {28, 31}, {32, 33}, {34, 35}, {36, 37}, {38, 39}};
constexpr ScrambleRange kSlopeData[] = {{0, 7}, {8, 11}, {12, 15}, {16, 19}};
constexpr ScrambleRange kSideSlope[] = {{0, 11}, {16, 19}};
constexpr ScrambleRange kSlopeFactor[] = {{0, 3}, {4, 7}, {8, 11}, {12, 15}, {16, 19}, {20, 23}};
constexpr ScrambleRange kPlateChangePoint[] = {{0, 7}, {8, 9}, {10, 11}, {12, 15}};
constexpr ScrambleRange kCoordinate[] = {{0, 11, k62}, {13, 24, k62}, {28, 35}, {36, 43}, {44, 51}};
constexpr ScrambleRange kConstruct[] = {{0, 3},   {4, 11},  {12, 19}, {20, 23}, {24, 27},
                                        {28, 31}, {32, 35}, {36, 39}, {40, 43}};
constexpr ScrambleRange kBridge[] = {{0, 11}, {16, 19}, {20, 27}, {28, 35}, {36, 43}, {44, 51}, {52, 59}};
constexpr ScrambleRange kBridgeItem[] = {{0, 11}, {16, 23}, {24, 31}, {32, 39}, {40, 47}, {48, 51}};
constexpr ScrambleRange kBridgeModel[] = {{0, 11}, {16, 19}};
constexpr ScrambleRange kBridgeAxis[] = {{0, 11}, {16, 19}, {20, 27}, {28, 35}, {36, 43}, {44, 51}};
constexpr ScrambleRange kTunnel[] = {{0, 11}, {16, 23}, {24, 31}, {32, 39}, {40, 43}};
constexpr ScrambleRange kTunnelModel[] = {{0, 11}, {16, 19}, {20, 27}, {28, 35}};
constexpr ScrambleRange kTunnelPoint[] = {{0, 11}, {16, 23}, {24, 31}};
constexpr ScrambleRange kModelItem[] = {{0, 7}, {8, 15}, {16, 23}, {24, 31}};
constexpr ScrambleRange kTunnelSection[] = {{0, 7}, {8, 11}, {12, 15}, {16, 19}, {28, 35}, {36, 43}};
constexpr ScrambleRange kTunnelMile[] = {{0, 7}, {8, 11}, {12, 15}, {16, 19}, {20, 23}, {24, 27}, {28, 31}};
constexpr ScrambleRange kTunnelOffset[] = {{0, 7}, {8, 11}, {12, 15}};

// The position in this list is the kind number, so the order must not change. A list that is too
// short still compiles and leaves the last kinds with empty spans, which would go unscrambled.
constexpr std::array<std::span<const ScrambleRange>, kRouteKindCount> kRangesByKind = {
    kJdPoint,          kRoadElement,      kGradePoint,    kBreakChain, kTransectPlate,
    kSlopeData,        kSideSlope,        kSlopeFactor,   {}, // kind 8 has no record
    kPlateChangePoint, kPlateChangePoint, kCoordinate,    kConstruct,  kBridge,
    kBridgeItem,       kBridgeModel,      kBridgeAxis,    kTunnel,     kTunnelModel,
    kTunnelPoint,      kModelItem,        kTunnelSection, kTunnelMile, kTunnelOffset};

} // namespace

std::span<const ScrambleRange> ScrambleRangesOf(RouteKind kind) noexcept {
    if (kind < 0 || kind >= kRouteKindCount) return {};
    return kRangesByKind[kind];
}

int ScrambleMask(int version) noexcept {
    // The remainder takes the sign of the dividend, hence the correction below: version -30 gives
    // -27, then 229. Version 62 gives 433 % 256 = 177.
    long long mask = (5LL * version + 123) % 256;
    return static_cast<int>(mask < 0 ? mask + 256 : mask);
}

namespace {

// Reverses a field of the width of Word and XORs it with `mask` (the mask byte in every byte), one
// word at a time: the ranges are mostly numbers of 2, 4 or 8 bytes, and records are scrambled by the
// million when a project is opened or saved.
template <typename Word> void ReverseWord(unsigned char* at, Word mask) noexcept {
    Word word;
    // Copying through memcpy allows fields at any alignment, such as the 8 bytes at offset 28.
    std::memcpy(&word, at, sizeof word);
    if constexpr (sizeof(Word) == 8) {
        word = __builtin_bswap64(word);
    } else if constexpr (sizeof(Word) == 4) {
        word = __builtin_bswap32(word);
    } else {
        word = __builtin_bswap16(word);
    }
    // Every byte of the mask is equal, so masking after the swap gives the same result as masking
    // before it.
    word ^= mask;
    std::memcpy(at, &word, sizeof word);
}

} // namespace

void* ScrambleRecordImage(void* record, RouteKind kind, int version) noexcept {
    if (record == nullptr) return nullptr;
    auto* bytes = static_cast<unsigned char*>(record);
    const bool masked = version >= 62;
    // A zero mask makes the XOR a no-op, so older versions take the same path and are only
    // reversed.
    const auto mask = static_cast<unsigned char>(masked ? ScrambleMask(version) : 0);
    // Repeats the mask byte eight times (177, or 0xB1, becomes 0xB1B1B1B1B1B1B1B1), so cutting it
    // to 4 or 2 bytes keeps the pattern.
    const std::uint64_t mask64 = mask * 0x0101010101010101ULL;
    for (const ScrambleRange& range : ScrambleRangesOf(kind)) {
        if (range.fromVersion62 && !masked) continue;
        unsigned char* at = bytes + range.first;
        // Both ends are inclusive, hence the + 1: 28 to 35 is 8 bytes.
        switch (range.last - range.first + 1) {
        case 8:
            ReverseWord<std::uint64_t>(at, mask64);
            break;
        case 4:
            ReverseWord<std::uint32_t>(at, static_cast<std::uint32_t>(mask64));
            break;
        case 2:
            ReverseWord<std::uint16_t>(at, static_cast<std::uint16_t>(mask64));
            break;
        // Takes the 12-byte ranges and the 11-byte one, which fit no single word.
        default:
            std::reverse(at, bytes + range.last + 1);
            for (unsigned char* b = at; b <= bytes + range.last; ++b)
                *b ^= mask;
            break;
        }
    }
    return record;
}

namespace {

// The field's bytes unmasked; reversed, they read as a big-endian number.
template <std::size_t Size>
std::array<unsigned char, Size> UnmaskedBytes(const unsigned char* at, int version) noexcept {
    // Must follow the same version rule as ScrambleRecordImage, or the readers would disagree with
    // the stored bytes.
    const auto mask = static_cast<unsigned char>(version >= 62 ? ScrambleMask(version) : 0);
    std::array<unsigned char, Size> bytes;
    for (std::size_t i = 0; i < Size; ++i)
        bytes[i] = at[i] ^ mask;
    return bytes;
}

} // namespace

double ScrambledDoubleAt(const unsigned char* image, int offset, int version) noexcept {
    // The temporary array lives until the end of the full expression, so its pointer stays valid
    // during the call.
    return GetBigEndianDouble(UnmaskedBytes<8>(image + offset, version).data());
}

std::int16_t ScrambledInt16At(const unsigned char* image, int offset, int version) noexcept {
    // At version 62 the stored bytes A3 85 unmask to 12 34 and read as 0x1234, or 4660; the cast
    // turns 0xFFFE into -2.
    return static_cast<std::int16_t>(GetBigEndianUInt16(UnmaskedBytes<2>(image + offset, version).data()));
}

} // namespace ondrava
