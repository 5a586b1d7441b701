#pragma once
// Reading a whole file into memory, for the readers that parse a buffer. Only a regular file is read:
// a named pipe, a device or a folder given as a project or data file is refused at once, never waited
// on (opening a pipe without a writer would hang the program).

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace ondrava {

// An allocator that leaves bytes a vector grows by as they are, where std::allocator zeroes them: a
// buffer that a read fills at once need not be written twice.
template <typename T> struct UninitialisedAllocator : std::allocator<T> {
    UninitialisedAllocator() = default;
    template <typename U> UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <typename U> void construct(U* at) noexcept(noexcept(U())) { ::new (static_cast<void*>(at)) U; }
    template <typename U, typename... Args> void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

// The bytes of a file read whole.
using WholeFileBytes = std::vector<unsigned char, UninitialisedAllocator<unsigned char>>;

enum class WholeFileResult {
    kRead,       // the bytes are in `bytes` (a file that shrank while it was read gives what was there)
    kCannotRead, // no such file, not a regular file, or a read error
    kTooLarge,   // larger than maxBytes
    kNoMemory,
};

// Reads the file at `path` (a UTF-8 path) into `bytes`, replacing what they held.
WholeFileResult ReadWholeFile(const std::string& path, WholeFileBytes* bytes, std::size_t maxBytes);
// The same for callers that keep the bytes in a plain vector, which zeroes them before the read.
WholeFileResult ReadWholeFile(const std::string& path, std::vector<unsigned char>* bytes, std::size_t maxBytes);

} // namespace ondrava
