// Start-up time of OndravaPc: from the launch of the process to the main window's first paint, and to
// the end of the steps that follow it (the silent update check and the drawing worker's start). It runs
// the program's own start-up; bench/startup_time.sh launches it several times under Xvfb, passing the
// launch time in ONDRAVA_LAUNCH_NS (nanoseconds of CLOCK_REALTIME, as `date +%s%N` gives them).

#include "app/main_frame.h"
#include "app/ondrava_pc_app.h"
#include "platform/ui/qt_message_handler.h"

#include <QApplication>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

double MillisecondsSince(long long launchNs) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() - launchNs) / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    const char* launch = std::getenv("ONDRAVA_LAUNCH_NS");
    if (launch == nullptr) {
        std::fprintf(stderr, "ONDRAVA_LAUNCH_NS is not set\n");
        return 2;
    }
    const long long launchNs = std::stoll(launch);
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    ondrava::InstallQtMessageHandler();

    COndravaPcApp app;
    if (!app.InitInstance(QApplication::arguments())) return 1;
    double painted = -1.0;
    double ready = -1.0;
    QObject::connect(app.Frame(), &CMainFrame::firstPainted, [&] { painted = MillisecondsSince(launchNs); });
    QObject::connect(&app, &COndravaPcApp::startUpFinished, [&] {
        ready = MillisecondsSince(launchNs);
        QApplication::quit();
    });
    QApplication::exec();
    app.ExitInstance();
    std::printf("first_paint_ms %.1f ready_ms %.1f\n", painted, ready);
    return 0;
}
