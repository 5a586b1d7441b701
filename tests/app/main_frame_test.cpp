// The main window: toolbar, menus, status panes, title, the View commands on the right column, the
// left column's rows by tab, and dropped files.

#include "document/data_kind.h"
#include "app/hide_splitter_wnd.h"
#include "views/left/left_view.h"
#include "app/lock_indicators.h"
#include "app/main_frame.h"
#include "app/pane_focus.h"
#include "app/single_instance.h"
#include "views/left/record_view.h"
#include "views/left/section_dialog.h"
#include "views/left/work_view.h"
#include "platform/ui/property_grid.h"
#include "drawing/draw_mode.h"
#include "drawing/graph_generator.h"
#include "drawing/ui/modify_view.h"
#include "model/route.h"
#include "files/section_file.h"
#include "platform/atomic_file.h"
#include "platform/docview/command_router.h"
#include "platform/docview/single_doc_manager.h"
#include "tools/ui/curve_calc_dlg.h"
#include "views/ondrava_pc_view.h"
#include "tests/app/shell_fixture.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QPointer>
#include <QMimeData>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <QTreeWidget>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <random>

namespace {

using namespace ondrava::test;

class MainFrameTest : public ShellTestBase {
protected:
    void SetUp() override {
        ASSERT_TRUE(Start(app));
        frame = app.Frame();
        right = frame->RightSplitter();
    }
    bool DrawingShows() const { return !frame->DrawingView()->isHidden(); }
    bool GridShows() const { return !frame->GridView()->isHidden(); }
    CCmdUI State(int id) const { return app.Router()->QueryState(id); }

