// The folder commands: emptying asks first, stays inside the program's folder tree,
// never follows a link out of it; the web links and the browser commands.
#include "app_fixture.h"

#include "app/output_folders.h"
#include "settings/global_routines.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ovl;
using namespace ovl::test;

namespace {

// touch creates the parent folders and a one-byte file. A failed ASSERT inside returns only from
// touch, not from the calling test.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

TEST(OutputFolders, ALinkToOutsideIsRemovedAsALinkAndTheOutsideStays)
{
    // root serves as the program's folder tree. outside is a folder beyond it whose files must
    // survive every call.
    QTemporaryDir root, outside;
    touch(outside.filePath("keep/precious.txt"));
    const QString exports = root.filePath("Exports");
    touch(exports + "/a.csv");
    touch(exports + "/sub/b.csv");
    // These are two links out of the tree: a folder link nested under sub and a file link at the
    // top of Exports. Emptying must remove the links and not what they point to.
    ASSERT_TRUE(QFile::link(outside.filePath("keep"), exports + "/sub/link"));
    ASSERT_TRUE(QFile::link(outside.filePath("keep/precious.txt"), exports + "/file-link"));

    // Both modes must leave Exports existing and empty, with the outside file intact. A new link
    // is made at the end of each pass, so the second mode also meets a link.
    for (EmptyFolderMode mode : {EmptyFolderMode::RecreateFolder, EmptyFolderMode::ContentsOnly}) {
        // Ok reports success; Error holds the text printed when it fails.
        const EmptyFolderResult r = EmptyProgramFolder(root.path(), exports, mode);
        EXPECT_TRUE(r.Ok) << r.Error.toStdString();
        EXPECT_TRUE(QDir(exports).exists());
        EXPECT_TRUE(QDir(exports).isEmpty());
        EXPECT_TRUE(QFile::exists(outside.filePath("keep/precious.txt")));
        ASSERT_TRUE(QFile::link(outside.filePath("keep"), exports + "/link"));
    }
}

TEST(OutputFolders, PathsOutsideTheTreeAreRefused)
{
    QTemporaryDir root, outside;
    touch(outside.filePath("data/x.txt"));
    QDir().mkpath(root.filePath("Logs"));
    // The folder itself a link out of the tree (for contents-only emptying), a path
    // beside the tree, one climbing out, and the root itself.
    ASSERT_TRUE(QFile::link(outside.filePath("data"), root.filePath("LOGs")));
    // Out links to outside as a whole, so Out/data reads as a path inside root but resolves
    // outside it.
    ASSERT_TRUE(QFile::link(outside.path(), root.filePath("Out")));
    // Every case must be refused (Refused set, Ok false) with x.txt untouched. The cases are: a
    // folder that is itself a link, a path beside the tree, a path whose .. climbs out of root, a
    // path through the Out link, the root itself, and an empty path.
    const struct
    {
        QString folder;
        EmptyFolderMode mode;
    } cases[] = {
        {root.filePath("LOGs"), EmptyFolderMode::ContentsOnly},
        {outside.filePath("data"), EmptyFolderMode::RecreateFolder},
        {root.filePath("Logs/../../") + QFileInfo(outside.path()).fileName() + "/data",
         EmptyFolderMode::RecreateFolder},
        {root.filePath("Out/data"), EmptyFolderMode::RecreateFolder},
        {root.path(), EmptyFolderMode::RecreateFolder},
        {QString(), EmptyFolderMode::RecreateFolder},
    };
    for (const auto &c : cases) {
        const EmptyFolderResult r = EmptyProgramFolder(root.path(), c.folder, c.mode);
        EXPECT_FALSE(r.Ok) << c.folder.toStdString();
        EXPECT_TRUE(r.Refused) << c.folder.toStdString();
        EXPECT_TRUE(QFile::exists(outside.filePath("data/x.txt")));
    }
}

TEST(OutputFolders, EmptyingAsksFirstAndKeepsTheLogFolder)
{
    WindowFixture f;
    // The export folder comes from the settings the fixture prepared; touch creates it together
    // with the file.
    const QString exportFile = ApplicationSettings->ExportFolder + "/table.csv";
    touch(exportFile);
    // Cancel: nothing deleted.
    EXPECT_FALSE(f.window->EmptyOutputFolder(QStringLiteral("acEmptyExportFolder")));
    ASSERT_EQ(f.dialogs->tasks.size(), 1);
    EXPECT_EQ(f.dialogs->tasks[0].icon, Dialogs::TaskIcon::Warning);
    EXPECT_EQ(f.dialogs->tasks[0].title, uiText(TextId::txtEmptyExportFolder));
    EXPECT_EQ(f.dialogs->tasks[0].instruction, uiText(TextId::txtDoYouReallyWantToDeleteAllExportedDataFr));
    EXPECT_TRUE(QFile::exists(exportFile));
    // OK: emptied and made again.
    f.dialogs->taskAnswers.push_back(true);
    f.window->action(QStringLiteral("acEmptyExportFolder"))->trigger();
    EXPECT_FALSE(QFile::exists(exportFile));
    EXPECT_TRUE(QDir(ApplicationSettings->ExportFolder).exists());

    // The LOG folder gets a nested folder as well. After emptying, the LOG folder itself must
    // still exist, empty.
    touch(ApplicationSettings->LOGFolder + "/crawl.log");
    touch(ApplicationSettings->LOGFolder + "/old/crawl.log");
    f.dialogs->taskAnswers.push_back(true);
    EXPECT_TRUE(f.window->EmptyOutputFolder(QStringLiteral("acEmptyLOGFolder")));
    EXPECT_TRUE(QDir(ApplicationSettings->LOGFolder).exists());
    EXPECT_TRUE(QDir(ApplicationSettings->LOGFolder).isEmpty());

    // A folder setting that points out of the tree is refused and reported.
    QTemporaryDir outside;
    touch(outside.filePath("mine.txt"));
    // DownloadFolder now points outside the tree. Even with OK answered, the emptying is refused,
    // the outside file stays, and the last task box carries the error icon.
    ApplicationSettings->DownloadFolder = outside.path();
    f.dialogs->taskAnswers.push_back(true);
    EXPECT_FALSE(f.window->EmptyOutputFolder(QStringLiteral("acEmptyDownloadFolder")));
    EXPECT_TRUE(QFile::exists(outside.filePath("mine.txt")));
    EXPECT_EQ(f.dialogs->tasks.back().icon, Dialogs::TaskIcon::Error);
}

TEST(OutputFolders, OpenFolderAndWebLinksFollowTheLanguage)
{
    WindowFixture f;
    // f.opened records what the window asked the desktop to open. The report folder action opens
    // the folder path itself.
    f.window->action(QStringLiteral("acOpenReportFolder"))->trigger();
    ASSERT_EQ(f.opened.size(), 1);
    EXPECT_EQ(f.opened[0], ApplicationSettings->ReportsFolder);

    // The help link follows the current language. German comes first and English second, so
    // opened[1] and opened[2] differ in their language path.
    f.window->SetLanguage(lIdGerman);
    f.window->action(QStringLiteral("acShowHelpWebsite"))->trigger();
    f.window->SetLanguage(lIdEnglish);
    f.window->action(QStringLiteral("acShowHelpWebsite"))->trigger();
    f.window->action(QStringLiteral("acContactForm"))->trigger();
    ASSERT_EQ(f.opened.size(), 4);
    EXPECT_TRUE(f.opened[1].endsWith("/de/produkte/Ovelmark/Ovelmark-online-hilfe"));
    EXPECT_TRUE(f.opened[2].endsWith("/en/products/Ovelmark/Ovelmark-online-help"));
    EXPECT_TRUE(f.opened[3].endsWith("/en/contact"));

    // No mail program: the error box.
    f.desktopOpens = false;
    f.window->action(QStringLiteral("acEMailContact"))->trigger();
    EXPECT_TRUE(f.opened.last().startsWith("mailto:"));
    ASSERT_FALSE(f.dialogs->tasks.empty());
    EXPECT_EQ(f.dialogs->tasks.back().instruction, uiText(TextId::txtThereIsNoDefaultEmailClientSetForThisUse));
}

TEST(OutputFolders, OnlyWebAddressesOfTheSelectedRowGoToTheBrowsers)
{
    WindowFixture f;
    // InstalledBrowsers is a global list of names and command lines. It is cleared at the end so
    // later tests start with none.
    InstalledBrowsers = {{"Alpha", "alpha --new-window"}, {"Beta", "/usr/bin/beta"}};
    // The URL in this row holds ;, %20 and $( ). The check below shows it reaches each browser run
    // unchanged, as the second item of the pair.
    GridRows rows(f.window->AV2DBGrid,
                  QStringLiteral("SELECT 1 AS ID, CAST('https://www.example.com/a?b=1;touch%20x&c=$(id)' AS VARCHAR(200)) "
                                 "AS URL FROM RDB$DATABASE"),
                  {{QStringLiteral("txtID"), QStringLiteral("ID")}, {QStringLiteral("txtURL"), QStringLiteral("URL")}});

    // No selected row off the grid pages: nothing opens.
    f.window->AnalysisPager->setCurrentIndex(2);
    f.window->acOpenInAllBrowsersExecute();
    EXPECT_TRUE(f.browserRuns.empty());

    // On page 3 the grid row counts as selected. There is one run per installed browser, in list
    // order, each with the row's URL.
    f.window->AnalysisPager->setCurrentIndex(3);
    f.window->acOpenInAllBrowsersExecute();
    ASSERT_EQ(f.browserRuns.size(), 2);
    EXPECT_EQ(f.browserRuns[0].first, "alpha --new-window");
    EXPECT_EQ(f.browserRuns[1].first, "/usr/bin/beta");
    EXPECT_EQ(f.browserRuns[0].second, "https://www.example.com/a?b=1;touch%20x&c=$(id)");

    QAction item;
    // The action's data is an index into InstalledBrowsers, so 1 picks Beta only.
    item.setData(1);
    f.window->OpenInBrowserMenuItemClick(&item);
    ASSERT_EQ(f.browserRuns.size(), 3);
    EXPECT_EQ(f.browserRuns[2].first, "/usr/bin/beta");

    // The default browser goes through f.opened, not browserRuns.
    f.window->acOpenInDefaultBrowserExecute();
    EXPECT_EQ(f.opened.size(), 1);

    // Each value is read back as the row URL, yet none of the three commands starts anything for a
    // file, javascript or ftp scheme, an option-like value or an empty string.
    for (const char *bad : {"file:///etc/passwd", "javascript:alert(1)", "--help", "ftp://example.com/", ""}) {
        GridRows badRow(f.window->AV2DBGrid,
                        QStringLiteral("SELECT 1 AS ID, CAST('%1' AS VARCHAR(200)) AS URL FROM RDB$DATABASE")
                            .arg(QString::fromLatin1(bad)),
                        {{QStringLiteral("txtID"), QStringLiteral("ID")}, {QStringLiteral("txtURL"), QStringLiteral("URL")}});
        ASSERT_EQ(f.window->SelectedRowURL(), QString::fromLatin1(bad).trimmed());
        f.window->acOpenInAllBrowsersExecute();
        f.window->acOpenInDefaultBrowserExecute();
        f.window->OpenInBrowserMenuItemClick(&item);
    }
    // The counts are the same as before the loop: three browser runs and one default open.
    EXPECT_EQ(f.browserRuns.size(), 3);
    EXPECT_EQ(f.opened.size(), 1);
    InstalledBrowsers.clear();
}
