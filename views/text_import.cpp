// Importing rows from a text file (command 32943) through the text data import dialog: on the
// field-record pages the dialog converts files itself (mode 0); on the control points (mode 1) and
// the other input pages (mode 2, the page's column headers as its fields) its rows replace the
// page's records, entered as if pasted into the blank row; on the intersection-point page they
// become the route's intersection points.
#include "views/ondrava_pc_view.h"

#include "document/ondrava_pc_doc.h"
#include "files/ui/data_import_dlg.h"
#include "model/route.h"
#include "platform/docview/modal_dialog.h"
#include "platform/message_sink.h"
#include "platform/ui/text_utilities_qt.h"

#include <algorithm>

namespace {

bool ConvertsRecordFiles(int kind) {
    return kind == DK_CROSS_SECTIONS || kind == DK_TUNNEL_SECTIONS || kind == DK_SECTION_MEASURED ||
           kind == DK_TUNNEL_MEASURED;
}

} // namespace

// The text-import dialog: record files on the field-record pages, rows for the page elsewhere (the
// page's records replaced after the delete question; intersection points rebuilt from the rows).
void COndravaPcView::OnImportText() {
    COndravaPcDoc* doc = GetDocument();
    if (doc == nullptr || CurrentRoute() == nullptr) return;
    const int kind = doc->m_nDataKind;
    if (ConvertsRecordFiles(kind)) {
        CDataImportDlg dialog(0, &doc->m_project, {}, this);
        ondrava::RunModalDialog(dialog);
        return;
    }
    if (!TakesGridEdits() || !ondrava::RowCommandEnabled(CommandState(ondrava::kIdImportText))) return;
    CGridCtrl& grid = *m_pGridCtrl;
    const int fixedRows = grid.GetFixedRowCount();
    if (grid.GetRowCount() <= fixedRows || grid.GetColumnCount() < 2) return;

    std::vector<std::string> fields;
    for (int col = 1; col < grid.GetColumnCount(); ++col) fields.push_back(grid.GetItemText(0, col).toStdString());
    CDataImportDlg dialog(kind == DK_CONTROL_POINTS ? 1 : 2, &doc->m_project, fields, this);
    if (ondrava::RunModalDialog(dialog) != QDialog::Accepted) return;
    // The dialog's rows as they were read (its clipboard copy would split a field holding a comma).
    std::vector<QStringList> rows;
    for (const std::vector<std::string>& row : dialog.Rows()) {
        QStringList cells;
        for (const std::string& field : row) cells.push_back(AnsiToQString(field));
        rows.push_back(std::move(cells));
    }

    if (kind == DK_JD_LINE) {
        ImportJdRows(rows);
        return;
    }
    // The page's records go first, after the delete question; No leaves everything as it was.
    // The blank row shows no record (a new element row holds its line type all the same).
    auto blankLast = [&] {
        const int last = grid.GetRowCount() - 1;
        return last >= fixedRows && grid.GetItemData(last, 0) < 0;
    };
    const int lastRecordRow = grid.GetRowCount() - (blankLast() ? 2 : 1);
    if (lastRecordRow >= fixedRows &&
        ondrava::ShowUtf8Message("您是否真的要删除选择的记录?", MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
        return;
    BulkEdit bulk(*this);
    bulk.Changed();
    for (int row = lastRecordRow; row >= fixedRows; --row) DeleteRowRecord(row);
    // The rows go in at the blank row, as pasted there.
    const int last = grid.GetRowCount() - 1;
    PasteRows(rows, blankLast() ? last : last + 1, 1);
    grid.SetSelectedRange(CCellRange{});
    FocusCell(grid.GetRowCount() - 1, 1);
    doc->SetModifiedFlag(true);
}

// The intersection points of the -103 import, rebuilt from the dialog's rows (text_import.cpp).
void COndravaPcView::ImportJdRows(const std::vector<QStringList>& rows) {
    COndravaPcDoc* doc = GetDocument();
    CRoute* route = CurrentRoute();
    CGridCtrl& grid = *m_pGridCtrl;
    BulkEdit bulk(*this);
    bulk.RefillAtEnd();
    auto replace = [&] {
        for (int i = route->GetRecordCount(RK_JDS) - 1; i >= 0; --i)
            route->DeleteRecord(RK_JDS, i);
        // The page without points: its blank row, where each line is entered as typed there, field k in
        // column k, so that the row writer's rules apply to the values (spiral lengths without sign,
        // spiral radii equal to the radius taken as none).
        OnUpdate(nullptr, 0);
        grid.SetRedraw(false);
        const int columns = std::min(grid.GetColumnCount(), 9);
        for (const QStringList& fields : rows) {
            qsizetype count = fields.size();
            while (count > 0 && fields[count - 1].trimmed().isEmpty())
                --count;
            // A point needs its name and both coordinates.
            if (count < 3) continue;
            const int row = AddPageRecord(-1);
            if (row < 0) break;
            for (int col = 1; col < columns && col <= count; ++col)
                if (grid.IsCellEditable(row, col)) grid.SetItemText(row, col, fields[col - 1]);
            WriteRowBack(row);
        }
        return true;
    };
    // The chainages start where the route starts.
    if (route->ChangeJds(replace, Tolerance(), doc->m_dStartChainage, 0) != 1)
        ondrava::ShowUtf8Message("不能由交点计算线元.", MB_OK);
    doc->SetModifiedFlag(true);
}
