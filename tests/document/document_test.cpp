// The document's life: construction, new, open (backups, old routes, unreadable files, the password
// question), save, and the start chainage.

#include "document/ondrava_pc_doc.h"
#include "document/password_dialog.h"
#include "platform/atomic_file.h"
#include "platform/docview/framework_commands.h"
#include "platform/program_folders.h"
#include "platform/text_utilities.h"
#include "platform/ui/settings.h"
#include "tests/document/document_fixture.h"
#include "tests/support/atomic_file_calls.h"
#include "tests/support/processes.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

#include <cmath>
#include <numbers>
#include <random>

namespace {

using namespace ondrava;
using namespace ondrava::test;

// Each test calls the handlers of COndravaPcDoc directly and then compares its fields, the
// recorded messages and the bytes on disk. The base supplies the working folder, the message
// record, the dialog counter and the replaceable dialog runner. Tests that need a starting state
// call OnNewDocument or OnOpenDocument first, since a document that is only constructed has no
// current route. The document and the files it reads are built anew in each test, and loops build
// them again for each case where a leftover could hide a failure.
class DocumentTest : public DocumentTestBase {};

// A null route becomes a text of its own, because building a std::string from a null pointer is
// undefined. A missing route then shows up as a failed comparison with a readable value.
std::string RouteName(const CRoute* route) {
    return route == nullptr ? std::string("<none>") : std::string(route->name);
}

TEST_F(DocumentTest, ConstructionWritesVersionAndProgramFolder) {
    COndravaPcDoc doc;
    auto settings = OpenSettings();
    EXPECT_EQ(settings->value("OndravaVersion").toString(), "230");
    // The stored folder ends in a slash, so the slash is added here before both comparisons: the
    // field and the settings value must hold the same text.
    const QString folder = QString::fromStdString(ProgramFolder().string()) + "/";
    EXPECT_EQ(doc.m_strProgramDir, folder);
    EXPECT_EQ(settings->value("OndravaDir").toString(), folder);
    EXPECT_TRUE(messages.Texts().empty());
    // The values the table gives after construction.
    EXPECT_EQ(doc.m_nDataKind, DK_INPUT_ROOT);
    EXPECT_EQ(doc.m_nAspectRatio, 20);
    EXPECT_EQ(doc.m_fStationInterval, 100.0f);
    EXPECT_EQ(doc.m_bDrawing, 1);
    EXPECT_EQ(doc.m_bTunnelClosure, 1);
    EXPECT_EQ(doc.m_nSide, 1);
    // Addresses are compared, not contents: two separate empty lists would look equal here, yet
    // points loaded into the set would then be missing from m_controlPoints.
    EXPECT_EQ(&doc.m_controlPoints, &doc.m_controlPointSet.points);
    EXPECT_TRUE(doc.m_pCurveDlg.isNull());
}

TEST_F(DocumentTest, AnUnwritableStoreShowsOneMessageForEachValue) {
    // A store below a plain file cannot be created, whoever runs the test.
    const std::string blocker = folder.WriteFile("blocker", "x");
    // setPath acts on the whole process, so the normal location is kept and put back at the end.
    // The checks in between are EXPECTs, which do not return early; an ASSERT there could leave
    // the later tests with the blocked store.
    const QString normal = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(blocker + "/conf"));
    {
        COndravaPcDoc doc;
        // Two values are written, OndravaVersion and OndravaDir, and each failure is told
        // separately, so the same text appears twice.
        EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"错误：无法查询有关的注册表信息",
                                                             "错误：无法查询有关的注册表信息"}));
        // The folder in memory does not depend on the store: it is set even when writing it to the
        // settings fails.
        EXPECT_TRUE(doc.m_strProgramDir.endsWith("/"));
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, normal);
}

TEST_F(DocumentTest, NewHoldsOneCurrentRouteRoad01) {
    COndravaPcDoc doc;
    // These three fields get values that differ from what a new document holds, so the checks
    // below show that OnNewDocument sets them rather than leaving them alone.
    doc.m_bEditable = 0;
    doc.m_bElementPageOption = 0;
    doc.m_nDataKind = DK_PROFILE;
    int tabRequests = 0;
    QObject::connect(&doc, &COndravaPcDoc::roadDesignTabRequested, [&] { ++tabRequests; });
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_EQ(doc.m_project.GetRouteCount(), 1);
    EXPECT_EQ(doc.m_project.currentRoute, 0);
    EXPECT_EQ(RouteName(doc.m_project.GetCurrentRoute()), "Road01");
    EXPECT_EQ(doc.m_bEditable, 1);
    EXPECT_EQ(doc.m_bElementPageOption, 1);
    EXPECT_EQ(doc.m_nDataKind, DK_INPUT_ROOT);
    EXPECT_FALSE(doc.IsModified());
    // Exactly one request for each new document; a second one would raise the count to 2.
    EXPECT_EQ(tabRequests, 1);
}

