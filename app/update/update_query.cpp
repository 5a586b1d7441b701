#include "app/update/update_query.h"

#include "app/update/download_request.h"
#include "app/update/update_info.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef ONDRAVA_UPDATE_BASE_URL
#define ONDRAVA_UPDATE_BASE_URL ""
#endif

namespace ondrava {
namespace {

constexpr char kUpdateInfoPath[] = "myweb/update_pc.txt";

// Downloads whose check stopped waiting for them. They are cancelled; the next check or the exit
// joins them and removes what they wrote.
class LateDownloads {
public:
    ~LateDownloads() { StopAll(); }

    void Add(std::thread thread, std::shared_ptr<DownloadRequest> request) {
        std::lock_guard lock(mutex_);
        late_.push_back({std::move(thread), std::move(request)});
    }

    // Joins and cleans up the downloads that have ended.
    void Reap() { Collect(false); }

    void StopAll() { Collect(true); }

private:
    struct Late {
        std::thread thread;
        std::shared_ptr<DownloadRequest> request;
    };

    void Collect(bool all) {
        std::vector<Late> ended;
        {
            std::lock_guard lock(mutex_);
            for (auto it = late_.begin(); it != late_.end();) {
                if (all || it->request->IsDone()) {
                    ended.push_back(std::move(*it));
                    it = late_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (Late& late : ended) {
            late.request->Cancel();
            if (late.thread.joinable()) late.thread.join();
            std::error_code ignored;
            std::filesystem::remove(late.request->LocalPath(), ignored);
        }
    }

    std::mutex mutex_;
    std::vector<Late> late_;
};

LateDownloads& Downloads() {
    static LateDownloads downloads;
    return downloads;
}

// A file name no other check (of this process or another one) uses at the same time.
std::filesystem::path UniqueInfoFile(const std::filesystem::path& folder) {
    static std::atomic<unsigned> counter{0};
    return folder / ("update_pc-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".txt");
}

} // namespace

std::string UpdateBaseAddress() {
    if (const char* address = std::getenv("ONDRAVA_UPDATE_URL")) return address;
    return ONDRAVA_UPDATE_BASE_URL;
}

std::string UpdateInfoUrl(const std::string& baseAddress) {
    std::string url = baseAddress;
    if (!url.empty() && url.back() != '/') url += '/';
    return url + kUpdateInfoPath;
}

std::string QueryUpdateInfo(const UpdateQuery& query) {
    if (query.baseAddress.empty()) return std::string();
    Downloads().Reap();

    std::filesystem::path localFile = UniqueInfoFile(query.workFolder);
    std::error_code ignored;
    std::filesystem::remove(localFile, ignored);
    auto request = std::make_shared<DownloadRequest>(UpdateInfoUrl(query.baseAddress), localFile);
    std::thread thread;
    try {
        thread = std::thread(DownloadThreadProc, request);
    } catch (const std::system_error&) {
        return std::string(); // no thread to be had: no check
    }

    if (!request->WaitDone(query.wait)) {
        // The file would not be read any more; the download is called off and joined later.
        request->Cancel();
        Downloads().Add(std::move(thread), std::move(request));
        return std::string();
    }
    thread.join();

    std::string result;
    UPDATE_INFO info;
    if (ReadUpdateInfo(localFile, &info) && query.installedVersion < info.version) result = info.info;
    std::filesystem::remove(localFile, ignored);
    return result;
}

void StopUpdateDownloads() {
    Downloads().StopAll();
}

} // namespace ondrava
