#pragma once
// The update information that the update server publishes in "update_pc.txt", and its reader. Both
// programs read it: OndravaPc to learn whether a newer version is offered, Stavlin to learn what to
// fetch and where to put it.
//
// The file is GBK text. Each entry is a key such as "[ONDRAVA_FLAG]", two characters the reader skips
// without looking at them (file writers put ":=" or the like there), then the value up to the next
// "}". Keys stand in any order and anywhere in the text; only the first occurrence of a key counts,
// except "[ONDRAVA_DEST]", which may occur any number of times.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ondrava {

// The texts of the record are UTF-8 (the interface's text; paths on Linux are UTF-8 bytes too).
struct UPDATE_INFO {
    int version = 0;                      // "[ONDRAVA_FLAG]"
    std::string url;                      // "[ONDRAVA_URL]"
    std::string file;                     // "[ONDRAVA_FILE]"
    std::string md5;                      // "[ONDRAVA_MD5]"
    std::string info;                     // "[ONDRAVA_INFO]", the text shown to the user
    int length = 0;                       // "[ONDRAVA_LENGTH]"
    std::vector<std::string> destSources; // "[ONDRAVA_DEST]", the part before the first comma
    std::vector<std::string> destTargets; // "[ONDRAVA_DEST]", the part after it (may be empty)
};

// An update file is a few hundred bytes; anything beyond this is not one.
inline constexpr std::uintmax_t kMaxUpdateInfoBytes = 1024 * 1024;

// Reads the whole file and fills `info`. False, with `info` untouched, when the file cannot be opened
// or read, or is larger than kMaxUpdateInfoBytes. A missing key leaves its field empty (or 0), except
// the version, which keeps the value `info` had.
bool ReadUpdateInfo(const std::filesystem::path& path, UPDATE_INFO* info);

// The same on bytes already read.
void ParseUpdateInfo(std::string_view gbk, UPDATE_INFO& info);

} // namespace ondrava
