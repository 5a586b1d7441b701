// Importing rows from a text file into the grid view's pages through the text data import dialog
// (scripted): the rows give the records typing them gives, the intersection points take each field
// where its column is, and a No or a protected page leaves the project as it was.

#include "files/ui/data_import_dlg.h"
#include "tests/support/memory_clipboard.h"
#include "tests/views/page_fixture.h"

#include <QLineEdit>
#include <QPushButton>

#include <cstring>
#include <string>
#include <vector>

namespace ondrava::test {
namespace {

class TextImportTest : public PageTest {
protected:
    explicit TextImportTest(int method = 1) : PageTest(method) {
        runDialog = [this](QDialog& dialog) {
            auto& import = dynamic_cast<CDataImportDlg&>(dialog);
            modes.push_back(import.Mode());
            import.PathEdit()->setText(QString::fromStdString(file));
            import.ReadButton()->click();
            import.SaveButton()->click();
            return import.result();
        };
    }
    void Import(int page, const std::string& text) {
        file = folder.WriteFile("rows.txt", text);
        Show(page);
        view.OnImportText();
    }

    ScopedMemoryClipboard clipboard;
    std::string file;
    std::vector<int> modes;
};

// Typed into the blank row of `page` of a new document, cell by cell: the records the rows give.
struct TypedPage {
    TypedPage(int page, const std::vector<QStringList>& rows) {
        route = AddRoute(doc.m_project, "R", 1);
        doc.m_project.currentRoute = 0;
        doc.m_nDataKind = page;
        view.OnUpdate(nullptr, 0);
        CGridCtrl& grid = *view.Grid();
        for (const QStringList& cells : rows) {
            const int row = grid.GetRowCount() - 1;
            for (int k = 0; k < cells.size(); ++k) grid.SetItemTextValidated(row, k + 1, cells[k]);
        }
    }
    COndravaPcDoc doc;
    COndravaPcView view{&doc};
    CRoute* route = nullptr;
};

template <typename Record> std::string Bytes(const Record& record) {
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

TEST_F(TextImportTest, ControlPointsAndGradePointsAsTyped) {
    AddControlPoints(doc);
    messages.Answer(IDYES);
    Import(DK_CONTROL_POINTS, "P1,code,300.5,400.25,12\nP2,,1,2,3\n");
    TypedPage points(DK_CONTROL_POINTS, {{"P1", "400.25", "300.5", "12", "code"}, {"P2", "2", "1", "3"}});
    ASSERT_EQ(doc.m_controlPointSet.GetPointCount(), 2);
    ASSERT_EQ(points.doc.m_controlPointSet.GetPointCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Bytes(*doc.m_controlPointSet.GetPoint(i)), Bytes(*points.doc.m_controlPointSet.GetPoint(i)));

    AddGradePoints(*route);
    messages.Answer(IDYES);
    Import(DK_PROFILE, "100,10.5,0\n200,12,-3000\n300,11\n");
    TypedPage grades(DK_PROFILE, {{"100", "10.5", "0"}, {"200", "12", "-3000"}, {"300", "11"}});
    ASSERT_EQ(route->GetRecordCount(RK_PROFILE_DATAS), 3);
    for (int i = 0; i < 3; ++i) {
        GRADE_POINT imported{}, typed{};
        route->GetGradePoint(&imported, i);
        grades.route->GetGradePoint(&typed, i);
        EXPECT_EQ(Bytes(imported), Bytes(typed));
    }
    GRADE_POINT middle{};
    route->GetGradePoint(&middle, 1);
    EXPECT_EQ(middle.Radius, 3000.0);

    EXPECT_EQ(modes, (std::vector<int>{1, 2}));
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"您是否真的要删除选择的记录?", "您是否真的要删除选择的记录?"}));
    EXPECT_TRUE(doc.IsModified());
    // Focus on the blank row, which follows the imported rows.
    EXPECT_EQ(Grid().GetFocusCell(), (CCellID{4, 1}));
    EXPECT_EQ(Grid().GetItemData(4, 0), -1);
}

// The element page's blank row holds its line type: it stays the blank row, and the imported
// elements follow the route's own.
TEST_F(TextImportTest, ElementsAsTyped) {
    AddElementLine(*route);
    messages.Answer(IDYES);
    Import(DK_ELEMENT_LINE, "100\n80,,,,左转圆,250\n");
    TypedPage typed(DK_ELEMENT_LINE, {{"100"}, {"80", "", "", "", "左转圆", "250"}});
    ASSERT_EQ(route->GetRecordCount(RK_SECTIONS), 2);
    for (int i = 0; i < 2; ++i) {
        ROAD_ELEMENT imported{}, expected{};
        route->GetElement(&imported, i);
        typed.route->GetElement(&expected, i);
        EXPECT_EQ(Bytes(imported), Bytes(expected)) << i;
    }
    EXPECT_EQ(Grid().GetRowCount(), 4);
    EXPECT_EQ(Grid().GetItemData(3, 0), -1);
}

