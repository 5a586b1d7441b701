#include "platform/ui/qt_message_handler.h"

#include "platform/message_sink.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QThread>

namespace ondrava {

MessageBoxLook LookOfMessage(unsigned type) {
    MessageBoxLook look{QMessageBox::Ok, QMessageBox::Ok, QMessageBox::NoIcon};
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        look.buttons = QMessageBox::Ok | QMessageBox::Cancel;
        look.defaultButton = (type & MB_DEFMASK) == MB_DEFBUTTON2 ? QMessageBox::Cancel : QMessageBox::Ok;
        break;
    case MB_YESNO:
        look.buttons = QMessageBox::Yes | QMessageBox::No;
        look.defaultButton = (type & MB_DEFMASK) == MB_DEFBUTTON2 ? QMessageBox::No : QMessageBox::Yes;
        break;
    case MB_YESNOCANCEL:
        look.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        look.defaultButton = (type & MB_DEFMASK) == MB_DEFBUTTON2 ? QMessageBox::No : QMessageBox::Yes;
        break;
    default:
        break;
    }
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        look.icon = QMessageBox::Critical;
        break;
    case MB_ICONQUESTION:
        look.icon = QMessageBox::Question;
        break;
    case MB_ICONEXCLAMATION:
        look.icon = QMessageBox::Warning;
        break;
    case MB_ICONINFORMATION:
        look.icon = QMessageBox::Information;
        break;
    default:
        break;
    }
    return look;
}

int ResultOfButton(QMessageBox::StandardButton button) {
    switch (button) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        return IDCANCEL; // Cancel, and a box closed with Escape or its window button
    }
}

int WidthForWholeTitle(const QString& title, const QFont& font) {
    // Title bars commonly draw the caption in a bold face, beside three buttons and an icon.
    QFont bold = font;
    bold.setBold(true);
    constexpr int kTitleBarButtons = 3 * 32;
    constexpr int kIconAndMargins = 24 + 2 * 16;
    return QFontMetrics(bold).horizontalAdvance(title) + kTitleBarButtons + kIconAndMargins;
}

void KeepTitleWhole(QMessageBox& box) {
    // A window manager gives the caption only the frame's width: a box as narrow as a short message
    // showed "On...Pc". A spacer across the box's grid keeps it as wide as the whole caption needs.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) return;
    const int width = WidthForWholeTitle(box.windowTitle(), box.font());
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

void InstallQtMessageHandler() {
    InstallMessageHandler([](const MessageRequest& request) -> int {
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr || QThread::currentThread() != app->thread()) {
            qWarning("message refused off the user-interface thread: %s", request.text.c_str());
            return CautiousAnswer(request.type);
        }
        MessageBoxLook look = LookOfMessage(request.type);
        QMessageBox box(look.icon, QApplication::applicationDisplayName(),
                        QString::fromStdString(request.text), look.buttons, QApplication::activeWindow());
        box.setDefaultButton(look.defaultButton);
        KeepTitleWhole(box);
        box.exec();
        auto pressed = box.standardButton(box.clickedButton());
        // A box with only OK answers OK however it was closed.
        if ((request.type & MB_TYPEMASK) == MB_OK) return IDOK;
        return ResultOfButton(pressed);
    });
}

} // namespace ondrava
