// The cloud calls against the fake server: the requests they send (method, path, body, bearer token),
// the login handshake, and the code and value each outcome hands to the receiver.
// These tests are also run under ThreadSanitizer.

#include "cloud/cloud_api.h"
#include "cloud/cloud_client.h"
#include "cloud/cloud_runtime.h"
#include "cloud/cloud_thread_procs.h"
#include "cloud/item_data_file.h"
#include "cloud/parse_result.h"
#include "platform/text_codec.h"
#include "tests/cloud/fake_cloud_server.h"
#include "tests/cloud/open_cloud_calls.h"
#include "tests/cloud/recording_receiver.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace ondrava;
using ondrava::test::CloudEndpoint;
using ondrava::test::EndpointScript;
using ondrava::test::FakeCloudServer;
using ondrava::test::OpenCloudCalls;
using ondrava::test::RecordingReceiver;
using ondrava::test::TempFolder;

// A result as one line: the code, then the value ("n=<count>" for lists, account and token for a
// login).
std::string Describe(const CloudResult& result) {
    std::string text = std::to_string(result.code) + " ";
    // The last branch takes whatever has a size(), that is the lists. A new kind of value without
    // one will not compile here until it gets a branch of its own.
    std::visit(
        [&text](const auto& value) {
            using V = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<V, std::int64_t>) {
                text += std::to_string(value);
            } else if constexpr (std::is_same_v<V, std::string>) {
                text += value;
            } else if constexpr (std::is_same_v<V, LoginOutput>) {
                text += "account=" + value.userAccount + " token=" + value.accessToken;
            } else if constexpr (std::is_same_v<V, std::shared_ptr<ItemDataFile>>) {
                // The texts stand in the order of the values Commit() returns, so a value added
                // there needs its text here. Describing an item's data also commits it, so call
                // Describe once for such a result.
                const char* outcomes[] = {"saved", "no data", "bad data", "cannot write"};
                text += outcomes[static_cast<int>(value->Commit())];
            } else {
                text += "n=" + std::to_string(value.size());
            }
        },
        result.value);
    return text;
}

LoginOutput Login(const std::string& account, const std::string& token) {
    LoginOutput login;
    login.userAccount = account;
    login.accessToken = token;
    return login;
}

UserDataOut Item(std::int64_t id, const std::string& name, std::int32_t length) {
    UserDataOut item;
    item.id = id;
    item.typeId = 3;
    item.projectId = 7;
    item.projectName = Utf8ToGbk("二标段");
    item.name = name;
    item.length = length;
    item.description = "d";
    item.updateTime = "2026-12-01 08:00:00";
    item.data = "QUJD";
    return item;
}

CloudThreadArgs Args(std::int64_t id = 0, std::string text = std::string()) {
    CloudThreadArgs args;
    args.id = id;
    args.text = std::move(text);
    return args;
}

// Takes the variant itself, so either kind of object converts on the way in and can be given to a
// procedure that expects the other, as one test below does.
CloudThreadArgs WithObject(std::variant<std::monostate, PcLoginData, UserDataOut> object) {
    CloudThreadArgs args;
    args.object = std::move(object);
    return args;
}

PcLoginData Confirmation(const std::string& loginSign, const std::string& account) {
    PcLoginData login;
    login.loginSign = loginSign;
    login.account = account;
    return login;
}

// The runtime, the client and the login session are shared by the whole process, so each test
// opens them on a fake server of its own and TearDown shuts them down. Call is the usual way
// through: it starts a procedure, waits for the result and joins the thread.
class CloudCalls : public ::testing::Test {
protected:
    void SetUp() override { OpenCloudCalls(server.ClientConfig()); }
    void TearDown() override {
        // The order counts: answers the server holds back are let go first, so that no call is
        // left waiting on one when Shutdown ends them. The session is cleared last, when no call
        // can set it again, so the next test starts logged out.
        server.ReleaseStalled();
        TheCloudRuntime().Shutdown();
        setLoginSession(LoginOutput());
    }

