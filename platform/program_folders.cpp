#include "platform/program_folders.h"

#include <cstdlib>

namespace ondrava {
namespace {

std::filesystem::path FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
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
    if (auto dir = FromEnvironment("ONDRAVA_DATA_DIR"); !dir.empty()) return dir;
    if (auto xdg = FromEnvironment("XDG_DATA_HOME"); !xdg.empty() && xdg.is_absolute())
        return xdg / "Ondrava";
    if (auto home = FromEnvironment("HOME"); !home.empty()) return home / ".local" / "share" / "Ondrava";
    return std::filesystem::path("/tmp") / "Ondrava";
}

std::filesystem::path DataSubfolder(std::string_view name, std::error_code& error) {
    std::filesystem::path dir = DataFolder() / std::filesystem::path(name);
    error.clear();
    std::filesystem::create_directories(dir, error);
    return dir;
}

} // namespace ondrava
