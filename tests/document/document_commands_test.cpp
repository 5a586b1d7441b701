// The document's commands: help, manual and web page, the text data import, the calculator, the road
// data query, the curve tools, the locate request on the drawing view, and the chainage labelling in
// a CAD program.

#include "document/acad_chainage_labels.h"
#include "document/document_commands.h"
#include "document/modify_view_link.h"
#include "document/ondrava_pc_doc.h"
#include "drawing/acad_link.h"
#include "drawing/ui/graph_host.h"
#include "drawing/ui/modify_view.h"
#include "files/ui/data_import_dlg.h"
#include "platform/text_utilities.h"
#include "platform/docview/main_window.h"
#include "tools/ui/coord_tran_dlg.h"
#include "tools/ui/curve_calc_dlg.h"
#include "tools/ui/express_dlg.h"
#include "tools/ui/gauss_dlg.h"
#include "tools/ui/ovate_dialog.h"
#include "tools/ui/query_route_dlg.h"
#include "tools/ui/round_calc_dlg.h"
#include "model/route.h"
#include "tests/model/alignment_fixture.h"
#include "tests/document/document_fixture.h"
#include "tests/drawing/drawing_fixture.h"
#include "tests/support/scripted_acad_link.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QElapsedTimer>
#include <QStandardItemModel>
#include <QWidget>

#include <memory>

