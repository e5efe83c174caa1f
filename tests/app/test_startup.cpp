// Start-up of the main window: first start, stored history, the command set.
#include "app_fixture.h"
#include "app/tool_launchers.h"

#include "crawler/domain_crawler.h"
#include "reports/profiles/report_profile_store.h"
#include "tools/ping/ping_server_object.h"
#include "settings/gui/global_routines_gui.h"
#include "settings/secret_store.h"
#include "texts/text_format.h"
#include "texts/texts.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QCoreApplication>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace ovl;
using namespace ovl::test;

namespace {
QString german(TextId id)
{
    return texts::textIn(::lIdGerman, id);
}
// Lists a menu's entries by object name, with "-" for each separator, so a menu's layout compares
// as one string list.
QStringList menuItems(QMenu *m)
{
    QStringList out;
    for (QAction *a : m->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    return out;
}
} // namespace

TEST(AppStartup, FirstStartIsGermanWithEmptyHistory)
{
    WindowFixture f;
    TfrmOvelmark &w = *f.window;

    // The splash lines, each in German, in the order of the loading steps.
    EXPECT_EQ(f.splashLines, (QStringList{german(TextId::txtLoadingApplicationSettings),
                                          german(TextId::txtLoadingPingserverListsAndSettings),
                                          german(TextId::txtLoadingReportTemplates),
                                          german(TextId::txtCheckingOtherTenvoricApplications)}));
    // With no settings file yet, the language defaults to German, and the German button is the
    // checked one.
    EXPECT_EQ(ApplicationSettings->FCurrentLanguageID, lIdGerman);
    EXPECT_TRUE(w.btnGerman->isChecked());
    EXPECT_FALSE(w.btnEnglish->isChecked());
    EXPECT_EQ(w.action(QStringLiteral("acGetSiteStructure"))->text(), german(TextId::txtStartAnalysis));
    EXPECT_EQ(w.action(QStringLiteral("acStopProcessing"))->text(), german(TextId::txtCancelAnalysis));
    EXPECT_EQ(w.lblThreadsText->text(), german(TextId::txtThreads_2));
    EXPECT_EQ(w.cbURL->count(), 0);
    EXPECT_TRUE(w.cbURL->currentText().isEmpty());

    // The settings file was written with its defaults on the first start.
    EXPECT_TRUE(QFile::exists(f.configFile()));

    w.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(w.size(), QSize(800, 640)); // 80 % of 1000 x 800
    ASSERT_GE(w.cbReportTemplate->count(), 1);
    EXPECT_EQ(w.cbReportTemplate->currentIndex(), 0);
    EXPECT_EQ(w.cbReportTemplate->itemText(0), german(TextId::txtNoReportTemplateSelected));
    EXPECT_EQ(w.tbpAnalyserPager->currentWidget(), w.pWelcome);
    EXPECT_EQ(w.tbpMainPager->currentWidget(), w.pStart);
    // The two detail-view pages exist as tabs but are hidden at start.
    EXPECT_FALSE(w.tbpMainPager->isTabVisible(w.tbpMainPager->indexOf(w.pDetailsViewMenu)));
    EXPECT_FALSE(w.tbpMainPager->isTabVisible(w.tbpMainPager->indexOf(w.pDetailsViewExtras)));
    // -1 means no analysis view has been chosen yet.
    EXPECT_EQ(w.CurrentAnalysisView, -1);
    // The analysis tree has a focused node, so Enter in the address box can start.
    EXPECT_NE(w.tvAnalysis->currentItem(), nullptr);
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("Ovelmark - Version ")));
}

