// Any bytes loaded as a record file, with any number of slots and with ten fixed slots, into an empty
// object and onto one that already holds records of another version: no crash, a failed load leaves
// the records held as they were, every record reads and gives a next point name, and whatever loads
// saves to an image that loads again and saves to the same bytes.

#include "files/record_file.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace {

// Two records of version 61 (plain names), one of them a name that fills its field up to '@'.
const std::vector<unsigned char>& HeldImage() {
    static const std::vector<unsigned char> image = [] {
        std::vector<unsigned char> bytes = {0x00, 0x14, 0x00, 0x3D};
        for (const char* name : {"HELD1", "ABCDEFGHIJK@"}) {
            COORDINATE point{};
            std::memcpy(point.Name, name, std::strlen(name));
            point.X = 1.5;
            ondrava::ScrambleCoordinate(&point, 61);
            const auto* p = reinterpret_cast<const unsigned char*>(&point);
            bytes.insert(bytes.end(), p, p + sizeof point);
        }
        return bytes;
    }();
    return image;
}

void ReadEverything(CPointFile& file) {
    for (int i = -1; i <= file.GetRecordCount(); ++i) {
        COORDINATE point;
        if (!file.GetRecord(&point, i)) continue;
        // Names may fill their field without a terminator; a reader stops at the field's end.
        char name[13] = {};
        std::memcpy(name, point.Name, 12);
        for (unsigned maxLen : {0u, 5u, 12u, 20u}) {
            char next[13];
            std::memcpy(next, name, sizeof next);
            ondrava::IncrementPointName(next, maxLen);
            if (std::strlen(next) > 12) std::abort();
        }
    }
    if (ondrava::ByteReader* rest = file.InputStream()) {
        std::int32_t count;
        double value;
        char text[24];
        while (rest->ReadMaskedInt32(&count, file.Version()) && rest->ReadMaskedDouble(&value, file.Version()) &&
               rest->ReadText(text, sizeof text, file.Version())) {
        }
    }
}

void Check(std::span<const unsigned char> input, int fixedSlots, bool clear) {
    CPointFile file(fixedSlots);
    if (!clear && (file.LoadFromMemory(HeldImage(), true) <= 0 || file.GetRecordCount() != 2)) std::abort();
    const int heldBefore = file.GetRecordCount();
    const int loaded = file.LoadFromMemory(input, clear);
    ReadEverything(file);
    if (loaded < 0) {
        if (file.GetRecordCount() != (clear ? 0 : heldBefore)) std::abort();
        return;
    }
    if (!clear && file.Version() != 116) std::abort();

    std::vector<unsigned char> first;
    const int saved = file.SaveToMemory(&first, -1);
    if (saved < 0) {
        // Only a fixed-slot file that a join filled past its slots is refused.
        if (!(fixedSlots > 0 && file.GetRecordCount() > fixedSlots)) std::abort();
        return;
    }
    if (first.size() != static_cast<std::size_t>(saved) + CPointFile::kEndMarkBytes) std::abort();

    CPointFile again(fixedSlots);
    if (again.LoadFromMemory(first, true) != saved) std::abort();
    if (again.GetRecordCount() != file.GetRecordCount()) std::abort();
    ReadEverything(again);
    std::vector<unsigned char> second;
    if (again.SaveToMemory(&second, -1) != saved || second != first) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const unsigned char> input(data, size);
    for (int fixedSlots : {-1, 10})
        for (bool clear : {true, false})
            Check(input, fixedSlots, clear);
    return 0;
}
