#include "calclink/calc_descriptor_transport.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace ondrava {

namespace {

// Waits at most `ms` for the descriptor to be readable.
bool WaitReadable(int fd, int ms) {
    pollfd entry{fd, POLLIN, 0};
    for (;;) {
        const int result = ::poll(&entry, 1, ms);
        if (result >= 0) return result > 0;
        if (errno != EINTR) return false;
    }
}

} // namespace

CalcDescriptorTransport::CalcDescriptorTransport(int fd) : fd_(fd) {}

bool CalcDescriptorTransport::Open(std::string* name) {
    open_ = fd_ >= 0;
    if (open_ && name != nullptr) *name = "descriptor " + std::to_string(fd_);
    return open_;
}

void CalcDescriptorTransport::Close() { open_ = false; }

bool CalcDescriptorTransport::Write(std::span<const unsigned char> packet) {
    if (!open_) return false;
    std::size_t done = 0;
    while (done < packet.size()) {
        const ssize_t written = ::send(fd_, packet.data() + done, packet.size() - done, MSG_NOSIGNAL);
        if (written < 0 && errno == ENOTSOCK) {
            const ssize_t plain = ::write(fd_, packet.data() + done, packet.size() - done);
            if (plain <= 0) return false;
            done += static_cast<std::size_t>(plain);
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

int CalcDescriptorTransport::Read(std::span<unsigned char> buffer, std::chrono::milliseconds slice) {
    if (!open_) return -1;
    if (!WaitReadable(fd_, static_cast<int>(std::max<long long>(slice.count(), 0)))) return 0;
    for (;;) {
        const ssize_t count = ::read(fd_, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return -1; // the other end is gone
        return static_cast<int>(count);
    }
}

void CalcDescriptorTransport::Drain(std::chrono::milliseconds limit) {
    if (!open_) return;
    // Only what is there already: a stream has no late half-packet to wait for.
    std::vector<unsigned char> scratch(4096);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (WaitReadable(fd_, 0) && ::read(fd_, scratch.data(), scratch.size()) > 0 &&
           std::chrono::steady_clock::now() < deadline) {
    }
}

} // namespace ondrava
