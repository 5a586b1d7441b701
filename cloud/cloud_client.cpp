#include "cloud/cloud_client.h"

#include <chrono>
#include <csignal>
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

httplib::Result NoAnswer() { return httplib::Result(nullptr, httplib::Error::Connection); }

void SetTimeout(std::chrono::milliseconds timeout, void (httplib::ClientImpl::*set)(time_t, time_t),
                httplib::ClientImpl& client) {
    auto count = timeout.count() < 0 ? 0 : timeout.count();
    (client.*set)(static_cast<time_t>(count / 1000), static_cast<time_t>(count % 1000 * 1000));
}

} // namespace

ApiException::ApiException(std::string message, int code) : code(code), message_(std::move(message)) {}

CloudClient::CloudClient(CloudConfig config) : config_(std::move(config)), client_(MakeClient(config_)) {
    // A server that closes the connection while a request is being written would otherwise end the
    // process with SIGPIPE; the write fails instead and the call ends without an answer.
    std::signal(SIGPIPE, SIG_IGN);
}

CloudClient::~CloudClient() = default;

std::unique_ptr<httplib::SSLClient> CloudClient::MakeClient(const CloudConfig& config) {
    if (config.host.empty()) return nullptr;
    auto client = std::make_unique<httplib::SSLClient>(config.host, config.port);
    client->enable_server_certificate_verification(true);
    if (!config.caFile.empty()) client->set_ca_cert_path(config.caFile);
    SetTimeout(config.connectTimeout, &httplib::ClientImpl::set_connection_timeout, *client);
    SetTimeout(config.readTimeout, &httplib::ClientImpl::set_read_timeout, *client);
    SetTimeout(config.writeTimeout, &httplib::ClientImpl::set_write_timeout, *client);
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

httplib::Result CloudClient::Send(Method method, const std::string& path, const std::string* body) {
    std::lock_guard request(requestMutex_);
    httplib::SSLClient* client = nullptr;
    {
        std::lock_guard lock(clientMutex_);
        client = client_.get();
    }
    if (closed_.load() || client == nullptr) return NoAnswer();
    const httplib::Headers headers = authHeaders();
    constexpr char kJson[] = "application/json";
    switch (method) {
    case Method::get: return client->Get(path, headers);
    case Method::post: return client->Post(path, headers, *body, kJson);
    case Method::put: return client->Put(path, headers, *body, kJson);
    case Method::del: return client->Delete(path, headers, *body, kJson);
    }
    return NoAnswer();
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
    // The request in flight may still be connecting; the library's stop() only reaches a socket
    // that exists, so it is repeated until the request has ended.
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
