#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>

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

AtomicWriteResult Failed(AtomicWriteStep step, int error) {
    return AtomicWriteResult{step, error};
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

AtomicWriteResult WriteFileAtomically(const std::string& path, std::span<const unsigned char> bytes) {
    const AtomicFileCalls calls = CurrentCalls();
    if (path.empty()) return Failed(AtomicWriteStep::kCreate, ENOENT);
    const std::string target = ResolveLink(path);
    const std::size_t slash = target.rfind('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty()) return Failed(AtomicWriteStep::kCreate, EISDIR);
    const std::string directory =
        slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : target.substr(0, slash));
    const std::string prefix = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);

    struct stat existing;
    const bool replacing = ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);

    // The temporary name is unique within this process and checked with O_EXCL against every other;
    // the base is shortened so that the name stays within the file system's limit.
    static std::atomic<unsigned> counter{0};
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = prefix + "." + base.substr(0, 128) + ".tmp-" + std::to_string(::getpid()) + "-" +
                    std::to_string(counter.fetch_add(1));
        fd = calls.open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return Failed(AtomicWriteStep::kCreate, errno);
    }
    if (fd < 0) return Failed(AtomicWriteStep::kCreate, EEXIST);
    if (replacing) (void)::fchmod(fd, existing.st_mode & 07777);

    auto abandon = [&](AtomicWriteStep step, int error) {
        if (fd >= 0) calls.close(fd);
        calls.unlink(temporary.c_str());
        return Failed(step, error);
    };

    std::size_t written = 0;
    while (written < bytes.size()) {
        const std::size_t chunk = std::min<std::size_t>(bytes.size() - written, 1u << 30);
        const ssize_t result = calls.write(fd, bytes.data() + written, chunk);
        if (result < 0 && errno == EINTR) continue;
        // A write that makes no progress would loop for ever; a full disk can report it so.
        if (result <= 0) return abandon(AtomicWriteStep::kWrite, result == 0 ? ENOSPC : errno);
        written += static_cast<std::size_t>(result);
    }
    if (calls.fsync(fd) != 0) return abandon(AtomicWriteStep::kSync, errno);
    const int closed = calls.close(fd);
    fd = -1;
    if (closed != 0) return abandon(AtomicWriteStep::kClose, errno);
    if (calls.rename(temporary.c_str(), target.c_str()) != 0) return abandon(AtomicWriteStep::kRename, errno);
    if (calls.syncDirectory(directory.c_str()) != 0) return Failed(AtomicWriteStep::kSyncDirectory, errno);
    return {};
}

} // namespace ondrava
