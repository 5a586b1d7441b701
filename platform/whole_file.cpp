/*
 * Reads a regular file into either kind of byte buffer through one template: open, check kind and
 * size, allocate, then read. The buffer is untouched when opening or a check fails, but its old
 * contents are gone once allocation starts.
 */
#include "platform/whole_file.h"

#include "platform/huge_pages.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace ondrava {

namespace {

template <typename Bytes> WholeFileResult ReadInto(const std::string& path, Bytes* bytes, std::size_t maxBytes) {
    // O_NONBLOCK: opening a pipe must not wait for a writer; a regular file reads as usual with it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return WholeFileResult::kCannotRead;
    struct stat info;
    // Checking the open descriptor rather than the path ensures that the file examined is the one
    // read.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return WholeFileResult::kCannotRead;
    }
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        ::close(fd);
        return WholeFileResult::kTooLarge;
    }
    try {
        bytes->clear();
        bytes->reserve(static_cast<std::size_t>(info.st_size));
        // The hint comes between reserve and resize, so it reaches the new memory before resize
        // fills it.
        PreferHugePages(bytes->data(), bytes->capacity());
        bytes->resize(static_cast<std::size_t>(info.st_size));
    } catch (const std::bad_alloc&) {
        ::close(fd);
        return WholeFileResult::kNoMemory;
    }
    std::size_t done = 0;
    while (done < bytes->size()) {
        const ssize_t got = ::read(fd, bytes->data() + done, bytes->size() - done);
        // A signal interrupted the read before any byte arrived, so it is simply repeated.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return WholeFileResult::kCannotRead;
        }
        if (got == 0) break; // the file shrank while it was read: what is there is read
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    // If 100 bytes were expected and 60 read, the size becomes 60; bytes appended after the size
    // check are not read.
    bytes->resize(done);
    return WholeFileResult::kRead;
}

} // namespace

WholeFileResult ReadWholeFile(const std::string& path, WholeFileBytes* bytes, std::size_t maxBytes) {
    return ReadInto(path, bytes, maxBytes);
}

WholeFileResult ReadWholeFile(const std::string& path, std::vector<unsigned char>* bytes, std::size_t maxBytes) {
    return ReadInto(path, bytes, maxBytes);
}

} // namespace ondrava
