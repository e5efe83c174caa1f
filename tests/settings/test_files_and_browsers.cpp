#include "settings/app_settings.h"
#include "settings/global_routines.h"
#include "settings/secret_store.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace ovl;
using ovl::test::writeFile;

TEST(FileRoutines, SizesAndVersions)
{
    QTemporaryDir dir;
    EXPECT_EQ(GetFileSize64(dir.filePath("missing")), -1);
    EXPECT_EQ(GetFileSize64(dir.path()), -1);
    writeFile(dir.filePath("f"), QByteArray(1234, 'x'));
    EXPECT_EQ(GetFileSize64(dir.filePath("f")), 1234);

    EXPECT_EQ(GetFileVersionText(QCoreApplication::applicationFilePath()), ProgramVersionText());
    EXPECT_EQ(ProgramVersionText().count('.'), 3);
    EXPECT_EQ(GetFileVersionText(dir.filePath("f")), "keine Versionsinformationen");
}

TEST(FileRoutines, DeleteFolderTreeNeverFollowsLinks)
{
    QTemporaryDir dir;
    // Something outside that links point at.
    writeFile(dir.filePath("outside/keep.txt"), "keep");
    writeFile(dir.filePath("tree/a.txt"), "a");
    writeFile(dir.filePath("tree/sub/.hidden"), "h");
    QFile::link(dir.filePath("outside"), dir.filePath("tree/sub/link-to-folder"));
    QFile::link(dir.filePath("outside/keep.txt"), dir.filePath("tree/link-to-file"));

    EXPECT_TRUE(DeleteFolderTree(dir.filePath("tree")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("tree")));
    EXPECT_EQ(test::readFile(dir.filePath("outside/keep.txt")), "keep");
    EXPECT_FALSE(DeleteFolderTree(dir.filePath("tree")));

    // The folder given is itself a link: only the link goes.
    QFile::link(dir.filePath("outside"), dir.filePath("alias"));
    EXPECT_TRUE(DeleteFolderTree(dir.filePath("alias/")));
    EXPECT_FALSE(QFileInfo(dir.filePath("alias")).isSymLink());
    EXPECT_EQ(test::readFile(dir.filePath("outside/keep.txt")), "keep");
}

TEST(FileRoutines, DeleteFilesInFolder)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("logs/a.log"), "a");
    writeFile(dir.filePath("logs/b.txt"), "b");
    writeFile(dir.filePath("logs/.hiddenfile"), "h");
    writeFile(dir.filePath("logs/old/c.log"), "c");
    writeFile(dir.filePath("logs/.git/d"), "d");
    writeFile(dir.filePath("outside/keep.log"), "keep");
    QFile::link(dir.filePath("outside"), dir.filePath("logs/linked"));
    QFile(dir.filePath("logs/b.txt")).setPermissions(QFileDevice::ReadOwner);

    // Only the matching files, no folders without Recurse.
    DeleteFilesInFolder(dir.filePath("logs"), "*.log", false);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("logs/a.log")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("logs/b.txt")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("logs/old/c.log")));

    DeleteFilesInFolder(dir.filePath("logs"), "*.*", true);
    EXPECT_TRUE(QFileInfo(dir.filePath("logs")).isDir());
    EXPECT_EQ(QDir(dir.filePath("logs")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
              QStringList({".git"}));
    EXPECT_EQ(test::readFile(dir.filePath("outside/keep.log")), "keep");
}

TEST(FileRoutines, RecycleBin)
{
    test::TempHome home;
    const QString f = home.documents() + "/trash-me.txt";
    writeFile(f, "x");
    EXPECT_TRUE(DeleteToRecycleBin(f));
    EXPECT_FALSE(QFileInfo::exists(f));
    EXPECT_FALSE(DeleteToRecycleBin(f));
    EXPECT_FALSE(DeleteToRecycleBin(""));
}

TEST(SystemRoutines, WaitLetsEventsRun)
{
    bool fired = false;
    QTimer::singleShot(10, [&] { fired = true; });
    QElapsedTimer t;
    t.start();
    WaitWithMessages(120);
    EXPECT_GE(t.elapsed(), 119);
    EXPECT_TRUE(fired);
    EXPECT_FALSE(GetWindowsUserName().isEmpty());
    EXPECT_FALSE(IsWindows64());
    EXPECT_TRUE(IsURLReachable("http://127.0.0.1/"));
}