// The name is the last part of the path cut at its first dot, with a dot and the suffix added:
// "x.y.rod" gives "x.162". A name without a dot gets the bare suffix, as in "noext162", and a dot
// in a folder name, as in "/a.b/noext", does not count.
TEST_F(DocumentTest, BackupNames) {
    const struct {
        const char* path;
        const char* backup;
    } cases[] = {
        {"/work/Road.rod", "Road.162"}, {"/c/p/x.y.rod", "x.162"}, {"noext", "noext162"},
        {"/a.b/noext", "noext162"},     {"/p/道路.rod", "道路.162"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(COndravaPcDoc::BackupName(QString::fromUtf8(c.path), "162").toStdString(), c.backup) << c.path;
}

TEST_F(DocumentTest, OpenCopiesTheFileIntoTheBackupFolder) {
    // The names cover one dot, two dots, no dot and characters outside ASCII. "a.b.rod" is kept as
    // "a.162", so each name here leads to a different backup and none overwrites another.
    for (const char* name : {"Road.rod", "a.b.rod", "noext", "道路.rod"}) {
        const std::string path = WriteProject(folder.Path() / name);
        COndravaPcDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(QString::fromStdString(path))) << name;
        const std::string backup = COndravaPcDoc::BackupName(QString::fromUtf8(name), "162").toStdString();
        EXPECT_EQ(ReadFileBytes(Backup(backup)), ReadFileBytes(path)) << name;
    }
    EXPECT_TRUE(messages.Texts().empty());

    // The same file damaged: it does not open, and the last good copy stays.
    const std::string good = ReadFileBytes(Backup("Road.162"));
    // Thirty bytes are too few for a whole project. If the backup were replaced before the file
    // had proved readable, this cut version would overwrite the good copy.
    folder.WriteFile("Road.rod", good.substr(0, 30));
    COndravaPcDoc doc;
    EXPECT_FALSE(doc.OnOpenDocument(QString::fromStdString((folder.Path() / "Road.rod").string())));
    EXPECT_EQ(ReadFileBytes(Backup("Road.162")), good);
}

// A backup that cannot be written whole (a full disk, a failed flush or rename) leaves the last good
// copy as it was, and the open goes on without a word; the next open that can write it replaces it.
TEST_F(DocumentTest, ABackupThatCannotBeWrittenLeavesTheLastOneWhole) {
    const std::string path = WriteProject(folder.Path() / "Road.rod", "First");
    {
        COndravaPcDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(Q(path)));
    }
    const std::string first = ReadFileBytes(Backup("Road.162"));
    ASSERT_EQ(first, ReadFileBytes(path));
    // The route name and the number of points both change, so the old and new files differ in
    // their bytes, and a stale backup can be told from a fresh one.
    WriteProject(path, "Second", 3);
    const std::string second = ReadFileBytes(path);

    const struct {
        const char* label;
        AtomicFileCalls calls;
    } cases[] = {
        // Some bytes fit, then none (each write of a file starts with a fresh copy of the call).
        {"disk full", {.write = [writes = 0](int fd, const void* data, std::size_t size) mutable -> ssize_t {
             // The counter lives inside the closure, which is why the lambda is mutable. The first
             // call succeeds and the second reports a full disk, so the failure comes after part
             // of the data is already written.
             if (++writes > 1) {
                 errno = ENOSPC;
                 return -1;
             }
             // A short count is a valid result of write, so the writer has to call again for the
             // rest, and that second call is the one that fails.
             return ::write(fd, data, std::min<std::size_t>(size, 24));
         }}},
        {"flush", {.fsync = [](int) { errno = EIO; return -1; }}},
        {"rename", {.rename = [](const char*, const char*) { errno = EIO; return -1; }}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        COndravaPcDoc doc;
        // The failing calls are in place only around the open. Its result is kept in a variable
        // and checked after the real calls are back, because an ASSERT in between would return
        // with the failing ones still installed.
        const AtomicFileCalls previous = InstallAtomicFileCalls(c.calls);
        const bool opened = doc.OnOpenDocument(Q(path));
        InstallAtomicFileCalls(previous);
        EXPECT_TRUE(opened);
        // The project in memory comes from the new file even though its backup failed: the route
        // is "Second" with 3 points, while the backup still holds the bytes of "First".
        EXPECT_STREQ(doc.m_project.GetCurrentRoute()->name, "Second");
        EXPECT_EQ(doc.m_controlPointSet.GetPointCount(), 3);
        EXPECT_EQ(ReadFileBytes(Backup("Road.162")), first);
        // An empty name gives the backup folder itself. One entry means that the failed attempt
        // left no temporary file beside the good copy.
        EXPECT_EQ(EntriesIn(Backup("")), 1);
    }
    EXPECT_TRUE(messages.Texts().empty());

    // With the real calls back, the same file is opened once more, and this time the backup must
    // change from the first bytes to the second.
    COndravaPcDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(Q(path)));
    EXPECT_EQ(ReadFileBytes(Backup("Road.162")), second);
}