TEST(AppStartup, StoredHistoryAndLanguageAreLoaded)
{
    TempHome home;
    {
        // A settings object of its own writes the file that the window loads later. The object is
        // saved and destroyed before the window is built.
        TApplicationSettingsObject s(asmOvelmark, std::make_shared<MemorySecretStore>());
        s.LoadSettings();
        s.OvelmarkURLHistory = {QStringLiteral("https://b.example/"), QStringLiteral("http://a.example/")};
        s.FCurrentLanguageID = lIdEnglish;
        s.SaveSettings();
    }
    MainWindowOptions o;
    o.dialogs = std::make_shared<FakeDialogs>();
    o.engine = std::make_shared<FakeEngine>();
    o.secrets = std::make_shared<MemorySecretStore>();
    o.isOnline = [] { return true; };
    // Building the window does not apply the stored state. Only LoadStoredState brings in the
    // language and the history.
    TfrmOvelmark w(o);
    // Created in the default language; the stored one follows the load.
    EXPECT_EQ(w.action(QStringLiteral("acGetSiteStructure"))->text(), german(TextId::txtStartAnalysis));
    w.LoadStoredState();
    EXPECT_EQ(w.action(QStringLiteral("acGetSiteStructure"))->text(),
              texts::textIn(::lIdEnglish, TextId::txtStartAnalysis));
    ASSERT_EQ(w.cbURL->count(), 2);
    EXPECT_EQ(w.cbURL->itemText(0), QStringLiteral("https://b.example/"));
    EXPECT_EQ(w.cbURL->itemText(1), QStringLiteral("http://a.example/"));
    // The history fills the list, but the edit text stays empty.
    EXPECT_TRUE(w.cbURL->currentText().isEmpty());
    // Clicking the German button switches both the stored language and the action texts at once.
    w.btnGerman->click();
    EXPECT_EQ(ApplicationSettings->FCurrentLanguageID, lIdGerman);
    EXPECT_EQ(w.action(QStringLiteral("acGetSiteStructure"))->text(), german(TextId::txtStartAnalysis));
}

