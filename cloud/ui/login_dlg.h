#pragma once
// "登录Ondrava更精彩": logs in to the cloud account by a QR code that the phone app scans, or logs
// out. The dialog asks for a ticket for a client id of its own, shows it as a QR code for 60 seconds,
// asks every ten seconds whether the phone confirmed it, and closes once the session arrives.
//
// Every call runs on a cloud thread; its result comes back as a queued call through a gate that
// closes when the dialog closes, so a result that arrives later (a poll in flight, a logout) reaches
// nothing, even while the dialog object itself lives on.

#include "cloud/cloud_result.h"
#include "cloud/cloud_thread_procs.h"

#include <QDialog>
#include <QImage>
#include <QRect>
#include <QString>

#include <ctime>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QPaintEvent;
class QProgressBar;
class QPushButton;
class QTimer;

namespace qrcodegen {
class QrCode;
}
namespace ondrava {
class QueuedCallGate;
}

class CLoginDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kDialogId = 415;
    static constexpr int kPromptStaticId = 1134;
    static constexpr int kRefreshButtonId = 1135;
    static constexpr int kExpiredStaticId = 1136;
    static constexpr int kProgressId = 1010;
    static constexpr int kCountdownTimerId = 1;
    static constexpr int kCodeSeconds = 60;
    static constexpr int kPollSeconds = 10;
    static constexpr int kCodeSide = 200;
    // Control ids are also the controls' object names; 取消 is "2".

    explicit CLoginDlg(QWidget* parent = nullptr);
    ~CLoginDlg() override;

    // OnInitDialog, then the dialog modally through the modal-dialog seam: IDCANCEL.
    int DoModal();

    void OnInitDialog();
    void OnRefresh();
    void OnCloudResult(ondrava::CloudResult result);
    void OnTimer(int id);
    void ShowLoggedIn();

    // "<UTC date><UTC time>_<random number>", e.g. "2024-03-1008:15:30_16807".
    static std::string MakeClientId(std::time_t now);

    // The code as drawn: one pixel a module, black on white, grey for light modules once expired;
    // null while there is no code. It is drawn scaled into CodeRect().
    QImage CodeImage() const;
    QRect CodeRect() const;

    QLabel* PromptStatic() const { return prompt_; }
    QLabel* ExpiredStatic() const { return expired_; }
    QPushButton* RefreshButton() const { return refresh_; }
    QPushButton* CancelButton() const { return cancel_; }
    QTimer* CountdownTimer() const { return timer_; }

    QString m_strPrompt;
    QString m_strTicket;
    int m_nTimerId = 0;
    bool m_bCodeValid = true;
    int m_nTicks = 0;
    std::string m_clientId;
    QProgressBar* m_progress = nullptr;

    void done(int result) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Starts `proc` with a receiver that posts its result back to this dialog while it is open.
    void StartCall(ondrava::CloudThreadProc proc, std::string text = {});
    void StopTimer();
    void ShowMembers();
    void ExpireCode();

    QLabel* prompt_ = nullptr;
    QLabel* expired_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QTimer* timer_ = nullptr;
    QObject* context_ = nullptr; // results are delivered to it; gone when the dialog closes
    std::shared_ptr<ondrava::QueuedCallGate> gate_;
    std::unique_ptr<qrcodegen::QrCode> code_; // encoded once a ticket arrives
};
