#pragma once
// A receiver of cloud call results for tests: keeps every value it gets, from whichever thread, and
// lets a test wait for them.

#include "cloud/cloud_result.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ondrava::test {

class RecordingReceiver {
public:
    // A receiver for one call; the recorder outlives its calls or they are joined first.
    CloudReceiver Receiver() {
        return [state = state_](CloudResult result) {
            {
                std::lock_guard lock(state->mutex);
                state->results.push_back(std::move(result));
            }
            state->changed.notify_all();
        };
    }

    // Waits until `count` results arrived; false on time-out.
    bool WaitFor(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        std::unique_lock lock(state_->mutex);
        return state_->changed.wait_for(lock, timeout, [&] { return state_->results.size() >= count; });
    }

    std::vector<CloudResult> Results() {
        std::lock_guard lock(state_->mutex);
        return state_->results;
    }
    void Clear() {
        std::lock_guard lock(state_->mutex);
        state_->results.clear();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<CloudResult> results;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace ondrava::test
