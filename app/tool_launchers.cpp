// The launch pattern of the tool windows and the table of the commands that use it.
#include "texts/texts.h"

#include "app/tool_launchers.h"

#include "app/dialogs.h"
#include "app/frm_ovelmark.h"
#include "crawler/domain_crawler.h"
#include "settings/app_settings.h"
#include "views/view_dispatcher.h"

#include <QAction>
#include <QFileInfo>
#include <QHash>

namespace ovl {
namespace {

// What a command hands its window besides the work mode.
enum class Input { WorkMode, PingItem };
// What follows the window's close.
enum class After { Refresh, UpdateManager };

// One launcher command: the action's object name, the window class whose opener it calls, the
// checks launch runs first, the work mode handed to the window and what follows its close.
struct LauncherRow
{
    const char *command;
    const char *windowClass;
    bool crawlCheck;   // does nothing while a crawl runs or stops
    bool dataCheck;    // needs an open result database
    int workMode;
    Input input;
    After after;
};

// Work modes of the tool windows, by their own numbering.
enum { dwmImages = 1, dwmContent = 2, dwmSourceCode = 3, dwmFiles = 4 };
enum { smwmAssistant = 1, smwmXML = 2, smwmHTML = 3, smwmText = 4, smwmVideo = 5, smwmImage = 6, smwmNews = 7 };
enum { wmAssistant = 1, wmPingAll = 2, wmPingUsingProfile = 3, wmPingUsingSelection = 4 };
enum { pswmGlobalSettings = 0, pswmPingServerList = 1, pswmPingServerProfileManager = 2 };
enum { smAnalyser = 0, smSitemap = 3 };

// A row's position is the index connectCommands captures for its action and launch reads back.
// Several commands share one window class and differ only in the work mode they pass.
const LauncherRow kLaunchers[] = {
    {"acSaveImagesToFolder", "TfrmDownloadImages", true, true, dwmImages, Input::WorkMode, After::Refresh},
    {"acContentDownloader", "TfrmDownloadImages", true, true, dwmContent, Input::WorkMode, After::Refresh},
    {"acTextDownloader", "TfrmDownloadImages", true, true, dwmSourceCode, Input::WorkMode, After::Refresh},
    {"acFileDownloader", "TfrmDownloadImages", true, true, dwmFiles, Input::WorkMode, After::Refresh},
    {"acSitemapCreationWizard", "TfrmSitemapCreationAssistant", true, true, smwmAssistant, Input::WorkMode,
     After::Refresh},
    {"acGenerateXMLSitemap", "TfrmSitemapCreationAssistant", true, true, smwmXML, Input::WorkMode, After::Refresh},
    {"acGenerateHTMLSitemap", "TfrmSitemapCreationAssistant", true, true, smwmHTML, Input::WorkMode, After::Refresh},
    {"acGenerateTXTSitemap", "TfrmSitemapCreationAssistant", true, true, smwmText, Input::WorkMode, After::Refresh},
    {"acGenerateVideoSitemap", "TfrmSitemapCreationAssistant", true, true, smwmVideo, Input::WorkMode,
     After::Refresh},
    {"acGenerateImageSitemap", "TfrmSitemapCreationAssistant", true, true, smwmImage, Input::WorkMode,
     After::Refresh},
    {"acGenerateNewsSitemap", "TfrmSitemapCreationAssistant", true, true, smwmNews, Input::WorkMode, After::Refresh},
    {"acPingURLAssistant", "TfrmUrlPingAssistant", true, true, wmAssistant, Input::WorkMode, After::Refresh},
    {"acPingURLAllServer", "TfrmUrlPingAssistant", true, true, wmPingAll, Input::PingItem, After::Refresh},
    {"acPingURLSelectedServers", "TfrmUrlPingAssistant", true, true, wmPingUsingProfile, Input::PingItem,
     After::Refresh},
    {"acPingURLShowingServerList", "TfrmUrlPingAssistant", true, true, wmPingUsingSelection, Input::PingItem,
     After::Refresh},
    {"acShowPingSettings", "TfrmPingServerSettings", false, false, pswmGlobalSettings, Input::WorkMode,
     After::Refresh},
    {"acShowPingServerList", "TfrmPingServerSettings", false, false, pswmPingServerList, Input::WorkMode,
     After::Refresh},
    {"acShowPingServerProfileManager", "TfrmPingServerSettings", false, false, pswmPingServerProfileManager,
     Input::WorkMode, After::Refresh},
    {"acAnalyserSettings", "TfrmSettings", false, false, smAnalyser, Input::WorkMode, After::Refresh},
    {"acSitemapOptions", "TfrmSettings", false, false, smSitemap, Input::WorkMode, After::Refresh},
    {"acLaunchUpdateManager", "TfrmUpdateManager", false, false, 0, Input::WorkMode, After::UpdateManager},
};

// The commands of the source and log viewer, which have handlers of their own.
const char *const kViewerCommands[] = {"acSourceFromDB", "acSourceFromWeb", "acViewLOGFile", "acViewSitemapInEditor"};
// The viewer's class; every command not found in kLaunchers resolves to it in rowWindow.
const char kViewerClass[] = "TfrmSourceCodeEditor";

// The openers of the tool windows that exist, by window class. A new tool window
// adds its opener here.
QHash<QString, ToolWindowOpener> &openers()
{
    // Built on first use from registerBuiltInToolWindows and kept for the process; setOpener edits
    // this same table, so a replaced opener stays in place until it is set again.
    static QHash<QString, ToolWindowOpener> table = [] {
        QHash<QString, ToolWindowOpener> t;
        registerBuiltInToolWindows(t);
        return t;
    }();
    return table;
}

} // namespace

// German when the settings object says so; English otherwise, including before the settings object
// exists.
QString ToolLaunchers::notAvailableText()
{
    // The text table holds no such sentence; it names a gap of this build, not a
    // message of the program's own.
    if (ApplicationSettings && ApplicationSettings->FCurrentLanguageID == lIdGerman)
        return QStringLiteral("Dieses Werkzeug ist in dieser Version noch nicht verf\u00fcgbar.");
    return QStringLiteral("This tool is not available in this version yet.");
}

namespace {

// Looks a command up in kLaunchers; a command not in the table, such as the viewer commands, gets
// the viewer class.
QString rowWindow(const char *command)
{
    for (const LauncherRow &row : kLaunchers)
        if (qstrcmp(row.command, command) == 0)
            return QString::fromLatin1(row.windowClass);
    return QString::fromLatin1(kViewerClass);
}

} // namespace

ToolLaunchers::ToolLaunchers(TfrmOvelmark &window) : m_window(window) {}

// A class counts as available only when its entry exists and holds a callable opener; an empty
// function stored for it counts as missing.
bool ToolLaunchers::windowAvailable(const QString &windowClass)
{
    const auto it = openers().constFind(windowClass);
    return it != openers().constEnd() && bool(*it);
}

// Returns an empty opener when the class had none. Passing an empty opener removes the entry
// rather than storing it, which windowAvailable reads as missing.
ToolWindowOpener ToolLaunchers::setOpener(const QString &windowClass, ToolWindowOpener opener)
{
    ToolWindowOpener previous = openers().value(windowClass);
    if (opener)
        openers().insert(windowClass, std::move(opener));
    else
        openers().remove(windowClass);
    return previous;
}

// Distinct classes in table order, the viewer last: the six classes of kLaunchers plus the viewer
// give seven entries.
QStringList ToolLaunchers::windowClasses()
{
    QStringList classes;
    for (const LauncherRow &row : kLaunchers)
        if (!classes.contains(QLatin1String(row.windowClass)))
            classes << QString::fromLatin1(row.windowClass);
    classes << QString::fromLatin1(kViewerClass);
    return classes;
}

void ToolLaunchers::connectCommands()
{
    // Each row's action calls launch with its position in kLaunchers.
    for (int i = 0; i < int(std::size(kLaunchers)); ++i)
        QObject::connect(m_window.action(QString::fromLatin1(kLaunchers[i].command)), &QAction::triggered, &m_window,
                         [this, i] { launch(i); });
    // The two source commands share sourceCommand; the flag chooses the stored source of the
    // selected row or a live fetch of its URL.
    QObject::connect(m_window.action(QStringLiteral("acSourceFromDB")), &QAction::triggered, &m_window,
                     [this] { sourceCommand(true); });
    QObject::connect(m_window.action(QStringLiteral("acSourceFromWeb")), &QAction::triggered, &m_window,
                     [this] { sourceCommand(false); });
    // The grid's context menu and the details page's button: the stored source of the row.
    QObject::connect(m_window.action(QStringLiteral("acShowEditSourceCode")), &QAction::triggered, &m_window,
                     [this] { sourceCommand(true); });
    QObject::connect(m_window.action(QStringLiteral("acViewLOGFile")), &QAction::triggered, &m_window,
                     [this] { fileCommand(false); });
    QObject::connect(m_window.action(QStringLiteral("acViewSitemapInEditor")), &QAction::triggered, &m_window,
                     [this] { fileCommand(true); });

    // The state table and the crawl messages enable commands by the work area's state;
    // a command whose window is missing is turned off again whenever that happens.
    auto guard = [this](const char *command) {
        QAction *a = m_window.action(QString::fromLatin1(command));
        const QString windowClass = rowWindow(command);
        // Qt emits changed on every change to the action, so any later enabling is answered here
        // by turning the command off again while its class lacks an opener; an available class is
        // left to the other code.
        QObject::connect(a, &QAction::changed, &m_window, [a, windowClass] {
            if (windowAvailable(windowClass))
                return;
            // Each setter is guarded by a compare: setEnabled and setToolTip emit changed again,
            // and on that second pass nothing differs, so the handler stops instead of calling
            // itself without end.
            if (a->isEnabled())
                a->setEnabled(false);
            const QString tip = notAvailableText();
            if (a->toolTip() != tip)
                a->setToolTip(tip);
        });
    };
    for (const LauncherRow &row : kLaunchers)
        guard(row.command);
    for (const char *command : kViewerCommands)
        guard(command);
    // The handlers only react to later changes, so the current state is corrected once here.
    applyAvailability();
}

void ToolLaunchers::applyAvailability()
{
    // Unlike the guard, this sets unconditionally and touches only commands whose window is
    // missing; available ones keep the state other code gave them.
    auto apply = [this](const char *command) {
        QAction *a = m_window.action(QString::fromLatin1(command));
        if (!windowAvailable(rowWindow(command))) {
            a->setEnabled(false);
            a->setToolTip(notAvailableText());
        }
    };
    for (const LauncherRow &row : kLaunchers)
        apply(row.command);
    for (const char *command : kViewerCommands)
        apply(command);
}

// Runs the launch pattern for the row at index: checks, inputs, the modal opener, then the
// follow-up the row names.
void ToolLaunchers::launch(int index)
{
    const LauncherRow &row = kLaunchers[index];
    const QString windowClass = QString::fromLatin1(row.windowClass);
    // Without an opener, crawler or settings object the command does nothing, not even a message.
    if (!windowAvailable(windowClass) || !DomainCrawler || !ApplicationSettings)
        return;
    // A nonzero FStatus means a crawl runs or stops; crawl-checked commands then return silently.
    if (row.crawlCheck && DomainCrawler->FStatus != 0)
        return;
    if (row.dataCheck && DomainCrawler->FResultDataBaseFileName.isEmpty()) {
        m_window.dialogs().information(&m_window, uiText(TextId::txtThereIsNoDomainDataAvailableMakeAnAnalys));
        return;
    }

    ToolLaunch launch;
    launch.owner = &m_window;
    launch.workMode = row.workMode;
    // The crawl's own file, not the copy a stored crawl is looked at through: some
    // tools write their results into it.
    launch.resultDatabase = DomainCrawler->FResultDataBaseFileName;
    bool open = true;
    // Ping commands take the selected row: ID 12 with URL u gives the single item 12#|UIS|#u. An
    // empty URL skips the window, but the follow-up below still runs.
    if (row.input == Input::PingItem) {
        const QString url = m_window.Views ? m_window.Views->SelectedRowValue(QStringLiteral("URL")).trimmed() : QString();
        const QString id = m_window.Views ? m_window.Views->SelectedRowValue(QStringLiteral("ID")).trimmed() : QString();
        open = !url.isEmpty();
        launch.url = url;
        launch.givenURLList << id + QStringLiteral("#|UIS|#") + url;
    }
    if (row.after == After::UpdateManager)
        ApplicationSettings->FFilesToUpdate.clear();

    if (open) {
        // Copied: the opener may replace the table's entry while its window is open.
        const ToolWindowOpener opener = openers().value(windowClass);
        opener(launch);
    }

    // After the update manager: when CloseApp is set the main window closes and nothing else runs;
    // otherwise settings are reloaded from their databases and the language reapplied before the
    // update check.
    if (row.after == After::UpdateManager) {
        if (ApplicationSettings->CloseApp) {
            m_window.close();
            return;
        }
        ApplicationSettings->LoadDataFromDatabases();
        m_window.SetLanguage(ApplicationSettings->FCurrentLanguageID);
        // Within its interval and without a word; the request runs off the window's thread.
        m_window.StartUpdateCheck(false);
        return;
    }
    // Other tools end by reapplying the current language and recomputing the buttons, whether or
    // not a window opened.
    m_window.SetLanguage(ApplicationSettings->FCurrentLanguageID);
    m_window.UpdateButtons();
}

void ToolLaunchers::sourceCommand(bool fromDatabase)
{
    const QString viewer = QString::fromLatin1(kViewerClass);
    if (!windowAvailable(viewer) || !DomainCrawler || !ApplicationSettings)
        return;
    m_window.UpdateButtons();
    // The other source command waits while the viewer is open.
    QAction *other = m_window.action(fromDatabase ? QStringLiteral("acSourceFromWeb") : QStringLiteral("acSourceFromDB"));
    // The other source command is off while this one runs and is turned back on at the end,
    // whether or not the viewer opened.
    other->setEnabled(false);

    ToolLaunch launch;
    launch.owner = &m_window;
    // The viewer gets DatabaseToRead rather than the crawl's own file, unlike the tools launch
    // opens.
    launch.resultDatabase = DomainCrawler->DatabaseToRead(); // the viewer only reads
    launch.url = m_window.Views ? m_window.Views->SelectedRowValue(QStringLiteral("URL")).trimmed() : QString();
    bool open = !launch.url.isEmpty();
    if (fromDatabase) {
        // No row on screen reads as id 0, which no row holds.
        const QString idText = m_window.Views ? m_window.Views->SelectedRowValue(QStringLiteral("ID")).trimmed() : QString();
        // ID text 42 gives 42; no text gives 0, which is let through; text that is no number gives
        // -1, which keeps the viewer closed.
        bool number = false;
        launch.id = idText.toLongLong(&number);
        if (!number)
            launch.id = idText.isEmpty() ? 0 : -1;
        // A stored source needs a URL, a usable ID and a database; a live fetch needs only the
        // URL.
        open = open && launch.id != -1 && !launch.resultDatabase.isEmpty();
        launch.workMode = vlSourceFromDB;
    } else {
        launch.workMode = vlSourceFromWeb;
    }
    if (open) {
        const ToolWindowOpener opener = openers().value(viewer);
        opener(launch);
    }
    other->setEnabled(true);
    m_window.SetLanguage(ApplicationSettings->FCurrentLanguageID);
    m_window.UpdateButtons();
}

void ToolLaunchers::fileCommand(bool sitemap)
{
    const QString viewer = QString::fromLatin1(kViewerClass);
    if (!windowAvailable(viewer) || !ApplicationSettings)
        return;
    // The filter's label follows the language; the extension and the starting folder follow the
    // command.
    const bool german = ApplicationSettings->FCurrentLanguageID == lIdGerman;
    QString filter;
    if (sitemap)
        filter = german ? QStringLiteral("Sitemap Datei (*.xml)") : QStringLiteral("Sitemap file (*.xml)");
    else
        filter = german ? QStringLiteral("LOG Datei (*.log)") : QStringLiteral("LOG file (*.log)");
    const QString file = m_window.dialogs().openFileName(
        &m_window, filter, sitemap ? QStringLiteral("xml") : QStringLiteral("log"),
        sitemap ? ApplicationSettings->SitemapFolder : ApplicationSettings->LOGFolder);
    // A log must exist as a file; a sitemap name only has to be non-empty.
    const bool open = sitemap ? !file.isEmpty() : (!file.isEmpty() && QFileInfo(file).isFile());
    if (open) {
        ToolLaunch launch;
        launch.owner = &m_window;
        launch.file = file;
        launch.workMode = sitemap ? vlSitemapFile : vlLOGFile;
        const ToolWindowOpener opener = openers().value(viewer);
        opener(launch);
    }
    // The language and buttons are refreshed even when the file dialog was cancelled.
    m_window.SetLanguage(ApplicationSettings->FCurrentLanguageID);
    m_window.UpdateButtons();
}

} // namespace ovl
