/*
 * Checks how message flags turn into the look of a Qt message box and its button into a result
 * code, then sends questions through the installed handler. The first test only calls the mapping
 * functions; the second answers a real box from a timer and then asks from a worker thread. The
 * handler and the application name are shared by the whole process, so that test saves both and
 * puts them back.
 */
#include "platform/ui/qt_message_handler.h"

#include "platform/message_sink.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace ondrava;

TEST(QtMessageHandler, FlagsGiveButtonsAndIcons) {
    // MB_DEFBUTTON2 makes the second button, No, the default; the next case has no such flag and
    // gets Yes.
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

    // A short question in a box wide enough for the program's whole title.
    const QString savedName = QApplication::applicationName();
    QApplication::setApplicationName(QStringLiteral("OndravaPc"));
    QString shownText, shownTitle;
    int shownWidth = 0, neededWidth = 0;
    // The timer must be set before ShowMessage, which blocks: it fires in the event loop that the
    // modal box runs.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            ADD_FAILURE() << "no message box is shown";
            // Closes whatever else is modal, so that its loop ends and the test does not hang.
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
            return;
        }
        shownText = box->text();
        shownTitle = box->windowTitle();
        shownWidth = box->width();
        neededWidth = WidthForWholeTitle(shownTitle, box->font());
        // The click ends the box, so its texts and widths are read before it.
        box->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(ShowMessage("覆盖文件?", MB_YESNO), IDNO);
    QApplication::setApplicationName(savedName);
    EXPECT_EQ(shownText, QStringLiteral("覆盖文件?"));
    EXPECT_EQ(shownTitle, QStringLiteral("OndravaPc"));
    EXPECT_GT(neededWidth, QFontMetrics(QApplication::font()).horizontalAdvance(shownTitle));
    EXPECT_GE(shownWidth, neededWidth);

    // A worker's question is not shown, and not confirmed either.
    int fromWorker = -1;
    // The result starts at -1, which is no button's code, and is read only after the join.
    std::thread worker([&] { fromWorker = ShowMessage("from a worker", MB_YESNO); });
    worker.join();
    EXPECT_EQ(fromWorker, IDNO);

    InstallMessageHandler(saved);
}

} // namespace
