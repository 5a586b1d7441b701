// The document/view stand-in around the document: the manager's new, open and save with the save
// question, the recent-file list, views told of changes, and commands routed by id.

#include "document/document_commands.h"
#include "document/ondrava_pc_doc.h"
#include "platform/docview/command_router.h"
#include "platform/docview/framework_commands.h"
#include "platform/docview/recent_file_list.h"
#include "platform/docview/single_doc_manager.h"
#include "platform/docview/view.h"
#include "tests/document/document_fixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTimer>

namespace {

using namespace ondrava;
using namespace ondrava::test;

// A view that records what it is told.
class RecordingView : public CView {
public:
    void OnInitialUpdate() override {
        ++initialUpdates;
        CView::OnInitialUpdate();
    }
    void OnUpdate(CView* sender, long hint) override { updates.emplace_back(sender, hint); }

    int initialUpdates = 0;
    std::vector<std::pair<CView*, long>> updates;
};

class ManagerTest : public DocumentTestBase {
protected:
    ManagerTest()
        : manager(&doc, QString::fromUtf8(COndravaPcDoc::kFileFilter), QString::fromUtf8(COndravaPcDoc::kFileExtension)) {
        doc.AddView(&view);
    }

    // The document as the user left it: a project whose route was renamed, and modified.
    void Edit() {
        std::strcpy(doc.m_project.GetCurrentRoute()->name, "Edited");
        doc.SetModifiedFlag(true);
    }
    std::string CurrentRoute() const {
        const CRoute* route = doc.m_project.GetCurrentRoute();
        return route == nullptr ? std::string() : std::string(route->name);
    }

    COndravaPcDoc doc;
    CSingleDocManager manager;
    RecordingView view;
};

TEST_F(ManagerTest, NewOnAModifiedProjectAsksFirst) {
    ASSERT_TRUE(manager.OnFileNew());
    EXPECT_TRUE(messages.Texts().empty()); // nothing to save yet
    EXPECT_EQ(doc.GetTitle(), "无标题");
    EXPECT_EQ(view.initialUpdates, 1);

    Edit();
    messages.Answer(IDCANCEL);
    EXPECT_FALSE(manager.OnFileNew());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"是否将更改保存到 无标题?"});
    EXPECT_EQ(messages.Messages().back().type, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
    EXPECT_EQ(CurrentRoute(), "Edited");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(view.initialUpdates, 1);

    messages.Answer(IDNO);
    EXPECT_TRUE(manager.OnFileNew());
    EXPECT_EQ(CurrentRoute(), "Road01");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(fileRequests.empty());
    EXPECT_EQ(view.initialUpdates, 2);

    // Yes on an untitled project asks for a name and saves there first.
    Edit();
    const std::filesystem::path target = folder.Path() / "named";
    messages.Answer(IDYES);
    fileAnswers.push_back(Q(target));
    EXPECT_TRUE(manager.OnFileNew());
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_TRUE(fileRequests[0].save);
    EXPECT_EQ(fileRequests[0].filter, "Ondrava设计文件(*.rod)");
    CRouteProject saved;
    ASSERT_EQ(LoadProjectFile((folder.Path() / "named.rod").string(), saved, nullptr), 116);
    EXPECT_STREQ(saved.GetRoute(0)->name, "Edited");
    EXPECT_EQ(CurrentRoute(), "Road01");
    EXPECT_EQ(doc.GetTitle(), "无标题");

    // Cancelling the name cancels the new project too.
    Edit();
    messages.Answer(IDYES);
    EXPECT_FALSE(manager.OnFileNew());
    EXPECT_EQ(CurrentRoute(), "Edited");
}

TEST_F(ManagerTest, OpenAsksBeforeTheContentsGoAndTakesTheFileName) {
    const std::string path = WriteProject(folder.Path() / "Road.rod", "Main");
    ASSERT_TRUE(manager.OnFileNew());
    Edit();
    fileAnswers.push_back(QString::fromStdString(path));
    messages.Answer(IDCANCEL);
    EXPECT_FALSE(manager.OnFileOpen());
    EXPECT_EQ(CurrentRoute(), "Edited");
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_FALSE(fileRequests[0].save);
    EXPECT_EQ(fileRequests[0].filter, "Ondrava设计文件(*.rod)");

    fileAnswers.push_back(QString::fromStdString(path));
    messages.Answer(IDNO);
    EXPECT_TRUE(manager.OnFileOpen());
    EXPECT_EQ(CurrentRoute(), "Main");
    EXPECT_EQ(doc.GetTitle(), "Road.rod");
    EXPECT_EQ(doc.GetPathName().toStdString(), path);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(view.initialUpdates, 2);

    // Save writes to the file's own name without asking.
    Edit();
    EXPECT_TRUE(doc.DoFileSave());
    EXPECT_EQ(fileRequests.size(), 2u);
    CRouteProject saved;
    ASSERT_EQ(LoadProjectFile(path, saved, nullptr), 116);
    EXPECT_STREQ(saved.GetRoute(0)->name, "Edited");
}

