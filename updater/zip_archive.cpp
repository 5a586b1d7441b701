#include "updater/zip_archive.h"

#include "platform/atomic_file.h"
#include "platform/text_codec.h"
#include "updater/update_names.h"

#include <unzip.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace ondrava {
namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;
// The name field of an entry holds at most this many bytes.
constexpr std::size_t kMaxNameBytes = 0xFFFF;

constexpr unsigned long kUtf8NameFlag = 0x0800;
constexpr unsigned long kEncryptedFlag = 0x0001;
constexpr unsigned kUnixHost = 3;
constexpr unsigned long kDosFolderAttribute = 0x10;
constexpr unsigned kModeTypeMask = 0170000;
constexpr unsigned kModeFile = 0100000;
constexpr unsigned kModeFolder = 0040000;

unzFile Zip(void* zip) {
    return static_cast<unzFile>(zip);
}

bool EndsWithSeparator(const std::string& text) {
    return !text.empty() && (text.back() == '/' || text.back() == '\\');
}

// Describes the current entry of the archive.
// `name` has room for kMaxNameBytes + 1 bytes.
bool DescribeEntry(unzFile zip, char* name, ZipEntryInfo& entry, std::uint32_t& crc) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, name, kMaxNameBytes + 1, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    std::string stored(name, info.size_filename < kMaxNameBytes ? info.size_filename : kMaxNameBytes);
    // Names in the archive's own encoding are GBK, as the packages were always made; the flag marks
    // UTF-8 (left as it is, so that a malformed one is refused below).
    entry.name = (info.flag & kUtf8NameFlag) != 0 ? stored : GbkToUtf8(stored);
    entry.size = info.uncompressed_size;
    crc = static_cast<std::uint32_t>(info.crc);

    const bool unixMode = ((info.version >> 8) & 0xFF) == kUnixHost;
    const unsigned mode = unixMode ? static_cast<unsigned>((info.external_fa >> 16) & 0xFFFF) : 0;
    const unsigned type = mode & kModeTypeMask;
    bool folder = EndsWithSeparator(entry.name) || type == kModeFolder ||
                  (!unixMode && (info.external_fa & kDosFolderAttribute) != 0);
    bool supported = (info.flag & kEncryptedFlag) == 0 &&
                     (type == 0 || type == kModeFile || type == kModeFolder) &&
                     (folder || info.compression_method == 0 || info.compression_method == Z_DEFLATED) &&
                     // A NUL inside the stored name would cut it short on its way to the file system.
                     stored.find('\0') == std::string::npos;
    auto components = SplitRelativeName(entry.name);
    if (!supported || !components) {
        entry.kind = ZipEntryKind::kRefused;
        return true;
    }
    entry.components = std::move(*components);
    entry.kind = folder ? ZipEntryKind::kFolder : ZipEntryKind::kFile;
    entry.executable = !folder && (mode & 0111) != 0;
    return true;
}

} // namespace

CZipArchive::~CZipArchive() {
    Close();
}

bool CZipArchive::Open(const std::string& path, std::size_t maxEntries) {
    Close();
    zip_ = unzOpen64(path.c_str());
    if (zip_ == nullptr) return false;
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(Zip(zip_), &global) != UNZ_OK) {
        Close();
        return false;
    }
    // Too many entries are refused before a single one is read.
    if (global.number_entry > maxEntries) {
        moreEntries_ = true;
        return true;
    }
    // The directory is walked entry by entry: a count the archive claims is never allocated for.
    auto name = std::make_unique<char[]>(kMaxNameBytes + 1);
    int status = unzGoToFirstFile(Zip(zip_));
    while (status == UNZ_OK) {
        // Zip64 archives may name no count at all: the walk itself stops at the limit.
        if (entries_.size() == maxEntries) {
            moreEntries_ = true;
            return true;
        }
        ZipEntryInfo entry;
        std::uint32_t crc = 0;
        unz64_file_pos position{};
        if (!DescribeEntry(Zip(zip_), name.get(), entry, crc) || unzGetFilePos64(Zip(zip_), &position) != UNZ_OK) {
            Close();
            return false;
        }
        entries_.push_back(std::move(entry));
        crcs_.push_back(crc);
        positions_.push_back({position.pos_in_zip_directory, position.num_of_file});
        status = unzGoToNextFile(Zip(zip_));
    }
    if (status != UNZ_END_OF_LIST_OF_FILE) {
        Close();
        return false;
    }
    return true;
}

