/*
 * Checks reading text files into GBK and showing GBK or UTF-16 messages. The reader judges a file
 * as a whole: bytes that are valid UTF-8 throughout are converted, and others are kept as they
 * are. The message tests put a MessageRecorder in the user's place; it gives the preset answer and
 * keeps the text, as UTF-8, and the flags of what it was sent.
 */
#include "platform/text_utilities.h"

#include "platform/message_sink.h"
#include "tests/support/message_recorder.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

struct FileCase {
    const char* name;
    std::string bytes;
    std::string expected;
};

TEST(ReadTextFileAsAnsi, ConvertsUtf8AndKeepsGbk) {
    // One bad sequence decides for the whole file: D7 AE alone would pass as UTF-8, but BA cannot
    // start a character, so all the bytes are kept. A valid character that GBK lacks does not make
    // the file GBK; it turns into a question mark. The case with a zero byte gives its lengths, 5
    // and 4, because a plain literal would end at the zero.
    const FileCase cases[] = {
        {"ascii then UTF-8 中", "abc\xE4\xB8\xAD", "abc\xD6\xD0"},
        {"GBK 经", "\xBE\xAD", "\xBE\xAD"},
        // 桩 = D7 AE has the shape of a two-byte UTF-8 sequence; the rest of the file is not UTF-8.
        {"GBK 桩号,X,Y", "\xD7\xAE\xBA\xC5,X,Y", "\xD7\xAE\xBA\xC5,X,Y"},
        {"GBK 路 then text", "\xC2\xB7\xC3\xFB\r\n1,2", "\xC2\xB7\xC3\xFB\r\n1,2"},
        {"GBK 你 (C4 E3)", "\xC4\xE3\xBA\xC3", "\xC4\xE3\xBA\xC3"},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF\xE4\xB8\xAD,1", "\xD6\xD0,1"},
        {"byte-order mark only", "\xEF\xBB\xBF", ""},
        {"last lone lead byte", "abc\xC4", "abc\xC4"},
        {"four-byte UTF-8 outside GBK", "a\xF0\x9F\x98\x80", "a?"},
        {"truncated four-byte sequence", "a\xF0\x9F\x98", "a\xF0\x9F\x98"},
        {"plain ASCII", "K1+200,3.5\n", "K1+200,3.5\n"},
        {"embedded zero kept", std::string("a\0\xE4\xB8\xAD", 5), std::string("a\0\xD6\xD0", 4)},
    };
    ondrava::test::TempFolder folder;
    for (const auto& c : cases) {
        auto text = ReadTextFileAsAnsi(folder.WriteFile("case.txt", c.bytes));
        ASSERT_TRUE(text.has_value()) << c.name;
        EXPECT_EQ(*text, c.expected) << c.name;
    }
}

TEST(ReadTextFileAsAnsi, EmptyMissingOrUnreadableGivesNoResult) {
    ondrava::test::TempFolder folder;
    // An empty file gives no result, unlike a file with only a byte-order mark, which gives an
    // empty text.
    EXPECT_FALSE(ReadTextFileAsAnsi(folder.WriteFile("empty.txt", "")).has_value());
    EXPECT_FALSE(ReadTextFileAsAnsi((folder.Path() / "missing.txt").string()).has_value());
    EXPECT_FALSE(ReadTextFileAsAnsi(folder.Path().string()).has_value()); // a folder
}

TEST(ReadTextFileAsAnsi, TakesUtf8PathsAsTheyAre) {
    ondrava::test::TempFolder folder;
    // The path stays UTF-8 although the contents come back as GBK.
    std::string path = folder.WriteFile("路线数据.txt", "x");
    EXPECT_EQ(ReadTextFileAsAnsi(path), std::optional<std::string>("x"));
}

struct MessageCase {
    const char* name;
    std::string gbk;
    std::u16string shown;
};

TEST(MessageBoxGB2312, DecodesWhatItShows) {
    // Bytes that make no character are dropped here, not replaced by a question mark as GbkToUtf8
    // does. Only the lead byte goes: in B0 0A the line break after it survives.
    const MessageCase cases[] = {
        {"count then word", "3\n\xB0\xA1", u"3\n啊"},
        {"ideographic space", "\xA1\xA1", u"\u3000"},
        {"private use of the symbol rows", "\xA2\xAB", u"\uE766"},
        {"GBK extension lead byte", "\x81\x40", u"丂"},
        {"GBK extension trail byte", "\xB0\x40", u"癅"},
        {"user-defined areas dropped",
         "a\xAA\xA1"
         "b\xF8\xA1",
         u"ab"},
        {"lead byte before the end dropped", "ab\xB0", u"ab"},
        {"stray byte below A0 kept", "\x80x", u"\u0080x"},
        {"lead byte before a line break dropped, the break kept",
         "\xB0\x0A"
         "z",
         u"\nz"},
        {"extension lead byte at the end dropped", "ab\x81", u"ab"},
        {"third user-defined area shown", "\xA1\x40", u"\uE4C6"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ondrava::DecodeGb2312Message(c.gbk), c.shown) << c.name;
}

TEST(MessageBoxGB2312, ShowsThroughTheSinkOrNothing) {
    ondrava::test::MessageRecorder recorder;
    recorder.Answer(IDYES);
    // 是否保存? (GBK)
    EXPECT_EQ(MessageBoxGB2312("\xCA\xC7\xB7\xF1\xB1\xA3\xB4\xE6?", MB_YESNO | MB_ICONEXCLAMATION), IDYES);
    // Both pairs lie in user-defined areas and decode to nothing, so no message is sent and the
    // result is 0, not the recorder's IDYES.
    EXPECT_EQ(MessageBoxGB2312("\xAA\xA1\xF8\xA1", MB_OK), 0);
    EXPECT_EQ(MessageBoxGB2312("", MB_OK), 0);
    EXPECT_EQ(MessageBoxGB2312(nullptr, MB_OK), 0);
    auto messages = recorder.Messages();
    // Of the four calls only the first reached the sink.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "是否保存?");
    EXPECT_EQ(messages[0].type, MB_YESNO | MB_ICONEXCLAMATION);
}

TEST(MessageBoxWide, PassesTextAndFlags) {
    ondrava::test::MessageRecorder recorder;
    recorder.Answer(IDCANCEL);
    EXPECT_EQ(MessageBoxWide(u"文件已修改", MB_YESNOCANCEL | MB_DEFBUTTON2), IDCANCEL);
    ASSERT_EQ(recorder.Messages().size(), 1u);
    EXPECT_EQ(recorder.Messages()[0].text, "文件已修改");
    EXPECT_EQ(recorder.Messages()[0].type, MB_YESNOCANCEL | MB_DEFBUTTON2);
}

} // namespace
