#pragma once
// The updater's own update check, run when its dialog starts.

#include <QString>

class CStavlinDlg;

namespace ondrava {

// Records the updater's own folder as the program folder ("OndravaDir"), asks the update server as
// OndravaPc does, and returns the information text of a newer version, or an empty text. Only when a
// newer version is announced does its information stay in the work folder and the dialog's installer
// start. On the user-interface thread; blocks at most one second.
QString RunUpdateCheck(CStavlinDlg& dialog);

} // namespace ondrava
