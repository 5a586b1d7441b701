#pragma once
// The calculator's packets: layout, checksum, escaping of file bytes, the builders of every packet
// the program sends, the parsers of the fields it reads, and the reader that cuts a byte stream into
// whole, checked packets.
//
// Layout: type (one raw byte), subtype (two ASCII characters), extension flag ("0" or "1"), and with
// the flag "1" the data size ("%04X") and the data; last the checksum ("%02X"): the two's complement
// of the sum of every byte after the type byte. A packet without data is six bytes.
// Command data: overwrite mode (2 characters), data type (2), file size ("%08X"), six text lengths
// ("%02X" each), then the non-empty texts in order. Data packet data: total and number ("%04X"
// each), then the escaped file bytes.
//
// Texts are calculator texts (GBK bytes). A builder refuses what would break the layout: a text of
// more than 255 bytes, data of more than 0xFFFF bytes, a number that does not fit its field.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ondrava {

using CalcBytes = std::vector<unsigned char>;

// Packet types (the first byte).
inline constexpr unsigned char kCalcCommand = 0x01;
inline constexpr unsigned char kCalcData = 0x02;
inline constexpr unsigned char kCalcRoleSwap = 0x03; // hands the sending turn to the other side
inline constexpr unsigned char kCalcCheck = 0x05;
inline constexpr unsigned char kCalcAck = 0x06;
inline constexpr unsigned char kCalcNak = 0x15;
inline constexpr unsigned char kCalcTerminate = 0x18;

inline constexpr std::size_t kCalcShortPacket = 6;       // a packet without data
inline constexpr std::size_t kCalcMaxText = 255;          // a command text's length field is "%02X"
inline constexpr std::size_t kCalcMaxData = 0xFFFF;       // the size field is "%04X"
inline constexpr std::size_t kCalcLargestPacket = kCalcMaxData + 10;
inline constexpr std::size_t kCalcCommandHeader = 24;     // command data before the texts
inline constexpr std::size_t kCalcDataHeader = 8;         // data packet data before the file bytes
inline constexpr std::uint32_t kCalcMaxBlocks = 0xFFFF;   // a data packet's total and number fields

// The checksum of packet[0, length): the two's complement of the sum of bytes 1 to length - 1.
unsigned char CalcChecksumValue(std::span<const unsigned char> packet);
// Writes that checksum as "%02X" at packet[length] and packet[length + 1].
void CalcChecksum(unsigned char* packet, std::size_t length);

// A packet without data: type, subtype (two characters), "0", checksum.
CalcBytes MakeCalcPacket(unsigned char type, std::string_view subtype);
// A packet with data (flag "1"); none when the data is longer than kCalcMaxData.
std::optional<CalcBytes> MakeCalcPacket(unsigned char type, std::string_view subtype,
                                        std::span<const unsigned char> data);

// The fixed short packets.
CalcBytes CalcAckPacket();            // ACK "00"
CalcBytes CalcAckYesPacket();         // ACK "01": yes, overwrite
CalcBytes CalcNakNoOverwritePacket(); // NAK "03": do not overwrite
CalcBytes CalcCheckPacket();          // check "00"
CalcBytes CalcRoleSwapPacket();       // role swap "00"
CalcBytes CalcTerminatePacket();      // terminate "01"

// The fields of a command's data. Texts D1 to D6; the program uses D1 the folder, D2 the file name,
// D3 a device text other than the storage devices, D5 the storage device.
struct CalcCommandFields {
    std::string overwrite = "00";
    std::string dataType = "00";
    std::uint32_t fileSize = 0;
    std::array<std::string, 6> texts;
};

// A command packet (type 0x01); none when a text is longer than kCalcMaxText or the mode or type is
// not two characters.
std::optional<CalcBytes> MakeCalcCommand(std::string_view subtype, const CalcCommandFields& fields);
// A command without data (flag "0"), as command "00" and the device information request.
CalcBytes MakeCalcShortCommand(std::string_view subtype);

// A data packet: total and number "%04X", then the escaped bytes. None when the escaped bytes are
// longer than kCalcMaxData - 8 or total or number above kCalcMaxBlocks.
std::optional<CalcBytes> MakeCalcDataPacket(std::string_view subtype, std::uint32_t total, std::uint32_t number,
                                            std::span<const unsigned char> escaped);

// Escaping of file bytes: a byte below 0x20 goes as a backslash and the byte + 0x20, a backslash as
// two backslashes. Both append to `out`.
void EscapeCalcData(std::span<const unsigned char> bytes, CalcBytes* out);
// False (with `out` holding what came before) when the bytes end in a lone backslash.
bool UnescapeCalcData(std::span<const unsigned char> escaped, CalcBytes* out);

// The parts of a whole packet as CalcPacketReader delivers it (its hex fields and checksum checked).
struct CalcPacketView {
    unsigned char type = 0;
    char subtype[2] = {0, 0};
    std::span<const unsigned char> data; // empty for a packet with flag "0"
    bool Is(unsigned char t, std::string_view sub) const {
        return type == t && sub.size() == 2 && subtype[0] == sub[0] && subtype[1] == sub[1];
    }
};
// None when `packet` is not one whole packet of consistent layout and checksum.
std::optional<CalcPacketView> ViewCalcPacket(std::span<const unsigned char> packet);

// A command's fields; none when the packet is no command with data, a hex field is not hex, or the
// texts do not fit the data exactly.
std::optional<CalcCommandFields> ParseCalcCommand(std::span<const unsigned char> packet);

// A data packet's parts; none when it is no data packet, its data is shorter than 8 bytes or the
// total or number is not hex.
struct CalcDataBlock {
    std::uint32_t total = 0;
    std::uint32_t number = 0;
    std::span<const unsigned char> escaped;
};
std::optional<CalcDataBlock> ParseCalcDataPacket(std::span<const unsigned char> packet);

// Cuts a byte stream into whole packets. A packet is whole at 6 bytes when its flag is "0", else at
// its size + 10; its flag, size and checksum must be right, else the reader reports damage. Bytes
// after a packet are kept for the next. It holds at most one largest packet and one read.
class CalcPacketReader {
public:
    enum class Status { kIncomplete, kPacket, kDamaged };
    // The most that one Append takes.
    static constexpr std::size_t kLargestAppend = 16384;
    static constexpr std::size_t kCapacity = kCalcLargestPacket + kLargestAppend;

    // Appends the bytes of one read and returns how many it took: all, unless they are more than
    // kLargestAppend or Next was not called until it returned kIncomplete.
    std::size_t Append(std::span<const unsigned char> bytes);
    // The first packet when it is whole (moved into `packet`), kIncomplete while it is not, kDamaged
    // when the bytes held cannot begin a packet: they are dropped then.
    Status Next(CalcBytes* packet);
    void Clear() { held_.clear(); }
    std::size_t Held() const { return held_.size(); }

private:
    CalcBytes held_;
};

} // namespace ondrava
