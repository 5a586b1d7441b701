/*
 * Takes one update from the dialog's first showing to its close. The first show posts the start,
 * which recovers, checks and, for a newer version, leaves the installer working on
 * installerThread_. The installer's reports reach the widgets through calls posted to gate_, so
 * the labels and the bar change on the user-interface thread. The window closes when
 * closeRequested_ is set and installerRunning_ is false; whichever of RequestClose and
 * OnInstallerEnded completes that pair does it.
 */
#include "updater/ui/stavlin_dlg.h"

#include "platform/docview/shell_start.h"
#include "platform/message_sink.h"
#include "platform/program_folders.h"
#include "platform/ui/my_pro_ctrl.h"
#include "platform/ui/program_icon.h"
#include "platform/ui/queued_status_sink.h"
#include "platform/ui/settings.h"
#include "update/download_request.h"
#include "update/install_recovery.h"
#include "updater/ui/run_update_check.h"
#include "updater/update_progress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QVBoxLayout>

#include <system_error>

#ifndef ONDRAVA_WEB_ADDRESS
// A build may define its own address; it must be a string literal, because it initialises a char
// array.
#define ONDRAVA_WEB_ADDRESS "https://ondrava.example/"
#endif

using ondrava::ShellRequest;

namespace {

constexpr char kDownloadSite[] = ONDRAVA_WEB_ADDRESS;

// The program folder the check recorded ("OndravaDir"), else the updater's own; with its separator.
QString RecordedProgramFolder() {
    QString folder = ondrava::OpenSettings()->value(QStringLiteral("OndravaDir")).toString();
    if (folder.isEmpty()) folder = QString::fromStdString(ondrava::ProgramFolder().string());
    // StartMainProgram appends the program's name directly, so "/opt/x" has to become "/opt/x/"
    // here.
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

} // namespace

CStavlinDlg::CStavlinDlg(QWidget* parent, Installer installer)
    : QDialog(parent), installer_(std::move(installer)) {
    setObjectName(QStringLiteral("CStavlinDlg"));
    setWindowTitle(QStringLiteral("Ondrava更新程序 v1.1"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    progress_ = new CMyProCtrl(this);
    progress_->setObjectName(QStringLiteral("1001"));
    progress_->setMinimumHeight(24);
    fileLine_ = new QLabel(this);
    fileLine_->setObjectName(QStringLiteral("1002"));
    byteLine_ = new QLabel(this);
    byteLine_->setObjectName(QStringLiteral("1003"));
    cancelButton_ = new QPushButton(QStringLiteral("取消"), this);
    cancelButton_->setObjectName(QStringLiteral("2"));
    // A push button in a QDialog is auto-default otherwise, and Enter would cancel the update.
    cancelButton_->setAutoDefault(false);
    connect(cancelButton_, &QPushButton::clicked, this, &CStavlinDlg::OnCancel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(progress_);
    layout->addWidget(fileLine_);
    layout->addWidget(byteLine_);
    layout->addLayout(buttons);
    setFixedSize(380, 150);

    gate_ = ondrava::QueuedCallGate::Open(this);
}

// The gate closes before the join, as the reports use this dialog. Cancelling first keeps the join
// from waiting for a whole download, and a std::thread destroyed while still joinable would
// terminate the program.
CStavlinDlg::~CStavlinDlg() {
    gate_->Close();
    cancel_.Cancel();
    if (installerThread_.joinable()) installerThread_.join();
}

// A dialog hidden and shown again gets another show event; the flag keeps the update from starting
// twice.
void CStavlinDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (initialised_) return;
    initialised_ = true;
    OnInitDialog();
}

void CStavlinDlg::OnInitDialog() {
    setWindowIcon(ondrava::ProgramIcon());
    progress_->setRange(0, 100);
    progress_->setValue(0);
    fileLine_->clear();
    byteLine_->clear();
    // The check blocks for up to a second: the window stands drawn first.
    gate_->Post([this] { OnUpdateStart(); });
}

void CStavlinDlg::OnUpdateStart() {
    // An install cut short is finished or undone before the program folder is looked at again.
    ondrava::RecoverInstallAtStart(RecordedProgramFolder().toStdString());
    switch (ondrava::RunUpdateCheck(*this)) {
    case ondrava::UpdateAnswer::kNewer:
        // A newer version that cannot be installed here is this machine's failure, not "up to date".
        if (!installerRunning_) OnUpdateStatus(ondrava::kUpdateFailed, ondrava::kFailedLocalFile);
        // Skips the RequestClose below: the window has to stay for the installer's reports, and
        // the local failure above has already requested the close itself.
        return;
    case ondrava::UpdateAnswer::kNoNewer:
        ondrava::ShowUtf8Message("最新版本, 无须更新.", MB_OK | MB_ICONINFORMATION);
        break;
    case ondrava::UpdateAnswer::kNotAsked:
        ondrava::ShowUtf8Message("不能连接网络.", MB_OK);
        break;
    }
    RequestClose();
}

bool CStavlinDlg::StartInstaller() {
    // A thread that has finished but is not yet joined is still joinable, and assigning a new one
    // over it would terminate the program.
    if (installerRunning_ || installerThread_.joinable()) return false;
    programFolder_ = RecordedProgramFolder();
    std::error_code error;
    ondrava::InstallFolders folders{programFolder_.toStdString(), ondrava::DataSubfolder("update", error)};
    if (error) return false;

    ondrava::InstallReports reports;
    reports.status = ondrava::QueuedStatusSink(gate_, [this](int code, std::int64_t value) {
        OnUpdateStatus(code, value);
    });
    // The thread's callbacks hold their own shared reference, so the gate outlives each of them.
    auto gate = gate_;
    // The text is converted on the installer's thread, but m_strFileName is written in the queued
    // call. The name must be reported before its kUpdateFileIndex, which puts it on the file line.
    reports.fileName = [this, gate](const std::string& name) {
        gate->Post([this, text = QString::fromStdString(name)] { m_strFileName = text; });
    };
    reports.message = [gate](const std::string& text) {
        gate->Post([text] { ondrava::ShowUtf8Message(text, MB_OK); });
    };

    try {
        installerThread_ = std::thread([this, gate, folders = std::move(folders), reports = std::move(reports)] {
            // The returned bool is not used; the outcome arrives as status codes. The end is
            // posted last, after the installer's own reports.
            installer_(folders, reports, cancel_);
            gate->Post([this] { OnInstallerEnded(); });
        });
    } catch (const std::system_error&) {
        return false;
    }
    // Set after the thread has started, yet in time: OnInstallerEnded is queued to this same
    // thread and cannot run before this method returns.
    installerRunning_ = true;
    return true;
}

void CStavlinDlg::OnInstallerEnded() {
    installerRunning_ = false;
    if (installerThread_.joinable()) installerThread_.join();
    // After a failed check the dialog stays until the user cancels.
    cancelButton_->setEnabled(true);
    // The base class is called by name because this class's reject() leads to OnCancel, which
    // would only request the close again.
    if (closeRequested_) QDialog::reject();
}

void CStavlinDlg::RequestClose() {
    closeRequested_ = true;
    if (!installerRunning_) QDialog::reject();
}

void CStavlinDlg::StartMainProgram() {
    ondrava::ShellStart({ShellRequest::StartProgram, programFolder_ + QStringLiteral("OndravaPc"), {}});
}

// Progress reports rely on an earlier kUpdateTotalLength, and file index reports on an earlier
// kUpdateFileCount.
void CStavlinDlg::OnUpdateStatus(int code, std::int64_t value) {
    switch (code) {
    case ondrava::kUpdateFailed:
        if (value == ondrava::kFailedRequest) {
            ondrava::ShowUtf8Message("不能连接网络.", MB_OK);
        } else if (value == ondrava::kFailedLocalFile) {
            const std::string site = kDownloadSite;
            ondrava::ShowUtf8Message("不能建立本地文件.\n请到" + site + " 下载完整安装包.", MB_OK);
            ondrava::ShellStart({ShellRequest::OpenUrl, QString::fromStdString(site), {}});
            StartMainProgram();
            RequestClose();
        }
        break;
    case ondrava::kUpdateTotalLength:
        m_nTotalLength = value;
        break;
    case ondrava::kUpdatePosition:
        if (progress_->value() != value) progress_->setValue(static_cast<int>(value));
        break;
    case ondrava::kUpdateProgress:
        // With a total of 2000, a value of 500 gives "500/2000" and 25 on the bar. While the total
        // is 0 the text still changes but the bar stays where it is.
        byteLine_->setText(QString::fromStdString(ondrava::ProgressBytesText(value, m_nTotalLength)));
        if (std::optional<int> percent = ondrava::ProgressPercent(value, m_nTotalLength);
            percent && progress_->value() != *percent)
            progress_->setValue(*percent);
        break;
    case ondrava::kUpdateComplete:
        progress_->setValue(100);
        byteLine_->setText(QString::fromStdString(ondrava::ProgressBytesText(m_nTotalLength, m_nTotalLength)));
        // From here until the installer ends it writes the program folder: no cancel.
        cancelButton_->setEnabled(false);
        break;
    case ondrava::kUpdateFileCount:
        m_nFileCount = static_cast<int>(value);
        break;
    case ondrava::kUpdateFileIndex:
        // The name is filled in last, so a "%1" or "%2" inside it is not taken for a placeholder.
        fileLine_->setText(QStringLiteral("%1/%2 %3").arg(value).arg(m_nFileCount).arg(m_strFileName));
        break;
    case ondrava::kUpdateInstalled:
        ondrava::ShowUtf8Message("Ondrava电脑端更新成功。", MB_OK);
        StartMainProgram();
        // The installer still counts as running here, so this only records the request and
        // OnInstallerEnded closes the window.
        RequestClose();
        break;
    default:
        break;
    }
}

void CStavlinDlg::OnCancel() {
    // A disabled button stops clicks, but Escape and the close button still come here through
    // reject().
    if (!cancelButton_->isEnabled()) return;
    cancel_.Cancel();
    RequestClose();
}

void CStavlinDlg::reject() {
    // Escape and the window's close button are the Cancel button.
    OnCancel();
}
