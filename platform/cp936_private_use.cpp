/*
 * Converts between two-byte GBK codes and the private-use characters U+E000..U+E864, in both
 * directions. Three areas are computed from the pair's position; the remaining pairs are found by
 * walking one table of runs. Both directions share the same constants and table, which keeps them
 * inverse to each other.
 */
#include "platform/cp936_private_use.h"

namespace ondrava {
namespace {

// The three user-defined areas, mapped by position.
constexpr char16_t kUserArea1 = 0xE000; // AAA1-AFFE
// Each area starts where the one before ends: 6 leads of 94 trails are 564 (0x234) characters.
constexpr char16_t kUserArea2 = 0xE234; // F8A1-FEFE
constexpr char16_t kUserArea3 = 0xE4C6; // A140-A7A0
// The pairs that GBK leaves unassigned in the symbol rows, at the tail of row 55 and in the FE
// compatibility row take U+E766..U+E864, numbered upward in byte order over these runs.
constexpr char16_t kFirstListed = 0xE766;
constexpr char16_t kLastListed = 0xE864;

struct PairRun {
    unsigned char lead, firstTrail, lastTrail;
};
// The order is part of the mapping: a run starts at kFirstListed plus the lengths of the runs
// before it, so a changed run shifts all later ones. The lengths add up to 255, exactly
// U+E766..U+E864.
constexpr PairRun kListedRuns[] = {
    {0xA2, 0xAB, 0xB0}, {0xA2, 0xE3, 0xE4}, {0xA2, 0xEF, 0xF0}, {0xA2, 0xFD, 0xFE}, {0xA4, 0xF4, 0xFE},
    {0xA5, 0xF7, 0xFE}, {0xA6, 0xB9, 0xC0}, {0xA6, 0xD9, 0xDF}, {0xA6, 0xEC, 0xED}, {0xA6, 0xF3, 0xF3},
    {0xA6, 0xF6, 0xFE}, {0xA7, 0xC2, 0xD0}, {0xA7, 0xF2, 0xFE}, {0xA8, 0x96, 0xA0}, {0xA8, 0xBC, 0xBC},
    {0xA8, 0xBF, 0xBF}, {0xA8, 0xC1, 0xC4}, {0xA8, 0xEA, 0xFE}, {0xA9, 0x58, 0x58}, {0xA9, 0x5B, 0x5B},
    {0xA9, 0x5D, 0x5F}, {0xA9, 0x89, 0x95}, {0xA9, 0x97, 0xA3}, {0xA9, 0xF0, 0xFE}, {0xD7, 0xFA, 0xFE},
    {0xFE, 0x50, 0x7E}, {0xFE, 0x80, 0xA0},
};

bool IsHighTrail(unsigned char t) {
    return t >= 0xA1 && t <= 0xFE;
}
bool IsLowTrail(unsigned char t) {
    return t >= 0x40 && t <= 0xA0 && t != 0x7F;
}
// 0x7F is no trail byte, so the trails above it close the gap: 0x7E gives 62, 0x80 gives 63 and
// 0xA0 gives 95, hence 96 per lead.
int LowTrailIndex(unsigned char t) {
    return t - 0x40 - (t > 0x7F ? 1 : 0);
}
unsigned char LowTrailByte(int index) {
    int t = 0x40 + index;
    return static_cast<unsigned char>(t >= 0x7F ? t + 1 : t);
}

} // namespace

char16_t Cp936PrivateUseChar(unsigned char lead, unsigned char trail) {
    if (lead >= 0xAA && lead <= 0xAF && IsHighTrail(trail))
        return kUserArea1 + (lead - 0xAA) * 94 + (trail - 0xA1);
    if (lead >= 0xF8 && lead <= 0xFE && IsHighTrail(trail))
        return kUserArea2 + (lead - 0xF8) * 94 + (trail - 0xA1);
    if (lead >= 0xA1 && lead <= 0xA7 && IsLowTrail(trail))
        return kUserArea3 + (lead - 0xA1) * 96 + LowTrailIndex(trail);
    char16_t cp = kFirstListed;
    for (const auto& run : kListedRuns) {
        if (lead == run.lead && trail >= run.firstTrail && trail <= run.lastTrail)
            return cp + (trail - run.firstTrail);
        // Skips the whole run: A2E3 misses the first run (6 long) and becomes U+E76C.
        cp += run.lastTrail - run.firstTrail + 1;
    }
    // 0 tells the caller that the pair has no private-use character.
    return 0;
}

std::optional<GbkPair> Cp936PrivateUsePair(char16_t cp) {
    if (cp >= kUserArea1 && cp < kUserArea2) {
        int i = cp - kUserArea1;
        return GbkPair{static_cast<unsigned char>(0xAA + i / 94), static_cast<unsigned char>(0xA1 + i % 94)};
    }
    if (cp >= kUserArea2 && cp < kUserArea3) {
        int i = cp - kUserArea2;
        return GbkPair{static_cast<unsigned char>(0xF8 + i / 94), static_cast<unsigned char>(0xA1 + i % 94)};
    }
    if (cp >= kUserArea3 && cp < kFirstListed) {
        int i = cp - kUserArea3;
        return GbkPair{static_cast<unsigned char>(0xA1 + i / 96), LowTrailByte(i % 96)};
    }
    if (cp >= kFirstListed && cp <= kLastListed) {
        int offset = cp - kFirstListed;
        for (const auto& run : kListedRuns) {
            int length = run.lastTrail - run.firstTrail + 1;
            if (offset < length)
                return GbkPair{run.lead, static_cast<unsigned char>(run.firstTrail + offset)};
            // U+E76D has offset 7; less the first run's 6 that leaves 1, giving A2E4.
            offset -= length;
        }
    }
    return std::nullopt;
}

} // namespace ondrava
