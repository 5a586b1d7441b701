#include "updater/install_transaction.h"

#include "platform/atomic_file.h"
#include "update/install_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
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
    while (true) {
        std::string name = InstallSiblingName(path, kind, ::getpid(), counter.fetch_add(1));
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

// Copies the item's source to a new file `temporary` beside its target, with the new file's mode,
// flushed to the disk. `created` tells whether the file was made (and must go again on failure).
bool CopyToTemporary(const AtomicFileCalls& calls, const InstallItem& item, const std::string& temporary,
                     bool& created) {
    FileCloser source{::open(item.source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK)};
    struct stat sourceInfo;
    if (source.fd < 0 || ::fstat(source.fd, &sourceInfo) != 0 || !S_ISREG(sourceInfo.st_mode)) return false;
    struct stat targetInfo;
    const bool exists = ::lstat(item.target.c_str(), &targetInfo) == 0;
    // A file never takes the place of a folder.
    if (exists && S_ISDIR(targetInfo.st_mode)) return false;
    const bool replacing = exists && S_ISREG(targetInfo.st_mode);

    int fd = calls.open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    created = true;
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
    struct stat made;
    if (::fstat(fd, &made) != 0) return fail();
    mode_t mode = NewMode(replacing ? targetInfo.st_mode : made.st_mode, item, sourceInfo);
    if (::fchmod(fd, mode) != 0) return fail();
    if (calls.fsync(fd) != 0) return fail();
    return calls.close(fd) == 0;
}

// One item's names and how far it got. The names are chosen before anything is written, so that the
// journal can name them.
struct Step {
    std::string temporary; // the new file, until it is renamed onto the target
    std::string backup;    // where the old target goes
    bool existed = false;  // a file stood at the target
    bool created = false;  // the temporary exists
    bool aside = false;    // the old target is at the backup's name
    bool placed = false;   // the temporary was renamed onto the target
};

bool SyncFolders(const AtomicFileCalls& calls, const std::vector<InstallItem>& items) {
    std::set<std::string> folders;
    for (const InstallItem& item : items)
        folders.insert(FolderToSync(item.target));
    bool synced = true;
    for (const std::string& folder : folders) {
        if (calls.syncDirectory(folder.c_str()) != 0) synced = false;
    }
    return synced;
}

// True when no temporary is left.
bool RemoveTemporaries(const AtomicFileCalls& calls, std::vector<Step>& steps) {
    bool removed = true;
    for (Step& step : steps) {
        if (!step.created || step.placed) continue;
        if (calls.unlink(step.temporary.c_str()) == 0 || errno == ENOENT) {
            step.created = false;
        } else {
            removed = false;
        }
    }
    return removed;
}

// Undoes the renames of steps[0..count) in reverse; true when every target is as it was.
bool Undo(const AtomicFileCalls& calls, const std::vector<InstallItem>& items, std::vector<Step>& steps,
          std::size_t count) {
    bool undone = true;
    for (std::size_t i = count; i-- > 0;) {
        Step& step = steps[i];
        const char* target = items[i].target.c_str();
        if (step.aside) {
            // Renaming the backup back replaces the new file, if it got there.
            if (calls.rename(step.backup.c_str(), target) == 0) {
                step.aside = false;
                if (step.placed) step.created = false;
                step.placed = false;
            } else {
                undone = false;
            }
        } else if (step.placed) {
            if (calls.unlink(target) == 0) {
                step.placed = false;
                step.created = false;
            } else {
                undone = false;
            }
        }
    }
    return undone;
}

InstallJournal JournalOf(const std::vector<InstallItem>& items, const std::vector<Step>& steps,
                         InstallPhase phase) {
    InstallJournal journal;
    journal.pid = ::getpid();
    journal.phase = phase;
    for (std::size_t i = 0; i < items.size(); ++i)
        journal.items.push_back({items[i].target, steps[i].backup, steps[i].temporary, steps[i].existed});
    return journal;
}

// Writes the journal (none when `path` is empty) atomically; false when it could not be written.
bool WriteJournal(const std::string& path, const std::vector<InstallItem>& items,
                  const std::vector<Step>& steps, InstallPhase phase) {
    if (path.empty()) return true;
    const std::string text = FormatInstallJournal(JournalOf(items, steps, phase));
    return WriteFileAtomically(path, {reinterpret_cast<const unsigned char*>(text.data()), text.size()},
                               AtomicLinkMode::kReplace)
        .Succeeded();
}

void RemoveJournal(const AtomicFileCalls& calls, const std::string& path) {
    if (path.empty()) return;
    calls.unlink(path.c_str());
    calls.syncDirectory(FolderToSync(path).c_str());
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

void InstallTransaction::SetJournal(std::string path) {
    journal_ = std::move(path);
}

InstallCommit InstallTransaction::Run(const std::function<bool()>& stop) {
    const AtomicFileCalls calls = InstalledAtomicFileCalls();
    // The journal names every file by its absolute path, so that a recovery finds them from anywhere.
    if (!journal_.empty()) {
        for (InstallItem& item : items_) {
            std::error_code error;
            const std::filesystem::path absolute = std::filesystem::absolute(item.target, error);
            if (!error) item.target = absolute.lexically_normal().string();
        }
    }
    std::vector<Step> steps(items_.size());
    for (std::size_t i = 0; i < items_.size(); ++i) {
        struct stat info;
        steps[i].existed = ::lstat(items_[i].target.c_str(), &info) == 0;
        steps[i].temporary = FreeSibling(items_[i].target, "new");
        steps[i].backup = FreeSibling(items_[i].target, "old");
    }
    // Until the renames begin, failing or stopping leaves the targets untouched.
    auto notStarted = [&](InstallCommit result) {
        if (RemoveTemporaries(calls, steps)) RemoveJournal(calls, journal_);
        return result;
    };
    // A journal that is there already belongs to an install not yet recovered (or running): it must
    // not be overwritten.
    struct stat existing;
    if (!journal_.empty() && ::lstat(journal_.c_str(), &existing) == 0) return InstallCommit::kNotStarted;
    if (!WriteJournal(journal_, items_, steps, InstallPhase::kCopying)) return InstallCommit::kNotStarted;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (!CopyToTemporary(calls, items_[i], steps[i].temporary, steps[i].created))
            return notStarted(InstallCommit::kNotStarted);
    }
    if (stop && stop()) return notStarted(InstallCommit::kStopped);
    if (!WriteJournal(journal_, items_, steps, InstallPhase::kRenaming))
        return notStarted(InstallCommit::kNotStarted);

    // A failed undo keeps the journal, so that the next start finishes it.
    auto rollBack = [&](std::size_t count) {
        bool undone = Undo(calls, items_, steps, count);
        undone = RemoveTemporaries(calls, steps) && undone;
        SyncFolders(calls, items_);
        if (undone) RemoveJournal(calls, journal_);
        return InstallCommit::kRolledBack;
    };
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Step& step = steps[i];
        const std::string& target = items_[i].target;
        if (step.existed) {
            if (calls.rename(target.c_str(), step.backup.c_str()) != 0) return rollBack(i);
            step.aside = true;
        }
        if (calls.rename(step.temporary.c_str(), target.c_str()) != 0) return rollBack(i + 1);
        step.placed = true;
    }
    // The new names must last before the old files go: a folder that cannot be flushed is undone.
    if (!SyncFolders(calls, items_)) return rollBack(steps.size());
    for (const Step& step : steps) {
        if (step.aside) calls.unlink(step.backup.c_str());
    }
    SyncFolders(calls, items_);
    RemoveJournal(calls, journal_);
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