TEST(AppStartup, EveryNamedCommandIsOneActionOfItsName)
{
    WindowFixture f(false);
    TfrmOvelmark &w = *f.window;
    const char *names[] = {
        "acGetSiteStructure", "acStopProcessing", "acReanalyseDummy", "acCloseDB", "acAnalysisWIzzard", "acLOGDummy",
        "acLoadAnalyseDB", "acAnalyserSettings", "acSwitchToDashboard", "acSwitchToToDoList", "acShowLinkItemData",
        "acOpenResultDBFolder", "acEmptyDBFolder", "acExportTableDummy", "acPrintTableDummy", "acCopyTableToClipboard",
        "acTableViewDummy", "acOpenExportFolder", "acEmptyExportFolder", "acGenerateURLReport",
        "acGenerateAnalysisReport", "acReportProfileManager", "acAnalysisReportGenerate", "acOpenReportFolder",
        "acEmptyReportsFolder", "acExportReport", "acPrintReport", "acEMailReport", "acLoadReport", "acSaveReport",
        "acSaveImagesToFolder", "acTextDownloader", "acContentDownloader", "acFileDownloader", "acOpenDownloadFolder",
        "acEmptyDownloadFolder", "acGenerateXMLSitemap", "acGenerateHTMLSitemap", "acGenerateVideoSitemap",
        "acGenerateImageSitemap", "acGenerateNewsSitemap", "acGenerateTXTSitemap", "acSitemapCreationWizard",
        "acViewSitemapInEditor", "acOpenSitemapFolder", "acEmptySitemapFolder", "acShowPingServerList",
        "acShowPingServerProfileManager", "acPingURLShowingServerList", "acPingURLSelectedServers",
        "acPingURLAllServer", "acPingURLAssistant", "acShowPingSettings", "acShowWebSite", "acShowProductWebsite",
        "acShowHelpWebsite", "acLaunchHelp", "acTwitterSite", "acFBSite", "acGooglePlusSite", "acEMailContact",
        "acErrorReportForm", "acContactForm", "acFeatureRequestForm", "acLaunchUpdateManager", "acCheckForUpdates",
        "acLaunchBugTracker", "acBackToMainView", "acShowEditSourceCode", "acOpenInBrowserDummy", "acPingURLDummy",
        "acSaveImageAsDetailView", "acViewLOGFile", "acOpenLOGFolder", "acEmptyLOGFolder", "acExportToXLS",
        "acExportToCSV", "acExportToXML", "acExportToJSON", "acExportToASCII", "acExportToPDF", "acExportToDoc",
        "acExportToHTML", "acHTMLExportSettings", "acPrintTable", "acPrintTablePreview", "acPrintTableSettings",
        "acAutoFitColumns", "acAutoSizeColumns", "acFitColumnsToWidth", "acReportXLSExport", "acReportXLSXExport",
        "acReportCSVExport", "acReportXMLExport", "acReportSimpleTXTExport", "acReportRTFExport", "acReportDOCExport",
        "acReportODTExport", "acReportODSExport", "acReportPDFExport", "acReportHTMLExportDummy",
        "acReportPPTXExport", "acReportSVGExport", "acReportBMPExport", "acReportGIFExport", "acReportTIFFExport",
        "acReportJPEGExport", "acReportExportSettings", "acReportHTMLExport", "acReportHTML4Export", "acReportHTML5Export", "acSourceFromDB", "acSourceFromWeb", "acCompareSources",
        "acOpenInDefaultBrowser", "acOpenInAllBrowsers", "acCloseApp", "acPrintAnalysisReport",
        "acAnalysisReportDummy", "acURLPinger", "acAnalysisProfileManager", "acSitemapOptions", "acCreateToDoList",
        "acPrinterSetup"};
    // The window has exactly as many actions as there are names, so there is no extra or unnamed
    // action.
    EXPECT_EQ(w.actions().size(), qsizetype(std::size(names)));
    for (const char *name : names) {
        QAction *a = w.action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->objectName(), QString::fromLatin1(name));
        // A search by name finds one action, so no name is shared by two actions.
        EXPECT_EQ(w.findChildren<QAction *>(QString::fromLatin1(name)).size(), 1) << name;
        EXPECT_FALSE(a->text().isEmpty()) << name;
    }
    // Each popup menu is compared entry by entry, separators included.
    EXPECT_EQ(menuItems(w.menu(QStringLiteral("TablePrintPopUp"))),
              (QStringList{"acPrintTable", "acPrintTablePreview", "-", "acPrintTableSettings"}));
    EXPECT_EQ(menuItems(w.menu(QStringLiteral("PingURLPopUp"))),
              (QStringList{"acPingURLAssistant", "-", "acPingURLAllServer", "acPingURLShowingServerList",
                           "acPingURLSelectedServers", "-", "acShowPingServerList",
                           "acShowPingServerProfileManager", "-", "acShowPingSettings"}));
    EXPECT_EQ(menuItems(w.menu(QStringLiteral("LOGPopUp"))),
              (QStringList{"acViewLOGFile", "acOpenLOGFolder", "acEmptyLOGFolder"}));
    // The ribbon pages in order.
    QStringList pages;
    for (int i = 0; i < w.tbpMainPager->count(); ++i)
        pages << w.tbpMainPager->widget(i)->objectName();
    EXPECT_EQ(pages, (QStringList{"pStart", "pAnalysis", "pAdvAnalysis", "pReports", "pAdvReports", "pDownloader",
                                  "pSitemap", "pPinger", "pHelpExtras", "pDetailsViewMenu", "pDetailsViewExtras"}));
    // The start page's tool bar begins with the start button, then the address box.
    EXPECT_EQ(w.btnStart->defaultAction(), w.action(QStringLiteral("acGetSiteStructure")));
    EXPECT_EQ(w.btnStop->defaultAction(), w.action(QStringLiteral("acStopProcessing")));
}

