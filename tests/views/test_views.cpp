// Every view of the analysis tree opened on a designed result database, offscreen.
#include "analysis/analysis_data_module.h"
#include "analysis/analysis_object.h"
#include "analysis/analysis_view_ids.h"
#include "analysis/result_set_model.h"
#include "crawler/domain_crawler.h"
#include "tests/analysis/result_fixture.h"
#include "texts/texts.h"
#include "reports/engine/report_charts.h"
#include "views/analysis_tree.h"
#include "views/view_definitions.h"
#include "views/view_dispatcher.h"
#include "views/view_texts.h"

#include <QAbstractItemModelTester>
#include <QBarCategoryAxis>
#include <QChart>
#include <QValueAxis>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>
#include <tuple>

using namespace ovl;

namespace {

// Builds one designed result database per suite and, per test, a crawler, a data module and a
// dispatcher whose callbacks record messages, plus a shown view area with the analysis tree
// loaded.
class ViewsOnFixture : public ::testing::Test
{
protected:
    // The database is written once for the suite because the tests only read it; the temporary
    // directory is removed in TearDownTestSuite.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        ASSERT_TRUE(s_dir->isValid());
        s_file = s_dir->filePath(QStringLiteral("designed.db"));
        fixture::buildDesignedCrawl(s_file);
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }

    void SetUp() override
    {
        ApplyEnglishTexts();
        crawler = std::make_unique<TDomainCrawler>();
        crawler->FResultDataBaseFileName = s_file;
        // The heading and image details are marked as stored, so the views that need them open;
        // the guard test switches headings off to see the refusal.
        crawler->FSaveExtHTagInfoInDB = true;
        crawler->FSaveExtImageInfoInDB = true;
        auto &g = crawler->FGlobalAnalysisData;
        // The status counters sum to 13 while FAdded is 14, so tests can tell a view's own row
        // count (13) from the crawl's counter.
        g.FHTTP1URLS = 1; g.FHTTP2URLS = 8; g.FHTTP3URLS = 1; g.FHTTP4URLS = 1; g.FHTTP5URLS = 1; g.FHTTP9URLS = 1;
        g.FURLSWITHTITLETAG = 3;
        crawler->FProgressData.FAdded = 14;
        module = std::make_unique<TAnalysisDataModule>();
        // Each callback only records into a fixture field, so tests assert on messages,
        // information texts, button updates and special view ids instead of dialogs.
        module->ShowMessage = [this](const QString &m) { errors << m; };
        dispatcher = std::make_unique<ViewDispatcher>(module.get(), crawler.get());
        dispatcher->ShowError = [this](const QString &m) { errors << m; };
        dispatcher->ShowInformation = [this](const QString &m) { informations << m; };
        dispatcher->UpdateButtons = [this] { ++buttonUpdates; };
        dispatcher->ShowSpecialView = [this](int id, int) { specials << id; };
        // The area owns the widget from createViewArea and is shown at a fixed size, so
        // visibility, column widths and the chart layout can be checked.
        area.reset(dispatcher->createViewArea());
        area->resize(1200, 800);
        area->show();
        dispatcher->LoadTree(catalogue);
    }
    // Released in reverse order of creation: the area, then the dispatcher built on the module,
    // then the module.
    void TearDown() override
    {
        area.reset();
        dispatcher.reset();
        module.reset();
        ApplyGermanTexts();
    }

    // Reads the display headers from the model, in the current language.
    QStringList gridHeaders(TResultGrid *g) const
    {
        QStringList h;
        for (int c = 0; c < g->model()->columnCount(); ++c)
            h << g->model()->headerData(c, Qt::Horizontal).toString();
        return h;
    }
    // The tree counts each view's rows off the window's thread once the crawl's file is known.
    bool rowCountsArrive()
    {
        // Polls with event processing for up to 20 seconds until the dispatcher holds any row
        // counts.
        return QTest::qWaitFor([this] { return !dispatcher->rowCounts().empty(); }, 20000);
    }
    // findNode's result is dereferenced unchecked, so the id must be in the tree.
    QString nodeText(int id) const { return dispatcher->tvAnalysis->findNode(id)->text(0); }
    // rawText gives the stored values, not the display text the grid shows.
    QStringList column(TResultGrid *g, int c) const
    {
        QStringList v;
        for (int r = 0; r < g->model()->rowCount(); ++r)
            v << g->model()->rawText(r, c);
        return v;
    }

    static QTemporaryDir *s_dir;
    static QString s_file;
    std::unique_ptr<TDomainCrawler> crawler;
    std::unique_ptr<TAnalysisDataModule> module;
    std::unique_ptr<ViewDispatcher> dispatcher;
    std::unique_ptr<QWidget> area;
    // The tree is loaded from this default-constructed catalogue.
    TAnalysisObject catalogue;
    QStringList errors, informations;
    QList<int> specials;
    int buttonUpdates = 0;
};

QTemporaryDir *ViewsOnFixture::s_dir = nullptr;
QString ViewsOnFixture::s_file;

} // namespace

