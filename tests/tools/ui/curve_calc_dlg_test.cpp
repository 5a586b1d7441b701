// The transition-curve tool: the mode's enabling and focus, the check pair that keeps exactly one
// checked, the computations from the boxes with their clipboard text, the radii no spiral joins, the
// Enter rule, and closing that only hides.

#include "tools/ui/curve_calc_dlg.h"

#include "platform/ui/clipboard.h"
#include "tests/support/memory_clipboard.h"
#include "tests/support/message_recorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

std::string Clipboard() {
    return GetClipboardText().value_or(QStringLiteral("<none>")).toStdString();
}

TEST(CurveCalcDlg, ModeEnablesItsInputsAndFocusesTheFirst) {
    CCurveCalcDlg dialog;
    dialog.show();
    // Focus is assigned only in an active window, so the focusWidget() checks below depend on this
    // wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("缓和曲线推算"));
    EXPECT_EQ(dialog.ModeCombo()->count(), 4);
    EXPECT_EQ(dialog.ModeCombo()->itemText(3), QStringLiteral("4.计算结束半径"));
    // Each mode disables the box it computes. The check pair matters only when a radius is sought,
    // since length and parameter fix just the size of the curvature difference, not its sign. Mode
    // 0 comes last because the combo already stands there, and setting the same index would signal
    // no change.
    const struct {
        int mode;
        bool length, startRadius, endRadius, parameter, checks;
        QLineEdit* focus;
    } rows[] = {
        {1, false, true, true, true, false, dialog.ParameterEdit()},
        {2, true, false, true, true, true, dialog.LengthEdit()},
        {3, true, true, false, true, true, dialog.LengthEdit()},
        {0, true, true, true, false, false, dialog.LengthEdit()},
    };
    EXPECT_EQ(dialog.ModeCombo()->currentIndex(), 0);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        dialog.ModeCombo()->setCurrentIndex(row.mode);
        EXPECT_EQ(dialog.LengthEdit()->isEnabled(), row.length);
        EXPECT_EQ(dialog.StartRadiusEdit()->isEnabled(), row.startRadius);
        EXPECT_EQ(dialog.EndRadiusEdit()->isEnabled(), row.endRadius);
        EXPECT_EQ(dialog.ParameterEdit()->isEnabled(), row.parameter);
        EXPECT_EQ(dialog.StartLargerCheck()->isEnabled(), row.checks);
        EXPECT_EQ(dialog.StartSmallerCheck()->isEnabled(), row.checks);
        EXPECT_EQ(QApplication::focusWidget(), row.focus);
        // The focused box has its whole text selected, so typing replaces the old value.
        EXPECT_EQ(row.focus->selectedText(), row.focus->text());
    }
}

TEST(CurveCalcDlg, ExactlyOneCheckStaysChecked) {
    CCurveCalcDlg dialog;
    dialog.OnInitDialog();
    QCheckBox* larger = dialog.StartLargerCheck();
    QCheckBox* smaller = dialog.StartSmallerCheck();
    EXPECT_TRUE(larger->isChecked());
    EXPECT_FALSE(smaller->isChecked());
    // The checks are disabled in mode 0, and click() on a disabled button does nothing.
    dialog.ModeCombo()->setCurrentIndex(2);
    // Clicking each box twice covers the click on an already checked box, which could otherwise
    // leave both boxes clear.
    for (QCheckBox* click : {smaller, smaller, larger, larger}) {
        click->click();
        EXPECT_NE(larger->isChecked(), smaller->isChecked());
    }
    smaller->click();
    dialog.OnCompute();
    EXPECT_TRUE(dialog.m_bStartSmaller);
}

// One computation: the box texts typed, then what the output box, clipboard and message list must
// hold.
struct Row {
    const char* name;
    // Also the index into the test's outputs array.
    int mode;
    const char* length;
    const char* startRadius;
    const char* endRadius;
    const char* parameter;
    bool startSmaller;
    const char* shown;     // the output box afterwards
    const char* clipboard; // the clipboard afterwards
    std::vector<std::string> messages;
};

