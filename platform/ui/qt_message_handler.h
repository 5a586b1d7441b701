#pragma once
// The program's message handler: shows each message of the message sink in a QMessageBox.

#include <QMessageBox>

namespace ondrava {

// Installs the handler. Messages are shown only on the thread that owns the QApplication; a message
// raised on any other thread is refused: written to the log and answered as a cautious user would
// (OK, Cancel or No), so no question is confirmed unseen. A worker hands its result back to its
// window, which then tells the user; forwarding to the user-interface thread instead could deadlock
// while that thread waits for the worker.
void InstallQtMessageHandler();

// How a message of the given type flags looks: its buttons, default button and icon.
struct MessageBoxLook {
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    QMessageBox::Icon icon;
};
MessageBoxLook LookOfMessage(unsigned type);

// The result code (IDOK, IDYES, ...) of a pressed button.
int ResultOfButton(QMessageBox::StandardButton button);

// The width a window needs for its whole `title` in a window manager's title bar (caption in bold
// beside the bar's buttons and icon).
int WidthForWholeTitle(const QString& title, const QFont& font);
// Makes `box` at least as wide as its whole title needs (WidthForWholeTitle).
void KeepTitleWhole(QMessageBox& box);

} // namespace ondrava
