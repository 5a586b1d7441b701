/*
 * Asks for the update record and starts the dialog's installer only when the answer is kNewer;
 * other answers go back unchanged.
 */
#include "updater/ui/run_update_check.h"

#include "update/ui/query_update_info.h"
#include "updater/install_update.h"
#include "updater/ui/stavlin_dlg.h"

namespace ondrava {

UpdateAnswer RunUpdateCheck(CStavlinDlg& dialog) {
    const UpdateCheck check = QueryUpdateRecord(kUpdateInfoFileName);
    if (check.answer != UpdateAnswer::kNewer) return check.answer;
    dialog.StartInstaller();
    return UpdateAnswer::kNewer;
}

} // namespace ondrava
