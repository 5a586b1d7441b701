#include "cloud/cloud_client.h"

#include "cloud/host_lookup.h"
#include "platform/broken_pipe.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <system_error>
#include <thread>

namespace ondrava {
namespace {

// The session: the current login, whose access token is the bearer token of every request.
struct Session {
    std::mutex mutex;
    LoginOutput login;
};

Session& TheSession() {
    static Session session;
    return session;
}

using Clock = std::chrono::steady_clock;

httplib::Result NoAnswer() { return httplib::Result(nullptr, httplib::Error::Connection); }

void SetTimeout(std::chrono::milliseconds timeout, void (httplib::ClientImpl::*set)(time_t, time_t),
                httplib::ClientImpl& client) {
    auto count = timeout.count() < 0 ? 0 : timeout.count();
    (client.*set)(static_cast<time_t>(count / 1000), static_cast<time_t>(count % 1000 * 1000));
}

// The length an answer announces in its header; 0 when it announces none (the body is counted as it
// comes then).
std::uint64_t AnnouncedLength(const httplib::Response& response) {
    const std::string text = response.get_header_value("Content-Length");
    std::uint64_t length = 0;
    std::from_chars(text.data(), text.data() + text.size(), length);
    return length;
}

// Breaks the request in flight off when its deadline passes. The library's stop() waits while the
// library connects and shakes hands (the connection time-out, cut to what is left of the deadline,
// ends that) and only reaches a socket that exists, so it is repeated until the request has ended.
class DeadlineWatch {
public:
    DeadlineWatch(httplib::ClientImpl& client, Clock::time_point deadline)
        : thread_([this, &client, deadline] {
              std::unique_lock lock(mutex_);
              if (changed_.wait_until(lock, deadline, [this] { return ended_; })) return;
              while (!ended_) {
                  lock.unlock();
                  client.stop();
                  lock.lock();
                  changed_.wait_for(lock, std::chrono::milliseconds(10), [this] { return ended_; });
              }
          }) {}
    ~DeadlineWatch() {
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    DeadlineWatch(const DeadlineWatch&) = delete;
    DeadlineWatch& operator=(const DeadlineWatch&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool ended_ = false;
    std::thread thread_; // last: it starts once the rest is there
};

} // namespace

ApiException::ApiException(std::string message, int code) : code(code), message_(std::move(message)) {}

CloudClient::CloudClient(CloudConfig config) : config_(std::move(config)), client_(MakeClient(config_)) {
    // A server that closes the connection while a request is being written would otherwise end the
    // process with SIGPIPE; the write fails instead and the call ends without an answer.
    KeepBrokenPipesFromEndingTheProgram();
}

CloudClient::~CloudClient() = default;

std::unique_ptr<httplib::SSLClient> CloudClient::MakeClient(const CloudConfig& config) {
    if (config.host.empty()) return nullptr;
    auto client = std::make_unique<httplib::SSLClient>(config.host, config.port);
    client->enable_server_certificate_verification(true);
    if (!config.caFile.empty()) client->set_ca_cert_path(config.caFile);
    client->set_keep_alive(false);
    return client;
}

std::string CloudClient::token() const {
    Session& session = TheSession();
    std::lock_guard lock(session.mutex);
    return session.login.accessToken;
}

httplib::Headers CloudClient::authHeaders() const { return {{"Authorization", "Bearer " + token()}}; }

httplib::Result CloudClient::Get(const std::string& path) { return Send(Method::get, path, nullptr); }

httplib::Result CloudClient::Post(const std::string& path, const std::string& body) {
    return Send(Method::post, path, &body);
}

httplib::Result CloudClient::Put(const std::string& path, const std::string& body) {
    return Send(Method::put, path, &body);
}

httplib::Result CloudClient::Delete(const std::string& path, const std::string& body) {
    return Send(Method::del, path, &body);
}

const char* CloudClient::MethodName(Method method) {
    switch (method) {
    case Method::get: return "GET";
    case Method::post: return "POST";
    case Method::put: return "PUT";
    case Method::del: return "DELETE";
    }
    return "GET";
}

httplib::Result CloudClient::Send(Method method, const std::string& path, const std::string* body) {
    std::lock_guard inFlight(requestMutex_);
    const CloudConfig config = this->config();
    httplib::Request request = NewRequest(MethodName(method), path);
    if (body != nullptr) {
        request.headers.emplace("Content-Type", "application/json");
        request.body = *body;
    }
    // The answer is gathered here, within the limit, rather than by the library, which takes any size.
    std::string received;
    LimitAnswer(request, config.replyLimit, [&received](const char* data, std::size_t size) {
        received.append(data, size);
        return true;
    });
    httplib::Result result = Exchange(request, Clock::now() + config.callDeadline);
    if (result) result->body = std::move(received);
    return result;
}

httplib::Result CloudClient::Download(const std::string& path, const ChunkReceiver& receive) {
    std::lock_guard inFlight(requestMutex_);
    const CloudConfig config = this->config();
    httplib::Request request = NewRequest("GET", path);
    LimitAnswer(request, config.downloadLimit, receive);
    return Exchange(request, Clock::now() + config.downloadDeadline);
}

httplib::Request CloudClient::NewRequest(const char* method, const std::string& path) const {
    httplib::Request request;
    request.method = method;
    request.path = path;
    request.headers = authHeaders();
    return request;
}

void CloudClient::LimitAnswer(httplib::Request& request, std::uint64_t limit, ChunkReceiver take) {
    request.response_handler = [limit](const httplib::Response& response) {
        return AnnouncedLength(response) <= limit;
    };
    request.content_receiver = [limit, take = std::move(take), received = std::uint64_t{0}](
                                   const char* data, std::size_t size, std::uint64_t, std::uint64_t) mutable {
        if (size > limit - received) return false;
        received += size;
        return take(data, size);
    };
}

httplib::Result CloudClient::Exchange(const httplib::Request& request, Clock::time_point deadline) {
    httplib::SSLClient* client = nullptr;
    CloudConfig config;
    {
        std::lock_guard lock(clientMutex_);
        client = client_.get();
        config = config_;
    }
    if (closed_.load() || client == nullptr) return NoAnswer();
    const std::optional<std::vector<std::string>> addresses = LookUpHost(config.host, config.port, deadline, closed_);
    if (!addresses) return NoAnswer();

    httplib::Result result = NoAnswer();
    for (const std::string& address : *addresses) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (closed_.load() || left.count() <= 0) return NoAnswer();
        // The library connects to the address looked up here; the host name still goes into the TLS
        // handshake and is what the server's certificate is checked against.
        client->set_hostname_addr_map({{config.host, address}});
        SetTimeout(std::min(config.connectTimeout, left), &httplib::ClientImpl::set_connection_timeout, *client);
        SetTimeout(std::min(config.readTimeout, left), &httplib::ClientImpl::set_read_timeout, *client);
        SetTimeout(std::min(config.writeTimeout, left), &httplib::ClientImpl::set_write_timeout, *client);
        try {
            DeadlineWatch watch(*client, deadline);
            result = client->send(request);
        } catch (const std::system_error&) {
            return NoAnswer(); // no thread for the watch: the request is not made
        }
        // Only a connection that could not be made goes on to the next address: nothing was sent.
        if (result || result.error() != httplib::Error::Connection) break;
    }
    return result;
}

CloudConfig CloudClient::config() const {
    std::lock_guard lock(clientMutex_);
    return config_;
}

void CloudClient::reconfigure(CloudConfig config) {
    std::lock_guard request(requestMutex_);
    std::unique_ptr<httplib::SSLClient> client = MakeClient(config);
    {
        std::lock_guard lock(clientMutex_);
        config_ = std::move(config);
        client_.swap(client);
    }
    closed_.store(false);
}

void CloudClient::close() {
    closed_.store(true);
    // The request in flight may still be looking its host up (that wait sees closed_) or connecting;
    // the library's stop() only reaches a socket that exists, so it is repeated until the request
    // has ended.
    while (!requestMutex_.try_lock()) {
        {
            std::lock_guard lock(clientMutex_);
            if (client_) client_->stop();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    requestMutex_.unlock();
}

CloudClient& TheCloudClient() {
    static CloudClient client(BuiltInCloudConfig());
    return client;
}

LoginOutput currentLogin() {
    Session& session = TheSession();
    std::lock_guard lock(session.mutex);
    return session.login;
}

void setLoginSession(LoginOutput login) {
    Session& session = TheSession();
    std::lock_guard lock(session.mutex);
    session.login = std::move(login);
}

std::mutex& sessionUpdateMutex() {
    static std::mutex mutex;
    return mutex;
}

} // namespace ondrava
