#pragma once
// The project password dialog ("设计文件密码", dialog 345), in two modes:
//  - new password (as the password command opens it): the password and its repetition; OK ends the
//    dialog when both are the same, else "两次输入的密码不一致，请重新输入。";
//  - check (when opened with the stored text): only the password; the Cancel button reads "只读";
//    OK ends the dialog when the typed password, as GBK bytes, is the stored text without its
//    brackets, else "密码不对，请重新输入。". The stored text is compared as bytes whatever they are.
// A wrong entry leaves the dialog open with the password selected.
//
// The edits are masked and take GBK characters only, at most 10 bytes of them: with its brackets a
// password then fills the project's 12-byte field and no more.

#include "platform/docview/modal_dialog.h"

#include <string>
#include <string_view>

class QLabel;
class QLineEdit;
class QPushButton;

class CPasswordDialog : public CModalDialog {
    Q_OBJECT
public:
    static constexpr int kMaxPasswordBytes = 10;
    // Control ids, also the controls' object names.
    static constexpr int kIdPassword = 1009;
    static constexpr int kIdRepeat = 1010;
    static constexpr int kIdRepeatLabel = 1011;

    explicit CPasswordDialog(QWidget* parent = nullptr);

    // Check mode with the project's stored text: one leading "(" and one trailing ")" are taken off
    // where present.
    void SetStoredPassword(std::string_view stored);
    bool IsCheckMode() const { return checkMode_; }

    // The password field takes the focus as the dialog runs.
    void InitDialog() override;

    // The typed password as GBK bytes.
    std::string Password() const;

    QLineEdit* PasswordEdit() const { return password_; }
    QLineEdit* RepeatEdit() const { return repeat_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

public slots:
    void OnOK();

private:
    QLineEdit* password_;
    QLineEdit* repeat_;
    QLabel* repeatLabel_;
    QPushButton* ok_;
    QPushButton* cancel_;
    bool checkMode_ = false;
    std::string expected_; // check mode: the stored text without its brackets
};
