// Rows written through the view as the user edits them: the page filled through the document, each
// edit ending in the view's end-of-edit handling (new record, row writer, or deletion of an emptied
// row).

#include "tests/views/grid_view_fixture.h"
#include "views/grid_text.h"

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <set>
#include <string>

namespace ondrava::test {
namespace {

class RowFlow : public GridViewTest {
protected:
    // The page as a tree shows it: the document's page code, then every view updated.
    void ShowPage(int page) {
        doc.m_nDataKind = page;
        doc.UpdateAllViews(nullptr, 0);
    }

    // Rows and records one to one: every row but the last shows its own record, in order, every
    // record has its row, and the last row is the one blank row (no record, no text). Each data
    // row's cells read as its record holds them.
    void ExpectOneToOne(int page, int records) {
        const int rows = grid.GetRowCount();
        ASSERT_GE(rows, 2);
        std::set<std::int64_t> seen;
        for (int r = 1; r < rows - 1; ++r) {
            const std::int64_t index = grid.GetItemData(r, 0);
            ASSERT_EQ(index, r - 1) << "row " << r;
            ASSERT_TRUE(seen.insert(index).second) << "row " << r;
            ASSERT_LT(index, records);
            if (page == DK_JD_LINE) {
                JD_POINT p{};
                ASSERT_EQ(route->GetJd(&p, static_cast<int>(index), false), 1);
                const double n = p.N, e = p.E;
                EXPECT_NEAR(n, ondrava::CellNumber(grid, r, 2), 1e-5) << "row " << r;
                EXPECT_NEAR(e, ondrava::CellNumber(grid, r, 3), 1e-5) << "row " << r;
            } else {
                GRADE_POINT p{};
                ASSERT_EQ(route->GetGradePoint(&p, static_cast<int>(index)), 1);
                const double mile = p.Mile, z = p.Elevation;
                EXPECT_NEAR(mile, ondrava::CellChainage(*route, grid, r, 1), 1e-3) << "row " << r;
                EXPECT_NEAR(z, ondrava::CellNumber(grid, r, 2), 1e-4) << "row " << r;
            }
        }
        EXPECT_EQ(static_cast<int>(seen.size()), records);
        EXPECT_LT(grid.GetItemData(rows - 1, 0), 0);
        EXPECT_TRUE(view.IsRowEmpty(rows - 1));
    }
};

// Random sequences of typed, cleared and emptied rows, and of selected rows (a second blank row is
// dropped when selected), keep rows and records one to one.
TEST_F(RowFlow, RowsAndRecordsStayOneToOne) {
    struct Page {
        int page;
        RouteKind kind;
        int columns; // data columns typed into: 1 to columns
    };
    for (const Page& p : {Page{DK_JD_LINE, RK_JDS, 3}, Page{DK_PROFILE, RK_PROFILE_DATAS, 3}}) {
        SCOPED_TRACE(p.page);
        ShowPage(p.page);
        std::mt19937 random(20261212u + static_cast<unsigned>(-p.page));
        // The sequence must have made and deleted records to show anything.
        int most = 0;
        bool deleted = false;
        for (int step = 0; step < 400; ++step) {
            const int before = route->GetRecordCount(p.kind);
            const int rows = grid.GetRowCount();
            // Half the edits near the end of the page, where rows are made and deleted.
            const int span = random() % 2 == 0 ? std::min(rows - 1, 3) : rows - 1;
            const int row = rows - 1 - static_cast<int>(random() % static_cast<unsigned>(span));
            const int action = static_cast<int>(random() % 12);
            if (action >= 10) {
                // The last row, where a second blank row would be dropped.
                view.OnSelChanged(rows - 1, 1);
            } else if (action < 6) {
                const int col = 1 + static_cast<int>(random() % static_cast<unsigned>(p.columns));
                const QString text = col == 1 && p.page == DK_JD_LINE
                                         ? QStringLiteral("P%1").arg(step)
                                         : QString::number(static_cast<int>(random() % 5000));
                grid.SetItemTextValidated(row, col, text);
            } else if (action < 8) {
                grid.SetItemTextValidated(
                    row, 1 + static_cast<int>(random() % static_cast<unsigned>(p.columns)), QString());
            } else {
                // The whole row emptied, cell by cell.
                for (int col = 1; col <= p.columns && row < grid.GetRowCount(); ++col)
                    grid.SetItemTextValidated(row, col, QString());
            }
            ExpectOneToOne(p.page, route->GetRecordCount(p.kind));
            if (HasFailure()) return;
            most = std::max(most, route->GetRecordCount(p.kind));
            deleted = deleted || route->GetRecordCount(p.kind) < before;
            if (step % 25 == 24) {
                ShowPage(p.page);
                ExpectOneToOne(p.page, route->GetRecordCount(p.kind));
            }
        }
        EXPECT_GE(most, 3);
        EXPECT_TRUE(deleted);
    }
}

// An element row always holds its line type and its computed end point, so it never reads as empty:
// clearing its typed length keeps the row and the element (an element goes through the row
// commands), and the one blank row stays the last, also when it is selected.
TEST_F(RowFlow, ClearedElementRowKeepsItsElementAndTheOneBlankRow) {
    route->alignmentMethod = 1;
    doc.m_bElementPageOption = 1; // lengths typed
    ShowPage(DK_ELEMENT_LINE);
    ASSERT_EQ(grid.GetRowCount(), 2);
    ASSERT_TRUE(grid.SetItemTextValidated(1, 1, QStringLiteral("100")));
    ASSERT_TRUE(grid.SetItemTextValidated(2, 1, QStringLiteral("50")));
    ASSERT_EQ(route->GetRecordCount(RK_SECTIONS), 2);
    ASSERT_EQ(grid.GetRowCount(), 4);
    ROAD_ELEMENT second{};
    ASSERT_EQ(route->GetElement(&second, 1), 1);
    const double start = second.Mile;
    EXPECT_EQ(start, 100.0);

    ASSERT_TRUE(grid.SetItemTextValidated(2, 1, QString()));
    view.OnSelChanged(3, 1);
    EXPECT_EQ(route->GetRecordCount(RK_SECTIONS), 2);
    ASSERT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ(grid.GetItemData(1, 0), 0);
    EXPECT_EQ(grid.GetItemData(2, 0), 1);
    EXPECT_LT(grid.GetItemData(3, 0), 0);
    EXPECT_EQ(grid.GetItemText(3, 5), QStringLiteral("直线"));
    ASSERT_EQ(route->GetElement(&second, 1), 1);
    const double length = second.Length;
    EXPECT_EQ(length, 0.0);
}

// Typed as the user types them, cell by cell into the blank row: (0, 0), (1000, 0) with radius 500,
// (1000, 1000). A right turn of 90° with R 500 has tangents of 500 and an arc of 250π.
TEST_F(RowFlow, IntersectionPointsTypedIntoTheBlankRow) {
    view.resize(900, 500);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ShowPage(DK_JD_LINE);
    ASSERT_EQ(grid.GetRowCount(), 2);

    auto type = [&](int row, int col, const QString& text) {
        grid.SetFocusCell(row, col);
        grid.setFocus();
        QTest::keyClicks(&grid, text.left(1));
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor, &grid);
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    };
    const QString typed[3][3] = {{"0", "0", ""}, {"1000", "0", "500"}, {"1000", "1000", ""}};
    for (int k = 0; k < 3; ++k) {
        const int row = k + 1;
        ASSERT_EQ(grid.GetRowCount(), row + 1); // the blank row
        type(row, 2, typed[k][0]);
        type(row, 3, typed[k][1]);
        if (!typed[k][2].isEmpty()) type(row, 5, typed[k][2]);
        if (HasFatalFailure()) return;
    }

