/*
 * Answers questions about the block devices of a Linux system: their names, whether they are
 * removable, who made them, where they are mounted and how much room is left. The names from
 * Drives are what the per-drive methods take, and the folder from MountFolder is what FreeBytes
 * takes. Facts come from sysfs and the mount table, with a SCSI INQUIRY to the device where sysfs
 * gives no identity. The roots and the two system calls are handed in, so they can be replaced.
 * One probe is shared by the process behind a mutex.
 */
#include "calclink/drive_probe.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>

namespace ondrava {
namespace {

// 23 letters, D to Z; Drives cuts its list to this number.
constexpr std::size_t kLetters = 'Z' - 'D' + 1;

// A small sysfs attribute; none when it cannot be read. Attributes are a page at most.
std::optional<std::string> ReadAttribute(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(4096, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Reaching the end before 4096 bytes is the normal case and does not set bad(); gcount then
    // gives the real length.
    if (in.bad()) return std::nullopt;
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

// A field as the identity is compared: up to its first NUL, without the blanks (and the line end
// sysfs adds) behind it.
std::string FieldValue(std::string_view field) {
    field = field.substr(0, field.find('\0'));
    while (!field.empty() && (field.back() == ' ' || field.back() == '\n')) field.remove_suffix(1);
    return std::string(field);
}

// mountinfo escapes blanks, tabs, line ends and backslashes in paths as a backslash and three octal
// digits.
std::string UnescapeMountPath(std::string_view text) {
    std::string path;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash without three octal digits behind it is copied as it stands. "\040" becomes
        // (0 << 6) | (4 << 3) | 0 = 32, a blank.
        if (text[i] == '\\' && i + 3 < text.size()) {
            const std::string_view digits = text.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
                path.push_back(static_cast<char>(((digits[0] - '0') << 6) | ((digits[1] - '0') << 3) | (digits[2] - '0')));
                i += 3;
                continue;
            }
        }
        path.push_back(text[i]);
    }
    return path;
}

// The fields are views into `line`, which must stay unchanged while they are used. Runs of blanks
// give no empty fields.
std::vector<std::string_view> SplitBlanks(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        if (end > at) fields.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return fields;
}

int SystemSgIo(int fd, sg_io_hdr_t* request) { return ::ioctl(fd, SG_IO, request); }

// Counts the blocks open to ordinary users: 1000 blocks of 4096 bytes give 4096000. A failed query
// gives 0, which the copy treats as no room; an overflowing product gives the largest value.
std::uint64_t SystemFreeBytes(const std::string& folder) {
    struct statvfs info;
    if (::statvfs(folder.c_str(), &info) != 0) return 0;
    std::uint64_t bytes = 0;
    if (__builtin_mul_overflow(static_cast<std::uint64_t>(info.f_bavail), static_cast<std::uint64_t>(info.f_frsize), &bytes))
        return std::numeric_limits<std::uint64_t>::max();
    return bytes;
}

} // namespace

// Standard INQUIRY data holds the vendor in bytes 8 to 15 and the product in bytes 16 to 31,
// padded with blanks that FieldValue removes.
DriveIdentity IdentityFromInquiry(const unsigned char (&data)[kInquiryLength]) {
    const auto* text = reinterpret_cast<const char*>(data);
    return DriveIdentity{FieldValue(std::string_view(text + 8, 8)), FieldValue(std::string_view(text + 16, 16))};
}

LinuxDriveProbe::LinuxDriveProbe(DriveProbeRoots roots, DriveProbeCalls calls)
    : roots_(std::move(roots)), calls_(std::move(calls)) {
    // Empty calls are filled in here, so AskDevice and FreeBytes can use them unchecked.
    if (!calls_.sgIo) calls_.sgIo = SystemSgIo;
    if (!calls_.freeBytes) calls_.freeBytes = SystemFreeBytes;
}

std::vector<std::string> LinuxDriveProbe::Drives() {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(roots_.blockDevices, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    // Directory order is not defined. Sorting before the cut makes both the search order and the
    // names kept repeatable.
    std::sort(names.begin(), names.end());
    if (names.size() > kLetters) names.resize(kLetters);
    return names;
}

// A drive whose attribute cannot be read counts as not removable.
bool LinuxDriveProbe::IsRemovable(const std::string& drive) {
    const auto flag = ReadAttribute(std::filesystem::path(roots_.blockDevices) / drive / "removable");
    return flag && FieldValue(*flag) == "1";
}

std::optional<DriveIdentity> LinuxDriveProbe::Identity(const std::string& drive) {
    const std::filesystem::path device = std::filesystem::path(roots_.blockDevices) / drive / "device";
    const auto vendor = ReadAttribute(device / "vendor");
    const auto model = ReadAttribute(device / "model");
    // Both attributes are needed; if either is unreadable the device itself is asked, which
    // requires read access to its node.
    if (vendor && model) return DriveIdentity{FieldValue(*vendor), FieldValue(*model)};
    return AskDevice(drive);
}

std::optional<DriveIdentity> LinuxDriveProbe::AskDevice(const std::string& drive) {
    // Read access is enough for an INQUIRY; O_NONBLOCK keeps the open from waiting for a medium.
    const std::string node = (std::filesystem::path(roots_.deviceNodes) / drive).string();
    const int fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    unsigned char command[sizeof kInquiryCommand];
    std::copy(std::begin(kInquiryCommand), std::end(kInquiryCommand), command);
    unsigned char data[kInquiryLength] = {};
    unsigned char sense[kInquirySenseLength] = {};
    sg_io_hdr_t request{};
    request.interface_id = 'S';
    request.dxfer_direction = SG_DXFER_FROM_DEV;
    request.cmd_len = sizeof command;
    request.mx_sb_len = sizeof sense;
    request.dxfer_len = sizeof data;
    request.dxferp = data;
    request.cmdp = command;
    request.sbp = sense;
    request.timeout = kInquiryTimeoutMs;
    const int result = calls_.sgIo(fd, &request);
    ::close(fd);
    // A successful ioctl only says the request was carried out; whether the device answered
    // without error is in info.
    if (result != 0 || (request.info & SG_INFO_OK_MASK) != SG_INFO_OK) return std::nullopt;
    // Bytes the device did not send are not its identity.
    const int received = static_cast<int>(kInquiryLength) - std::clamp(request.resid, 0, static_cast<int>(kInquiryLength));
    std::fill(data + received, data + kInquiryLength, 0);
    return IdentityFromInquiry(data);
}

// Matches by device number, not name: a disk 8:16 with a partition 8:17 is found when the mount
// table lists either.
std::optional<std::string> LinuxDriveProbe::MountFolder(const std::string& drive) {
    // The numbers of the whole disk and of each of its partitions (sub-folders holding "partition").
    const std::filesystem::path disk = std::filesystem::path(roots_.blockDevices) / drive;
    std::set<std::string> numbers;
    if (const auto number = ReadAttribute(disk / "dev")) numbers.insert(FieldValue(*number));
    std::error_code error;
    for (std::filesystem::directory_iterator it(disk, error), end; !error && it != end; it.increment(error)) {
        if (!std::filesystem::exists(it->path() / "partition")) continue;
        if (const auto number = ReadAttribute(it->path() / "dev")) numbers.insert(FieldValue(*number));
    }
    // An empty "dev" attribute is not a number and must not count as one.
    numbers.erase("");
    if (numbers.empty()) return std::nullopt;

    std::ifstream table(roots_.mountInfo);
    std::string line;
    while (std::getline(table, line)) {
        // id, parent, major:minor, root within the file system, mount folder, ...
        const std::vector<std::string_view> fields = SplitBlanks(line);
        if (fields.size() < 5 || !numbers.count(std::string(fields[2]))) continue;
        // A bind mount of a folder inside the drive is not the drive's top.
        if (fields[3] != "/") continue;
        // The first matching line of the table wins, even if the drive is mounted in several
        // places.
        return UnescapeMountPath(fields[4]);
    }
    return std::nullopt;
}

std::uint64_t LinuxDriveProbe::FreeBytes(const std::string& folder) { return calls_.freeBytes(folder); }

namespace {

std::mutex& ProbeMutex() {
    static std::mutex mutex;
    return mutex;
}

// Call only with ProbeMutex held: one thread may swap the pointer while another copies it.
std::shared_ptr<DriveProbe>& Installed() {
    static std::shared_ptr<DriveProbe> probe = std::make_shared<LinuxDriveProbe>();
    return probe;
}

} // namespace

// Null puts a fresh default probe in place. After the swap `probe` holds the former one, which
// goes back to the caller.
std::shared_ptr<DriveProbe> InstallDriveProbe(std::shared_ptr<DriveProbe> probe) {
    if (!probe) probe = std::make_shared<LinuxDriveProbe>();
    std::lock_guard lock(ProbeMutex());
    std::swap(Installed(), probe);
    return probe;
}

// Returns a shared copy, so a probe in use stays alive when another is installed meanwhile.
std::shared_ptr<DriveProbe> InstalledDriveProbe() {
    std::lock_guard lock(ProbeMutex());
    return Installed();
}

} // namespace ondrava
