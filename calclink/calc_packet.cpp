/*
 * Lays out packets as bytes, checks received ones and cuts them from a stream. The builders
 * assemble a body and let CalcChecksum close it. The parsers go through ViewCalcPacket first, so
 * they read fields only from a packet whose flag, size and checksum agree, and what they return as
 * spans still points into the caller's bytes. The reader alone keeps state between calls: Append
 * adds to its buffer, and Next takes one packet off the front with the same check.
 */
#include "calclink/calc_packet.h"

#include <algorithm>
#include <cstdio>

namespace ondrava {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Writes from the highest digit down. A value too wide for `digits` loses its upper digits without
// notice (0x1234 in two digits gives "34"), so callers check the range first.
void AppendHex(CalcBytes* out, std::uint32_t value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out->push_back(static_cast<unsigned char>(kHexDigits[(value >> shift) & 0xF]));
    }
}

void AppendText(CalcBytes* out, std::string_view text) { out->insert(out->end(), text.begin(), text.end()); }

int HexDigit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The value of `count` hex digits at `bytes[at]`; none when one is no hex digit or they run past
// the end.
std::optional<std::uint32_t> ReadHex(std::span<const unsigned char> bytes, std::size_t at, std::size_t count) {
    // Testing `at` first keeps the subtraction from wrapping, and no sum of the two is formed that
    // could overflow.
    if (at > bytes.size() || count > bytes.size() - at) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const int digit = HexDigit(bytes[at + i]);
        if (digit < 0) return std::nullopt;
        // Callers ask for 2, 4 or 8 digits; eight just fill 32 bits, so a longer field would
        // overflow here.
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

} // namespace

unsigned char CalcChecksumValue(std::span<const unsigned char> packet) {
    unsigned sum = 0;
    // Starts at 1 because the type byte is not summed. For type 0x05 with "000" after it the sum
    // is 3 * 0x30 = 0x90, so the value is 0x70 and the packet ends in "70".
    for (std::size_t i = 1; i < packet.size(); ++i) sum += packet[i];
    // The outer mask matters when the sum's low byte is 0: 0x100 - 0 must become 0.
    return static_cast<unsigned char>((0x100 - (sum & 0xFF)) & 0xFF);
}

// The caller must have room for length + 2 bytes; nothing is checked here.
void CalcChecksum(unsigned char* packet, std::size_t length) {
    const unsigned char value = CalcChecksumValue(std::span<const unsigned char>(packet, length));
    packet[length] = static_cast<unsigned char>(kHexDigits[value >> 4]);
    packet[length + 1] = static_cast<unsigned char>(kHexDigits[value & 0xF]);
}

CalcBytes MakeCalcPacket(unsigned char type, std::string_view subtype) {
    // A missing subtype character becomes '0' and further ones are ignored, so this form cannot
    // fail, unlike the one with data. The two trailing zeros are room for the checksum.
    CalcBytes packet{type, static_cast<unsigned char>(subtype.size() > 0 ? subtype[0] : '0'),
                     static_cast<unsigned char>(subtype.size() > 1 ? subtype[1] : '0'), '0', 0, 0};
    CalcChecksum(packet.data(), 4);
    return packet;
}

std::optional<CalcBytes> MakeCalcPacket(unsigned char type, std::string_view subtype,
                                        std::span<const unsigned char> data) {
    if (subtype.size() != 2 || data.size() > kCalcMaxData) return std::nullopt;
    CalcBytes packet;
    // The 10 bytes around the data: type 1, subtype 2, flag 1, size 4, checksum 2.
    packet.reserve(data.size() + 10);
    packet.push_back(type);
    AppendText(&packet, subtype);
    packet.push_back('1');
    AppendHex(&packet, static_cast<std::uint32_t>(data.size()), 4);
    packet.insert(packet.end(), data.begin(), data.end());
    // Taken before the resize, since the checksum covers only these bytes and is written right
    // after them.
    const std::size_t length = packet.size();
    packet.resize(length + 2);
    CalcChecksum(packet.data(), length);
    return packet;
}

CalcBytes CalcAckPacket() { return MakeCalcPacket(kCalcAck, "00"); }
CalcBytes CalcAckYesPacket() { return MakeCalcPacket(kCalcAck, "01"); }
CalcBytes CalcNakNoOverwritePacket() { return MakeCalcPacket(kCalcNak, "03"); }
CalcBytes CalcCheckPacket() { return MakeCalcPacket(kCalcCheck, "00"); }
CalcBytes CalcRoleSwapPacket() { return MakeCalcPacket(kCalcRoleSwap, "00"); }
CalcBytes CalcTerminatePacket() { return MakeCalcPacket(kCalcTerminate, "01"); }

