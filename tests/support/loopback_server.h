#pragma once
// An HTTP or HTTPS server on the loopback interface for the download tests (cpp-httplib), and a port
// on which nobody listens. Handlers are registered on Server() before Start().

#include "tests/support/test_certificate.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace ondrava::test {

class LoopbackServer {
public:
    // With a certificate the server speaks TLS.
    explicit LoopbackServer(const TestCertificate* tls = nullptr);
    ~LoopbackServer(); // releases waiting handlers, stops the server and joins it
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& Server() { return *server_; }
    void Start();
    // "http://127.0.0.1:<port>/" (https with TLS)
    std::string BaseUrl() const;

    // For handlers that stall: waits until Release() or the time-out; true when released.
    bool WaitReleased(std::chrono::milliseconds timeout);
    void Release();

private:
    std::unique_ptr<httplib::Server> server_;
    std::string scheme_;
    int port_ = -1;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool isReleased_ = false;
};

// A loopback port bound but not listening: connecting to it is refused at once.
class RefusingPort {
public:
    RefusingPort();
    ~RefusingPort();
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    std::string BaseUrl() const;

private:
    int socket_ = -1;
    int port_ = 0;
};

} // namespace ondrava::test
