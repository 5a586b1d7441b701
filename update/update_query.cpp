#include "update/update_query.h"

#include "update/download_request.h"
#include "update/update_info.h"

#include <atomic>
#include <cstdlib>
#include <limits>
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
    UpdateCheck check = QueryUpdateRecord(query);
    return check.answer == UpdateAnswer::kNewer ? check.offer.info : std::string();
}

UpdateCheck QueryUpdateRecord(const UpdateQuery& query) {
    std::error_code ignored;
    // A file kept by an earlier check is not this check's answer.
    if (!query.keepNewerAs.empty()) std::filesystem::remove(query.keepNewerAs, ignored);
    UpdateCheck check;
    if (query.baseAddress.empty()) return check;
    Downloads().Reap();

    std::filesystem::path localFile = UniqueInfoFile(query.workFolder);
    std::filesystem::remove(localFile, ignored);
    auto request = std::make_shared<DownloadRequest>(UpdateInfoUrl(query.baseAddress), localFile);
    // Written by the thread before it ends, read only after it was joined.
    auto downloaded = std::make_shared<int>(0);
    std::thread thread;
    try {
        thread = std::thread([request, downloaded] { *downloaded = DownloadThreadProc(request); });
    } catch (const std::system_error&) {
        return check; // no thread to be had: no check
    }

    if (!request->WaitDone(query.wait)) {
        // The file would not be read any more; the download is called off and joined later.
        request->Cancel();
        Downloads().Add(std::move(thread), std::move(request));
        return check;
    }
    thread.join();

    // Only a whole file is an answer; a broken download may have left part of one. A file without a
    // version (an error page served with status 200, say) is no update information at all.
    constexpr int kNoVersion = std::numeric_limits<int>::min();
    UPDATE_INFO info;
    info.version = kNoVersion;
    if (*downloaded == 1 && ReadUpdateInfo(localFile, &info) && info.version != kNoVersion) {
        // A newer version with nothing to tell the user is not offered.
        check.answer = query.installedVersion < info.version && !info.info.empty() ? UpdateAnswer::kNewer
                                                                                   : UpdateAnswer::kNoNewer;
    }
    if (check.answer == UpdateAnswer::kNewer && !query.keepNewerAs.empty()) {
        std::error_code error;
        std::filesystem::rename(localFile, query.keepNewerAs, error);
        // A file that cannot be kept leaves the updater nothing to install from.
        if (error) check.answer = UpdateAnswer::kNotAsked;
    }
    if (check.answer == UpdateAnswer::kNewer) check.offer = std::move(info);
    std::filesystem::remove(localFile, ignored);
    return check;
}

void StopUpdateDownloads() {
    Downloads().StopAll();
}

} // namespace ondrava
