/*
 * Turns an install journal into text and back, and names the files that stand beside each target.
 * Formatting escapes the paths, so that a space parts two fields and a newline ends a line;
 * parsing relies on this and splits the text into lines and fields before it unescapes a path. The
 * pid is read before the items, since each backup and new file must carry it in its name. One
 * failed check gives up the whole journal, so a caller gets every item or none.
 */
#include "update/install_journal.h"

#include "platform/atomic_file.h"

#include <climits>
#include <set>

namespace ondrava {
namespace {

constexpr char kHeader[] = "Ondrava install journal 1";
constexpr std::size_t kMaxPathBytes = 4096;
// Names beside a target are cut so that they stay within the file system's limit on a name.
constexpr std::size_t kSiblingBaseBytes = 128;

// Shared by both directions: what Escape does not write bare, Unescape refuses bare. The parameter
// is unsigned because a signed char would put the bytes from 0x80 up below 0x21; as it is, they
// pass unchanged.
bool MustEscape(unsigned char c) {
    return c < 0x21 || c == 0x7F || c == '%';
}

std::string Escape(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (unsigned char c : path) {
        if (MustEscape(c)) {
            // A space, 0x20, becomes "%20": the high four bits give 2, the low four give 0.
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        } else {
            escaped += static_cast<char>(c);
        }
    }
    return escaped;
}

// Lower-case digits give -1 too, as Escape writes capitals only.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> Unescape(std::string_view text) {
    std::string path;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c != '%') {
            if (MustEscape(c)) return std::nullopt;
            path += static_cast<char>(c);
            continue;
        }
        // Both digits must lie within the text: "%4" has size 2, and 0 + 2 >= 2 refuses it.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return path;
}

// An absolute path of a file: no empty, "." or ".." component, no NUL, not too long.
bool IsPlainAbsoluteFile(const std::string& path) {
    if (path.size() < 2 || path.size() > kMaxPathBytes || path.front() != '/' || path.back() == '/')
        return false;
    // Unescape yields a NUL for "%00"; a system call would end the path there and act on another
    // file than the one checked.
    if (path.find('\0') != std::string::npos) return false;
    std::size_t start = 1;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        // In "/a//b" the second component starts and ends at 3, so it is empty and the path is
        // refused.
        const std::string_view component(path.data() + start, end - start);
        if (component.empty() || component == "." || component == "..") return false;
        start = end + 1;
    }
    return true;
}

struct SiblingParts {
    std::string folder; // with its '/'
    std::string base;
};

SiblingParts PartsOf(const std::string& target) {
    const std::size_t slash = target.rfind('/');
    if (slash == std::string::npos) return {std::string(), target};
    return {target.substr(0, slash + 1), target.substr(slash + 1)};
}

// The part of a sibling's name before the pid: "/opt/app/tool" with kind "old" gives
// "/opt/app/.tool.old-". Making and recognising a name both start from it, so the cut of a long
// name applies alike.
std::string SiblingStem(const std::string& target, std::string_view kind) {
    const SiblingParts parts = PartsOf(target);
    return parts.folder + "." + parts.base.substr(0, kSiblingBaseBytes) + "." + std::string(kind) + "-";
}

// Empty fields are kept: a doubled or trailing space adds one, and the parser's check of the field
// count then refuses the line.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t space = line.find(' ', start);
        fields.push_back(
            line.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
        if (space == std::string_view::npos) return fields;
        start = space + 1;
    }
}

std::optional<pid_t> ParsePid(std::string_view text) {
    // The same canonical number as in the temporaries' names.
    return TemporaryNameProcess(std::string(text) + "-0");
}

} // namespace

std::string InstallSiblingName(const std::string& target, std::string_view kind, pid_t pid,
                               unsigned counter) {
    return SiblingStem(target, kind) + std::to_string(pid) + "-" + std::to_string(counter);
}

bool IsInstallSibling(const std::string& name, const std::string& target, std::string_view kind, pid_t pid) {
    const std::string stem = SiblingStem(target, kind);
    if (name.size() <= stem.size() || name.compare(0, stem.size(), stem) != 0) return false;
    // The counter may be any that TemporaryNameProcess accepts; only the pid is compared.
    const std::optional<pid_t> named = TemporaryNameProcess(std::string_view(name).substr(stem.size()));
    return named && *named == pid;
}

// For pid 42 and an existing "/a b", an item line can read "item 1 /a%20b /.a%20b.old-42-0
// /.a%20b.new-42-1".
std::string FormatInstallJournal(const InstallJournal& journal) {
    std::string text = std::string(kHeader) + "\npid " + std::to_string(journal.pid) + "\nphase " +
                       (journal.phase == InstallPhase::kCopying ? "copying" : "renaming") + "\n";
    for (const InstallJournalItem& item : journal.items) {
        text += std::string("item ") + (item.existed ? "1 " : "0 ") + Escape(item.target) + " " +
                Escape(item.backup) + " " + Escape(item.temporary) + "\n";
    }
    return text + "end\n";
}

std::optional<InstallJournal> ParseInstallJournal(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t newline = text.find('\n', start);
        // Every line, the last one included, ends in a newline: a journal cut short has none there.
        if (newline == std::string_view::npos) return std::nullopt;
        lines.push_back(text.substr(start, newline - start));
        start = newline + 1;
        // The 4 are the header, pid, phase and end lines. Checking while splitting stops an
        // overlong text early.
        if (lines.size() > kMaxJournalItems + 4) return std::nullopt;
    }
    if (lines.size() < 4 || lines.front() != kHeader || lines.back() != "end") return std::nullopt;

    InstallJournal journal;
    std::vector<std::string_view> pid = SplitFields(lines[1]);
    if (pid.size() != 2 || pid[0] != "pid") return std::nullopt;
    const std::optional<pid_t> installer = ParsePid(pid[1]);
    if (!installer) return std::nullopt;
    journal.pid = *installer;

    if (lines[2] == "phase copying") {
        journal.phase = InstallPhase::kCopying;
    } else if (lines[2] == "phase renaming") {
        journal.phase = InstallPhase::kRenaming;
    } else {
        return std::nullopt;
    }

    std::set<std::string> targets;
    // Items run from the fourth line to the one before "end"; a journal of just four lines has
    // none and is still accepted.
    for (std::size_t i = 3; i + 1 < lines.size(); ++i) {
        const std::vector<std::string_view> fields = SplitFields(lines[i]);
        if (fields.size() != 5 || fields[0] != "item" || (fields[1] != "0" && fields[1] != "1"))
            return std::nullopt;
        InstallJournalItem item;
        item.existed = fields[1] == "1";
        std::optional<std::string> target = Unescape(fields[2]);
        std::optional<std::string> backup = Unescape(fields[3]);
        std::optional<std::string> temporary = Unescape(fields[4]);
        if (!target || !backup || !temporary || !IsPlainAbsoluteFile(*target)) return std::nullopt;
        // Recovery unlinks and renames these paths, so both must be names derived from the target,
        // which ties them to its folder and to the installer's pid.
        if (!IsInstallSibling(*backup, *target, "old", journal.pid) ||
            !IsInstallSibling(*temporary, *target, "new", journal.pid))
            return std::nullopt;
        // Two items for one target would have Undo rename one backup over the other. The set takes
        // a copy, so this must come before the move below empties the string.
        if (!targets.insert(*target).second) return std::nullopt;
        item.target = std::move(*target);
        item.backup = std::move(*backup);
        item.temporary = std::move(*temporary);
        journal.items.push_back(std::move(item));
    }
    return journal;
}

} // namespace ondrava
