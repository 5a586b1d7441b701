#include "platform/whole_file.h"

#include "platform/text_utilities.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using ondrava::ReadWholeFile;
using ondrava::WholeFileResult;

TEST(ReadWholeFile, ReadsRegularFilesAndRefusesEverythingElseAtOnce) {
    ondrava::test::TempFolder folder;
    const std::string file = folder.WriteFile("a.rod", "abc");
    const std::string pipe = (folder.Path() / "pipe.rod").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    std::vector<unsigned char> bytes;
    EXPECT_EQ(ReadWholeFile(file, &bytes, 100), WholeFileResult::kRead);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abc");
    EXPECT_EQ(ReadWholeFile(file, &bytes, 2), WholeFileResult::kTooLarge);
    // A pipe without a writer would block an ordinary open for ever.
    EXPECT_EQ(ReadWholeFile(pipe, &bytes, 100), WholeFileResult::kCannotRead);
    EXPECT_EQ(ReadWholeFile(folder.Path().string(), &bytes, 100), WholeFileResult::kCannotRead);
    EXPECT_EQ(ReadWholeFile((folder.Path() / "missing").string(), &bytes, 100), WholeFileResult::kCannotRead);
    EXPECT_FALSE(ReadTextFileAsAnsi(pipe).has_value());
}

// What a stream gives for the file, for files whose size says more than they hold.
std::string StreamedBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Both buffers, the plain vector and the one that is not zeroed first, give the same results; each
// starts out holding more bytes than the file, which must all be replaced.
template <typename Bytes> class ReadWholeFileInto : public testing::Test {};
using BufferKinds = testing::Types<std::vector<unsigned char>, ondrava::WholeFileBytes>;
TYPED_TEST_SUITE(ReadWholeFileInto, BufferKinds);

TYPED_TEST(ReadWholeFileInto, GivesExactlyTheBytesThereAreAndKeepsItsResults) {
    ondrava::test::TempFolder folder;
    const std::string large(5000, 'x');
    // Several MB: the buffer asks for huge pages.
    std::string several(5 << 20, '\0');
    for (std::size_t i = 0; i < several.size(); ++i)
        several[i] = static_cast<char>(i * 7 + i / 4096);
    std::string unreadable = folder.WriteFile("locked.rod", "abc");
    ::chmod(unreadable.c_str(), 0);
    if (::geteuid() == 0) unreadable.clear(); // the owner of everything reads any file
    // A file of the kernel's that gives fewer bytes than its size says: a read that ends early, as in
    // a file that shrinks while it is read.
    const std::string shrinking = "/sys/kernel/mm/transparent_hugepage/enabled";
    struct Case {
        const char* name;
        std::string path;
        std::size_t maxBytes;
        WholeFileResult result;
        std::optional<std::string> bytes; // the bytes read, when the read succeeds
    };
    const Case cases[] = {
        {"empty", folder.WriteFile("empty.rod", ""), 100, WholeFileResult::kRead, ""},
        {"short", folder.WriteFile("short.rod", std::string("a\0c", 3)), 3, WholeFileResult::kRead, std::string("a\0c", 3)},
        {"one byte too large", folder.WriteFile("four.rod", "abcd"), 3, WholeFileResult::kTooLarge, std::nullopt},
        {"large", folder.WriteFile("large.rod", large), large.size(), WholeFileResult::kRead, large},
        {"several MB", folder.WriteFile("several.rod", several), several.size(), WholeFileResult::kRead, several},
        {"unreadable", unreadable, 100, WholeFileResult::kCannotRead, std::nullopt},
        {"missing", (folder.Path() / "missing.rod").string(), 100, WholeFileResult::kCannotRead, std::nullopt},
        {"shrinking", shrinking, 1 << 20, WholeFileResult::kRead,
         std::filesystem::exists(shrinking) ? std::optional(StreamedBytes(shrinking)) : std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.path.empty() || (c.result == WholeFileResult::kRead && !c.bytes)) continue; // not on this system
        TypeParam bytes(large.size() + 10, 'y');
        EXPECT_EQ(ReadWholeFile(c.path, &bytes, c.maxBytes), c.result);
        if (c.bytes) EXPECT_EQ(std::string(bytes.begin(), bytes.end()), *c.bytes);
    }
}

} // namespace
