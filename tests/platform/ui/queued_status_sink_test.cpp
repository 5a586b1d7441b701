// Worker reports reach their window as queued calls on its thread, and stop with it.

#include "platform/ui/queued_status_sink.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace ondrava;
using Report = std::pair<int, std::int64_t>;

TEST(QueuedStatusSink, ReportsArriveInOrderOnTheReceiversThread) {
    QObject receiver;
    std::vector<Report> reports;
    bool allOnReceiverThread = true;
    StatusSink sink = QueuedStatusSink(&receiver, [&](int code, std::int64_t value) {
        allOnReceiverThread = allOnReceiverThread && QThread::currentThread() == receiver.thread();
        reports.emplace_back(code, value);
    });
    std::thread worker([&] {
        sink(4, 10240);
        sink(4, 20480);
        sink(5, 0);
    });
    worker.join();
    EXPECT_TRUE(reports.empty()); // queued, not called on the worker
    QCoreApplication::processEvents();
    EXPECT_EQ(reports, (std::vector<Report>{{4, 10240}, {4, 20480}, {5, 0}}));
    EXPECT_TRUE(allOnReceiverThread);
}

TEST(QueuedStatusSink, NothingReachesAReceiverThatIsGone) {
    int calls = 0;
    auto receiver = std::make_unique<QObject>();
    StatusSink sink = QueuedStatusSink(receiver.get(), [&](int, std::int64_t) { ++calls; });
    sink(4, 10240);   // queued on the receiver
    receiver.reset(); // its window closes before the queue runs
    std::thread worker([&] { sink(1, 3); });
    worker.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);

    EXPECT_FALSE(QueuedStatusSink(nullptr, [&](int, std::int64_t) { ++calls; }));
}

TEST(QueuedCallGate, AClosedGateDropsQueuedAndLaterCalls) {
    QObject receiver; // lives on, as a dialog object kept after its window closed
    auto gate = QueuedCallGate::Open(&receiver);
    int calls = 0;
    std::thread worker([&] { EXPECT_TRUE(gate->Post([&] { ++calls; })); });
    worker.join();
    gate->Close();
    EXPECT_FALSE(gate->Post([&] { ++calls; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(gate->IsOpen());
}

} // namespace
