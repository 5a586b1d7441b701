#pragma once
// What a folder holds, for tests that must find it exactly as it was (or as it should become).

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace ondrava::test {

// Relative name → type, mode and bytes; links are not followed.
using Snapshot = std::map<std::string, std::string>;

inline Snapshot Take(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    Snapshot snapshot;
    if (!fs::exists(fs::symlink_status(folder))) return snapshot;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        std::string what = std::to_string(info.st_mode);
        if (S_ISREG(info.st_mode)) {
            std::ifstream in(entry.path(), std::ios::binary);
            what += ":" + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        snapshot[fs::relative(entry.path(), folder).string()] = what;
    }
    return snapshot;
}

} // namespace ondrava::test
