#pragma once
// What the benchmarks of the widgets share: the application on the offscreen platform (unless the
// caller chose another), settings in the test store, a widget shown at the size of a usual window,
// and a set-up made on first use and deleted before the process ends (so that the widgets go before
// the application and its font caches are released).

#include <QApplication>
#include <QStandardPaths>
#include <QWidget>

#include <cstdlib>

namespace ondrava::bench {

// The application the widgets need; null when one exists already (it is not ours to delete).
inline QApplication* StartOffscreenApplication() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Documents write their settings: into the test store, never the user's.
    QStandardPaths::setTestModeEnabled(true);
    static int argc = 1;
    static char name[] = "ondrava_bench";
    static char* argv[] = {name, nullptr};
    return QApplication::instance() == nullptr ? new QApplication(argc, argv) : nullptr;
}

// Shown at 1280 x 800 and painted once.
inline void ShowOffscreen(QWidget& widget) {
    widget.resize(1280, 800);
    widget.show();
    QApplication::processEvents();
}

// The set-up of type `T`, made on first use; its destructor runs at exit.
template <typename T> T& SetUpOnce() {
    static T* setup = nullptr;
    if (setup == nullptr) {
        setup = new T;
        std::atexit([] { delete setup; });
    }
    return *setup;
}

} // namespace ondrava::bench
