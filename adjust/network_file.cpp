#include "adjust/network_file.h"

#include "files/byte_stream.h"
#include "files/record_file.h"

#include <algorithm>
#include <cstring>

namespace ondrava {

void ScrambleNameRun(unsigned char* bytes, int version) {
    if (version < 62) return;
    MaskBytes(bytes, 12, version);
    std::reverse(bytes, bytes + 12);
}

void ScrambleNumber(unsigned char* bytes, std::size_t size, int version) {
    MaskBytes(bytes, size, version);
    std::reverse(bytes, bytes + size);
}

bool AllBytesAre(const unsigned char* bytes, std::size_t count, unsigned char value) {
    return std::all_of(bytes, bytes + count, [value](unsigned char b) { return b == value; });
}

bool NameEndsNetworkFile(const char* name, int version) {
    unsigned char stored[12];
    std::memcpy(stored, name, sizeof stored);
    ScrambleNameRun(stored, version);
    return stored[0] == 0 || AllBytesAre(stored + 4, 4, 0xFF);
}

int CommitNetworkImage(CPointFile& file, const char* path, int version, std::vector<unsigned char> image) {
    const int slotsEnd = file.Save(path, version);
    if (slotsEnd < 0) return slotsEnd;
    *file.OutputStream() = ByteWriter(std::move(image), 0);
    const int committed = file.CloseFile();
    return committed < 0 ? committed : 0;
}

} // namespace ondrava
