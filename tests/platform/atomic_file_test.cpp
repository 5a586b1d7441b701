#include "platform/atomic_file.h"

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace ondrava;
using ondrava::test::TempFolder;

std::span<const unsigned char> AsBytes(const std::string& text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int EntriesIn(const std::filesystem::path& folder) {
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++entries;
    return entries;
}

// Installs replacement calls for one test and puts the real ones back.
class ScopedCalls {
public:
    explicit ScopedCalls(AtomicFileCalls calls) : previous_(InstallAtomicFileCalls(std::move(calls))) {}
    ~ScopedCalls() { InstallAtomicFileCalls(std::move(previous_)); }

private:
    AtomicFileCalls previous_;
};

class AtomicFile : public ::testing::Test {
protected:
    TempFolder folder;
    std::filesystem::path target = folder.Path() / "data.rod";
};

TEST_F(AtomicFile, ReplacesTheFileAndKeepsItsMode) {
    folder.WriteFile("data.rod", "old contents");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const std::string data(100000, 'x');
    EXPECT_TRUE(WriteFileAtomically(target.string(), AsBytes(data)).Succeeded());
    EXPECT_EQ(ReadFile(target), data);
    struct stat info;
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(EntriesIn(folder.Path()), 1);

    // A new file, and an empty one.
    const auto fresh = folder.Path() / "new.pt";
    EXPECT_TRUE(WriteFileAtomically(fresh.string(), {}).Succeeded());
    EXPECT_TRUE(std::filesystem::exists(fresh));
    EXPECT_EQ(std::filesystem::file_size(fresh), 0u);
}

TEST_F(AtomicFile, WritesThroughALink) {
    folder.WriteFile("data.rod", "old");
    const auto link = folder.Path() / "link.rod";
    std::filesystem::create_symlink(target, link);
    EXPECT_TRUE(WriteFileAtomically(link.string(), AsBytes("new")).Succeeded());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(target), "new");
}

TEST_F(AtomicFile, CompletesShortWrites) {
    int calls = 0;
    AtomicFileCalls slow;
    slow.write = [&calls](int fd, const void* data, std::size_t size) -> ssize_t {
        // One byte at a time, with an interruption now and then.
        if (++calls % 7 == 0) {
            errno = EINTR;
            return -1;
        }
        return ::write(fd, data, size > 0 ? 1 : 0);
    };
    ScopedCalls scoped(slow);
    EXPECT_TRUE(WriteFileAtomically(target.string(), AsBytes("twenty bytes of data")).Succeeded());
    EXPECT_EQ(ReadFile(target), "twenty bytes of data");
}

TEST_F(AtomicFile, LeavesTheTargetUntouchedWhenAStepFails) {
    const auto fail = [](int error) {
        return [error](auto...) {
            errno = error;
            return -1;
        };
    };
    const struct {
        const char* label;
        AtomicFileCalls calls;
        AtomicWriteStep step;
        int error;
    } cases[] = {
        {"create", {.open = fail(EACCES)}, AtomicWriteStep::kCreate, EACCES},
        {"write", {.write = [](int, const void*, std::size_t) -> ssize_t {
             errno = ENOSPC;
             return -1;
         }},
         AtomicWriteStep::kWrite, ENOSPC},
        {"write makes no progress", {.write = [](int, const void*, std::size_t) -> ssize_t { return 0; }},
         AtomicWriteStep::kWrite, ENOSPC},
        {"sync", {.fsync = fail(EIO)}, AtomicWriteStep::kSync, EIO},
        {"close", {.close = [](int fd) {
             ::close(fd);
             errno = EIO;
             return -1;
         }},
         AtomicWriteStep::kClose, EIO},
        {"rename", {.rename = fail(EXDEV)}, AtomicWriteStep::kRename, EXDEV},
    };
    folder.WriteFile("data.rod", "old contents");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScopedCalls scoped(c.calls);
        const AtomicWriteResult result = WriteFileAtomically(target.string(), AsBytes("new contents"));
        EXPECT_EQ(result.failedStep, c.step);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(ReadFile(target), "old contents");
        EXPECT_EQ(EntriesIn(folder.Path()), 1);
    }

    // The folder cannot be flushed: the new file is in place, but the failure is still reported.
    ScopedCalls scoped({.syncDirectory = fail(EIO)});
    const AtomicWriteResult result = WriteFileAtomically(target.string(), AsBytes("new contents"));
    EXPECT_EQ(result.failedStep, AtomicWriteStep::kSyncDirectory);
    EXPECT_EQ(ReadFile(target), "new contents");
}

TEST_F(AtomicFile, RefusesPathsThatNameNoFile) {
    EXPECT_EQ(WriteFileAtomically("", AsBytes("x")).failedStep, AtomicWriteStep::kCreate);
    EXPECT_EQ(WriteFileAtomically(folder.Path().string() + "/", AsBytes("x")).failedStep,
              AtomicWriteStep::kCreate);
    EXPECT_EQ(WriteFileAtomically((folder.Path() / "no" / "such.pt").string(), AsBytes("x")).failedStep,
              AtomicWriteStep::kCreate);
    // A folder in the way is not replaced.
    std::filesystem::create_directory(target);
    EXPECT_EQ(WriteFileAtomically(target.string(), AsBytes("x")).failedStep, AtomicWriteStep::kRename);
    EXPECT_TRUE(std::filesystem::is_directory(target));
    EXPECT_EQ(EntriesIn(folder.Path()), 1);
}

} // namespace
