/*
 * Writes archives entry by entry with minizip, including ones whose headers contradict their data.
 * An ordinary entry leaves its size and CRC to minizip; one with a declared size or a wrong CRC is
 * written raw, and those values are supplied when it is closed. The first failing call throws.
 * TestZipBytes goes through a temporary file and reads it back.
 */
#include "tests/updater/test_zip.h"

#include <zip.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace ondrava::test {

void WriteTestZip(const std::string& path, const std::vector<TestZipEntry>& entries) {
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) throw std::runtime_error("cannot create " + path);
    for (const TestZipEntry& entry : entries) {
        zip_fileinfo info{};
        // The upper 16 bits hold the Unix mode. Readers take them as such because kMadeOnUnix
        // names Unix (3) in its high byte.
        info.external_fa = static_cast<uLong>(entry.mode) << 16;
        // Raw data is copied as it is, so the method must be 0 (stored).
        const bool raw = entry.wrongCrc || entry.declaredSize >= 0;
        const int method = raw || !entry.deflate ? 0 : Z_DEFLATED;
        constexpr uLong kMadeOnUnix = (3u << 8) | 20;
        int opened = zipOpenNewFileInZip4(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                          Z_DEFAULT_COMPRESSION, raw ? 1 : 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                          Z_DEFAULT_STRATEGY, nullptr, 0, kMadeOnUnix,
                                          entry.utf8Name ? 0x0800 : 0);
        if (opened != ZIP_OK) throw std::runtime_error("cannot add " + entry.name);
        if (!entry.data.empty() &&
            zipWriteInFileInZip(zip, entry.data.data(), static_cast<unsigned>(entry.data.size())) != ZIP_OK)
            throw std::runtime_error("cannot write " + entry.name);
        int closed;
        if (raw) {
            uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(entry.data.data()),
                              static_cast<uInt>(entry.data.size()));
            uLong size = entry.declaredSize >= 0 ? static_cast<uLong>(entry.declaredSize) : entry.data.size();
            // Flipping the lowest bit gives a value that always differs from the data's CRC.
            closed = zipCloseFileInZipRaw(zip, size, entry.wrongCrc ? crc ^ 0x1u : crc);
        } else {
            closed = zipCloseFileInZip(zip);
        }
        if (closed != ZIP_OK) throw std::runtime_error("cannot close " + entry.name);
    }
    if (zipClose(zip, nullptr) != ZIP_OK) throw std::runtime_error("cannot finish " + path);
}

std::string TestZipBytes(const std::vector<TestZipEntry>& entries) {
    char name[] = "/tmp/ondrava-test-zip-XXXXXX";
    int fd = ::mkstemp(name);
    if (fd < 0) throw std::runtime_error("no temporary file");
    ::close(fd);
    ::unlink(name);
    // Creates the file anew under the name just freed.
    WriteTestZip(name, entries);
    std::ifstream in(name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ::unlink(name);
    return bytes;
}

} // namespace ondrava::test