std::optional<CalcBytes> MakeCalcCommand(std::string_view subtype, const CalcCommandFields& fields) {
    if (fields.overwrite.size() != 2 || fields.dataType.size() != 2) return std::nullopt;
    CalcBytes data;
    data.reserve(kCalcCommandHeader);
    AppendText(&data, fields.overwrite);
    AppendText(&data, fields.dataType);
    AppendHex(&data, fields.fileSize, 8);
    // All six lengths precede the first text, and an empty text still gets its "00", which is how
    // the parser knows where each one starts. The data is at most 24 + 6 * 255 = 1554 bytes, so
    // only a wrong subtype can make the final call refuse.
    for (const std::string& text : fields.texts) {
        if (text.size() > kCalcMaxText) return std::nullopt;
        AppendHex(&data, static_cast<std::uint32_t>(text.size()), 2);
    }
    for (const std::string& text : fields.texts) AppendText(&data, text);
    return MakeCalcPacket(kCalcCommand, subtype, data);
}

CalcBytes MakeCalcShortCommand(std::string_view subtype) { return MakeCalcPacket(kCalcCommand, subtype); }

std::optional<CalcBytes> MakeCalcDataPacket(std::string_view subtype, std::uint32_t total, std::uint32_t number,
                                            std::span<const unsigned char> escaped) {
    if (total > kCalcMaxBlocks || number > kCalcMaxBlocks || escaped.size() > kCalcMaxData - kCalcDataHeader) {
        return std::nullopt;
    }
    CalcBytes data;
    data.reserve(escaped.size() + kCalcDataHeader);
    AppendHex(&data, total, 4);
    AppendHex(&data, number, 4);
    data.insert(data.end(), escaped.begin(), escaped.end());
    return MakeCalcPacket(kCalcData, subtype, data);
}

// Both write through a pointer into room made beforehand, then cut the buffer to what was written:
// a transfer passes every file byte through them, and growing the buffer byte by byte (or reserving
// its exact size for every block appended) would cost more than everything else the link does.
void EscapeCalcData(std::span<const unsigned char> bytes, CalcBytes* out) {
    const std::size_t start = out->size();
    // The worst case, in which each byte becomes two. The resize may move the buffer, so `bytes`
    // must not lie inside `out`.
    out->resize(start + 2 * bytes.size());
    unsigned char* to = out->data() + start;
    for (const unsigned char byte : bytes) {
        if (byte < 0x20) {
            *to++ = '\\';
            *to++ = static_cast<unsigned char>(byte + 0x20);
        } else if (byte == '\\') {
            *to++ = '\\';
            *to++ = '\\';
        } else {
            *to++ = byte;
        }
    }
    out->resize(static_cast<std::size_t>(to - out->data()));
}

bool UnescapeCalcData(std::span<const unsigned char> escaped, CalcBytes* out) {
    const std::size_t start = out->size();
    // Unescaping never lengthens the data, so the input's size is room enough.
    out->resize(start + escaped.size());
    unsigned char* to = out->data() + start;
    const unsigned char* from = escaped.data();
    const unsigned char* const end = from + escaped.size();
    bool whole = true;
    while (from < end) {
        unsigned char byte = *from++;
        if (byte == '\\') {
            if (from == end) {
                whole = false;
                break;
            }
            const unsigned char next = *from++;
            // An escaped control byte lies between 0x20 and 0x3F and so is never mistaken for a
            // backslash (0x5C). For example, 0x0A travels as a backslash and 0x2A, and 0x2A - 0x20
            // gives 0x0A back.
            byte = next == '\\' ? next : static_cast<unsigned char>(next - 0x20);
        }
        *to++ = byte;
    }
    out->resize(static_cast<std::size_t>(to - out->data()));
    return whole;
}