TEST(AppStartup, AddressHistoryMovesToTopAndKeepsTwentyFive)
{
    // AddComboHistory is tested on a plain editable box. It takes the edit text, puts it at the
    // top, drops an earlier copy, and cuts the list to the limit.
    QComboBox box;
    box.setEditable(true);
    box.setEditText(QStringLiteral("a"));
    AddComboHistory(&box, 25);
    box.setEditText(QStringLiteral("b"));
    AddComboHistory(&box, 25);
    box.setEditText(QStringLiteral("a"));
    AddComboHistory(&box, 25);
    // "a" was added twice but appears once, moved above "b".
    EXPECT_EQ(box.count(), 2);
    EXPECT_EQ(box.itemText(0), QStringLiteral("a"));
    EXPECT_EQ(box.itemText(1), QStringLiteral("b"));
    // Thirty more entries with a limit of 25: u29 down to u5 stay, and u4 to u0, "a" and "b" fall
    // off the end.
    for (int i = 0; i < 30; ++i) {
        box.setEditText(QStringLiteral("u%1").arg(i));
        AddComboHistory(&box, 25);
    }
    EXPECT_EQ(box.count(), 25);
    EXPECT_EQ(box.itemText(0), QStringLiteral("u29"));
    EXPECT_EQ(box.itemText(24), QStringLiteral("u5"));
}

// A settings file that cannot be read: the window starts with the defaults, says so,
// and leaves the file as it is when it closes.
TEST(AppStartup, AnUnreadableSettingsFileStartsWithDefaultsAndAMessage)
{
    // The stored state is loaded by the test itself once the settings path has been blocked.
    WindowFixture f(false);
    // A folder at the file's path makes reading fail without changing any permissions.
    QDir().mkpath(f.configFile());   // a folder in the file's place cannot be read
    f.window->LoadStoredState({});
    ASSERT_EQ(f.dialogs->messages.size(), 1);
    EXPECT_TRUE(f.dialogs->messages[0].contains(f.configFile())) << f.dialogs->messages[0].toStdString();
    // 10 is the default thread count that the window falls back to.
    EXPECT_EQ(ApplicationSettings->FNumberOfThreads, 10);
    EXPECT_TRUE(f.window->close());
    // The path is still a folder after the close, so the failed load kept the save from replacing
    // it.
    EXPECT_TRUE(QFileInfo(f.configFile()).isDir());
}

// Small hostile files in the settings folder: a settings file without settings, counts
// of 2^31 - 1 in the ping server files, a template file with 20,000 filler sections and
// counts of a million, and more templates than are sane. Start-up ends at once, keeps
// the settings file aside, tells what it cut, and the window works.
TEST(AppStartup, HostileSettingsFilesLeaveTheWindowUsable)
{
    WindowFixture f(false);
    const QString folder = QFileInfo(f.configFile()).path();
    QDir().mkpath(folder);
    // Bytes that are not a settings file. The test later checks that the kept copy is exactly
    // these bytes.
    const QByteArray rubbish = QByteArray("\x01\x02 not a settings file \xff\xfe") + QByteArray(2000, '\x7f');
    writeFile(f.configFile(), rubbish);
    // The list claims 2^31 - 1 ping servers but holds one entry. The load keeps only the one entry
    // present, as checked below.
    writeFile(folder + QStringLiteral("/pingserver.adf"),
              "[Identifier]\r\nApplication=Ovelmark\r\nFiletype=PingServerListFile\r\n"
              "[PingServer]\r\nPingServerCount=2147483647\r\n[PingServer2147483000]\r\nURL=http://x.example/\r\n");
    writeFile(folder + QStringLiteral("/pingserverprofiles.adf"),
              "[Identifier]\r\nApplication=Ovelmark\r\nFiletype=PingServerProfileFile\r\n"
              "[PingServerProfiles]\r\nPingServerProfileCount=1\r\n"
              "[PingServerProfile0]\r\nProfileTitle=P\r\nProfilePingServerCount=2147483647\r\n");
    QByteArray templates = "[Identifier]\r\nApplication=Ovelmark\r\nFileType=ReportTemplateList\r\n"
                           "[ReportTemplates]\r\nReportTemplateCount=1000000\r\n";
    // There are 10,005 templates while the count claims a million. The load keeps 10,000, and the
    // message names the limit.
    for (int i = 0; i < 10005; ++i) {
        const QByteArray n = QByteArray::number(i);
        templates += "[ReportTemplate" + n + "]\r\nTemplateID=" + QByteArray::number(200000 + i) +
                     "\r\nTemplateName=T" + n + "\r\nIntroPageTextCount=1000000\r\n";
    }
    // Twenty thousand filler sections make the file large without adding any templates.
    for (int i = 0; i < 20000; ++i)
        templates += "[Filler" + QByteArray::number(i) + "]\r\nX=1\r\n";
    writeFile(folder + QStringLiteral("/reporttemplates.adf"), templates);

    f.window->LoadStoredState({});
    const QStringList &messages = f.dialogs->messages;
    // Two messages: one for the settings file set aside, and one for the templates cut to 10000.
    ASSERT_EQ(messages.size(), 2) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("unreadable-"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[1].contains(QStringLiteral("ReportTemplate"))) << messages[1].toStdString();
    EXPECT_TRUE(messages[1].contains(QStringLiteral("10000"))) << messages[1].toStdString();
    EXPECT_EQ(ReportProfiles->count(), 10000);
    EXPECT_EQ(PingServerObject->PingServerList.Count(), 1);
    EXPECT_EQ(ApplicationSettings->FNumberOfThreads, 10);
    // The kept file is byte for byte the one the user had.
    QStringList kept = QDir(folder).entryList({QStringLiteral("config.unreadable-*.adf")});
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readFile(folder + QLatin1Char('/') + kept[0]), rubbish);
    // The window works: an address can be typed and the commands follow.
    f.window->cbURL->setEditText(QStringLiteral("http://127.0.0.1:9/"));
    // UpdateButtons recomputes the enabled state of the commands from the current address.
    f.window->UpdateButtons();
    EXPECT_TRUE(f.window->action(QStringLiteral("acLoadAnalyseDB"))->isEnabled());
    EXPECT_TRUE(f.window->close());
}

