// The cloud client against a local HTTPS server: what every kind of answer becomes, when there is no
// answer at all (refused, silent, untrusted or misnamed server, no host, client closed), the headers
// each request carries, and breaking off a request in flight.

#include "cloud/cloud_client.h"
#include "cloud/parse_result.h"
#include "tests/cloud/fake_cloud_server.h"
#include "tests/cloud/host_lookups.h"
#include "tests/support/loopback_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace ondrava;
using namespace ondrava::test;
using namespace std::chrono_literals;

// The client tests start local servers, take a CloudConfig from them, adjust the setting under
// test and send calls through a CloudClient. parseResult turns an answer into a result object
// whose code, type and texts are compared; code 0 marks an answer that held no usable envelope.
// The requests recorded by the fake server show the other side: what was really sent, or that
// nothing was. The login session and TheCloudClient() are shared by the whole process, so tests
// that change them put them back. The last test needs no server and checks how a server text or an
// environment variable becomes a configuration.
const std::string kItemPath = "/api/userData/userData/1";
// "不能连接到服务器,请检查网络设置." in GBK, as the dialogs receive it.
const std::string kNoAnswer =
    "\xB2\xBB\xC4\xDC\xC1\xAC\xBD\xD3\xB5\xBD\xB7\xFE\xCE\xF1\xC6\xF7,\xC7\xEB\xBC\xEC\xB2\xE9\xCD\xF8\xC2\xE7"
    "\xC9\xE8\xD6\xC3.";
// "数据格式错误" in GBK.
const std::string kBadData = "\xCA\xFD\xBE\xDD\xB8\xF1\xCA\xBD\xB4\xED\xCE\xF3";

// Sets the body alone; status, delay and the other fields keep the defaults of EndpointScript, so
// a test changes just what it is about.
EndpointScript Body(std::string body) {
    EndpointScript script;
    script.body = std::move(body);
    return script;
}

EndpointScript Status(int status) {
    EndpointScript script;
    script.httpStatus = status;
    return script;
}

// Ends the session a test started, whatever happens in it.
struct SessionGuard {
    // The session is set through a free function and read by every client, so a token left behind
    // would reach later tests. A destructor also runs when a failed ASSERT returns early from the
    // test.
    ~SessionGuard() { setLoginSession(LoginOutput()); }
};

