// The CAD export dialog, opened from the drawing view over a shown drawing, against the scripted CAD
// program, a scripted file chooser and the message recorder: what each button sends and says, how the
// CAD program is hidden and let go, and the DXF file's name, questions and failures.

#include "drawing/dxf_export.h"
#include "drawing/ui/graph_cad_dialog.h"
#include "drawing/ui/graph_host.h"
#include "drawing/ui/modify_view.h"

#include "platform/docview/modal_dialog.h"
#include "platform/docview/shell_start.h"
#include "tests/drawing/drawing_fixture.h"
#include "tests/support/atomic_file_calls.h"
#include "tests/support/message_recorder.h"
#include "tests/support/scripted_acad_link.h"
#include "tests/support/scripted_file_dialog.h"
#include "tests/support/temp_folder.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

constexpr int kRed = 0x0000FF;

// The drawing view over a generator that shows a plan of one line and, on the structures page, a
// detail of one circle over it (list set 3); the profile page shows the detail alone (set 2).
class ShownDrawing {
public:
    // The plan and the detail are built in two steps, each waited for, so that the detail request
    // does not overlap the plan build. The checks use EXPECT because a fatal ASSERT returns from
    // its function and cannot be used in a constructor.
    explicit ShownDrawing(int mode) : host_(Builders()) {
        BuildStraightRoute(route_, 100);
        Generator().SetDebounce(std::chrono::milliseconds(1));
        view_ = std::make_unique<CModifyView>(&Generator());
        view_->OnInitialUpdate();
        EXPECT_TRUE(Generator().StartWorker());
        Generator().SetCurrentRoute(&route_);
        view_->resize(400, 300);
        view_->show();
        EXPECT_TRUE(Generator().StartPlanBuild());
        WaitIdle();
        Generator().Request().mode = mode;
        Generator().BuildDrawing(DM_CLEAR_DETAIL);
        Generator().RequestRedraw();
        WaitIdle();
    }
    // The view goes first because it was given a pointer to the generator; then the generator is
    // stopped, before the members are destroyed.
    ~ShownDrawing() {
        view_.reset();
        Generator().Exit();
    }

    CGraphGenerator& Generator() { return host_.Generator(); }
    CModifyView& View() { return *view_; }

    // Presses 32904 in the view's toolbar; `inDialog` answers the dialog in place of the user.
    void Export(const std::function<void(CGraphCadDlg&)>& inDialog) {
        int runs = 0;
        // Stands in for the modal loop: the callback clicks the buttons on the live dialog, and
        // the result those clicks left is returned as a real run would return it.
        ModalDialogRunner previous = InstallModalDialogRunner([&](QDialog& dialog) {
            ++runs;
            auto* cad = dynamic_cast<CGraphCadDlg*>(&dialog);
            EXPECT_NE(cad, nullptr);
            if (cad != nullptr) inDialog(*cad);
            return dialog.result();
        });
        view_->ToolBar()->Action(CModifyViewToolBar::kIdExportToCad)->trigger();
        // The runner refers to locals of this function, so it has to be replaced before the
        // function returns.
        InstallModalDialogRunner(std::move(previous));
        // Catches a command that opens no dialog, which would leave the checks inside the callback
        // unrun, as well as one that opens it twice.
        EXPECT_EQ(runs, 1);
    }

private:
    void WaitIdle() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Runs the event loop at least once before testing, so that a request just made gets its
        // turn. Both conditions have to hold: no build pending and the generator back to idle.
        // After 20 seconds it gives up.
        do {
            QApplication::processEvents();
            QTest::qWait(2);
        } while ((Generator().BuildsPending() || Generator().GraphState() != kGraphIdle) &&
                 std::chrono::steady_clock::now() < end);
        QApplication::processEvents();
    }
    static GraphBuilders Builders() {
        GraphBuilders b;
        b.plan = [](GraphBuild& build) {
            build.out.AddLine(kRed, 1, 0, 1, 1, 0, 0, 1, 0);
            return 0;
        };
        // Profile and structures share one detail, so the two pages differ only in whether the
        // plan is shown with it. The circle has centre (0, 0) and radius 2, which the CAD script
        // records as "AddCircle 0 0 2".
        auto detail = [](GraphBuild& build) {
            build.out.AddCircle(kRed, 1, 0, 1, 1, 0, 0, 0, 2);
            return 0;
        };
        b.profile = detail;
        b.structures = detail;
        return b;
    }

    // Declared first and so destroyed last: the generator is given its address.
    CRoute route_{nullptr};
    CGraphGeneratorHost host_;
    std::unique_ptr<CModifyView> view_;
};

