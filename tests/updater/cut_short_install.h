#pragma once
// A program folder as an install killed between its renames leaves it, with its journal: the first
// file's new version is in place and its old one aside, the second's new version waits beside it. A
// recovery must bring back the old files whole and leave nothing else.

#include "update/install_journal.h"

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace ondrava::test {

struct CutShortFile {
    std::string name; // directly in the program folder
    std::string oldBytes;
    std::string newBytes;
};

inline void LeaveCutShortInstall(const std::filesystem::path& program, const std::filesystem::path& work,
                                 pid_t ended, const CutShortFile& placed, const CutShortFile& waiting) {
    auto write = [](const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    };
    InstallJournal journal;
    journal.pid = ended;
    journal.phase = InstallPhase::kRenaming;
    unsigned counter = 0;
    for (const CutShortFile* file : {&placed, &waiting}) {
        const std::string target = (program / file->name).string();
        journal.items.push_back({target, InstallSiblingName(target, "old", ended, counter),
                                 InstallSiblingName(target, "new", ended, counter + 1), true});
        counter += 2;
    }
    // The old file goes aside with its mode, as the rename would have taken it.
    std::error_code noFile;
    const auto mode = std::filesystem::status(journal.items[0].target, noFile).permissions();
    write(journal.items[0].backup, placed.oldBytes);
    if (!noFile) std::filesystem::permissions(journal.items[0].backup, mode);
    write(journal.items[0].target, placed.newBytes);
    write(journal.items[1].target, waiting.oldBytes);
    write(journal.items[1].temporary, waiting.newBytes);
    std::filesystem::create_directories(work);
    write((work / kInstallJournalFileName).string(), FormatInstallJournal(journal));
}

} // namespace ondrava::test
