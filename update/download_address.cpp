/*
 * Decides which URLs an update may be fetched from and splits an accepted one into an origin and a
 * path. HTTPS is accepted for any host, plain HTTP only for the machine itself. RedirectTarget
 * turns a redirect's location into a full URL but does not judge it, so its result has to go
 * through AllowedDownloadAddress again.
 */
#include "update/download_address.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace ondrava {
namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which
// bytes above 0x7F can be as plain char.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The host of an authority "host[:port]" or "[v6][:port]"; nothing when the port is not digits.
std::optional<std::string> HostOf(const std::string& authority) {
    std::string host;
    std::string rest;
    // The brackets keep the colons of an IPv6 address apart from the port's: "[::1]:8080" gives
    // host "::1" and rest ":8080".
    if (!authority.empty() && authority.front() == '[') {
        std::size_t close = authority.find(']');
        if (close == std::string::npos) return std::nullopt;
        host = authority.substr(1, close - 1);
        rest = authority.substr(close + 1);
    } else {
        std::size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        rest = colon == std::string::npos ? std::string() : authority.substr(colon);
    }
    if (host.empty()) return std::nullopt;
    if (!rest.empty()) {
        // The rest includes its colon, so a size of 1 is a colon without a port and 6 allows five
        // digits.
        if (rest.front() != ':' || rest.size() == 1 || rest.size() > 6) return std::nullopt;
        if (!std::all_of(rest.begin() + 1, rest.end(), [](unsigned char c) { return std::isdigit(c); }))
            return std::nullopt;
    }
    return host;
}

bool IsLoopbackHost(const std::string& host) {
    if (Lower(host) == "localhost") return true;
    in_addr v4{};
    if (::inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, host.c_str(), &v6) == 1)
        return std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
    return false;
}

} // namespace

std::optional<DownloadAddress> AllowedDownloadAddress(const std::string& url) {
    std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) return std::nullopt;
    const std::string scheme = Lower(url.substr(0, schemeEnd));
    if (scheme != "https" && scheme != "http") return std::nullopt;

    const std::size_t authorityStart = schemeEnd + 3;
    // The authority ends at the first of these characters, so a query or fragment may follow the
    // host without a slash.
    std::size_t pathStart = url.find_first_of("/?#", authorityStart);
    if (pathStart == std::string::npos) pathStart = url.size();
    const std::string authority = url.substr(authorityStart, pathStart - authorityStart);
    // A user name before "@" makes the host hard to read for people and libraries alike; update
    // servers need none.
    if (authority.find_first_of("@\\ ") != std::string::npos) return std::nullopt;
    if (std::any_of(authority.begin(), authority.end(), [](unsigned char c) { return c < 0x21 || c == 0x7F; }))
        return std::nullopt;
    std::optional<std::string> host = HostOf(authority);
    if (!host) return std::nullopt;
    if (scheme == "http" && !IsLoopbackHost(*host)) return std::nullopt;

    std::string path = url.substr(pathStart);
    if (std::size_t fragment = path.find('#'); fragment != std::string::npos) path.erase(fragment);
    if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
    return DownloadAddress{scheme + "://" + authority, std::move(path)};
}

// Handles, in order, a full URL, one lacking only its scheme, a path from the root and a path
// relative to the current folder. A "://" after the first slash, question mark or hash belongs to
// a path or query and does not make the location absolute.
std::string RedirectTarget(const DownloadAddress& from, const std::string& location) {
    if (location.find("://") != std::string::npos && location.find("://") < location.find_first_of("/?#"))
        return location;
    const std::string scheme = from.origin.substr(0, from.origin.find("://"));
    if (location.rfind("//", 0) == 0) return scheme + ":" + location;
    if (!location.empty() && location.front() == '/') return from.origin + location;
    // The query goes first because it may contain slashes: "/a/b.bin?x=/y" becomes "/a/b.bin",
    // then "/a/".
    std::string folder = from.path.substr(0, from.path.find('?'));
    folder.erase(folder.rfind('/') + 1);
    return from.origin + folder + location;
}

} // namespace ondrava
