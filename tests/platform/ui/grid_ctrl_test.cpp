#include "tests/platform/ui/grid_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace ondrava::test;
// ---- State ----

TEST_F(Grid, StateWritesReplaceTheStoredBits) {
    Fill(4, 4);
    G().SetItemState(2, 2, GridState::kReadOnly);
    EXPECT_EQ(G().GetItemState(2, 2), GridState::kReadOnly);
    EXPECT_FALSE(G().IsCellEditable(2, 2));
    // A double-click on a read-only cell opens no editor.
    DoubleClick(2, 2);
    EXPECT_EQ(OpenEditor(), nullptr);

    // 128 replaces 8: the cell takes edits again.
    G().SetItemState(2, 2, GridState::kModified);
    // (The double-click made it the focus cell and selected it.)
    EXPECT_EQ(G().GetItemState(2, 2), GridState::kModified | GridState::kFocused | GridState::kSelected);
    EXPECT_TRUE(G().IsCellEditable(2, 2));
    DoubleClick(2, 2);
    QWidget* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(qobject_cast<QLineEdit*>(editor)->text(), CellText(2, 2));
    QTest::keyClick(editor, Qt::Key_Escape);

    // Selected and focused report the grid's selection and focus cell; setting them moves those,
    // a write without them leaves them alone.
    G().SetSelectedRange(-1, -1, -1, -1);
    G().SetItemState(1, 3, GridState::kSelected | GridState::kFocused | GridState::kReadOnly);
    EXPECT_EQ(G().GetFocusCell(), (CCellID{1, 3}));
    EXPECT_EQ(G().GetSelectedCellRange(), (CCellRange{1, 3, 1, 3}));
    EXPECT_EQ(G().GetItemState(1, 3), GridState::kSelected | GridState::kFocused | GridState::kReadOnly);
    G().SetItemState(1, 3, 0);
    EXPECT_EQ(G().GetItemState(1, 3), GridState::kSelected | GridState::kFocused);
    EXPECT_EQ(G().GetItemState(1, 2), 0u);
}

// ---- The validated setter ----

