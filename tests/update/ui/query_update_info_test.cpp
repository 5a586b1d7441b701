// The update check with the program's settings and folders: the installed version read from the
// shared settings store, the program folder recorded for the updater.

#include "platform/program_folders.h"
#include "platform/ui/settings.h"
#include "tests/support/loopback_server.h"
#include "update/ui/query_update_info.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using ondrava::test::LoopbackServer;

class QueryUpdateInfoWithSettings : public ::testing::Test {
protected:
    void SetUp() override {
        QStandardPaths::setTestModeEnabled(true);
        ondrava::OpenSettings()->remove("OndravaDir");
    }
    void TearDown() override {
        ::unsetenv("ONDRAVA_UPDATE_URL");
        auto settings = ondrava::OpenSettings();
        settings->remove("OndravaVersion");
        settings->remove("OndravaDir");
    }
};

TEST_F(QueryUpdateInfoWithSettings, ComparesWithTheInstalledVersionReadLikeAtoi) {
    LoopbackServer server;
    server.Server().Get("/myweb/update_pc.txt", [](const httplib::Request&, httplib::Response& response) {
        response.set_content("[ONDRAVA_FLAG]:=231}[ONDRAVA_INFO]:=\xC9\xFD\xBC\xB6}", "text/plain"); // 升级
    });
    server.Start();
    ::setenv("ONDRAVA_UPDATE_URL", server.BaseUrl().c_str(), 1);

    using ondrava::UpdateAnswer;
    struct Case {
        const char* installed;
        UpdateAnswer answer;
    };
    const Case cases[] = {{"230", UpdateAnswer::kNewer},
                          {" 230 (2024)", UpdateAnswer::kNewer},
                          {"231", UpdateAnswer::kNoNewer},
                          {"", UpdateAnswer::kNewer},
                          {"v232", UpdateAnswer::kNewer}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installed);
        ondrava::OpenSettings()->setValue("OndravaVersion", c.installed);
        const ondrava::UpdateCheck check = ondrava::QueryUpdateRecord();
        EXPECT_EQ(check.answer, c.answer);
        EXPECT_EQ(check.offer.info, c.answer == UpdateAnswer::kNewer ? "升级" : "");
    }

    // The updater finds the program here, folder with its separator.
    QString programFolder = QString::fromStdString(ondrava::ProgramFolder().string()) + "/";
    EXPECT_EQ(ondrava::OpenSettings()->value("OndravaDir").toString(), programFolder);
    // The work folder is in the data folder, and the check leaves nothing in it.
    std::filesystem::path work = ondrava::DataFolder() / "update";
    EXPECT_TRUE(std::filesystem::is_directory(work));
    EXPECT_TRUE(std::filesystem::is_empty(work));
}

// Without a server address nobody was asked: that is no "up to date".
TEST_F(QueryUpdateInfoWithSettings, NoServerAddressIsACheckThatCouldNotAsk) {
    ::setenv("ONDRAVA_UPDATE_URL", "", 1);
    ondrava::OpenSettings()->setValue("OndravaVersion", "1");
    EXPECT_EQ(ondrava::QueryUpdateRecord().answer, ondrava::UpdateAnswer::kNotAsked);
    EXPECT_FALSE(ondrava::OpenSettings()->value("OndravaDir").toString().isEmpty());
}

} // namespace
