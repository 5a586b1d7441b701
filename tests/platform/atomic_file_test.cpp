/*
 * Runs the atomic replacement of a file against a real temporary folder. A save goes to a
 * temporary beside the file, which then takes the file's place by a rename, so the tests look at
 * what the target holds afterwards and, through EntriesIn, at whether a temporary was left.
 * Failures come from swapping single system calls with ScopedAtomicFileCalls, which lasts until
 * the end of its scope, and a result names the failed step and its errno. Saves cut off midway run
 * in a child process, because a temporary counts as abandoned only once its process has ended.
 */
#include "platform/atomic_file.h"

#include "tests/support/atomic_file_calls.h"
#include "tests/support/processes.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using ondrava::test::EntriesIn;
using ondrava::test::ScopedAtomicFileCalls;
using ondrava::test::TempFolder;

// The span only views the string, so the string must outlive it. A temporary, as in
// AsBytes("new"), lives until the end of the full expression, which is long enough for a call
// argument but not for a stored span.
std::span<const unsigned char> AsBytes(const std::string& text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// alike here; tests that care check for existence separately.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each test gets its own folder and a target path in it, but no file there until the test writes
// one. The folder must stay declared before the target, whose initialiser uses it.
class AtomicFile : public ::testing::Test {
protected:
    TempFolder folder;
    std::filesystem::path target = folder.Path() / "data.rod";
};

TEST_F(AtomicFile, ReplacesTheFileAndKeepsItsMode) {
    folder.WriteFile("data.rod", "old contents");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const std::string data(100000, 'x');
    EXPECT_TRUE(WriteFileAtomically(target.string(), AsBytes(data)).Succeeded());
    EXPECT_EQ(ReadFile(target), data);
    struct stat info;
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask keeps the permission bits and drops the file type that st_mode also carries.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(EntriesIn(folder.Path()), 1);

    // A new file, and an empty one.
    const auto fresh = folder.Path() / "new.pt";
    EXPECT_TRUE(WriteFileAtomically(fresh.string(), {}).Succeeded());
    EXPECT_TRUE(std::filesystem::exists(fresh));
    EXPECT_EQ(std::filesystem::file_size(fresh), 0u);
}

TEST_F(AtomicFile, WritesThroughALink) {
    folder.WriteFile("data.rod", "old");
    const auto link = folder.Path() / "link.rod";
    std::filesystem::create_symlink(target, link);
    // The rename has to happen at the file the link leads to; renaming onto the link's own name
    // would turn it into a regular file and leave the target old.
    EXPECT_TRUE(WriteFileAtomically(link.string(), AsBytes("new")).Succeeded());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(target), "new");
}

// The copies the program keeps for itself replace a link at their name and leave alone what it
// leads to, also when it leads nowhere.
TEST_F(AtomicFile, ReplacesALinkItselfWhenAskedTo) {
    const std::string victim = folder.WriteFile("victim", "precious");
    const auto missing = folder.Path() / "made-through-link";
    for (const std::filesystem::path& leadsTo : {std::filesystem::path(victim), missing}) {
        SCOPED_TRACE(leadsTo.filename().string());
        const auto link = folder.Path() / "copy.162";
        // The second pass finds the regular file the first one put here, and create_symlink fails
        // on a name that exists. In the first pass there is nothing to remove, which is no error.
        std::filesystem::remove(link);
        std::filesystem::create_symlink(leadsTo, link);
        EXPECT_TRUE(WriteFileAtomically(link.string(), AsBytes("backup"), AtomicLinkMode::kReplace).Succeeded());
        EXPECT_FALSE(std::filesystem::is_symlink(link));
        EXPECT_EQ(ReadFile(link), "backup");
        EXPECT_EQ(ReadFile(victim), "precious");
        EXPECT_FALSE(std::filesystem::exists(missing));
    }
}

TEST_F(AtomicFile, CompletesShortWrites) {
    // The 20 bytes take 23 calls: calls 7, 14 and 21 fail with EINTR and the others each write one
    // byte. The writer has to go on after the bytes really taken and retry an interrupted call
    // without skipping any.
    int calls = 0;
    AtomicFileCalls slow;
    slow.write = [&calls](int fd, const void* data, std::size_t size) -> ssize_t {
        // One byte at a time, with an interruption now and then.
        if (++calls % 7 == 0) {
            errno = EINTR;
            return -1;
        }
        return ::write(fd, data, size > 0 ? 1 : 0);
    };
    ScopedAtomicFileCalls scoped(slow);
    EXPECT_TRUE(WriteFileAtomically(target.string(), AsBytes("twenty bytes of data")).Succeeded());
    EXPECT_EQ(ReadFile(target), "twenty bytes of data");
}

