#include "views/grid_export.h"

#include "document/data_kind.h"
#include "document/ondrava_pc_doc.h"
#include "platform/docview/shell_start.h"
#include "platform/message_sink.h"
#include "platform/program_folders.h"
#include "platform/ui/grid_ctrl.h"
#include "platform/ui/wait_cursor.h"
#include "views/ondrava_pc_view.h"

#include <QDir>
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

// The number formats of the workbook, made on first use: "0", "0.0", "0.00", ... and the same behind
// a literal minus for a negative zero, which a sheet would otherwise show unsigned.
class NumberFormats {
public:
    explicit NumberFormats(lxw_workbook* book) : book_(book) {}

    lxw_format* For(const PlainNumber& number) {
        lxw_format*& format = formats_[number.negativeZero ? 1 : 0][static_cast<std::size_t>(number.decimals)];
        if (format == nullptr) {
            std::string code = number.negativeZero ? "-0" : "0";
            if (number.decimals > 0) code += '.' + std::string(static_cast<std::size_t>(number.decimals), '0');
            format = workbook_add_format(book_);
            if (format != nullptr) format_set_num_format(format, code.c_str());
        }
        return format;
    }

private:
    lxw_workbook* book_;
    std::array<std::array<lxw_format*, kMostNumberDigits + 1>, 2> formats_{};
};

// The grid's merged ranges, clipped to the sheet, met row by row: which cells of the row lie under a
// range's top-left cell and stay empty.
class MergeCover {
public:
    MergeCover(std::vector<CGridModel::Merge> merges, int rows, int columns) {
        for (CGridModel::Merge& merge : merges) {
            if (merge.row < 0 || merge.col < 0 || merge.row >= rows || merge.col >= columns) continue;
            merge.rowSpan = std::min(merge.rowSpan, rows - merge.row);
            merge.colSpan = std::min(merge.colSpan, columns - merge.col);
            if (merge.rowSpan < 1 || merge.colSpan < 1 || (merge.rowSpan == 1 && merge.colSpan == 1)) continue;
            merges_.push_back(merge);
        }
        std::sort(merges_.begin(), merges_.end(),
                  [](const CGridModel::Merge& a, const CGridModel::Merge& b) { return a.row < b.row; });
        covered_.assign(static_cast<std::size_t>(columns), 0);
    }

    // The ranges that start on `row`, then marks the row's covered cells.
    std::vector<CGridModel::Merge> StartRow(int row) {
        std::vector<CGridModel::Merge> starting;
        while (next_ < merges_.size() && merges_[next_].row == row)
            starting.push_back(merges_[next_++]);
        active_.insert(active_.end(), starting.begin(), starting.end());
        std::erase_if(active_, [row](const CGridModel::Merge& m) { return row >= m.row + m.rowSpan; });
        if (!marked_ && active_.empty()) return starting;
        std::fill(covered_.begin(), covered_.end(), 0);
        for (const CGridModel::Merge& m : active_)
            for (int c = m.col; c < m.col + m.colSpan; ++c)
                covered_[static_cast<std::size_t>(c)] = c != m.col || row != m.row;
        marked_ = !active_.empty();
        return starting;
    }

    bool Covered(int col) const { return covered_[static_cast<std::size_t>(col)] != 0; }

private:
    std::vector<CGridModel::Merge> merges_;
    std::size_t next_ = 0;
    std::vector<CGridModel::Merge> active_;
    std::vector<char> covered_;
    bool marked_ = false;
};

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
    NumberFormats formats(book);
    MergeCover cover(grid.GetMergedRanges(), rows, columns);
    for (int row = 0; written && row < rows; ++row) {
        const auto r = static_cast<lxw_row_t>(row);
        for (const CGridModel::Merge& m : cover.StartRow(row)) {
            // An empty text and no format record the range without writing a cell, so the row stays open.
            const lxw_error merged = worksheet_merge_range(
                sheet, r, static_cast<lxw_col_t>(m.col), static_cast<lxw_row_t>(m.row + m.rowSpan - 1),
                static_cast<lxw_col_t>(m.col + m.colSpan - 1), "", nullptr);
            if (merged != LXW_NO_ERROR) written = false;
        }
        for (int col = 0; written && col < columns; ++col) {
            if (cover.Covered(col)) continue;
            QString text = grid.GetItemText(row, col);
            if (text.isEmpty()) continue;
            const auto c = static_cast<lxw_col_t>(col);
            PlainNumber number;
            lxw_error error;
            if (ReadPlainNumber(text, &number)) {
                error = worksheet_write_number(sheet, r, c, number.value, formats.For(number));
            } else {
                // A C string ends at its first NUL.
                if (text.contains(QChar(u'\0'))) text.remove(QChar(u'\0'));
                if (text.isEmpty()) continue;
                error = worksheet_write_string(sheet, r, c, SheetText(text).constData(), nullptr);
            }
            written = error == LXW_NO_ERROR;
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
