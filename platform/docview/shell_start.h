#pragma once
// Handing a file, a folder or a web address to the desktop, or starting a program, through a seam:
// the program asks the desktop, tests install a handler that records each request.

#include <QString>
#include <QStringList>

#include <functional>

namespace ondrava {

struct ShellRequest {
    enum Kind {
        OpenFile,      // open `target` (a local path) with the desktop's handler for its type
        OpenUrl,       // open the web address `target` in the desktop's browser
        ShowInFolder,  // show the file `target` selected in the file manager, else open its folder
        StartProgram,  // start the program `target` with `arguments`, detached
    };
    Kind kind = OpenFile;
    QString target;
    QStringList arguments;
};

// True when the desktop accepted the request. Most callers do not report a failure, the desktop
// having its own ways of telling the user; where nothing would then show what the program wrote, the
// caller says where it is.
using ShellHandler = std::function<bool(const ShellRequest& request)>;

// Installs a handler and returns the one it replaces; an empty handler restores the desktop.
ShellHandler InstallShellHandler(ShellHandler handler);

bool ShellStart(const ShellRequest& request);

} // namespace ondrava
