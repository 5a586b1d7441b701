// The grid view's clipboard commands (copy, cut, paste), clear, and the keys that reach them. Pasted
// and cleared cells go through the grid's validating setter, so that each one takes the end-of-edit
// path a typed cell takes (its refusal, the blank row's record, the row writer), inside one bulk edit.
#include "views/grid_clipboard.h"

#include "document/ondrava_pc_doc.h"
#include "platform/message_sink.h"
#include "platform/ui/clipboard.h"
#include "views/ondrava_pc_view.h"

#include <QKeyEvent>

#include <algorithm>

namespace ondrava {

std::vector<QStringList> ClipboardRows(const QString& text) {
    std::vector<QStringList> rows;
    QStringList row;
    QString cell; // the characters of the cell before a NUL it dropped
    bool open = false; // the row being read has a character or a cell end
    const QChar* const data = text.constData();
    const qsizetype n = text.size();
    qsizetype from = 0; // start of the characters not yet added to the cell
    // A pasted table's rows have as many cells as the row before: room for them at once.
    auto nextRow = [&] {
        const qsizetype cells = row.size();
        rows.push_back(std::move(row));
        row = QStringList();
        row.reserve(cells);
    };
    auto takeCell = [&](qsizetype end) {
        if (cell.isNull()) {
            // Made at its size in one go; an empty cell stays a null text, as an append leaves it.
            row.push_back(end > from ? QString(data + from, end - from) : QString());
            return;
        }
        cell.append(data + from, end - from);
        row.push_back(std::move(cell));
        cell = QString();
    };
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = data[i].unicode();
        if (c == u'\t' || c == u',') {
            takeCell(i);
            from = i + 1;
            open = true;
        } else if (c == u'\r' || c == u'\n') {
            takeCell(i);
            nextRow();
            open = false;
            if (c == u'\r' && i + 1 < n && data[i + 1] == u'\n') ++i;
            from = i + 1;
        } else if (c == 0) {
            cell.append(data + from, i - from);
            from = i + 1;
        } else {
            open = true;
        }
    }
    if (open) {
        takeCell(n);
        nextRow();
    }
    return rows;
}

QString ClipboardText(const std::vector<QStringList>& rows) {
    QString text;
    for (const QStringList& row : rows) {
        text += row.join(QLatin1Char('\t'));
        text += QStringLiteral("\r\n");
    }
    return text;
}

} // namespace ondrava

namespace {

// The questions have the delete question's form: Yes and No, No the default.
constexpr unsigned kQuestion = MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2;

// A line that lands past the last row is given a row only when it has a text to write.
bool HasTextToWrite(const QStringList& cells, int col, int columns) {
    for (qsizetype k = 0; k < cells.size() && col + k < columns; ++k)
        if (!cells[k].isEmpty()) return true;
    return false;
}

} // namespace

// The commands that write many cells act only where the user may change rows: an editable
// document, a page of DK_RESULTS or above, and not the broken chains while a No to the question
// of the road-design view protects them (m_nCurrentRecord > 0).
bool COndravaPcView::TakesGridEdits() const {
    const COndravaPcDoc* doc = GetDocument();
    if (!HasPageData() || doc->m_bEditable == 0) return false;
    const int kind = doc->m_nDataKind;
    return IsInputPage(kind) && !(kind == DK_BREAK_CHAINS && doc->m_nCurrentRecord > 0);
}

// The selection's texts to the clipboard: TAB between cells, CR LF after every row.
void COndravaPcView::OnEditCopy() {
    const CGridCtrl& grid = *m_pGridCtrl;
    const CCellRange range = grid.GetSelectedCellRange();
    if (!range.IsValid()) return;
    std::vector<QStringList> rows;
    for (int row = range.minRow; row <= range.maxRow; ++row) {
        QStringList cells;
        for (int col = range.minCol; col <= range.maxCol; ++col)
            cells.push_back(grid.IsValid(row, col) ? grid.GetItemText(row, col) : QString());
        rows.push_back(std::move(cells));
    }
    ondrava::SetClipboardText(ondrava::ClipboardText(rows));
}

// Copy, then clear.
void COndravaPcView::OnEditCut() {
    if (!TakesGridEdits()) return;
    OnEditCopy();
    OnClear();
}

// Every cell of the selection emptied through the end of an edit (the blank last row left alone).
void COndravaPcView::OnClear() {
    if (!TakesGridEdits()) return;
    CGridCtrl& grid = *m_pGridCtrl;
    CCellRange range = grid.GetSelectedCellRange();
    if (!range.IsValid()) {
        const CCellID focus = grid.GetFocusCell();
        if (!grid.IsValid(focus)) return;
        range = CCellRange{focus.row, focus.col, focus.row, focus.col};
    }
    BulkEdit bulk(*this);
    // From the bottom up: a row emptied above the blank row goes with its record, and the rows above
    // keep their numbers.
    for (int row = range.maxRow; row >= range.minRow; --row) {
        const int rows = grid.GetRowCount();
        if (row >= rows) continue;
        // Emptying the blank row makes nothing, and must not make a record.
        if (row == rows - 1 && grid.GetItemData(row, 0) < 0) continue;
        for (int col = range.minCol; col <= range.maxCol; ++col) {
            if (grid.IsValid(row, col)) grid.SetItemTextValidated(row, col, QString());
            if (grid.GetRowCount() != rows) break; // the row went with its record
        }
    }
    grid.viewport()->update();
}