TEST_F(Grid, ValidatedSetterRaisesOnlyForAnEditableCellWhoseTextChanged) {
    const QStringList kinds{QStringLiteral("直线"), QStringLiteral("左转圆")};
    struct Case {
        const char* name;
        std::function<void(CGridCtrl&)> setUp;
        int row, col;
        QString text;
        bool accepted, raised;
    };
    const Case cases[] = {
        {"changed text", nullptr, 2, 2, QStringLiteral("12.5"), true, true},
        {"same text", nullptr, 2, 2, CellText(2, 2), true, false},
        {"emptied", nullptr, 2, 2, QString(), true, true},
        {"read-only", [](CGridCtrl& g) { g.SetItemState(2, 2, GridState::kReadOnly); }, 2, 2, "x", false,
         false},
        {"fixed row", nullptr, 0, 2, "x", false, false},
        {"fixed column", nullptr, 2, 0, "x", false, false},
        {"outside", nullptr, 9, 2, "x", false, false},
        {"grid not editable", [](CGridCtrl& g) { g.SetEditable(false); }, 2, 2, "x", false, false},
        {"list entry",
         [&](CGridCtrl& g) {
             g.SetCellCombo(2, 2, {&kinds, CGridCellCombo::kListOnly});
         },
         2, 2, QStringLiteral("左转圆"), true, true},
        {"not in the list",
         [&](CGridCtrl& g) {
             g.SetCellCombo(2, 2, {&kinds, CGridCellCombo::kListOnly});
         },
         2, 2, QStringLiteral("左转"), false, false},
        {"list cleared",
         [&](CGridCtrl& g) {
             g.SetCellCombo(2, 2, {&kinds, CGridCellCombo::kListOnly});
         },
         2, 2, QString(), true, true},
        {"free text",
         [&](CGridCtrl& g) {
             g.SetCellCombo(2, 2, {&kinds, CGridCellCombo::kFreeText});
         },
         2, 2, QStringLiteral("左转"), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        G().DeleteAllItems();
        G().SetEditable(true);
        Fill(4, 4);
        if (c.setUp) c.setUp(G());
        const QString before = G().GetItemText(c.row, c.col);
        QSignalSpy ends(&G(), &CGridCtrl::endEdit);
        EXPECT_EQ(G().SetItemTextValidated(c.row, c.col, c.text), c.accepted);
        const CellList expected = c.raised ? CellList{{c.row, c.col}} : CellList{};
        EXPECT_EQ(Raised(ends), expected);
        EXPECT_EQ(G().GetItemText(c.row, c.col), c.accepted ? c.text : before);
        if (c.raised) {
            EXPECT_TRUE(G().GetItemState(c.row, c.col) & GridState::kModified);
        }
    }
}

// The input pages' end-of-edit handler appends a record row when the blank last row is written
// and drops the row above it when that was emptied; it runs inside the setter's notification.
TEST_F(Grid, HandlerThatInsertsAndDeletesRowsLeavesAConsistentGrid) {
    Fill(4, 3);
    G().SetCellCombine(1, 1, 2, 1);
    std::vector<std::pair<int, int>> seen;
    QObject::connect(&G(), &CGridCtrl::endEdit, &G(), [&](int row, int col) {
        seen.emplace_back(row, col);
        // The edit is over when the handler runs: no editor is open, the text is stored.
        EXPECT_EQ(OpenEditor(), nullptr);
        const int last = G().GetRowCount() - 1;
        if (row == last && !G().GetItemText(row, col).isEmpty()) {
            const int added = G().InsertRow();
            ASSERT_EQ(added, last + 1);
            G().SetItemText(added, 0, QString::number(added));
        } else if (row == last - 1 && G().GetItemText(row, col).isEmpty()) {
            ASSERT_TRUE(G().DeleteRow(row + 1));
        }
        // And a row inserted above everything shifts the rest down.
        ASSERT_EQ(G().InsertRow(1), 1);
        G().SetItemData(1, 0, -7);
        ASSERT_TRUE(G().DeleteRow(1));
        G().SetFocusCell(row, col);
    });
    ASSERT_TRUE(G().SetItemTextValidated(3, 2, QStringLiteral("new")));
    ASSERT_EQ(G().GetRowCount(), 5);
    EXPECT_EQ(G().GetItemText(3, 2), QStringLiteral("new"));
    EXPECT_EQ(G().GetItemText(4, 0), QStringLiteral("4"));
    EXPECT_EQ(G().GetItemData(2, 1), 201);
    EXPECT_EQ(G().rowSpan(1, 1), 2);
    ExpectViewsInStep();

    // The same through the user's editor: empty the row above the blank one.
    G().SetFocusCell(3, 2);
    DoubleClick(3, 2);
    QWidget* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    qobject_cast<QLineEdit*>(editor)->clear();
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{3, 2}, {3, 2}}));
    EXPECT_EQ(G().GetRowCount(), 4);
    EXPECT_EQ(G().GetFocusCell(), (CCellID{3, 2}));
    ExpectViewsInStep();

    // An editor closed because the focus cell was moved: the end comes once the move is over.
    G().SetFocusCell(3, 1);
    G().setFocus();
    QTest::keyClicks(&G(), QStringLiteral("7"));
    ASSERT_NE(OpenEditor(), nullptr);
    G().SetFocusCell(1, 2);
    EXPECT_EQ(seen.size(), 2u);
    QApplication::processEvents();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen.back(), (std::pair<int, int>{3, 1}));
    EXPECT_EQ(G().GetItemText(3, 1), QStringLiteral("7"));
    ExpectViewsInStep();
    EXPECT_FALSE(G().grab().isNull());
}