std::vector<std::string> Adds(const CadScript& script) {
    std::vector<std::string> adds;
    // rfind with position 0 tests for a prefix. "AddLine 0 0 1 0" is kept, while layer definitions
    // and operations such as "SetVisible 0" are dropped.
    for (const std::string& op : script.operations)
        if (op.rfind("Add", 0) == 0 && op.rfind("AddLayer", 0) != 0) adds.push_back(op);
    return adds;
}

// ---- Export to CAD -----------------------------------------------------------------------------

TEST(GraphCadDialog, SendsTheShownListsHiddenThenZoomsRegeneratesShowsAndLetsGo) {
    ShownDrawing shown(DM_STRUCTURES);
    ASSERT_EQ(shown.Generator().DrawListSet(), 3);
    struct Row {
        const char* name;
        int button;
        int connectMode;
    } rows[] = {
        {"open drawing", CGraphCadDlg::kCurrentDrawingButtonId, 2},
        {"new drawing", CGraphCadDlg::kNewDrawingButtonId, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CadScript script;
        ScopedAcadLink scoped(script);
        MessageRecorder messages;
        bool closed = false;
        shown.Export([&](CGraphCadDlg& dialog) {
            EXPECT_EQ(dialog.Prompt()->text(), QStringLiteral("请打开CAD, 选择相应的文件进行导出"));
            EXPECT_EQ(dialog.ProgressBar()->maximum(), 100);
            // The buttons carry their command number as object name, so the row's id finds them.
            dialog.findChild<QPushButton*>(QString::number(row.button))->click();
            // The click runs the whole export and closes the dialog before it returns. The dialog
            // object still exists inside the callback, so its final prompt, buttons and progress
            // can be read.
            closed = dialog.result() == QDialog::Accepted;
            EXPECT_EQ(dialog.Prompt()->text(), QStringLiteral("正在导出..."));
            EXPECT_FALSE(dialog.CurrentDrawingButton()->isEnabled());
            EXPECT_FALSE(dialog.NewDrawingButton()->isEnabled());
            EXPECT_EQ(dialog.ProgressBar()->value(), 100);
        });
        EXPECT_TRUE(closed);
        EXPECT_EQ(script.connectModes, std::vector<int>{row.connectMode});
        EXPECT_EQ(script.disconnects, 1);
        // The plan, then the detail; the program hidden before the first entity, shown after the last.
        EXPECT_EQ(Adds(script), (std::vector<std::string>{"AddLine 0 0 1 0", "AddCircle 0 0 2"}));
        // Guards front() and the step back of three operations below.
        ASSERT_GE(script.operations.size(), 4u);
        EXPECT_EQ(script.operations.front(), "SetVisible 0");
        // Only the two ends and the entities are compared. Operations between them, such as those
        // for layers, are left open.
        const std::vector<std::string> tail(script.operations.end() - 3, script.operations.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"SendCommand zoom e ", "Regenerate", "SetVisible 1"}));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"导出CAD成功。"});
    }
}

