#pragma once
// Which addresses the update downloads may fetch from, and where a redirect leads.
//
// The update information names the package and its MD5 digest from the same server, and the package
// runs as the user: only TLS vouches for what arrives. So a download goes over https, or over plain
// http only to the loopback interface (127.0.0.0/8, ::1, "localhost"), which never leaves the machine.
// A redirect must pass the same rule.

#include <optional>
#include <string>

namespace ondrava {

struct DownloadAddress {
    std::string origin; // "https://host[:port]", the scheme in lower case
    std::string path;   // from the first "/" on, with the query, without a fragment
};

// The origin and path of `url` when a download may fetch it; nothing for a URL that is not
// "http[s]://host[:port][/path]", carries a user name, or is plain http to another host.
std::optional<DownloadAddress> AllowedDownloadAddress(const std::string& url);

// The URL a redirect from `from` to `location` (the Location header) leads to: an absolute URL, a
// scheme-relative "//host/path", an absolute path or a path relative to `from`'s folder. Whether it
// may be fetched is AllowedDownloadAddress's question.
std::string RedirectTarget(const DownloadAddress& from, const std::string& location);

} // namespace ondrava
