// The grid to a spreadsheet: the workbook is read back by an independent reader (python3's openpyxl)
// and must hold every shown text in its own cell of "NewSheet", plain decimal numbers as numbers with
// their decimals, other texts as strings, the grid's merges merged; the export writes into the
// program's own cache folder and old workbooks go at start; when the export fails the user is told
// why and nothing stays behind; the command is offered only where the grid shows a row.

#include "platform/docview/shell_start.h"
#include "tests/views/grid_view_fixture.h"
#include "views/grid_export.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

// Failures show the reader's cells as JSON.
void PrintTo(const QJsonArray& array, std::ostream* out) {
    *out << QJsonDocument(array).toJson(QJsonDocument::Compact).toStdString();
}
void PrintTo(const QJsonValue& value, std::ostream* out) {
    *out << QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
}

namespace {

using namespace ondrava;
using namespace ondrava::test;

// Prints the sheet names, the merged ranges, the column widths set (in characters) and every cell that
// holds a value: row and column from 0, openpyxl's type ("s" string, "n" number, "f" formula, ...), the
// value, the number format and the horizontal alignment. A string is shown as a spreadsheet program
// shows it: "_xHHHH_" read as the character of code HHHH (openpyxl leaves such sequences as stored).
constexpr char kReadWorkbook[] = R"(
import json, re, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
shown = lambda s: re.sub(r'_x([0-9A-Fa-f]{4})_', lambda m: chr(int(m.group(1), 16)), s)
cells = []
for row in sheet.iter_rows():
    for cell in row:
        if cell.value is not None:
            value = shown(cell.value) if cell.data_type == 's' else cell.value
            cells.append([cell.row - 1, cell.column - 1, cell.data_type, value, cell.number_format,
                          cell.alignment.horizontal])
merges = sorted(str(r) for r in sheet.merged_cells.ranges)
widths = {k: d.width for k, d in sheet.column_dimensions.items() if d.customWidth}
print(json.dumps({"sheets": book.sheetnames, "merges": merges, "cells": cells, "widths": widths}))
)";

