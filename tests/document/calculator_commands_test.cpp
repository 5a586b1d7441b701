// The calculator menu: installing the add-in, sending the design file, optimising the storage memory,
// opening the drive and the file manager, against a simulated calculator on the packet link and a
// simulated calculator drive; and the menu itself, every command run through the router.
//
// The transfer dialog is run by a script that presses Start and waits until the dialog ends. The
// add-in files are dummy bytes in a program folder of the test's own.

#include "app/main_frame.h"
#include "calclink/calc_link.h"
#include "calclink/calc_packet.h"
#include "document/command_ids.h"
#include "document/ondrava_pc_doc.h"
#include "files/project_file.h"
#include "model/route.h"
#include "platform/docview/command_router.h"
#include "platform/text_codec.h"
#include "tests/app/shell_fixture.h"
#include "tests/calclink/sim_calculator.h"
#include "tests/calclink/simulated_drives.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;
using Family = COndravaPcDoc::CalculatorFamily;

// The two contents differ, so a byte comparison also shows which of the two files was copied.
const std::string kG1a = "g1a add-in bytes";
const std::string kG3a = "g3a add-in bytes, colour";
const char kNoLink[] = "不能与计算器连接。\n请断开再重新连接计算器。";
// The space at the end belongs to the expected text, because the recorded messages are compared in
// full.
const char kDone[] = "传输文件成功. ";

// One element for each char and no terminator, so the result compares directly with what the
// simulated calculator holds.
CalcBytes BytesOf(const std::string& text) {
    return CalcBytes(text.begin(), text.end());
}

// What the scripted dialog runner saw of one dialog.
struct RunDialog {
    // Taken from the dialog's meta object; the menu test tells the transfer dialog from the file
    // manager by it, since both go through the same runner.
    QString className;
    QString title;
    // Starts at 0, which is also QDialog::Rejected, and is overwritten once the dialog has ended.
    int result = 0;
};

// Presses the transfer dialog's Start and waits until the dialog ends; any other dialog is closed.
// Records what it saw in `runs`.
int PressStart(QDialog& dialog, std::vector<RunDialog>& runs) {
    // Class name and title are read before anything is pressed, so they describe the dialog as it
    // opened.
    RunDialog run{QString::fromLatin1(dialog.metaObject()->className()), dialog.windowTitle()};
    bool ended = false;
    // Connected before the click, because a transfer may finish inside click() itself. The flag
    // keeps that signal, and the wait below then returns at once instead of running its 5000 ms.
    const auto connection = QObject::connect(&dialog, &QDialog::finished, [&ended] { ended = true; });
    QAbstractButton* start = nullptr;
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        if (button->text() == QStringLiteral("开始")) start = button;
    // A dialog without the button, such as the file manager, still gets its entry in `runs`, with
    // the result of the rejection.
    if (start == nullptr) {
        dialog.reject();
    } else {
        start->click();
        // A dialog left open (an empty file, a failed transfer) is cancelled after a while.
        if (!QTest::qWaitFor([&ended] { return ended; }, 5000)) dialog.reject();
    }
    // The lambda refers to the local `ended`, while the dialog belongs to the caller and outlives
    // this function. A later finished signal would write to a variable that is gone.
    QObject::disconnect(connection);
    run.result = dialog.result();
    runs.push_back(run);
    // Goes back to the code that ran the dialog, in place of what a user's own closing of it would
    // have given.
    return run.result;
}

// The calculator's side: a simulated calculator on the packet link and a simulated drive mounted on
// a folder that has "ROAD"; the program folder with the two add-in files.
class CalculatorCommandsTest : public DocumentTestBase {
protected:
    CalculatorCommandsTest() : drives_(folder.Path()) {
        std::filesystem::create_directories(folder.Path() / "program");
        folder.WriteFile("program/ONDRAVA.g1a", kG1a);
        folder.WriteFile("program/ONDRAVA.g3a", kG3a);
        // The slash at the end is part of the value the tests put in m_strProgramDir.
        programDir = Q(folder.Path() / "program") + QLatin1Char('/');
        // The folder exists from the start, but the program can find it as a drive only after
        // PlugDrive. Tests can therefore look into it, or check that it stayed empty, at any time.
        mount = folder.Path() / "CASIO";
        std::filesystem::create_directories(mount / "ROAD");
        drives_.Install();
        // Every dialog the document opens goes through PressStart and is appended to `runs`. The
        // list is not emptied in between, so a test with several steps clears it or counts on.
        runDialog = [this](QDialog& dialog) { return PressStart(dialog, runs); };
    }

