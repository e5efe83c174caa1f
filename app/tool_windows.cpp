// The tool windows that the main window's launcher commands can open, by window
// class. A command whose window is not listed here stays disabled.
#include "app/tool_launchers.h"

#include "app/frm_ovelmark.h"
#include "app/settings_dialog/frm_settings.h"
#include "app/update_manager/frm_update_manager.h"
#include "crawler/domain_crawler.h"
#include "settings/app_settings.h"
#include "settings/global_routines.h"
#include "tools/downloader/frm_download_images.h"
#include "tools/sitemaps/frm_sitemap_assistant.h"
#include "tools/source_viewer/frm_source_code_editor.h"

#include <QMessageBox>

namespace ovl {
namespace {

// Builds the viewer as a local dialog owned by launch.owner and picks its loader by work mode; an
// unknown mode returns without showing it. The viewer is destroyed when the function returns.
void openSourceViewer(const ToolLaunch &launch)
{
    TfrmSourceCodeEditor viewer(launch.owner);
    // A live fetch goes through the crawl's proxy when it uses one.
    if (DomainCrawler && DomainCrawler->FUseProxyServer) {
        viewer.fetchOptions.useProxy = true;
        viewer.fetchOptions.proxyHost = DomainCrawler->FProxyServer;
        viewer.fetchOptions.proxyPort = DomainCrawler->FProxyServerPort;
        viewer.fetchOptions.proxyUser = DomainCrawler->FProxyUsername;
        viewer.fetchOptions.proxyPassword = DomainCrawler->FProxyPassword;
    }
    // Loading runs before exec, so any std::exception from a loader is caught before the dialog
    // appears.
    try {
        switch (launch.workMode) {
        case vlSourceFromDB:
            viewer.LoadDBSource(launch.url, launch.id, launch.resultDatabase);
            break;
        case vlSourceFromWeb:
            viewer.LoadSource(launch.url, true);
            break;
        case vlLOGFile:
            viewer.ShowLOG(launch.file);
            break;
        case vlSitemapFile:
            viewer.ShowSitemap(2, launch.file);
            break;
        default:
            return;
        }
    } catch (const std::exception &e) {
        // The database or the file could not be read: the viewer is not shown.
        QMessageBox::critical(launch.owner, QString(), QString::fromUtf8(e.what()));
        return;
    }
    viewer.exec();
}

// Gathers the assistant's input from the settings object and the crawler, each only when it
// exists, then runs the assistant modally in the launch's work mode.
void openSitemapAssistant(const ToolLaunch &launch)
{
    sitemaps::SitemapAssistantInput in;
    in.database = launch.resultDatabase;
    if (ApplicationSettings) {
        // An empty stored user name is replaced by a fixed default; the password is passed as
        // stored, even when empty.
        in.connection.user = ApplicationSettings->ResultDBUserName.isEmpty() ? QStringLiteral("Tenvoric")
                                                                            : ApplicationSettings->ResultDBUserName;
        in.connection.password = ApplicationSettings->ResultDBPassword;
        in.sitemapFolder = ApplicationSettings->SitemapFolder;
        in.logFolder = ApplicationSettings->LOGFolder;
        in.helpBase = ApplicationSettings->MakerWebURL;
    }
    // A file from disk runs none of its own code.
    in.connection.noDatabaseTriggers = true;
    if (DomainCrawler) {
        in.startURL = DomainCrawler->FAnalyseURL;
        in.host = DomainCrawler->FParsedURLHost;
        if (DomainCrawler->FMimeTypeList)
            in.mimeTypes = DomainCrawler->FMimeTypeList->Items();
    }
    sitemaps::TfrmSitemapCreationAssistant window(in, launch.owner);
    // The log and the sitemap open in the source viewer.
    window.showFile = [](QWidget *owner, const QString &, const QString &file, int workMode) {
        TfrmSourceCodeEditor viewer(owner);
        try {
            if (workMode < 0)
                viewer.ShowSitemapLOGList(file);
            else
                viewer.ShowSitemap(workMode, file);
        } catch (const std::exception &e) {
            QMessageBox::critical(owner, QString(), QString::fromUtf8(e.what()));
            return;
        }
        viewer.exec();
    };
    // The launch's work mode is cast straight to the assistant's enum, so rows in kLaunchers must
    // use its numbering.
    window.SetWorkMode(sitemaps::TSitemapCreationAssistantWorkMode(launch.workMode));
    window.exec();
}

// Builds the downloader's input like the assistant's, adding the download folder, the reference
// database in the settings folder and the run's user agent and proxy.
void openDownloader(const ToolLaunch &launch)
{
    downloader::DownloaderInput in;
    in.database = launch.resultDatabase;
    in.connection.noDatabaseTriggers = true;   // a file from disk runs none of its own code
    if (ApplicationSettings) {
        const TApplicationSettingsObject &s = *ApplicationSettings;
        in.connection.user = s.ResultDBUserName.isEmpty() ? QStringLiteral("Tenvoric") : s.ResultDBUserName;
        in.connection.password = s.ResultDBPassword;
        in.downloadFolder = s.DownloadFolder;
        in.referenceDatabase = JoinPath(s.SettingsFolder, QStringLiteral("MIMETypeDB.db"));
        in.helpBase = s.MakerWebURL;
        in.run.logFolder = s.LOGFolder;
        in.run.userAgent = s.FCurrentUserAgent;
        // The proxy is used only when the setting is on and a host is given; its four values are
        // copied either way.
        in.run.useProxy = s.FUseProxySettings && !s.FProxyServer.isEmpty();
        in.run.proxy = {s.FProxyServer, s.FProxyServerPort, s.FProxyUserName, s.FProxyUserPassword};
    }
    if (DomainCrawler) {
        in.run.startURL = DomainCrawler->FAnalyseURL;
        in.run.host = DomainCrawler->FParsedURLHost;
        if (DomainCrawler->FMimeTypeList)
            in.mimeTypes = DomainCrawler->FMimeTypeList->Items();
    }
    downloader::TfrmDownloadImages window(in, launch.owner);
    // The run's log opens in the viewer as a log list; a read error shows a message instead.
    window.showLog = [](QWidget *owner, const QString &file) {
        TfrmSourceCodeEditor viewer(owner);
        try {
            viewer.ShowSitemapLOGList(file);
        } catch (const std::exception &e) {
            QMessageBox::critical(owner, QString(), QString::fromUtf8(e.what()));
            return;
        }
        viewer.exec();
    };
    window.SetWorkMode(downloader::TDownloadWorkMode(launch.workMode));
    window.exec();
}

} // namespace

// Inserts the openers this build has; QHash::insert replaces an existing key, so a later
// registration of the same class wins over an earlier one.
void registerBuiltInToolWindows(QHash<QString, ToolWindowOpener> &table)
{
    table.insert(QStringLiteral("TfrmSourceCodeEditor"), &openSourceViewer);
    table.insert(QStringLiteral("TfrmSitemapCreationAssistant"), &openSitemapAssistant);
    table.insert(QStringLiteral("TfrmDownloadImages"), &openDownloader);
    table.insert(QStringLiteral("TfrmSettings"), [](const ToolLaunch &launch) {
        // The cast is null when the owner is not the main window; the help callback then does
        // nothing.
        auto *window = dynamic_cast<TfrmOvelmark *>(launch.owner);
        ShowSettingsDialog(launch.owner, static_cast<TSettingsMode>(launch.workMode), QString(), [window] {
            if (window)
                window->OpenMakerLink(QStringLiteral("acShowHelpWebsite"));
        });
    });
    registerPingToolWindows(table);
    table.insert(QStringLiteral("TfrmUpdateManager"), [](const ToolLaunch &launch) { ShowUpdateManager(launch.owner); });
}

} // namespace ovl
