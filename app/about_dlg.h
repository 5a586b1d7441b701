#pragma once
// The About box.

#include <QDialog>

// "关于 OndravaPc": the program's icon, "Ondrava V2.3", one line on what the program is, and "确定".
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
