/*
 * Checks the mapping between two-byte CP936 codes and the private use code points U+E000 to U+E864
 * in both directions. A pair that stands for an ordinary character gives 0, so a private use pair
 * shows by its nonzero answer. Fixed samples come first, then a sweep over lead and trail bytes,
 * then a round trip that also passes through the text codec.
 */
#include "platform/cp936_private_use.h"

#include "platform/text_codec.h"

#include <gtest/gtest.h>
#include <map>

namespace {

using namespace ondrava;

TEST(Cp936PrivateUse, KnownPairs) {
    EXPECT_EQ(Cp936PrivateUseChar(0xA2, 0xAB), 0xE766);
    EXPECT_EQ(Cp936PrivateUseChar(0xAA, 0xA1), 0xE000);
    EXPECT_EQ(Cp936PrivateUseChar(0xF8, 0xA1), 0xE234);
    EXPECT_EQ(Cp936PrivateUseChar(0xA1, 0x40), 0xE4C6);
    EXPECT_EQ(Cp936PrivateUseChar(0xD7, 0xFA), 0xE810);
    EXPECT_EQ(Cp936PrivateUseChar(0xFE, 0x51), 0xE816);
    EXPECT_EQ(Cp936PrivateUseChar(0xB0, 0xA1), 0); // 啊 is an ordinary character
}

TEST(Cp936PrivateUse, ListedPairsFillTheirBlockWithoutGapsOrRepeats) {
    // Every code point of U+E766..U+E864 belongs to exactly one pair.
    std::map<char16_t, int> uses;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            char16_t c = Cp936PrivateUseChar(lead, trail);
            if (c >= 0xE766) ++uses[c];
        }
    }
    for (char16_t cp = 0xE766; cp <= 0xE864; ++cp)
        EXPECT_EQ(uses[cp], 1) << std::hex << int(cp);
    // Reading uses[cp] above has inserted every code point of the range, so this size, 255, grows
    // only if some pair gave a code point beyond U+E864.
    EXPECT_EQ(uses.size(), 0xE864u - 0xE766u + 1);
    // Pairs that later editions of GB 18030 gave ordinary characters, and the gap between rows A7 and A8.
    const struct {
        unsigned char lead, trail;
        char16_t cp;
    } cases[] = {{0xA2, 0xE3, 0xE76C}, {0xA6, 0xD9, 0xE78D}, {0xA8, 0x96, 0xE7BC},
                 {0xA8, 0xBC, 0xE7C7}, {0xA9, 0x89, 0xE7E7}, {0xA9, 0xFE, 0xE80F},
                 {0xFE, 0x50, 0xE815}, {0xFE, 0x80, 0xE844}, {0xFE, 0xA0, 0xE864}};
    for (const auto& c : cases)
        EXPECT_EQ(Cp936PrivateUseChar(c.lead, c.trail), c.cp) << std::hex << int(c.cp);
}

TEST(Cp936PrivateUse, EveryPrivateUseCodePointRoundTrips) {
    for (char16_t cp = 0xE000; cp <= 0xE864; ++cp) {
        auto pair = Cp936PrivateUsePair(cp);
        // An empty optional must end the test here, since the next line reads through it.
        ASSERT_TRUE(pair.has_value()) << std::hex << int(cp);
        EXPECT_EQ(Cp936PrivateUseChar(pair->lead, pair->trail), cp) << std::hex << int(cp);
        std::u16string text(1, cp);
        EXPECT_EQ(GbkToUtf16(Utf16ToGbk(text)), text) << std::hex << int(cp);
    }
}

} // namespace
