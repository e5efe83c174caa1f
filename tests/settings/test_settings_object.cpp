/*
 * Checks what constructing TApplicationSettingsObject does inside a throwaway home folder with an
 * in-memory secret store. The constructor builds a product folder under the documents folder, with
 * fixed subfolders and settings file names, and creates any missing parent folders. It also fills
 * defaults, built-in lists and the reference tag lists. Each test makes its own TempHome first,
 * then reads public fields directly. The settings-mode argument decides which subfolders exist,
 * and the proxy snapshot setter and getter are checked as a round trip.
 */
#include "settings/app_settings.h"
#include "settings/secret_store.h"
#include "support/temp_home.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace ovl;

namespace {
// Each call makes a new store, so no secret written in one test is seen by another.
std::shared_ptr<SecretStore> memoryStore()
{
    return std::make_shared<MemorySecretStore>();
}
} // namespace

TEST(SettingsObject, CreationBuildsTheFolderTreeAndFileNames)
{
    // Declared before the settings object, so it exists when the constructor creates folders and,
    // being destroyed last, outlives the object.
    test::TempHome home;
    TApplicationSettingsObject s(asmOvelmark, memoryStore());
    // The product path ends with a slash, so names are appended without a separator, e.g. product
    // + "config.adf" or product + "Reports".
    const QString product = home.documents() + "/Tenvoric/Ovelmark/";

    EXPECT_EQ(s.tempappname, "Ovelmark");
    EXPECT_EQ(s.SettingsFolder, product);
    EXPECT_EQ(s.SettingsFileName, product + "config.adf");
    EXPECT_EQ(s.PingServerFileName, product + "pingserver.adf");
    EXPECT_EQ(s.PingServerConfigFileName, product + "pingserverconfig.adf");
    EXPECT_EQ(s.PingServerProfilesFileName, product + "pingserverprofiles.adf");

    // Pairs each folder field with its expected last path element; unlike SettingsFolder, these
    // fields carry no trailing slash.
    const std::pair<QString, const char *> folders[] = {
        {s.ReportsFolder, "Reports"},   {s.ProjectFolder, "Projects"}, {s.ProfilesFolder, "Profiles"},
        {s.LOGFolder, "LOGs"},          {s.ExportFolder, "Exports"},   {s.SitemapFolder, "Sitemaps"},
        {s.DownloadFolder, "Downloads"}, {s.TempFolder, "Temp"},       {s.ResultDBFolder, "Results"},
    };
    for (const auto &[field, name] : folders) {
        EXPECT_EQ(field, product + name);
        // Streaming the name into the failure message shows which folder was not a directory.
        EXPECT_TRUE(QFileInfo(field).isDir()) << name;
    }
    // Creation never writes the settings file.
    EXPECT_FALSE(QFileInfo::exists(s.SettingsFileName));
}

TEST(SettingsObject, OtherModesMakeNoProjectOrProfileFolders)
{
    test::TempHome home;
    // The maker's folder exists already, the product folder not.
    QDir().mkpath(home.documents() + "/Tenvoric");
    // Only the parent exists here, so construction must create the product folder itself and the
    // log and results folders beneath it.
    TApplicationSettingsObject s(asmAll, memoryStore());
    EXPECT_TRUE(QFileInfo(s.LOGFolder).isDir());
    EXPECT_TRUE(QFileInfo(s.ResultDBFolder).isDir());
    EXPECT_FALSE(QFileInfo::exists(s.ProjectFolder));
    EXPECT_FALSE(QFileInfo::exists(s.ProfilesFolder));
    // The project path is still derived from SettingsFolder even though the folder was not made in
    // this mode.
    EXPECT_EQ(s.ProjectFolder, s.SettingsFolder + "Projects");
}