QJsonObject ReadWorkbook(const QString& path) {
    QProcess python;
    python.start(QStringLiteral(ONDRAVA_PYTHON3), {QStringLiteral("-c"), QString::fromLatin1(kReadWorkbook), path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "reading the workbook failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

QJsonArray Cells(const QJsonObject& book) {
    return book.value(QStringLiteral("cells")).toArray();
}

// A cell as the reader reports it; a centred one is the top-left cell of a merged range.
QJsonValue Alignment(bool centred) {
    return centred ? QJsonValue(QStringLiteral("center")) : QJsonValue();
}
QJsonArray StringCell(int row, int col, const QString& text, bool centred = false) {
    return QJsonArray{row, col, QStringLiteral("s"), text, QStringLiteral("General"), Alignment(centred)};
}
QJsonArray NumberCell(int row, int col, double value, const char* format, bool centred = false) {
    return QJsonArray{row, col, QStringLiteral("n"), value, QString::fromLatin1(format), Alignment(centred)};
}

// Sets an environment variable for the life of the test and restores what was there.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() { saved_ ? setenv(name_, saved_->c_str(), 1) : unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// The export command of the view, with the user's cache folder in the test's own folder.
class GridExportTest : public GridViewTest {
protected:
    std::filesystem::path Workbooks() const { return folder.Path() / "cache" / "Ondrava" / "workbooks"; }
    QStringList WorkbookFiles() const { return QDir(Q(Workbooks())).entryList(QDir::Files); }

    // The grid's cells from row 0, column 0 (the grid sized to hold them).
    void Fill(const std::vector<std::vector<QString>>& texts) {
        for (std::size_t r = 0; r < texts.size(); ++r)
            for (std::size_t c = 0; c < texts[r].size(); ++c)
                grid.SetItemText(static_cast<int>(r), static_cast<int>(c), texts[r][c]);
    }

    ScopedEnvironment cache_{"XDG_CACHE_HOME", (folder.Path() / "cache").string()};
};

TEST_F(GridExportTest, TheCommandWritesTheGridIntoTheProgramsCacheFolderAndOpensIt) {
    // 3 x 4: a header row and the row number column, "桩号" over two merged header cells.
    Page(DK_JD_LINE, 4);
    Rows(2);
    Fill({{"", "桩号", "", "X(m)"}, {"1", "=1+1", "007", " 12.500"}, {"2", "", "K1+020", "-3"}});
    ASSERT_TRUE(grid.SetFixedCellCombine(0, 1, 1, 2));
    grid.SetColumnWidth(1, 60);
    grid.SetColumnWidth(3, 150);

    ASSERT_TRUE(view.OnCmdMsg(ondrava::kIdExportExcel));
    ASSERT_EQ(shellRequests.size(), 1u);
    EXPECT_EQ(shellRequests[0].kind, ShellRequest::OpenFile);
    const QString path = shellRequests[0].target;
    EXPECT_TRUE(path.startsWith(Q(Workbooks()) + QStringLiteral("/Ondrava-"))) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral(".xlsx")));
    EXPECT_TRUE(messages.Texts().empty());

    const QJsonObject book = ReadWorkbook(path);
    EXPECT_EQ(book.value(QStringLiteral("sheets")).toArray(), (QJsonArray{QStringLiteral("NewSheet")}));
    EXPECT_EQ(book.value(QStringLiteral("merges")).toArray(), (QJsonArray{QStringLiteral("B1:C1")}));
    EXPECT_EQ(Cells(book), (QJsonArray{StringCell(0, 1, "桩号", true), StringCell(0, 3, "X(m)"),
                                       NumberCell(1, 0, 1, "0"), StringCell(1, 1, "=1+1"),
                                       StringCell(1, 2, "007"), NumberCell(1, 3, 12.5, "0.000"),
                                       NumberCell(2, 0, 2, "0"), StringCell(2, 2, "K1+020"),
                                       NumberCell(2, 3, -3, "0")}));
    // The columns as wide as in the grid: a sheet's character is about seven pixels.
    const QJsonObject widths = book.value(QStringLiteral("widths")).toObject();
    EXPECT_EQ(widths.keys(), (QStringList{"A", "B", "C", "D"}));
    EXPECT_LT(widths.value(QStringLiteral("B")).toDouble(), widths.value(QStringLiteral("D")).toDouble());
    EXPECT_NEAR(widths.value(QStringLiteral("D")).toDouble(), 150.0 / 7.0, 0.5);

    // A second export is a new workbook; the first stays as the spreadsheet program may hold it.
    ASSERT_TRUE(view.OnCmdMsg(ondrava::kIdExportExcel));
    ASSERT_EQ(shellRequests.size(), 2u);
    EXPECT_NE(shellRequests[1].target, path);
    EXPECT_EQ(WorkbookFiles().size(), 2);
}

TEST_F(GridExportTest, PlainDecimalNumbersGoAsNumbersWithTheirDecimalsAndAllElseAsText) {
    const struct {
        const char* text;
        std::optional<double> value; // a number, or the text as a string
        const char* format = "General";
    } cases[] = {
        {"-12.3400", -12.34, "0.0000"},
        {"1946.5349", 1946.5349, "0.0000"},
        {"   0.750", 0.75, "0.000"},
        {"0", 0, "0"},
        {"-3 ", -3, "0"},
        {"  -0.000", 0, "-0.000"}, // a negative zero keeps its sign on show
        {"123456789.012345", 123456789.012345, "0.000000"}, // 15 digits
        {"4503599627370497", std::nullopt},                  // 16 digits: a spreadsheet cannot show it
        {"K1+000.000", std::nullopt},
        {"57°31′43.7″", std::nullopt},
        {"007", std::nullopt},
        {"00.5", std::nullopt},
        {"=1+1", std::nullopt},
        {"1e5", std::nullopt},
        {"+1.5", std::nullopt},
        {"1.", std::nullopt},
        {".5", std::nullopt},
        {"1,000.5", std::nullopt},
        {"- 1", std::nullopt},
        {"12.5m", std::nullopt},
        {"-", std::nullopt},
        {"１２", std::nullopt}, // full-width digits
    };
    Page(DK_STATION_TABLE, 1, 0);
    Rows(static_cast<int>(std::size(cases)));
    QJsonArray expected;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const int row = static_cast<int>(i);
        grid.SetItemText(row, 0, QString::fromUtf8(c.text));
        expected.append(c.value ? NumberCell(row, 0, *c.value, c.format) : StringCell(row, 0, QString::fromUtf8(c.text)));
    }
    const QString path = Q(folder.Path() / "numbers.xlsx");
    ASSERT_TRUE(WriteGridWorkbook(grid, path));
    const QJsonArray cells = Cells(ReadWorkbook(path));
    ASSERT_EQ(cells.size(), expected.size());
    for (qsizetype i = 0; i < cells.size(); ++i)
        EXPECT_EQ(cells[i], expected[i]) << cases[i].text;
}

