// The application object: start-up with and without a project, the update question and what follows
// it, shutdown while the drawing worker builds or a cloud call waits, and the file-type association.

#include "app/file_association.h"
#include "app/hide_splitter_wnd.h"
#include "app/main_frame.h"
#include "cloud/cloud_thread_procs.h"
#include "cloud/parse_result.h"
#include "document/ondrava_pc_doc.h"
#include "drawing/graph_generator.h"
#include "platform/docview/command_router.h"
#include "platform/docview/shell_start.h"
#include "platform/program_folders.h"
#include "tests/app/shell_fixture.h"
#include "tests/cloud/fake_cloud_server.h"
#include "tests/cloud/open_cloud_calls.h"
#include "tests/cloud/recording_receiver.h"
#include "tests/support/atomic_file_calls.h"
#include "tests/support/loopback_server.h"
#include "tests/support/processes.h"
#include "tests/updater/cut_short_install.h"
#include "views/left/left_view.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <atomic>
#include <fstream>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace {

using namespace ondrava;
using namespace ondrava::test;
using namespace std::chrono_literals;

// Runs the application object as a whole: most tests build a COndravaPcApp, bring it up with the
// fixture's Start and then read the results from its document, frame, drawing generator and the
// recorded messages. Dialogs, message boxes and program starts go through hooks that record them
// and supply the answers. UpdateCheckTest adds a local web server whose address reaches the
// program through an environment variable. The shutdown tests call ExitInstance while a plan build
// or a cloud call is under way. The association tests need no application object and compare the
// files that RegisterFileType leaves on disk.
class AppTest : public ShellTestBase {
protected:
    // Gives an empty string when there is no current route, so a comparison with an expected name
    // fails readably instead of dereferencing null.
    std::string RouteName(COndravaPcApp& app) const {
        const CRoute* route = app.Document()->m_project.GetCurrentRoute();
        return route == nullptr ? std::string() : std::string(route->name);
    }
};

// ---- Start-up ----

TEST_F(AppTest, StartsMaximisedWithOnlyTheRoadDesignRowAndTheWorkerOnce) {
    COndravaPcApp app;
    ASSERT_TRUE(Start(app));
    CMainFrame* frame = app.Frame();
    EXPECT_TRUE(frame->isVisible());
    // Tests the one flag, because the window state is a set of bits and others may be set beside
    // it.
    EXPECT_TRUE(frame->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(frame->LeftSplitter()->GetRowCount(), 1);
    EXPECT_EQ(frame->VisibleLeftView(), frame->FindLeftView(0));
    EXPECT_EQ(frame->RightSplitter()->GetRowCount(), 2);
    EXPECT_TRUE(frame->acceptDrops());

    EXPECT_TRUE(app.DrawWorkerStarted());
    EXPECT_FALSE(app.Generator().StartWorker()); // it runs already: started once
    EXPECT_EQ(RouteName(app), "Road01");
    EXPECT_TRUE(app.Document()->GetPathName().isEmpty());
    // The new project's plan is drawn once the worker runs.
    EXPECT_TRUE(QTest::qWaitFor([&app] { return !app.Generator().BuildsPending(); }, 5000));
    EXPECT_TRUE(messages.Texts().empty()); // the silent check says nothing without an update server

    // The worker flag must drop with the exit itself, while the application object still exists.
    app.ExitInstance();
    EXPECT_FALSE(app.DrawWorkerStarted());
}

// An update killed between its renames is undone at the next start, before the update check.
TEST_F(AppTest, StartUpRecoversAnInstallCutShort) {
    const std::filesystem::path program = folder.Path() / "installed";
    std::filesystem::create_directories(program);
    // The half-done install has to be on disk before Start, since recovery is part of start-up.
    LeaveCutShortInstall(program, DataFolder() / "update", EndedProcessId(), {"OndravaPc", "old program", "new program"},
                         {"data.ico", "old icon", "new icon"});
    COndravaPcApp app;
    ASSERT_TRUE(Start(app));
    // Exactly the program and its icon: a file left over from the renames would raise the count.
    EXPECT_EQ(EntriesIn(program), 2);
    std::ifstream pc(program / "OndravaPc");
    std::ifstream icon(program / "data.ico");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(pc), {}), "old program");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(icon), {}), "old icon");
    // The journal lies in the data folder, so the count of the program folder does not cover it.
    EXPECT_FALSE(std::filesystem::exists(DataFolder() / "update" / kInstallJournalFileName));
    app.ExitInstance();
}

