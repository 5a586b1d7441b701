// The download thread against a loopback server: blocks and reports, the file, failures, cancels.
// These tests are also run under ThreadSanitizer.

#include "tests/support/loopback_server.h"
#include "tests/support/temp_folder.h"
#include "update/download_request.h"
#include "update/start_download.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using namespace ondrava;
using ondrava::test::LoopbackServer;
using ondrava::test::RefusingPort;
using ondrava::test::TempFolder;
using Report = std::pair<int, std::int64_t>;

// What the download reported, in order, from whichever thread.
class Reports {
public:
    // The returned sink keeps a pointer to this object, so the Reports must outlive every download
    // that may still report to it.
    UpdateStatusSink Sink(std::function<void(int, std::int64_t)> also = {}) {
        return [this, also](int code, std::int64_t value) {
            {
                // The lock covers only the append and is released before the extra callback runs,
                // so that callback may call All or cancel the download without holding up other
                // reporters.
                std::lock_guard lock(mutex_);
                reports_.emplace_back(code, value);
            }
            if (also) also(code, value);
        };
    }
    // Returns a copy made under the lock, so a test can compare it even while another thread is
    // still reporting.
    std::vector<Report> All() {
        std::lock_guard lock(mutex_);
        return reports_;
    }

private:
    std::mutex mutex_;
    std::vector<Report> reports_;
};

// The i / 251 term keeps the blocks apart. Since 10240 is a multiple of 256, i * 7 alone would
// give every 10240-byte block the same bytes, and a swapped or repeated block would go unnoticed.
// With it, byte 0 is 0 and byte 10240 is 10240 / 251 = 40.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
    return bytes;
}

// Binary mode and stream-buffer iterators keep every byte, whitespace included. A missing file
// reads as an empty string, so tests that care about the difference also ask whether the file
// exists.
std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs one download on a thread of its own, as the program does, and waits for its end.
int RunDownload(const std::shared_ptr<DownloadRequest>& request) {
    // Starts at a value no test expects, so a result that was never set cannot pass for success
    // (1) or failure (0). The join makes the thread's write visible before it is read.
    int result = -1;
    std::thread thread([&] { result = DownloadThreadProc(request); });
    thread.join();
    return result;
}

TEST(DownloadThreadProc, WritesTheBodyInBlocksAndReportsEach) {
    // 50 * 1024 = 51200 bytes, exactly five blocks of 10240, so the last progress report falls on
    // the end of the body.
    const std::string body = Pattern(50 * 1024);
    LoopbackServer server;
    std::string userAgent;
    // The handler notes the header in a local of the test, which is read only after the download
    // has returned.
    server.Server().Get("/update/package.zip", [&](const httplib::Request& request, httplib::Response& response) {
        userAgent = request.get_header_value("User-Agent");
        response.set_content(body, "application/zip");
    });
    server.Server().Get("/moved", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/update/package.zip");
    });
    server.Server().Get("/empty", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("", "text/plain");
    });
    server.Start();
    TempFolder folder;

    // The paths have no leading slash because BaseUrl already ends in one. Both must give the same
    // reports and the same file, so a redirect leaves no trace in what the receiver sees.
    for (const char* path : {"update/package.zip", "moved"}) {
        SCOPED_TRACE(path);
        Reports reports;
        auto request = std::make_shared<DownloadRequest>(server.BaseUrl() + path, folder.Path() / "package.zip",
                                                         reports.Sink());
        EXPECT_EQ(RunDownload(request), 1);
        EXPECT_TRUE(request->IsDone());
        // Code 4 carries the running total of bytes, not the size of the block; code 5 with 0
        // closes a successful download.
        EXPECT_EQ(reports.All(), (std::vector<Report>{{4, 10240}, {4, 20480}, {4, 30720}, {4, 40960},
                                                      {4, 51200}, {5, 0}}));
        EXPECT_EQ(FileBytes(folder.Path() / "package.zip"), body);
        EXPECT_EQ(userAgent, "HttpClient");
    }

    // An empty body has no block to report, so the end report stands alone, yet the file is still
    // made.
    Reports reports;
    auto empty = std::make_shared<DownloadRequest>(server.BaseUrl() + "empty", folder.Path() / "empty.txt",
                                                   reports.Sink());
    EXPECT_EQ(RunDownload(empty), 1);
    EXPECT_EQ(reports.All(), (std::vector<Report>{{5, 0}}));
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "empty.txt"));
}

