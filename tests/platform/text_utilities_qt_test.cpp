/*
 * Checks that Qt strings reach a char buffer as GBK, cut only between characters, and reach the
 * message sink as UTF-8.
 */
#include "platform/ui/text_utilities_qt.h"

#include "platform/message_sink.h"
#include "tests/support/message_recorder.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

TEST(CStringToAnsi, CutsOnAWholeCharacter) {
    char field[13];
    // "A" and six Chinese characters are 13 GBK bytes: the field keeps "A" and five, never half of one.
    CStringToAnsi(QStringLiteral("A一二三四五六"), field, 12);
    // 1 + 5 × 2 = 11 bytes; a twelfth would be the first half of the sixth Chinese character.
    EXPECT_EQ(std::strlen(field), 11u);
    EXPECT_STREQ(field, "A\xD2\xBB\xB6\xFE\xC8\xFD\xCB\xC4\xCE\xE5");

    char whole[64];
    // A limit of 0 cuts nothing: all 10 bytes are stored.
    EXPECT_EQ(CStringToAnsi(QStringLiteral("桩号K1+200"), whole, 0), whole);
    EXPECT_STREQ(whole, "\xD7\xAE\xBA\xC5K1+200");

    char ascii[13];
    CStringToAnsi(QStringLiteral("ABCDEFGHIJKLMNOPQRST"), ascii, 12);
    EXPECT_STREQ(ascii, "ABCDEFGHIJKL");
}

TEST(MessageBoxCString, PassesTheTextAsUtf8) {
    ondrava::test::MessageRecorder recorder;
    recorder.Answer(IDYES);
    EXPECT_EQ(MessageBoxCString(QStringLiteral("保存修改吗?"), MB_YESNO), IDYES);
    EXPECT_EQ(recorder.Texts(), std::vector<std::string>{"保存修改吗?"});
}

} // namespace