namespace {

using namespace ondrava;
using namespace ondrava::test;

// Names the suite and adds nothing to the base. Its tests share one pattern: set `runDialog` to
// act as the user inside a modal dialog, send the command through `OnCmdMsg`, then read what the
// fixture recorded in `dialogsRun`, `messages` and `shellRequests`. LocateTest and LabelTest build
// on it.
class CommandsTest : public DocumentTestBase {};

TEST_F(CommandsTest, HelpManualAndWebPageGoToTheDesktop) {
    COndravaPcDoc doc;
    // The order of the ids matters, because the checks below read `shellRequests` by position.
    for (int id : {kIdHelp, kIdManual, kIdWebsite})
        ASSERT_TRUE(doc.OnCmdMsg(id)) << id;
    ASSERT_EQ(shellRequests.size(), 3u);
    EXPECT_EQ(shellRequests[0].kind, ShellRequest::OpenFile);
    EXPECT_EQ(shellRequests[0].target, doc.m_strProgramDir + "Help.chm");
    EXPECT_EQ(shellRequests[1].kind, ShellRequest::ShowInFolder);
    EXPECT_EQ(shellRequests[1].target, doc.m_strProgramDir + "操作手册.pdf");
    EXPECT_EQ(shellRequests[2].kind, ShellRequest::OpenUrl);
    EXPECT_EQ(shellRequests[2].target, "https://ondrava.example/");
    // The targets above are formed by plain concatenation, so the directory has to carry its own
    // trailing slash.
    EXPECT_TRUE(doc.m_strProgramDir.endsWith("/"));
}

// The text data import runs the full conversion, on the project's current route when there is one.
TEST_F(CommandsTest, TextDataImportRunsTheConversionOnTheCurrentRoute) {
    // OnNewDocument is what gives the document a current route; a document that was only
    // constructed has none, which is the second case.
    for (const bool withRoute : {true, false}) {
        SCOPED_TRACE(withRoute);
        COndravaPcDoc doc;
        if (withRoute) {
            ASSERT_TRUE(doc.OnNewDocument());
        }
        // Start values that a correct run cannot leave behind: if the dialog never runs, or is of
        // another type, `mode` stays -1 and the check for 0 fails.
        int mode = -1;
        bool inverseOffered = false;
        runDialog = [&](QDialog& dialog) {
            auto* import = dynamic_cast<CDataImportDlg*>(&dialog);
            if (import != nullptr) {
                mode = import->Mode();
                auto* methods = qobject_cast<QStandardItemModel*>(import->MethodCombo()->model());
                // A combo box has no per-entry enabled state of its own, so the third entry is
                // looked up in the item model behind it.
                inverseOffered = methods->item(2)->isEnabled();
            }
            // Rejecting sets the dialog's result to 0, and that result is returned just as a real
            // modal run would return it.
            dialog.reject();
            return dialog.result();
        };
        ASSERT_TRUE(doc.OnCmdMsg(kIdTextDataImport));
        EXPECT_EQ(mode, 0);
        EXPECT_EQ(inverseOffered, withRoute);
        EXPECT_FALSE(doc.IsModified());
    }
}

// The calculator opens empty, computes while it is open and leaves the document as it was.
TEST_F(CommandsTest, CalculatorRunsTheExpressionDialog) {
    COndravaPcDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    // The expected start text is empty, so the variable begins as something else; otherwise the
    // check would pass even if the dialog never ran.
    QString shownAtStart = QStringLiteral("unset"), result;
    runDialog = [&](QDialog& dialog) {
        // The cast is to a reference, so a dialog of another type throws std::bad_cast here rather
        // than passing unnoticed.
        auto& calculator = dynamic_cast<CExpressDlg&>(dialog);
        // Joining the two texts lets one comparison show that both fields are empty.
        shownAtStart = calculator.ExpressionEdit()->text() + calculator.ResultEdit()->text();
        // Puts a unary minus straight after an operator and before a bracket: 2 * -(4) = -8, shown
        // with six decimals.
        calculator.ExpressionEdit()->setText(QStringLiteral("2*-(3+1)"));
        calculator.OkButton()->click();
        result = calculator.ResultEdit()->text();
        dialog.reject();
        return dialog.result();
    };
    ASSERT_TRUE(doc.OnCmdMsg(kIdCalculator));
    EXPECT_EQ(dialogsRun, 1);
    EXPECT_EQ(shownAtStart, QString());
    EXPECT_EQ(result, QStringLiteral("-8.000000"));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(messages.Texts().empty());
}

// The road data query works on the project's current route: 5 m left of chainage 1000 of the hand
// route lies at (999.7043, 13.9088). It leaves the document unmodified.
TEST_F(CommandsTest, QueryRouteRunsTheQueryDialogOnTheProject) {
    COndravaPcDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    auto* route = new CRoute("hand", &doc.m_project);
    // The index InsertAt returns becomes the current route, which is the one the query works on.
    doc.m_project.currentRoute = doc.m_project.Routes().InsertAt(-1, route);
    route->AddRecord(RK_JDS, Jd(0, 0));
    // The second leg runs (866.0254, 500), so it is 1000 long and turns 30° from the first. With
    // radius 500 and two transitions of 100 the tangent is about 184.18, so the curve starts near
    // chainage 815.82 and chainage 1000 falls on its circular part. There the centre line is at
    // about (998.38, 18.73), heading about 15.38°; 5 to the left adds 5·sin = 1.33 to X and takes
    // 5·cos = 4.82 from Y, giving (999.70, 13.91).
    route->AddRecord(RK_JDS, Jd(1000, 0, 500, 100, 100));
    route->AddRecord(RK_JDS, Jd(1866.0254, 500));
    // The corner points alone cannot be queried by chainage; they have to be turned into line
    // elements first.
    ASSERT_EQ(route->JdToElements(doc.m_project.tolerance, 0, -1), 1);

    QString title, point;
    runDialog = [&](QDialog& dialog) {
        auto& query = dynamic_cast<CQueryRouteDlg&>(dialog);
        title = query.windowTitle();
        query.Edit(CQueryRouteDlg::kChainageEditId)->setText(QStringLiteral("1000"));
        // A negative offset means left of the route.
        query.Edit(CQueryRouteDlg::kOffsetEditId)->setText(QStringLiteral("-5"));
        query.ComputeButton()->click();
        // Nothing is put between the two texts, so the space in the expected string comes from the
        // fields' own padding.
        point = query.Edit(CQueryRouteDlg::kXEditId)->text() + query.Edit(CQueryRouteDlg::kYEditId)->text();
        dialog.reject();
        return dialog.result();
    };
    ASSERT_TRUE(doc.OnCmdMsg(kIdQueryRoute));
    EXPECT_EQ(dialogsRun, 1);
    EXPECT_EQ(title, QStringLiteral(" 数据查询"));
    EXPECT_EQ(point, QStringLiteral("999.7043 13.9088"));
    EXPECT_EQ(doc.m_project.currentAngle, 270.0);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(messages.Texts().empty());
}

// The Gauss conversion and the transform parameters open with their own defaults (both Y constants
// 500 km, the seven parameters chosen) and leave the document as it was.
TEST_F(CommandsTest, GaussAndTransformParameterCommandsRunTheirDialogs) {
    COndravaPcDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    QStringList shown;
    // One handler serves both commands. Each run matches the branch of its own dialog, so the list
    // follows the command order, and an unexpected dialog adds nothing and makes the comparison
    // fail.
    runDialog = [&](QDialog& dialog) {
        if (auto* gauss = dynamic_cast<CGaussDlg*>(&dialog))
            shown << gauss->windowTitle() + gauss->Source().yConstant->text() + gauss->Target().yConstant->text();
        if (auto* transform = dynamic_cast<CCoordTranDlg*>(&dialog))
            shown << transform->windowTitle() + transform->SourceYConstantEdit()->text() +
                         transform->TargetYConstantEdit()->text() +
                         (transform->SevenParametersButton()->isChecked() ? "七" : "四");
        dialog.reject();
        return dialog.result();
    };
    ASSERT_TRUE(doc.OnCmdMsg(kIdGaussProjection));
    ASSERT_TRUE(doc.OnCmdMsg(kIdTransformParameters));
    // Each "500500" is two fields of 500 read one after the other; the last character tells
    // whether seven or four parameters are chosen.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("高斯坐标转换500500"), QStringLiteral("坐标转换参数计算500500七")}));
    EXPECT_EQ(dialogsRun, 2);
    EXPECT_FALSE(doc.IsModified());
}

// The switchback decomposition opens with empty inputs and hands nothing back to the document.
TEST_F(CommandsTest, SwitchbackCommandRunsItsDialogEmpty) {
    COndravaPcDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    QStringList shown;
    runDialog = [&](QDialog& dialog) {
        auto& round = dynamic_cast<CRoundCalcDlg&>(dialog);
        // Gathers the opening state in one list: title, corner name, radius, multiple, and a mark
        // for the confirm button. The button starts disabled, so the expected mark is "-".
        shown << round.windowTitle() << round.Edit(CRoundCalcDlg::kJdNameEditId)->text()
              << round.Edit(CRoundCalcDlg::kRadiusEditId)->text() << QString::number(round.MultipleBox()->value())
              << (round.ConfirmButton()->isEnabled() ? "确定" : "-");
        dialog.reject();
        return dialog.result();
    };
    ASSERT_TRUE(doc.OnCmdMsg(kIdSwitchbackCurve));
    EXPECT_EQ(dialogsRun, 1);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("回头曲线分解计算"), "", "0", "3", "-"}));
    EXPECT_FALSE(doc.IsModified());
}

