// Stavlin's dialog against a loopback server: the check on start-up (no update in every way it can
// fail), the installer only after a newer version was announced, progress, Cancel in each phase, the
// happy path with its starts, and the program folder recorded whole.

#include "platform/docview/shell_start.h"
#include "platform/sync_event.h"
#include "platform/ui/my_pro_ctrl.h"
#include "platform/ui/settings.h"
#include "tests/support/atomic_file_calls.h"
#include "tests/support/loopback_server.h"
#include "tests/support/message_recorder.h"
#include "tests/support/processes.h"
#include "tests/support/temp_folder.h"
#include "tests/updater/cut_short_install.h"
#include "tests/updater/test_zip.h"
#include "update/download_request.h"
#include "update/ui/query_update_info.h"
#include "update/update_query.h"
#include "updater/install_update.h"
#include "updater/ui/stavlin_dlg.h"

#include <openssl/evp.h>

#include <QCoreApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

namespace {

using namespace ondrava;
using ondrava::test::LoopbackServer;
using ondrava::test::MessageRecorder;
using ondrava::test::TempFolder;
using Clock = std::chrono::steady_clock;

// Computed with OpenSSL and not with the updater's own digest code, so a mistake there cannot
// cancel itself out. MD5 fills 16 of the buffer's bytes, which gives 32 upper-case digits, the
// high half of each byte first: 0xD4 becomes "D4".
std::string Md5Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
    static const char kHex[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned i = 0; i < size; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

// A missing file reads as the empty string, which differs from every text expected below.
std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// stat follows links. If it fails the zeroed struct gives mode 0, so a missing program fails the
// check for execute bits.
unsigned ModeOf(const std::filesystem::path& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// The desktop's starts, recorded instead of made.
class ShellRecorder {
public:
    // The handler holds `this`, so the recorder has to stay where it is until its destructor puts
    // the previous handler back.
    ShellRecorder() {
        previous_ = InstallShellHandler([this](const ShellRequest& request) {
            requests.push_back(request);
            // Answers as if the start had been made, though nothing is opened or run.
            return true;
        });
    }
    ~ShellRecorder() { InstallShellHandler(previous_); }
    std::vector<ShellRequest> requests;

private:
    ShellHandler previous_;
};

// Gives each test its own data folder, certificate and program folder, and puts the environment
// back afterwards. The members are built before the constructor's body runs, so the certificate
// file exists when its path goes into SSL_CERT_FILE. The recorders for messages and starts are
// members too and are in place before a test makes its dialog.
class StavlinDialog : public ::testing::Test {
protected:
    StavlinDialog() {
        ::setenv("ONDRAVA_DATA_DIR", (folder.Path() / "data").c_str(), 1);
        // Copied into a string before setenv replaces the variable, since the pointer from getenv
        // may not outlive that. The empty string stands for "was not set" and makes the destructor
        // unset the variable.
        savedCertificates = std::getenv("SSL_CERT_FILE") ? std::getenv("SSL_CERT_FILE") : "";
        ::setenv("SSL_CERT_FILE", certificate.certificateFile.c_str(), 1);
        // The installed version. An answer of 230 means nothing new, 231 means an update.
        OpenSettings()->setValue("OndravaVersion", "230");
        std::filesystem::create_directories(program);
        // The old contents that tests look for when nothing may have been installed.
        std::ofstream(program / "OndravaPc") << "old program";
        std::filesystem::permissions(program / "OndravaPc", std::filesystem::perms(0755));
        std::ofstream(program / "readme.txt") << "old readme";
    }
    ~StavlinDialog() override {
        ::unsetenv("ONDRAVA_UPDATE_URL");
        ::unsetenv("ONDRAVA_DATA_DIR");
        if (savedCertificates.empty()) ::unsetenv("SSL_CERT_FILE");
        else ::setenv("SSL_CERT_FILE", savedCertificates.c_str(), 1);
    }

    // The information file of version 231 for a package of `packageBytes` named `file`.
    static std::string InfoFile(const std::string& baseUrl, const std::string& file, const std::string& packageBytes,
                                const std::string& dest = "") {
        // Each field has the form [NAME]:=value} and they follow one another without line breaks.
        // `baseUrl` must end in a slash, as "pkg/" is appended directly. Digest and length are
        // taken from `packageBytes`, so a test makes a package look damaged by serving other bytes
        // than it passed here. `dest` is added as it is and may hold several complete fields or
        // none.
        return "[ONDRAVA_FLAG]:=231}[ONDRAVA_INFO]:=new}[ONDRAVA_URL]:=" + baseUrl + "pkg/}[ONDRAVA_FILE]:=" +
               file + "}[ONDRAVA_MD5]:=" + Md5Hex(packageBytes) + "}[ONDRAVA_LENGTH]:=" +
               std::to_string(packageBytes.size()) + "}" + dest;
    }

    // The real installer, on the test's program folder in place of the one the check recorded (the
    // test program's own).
    CStavlinDlg::Installer InstallerHere() {
        // Works on a copy, as the folders come in const, and replaces the program folder alone;
        // the work folder stays the one the dialog chose. Without the swap the installer would
        // work on the folder the tests run from. The lambda holds the fixture, which outlives the
        // dialogs made in the test bodies.
        return [this](const InstallFolders& folders, const InstallReports& reports, InstallCancel& cancel) {
            ++installs;
            InstallFolders here = folders;
            here.programFolder = program;
            return InstallUpdate(here, reports, cancel);
        };
    }

    // Shows the dialog and waits until it closed by itself.
    static bool RunUntilClosed(CStavlinDlg& dialog, std::chrono::seconds limit = std::chrono::seconds(15)) {
        // qWaitFor keeps the event loop running, without which timers and reports from the
        // installer would not reach the dialog. Returns false if the dialog is still open at the
        // limit.
        dialog.show();
        return QTest::qWaitFor([&] { return !dialog.isVisible(); }, static_cast<int>(limit.count() * 1000));
    }

    std::filesystem::path WorkFolder() const { return folder.Path() / "data" / "update"; }
    // The recorded folder ends in a slash, so the name can follow directly. It is the folder the
    // check stored, not `program`.
    QString RecordedProgramStart() const {
        return OpenSettings()->value("OndravaDir").toString() + QStringLiteral("OndravaPc");
    }

    // Declared first because the certificate and the program path are initialised from it; for the
    // same reason it is destroyed after them.
    TempFolder folder;
    test::TestCertificate certificate = test::MakeLoopbackCertificate(folder.Path(), "tls");
    std::filesystem::path program = folder.Path() / "program";
    std::string savedCertificates;
    MessageRecorder messages;
    ShellRecorder shell;
    // Atomic because the installer runs on another thread than the dialog and the tests.
    std::atomic<int> installs{0};
};

// A check without an update to install ends in a message and the dialog closing, with no installer,
// no file left and nothing started: "最新版本, 无须更新." only when the server said so, "不能连接网络."
// when it could not be asked. OndravaPc's check answers the same.
TEST_F(StavlinDialog, NoUpdateClosesWithoutInstalling) {
    LoopbackServer server(&certificate);
    // Set by the test, read by the server's handler on another thread.
    std::atomic<bool> slow{false};
    server.Server().Get("/myweb/update_pc.txt", [&](const httplib::Request&, httplib::Response& response) {
        // Holds the answer until Release() or for 4 seconds, well past the check's one second.
        if (slow) server.WaitReleased(std::chrono::milliseconds(4000));
        // The late answer announces version 231. If the check did wait for it, an installation
        // would follow and the row would fail, not pass by chance.
        response.set_content(slow ? InfoFile("https://127.0.0.1/", "a.zip", "x") : "[ONDRAVA_FLAG]:=230}[ONDRAVA_INFO]:=same}",
                             "text/plain");
    });
    server.Start();
    struct Case {
        const char* name;
        std::string base;
        bool slow;
        UpdateAnswer answer;
        const char* message;
        unsigned type;
    };
    // One row alone has an answer from the server, and it alone has the information icon. In the
    // others the address is empty, the address is refused, the path has no handler and gives 404,
    // or the answer comes too late.
    const Case cases[] = {
        {"same version", server.BaseUrl(), false, UpdateAnswer::kNoNewer, "最新版本, 无须更新.", MB_OK | MB_ICONINFORMATION},
        {"no server address", "", false, UpdateAnswer::kNotAsked, "不能连接网络.", MB_OK},
        {"plain http to another host", "http://192.0.2.1:9/", false, UpdateAnswer::kNotAsked, "不能连接网络.", MB_OK},
        {"not found", server.BaseUrl() + "missing/", false, UpdateAnswer::kNotAsked, "不能连接网络.", MB_OK},
        {"newer version answered after 4000 ms", server.BaseUrl(), true, UpdateAnswer::kNotAsked, "不能连接网络.", MB_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::setenv("ONDRAVA_UPDATE_URL", c.base.c_str(), 1);
        slow = c.slow;
        // The same address is asked twice in each row, first by this call and then by the dialog
        // when it is shown.
        EXPECT_EQ(QueryUpdateRecord().answer, c.answer); // OndravaPc's check

        // The recorder collects over all rows, so each row counts from where the last one stopped.
        int before = static_cast<int>(messages.Messages().size());
        CStavlinDlg dialog(nullptr, InstallerHere());
        auto start = Clock::now();
        ASSERT_TRUE(RunUntilClosed(dialog));
        // The check waits one second; a loaded machine may add to it, but not the answer's four.
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(3000));
        auto shown = messages.Messages();
        // Stops here if no message came, since back() needs one.
        ASSERT_EQ(static_cast<int>(shown.size()), before + 1);
        EXPECT_EQ(shown.back().text, c.message);
        EXPECT_EQ(shown.back().type, c.type);
        EXPECT_EQ(installs.load(), 0);
        EXPECT_FALSE(std::filesystem::exists(WorkFolder() / "update_pc.txt"));
        EXPECT_TRUE(shell.requests.empty());
    }
    // Lets a held answer go before the downloads are stopped. The file is then looked for once
    // more, because the late answer of the last row must not leave one behind either.
    server.Release();
    StopUpdateDownloads();
    EXPECT_FALSE(std::filesystem::exists(WorkFolder() / "update_pc.txt"));
    EXPECT_EQ(FileBytes(program / "OndravaPc"), "old program");
}

// The happy path: the package fetched with its progress, the files installed with their modes, the
// work folder left clean, one start of OndravaPc, and the dialog closed.
TEST_F(StavlinDialog, InstallsTheAnnouncedVersionAndStartsTheProgram) {
    // The program's entry carries execute bits and the readme's does not; both contents differ
    // from the old files, so a file that was not replaced shows.
    const std::string package = test::TestZipBytes({
        test::ZipFile("OndravaPc", std::string(30000, 'n'), 0100755),
        test::ZipFile("readme.txt", "new readme"),
    });
    LoopbackServer server(&certificate);
    // The first destination has nothing after its comma, the second repeats the name. Both files
    // are expected in the program folder under the names they have in the archive.
    std::string info = InfoFile(server.BaseUrl(), "update231.zip", package,
                                "[ONDRAVA_DEST]:=OndravaPc,}[ONDRAVA_DEST]:=readme.txt,readme.txt}");
    server.Server().Get("/myweb/update_pc.txt", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(info, "text/plain");
    });
    server.Server().Get("/pkg/update231.zip", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(package, "application/zip");
    });
    server.Start();
    ::setenv("ONDRAVA_UPDATE_URL", server.BaseUrl().c_str(), 1);

    CStavlinDlg dialog(nullptr, InstallerHere());
    ASSERT_TRUE(RunUntilClosed(dialog));
    EXPECT_EQ(installs.load(), 1);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Ondrava电脑端更新成功。"});
    EXPECT_EQ(FileBytes(program / "OndravaPc"), std::string(30000, 'n'));
    // All three execute bits are required. A mode of 0700 would leave 0100 here and fail.
    EXPECT_EQ(ModeOf(program / "OndravaPc") & 0111, 0111u);
    EXPECT_EQ(FileBytes(program / "readme.txt"), "new readme");
    // is_empty throws for a missing path, so the work folder itself has to remain, with nothing in
    // it.
    EXPECT_TRUE(std::filesystem::is_empty(WorkFolder()));
    // At the end both halves of the byte line are the package's size as downloaded, not the size
    // of the unpacked files.
    const QString size = QString::number(package.size());
    EXPECT_EQ(dialog.FileLine()->text(), "1/1 update231.zip");
    EXPECT_EQ(dialog.ByteLine()->text(), size + "/" + size);
    EXPECT_EQ(dialog.Progress()->value(), 100);
    ASSERT_EQ(shell.requests.size(), 1u);
    EXPECT_EQ(shell.requests[0].kind, ShellRequest::StartProgram);
    // InstallerHere swaps the folder for the installer alone, so the dialog still starts the
    // program from the recorded folder and not from `program`.
    EXPECT_EQ(shell.requests[0].target, RecordedProgramStart());
    EXPECT_TRUE(shell.requests[0].arguments.isEmpty());
}

// The bar and the byte line as reports arrive: no percentage without a total, 64-bit sizes.
TEST_F(StavlinDialog, ProgressShowsBytesAndPercent) {
    // Never shown: the reports are handed to it directly, so no server or installer is needed.
    CStavlinDlg dialog;
    dialog.Progress()->setRange(0, 100);
    struct Step {
        const char* name;
        int code;
        std::int64_t value;
        const char* byteLine;
        int bar;
    };
    // The rows build on one another, as the dialog remembers the last total. A new total changes
    // nothing on screen until the next progress report: after 51200 is announced the line still
    // reads "20480/0", and the next report makes it "20480/51200" with 20480 * 100 / 51200 = 40.
    // The end shows the total on both sides whatever value comes with it. With total 0 there is no
    // percentage, so the bar keeps its 100.
    const Step steps[] = {
        {"unknown total", kUpdateProgress, 20480, "20480/0", 0},
        {"total 51,200", kUpdateTotalLength, 51200, "20480/0", 0},
        {"20,480 of it", kUpdateProgress, 20480, "20480/51200", 40},
        {"end", kUpdateComplete, 0, "51200/51200", 100},
        {"total 30,000,000", kUpdateTotalLength, 30000000, "51200/51200", 100},
        {"half", kUpdateProgress, 15000000, "15000000/30000000", 50},
        {"all", kUpdateProgress, 30000000, "30000000/30000000", 100},
        {"total 0 again", kUpdateTotalLength, 0, "30000000/30000000", 100},
        {"bar stays", kUpdateProgress, 10, "10/0", 100},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        dialog.OnUpdateStatus(step.code, step.value);
        EXPECT_EQ(dialog.ByteLine()->text(), step.byteLine);
        EXPECT_EQ(dialog.Progress()->value(), step.bar);
    }
    // The name has to be set before the report, which puts it after the "1/1".
    dialog.m_strFileName = "update231.zip";
    dialog.OnUpdateStatus(kUpdateFileIndex, 1);
    EXPECT_EQ(dialog.FileLine()->text(), "1/1 update231.zip");
}

// Cancel during the download: nothing installed, the dialog closes once the installer ended.
TEST_F(StavlinDialog, CancelDuringTheDownloadInstallsNothing) {
    LoopbackServer server(&certificate);
    // Announces 100000 bytes, of which the handler below sends 25000.
    std::string info = InfoFile(server.BaseUrl(), "update231.zip", std::string(100000, 'p'),
                                "[ONDRAVA_DEST]:=OndravaPc,}");
    server.Server().Get("/myweb/update_pc.txt", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(info, "text/plain");
    });
    server.Server().Get("/pkg/update231.zip", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(100000, "application/zip",
                                      [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                          // The second call comes with offset 25000. It holds the
                                          // connection open without data, so the download is still
                                          // running when Cancel is pressed, and returning false
                                          // then ends the response.
                                          if (offset > 0) {
                                              server.WaitReleased(std::chrono::seconds(20));
                                              return false;
                                          }
                                          // Enough for one block of 20480 bytes but not for a
                                          // second (4520 are left), so the byte line stops at
                                          // "20480/".
                                          std::string part(25000, 'p');
                                          sink.write(part.data(), part.size());
                                          return true;
                                      });
    });
    server.Start();
    ::setenv("ONDRAVA_UPDATE_URL", server.BaseUrl().c_str(), 1);

    CStavlinDlg dialog(nullptr, InstallerHere());
    dialog.show();
    // Cancel has to come after the first block, or the test would not show a download being broken
    // off.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.ByteLine()->text().startsWith("20480/"); }, 10000));
    EXPECT_TRUE(dialog.CancelButton()->isEnabled());
    dialog.CancelButton()->click();
    EXPECT_TRUE(dialog.isVisible()); // until the installer's end arrives
    // Five seconds are less than the 20 for which the server holds the connection, so Cancel must
    // break off a download that is waiting for data.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 5000));
    EXPECT_FALSE(dialog.InstallerRunning());
    // Frees the held handler, after the dialog has closed without its help.
    server.Release();
    // The user's own Cancel is no failure: it brings no message, and the old program is not
    // started either.
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_TRUE(shell.requests.empty());
    EXPECT_EQ(FileBytes(program / "OndravaPc"), "old program");
    EXPECT_FALSE(std::filesystem::exists(WorkFolder() / "update231.zip"));
}

