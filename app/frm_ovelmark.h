#pragma once
// The main window: its pages and command set, the start-up and shut-down of the
// program's singletons, the crawl's start, progress and end as the window sees them,
// and the one place that decides which commands are enabled (UpdateButtons).
#include "app/remaining_time.h"
#include "app/settings_dialog/settings_mode.h"
#include "app/tool_launchers.h"
#include "platform/messages/window_messages.h"
#include "settings/app_settings.h"
#include "texts/text_ids.h"

#include <QHash>
#include <QMainWindow>
#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPrinter;
class QProgressBar;
class QStackedWidget;
class QPlainTextEdit;
class QThread;
class QTabWidget;
class QTableWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace ovl {

class CrawlEngine;
class Dialogs;
class NotificationChannels;
class SecretStore;
class TDashboardPage;
class UpdateCheckJob;
class TReportProfile;
class TfrmReportProfileManager;
namespace report {
class Report;
class ReportPreview;
class PrepareJob;
}
struct ProfileManagerPrompts;
class TDomainCrawler;
class TfrmAnalysisProgress;
class TToDoListPage;
class TResultGrid;
class TURLDetailView;
class TfrmLoadDetailDataProgress;
class ViewDispatcher;
class TableExportJob;
struct TableExportOptions;
struct TablePageSetup;
class TfrmTablePrintPreview;
enum class TableExportFormat;
struct CrawlFigures;
struct ReportOutputState;
namespace report {
class PreparedReport;
class ReportPreview;
struct ExportCommand;
struct ExportOptions;
enum class ExportFormat;
enum class PrintOutcome;
} // namespace report

// What the e-mail command asks for before it hands an export to the mail program.
struct EMailReportRequest
{
    QString recipient, subject, message;
    QString action = QStringLiteral("acReportPDFExport");   // the export command of the attachment
    bool smtp = false;   // send over the e-mail settings' server, not the desktop mail program
};
struct TServiceSettings;

// The crawl controller of the program (created first by the main window, freed last).
extern TDomainCrawler *DomainCrawler;
// The busy window while long work runs; at most one at a time.
extern TfrmAnalysisProgress *AnalysisProgressForm;

// What the window is built with; every member has a working default.
struct MainWindowOptions
{
    std::shared_ptr<Dialogs> dialogs;          // default: message boxes on screen
    std::shared_ptr<CrawlEngine> engine;       // default: the crawler library
    std::shared_ptr<NotificationChannels> notifications; // default: alert, box, sound, desktop
    std::shared_ptr<SecretStore> secrets;      // default: the desktop keyring
    std::function<bool()> isOnline;            // default: IsOnline()
    // Tests: adjust the profile manager's prompts, and run the manager in place of its
    // modal showing (the window is freed when this returns).
    std::function<void(ProfileManagerPrompts &)> profileManagerPrompts;
    std::function<void(TfrmReportProfileManager &)> profileManagerShown;
    QSize screenSize;                          // default: the primary screen
    QString preCheckCaFile;                    // extra CAs for the pre-check (tests)
    // Hands an address or a folder to the desktop; false when nothing handles it.
    std::function<bool(const QString &)> openWithDesktop; // default: QDesktopServices
    // Starts a browser's command with one more argument, without a shell.
    std::function<void(const QString &, const QString &)> runBrowser; // default: OpenURLWithParams
    // Changes where the crawl engine's outside services are reached (tests point them
    // at loopback); default: the addresses of the settings.
    std::function<void(TServiceSettings &)> adjustServices;
    // The system print dialog on a printer; false when cancelled (default: QPrintDialog).
    std::function<bool(QPrinter &)> printDialog;
    // Whether any printer is installed (default: the system's printer list).
    std::function<bool()> printersInstalled;
    // Called with every printer the window prints on before it prints (tests send the
    // pages to a PDF file).
    std::function<void(QPrinter &)> printerCreated;
    // Shows the print settings window and returns its result (default: exec()).
    std::function<int(TfrmTablePrintPreview &)> showPrintPreview;
    // Tests: answer the e-mail command's dialog, and print in place of the print dialog.
    std::function<bool(EMailReportRequest &)> eMailReportDialog;
    std::function<report::PrintOutcome(const report::PreparedReport &)> printReport;
};

class TfrmOvelmark : public QMainWindow
{
public:
    // FormCreate: builds the window and creates the singletons.
    explicit TfrmOvelmark(MainWindowOptions options = {});
    ~TfrmOvelmark() override;

