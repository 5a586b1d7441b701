#pragma once
// Running the calculator dialogs in tests: a modal runner that hands each dialog to a script in
// place of the user and returns how the dialog ended, and a wait that handles events (the transfer
// worker's reports arrive as queued calls) until a condition holds.

#include "platform/docview/modal_dialog.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <functional>
#include <utility>

namespace ondrava::test {

// Handles events until `condition` holds or `ms` pass; whether it holds.
// The loop waits for events as the program's loop does (a timer wakes it for conditions no event
// announces), so a queued call runs after the wake-up its post sent.
inline bool WaitFor(const std::function<bool()>& condition, int ms = 10000) {
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer tick;
    tick.start(5);
    while (!condition()) {
        if (elapsed.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Installs a runner for one scope: each dialog run goes to `script`, then events are handled until
// the dialog has ended (or 10 s passed); the runner returns its result.
class DialogScript {
public:
    explicit DialogScript(std::function<void(QDialog&)> script)
        : previous_(InstallModalDialogRunner([this, script = std::move(script)](QDialog& dialog) {
              ++runs;
              bool ended = false;
              const auto connection = QObject::connect(&dialog, &QDialog::finished, [&ended] { ended = true; });
              script(dialog);
              WaitFor([&ended] { return ended; });
              QObject::disconnect(connection);
              return dialog.result();
          })) {}
    ~DialogScript() { InstallModalDialogRunner(std::move(previous_)); }
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    int runs = 0;

private:
    ModalDialogRunner previous_;
};

} // namespace ondrava::test
