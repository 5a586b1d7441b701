// OndravaPc: the road surveyors' and road designers' program.

#include "app/ondrava_pc_app.h"
#include "app/single_instance.h"
#include "platform/broken_pipe.h"
#include "platform/freed_memory.h"
#include "platform/ui/desktop_theme.h"
#include "platform/ui/qt_message_handler.h"

#include <QApplication>
#include <clocale>

int main(int argc, char* argv[]) {
    // Before anything is allocated in earnest and before any thread starts.
    ondrava::KeepFreedMemoryInProcess();
    // A cancelled update check shuts its connection while OpenSSL may still write to it.
    ondrava::KeepBrokenPipesFromEndingTheProgram();
    QApplication application(argc, argv);
    // QApplication adopts the desktop's locale; numbers in files and on screen must keep '.' as their
    // decimal point whatever it is. The number helpers never depend on it, this is the second guard.
    std::setlocale(LC_NUMERIC, "C");
    ondrava::InstallQtMessageHandler();
    ondrava::LoadQtTranslation(application);

    // A project opened while the program runs goes to the running program, which acknowledges it.
    const QString project = ondrava::ProjectArgument(QApplication::arguments());
    if (!project.isEmpty() && ondrava::CSingleInstance::HandOver(project)) return 0;

    COndravaPcApp app;
    if (!app.InitInstance(QApplication::arguments())) {
        app.ExitInstance();
        return 1;
    }
    ondrava::CSingleInstance instance;
    if (instance.Listen()) ondrava::ServeLaterStarts(instance, app.Frame(), app.Manager());
    const int result = QApplication::exec();
    const int exitCode = app.ExitInstance();
    return result != 0 ? result : exitCode;
}