// A link planted at a backup's name is replaced by the copy; what it leads to stays as it was (or
// missing).
TEST_F(DocumentTest, ABackupReplacesALinkAtItsName) {
    const std::string path = WriteProject(folder.Path() / "Road.rod");
    const std::string victim = folder.WriteFile("victim", "not a backup");
    const std::filesystem::path missing = folder.Path() / "made-through-link";
    // The folder must exist before a link can be made in it, and no document has been opened yet
    // that could have created it.
    std::filesystem::create_directories(Backup(""));
    // Both kinds of link matter: writing through the first would change the victim, and writing
    // through the second would create the missing file.
    for (const std::filesystem::path& leadsTo : {std::filesystem::path(victim), missing}) {
        SCOPED_TRACE(leadsTo.filename().string());
        // create_symlink fails if the name is taken, and the first pass leaves a regular file
        // there. Removing a name that does not exist is no error, so the first pass needs no
        // special case.
        std::filesystem::remove(Backup("Road.162"));
        std::filesystem::create_symlink(leadsTo, Backup("Road.162"));
        COndravaPcDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(Q(path)));
        // is_symlink looks at the entry itself, while the read below would follow a link; without
        // this check a copy written through the link would look right.
        EXPECT_FALSE(std::filesystem::is_symlink(Backup("Road.162")));
        EXPECT_EQ(ReadFileBytes(Backup("Road.162")), ReadFileBytes(path));
        EXPECT_EQ(ReadFileBytes(victim), "not a backup");
        EXPECT_FALSE(std::filesystem::exists(missing));
    }
}

// What a save killed half-way left beside the file goes when the file is opened or saved again, as
// long as its process has ended; another running process's temporary stays.
TEST_F(DocumentTest, OpenAndSaveRemoveTheTemporariesOfKilledSaves) {
    const std::string path = WriteProject(folder.Path() / "Road.rod");
    RunningChild running;
    // The temporary's name is a dot, the file's name, ".tmp-", the id of the process that wrote it
    // and a last number. The id decides whether the file may go, so this one carries the id of a
    // child that is still running.
    const std::string live = ".Road.rod.tmp-" + std::to_string(running.Id()) + "-0";
    folder.WriteFile(live, "a save in progress");
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "open" : "save");
        // This name matches the file and carries an ended process's id, so it must go. The next
        // one has an ended id too but belongs to Other.rod, so it must stay: both the name and the
        // process have to fit.
        const std::string left = ".Road.rod.tmp-" + std::to_string(EndedProcessId()) + "-2";
        const std::string other = ".Other.rod.tmp-" + std::to_string(EndedProcessId()) + "-0";
        folder.WriteFile(left, std::string(30000, 'x'));
        folder.WriteFile(other, "another file's");
        COndravaPcDoc doc;
        if (open) {
            ASSERT_TRUE(doc.OnOpenDocument(Q(path)));
        } else {
            // The save branch starts from a new document, which has never been given this path, so
            // the removal can only come from the save itself.
            ASSERT_TRUE(doc.OnNewDocument());
            ASSERT_TRUE(doc.OnSaveDocument(Q(path)));
        }
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / left));
        EXPECT_TRUE(std::filesystem::exists(folder.Path() / live));
        EXPECT_TRUE(std::filesystem::exists(folder.Path() / other));
        // Removed by hand because the code under test must leave it; the next pass then begins
        // with the same set of files.
        std::filesystem::remove(folder.Path() / other);
    }
}

TEST_F(DocumentTest, OpenReadsTheProjectWithItsPointsAndMakesRouteZeroCurrent) {
    const std::string path = WriteProject(folder.Path() / "p.rod", "Main", 3);
    COndravaPcDoc doc;
    // Both fields are moved away from the values expected after the open, so the checks show that
    // opening resets them: editable from 0 to 1, locate mode from 2 to 0.
    doc.m_bEditable = 0;
    doc.m_nLocateMode = 2;
    ASSERT_TRUE(doc.OnOpenDocument(QString::fromStdString(path)));
    EXPECT_EQ(RouteName(doc.m_project.GetCurrentRoute()), "Main");
    EXPECT_EQ(doc.m_controlPointSet.GetPointCount(), 3);
    // The same list reached by its other name; it must show the loaded points without a separate
    // copy step.
    EXPECT_EQ(doc.m_controlPoints.count, 3);
    EXPECT_EQ(doc.m_bEditable, 1);
    EXPECT_EQ(doc.m_nLocateMode, 0);
    EXPECT_FALSE(doc.IsModified());
    // The project has no password here, so no dialog may run.
    EXPECT_EQ(dialogsRun, 0);
}

