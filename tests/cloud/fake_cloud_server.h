#pragma once
// A cloud server for tests on the loopback interface: HTTPS with a certificate for "localhost" and
// 127.0.0.1 signed by an authority made at test time, the ten endpoints of the cloud API with their
// envelopes over types, projects, items, tickets and tokens held in memory. Data endpoints answer 401
// without a valid token. Every request is recorded; each endpoint can be scripted to fail, to answer
// late or never, to send any body (at once or trickling), or to drop the connection. SilentCloudPort accepts connections
// and never answers.

#include "cloud/api_models.h"
#include "cloud/cloud_config.h"
#include "tests/support/temp_folder.h"

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ondrava::test {

enum class CloudEndpoint {
    logout,       // POST   /api/sysAuth/logout
    loginTicket,  // POST   /api/pcLogin/pcLoginData/{clientId}
    confirmLogin, // PUT    /api/pcLogin/pcLoginData/{loginSign}/{account}
    loginUser,    // GET    /api/pcLogin/pcLoginUser/{ticket}
    dataTypes,    // GET    /api/userData/dataTypes
    deleteItem,   // DELETE /api/userData/userData/{id}
    uploadItem,   // POST   /api/userData/userData
    projectItems, // GET    /api/userData/userDatas/{projectId}
    itemData,     // GET    /api/userData/userData/{id}
    dataProjects, // GET    /api/userData/dataProjects
    unmatched,    // any other method or path (answered 404)
};

struct RecordedRequest {
    CloudEndpoint endpoint;
    std::string method;
    std::string path;
    httplib::Headers headers;
    std::string body;

    std::string Header(const std::string& name) const; // empty when absent
    bool HasHeader(const std::string& name) const;
};

// How an endpoint answers until its script is cleared; the steps apply in this order. A scripted
// answer (status, body, envelope, drop) leaves the server's data alone.
struct EndpointScript {
    std::chrono::milliseconds delay{0};
    bool stall = false;                   // wait for ReleaseStalled() (or the server's end)
    bool dropConnection = false;          // close the connection before a whole answer
    int httpStatus = 0;                   // non-zero: this status with an empty body
    std::optional<std::string> body;      // sent as it is with status 200 ...
    bool chunked = false;                 // ... announcing no length, in pieces of `pieceSize` ...
    std::size_t pieceSize = 1 << 16;
    std::chrono::milliseconds pieceInterval{0}; // ... with this pause before each piece but the first
    std::optional<int> envelopeCode;      // an envelope with this code ...
    std::string envelopeMessage;          // ... this message (UTF-8) ...
    std::string resultJson = "null";      // ... and this JSON as its result
};

enum class ServerCertificate {
    trusted,          // signed by the test authority, for localhost and 127.0.0.1
    otherAuthority,   // for localhost, signed by an authority nobody trusts
    withoutLocalhost, // signed by the test authority, for 127.0.0.1 only
};

class FakeCloudServer {
public:
    explicit FakeCloudServer(ServerCertificate certificate = ServerCertificate::trusted);
    ~FakeCloudServer(); // releases stalled answers, stops and joins
    FakeCloudServer(const FakeCloudServer&) = delete;
    FakeCloudServer& operator=(const FakeCloudServer&) = delete;

    int Port() const { return port_; }
    // The test authority's certificate (PEM), the only one a client of ClientConfig() trusts.
    const std::string& AuthorityFile() const { return authorityFile_; }
    // Host "localhost", this port, the test authority, the usual time-outs.
    CloudConfig ClientConfig() const;

    // Data (texts GBK, as the program holds them).
    void AddDataType(const UserDataType& type);
    void AddProject(const UserDataPorject& project);
    // Stores the item (its id when above 0, else a new one) and returns its id.
    std::int64_t AddItem(const UserDataOut& item);
    std::vector<UserDataOut> Items() const;
    // The phone's part of the handshake: confirms a ticket for an account (GBK, as the confirm request
    // sends it); the next login-user query of that ticket answers with that account and `token` (a
    // fresh one when empty). Returns the token.
    std::string ConfirmTicket(const std::string& ticket, const std::string& account,
                              const std::string& token = std::string());
    // A token that the data endpoints accept, as after a login.
    void AddToken(const std::string& token);
    bool IsTokenValid(const std::string& token) const;

    void Script(CloudEndpoint endpoint, const EndpointScript& script);
    void ClearScript(CloudEndpoint endpoint);
    void ReleaseStalled();

    std::vector<RecordedRequest> Requests() const;
    std::vector<RecordedRequest> Requests(CloudEndpoint endpoint) const;
    void ClearRequests();
    // Waits until at least `count` requests arrived (counting from the last ClearRequests).
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

private:
    void Route();
    template <typename Handler>
    void Handle(CloudEndpoint endpoint, const char* method, const std::string& pattern, Handler handler);
    bool RunScript(CloudEndpoint endpoint, const httplib::Request& request, httplib::Response& response);
    bool Authorised(const httplib::Request& request) const;

    TempFolder folder_; // the certificates
    std::string authorityFile_;
    std::unique_ptr<httplib::SSLServer> server_;
    int port_ = -1;
    std::thread thread_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool released_ = false;
    bool stopping_ = false;
    std::map<CloudEndpoint, EndpointScript> scripts_;
    std::vector<RecordedRequest> requests_;
    std::vector<UserDataType> types_;
    std::vector<UserDataPorject> projects_;
    std::vector<UserDataOut> items_;
    std::int64_t nextId_ = 1;
    int nextTicket_ = 1;
    int nextToken_ = 1;
    std::map<std::string, std::pair<std::string, std::string>> confirmed_; // ticket -> account, token
    std::vector<std::string> tickets_;
    std::vector<std::string> tokens_;
};

// A loopback port that completes TCP connections and never says a word: a TLS handshake there waits
// until the client's time-out.
class SilentCloudPort {
public:
    SilentCloudPort();
    ~SilentCloudPort();
    SilentCloudPort(const SilentCloudPort&) = delete;
    SilentCloudPort& operator=(const SilentCloudPort&) = delete;

    int Port() const { return port_; }
    // Host "localhost", this port, the given authority file.
    CloudConfig ClientConfig(const std::string& authorityFile = std::string()) const;

private:
    int socket_ = -1;
    int port_ = 0;
};

} // namespace ondrava::test
