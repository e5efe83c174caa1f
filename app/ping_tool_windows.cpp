// The openers of the URL ping assistant and the ping server settings dialog.
#include "app/tool_launchers.h"

#include "app/frm_ovelmark.h"
#include "crawler/domain_crawler.h"
#include "settings/app_settings.h"
#include "tools/ping/frm_ping_server_settings.h"
#include "tools/ping/frm_url_ping_assistant.h"

namespace ovl {
namespace {

// dynamic_cast gives null when the owner is not the main window, and the returned help action then
// does nothing.
std::function<void()> helpOf(QWidget *owner)
{
    auto *window = dynamic_cast<TfrmOvelmark *>(owner);
    return [window] {
        if (window)
            window->OpenMakerLink(QStringLiteral("acShowHelpWebsite"));
    };
}

void openUrlPingAssistant(const ToolLaunch &launch)
{
    UrlPingAssistantInput in;
    in.database = launch.resultDatabase;
    if (ApplicationSettings) {
        // An empty stored user name falls back to a fixed default; the password and log folder are
        // taken as stored.
        in.connection.user = ApplicationSettings->ResultDBUserName.isEmpty() ? QStringLiteral("Tenvoric")
                                                                            : ApplicationSettings->ResultDBUserName;
        in.connection.password = ApplicationSettings->ResultDBPassword;
        in.logFolder = ApplicationSettings->LOGFolder;
    }
    // A file from disk runs none of its own code.
    in.connection.noDatabaseTriggers = true;
    // Mime types come from the live crawler only when the crawler and its list both exist.
    if (DomainCrawler && DomainCrawler->FMimeTypeList)
        in.mimeTypes = DomainCrawler->FMimeTypeList->Items();
    TfrmUrlPingAssistant window(in, launch.owner);
    window.openHelp = helpOf(launch.owner);
    for (const QString &item : launch.givenURLList)
        window.AddGivenURL(item);
    window.SetWorkMode(TURLPingAssistantWorkMode(launch.workMode));
    // The window is built and filled before this test, but it is shown only when a result database
    // is given.
    if (in.database.isEmpty())
        return;   // nothing to ping without an open crawl
    window.exec();
}

void openPingServerSettings(const ToolLaunch &launch)
{
    TfrmPingServerSettings dialog(launch.owner);
    dialog.openHelp = helpOf(launch.owner);
    // The work mode, then Load, then the modal exec: the dialog is filled before it shows.
    dialog.SetWorkMode(TPingServerWorkMode(launch.workMode));
    dialog.Load();
    dialog.exec();
}

} // namespace

void registerPingToolWindows(QHash<QString, ToolWindowOpener> &table)
{
    // The keys are the window class names; each opener returns after its window closes, or for the
    // ping assistant, at once when no database is given.
    table.insert(QStringLiteral("TfrmUrlPingAssistant"), &openUrlPingAssistant);
    table.insert(QStringLiteral("TfrmPingServerSettings"), &openPingServerSettings);
}

} // namespace ovl
