// The download thread of the update check and the updater, on cpp-httplib.

#include "app/update/download_request.h"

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

struct Outcome {
    int code;
    int value;
    int result;
};
constexpr Outcome kComplete{kUpdateComplete, 0, 1};
constexpr Outcome kRequestFailed{kUpdateFailed, kFailedRequest, 0};
constexpr Outcome kLocalFileFailed{kUpdateFailed, kFailedLocalFile, 0};
constexpr Outcome kCancelled{kUpdateFailed, kFailedCancelled, 0};

// "scheme://host[:port]" and the path (with its query) of a URL; nothing for a URL without a scheme
// or host. cpp-httplib checks the scheme itself.
std::optional<std::pair<std::string, std::string>> SplitUrl(const std::string& url) {
    std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos || schemeEnd == 0) return std::nullopt;
    std::size_t hostStart = schemeEnd + 3;
    std::size_t pathStart = url.find_first_of("/?#", hostStart);
    if (pathStart == std::string::npos) pathStart = url.size();
    if (pathStart == hostStart) return std::nullopt;
    std::string path = url.substr(pathStart);
    if (std::size_t fragment = path.find('#'); fragment != std::string::npos) path.erase(fragment);
    if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
    return std::make_pair(url.substr(0, pathStart), std::move(path));
}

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

Outcome Download(DownloadRequest& request) {
    auto parts = SplitUrl(request.Url());
    if (!parts) return kRequestFailed;

    httplib::Client client(parts->first);
    if (!client.is_valid()) return kRequestFailed;
    client.set_default_headers({{"User-Agent", kUserAgent}});
    client.set_connection_timeout(kConnectTimeout);
    client.set_read_timeout(kReadTimeout);
    client.set_follow_location(true);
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

    BlockWriter writer(request);
    std::optional<Outcome> stopped;
    for (int attempt = 1; attempt <= kConnectAttempts; ++attempt) {
        if (request.IsCancelled()) return kCancelled;
        httplib::Result result = client.Get(
            parts->second,
            [&](const httplib::Response& response) {
                if (request.IsCancelled()) {
                    stopped = kCancelled;
                } else if (response.status != 200) {
                    stopped = kRequestFailed;
                } else if (!writer.Create()) {
                    stopped = kLocalFileFailed;
                }
                return !stopped;
            },
            [&](const char* data, std::size_t size) {
                stopped = writer.Take(data, size);
                return !stopped;
            });
        if (stopped) return *stopped;
        if (request.IsCancelled()) return kCancelled;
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
