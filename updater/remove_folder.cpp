#include "updater/remove_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace ondrava {
namespace {

// Deep trees of a hostile package end as a failure here instead of exhausting the stack.
constexpr int kMaxDepth = 256;

// Empties the folder open as `fd` (which it takes over); true when everything in it is gone.
bool EmptyFolder(int fd, int depth) {
    DIR* folder = ::fdopendir(fd);
    if (folder == nullptr) {
        ::close(fd);
        return false;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(folder)) {
        std::string name(entry->d_name);
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    bool emptied = true;
    for (const std::string& name : names) {
        // Whatever is not a folder, links included, goes as it stands.
        if (::unlinkat(fd, name.c_str(), 0) == 0 || errno == ENOENT) continue;
        if (errno != EISDIR && errno != EPERM) {
            emptied = false;
            continue;
        }
        int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0 || depth >= kMaxDepth) {
            if (child >= 0) ::close(child);
            emptied = false;
            continue;
        }
        if (!EmptyFolder(child, depth + 1) || ::unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0) emptied = false;
    }
    ::closedir(folder);
    return emptied;
}

} // namespace

int RemoveFolder(const std::filesystem::path& path) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? 1 : 0;
    if (!S_ISDIR(info.st_mode)) return ::unlink(path.c_str()) == 0 ? 1 : 0;
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return 0;
    if (!EmptyFolder(fd, 0)) return 0;
    return ::rmdir(path.c_str()) == 0 ? 1 : 0;
}

} // namespace ondrava
