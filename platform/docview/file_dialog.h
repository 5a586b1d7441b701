#pragma once
// Asking the user for a file or folder name, through a seam: the program shows the desktop's file
// dialog, tests install a handler that records the request and answers with a scripted path.

#include <QString>

#include <functional>

namespace ondrava {

struct FileDialogRequest {
    bool save = false;       // a save dialog (the user may name a new file), else an open dialog
    bool folder = false;     // the user picks an existing folder (or makes one); save and filter do
                             // not apply then
    QString caption;         // empty: the dialog's own
    QString filter;          // "Ondrava设计文件(*.rod)"; several separated by ";;"
    QString initialPath;     // a folder or a proposed file name
    QString defaultSuffix;   // without the dot; added by the save dialog to a name without one
    bool confirmOverwrite = true; // a save dialog asks before it names an existing file
};

// Returns the chosen path, or an empty text when the user cancelled.
using FileDialogHandler = std::function<QString(const FileDialogRequest& request)>;

// Installs a handler and returns the one it replaces; an empty handler restores the desktop's dialog.
FileDialogHandler InstallFileDialogHandler(FileDialogHandler handler);

QString AskFileName(const FileDialogRequest& request);

// A folder choice with the caption (the folder browser's title), starting in `initialPath`. The
// folder's path, or an empty text when the user cancelled.
QString AskFolderName(const QString& caption, const QString& initialPath = QString());

} // namespace ondrava