TEST_F(AppTest, TheProjectNamedOnTheCommandLineOpens) {
    const std::string project = WriteProject(folder.Path() / "Bridge road.rod", "Main");
    COndravaPcApp app;
    // The style option stands before the project and the path contains a space: the option must
    // not be taken for the file, nor the path be split.
    ASSERT_TRUE(Start(app, {"OndravaPc", "-style=fusion", Q(project)}));
    EXPECT_EQ(app.Document()->GetPathName(), Q(project));
    EXPECT_EQ(RouteName(app), "Main");
    // The title carries the file name with its extension, without the folder.
    EXPECT_EQ(app.Frame()->windowTitle(), QStringLiteral("Bridge road.rod - OndravaV2.30-20240303"));
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(AppTest, StartRemovesTheWorkbooksOfExportsOlderThanADay) {
    const std::filesystem::path workbooks = folder.Path() / "xdg-cache" / "Ondrava" / "workbooks";
    std::filesystem::create_directories(workbooks);
    const auto now = std::filesystem::file_time_type::clock::now();
    // The ages lie on either side of the one-day limit: 30 h is past 24 h and goes, 1 h is not and
    // stays.
    for (const auto& [name, age] : {std::pair{"Ondrava-aaaaaa.xlsx", 30h}, std::pair{"Ondrava-bbbbbb.xlsx", 1h}}) {
        std::ofstream(workbooks / name) << "x";
        // The age is set after the temporary stream above has closed at the end of its statement;
        // a later write would make the file new again.
        std::filesystem::last_write_time(workbooks / name, now - age);
    }
    COndravaPcApp app;
    ASSERT_TRUE(Start(app));
    EXPECT_FALSE(std::filesystem::exists(workbooks / "Ondrava-aaaaaa.xlsx"));
    EXPECT_TRUE(std::filesystem::exists(workbooks / "Ondrava-bbbbbb.xlsx"));
}

TEST_F(AppTest, AProjectThatDoesNotOpenGivesOneMessageAndANewProject) {
    // The length is given because the text starts with zero bytes: 4 bytes and the 7 letters of
    // "garbage" make 11. Without it the string would end at the first zero and be empty.
    const std::string damaged = folder.WriteFile("damaged.rod", std::string("\x00\x00\x00\x74garbage", 11));
    const std::pair<const char*, std::string> cases[] = {
        {"damaged", damaged},
        {"missing", (folder.Path() / "missing.rod").string()},
        {"a folder", folder.Path().string()},
    };
    for (const auto& [what, path] : cases) {
        SCOPED_TRACE(what);
        // A fresh recorder in each pass makes the count of one belong to this case alone. Declared
        // before the application, it is also destroyed after it.
        MessageRecorder recorder;
        COndravaPcApp app;
        ASSERT_TRUE(Start(app, {"OndravaPc", Q(path)}));
        EXPECT_EQ(recorder.Texts().size(), 1u);
        EXPECT_EQ(RouteName(app), "Road01");
        EXPECT_TRUE(app.Document()->GetPathName().isEmpty());
        EXPECT_TRUE(app.Frame()->isVisible());
        EXPECT_EQ(app.Frame()->LeftSplitter()->GetRowCount(), 1);
    }
}

TEST_F(AppTest, AboutBoxAndPrinterSetUpRunModally) {
    COndravaPcApp app;
    ASSERT_TRUE(Start(app));
    QString caption;
    QStringList texts;
    const char* kind = nullptr;
    // The hook replaces the user at a modal dialog. The caption and the class name are overwritten
    // by each dialog while the texts pile up, so the caption is checked before the second command
    // runs. The class name may be read after the dialog is gone, as it points into Qt's static
    // meta-object data.
    runDialog = [&](QDialog& dialog) {
        caption = dialog.windowTitle();
        kind = dialog.metaObject()->className();
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            if (!label->text().isEmpty()) texts << label->text();
        for (const QPushButton* button : dialog.findChildren<QPushButton*>())
            texts << button->text();
        // reject() sets the result that the next line hands back, so both commands see a cancelled
        // dialog.
        dialog.reject();
        return dialog.result();
    };
    EXPECT_TRUE(app.Router()->Execute(ondrava::kIdAppAbout));
    EXPECT_EQ(caption, QStringLiteral("关于 OndravaPc"));
    EXPECT_TRUE(texts.contains(QStringLiteral("Ondrava V2.3")));
    EXPECT_TRUE(texts.contains(QStringLiteral("确定")));
    EXPECT_TRUE(app.Router()->Execute(ondrava::kIdFilePrintSetup));
    EXPECT_STREQ(kind, "QPageSetupDialog");
    EXPECT_EQ(dialogsRun, 2);
}

// ---- Update check ----

class UpdateCheckTest : public AppTest {
protected:
    void SetUp() override {
        // In the reply each value stands between ":=" and "}".
        server.Server().Get("/myweb/update_pc.txt", [](const httplib::Request&, httplib::Response& response) {
            // 231 over the installed 230, with the text "新版本" (GBK).
            response.set_content("[ONDRAVA_FLAG]:=231}\r\n[ONDRAVA_INFO]:=\xD0\xC2\xB0\xE6\xB1\xBE}\r\n", "text/plain");
        });
        // The same file name one folder down: with "same/" added to the base address, the
        // program's request for myweb/update_pc.txt ends up here and finds the installed version,
        // 230.
        server.Server().Get("/same/myweb/update_pc.txt", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("[ONDRAVA_FLAG]:=230}\r\n[ONDRAVA_INFO]:=same}\r\n", "text/plain");
        });
        server.Start();
    }
    LoopbackServer server;
    RefusingPort down;
};