    // The main program's loading steps, run between creation and first showing: the
    // settings, the language, the address history, the stores, the installed products.
    // splashLine shows one line of the splash screen.
    void LoadStoredState(const std::function<void(const QString &)> &splashLine = {});

    // --- commands -------------------------------------------------------------------
    // Every named action of the window, by its name; null for an unknown name.
    QAction *action(const QString &name) const;
    const QHash<QString, QAction *> &actions() const { return m_actions; }
    // Every menu and drop-down, by its name.
    QMenu *menu(const QString &name) const;

    void UpdateButtons();
    void SetLanguage(TLanguageID LanguageID);
    // Opens the settings dialog in a mode, or on the page of the tree node nodeName
    // ("ProxySettingsNode", "ReportPDFExport", ...) when it is not empty; the window
    // then follows the language and recomputes its commands.
    void OpenSettings(TSettingsMode mode, const QString &nodeName = QString());

    void acGetSiteStructureExecute();
    void acStopProcessingExecute();
    void acCloseDBExecute();
    void acCloseAppExecute();

    // --- stored crawls (frm_ovelmark_storedcrawl.cpp) ----------------------------------
    void acLoadAnalyseDBExecute();
    void acReanalyseDummyExecute();
    void DataBaseLoadedMessageReceiver(const WindowMessageEvent &msg);
    void DataBaseNotLoadedMessageReceiver(const WindowMessageEvent &msg);
    void DataBaseLoadingCancelledMessageReceiver(const WindowMessageEvent &msg);
    bool DBCheck = false;

    // --- notifications (frm_ovelmark_notify.cpp) --------------------------------------
    void NotifyUser(const QString &NotificationTitle, const QString &NotificationMessage);
    NotificationChannels &notifications() const { return *m_options.notifications; }

    // --- folders, links and browsers (frm_ovelmark_folders.cpp) -----------------------
    // Empties one of the program's output folders after asking; false when the user
    // declined, the folder lies outside the program's tree, or deleting failed.
    bool EmptyOutputFolder(const QString &actionName);
    void OpenOutputFolder(const QString &actionName);
    void OpenMakerLink(const QString &actionName);
    void acOpenInDefaultBrowserExecute();
    void acOpenInAllBrowsersExecute();
    void OpenInBrowserMenuItemClick(QAction *Sender);
    // The "URL" column of the row at the cursor of the grid on screen; empty elsewhere.
    QString SelectedRowURL() const;

    // What the analysis views plug into the window; each may stay empty.
    struct ViewHooks
    {
        std::function<void()> UpdateAnalysisTreeView;
        // Selects the first root node (the dashboard) and opens it.
        std::function<void()> ShowFirstRootView;
        // Rebuilds the page on screen after a language switch (dashboard, to-do
        // list, the open view, the view report).
        std::function<void()> RebuildOpenView;
    } viewHooks;

    // --- outside services of a crawl (frm_ovelmark_services.cpp) -----------------------
    // The end-of-crawl upload (when the settings allow it): runs off this thread; its
    // message, if any, is shown when it completes.
    void SendStatisticsAfterCrawl();
    // The end-of-crawl e-mail notice (when switched on); a failure is shown.
    void SendEMailNoticeAfterCrawl();
    // Uploads not yet completed.
    int PendingStatisticsUploads() const;
    // Shows a geo-IP reply in a message box on this window's thread; callable from
    // the domain worker's thread, returns when the box is closed.
    std::function<void(const QString &)> GeoIpReplyCallback();
    // The controller's service addresses and time-outs from the settings.
    void TakeServiceSettings();
    // The services' addresses as the settings (and the test hooks) say now.
    TServiceSettings ServiceSettingsNow() const;

    // --- report profiles (frm_ovelmark_reports.cpp) -------------------------------------
    // The profile of the chosen item of cbReportTemplate; null for item 0 (none).
    TReportProfile *chosenReportProfile() const;
    // The template id a report builder reads: the chosen profile's, or -1.
    int chosenReportTemplateID() const;
    void UpdateReportTemplateCombobox();
    void acReportProfileManagerExecute();