// From the download's end until the installer's, Cancel (the button, Escape, the close button) does
// nothing; after a package found damaged the dialog stays until Cancel, which then closes it.
TEST_F(StavlinDialog, CancelWaitsOutTheInstallAndClosesAfterAFailure) {
    LoopbackServer server(&certificate);
    std::string info = InfoFile(server.BaseUrl(), "update231.zip", "x");
    server.Server().Get("/myweb/update_pc.txt", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(info, "text/plain");
    });
    server.Start();
    ::setenv("ONDRAVA_UPDATE_URL", server.BaseUrl().c_str(), 1);

    // `installing` tells the test that the installer has got past its download; `release` keeps it
    // there until the test has tried to cancel.
    ManualResetEvent installing;
    ManualResetEvent release;
    std::atomic<bool> sawCancel{false};
    // Stands in for the installer and fetches nothing, so the package needs no handler yet. It
    // reports the download's end, waits, notes whether a Cancel reached it and then reports
    // success.
    CStavlinDlg dialog(nullptr, [&](const InstallFolders&, const InstallReports& reports, InstallCancel& cancel) {
        reports.status(kUpdateComplete, 0);
        installing.Set();
        release.Wait();
        sawCancel = cancel.IsCancelled();
        reports.status(kUpdateInstalled, 0);
        return true;
    });
    dialog.show();
    // Polled and not waited for, because a blocking wait would stop the event loop the dialog
    // needs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return installing.IsSet(); }, 10000));
    // A wait of its own: `installing` says that the report was sent, not that the dialog has
    // handled it and switched the button off.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.CancelButton()->isEnabled(); }, 5000));
    // The disabled button ignores the click; reject() is the way Escape and the close button take,
    // and the dialog itself has to turn it down.
    dialog.CancelButton()->click();
    dialog.reject();
    // Time for events already queued, so that a late close would show.
    QTest::qWait(50);
    EXPECT_TRUE(dialog.isVisible());
    release.Set();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 5000));
    // Neither attempt was passed on to the installer, which could have stopped halfway through its
    // files.
    EXPECT_FALSE(sawCancel.load());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Ondrava电脑端更新成功。"});
    ASSERT_EQ(shell.requests.size(), 1u);

    // A package whose digest does not match: "升级文件已损坏.", and the dialog waits for Cancel.
    server.Server().Get("/pkg/update231.zip", [](const httplib::Request&, httplib::Response& response) {
        // "y" is as long as the announced "x", so the length agrees and the digest alone shows the
        // difference.
        response.set_content("y", "application/zip");
    });
    CStavlinDlg damaged(nullptr, InstallerHere());
    damaged.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return installs.load() == 1 && !damaged.InstallerRunning(); }, 10000));
    QTest::qWait(50);
    EXPECT_TRUE(damaged.isVisible());
    EXPECT_EQ(messages.Texts().back(), kDamagedPackageText);
    EXPECT_TRUE(damaged.CancelButton()->isEnabled());
    // No installer is running any more, so the dialog closes within the click and no wait is
    // needed.
    damaged.CancelButton()->click();
    EXPECT_FALSE(damaged.isVisible());
    // Still the one start from the first half: a damaged package starts nothing.
    EXPECT_EQ(shell.requests.size(), 1u);
    EXPECT_EQ(FileBytes(program / "OndravaPc"), "old program");
}

