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
    // Every code point of U+E766..U+E864 belongs to exactly one pair, except the FE row's positions of
    // assigned characters (FE50, FE54-FE58, ...), which stay unused.
    std::map<char16_t, int> uses;
    auto count = [&](int lead, int trail) {
        char16_t c = Cp936PrivateUseChar(lead, trail);
        if (c >= 0xE766) ++uses[c];
    };
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail) count(lead, trail);
    for (char16_t cp = 0xE766; cp <= 0xE814; ++cp) EXPECT_EQ(uses[cp], 1) << std::hex << int(cp);
    for (char16_t cp = 0xE815; cp <= 0xE864; ++cp) EXPECT_LE(uses[cp], 1) << std::hex << int(cp);
    // The pairs of the symbol rows' later editions, and the gap between row A7 and A8.
    EXPECT_EQ(Cp936PrivateUseChar(0xA2, 0xE3), 0xE76C);
    EXPECT_EQ(Cp936PrivateUseChar(0xA6, 0xD9), 0xE78D);
    EXPECT_EQ(Cp936PrivateUseChar(0xA8, 0xBC), 0xE7C7);
    EXPECT_EQ(Cp936PrivateUseChar(0xA8, 0x96), 0xE7BC);
    EXPECT_EQ(Cp936PrivateUseChar(0xA9, 0xFE), 0xE80F);
}

TEST(Cp936PrivateUse, EveryPrivateUseCodePointRoundTrips) {
    for (char16_t cp = 0xE000; cp <= 0xE864; ++cp) {
        auto pair = Cp936PrivateUsePair(cp);
        if (!pair) {
            // Only the FE row's positions of assigned characters have no pair.
            EXPECT_GE(cp, 0xE815) << std::hex << int(cp);
            continue;
        }
        EXPECT_EQ(Cp936PrivateUseChar(pair->lead, pair->trail), cp) << std::hex << int(cp);
        std::u16string text(1, cp);
        EXPECT_EQ(GbkToUtf16(Utf16ToGbk(text)), text) << std::hex << int(cp);
    }
}

} // namespace