    // The calculator drive shows up (a CG50 answers "ColorGraph", a 9860GIII "Calculator").
    void PlugDrive(const char* product = "ColorGraph") {
        // The number "8:16" ties the device to its mount: the same text is passed to Mount below.
        FakeBlockDevice drive{"sdb", "8:16"};
        // Vendor and model carry padding and a line end, so the drive is recognised only if the
        // program copes with both. The menu test gives the vendor without the padding spaces.
        drive.vendor = "CASIO   \n";
        drive.model = std::string(product) + "\n";
        drives_.Add(drive);
        drives_.Mount("8:16", mount.string());
    }

    // A saved project at `name` in the test's folder, open in `doc`, not modified.
    std::filesystem::path SavedProject(const char* name) {
        // The name is UTF-8, as one test passes Chinese characters; u8path converts it whatever
        // the locale.
        const std::filesystem::path path = folder.Path() / std::filesystem::u8path(name);
        WriteProject(path);
        EXPECT_TRUE(doc.OnOpenDocument(Q(path)));
        doc.SetPathName(Q(path), false);
        // With the flag cleared, a send that follows finds no unsaved change.
        doc.SetModifiedFlag(false);
        return path;
    }

    // Whether the program sent `packet`.
    bool Sent(const SimCalculator& calc, const CalcBytes& packet) const {
        // Matches a whole packet byte for byte, at any position among those received.
        const std::vector<CalcBytes> sent = calc.Received();
        return std::find(sent.begin(), sent.end(), packet) != sent.end();
    }

    // A missing file gives nullopt and an empty one gives an empty string. Comparing the result
    // with an expected text therefore fails for a missing file without a separate check.
    std::optional<std::string> DriveFile(const std::filesystem::path& relative) const {
        const std::filesystem::path path = mount / relative;
        if (!std::filesystem::exists(path)) return std::nullopt;
        return ReadFileBytes(path);
    }

    QString programDir;
    std::filesystem::path mount;
    std::vector<RunDialog> runs;
    COndravaPcDoc doc;

private:
    SimulatedDrives drives_;
};

// ---- Install ----

