// The commands that act outside the analysis: opening and emptying the program's
// output folders, the maker's web pages, the e-mail to the maker, and the URL of the
// selected result row in one or every installed browser.
#include "texts/texts.h"

#include "app/dialogs.h"
#include "app/frm_ovelmark.h"
#include "views/view_dispatcher.h"
#include "app/output_folders.h"
#include "crawler/domain_crawler.h"
#include "settings/global_routines.h"
#include "settings/gui/global_routines_gui.h"
#include "reports/engine/report_preview.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QStackedWidget>
#include <QResizeEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QWheelEvent>
#include <QUrl>

namespace ovl {

namespace {

struct FolderCommand
{
    const char *openAction;
    const char *emptyAction;
    // The folder is held as a pointer to a member of the settings object, not as a path, and is
    // read through ApplicationSettings each time a command runs. So a folder changed in the
    // settings takes effect on the next click without reconnecting anything.
    QString TApplicationSettingsObject::*folder;
    EmptyFolderMode mode;
    TextId title, instruction, content;
};

// One entry serves both the open and the empty command of a folder. The log folder is the only
// entry emptied with ContentsOnly. That mode also decides, in EmptyOutputFolder, whether the wait
// cursor appears.
const FolderCommand kFolderCommands[] = {
    {"acOpenResultDBFolder", "acEmptyDBFolder", &TApplicationSettingsObject::ResultDBFolder,
     EmptyFolderMode::RecreateFolder, TextId::txtEmptyDatabaseFolder_2,
     TextId::txtDoYouReallyWantToDeleteAllAnalysisResult, TextId::txtAllYourResultDatabasesInThisFolderAndThe},
    {"acOpenDownloadFolder", "acEmptyDownloadFolder", &TApplicationSettingsObject::DownloadFolder,
     EmptyFolderMode::RecreateFolder, TextId::txtEmptyDownloadFolder_2,
     TextId::txtDoYouReallyWantToDeleteAllDownloadsFromT, TextId::txtAllYourDownloadsInThisFolderAndTheSubfol},
    {"acOpenExportFolder", "acEmptyExportFolder", &TApplicationSettingsObject::ExportFolder,
     EmptyFolderMode::RecreateFolder, TextId::txtEmptyExportFolder, TextId::txtDoYouReallyWantToDeleteAllExportedDataFr,
     TextId::txtAllYourExportedDataInThisFolderAndTheSub},
    {"acOpenLOGFolder", "acEmptyLOGFolder", &TApplicationSettingsObject::LOGFolder, EmptyFolderMode::ContentsOnly,
     TextId::txtEmptyLogFolder, TextId::txtDoYouReallyWantToDeleteAllLogFilesFromTh,
     TextId::txtAllYourLogFilesInThisFolderAndTheSubfold},
    {"acOpenReportFolder", "acEmptyReportsFolder", &TApplicationSettingsObject::ReportsFolder,
     EmptyFolderMode::RecreateFolder, TextId::txtEmptyReportsFolder, TextId::txtDoYouReallyWantToDeleteAllReportsFromThe,
     TextId::txtAllYourReportsInThisFolderAndTheSubfolde},
    {"acOpenSitemapFolder", "acEmptySitemapFolder", &TApplicationSettingsObject::SitemapFolder,
     EmptyFolderMode::RecreateFolder, TextId::txtEmptySitemapFolder, TextId::txtDoYouReallyWantToDeleteAllSitemapsFromTh,
     TextId::txtAllYourSitemapsInThisFolderAndTheSubfold},
};

// The search is linear and matches either of an entry's two action names. The returned pointer
// refers to the static table. A name found in neither column gives nullptr, and both folder
// commands then return without doing anything.
const FolderCommand *folderCommand(const QString &actionName)
{
    for (const FolderCommand &c : kFolderCommands)
        if (actionName == QLatin1String(c.openAction) || actionName == QLatin1String(c.emptyAction))
            return &c;
    return nullptr;
}

// The maker's web pages, below the base address of the MakerWebURL setting.
struct MakerPage
{
    const char *action, *german, *english;
};
const MakerPage kMakerPages[] = {
    {"acShowWebSite", "/de/", "/en/"},
    {"acShowProductWebsite", "/de/produkte/Ovelmark", "/en/products/Ovelmark"},
    {"acShowHelpWebsite", "/de/produkte/Ovelmark/Ovelmark-online-hilfe", "/en/products/Ovelmark/Ovelmark-online-help"},
    {"acLaunchHelp", "/de/hilfe-center", "/en/help-center"},
    {"acContactForm", "/de/kontakt", "/en/contact"},
    {"acErrorReportForm", "/de/fehler-melden", "/en/error-report"},
    {"acFeatureRequestForm", "/de/feature-anfragen", "/en/feature-request"},
};
// These addresses are opened exactly as written, whatever the language and whatever the
// MakerWebURL setting holds.
struct SingleLink
{
    const char *action, *address;
};
const SingleLink kSingleLinks[] = {
    {"acLaunchBugTracker", "http://bugs.tenvoric.com/"},
    {"acFBSite", "https://www.facebook.com/tenvoric"},
    {"acTwitterSite", "https://twitter.com/tenvoric"},
    {"acGooglePlusSite", "https://plus.google.com/+tenvoric"},
};
const char *const kMakerEMail = "info@tenvoric.com";

// Only web addresses go to a browser: anything else (a file, a command-like text,
// another scheme) could make the browser or the desktop do something else.
bool isWebAddress(const QString &url)
{
    // In StrictMode an invalid character makes the URL invalid instead of being corrected. A file
    // path, an ftp address or an http address with no host all return false.
    const QUrl u(url, QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    return u.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !u.host().isEmpty();
}

// The room left of the ribbon's tabs: the tab widget lays its tab bar out after the
// corner widget's size hint, so the margin says its width there.
class TabStartMargin : public QWidget
{
public:
    using QWidget::QWidget;
    // The width of 105 matches the setFixedWidth in resizeEvent, so the size hint and the actual
    // size agree.
    QSize sizeHint() const override { return QSize(105, 1); }
};

QString failureText(const QString &detail)
{
    // Without a settings object the message falls back to English. The detail from the emptying
    // routine is always appended on a second line.
    const bool german = ApplicationSettings && ApplicationSettings->FCurrentLanguageID == lIdGerman;
    return (german ? QStringLiteral("Das Verzeichnis konnte nicht vollständig geleert werden.")
                   : QStringLiteral("The folder could not be emptied completely.")) +
           QLatin1Char('\n') + detail;
}

} // namespace

void TfrmOvelmark::connectFolderCommands()
{
    // Each opener is filled in only when it is still empty, so one set on m_options before this
    // call is kept.
    if (!m_options.openWithDesktop)
        m_options.openWithDesktop = [](const QString &target) {
            // A target that begins with '/' becomes a local-file URL. Anything else, such as a
            // mailto: text or a web address, is parsed as a URL as it stands.
            const QUrl url = target.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(target) : QUrl(target);
            return QDesktopServices::openUrl(url);
        };
    if (!m_options.runBrowser)
        m_options.runBrowser = [](const QString &program, const QString &url) { OpenURLWithParams(program, url, false); };

    // Each lambda captures only the action name, so the table entry is looked up again each time
    // the action triggers.
    for (const FolderCommand &c : kFolderCommands) {
        const QString open = QString::fromLatin1(c.openAction), empty = QString::fromLatin1(c.emptyAction);
        connect(action(open), &QAction::triggered, this, [this, open] { OpenOutputFolder(open); });
        connect(action(empty), &QAction::triggered, this, [this, empty] { EmptyOutputFolder(empty); });
    }
    for (const MakerPage &p : kMakerPages) {
        const QString name = QString::fromLatin1(p.action);
        connect(action(name), &QAction::triggered, this, [this, name] { OpenMakerLink(name); });
    }
    for (const SingleLink &l : kSingleLinks) {
        const QString name = QString::fromLatin1(l.action);
        connect(action(name), &QAction::triggered, this, [this, name] { OpenMakerLink(name); });
    }
    connect(action(QStringLiteral("acEMailContact")), &QAction::triggered, this, [this] {
        const QString mail = QStringLiteral("mailto:") + QString::fromLatin1(kMakerEMail);
        // The desktop opener reports false when nothing can handle mailto:, which is read here as
        // "no default e-mail client".
        if (!m_options.openWithDesktop(mail))
            dialogs().taskMessage(this, Dialogs::TaskIcon::Error, QApplication::applicationName(),
                                  uiText(TextId::txtThereIsNoDefaultEmailClientSetForThisUse), QString());
    });
    connect(action(QStringLiteral("acOpenInDefaultBrowser")), &QAction::triggered, this,
            [this] { acOpenInDefaultBrowserExecute(); });
    connect(action(QStringLiteral("acOpenInAllBrowsers")), &QAction::triggered, this,
            [this] { acOpenInAllBrowsersExecute(); });
    // Only menu items that carry data (a browser index) and are not registered in m_actions get a
    // handler. m_actions.key returns an empty name for an item it does not know.
    for (const char *menuName : {"OpenInBrowserPopUp", "AV2OpenInBrowserMenu"}) {
        if (QMenu *m = menu(QString::fromLatin1(menuName)))
            for (QAction *item : m->actions())
                if (item->data().isValid() && !m_actions.key(item).size())
                    connect(item, &QAction::triggered, this, [this, item] { OpenInBrowserMenuItemClick(item); });
    }
}

// An unknown action name or missing settings ends the command silently. Whether the folder
// actually opened is not checked.
void TfrmOvelmark::OpenOutputFolder(const QString &actionName)
{
    const FolderCommand *c = folderCommand(actionName);
    if (!c || !ApplicationSettings)
        return;
    const QString folder = ApplicationSettings->*(c->folder);
    m_options.openWithDesktop(folder);
}

// Returns false for an unknown action, missing settings, a declined confirmation, or an emptying
// that failed. Returns true only when EmptyProgramFolder reports Ok.
bool TfrmOvelmark::EmptyOutputFolder(const QString &actionName)
{
    const FolderCommand *c = folderCommand(actionName);
    if (!c || !ApplicationSettings)
        return false;
    if (!dialogs().taskConfirm(this, Dialogs::TaskIcon::Warning, uiText(c->title), uiText(c->instruction),
                               uiText(c->content), false))
        return false;
    const QString folder = ApplicationSettings->*(c->folder);
    // Only the result-database folder is compared by member pointer, because its open database
    // file has to be released before the folder can be emptied.
    const bool results = c->folder == &TApplicationSettingsObject::ResultDBFolder;
    const bool waitCursor = c->mode == EmptyFolderMode::RecreateFolder;
    if (waitCursor)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    // The result-database branch closes the database and then waits with messages; every other
    // folder only processes pending events before deleting.
    if (results) {
        // The open result database is closed first so that its file can go; only
        // when the close command may run (never during a crawl).
        QAction *close = action(QStringLiteral("acCloseDB"));
        // When the close action is disabled the database stays open, and emptying may then fail on
        // its file; that failure is reported like any other.
        if (close->isEnabled())
            close->trigger();
        WaitWithMessages(150);
    } else {
        // Processing events here lets the confirmation dialog disappear and the wait cursor show
        // before the deletion blocks the thread.
        QApplication::processEvents();
    }
    const EmptyFolderResult r = EmptyProgramFolder(ApplicationSettings->SettingsFolder, folder, c->mode);
    if (results)
        WaitWithMessages(150);
    // The cursor is restored before any error box, so the message is never shown under the wait
    // cursor.
    if (waitCursor)
        QApplication::restoreOverrideCursor();
    QApplication::processEvents();
    if (!r.Ok)
        dialogs().taskMessage(this, Dialogs::TaskIcon::Error, uiText(c->title), failureText(r.Error), QString());
    return r.Ok;
}

void TfrmOvelmark::OpenMakerLink(const QString &actionName)
{
    if (!ApplicationSettings)
        return;
    const TLanguageID lang = ApplicationSettings->FCurrentLanguageID;
    // Trailing slashes are removed from the base address because every page path starts with '/'.
    // A base ending in "//" thus yields a single slash before "/en/contact".
    QString base = ApplicationSettings->MakerWebURL.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    for (const MakerPage &p : kMakerPages) {
        if (actionName != QLatin1String(p.action))
            continue;
        // Only German and English have page paths. Another language opens nothing, yet the return
        // below still skips the single-link table.
        if (lang == lIdGerman)
            m_options.openWithDesktop(base + QString::fromLatin1(p.german));
        else if (lang == lIdEnglish)
            m_options.openWithDesktop(base + QString::fromLatin1(p.english));
        return;
    }
    for (const SingleLink &l : kSingleLinks)
        if (actionName == QLatin1String(l.action))
            m_options.openWithDesktop(QString::fromLatin1(l.address));
}

QString TfrmOvelmark::SelectedRowURL() const
{
    // Yields an empty string when there are no views. The URL column's value is trimmed so that
    // surrounding spaces do not fail the web-address check.
    return Views ? Views->SelectedRowValue(QStringLiteral("URL")).trimmed() : QString();
}

void TfrmOvelmark::acOpenInDefaultBrowserExecute()
{
    UpdateButtons();
    const QString url = SelectedRowURL();
    // A selected value that is not an http or https address with a host is dropped without any
    // message.
    if (!url.isEmpty() && isWebAddress(url))
        m_options.openWithDesktop(url);
    if (ApplicationSettings)
        SetLanguage(ApplicationSettings->FCurrentLanguageID);
    UpdateButtons();
}

void TfrmOvelmark::acOpenInAllBrowsersExecute()
{
    UpdateButtons();
    const QString url = SelectedRowURL();
    // The URL is passed to every installed browser in list order; an empty browser list opens
    // nothing.
    if (!url.isEmpty() && isWebAddress(url))
        for (const TBrowserInfo &b : InstalledBrowsers)
            m_options.runBrowser(b.BrowserExecutable, url);
    if (ApplicationSettings)
        SetLanguage(ApplicationSettings->FCurrentLanguageID);
    UpdateButtons();
}

void TfrmOvelmark::OpenInBrowserMenuItemClick(QAction *Sender)
{
    UpdateButtons();
    const QString url = SelectedRowURL();
    if (Sender && !url.isEmpty() && isWebAddress(url)) {
        bool ok = false;
        // The item's data is the browser's index. With three installed browsers, index 3 or a
        // non-numeric value is ignored.
        const int index = Sender->data().toInt(&ok);
        if (ok && index >= 0 && index < int(InstalledBrowsers.size()))
            m_options.runBrowser(InstalledBrowsers[size_t(index)].BrowserExecutable, url);
    }
    if (ApplicationSettings)
        SetLanguage(ApplicationSettings->FCurrentLanguageID);
    UpdateButtons();
}

void TfrmOvelmark::FormMouseWheel(QObject *watched, QWheelEvent *e)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    // Wheel events from widgets in other top-level windows, such as dialogs, do not scroll the
    // previews.
    if (!widget || widget->window() != this)
        return;
    // An unhandled wheel event travels up to each parent in turn; only its first
    // delivery counts as a step.
    if (!e->spontaneous() && e->timestamp() == m_lastWheelStamp)
        return;
    m_lastWheelStamp = e->timestamp();
    // A step is 120 eighths of a degree; finer wheels add up to whole steps.
    m_wheelRest += e->angleDelta().y();
    // Division truncates toward zero and the remainder is kept. Two events of 60 give 0 steps,
    // then 1 step with a rest of 0. An event of -200 gives -1 step with a rest of -80.
    const int steps = m_wheelRest / 120;
    m_wheelRest -= steps * 120;
    if (steps == 0)
        return;
    for (report::ReportPreview *preview : {ReportPreview, URLReportPreview})
        if (preview)
            preview->scrollBy(20 * steps);
}

void TfrmOvelmark::resizeEvent(QResizeEvent *e)
{
    QMainWindow::resizeEvent(e);
    // The ribbon's tabs start 105 pixels in from the window's left edge.
    QWidget *margin = tbpMainPager ? tbpMainPager->cornerWidget(Qt::TopLeftCorner) : nullptr;
    // The margin widget is created once and owned by the tab widget. Later resizes find it again
    // through cornerWidget.
    if (tbpMainPager && !margin) {
        margin = new TabStartMargin(tbpMainPager);
        margin->setObjectName(QStringLiteral("tbpMainPagerStartMargin"));
        tbpMainPager->setCornerWidget(margin, Qt::TopLeftCorner);
    }
    if (margin) {
        // The width is fixed to the same 105 as the size hint, so the tab widget's layout cannot
        // stretch or shrink it.
        margin->setFixedWidth(105);
        margin->show();
    }
    // The dashboard places its panels again on its own resize.
}

} // namespace ovl
