// An item's data on its way from the server to a file: it is decoded into the file as it arrives,
// whatever its size, within the limit of a download; and the process never holds it whole, measured
// against a server in a process of its own so that only the client's memory counts.

#include "cloud/cloud_api.h"
#include "cloud/cloud_client.h"
#include "cloud/cloud_data_files.h"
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

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program. It stands outside the unnamed namespace, where it
// would name a different variable from the C library's.
extern char** environ;

namespace {

using namespace ondrava;
using namespace ondrava::test;
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

LoginOutput Login(const std::string& token) {
    LoginOutput login;
    login.userAccount = "acc";
    login.accessToken = token;
    return login;
}

// Runs one call on the program's client and waits for its one result.
CloudResult Call(CloudThreadProc proc, CloudThreadArgs args) {
    RecordingReceiver one;
    // The receiver is set here, so one given by the caller in `args` is replaced.
    args.receiver = one.Receiver();
    EXPECT_TRUE(StartCloudThread(proc, std::move(args)));
    // Two minutes, well above the 60 seconds of read time-out that the memory test sets, so that a
    // slow server shows as the call's own failure first.
    if (!one.WaitFor(1, std::chrono::seconds(120))) {
        ADD_FAILURE() << "no result";
        return {};
    }
    return one.Results().front();
}

// What the two values mean depends on the thread procedure: an item's id and the target path for
// its data, a project's id for its items, or a ticket as text for the login query.
CloudThreadArgs Args(std::int64_t id, std::string text) {
    CloudThreadArgs args;
    args.id = id;
    args.text = std::move(text);
    return args;
}

class ItemDownload : public ::testing::Test {
protected:
    // Runs while the fixture's server and folder still exist, so the calls are shut down before
    // the things they use go. The default configuration then replaces the one naming this server's
    // port.
    void TearDown() override {
        TheCloudRuntime().Shutdown();
        OpenCloudCalls(CloudConfig());
    }
    // Points the program's client at `config` with a session the server takes.
    void Open(const CloudConfig& config) {
        OpenCloudCalls(config);
        // The server takes this token only after AddToken("TD"), which each test calls first.
        setLoginSession(Login("TD"));
    }

    FakeCloudServer server;
    TempFolder folder;
    // Built from `folder`, so it has to be declared after it.
    const fs::path target = folder.Path() / "item.bin";
};

TEST_F(ItemDownload, AnItemBeyondWhatAnyOtherAnswerMayHoldArrivesWhole) {
    server.AddToken("TD");
    CloudConfig config = server.ClientConfig();
    // The item's 1048577 bytes become 1398104 characters of base64, over 21 times this limit of
    // 65536. The download can succeed only if it is not held to the limit for ordinary replies.
    config.replyLimit = 64 << 10;
    Open(config);
    // One byte over 1 MiB leaves a remainder of 2 when divided by 3, so the base64 ends in
    // padding. The fixed seed below gives the same bytes on each run.
    std::vector<unsigned char> bytes((1 << 20) + 1);
    std::mt19937 random(45);
    for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(random());
    UserDataOut item;
    item.name = "big.bin";
    item.length = static_cast<std::int32_t>(bytes.size());
    item.data = EncodeBase64(bytes);
    const std::int64_t id = server.AddItem(item);

    const CloudResult result = Call(UserDataThreadProc, Args(id, target.string()));
    ASSERT_EQ(result.code, kCloudUserData);
    EXPECT_FALSE(fs::exists(target)); // only the commit puts it in place
    EXPECT_EQ(result.DataFile().Commit(), DownloadSave::kSaved);
    EXPECT_EQ(ReadFile(target), std::string(bytes.begin(), bytes.end()));
}

TEST_F(ItemDownload, TheDownloadLimitHoldsAtItsLengthAndRefusesOneByteMore) {
    server.AddToken("TD");
    const std::string answer = R"({"code":200,"type":"success","result":"QUJD"})";
    // An announced length can be checked before the body is read; without one, the excess shows
    // only by counting what arrives.
    for (const bool chunked : {false, true}) {
        for (const std::size_t limit : {answer.size(), answer.size() - 1}) {
            SCOPED_TRACE(std::string(chunked ? "no length announced" : "length announced") + ", limit " +
                         std::to_string(limit));
            EndpointScript script;
            script.body = answer;
            script.chunked = chunked;
            // Used by the chunked rounds only. The 45 bytes come as five pieces of 8 and one of 5,
            // so with a limit of 44 it is the last piece that goes over.
            script.pieceSize = 8;
            server.Script(CloudEndpoint::itemData, script);
            CloudConfig config = server.ClientConfig();
            config.downloadLimit = limit;
            Open(config);
            // An earlier round may have saved the file, which would make a refused download look
            // as if it had written one.
            fs::remove(target);

            // No item 5 is stored; the script supplies the answer.
            const CloudResult result = Call(UserDataThreadProc, Args(5, target.string()));
            if (limit == answer.size()) {
                ASSERT_EQ(result.code, kCloudUserData);
                EXPECT_EQ(result.DataFile().Commit(), DownloadSave::kSaved);
                EXPECT_EQ(ReadFile(target), "ABC");
            } else {
                ASSERT_EQ(result.code, kCloudFailed);
                EXPECT_EQ(result.Text(), BadDataMessage());
                EXPECT_FALSE(fs::exists(target));
            }
            // Counts all entries in the folder, so a spool or temporary file left beside the
            // target fails the test too.
            EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()),
                      limit == answer.size() ? 1 : 0);
        }
    }
}

