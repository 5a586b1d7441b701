/*
 * Runs drawing builds on one thread, fed through a single waiting slot. Submit fills the slot and
 * wakes Loop, which empties it and runs the build with a token tied to the snapshot's generation.
 * Callers take that generation from NextGeneration before submitting, since that call is what
 * makes older builds stale.
 */
#include "drawing/build_worker.h"

namespace ondrava {

CBuildWorker::CBuildWorker(std::chrono::milliseconds debounce) : debounce_(debounce) {}

CBuildWorker::~CBuildWorker() {
    Stop();
}

bool CBuildWorker::Start(Build build) {
    // Stop leaves stopping_ set, so a stopped worker cannot be started again.
    if (thread_.joinable() || stopping_.load()) return false;
    build_ = std::move(build);
    thread_ = std::thread([this] { Loop(); });
    return true;
}

std::uint64_t CBuildWorker::NextGeneration() {
    return latest_.fetch_add(1, std::memory_order_acq_rel) + 1;
}

std::unique_ptr<GraphSnapshot> CBuildWorker::Submit(std::unique_ptr<GraphSnapshot> snapshot) {
    std::unique_ptr<GraphSnapshot> replaced;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        replaced = std::move(waiting_);
        waiting_ = std::move(snapshot);
    }
    wake_.notify_all();
    return replaced;
}

std::unique_ptr<GraphSnapshot> CBuildWorker::TakeWaiting() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::move(waiting_);
}

void CBuildWorker::Stop() {
    // Set before the join, so that a running build that checks its token can end early.
    stopping_.store(true, std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void CBuildWorker::Loop() {
    for (;;) {
        std::unique_ptr<GraphSnapshot> snapshot;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || waiting_ != nullptr; });
            if (stop_) return;
            // Requests that arrive meanwhile replace the waiting one: one build of the last.
            if (debounce_.count() > 0 && wake_.wait_for(lock, debounce_, [this] { return stop_; })) return;
            snapshot = std::move(waiting_);
        }
        // TakeWaiting can empty the slot during the debounce, while the wait has the mutex
        // released.
        if (!snapshot) continue;
        const CancelToken token = TokenFor(snapshot->generation);
        build_(std::move(snapshot), token);
    }
}

} // namespace ondrava
