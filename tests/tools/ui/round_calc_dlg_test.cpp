// The switchback dialog: the result boxes and clipboard rows from the boxes, the checks that
// recompute once computed, 确定 only after a computation (putting the rows back on the clipboard),
// the zero-radius refusal, n held to 1..10, the Enter rule and DoModal through the seam.

#include "tools/ui/round_calc_dlg.h"

#include "platform/docview/modal_dialog.h"
#include "platform/text_utilities.h"
#include "platform/ui/clipboard.h"
#include "tests/support/memory_clipboard.h"
#include "tests/support/message_recorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

using Dlg = CRoundCalcDlg;

// The rows for the quarter turn of FillQuarterTurn: tab-separated fields, each row closed by CR
// LF. The first new JD takes the name itself and the second gets "_1" appended; the numbers are
// padded to eight places as in the boxes.
const char kRows[] = "JD5\t  0.0000\t250.0000\t\t 50.0000\t  0.0000\r\nJD5_1\t250.0000\t  0.0000\t \t-1\t \r\n";

std::string Clipboard() {
    return GetClipboardText().value_or(QStringLiteral("<none>")).toStdString();
}

std::string Box(const Dlg& dialog, int id) {
    return dialog.Edit(id)->text().toStdString();
}

double Number(const Dlg& dialog, int id) {
    return dialog.Edit(id)->text().toDouble();
}

// "JD5" at (0, 0) between (0, 100) and (100, 0), R 50, n 3, as a user types them.
void FillQuarterTurn(Dlg& dialog) {
    // Set before OnInitDialog, which carries the member over into the name box. The coordinates
    // not typed below stay 0, and n keeps its initial 3.
    dialog.m_strJdName = QStringLiteral("JD5");
    dialog.OnInitDialog();
    dialog.Edit(Dlg::kStartYEditId)->setText(QStringLiteral("100"));
    dialog.Edit(Dlg::kEndXEditId)->setText(QStringLiteral("100"));
    dialog.Edit(Dlg::kRadiusEditId)->setText(QStringLiteral("50"));
}

TEST(RoundCalcDlg, ComputesTheNewJdsAndRecomputesOnTheChecks) {
    ScopedMemoryClipboard clipboard;
    MessageRecorder messages;
    Dlg dialog;
    FillQuarterTurn(dialog);
    EXPECT_EQ(dialog.MultipleBox()->value(), 3);
    EXPECT_FALSE(dialog.ConfirmButton()->isEnabled());
    // Clicked twice, so the check is off again for the first computation.
    dialog.JdAfterStartCheck()->click();
    EXPECT_EQ(Box(dialog, Dlg::kDeflectionEditId), "") << "a check before a computation computes nothing";
    dialog.JdAfterStartCheck()->click();

    dialog.ComputeButton()->click();
    // Start to JD to end is a right turn of 90°. The switchback goes round the other way, hence
    // 360° - 90° = 270° to the left.
    EXPECT_EQ(Box(dialog, Dlg::kDeflectionEditId), "左270°00′00.0″");
    EXPECT_NEAR(Number(dialog, Dlg::kFirstJdXEditId), 0, 1e-9);
    // n·R = 3·50 = 150 beyond the start, which is 100 from the JD: 100 + 150 = 250. The second new
    // JD mirrors this beyond the end.
    EXPECT_NEAR(Number(dialog, Dlg::kFirstJdYEditId), 250, 1e-9);
    EXPECT_NEAR(Number(dialog, Dlg::kSecondJdXEditId), 250, 1e-9);
    EXPECT_NEAR(Number(dialog, Dlg::kSecondJdYEditId), 0, 1e-9);
    EXPECT_EQ(Clipboard(), kRows);
    EXPECT_TRUE(dialog.ConfirmButton()->isEnabled());

    // The JD beyond the start: the first new JD goes n·R past the JD along start -> JD, at once.
    dialog.JdAfterStartCheck()->click();
    EXPECT_NEAR(Number(dialog, Dlg::kFirstJdXEditId), 0, 1e-9);
    EXPECT_NEAR(Number(dialog, Dlg::kFirstJdYEditId), -150, 1e-9);
    EXPECT_EQ(Box(dialog, Dlg::kDeflectionEditId), "右270°00′00.0″");
    // The first check is still on, so both new JDs now lie past the old one: the second is at -150
    // along end -> JD, and the side of the turn flips back to left.
    dialog.JdBeforeEndCheck()->click();
    EXPECT_NEAR(Number(dialog, Dlg::kSecondJdXEditId), -150, 1e-9);
    EXPECT_EQ(Box(dialog, Dlg::kDeflectionEditId), "左270°00′00.0″");
    EXPECT_TRUE(messages.Texts().empty());
}

