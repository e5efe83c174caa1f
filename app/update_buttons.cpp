// UpdateButtons: the one place that decides which commands of the main window are
// enabled, from the online state, the crawl controller and the page on screen.
#include "app/frm_ovelmark.h"
#include "app/tool_launchers.h"

#include "crawler/domain_crawler.h"
#include "reports/engine/report_preview.h"
#include "reports/export/export_settings.h"
#include "settings/global_routines.h"
#include "views/result_grid.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace ovl {
namespace {

// The work-area states, in the order they are tested.
enum WorkState { W, C, U, S, Ge, Gn, Gs, D, T, RV, RP, kStateCount, NoState = -1 };

// One row of the state table: the commands and their value in each state
// (1 on, 0 off, -1 left as it was).
struct StateRow
{
    std::initializer_list<const char *> commands;
    int values[kStateCount];
};

const StateRow kStateTable[] = {
    {{"acCloseApp"}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {{"acGetSiteStructure", "acLoadAnalyseDB", "acAnalyserSettings", "acLOGDummy", "acOpenResultDBFolder",
      "acEmptyDBFolder", "acOpenExportFolder", "acEmptyExportFolder", "acOpenReportFolder", "acEmptyReportsFolder",
      "acOpenDownloadFolder", "acEmptyDownloadFolder", "acViewSitemapInEditor", "acOpenSitemapFolder",
      "acEmptySitemapFolder", "acShowPingServerList", "acShowPingServerProfileManager", "acShowPingSettings"},
     {1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0}},
    {{"acSaveImagesToFolder", "acTextDownloader", "acContentDownloader", "acFileDownloader",
      "acSitemapCreationWizard", "acGenerateTXTSitemap", "acGenerateXMLSitemap", "acGenerateHTMLSitemap",
      "acGenerateImageSitemap", "acPingURLAssistant"},
     {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0}},
    {{"acSwitchToDashboard"}, {0, 0, 0, 1, 1, 1, 1, 0, 1, 1, 0}},
    {{"acSwitchToToDoList"}, {0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0}},
    {{"acShowLinkItemData", "acPingURLAllServer", "acPingURLShowingServerList", "acPingURLSelectedServers"},
     {0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
    {{"acExportTableDummy", "acPrintTableDummy", "acCopyTableToClipboard", "acTableViewDummy"},
     {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0}},
    {{"acAnalysisReportGenerate"}, {0, 0, 1, 1, 0, 1, 1, 1, 1, 1, 0}},
    {{"acReportProfileManager", "acLoadReport"}, {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0}},
    {{"acGenerateAnalysisReport"}, {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0}},
    {{"acGenerateURLReport"}, {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0}},
    {{"acExportReport", "acPrintReport"}, {0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0}},
    {{"acSaveReport"}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
};
// btnStop shown, by state. On the URL report page (U) no crawl can run, so the button
// is left as it is there, as on every state without a value.
const int kStopShown[kStateCount] = {0, 1, -1, -1, -1, -1, -1, -1, -1, -1, 0};

// Commands with no window of their own yet and no tool-window entry (the tool windows
// are switched by ToolLaunchers): off until built. Whoever builds one removes it here.
const char *const kNotBuiltYet[] = {"acAnalysisWIzzard"};

WorkState gridState(const TResultGrid *grid)
{
    if (grid->visibleRowCount() < 1)
        return Ge;
    const QItemSelectionModel *sel = grid->table()->selectionModel();
    return sel && sel->hasSelection() ? Gs : Gn;
}

} // namespace

void TfrmOvelmark::UpdateButtons()
{
    // 1: controls that re-measure themselves.
    if (cbReportTemplate2 && cbReportTemplate && cbReportTemplate2->count() > cbReportTemplate->currentIndex())
        cbReportTemplate2->setCurrentIndex(cbReportTemplate->currentIndex());
    // The detail view's editors wrap at their width and its list headers repaint by themselves.

    // 2: online rule.
    const bool online = m_options.isOnline();
    QAction *start = action(QStringLiteral("acGetSiteStructure"));
    start->setEnabled(online);
    action(QStringLiteral("acAnalysisWIzzard"))->setEnabled(online);
    if (!online)
        action(QStringLiteral("acLaunchUpdateManager"))->setEnabled(false);
    else if (ApplicationSettings)
        action(QStringLiteral("acLaunchUpdateManager"))->setEnabled(ApplicationSettings->UpdateAvailable);
    // One update check at a time; its request runs off the window's thread.
    action(QStringLiteral("acCheckForUpdates"))->setEnabled(!updateCheckRunning());

    // 3: without a crawl controller everything is off but closing.
    if (!DomainCrawler) {
        for (const StateRow &row : kStateTable)
            for (const char *name : row.commands)
                action(QString::fromLatin1(name))->setEnabled(row.values[RP] == 1);
        setButtonShown(btnReanalyse, false);
        setButtonShown(btnStop, false);
        setButtonShown(btnCloseDB, false);
        return;
    }
    const bool dbOpen = !DomainCrawler->FResultDataBaseFileName.isEmpty();

    // 4: the trees' colours depend on the open crawl.
    if (dbOpen && tbpAnalyserPager->currentWidget() == pWebSiteStructure)
        tvAnalysis->viewport()->update();

    // 5: the work-area state.
    QWidget *page = tbpAnalyserPager->currentWidget();
    QWidget *view = AnalysisPager->currentWidget();
    WorkState state = NoState;
    if (page == pWelcome)
        state = W;
    else if (page == pAnalysisProgress)
        state = C;
    else if (page == pDetailsView)
        state = DetailsPager->currentWidget() == pURLReportView ? U : NoState;
    else if (page == pWebSiteStructure) {
        if (view == pSitemaps || view == pAnalysisView3 || view == pGEOIpView || view == pServerInfoView ||
            view == pIconFile)
            state = S;
        else if (view == pAnalysisView1)
            state = gridState(AV1DBGrid);
        else if (view == pAnalysisView2)
            state = gridState(AV2DBGrid);
        else if (view == pDashboard)
            state = D;
        else if (view == pToDoList)
            state = T;
        else if (view == pReportView)
            state = RV;
    } else if (page == pReportProgress)
        state = RP;

    if (state != NoState) {
        for (const StateRow &row : kStateTable)
            for (const char *name : row.commands)
                if (row.values[state] >= 0)
                    action(QString::fromLatin1(name))->setEnabled(row.values[state] == 1);
        if (kStopShown[state] >= 0)
            setButtonShown(btnStop, kStopShown[state] == 1);
    }

    // The output commands need a prepared report on the page on screen; while an
    // export runs, no second one starts.
    {
        const bool hasReport = outputReport() != nullptr && !reportExportRunning() && !viewReportBusy();
        for (const report::ExportCommand &c : report::exportCommands())
            action(QString::fromLatin1(c.action))->setEnabled(hasReport);
        for (const char *name : {"acExportReport", "acPrintReport"})
            if (action(QString::fromLatin1(name))->isEnabled())
                action(QString::fromLatin1(name))->setEnabled(hasReport);
        // The sub-menu of the three HTML formats follows its commands.
        action(QStringLiteral("acReportHTMLExportDummy"))->setEnabled(hasReport);
        action(QStringLiteral("acEMailReport"))
            ->setEnabled(ReportPreview && ReportPreview->report() && !reportExportRunning() && !viewReportBusy()
                         && page == pWebSiteStructure);
        // A saved report is the definition of the report whose pages are shown.
        if (action(QStringLiteral("acSaveReport"))->isEnabled())
            action(QStringLiteral("acSaveReport"))->setEnabled(hasReport && outputDefinition() != nullptr);
    }

    // 6: close rule.
    const bool workPage = page != pAnalysisProgress && page != pWelcome;
    const bool canClose = dbOpen && workPage;
    setButtonShown(btnCloseDB, canClose);
    action(QStringLiteral("acCloseDB"))->setEnabled(canClose);

    // 7: re-analysis rule.
    const bool unfinished =
        DomainCrawler->FProgressData.FAdded.load() != DomainCrawler->FProgressData.FAnalysed.load();
    const bool reanalyse = unfinished && workPage;
    setButtonShown(btnReanalyse, reanalyse);
    action(QStringLiteral("acReanalyseDummy"))->setEnabled(reanalyse);

    // 8: while a view is being built nothing may close, replace or relabel the crawl
    // it reads.
    if (viewBusy()) {
        for (const char *name : {"acGetSiteStructure", "acLoadAnalyseDB", "acCloseDB", "acReanalyseDummy"})
            action(QString::fromLatin1(name))->setEnabled(false);
    }
    btnGerman->setEnabled(!viewBusy());
    btnEnglish->setEnabled(!viewBusy());

    // 8b: one view report at a time: the report commands wait until its preparation ends.
    if (viewReportBusy())
        for (const char *name : {"acGenerateAnalysisReport", "acGenerateURLReport", "acAnalysisReportGenerate"})
            action(QString::fromLatin1(name))->setEnabled(false);

    // 8a: one table export at a time; the others wait until it ends.
    for (const char *name : {"acExportToXLS", "acExportToCSV", "acExportToXML", "acExportToJSON", "acExportToASCII",
                             "acExportToPDF", "acExportToDoc", "acExportToHTML"})
        action(QString::fromLatin1(name))->setEnabled(!tableExportRunning());
    if (tableExportRunning())
        action(QStringLiteral("acExportTableDummy"))->setEnabled(false);

    // 9: commands whose windows are not built yet are off and say so.
    markNotBuiltCommands();

    // 10: the title bar names the open crawl's file.
    const QString base = QStringLiteral("Ovelmark - Version ") + ProgramVersionText();
    setWindowTitle(dbOpen ? base + QStringLiteral(" - ") + QFileInfo(DomainCrawler->FResultDataBaseFileName).fileName()
                          : base);
}

void TfrmOvelmark::markNotBuiltCommands()
{
    for (const char *name : kNotBuiltYet) {
        QAction *a = action(QString::fromLatin1(name));
        a->setEnabled(false);
        a->setToolTip(ToolLaunchers::notAvailableText());
    }
}

} // namespace ovl