// The ordinary curve decomposition opens with empty inputs; its "..." buttons show the document's
// transition-curve tool, and nothing comes back to the document.
TEST_F(CommandsTest, OvateCommandRunsItsDialogEmptyWithTheTransitionTool) {
    COndravaPcDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    QString title, radius;
    // A QPointer turns null when its object is deleted, so the check after the command also proves
    // that the tool outlives the dialog that opened it.
    QPointer<QDialog> toolSeen;
    runDialog = [&](QDialog& dialog) {
        auto& ovate = dynamic_cast<COvateDialog&>(dialog);
        title = ovate.windowTitle();
        radius = ovate.findChild<QLineEdit*>(QString::number(COvateDialog::kRadius1Id))->text();
        ovate.Button(COvateDialog::kStartRadiusToolId)->click();
        // Taken between the two clicks, so that the comparison at the end can tell whether the
        // second button made another tool.
        toolSeen = doc.m_pCurveDlg;
        ovate.Button(COvateDialog::kEndRadiusToolId)->click();
        dialog.reject();
        return dialog.result();
    };
    ASSERT_TRUE(doc.OnCmdMsg(kIdOvateCurve));
    EXPECT_EQ(dialogsRun, 1);
    EXPECT_EQ(title, QStringLiteral("普通曲线分解"));
    EXPECT_EQ(radius.toDouble(), 0.0);
    ASSERT_FALSE(toolSeen.isNull());
    EXPECT_TRUE(toolSeen->isVisible());
    EXPECT_EQ(doc.m_pCurveDlg.data(), toolSeen.data()) << "both buttons show the one tool";
    EXPECT_FALSE(doc.IsModified());
}

