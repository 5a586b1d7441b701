/*
 * Plays the cloud service over TLS on a loopback port, so that tests can watch and steer what a
 * client sends and gets back. A routed request goes through the wrapper made by Handle: RunScript
 * records it and may answer from the test's script, otherwise the route's handler answers from the
 * items, projects, tickets and tokens held in memory. Server threads and the test share that state
 * under mutex_, and changed_ wakes whoever waits for a request, a release or the end.
 * SilentCloudPort is a separate listener that lets clients connect and then says nothing.
 */
#include "tests/cloud/fake_cloud_server.h"

#include "cloud/parse_result.h"
#include "platform/text_codec.h"
#include "tests/support/test_certificate.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <memory>
#include <csignal>
#include <stdexcept>

namespace ondrava::test {
namespace {

constexpr char kJson[] = "application/json";

// Whether the request this server thread works on was recorded by an endpoint.
thread_local bool recordedByEndpoint = false;
// One fixed time for envelopes and uploaded items, so that answers do not vary from run to run.
constexpr char kTime[] = "2026-12-13 12:00:00";

// The server's envelope: "type" follows the code, "message" is UTF-8, `resultJson` goes in as it is.
std::string Envelope(int code, const std::string& messageUtf8, const std::string& resultJson) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("code");
    writer.Int(code);
    writer.Key("type");
    writer.String(code == 200 ? "success" : "error");
    writer.Key("message");
    writer.String(messageUtf8.data(), static_cast<rapidjson::SizeType>(messageUtf8.size()));
    writer.Key("result");
    // RawValue copies the text unchecked, so resultJson must be one complete JSON value, such as
    // true, null or [1,2]. The type argument does not limit it to objects.
    writer.RawValue(resultJson.data(), resultJson.size(), rapidjson::kObjectType);
    writer.Key("extras");
    writer.Null();
    writer.Key("time");
    writer.String(kTime);
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string JsonString(const std::string& utf8) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.String(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()));
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The text is longer than the opening bracket once a model is in it, which is when a comma is due.
// No models give [].
template <typename Model>
std::string JsonArray(const std::vector<Model>& models) {
    std::string json = "[";
    for (const Model& model : models) {
        if (json.size() > 1) json += ',';
        json += model.toJson();
    }
    return json + "]";
}

// The HTTP status is 200 even for a refusal; the refusal travels as the envelope's code. A code of
// 400 here thus reaches the client as a successful HTTP exchange of type "error".
void Answer(httplib::Response& response, int code, const std::string& messageUtf8, const std::string& resultJson) {
    response.status = 200;
    response.set_content(Envelope(code, messageUtf8, resultJson), kJson);
}

// The whole text must be a number that fits: "12" is read, "12x" fails because reading stops
// before the end. The routes allow digits of any length, so a number too large for 64 bits also
// ends here as false, with id left as it was.
bool ParseId(const std::string& text, std::int64_t& id) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

// A missing header and an empty one both give an empty string; HasHeader tells them apart.
std::string RecordedRequest::Header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

bool RecordedRequest::HasHeader(const std::string& name) const { return headers.find(name) != headers.end(); }

// Returns only when the server is accepting, so a test may connect at once. Ignoring SIGPIPE
// applies to the whole process and is not undone by the destructor.
FakeCloudServer::FakeCloudServer(ServerCertificate certificate) {
    std::signal(SIGPIPE, SIG_IGN); // a client that hangs up must not end the test
    TestCertificate authority = MakeTestAuthority(folder_.Path(), "authority");
    authorityFile_ = authority.certificateFile;
    TestCertificate serverCertificate;
    switch (certificate) {
    case ServerCertificate::trusted:
        serverCertificate = MakeSignedCertificate(folder_.Path(), "server", authority, "DNS:localhost,IP:127.0.0.1");
        break;
    case ServerCertificate::otherAuthority:
        // Signed by a second authority, while authorityFile_ still names the first, so a client
        // that checks against ClientConfig's file cannot build the chain.
        serverCertificate = MakeSignedCertificate(folder_.Path(), "server", MakeTestAuthority(folder_.Path(), "stranger"),
                                                  "DNS:localhost,IP:127.0.0.1");
        break;
    case ServerCertificate::withoutLocalhost:
        // The chain is good but only the address is named, while ClientConfig connects to
        // "localhost", so just the host name check fails.
        serverCertificate = MakeSignedCertificate(folder_.Path(), "server", authority, "IP:127.0.0.1");
        break;
    }
    server_ = std::make_unique<httplib::SSLServer>(serverCertificate.certificateFile.c_str(),
                                                   serverCertificate.keyFile.c_str());
    if (!server_->is_valid()) throw std::runtime_error("cannot make the cloud test server");
    // One request per connection: the next request has to connect and shake hands anew.
    server_->set_keep_alive_max_count(1);
    Route();
    // The system picks a free port, so servers in parallel tests do not collide. Routes are in
    // place before this, and port_ is set before anyone can ask for ClientConfig.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
    // listen_after_bind blocks until stop, hence its own thread. The wait after it matters for the
    // destructor too, since a stop before the server runs would not end the loop.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The order counts: handlers held in a delay or stall are woken first, since the join waits for
// handlers under way. Without the wake-up a stalled request could hold it for up to a minute.
FakeCloudServer::~FakeCloudServer() {
    {
        // Set under the lock, so that a waiter that has just tested its condition cannot miss the
        // notification.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

CloudConfig FakeCloudServer::ClientConfig() const {
    CloudConfig config;
    config.host = "localhost";
    config.port = port_;
    config.caFile = authorityFile_;
    return config;
}

void FakeCloudServer::AddDataType(const UserDataType& type) {
    std::lock_guard lock(mutex_);
    types_.push_back(type);
}

void FakeCloudServer::AddProject(const UserDataPorject& project) {
    std::lock_guard lock(mutex_);
    projects_.push_back(project);
}

// A positive id is kept, otherwise the next free one is given. With nextId_ at 5, id 0 is stored
// as 5 and moves it to 6, id 9 moves it to 10, and id 3 leaves it at 5. A positive id already
// present is not refused.
std::int64_t FakeCloudServer::AddItem(const UserDataOut& item) {
    std::lock_guard lock(mutex_);
    UserDataOut stored = item;
    if (stored.id <= 0) stored.id = nextId_;
    nextId_ = std::max(nextId_, stored.id + 1);
    items_.push_back(stored);
    return stored.id;
}

std::vector<UserDataOut> FakeCloudServer::Items() const {
    std::lock_guard lock(mutex_);
    return items_;
}

// Does the phone's part without a request: an unknown ticket is registered too, and confirming
// again replaces the earlier account and token. The token becomes valid only when the client
// fetches its login through loginUser.
std::string FakeCloudServer::ConfirmTicket(const std::string& ticket, const std::string& account,
                                           const std::string& token) {
    std::lock_guard lock(mutex_);
    std::string given = token.empty() ? "token-" + std::to_string(nextToken_++) : token;
    if (std::find(tickets_.begin(), tickets_.end(), ticket) == tickets_.end()) tickets_.push_back(ticket);
    confirmed_[ticket] = {account, given};
    return given;
}

void FakeCloudServer::AddToken(const std::string& token) {
    std::lock_guard lock(mutex_);
    tokens_.push_back(token);
}

bool FakeCloudServer::IsTokenValid(const std::string& token) const {
    std::lock_guard lock(mutex_);
    return std::find(tokens_.begin(), tokens_.end(), token) != tokens_.end();
}

void FakeCloudServer::Script(CloudEndpoint endpoint, const EndpointScript& script) {
    std::lock_guard lock(mutex_);
    scripts_[endpoint] = script;
    // released_ is shared by all endpoints, so a new stall arms every stall script again. After
    // ReleaseStalled, stall scripts no longer hold requests until a stall is scripted anew.
    if (script.stall) released_ = false;
}

// A request already being played keeps its own copy of the script and is not affected.
void FakeCloudServer::ClearScript(CloudEndpoint endpoint) {
    std::lock_guard lock(mutex_);
    scripts_.erase(endpoint);
}

void FakeCloudServer::ReleaseStalled() {
    {
        std::lock_guard lock(mutex_);
        released_ = true;
    }
    changed_.notify_all();
}

std::vector<RecordedRequest> FakeCloudServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<RecordedRequest> FakeCloudServer::Requests(CloudEndpoint endpoint) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedRequest> found;
    for (const RecordedRequest& request : requests_)
        if (request.endpoint == endpoint) found.push_back(request);
    return found;
}

void FakeCloudServer::ClearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

// Counts everything recorded since the last ClearRequests, unmatched requests included, and
// returns at once if enough are there. A request counts when it is recorded, which may be well
// before its answer; false means the time ran out.
bool FakeCloudServer::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

// The caller must hold mutex_, as the handlers do; tokens_ is read here without a lock. A bare
// "Bearer" lacks the blank of the prefix and is refused, as is an empty token.
bool FakeCloudServer::Authorised(const httplib::Request& request) const {
    std::string value = request.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    if (value.compare(0, prefix.size(), prefix) != 0) return false;
    std::string token = value.substr(prefix.size());
    return !token.empty() && std::find(tokens_.begin(), tokens_.end(), token) != tokens_.end();
}

// Records the request, then plays the endpoint's script; true when the script gave the answer.
bool FakeCloudServer::RunScript(CloudEndpoint endpoint, const httplib::Request& request,
                                httplib::Response& response) {
    // Copied out of the map, so that the answer can be built without the lock while the test
    // changes the scripts.
    EndpointScript script;
    {
        std::unique_lock lock(mutex_);
        // Recorded before any waiting, so a test can see that a request has arrived while its
        // answer is still held back.
        requests_.push_back({endpoint, request.method, request.path, request.headers, request.body});
        // Keeps the error handler from recording the same request again when the answer has an
        // error status.
        recordedByEndpoint = true;
        changed_.notify_all();
        auto found = scripts_.find(endpoint);
        if (found == scripts_.end()) return false;
        script = found->second;
        // Both waits give up mutex_ while they sleep, so other requests and the test go on
        // meanwhile.
        if (script.delay.count() > 0) changed_.wait_for(lock, script.delay, [this] { return stopping_; });
        // Never longer than a minute, so that a forgotten release cannot hang a test.
        if (script.stall)
            changed_.wait_for(lock, std::chrono::minutes(1), [this] { return released_ || stopping_; });
    }
    // Announces 1000 bytes and then fails the body, so the client sees the headers and a
    // connection that breaks off. The checks from here on run in order of precedence: drop, bare
    // status, raw body, envelope.
    if (script.dropConnection) {
        response.status = 200;
        response.set_content_provider(
            1000, kJson, [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        return true;
    }
    if (script.httpStatus != 0) {
        response.status = script.httpStatus;
        return true;
    }
    if (script.body && script.chunked) {
        response.status = 200;
        // The provider runs after this function has returned, so the body is shared with it and
        // not held on this stack.
        auto body = std::make_shared<const std::string>(*script.body);
        response.set_chunked_content_provider(
            kJson, [this, body, script](std::size_t offset, httplib::DataSink& sink) {
                // The first piece goes at once and each later call waits first. A body of 10 bytes
                // with pieces of 4 is sent as 4, 4 and 2, and a fourth call at offset 10 ends it.
                // The lock covers only the wait, not the write; returning false on shutdown breaks
                // off the answer.
                if (offset > 0 && script.pieceInterval.count() > 0) {
                    std::unique_lock lock(mutex_);
                    if (changed_.wait_for(lock, script.pieceInterval, [this] { return stopping_; })) return false;
                }
                if (offset >= body->size()) {
                    sink.done();
                    return true;
                }
                return sink.write(body->data() + offset, std::min(script.pieceSize, body->size() - offset));
            });
        return true;
    }
    // Sent as given, without an envelope, so a test can also send text that is no valid answer.
    if (script.body) {
        response.status = 200;
        response.set_content(*script.body, kJson);
        return true;
    }
    if (script.envelopeCode) {
        Answer(response, *script.envelopeCode, script.envelopeMessage, script.resultJson);
        return true;
    }
    // A script with only a delay or a stall ends here, so the usual handler still gives the
    // answer, just later.
    return false;
}

template <typename Handler>
void FakeCloudServer::Handle(CloudEndpoint endpoint, const char* method, const std::string& pattern,
                             Handler handler) {
    auto wrapped = [this, endpoint, handler](const httplib::Request& request, httplib::Response& response) {
        // Must run before the lock below, because RunScript takes mutex_ itself. Holding the lock
        // for the handler makes each request's change to the state one step.
        if (RunScript(endpoint, request, response)) return;
        std::lock_guard lock(mutex_);
        handler(request, response);
    };
    // Any word other than these three is registered as DELETE.
    std::string verb = method;
    if (verb == "GET") server_->Get(pattern, wrapped);
    else if (verb == "POST") server_->Post(pattern, wrapped);
    else if (verb == "PUT") server_->Put(pattern, wrapped);
    else server_->Delete(pattern, wrapped);
}

// The handlers run with mutex_ held.
void FakeCloudServer::Route() {
    using Request = httplib::Request;
    using Response = httplib::Response;
    // Server threads serve many requests, so the flag left by the previous one is cleared before
    // routing. Unhandled lets the routing go on.
    server_->set_pre_routing_handler([](const Request&, Response&) {
        recordedByEndpoint = false;
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // Called for error statuses, which includes a path no route matches. Recording it as unmatched
    // lets a test notice a call to a wrong address; a 401 or a scripted 503 was recorded already
    // and is skipped.
    server_->set_error_handler(httplib::Server::Handler([this](const Request& request, Response&) {
        if (recordedByEndpoint) return;
        std::lock_guard lock(mutex_);
        requests_.push_back({CloudEndpoint::unmatched, request.method, request.path, request.headers, request.body});
        changed_.notify_all();
    }));

    Handle(CloudEndpoint::logout, "POST", "/api/sysAuth/logout", [this](const Request& request, Response& response) {
        std::string value = request.get_header_value("Authorization");
        // Seven is the length of "Bearer " with its blank. Without a token nothing is removed, and
        // the answer is a success all the same.
        if (value.size() > 7) {
            std::string token = value.substr(7);
            tokens_.erase(std::remove(tokens_.begin(), tokens_.end(), token), tokens_.end());
            // The confirmation goes with the token, but the ticket stays known, so asking for its
            // login again gives "not confirmed yet" and not an invalid ticket.
            for (auto it = confirmed_.begin(); it != confirmed_.end();)
                it = it->second.second == token ? confirmed_.erase(it) : std::next(it);
        }
        Answer(response, 200, "", "true");
    });

    // The last part of the path is matched but not used; each call hands out a new ticket.
    Handle(CloudEndpoint::loginTicket, "POST", R"(/api/pcLogin/pcLoginData/([^/]*))",
           [this](const Request&, Response& response) {
               std::string ticket = "ticket-" + std::to_string(nextTicket_++);
               tickets_.push_back(ticket);
               Answer(response, 200, "", JsonString(ticket));
           });

    Handle(CloudEndpoint::confirmLogin, "PUT", R"(/api/pcLogin/pcLoginData/([^/]*)/([^/]*))",
           [this](const Request& request, Response& response) {
               std::string ticket = request.matches[1];
               if (std::find(tickets_.begin(), tickets_.end(), ticket) == tickets_.end()) {
                   Answer(response, 400, "登录标识无效", "false");
                   return;
               }
               // The first path part is the ticket, the second the account. The new token is not
               // valid yet: loginUser adds it to tokens_.
               confirmed_[ticket] = {request.matches[2], "token-" + std::to_string(nextToken_++)};
               Answer(response, 200, "", "true");
           });

    // Made to be polled: an unknown ticket gives code 400, a known but unconfirmed one gives 200
    // with null, and a confirmed one gives the login.
    Handle(CloudEndpoint::loginUser, "GET", R"(/api/pcLogin/pcLoginUser/([^/]*))",
           [this](const Request& request, Response& response) {
               std::string ticket = request.matches[1];
               auto confirmed = confirmed_.find(ticket);
               if (confirmed == confirmed_.end()) {
                   if (std::find(tickets_.begin(), tickets_.end(), ticket) == tickets_.end())
                       Answer(response, 400, "登录标识无效", "null");
                   else
                       Answer(response, 200, "", "null"); // not confirmed yet
                   return;
               }
               LoginOutput login;
               login.userId = 7;
               login.accessToken = confirmed->second.second;
               login.refreshToken = "refresh-" + login.accessToken;
               login.userAccount = confirmed->second.first;
               login.accountType = 1;
               login.loginDay = "2026-12-13";
               // Polling a confirmed ticket again returns the same token, so it is added only
               // once.
               if (std::find(tokens_.begin(), tokens_.end(), login.accessToken) == tokens_.end())
                   tokens_.push_back(login.accessToken);
               Answer(response, 200, "", login.toJson());
           });

    Handle(CloudEndpoint::dataTypes, "GET", "/api/userData/dataTypes",
           [this](const Request& request, Response& response) {
               if (!Authorised(request)) {
                   // A bare HTTP 401 without an envelope, unlike refusals made with Answer. The
                   // other data routes do the same.
                   response.status = 401;
                   return;
               }
               Answer(response, 200, "", JsonArray(types_));
           });

    Handle(CloudEndpoint::deleteItem, "DELETE", R"(/api/userData/userData/(-?[0-9]+))",
           [this](const Request& request, Response& response) {
               if (!Authorised(request)) {
                   response.status = 401;
                   return;
               }
               std::int64_t id = 0;
               // Starts as "not found", so an id that does not parse takes the same way as one
               // that is not there.
               auto found = items_.end();
               if (ParseId(request.matches[1], id))
                   found = std::find_if(items_.begin(), items_.end(), [id](const UserDataOut& item) { return item.id == id; });
               if (found == items_.end()) {
                   // Deleting what is not there is no error here: the code is 200 and only the
                   // result is false. The itemData route answers 400 in that case.
                   Answer(response, 200, "", "false");
                   return;
               }
               items_.erase(found);
               Answer(response, 200, "", "true");
           });

    Handle(CloudEndpoint::uploadItem, "POST", "/api/userData/userData", [this](const Request& request, Response& response) {
        if (!Authorised(request)) {
            response.status = 401;
            return;
        }
        UserDataOut item;
        if (fromJsonString(item, request.body) != JsonBodyRead::kRead) {
            Answer(response, 400, "数据格式错误", "0");
            return;
        }
        // The id and time sent by the client are overwritten, so uploading the same item twice
        // stores two items.
        item.id = nextId_++;
        item.updateTime = kTime;
        items_.push_back(item);
        bool known = std::any_of(projects_.begin(), projects_.end(),
                                 [&](const UserDataPorject& project) { return project.id == item.projectId; });
        // The first item of an unknown project creates it. A known project keeps its name, even if
        // the item carries another.
        if (!known) {
            UserDataPorject project;
            project.id = item.projectId;
            project.projectName = item.projectName;
            projects_.push_back(project);
        }
        Answer(response, 200, "", std::to_string(item.id));
    });

    Handle(CloudEndpoint::projectItems, "GET", R"(/api/userData/userDatas/(-?[0-9]+))",
           [this](const Request& request, Response& response) {
               if (!Authorised(request)) {
                   response.status = 401;
                   return;
               }
               // An unknown project, or an id too large to parse, gives an empty list and not an
               // error.
               std::int64_t projectId = 0;
               std::vector<UserDataOut> listed;
               if (ParseId(request.matches[1], projectId))
                   for (const UserDataOut& item : items_)
                       if (item.projectId == projectId) {
                           // The data is cleared on this copy; the stored item keeps it for
                           // itemData.
                           listed.push_back(item);
                           listed.back().data.clear(); // the list names items; their data comes one by one
                       }
               Answer(response, 200, "", JsonArray(listed));
           });

    Handle(CloudEndpoint::itemData, "GET", R"(/api/userData/userData/(-?[0-9]+))",
           [this](const Request& request, Response& response) {
               if (!Authorised(request)) {
                   response.status = 401;
                   return;
               }
               std::int64_t id = 0;
               auto found = items_.end();
               if (ParseId(request.matches[1], id))
                   found = std::find_if(items_.begin(), items_.end(), [id](const UserDataOut& item) { return item.id == id; });
               if (found == items_.end()) {
                   Answer(response, 400, "数据不存在", "null");
                   return;
               }
               // The stored data is GBK and JSON text must be UTF-8, so it is converted before it
               // is quoted.
               Answer(response, 200, "", JsonString(GbkToUtf8(found->data)));
           });

    // Lists projects added by the test and those made by uploads. Deleting a project's last item
    // does not remove it from here.
    Handle(CloudEndpoint::dataProjects, "GET", "/api/userData/dataProjects",
           [this](const Request& request, Response& response) {
               if (!Authorised(request)) {
                   response.status = 401;
                   return;
               }
               Answer(response, 200, "", JsonArray(projects_));
           });
}

// Nothing ever calls accept: the system completes the TCP connection for a listening socket by
// itself, so a client gets connected and then waits for a TLS answer that does not come.
SilentCloudPort::SilentCloudPort() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port in the address is zero, so bind takes any free one and getsockname then writes the
    // chosen port back into the address. The calls run left to right and stop at the first
    // failure.
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(socket_, 16) != 0 || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("cannot open a silent loopback port");
    port_ = ntohs(address.sin_port);
}

SilentCloudPort::~SilentCloudPort() {
    if (socket_ >= 0) ::close(socket_);
}

// This port has no certificate of its own, so the caller supplies an authority file for the client
// to load.
CloudConfig SilentCloudPort::ClientConfig(const std::string& authorityFile) const {
    CloudConfig config;
    config.host = "localhost";
    config.port = port_;
    config.caFile = authorityFile;
    return config;
}

} // namespace ondrava::test
