#pragma once
// The cloud dialogs' tests: the program's cloud client pointed at a fake server with nobody logged
// in, messages recorded, and a bounded wait that lets queued results arrive.

#include "cloud/cloud_client.h"
#include "cloud/cloud_runtime.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/cloud/fake_cloud_server.h"
#include "tests/cloud/open_cloud_calls.h"
#include "tests/support/message_recorder.h"

namespace ondrava::test {

// Runs the event loop until `done` holds or `timeout` passes; returns `done()`.
template <typename Condition>
bool PumpUntil(Condition done, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Waits until every cloud call has ended, then lets what they posted arrive.
inline bool SettleCloudCalls() {
    // Ended threads are joined when the next call starts: after starting an empty one, it alone is
    // left once every earlier call has ended.
    const bool ended = PumpUntil([] {
        TheCloudRuntime().Start([] {});
        return TheCloudRuntime().ThreadCount() <= 1;
    });
    QCoreApplication::processEvents();
    return ended;
}

class CloudDialogTest : public ::testing::Test {
protected:
    CloudDialogTest() { OpenCloudCalls(server.ClientConfig()); }
    ~CloudDialogTest() override {
        server.ReleaseStalled();
        TheCloudRuntime().Shutdown();
        TheCloudRuntime().Reopen();
        setLoginSession(LoginOutput());
    }

    // A session the data endpoints accept, as after a login.
    void LogIn(const std::string& account = "surveyor") {
        LoginOutput login;
        login.accessToken = "token-test";
        login.userAccount = account;
        server.AddToken(login.accessToken);
        setLoginSession(login);
    }

    FakeCloudServer server;
    MessageRecorder messages;
};

} // namespace ondrava::test
