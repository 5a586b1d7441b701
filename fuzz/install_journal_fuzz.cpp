// Any bytes as an install journal: the reader never crashes, and a journal it accepts is one the
// recovery may act on safely: absolute targets, each named once, backups and new files beside their
// own target with the journal's pid; written again, it reads back the same.

#include "update/install_journal.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<ondrava::InstallJournal> journal = ondrava::ParseInstallJournal(bytes);
    if (!journal) return 0;
    if (journal->pid <= 0 || journal->items.size() > ondrava::kMaxJournalItems) std::abort();
    std::set<std::string> targets;
    for (const ondrava::InstallJournalItem& item : journal->items) {
        if (item.target.empty() || item.target.front() != '/' || !targets.insert(item.target).second)
            std::abort();
        if (item.target.find("/../") != std::string::npos || item.target.find("/./") != std::string::npos)
            std::abort();
        if (!ondrava::IsInstallSibling(item.backup, item.target, "old", journal->pid) ||
            !ondrava::IsInstallSibling(item.temporary, item.target, "new", journal->pid))
            std::abort();
    }
    const std::optional<ondrava::InstallJournal> again =
        ondrava::ParseInstallJournal(ondrava::FormatInstallJournal(*journal));
    if (!again || again->pid != journal->pid || again->phase != journal->phase ||
        again->items.size() != journal->items.size())
        std::abort();
    for (std::size_t i = 0; i < again->items.size(); ++i) {
        const ondrava::InstallJournalItem& a = journal->items[i];
        const ondrava::InstallJournalItem& b = again->items[i];
        if (a.target != b.target || a.backup != b.backup || a.temporary != b.temporary ||
            a.existed != b.existed)
            std::abort();
    }
    return 0;
}
