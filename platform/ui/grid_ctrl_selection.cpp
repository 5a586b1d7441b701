// The grid's selection and focus cell, and what the mouse does to them: presses on fixed cells
// select whole rows and columns, a click on a check box toggles it, and the context menu is raised
// for the cell under the pointer (the keys are in grid_ctrl_keys.cpp).
#include "platform/ui/grid_ctrl.h"

#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QMouseEvent>

#include <algorithm>

// ---- Selection and focus ----

CCellRange CGridCtrl::ClipToBody(const CCellRange& range) const {
    // Fixed rows and columns are cut off, since a selection covers body cells only. With one fixed
    // row, one fixed column and 10 x 5 cells, {0, 0, 9, 4} becomes {1, 1, 9, 4}, while {0, 0, 0,
    // 4} would end with minRow 1 above maxRow 0 and so gives the all -1 range.
    if (!range.IsValid()) return {};
    CCellRange clipped{
        std::max(range.minRow, GetFixedRowCount()), std::max(range.minCol, GetFixedColumnCount()),
        std::min(range.maxRow, GetRowCount() - 1), std::min(range.maxCol, GetColumnCount() - 1)};
    return clipped.IsValid() ? clipped : CCellRange{};
}

// Two corners inside the grid put every cell between them inside too. Fixed cells pass this test;
// ClipToBody is what leaves them out.
bool CGridCtrl::IsValid(const CCellRange& range) const {
    return range.IsValid() && IsValid(range.minRow, range.minCol) && IsValid(range.maxRow, range.maxCol);
}

// The result is a bounding rectangle: with just (2, 1) and (5, 3) selected it spans rows 2 to 5
// and columns 1 to 3, unselected cells included. With redraw on, IsSelected tells them apart.
CCellRange CGridCtrl::GetSelectedCellRange() const {
    if (!redraw_) return batchSelection_;
    CCellRange result;
    for (const QItemSelectionRange& part : selectionModel()->selection()) {
        const CCellRange clipped = ClipToBody({part.top(), part.left(), part.bottom(), part.right()});
        if (!clipped.IsValid()) continue;
        if (!result.IsValid()) {
            result = clipped;
            continue;
        }
        result.minRow = std::min(result.minRow, clipped.minRow);
        result.minCol = std::min(result.minCol, clipped.minCol);
        result.maxRow = std::max(result.maxRow, clipped.maxRow);
        result.maxCol = std::max(result.maxCol, clipped.maxCol);
    }
    return result;
}

// A range without a single body cell clears the selection, because ClipToBody then hands on the
// all -1 range.
void CGridCtrl::SetSelectedRange(const CCellRange& range) {
    ApplySelection(ClipToBody(range));
}

void CGridCtrl::SetSelectedRange(int minRow, int minCol, int maxRow, int maxCol) {
    SetSelectedRange(CCellRange{minRow, minCol, maxRow, maxCol});
}

