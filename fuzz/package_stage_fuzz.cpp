// Any bytes as a downloaded package: unpacking it into a temporary folder never crashes, writes
// nothing outside the extraction folder, leaves only regular files and folders in it, and leaves no
// extraction folder behind when it refuses the package.

#include "fuzz/scratch_folder.h"
#include "updater/package_stage.h"
#include "updater/remove_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// <scratch>/ondrava-stage-<pid>/a/b (fuzz/scratch_folder.h) holds the package and the extraction
// folder, so that names climbing one, two or three levels land inside the root, where they are seen.
const fs::path& Root() {
    // Never destroyed, so that the removal at exit can still name it.
    static const fs::path* root = [] {
        const std::string name = "ondrava-stage-" + std::to_string(::getpid());
        auto* path = new fs::path(ondrava::fuzz::ScratchBase() / name);
        ondrava::RemoveFolder(*path);
        fs::create_directories(*path / "a" / "b");
        std::atexit([] { ondrava::RemoveFolder(Root()); });
        return path;
    }();
    return *root;
}

bool IsFileOrFolder(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path folder = Root() / "a" / "b";
    const fs::path package = folder / "package.zip";
    const fs::path out = folder / "out";
    {
        std::ofstream file(package, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const ondrava::StageResult result = ondrava::StagePackage(package.string(), out);

    for (const auto& entry : fs::recursive_directory_iterator(Root())) {
        const fs::path& path = entry.path();
        const bool expected = path == Root() / "a" || path == folder || path == package ||
                              (result == ondrava::StageResult::kStaged && path.string().rfind(out.string() + "/", 0) == 0) ||
                              (result == ondrava::StageResult::kStaged && path == out);
        if (!expected || !IsFileOrFolder(path)) std::abort();
    }
    if (ondrava::RemoveFolder(out) != 1) std::abort();
    return 0;
}