    // Runs one call as a dialog does and waits for its one result.
    CloudResult Call(CloudThreadProc proc, CloudThreadArgs args) {
        RecordingReceiver one;
        args.receiver = one.Receiver();
        EXPECT_TRUE(StartCloudThread(proc, std::move(args)));
        // A function that returns a value cannot use the ASSERT macros, so a timeout is recorded
        // by hand and an empty result goes back.
        if (!one.WaitFor(1)) {
            ADD_FAILURE() << "no result";
            return {};
        }
        JoinCalls(); // the thread has ended: one value, never a second
        EXPECT_EQ(one.Results().size(), 1u);
        return one.Results().front();
    }

    // Ends every call in flight and lets new ones start.
    void JoinCalls() {
        // The session is carried over the restart by hand, because tests read currentLogin() after
        // Call and expect what the call left there.
        const LoginOutput session = currentLogin();
        TheCloudRuntime().Shutdown();
        OpenCloudCalls(server.ClientConfig());
        setLoginSession(session);
    }

    // Where an item's data is downloaded to.
    std::string ItemPath() const { return (folder.Path() / "item.dat").string(); }

    // The members are destroyed only after TearDown has ended the calls, so no thread outlives the
    // server it talks to or the folder it writes to.
    FakeCloudServer server;
    TempFolder folder;
};

// ---- Requests -----------------------------------------------------------------------------------

TEST_F(CloudCalls, EachCallSendsItsMethodPathAndBody) {
    server.AddToken("TK");
    setLoginSession(Login("acc", "TK"));
    const UserDataOut upload = Item(99, "a.rod", 1200);
    UserDataOut sent = upload; // what goes out: no id, no time (the server gives both)
    sent.id = 0;
    sent.updateTime.clear();

    struct Row {
        const char* name;
        CloudThreadProc proc;
        CloudThreadArgs args;
        const char* method;
        const char* path;
        std::string body;
    };
    std::vector<Row> rows;
    rows.push_back({"logout", LogoutThreadProc, Args(), "POST", "/api/sysAuth/logout", ""});
    rows.push_back({"ticket", LoginTicketThreadProc, Args(0, "pc-01"), "POST", "/api/pcLogin/pcLoginData/pc-01", ""});
    // Both values travel in the path, the sign first, and the body stays empty although the method
    // is PUT.
    rows.push_back({"confirm", ConfirmLoginThreadProc, WithObject(Confirmation("S1", "acc")), "PUT",
                    "/api/pcLogin/pcLoginData/S1/acc", ""});
    rows.push_back({"login user", LoginUserThreadProc, Args(0, "T1"), "GET", "/api/pcLogin/pcLoginUser/T1", ""});
    rows.push_back({"types", DataTypesThreadProc, Args(), "GET", "/api/userData/dataTypes", ""});
    // A negative id is sent with its sign. Zero is what counts as a missing id, as the delete row
    // with id 0 in the outcome test shows.
    rows.push_back({"delete", DeleteUserDataThreadProc, Args(-5), "DELETE", "/api/userData/userData/-5", ""});
    rows.push_back({"upload", UploadUserDataThreadProc, WithObject(upload), "POST", "/api/userData/userData",
                    sent.toJson()});
    rows.push_back({"items", UserDatasThreadProc, Args(-5), "GET", "/api/userData/userDatas/-5", ""});
    // The file path says where the data goes on this machine; it does not appear in the request.
    rows.push_back({"item", UserDataThreadProc, Args(-5, ItemPath()), "GET", "/api/userData/userData/-5", ""});
    rows.push_back({"projects", DataProjectsThreadProc, Args(), "GET", "/api/userData/dataProjects", ""});

    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.ClearRequests();
        setLoginSession(Login("acc", "TK")); // the logout row ends it
        Call(row.proc, std::move(row.args));
        const auto requests = server.Requests();
        // Fatal, because requests[0] is read next. It ends the whole test, so the rows after a
        // failing one are not run.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, row.method);
        EXPECT_EQ(requests[0].path, row.path);
        // Holds for logout too: its request still carries the token of the session it ends.
        EXPECT_EQ(requests[0].Header("Authorization"), "Bearer TK");
        EXPECT_EQ(requests[0].body, row.body);
        if (requests[0].method != "GET") {
            EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
            // The library leaves the length out of a DELETE without a body.
            const std::string length = requests[0].Header("Content-Length");
            // Without a body, both "0" and no length at all are accepted; with one, as for the
            // upload, the length must be the exact byte count.
            EXPECT_TRUE(length == std::to_string(row.body.size()) || (length.empty() && row.body.empty()));
        }
    }
}

