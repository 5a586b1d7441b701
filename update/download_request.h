#pragma once
// One download of a file from the update server into a local file, as the update check and the
// updater start it: the request block shared by the requester and the download thread, with its
// done and cancel signals, and the thread procedure.
//
// The requester makes a request, starts DownloadThreadProc with it on a thread of its own and waits
// for Done(). Each download has a request of its own, shared by both sides, so a requester that
// stopped waiting can start the next download without touching what a late thread still reads.
//
// Reports (the window message WM_UPDATE_STATUS of the program) go to the request's status sink, on
// the download thread; a request without a sink reports nothing. The Qt side turns them into queued
// calls to the window that shows them (platform/ui/queued_status_sink.h).

#include "platform/sync_event.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace ondrava {

// WM_USER + 1100, the status message of the download (wParam the code, lParam its value).
inline constexpr unsigned WM_UPDATE_STATUS = 0x0400 + 1100;

// Codes (wParam) and values (lParam) of WM_UPDATE_STATUS.
inline constexpr int kUpdateFailed = 1;             // with one of the three reasons below
inline constexpr int kFailedRequest = 1;            // no answer, a status other than 200, a broken body
inline constexpr int kFailedLocalFile = 2;          // the local file could not be created or written
inline constexpr int kFailedCancelled = 3;          // the cancel signal stopped the download
inline constexpr int kUpdateProgress = 4;           // value: bytes written so far
inline constexpr int kUpdateComplete = 5;           // value 0: the whole file is written

// The size of the blocks the body is written and reported in.
inline constexpr std::size_t kDownloadBlockBytes = 10240;

using UpdateStatusSink = std::function<void(int code, std::int64_t value)>;

class DownloadRequest {
public:
    DownloadRequest(std::string url, std::filesystem::path localPath, UpdateStatusSink reply = {});
    DownloadRequest(const DownloadRequest&) = delete;
    DownloadRequest& operator=(const DownloadRequest&) = delete;

    const std::string& Url() const { return url_; }
    const std::filesystem::path& LocalPath() const { return localPath_; }

    // Set by the download thread whenever it ends, however it ends.
    bool IsDone() { return done_.IsSet(); }
    bool WaitDone(std::chrono::milliseconds timeout) { return done_.WaitFor(timeout); }
    void WaitDone() { done_.Wait(); }

    // Asks the download to stop. The thread looks between blocks; a transfer that waits for the server
    // is broken off at once, so a stalled server does not hold the thread.
    void Cancel();
    bool IsCancelled() { return cancel_.IsSet(); }

    // For the download thread.
    void Report(int code, std::int64_t value) const;
    void SetDone() { done_.Set(); }
    // While set, Cancel also calls `interrupt` (on the cancelling thread); cleared with an empty one.
    void SetInterrupt(std::function<void()> interrupt);

private:
    const std::string url_;
    const std::filesystem::path localPath_;
    const UpdateStatusSink reply_;
    ManualResetEvent done_;
    ManualResetEvent cancel_;
    std::mutex interruptMutex_;
    std::function<void()> interrupt_; // guarded by interruptMutex_
};

// The thread procedure: fetches request->Url() (https, or http to the loopback interface only; see
// download_address.h, redirects included) and, on status 200, writes the body to
// request->LocalPath() in blocks of kDownloadBlockBytes, reporting (4, bytes so far) after each block
// and (5, 0) at the end; (1, 1), (1, 2) or (1, 3) when it fails, cannot write the file or is
// cancelled. Sets the done signal at every end, before the last report. Returns 1 when the whole file
// was written, 0 otherwise (also for a null request). Throws nothing.
int DownloadThreadProc(std::shared_ptr<DownloadRequest> request);

} // namespace ondrava
