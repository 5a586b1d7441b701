/*
 * Checks the two kinds of event with real threads. An auto-reset event lets one waiter through for
 * a Set and is then unset again, while a manual-reset event stays set for all waiters until Reset.
 * The waiters count themselves in an atomic that the test thread reads while they run.
 */
#include "platform/sync_event.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

using namespace ondrava;
using namespace std::chrono_literals;

TEST(AutoResetEvent, EachSetReleasesExactlyOneWaiter) {
    AutoResetEvent event;
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            if (event.WaitFor(10s)) ++released;
        });
    std::this_thread::sleep_for(50ms);
    event.Set();
    // Polls for at most 1000 × 5 ms = 5 s, well inside the waiters' 10 s limit, so the other two
    // are still waiting when the count is checked.
    for (int i = 0; i < 1000 && released.load() == 0; ++i)
        std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(100ms); // room for a wrongly released second waiter to show
    EXPECT_EQ(released.load(), 1);
    event.Set();
    event.Set(); // may coalesce with the previous Set if no waiter took it yet: keep setting until done
    for (int i = 0; i < 200 && released.load() < 3; ++i) {
        std::this_thread::sleep_for(5ms);
        event.Set();
    }
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released.load(), 3);
}

TEST(AutoResetEvent, ResetsAfterOneWaitAndTimesOut) {
    AutoResetEvent event;
    event.Set(); // no waiter yet: the next wait takes it
    EXPECT_TRUE(event.WaitFor(0ms));
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(event.WaitFor(30ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
    event.Set();
    // Reset discards a Set that no wait has taken, so the next wait fails at once.
    event.Reset();
    EXPECT_FALSE(event.WaitFor(0ms));
}

TEST(ManualResetEvent, ReleasesEveryWaiterUntilReset) {
    ManualResetEvent event;
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i)
        waiters.emplace_back([&] {
            event.Wait();
            ++released;
        });
    // Set may run before a thread reaches Wait; that thread still passes, because the event stays
    // set.
    event.Set();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released.load(), 3);
    EXPECT_TRUE(event.WaitFor(0ms));
    event.Reset();
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.WaitFor(20ms));
}

} // namespace
