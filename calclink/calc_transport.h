#pragma once
// What the packet link needs of the calculator's device: open it, close it, write one whole packet,
// read what arrives within a short slice of time, and drop what waits unread. The real transport is
// the calculator's USB interface through libusb (calc_usb_transport.h); tests install a simulated
// calculator or a descriptor transport over a socket (calc_descriptor_transport.h).
//
// The link measures its time-outs with the transport's clock, so that a simulated calculator can let
// a time-out pass without costing real time.

#include <chrono>
#include <cstddef>
#include <span>
#include <string>

namespace ondrava {

class CalcTransport {
public:
    virtual ~CalcTransport() = default;

    // Opens the device; on success `name` (may be null) gets a printable name of what was opened.
    // Returns false when no device opens; an open transport is closed first.
    virtual bool Open(std::string* name) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    // Writes the whole packet; false when it did not all go (nothing is retried).
    virtual bool Write(std::span<const unsigned char> packet) = 0;

    // Waits at most `slice` for bytes and returns what one read delivered: the count (at most
    // buffer.size(), which is at least kCalcReadBytes), 0 when nothing came, -1 when the device is
    // gone or failed.
    virtual int Read(std::span<unsigned char> buffer, std::chrono::milliseconds slice) = 0;

    // Throws away what the device has delivered and nobody read, waiting at most `limit` for it.
    virtual void Drain(std::chrono::milliseconds limit) = 0;

    // The clock the link's time-outs run on.
    virtual std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }
};

// The buffer the link reads into: room for one whole read of any transport.
inline constexpr std::size_t kCalcReadBytes = 16384;

// Installs the transport the link uses and returns the one it replaces (null for the built-in USB
// one). Null restores the USB transport. An open link is closed first. The caller keeps ownership
// and keeps the transport alive while it is installed.
CalcTransport* InstallCalcTransport(CalcTransport* transport);

// The transport in use (the USB one unless another is installed).
CalcTransport& CurrentCalcTransport();

} // namespace ondrava