// The rows fall into groups. An HTTP error gives its status and reason phrase. A body that does
// not parse, or is no JSON object, is kept as the result with code 0, type success and the
// no-answer message. An object with a field of the wrong type, or nested too deeply, gives code 0,
// type error and the bad-data message, and its result is dropped. With no reply at all, the type
// is error and the message is the no-answer one.
TEST(CloudClient, AnswersBecomeEnvelopes) {
    FakeCloudServer server;
    EndpointScript envelope;
    envelope.envelopeCode = 503;
    envelope.envelopeMessage = "服务器忙";
    EndpointScript slow = Body(R"({"code":200,"result":"late"})");
    // Longer than the 300 ms read timeout of the row that uses it, so the client gives up before
    // the reply comes.
    slow.delay = 1500ms;
    EndpointScript dropped;
    dropped.dropConnection = true;
    // Well-formed JSON of 200,006 bytes with balanced brackets, far below the default reply limit
    // of 16 MiB, so its depth is the reason for refusal and not its size or syntax.
    const std::string deep = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    const std::string kSuccess = "success", kError = "error";

    const struct {
        const char* name;
        EndpointScript script;
        int code;
        ResultType type;
        std::string message; // GBK
        std::string result;  // GBK
        std::chrono::milliseconds readTimeout = 5000ms;
    } rows[] = {
        {"404", Status(404), 404, ResultType::error, "Not Found", ""},
        {"500", Status(500), 500, ResultType::error, "Internal Server Error", ""},
        {"the server's own code", envelope, 503, ResultType::error, "\xB7\xFE\xCE\xF1\xC6\xF7\xC3\xA6", ""},
        {"plain text keeps the body", Body("abc"), 0, ResultType::success, kNoAnswer, "abc"},
        {"raw UTF-8", Body(R"({"code":200,"type":"success","message":"淺","result":"C:\\users\\淺中"})"), 200,
         ResultType::success, "\x9C\x5C", "C:\\users\\\x9C\x5C\xD6\xD0"},
        {"an escaped character", Body(R"({"code":200,"type":"success","result":"\u4E2D"})"), 200,
         ResultType::success, "", "\xD6\xD0"},
        {"escaped and raw together", Body(R"({"code":200,"type":"success","result":"淺\u4e2d"})"), 200,
         ResultType::success, "", "\x9C\x5C\xD6\xD0"},
        {"an escaped quote and backslash", Body(R"({"code":200,"type":"success","result":"a\u0022b\u005C.rod"})"),
         200, ResultType::success, "", "a\"b\\.rod"},
        {"a character beyond GBK's", Body(R"({"code":200,"type":"success","result":"\uD83D\uDE00!"})"), 200,
         ResultType::success, "", "?!"},
        {"invalid UTF-8", Body("{\"code\":200,\"type\":\"success\",\"result\":\"\xFF\xD6\"}"), 200,
         ResultType::success, "", "??"},
        {"a body ending inside an escape", Body(R"({"code":200,"result":"\u4E)"), 0, ResultType::success,
         kNoAnswer, R"({"code":200,"result":"\u4E)"},
        {"an escape of no hex digits", Body(R"({"code":200,"result":"\uZZZZ"})"), 0, ResultType::success,
         kNoAnswer, R"({"code":200,"result":"\uZZZZ"})"},
        {"a number too big for a double", Body(R"({"code":1e400})"), 0, ResultType::success, kNoAnswer,
         R"({"code":1e400})"},
        {"deep nesting", Body(deep), 0, ResultType::error, kBadData, ""},
        {"a code in words", Body(R"({"code":"two hundred","message":"m","result":"r"})"), 0, ResultType::error,
         kBadData, ""},
        {"a message as a list", Body(R"({"code":200,"message":[1,2],"result":"r"})"), 0, ResultType::error, kBadData,
         ""},
        {"an array", Body("[{\"code\":200}]"), 0, ResultType::success, kNoAnswer, "[{\"code\":200}]"},
        {"a slow reply", slow, 0, ResultType::error, kNoAnswer, "", 300ms},
        {"a dropped connection", dropped, 0, ResultType::error, kNoAnswer, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row scripts the same endpoint anew, so the latest script has to replace the one
        // before it.
        server.Script(CloudEndpoint::itemData, row.script);
        CloudConfig config = server.ClientConfig();
        config.readTimeout = row.readTimeout;
        // The read timeout is part of the configuration, hence a new client for each row.
        CloudClient client(config);
        // Declared inside the loop, so a field that parseResult leaves alone shows its default and
        // not the previous row's value.
        TextResult out;
        parseResult(out, client.Get(kItemPath));
        EXPECT_EQ(out.code, row.code);
        EXPECT_EQ(out.type, row.type);
        EXPECT_EQ(out.message, row.message);
        EXPECT_EQ(out.result, row.result);
        EXPECT_EQ(out.extras, "");
    }

    // A whole boolean envelope; the result of an HTTP error stays at its default.
    CloudClient client(server.ClientConfig());
    server.Script(CloudEndpoint::logout, Body(R"({"code":200,"type":"success","message":"","result":true})"));
    BoolResult done;
    parseResult(done, client.Post("/api/sysAuth/logout", ""));
    // Compares the complete printed form, including the blank line after the result and the empty
    // Extras and Time fields, so any change to the layout shows up here.
    EXPECT_EQ(done.toString(), "class RESTfulResult {\n  Code: 200\n  Type: success\n  Message: \n"
                               "  Result: true\n\n  Extras: \n  Time: \n}\n");
    server.Script(CloudEndpoint::dataProjects, Status(404));
    ProjectsResult projects;
    parseResult(projects, client.Get("/api/userData/dataProjects"));
    EXPECT_EQ(projects.code, 404);
    EXPECT_TRUE(projects.result.empty());
}

// A body of exactly `size` bytes that reads as a text envelope.
std::string TextEnvelopeOfSize(std::size_t size) {
    // The head has 22 bytes and the tail 2, so the filler takes size - 24. The size must be at
    // least 24, because the unsigned subtraction would wrap below that.
    const std::string head = R"({"code":200,"result":")", tail = R"("})";
    return head + std::string(size - head.size() - tail.size(), 'x') + tail;
}

TEST(CloudClient, AnAnswerBeyondItsLimitIsRefused) {
    FakeCloudServer server;
    EXPECT_EQ(CloudConfig().replyLimit, std::size_t{16} << 20);
    CloudConfig config = server.ClientConfig();
    // Sets the client's limit and the local constant in one go, to 1,048,576 bytes, so the two
    // cannot drift apart.
    const std::size_t limit = config.replyLimit = 1 << 20; // the same arithmetic, sent quicker
    CloudClient client(config);
    // With a length announced, the size is known before the body arrives; in a chunked reply it
    // shows only as the bytes are counted. Both ways must draw the line at the same byte.
    for (const bool chunked : {false, true}) {
        for (const std::size_t size : {limit, limit + 1}) {
            SCOPED_TRACE(std::string(chunked ? "no length announced, " : "length announced, ") + std::to_string(size));
            EndpointScript script = Body(TextEnvelopeOfSize(size));
            script.chunked = chunked;
            server.Script(CloudEndpoint::itemData, script);
            TextResult out;
            parseResult(out, client.Get(kItemPath));
            if (size == limit) {
                EXPECT_EQ(out.code, 200);
                // 24 is the length of the envelope around the text, 22 bytes before it and 2
                // after.
                EXPECT_EQ(out.result.size(), size - 24);
            } else {
                EXPECT_EQ(out.code, 0);
                EXPECT_EQ(out.type, ResultType::error);
                // An oversized reply is reported as bad data, unlike a timeout or a broken
                // connection, which give the no-answer message.
                EXPECT_EQ(out.message, kBadData);
                EXPECT_EQ(out.result, "");
            }
        }
    }
}

TEST(CloudClient, ACallEndsAtItsDeadlineWhereverItWaits) {
    FakeCloudServer server;
    // 44 bytes, four every 100 ms: each read is quick, the whole takes a second.
    EndpointScript trickle = Body(R"({"code":200,"result":")" + std::string(20, 'x') + R"("})");
    trickle.chunked = true;
    trickle.pieceSize = 4;
    trickle.pieceInterval = 100ms;
    // A timeout for a single read cannot end the trickle, since bytes keep arriving; the deadline
    // for the whole call has to. In the last row a 300 ms lookup and about 1 s of trickling add up
    // to 1.3 s, well inside 5 s, so slowness alone must not fail a call.
    const struct {
        const char* name;
        std::optional<std::chrono::milliseconds> lookup; // how long the name lookup takes; nothing: for ever
        EndpointScript script;
        std::chrono::milliseconds deadline;
        bool answered;
    } rows[] = {
        {"a name lookup that never answers", std::nullopt, Body(R"({"code":200})"), 600ms, false},
        {"an answer that trickles", 0ms, trickle, 600ms, false},
        {"a slow lookup and a trickling answer within the deadline", 300ms, trickle, 5000ms, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // An empty optional becomes a delay of 0 ms with the flag for never answering set; the
        // flag tells it apart from the 0 ms of the second row.
        SlowHostLookup lookup(row.lookup.value_or(0ms), !row.lookup.has_value());
        server.Script(CloudEndpoint::itemData, row.script);
        CloudConfig config = server.ClientConfig();
        config.callDeadline = row.deadline;
        CloudClient client(config);
        const auto start = std::chrono::steady_clock::now();
        TextResult out;
        parseResult(out, client.Get(kItemPath));
        const auto took = std::chrono::steady_clock::now() - start;
        // Shows that the call really went through the replaced lookup. Without that, the first row
        // would prove nothing about waiting for a name.
        EXPECT_EQ(lookup.Lookups(), 1);
        EXPECT_EQ(out.code, row.answered ? 200 : 0);
        if (!row.answered) {
            EXPECT_EQ(out.message, kNoAnswer);
            // The lower bound shows that the call waited for its deadline and did not fail early
            // for another reason; 50 ms allows for timer tolerance. For 600 ms the accepted span
            // is 550 ms up to 1600 ms.
            EXPECT_GE(took, row.deadline - 50ms);
            EXPECT_LT(took, row.deadline + 1000ms);
        }
    }
}

TEST(CloudClient, NoAnswerFromWhatCannotBeReached) {
    FakeCloudServer otherAuthority(ServerCertificate::otherAuthority);
    FakeCloudServer withoutLocalhost(ServerCertificate::withoutLocalhost);
    FakeCloudServer trusted;
    SilentCloudPort silent;
    RefusingPort refusing;
    const std::string refusingUrl = refusing.BaseUrl(); // http://127.0.0.1:<port>/
    // Searching from the end finds the colon before the port, not the one after "http". std::stoi
    // stops at the closing slash, so "5000/" gives 5000.
    const int refusingPort = std::stoi(refusingUrl.substr(refusingUrl.rfind(':') + 1));

    // Starts from a configuration that works and changes the port alone, so the failure can come
    // from nothing else.
    CloudConfig closedPort = trusted.ClientConfig();
    closedPort.port = refusingPort;
    CloudConfig otherServer = otherAuthority.ClientConfig();
    otherServer.caFile = trusted.AuthorityFile(); // trusts the test authority, not the stranger
    CloudConfig misnamed = withoutLocalhost.ClientConfig();
    CloudConfig silentConfig = silent.ClientConfig(trusted.AuthorityFile());
    // Kept short so that this row ends well within the 3 s allowed to each call below.
    silentConfig.connectTimeout = 300ms;
    CloudConfig noHost = trusted.ClientConfig();
    noHost.host.clear();

    const struct {
        const char* name;
        CloudConfig config;
        FakeCloudServer* server; // which must see no request
        bool closeFirst = false;
    } rows[] = {
        {"a closed port", closedPort, nullptr},
        {"a certificate from another authority", otherServer, &otherAuthority},
        {"a certificate without localhost", misnamed, &withoutLocalhost},
        {"a server that never answers", silentConfig, nullptr},
        {"no host", noHost, &trusted},
        {"a closed client", trusted.ClientConfig(), &trusted, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CloudClient client(row.config);
        if (row.closeFirst) client.close();
        const auto start = std::chrono::steady_clock::now();
        BoolResult out;
        // Set beforehand to show that parseResult leaves the result untouched when there was no
        // answer; the check below expects it to be true still.
        out.result = true;
        parseResult(out, client.Post("/api/sysAuth/logout", ""));
        EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
        EXPECT_EQ(out.code, 0);
        EXPECT_EQ(out.type, ResultType::error);
        EXPECT_EQ(out.message, kNoAnswer);
        EXPECT_TRUE(out.result);
        if (row.server) {
            // For the two bad certificates this means that the client gave up during the TLS
            // handshake, before the path, headers or token were sent.
            EXPECT_TRUE(row.server->Requests().empty());
        }
    }

    // The same request reaches the trusted server.
    CloudClient client(trusted.ClientConfig());
    // The counterpart to the rows above: the path and body are good, so those failures came from
    // the configurations. It has to follow the loop, as two rows expect the trusted server to have
    // seen no request.
    BoolResult out;
    parseResult(out, client.Post("/api/sysAuth/logout", ""));
    EXPECT_EQ(out.code, 200);
    EXPECT_TRUE(out.result);
}

TEST(CloudClient, HeadersBodiesAndTheSessionToken) {
    SessionGuard guard;
    FakeCloudServer server;
    CloudClient client(server.ClientConfig());
    // Holds line breaks and a UTF-8 character, so the byte-for-byte comparison below would notice
    // reformatting or a conversion to GBK on the way out.
    const std::string upload = "{\n    \"name\": \"\xE6\xB7\xBA\"\n}";

    // Without a session the header is still there, with an empty token after "Bearer ".
    EXPECT_EQ(client.authHeaders(), (httplib::Headers{{"Authorization", "Bearer "}}));
    client.Get("/api/userData/dataTypes");
    LoginOutput login;
    login.accessToken = "T";
    login.userAccount = "u";
    // The client was built before this login and is not reconfigured, so it has to read the token
    // from the shared session at each request.
    setLoginSession(login);
    EXPECT_EQ(client.authHeaders(), (httplib::Headers{{"Authorization", "Bearer T"}}));
    EXPECT_EQ(currentLogin().userAccount, "u");
    EXPECT_EQ(client.token(), "T");
    client.Post("/api/sysAuth/logout", "");
    client.Put("/api/pcLogin/pcLoginData/s/a", "");
    client.Delete("/api/userData/userData/3", "");
    client.Post("/api/userData/userData", upload);
    // A default LoginOutput ends the session, and the next request must go out without the old
    // token.
    setLoginSession(LoginOutput());
    client.Get("/api/userData/dataProjects");

    const std::vector<RecordedRequest> requests = server.Requests();
    // An ASSERT, because the loop below indexes requests by position. The calls ran one after
    // another on this thread, so the recorded order is the order of the calls.
    ASSERT_EQ(requests.size(), 6u);
    // The server reads "Bearer " without its trailing blank, as HTTP has it.
    const struct {
        const char* method;
        const char* bearer;
        const char* contentType;
        std::string body;
    } expected[] = {
        {"GET", "Bearer", "", ""},
        {"POST", "Bearer T", "application/json", ""},
        {"PUT", "Bearer T", "application/json", ""},
        {"DELETE", "Bearer T", "application/json", ""},
        {"POST", "Bearer T", "application/json", upload},
        {"GET", "Bearer", "", ""},
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const RecordedRequest& request = requests[i];
        EXPECT_EQ(request.method, expected[i].method);
        EXPECT_EQ(request.Header("Authorization"), expected[i].bearer);
        EXPECT_EQ(request.Header("Content-Type"), expected[i].contentType);
        EXPECT_EQ(request.body, expected[i].body);
        // Counts the headers of this name, so that adding the token a second time would fail even
        // if both values were the same.
        EXPECT_EQ(std::count_if(request.headers.begin(), request.headers.end(),
                                [](const auto& header) { return header.first == "Authorization"; }),
                  1);
    }
    EXPECT_EQ(currentLogin().userAccount, "");
    EXPECT_EQ(client.token(), "");
}

TEST(CloudClient, CloseBreaksOffTheRequestInFlight) {
    FakeCloudServer server;
    CloudClient client(server.ClientConfig());
    EndpointScript stall;
    stall.stall = true;
    server.Script(CloudEndpoint::dataTypes, stall);

    // Get blocks while the server stalls, so it runs on a thread of its own. The future is
    // declared after the client and destroyed before it, and a std::async future waits for its
    // thread, so the captured reference stays valid.
    auto call = std::async(std::launch::async, [&] {
        DataTypesResult out;
        parseResult(out, client.Get("/api/userData/dataTypes"));
        return out;
    });
    // Closing has to wait until the request has reached the server; otherwise close() might win
    // the race and the test would merely repeat the case of a client closed beforehand.
    ASSERT_TRUE(server.WaitForRequests(1, 5s));
    const auto start = std::chrono::steady_clock::now();
    client.close();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    // Waits with a limit before get(), which would block for as long as the call hangs.
    ASSERT_EQ(call.wait_for(1s), std::future_status::ready);
    EXPECT_EQ(call.get().code, 0);
    // Comes after the call has returned, so it cannot be the server's reply that ended it.
    server.ReleaseStalled();

    // Nothing more is sent until the client is opened again.
    BoolResult out;
    parseResult(out, client.Post("/api/sysAuth/logout", ""));
    EXPECT_EQ(out.code, 0);
    EXPECT_EQ(server.Requests().size(), 1u);
    // The configuration is the same as before; reconfigure() itself is what opens the closed
    // client again.
    client.reconfigure(server.ClientConfig());
    parseResult(out, client.Post("/api/sysAuth/logout", ""));
    EXPECT_EQ(out.code, 200);
}

TEST(CloudClient, TheProcessClientSeesTokenChangesWhole) {
    SessionGuard guard;
    FakeCloudServer server;
    CloudClient& client = TheCloudClient();
    // Kept to restore the process-wide client at the end, after it has been pointed at this test's
    // server.
    const CloudConfig original = client.config();
    EXPECT_EQ(original.host, ""); // the test build names no server: no request is made
    BoolResult out;
    parseResult(out, client.Post("/api/sysAuth/logout", ""));
    EXPECT_EQ(out.code, 0);

    client.reconfigure(server.ClientConfig());
    // Switches the token 200 times, T2 on even turns and T1 on odd ones, while three other threads
    // send requests through the one client.
    std::thread changer([] {
        for (int i = 0; i < 200; ++i) {
            LoginOutput login;
            login.accessToken = i % 2 ? "T1" : "T2";
            login.userAccount = login.accessToken;
            setLoginSession(login);
            const LoginOutput seen = currentLogin();
            EXPECT_TRUE(seen.userAccount == seen.accessToken || seen.userAccount == "T1" || seen.userAccount == "T2");
        }
    });
    std::vector<std::thread> callers;
    for (int i = 0; i < 3; ++i)
        callers.emplace_back([&client] {
            for (int j = 0; j < 4; ++j) client.Get("/api/userData/dataTypes");
        });
    changer.join();
    for (std::thread& caller : callers) caller.join();
    // Runs after all threads have been joined, so no call is under way, and before the server goes
    // out of scope, so the shared client is not left pointing at it.
    client.reconfigure(original);

    const std::vector<RecordedRequest> requests = server.Requests();
    // Three threads with four calls each: none may be lost or sent twice when they share a client.
    EXPECT_EQ(requests.size(), 12u);
    for (const RecordedRequest& request : requests) {
        const std::string bearer = request.Header("Authorization");
        // A plain "Bearer" is allowed because a request may leave before the first login is set.
        // Any other value would mean that a token was read while it was being changed.
        EXPECT_TRUE(bearer == "Bearer" || bearer == "Bearer T1" || bearer == "Bearer T2") << bearer;
    }
}

// A port is split off when it is a number in range. With 0, 65536 or x after the colon, the whole
// text stays the host and the port keeps its default.
TEST(CloudConfig, ServerText) {
    const struct {
        const char* text;
        const char* host;
        int port;
    } rows[] = {
        {"cloud.example", "cloud.example", kCloudPort},
        {"cloud.example:9443", "cloud.example", 9443},
        {"cloud.example:0", "cloud.example:0", kCloudPort},
        {"cloud.example:65536", "cloud.example:65536", kCloudPort},
        {"cloud.example:x", "cloud.example:x", kCloudPort},
        {"", "", kCloudPort},
    };
    for (const auto& row : rows) {
        // A new configuration for each row, so a port taken from an earlier text cannot pass for
        // the default.
        CloudConfig config;
        ApplyCloudServerText(row.text, config);
        EXPECT_EQ(config.host, row.host) << row.text;
        EXPECT_EQ(config.port, row.port) << row.text;
    }

    ::setenv("ONDRAVA_CLOUD_SERVER", "localhost:4433", 1);
    // The variable is read at each call: this one sees it, and the call at the end of the test,
    // made after it was unset, gives an empty host again.
    CloudConfig config = BuiltInCloudConfig();
    ::unsetenv("ONDRAVA_CLOUD_SERVER");
    EXPECT_EQ(config.host, "localhost");
    EXPECT_EQ(config.port, 4433);
    EXPECT_EQ(config.caFile, "");
    EXPECT_EQ(config.connectTimeout, 5s);
    EXPECT_EQ(config.readTimeout, 5s);
    EXPECT_EQ(config.writeTimeout, 5s);
    // Four times the 5 s allowed to a single connect, read or write, as it covers the call as a
    // whole.
    EXPECT_EQ(config.callDeadline, 20s);
    EXPECT_EQ(config.downloadDeadline, 30min);
    // 3 GiB, or 3,221,225,472 bytes. The 64-bit type is needed because the value does not fit a
    // 32-bit int.
    EXPECT_EQ(config.downloadLimit, std::uint64_t{3} << 30);
    EXPECT_EQ(BuiltInCloudConfig().host, ""); // the test build names no server
}

} // namespace
