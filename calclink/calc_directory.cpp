#include "calclink/calc_directory.h"

#include "calclink/calc_link.h"

namespace ondrava {
namespace {

// Offsets in a command's data: file size "%08X" at 4, the text lengths "%02X" from 12, the texts
// from 24.
constexpr std::size_t kSizeField = 4;
constexpr std::size_t kFolderLengthField = 12;
constexpr std::size_t kNameLengthField = 14;

// The value of `count` upper- or lower-case hex digits at `bytes[at]`; none when one is missing or no
// hex digit.
std::optional<std::uint32_t> HexField(std::span<const unsigned char> bytes, std::size_t at, std::size_t count) {
    if (at > bytes.size() || count > bytes.size() - at) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char c = bytes[at + i];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (digit < 0) return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

} // namespace

std::optional<CalcDirectoryEntry> ParseCalcDirectoryEntry(std::span<const unsigned char> packet) {
    const auto view = ViewCalcPacket(packet);
    if (!view || !view->Is(kCalcCommand, "4E")) return std::nullopt;
    const std::span<const unsigned char> data = view->data;
    const auto size = HexField(data, kSizeField, 8);
    const auto folderLength = HexField(data, kFolderLengthField, 2);
    const auto nameLength = HexField(data, kNameLengthField, 2);
    if (!size || !folderLength || !nameLength) return std::nullopt;
    if (kCalcCommandHeader + *folderLength + *nameLength > data.size()) return std::nullopt;
    const auto* texts = reinterpret_cast<const char*>(data.data() + kCalcCommandHeader);
    CalcDirectoryEntry entry;
    entry.folder.assign(texts, *folderLength);
    entry.name.assign(texts + *folderLength, *nameLength);
    entry.size = *size;
    return entry;
}

int CalcDirectory::FolderIndex(std::string_view folder) const {
    for (std::size_t i = 1; i < folders.size(); ++i) {
        if (folders[i] == folder) return static_cast<int>(i);
    }
    return 0;
}

void CalcDirectory::Add(const CalcDirectoryEntry& entry) {
    if (entry.IsFolder()) {
        folders.push_back(entry.folder);
    } else {
        files.push_back({FolderIndex(entry.folder), entry.name, entry.size});
    }
}

bool CalcListDirectory(CalcDirectory* directory) {
    CalcBytes packet;
    if (CalcListFiles() != 1 || CalcRead(&packet) != CalcReadStatus::kPacket || packet[0] != kCalcAck) return false;
    CalcDirectory listed;
    CalcSendRoleSwap();
    for (std::size_t count = 0; count < kCalcMaxListingEntries; ++count) {
        if (CalcRead(&packet) != CalcReadStatus::kPacket) break;
        const auto entry = ParseCalcDirectoryEntry(packet);
        if (!entry) break;
        listed.Add(*entry);
        CalcSendAck();
    }
    *directory = std::move(listed);
    return true;
}

} // namespace ondrava