// The clipboard's rows from the focused cell (moved down past read-only rows), over existing rows
// only after the question, rows for further lines added at the end; the pasted range selected.
void COndravaPcView::OnEditPaste() {
    if (!TakesGridEdits()) return;
    const std::optional<QString> text = ondrava::GetClipboardText();
    if (!text || text->isEmpty()) return;
    CGridCtrl& grid = *m_pGridCtrl;
    CCellID start = grid.GetFocusCell();
    if (!grid.IsValid(start) || start.row < grid.GetFixedRowCount() || start.col < grid.GetFixedColumnCount())
        return;
    // Rows whose number cell is read-only (the information row of the measured sections) take nothing.
    while (start.row < grid.GetRowCount() && (grid.GetItemState(start.row, 0) & GridState::kReadOnly) != 0)
        ++start.row;
    if (start.row >= grid.GetRowCount()) return;
    const std::vector<QStringList> lines = ondrava::ClipboardRows(*text);
    if (lines.empty()) return;
    const bool blankRow = start.row == grid.GetRowCount() - 1 && grid.GetItemData(start.row, 0) < 0;
    if (!blankRow && ondrava::ShowUtf8Message("该操作将覆盖原来的数据，是否继续？", kQuestion) != IDYES) return;

    const int kind = DataKind();
    BulkEdit bulk(*this);
    const CCellRange pasted = PasteRows(lines, start.row, start.col);
    // A change-point page is laid out again when the bulk edit ends; elsewhere the rows stay.
    if (pasted.IsValid() && DataKind() == kind && !IsPlateChangePage(kind)) {
        grid.SetSelectedRange(pasted);
        grid.SetFocusCell(pasted.minRow, pasted.minCol);
    }
}

// Writes rows of cells from (row, col) through the validating setter, in a running bulk edit; a
// line past the last row first gets its record (AddPageRecord), only when it has a text to write;
// cells past the last column are dropped. The range written, invalid when nothing was.
CCellRange COndravaPcView::PasteRows(const std::vector<QStringList>& lines, int startRow, int startCol) {
    CGridCtrl& grid = *m_pGridCtrl;
    const int columns = grid.GetColumnCount();
    CCellRange written;
    int row = startRow;
    // The lines past the last row each append a record: room for them first.
    int appended = 0;
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (startRow + static_cast<long long>(k) >= grid.GetRowCount() && HasTextToWrite(lines[k], startCol, columns))
            ++appended;
    // On a change-point page any cell given a text may add a point, on whatever row.
    if (IsPlateChangePage(DataKind())) {
        appended = 0;
        for (const QStringList& cells : lines)
            for (qsizetype k = 0; k < cells.size() && startCol + k < columns; ++k)
                if (!cells[k].isEmpty()) ++appended;
    }
    ReservePageRecords(appended);
    for (const QStringList& cells : lines) {
        if (row >= grid.GetRowCount()) {
            // Past the last row: the blank row gets its record and a new blank row follows (on the
            // survey pages a record and its row are appended). A line without a text to write adds
            // nothing (a final row end, say).
            if (!HasTextToWrite(cells, startCol, columns)) continue;
            while (row >= grid.GetRowCount()) {
                const int last = grid.GetRowCount() - 1;
                // The survey pages end with a record, not a blank row: a new one is appended.
                const bool blankRowPage = DataKind() > kSurveyBorder || IsNetworkInputPage(DataKind());
                if (last < grid.GetFixedRowCount() || (blankRowPage && grid.GetItemData(last, 0) >= 0) ||
                    AddPageRecord(-1) < 0 || grid.GetRowCount() <= last + 1)
                    return written;
                // A record (a row, on the change-point pages) was made even if no cell of the line
                // is taken: the end of the bulk edit follows it.
                if (m_pBulkEdit != nullptr) m_pBulkEdit->Changed();
            }
        }
        const int rows = grid.GetRowCount();
        bool rowWent = false;
        for (qsizetype k = 0; k < cells.size() && startCol + k < columns; ++k) {
            const int col = startCol + static_cast<int>(k);
            if (!grid.IsValid(row, col)) continue;
            // A cell the row's writer has yet to open (an element's radius after its line type) is
            // met as typing meets it: with the row written first.
            if (!grid.IsCellEditable(row, col) && m_pBulkEdit != nullptr) m_pBulkEdit->Flush();
            grid.SetItemTextValidated(row, col, cells[k]);
            if (grid.GetRowCount() < rows) {
                // The row was emptied above the blank row and went with its record: the next line
                // takes the row that moved up into its place.
                rowWent = true;
                break;
            }
        }
        const int lastCol = std::min<int>(startCol + static_cast<int>(cells.size()) - 1, columns - 1);
        if (!written.IsValid())
            written = CCellRange{row, startCol, row, lastCol};
        written.maxRow = std::max(written.maxRow, row);
        written.maxCol = std::max(written.maxCol, lastCol);
        if (!rowWent) ++row;
    }
    if (written.IsValid()) written.maxRow = std::min(written.maxRow, grid.GetRowCount() - 1);
    return written;
}

// Ctrl+X, Ctrl+C and Ctrl+V, which the grid leaves to its parent, run the clipboard commands.
void COndravaPcView::keyPressEvent(QKeyEvent* event) {
    int id = 0;
    if (event->matches(QKeySequence::Copy))
        id = ondrava::kIdEditCopy;
    else if (event->matches(QKeySequence::Cut))
        id = ondrava::kIdEditCut;
    else if (event->matches(QKeySequence::Paste))
        id = ondrava::kIdEditPaste;
    if (id == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // As from the menu: not while the command shows disabled.
    CCmdUI ui(id);
    if (OnUpdateCmdUI(ui) && !ui.Enabled()) return;
    OnCmdMsg(id);
}
