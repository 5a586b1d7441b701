/*
 * Each procedure makes one API call and turns the answer's envelope into a single result for the
 * receiver. StartCloudThread moves the argument block to a runtime thread, where the procedure
 * hands Run a lambda; Run supplies a CloudApi on the shared client, and Outcome chooses between
 * the success value and the envelope's message. The lambdas may refer to the procedure's locals
 * because Run calls them before it returns.
 */
#include "cloud/cloud_thread_procs.h"

#include "cloud/cloud_api.h"
#include "cloud/cloud_client.h"
#include "cloud/cloud_runtime.h"
#include "cloud/item_data_file.h"
#include "cloud/parse_result.h"

#include <exception>
#include <utility>

namespace ondrava {
namespace {

CloudResult Failed(std::string message) {
    return {kCloudFailed, std::move(message)};
}

// The outcome of an envelope: `success` of it on code 200, else the failure with its message.
template <typename Envelope, typename Success>
CloudResult Outcome(Envelope&& out, Success success) {
    if (out.code != 200) return Failed(std::move(out.message));
    // `out` is an lvalue here, so the callback can take it by reference and move the result out
    // instead of copying it.
    return success(out);
}

// Makes the call and hands its outcome to the receiver, once. No exception leaves here: an argument
// the endpoint refuses ends as a failure with the endpoint's message, anything else as a failure
// with the mapping message.
template <typename Call>
void Run(CloudThreadArgs& args, Call call) {
    CloudResult outcome;
    try {
        CloudApi api(TheCloudClient());
        outcome = call(api);
    } catch (const ApiException& refused) {
        // Caught ahead of the catch-all, which would replace the endpoint's own message with the
        // mapping one.
        outcome = Failed(refused.what());
    } catch (...) {
        outcome = Failed(JsonErrorMessage());
    }
    if (args.receiver) {
        // The receiver has a try of its own: inside the first one, an exception it threw would be
        // taken for a failed call and reported to it a second time.
        try {
            args.receiver(std::move(outcome));
        } catch (...) {
            // The receiver has had its one value; what it throws is its own.
        }
    }
    // The block is emptied only after the lambda has run, since the lambda reads its text and id
    // by reference.
    FreeCloudThreadArgs(args);
}

CloudResult Flag(CloudResultCode code) {
    return {code, std::int64_t{1}};
}

} // namespace

void FreeCloudThreadArgs(CloudThreadArgs& args) {
    args = CloudThreadArgs();
}

void LogoutThreadProc(CloudThreadArgs args) {
    Run(args, [](CloudApi& api) {
        return Outcome(api.ApiSysAuthLogoutPost(), [](BoolResult&) { return Flag(kCloudLoggedOut); });
    });
}

void LoginTicketThreadProc(CloudThreadArgs args) {
    Run(args, [&args](CloudApi& api) {
        return Outcome(api.ApiPcLoginPcLoginDataPost(args.text), [](TextResult& out) {
            return CloudResult{kCloudLoginTicket, std::move(out.result)};
        });
    });
}

void LoginUserThreadProc(CloudThreadArgs args) {
    Run(args, [&args](CloudApi& api) {
        return Outcome(api.ApiPcLoginPcLoginUserIdGet(args.text), [](LoginResult& out) {
            return CloudResult{kCloudLoginUser, std::move(out.result)};
        });
    });
}

void ConfirmLoginThreadProc(CloudThreadArgs args) {
    auto* login = std::get_if<PcLoginData>(&args.object);
    // Returning before Run means the receiver is not called either.
    if (login == nullptr) return;
    // The texts are moved out first: resetting args.object destroys the PcLoginData that `login`
    // points to.
    std::string loginSign = std::move(login->loginSign);
    std::string account = std::move(login->account);
    args.object = std::monostate();
    Run(args, [&](CloudApi& api) {
        return Outcome(api.ApiPcLoginPcLoginDataPut(loginSign, account),
                       [](BoolResult&) { return Flag(kCloudLoginConfirmed); });
    });
}

void DataTypesThreadProc(CloudThreadArgs args) {
    Run(args, [](CloudApi& api) {
        return Outcome(api.ApiUserDataDataTypesGet(), [](DataTypesResult& out) {
            return CloudResult{kCloudDataTypes, std::move(out.result)};
        });
    });
}

void UserDatasThreadProc(CloudThreadArgs args) {
    Run(args, [&args](CloudApi& api) {
        return Outcome(api.ApiUserDataUserDatasIdGet(args.id), [](UserDatasResult& out) {
            return CloudResult{kCloudUserDatas, std::move(out.result)};
        });
    });
}

void UserDataThreadProc(CloudThreadArgs args) {
    if (args.text.empty()) return;
    Run(args, [&args](CloudApi& api) {
        // Made inside the lambda, so that an exception from the constructor also ends as a
        // reported failure.
        auto file = std::make_shared<ItemDataFile>(args.text);
        TextResult out = api.ApiUserDataUserDataIdGet(args.id, *file);
        // Nothing could be written beside the file: its commit says so.
        if (file->SpoolFailed()) return CloudResult{kCloudUserData, std::move(file)};
        // On a code other than 200 the callback does not run, and the file is let go when this
        // lambda returns.
        return Outcome(std::move(out), [&file](TextResult&) { return CloudResult{kCloudUserData, std::move(file)}; });
    });
}

void UploadUserDataThreadProc(CloudThreadArgs args) {
    auto* given = std::get_if<UserDataOut>(&args.object);
    if (given == nullptr) return;
    // A new item of the given one's contents: the server gives it its id and its time.
    UserDataOut item;
    // `item` lives outside the lambda because its length is needed again once the server has
    // answered.
    item.typeId = given->typeId;
    item.projectId = given->projectId;
    item.projectName = std::move(given->projectName);
    item.name = std::move(given->name);
    item.length = given->length;
    item.description = std::move(given->description);
    item.data = std::move(given->data);
    args.object = std::monostate();
    Run(args, [&item](CloudApi& api) {
        return Outcome(api.ApiUserDataUserDataPost(item), [&item](IdResult& out) {
            // With a length of 120, a returned id of 7 gives 120 and an id of 0 gives 0.
            return CloudResult{kCloudUserDataChanged, std::int64_t{out.result > 0 ? item.length : 0}};
        });
    });
}

void DeleteUserDataThreadProc(CloudThreadArgs args) {
    Run(args, [&args](CloudApi& api) {
        return Outcome(api.ApiUserDataUserDataIdDelete(args.id), [](BoolResult& out) {
            // Uploads and deletes share this result code; -1 marks a delete that succeeded.
            return CloudResult{kCloudUserDataChanged, std::int64_t{out.result ? -1 : 0}};
        });
    });
}

void DataProjectsThreadProc(CloudThreadArgs args) {
    Run(args, [](CloudApi& api) {
        return Outcome(api.ApiUserDataDataProjectsGet(), [](ProjectsResult& out) {
            return CloudResult{kCloudDataProjects, std::move(out.result)};
        });
    });
}

bool StartCloudThread(CloudThreadProc proc, CloudThreadArgs args) {
    if (proc == nullptr) return false;
    // std::function needs a copyable closure, so every member of CloudThreadArgs must stay
    // copyable. The closure is good for one run, as that run moves the block out.
    return TheCloudRuntime().Start([proc, args = std::move(args)]() mutable { proc(std::move(args)); });
}

bool StartConfirmLogin(CloudReceiver receiver, const std::string& loginSign, const std::string& account) {
    if (loginSign.empty() || account.empty()) return false;
    PcLoginData login;
    login.account = account;
    login.loginSign = loginSign;
    // The braces fill the block in declaration order: receiver, object, id, text. Reordering its
    // fields would break this.
    return StartCloudThread(ConfirmLoginThreadProc, {std::move(receiver), std::move(login), 0, std::string()});
}

} // namespace ondrava
