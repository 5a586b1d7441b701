#include "views/grid_export.h"

#include "document/data_kind.h"
#include "document/ondrava_pc_doc.h"
#include "platform/docview/shell_start.h"
#include "platform/message_sink.h"
#include "platform/program_folders.h"
#include "platform/ui/grid_ctrl.h"
#include "platform/ui/wait_cursor.h"
#include "views/ondrava_pc_view.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <vector>

namespace ondrava {

namespace {

constexpr char kWorkbookFolderName[] = "workbooks";
constexpr char kWorkbookPrefix[] = "Ondrava-";
constexpr char kWorkbookSuffix[] = ".xlsx";

// A spreadsheet shows 15 significant digits: a longer number would not read back as the grid shows it.
constexpr int kMostNumberDigits = 15;
// The widest column a sheet takes: 255 characters.
constexpr int kWidestColumnPixels = 255 * 7 + 5;

struct PlainNumber {
    double value = 0.0;
    int decimals = 0;
    bool negativeZero = false; // "-0.000": shown with its sign
};

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Whether the whole text, blanks around it aside, is a plain decimal number: an optional minus, an
// integer part without leading zeros ("007" is a code, not seven), and optional decimals after a
// point, at most kMostNumberDigits digits in all. No plus, exponent, grouping or other text.
bool ReadPlainNumber(QStringView text, PlainNumber* number) {
    qsizetype at = 0, end = text.size();
    while (at < end && text[at] == u' ')
        ++at;
    while (end > at && text[end - 1] == u' ')
        --end;
    // A sign, the digits and a point; the digit limit keeps the copy within it.
    std::array<char, kMostNumberDigits + 2> chars{};
    std::size_t used = 0;
    int digits = 0;
    const bool negative = at < end && text[at] == u'-';
    if (negative) {
        chars[used++] = '-';
        ++at;
    }
    auto copyDigits = [&] {
        int run = 0;
        for (; at < end && IsDigit(text[at]); ++at, ++run) {
            if (++digits > kMostNumberDigits) return -1;
            chars[used++] = static_cast<char>(text[at].unicode());
        }
        return run;
    };
    const qsizetype integerStart = at;
    const int integerDigits = copyDigits();
    if (integerDigits <= 0 || (integerDigits > 1 && text[integerStart] == u'0')) return false;
    int decimals = 0;
    if (at < end && text[at] == u'.') {
        chars[used++] = '.';
        ++at;
        decimals = copyDigits();
        if (decimals <= 0) return false;
    }
    if (at != end) return false;
    double value = 0.0;
    if (std::from_chars(chars.data(), chars.data() + used, value).ec != std::errc()) return false;
    number->decimals = decimals;
    number->negativeZero = negative && value == 0.0;
    number->value = number->negativeZero ? 0.0 : value;
    return true;
}

bool IsHexDigit(QChar c) {
    return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Whether text[at] begins "_xHHHH_", which a spreadsheet program reads as the character of code HHHH.
bool BeginsCharacterEscape(const QString& text, qsizetype at) {
    if (at + 7 > text.size() || text[at] != u'_' || text[at + 1] != u'x' || text[at + 6] != u'_') return false;
    for (qsizetype i = at + 2; i < at + 6; ++i)
        if (!IsHexDigit(text[i])) return false;
    return true;
}

// The text as a sheet cell stores it, in UTF-8: the underscore of a literal "_xHHHH_" written as
// "_x005F_", so that it reads back as typed (control characters the library escapes itself), and cut
// on a whole character to what a cell holds: kSheetTextLimit UTF-16 units as shown, and as many
// characters once escaped, which the library checks.
QByteArray SheetText(const QString& shown) {
    const bool escapes = shown.contains(QStringLiteral("_x"));
    if (!escapes && shown.size() <= kSheetTextLimit) return shown.toUtf8();
    QString stored;
    qsizetype units = 0, characters = 0;
    for (qsizetype at = 0; at < shown.size();) {
        const qsizetype width = shown[at].isHighSurrogate() && at + 1 < shown.size() ? 2 : 1;
        const bool escaped = escapes && BeginsCharacterEscape(shown, at);
        const qsizetype added = escaped ? 7 : 1;
        if (units + width > kSheetTextLimit || characters + added > kSheetTextLimit) break;
        if (escaped) stored += QStringLiteral("_x005F");
        stored += shown.mid(at, width);
        units += width;
        characters += added;
        at += width;
    }
    return stored.toUtf8();
}

// The cell formats of the workbook, made on first use: for numbers "0", "0.0", "0.00", ... (behind a
// literal minus for a negative zero, which a sheet would otherwise show unsigned); each, and a text's,
// also centred for the top-left cell of a merged range, whose alignment the whole range takes.
class CellFormats {
public:
    explicit CellFormats(lxw_workbook* book) : book_(book) {}

    lxw_format* Number(const PlainNumber& number, bool centred) {
        lxw_format*& format = numbers_[number.negativeZero ? 1 : 0][static_cast<std::size_t>(number.decimals)]
                                      [centred ? 1 : 0];
        if (format == nullptr) {
            std::string code = number.negativeZero ? "-0" : "0";
            if (number.decimals > 0) code += '.' + std::string(static_cast<std::size_t>(number.decimals), '0');
            format = Make(centred);
            if (format != nullptr) format_set_num_format(format, code.c_str());
        }
        return format;
    }

    // None for a plain text.
    lxw_format* Text(bool centred) {
        if (!centred) return nullptr;
        if (centredText_ == nullptr) centredText_ = Make(true);
        return centredText_;
    }

private:
    lxw_format* Make(bool centred) {
        lxw_format* format = workbook_add_format(book_);
        if (format != nullptr && centred) {
            format_set_align(format, LXW_ALIGN_CENTER);
            format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
        }
        return format;
    }

    lxw_workbook* book_;
    std::array<std::array<std::array<lxw_format*, 2>, kMostNumberDigits + 1>, 2> numbers_{};
    lxw_format* centredText_ = nullptr;
};

// The grid's merged ranges as the sheet takes them, met row by row. The grid shows the text of every
// cell a range covers, in that cell's own row and column (the curve table centres a caption by writing
// it in the middle cell of its range, and puts a point's station, X and Y on the three rows of one
// block), while a sheet shows the top-left cell of a merged range alone. So a range is merged in the
// sheet only where that hides nothing: where it holds one text at most, which its top-left cell takes.
// A range of more texts stays unmerged, each text in its own cell, as the grid shows them.
class MergePlan {
public:
    struct Range {
        CGridModel::Merge cells;
        int textRow = -1; // the range's one text, if any
        int textCol = -1;
    };

    MergePlan(const CGridCtrl& grid, int rows, int columns) {
        for (CGridModel::Merge merge : grid.GetMergedRanges()) {
            if (merge.row < 0 || merge.col < 0 || merge.row >= rows || merge.col >= columns) continue;
            merge.rowSpan = std::min(merge.rowSpan, rows - merge.row);
            merge.colSpan = std::min(merge.colSpan, columns - merge.col);
            if (merge.rowSpan < 1 || merge.colSpan < 1 || (merge.rowSpan == 1 && merge.colSpan == 1)) continue;
            Range range{merge};
            int texts = 0;
            for (int r = merge.row; texts < 2 && r < merge.row + merge.rowSpan; ++r)
                for (int c = merge.col; texts < 2 && c < merge.col + merge.colSpan; ++c)
                    if (!grid.GetItemText(r, c).isEmpty()) {
                        ++texts;
                        range.textRow = r;
                        range.textCol = c;
                    }
            if (texts < 2) ranges_.push_back(range);
        }
        std::sort(ranges_.begin(), ranges_.end(),
                  [](const Range& a, const Range& b) { return a.cells.row < b.cells.row; });
        owner_.assign(static_cast<std::size_t>(columns), kFree);
    }

    // The ranges whose top row is `row`; after it, Owner tells what each cell of that row is.
    std::vector<Range> StartRow(int row) {
        std::vector<Range> starting;
        while (next_ < ranges_.size() && ranges_[next_].cells.row == row)
            starting.push_back(ranges_[next_++]);
        active_.insert(active_.end(), starting.begin(), starting.end());
        std::erase_if(active_, [row](const Range& r) { return row >= r.cells.row + r.cells.rowSpan; });
        if (!marked_ && active_.empty()) return starting;
        std::fill(owner_.begin(), owner_.end(), kFree);
        for (std::size_t k = 0; k < active_.size(); ++k) {
            const CGridModel::Merge& m = active_[k].cells;
            for (int c = m.col; c < m.col + m.colSpan; ++c)
                owner_[static_cast<std::size_t>(c)] = c == m.col && row == m.row ? static_cast<int>(k) : kCovered;
        }
        marked_ = !active_.empty();
        return starting;
    }

    static constexpr int kFree = -1;    // a cell of no merged range
    static constexpr int kCovered = -2; // a cell under a range's top-left cell: stays empty
    // kFree, kCovered, or the range whose top-left cell it is (ActiveRange).
    int Owner(int col) const { return owner_[static_cast<std::size_t>(col)]; }
    const Range& ActiveRange(int owner) const { return active_[static_cast<std::size_t>(owner)]; }

private:
    std::vector<Range> ranges_;
    std::size_t next_ = 0;
    std::vector<Range> active_;
    std::vector<int> owner_;
    bool marked_ = false;
};

// Writes one grid text into a sheet cell: a plain decimal number as a number, any other text as a
// string. True when written (or nothing to write).
bool WriteCell(lxw_worksheet* sheet, CellFormats& formats, lxw_row_t row, lxw_col_t col, QString text,
               bool centred) {
    PlainNumber number;
    if (ReadPlainNumber(text, &number))
        return worksheet_write_number(sheet, row, col, number.value, formats.Number(number, centred)) ==
               LXW_NO_ERROR;
    // A C string ends at its first NUL.
    if (text.contains(QChar(u'\0'))) text.remove(QChar(u'\0'));
    if (text.isEmpty()) return true;
    return worksheet_write_string(sheet, row, col, SheetText(text).constData(), formats.Text(centred)) ==
           LXW_NO_ERROR;
}

} // namespace

bool WriteGridWorkbook(const CGridCtrl& grid, const QString& path) {
    const int rows = grid.GetRowCount();
    const int columns = grid.GetColumnCount();
    if (rows > LXW_ROW_MAX || columns > LXW_COL_MAX) return false;
    const QByteArray fileName = QFile::encodeName(path);
    // The library's own temporary files go beside the workbook, not into the shared temporary folder.
    QByteArray temporaryFolder = QFile::encodeName(QFileInfo(path).absolutePath());
    // The rows are written in order, so each goes to disk as it is done: memory stays flat however
    // large the grid is. Merges are recorded as their first row is reached and written at the end.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = temporaryFolder.data();
    lxw_workbook* book = workbook_new_opt(fileName.constData(), &options);
    if (book == nullptr) return false;
    lxw_worksheet* sheet = workbook_add_worksheet(book, kExportSheetName);
    bool written = sheet != nullptr;
    // Each column as wide as the grid shows it: a number, unlike a text, does not run on into the
    // next cell, and would show as "###" in a column too narrow for it.
    for (int col = 0; written && col < columns; ++col) {
        const int width = grid.GetColumnWidth(col);
        const auto c = static_cast<lxw_col_t>(col);
        if (width > 0)
            written = worksheet_set_column_pixels(sheet, c, c, std::min(width, kWidestColumnPixels), nullptr) ==
                      LXW_NO_ERROR;
    }
    CellFormats formats(book);
    MergePlan merges(grid, rows, columns);
    for (int row = 0; written && row < rows; ++row) {
        const auto r = static_cast<lxw_row_t>(row);
        for (const MergePlan::Range& range : merges.StartRow(row)) {
            const CGridModel::Merge& m = range.cells;
            // An empty text and no format record the range without writing a cell, so the row stays open.
            if (worksheet_merge_range(sheet, r, static_cast<lxw_col_t>(m.col),
                                      static_cast<lxw_row_t>(m.row + m.rowSpan - 1),
                                      static_cast<lxw_col_t>(m.col + m.colSpan - 1), "", nullptr) != LXW_NO_ERROR)
                written = false;
        }
        for (int col = 0; written && col < columns; ++col) {
            const int owner = merges.Owner(col);
            if (owner == MergePlan::kCovered) continue;
            const auto c = static_cast<lxw_col_t>(col);
            if (owner == MergePlan::kFree) {
                QString text = grid.GetItemText(row, col);
                if (!text.isEmpty()) written = WriteCell(sheet, formats, r, c, std::move(text), false);
            } else {
                const MergePlan::Range& range = merges.ActiveRange(owner);
                if (range.textRow >= 0)
                    written = WriteCell(sheet, formats, r, c, grid.GetItemText(range.textRow, range.textCol), true);
            }
        }
    }
    // Closing writes the file and frees the workbook, whatever went before.
    const bool closed = workbook_close(book) == LXW_NO_ERROR;
    return written && closed;
}

std::filesystem::path WorkbookFolder(std::error_code& error) {
    return CacheSubfolder(kWorkbookFolderName, error);
}

int RemoveOldWorkbooks(std::filesystem::file_time_type now) {
    const std::filesystem::path folder = CacheFolder();
    if (folder.empty()) return 0;
    std::error_code error;
    std::filesystem::directory_iterator entries(folder / kWorkbookFolderName, error);
    int removed = 0;
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::filesystem::directory_entry& entry = *entries;
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(kWorkbookPrefix) || !name.ends_with(kWorkbookSuffix)) continue;
        std::error_code ignored;
        if (!entry.is_regular_file(ignored)) continue;
        const std::filesystem::file_time_type written = entry.last_write_time(ignored);
        if (ignored || now - written <= std::chrono::hours(24)) continue;
        if (std::filesystem::remove(entry.path(), ignored)) ++removed;
    }
    return removed;
}