TEST_F(DocumentTest, OldRoutesMarkTheDocumentAndVeryOldOnesAreCopiedAgain) {
    const struct {
        int version;
        bool modified;
        bool copy134;
    } cases[] = {{116, false, false}, {115, true, false}, {114, true, false}, {113, true, true}, {110, true, true}};
    for (const auto& c : cases) {
        const std::string path = WriteBytes(folder.Path() / ("v" + std::to_string(c.version) + ".rod"),
                                            OldProjectFile(c.version));
        COndravaPcDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(QString::fromStdString(path))) << c.version;
        EXPECT_EQ(doc.IsModified(), c.modified) << c.version;
        EXPECT_EQ(std::filesystem::exists(Backup("v" + std::to_string(c.version) + ".134")), c.copy134) << c.version;
        if (c.copy134) {
            // The second copy holds the file as it was on disk, not the project as converted in
            // memory, so the original can still be recovered after a save.
            EXPECT_EQ(ReadFileBytes(Backup("v" + std::to_string(c.version) + ".134")), ReadFileBytes(path));
        }
    }
    EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(DocumentTest, TheScratchRouteNeverCountsAsOld) {
    CRouteProject project;
    // The scratch route is older than any limit in use, yet the search passes over it. With "A" as
    // the only other route the result is -1, meaning none is old.
    AddRoute(project, "~Manual")->SetVersion(110);
    AddRoute(project, "A");
    EXPECT_EQ(COndravaPcDoc::FindFirstOldRoute(project), -1);
    AddRoute(project, "B")->SetVersion(115);
    AddRoute(project, "C")->SetVersion(110);
    // The indexes are 0 for "~Manual", 1 for "A", 2 for "B" and 3 for "C". The result is the first
    // old route, not the oldest, and its index still counts the skipped scratch route.
    EXPECT_EQ(COndravaPcDoc::FindFirstOldRoute(project), 2);
}