TEST_F(CalculatorCommandsTest, InstallOverThePacketLinkChecksTheModelAndReplacesTheAddIn) {
    // The packet is well formed and only its data is short, 100 characters instead of 174, so the
    // row tests the length check and not the packet parsing.
    const CalcBytes shortInfo = *MakeCalcPacket(0x06, "00", CalcBytes(100, '0'));
    // A row names only what differs from the defaults: a connected fx-9860 without the add-in,
    // where the dialog opens but nothing gets installed.
    const struct {
        const char* name;
        SimModel model = SimModel::k9860;
        bool present = true;
        // Three cases: nullopt leaves the calculator's own answer, an empty value means no answer
        // at all, and anything else is sent instead of the answer.
        std::optional<CalcBytes> deviceInfo = {}; // in place of the calculator's answer
        bool alreadyThere = false;
        std::vector<std::string> messages;
        // True also for the row without a calculator: there the dialog opens and the transfer
        // reports the missing link. The wrong model and the unreadable information are refused
        // before any dialog.
        bool dialog = true;
        bool installed = false;
    } rows[] = {
        {.name = "an fx-9860", .messages = {kDone}, .installed = true},
        {.name = "the add-in already there: replaced without a question", .alreadyThere = true,
         .messages = {kDone}, .installed = true},
        {.name = "an fx-9750GII", .model = SimModel::k9750GII,
         .messages = {"9750GII须升级为9860， 才能安装<Ondrava>"}, .dialog = false},
        {.name = "device information not 174 bytes long", .deviceInfo = shortInfo,
         .messages = {"不能读取计算器信息。"}, .dialog = false},
        {.name = "no device information at all", .deviceInfo = CalcBytes{},
         .messages = {"不能读取计算器信息。"}, .dialog = false},
        {.name = "no calculator: the transfer says so", .present = false, .messages = {kNoLink}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SimCalculator calc(row.model);
        calc.SetPresent(row.present);
        if (row.deviceInfo) {
            const SimAction action = row.deviceInfo->empty() ? SimAction::kSilence : SimAction::kReplace;
            calc.AddRule({SimStep::kDeviceInfo, 0, action, *row.deviceInfo});
        }
        // The empty folder name is the top level, where the add-in goes. The old content differs
        // from kG1a, so the check below can tell a replaced file from one left alone.
        if (row.alreadyThere) calc.PutFile("", "ONDRAVA.g1a", BytesOf("an older add-in"));
        ScopedCalcTransport use(calc);
        doc.m_strProgramDir = programDir;
        // The calculator and the recorder are new for each row, but `runs` belongs to the fixture
        // and would still hold the previous row's dialog.
        runs.clear();
        MessageRecorder recorder;

        doc.OnCalcInstall();

        // The whole list is compared, so an overwrite question would fail the row as an extra
        // message.
        EXPECT_EQ(recorder.Texts(), row.messages);
        ASSERT_EQ(runs.size(), row.dialog ? 1u : 0u);
        if (row.dialog) {
            EXPECT_EQ(runs[0].title, "安装<Ondrava>标准版");
        }
        if (row.installed) {
            EXPECT_EQ(calc.File("", "ONDRAVA.g1a"), BytesOf(kG1a));
        } else {
            // Holds because no row that fails puts a file on the calculator beforehand.
            EXPECT_TRUE(calc.Files().empty());
        }
        // Forced: an existing add-in is answered with ACK "01" at once.
        EXPECT_EQ(Sent(calc, CalcAckYesPacket()), row.alreadyThere);
        // Checked from both sides, the simulated port here and the program's own link state next,
        // after refusals as well as after transfers.
        EXPECT_FALSE(calc.IsOpen());
        EXPECT_FALSE(CalcIsOpen());
        EXPECT_TRUE(calc.Errors().empty());
    }
}

TEST_F(CalculatorCommandsTest, InstallOntoADriveCopiesTheFamilysAddInToTheTopForced) {
    const struct {
        const char* name;
        Family family;
        const char* file;
        // Refers to the constants at the top, which outlive the table.
        const std::string& bytes;
    } rows[] = {
        {"fx-9860GIII", Family::kDrive, "ONDRAVA.g1a", kG1a},
        {"fx-CG50", Family::kColourDrive, "ONDRAVA.g3a", kG3a},
    };
    SimCalculator calc;
    ScopedCalcTransport use(calc);
    doc.m_strProgramDir = programDir;
    {
        // Must come before PlugDrive, as the drive stays mounted for the rest of the test.
        SCOPED_TRACE("no drive: the transfer says so");
        MessageRecorder recorder;
        doc.OnDriveInstall(Family::kColourDrive);
        EXPECT_EQ(recorder.Texts(), std::vector<std::string>{kNoLink});
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].result, QDialog::Rejected);
    }
    // One drive, a "ColorGraph", serves both rows. The first row still expects the g1a file on it,
    // so the family passed in selects the add-in, not the model plugged in.
    PlugDrive();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The stream is a temporary that closes at the end of this statement, so the old file is
        // complete on disk before the install starts.
        std::ofstream(mount / row.file) << "an older add-in";
        runs.clear();
        MessageRecorder recorder;
        doc.OnDriveInstall(row.family);
        // No overwrite question.
        EXPECT_EQ(recorder.Texts(), std::vector<std::string>{kDone});
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].title, "安装<Ondrava>标准版");
        EXPECT_EQ(runs[0].result, QDialog::Accepted);
        EXPECT_EQ(DriveFile(row.file), row.bytes);
    }
    // A calculator was present on the packet link the whole time, and the drive installs left it
    // untouched.
    EXPECT_TRUE(calc.Log().empty());
}