// The fake server as a program of its own, serving one more item of `itemBytes` bytes.
class ServerProcess {
public:
    explicit ServerProcess(std::size_t itemBytes) {
        int input[2], output[2];
        // Close-on-exec keeps the child from inheriting these four descriptors; the copies made by
        // dup2 below do stay open in it. If the child held the write end of its own input, closing
        // `input_` would never end that input and the server would not stop.
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        const std::string size = std::to_string(itemBytes);
        char* argv[] = {const_cast<char*>(ONDRAVA_FAKE_CLOUD_SERVER), const_cast<char*>(size.c_str()), nullptr};
        const int spawned = posix_spawn(&pid_, ONDRAVA_FAKE_CLOUD_SERVER, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        // Kept open for the life of this object, because the server runs until its input ends.
        input_ = input[1];
        if (spawned != 0) throw std::runtime_error("cannot start the cloud server");
        // Its first line: "ONDRAVA_CLOUD_SERVER=localhost:<port> SSL_CERT_FILE=<authority> ./OndravaPc".
        std::string line;
        // Read byte by byte to stop right after the first line. As this process has closed its
        // copy of the write end, the loop also ends if the server exits without printing.
        char c = 0;
        while (::read(output[0], &c, 1) == 1 && c != '\n') line.push_back(c);
        ::close(output[0]);
        const std::size_t port = line.find("localhost:");
        const std::size_t authority = line.find("SSL_CERT_FILE=");
        if (port == std::string::npos || authority == std::string::npos) throw std::runtime_error("no address: " + line);
        config_.host = "localhost";
        // 10 is the length of "localhost:", and stoi stops at the space after the port. Likewise
        // 14 below is the length of "SSL_CERT_FILE=", and the path runs to the next space.
        config_.port = std::stoi(line.substr(port + 10));
        const std::size_t start = authority + 14;
        config_.caFile = line.substr(start, line.find(' ', start) - start);
    }
    ~ServerProcess() {
        ::close(input_); // its input ends: it stops
        int status = 0;
        // Waits up to 500 times 20 ms, 10 seconds, for the server to leave by itself. waitpid
        // gives 0 while it runs and collects it once it has ended.
        for (int wait = 0; wait < 500 && ::waitpid(pid_, &status, WNOHANG) == 0; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Still 0 means that it did not stop, so it is killed and collected. If the loop has
        // already collected it, this call gives -1 and nothing is killed.
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    const CloudConfig& Config() const { return config_; }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    CloudConfig config_;
};

// The process's resident memory in kB: now, or at most since the peak was last reset.
long ResidentKb(const char* field) {
    // The lines read like "VmRSS:     1234 kB": the number is taken after the colon, where stol
    // skips the blanks and stops before the unit. A field that is not found gives -1.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(line.find(':') + 1));
    return -1;
}

TEST(ItemDownloadMemory, AnItemIsNeverHeldWholeInMemory) {
    constexpr std::size_t kItemBytes = 16u << 20; // 21 MiB of base64 in its answer
    ServerProcess server(kItemBytes);
    CloudConfig config = server.Config();
    // The server builds its answer (64 MiB of JSON) before it sends a byte of it.
    config.readTimeout = std::chrono::seconds(60);
    OpenCloudCalls(config);

    // Logged in as the phone app would confirm it.
    const CloudResult ticket = Call(LoginTicketThreadProc, Args(0, "pc"));
    ASSERT_EQ(ticket.code, kCloudLoginTicket);
    RecordingReceiver confirmed;
    ASSERT_TRUE(StartConfirmLogin(confirmed.Receiver(), ticket.Text(), "acc"));
    ASSERT_TRUE(confirmed.WaitFor(1));
    // The test never sets a session itself: this call has to leave one behind, or the item queries
    // that follow would be answered 401.
    ASSERT_EQ(Call(LoginUserThreadProc, Args(0, ticket.Text())).code, kCloudLoginUser);
    const CloudResult items = Call(UserDatasThreadProc, Args(1, ""));
    ASSERT_EQ(items.code, kCloudUserDatas);
    std::int64_t id = 0;
    // The server chose the id, so the big item is recognised by its length among the small ones of
    // project 1.
    for (const UserDataOut& item : items.UserDatas())
        if (item.length == static_cast<std::int32_t>(kItemBytes)) id = item.id;
    ASSERT_NE(id, 0);

    TempFolder folder;
    const fs::path target = folder.Path() / "big.bin";
    {
        // The stream is closed at the end of this block, which pushes the write through before the
        // first reading is taken.
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5"; // the peak starts again from what is resident now
    }
    const long before = ResidentKb("VmRSS:");
    const CloudResult result = Call(UserDataThreadProc, Args(id, target.string()));
    // The peak, not the present size, so memory that was taken and given back during the download
    // counts as well.
    const long peak = ResidentKb("VmHWM:");
    ASSERT_EQ(result.code, kCloudUserData) << GbkToUtf8(result.Text());
    EXPECT_EQ(result.DataFile().Commit(), DownloadSave::kSaved);
    TheCloudRuntime().Shutdown();
    OpenCloudCalls(CloudConfig());

    ASSERT_GT(before, 0);
    // 6 MiB is below the 16 MiB of the decoded item and the 21 MiB of its base64, so holding
    // either one whole would fail here.
    EXPECT_LT(peak - before, 6 * 1024) << "grew from " << before << " kB to " << peak << " kB";
    std::ifstream saved(target, std::ios::binary);
    // Compares byte by byte with the pattern the server program made, without loading the file:
    // byte 0 is 7, byte 8 is 255, and byte 9 is 286 - 256 = 30.
    std::size_t count = 0, wrong = 0;
    for (char c; saved.get(c); ++count)
        if (static_cast<unsigned char>(c) != static_cast<unsigned char>(count * 31 + 7)) ++wrong;
    EXPECT_EQ(count, kItemBytes);
    EXPECT_EQ(wrong, 0u);
}

} // namespace