TEST_F(TextImportTest, NoToTheDeleteQuestionChangesNothing) {
    AddGradePoints(*route);
    doc.SetModifiedFlag(false);
    std::vector<std::string> before;
    for (int i = 0; i < 3; ++i) {
        GRADE_POINT point{};
        route->GetGradePoint(&point, i);
        before.push_back(Bytes(point));
    }
    messages.Answer(IDNO);
    Import(DK_PROFILE, "100,10.5,0\n");
    EXPECT_EQ(messages.Texts().size(), 1u);
    ASSERT_EQ(route->GetRecordCount(RK_PROFILE_DATAS), 3);
    for (int i = 0; i < 3; ++i) {
        GRADE_POINT point{};
        route->GetGradePoint(&point, i);
        EXPECT_EQ(Bytes(point), before[i]);
    }
    EXPECT_EQ(Grid().GetRowCount(), 5);
    EXPECT_FALSE(doc.IsModified());
}

// Broken chains protected by the road-design view's question, and a read-only project: the dialog
// is not even offered. The field-record pages convert files (mode 0) all the same.
TEST_F(TextImportTest, ProtectedPagesImportNothing) {
    AddBreakChains(*route);
    doc.m_nCurrentRecord = 1;
    Import(DK_BREAK_CHAINS, "5,6\n");
    doc.m_nCurrentRecord = -1;
    doc.m_bEditable = 0;
    Import(DK_PROFILE, "100,10.5,0\n");
    EXPECT_EQ(dialogsRun, 0);
    EXPECT_EQ(route->GetRecordCount(RK_BREAK_PILES), 2);
    EXPECT_EQ(route->GetRecordCount(RK_PROFILE_DATAS), 0);
    Import(DK_CROSS_SECTIONS, "");
    EXPECT_EQ(modes, (std::vector<int>{0}));
}

class JdImportTest : public TextImportTest {
protected:
    JdImportTest() : TextImportTest(0) {}
};

// Field k goes where column k is: name, X, Y, spiral in, radius, spiral out, start and end radius,
// with the row writer's rules. A line of fewer than three fields is no point. The points replace the
// route's and the plan starts at the route's start chainage.
TEST_F(JdImportTest, FieldsGoWhereTheirColumnsAre) {
    AddJdLine(*route);
    doc.m_dStartChainage = 1000.0;
    Import(DK_JD_LINE, "QD,0,0\nJD1,1000,0,100,500,-100,500.0004,250\nX,1\nZD,1000,1000\n");
    EXPECT_TRUE(messages.Texts().empty());
    ASSERT_EQ(route->GetRecordCount(RK_JDS), 3);
    JD_POINT jd{};
    ASSERT_EQ(route->GetJd(&jd, 1, false), 1);
    EXPECT_STREQ(jd.Name, "JD1");
    const double n = jd.N, e = jd.E, radius = jd.Radius, in = jd.SpiralInLength, out = jd.SpiralOutLength,
                 startRadius = jd.SpiralInStartRadius, endRadius = jd.SpiralOutEndRadius;
    EXPECT_EQ(n, 1000.0);
    EXPECT_EQ(e, 0.0);
    EXPECT_EQ(radius, 500.0);
    EXPECT_EQ(in, 100.0);
    EXPECT_EQ(out, 100.0);
    EXPECT_EQ(startRadius, 0.0); // within 0.001 of the radius: no spiral radius
    EXPECT_EQ(endRadius, 250.0);
    ASSERT_EQ(route->GetJd(&jd, 2, false), 1);
    EXPECT_STREQ(jd.Name, "ZD");
    ROAD_ELEMENT first{};
    ASSERT_EQ(route->GetElement(&first, 0), 1);
    const double start = first.Mile;
    EXPECT_EQ(start, 1000.0);
    EXPECT_TRUE(doc.IsModified());
    // The page shows the new points.
    EXPECT_EQ(Grid().GetItemText(2, 1), QStringLiteral("JD1"));
    EXPECT_EQ(Grid().GetRowCount(), 5);
}

} // namespace
} // namespace ondrava::test
