// The update check with the program's settings and folders: the installed version read from the
// shared settings store, the program folder recorded for the updater.

#include "app/update/ui/query_update_info.h"
#include "platform/program_folders.h"
#include "platform/ui/settings.h"
#include "tests/app/loopback_server.h"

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

    struct Case {
        const char* installed;
        QString result;
    };
    const Case cases[] = {{"230", "升级"}, {" 230 (2024)", "升级"}, {"231", ""}, {"", "升级"}, {"v232", "升级"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.installed);
        ondrava::OpenSettings()->setValue("OndravaVersion", c.installed);
        EXPECT_EQ(ondrava::QueryUpdateInfo(), c.result);
    }

    // The updater finds the program here, folder with its separator.
    QString programFolder = QString::fromStdString(ondrava::ProgramFolder().string()) + "/";
    EXPECT_EQ(ondrava::OpenSettings()->value("OndravaDir").toString(), programFolder);
    // The work folder is in the data folder, and the check leaves nothing in it.
    std::filesystem::path work = ondrava::DataFolder() / "update";
    EXPECT_TRUE(std::filesystem::is_directory(work));
    EXPECT_TRUE(std::filesystem::is_empty(work));
}

TEST_F(QueryUpdateInfoWithSettings, NoServerAddressMeansNoUpdate) {
    ::setenv("ONDRAVA_UPDATE_URL", "", 1);
    ondrava::OpenSettings()->setValue("OndravaVersion", "1");
    EXPECT_EQ(ondrava::QueryUpdateInfo(), QString());
    EXPECT_FALSE(ondrava::OpenSettings()->value("OndravaDir").toString().isEmpty());
}

} // namespace
