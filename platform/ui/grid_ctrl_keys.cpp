// The grid's keys: how the keys that end an edit store it and move on, and where each key moves the
// focus cell (the rules are in grid_ctrl.h).
#include "platform/ui/grid_ctrl.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <optional>

void CGridCtrl::keyPressEvent(QKeyEvent* event) {
    // The clipboard belongs to the window that holds the grid.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::Paste)) {
        event->ignore();
        return;
    }
    // Space ticks the focus cell's box instead of opening its editor.
    if (event->key() == Qt::Key_Space && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        state() != EditingState) {
        const CCellID focus = GetFocusCell();
        if (focus.IsValid() && IsCheckCell(focus.row, focus.col) && !model_->IsFixed(focus.row, focus.col)) {
            ToggleCheck(focus.row, focus.col);
            event->accept();
            return;
        }
    }
    const SelectionState before = CurrentSelection();
    // Tab and Enter follow the grid's own rules; the arrows are the table view's.
    const Move move = state() == EditingState ? Move::kNone : KeyMove(*event);
    const bool tab = move == Move::kNext || move == Move::kPrevious;
    const bool leaves = tabLeaves_ && (tab || move == Move::kLeaveNext || move == Move::kLeavePrevious);
    const bool ours = tab || move == Move::kEnter;
    if (leaves || (ours && GetFocusCell().IsValid())) {
        MoveFocus(move, GetFocusCell());
        event->accept();
    } else {
        QTableView::keyPressEvent(event);
    }
    RaiseIfMoved(before);
}

CGridCtrl::Move CGridCtrl::KeyMove(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const bool plain = modifiers == Qt::NoModifier;
    const bool control = modifiers == Qt::ControlModifier;
    const bool controlShift = modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
    switch (event.key()) {
    case Qt::Key_Tab:
        return plain                            ? Move::kNext
               : modifiers == Qt::ShiftModifier ? Move::kPrevious
               : control                        ? Move::kLeaveNext
               : controlShift                   ? Move::kLeavePrevious
                                                : Move::kNone;
    case Qt::Key_Backtab:
        return plain || modifiers == Qt::ShiftModifier ? Move::kPrevious
               : control || controlShift               ? Move::kLeavePrevious
                                                       : Move::kNone;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return plain ? Move::kEnter : Move::kNone;
    case Qt::Key_Up:
        return plain ? Move::kUp : Move::kNone;
    case Qt::Key_Down:
        return plain ? Move::kDown : Move::kNone;
    case Qt::Key_Left:
        return plain ? Move::kLeft : Move::kNone;
    case Qt::Key_Right:
        return plain ? Move::kRight : Move::kNone;
    default:
        return Move::kNone;
    }
}

bool CGridCtrl::EditorKeyPressed(QWidget* editor, QKeyEvent* event) {
    const Move move = KeyMove(*event);
    if (move == Move::kNone || state() != EditingState) return false;
    // Ctrl+Tab is the window's (a tab widget's, say) unless the grid lets Tab leave it.
    if (!tabLeaves_ && (move == Move::kLeaveNext || move == Move::kLeavePrevious)) return false;
    const QModelIndex index = currentIndex();
    if (!index.isValid() || indexWidget(index) != editor) return false;
    const bool arrow =
        move == Move::kUp || move == Move::kDown || move == Move::kLeft || move == Move::kRight;
    if (qobject_cast<QComboBox*>(editor) != nullptr) {
        if (arrow) return false;
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // Left and Right move the caret until it stands at the end of the text.
        if (move == Move::kLeft && (line->hasSelectedText() || line->cursorPosition() > 0)) return false;
        if (move == Move::kRight && (line->hasSelectedText() || line->cursorPosition() < line->text().size()))
            return false;
    } else if (arrow) {
        return false;
    }

    const SelectionState before = CurrentSelection();
    const CCellID edited{index.row(), index.column()};
    lastEditRefused_ = false;
    commitData(editor);
    // Stores the text and raises endEdit: its handler has run when this returns.
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    // A refused edit: the cursor stays, and no selection notice follows that would replace what the
    // handler told the user.
    if (lastEditRefused_) return true;
    MoveFocus(move, edited);
    RaiseIfMoved(before);
    return true;
}

