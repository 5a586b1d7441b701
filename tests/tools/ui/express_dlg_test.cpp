// The expression calculator dialog: a result or a message with the caret after the character at
// fault, from OK and from Enter in the expression; the dialog stays open for the next one, and the
// expression is cut to 255 characters.

#include "tools/ui/express_dlg.h"

#include "platform/docview/modal_dialog.h"
#include "tests/support/message_recorder.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ondrava;
using namespace ondrava::test;

struct Row {
    const char* name;
    QString text;
    const char* result;  // shown in 1026 (null: a message instead)
    const char* message; // the message shown, verbatim
    int caret;           // in the expression after a message
};

const QString k50Digits(50, QLatin1Char('7'));

const Row kRows[] = {
    {"parentheses first", QStringLiteral("2*(3+4)"), "14.000000", nullptr, 0},
    {"a minus before a group", QStringLiteral("-(2+3)*4"), "-20.000000", nullptr, 0},
    {"six decimals", QStringLiteral("1/3"), "0.333333", nullptr, 0},
    {"left open: at the end", QStringLiteral("(2+3"), nullptr, "括号错误", 4},
    {"a number after )", QStringLiteral("(2+3)4"), nullptr, "括号错误", 5},
    {") without (", QStringLiteral("3)"), nullptr, "没有前括号 ", 2},
    {"division by 0", QStringLiteral("1/(2-2)"), nullptr, "除0错误", 1},
    {"a blank", QStringLiteral("1 + 2"), nullptr, "语法错误", 1},
    {"an operator last", QStringLiteral("2+"), nullptr, "语法错误", 2},
    {"50 digits", k50Digits, nullptr, "数字位数过多 ", 50},
    // "┅" is A9 A9 in GBK, two bytes that each stand for "*": the second is out of place, and the
    // caret goes after the character that holds it, not one byte further.
    {"the error in a two-byte character", QStringLiteral("3┅)"), nullptr, "语法错误", 2},
};

// Types `text` key by key; QTest's own typing knows no characters beyond ASCII.
void Type(QLineEdit* edit, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

void CheckRow(const CExpressDlg& dialog, MessageRecorder& messages, const Row& row) {
    if (row.result != nullptr) {
        EXPECT_TRUE(messages.Texts().empty());
        EXPECT_EQ(dialog.ResultEdit()->text().toStdString(), row.result);
        EXPECT_EQ(dialog.m_strResult.toStdString(), row.result);
    } else {
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{row.message});
        EXPECT_TRUE(dialog.ResultEdit()->text().isEmpty()) << "no earlier result stays beside it";
        EXPECT_TRUE(dialog.m_strResult.isEmpty());
        EXPECT_EQ(dialog.ExpressionEdit()->cursorPosition(), row.caret);
    }
    EXPECT_EQ(dialog.ExpressionEdit()->text(), row.text);
    EXPECT_EQ(dialog.m_strExpression, row.text);
}

TEST(ExpressDlg, OkShowsTheResultOrTheMessageWithTheCaret) {
    CExpressDlg dialog;
    dialog.OnInitDialog();
    EXPECT_TRUE(dialog.ExpressionEdit()->text().isEmpty());
    EXPECT_TRUE(dialog.ResultEdit()->text().isEmpty());
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        MessageRecorder messages;
        dialog.ExpressionEdit()->setText(row.text);
        dialog.ExpressionEdit()->setCursorPosition(0);
        dialog.OkButton()->click();
        CheckRow(dialog, messages, row);
        EXPECT_EQ(dialog.result(), 0) << "the dialog stays open";
    }
}

// Typed as a user types, with Enter in the expression; the focus stays there for the next one.
TEST(ExpressDlg, EnterInTheExpressionComputes) {
    CExpressDlg dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ASSERT_EQ(QApplication::focusWidget(), dialog.ExpressionEdit());
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.name);
        MessageRecorder messages;
        dialog.ExpressionEdit()->clear();
        Type(dialog.ExpressionEdit(), row.text);
        QTest::keyClick(dialog.ExpressionEdit(), Qt::Key_Return);
        CheckRow(dialog, messages, row);
        EXPECT_EQ(QApplication::focusWidget(), dialog.ExpressionEdit());
        EXPECT_TRUE(dialog.isVisible());
    }
}

// A result stands only beside the expression it came from: typing clears it, and so does an
// expression that is refused.
TEST(ExpressDlg, AResultIsClearedWhenItsExpressionChangesOrFails) {
    MessageRecorder messages;
    CExpressDlg dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    Type(dialog.ExpressionEdit(), QStringLiteral("1/3"));
    QTest::keyClick(dialog.ExpressionEdit(), Qt::Key_Return);
    ASSERT_EQ(dialog.ResultEdit()->text(), QStringLiteral("0.333333"));
    // One more key: the result no longer belongs to what is shown.
    QTest::keyClick(dialog.ExpressionEdit(), Qt::Key_Backspace);
    EXPECT_TRUE(dialog.ResultEdit()->text().isEmpty());
    EXPECT_TRUE(dialog.m_strResult.isEmpty());

    QTest::keyClick(dialog.ExpressionEdit(), Qt::Key_3);
    QTest::keyClick(dialog.ExpressionEdit(), Qt::Key_Return);
    ASSERT_EQ(dialog.ResultEdit()->text(), QStringLiteral("0.333333"));
    dialog.ExpressionEdit()->selectAll();
    Type(dialog.ExpressionEdit(), QStringLiteral("2*sin(30)"));
    QTest::keyClick(dialog.ExpressionEdit(), Qt::Key_Return);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"语法错误"});
    EXPECT_TRUE(dialog.ResultEdit()->text().isEmpty());
}

// 301 characters "1+1+...+1" are cut to their first 255, which sum to 128.
TEST(ExpressDlg, TheExpressionIsCutTo255Characters) {
    MessageRecorder messages;
    CExpressDlg dialog;
    dialog.OnInitDialog();
    QString text = QStringLiteral("1");
    while (text.size() < 301) text += QStringLiteral("+1");
    dialog.ExpressionEdit()->setText(text);
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.m_strExpression.size(), 255);
    EXPECT_EQ(dialog.ResultEdit()->text().toStdString(), "128.000000");
    EXPECT_TRUE(messages.Texts().empty());
}

// DoModal starts from the members and runs through the modal-dialog seam.
TEST(ExpressDlg, DoModalRunsThroughTheSeamFromItsMembers) {
    QString seenExpression, seenResult;
    ModalDialogRunner previous = InstallModalDialogRunner([&](QDialog& shown) {
        auto& dialog = dynamic_cast<CExpressDlg&>(shown);
        seenExpression = dialog.ExpressionEdit()->text();
        seenResult = dialog.ResultEdit()->text();
        dialog.reject();
        return dialog.result();
    });
    CExpressDlg dialog;
    dialog.m_strExpression = QStringLiteral("1+2");
    dialog.m_strResult = QStringLiteral("3.000000");
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    InstallModalDialogRunner(std::move(previous));
    EXPECT_EQ(seenExpression, QStringLiteral("1+2"));
    EXPECT_EQ(seenResult, QStringLiteral("3.000000"));
    EXPECT_EQ(dialog.objectName(), QStringLiteral("364"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("计算器"));
}

} // namespace