TEST_F(ViewsOnFixture, EveryNodeOpensItsGridOrChart)
{
    const auto nodes = dispatcher->tvAnalysis->nodesInOrder();
    // The tree must hold at least 180 views for the walk to mean anything.
    ASSERT_GE(nodes.size(), 180u);
    int grids = 0, charts = 0, empty = 0;
    for (QTreeWidgetItem *node : nodes) {
        const TAnalysisDataObject *view = dispatcher->tvAnalysis->dataObject(node);
        ASSERT_NE(view, nullptr);
        const int id = view->ID;
        // Cleared per node so a failure lists only that view's errors.
        errors.clear();
        ASSERT_TRUE(dispatcher->ShowSelectedAnalysisView(id)) << id;
        EXPECT_TRUE(errors.isEmpty()) << id << ": " << errors.join('\n').toStdString();
        EXPECT_FALSE(dispatcher->AnalysisInProgress);
        EXPECT_EQ(dispatcher->CurrentAnalysisView, id);
        // The pager page shown is the view's ViewLayout value.
        EXPECT_EQ(dispatcher->AnalysisPager->currentIndex(), view->ViewLayout) << id;
        // startsWith, because the shown title may carry more than the title text, such as a count.
        EXPECT_TRUE(dispatcher->lblAnalysisViewTitle->text().startsWith(GetStringFromID(id, vtmTitle, crawler.get())))
            << id;
        const ViewDefinition *def = viewDefinition(id);
        // For the other layouts only the special view callback is checked: it must have recorded
        // the id exactly when isSpecialPageView(id) is false.
        if (view->ViewLayout != vlGrid && view->ViewLayout != vlSummaryChartAndGrid) {
            EXPECT_EQ(specials.contains(id), !isSpecialPageView(id)) << id;
            continue;
        }
        ASSERT_NE(def, nullptr) << "no columns for view " << id;
        // The chart on screen must hold the same values as a freshly built chart for this crawler;
        // chart-only views skip the grid checks.
        if (view->ViewLayout == vlSummaryChartAndGrid) {
            ASSERT_TRUE(def->hasChart) << id;
            const SummaryChartData &shown = dispatcher->AV1SummaryChart->chartData();
            const SummaryChartData expected = BuildSummaryChart(id, crawler.get());
            ASSERT_EQ(shown.points.size(), expected.points.size()) << id;
            for (size_t i = 0; i < shown.points.size(); ++i)
                EXPECT_EQ(shown.points[i].value, expected.points[i].value) << id;
            ++charts;
            if (def->chart.chartOnly)
                continue;
        }
        // Plain grid views use the AV2 grid and label, chart-and-grid views the AV1 ones.
        TResultGrid *grid = view->ViewLayout == vlGrid ? dispatcher->AV2DBGrid : dispatcher->AV1DBGrid;
        QLabel *label = view->ViewLayout == vlGrid ? dispatcher->AV2NoItemsLabel : dispatcher->AV1NoItemsLabel;
        // Headers in the current language, each bound to a field of the view's statement.
        QStringList expectedHeaders;
        // A non-negative fieldColumn means the column's field is among the fields the view's
        // statement returned.
        for (const GridColumn &c : def->columns) {
            expectedHeaders << c.caption();
            EXPECT_GE(module->ResultDBQueryDataSource.fieldColumn(c.field), 0)
                << "view " << id << " lacks field " << c.field.toStdString();
        }
        EXPECT_EQ(gridHeaders(grid), expectedHeaders) << id;
        // Grid and no-data label are shown exclusively: rows show the grid, no rows show the
        // label.
        if (grid->model()->rowCount() > 0) {
            EXPECT_TRUE(grid->isVisible()) << id;
            EXPECT_FALSE(label->isVisible()) << id;
            ++grids;
        } else {
            EXPECT_FALSE(grid->isVisible()) << id;
            EXPECT_TRUE(label->isVisible()) << id;
            EXPECT_EQ(label->text(), "There is no data to display for this analysis category.");
            ++empty;
        }
        // The sort mark stands on the column of the view's sort field.
        if (view->CurrentSortColumn >= 0) {
            EXPECT_EQ(grid->table()->horizontalHeader()->sortIndicatorSection(), view->CurrentSortColumn) << id;
            // Guards the index used on the next line.
            ASSERT_LT(view->CurrentSortColumn, int(def->columns.size())) << id;
            // Compared upper-cased, since the stored sort name may differ in letter case from the
            // field.
            EXPECT_EQ(def->columns[size_t(view->CurrentSortColumn)].field.toUpper(),
                      view->CurrentSortColName.toUpper())
                << id;
        }
    }
    // Lower bounds prove the walk really met many grids, charts and empty views.
    EXPECT_GT(grids, 50);
    EXPECT_GT(charts, 20);
    EXPECT_GT(empty, 5);
}

