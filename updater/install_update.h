#pragma once
// The installer of Stavlin: fetches the package that "update_pc.txt" in the work folder names, checks
// it, unpacks it into the extraction folder and puts its files into the program folder as one
// transaction, so that the program folder ends either wholly new or exactly as it was.
//
// Runs on a worker thread of its own; it shows nothing. Everything the dialog shows reaches it through
// the reports (on the installer's thread and, for the download's codes, on the download's thread).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace ondrava {

class DownloadRequest;

// Codes (wParam) of WM_UPDATE_STATUS that the installer sends, beside the download's codes 1, 4 and 5
// (update/download_request.h).
inline constexpr int kUpdateTotalLength = 2; // value: the package length the information file gives
inline constexpr int kUpdatePosition = 3;    // value: the bar position 0-100 while the package unpacks
inline constexpr int kUpdateFileCount = 6;   // value: the number of files (not sent)
inline constexpr int kUpdateFileIndex = 7;   // value: the index of the file being fetched (1)
inline constexpr int kUpdateFileName = 8;    // the file name, given to InstallReports::fileName
inline constexpr int kUpdateInstalled = 9;   // the update is in place

// What the dialog shows when the package or the information file cannot be trusted.
inline constexpr char kDamagedPackageText[] = "升级文件已损坏.";

struct InstallFolders {
    std::filesystem::path programFolder; // the installation that is updated ("OndravaDir")
    std::filesystem::path workFolder;    // holds "update_pc.txt", the package and the folder "update"
};

struct InstallReports {
    // WM_UPDATE_STATUS codes with their values: the installer's, and the download's as it sends them.
    // (1, 2) also ends an install that could not write the program folder (nothing of it changed).
    std::function<void(int code, std::int64_t value)> status;
    // Code 8: the package's file name (UTF-8), sent before code 7.
    std::function<void(const std::string& fileName)> fileName;
    // A message for the user (kDamagedPackageText).
    std::function<void(const std::string& text)> message;
};

// Cancel of an install, set by the dialog's thread. It stops a running download at once, and ends an
// install that has not begun to write the program folder; a commit under way is never broken off.
class InstallCancel {
public:
    void Cancel();
    bool IsCancelled() const;

    // For the installer: the download that Cancel stops (null: none).
    void Attach(std::shared_ptr<DownloadRequest> download);

private:
    mutable std::mutex mutex_;
    bool cancelled_ = false;
    std::shared_ptr<DownloadRequest> download_; // guarded by mutex_
};

// The name of the information file in the work folder, which the update check leaves there when it
// announces a newer version.
inline constexpr char kUpdateInfoFileName[] = "update_pc.txt";

// Installs the update that the information file describes. Returns true when it got as far as
// installing (status 9, or (1, 2) after a failed commit was undone); false when it ended before the
// program folder was touched: nothing to install, a program folder it cannot write ((1, 2) before any
// download), a download that failed (it reported (1, 1) or (1, 2); the information file stays for the
// next try and the partial package goes, unchecked), a failed check of the package
// (kDamagedPackageText; also for a package of too many entries or bytes), a disk too full to unpack it
// ((1, 2)), or a cancel (silent: the download reported (1, 3)). The commit keeps a journal in the work
// folder (update/install_journal.h) while it runs.
bool InstallUpdate(const InstallFolders& folders, const InstallReports& reports, InstallCancel& cancel);

} // namespace ondrava
