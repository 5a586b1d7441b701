// The cloud account at the program's exit: the calls are ended and joined first, then the session is
// closed on the server when a token is held, and neither a silent server nor a stalled answer holds
// the exit long. Also calls under way while the token changes, and an exit in the middle of them.
// These tests are also run under ThreadSanitizer.

#include "cloud/cloud_client.h"
#include "cloud/cloud_exit.h"
#include "cloud/cloud_runtime.h"
#include "cloud/cloud_thread_procs.h"
#include "cloud/parse_result.h"
#include "tests/cloud/fake_cloud_server.h"
#include "tests/cloud/host_lookups.h"
#include "tests/cloud/open_cloud_calls.h"
#include "tests/cloud/recording_receiver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace ondrava;
using namespace std::chrono_literals;
using ondrava::test::CloudEndpoint;
using ondrava::test::EndpointScript;
using ondrava::test::FakeCloudServer;
using ondrava::test::OpenCloudCalls;
using ondrava::test::RecordingReceiver;
using ondrava::test::SilentCloudPort;
using Clock = std::chrono::steady_clock;

LoginOutput Login(const std::string& account, const std::string& token) {
    LoginOutput login;
    login.userAccount = account;
    login.accessToken = token;
    return login;
}

CloudThreadArgs To(RecordingReceiver& receiver) {
    CloudThreadArgs args;
    args.receiver = receiver.Receiver();
    return args;
}

class CloudExit : public ::testing::Test {
protected:
    void SetUp() override { OpenCloudCalls(server.ClientConfig()); }
    void TearDown() override {
        server.ReleaseStalled();
        TheCloudRuntime().Shutdown();
        setLoginSession(LoginOutput());
    }
    // Seconds EndCloudAtExit took.
    static double TimedExit() {
        const auto start = Clock::now();
        EndCloudAtExit();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    FakeCloudServer server;
};

TEST_F(CloudExit, ASessionHeldIsClosedOnTheServerAndNoneSendsNothing) {
    server.AddToken("TX");
    setLoginSession(Login("acc", "TX"));
    EndCloudAtExit();
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].endpoint, CloudEndpoint::logout);
    EXPECT_EQ(requests[0].Header("Authorization"), "Bearer TX");
    EXPECT_EQ(currentLogin().userAccount, "");
    EXPECT_FALSE(server.IsTokenValid("TX"));

    // Closed: the program's calls are refused from now on.
    RecordingReceiver refused;
    EXPECT_FALSE(StartCloudThread(DataTypesThreadProc, To(refused)));

    OpenCloudCalls(server.ClientConfig());
    server.ClearRequests();
    EndCloudAtExit();
    EXPECT_TRUE(server.Requests().empty());

    // A failed logout is let go: the exit goes on, the session stays as it was.
    OpenCloudCalls(server.ClientConfig());
    EndpointScript failing;
    failing.httpStatus = 503;
    server.Script(CloudEndpoint::logout, failing);
    setLoginSession(Login("acc", "TY"));
    EndCloudAtExit();
    EXPECT_EQ(server.Requests(CloudEndpoint::logout).size(), 1u);
    EXPECT_EQ(currentLogin().userAccount, "acc");
}

TEST_F(CloudExit, AStalledAnswerIsBrokenOffAndCallsNotYetSentNeverGoOut) {
    server.AddToken("TS");
    setLoginSession(Login("acc", "TS"));
    EndpointScript stall;
    stall.stall = true;
    server.Script(CloudEndpoint::dataProjects, stall);
    RecordingReceiver stalled;
    RecordingReceiver queued;
    ASSERT_TRUE(StartCloudThread(DataProjectsThreadProc, To(stalled)));
    ASSERT_TRUE(server.WaitForRequests(1, 10s)); // its request is read; the answer never comes
    ASSERT_TRUE(StartCloudThread(DataTypesThreadProc, To(queued)));
    ASSERT_TRUE(StartCloudThread(UserDatasThreadProc, To(queued)));
    std::this_thread::sleep_for(100ms); // both wait behind the stalled one

    EXPECT_LT(TimedExit(), 4.0);
    const std::string noAnswer = NoAnswerMessage();
    ASSERT_EQ(stalled.Results().size(), 1u);
    EXPECT_EQ(stalled.Results()[0].code, kCloudFailed);
    EXPECT_EQ(stalled.Results()[0].Text(), noAnswer);
    ASSERT_EQ(queued.Results().size(), 2u);
    for (const CloudResult& result : queued.Results()) {
        EXPECT_EQ(result.code, kCloudFailed);
        EXPECT_EQ(result.Text(), noAnswer);
    }
    // The queued calls never reached the server; the exit's logout did, on its own client.
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].endpoint, CloudEndpoint::dataProjects);
    EXPECT_EQ(requests[1].endpoint, CloudEndpoint::logout);
    EXPECT_EQ(TheCloudRuntime().ThreadCount(), 0u);
}

