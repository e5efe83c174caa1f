// The commands that open tool windows: the launch pattern's checks, the inputs each
// window gets, and commands whose window is missing staying disabled.
#include "app_fixture.h"

#include "app/tool_launchers.h"
#include "crawler/domain_crawler.h"
#include "settings/app_settings.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QFile>
#include <QStackedWidget>
#include <gtest/gtest.h>

using namespace ovl;
using namespace ovl::test;

namespace {

// Puts a recording opener in place of a window class for the life of the object.
struct RecordingOpener
{
    explicit RecordingOpener(const QString &windowClass) : m_class(windowClass)
    {
        m_previous = ToolLaunchers::setOpener(windowClass, [this](const ToolLaunch &l) { launches.push_back(l); });
    }
    ~RecordingOpener() { ToolLaunchers::setOpener(m_class, m_previous); }
    std::vector<ToolLaunch> launches;

private:
    QString m_class;
    ToolWindowOpener m_previous;
};

} // namespace

TEST(AppToolLaunchers, CommandWithoutWindowStaysDisabledWithATooltip)
{
    WindowFixture f;
    const ToolWindowOpener previous = ToolLaunchers::setOpener(QStringLiteral("TfrmSitemapCreationAssistant"), {});
    f.window->UpdateButtons();
    QAction *a = f.window->action(QStringLiteral("acGenerateXMLSitemap"));
    // Whatever enables it (the crawl messages set some commands directly) is undone.
    a->setEnabled(true);
    EXPECT_FALSE(a->isEnabled());
    EXPECT_EQ(a->toolTip(), ToolLaunchers::notAvailableText());
    ToolLaunchers::setOpener(QStringLiteral("TfrmSitemapCreationAssistant"), previous);
}

TEST(AppToolLaunchers, CrawlAndDataChecksComeBeforeTheWindow)
{
    WindowFixture f;
    RecordingOpener downloader(QStringLiteral("TfrmDownloadImages"));
    RecordingOpener pingSettings(QStringLiteral("TfrmPingServerSettings"));
    QAction *content = f.window->action(QStringLiteral("acContentDownloader"));

    // No result database: the user is told, nothing opens.
    DomainCrawler->FResultDataBaseFileName.clear();
    content->setEnabled(true);
    content->trigger();
    EXPECT_TRUE(downloader.launches.empty());
    ASSERT_EQ(f.dialogs->messages.size(), 1);
    EXPECT_EQ(f.dialogs->messages.front(), uiText(TextId::txtThereIsNoDomainDataAvailableMakeAnAnalys));

    // A crawl running: nothing at all, not even a message.
    DomainCrawler->FResultDataBaseFileName = QStringLiteral("/tmp/crawl.fdb");
    DomainCrawler->FStatus = 1;
    content->setEnabled(true);
    content->trigger();
    EXPECT_TRUE(downloader.launches.empty());
    EXPECT_EQ(f.dialogs->messages.size(), 1);

    // Idle with a crawl open: the window gets its work mode and the database.
    DomainCrawler->FStatus = 0;
    content->setEnabled(true);
    content->trigger();
    ASSERT_EQ(downloader.launches.size(), 1u);
    EXPECT_EQ(downloader.launches[0].workMode, 2);
    EXPECT_EQ(downloader.launches[0].resultDatabase, QStringLiteral("/tmp/crawl.fdb"));
    EXPECT_EQ(downloader.launches[0].owner, f.window.get());

    // The ping server settings need neither a crawl nor its data.
    DomainCrawler->FResultDataBaseFileName.clear();
    DomainCrawler->FStatus = 1;
    QAction *list = f.window->action(QStringLiteral("acShowPingServerProfileManager"));
    list->setEnabled(true);
    list->trigger();
    ASSERT_EQ(pingSettings.launches.size(), 1u);
    EXPECT_EQ(pingSettings.launches[0].workMode, 2);
    DomainCrawler->FStatus = 0;
}

TEST(AppToolLaunchers, LogViewerOpensOnlyForAnExistingChosenFile)
{
    WindowFixture f;
    RecordingOpener viewer(QStringLiteral("TfrmSourceCodeEditor"));
    QAction *log = f.window->action(QStringLiteral("acViewLOGFile"));
    const QString existing = f.home.path() + QStringLiteral("/site.log");
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("line\n");
    file.close();

    f.dialogs->fileNames = {QString(), f.home.path() + QStringLiteral("/gone.log"), existing};
    for (int i = 0; i < 3; ++i) {
        log->setEnabled(true);
        log->trigger();
    }
    ASSERT_EQ(viewer.launches.size(), 1u);
    EXPECT_EQ(viewer.launches[0].file, existing);
    EXPECT_EQ(viewer.launches[0].workMode, vlLOGFile);
    EXPECT_EQ(f.dialogs->fileFolders.front(), ApplicationSettings->LOGFolder);
}

