/*
 * Finds the calculator among the USB devices and moves packets over its two bulk endpoints. Open
 * walks the libusb device list, lets FindInterface choose interface and endpoints, and sets the
 * handle together with the numbers and sizes that Write, Read and Drain work from. A null handle_
 * means closed: Write and Read then fail and Drain returns at once. Close gives up the interface
 * and handle but keeps the libusb context, which the next Open reuses and the destructor frees
 * after closing.
 */
#include "calclink/calc_usb_transport.h"

#include "calclink/calc_usb_config.h"

#include <libusb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ondrava {

namespace {

constexpr int kVendorClass = 0xFF;
constexpr unsigned kWriteTimeoutMs = 1000;

// The vendor-class interface of a device and its bulk endpoints.
struct Interface {
    int number = -1;
    // Address 0 belongs to the control endpoint, so 0 can stand for a bulk endpoint not found yet.
    unsigned char in = 0;
    unsigned char out = 0;
    int packetIn = 64;
    int packetOut = 64;
};

// Takes the first vendor-class interface that has a bulk endpoint in both directions. *found is
// written only on success.
bool FindInterface(libusb_device* device, Interface* found) {
    libusb_config_descriptor* config = nullptr;
    // A device without an active configuration is judged by its first one instead.
    if (libusb_get_active_config_descriptor(device, &config) != 0 &&
        libusb_get_config_descriptor(device, 0, &config) != 0) {
        return false;
    }
    bool ok = false;
    for (int i = 0; i < config->bNumInterfaces && !ok; ++i) {
        const libusb_interface& entry = config->interface[i];
        if (entry.num_altsetting < 1) continue;
        // Open claims the interface without selecting an alternate setting, so the endpoints come
        // from the default one.
        const libusb_interface_descriptor& alt = entry.altsetting[0];
        if (alt.bInterfaceClass != kVendorClass) continue;
        Interface candidate;
        candidate.number = alt.bInterfaceNumber;
        for (int e = 0; e < alt.bNumEndpoints; ++e) {
            const libusb_endpoint_descriptor& endpoint = alt.endpoint[e];
            if ((endpoint.bmAttributes & 0x03) != LIBUSB_TRANSFER_TYPE_BULK) continue;
            // The low 11 bits hold the packet size. The minimum of 1 keeps Read and Write from
            // dividing by zero.
            const int size = std::max<int>(endpoint.wMaxPacketSize & 0x7FF, 1);
            if ((endpoint.bEndpointAddress & LIBUSB_ENDPOINT_IN) != 0) {
                if (candidate.in == 0) {
                    candidate.in = endpoint.bEndpointAddress;
                    candidate.packetIn = size;
                }
            } else if (candidate.out == 0) {
                candidate.out = endpoint.bEndpointAddress;
                candidate.packetOut = size;
            }
        }
        if (candidate.in != 0 && candidate.out != 0) {
            *found = candidate;
            ok = true;
        }
    }
    libusb_free_config_descriptor(config);
    return ok;
}

std::string DeviceName(libusb_device* device, const libusb_device_descriptor& descriptor) {
    char text[64];
    std::snprintf(text, sizeof text, "usb %03u:%03u %04x:%04x", libusb_get_bus_number(device),
                  libusb_get_device_address(device), descriptor.idVendor, descriptor.idProduct);
    return text;
}

} // namespace

CalcUsbTransport::CalcUsbTransport() = default;

CalcUsbTransport::~CalcUsbTransport() {
    Close();
    if (context_ != nullptr) libusb_exit(context_);
}

// Splits at commas and semicolons: "07cf:6101;1234" gives the one pair 0x07CF, 0x6101, as the
// second entry has no colon. A blank within an entry also drops it.
std::vector<std::pair<std::uint16_t, std::uint16_t>> CalcUsbTransport::ConfiguredIds(const std::string& text) {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> ids;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find_first_of(",;", at), text.size());
        const std::string entry = text.substr(at, end - at);
        const std::size_t colon = entry.find(':');
        // One to four hex digits on either side keep the value within 16 bits, so the casts below
        // lose nothing.
        if (colon != std::string::npos && colon > 0 && colon <= 4 && entry.size() - colon - 1 >= 1 &&
            entry.size() - colon - 1 <= 4 &&
            entry.find_first_not_of("0123456789abcdefABCDEF:") == std::string::npos &&
            entry.find(':', colon + 1) == std::string::npos) {
            ids.emplace_back(static_cast<std::uint16_t>(std::strtoul(entry.substr(0, colon).c_str(), nullptr, 16)),
                             static_cast<std::uint16_t>(std::strtoul(entry.substr(colon + 1).c_str(), nullptr, 16)));
        }
        at = end + 1;
    }
    return ids;
}

