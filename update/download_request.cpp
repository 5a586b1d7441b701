/*
 * Carries a cancel from the requester to the download thread, and the thread's reports back to the
 * sink.
 */
#include "update/download_request.h"

namespace ondrava {

DownloadRequest::DownloadRequest(std::string url, std::filesystem::path localPath, UpdateStatusSink reply)
    : url_(std::move(url)), localPath_(std::move(localPath)), reply_(std::move(reply)) {}

void DownloadRequest::Cancel() {
    cancel_.Set();
    std::lock_guard lock(interruptMutex_);
    // Called under the lock, so SetInterrupt({}) waits for a running interrupt, and the client it
    // stops still exists.
    if (interrupt_) interrupt_();
}

void DownloadRequest::Report(int code, std::int64_t value) const {
    if (reply_) reply_(code, value);
}

void DownloadRequest::SetInterrupt(std::function<void()> interrupt) {
    std::lock_guard lock(interruptMutex_);
    interrupt_ = std::move(interrupt);
}

} // namespace ondrava
