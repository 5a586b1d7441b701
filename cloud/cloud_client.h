#pragma once
// The transport of the cloud account: one process-wide client that sends each request over verified
// HTTPS with the session's bearer token, and the session itself (the current login and its token).
//
// Requests on one client are sent one at a time. Each call has a deadline for the whole of it (the
// name lookup included, cloud/host_lookup.h), and its answer a size limit (CloudConfig). The session is guarded by one lock held only while
// it is copied in or out; the logout and the login-user query also hold sessionUpdateMutex() from
// their request to their session update, so that session writes keep the order of the requests.
// The token is never logged or written anywhere.

#include "cloud/api_models.h"
#include "cloud/cloud_config.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace ondrava {

// Raised by the endpoint layer for an argument it cannot send (a delete of id 0).
class ApiException : public std::exception {
public:
    explicit ApiException(std::string message, int code = 400);
    const char* what() const noexcept override { return message_.c_str(); }

    int code;
    std::string text; // always empty

private:
    std::string message_;
};

class CloudClient {
public:
    explicit CloudClient(CloudConfig config);
    ~CloudClient();
    CloudClient(const CloudClient&) = delete;
    CloudClient& operator=(const CloudClient&) = delete;

    // The bearer token of the current login (the session's; empty when nobody is logged in).
    std::string token() const;
    // "Authorization": "Bearer " and the token, built anew for every request.
    httplib::Headers authHeaders() const;

    // Each sends one request with authHeaders(); the bodied ones with "application/json". A result
    // without a response means no answer: no host, the client closed, the call's deadline passed,
    // or any lookup, network, TLS or time-out failure; its error is httplib::Error::Canceled alone
    // when the answer was refused for holding more than config().replyLimit bytes (refused as soon
    // as its length is announced or its bytes pass the limit, never read whole).
    httplib::Result Get(const std::string& path);
    httplib::Result Post(const std::string& path, const std::string& body);
    httplib::Result Put(const std::string& path, const std::string& body);
    httplib::Result Delete(const std::string& path, const std::string& body);

    // Takes a piece of a file download's answer; false ends the download.
    using ChunkReceiver = std::function<bool(const char* data, std::size_t size)>;
    // A GET whose answer goes to `receive` piece by piece as it arrives, never held whole: a file
    // download, within config().downloadDeadline and config().downloadLimit. The result's response
    // carries the status and headers only. Without a response as for Get; httplib::Error::Canceled
    // when the answer was too long or `receive` ended it.
    httplib::Result Download(const std::string& path, const ChunkReceiver& receive);

    CloudConfig config() const;
    // Points the client at another server (tests use their own server and authority) and opens it
    // again after close().
    void reconfigure(CloudConfig config);

    // Every later request ends without an answer; the one in flight is broken off. Returns when no
    // request is in flight any more.
    void close();
    bool isClosed() const { return closed_.load(); }

private:
    enum class Method { get, post, put, del };
    static const char* MethodName(Method method);
    httplib::Result Send(Method method, const std::string& path, const std::string* body);
    // A request of `method` for `path` with authHeaders().
    httplib::Request NewRequest(const char* method, const std::string& path) const;
    // Has `request` refuse an answer longer than `limit` (by the length it announces, or as its bytes
    // pass the limit) and hand the answer's bytes to `take`.
    static void LimitAnswer(httplib::Request& request, std::uint64_t limit, ChunkReceiver take);
    // Looks the host up and sends `request` to its addresses in turn until one takes the connection,
    // all before `deadline`. Called with requestMutex_ held.
    httplib::Result Exchange(const httplib::Request& request, std::chrono::steady_clock::time_point deadline);
    static std::unique_ptr<httplib::SSLClient> MakeClient(const CloudConfig& config);

    std::mutex requestMutex_;      // one request at a time; held while one is in flight
    mutable std::mutex clientMutex_; // guards config_ and client_ against reconfigure()
    CloudConfig config_;
    std::unique_ptr<httplib::SSLClient> client_; // null without a host
    std::atomic<bool> closed_{false};
};

// The one client of the process, built from BuiltInCloudConfig() on first use.
CloudClient& TheCloudClient();

// A copy of the current login (all defaults when nobody is logged in).
LoginOutput currentLogin();
// Replaces the current login with `login` and the token with its access token; a default
// LoginOutput ends the session.
void setLoginSession(LoginOutput login);
// Held by a request that changes the session from its sending to its session update.
std::mutex& sessionUpdateMutex();

} // namespace ondrava
