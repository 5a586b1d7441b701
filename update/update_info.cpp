#include "update/update_info.h"

#include "platform/number_text.h"
#include "platform/text_codec.h"

#include <cstdio>
#include <memory>
#include <optional>

namespace ondrava {
namespace {

// The two characters between a key and its value, which the reader skips unseen.
constexpr std::size_t kSkippedAfterKey = 2;

struct Entry {
    std::u16string_view value;
    std::size_t end; // position of the "}" that ends the value
};

// The first entry of `key` at or after `from`. The value starts right after the key and its two
// skipped characters, and the closing "}" is searched from there on, so that neither the key nor
// the skipped characters can end it. No entry when the key is missing or too near the end, or no "}"
// follows.
std::optional<Entry> FindEntry(std::u16string_view text, std::u16string_view key, std::size_t from = 0) {
    std::size_t p = text.find(key, from);
    if (p == std::u16string_view::npos) return std::nullopt;
    std::size_t start = p + key.size() + kSkippedAfterKey;
    if (start > text.size()) return std::nullopt;
    std::size_t close = text.find(u'}', start);
    if (close == std::u16string_view::npos) return std::nullopt;
    return Entry{text.substr(start, close - start), close};
}

std::string TextOf(std::u16string_view text, std::u16string_view key) {
    auto entry = FindEntry(text, key);
    return entry ? Utf16ToUtf8(entry->value) : std::string();
}

int NumberOf(std::u16string_view text, std::u16string_view key, int missing) {
    auto entry = FindEntry(text, key);
    // Values are decimal digits; whatever is not ASCII cannot be part of the number anyway.
    return entry ? ParseIntC(Utf16ToUtf8(entry->value)) : missing;
}

std::optional<std::string> ReadSmallFile(const std::filesystem::path& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) return std::nullopt;
    std::string bytes;
    char block[8192];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, file.get())) > 0) {
        bytes.append(block, got);
        if (bytes.size() > kMaxUpdateInfoBytes) return std::nullopt;
    }
    if (std::ferror(file.get())) return std::nullopt;
    return bytes;
}

} // namespace

void ParseUpdateInfo(std::string_view gbk, UPDATE_INFO& info) {
    const std::u16string wide = GbkToUtf16(gbk);
    const std::u16string_view text = wide;

    info.version = NumberOf(text, u"[ONDRAVA_FLAG]", info.version);
    info.info = TextOf(text, u"[ONDRAVA_INFO]");

    info.destSources.clear();
    info.destTargets.clear();
    std::size_t from = 0;
    while (auto entry = FindEntry(text, u"[ONDRAVA_DEST]", from)) {
        std::size_t comma = entry->value.find(u',');
        // A pair needs a source name; a value without a comma or starting with one names none.
        if (comma != std::u16string_view::npos && comma > 0) {
            info.destSources.push_back(Utf16ToUtf8(entry->value.substr(0, comma)));
            info.destTargets.push_back(Utf16ToUtf8(entry->value.substr(comma + 1)));
        }
        from = entry->end;
    }

    info.url = TextOf(text, u"[ONDRAVA_URL]");
    info.file = TextOf(text, u"[ONDRAVA_FILE]");
    info.length = NumberOf(text, u"[ONDRAVA_LENGTH]", 0);
    info.md5 = TextOf(text, u"[ONDRAVA_MD5]");
}

bool ReadUpdateInfo(const std::filesystem::path& path, UPDATE_INFO* info) {
    if (info == nullptr) return false;
    std::optional<std::string> bytes = ReadSmallFile(path);
    if (!bytes) return false;
    ParseUpdateInfo(*bytes, *info);
    return true;
}

} // namespace ondrava
