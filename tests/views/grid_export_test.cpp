// The grid to a spreadsheet: the workbook is read back by an independent reader (python3's openpyxl)
// and must hold every shown text as a string in its own cell of "NewSheet"; when the export fails the
// user is told and nothing stays behind; the command is offered only where the grid shows a row.

#include "platform/docview/shell_start.h"
#include "tests/views/grid_view_fixture.h"
#include "views/grid_export.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

// Prints the sheet names and every cell that holds a value: row and column from 0, openpyxl's type
// ("s" string, "n" number, "f" formula, ...) and the value.
constexpr char kReadWorkbook[] = R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
cells = []
for row in book.worksheets[0].iter_rows():
    for cell in row:
        if cell.value is not None:
            cells.append([cell.row - 1, cell.column - 1, cell.data_type, cell.value])
print(json.dumps({"sheets": book.sheetnames, "cells": cells}))
)";

QJsonObject ReadWorkbook(const QString& path) {
    QProcess python;
    python.start(QStringLiteral(ONDRAVA_PYTHON3),
                 {QStringLiteral("-c"), QString::fromLatin1(kReadWorkbook), path});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        ADD_FAILURE() << "reading the workbook failed: " << python.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// A string cell as the reader reports it.
QJsonArray StringCell(int row, int col, const QString& text) {
    return QJsonArray{row, col, QStringLiteral("s"), text};
}

// The export command of the view, with the temporary folder in the test's own folder.
class GridExportTest : public GridViewTest {
protected:
    GridExportTest() {
        if (const char* previous = std::getenv("TMPDIR")) previousTmp_ = previous;
        std::filesystem::create_directories(folder.Path() / "tmp");
        setenv("TMPDIR", (folder.Path() / "tmp").c_str(), 1);
    }
    ~GridExportTest() override {
        if (previousTmp_.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", previousTmp_.c_str(), 1);
    }

    QStringList TemporaryFiles() const { return QDir(Q(folder.Path() / "tmp")).entryList(QDir::Files); }

private:
    std::string previousTmp_;
};

TEST_F(GridExportTest, EveryShownTextGoesAsAStringIntoItsCellOfNewSheet) {
    // 3 x 4: a header row and the row number column, "桩号" over two merged header cells.
    Page(DK_JD_LINE, 4);
    Rows(2);
    const QString texts[3][4] = {
        {"", "桩号", "", "X(m)"},
        {"1", "=1+1", "007", " 12.500"},
        {"2", "", "K1+020", "-3"},
    };
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            grid.SetItemText(r, c, texts[r][c]);
    ASSERT_TRUE(grid.SetFixedCellCombine(0, 1, 1, 2));

    ASSERT_TRUE(view.OnCmdMsg(ondrava::kIdExportExcel));
    ASSERT_EQ(shellRequests.size(), 1u);
    EXPECT_EQ(shellRequests[0].kind, ShellRequest::OpenFile);
    const QString path = shellRequests[0].target;
    EXPECT_TRUE(path.startsWith(Q(folder.Path() / "tmp") + QLatin1Char('/')));
    EXPECT_TRUE(path.endsWith(QStringLiteral(".xlsx")));
    EXPECT_TRUE(messages.Texts().empty());

    const QJsonObject book = ReadWorkbook(path);
    EXPECT_EQ(book.value(QStringLiteral("sheets")).toArray(), (QJsonArray{QStringLiteral("NewSheet")}));
    QJsonArray expected;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if (!texts[r][c].isEmpty()) expected.append(StringCell(r, c, texts[r][c]));
    EXPECT_EQ(book.value(QStringLiteral("cells")).toArray(), expected);

    // A second export is a new workbook; the first stays as the spreadsheet program may hold it.
    ASSERT_TRUE(view.OnCmdMsg(ondrava::kIdExportExcel));
    ASSERT_EQ(shellRequests.size(), 2u);
    EXPECT_NE(shellRequests[1].target, path);
    EXPECT_EQ(TemporaryFiles().size(), 2);
}

TEST_F(GridExportTest, TextsAreCutToWhatASheetCellHoldsOnAWholeCharacter) {
    Page(DK_STATION_TABLE, 5, 0);
    Rows(1);
    const QString smiley = QStringLiteral("\U0001F600"); // two UTF-16 units
    grid.SetItemText(0, 0, QString(40000, QLatin1Char('a')));
    grid.SetItemText(0, 1, QString(kSheetTextLimit - 1, QLatin1Char('x')) + smiley + QStringLiteral("z"));
    grid.SetItemText(0, 2, QString(kSheetTextLimit - 2, QLatin1Char('y')) + smiley + QStringLiteral("z"));
    grid.SetItemText(0, 3, QStringLiteral("制表\t符与\n换行"));
    grid.SetItemText(0, 4, QStringLiteral("a") + QChar(1) + QStringLiteral("b"));
    const QString path = Q(folder.Path() / "long.xlsx");
    ASSERT_TRUE(WriteGridWorkbook(grid, path));
    const QJsonArray cells = ReadWorkbook(path).value(QStringLiteral("cells")).toArray();
    EXPECT_EQ(cells, (QJsonArray{StringCell(0, 0, QString(kSheetTextLimit, QLatin1Char('a'))),
                                 StringCell(0, 1, QString(kSheetTextLimit - 1, QLatin1Char('x'))),
                                 StringCell(0, 2, QString(kSheetTextLimit - 2, QLatin1Char('y')) + smiley),
                                 StringCell(0, 3, QStringLiteral("制表\t符与\n换行")),
                                 // A control character, which XML cannot hold, in the sheet's escaped
                                 // form: a spreadsheet program shows the character, this reader the form.
                                 StringCell(0, 4, QStringLiteral("a_x0001_b"))}));
}

TEST_F(GridExportTest, AFailedExportIsToldAndLeavesNoFile) {
    struct Case {
        const char* name;
        int rows;     // grid rows, one column
        bool desktop; // the desktop opens the workbook
        bool opened;  // ... and is asked to
    };
    const Case cases[] = {
        {"no spreadsheet program opens it", 3, false, true},
        {"more rows than a sheet holds", 1'048'577, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Page(DK_STATION_TABLE, 1);
        ASSERT_TRUE(grid.SetRowCount(c.rows));
        std::vector<ShellRequest> asked;
        ShellHandler previous = InstallShellHandler([&](const ShellRequest& request) {
            asked.push_back(request);
            return c.desktop;
        });
        MessageRecorder recorder;
        EXPECT_TRUE(ExportGridToSpreadsheet(grid).isEmpty());
        InstallShellHandler(std::move(previous));
        EXPECT_EQ(asked.size(), c.opened ? 1u : 0u);
        EXPECT_EQ(recorder.Texts(), std::vector<std::string>{"启动Excel服务器失败!"});
        EXPECT_TRUE(TemporaryFiles().isEmpty());
    }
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
