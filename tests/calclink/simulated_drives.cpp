/*
 * Builds a small copy of the kernel's drive files on disk and answers the two calls that files
 * cannot stand in for, SG_IO and the free-space query. Add and Mount only write files under root_,
 * and Probe makes a LinuxDriveProbe pointed at those files. Its callbacks capture this object, so
 * a probe must not be used once the object is gone. The mutex guards the free space and the
 * request log, so the callbacks can run on another thread than the test's.
 */
#include "tests/calclink/simulated_drives.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace ondrava::test {
namespace {

// Replaces a file that is already there, so adding a device of the same name again overwrites its
// files. A failed open is caught by the check after the write.
void WriteText(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// mountinfo's escapes for the characters that would split its fields.
std::string EscapeMountPath(std::string_view path) {
    std::string text;
    for (const char c : path) {
        // The backslash needs an escape too, or a folder with \040 in its real name would read
        // back as a space. "my disk" becomes my\040disk.
        if (c == ' ') text += "\\040";
        else if (c == '\t') text += "\\011";
        else if (c == '\n') text += "\\012";
        else if (c == '\\') text += "\\134";
        else text += c;
    }
    return text;
}

} // namespace

std::string InquiryAnswer(std::string_view vendor, std::string_view product, char pad) {
    std::string data(36, '\0');
    data[1] = static_cast<char>(0x80); // removable medium
    data[2] = 0x02;
    // Counts the bytes that follow this one: 36 - 5 = 31.
    data[4] = 31; // additional length
    std::string field(vendor);
    // Cuts a longer name as well as padding a short one, so the fields after it keep their
    // offsets.
    field.resize(8, pad);
    data.replace(8, 8, field);
    field = product;
    field.resize(16, pad);
    data.replace(16, 16, field);
    data.replace(32, 4, "1.00");
    return data;
}

SimulatedDrives::SimulatedDrives(std::filesystem::path root) : root_(std::move(root)) {
    std::filesystem::create_directories(root_ / "sys/block");
    std::filesystem::create_directories(root_ / "dev");
    // Mount id 26 is the root file system, which the lines added by Mount name as their parent.
    WriteText(root_ / "mountinfo", "22 1 0:21 / /proc rw,nosuid,nodev,noexec,relatime shared:12 - proc proc rw\n"
                                   "26 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw\n");
}

SimulatedDrives::~SimulatedDrives() {
    // An object used only through Probe leaves the installed probe alone.
    if (installed_) InstallDriveProbe(nullptr);
}

void SimulatedDrives::Add(const FakeBlockDevice& device) {
    const std::filesystem::path folder = root_ / "sys/block" / device.name;
    WriteText(folder / "dev", device.number + "\n");
    WriteText(folder / "removable", device.removable ? "1\n" : "0\n");
    if (device.vendor) WriteText(folder / "device/vendor", *device.vendor);
    if (device.model) WriteText(folder / "device/model", *device.model);
    for (const auto& [name, number] : device.partitions) {
        WriteText(folder / name / "dev", number + "\n");
        // The first digit must start the partition number: sdb1 gives 1. A name with no digit
        // makes substr throw.
        WriteText(folder / name / "partition", name.substr(name.find_first_of("0123456789")) + "\n");
    }
    if (device.node) WriteText(root_ / "dev" / device.name, *device.node);
}

void SimulatedDrives::Mount(const std::string& number, const std::string& folder, const std::string& root) {
    std::ofstream out(root_ / "mountinfo", std::ios::app);
    out << "40 26 " << number << ' ' << EscapeMountPath(root) << ' ' << EscapeMountPath(folder)
        << " rw,nosuid,nodev,relatime shared:300 - vfat /dev/sdx1 rw,uid=1000,iocharset=utf8\n";
}

void SimulatedDrives::SetFreeBytes(std::uint64_t bytes) {
    std::lock_guard lock(mutex_);
    freeBytes_ = bytes;
}

std::shared_ptr<LinuxDriveProbe> SimulatedDrives::Probe() {
    DriveProbeRoots roots;
    roots.blockDevices = (root_ / "sys/block").string();
    roots.deviceNodes = (root_ / "dev").string();
    roots.mountInfo = (root_ / "mountinfo").string();
    DriveProbeCalls calls;
    calls.sgIo = [this](int fd, sg_io_hdr_t* request) { return AnswerSgIo(fd, request); };
    calls.freeBytes = [this](const std::string&) {
        std::lock_guard lock(mutex_);
        return freeBytes_;
    };
    return std::make_shared<LinuxDriveProbe>(roots, calls);
}

void SimulatedDrives::Install() {
    InstallDriveProbe(Probe());
    installed_ = true;
}

std::vector<SimulatedDrives::Request> SimulatedDrives::Requests() {
    std::lock_guard lock(mutex_);
    return requests_;
}

int SimulatedDrives::AnswerSgIo(int fd, sg_io_hdr_t* request) {
    {
        std::lock_guard lock(mutex_);
        const auto* command = static_cast<const unsigned char*>(request->cmdp);
        // The command bytes are copied because the saved header still points into the caller's
        // buffers, which may be gone when a test reads it.
        requests_.push_back({*request, std::vector<unsigned char>(command, command + request->cmd_len)});
    }
    char content[64] = {};
    // Reading at offset 0 leaves the file position alone, so a second request on the same
    // descriptor gets the same answer. An empty node reads 0 bytes and fails with EIO.
    const ssize_t got = ::pread(fd, content, sizeof content, 0);
    if (got <= 0) {
        errno = EIO;
        return -1;
    }
    if (std::string_view(content, static_cast<std::size_t>(got)) == kFailingStatusNode) {
        request->status = 0x02;
        request->masked_status = 0x01;
        request->info = SG_INFO_CHECK;
        // The call itself succeeds here; the failure is told by the status fields alone.
        return 0;
    }
    const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(got), request->dxfer_len);
    std::memcpy(request->dxferp, content, length);
    // With a 96-byte buffer and a 36-byte node, 36 bytes are copied and 60 are left over.
    request->resid = static_cast<int>(request->dxfer_len - length);
    request->info = SG_INFO_OK;
    return 0;
}

} // namespace ondrava::test