// An unreadable file: the open fails with one message and leaves a new project, whatever the reader
// returned.
TEST_F(DocumentTest, AnUnreadableFileLeavesANewProjectAndOneMessage) {
    const std::string good = WriteProject(folder.Path() / "good.rod", "Main", 2);
    const std::string bytes = ReadFileBytes(good);
    Bytes tooNew = OldProjectFile(116);
    // The version is a four-byte word with its lowest byte at index 3, so changing this one byte
    // turns a valid 116 file into version 117 and leaves the rest intact.
    tooNew[3] = 117;
    // A bridge in the form before 110, which the reader does not convert.
    FileBytes badRoute(109);
    badRoute.ProjectHead(109).Int(0).Int(1).RouteHead("R", "K", 1, true);
    // Ten zero counts leave the lists before the bridges empty, so the reader gets as far as the
    // bridge count that follows.
    for (int list = 0; list < 10; ++list)
        badRoute.Int(0);
    badRoute.Int(1).Int(0).Int(0).Int(0); // one bridge, then tunnel templates, tunnels, shared templates
    const struct {
        const char* label;
        std::string path;
        const char* message;
    } cases[] = {
        {"version 117", WriteBytes(folder.Path() / "new.rod", tooNew), "不能读入高版本项目"},
        {"version 93", WriteBytes(folder.Path() / "old.rod", [] {
             // Each lambda is called on the spot and changes one byte of a fresh 116 file, so the
             // version alone causes the refusal.
             Bytes b = OldProjectFile(116);
             b[3] = 93;
             return b;
         }()),
         "不能读取低版本项目数据.\n请使用v1.07打开并保存。"},
        {"version 1", WriteBytes(folder.Path() / "first.rod", [] {
             Bytes b = OldProjectFile(116);
             b[3] = 1;
             return b;
         }()),
         "不能读取低版本项目数据.\n请使用v1.07打开并保存。"},
        {"version 0", WriteBytes(folder.Path() / "zero.rod", [] {
             // Zero is not taken for an old version: 1 still gets the message about older
             // projects, while 0 gets the general one.
             Bytes b = OldProjectFile(116);
             b[3] = 0;
             return b;
         }()),
         "不能打开文件"},
        {"random bytes", folder.WriteFile("noise.rod", "\xC3\x19\x7E\x02\xF0\x88\x41\x5D\x9A\x23\x00\xB7"),
         "不能打开文件"},
        // Random bytes whose version word is positive and far above any version: no newer project.
        {"random bytes, positive word", folder.WriteFile("noise2.rod", [] {
             std::string noise(4096, '\0');
             // A fixed seed gives the same bytes on every run, so a failure can be repeated.
             std::mt19937 generator(46);
             for (char& c : noise)
                 c = static_cast<char>(generator());
             // With 0x35 as its highest byte the word is positive and at least 889192448. A plain
             // "greater than 116" test would call this a newer project; the expected message is
             // the general one.
             noise[0] = '\x35';
             return noise;
         }()),
         "不能打开文件"},
        {"truncated", folder.WriteFile("cut.rod", bytes.substr(0, 30)), "不能打开文件"},
        {"empty", folder.WriteFile("empty.rod", ""), "不能打开文件"},
        {"route section", WriteBytes(folder.Path() / "route.rod", badRoute.Get()), "读路线出错  R  -10"},
        {"missing", (folder.Path() / "missing.rod").string(), "不能打开文件"},
        {"a folder", folder.Path().string(), "不能打开文件"},
    };
    for (const auto& c : cases) {
        // Each case has its own recorder, so the comparison proves exactly one message for that
        // case and nothing carried over from the one before.
        MessageRecorder recorder;
        COndravaPcDoc doc;
        // A good project with two points is opened first and then marked modified. The failed open
        // therefore has something to clear: route "Main", the points and the flag must all be gone
        // afterwards.
        ASSERT_TRUE(doc.OnOpenDocument(QString::fromStdString(good)));
        doc.SetModifiedFlag(true);
        EXPECT_FALSE(doc.OnOpenDocument(QString::fromStdString(c.path))) << c.label;
        EXPECT_EQ(recorder.Texts(), std::vector<std::string>{c.message}) << c.label;
        ASSERT_EQ(doc.m_project.GetRouteCount(), 1) << c.label;
        EXPECT_EQ(RouteName(doc.m_project.GetCurrentRoute()), "Road01") << c.label;
        EXPECT_EQ(doc.m_controlPointSet.GetPointCount(), 0) << c.label;
        EXPECT_FALSE(doc.IsModified()) << c.label;
        EXPECT_EQ(doc.m_bEditable, 1) << c.label;
    }
}

// ---- The password question ----

// A runner that types each entry in turn and presses OK, and presses the other button once the
// entries are used up.
std::function<int(QDialog&)> TypePasswords(std::vector<QString> entries) {
    // The entries are captured by value because the runner is called later, after this function
    // has returned.
    return [entries](QDialog& dialog) {
        // Casting to a reference throws std::bad_cast if some other dialog is shown, so the test
        // fails instead of using the wrong type.
        auto& password = dynamic_cast<CPasswordDialog&>(dialog);
        for (const QString& entry : entries) {
            password.PasswordEdit()->setText(entry);
            password.OkButton()->click();
            // click() runs the OK handler before it returns, so the result can be read at once. A
            // wrong entry leaves the dialog unaccepted, and the loop goes on to the next one.
            if (dialog.result() == QDialog::Accepted) return dialog.result();
        }
        password.CancelButton()->click();
        return dialog.result();
    };
}

TEST_F(DocumentTest, APasswordIsAskedForAndAWrongOneOpensReadOnly) {
    // An empty text and "()" both mean no password. Brackets are optional on either side, so
    // "(abc" and "abc" are both answered by "abc". Letter case counts, and stored bytes that
    // cannot be decoded must not be matched by a typed question mark.
    const struct {
        const char* label;
        const char* stored;
        std::vector<QString> typed;
        bool asked;
        int editable;
        int wrongMessages;
    } cases[] = {
        {"none", "", {}, false, 1, 0},
        {"brackets only", "()", {}, false, 1, 0},
        {"right", "(abc)", {"abc"}, true, 1, 0},
        {"other case, then right", "(abc)", {"ABC", "abc"}, true, 1, 1},
        {"wrong, then read-only", "(abc)", {"ABC"}, true, 0, 1},
        {"cancelled at once", "(abc)", {}, true, 0, 0},
        {"no closing bracket", "(abc", {"abc"}, true, 1, 0},
        {"no brackets", "abc", {"abc"}, true, 1, 0},
        {"bytes that are not GBK", "(\xff\xfe\x80)", {"?"}, true, 0, 1},
    };
    for (const auto& c : cases) {
        const std::string path = WriteProject(folder.Path() / "pw.rod", "Main", 0, c.stored);
        MessageRecorder recorder;
        dialogsRun = 0;
        // Set before the open, because the question is asked while OnOpenDocument is running.
        runDialog = TypePasswords(c.typed);
        COndravaPcDoc doc;
        // The open succeeds in every case, even with a wrong password; only m_bEditable tells
        // whether the right one was given.
        ASSERT_TRUE(doc.OnOpenDocument(QString::fromStdString(path))) << c.label;
        EXPECT_EQ(dialogsRun, c.asked ? 1 : 0) << c.label;
        EXPECT_EQ(doc.m_bEditable, c.editable) << c.label;
        // The vector holds the message as many times as the case expects. A count of 0 gives an
        // empty vector, so the cases without a wrong entry also check that nothing was shown.
        EXPECT_EQ(recorder.Texts(), std::vector<std::string>(c.wrongMessages, "密码不对，请重新输入。")) << c.label;
    }
}