TEST(CurveCalcDlg, ComputesFromTheBoxesAndCopiesTheResult) {
    // The rows follow A² = L / |1/R1 - 1/R2|, with radius 0 meaning a straight, so curvature 0.
    // With L 80 and R 500, A² is 40000 and A is 200. For 100, 1500 and 500 the difference is
    // 1/750, so A² is 75000 and A is 273.8613. With L 100 and A 200 the curvature must change by
    // 1/400, more than the 1/500 available, so no larger radius exists. Clipboard text is padded
    // to eight characters, hence the blank before 80.0000.
    const Row rows[] = {
        {"A from a straight", 0, "80", "0", "500", "", false, "200", "200.0000", {}},
        {"L from A, a fresh length box", 1, "", "0", "500", "200", false, "80", " 80.0000", {}},
        {"R1 of a widening spiral", 2, "80", "", "0", "200", true, "500", "500.0000", {}},
        {"negative entries by magnitude", 0, "-100", "-1500", "500", "", false, "273.861278752583",
         "273.8613", {}},
        {"R1 no spiral joins", 2, "100", "7", "500", "200", false, "0", "", {"缓和曲线参数A太小，无解。"}},
        {"R2 no spiral joins", 3, "100", "500", "7", "200", true, "0", "", {"缓和曲线参数A太小，无解。"}},
        {"no length, empty clipboard", 0, "0", "0", "500", "9", false, "9", "", {}},
    };
    CCurveCalcDlg dialog;
    dialog.OnInitDialog();
    // Ordered by mode, so outputs[mode] is the box that mode computes.
    QLineEdit* outputs[] = {dialog.ParameterEdit(), dialog.LengthEdit(), dialog.StartRadiusEdit(), dialog.EndRadiusEdit()};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScopedMemoryClipboard clipboard;
        // A known text shows whether a row without a result empties the clipboard or leaves it
        // alone.
        SetClipboardText(QStringLiteral("before"));
        MessageRecorder messages;
        // Set before the check is clicked, because the mode decides whether the pair is enabled.
        dialog.ModeCombo()->setCurrentIndex(row.mode);
        dialog.LengthEdit()->setText(QString::fromUtf8(row.length));
        dialog.StartRadiusEdit()->setText(QString::fromUtf8(row.startRadius));
        dialog.EndRadiusEdit()->setText(QString::fromUtf8(row.endRadius));
        dialog.ParameterEdit()->setText(QString::fromUtf8(row.parameter));
        // A click flips the pair, so it is made only when the state differs. In modes 0 and 1 the
        // disabled check ignores it and keeps the previous row's state, which those modes don't
        // use.
        if (dialog.StartSmallerCheck()->isChecked() != row.startSmaller) dialog.StartSmallerCheck()->click();
        dialog.ComputeButton()->click();
        EXPECT_EQ(outputs[row.mode]->text().toStdString(), row.shown);
        EXPECT_EQ(Clipboard(), row.clipboard);
        EXPECT_EQ(messages.Texts(), row.messages);
    }
    // Entries are shown back by magnitude.
    EXPECT_EQ(dialog.StartRadiusEdit()->text(), QStringLiteral("0"));
    // The length is still 0 from the last row, so the sign is dropped from the entry even when no
    // parameter can be computed.
    dialog.ModeCombo()->setCurrentIndex(0);
    dialog.StartRadiusEdit()->setText(QStringLiteral("-1500"));
    dialog.ComputeButton()->click();
    EXPECT_EQ(dialog.StartRadiusEdit()->text(), QStringLiteral("1500"));
}

// Mode 1 with equal radii computes nothing: the boxes and the clipboard stay, the focused box's
// text is selected.
TEST(CurveCalcDlg, EqualRadiiComputeNoLength) {
    ScopedMemoryClipboard clipboard;
    SetClipboardText(QStringLiteral("before"));
    CCurveCalcDlg dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    dialog.ModeCombo()->setCurrentIndex(1);
    dialog.LengthEdit()->setText(QStringLiteral("12"));
    dialog.StartRadiusEdit()->setText(QStringLiteral("500"));
    dialog.EndRadiusEdit()->setText(QStringLiteral("500"));
    dialog.ParameterEdit()->setText(QStringLiteral("200"));
    dialog.ParameterEdit()->setFocus();
    // Clears any selection that came with the focus, so the one found at the end must come from
    // OnCompute.
    dialog.ParameterEdit()->deselect();
    dialog.OnCompute();
    EXPECT_EQ(Clipboard(), "before");
    EXPECT_EQ(dialog.LengthEdit()->text(), QStringLiteral("12"));
    EXPECT_EQ(dialog.ParameterEdit()->selectedText(), QStringLiteral("200"));
}

// Enter in 计算 computes, in 关闭 closes, in a box moves on. Closing hides the tool and keeps its values.
TEST(CurveCalcDlg, EnterRuleAndClosingOnlyHides) {
    ScopedMemoryClipboard clipboard;
    // QPointer turns null when the dialog is destroyed, which lets the test tell hiding from
    // deletion.
    QPointer<CCurveCalcDlg> dialog = new CCurveCalcDlg;
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    ASSERT_EQ(QApplication::focusWidget(), dialog->LengthEdit());
    dialog->LengthEdit()->setText(QStringLiteral("80"));
    QTest::keyClick(dialog->LengthEdit(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), dialog->StartRadiusEdit());
    EXPECT_EQ(Clipboard(), "<none>") << "Enter in a box computes nothing";
    // The start radius was never typed and counts as a straight, so 80 and 500 give A = 200.
    dialog->EndRadiusEdit()->setText(QStringLiteral("500"));
    dialog->ComputeButton()->setFocus();
    QTest::keyClick(dialog->ComputeButton(), Qt::Key_Return);
    EXPECT_EQ(Clipboard(), "200.0000");
    EXPECT_TRUE(dialog->isVisible());
    dialog->CloseButton()->setFocus();
    QTest::keyClick(dialog->CloseButton(), Qt::Key_Return);
    // Must hold before the pointer is used again; a dialog deleted on close would end the test
    // here.
    ASSERT_FALSE(dialog.isNull());
    EXPECT_FALSE(dialog->isVisible());
    dialog->show();
    EXPECT_EQ(dialog->ParameterEdit()->text(), QStringLiteral("200"));
    EXPECT_EQ(dialog->LengthEdit()->text(), QStringLiteral("80"));
    // Escape takes the same way out as the close button: hidden, not destroyed.
    QTest::keyClick(dialog->LengthEdit(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_FALSE(dialog.isNull());
    // Closing never frees the dialog and it has no parent, so the test deletes it itself.
    delete dialog.data();
}

} // namespace