// The transition-curve tool: one per document, a tool window over the main window, hidden by closing
// with its values kept, shown again by the command or by the opener a dialog is given; it goes with
// the document, or with the main window when that goes first.
TEST_F(CommandsTest, TransitionToolIsTheDocumentsOwn) {
    // Declared outside the document's block, so it can still be asked afterwards whether the tool
    // was deleted.
    QPointer<CCurveCalcDlg> tool;
    // Held by pointer because the second half of the test destroys the window while a document
    // still exists.
    auto window = std::make_unique<QWidget>();
    SetMainWindow(window.get());
    {
        COndravaPcDoc doc;
        EXPECT_TRUE(doc.m_pCurveDlg.isNull()) << "made at first use";
        ASSERT_TRUE(doc.OnCmdMsg(kIdTransitionCurve));
        tool = qobject_cast<CCurveCalcDlg*>(doc.m_pCurveDlg.data());
        ASSERT_FALSE(tool.isNull());
        EXPECT_TRUE(tool->isVisible());
        EXPECT_EQ(tool->parentWidget(), window.get());
        EXPECT_TRUE(tool->windowFlags().testFlag(Qt::Tool));
        // With this attribute set, close() would delete the tool and the typed values would be
        // lost; without it, closing only hides the window.
        EXPECT_FALSE(tool->testAttribute(Qt::WA_DeleteOnClose));
        ASSERT_TRUE(doc.OnCmdMsg(kIdTransitionCurve));
        EXPECT_EQ(doc.m_pCurveDlg.data(), tool.data()) << "the second command shows the same tool";
        EXPECT_EQ(window->findChildren<CCurveCalcDlg*>().size(), 1);

        // Any value that is not the default would do; it is read back after the tool has been
        // closed and shown again.
        tool->LengthEdit()->setText(QStringLiteral("80"));
        EXPECT_TRUE(tool->close());
        ASSERT_FALSE(tool.isNull());
        EXPECT_FALSE(tool->isVisible());
        // The first call returns the opener, the second runs it, as a dialog holding it would.
        doc.TransitionToolOpener()();
        EXPECT_TRUE(tool->isVisible());
        EXPECT_EQ(tool->LengthEdit()->text(), QStringLiteral("80"));
        EXPECT_EQ(dialogsRun, 0) << "modeless, not run through the modal seam";
    }
    // The main window is still alive here, so the deletion cannot have come from the tool's
    // parent.
    EXPECT_TRUE(tool.isNull()) << "the document deletes its tool";

    // The main window goes first and takes the tool with it; the document then has none to delete.
    auto doc = std::make_unique<COndravaPcDoc>();
    ASSERT_TRUE(doc->OnCmdMsg(kIdTransitionCurve));
    ASSERT_FALSE(doc->m_pCurveDlg.isNull());
    // The registered window is cleared before it is destroyed, so nothing can reach it through a
    // stale pointer.
    SetMainWindow(nullptr);
    // Qt deletes child widgets with their parent, and the document's QPointer turns null by
    // itself.
    window.reset();
    EXPECT_TRUE(doc->m_pCurveDlg.isNull());
    // Destroyed explicitly to exercise the path where the tool is already gone; a second delete
    // would show up here.
    doc.reset();
}

// ---- Locate ----

