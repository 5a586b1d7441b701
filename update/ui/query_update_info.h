#pragma once
// The update check as the programs run it, with their settings and folders.

#include "update/update_query.h"

#include <string_view>

namespace ondrava {

// Reads the installed version ("OndravaVersion" in the settings store both programs share, read like
// C atoi, 0 when missing), records the running program's folder as "OndravaDir" (whole, with its
// separator), and asks the update server (UpdateBaseAddress) through the work folder "update" in the
// data folder. The record of a newer version, or whether the server answered that there is none; no
// server address, or no work folder, is a check that could not ask. A failed settings write shows
// "错误：无法查询有关的注册表信息" and the check goes on. With `keptName`, the file of a newer version
// stays in the work folder under that name for the installer. On the user-interface thread; blocks at
// most one second.
UpdateCheck QueryUpdateRecord(std::string_view keptName = {});

} // namespace ondrava
