/*
 * Runs a download on its own thread, which shares the request and the result slot with the
 * returned owner, so neither outlives its use.
 */
#include "update/start_download.h"

#include <system_error>

namespace ondrava {

RunningDownload::RunningDownload(std::shared_ptr<DownloadRequest> request, std::thread thread,
                                 std::shared_ptr<int> result)
    : request_(std::move(request)), thread_(std::move(thread)), result_(std::move(result)) {}

RunningDownload::~RunningDownload() {
    if (!thread_.joinable()) return;
    // Cancelled before the join, which would otherwise wait for the whole download.
    request_->Cancel();
    thread_.join();
}

int RunningDownload::Join() {
    // A second call skips the join, which would throw, and returns the same result.
    if (thread_.joinable()) thread_.join();
    return result_ ? *result_ : 0;
}

RunningDownload StartDownload(std::string url, std::filesystem::path localPath, UpdateStatusSink reply) {
    std::error_code ignored;
    // Must come before localPath is moved into the request.
    std::filesystem::remove(localPath, ignored);
    auto request = std::make_shared<DownloadRequest>(std::move(url), std::move(localPath), std::move(reply));
    auto result = std::make_shared<int>(0);
    std::thread thread;
    try {
        // The result is written before the thread ends and read only after it was joined.
        thread = std::thread([request, result] { *result = DownloadThreadProc(request); });
    } catch (const std::system_error&) {
        // No thread ran, so the result stays 0 and Join returns it at once.
        request->SetDone();
        request->Report(kUpdateFailed, kFailedRequest);
    }
    return RunningDownload(std::move(request), std::move(thread), std::move(result));
}

} // namespace ondrava