// The steps build on each other, from the ticket to the refused call after logout. The requests
// are not cleared in between, so the list checked at the end covers the whole sequence in order.
TEST_F(CloudCalls, TheHandshakeLogsInAndTheTokenRidesOnLaterCallsUntilLogout) {
    UserDataType type;
    type.typeId = 1;
    type.dataType = Utf8ToGbk("设计文件");
    type.dataSuffix = ".rod";
    server.AddDataType(type);

    const CloudResult ticket = Call(LoginTicketThreadProc, Args(0, "pc-01"));
    ASSERT_EQ(ticket.code, kCloudLoginTicket);
    ASSERT_FALSE(ticket.Text().empty());
    // Not yet confirmed: the query answers with an empty login, twice.
    for (int poll = 0; poll < 2; ++poll) {
        // An unconfirmed ticket is no failure: the answer has code 3, the same as a finished
        // login, and only the empty account and token tell the two apart.
        const CloudResult user = Call(LoginUserThreadProc, Args(0, ticket.Text()));
        EXPECT_EQ(Describe(user), "3 account= token=");
    }
    const std::string token = server.ConfirmTicket(ticket.Text(), "surveyor", "T");
    // The same query now brings account and token, and the call itself puts them into the session.
    EXPECT_EQ(Describe(Call(LoginUserThreadProc, Args(0, ticket.Text()))), "3 account=surveyor token=T");
    EXPECT_EQ(currentLogin().userAccount, "surveyor");

    const CloudResult types = Call(DataTypesThreadProc, Args());
    ASSERT_EQ(types.code, kCloudDataTypes);
    ASSERT_EQ(types.DataTypes().size(), 1u);
    EXPECT_EQ(types.DataTypes()[0].dataType, type.dataType);

    EXPECT_EQ(Describe(Call(LogoutThreadProc, Args())), "0 1");
    EXPECT_EQ(currentLogin().userAccount, "");
    // Logout keeps the header and empties only the token, which leaves "Bearer " with its blank.
    EXPECT_EQ(TheCloudClient().authHeaders().find("Authorization")->second, "Bearer ");
    // Without a token the data endpoints refuse.
    EXPECT_EQ(Call(DataProjectsThreadProc, Args()).code, kCloudFailed);

    // The server's parser drops the blank that ends "Bearer " without a token.
    std::vector<std::string> bearers;
    for (const auto& request : server.Requests()) bearers.push_back(request.Header("Authorization"));
    // In order: the ticket, two early queries, the query that logs in, the data types and the
    // logout with the token, then the refused projects. The fourth still has no token, since the
    // token arrives in its answer.
    const std::vector<std::string> expected = {"Bearer",   "Bearer",   "Bearer", "Bearer",
                                               "Bearer T", "Bearer T", "Bearer"};
    EXPECT_EQ(bearers, expected);
}

TEST_F(CloudCalls, TheProgramConfirmsATicketItself) {
    const CloudResult ticket = Call(LoginTicketThreadProc, Args(0, "pc-02"));
    ASSERT_EQ(ticket.code, kCloudLoginTicket);
    RecordingReceiver confirmed;
    ASSERT_TRUE(StartConfirmLogin(confirmed.Receiver(), ticket.Text(), "acc"));
    ASSERT_TRUE(confirmed.WaitFor(1));
    EXPECT_EQ(Describe(confirmed.Results()[0]), "4 1");
    const CloudResult user = Call(LoginUserThreadProc, Args(0, ticket.Text()));
    EXPECT_EQ(user.Login().userAccount, "acc");
    EXPECT_FALSE(user.Login().accessToken.empty());
    EXPECT_EQ(TheCloudClient().token(), user.Login().accessToken);
}

