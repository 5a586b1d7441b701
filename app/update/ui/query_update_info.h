#pragma once
// The update check as the program runs it, with its settings and folders.

#include <QString>

namespace ondrava {

// Reads the installed version ("OndravaVersion" in the settings store both programs share, read like
// C atoi, 0 when missing), records the program folder as "OndravaDir" for the updater, and asks the
// update server (UpdateBaseAddress) through the work folder "update" in the data folder. Returns the
// information text of a newer version, or an empty text. A failed settings write shows
// "错误：无法查询有关的注册表信息" and the check goes on. On the user-interface thread; blocks at most
// one second.
QString QueryUpdateInfo();

} // namespace ondrava