    COndravaPcApp app;
    CMainFrame* frame = nullptr;
    CSecondSpli* right = nullptr;
};

TEST_F(MainFrameTest, ToolbarMenusStatusPanesAndTitle) {
    std::vector<int> toolbar;
    for (QAction* action : frame->ToolBar()->actions())
        toolbar.push_back(action->isSeparator() ? 0 : action->data().toInt());
    const std::vector<int> expected = {57600, 57601, 57603, 0,     57635, 57634, 57637, 0,     32797, 0,
                                       57609, 57607, 0,     32855, 32838, 32854, 0,     33007};
    EXPECT_EQ(toolbar, expected);

    QStringList titles;
    for (QAction* menu : frame->menuBar()->actions())
        titles << menu->text();
    EXPECT_EQ(titles, (QStringList{"文件(&F)", "视图(&V)", "工具(&T)", "计算器(&C)", "帮助(&H)"}));
    std::vector<int> fileMenu;
    QStringList printEntries;
    for (QAction* action : frame->menuBar()->actions().at(0)->menu()->actions()) {
        if (!action->isSeparator()) fileMenu.push_back(action->data().toInt());
        if (action->data().toInt() == 57607 || action->data().toInt() == 57609)
            printEntries << action->text() + QLatin1Char('|') + action->shortcut().toString();
    }
    for (int id : {57616, 57617, 57618, 57619, 57606, 57665})
        EXPECT_NE(std::find(fileMenu.begin(), fileMenu.end(), id), fileMenu.end()) << id;
    EXPECT_EQ(printEntries, (QStringList{"打印(&P)...|Ctrl+P", "打印预览(&V)|"}));
    std::vector<int> toolsMenu;
    for (QAction* action : frame->menuBar()->actions().at(2)->menu()->actions())
        if (!action->isSeparator()) toolsMenu.push_back(action->data().toInt());
    EXPECT_NE(std::find(toolsMenu.begin(), toolsMenu.end(), ondrava::kIdDataExchange), toolsMenu.end());

    // The drawing view's cursor read-out goes to panes 1 and 2.
    ASSERT_NE(frame->StatusPane(1), nullptr);
    EXPECT_EQ(frame->StatusPane(1)->width(), 200);
    EXPECT_EQ(frame->StatusPane(2)->width(), 200);
    emit frame->DrawingView()->readout(QStringLiteral("X=   1234.5000"), QStringLiteral("Y=    -12.0000"));
    EXPECT_EQ(frame->StatusPane(1)->text(), QStringLiteral("X=   1234.5000"));
    EXPECT_EQ(frame->StatusPane(2)->text(), QStringLiteral("Y=    -12.0000"));

    EXPECT_EQ(frame->windowTitle(), QStringLiteral("无标题 - OndravaV2.30-20240303"));

    // Then the lock panes, empty where the platform gives no lock state (offscreen here).
    ASSERT_NE(frame->LockIndicators(), nullptr);
    const QList<QLabel*> panes = frame->statusBar()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    const int caps = static_cast<int>(panes.indexOf(frame->LockIndicators()->Caps()));
    EXPECT_GT(caps, static_cast<int>(panes.indexOf(frame->StatusPane(2))));
    EXPECT_EQ(frame->LockIndicators()->Caps()->text() + frame->LockIndicators()->Num()->text() +
                  frame->LockIndicators()->Scroll()->text(),
              QString());
}

// "缓和曲线推算" from the Tools menu twice, then from the element page's context menu: always the
// document's one tool over the main window, which closing only hides.
TEST_F(MainFrameTest, TransitionToolIsOneToolFromTheMenuAndTheElementPage) {
    COndravaPcDoc* doc = app.Document();
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(app.Router()->Execute(ondrava::kIdTransitionCurve));
    QPointer<CCurveCalcDlg> tool = qobject_cast<CCurveCalcDlg*>(doc->m_pCurveDlg.data());
    ASSERT_FALSE(tool.isNull());
    EXPECT_EQ(tool->parentWidget(), frame);
    EXPECT_EQ(frame->findChildren<CCurveCalcDlg*>().size(), 1);
    EXPECT_TRUE(tool->isVisible());
    tool->LengthEdit()->setText(QStringLiteral("60"));
    tool->close();
    ASSERT_FALSE(tool.isNull());
    EXPECT_FALSE(tool->isVisible());

    auto* view = dynamic_cast<COndravaPcView*>(frame->GridView());
    ASSERT_NE(view, nullptr);
    doc->m_project.GetCurrentRoute()->alignmentMethod = 1;
    doc->m_nDataKind = DK_ELEMENT_LINE;
    view->OnUpdate(nullptr, 0);
    ASSERT_EQ(doc->m_nDataKind, DK_ELEMENT_LINE);
    view->Grid()->SetFocusCell(1, 1);
    view->OnRightClick(1, 1, frame->mapToGlobal(QPoint(100, 100)));
    auto* menu = view->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QAction* entry = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("缓和曲线推算(&X)")) entry = action;
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    menu->close();
    EXPECT_EQ(doc->m_pCurveDlg.data(), tool.data());
    EXPECT_TRUE(tool->isVisible());
    EXPECT_EQ(tool->LengthEdit()->text(), QStringLiteral("60"));
    EXPECT_EQ(frame->findChildren<CCurveCalcDlg*>().size(), 1);
}

TEST_F(MainFrameTest, ViewCommandsHideAndShowTheRightColumnsRows) {
    const QList<int> heights = right->sizes();
    // "隐藏图形窗口" twice: the drawing ends hidden both times, its item checked.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(app.Router()->Execute(ondrava::kIdHideGraphics));
        EXPECT_FALSE(DrawingShows());
        EXPECT_TRUE(GridShows());
        EXPECT_TRUE(State(ondrava::kIdHideGraphics).Checked());
    }
    // "隐藏数据窗口": the drawing alone.
    EXPECT_TRUE(app.Router()->Execute(ondrava::kIdHideData));
    EXPECT_TRUE(DrawingShows());
    EXPECT_FALSE(GridShows());
    EXPECT_TRUE(State(ondrava::kIdHideData).Checked());
    EXPECT_FALSE(State(ondrava::kIdHideGraphics).Checked());
    // "数据图形窗口": both, at their former heights.
    EXPECT_TRUE(app.Router()->Execute(ondrava::kIdViewDataAndGraphics));
    EXPECT_TRUE(DrawingShows());
    EXPECT_TRUE(GridShows());
    EXPECT_FALSE(State(ondrava::kIdHideData).Checked());
    QCoreApplication::processEvents();
    EXPECT_NEAR(right->sizes().at(0), heights.at(0), 1);
    EXPECT_NEAR(right->sizes().at(1), heights.at(1), 1);

    // The result tables have no drawing: the three commands are disabled there.
    for (int page : {kTableBorder + 1, kTableBorder - 1}) {
        app.Document()->m_nDataKind = page;
        for (int id : {ondrava::kIdViewDataAndGraphics, ondrava::kIdHideGraphics, ondrava::kIdHideData})
            EXPECT_EQ(State(id).Enabled(), page > kTableBorder) << page << " " << id;
    }
    EXPECT_FALSE(app.Router()->Execute(ondrava::kIdHideGraphics));
    EXPECT_TRUE(DrawingShows());
}