TEST(SettingsObject, MissingDocumentsFolderIsCreated)
{
    test::TempHome home;
    // Removing the whole documents folder checks that creation builds every missing level, not
    // just the last one.
    QDir(home.documents()).removeRecursively();
    TApplicationSettingsObject s(asmOvelmark, memoryStore());
    EXPECT_TRUE(QFileInfo(s.SettingsFolder).isDir());
    EXPECT_TRUE(QFileInfo(s.TempFolder).isDir());
}

TEST(SettingsObject, CreationDefaults)
{
    test::TempHome home;
    TApplicationSettingsObject s(asmOvelmark, memoryStore());

    EXPECT_EQ(s.FAppMode, amIdle);
    EXPECT_EQ(s.FAppSettingsMode, asmOvelmark);
    EXPECT_EQ(s.FCurrentLanguageID, lIdGerman);
    EXPECT_EQ(s.FUpdateIntervall, uiStartUp);
    EXPECT_EQ(s.FLastUpdateCheck, 0);
    EXPECT_EQ(s.ReportTemplateID, 0);
    EXPECT_EQ(s.ResultDBUserName, "Tenvoric");
    EXPECT_TRUE(s.ResultDBPassword.isEmpty());

    // Before the look-ups and the update check.
    EXPECT_EQ(s.InstalledOvelmarkFileSize, -1);
    // Installed sizes start at -1 while the web size starts at 0, so a check for an unknown
    // installed size must compare against -1.
    EXPECT_EQ(s.InstalledLumbriskFileSize, -1);
    EXPECT_EQ(s.InstalledGlimmersetFileSize, -1);
    EXPECT_EQ(s.WebOvelmarkFileSize, 0);
    EXPECT_FALSE(s.UpdateAvailable || s.OvelmarkUpdateAvailable || s.LumbriskUpdateAvailable ||
                 s.GlimmersetUpdateAvailable);

    EXPECT_EQ(s.FNumberOfThreads, 10);
    EXPECT_EQ(s.FThreadPriority, 3);
    EXPECT_EQ(s.FThreadCreationDelay, 250);
    EXPECT_EQ(s.FProxyServerPort, 8080);
    EXPECT_EQ(s.FHTTPConnectionReadTimeOut, 60000);
    EXPECT_EQ(s.FHTTPConnectionTimeOut, 90000);
    EXPECT_TRUE(s.FDetectImagesAndFiles && s.FHTMLTagAnalysis && s.FCSSTagAnalysis);
    EXPECT_TRUE(s.FExtractURLContentForAnalysis);
    EXPECT_FALSE(s.FAnalyseExternalURLs);
    EXPECT_EQ(s.FScreenShotWidth, 1024);
    EXPECT_EQ(s.FScreenShotHeight, 768);
    EXPECT_EQ(s.FGeoIpInfoAnalysationDepth, 1);
    EXPECT_EQ(s.FMaxURLLevel, 10);

    // The notices start quiet; the export and print groups start where a file
    // without their keys would put them.
    EXPECT_FALSE(s.FUseNotifications || s.FntOnAnalysisFinished || s.FnmMessageDialog || s.FnmNotificationSound);
    EXPECT_TRUE(s.FCSVAlwaysQuote && s.FPDFEmbedFonts && s.FReportXLSBackGround && s.FReportPDFPermissionPrint);
    EXPECT_EQ(s.FHTMLTableWidth, 100);
    EXPECT_EQ(s.FTablePrintSettingsTopMargin, 10);
    EXPECT_EQ(s.FTablePrintSettingsTitleSpacing, 10);
    EXPECT_EQ(s.FTablePrintPageOrientation, 1);
    EXPECT_EQ(s.FCSVDelimiterChar, ";");
    EXPECT_EQ(s.FReportImageExportJPEGQuality, 90);

    // Detail rows, social media and colours.
    EXPECT_TRUE(s.SaveExtInfoInDB && s.SaveExtImageInfoInDB && s.SaveExtMajorTagsInfoInDB && s.SocialMediaAnalysis &&
                s.FBAnalysis);
    EXPECT_FALSE(s.FUseDisallows || s.FUseAllows);
    EXPECT_FALSE(s.UseLOGDatabase || s.USeLOGDatabasePrepare || s.UseLGOURLEncoding);
    EXPECT_EQ(s.HTTPStatus1XXURLColor, 16711680);
    EXPECT_EQ(s.HTTPStatus2XXURLColor, 32768);
    EXPECT_EQ(s.HTTPStatus4XXURLColor, 255);
    EXPECT_EQ(s.PendingURLColor, 16711680);
    EXPECT_EQ(s.EmbeddedDataURLColor, 32768);
    EXPECT_TRUE(s.FUseColorForItemStatus);
    EXPECT_EQ(s.TitleTagMinLength, 50);
    EXPECT_EQ(s.KeywordTagMaxLength, 175);
    EXPECT_EQ(s.H6TagMaxLength, 60);
}

