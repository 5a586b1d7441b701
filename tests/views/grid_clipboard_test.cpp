// The grid view's clipboard: clipboard text read into rows, copy, paste into the blank row and over
// rows, clear, and the keys. Pasted cells take the end-of-edit path a typed cell takes, so a paste is
// checked against the same rows typed cell by cell.

#include "tests/support/memory_clipboard.h"
#include "tests/views/page_fixture.h"
#include "views/grid_clipboard.h"

#include <QTest>

#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace ondrava::test {
namespace {

struct RowsCase {
    const char* name;
    QString text;
    std::vector<QStringList> rows;
};

TEST(ClipboardRows, CellAndRowEnds) {
    const RowsCase cases[] = {
        {"tab cells, CR LF row end", QStringLiteral("a\tb\r\n"), {{"a", "b"}}},
        {"commas, LF, no final end", QStringLiteral("a,b\nc,d"), {{"a", "b"}, {"c", "d"}}},
        {"CR alone is one empty row", QStringLiteral("\r"), {{""}}},
        {"Chinese", QStringLiteral("甲\t乙\r\n丙"), {{"甲", "乙"}, {"丙"}}},
        {"a final row end adds no row", QStringLiteral("a\r\n\r\n"), {{"a"}, {""}}},
        {"CR CR is two row ends", QStringLiteral("a\r\rb"), {{"a"}, {""}, {"b"}}},
        {"a last cell end leaves an empty cell", QStringLiteral("a\t"), {{"a", ""}}},
        {"NUL dropped", QString::fromUtf16(u"x\u0000y\r\n", 5), {{"xy"}}},
        {"nothing", QString(), {}},
    };
    for (const RowsCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClipboardRows(c.text), c.rows);
    }
    EXPECT_EQ(ClipboardText({{"a", "", "b"}, {"甲"}}), QStringLiteral("a\t\tb\r\n甲\r\n"));
}

// The reader as it first was, one append a cell: the rows and each cell's text, null or not, must
// not change with how the reader makes them.
std::vector<QStringList> ClipboardRowsAppendingEachCell(const QString& text) {
    std::vector<QStringList> rows;
    QStringList row;
    QString cell;
    bool open = false;
    const QChar* const data = text.constData();
    const qsizetype n = text.size();
    qsizetype from = 0;
    auto takeCell = [&](qsizetype end) {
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
            rows.push_back(std::move(row));
            row = QStringList();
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
        rows.push_back(std::move(row));
    }
    return rows;
}

TEST(ClipboardRows, RandomTextsReadAsByOneAppendACell) {
    const char16_t alphabet[] = {u'a', u'7', u'.', u'\u7532', u'\t', u',', u'\r', u'\n', u'\0', u' '};
    std::mt19937 random(48);
    for (int t = 0; t < 3000; ++t) {
        QString text;
        const int length = static_cast<int>(random() % 40);
        for (int i = 0; i < length; ++i)
            text += QChar(alphabet[random() % std::size(alphabet)]);
        const std::vector<QStringList> expected = ClipboardRowsAppendingEachCell(text);
        const std::vector<QStringList> rows = ClipboardRows(text);
        ASSERT_EQ(rows, expected) << text.toStdString();
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (qsizetype k = 0; k < rows[r].size(); ++k)
                ASSERT_EQ(rows[r][k].isNull(), expected[r][k].isNull()) << text.toStdString();
    }
}

std::string Name(const COORDINATE& point) {
    return std::string(point.Name, strnlen(point.Name, sizeof point.Name));
}

class ClipboardPageTest : public PageTest {
protected:
    explicit ClipboardPageTest(int method = 1) : PageTest(method) {}
    void Paste(const QString& text, int row, int col) {
        SetClipboardText(text);
        Grid().SetFocusCell(row, col);
        view.OnEditPaste();
    }
    int LastRow() { return Grid().GetRowCount() - 1; }