TEST_F(UpdateCheckTest, TheQuestionAndWhatFollowsIt) {
    const std::string question = "Ondrava有更新，是否升级？\r\n新版本";
    const std::string saveQuestion = "是否将更改保存到 无标题?";
    // kNone is an empty address, kDown an address taken from the refusing port. Both expect the
    // same outcome: a message if the check is verbose, silence otherwise.
    enum Server { kOffers, kSameVersion, kNone, kDown };
    struct Case {
        const char* name;
        Server server;
        bool verbose;
        bool modified;
        std::vector<int> answers;
        // What the fake shell reports back when it is asked to start the updater.
        bool updaterStarts;
        std::vector<std::string> messages;
        // Whether a start was attempted, not whether it succeeded: when the updater fails this is
        // true while closes is false, so the program stays open.
        bool started;
        bool closes;
    };
    // The save question comes only after Yes and only for a modified project. Cancel there stops
    // before the updater is started; No goes on without saving.
    const Case cases[] = {
        {"no newer version, menu", kSameVersion, true, false, {}, true, {"当前是最新版本，无需升级。"}, false, false},
        {"no newer version, silent", kSameVersion, false, false, {}, true, {}, false, false},
        // Nobody answered: that is no "up to date".
        {"no server, menu", kNone, true, false, {}, true, {"不能连接网络."}, false, false},
        {"no server, silent", kNone, false, false, {}, true, {}, false, false},
        {"server down, menu", kDown, true, false, {}, true, {"不能连接网络."}, false, false},
        {"server down, silent", kDown, false, false, {}, true, {}, false, false},
        {"No", kOffers, false, false, {IDNO}, true, {question}, false, false},
        {"Yes", kOffers, false, false, {IDYES}, true, {question}, true, true},
        {"Yes, the updater fails", kOffers, true, false, {IDYES}, false, {question, "不能启动升级程序。"}, true, false},
        {"Yes, then Cancel", kOffers, false, true, {IDYES, IDCANCEL}, true, {question, saveQuestion}, false, false},
        {"Yes, then No", kOffers, false, true, {IDYES, IDNO}, true, {question, saveQuestion}, true, true},
    };
    auto address = [&](Server which) {
        switch (which) {
        case kOffers: return server.BaseUrl();
        case kSameVersion: return server.BaseUrl() + "same/";
        case kNone: return std::string();
        case kDown: return down.BaseUrl();
        }
        return std::string();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageRecorder recorder;
        COndravaPcApp app;
        ASSERT_TRUE(Start(app));
        std::vector<ShellRequest> starts;
        // Installed after Start, so that only requests made by the check itself are collected.
        ShellHandler previous = InstallShellHandler([&](const ShellRequest& request) {
            starts.push_back(request);
            return c.updaterStarts;
        });
        app.Document()->SetModifiedFlag(c.modified);
        // Set only now, because start-up makes its own silent check and would otherwise ask the
        // question before the answers are queued. The address is emptied at the end of the pass
        // for the same reason: the next case starts up again.
        setenv("ONDRAVA_UPDATE_URL", address(c.server).c_str(), 1);
        for (int answer : c.answers)
            recorder.Answer(answer);

        // The document comes back in every case, so the return value does not tell whether an
        // update was found or started.
        EXPECT_EQ(app.CheckForUpdate(c.verbose), app.Document());
        QCoreApplication::processEvents(); // the close is queued

        EXPECT_EQ(recorder.Texts(), c.messages);
        // An ASSERT, because the first element is read below and must exist.
        ASSERT_EQ(starts.size(), c.started ? 1u : 0u);
        if (c.started) {
            EXPECT_EQ(starts[0].kind, ShellRequest::StartProgram);
            EXPECT_EQ(starts[0].target, QCoreApplication::applicationDirPath() + "/Stavlin");
            EXPECT_TRUE(starts[0].arguments.isEmpty());
        }
        EXPECT_EQ(app.Frame()->isVisible(), !c.closes);
        // The handler refers to locals of this pass, so it must not stay installed beyond it.
        InstallShellHandler(std::move(previous));
        setenv("ONDRAVA_UPDATE_URL", "", 1);
    }
}