    // --- the view report (frm_ovelmark_viewreport.cpp) ----------------------------------
    // Builds the report of the analysis view or URL detail kind on screen from a
    // snapshot, prepares it off this thread and shows it in the mode's preview.
    void acAnalysisReportGenerateExecute();
    // True while a view report is prepared.
    bool viewReportBusy() const { return ViewReportJob != nullptr; }
    int ReportMode = 0;   // report::TReportMode of the last build
    std::shared_ptr<report::Report> BaseReport, URLReport;
    report::ReportPreview *ReportPreview = nullptr, *URLReportPreview = nullptr;
    QLabel *ReportViewNoReportLabel = nullptr, *URLReportViewNoReportLabel = nullptr;
    QWidget *ReportViewBackPanel = nullptr, *URLReportViewBackPanel = nullptr;
    QLabel *lblReportProgressOverall = nullptr;
    report::PrepareJob *ViewReportJob = nullptr;

    // --- the full analysis report (frm_ovelmark_fullreport.cpp) ------------------------
    // Builds the whole report from a snapshot taken here (the chosen profile, every node
    // of the analysis tree, the crawl's figures, the to-do model, the map's picture),
    // prepares it off this thread (the job is ViewReportJob, so one report at a time) and
    // shows it on the report view; the window is given back after any failure.
    void acGenerateAnalysisReportExecute();
    QLabel *lblReportProgressTitle = nullptr, *lblReportProgressStep = nullptr, *lblReportProgressPhase = nullptr;
    QPlainTextEdit *ReportCreationMemo = nullptr;

    // --- the URL report (frm_ovelmark_urlreport.cpp) -----------------------------------
    // The report of the URL selected in a result grid (its details are loaded first) or
    // of the URL the detail view shows, built from a snapshot of the detail view and
    // prepared off this thread like the view report (it shares ViewReportJob).
    void acGenerateURLReportExecute();

    // --- report output (frm_ovelmark_report_output.cpp) --------------------------------
    // The output commands act on the prepared pages shown in the preview of the page on
    // screen (ReportPreview for BaseReport, URLReportPreview for URLReport).
    // ShowPreparedReport shows prepared pages in one of them.
    void ShowPreparedReport(bool urlReport, std::shared_ptr<const report::PreparedReport> prepared);
    // BaseReport on the analysis page, URLReport on the detail view, else null.
    std::shared_ptr<const report::PreparedReport> outputReport() const;
    bool reportExportRunning() const;
    // The update check: its request runs off the window's thread. asked: the user's
    // command (whatever the interval, every outcome told); else the quiet check after
    // the update manager, within the interval.
    void StartUpdateCheck(bool asked);
    bool updateCheckRunning() const { return m_updateCheck != nullptr; }
    // Default names: prefix_host_view_date (txtReport_3 and txtExport as prefix).
    QString GenerateReportFilename(const QString &viewName) const;
    QString GenerateExportFileNameFrom(const QString &viewName) const;
    void acReportExport(const report::ExportCommand &command);
    void acPrintReportExecute();
    void acEMailReportExecute();
    void acSaveReportExecute();
    // The definition of the report on the page on screen (null on other pages).
    std::shared_ptr<report::Report> outputDefinition() const;
    void cbZoomModeChange();

    // --- crawl messages ---------------------------------------------------------------
    void AddItemMessageReceiver(const WindowMessageEvent &msg);
    void ProgressMessageReceiver(const WindowMessageEvent &msg);
    void AnalysisStartMessageReceiver(const WindowMessageEvent &msg);
    void AnalysisStopMessageReceiver(const WindowMessageEvent &msg);
    void CheckIfThreadingIsDoneMessageReceiver(const WindowMessageEvent &msg);
    void DisplayProgress();

    HWND handle() const { return m_handle.handle(); }
    bool isButtonShown(QToolButton *button) const;
    // True while a view is being built: its queries and message pumps use the data
    // module, so closing, starting, loading, closing the crawl and switching the
    // language wait until it ends (closing is deferred, the others refused).
    bool viewBusy() const;
    // The commands whose windows are not built yet: off, with a tooltip that says so.
    void markNotBuiltCommands();
    Dialogs &dialogs() const { return *m_options.dialogs; }
    CrawlEngine &engine() const { return *m_options.engine; }

