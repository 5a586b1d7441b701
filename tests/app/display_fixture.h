#pragma once
// What the display tests do as a user does on the real X display: start the program with its window
// made the active one (there is no window manager to do it), pick a page in a tree, click a cell and
// type as a surveyor types, and save the window as a screenshot.

#include "app/main_frame.h"
#include "app/ondrava_pc_app.h"
#include "document/ondrava_pc_doc.h"
#include "views/left/work_view.h"
#include "tests/app/screenshot.h"
#include "tests/app/shell_fixture.h"
#include "views/ondrava_pc_view.h"

#include <QApplication>
#include <QTreeWidget>

#include <initializer_list>
#include <string>

namespace ondrava::test {

class DisplayTestBase : public ShellTestBase {
protected:
    // Starts the program, waits until its window shows and takes the keyboard, and finds the parts of
    // the road-design window; false when one is missing.
    bool StartRoadDesign(COndravaPcApp& app) {
        if (!Start(app)) return false;
        frame = app.Frame();
        if (!QTest::qWaitForWindowExposed(frame)) return false;
        frame->activateWindow();
        if (!QTest::qWaitForWindowActive(frame)) return false;
        work = qobject_cast<CWorkView*>(frame->FindLeftView(0));
        gridView = qobject_cast<COndravaPcView*>(frame->GridView());
        doc = app.Document();
        return work != nullptr && gridView != nullptr && doc != nullptr;
    }

    // Clicks the child of `tree`'s root with `text`, as a user picks a page.
    static void Choose(QTreeWidget* tree, const char* text) {
        QTreeWidgetItem* root = tree->topLevelItem(0);
        ASSERT_NE(root, nullptr);
        QTreeWidgetItem* item = nullptr;
        for (int i = 0; i < root->childCount() && item == nullptr; ++i)
            if (root->child(i)->text(0) == QString::fromUtf8(text)) item = root->child(i);
        ASSERT_NE(item, nullptr) << text;
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(item).center());
        QApplication::processEvents();
        ASSERT_EQ(tree->currentItem(), item) << text;
    }

    static void Click(CGridCtrl& grid, int row, int col) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                          grid.visualRect(grid.model()->index(row, col)).center());
        QApplication::processEvents();
    }

    // Clicks the cell, types the value and ends it with Return.
    static void Type(CGridCtrl& grid, int row, int col, const QString& text) {
        Click(grid, row, col);
        ASSERT_EQ(grid.GetFocusCell(), (CCellID{row, col}));
        QTest::keyClicks(&grid, text.left(1));
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor, &grid);
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }

    // Types `rows` from the focus cell on: Tab between the cells (an empty text only moves on), Enter
    // at the end of a row.
    static void TypeRows(std::initializer_list<const char*> rows) {
        for (const char* row : rows)
            for (const QChar ch : QString::fromUtf8(row)) {
                QWidget* target = QApplication::focusWidget();
                ASSERT_NE(target, nullptr);
                if (ch == QLatin1Char('\t'))
                    QTest::keyClick(target, Qt::Key_Tab);
                else if (ch == QLatin1Char('\n'))
                    QTest::keyClick(target, Qt::Key_Return);
                else
                    QTest::keyClicks(target, QString(ch));
                QApplication::processEvents();
            }
    }

    // The window as the X server shows it, in <build>/screenshots.
    static void Save(QWidget* window, const char* name) {
        const QImage image = SaveScreenshot(window, QString::fromLatin1(name));
        EXPECT_FALSE(image.isNull()) << name;
        EXPECT_EQ(image.size(), window->size() * window->devicePixelRatio()) << name;
    }

    static std::string Cell(const CGridCtrl& grid, int row, int col) {
        return grid.GetItemText(row, col).trimmed().toStdString();
    }

    CMainFrame* frame = nullptr;
    CWorkView* work = nullptr;
    COndravaPcView* gridView = nullptr;
    COndravaPcDoc* doc = nullptr;
};

} // namespace ondrava::test
