/*
 * Puts a recording handler in place of the current one and restores that at the end. Record stores
 * each request and takes its answer from the front of the script that Answer fills; one mutex
 * guards both.
 */
#include "tests/support/message_recorder.h"

namespace ondrava::test {

MessageRecorder::MessageRecorder() {
    previous_ = InstallMessageHandler([this](const MessageRequest& request) { return Record(request); });
}

MessageRecorder::~MessageRecorder() {
    InstallMessageHandler(std::move(previous_));
}

void MessageRecorder::Answer(int button) {
    std::lock_guard lock(mutex_);
    script_.push_back(button);
}

// Returns a copy made under the lock, so later messages do not change it.
std::vector<MessageRequest> MessageRecorder::Messages() {
    std::lock_guard lock(mutex_);
    return messages_;
}

std::vector<std::string> MessageRecorder::Texts() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    for (const auto& m : messages_)
        texts.push_back(m.text);
    return texts;
}

int MessageRecorder::Record(const MessageRequest& request) {
    std::lock_guard lock(mutex_);
    messages_.push_back(request);
    if (script_.empty()) return CautiousAnswer(request.type);
    int button = script_.front();
    script_.pop_front();
    return button;
}

} // namespace ondrava::test
