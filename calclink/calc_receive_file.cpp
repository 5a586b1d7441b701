// Fetching a file from the calculator: the starting step and the worker.

#include "calclink/calc_link.h"
#include "calclink/calc_transfer.h"
#include "platform/atomic_file.h"
#include "platform/message_sink.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace ondrava {

namespace {

constexpr char kCannotCreate[] = "不能建立目标文件。";
constexpr char kNotFound[] = "计算器上不能找到源文件。";
constexpr char kNoAnnouncement[] = "不能收到计算器上的信息。";
constexpr char kNoData[] = "不能收到数据。";
// Reads that may come back empty before a missing packet ends the receive.
constexpr int kReadsPerPacket = 5;

CalcTransferEnd Failed(CalcBytes* bytes, const char* message) {
    CalcBytes().swap(*bytes);
    return {kCalcFailed, 0, message};
}

bool Is(const CalcBytes& packet, unsigned char type) { return !packet.empty() && packet[0] == type; }

} // namespace

CalcTransferEnd CalcReceiveBlocks(CalcBytes* bytes, const CalcCancelFlag& cancel, const CalcProgressSink& progress) {
    bytes->clear();
    CalcBytes packet;
    // The calculator announces the file with a command "45" whose size field is the file's length.
    CalcSendRoleSwap();
    if (CalcRead(&packet, kCalcAnswerTimeoutMs) != CalcReadStatus::kPacket || !Is(packet, kCalcCommand))
        return Failed(bytes, kNoAnnouncement);
    const std::optional<CalcCommandFields> announcement = ParseCalcCommand(packet);
    if (!announcement || announcement->fileSize > kCalcMaxReceiveBytes) return Failed(bytes, kNoAnnouncement);
    const std::uint64_t size = announcement->fileSize;
    CalcSendAck();

    std::uint32_t total = 0;     // the total of the first data packet, which every other must repeat
    std::uint32_t received = 0;  // data packets taken, numbered 1 to this
    for (;;) {
        CalcReadStatus status = CalcReadStatus::kNothing;
        for (int read = 0; read < kReadsPerPacket && status == CalcReadStatus::kNothing; ++read)
            status = CalcRead(&packet, kCalcAnswerTimeoutMs);
        if (status != CalcReadStatus::kPacket) return Failed(bytes, kNoData);
        if (Is(packet, kCalcData)) {
            const std::optional<CalcDataBlock> block = ParseCalcDataPacket(packet);
            if (!block || block->number != received + 1 || (received > 0 && block->total != total) ||
                block->number > block->total)
                return Failed(bytes, kNoData);
            total = block->total;
            received = block->number;
            // Never more than announced: the bytes of one packet (at most 64 KiB) at the most beyond.
            if (!UnescapeCalcData(block->escaped, bytes) || bytes->size() > size) return Failed(bytes, kNoData);
            if (size > 0) {
                const std::uint64_t percent = std::min<std::uint64_t>(100, bytes->size() * 100 / size);
                if (progress) progress(kCalcProgress, static_cast<std::int64_t>(percent));
            }
            CalcSendAck();
            if (cancel.load()) {
                CalcBytes().swap(*bytes);
                return {kCalcCancelled, 0, {}};
            }
        } else if (Is(packet, kCalcRoleSwap)) {
            // The calculator has sent everything: all its packets, and all the bytes it announced.
            if (bytes->size() != size || received != total) return Failed(bytes, kNoData);
            CalcRead(&packet, kCalcAnswerTimeoutMs);
            return {kCalcFinished, 1, {}};
        } else {
            return Failed(bytes, kNoData);
        }
    }
}

void CalcReceiveFileThread(CalcTransfer* transfer) {
    CalcTransferEnd end = CalcReceiveBlocks(&transfer->bytes_, transfer->cancel_, transfer->progress_);
    if (end.code == kCalcFinished && !WriteFileAtomically(transfer->localPath_, transfer->bytes_).Replaced())
        end = {kCalcFailed, 0, kCannotCreate};
    transfer->Finish(std::move(end));
}

int CalcReceiveFile(CalcTransfer& transfer, const std::string& folder, const std::string& name,
                    const std::string& localPath, const std::string& device) {
    transfer.Join();
    if (name.empty()) {
        ShowUtf8Message("请指定源文件名。");
        return 0;
    }
    if (localPath.empty()) {
        ShowUtf8Message("请指定目标文件名。");
        return 0;
    }
    std::error_code error;
    const std::filesystem::file_status existing = std::filesystem::status(localPath, error);
    if (std::filesystem::exists(existing) &&
        ShowUtf8Message("文件<" + localPath + ">已经存在，是否覆盖？", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    // The file itself is replaced only once the whole of it has come; here the folder must take it.
    if (std::filesystem::is_directory(existing) || !ProbeAtomicWrite(localPath).Succeeded()) {
        ShowUtf8Message(kCannotCreate);
        return 0;
    }
    if (CalcConnect() != 1) {
        ShowUtf8Message("不能与计算器连接。\n请断开再重新连接计算器。");
        return 0;
    }
    // No calculator keeps a text that its request could not carry.
    const std::string_view storage = device.empty() ? kCalcStorageMemory : std::string_view(device);
    if (std::max({folder.size(), name.size(), storage.size()}) > kCalcMaxText) {
        ShowUtf8Message(kNotFound);
        return 0;
    }
    if (storage == kCalcStorageMemory || storage == kCalcSdCard)
        CalcRequestFile(folder, name, storage);
    else
        CalcRequestOtherFile(folder, name, storage);
    CalcBytes answer;
    if (CalcRead(&answer, kCalcAnswerTimeoutMs) == CalcReadStatus::kPacket && Is(answer, kCalcNak)) {
        ShowUtf8Message(kNotFound);
        return 0;
    }
    transfer.localPath_ = localPath;
    if (!transfer.Start(CalcReceiveFileThread)) {
        ShowUtf8Message(kNoAnnouncement);
        return 0;
    }
    return 1;
}

} // namespace ondrava