TEST_F(MainFrameTest, ShowGraphicsWindowActsOnlyWhenTheColumnCanChange) {
    frame->ShowGraphicsWindow(1, true); // nothing hidden: nothing to show
    EXPECT_TRUE(DrawingShows());
    frame->ShowGraphicsWindow(1, false);
    EXPECT_FALSE(DrawingShows());
    frame->ShowGraphicsWindow(0, false); // something hidden already: nothing more goes
    EXPECT_TRUE(GridShows());
    frame->m_bShowGraphics = 0;
    frame->ShowGraphicsWindow(1, true);
    EXPECT_TRUE(DrawingShows());
    EXPECT_EQ(frame->m_bShowGraphics, 1);
    EXPECT_EQ(frame->m_bShowData, 1);
}

TEST_F(MainFrameTest, LeftViewsAreFoundByTabAndTheirRowsHideByTab) {
    CFirstSpli* left = frame->LeftSplitter();
    for (int tab = 0; tab < 4; ++tab) {
        ASSERT_NE(frame->FindLeftView(tab), nullptr) << tab;
        EXPECT_EQ(frame->FindLeftView(tab)->TabIndex(), tab);
    }
    EXPECT_EQ(frame->FindLeftView(4), nullptr);

    // The tab switch's pattern: every row back, then the other tabs' rows hidden from the last.
    frame->ShowAllLeftRows();
    ASSERT_EQ(left->GetRowCount(), 4);
    for (int tab : {3, 1, 0})
        frame->HideLeftRow(tab);
    EXPECT_EQ(left->GetRowCount(), 1);
    EXPECT_EQ(frame->VisibleLeftView(), frame->FindLeftView(2));
    EXPECT_FALSE(State(ondrava::kIdDataExchange).Enabled()) << "the road-design view's command";

    frame->ShowAllLeftRows();
    for (int tab : {3, 2, 1})
        frame->HideLeftRow(tab);
    EXPECT_EQ(frame->VisibleLeftView(), frame->FindLeftView(0));
    EXPECT_TRUE(State(ondrava::kIdDataExchange).Enabled());
}

