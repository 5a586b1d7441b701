// Directory entries of a calculator's listing, as hand-written packets: what an entry gives, and the
// damaged ones that must end a listing instead of being read past their packet. Then listings of
// the simulated calculator, up to the most entries a listing takes.

#include "calclink/calc_directory.h"
#include "calclink/calc_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include <optional>
#include <string>
#include <string_view>

#include "tests/calclink/sim_calculator.h"

namespace {

using namespace ondrava;
using namespace ondrava::test;

// Hand-written command packets go through the entry parser one by one, then folders and files are
// added to a directory by hand, and then whole listings run over an installed transport. Command
// frames subtype and data with a correct checksum, so a rejected entry is rejected for its fields
// unless the test spoils the packet afterwards. The listing tests install a transport, connect,
// list and close, in that order. One transport repeats the same entry without end to reach the
// entry limit, the other is the simulated calculator with a damaged first answer.
CalcBytes Command(std::string_view subtype, std::string_view data) {
    return *MakeCalcPacket(kCalcCommand, subtype,
                           std::span(reinterpret_cast<const unsigned char*>(data.data()), data.size()));
}

struct EntryCase {
    const char* name;
    CalcBytes packet;
    std::optional<CalcDirectoryEntry> entry; // none: damaged or no entry
};

// A failed ASSERT leaves this function only, so the caller's loop still runs the remaining cases,
// and the trace names the case that failed.
void CheckEntry(const EntryCase& c) {
    SCOPED_TRACE(c.name);
    const auto entry = ParseCalcDirectoryEntry(c.packet);
    ASSERT_EQ(entry.has_value(), c.entry.has_value());
    // Both sides are empty here, since the assertion above made them agree, so there are no fields
    // to compare.
    if (!entry) return;
    EXPECT_EQ(entry->folder, c.entry->folder);
    EXPECT_EQ(entry->name, c.entry->name);
    EXPECT_EQ(entry->size, c.entry->size);
    EXPECT_EQ(entry->IsFolder(), c.entry->name.empty());
}

TEST(CalcDirectoryEntryTest, ReadsEntriesWithinTheirPacketOnly) {
    // Fields: mode "00", type, size "%08X", SD1..SD6 "%02X", texts.
    CalcBytes badChecksum = Command("4E", "0080" "0000012C" "04" "05" "00" "00" "04" "00" "ROAD1.rodfls0");
    // Flipping the lowest bit turns the correct checksum A5 into A4: still two hex digits, so what
    // fails is the sum and not the digit check.
    badChecksum.back() ^= 1;
    // The first two length fields cut the texts: 04 takes ROAD, 05 takes 1.rod, and the rest,
    // fls0, stays out of the entry. The limits are tested from both sides: 01 and 01 use up XY
    // exactly, while 03 and 03 ask for six bytes of the five in ROADx although each length alone
    // would fit. In the GBK row 0x5C is also the backslash, and it must come through as a plain
    // byte of the name.
    const EntryCase cases[] = {
        {"a file: size 0x12C, folder ROAD, name 1.rod, device text after",
         Command("4E", "0080" "0000012C" "04" "05" "00" "00" "04" "00" "ROAD1.rodfls0"), CalcDirectoryEntry{"ROAD", "1.rod", 300}},
        {"a folder: no name",
         Command("4E", "0000" "00000000" "04" "00" "00" "00" "04" "00" "ROADfls0"), CalcDirectoryEntry{"ROAD", "", 0}},
        {"a root file: no folder, lower-case hex size",
         Command("4E", "0080" "0001abcd" "00" "05" "00" "00" "00" "00" "A.rod"), CalcDirectoryEntry{"", "A.rod", 0x1ABCD}},
        {"texts that fill the data exactly", Command("4E", "0080" "00000001" "01" "01" "00" "00" "00" "00" "XY"),
         CalcDirectoryEntry{"X", "Y", 1}},
        {"GBK bytes, a trail byte 0x5C among them", Command("4E", "0080" "00000002" "00" "06" "00" "00" "00" "00" "\x9C\x5C.rod"),
         CalcDirectoryEntry{"", "\x9C\x5C.rod", 2}},
        {"name length FF in a short packet", Command("4E", "0080" "00000003" "00" "FF" "00" "00" "00" "00" "1.rod"), std::nullopt},
        {"folder length one past the data", Command("4E", "0080" "00000003" "06" "00" "00" "00" "00" "00" "ROADx"), std::nullopt},
        {"folder and name together past the data",
         Command("4E", "0080" "00000003" "03" "03" "00" "00" "00" "00" "ROADx"), std::nullopt},
        {"size not hex", Command("4E", "0080" "0000G003" "00" "05" "00" "00" "00" "00" "B.rod"), std::nullopt},
        {"name length not hex", Command("4E", "0080" "00000003" "00" "0Z" "00" "00" "00" "00" "B.rod"), std::nullopt},
        {"data shorter than the fields", Command("4E", "0080" "000000"), std::nullopt},
        {"no data at all", MakeCalcShortCommand("4E"), std::nullopt},
        {"another command", Command("45", "0080" "00000003" "00" "05" "00" "00" "00" "00" "B.rod"), std::nullopt},
        {"an ACK", CalcAckPacket(), std::nullopt},
        {"a role swap: the end of a listing", CalcRoleSwapPacket(), std::nullopt},
        {"a spoilt checksum", badChecksum, std::nullopt},
        {"no packet", CalcBytes{0x01, '4'}, std::nullopt},
    };
    for (const EntryCase& c : cases) CheckEntry(c);
}

// The order of the Add calls is what is tested. The root is folder 0 from the start, ROAD becomes
// 1 and X becomes 2. The file 2.rod arrives before X is reported, so it gets 0 and keeps it when X
// comes later, while 3.rod gets 2.
TEST(CalcDirectoryTest, FilesGoToTheirReportedFolderElseToTheRoot) {
    CalcDirectory directory;
    directory.Add({"", "A.rod", 1});
    directory.Add({"ROAD", "", 0});
    directory.Add({"ROAD", "1.rod", 2});
    directory.Add({"X", "2.rod", 3}); // X not reported
    directory.Add({"X", "", 0});
    directory.Add({"X", "3.rod", 4});
    ASSERT_EQ(directory.folders, (std::vector<std::string>{"", "ROAD", "X"}));
    // The loop below indexes four files, so a wrong count has to stop the test here.
    ASSERT_EQ(directory.files.size(), 4u);
    const int folders[] = {0, 1, 0, 2};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(directory.files[i].folder, folders[i]) << i;
}

// A calculator that acknowledges the list request and then answers every role swap and ACK with the
// same file entry, without end.
class EndlessListing : public CalcTransport {
public:
    bool Open(std::string*) override { return open_ = true; }
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    // Each packet written sets the one answer that the next Read hands out, replacing an answer
    // not yet read.
    bool Write(std::span<const unsigned char> packet) override {
        const auto view = ViewCalcPacket(packet);
        if (!view) return false;
        // 4D is the subtype of the list request; an ACK to it lets the listing go on to its role
        // swap.
        if (view->type == kCalcCommand && view->subtype[0] == '4' && view->subtype[1] == 'D') {
            answer_ = CalcAckPacket();
        } else if (view->type == kCalcCheck) {
            answer_ = CalcAckPacket();
        } else {
            // Packets of the other kinds land here too, so the exact count in the test also shows
            // that the listing sends nothing beyond its role swap and ACKs.
            ++entriesAsked;
            answer_ = Command("4E", "0080" "00000001" "00" "05" "00" "00" "00" "00" "A.rod");
        }
        return true;
    }
    int Read(std::span<unsigned char> buffer, std::chrono::milliseconds) override {
        const int count = static_cast<int>(answer_.size());
        std::copy(answer_.begin(), answer_.end(), buffer.begin());
        // An answer is given once; a further Read without a Write in between returns 0, which
        // means nothing came.
        answer_.clear();
        return count;
    }
    void Drain(std::chrono::milliseconds) override {}
    int entriesAsked = 0;

private:
    bool open_ = false;
    CalcBytes answer_;
};

TEST(CalcDirectoryTest, AListingStopsAfterTheMostEntriesItTakes) {
    EndlessListing calc;
    ScopedCalcTransport use(calc);
    ASSERT_EQ(CalcConnect(), 1);
    CalcDirectory directory;
    ASSERT_TRUE(CalcListDirectory(&directory));
    // The entries are all the same A.rod in the root, so reaching this count also shows that
    // duplicates are kept and not merged.
    EXPECT_EQ(directory.files.size(), kCalcMaxListingEntries);
    // The role swap and one ACK for each entry taken.
    EXPECT_EQ(calc.entriesAsked, static_cast<int>(kCalcMaxListingEntries) + 1);
    CalcClose();
}

TEST(CalcDirectoryTest, AListRequestNotAcknowledgedLeavesTheDirectoryAsItWas) {
    SimCalculator calc;
    calc.PutFile("ROAD", "1.rod", {1});
    // The 1 picks the first list request, so the second one below is answered properly.
    calc.AddRule({SimStep::kList, 1, SimAction::kBadChecksum});
    ScopedCalcTransport use(calc);
    ASSERT_EQ(CalcConnect(), 1);
    CalcDirectory directory;
    directory.Add({"KEPT", "", 0});
    EXPECT_FALSE(CalcListDirectory(&directory));
    EXPECT_EQ(directory.folders, (std::vector<std::string>{"", "KEPT"}));
    EXPECT_TRUE(CalcListDirectory(&directory));
    // A listing that succeeds replaces the old content: KEPT is gone, and the root is still the
    // first folder.
    EXPECT_EQ(directory.folders, (std::vector<std::string>{"", "ROAD"}));
    CalcClose();
}

} // namespace
