#include "app/single_instance.h"

#include "app/main_frame.h"
#include "platform/docview/single_doc_manager.h"
#include "platform/program_folders.h"

#include <QApplication>
#include <QTimer>
#include <QUrl>

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QVariant>

#include <functional>
#include <memory>

#include <unistd.h>

namespace ondrava {

namespace {

// The later start sends the path as one line of percent-encoded UTF-8 (so that no character of a
// path, a line end or a blank at its ends, is lost); the first program answers that it will open
// it, and opens it only when the later start confirms that it has ended its own opening: a later
// start whose wait ran out opens the project itself, and the first program must not open it again.
constexpr char kAcknowledgement[] = "OPENING\n";
constexpr char kConfirmation[] = "CONFIRMED\n";
// The path a connection has handed over, until it is confirmed.
constexpr char kPendingPath[] = "ondravaPendingPath";
// A socket path longer than this does not fit the address of a local socket.
constexpr int kLongestSocketPath = 100;
// What a path line may hold at most (paths are far shorter; a peer that sends more is cut off).
constexpr qint64 kLongestLine = 64 * 1024;
// How long Listen waits for a connection to a socket that is there already.
constexpr int kProbeTimeoutMs = 200;
// How often a project handed over while a dialog is open looks again.
constexpr int kModalRetryMs = 500;

} // namespace

QString ProjectArgument(const QStringList& arguments) {
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (!arguments.at(i).startsWith(QLatin1Char('-'))) return arguments.at(i);
    return QString();
}

CSingleInstance::CSingleInstance(QObject* parent) : QObject(parent), server_(new QLocalServer(this)) {
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &CSingleInstance::OnNewConnection);
}

CSingleInstance::~CSingleInstance() = default;

QString CSingleInstance::ServerName() {
    const QString data = QFile::decodeName(DataFolder().c_str());
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) user = QString::number(::getuid());
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(data.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
    const QString name = QStringLiteral("OndravaPc-%1-%2").arg(user, key);
    // The runtime folder is the user's alone; else the data folder, which is in the user's home.
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = data;
    const QString path = folder + QLatin1Char('/') + name;
    if (!folder.isEmpty() && QFileInfo(folder).isDir() && path.toLocal8Bit().size() <= kLongestSocketPath)
        return path;
    // Qt's own folder for sockets; the socket is then open to this user only.
    return name;
}

bool CSingleInstance::HandOver(const QString& path, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(ServerName());
    if (!socket.waitForConnected(static_cast<int>(deadline.remainingTime()))) return false;
    const QByteArray line = QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath()) + '\n';
    socket.write(line);
    if (!socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()))) return false;
    QByteArray answer;
    while (!answer.endsWith('\n')) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0 || !socket.waitForReadyRead(static_cast<int>(left))) return false;
        answer += socket.readAll();
    }
    if (answer != kAcknowledgement) return false;
    // From here on the project is the first program's.
    socket.write(kConfirmation);
    socket.waitForBytesWritten(kHandOverTimeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool CSingleInstance::Listen() {
    const QString name = ServerName();
    // A program that still runs takes connections on it: the socket is its. (Qt would put a new socket
    // in its place without a word.)
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(kProbeTimeoutMs)) return false;
    // A socket file that no one answers on was left by a program that ended without closing it.
    QLocalServer::removeServer(name);
    return server_->listen(name);
}

bool CSingleInstance::IsListening() const {
    return server_->isListening();
}

void CSingleInstance::OnNewConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
        if (socket->bytesAvailable() > 0) OnReadyRead(socket);
    }
}

void CSingleInstance::OnReadyRead(QLocalSocket* socket) {
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine(kLongestLine);
        const QVariant pending = socket->property(kPendingPath);
        if (!pending.isValid()) {
            const QString path = QUrl::fromPercentEncoding(line.trimmed());
            if (path.isEmpty()) {
                socket->abort();
                return;
            }
            socket->setProperty(kPendingPath, path);
            socket->write(kAcknowledgement);
            socket->flush();
        } else {
            // Confirmed: the later start ends, and the project opens here (the save question included).
            socket->disconnectFromServer();
            if (line == kConfirmation) emit openRequested(pending.toString());
            return;
        }
    }
    if (socket->bytesAvailable() > kLongestLine) socket->abort();
}

void ServeLaterStarts(CSingleInstance& instance, CMainFrame* frame, CSingleDocManager* manager) {
    auto open = std::make_shared<std::function<void(const QString&)>>();
    *open = [frame, manager, weak = std::weak_ptr(open)](const QString& path) {
        // A dialog the user is answering comes first; the project waits for it.
        if (QApplication::activeModalWidget() != nullptr) {
            QTimer::singleShot(kModalRetryMs, frame, [weak, path] {
                if (auto again = weak.lock()) (*again)(path);
            });
            return;
        }
        // The window comes up first, so that the save question shows over it.
        if (frame->isMinimized()) frame->setWindowState(frame->windowState() & ~Qt::WindowMinimized);
        frame->show();
        frame->raise();
        frame->activateWindow();
        manager->OpenDocumentFile(path);
    };
    // Queued: the save question's loop does not run inside the socket's notification.
    QObject::connect(&instance, &CSingleInstance::openRequested, frame, [open](const QString& path) { (*open)(path); },
                     Qt::QueuedConnection);
}

} // namespace ondrava
