#include "update/install_recovery.h"

#include "platform/atomic_file.h"
#include "platform/program_folders.h"
#include "update/install_journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ondrava {
namespace {

namespace fs = std::filesystem;

// The journal of a real install (a package's few dozen files) is a few kilobytes; a longer one than
// this is left where it is, unread.
constexpr std::size_t kMaxJournalBytes = 64 * 1024 * 1024;
// How deep below the program folder, and through how many entries, temporaries are looked for: the
// installs put files a few folders deep at most, and the start must stay quick.
constexpr int kSweepDepth = 4;
constexpr std::size_t kSweepEntries = 100000;

bool Exists(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// True when nothing is left at `path`.
bool RemoveIfThere(const AtomicFileCalls& calls, const std::string& path) {
    return calls.unlink(path.c_str()) == 0 || errno == ENOENT;
}

// The journal's bytes, read under an exclusive lock, so that two programs starting together do not
// recover the same install at once; nothing when there is no journal (any more).
class LockedJournal {
public:
    explicit LockedJournal(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK)) {}
    ~LockedJournal() {
        if (fd_ >= 0) ::close(fd_); // and with it the lock
    }
    LockedJournal(const LockedJournal&) = delete;
    LockedJournal& operator=(const LockedJournal&) = delete;

    bool Exists() const { return fd_ >= 0; }

    // The bytes; nothing when the journal is gone (removed by another recovery while this one waited
    // for the lock) or cannot be read.
    std::optional<std::string> Read() {
        if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0) return std::nullopt;
        struct stat info;
        if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink == 0) return std::nullopt;
        std::string bytes;
        char block[65536];
        while (bytes.size() <= kMaxJournalBytes) {
            const ssize_t got = ::read(fd_, block, sizeof block);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return std::nullopt;
            if (got == 0) return bytes;
            bytes.append(block, static_cast<std::size_t>(got));
        }
        return std::nullopt;
    }

    // Whether the journal still stands at `path` (a journal written anew since is another install's).
    bool StillAt(const std::string& path) const {
        struct stat open;
        struct stat named;
        return ::fstat(fd_, &open) == 0 && open.st_nlink > 0 && ::lstat(path.c_str(), &named) == 0 &&
               open.st_ino == named.st_ino && open.st_dev == named.st_dev;
    }

private:
    int fd_;
};

bool SyncTargetFolders(const AtomicFileCalls& calls, const InstallJournal& journal) {
    std::set<std::string> folders;
    for (const InstallJournalItem& item : journal.items)
        folders.insert(FolderOf(item.target));
    bool synced = true;
    for (const std::string& folder : folders)
        synced = calls.syncDirectory(folder.c_str()) == 0 && synced;
    return synced;
}

// Cut short while copying: only the new files exist, none was renamed.
bool RemoveNewFiles(const AtomicFileCalls& calls, const InstallJournal& journal) {
    bool removed = true;
    for (const InstallJournalItem& item : journal.items)
        removed = RemoveIfThere(calls, item.temporary) && removed;
    return removed;
}

// Every new file is in place: only the backups are left to go.
bool Finish(const AtomicFileCalls& calls, const InstallJournal& journal) {
    bool finished = true;
    for (const InstallJournalItem& item : journal.items)
        finished = RemoveIfThere(calls, item.backup) && finished;
    return finished;
}

// Undone in reverse, as the transaction undoes a failed rename: a backup goes back onto its target
// (over the new file, if it got there), an added file that got there goes; then the new files go.
bool Undo(const AtomicFileCalls& calls, const InstallJournal& journal) {
    bool undone = true;
    for (auto item = journal.items.rbegin(); item != journal.items.rend(); ++item) {
        if (Exists(item->backup)) {
            undone = calls.rename(item->backup.c_str(), item->target.c_str()) == 0 && undone;
        } else if (!item->existed && !Exists(item->temporary)) {
            // Every new file existed when the renames began: gone from its name, it is at the target.
            undone = RemoveIfThere(calls, item->target) && undone;
        }
    }
    return RemoveNewFiles(calls, journal) && undone;
}

