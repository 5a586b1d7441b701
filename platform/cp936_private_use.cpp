#include "platform/cp936_private_use.h"

#include <iconv.h>
#include <vector>

namespace ondrava {
namespace {

// The three user-defined areas, mapped by position.
constexpr char16_t kUserArea1 = 0xE000;  // AAA1-AFFE
constexpr char16_t kUserArea2 = 0xE234;  // F8A1-FEFE
constexpr char16_t kUserArea3 = 0xE4C6;  // A140-A7A0
// The unassigned pairs of the symbol rows, of row 55's tail (D7FA-D7FE) and of the FE compatibility
// row take U+E766..U+E864 in byte order.
constexpr char16_t kFirstListed = 0xE766;
constexpr char16_t kLastListed = 0xE864;

// Pairs that code page 936 (like the first edition of GB 18030) maps to private use, but that later
// editions of GB 18030, and so glibc's GB18030 converter, map to ordinary characters.
struct ListedPair {
    unsigned char lead, trail;
    char16_t codePoint;
};
constexpr ListedPair kMovedOutOfPrivateUse[] = {
    {0xA2, 0xE3, 0xE76C}, {0xA6, 0xD9, 0xE78D}, {0xA6, 0xDA, 0xE78E}, {0xA6, 0xDB, 0xE78F},
    {0xA6, 0xDC, 0xE790}, {0xA6, 0xDD, 0xE791}, {0xA6, 0xDE, 0xE792}, {0xA6, 0xDF, 0xE793},
    {0xA6, 0xEC, 0xE794}, {0xA6, 0xED, 0xE795}, {0xA6, 0xF3, 0xE796}, {0xA8, 0xBC, 0xE7C7},
    {0xA8, 0xBF, 0xE7C8}, {0xA9, 0x89, 0xE7E7}, {0xA9, 0x8A, 0xE7E8}, {0xA9, 0x8B, 0xE7E9},
    {0xA9, 0x8C, 0xE7EA}, {0xA9, 0x8D, 0xE7EB}, {0xA9, 0x8E, 0xE7EC}, {0xA9, 0x8F, 0xE7ED},
    {0xA9, 0x90, 0xE7EE}, {0xA9, 0x91, 0xE7EF}, {0xA9, 0x92, 0xE7F0}, {0xA9, 0x93, 0xE7F1},
    {0xA9, 0x94, 0xE7F2}, {0xA9, 0x95, 0xE7F3}, {0xD7, 0xFA, 0xE810}, {0xD7, 0xFB, 0xE811}, {0xD7, 0xFC, 0xE812},
    {0xD7, 0xFD, 0xE813}, {0xD7, 0xFE, 0xE814}, {0xFE, 0x51, 0xE816}, {0xFE, 0x52, 0xE817},
    {0xFE, 0x53, 0xE818}, {0xFE, 0x59, 0xE81E}, {0xFE, 0x61, 0xE826}, {0xFE, 0x66, 0xE82B},
    {0xFE, 0x67, 0xE82C}, {0xFE, 0x6C, 0xE831}, {0xFE, 0x6D, 0xE832}, {0xFE, 0x76, 0xE83B},
    {0xFE, 0x7E, 0xE843}, {0xFE, 0x90, 0xE854}, {0xFE, 0xA0, 0xE864},
};

bool IsHighTrail(unsigned char t) { return t >= 0xA1 && t <= 0xFE; }
bool IsLowTrail(unsigned char t) { return t >= 0x40 && t <= 0xA0 && t != 0x7F; }
bool IsTrail(unsigned char t) { return t >= 0x40 && t <= 0xFE && t != 0x7F; }
int LowTrailIndex(unsigned char t) { return t - 0x40 - (t > 0x7F ? 1 : 0); }
unsigned char LowTrailByte(int index) {
    int t = 0x40 + index;
    return static_cast<unsigned char>(t >= 0x7F ? t + 1 : t);
}

// The code point a converter gives one pair, or 0 when it gives none.
char32_t Decode(iconv_t cd, unsigned char lead, unsigned char trail) {
    char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    char32_t out = 0;
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(&out);
    size_t inLeft = 2, outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return 0;
    return out;
}

// The listed private-use code points in both directions. glibc knows which pairs GBK assigns, and its
// GB18030 converter still gives most listed pairs their private-use code point; the table above holds
// the rest.
struct ListedTables {
    std::vector<char16_t> byPair = std::vector<char16_t>(0x10000, 0);
    std::vector<GbkPair> byCodePoint = std::vector<GbkPair>(kLastListed - kFirstListed + 1, GbkPair{0, 0});

    ListedTables() {
        iconv_t gbk = iconv_open("UTF-32LE", "GBK");
        iconv_t gb18030 = iconv_open("UTF-32LE", "GB18030");
        if (gbk != reinterpret_cast<iconv_t>(-1) && gb18030 != reinterpret_cast<iconv_t>(-1)) {
            auto consider = [&](unsigned char lead, unsigned char trail) {
                if (Decode(gbk, lead, trail) != 0) return;
                char32_t cp = Decode(gb18030, lead, trail);
                if (cp >= kFirstListed && cp <= kLastListed) Add(lead, trail, static_cast<char16_t>(cp));
            };
            for (int lead = 0xA1; lead <= 0xA9; ++lead)
                for (int trail = 0x40; trail <= 0xFE; ++trail)
                    if (IsTrail(trail) && !(lead <= 0xA7 && IsLowTrail(trail))) consider(lead, trail);
            for (int trail = 0xFA; trail <= 0xFE; ++trail) consider(0xD7, trail);
            for (int trail = 0x50; trail <= 0xA0; ++trail)
                if (IsTrail(trail)) consider(0xFE, trail);
        }
        if (gbk != reinterpret_cast<iconv_t>(-1)) iconv_close(gbk);
        if (gb18030 != reinterpret_cast<iconv_t>(-1)) iconv_close(gb18030);
        for (const auto& p : kMovedOutOfPrivateUse) Add(p.lead, p.trail, p.codePoint);
    }

    void Add(unsigned char lead, unsigned char trail, char16_t cp) {
        byPair[(lead << 8) | trail] = cp;
        byCodePoint[cp - kFirstListed] = {lead, trail};
    }
};

const ListedTables& Listed() {
    static const ListedTables tables;
    return tables;
}

} // namespace

char16_t Cp936PrivateUseChar(unsigned char lead, unsigned char trail) {
    if (lead >= 0xAA && lead <= 0xAF && IsHighTrail(trail))
        return kUserArea1 + (lead - 0xAA) * 94 + (trail - 0xA1);
    if (lead >= 0xF8 && lead <= 0xFE && IsHighTrail(trail))
        return kUserArea2 + (lead - 0xF8) * 94 + (trail - 0xA1);
    if (lead >= 0xA1 && lead <= 0xA7 && IsLowTrail(trail))
        return kUserArea3 + (lead - 0xA1) * 96 + LowTrailIndex(trail);
    return Listed().byPair[(lead << 8) | trail];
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
        GbkPair pair = Listed().byCodePoint[cp - kFirstListed];
        if (pair.lead != 0) return pair;
    }
    return std::nullopt;
}

} // namespace ondrava