TEST_F(ViewsOnFixture, ListViewsCountTheirRowsAndSummariesDoNot)
{
    // One row in the 400-499 view gives the count 1 in the title.
    ASSERT_TRUE(dispatcher->ShowSelectedAnalysisView(avHTTPStatusCode400To499));
    EXPECT_EQ(dispatcher->lblAnalysisViewTitle->text(), "HTTP Status code 400-499 [1]");
    EXPECT_EQ(column(dispatcher->AV2DBGrid, 0), QStringList{"http://site.test/missing"});
    EXPECT_EQ(dispatcher->lblAnalysisViewDescription->text(), GetStringFromID(7, vtmDescription, crawler.get()));

    // A summary title carries no count; point 1 holds FHTTP2URLS, 8 from SetUp.
    ASSERT_TRUE(dispatcher->ShowSelectedAnalysisView(avHTTPStatusCode));
    EXPECT_EQ(dispatcher->lblAnalysisViewTitle->text(), "HTTP Status code");
    EXPECT_EQ(dispatcher->AV1SummaryChart->chartData().points[1].value, 8.0);

    // A view without rows: the no-data text and the count 0.
    ASSERT_TRUE(dispatcher->ShowSelectedAnalysisView(avURLsWithEXPIRESTag));
    EXPECT_EQ(dispatcher->lblAnalysisViewTitle->text(), "URL's with 'EXPIRES' tag [0]");
    EXPECT_TRUE(dispatcher->AV2NoItemsLabel->isVisible());
    EXPECT_FALSE(dispatcher->AV2DBGrid->isVisible());
}

TEST_F(ViewsOnFixture, HeaderClickResortsAlphabeticallyAndToggles)
{
    // Sorts a copy stably and without letter case in the given direction, so a column is checked
    // against itself without fixing which direction the first click picks.
    auto alphabetical = [](QStringList l, bool down) {
        std::stable_sort(l.begin(), l.end(), [down](const QString &a, const QString &b) {
            return down ? a.compare(b, Qt::CaseInsensitive) > 0 : a.compare(b, Qt::CaseInsensitive) < 0;
        });
        return l;
    };
    ASSERT_TRUE(dispatcher->ShowSelectedAnalysisView(avURLList));
    TResultGrid *grid = dispatcher->AV2DBGrid;
    TAnalysisDataObject *view = dispatcher->tvAnalysis->dataObject(dispatcher->tvAnalysis->currentItem());
    ASSERT_NE(view, nullptr);

    // Emitting the signal stands for a click on the header of column 0.
    emit grid->headerClicked(0);
    // The direction the first click chose is read back from the view object.
    const bool firstDown = view->CurrentSortDir == sdDescending;
    const QStringList first = column(grid, 0);
    // The URL list holds the 13 rows of the fixture.
    ASSERT_EQ(first.size(), 13);
    EXPECT_EQ(first, alphabetical(first, firstDown));
    EXPECT_EQ(grid->table()->horizontalHeader()->sortIndicatorSection(), 0);

    emit grid->headerClicked(0);   // the same column again flips the direction
    const QStringList second = column(grid, 0);
    EXPECT_EQ(second, alphabetical(second, !firstDown));
    // The header mark turns to the order opposite the first click.
    EXPECT_EQ(grid->table()->horizontalHeader()->sortIndicatorOrder(),
              firstDown ? Qt::AscendingOrder : Qt::DescendingOrder);

    emit grid->headerClicked(2);   // another column keeps the direction
    EXPECT_EQ(view->CurrentSortColumn, 2);
    const QStringList mimes = column(grid, 2);
    // Column 2 is now sorted in the direction left by the second click.
    EXPECT_EQ(mimes, alphabetical(mimes, !firstDown));
}

TEST_F(ViewsOnFixture, CaptionsAndHeadersFollowTheLanguage)
{
    ASSERT_TRUE(dispatcher->ShowSelectedAnalysisView(avLinkingStructure));
    // Waits for the row counts so node captions carry their counts.
    ASSERT_TRUE(rowCountsArrive());
    EXPECT_EQ(gridHeaders(dispatcher->AV1DBGrid),
              (QStringList{"URL", "internal Links", "external Links", "HTTP Status", "MIME Type"}));
    // The count is the rows the view shows (13), not the crawl's counter of known URLs (14).
    EXPECT_EQ(nodeText(avURLList), "URL list [13]");

    // A language switch needs both calls: one recaptions the tree, the other rebuilds the grid
    // headers and the title.
    ApplyGermanTexts();
    dispatcher->UpdateAnalysisTreeView();
    dispatcher->RebuildCurrentView();
    EXPECT_EQ(gridHeaders(dispatcher->AV1DBGrid),
              (QStringList{"URL", "interne Links", "externe Links", "HTTP Status", "MIME Type"}));
    EXPECT_EQ(nodeText(avURLList), "URL Liste [13]");
    // The title and the chart title are different texts: "Verlinkung/Struktur" against "Verlinkung
    // / Struktur".
    EXPECT_EQ(dispatcher->lblAnalysisViewTitle->text(), "Verlinkung/Struktur");
    EXPECT_EQ(dispatcher->AV1SummaryChart->chartData().title, "Verlinkung / Struktur");
}

