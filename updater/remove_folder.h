#pragma once
// Removing a folder with everything beneath it, without following a symbolic link anywhere: a link
// inside it (or the path itself, when it is one) is removed as a link, and what it leads to is left
// alone.

#include <filesystem>

namespace ondrava {

// Returns 1 when nothing is left at `path` (also when there was nothing), 0 when something beneath it
// could not be removed.
int RemoveFolder(const std::filesystem::path& path);

} // namespace ondrava
