#pragma once
// Where the program finds its files.
//
// The program folder holds the executables and their read-only files (icons, calculator add-ins).
// It is not writable for ordinary users on Linux, so whatever the program writes for itself (the
// project backups in "Backup", the update work folder "update") goes into the data folder instead:
// $ONDRAVA_DATA_DIR when set (tests point it at a temporary folder), otherwise the XDG data location
// ($XDG_DATA_HOME/Ondrava, by default ~/.local/share/Ondrava). Without $HOME the home folder is the
// one the password database gives the user. A folder shared between users (the temporary folder) is
// never taken: another user could have put links there that steer the program's writes.

#include <filesystem>
#include <string_view>
#include <system_error>

namespace ondrava {

std::filesystem::path ProgramFolder();
// The data folder; empty when the user has no home folder to hold it (neither $HOME nor an entry in
// the password database), in which case the program writes nothing for itself.
std::filesystem::path DataFolder();
// A folder under the data folder, created when missing; `error` tells when it could not be created,
// or that there is no data folder (std::errc::no_such_file_or_directory, with an empty path).
std::filesystem::path DataSubfolder(std::string_view name, std::error_code& error);

// The program's folder for files it may lose at any time (workbooks handed to the spreadsheet
// program): $XDG_CACHE_HOME/Ondrava, by default ~/.cache/Ondrava, with the home folder found as for
// the data folder; empty without one.
std::filesystem::path CacheFolder();
// A folder under the cache folder, created when missing; `error` as for DataSubfolder.
std::filesystem::path CacheSubfolder(std::string_view name, std::error_code& error);

} // namespace ondrava
