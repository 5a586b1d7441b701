/*
 * Sends each request for a file or folder name to the installed handler, or to a QFileDialog when
 * none is installed. AskFolderName only fills in a request and passes it to AskFileName, so one
 * handler answers both kinds.
 */
#include "platform/docview/file_dialog.h"

#include <QApplication>
#include <QFileDialog>

namespace ondrava {
namespace {

// A function-local static, empty until a handler is installed, shared by installing and asking.
FileDialogHandler& CurrentHandler() {
    static FileDialogHandler handler;
    return handler;
}

QString DesktopDialog(const FileDialogRequest& request) {
    QFileDialog dialog(QApplication::activeWindow(), request.caption, request.initialPath,
                       request.folder ? QString() : request.filter);
    if (request.folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (!request.defaultSuffix.isEmpty()) dialog.setDefaultSuffix(request.defaultSuffix);
        if (!request.confirmOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

} // namespace

FileDialogHandler InstallFileDialogHandler(FileDialogHandler handler) {
    FileDialogHandler previous = std::move(CurrentHandler());
    // The move above leaves the stored handler unspecified; this assignment gives it a definite
    // value again.
    CurrentHandler() = std::move(handler);
    return previous;
}

QString AskFileName(const FileDialogRequest& request) {
    // Calling a copy lets the handler install another one while it runs.
    FileDialogHandler handler = CurrentHandler();
    if (handler) return handler(request);
    return DesktopDialog(request);
}

QString AskFolderName(const QString& caption, const QString& initialPath) {
    FileDialogRequest request;
    request.folder = true;
    request.caption = caption;
    request.initialPath = initialPath;
    return AskFileName(request);
}

} // namespace ondrava
