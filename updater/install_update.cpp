#include "updater/install_update.h"

#include "update/download_request.h"
#include "update/install_journal.h"
#include "update/start_download.h"
#include "update/update_info.h"
#include "updater/install_transaction.h"
#include "updater/md5_checksum.h"
#include "updater/package_stage.h"
#include "updater/remove_folder.h"
#include "updater/update_names.h"
#include "updater/update_progress.h"

#include <sys/stat.h>

namespace ondrava {
namespace {

// The folder inside the work folder that a ".zip" package is unpacked into.
constexpr char kExtractionFolderName[] = "update";

void Report(const InstallReports& reports, int code, std::int64_t value) {
    if (reports.status) reports.status(code, value);
}

void ShowDamaged(const InstallReports& reports) {
    if (reports.message) reports.message(kDamagedPackageText);
}

// The information file's names, checked before anything is fetched: the package is one file in the
// work folder (not one the installer keeps there itself), and each DEST pair names a file below the
// extraction folder and one below the program folder.
struct CheckedNames {
    std::string package;
    struct Pair {
        std::string source;
        std::string target;
    };
    std::vector<Pair> dest;
};

bool CheckNames(const UPDATE_INFO& info, CheckedNames& names) {
    if (!IsSingleFileName(info.file) || info.file == kUpdateInfoFileName || info.file == kExtractionFolderName)
        return false;
    names.package = info.file;
    for (std::size_t i = 0; i < info.destSources.size() && i < info.destTargets.size(); ++i) {
        auto source = SplitRelativeName(info.destSources[i]);
        // An empty target names the source's own name in the program folder.
        const std::string& targetName = info.destTargets[i].empty() ? info.destSources[i] : info.destTargets[i];
        auto target = SplitRelativeName(targetName);
        if (!source || !target) return false;
        names.dest.push_back({JoinComponents(*source), JoinComponents(*target)});
    }
    return true;
}

enum class Fetched {
    kWhole,
    kFailed,    // the download reported why: (1, 1) or (1, 2)
    kCancelled, // the download reported (1, 3)
};

// Fetches the package on a download thread of its own and joins it.
Fetched Download(const std::string& url, const std::filesystem::path& package, const InstallReports& reports,
                 InstallCancel& cancel) {
    RunningDownload download = StartDownload(url, package, reports.status);
    cancel.Attach(download.Request());
    const int whole = download.Join();
    cancel.Attach(nullptr);
    if (cancel.IsCancelled()) return Fetched::kCancelled;
    return whole == 1 ? Fetched::kWhole : Fetched::kFailed;
}

// Unpacking reports its progress as bar positions (code 3), each percent once.
StageOptions StagingWithProgress(const InstallReports& reports) {
    StageOptions options;
    options.progress = [&reports, shown = -1](std::uint64_t done, std::uint64_t total) mutable {
        // The bounds of a package keep both far below 2^63.
        const int percent =
            ProgressPercent(static_cast<std::int64_t>(done), static_cast<std::int64_t>(total)).value_or(100);
        if (percent == shown) return;
        shown = percent;
        Report(reports, kUpdatePosition, percent);
    };
    return options;
}

} // namespace

void InstallCancel::Cancel() {
    std::shared_ptr<DownloadRequest> download;
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        download = download_;
    }
    if (download) download->Cancel();
}

bool InstallCancel::IsCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void InstallCancel::Attach(std::shared_ptr<DownloadRequest> download) {
    bool cancelled;
    {
        std::lock_guard lock(mutex_);
        download_ = download;
        cancelled = cancelled_;
    }
    if (cancelled && download) download->Cancel();
}

bool InstallUpdate(const InstallFolders& folders, const InstallReports& reports, InstallCancel& cancel) {
    const std::filesystem::path infoFile = folders.workFolder / kUpdateInfoFileName;
    const std::filesystem::path extractionFolder = folders.workFolder / kExtractionFolderName;
    std::error_code ignored;

    UPDATE_INFO info;
    if (cancel.IsCancelled() || !ReadUpdateInfo(infoFile, &info) || info.url.empty() || info.file.empty())
        return false;

    // An installation the user cannot write is not updated: the user is sent to the full installer
    // before anything is fetched.
    if (!FolderTakesNewFile(folders.programFolder.string())) {
        std::filesystem::remove(infoFile, ignored);
        Report(reports, kUpdateFailed, kFailedLocalFile);
        return false;
    }

    CheckedNames names;
    if (!CheckNames(info, names)) {
        std::filesystem::remove(infoFile, ignored);
        ShowDamaged(reports);
        return false;
    }

    if (reports.fileName) reports.fileName(names.package);
    Report(reports, kUpdateFileIndex, 1);
    Report(reports, kUpdateTotalLength, info.length);

    const std::filesystem::path package = folders.workFolder / names.package;
    auto removeDownloads = [&] {
        std::filesystem::remove(infoFile, ignored);
        std::filesystem::remove(package, ignored);
        RemoveFolder(extractionFolder);
    };
    switch (Download(info.url + info.file, package, reports, cancel)) {
    case Fetched::kWhole:
        break;
    case Fetched::kFailed:
    case Fetched::kCancelled:
        // The download has told why; a package that did not arrive whole is not checked, only
        // removed, and the information stays for the next try.
        std::filesystem::remove(package, ignored);
        return false;
    }

    if (!FileMatchesMd5(package.string(), info.md5)) {
        removeDownloads();
        ShowDamaged(reports);
        return false;
    }

    // Sources of DEST pairs come from the extraction folder; for a package that is no archive it is
    // only cleared, so that nothing left from an earlier run is installed.
    InstallTransaction transaction;
    if (names.package.find(".zip") != std::string::npos) {
        StageResult staged = StagePackage(package.string(), extractionFolder, StagingWithProgress(reports));
        if (staged != StageResult::kStaged) {
            removeDownloads();
            // A package beyond the bounds is no package of ours; a disk too full is this machine's.
            if (staged == StageResult::kDamaged || staged == StageResult::kTooLarge) {
                ShowDamaged(reports);
            } else {
                Report(reports, kUpdateFailed, kFailedLocalFile);
            }
            return false;
        }
    } else {
        RemoveFolder(extractionFolder);
        transaction.Add({package.string(), (folders.programFolder / names.package).string(), true});
    }
    for (const CheckedNames::Pair& pair : names.dest) {
        std::string source = (extractionFolder / pair.source).string();
        transaction.Add({source, (folders.programFolder / pair.target).string(), false});
    }

    transaction.SetJournal((folders.workFolder / kInstallJournalFileName).string());
    InstallCommit commit = transaction.Run([&cancel] { return cancel.IsCancelled(); });
    removeDownloads();
    switch (commit) {
    case InstallCommit::kCommitted:
        Report(reports, kUpdateInstalled, 0);
        return true;
    case InstallCommit::kStopped:
        return false;
    case InstallCommit::kNotStarted:
    case InstallCommit::kRolledBack:
        break;
    }
    Report(reports, kUpdateFailed, kFailedLocalFile);
    return true;
}

} // namespace ondrava
