#pragma once
// Unpacking a downloaded package into the extraction folder, all or nothing: every entry is checked
// before the first is written, and any failure leaves no extraction folder behind. A package whose
// entries are too many, or declare more bytes than allowed or than the disk has free, is refused
// before anything is written.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace ondrava {

class CZipArchive;

// An update package holds the program's few dozen files; these bounds leave it ample room while a
// package of a hundred thousand entries or a zip bomb is refused at once.
inline constexpr std::size_t kMaxPackageEntries = 10000;
inline constexpr std::uint64_t kMaxPackageBytes = std::uint64_t{2} << 30; // 2 GiB, as the entries declare

enum class StageResult {
    kStaged,
    kDamaged,     // not a zip archive, a refused entry, two entries of one name, damaged data
    kWriteFailed, // the extraction folder or a file in it could not be written
    kTooLarge,    // more entries than allowed, or more bytes declared than allowed
    kNoSpace,     // more bytes declared than the extraction folder's disk has free
};

struct StageOptions {
    std::size_t maxEntries = kMaxPackageEntries;
    std::uint64_t maxBytes = kMaxPackageBytes;
    // The free space where the package is unpacked; measured on the extraction folder's disk when
    // not given.
    std::optional<std::uint64_t> freeBytes;
    // Hears how far the unpacking got: `done` of `total` units, one for each entry and one for each
    // byte it declares; (0, total) first, (total, total) at the end.
    std::function<void(std::uint64_t done, std::uint64_t total)> progress;
};

// The verdict on an opened archive's entry list before anything is unpacked, with the bytes its
// entries declare: kTooLarge when it holds more entries than options.maxEntries (Open was given that
// limit) or declares more than options.maxBytes, kDamaged for a refused entry or two entries that land
// on one name, kNoSpace when it declares more than `freeBytes`; otherwise kStaged.
struct PackageCheck {
    StageResult verdict = StageResult::kDamaged;
    std::uint64_t declaredBytes = 0;
};
PackageCheck CheckPackageEntries(const CZipArchive& archive, const StageOptions& options,
                                 std::uint64_t freeBytes);

// Removes whatever is at `extractionFolder` (following no link), makes it anew (mode 0700) and
// extracts the zip archive at `packagePath` into it.
StageResult StagePackage(const std::string& packagePath, const std::filesystem::path& extractionFolder,
                         const StageOptions& options = {});

} // namespace ondrava
