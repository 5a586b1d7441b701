#pragma once
// The packet link to a calculator of the USB-device kind: one process-wide link over the installed
// transport (calc_transport.h), the senders of every packet the program sends, and the timed read of
// one checked packet.
//
// Every send first drops what the calculator sent and nobody read, then writes one whole packet; it
// returns 1 when the packet went, 0 when the link is closed, the packet could not be built (a text
// over 255 bytes, data over 0xFFFF bytes: nothing is sent) or the write failed. No function shows a
// message; the callers choose the words. Diagnostics go to standard output.
//
// One thread at a time uses the link: the user-interface thread, or the one transfer worker that owns
// it until it reports its end and is joined.

#include "calclink/calc_packet.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace ondrava {

// The time-out of every answer the program waits for.
inline constexpr int kCalcAnswerTimeoutMs = 1000;

// Storage devices.
inline constexpr std::string_view kCalcStorageMemory = "fls0";
inline constexpr std::string_view kCalcSdCard = "crd0";

// Opens the transport's device; false when none opens (it prints "Attempting to open %s" and
// "FAILED to open %s" lines). An open link is closed first.
bool CalcOpenDevice();

// 1 when the link is open and checked: an open link that answered a check before is taken as it
// is; else the device is opened, sent a check and must answer with an ACK within 1000 ms. A failed
// check closes the link again. 0 otherwise.
int CalcConnect();

// Closes the link (nothing when it is closed) and drops what its reader held.
void CalcClose();
bool CalcIsOpen();

enum class CalcReadStatus {
    kPacket,  // one whole packet with a right checksum is in `packet`
    kNothing, // nothing came within the time-out (or the link is closed or failed)
    kDamaged, // bytes came that are no packet: never to be taken for an answer
};
// Reads one packet within `timeoutMs`.
CalcReadStatus CalcRead(CalcBytes* packet, int timeoutMs = kCalcAnswerTimeoutMs);

// Sends one ready packet.
int CalcSendPacket(std::span<const unsigned char> packet);
// The fixed short packets.
int CalcSendAck();            // ACK "00"
int CalcSendAckYes();         // ACK "01": yes, overwrite
int CalcSendNakNoOverwrite(); // NAK "03"
int CalcSendRoleSwap();
int CalcSendTerminate();      // terminate "01"

// Command "00" (ends what the calculator was doing); nothing is read.
int CalcSendCommand00();
// Command "01" and its answer, the device information: the answer's length (the whole packet is in
// `info`) when a packet came, else 0.
int CalcRequestDeviceInfo(CalcBytes* info);
// Command "44": asks for a file of a storage device (`folder` may be empty). Nothing is read.
int CalcRequestFile(std::string_view folder, std::string_view name, std::string_view device);
// Command "24": asks for a file of another device text (D3), for texts other than "fls0" and "crd0".
int CalcRequestOtherFile(std::string_view folder, std::string_view name, std::string_view device);
// Command "45": announces a file of `size` bytes to be sent (0 when size is above 0xFFFFFFFF).
int CalcSendFileCommand(std::uint64_t size, std::string_view folder, std::string_view name,
                        std::string_view device);
// Command "46": deletes a file (overwrite mode "02"). Nothing is read.
int CalcDeleteFile(std::string_view folder, std::string_view name, std::string_view device);
// Command "4D": lists the storage memory "fls0". Nothing is read.
int CalcListFiles();
// Command "4B" and its exchange: the free bytes of `device`, -1 when the calculator did not answer
// as expected.
std::int64_t GetFlashCapacity(std::string_view device);
// Command "51": optimises the storage of `device`. Nothing is read.
int CalcOptimizeStorage(std::string_view device);
// A data packet of bytes the caller has already escaped.
int CalcSendDataPacket(std::string_view subtype, std::uint32_t total, std::uint32_t number,
                       std::span<const unsigned char> escaped);

// The device information (the whole ACK packet that answered command "01").
inline constexpr std::size_t kCalcDeviceInfoLength = 174;
bool CalcDeviceInfoComplete(std::span<const unsigned char> info); // 174 bytes
bool CalcIsFx9750GII(std::span<const unsigned char> info);        // "Gy36" at 8 and "2" at 12
bool CalcIsFx9750(std::span<const unsigned char> info);           // "7" at 111: takes no files

} // namespace ondrava