// The range must be clipped to the body already, as its corners go straight to the model. With
// redraw off the selection model stays untouched and batchSelection_ holds the request, which the
// getters then answer from.
void CGridCtrl::ApplySelection(const CCellRange& range) {
    if (!redraw_) {
        batchSelection_ = range;
        batchTouched_ = true;
        return;
    }
    if (!range.IsValid()) {
        selectionModel()->clearSelection();
        return;
    }
    const QItemSelection selection(model_->index(range.minRow, range.minCol),
                                   model_->index(range.maxRow, range.maxCol));
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

bool CGridCtrl::IsSelected(int row, int col) const {
    if (!redraw_) return batchSelection_.InRange(row, col);
    return selectionModel()->isSelected(model_->index(row, col));
}

// Adds to the selection instead of replacing it. With redraw off a single rectangle is kept, so
// (2, 1) followed by (4, 3) selects all nine cells of rows 2 to 4 and columns 1 to 3; with redraw
// on it selects just those two.
void CGridCtrl::SelectCell(int row, int col) {
    if (model_->IsFixed(row, col)) return;
    if (!redraw_) {
        if (!batchSelection_.IsValid()) {
            batchSelection_ = {row, col, row, col};
        } else {
            batchSelection_.minRow = std::min(batchSelection_.minRow, row);
            batchSelection_.minCol = std::min(batchSelection_.minCol, col);
            batchSelection_.maxRow = std::max(batchSelection_.maxRow, row);
            batchSelection_.maxCol = std::max(batchSelection_.maxCol, col);
        }
        batchTouched_ = true;
        return;
    }
    selectionModel()->select(model_->index(row, col), QItemSelectionModel::Select);
}

CCellID CGridCtrl::GetFocusCell() const {
    if (!redraw_) return batchFocus_;
    const QModelIndex current = selectionModel()->currentIndex();
    return current.isValid() ? CCellID{current.row(), current.column()} : CCellID{};
}

void CGridCtrl::SetFocusCell(int row, int col) {
    const bool body = IsValid(row, col) && !model_->IsFixed(row, col);
    ApplyFocus(body ? CCellID{row, col} : CCellID{});
}

void CGridCtrl::ApplyFocus(const CCellID& cell) {
    if (!redraw_) {
        batchFocus_ = cell;
        batchTouched_ = true;
        return;
    }
    const QModelIndex index = IsValid(cell) ? model_->index(cell.row, cell.col) : QModelIndex();
    // NoUpdate moves the current cell without touching the selection, so focus and selection can
    // be set independently.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void CGridCtrl::EnsureVisible(int row, int col) {
    if (!IsValid(row, col)) return;
    if (!redraw_) {
        // One position is kept, so a later request replaces an earlier one.
        batchEnsureVisible_ = CCellID{row, col};
        return;
    }
    const int fixedRows = GetFixedRowCount();
    const int fixedColumns = GetFixedColumnCount();
    if (fixedRows >= GetRowCount() || fixedColumns >= GetColumnCount()) return;
    // A fixed row or column is always in view; only the other direction scrolls.
    const int r = row >= fixedRows ? row : std::max(fixedRows, rowAt(0));
    // The larger of the first body column and the leftmost visible one is already in view. With
    // two fixed rows and row 40 topmost, a request for (0, 7) scrolls to (40, 7), which moves the
    // body sideways only.
    const int c = col >= fixedColumns ? col : std::max(fixedColumns, columnAt(0));
    scrollTo(model_->index(r, c));
}

// The caller takes the snapshot before its first change, so several steps in between raise at most
// one signal here.
void CGridCtrl::RaiseIfMoved(const SelectionState& before) {
    const SelectionState after = CurrentSelection();
    if (after == before) return;
    emit selChanged(after.focus.row, after.focus.col);
}

void CGridCtrl::FixedCellPressed(int row, int col) {
    CommitOpenEditor();
    const int fixedRows = GetFixedRowCount();
    const int fixedColumns = GetFixedColumnCount();
    const int rows = GetRowCount();
    const int columns = GetColumnCount();
    // Without at least one body cell the ranges below would be empty.
    if (fixedRows >= rows || fixedColumns >= columns || !IsValid(row, col)) return;
    // A merged fixed cell stands for all the rows or columns it covers.
    int lastRow = row;
    int lastCol = col;
    // Combine drops the merges a new one overlaps, so the first hit is the only one. A fixed cell
    // at row 3 that spans three rows gives lastRow 5, and rows 3 to 5 are selected.
    for (const CGridModel::Merge& merge : model_->Merges()) {
        if (merge.Contains(row, col)) {
            lastRow = merge.row + merge.rowSpan - 1;
            lastCol = merge.col + merge.colSpan - 1;
            break;
        }
    }
    const SelectionState before = CurrentSelection();
    const CCellID focus = before.focus;
    CCellRange range;
    CCellID newFocus;
    // A row press keeps the focus column when it lies in the body; with no focus (-1) it falls
    // back to the leftmost visible body column.
    if (col < fixedColumns && row >= fixedRows) {
        range = {row, fixedColumns, lastRow, columns - 1};
        newFocus = {row, focus.col >= fixedColumns ? focus.col : std::max(fixedColumns, columnAt(0))};
    } else if (row < fixedRows && col >= fixedColumns) {
        range = {fixedRows, col, rows - 1, lastCol};
        newFocus = {focus.row >= fixedRows ? focus.row : std::max(fixedRows, rowAt(0)), col};
    } else {
        range = {fixedRows, fixedColumns, rows - 1, columns - 1};
        newFocus = focus.IsValid() ? focus : CCellID{fixedRows, fixedColumns};
    }
    ApplyFocus(newFocus);
    ApplySelection(range);
    setFocus(Qt::MouseFocusReason);
    RaiseIfMoved(before);
}

void CGridCtrl::FixedCellContextMenu(int row, int col, const QPoint& globalPos) {
    emit rightClick(row, col, globalPos);
}

// ---- User input ----

void CGridCtrl::mousePressEvent(QMouseEvent* event) {
    // The snapshot must come before the base class handler, which itself moves the current cell
    // and the selection.
    const SelectionState before = CurrentSelection();
    QTableView::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && event->modifiers() == Qt::NoModifier && OnCheckBox(at)) {
        const QModelIndex index = indexAt(at);
        ToggleCheck(index.row(), index.column());
    }
    RaiseIfMoved(before);
}

void CGridCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second click of a double-click on a box is a click of its own, not the start of an edit.
    const QPoint at = event->position().toPoint();
    // Qt delivers the second press of a quick pair as a double-click event, so without this branch
    // two fast clicks would toggle the box once.
    if (event->button() == Qt::LeftButton && OnCheckBox(at)) {
        const QModelIndex index = indexAt(at);
        ToggleCheck(index.row(), index.column());
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}

void CGridCtrl::mouseMoveEvent(QMouseEvent* event) {
    // With no button held there is no drag that could extend the selection, so no snapshot is
    // taken.
    if (event->buttons() == Qt::NoButton) {
        QTableView::mouseMoveEvent(event);
        return;
    }
    const SelectionState before = CurrentSelection();
    QTableView::mouseMoveEvent(event);
    RaiseIfMoved(before);
}

void CGridCtrl::mouseReleaseEvent(QMouseEvent* event) {
    const SelectionState before = CurrentSelection();
    QTableView::mouseReleaseEvent(event);
    RaiseIfMoved(before);
}

void CGridCtrl::contextMenuEvent(QContextMenuEvent* event) {
    // A point outside the cells is reported as row -1 and column -1, so receivers must expect it.
    const QModelIndex at = indexAt(event->pos());
    emit rightClick(at.isValid() ? at.row() : -1, at.isValid() ? at.column() : -1, event->globalPos());
    event->accept();
}
