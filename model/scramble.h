#pragma once
// Scrambling of route records: the stored image of a record is its plain image with the bytes of each
// listed range in reverse order and, from format version 62, XORed with the mask byte of the version.
// Applying it twice with the same kind and version restores the record. Bytes outside the ranges are
// never touched; the ranges are the stored layout's, byte for byte, because stored files depend on
// them (CONSTRUCT 0-3, BRIDGE_ITEM 48-51 and TUNNEL 32-39 treat neighbouring fields as one unit, and
// TUNNEL_SECTION 20-27 stays plain).

#include "model/records.h"

#include <cstdint>
#include <span>

namespace ondrava {

struct ScrambleRange {
    std::uint8_t first; // inclusive byte offsets into the record
    std::uint8_t last;
    bool fromVersion62 = false; // left alone below version 62 (the texts of kinds 0, 1 and 11)
};

// The ranges of a kind; empty for kind 8 and any value outside 0 to 23.
std::span<const ScrambleRange> ScrambleRangesOf(RouteKind kind) noexcept;

// k(v) = (5v + 123) mod 256, 0 to 255 for every int version (computed in 64 bits).
int ScrambleMask(int version) noexcept;

// Scrambles (or unscrambles) a record image in place for exactly this version and returns it. A
// negative version is applied as it is: like any version below 62 it never masks. `record` must hold
// RouteRecordSize(kind) bytes. A kind without ranges leaves the record unchanged.
void* ScrambleRecordImage(void* record, RouteKind kind, int version) noexcept;

// The plain value of one field read straight from a stored image, for sort keys that need no more
// of the record. The field's bytes must be exactly one of the kind's ranges that every version
// scrambles (a double at `offset` to offset + 7, a 16-bit word at offset to offset + 1).
double ScrambledDoubleAt(const unsigned char* image, int offset, int version) noexcept;
std::int16_t ScrambledInt16At(const unsigned char* image, int offset, int version) noexcept;

} // namespace ondrava
