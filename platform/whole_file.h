#pragma once
// Reading a whole file into memory, for the readers that parse a buffer. Only a regular file is read:
// a named pipe, a device or a folder given as a project or data file is refused at once, never waited
// on (opening a pipe without a writer would hang the program).

#include <cstddef>
#include <string>
#include <vector>

namespace ondrava {

enum class WholeFileResult {
    kRead,       // the bytes are in `bytes` (a file that shrank while it was read gives what was there)
    kCannotRead, // no such file, not a regular file, or a read error
    kTooLarge,   // larger than maxBytes
    kNoMemory,
};

// Reads the file at `path` (a UTF-8 path) into `bytes`.
WholeFileResult ReadWholeFile(const std::string& path, std::vector<unsigned char>* bytes, std::size_t maxBytes);

} // namespace ondrava
