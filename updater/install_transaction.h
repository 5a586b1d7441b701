#pragma once
// Putting a set of files into the program folder as one transaction. A running program may not be
// written in place, and the folder must end either wholly new or exactly as it was:
//  1. the journal (update/install_journal.h) names every target, its backup and its new file;
//  2. each source is copied to its new file beside its target (every write checked, flushed);
//  3. the journal is written again, saying that the renames begin;
//  4. each existing target is renamed to its backup, and the new file renamed onto it;
//  5. any failure undoes the renames done so far in reverse, so that every target has its old bytes
//     and mode again, and the temporaries go;
//  6. after the last rename the folders are flushed, and only then are the backups removed; then the
//     journal goes.
// A process killed anywhere in between leaves the journal, from which RecoverInstall (updater/
// install_recovery.h) finishes or undoes the install at the next start. The file calls go through
// platform/atomic_file's calls, so that tests can make any step fail or stop the process there.

#include <functional>
#include <string>
#include <vector>

namespace ondrava {

struct InstallItem {
    std::string source; // a regular file
    std::string target; // its place; its folder must exist
    // The new file keeps the permissions of the file it replaces (or the usual ones, 0666 less the
    // umask, for a new name). Its execute bits: those of the replaced file when keepTargetMode is
    // set; otherwise set where it can be read when the source is executable by its owner (as the
    // unpacked entries are marked), cleared when not.
    bool keepTargetMode = false;
};

enum class InstallCommit {
    kCommitted,
    kNotStarted, // a source could not be read or a temporary not written: nothing was renamed
    kRolledBack, // a rename failed and the renames before it were undone
    kStopped,    // stopped before the first rename
};

class InstallTransaction {
public:
    // Adds a file to the transaction. A later item for the same target takes the place of the earlier
    // one, as copying the files one after the other would have left it.
    void Add(InstallItem item);
    const std::vector<InstallItem>& Items() const { return items_; }

    // The journal's file (in the update work folder). Without one the transaction keeps none, and an
    // install cut short cannot be recovered.
    void SetJournal(std::string path);

    // Runs the transaction; `stop` (when given) is asked once between the copies and the renames. A
    // journal already there (an install not yet recovered) or one that cannot be written leaves the
    // targets untouched (kNotStarted); the journal stays afterwards only when an undo could not be
    // finished.
    InstallCommit Run(const std::function<bool()>& stop = {});

private:
    std::vector<InstallItem> items_;
    std::string journal_;
};

// Whether a new file can be made in `folder` (a file is made and removed again).
bool FolderTakesNewFile(const std::string& folder);

} // namespace ondrava
