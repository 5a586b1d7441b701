#pragma once
// The listing of a calculator's storage memory: command "4D", then one directory entry (command
// "4E") for each ACK until the calculator sends something else. An entry names a folder (no file
// name) or a file with its folder and size.
//
// Entries come from the calculator and are read only within their packet: an entry whose fields are
// not hexadecimal or whose texts do not fit its data is damage and ends the listing, as does any
// packet of another kind. A listing stops after kCalcMaxListingEntries entries.

#include "calclink/calc_packet.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ondrava {

// One directory entry. Texts are GBK as the calculator sent them.
struct CalcDirectoryEntry {
    std::string folder;     // "" for the root
    std::string name;       // "" for an entry that names a folder
    std::uint32_t size = 0; // the file's size in bytes
    bool IsFolder() const { return name.empty(); }
};

// The entry in `packet` (one whole packet); none when it is no command "4E" or its fields are damaged.
std::optional<CalcDirectoryEntry> ParseCalcDirectoryEntry(std::span<const unsigned char> packet);

// A file as the file manager keeps it: its folder's index among the folder names (0 the root), its
// name (GBK) and size.
struct CalcFileRecord {
    int folder = 0;
    std::string name;
    std::uint32_t size = 0;
};

// The listing: folders in the order the calculator reported them after the root (folders[0], ""),
// and the files.
struct CalcDirectory {
    std::vector<std::string> folders{std::string()};
    std::vector<CalcFileRecord> files;

    // The index of `folder` among folders[1...]; 0 (the root) when it is not there.
    int FolderIndex(std::string_view folder) const;
    // A folder entry appends a folder; a file entry a record in its folder (the root when its folder
    // was not reported).
    void Add(const CalcDirectoryEntry& entry);
};

inline constexpr std::size_t kCalcMaxListingEntries = 65535;

// Lists the storage memory "fls0" over the open link. False when the calculator did not accept the
// request (no ACK); then `directory` is left as it was. Else `directory` holds what was listed.
bool CalcListDirectory(CalcDirectory* directory);

} // namespace ondrava
