#include "calclink/ui/casio_com_dlg.h"

#include "calclink/calc_link.h"
#include "calclink/calc_progress.h"
#include "calclink/calc_transfer.h"
#include "calclink/calculator_drive.h"
#include "platform/docview/modal_dialog.h"
#include "platform/message_sink.h"
#include "platform/ui/my_pro_ctrl.h"
#include "platform/ui/queued_status_sink.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The wait before a successful transfer closes the dialog: the calculator finishes its side.
constexpr int kFinishWaitMs = 500;

QPushButton* MakeButton(const char* text, int id, QWidget* parent) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QString::number(id));
    button->setAutoDefault(false);
    return button;
}

} // namespace

CCasioComDlg::CCasioComDlg(QWidget* parent) : CModalDialog(parent), context_(new QObject(this)) {
    setObjectName(QString::number(kDialogId));
    setWindowTitle(QStringLiteral("计算器传输"));

    gate_ = ondrava::QueuedCallGate::Open(context_);
    transfer_ = std::make_unique<ondrava::CalcTransfer>(
        ondrava::QueuedStatusSink(gate_, [this](int code, std::int64_t value) { OnCalcProgress(code, value); }));

    const char* texts[3] = {"请在计算器上设置为接收模式：", "1.[MENU]->LINK->[F2]",
                            "2.计算器屏幕显示：Receiving..."};
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < 3; ++i) {
        instructions_[i] = new QLabel(QString::fromUtf8(texts[i]), this);
        layout->addWidget(instructions_[i]);
    }
    // The control's own colours are the ones this dialog sets: text 0x0000FF, done part 0xFF3200,
    // rest 0xC0C0C0 (Windows BGR values).
    progress_ = new CMyProCtrl(this);
    progress_->setObjectName(QString::number(kProgressId));
    progress_->m_textColor = QColor(0xFF, 0x00, 0x00);
    progress_->m_doneColor = QColor(0x00, 0x32, 0xFF);
    progress_->m_restColor = QColor(0xC0, 0xC0, 0xC0);
    progress_->setMinimumWidth(320);
    layout->addWidget(progress_);

    start_ = MakeButton("开始", kStartButtonId, this);
    cancel_ = MakeButton("取消", kCancelButtonId, this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);

    connect(start_, &QPushButton::clicked, this, &CCasioComDlg::OnStart);
    connect(cancel_, &QPushButton::clicked, this, &CCasioComDlg::OnCancel);
}

CCasioComDlg::~CCasioComDlg() {
    // No report may reach a dialog being destroyed; a worker still running is stopped and waited for
    // before the link it owns is closed.
    gate_->Close();
    transfer_->Cancel();
    transfer_->Join();
    if (running_ && m_driveModel == kUsbDrive) ondrava::JoinCalculatorDriveCopy();
    if (waitCursor_) QApplication::restoreOverrideCursor();
    ondrava::CalcClose();
}

void CCasioComDlg::InitDialog() {
    setWindowTitle(m_title);
    progress_->setRange(0, 100);
    progress_->setValue(0);
}

void CCasioComDlg::OnStart() {
    start_->setEnabled(false);
    const bool packetLink = m_driveModel != kUsbDrive;
    if (packetLink) {
        // Not tested here: the transfer's starting step reports a missing link in its own words.
        ondrava::CalcConnect();
    } else {
        cancel_->setEnabled(false);
    }

    const bool startable = m_mode == kSend || (m_mode == kReceive && packetLink);
    if (startable) {
        int started = 0;
        if (m_mode == kSend && !packetLink) {
            started = ondrava::CopyToCalculatorDrive(
                m_firstText, m_folder, m_secondText,
                ondrava::QueuedStatusSink(gate_, [this](int code, std::int64_t value) { OnCalcProgress(code, value); }),
                m_forceOverwrite != 0);
        } else if (m_mode == kSend) {
            started = ondrava::CalcSendFile(*transfer_, m_firstText, m_folder, m_secondText, m_forceOverwrite != 0);
        } else {
            started = ondrava::CalcReceiveFile(*transfer_, m_folder, m_firstText, m_secondText, m_device);
        }
        running_ = started != 0;
        if (!running_) {
            cancel_->setEnabled(true);
            OnCancel();
            ondrava::UsbDriveClose();
            return;
        }
    } else {
        if (packetLink) ondrava::CalcClose();
        start_->setEnabled(true);
    }
    // A drive copy cannot be cancelled: Cancel comes back with its end.
    if (!(running_ && !packetLink)) cancel_->setEnabled(true);
    ondrava::UsbDriveClose();
}

void CCasioComDlg::OnCancel() {
    if (finishing_) return;
    if (running_) {
        // The worker owns the link: it is asked to stop and the rest waits for its end code.
        if (m_driveModel == kUsbDrive) return;
        transfer_->Cancel();
        cancelPending_ = true;
        cancel_->setEnabled(false);
        return;
    }
    if (m_driveModel != kUsbDrive) {
        EndCalculatorSide();
        ondrava::CalcClose();
    }
    CloseAsCancelled();
}

void CCasioComDlg::reject() { OnCancel(); }

void CCasioComDlg::OnCalcProgress(int code, std::int64_t value) {
    if (code == ondrava::kCalcProgress) {
        if (value >= 0 && value <= 100) progress_->setValue(static_cast<int>(value));
        return;
    }
    if (code != ondrava::kCalcCancelled && code != ondrava::kCalcFinished && code != ondrava::kCalcFailed) return;
    if (!running_) return;

    // The worker has sent its last report; once joined, the link is this thread's again.
    const bool packetLink = m_driveModel != kUsbDrive;
    std::string message;
    if (packetLink) {
        transfer_->Join();
        if (code == ondrava::kCalcFailed) message = transfer_->End().message;
    } else {
        message = ondrava::JoinCalculatorDriveCopy();
    }
    running_ = false;
    ondrava::ShowUtf8Message(message, MB_OK);

    if (code == ondrava::kCalcFinished) {
        if (value == 0) {
            if (cancelPending_) {
                cancelPending_ = false;
                OnCancel();
            }
            return;
        }
        // A cancel that came too late: the file went over all the same, and the user is told so.
        cancelPending_ = false;
        progress_->setValue(100);
        finishing_ = true;
        cancel_->setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        waitCursor_ = true;
        QTimer::singleShot(kFinishWaitMs, context_, [this] { FinishSucceeded(); });
        return;
    }

    if (cancelPending_) {
        cancelPending_ = false;
        OnCancel();
        return;
    }
    if (packetLink) EndCalculatorSide();
    start_->setEnabled(true);
    cancel_->setEnabled(true);
    progress_->setValue(0);
}

void CCasioComDlg::FinishSucceeded() {
    QApplication::restoreOverrideCursor();
    waitCursor_ = false;
    if (m_driveModel != kUsbDrive) ondrava::CalcClose();
    ondrava::ShowUtf8Message("传输文件成功. ", MB_OK);
    finishing_ = false;
    accept();
}

void CCasioComDlg::EndCalculatorSide() const {
    ondrava::CalcSendTerminate();
    ondrava::CalcSendCommand00();
}

void CCasioComDlg::CloseAsCancelled() { QDialog::reject(); }
