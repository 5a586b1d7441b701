// The grid control as a table is typed: typing replaces a cell's text, and the keys that end an edit
// store it, raise its end and move the focus cell.

#include "tests/platform/ui/grid_fixture.h"

namespace {

using namespace ondrava::test;

// ---- Editing by the user ----

TEST_F(Grid, TypingReplacesTheTextAndRaisesTheEndOnce) {
    Fill(4, 4);
    QSignalSpy ends(&G(), &CGridCtrl::endEdit);
    G().SetFocusCell(2, 1);
    Type(QStringLiteral("3.75"));
    EXPECT_EQ(G().GetItemText(2, 1), QStringLiteral("3.75"));
    EXPECT_EQ(Raised(ends), (CellList{{2, 1}}));
    EXPECT_TRUE(G().GetItemState(2, 1) & GridState::kModified);

    // Typing the text the cell already has, or leaving with Escape, raises nothing.
    G().SetFocusCell(2, 1);
    Type(QStringLiteral("3.75"));
    G().SetFocusCell(2, 2);
    G().setFocus();
    QTest::keyClicks(&G(), QStringLiteral("9"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(G().GetItemText(2, 2), CellText(2, 2));
    EXPECT_EQ(ends.count(), 1);

    // A letter on a read-only cell neither edits nor jumps to a cell that starts with it.
    G().SetItemState(2, 3, GridState::kReadOnly);
    G().SetFocusCell(2, 3);
    QTest::keyClicks(&G(), QStringLiteral("3"));
    EXPECT_EQ(OpenEditor(), nullptr);
    EXPECT_EQ(G().GetFocusCell(), (CCellID{2, 3}));
}

// What the user presses in one go: a text, typed into the focus cell (its first key opens the
// editor when none is open) or into the open editor, then a key to whatever holds the focus.
struct KeyStep {
    QString text;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Keys that end an edit store it, raise its end and move the focus cell, as a table is typed.
// Body rows 1-5 and columns 1-4; (2,3) is read-only; (4,2) a list-only combo on alpha/beta/gamma
// showing alpha, (4,4) a free-text combo. On an "input page" the end-of-edit handler appends a row
// when the last row is written, refuses "bad", takes "cut" but shows the former text, then
// refocuses the edited cell, as the data grid view does.
TEST_F(Grid, KeysEndTheEditAndMoveOn) {
    const QStringList kinds{QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")};
    const QStringList names{QStringLiteral("one")};
    using Cells = std::vector<std::pair<CCellID, QString>>;
    constexpr auto kShift = Qt::ShiftModifier;
    struct Case {
        const char* name;
        CCellID start;
        std::vector<KeyStep> steps;
        CCellID focus;
        Cells cells;     // texts afterwards
        CellList raised; // the ends of edits, in order
        bool editorOpen = false;
        bool inputPage = false;
    };
    const Case cases[] = {
        {"a row typed with Tab passes the read-only cell and goes on to the next row",
         {2, 1},
         {{"P1", Qt::Key_Tab}, {"123.4", Qt::Key_Tab}, {"567.8", Qt::Key_Tab}},
         {3, 1},
         {{{2, 1}, "P1"}, {{2, 2}, "123.4"}, {{2, 4}, "567.8"}},
         {{2, 1}, {2, 2}, {2, 4}}},
        {"Enter after Tabs goes below the cell they began in",
         {2, 2},
         {{"x", Qt::Key_Tab}, {"y", Qt::Key_Return}},
         {3, 2},
         {{{2, 2}, "x"}, {{2, 4}, "y"}},
         {{2, 2}, {2, 4}}},
        {"Shift+Tab goes back across the row's start and past the read-only cell",
         {3, 1},
         {{"a", Qt::Key_Backtab, kShift}, {"b", Qt::Key_Backtab, kShift}},
         {2, 2},
         {{{3, 1}, "a"}, {{2, 4}, "b"}},
         {{3, 1}, {2, 4}}},
        {"Tab in the last cell stores and stays",
         {5, 4},
         {{"z", Qt::Key_Tab}},
         {5, 4},
         {{{5, 4}, "z"}},
         {{5, 4}}},
        {"Enter goes down", {2, 2}, {{"5", Qt::Key_Return}}, {3, 2}, {{{2, 2}, "5"}}, {{2, 2}}},
        {"Enter on the last row stays", {5, 2}, {{"5", Qt::Key_Enter}}, {5, 2}, {{{5, 2}, "5"}}, {{5, 2}}},
        {"Up and Down",
         {3, 2},
         {{"1", Qt::Key_Up}, {"2", Qt::Key_Down}},
         {3, 2},
         {{{3, 2}, "1"}, {{2, 2}, "2"}},
         {{3, 2}, {2, 2}}},
        {"Right at the text's end, Left at its start",
         {3, 1},
         {{"12", Qt::Key_Right}, {"34", Qt::Key_Home}, {"", Qt::Key_Left}},
         {3, 1},
         {{{3, 1}, "12"}, {{3, 2}, "34"}},
         {{3, 1}, {3, 2}}},
        {"Left inside the text moves the caret",
         {3, 2},
         {{"12", Qt::Key_Left}},
         {3, 2},
         {{{3, 2}, "3,2"}},
         {},
         true},
        {"Escape keeps the former text", {3, 2}, {{"12", Qt::Key_Escape}}, {3, 2}, {{{3, 2}, "3,2"}}, {}},
        {"the same text raises nothing", {3, 2}, {{"3,2", Qt::Key_Tab}}, {3, 3}, {{{3, 2}, "3,2"}}, {}},
        {"Tab and Enter with no editor open",
         {2, 2},
         {{"", Qt::Key_Tab}, {"", Qt::Key_Return}},
         {3, 2},
         {{{2, 2}, "2,2"}, {{2, 4}, "2,4"}},
         {}},
        {"arrows with no editor open", {3, 2}, {{"", Qt::Key_Up}, {"", Qt::Key_Left}}, {2, 1}, {}, {}},
        // A list-only combo stores an entry as soon as a letter or an arrow chooses it.
        {"a letter chooses a list-only combo's entry, Tab goes on",
         {4, 2},
         {{"g", Qt::Key_Tab}},
         {4, 3},
         {{{4, 2}, "gamma"}},
         {{4, 2}}},
        {"Down in a list-only combo chooses the next entry",
         {4, 2},
         {{"", Qt::Key_F2}, {"", Qt::Key_Down}},
         {4, 2},
         {{{4, 2}, "beta"}},
         {{4, 2}}},
        {"Enter in a list-only combo keeps its entry and goes down",
         {4, 2},
         {{"", Qt::Key_F2}, {"", Qt::Key_Return}},
         {5, 2},
         {{{4, 2}, "alpha"}},
         {}},
        {"a free-text combo stores what was typed",
         {4, 4},
         {{"xy", Qt::Key_Tab}},
         {5, 1},
         {{{4, 4}, "xy"}},
         {{4, 4}}},
        {"Enter in the last row goes on to the row the handler appended",
         {5, 2},
         {{"n", Qt::Key_Return}},
         {6, 2},
         {{{5, 2}, "n"}, {{6, 2}, ""}},
         {{5, 2}},
         false,
         true},
        {"Tab at the end of the last row as well",
         {5, 4},
         {{"n", Qt::Key_Tab}},
         {6, 1},
         {{{5, 4}, "n"}},
         {{5, 4}},
         false,
         true},
        {"an edit the handler refused keeps the focus in its cell",
         {3, 2},
         {{"bad", Qt::Key_Tab}},
         {3, 2},
         {{{3, 2}, "3,2"}},
         {{3, 2}},
         false,
         true},
        {"an edit taken and shown as its former text moves on",
         {3, 2},
         {{"cut", Qt::Key_Tab}},
         {3, 3},
         {{{3, 2}, "3,2"}},
         {{3, 2}},
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        G().DeleteAllItems();
        Fill(6, 5);
        G().SetItemState(2, 3, GridState::kReadOnly);
        G().SetCellCombo(4, 2, {&kinds, CGridCellCombo::kListOnly});
        G().SetItemText(4, 2, kinds[0]);
        G().SetCellCombo(4, 4, {&names, CGridCellCombo::kFreeText});
        QObject context;
        if (c.inputPage)
            QObject::connect(&G(), &CGridCtrl::endEdit, &context, [this](int row, int col) {
                if (G().GetItemText(row, col) == QStringLiteral("bad"))
                    G().RefuseEdit();
                else if (G().GetItemText(row, col) == QStringLiteral("cut"))
                    G().SetItemText(row, col, CellText(row, col)); // taken, and shown as stored
                else if (row == G().GetRowCount() - 1)
                    G().InsertRow();
                G().SetFocusCell(row, col);
            });
        G().SetFocusCell(c.start);
        G().SetSelectedRange(c.start.row, c.start.col, c.start.row, c.start.col);
        G().setFocus();
        QSignalSpy ends(&G(), &CGridCtrl::endEdit);
        QSignalSpy moves(&G(), &CGridCtrl::selChanged);
        for (const KeyStep& step : c.steps) {
            for (const QChar ch : step.text)
                QTest::keyClicks(QApplication::focusWidget(), QString(ch));
            if (step.key != Qt::Key_unknown)
                QTest::keyClick(QApplication::focusWidget(), step.key, step.modifiers);
            QApplication::processEvents();
        }
        EXPECT_EQ(G().GetFocusCell(), c.focus);
        EXPECT_EQ(OpenEditor() != nullptr, c.editorOpen);
        for (const auto& [cell, text] : c.cells)
            EXPECT_EQ(G().GetItemText(cell.row, cell.col), text) << cell.row << "," << cell.col;
        EXPECT_EQ(Raised(ends), c.raised);
        if (!c.editorOpen) {
            EXPECT_EQ(G().GetSelectedCellRange(),
                      (CCellRange{c.focus.row, c.focus.col, c.focus.row, c.focus.col}));
            EXPECT_EQ(QApplication::focusWidget(), &G());
        }
        if (c.focus != c.start) {
            ASSERT_FALSE(moves.isEmpty());
            EXPECT_EQ(moves.last()[0].toInt(), c.focus.row);
            EXPECT_EQ(moves.last()[1].toInt(), c.focus.col);
        }
        if (OpenEditor() != nullptr) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }
}

} // namespace