TEST(GraphCadDialog, ReportsSuccessOnlyAfterAnExportThatWentThrough) {
    ShownDrawing shown(DM_STRUCTURES);
    // A refused operation is still recorded, so the refused entity appears in adds. What proves
    // the early stop is the missing circle in the first row.
    struct Row {
        const char* name;
        int connectResult;
        const char* refused; // operation prefix the program refuses; null none
        std::vector<std::string> adds;
        bool zoomed;
    } rows[] = {
        {"plan refused: the detail is never sent", 1, "AddLine", {"AddLine 0 0 1 0"}, true},
        {"detail refused", 1, "AddCircle", {"AddLine 0 0 1 0", "AddCircle 0 0 2"}, true},
        {"not connected", 0, nullptr, {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CadScript script;
        script.connectResult = row.connectResult;
        if (row.refused != nullptr) {
            const std::string refused = row.refused;
            // Captures its own copy of the prefix, so the script does not depend on this block's
            // local.
            script.fails = [refused](const std::string& op) { return op.rfind(refused, 0) == 0; };
        }
        ScopedAcadLink scoped(script);
        MessageRecorder messages;
        bool closed = false;
        shown.Export([&](CGraphCadDlg& dialog) {
            dialog.CurrentDrawingButton()->click();
            closed = dialog.result() == QDialog::Accepted;
        });
        EXPECT_TRUE(closed);
        // The link is let go once in each row, even when the connection itself failed.
        EXPECT_EQ(script.disconnects, 1);
        EXPECT_EQ(Adds(script), row.adds);
        // A refused entity still ends with the program visible again, so it is not left hidden.
        // Without a connection there are no operations at all, hence the test for empty before
        // back().
        const bool zoomed = !script.operations.empty() && script.operations.back() == "SetVisible 1";
        EXPECT_EQ(zoomed, row.zoomed);
        EXPECT_TRUE(messages.Texts().empty());
    }
}

TEST(GraphCadDialog, ThePlatformsLinkSaysNoCadProgramRunsAndNothingElse) {
    ShownDrawing shown(DM_PROFILE);
    ASSERT_EQ(shown.Generator().DrawListSet(), 2);
    // No scripted link is installed in this test, so the dialog meets the platform's own.
    MessageRecorder messages;
    bool closed = false;
    shown.Export([&](CGraphCadDlg& dialog) {
        dialog.NewDrawingButton()->click();
        closed = dialog.result() == QDialog::Accepted;
    });
    EXPECT_TRUE(closed);
    // One message in all: no success text follows it, and the dialog closes as after an export.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"请先打开AutoCAD, 再进行操作."});
}

// ---- Export to DXF -----------------------------------------------------------------------------

std::string Bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(GraphCadDialog, DxfNameQuestionsAndOpening) {
    ShownDrawing shown(DM_STRUCTURES);
    // The file holds the detail, then the plan, with the plan's extents.
    const CGraphData* lists[] = {&shown.Generator().DetailList(), &shown.Generator().PlanList()};
    std::string expected;
    // The expected bytes come from the same BuildDxf, so the test covers which lists the dialog
    // passes and in what order, not the DXF format itself.
    ASSERT_EQ(BuildDxf(&expected, nullptr, 2, lists, &shown.Generator().PlanList()), 0);

    struct Row {
        const char* name;
        const char* chosen;        // relative to the folder; "" cancels
        const char* target;        // the file exported to
        bool dxfExists;            // the target is there before
        std::vector<int> answers;  // to the questions, in turn
        // Asked only when the dialog added the extension itself and the resulting file exists:
        // choosing "a" with "a.dxf" there asks. Choosing "a.dxf" does not, as the chooser has
        // already put that question.
        bool replaceAsked;
        bool written;
        bool openAsked;
        bool opened;
        // A written file closes the dialog whether or not it is then opened. Cancelling, or
        // declining to replace, leaves it open for another try.
        bool closed;
    } rows[] = {
        {"extension added, file new", "a", "a.dxf", false, {IDNO}, false, true, true, false, true},
        {"extension added, file there, replaced and opened", "a", "a.dxf", true, {IDYES, IDYES}, true, true, true, true,
         true},
        {"extension added, file there, kept", "a", "a.dxf", true, {IDNO}, true, false, false, false, false},
        {"extension given: the chooser has asked", "a.dxf", "a.dxf", true, {IDYES}, false, true, true, true, true},
        {"extension within the name: taken as chosen", "a.dxf.bak", "a.dxf.bak", true, {IDNO}, false, true, true, false,
         true},
        {"cancelled", "", "a.dxf", true, {}, false, false, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        const std::filesystem::path target = folder.Path() / row.target;
        const std::string old = "old bytes";
        if (row.dxfExists) folder.WriteFile(row.target, old);
        ScriptedFileDialog chooser(*row.chosen ? QString::fromStdString((folder.Path() / row.chosen).string())
                                               : QString());
        MessageRecorder messages;
        // Answers are used up in the order of the questions: first for replacing, then for
        // opening. In the row with two, the first IDYES lets the file be written and the second
        // opens it.
        for (int answer : row.answers) messages.Answer(answer);
        std::vector<ShellRequest> shell;
        // Records the requests instead of starting a program.
        ShellHandler previousShell = InstallShellHandler([&](const ShellRequest& r) {
            shell.push_back(r);
            return true;
        });
        bool closed = false;
        int progress = -1;
        shown.Export([&](CGraphCadDlg& dialog) {
            dialog.DxfButton()->click();
            closed = dialog.result() == QDialog::Accepted;
            progress = dialog.ProgressBar()->value();
        });
        InstallShellHandler(std::move(previousShell));

        ASSERT_EQ(chooser.requests.size(), 1u);
        EXPECT_TRUE(chooser.requests[0].save);
        EXPECT_EQ(chooser.requests[0].filter, QStringLiteral("Dxf 文件(*.dxf)"));
        std::vector<std::string> questions;
        if (row.replaceAsked) questions.push_back(target.string() + " 已存在。\n要替换它吗？");
        if (row.openAsked) questions.push_back("是否打开导出的DXF文件 <" + target.string() + "> ？");
        // Compares the whole list, so an extra message or a changed order fails as well.
        EXPECT_EQ(messages.Texts(), questions);
        if (row.replaceAsked) {
            // The second button, No, is the default, so that pressing Enter keeps the existing
            // file.
            EXPECT_EQ(messages.Messages()[0].type, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
        }
        if (row.written) {
            EXPECT_EQ(Bytes(target), expected);
            EXPECT_EQ(progress, 100);
        } else if (row.dxfExists) {
            // Nothing was written although a file was there, because the user cancelled or
            // declined; its contents must be unchanged.
            EXPECT_EQ(Bytes(target), old);
        }
        ASSERT_EQ(shell.size(), row.opened ? 1u : 0u);
        if (row.opened) {
            EXPECT_EQ(shell[0].kind, ShellRequest::OpenFile);
            EXPECT_EQ(shell[0].target.toStdString(), target.string());
        }
        EXPECT_EQ(closed, row.closed);
    }
}

TEST(GraphCadDialog, AFailedDxfExportSaysSoKeepsTheOldFileAndOffersNothing) {
    ShownDrawing shown(DM_PROFILE);
    AtomicFileCalls failingCommit;
    // Only the rename step is replaced. It fails the way the system call does, with -1 and errno
    // set, after the new contents have been prepared.
    failingCommit.rename = [](const char*, const char*) {
        errno = EIO;
        return -1;
    };
    struct Row {
        const char* name;
        const char* chosen;
        // The second row leaves the file calls at their defaults and fails through the path alone.
        AtomicFileCalls calls;
    } rows[] = {
        {"commit fails", "a.dxf", failingCommit},
        {"no such folder", "missing/a.dxf", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        const std::string old = "old bytes";
        const std::string kept = folder.WriteFile("a.dxf", old);
        ScriptedFileDialog chooser(QString::fromStdString((folder.Path() / row.chosen).string()));
        MessageRecorder messages;
        ScopedAtomicFileCalls calls(row.calls);
        std::vector<ShellRequest> shell;
        ShellHandler previousShell = InstallShellHandler([&](const ShellRequest& r) {
            shell.push_back(r);
            return true;
        });
        bool closed = false;
        shown.Export([&](CGraphCadDlg& dialog) {
            dialog.DxfButton()->click();
            closed = dialog.result() == QDialog::Accepted;
        });
        InstallShellHandler(std::move(previousShell));
        // Both failures give the same single message, and neither is followed by the question
        // about opening the file.
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{"不能建立文件."});
        EXPECT_EQ(Bytes(kept), old);
        // Only a.dxf remains: no temporary file is left after the failed rename, and the missing
        // folder was not created.
        EXPECT_EQ(EntriesIn(folder.Path()), 1);
        EXPECT_TRUE(shell.empty());
        // A failed export closes the dialog, unlike a declined replacement.
        EXPECT_TRUE(closed);
    }
}

} // namespace
