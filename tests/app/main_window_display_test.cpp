// The main window on a real X display (run under xvfb-run on the xcb platform): it shows at the
// screen's available size, and what the X server holds of it shows the road-design tab's green
// label. A short session as a new user would have it (new project, save, reopen, tabs) leaves a
// screenshot of each step in the build tree.

#include "document/data_kind.h"
#include "app/hide_splitter_wnd.h"
#include "views/left/left_view.h"
#include "app/lock_indicators.h"
#include "app/main_frame.h"
#include "document/ondrava_pc_doc.h"
#include "drawing/ui/modify_view.h"
#include "platform/docview/command_router.h"
#include "platform/docview/framework_commands.h"
#include "platform/docview/single_doc_manager.h"
#include "tests/app/screenshot.h"
#include "tests/app/shell_fixture.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTreeWidget>

#include <random>
#include <string>

namespace {

using namespace ondrava::test;

// Pixels of the label colour RGB(0, 200, 0) inside `area` of the image.
int GreenPixels(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!image.rect().contains(x, y)) continue;
            const QColor c = image.pixelColor(x, y);
            if (c.red() < 60 && c.green() > 150 && c.blue() < 60) ++count;
        }
    return count;
}

// Where tab `tab`'s label lies in window coordinates.
QRect TabArea(CMainFrame* frame, CLeftView* view, int tab) {
    const QPoint origin = view->mapTo(frame, QPoint(0, 0));
    return QRect(origin + QPoint(2, 38 + 80 * tab), QSize(20, 76));
}

class DisplayTest : public ShellTestBase {};

TEST_F(DisplayTest, TheWindowShowsOnTheScreenWithTheRoadDesignTab) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    COndravaPcApp app;
    ASSERT_TRUE(Start(app));
    CMainFrame* frame = app.Frame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    EXPECT_TRUE(frame->windowState() & Qt::WindowMaximized);
    const QRect available = frame->screen()->availableGeometry();
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->frameGeometry().size() == available.size(); }, 3000))
        << frame->frameGeometry().width() << "x" << frame->frameGeometry().height() << " on " << available.width()
        << "x" << available.height();

    CLeftView* roadDesign = frame->FindLeftView(0);
    const QImage start = SaveScreenshot(frame, QStringLiteral("main_window.png"));
    EXPECT_EQ(start.size(), frame->size() * frame->devicePixelRatio());
    EXPECT_GT(GreenPixels(start, TabArea(frame, roadDesign, 0)), 20);
    EXPECT_EQ(GreenPixels(start, TabArea(frame, roadDesign, 1)), 0);

    // Save the new project, open it again, and go through the tabs.
    const QString path = Q(folder.Path() / "session.rod");
    fileAnswers.push_back(path);
    EXPECT_TRUE(app.Router()->Execute(ondrava::kIdFileSaveAs));
    EXPECT_TRUE(app.Manager()->OpenDocumentFile(path));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("session.rod - OndravaV2.30-20240303"));
    EXPECT_FALSE(SaveScreenshot(frame, QStringLiteral("reopened.png")).isNull());

    for (int tab : {1, 2, 3, 0}) {
        SCOPED_TRACE(tab);
        CLeftView* shown = frame->VisibleLeftView();
        ASSERT_NE(shown, nullptr);
        QTest::mouseClick(shown, Qt::LeftButton, Qt::NoModifier, QPoint(12, 40 + 80 * tab + 20));
        QCoreApplication::processEvents();
        CLeftView* now = frame->VisibleLeftView();
        ASSERT_EQ(now, frame->FindLeftView(tab));
        EXPECT_EQ(frame->LeftSplitter()->GetRowCount(), 1);
        const QImage image = SaveScreenshot(frame, QStringLiteral("tab%1.png").arg(tab));
        EXPECT_GT(GreenPixels(image, TabArea(frame, now, tab)), 20);
    }
    EXPECT_TRUE(messages.Texts().empty());
}

// Random bytes opened from the curve table: one message, and the window of a new project (input tree,
// its first page, the drawing under the grid), as the screenshot random_bytes_open.png shows.
TEST_F(DisplayTest, RandomBytesOpenedLeaveTheWindowOfANewProject) {
    COndravaPcApp app;
    ASSERT_TRUE(Start(app));
    CMainFrame* frame = app.Frame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    CLeftView* roadDesign = frame->FindLeftView(0);
    roadDesign->OnShowResults();
    roadDesign->ResultTree()->setCurrentItem(CLeftView::FindTreeItem(roadDesign->ResultTree(), nullptr, "直曲表"));
    ASSERT_TRUE(frame->DrawingView()->isHidden());

    std::string noise(2048, '\0');
    std::mt19937 generator(7);
    for (char& c : noise)
        c = static_cast<char>(generator());
    noise[0] = '\xE1'; // a negative version word
    EXPECT_FALSE(app.Manager()->OpenDocumentFile(Q(folder.WriteFile("noise.rod", noise))));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"不能打开文件"});
    const QImage image = SaveScreenshot(frame, QStringLiteral("random_bytes_open.png"));
    EXPECT_FALSE(image.isNull());
    EXPECT_TRUE(roadDesign->ResultTree()->isHidden());
    EXPECT_FALSE(roadDesign->InputTree()->isHidden());
    EXPECT_EQ(app.Document()->m_nDataKind, DK_CONTROL_POINTS);
    EXPECT_FALSE(frame->DrawingView()->isHidden());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("无标题 - OndravaV2.30-20240303"));
}

// Caps Lock pressed on the X display (xdotool, as the keyboard does it) lights "CAP" in the status
// bar; pressed again it goes out. The screenshot status_caps_lock.png shows the lit pane.
TEST_F(DisplayTest, CapsLockOnTheDisplayLightsCap) {
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    ASSERT_FALSE(xdotool.isEmpty()) << "scripts/install-deps.sh installs xdotool";
    COndravaPcApp app;
    ASSERT_TRUE(Start(app));
    CMainFrame* frame = app.Frame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    ondrava::CLockIndicators* indicators = frame->LockIndicators();
    ASSERT_NE(indicators, nullptr);
    ASSERT_EQ(indicators->Caps()->text(), QString());
    auto pressCapsLock = [&] { EXPECT_EQ(QProcess::execute(xdotool, {"key", "Caps_Lock"}), 0); };

    pressCapsLock();
    EXPECT_TRUE(QTest::qWaitFor([&] { return indicators->Caps()->text() == QStringLiteral("CAP"); }, 3000));
    EXPECT_EQ(indicators->Scroll()->text(), QString());
    EXPECT_FALSE(SaveScreenshot(frame, QStringLiteral("status_caps_lock.png")).isNull());
    pressCapsLock();
    EXPECT_TRUE(QTest::qWaitFor([&] { return indicators->Caps()->text().isEmpty(); }, 3000));
}

} // namespace
