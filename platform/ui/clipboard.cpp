/*
 * Routes clipboard text either through one process-wide handler or to Qt's clipboard. The slot
 * starts empty, and a handler lacking either function counts as none, so reading and writing
 * switch over together. The desktop path also copes with having no clipboard at all: setting then
 * returns false and reading gives nothing.
 */
#include "platform/ui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>

namespace ondrava {
namespace {

ClipboardHandler& CurrentHandler() {
    static ClipboardHandler handler;
    return handler;
}

bool HasHandler(const ClipboardHandler& handler) {
    return handler.setText && handler.text;
}

// Without an application object (a tool without windows) Qt has no clipboard.
QClipboard* DesktopClipboard() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
               ? QGuiApplication::clipboard()
               : nullptr;
}

bool DesktopSetText(const QString& text) {
    QClipboard* clipboard = DesktopClipboard();
    if (clipboard == nullptr) return false;
    clipboard->setText(text);
    return true;
}

std::optional<QString> DesktopText() {
    QClipboard* clipboard = DesktopClipboard();
    const QMimeData* mime = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    if (mime == nullptr || !mime->hasText()) return std::nullopt;
    return mime->text();
}

} // namespace

ClipboardHandler InstallClipboardHandler(ClipboardHandler handler) {
    ClipboardHandler previous = std::move(CurrentHandler());
    CurrentHandler() = std::move(handler);
    return previous;
}

ClipboardHandler MemoryClipboard() {
    auto held = std::make_shared<std::optional<QString>>();
    ClipboardHandler handler;
    // Setting an empty string still counts as held text; the clipboard gives nothing only until
    // its first write.
    handler.setText = [held](const QString& text) {
        *held = text;
        return true;
    };
    handler.text = [held] { return *held; };
    return handler;
}

bool SetClipboardText(const QString& text) {
    // The call runs on a copy, so a handler that installs another one meanwhile does not destroy
    // the function being executed.
    const ClipboardHandler handler = CurrentHandler();
    return HasHandler(handler) ? handler.setText(text) : DesktopSetText(text);
}

std::optional<QString> GetClipboardText() {
    const ClipboardHandler handler = CurrentHandler();
    return HasHandler(handler) ? handler.text() : DesktopText();
}

bool ClipboardHasText() {
    return GetClipboardText().has_value();
}

} // namespace ondrava