// ---- Design file ----

TEST_F(CalculatorCommandsTest, TheDesignFileIsSavedWhenItMustBeAndSentIntoRoadUnforced) {
    SimCalculator calc;
    ScopedCalcTransport use(calc);
    PlugDrive();

    {
        SCOPED_TRACE("never saved");
        ASSERT_TRUE(doc.OnNewDocument());
        // A new document has no path, so there is nowhere to save the change; the user is told so
        // before any dialog opens.
        doc.SetModifiedFlag(true);
        for (Family family : {Family::kPacketLink, Family::kDrive}) {
            MessageRecorder recorder;
            doc.OnSendDesign(family);
            EXPECT_EQ(recorder.Texts(), std::vector<std::string>{"请先保存设计文件。"});
        }
        EXPECT_TRUE(runs.empty());
        // The program does not offer a file dialog of its own accord; saving is left to the user.
        EXPECT_TRUE(fileRequests.empty());
    }
    const std::filesystem::path path = folder.Path() / "DESIGN.rod";
    {
        SCOPED_TRACE("a first route of version 94 is saved in the current format first");
        WriteBytes(path, OldProjectFile(94));
        ASSERT_TRUE(doc.OnOpenDocument(Q(path)));
        doc.SetPathName(Q(path), false);
        // With no modification pending, the old version of the route is the only reason left for
        // the save.
        doc.SetModifiedFlag(false);
        ASSERT_EQ(doc.m_project.GetRoute(0)->Version(), 94);
        MessageRecorder recorder;
        doc.OnSendDesign(Family::kPacketLink);
        EXPECT_EQ(recorder.Texts(), std::vector<std::string>{kDone});
        EXPECT_FALSE(doc.IsModified());
        CRouteProject saved;
        // Read back from disk, which proves the file itself was rewritten and not just the project
        // in memory.
        EXPECT_EQ(LoadProjectFile(path.string(), saved, nullptr), kCurrentFormatVersion);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].title, "传送设计文件<DESIGN.rod>");
        // The file is read after the send, so the calculator must have received the newly saved
        // bytes and not the version 94 ones.
        EXPECT_EQ(calc.File("ROAD", "DESIGN.rod"), BytesOf(ReadFileBytes(path)));
        EXPECT_FALSE(calc.IsOpen());
    }
    {
        SCOPED_TRACE("unforced: a file of that name on the calculator brings the question");
        calc.PutFile("ROAD", "DESIGN.rod", BytesOf("old"));
        runs.clear();
        MessageRecorder recorder;
        recorder.Answer(IDNO);
        doc.OnSendDesign(Family::kPacketLink);
        // The question is the only message: a refusal ends the transfer without the success text.
        EXPECT_EQ(recorder.Texts(), std::vector<std::string>{"文件<DESIGN.rod>已经存在，是否覆盖？"});
        EXPECT_EQ(calc.File("ROAD", "DESIGN.rod"), BytesOf("old"));
        std::ofstream(mount / "ROAD" / "DESIGN.rod") << "old";
        MessageRecorder driveRecorder;
        driveRecorder.Answer(IDNO);
        // Same target name, but the drive asks with a text of its own, hence the separate
        // recorder.
        doc.OnSendDesign(Family::kColourDrive);
        EXPECT_EQ(driveRecorder.Texts(), std::vector<std::string>{"目标文件已存在， 是否覆盖？"});
        EXPECT_EQ(DriveFile("ROAD/DESIGN.rod"), "old");
        driveRecorder.Answer(IDYES);
        // The other drive family writes to the same ROAD folder, so the file the colour family
        // left alone is the one replaced here.
        doc.OnSendDesign(Family::kDrive);
        EXPECT_EQ(DriveFile("ROAD/DESIGN.rod"), ReadFileBytes(path));
        // Packet link refused, drive refused, drive accepted: 3 dialogs, since the question comes
        // up only once a transfer has been started.
        ASSERT_EQ(runs.size(), 3u);
        EXPECT_EQ(runs[2].title, "传送设计文件<DESIGN.rod>");
    }
}