TEST_F(AtomicFile, LeavesTheTargetUntouchedWhenAStepFails) {
    const auto fail = [](int error) {
        // The generic lambda takes any arguments, so one helper can stand in for calls with
        // different signatures.
        return [error](auto...) {
            errno = error;
            return -1;
        };
    };
    // Each row breaks one call and leaves the others working, so the save gets exactly as far as
    // the named step. A write that keeps returning 0 sets no errno and must end as ENOSPC instead
    // of looping forever.
    const struct {
        const char* label;
        AtomicFileCalls calls;
        AtomicWriteStep step;
        int error;
    } cases[] = {
        {"create", {.open = fail(EACCES)}, AtomicWriteStep::kCreate, EACCES},
        {"write", {.write = [](int, const void*, std::size_t) -> ssize_t {
             errno = ENOSPC;
             return -1;
         }},
         AtomicWriteStep::kWrite, ENOSPC},
        {"write makes no progress", {.write = [](int, const void*, std::size_t) -> ssize_t { return 0; }},
         AtomicWriteStep::kWrite, ENOSPC},
        {"sync", {.fsync = fail(EIO)}, AtomicWriteStep::kSync, EIO},
        {"close", {.close = [](int fd) {
             ::close(fd);
             // The descriptor has really been closed by now; only the report is a failure, so the
             // test process does not leak it.
             errno = EIO;
             return -1;
         }},
         AtomicWriteStep::kClose, EIO},
        {"rename", {.rename = fail(EXDEV)}, AtomicWriteStep::kRename, EXDEV},
    };
    // Written once for all rows, since each failed save must leave these contents for the next.
    folder.WriteFile("data.rod", "old contents");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScopedAtomicFileCalls scoped(c.calls);
        const AtomicWriteResult result = WriteFileAtomically(target.string(), AsBytes("new contents"));
        EXPECT_EQ(result.failedStep, c.step);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(ReadFile(target), "old contents");
        EXPECT_EQ(EntriesIn(folder.Path()), 1);
    }

    // The folder cannot be flushed: the new file is in place, but the failure is still reported.
    ScopedAtomicFileCalls scoped({.syncDirectory = fail(EIO)});
    // This step comes after the rename, which is why the new contents are there despite the failed
    // result.
    const AtomicWriteResult result = WriteFileAtomically(target.string(), AsBytes("new contents"));
    EXPECT_EQ(result.failedStep, AtomicWriteStep::kSyncDirectory);
    EXPECT_EQ(ReadFile(target), "new contents");
}

// A replacement written in pieces: the file is the pieces in order; a failed piece, or a writer let go
// before Commit, leaves the old file and no temporary.
TEST_F(AtomicFile, AWriterInPiecesReplacesTheFileOnlyOnCommit) {
    folder.WriteFile("data.rod", "old contents");
    {
        AtomicFileWriter file(target.string());
        ASSERT_TRUE(file.Status().Succeeded());
        EXPECT_TRUE(file.Write(AsBytes("first ")));
        EXPECT_TRUE(file.Write(AsBytes(std::string(70000, 's'))));
        EXPECT_TRUE(file.Write(AsBytes(" last")));
        // The pieces have gone to the temporary so far, and the target changes only with Commit.
        EXPECT_EQ(ReadFile(target), "old contents");
        EXPECT_TRUE(file.Commit().Succeeded());
        // After Commit the writer is finished and takes no more data.
        EXPECT_FALSE(file.Write(AsBytes("after")));
    }
    EXPECT_EQ(ReadFile(target), "first " + std::string(70000, 's') + " last");
    EXPECT_EQ(EntriesIn(folder.Path()), 1);

    {
        AtomicFileWriter dropped(target.string());
        EXPECT_TRUE(dropped.Write(AsBytes("never committed")));
        // The target and the temporary of the writer that is still open; its destructor removes
        // the latter at the end of the scope.
        EXPECT_EQ(EntriesIn(folder.Path()), 2);
    }
    EXPECT_EQ(EntriesIn(folder.Path()), 1);

    int writes = 0;
    ScopedAtomicFileCalls scoped({.write = [&writes](int fd, const void* data, std::size_t size) -> ssize_t {
        // Piece "one" uses call 1 and piece "two" fails on call 2. The third piece must be refused
        // without reaching the system call, so the count stays at 2; otherwise a file with a gap
        // could be committed.
        if (++writes == 2) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(fd, data, size);
    }});
    AtomicFileWriter failing(target.string());
    EXPECT_TRUE(failing.Write(AsBytes("one")));
    EXPECT_FALSE(failing.Write(AsBytes("two")));
    EXPECT_FALSE(failing.Write(AsBytes("three")));
    EXPECT_EQ(writes, 2);
    // Commit reports the earlier write failure and does not rename.
    const AtomicWriteResult result = failing.Commit();
    EXPECT_EQ(result.failedStep, AtomicWriteStep::kWrite);
    EXPECT_EQ(result.error, ENOSPC);
    // The size is that of the first replacement: 6 + 70000 + 5 bytes.
    EXPECT_EQ(ReadFile(target).size(), 70011u);
    // The failed writer is still in scope here, so its temporary is gone before the destructor
    // runs.
    EXPECT_EQ(EntriesIn(folder.Path()), 1);
}

// A save killed between writing its temporary and renaming it leaves the whole temporary beside the
// file; the next save of the file, or RemoveAbandonedTemporaries, removes it. Long names shorten the
// temporary's name.
TEST_F(AtomicFile, TheTemporaryOfAKilledSaveGoesWithTheNextSave) {
    const std::string contents(50000, 'n');
    for (const bool nextIsSave : {true, false}) {
        for (const std::string& name : {std::string("road.rod"), std::string(200, 'L') + ".rod"}) {
            SCOPED_TRACE(name.size());
            SCOPED_TRACE(nextIsSave);
            const auto file = folder.Path() / name;
            folder.WriteFile(name, "old");
            const int status = ondrava::test::RunInChild([&] {
                // Ending the process in place of the rename skips all cleanup, as a kill would.
                // The swap is made inside the child, so the parent keeps the real calls for the
                // save that follows.
                InstallAtomicFileCalls({.rename = [](const char*, const char*) -> int { ::_exit(9); }});
                WriteFileAtomically(file.string(), AsBytes(contents));
            });
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
            ASSERT_EQ(EntriesIn(folder.Path()), 2);
            for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
                if (entry.path() == file) continue;
                EXPECT_EQ(entry.path().filename().string().front(), '.');
                // The full size shows that all the data was written before the rename was tried.
                EXPECT_EQ(std::filesystem::file_size(entry.path()), contents.size());
            }
            EXPECT_EQ(ReadFile(file), "old");

            if (nextIsSave) {
                EXPECT_TRUE(WriteFileAtomically(file.string(), AsBytes("newer")).Succeeded());
                EXPECT_EQ(ReadFile(file), "newer");
            } else {
                EXPECT_EQ(RemoveAbandonedTemporaries(file.string()), 1);
                EXPECT_EQ(ReadFile(file), "old");
            }
            EXPECT_EQ(EntriesIn(folder.Path()), 1);
            // The next pass counts on an empty folder when it expects two entries.
            std::filesystem::remove(file);
        }
    }
}

// Only what a replacement of this very file left, in a regular file of this user, and only once its
// process has ended, is removed; also when the file is reached through a link.
TEST_F(AtomicFile, OnlyTemporariesOfEndedProcessesAreRemoved) {
    // This child keeps running during the test, so its id stands for a save still in progress.
    ondrava::test::RunningChild running;
    const std::string ended = std::to_string(ondrava::test::EndedProcessId());
    const std::string live = std::to_string(running.Id());
    const std::string self = std::to_string(::getpid());
    struct Row {
        std::string name;
        bool removed;
    };
    // A temporary is named with a dot, the file name, ".tmp-", the process id, a dash and a
    // number. Both numbers must be plain decimals without a sign, leading zero or trailing text;
    // the id cannot be 0, and the second number goes up to 4294967295, so one more no longer
    // matches.
    std::vector<Row> rows = {
        {".data.rod.tmp-" + ended + "-0", true},
        {".data.rod.tmp-" + ended + "-4294967295", true},
        {".data.rod.tmp-" + live + "-0", false},     // another process, still running
        {".data.rod.tmp-" + self + "-3", false},     // this one
        {".other.rod.tmp-" + ended + "-0", false},   // another file's
        {".data.rod.tmp-" + ended + "-0x", false},   // names that only look alike
        {".data.rod.tmp-" + ended, false},
        {".data.rod.tmp-" + ended + "-", false},
        {".data.rod.tmp-0" + ended + "-1", false},
        {".data.rod.tmp-" + ended + "-01", false},
        {".data.rod.tmp-" + ended + "-4294967296", false},
        {".data.rod.tmp-0-1", false},
        {".data.rod.tmp--" + ended + "-1", false},
        {"data.rod.tmp-" + ended + "-1", false},
        {".data.rod.tmp-" + ended + "-1.rod", false},
        {".data.rod.bak-" + ended + "-1", false},
    };
    for (const bool throughLink : {false, true}) {
        SCOPED_TRACE(throughLink);
        // The second pass uses a folder of its own, because the first leaves its rows behind. Its
        // path is a link in the parent folder under another name, so the search has to use the
        // folder and name of the file the link leads to.
        const auto files = throughLink ? folder.Path() / "files" : folder.Path();
        std::filesystem::create_directories(files);
        std::ofstream(files / "data.rod") << "data";
        for (const Row& row : rows)
            std::ofstream(files / row.name) << "leftover";
        // Not regular files: a folder and a link.
        std::filesystem::create_directory(files / (".data.rod.tmp-" + ended + "-7"));
        // The link leads to a regular file of this user, so a check that followed it would accept
        // the name; the link itself has to be examined.
        std::filesystem::create_symlink(files / "data.rod", files / (".data.rod.tmp-" + ended + "-8"));
        // Another user's leftover stays (only root can make one).
        const std::string foreign = ".data.rod.tmp-" + ended + "-9";
        const bool canChown = ::geteuid() == 0;
        if (canChown) {
            std::ofstream(files / foreign) << "leftover";
            ASSERT_EQ(::chown((files / foreign).c_str(), 65534, 65534), 0);
        }
        std::string path = (files / "data.rod").string();
        if (throughLink) {
            path = (folder.Path() / "link.rod").string();
            std::filesystem::create_symlink(files / "data.rod", path);
        }

        // Just the two rows marked as removed count; the folder, the link and the other user's
        // file do not.
        EXPECT_EQ(RemoveAbandonedTemporaries(path), 2);
        for (const Row& row : rows)
            EXPECT_EQ(std::filesystem::exists(files / row.name), !row.removed) << row.name;
        EXPECT_TRUE(std::filesystem::is_directory(files / (".data.rod.tmp-" + ended + "-7")));
        EXPECT_TRUE(std::filesystem::is_symlink(files / (".data.rod.tmp-" + ended + "-8")));
        if (canChown) {
            EXPECT_TRUE(std::filesystem::exists(files / foreign));
        }
        EXPECT_EQ(ReadFile(files / "data.rod"), "data");
        // With those gone, a repeated call finds nothing more.
        EXPECT_EQ(RemoveAbandonedTemporaries(path), 0);
    }
}

TEST_F(AtomicFile, RefusesPathsThatNameNoFile) {
    EXPECT_EQ(WriteFileAtomically("", AsBytes("x")).failedStep, AtomicWriteStep::kCreate);
    // A trailing slash leaves no file name after it, and below a folder that does not exist no
    // temporary can be made, so these fail at the first step.
    EXPECT_EQ(WriteFileAtomically(folder.Path().string() + "/", AsBytes("x")).failedStep,
              AtomicWriteStep::kCreate);
    EXPECT_EQ(WriteFileAtomically((folder.Path() / "no" / "such.pt").string(), AsBytes("x")).failedStep,
              AtomicWriteStep::kCreate);
    // A folder in the way is not replaced.
    std::filesystem::create_directory(target);
    // The temporary can be written beside the folder, and only the rename onto it fails. The one
    // entry counted below is the folder itself, so the temporary was removed.
    EXPECT_EQ(WriteFileAtomically(target.string(), AsBytes("x")).failedStep, AtomicWriteStep::kRename);
    EXPECT_TRUE(std::filesystem::is_directory(target));
    EXPECT_EQ(EntriesIn(folder.Path()), 1);
}

TEST_F(AtomicFile, AProbeLeavesNothingAndTellsWhetherTheFolderTakesAFile) {
    folder.WriteFile("data.rod", "old contents");
    // The probe must work both for a file that exists and for one that does not, without changing
    // or creating either.
    EXPECT_TRUE(ProbeAtomicWrite(target.string()).Succeeded());
    EXPECT_TRUE(ProbeAtomicWrite((folder.Path() / "new.pt").string()).Succeeded());
    EXPECT_EQ(ReadFile(target), "old contents");
    EXPECT_EQ(EntriesIn(folder.Path()), 1);

    EXPECT_EQ(ProbeAtomicWrite("").failedStep, AtomicWriteStep::kCreate);
    EXPECT_EQ(ProbeAtomicWrite(folder.Path().string() + "/").failedStep, AtomicWriteStep::kCreate);
    const AtomicWriteResult missing = ProbeAtomicWrite((folder.Path() / "no" / "such.pt").string());
    EXPECT_EQ(missing.failedStep, AtomicWriteStep::kCreate);
    EXPECT_EQ(missing.error, ENOENT);
    if (::geteuid() != 0) { // root writes into any folder
        // Mode 0500 allows listing and entering the folder but not creating an entry in it, so the
        // probe gets EACCES even though the target exists.
        ASSERT_EQ(::chmod(folder.Path().c_str(), 0500), 0);
        EXPECT_EQ(ProbeAtomicWrite(target.string()).error, EACCES);
        // The check above is an EXPECT, so this line runs even if it fails; without write
        // permission the folder's entries could not be deleted afterwards.
        ASSERT_EQ(::chmod(folder.Path().c_str(), 0700), 0);
    }
    EXPECT_EQ(EntriesIn(folder.Path()), 1);
}

} // namespace
