#pragma once
// Events for handing work between threads: a thread waits until another one signals.
//
// AutoResetEvent: Set() lets exactly one waiter through (or the next one to wait, if none waits yet)
// and the event is unsignalled again. ManualResetEvent: Set() lets every waiter through until Reset().

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace ondrava {

class AutoResetEvent {
public:
    explicit AutoResetEvent(bool initiallySet = false) : signalled_(initiallySet) {}
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    void Set();
    void Reset();
    void Wait();
    // True when the event was signalled within the timeout (and is consumed), false on time-out.
    bool WaitFor(std::chrono::milliseconds timeout);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_;
};

class ManualResetEvent {
public:
    explicit ManualResetEvent(bool initiallySet = false) : signalled_(initiallySet) {}
    ManualResetEvent(const ManualResetEvent&) = delete;
    ManualResetEvent& operator=(const ManualResetEvent&) = delete;

    void Set();
    void Reset();
    bool IsSet();
    void Wait();
    bool WaitFor(std::chrono::milliseconds timeout);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_;
};

} // namespace ondrava
