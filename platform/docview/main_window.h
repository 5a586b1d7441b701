#pragma once
// The program's main window, as the framework's AfxGetMainWnd gave it: commands that hide the window
// while the user works in another program, and dialogs that need an owner, find it here.

class QWidget;

namespace ondrava {

// Registers the main window (null: none). The registration ends by itself when the window is
// destroyed.
void SetMainWindow(QWidget* window);
QWidget* MainWindow();

} // namespace ondrava
