#pragma once
// Name lookups for tests of a call's deadline: one installed for a scope, and one that does not
// answer until it is released (or its holder goes), as a resolver that stalls.

#include "cloud/host_lookup.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ondrava::test {

// Installs a lookup for one scope and puts the one before back.
class ScopedHostLookup {
public:
    explicit ScopedHostLookup(HostLookupCall call) : previous_(InstallHostLookup(std::move(call))) {}
    ~ScopedHostLookup() { InstallHostLookup(std::move(previous_)); }
    ScopedHostLookup(const ScopedHostLookup&) = delete;
    ScopedHostLookup& operator=(const ScopedHostLookup&) = delete;

private:
    HostLookupCall previous_;
};

// A lookup that answers with the system's after `delay`, or only once released when `stall`. What it
// shares with its lookups' threads lives as long as the last of them.
class SlowHostLookup {
public:
    explicit SlowHostLookup(std::chrono::milliseconds delay, bool stall = false)
        : state_(std::make_shared<State>()), installed_(Call(state_, delay, stall)) {}
    ~SlowHostLookup() { Release(); }

    void Release() {
        {
            std::lock_guard lock(state_->mutex);
            state_->released = true;
        }
        state_->changed.notify_all();
    }
    int Lookups() const {
        std::lock_guard lock(state_->mutex);
        return state_->lookups;
    }

private:
    struct State {
        mutable std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
        int lookups = 0;
    };

    static HostLookupCall Call(std::shared_ptr<State> state, std::chrono::milliseconds delay, bool stall) {
        return [state, delay, stall](const std::string& host, int port) {
            std::unique_lock lock(state->mutex);
            ++state->lookups;
            if (stall) state->changed.wait(lock, [&] { return state->released; });
            else state->changed.wait_for(lock, delay, [&] { return state->released; });
            lock.unlock();
            return SystemHostLookup(host, port);
        };
    }

    std::shared_ptr<State> state_;
    ScopedHostLookup installed_;
};

} // namespace ondrava::test
