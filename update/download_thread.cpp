// The download thread of the update check and the updater, on cpp-httplib.

#include "update/download_address.h"
#include "update/download_request.h"

#include <httplib.h>

#include <cstdio>
#include <optional>
#include <utility>

namespace ondrava {
namespace {

// The server is asked as the program always introduced itself to it.
constexpr char kUserAgent[] = "HttpClient";
constexpr std::chrono::seconds kConnectTimeout(2);
// A server that sends nothing for this long has gone away; a cancel breaks the wait off earlier.
constexpr std::chrono::seconds kReadTimeout(30);
// A connection that could not be made is tried once more.
constexpr int kConnectAttempts = 2;
// Redirects followed before the download counts as failed.
constexpr int kMaxRedirects = 10;

struct Outcome {
    int code;
    int value;
    int result;
};
constexpr Outcome kComplete{kUpdateComplete, 0, 1};
constexpr Outcome kRequestFailed{kUpdateFailed, kFailedRequest, 0};
constexpr Outcome kLocalFileFailed{kUpdateFailed, kFailedLocalFile, 0};
constexpr Outcome kCancelled{kUpdateFailed, kFailedCancelled, 0};

// The local file and the block being filled; blocks are written and reported whole.
class BlockWriter {
public:
    explicit BlockWriter(DownloadRequest& request) : request_(request) { block_.reserve(kDownloadBlockBytes); }
    ~BlockWriter() { Close(); }

    bool Create() {
        file_ = std::fopen(request_.LocalPath().c_str(), "wb");
        return file_ != nullptr;
    }
    bool IsOpen() const { return file_ != nullptr; }

    // Takes bytes of the body; nothing when they all went in, or why the download must stop.
    std::optional<Outcome> Take(const char* data, std::size_t size) {
        while (size > 0) {
            std::size_t room = kDownloadBlockBytes - block_.size();
            std::size_t part = size < room ? size : room;
            block_.append(data, part);
            data += part;
            size -= part;
            if (block_.size() == kDownloadBlockBytes) {
                if (auto stop = WriteBlock()) return stop;
            }
        }
        return std::nullopt;
    }

    // The last, shorter block; then the file is closed.
    std::optional<Outcome> Finish() {
        if (!block_.empty()) {
            if (auto stop = WriteBlock()) return stop;
        }
        return Close() ? std::nullopt : std::optional<Outcome>(kLocalFileFailed);
    }

    bool Close() {
        if (file_ == nullptr) return true;
        bool closed = std::fclose(file_) == 0;
        file_ = nullptr;
        return closed;
    }

private:
    std::optional<Outcome> WriteBlock() {
        std::size_t written = std::fwrite(block_.data(), 1, block_.size(), file_);
        total_ += static_cast<std::int64_t>(written);
        bool complete = written == block_.size();
        block_.clear();
        if (!complete) return kLocalFileFailed;
        if (request_.IsCancelled()) return kCancelled;
        request_.Report(kUpdateProgress, total_);
        return std::nullopt;
    }

    DownloadRequest& request_;
    std::FILE* file_ = nullptr;
    std::string block_;
    std::int64_t total_ = 0;
};

bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One GET of `address` into the writer. Nothing when it ended in a redirect (then `location` holds
// where to), otherwise how the download ends.
std::optional<Outcome> Fetch(DownloadRequest& request, const DownloadAddress& address, BlockWriter& writer,
                             std::string& location) {
    httplib::Client client(address.origin);
    if (!client.is_valid()) return kRequestFailed;
    client.set_default_headers({{"User-Agent", kUserAgent}});
    client.set_connection_timeout(kConnectTimeout);
    client.set_read_timeout(kReadTimeout);
    // Redirects are followed here, each checked against the address rule.
    client.set_follow_location(false);
    // The file is stored as the server holds it, never as a transfer encoding of it.
    client.set_decompress(false);
    client.enable_server_certificate_verification(true);

    // A cancel breaks a blocked read off by shutting the connection down; the interrupt goes before
    // the client does.
    request.SetInterrupt([&client] { client.stop(); });
    struct ClearInterrupt {
        DownloadRequest& request;
        ~ClearInterrupt() { request.SetInterrupt({}); }
    } clearInterrupt{request};

    location.clear();
    std::optional<Outcome> stopped;
    bool redirected = false;
    for (int attempt = 1; attempt <= kConnectAttempts; ++attempt) {
        if (request.IsCancelled()) return kCancelled;
        httplib::Result result = client.Get(
            address.path,
            [&](const httplib::Response& response) {
                if (request.IsCancelled()) {
                    stopped = kCancelled;
                } else if (IsRedirect(response.status) && response.has_header("Location")) {
                    location = response.get_header_value("Location");
                    redirected = true;
                } else if (response.status != 200) {
                    stopped = kRequestFailed;
                } else if (!writer.Create()) {
                    stopped = kLocalFileFailed;
                }
                return !stopped && !redirected;
            },
            [&](const char* data, std::size_t size) {
                stopped = writer.Take(data, size);
                return !stopped;
            });
        if (stopped) return *stopped;
        if (request.IsCancelled()) return kCancelled;
        if (redirected) return std::nullopt;
        if (result) {
            if (result->status != 200 || !writer.IsOpen()) return kRequestFailed;
            return writer.Finish().value_or(kComplete);
        }
        bool noConnection = result.error() == httplib::Error::Connection ||
                            result.error() == httplib::Error::ConnectionTimeout;
        if (!noConnection || writer.IsOpen()) return kRequestFailed;
    }
    return kRequestFailed;
}

Outcome Download(DownloadRequest& request) {
    // An address the rule refuses is never connected to, nor is a redirect to one.
    std::optional<DownloadAddress> address = AllowedDownloadAddress(request.Url());
    BlockWriter writer(request);
    for (int redirects = 0; address && redirects <= kMaxRedirects; ++redirects) {
        std::string location;
        if (std::optional<Outcome> outcome = Fetch(request, *address, writer, location)) return *outcome;
        address = AllowedDownloadAddress(RedirectTarget(*address, location));
    }
    return kRequestFailed;
}

} // namespace

int DownloadThreadProc(std::shared_ptr<DownloadRequest> request) {
    if (!request) return 0;
    Outcome outcome = kRequestFailed;
    try {
        outcome = Download(*request);
    } catch (...) {
        // Whatever the library throws ends the download as a failed request; the file is closed by
        // then, its writer having gone with the stack.
        outcome = kRequestFailed;
    }
    request->SetDone();
    try {
        request->Report(outcome.code, outcome.value);
    } catch (...) {
        // A receiver that throws has had its report; the thread still ends in order.
    }
    return outcome.result;
}

} // namespace ondrava