    ASSERT_EQ(route->GetRecordCount(RK_JDS), 3);
    const double arc = 250.0 * std::numbers::pi;
    const double chainages[3] = {0.0, 1000.0, 1000.0 + arc};
    for (int i = 0; i < 3; ++i) {
        JD_POINT p{};
        ASSERT_EQ(route->GetJd(&p, i, false), 1);
        const double mile = p.Mile;
        EXPECT_NEAR(mile, chainages[i], 1e-6) << i;
    }
    JD_POINT middle{};
    route->GetJd(&middle, 1, false);
    const double radius = middle.Radius;
    EXPECT_EQ(radius, 500.0);

    ASSERT_EQ(route->GetRecordCount(RK_SECTIONS), 3);
    const double lengths[3] = {500.0, arc, 500.0};
    const double radii[3] = {0.0, 500.0, 0.0};
    for (int i = 0; i < 3; ++i) {
        ROAD_ELEMENT e{};
        ASSERT_EQ(route->GetElement(&e, i), 1);
        const double length = e.Length, r1 = e.StartRadius, r2 = e.EndRadius;
        EXPECT_NEAR(length, lengths[i], 1e-6) << i;
        EXPECT_EQ(r1, radii[i]) << i;
        EXPECT_EQ(r2, radii[i]) << i;
    }

    // Filled again from the model, the page shows what was typed.
    ShowPage(DK_JD_LINE);
    ASSERT_EQ(grid.GetRowCount(), 5);
    for (int k = 0; k < 3; ++k) {
        for (int c = 0; c < 3; ++c) {
            const int col = c == 2 ? 5 : c + 2;
            if (typed[k][c].isEmpty()) {
                EXPECT_TRUE(grid.GetItemText(k + 1, col).trimmed().isEmpty()) << k << "," << col;
            } else {
                EXPECT_EQ(ondrava::CellNumber(grid, k + 1, col), typed[k][c].toDouble()) << k << "," << col;
            }
        }
    }
}

} // namespace
} // namespace ondrava::test
