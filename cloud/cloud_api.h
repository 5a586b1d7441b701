#pragma once
// The ten endpoints of the cloud server, one method each, on a client (cloud/cloud_client.h).
//
//   method                         request                                         envelope result
//   ApiSysAuthLogoutPost           POST   /api/sysAuth/logout                      true on code 200
//   ApiPcLoginPcLoginDataPost      POST   /api/pcLogin/pcLoginData/<clientId>      the login ticket
//   ApiPcLoginPcLoginDataPut       PUT    /api/pcLogin/pcLoginData/<sign>/<account> code == 200
//   ApiPcLoginPcLoginUserIdGet     GET    /api/pcLogin/pcLoginUser/<ticket>        the login
//   ApiUserDataDataTypesGet        GET    /api/userData/dataTypes                  the item types
//   ApiUserDataUserDataIdDelete    DELETE /api/userData/userData/<id>              as the server said
//   ApiUserDataUserDataPost        POST   /api/userData/userData  (the item)       the new item's id
//   ApiUserDataUserDatasIdGet      GET    /api/userData/userDatas/<projectId>      the project's items
//   ApiUserDataUserDataIdGet       GET    /api/userData/userData/<id>              the item's data, to a file
//   ApiUserDataDataProjectsGet     GET    /api/userData/dataProjects               the projects
//
// Path segments are joined as they are (the server's texts are opaque, not escaped); ids are written
// in decimal. Every POST, PUT and DELETE sends "application/json", with a body of length 0 but for
// the upload, which sends the item's JSON. Each method returns the envelope that parseResult made of
// the answer; success is code 200 alone. The item's data is a file download: it is never held in
// memory but decoded into a file as it is read (cloud/item_data_file.h).
//
// The session follows the answers: a logout answered with code 200 ends it; a login-user query
// answered with code 200 makes its login (even one without a token) the session. Both hold
// sessionUpdateMutex() from the request to the session update, so the session ends as the last
// request sent left it.

#include "cloud/api_models.h"
#include "cloud/restful_result.h"

#include <cstdint>
#include <string>

namespace ondrava {

class CloudClient;
class ItemDataFile;

class CloudApi {
public:
    explicit CloudApi(CloudClient& client) : client_(&client) {}

    BoolResult ApiSysAuthLogoutPost();
    TextResult ApiPcLoginPcLoginDataPost(const std::string& clientId);
    BoolResult ApiPcLoginPcLoginDataPut(const std::string& loginSign, const std::string& account);
    LoginResult ApiPcLoginPcLoginUserIdGet(const std::string& ticket);
    DataTypesResult ApiUserDataDataTypesGet();
    // An id of 0 sends nothing and throws ApiException (code 400).
    BoolResult ApiUserDataUserDataIdDelete(std::int64_t id);
    IdResult ApiUserDataUserDataPost(const UserDataOut& item);
    UserDatasResult ApiUserDataUserDatasIdGet(std::int64_t projectId);
    // The envelope without its result; the data went to `file`, which has yet to be committed. When
    // no spool can be made beside the file, nothing is sent (`file` says so).
    TextResult ApiUserDataUserDataIdGet(std::int64_t id, ItemDataFile& file);
    ProjectsResult ApiUserDataDataProjectsGet();

private:
    CloudClient* client_;
};

} // namespace ondrava
