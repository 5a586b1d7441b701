#include "views/left/section_dialog.h"

CSectionDlg::CSectionDlg(COndravaPcDoc* document, QWidget* parent) : QDialog(parent), m_pDoc(document) {
    setWindowTitle(QStringLiteral("增加断面"));
}

CSectionDlg::~CSectionDlg() = default;