    // --- state fields -----------------------------------------------------------------
    bool IsLoading = false;
    bool ClosingApp = false;
    bool ShowDBValue = false;
    QStringList AnchorScript;
    int CurrentAnalysisView = -1;
    int TempWidthCorrection = 20;
    int currentDBColumns = -1;
    int currentDBColumnWidth = -1;
    bool ReportProgress = false;
    // Of the start command.
    bool Redirected = false;
    QString RedirectedURL;
    bool Failure = false;
    int FailureHTTPStatus = -1;
    QString CurrentDOmain;

    // --- controls (named as in the window's layout) ----------------------------------
    QTabWidget *tbpMainPager = nullptr;
    QWidget *pStart = nullptr, *pAnalysis = nullptr, *pAdvAnalysis = nullptr, *pReports = nullptr,
            *pAdvReports = nullptr, *pDownloader = nullptr, *pSitemap = nullptr, *pPinger = nullptr,
            *pHelpExtras = nullptr, *pDetailsViewMenu = nullptr, *pDetailsViewExtras = nullptr;
    QToolButton *btnGerman = nullptr, *btnEnglish = nullptr;
    // The ribbon's help button (beside the language buttons) and the view
    // configuration button beside the view title with its menu.
    QToolButton *btnMainPagerHelp = nullptr, *btnConfigViewMenu = nullptr;
    QMenu *ViewConfigMenu = nullptr;
    QToolButton *btnStart = nullptr, *btnStop = nullptr, *btnReanalyse = nullptr, *btnCloseDB = nullptr;
    QComboBox *cbURL = nullptr;
    QLabel *lblURLCombo = nullptr;
    QComboBox *cbReportTemplate = nullptr, *cbReportTemplate2 = nullptr, *cbZoomMode = nullptr;
    QLabel *lblReportTemplateCombo = nullptr, *lblReportTemplateCombo2 = nullptr, *lblZoomMode = nullptr;

    QStackedWidget *tbpAnalyserPager = nullptr;
    QWidget *pWelcome = nullptr, *pWebSiteStructure = nullptr, *pDetailsView = nullptr,
            *pAnalysisProgress = nullptr, *pAnalysisHistory = nullptr, *pReportProgress = nullptr;
    QTreeWidget *tvAnalysis = nullptr;
    QLabel *lblAnalysisViewTitle = nullptr, *lblAnalysisViewDescription = nullptr;
    QStackedWidget *AnalysisPager = nullptr;
    QWidget *pSitemaps = nullptr, *pAnalysisView1 = nullptr, *pDashboard = nullptr, *pAnalysisView2 = nullptr,
            *pToDoList = nullptr, *pAnalysisView3 = nullptr, *pGEOIpView = nullptr, *pServerInfoView = nullptr,
            *pReportView = nullptr, *pIconFile = nullptr;
    TResultGrid *AV1DBGrid = nullptr, *AV2DBGrid = nullptr;
    // The analysis tree and the view area (frm_ovelmark_views.cpp); the tree, the two
    // labels and the grids above are its widgets.
    ViewDispatcher *Views = nullptr;
    // Opens the view of a node; resets to the window's CurrentAnalysisView first, so
    // that a caller that set it to -1 gets the view built again.
    void tvAnalysisNodeClick(QTreeWidgetItem *node);
    bool ShowSelectedAnalysisView(int ViewID);
    // Captions the tree in the current language (and the open view's labels).
    void UpdateAnalysisTreeView();
    // A crawl ended or a stored crawl was loaded: node colours, captions, the open view.
    void AnalysisDataChanged();
    // Writes "analysis-view-list-de.html" and "analysis-view-list-en.html" to the
    // desktop after switching to each language (frm_ovelmark_helplists.cpp); leaves the
    // window in English and ends with the message "DONE". No command runs it.
    void CreateAnalysisViewHTMLListsForOnlineHelp();
    // How long it lets the window redraw after each language switch, in milliseconds.
    quint32 HelpListLanguageWait = 2500;
    // The dashboard and the to-do list (frm_ovelmark_dashboard.cpp): filled from the
    // open crawl's figures when their node is opened.
    TDashboardPage *Dashboard = nullptr;
    TToDoListPage *ToDoList = nullptr;
    void CreateDashBoard();
    void CreateToDoList();
    // The crawl controller's counters and the open crawl's domain row.
    CrawlFigures FiguresOfOpenCrawl();
    QStackedWidget *DetailsPager = nullptr;
    QWidget *pURLReportView = nullptr;