// A failed download returns 0, still sets done, and ends with code 1 and a reason: here 2 when the
// local file cannot be opened and 1 for the other cases.
TEST(DownloadThreadProc, FailuresReportTheirReasonAndSetDone) {
    LoopbackServer server;
    server.Server().Get("/file", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("0123456789", "text/plain");
    });
    // Promises 30,000 bytes, sends 12,000 and hangs up.
    server.Server().Get("/short", [](const httplib::Request&, httplib::Response& response) {
        // The provider is called again after each write. At offset 0 it sends 12000 bytes; at
        // offset 12000 it returns false, which ends the answer 18000 bytes short of the promised
        // length.
        response.set_content_provider(30000, "application/octet-stream",
                                      [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                          if (offset >= 12000) return false;
                                          std::string part(12000, 'x');
                                          sink.write(part.data(), part.size());
                                          return true;
                                      });
    });
    server.Start();
    RefusingPort refusing;
    TempFolder folder;

    struct Case {
        const char* name;
        std::string url;
        std::filesystem::path local;
        std::vector<Report> reports;
    };
    // In the short body, 12000 bytes fill one block of 10240, which is reported; the 1760 left
    // over never fill a second, so the failure follows directly.
    const Case cases[] = {
        {"not found", server.BaseUrl() + "nothing", folder.Path() / "a", {{1, 1}}},
        {"no listener", refusing.BaseUrl() + "file", folder.Path() / "b", {{1, 1}}},
        {"not a url", "127.0.0.1/file", folder.Path() / "c", {{1, 1}}},
        {"unknown scheme", "ftp://127.0.0.1/file", folder.Path() / "d", {{1, 1}}},
        {"unwritable path", server.BaseUrl() + "file", folder.Path() / "no-such-folder" / "e", {{1, 2}}},
        {"short body", server.BaseUrl() + "short", folder.Path() / "f", {{4, 10240}, {1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reports reports;
        auto request = std::make_shared<DownloadRequest>(c.url, c.local, reports.Sink());
        EXPECT_EQ(RunDownload(request), 0);
        EXPECT_TRUE(request->IsDone());
        // The whole sequence is compared, so an extra progress report or a second failure report
        // would show up too.
        EXPECT_EQ(reports.All(), c.reports);
    }
    // The file is made only for a 200 answer.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "a"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "b"));

    // Called directly, since a null request ends at once with 0 and has nothing to report to.
    EXPECT_EQ(DownloadThreadProc(nullptr), 0);
    // Without a sink nothing is reported, and the download still works.
    auto silent = std::make_shared<DownloadRequest>(server.BaseUrl() + "file", folder.Path() / "g");
    EXPECT_EQ(RunDownload(silent), 1);
    EXPECT_EQ(FileBytes(folder.Path() / "g"), "0123456789");
}

// The server's certificate is checked against the system store (OpenSSL's default paths, which
// SSL_CERT_FILE names here): a trusted one downloads, an unknown one is refused.
TEST(DownloadThreadProc, HttpsNeedsACertificateTheSystemTrusts) {
    // Two separate certificates are made, but the server presents only the first. Naming the other
    // as the trusted one therefore has to make the same request fail.
    TempFolder folder;
    test::TestCertificate served = test::MakeLoopbackCertificate(folder.Path(), "served");
    test::TestCertificate other = test::MakeLoopbackCertificate(folder.Path(), "other");
    LoopbackServer server(&served);
    server.Server().Get("/file", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("over tls", "text/plain");
    });
    server.Start();

    // The value is copied because a later setenv may invalidate the pointer getenv returned. The
    // pointer itself is used afterwards only to tell whether the variable was set.
    const char* saved = std::getenv("SSL_CERT_FILE");
    std::string savedValue = saved ? saved : "";
    // The order matters: the trusted run writes tls.txt first, and the refused run then aims at
    // the same file, so the check after the loop also shows that a refusal leaves the existing
    // file alone.
    for (const auto& [trusted, expected] : {std::pair{served.certificateFile, 1}, {other.certificateFile, 0}}) {
        SCOPED_TRACE(trusted);
        ::setenv("SSL_CERT_FILE", trusted.c_str(), 1);
        Reports reports;
        auto request = std::make_shared<DownloadRequest>(server.BaseUrl() + "file", folder.Path() / "tls.txt",
                                                         reports.Sink());
        EXPECT_EQ(RunDownload(request), expected);
        EXPECT_EQ(reports.All().back(), expected ? Report(5, 0) : Report(1, 1));
    }
    EXPECT_EQ(FileBytes(folder.Path() / "tls.txt"), "over tls");
    // The environment belongs to the whole process, so it is put back for later tests. The checks
    // above are EXPECTs, which do not return early and skip this.
    if (saved) ::setenv("SSL_CERT_FILE", savedValue.c_str(), 1);
    else ::unsetenv("SSL_CERT_FILE");
}

// Plain http goes only to the loopback interface, redirects included. The refused addresses below
// would reach the loopback server if they were connected to ("127.1" and "2130706433" are 127.0.0.1
// to the resolver): the server seeing no request shows the refusal comes before any connection.
TEST(DownloadThreadProc, PlainHttpOffLoopbackIsRefusedBeforeConnecting) {
    TempFolder folder;
    test::TestCertificate certificate = test::MakeLoopbackCertificate(folder.Path(), "tls");
    LoopbackServer tls(&certificate);
    tls.Server().Get("/file", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("over tls", "text/plain");
    });
    tls.Start();
    LoopbackServer server;
    // Atomic because the handler counts on a server thread while the test reads on its own.
    std::atomic<int> fileRequests{0};
    server.Server().Get("/file", [&](const httplib::Request&, httplib::Response& response) {
        ++fileRequests;
        response.set_content("plain", "text/plain");
    });
    const std::string port = server.BaseUrl().substr(server.BaseUrl().rfind(':') + 1); // "<port>/"
    server.Server().Get("/to-short-form", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("http://127.1:" + port + "file");
    });
    server.Server().Get("/to-tls", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(tls.BaseUrl() + "file");
    });
    // Redirects to itself without end, so RunDownload returns only if the download limits how many
    // redirects it follows.
    server.Server().Get("/loop", [](const httplib::Request&, httplib::Response& response) {
        response.set_redirect("/loop");
    });
    server.Start();

    // The redirect to https succeeds only if the TLS server's certificate is trusted, so the
    // variable is pointed at it for the whole table and restored at the end.
    const char* saved = std::getenv("SSL_CERT_FILE");
    std::string savedValue = saved ? saved : "";
    ::setenv("SSL_CERT_FILE", certificate.certificateFile.c_str(), 1);
    struct Case {
        const char* name;
        std::string url;
        int result;
        std::string body; // of a download that succeeds
    };
    const Case cases[] = {
        {"short form of 127.0.0.1", "http://127.1:" + port + "file", 0, ""},
        {"number form of 127.0.0.1", "http://2130706433:" + port + "file", 0, ""},
        {"plain http to another host", "http://192.0.2.1:9/file", 0, ""},
        {"redirect to a refused address", server.BaseUrl() + "to-short-form", 0, ""},
        {"redirect to https", server.BaseUrl() + "to-tls", 1, "over tls"},
        {"endless redirects", server.BaseUrl() + "loop", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::path local = folder.Path() / "local.txt";
        // The cases share one local path, so the file of an earlier case must go before its
        // existence can say anything about this one.
        std::filesystem::remove(local);
        Reports reports;
        auto request = std::make_shared<DownloadRequest>(c.url, local, reports.Sink());
        EXPECT_EQ(RunDownload(request), c.result);
        EXPECT_EQ(reports.All().back(), c.result ? Report(5, 0) : Report(1, 1));
        EXPECT_EQ(std::filesystem::exists(local), c.result == 1);
        if (c.result) {
            EXPECT_EQ(FileBytes(local), c.body);
        }
    }
    // Only /file on the plain server is counted. The redirecting handlers may be reached, and the
    // https case fetches /file from the other server, so any count above 0 means a refused address
    // was connected to.
    EXPECT_EQ(fileRequests.load(), 0);
    if (saved) ::setenv("SSL_CERT_FILE", savedValue.c_str(), 1);
    else ::unsetenv("SSL_CERT_FILE");
}

