#pragma once
// What the fuzz targets that drive the document and its views share: an offscreen application whose
// files and backups go to a folder of the run (in memory where the system has one) and whose settings
// are not kept, questions answered cautiously, and a document that opens any bytes as a project
// through its manager (the password question answered with a guess, then read-only). Everything
// lives for the run: an application cannot be torn down safely during the exit handlers.

#include "document/ondrava_pc_doc.h"
#include "document/password_dialog.h"
#include "fuzz/scratch_folder.h"
#include "platform/atomic_file.h"
#include "platform/message_sink.h"
#include "platform/docview/file_dialog.h"
#include "platform/docview/modal_dialog.h"
#include "platform/docview/shell_start.h"
#include "platform/docview/single_doc_manager.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace ondrava::fuzz {

// Starts the application once; returns the run's own folder, which is removed at exit.
inline const std::filesystem::path& StartOffscreenApplication(const char* programName) {
    static const std::filesystem::path folder = [programName] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        std::string pattern = (ScratchBase() / "ondrava-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        static const std::filesystem::path runFolder = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(runFolder, ignored);
        });
        setenv("ONDRAVA_DATA_DIR", (runFolder / "data").c_str(), 1);
        QStandardPaths::setTestModeEnabled(true);
        // The settings store is put where it cannot be made (under a plain file): every write fails
        // at once and every read gives the default, the same for each input. On a disk of its own it
        // would cost each open a synced write of the recent-file list, more than the open itself; the
        // one write that tells its failure, at the document's start, is answered like any question.
        const std::filesystem::path blocker = runFolder / "no-settings";
        std::ofstream(blocker).put('\n');
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString((blocker / "store").string()));
        static int argc = 1;
        static std::string name = programName;
        static char* argv[] = {name.data(), nullptr};
        new QApplication(argc, argv);
        InstallMessageHandler([](const MessageRequest& r) { return CautiousAnswer(r.type); });
        return runFolder;
    }();
    return folder;
}

// Delivers what the event loop a fuzz run lacks would have delivered: queued calls (the scroll bars
// ask for one at each range change), layout requests and deferred deletions. Left in the queue they
// pile up with every input.
inline void DeliverPostedEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct OpenableDocument {
    std::filesystem::path folder;
    COndravaPcDoc* doc = nullptr;
    CSingleDocManager* manager = nullptr;
};

inline OpenableDocument& StartOpenableDocument(const char* programName) {
    static OpenableDocument s;
    static const bool ready = [programName] {
        s.folder = StartOffscreenApplication(programName);
        InstallFileDialogHandler([](const FileDialogRequest&) { return QString(); });
        InstallShellHandler([](const ShellRequest&) { return false; });
        InstallModalDialogRunner([](QDialog& dialog) {
            auto* password = dynamic_cast<CPasswordDialog*>(&dialog);
            if (password == nullptr) return static_cast<int>(QDialog::Rejected);
            password->PasswordEdit()->setText(QStringLiteral("abc"));
            password->OkButton()->click();
            if (dialog.result() != QDialog::Accepted) password->CancelButton()->click();
            return dialog.result();
        });
        // Durability is not what is fuzzed here.
        AtomicFileCalls calls;
        calls.fsync = [](int) { return 0; };
        calls.syncDirectory = [](const char*) { return 0; };
        InstallAtomicFileCalls(calls);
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

// Writes the bytes to the run's project file and opens it through the manager, as File Open does.
inline bool OpenBytesAsProject(OpenableDocument& s, const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path input = s.folder / "input.rod";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    s.doc->SetModifiedFlag(false);
    return s.manager->OpenDocumentFile(QString::fromStdString(input.string()));
}

} // namespace ondrava::fuzz