// The process of an install temporary directly in `folder`: ".<name>.new-<pid>-<n>", or a backup
// ".<name>.old-<pid>-<n>" whose file stands beside it.
std::optional<pid_t> InstallTemporaryProcess(const std::string& folder, std::string_view name) {
    if (name.size() < 2 || name.front() != '.') return std::nullopt;
    for (std::string_view kind : {std::string_view(".new-"), std::string_view(".old-")}) {
        const std::size_t at = name.rfind(kind);
        if (at == std::string_view::npos || at < 2) continue;
        const std::optional<pid_t> pid = TemporaryNameProcess(name.substr(at + kind.size()));
        if (!pid) continue;
        if (kind == ".new-") return pid;
        // A backup's name holds its file's name whole only below the length at which names are cut.
        const std::string_view file = name.substr(1, at - 1);
        if (file.size() < 128 && Exists(folder + "/" + std::string(file))) return pid;
        return std::nullopt;
    }
    return std::nullopt;
}

void RemoveAbandonedInstallFiles(const fs::path& programFolder) {
    if (programFolder.empty()) return;
    std::vector<std::string> folders{programFolder.string()};
    std::error_code error;
    fs::recursive_directory_iterator walk(programFolder, fs::directory_options::skip_permission_denied,
                                          error);
    std::size_t seen = 0;
    for (; !error && walk != fs::recursive_directory_iterator() && ++seen <= kSweepEntries;
         walk.increment(error)) {
        std::error_code typeError;
        if (walk->is_symlink(typeError) || !walk->is_directory(typeError)) continue;
        if (walk.depth() + 1 >= kSweepDepth) {
            walk.disable_recursion_pending();
            continue;
        }
        folders.push_back(walk->path().string());
    }
    const AtomicFileCalls calls = InstalledAtomicFileCalls();
    for (const std::string& folder : folders) {
        RemoveFilesOfEndedProcesses(
            folder, [&folder](std::string_view name) { return InstallTemporaryProcess(folder, name); },
            calls);
    }
}

InstallRecovery RecoverFromJournal(const std::string& path) {
    LockedJournal locked(path);
    if (!locked.Exists()) return InstallRecovery::kNothing;
    const std::optional<std::string> bytes = locked.Read();
    // Removed by another recovery while this one waited: nothing left to do.
    if (!locked.StillAt(path)) return InstallRecovery::kNothing;
    // A journal that cannot be read is kept, and so is everything it may name.
    if (!bytes) return InstallRecovery::kIncomplete;
    const AtomicFileCalls calls = InstalledAtomicFileCalls();
    const std::optional<InstallJournal> journal = ParseInstallJournal(*bytes);
    if (!journal) {
        calls.unlink(path.c_str());
        return InstallRecovery::kUnreadableJournal;
    }
    // Recovery runs before this process installs anything: a journal with its id is an ended
    // process's whose id came round again.
    if (journal->pid != ::getpid() && !ProcessHasEnded(journal->pid)) return InstallRecovery::kInstallerRuns;

    InstallRecovery result = InstallRecovery::kRolledBack;
    bool done = false;
    if (journal->phase == InstallPhase::kCopying) {
        done = RemoveNewFiles(calls, *journal);
    } else {
        bool everyNewFilePlaced = true;
        for (const InstallJournalItem& item : journal->items)
            everyNewFilePlaced = everyNewFilePlaced && !Exists(item.temporary);
        if (everyNewFilePlaced) result = InstallRecovery::kRolledForward;
        done = everyNewFilePlaced ? Finish(calls, *journal) : Undo(calls, *journal);
    }
    // The files' new names must last before the journal that would mend them goes.
    done = SyncTargetFolders(calls, *journal) && done;
    if (!done) return InstallRecovery::kIncomplete;
    calls.unlink(path.c_str());
    calls.syncDirectory(FolderOf(path).c_str());
    return result;
}

} // namespace

InstallRecovery RecoverInstall(const fs::path& workFolder, const fs::path& programFolder) {
    const std::string journal = (workFolder / kInstallJournalFileName).string();
    // A journal whose writing was cut short left its temporary.
    RemoveAbandonedTemporaries(journal, AtomicLinkMode::kReplace);
    const InstallRecovery result = RecoverFromJournal(journal);
    if (result == InstallRecovery::kInstallerRuns || result == InstallRecovery::kIncomplete) return result;
    RemoveAbandonedInstallFiles(programFolder);
    return result;
}

InstallRecovery RecoverInstallAtStart(const fs::path& programFolder) {
    const fs::path data = DataFolder();
    if (data.empty()) return InstallRecovery::kNothing;
    return RecoverInstall(data / "update", programFolder);
}

} // namespace ondrava
