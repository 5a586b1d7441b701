#pragma once
// Installs a message handler for the life of a test: records each message and answers with the
// scripted buttons, in order; once the script is used up it answers as a cautious user would.

#include "platform/message_sink.h"

#include <deque>
#include <mutex>
#include <vector>

namespace ondrava::test {

class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void Answer(int button);                // the next message is answered with this button
    std::vector<MessageRequest> Messages(); // all messages so far
    std::vector<std::string> Texts();

private:
    int Record(const MessageRequest& request);

    std::mutex mutex_;
    std::vector<MessageRequest> messages_;
    std::deque<int> script_;
    MessageHandler previous_;
};

} // namespace ondrava::test