TEST_F(Grid, ListOnlyComboTakesOnlyItsEntriesFreeTextComboTakesAnyText) {
    QStringList kinds{QStringLiteral("线性过渡"), QStringLiteral("三次抛物线过渡")};
    const QStringList names{QStringLiteral("abcd")};
    Fill(4, 4);
    G().SetCellCombo(1, 2, {&kinds, CGridCellCombo::kListOnly});
    G().SetCellCombo(2, 2, {&names, CGridCellCombo::kFreeText});
    G().SetItemText(1, 2, kinds[0]);
    // The list is shared: an entry added after the cell was made shows in its editor.
    kinds << QStringLiteral("四次抛物线过渡");
    QSignalSpy ends(&G(), &CGridCtrl::endEdit);

    DoubleClick(1, 2);
    auto* list = qobject_cast<QComboBox*>(OpenEditor());
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isEditable());
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentText(), kinds[0]);
    // Typed letters cannot make a text of their own: the cell keeps its entry.
    QTest::keyClicks(list, QStringLiteral("xyz"));
    QTest::keyClick(list, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(OpenEditor(), nullptr);
    EXPECT_EQ(G().GetItemText(1, 2), kinds[0]);
    EXPECT_EQ(ends.count(), 0);
    DoubleClick(1, 2);
    list = qobject_cast<QComboBox*>(OpenEditor());
    ASSERT_NE(list, nullptr);
    list->setCurrentIndex(2);
    emit list->activated(2);
    QApplication::processEvents();
    EXPECT_EQ(G().GetItemText(1, 2), kinds[2]);
    EXPECT_EQ(Raised(ends), (CellList{{1, 2}}));

    // Free text is taken as typed, not completed to the entry it starts.
    G().SetFocusCell(2, 2);
    Type(QStringLiteral("abc"));
    EXPECT_EQ(G().GetItemText(2, 2), QStringLiteral("abc"));
    EXPECT_EQ(Raised(ends), (CellList{{1, 2}, {2, 2}}));
}

// ---- Merges ----

