#pragma once
// The updater's own update check, run when its dialog starts.

#include "update/update_query.h"

class CStavlinDlg;

namespace ondrava {

// Records the updater's own folder as the program folder ("OndravaDir") and asks the update server as
// OndravaPc does. Only when a newer version is announced does its information stay in the work folder
// and the dialog's installer start (kNewer; whether it could start, the dialog knows). On the
// user-interface thread; blocks at most one second.
UpdateAnswer RunUpdateCheck(CStavlinDlg& dialog);

} // namespace ondrava
