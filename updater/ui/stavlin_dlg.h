#pragma once
// The updater's one window (dialog 102, "Ondrava更新程序 v1.1"): a progress bar (1001), the file line
// (1002), the byte line (1003) and "取消" (2).
//
// Once shown it runs the update check; when a newer version is announced the installer runs on the
// dialog's own thread and reports back through queued calls (the WM_UPDATE_STATUS codes, the file
// name, its messages). The dialog closes only after the installer (and with it its download) ended.
// Cancel stops a download; from the download's end until the installer's it is disabled, so an
// install is never broken off while it writes the program folder.

#include "updater/install_update.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

class CMyProCtrl;
class QLabel;
class QPushButton;

namespace ondrava {
class QueuedCallGate;
}

class CStavlinDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 102;
    // WM_USER + 1001: the start, posted by OnInitDialog.
    static constexpr unsigned WM_UPDATE_START = 0x0400 + 1001;

    using Installer = std::function<bool(const ondrava::InstallFolders&, const ondrava::InstallReports&,
                                         ondrava::InstallCancel&)>;

    // `installer` runs on the dialog's thread once a newer version is announced (InstallUpdate unless
    // a test gives another).
    explicit CStavlinDlg(QWidget* parent = nullptr, Installer installer = ondrava::InstallUpdate);
    // Lets the installer end (cancelled) and joins it.
    ~CStavlinDlg() override;

    // The icon, the bar at 0 of 0-100, both lines empty, and the start posted as a queued call. Runs
    // when the dialog is first shown.
    void OnInitDialog();
    // Recovers an install cut short, then runs the update check; without a newer version "最新版本,
    // 无须更新." (the server said so) or "不能连接网络." (it could not be asked), and the dialog closes.
    void OnUpdateStart();
    // One WM_UPDATE_STATUS report (code, value).
    void OnUpdateStatus(int code, std::int64_t value);
    // "取消": stops the download and closes once the installer ended; nothing while it installs.
    void OnCancel();

    // Starts the installer on the dialog's thread for the program folder recorded as "OndravaDir";
    // false when it cannot run (no work folder, no thread to be had).
    bool StartInstaller();
    bool InstallerRunning() const { return installerRunning_; }

    // Members as the window keeps them.
    std::int64_t m_nTotalLength = 0;
    int m_nFileCount = 1;
    QString m_strFileName;

    CMyProCtrl* Progress() const { return progress_; }
    QLabel* FileLine() const { return fileLine_; }
    QLabel* ByteLine() const { return byteLine_; }
    QPushButton* CancelButton() const { return cancelButton_; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnInstallerEnded();
    // Closes now, or once the installer ended.
    void RequestClose();
    void StartMainProgram();

    Installer installer_;
    CMyProCtrl* progress_;
    QLabel* fileLine_;
    QLabel* byteLine_;
    QPushButton* cancelButton_;
    bool initialised_ = false;
    QString programFolder_; // with its separator
    std::shared_ptr<ondrava::QueuedCallGate> gate_;
    ondrava::InstallCancel cancel_;
    std::thread installerThread_;
    bool installerRunning_ = false;
    bool closeRequested_ = false;
};