// The body is 102400 bytes, ten blocks, so a download that ignored the cancel would go on to
// report nine more. Cancelling from inside the report fixes the moment without any timing.
TEST(DownloadThreadProc, CancelStopsBetweenBlocks) {
    const std::string body = Pattern(100 * 1024);
    LoopbackServer server;
    server.Server().Get("/big", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(body, "application/octet-stream");
    });
    server.Start();
    TempFolder folder;

    // Declared before it is made because the sink has to name the request it belongs to. The sink
    // captures the variable by reference, not a share of the request, so no ownership cycle
    // arises, and the variable is filled before the download starts.
    Reports reports;
    std::shared_ptr<DownloadRequest> request;
    // The receiver cancels on the first progress report, before the next block is taken.
    request = std::make_shared<DownloadRequest>(server.BaseUrl() + "big", folder.Path() / "big",
                                                reports.Sink([&](int code, std::int64_t) {
                                                    if (code == kUpdateProgress) request->Cancel();
                                                }));
    EXPECT_EQ(RunDownload(request), 0);
    EXPECT_TRUE(request->IsDone());
    // Reason 3 marks a cancel, as distinct from the failure reasons 1 and 2.
    EXPECT_EQ(reports.All(), (std::vector<Report>{{4, 10240}, {1, 3}}));
    request.reset();
}