    ScopedMemoryClipboard clipboard;
};

// Pasted into the blank row of the control points: one point per line that has a text, rows and
// points one to one, the blank row kept.
TEST_F(ClipboardPageTest, PasteIntoTheBlankRowMakesOnePointPerLine) {
    struct Case {
        const char* name;
        QString text;
        std::vector<std::string> names; // GBK
        std::vector<double> xs;
    };
    const Case cases[] = {
        {"tab, CR LF", QStringLiteral("A\t1\r\n"), {"A"}, {1}},
        {"commas, LF, last line without end", QStringLiteral("A,1\nB,2"), {"A", "B"}, {1, 2}},
        {"CR alone", QStringLiteral("\r"), {}, {}},
        {"Chinese names", QStringLiteral("甲\t3\r\n乙\t4"), {"\xBC\xD7", "\xD2\xD2"}, {3, 4}},
        {"a trailing empty line adds nothing", QStringLiteral("A\t1\r\n\r\n"), {"A"}, {1}},
        {"an empty line between lines is a point", QStringLiteral("A\t1\r\n\r\nB\t2\r\n"), {"A", "", "B"}, {1, 0, 2}},
        {"cells past the last column dropped", QStringLiteral("A\t1\t2\t3\tr\tx\ty\r\n"), {"A"}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        doc.m_controlPointSet.Clear();
        doc.SetModifiedFlag(false);
        Show(DK_CONTROL_POINTS);
        Paste(c.text, LastRow(), 1);
        EXPECT_TRUE(messages.Texts().empty()); // no question over the blank row
        ASSERT_EQ(doc.m_controlPointSet.GetPointCount(), static_cast<int>(c.names.size()));
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(Name(*doc.m_controlPointSet.GetPoint(static_cast<int>(i))), c.names[i]);
            const double x = doc.m_controlPointSet.GetPoint(static_cast<int>(i))->X;
            EXPECT_EQ(x, c.xs[i]);
            EXPECT_EQ(Grid().GetItemData(static_cast<int>(i) + 1, 0), static_cast<int>(i));
        }
        EXPECT_EQ(Grid().GetRowCount(), static_cast<int>(c.names.size()) + 2);
        EXPECT_EQ(Grid().GetItemData(LastRow(), 0), -1);
        EXPECT_EQ(doc.IsModified(), !c.names.empty());
    }
    // "x" and "y" went nowhere: the remark is the last column.
    EXPECT_EQ(Grid().GetItemText(1, 5), QStringLiteral("r"));
    EXPECT_EQ(Grid().GetColumnCount(), 6);
}

TEST_F(ClipboardPageTest, PasteOverRowsAsksFirst) {
    AddControlPoints(doc);
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        doc.SetModifiedFlag(false);
        Show(DK_CONTROL_POINTS);
        messages.Answer(answer);
        Paste(QStringLiteral("Q\t7\r\n"), 1, 1);
        ASSERT_EQ(messages.Texts().size(), answer == IDNO ? 1u : 2u);
        EXPECT_EQ(messages.Texts().back(), "该操作将覆盖原来的数据，是否继续？");
        EXPECT_EQ(messages.Messages().back().type, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
        const COORDINATE& first = *doc.m_controlPointSet.GetPoint(0);
        EXPECT_EQ(Name(first), answer == IDNO ? "P1" : "Q");
        const double x = first.X;
        EXPECT_EQ(x, answer == IDNO ? 1000.1234 : 7.0);
        EXPECT_EQ(doc.m_controlPointSet.GetPointCount(), 2);
        EXPECT_EQ(doc.IsModified(), answer == IDYES);
    }
}

