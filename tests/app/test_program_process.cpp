// The real program as a process: SIGTERM and SIGINT close its window as the close box
// does; an installed copy finds its reference databases beside itself.
#include "support/temp_home.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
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
QString startProgram(QProcess &program, const QString &binary, const TempHome &home, const QTemporaryDir &tmp)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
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
        QThread::msleep(1500);
        // The start writes a fresh file; the close must write it again.
        const QString settings = folder + QStringLiteral("config.adf");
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
