// The ordinary curve decomposition dialog: what 计算 shows and copies, what 确定 hands on and when,
// the messages of data it cannot decompose, the radios' enabling, the Enter rule and the "..." buttons.

#include "tools/ui/ovate_dialog.h"

#include "platform/docview/modal_dialog.h"
#include "platform/number_text.h"
#include "platform/ui/clipboard.h"
#include "tests/support/memory_clipboard.h"
#include "tests/support/message_recorder.h"
#include "tools/ovate_curve.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;
using D = COvateDialog;

// Reads a box back as a number, so that a check can allow a tolerance instead of matching the
// exact text.
double Shown(const COvateDialog& dialog, int id) {
    return ParseDoubleC(dialog.Box(id)->text().toStdString());
}

// The tangents from (-1000, 0) north to the origin and on at 70 degrees, with three spirals.
void TypeSpiralCase(COvateDialog& dialog) {
    // JD2 and arc 2 are left untyped: with a single JD and arc 1 given, they are results. Radius 1
    // is typed negative on purpose, as the computation has to show it back as 400.
    const std::pair<int, const char*> typed[] = {
        {D::kStartXId, "-1000"},
        {D::kStartYId, "0"},
        {D::kJd1XId, "0"},
        {D::kJd1YId, "0"},
        {D::kEndXId, "342.0201433256687"},
        {D::kEndYId, "939.6926207859084"},
        {D::kSpiral1Id, "80"},
        {D::kRadius1Id, "-400"},
        {D::kSpiral2Id, "60"},
        {D::kRadius2Id, "250"},
        {D::kSpiral3Id, "70"},
        {D::kArc1Id, "100"},
    };
    for (const auto& [id, text] : typed)
        dialog.Box(id)->setText(QString::fromUtf8(text));
}

// GoogleTest builds a new fixture for each test, so no clipboard text or message carries over
// between tests. Cases looped inside one test do share both.
class OvateDialogTest : public ::testing::Test {
protected:
    ScopedMemoryClipboard clipboard;
    MessageRecorder messages;
};

TEST_F(OvateDialogTest, ComputeShowsAndCopiesTheRows) {
    COvateDialog dialog;
    // Called directly, since this test neither shows the dialog nor runs it modally.
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.objectName(), "358");
    EXPECT_EQ(dialog.windowTitle(), "普通曲线分解");
    TypeSpiralCase(dialog);
    dialog.Box(D::kJd2XId)->setText("77"); // single-JD mode: JD1 is taken and shown
    dialog.Button(D::kComputeId)->click();
    EXPECT_TRUE(messages.Texts().empty());
    EXPECT_TRUE(dialog.m_bComputed);
    // The turn left over by the other parts fixes arc 2. 70° is 1.22173 rad; the spirals take
    // 80/800 = 0.1, 30 · (1/400 + 1/250) = 0.195 and 70/500 = 0.14, and arc 1 takes 100/400 =
    // 0.25. The remaining 0.53673 rad at radius 250 is 134.1826. The tolerance is half a unit of
    // the fourth decimal shown.
    EXPECT_NEAR(Shown(dialog, D::kArc2Id), 134.1826, 5e-5);
    EXPECT_NEAR(Shown(dialog, D::kNjd1XId), -124.3308, 5e-5);
    // The second new point lies on the outgoing tangent: 96.7161 / tan 70° = 35.2018.
    EXPECT_NEAR(Shown(dialog, D::kNjd2XId), 35.2018, 5e-5);
    EXPECT_NEAR(Shown(dialog, D::kNjd2YId), 96.7161, 5e-5);
    EXPECT_EQ(dialog.Box(D::kJd2XId)->text(), "0");
    EXPECT_EQ(dialog.Box(D::kRadius1Id)->text(), "400");
    // A1 and A3 are √(R · L): √(400 · 80) and √(250 · 70). A2 belongs to the spiral between two
    // radii, so it uses 400 · 250 / (400 - 250) = 666.667 in place of R: √(666.667 · 60) = 200.
    EXPECT_EQ(dialog.Box(D::kParameterA1Id)->text(), "178.8854");
    EXPECT_EQ(dialog.Box(D::kParameterA2Id)->text(), "200.0000");
    EXPECT_EQ(dialog.Box(D::kParameterA3Id)->text(), "132.2876");
    // Numbers are padded to eight characters and an absent value leaves an empty field between
    // tabs. The middle spiral of 60 stands in the first row only, with the radius 250 it leads to
    // at that row's end.
    const QString rows = QStringLiteral("-124.3308\t  0.0000\t 80.0000\t400.0000\t 60.0000\t\t250.0000\r\n"
                                        " 35.2018\t 96.7161\t\t250.0000\t 70.0000\t\t\r\n");
    EXPECT_EQ(GetClipboardText(), rows);

    // 复制 puts them back after something else was copied.
    SetClipboardText("other");
    dialog.Button(D::kCopyId)->click();
    EXPECT_EQ(GetClipboardText(), rows);
}

