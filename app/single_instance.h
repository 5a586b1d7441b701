#pragma once
// One OndravaPc per user and data folder: a project opened from the file manager goes to the program
// already running.
//
// The first program listens on a local socket; a later start with a project hands the project's path
// over and ends once the first program has acknowledged it. The first program raises its window, asks
// its usual save question and opens the project. With no first program, or none that answers within
// the time given, the later start opens the project itself. The socket lies in the user's runtime
// folder (else the data folder), where no other user can reach it.

#include <QObject>
#include <QString>
#include <QStringList>

class CMainFrame;
class CSingleDocManager;
class QLocalServer;
class QLocalSocket;

namespace ondrava {

// The project named on a command line: the first argument after the program's that is not an option.
QString ProjectArgument(const QStringList& arguments);

class CSingleInstance : public QObject {
    Q_OBJECT
public:
    // How long a later start waits for the first program's acknowledgement.
    static constexpr int kHandOverTimeoutMs = 2000;

    explicit CSingleInstance(QObject* parent = nullptr);
    ~CSingleInstance() override;

    // The socket's name: from the user and the data folder.
    static QString ServerName();
    // Sends `path` (made absolute) to the first program: true once it has acknowledged it within
    // `timeoutMs`; false when none listens or none answers in time.
    static bool HandOver(const QString& path, int timeoutMs = kHandOverTimeoutMs);

    // Starts listening as the first program. A socket left behind by a program that ended is taken
    // over; one that a running program answers on is left to it (false).
    bool Listen();
    bool IsListening() const;

signals:
    // A later start handed `path` over (sent after the acknowledgement went out).
    void openRequested(const QString& path);

private:
    void OnNewConnection();
    void OnReadyRead(QLocalSocket* socket);

    QLocalServer* server_;
};

// The first program's side: a project handed over raises `frame` and opens through `manager` (its
// save question first), once no modal dialog is open.
void ServeLaterStarts(CSingleInstance& instance, CMainFrame* frame, CSingleDocManager* manager);

} // namespace ondrava
