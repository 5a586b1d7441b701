#include "platform/docview/modal_dialog.h"

#include <QDialog>

namespace ondrava {
namespace {

ModalDialogRunner& CurrentRunner() {
    static ModalDialogRunner runner;
    return runner;
}

} // namespace

ModalDialogRunner InstallModalDialogRunner(ModalDialogRunner runner) {
    ModalDialogRunner previous = std::move(CurrentRunner());
    CurrentRunner() = std::move(runner);
    return previous;
}

int RunModalDialog(QDialog& dialog) {
    // A copy: the runner may install another one while it runs.
    ModalDialogRunner runner = CurrentRunner();
    if (runner) return runner(dialog);
    return dialog.exec();
}

} // namespace ondrava
