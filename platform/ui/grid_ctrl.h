#pragma once
// The grid control of the data grid view and of the dialogs that show tables: rows and columns of
// text cells, with fixed header rows and fixed columns that stay in view while the rest scrolls.
//
// A cell carries its text, a text format (DT_* flags), 64-bit item data, state bits (GridState),
// an optional background colour and optionally a combo (CGridCellCombo) or a check box. A check-box
// cell shows its box beside its text; a click on the box or Space on the focus cell toggles it and
// marks the cell modified, without an endEdit (the text stays editable as in a plain cell). Rows and columns are
// counted from 0 and include the fixed ones; row 0 is the first header row.
//
// The control is a QTableView over CGridModel: the body view shows the cells that scroll, and three
// overlay views in its margins show the fixed rows (scrolling sideways with the body), the fixed
// columns (scrolling up and down with it) and the fixed corner. Merged ranges are the views' spans;
// combo editors come from the delegate.
//
// Notifications, each after the change and only for what the user did, never for calls:
// - endEdit(row, col): an editable cell's text was changed by the user's editor, raised after the
//   editor has closed, so that the handler may insert and delete rows; SetItemTextValidated raises
//   it in the same way, synchronously.
// - selChanged(row, col): the focus cell or the selected range moved by mouse or keyboard; row and
//   col are the new focus cell (-1 when there is none).
// - rightClick(row, col, globalPos): the context menu was asked for over a cell (-1 over no cell).
// - checkToggled(row, col): the user toggled a check-box cell (SetCheck raises nothing).
//
// SetRedraw(false) starts a batch: nothing is painted and no per-row change reaches the views until
// SetRedraw(true), which ends it with one model reset (or one change notice when only cell contents
// changed). Inside a batch the focus cell and the selection keep their row and column numbers and
// are applied when it ends.
//
// Keys, as a surveyor types a table row by row:
// - While a cell is edited, Tab, Shift+Tab, Enter, Up and Down, and Left or Right with the caret at
//   the start or the end of the text (nothing selected), end the edit and move on. The text is
//   stored and endEdit raised first; the move starts from the focus cell its handler left (the
//   handler may add or remove rows, or lay the page out again). An edit the handler refused
//   (RefuseEdit) keeps the focus in the cell, so that the user sees why.
//   In a combo cell only Tab, Shift+Tab and Enter end the edit; the arrows choose entries.
//   Escape ends the edit and keeps the former text.
// - With no editor open the same keys move the focus cell; a printable key in a cell that takes
//   edits opens its editor with that character in place of the text (in a list-only combo cell
//   it chooses the entry that the character starts).
// - Tab goes to the next cell to the right that takes edits, past the row's end on to the next
//   rows from their first body column (read-only cells, such as computed ones, are passed over);
//   Shift+Tab the same backwards. Where no cell ahead takes edits (a read-only page) it goes to
//   the next cell.
// - Enter goes to the cell below; after Tabs along a row, to the cell below the one the Tabs
//   started from, so that a row is typed with Tabs and the next one begun with Enter.
// - Up, Down, Left and Right go to the neighbouring cell.
// At the grid's edge the focus stays; in a grid set to SetTabLeaves(true), as a table among a
// dialog's other controls, Tab from the last cell and Shift+Tab from the first go on to the next
// or the previous control of the window, as Tab does between any other controls, and Ctrl+Tab and
// Ctrl+Shift+Tab do so from any cell (an open edit is stored first, as Tab stores it). In other
// grids Ctrl+Tab is left to the window.
//
// The control has no clipboard of its own: copy, cut and paste keys are left to its parent.

#include "platform/ui/grid_model.h"

#include <QAbstractItemDelegate>
#include <QTableView>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class CGridDelegate;
class CGridLineStyle;
class CGridOverlay;

class CGridCtrl : public QTableView {
    Q_OBJECT
public:
    static constexpr int kDefaultRowHeight = 24;
    static constexpr int kDefaultColumnWidth = 80;

    explicit CGridCtrl(QWidget* parent = nullptr);
    ~CGridCtrl() override;

    // ---- Rows and columns ----
    int GetRowCount() const { return model_->RowCount(); }
    int GetColumnCount() const { return model_->ColumnCount(); }
    // Rows and columns added are empty; removed ones go from the end. False, with the grid as it
    // was, when memory runs out or a size is absurd.
    bool SetRowCount(int rows);
    bool SetColumnCount(int columns);
    int GetFixedRowCount() const { return model_->FixedRowCount(); }
    int GetFixedColumnCount() const { return model_->FixedColumnCount(); }
    // The grid grows to hold them.
    bool SetFixedRowCount(int rows);
    bool SetFixedColumnCount(int columns);
    // Inserts an empty row (item data 0, no state, default format) before `before`; -1 appends. A
    // row inserted among the fixed rows is fixed. Returns the new row's index, or -1 (bad position,
    // or memory ran out: the grid is unchanged).
    int InsertRow(int before = -1);
    // Deletes one row (a fixed one lowers the fixed row count).
    bool DeleteRow(int row);
    // Removes every row, column, merge and fixed count.
    bool DeleteAllItems();
    // All rows share one height: setting the height of any row sets it for every row.
    bool SetRowHeight(int row, int height);
    int GetRowHeight(int row) const;
    bool SetColumnWidth(int col, int width);
    int GetColumnWidth(int col) const;

