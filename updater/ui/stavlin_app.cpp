#include "updater/ui/stavlin_app.h"

#include "platform/docview/modal_dialog.h"
#include "platform/ui/desktop_theme.h"
#include "platform/ui/program_icon.h"
#include "platform/ui/qt_message_handler.h"
#include "platform/ui/settings.h"
#include "platform/ui_thread.h"
#include "update/update_query.h"
#include "updater/ui/stavlin_dlg.h"

#include <clocale>

CStavlinApp::CStavlinApp(int& argc, char** argv) : application_(argc, argv) {
    // QApplication adopts the desktop's locale; numbers must keep '.' as their decimal point.
    std::setlocale(LC_NUMERIC, "C");
    ondrava::SetUiThread();
    ondrava::InstallQtMessageHandler();
    ondrava::LoadQtTranslation(application_);
    // The settings store both programs share (the registry key "Software\Ondrava").
    QApplication::setOrganizationName(QString::fromUtf8(ondrava::kOrganisation));
    QApplication::setApplicationName(QStringLiteral("Stavlin"));
    QApplication::setWindowIcon(ondrava::ProgramIcon());
}

int CStavlinApp::InitInstance() {
    {
        CStavlinDlg dialog;
        ondrava::RunModalDialog(dialog);
    }
    // A check that stopped waiting may have left its download running.
    ondrava::StopUpdateDownloads();
    return 0;
}