bool CGridCtrl::LeavesGrid(Move move, const CCellID& from) const {
    if (move == Move::kLeaveNext || move == Move::kLeavePrevious) return true;
    if (!tabLeaves_ || (move != Move::kNext && move != Move::kPrevious)) return false;
    return MoveTarget(from, move) == from;
}

void CGridCtrl::MoveFocus(Move move, CCellID from) {
    const CCellID focus = GetFocusCell();
    if (focus.IsValid()) from = focus;
    // The window's focus chain, past the grid's own parts (the view's override would move within
    // the grid).
    auto leave = [this, move] {
        tabRun_.reset();
        QWidget::focusNextPrevChild(move == Move::kNext || move == Move::kLeaveNext);
    };
    if (move == Move::kLeaveNext || move == Move::kLeavePrevious) return leave();
    const int fixedRows = GetFixedRowCount();
    const int fixedColumns = GetFixedColumnCount();
    const bool body = fixedRows < GetRowCount() && fixedColumns < GetColumnCount();
    if (!body || !from.IsValid()) {
        if (tabLeaves_ && (move == Move::kNext || move == Move::kPrevious)) leave();
        return;
    }
    // An edited row that the handler removed: the move starts from the nearest body cell.
    from.row = std::clamp(from.row, fixedRows, GetRowCount() - 1);
    from.col = std::clamp(from.col, fixedColumns, GetColumnCount() - 1);
    if (LeavesGrid(move, from)) return leave();
    const CCellID target = MoveTarget(from, move);
    if (move == Move::kNext || move == Move::kPrevious) {
        const bool goesOn = tabRun_ && tabRun_->reached == from;
        tabRun_ = TabRun{goesOn ? tabRun_->startColumn : from.col, target};
    } else {
        tabRun_.reset();
    }
    selectionModel()->setCurrentIndex(model_->index(target.row, target.col),
                                      QItemSelectionModel::ClearAndSelect);
    EnsureVisible(target.row, target.col);
}

CCellID CGridCtrl::MoveTarget(const CCellID& from, Move move) const {
    const int firstRow = GetFixedRowCount();
    const int firstCol = GetFixedColumnCount();
    const int lastRow = GetRowCount() - 1;
    const int lastCol = GetColumnCount() - 1;
    switch (move) {
    case Move::kUp:
        return {std::max(firstRow, from.row - 1), from.col};
    case Move::kDown:
        return {std::min(lastRow, from.row + 1), from.col};
    case Move::kLeft:
        return {from.row, std::max(firstCol, from.col - 1)};
    case Move::kRight:
        return {from.row, std::min(lastCol, from.col + 1)};
    case Move::kEnter: {
        if (from.row >= lastRow) return from;
        const bool afterTabs = tabRun_ && tabRun_->reached == from && tabRun_->startColumn >= firstCol &&
                               tabRun_->startColumn <= lastCol;
        return {from.row + 1, afterTabs ? tabRun_->startColumn : from.col};
    }
    case Move::kNext:
    case Move::kPrevious: {
        const int step = move == Move::kNext ? 1 : -1;
        // The cells in reading order, the rows' ends joined.
        auto following = [&](CCellID cell) -> std::optional<CCellID> {
            cell.col += step;
            if (cell.col > lastCol) {
                cell.col = firstCol;
                ++cell.row;
            } else if (cell.col < firstCol) {
                cell.col = lastCol;
                --cell.row;
            }
            if (cell.row < firstRow || cell.row > lastRow) return std::nullopt;
            return cell;
        };
        const std::optional<CCellID> next = following(from);
        if (!next) return from;
        if (IsEditable())
            for (std::optional<CCellID> cell = next; cell; cell = following(*cell))
                if (IsCellEditable(cell->row, cell->col)) return *cell;
        return *next;
    }
    case Move::kNone:
    case Move::kLeaveNext:
    case Move::kLeavePrevious:
        break;
    }
    return from;
}

// Typing in a cell that takes no edit must not jump to a cell whose text starts with the letter.
void CGridCtrl::keyboardSearch(const QString&) {}
