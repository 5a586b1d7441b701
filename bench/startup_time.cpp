// Start-up time of OndravaPc: from the launch of the process to the main window's first paint, and to
// the end of the steps that follow it (the silent update check and the drawing worker's start). It runs
// the program's own start-up; bench/startup_time.sh launches it several times under Xvfb, and the
// first-paint benchmark (bench/first_paint_bench.cpp) against its baseline, passing the launch time in
// ONDRAVA_LAUNCH_NS (nanoseconds of CLOCK_REALTIME, as `date +%s%N` gives them).
//
// With --bare it shows a bare Qt main window instead, maximised as the program's is: the baseline of
// the first paint (its "ready" is the same moment).

#include "app/main_frame.h"
#include "app/ondrava_pc_app.h"
#include "platform/ui/qt_message_handler.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMetaObject>
#include <QScreen>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace {

double MillisecondsSince(long long launchNs) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() - launchNs) / 1e6;
}

// Calls `painted` once, after the first paint of any widget of `window` has been handled, as the
// program's main frame reports its own.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget* window, std::function<void()> painted) : window_(window), painted_(std::move(painted)) {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen_ && event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == window_) {
            seen_ = true;
            qApp->removeEventFilter(this);
            QMetaObject::invokeMethod(this, painted_, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWidget* window_;
    std::function<void()> painted_;
    bool seen_ = false;
};

int BareWindow(long long launchNs) {
    QMainWindow window;
    double painted = -1.0;
    FirstPaintWatch watch(&window, [&] {
        painted = MillisecondsSince(launchNs);
        QApplication::quit();
    });
    if (const QScreen* screen = window.screen()) window.setGeometry(screen->availableGeometry());
    window.showMaximized();
    QApplication::exec();
    std::printf("first_paint_ms %.1f ready_ms %.1f\n", painted, painted);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    const char* launch = std::getenv("ONDRAVA_LAUNCH_NS");
    if (launch == nullptr) {
        std::fprintf(stderr, "ONDRAVA_LAUNCH_NS is not set\n");
        return 2;
    }
    const long long launchNs = std::stoll(launch);
    const bool bare = argc > 1 && std::strcmp(argv[1], "--bare") == 0;
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (bare) return BareWindow(launchNs);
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