// A drawing view of 400 × 300 joined to the document; the plan is a line from (1000 E, 3000 N) to
// (1100 E, 3050 N).
class LocateTest : public CommandsTest {
protected:
    // Sets up the chain from document to generator to view before the new document is made, so
    // that its first plan is drawn with everything connected. The checks are EXPECT rather than
    // ASSERT because a fatal assertion returns from the function, which a constructor does not
    // allow.
    LocateTest() : host_(PlanBuilders()) {
        host_.Generator().SetDebounce(std::chrono::milliseconds(1));
        EXPECT_TRUE(host_.Generator().StartWorker());
        doc.SetGraphGenerator(&host_.Generator());
        view = std::make_unique<CModifyView>(&host_.Generator());
        link_ = std::make_unique<CModifyViewLink>(view.get());
        doc.AddDrawingView(link_.get());
        view->resize(400, 300);
        view->show();
        EXPECT_TRUE(doc.OnNewDocument());
        doc.SendInitialUpdate();
        QElapsedTimer timer;
        timer.start();
        // The plan is built on a worker and arrives through the event loop, so events have to be
        // processed while waiting. The 20 second limit turns a plan that never comes into a failed
        // check instead of a hang.
        while (host_.Generator().PlanList().lines.empty() && timer.elapsed() < 20000)
            QApplication::processEvents();
        EXPECT_FALSE(host_.Generator().PlanList().lines.empty());
    }
    // Undoes the connections from the outside in: the document drops the link before the view
    // behind it is destroyed, and lets go of the generator last.
    ~LocateTest() override {
        doc.RemoveView(link_.get());
        view.reset();
        doc.SetGraphGenerator(nullptr);
    }

    static GraphBuilders PlanBuilders() {
        GraphBuilders builders;
        builders.plan = [](GraphBuild& build) {
            // The last four values are two points, each given as east and then north, while
            // `m_locateBox` in the tests below takes north first.
            build.out.AddLine(0, 1, 0, 0, 1, 1000, 3000, 1100, 3050);
            return 0;
        };
        return builders;
    }

    // Client pixel of a world point, by the view's own transform.
    double ClientX(double east) const { return (east - view->Transform().ox) / view->Transform().s - view->Transform().W; }
    // Pixel rows grow downwards while north grows upwards, hence the subtraction. `s` is world
    // units per pixel and `oy` is the north shown at row T: at s = 2, a point 20 south of `oy`
    // lies 10 pixels below T.
    double ClientY(double north) const { return view->Transform().T - (north - view->Transform().oy) / view->Transform().s; }

    // Declared first and therefore destroyed last, after the document and the view that hold its
    // generator's address.
    CGraphGeneratorHost host_;
    COndravaPcDoc doc;
    std::unique_ptr<CModifyView> view;
    std::unique_ptr<CModifyViewLink> link_;
};

TEST_F(LocateTest, ModeThreeCentresThePointBelowTheToolbar) {
    const ViewTransform& t = view->Transform();
    // The pixel numbers expected below hold only for this exact size, so the test stops here if
    // the view got another one.
    ASSERT_EQ(t.W, 400);
    ASSERT_EQ(t.H, 300);
    ASSERT_GT(t.T, 0);
    const double scale = t.s;
    // Mode 3 takes the first two box values as a single point and keeps the scale.
    doc.m_nLocateMode = 3;
    doc.m_locateBox[0] = 2000; // north
    doc.m_locateBox[1] = 5000; // east
    doc.LocateInGraphicsView();
    EXPECT_EQ(t.s, scale);
    EXPECT_NEAR(ClientX(5000), 200, 1);
    // The top T pixels are not free, so the middle is that of the rows from T to 300: with T = 40
    // it would be 40 + 260 / 2 = 170. Allows one pixel for rounding.
    EXPECT_NEAR(ClientY(2000), t.T + (300 - t.T) / 2.0, 1);
}

TEST_F(LocateTest, ModeTwoFitsTheBoxWithEastAcross) {
    const ViewTransform& t = view->Transform();
    doc.m_nLocateMode = 2;
    // 100 north by 380 east: across it needs 1 unit a pixel over the 380 usable pixels, while the
    // height alone would need less than 1.
    const double box[4] = {0, 0, 100, 380};
    // The order is south, west, north, east. If the axes were swapped, the 380 would run up the
    // view and the scale would come out above 1.
    std::copy(box, box + 4, doc.m_locateBox);
    doc.LocateInGraphicsView();
    EXPECT_DOUBLE_EQ(t.s, 1.0);
    // A margin of 10 pixels stays free on each side: 400 - 2 × 10 = 380 usable pixels for 380
    // units, so east 0 lands on 10 and east 380 on 390.
    EXPECT_NEAR(ClientX(0), 10, 1);
    EXPECT_NEAR(ClientX(380), 390, 1);
}

