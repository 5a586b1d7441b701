/*
 * Runs a login by QR code, or a logout, as a cycle of cloud calls and their answers. OnRefresh
 * picks the call from the login state, StartCall sends it off, and OnCloudResult takes the answer
 * back through the gate. A ticket starts the one-second countdown, from which OnTimer starts the
 * polls until a session arrives or the code expires. m_strTicket, m_bCodeValid and code_ together
 * decide what is painted, so ShowMembers has to follow a change to them. OnInitDialog must run
 * before the dialog is shown: it supplies an open gate and the client id.
 */
#include "cloud/ui/login_dlg.h"

#include "cloud/cloud_client.h"
#include "platform/docview/modal_dialog.h"
#include "platform/message_sink.h"
#include "platform/text_codec.h"
#include "platform/ui/queued_status_sink.h"
#include "platform/ui/text_utilities_qt.h"

#include <qrcodegen.hpp>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdlib>
#include <iomanip>
#include <locale>
#include <sstream>

namespace {

const QString kScanPrompt = QStringLiteral("打开OndravaAPP，扫一扫登录");

// The login state is kept in currentLogin(), outside the dialog; an empty account name counts as
// logged out.
bool LoggedIn() { return !ondrava::currentLogin().userAccount.empty(); }

} // namespace

CLoginDlg::CLoginDlg(QWidget* parent) : QDialog(parent), m_strPrompt(kScanPrompt) {
    setWindowTitle(QStringLiteral("登录Ondrava更精彩"));
    setObjectName(QString::number(kDialogId));

    prompt_ = new QLabel(m_strPrompt, this);
    prompt_->setObjectName(QString::number(kPromptStaticId));
    prompt_->setAlignment(Qt::AlignCenter);
    expired_ = new QLabel(QStringLiteral("二维码已失效"), this);
    expired_->setObjectName(QString::number(kExpiredStaticId));
    expired_->setAlignment(Qt::AlignCenter);
    expired_->setVisible(false);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QString::number(kProgressId));
    m_progress->setTextVisible(false);
    refresh_ = new QPushButton(QStringLiteral("刷新"), this);
    refresh_->setObjectName(QString::number(kRefreshButtonId));
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    cancel_->setObjectName(QStringLiteral("2"));

    // The code is painted on the dialog itself, in the free middle of the layout.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(refresh_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt_);
    layout->addStretch();
    layout->addWidget(expired_);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);
    setFixedSize(300, 420);

    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, [this] { OnTimer(kCountdownTimerId); });
    connect(refresh_, &QPushButton::clicked, this, &CLoginDlg::OnRefresh);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    context_ = new QObject(this);
    gate_ = ondrava::QueuedCallGate::Open(context_);
}

CLoginDlg::~CLoginDlg() {
    // The posted calls hold a bare `this`, so the gate has to be closed before the members go.
    gate_->Close();
}

// The return value is the same whether or not a login took place; the outcome is to be read from
// currentLogin().
int CLoginDlg::DoModal() {
    OnInitDialog();
    ondrava::RunModalDialog(*this);
    return IDCANCEL;
}

void CLoginDlg::done(int result) {
    // Results still on their way go nowhere once the window is closed.
    gate_->Close();
    StopTimer();
    QDialog::done(result);
}

std::string CLoginDlg::MakeClientId(std::time_t now) {
    std::tm utc{};
    gmtime_r(&now, &utc);
    std::ostringstream id;
    // The classic locale fixes %X to the form 08:15:30 and keeps digit grouping out of the number,
    // whatever the global locale is.
    id.imbue(std::locale::classic());
    id << std::put_time(&utc, "%Y-%m-%d%X");
    std::srand(static_cast<unsigned>(now));
    id << '_' << std::rand();
    return id.str();
}

void CLoginDlg::OnInitDialog() {
    // Opened again after closing: calls of the earlier run still report to the closed gate.
    if (!gate_->IsOpen()) gate_ = ondrava::QueuedCallGate::Open(context_);
    m_clientId = MakeClientId(std::time(nullptr));
    // This comes after the gate and the client id are renewed: StartCall captures the present
    // gate_, and OnRefresh asks for no ticket while the id is empty.
    if (!LoggedIn()) OnRefresh();
    else ShowLoggedIn();
    m_progress->setRange(0, kCodeSeconds);
    m_progress->setValue(0);
}

// One button serves both states: logged out it asks for a new ticket, logged in it logs out.
void CLoginDlg::OnRefresh() {
    if (!LoggedIn()) {
        if (!m_clientId.empty()) StartCall(ondrava::LoginTicketThreadProc, m_clientId);
    } else {
        StartCall(ondrava::LogoutThreadProc);
    }
}

void CLoginDlg::StartCall(ondrava::CloudThreadProc proc, std::string text) {
    // The receiver shares ownership of the gate it started with, so a late answer still finds that
    // gate, closed, after gate_ has been replaced or the dialog is gone.
    std::shared_ptr<ondrava::QueuedCallGate> gate = gate_;
    ondrava::CloudReceiver receiver = [gate, this](ondrava::CloudResult result) {
        gate->Post([this, result = std::move(result)]() mutable { OnCloudResult(std::move(result)); });
    };
    ondrava::StartCloudThread(proc, {std::move(receiver), {}, 0, std::move(text)});
}

