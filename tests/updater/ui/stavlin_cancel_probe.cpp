// Linked with Stavlin's own main into a program of its own: a finger on the updater's Cancel button.
// As soon as the dialog shows the first block of its download, Cancel is pressed, as a user would.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

void PressCancelOnceTheDownloadRuns() {
    // Started from the event loop: the application is whole by then.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            auto* timer = new QTimer(QCoreApplication::instance());
            QObject::connect(timer, &QTimer::timeout, [timer] {
                for (QWidget* window : QApplication::topLevelWidgets()) {
                    if (window->objectName() != QLatin1String("CStavlinDlg") || !window->isVisible())
                        continue;
                    auto* bytes = window->findChild<QLabel*>(QStringLiteral("1003"));
                    auto* cancel = window->findChild<QPushButton*>(QStringLiteral("2"));
                    if (bytes == nullptr || cancel == nullptr ||
                        !bytes->text().startsWith(QLatin1String("20480/")))
                        continue;
                    timer->stop();
                    cancel->click();
                }
            });
            timer->start(20);
        },
        Qt::QueuedConnection);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(PressCancelOnceTheDownloadRuns)
