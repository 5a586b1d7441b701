#include "platform/message_sink.h"

#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

#include <new>

namespace {

using namespace ondrava;

TEST(MessageSink, RecorderTakesTextFlagsAndAnswersScriptedButtons) {
    test::MessageRecorder recorder;
    recorder.Answer(IDNO);
    EXPECT_EQ(ShowMessage("删除该桥梁?", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2), IDNO);
    // Past the script the recorder answers as a cautious user.
    EXPECT_EQ(ShowMessage("继续?", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(ShowMessage("完成", MB_OK), IDOK);
    auto messages = recorder.Messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].text, "删除该桥梁?");
    EXPECT_EQ(messages[0].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
}

TEST(MessageSink, FallbackNeverConfirms) {
    MessageHandler saved = InstallMessageHandler(nullptr);
    EXPECT_EQ(ShowMessage("x", MB_OK), IDOK);
    EXPECT_EQ(ShowMessage("x", MB_YESNO), IDNO);
    EXPECT_EQ(ShowMessage("x", MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(ShowMessage("x", MB_OKCANCEL), IDCANCEL);
    InstallMessageHandler(saved);
}

TEST(MessageSink, RecorderRestoresThePreviousHandler) {
    test::MessageRecorder outer;
    {
        test::MessageRecorder inner;
        ShowMessage("inner", MB_OK);
    }
    ShowMessage("outer", MB_OK);
    EXPECT_EQ(outer.Texts(), std::vector<std::string>{"outer"});
}

// The program's own UTF-8 messages: text and flags pass unchanged, an empty text shows nothing, and a
// message that runs out of memory is left out instead of throwing into the failure it reports.
TEST(MessageSink, Utf8MessagesKeepTextAndFlagsAndNeverThrowForMemory) {
    {
        test::MessageRecorder recorder;
        recorder.Answer(IDYES);
        EXPECT_EQ(ShowUtf8Message("数据已修改，是否保存?", MB_YESNO | MB_ICONEXCLAMATION), IDYES);
        EXPECT_EQ(ShowUtf8Message("不能保存文件."), IDOK);
        EXPECT_EQ(ShowUtf8Message(""), 0);
        auto messages = recorder.Messages();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0].text, "数据已修改，是否保存?");
        EXPECT_EQ(messages[0].type, MB_YESNO | MB_ICONEXCLAMATION);
        EXPECT_EQ(messages[1].text, "不能保存文件.");
        EXPECT_EQ(messages[1].type, MB_OK);
    }
    MessageHandler saved = InstallMessageHandler([](const MessageRequest&) -> int { throw std::bad_alloc(); });
    EXPECT_EQ(ShowUtf8Message("内存不足"), 0);
    InstallMessageHandler(saved);
}

} // namespace