std::optional<CalcPacketView> ViewCalcPacket(std::span<const unsigned char> packet) {
    // Six bytes make the fixed indexes below and the subtraction of the checksum's two bytes
    // valid.
    if (packet.size() < kCalcShortPacket) return std::nullopt;
    CalcPacketView view;
    view.type = packet[0];
    view.subtype[0] = static_cast<char>(packet[1]);
    view.subtype[1] = static_cast<char>(packet[2]);
    if (packet[3] == '0') {
        if (packet.size() != kCalcShortPacket) return std::nullopt;
    } else if (packet[3] == '1') {
        const auto size = ReadHex(packet, 4, 4);
        // The size must match exactly: a size field of "0003" needs 13 bytes, and neither a cut
        // packet nor one with bytes after it passes.
        if (!size || packet.size() != *size + 10) return std::nullopt;
        view.data = packet.subspan(8, *size);
    } else {
        return std::nullopt;
    }
    const auto checksum = ReadHex(packet, packet.size() - 2, 2);
    // Compares values, not characters, so a checksum in lower-case digits is accepted too.
    if (!checksum || *checksum != CalcChecksumValue(packet.first(packet.size() - 2))) return std::nullopt;
    return view;
}

std::optional<CalcCommandFields> ParseCalcCommand(std::span<const unsigned char> packet) {
    const auto view = ViewCalcPacket(packet);
    if (!view || view->type != kCalcCommand || view->data.size() < kCalcCommandHeader) return std::nullopt;
    const std::span<const unsigned char> data = view->data;
    CalcCommandFields fields;
    fields.overwrite.assign(data.begin(), data.begin() + 2);
    fields.dataType.assign(data.begin() + 2, data.begin() + 4);
    const auto size = ReadHex(data, 4, 8);
    if (!size) return std::nullopt;
    fields.fileSize = *size;
    std::size_t at = kCalcCommandHeader;
    for (std::size_t i = 0; i < fields.texts.size(); ++i) {
        // The length fields sit at 12, 14 and so on to 22, inside the header already known to be
        // there. `at` never passes the end of the data, so the subtraction below cannot wrap.
        const auto length = ReadHex(data, 12 + 2 * i, 2);
        if (!length || *length > data.size() - at) return std::nullopt;
        fields.texts[i].assign(data.begin() + static_cast<std::ptrdiff_t>(at),
                               data.begin() + static_cast<std::ptrdiff_t>(at + *length));
        at += *length;
    }
    if (at != data.size()) return std::nullopt;
    return fields;
}

std::optional<CalcDataBlock> ParseCalcDataPacket(std::span<const unsigned char> packet) {
    const auto view = ViewCalcPacket(packet);
    if (!view || view->type != kCalcData || view->data.size() < kCalcDataHeader) return std::nullopt;
    const auto total = ReadHex(view->data, 0, 4);
    const auto number = ReadHex(view->data, 4, 4);
    if (!total || !number) return std::nullopt;
    // The file bytes stay escaped and are not copied: the packet must outlive the block.
    return CalcDataBlock{*total, *number, view->data.subspan(kCalcDataHeader)};
}

std::size_t CalcPacketReader::Append(std::span<const unsigned char> bytes) {
    const std::size_t room = kCapacity - std::min(kCapacity, held_.size());
    // May be less than was offered; the caller has to offer the rest again after taking packets
    // out with Next.
    const std::size_t take = std::min({bytes.size(), kLargestAppend, room});
    held_.insert(held_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(take));
    return take;
}

CalcPacketReader::Status CalcPacketReader::Next(CalcBytes* packet) {
    // The flag is the fourth byte, and without it the packet's length is unknown.
    if (held_.size() < 4) return Status::kIncomplete;
    std::size_t length = kCalcShortPacket;
    if (held_[3] == '1') {
        if (held_.size() < 8) return Status::kIncomplete;
        const auto size = ReadHex(held_, 4, 4);
        if (!size) {
            held_.clear();
            return Status::kDamaged;
        }
        // At most kCalcLargestPacket. A buffer still short of this length therefore has room for a
        // full kLargestAppend, so a large packet can always be completed.
        length = *size + 10;
    } else if (held_[3] != '0') {
        held_.clear();
        return Status::kDamaged;
    }
    if (held_.size() < length) return Status::kIncomplete;
    const std::span<const unsigned char> whole(held_.data(), length);
    if (!ViewCalcPacket(whole)) {
        // Drops everything held, including bytes after the bad packet, since its length can no
        // longer be relied on to find the next start.
        held_.clear();
        return Status::kDamaged;
    }
    // Copied out before the erase, because `whole` points into held_.
    packet->assign(whole.begin(), whole.end());
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(length));
    return Status::kPacket;
}

} // namespace ondrava