TEST_F(GridExportTest, MergedRangesAreMergedWhereThatHidesNoText) {
    // The grid shows every text of a merged range in its own row and column; a sheet shows a merged
    // range's top-left cell alone. Merged, centred, with their one text in the top-left cell: a header
    // caption, a caption written in the middle of its range, a body range of one number, a point name
    // over its block of rows. Not merged: a block whose rows hold a station, X and Y.
    Page(DK_STATION_TABLE, 6, 1);
    Rows(3);
    Fill({{"点号", "坐标", "", "", "高程", ""},
          {"P1", "K0+100.000", "1946.5349", "", "a", "x"},
          {"", "3456789.1234", "", "", "b", "y"},
          {"", "512345.6789", "7.5", "8.5", "c", "z"}});
    ASSERT_TRUE(grid.SetFixedCellCombine(0, 1, 1, 2));
    ASSERT_TRUE(grid.SetFixedCellCombine(0, 3, 1, 3));
    ASSERT_TRUE(grid.SetCellCombine(1, 0, 3, 1));
    ASSERT_TRUE(grid.SetCellCombine(1, 1, 3, 1));
    ASSERT_TRUE(grid.SetCellCombine(1, 2, 2, 2));
    const QString path = Q(folder.Path() / "merged.xlsx");
    ASSERT_TRUE(WriteGridWorkbook(grid, path));
    const QJsonObject book = ReadWorkbook(path);
    EXPECT_EQ(book.value(QStringLiteral("merges")).toArray(),
              (QJsonArray{QStringLiteral("A2:A4"), QStringLiteral("B1:C1"), QStringLiteral("C2:D3"),
                          QStringLiteral("D1:F1")}));
    EXPECT_EQ(Cells(book),
              (QJsonArray{StringCell(0, 0, "点号"), StringCell(0, 1, "坐标", true), StringCell(0, 3, "高程", true),
                          StringCell(1, 0, "P1", true), StringCell(1, 1, "K0+100.000"),
                          NumberCell(1, 2, 1946.5349, "0.0000", true), StringCell(1, 4, "a"), StringCell(1, 5, "x"),
                          NumberCell(2, 1, 3456789.1234, "0.0000"), StringCell(2, 4, "b"), StringCell(2, 5, "y"),
                          NumberCell(3, 1, 512345.6789, "0.0000"), NumberCell(3, 2, 7.5, "0.0"),
                          NumberCell(3, 3, 8.5, "0.0"), StringCell(3, 4, "c"), StringCell(3, 5, "z")}));
}