TEST(AppToolLaunchers, RowCommandsHandTheSelectedRowOver)
{
    WindowFixture f;
    RecordingOpener viewer(QStringLiteral("TfrmSourceCodeEditor"));
    RecordingOpener assistant(QStringLiteral("TfrmUrlPingAssistant"));
    GridRows rows(f.window->AV2DBGrid,
                  QStringLiteral("SELECT 42 AS ID, CAST('http://a.example/p.html' AS VARCHAR(100)) AS URL "
                                 "FROM RDB$DATABASE"),
                  {{QStringLiteral("txtID"), QStringLiteral("ID")}, {QStringLiteral("txtURL"), QStringLiteral("URL")}});
    DomainCrawler->FResultDataBaseFileName = rows.database.path();
    QAction *fromDB = f.window->action(QStringLiteral("acSourceFromDB"));
    QAction *fromWeb = f.window->action(QStringLiteral("acSourceFromWeb"));

    // Off the grid pages there is no row: nothing opens.
    f.window->AnalysisPager->setCurrentIndex(2);
    fromDB->setEnabled(true);
    fromDB->trigger();
    EXPECT_TRUE(viewer.launches.empty());

    f.window->AnalysisPager->setCurrentIndex(3);
    bool webWhileOpen = true;
    viewer.launches.clear();
    ToolWindowOpener recorder = ToolLaunchers::setOpener(QStringLiteral("TfrmSourceCodeEditor"), {});
    ToolLaunchers::setOpener(QStringLiteral("TfrmSourceCodeEditor"), [&](const ToolLaunch &l) {
        viewer.launches.push_back(l);
        webWhileOpen = fromWeb->isEnabled();
    });
    fromDB->setEnabled(true);
    fromDB->trigger();
    ASSERT_EQ(viewer.launches.size(), 1u);
    EXPECT_EQ(viewer.launches[0].workMode, vlSourceFromDB);
    EXPECT_EQ(viewer.launches[0].id, 42);
    EXPECT_EQ(viewer.launches[0].url, QStringLiteral("http://a.example/p.html"));
    EXPECT_EQ(viewer.launches[0].resultDatabase, rows.database.path());
    EXPECT_FALSE(webWhileOpen) << "the other source command waits while the viewer is open";
    // "Show/Edit source code" of the grid's context menu opens the same stored source.
    QAction *showEdit = f.window->action(QStringLiteral("acShowEditSourceCode"));
    showEdit->setEnabled(true);
    showEdit->trigger();
    ASSERT_EQ(viewer.launches.size(), 2u);
    EXPECT_EQ(viewer.launches[1].workMode, vlSourceFromDB);
    EXPECT_EQ(viewer.launches[1].id, 42);
    EXPECT_EQ(viewer.launches[1].url, QStringLiteral("http://a.example/p.html"));
    ToolLaunchers::setOpener(QStringLiteral("TfrmSourceCodeEditor"), recorder);

    // A ping command gives the assistant the row as one queue item.
    QAction *ping = f.window->action(QStringLiteral("acPingURLAllServer"));
    ping->setEnabled(true);
    ping->trigger();
    ASSERT_EQ(assistant.launches.size(), 1u);
    EXPECT_EQ(assistant.launches[0].givenURLList, QStringList{QStringLiteral("42#|UIS|#http://a.example/p.html")});
    EXPECT_EQ(assistant.launches[0].workMode, 2);
    DomainCrawler->FResultDataBaseFileName.clear();
}

// The table export, table print and report export settings commands open the settings
// dialog on their own page.
TEST(AppToolLaunchers, ExportAndPrintSettingsCommandsOpenTheirPage)
{
    WindowFixture f;
    const struct
    {
        const char *action, *page;
    } cases[] = {
        {"acHTMLExportSettings", "pTableExport"},
        {"acPrintTableSettings", "pTablePrint"},
        {"acReportExportSettings", "pReportExport"},
    };
    for (const auto &c : cases) {
        f.window->UpdateButtons();
        QAction *a = f.window->action(QString::fromLatin1(c.action));
        EXPECT_TRUE(a->isEnabled()) << c.action;
        QString shown;
        QTimer::singleShot(0, [&shown] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            if (auto *pager = dialog->findChild<QStackedWidget *>(QStringLiteral("tbSettingsPager")))
                shown = pager->currentWidget()->objectName();
            static_cast<QDialog *>(dialog)->reject();
        });
        a->trigger();
        EXPECT_EQ(shown, QString::fromLatin1(c.page)) << c.action;
    }
}

TEST(AppToolLaunchers, AClosedToolWindowLeavesTheOpenViewAndItsReportAlone)
{
    WindowFixture f;
    RecordingOpener downloader(QStringLiteral("TfrmDownloadImages"));
    DomainCrawler->FResultDataBaseFileName = QStringLiteral("/tmp/crawl.fdb");
    DomainCrawler->FStatus = 0;
    f.window->tbpAnalyserPager->setCurrentWidget(f.window->pWebSiteStructure);
    int rebuilt = 0;
    f.window->viewHooks.RebuildOpenView = [&rebuilt] { ++rebuilt; };
    f.window->SetLanguage(lIdEnglish); // the window's language changes: the view follows
    EXPECT_EQ(rebuilt, 1);

    // Opening and cancelling a tool re-applies the same language: the open view (a
    // prepared report among them) is not built again.
    QAction *content = f.window->action(QStringLiteral("acContentDownloader"));
    content->setEnabled(true);
    content->trigger();
    ASSERT_EQ(downloader.launches.size(), 1u);
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(ApplicationSettings->FCurrentLanguageID, lIdEnglish);

    // A language the tool switched to is followed.
    ApplicationSettings->FCurrentLanguageID = lIdGerman;
    content->setEnabled(true);
    content->trigger();
    EXPECT_EQ(rebuilt, 2);
}
