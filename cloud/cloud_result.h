#pragma once
// What a cloud call hands back: one code and one value.
//
// A call started with a receiver calls it exactly once, on the call's own thread, when the call ends
// (a call without a receiver reports nothing). The receiver must not wait for a window: a dialog
// wraps it into a queued call to an object that dies with the dialog, so that a dialog closed during
// the call simply drops the result (platform/ui/queued_status_sink.h):
//
//     std::shared_ptr<QueuedCallGate> gate = QueuedCallGate::Open(dialog);
//     CloudReceiver receiver = [gate, dialog](CloudResult result) {
//         gate->Post([dialog, result = std::move(result)]() mutable { dialog->OnCloudResult(std::move(result)); });
//     };
//
//   code                        value
//   kCloudFailed (-1)           std::string: the envelope's message (GBK): the connection text, an
//                               HTTP reason phrase, the server's own message or "Json 解析错误1"
//   kCloudLoggedOut (0)         std::int64_t 1 (the session is ended)
//   kCloudLoginTicket (2)       std::string: the ticket
//   kCloudLoginUser (3)         LoginOutput (the session holds it now, empty or not)
//   kCloudLoginConfirmed (4)    std::int64_t 1
//   kCloudDataTypes (10)        std::vector<UserDataType>
//   kCloudUserDatas (11)        std::vector<UserDataOut>, possibly empty
//   kCloudUserDataChanged (12)  std::int64_t: upload: the item's length when the server gave it an id
//                               above 0, else 0; delete: -1 when the server said true, else 0
//   kCloudUserData (13)         std::shared_ptr<ItemDataFile>: the item's data, decoded beside its
//                               file; the receiver commits it (a result dropped removes it)
//   kCloudDataProjects (14)     std::vector<UserDataPorject>, possibly empty

#include "cloud/api_models.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace ondrava {

class ItemDataFile;

// Code 1 is not used.
enum CloudResultCode : int {
    kCloudFailed = -1,
    kCloudLoggedOut = 0,
    kCloudLoginTicket = 2,
    kCloudLoginUser = 3,
    kCloudLoginConfirmed = 4,
    kCloudDataTypes = 10,
    kCloudUserDatas = 11,
    kCloudUserDataChanged = 12,
    kCloudUserData = 13,
    kCloudDataProjects = 14,
};

struct CloudResult {
    using Value = std::variant<std::int64_t, std::string, LoginOutput, std::vector<UserDataType>,
                               std::vector<UserDataOut>, std::vector<UserDataPorject>, std::shared_ptr<ItemDataFile>>;

    CloudResultCode code = kCloudFailed;
    Value value; // the alternative the code names (table above)

    // The value as the code's type; std::bad_variant_access for a code of another type.
    std::int64_t Number() const { return std::get<std::int64_t>(value); }
    const std::string& Text() const { return std::get<std::string>(value); }
    std::string& Text() { return std::get<std::string>(value); }
    const LoginOutput& Login() const { return std::get<LoginOutput>(value); }
    const std::vector<UserDataType>& DataTypes() const { return std::get<std::vector<UserDataType>>(value); }
    const std::vector<UserDataOut>& UserDatas() const { return std::get<std::vector<UserDataOut>>(value); }
    std::vector<UserDataOut>& UserDatas() { return std::get<std::vector<UserDataOut>>(value); }
    const std::vector<UserDataPorject>& Projects() const { return std::get<std::vector<UserDataPorject>>(value); }
    ItemDataFile& DataFile() const { return *std::get<std::shared_ptr<ItemDataFile>>(value); }
};

// Takes the result of one call (by value: the receiver owns it).
using CloudReceiver = std::function<void(CloudResult)>;

} // namespace ondrava
