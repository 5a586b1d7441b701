// The update check against a loopback server, with the installed version 230.

#include "tests/support/loopback_server.h"
#include "tests/support/temp_folder.h"
#include "update/update_query.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

namespace {

using namespace ondrava;
using ondrava::test::LoopbackServer;
using ondrava::test::RefusingPort;
using ondrava::test::TempFolder;
using Clock = std::chrono::steady_clock;

// Builds a file the reader accepts: after each key it skips two characters, here ":=", and reads
// up to "}". InfoFile(231, "new") gives version 231 and text "new". The text must be GBK bytes;
// plain ASCII is the same in GBK.
std::string InfoFile(int version, const std::string& gbkInfo) {
    return "[ONDRAVA_FLAG]:=" + std::to_string(version) + "}\r\n[ONDRAVA_INFO]:=" + gbkInfo + "}\r\n";
}

// The handler runs later, for each request, so it holds its own copy of the text. Like the other
// routes, this one is registered before Start().
void ServeInfo(LoopbackServer& server, std::string file) {
    server.Server().Get("/myweb/update_pc.txt", [file](const httplib::Request&, httplib::Response& response) {
        response.set_content(file, "text/plain");
    });
}

// The fixed 230 is what the served versions are measured against: 231 is newer, 230 the same, 229
// older. keepNewerAs stays at its default; tests that want the file kept set it themselves.
UpdateQuery QueryAt(const std::string& base, const TempFolder& folder) {
    UpdateQuery query;
    query.installedVersion = 230;
    query.baseAddress = base;
    query.workFolder = folder.Path();
    return query;
}

// This form of is_empty throws if the folder does not exist, so a check that removed its work
// folder would fail the test too.
bool IsEmptyFolder(const std::filesystem::path& folder) {
    return std::filesystem::is_empty(folder);
}

// Only an answer of the server says whether a newer version exists; every check that could not ask
// says so, and none leaves a file behind.
TEST(QueryUpdateRecord, TellsNoNewerVersionFromNoAnswer) {
    TempFolder folder;
    LoopbackServer server;
    ServeInfo(server, InfoFile(231, "\xD3\xD0\xB8\xFC\xD0\xC2")); // 有更新
    // Each name becomes a path prefix, so one server plays all these roles: the base address with
    // "same/" added leads to /same/myweb/update_pc.txt.
    const std::map<std::string, std::string> files = {
        {"same", InfoFile(230, "same")},
        {"older", InfoFile(229, "older")},
        {"newer-without-text", "[ONDRAVA_FLAG]:=231}"},
        {"error-page", "<html><body>Please log in to the network</body></html>"},
    };
    for (const auto& [name, file] : files) {
        // The init-capture copies the text out of the structured binding, which C++17 does not let
        // a lambda capture by its plain name.
        server.Server().Get("/" + name + "/myweb/update_pc.txt",
                            [file = file](const httplib::Request&, httplib::Response& response) {
                                response.set_content(file, "text/plain");
                            });
    }
    server.Server().Get("/failing/myweb/update_pc.txt", [](const httplib::Request&, httplib::Response& response) {
        response.status = 500;
    });
    // A newer version whose file breaks off after its first block: part of a file is no answer.
    server.Server().Get("/cut/myweb/update_pc.txt", [](const httplib::Request&, httplib::Response& response) {
        // The response announces 40000 bytes, but the block sent holds 20044: 44 of the info file
        // and 20000 blanks. That block alone would read as a complete version 231 with a text, so
        // only the missing rest can turn the answer into kNotAsked.
        response.set_content_provider(40000, "text/plain", [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            // The second call comes with an offset above 0; returning false makes the server give
            // up the response there.
            if (offset > 0) return false;
            const std::string part = InfoFile(231, "cut") + std::string(20000, ' ');
            sink.write(part.data(), part.size());
            return true;
        });
    });
    server.Start();
    RefusingPort refusing;

    // The line between the two negative answers is whether a version was read: 231 without a text
    // is still an answer, so kNoNewer, while a page without the version key counts as kNotAsked.
    const struct {
        const char* name;
        std::string base;
        UpdateAnswer answer;
        std::string info;
    } cases[] = {
        {"newer", server.BaseUrl(), UpdateAnswer::kNewer, "有更新"},
        {"same version", server.BaseUrl() + "same/", UpdateAnswer::kNoNewer, ""},
        {"older version", server.BaseUrl() + "older/", UpdateAnswer::kNoNewer, ""},
        {"newer without a text", server.BaseUrl() + "newer-without-text/", UpdateAnswer::kNoNewer, ""},
        {"no server address", "", UpdateAnswer::kNotAsked, ""},
        {"connection refused", refusing.BaseUrl(), UpdateAnswer::kNotAsked, ""},
        {"not found", server.BaseUrl() + "missing/", UpdateAnswer::kNotAsked, ""},
        {"server error", server.BaseUrl() + "failing/", UpdateAnswer::kNotAsked, ""},
        {"a page without a version", server.BaseUrl() + "error-page/", UpdateAnswer::kNotAsked, ""},
        {"file cut short", server.BaseUrl() + "cut/", UpdateAnswer::kNotAsked, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UpdateCheck check = QueryUpdateRecord(QueryAt(c.base, folder));
        EXPECT_EQ(check.answer, c.answer);
        EXPECT_EQ(check.offer.info, c.info);
        // The text-only form returns an empty string for both kNoNewer and kNotAsked, so the
        // difference shows only in the record.
        EXPECT_EQ(QueryUpdateInfo(QueryAt(c.base, folder)), c.info);
        EXPECT_TRUE(IsEmptyFolder(folder.Path()));
    }

    // No server address: no request at all, the answer at once.
    auto start = Clock::now();
    EXPECT_EQ(QueryUpdateRecord(QueryAt("", folder)).answer, UpdateAnswer::kNotAsked);
    // 50 ms is far below the full second a check gives a silent server in the next test, so
    // waiting for a timeout would show here.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(50));
}

// The first answer is held back until its check has given up; a second check then runs while that
// download is still open, and must get its own answer.
TEST(QueryUpdateInfo, ALateAnswerIsNotWaitedForAndLeavesTheNextCheckAlone) {
    TempFolder folder;
    LoopbackServer server;
    // Atomic because the handler counts on the server's threads, where two requests can overlap,
    // while the test reads it on its own.
    std::atomic<int> requests{0};
    server.Server().Get("/myweb/update_pc.txt", [&](const httplib::Request&, httplib::Response& response) {
        if (++requests == 1) {
            // 1500 ms lies beyond the 1300 ms allowed below, so this answer cannot reach the first
            // check in time.
            server.WaitReleased(std::chrono::milliseconds(1500));
            response.set_content(InfoFile(232, "late"), "text/plain");
        } else {
            response.set_content(InfoFile(231, "fresh"), "text/plain");
        }
    });
    server.Start();

    auto start = Clock::now();
    EXPECT_EQ(QueryUpdateRecord(QueryAt(server.BaseUrl(), folder)).answer, UpdateAnswer::kNotAsked);
    auto waited = Clock::now() - start;
    // The lower bound shows that the check really gave the server its time, the upper one that it
    // returned before the held answer was due.
    EXPECT_GE(waited, std::chrono::milliseconds(1000));
    EXPECT_LT(waited, std::chrono::milliseconds(1300));

    EXPECT_EQ(QueryUpdateInfo(QueryAt(server.BaseUrl(), folder)), "fresh");
    // Releasing first lets the held handler finish early. The folder is looked at only after the
    // downloads are stopped, since the abandoned one may have a file there until then.
    server.Release();
    StopUpdateDownloads();
    // One request for each check: a timed-out check does not ask again.
    EXPECT_EQ(requests.load(), 2);
    EXPECT_TRUE(IsEmptyFolder(folder.Path()));
}

// The updater's form of the check: the whole record of a newer version, its file kept for the
// installer; nothing kept otherwise, a file an earlier check kept included.
TEST(QueryUpdateRecord, KeepsTheFileOfANewerVersionOnly) {
    TempFolder folder;
    // The kept file lies in the work folder itself, so the emptiness checks below cover it
    // together with the check's own temporary files.
    const std::filesystem::path kept = folder.Path() / "update_pc.txt";
    const std::string newer = InfoFile(231, "new") + "[ONDRAVA_URL]:=https://u.example/p/}[ONDRAVA_FILE]:=a.zip}"
                              "[ONDRAVA_MD5]:=900150983CD24FB0D6963F7D28E17F72}[ONDRAVA_DEST]:=x,y}";
    struct Case {
        const char* name;
        std::string file;
        bool offered;
    };
    const Case cases[] = {
        {"newer", newer, true},
        {"same version", InfoFile(230, "same"), false},
        {"newer without a text", "[ONDRAVA_FLAG]:=231}[ONDRAVA_FILE]:=a.zip}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary stream closes at the end of this statement, so the old bytes are on disk
        // before the check runs. An offer must replace them, any other answer must remove them.
        std::ofstream(kept) << "left by an earlier check";
        LoopbackServer server;
        ServeInfo(server, c.file);
        server.Start();
        UpdateQuery query = QueryAt(server.BaseUrl(), folder);
        query.keepNewerAs = kept;
        const UpdateCheck check = QueryUpdateRecord(query);
        // Fatal, because the rest of the round reads the record and the kept file on the strength
        // of this answer.
        ASSERT_EQ(check.answer == UpdateAnswer::kNewer, c.offered);
        EXPECT_EQ(std::filesystem::exists(kept), c.offered);
        if (!c.offered) {
            EXPECT_TRUE(IsEmptyFolder(folder.Path()));
            continue;
        }
        const UPDATE_INFO* offer = &check.offer;
        EXPECT_EQ(offer->version, 231);
        EXPECT_EQ(offer->url, "https://u.example/p/");
        EXPECT_EQ(offer->file, "a.zip");
        EXPECT_EQ(offer->md5, "900150983CD24FB0D6963F7D28E17F72");
        EXPECT_EQ(offer->destSources, std::vector<std::string>{"x"});
        std::ifstream in(kept, std::ios::binary);
        // Compared with the whole served text, so the kept file is the download byte for byte, not
        // a rewritten record.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.file);
        // A kept file belongs to the caller. With it gone, an empty folder shows that the check
        // left nothing else.
        std::filesystem::remove(kept);
        EXPECT_TRUE(IsEmptyFolder(folder.Path()));
    }
}

// A late answer of a newer version, and plain http to another host, leave nothing to install.
TEST(QueryUpdateRecord, LateOrRefusedAnswersLeaveNothing) {
    TempFolder folder;
    LoopbackServer server;
    server.Server().Get("/myweb/update_pc.txt", [&](const httplib::Request&, httplib::Response& response) {
        // Nobody calls Release() in this test, so the answer is held for the full time and comes
        // after the check has given up.
        server.WaitReleased(std::chrono::milliseconds(1500));
        response.set_content(InfoFile(232, "late"), "text/plain");
    });
    server.Start();
    const std::filesystem::path kept = folder.Path() / "update_pc.txt";
    // The second address is from a block reserved for documentation. It is spelled as a
    // std::string because a braced list in a range-for needs elements of one type.
    for (const std::string& base : {server.BaseUrl(), std::string("http://192.0.2.1:9/")}) {
        SCOPED_TRACE(base);
        UpdateQuery query = QueryAt(base, folder);
        query.keepNewerAs = kept;
        EXPECT_EQ(QueryUpdateRecord(query).answer, UpdateAnswer::kNotAsked);
    }
    // The late download ends by itself after its answer came; it was cancelled, so its file goes.
    StopUpdateDownloads();
    EXPECT_TRUE(IsEmptyFolder(folder.Path()));
}

TEST(UpdateAddress, InfoFileLiesUnderMywebOfTheBase) {
    EXPECT_EQ(UpdateInfoUrl("http://127.0.0.1:8080/"), "http://127.0.0.1:8080/myweb/update_pc.txt");
    // A base without a final slash gets one; the base above, which has it, gets no second.
    EXPECT_EQ(UpdateInfoUrl("https://u.example/ondrava"), "https://u.example/ondrava/myweb/update_pc.txt");

    const char* saved = std::getenv("ONDRAVA_UPDATE_URL");
    // Copied at once, because the setenv calls below may invalidate the pointer from getenv. After
    // that the pointer only tells whether the variable was set.
    std::string savedValue = saved ? saved : "";
    ::setenv("ONDRAVA_UPDATE_URL", "http://127.0.0.1:1/", 1);
    EXPECT_EQ(UpdateBaseAddress(), "http://127.0.0.1:1/");
    ::setenv("ONDRAVA_UPDATE_URL", "", 1); // set to nothing: no update server
    EXPECT_EQ(UpdateBaseAddress(), "");
    ::unsetenv("ONDRAVA_UPDATE_URL");
    // A variable that was not set stays unset, since setting it to nothing would mean "no update
    // server" to later tests in this process.
    if (saved) ::setenv("ONDRAVA_UPDATE_URL", savedValue.c_str(), 1);
}

} // namespace
