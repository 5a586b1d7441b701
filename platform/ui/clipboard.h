#pragma once
// The clipboard's Unicode text, through a seam: the program uses the desktop's clipboard (Qt's),
// tests install an in-memory one, so that copying and pasting is tested without a desktop and
// without one test's text reaching another.

#include <QString>

#include <functional>
#include <optional>

namespace ondrava {

struct ClipboardHandler {
    // Puts `text` on the clipboard in place of what it held; false when there is no clipboard.
    std::function<bool(const QString& text)> setText = {};
    // The clipboard's text; nothing when it holds none (empty, or only other kinds of data).
    std::function<std::optional<QString>()> text = {};
};

// Installs a handler and returns the one it replaces; a handler with an empty member restores the
// desktop's clipboard.
ClipboardHandler InstallClipboardHandler(ClipboardHandler handler);

// A clipboard of its own in memory, empty at first; copies of the handler share it.
ClipboardHandler MemoryClipboard();

bool SetClipboardText(const QString& text);
std::optional<QString> GetClipboardText();
bool ClipboardHasText();

} // namespace ondrava
