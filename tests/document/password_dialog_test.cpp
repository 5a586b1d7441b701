// The project password dialog and the password command.

#include "document/document_commands.h"
#include "document/ondrava_pc_doc.h"
#include "document/password_dialog.h"
#include "tests/document/document_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using namespace ondrava;
using namespace ondrava::test;

// The dialog is tested by itself first, in its two modes and with its length limit, and then
// through the document's command. Tests set runDialog to a function that plays the user, since a
// dialog opened by the document would otherwise wait for input.
class PasswordTest : public DocumentTestBase {};

// Five characters of two GBK bytes each, which fills the limit of ten bytes exactly.
const QString kFiveHan = QStringLiteral("道路设计文");

// Types text key by key, as a keyboard or an input method delivers it (QTest's own typing knows
// ASCII keys only).
void Type(QLineEdit* edit, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the basic plane takes two QChars. Both go into one key event,
        // because half of a pair is not a character; the check on i + 1 keeps the look-ahead
        // inside the text.
        const qsizetype length = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text.mid(i, length), Qt::NoModifier);
        // Skips the second half of a pair; for a single unit it adds 0.
        i += length - 1;
    }
}

TEST_F(PasswordTest, NewPasswordModeWantsTheSameTextTwice) {
    CPasswordDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), "设计文件密码");
    EXPECT_FALSE(dialog.IsCheckMode());
    EXPECT_FALSE(dialog.RepeatEdit()->isHidden());
    EXPECT_EQ(dialog.CancelButton()->text(), "取消");
    EXPECT_EQ(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("1010"), dialog.RepeatEdit());

    Type(dialog.PasswordEdit(), "abc");
    // The two entries differ only in the case of one letter, so the comparison must be
    // case-sensitive.
    Type(dialog.RepeatEdit(), "abC");
    dialog.OkButton()->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"两次输入的密码不一致，请重新输入。"});
    // The rejected text is left selected, so the next key typed replaces it.
    EXPECT_EQ(dialog.PasswordEdit()->selectedText(), "abc");

    // setText replaces the whole content, whereas Type would add to the "abC" already there.
    dialog.RepeatEdit()->setText("abc");
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Password(), "abc");
}

TEST_F(PasswordTest, CheckModeComparesWithTheStoredTextWithoutItsBrackets) {
    CPasswordDialog dialog;
    // Giving the dialog a stored password is what switches it to check mode: the second edit and
    // its label disappear, and Cancel becomes the read-only button.
    dialog.SetStoredPassword("(abc)");
    EXPECT_TRUE(dialog.IsCheckMode());
    EXPECT_TRUE(dialog.RepeatEdit()->isHidden());
    EXPECT_TRUE(dialog.findChild<QLabel*>("1011")->isHidden());
    EXPECT_EQ(dialog.CancelButton()->text(), "只读");
    Type(dialog.PasswordEdit(), "ABC");
    dialog.OkButton()->click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"密码不对，请重新输入。"});
    dialog.PasswordEdit()->setText("abc");
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(PasswordTest, OnlyTenBytesOfGbkCharactersCanBeTyped) {
    // The limit counts GBK bytes, not characters. After nine letters a two-byte character would
    // make eleven, so it is refused whole rather than cut in half. Characters that GBK lacks are
    // dropped, and typing goes on after them.
    const struct {
        const char* label;
        QString typed;
        QString kept;
    } cases[] = {
        {"six Chinese characters", kFiveHan + QStringLiteral("件"), kFiveHan},
        {"eleven letters", "abcdefghijk", "abcdefghij"},
        {"a Chinese character after nine letters", QStringLiteral("abcdefghi道"), "abcdefghi"},
        {"characters GBK does not have", QStringLiteral("aกb😀c"), "abc"},
    };
    for (const auto& c : cases) {
        CPasswordDialog dialog;
        Type(dialog.PasswordEdit(), c.typed);
        EXPECT_EQ(dialog.PasswordEdit()->text(), c.kept) << c.label;
    }
    CPasswordDialog dialog;
    Type(dialog.PasswordEdit(), kFiveHan);
    // Password() returns the encoded bytes, so five characters give a size of 10.
    EXPECT_EQ(dialog.Password().size(), 10u);
}

// Types `password` into both edits and presses OK; an empty password presses OK on empty edits.
std::function<int(QDialog&)> SetPassword(const QString& password) {
    // Captured by value: the parameter is a reference that may no longer be valid when the runner
    // is called.
    return [password](QDialog& dialog) {
        auto& p = dynamic_cast<CPasswordDialog&>(dialog);
        Type(p.PasswordEdit(), password);
        Type(p.RepeatEdit(), password);
        p.OkButton()->click();
        return dialog.result();
    };
}

TEST_F(PasswordTest, TheCommandStoresThePasswordInBracketsAndMarksTheProject) {
    COndravaPcDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    const struct {
        QString typed;
        std::string stored;
    } cases[] = {{"pw", "(pw)"}, {"", "()"}, {"0123456789", "(0123456789)"}};
    for (const auto& c : cases) {
        // Cleared on each pass, so the flag seen afterwards was set by this command.
        doc.SetModifiedFlag(false);
        runDialog = SetPassword(c.typed);
        ASSERT_TRUE(doc.OnCmdMsg(kIdProjectPassword));
        EXPECT_EQ(std::string(doc.m_project.Password()), c.stored);
        // The longest stored text is ten bytes and two brackets, twelve in all; the byte at
        // kPasswordBytes must stay zero to end it.
        EXPECT_EQ(doc.m_project.Password()[CRouteProject::kPasswordBytes], '\0');
        EXPECT_TRUE(doc.IsModified());
    }
    // Cancelled: nothing changes.
    doc.SetModifiedFlag(false);
    runDialog = nullptr;
    doc.OnProjectPassword();
    EXPECT_EQ(std::string(doc.m_project.Password()), "(0123456789)");
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(PasswordTest, FiveChineseCharactersOpenTheProjectAgainEditable) {
    const std::filesystem::path path = folder.Path() / "han.rod";
    {
        COndravaPcDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        runDialog = SetPassword(kFiveHan);
        doc.OnProjectPassword();
        ASSERT_TRUE(doc.OnSaveDocument(Q(path)));
    }
    runDialog = [](QDialog& dialog) {
        auto& p = dynamic_cast<CPasswordDialog&>(dialog);
        Type(p.PasswordEdit(), kFiveHan);
        p.OkButton()->click();
        // If the password is refused, the dialog is closed with its other button, so the failure
        // shows up as a read-only document.
        if (dialog.result() != QDialog::Accepted) p.CancelButton()->click();
        return dialog.result();
    };
    COndravaPcDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(Q(path)));
    // One dialog set the password and the other asked for it on opening.
    EXPECT_EQ(dialogsRun, 2);
    EXPECT_EQ(doc.m_bEditable, 1);
    EXPECT_TRUE(messages.Texts().empty());
}

} // namespace
