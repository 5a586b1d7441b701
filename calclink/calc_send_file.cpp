// Sending a file into the storage memory: the starting step and the worker.

#include "calclink/calc_link.h"
#include "calclink/calc_transfer.h"
#include "platform/message_sink.h"
#include "platform/text_codec.h"
#include "platform/whole_file.h"

#include <algorithm>
#include <string>

namespace ondrava {

namespace {

constexpr char kNoLink[] = "不能与计算器连接。\n请断开再重新连接计算器。";
constexpr char kTransferError[] = "传输错误";
// Sends of one block before the calculator's "send it again" counts as a failure.
constexpr int kSendsPerBlock = 5;

void Report(const CalcProgressSink& progress, int code, std::int64_t value) {
    if (progress) progress(code, value);
}

CalcTransferEnd Failed(const char* message) { return {kCalcFailed, 0, message}; }

// The calculator name of a local file: its file name, in GBK.
std::string NameOfLocalFile(const std::string& localPath) {
    const std::size_t slash = localPath.rfind('/');
    return Utf8ToGbk(slash == std::string::npos ? localPath : localPath.substr(slash + 1));
}

bool Is(const CalcBytes& packet, unsigned char type) { return !packet.empty() && packet[0] == type; }

} // namespace

CalcTransferEnd CalcSendBlocks(std::span<const unsigned char> bytes, const CalcCancelFlag& cancel,
                               const CalcProgressSink& progress) {
    if (bytes.empty()) return {kCalcFinished, 0, {}};
    // A length that is a multiple of the block still gets one more, empty, block: the calculator
    // counts its blocks the same way.
    const std::uint64_t blocks = bytes.size() / kCalcBlockBytes + 1;
    if (blocks > kCalcMaxBlocks) return Failed(kTransferError);
    CalcBytes escaped;
    escaped.reserve(2 * kCalcBlockBytes);
    CalcBytes answer;
    for (std::uint64_t number = 1; number <= blocks; ++number) {
        Report(progress, kCalcProgress, static_cast<std::int64_t>(100 * (number - 1) / blocks + 1));
        const std::size_t from = static_cast<std::size_t>((number - 1) * kCalcBlockBytes);
        const std::size_t size = std::min(kCalcBlockBytes, bytes.size() - from);
        escaped.clear();
        EscapeCalcData(bytes.subspan(from, size), &escaped);
        bool accepted = false;
        for (int send = 1; send <= kSendsPerBlock && !accepted; ++send) {
            const int sent = CalcSendDataPacket("45", static_cast<std::uint32_t>(blocks),
                                                static_cast<std::uint32_t>(number), escaped);
            const CalcReadStatus status = sent ? CalcRead(&answer, kCalcAnswerTimeoutMs) : CalcReadStatus::kNothing;
            if (status == CalcReadStatus::kNothing) return Failed("传输中断。");
            if (status == CalcReadStatus::kPacket && Is(answer, kCalcAck)) {
                accepted = true;
            } else if (status != CalcReadStatus::kPacket || !Is(answer, kCalcNak) || answer[1] != '0' ||
                       answer[2] != '1') {
                // A refusal, an end or damage: the block did not arrive.
                return Failed(kTransferError);
            }
        }
        if (!accepted) return Failed(kTransferError);
        if (cancel.load()) return {kCalcCancelled, 0, {}};
    }
    return {kCalcFinished, 1, {}};
}

void CalcSendFileThread(CalcTransfer* transfer) {
    transfer->Finish(CalcSendBlocks(transfer->bytes_, transfer->cancel_, transfer->progress_));
}

int CalcSendFile(CalcTransfer& transfer, const std::string& localPath, const std::string& folder,
                 const std::string& name, bool forceOverwrite) {
    transfer.Join();
    CalcBytes info;
    if (CalcConnect() != 1 || CalcRequestDeviceInfo(&info) == 0) {
        CalcClose();
        ShowUtf8Message(kNoLink);
        return 0;
    }
    if (CalcIsFx9750(info)) {
        ShowUtf8Message("不能传送文件至9750计算器。");
        return 0;
    }
    if (localPath.empty()) {
        ShowUtf8Message("请指定源文件名。");
        return 0;
    }
    CalcBytes bytes;
    const WholeFileResult read = ReadWholeFile(localPath, &bytes, kCalcMaxSendBytes);
    if (read != WholeFileResult::kRead && read != WholeFileResult::kTooLarge) {
        ShowUtf8Message("不能打开指定文件.\n" + localPath);
        return 0;
    }
    const bool tooLarge = read == WholeFileResult::kTooLarge;

    // The name goes into the packet: without one given, the local file's own name, under the same
    // rules.
    const std::string sentName = name.empty() ? NameOfLocalFile(localPath) : name;
    if (sentName.size() > kCalcMaxNameBytes) {
        ShowUtf8Message("目标文件名太长: " + GbkToUtf8(sentName) + "\n计算器只支持4个汉字或8个字符的文件名");
        return 0;
    }
    if (sentName.find(' ') != std::string::npos) {
        ShowUtf8Message(GbkToUtf8(sentName) + "\n文件名不能包含有空格，请改名。");
        return 0;
    }
    if (!tooLarge && bytes.empty()) {
        ShowUtf8Message("文件 " + GbkToUtf8(sentName) + " 长度为0");
        return 0;
    }

    // A failed query (-1) lets the send go on; a file too large for the block numbers never fits.
    const std::int64_t freeBytes = tooLarge ? 0 : GetFlashCapacity(kCalcStorageMemory);
    if (tooLarge || (freeBytes >= 0 && static_cast<std::uint64_t>(freeBytes) < bytes.size() + kCalcBlockBytes)) {
        if (ShowUtf8Message("计算器空间不足，请删除部分文件并优化存储内存。\n是否现在优化计算器存储内存。",
                            MB_YESNO | MB_ICONQUESTION) == IDYES) {
            CalcOptimizeStorage(kCalcStorageMemory);
            CalcSendCommand00();
        }
        return 0;
    }

    CalcBytes answer;
    if (CalcSendFileCommand(bytes.size(), folder, sentName, kCalcStorageMemory) == 0) {
        ShowUtf8Message(kTransferError);
        return 0;
    }
    CalcReadStatus status = CalcRead(&answer, kCalcAnswerTimeoutMs);
    if (status == CalcReadStatus::kPacket && Is(answer, kCalcNak)) {
        // The file exists.
        if (!forceOverwrite && ShowUtf8Message("文件<" + GbkToUtf8(sentName) + ">已经存在，是否覆盖？",
                                               MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
            CalcSendNakNoOverwrite();
            CalcRead(&answer, kCalcAnswerTimeoutMs);
            return 0;
        }
        CalcSendAckYes();
        status = CalcRead(&answer, kCalcAnswerTimeoutMs);
    }
    if (status != CalcReadStatus::kPacket || !Is(answer, kCalcAck)) {
        ShowUtf8Message(kTransferError);
        return 0;
    }
    transfer.bytes_ = std::move(bytes);
    if (!transfer.Start(CalcSendFileThread)) {
        transfer.bytes_.clear();
        ShowUtf8Message(kTransferError);
        return 0;
    }
    return 1;
}

} // namespace ondrava
