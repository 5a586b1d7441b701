#pragma once
// "新建平差文件": asks for the path and the observation type of a new control-survey file before the
// control network view creates it. A typed path is kept as typed; the browse button adds ".con" to a
// chosen name that holds none. OK with an empty path says so and keeps the dialog open.

#include "platform/docview/modal_dialog.h"

#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

class CAdjustNewDlg : public CModalDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 387;
    static constexpr int kPathEditId = 1096;
    static constexpr int kBrowseButtonId = 1016;
    static constexpr int kTypeComboId = 1000;
    // Control ids are also the controls' object names; the buttons are "1" (确定) and "2" (取消).

    explicit CAdjustNewDlg(QWidget* parent = nullptr);
    ~CAdjustNewDlg() override;

    // The six observation types, the first chosen; the path shown from m_strPath.
    void InitDialog() override;

    QLineEdit* PathEdit() const { return path_; }
    QComboBox* TypeCombo() const { return type_; }
    QPushButton* BrowseButton() const { return browse_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

    QString m_strPath; // the new file's path (UTF-8 as the platform keeps it)
    int m_nType = 0;   // the observation type: the index of the combo's choice

public slots:
    void OnBrowse();
    void OnOK();

private:
    QLineEdit* path_;
    QComboBox* type_;
    QPushButton* browse_;
    QPushButton* ok_;
    QPushButton* cancel_;
};
