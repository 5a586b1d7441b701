// What a typed cell takes, on the pages as they are filled: a text that is no value of the cell's kind
// is refused (the cell shows its previous text, nothing is stored, the hint strip says what the cell
// expects), and stations are read as the program shows them.

#include "tests/views/page_fixture.h"

#include "document/data_kind.h"
#include "model/geometry.h"
#include "views/cell_input.h"
#include "views/grid_text.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace ondrava::test {
namespace {

const QString kNumberExpected = QStringLiteral("请输入数字");
const QString kStationExpected = QStringLiteral("请输入桩号或数字(如K1+234.5)");
const QString kOutOfRange = QStringLiteral("数值超出范围(±1e9)");

// An intersection-point route with every kind of numeric cell on its pages.
class CellInput : public PageTest {
protected:
    CellInput() : PageTest(0) {
        AddJdLine(*route);
        AddGradePoints(*route);
        AddPlates(*route);
        AddConstructs(*route);
        doc.m_levelNet.AddRecord(Point("BM1", 10.5, 20.25, 101.125), -1);
    }

    JD_POINT JdAt(int index) {
        JD_POINT point{};
        EXPECT_EQ(route->GetJd(&point, index, false), 1);
        return point;
    }
};

// The texts of a bad day at the keyboard, typed into one cell of each kind: a text that is no
// number, a decimal comma, a number too large for any road, NaN, a number with blanks around it and
// nothing. A refused text leaves the cell and the record as they were.
TEST_F(CellInput, EachKindTakesOnlyItsValues) {
    const struct {
        const char* kind;
        int page;
        int row, col;
        std::function<double()> stored;
        double typed;                // what "  12.5 " stores
        std::optional<double> empty; // what an emptied cell stores; none: refused
        const QString& expected;     // the hint for a text that is no value
    } cells[] = {
        {"coordinate", DK_JD_LINE, 2, 2, [&] { return double{JdAt(1).N}; }, 12.5, 0.0, kNumberExpected},
        {"length", DK_JD_LINE, 2, 4, [&] { return double{JdAt(1).SpiralInLength}; }, 12.5, 0.0,
         kNumberExpected},
        {"radius", DK_JD_LINE, 2, 5, [&] { return double{JdAt(1).Radius}; }, 12.5, 0.0, kNumberExpected},
        {"chainage", DK_PROFILE, 2, 1,
         [&] {
             GRADE_POINT point{};
             EXPECT_EQ(route->GetGradePoint(&point, 1), 1);
             return double{point.Mile};
         },
         12.5, 0.0, kStationExpected},
        {"angle d.mmss", DK_CONSTRUCTS, 1, 4,
         [&] {
             CONSTRUCT construct{};
             EXPECT_EQ(route->GetConstruct(&construct, 0), 1);
             return double{construct.Angle};
         },
         12 + 50.0 / 60, 0.0, kNumberExpected}, // 12°50'
        {"other number", DK_TRANSECT, 1, 3,
         [&] {
             TRANSECT_PLATE plate{};
             EXPECT_EQ(route->GetTransect(&plate, 0), 1);
             return double{plate.Slope};
         },
         12.5, 0.0, kNumberExpected},
        {"known point", DK_LEVEL_KNOWN_POINTS, 1, 2,
         [&] {
             COORDINATE point{};
             EXPECT_EQ(doc.m_levelNet.GetRecord(&point, 0), 1);
             return double{point.X};
         },
         12.5, std::nullopt, kNumberExpected},
    };
    const struct {
        const char* text;
        bool isValue; // "  12.5 " and ""
        const QString* refusal;
    } texts[] = {
        {"abc", false, nullptr}, {"1,5", false, nullptr},    {"1e300", false, &kOutOfRange},
        {"nan", false, nullptr}, {"  12.5 ", true, nullptr}, {"", true, nullptr},
    };
    for (const auto& cell : cells) {
        for (const auto& t : texts) {
            SCOPED_TRACE(std::string(cell.kind) + " [" + t.text + "]");
            Show(cell.page);
            const QString before = Grid().GetItemText(cell.row, cell.col);
            const double storedBefore = cell.stored();
            const int rows = Grid().GetRowCount();
            const QString text = QString::fromUtf8(t.text);
            ASSERT_TRUE(Grid().SetItemTextValidated(cell.row, cell.col, text));

            const bool empty = text.isEmpty();
            const bool taken = t.isValue && (!empty || cell.empty.has_value());
            if (taken) {
                EXPECT_EQ(Grid().GetItemText(cell.row, cell.col), text);
                EXPECT_NEAR(cell.stored(), empty ? *cell.empty : cell.typed, 1e-6);
                EXPECT_FALSE(view.HintText() == kNumberExpected || view.HintText() == kStationExpected ||
                             view.HintText() == kOutOfRange)
                    << view.HintText().toStdString();
            } else {
                EXPECT_EQ(Grid().GetItemText(cell.row, cell.col), before);
                EXPECT_EQ(cell.stored(), storedBefore);
                EXPECT_EQ(view.HintText(), t.refusal != nullptr ? *t.refusal : cell.expected);
                EXPECT_EQ(Grid().GetFocusCell(), (CCellID{cell.row, cell.col}));
            }
            EXPECT_EQ(Grid().GetRowCount(), rows);
        }
    }

    // A text cell takes every text as it is.
    for (const char* text : {"abc", "1,5", "nan", "  12.5 ", ""}) {
        Show(DK_JD_LINE);
        ASSERT_TRUE(Grid().SetItemTextValidated(2, 1, QString::fromUtf8(text)));
        JD_POINT point{};
        ASSERT_EQ(route->GetJd(&point, 1, false), 1);
        EXPECT_EQ(std::string(point.Name), text);
        EXPECT_EQ(Grid().GetItemText(2, 1), QString::fromUtf8(text));
    }
}

// A refused first cell of the blank row makes no record; the blank row stays blank and last.
TEST_F(CellInput, RefusedTextInTheBlankRowMakesNoRecord) {
    Show(DK_JD_LINE);
    ASSERT_EQ(Grid().GetRowCount(), 5);
    for (const char* text : {"abc", "1e300"}) {
        ASSERT_TRUE(Grid().SetItemTextValidated(4, 2, QString::fromUtf8(text)));
        EXPECT_EQ(route->GetRecordCount(RK_JDS), 3) << text;
        EXPECT_EQ(Grid().GetRowCount(), 5) << text;
        EXPECT_EQ(Grid().GetItemText(4, 2), QString()) << text;
        EXPECT_LT(Grid().GetItemData(4, 0), 0) << text;
    }
    ASSERT_TRUE(Grid().SetItemTextValidated(4, 2, QStringLiteral("2000")));
    EXPECT_EQ(route->GetRecordCount(RK_JDS), 4);
    EXPECT_EQ(double{JdAt(3).N}, 2000.0);
}

// Typed in the grid's own editor, as the user types: the refused text goes, the old one shows again.
TEST_F(CellInput, TheEditorsRefusedTextGivesWayToThePreviousOne) {
    view.resize(900, 500);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    Show(DK_JD_LINE);
    const QString before = Grid().GetItemText(2, 2);
    ASSERT_FALSE(before.isEmpty());
    Grid().SetFocusCell(2, 2);
    Grid().setFocus();
    QTest::keyClicks(&Grid(), QStringLiteral("a"));
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor, &Grid());
    QTest::keyClicks(editor, QStringLiteral("bc"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Grid().GetItemText(2, 2), before);
    EXPECT_EQ(double{JdAt(1).N}, 1000.0);
    EXPECT_EQ(view.HintText(), kNumberExpected);
}

// A straight due north from (0, 0) over chainages 0 to 3000, so that X is the chainage, with a gap of
// 100 m at station 1500.
class StationInput : public PageTest {
protected:
    StationInput() {
        ROAD_ELEMENT straight{};
        straight.Length = 3000;
        straight.AzimuthEntered = 1;
        route->AddRecord(RK_SECTIONS, straight);
        route->AddRecord(RK_BREAK_PILES, BREAK_CHAIN{1500, 1600});
    }
};

// Stations typed as the pages show them name those stations, across the broken chain: the forward
// page computes the point of the station typed.
TEST_F(StationInput, ForwardPageReadsStationsAsShown) {
    const struct {
        const char* text;
        double chainage;
    } cases[] = {
        {"K1+000", 1000}, {"1+000", 1000}, {"  K1+234.500", 1234.5}, {"1234.5", 1234.5}, {"K1+700", 1600},
        {"K1+550", 1500}, {"1700", 1600},  {"*-K0+005.000", -5},     {" K2+000 ", 1900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        doc.m_forwardInputs.clear();
        Show(DK_FORWARD);
        ASSERT_EQ(Grid().GetRowCount(), 2);
        ASSERT_TRUE(Grid().SetItemTextValidated(1, 1, QString::fromUtf8(c.text)));
        ASSERT_EQ(doc.m_forwardInputs.size(), 2u);
        EXPECT_NEAR(doc.m_forwardInputs[0], c.chainage, 1e-9);
        EXPECT_EQ(Grid().GetItemText(1, 3).trimmed().toStdString(), FormatC("%.4f", c.chainage));
        EXPECT_EQ(Grid().GetItemText(1, 1), QString::fromUtf8(c.text));
    }
    // What is no station is refused and computes nothing.
    doc.m_forwardInputs.clear();
    Show(DK_FORWARD);
    for (const char* text : {"K1+", "AB1+000", "K1+1000", "1,5"}) {
        ASSERT_TRUE(Grid().SetItemTextValidated(1, 1, QString::fromUtf8(text)));
        EXPECT_TRUE(doc.m_forwardInputs.empty()) << text;
        EXPECT_EQ(Grid().GetItemText(1, 1), QString()) << text;
        EXPECT_EQ(view.HintText(), kStationExpected) << text;
    }
}

} // namespace
} // namespace ondrava::test
