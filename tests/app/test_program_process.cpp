// The real program as a process: SIGTERM and SIGINT close its window as the close box
// does, also with a stored crawl and a result grid on screen and while a start-up
// message waits; an installed copy finds its reference databases beside itself.
#include "../crawler/result_db_fixture.h"
#include "app/quit_signals.h"
#include "support/temp_home.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <pthread.h>
#include <gtest/gtest.h>

using namespace ovl::test;

namespace {

bool waitForFile(const QString &path, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (QFileInfo::exists(path))
            return true;
        QThread::msleep(100);
    }
    return false;
}

// The program with a fresh home, on the offscreen platform; its settings folder.
// `drive` are the settings of the driver that tests/app/program_driver.cpp puts into
// the program (none: the program runs alone).
QString startProgram(QProcess &program, const QString &binary, const TempHome &home, const QTemporaryDir &tmp,
                     const QStringList &drive = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LD_PRELOAD"));
    for (const QString &setting : drive) {
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(OVL_PROGRAM_DRIVER));
        env.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    }
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    env.remove(QStringLiteral("OVL_REFDB_DIR"));
    program.setProcessEnvironment(env);
    program.start(binary, {});
    return home.documents() + QStringLiteral("/Tenvoric/Ovelmark/");
}

// Waits until the driver in the program has written `line` to standard error.
bool waitForDriver(QProcess &program, const QByteArray &line, int ms, QByteArray &err)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && program.state() == QProcess::Running) {
        program.waitForReadyRead(200);
        err += program.readAllStandardError();
        if (err.contains("ovl-driver: " + line))
            return true;
    }
    return false;
}

void stopWith(QProcess &program, int sig)
{
    ::kill(pid_t(program.processId()), sig);
    ASSERT_TRUE(program.waitForFinished(30000)) << "still running after the signal";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << program.readAllStandardError().toStdString();
    EXPECT_EQ(program.exitCode(), 0);
}

} // namespace

TEST(AppProcess, TermAndIntCloseTheWindowAndSaveTheSettings)
{
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        TempHome home;
        QTemporaryDir tmp;
        QProcess program;
        const QString folder = startProgram(program, QStringLiteral(OVELMARK_BINARY), home, tmp);
        ASSERT_TRUE(program.waitForStarted(5000));
        // The reference database is read while the stored state loads: the engine is in.
        ASSERT_TRUE(waitForFile(folder + QStringLiteral("ReportDB.db"), 30000));
        // The start writes a fresh file (on a loaded machine some seconds after the
        // reference database); the close must write it again.
        const QString settings = folder + QStringLiteral("config.adf");
        ASSERT_TRUE(waitForFile(settings, 60000));
        QThread::msleep(500);
        ASSERT_TRUE(QFile::remove(settings));
        stopWith(program, sig);
        EXPECT_TRUE(QFileInfo::exists(settings));
    }
}

TEST(AppProcess, InstalledProgramFindsTheReferenceDatabasesBesideItself)
{
    QTemporaryDir prefix;
    QProcess install;
    install.start(QStringLiteral(OVL_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(OVL_BUILD_DIR), QStringLiteral("--prefix"), prefix.path()});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();
    const QString binary = prefix.filePath(QStringLiteral("bin/ovelmark"));
    const QString refdb = prefix.filePath(QStringLiteral("share/ovelmark/refdb/"));
    ASSERT_TRUE(QFileInfo(binary).isExecutable());
    for (const char *name : {"ReportDB.db", "MIMETypeDB.db"})
        EXPECT_EQ(readFile(refdb + QLatin1String(name)),
                  readFile(QStringLiteral(OVL_BUILD_DIR "/refdb/") + QLatin1String(name)))
            << name;

    // Mark the installed copy: the one put into the settings folder must be that one,
    // not the build folder's.
    QFile::remove(refdb + QStringLiteral("MIMETypeDB.db"));
    writeFile(refdb + QStringLiteral("MIMETypeDB.db"), QByteArrayLiteral("installed copy"));
    TempHome home;
    QTemporaryDir tmp;
    QProcess program;
    const QString folder = startProgram(program, binary, home, tmp);
    ASSERT_TRUE(program.waitForStarted(5000));
    ASSERT_TRUE(waitForFile(folder + QStringLiteral("ReportDB.db"), 30000));
    QThread::msleep(1500);
    EXPECT_EQ(readFile(folder + QStringLiteral("MIMETypeDB.db")), QByteArrayLiteral("installed copy"));
    stopWith(program, SIGTERM);
}

