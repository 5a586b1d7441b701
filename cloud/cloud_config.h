#pragma once
// Where the cloud server is and how long a request may take.

#include <chrono>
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
};

// The server the program was built for (ONDRAVA_CLOUD_HOST, empty by default), unless
// $ONDRAVA_CLOUD_SERVER ("host" or "host:port") is set, even to nothing.
CloudConfig BuiltInCloudConfig();

// "host" or "host:port" into `config`; a port that is not a number from 1 to 65535 leaves the text
// whole as the host name.
void ApplyCloudServerText(const std::string& text, CloudConfig& config);

} // namespace ondrava