// ---- Save ----

TEST_F(DocumentTest, SaveSortsTheListsAndWritesWhatTheProjectWriterWrites) {
    COndravaPcDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    CRoute& route = *doc.m_project.GetCurrentRoute();
    route.alignmentMethod = 1;
    ROAD_ELEMENT element{};
    // One element 2000 long, so that the stations used below, from 100 to 905, lie within the
    // route.
    element.Length = 2000;
    route.AddRecord(RK_SECTIONS, element);
    for (double front : {900.0, 300.0, 600.0})
        route.AddRecord(RK_BREAK_PILES, BREAK_CHAIN{front, front + 5});
    TRANSECT_PLATE plate{};
    plate.Direction = 1;
    plate.Wide = 3;
    plate.FirstWidePlusPoint = plate.LastWidePlusPoint = plate.FirstSuperElePoint = plate.LastSuperElePoint = -1;
    route.AddRecord(RK_TRANSECTS, plate);
    // The stations go in out of order. The slope data of side 2 lie 1 further on than those of
    // side 1, so the lists read back as 100, 300, 500 and 101, 301, 501 and a mix-up of sides
    // would show.
    for (double mile : {500.0, 100.0, 300.0}) {
        route.AddRecord(RK_WIDE_PLUS_POINTS, PLATE_CHANGE_POINT{mile, 0, 0, 3.5f});
        route.AddRecord(RK_SUPER_ELE_POINTS, PLATE_CHANGE_POINT{mile, 0, 0, 2.0f});
        route.AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{mile, 0, -1, -1}, 1);
        route.AddRecord(RK_SLOPE_DATAS, SLOPE_DATA{mile + 1, 0, -1, -1}, 2);
    }
    doc.SetModifiedFlag(true);
    const std::filesystem::path path = folder.Path() / "sorted.rod";
    ASSERT_TRUE(doc.OnSaveDocument(Q(path)));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(messages.Texts().empty());

    // The project is written a second time after the save, now into memory. The bytes agree only
    // if the document still holds its records in the order in which they went to the file.
    ByteWriter out;
    ASSERT_EQ(ondrava::WriteProjectFile(doc.m_project, &out, &doc.m_controlPointSet), 1);
    const Bytes image = out.TakeBytes();
    EXPECT_EQ(ReadFileBytes(path), std::string(image.begin(), image.end()));

    CRouteProject saved;
    CControlPointSet points;
    // The reader returns the file's version on success, so 116 confirms both that the file could
    // be read and that it was saved in that version.
    ASSERT_EQ(LoadProjectFile(path.string(), saved, &points), 116);
    const CRoute& back = *saved.GetRoute(0);
    std::vector<double> chains, widening, superelevation, left, right;
    for (int i = 0; i < 3; ++i) {
        // The records are zeroed on each pass, so a getter that finds nothing cannot repeat the
        // value of the previous index.
        BREAK_CHAIN chain{};
        PLATE_CHANGE_POINT point{};
        SLOPE_DATA data{};
        back.GetBreakChain(&chain, i);
        chains.push_back(chain.FrontMile);
        back.GetWidePlusPoint(&point, i);
        widening.push_back(point.Mile);
        back.GetSuperElePoint(&point, i);
        superelevation.push_back(point.Mile);
        back.GetSlopeData(&data, i, 1);
        left.push_back(data.Mile);
        back.GetSlopeData(&data, i, 2);
        right.push_back(data.Mile);
    }
    EXPECT_EQ(chains, (std::vector<double>{300, 600, 900}));
    EXPECT_EQ(widening, (std::vector<double>{100, 300, 500}));
    EXPECT_EQ(superelevation, (std::vector<double>{100, 300, 500}));
    EXPECT_EQ(left, (std::vector<double>{100, 300, 500}));
    EXPECT_EQ(right, (std::vector<double>{101, 301, 501}));
}

