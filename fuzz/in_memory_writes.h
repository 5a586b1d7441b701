#pragma once
// Sends every atomic file write of the process into memory, so that a fuzz target can run a real
// file writer (Save, append, commit) thousands of times a second without touching the disk. The
// writer's path should name a folder that does not exist, so that nothing on the disk is looked at
// either.

#include "platform/atomic_file.h"

#include <cerrno>
#include <vector>

namespace ondrava::fuzz {

// The bytes of the last file committed.
inline std::vector<unsigned char>& LastWrittenFile() {
    static std::vector<unsigned char> bytes;
    return bytes;
}

inline void SendWritesToMemory() {
    static const bool installed = [] {
        constexpr int kFakeDescriptor = 1000000;
        AtomicFileCalls calls;
        calls.open = [](const char*, int, mode_t) {
            LastWrittenFile().clear();
            return kFakeDescriptor;
        };
        calls.write = [](int fd, const void* data, std::size_t size) -> ssize_t {
            if (fd != kFakeDescriptor) {
                errno = EBADF;
                return -1;
            }
            const auto* bytes = static_cast<const unsigned char*>(data);
            LastWrittenFile().insert(LastWrittenFile().end(), bytes, bytes + size);
            return static_cast<ssize_t>(size);
        };
        calls.fsync = [](int) { return 0; };
        calls.close = [](int) { return 0; };
        calls.rename = [](const char*, const char*) { return 0; };
        calls.unlink = [](const char*) { return 0; };
        calls.syncDirectory = [](const char*) { return 0; };
        InstallAtomicFileCalls(calls);
        return true;
    }();
    (void)installed;
}

} // namespace ondrava::fuzz
