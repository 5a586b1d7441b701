#include "platform/text_utilities.h"

#include "platform/cp936_private_use.h"
#include "platform/message_sink.h"
#include "platform/text_codec.h"
#include "platform/whole_file.h"

#include <vector>

namespace {

// Text files of the program are small; a larger "text file" is a wrong choice of file, and reading it
// whole would only exhaust memory.
constexpr std::size_t kMaxTextFileBytes = std::size_t(256) << 20;

bool IsHighTrail(unsigned char t) {
    return t >= 0xA1 && t <= 0xFE;
}
bool IsGbkTrail(unsigned char t) {
    return t >= 0x40 && t <= 0xFE && t != 0x7F;
}
bool IsUserDefinedPair(unsigned char lead, unsigned char trail) {
    return ((lead >= 0xAA && lead <= 0xAF) || (lead >= 0xF8 && lead <= 0xFE)) && IsHighTrail(trail);
}

// The character code page 936 gives one pair, or 0 when it gives none.
char16_t DecodeGbkPair(unsigned char lead, unsigned char trail) {
    const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    std::u16string decoded = ondrava::GbkToUtf16(std::string_view(pair, 2));
    return decoded.size() == 1 && decoded[0] != u'?' ? decoded[0] : 0;
}

} // namespace

std::string Utf8ToAnsi(std::string_view utf8) {
    return ondrava::Utf8ToGbk(utf8);
}

std::string AnsiToUtf8(std::string_view ansi) {
    return ondrava::GbkToUtf8(ansi);
}

namespace ondrava {

bool LooksLikeUtf8(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return true;
    bool multiByte = false;
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp;
        std::size_t n = ondrava::DecodeUtf8Sequence(bytes.substr(i), cp);
        if (n == 0) return false;
        multiByte = true;
        i += n;
    }
    return multiByte;
}

std::string TextBytesToAnsi(std::string_view bytes) {
    if (!LooksLikeUtf8(bytes)) return std::string(bytes);
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    return Utf8ToAnsi(bytes);
}

} // namespace ondrava

std::optional<std::string> ReadTextFileAsAnsi(const std::string& path) {
    std::vector<unsigned char> bytes;
    if (ondrava::ReadWholeFile(path, &bytes, kMaxTextFileBytes) != ondrava::WholeFileResult::kRead || bytes.empty())
        return std::nullopt;
    return ondrava::TextBytesToAnsi(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

namespace ondrava {

std::u16string DecodeGb2312Message(std::string_view text) {
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size() && text[i] != '\0') {
        auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x81) {
            out += static_cast<char16_t>(b); // ASCII, and a stray 80, stand for themselves
            ++i;
            continue;
        }
        if (b == 0xFF) { // never part of a GBK character
            ++i;
            continue;
        }
        // A lead byte: with a trail byte it is one character; without one (at the end of the text, or
        // before a byte that cannot follow it) it is half a character and dropped, while the byte after
        // it, a line break say, is kept.
        auto trail = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (!IsGbkTrail(trail)) {
            ++i;
            continue;
        }
        i += 2;
        if (IsUserDefinedPair(b, trail)) continue;
        if (char16_t c = DecodeGbkPair(b, trail)) out += c;
    }
    return out;
}

} // namespace ondrava

int MessageBoxGB2312(const char* text, unsigned type) {
    if (text == nullptr || *text == '\0') return 0;
    std::u16string decoded = ondrava::DecodeGb2312Message(text);
    if (decoded.empty()) return 0;
    return ondrava::ShowMessage(ondrava::Utf16ToUtf8(decoded), type);
}

int MessageBoxWide(const char16_t* text, unsigned type) {
    return ondrava::ShowMessage(
        ondrava::Utf16ToUtf8(text ? std::u16string_view(text) : std::u16string_view()), type);
}
