#include "platform/program_folders.h"

#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(ProgramFolders, DataFolderFollowsTheEnvironment) {
    ondrava::test::TempFolder folder;
    setenv("ONDRAVA_DATA_DIR", folder.Path().c_str(), 1);
    auto backup = ondrava::DataSubfolder("Backup");
    unsetenv("ONDRAVA_DATA_DIR");
    EXPECT_EQ(backup, folder.Path() / "Backup");
    EXPECT_TRUE(std::filesystem::is_directory(backup));

    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ(ondrava::DataFolder(), std::filesystem::path("/xdg/data/Ondrava"));
    unsetenv("XDG_DATA_HOME");
}

TEST(ProgramFolders, ProgramFolderHoldsTheExecutable) {
    auto folder = ondrava::ProgramFolder();
    EXPECT_TRUE(std::filesystem::exists(folder / "test_platform"));
}

} // namespace