// ---- Shutdown ----

// A plan build that takes its time and looks at its cancel flag only now and then, as a builder deep
// in a long computation does.
struct SlowPlan {
    // Atomic because the builder sets both flags on a worker thread while the test reads them on
    // its own.
    std::atomic<bool> running{false};
    std::atomic<bool> finished{false};

    // The plan builder keeps a pointer to this object, which must therefore outlive the
    // application that runs it; the test declares it first.
    GraphBuilders Builders() {
        GraphBuilders builders = GraphBuilders::Standard();
        builders.plan = [this](GraphBuild& build) {
            running = true;
            // 300 steps of at least 1 ms, with the cancel flag looked at only from step 150 on.
            // Even a build cancelled at once takes at least 151 ms and has put out 151 lines; one
            // left alone takes 300 ms or more.
            for (int i = 0; i < 300; ++i) {
                build.out.AddLine(0, 1, 0, 0, 1, 0, 0, i, 0);
                std::this_thread::sleep_for(1ms);
                if (i >= 150 && build.Cancelled()) break;
            }
            // Reached after a cancel as well as after a full run, so it tells that the builder has
            // come to its end, not that the plan is complete.
            finished = true;
            return 0;
        };
        return builders;
    }
};

TEST_F(AppTest, ExitDuringASlowBuildWaitsForTheWorkersThenEmptiesTheLists) {
    SlowPlan plan;
    COndravaPcApp app(plan.Builders());
    ASSERT_TRUE(Start(app));
    ASSERT_TRUE(QTest::qWaitFor([&plan] { return plan.running.load(); }, 5000));
    // Makes sure that the exit below falls into the middle of the build; otherwise the test would
    // prove nothing about waiting.
    ASSERT_FALSE(plan.finished);

    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_TRUE(plan.finished); // joined, not left running
    EXPECT_EQ(app.Generator().PlanList().EntityCount(), 0);
    EXPECT_EQ(app.Generator().DetailList().EntityCount(), 0);
    // Whatever the build still queued is dropped: the lists stay empty.
    QCoreApplication::processEvents();
    EXPECT_EQ(app.Generator().PlanList().EntityCount(), 0);
    EXPECT_EQ(app.ExitInstance(), 0); // a second exit finds nothing to do
}

