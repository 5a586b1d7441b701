/*
 * Holds the window in a QPointer, which Qt clears when the widget is destroyed, so MainWindow then
 * returns null.
 */
#include "platform/docview/main_window.h"

#include <QPointer>
#include <QWidget>

namespace ondrava {
namespace {

QPointer<QWidget>& Current() {
    static QPointer<QWidget> window;
    return window;
}

} // namespace

void SetMainWindow(QWidget* window) {
    Current() = window;
}

QWidget* MainWindow() {
    return Current().data();
}

} // namespace ondrava