// An installation the user cannot write: (1, 2) names and opens the download site, starts the old
// program and closes; no package is requested.
TEST_F(StavlinDialog, AReadOnlyInstallationSendsTheUserToTheSite) {
    LoopbackServer server(&certificate);
    std::string info = InfoFile(server.BaseUrl(), "update231.zip", "x");
    // Counted on the server's side, as a package fetched and thrown away would leave no other
    // trace.
    std::atomic<int> packageRequests{0};
    server.Server().Get("/myweb/update_pc.txt", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(info, "text/plain");
    });
    server.Server().Get("/pkg/update231.zip", [&](const httplib::Request&, httplib::Response& response) {
        ++packageRequests;
        response.set_content("x", "application/zip");
    });
    server.Start();
    ::setenv("ONDRAVA_UPDATE_URL", server.BaseUrl().c_str(), 1);
    // Without write permission on the folder no file in it can be created, renamed or replaced,
    // whatever the files' own modes are.
    std::filesystem::permissions(program, std::filesystem::perms(0555));
    // Root may write in spite of the mode, and then the case cannot be set up. The mode is put
    // back before skipping.
    if (::access(program.c_str(), W_OK) == 0) {
        std::filesystem::permissions(program, std::filesystem::perms(0755));
        GTEST_SKIP() << "the folder stays writable (running as root)";
    }

    CStavlinDlg dialog(nullptr, InstallerHere());
    ASSERT_TRUE(RunUntilClosed(dialog));
    // Put back before the expectations, so that the temporary folder can be emptied at the end
    // even if one fails.
    std::filesystem::permissions(program, std::filesystem::perms(0755));
    EXPECT_EQ(packageRequests.load(), 0);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"不能建立本地文件.\n请到https://ondrava.example/ 下载完整安装包."});
    // The order matters: the site is opened first, then the old program is started.
    ASSERT_EQ(shell.requests.size(), 2u);
    EXPECT_EQ(shell.requests[0].kind, ShellRequest::OpenUrl);
    EXPECT_EQ(shell.requests[0].target, "https://ondrava.example/");
    EXPECT_EQ(shell.requests[1].kind, ShellRequest::StartProgram);
    EXPECT_EQ(shell.requests[1].target, RecordedProgramStart());
}

