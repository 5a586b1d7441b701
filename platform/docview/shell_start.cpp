/*
 * Opens files, web addresses, folders and programs through the desktop, unless an installed
 * handler takes the request. ShellStart picks between the two, and Desktop chooses the service by
 * the kind of request. The result tells whether the request was accepted, not how the started
 * program ended.
 */
#include "platform/docview/shell_start.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace ondrava {
namespace {

ShellHandler& CurrentHandler() {
    static ShellHandler handler;
    return handler;
}

// The freedesktop file-manager interface selects the item in its folder; without a file manager
// that answers it, the folder itself is opened.
bool ShowInFileManager(const QString& path) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id, which is left empty here.
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        // Blocks the caller for up to five seconds; an error reply or a timeout falls through to
        // opening the folder.
        const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
        if (reply.type() == QDBusMessage::ReplyMessage) return true;
    }
    // For "/work/a.rod" this opens "/work".
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

bool Desktop(const ShellRequest& request) {
    switch (request.kind) {
    case ShellRequest::OpenFile:
        return QDesktopServices::openUrl(QUrl::fromLocalFile(request.target));
    case ShellRequest::OpenUrl:
        return QDesktopServices::openUrl(QUrl(request.target));
    case ShellRequest::ShowInFolder:
        return ShowInFileManager(request.target);
    case ShellRequest::StartProgram:
        // Detached, so the program keeps running after this one exits.
        return QProcess::startDetached(request.target, request.arguments);
    }
    return false;
}

} // namespace

ShellHandler InstallShellHandler(ShellHandler handler) {
    ShellHandler previous = std::move(CurrentHandler());
    CurrentHandler() = std::move(handler);
    return previous;
}

bool ShellStart(const ShellRequest& request) {
    // A copy, so the handler can be replaced during its own call.
    ShellHandler handler = CurrentHandler();
    if (handler) return handler(request);
    return Desktop(request);
}

} // namespace ondrava
