#pragma once
// Where the program finds its files.
//
// The program folder holds the executables and their read-only files (icons, calculator add-ins).
// It is not writable for ordinary users on Linux, so whatever the program writes for itself (the
// project backups in "Backup", the update work folder "update") goes into the data folder instead:
// $ONDRAVA_DATA_DIR when set (tests point it at a temporary folder), otherwise the XDG data location
// ($XDG_DATA_HOME/Ondrava, by default ~/.local/share/Ondrava).

#include <filesystem>
#include <string_view>

namespace ondrava {

std::filesystem::path ProgramFolder();
std::filesystem::path DataFolder();
// A folder under the data folder, created when missing; `error` tells when it could not be created.
std::filesystem::path DataSubfolder(std::string_view name, std::error_code& error);

} // namespace ondrava