TEST_F(Grid, MergesStayWithinOneRegionAndFollowRowChanges) {
    Fill(8, 6, 2, 1);
    struct Case {
        const char* name;
        bool fixed;
        int row, col, rowSpan, colSpan;
        bool accepted;
    };
    const Case cases[] = {
        {"corner", true, 0, 0, 2, 1, true},
        {"fixed rows", true, 0, 2, 1, 3, true},
        {"fixed column", true, 3, 0, 2, 1, true},
        {"body", false, 4, 2, 2, 2, true},
        {"fixed over the body", true, 1, 1, 2, 1, false},
        {"body over the fixed column", false, 5, 0, 1, 2, false},
        {"body variant on fixed cells", false, 0, 2, 1, 2, false},
        {"fixed variant on body cells", true, 6, 2, 1, 2, false},
        {"past the last row", false, 7, 2, 2, 1, false},
        {"no span", false, 6, 3, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int rowSpan = G().rowSpan(c.row, c.col);
        const int colSpan = G().columnSpan(c.row, c.col);
        const bool accepted = c.fixed ? G().SetFixedCellCombine(c.row, c.col, c.rowSpan, c.colSpan)
                                      : G().SetCellCombine(c.row, c.col, c.rowSpan, c.colSpan);
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(G().rowSpan(c.row, c.col), c.accepted ? c.rowSpan : rowSpan);
        EXPECT_EQ(G().columnSpan(c.row, c.col), c.accepted ? c.colSpan : colSpan);
    }
    // Overlapping replaces, 1 x 1 undoes.
    ASSERT_TRUE(G().SetCellCombine(5, 3, 1, 2));
    EXPECT_EQ(G().rowSpan(4, 2), 1);
    EXPECT_EQ(G().columnSpan(5, 3), 2);
    ASSERT_TRUE(G().SetCellCombine(5, 3, 1, 1));
    EXPECT_EQ(G().columnSpan(5, 3), 1);

    // A row inserted inside a merge widens it, one above moves it, a deleted one narrows it.
    ASSERT_TRUE(G().SetCellCombine(4, 2, 3, 1));
    ASSERT_EQ(G().InsertRow(5), 5);
    EXPECT_EQ(G().rowSpan(4, 2), 4);
    ASSERT_EQ(G().InsertRow(2), 2);
    EXPECT_EQ(G().rowSpan(5, 2), 4);
    EXPECT_EQ(G().rowSpan(4, 0), 2); // the fixed column's merge moved too
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(G().DeleteRow(6));
    EXPECT_EQ(G().rowSpan(5, 2), 1);
    EXPECT_EQ(G().rowSpan(0, 0), 2);

    // A batch ends with a model reset; the merges come back.
    G().SetRedraw(false);
    G().InsertRow();
    G().SetRedraw(true);
    EXPECT_EQ(G().rowSpan(0, 0), 2);
    EXPECT_EQ(G().columnSpan(0, 2), 3);
    EXPECT_EQ(G().rowSpan(4, 0), 2);
}

// ---- Selection and focus ----

TEST_F(Grid, SelectionRangesByCallAndByMouse) {
    Fill(10, 6);
    EXPECT_EQ(G().GetSelectedCellRange(), CCellRange{});
    EXPECT_EQ(G().GetSelectedCellRange().GetMinRow(), -1);
    QSignalSpy moves(&G(), &CGridCtrl::selChanged);

    // Calls are cut to the body and raise nothing.
    G().SetSelectedRange(0, 0, 3, 2);
    EXPECT_EQ(G().GetSelectedCellRange(), (CCellRange{1, 1, 3, 2}));
    G().SetFocusCell(0, 3);
    EXPECT_FALSE(G().GetFocusCell().IsValid());
    EXPECT_EQ(moves.count(), 0);

    // A drag selects the rectangle and moves the focus cell.
    QTest::mousePress(G().viewport(), Qt::LeftButton, {}, Centre(2, 2));
    QMouseEvent drag(QEvent::MouseMove, Centre(4, 3), G().viewport()->mapToGlobal(Centre(4, 3)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(G().viewport(), &drag);
    QTest::mouseRelease(G().viewport(), Qt::LeftButton, {}, Centre(4, 3));
    EXPECT_EQ(G().GetSelectedCellRange(), (CCellRange{2, 2, 4, 3}));
    ASSERT_GE(moves.count(), 1);
    EXPECT_EQ(moves.last()[0].toInt(), G().GetFocusCell().row);
    EXPECT_EQ(moves.last()[1].toInt(), G().GetFocusCell().col);

    // Keys move the focus cell and say so.
    G().setFocus();
    G().SetFocusCell(4, 3);
    moves.clear();
    QTest::keyClick(&G(), Qt::Key_Down);
    EXPECT_EQ(G().GetFocusCell(), (CCellID{5, 3}));
    EXPECT_EQ(moves.count(), 1);

    // A deleted row inside the selection narrows it.
    G().SetSelectedRange(2, 1, 6, 4);
    ASSERT_TRUE(G().DeleteRow(3));
    EXPECT_EQ(G().GetSelectedCellRange(), (CCellRange{2, 1, 5, 4}));
}

TEST_F(Grid, FixedCellsSelectTheirRowOrColumn) {
    Fill(6, 5);
    QSignalSpy moves(&G(), &CGridCtrl::selChanged);
    auto pressAt = [&](int row, int col) {
        // The fixed cells are the overlays' cells; find the one that shows (row, col).
        for (QTableView* view : G().findChildren<QTableView*>()) {
            if (!view->isVisible()) continue;
            const QRect rect = view->visualRect(view->model()->index(row, col));
            if (rect.isEmpty() || !view->viewport()->rect().contains(rect.center())) continue;
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
            return true;
        }
        return false;
    };
    ASSERT_TRUE(pressAt(3, 0));
    EXPECT_EQ(G().GetSelectedCellRange(), (CCellRange{3, 1, 3, 4}));
    EXPECT_EQ(G().GetFocusCell().row, 3);
    ASSERT_TRUE(pressAt(0, 2));
    EXPECT_EQ(G().GetSelectedCellRange(), (CCellRange{1, 2, 5, 2}));
    ASSERT_TRUE(pressAt(0, 0));
    EXPECT_EQ(G().GetSelectedCellRange(), (CCellRange{1, 1, 5, 4}));
    EXPECT_EQ(moves.count(), 3);
}

TEST_F(Grid, FixedRowsAndColumnStayInViewWhileTheBodyScrolls) {
    Fill(500, 20);
    G().EnsureVisible(450, 15);
    QApplication::processEvents();
    auto cellUnder = [&](QPoint atGrid) {
        QWidget* viewport = G().childAt(atGrid);
        auto* view = viewport ? qobject_cast<QTableView*>(viewport->parentWidget()) : nullptr;
        if (view == nullptr) return CCellID{};
        const QModelIndex index = view->indexAt(viewport->mapFrom(&G(), atGrid));
        return CCellID{index.row(), index.column()};
    };
    const QRect body = G().viewport()->geometry();
    const CCellID topLeft = cellUnder(body.topLeft() + QPoint(2, 2));
    EXPECT_GT(topLeft.row, 400);
    EXPECT_GT(topLeft.col, 5);
    EXPECT_EQ(cellUnder(QPoint(body.x() - 5, body.y() - 5)), (CCellID{0, 0}));
    EXPECT_EQ(cellUnder(QPoint(body.x() + 2, body.y() - 5)), (CCellID{0, topLeft.col}));
    EXPECT_EQ(cellUnder(QPoint(body.x() - 5, body.y() + 2)), (CCellID{topLeft.row, 0}));
}

// ---- Batches ----

TEST_F(Grid, BatchSendsNoPerRowSignalsAndKeepsFocusAndSelection) {
    Fill(3, 4);
    QAbstractItemModel* model = G().model();
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);

    // As a page fill does it: redraw off, empty, size, rows, focus and selection, redraw on.
    G().SetColumnWidth(2, 137);
    G().SetRedraw(false);
    G().DeleteAllItems();
    G().SetFixedRowCount(1);
    G().SetFixedColumnCount(1);
    G().SetColumnCount(4);
    G().SetColumnWidth(3, 55);
    for (int i = 0; i < 200; ++i) {
        const int row = G().InsertRow();
        G().SetItemText(row, 1, QString::number(row));
    }
    G().SetFocusCell(1, 1);
    G().SetItemState(1, 1, GridState::kSelected);
    EXPECT_EQ(G().GetFocusCell(), (CCellID{1, 1}));
    G().SetRedraw(true);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(G().GetRowCount(), 201);
    EXPECT_EQ(G().GetFocusCell(), (CCellID{1, 1}));
    EXPECT_EQ(G().GetSelectedCellRange(), (CCellRange{1, 1, 1, 1}));
    EXPECT_EQ(G().columnWidth(2), CGridCtrl::kDefaultColumnWidth);
    EXPECT_EQ(G().columnWidth(3), 55);
    ExpectViewsInStep();

    // Only cells changed: one change notice, no reset, selection kept.
    changed.clear();
    G().SetRedraw(false);
    for (int r = 1; r < 100; ++r)
        G().SetItemText(r, 2, QStringLiteral("x"));
    G().SetColumnWidth(2, 77);
    G().SetRedraw(true);
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(G().columnWidth(2), 77);
    EXPECT_EQ(G().GetSelectedCellRange(), (CCellRange{1, 1, 1, 1}));

    // Outside a batch a row is announced on its own.
    G().InsertRow(5);
    EXPECT_EQ(inserted.count(), 1);
}

// A page with four fixed rows and a selection, then another page filled with one: every body row is
// shown and nothing of the former selection or focus is left. Refilled in a batch, as the pages do,
// and cell by cell.
TEST_F(Grid, RefillWithFewerFixedRowsShowsEveryRowAndForgetsTheSelection) {
    for (const bool batch : {true, false}) {
        SCOPED_TRACE(batch);
        G().DeleteAllItems();
        Fill(12, 5, 4, 0);
        G().SetFocusCell(6, 2);
        G().SetSelectedRange(5, 1, 6, 2);
        if (batch) G().SetRedraw(false);
        G().DeleteAllItems();
        G().SetColumnCount(3);
        G().SetFixedRowCount(1);
        for (int i = 0; i < 8; ++i)
            G().InsertRow();
        G().SetFocusCell(1, 1);
        G().SetItemState(1, 1, GridState::kSelected);
        if (batch) G().SetRedraw(true);
        ExpectViewsInStep();
        EXPECT_EQ(G().GetFocusCell(), (CCellID{1, 1}));
        EXPECT_EQ(G().GetSelectedCellRange(), (CCellRange{1, 1, 1, 1}));
    }
}

// ---- Sizes ----

TEST_F(Grid, SizesGrowForFixedCountsAndRefuseAbsurdValues) {
    EXPECT_TRUE(G().SetFixedRowCount(2));
    EXPECT_TRUE(G().SetFixedColumnCount(1));
    EXPECT_EQ(G().GetRowCount(), 2);
    EXPECT_EQ(G().GetColumnCount(), 1);
    Fill(5, 3, 2, 1);
    EXPECT_FALSE(G().SetRowCount(INT_MAX));
    EXPECT_FALSE(G().SetColumnCount(-1));
    EXPECT_EQ(G().InsertRow(7), -1);
    EXPECT_EQ(G().GetRowCount(), 5);
    EXPECT_EQ(G().GetItemText(4, 2), CellText(4, 2));

    // A new row is empty with item data 0; a deleted fixed row lowers the fixed count.
    ASSERT_EQ(G().InsertRow(3), 3);
    EXPECT_EQ(G().GetItemText(3, 1), QString());
    EXPECT_EQ(G().GetItemData(3, 1), 0);
    EXPECT_EQ(G().GetItemData(4, 1), 301);
    ASSERT_TRUE(G().DeleteRow(0));
    EXPECT_EQ(G().GetFixedRowCount(), 1);
    EXPECT_FALSE(G().DeleteRow(5));

    // All rows share one height.
    ASSERT_TRUE(G().SetRowHeight(3, 30));
    EXPECT_EQ(G().GetRowHeight(1), 30);
    EXPECT_EQ(G().rowHeight(4), 30);

    EXPECT_TRUE(G().DeleteAllItems());
    EXPECT_EQ(G().GetRowCount(), 0);
    EXPECT_EQ(G().GetColumnCount(), 0);
    EXPECT_EQ(G().GetFixedRowCount(), 0);
    EXPECT_FALSE(G().IsValid(0, 0));
}

// ---- Look ----

TEST_F(Grid, FormatsMapToAlignments) {
    Fill(2, 2);
    const struct {
        unsigned format;
        Qt::Alignment alignment;
    } cases[] = {
        {DT_LEFT | DT_VCENTER, Qt::AlignLeft | Qt::AlignVCenter},
        {DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS,
         Qt::AlignHCenter | Qt::AlignVCenter},
        {DT_RIGHT | DT_VCENTER, Qt::AlignRight | Qt::AlignVCenter},
        {DT_LEFT | DT_TOP, Qt::AlignLeft | Qt::AlignTop},
        {DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, Qt::AlignRight | Qt::AlignBottom},
    };
    for (const auto& c : cases) {
        GV_ITEM item;
        item.mask = GV_ITEM::kText | GV_ITEM::kFormat;
        item.row = 1;
        item.col = 1;
        item.format = c.format;
        item.text = QStringLiteral("t");
        ASSERT_TRUE(G().SetItem(item));
        EXPECT_EQ(G().GetItemFormat(1, 1), c.format);
        EXPECT_EQ(G().model()->index(1, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), c.alignment);
    }
}

TEST_F(Grid, BackgroundAndGridLinesArePainted) {
    Fill(4, 4);
    G().SetColumnWidth(2, 100);
    G().SetItemText(2, 2, QString());
    G().SetItemBkColour(2, 2, QColor(150, 150, 150));
    G().SetGridLineColor(QColor(220, 0, 0));
    EXPECT_EQ(G().GetItemBkColour(2, 2), QColor(150, 150, 150));
    EXPECT_FALSE(G().GetItemBkColour(2, 1).isValid());
    const QImage image = G().viewport()->grab().toImage();
    const QRect cell = G().visualRect(G().model()->index(2, 2));
    EXPECT_EQ(image.pixelColor(cell.center()), QColor(150, 150, 150));
    // The line is drawn just right of the cell.
    EXPECT_EQ(image.pixelColor(cell.right() + 1, cell.center().y()), QColor(220, 0, 0));
    // An invalid colour takes the cell's own colour away again.
    G().SetItemBkColour(2, 2);
    EXPECT_NE(G().viewport()->grab().toImage().pixelColor(cell.center()), QColor(150, 150, 150));
}

// The text background fills every body cell without a colour of its own; fixed cells keep their
// face, a cell's own colour wins, and printing follows the screen.
TEST_F(Grid, TextBackgroundFillsBodyCellsWithoutAColourOfTheirOwn) {
    const QColor yellow(255, 255, 224);
    const QColor grey(150, 150, 150);
    Fill(4, 4);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) G().SetItemText(r, c, QString());
    EXPECT_FALSE(G().GetTextBkColor().isValid());
    G().SetTextBkColor(yellow);
    EXPECT_EQ(G().GetTextBkColor(), yellow);
    G().SetItemBkColour(2, 3, grey);
    QApplication::processEvents();
    const QImage image = G().viewport()->grab().toImage();
    auto shown = [&](int row, int col) {
        return image.pixelColor(G().visualRect(G().model()->index(row, col)).center());
    };
    EXPECT_EQ(shown(2, 2), yellow);
    EXPECT_EQ(shown(3, 1), yellow);
    EXPECT_EQ(shown(2, 3), grey);
    // The fixed cells are the overlays': the model gives them no text background.
    EXPECT_FALSE(G().model()->index(0, 2).data(Qt::BackgroundRole).isValid());
    EXPECT_FALSE(G().model()->index(2, 0).data(Qt::BackgroundRole).isValid());
    // An invalid colour gives the view's own background back.
    G().SetTextBkColor(QColor());
    EXPECT_NE(G().viewport()->grab().toImage().pixelColor(G().visualRect(G().model()->index(2, 2)).center()),
              yellow);
}

// A check-box cell: a click on its box or Space toggles it and marks the cell modified, without an
// end of edit; a click on its text only selects it, and its text is typed as in any cell.
TEST_F(Grid, CheckBoxCellsToggleByClickOnTheBoxOrSpace) {
    Fill(4, 4);
    G().SetColumnWidth(1, 120);
    ASSERT_TRUE(G().SetCellCheck(2, 1));
    EXPECT_TRUE(G().IsCheckCell(2, 1));
    EXPECT_FALSE(G().GetCheck(2, 1));
    EXPECT_FALSE(G().SetCheck(2, 2, true)); // no box there
    EXPECT_FALSE(G().GetCheck(2, 2));
    // By call: no modified mark.
    ASSERT_TRUE(G().SetCheck(2, 1, true));
    EXPECT_TRUE(G().GetCheck(2, 1));
    EXPECT_EQ(G().GetItemState(2, 1) & GridState::kModified, 0u);
    G().SetCheck(2, 1, false);
    EXPECT_EQ(G().model()->index(2, 1).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_FALSE(G().model()->index(2, 2).data(Qt::CheckStateRole).isValid());

    QSignalSpy ends(&G(), &CGridCtrl::endEdit);
    const QRect cell = G().visualRect(G().model()->index(2, 1));
    QStyleOptionViewItem option;
    option.initFrom(G().viewport());
    option.rect = cell;
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.text = CellText(2, 1);
    const QRect box = G().style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &G());
    ASSERT_TRUE(cell.contains(box));

    QTest::mouseClick(G().viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_TRUE(G().GetCheck(2, 1));
    EXPECT_TRUE(G().GetItemState(2, 1) & GridState::kModified);
    EXPECT_EQ(G().GetFocusCell(), (CCellID{2, 1}));
    // A double-click on the box (a click, then the double-click event) is two clicks, and opens no
    // editor.
    QTest::mouseClick(G().viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_FALSE(G().GetCheck(2, 1));
    QTest::mouseDClick(G().viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_TRUE(G().GetCheck(2, 1));
    EXPECT_EQ(OpenEditor(), nullptr);
    // On the text: no toggle.
    QTest::mouseClick(G().viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
    EXPECT_TRUE(G().GetCheck(2, 1));
    // Space toggles the focus cell's box, and only that of a check-box cell.
    G().setFocus();
    QTest::keyClick(&G(), Qt::Key_Space);
    EXPECT_FALSE(G().GetCheck(2, 1));
    EXPECT_EQ(OpenEditor(), nullptr);
    EXPECT_EQ(G().GetItemText(2, 1), CellText(2, 1));
    EXPECT_EQ(ends.count(), 0);
    // The text is typed as in a plain cell.
    G().SetFocusCell(2, 1);
    Type(QStringLiteral("P1"));
    EXPECT_EQ(G().GetItemText(2, 1), QStringLiteral("P1"));
    EXPECT_FALSE(G().GetCheck(2, 1));
    EXPECT_EQ(ends.count(), 1);
    // A plain cell again.
    ASSERT_TRUE(G().SetCellCheck(2, 1, false));
    EXPECT_FALSE(G().IsCheckCell(2, 1));
}

// A merged block shows the colours set on it: the first cell's over the whole block, a covered
// cell's own in its own line, behind its text; a selected block shows the selection instead.
TEST_F(Grid, MergedBlockShowsTheColoursOfItsCells) {
    const QColor red(255, 0, 0);
    const QColor grey(150, 150, 150);
    using Lines = std::vector<std::pair<int, QColor>>; // row -> colour in column 2
    struct Case {
        const char* name;
        bool fixed;       // a merge of fixed rows (the block lies in rows 0-2 of column 2)
        CCellID coloured; // the cell given red
        bool selected;
        Lines expected; // an invalid colour: neither red nor grey
    };
    const Case cases[] = {
        {"first cell: the whole block", false, {3, 2}, false, {{3, red}, {4, red}, {5, red}}},
        {"middle cell: its own line", false, {4, 2}, false, {{3, QColor()}, {4, red}, {5, QColor()}}},
        {"last cell: its own line", false, {5, 2}, false, {{3, QColor()}, {4, QColor()}, {5, red}}},
        {"selected: the selection shows", false, {4, 2}, true, {{3, QColor()}, {4, QColor()}, {5, QColor()}}},
        {"fixed rows: a covered cell's own line", true, {1, 2}, false, {{0, grey}, {1, red}, {2, grey}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        G().DeleteAllItems();
        Fill(8, 4, c.fixed ? 3 : 1, 1);
        const int top = c.fixed ? 0 : 3;
        for (int r = top; r < top + 3; ++r)
            G().SetItemText(r, 2, QString()); // nothing over the pixels looked at
        if (c.fixed) {
            ASSERT_TRUE(G().SetFixedCellCombine(top, 2, 3, 1));
            for (int r = top; r < top + 3; ++r)
                G().SetItemBkColour(r, 2, grey);
        } else {
            ASSERT_TRUE(G().SetCellCombine(top, 2, 3, 1));
        }
        G().SetItemBkColour(c.coloured.row, c.coloured.col, red);
        G().SetSelectedRange(c.selected ? CCellRange{top, 2, top, 2} : CCellRange{});
        QApplication::processEvents();
        // The fixed rows are shown by the overlay above the body, the body rows by the body.
        QTableView* view = &G();
        const QRect body = G().viewport()->geometry();
        if (c.fixed)
            for (QTableView* overlay : G().findChildren<QTableView*>())
                if (overlay->isVisible() && overlay->geometry().bottom() < body.top() &&
                    overlay->geometry().left() == body.left())
                    view = overlay;
        ASSERT_EQ(view != &G(), c.fixed);
        const QImage image = view->viewport()->grab().toImage();
        for (const auto& [row, colour] : c.expected) {
            const QPoint at(view->columnViewportPosition(2) + view->columnWidth(2) / 2,
                            view->rowViewportPosition(row) + view->rowHeight(row) / 2);
            const QColor shown = image.pixelColor(at);
            if (colour.isValid())
                EXPECT_EQ(shown, colour) << row;
            else
                EXPECT_TRUE(shown != red && shown != grey) << row << " " << shown.name().toStdString();
        }
    }
}

// ---- Keys and the context menu ----

TEST_F(Grid, CopyKeysGoToTheParentAndRightClickNamesTheCell) {
    Fill(4, 4);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    G().SetFocusCell(2, 2);
    G().setFocus();
    // Not taken: the key goes on to the window that holds the grid.
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
    QApplication::sendEvent(&G(), &copy);
    EXPECT_FALSE(copy.isAccepted());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_EQ(OpenEditor(), nullptr);

    QSignalSpy clicks(&G(), &CGridCtrl::rightClick);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, Centre(3, 1), G().viewport()->mapToGlobal(Centre(3, 1)));
    QApplication::sendEvent(G().viewport(), &menu);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].toInt(), 3);
    EXPECT_EQ(clicks[0][1].toInt(), 1);
}

} // namespace