TEST_F(OvateDialogTest, FinishEndsOnlyAfterAComputationAndPutsTheRowsBack) {
    int finished = 0;
    // The runner stands in for the modal loop and drives the dialog from inside DoModal. The
    // runner it replaces is kept, to be put back afterwards.
    ModalDialogRunner previous = InstallModalDialogRunner([&](QDialog& shown) {
        auto& dialog = dynamic_cast<COvateDialog&>(shown);
        dialog.Button(D::kFinishId)->click();
        // 0 is also QDialog::Rejected, the value a dialog starts with, so it shows only that
        // nothing has accepted it yet.
        EXPECT_EQ(dialog.result(), 0) << "确定 before a computation does nothing";
        EXPECT_FALSE(ClipboardHasText());
        dialog.Button(D::kComputeId)->click();
        // Overwrites the rows that 计算 copied, so the rows found at the end must come from 确定.
        SetClipboardText("typed elsewhere");
        dialog.Button(D::kFinishId)->click();
        finished = dialog.result();
        return dialog.result();
    });
    COvateDialog dialog;
    // Set before DoModal because the runner types nothing: the computation has to get its data
    // from these members.
    dialog.m_values.start = {-1000.0, 0.0};
    dialog.m_values.end = {342.0201433256687, 939.6926207859084};
    dialog.m_values.radius1 = dialog.m_values.radius2 = 300.0;
    dialog.m_values.arc1 = 100.0;
    EXPECT_EQ(dialog.DoModal(), IDOK);
    InstallModalDialogRunner(std::move(previous));
    EXPECT_EQ(finished, QDialog::Accepted);
    const std::optional<QString> text = GetClipboardText();
    ASSERT_TRUE(text);
    // Both arcs have radius 300 and no spirals, so the whole tangent is 300 · tan 35° = 210.0623.
    // Arc 1 turns 100/300 rad and has the tangent 300 · tan(1/6) = 50.4682, which puts the first
    // point at -(210.0623 - 50.4682) = -159.5941.
    EXPECT_TRUE(text->startsWith("-159.5941\t  0.0000\t\t300.0000\t  0.0000\t\t300.0000\r\n"))
        << text->toStdString();
}