TEST_F(CalculatorCommandsTest, AChineseNameGoesOverThePacketLinkAsGbkAndNotOntoADrive) {
    SimCalculator calc;
    ScopedCalcTransport use(calc);
    PlugDrive();
    const std::filesystem::path path = SavedProject("道路.rod");
    const std::string refused = "计算器不支持设计文件名为中文, 请把文件另存为只包含包含英文和数字的文件名。";
    // The drive families go first, so that the checks below can require that no dialog opened and
    // ROAD is still empty.
    for (Family family : {Family::kColourDrive, Family::kDrive}) {
        MessageRecorder recorder;
        doc.OnSendDesign(family);
        EXPECT_EQ(recorder.Texts(), std::vector<std::string>{refused});
    }
    EXPECT_TRUE(runs.empty());
    EXPECT_TRUE(std::filesystem::is_empty(mount / "ROAD"));

    MessageRecorder recorder;
    doc.OnSendDesign(Family::kPacketLink);
    EXPECT_EQ(recorder.Texts(), std::vector<std::string>{kDone});
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].title, "传送设计文件<道路.rod>");
    const std::vector<SimFile> files = calc.Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].folder, "ROAD");
    // Two bytes for each character and four for ".rod"; in UTF-8 the name would take 3 + 3 + 4 =
    // 10 bytes.
    EXPECT_EQ(files[0].name, "\xB5\xC0\xC2\xB7.rod"); // 道路 in GBK: 8 bytes in all
    EXPECT_EQ(files[0].bytes, BytesOf(ReadFileBytes(path)));
}

// The design file's folder is gone: the save fails, has told the user, and the old file is not sent in
// its place.
TEST_F(CalculatorCommandsTest, ASaveThatFailsSendsNothing) {
    SimCalculator calc;
    ScopedCalcTransport use(calc);
    PlugDrive();
    const std::filesystem::path gone = folder.Path() / "gone";
    std::filesystem::create_directories(gone);
    const std::filesystem::path path = gone / "DESIGN.rod";
    WriteProject(path);
    ASSERT_TRUE(doc.OnOpenDocument(Q(path)));
    doc.SetPathName(Q(path), false);
    // Removed only after the open, so the document still has its content and path but can no
    // longer write there.
    std::filesystem::remove_all(gone);
    // The flag forces the save. Without it nothing would need writing and the failure would not
    // occur.
    doc.SetModifiedFlag(true);
    for (Family family : {Family::kPacketLink, Family::kColourDrive}) {
        MessageRecorder recorder;
        doc.OnSendDesign(family);
        // Only the save's own message appears, with no second one about the transfer.
        EXPECT_EQ(recorder.Texts(), std::vector<std::string>{"不能建立文件"});
        // The change still counts as unsaved after the failure, which also makes the second family
        // run into the same save.
        EXPECT_TRUE(doc.IsModified());
    }
    EXPECT_TRUE(runs.empty());
    EXPECT_TRUE(calc.Files().empty());
    EXPECT_TRUE(std::filesystem::is_empty(mount / "ROAD"));
    EXPECT_FALSE(calc.IsOpen());
}

// ---- Optimise, open the drive ----