TEST_F(CloudExit, ASilentServerHoldsTheExitOnlyForItsTimeOuts) {
    SilentCloudPort silent;
    OpenCloudCalls(silent.ClientConfig(server.AuthorityFile()));
    setLoginSession(Login("acc", "TQ"));
    RecordingReceiver stuck;
    ASSERT_TRUE(StartCloudThread(DataTypesThreadProc, To(stuck)));
    std::this_thread::sleep_for(300ms); // connected, waiting for the handshake

    EXPECT_LT(TimedExit(), 10.0);
    ASSERT_EQ(stuck.Results().size(), 1u);
    EXPECT_EQ(stuck.Results()[0].code, kCloudFailed);
    EXPECT_EQ(stuck.Results()[0].Text(), NoAnswerMessage());
    EXPECT_EQ(currentLogin().userAccount, "acc"); // the logout had no answer
}

TEST_F(CloudExit, TheLogoutAtExitTakesThreeSecondsAtMostInAll) {
    server.AddToken("TL");
    // Its answer a byte every 200 ms: each read is quick, the whole would take ten seconds.
    EndpointScript trickle;
    trickle.body = R"({"code":200,"type":"success","message":"","result":true,"time":"2026-12-13"})";
    trickle.chunked = true;
    trickle.pieceSize = 1;
    trickle.pieceInterval = 200ms;
    const struct {
        const char* name;
        bool lookupStalls;
        EndpointScript logout;
    } rows[] = {
        {"a name lookup that never answers, with a call waiting on it", true, EndpointScript()},
        {"a logout answered a byte at a time", false, trickle},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        OpenCloudCalls(server.ClientConfig());
        server.Script(CloudEndpoint::logout, row.logout);
        ondrava::test::SlowHostLookup lookup(0ms, row.lookupStalls);
        setLoginSession(Login("acc", "TL"));
        RecordingReceiver waiting;
        if (row.lookupStalls) {
            ASSERT_TRUE(StartCloudThread(DataTypesThreadProc, To(waiting)));
        }

        const double took = TimedExit();
        EXPECT_GT(took, 2.9);
        EXPECT_LT(took, 3.8);
        EXPECT_EQ(currentLogin().userAccount, "acc"); // the logout had no answer
        if (row.lookupStalls) {
            ASSERT_EQ(waiting.Results().size(), 1u);
            EXPECT_EQ(waiting.Results()[0].Text(), NoAnswerMessage());
        }
        server.ClearScript(CloudEndpoint::logout);
    }
}

TEST_F(CloudExit, CallsWhileTheTokenChangesThenAnExitAmongThem) {
    // Logins and logouts answered as scripted, so the token flips between "" and "T" while data calls
    // run; every request carries one whole token, and every call started reports exactly once.
    EndpointScript login;
    login.envelopeCode = 200;
    login.resultJson = R"({"accessToken":"T","userAccount":"a"})";
    server.Script(CloudEndpoint::loginUser, login);
    EndpointScript logout;
    logout.envelopeCode = 200;
    logout.resultJson = "true";
    server.Script(CloudEndpoint::logout, logout);

    RecordingReceiver results;
    std::size_t started = 0;
    for (int round = 0; round < 12; ++round) {
        CloudThreadArgs user = To(results);
        user.text = "ticket";
        started += StartCloudThread(LoginUserThreadProc, std::move(user));
        started += StartCloudThread(DataTypesThreadProc, To(results));
        started += StartCloudThread(DataProjectsThreadProc, To(results));
        started += StartCloudThread(LogoutThreadProc, To(results));
        (void)currentLogin().userAccount.size(); // the window thread reads the session meanwhile
    }
    ASSERT_TRUE(server.WaitForRequests(8, 20s));
    EndCloudAtExit();

    EXPECT_EQ(started, 48u);
    EXPECT_EQ(results.Results().size(), started);
    for (const auto& request : server.Requests()) {
        const std::string bearer = request.Header("Authorization");
        EXPECT_TRUE(bearer == "Bearer" || bearer == "Bearer T") << bearer; // the server drops a last blank
    }
    EXPECT_EQ(TheCloudRuntime().ThreadCount(), 0u);
}

} // namespace
