#include "updater/install_transaction.h"

#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <set>

namespace ondrava {
namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;

struct Split {
    std::string folder; // with its '/' ("" for the current folder)
    std::string base;
};

Split SplitPath(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {std::string(), path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::string FolderToSync(const std::string& path) {
    Split split = SplitPath(path);
    if (split.folder.empty()) return ".";
    if (split.folder.size() == 1) return "/";
    return split.folder.substr(0, split.folder.size() - 1);
}

// A name beside `path` that nothing has: ".<name>.<kind>-<pid>-<n>".
std::string FreeSibling(const std::string& path, const char* kind) {
    static std::atomic<unsigned> counter{0};
    Split split = SplitPath(path);
    while (true) {
        std::string name = split.folder + "." + split.base.substr(0, 128) + "." + kind + "-" +
                           std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
        struct stat info;
        if (::lstat(name.c_str(), &info) == 0) continue;
        // Free, or unusable for another reason (a file on the way, a name too long): the call that
        // makes it then fails, and no other name would fare better.
        return name;
    }
}

struct FileCloser {
    int fd;
    ~FileCloser() {
        if (fd >= 0) ::close(fd);
    }
};

mode_t NewMode(mode_t base, const InstallItem& item, const struct stat& source) {
    base &= 0777;
    if (item.keepTargetMode) return base;
    if ((source.st_mode & S_IXUSR) != 0) return base | ((base & 0444) >> 2);
    return base & ~static_cast<mode_t>(0111);
}

// Copies the item's source to a new temporary file beside its target, with the new file's mode,
// flushed to the disk. The temporary's name is left in `temporary` as soon as it exists.
bool CopyToTemporary(const AtomicFileCalls& calls, const InstallItem& item, std::string& temporary) {
    FileCloser source{::open(item.source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
    struct stat sourceInfo;
    if (source.fd < 0 || ::fstat(source.fd, &sourceInfo) != 0 || !S_ISREG(sourceInfo.st_mode)) return false;
    struct stat targetInfo;
    const bool exists = ::lstat(item.target.c_str(), &targetInfo) == 0;
    // A file never takes the place of a folder.
    if (exists && S_ISDIR(targetInfo.st_mode)) return false;
    const bool replacing = exists && S_ISREG(targetInfo.st_mode);

    std::string name = FreeSibling(item.target, "new");
    int fd = calls.open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    temporary = name;
    auto fail = [&] {
        calls.close(fd);
        return false;
    };

    auto block = std::make_unique<unsigned char[]>(kBlockBytes);
    while (true) {
        ssize_t got = ::read(source.fd, block.get(), kBlockBytes);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return fail();
        if (got == 0) break;
        std::size_t written = 0;
        while (written < static_cast<std::size_t>(got)) {
            ssize_t put = calls.write(fd, block.get() + written, static_cast<std::size_t>(got) - written);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return fail();
            written += static_cast<std::size_t>(put);
        }
    }
    // The usual mode of a new file is what the umask made of 0666 when it was created.
    struct stat created;
    if (::fstat(fd, &created) != 0) return fail();
    mode_t mode = NewMode(replacing ? targetInfo.st_mode : created.st_mode, item, sourceInfo);
    if (::fchmod(fd, mode) != 0) return fail();
    if (calls.fsync(fd) != 0) return fail();
    return calls.close(fd) == 0;
}

struct Step {
    std::string temporary; // until it is renamed onto the target
    std::string backup;    // the old target, once it is renamed away
    bool placed = false;
};

bool SyncFolders(const AtomicFileCalls& calls, const std::vector<InstallItem>& items) {
    std::set<std::string> folders;
    for (const InstallItem& item : items) folders.insert(FolderToSync(item.target));
    bool synced = true;
    for (const std::string& folder : folders) {
        if (calls.syncDirectory(folder.c_str()) != 0) synced = false;
    }
    return synced;
}

void RemoveTemporaries(const AtomicFileCalls& calls, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        if (!step.placed && !step.temporary.empty()) calls.unlink(step.temporary.c_str());
    }
}

// Undoes the renames of steps[0..count) in reverse.
void Undo(const AtomicFileCalls& calls, const std::vector<InstallItem>& items, std::vector<Step>& steps,
          std::size_t count) {
    for (std::size_t i = count; i-- > 0;) {
        Step& step = steps[i];
        const char* target = items[i].target.c_str();
        if (!step.backup.empty()) {
            // Renaming the backup back replaces the new file, if it got there.
            if (calls.rename(step.backup.c_str(), target) == 0) {
                step.backup.clear();
                if (step.placed) step.temporary.clear();
                step.placed = false;
            }
        } else if (step.placed) {
            if (calls.unlink(target) == 0) {
                step.placed = false;
                step.temporary.clear();
            }
        }
    }
}

} // namespace

void InstallTransaction::Add(InstallItem item) {
    auto same = std::find_if(items_.begin(), items_.end(),
                             [&](const InstallItem& existing) { return existing.target == item.target; });
    if (same != items_.end()) {
        *same = std::move(item);
    } else {
        items_.push_back(std::move(item));
    }
}

InstallCommit InstallTransaction::Run(const std::function<bool()>& stop) {
    const AtomicFileCalls calls = InstalledAtomicFileCalls();
    std::vector<Step> steps(items_.size());
    for (std::size_t i = 0; i < items_.size(); ++i) {
        std::string temporary;
        bool copied = CopyToTemporary(calls, items_[i], temporary);
        steps[i].temporary = temporary;
        if (!copied) {
            RemoveTemporaries(calls, steps);
            return InstallCommit::kNotStarted;
        }
    }
    if (stop && stop()) {
        RemoveTemporaries(calls, steps);
        return InstallCommit::kStopped;
    }

    for (std::size_t i = 0; i < items_.size(); ++i) {
        Step& step = steps[i];
        const std::string& target = items_[i].target;
        struct stat info;
        bool renamed = true;
        if (::lstat(target.c_str(), &info) == 0) {
            std::string backup = FreeSibling(target, "old");
            renamed = calls.rename(target.c_str(), backup.c_str()) == 0;
            if (renamed) step.backup = backup;
        }
        if (renamed) {
            renamed = calls.rename(step.temporary.c_str(), target.c_str()) == 0;
            step.placed = renamed;
        }
        if (!renamed) {
            Undo(calls, items_, steps, i + 1);
            RemoveTemporaries(calls, steps);
            SyncFolders(calls, items_);
            return InstallCommit::kRolledBack;
        }
    }
    // The new names must last before the old files go: a folder that cannot be flushed is undone.
    if (!SyncFolders(calls, items_)) {
        Undo(calls, items_, steps, steps.size());
        SyncFolders(calls, items_);
        return InstallCommit::kRolledBack;
    }
    for (const Step& step : steps) {
        if (!step.backup.empty()) calls.unlink(step.backup.c_str());
    }
    return InstallCommit::kCommitted;
}

bool FolderTakesNewFile(const std::string& folder) {
    const AtomicFileCalls calls = InstalledAtomicFileCalls();
    std::string probe = FreeSibling(folder + "/stavlin", "probe");
    int fd = calls.open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    calls.close(fd);
    calls.unlink(probe.c_str());
    return true;
}

} // namespace ondrava
