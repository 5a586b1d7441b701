// Enter as Tab in a dialog of three edits and a default button, the first two watched; and Enter on
// the action controls, which runs their action.

#include "platform/ui/enter_as_tab.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using ondrava::CEnterAsTab;

struct Form {
    Form() {
        auto* layout = new QVBoxLayout(&dialog);
        for (QLineEdit*& edit : edits) {
            edit = new QLineEdit(&dialog);
            layout->addWidget(edit);
        }
        ok = new QPushButton("OK", &dialog);
        ok->setDefault(true);
        layout->addWidget(ok);
        QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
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
        Form form;
        QSignalSpy returns(form.edits[c.from], &QLineEdit::returnPressed);
        form.edits[c.from]->setFocus();
        QTest::keyClick(form.edits[c.from], c.key, c.modifiers);
        EXPECT_EQ(QApplication::focusWidget(), c.to < 0 ? static_cast<QWidget*>(form.ok) : form.edits[c.to]);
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

// The third edit ends the input step and computes with a button of its own; the check box acts on
// itself; the second edit runs a plain action. Enter there runs the action and nothing else: the
// focus stays, the default button is not pressed and the edit sees no Return.
TEST(EnterAsTab, EnterOnAnActionControlRunsItsAction) {
    Form form;
    auto* compute = new QPushButton("compute", &form.dialog);
    compute->setAutoDefault(false);
    auto* box = new QCheckBox("box", &form.dialog);
    form.dialog.layout()->addWidget(compute);
    form.dialog.layout()->addWidget(box);
    compute->show();
    box->show();
    int actions = 0;
    auto* filter = new CEnterAsTab(&form.dialog);
    filter->WatchAction(form.edits[1], [&actions] { ++actions; });
    filter->WatchAction(form.edits[2], compute);
    filter->WatchAction(box, box);
    QSignalSpy computed(compute, &QPushButton::clicked);
    QSignalSpy accepted(&form.dialog, &QDialog::accepted);

    const struct {
        const char* name;
        QWidget* control;
        Qt::Key key;
    } cases[] = {
        {"Return in the edit clicks its button", form.edits[2], Qt::Key_Return},
        {"Enter of the keypad too", form.edits[2], Qt::Key_Enter},
        {"Return on the box toggles it", box, Qt::Key_Return},
        {"Return runs the plain action", form.edits[1], Qt::Key_Return},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int computedBefore = computed.count();
        const bool checkedBefore = box->isChecked();
        const int actionsBefore = actions;
        QSignalSpy returns(form.edits[2], &QLineEdit::returnPressed);
        c.control->setFocus();
        QTest::keyClick(c.control, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(computed.count() - computedBefore, c.control == form.edits[2] ? 1 : 0);
        EXPECT_EQ(box->isChecked() != checkedBefore, c.control == box);
        EXPECT_EQ(actions - actionsBefore, c.control == form.edits[1] ? 1 : 0);
        EXPECT_EQ(QApplication::focusWidget(), c.control);
        EXPECT_EQ(returns.count(), 0);
    }
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_TRUE(form.dialog.isVisible());

    // Watched again as an edit that moves on, it moves on and computes nothing.
    filter->Watch(form.edits[2]);
    form.edits[2]->setFocus();
    QTest::keyClick(form.edits[2], Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.ok);
    EXPECT_EQ(computed.count(), 2);
}

} // namespace
