#pragma once
// The journal of an install transaction: which files it puts where, under which temporary names, so
// that an install cut short (killed, a power cut) can be finished or undone at the next start.
//
// The transaction writes it atomically into the update work folder before its first temporary file,
// writes it again before its first rename, and removes it after its last step. It is text:
//
//   Ondrava install journal 1
//   pid <installer's process id>
//   phase copying|renaming
//   item <0|1, whether the target existed> <target> <backup> <new file>
//   ...
//   end
//
// Paths are absolute, their bytes below 0x21, 0x7F and '%' written as "%XX". The backup and the new
// file lie beside their target as ".<name>.old-<pid>-<n>" and ".<name>.new-<pid>-<n>" (the name cut
// to 128 bytes), with the installer's pid. A journal that says anything else is not one of ours and
// is read as none.

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondrava {

// The name of the journal in the update work folder.
inline constexpr char kInstallJournalFileName[] = "install_journal.txt";

// More items than any package may hold files (its entries are limited to far fewer).
inline constexpr std::size_t kMaxJournalItems = 100000;

enum class InstallPhase {
    kCopying,  // temporaries are being written; nothing was renamed yet
    kRenaming, // every temporary was written; renames may have begun
};

struct InstallJournalItem {
    std::string target;
    std::string backup;    // where the old target goes while the new file takes its place
    std::string temporary; // the new file until it is renamed onto the target
    bool existed = false;  // a file stood at the target when the journal was written
};

struct InstallJournal {
    pid_t pid = 0;
    InstallPhase phase = InstallPhase::kCopying;
    std::vector<InstallJournalItem> items;
};

// The name beside `target` that the transaction gives its backup ("old") or new file ("new").
std::string InstallSiblingName(const std::string& target, std::string_view kind, pid_t pid, unsigned counter);

// Whether `name` is a name InstallSiblingName gives beside `target` of that kind, for that pid.
bool IsInstallSibling(const std::string& name, const std::string& target, std::string_view kind, pid_t pid);

std::string FormatInstallJournal(const InstallJournal& journal);

// The journal in `text`; nothing when the text is not a whole journal as FormatInstallJournal writes
// it: a wrong header or end, an unknown line, a relative or climbing target, a target given twice, a
// backup or new file that is not the sibling of its target the transaction would name, more than
// kMaxJournalItems items.
std::optional<InstallJournal> ParseInstallJournal(std::string_view text);

} // namespace ondrava