TEST(RoundCalcDlg, ZeroRadiusIsRefusedWithItsMessage) {
    ScopedMemoryClipboard clipboard;
    MessageRecorder messages;
    Dlg dialog;
    // Shown and activated because the refusal is also checked by where it puts the focus.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    FillQuarterTurn(dialog);
    // Not exactly zero: a radius this small is refused as zero too.
    dialog.Edit(Dlg::kRadiusEditId)->setText(QStringLiteral("0.0009"));
    dialog.ComputeButton()->click();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"圆1的半径为0"});
    EXPECT_EQ(QApplication::focusWidget(), dialog.Edit(Dlg::kRadiusEditId));
    EXPECT_EQ(dialog.Edit(Dlg::kRadiusEditId)->selectedText(), QStringLiteral("0.0009"));
    // The refusal comes before anything is copied, and 确定 stays disabled.
    EXPECT_EQ(Clipboard(), "<none>");
    EXPECT_FALSE(dialog.ConfirmButton()->isEnabled());
    // Numbers out of range give nothing either, and take back an earlier result.
    dialog.Edit(Dlg::kRadiusEditId)->setText(QStringLiteral("50"));
    dialog.ComputeButton()->click();
    EXPECT_TRUE(dialog.ConfirmButton()->isEnabled());
    // The radius itself still fits a double, but n·R = 3e308 exceeds the largest one, about
    // 1.8e308, and overflows to infinity.
    dialog.Edit(Dlg::kRadiusEditId)->setText(QStringLiteral("1e308"));
    dialog.ComputeButton()->click();
    EXPECT_FALSE(dialog.ConfirmButton()->isEnabled());
    EXPECT_NEAR(Number(dialog, Dlg::kFirstJdYEditId), 250, 1e-9) << "the last result stays shown";
}

TEST(RoundCalcDlg, MultipleStaysWithinOneToTen) {
    Dlg dialog;
    dialog.OnInitDialog();
    QSpinBox* n = dialog.MultipleBox();
    n->stepUp();
    EXPECT_EQ(n->value(), 4) << "the up arrow raises n";
    n->setValue(10);
    n->stepUp();
    EXPECT_EQ(n->value(), 10);
    n->setValue(1);
    n->stepDown();
    EXPECT_EQ(n->value(), 1);
    // Beyond the range the spin box takes the nearest limit instead of ignoring the value.
    n->setValue(42);
    EXPECT_EQ(n->value(), 10);
}

// 确定 does nothing before a computation; after one it ends with IDOK and puts the rows back on
// the clipboard, over whatever was copied meanwhile. Enter in the radius box computes.
TEST(RoundCalcDlg, ConfirmEndsOnlyAfterAComputationWithTheRowsOnTheClipboard) {
    ScopedMemoryClipboard clipboard;
    std::vector<int> seen;
    // The runner takes the place of the modal event loop: it plays the user on the dialog that
    // DoModal hands over, and what it returns is what DoModal gives back. The earlier runner is
    // kept so that it can be reinstalled for the tests that follow.
    ModalDialogRunner previous = InstallModalDialogRunner([&](QDialog& shown) {
        auto& dialog = dynamic_cast<Dlg&>(shown);
        EXPECT_EQ(dialog.Edit(Dlg::kJdNameEditId)->text(), QStringLiteral("JD5"));
        EXPECT_TRUE(dialog.Edit(Dlg::kJdNameEditId)->isReadOnly());
        dialog.Edit(Dlg::kStartYEditId)->setText(QStringLiteral("100"));
        dialog.Edit(Dlg::kEndXEditId)->setText(QStringLiteral("100"));
        dialog.Edit(Dlg::kRadiusEditId)->setText(QStringLiteral("50"));
        // Called directly because the button is still disabled and would swallow a click. The
        // recorded result, 0, shows that the dialog has not ended.
        dialog.OnConfirm();
        seen.push_back(dialog.result());
        QTest::keyClick(dialog.Edit(Dlg::kRadiusEditId), Qt::Key_Return);
        EXPECT_EQ(Clipboard(), kRows);
        // Overwrites the rows, so finding them again at the end proves that 确定 copies them a
        // second time.
        SetClipboardText(QStringLiteral("copied from a box"));
        dialog.ConfirmButton()->click();
        return dialog.result();
    });
    Dlg dialog;
    dialog.m_strJdName = QStringLiteral("JD5");
    EXPECT_EQ(dialog.DoModal(), IDOK);
    InstallModalDialogRunner(std::move(previous));
    // One entry means that the runner ran once; its 0 is the result after the early 确定.
    EXPECT_EQ(seen, std::vector<int>{0});
    EXPECT_EQ(Clipboard(), kRows);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("回头曲线分解计算"));
}

TEST(RoundCalcDlg, EnterInCancelCancelsAndElsewhereMovesOn) {
    ScopedMemoryClipboard clipboard;
    Dlg dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    FillQuarterTurn(dialog);
    dialog.Edit(Dlg::kStartXEditId)->setFocus();
    QTest::keyClick(dialog.Edit(Dlg::kStartXEditId), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), dialog.Edit(Dlg::kStartYEditId));
    // Moving from box to box has computed nothing, so there are no rows yet.
    EXPECT_EQ(Clipboard(), "<none>");
    dialog.ComputeButton()->setFocus();
    // On a button Enter acts as a press: here it computes and leaves the dialog open, on the
    // cancel button below it closes it.
    QTest::keyClick(dialog.ComputeButton(), Qt::Key_Return);
    EXPECT_EQ(Clipboard(), kRows);
    EXPECT_TRUE(dialog.isVisible());
    dialog.CancelButton()->setFocus();
    QTest::keyClick(dialog.CancelButton(), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace
