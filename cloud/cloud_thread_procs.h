#pragma once
// The cloud calls as the dialogs start them: each runs one endpoint of CloudApi on a thread of the
// cloud runtime (cloud/cloud_runtime.h) and hands its outcome to the block's receiver
// (cloud/cloud_result.h): the success code of the procedure with its value when the server answered
// with code 200, otherwise kCloudFailed with the envelope's message.
//
//   procedure                 block                         success
//   LogoutThreadProc          -                             kCloudLoggedOut, 1 (session cleared)
//   LoginTicketThreadProc     text = client id              kCloudLoginTicket, the ticket
//   LoginUserThreadProc       text = ticket                 kCloudLoginUser, the login (session set)
//   ConfirmLoginThreadProc    object = PcLoginData          kCloudLoginConfirmed, 1
//   DataTypesThreadProc       -                             kCloudDataTypes, the types
//   UserDatasThreadProc       id = project id               kCloudUserDatas, its items
//   UserDataThreadProc        id = item id, text = path     kCloudUserData, the item's data file
//   UploadUserDataThreadProc  object = UserDataOut          kCloudUserDataChanged, length or 0
//   DeleteUserDataThreadProc  id = item id                  kCloudUserDataChanged, -1 or 0
//   DataProjectsThreadProc    -                             kCloudDataProjects, the projects
//
// A procedure whose block lacks the object it needs (or the item data's path) does nothing. The item
// data is decoded into a file beside the path as it arrives; it takes the path's place when the
// receiver commits it, and when the spool cannot be made there, nothing is sent and the result is
// a file whose commit says it cannot be written. No exception leaves a procedure:
// an argument the endpoint refuses (a delete of id 0) ends as kCloudFailed with the endpoint's
// message and sends nothing, any other exception as kCloudFailed with "Json 解析错误1".
//
// Start one with StartCloudThread(LoginTicketThreadProc, {receiver, {}, 0, clientId}).

#include "cloud/api_models.h"
#include "cloud/cloud_result.h"

#include <cstdint>
#include <string>
#include <variant>

namespace ondrava {

// The arguments of one call, moved into its thread.
struct CloudThreadArgs {
    CloudReceiver receiver;                               // empty: the outcome is dropped
    std::variant<std::monostate, PcLoginData, UserDataOut> object; // taken over by the call
    std::int64_t id = 0;                                  // an item or project id
    std::string text;                                     // a client id, a login ticket or a path
};

// Lets go of everything the block holds (the receiver with what it captured included).
void FreeCloudThreadArgs(CloudThreadArgs& args);

using CloudThreadProc = void (*)(CloudThreadArgs args);

void LogoutThreadProc(CloudThreadArgs args);
void LoginTicketThreadProc(CloudThreadArgs args);
void LoginUserThreadProc(CloudThreadArgs args);
void ConfirmLoginThreadProc(CloudThreadArgs args);
void DataTypesThreadProc(CloudThreadArgs args);
void UserDatasThreadProc(CloudThreadArgs args);
void UserDataThreadProc(CloudThreadArgs args);
void UploadUserDataThreadProc(CloudThreadArgs args);
void DeleteUserDataThreadProc(CloudThreadArgs args);
void DataProjectsThreadProc(CloudThreadArgs args);

// Runs `proc` with `args` on a thread of the shared cloud runtime. False when the runtime refuses
// (the program is closing) or no thread can be had: nothing runs and nothing is reported.
bool StartCloudThread(CloudThreadProc proc, CloudThreadArgs args);

// The program's own confirmation of a login ticket for an account: with both texts non-empty, starts
// ConfirmLoginThreadProc with a PcLoginData of `account`, `loginSign` and an empty login time, and
// returns whether the thread started; with an empty text starts nothing and returns false.
bool StartConfirmLogin(CloudReceiver receiver, const std::string& loginSign, const std::string& account);

} // namespace ondrava
