#pragma once
// Where the cloud server is, how long a call may take and how much its answer may hold.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ondrava {

constexpr int kCloudPort = 8016;

struct CloudConfig {
    // The server's host name; empty: no server is configured and no request is made.
    std::string host;
    int port = kCloudPort;
    // A PEM file of the authorities to trust; empty: the system's root store. The certificate and
    // its host name are verified either way.
    std::string caFile;
    std::chrono::milliseconds connectTimeout{5000}; // TLS handshake included
    std::chrono::milliseconds readTimeout{5000};
    std::chrono::milliseconds writeTimeout{5000};
    // The whole of one call, from the name lookup to the last byte of the answer; a server that keeps
    // each read within readTimeout cannot stretch a call beyond it. A file download may take longer.
    std::chrono::milliseconds callDeadline{20000};
    std::chrono::milliseconds downloadDeadline{std::chrono::minutes(30)};
    // The most an answer may hold: one that is no file download is read into memory (16 MiB is far
    // beyond any list or login the server sends); a file download goes to disk and may hold the
    // base64 text of the largest item, whose length is a 32-bit number (2 GiB less one byte).
    std::size_t replyLimit = std::size_t{16} << 20;
    std::uint64_t downloadLimit = std::uint64_t{3} << 30;
};

// The server the program was built for (ONDRAVA_CLOUD_HOST, empty by default), unless
// $ONDRAVA_CLOUD_SERVER ("host" or "host:port") is set, even to nothing.
CloudConfig BuiltInCloudConfig();

// "host" or "host:port" into `config`; a port that is not a number from 1 to 65535 leaves the text
// whole as the host name.
void ApplyCloudServerText(const std::string& text, CloudConfig& config);

} // namespace ondrava
