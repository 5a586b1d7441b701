// OndravaPc: the road surveyors' and road designers' program.

#include "platform/ui/qt_message_handler.h"
#include "platform/ui_thread.h"

#include <QApplication>
#include <QMainWindow>
#include <clocale>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Engines show messages only on this thread; a worker's message is never shown from there.
    ondrava::SetUiThread();
    // QApplication adopts the desktop's locale; numbers in files and on screen must keep '.' as their
    // decimal point whatever it is. The number helpers never depend on it, this is the second guard.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setOrganizationName("Ondrava");
    QApplication::setApplicationName("OndravaPc");
    QApplication::setApplicationDisplayName("OndravaPc");
    ondrava::InstallQtMessageHandler();

    QMainWindow mainWindow;
    mainWindow.setWindowTitle(QStringLiteral("OndravaPc"));
    mainWindow.resize(1280, 800);
    mainWindow.showMaximized();
    return app.exec();
}
