#include "updater/package_stage.h"

#include "updater/remove_folder.h"
#include "updater/update_names.h"
#include "updater/zip_archive.h"

#include <sys/stat.h>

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
            path += entry->components[c];
            bool last = c + 1 == entry->components.size();
            if (last && entry->kind == ZipEntryKind::kFile) {
                if (!files.insert(path).second) return false;
            } else {
                folders.insert(path);
            }
        }
    }
    for (const std::string& file : files) {
        if (folders.count(file) != 0) return false;
    }
    return true;
}

StageResult Extract(const std::string& packagePath, const std::filesystem::path& extractionFolder) {
    CZipArchive archive;
    if (!archive.Open(packagePath)) return StageResult::kDamaged;
    if (!EntriesAreSound(archive)) return StageResult::kDamaged;
    if (::mkdir(extractionFolder.c_str(), 0700) != 0) return StageResult::kWriteFailed;
    archive.SetExtractionFolder(extractionFolder.string());
    for (int i = 0; i < archive.GetCount(); ++i) {
        switch (archive.ExtractFile(i)) {
        case ZipResult::kOk: break;
        case ZipResult::kDamaged: return StageResult::kDamaged;
        case ZipResult::kWriteFailed: return StageResult::kWriteFailed;
        }
    }
    archive.Close();
    return StageResult::kStaged;
}

} // namespace

StageResult StagePackage(const std::string& packagePath, const std::filesystem::path& extractionFolder) {
    if (RemoveFolder(extractionFolder) != 1) return StageResult::kWriteFailed;
    StageResult result = Extract(packagePath, extractionFolder);
    if (result != StageResult::kStaged) RemoveFolder(extractionFolder);
    return result;
}

} // namespace ondrava
