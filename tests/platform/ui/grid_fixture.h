#pragma once
// The grid on screen (offscreen) that the grid control's tests drive, filled with "row,col" texts.

#include "platform/ui/grid_ctrl.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <vector>

namespace ondrava::test {

inline QString CellText(int row, int col) {
    return QStringLiteral("%1,%2").arg(row).arg(col);
}

// A grid on screen (offscreen), filled with "row,col" texts and item data 100 * row + col.
class Grid : public ::testing::Test {
protected:
    void SetUp() override {
        grid_ = std::make_unique<CGridCtrl>();
        grid_->resize(640, 400);
        grid_->show();
        grid_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(grid_.get()));
    }

    CGridCtrl& G() { return *grid_; }

    void Fill(int rows, int cols, int fixedRows = 1, int fixedCols = 1) {
        ASSERT_TRUE(G().SetColumnCount(cols));
        ASSERT_TRUE(G().SetRowCount(rows));
        ASSERT_TRUE(G().SetFixedRowCount(fixedRows));
        ASSERT_TRUE(G().SetFixedColumnCount(fixedCols));
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                G().SetItemText(r, c, CellText(r, c));
                G().SetItemData(r, c, 100 * r + c);
            }
    }

    // Where a cell is, in the coordinates of the body's viewport.
    QPoint Centre(int row, int col) { return G().visualRect(G().model()->index(row, col)).center(); }

    // A double-click as the user makes it on a cell: the first click makes it the focus cell.
    void DoubleClick(int row, int col) {
        QTest::mouseClick(G().viewport(), Qt::LeftButton, {}, Centre(row, col));
        QTest::mouseDClick(G().viewport(), Qt::LeftButton, {}, Centre(row, col));
    }

    // The editor open in the grid, if any.
    QWidget* OpenEditor() {
        for (QWidget* child : G().viewport()->findChildren<QWidget*>())
            if (child->isVisible() && (qobject_cast<QLineEdit*>(child) || qobject_cast<QComboBox*>(child)))
                return qobject_cast<QComboBox*>(child->parentWidget()) ? child->parentWidget() : child;
        return nullptr;
    }

    // Types into the focus cell as the user does: the first key opens the editor, Return closes it.
    void Type(const QString& text) {
        G().setFocus();
        QTest::keyClicks(&G(), text.left(1));
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor, &G());
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }

    // Every view of the grid (body and overlays) knows the grid's rows and columns, and the body
    // leaves exactly the fixed ones to the overlays.
    void ExpectViewsInStep() {
        QList<QTableView*> views = G().findChildren<QTableView*>();
        views.push_back(&G());
        for (QTableView* view : views) {
            EXPECT_EQ(view->verticalHeader()->count(), G().GetRowCount());
            EXPECT_EQ(view->horizontalHeader()->count(), G().GetColumnCount());
        }
        for (int r = 0; r < G().GetRowCount(); ++r)
            EXPECT_EQ(G().isRowHidden(r), r < G().GetFixedRowCount()) << r;
        for (int c = 0; c < G().GetColumnCount(); ++c)
            EXPECT_EQ(G().isColumnHidden(c), c < G().GetFixedColumnCount()) << c;
    }

    std::unique_ptr<CGridCtrl> grid_;
};

using CellList = std::vector<std::pair<int, int>>;

inline CellList Raised(const QSignalSpy& spy) {
    CellList cells;
    for (const QList<QVariant>& args : spy)
        cells.emplace_back(args[0].toInt(), args[1].toInt());
    return cells;
}

} // namespace ondrava::test
