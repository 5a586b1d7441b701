// The threads of the cloud calls: finished ones are joined as new ones start, a call that throws
// ends only its own thread, and a shutdown ends the requests, joins everything and refuses more.

#include "cloud/cloud_runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

using namespace ondrava;
using namespace std::chrono_literals;

TEST(CloudRuntime, ThreadsAreJoinedAsTheyEndAndAllAtShutdown) {
    std::atomic<int> ended{0};
    std::atomic<int> endRequests{0};
    std::atomic<bool> release{false};
    CloudRuntime runtime([&] {
        ++endRequests;
        release = true; // as the client breaks off the request the last call waits on
    });

    for (int i = 0; i < 3; ++i) ASSERT_TRUE(runtime.Start([&] { ++ended; }));
    ASSERT_TRUE(runtime.Start([] { throw std::runtime_error("a call that throws"); }));
    while (ended < 3) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(50ms); // all four have ended
    ASSERT_TRUE(runtime.Start([&] {
        while (!release) std::this_thread::sleep_for(1ms);
        ++ended;
    }));
    EXPECT_EQ(runtime.ThreadCount(), 1u); // the four ended ones were joined

    runtime.Shutdown();
    EXPECT_EQ(ended, 4);
    EXPECT_EQ(endRequests, 1);
    EXPECT_EQ(runtime.ThreadCount(), 0u);
    EXPECT_FALSE(runtime.Start([&] { ++ended; }));
    runtime.Reopen();
    EXPECT_TRUE(runtime.Start([&] { ++ended; }));
    runtime.Shutdown();
    EXPECT_EQ(ended, 5);
}

} // namespace
