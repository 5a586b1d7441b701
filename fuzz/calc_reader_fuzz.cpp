// Any bytes, cut into reads of any length, go through the calculator's packet reader: it never holds
// more than one largest packet and one read, and everything it gives as a packet is one whole packet
// with a right checksum whose fields the parsers take apart without reading past it.
//
// Input: chunks, each a length byte and then, below 0xF0, that many bytes (fewer at the end); from
// 0xF0 on one byte repeated (b - 0xEF) * 4096 times, so that short inputs reach the largest packets.

#include "calclink/calc_packet.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>

using namespace ondrava;

namespace {

void CheckPacket(const CalcBytes& packet) {
    const auto view = ViewCalcPacket(packet);
    if (!view) std::abort();
    if (packet.size() != (view->data.empty() && packet[3] == '0' ? kCalcShortPacket : view->data.size() + 10)) {
        std::abort();
    }
    if (const auto fields = ParseCalcCommand(packet)) {
        std::size_t texts = 0;
        for (const auto& text : fields->texts) texts += text.size();
        if (kCalcCommandHeader + texts != view->data.size()) std::abort();
    }
    if (const auto block = ParseCalcDataPacket(packet)) {
        CalcBytes plain;
        if (UnescapeCalcData(block->escaped, &plain)) {
            if (plain.size() > block->escaped.size()) std::abort();
            // What was unescaped escapes to no more than twice its length and back to itself.
            CalcBytes again;
            EscapeCalcData(plain, &again);
            CalcBytes back;
            if (!UnescapeCalcData(again, &back) || back != plain) std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CalcPacketReader reader;
    CalcBytes fill;
    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t code = data[at++];
        std::span<const unsigned char> chunk;
        if (code < 0xF0) {
            const std::size_t length = std::min<std::size_t>(code, size - at);
            chunk = std::span<const unsigned char>(data + at, length);
            at += length;
        } else {
            if (at == size) break;
            fill.assign(static_cast<std::size_t>(code - 0xEF) * 4096, data[at++]);
            chunk = fill;
        }
        // One read brings at most kLargestAppend bytes; a longer chunk comes as several reads.
        while (!chunk.empty()) {
            const std::size_t taken = reader.Append(chunk);
            if (taken != std::min(chunk.size(), CalcPacketReader::kLargestAppend)) std::abort();
            chunk = chunk.subspan(taken);
            for (;;) {
                if (reader.Held() > CalcPacketReader::kCapacity) std::abort();
                CalcBytes packet;
                const auto status = reader.Next(&packet);
                if (status == CalcPacketReader::Status::kIncomplete) break;
                if (status == CalcPacketReader::Status::kPacket) CheckPacket(packet);
            }
        }
        // Whatever it keeps waiting is less than one largest packet.
        if (reader.Held() >= kCalcLargestPacket) std::abort();
    }
    return 0;
}
