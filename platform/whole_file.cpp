#include "platform/whole_file.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace ondrava {

WholeFileResult ReadWholeFile(const std::string& path, std::vector<unsigned char>* bytes, std::size_t maxBytes) {
    // O_NONBLOCK: opening a pipe must not wait for a writer; a regular file reads as usual with it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return WholeFileResult::kCannotRead;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return WholeFileResult::kCannotRead;
    }
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        ::close(fd);
        return WholeFileResult::kTooLarge;
    }
    try {
        bytes->assign(static_cast<std::size_t>(info.st_size), 0);
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return WholeFileResult::kNoMemory;
    }
    std::size_t done = 0;
    while (done < bytes->size()) {
        const ssize_t got = ::read(fd, bytes->data() + done, bytes->size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return WholeFileResult::kCannotRead;
        }
        if (got == 0) break; // the file shrank while it was read: what is there is read
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    bytes->resize(done);
    return WholeFileResult::kRead;
}

} // namespace ondrava
