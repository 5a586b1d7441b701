#pragma once
// The data grid to a spreadsheet: every cell as the user sees it, the fixed header rows and the row
// number column included, as text in a new workbook that the desktop's spreadsheet program opens.
//
// Grid cell (row, col) goes to sheet cell (row, col) of the workbook's one sheet "NewSheet", so the
// grid's top-left cell is A1. Every cell is written as a string, never as a number or a formula:
// "007" and "=1+1" stay as they are shown. An empty cell stays blank; a text longer than a sheet
// cell takes (32,767 characters) is cut there.

#include <QString>

class CGridCtrl;

namespace ondrava {

inline constexpr char kExportSheetName[] = "NewSheet";
inline constexpr int kSheetTextLimit = 32767;

// Writes the grid into a new workbook at `path` (replaced if it exists). False when the grid has more
// rows or columns than a sheet holds, or the workbook could not be written (a half-written file may
// stay behind).
bool WriteGridWorkbook(const CGridCtrl& grid, const QString& path);

// The export command: the workbook under a new name in the temporary folder, handed to the desktop to
// open. Returns its path; when it is not written or not opened, the user is told "启动Excel服务器失败!",
// no file stays behind and the path is empty.
QString ExportGridToSpreadsheet(const CGridCtrl& grid);

// Whether the export is offered: the grid shows a row besides the header; on an input page of an
// editable document, where the last row is the blank one that makes new records, a row besides the
// header and that row (except on the broken-chain page, which counts from the header alone).
bool CanExportGrid(int rowCount, int dataKind, bool editable);

} // namespace ondrava