namespace {

// With a stored crawl open and a result grid on screen, the program is asked to end
// (SIGTERM, or the close box: a close event of the window) ten times over; each time
// it ends within five seconds with exit code 0 and writes its settings.
void closeTenTimesWithAGridOnScreen(bool closeBox)
{
    QTemporaryDir crawls;
    const QString crawl = makeStoredCrawl(crawls, QStringLiteral("http://www.example.com/"), 30, 30);
    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        TempHome home;
        QTemporaryDir tmp;
        QProcess program;
        const QString folder = startProgram(program, QStringLiteral(OVELMARK_BINARY), home, tmp,
                                            {QStringLiteral("OVL_DRIVE_OPEN=") + crawl});
        ASSERT_TRUE(program.waitForStarted(5000));
        QByteArray err;
        ASSERT_TRUE(waitForDriver(program, "grid shown", 120000, err)) << err.toStdString();
        if (run == 0) {
            // No thread of the program (the engine's included) takes the two signals
            // itself: they wait, blocked, for the window's thread to read them.
            const QString tasks = QStringLiteral("/proc/%1/task").arg(program.processId());
            const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            EXPECT_GT(threads.size(), 1);
            for (const QString &thread : threads) {
                const QByteArray status = readFile(tasks + QLatin1Char('/') + thread + QStringLiteral("/status"));
                const qsizetype at = status.indexOf("SigBlk:");
                ASSERT_GE(at, 0);
                const quint64 blocked = status.mid(at + 7, status.indexOf('\n', at) - at - 7).trimmed().toULongLong(nullptr, 16);
                EXPECT_TRUE(blocked & (1ull << (SIGTERM - 1))) << "thread " << thread.toStdString();
                EXPECT_TRUE(blocked & (1ull << (SIGINT - 1))) << "thread " << thread.toStdString();
            }
        }
        const QString settings = folder + QStringLiteral("config.adf");
        ASSERT_TRUE(QFile::remove(settings));
        QElapsedTimer t;
        t.start();
        if (closeBox)
            program.write("close\n");
        else
            ::kill(pid_t(program.processId()), SIGTERM);
        const bool ended = program.waitForFinished(5000);
        const qint64 took = t.elapsed();
        if (!ended) {
            program.kill();
            program.waitForFinished(5000);
        }
        err += program.readAllStandardError();
        ASSERT_TRUE(ended) << "still running 5 s after the request; " << err.toStdString();
        EXPECT_LT(took, 5000);
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << err.toStdString();
        EXPECT_EQ(program.exitCode(), 0) << err.toStdString();
        EXPECT_TRUE(QFileInfo::exists(settings));
    }
}

} // namespace

// A desktop sends SIGTERM at logout and shut-down.
TEST(AppProcess, WithAGridOnScreenTermEndsTheProgramInTime)
{
    closeTenTimesWithAGridOnScreen(false);
}

TEST(AppProcess, WithAGridOnScreenTheCloseBoxEndsTheProgramInTime)
{
    closeTenTimesWithAGridOnScreen(true);
}

// A quit request while a start-up message waits for its OK (here: the report template
// file is a folder) ends the program cleanly once the start-up is through: exit code
// 0, the settings written, the unreadable file left alone.
TEST(AppProcess, TermDuringAStartUpMessageEndsTheProgramCleanly)
{
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        TempHome home;
        QTemporaryDir tmp;
        const QString folder = home.documents() + QStringLiteral("/Tenvoric/Ovelmark/");
        const QString templates = folder + QStringLiteral("reporttemplates.adf");
        ASSERT_TRUE(QDir().mkpath(templates + QStringLiteral("/inside")));
        QProcess program;
        startProgram(program, QStringLiteral(OVELMARK_BINARY), home, tmp, {QStringLiteral("OVL_DRIVE_WATCH=1")});
        ASSERT_TRUE(program.waitForStarted(5000));
        QByteArray err;
        ASSERT_TRUE(waitForDriver(program, "modal shown", 120000, err)) << err.toStdString();
        const QString settings = folder + QStringLiteral("config.adf");
        QFile::remove(settings);
        ::kill(pid_t(program.processId()), sig);
        const bool ended = program.waitForFinished(10000);
        if (!ended) {
            program.kill();
            program.waitForFinished(5000);
        }
        ASSERT_TRUE(ended) << "still running after the signal";
        err += program.readAllStandardError();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << err.toStdString();
        EXPECT_EQ(program.exitCode(), 0) << err.toStdString();
        EXPECT_TRUE(QFileInfo::exists(settings));
        EXPECT_TRUE(QFileInfo(templates + QStringLiteral("/inside")).isDir());
    }
}

// The program blocks SIGINT and SIGTERM in all its threads; a program it starts (a
// browser, the mail client, the installer) gets them back, or it could not be ended
// with them.
TEST(AppProcess, ProgramsStartedByTheProgramTakeTermAndIntAgain)
{
    sigset_t before;
    pthread_sigmask(SIG_SETMASK, nullptr, &before);
    ovl::BlockQuitSignals();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("mask"));
    const bool started = QProcess::startDetached(
        QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("grep SigBlk /proc/self/status > \"$0\""), out});
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ASSERT_TRUE(started);
    ASSERT_TRUE(waitForFile(out, 10000));
    QThread::msleep(200);
    const QByteArray line = readFile(out);
    ASSERT_TRUE(line.startsWith("SigBlk:")) << line.toStdString();
    const quint64 blocked = line.mid(7).trimmed().toULongLong(nullptr, 16);
    EXPECT_FALSE(blocked & (1ull << (SIGTERM - 1)));
    EXPECT_FALSE(blocked & (1ull << (SIGINT - 1)));
}