// Copy of a grade-point selection, pasted into the blank row: the same grade points again. The
// clipboard holds the cells as shown.
TEST_F(ClipboardPageTest, CopyThenPasteOfGradePointsGivesEqualRecords) {
    AddGradePoints(*route);
    Show(DK_PROFILE);
    Grid().SetSelectedRange(1, 1, 3, 3);
    view.OnEditCopy();
    const QString copied = GetClipboardText().value_or(QString());
    EXPECT_EQ(copied.count(QStringLiteral("\r\n")), 3);
    EXPECT_EQ(copied.count(QLatin1Char('\t')), 6);
    Paste(copied, LastRow(), 1);
    ASSERT_EQ(route->GetRecordCount(RK_PROFILE_DATAS), 6);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        GRADE_POINT original{}, pasted{};
        ASSERT_EQ(route->GetGradePoint(&original, i), 1);
        ASSERT_EQ(route->GetGradePoint(&pasted, i + 3), 1);
        EXPECT_EQ(std::memcmp(&original, &pasted, sizeof original), 0);
        EXPECT_EQ(Grid().GetItemData(i + 4, 0), i + 3);
    }
    EXPECT_EQ(Grid().GetSelectedCellRange(), (CCellRange{4, 1, 6, 3}));
}

// Change points of 3 plates, plain bytes in stored order, with the plates' index ranges.
std::vector<std::string> ChangePointState(const CRoute& route) {
    std::vector<std::string> state;
    for (int i = 0, n = route.GetRecordCount(RK_WIDE_PLUS_POINTS); i < n; ++i) {
        PLATE_CHANGE_POINT point{};
        route.GetWidePlusPoint(&point, i);
        state.emplace_back(reinterpret_cast<const char*>(&point), sizeof point);
    }
    for (int i = 0, n = route.GetRecordCount(RK_TRANSECTS); i < n; ++i) {
        TRANSECT_PLATE plate{};
        route.GetTransect(&plate, i);
        state.push_back(std::to_string(plate.FirstWidePlusPoint) + ".." + std::to_string(plate.LastWidePlusPoint));
    }
    return state;
}

// 20 rows of widths pasted into the widening page hold the points typing them gives: stations out of
// order, cells left empty, two transitions.
TEST_F(ClipboardPageTest, TwentyWidthRowsPastedGiveThePointsTyped) {
    std::vector<QStringList> lines;
    for (int i = 0; i < 20; ++i) {
        const int station = 10 * ((i * 7) % 20) + 5;
        QStringList cells = {QString::number(station), i % 3 == 0 ? "三次抛物线过渡" : "线性过渡"};
        for (int plate = 0; plate < 3; ++plate)
            cells.push_back((i + plate) % 4 == 0 ? QString() : QString::number(3 + 0.25 * plate + 0.01 * i));
        lines.push_back(cells);
    }
    AddPlates(*route);
    Show(DK_PLATE_WIDTH);
    Paste(ClipboardText(lines), LastRow(), 1);

    COndravaPcDoc typedDoc;
    CRoute* typedRoute = AddRoute(typedDoc.m_project, "R", 1);
    typedDoc.m_project.currentRoute = 0;
    AddPlates(*typedRoute);
    COndravaPcView typedView(&typedDoc);
    typedDoc.m_nDataKind = DK_PLATE_WIDTH;
    typedView.OnUpdate(nullptr, 0);
    CGridCtrl& typed = *typedView.Grid();
    for (const QStringList& cells : lines) {
        // Each value typed moves the row to its station's place; the focus follows it.
        int row = typed.GetRowCount() - 1;
        for (int k = 0; k < cells.size(); ++k) {
            typed.SetItemTextValidated(row, k + 1, cells[k]);
            row = typed.GetFocusCell().row;
        }
    }
    EXPECT_EQ(route->GetRecordCount(RK_WIDE_PLUS_POINTS), 45);
    EXPECT_EQ(ChangePointState(*route), ChangePointState(*typedRoute));
    // The page laid out from the points: a row a station, and the blank row.
    EXPECT_EQ(Grid().GetRowCount(), 2 + 20 + 1);
    EXPECT_EQ(Grid().GetItemText(2, 1), typed.GetItemText(2, 1));
}

