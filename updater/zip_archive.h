#pragma once
// A zip archive read with minizip, as the installer unpacks a package: open it from a path, name the
// folder it is extracted into, ask for the number of entries and each entry's description, extract
// entries one by one, close it.
//
// The archive is hostile. Entry names are UTF-8 when the entry says so, GBK otherwise; '/' and '\'
// both separate; a trailing separator marks a folder. An entry is extracted only when its name stays
// below the extraction folder and it is a regular file or a folder (links, devices and encrypted
// entries are refused). Data is streamed in blocks, never held whole nor allocated by a size the
// archive claims, and each file must come out at exactly its stored size and CRC-32. Files are
// written through platform/atomic_file's calls, so that tests can make a write fail.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ondrava {

enum class ZipEntryKind {
    kFile,
    kFolder,
    kRefused, // a link, a device, an encrypted or otherwise unsupported entry, or a name that would
              // leave the extraction folder
};

struct ZipEntryInfo {
    std::string name;                    // as stored, decoded to UTF-8
    std::vector<std::string> components; // the checked relative name (empty when refused)
    ZipEntryKind kind = ZipEntryKind::kRefused;
    bool executable = false;             // a file whose Unix mode has an execute bit
    std::uint64_t size = 0;              // the uncompressed size the archive gives
};

enum class ZipResult {
    kOk,
    kDamaged,     // the archive cannot be read, an entry is refused, or its data is damaged
    kWriteFailed, // the extracted file or its folder could not be written
};

class CZipArchive {
public:
    CZipArchive() = default;
    ~CZipArchive();
    CZipArchive(const CZipArchive&) = delete;
    CZipArchive& operator=(const CZipArchive&) = delete;

    // Opens the archive at `path` and reads its directory, at most `maxEntries` entries of it: an
    // archive that says it holds more, or goes on past them, lists no more and HasMoreEntries() tells
    // so. False when it is no readable zip archive.
    bool Open(const std::string& path, std::size_t maxEntries = SIZE_MAX);
    // The directory was read only up to the limit Open was given.
    bool HasMoreEntries() const { return moreEntries_; }
    // The folder that entries are extracted into; a '/' is added when it has no separator at its end.
    void SetExtractionFolder(const std::string& folder);
    // The number of entries (0 when no archive is open).
    int GetCount() const;
    // The description of entry `index`, or null for an index out of range.
    const ZipEntryInfo* GetEntryInfo(int index) const;
    // Extracts entry `index` below the extraction folder, making the folders on its way (mode 0700).
    // A file is created new (mode 0700 when executable, else 0600); an existing name, or a damaged
    // file, leaves nothing behind of the entry. `written` (when given) hears of each block written.
    ZipResult ExtractFile(int index, const std::function<void(std::size_t bytes)>& written = {});
    void Close();

private:
    struct Position {
        std::uint64_t directoryOffset;
        std::uint64_t fileNumber;
    };

    ZipResult MakeFolders(const std::vector<std::string>& components, std::size_t count);
    ZipResult ExtractData(int index, const std::string& path,
                          const std::function<void(std::size_t bytes)>& written);

    void* zip_ = nullptr;
    std::string folder_;
    std::vector<ZipEntryInfo> entries_;
    std::vector<Position> positions_;
    std::vector<std::uint32_t> crcs_;
    bool moreEntries_ = false;
};

} // namespace ondrava
