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
#include <utility>
#include <vector>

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

// Whether the folder lies on a file system that other machines write to as well.
bool OnNetworkShare(const std::string& directory) {
    constexpr unsigned long kNfs = 0x6969, kSmb = 0x517B, kCifs = 0xFF534D42, kSmb2 = 0xFE534D42;
    struct statfs info;
    if (::statfs(directory.c_str(), &info) != 0) return true; // unknown: leave everything
    const auto type = static_cast<unsigned long>(info.f_type);
    return type == kNfs || type == kSmb || type == kCifs || type == kSmb2;
}

// Removes a folder that CreateFolderAtomically left half built: it holds only the files written
// into it (and their own temporaries). A folder holding anything else is left whole.
bool RemoveTemporaryFolder(int parent, const char* name, const std::string& path,
                           const AtomicFileCalls& calls) {
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* folder = ::fdopendir(fd);
    if (folder == nullptr) {
        ::close(fd);
        return false;
    }
    std::vector<std::string> files;
    bool onlyFiles = true;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view entryName(entry->d_name);
        if (entryName == "." || entryName == "..") continue;
        struct stat info;
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
            onlyFiles = false;
            break;
        }
        files.emplace_back(entryName);
    }
    ::closedir(folder);
    if (!onlyFiles) return false;
    for (const std::string& file : files)
        calls.unlink((path + "/" + file).c_str());
    return ::unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

// What a kind of replacement leaves behind under a temporary name.
enum class Leftover { kFile, kFolder };

// Removes, directly in `folder`, this user's leftovers of the given kind whose name `processOf` takes
// for a temporary of a process that no longer runs.
int RemoveLeftoversOfEndedProcesses(const std::string& folder,
                                    const std::function<std::optional<pid_t>(std::string_view name)>& processOf,
                                    const AtomicFileCalls& calls, Leftover kind) {
    if (OnNetworkShare(folder)) return 0;
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return 0;
    const int fd = ::dirfd(listing);
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    int removed = 0;
    const int savedErrno = errno;
    while (const dirent* entry = ::readdir(listing)) {
        const std::optional<pid_t> pid = processOf(entry->d_name);
        if (!pid) continue;
        struct stat info;
        const bool wantFolder = kind == Leftover::kFolder;
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !(wantFolder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode)) || info.st_uid != ::geteuid())
            continue;
        if (!ProcessHasEnded(*pid)) continue;
        const std::string path = prefix + entry->d_name;
        if (wantFolder ? RemoveTemporaryFolder(fd, entry->d_name, path, calls)
                       : calls.unlink(path.c_str()) == 0)
            ++removed;
    }
    ::closedir(listing);
    errno = savedErrno;
    return removed;
}

} // namespace

std::optional<pid_t> TemporaryNameProcess(std::string_view tail) {
    const std::size_t dash = tail.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const std::optional<unsigned long> pid = CanonicalNumber(tail.substr(0, dash));
    const std::optional<unsigned long> counter = CanonicalNumber(tail.substr(dash + 1));
    if (!pid || !counter || *pid == 0 || *pid > static_cast<unsigned long>(INT_MAX) || *counter > UINT_MAX)
        return std::nullopt;
    return static_cast<pid_t>(*pid);
}

bool ProcessHasEnded(pid_t pid) {
    // Only "no such process" says that it is gone: a process of another user answers EPERM and runs.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

int RemoveFilesOfEndedProcesses(const std::string& folder,
                                const std::function<std::optional<pid_t>(std::string_view name)>& processOf,
                                const AtomicFileCalls& calls) {
    return RemoveLeftoversOfEndedProcesses(folder, processOf, calls, Leftover::kFile);
}

namespace {

int RemoveAbandonedBeside(const Target& target, const AtomicFileCalls& calls,
                          Leftover kind = Leftover::kFile) {
    const std::string stem = TemporaryStem(target);
    return RemoveLeftoversOfEndedProcesses(
        target.directory,
        [&](std::string_view name) -> std::optional<pid_t> {
            if (name.size() <= stem.size() || name.substr(0, stem.size()) != stem) return std::nullopt;
            return TemporaryNameProcess(name.substr(stem.size()));
        },
        calls, kind);
}

AtomicWriteResult Failed(AtomicWriteStep step, int error) {
    return AtomicWriteResult{step, error};
}

// A new name for a temporary of the target: unique within this process.
std::string NextTemporaryName(const Target& target) {
    static std::atomic<unsigned> counter{0};
    return target.prefix + TemporaryStem(target) + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1));
}

