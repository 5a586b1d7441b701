#pragma once
// The update check as the programs run it, with their settings and folders.

#include "app/update/update_info.h"

#include <QString>

#include <optional>
#include <string_view>

namespace ondrava {

// Reads the installed version ("OndravaVersion" in the settings store both programs share, read like
// C atoi, 0 when missing), records the running program's folder as "OndravaDir" (whole, with its
// separator), and asks the update server (UpdateBaseAddress) through the work folder "update" in the
// data folder. Returns the information text of a newer version, or an empty text. A failed settings
// write shows "错误：无法查询有关的注册表信息" and the check goes on. On the user-interface thread;
// blocks at most one second.
QString QueryUpdateInfo();

// The same check with the whole record of a newer version, whose file stays in the work folder under
// `keptName` for the installer; nothing, and no such file, when no newer version is offered.
std::optional<UPDATE_INFO> QueryUpdateRecord(std::string_view keptName);

} // namespace ondrava
