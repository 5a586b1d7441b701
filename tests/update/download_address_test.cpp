// Which addresses the update downloads fetch: https anywhere, plain http only on the loopback
// interface; and where redirects lead.

#include "update/download_address.h"

#include <gtest/gtest.h>

namespace {

using namespace ondrava;

// Each row runs alone through AllowedDownloadAddress, and the expected origin doubles as the
// verdict: null means the address must be refused, anything else must match along with the path.
TEST(DownloadAddress, HttpsAnywhereHttpOnlyOnLoopback) {
    struct Row {
        const char* name;
        const char* url;
        const char* origin; // nullptr: refused
        const char* path;
    };
    const Row rows[] = {
        {"https", "https://u.example/myweb/update_pc.txt", "https://u.example", "/myweb/update_pc.txt"},
        {"https with port and query", "https://u.example:8443/a/b.zip?x=1#frag", "https://u.example:8443",
         "/a/b.zip?x=1"},
        {"scheme in capitals", "HTTPS://u.example/", "https://u.example", "/"},
        {"no path", "https://u.example", "https://u.example", "/"},
        {"http to 127.0.0.1", "http://127.0.0.1:8080/x", "http://127.0.0.1:8080", "/x"},
        {"http to 127.255.1.2", "http://127.255.1.2/x", "http://127.255.1.2", "/x"},
        {"http to localhost", "http://LocalHost:1/x", "http://LocalHost:1", "/x"},
        {"http to ::1", "http://[::1]:8080/x", "http://[::1]:8080", "/x"},
        {"http elsewhere", "http://u.example/myweb/update_pc.txt", nullptr, nullptr},
        {"http to a private address", "http://192.168.1.10/x", nullptr, nullptr},
        {"http to 128.0.0.1", "http://128.0.0.1/x", nullptr, nullptr},
        {"http to a name starting 127", "http://127.0.0.1.u.example/x", nullptr, nullptr},
        {"http to localhost as a prefix", "http://localhost.u.example/x", nullptr, nullptr},
        {"http to short 127.1", "http://127.1/x", nullptr, nullptr},
        {"http to a mapped v4", "http://[::ffff:10.0.0.1]/x", nullptr, nullptr},
        {"http with a user before loopback", "http://127.0.0.1@u.example/x", nullptr, nullptr},
        {"https with a user", "https://me@u.example/x", nullptr, nullptr},
        {"port not digits", "http://127.0.0.1:80a/x", nullptr, nullptr},
        {"port too long", "http://127.0.0.1:1234567/x", nullptr, nullptr},
        {"empty host", "https:///x", nullptr, nullptr},
        {"unclosed v6", "http://[::1/x", nullptr, nullptr},
        {"control character in the host", "http://127.0.0.1\n.u.example/x", nullptr, nullptr},
        {"ftp", "ftp://127.0.0.1/x", nullptr, nullptr},
        {"file", "file:///etc/passwd", nullptr, nullptr},
        {"no scheme", "127.0.0.1/x", nullptr, nullptr},
        {"empty", "", nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::optional<DownloadAddress> address = AllowedDownloadAddress(row.url);
        // A wrong verdict ends the test here, so the lines below never read an empty result or
        // compare a string with a null expectation.
        ASSERT_EQ(address.has_value(), row.origin != nullptr);
        if (!address) continue;
        EXPECT_EQ(address->origin, row.origin);
        EXPECT_EQ(address->path, row.path);
    }
}

// The source address has a port, a folder and a query, so each row shows which of these a relative
// location inherits.
TEST(DownloadAddress, RedirectsResolveAgainstTheirSource) {
    const DownloadAddress from{"https://u.example:8443", "/myweb/pkg/a.zip?v=2"};
    struct Row {
        const char* location;
        const char* target;
    };
    // A bare name replaces what follows the last slash of the source path, old query included:
    // "/myweb/pkg/a.zip?v=2" with "b.zip" gives "/myweb/pkg/b.zip". The "../" is passed on as it
    // stands, and "://" inside a query does not make a location absolute.
    const Row rows[] = {
        {"https://v.example/b.zip", "https://v.example/b.zip"},
        {"http://v.example/b.zip", "http://v.example/b.zip"}, // resolved; the rule refuses it later
        {"//v.example/b.zip", "https://v.example/b.zip"},
        {"/other/b.zip", "https://u.example:8443/other/b.zip"},
        {"b.zip", "https://u.example:8443/myweb/pkg/b.zip"},
        {"../b.zip?q=a://b", "https://u.example:8443/myweb/pkg/../b.zip?q=a://b"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.location);
        EXPECT_EQ(RedirectTarget(from, row.location), row.target);
    }
}

} // namespace
