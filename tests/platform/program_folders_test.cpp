#include "platform/program_folders.h"

#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

// Sets an environment variable for the life of a scope and restores what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnvironment() { saved_ ? setenv(name_, saved_->c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

TEST(ProgramFolders, DataFolderFollowsTheEnvironment) {
    ondrava::test::TempFolder folder;
    {
        ScopedEnvironment data("ONDRAVA_DATA_DIR", folder.Path().c_str());
        std::error_code error;
        auto backup = ondrava::DataSubfolder("Backup", error);
        EXPECT_FALSE(error);
        EXPECT_EQ(backup, folder.Path() / "Backup");
        EXPECT_TRUE(std::filesystem::is_directory(backup));
    }
    {
        ScopedEnvironment data("ONDRAVA_DATA_DIR", nullptr);
        ScopedEnvironment xdg("XDG_DATA_HOME", "/xdg/data");
        EXPECT_EQ(ondrava::DataFolder(), std::filesystem::path("/xdg/data/Ondrava"));
    }
    {
        // A data folder that cannot be made is reported, not thrown.
        std::string file = folder.WriteFile("plain-file", "x");
        ScopedEnvironment data("ONDRAVA_DATA_DIR", file.c_str());
        std::error_code error;
        ondrava::DataSubfolder("update", error);
        EXPECT_TRUE(error);
    }
}

TEST(ProgramFolders, ProgramFolderHoldsTheExecutable) {
    auto folder = ondrava::ProgramFolder();
    EXPECT_TRUE(std::filesystem::exists(folder / "test_platform"));
}

} // namespace
