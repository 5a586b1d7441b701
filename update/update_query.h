#pragma once
// The update check: fetches "update_pc.txt" from the update server into a file of its own in the
// update work folder, waits for it a short while and tells whether it offers a newer version.
//
// The download runs on a thread of its own. A download that is not done when the wait runs out is
// cancelled and left to end by itself (a stalled server is broken off at once); it is joined, and its
// file removed, by the next check or by StopUpdateDownloads at exit. No check ever reads a late file.

#include "update/update_info.h"

#include <chrono>
#include <filesystem>
#include <string>

namespace ondrava {

struct UpdateQuery {
    int installedVersion = 0;
    // The update server's base address; "myweb/update_pc.txt" is fetched below it. Empty: there is no
    // server to ask and the check answers at once.
    std::string baseAddress;
    std::filesystem::path workFolder;
    std::chrono::milliseconds wait{1000};
    // Where the file of a newer version is kept (the updater's "update_pc.txt"); empty: nowhere.
    std::filesystem::path keepNewerAs;
};

// The base address of the update server: $ONDRAVA_UPDATE_URL when it is set (even to nothing),
// otherwise the address the program was built with (ONDRAVA_UPDATE_BASE_URL, empty by default).
std::string UpdateBaseAddress();

// The address of the update information below a base address ("/" is put between when missing).
std::string UpdateInfoUrl(const std::string& baseAddress);

// What the check learnt. Only an answer of the server may tell the user that no newer version exists.
enum class UpdateAnswer {
    kNewer,    // the server offers a newer version, with a text for the user
    kNoNewer,  // the server answered: its version is not newer (or comes without a text)
    kNotAsked, // no answer: no server, no connection, no answer within the wait, an error status, a
               // broken or unreadable file, a file without a version, or nowhere to keep it
};

struct UpdateCheck {
    UpdateAnswer answer = UpdateAnswer::kNotAsked;
    UPDATE_INFO offer; // the newer version's record (kNewer only)
};

// The information text of a newer version, or an empty text when there is none or the check failed.
// Blocks for at most the wait.
std::string QueryUpdateInfo(const UpdateQuery& query);

// The same check, telling "no newer version" from "could not ask", with the whole record of a newer
// version. The file of a newer version is moved to query.keepNewerAs when that is set; in every other
// case nothing is left there, nor anywhere else.
UpdateCheck QueryUpdateRecord(const UpdateQuery& query);

// Cancels every download a check left running and joins it; at exit, before what they use goes.
void StopUpdateDownloads();

} // namespace ondrava
