/*
 * Unpacks a zip package into a fresh folder in a fixed order: clear the old folder, open the
 * archive, judge its whole entry list, make the folder, extract entry by entry. StagePackage does
 * the clean-up, so Extract can return at the first failure and leave partly written files to it.
 * CheckPackageEntries looks only at the entry list and writes nothing; the byte sum it returns
 * becomes the base of the progress total.
 */
#include "updater/package_stage.h"

#include "updater/remove_folder.h"
#include "updater/update_names.h"
#include "updater/zip_archive.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cstdint>
#include <set>

namespace ondrava {
namespace {

// One bad entry refuses the whole package, and so do two entries that would land on one name (a
// file given twice, or a file where another entry needs a folder).
bool EntriesAreSound(const CZipArchive& archive) {
    std::set<std::string> files;
    std::set<std::string> folders;
    for (int i = 0; i < archive.GetCount(); ++i) {
        const ZipEntryInfo* entry = archive.GetEntryInfo(i);
        if (entry->kind == ZipEntryKind::kRefused) return false;
        std::string path;
        for (std::size_t c = 0; c < entry->components.size(); ++c) {
            if (!path.empty()) path += '/';
            // For a file entry with the components a, b and c.txt the path grows through a, a/b
            // and a/b/c.txt; the first two go into folders, the last into files.
            path += entry->components[c];
            bool last = c + 1 == entry->components.size();
            if (last && entry->kind == ZipEntryKind::kFile) {
                if (!files.insert(path).second) return false;
            } else {
                folders.insert(path);
            }
        }
    }
    // Compared only after all entries are read, since a file "a" may be listed before or after
    // "a/b".
    for (const std::string& file : files) {
        if (folders.count(file) != 0) return false;
    }
    return true;
}

// The free space of the disk that holds `folder`'s parent, where the folder is made.
std::uint64_t FreeBytesFor(const std::filesystem::path& folder) {
    struct statvfs info;
    const std::filesystem::path parent =
        folder.has_parent_path() ? folder.parent_path() : std::filesystem::path(".");
    if (::statvfs(parent.c_str(), &info) != 0) return UINT64_MAX; // unknown: the writes will tell
    // f_bavail counts the blocks open to unprivileged users, in units of f_frsize.
    return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

StageResult Extract(const std::string& packagePath, const std::filesystem::path& extractionFolder,
                    const StageOptions& options) {
    CZipArchive archive;
    if (!archive.Open(packagePath, options.maxEntries)) return StageResult::kDamaged;
    const PackageCheck check =
        CheckPackageEntries(archive, options, options.freeBytes.value_or(FreeBytesFor(extractionFolder)));
    if (check.verdict != StageResult::kStaged) return check.verdict;
    // mkdir fails when anything already stands at this name, so this step counts on StagePackage
    // having removed the old folder first.
    if (::mkdir(extractionFolder.c_str(), 0700) != 0) return StageResult::kWriteFailed;
    archive.SetExtractionFolder(extractionFolder.string());

    const std::uint64_t total = check.declaredBytes + static_cast<std::uint64_t>(archive.GetCount());
    std::uint64_t done = 0;
    auto report = [&] {
        // Capped so that the reported position stays within the total even if more bytes come out
        // than the entries declare.
        if (options.progress) options.progress(done < total ? done : total, total);
    };
    report();
    for (int i = 0; i < archive.GetCount(); ++i) {
        const ZipResult result = archive.ExtractFile(i, [&](std::size_t bytes) {
            done += bytes;
            report();
        });
        switch (result) {
        case ZipResult::kOk: break;
        case ZipResult::kDamaged: return StageResult::kDamaged;
        case ZipResult::kWriteFailed: return StageResult::kWriteFailed;
        }
        // The entry's own unit, so that an entry of no bytes moves the progress too: two entries
        // of 10 and 0 bytes make a total of 12.
        ++done;
        report();
    }
    archive.Close();
    return StageResult::kStaged;
}

} // namespace

PackageCheck CheckPackageEntries(const CZipArchive& archive, const StageOptions& options,
                                 std::uint64_t freeBytes) {
    PackageCheck check;
    if (archive.HasMoreEntries() || static_cast<std::size_t>(archive.GetCount()) > options.maxEntries) {
        check.verdict = StageResult::kTooLarge;
        return check;
    }
    // The verdict returned here is still the default, kDamaged.
    if (!EntriesAreSound(archive)) return check;
    for (int i = 0; i < archive.GetCount(); ++i) {
        const std::uint64_t size = archive.GetEntryInfo(i)->size;
        // Sizes of up to 2^64 - 1 each must not wrap the sum round to a small one.
        check.declaredBytes =
            size > UINT64_MAX - check.declaredBytes ? UINT64_MAX : check.declaredBytes + size;
    }
    if (check.declaredBytes > options.maxBytes) {
        check.verdict = StageResult::kTooLarge;
    } else if (check.declaredBytes > freeBytes) {
        check.verdict = StageResult::kNoSpace;
    } else {
        check.verdict = StageResult::kStaged;
    }
    return check;
}

StageResult StagePackage(const std::string& packagePath, const std::filesystem::path& extractionFolder,
                         const StageOptions& options) {
    if (RemoveFolder(extractionFolder) != 1) return StageResult::kWriteFailed;
    StageResult result = Extract(packagePath, extractionFolder, options);
    if (result != StageResult::kStaged) RemoveFolder(extractionFolder);
    return result;
}

} // namespace ondrava
