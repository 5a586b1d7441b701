#pragma once
// A transport in front of a simulated calculator that holds the writer of one chosen packet until
// the test lets it go: a transfer worker can be caught in the middle of its exchange, so that a test
// acts (presses Cancel) at a known packet.

#include "calclink/calc_transport.h"
#include "tests/calclink/sim_calculator.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <span>
#include <string>

namespace ondrava::test {

class HoldingTransport : public CalcTransport {
public:
    // `holdAt` sees every packet written; the first for which it returns true is held.
    HoldingTransport(SimCalculator& calculator, std::function<bool(std::span<const unsigned char>)> holdAt)
        : calculator_(calculator), holdAt_(std::move(holdAt)) {}

    bool Held() const {
        std::lock_guard lock(mutex_);
        return held_;
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

    bool Write(std::span<const unsigned char> packet) override {
        {
            std::unique_lock lock(mutex_);
            if (!held_ && holdAt_(packet)) {
                held_ = true;
                changed_.wait(lock, [this] { return released_; });
            }
        }
        return calculator_.Write(packet);
    }
    bool Open(std::string* name) override { return calculator_.Open(name); }
    void Close() override { calculator_.Close(); }
    bool IsOpen() const override { return calculator_.IsOpen(); }
    int Read(std::span<unsigned char> buffer, std::chrono::milliseconds slice) override {
        return calculator_.Read(buffer, slice);
    }
    void Drain(std::chrono::milliseconds limit) override { calculator_.Drain(limit); }
    std::chrono::steady_clock::time_point Now() override { return calculator_.Now(); }

private:
    SimCalculator& calculator_;
    std::function<bool(std::span<const unsigned char>)> holdAt_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool released_ = false;
};

} // namespace ondrava::test
