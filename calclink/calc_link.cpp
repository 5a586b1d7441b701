#include "calclink/calc_link.h"

#include "calclink/calc_transport.h"
#include "calclink/calc_usb_transport.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace ondrava {

namespace {

// A read waits in slices, so that a transport never blocks for a whole time-out at once.
constexpr std::chrono::milliseconds kReadSlice{50};
// Dropping what the calculator sent unread waits this long at most.
constexpr std::chrono::milliseconds kDrainLimit{2};

struct Link {
    std::mutex mutex;
    CalcTransport* installed = nullptr;
    bool open = false;
    bool checked = false; // answered a check since it was opened
    CalcPacketReader reader;
    CalcBytes readBuffer;
};

Link& TheLink() {
    static Link link;
    return link;
}

CalcTransport& TransportLocked(Link& link) {
    if (link.installed != nullptr) return *link.installed;
    static CalcUsbTransport usb;
    return usb;
}

void CloseLocked(Link& link) {
    if (link.open) TransportLocked(link).Close();
    link.open = false;
    link.checked = false;
    link.reader.Clear();
}

bool OpenLocked(Link& link) {
    CloseLocked(link);
    std::string name;
    if (!TransportLocked(link).Open(&name)) return false;
    link.open = true;
    return true;
}

int SendLocked(Link& link, std::span<const unsigned char> packet) {
    if (!link.open) return 0;
    CalcTransport& transport = TransportLocked(link);
    link.reader.Clear();
    transport.Drain(kDrainLimit);
    return transport.Write(packet) ? 1 : 0;
}

// A packet that could not be built is not sent.
int SendBuiltLocked(Link& link, const std::optional<CalcBytes>& packet) {
    return packet ? SendLocked(link, std::span<const unsigned char>(*packet)) : 0;
}

CalcReadStatus ReadLocked(Link& link, CalcBytes* packet, int timeoutMs) {
    if (!link.open) return CalcReadStatus::kNothing;
    CalcTransport& transport = TransportLocked(link);
    link.readBuffer.resize(kCalcReadBytes);
    const auto deadline = transport.Now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        switch (link.reader.Next(packet)) {
        case CalcPacketReader::Status::kPacket: return CalcReadStatus::kPacket;
        case CalcPacketReader::Status::kDamaged: return CalcReadStatus::kDamaged;
        case CalcPacketReader::Status::kIncomplete: break;
        }
        const auto now = transport.Now();
        if (now >= deadline) {
            // A packet cut off by the time-out is as damaged as a wrong one.
            if (link.reader.Held() > 0) {
                link.reader.Clear();
                return CalcReadStatus::kDamaged;
            }
            return CalcReadStatus::kNothing;
        }
        const auto slice =
            std::min<std::chrono::milliseconds>(kReadSlice, std::chrono::ceil<std::chrono::milliseconds>(deadline - now));
        const int count = transport.Read(link.readBuffer, slice);
        if (count < 0) {
            link.reader.Clear();
            return CalcReadStatus::kNothing;
        }
        if (count > 0) {
            link.reader.Append(std::span<const unsigned char>(link.readBuffer.data(), static_cast<std::size_t>(count)));
        }
    }
}

std::optional<CalcBytes> Command(std::string_view subtype, std::string_view overwrite, std::string_view dataType,
                                 std::uint32_t fileSize, std::string_view d1, std::string_view d2,
                                 std::string_view d3, std::string_view d5) {
    CalcCommandFields fields;
    fields.overwrite = overwrite;
    fields.dataType = dataType;
    fields.fileSize = fileSize;
    fields.texts[0] = d1;
    fields.texts[1] = d2;
    fields.texts[2] = d3;
    fields.texts[4] = d5;
    return MakeCalcCommand(subtype, fields);
}

int SendCommand(std::string_view subtype, std::string_view overwrite, std::string_view dataType,
                std::uint32_t fileSize, std::string_view d1, std::string_view d2, std::string_view d3,
                std::string_view d5) {
    Link& link = TheLink();
    std::lock_guard lock(link.mutex);
    return SendBuiltLocked(link, Command(subtype, overwrite, dataType, fileSize, d1, d2, d3, d5));
}

int SendFixed(const CalcBytes& packet) {
    Link& link = TheLink();
    std::lock_guard lock(link.mutex);
    return SendLocked(link, packet);
}

} // namespace

CalcTransport* InstallCalcTransport(CalcTransport* transport) {
    Link& link = TheLink();
    std::lock_guard lock(link.mutex);
    CloseLocked(link);
    CalcTransport* previous = link.installed;
    link.installed = transport;
    return previous;
}

CalcTransport& CurrentCalcTransport() {
    Link& link = TheLink();
    std::lock_guard lock(link.mutex);
    return TransportLocked(link);
}

bool CalcOpenDevice() {
    Link& link = TheLink();
    std::lock_guard lock(link.mutex);
    return OpenLocked(link);
}

