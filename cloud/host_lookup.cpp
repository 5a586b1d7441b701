/*
 * Resolves a host name to numeric addresses without letting a slow resolver hold the caller.
 * getaddrinfo takes no timeout, so LookUpHost runs the lookup on a detached thread and waits on
 * state shared with it until the result, the deadline or giveUp. An abandoned lookup finishes
 * alone, and its state goes with the last owner.
 */
#include "cloud/host_lookup.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace ondrava {
namespace {

// Made before main, so that they outlive the cloud runtime, which joins the calls as static objects
// are destroyed.
std::mutex lookupMutex;
HostLookupCall installedLookup = SystemHostLookup;

// Shared by the caller and the lookup's thread; whichever lets go last frees it.
struct PendingLookup {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::vector<std::string> addresses;
};

} // namespace

std::vector<std::string> SystemHostLookup(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type, getaddrinfo may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return {};
    std::vector<std::string> addresses;
    for (const addrinfo* each = found; each != nullptr; each = each->ai_next) {
        char text[NI_MAXHOST];
        if (::getnameinfo(each->ai_addr, each->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0)
            continue;
        if (std::find(addresses.begin(), addresses.end(), text) == addresses.end()) addresses.emplace_back(text);
    }
    ::freeaddrinfo(found);
    return addresses;
}

HostLookupCall InstallHostLookup(HostLookupCall call) {
    // Keeps installedLookup callable: an empty argument brings the system lookup back.
    if (!call) call = SystemHostLookup;
    std::lock_guard lock(lookupMutex);
    std::swap(installedLookup, call);
    return call;
}

std::optional<std::vector<std::string>> LookUpHost(const std::string& host, int port,
                                                   std::chrono::steady_clock::time_point deadline,
                                                   const std::atomic<bool>& giveUp) {
    HostLookupCall call;
    {
        std::lock_guard lock(lookupMutex);
        // Copied so that the lookup runs without lookupMutex held.
        call = installedLookup;
    }
    auto pending = std::make_shared<PendingLookup>();
    try {
        // Captured by value, host included, because this thread may outlive the caller.
        std::thread([pending, call = std::move(call), host, port] {
            std::vector<std::string> addresses = call(host, port);
            std::lock_guard lock(pending->mutex);
            pending->addresses = std::move(addresses);
            pending->finished = true;
            pending->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return std::nullopt;
    }

    constexpr std::chrono::milliseconds kGiveUpCheck{10};
    std::unique_lock lock(pending->mutex);
    while (!pending->finished) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline || giveUp.load()) return std::nullopt;
        // Nothing notifies `done` when giveUp is set, so the wait is cut into slices of 10 ms;
        // with 4 ms left to the deadline it lasts 4 ms.
        pending->done.wait_until(lock, std::min(deadline, now + kGiveUpCheck));
    }
    if (pending->addresses.empty()) return std::nullopt;
    // The thread does not touch the addresses after setting `finished`, so they can be moved out.
    return std::move(pending->addresses);
}

} // namespace ondrava
