#include "platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string_view>

namespace ondrava {
namespace {

int SystemSyncDirectory(const char* directory) {
    int fd = ::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int result = ::fsync(fd);
    int error = errno;
    ::close(fd);
    // Some file systems cannot flush a folder at all; there is nothing more to be done there.
    if (result != 0 && (error == EINVAL || error == ENOTSUP)) result = 0;
    errno = error;
    return result;
}

std::mutex& CallsMutex() {
    static std::mutex mutex;
    return mutex;
}

AtomicFileCalls& InstalledCalls() {
    static AtomicFileCalls calls = SystemAtomicFileCalls();
    return calls;
}

AtomicFileCalls CurrentCalls() {
    std::lock_guard lock(CallsMutex());
    return InstalledCalls();
}

// A link is written through, so that replacing a linked file keeps the link. A link that leads
// nowhere is replaced as it stands.
std::string ResolveLink(const std::string& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return path;
    std::string result(resolved);
    std::free(resolved);
    return result;
}

// The file a replacement of a path writes, split as the temporary's name needs it.
struct Target {
    std::string path;      // the name that is replaced
    std::string directory; // its folder, to be flushed
    std::string prefix;    // the folder with its separator ("" for the current folder)
    std::string base;      // the file name
};

std::optional<Target> TargetOf(const std::string& path, AtomicLinkMode links) {
    Target target;
    target.path = links == AtomicLinkMode::kWriteThrough ? ResolveLink(path) : path;
    const std::size_t slash = target.path.rfind('/');
    target.base = slash == std::string::npos ? target.path : target.path.substr(slash + 1);
    if (target.base.empty()) return std::nullopt;
    target.directory = slash == std::string::npos ? std::string(".")
                                                  : (slash == 0 ? std::string("/") : target.path.substr(0, slash));
    target.prefix = slash == std::string::npos ? std::string() : target.path.substr(0, slash + 1);
    return target;
}

// The start of the temporaries' names of a file: the base is shortened so that the whole name stays
// within the file system's limit.
std::string TemporaryStem(const Target& target) {
    return "." + target.base.substr(0, 128) + ".tmp-";
}

// A decimal number as std::to_string writes it (no sign, no leading zero) of at most ten digits.
std::optional<unsigned long> CanonicalNumber(std::string_view text) {
    if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    unsigned long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    return value;
}

// The process id in a temporary's name after its stem ("<pid>-<n>"); nothing when the rest is not
// exactly that.
std::optional<pid_t> ProcessOfTemporary(std::string_view rest) {
    const std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const std::optional<unsigned long> pid = CanonicalNumber(rest.substr(0, dash));
    const std::optional<unsigned long> counter = CanonicalNumber(rest.substr(dash + 1));
    if (!pid || !counter || *pid == 0 || *pid > static_cast<unsigned long>(INT_MAX) || *counter > UINT_MAX)
        return std::nullopt;
    return static_cast<pid_t>(*pid);
}

// Only "no such process" says that it is gone: a process of another user answers EPERM and runs.
bool ProcessIsGone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Whether the folder lies on a file system that other machines write to as well.
bool OnNetworkShare(const std::string& directory) {
    constexpr unsigned long kNfs = 0x6969, kSmb = 0x517B, kCifs = 0xFF534D42, kSmb2 = 0xFE534D42;
    struct statfs info;
    if (::statfs(directory.c_str(), &info) != 0) return true; // unknown: leave everything
    const auto type = static_cast<unsigned long>(info.f_type);
    return type == kNfs || type == kSmb || type == kCifs || type == kSmb2;
}

int RemoveAbandonedBeside(const Target& target, const AtomicFileCalls& calls) {
    if (OnNetworkShare(target.directory)) return 0;
    const std::string stem = TemporaryStem(target);
    DIR* folder = ::opendir(target.directory.c_str());
    if (folder == nullptr) return 0;
    const int fd = ::dirfd(folder);
    int removed = 0;
    const int savedErrno = errno;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name(entry->d_name);
        if (name.size() <= stem.size() || name.substr(0, stem.size()) != stem) continue;
        const std::optional<pid_t> pid = ProcessOfTemporary(name.substr(stem.size()));
        if (!pid) continue;
        struct stat info;
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid())
            continue;
        if (!ProcessIsGone(*pid)) continue;
        if (calls.unlink((target.prefix + entry->d_name).c_str()) == 0) ++removed;
    }
    ::closedir(folder);
    errno = savedErrno;
    return removed;
}

AtomicWriteResult Failed(AtomicWriteStep step, int error) {
    return AtomicWriteResult{step, error};
}

// Creates the temporary file of a replacement beside the target: 0 with its name and descriptor, or
// the errno of the failure. The name is unique within this process and checked with O_EXCL against
// every other.
int CreateTemporary(const Target& target, const AtomicFileCalls& calls, std::string* temporary, int* fd) {
    static std::atomic<unsigned> counter{0};
    const std::string stem = target.prefix + TemporaryStem(target);
    *fd = -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temporary = stem + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
        *fd = calls.open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (*fd >= 0) return 0;
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

} // namespace

