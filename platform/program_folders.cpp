/*
 * Works out afresh on each call where the program's own, data and cache folders lie. The data and
 * cache lookups take an absolute XDG variable before the home folder, and give an empty path when
 * there is no home either. The subfolder calls pass that path to one helper, which turns an empty
 * one into an error code and is the one place that creates folders.
 */
#include "platform/program_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace ondrava {
namespace {

std::filesystem::path FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

// The user's home folder as the password database records it; empty when it records none.
std::filesystem::path HomeFromPasswordDatabase() {
    const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
    // Starting from 16384 bytes and doubling on ERANGE, the eighth and last try has 2 MiB; after
    // that the home counts as unknown.
    for (int attempt = 0; attempt < 8; ++attempt) {
        passwd entry{};
        passwd* found = nullptr;
        const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
        if (error == ERANGE) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        // getpwuid_r returns 0 with a null result when the user has no entry, so the return value
        // alone is not enough.
        if (error != 0 || found == nullptr || found->pw_dir == nullptr) return {};
        // pw_dir points into the buffer, so the path must copy it before the buffer goes.
        return std::filesystem::path(found->pw_dir);
    }
    return {};
}

// Said once a run, where a user starting the program from a terminal sees it.
void ReportNoDataFolder() {
    static std::atomic<bool> reported{false};
    // exchange hands back the old value, so of several threads arriving together just one prints.
    if (reported.exchange(true)) return;
    std::fputs("Ondrava: no data folder (HOME is not set and the password database names no home folder); "
               "backups and update files are not kept. Set HOME or ONDRAVA_DATA_DIR.\n",
               stderr);
}

// $HOME, or the password database's home when $HOME is not an absolute path (a relative one would
// put the folders wherever the program happens to be started); empty when neither names one.
std::filesystem::path UserHome() {
    std::filesystem::path home = FromEnvironment("HOME");
    if (!home.is_absolute()) home = HomeFromPasswordDatabase();
    return home.is_absolute() ? home : std::filesystem::path();
}

std::filesystem::path Subfolder(const std::filesystem::path& parent, std::string_view name, std::error_code& error) {
    error.clear();
    // Joined to an empty parent, a name such as "Backup" would be a relative path, created in the
    // current folder.
    if (parent.empty()) {
        error = std::make_error_code(std::errc::no_such_file_or_directory);
        return {};
    }
    std::filesystem::path dir = parent / std::filesystem::path(name);
    std::filesystem::create_directories(dir, error);
    // The path comes back even when creation failed, so callers must test the error, not the path.
    return dir;
}

} // namespace

std::filesystem::path ProgramFolder() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return exe.parent_path();
    std::filesystem::path current = std::filesystem::current_path(ec);
    return ec ? std::filesystem::path(".") : current;
}

std::filesystem::path DataFolder() {
    // Taken as it stands, even when relative; the XDG variable below must be absolute to count.
    if (auto dir = FromEnvironment("ONDRAVA_DATA_DIR"); !dir.empty()) return dir;
    if (auto xdg = FromEnvironment("XDG_DATA_HOME"); !xdg.empty() && xdg.is_absolute())
        return xdg / "Ondrava";
    const std::filesystem::path home = UserHome();
    if (home.empty()) {
        ReportNoDataFolder();
        return {};
    }
    return home / ".local" / "share" / "Ondrava";
}

std::filesystem::path DataSubfolder(std::string_view name, std::error_code& error) {
    return Subfolder(DataFolder(), name, error);
}

std::filesystem::path CacheFolder() {
    if (auto xdg = FromEnvironment("XDG_CACHE_HOME"); !xdg.empty() && xdg.is_absolute())
        return xdg / "Ondrava";
    const std::filesystem::path home = UserHome();
    return home.empty() ? std::filesystem::path() : home / ".cache" / "Ondrava";
}

std::filesystem::path CacheSubfolder(std::string_view name, std::error_code& error) {
    return Subfolder(CacheFolder(), name, error);
}

} // namespace ondrava
