// Finding the calculator among the computer's drives, on a fake block-device tree: which drives are
// passed over, how identities are read and compared, and where the drive is mounted.

#include "calclink/calculator_drive.h"
#include "calclink/drive_probe.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/calclink/simulated_drives.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace ondrava;
using namespace ondrava::test;

// The kernel's copies of an identity: blank-padded to the field, with a line end.
FakeBlockDevice Identified(std::string name, std::string number, std::string vendor, std::string model,
                           bool removable = true) {
    FakeBlockDevice device{std::move(name), std::move(number), removable};
    // resize pads with blanks to the field widths of an INQUIRY answer, 8 for the vendor and 16
    // for the product: "CASIO" gets three blanks. It would cut a longer text. The line end comes
    // afterwards and is not part of the field.
    vendor.resize(8, ' ');
    model.resize(16, ' ');
    device.vendor = vendor + "\n";
    device.model = model + "\n";
    return device;
}

// A device with no identity in sysfs: only its node can tell.
FakeBlockDevice Bare(std::string name, std::string number, std::optional<std::string> node) {
    FakeBlockDevice device{std::move(name), std::move(number)};
    // The cases use nullopt for a device that cannot be read, an empty string or
    // kFailingStatusNode for an INQUIRY that fails, and otherwise the bytes of the answer.
    device.node = std::move(node);
    return device;
}

// Works on its own copy of the device, so a device shared by several cases keeps its partition
// list.
FakeBlockDevice WithPartition(FakeBlockDevice device, std::string name, std::string number) {
    device.partitions.emplace_back(std::move(name), std::move(number));
    return device;
}

// The number names the mounted disk or partition. The root is the folder of that file system which
// appears at the mount; anything but "/" is a bind mount of a part of it.
struct Mounted {
    std::string number, folder, root = "/";
};

struct ProbeCase {
    const char* name;
    std::vector<FakeBlockDevice> devices; // created in this order (the probe sorts them)
    std::vector<Mounted> mounts;
    // The expected mount folder, or nullopt when no calculator may be reported.
    std::optional<std::string> found;
};

// Builds a new tree for the case, so no device or mount is left from the one before.
void CheckProbe(const ProbeCase& c) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    SimulatedDrives drives(folder.Path());
    for (const FakeBlockDevice& device : c.devices) drives.Add(device);
    for (const Mounted& mount : c.mounts) drives.Mount(mount.number, mount.folder, mount.root);
    drives.Install();
    EXPECT_EQ(FindCalculatorDrive(), c.found);
}

TEST(DriveProbe, FindsTheCalculatorAndPassesOverEveryOtherDrive) {
    const FakeBlockDevice disk = Identified("sda", "8:0", "ATA", "Samsung SSD 870");
    const FakeBlockDevice calculator = Identified("sdb", "8:16", "CASIO", "ColorGraph");
    // Here the fields are filled up with NUL bytes instead of blanks, to show that the reader ends
    // a text at the first NUL.
    const std::string answer = InquiryAnswer("CASIO", "Calculator", '\0');
    const ProbeCase cases[] = {
        {"a colour model, blank-padded in sysfs, mounted by its partition",
         {disk, WithPartition(calculator, "sdb1", "8:17")}, {{"8:17", "/media/u/CASIO"}}, "/media/u/CASIO"},
        {"a monochrome model mounted as a whole disk",
         {disk, Identified("sdb", "8:16", "CASIO", "Calculator")}, {{"8:16", "/media/u/FX"}}, "/media/u/FX"},
        {"a mount folder with a blank and a backslash",
         {calculator}, {{"8:16", "/media/u/CASIO FX\\9860"}}, "/media/u/CASIO FX\\9860"},
        {"not mounted", {calculator}, {}, std::nullopt},
        {"a bind mount of a folder inside it is not its top",
         {calculator}, {{"8:16", "/srv/road", "/ROAD"}, {"8:16", "/media/u/CASIO"}}, "/media/u/CASIO"},
        {"not removable", {Identified("sdb", "8:16", "CASIO", "ColorGraph", false)}, {{"8:16", "/mnt/c"}}, std::nullopt},
        {"another CASIO product is passed over, the search goes on",
         {Identified("sdb", "8:16", "CASIO", "Camera"), Identified("sdc", "8:32", "CASIO", "Calculator")},
         {{"8:16", "/mnt/camera"}, {"8:32", "/mnt/calc"}}, "/mnt/calc"},
        {"vendor and product compared exactly",
         {Identified("sdb", "8:16", "casio", "ColorGraph"), Identified("sdc", "8:32", "CASIO", "ColorGraph50"),
          Identified("sdd", "8:48", "CASIO CO", "Calculator")},
         {{"8:16", "/mnt/b"}, {"8:32", "/mnt/c"}, {"8:48", "/mnt/d"}}, std::nullopt},
        {"an unreadable device before the calculator is passed over",
         {Bare("sdb", "8:16", std::nullopt), Identified("sdc", "8:32", "CASIO", "Calculator")},
         {{"8:16", "/mnt/b"}, {"8:32", "/mnt/calc"}}, "/mnt/calc"},
        {"a device whose INQUIRY fails is passed over",
         {Bare("sdb", "8:16", ""), Bare("sdc", "8:32", kFailingStatusNode), Identified("sdd", "8:48", "CASIO", "Calculator")},
         {{"8:16", "/mnt/b"}, {"8:32", "/mnt/c"}, {"8:48", "/mnt/calc"}}, "/mnt/calc"},
        {"no identity in sysfs: asked by INQUIRY, fields cut at a NUL",
         {Bare("sdb", "8:16", answer)}, {{"8:16", "/mnt/calc"}}, "/mnt/calc"},
        {"two calculators: the first kernel name",
         {Identified("sdc", "8:32", "CASIO", "Calculator"), calculator},
         {{"8:32", "/mnt/c"}, {"8:16", "/mnt/b"}}, "/mnt/b"},
        {"nothing at all", {}, {}, std::nullopt},
    };
    for (const ProbeCase& c : cases) CheckProbe(c);
}