AtomicFileCalls SystemAtomicFileCalls() {
    AtomicFileCalls calls;
    calls.open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); };
    calls.write = [](int fd, const void* data, std::size_t size) { return ::write(fd, data, size); };
    calls.fsync = [](int fd) { return ::fsync(fd); };
    calls.close = [](int fd) { return ::close(fd); };
    calls.rename = [](const char* from, const char* to) { return ::rename(from, to); };
    calls.unlink = [](const char* path) { return ::unlink(path); };
    calls.syncDirectory = SystemSyncDirectory;
    return calls;
}

AtomicFileCalls InstallAtomicFileCalls(AtomicFileCalls calls) {
    AtomicFileCalls system = SystemAtomicFileCalls();
    if (!calls.open) calls.open = system.open;
    if (!calls.write) calls.write = system.write;
    if (!calls.fsync) calls.fsync = system.fsync;
    if (!calls.close) calls.close = system.close;
    if (!calls.rename) calls.rename = system.rename;
    if (!calls.unlink) calls.unlink = system.unlink;
    if (!calls.syncDirectory) calls.syncDirectory = system.syncDirectory;
    std::lock_guard lock(CallsMutex());
    AtomicFileCalls previous = std::move(InstalledCalls());
    InstalledCalls() = std::move(calls);
    return previous;
}

AtomicFileCalls InstalledAtomicFileCalls() { return CurrentCalls(); }

AtomicFileWriter::AtomicFileWriter(const std::string& path, AtomicLinkMode links) : calls_(CurrentCalls()) {
    if (path.empty()) {
        result_ = Failed(AtomicWriteStep::kCreate, ENOENT);
        return;
    }
    const std::optional<Target> parts = TargetOf(path, links);
    if (!parts) {
        result_ = Failed(AtomicWriteStep::kCreate, EISDIR);
        return;
    }
    target_ = parts->path;
    directory_ = parts->directory;
    // What an earlier save killed half-way left takes room the new file may need.
    RemoveAbandonedBeside(*parts, calls_);

    // A link that is replaced lends the new file nothing, not even its target's mode.
    struct stat existing;
    const bool replacing = ::lstat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);

    if (const int error = CreateTemporary(*parts, calls_, &temporary_, &fd_); error != 0) {
        result_ = Failed(AtomicWriteStep::kCreate, error);
        return;
    }
    if (replacing) (void)::fchmod(fd_, existing.st_mode & 07777);
}

AtomicFileWriter::~AtomicFileWriter() {
    if (!ended_ && result_.Succeeded() && fd_ >= 0) Abandon(AtomicWriteStep::kWrite, ECANCELED);
}

void AtomicFileWriter::Abandon(AtomicWriteStep step, int error) {
    if (fd_ >= 0) calls_.close(fd_);
    fd_ = -1;
    calls_.unlink(temporary_.c_str());
    result_ = Failed(step, error);
}

bool AtomicFileWriter::Write(std::span<const unsigned char> bytes) {
    if (!result_.Succeeded() || ended_) return false;
    std::size_t written = 0;
    while (written < bytes.size()) {
        const std::size_t chunk = std::min<std::size_t>(bytes.size() - written, 1u << 30);
        const ssize_t result = calls_.write(fd_, bytes.data() + written, chunk);
        if (result < 0 && errno == EINTR) continue;
        // A write that makes no progress would loop for ever; a full disk can report it so.
        if (result <= 0) {
            Abandon(AtomicWriteStep::kWrite, result == 0 ? ENOSPC : errno);
            return false;
        }
        written += static_cast<std::size_t>(result);
    }
    return true;
}

AtomicWriteResult AtomicFileWriter::Commit() {
    if (!result_.Succeeded() || ended_) return result_;
    ended_ = true;
    if (calls_.fsync(fd_) != 0) {
        Abandon(AtomicWriteStep::kSync, errno);
        return result_;
    }
    const int closed = calls_.close(fd_);
    fd_ = -1;
    if (closed != 0) {
        Abandon(AtomicWriteStep::kClose, errno);
        return result_;
    }
    if (calls_.rename(temporary_.c_str(), target_.c_str()) != 0) {
        Abandon(AtomicWriteStep::kRename, errno);
        return result_;
    }
    if (calls_.syncDirectory(directory_.c_str()) != 0) result_ = Failed(AtomicWriteStep::kSyncDirectory, errno);
    return result_;
}

AtomicWriteResult WriteFileAtomically(const std::string& path, std::span<const unsigned char> bytes,
                                      AtomicLinkMode links) {
    AtomicFileWriter file(path, links);
    file.Write(bytes);
    return file.Commit();
}

AtomicWriteResult ProbeAtomicWrite(const std::string& path, AtomicLinkMode links) {
    const AtomicFileCalls calls = CurrentCalls();
    if (path.empty()) return Failed(AtomicWriteStep::kCreate, ENOENT);
    const std::optional<Target> parts = TargetOf(path, links);
    if (!parts) return Failed(AtomicWriteStep::kCreate, EISDIR);
    std::string temporary;
    int fd = -1;
    if (const int error = CreateTemporary(*parts, calls, &temporary, &fd); error != 0)
        return Failed(AtomicWriteStep::kCreate, error);
    calls.close(fd);
    calls.unlink(temporary.c_str());
    return {};
}

int RemoveAbandonedTemporaries(const std::string& path, AtomicLinkMode links) {
    if (path.empty()) return 0;
    const std::optional<Target> parts = TargetOf(path, links);
    return parts ? RemoveAbandonedBeside(*parts, CurrentCalls()) : 0;
}

} // namespace ondrava