void CZipArchive::SetExtractionFolder(const std::string& folder) {
    folder_ = folder;
    if (!EndsWithSeparator(folder_)) folder_ += '/';
}

int CZipArchive::GetCount() const {
    return static_cast<int>(entries_.size());
}

const ZipEntryInfo* CZipArchive::GetEntryInfo(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return &entries_[static_cast<std::size_t>(index)];
}

ZipResult CZipArchive::MakeFolders(const std::vector<std::string>& components, std::size_t count) {
    std::string path = folder_;
    for (std::size_t i = 0; i < count; ++i) {
        path += components[i];
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return ZipResult::kWriteFailed;
        // Only a folder of our own making is gone through; a file of the same name is a clash of
        // entries, and no link is ever followed.
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0) return ZipResult::kWriteFailed;
        if (!S_ISDIR(info.st_mode)) return ZipResult::kDamaged;
        path += '/';
    }
    return ZipResult::kOk;
}

ZipResult CZipArchive::ExtractFile(int index, const std::function<void(std::size_t bytes)>& written) {
    const ZipEntryInfo* entry = GetEntryInfo(index);
    if (entry == nullptr || entry->kind == ZipEntryKind::kRefused || folder_.empty()) return ZipResult::kDamaged;
    if (entry->kind == ZipEntryKind::kFolder) return MakeFolders(entry->components, entry->components.size());
    ZipResult folders = MakeFolders(entry->components, entry->components.size() - 1);
    if (folders != ZipResult::kOk) return folders;
    const std::string path = folder_ + JoinComponents(entry->components);
    ZipResult result = ExtractData(index, path, written);
    if (result != ZipResult::kOk) InstalledAtomicFileCalls().unlink(path.c_str());
    return result;
}

ZipResult CZipArchive::ExtractData(int index, const std::string& path,
                                   const std::function<void(std::size_t bytes)>& written) {
    const ZipEntryInfo& entry = entries_[static_cast<std::size_t>(index)];
    const Position& position = positions_[static_cast<std::size_t>(index)];
    unz64_file_pos filePosition{position.directoryOffset, position.fileNumber};
    if (unzGoToFilePos64(Zip(zip_), &filePosition) != UNZ_OK || unzOpenCurrentFile(Zip(zip_)) != UNZ_OK)
        return ZipResult::kDamaged;

    const AtomicFileCalls calls = InstalledAtomicFileCalls();
    int fd = calls.open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        entry.executable ? 0700 : 0600);
    if (fd < 0) {
        unzCloseCurrentFile(Zip(zip_));
        // A name given twice is a clash of entries, not a failing disk.
        return errno == EEXIST ? ZipResult::kDamaged : ZipResult::kWriteFailed;
    }
    // The mode must not depend on the umask: it tells the install which files are programs.
    (void)::fchmod(fd, entry.executable ? 0700 : 0600);

    ZipResult result = ZipResult::kOk;
    auto block = std::make_unique<unsigned char[]>(kBlockBytes);
    std::uint64_t total = 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    while (result == ZipResult::kOk) {
        int got = unzReadCurrentFile(Zip(zip_), block.get(), static_cast<unsigned>(kBlockBytes));
        if (got < 0) {
            result = ZipResult::kDamaged;
            break;
        }
        if (got == 0) break;
        total += static_cast<std::uint64_t>(got);
        crc = crc32(crc, block.get(), static_cast<uInt>(got));
        std::size_t put = 0;
        while (put < static_cast<std::size_t>(got)) {
            ssize_t wrote = calls.write(fd, block.get() + put, static_cast<std::size_t>(got) - put);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) {
                result = ZipResult::kWriteFailed;
                break;
            }
            put += static_cast<std::size_t>(wrote);
        }
        if (result == ZipResult::kOk && written) written(put);
    }
    // minizip checks the CRC only of data read to its stored size; the size and the CRC are checked
    // here for every entry.
    int closed = unzCloseCurrentFile(Zip(zip_));
    if (result == ZipResult::kOk &&
        (closed != UNZ_OK || total != entry.size || static_cast<std::uint32_t>(crc) != crcs_[static_cast<std::size_t>(index)]))
        result = ZipResult::kDamaged;
    if (calls.close(fd) != 0 && result == ZipResult::kOk) result = ZipResult::kWriteFailed;
    return result;
}

void CZipArchive::Close() {
    if (zip_ != nullptr) unzClose(Zip(zip_));
    zip_ = nullptr;
    entries_.clear();
    positions_.clear();
    crcs_.clear();
    moreEntries_ = false;
}

} // namespace ondrava