// Data that gives no curve: the message, no rows, and 确定 does nothing, also after a computation
// that succeeded before.
TEST_F(OvateDialogTest, FailuresLeaveNoResult) {
    // Each case changes one box of data that has just computed well, so that change alone causes
    // the failure. "Straight on" puts the end on the incoming line, leaving no turn; an arc 1 of
    // 1000 at radius 400 would turn 2.5 rad, more than the 1.2217 available. An emptied radius box
    // counts as 0.
    const struct {
        const char* name;
        int id;
        const char* text;
        const char* message;
        int focus; // 0: not checked
    } cases[] = {
        {"radius 1 zero", D::kRadius1Id, "0", "圆1的半径为0", D::kRadius1Id},
        {"radius 2 zero", D::kRadius2Id, "", "圆2的半径为0", D::kRadius2Id},
        {"straight on", D::kEndYId, "0", "曲线不能分解，请检查数据。", 0},
        {"negative arc given", D::kArc1Id, "-1", "曲线不能分解，请检查数据。", 0},
        {"arc 1 longer than the turn", D::kArc1Id, "1000", "曲线不能分解，请检查数据。", 0},
        {"a huge number", D::kStartYId, "1e300", "曲线不能分解，请检查数据。", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        COvateDialog dialog;
        dialog.show();
        // Qt reports a focus widget only for an active window, so the focus checks below depend on
        // this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        TypeSpiralCase(dialog);
        dialog.Button(D::kComputeId)->click();
        ASSERT_TRUE(dialog.m_bComputed);
        // Replaces the rows of the good computation; a failed one that still copied would
        // overwrite this mark.
        SetClipboardText("kept");
        // The recorder is shared by all the cases, so the new message is counted from here.
        const std::size_t before = messages.Texts().size();
        dialog.Box(c.id)->setText(c.text);
        dialog.Button(D::kComputeId)->click();
        ASSERT_EQ(messages.Texts().size(), before + 1);
        EXPECT_EQ(messages.Texts().back(), c.message);
        EXPECT_FALSE(dialog.m_bComputed);
        EXPECT_EQ(GetClipboardText(), "kept");
        for (int id : {D::kNjd1XId, D::kNjd1YId, D::kNjd2XId, D::kNjd2YId})
            EXPECT_EQ(dialog.Box(id)->text(), "0");
        if (c.focus != 0) {
            EXPECT_EQ(QApplication::focusWidget(), dialog.Box(c.focus));
        }
        // With the result gone, both buttons must leave the clipboard alone, and 确定 must not close
        // the dialog.
        dialog.Button(D::kCopyId)->click();
        dialog.Button(D::kFinishId)->click();
        EXPECT_EQ(GetClipboardText(), "kept");
        EXPECT_TRUE(dialog.isVisible());
    }
}

TEST_F(OvateDialogTest, RadiosEnableTheirBoxes) {
    COvateDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_TRUE(dialog.Radio(D::kSingleJdRadioId)->isChecked());
    EXPECT_TRUE(dialog.Radio(D::kArc1GivenRadioId)->isChecked());
    EXPECT_FALSE(dialog.Box(D::kJd2XId)->isEnabled());
    EXPECT_TRUE(dialog.Box(D::kArc1Id)->isEnabled());
    EXPECT_FALSE(dialog.Box(D::kArc2Id)->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), dialog.Box(D::kStartXId));

    // Choosing the other arc swaps which box is input and moves the focus to it.
    dialog.Radio(D::kArc2GivenRadioId)->click();
    EXPECT_FALSE(dialog.m_values.arc1Given);
    EXPECT_FALSE(dialog.Box(D::kArc1Id)->isEnabled());
    EXPECT_TRUE(dialog.Box(D::kArc2Id)->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), dialog.Box(D::kArc2Id));
    dialog.Radio(D::kDoubleJdRadioId)->click();
    EXPECT_FALSE(dialog.m_values.singleJd);
    EXPECT_TRUE(dialog.Box(D::kJd2XId)->isEnabled());
    EXPECT_TRUE(dialog.Box(D::kJd2YId)->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), dialog.Box(D::kStartXId));
}

TEST_F(OvateDialogTest, EnterComputesInTheArcBoxesAndMovesOnElsewhere) {
    int toolShown = 0;
    // The callback handed to the constructor is what both "..." buttons run, so the count reaches
    // 2 below.
    COvateDialog dialog([&] { ++toolShown; });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    TypeSpiralCase(dialog);

    QTest::keyClick(dialog.Box(D::kStartXId), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), dialog.Box(D::kStartYId));
    EXPECT_FALSE(dialog.m_bComputed);
    dialog.Box(D::kArc1Id)->setFocus();
    QTest::keyClick(dialog.Box(D::kArc1Id), Qt::Key_Return);
    EXPECT_TRUE(dialog.m_bComputed);
    EXPECT_NEAR(Shown(dialog, D::kArc2Id), 134.1826, 5e-5);

    SetClipboardText("other");
    // Enter on a focused button presses that button; it neither computes nor closes the dialog.
    QTest::keyClick(dialog.Button(D::kCopyId), Qt::Key_Return);
    EXPECT_TRUE(GetClipboardText()->startsWith("-124.3308"));
    EXPECT_TRUE(dialog.isVisible());

    dialog.Button(D::kStartRadiusToolId)->click();
    dialog.Button(D::kEndRadiusToolId)->click();
    EXPECT_EQ(toolShown, 2);

    QTest::keyClick(dialog.Button(D::kCancelId), Qt::Key_Return);
    // Being hidden is what proves that Cancel ended the dialog, as Rejected is also the initial
    // result.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace
