// An install cut short and the recovery at the next start: the transaction stopped after each of its
// steps in turn (its process ends there, as under kill -9), then recovered, leaves the program folder
// exactly old or exactly new; a running installer's journal is left alone; without a journal, what
// ended installs left behind goes; a journal that is not one is read as none.

#include "update/install_journal.h"
#include "update/install_recovery.h"
#include "updater/install_transaction.h"

#include "tests/support/atomic_file_calls.h"
#include "tests/support/processes.h"
#include "tests/support/temp_folder.h"
#include "tests/updater/cut_short_install.h"
#include "tests/updater/folder_snapshot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>

namespace {

using namespace ondrava;
using namespace ondrava::test;
namespace fs = std::filesystem;

std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes, mode_t mode = 0644) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ::chmod(path.c_str(), mode);
}

// An installation with a program, a data file below it and a file no install touches; the new
// version replaces the first two and adds a third file.
struct Installation {
    TempFolder root;
    fs::path program = root.Path() / "program";
    fs::path work = root.Path() / "work";

    Installation() {
        WriteFile(program / "OndravaPc", "old program", 0755);
        WriteFile(program / "data" / "road.dat", "old data");
        WriteFile(program / "keep.txt", "untouched");
        WriteFile(root.Path() / "new" / "OndravaPc", std::string(100000, 'p'), 0700);
        WriteFile(root.Path() / "new" / "road.dat", "new data");
        WriteFile(root.Path() / "new" / "doc.txt", "new document");
        fs::create_directories(work);
    }

    InstallTransaction Transaction() const {
        InstallTransaction transaction;
        transaction.Add(
            {(root.Path() / "new" / "OndravaPc").string(), (program / "OndravaPc").string(), true});
        transaction.Add(
            {(root.Path() / "new" / "road.dat").string(), (program / "data" / "road.dat").string()});
        transaction.Add({(root.Path() / "new" / "doc.txt").string(), (program / "doc.txt").string()});
        transaction.SetJournal((work / kInstallJournalFileName).string());
        return transaction;
    }
};

// Calls that let the process end right after its n-th step that creates, renames or removes a file.
AtomicFileCalls EndingAfterStep(int n) {
    auto steps = std::make_shared<std::atomic<int>>(0);
    AtomicFileCalls system = SystemAtomicFileCalls();
    auto counted = [steps, n](int result) {
        if (++*steps == n) ::_exit(0);
        return result;
    };
    AtomicFileCalls calls;
    calls.open = [system, counted](const char* path, int flags, mode_t mode) {
        const int fd = system.open(path, flags, mode);
        return (flags & O_CREAT) != 0 ? counted(fd) : fd;
    };
    calls.rename = [system, counted](const char* from, const char* to) {
        return counted(system.rename(from, to));
    };
    calls.unlink = [system, counted](const char* path) { return counted(system.unlink(path)); };
    return calls;
}

constexpr int kFinishedUnstopped = 3;

// Every stop, from the journal's first write to its removal: the recovery at the next start leaves
// the old installation or the new one, byte for byte and mode for mode, with nothing beside them;
// finished (forward) only where every new file had been put in place. A second start finds nothing.
TEST(InstallRecovery, AnInstallStoppedAfterAnyStepIsRecoveredWhole) {
    Snapshot oldFolder;
    Snapshot newFolder;
    {
        Installation installation;
        oldFolder = Take(installation.program);
        ASSERT_EQ(installation.Transaction().Run(), InstallCommit::kCommitted);
        newFolder = Take(installation.program);
        EXPECT_EQ(EntriesIn(installation.work), 0);
    }
    ASSERT_NE(oldFolder, newFolder);

    int backward = 0;
    int forward = 0;
    for (int step = 1;; ++step) {
        SCOPED_TRACE("stopped after step " + std::to_string(step));
        ASSERT_LT(step, 100);
        Installation installation;
        const int status = RunInChild([&] {
            InstallAtomicFileCalls(EndingAfterStep(step));
            installation.Transaction().Run();
            ::_exit(kFinishedUnstopped);
        });
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == kFinishedUnstopped) {
            EXPECT_EQ(Take(installation.program), newFolder);
            break;
        }

        const InstallRecovery recovery = RecoverInstall(installation.work, installation.program);
        const Snapshot recovered = Take(installation.program);
        EXPECT_TRUE(recovered == oldFolder || recovered == newFolder);
        if (recovery == InstallRecovery::kRolledForward) {
            EXPECT_EQ(recovered, newFolder);
            ++forward;
        } else {
            EXPECT_TRUE(recovery == InstallRecovery::kRolledBack || recovery == InstallRecovery::kNothing);
            if (recovery == InstallRecovery::kRolledBack) {
                EXPECT_EQ(recovered, oldFolder);
                ++backward;
            }
        }
        EXPECT_EQ(EntriesIn(installation.work), 0);
        EXPECT_EQ(RecoverInstall(installation.work, installation.program), InstallRecovery::kNothing);
        EXPECT_EQ(Take(installation.program), recovered);
    }
    EXPECT_GT(backward, 0);
    EXPECT_GT(forward, 0);
}

// The journal of an installer that still runs is not touched, nor are its files; a new install does not
// overwrite it. Once its process has ended, the next start recovers it.
TEST(InstallRecovery, ARunningInstallersJournalIsLeftAlone) {
    Installation installation;
    const Snapshot oldFolder = Take(installation.program);
    RunningChild installer;
    LeaveCutShortInstall(installation.program, installation.work, installer.Id(),
                         {"OndravaPc", "old program", "new program"}, {"keep.txt", "untouched", "new keep"});
    const Snapshot cutShort = Take(installation.program);
    const std::string journal = FileBytes(installation.work / kInstallJournalFileName);

    EXPECT_EQ(RecoverInstall(installation.work, installation.program), InstallRecovery::kInstallerRuns);
    EXPECT_EQ(Take(installation.program), cutShort);
    EXPECT_EQ(installation.Transaction().Run(), InstallCommit::kNotStarted);
    EXPECT_EQ(Take(installation.program), cutShort);
    EXPECT_EQ(FileBytes(installation.work / kInstallJournalFileName), journal);

    // The same cut-short install of a process that has ended.
    Installation again;
    LeaveCutShortInstall(again.program, again.work, EndedProcessId(),
                         {"OndravaPc", "old program", "new program"}, {"keep.txt", "untouched", "new keep"});
    EXPECT_EQ(RecoverInstall(again.work, again.program), InstallRecovery::kRolledBack);
    EXPECT_EQ(Take(again.program), oldFolder);
    EXPECT_EQ(EntriesIn(again.work), 0);
}

// Without a journal: the new files and backups that ended processes left go, in the program folder
// and below it; a backup whose file is missing stays (it is the only copy), and so does whatever
// belongs to a running process, only looks like a temporary, or lies behind a link.
TEST(InstallRecovery, WithoutAJournalWhatEndedInstallsLeftGoes) {
    Installation installation;
    const fs::path& program = installation.program;
    const std::string ended = std::to_string(EndedProcessId());
    RunningChild running;
    const std::string alive = std::to_string(running.Id());
    TempFolder outside;
    WriteFile(outside.Path() / (".x.new-" + ended + "-1"), "outside");
    fs::create_directory_symlink(outside.Path(), program / "linked");

    const struct {
        std::string name;
        bool removed;
    } rows[] = {
        {".OndravaPc.new-" + ended + "-1", true},
        {".OndravaPc.old-" + ended + "-2", true},
        {"data/.road.dat.new-" + ended + "-3", true},
        {".doc.txt.new-" + ended + "-4", true}, // an added file's, never put in place
        {".gone.old-" + ended + "-5", false},   // the only copy of "gone"
        {".OndravaPc.new-" + alive + "-6", false},
        {".OndravaPc.new-" + ended + "-x", false},
        {"OndravaPc.new-" + ended + "-7", false},
        {".OndravaPc.tmp-" + ended + "-8", false}, // a document saver's, not the installer's
    };
    for (const auto& row : rows)
        WriteFile(program / row.name, "temporary");

    EXPECT_EQ(RecoverInstall(installation.work, program), InstallRecovery::kNothing);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(fs::exists(program / row.name), !row.removed);
    }
    EXPECT_TRUE(fs::exists(outside.Path() / (".x.new-" + ended + "-1")));
    EXPECT_EQ(FileBytes(program / "OndravaPc"), "old program");
}

