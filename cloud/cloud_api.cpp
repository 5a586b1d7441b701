/*
 * Turns calls on the cloud API into HTTP requests on the client and their answers into typed
 * envelopes. Most methods build a path, send it and let Parsed fill the envelope; the item
 * download instead streams its answer into a file and has it parsed from there. Logout and the
 * login-user query also replace the process-wide session, and hold one mutex from before the
 * request until that is done.
 */
#include "cloud/cloud_api.h"

#include "cloud/cloud_client.h"
#include "cloud/item_data_file.h"
#include "cloud/parse_result.h"

#include <mutex>

namespace ondrava {
namespace {

constexpr char kLogoutPath[] = "/api/sysAuth/logout";
constexpr char kPcLoginDataPath[] = "/api/pcLogin/pcLoginData";
// Ends in a slash because the ticket is appended directly; the other paths have none and get it
// where a segment is joined.
constexpr char kPcLoginUserPath[] = "/api/pcLogin/pcLoginUser/";
constexpr char kDataTypesPath[] = "/api/userData/dataTypes";
constexpr char kUserDataPath[] = "/api/userData/userData";
constexpr char kUserDatasPath[] = "/api/userData/userDatas";
constexpr char kDataProjectsPath[] = "/api/userData/dataProjects";

// The envelope type has to be named by the caller, since it cannot be deduced from the answer.
template <typename Envelope>
Envelope Parsed(const httplib::Result& answer) {
    Envelope out;
    parseResult(out, answer);
    return out;
}

// WithId(kUserDatasPath, 42) gives "/api/userData/userDatas/42". Zero and negative ids are
// formatted like others.
std::string WithId(const char* path, std::int64_t id) {
    return std::string(path) + "/" + std::to_string(id);
}

} // namespace

BoolResult CloudApi::ApiSysAuthLogoutPost() {
    // Taken before the client's own request lock, and in the same order in the login-user query.
    // Without it, a query answered before this logout could store its login after the logout had
    // cleared the session.
    std::lock_guard order(sessionUpdateMutex());
    auto out = Parsed<BoolResult>(client_->Post(kLogoutPath, std::string()));
    if (out.code == 200) {
        // Cleared only after the answer, as the logout request itself carries the token. With
        // another code the session stays as it was.
        setLoginSession(LoginOutput());
        out.result = true;
    }
    return out;
}

TextResult CloudApi::ApiPcLoginPcLoginDataPost(const std::string& clientId) {
    return Parsed<TextResult>(client_->Post(std::string(kPcLoginDataPath) + "/" + clientId, std::string()));
}

BoolResult CloudApi::ApiPcLoginPcLoginDataPut(const std::string& loginSign, const std::string& account) {
    auto out = Parsed<BoolResult>(
        client_->Put(std::string(kPcLoginDataPath) + "/" + loginSign + "/" + account, std::string()));
    // The server's own result does not count here: the confirmation holds when the call succeeded.
    out.result = out.code == 200;
    return out;
}

LoginResult CloudApi::ApiPcLoginPcLoginUserIdGet(const std::string& ticket) {
    std::lock_guard order(sessionUpdateMutex());
    auto out = Parsed<LoginResult>(client_->Get(kPcLoginUserPath + ticket));
    // A ticket not yet confirmed is answered with an empty login, which ends any session too.
    if (out.code == 200) setLoginSession(out.result);
    return out;
}

DataTypesResult CloudApi::ApiUserDataDataTypesGet() {
    return Parsed<DataTypesResult>(client_->Get(kDataTypesPath));
}

BoolResult CloudApi::ApiUserDataUserDataIdDelete(std::int64_t id) {
    // Checked before anything is sent, so the caller gets an exception here and not an envelope.
    if (id == 0)
        throw ApiException("Missing required parameter 'id' when calling ApiUserDataUserDataIdDelete", 400);
    return Parsed<BoolResult>(client_->Delete(WithId(kUserDataPath, id), std::string()));
}

IdResult CloudApi::ApiUserDataUserDataPost(const UserDataOut& item) {
    // The item's JSON is UTF-8 already (its texts are converted one by one as it is written).
    return Parsed<IdResult>(client_->Post(kUserDataPath, item.toJson()));
}

UserDatasResult CloudApi::ApiUserDataUserDatasIdGet(std::int64_t projectId) {
    return Parsed<UserDatasResult>(client_->Get(WithId(kUserDatasPath, projectId)));
}

TextResult CloudApi::ApiUserDataUserDataIdGet(std::int64_t id, ItemDataFile& file) {
    TextResult out;
    // Starts as a failed connection, so that when the spool cannot be opened the parser below is
    // given a result without a response.
    httplib::Result answer(nullptr, httplib::Error::Connection);
    if (file.OpenSpool()) {
        // Capturing `file` by reference is fine because Download returns only once the exchange is
        // over. A false from Spool ends the transfer.
        answer = client_->Download(WithId(kUserDataPath, id),
                                   [&file](const char* data, std::size_t size) { return file.Spool(data, size); });
    }
    parseItemDataAnswer(out, answer, file);
    return out;
}

ProjectsResult CloudApi::ApiUserDataDataProjectsGet() {
    return Parsed<ProjectsResult>(client_->Get(kDataProjectsPath));
}

} // namespace ondrava