// A file that does not open leaves the window as a new project shows it, whatever was shown before:
// the road-design tab with its input tree, the new project's first page, the drawing under the grid.
TEST_F(MainFrameTest, AFailedOpenShowsTheNewProjectsFirstInputPage) {
    const std::string good = WriteProject(folder.Path() / "good.rod", "Main", 2);
    const std::string bytes = ReadFileBytes(good);
    std::string noise(4096, '\0');
    std::mt19937 generator(20);
    for (char& c : noise)
        c = static_cast<char>(generator());
    noise[0] = '\xA7'; // a negative version word, as half of all random files have
    const struct {
        const char* label;
        std::string path;
        const char* message;
    } cases[] = {
        {"random bytes", folder.WriteFile("noise.rod", noise), "不能打开文件"},
        {"empty", folder.WriteFile("empty.rod", ""), "不能打开文件"},
        {"truncated head", folder.WriteFile("head.rod", bytes.substr(0, 30)), "不能打开文件"},
        {"truncated route", folder.WriteFile("route.rod", bytes.substr(0, bytes.size() - 20)),
         "读路线出错  Main  -4"},
    };
    auto* work = dynamic_cast<CWorkView*>(frame->FindLeftView(0));
    ASSERT_NE(work, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Before: the curve table of an opened project, which has no drawing.
        ASSERT_TRUE(app.Manager()->OpenDocumentFile(Q(good)));
        work->OnShowResults();
        work->ResultTree()->setCurrentItem(CLeftView::FindTreeItem(work->ResultTree(), nullptr, "直曲表"));
        ASSERT_EQ(app.Document()->m_nDataKind, DK_CURVE_TABLE);
        ASSERT_FALSE(DrawingShows());

        ondrava::test::MessageRecorder recorder;
        EXPECT_FALSE(app.Manager()->OpenDocumentFile(QString::fromStdString(c.path)));
        EXPECT_EQ(recorder.Texts(), std::vector<std::string>{c.message});
        EXPECT_STREQ(app.Document()->m_project.GetCurrentRoute()->name, "Road01");
        EXPECT_EQ(frame->VisibleLeftView(), work);
        EXPECT_FALSE(work->IsResultTreeShown());
        EXPECT_FALSE(work->InputTree()->isHidden());
        EXPECT_TRUE(work->ResultTree()->isHidden());
        ASSERT_NE(work->InputTree()->currentItem(), nullptr);
        EXPECT_EQ(work->InputTree()->currentItem()->text(0), QStringLiteral("控制点"));
        EXPECT_EQ(app.Document()->m_nDataKind, DK_CONTROL_POINTS);
        EXPECT_TRUE(GridShows());
        EXPECT_TRUE(DrawingShows());
    }
}

// The data-record tab holds the field-record view, which the commands reach while it is shown. Its
// edits are asked for before the window goes: Yes writes them, a failed save keeps the window.
TEST_F(MainFrameTest, ClosingTheWindowAsksForAModifiedSectionFile) {
    auto* records = dynamic_cast<COndravaRecordView*>(frame->FindLeftView(3));
    ASSERT_NE(records, nullptr);
    frame->FindLeftView(0)->SelectTab(3);
    ASSERT_EQ(frame->VisibleLeftView(), records);

    CSectionFile file;
    file.SetKind(DFK_MEASURED_SECTIONS);
    for (double chainage : {100.0, 200.0}) {
        MEASURED_SECTION section;
        section.chainage = chainage;
        std::strcpy(section.name, "Road01");
        file.AddSection(section);
    }
    const std::string path = (folder.Path() / "a.sd").string();
    ASSERT_EQ(file.Write(path.c_str()), 1);
    records->InputTree()->setCurrentItem(records->SectionFolder());
    records->OpenRecordFile(QString::fromStdString(path));
    ASSERT_EQ(records->SectionFolder()->childCount(), 2);
    runDialog = [](QDialog& dialog) {
        dynamic_cast<CSectionDlg&>(dialog).m_dChainage = 150.0;
        return int(QDialog::Accepted);
    };
    EXPECT_TRUE(State(ondrava::kIdAddSection).Enabled());
    EXPECT_TRUE(app.Router()->Execute(ondrava::kIdAddSection));
    ASSERT_EQ(records->SectionFolder()->childCount(), 3);

    ondrava::test::MessageRecorder recorder;
    {
        ondrava::AtomicFileCalls failing;
        failing.rename = [](const char*, const char*) {
            errno = EIO;
            return -1;
        };
        const ondrava::AtomicFileCalls previous = ondrava::InstallAtomicFileCalls(failing);
        recorder.Answer(IDYES);
        EXPECT_FALSE(frame->close());
        ondrava::InstallAtomicFileCalls(previous);
    }
    EXPECT_TRUE(frame->isVisible());
    recorder.Answer(IDYES);
    EXPECT_TRUE(frame->close());
    const std::string question = "土方断面记录文件已修改，是否保存?";
    EXPECT_EQ(recorder.Texts(), (std::vector<std::string>{question, "不能保存文件.", question}));
    CSectionFile saved;
    ASSERT_GE(saved.Load(path.c_str(), true), 0);
    EXPECT_EQ(saved.ParseRecords(), 3);
}

