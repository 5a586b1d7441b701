#pragma once
// The splitters of the main window.
//
// CMySplitterWnd divides the frame into the left column (the four left-hand views, one visible at a
// time) and the right column (the data grid above the drawing). Both columns are hiding splitters:
// a row can be hidden and shown again without destroying its view.
//
// Rows are counted among the visible ones, as the left views and the View commands count them: once
// row 1 of four is hidden, the former row 2 is row 1. A hidden row is remembered by the position it
// had when it was hidden (5 entries, -1 while free): asking to hide a position that is already marked
// does nothing, even when another pane has moved up into it since. ShowAllRows brings every hidden
// pane back in its original place, with the heights the rows had before the first of them was hidden.

#include <QList>
#include <QSplitter>

#include <array>
#include <functional>

class CHideSplitterWnd : public QSplitter {
    Q_OBJECT
public:
    static constexpr int kHiddenRowSlots = 5;

    explicit CHideSplitterWnd(QWidget* parent = nullptr);

    // Hides the visible row `row`. Nothing when that position is already marked hidden, when no such
    // row shows, or when it is the only row left (a column always shows one view).
    void HideRow(int row);
    // Shows every hidden row again in its place with its kept height; nothing when none is hidden.
    void ShowAllRows();

    // The rows that show now, and all rows.
    int GetRowCount() const;
    int GetMaxRowCount() const { return count(); }
    bool HasHiddenRow() const { return GetRowCount() < GetMaxRowCount(); }
    // The pane of visible row `row`; null when no such row shows.
    QWidget* GetPane(int row) const;
    // The visible row of `pane`; -1 when it is hidden or not a pane of this splitter.
    int RowOfPane(const QWidget* pane) const;
    // Entry `slot` of the hidden-row table: the position hidden, or -1.
    int HiddenRowEntry(int slot) const { return hidden_.at(static_cast<std::size_t>(slot)); }

protected:
    // Appends a row with its initial height.
    void AddRow(QWidget* pane, int height);

private:
    std::array<int, kHiddenRowSlots> hidden_;
    QList<int> initialHeights_;
    // The heights of all rows as they were when the first row was hidden.
    QList<int> keptHeights_;
};

// The left column: the four left-hand views, one a tab (road design, levelling record, control
// adjustment, data records), each row 100 pixels at first.
class CFirstSpli : public CHideSplitterWnd {
    Q_OBJECT
public:
    static constexpr int kRows = 4;
    using PaneFactory = std::function<QWidget*(int row, QWidget* parent)>;

    explicit CFirstSpli(const PaneFactory& createPane, QWidget* parent = nullptr);
};

// The right column: the data grid, 300 pixels high, above the drawing, which takes the rest.
class CSecondSpli : public CHideSplitterWnd {
    Q_OBJECT
public:
    static constexpr int kGridRow = 0;
    static constexpr int kDrawingRow = 1;
    static constexpr int kGridHeight = 300;

    CSecondSpli(QWidget* grid, QWidget* drawing, QWidget* parent = nullptr);
};

// The frame's splitter: one row, the left column 260 pixels wide, the right column the rest.
class CMySplitterWnd : public QSplitter {
    Q_OBJECT
public:
    static constexpr int kLeftColumnWidth = 260;

    CMySplitterWnd(CFirstSpli* left, CSecondSpli* right, QWidget* parent = nullptr);

    CFirstSpli* LeftColumn() const { return left_; }
    CSecondSpli* RightColumn() const { return right_; }

private:
    CFirstSpli* left_;
    CSecondSpli* right_;
};