void CLoginDlg::OnCloudResult(ondrava::CloudResult result) {
    switch (result.code) {
    case ondrava::kCloudFailed:
        // A failure of any call lands here, a poll's too: one failed poll ends the countdown and
        // invalidates the code on show.
        m_bCodeValid = false;
        m_progress->setValue(0);
        StopTimer();
        refresh_->setEnabled(true);
        ShowMembers();
        ondrava::ShowUtf8Message(ondrava::GbkToUtf8(result.Text()), MB_OK);
        break;
    case ondrava::kCloudLoginTicket: {
        const std::string& ticket = result.Text();
        if (ticket.empty()) break;
        m_nTicks = 0;
        m_bCodeValid = true;
        m_strTicket = AnsiToQString(ticket);
        try {
            // Level HIGH lets a partly damaged code still be read, at the price of room: a long
            // ticket reaches the size limit sooner, and encodeText then throws.
            code_ = std::make_unique<qrcodegen::QrCode>(
                qrcodegen::QrCode::encodeText(ticket.c_str(), qrcodegen::QrCode::Ecc::HIGH));
        } catch (const std::exception&) {
            // Too long for any version at this level: the code can never be scanned.
            code_.reset();
            ExpireCode();
            break;
        }
        ShowMembers();
        m_progress->setValue(1);
        timer_->start();
        m_nTimerId = kCountdownTimerId;
        // While the countdown runs the button stays disabled; expiry or a failed call enables it
        // again.
        refresh_->setEnabled(false);
        break;
    }
    case ondrava::kCloudLoginUser:
        if (result.Login().accessToken.empty()) break; // not confirmed yet
        StopTimer();
        // The message runs its own event loop: another poll's answer arriving there must not log in
        // a second time; the dialog closes after it anyway.
        gate_->Close();
        // This also sets m_strPrompt, which the message below shows, so it has to come first.
        ShowLoggedIn();
        ondrava::ShowUtf8Message(m_strPrompt.toStdString(), MB_OK | MB_ICONINFORMATION);
        reject();
        break;
    case ondrava::kCloudLoggedOut:
        m_strPrompt = kScanPrompt;
        refresh_->setText(QStringLiteral("刷新"));
        m_progress->setVisible(true);
        ShowMembers();
        // With the account now cleared, this takes the ticket branch and a fresh code follows the
        // logout at once.
        OnRefresh();
        break;
    default:
        break;
    }
}

void CLoginDlg::OnTimer(int id) {
    // StopTimer sets m_nTimerId to 0, so a timeout that still arrives after it is ignored.
    if (id == 0 || id != m_nTimerId) return;
    const int old = m_nTicks++;
    // Timeouts 1 to 60 advance the bar, and those at 10, 20 and so on up to 60 also poll; the 61st
    // finds old == 60 and expires the code.
    if (old >= kCodeSeconds) {
        ExpireCode();
        return;
    }
    m_progress->setValue(m_nTicks);
    if (m_nTicks % kPollSeconds == 0) {
        const std::string ticket = QStringToAnsi(m_strTicket);
        if (!ticket.empty()) StartCall(ondrava::LoginUserThreadProc, ticket);
    }
}

void CLoginDlg::ExpireCode() {
    m_bCodeValid = false;
    m_progress->setValue(0);
    StopTimer();
    refresh_->setEnabled(true);
    ShowMembers();
}

void CLoginDlg::StopTimer() {
    timer_->stop();
    m_nTimerId = 0;
}

void CLoginDlg::ShowLoggedIn() {
    m_strPrompt = AnsiToQString(ondrava::currentLogin().userAccount) + QStringLiteral("  已登录.\n");
    refresh_->setText(QStringLiteral("注销"));
    refresh_->setEnabled(true);
    m_progress->setVisible(false);
    ShowMembers();
}

void CLoginDlg::ShowMembers() {
    prompt_->setText(m_strPrompt);
    // Before the first ticket there is nothing to expire, so a failed first call does not show the
    // label.
    expired_->setVisible(!m_strTicket.isEmpty() && !m_bCodeValid);
    update();
}

QImage CLoginDlg::CodeImage() const {
    if (!code_ || m_strTicket.isEmpty()) return {};
    const int size = code_->getSize();
    QImage image(size, size, QImage::Format_RGB32);
    const QRgb light = m_bCodeValid ? qRgb(255, 255, 255) : qRgb(127, 127, 127);
    for (int y = 0; y < size; ++y) {
        // RGB32 stores one 32-bit value a pixel, which is what allows a scan line to be written as
        // QRgb.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size; ++x) line[x] = code_->getModule(x, y) ? qRgb(0, 0, 0) : light;
    }
    return image;
}

QRect CLoginDlg::CodeRect() const {
    const QRect client = rect();
    // In the fixed 300 x 420 window this gives left (300 - 200) / 2 = 50 and top (420 - 200) / 2 -
    // 10 = 100.
    return {client.left() + (client.width() - kCodeSide) / 2, client.top() + (client.height() - kCodeSide) / 2 - 10,
            kCodeSide, kCodeSide};
}

void CLoginDlg::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    if (isMinimized()) return;
    const QImage image = CodeImage();
    if (image.isNull()) return;
    QPainter painter(this);
    // Smoothing would blur the module edges when the small image is enlarged to 200 pixels a side.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(CodeRect(), image);
}
