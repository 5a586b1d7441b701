// Enter as Tab in a dialog of three edits and a default button, the first two watched.

#include "platform/ui/enter_as_tab.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using ondrava::CEnterAsTab;

// Shows the dialog and waits until it is active before a test sends keys. The edits and the button
// are children of the dialog, which deletes them, so the raw pointers are valid as long as the
// Form is.
struct Form {
    Form() {
        auto* layout = new QVBoxLayout(&dialog);
        for (QLineEdit*& edit : edits) {
            // Qt's tab order follows the order of creation: edits 0, 1, 2, then the button made
            // below.
            edit = new QLineEdit(&dialog);
            layout->addWidget(edit);
        }
        ok = new QPushButton("OK", &dialog);
        ok->setDefault(true);
        layout->addWidget(ok);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        // Edit 2 stays unwatched, for the last test; the null entry makes each Form also run
        // Install over an empty pointer.
        CEnterAsTab::Install(&dialog, {edits[0], edits[1], nullptr});
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
    QDialog dialog;
    QLineEdit* edits[3] = {};
    QPushButton* ok = nullptr;
};

TEST(EnterAsTab, EnterInAWatchedWidgetMovesTheFocusAsTabWould) {
    const struct {
        const char* name;
        int from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int to; // -1: the OK button
    } cases[] = {
        {"Return", 0, Qt::Key_Return, Qt::NoModifier, 1},
        {"Enter of the keypad", 1, Qt::Key_Enter, Qt::KeypadModifier, 2},
        {"Shift+Return moves back", 1, Qt::Key_Return, Qt::ShiftModifier, 0},
        {"Tab itself is left alone", 0, Qt::Key_Tab, Qt::NoModifier, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new form, so the focus or a closed dialog from one row cannot affect
        // the next.
        Form form;
        QSignalSpy returns(form.edits[c.from], &QLineEdit::returnPressed);
        form.edits[c.from]->setFocus();
        QTest::keyClick(form.edits[c.from], c.key, c.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), c.to < 0 ? static_cast<QWidget*>(form.ok) : form.edits[c.to]);
        // No returnPressed and a dialog still open show that the key reached neither the edit nor
        // the default button.
        EXPECT_EQ(returns.count(), 0);
        EXPECT_TRUE(form.dialog.isVisible());
    }
}

TEST(EnterAsTab, AWidgetNotWatchedKeepsItsEnter) {
    Form form;
    QSignalSpy returns(form.edits[2], &QLineEdit::returnPressed);
    form.edits[2]->setFocus();
    QTest::keyClick(form.edits[2], Qt::Key_Return);
    EXPECT_EQ(returns.count(), 1);
    // The dialog's default button took it.
    EXPECT_EQ(form.dialog.result(), QDialog::Accepted);
}

} // namespace
