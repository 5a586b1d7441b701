#include "updater/install_update.h"

#include "app/update/download_request.h"

namespace ondrava {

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
    (void)folders;
    (void)reports;
    (void)cancel;
    return false;
}

} // namespace ondrava
