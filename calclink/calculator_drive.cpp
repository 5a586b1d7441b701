#include "calclink/calculator_drive.h"

#include "calclink/drive_probe.h"
#include "platform/atomic_file.h"
#include "platform/message_sink.h"
#include "platform/text_codec.h"
#include "platform/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

namespace ondrava {
namespace {

constexpr std::size_t kBlockBytes = 4096;
// Room the calculator needs beside the file itself.
constexpr std::uint64_t kSpareBytes = 1024;
// The calculator keeps names of at most 12 bytes.
constexpr std::size_t kLongestName = 12;

bool IsCalculator(const DriveIdentity& identity) {
    return identity.vendor == "CASIO" && (identity.product == "ColorGraph" || identity.product == "Calculator");
}

std::string Formatted(std::string_view pattern, std::string_view value) {
    std::string text(pattern);
    const std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

// A file that opens for reading is there; a folder is not a file.
bool FileOpens(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    const bool file = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    ::close(fd);
    return file;
}

// The worker of the one copy that may run at a time, with its job; joined at exit at the latest.
class DriveCopyWorker {
public:
    ~DriveCopyWorker() { Join(); }

    // false when no thread could be started: the job is dropped and nothing was written.
    bool Start(DriveCopyJob job) {
        Join();
        std::lock_guard lock(mutex_);
        job_ = std::move(job);
        try {
            thread_ = std::thread([this] { CopyToCalculatorDriveThread(job_); });
        } catch (const std::system_error&) {
            job_ = {};
            return false;
        }
        return true;
    }

    std::string Join() {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable()) return {};
        thread_.join();
        std::string message = std::move(job_.message);
        job_ = {};
        return message;
    }

private:
    std::mutex mutex_;
    std::thread thread_;
    DriveCopyJob job_;
};

DriveCopyWorker& Worker() {
    static DriveCopyWorker worker;
    return worker;
}

// Writes all of `bytes`; false (errno set) when a write fails or makes no progress.
bool WriteAll(const AtomicFileCalls& calls, int fd, const unsigned char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t written = calls.write(fd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = ENOSPC;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

std::optional<std::string> FindCalculatorDrive() {
    const std::shared_ptr<DriveProbe> probe = InstalledDriveProbe();
    for (const std::string& drive : probe->Drives()) {
        if (!probe->IsRemovable(drive)) continue;
        const std::optional<DriveIdentity> identity = probe->Identity(drive);
        if (!identity || !IsCalculator(*identity)) continue;
        // A calculator that is not mounted has no folder to copy into, as a drive without a letter.
        if (std::optional<std::string> folder = probe->MountFolder(drive)) return folder;
    }
    return std::nullopt;
}

void UsbDriveClose() {}

int CopyToCalculatorDrive(const std::string& localPath, const std::string& folder, const std::string& name,
                          CalcProgressSink progress, bool forceOverwrite) {
    const std::optional<std::string> mount = FindCalculatorDrive();
    UsbDriveClose();
    if (!mount) {
        ShowUtf8Message("不能与计算器连接。\n请断开再重新连接计算器。");
        return 0;
    }
    if (localPath.empty()) {
        ShowUtf8Message("请指定源文件名。");
        return 0;
    }
    // Nothing larger than the room on the calculator can go there, so no more is read.
    const std::uint64_t freeBytes = InstalledDriveProbe()->FreeBytes(*mount);
    const std::uint64_t room = freeBytes > kSpareBytes ? freeBytes - kSpareBytes : 0;
    DriveCopyJob job;
    const WholeFileResult read = ReadWholeFile(localPath, &job.bytes, static_cast<std::size_t>(std::min<std::uint64_t>(room, SIZE_MAX)));
    if (read == WholeFileResult::kCannotRead || read == WholeFileResult::kNoMemory) {
        ShowUtf8Message(Formatted("不能打开源文件.\n%s", localPath));
        return 0;
    }
    const std::string shownName = GbkToUtf8(name);
    if (!name.empty()) {
        if (name.size() > kLongestName) {
            ShowUtf8Message(Formatted("目标文件名太长: %s\n计算器只允许8个字符的文件名", shownName));
            return 0;
        }
        if (name.find(' ') != std::string::npos) {
            ShowUtf8Message(Formatted("%s\n文件名不能包含有空格，请改名。", shownName));
            return 0;
        }
    }
    if (read == WholeFileResult::kRead && job.bytes.empty()) {
        ShowUtf8Message(Formatted("文件 %s 长度为0", shownName));
        return 0;
    }
    if (read == WholeFileResult::kTooLarge || job.bytes.size() + kSpareBytes > freeBytes) {
        ShowUtf8Message("计算器空间不足，请删除部分文件并优化存储内存。");
        return 0;
    }

    std::string destination = *mount;
    if (destination.empty() || destination.back() != '/') destination += '/';
    if (!folder.empty()) destination += GbkToUtf8(folder) + '/';
    destination += GbkToUtf8(name);
    if (!forceOverwrite && FileOpens(destination) &&
        ShowUtf8Message("目标文件已存在， 是否覆盖？", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;

    const std::string shownDestination = destination;
    job.destination = std::move(destination);
    job.progress = std::move(progress);
    if (!Worker().Start(std::move(job))) {
        ShowUtf8Message(Formatted("不能建立目标文件<%s> ", shownDestination));
        return 0;
    }
    return 1;
}

std::string JoinCalculatorDriveCopy() { return Worker().Join(); }

void CopyToCalculatorDriveThread(DriveCopyJob& job) {
    const auto report = [&job](int code, std::int64_t value) {
        if (job.progress) job.progress(code, value);
    };
    const auto fail = [&job, &report] {
        job.message = Formatted("不能建立目标文件<%s> ", job.destination);
        report(kCalcCancelled, -1);
    };
    const AtomicFileCalls calls = InstalledAtomicFileCalls();
    const char* path = job.destination.c_str();
    const int fd = calls.open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return fail();

    const std::size_t size = job.bytes.size();
    bool written = true;
    if (size > 0) {
        const std::size_t blocks = size / kBlockBytes + 1;
        for (std::size_t i = 0; i < blocks && written; ++i) {
            report(kCalcProgress, static_cast<std::int64_t>(100 * i / blocks + 1));
            const std::size_t at = i * kBlockBytes;
            written = WriteAll(calls, fd, job.bytes.data() + at, std::min(kBlockBytes, size - at));
        }
    }
    // File and folder flushed: the calculator may be unplugged as soon as the copy is reported done.
    written = written && calls.fsync(fd) == 0;
    written = calls.close(fd) == 0 && written;
    const std::string folder = std::filesystem::path(job.destination).parent_path().string();
    written = written && calls.syncDirectory(folder.c_str()) == 0;
    if (!written) {
        // Half a file on the calculator would pass for the whole one.
        calls.unlink(path);
        return fail();
    }
    report(kCalcFinished, size > 0 ? 1 : 0);
}

} // namespace ondrava