TEST_F(LocateTest, ModeOneShowsTheWholeDrawing) {
    // First moves the view far away from the line, so that mode 1 has something to undo and the
    // checks cannot pass on the starting view.
    doc.m_nLocateMode = 3;
    doc.m_locateBox[0] = -1e6;
    doc.LocateInGraphicsView();
    doc.m_nLocateMode = 1;
    doc.LocateInGraphicsView();
    const ViewTransform& t = view->Transform();
    for (auto [east, north] : {std::pair{1000.0, 3000.0}, {1100.0, 3050.0}}) {
        EXPECT_GE(ClientX(east), 0);
        EXPECT_LE(ClientX(east), t.W);
        EXPECT_GE(ClientY(north), t.T);
        EXPECT_LE(ClientY(north), t.H);
    }
    // The bounds above would also hold for a drawing shrunk to a dot. The line is 100 wide, so it
    // covers 100 / s pixels, which must be more than half of the usable 380, that is 190.
    EXPECT_GT(100 / t.s, (t.W - 20) / 2.0);
}

TEST_F(LocateTest, AHiddenViewOrNoModeIsLeftAlone) {
    // A copy rather than a reference, since it has to keep the values from before the calls.
    const ViewTransform before = view->Transform();
    // The two conditions are tried one at a time: no mode while the view is visible, then a valid
    // mode with a far-off point while it is hidden. The comparisons are exact because nothing may
    // be recomputed.
    doc.m_nLocateMode = 0;
    doc.LocateInGraphicsView();
    view->hide();
    doc.m_nLocateMode = 3;
    doc.m_locateBox[0] = -1e6;
    doc.LocateInGraphicsView();
    EXPECT_EQ(view->Transform().ox, before.ox);
    EXPECT_EQ(view->Transform().oy, before.oy);
    EXPECT_EQ(view->Transform().s, before.s);
}

// ---- Chainage labels in a CAD program ----

class LabelTest : public CommandsTest {
protected:
    LabelTest() {
        // Each link the command asks for works on the fixture's `script`, so the answers and the
        // records outlive the link itself. The lambda holds `this`, which is why the destructor
        // has to put the earlier factory back.
        previousFactory_ = InstallAcadLinkFactory([this] { return std::make_unique<ScriptedAcadLink>(script); });
        window.show();
        SetMainWindow(&window);
        EXPECT_TRUE(doc.OnNewDocument());
        // Due north from (0, 0), chainage 0 to 100; grade from 100 to 110.
        CRoute& route = *doc.m_project.GetCurrentRoute();
        BuildStraightRoute(route, 100);
        // A rise of 10 over 100 m makes the design height easy to follow: 100 + 0.1 × 40 = 104 at
        // chainage 40 and 106 at chainage 60.
        route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{0, 100, 0});
        route.AddRecord(RK_PROFILE_DATAS, GRADE_POINT{100, 110, 0});
    }
    ~LabelTest() override {
        SetMainWindow(nullptr);
        InstallAcadLinkFactory(std::move(previousFactory_));
    }

    // Two points labelled.
    void ScriptTwoPoints() {
        // Used in the order the prompts come: the text height, where "abc" is no number and gives
        // the default 3.0; an empty name, which takes the offered 1; and a name whose spaces are
        // trimmed.
        script.strings = {"abc", "", " A7 "};
        // The picks alternate between a point and the place for its text, and the failed pick ends
        // the loop. x is east and y is north, so the pick (5, 40) is labelled X = 40, Y = 5.
        script.points = {{true, {5, 40, 1}}, {true, {2, 45, 0}}, {true, {-3, 60, 0}}, {true, {10, 62, 0}}, {false, {}}};
    }

    CadScript script;
    QWidget window;
    COndravaPcDoc doc;

private:
    AcadLinkFactory previousFactory_;
};