// Here the download is waiting for bytes that do not come, so no next block arrives at which a
// cancel could be noticed; Cancel has to break off the wait itself.
TEST(DownloadThreadProc, CancelBreaksOffAStalledBody) {
    LoopbackServer server;
    server.Server().Get("/stall", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(1000000, "application/octet-stream",
                                      [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                          if (offset > 0) {
                                              // The stall may last 20 seconds, far beyond the 2
                                              // seconds the cancel is given, so a timely end
                                              // cannot come from the server giving up.
                                              server.WaitReleased(std::chrono::seconds(20));
                                              return false;
                                          }
                                          // 25000 bytes make two full blocks, 20480 bytes, and
                                          // 4520 that never complete a third, so the last progress
                                          // report before the stall is known in advance.
                                          std::string part(25000, 's');
                                          sink.write(part.data(), part.size());
                                          return true;
                                      });
    });
    server.Start();
    TempFolder folder;

    Reports reports;
    ManualResetEvent secondBlock;
    auto request = std::make_shared<DownloadRequest>(server.BaseUrl() + "stall", folder.Path() / "stall",
                                                     reports.Sink([&](int code, std::int64_t value) {
                                                         if (code == kUpdateProgress && value == 20480)
                                                             secondBlock.Set();
                                                     }));
    int result = -1;
    std::thread thread([&] { result = DownloadThreadProc(request); });
    // Waits for the second block so that the cancel meets a download that has used up its full
    // blocks, not one still connecting.
    ASSERT_TRUE(secondBlock.WaitFor(std::chrono::seconds(10)));
    auto cancelled = std::chrono::steady_clock::now();
    request->Cancel();
    // The bounded wait comes before the join, so a cancel that has no effect is recorded as a
    // failure before the test blocks on the thread.
    EXPECT_TRUE(request->WaitDone(std::chrono::seconds(2)));
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::seconds(2));
    thread.join();
    // Read only after the join, since the other thread writes result.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(reports.All(), (std::vector<Report>{{4, 10240}, {4, 20480}, {1, 3}}));
}

// StartDownload replaces what the local file held; a download let go while it runs is cancelled and
// joined, a stalled server holding nothing up.
TEST(StartDownload, ReplacesTheLocalFileAndJoinsOrCancels) {
    LoopbackServer server;
    server.Server().Get("/file", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("fresh", "text/plain");
    });
    server.Server().Get("/stall", [&](const httplib::Request&, httplib::Response& response) {
        // Waits before any part of the answer is sent, so the download is held up waiting for the
        // response itself, not partway through a body.
        server.WaitReleased(std::chrono::seconds(20));
        response.set_content("late", "text/plain");
    });
    server.Start();
    TempFolder folder;
    // The old content is longer than "fresh", so writing over it without shortening the file would
    // leave a tail and fail the comparison.
    const std::string local = folder.WriteFile("package.zip", "stale bytes, longer than the new ones");

    Reports reports;
    RunningDownload download = StartDownload(server.BaseUrl() + "file", local, reports.Sink());
    EXPECT_EQ(download.Join(), 1);
    EXPECT_EQ(FileBytes(local), "fresh");
    EXPECT_EQ(reports.All().back(), Report(5, 0));

    Reports stalled;
    auto start = std::chrono::steady_clock::now();
    {
        // The inner block is the point: running goes out of scope at its end while the server is
        // still stalled, and its destructor has to cancel and join.
        RunningDownload running = StartDownload(server.BaseUrl() + "stall", local, stalled.Sink());
        // The file written by the first download is already gone when StartDownload returns,
        // before any answer has come.
        EXPECT_FALSE(std::filesystem::exists(local));
    }
    // The limit of 3 seconds is well under the server's 20, so leaving the block in time shows the
    // destructor did not wait for the answer.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    // Complete by now because the thread has been joined: no block arrived, so the cancel is the
    // only report.
    EXPECT_EQ(stalled.All(), (std::vector<Report>{{1, 3}}));
    // Lets the handler still waiting in /stall finish before the server is torn down.
    server.Release();
}

} // namespace
