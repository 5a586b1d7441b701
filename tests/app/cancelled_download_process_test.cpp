// The real programs against an https update server that stalls, each in a process of its own: a
// download broken off (the check giving up after its second, or Stavlin's Cancel) must end quietly,
// not take the program with it. The server runs in another process too, so that nothing it sets up
// for signals is shared with the program under test.

#include "tests/support/temp_folder.h"
#include "tests/support/test_certificate.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A program started with extra environment variables; its standard output can be read line by line.
// A program still running at the end is killed.
class ChildProgram {
public:
    ChildProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
        int pipeEnds[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        // The extra variables take the place of any of the same name.
        auto named = [&environment](const std::string& variable) {
            const std::string name = variable.substr(0, variable.find('=') + 1);
            for (const std::string& extra : environment)
                if (extra.compare(0, name.size(), name) == 0) return true;
            return false;
        };
        std::vector<std::string> variables;
        for (char** variable = environ; *variable != nullptr; ++variable)
            if (!named(*variable)) variables.emplace_back(*variable);
        variables.insert(variables.end(), environment.begin(), environment.end());
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& variable : variables)
            envp.push_back(const_cast<char*>(variable.c_str()));
        envp.push_back(nullptr);

        id_ = ::fork();
        if (id_ == 0) {
            ::dup2(pipeEnds[1], STDOUT_FILENO);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(pipeEnds[1]);
        output_ = pipeEnds[0];
        if (id_ < 0) throw std::runtime_error("fork");
    }
    ~ChildProgram() {
        if (!status_) {
            ::kill(id_, SIGKILL);
            ::waitpid(id_, nullptr, 0);
        }
        ::close(output_);
    }
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    // The next line that starts with `prefix`, or nothing when none came within the time.
    std::optional<std::string> WaitForLine(const std::string& prefix, std::chrono::milliseconds timeout) {
        const auto end = Clock::now() + timeout;
        while (true) {
            for (std::size_t newline; (newline = buffer_.find('\n')) != std::string::npos;) {
                std::string line = buffer_.substr(0, newline);
                buffer_.erase(0, newline + 1);
                if (line.rfind(prefix, 0) == 0) return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (left <= 0ms) return std::nullopt;
            pollfd readable{output_, POLLIN, 0};
            if (::poll(&readable, 1, static_cast<int>(left.count())) <= 0) continue;
            char block[512];
            const ssize_t got = ::read(output_, block, sizeof block);
            if (got <= 0) return std::nullopt;
            buffer_.append(block, static_cast<std::size_t>(got));
        }
    }

    bool Running() {
        if (status_) return false;
        int status = 0;
        if (::waitpid(id_, &status, WNOHANG) != id_) return true;
        status_ = status;
        return false;
    }

    // The wait status once the program ended by itself within the time.
    std::optional<int> WaitForEnd(std::chrono::milliseconds timeout) {
        const auto end = Clock::now() + timeout;
        while (Running() && Clock::now() < end)
            std::this_thread::sleep_for(20ms);
        return status_;
    }

    // Ends a program that still runs with SIGTERM; its wait status.
    int Terminate() {
        if (Running()) {
            ::kill(id_, SIGTERM);
            int status = 0;
            ::waitpid(id_, &status, 0);
            status_ = status;
        }
        return *status_;
    }

private:
    pid_t id_ = -1;
    int output_ = -1;
    std::string buffer_;
    std::optional<int> status_;
};

std::string HowItEnded(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("signal ") + ::strsignal(WTERMSIG(status));
    return "status " + std::to_string(status);
}

class CancelledDownloadProcess : public ::testing::Test {
protected:
    // Starts the server in `mode` and `program` against it.
    std::unique_ptr<ChildProgram> Start(const char* mode, const char* program) {
        server = std::make_unique<ChildProgram>(std::vector<std::string>{ONDRAVA_STALLING_SERVER,
                                                                         certificate.certificateFile,
                                                                         certificate.keyFile, mode},
                                                std::vector<std::string>{});
        std::optional<std::string> port = server->WaitForLine("port ", 10s);
        if (!port) throw std::runtime_error("the server did not start");
        const std::string base = "https://127.0.0.1:" + port->substr(5) + "/";
        return std::make_unique<ChildProgram>(
            std::vector<std::string>{program},
            std::vector<std::string>{"ONDRAVA_UPDATE_URL=" + base,
                                     "SSL_CERT_FILE=" + certificate.certificateFile,
                                     "QT_QPA_PLATFORM=offscreen"});
    }

    ondrava::test::TempFolder folder;
    ondrava::test::TestCertificate certificate = ondrava::test::MakeLoopbackCertificate(folder.Path(), "tls");
    std::unique_ptr<ChildProgram> server;
};

// The check at start-up waits one second for a server that sent part of "update_pc.txt" and then
// nothing; it gives up and breaks the connection off. Both programs stay up (OndravaPc with its
// window, Stavlin telling that it could not ask) until they are ended.
TEST_F(CancelledDownloadProcess, AStalledCheckLeavesTheProgramRunning) {
    for (const char* program : {ONDRAVA_PC_PROGRAM, ONDRAVA_STAVLIN_PROGRAM}) {
        SCOPED_TRACE(program);
        std::unique_ptr<ChildProgram> client = Start("stall", program);
        ASSERT_TRUE(server->WaitForLine("request /myweb/update_pc.txt", 60s));
        ASSERT_TRUE(server->WaitForLine("closed /myweb/update_pc.txt", 30s)) << "the check never gave up";
        // The connection's end is written after the server saw it go.
        std::this_thread::sleep_for(1500ms);
        EXPECT_TRUE(client->Running()) << "ended by " << HowItEnded(*client->WaitForEnd(0ms));
        const int status = client->Terminate();
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << HowItEnded(status);
    }
}

// Stavlin with a finger on Cancel: the server announces a newer version and stalls in the package
// after 25,000 bytes; Cancel breaks the download off, and the program closes in order.
TEST_F(CancelledDownloadProcess, StavlinsCancelEndsTheDownloadAndTheProgramInOrder) {
    std::unique_ptr<ChildProgram> client = Start("offer", ONDRAVA_STAVLIN_CANCEL_PROBE);
    ASSERT_TRUE(server->WaitForLine("request /pkg/p.zip", 60s));
    ASSERT_TRUE(server->WaitForLine("closed /pkg/p.zip", 30s)) << "Cancel did not break the download off";
    std::optional<int> status = client->WaitForEnd(30s);
    ASSERT_TRUE(status) << "Stavlin did not close after Cancel";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << HowItEnded(*status);
}

} // namespace
