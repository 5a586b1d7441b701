#pragma once
// Running a dialog modally, through a seam: the program runs it with QDialog::exec, tests install a
// runner that fills in its controls, presses its buttons and so answers it without an event loop.
// Whatever the runner does, the dialog's own handlers decide how it ends.

#include <functional>

class QDialog;

namespace ondrava {

// Returns the dialog's result code (QDialog::Accepted or QDialog::Rejected, or what done() was given).
using ModalDialogRunner = std::function<int(QDialog& dialog)>;

// Installs a runner and returns the one it replaces; an empty runner restores QDialog::exec.
ModalDialogRunner InstallModalDialogRunner(ModalDialogRunner runner);

int RunModalDialog(QDialog& dialog);

} // namespace ondrava