// Every page change shows the new page's drawing: back from the forward computation's cross section
// to the intersection-point page ("数据" from the result tree), the plan shows again.
TEST_F(MainFrameTest, APageChangeDrawsTheNewPagesDrawing) {
    COndravaPcDoc* doc = app.Document();
    ondrava::CGraphGenerator& generator = *doc->GraphGenerator();
    auto settled = [&] {
        return QTest::qWaitFor(
            [&] { return !generator.BuildsPending() && generator.GraphState() == ondrava::kGraphIdle; }, 10000);
    };
    CRoute* route = doc->m_project.GetCurrentRoute();
    const double points[3][2] = {{0, 0}, {1000, 0}, {1000, 1000}};
    for (const auto& p : points) {
        JD_POINT jd{};
        jd.N = p[0];
        jd.E = p[1];
        if (p[0] == 1000 && p[1] == 0) jd.Radius = 500;
        route->AddRecord(RK_JDS, jd);
    }
    ASSERT_EQ(route->JdToElements(doc->m_project.tolerance, 0, -1), 1);
    doc->m_forwardInputs = {1000, 0};
    auto* work = dynamic_cast<CWorkView*>(frame->FindLeftView(0));
    ASSERT_NE(work, nullptr);

    work->InputTree()->setCurrentItem(CLeftView::FindTreeItem(work->InputTree(), nullptr, "平面设计线"));
    ASSERT_EQ(doc->m_nDataKind, DK_JD_LINE);
    ASSERT_TRUE(settled());
    EXPECT_EQ(generator.TakenMode(), ondrava::DM_PLAN);

    ASSERT_TRUE(app.Router()->Execute(ondrava::kIdShowResults));
    work->ResultTree()->setCurrentItem(CLeftView::FindTreeItem(work->ResultTree(), nullptr, "道路正算"));
    ASSERT_EQ(doc->m_nDataKind, DK_FORWARD);
    ASSERT_TRUE(settled());
    ASSERT_EQ(generator.TakenMode(), ondrava::DM_CROSS_SECTION);
    ASSERT_EQ(generator.DrawListSet(), ondrava::DrawListSetForMode(ondrava::DM_CROSS_SECTION, 0));

    ASSERT_TRUE(app.Router()->Execute(ondrava::kIdShowDataInput));
    ASSERT_EQ(doc->m_nDataKind, DK_JD_LINE);
    ASSERT_TRUE(settled());
    EXPECT_EQ(generator.TakenMode(), ondrava::DM_PLAN);
    EXPECT_EQ(generator.DrawListSet(), ondrava::DrawListSetForMode(ondrava::DM_PLAN, 0));
}

// Every button of every toolbar (the main one, the left views', the grid's and the drawing's) shows a
// picture and keeps its tip; only the drawing's scale read-out is text.
TEST_F(MainFrameTest, EveryToolbarButtonShowsAPictureWithItsTip) {
    auto drawn = [](const QIcon& icon) {
        const QImage image = icon.pixmap(16, 16).toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) != 0) return true;
        return false;
    };
    int buttons = 0;
    for (QToolBar* bar : frame->findChildren<QToolBar*>()) {
        for (QAction* action : bar->actions()) {
            if (action->isSeparator() || qobject_cast<QWidgetAction*>(action) != nullptr) continue;
            const int id = action->data().toInt();
            if (id == CModifyViewToolBar::kIdScaleText || id == CModifyViewToolBar::kIdSpare) continue;
            ++buttons;
            const QString where = bar->objectName() + QLatin1Char(' ') + action->toolTip();
            EXPECT_TRUE(drawn(action->icon())) << where.toStdString();
            EXPECT_FALSE(action->toolTip().isEmpty()) << where.toStdString();
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
            ASSERT_NE(button, nullptr) << where.toStdString();
            EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly) << where.toStdString();
        }
    }
    EXPECT_GT(buttons, 50);
}