    // ---- Cells ----
    // The plain setters raise nothing.
    bool SetItemText(int row, int col, const QString& text);
    QString GetItemText(int row, int col) const;
    // Writes the text and/or the format that the item's mask names.
    bool SetItem(const GV_ITEM& item);
    bool SetItemFormat(int row, int col, unsigned format);
    unsigned GetItemFormat(int row, int col) const;
    bool SetItemData(int row, int col, std::int64_t data);
    std::int64_t GetItemData(int row, int col) const;
    // Replaces the cell's stored state bits; a set focused or selected bit makes the cell the focus
    // cell or adds it to the selection (a clear one leaves focus and selection alone).
    bool SetItemState(int row, int col, unsigned state);
    unsigned GetItemState(int row, int col) const;
    // An invalid colour: no colour of its own.
    bool SetItemBkColour(int row, int col, const QColor& colour = QColor());
    QColor GetItemBkColour(int row, int col) const;
    // The background of every body cell without a colour of its own (an invalid colour: the
    // view's own, as at the start).
    void SetTextBkColor(const QColor& colour);
    QColor GetTextBkColor() const;
    // Makes the cell a combo cell on the given shared list and style (null options: a plain cell).
    bool SetCellCombo(int row, int col, const CGridCellCombo& combo);
    // The cell's combo, or null; valid until the next SetCellCombo or DeleteAllItems.
    const CGridCellCombo* GetCellCombo(int row, int col) const;
    // Makes the cell a check-box cell, unchecked (true), or a plain cell again (false).
    bool SetCellCheck(int row, int col, bool checkBox = true);
    bool IsCheckCell(int row, int col) const;
    // The box's state: false for a cell without one. Setting it by call raises nothing and leaves
    // the cell's modified state alone; false for a cell without a box.
    bool GetCheck(int row, int col) const;
    bool SetCheck(int row, int col, bool checked);
    // The grid is editable and the cell is valid, not fixed and not read-only.
    bool IsCellEditable(int row, int col) const { return model_->IsCellEditable(row, col); }
    // Text as the user would type it: refused (false) for a cell that does not take edits or a
    // list-only combo cell given a text that is not one of its entries (nor empty). A text equal to
    // the cell's is accepted and raises nothing; a changed text is stored, marks the cell modified and
    // raises endEdit before the call returns.
    bool SetItemTextValidated(int row, int col, const QString& text);
    // Called by an endEdit handler that does not take the new text: the cell gets the text it held
    // before the edit back, and a key that ended the edit moves the focus nowhere. Outside an endEdit
    // handler it does nothing.
    void RefuseEdit();

    // Merges rowSpan x colSpan cells from (row, col): the top-left cell's text shows across them.
    // The fixed variant merges fixed cells, the other body cells; a range must lie within one of the
    // fixed corner, the fixed rows, the fixed columns or the body. Merges the range overlaps are
    // undone first; a 1 x 1 range only undoes them.
    bool SetFixedCellCombine(int row, int col, int rowSpan, int colSpan);
    bool SetCellCombine(int row, int col, int rowSpan, int colSpan);
    // The merged ranges as they stand (what printing draws as one cell).
    const std::vector<CGridModel::Merge>& GetMergedRanges() const { return model_->Merges(); }

    // ---- Selection and focus ----
    // The smallest rectangle around the selected cells; all -1 when nothing is selected.
    CCellRange GetSelectedCellRange() const;
    // Selects the range, cut to the body cells; an invalid range clears the selection. The focus
    // cell stays.
    void SetSelectedRange(const CCellRange& range);
    void SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol);
    CCellID GetFocusCell() const;
    // A fixed or invalid cell clears the focus cell. The selection stays.
    void SetFocusCell(int row, int col);
    void SetFocusCell(const CCellID& cell) { SetFocusCell(cell.row, cell.col); }
    bool IsValid(int row, int col) const { return model_->IsValid(row, col); }
    bool IsValid(const CCellID& cell) const { return IsValid(cell.row, cell.col); }
    bool IsValid(const CCellRange& range) const;
    // Scrolls the body so that the cell is in view (only sideways for a fixed row, only up and down
    // for a fixed column).
    void EnsureVisible(int row, int col);

    // ---- Behaviour ----
    void SetEditable(bool editable);
    bool IsEditable() const { return model_->IsEditable(); }
    // Whether Tab and Shift+Tab at the grid's ends go on to the window's other controls.
    void SetTabLeaves(bool leaves) { tabLeaves_ = leaves; }
    void SetRedraw(bool allow);
    bool IsRedrawOn() const { return redraw_; }
    void SetGridLineColor(const QColor& colour);

