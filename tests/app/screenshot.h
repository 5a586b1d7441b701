#pragma once
// The window as the X server shows it, saved as <name> in the build tree's screenshot folder; a null
// image when it could not be saved.

#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace ondrava::test {

inline QImage SaveScreenshot(QWidget* window, const QString& name) {
    // A waiting event loop, unlike QTest::qWait, falls idle: the commands' enabled states are brought
    // up to date as they are in the running program, and the server catches up with the last paint.
    QEventLoop loop;
    QTimer::singleShot(200, &loop, &QEventLoop::quit);
    loop.exec();
    const QImage image = window->screen()->grabWindow(window->winId()).toImage();
    QDir().mkpath(QStringLiteral(ONDRAVA_SCREENSHOT_DIR));
    // A picture that could not be kept counts as none: the caller's checks then fail.
    if (!image.save(QStringLiteral(ONDRAVA_SCREENSHOT_DIR "/") + name)) return QImage();
    return image;
}

} // namespace ondrava::test