// ---- Outcomes -----------------------------------------------------------------------------------

EndpointScript Status(int status) {
    EndpointScript script;
    script.httpStatus = status;
    return script;
}

// `resultJson` has to be JSON already, so a text brings its own quotes, as R"("QUJD")" does. The
// message is given in UTF-8 and reaches the receiver in GBK, which is why the rows expect
// Utf8ToGbk of it.
EndpointScript Envelope(int code, const std::string& resultJson, const std::string& message = std::string()) {
    EndpointScript script;
    script.envelopeCode = code;
    script.resultJson = resultJson;
    script.envelopeMessage = message;
    return script;
}

EndpointScript Body(const std::string& body) {
    EndpointScript script;
    script.body = body;
    return script;
}

EndpointScript Dropped() {
    EndpointScript script;
    script.dropConnection = true;
    return script;
}

TEST_F(CloudCalls, EachOutcomeReachesTheReceiverAsItsCodeAndValue) {
    // The two messages mark a border: a body that is not JSON, or a lost connection, counts as no
    // answer, while JSON of the wrong shape counts as bad data. "{oops" gives the first, a list
    // with a 2 among its objects the second.
    const std::string noAnswer = "-1 " + NoAnswerMessage();
    const std::string badData = "-1 " + BadDataMessage();
    struct Row {
        const char* name;
        CloudEndpoint endpoint;
        EndpointScript script;
        CloudThreadProc proc;
        CloudThreadArgs args;
        std::string expected;     // Describe of the result
        const char* accountAfter; // the session's account afterwards ("before" = unchanged)
        std::size_t requests = 1;
    };
    std::vector<Row> rows;
    // A failed HTTP status gives the status text and leaves the session alone, so a logout that
    // did not go through keeps the user logged in.
    rows.push_back({"logout 500", CloudEndpoint::logout, Status(500), LogoutThreadProc, Args(),
                    "-1 Internal Server Error", "before"});
    rows.push_back({"logout 200", CloudEndpoint::logout, Envelope(200, "true"), LogoutThreadProc, Args(), "0 1", ""});
    // The envelope's code decides: the result false is ignored and the session ends as it does
    // with true.
    rows.push_back({"logout 200, result false", CloudEndpoint::logout, Envelope(200, "false"), LogoutThreadProc, Args(),
                    "0 1", ""});
    rows.push_back({"logout refused", CloudEndpoint::logout, Envelope(401, "false", "未登录"), LogoutThreadProc, Args(),
                    "-1 " + Utf8ToGbk("未登录"), "before"});
    // A good answer sets the session even when the login in it is empty, so the account changes
    // from "before" to nothing. The refused query in the next row leaves it.
    rows.push_back({"login user, empty", CloudEndpoint::loginUser, Envelope(200, "{}"), LoginUserThreadProc,
                    Args(0, "T1"), "3 account= token=", ""});
    rows.push_back({"login user, refused", CloudEndpoint::loginUser, Envelope(500, "null", "票据无效"),
                    LoginUserThreadProc, Args(0, "T1"), "-1 " + Utf8ToGbk("票据无效"), "before"});
    rows.push_back({"ticket as plain text", CloudEndpoint::loginTicket, Body("abc"), LoginTicketThreadProc,
                    Args(0, "pc"), noAnswer, "before"});
    rows.push_back({"confirm, whatever the result", CloudEndpoint::confirmLogin, Envelope(200, "false"),
                    ConfirmLoginThreadProc, WithObject(Confirmation("S", "a")), "4 1", "before"});
    // The value is the uploaded item's length, not its new id: id 57 gives 1200. The id only
    // decides whether the length is reported; id 0 gives 0 in the next row.
    rows.push_back({"upload, id 57", CloudEndpoint::uploadItem, Envelope(200, "57"), UploadUserDataThreadProc,
                    WithObject(Item(0, "a.rod", 1200)), "12 1200", "before"});
    rows.push_back({"upload, id 0", CloudEndpoint::uploadItem, Envelope(200, "0"), UploadUserDataThreadProc,
                    WithObject(Item(0, "a.rod", 1200)), "12 0", "before"});
    // The id is not cut down to 57: a fraction makes the whole answer bad data, and so does 1e30
    // in the next row, which no 64-bit id can hold.
    rows.push_back({"upload, id 57.5", CloudEndpoint::uploadItem, Envelope(200, "57.5"), UploadUserDataThreadProc,
                    WithObject(Item(0, "a.rod", 1200)), badData, "before"});
    rows.push_back({"upload, id 1e30", CloudEndpoint::uploadItem, Envelope(200, "1e30"), UploadUserDataThreadProc,
                    WithObject(Item(0, "a.rod", 1200)), badData, "before"});
    // Deletes share code 12 with uploads, and the value tells them apart: -1 for a deleted item,
    // the length for an uploaded one. Zero is the unsuccessful value of both.
    rows.push_back({"delete, true", CloudEndpoint::deleteItem, Envelope(200, "true"), DeleteUserDataThreadProc,
                    Args(4), "12 -1", "before"});
    rows.push_back({"delete, false", CloudEndpoint::deleteItem, Envelope(200, "false"), DeleteUserDataThreadProc,
                    Args(4), "12 0", "before"});
    // Refused before anything is sent, hence no request; the exception's message reaches the
    // receiver under -1 like other failures.
    rows.push_back({"delete, id 0", CloudEndpoint::deleteItem, Envelope(200, "true"), DeleteUserDataThreadProc,
                    Args(0), "-1 Missing required parameter 'id' when calling ApiUserDataUserDataIdDelete", "before",
                    0});
    rows.push_back({"items, none", CloudEndpoint::projectItems, Envelope(200, "[]"), UserDatasThreadProc, Args(7),
                    "11 n=0", "before"});
    rows.push_back({"items, two", CloudEndpoint::projectItems, Envelope(200, R"([{"id":1},{"id":2}])"),
                    UserDatasThreadProc, Args(7), "11 n=2", "before"});
    // Describe commits the data, so "saved" covers the writing of the file and not just the
    // arrival of the answer.
    rows.push_back({"item data", CloudEndpoint::itemData, Envelope(200, R"("QUJD")"), UserDataThreadProc,
                    Args(4, ItemPath()), "13 saved", "before"});
    rows.push_back({"item data, refused", CloudEndpoint::itemData, Envelope(404, "null", "数据不存在"), UserDataThreadProc,
                    Args(4, ItemPath()), "-1 " + Utf8ToGbk("数据不存在"), "before"});
    // No request is expected, so the target has to be tried before anything is fetched. The code
    // is still 13; the failure shows in what Commit() returns.
    rows.push_back({"item data, a folder that is not there", CloudEndpoint::itemData, Envelope(200, R"("QUJD")"),
                    UserDataThreadProc, Args(4, "/nonexistent-folder/item.dat"), "13 cannot write", "before", 0});
    rows.push_back({"item data, a list for its text", CloudEndpoint::itemData, Envelope(200, "[]"),
                    UserDataThreadProc, Args(4, ItemPath()), badData, "before"});
    rows.push_back({"projects, none", CloudEndpoint::dataProjects, Envelope(200, "[]"), DataProjectsThreadProc, Args(),
                    "14 n=0", "before"});
    rows.push_back({"projects, dropped", CloudEndpoint::dataProjects, Dropped(), DataProjectsThreadProc, Args(),
                    noAnswer, "before"});
    rows.push_back({"types, not json", CloudEndpoint::dataTypes, Body("{oops"), DataTypesThreadProc, Args(), noAnswer,
                    "before"});
    rows.push_back({"types, an item that is no object", CloudEndpoint::dataTypes, Envelope(200, R"([{"typeId":1},2])"),
                    DataTypesThreadProc, Args(), badData, "before"});
    rows.push_back({"login user, a code in words", CloudEndpoint::loginUser, Body(R"({"code":"two hundred"})"),
                    LoginUserThreadProc, Args(0, "T1"), badData, "before"});

    server.AddToken("TB");
    for (Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.ClearRequests();
        server.Script(row.endpoint, row.script);
        // Some rows end or replace the session, so each one starts logged in again, and a changed
        // account is the work of that row alone.
        setLoginSession(Login("before", "TB"));
        EXPECT_EQ(Describe(Call(row.proc, std::move(row.args))), row.expected);
        EXPECT_EQ(currentLogin().userAccount, row.accountAfter);
        // One request also where the connection was dropped or the answer could not be read: a
        // failed call is not repeated.
        EXPECT_EQ(server.Requests().size(), row.requests);
        server.ClearScript(row.endpoint);
    }
}

