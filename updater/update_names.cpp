/*
 * Turns a relative name into checked components and refuses the whole name if one of them fails.
 * JoinComponents writes '/' between them, so "a\b" comes back as "a/b".
 */
#include "updater/update_names.h"

#include "platform/path_component.h"
#include "platform/text_codec.h"

namespace ondrava {
namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// Two characters decide, so "C:file" counts as well as "C:".
bool IsDrivePrefix(std::string_view component) {
    return component.size() >= 2 && component[1] == ':' &&
           ((component[0] >= 'A' && component[0] <= 'Z') || (component[0] >= 'a' && component[0] <= 'z'));
}

// Well-formed UTF-8 without control characters (C0, DEL, C1).
bool IsPrintableUtf8(std::string_view text) {
    while (!text.empty()) {
        char32_t codePoint = 0;
        std::size_t length = DecodeUtf8Sequence(text, codePoint);
        // A length of 0 marks a malformed sequence; going on would also remove nothing and loop
        // forever.
        if (length == 0) return false;
        if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0)) return false;
        text.remove_prefix(length);
    }
    return true;
}

} // namespace

std::optional<std::vector<std::string>> SplitRelativeName(std::string_view name) {
    if (name.empty() || !IsPrintableUtf8(name)) return std::nullopt;
    // Just one separator is dropped: "a/" gives "a", while "a//" keeps an empty second component.
    if (IsSeparator(name.back())) name.remove_suffix(1);
    std::vector<std::string> components;
    std::size_t start = 0;
    while (true) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) ++end;
        std::string_view component = name.substr(start, end - start);
        // A leading separator makes the first component empty, which is how an absolute name is
        // refused.
        if (!IsSinglePathComponent(component)) return std::nullopt;
        if (components.empty() && IsDrivePrefix(component)) return std::nullopt;
        components.emplace_back(component);
        if (end == name.size()) break;
        start = end + 1;
    }
    return components;
}

bool IsSingleFileName(std::string_view name) {
    // Tested here because SplitRelativeName drops a trailing separator and would let "a/" pass as
    // one component.
    if (name.empty() || IsSeparator(name.back())) return false;
    auto components = SplitRelativeName(name);
    return components && components->size() == 1;
}

std::string JoinComponents(const std::vector<std::string>& components) {
    std::string joined;
    for (const std::string& component : components) {
        if (!joined.empty()) joined += '/';
        joined += component;
    }
    return joined;
}

} // namespace ondrava