// The keyboard reaches every pane: F6 and Shift+F6 go round the shown tree, the grid, the property
// grid and the drawing, a frame marks the pane with the focus, and Ctrl+PgDn / Ctrl+PgUp switch the
// left tab.
TEST_F(MainFrameTest, F6GoesRoundThePanesAndCtrlPageSwitchesTheLeftTab) {
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    CPaneFocus* panes = frame->PaneFocus();
    ASSERT_NE(panes, nullptr);
    CLeftView* road = frame->FindLeftView(0);
    auto* grid = dynamic_cast<COndravaPcView*>(frame->GridView());
    ASSERT_NE(grid, nullptr);
    const std::vector<QWidget*> order = {road->InputTree(), grid->Grid(), road->PropertyGrid()->Tree(),
                                         frame->DrawingView()};
    road->InputTree()->setFocus();
    QCoreApplication::processEvents();
    auto press = [](QKeyCombination keys) {
        QTest::keyClick(QApplication::focusWidget(), keys.key(), keys.keyboardModifiers());
        QCoreApplication::processEvents();
    };
    // Going through the pages with the arrow keys keeps the keyboard in the tree.
    const int firstPage = app.Document()->m_nDataKind;
    press(Qt::Key_Down);
    EXPECT_NE(app.Document()->m_nDataKind, firstPage);
    EXPECT_EQ(QApplication::focusWidget(), road->InputTree());
    press(Qt::Key_Up);
    EXPECT_EQ(app.Document()->m_nDataKind, firstPage);
    for (std::size_t i = 1; i <= order.size(); ++i) {
        press(Qt::Key_F6);
        QWidget* expected = order[i % order.size()];
        EXPECT_EQ(QApplication::focusWidget(), expected) << "F6 " << i;
        // The frame lies round the pane that has the focus.
        const QWidget* area = panes->Panes().at(panes->FocusedPane()).area;
        EXPECT_TRUE(panes->Marker()->isVisible()) << i;
        EXPECT_EQ(panes->Marker()->geometry(), QRect(area->mapTo(frame, QPoint(0, 0)), area->size())) << i;
    }
    press(Qt::SHIFT | Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), frame->DrawingView());
    // A hidden drawing is passed over.
    ASSERT_TRUE(app.Router()->Execute(ondrava::kIdHideGraphics));
    grid->Grid()->setFocus();
    press(Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), road->PropertyGrid()->Tree());
    press(Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), road->InputTree());
    press(Qt::SHIFT | Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), road->PropertyGrid()->Tree());
    ASSERT_TRUE(app.Router()->Execute(ondrava::kIdViewDataAndGraphics));

    press(Qt::CTRL | Qt::Key_PageDown);
    EXPECT_EQ(frame->VisibleLeftView(), frame->FindLeftView(1));
    EXPECT_EQ(QApplication::focusWidget(), frame->FindLeftView(1)->InputTree());
    press(Qt::CTRL | Qt::Key_PageUp);
    press(Qt::CTRL | Qt::Key_PageUp);
    EXPECT_EQ(frame->VisibleLeftView(), frame->FindLeftView(3));
    press(Qt::CTRL | Qt::Key_PageDown);
    EXPECT_EQ(frame->VisibleLeftView(), road);

    // The left toolbar's buttons are in the Tab chain; the menus keep their Alt letters.
    EXPECT_EQ(road->ToolBar()->widgetForAction(road->ToolBarAction(ondrava::kIdAddRoute))->focusPolicy(),
              Qt::TabFocus);
    for (QAction* menu : frame->menuBar()->actions())
        EXPECT_TRUE(menu->text().contains(QLatin1Char('&'))) << menu->text().toStdString();
}

