// Two real processes of the program: the second start ends and the first comes
// forward; a guard left by a killed instance is taken over.
#include "support/temp_home.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace ovl::test;

namespace {

QProcessEnvironment programEnvironment(const TempHome &home, const QString &tmp)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The guard's socket lies in the temporary folder: one of the test's own.
    env.insert(QStringLiteral("TMPDIR"), tmp);
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return env;
}

bool waitForGuard(const QString &socketPath, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QLocalSocket s;
        s.connectToServer(socketPath);
        if (s.waitForConnected(200)) {
            s.disconnectFromServer();
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

} // namespace

TEST(AppSingleInstance, SecondStartRaisesTheFirstAndEnds)
{
    TempHome home;
    QTemporaryDir tmp;
    const QProcessEnvironment env = programEnvironment(home, tmp.path());
    const QString socketPath = tmp.path() + QStringLiteral("/OVELMARK");

    QProcess first;
    first.setProcessEnvironment(env);
    first.setProcessChannelMode(QProcess::SeparateChannels);
    first.start(QStringLiteral(OVELMARK_BINARY), {});
    ASSERT_TRUE(first.waitForStarted(5000));
    ASSERT_TRUE(waitForGuard(socketPath, 20000)) << "the first instance set up no guard";

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(OVELMARK_BINARY), {});
    ASSERT_TRUE(second.waitForStarted(5000));
    EXPECT_TRUE(second.waitForFinished(10000)) << "the second instance kept running";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    // The first one was asked to come forward and still runs.
    QElapsedTimer t;
    t.start();
    QByteArray err;
    while (t.elapsed() < 5000 && !err.contains("raised by a second start")) {
        first.waitForReadyRead(200);
        err += first.readAllStandardError();
    }
    EXPECT_TRUE(err.contains("raised by a second start")) << err.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);

    // Killed without cleaning up: its socket file stays behind...
    first.kill();
    first.waitForFinished(5000);
    EXPECT_TRUE(QFile::exists(socketPath));

    // ...and the next start takes the guard over instead of ending.
    QProcess third;
    third.setProcessEnvironment(env);
    third.start(QStringLiteral(OVELMARK_BINARY), {});
    ASSERT_TRUE(third.waitForStarted(5000));
    EXPECT_FALSE(third.waitForFinished(3000)) << "a stale guard stopped the start";
    EXPECT_TRUE(waitForGuard(socketPath, 20000));
    third.kill();
    third.waitForFinished(5000);
}
