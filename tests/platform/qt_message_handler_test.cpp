/*
 * Checks how message flags become the buttons, default button and icon of a Qt message box, and
 * how a button becomes a result code again. It then asks real questions through ShowMessage with
 * the Qt handler installed, once from the UI thread and once from a worker.
 */
#include "platform/ui/qt_message_handler.h"

#include "platform/message_sink.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace ondrava;

TEST(QtMessageHandler, FlagsGiveButtonsAndIcons) {
    // MB_DEFBUTTON2 counts along the buttons shown: of Yes and No the second is No.
    auto look = LookOfMessage(MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
    EXPECT_EQ(look.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(look.defaultButton, QMessageBox::No);
    EXPECT_EQ(look.icon, QMessageBox::Warning);
    look = LookOfMessage(MB_YESNOCANCEL | MB_ICONQUESTION);
    EXPECT_EQ(look.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(look.defaultButton, QMessageBox::Yes);
    EXPECT_EQ(look.icon, QMessageBox::Question);
    look = LookOfMessage(MB_OK | MB_ICONERROR);
    EXPECT_EQ(look.buttons, QMessageBox::Ok);
    EXPECT_EQ(look.icon, QMessageBox::Critical);
    EXPECT_EQ(ResultOfButton(QMessageBox::Yes), IDYES);
    EXPECT_EQ(ResultOfButton(QMessageBox::No), IDNO);
    EXPECT_EQ(ResultOfButton(QMessageBox::NoButton), IDCANCEL);
}

TEST(QtMessageHandler, ShowsOnTheUiThreadAndRefusesWorkers) {
    MessageHandler saved = InstallMessageHandler(nullptr);
    InstallQtMessageHandler();

    QString shownText;
    // ShowMessage returns only when the box is answered, so the click is queued before the call
    // and runs in the box's event loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            ADD_FAILURE() << "no message box is shown";
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
            return;
        }
        shownText = box->text();
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(ShowMessage("覆盖文件?", MB_YESNO), IDNO);
    EXPECT_EQ(shownText, QStringLiteral("覆盖文件?"));

    // A worker's question is not shown, and not confirmed either.
    int fromWorker = -1;
    // The UI thread sits in join and handles no events, so a handler that passed the question over
    // and waited would hang here.
    std::thread worker([&] { fromWorker = ShowMessage("from a worker", MB_YESNO); });
    worker.join();
    EXPECT_EQ(fromWorker, IDNO);

    InstallMessageHandler(saved);
}

} // namespace