TEST_F(ViewsOnFixture, GuardsBusyStateAndRepeatedClicks)
{
    ASSERT_TRUE(dispatcher->ShowSelectedAnalysisView(avURLList));
    // Baseline for checking that the following clicks leave the commands alone.
    const int updates = buttonUpdates;
    // A second click on the view on screen does nothing, not even the command update.
    dispatcher->tvAnalysisNodeClick(dispatcher->tvAnalysis->findNode(avURLList));
    EXPECT_EQ(buttonUpdates, updates);

    // A heading view of a crawl without stored heading details is refused.
    crawler->FSaveExtHTagInfoInDB = false;
    // Recolours nodes after the flag change: heading views such as H1 turn red (0xD5, 0, 0), while
    // the view of URLs without H6 does not and still opens.
    dispatcher->UpdateNodeColours();
    QTreeWidgetItem *h1 = dispatcher->tvAnalysis->findNode(avH1Tag);
    EXPECT_EQ(h1->foreground(0).color(), QColor(0xD5, 0, 0));
    EXPECT_FALSE(dispatcher->tvAnalysis->findNode(avURLsWithoutH6Tag)->foreground(0).color() == QColor(0xD5, 0, 0));
    // The click shows one information naming the heading tags, keeps the view on screen and does
    // not update the buttons.
    dispatcher->tvAnalysisNodeClick(h1);
    ASSERT_EQ(informations.size(), 1);
    EXPECT_TRUE(informations[0].contains("<H> tag's"));
    EXPECT_EQ(dispatcher->CurrentAnalysisView, avURLList);
    EXPECT_EQ(buttonUpdates, updates);
    ASSERT_TRUE(dispatcher->ShowSelectedAnalysisView(avURLsWithoutH6Tag));
    EXPECT_EQ(dispatcher->CurrentAnalysisView, avURLsWithoutH6Tag);

    // While a crawl runs, nothing opens.
    crawler->FStatus = 1;
    dispatcher->ShowSelectedAnalysisView(avURLList);
    EXPECT_EQ(dispatcher->CurrentAnalysisView, avURLsWithoutH6Tag);
    crawler->FStatus = 0;

    // With the status reset, the false return for id 159 does not come from the running crawl.
    EXPECT_FALSE(dispatcher->ShowSelectedAnalysisView(159));
}

TEST_F(ViewsOnFixture, AnErrorInsideAViewLeavesTheTreeUsable)
{
    TAnalysisDataObject *view = dispatcher->tvAnalysis->dataObject(dispatcher->tvAnalysis->findNode(avURLList));
    // Kept to restore the view's statement after the failure.
    const QString good = view->CurrentSQLExec;
    view->CurrentSQLExec = QStringLiteral("SELECT NOSUCHCOLUMN FROM URLTABLE");
    // The unknown column makes the statement fail: exactly one error, and the busy flag is
    // cleared.
    dispatcher->ShowSelectedAnalysisView(avURLList);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_FALSE(dispatcher->AnalysisInProgress);
    view->CurrentSQLExec = good;
    // RebuildCurrentView reruns the restored statement; 13 rows show the view recovered.
    dispatcher->RebuildCurrentView();
    EXPECT_EQ(dispatcher->AV2DBGrid->model()->rowCount(), 13);
}

TEST_F(ViewsOnFixture, DisplayRulesReachTheGrid)
{
    ASSERT_TRUE(dispatcher->ShowSelectedAnalysisView(avRedirectedURLs));
    const ResultGridModel *m = dispatcher->AV2DBGrid->model();
    ASSERT_EQ(m->rowCount(), 1);
    // The stored list is shown with " | " between its parts, as in the GridDisplay test, and here
    // ends with a CR LF pair.
    EXPECT_EQ(m->index(0, 1).data().toString(), "http://site.test/About | GET | 1\r\n");
    // The filter row narrows the rows by shown text.
    ASSERT_TRUE(dispatcher->ShowSelectedAnalysisView(avURLList));
    // The filter ignores letter case: "SITE.TEST/img" matches the lower-case URL.
    dispatcher->AV2DBGrid->setFilter(0, FilterOperation::Contains, QStringLiteral("SITE.TEST/img"));
    EXPECT_EQ(dispatcher->AV2DBGrid->visibleRowCount(), 1);   // the other image is not analysed
    // An empty filter text removes the filter.
    dispatcher->AV2DBGrid->setFilter(0, FilterOperation::Contains, QString());
    EXPECT_EQ(dispatcher->AV2DBGrid->visibleRowCount(), 13);

    // The selected row gives its URL to the URL commands, also from a heading list.
    ASSERT_TRUE(dispatcher->ShowSelectedAnalysisView(avH1Tag));
    QTableView *t = dispatcher->AV1DBGrid->table();
    // Making row 0 current is enough for SelectedRowValue to read its URL field by name.
    t->setCurrentIndex(t->model()->index(0, 0));
    EXPECT_TRUE(dispatcher->SelectedRowValue(QStringLiteral("URL")).startsWith("http://site.test/"));
}

