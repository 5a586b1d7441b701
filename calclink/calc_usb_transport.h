#pragma once
// The calculator's USB interface through libusb: the first device whose vendor:product is one of the
// configured ids (calc_usb_config.h) and that has a vendor-class (0xFF) interface and opens is the
// link. A kernel driver on it is detached, the interface claimed, its bulk endpoints taken from the
// descriptor. Each packet is one bulk transfer; reads take whole USB packets within a slice.
// Without libusb access (no device node rights, no USB at all) Open fails and says why on standard
// output.

#include "calclink/calc_transport.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct libusb_context;
struct libusb_device_handle;

namespace ondrava {

class CalcUsbTransport : public CalcTransport {
public:
    CalcUsbTransport();
    ~CalcUsbTransport() override;
    CalcUsbTransport(const CalcUsbTransport&) = delete;
    CalcUsbTransport& operator=(const CalcUsbTransport&) = delete;

    bool Open(std::string* name) override;
    void Close() override;
    bool IsOpen() const override { return handle_ != nullptr; }
    bool Write(std::span<const unsigned char> packet) override;
    int Read(std::span<unsigned char> buffer, std::chrono::milliseconds slice) override;
    void Drain(std::chrono::milliseconds limit) override;

    // The configured ids, parsed ("07cf:6101,..."); malformed entries are left out.
    static std::vector<std::pair<std::uint16_t, std::uint16_t>> ConfiguredIds(const std::string& text);

private:
    libusb_context* context_ = nullptr;
    libusb_device_handle* handle_ = nullptr;
    int interface_ = -1;
    unsigned char endpointIn_ = 0;
    unsigned char endpointOut_ = 0;
    int packetSizeIn_ = 64;
    int packetSizeOut_ = 64;
};

} // namespace ondrava