    // --- the URL detail view (frm_ovelmark_details.cpp) --------------------------------
    TURLDetailView *DetailView = nullptr;
    // Loads one URL's details off this thread and shows the detail view when they are
    // read. ID -1 finds the row by URL.
    void ShowLinkDetails(qint64 ID, const QString &URL, const QString &MIMETYPE);
    void acShowLinkItemDataExecute();
    void acBackToMainViewExecute();
    void acSaveImageAsDetailViewExecute();
    // The progress window while a URL's details load (null otherwise).
    TfrmLoadDetailDataProgress *detailProgress() const { return m_detailProgress; }

    // --- result table export, copy and column widths (frm_ovelmark_table.cpp) ---------
    // The grid of the view on screen: AV1DBGrid or AV2DBGrid on the analysis page, else null.
    TResultGrid *ShownGrid() const;
    // The common frame of the eight export commands: save dialog, the export off this
    // thread with progress and cancel, the notice.
    void ExportShownTable(TableExportFormat format);
    void acCopyTableToClipboardExecute();
    void acAutoFitColumnsExecute();
    void acAutoSizeColumnsExecute();
    void acFitColumnsToWidthExecute();
    // Printing (frm_ovelmark_table.cpp): the print settings each grid holds.
    void acPrintTableExecute();
    void acPrintTablePreviewExecute();
    void acPrintAnalysisReportExecute();
    void acPrinterSetupExecute();
    TablePageSetup &GridPrintSettings(const TResultGrid *grid);
    // True while an export runs (its commands are disabled meanwhile).
    bool tableExportRunning() const { return m_tableJob != nullptr; }
    // Cancels a running export and waits for its end.
    void cancelTableExport();

