#pragma once
// The threads of the cloud calls.
//
// Each call runs on a thread of its own that the runtime owns; threads that have ended are joined
// when the next call starts. At exit Shutdown refuses new calls, has the client end its requests
// (those not yet sent end unanswered and never reach the server; the one in flight is broken off)
// and joins every thread, so that no cloud thread runs once the program lets go of what the calls
// use.

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ondrava {

class CloudRuntime {
public:
    // `endRequests` makes the client the calls use answer no more: every later request ends without
    // an answer and the one in flight is broken off (CloudClient::close).
    explicit CloudRuntime(std::function<void()> endRequests);
    ~CloudRuntime(); // Shutdown
    CloudRuntime(const CloudRuntime&) = delete;
    CloudRuntime& operator=(const CloudRuntime&) = delete;

    // Runs `call` on a new thread. False, and `call` dropped unrun, once shut down or when no thread
    // can be had. Whatever `call` throws ends its thread quietly.
    bool Start(std::function<void()> call);

    // Refuses new calls, ends the requests and joins every thread. Call it from a thread that is not
    // a call's own.
    void Shutdown();
    // Takes calls again after a Shutdown (its client is opened again by its owner).
    void Reopen();

    // Threads started and not yet joined.
    std::size_t ThreadCount();

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<bool> ended; // under mutex_
    };

    void Reap();

    const std::function<void()> endRequests_;
    std::mutex mutex_;
    std::vector<Worker> workers_;
    bool closed_ = false;
};

// The runtime of the calls on the process's client (TheCloudClient).
CloudRuntime& TheCloudRuntime();

} // namespace ondrava
