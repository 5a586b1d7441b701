#include "platform/message_sink.h"

#include "tests/support/message_recorder.h"

#include <gtest/gtest.h>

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

} // namespace