TEST_F(ManagerTest, WhatTheOpenMarksStaysMarked) {
    const std::string path = WriteBytes(folder.Path() / "old.rod", OldProjectFile(115));
    ASSERT_TRUE(manager.OpenDocumentFile(QString::fromStdString(path)));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(view.initialUpdates, 1);
}

TEST_F(ManagerTest, AFailedOpenLeavesAnUntitledNewProjectOutOfTheRecentList) {
    const std::string good = WriteProject(folder.Path() / "good.rod", "Main");
    ASSERT_TRUE(manager.OpenDocumentFile(QString::fromStdString(good)));
    const std::string bad = folder.WriteFile("bad.rod", "bad");
    EXPECT_FALSE(manager.OpenDocumentFile(QString::fromStdString(bad)));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"不能打开文件"});
    EXPECT_EQ(CurrentRoute(), "Road01");
    EXPECT_EQ(doc.GetTitle(), "无标题");
    EXPECT_TRUE(doc.GetPathName().isEmpty());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(view.initialUpdates, 2);
    EXPECT_EQ(manager.RecentFiles().Entries(), QStringList{QString::fromStdString(good)});

    // A later save asks for a name instead of writing over the damaged file.
    doc.SetModifiedFlag(true);
    EXPECT_FALSE(doc.DoFileSave());
    ASSERT_EQ(fileRequests.size(), 1u);
    EXPECT_TRUE(fileRequests[0].save);
    EXPECT_EQ(ReadFileBytes(bad), "bad");
}

TEST_F(ManagerTest, TheRecentListKeepsFourAndDropsWhatFailsToOpen) {
    std::vector<QString> paths;
    for (int i = 0; i < 5; ++i)
        paths.push_back(QString::fromStdString(WriteProject(folder.Path() / ("p" + std::to_string(i) + ".rod"))));
    for (const QString& path : paths)
        ASSERT_TRUE(manager.OpenDocumentFile(path));
    // Saved under a new name: that name comes first.
    const QString saved = Q(folder.Path() / "saved.rod");
    fileAnswers.push_back(saved);
    ASSERT_TRUE(doc.DoSave(QString()));
    ASSERT_TRUE(manager.OpenDocumentFile(paths[3]));
    const QStringList expected{paths[3], saved, paths[4], paths[2]};
    EXPECT_EQ(manager.RecentFiles().Entries(), expected);
    CRecentFileList stored;
    stored.Load();
    EXPECT_EQ(stored.Entries(), expected);

    // A file that vanished fails to open and leaves the list.
    std::filesystem::remove(paths[4].toStdString());
    EXPECT_FALSE(manager.OpenRecentFile(2));
    EXPECT_EQ(manager.RecentFiles().Entries(), (QStringList{paths[3], saved, paths[2]}));
    EXPECT_EQ(CurrentRoute(), "Road01");
    EXPECT_TRUE(manager.OpenRecentFile(2));
    EXPECT_EQ(doc.GetPathName(), paths[2]);
    EXPECT_EQ(manager.RecentFiles().At(0), paths[2]);

    // A cancelled question keeps the entry.
    doc.SetModifiedFlag(true);
    messages.Answer(IDCANCEL);
    std::filesystem::remove(paths[3].toStdString());
    EXPECT_FALSE(manager.OpenRecentFile(1));
    EXPECT_EQ(manager.RecentFiles().Count(), 3);
}

TEST_F(ManagerTest, UpdateAllViewsSkipsTheSender) {
    RecordingView other;
    doc.AddView(&other);
    doc.UpdateAllViews(&view, 1);
    EXPECT_TRUE(view.updates.empty());
    ASSERT_EQ(other.updates.size(), 1u);
    EXPECT_EQ(other.updates[0], (std::pair<CView*, long>{&view, 1}));
    doc.UpdateAllViews(nullptr, -1);
    EXPECT_EQ(view.updates.size(), 1u);
    EXPECT_EQ(other.updates.size(), 2u);
    // The default initial update is an update from nobody with hint 0.
    other.updates.clear();
    ASSERT_TRUE(manager.OnFileNew());
    EXPECT_EQ(other.updates, (std::vector<std::pair<CView*, long>>{{nullptr, 0}}));
    EXPECT_EQ(other.GetDocument(), &doc);
}

