/*
 * Takes the host compiled in as the default and lets the environment's text replace it, splitting
 * a port off at the last colon.
 */
#include "cloud/cloud_config.h"

#include <cstdlib>

#ifndef ONDRAVA_CLOUD_HOST
#define ONDRAVA_CLOUD_HOST ""
#endif

namespace ondrava {

void ApplyCloudServerText(const std::string& text, CloudConfig& config) {
    std::size_t colon = text.rfind(':');
    if (colon != std::string::npos) {
        std::string digits = text.substr(colon + 1);
        // Five digits at most keep std::stoi from overflowing. "a:8016" gives host "a", port 8016;
        // "a:70000" passes here, fails the range test and stays whole.
        bool isPort = !digits.empty() && digits.size() <= 5 &&
                      digits.find_first_not_of("0123456789") == std::string::npos;
        if (isPort) {
            int port = std::stoi(digits);
            if (port >= 1 && port <= 65535) {
                config.host = text.substr(0, colon);
                config.port = port;
                return;
            }
        }
    }
    config.host = text;
}

CloudConfig BuiltInCloudConfig() {
    CloudConfig config;
    config.host = ONDRAVA_CLOUD_HOST;
    if (const char* server = std::getenv("ONDRAVA_CLOUD_SERVER")) ApplyCloudServerText(server, config);
    return config;
}

} // namespace ondrava