int CalcConnect() {
    Link& link = TheLink();
    std::lock_guard lock(link.mutex);
    if (link.open && link.checked) return 1;
    if (!link.open && !OpenLocked(link)) return 0;
    CalcBytes answer;
    if (SendLocked(link, CalcCheckPacket()) == 1 &&
        ReadLocked(link, &answer, kCalcAnswerTimeoutMs) == CalcReadStatus::kPacket && answer[0] == kCalcAck) {
        link.checked = true;
        return 1;
    }
    // A link that failed its check is no link: the next connect checks again.
    CloseLocked(link);
    return 0;
}

void CalcClose() {
    Link& link = TheLink();
    std::lock_guard lock(link.mutex);
    CloseLocked(link);
}

bool CalcIsOpen() {
    Link& link = TheLink();
    std::lock_guard lock(link.mutex);
    return link.open;
}

CalcReadStatus CalcRead(CalcBytes* packet, int timeoutMs) {
    Link& link = TheLink();
    std::lock_guard lock(link.mutex);
    return ReadLocked(link, packet, timeoutMs);
}

int CalcSendPacket(std::span<const unsigned char> packet) {
    Link& link = TheLink();
    std::lock_guard lock(link.mutex);
    return SendLocked(link, packet);
}

int CalcSendAck() { return SendFixed(CalcAckPacket()); }
int CalcSendAckYes() { return SendFixed(CalcAckYesPacket()); }
int CalcSendNakNoOverwrite() { return SendFixed(CalcNakNoOverwritePacket()); }
int CalcSendRoleSwap() { return SendFixed(CalcRoleSwapPacket()); }
int CalcSendTerminate() { return SendFixed(CalcTerminatePacket()); }
int CalcSendCommand00() { return SendFixed(MakeCalcShortCommand("00")); }

int CalcRequestDeviceInfo(CalcBytes* info) {
    Link& link = TheLink();
    std::lock_guard lock(link.mutex);
    info->clear();
    if (SendLocked(link, MakeCalcShortCommand("01")) != 1) return 0;
    if (ReadLocked(link, info, kCalcAnswerTimeoutMs) != CalcReadStatus::kPacket) {
        info->clear();
        return 0;
    }
    return static_cast<int>(info->size());
}

int CalcRequestFile(std::string_view folder, std::string_view name, std::string_view device) {
    return SendCommand("44", "00", "00", 0, folder, name, {}, device);
}

int CalcRequestOtherFile(std::string_view folder, std::string_view name, std::string_view device) {
    return SendCommand("24", "00", "FE", 0, folder, name, device, {});
}

int CalcSendFileCommand(std::uint64_t size, std::string_view folder, std::string_view name,
                        std::string_view device) {
    if (size > 0xFFFFFFFFu) return 0;
    return SendCommand("45", "00", "80", static_cast<std::uint32_t>(size), folder, name, {}, device);
}

int CalcDeleteFile(std::string_view folder, std::string_view name, std::string_view device) {
    return SendCommand("46", "02", "80", 0, folder, name, {}, device);
}

int CalcListFiles() { return SendCommand("4D", "00", "80", 0, {}, {}, {}, kCalcStorageMemory); }

std::int64_t GetFlashCapacity(std::string_view device) {
    Link& link = TheLink();
    std::lock_guard lock(link.mutex);
    CalcBytes answer;
    if (SendBuiltLocked(link, Command("4B", "00", "00", 0, {}, {}, {}, device)) != 1 ||
        ReadLocked(link, &answer, kCalcAnswerTimeoutMs) != CalcReadStatus::kPacket || answer[0] != kCalcAck) {
        std::fputs("ERR: GetFlashCapacity: no proper response\n", stdout);
        return -1;
    }
    std::optional<CalcCommandFields> fields;
    if (SendLocked(link, CalcRoleSwapPacket()) == 1 &&
        ReadLocked(link, &answer, kCalcAnswerTimeoutMs) == CalcReadStatus::kPacket) {
        fields = ParseCalcCommand(answer);
    }
    if (!fields) {
        std::fputs("ERR: GetFlashCapacity: no returned command\n", stdout);
        return -1;
    }
    // The calculator closes with a role swap; nothing follows from it.
    SendLocked(link, CalcAckPacket());
    ReadLocked(link, &answer, kCalcAnswerTimeoutMs);
    return fields->fileSize;
}

int CalcOptimizeStorage(std::string_view device) { return SendCommand("51", "00", "00", 0, {}, {}, {}, device); }

int CalcSendDataPacket(std::string_view subtype, std::uint32_t total, std::uint32_t number,
                       std::span<const unsigned char> escaped) {
    Link& link = TheLink();
    std::lock_guard lock(link.mutex);
    return SendBuiltLocked(link, MakeCalcDataPacket(subtype, total, number, escaped));
}

bool CalcDeviceInfoComplete(std::span<const unsigned char> info) { return info.size() == kCalcDeviceInfoLength; }

bool CalcIsFx9750GII(std::span<const unsigned char> info) {
    static constexpr unsigned char kId[] = {'G', 'y', '3', '6', '2'};
    return info.size() >= 13 && std::equal(std::begin(kId), std::end(kId), info.begin() + 8);
}

bool CalcIsFx9750(std::span<const unsigned char> info) { return info.size() >= 112 && info[111] == '7'; }

} // namespace ondrava