TEST_F(CalculatorCommandsTest, OptimiseSendsItsTwoCommandsAndDoesNotWait) {
    {
        SimCalculator calc;
        ScopedCalcTransport use(calc);
        MessageRecorder recorder;
        doc.OnCalcOptimize();
        EXPECT_EQ(recorder.Texts(), std::vector<std::string>{"计算器存储内存正在优化..."});
        EXPECT_EQ(calc.OptimizeCount(), 1);
        const std::vector<CalcBytes> sent = calc.Received();
        CalcCommandFields storage;
        // Index 4 is the fifth text field, counted from zero; the others stay at their defaults.
        storage.texts[4] = "fls0";
        // Must stop the test here: with fewer than two packets, size() - 2 would wrap around and
        // index far outside the vector.
        ASSERT_GE(sent.size(), 2u);
        // Only the last two packets are fixed; whatever was sent earlier to open the link is not
        // compared.
        EXPECT_EQ(sent[sent.size() - 2], *MakeCalcCommand("51", storage));
        EXPECT_EQ(sent.back(), MakeCalcShortCommand("00"));
        EXPECT_FALSE(calc.IsOpen());
        EXPECT_TRUE(calc.Errors().empty());
    }
    {
        SimCalculator calc;
        calc.SetPresent(false);
        ScopedCalcTransport use(calc);
        MessageRecorder recorder;
        doc.OnCalcOptimize();
        // A text different from kNoLink, because this command opens the link itself and no
        // transfer dialog is involved.
        EXPECT_EQ(recorder.Texts(), std::vector<std::string>{"不能打开计算器端口。"});
        EXPECT_EQ(calc.OptimizeCount(), 0);
    }
}

TEST_F(CalculatorCommandsTest, OpenTheDriveHandsItsMountFolderToTheDesktop) {
    {
        MessageRecorder recorder;
        doc.OnOpenCalculatorDrive();
        EXPECT_EQ(recorder.Texts(), std::vector<std::string>{"Casio计算器没有连接."});
        EXPECT_TRUE(shellRequests.empty());
    }
    // The other product name, so both spellings are accepted as a calculator drive across these
    // tests.
    PlugDrive("Calculator");
    MessageRecorder recorder;
    doc.OnOpenCalculatorDrive();
    EXPECT_TRUE(recorder.Texts().empty());
    ASSERT_EQ(shellRequests.size(), 1u);
    EXPECT_EQ(shellRequests[0].kind, ShellRequest::OpenFile);
    EXPECT_EQ(shellRequests[0].target, Q(mount));
}

// ---- The menu ----

class CalculatorMenuTest : public ShellTestBase {};

