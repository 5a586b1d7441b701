// Any bytes as a directory entry of a calculator's listing: the parser reads nothing outside the
// packet, and what it gives fits in the packet's data. The first byte chooses whether the rest is
// taken as a whole packet as it stands or as the data of a well-formed command "4E" (so that the
// fields, not the checksum, are what varies). Entries go into one listing, as the file manager
// keeps them.

#include "calclink/calc_directory.h"

#include <cstdint>
#include <cstdlib>
#include <span>

using namespace ondrava;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const unsigned char> rest(bytes + 1, size - 1);
    CalcBytes packet;
    if (bytes[0] & 1) {
        packet.assign(rest.begin(), rest.end());
    } else if (auto made = MakeCalcPacket(kCalcCommand, "4E", rest)) {
        packet = std::move(*made);
    } else {
        return 0;
    }
    const auto entry = ParseCalcDirectoryEntry(packet);
    if (!entry) return 0;
    if (packet.size() < 32 + entry->folder.size() + entry->name.size() + 2) std::abort();
    static CalcDirectory directory;
    if (directory.files.size() > 1000 || directory.folders.size() > 1000) directory = {};
    directory.Add(*entry);
    const int index = directory.FolderIndex(entry->folder);
    if (index < 0 || static_cast<std::size_t>(index) >= directory.folders.size()) std::abort();
    return 0;
}