TEST(SettingsObject, BuiltInLists)
{
    test::TempHome home;
    TApplicationSettingsObject s(asmOvelmark, memoryStore());

    // ASSERT stops the test on a wrong size, so first() and last() below never run on a list that
    // might be empty.
    ASSERT_EQ(s.FUserAgentList.size(), 11);
    EXPECT_EQ(s.FUserAgentList.first(), s.FCurrentUserAgent);
    EXPECT_EQ(s.FCurrentUserAgent, "Tenvoric SEO Software");
    EXPECT_EQ(s.FUserAgentList.last(), "Opera/9.62 (Windows NT 5.1; U; zh-cn) Presto/2.1.1");

    EXPECT_TRUE(s.FAvailableTableItems.isEmpty());
    ASSERT_EQ(s.FSelectedTableItems.count(), 15);
    // Kept in case-insensitive alphabetical order, not in the order of adding.
    QStringList sorted = s.FSelectedTableItems.items();
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(s.FSelectedTableItems.items(), sorted);
    EXPECT_EQ(s.FSelectedTableItems.at(0), "sColumnAnalysisTime");
    // A name that differs only in case from an existing item is refused with false and leaves the
    // count at 15, so duplicates are found case-insensitively.
    EXPECT_FALSE(s.FSelectedTableItems.add("SCOLUMNURL"));
    EXPECT_EQ(s.FSelectedTableItems.count(), 15);

    EXPECT_TRUE(s.OvelmarkURLHistory.isEmpty());
    EXPECT_TRUE(s.FFilesToUpdate.isEmpty());
    // The shipped reference database was put in place and read.
    EXPECT_FALSE(s.FHTMLTagList.isEmpty());
    EXPECT_FALSE(s.FCSSTagList.isEmpty());
}

TEST(SettingsObject, DetailViewDataObjectAndProxySnapshot)
{
    // The detail view object needs no home folder, so it is checked before any TempHome exists.
    TDetailViewDataObject d;
    EXPECT_EQ(d.ViewLayout, 0);
    EXPECT_EQ(d.ID, 0);
    EXPECT_TRUE(d.Title.isEmpty() && d.Description.isEmpty());

    test::TempHome home;
    TApplicationSettingsObject s(asmOvelmark, memoryStore());
    TApplicationSettingsObject::ProxySnapshot v;
    v.UseProxySettings = true;
    v.ProxyServer = "proxy.local";
    v.ProxyServerPort = 3128;
    v.CurrentUserAgent = "UA";
    // The whole snapshot is set at once; the user agent it carries is checked through
    // FCurrentUserAgent, while the proxy values are read back through proxySnapshot().
    s.setProxyAndUserAgent(v);
    const auto snap = s.proxySnapshot();
    EXPECT_TRUE(snap.UseProxySettings);
    EXPECT_EQ(snap.ProxyServer, "proxy.local");
    EXPECT_EQ(snap.ProxyServerPort, 3128);
    EXPECT_EQ(s.FCurrentUserAgent, "UA");
}
