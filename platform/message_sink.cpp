/*
 * Keeps one process-wide handler behind a mutex and passes messages to it, or to standard error
 * when none is installed.
 */
#include "platform/message_sink.h"

#include <cstdio>
#include <mutex>
#include <new>

namespace ondrava {
namespace {

// A local static is built on first use, so messages sent during static initialisation find it
// ready.
std::mutex& HandlerMutex() {
    static std::mutex mutex;
    return mutex;
}

MessageHandler& CurrentHandler() {
    static MessageHandler handler;
    return handler;
}

} // namespace

int CautiousAnswer(unsigned type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
        return IDCANCEL;
    case MB_YESNO:
        return IDNO;
    default:
        return IDOK;
    }
}

MessageHandler InstallMessageHandler(MessageHandler handler) {
    std::lock_guard lock(HandlerMutex());
    MessageHandler previous = std::move(CurrentHandler());
    CurrentHandler() = std::move(handler);
    return previous;
}

int ShowMessage(std::string_view utf8Text, unsigned type) {
    MessageHandler handler;
    {
        // Copied under the lock but called outside it, so a handler may itself show a message or
        // install another without deadlock.
        std::lock_guard lock(HandlerMutex());
        handler = CurrentHandler();
    }
    MessageRequest request{std::string(utf8Text), type};
    if (handler) return handler(request);
    std::fprintf(stderr, "message: %s\n", request.text.c_str());
    return CautiousAnswer(type);
}

int ShowUtf8Message(std::string_view utf8Text, unsigned type) {
    if (utf8Text.empty()) return 0;
    try {
        return ShowMessage(utf8Text, type);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

} // namespace ondrava
