#pragma once
// Running a dialog modally, through a seam: the program runs it with QDialog::exec, tests install a
// runner that fills in its controls, presses its buttons and so answers it without an event loop.
// Whatever the runner does, the dialog's own handlers decide how it ends.
//
// CModalDialog is the base of the dialogs that show their members in their controls before they
// run (OnInitDialog) and run through the seam (DoModal).

#include <QDialog>

#include <functional>

class QDialogButtonBox;
class QPushButton;
class QShowEvent;

namespace ondrava {

// Returns the dialog's result code (QDialog::Accepted or QDialog::Rejected, or what done() was given).
using ModalDialogRunner = std::function<int(QDialog& dialog)>;

// Installs a runner and returns the one it replaces; an empty runner restores QDialog::exec.
ModalDialogRunner InstallModalDialogRunner(ModalDialogRunner runner);

int RunModalDialog(QDialog& dialog);

} // namespace ondrava

class CModalDialog : public QDialog {
    Q_OBJECT
public:
    explicit CModalDialog(QWidget* parent = nullptr) : QDialog(parent) {}

    // Shows the members in the controls (OnInitDialog), then runs the dialog modally through the
    // modal-dialog seam: IDOK when it was accepted, else IDCANCEL.
    int DoModal();
    // Shows the members in the controls. A dialog shown without it (as a test may show one) runs it
    // once as it is first shown.
    void OnInitDialog();

protected:
    // What OnInitDialog does for the dialog.
    virtual void InitDialog() {}
    void showEvent(QShowEvent* event) override;
    // The row of "确定" and "取消" at the dialog's right, "确定" the default button, with the object
    // names "1" and "2": the box, for the dialog's layout. The dialog connects the buttons.
    QDialogButtonBox* MakeOkCancelRow(QPushButton*& ok, QPushButton*& cancel);

private:
    bool initialised_ = false;
};