bool CalcUsbTransport::Open(std::string* name) {
    Close();
    if (context_ == nullptr && libusb_init(&context_) != 0) {
        context_ = nullptr;
        std::fputs("FAILED to open the USB library\n", stdout);
        return false;
    }
    const auto ids = ConfiguredIds(kCalcUsbIds);
    libusb_device** list = nullptr;
    // On failure the count is negative and list stays null: the loop does not run and nothing is
    // freed.
    const ssize_t count = libusb_get_device_list(context_, &list);
    for (ssize_t i = 0; i < count && handle_ == nullptr; ++i) {
        libusb_device* device = list[i];
        libusb_device_descriptor descriptor{};
        if (libusb_get_device_descriptor(device, &descriptor) != 0) continue;
        const bool wanted = std::any_of(ids.begin(), ids.end(), [&](const auto& id) {
            return id.first == descriptor.idVendor && id.second == descriptor.idProduct;
        });
        Interface found;
        if (!wanted || !FindInterface(device, &found)) continue;
        const std::string deviceName = DeviceName(device, descriptor);
        std::printf("Attempting to open %s\n", deviceName.c_str());
        libusb_device_handle* handle = nullptr;
        if (libusb_open(device, &handle) != 0) {
            std::printf("FAILED to open %s\n", deviceName.c_str());
            continue;
        }
        // Must come before the claim, because libusb detaches the kernel driver while claiming and
        // attaches it again on release.
        libusb_set_auto_detach_kernel_driver(handle, 1);
        if (libusb_claim_interface(handle, found.number) != 0) {
            std::printf("FAILED to open %s\n", deviceName.c_str());
            libusb_close(handle);
            continue;
        }
        // The members are set only after a successful claim, so Close has an interface to release
        // whenever handle_ is set.
        handle_ = handle;
        interface_ = found.number;
        endpointIn_ = found.in;
        endpointOut_ = found.out;
        packetSizeIn_ = found.packetIn;
        packetSizeOut_ = found.packetOut;
        if (kCalcUsbSetupRequest) {
            // A failed request is only printed; the device stays open and Open still returns true.
            const int result = libusb_control_transfer(handle_, 0x41, 1, 0, 0, nullptr, 0, kWriteTimeoutMs);
            if (result < 0) std::printf("set-up request to %s failed: %s\n", deviceName.c_str(), libusb_error_name(result));
        }
        if (name != nullptr) *name = deviceName;
    }
    // The 1 also drops the list's device references. The opened handle holds its own, so the
    // device outlives the list.
    if (list != nullptr) libusb_free_device_list(list, 1);
    std::fflush(stdout);
    return handle_ != nullptr;
}

void CalcUsbTransport::Close() {
    if (handle_ == nullptr) return;
    libusb_release_interface(handle_, interface_);
    libusb_close(handle_);
    handle_ = nullptr;
    interface_ = -1;
}

bool CalcUsbTransport::Write(std::span<const unsigned char> packet) {
    if (handle_ == nullptr || packet.size() > static_cast<std::size_t>(INT32_MAX)) return false;
    int transferred = 0;
    const int result = libusb_bulk_transfer(handle_, endpointOut_, const_cast<unsigned char*>(packet.data()),
                                            static_cast<int>(packet.size()), &transferred, kWriteTimeoutMs);
    if (result != 0 || transferred != static_cast<int>(packet.size())) return false;
    // A transfer that fills its last USB packet has no short packet to mark its end, so an empty
    // one follows. With a packet size of 64, 128 bytes need it and 130 do not. Its result is
    // ignored, since the data has already gone.
    if (kCalcUsbZeroLengthPacket && !packet.empty() && packet.size() % static_cast<std::size_t>(packetSizeOut_) == 0) {
        unsigned char none = 0;
        libusb_bulk_transfer(handle_, endpointOut_, &none, 0, &transferred, kWriteTimeoutMs);
    }
    return true;
}

int CalcUsbTransport::Read(std::span<unsigned char> buffer, std::chrono::milliseconds slice) {
    if (handle_ == nullptr) return -1;
    // Whole USB packets only: a shorter buffer would overflow on a full packet.
    const int length = static_cast<int>(buffer.size() / static_cast<std::size_t>(packetSizeIn_)) * packetSizeIn_;
    // With 64-byte packets a buffer of 100 bytes gives a length of 64, and one of 50 gives 0,
    // which is refused here.
    if (length <= 0) return -1;
    int transferred = 0;
    // libusb takes a time-out of 0 as waiting without limit, so a zero slice becomes 1 ms.
    const unsigned timeout = static_cast<unsigned>(std::max<long long>(slice.count(), 1));
    const int result = libusb_bulk_transfer(handle_, endpointIn_, buffer.data(), length, &transferred, timeout);
    // Bytes can arrive before the time runs out; returning the count keeps them. A time-out with
    // nothing received gives 0.
    if (result == 0 || result == LIBUSB_ERROR_TIMEOUT) return transferred;
    return -1;
}

void CalcUsbTransport::Drain(std::chrono::milliseconds limit) {
    if (handle_ == nullptr) return;
    std::vector<unsigned char> scratch(static_cast<std::size_t>(packetSizeIn_) * 16);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Ends at the first read that brings nothing within 1 ms or fails; the deadline stops a device
    // that keeps sending.
    while (std::chrono::steady_clock::now() < deadline) {
        if (Read(scratch, std::chrono::milliseconds(1)) <= 0) break;
    }
}

} // namespace ondrava
