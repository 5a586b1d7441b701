#include "views/grid_export.h"

#include "document/data_kind.h"
#include "document/ondrava_pc_doc.h"
#include "platform/docview/shell_start.h"
#include "platform/message_sink.h"
#include "platform/ui/grid_ctrl.h"
#include "platform/ui/wait_cursor.h"
#include "views/ondrava_pc_view.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

namespace ondrava {

bool WriteGridWorkbook(const CGridCtrl& grid, const QString& path) {
    const int rows = grid.GetRowCount();
    const int columns = grid.GetColumnCount();
    if (rows > LXW_ROW_MAX || columns > LXW_COL_MAX) return false;
    const QByteArray fileName = QFile::encodeName(path);
    // The rows are written in order, so each can go to disk as it is done, and the cells hold their
    // own strings: memory stays flat however large the grid is.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(fileName.constData(), &options);
    if (book == nullptr) return false;
    lxw_worksheet* sheet = workbook_add_worksheet(book, kExportSheetName);
    bool written = sheet != nullptr;
    for (int row = 0; written && row < rows; ++row) {
        for (int col = 0; col < columns; ++col) {
            QString text = grid.GetItemText(row, col);
            // A C string ends at its first NUL.
            if (text.contains(QChar(u'\0'))) text.remove(QChar(u'\0'));
            if (text.isEmpty()) continue;
            if (text.size() > kSheetTextLimit) {
                // Cut on a whole character: a surrogate pair stays together or goes.
                qsizetype keep = kSheetTextLimit;
                if (text.at(keep - 1).isHighSurrogate()) --keep;
                text.truncate(keep);
            }
            const QByteArray utf8 = text.toUtf8();
            if (worksheet_write_string(sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col),
                                       utf8.constData(), nullptr) != LXW_NO_ERROR) {
                written = false;
                break;
            }
        }
    }
    // Closing writes the file and frees the workbook, whatever went before.
    const bool closed = workbook_close(book) == LXW_NO_ERROR;
    return written && closed;
}

QString ExportGridToSpreadsheet(const CGridCtrl& grid) {
    QString path;
    bool opened = false;
    {
        WaitCursor wait;
        // A new name each time: a workbook the spreadsheet program still holds open is never touched.
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/Ondrava-XXXXXX.xlsx"));
        file.setAutoRemove(false);
        if (file.open()) {
            path = file.fileName();
            file.close();
            if (WriteGridWorkbook(grid, path)) opened = ShellStart({ShellRequest::OpenFile, path, {}});
            if (!opened) QFile::remove(path);
        }
    }
    if (opened) return path;
    ShowUtf8Message("启动Excel服务器失败!", MB_OK);
    return QString();
}

bool CanExportGrid(int rowCount, int dataKind, bool editable) {
    const bool blankLastRow = editable && IsInputPage(dataKind) && dataKind != DK_BREAK_CHAINS;
    return rowCount > (blankLastRow ? 2 : 1);
}

} // namespace ondrava

// ---- The view's export command ----

void COndravaPcView::OnExportExcel() {
    ondrava::ExportGridToSpreadsheet(*m_pGridCtrl);
}

void COndravaPcView::RegisterExportAndPrintCommands() {
    OnCommand(ondrava::kIdExportExcel, [this] { OnExportExcel(); });
    OnUpdateCommand(ondrava::kIdExportExcel, [this](CCmdUI& ui) {
        const COndravaPcDoc* doc = GetDocument();
        ui.Enable(ondrava::CanExportGrid(m_pGridCtrl->GetRowCount(), DataKind(),
                                         doc != nullptr && doc->m_bEditable != 0));
    });
    OnCommand(ondrava::kIdFilePrint, [this] { OnFilePrint(); });
    OnCommand(ondrava::kIdFilePrintDirect, [this] { OnFilePrintDirect(); });
    OnCommand(ondrava::kIdFilePrintPreview, [this] { OnFilePrintPreview(); });
}
