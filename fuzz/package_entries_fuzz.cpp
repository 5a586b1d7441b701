// Any bytes as a downloaded package, up to the check of its entry list before anything is unpacked:
// reading the directory never crashes, never lists more entries than the limit, and a package that
// passes holds only sound entries within the bounds it was given.

#include "updater/package_stage.h"
#include "updater/zip_archive.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Bounds small enough that inputs reach them.
constexpr std::size_t kEntries = 16;
constexpr std::uint64_t kBytes = 1 << 20;
constexpr std::uint64_t kFree = 1 << 19;

const std::filesystem::path& PackagePath() {
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("ondrava-entries-" + std::to_string(::getpid()) + ".zip");
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream file(PackagePath(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    ondrava::CZipArchive archive;
    const bool opened = archive.Open(PackagePath().string(), kEntries);
    std::filesystem::remove(PackagePath());
    if (!opened) return 0;
    if (static_cast<std::size_t>(archive.GetCount()) > kEntries) std::abort();

    ondrava::StageOptions options;
    options.maxEntries = kEntries;
    options.maxBytes = kBytes;
    const ondrava::PackageCheck check = ondrava::CheckPackageEntries(archive, options, kFree);
    if (check.verdict != ondrava::StageResult::kStaged) return 0;
    if (archive.HasMoreEntries() || check.declaredBytes > kFree) std::abort();
    std::uint64_t sum = 0;
    for (int i = 0; i < archive.GetCount(); ++i) {
        const ondrava::ZipEntryInfo* entry = archive.GetEntryInfo(i);
        if (entry == nullptr || entry->kind == ondrava::ZipEntryKind::kRefused || entry->components.empty())
            std::abort();
        sum += entry->size;
    }
    if (sum != check.declaredBytes) std::abort();
    return 0;
}
