#pragma once
// A download started on a thread of its own, as the updater fetches its package: the request that
// the caller may cancel, and the thread that the caller joins.

#include "update/download_request.h"

#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace ondrava {

class RunningDownload {
public:
    RunningDownload(std::shared_ptr<DownloadRequest> request, std::thread thread, std::shared_ptr<int> result);
    RunningDownload(RunningDownload&&) = default;
    RunningDownload& operator=(RunningDownload&&) = delete;
    // A download still running is cancelled and joined.
    ~RunningDownload();

    const std::shared_ptr<DownloadRequest>& Request() const { return request_; }
    // Waits for the download's end; 1 when the whole file was written, 0 otherwise.
    int Join();

private:
    std::shared_ptr<DownloadRequest> request_;
    std::thread thread_;
    std::shared_ptr<int> result_;
};

// Deletes the local file, then starts DownloadThreadProc for `url` into it, reporting to `reply`. When
// no thread can be had, the download ends at once as a failed request: done set, (1, 1) reported.
RunningDownload StartDownload(std::string url, std::filesystem::path localPath, UpdateStatusSink reply);

} // namespace ondrava