TEST_F(GridExportTest, TextsReadBackAsShownAndAreCutToWhatASheetCellHolds) {
    Page(DK_STATION_TABLE, 8, 0);
    Rows(1);
    const QString smiley = QStringLiteral("\U0001F600"); // two UTF-16 units
    const QString escape = QStringLiteral("_x0041_");    // seven characters, thirteen once escaped
    const struct {
        QString shown;
        QString read; // what a spreadsheet program shows
    } cases[] = {
        {QString(40000, QLatin1Char('a')), QString(kSheetTextLimit, QLatin1Char('a'))},
        {QString(kSheetTextLimit - 1, QLatin1Char('x')) + smiley + "z", QString(kSheetTextLimit - 1, QLatin1Char('x'))},
        {QString(kSheetTextLimit - 2, QLatin1Char('y')) + smiley + "z",
         QString(kSheetTextLimit - 2, QLatin1Char('y')) + smiley},
        {"制表\t符与\n换行", "制表\t符与\n换行"},
        // A control character, which XML cannot hold, and literal escape sequences of the sheet's
        // format: each reads back as typed, not as the character it would name.
        {"a" + QString(QChar(1)) + "b", "a" + QString(QChar(1)) + "b"},
        {"_x0041_ _X00e9_ _x005F_ _x12_ x_", "_x0041_ _X00e9_ _x005F_ _x12_ x_"},
        // Cut where the escaped text would be longer than a cell takes: the escaped underscore fits.
        {QString(kSheetTextLimit - 7, QLatin1Char('b')) + escape, QString(kSheetTextLimit - 7, QLatin1Char('b')) + "_"},
        {QString(kSheetTextLimit - 13, QLatin1Char('c')) + escape, QString(kSheetTextLimit - 13, QLatin1Char('c')) + escape},
    };
    QJsonArray expected;
    for (int col = 0; col < static_cast<int>(std::size(cases)); ++col) {
        grid.SetItemText(0, col, cases[col].shown);
        expected.append(StringCell(0, col, cases[col].read));
    }
    const QString path = Q(folder.Path() / "texts.xlsx");
    ASSERT_TRUE(WriteGridWorkbook(grid, path));
    const QJsonArray cells = Cells(ReadWorkbook(path));
    ASSERT_EQ(cells.size(), expected.size());
    for (qsizetype i = 0; i < cells.size(); ++i)
        EXPECT_TRUE(cells[i] == expected[i]) << "column " << i;
}

TEST_F(GridExportTest, AFailedExportIsToldAndLeavesNoFile) {
    const std::string plainFile = folder.WriteFile("not-a-folder", "x");
    struct Case {
        const char* name;
        int rows;                 // grid rows, one column
        std::string cache;        // the user's cache folder; empty: the test's
        bool desktop;             // the desktop opens the workbook
        bool opened;              // ... and is asked to
        const char* message;
    };
    const Case cases[] = {
        {"no spreadsheet program opens it", 3, "", false, true, "启动Excel服务器失败!"},
        {"more rows than a sheet holds", 1'048'577, "", true, false, "不能建立文件"},
        {"the cache folder cannot be made", 3, plainFile, true, false, "不能建立文件"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page(DK_STATION_TABLE, 1);
        ASSERT_TRUE(grid.SetRowCount(c.rows));
        grid.SetItemText(1, 0, QStringLiteral("1.5"));
        std::optional<ScopedEnvironment> cache;
        if (!c.cache.empty()) cache.emplace("XDG_CACHE_HOME", c.cache);
        std::vector<ShellRequest> asked;
        ShellHandler previous = InstallShellHandler([&](const ShellRequest& request) {
            asked.push_back(request);
            return c.desktop;
        });
        MessageRecorder recorder;
        EXPECT_TRUE(ExportGridToSpreadsheet(grid).isEmpty());
        InstallShellHandler(std::move(previous));
        EXPECT_EQ(asked.size(), c.opened ? 1u : 0u);
        EXPECT_EQ(recorder.Texts(), std::vector<std::string>{c.message});
        EXPECT_TRUE(WorkbookFiles().isEmpty());
    }
}

TEST_F(GridExportTest, AnUnusableTemporaryFolderPlaysNoPart) {
    // The temporary folder is shared by every user and may be full or gone; the export does not use it.
    ScopedEnvironment tmp("TMPDIR", (folder.Path() / "no such folder").string());
    Page(DK_STATION_TABLE, 1);
    Rows(1);
    grid.SetItemText(1, 0, QStringLiteral("1.5"));
    MessageRecorder recorder;
    const QString path = ExportGridToSpreadsheet(grid);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(recorder.Texts().empty());
    EXPECT_EQ(Cells(ReadWorkbook(path)), (QJsonArray{NumberCell(1, 0, 1.5, "0.0")}));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "no such folder"));
}