    // Progress page.
    QLabel *lvlProgressDomainURL = nullptr;
    QProgressBar *pbProgress = nullptr;
    QLabel *lblThreads = nullptr, *lblStatus = nullptr, *lblProcessedTime = nullptr, *lblRemainingTime = nullptr,
           *ItemsProcessed = nullptr, *ItemsAnalysed = nullptr, *ItemsInDB = nullptr;
    QLabel *lblThreadsText = nullptr, *lblStatusText = nullptr, *lblProcessedTimeText = nullptr,
           *lblRemainingTimeText = nullptr, *lblItemsProcessedText = nullptr, *lblItemsAnalysedText = nullptr,
           *lblItemsInDBText = nullptr;
    QTableWidget *ProgressGrid = nullptr;

protected:
    bool event(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    // A wheel step anywhere over the window also scrolls both report previews.
    void FormMouseWheel(QObject *watched, QWheelEvent *e);
    ulong m_lastWheelStamp = 0;
    int m_wheelRest = 0;

    // Construction (frm_ovelmark_commands.cpp and frm_ovelmark.cpp).
    void createActions();
    QAction *addAction(const QString &name);
    QMenu *createMenu(const QString &name, const QStringList &items);
    void createRibbon();
    void createWorkArea();
    void createProgressPage();
    void createAnalysisViewArea();
    void createDashboardPages();
    QToolBar *ribbonPage(QWidget *page, const QString &title);
    QToolButton *toolButton(QToolBar *bar, const QString &actionName, const QString &buttonName = {},
                            QMenu *dropDown = nullptr);
    void setButtonShown(QToolButton *button, bool shown);

    void FormShow();
    bool FormCloseQuery();
    void createSingletons();
    void freeSingletons(bool save);
    void loadAnalysisTree();

    // The start command's steps after the checks.
    void beginCrawl(const QString &address);
    void stopCrawlAsFinished();
    // Stops the crawl as the stop command does when the disk or memory runs short,
    // and tells the user; true when it did.
    bool stopCrawlIfShortOfResources();
    void prepareProgressGrid();
    void closeResultDatabase();
    void notifyCrawlEnd();
    void cbURLKeyPress();
    void closeBusyWindow();
    // Replaces the busy window by a new one with the text.
    void showBusyWindow(const QString &text);
    // The language bindings beyond actions and pages (frm_ovelmark_language.cpp).
    void applyLanguageBindings(TLanguageID LanguageID);
    int m_viewsLanguage = -1;   // the language the open view was last built in
    void connectStoredCrawlCommands();
    void connectFolderCommands();
    void connectTableCommands();
    void tableExportFinished(const QString &error, bool cancelled);
    // Runs an export or print job off this thread with the progress window.
    void startTableJob(TableExportJob *job, qint64 rows, const QString &progressText);
    void printGrid(TResultGrid *grid, std::shared_ptr<QPrinter> configured = nullptr);
    bool printersInstalled() const;
    // Asks whether to print to a PDF file instead (reason first) and for its name; sets
    // the printer up for it. False when the user declines.
    bool choosePdfPrintFile(QPrinter &printer, const QString &reason);
    void applyStoredPrintSettings(TResultGrid *grid);
    void createReportProfiles();
    void connectReportProfileCommands();
    void createViewReportAreas();
    void createFullReportCommand();
    void finishFullReport();
    void createURLReportCommand();
    void buildURLReport();
    bool m_urlReportAfterLoad = false;   // a URL report waits for its URL's details
    // The end of a view report build: commands enabled again, buttons updated.
    void finishViewReport();

    void createReportOutput();
    void connectReportOutputCommands();
    QString reportTitle() const;
    QString reportNoticeName() const;
    bool askEMailReport(EMailReportRequest &request);
    void startReportExport(std::shared_ptr<const report::PreparedReport> prepared, report::ExportFormat format,
                           const report::ExportOptions &options, const QString &path,
                           std::function<void(const QStringList &files, const QString &error)> done,
                           std::function<void(const QStringList &files)> afterWrite = {});
    // The update check command (frm_ovelmark_update.cpp).
    void connectUpdateCommands();
    void connectSettingsCommands();
    void acCheckForUpdatesExecute();
    void tbpMainPagerHelpClick();
    void emptyResultGrids();
    void createDetailView();
    void attachGridContextMenus();
    // The save-picture button of the detail view's ribbon page, shown for pictures only.
    void showImageDetailsButton(bool shown);
    void detailLoadFinished(int outcome, const QString &error);
    // Closes a stored crawl whose load failed or was cancelled and tells the user.
    void closeStoredCrawlAfterFailure(const QString &message, bool showViewArea);

    MainWindowOptions m_options;
    // The export that runs (null when none), its thread, the file and its progress window.
    TableExportJob *m_tableJob = nullptr;
    QThread *m_tableThread = nullptr;
    TfrmLoadDetailDataProgress *m_tableProgress = nullptr;
    QString m_tableFile, m_tableTitle;
    int m_tableFormat = 0;
    // The CSV quoting switches keep their state between exports.
    std::shared_ptr<TableExportOptions> m_exportOptions;
    std::shared_ptr<TablePageSetup> m_gridPrint[2];   // AV1DBGrid, AV2DBGrid
    bool m_tablePrinting = false;
    QString m_printerName;   // the printer last chosen
    TResultGrid *m_tablePrintGrid = nullptr;   // the grid of the print job running
    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_menus;
    QHash<QToolButton *, QAction *> m_buttonHolders;
    bool m_shownOnce = false;
    bool m_closeAccepted = false;
    bool m_closeDeferred = false;   // a close request came while a view was built
    bool m_closing = false;         // the close request is waiting for a crawl to stop
    bool m_singletonsFreed = false;
    // The commands that open tool windows (tool_launchers.cpp).
    std::unique_ptr<ToolLaunchers> m_toolLaunchers;
    RemainingTimeEstimate m_remainingTime;
    bool m_startRunning = false;
    std::unique_ptr<UpdateCheckJob> m_updateCheck;
    void finishUpdateCheck(bool asked, int result);
    QString updateCheckFailureText() const;
    int m_analysisStops = 0; // WM_ANALYSISSTOP messages handled
    std::shared_ptr<struct PendingUploads> m_uploads;
    std::shared_ptr<ReportOutputState> m_reportOutput;
    WindowHandle m_handle{this};
    TfrmLoadDetailDataProgress *m_detailProgress = nullptr;
    QString m_detailURL;
};

// The text of id in the interface language; where the table has no text in that
// language yet, the English one, so that no control stays without a caption.
QString uiText(TextId id);

} // namespace ovl
