// The update check against a loopback server, with the installed version 230.

#include "app/update/update_query.h"
#include "tests/app/loopback_server.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

namespace {

using namespace ondrava;
using ondrava::test::LoopbackServer;
using ondrava::test::RefusingPort;
using ondrava::test::TempFolder;
using Clock = std::chrono::steady_clock;

// Each field runs from "[NAME]:=" to the closing brace. The text goes in as raw GBK bytes, not as
// UTF-8.
std::string InfoFile(int version, const std::string& gbkInfo) {
    return "[ONDRAVA_FLAG]:=" + std::to_string(version) + "}\r\n[ONDRAVA_INFO]:=" + gbkInfo + "}\r\n";
}

// The handler keeps its own copy of the file, since it answers requests long after this call has
// returned.
void ServeInfo(LoopbackServer& server, std::string file) {
    server.Server().Get("/myweb/update_pc.txt", [file](const httplib::Request&, httplib::Response& response) {
        response.set_content(file, "text/plain");
    });
}

// The installed version is fixed at 230 so that the cases don't depend on the program's own
// version. The work folder is the test's, which lets a test see whether a check left anything in
// it.
UpdateQuery QueryAt(const std::string& base, const TempFolder& folder) {
    UpdateQuery query;
    query.installedVersion = 230;
    query.baseAddress = base;
    query.workFolder = folder.Path();
    return query;
}

bool IsEmptyFolder(const std::filesystem::path& folder) {
    return std::filesystem::is_empty(folder);
}

TEST(QueryUpdateInfo, OffersOnlyANewerVersion) {
    TempFolder folder;
    struct Case {
        std::string file;
        std::string result;
    };
    // Only a number above 230 counts: 231 gives its text, converted from GBK, while 230 and 229
    // give an empty string although they carry a text.
    const Case cases[] = {
        {InfoFile(231, "\xD3\xD0\xB8\xFC\xD0\xC2"), "有更新"},
        {InfoFile(230, "same"), ""},
        {InfoFile(229, "older"), ""},
        {"[ONDRAVA_FLAG]:=231}", ""}, // newer, but nothing to tell
    };
    // Every case gets its own server, because the handler is registered for the same path each
    // time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LoopbackServer server;
        ServeInfo(server, c.file);
        server.Start();
        EXPECT_EQ(QueryUpdateInfo(QueryAt(server.BaseUrl(), folder)), c.result);
        EXPECT_TRUE(IsEmptyFolder(folder.Path()));
    }
}

TEST(QueryUpdateInfo, FailedChecksGiveNothing) {
    TempFolder folder;
    LoopbackServer server; // serves nothing: 404
    server.Start();
    // Two different failures: the server above answers with an error status, while this port takes
    // no connection at all.
    RefusingPort refusing;
    EXPECT_EQ(QueryUpdateInfo(QueryAt(server.BaseUrl(), folder)), "");
    EXPECT_EQ(QueryUpdateInfo(QueryAt(refusing.BaseUrl(), folder)), "");
    EXPECT_TRUE(IsEmptyFolder(folder.Path()));

    // No server address: no request at all, the answer at once.
    auto start = Clock::now();
    EXPECT_EQ(QueryUpdateInfo(QueryAt("", folder)), "");
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(50));
}

// The first answer is held for up to 1500 ms, but the check must give up after 1000 to 1300 ms
// with an empty result. The second check therefore starts while the first request is still held,
// and must return "fresh", not the text of the late answer.
TEST(QueryUpdateInfo, ALateAnswerIsNotWaitedForAndLeavesTheNextCheckAlone) {
    TempFolder folder;
    LoopbackServer server;
    // Atomic because the server runs its handlers on threads other than the test's.
    std::atomic<int> requests{0};
    server.Server().Get("/myweb/update_pc.txt", [&](const httplib::Request&, httplib::Response& response) {
        if (++requests == 1) {
            server.WaitReleased(std::chrono::milliseconds(1500));
            response.set_content(InfoFile(232, "late"), "text/plain");
        } else {
            response.set_content(InfoFile(231, "fresh"), "text/plain");
        }
    });
    server.Start();

    auto start = Clock::now();
    EXPECT_EQ(QueryUpdateInfo(QueryAt(server.BaseUrl(), folder)), "");
    auto waited = Clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(1000));
    EXPECT_LT(waited, std::chrono::milliseconds(1300));

    EXPECT_EQ(QueryUpdateInfo(QueryAt(server.BaseUrl(), folder)), "fresh");
    // The held handler is let go and the downloads are stopped before the count and the folder are
    // looked at, so the abandoned request is covered too. A count of two also shows that neither
    // check asked twice.
    server.Release();
    StopUpdateDownloads();
    EXPECT_EQ(requests.load(), 2);
    EXPECT_TRUE(IsEmptyFolder(folder.Path()));
}

TEST(UpdateAddress, InfoFileLiesUnderMywebOfTheBase) {
    // The base may end in a slash or not: exactly one stands before "myweb" either way.
    EXPECT_EQ(UpdateInfoUrl("http://127.0.0.1:8080/"), "http://127.0.0.1:8080/myweb/update_pc.txt");
    EXPECT_EQ(UpdateInfoUrl("https://u.example/ondrava"), "https://u.example/ondrava/myweb/update_pc.txt");

    const char* saved = std::getenv("ONDRAVA_UPDATE_URL");
    // The value is copied because the setenv calls below may invalidate the pointer from getenv;
    // after them the pointer only tells whether the variable was set.
    std::string savedValue = saved ? saved : "";
    ::setenv("ONDRAVA_UPDATE_URL", "http://127.0.0.1:1/", 1);
    EXPECT_EQ(UpdateBaseAddress(), "http://127.0.0.1:1/");
    ::setenv("ONDRAVA_UPDATE_URL", "", 1); // set to nothing: no update server
    EXPECT_EQ(UpdateBaseAddress(), "");
    ::unsetenv("ONDRAVA_UPDATE_URL");
    // A variable that was unset before the test stays unset, which is different from being set to
    // nothing.
    if (saved) ::setenv("ONDRAVA_UPDATE_URL", savedValue.c_str(), 1);
}

} // namespace