// An install killed between its renames is undone when Stavlin starts again, before its check.
TEST_F(StavlinDialog, StartRecoversAnInstallCutShort) {
    // Set by hand because recovery runs before the check and has to find the test's folder already
    // recorded, with its closing slash.
    OpenSettings()->setValue("OndravaDir", QString::fromStdString(program.string() + "/"));
    // Each group gives a file's name, its old text and its new text; both files must come back
    // with the old one.
    test::LeaveCutShortInstall(program, WorkFolder(), test::EndedProcessId(), {"OndravaPc", "old program", "new program"},
                               {"readme.txt", "old readme", "new readme"});
    ::setenv("ONDRAVA_UPDATE_URL", "", 1);
    // With the empty address set above, the check finds no update, so the files can be restored by
    // the recovery alone.
    CStavlinDlg dialog(nullptr, InstallerHere());
    ASSERT_TRUE(RunUntilClosed(dialog));
    EXPECT_EQ(FileBytes(program / "OndravaPc"), "old program");
    EXPECT_EQ(FileBytes(program / "readme.txt"), "old readme");
    // The two files and nothing else: no half-renamed copies in the program folder, and below none
    // in the work folder.
    EXPECT_EQ(test::EntriesIn(program), 2);
    EXPECT_EQ(test::EntriesIn(WorkFolder()), 0);
}

