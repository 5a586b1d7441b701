/*
 * Runs dialogs through a replaceable runner and gives CModalDialog its start-up order: members go
 * into the controls first, then the dialog runs. The initialised_ flag links the two ways in,
 * DoModal and a plain show.
 */
#include "platform/docview/modal_dialog.h"

#include "platform/message_sink.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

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

int CModalDialog::DoModal() {
    OnInitDialog();
    // Result codes other than Accepted, including custom ones given to done(), come back as
    // IDCANCEL.
    return ondrava::RunModalDialog(*this) == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CModalDialog::OnInitDialog() {
    // Set before InitDialog, so a show event raised from inside it does not start it again.
    initialised_ = true;
    InitDialog();
}

void CModalDialog::showEvent(QShowEvent* event) {
    // After DoModal the flag is already set, so the controls are not filled a second time.
    if (!initialised_) OnInitDialog();
    QDialog::showEvent(event);
}

QDialogButtonBox* CModalDialog::MakeOkCancelRow(QPushButton*& ok, QPushButton*& cancel) {
    auto* box = new QDialogButtonBox(this);
    ok = box->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    cancel = box->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("2"));
    return box;
}