TEST_F(AppTest, ExitEndsTheCloudCallsThenClosesTheSessionStillHeld) {
    FakeCloudServer cloud;
    OpenCloudCalls(cloud.ClientConfig());
    cloud.AddToken("TA");
    LoginOutput login;
    login.userAccount = "acc";
    login.accessToken = "TA";
    setLoginSession(login);
    // Only the data types endpoint stalls, so the logout sent during the exit still gets its
    // answer.
    EndpointScript stall;
    stall.stall = true;
    cloud.Script(CloudEndpoint::dataTypes, stall);

    COndravaPcApp app;
    ASSERT_TRUE(Start(app));
    RecordingReceiver waiting;
    CloudThreadArgs args;
    args.receiver = waiting.Receiver();
    ASSERT_TRUE(StartCloudThread(DataTypesThreadProc, std::move(args)));
    // The request must have reached the server before the exit, or there would be no waiting call
    // to end.
    ASSERT_TRUE(cloud.WaitForRequests(1, 10s));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s); // the stalled answer is not waited for
    // The interrupted call still reports to its receiver, exactly once and with the message for no
    // answer.
    ASSERT_EQ(waiting.Results().size(), 1u);
    EXPECT_EQ(waiting.Results()[0].Text(), NoAnswerMessage());
    // The stalled request comes first and the logout second: the session is closed on the server,
    // and the local login is emptied as well.
    ASSERT_EQ(cloud.Requests().size(), 2u);
    EXPECT_EQ(cloud.Requests()[1].endpoint, CloudEndpoint::logout);
    EXPECT_EQ(currentLogin().userAccount, "");
    // After the exit no new cloud call can be started.
    EXPECT_FALSE(StartCloudThread(DataTypesThreadProc, CloudThreadArgs()));
    // The client is shared by the whole process, so it is taken off the fake server, which ends
    // with this test.
    TheCloudClient().reconfigure(BuiltInCloudConfig());
}

// ---- File-type association ----

