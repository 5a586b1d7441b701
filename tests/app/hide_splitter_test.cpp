// The splitters whose rows hide and come back: kept heights, original order, the hidden-row table.

#include "app/hide_splitter_wnd.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

QWidget* Pane(const QString& name) {
    auto* pane = new QLabel(name);
    pane->setObjectName(name);
    pane->setMinimumHeight(20);
    return pane;
}

std::vector<QString> VisibleRows(const CHideSplitterWnd& splitter) {
    std::vector<QString> names;
    for (int row = 0; row < splitter.GetRowCount(); ++row)
        names.push_back(splitter.GetPane(row)->objectName());
    return names;
}

void Show(QWidget& widget, int width, int height) {
    widget.resize(width, height);
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
}

TEST(HideSplitter, TheDrawingComesBackBelowTheGridAtItsFormerHeight) {
    CSecondSpli column(Pane("grid"), Pane("drawing"));
    Show(column, 400, 900);
    const QList<int> before = column.sizes();
    ASSERT_EQ(before.at(0), CSecondSpli::kGridHeight);
    ASSERT_GT(before.at(1), 500); // the drawing takes the rest

    column.HideRow(CSecondSpli::kDrawingRow);
    QCoreApplication::processEvents();
    EXPECT_EQ(VisibleRows(column), std::vector<QString>{"grid"});
    EXPECT_EQ(column.widget(0)->height(), column.contentsRect().height()); // the grid fills the column
    EXPECT_EQ(column.HiddenRowEntry(1), 1);

    column.ShowAllRows();
    QCoreApplication::processEvents();
    EXPECT_EQ(VisibleRows(column), (std::vector<QString>{"grid", "drawing"}));
    EXPECT_NEAR(column.widget(1)->height(), before.at(1), 1);
    EXPECT_NEAR(column.widget(0)->height(), before.at(0), 1);
    EXPECT_EQ(column.HiddenRowEntry(1), -1);

    // The window shrank while the drawing was away: the grid keeps its height, the drawing gets the
    // rest of the column.
    column.HideRow(CSecondSpli::kDrawingRow);
    column.resize(400, 700);
    QCoreApplication::processEvents();
    column.ShowAllRows();
    QCoreApplication::processEvents();
    EXPECT_NEAR(column.widget(0)->height(), CSecondSpli::kGridHeight, 1);
    EXPECT_NEAR(column.widget(1)->height(), 700 - CSecondSpli::kGridHeight - column.handleWidth(), 1);
}

TEST(HideSplitter, LeftColumnRowsHiddenFromTheBottomComeBackInOrder) {
    int made = 0;
    CFirstSpli column([&made](int row, QWidget*) {
        ++made;
        return Pane(QStringLiteral("tab%1").arg(row));
    });
    ASSERT_EQ(made, 4);
    Show(column, 260, 800);

    for (int row : {3, 2, 1})
        column.HideRow(row);
    QCoreApplication::processEvents();
    EXPECT_EQ(column.GetRowCount(), 1);
    EXPECT_EQ(VisibleRows(column), std::vector<QString>{"tab0"});
    EXPECT_EQ(column.widget(0)->height(), column.contentsRect().height());

    column.ShowAllRows();
    QCoreApplication::processEvents();
    EXPECT_EQ(column.GetRowCount(), 4);
    EXPECT_EQ(VisibleRows(column), (std::vector<QString>{"tab0", "tab1", "tab2", "tab3"}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(column.widget(i)->isVisible()) << i;
        EXPECT_EQ(column.HiddenRowEntry(i), -1) << i;
    }
}

TEST(HideSplitter, RowsCountAmongTheVisibleOnesAndAMarkedPositionIsNotHiddenTwice) {
    CFirstSpli column([](int row, QWidget*) { return Pane(QStringLiteral("tab%1").arg(row)); });
    Show(column, 260, 800);

    // Hiding row 1 moves tab2 up into row 1; that position is marked, so asking again does nothing.
    column.HideRow(1);
    EXPECT_EQ(VisibleRows(column), (std::vector<QString>{"tab0", "tab2", "tab3"}));
    column.HideRow(1);
    EXPECT_EQ(VisibleRows(column), (std::vector<QString>{"tab0", "tab2", "tab3"}));
    // Row 0 then goes; row 1 is tab3 now, and position 2 no longer exists.
    column.HideRow(0);
    column.HideRow(2);
    EXPECT_EQ(VisibleRows(column), (std::vector<QString>{"tab2", "tab3"}));
    EXPECT_EQ(column.RowOfPane(column.widget(3)), 1);
    EXPECT_EQ(column.RowOfPane(column.widget(0)), -1);

    column.ShowAllRows();
    EXPECT_EQ(VisibleRows(column), (std::vector<QString>{"tab0", "tab1", "tab2", "tab3"}));
}

TEST(HideSplitter, NothingChangesWithoutSomethingToHideOrShow) {
    CSecondSpli column(Pane("grid"), Pane("drawing"));
    Show(column, 400, 900);
    const QList<int> before = column.sizes();

    column.ShowAllRows(); // nothing hidden
    column.HideRow(5);    // beyond the table
    column.HideRow(-1);
    EXPECT_EQ(column.sizes(), before);
    EXPECT_EQ(column.GetRowCount(), 2);

    // Position 0 is marked once the grid is hidden: the drawing, moved up into it, stays.
    column.HideRow(0);
    column.HideRow(0);
    EXPECT_EQ(VisibleRows(column), std::vector<QString>{"drawing"});
}

TEST(HideSplitter, TheFrameSplitterGivesTheLeftColumnItsWidth) {
    auto* left = new CFirstSpli([](int row, QWidget*) { return Pane(QStringLiteral("tab%1").arg(row)); });
    auto* right = new CSecondSpli(Pane("grid"), Pane("drawing"));
    CMySplitterWnd frame(left, right);
    Show(frame, 1200, 800);
    EXPECT_EQ(left->width(), CMySplitterWnd::kLeftColumnWidth);
    frame.resize(1400, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(left->width(), CMySplitterWnd::kLeftColumnWidth); // the right column takes what the window gains
}

} // namespace