TEST(DriveProbe, OnlyTwentyThreeDrivesStandForLetters) {
    // The calculator is mounted and would qualify; its place in the order is the sole reason why
    // it is not found.
    ProbeCase c{"a calculator after 23 other devices", {}, {{"8:16", "/mnt/calc"}}, std::nullopt};
    // The names run from loopa to loopw and sort before sdb, which makes the calculator the 24th
    // device. They are not removable, yet they use up places in the count all the same.
    for (int i = 0; i < 23; ++i) c.devices.push_back(Identified("loop" + std::string(1, char('a' + i)), "7:" + std::to_string(i), "", "", false));
    c.devices.push_back(Identified("sdb", "8:16", "CASIO", "Calculator"));
    CheckProbe(c);
    // Without loopa, 22 devices stand before the calculator. It is now the 23rd, the last one
    // looked at, and is found.
    c.devices.erase(c.devices.begin());
    c.found = "/mnt/calc";
    CheckProbe(c);
}

TEST(DriveProbe, AsksTheDeviceOnceWithAShortInquiry) {
    TempFolder folder;
    SimulatedDrives drives(folder.Path());
    drives.Add(Bare("sdb", "8:16", InquiryAnswer("CASIO", "Calculator")));
    // Asks the probe directly, without Install, so the recorded requests come from this one call.
    const std::optional<DriveIdentity> identity = drives.Probe()->Identity("sdb");
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->vendor, "CASIO");
    EXPECT_EQ(identity->product, "Calculator");

    const auto requests = drives.Requests();
    // One request has to bring both vendor and product. The assertion also guards the access to
    // requests[0] below.
    ASSERT_EQ(requests.size(), 1u);
    const sg_io_hdr_t& header = requests[0].header;
    // A six-byte INQUIRY command: 0x12 is the operation code, and 0x24 in the fifth byte is the
    // allocation length, 36. It has to agree with dxfer_len below.
    EXPECT_EQ(requests[0].command, (std::vector<unsigned char>{0x12, 0x00, 0x00, 0x00, 0x24, 0x00}));
    EXPECT_EQ(header.interface_id, 'S');
    EXPECT_EQ(header.dxfer_direction, SG_DXFER_FROM_DEV);
    EXPECT_EQ(header.dxfer_len, 36u);
    EXPECT_EQ(header.mx_sb_len, 18);
    // The sg interface counts this in milliseconds, so the device has five seconds to answer.
    EXPECT_EQ(header.timeout, 5000u);
}

TEST(DriveProbe, ADeviceThatSendsLessLeavesTheRestEmpty) {
    TempFolder folder;
    SimulatedDrives drives(folder.Path());
    // 24 bytes: the vendor and half of the product.
    drives.Add(Bare("sdb", "8:16", InquiryAnswer("CASIO", "CalculatorXXXXXX").substr(0, 24)));
    const std::optional<DriveIdentity> identity = drives.Probe()->Identity("sdb");
    ASSERT_TRUE(identity);
    EXPECT_EQ(identity->vendor, "CASIO");
    // In an INQUIRY answer the vendor takes bytes 8 to 15 and the product starts at byte 16, so 24
    // bytes hold 24 - 16 = 8 characters of it. The full product fills all 16 places, so text from
    // beyond the cut would be seen here.
    EXPECT_EQ(identity->product, "Calculat");
}

} // namespace
