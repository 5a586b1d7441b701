#include "platform/ui/text_utilities_qt.h"

#include "platform/message_sink.h"
#include "platform/text_codec.h"
#include "tests/support/message_recorder.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Interface text and GBK both ways. The UTF-8 path of the text codec (GbkToUtf8, Utf8ToGbk) is the
// independent second route: it must give the same bytes and the same text.
TEST(AnsiAndQString, BothWaysAndAsTheUtf8PathDoes) {
    const struct {
        const char* name;
        QString text;
        std::string gbk;
        bool roundTrip; // the text comes back from its GBK form
    } cases[] = {
        {"ascii", QStringLiteral("K1+200.5"), "K1+200.5", true},
        {"chinese", QStringLiteral("桩号K1"), "\xD7\xAE\xBA\xC5K1", true},
        {"empty", QString(), "", true},
        {"no GBK form", QStringLiteral("a\u0E01b"), "a?b", false}, // a Thai letter
        {"pair is one character", QStringLiteral("😀x"), "?x", false},
        {"lone surrogate", QString(QChar(0xD800)) + QLatin1Char('x'), "?x", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QStringToAnsi(c.text), c.gbk);
        EXPECT_EQ(QStringToAnsi(c.text), ondrava::Utf8ToGbk(c.text.toStdString()));
        if (c.roundTrip) {
            EXPECT_EQ(AnsiToQString(c.gbk), c.text);
        }
    }
}

TEST(AnsiAndQString, UndecodableBytesAndFields) {
    const struct {
        const char* name;
        std::string field;
        std::size_t size;
        QString text;
    } cases[] = {
        {"whole field", "AB\xD7\xAE", 4, QStringLiteral("AB桩")},
        {"stops at the zero", std::string("AB\0CD", 5), 5, QStringLiteral("AB")},
        {"full field without a zero", "ABCDEF", 3, QStringLiteral("ABC")},
        {"lead byte cut by the field", "A\xD7\xAE", 2, QStringLiteral("A?")},
        {"no GBK byte", "A\xFFZ", 3, QStringLiteral("A?Z")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AnsiFieldToQString(c.field.data(), c.size), c.text);
        const std::string_view bytes(c.field.data(), strnlen(c.field.data(), c.size));
        EXPECT_EQ(AnsiToQString(bytes), c.text);
        EXPECT_EQ(AnsiToQString(bytes), QString::fromStdString(ondrava::GbkToUtf8(bytes)));
    }
}

TEST(CStringToAnsi, CutsOnAWholeCharacter) {
    char field[13];
    // "A" and six Chinese characters are 13 GBK bytes: the field keeps "A" and five, never half of one.
    CStringToAnsi(QStringLiteral("A一二三四五六"), field, 12);
    EXPECT_EQ(std::strlen(field), 11u);
    EXPECT_STREQ(field, "A\xD2\xBB\xB6\xFE\xC8\xFD\xCB\xC4\xCE\xE5");

    char whole[64];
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
