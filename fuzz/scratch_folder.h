#pragma once
// Where a fuzz run keeps the files it writes for each input: in memory where the system has a folder
// there (/dev/shm), else in the temporary folder. On a disk every input's writes cost more than the
// input itself: the settings store alone syncs its file at each open.

#include <unistd.h>

#include <filesystem>

namespace ondrava::fuzz {

inline std::filesystem::path ScratchBase() {
    const std::filesystem::path memory = "/dev/shm";
    std::error_code error;
    if (std::filesystem::is_directory(memory, error) && ::access(memory.c_str(), W_OK) == 0) return memory;
    return std::filesystem::temp_directory_path();
}

} // namespace ondrava::fuzz
