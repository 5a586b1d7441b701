#include "cloud/cloud_runtime.h"

#include "cloud/cloud_client.h"
#include "cloud/parse_result.h"

#include <exception>
#include <utility>

namespace ondrava {

CloudRuntime::CloudRuntime(std::function<void()> endRequests) : endRequests_(std::move(endRequests)) {}

CloudRuntime::~CloudRuntime() {
    Shutdown();
}

bool CloudRuntime::Start(std::function<void()> call) {
    Reap();
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    try {
        workers_.reserve(workers_.size() + 1);
        auto ended = std::make_shared<bool>(false);
        std::thread thread([this, ended, call = std::move(call)]() mutable {
            try {
                call();
            } catch (...) {
                // A call reports its own failures; nothing may end the program from here.
            }
            // What the call holds (its receiver) goes before the thread counts as ended.
            call = nullptr;
            std::lock_guard endLock(mutex_);
            *ended = true;
        });
        workers_.push_back({std::move(thread), std::move(ended)});
    } catch (const std::exception&) {
        return false; // no thread (or no memory for one): the call is not made
    }
    return true;
}

void CloudRuntime::Shutdown() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
    }
    if (endRequests_) endRequests_();
    std::vector<Worker> all;
    {
        std::lock_guard lock(mutex_);
        all.swap(workers_);
    }
    for (Worker& worker : all)
        if (worker.thread.joinable()) worker.thread.join();
}

void CloudRuntime::Reopen() {
    std::lock_guard lock(mutex_);
    closed_ = false;
}

std::size_t CloudRuntime::ThreadCount() {
    std::lock_guard lock(mutex_);
    return workers_.size();
}

void CloudRuntime::Reap() {
    std::vector<Worker> ended;
    {
        std::lock_guard lock(mutex_);
        for (auto it = workers_.begin(); it != workers_.end();) {
            if (*it->ended) {
                ended.push_back(std::move(*it));
                it = workers_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (Worker& worker : ended) worker.thread.join();
}

CloudRuntime& TheCloudRuntime() {
    // What the calls use is made first, so that it outlives the runtime, which joins the calls as
    // static objects are destroyed: the client, the session and its lock, the failure messages.
    TheCloudClient();
    (void)currentLogin();
    (void)sessionUpdateMutex();
    (void)NoAnswerMessage();
    (void)JsonErrorMessage();
    (void)BadDataMessage();
    static CloudRuntime runtime([] { TheCloudClient().close(); });
    return runtime;
}

} // namespace ondrava
