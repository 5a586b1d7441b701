#include "model/scramble.h"

#include "platform/byte_order.h"

#include <algorithm>
#include <array>

namespace ondrava {
namespace {

constexpr bool k62 = true;

constexpr ScrambleRange kJdPoint[] = {{0, 11, k62}, {13, 24, k62}, {28, 35},  {36, 43}, {44, 51},
                                      {52, 59},     {60, 67},      {68, 75},  {76, 83}, {84, 91},
                                      {92, 99},     {100, 107},    {108, 115}};
constexpr ScrambleRange kRoadElement[] = {{0, 11, k62}, {13, 24, k62}, {28, 35}, {36, 43},
                                          {44, 51},     {52, 55},      {56, 63}, {64, 71},
                                          {72, 79},     {80, 87},      {88, 95}, {96, 103}};
constexpr ScrambleRange kGradePoint[] = {{0, 7}, {8, 15}, {16, 23}};
constexpr ScrambleRange kBreakChain[] = {{0, 7}, {8, 15}};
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
    long long mask = (5LL * version + 123) % 256;
    return static_cast<int>(mask < 0 ? mask + 256 : mask);
}

void* ScrambleRecordImage(void* record, RouteKind kind, int version) noexcept {
    if (record == nullptr) return nullptr;
    auto* bytes = static_cast<unsigned char*>(record);
    const bool masked = version >= 62;
    const auto mask = static_cast<unsigned char>(ScrambleMask(version));
    for (const ScrambleRange& range : ScrambleRangesOf(kind)) {
        if (range.fromVersion62 && !masked) continue;
        std::reverse(bytes + range.first, bytes + range.last + 1);
        if (masked)
            for (int i = range.first; i <= range.last; ++i)
                bytes[i] ^= mask;
    }
    return record;
}

namespace {

// The field's bytes unmasked; reversed, they read as a big-endian number.
template <std::size_t Size>
std::array<unsigned char, Size> UnmaskedBytes(const unsigned char* at, int version) noexcept {
    const auto mask = static_cast<unsigned char>(version >= 62 ? ScrambleMask(version) : 0);
    std::array<unsigned char, Size> bytes;
    for (std::size_t i = 0; i < Size; ++i)
        bytes[i] = at[i] ^ mask;
    return bytes;
}

} // namespace

double ScrambledDoubleAt(const unsigned char* image, int offset, int version) noexcept {
    return GetBigEndianDouble(UnmaskedBytes<8>(image + offset, version).data());
}

std::int16_t ScrambledInt16At(const unsigned char* image, int offset, int version) noexcept {
    return static_cast<std::int16_t>(GetBigEndianUInt16(UnmaskedBytes<2>(image + offset, version).data()));
}

} // namespace ondrava