// The lock panes follow the desktop's state on key events and when the program gets the focus; with
// no state to be had (Wayland, or a source that cannot read) they stay empty.
TEST(LockIndicators, ShowTheStateOfTheSourceOnKeyEvents) {
    struct StubSource : ondrava::ILockStateSource {
        std::optional<ondrava::LockKeyState> state;
        std::optional<ondrava::LockKeyState> Read() override { return state; }
    };
    QMainWindow window;
    auto owned = std::make_unique<StubSource>();
    StubSource* source = owned.get();
    source->state = ondrava::LockKeyState{false, true, false};
    auto* indicators = new ondrava::CLockIndicators(window.statusBar(), std::move(owned));
    auto texts = [&] {
        return QStringList{indicators->Caps()->text(), indicators->Num()->text(), indicators->Scroll()->text()};
    };
    EXPECT_EQ(texts(), (QStringList{"", "NUM", ""}));

    struct Step {
        const char* name;
        std::optional<ondrava::LockKeyState> state;
        QStringList shown;
    };
    const Step steps[] = {
        {"caps on", ondrava::LockKeyState{true, true, false}, {"CAP", "NUM", ""}},
        {"all on", ondrava::LockKeyState{true, true, true}, {"CAP", "NUM", "SCRL"}},
        {"all off", ondrava::LockKeyState{}, {"", "", ""}},
        {"no state", std::nullopt, {"", "", ""}},
    };
    QWidget* target = window.statusBar();
    for (const Step& step : steps) {
        source->state = step.state;
        QTest::keyClick(target, Qt::Key_CapsLock);
        QCoreApplication::processEvents();
        EXPECT_EQ(texts(), step.shown) << step.name;
    }
    // Focus back from another program.
    source->state = ondrava::LockKeyState{false, false, true};
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&window, &activate);
    QCoreApplication::processEvents();
    EXPECT_EQ(texts(), (QStringList{"", "", "SCRL"}));

    // No source: empty panes whatever happens.
    QMainWindow bare;
    auto* none = new ondrava::CLockIndicators(bare.statusBar(), nullptr);
    QTest::keyClick(bare.statusBar(), Qt::Key_NumLock);
    QCoreApplication::processEvents();
    EXPECT_EQ(none->Caps()->text() + none->Num()->text() + none->Scroll()->text(), QString());
}

// A project that a later start hands over opens here: after the save question, and only once a dialog
// the user has open is answered.
TEST_F(MainFrameTest, AProjectHandedOverOpensAfterTheSaveQuestion) {
    const std::string first = WriteProject(folder.Path() / "handed.rod", "Handed");
    const std::string second = WriteProject(folder.Path() / "later.rod", "Later");
    ondrava::CSingleInstance instance;
    ondrava::ServeLaterStarts(instance, frame, app.Manager());
    app.Document()->SetModifiedFlag(true);
    messages.Answer(IDNO);
    emit instance.openRequested(Q(first));
    EXPECT_TRUE(messages.Texts().empty()) << "not inside the socket's notification";
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"是否将更改保存到 无标题?"});
    EXPECT_EQ(app.Document()->GetPathName(), Q(first));
    EXPECT_TRUE(frame->isVisible());

    QDialog dialog(frame);
    dialog.open();
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    emit instance.openRequested(Q(second));
    QCoreApplication::processEvents();
    EXPECT_EQ(app.Document()->GetPathName(), Q(first));
    dialog.close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.Document()->GetPathName() == Q(second); }, 3000));
}

// Files dragged onto the window and let go, as the desktop delivers them.
void DropFiles(QWidget* window, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(400, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
}

TEST_F(MainFrameTest, TheFirstLocalFileOfADropOpens) {
    const std::string first = WriteProject(folder.Path() / "first.rod", "First");
    const std::string second = WriteProject(folder.Path() / "second.rod", "Second");
    app.Document()->SetModifiedFlag(true);
    messages.Answer(IDNO);
    DropFiles(frame, {QUrl(QStringLiteral("https://example.org/remote.rod")), QUrl::fromLocalFile(Q(first)),
                      QUrl::fromLocalFile(Q(second))});
    // No question while the drop is delivered: the source of the drag waits for its end.
    EXPECT_TRUE(messages.Texts().empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"是否将更改保存到 无标题?"});
    EXPECT_EQ(app.Document()->GetPathName(), Q(first));
    EXPECT_STREQ(app.Document()->m_project.GetCurrentRoute()->name, "First");
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("first.rod - OndravaV2.30-20240303"));

    // A folder is no project: one message, and a new project.
    DropFiles(frame, {QUrl::fromLocalFile(Q(folder.Path()))});
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.Texts().size(), 2u);
    EXPECT_STREQ(app.Document()->m_project.GetCurrentRoute()->name, "Road01");
}

} // namespace
