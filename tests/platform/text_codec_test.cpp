#include "platform/text_codec.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace ondrava;

TEST(TextCodec, ChineseRoundTripsThroughGbk) {
    const std::string utf8 = "桩号K12+345.678 左侧边坡 隧道 丂";
    std::string gbk = Utf8ToGbk(utf8);
    EXPECT_EQ(gbk.substr(0, 4), "\xD7\xAE\xBA\xC5");
    EXPECT_EQ(GbkToUtf8(gbk), utf8);
    EXPECT_EQ(Utf16ToGbk(GbkToUtf16(gbk)), gbk);
    EXPECT_EQ(Utf8ToUtf16(utf8), u"桩号K12+345.678 左侧边坡 隧道 丂");
}

TEST(TextCodec, WhatGbkCannotHoldBecomesQuestionMark) {
    EXPECT_EQ(Utf8ToGbk("a\xF0\x9F\x98\x80"
                        "b"),
              "a?b");                             // emoji
    EXPECT_EQ(Utf8ToGbk("\xE0\xA4\x85"), "?");    // Devanagari A
    EXPECT_EQ(Utf8ToGbk("x\xFFy"), "x?y");        // not UTF-8 at all
    EXPECT_EQ(Utf16ToGbk(u"\xD800z"), "?z");      // unpaired surrogate
    EXPECT_EQ(Utf8ToGbk("\xE2\x82\xAC"), "\x80"); // the euro sign is one byte
}

TEST(TextCodec, UndecodableGbkBytesBecomeQuestionMarksAndTheRestSurvives) {
    EXPECT_EQ(GbkToUtf8("\xFF"
                        "a"),
              "?a");
    EXPECT_EQ(GbkToUtf8("\x81\n"
                        "b"),
              "?\nb");                     // a lead byte before a line break
    EXPECT_EQ(GbkToUtf8("ok\xD6"), "ok?"); // half a character at the end
}

TEST(TextCodec, Utf8ValidationIsStrict) {
    struct Case {
        std::string bytes;
        std::size_t length;
    } cases[] = {
        {"A", 1},
        {"\xC2\xB7", 2},
        {"\xE4\xB8\xAD", 3},
        {"\xF0\x9F\x98\x80", 4},
        {"\xC0\x80", 0},         // overlong NUL
        {"\xE0\x80\xAF", 0},     // overlong '/'
        {"\xED\xA0\x80", 0},     // surrogate
        {"\xF4\x90\x80\x80", 0}, // above U+10FFFF
        {"\xE4\xB8", 0},         // cut short
        {"\x80", 0},
    };
    for (const auto& c : cases) {
        char32_t cp;
        EXPECT_EQ(DecodeUtf8Sequence(c.bytes, cp), c.length) << testing::PrintToString(c.bytes);
    }
}

TEST(TextCodec, CutNeverLeavesHalfACharacter) {
    // "A" and six Chinese characters: 13 bytes, a 12-byte field takes "A" and five.
    const std::string name = Utf8ToGbk("A一二三四五六");
    EXPECT_EQ(CutGbk(name, 12), Utf8ToGbk("A一二三四五"));
    EXPECT_EQ(CutGbk("ab\xD6", 12), "ab");

    const std::string texts[] = {name, Utf8ToGbk("中文ab路线K1+2"), "plain ascii text", Utf8ToGbk("丂x丂y"),
                                 std::string("\x81\x40\x80\xFF", 4)};
    for (const auto& text : texts) {
        for (std::size_t limit = 0; limit <= text.size() + 1; ++limit) {
            std::string cut = CutGbk(text, limit);
            EXPECT_LE(cut.size(), limit);
            EXPECT_EQ(text.compare(0, cut.size(), cut), 0);
            // A whole-character prefix decodes to a prefix of the whole text's characters.
            std::u16string whole = GbkToUtf16(text), part = GbkToUtf16(cut);
            EXPECT_EQ(whole.compare(0, part.size(), part), 0) << "limit " << limit;
            EXPECT_GE(cut.size() + 1, std::min(limit, text.size())) << "cut more than one byte short";
        }
    }
}

// A name goes into a 13-byte field (12 bytes and the terminator) whole or cut at a character, and
// nothing of an earlier, longer name stays behind it.
TEST(TextCodec, CopyNameFillsTheFieldWithAWholeCharacterPrefix) {
    struct Case {
        const char* what;
        std::string name;
        std::string stored;
    };
    const Case cases[] = {
        {"short name", "K7", "K7"},
        {"exactly twelve bytes", "ABCDEFGHIJKL", "ABCDEFGHIJKL"},
        {"too long, ASCII", "ABCDEFGHIJKLMN", "ABCDEFGHIJKL"},
        {"cut before a character's second byte", Utf8ToGbk("A一二三四五六"), Utf8ToGbk("A一二三四五")},
        {"a lone lead byte at the end", "ab\xD6", "ab"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        char field[13];
        std::memset(field, 'x', sizeof field);
        CopyName(field, sizeof field, c.name);
        EXPECT_EQ(std::string(field), c.stored) << c.what;
        for (std::size_t i = c.stored.size(); i < sizeof field; ++i)
            EXPECT_EQ(field[i], '\0') << c.what << " byte " << i;
    }
    // An absent name: a view without a pointer.
    char field[13];
    std::memset(field, 'x', sizeof field);
    CopyName(field, sizeof field, std::string_view{});
    EXPECT_EQ(std::string(field, sizeof field), std::string(sizeof field, '\0'));
}

} // namespace
