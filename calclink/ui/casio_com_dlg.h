#pragma once
// "计算器传输": runs one transfer with a calculator, a send or a receive, with a progress bar. The
// opener sets the members, then runs it with DoModal (or RunModalDialog). Start begins the transfer;
// the worker's reports come back as queued calls to an object the dialog owns, so they are handled
// on this thread and never after the dialog is gone.
//
// A packet-link transfer that is running owns the link: Cancel then only asks the worker to stop and
// waits for its end code (it comes within one block); the dialog ends the calculator's side
// (terminate, command "00"), closes the link and closes as cancelled. A drive copy cannot be
// cancelled once started: Cancel stays disabled until it ends.
//
// Ends with IDOK after a transfer that went through, else IDCANCEL. Its destruction stops and waits
// for a worker still running and closes the packet link.

#include "platform/docview/modal_dialog.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>

class CMyProCtrl;
class QLabel;
class QPushButton;

namespace ondrava {
class CalcTransfer;
class QueuedCallGate;
} // namespace ondrava

class CCasioComDlg : public CModalDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 348;
    static constexpr int kStartButtonId = 1;
    static constexpr int kCancelButtonId = 2;
    static constexpr int kProgressId = 1010;
    // Control ids are also the controls' object names.

    // Modes and models.
    static constexpr int kSend = 0;
    static constexpr int kReceive = 1;
    static constexpr int kPacketLink = 0;
    static constexpr int kUsbDrive = 1;

    explicit CCasioComDlg(QWidget* parent = nullptr);
    ~CCasioComDlg() override;

    // Set by the opener before DoModal. Calculator folders, names and device texts are GBK; local
    // paths UTF-8.
    std::string m_firstText;  // send: the local file path; receive: the calculator file name
    std::string m_secondText; // send: the calculator file name (empty: the local file's); receive: the local path
    std::string m_folder;     // the folder on the calculator, empty for the root
    std::string m_device;     // receive: the storage device, empty for "fls0"
    QString m_title;          // the window title
    int m_mode = kSend;       // kSend or kReceive
    int m_driveModel = kPacketLink; // kPacketLink or kUsbDrive
    int m_forceOverwrite = 0; // 1: replace a file of the same name on the calculator without asking

    // Sets the title and the progress range 0 to 100 (OnInitDialog, which DoModal runs, runs it).
    void InitDialog() override;

    // Button 1 and button 2 (also the window's close and Escape).
    void OnStart();
    void OnCancel();
    // The worker's reports (WM_CALC_PROGRESS codes and values, calc_progress.h).
    void OnCalcProgress(int code, std::int64_t value);

    // A transfer was started and has not yet reported its end.
    bool TransferRunning() const { return running_; }
    // Cancel was pressed while a transfer ran; the dialog waits for the worker's end.
    bool CancelPending() const { return cancelPending_; }

    CMyProCtrl* ProgressBar() const { return progress_; }
    QPushButton* StartButton() const { return start_; }
    QPushButton* CancelButton() const { return cancel_; }

    void reject() override; // Escape and the window's close button are Cancel

private:
    // Ends the calculator's side of a packet-link exchange: terminate, command "00".
    void EndCalculatorSide() const;
    // The end of a successful transfer, after the short wait with the wait cursor.
    void FinishSucceeded();
    void CloseAsCancelled();

    // The worker's reports are queued calls to context_, through gate_.
    std::shared_ptr<ondrava::QueuedCallGate> gate_;
    QObject* context_;
    std::unique_ptr<ondrava::CalcTransfer> transfer_;
    bool running_ = false;
    bool cancelPending_ = false;
    bool finishing_ = false;
    bool waitCursor_ = false;

    CMyProCtrl* progress_;
    QPushButton* start_;
    QPushButton* cancel_;
    QLabel* instructions_[3];
};
