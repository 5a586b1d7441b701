// The other program of the single-instance tests: "listen" stands for a first program (prints
// "LISTENING", then each path handed over, percent-encoded, one a line); "handover <path>" for a later
// start (exit code 0 when the first program took the path, 1 when it opens the project itself).

#include "app/single_instance.h"

#include <QCoreApplication>
#include <QUrl>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const QString mode = arguments.value(1);
    if (mode == QStringLiteral("handover")) return ondrava::CSingleInstance::HandOver(arguments.value(2)) ? 0 : 1;
    if (mode != QStringLiteral("listen")) return 2;
    ondrava::CSingleInstance instance;
    if (!instance.Listen()) return 3;
    QObject::connect(&instance, &ondrava::CSingleInstance::openRequested, [](const QString& path) {
        std::printf("%s\n", QUrl::toPercentEncoding(path, "/").constData());
        std::fflush(stdout);
    });
    std::printf("LISTENING\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
