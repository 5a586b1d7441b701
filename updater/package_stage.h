#pragma once
// Unpacking a downloaded package into the extraction folder, all or nothing: every entry is checked
// before the first is written, and any failure leaves no extraction folder behind.

#include <filesystem>
#include <string>

namespace ondrava {

enum class StageResult {
    kStaged,
    kDamaged,     // not a zip archive, a refused entry, two entries of one name, damaged data
    kWriteFailed, // the extraction folder or a file in it could not be written
};

// Removes whatever is at `extractionFolder` (following no link), makes it anew (mode 0700) and
// extracts the zip archive at `packagePath` into it.
StageResult StagePackage(const std::string& packagePath, const std::filesystem::path& extractionFolder);

} // namespace ondrava