TEST_F(ViewsOnFixture, ANewCrawlRecaptionsAndRebuildsTheViewOnScreen)
{
    ASSERT_TRUE(dispatcher->ShowSelectedAnalysisView(avURLList));
    ASSERT_TRUE(rowCountsArrive());
    EXPECT_EQ(nodeText(avHTTPStatusCode400To499), "HTTP Status code 400-499 [1]");
    EXPECT_EQ(nodeText(avURLList), "URL list [13]");
    // The tree's counts arriving leave the view's own title and a filter's share alone.
    dispatcher->AV2DBGrid->setFilter(0, FilterOperation::Contains, QStringLiteral("SITE.TEST/img"));
    const QString filtered = dispatcher->lblAnalysisViewTitle->text();
    EXPECT_TRUE(filtered.startsWith("URL List [1 ")) << filtered.toStdString();
    // Recaptioning the tree must not overwrite the view's title.
    dispatcher->UpdateAnalysisTreeView();
    EXPECT_EQ(dispatcher->lblAnalysisViewTitle->text(), filtered);
    dispatcher->AV2DBGrid->setFilter(0, FilterOperation::Contains, QString());
    EXPECT_EQ(dispatcher->lblAnalysisViewTitle->text(), "URL List [13]");

    // While a crawl runs the captions carry its live counters.
    crawler->FStatus = 1;
    crawler->FGlobalAnalysisData.FHTTP4URLS = 2500;
    crawler->FGlobalAnalysisData.FHTTP2URLS = 4;
    dispatcher->CrawlDataChanged();
    EXPECT_EQ(nodeText(avHTTPStatusCode400To499), QStringLiteral("HTTP Status code 400-499 [") + formatCount(2500) + "]");
    crawler->FStatus = 0;

    // Another crawl's file: the counts of its views, the view on screen rebuilt from it.
    const QString other = s_dir->filePath(QStringLiteral("other.db"));
    // The 40-row file is built once and reused if an earlier run left it.
    if (!QFileInfo::exists(other))
        fixture::buildLargeCrawl(other, 40);
    crawler->FResultDataBaseFileName = other;
    // The old query and connection are closed before the change is announced.
    module->ResultDBQuery.Close();   // as the window does when another crawl comes
    module->ResultDBConnection.close();
    dispatcher->CrawlDataChanged();
    // The new file's counts arrive off the window's thread, so the test waits for the node
    // caption.
    ASSERT_TRUE(QTest::qWaitFor([this] { return nodeText(avURLList) == "URL list [40]"; }, 20000))
        << nodeText(avURLList).toStdString();
    EXPECT_EQ(dispatcher->CurrentAnalysisView, avURLList);
    EXPECT_EQ(dispatcher->AV2DBGrid->model()->rowCount(), 40);
    EXPECT_EQ(dispatcher->lblAnalysisViewTitle->text(), "URL List [40]");   // the view's own title
    // The summary chart follows the crawl's counters.
    ASSERT_TRUE(dispatcher->ShowSelectedAnalysisView(avHTTPStatusCode));
    EXPECT_EQ(dispatcher->AV1SummaryChart->chartData().points[1].value, 4.0);
    EXPECT_EQ(dispatcher->AV1SummaryChart->chartData().points[3].value, 2500.0);
}

// A crawl larger than many windows of rows: the grid knows every row at once, reads
// only what it shows, and the database filters all rows.
class ViewsOnLargeCrawl : public ::testing::Test
{
protected:
    // The 3000-row database is built once for the suite.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_file = s_dir->filePath(QStringLiteral("large.db"));
        fixture::buildLargeCrawl(s_file, 3000);
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    // Members are built in declaration order, so the crawler and module exist before the
    // dispatcher takes their addresses.
    void SetUp() override
    {
        ApplyEnglishTexts();
        crawler.FResultDataBaseFileName = s_file;
        area.reset(dispatcher.createViewArea());
        area->resize(1000, 600);
        area->show();
        dispatcher.LoadTree(catalogue);
        // Every test starts on the URL list; grid and its ResultSetModel source are kept for the
        // checks.
        ASSERT_TRUE(dispatcher.ShowSelectedAnalysisView(avURLList));
        grid = dispatcher.AV2DBGrid;
        rows = grid->model()->source();
        ASSERT_NE(rows, nullptr);
    }
    void TearDown() override { ApplyGermanTexts(); }

    // The URL of row i of the fixture.
    static QString url(int i)
    {
        return QStringLiteral("https://www.example.test/%1/Page-%2.html")
            .arg((i * 7919) % 1000, 3, 10, QLatin1Char('0'))
            .arg(i % 3 ? QStringLiteral("a%1").arg(i) : QStringLiteral("B%1").arg(i));
    }

    static QTemporaryDir *s_dir;
    static QString s_file;
    TDomainCrawler crawler;
    TAnalysisDataModule module;
    ViewDispatcher dispatcher{&module, &crawler};
    TAnalysisObject catalogue;
    std::unique_ptr<QWidget> area;
    TResultGrid *grid = nullptr;
    ResultSetModel *rows = nullptr;
};

QTemporaryDir *ViewsOnLargeCrawl::s_dir = nullptr;
QString ViewsOnLargeCrawl::s_file;