TEST_F(CloudCalls, ACallWithoutAReceiverIsStillMadeAndStillSetsTheSession) {
    const CloudResult ticket = Call(LoginTicketThreadProc, Args(0, "pc-03"));
    server.ConfirmTicket(ticket.Text(), "quiet", "TQ");
    server.ClearRequests();
    ASSERT_TRUE(StartCloudThread(LoginUserThreadProc, Args(0, ticket.Text())));
    // With no receiver there is nothing to wait on, so the session is polled. A timeout is no
    // failure by itself; the account check below catches it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (currentLogin().userAccount.empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(currentLogin().userAccount, "quiet");
    EXPECT_EQ(TheCloudClient().token(), "TQ");
}

TEST_F(CloudCalls, CallsWithoutWhatTheyNeedSendNothing) {
    RecordingReceiver receiver;
    EXPECT_FALSE(StartConfirmLogin(receiver.Receiver(), "S1", ""));
    EXPECT_FALSE(StartConfirmLogin(receiver.Receiver(), "", "acc"));
    // Checked before the calls below start their threads: a refused confirmation must not have
    // started one.
    EXPECT_EQ(TheCloudRuntime().ThreadCount(), 0u);
    // A block without its object, with the other one, or an item's data without its path, does
    // nothing and reports nothing.
    CloudThreadArgs noItem = Args();
    noItem.receiver = receiver.Receiver();
    // Starting succeeds although the item is missing; it is the procedure that finds nothing to do
    // and ends without a result.
    EXPECT_TRUE(StartCloudThread(UploadUserDataThreadProc, std::move(noItem)));
    CloudThreadArgs wrongObject = WithObject(Item(1, "a", 1));
    wrongObject.receiver = receiver.Receiver();
    EXPECT_TRUE(StartCloudThread(ConfirmLoginThreadProc, std::move(wrongObject)));
    CloudThreadArgs noPath = Args(4);
    noPath.receiver = receiver.Receiver();
    EXPECT_TRUE(StartCloudThread(UserDataThreadProc, std::move(noPath)));
    // Joined before the checks, because empty lists right after the start would only show that the
    // threads had not got that far.
    JoinCalls();
    EXPECT_TRUE(receiver.Results().empty());
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(CloudCalls, AnEndpointCalledDirectlyGivesItsEnvelope) {
    // The endpoint layer alone, on a client of its own: the delete of id 0 throws there.
    CloudClient client(server.ClientConfig());
    CloudApi api(client);
    // The macro checks only the exception's type, so the call is made again below to look at its
    // members. A call that did not throw would fail here, not in the try block.
    EXPECT_THROW(api.ApiUserDataUserDataIdDelete(0), ApiException);
    try {
        api.ApiUserDataUserDataIdDelete(0);
    } catch (const ApiException& refused) {
        EXPECT_EQ(refused.code, 400);
        EXPECT_EQ(refused.text, "");
    }
    EXPECT_TRUE(server.Requests().empty());
    const TextResult ticket = api.ApiPcLoginPcLoginDataPost("pc-04");
    EXPECT_EQ(ticket.code, 200);
    EXPECT_EQ(ticket.type, ResultType::success);
    EXPECT_FALSE(ticket.result.empty());
}

} // namespace
