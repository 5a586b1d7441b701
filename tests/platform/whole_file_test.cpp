#include "platform/whole_file.h"

#include "platform/text_utilities.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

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

} // namespace
