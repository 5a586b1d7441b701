// One program per user and data folder: a later start hands its project to the first program over the
// local socket and ends; a socket left by a killed program, or a first program that does not answer,
// makes the later start open the project itself. The other program is a real second process.

#include "app/single_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using ondrava::CSingleInstance;

class SingleInstanceTest : public ::testing::Test {
protected:
    SingleInstanceTest() {
        // The socket goes into the test's data folder, not the desktop's runtime folder.
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("ONDRAVA_DATA_DIR", QFile::encodeName(data.path()));
    }
    ~SingleInstanceTest() override {
        for (QProcess* peer : peers) {
            peer->kill();
            peer->waitForFinished();
            delete peer;
        }
    }

    // Starts the other program with `arguments` in `folder`.
    QProcess* Peer(const QStringList& arguments, const QString& folder = QString()) {
        auto* peer = new QProcess;
        peers.push_back(peer);
        if (!folder.isEmpty()) peer->setWorkingDirectory(folder);
        peer->start(QStringLiteral(ONDRAVA_SINGLE_INSTANCE_PEER), arguments);
        EXPECT_TRUE(peer->waitForStarted());
        return peer;
    }
    // Waits for a listening peer's first line.
    static bool Listening(QProcess* peer) {
        return QTest::qWaitFor([peer] { return peer->canReadLine(); }, 30000) &&
               peer->readLine() == "LISTENING\n";
    }
    // The exit code of a peer once it ended by itself (-1 when it did not within 30 s: a loaded
    // machine starts a sanitized program slowly).
    static int ExitCode(QProcess* peer) {
        if (!QTest::qWaitFor([peer] { return peer->state() == QProcess::NotRunning; }, 30000)) return -1;
        return peer->exitStatus() == QProcess::NormalExit ? peer->exitCode() : -1;
    }

    QTemporaryDir data;
    std::vector<QProcess*> peers;
};

// This process is the first program: a later start from another folder hands over its relative path,
// made absolute, and ends with success; the path arrives once.
TEST_F(SingleInstanceTest, ALaterStartHandsItsProjectOverAndEnds) {
    CSingleInstance first;
    ASSERT_TRUE(first.Listen());
    QSignalSpy received(&first, &CSingleInstance::openRequested);
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QDir(elsewhere.path()).mkdir(QStringLiteral("项目")));
    // A name with blanks at its ends and a line end in it arrives whole.
    const QString name = QStringLiteral("项目/ 路线\n1.rod ");
    QProcess* later = Peer({QStringLiteral("handover"), name}, elsewhere.path());
    EXPECT_EQ(ExitCode(later), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, 2000));
    EXPECT_EQ(received.at(0).at(0).toString(), elsewhere.path() + QLatin1Char('/') + name);

    // A second program started now finds the socket taken by one that answers: it does not listen.
    CSingleInstance second;
    EXPECT_FALSE(second.Listen());
}

// A first program killed outright leaves its socket behind: a later start finds no one there and opens
// the project itself at once, and then becomes the first program in its place.
TEST_F(SingleInstanceTest, ASocketLeftByAKilledProgramIsTakenOver) {
    QProcess* killed = Peer({QStringLiteral("listen")});
    ASSERT_TRUE(Listening(killed));
    ::kill(static_cast<pid_t>(killed->processId()), SIGKILL);
    ASSERT_TRUE(killed->waitForFinished());
    const QString socket = CSingleInstance::ServerName();
    ASSERT_TRUE(QFileInfo::exists(socket)) << socket.toStdString();

    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(CSingleInstance::HandOver(QStringLiteral("/data/a.rod")));
    EXPECT_LT(clock.elapsed(), 1000);

    CSingleInstance first;
    ASSERT_TRUE(first.Listen());
    QSignalSpy received(&first, &CSingleInstance::openRequested);
    EXPECT_EQ(ExitCode(Peer({QStringLiteral("handover"), QStringLiteral("/data/b.rod")})), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 1; }, 2000));
    EXPECT_EQ(received.at(0).at(0).toString(), QStringLiteral("/data/b.rod"));
}

// A first program that takes the connection but never answers (hung, or busy) keeps a later start
// waiting 2 s at most; then it opens the project itself.
TEST_F(SingleInstanceTest, AFirstProgramThatDoesNotAnswerIsWaitedForTwoSeconds) {
    QProcess* first = Peer({QStringLiteral("listen")});
    ASSERT_TRUE(Listening(first));
    ::kill(static_cast<pid_t>(first->processId()), SIGSTOP);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(CSingleInstance::HandOver(QStringLiteral("/data/c.rod")));
    EXPECT_GE(clock.elapsed(), CSingleInstance::kHandOverTimeoutMs - 50);
    EXPECT_LT(clock.elapsed(), CSingleInstance::kHandOverTimeoutMs + 1500);
    ::kill(static_cast<pid_t>(first->processId()), SIGCONT);
    // Once it runs again it answers the next start; the project the start before opened itself is not
    // opened a second time here.
    EXPECT_TRUE(CSingleInstance::HandOver(QStringLiteral("/data/d.rod")));
    ASSERT_TRUE(QTest::qWaitFor([first] { return first->canReadLine(); }, 2000));
    EXPECT_EQ(first->readLine(), "/data/d.rod\n");
    QTest::qWait(200);
    EXPECT_EQ(first->readAll(), "");
}

TEST(ProjectArgument, TheFirstArgumentThatIsNoOption) {
    EXPECT_EQ(ondrava::ProjectArgument({"OndravaPc", "-style", "a.rod"}), "a.rod");
    EXPECT_EQ(ondrava::ProjectArgument({"OndravaPc", "--reverse"}), QString());
    EXPECT_EQ(ondrava::ProjectArgument({"OndravaPc"}), QString());
}

} // namespace