signals:
    void endEdit(int row, int col);
    void checkToggled(int row, int col);
    void selChanged(int row, int col);
    void rightClick(int row, int col, const QPoint& globalPos);

protected:
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void updateGeometries() override;
    void keyboardSearch(const QString& search) override;

private:
    friend class CGridDelegate;
    friend class CGridOverlay;

    // Where a key moves the focus cell.
    enum class Move {
        kNone,
        kNext,
        kPrevious,
        kEnter,
        kUp,
        kDown,
        kLeft,
        kRight,
        kLeaveNext,
        kLeavePrevious
    };
    // The Tabs along a row since the last other move: the column they started from and the cell
    // the last one reached.
    struct TabRun {
        int startColumn = -1;
        CCellID reached;
    };

    struct SelectionState {
        CCellID focus;
        CCellRange range;
        friend bool operator==(const SelectionState&, const SelectionState&) = default;
    };

    // The editor's text for a cell: stored when it differs, and endEdit raised once the editor closes.
    void CommitEditorText(int row, int col, const QString& text);
    void RaisePendingEdit();
    // Raises endEdit for the cell that held `before`; false when the handler refused the edit.
    bool RaiseEndEdit(CCellID cell, QString before);
    // A press on a fixed cell: the row, the column or everything is selected.
    void FixedCellPressed(int row, int col);
    void FixedCellContextMenu(int row, int col, const QPoint& globalPos);
    void CommitOpenEditor();
    // Whether the point of the body's viewport lies on the box of a check-box cell.
    bool OnCheckBox(const QPoint& at) const;
    // The user's toggle of a check-box cell: the box flips and the cell is marked modified.
    void ToggleCheck(int row, int col);

    // The move a key stands for (keypad keys as the others); kNone for any other key.
    static Move KeyMove(const QKeyEvent& event);
    // A key pressed in the open editor: true when it ended the edit and moved on.
    bool EditorKeyPressed(QWidget* editor, QKeyEvent* event);
    // The cell a move from `from` reaches (`from` itself at the grid's edge).
    CCellID MoveTarget(const CCellID& from, Move move) const;
    // Moves the focus cell from `from` (or, when the handler of an edit left no focus cell, from
    // the edited cell) and selects it; a move that leaves the grid gives the focus to the window's
    // next or previous control instead.
    void MoveFocus(Move move, CCellID from);
    // Whether a Tab move from `from` goes on to another control: the Ctrl moves always, Tab and
    // Shift+Tab where no cell lies ahead in a grid that lets them leave.
    bool LeavesGrid(Move move, const CCellID& from) const;

    CCellRange ClipToBody(const CCellRange& range) const;
    bool IsSelected(int row, int col) const;
    void SelectCell(int row, int col);
    void ApplySelection(const CCellRange& range);
    void ApplyFocus(const CCellID& cell);
    SelectionState CurrentSelection() const { return {GetFocusCell(), GetSelectedCellRange()}; }
    void RaiseIfMoved(const SelectionState& before);

    // After a change of rows, columns, fixed counts or merges, outside a batch: the views' hidden
    // sections, widths, spans and the overlays' places follow the model.
    // `sizes`: the stored widths and row height go to the views as well (after a batch or a reset).
    void SyncLayout(bool afterReset, bool sizes);
    void ApplyMargins();
    void PlaceOverlays();
    std::array<QTableView*, 4> Views() const;

    CGridModel* model_;
    std::array<CGridOverlay*, 3> overlays_{}; // fixed rows, fixed columns, fixed corner
    CGridLineStyle* lineStyle_ = nullptr;
    std::vector<int> widths_;
    int rowHeight_ = kDefaultRowHeight;
    bool redraw_ = true;
    // What the views were last given: fixed counts (their hidden rows and columns) and span count.
    int appliedFixedRows_ = 0;
    int appliedFixedColumns_ = 0;
    std::size_t appliedSpans_ = 0;
    // An edit stored from the editor whose endEdit is still to come, with the cell's former text.
    struct PendingEdit {
        CCellID cell;
        QString before;
    };
    std::optional<PendingEdit> pendingEdit_;
    // The edit whose endEdit handler runs now, and whether the handler refused it.
    struct EndingEdit {
        CCellID cell;
        QString before;
        bool refused = false;
    };
    std::optional<EndingEdit> endingEdit_;
    // Whether the endEdit raised last, by the editor's closing, was refused.
    bool lastEditRefused_ = false;
    bool inCurrentChanged_ = false;
    std::optional<TabRun> tabRun_;
    bool tabLeaves_ = false;

    // The batch's view of focus and selection, and where to scroll when it ends.
    CCellID batchFocus_;
    CCellRange batchSelection_;
    bool batchTouched_ = false;
    std::optional<CCellID> batchEnsureVisible_;
    int batchScrollX_ = 0;
    int batchScrollY_ = 0;
};