TEST_F(DocumentTest, AFailedSaveSaysSoKeepsTheDocumentModifiedAndTheOldFile) {
    const std::string path = WriteProject(folder.Path() / "kept.rod");
    const std::string before = ReadFileBytes(path);
    COndravaPcDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.SetModifiedFlag(true);

    // A folder that cannot hold the file: below a plain file.
    const std::string blocker = folder.WriteFile("blocker", "x");
    EXPECT_FALSE(doc.OnSaveDocument(QString::fromStdString(blocker + "/x.rod")));
    EXPECT_TRUE(doc.IsModified());

    // A write that fails midway over the old file.
    AtomicFileCalls calls;
    // Here the counter is outside the closure and captured by reference, so copying the call into
    // AtomicFileCalls does not restart it.
    int writes = 0;
    calls.write = [&writes](int fd, const void* data, std::size_t size) -> ssize_t {
        if (++writes > 1) {
            errno = EIO;
            return -1;
        }
        // At most 16 bytes go through before the error. If the save wrote straight into the old
        // file, those bytes would already have damaged it.
        return ::write(fd, data, std::min<std::size_t>(size, 16));
    };
    const AtomicFileCalls previous = InstallAtomicFileCalls(calls);
    // An EXPECT rather than an ASSERT, so that the real calls are put back on the next line even
    // when this fails.
    EXPECT_FALSE(doc.OnSaveDocument(QString::fromStdString(path)));
    InstallAtomicFileCalls(previous);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ReadFileBytes(path), before);
    // One message for each of the two failed saves, with the same text whether the folder or the
    // write was at fault.
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"不能建立文件", "不能建立文件"}));
}

TEST_F(DocumentTest, SaveIsEnabledWhileModifiedOrTheFileIsOld) {
    const std::string old = WriteBytes(folder.Path() / "old.rod", OldProjectFile(116));
    COndravaPcDoc doc;
    // Asks the document in the way a menu would: the command must be handled, and the state is
    // then read from the object that was passed in.
    auto saveEnabled = [&doc] {
        CCmdUI ui(kIdFileSave);
        EXPECT_TRUE(doc.OnUpdateCmdUI(ui));
        return ui.Enabled();
    };
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_FALSE(saveEnabled());
    doc.SetModifiedFlag(true);
    EXPECT_TRUE(saveEnabled());

    ASSERT_TRUE(doc.OnOpenDocument(Q(WriteBytes(folder.Path() / "v115.rod", OldProjectFile(115)))));
    // Opening a version 115 file has already set the flag. Clearing it leaves the file's old
    // version as the only reason for Save to be enabled.
    doc.SetModifiedFlag(false);
    EXPECT_TRUE(saveEnabled()); // still version 115 until it is saved
    ASSERT_TRUE(doc.OnSaveDocument(Q(folder.Path() / "v115.rod")));
    // The save brings the project up to the current version and clears the flag, so neither reason
    // is left.
    EXPECT_FALSE(saveEnabled());
    ASSERT_TRUE(doc.OnOpenDocument(QString::fromStdString(old)));
    EXPECT_FALSE(saveEnabled());
}

TEST_F(DocumentTest, NewAfterAProjectWithPointsHoldsNoPointsAndSavesNone) {
    const std::string path = WriteProject(folder.Path() / "points.rod", "Main", 3);
    COndravaPcDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(QString::fromStdString(path)));
    ASSERT_EQ(doc.m_controlPointSet.GetPointCount(), 3);
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.m_controlPointSet.GetPointCount(), 0);
    EXPECT_EQ(doc.m_controlPoints.count, 0);
    const std::filesystem::path saved = folder.Path() / "none.rod";
    ASSERT_TRUE(doc.OnSaveDocument(Q(saved)));
    CRouteProject project;
    CControlPointSet points;
    // The set starts with a point of its own, so a final count of 0 proves that loading replaces
    // what the set held. With an empty set, a reader that ignored the points would pass too.
    points.AddPoint(Point("OLD", 1, 2, 3));
    ASSERT_EQ(LoadProjectFile(saved.string(), project, &points), 116);
    EXPECT_EQ(points.GetPointCount(), 0);
}

// ---- Start chainage ----

