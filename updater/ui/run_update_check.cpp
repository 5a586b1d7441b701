#include "updater/ui/run_update_check.h"

#include "app/update/ui/query_update_info.h"
#include "updater/install_update.h"
#include "updater/ui/stavlin_dlg.h"

namespace ondrava {

QString RunUpdateCheck(CStavlinDlg& dialog) {
    std::optional<UPDATE_INFO> offer = QueryUpdateRecord(kUpdateInfoFileName);
    if (!offer) return QString();
    dialog.StartInstaller();
    return QString::fromStdString(offer->info);
}

} // namespace ondrava
