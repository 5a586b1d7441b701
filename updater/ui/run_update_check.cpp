#include "updater/ui/run_update_check.h"

#include "app/update/ui/query_update_info.h"
#include "updater/install_update.h"
#include "updater/ui/stavlin_dlg.h"

namespace ondrava {

QString RunUpdateCheck(CStavlinDlg& dialog) {
    std::optional<UPDATE_INFO> offer = QueryUpdateRecord(kUpdateInfoFileName);
    // An update that cannot be installed now is not announced.
    if (!offer || !dialog.StartInstaller()) return QString();
    return QString::fromStdString(offer->info);
}

} // namespace ondrava