TEST_F(LabelTest, TheTextHeightIsANumberAboveZero) {
    // Text that is not a number, or a number not above zero, falls back to 3.0. Leading spaces and
    // trailing characters do not matter, so " 4x" reads as 4.
    const std::pair<const char*, double> cases[] = {{"abc", 3.0}, {"", 3.0}, {"0", 3.0}, {"-2", 3.0}, {"2.5", 2.5}, {" 4x", 4.0}};
    for (const auto& [answer, height] : cases)
        EXPECT_EQ(LabelTextHeight(answer), height) << answer;
}

TEST_F(LabelTest, PointsAreLabelledBesideTheirTextPositionAndTabled) {
    ScriptTwoPoints();
    // The answer to the question about saving is queued before the command runs, as the command
    // asks it before returning.
    messages.Answer(IDNO);
    ASSERT_TRUE(doc.OnCmdMsg(kIdAcadLabels));
    EXPECT_EQ(script.connectModes, std::vector<int>{0});
    EXPECT_EQ(script.disconnects, 1);
    EXPECT_TRUE(script.windowHiddenWhilePicking);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"数据是否保存为文件?"});
    EXPECT_EQ(messages.Messages()[0].type, MB_YESNO | MB_ICONQUESTION);
    // The offered name counts the labelled points, 1 and then 2, even though the first kept its
    // default and the second got a name of its own. The last prompt is the pick that ends the
    // loop.
    EXPECT_EQ(script.prompts,
              (std::vector<std::string>{"请输入标注文字大小<3.0>:", "请选取待标注点:", "请输入文字定位点:",
                                        "请输入点名<1>:", "请选取待标注点:", "请输入文字定位点:",
                                        "请输入点名<2>:", "请选取待标注点:"}));

    // Point 1 at chainage 40, 5 right, its text to the left: the lines end at T = (2, 45). The
    // longer line has 25 characters: W = 25 × 3 × 0.7.
    ASSERT_EQ(script.texts.size(), 6u);
    // 25 × 3 × 0.7 = 52.5. The 25 counts characters, with each Chinese one as a single character,
    // so the left end of the text is at 2 - 52.5 = -50.5.
    const double w1 = 25 * 3 * 0.7;
    EXPECT_EQ(script.texts[0].text, "1:X= 40.000 Y=  5.000");
    EXPECT_EQ(script.texts[1].text, "桩号=  K0+040.000 偏距=5.000 ");
    EXPECT_EQ(script.texts[2].text, "设计高=104.000 点高=104.000");
    // Relative to the line at y = 45, the first text sits 1 above and the other two 4 and 8 below.
    const double ys[] = {46, 41, 37};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(script.texts[i].at.x, 2 - w1) << i;
        EXPECT_DOUBLE_EQ(script.texts[i].at.y, ys[i]) << i;
        EXPECT_EQ(script.texts[i].height, 3.0);
    }
    // Two lines for each point: a leader from the point to T, then a rule from T along the width
    // of the text.
    ASSERT_EQ(script.lines.size(), 4u);
    EXPECT_EQ(script.lines[0].first.x, 5);
    EXPECT_EQ(script.lines[0].first.y, 40);
    EXPECT_EQ(script.lines[0].second.x, 2);
    // T at x = 2 lies left of the point at x = 5, so the rule and the text run to the left of T.
    EXPECT_DOUBLE_EQ(script.lines[1].second.x, 2 - w1);
    EXPECT_EQ(script.lines[1].second.y, 45);

    // Point 2 at chainage 60, 3 left, its text to the right of T = (10, 62); 26 characters.
    EXPECT_EQ(script.texts[3].text, "A7:X= 60.000 Y= -3.000");
    EXPECT_EQ(script.texts[4].text, "桩号=  K0+060.000 偏距=-3.000 ");
    EXPECT_DOUBLE_EQ(script.texts[3].at.x, 10);
    // Here T at x = 10 lies right of the point at x = -3, so the text starts at T and the rule
    // ends at 10 + 54.6 = 64.6. The minus sign in the offset is the 26th character.
    EXPECT_DOUBLE_EQ(script.lines[3].second.x, 10 + 26 * 3 * 0.7);
}

