// Any bytes opened as a project through the document and its manager, the password question answered
// (a guess, then read-only): no crash and no leak; the document then holds the file's project or, when
// the open failed, a new untitled unmodified project "Road01"; an opened project saves (its lists
// sorted, whatever they hold) and reads back.

#include "app/ondrava_pc_doc.h"
#include "app/password_dialog.h"
#include "files/project_file.h"
#include "model/route.h"
#include "platform/atomic_file.h"
#include "platform/message_sink.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/modal_dialog.h"
#include "platform/ui/shell_start.h"
#include "platform/ui/single_doc_manager.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

// The font library keeps its configuration for the life of the process, out of the leak checker's
// sight; it is no leak of an input.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

// Lives for the run: an application cannot be torn down safely during the exit handlers.
struct Setup {
    std::filesystem::path folder;
    QApplication* app = nullptr;
    COndravaPcDoc* doc = nullptr;
    CSingleDocManager* manager = nullptr;
};

Setup& Once() {
    static Setup s;
    static const bool ready = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        std::string pattern = (std::filesystem::temp_directory_path() / "ondrava-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        s.folder = pattern;
        // The backups and the settings go to folders of the run, never the user's.
        setenv("ONDRAVA_DATA_DIR", (s.folder / "data").c_str(), 1);
        QStandardPaths::setTestModeEnabled(true);
        static int argc = 1;
        static char name[] = "document_open_fuzz";
        static char* argv[] = {name, nullptr};
        s.app = new QApplication(argc, argv);
        ondrava::InstallMessageHandler([](const ondrava::MessageRequest& r) { return ondrava::CautiousAnswer(r.type); });
        ondrava::InstallFileDialogHandler([](const ondrava::FileDialogRequest&) { return QString(); });
        ondrava::InstallShellHandler([](const ondrava::ShellRequest&) { return false; });
        ondrava::InstallModalDialogRunner([](QDialog& dialog) {
            auto* password = dynamic_cast<CPasswordDialog*>(&dialog);
            if (password == nullptr) return static_cast<int>(QDialog::Rejected);
            password->PasswordEdit()->setText(QStringLiteral("abc"));
            password->OkButton()->click();
            if (dialog.result() != QDialog::Accepted) password->CancelButton()->click();
            return dialog.result();
        });
        // Durability is not what is fuzzed here.
        ondrava::AtomicFileCalls calls;
        calls.fsync = [](int) { return 0; };
        calls.syncDirectory = [](const char*) { return 0; };
        ondrava::InstallAtomicFileCalls(calls);
        s.doc = new COndravaPcDoc;
        s.manager = new CSingleDocManager(s.doc, QString::fromUtf8(COndravaPcDoc::kFileFilter),
                                          QString::fromUtf8(COndravaPcDoc::kFileExtension));
        // What Qt sets up on first use is not a leak of an input.
        CPasswordDialog warmUp;
        warmUp.SetStoredPassword("(x)");
        s.manager->OnFileNew();
        return true;
    }();
    (void)ready;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Setup& s = Once();
    const std::filesystem::path input = s.folder / "input.rod";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    COndravaPcDoc& doc = *s.doc;
    doc.SetModifiedFlag(false);
    const bool opened = s.manager->OpenDocumentFile(QString::fromStdString(input.string()));
    if (!opened) {
        const CRoute* route = doc.m_project.GetCurrentRoute();
        if (doc.m_project.GetRouteCount() != 1 || route == nullptr || std::strcmp(route->name, "Road01") != 0 ||
            doc.IsModified() || !doc.GetPathName().isEmpty() || doc.m_controlPointSet.GetPointCount() != 0)
            std::abort();
        return 0;
    }
    if (doc.m_project.GetRouteCount() > 0 && doc.m_project.GetCurrentRoute() == nullptr) std::abort();
    if (doc.m_bEditable != 0 && doc.m_bEditable != 1) std::abort();

    const std::string saved = (s.folder / "saved.rod").string();
    if (!doc.OnSaveDocument(QString::fromStdString(saved))) std::abort();
    CRouteProject again;
    if (ondrava::LoadProjectFile(saved, again, nullptr) != 116) std::abort();
    if (again.GetRouteCount() > doc.m_project.GetRouteCount()) std::abort();
    return 0;
}