TEST_F(CalculatorMenuTest, TheMenuRunsEveryCommandAndEachLeavesTheLinkClosed) {
    COndravaPcApp app;
    ASSERT_TRUE(Start(app));
    CMainFrame* frame = app.Frame();

    // Placement: after the Tools menu, a submenu a family, the entries in order.
    QStringList titles;
    for (QAction* menu : frame->menuBar()->actions()) titles << menu->text();
    // An ASSERT, because the loop below takes the menu at index 3 and needs it to be the
    // calculator menu.
    ASSERT_EQ(titles, (QStringList{"文件(&F)", "视图(&V)", "工具(&T)", "计算器(&C)", "帮助(&H)"}));
    QStringList entries;
    for (QAction* submenu : frame->menuBar()->actions().at(3)->menu()->actions()) {
        entries << submenu->text();
        // Each entry becomes its command id and its text, for example "32803 安装Ondrava", so one
        // list comparison covers ids, wording and order.
        for (QAction* action : submenu->menu()->actions())
            entries << QString::number(action->data().toInt()) + QLatin1Char(' ') + action->text();
    }
    EXPECT_EQ(entries, (QStringList{"9750/9860", "32803 安装Ondrava", "32804 传送设计文件", "32860 计算器文件管理",
                                    "32824 优化计算器存储内存", "9860GIII", "32970 安装Ondrava", "32971 传送设计文件",
                                    "32972 计算器文件管理", "CG20/CG50", "32889 安装Ondrava", "32892 传送设计文件",
                                    "32893 计算器文件管理"}));

    // Every id through the router, with a calculator on the link and a drive plugged in.
    std::filesystem::create_directories(folder.Path() / "program");
    folder.WriteFile("program/ONDRAVA.g1a", kG1a);
    folder.WriteFile("program/ONDRAVA.g3a", kG3a);
    COndravaPcDoc* doc = app.Document();
    doc->m_strProgramDir = Q(folder.Path() / "program") + QLatin1Char('/');
    const std::filesystem::path path = folder.Path() / "DESIGN.rod";
    WriteProject(path);
    // Queued ahead as the answer to the file dialog that the Open command brings up.
    fileAnswers.push_back(Q(path));
    ASSERT_TRUE(app.Router()->Execute(kIdFileOpen));
    doc->SetModifiedFlag(false);
    const std::filesystem::path mount = folder.Path() / "CASIO";
    std::filesystem::create_directories(mount / "ROAD");
    SimulatedDrives drives(folder.Path());
    FakeBlockDevice drive{"sdb", "8:16"};
    drive.vendor = "CASIO\n";
    drive.model = "ColorGraph\n";
    drives.Add(drive);
    drives.Mount("8:16", mount.string());
    drives.Install();
    SimCalculator calc;
    calc.AddFolder("ROAD");
    ScopedCalcTransport use(calc);

    std::vector<RunDialog> runs;
    runDialog = [&runs](QDialog& dialog) { return PressStart(dialog, runs); };
    // Thirteen ids for ten menu entries: each family's second install id is run too. The order
    // matters little to the result: kIdCgSendDesign meets the DESIGN.rod left by kIdG3SendDesign,
    // but both copies come from the same file.
    const struct {
        int id;
        const char* dialog; // the dialog it opens, if any
    } commands[] = {
        {kIdCalcInstall, "CCasioComDlg"},  {kIdCalcInstall2, "CCasioComDlg"}, {kIdCalcSendDesign, "CCasioComDlg"},
        {kIdCalcExplorer, "CCasioExplorDlg"}, {kIdCalcOptimize, nullptr},     {kIdG3Install, "CCasioComDlg"},
        {kIdG3Install2, "CCasioComDlg"},   {kIdG3SendDesign, "CCasioComDlg"}, {kIdG3OpenDrive, nullptr},
        {kIdCgInstall, "CCasioComDlg"},    {kIdCgInstall2, "CCasioComDlg"},   {kIdCgSendDesign, "CCasioComDlg"},
        {kIdCgOpenDrive, nullptr},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.id);
        runs.clear();
        calc.ClearLog();
        // The id must have an action before it is executed, so an unregistered command fails here
        // with its id in the trace.
        ASSERT_NE(app.Router()->Action(command.id), nullptr);
        EXPECT_TRUE(app.Router()->Execute(command.id));
        ASSERT_EQ(runs.size(), command.dialog ? 1u : 0u);
        if (command.dialog) {
            EXPECT_EQ(runs[0].className, command.dialog);
        }
        // Checked after each command and not once at the end, so the trace names the one that left
        // the link open.
        EXPECT_FALSE(calc.IsOpen());
        EXPECT_FALSE(CalcIsOpen());
    }
    // What they did.
    EXPECT_EQ(calc.File("", "ONDRAVA.g1a"), BytesOf(kG1a));
    EXPECT_EQ(calc.File("ROAD", "DESIGN.rod"), BytesOf(ReadFileBytes(path)));
    EXPECT_EQ(calc.OptimizeCount(), 1);
    // The drive ends up with both add-ins side by side, g1a from the 9860GIII commands and g3a
    // from the CG ones.
    EXPECT_EQ(ReadFileBytes(mount / "ONDRAVA.g1a"), kG1a);
    EXPECT_EQ(ReadFileBytes(mount / "ONDRAVA.g3a"), kG3a);
    EXPECT_EQ(ReadFileBytes(mount / "ROAD" / "DESIGN.rod"), ReadFileBytes(path));
    // One request each from kIdG3OpenDrive and kIdCgOpenDrive; filtering by the mount folder
    // leaves out requests for other targets.
    EXPECT_EQ(std::count_if(shellRequests.begin(), shellRequests.end(),
                            [&mount](const ShellRequest& request) { return request.target == Q(mount); }),
              2);
    // Closed while the simulated calculator, the drives and `runs` still exist; they are declared
    // after `app` and are destroyed before it.
    frame->close();
}

} // namespace