TEST_F(GridExportTest, WorkbooksOlderThanADayAreRemoved) {
    using std::chrono::hours;
    const auto now = std::filesystem::file_time_type::clock::now();
    const struct {
        const char* name;
        hours age;
        bool kept;
    } files[] = {
        {"Ondrava-old001.xlsx", hours(25), false},
        {"Ondrava-cut002.xlsx", hours(24 * 30), false}, // a workbook cut short by a kill
        {"Ondrava-new003.xlsx", hours(23), true},
        {"Ondrava-future.xlsx", hours(-5), true},
        {"Budget.xlsx", hours(72), true}, // not the export's
        {"Ondrava-old004.txt", hours(72), true},
    };
    std::filesystem::create_directories(Workbooks());
    for (const auto& f : files) {
        const std::filesystem::path path = Workbooks() / f.name;
        std::ofstream(path) << "x";
        std::filesystem::last_write_time(path, now - f.age);
    }
    std::filesystem::create_directories(Workbooks() / "Ondrava-folder.xlsx");
    std::filesystem::last_write_time(Workbooks() / "Ondrava-folder.xlsx", now - hours(72));

    EXPECT_EQ(RemoveOldWorkbooks(now), 2);
    for (const auto& f : files)
        EXPECT_EQ(std::filesystem::exists(Workbooks() / f.name), f.kept) << f.name;
    EXPECT_TRUE(std::filesystem::is_directory(Workbooks() / "Ondrava-folder.xlsx"));

    // Without the folder there is nothing to do, and nothing is made.
    std::filesystem::remove_all(folder.Path() / "cache");
    EXPECT_EQ(RemoveOldWorkbooks(now), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "cache"));
}

TEST_F(GridExportTest, OfferedWhereTheGridShowsARowBesidesTheHeaderAndTheBlankRow) {
    struct Case {
        int rows;
        int kind;
        bool editable;
        bool offered;
    };
    const Case cases[] = {
        {1, DK_CURVE_TABLE, false, false},     {2, DK_CURVE_TABLE, false, true},
        {2, DK_CURVE_TABLE, true, true},       {2, DK_JD_LINE, false, true},
        {2, DK_JD_LINE, true, false},          {3, DK_JD_LINE, true, true},
        {1, DK_BREAK_CHAINS, true, false},     {2, DK_BREAK_CHAINS, true, true},
        {2, DK_NET_KNOWN_POINTS, true, false}, {0, DK_FORWARD, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanExportGrid(c.rows, c.kind, c.editable), c.offered)
            << c.rows << " " << c.kind << " " << c.editable;

    // The view's update handler asks with its grid, page and document.
    doc.m_bEditable = 1;
    Page(DK_PROFILE, 4);
    Rows(1);
    CCmdUI blank(ondrava::kIdExportExcel);
    ASSERT_TRUE(view.OnUpdateCmdUI(blank));
    EXPECT_FALSE(blank.Enabled());
    Rows(1);
    CCmdUI record(ondrava::kIdExportExcel);
    ASSERT_TRUE(view.OnUpdateCmdUI(record));
    EXPECT_TRUE(record.Enabled());
}

} // namespace