TEST_F(LabelTest, TheTableIsSavedAsGbkTextWithTxtAddedWhenMissing) {
    const struct {
        const char* chosen;
        const char* written;
    } cases[] = {{"labels", "labels.txt"}, {"labels.txt", "labels.txt"}, {"x.txt.bak", "x.txt.bak"}};
    // Only the header holds Chinese text, so it alone needs converting; the rows are plain ASCII.
    // X and Y are padded to seven characters, the other numbers are not.
    const std::string table = Utf8ToAnsi("点名,坐标X,坐标Y,设计高,点高,桩号,偏距\r\n") +
                              "1, 40.000,  5.000,104.000,104.000,40.000,5.000\r\n"
                              "A7, 60.000, -3.000,106.000,106.000,60.000,-3.000\r\n";
    for (const auto& c : cases) {
        // The previous pass used up the scripted answers, so they are set again for each name.
        ScriptTwoPoints();
        shellRequests.clear();
        messages.Answer(IDYES);
        fileAnswers.push_back(Q(folder.Path() / c.chosen));
        doc.OnAcadLabels();
        ASSERT_FALSE(fileRequests.empty());
        // `fileRequests` is not cleared between passes, so the newest entry is the one to look at.
        EXPECT_EQ(fileRequests.back().filter, "坐标数据文件(*.txt)");
        EXPECT_TRUE(fileRequests.back().save);
        EXPECT_EQ(ReadFileBytes(folder.Path() / c.written), table) << c.chosen;
        ASSERT_EQ(shellRequests.size(), 1u) << c.chosen;
        EXPECT_EQ(shellRequests[0].kind, ShellRequest::OpenFile);
        EXPECT_EQ(shellRequests[0].target, Q(folder.Path() / c.written));
    }
}

TEST_F(LabelTest, ATableThatCannotBeWrittenIsReported) {
    ScriptTwoPoints();
    // A regular file stands where the path needs a directory, so creating the table fails whatever
    // rights the user running the test has.
    const std::string blocker = folder.WriteFile("blocker", "x");
    messages.Answer(IDYES);
    fileAnswers.push_back(QString::fromStdString(blocker + "/labels.txt"));
    doc.OnAcadLabels();
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"数据是否保存为文件?", "不能建立文件"}));
    EXPECT_TRUE(shellRequests.empty());
    // The link is released once even though saving failed.
    EXPECT_EQ(script.disconnects, 1);
}

TEST_F(LabelTest, PointsOffTheRouteAreSkippedWithoutAQuestion) {
    // A route without line elements holds no point at all.
    ASSERT_TRUE(doc.OnNewDocument());
    // Only the text height is scripted, because no name should be asked for.
    script.strings = {"2"};
    // With both points off the route, (2, 45) is taken as the next point to label, not as a text
    // position; hence three equal prompts in a row.
    script.points = {{true, {5, 40, 0}}, {true, {2, 45, 0}}, {false, {}}};
    messages.Answer(IDNO);
    doc.OnAcadLabels();
    EXPECT_EQ(script.prompts, (std::vector<std::string>{"请输入标注文字大小<3.0>:", "请选取待标注点:", "请选取待标注点:",
                                                        "请选取待标注点:"}));
    EXPECT_EQ(script.baseGiven, (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(script.texts.empty());
    EXPECT_TRUE(script.lines.empty());
}

TEST_F(LabelTest, WithoutARouteOrACadProgramNothingIsLabelled) {
    // The platform's own link: no CAD program runs.
    InstallAcadLinkFactory({});
    doc.OnAcadLabels();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"请先打开AutoCAD, 再进行操作."});
    EXPECT_TRUE(window.isVisible());

    // The scripted link is back, but its connection fails first: the command then ends without a
    // prompt and without a second message.
    InstallAcadLinkFactory([this] { return std::make_unique<ScriptedAcadLink>(script); });
    script.connectResult = 0;
    doc.OnAcadLabels();
    EXPECT_TRUE(script.prompts.empty());
    EXPECT_EQ(messages.Texts().size(), 1u);

    // Connecting would now succeed, so the missing route is the only thing left to stop the
    // command.
    script.connectResult = 1;
    doc.m_project.currentRoute = -1;
    doc.OnAcadLabels();
    // The one connection counted is the failed attempt above, which shows that the route is
    // checked before connecting.
    EXPECT_EQ(script.connects, 1);
}

} // namespace