// Creates the temporary file of a replacement beside the target: 0 with its name and descriptor, or
// the errno of the failure. The name is unique within this process and checked with O_EXCL against
// every other.
int CreateTemporary(const Target& target, const AtomicFileCalls& calls, std::string* temporary, int* fd) {
    *fd = -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temporary = NextTemporaryName(target);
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

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept { *this = std::move(other); }

AtomicFileWriter& AtomicFileWriter::operator=(AtomicFileWriter&& other) noexcept {
    if (this != &other) {
        Abandon();
        target_ = std::move(other.target_);
        directory_ = std::move(other.directory_);
        temporary_ = std::move(other.temporary_);
        fd_ = std::exchange(other.fd_, -1);
        failed_ = std::exchange(other.failed_, {});
        other.temporary_.clear();
    }
    return *this;
}

AtomicWriteResult AtomicFileWriter::Open(const std::string& path, AtomicLinkMode links) {
    Abandon();
    failed_ = {};
    const AtomicFileCalls calls = CurrentCalls();
    if (path.empty()) return Fail(AtomicWriteStep::kCreate, ENOENT);
    const std::optional<Target> parts = TargetOf(path, links);
    if (!parts) return Fail(AtomicWriteStep::kCreate, EISDIR);
    // What an earlier save killed half-way left takes room the new file may need.
    RemoveAbandonedBeside(*parts, calls);

    // A link that is replaced lends the new file nothing, not even its target's mode.
    struct stat existing;
    const bool replacing = ::lstat(parts->path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    std::string temporary;
    int fd = -1;
    if (const int error = CreateTemporary(*parts, calls, &temporary, &fd); error != 0)
        return Fail(AtomicWriteStep::kCreate, error);
    if (replacing) (void)::fchmod(fd, existing.st_mode & 07777);
    target_ = parts->path;
    directory_ = parts->directory;
    temporary_ = std::move(temporary);
    fd_ = fd;
    return {};
}

AtomicWriteResult AtomicFileWriter::Write(std::span<const unsigned char> bytes) {
    if (!failed_.Succeeded()) return failed_;
    if (fd_ < 0) return Fail(AtomicWriteStep::kWrite, EBADF);
    const AtomicFileCalls calls = CurrentCalls();
    std::size_t written = 0;
    while (written < bytes.size()) {
        const std::size_t chunk = std::min<std::size_t>(bytes.size() - written, 1u << 30);
        const ssize_t result = calls.write(fd_, bytes.data() + written, chunk);
        if (result < 0 && errno == EINTR) continue;
        // A write that makes no progress would loop for ever; a full disk can report it so.
        if (result <= 0) return Fail(AtomicWriteStep::kWrite, result == 0 ? ENOSPC : errno);
        written += static_cast<std::size_t>(result);
    }
    return {};
}

AtomicWriteResult AtomicFileWriter::Finish() {
    if (!failed_.Succeeded()) return failed_;
    if (fd_ < 0) return temporary_.empty() ? Fail(AtomicWriteStep::kWrite, EBADF) : AtomicWriteResult{};
    const AtomicFileCalls calls = CurrentCalls();
    if (calls.fsync(fd_) != 0) return Fail(AtomicWriteStep::kSync, errno);
    const int closed = calls.close(std::exchange(fd_, -1));
    if (closed != 0) return Fail(AtomicWriteStep::kClose, errno);
    return {};
}

AtomicWriteResult AtomicFileWriter::Commit() {
    if (const AtomicWriteResult finished = Finish(); !finished.Succeeded()) return finished;
    const AtomicFileCalls calls = CurrentCalls();
    if (calls.rename(temporary_.c_str(), target_.c_str()) != 0) return Fail(AtomicWriteStep::kRename, errno);
    temporary_.clear();
    if (calls.syncDirectory(directory_.c_str()) != 0) {
        failed_ = AtomicWriteResult{AtomicWriteStep::kSyncDirectory, errno};
        return failed_;
    }
    return {};
}

void AtomicFileWriter::Abandon() {
    if (fd_ < 0 && temporary_.empty()) return;
    const AtomicFileCalls calls = CurrentCalls();
    if (fd_ >= 0) calls.close(std::exchange(fd_, -1));
    if (!temporary_.empty()) calls.unlink(temporary_.c_str());
    temporary_.clear();
}

AtomicWriteResult AtomicFileWriter::Fail(AtomicWriteStep step, int error) {
    Abandon();
    failed_ = AtomicWriteResult{step, error};
    return failed_;
}

AtomicWriteResult WriteFileAtomically(const std::string& path, std::span<const unsigned char> bytes,
                                      AtomicLinkMode links) {
    AtomicFileWriter writer;
    if (const AtomicWriteResult opened = writer.Open(path, links); !opened.Succeeded()) return opened;
    if (const AtomicWriteResult written = writer.Write(bytes); !written.Succeeded()) return written;
    return writer.Commit();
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

namespace ondrava {

AtomicWriteResult CreateFolderAtomically(const std::string& path,
                                         const std::function<bool(const std::string& folder)>& fill) {
    const AtomicFileCalls calls = CurrentCalls();
    struct stat existing;
    if (::lstat(path.c_str(), &existing) == 0) return Failed(AtomicWriteStep::kCreate, EEXIST);
    const std::optional<Target> parts = TargetOf(path, AtomicLinkMode::kReplace);
    if (!parts) return Failed(AtomicWriteStep::kCreate, EISDIR);
    // What an earlier build killed half-way left under a temporary name.
    RemoveAbandonedBeside(*parts, calls, Leftover::kFolder);

    std::string temporary;
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        temporary = NextTemporaryName(*parts);
        error = ::mkdir(temporary.c_str(), 0777) == 0 ? 0 : errno;
    }
    if (error != 0) return Failed(AtomicWriteStep::kCreate, error);

    auto abandon = [&](AtomicWriteStep step, int stepError) {
        RemoveTemporaryFolder(AT_FDCWD, temporary.c_str(), temporary, calls);
        return Failed(step, stepError);
    };
    if (!fill(temporary)) return abandon(AtomicWriteStep::kWrite, EIO);
    if (calls.syncDirectory(temporary.c_str()) != 0) return abandon(AtomicWriteStep::kSync, errno);
    // A folder made at the target meanwhile is not replaced, even an empty one.
    if (::lstat(path.c_str(), &existing) == 0) return abandon(AtomicWriteStep::kRename, EEXIST);
    if (calls.rename(temporary.c_str(), parts->path.c_str()) != 0) {
        const int renameError = errno == ENOTEMPTY ? EEXIST : errno;
        return abandon(AtomicWriteStep::kRename, renameError);
    }
    if (calls.syncDirectory(parts->directory.c_str()) != 0)
        return Failed(AtomicWriteStep::kSyncDirectory, errno);
    return {};
}

} // namespace ondrava
