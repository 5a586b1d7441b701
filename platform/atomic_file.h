#pragma once
// Replacing a file so that a reader (or the disk after a crash) sees either the old file whole or the
// new one whole, never a truncated mix: the bytes go to a uniquely named temporary file in the
// target's folder, every write is checked, the file is flushed to the disk, renamed over the target,
// and the folder is flushed so that the rename itself lasts. When a step before the rename fails, the
// temporary file is removed and the target is left exactly as it was.
//
// A process killed between creating the temporary file and renaming it leaves the temporary behind;
// the next replacement of the same file (or RemoveAbandonedTemporaries, when the file is opened)
// removes those whose process is gone.
//
// Every system call of the write sits behind AtomicFileCalls, so that tests can make any one step fail.

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <span>
#include <string>

namespace ondrava {

enum class AtomicWriteStep {
    kNone,          // success
    kCreate,        // the temporary file could not be created (or the path names no file)
    kWrite,         // a write failed or wrote nothing
    kSync,          // flushing the temporary file to the disk failed
    kClose,         // closing it reported a delayed write error
    kRename,        // it could not be renamed over the target
    kSyncDirectory, // the folder could not be flushed: the new file is in place, but may not last
};

struct AtomicWriteResult {
    AtomicWriteStep failedStep = AtomicWriteStep::kNone;
    int error = 0; // errno of the failed step
    bool Succeeded() const { return failedStep == AtomicWriteStep::kNone; }
    // The new file is in place: every step succeeded, or only the folder could not be flushed (the
    // old file is gone then, so a caller must not report it as kept).
    bool Replaced() const { return Succeeded() || failedStep == AtomicWriteStep::kSyncDirectory; }
};

// What a replacement does with a symbolic link at the target's name.
enum class AtomicLinkMode {
    kWriteThrough, // the file the link leads to is replaced and the link stays a link (saving a
                   // file the user linked); a link that leads nowhere is replaced as it stands
    kReplace,      // the link itself is replaced by the new file and what it leads to is left alone
                   // (copies the program keeps in its own folders, where a planted link must not
                   // steer a write)
};

// Replaces (or creates) the file at `path`, a UTF-8 path, with `bytes`. A new file gets the usual
// permissions (0666 less the umask); a replaced file keeps its mode. Temporaries that earlier
// replacements of the same file left when their process died are removed first.
AtomicWriteResult WriteFileAtomically(const std::string& path, std::span<const unsigned char> bytes,
                                      AtomicLinkMode links = AtomicLinkMode::kWriteThrough);

// Whether a replacement of `path` could start now: creates the temporary file it would create and
// removes it at once. kNone, or kCreate with the errno. Lets a caller that gathers the new bytes
// slowly (from a device, say) refuse an unwritable target before it begins, without touching the
// file there.
AtomicWriteResult ProbeAtomicWrite(const std::string& path, AtomicLinkMode links = AtomicLinkMode::kWriteThrough);

// Removes the temporary files that replacements of `path` left beside the file when their process
// died: regular files of this user named ".<name>.tmp-<pid>-<n>", as WriteFileAtomically names them,
// whose process no longer runs. A temporary of a running process (this one included), of another
// file or of another user stays, and so does any name that only looks like one. Links at `path` are
// taken as `links` says, so that the temporaries are looked for where the replacement makes them.
// A process id names a process of this machine only: on a network share (NFS, SMB) a temporary may
// belong to a save running on another machine, so nothing is removed there. Returns how many were
// removed.
int RemoveAbandonedTemporaries(const std::string& path, AtomicLinkMode links = AtomicLinkMode::kWriteThrough);

// The system calls behind the steps. Each returns what the POSIX call of the same name returns and
// sets errno on failure. `syncDirectory` flushes the folder named by its argument.
struct AtomicFileCalls {
    std::function<int(const char* path, int flags, mode_t mode)> open = {};
    std::function<ssize_t(int fd, const void* data, std::size_t size)> write = {};
    std::function<int(int fd)> fsync = {};
    std::function<int(int fd)> close = {};
    std::function<int(const char* from, const char* to)> rename = {};
    std::function<int(const char* path)> unlink = {};
    std::function<int(const char* directory)> syncDirectory = {};
};

// The real calls.
AtomicFileCalls SystemAtomicFileCalls();
// Installs replacement calls (a member left empty uses the real call) and returns the ones replaced.
AtomicFileCalls InstallAtomicFileCalls(AtomicFileCalls calls);
// The calls now installed. Other writers that must check every step (a copy onto a calculator's
// drive, the updater's install) use them too, so that one seam lets tests fail any of their steps.
AtomicFileCalls InstalledAtomicFileCalls();

// The same replacement with the bytes handed over in pieces, for a writer that produces a large file
// in order and should not hold it in memory whole. The temporary file is made when the writer is;
// each Write adds to it; Commit flushes it, renames it over the target and flushes the folder. A
// writer that failed, or is dropped before Commit, removes its temporary and leaves the target as it
// was.
class AtomicFileWriter {
public:
    explicit AtomicFileWriter(const std::string& path, AtomicLinkMode links = AtomicLinkMode::kWriteThrough);
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Appends the bytes; false (and nothing more is written) once a step has failed.
    bool Write(std::span<const unsigned char> bytes);
    // Ends the replacement. After a failure it only reports that failure.
    AtomicWriteResult Commit();
    // The first failure so far; kNone while every step has succeeded.
    const AtomicWriteResult& Status() const { return result_; }

private:
    void Abandon(AtomicWriteStep step, int error);

    AtomicFileCalls calls_;
    std::string target_;
    std::string directory_;
    std::string temporary_;
    int fd_ = -1;
    bool ended_ = false;
    AtomicWriteResult result_;
};

} // namespace ondrava