// Journals as they are written read back the same, odd bytes in their paths included; anything else
// is no journal. A recovery that finds one removes it and touches nothing it names.
TEST(InstallJournal, ReadsBackWhatItWroteAndNothingElse) {
    const std::string target = "/opt/Ondrava Pc/100%\n道路/OndravaPc";
    InstallJournal journal;
    journal.pid = 4242;
    journal.phase = InstallPhase::kRenaming;
    const std::string longName = "/opt/x/" + std::string(300, 'n');
    journal.items.push_back({target, InstallSiblingName(target, "old", 4242, 0),
                             InstallSiblingName(target, "new", 4242, 1), true});
    journal.items.push_back({longName, InstallSiblingName(longName, "old", 4242, 2),
                             InstallSiblingName(longName, "new", 4242, 3), false});
    const std::string text = FormatInstallJournal(journal);
    const std::optional<InstallJournal> read = ParseInstallJournal(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pid, 4242);
    EXPECT_EQ(read->phase, InstallPhase::kRenaming);
    ASSERT_EQ(read->items.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(read->items[i].target, journal.items[i].target);
        EXPECT_EQ(read->items[i].backup, journal.items[i].backup);
        EXPECT_EQ(read->items[i].temporary, journal.items[i].temporary);
        EXPECT_EQ(read->items[i].existed, journal.items[i].existed);
    }

    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string changed = text;
        changed.replace(changed.find(from), from.size(), to);
        return changed;
    };
    const std::string item = "item 1 /a/b /a/.b.old-4242-0 /a/.b.new-4242-1\n";
    const std::string head = "Ondrava install journal 1\npid 4242\nphase copying\n";
    const struct {
        const char* name;
        std::string text;
    } damaged[] = {
        {"cut short before its end", text.substr(0, text.size() - 4)},
        {"cut short in its end", text.substr(0, text.size() - 1)},
        {"another header", replaced("journal 1", "journal 2")},
        {"another phase", replaced("phase renaming", "phase undoing")},
        {"a pid of 0", replaced("pid 4242", "pid 0")},
        {"a pid with a sign", replaced("pid 4242", "pid +4242")},
        {"a relative target", head + "item 1 a/b /a/.b.old-4242-0 /a/.b.new-4242-1\nend\n"},
        {"a climbing target", head + "item 1 /a/../b /a/.b.old-4242-0 /a/.b.new-4242-1\nend\n"},
        {"a backup elsewhere", head + "item 1 /a/b /c/.b.old-4242-0 /a/.b.new-4242-1\nend\n"},
        {"a backup of another pid", head + "item 1 /a/b /a/.b.old-4243-0 /a/.b.new-4242-1\nend\n"},
        {"a new file named as a backup", head + "item 1 /a/b /a/.b.old-4242-0 /a/.b.old-4242-1\nend\n"},
        {"a target given twice", head + item + item + "end\n"},
        {"an unknown line", head + item + "remark\nend\n"},
        {"a bad escape", head + "item 1 /a/b%2 /a/.b%2.old-4242-0 /a/.b%2.new-4242-1\nend\n"},
        {"a raw space", head + "item 1 /a/b c /a/.b.old-4242-0 /a/.b.new-4242-1\nend\n"},
        {"nothing", ""},
    };
    for (const auto& row : damaged) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(ParseInstallJournal(row.text));
    }
    EXPECT_TRUE(ParseInstallJournal(head + item + "end\n"));

    Installation installation;
    const Snapshot before = Take(installation.program);
    const std::string program = (installation.program / "OndravaPc").string();
    std::ofstream(installation.work / kInstallJournalFileName)
        << "Ondrava install journal 1\npid " << EndedProcessId() << "\nphase renaming\nitem 0 " << program
        << " " << program << ".old " << program << ".new\nend\n";
    EXPECT_EQ(RecoverInstall(installation.work, installation.program), InstallRecovery::kUnreadableJournal);
    EXPECT_EQ(Take(installation.program), before);
    EXPECT_EQ(EntriesIn(installation.work), 0);
}

} // namespace
