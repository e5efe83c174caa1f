// UpdateButtons, state by state.
#include "app_fixture.h"
#include "tool_window_stubs.h"

#include "analysis/analysis_data_module.h"
#include "analysis/analysis_view_ids.h"
#include "crawler/domain_crawler.h"
#include "tests/analysis/result_fixture.h"
#include "reports/engine/prepared_report.h"
#include "views/result_grid.h"

#include <QAction>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ovl;
using namespace ovl::test;

namespace {

// Each value names one page setup that enterState builds, and its position is also the column
// index into Row::values, so the order here must match kStateNames and the eleven values of every
// row.
enum State { W, C, U, S, Ge, Gn, Gs, D, T, RV, RP };
// Indexed by State to label failure messages, so it must list the names in the enum's order.
const char *const kStateNames[] = {"W", "C", "U", "S", "Ge", "Gn", "Gs", "D", "T", "RV", "RP"};

// A group of commands that share one expected enabled pattern across all eleven states.
struct Row
{
    QStringList commands;
    // One 0 or 1 per State in enum order, where 1 means enabled; acSwitchToDashboard's
    // {0,0,0,1,1,1,1,0,1,1,0} expects it on in S, Ge, Gn, Gs, T and RV but off in D.
    std::array<int, 11> values;
};

const std::vector<Row> &table()
{
    // Built once on first call and returned by reference, so the nested loops in the tests do not
    // copy the table each time.
    static const std::vector<Row> rows = {
        {{"acCloseApp"}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{"acGetSiteStructure", "acLoadAnalyseDB", "acAnalyserSettings", "acLOGDummy", "acOpenResultDBFolder",
          "acEmptyDBFolder", "acOpenExportFolder", "acEmptyExportFolder", "acOpenReportFolder",
          "acEmptyReportsFolder", "acOpenDownloadFolder", "acEmptyDownloadFolder", "acViewSitemapInEditor",
          "acOpenSitemapFolder", "acEmptySitemapFolder", "acShowPingServerList", "acShowPingServerProfileManager",
          "acShowPingSettings"},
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
        // with a prepared report on the page (the test gives both pages one)
        {{"acExportReport", "acPrintReport"}, {0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0}},
        // the window holds no report definition to save
        {{"acSaveReport"}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
    };
    return rows;
}

// Three crawled URLs in a real result database, for the grids to show.
struct GridRows
{
    // Declared before module, so module is destroyed first and the directory holding its database
    // file outlives the connection.
    QTemporaryDir dir;
    TAnalysisDataModule module;
    GridRows()
    {
        const QString file = dir.filePath(QStringLiteral("grid.db"));
        fixture::createResultDatabase(file);
        fixture::Writer w(file);
        for (int r = 0; r < 3; ++r)
            w.insertUrl({{QStringLiteral("ID"), r + 1},
                         {QStringLiteral("URL"), QStringLiteral("http://site.test/%1").arg(r)},
                         {QStringLiteral("STATUS"), 2}});
        w.commit();
        module.PrepareDBConnections(file);
    }
};

// Shows the grid over the shared query: with rows 0 the query stays closed and the grid is empty,
// otherwise the first rows URLs by ID are loaded, and with select the first one is selected.
void fillGrid(TResultGrid *grid, int rows, bool select)
{
    // Allocated on first use and never deleted, so every test and both grids share one database
    // and one module.
    static GridRows *data = new GridRows; // lives to the end of the test program
    TAnalysisDataModule &m = data->module;
    // Clearing the selection and closing the query before showView keeps a row or selection from
    // an earlier state from carrying into this one.
    grid->table()->clearSelection();
    m.ResultDBQuery.Close();
    grid->showView(&m.ResultDBQueryDataSource, {GridColumn{QStringLiteral("txtURL_2"), QStringLiteral("URL")}},
                   avURLList, -1, false);
    if (rows > 0) {
        // For rows 3 this reads SELECT FIRST 3 ID,URL FROM URLTABLE ORDER BY ID, which matches all
        // three inserted rows.
        m.ResultDBQuery.SQL = QStringLiteral("SELECT FIRST %1 ID,URL FROM URLTABLE ORDER BY ID;").arg(rows);
        m.ResultDBQuery.Open();
    }
    // A selection is only made when rows were loaded, since there is no row 0 in an empty grid.
    if (select && rows > 0)
        grid->table()->selectRow(0);
}

// Puts the window on the page or pair of pages for state s and then calls UpdateButtons, so every
// check after it sees the commands as set for that page.
void enterState(TfrmOvelmark &w, State s, TResultGrid *grid)
{
    switch (s) {
    case W: w.tbpAnalyserPager->setCurrentWidget(w.pWelcome); break;
    case C: w.tbpAnalyserPager->setCurrentWidget(w.pAnalysisProgress); break;
    case U:
        w.tbpAnalyserPager->setCurrentWidget(w.pDetailsView);
        w.DetailsPager->setCurrentWidget(w.pURLReportView);
        break;
    case S:
        w.tbpAnalyserPager->setCurrentWidget(w.pWebSiteStructure);
        w.AnalysisPager->setCurrentWidget(w.pGEOIpView);
        break;
    case Ge:
    case Gn:
    case Gs:
        w.tbpAnalyserPager->setCurrentWidget(w.pWebSiteStructure);
        // The analysis page chosen must be the one hosting the given grid, so the grid being
        // filled is the one UpdateButtons looks at.
        w.AnalysisPager->setCurrentWidget(grid == w.AV1DBGrid ? w.pAnalysisView1 : w.pAnalysisView2);
        // Ge shows an empty grid, Gn three rows with none selected, Gs three rows with the first
        // selected.
        fillGrid(grid, s == Ge ? 0 : 3, s == Gs);
        break;
    case D:
        w.tbpAnalyserPager->setCurrentWidget(w.pWebSiteStructure);
        w.AnalysisPager->setCurrentWidget(w.pDashboard);
        break;
    case T:
        w.tbpAnalyserPager->setCurrentWidget(w.pWebSiteStructure);
        w.AnalysisPager->setCurrentWidget(w.pToDoList);
        break;
    case RV:
        w.tbpAnalyserPager->setCurrentWidget(w.pWebSiteStructure);
        w.AnalysisPager->setCurrentWidget(w.pReportView);
        break;
    case RP: w.tbpAnalyserPager->setCurrentWidget(w.pReportProgress); break;
    }
    w.UpdateButtons();
}

} // namespace

// Covers two online settings times eleven states times two grids, 44 cases, each checking every
// command in the table.
TEST(AppUpdateButtons, EveryStateSetsTheTable)
{
    AllToolWindows windows;
    WindowFixture f(false);
    TfrmOvelmark &w = *f.window;
    // Both report pages get the same prepared report, which the acExportReport and acPrintReport
    // row relies on for RV and U.
    const auto prepared = std::make_shared<const report::PreparedReport>();
    w.ShowPreparedReport(false, prepared);
    w.ShowPreparedReport(true, prepared);
    for (bool online : {true, false}) {
        // The table has no online column, so every expected value must hold both online and
        // offline.
        f.online = online;
        for (int s = W; s <= RP; ++s) {
            for (TResultGrid *grid : {w.AV1DBGrid, w.AV2DBGrid}) {
                // Start from the opposite of the expected value, so each command must be set.
                for (const Row &row : table())
                    for (const QString &name : row.commands)
                        w.action(name)->setEnabled(row.values[size_t(s)] == 0);
                enterState(w, State(s), grid);
                for (const Row &row : table())
                    for (const QString &name : row.commands)
                        EXPECT_EQ(w.action(name)->isEnabled(), row.values[size_t(s)] == 1)
                            << name.toStdString() << " in state " << kStateNames[s] << (online ? " online" : " offline");
            }
        }
    }
}

TEST(AppUpdateButtons, StopButtonCloseAndReanalysisRules)
{
    AllToolWindows windows;
    WindowFixture f(false);
    TfrmOvelmark &w = *f.window;
    TResultGrid *grid = w.AV1DBGrid;

    // Of these three states only the analysis progress page shows the stop button.
    enterState(w, C, grid);
    EXPECT_TRUE(w.isButtonShown(w.btnStop));
    enterState(w, W, grid);
    EXPECT_FALSE(w.isButtonShown(w.btnStop));
    enterState(w, RP, grid);
    EXPECT_FALSE(w.isButtonShown(w.btnStop));
    EXPECT_TRUE(w.action(QStringLiteral("acStopProcessing"))->isEnabled()); // never touched

    // No crawl open: no close button anywhere.
    for (State s : {W, C, D, S, Gs}) {
        enterState(w, s, grid);
        EXPECT_FALSE(w.isButtonShown(w.btnCloseDB)) << kStateNames[s];
        EXPECT_FALSE(w.action(QStringLiteral("acCloseDB"))->isEnabled());
    }
    // A crawl open: on every page but the welcome and progress pages.
    DomainCrawler->FResultDataBaseFileName = QStringLiteral("/tmp/x.fdb");
    for (State s : {W, C, U, S, Ge, Gn, Gs, D, T, RV, RP}) {
        enterState(w, s, grid);
        // With a crawl open, the close command and button follow the page: on in every state
        // except W and C.
        const bool expected = s != W && s != C;
        EXPECT_EQ(w.isButtonShown(w.btnCloseDB), expected) << kStateNames[s];
        EXPECT_EQ(w.action(QStringLiteral("acCloseDB"))->isEnabled(), expected) << kStateNames[s];
    }

    // A cancelled crawl with 120 added and 80 analysed offers the re-analysis off the
    // progress page; a complete one does not.
    DomainCrawler->FProgressData.FAdded = 120;
    // 80 analysed of 120 added makes the crawl look cancelled, which is what lets the re-analysis
    // appear off the progress page.
    DomainCrawler->FProgressData.FAnalysed = 80;
    enterState(w, C, grid);
    EXPECT_FALSE(w.isButtonShown(w.btnReanalyse));
    EXPECT_FALSE(w.action(QStringLiteral("acReanalyseDummy"))->isEnabled());
    enterState(w, D, grid);
    EXPECT_TRUE(w.isButtonShown(w.btnReanalyse));
    EXPECT_TRUE(w.action(QStringLiteral("acReanalyseDummy"))->isEnabled());
    // Analysed now equals added, so the re-analysis hides again; UpdateButtons is called directly
    // because the window stays on the dashboard page.
    DomainCrawler->FProgressData.FAnalysed = 120;
    w.UpdateButtons();
    EXPECT_FALSE(w.isButtonShown(w.btnReanalyse));
}

TEST(AppUpdateButtons, OnlineRuleAppliesWhereNoStateIs)
{
    AllToolWindows windows;
    WindowFixture f(false);
    TfrmOvelmark &w = *f.window;
    // The start command is enabled by some states regardless of the connection, so it tells
    // whether the online rule or the state decided.
    QAction *start = w.action(QStringLiteral("acGetSiteStructure"));
    // A detail page of the URL detail view has no state: the online rule decides.
    w.tbpAnalyserPager->setCurrentWidget(w.pDetailsView);
    w.DetailsPager->setCurrentIndex(3);
    f.online = false;
    w.UpdateButtons();
    EXPECT_FALSE(start->isEnabled());
    EXPECT_FALSE(w.action(QStringLiteral("acAnalysisWIzzard"))->isEnabled());
    EXPECT_FALSE(w.action(QStringLiteral("acLaunchUpdateManager"))->isEnabled());
    f.online = true;
    w.UpdateButtons();
    EXPECT_TRUE(start->isEnabled());
    // Offline on the welcome page, the state enables the start again.
    f.online = false;
    w.tbpAnalyserPager->setCurrentWidget(w.pWelcome);
    w.UpdateButtons();
    // The welcome state enables the start even offline, while the wizard, outside the table, stays
    // off.
    EXPECT_TRUE(start->isEnabled());
    EXPECT_FALSE(w.action(QStringLiteral("acAnalysisWIzzard"))->isEnabled());
}

TEST(AppUpdateButtons, GridSelectionDrivesTheURLCommands)
{
    AllToolWindows windows;
    WindowFixture f(false);
    TfrmOvelmark &w = *f.window;
    // Gn has rows but no selection, so commands that need a selected row start disabled.
    enterState(w, Gn, w.AV2DBGrid);
    EXPECT_FALSE(w.action(QStringLiteral("acShowLinkItemData"))->isEnabled());
    // Selecting a row updates the commands by itself (the grid's selection signal).
    w.AV2DBGrid->table()->selectRow(1);
    EXPECT_TRUE(w.action(QStringLiteral("acShowLinkItemData"))->isEnabled());
    EXPECT_TRUE(w.action(QStringLiteral("acGenerateURLReport"))->isEnabled());
    EXPECT_TRUE(w.action(QStringLiteral("acPingURLSelectedServers"))->isEnabled());
    // Clearing the selection turns the row commands off again, while the table export stays on
    // because the grid still holds rows, as the Gn column expects.
    w.AV2DBGrid->table()->clearSelection();
    EXPECT_FALSE(w.action(QStringLiteral("acShowLinkItemData"))->isEnabled());
    EXPECT_FALSE(w.action(QStringLiteral("acGenerateURLReport"))->isEnabled());
    EXPECT_TRUE(w.action(QStringLiteral("acExportTableDummy"))->isEnabled());
}
