#pragma once
// The About box and the program's icon.

#include <QDialog>
#include <QIcon>

// "关于 OndravaPc": the program's icon, "Ondrava V2.3", one line on what the program is, and "确定".
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

namespace ondrava {

// The program's icon (the main window's, the About box's), drawn rather than loaded, so the program
// needs no file beside it to show one.
QIcon ProgramIcon();

} // namespace ondrava
