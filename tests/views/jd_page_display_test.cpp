// The main window on a real X display (run under xvfb-run on the xcb platform) with the JD page
// shown and three intersection points typed into its grid as a user types them. The window is saved
// as <build>/screenshots/jd_page.png, to be looked at with the Chinese headers drawn by the CJK font.

#include "app/left_view.h"
#include "app/main_frame.h"
#include "app/ondrava_pc_doc.h"
#include "model/route.h"
#include "tests/app/shell_fixture.h"
#include "views/grid_text.h"
#include "views/ondrava_pc_view.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTreeWidget>

namespace {

using namespace ondrava::test;

class JdPageDisplayTest : public ShellTestBase {};

TEST_F(JdPageDisplayTest, MainWindowShowsThreeTypedIntersectionPoints) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    // The headers are Chinese: without a font that has them the picture shows boxes.
    EXPECT_TRUE(QFontDatabase::families(QFontDatabase::SimplifiedChinese).size() > 0);
    COndravaPcApp app;
    ASSERT_TRUE(Start(app));
    CMainFrame* frame = app.Frame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame));
    // Typing needs the keyboard focus: the window is made the active one (there is no window manager).
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    auto* view = qobject_cast<COndravaPcView*>(frame->GridView());
    ASSERT_NE(view, nullptr);
    COndravaPcDoc* doc = app.Document();
    // The page chosen as a user chooses it: the plan item of the road-design tree.
    QTreeWidget* tree = frame->FindLeftView(0)->InputTree();
    QTreeWidgetItem* planItem = CLeftView::FindTreeItem(tree, nullptr, QStringLiteral("平面设计线"));
    ASSERT_NE(planItem, nullptr);
    tree->setCurrentItem(planItem);
    QApplication::processEvents();
    ASSERT_EQ(doc->m_nDataKind, DK_JD_LINE);
    CGridCtrl& grid = *view->Grid();
    ASSERT_EQ(grid.GetRowCount(), 2);

    // Each cell clicked, its value typed and ended with Return, as a user does.
    auto type = [&](int row, int col, const QString& text) {
        const QRect cell = grid.visualRect(grid.model()->index(row, col));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        ASSERT_EQ(grid.GetFocusCell(), (CCellID{row, col}));
        QTest::keyClicks(&grid, text.left(1));
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor, &grid);
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    };
    const char* const typed[3][3] = {{"0", "0", nullptr}, {"1000", "0", "500"}, {"1000", "1000", nullptr}};
    for (int k = 0; k < 3; ++k) {
        type(k + 1, 2, QString::fromLatin1(typed[k][0]));
        type(k + 1, 3, QString::fromLatin1(typed[k][1]));
        if (typed[k][2] != nullptr) type(k + 1, 5, QString::fromLatin1(typed[k][2]));
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(doc->m_project.GetCurrentRoute()->GetRecordCount(RK_JDS), 3);
    // Three JD rows and the blank row.
    EXPECT_EQ(grid.GetRowCount(), 5);
    EXPECT_EQ(ondrava::CellNumber(grid, 2, 5), 500.0);

    QTest::qWait(200); // let the server catch up with the last paint
    const QImage image = frame->screen()->grabWindow(frame->winId()).toImage();
    QDir().mkpath(QStringLiteral(ONDRAVA_SCREENSHOT_DIR));
    EXPECT_TRUE(image.save(QStringLiteral(ONDRAVA_SCREENSHOT_DIR "/jd_page.png")));
    EXPECT_EQ(image.size(), frame->size() * frame->devicePixelRatio());
}

} // namespace
