#include "platform/program_folders.h"

#include "tests/support/processes.h"
#include "tests/support/temp_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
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

// Workbooks and other files the program may lose go under the user's cache folder, never the
// temporary folder that every user shares.
TEST(ProgramFolders, CacheFolderFollowsTheEnvironment) {
    const struct {
        const char* xdg;
        const char* home;
        std::filesystem::path expected;
    } cases[] = {
        {"/xdg/cache", "/home/surveyor", "/xdg/cache/Ondrava"},
        {nullptr, "/home/surveyor", "/home/surveyor/.cache/Ondrava"},
        {"relative/cache", "/home/surveyor", "/home/surveyor/.cache/Ondrava"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        ScopedEnvironment xdg("XDG_CACHE_HOME", c.xdg);
        ScopedEnvironment home("HOME", c.home);
        EXPECT_EQ(ondrava::CacheFolder(), c.expected);
    }
    ondrava::test::TempFolder folder;
    ScopedEnvironment xdg("XDG_CACHE_HOME", folder.Path().c_str());
    std::error_code error;
    const std::filesystem::path workbooks = ondrava::CacheSubfolder("workbooks", error);
    EXPECT_FALSE(error);
    EXPECT_EQ(workbooks, folder.Path() / "Ondrava" / "workbooks");
    EXPECT_TRUE(std::filesystem::is_directory(workbooks));
}

// Without a usable $HOME the data folder is in the home folder the password database gives, never in
// a folder shared between users.
TEST(ProgramFolders, WithoutHomeTheDataFolderIsThePasswordDatabasesHome) {
    const passwd* entry = ::getpwuid(::getuid());
    ASSERT_NE(entry, nullptr);
    const std::filesystem::path recorded = std::filesystem::path(entry->pw_dir) / ".local" / "share" / "Ondrava";
    ScopedEnvironment data("ONDRAVA_DATA_DIR", nullptr);
    ScopedEnvironment xdg("XDG_DATA_HOME", nullptr);
    const struct {
        const char* home;
        std::filesystem::path expected;
    } cases[] = {
        {"/home/surveyor", "/home/surveyor/.local/share/Ondrava"},
        {nullptr, recorded},
        {"", recorded},
        {"relative/home", recorded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home ? c.home : "(unset)");
        ScopedEnvironment home("HOME", c.home);
        EXPECT_EQ(ondrava::DataFolder(), c.expected);
    }
}

// A user the password database does not know, without $HOME: no data folder at all, a failed
// subfolder with an empty path (nothing is made, in the temporary folder or the current one), and a
// message that says why.
TEST(ProgramFolders, WithoutAnyHomeThereIsNoDataFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can take a user id that has no entry";
    ondrava::test::TempFolder folder;
    const std::string errors = (folder.Path() / "stderr").string();
    const std::string probe = "probe-" + std::to_string(::getpid());
    // A user id that no entry of the password database names.
    uid_t unknown = 54321;
    while (::getpwuid(unknown) != nullptr)
        ++unknown;
    const int status = ondrava::test::RunInChild([&] {
        const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || ::dup2(fd, 2) < 0 || ::chdir(folder.Path().c_str()) != 0) ::_exit(10);
        unsetenv("ONDRAVA_DATA_DIR");
        unsetenv("XDG_DATA_HOME");
        unsetenv("HOME");
        if (::setuid(unknown) != 0) ::_exit(11);
        if (!ondrava::DataFolder().empty()) ::_exit(1);
        std::error_code error;
        const std::filesystem::path made = ondrava::DataSubfolder(probe, error);
        if (error != std::errc::no_such_file_or_directory) ::_exit(2);
        if (!made.empty()) ::_exit(3);
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::temp_directory_path() / "Ondrava" / probe));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / probe));
    std::ifstream in(errors);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(said.find("no data folder"), std::string::npos) << said;
    EXPECT_NE(said.find("ONDRAVA_DATA_DIR"), std::string::npos) << said;
}

TEST(ProgramFolders, ProgramFolderHoldsTheExecutable) {
    auto folder = ondrava::ProgramFolder();
    EXPECT_TRUE(std::filesystem::exists(folder / "test_platform"));
}

} // namespace
