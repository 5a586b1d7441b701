/*
 * Runs a cpp-httplib server on a thread of its own, and holds a port that refuses connections. The
 * server's constructor already binds its port, so BaseUrl works before Start, which returns once
 * the server runs. A handler can stall in WaitReleased until Release sets the flag they share
 * under the mutex.
 */
#include "tests/support/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace ondrava::test {

LoopbackServer::LoopbackServer(const TestCertificate* tls) {
    if (tls) {
        server_ = std::make_unique<httplib::SSLServer>(tls->certificateFile.c_str(), tls->keyFile.c_str());
        scheme_ = "https";
    } else {
        server_ = std::make_unique<httplib::Server>();
        scheme_ = "http";
    }
    if (!server_->is_valid()) throw std::runtime_error("cannot make the loopback server");
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
}

LoopbackServer::~LoopbackServer() {
    // Handlers still stalled in WaitReleased must be let go first, or the join would last until
    // their time-out.
    Release();
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

void LoopbackServer::Start() {
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop before the accept loop runs would go unnoticed and leave the thread running.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string LoopbackServer::BaseUrl() const {
    return scheme_ + "://127.0.0.1:" + std::to_string(port_) + "/";
}

bool LoopbackServer::WaitReleased(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The flag is tested before waiting, so a Release that came earlier gives true at once;
    // nothing resets it.
    return released_.wait_for(lock, timeout, [this] { return isReleased_; });
}

void LoopbackServer::Release() {
    {
        std::lock_guard lock(mutex_);
        isReleased_ = true;
    }
    released_.notify_all();
}

RefusingPort::RefusingPort() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so the system picks a free one, and getsockname reads back which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("cannot bind a loopback port");
    port_ = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort() {
    if (socket_ >= 0) ::close(socket_);
}

std::string RefusingPort::BaseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

} // namespace ondrava::test
