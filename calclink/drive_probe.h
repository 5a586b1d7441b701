#pragma once
// How the program looks at the computer's drives to find a calculator that shows itself as a USB
// drive: the drives in a fixed order, whether each is removable, the identity its device reports,
// the folder it is mounted on and the room left there.
//
// The real probe reads the kernel's block-device folder (/sys/block), the device nodes (/dev) and the
// mount table (/proc/self/mountinfo); tests point it at a fake tree and replace its two system calls.
// The search that uses it is FindCalculatorDrive (calclink/calculator_drive.h).

#include <scsi/sg.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ondrava {

// The vendor (8 characters at most) and product (16) of a drive's SCSI identity, cut at a NUL and
// without trailing blanks.
struct DriveIdentity {
    std::string vendor;
    std::string product;
};

class DriveProbe {
public:
    virtual ~DriveProbe() = default;

    // The drives, in the order in which they stand for the letters "D" to "Z" (so at most 23).
    virtual std::vector<std::string> Drives() = 0;
    virtual bool IsRemovable(const std::string& drive) = 0;
    // None when the drive's identity cannot be read (its device does not open or does not answer).
    virtual std::optional<DriveIdentity> Identity(const std::string& drive) = 0;
    // The folder the drive, or one of its partitions, is mounted on as a whole; none when not mounted.
    virtual std::optional<std::string> MountFolder(const std::string& drive) = 0;
    // Bytes an ordinary user may still write under `folder`; 0 when that cannot be told.
    virtual std::uint64_t FreeBytes(const std::string& folder) = 0;
};

// Where the Linux probe looks.
struct DriveProbeRoots {
    std::string blockDevices = "/sys/block";
    std::string deviceNodes = "/dev";
    std::string mountInfo = "/proc/self/mountinfo";
};

// The system calls behind the Linux probe; a member left empty uses the real call.
struct DriveProbeCalls {
    // ioctl(fd, SG_IO, request).
    std::function<int(int fd, sg_io_hdr_t* request)> sgIo = {};
    // statvfs: f_bavail × f_frsize, 0 on failure.
    std::function<std::uint64_t(const std::string& folder)> freeBytes = {};
};

// The probe on Linux. Drives are the block devices in the order of their kernel names. Identity is
// the kernel's copy of the device's INQUIRY answer (device/vendor, device/model), which needs no
// privileges; a device without one is asked once by SG_IO INQUIRY on its node, with a time-out of
// 5 seconds (the search runs while the user waits).
class LinuxDriveProbe : public DriveProbe {
public:
    explicit LinuxDriveProbe(DriveProbeRoots roots = {}, DriveProbeCalls calls = {});

    std::vector<std::string> Drives() override;
    bool IsRemovable(const std::string& drive) override;
    std::optional<DriveIdentity> Identity(const std::string& drive) override;
    std::optional<std::string> MountFolder(const std::string& drive) override;
    std::uint64_t FreeBytes(const std::string& folder) override;

private:
    std::optional<DriveIdentity> AskDevice(const std::string& drive);

    DriveProbeRoots roots_;
    DriveProbeCalls calls_;
};

// The INQUIRY the probe sends: 36 bytes of standard data, 18 of sense, 5 seconds.
inline constexpr unsigned char kInquiryCommand[6] = {0x12, 0x00, 0x00, 0x00, 0x24, 0x00};
inline constexpr unsigned kInquiryLength = 36;
inline constexpr unsigned kInquirySenseLength = 18;
inline constexpr unsigned kInquiryTimeoutMs = 5000;

// The vendor and product fields of 36 bytes of INQUIRY data (bytes 8 to 15 and 16 to 31).
DriveIdentity IdentityFromInquiry(const unsigned char (&data)[kInquiryLength]);

// Installs the probe that the calculator drive functions use and returns the one it replaces; an
// empty pointer puts the Linux probe on the real system back.
std::shared_ptr<DriveProbe> InstallDriveProbe(std::shared_ptr<DriveProbe> probe);
// The probe now installed.
std::shared_ptr<DriveProbe> InstalledDriveProbe();

} // namespace ondrava