// Commands whose windows are not built yet are off and say why; Qt's own dialog
// buttons follow the interface language.
TEST(AppStartup, UnbuiltCommandsAreOffAndQtTextsFollowTheLanguage)
{
    WindowFixture f;
    f.window->UpdateButtons();
    // The list holds the commands whose windows are not built yet. Each one is disabled and
    // carries the launchers' not-available tooltip.
    for (const char *name : {"acAnalysisWIzzard"}) {
        SCOPED_TRACE(name);
        QAction *a = f.window->action(QString::fromLatin1(name));
        EXPECT_FALSE(a->isEnabled());
        EXPECT_EQ(a->toolTip(), ToolLaunchers::notAvailableText());
    }
    // Setting the language also switches Qt's own translations, so the standard Cancel text
    // follows it.
    f.window->SetLanguage(lIdGerman);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");
    f.window->SetLanguage(lIdEnglish);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
}

TEST(AppStartup, WithoutAKeyringClearSecretsStayInTheFileAndAreToldOnce)
{
    // Built with false, the secret store reaches no keyring, so passwords have to stay in the
    // settings file.
    WindowFixture f(false, [](MainWindowOptions &o) { o.secrets = std::make_shared<MemorySecretStore>(false); });
    const QString config = f.configFile();
    const QString bak = QFileInfo(config).path() + QStringLiteral("/config.bak");
    // The same clear-text proxy password is written to both the settings file and its backup.
    const QByteArray old = "[Ovelmark]\r\nProxyUserPassword=hunter2\r\nProxyServer=proxy\r\n";
    writeFile(config, old);
    writeFile(bak, old);
    f.window->LoadStoredState();

    const QString notice =
        texts::formatText(TextId::txtNoKeyringCouldBeReachedThePasswordsOfThe, {ApplicationSettings->SettingsFileName});
    // The notice names the settings file and appears exactly once.
    EXPECT_EQ(f.dialogs->messages.count(notice), 1) << f.dialogs->messages.join('\n').toStdString();
    EXPECT_EQ(ApplicationSettings->FProxyUserPassword, QStringLiteral("hunter2"));
    // After a save and a reload, no warning is pending any more, and both files still hold the
    // password in clear text.
    ApplicationSettings->SaveSettings();
    ApplicationSettings->LoadSettings();
    EXPECT_FALSE(ApplicationSettings->secretsWarningPending());
    for (const QString &path : {config, bak})
        EXPECT_TRUE(readFile(path).contains("ProxyUserPassword=hunter2")) << path.toStdString();
}