TEST_F(AppTest, AssociationFilesAreWrittenOnlyWhenTheyChange) {
    const QString home = Q(folder.Path() / "xdg");
    const QString mimeFile = home + "/mime/packages/rod_auto_file.xml";
    const QString entryFile = home + "/applications/rod_auto_file.desktop";
    // A file that cannot be opened reads as empty text, so a missing file fails the content checks
    // below.
    auto read = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const QString updateMime = "update-mime-database";
    const QString updateApps = "update-desktop-database";
    struct Case {
        const char* name;
        QString program;
        QString icon;
        // The line as it stands in the file. For a$b\c%d, quoting gives a\$b\\c%%d and the file's
        // own escaping then a\\$b\\\\c%%d.
        QString execLine;
        QString iconLine; // empty: no Icon line
        std::vector<QString> cachesRebuilt;
    };
    // The order matters: each case works on the files the one before it left. The program path and
    // the icon appear only in the desktop entry, so a change to either rebuilds the application
    // cache and leaves the MIME cache alone.
    const Case cases[] = {
        {"first time, with an icon", "/opt/Ondrava Pc/OndravaPc", "/opt/Ondrava Pc/data.ico",
         "Exec=\"/opt/Ondrava Pc/OndravaPc\" %f", "Icon=/opt/Ondrava Pc/data.ico", {updateMime, updateApps}},
        {"unchanged", "/opt/Ondrava Pc/OndravaPc", "/opt/Ondrava Pc/data.ico",
         "Exec=\"/opt/Ondrava Pc/OndravaPc\" %f", "Icon=/opt/Ondrava Pc/data.ico", {}},
        {"the icon went", "/opt/Ondrava Pc/OndravaPc", "", "Exec=\"/opt/Ondrava Pc/OndravaPc\" %f", "", {updateApps}},
        // Inside the quotes '$' and '\' are escaped, '%' doubled; then the file's own escaping doubles
        // every backslash.
        {"characters the Exec rules reserve", "/opt/a$b\\c%d/Ondrava", "",
         "Exec=\"/opt/a\\\\$b\\\\\\\\c%%d/Ondrava\" %f", "", {updateApps}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record grows over the test, so it is emptied to hold just this case's requests.
        shellRequests.clear();
        COndravaPcApp::RegisterFileType(c.program, ".rod", c.icon, "Ondrava项目数据文件");

        const QString mime = read(mimeFile);
        EXPECT_TRUE(mime.contains("<mime-type type=\"application/x-rod_auto_file\">"));
        EXPECT_TRUE(mime.contains("<glob pattern=\"*.rod\"/>"));
        EXPECT_TRUE(mime.contains("<comment>Ondrava项目数据文件</comment>"));
        // Split into lines so that the checks below compare whole lines; a longer line that merely
        // contains the expected text does not pass.
        const QStringList entry = read(entryFile).split('\n');
        EXPECT_TRUE(entry.contains(c.execLine)) << read(entryFile).toStdString();
        EXPECT_TRUE(entry.contains("MimeType=application/x-rod_auto_file;"));
        // Looks for any Icon line, so an old one left behind or one without a value is noticed
        // too.
        const bool hasIcon = std::any_of(entry.begin(), entry.end(), [](const QString& l) { return l.startsWith("Icon="); });
        EXPECT_EQ(hasIcon, !c.iconLine.isEmpty());
        if (!c.iconLine.isEmpty()) {
            EXPECT_TRUE(entry.contains(c.iconLine));
        }

        std::vector<QString> rebuilt;
        for (const ShellRequest& request : shellRequests) {
            EXPECT_EQ(request.kind, ShellRequest::StartProgram);
            rebuilt.push_back(request.target);
        }
        // Compares the order too: the MIME cache comes before the application cache.
        EXPECT_EQ(rebuilt, c.cachesRebuilt);
    }
    // The caches are rebuilt for the folders the files are in.
    shellRequests.clear();
    // Another program path changes the desktop entry only, hence a single request, whose argument
    // is the folder of that entry.
    COndravaPcApp::RegisterFileType("/usr/bin/OndravaPc", ".rod", "", "Ondrava项目数据文件");
    ASSERT_EQ(shellRequests.size(), 1u);
    EXPECT_EQ(shellRequests[0].arguments, QStringList{home + "/applications"});
}

TEST_F(AppTest, AssociationFailuresStaySilent) {
    // The data folder is a file: nothing can be written below it.
    const std::string blocked = folder.WriteFile("blocked", "x");
    setenv("XDG_DATA_HOME", blocked.c_str(), 1);
    COndravaPcApp::RegisterFileType("/usr/bin/OndravaPc", ".rod", "", "Ondrava项目数据文件");
    // No cache is rebuilt when no file could be written.
    EXPECT_TRUE(shellRequests.empty());
    EXPECT_TRUE(messages.Texts().empty());
}

} // namespace
