#pragma once
// Zip archives for the updater's tests, written with minizip's writer.

#include <cstdint>
#include <string>
#include <vector>

namespace ondrava::test {

struct TestZipEntry {
    std::string name;             // stored as given (bytes)
    std::string data;
    unsigned mode = 0100644;      // Unix mode in the external attributes (type and permissions)
    bool utf8Name = false;        // the entry's UTF-8 flag
    bool deflate = true;
    // A stored CRC other than the data's (written raw, uncompressed) when set.
    bool wrongCrc = false;
    // A stored size other than the data's (written raw, uncompressed) when not negative.
    std::int64_t declaredSize = -1;
};

// Writes the archive to `path`; throws std::runtime_error when minizip fails.
void WriteTestZip(const std::string& path, const std::vector<TestZipEntry>& entries);
// The archive's bytes.
std::string TestZipBytes(const std::vector<TestZipEntry>& entries);

inline TestZipEntry ZipFile(std::string name, std::string data, unsigned mode = 0100644) {
    return TestZipEntry{std::move(name), std::move(data), mode};
}
inline TestZipEntry ZipFolder(std::string name) {
    return TestZipEntry{std::move(name), std::string(), 040755};
}

} // namespace ondrava::test