// ---- Commands by id ----

class FrameTarget : public CCmdTarget {
public:
    FrameTarget() {
        OnCommand(kIdHelp, [this] { ++frameHelp; });
        OnUpdateCommand(kIdWebsite, [](CCmdUI& ui) { ui.Enable(false); });
    }
    int frameHelp = 0;
};

TEST_F(ManagerTest, CommandsGoToTheFirstTargetAndThoseNobodyHandlesAreDisabled) {
    FrameTarget frame;
    CCommandRouter router;
    RegisterDocumentCommands(router);
    router.SetTargets([&]() -> std::vector<CCmdTarget*> { return {&view, &doc, &frame, &manager}; });

    // A command that none of these targets handles (the road-design view's): registered, shown disabled.
    ASSERT_NE(router.Action(kIdDataExchange), nullptr);
    EXPECT_FALSE(router.QueryState(kIdDataExchange).Enabled());
    EXPECT_FALSE(router.Execute(kIdDataExchange));
    for (int id : {kIdFileNew, kIdFileOpen, kIdFileSaveAs, kIdProjectPassword, kIdAcadLabels, kIdQueryRoute, kIdCalculator,
                   kIdGaussProjection, kIdTransformParameters, kIdTransitionCurve, kIdOvateCurve, kIdSwitchbackCurve,
                   kIdCloudLogin, kIdCloudData, kIdHelp, kIdManual, kIdCalcInstall, kIdCalcInstall2,
                   kIdCalcSendDesign, kIdCalcExplorer, kIdCalcOptimize, kIdG3Install, kIdG3Install2,
                   kIdG3SendDesign, kIdG3OpenDrive, kIdCgInstall, kIdCgInstall2, kIdCgSendDesign, kIdCgOpenDrive})
        EXPECT_TRUE(router.QueryState(id).Enabled()) << id;
    EXPECT_EQ(router.Action(kIdAcadLabels)->text(), "AutoCAD桩号标注(&D)");
    EXPECT_EQ(router.Action(kIdFileSave)->text(), "保存(&S)");
    EXPECT_EQ(router.Action(kIdFileSave)->shortcut(), QKeySequence("Ctrl+S"));

    // The document comes before the frame: help is the document's.
    EXPECT_TRUE(router.Execute(kIdHelp));
    EXPECT_EQ(frame.frameHelp, 0);
    ASSERT_EQ(shellRequests.size(), 1u);
    // An update handler further down decides, even over a handler before it.
    EXPECT_FALSE(router.QueryState(kIdWebsite).Enabled());
    EXPECT_FALSE(router.Execute(kIdWebsite));
    EXPECT_EQ(shellRequests.size(), 1u);

    // The save state follows the document; the actions take the states when they are updated.
    ASSERT_TRUE(manager.OnFileNew());
    router.UpdateCommandStates();
    EXPECT_FALSE(router.Action(kIdFileSave)->isEnabled());
    EXPECT_FALSE(router.Action(kIdDataExchange)->isEnabled());
    // The recent-file entries a menu shows: text, and whether it can be chosen.
    auto recentEntries = [&] {
        QStringList shown;
        for (int i = 0; i < manager.RecentFiles().Size(); ++i)
            if (QAction* action = router.Action(kIdFileMru1 + i); action->isVisible())
                shown << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (greyed)"));
        return shown;
    };
    ASSERT_EQ(manager.RecentFiles().Size(), 4);
    EXPECT_EQ(recentEntries(), QStringList{QStringLiteral("最近的文件 (greyed)")});
    doc.SetModifiedFlag(true);
    router.UpdateCommandStates();
    EXPECT_TRUE(router.Action(kIdFileSave)->isEnabled());

    // When the event loop is about to wait, and before a watched menu opens.
    doc.SetModifiedFlag(false);
    QTimer::singleShot(1, [] {});
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_FALSE(router.Action(kIdFileSave)->isEnabled());
    router.SetUpdateWhenIdle(false);
    QMenu menu;
    router.WatchMenu(&menu);
    doc.SetModifiedFlag(true);
    QTimer::singleShot(1, [] {});
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_FALSE(router.Action(kIdFileSave)->isEnabled());
    emit menu.aboutToShow();
    EXPECT_TRUE(router.Action(kIdFileSave)->isEnabled());

    const std::string path = WriteProject(folder.Path() / "recent.rod");
    messages.Answer(IDNO);
    ASSERT_TRUE(manager.OpenDocumentFile(QString::fromStdString(path)));
    router.UpdateCommandStates();
    EXPECT_EQ(recentEntries(), QStringList{"&1 " + QString::fromStdString(path)});
}

} // namespace