TEST_F(ViewsOnLargeCrawl, TheScrollBarSpansEveryRowAndTheEndReadsOnlyTheEnd)
{
    // The tester fails the test at once when the model breaks Qt's model rules during any later
    // step.
    QAbstractItemModelTester tester(grid->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const ResultGridModel *m = grid->model();
    EXPECT_EQ(m->rowCount(), 3000);
    EXPECT_TRUE(dispatcher.lblAnalysisViewTitle->text().endsWith(QStringLiteral("[3,000]")))
        << dispatcher.lblAnalysisViewTitle->text().toStdString();
    QTableView *t = grid->table();
    // Lets the initial read happen before the reads are counted.
    QCoreApplication::processEvents();
    const int readsAtOpen = rows->windowReads();
    EXPECT_LE(readsAtOpen, 1);
    // The jump to the bottom must paint the last rows without reading the rows between.
    t->scrollToBottom();
    t->viewport()->repaint();
    EXPECT_EQ(t->verticalScrollBar()->value(), t->verticalScrollBar()->maximum());
    EXPECT_EQ(rows->windowReads(), readsAtOpen + 1);   // one statement for the rows at the end
    // Ctrl+End from the top: the last row shows and the top row is whole under the header.
    t->scrollToTop();
    t->setFocus();
    t->setCurrentIndex(m->index(0, 0));
    // Ctrl+End moves the current row to the last one, 2999.
    QTest::keyClick(t, Qt::Key_End, Qt::ControlModifier);
    t->viewport()->repaint();
    EXPECT_EQ(t->currentIndex().row(), 2999);
    // The last row's bottom edge lies inside the viewport.
    EXPECT_LT(t->rowViewportPosition(2999) + t->rowHeight(2999), t->viewport()->height() + 1);
    const int top = t->rowAt(0);
    EXPECT_EQ(t->rowViewportPosition(top), 0) << "row " << top << " starts above the viewport";
    // Sorted by status, then by ID: the last row is the highest ID of status 500.
    int lastId = 3000;
    // From 3000 (remainder 4) the loop stops at 2998 (remainder 6), which the test takes as the
    // highest id with status 500.
    while (lastId % 7 != 6)
        --lastId;
    EXPECT_EQ(m->index(2999, 0).data().toString(), url(lastId));
    EXPECT_EQ(m->index(2999, 1).data().toString(), "500");
}

TEST_F(ViewsOnLargeCrawl, EachFilterOperationFindsTheOneMatchingRow)
{
    QAbstractItemModelTester tester(grid->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QString target = url(2999);   // status 301, text/css
    // Drops the five characters of ".html" and upper-cases the rest; the added "." ends the match
    // at this page.
    const QString prefix = target.left(target.size() - 5).toUpper();   // up to ".html", other letter case
    using Op = FilterOperation;
    struct Case
    {
        const char *what;
        std::vector<std::tuple<int, Op, QString>> filters;   // grid column, operation, text
        int expected;
    };
    // Two cases show the comparison rules: "%a2999.html" would match if % were a wildcard but
    // gives 0, and 301 >= 1000 fails as a number although "301" >= "1000" holds as text.
    const Case cases[] = {
        {"starts with, any letter case", {{0, Op::StartsWith, prefix + "."}}, 1},
        {"ends with", {{0, Op::EndsWith, QStringLiteral("/page-a2999.HTML")}}, 1},
        {"ends with takes % and _ literally", {{0, Op::EndsWith, QStringLiteral("%a2999.html")}}, 0},
        {"contains", {{0, Op::Contains, QStringLiteral("page-a2999.")}}, 1},
        {"equal", {{0, Op::Equal, target.toLower()}}, 1},
        {"not contains", {{0, Op::Contains, QStringLiteral("a2999.")}, {2, Op::NotContains, QStringLiteral("html")}}, 1},
        {"not contains, none left", {{0, Op::Contains, QStringLiteral("a2999.")}, {2, Op::NotContains, QStringLiteral("CSS")}}, 0},
        {"not equal", {{0, Op::Contains, QStringLiteral("a2999.")}, {2, Op::NotEqual, QStringLiteral("text/html")}}, 1},
        {"number equal", {{0, Op::Contains, QStringLiteral("a2999.")}, {1, Op::Equal, QStringLiteral("301")}}, 1},
        {"number larger", {{0, Op::Contains, QStringLiteral("a2999.")}, {1, Op::LargerOrEqual, QStringLiteral("301")}}, 1},
        {"number larger, as a number", {{0, Op::Contains, QStringLiteral("a2999.")}, {1, Op::LargerOrEqual, QStringLiteral("1000")}}, 0},
        {"number smaller", {{0, Op::Contains, QStringLiteral("a2999.")}, {1, Op::SmallerOrEqual, QStringLiteral("301")}}, 1},
        {"number smaller, none", {{0, Op::Contains, QStringLiteral("a2999.")}, {1, Op::SmallerOrEqual, QStringLiteral("300")}}, 0},
        {"text larger", {{0, Op::Contains, QStringLiteral("a2999.")}, {0, Op::LargerOrEqual, QStringLiteral("https://")}}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the filters of all three columns so each case starts from all 3000 rows.
        for (int col = 0; col < 3; ++col)
            grid->setFilter(col, Op::Contains, QString());
        ASSERT_EQ(grid->visibleRowCount(), 3000);
        // Two filters on one column: the second stands in a filter of the model.
        std::vector<ColumnFilter> filters;
        for (const auto &[col, op, text] : c.filters)
            filters.push_back({grid->model()->columns()[size_t(col)].field, op, text});
        if (filters.size() == 2 && std::get<0>(c.filters[0]) == std::get<0>(c.filters[1])) {
            // The model reports a refused filter set through its last error.
            ASSERT_TRUE(rows->setFilters(filters)) << rows->lastError().toStdString();
        } else {
            for (const auto &[col, op, text] : c.filters)
                grid->setFilter(col, op, text);
        }
        EXPECT_TRUE(rows->lastError().isEmpty()) << rows->lastError().toStdString();
        ASSERT_EQ(grid->visibleRowCount(), c.expected);
        if (c.expected == 1) {
            EXPECT_EQ(grid->model()->index(0, 0).data().toString(), target);
            // A filtered title shows the share as "1 of 3,000".
            EXPECT_TRUE(dispatcher.lblAnalysisViewTitle->text().endsWith(QStringLiteral("[1 of 3,000]")))
                << dispatcher.lblAnalysisViewTitle->text().toStdString();
        }
    }
}

TEST_F(ViewsOnLargeCrawl, TypedFiltersApplyAfterAPauseAndSurviveANewSort)
{
    QLineEdit *edit = grid->filterEdit(0);
    ASSERT_NE(edit, nullptr);
    // The spy sees the count change that follows the pause.
    QSignalSpy changed(grid, &TResultGrid::rowCountChanged);
    QTest::keyClicks(edit, QStringLiteral("b2997"));   // the text goes to the database only after a pause
    // Right after typing the rows are still unfiltered.
    EXPECT_EQ(grid->visibleRowCount(), 3000);
    // Waits at most two seconds for the delayed filter.
    ASSERT_TRUE(changed.wait(2000));
    EXPECT_EQ(grid->visibleRowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), url(2997));

    // A click on the URL header sorts again; the filter stays and still counts.
    grid->setFilter(0, FilterOperation::Contains, QStringLiteral("page-b299"));
    const int n = grid->visibleRowCount();
    EXPECT_EQ(n, 3);   // B2991, B2994, B2997
    emit grid->headerClicked(0);
    // The re-sort keeps the filter and its row count.
    EXPECT_EQ(dispatcher.AV2DBGrid->visibleRowCount(), n);
    EXPECT_EQ(grid->filterEdit(0)->text(), "page-b299");
    QStringList shown;
    for (int r = 0; r < n; ++r)
        shown << grid->model()->index(r, 0).data().toString();
    QStringList sorted = shown;
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    // The three matches must come out ordered without letter case.
    EXPECT_EQ(shown, sorted);
    EXPECT_TRUE(dispatcher.lblAnalysisViewTitle->text().endsWith(QStringLiteral("[3 of 3,000]")));

    // Another view starts without filters.
    ASSERT_TRUE(dispatcher.ShowSelectedAnalysisView(avInternalURLs));
    EXPECT_TRUE(dispatcher.AV2DBGrid->filterEdit(0)->text().isEmpty());
    EXPECT_FALSE(dispatcher.AV2DBGrid->model()->source()->isFiltered());
}

// Numbers and dates follow the interface language: the content ratio and a timestamp
// column under German and English.
TEST_F(ViewsOnFixture, NumbersAndDatesFollowTheInterfaceLanguage)
{
    struct Case
    {
        bool german;
        QString ratio;
        QStringList dateParts;
    };
    // German writes a decimal comma and day.month.year, English a decimal point and
    // month/day/year; both show 10:00.
    const Case cases[] = {
        {true, QStringLiteral("12,50% Inhalt / 87,50% Quellcode"), {QStringLiteral("01.03.24"), QStringLiteral("10:00")}},
        {false, QStringLiteral("12.50% Content / 87.50% Sourcecode"), {QStringLiteral("3/1/24"), QStringLiteral("10:00")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.german ? "German" : "English");
        if (c.german)
            ApplyGermanTexts();
        else
            ApplyEnglishTexts();
        // Clears the view on screen so that opening it again in the second language is not ignored
        // as a repeated click.
        dispatcher->CurrentAnalysisView = -1;
        ASSERT_TRUE(dispatcher->ShowSelectedAnalysisView(avRatioOfContentAndSourceCode));
        const ResultGridModel *m = dispatcher->AV2DBGrid->model();
        QStringList ratios;
        for (int r = 0; r < m->rowCount(); ++r)
            ratios << m->index(r, 1).data().toString();
        // Only some row holds the 12.50 ratio, so the list is searched.
        EXPECT_TRUE(ratios.contains(c.ratio)) << ratios.join(" | ").toStdString();

        ASSERT_TRUE(dispatcher->ShowSelectedAnalysisView(avURLsWithProvidedLastModified));
        const QString stamp = dispatcher->AV2DBGrid->model()->index(0, 1).data().toString();
        for (const QString &part : c.dateParts)
            EXPECT_TRUE(stamp.contains(part)) << stamp.toStdString();
        // No 'T', so the timestamp is not shown in its stored ISO form.
        EXPECT_FALSE(stamp.contains(QLatin1Char('T'))) << stamp.toStdString();
        // The colour rules and the URL commands still read the stored value.
        EXPECT_TRUE(dispatcher->AV2DBGrid->model()->rawText(0, 1).startsWith("2024-03-01"));
    }
}

TEST_F(ViewsOnFixture, RobotsListsShareTheGridsWidth)
{
    ASSERT_TRUE(dispatcher->ShowSelectedAnalysisView(avRobotsTxtDISALLOWStatements));
    TResultGrid *grid = dispatcher->AV2DBGrid;
    ASSERT_EQ(grid->model()->rowCount(), 2);
    QTableView *t = grid->table();
    // Two columns each get half of the viewport width, rounded down.
    const int width = t->viewport()->width();
    EXPECT_EQ(t->columnWidth(0), width / 2);
    EXPECT_EQ(t->columnWidth(1), width / 2);
    // Other lists keep their fixed and fitted widths.
    ASSERT_TRUE(dispatcher->ShowSelectedAnalysisView(avHTTPStatusCode400To499));
    // Column 1 of the 400-499 list keeps its fixed 130 pixels.
    EXPECT_EQ(t->columnWidth(1), 130);
}

// The summary chart: labels wrapped to stay whole and different, values above the bars
// inside the value range, the value axis in round steps.
TEST_F(ViewsOnFixture, SummaryChartLabelsStayWholeAndTheAxisStepsAreRound)
{
    // Set before opening so the chart shows 2968 for the 2xx bar.
    crawler->FGlobalAnalysisData.FHTTP2URLS = 2968;
    ASSERT_TRUE(dispatcher->ShowSelectedAnalysisView(avHTTPStatusCode));
    TSummaryChart *chart = dispatcher->AV1SummaryChart;
    chart->resize(900, 300);
    // Processes events so the chart lays out its plot area at the new size.
    QCoreApplication::processEvents();
    auto *x = qobject_cast<QBarCategoryAxis *>(chart->chart()->axes(Qt::Horizontal).value(0));
    auto *y = qobject_cast<QValueAxis *>(chart->chart()->axes(Qt::Vertical).value(0));
    ASSERT_TRUE(x && y);
    const QStringList labels = x->categories();
    ASSERT_EQ(labels.size(), 6);
    const QFontMetrics fm(x->labelsFont());
    // Each of the six categories gets a sixth of the plot width.
    const int slot = int(chart->chart()->plotArea().width()) / 6;
    for (const QString &l : labels) {
        // No ellipsis character, so labels are wrapped, not cut; each wrapped line must fit its
        // slot.
        EXPECT_FALSE(l.contains(QChar(0x2026))) << l.toStdString();
        for (const QString &line : l.split(QStringLiteral("<br>")))
            EXPECT_LT(fm.horizontalAdvance(line), slot) << l.toStdString();
    }
    EXPECT_TRUE(labels[1].endsWith(QStringLiteral("<br>2XX"))) << labels.join(" | ").toStdString();
    // 2968 with room for its value: 0 to 4000 in steps of 1000.
    EXPECT_EQ(y->min(), 0);
    EXPECT_EQ(y->max(), 4000);
    EXPECT_EQ(y->tickCount(), 5);
    // The axis leaves headroom for the value above the bar: 2968 * 1.1 = 3264.8 is below 4000.
    EXPECT_GT(y->max(), 2968 * 1.1);
}

TEST(SummaryChart, ValueAxisStepsAreRound)
{
    struct Case { double top, max, step; };
    // Examples: 742 rounds up to 1000 in steps of 200, giving 6 ticks; 13 rounds to 15 in steps of
    // 5, giving 4 ticks.
    const Case cases[] = {
        {0, 1, 1}, {1, 2, 1}, {3, 4, 1}, {13, 15, 5}, {742, 1000, 200}, {2227, 2500, 500}, {2968, 4000, 1000},
        {100000, 120000, 20000},
    };
    for (const Case &c : cases) {
        const report::ValueAxisSteps a = report::roundValueAxis(c.top);
        EXPECT_EQ(a.max, c.max) << c.top;
        EXPECT_EQ(a.step, c.step) << c.top;
        EXPECT_EQ(a.tickCount, int(c.max / c.step) + 1) << c.top;
    }
    const QFont f;
    const QFontMetrics fm(f);
    // With width 1 each word gets its own line and markup is escaped; with width 1000 a short
    // label stays as it is.
    EXPECT_EQ(wrapChartLabel(QStringLiteral("a <b> c"), fm, 1), "a<br>&lt;b&gt;<br>c");
    EXPECT_EQ(wrapChartLabel(QStringLiteral("short"), fm, 1000), "short");
}