// The records of a page's kind, plain bytes in order.
std::vector<std::string> PageRecords(const CRoute& route, RouteKind kind) {
    std::vector<std::string> records;
    for (int i = 0, n = route.GetRecordCount(kind); i < n; ++i) {
        std::string bytes(static_cast<std::size_t>(RouteRecordSize(kind)), '\0');
        route.GetPlainRecord(kind, bytes.data(), bytes.size(), i);
        records.push_back(bytes);
    }
    return records;
}

// Rows pasted into the blank row hold the records typing them cell by cell gives, also where a
// row's cells follow what was typed before them: an element's radius cells open with its line type,
// a structure's cells with its type.
TEST_F(ClipboardPageTest, PastedRowsHoldWhatTypingGives) {
    struct Case {
        const char* name;
        int page;
        RouteKind kind;
        std::vector<QStringList> lines;
    };
    const Case cases[] = {
        {"line elements", DK_ELEMENT_LINE, RK_SECTIONS,
         {{"100", "", "", "0.3000", "直线"},
          {"80", "", "", "", "左转圆", "250"},
          {"60", "", "", "", "右转缓", "0", "300"},
          {"40", "", "", "", "直线", "99"}}},
        {"structures", DK_CONSTRUCTS, RK_CONSTRUCTS,
         {{"100", "圆管涵", "斜交正做", "30", "2", "3", "10", "12", "1.5", "1"},
          {"200", "八字墙", "斜交斜做", "45", "1", "1", "5", "30.3000", "2", "-3"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show(c.page);
        Paste(ClipboardText(c.lines), LastRow(), 1);

        COndravaPcDoc typedDoc;
        CRoute* typedRoute = AddRoute(typedDoc.m_project, "R", 1);
        typedDoc.m_project.currentRoute = 0;
        COndravaPcView typedView(&typedDoc);
        typedDoc.m_nDataKind = c.page;
        typedView.OnUpdate(nullptr, 0);
        CGridCtrl& typed = *typedView.Grid();
        for (const QStringList& cells : c.lines) {
            const int row = typed.GetRowCount() - 1;
            for (int k = 0; k < cells.size(); ++k) typed.SetItemTextValidated(row, k + 1, cells[k]);
        }
        ASSERT_EQ(route->GetRecordCount(c.kind), static_cast<int>(c.lines.size()));
        EXPECT_EQ(PageRecords(*route, c.kind), PageRecords(*typedRoute, c.kind));
        for (int row = 1; row < Grid().GetRowCount(); ++row)
            EXPECT_EQ(Row(row), RowTexts(typed, row)) << row;
    }
    ROAD_ELEMENT arc{};
    route->GetElement(&arc, 1);
    const double radius = arc.StartRadius;
    EXPECT_EQ(radius, -250.0); // the radius cell opened by "左转圆" took the pasted radius
}

// What the other views hear of a change: the hints of their updates.
struct ListeningView : CView {
    void OnUpdate(CView*, long hint) override { hints.push_back(hint); }
    std::vector<long> hints;
};

// Ten pasted grade points reach the other views once, with the drawing back on as it was; ten typed
// cells reach them ten times (twice each).
TEST_F(ClipboardPageTest, APasteUpdatesTheOtherViewsOnce) {
    ListeningView other;
    doc.AddView(&other);
    Show(DK_PROFILE);
    other.hints.clear();
    doc.m_bDrawing = 1;
    std::vector<QStringList> lines;
    for (int i = 0; i < 10; ++i) lines.push_back({QString::number(100 * i), QString::number(10 + i)});
    Paste(ClipboardText(lines), LastRow(), 1);
    EXPECT_EQ(route->GetRecordCount(RK_PROFILE_DATAS), 10);
    EXPECT_EQ(other.hints, std::vector<long>{0});
    EXPECT_EQ(doc.m_bDrawing, 1);
    EXPECT_FALSE(view.InBulkEdit());
    other.hints.clear();
    for (int i = 0; i < 5; ++i) Grid().SetItemTextValidated(i + 1, 2, QString::number(20 + i));
    EXPECT_EQ(other.hints.size(), 10u);
    doc.RemoveView(&other);
}

// On a read-only project nothing pastes, by the command or by Ctrl+V, and clear and cut change
// nothing either; copy still works.
TEST_F(ClipboardPageTest, ReadOnlyProjectTakesNoPaste) {
    route->alignmentMethod = 0;
    AddJdLine(*route);
    doc.m_bEditable = 0;
    doc.SetModifiedFlag(false);
    Show(DK_JD_LINE);
    const int rows = Grid().GetRowCount();
    const QString text = QStringLiteral("A\t1\t2\r\nB\t3\t4\r\nC\t5\t6\r\n");
    Paste(text, LastRow(), 1);
    QTest::keyClick(&Grid(), Qt::Key_V, Qt::ControlModifier);
    Grid().SetSelectedRange(1, 1, 2, 3);
    view.OnClear();
    view.OnEditCut();
    view.OnEditCopy();
    EXPECT_EQ(route->GetRecordCount(RK_JDS), 3);
    EXPECT_EQ(Grid().GetRowCount(), rows);
    EXPECT_EQ(Grid().GetItemText(1, 1), QStringLiteral("QD"));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_TRUE(GetClipboardText().value_or(QString()).startsWith(QStringLiteral("QD\t")));
}

// The keys reach the view from the grid: Ctrl+C copies the selection, Ctrl+V pastes it at the blank
// row, Ctrl+X empties the cells (the row above the blank row goes with its record).
TEST_F(ClipboardPageTest, KeysCopyPasteAndCut) {
    AddGradePoints(*route);
    Show(DK_PROFILE);
    Grid().SetSelectedRange(2, 1, 2, 2);
    QTest::keyClick(&Grid(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(GetClipboardText().value_or(QString()), Grid().GetItemText(2, 1) + "\t" + Grid().GetItemText(2, 2) + "\r\n");
    Grid().SetSelectedRange(CCellRange{});
    Grid().SetFocusCell(LastRow(), 1);
    QTest::keyClick(&Grid(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(route->GetRecordCount(RK_PROFILE_DATAS), 4);
    GRADE_POINT pasted{};
    route->GetGradePoint(&pasted, 3);
    EXPECT_EQ(pasted.Mile, 500.0);
    EXPECT_EQ(pasted.Elevation, 110.0);
    EXPECT_EQ(pasted.Radius, 0.0);

    Grid().SetSelectedRange(4, 1, 4, 3);
    QTest::keyClick(&Grid(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(route->GetRecordCount(RK_PROFILE_DATAS), 3);
    EXPECT_EQ(Grid().GetRowCount(), 5);
    EXPECT_TRUE(GetClipboardText().value_or(QString()).startsWith(Grid().GetItemText(2, 1)));
}

// Clear empties the selection through the end of an edit: a cleared elevation is stored as 0, the
// blank row is left alone (no record made for it).
TEST_F(ClipboardPageTest, ClearStoresTheEmptiedCells) {
    AddGradePoints(*route);
    Show(DK_PROFILE);
    Grid().SetSelectedRange(2, 2, LastRow(), 2);
    view.OnClear();
    ASSERT_EQ(route->GetRecordCount(RK_PROFILE_DATAS), 3);
    for (int i : {1, 2}) {
        GRADE_POINT point{};
        route->GetGradePoint(&point, i);
        EXPECT_EQ(point.Elevation, 0.0);
        EXPECT_EQ(Grid().GetItemText(i + 1, 2), QString());
    }
    EXPECT_EQ(Grid().GetRowCount(), 5);
    EXPECT_EQ(Grid().GetItemData(LastRow(), 0), -1);
    EXPECT_TRUE(doc.IsModified());
}

} // namespace
} // namespace ondrava::test
