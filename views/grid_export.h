#pragma once
// The data grid to a spreadsheet: every cell as the user sees it, the fixed header rows and the row
// number column included, in a new workbook that the desktop's spreadsheet program opens.
//
// Grid cell (row, col) goes to sheet cell (row, col) of the workbook's one sheet "NewSheet", so the
// grid's top-left cell is A1. A cell whose whole text (blanks around it aside) is a plain decimal
// number, an optional minus, an integer part without leading zeros and optional decimals, at most 15
// digits in all ("-12.3400", "1946.5349", "0"), goes as that number with a number format of the same
// decimals, so that it can be summed and still reads as in the grid. Every other text goes as a
// string, never as a formula: "007", "1e5", "K1+000.000", "57°31′43.7″" and "=1+1" stay as shown.
// The grid shows every text of a merged range in its cell's own row and column, a sheet only the
// top-left cell of one: so a merged range that holds one text at most is merged in the sheet, centred,
// with that text in its top-left cell, and one of more texts is left unmerged, each text in its cell,
// so that nothing the grid shows is hidden. Each column is as wide as in the grid. An empty cell
// stays blank; a text longer than a sheet cell takes (32,767 characters) is cut there.

#include <QString>

#include <chrono>
#include <filesystem>
#include <system_error>

class CGridCtrl;

namespace ondrava {

inline constexpr char kExportSheetName[] = "NewSheet";
inline constexpr int kSheetTextLimit = 32767;

// Writes the grid into a new workbook at `path` (replaced if it exists). False when the grid has more
// rows or columns than a sheet holds, or the workbook could not be written (a half-written file may
// stay behind).
bool WriteGridWorkbook(const CGridCtrl& grid, const QString& path);

// Where the export puts its workbooks: "workbooks" in the program's cache folder, made when missing.
// Only the program writes there, so a full or shared temporary folder plays no part.
std::filesystem::path WorkbookFolder(std::error_code& error);

// Removes the workbooks of earlier exports ("Ondrava-*.xlsx" in the workbook folder, finished or cut
// short) last written more than a day before `now`; the spreadsheet program has long read them.
// Run at start. Returns how many went.
int RemoveOldWorkbooks(std::filesystem::file_time_type now = std::filesystem::file_time_type::clock::now());

// The export command: the workbook under a new name in the workbook folder, handed to the desktop to
// open. Returns its path. When the workbook cannot be written the user is told "不能建立文件", when
// the desktop does not open it "启动Excel服务器失败!"; either way no file stays behind and the path
// is empty.
QString ExportGridToSpreadsheet(const CGridCtrl& grid);

// Whether the export is offered: the grid shows a row besides the header; on an input page of an
// editable document, where the last row is the blank one that makes new records, a row besides the
// header and that row (except on the broken-chain page, which counts from the header alone).
bool CanExportGrid(int rowCount, int dataKind, bool editable);

} // namespace ondrava
