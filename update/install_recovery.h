#pragma once
// Mending an install that was cut short. Both programs run it at their start, before the update check:
// an install killed between its renames (or a power cut) must not leave a program folder of old and
// new files, nor full-size temporaries that nothing removes.
//
// With a journal of an ended installer (update/install_journal.h):
//  - cut short while copying: its new files are removed; nothing else had changed;
//  - cut short while renaming: when every new file is in place the install is finished (the backups
//    go), otherwise it is undone (each backup renamed back, each added file removed, the new files
//    removed);
// then the journal goes. A step that fails keeps the journal for the next start. Without a journal,
// the new files and backups (".<name>.new-<pid>-<n>", ".<name>.old-<pid>-<n>") that ended processes
// left in the program folder and below are removed, as the document savers remove theirs; a backup
// whose file is missing is kept, as the only copy left of it.

#include <filesystem>

namespace ondrava {

enum class InstallRecovery {
    kNothing,          // no journal (its temporaries, if any, removed)
    kRolledBack,       // the old files are in place again
    kRolledForward,    // the new files are in place, the install finished
    kInstallerRuns,    // the journal's installer still runs: nothing touched
    kIncomplete,       // a step failed, or the journal cannot be read: it stays for the next start
    kUnreadableJournal // a journal that is not one was removed; temporaries removed as without one
};

// Recovers from the journal in `workFolder` (the update work folder), then (unless a journal stays)
// removes what ended installs left in `programFolder`, a few folders deep, links not followed.
InstallRecovery RecoverInstall(const std::filesystem::path& workFolder,
                               const std::filesystem::path& programFolder);

// The same with the update work folder of the data folder ("update"), as the programs run it at their
// start; kNothing when there is no data folder.
InstallRecovery RecoverInstallAtStart(const std::filesystem::path& programFolder);

} // namespace ondrava
