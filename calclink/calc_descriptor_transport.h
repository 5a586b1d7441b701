#pragma once
// A calculator transport over a byte stream given as a file descriptor (one end of a socket pair, a
// pipe pair): packets are written as they are, reads wait with poll. It carries the link to a
// simulated calculator running on another thread, as a real stream of bytes would.

#include "calclink/calc_transport.h"

namespace ondrava {

class CalcDescriptorTransport : public CalcTransport {
public:
    // Uses `fd` (not owned: the caller closes it) for both directions.
    explicit CalcDescriptorTransport(int fd);

    bool Open(std::string* name) override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    bool Write(std::span<const unsigned char> packet) override;
    int Read(std::span<unsigned char> buffer, std::chrono::milliseconds slice) override;
    void Drain(std::chrono::milliseconds limit) override;

private:
    int fd_;
    bool open_ = false;
};

} // namespace ondrava