TEST(SystemRoutines, InstalledBrowsersFromDesktopEntries)
{
    test::TempHome home;
    const QString local = home.path() + "/share";
    const QString system = home.path() + "/sys";
    qputenv("XDG_DATA_HOME", local.toUtf8());
    qputenv("XDG_DATA_DIRS", system.toUtf8());
    writeFile(system + "/applications/zeta.desktop",
              "[Desktop Entry]\nName=Zeta Browser\nExec=\"/opt/zeta browser/zeta\" --new %u\n"
              "MimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;\n");
    writeFile(system + "/applications/alpha.desktop",
              "[Desktop Entry]\nName=Alpha\nExec=/usr/bin/alpha %U\nMimeType=x-scheme-handler/http;\n"
              "[Desktop Action new]\nName=Other\nExec=/usr/bin/other\n");
    writeFile(system + "/applications/editor.desktop",
              "[Desktop Entry]\nName=Editor\nExec=/usr/bin/ed %f\nMimeType=text/plain;\n");
    writeFile(system + "/applications/gone.desktop",
              "[Desktop Entry]\nName=Gone\nExec=/usr/bin/gone %u\nMimeType=x-scheme-handler/http;\n");
    // The user's own entry of the same name hides the system one.
    writeFile(local + "/applications/gone.desktop", "[Desktop Entry]\nName=Gone\nHidden=true\n");

    LoadInstalledBrowsers();
    ASSERT_EQ(InstalledBrowsers.size(), 2u);
    EXPECT_EQ(InstalledBrowsers[0].BrowserName, "Alpha");
    EXPECT_EQ(InstalledBrowsers[0].BrowserExecutable, "/usr/bin/alpha");
    EXPECT_EQ(InstalledBrowsers[1].BrowserName, "Zeta Browser");
    EXPECT_EQ(InstalledBrowsers[1].BrowserExecutable, "\"/opt/zeta browser/zeta\" --new");
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");
}

TEST(SystemRoutines, InstalledProductsAndColumnCaptions)
{
    test::TempHome home;
    const QString apps = home.path() + "/share/applications";
    qputenv("XDG_DATA_HOME", (home.path() + "/share").toUtf8());
    qputenv("XDG_DATA_DIRS", (home.path() + "/none").toUtf8());
    writeFile(home.path() + "/opt/Lumbrisk", QByteArray(77, 'x'));
    writeFile(apps + "/lumbrisk.desktop", ("[Desktop Entry]\nName=Lumbrisk\nExec=" + home.path() + "/opt/Lumbrisk\n").toUtf8());
    writeFile(apps + "/glimmerset.desktop", ("[Desktop Entry]\nName=G\nExec=" + home.path() + "/opt/glimmerset %f\n").toUtf8());

    TApplicationSettingsObject s(asmOvelmark, std::make_shared<MemorySecretStore>());
    s.GlimmersetInstalled = true;
    s.GetInstalledApps();
    EXPECT_TRUE(s.LumbriskInstalled);
    EXPECT_EQ(s.InstalledLumbriskFile, home.path() + "/opt/Lumbrisk");
    EXPECT_EQ(s.InstalledLumbriskFileSize, 77);
    EXPECT_EQ(s.InstalledLumbriskVersion, "keine Versionsinformationen");
    // Known to the desktop but the program file is missing.
    EXPECT_FALSE(s.GlimmersetInstalled);
    EXPECT_EQ(s.InstalledGlimmersetFileSize, -1);
    EXPECT_TRUE(s.InstalledGlimmersetFile.isEmpty());
    // Not known at all: untouched.
    EXPECT_FALSE(s.OvelmarkInstalled);
    EXPECT_FALSE(s.UpdateAvailable);
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_DATA_DIRS");

    s.FCurrentLanguageID = lIdEnglish;
    EXPECT_EQ(s.GetResStringFromTableRow("sColumnURLDataSize"), "Data size");
    EXPECT_EQ(s.GetResStringFromTableRow("sColumnNope"), "");
    EXPECT_EQ(s.GetTableRowFromResString(QString::fromUtf8("Datengröße")), "");
    s.FCurrentLanguageID = lIdGerman;
    EXPECT_EQ(s.GetResStringFromTableRow("sColumnURLDataSize"), QString::fromUtf8("Datengröße"));
    EXPECT_EQ(s.GetTableRowFromResString(QString::fromUtf8("Datengröße")), "sColumnURLDataSize");
    EXPECT_EQ(s.GetResStringFromTableRow("sColumnServerRetries"), "Verbindungsversuche");
}
