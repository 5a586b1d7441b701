#pragma once
// A fake of what the drive probe reads, under a test's own folder: the kernel's block-device folder
// with its attribute files, device nodes and a mount table. The probe it makes answers SG_IO from a
// node's content and reports the free space the test sets. Installed for one scope, it stands in for
// the computer's drives wherever the calculator drive functions look.

#include "calclink/drive_probe.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ondrava::test {

// A node's content that makes SG_IO succeed with a failed SCSI status.
inline constexpr char kFailingStatusNode[] = "check condition";

// One block device as the kernel shows it.
struct FakeBlockDevice {
    std::string name;   // kernel name, "sdb"
    std::string number; // major:minor of the whole disk
    bool removable = true;
    // device/vendor and device/model as the kernel writes them (padded, with a line end); none when
    // the device has no such files.
    std::optional<std::string> vendor = {};
    std::optional<std::string> model = {};
    // The device node: its content is the INQUIRY answer SG_IO gives (36 bytes); empty, SG_IO fails;
    // kFailingStatusNode, the device answers with a failed status; none, there is no node.
    std::optional<std::string> node = {};
    std::vector<std::pair<std::string, std::string>> partitions = {}; // kernel name, major:minor
};

// 36 bytes of INQUIRY data of a removable disk with these vendor and product fields, padded with
// `pad` to their 8 and 16 bytes.
std::string InquiryAnswer(std::string_view vendor, std::string_view product, char pad = ' ');

class SimulatedDrives {
public:
    // Builds the tree under `root` (which must exist).
    explicit SimulatedDrives(std::filesystem::path root);
    // Puts the real probe back.
    ~SimulatedDrives();
    SimulatedDrives(const SimulatedDrives&) = delete;
    SimulatedDrives& operator=(const SimulatedDrives&) = delete;

    void Add(const FakeBlockDevice& device);
    // A line of the mount table: the device number `number` mounted with its `root` at `folder`.
    void Mount(const std::string& number, const std::string& folder, const std::string& root = "/");
    void SetFreeBytes(std::uint64_t bytes);

    // Installs the probe over this tree for the calculator drive functions.
    void Install();
    std::shared_ptr<LinuxDriveProbe> Probe();

    // The SG_IO requests the probe sent so far (with their command bytes).
    struct Request {
        sg_io_hdr_t header;
        std::vector<unsigned char> command;
    };
    std::vector<Request> Requests();

private:
    int AnswerSgIo(int fd, sg_io_hdr_t* request);

    std::filesystem::path root_;
    std::mutex mutex_;
    std::uint64_t freeBytes_ = 1u << 30;
    std::vector<Request> requests_;
    bool installed_ = false;
};

} // namespace ondrava::test