TEST_F(DocumentTest, StartChainageShiftsEveryIntersectionPointAlike) {
    COndravaPcDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    CRoute& route = *doc.m_project.GetCurrentRoute();
    // (0, 0) north 300 to (300, 0), east 400 to (300, 400); no curve at the middle point.
    for (auto [n, e] : {std::pair{0.0, 0.0}, {300.0, 0.0}, {300.0, 400.0}}) {
        JD_POINT point{};
        point.N = n;
        point.E = e;
        route.AddRecord(RK_JDS, point);
    }
    // The elements are computed from the points before any shift; ApplyStartChainage has to move
    // both, as the element check at the end shows.
    ASSERT_EQ(route.JdToElements(doc.m_project.tolerance, 0, -1), 1);

    // The section station is not the route's start chainage.
    doc.m_dSectionStation = 1e9;
    EXPECT_EQ(doc.ApplyStartChainage(), 1);
    JD_POINT point{};
    ASSERT_TRUE(route.GetJd(&point, 1, false));
    EXPECT_NEAR(point.Mile, 300.0, 1e-9);

    // The middle point, at 300, is to become 1000, a shift of 700. The first point goes from 0 to
    // 700 and the last from 700 to 1400, so points before the start index move as well.
    doc.m_nStartIndex = 1;
    doc.m_dStartChainage = 1000;
    EXPECT_EQ(doc.ApplyStartChainage(), 1);
    const double expected[] = {700, 1000, 1400};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(route.GetJd(&point, i, false));
        EXPECT_NEAR(point.Mile, expected[i], 1e-6) << i;
    }
    ROAD_ELEMENT element;
    ASSERT_TRUE(route.GetElement(&element, 0));
    EXPECT_NEAR(element.Mile, 700, 1e-6);
}

TEST_F(DocumentTest, StartValuesGoIntoTheStartElementFieldByField) {
    COndravaPcDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    CRoute& route = *doc.m_project.GetCurrentRoute();
    route.alignmentMethod = 1;
    // Three elements in one straight line at 30 degrees. Only the middle one, which becomes the
    // start element, carries a text and the entered mark, to show that both survive.
    for (double length : {100.0, 50.0, 30.0}) {
        ROAD_ELEMENT element{};
        element.Length = length;
        element.Azimuth = 30;
        std::strcpy(element.Text, length == 50.0 ? "keep" : "");
        element.AzimuthEntered = length == 50.0 ? 1 : 0;
        route.AddRecord(RK_SECTIONS, element);
    }
    ASSERT_EQ(route.RecomputeElementStarts(0.001, 0), 1);

    doc.m_nStartIndex = 1;
    doc.m_dStartChainage = 500;
    std::strcpy(doc.m_startElement.Name, "START");
    // This text must not reach the route: element 1 still reads "keep" afterwards. The coordinates
    // do go over, X into N and Y into E.
    std::strcpy(doc.m_startElement.Text, "TEXT");
    doc.m_startElement.X = 1000;
    doc.m_startElement.Y = 2000;
    doc.m_startElement.Z = 5;
    EXPECT_EQ(doc.ApplyStartChainage(), 1);

    // The azimuth is held in degrees and measured from north, so the cosine of 30 degrees gives
    // the north part and the sine the east part.
    const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
    ROAD_ELEMENT e0, e1, e2;
    ASSERT_TRUE(route.GetElement(&e0, 0) && route.GetElement(&e1, 1) && route.GetElement(&e2, 2));
    EXPECT_DOUBLE_EQ(e1.N, 1000);
    EXPECT_DOUBLE_EQ(e1.E, 2000);
    EXPECT_DOUBLE_EQ(e1.Z, 5);
    EXPECT_DOUBLE_EQ(e1.Mile, 500);
    EXPECT_STREQ(e1.Text, "keep");
    EXPECT_EQ(e1.AzimuthEntered, 1);
    // The next element starts 50 further along, at about N 1043.301, E 2025 and chainage 550.
    EXPECT_NEAR(e2.N, 1000 + 50 * c, 1e-6);
    EXPECT_NEAR(e2.E, 2000 + 50 * s, 1e-6);
    EXPECT_NEAR(e2.Mile, 550, 1e-6);
    // The element before the start is placed backwards by its own length of 100, at about N
    // 913.397, E 1950 and chainage 400.
    EXPECT_NEAR(e0.N, 1000 - 100 * c, 1e-6);
    EXPECT_NEAR(e0.E, 2000 - 100 * s, 1e-6);
    EXPECT_NEAR(e0.Mile, 400, 1e-6);
}

TEST_F(DocumentTest, StartChainageWithoutARouteOrElements) {
    COndravaPcDoc doc;
    // Without a current route there is nothing to apply, and the result is 0.
    EXPECT_EQ(doc.ApplyStartChainage(), 0);
    ASSERT_TRUE(doc.OnNewDocument());
    doc.m_project.GetCurrentRoute()->alignmentMethod = 1;
    // A negative index is brought back to 0 and stored in the field, and a route without elements
    // still counts as success.
    doc.m_nStartIndex = -3;
    EXPECT_EQ(doc.ApplyStartChainage(), 1);
    EXPECT_EQ(doc.m_nStartIndex, 0);
}

} // namespace