// Run by the next test as a program of its own, from a folder with a long name.
TEST(StavlinCheckChild, DISABLED_RecordsItsOwnFolder) {
    ::setenv("ONDRAVA_UPDATE_URL", "", 1);
    // The check cannot ask anyone, yet it still records the folder of the running program, which
    // the parent test reads afterwards.
    EXPECT_EQ(QueryUpdateRecord("update_pc.txt").answer, UpdateAnswer::kNotAsked);
}

// The updater's folder is stored as "OndravaDir" whole, however long it is.
TEST(StavlinCheck, StoresAProgramFolderOf200CharactersWhole) {
    TempFolder folder;
    std::string base = folder.Path().string() + "/";
    // Fills up to exactly 200 characters: a base of 30 gets 170 times "d". The name stays below
    // the 255 bytes Linux file systems commonly allow for one component.
    std::filesystem::path longFolder = base + std::string(200 - base.size(), 'd');
    ASSERT_EQ(longFolder.string().size(), 200u);
    std::filesystem::create_directories(longFolder);
    // The test program copies itself, so the child's own folder is the long one and the child
    // already contains the test it has to run.
    std::filesystem::copy_file("/proc/self/exe", longFolder / "Stavlin");
    std::filesystem::permissions(longFolder / "Stavlin", std::filesystem::perms(0755));
    // Removes what earlier tests stored, so that a value found at the end was written by the
    // child.
    OpenSettings()->remove("OndravaDir");

    QProcess child;
    // The child's test is marked DISABLED_ to stay out of ordinary runs, so it needs the first
    // flag as well as the filter.
    child.start(QString::fromStdString((longFolder / "Stavlin").string()),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=StavlinCheckChild.DISABLED_RecordsItsOwnFolder"});
    ASSERT_TRUE(child.waitForFinished(60000));
    // Zero means that the child's expectation held; otherwise its output is shown with the
    // failure.
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    // Parent and child have the same environment and so the same settings. The stored value is 201
    // characters long, the folder's 200 and the slash.
    EXPECT_EQ(OpenSettings()->value("OndravaDir").toString().toStdString(), longFolder.string() + "/");
}

} // namespace