QString ExportGridToSpreadsheet(const CGridCtrl& grid) {
    QString path;
    bool written = false;
    bool opened = false;
    {
        WaitCursor wait;
        std::error_code error;
        const std::filesystem::path folder = WorkbookFolder(error);
        if (!error) {
            // A new name each time: a workbook the spreadsheet program still holds open is never touched.
            QTemporaryFile file(QFile::decodeName(QByteArray::fromStdString(
                (folder / (std::string(kWorkbookPrefix) + "XXXXXX" + kWorkbookSuffix)).string())));
            file.setAutoRemove(false);
            if (file.open()) {
                path = file.fileName();
                file.close();
                written = WriteGridWorkbook(grid, path);
                if (written) opened = ShellStart({ShellRequest::OpenFile, path, {}});
                if (!opened) QFile::remove(path);
            }
        }
    }
    if (opened) return path;
    ShowUtf8Message(written ? "启动Excel服务器失败!" : "不能建立文件", MB_OK);
    return QString();
}

bool CanExportGrid(int rowCount, int dataKind, bool editable) {
    const bool blankLastRow = editable && IsInputPage(dataKind) && dataKind != DK_BREAK_CHAINS;
    return rowCount > (blankLastRow ? 2 : 1);
}

} // namespace ondrava

// ---- The view's export command ----

// The grid into a new workbook, opened by the desktop (views/grid_export.h).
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
