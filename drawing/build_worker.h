#pragma once
// A long-lived thread that builds drawings one at a time from snapshots handed to it, newest first.
//
// The user-interface thread submits a snapshot with a new generation; that alone cancels the build in
// progress (its token sees the newer generation) and replaces a snapshot still waiting. After a
// wake-up the worker waits the debounce time, so that a burst of requests gives one build of the last
// of them, then takes the waiting snapshot and runs the build function on it. The build function owns
// the snapshot from then on and must hand it back to the user-interface thread to be freed.

#include "drawing/graph_build.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace ondrava {

class CBuildWorker {
public:
    using Build = std::function<void(std::unique_ptr<GraphSnapshot> snapshot, const CancelToken& token)>;

    explicit CBuildWorker(std::chrono::milliseconds debounce = std::chrono::milliseconds(0));
    // Stops and joins; a waiting snapshot is freed on the calling thread.
    ~CBuildWorker();
    CBuildWorker(const CBuildWorker&) = delete;
    CBuildWorker& operator=(const CBuildWorker&) = delete;

    // Before Start.
    void SetDebounce(std::chrono::milliseconds debounce) { debounce_ = debounce; }
    // Starts the thread once; false when it was started before.
    bool Start(Build build);
    bool Started() const { return thread_.joinable(); }

    // A new generation: every build of an older one is cancelled from now on.
    std::uint64_t NextGeneration();
    // Makes `snapshot` (of the newest generation) the one waiting and wakes the worker; returns the
    // one it replaces, for the caller to free.
    std::unique_ptr<GraphSnapshot> Submit(std::unique_ptr<GraphSnapshot> snapshot);
    // Takes the waiting snapshot away (null when none), for the caller to free.
    std::unique_ptr<GraphSnapshot> TakeWaiting();
    // Cancels every build, ends the thread and joins it. Idempotent.
    void Stop();

private:
    void Loop();
    CancelToken TokenFor(std::uint64_t generation) const {
        return CancelToken(&latest_, generation, &stopping_);
    }

    std::chrono::milliseconds debounce_;
    Build build_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::unique_ptr<GraphSnapshot> waiting_; // guarded by mutex_
    bool stop_ = false;                      // guarded by mutex_
    std::atomic<bool> stopping_{false};
    std::atomic<std::uint64_t> latest_{0};
};

} // namespace ondrava
