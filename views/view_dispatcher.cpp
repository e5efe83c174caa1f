/*
 * Builds and drives the analysis view area: the tree of analysis views, a title and description,
 * and a pager of ten pages. Two pages, the summary chart over a grid and the grid alone, are
 * filled here; SpecialPages supplies five others, and the ShowSpecialView hook handles remaining
 * views. A tree click runs tvAnalysisNodeClick, then runCase, then gridProcedure or SpecialPages,
 * with BeginAnaysis and EndAnalysis around the database work and BusyGuard clearing the busy flag.
 * Row counts for the tree captions come from a background thread on its own snapshot, handed back
 * by a queued call, and a generation number drops stale results. The window plugs in through
 * optional function hooks; most have a built-in fallback.
 */
#include "views/view_dispatcher.h"

#include "analysis/analysis_data_module.h"
#include "analysis/analysis_view_ids.h"
#include "crawler/domain_crawler.h"
#include "platform/db/database.h"
#include "settings/app_settings.h"
#include "texts/texts.h"
#include "views/analysis_tree.h"
#include "views/view_definitions.h"
#include "views/view_texts.h"

#include <QApplication>
#include <QFileInfo>
#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <exception>

namespace ovl {

namespace {

// The index of each name is its pager index and layout number: page(layout) and attachPage address
// pages by that index.
const char *const kPageNames[10] = {"pSitemaps",       "pAnalysisView1", "pDashboard", "pAnalysisView2",
                                    "pToDoList",       "pAnalysisView3", "pGEOIpView", "pServerInfoView",
                                    "pReportView",     "pIconFile"};

// Shares the grid's space in the layout and stays hidden until showNoItems shows it.
QLabel *makeNoItemsLabel(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPixelSize(15);
    l->setFont(f);
    l->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    l->hide();
    return l;
}

// Resets the busy state however a view ends, an error included.
struct BusyGuard
{
    ViewDispatcher &d;
    // Runs even when runCase throws, so the window always re-enables its buttons after a view.
    ~BusyGuard()
    {
        d.AnalysisInProgress = false;
        if (d.UpdateButtons)
            d.UpdateButtons();
    }
};

} // namespace

// The views that need the stored heading details (FSaveExtHTagInfoInDB). Used both to colour
// refused nodes and to refuse the click.
bool needsExtendedHeadingData(int id)
{
    switch (id) {
    case 71: case 72: case 74: case 75: case 76: case 78: case 79: case 80: case 82: case 83:
    case 84: case 86: case 87: case 88: case 90: case 91: case 92: case 94: case 95:
    case 162: case 164: case 165: case 166:
        return true;
    default:
        // Also the range 136 to 141, inclusive.
        return id >= 136 && id <= 141;
    }
}

// The views that need the stored image details (FSaveExtImageInfoInDB).
bool needsExtendedImageData(int id)
{
    return id == 101 || (id >= 150 && id <= 158) || id == 202 || id == 203 || id == 204 || id == 208;
}

ViewDispatcher::ViewDispatcher(TAnalysisDataModule *module, TDomainCrawler *crawler, QObject *parent)
    : QObject(parent), m_module(module), m_crawler(crawler), m_host(new QWidget)
{
    // Created under m_host; the widgets that createViewArea places in its splitter are reparented
    // there and leave m_host.
    tvAnalysis = new TAnalysisTreeView(m_host);
    lblAnalysisViewTitle = new QLabel(m_host);
    lblAnalysisViewTitle->setObjectName(QStringLiteral("lblAnalysisViewTitle"));
    QFont tf = lblAnalysisViewTitle->font();
    tf.setBold(true);
    tf.setPixelSize(16);
    lblAnalysisViewTitle->setFont(tf);
    lblAnalysisViewDescription = new QLabel(m_host);
    lblAnalysisViewDescription->setObjectName(QStringLiteral("lblAnalysisViewDescription"));
    lblAnalysisViewDescription->setWordWrap(true);

    AnalysisPager = new QStackedWidget(m_host);
    AnalysisPager->setObjectName(QStringLiteral("AnalysisPager"));
    // One empty page per name, in name order; attachPage fills them.
    for (const char *name : kPageNames) {
        auto *p = new QWidget;
        p->setObjectName(QLatin1String(name));
        AnalysisPager->addWidget(p);
    }

    // Page 1: the summary chart above its grid.
    m_av1Content = new QWidget;
    auto *l1 = new QVBoxLayout(m_av1Content);
    l1->setContentsMargins(0, 0, 0, 0);
    AV1SummaryChart = new TSummaryChart(m_av1Content);
    AV1SummaryChart->setObjectName(QStringLiteral("AV1SummaryChart"));
    AV1DBGrid = new TResultGrid(m_av1Content);
    AV1DBGrid->setObjectName(QStringLiteral("AV1DBGrid"));
    AV1NoItemsLabel = makeNoItemsLabel(QStringLiteral("AV1NoItemsLabel"), m_av1Content);
    l1->addWidget(AV1SummaryChart);
    l1->addWidget(AV1DBGrid, 1);
    l1->addWidget(AV1NoItemsLabel, 1);
    attachPage(vlSummaryChartAndGrid, page(vlSummaryChartAndGrid));

    // Page 3: the grid alone.
    m_av2Content = new QWidget;
    auto *l2 = new QVBoxLayout(m_av2Content);
    l2->setContentsMargins(0, 0, 0, 0);
    AV2DBGrid = new TResultGrid(m_av2Content);
    AV2DBGrid->setObjectName(QStringLiteral("AV2DBGrid"));
    AV2NoItemsLabel = makeNoItemsLabel(QStringLiteral("AV2NoItemsLabel"), m_av2Content);
    l2->addWidget(AV2DBGrid, 1);
    l2->addWidget(AV2NoItemsLabel, 1);
    attachPage(vlGrid, page(vlGrid));

    Pages = new SpecialPages(this);
    // The pages whose content SpecialPages owns. Layouts 2, 4 and 8 get no content here.
    for (int layout : {0, 5, 6, 7, 9})
        attachPage(layout, page(layout));

    UpdateStatusColours();

    connect(tvAnalysis, &TAnalysisTreeView::nodeActivated, this, [this](QTreeWidgetItem *i) { tvAnalysisNodeClick(i); });
    for (TResultGrid *g : {AV1DBGrid, AV2DBGrid}) {
        connect(g, &TResultGrid::headerClicked, this, [this, g](int c) { GridHeaderClicked(g, c); });
        connect(g, &TResultGrid::rowCountChanged, this, [this, g] { GridRowsChanged(g); });
        connect(g, &TResultGrid::cellSelected, this, [this] {
            if (OnGridCellSelected)
                OnGridCellSelected();
        });
        connect(g, &TResultGrid::cellDoubleClicked, this, [this] {
            if (OnGridDoubleClicked)
                OnGridDoubleClicked();
        });
    }
    // The grids stay hidden until a view with rows shows them; currentGrid depends on this
    // visibility.
    AV1DBGrid->hide();
    AV2DBGrid->hide();
}

ViewDispatcher::~ViewDispatcher()
{
    // The counting thread captures this, so it is stopped and joined first. The cursor is restored
    // if a view ended without EndAnalysis.
    stopRowCounts();
    if (m_cursorOverridden)
        QApplication::restoreOverrideCursor();
    delete m_host;
}

QWidget *ViewDispatcher::page(int layout) const
{
    return layout >= 0 && layout < AnalysisPager->count() ? AnalysisPager->widget(layout) : nullptr;
}

void ViewDispatcher::attachPage(int layout, QWidget *windowPage)
{
    // The two grid layouts use contents built here; every other layout asks SpecialPages, which
    // may return none.
    QWidget *content = layout == vlSummaryChartAndGrid ? m_av1Content
                       : layout == vlGrid              ? m_av2Content
                                                       : Pages->content(layout);
    if (!content || !windowPage)
        return;
    auto *lay = qobject_cast<QVBoxLayout *>(windowPage->layout());
    // A page without a vertical layout has its old layout deleted and gets a margin-free one, so
    // the content fills the page.
    if (!lay) {
        delete windowPage->layout();
        lay = new QVBoxLayout(windowPage);
        lay->setContentsMargins(0, 0, 0, 0);
    }
    lay->addWidget(content);
    content->show();
}

QWidget *ViewDispatcher::createViewArea(QWidget *parent)
{
    auto *split = new QSplitter(Qt::Horizontal, parent);
    split->addWidget(tvAnalysis);
    auto *right = new QWidget;
    auto *rl = new QVBoxLayout(right);
    rl->addWidget(lblAnalysisViewTitle);
    rl->addWidget(lblAnalysisViewDescription);
    rl->addWidget(AnalysisPager, 1);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({320, 900});
    return split;
}

void ViewDispatcher::setSources(TAnalysisDataModule *module, TDomainCrawler *crawler)
{
    m_module = module;
    m_crawler = crawler;
    // Cleared so that the next click rebuilds even the same view against the new sources.
    CurrentAnalysisView = -1;
    AV1DBGrid->clearGrid();
    AV2DBGrid->clearGrid();
}

void ViewDispatcher::setActivePage(int layout)
{
    if (SetActivePage)
        SetActivePage(layout);
    else if (layout >= 0 && layout < AnalysisPager->count())
        AnalysisPager->setCurrentIndex(layout);
}

int ViewDispatcher::activePage() const { return ActivePage ? ActivePage() : AnalysisPager->currentIndex(); }

void ViewDispatcher::LoadTree(TAnalysisObject &catalogue)
{
    catalogue.LoadAnalysisFunctions(tvAnalysis);
    UpdateAnalysisTreeView();
    UpdateNodeColours();
}

void ViewDispatcher::UpdateNodeColours()
{
    // Without a crawl controller no view is refused. The tests match the refusal in
    // tvAnalysisNodeClick.
    tvAnalysis->setRefusedViews([this](int id) {
        if (!m_crawler)
            return false;
        return (needsExtendedHeadingData(id) && !m_crawler->FSaveExtHTagInfoInDB) ||
               (needsExtendedImageData(id) && !m_crawler->FSaveExtImageInfoInDB);
    });
}

void ViewDispatcher::UpdateStatusColours()
{
    if (!ApplicationSettings)
        return;
    AV1DBGrid->model()->statusColours = StatusColours::fromSettings(*ApplicationSettings);
    AV2DBGrid->model()->statusColours = AV1DBGrid->model()->statusColours;
}

void ViewDispatcher::CrawlDataChanged()
{
    UpdateNodeColours();
    // Forces a recount even for the same file. The refreshRowCounts(false) inside
    // UpdateAnalysisTreeView then returns at once, because the file is unchanged.
    refreshRowCounts(true);
    UpdateAnalysisTreeView();
    RebuildCurrentView();
}

QString ViewDispatcher::treeCaption(int id) const
{
    const auto it = m_rowCounts.find(id);
    return it == m_rowCounts.end() ? GetStringFromID(id, vtmTreeCaption, m_crawler) : TreeCaptionWithCount(id, it->second);
}

void ViewDispatcher::stopRowCounts()
{
    // The thread tests the flag between statements, so join waits at most for the statement in
    // progress.
    if (m_rowCountsCancel)
        m_rowCountsCancel->store(true);
    if (m_rowCounter.joinable())
        m_rowCounter.join();
    m_rowCountsCancel.reset();
}

void ViewDispatcher::refreshRowCounts(bool again)
{
    // While a crawl runs the captions carry its live counters.
    const bool idle = m_module && m_crawler && m_crawler->FStatus.load() == 0;
    const QString file = idle ? m_crawler->DatabaseToRead() : QString();
    // Without again, a recount starts only when the file to read has changed. An empty file name
    // (a crawl running, or no module) counts as a file.
    if (!again && file == m_rowCountsFile)
        return;
    stopRowCounts();
    m_rowCounts.clear();
    m_rowCountsFile = file;
    // Raised before any early return, so a result still queued from an older thread is dropped.
    const quint64 generation = ++m_rowCountsGeneration;
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;

    // Every grid view whose node carries a count: its statement without the order,
    // counted as the grid counts its rows.
    std::vector<std::pair<int, QString>> statements;
    for (QTreeWidgetItem *node : tvAnalysis->nodesInOrder()) {
        const TAnalysisDataObject *o = tvAnalysis->dataObject(node);
        // Counted only for views with a base statement, a count in their caption and a table
        // definition, and only when they show a grid.
        if (!o || o->DefaultBaseSQL.isEmpty() || !ViewCaptionCount(o->ID, nullptr) || !viewDefinition(o->ID))
            continue;
        const bool grid = o->ViewLayout == vlGrid ||
                          (o->ViewLayout == vlSummaryChartAndGrid && !viewDefinition(o->ID)->chart.chartOnly);
        if (!grid)
            continue;
        QString sql = o->DefaultSQLExec.isEmpty() ? o->DefaultBaseSQL : o->DefaultSQLExec;
        // Only the last " ORDER BY" at a position after 0 is cut. Example: "SELECT URL FROM T
        // ORDER BY URL" becomes "SELECT COUNT(*) FROM (SELECT URL FROM T) OVL_COUNTED".
        const qsizetype order = sql.lastIndexOf(QLatin1String(" ORDER BY"), -1, Qt::CaseInsensitive);
        if (order > 0)
            sql.truncate(order);
        statements.emplace_back(o->ID, QStringLiteral("SELECT COUNT(*) FROM (%1) OVL_COUNTED").arg(sql));
    }
    if (statements.empty())
        return;
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    m_rowCountsCancel = cancel;
    const db::ConnectionOptions options = m_module->connectionOptions();
    // Off the window's thread, on a connection and a snapshot of its own: a large crawl
    // takes a while to count.
    m_rowCounter = std::thread([this, file, options, statements = std::move(statements), cancel, generation] {
        auto counts = std::make_shared<std::unordered_map<int, qint64>>();
        try {
            db::Connection c = db::Connection::open(file, options);
            // One snapshot, so every count sees the same state of the file while other connections
            // write.
            db::Transaction t(c, db::TransactionOptions{db::Isolation::Snapshot, true, 0});
            for (const auto &[id, sql] : statements) {
                if (cancel->load())
                    return;
                db::Query q(c, sql);
                q.execute(t);
                // A statement with no row leaves its id out, and that node keeps its plain
                // caption.
                if (q.next())
                    (*counts)[id] = q.getInt64(0);
            }
        } catch (const std::exception &) {
            // A file that cannot be read: the captions keep the crawl's counters.
            return;
        }
        // A count stopped after its last statement delivers nothing either.
        if (cancel->load())
            return;
        // The results are applied on the window's thread, where m_rowCounts and the tree live.
        QMetaObject::invokeMethod(
            this,
            [this, counts, generation] {
                // Compared on the window's thread: a result from a count started earlier than the
                // latest refresh is dropped.
                if (generation != m_rowCountsGeneration)
                    return;
                m_rowCounts = std::move(*counts);
                // Only the tree's captions: the title on screen is the view's or the
                // report's own and carries no tree count.
                tvAnalysis->recaption([this](int id) { return treeCaption(id); });
                emit rowCountsReady();
            },
            Qt::QueuedConnection);
    });
}

void ViewDispatcher::UpdateAnalysisTreeView()
{
    refreshRowCounts(false);
    // Captions get counts only for ids already in m_rowCounts; the rest are relabelled now and
    // again once the counts arrive.
    tvAnalysis->recaption([this](int id) { return treeCaption(id); });
    const auto selected = tvAnalysis->selectedItems();
    // A report on screen keeps the report's title.
    if (!selected.isEmpty() && activePage() != vlReport) {
        if (const TAnalysisDataObject *o = tvAnalysis->dataObject(selected.first())) {
            // The title as the view gave it (its own wording, its rows, a filter's share),
            // only in the current language: the tree's caption is another text.
            m_titleBase = GetStringFromID(o->ID, vtmTitle, m_crawler);
            TResultGrid *grid = o->ID == CurrentAnalysisView ? currentGrid() : nullptr;
            // A shown grid recomputes the title with its filter share; otherwise the count from
            // the last count statement is kept, when there is one.
            if (grid && grid->model()->source())
                GridRowsChanged(grid);
            else if (o->ID == CurrentAnalysisView && m_titleCount >= 0)
                lblAnalysisViewTitle->setText(m_titleBase + QStringLiteral(" [") + QLocale().toString(m_titleCount) +
                                              QLatin1Char(']'));
            else
                lblAnalysisViewTitle->setText(m_titleBase);
            lblAnalysisViewDescription->setText(GetStringFromID(o->ID, vtmDescription, m_crawler));
        }
    }
    for (TResultGrid *g : {AV1DBGrid, AV2DBGrid})
        g->model()->refreshHeaders();
    TLanguageID language = lIdGerman;
    // The pages are retranslated only when a language is loaded.
    if (texts::loadedLanguage(&language))
        Pages->retranslate(language);
}

bool ViewDispatcher::ShowSelectedAnalysisView(int ViewID)
{
    QTreeWidgetItem *node = tvAnalysis->findNode(ViewID);
    // False when the tree has no node for the id; nothing changes then.
    if (!node)
        return false;
    tvAnalysis->setCurrentItem(node);
    tvAnalysisNodeClick(node);
    tvAnalysis->scrollToItem(node, QAbstractItemView::PositionAtTop);
    return true;
}

void ViewDispatcher::RebuildCurrentView()
{
    // Cleared so that tvAnalysisNodeClick does not skip the view as already shown.
    CurrentAnalysisView = -1;
    if (QTreeWidgetItem *node = tvAnalysis->currentItem())
        tvAnalysisNodeClick(node);
}

void ViewDispatcher::showNoItems(QLabel *label, bool show)
{
    if (show)
        label->setText(textByName(QStringLiteral("txtThereIsNoDataToDisplayForThisAnalysisCat")));
    label->setVisible(show);
}

void ViewDispatcher::clearViewArea()
{
    AV1SummaryChart->clearChart();
    // Set before processEvents, so tree clicks that arrive meanwhile are ignored by
    // tvAnalysisNodeClick.
    AnalysisInProgress = true;
    // The window disables what could free the data module while the view is built.
    if (UpdateButtons)
        UpdateButtons();
    // Lets the window repaint its disabled buttons and the emptied chart before the query, which
    // may take a while.
    QCoreApplication::processEvents();
    AV1NoItemsLabel->hide();
    AV1DBGrid->hide();
    AV2NoItemsLabel->hide();
    AV2DBGrid->hide();
}

void ViewDispatcher::tvAnalysisNodeClick(QTreeWidgetItem *node)
{
    // Ignored while a view is being built, without a data module, or while the crawl's status is
    // nonzero.
    if (AnalysisInProgress || !m_module || (m_crawler && m_crawler->FStatus.load() != 0))
        return;
    TAnalysisDataObject *view = node ? tvAnalysis->dataObject(node) : nullptr;
    if (!view) {
        if (UpdateButtons)
            UpdateButtons();
        return;
    }
    const int id = view->ID;
    QString refusal;
    // Refused views do no work and leave the current view on screen.
    if (m_crawler && needsExtendedHeadingData(id) && !m_crawler->FSaveExtHTagInfoInDB)
        refusal = textByName(QStringLiteral("txtTheNeededDataToUseThisAnalysisViewIsNotC_3"));
    else if (m_crawler && needsExtendedImageData(id) && !m_crawler->FSaveExtImageInfoInDB)
        refusal = textByName(QStringLiteral("txtTheNeededDataToUseThisAnalysisViewIsNotC_5"));
    if (!refusal.isEmpty()) {
        if (ShowInformation)
            ShowInformation(refusal);
        else
            QMessageBox::information(tvAnalysis->window(), QCoreApplication::applicationName(), refusal);
        return;
    }
    // The view already shown is not rebuilt, unless a report is on screen in its place.
    if (id == CurrentAnalysisView && activePage() != vlReport)
        return;

    // Declared before clearViewArea sets the busy flag, so the flag is reset on every exit path.
    BusyGuard guard{*this};
    clearViewArea();
    setActivePage(view->ViewLayout);
    m_titleCount = -1;
    // gridProcedure takes the label's text as the base of the title, so the title is set before
    // runCase.
    lblAnalysisViewTitle->setText(GetStringFromID(id, vtmTitle, m_crawler));
    lblAnalysisViewDescription->setText(GetStringFromID(id, vtmDescription, m_crawler));
    CurrentAnalysisView = id;
    try {
        runCase(*view);
    } catch (const std::exception &e) {
        // Restores the cursor and hides the progress that BeginAnaysis may have left shown.
        EndAnalysis();
        const QString msg = QString::fromUtf8(e.what());
        if (ShowError)
            ShowError(msg);
        else
            QMessageBox::critical(tvAnalysis->window(), QCoreApplication::applicationName(), msg);
    }
}

void ViewDispatcher::runCase(TAnalysisDataObject &view)
{
    const ViewDefinition *def = viewDefinition(view.ID);
    if (view.ViewLayout == vlGrid && def) {
        gridProcedure(view, AV2DBGrid, AV2NoItemsLabel, true);
        return;
    }
    // A summary chart layout without a chart definition falls through to the later cases.
    if (view.ViewLayout == vlSummaryChartAndGrid && def && def->hasChart) {
        if (BeginAnaysis() != 0) {
            EndAnalysis();
            return;
        }
        AV1SummaryChart->setChartData(BuildSummaryChart(view.ID, m_crawler));
        // Paints the chart before the grid's query runs.
        QCoreApplication::processEvents();
        if (def->chart.chartOnly) {
            EndAnalysis();
            return;
        }
        // BeginAnaysis has run; the grid part continues without a second one.
        gridProcedure(view, AV1DBGrid, AV1NoItemsLabel, false);
        return;
    }
    if (isSpecialPageView(view.ID)) {
        // Emptied first: a crawl without a value never shows the previous crawl's.
        Pages->clearPages();
        // A nonzero result from preparing the connection skips showing the pages, but EndAnalysis
        // still runs.
        if (BeginAnaysis() == 0)
            Pages->showView(view.ID, m_module->ResultDBConnection);
        EndAnalysis();
        return;
    }
    if (ShowSpecialView)
        ShowSpecialView(view.ID, view.ViewLayout);
}

void ViewDispatcher::gridProcedure(TAnalysisDataObject &view, TResultGrid *grid, QLabel *noItems, bool withCount)
{
    // With withCount, this call runs BeginAnaysis itself and may put a row count in the title.
    if (withCount && BeginAnaysis() != 0) {
        EndAnalysis();
        return;
    }
    m_titleBase = lblAnalysisViewTitle->text();
    m_titleCount = -1;
    // Only when ShowDBValue is set. Example: base "Pages" and a count of 1234 give "Pages [1,234]"
    // in an English locale.
    if (withCount && !view.SQLCountString.isEmpty() && ShowDBValue) {
        m_titleCount = m_module->ResultDBQuery.ExecuteScalar(view.SQLCountString);
        lblAnalysisViewTitle->setText(m_titleBase + QStringLiteral(" [") + QLocale().toString(m_titleCount) +
                                      QLatin1Char(']'));
    }
    const ViewDefinition *def = viewDefinition(view.ID);
    // def is not null here, because runCase only calls in after checking it.
    grid->showView(&m_module->ResultDBQueryDataSource, def->columns, view.ID, view.CurrentSortColumn,
                   view.CurrentSortDir == sdDescending);
    const QString sql = view.GetCurrentSQLExec();
    // With no statement the query stays closed, as BeginAnaysis left it, and the view shows the
    // no-items label.
    if (!sql.isEmpty()) {
        m_module->ResultDBQuery.SQL = sql;
        m_module->ResultDBQuery.Open();
    }
    ResultSetModel &rows = m_module->ResultDBQueryDataSource;
    // Thrown to tvAnalysisNodeClick, which ends the analysis and shows the message.
    if (!rows.lastError().isEmpty())
        throw db::DbError(rows.lastError());
    // A view that has rows shows its grid, also when a kept filter matches none.
    if (m_module->ResultDBQuery.Active() && (rows.rowCount() > 0 || rows.totalRowCount() > 0)) {
        grid->show();
        grid->autoFitColumns();
        // The robots.txt statements and the URLs they allow or exclude: the columns
        // share the grid's width.
        if (view.ID >= 179 && view.ID <= 182) {
            const int n = grid->model()->columnCount();
            const int width = grid->table()->viewport()->width();
            for (int c = 0; c < n; ++c)
                grid->table()->setColumnWidth(c, width / n);
        }
        showNoItems(noItems, false);
        GridRowsChanged(grid);   // a filter kept from the same view counts in the title
    } else {
        grid->hide();
        showNoItems(noItems, true);
    }
    EndAnalysis();
}

int ViewDispatcher::BeginAnaysis()
{
    // -1 without a module; the callers then end the analysis without a view.
    if (!m_module)
        return -1;
    // Overridden once only, so the single restore in EndAnalysis matches it even when two Begin
    // calls run.
    if (!m_cursorOverridden) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_cursorOverridden = true;
    }
    if (m_module->ResultDBQuery.Active())
        m_module->ResultDBQuery.Close();
    AV1DBGrid->clearGrid();
    AV2DBGrid->clearGrid();
    if (!ReportProgress && ShowProgress)
        ShowProgress(textByName(QStringLiteral("txtPreparingAndProcessingOfTheAnalyzedData")));
    QCoreApplication::processEvents();
    int result = 0;
    // The connection opens only when closed, on the crawl's database file (an empty name without a
    // crawl controller). The result is 0 on success.
    if (!m_module->ResultDBConnection.isOpen())
        result = m_module->PrepareDBConnections(m_crawler ? m_crawler->DatabaseToRead() : QString());
    // Closed again so that every caller starts from a closed query.
    if (m_module->ResultDBQuery.Active())
        m_module->ResultDBQuery.Close();
    return result;
}

int ViewDispatcher::EndAnalysis()
{
    for (TResultGrid *g : {AV1DBGrid, AV2DBGrid})
        g->table()->scrollToTop();
    if (!ReportProgress && HideProgress)
        HideProgress();
    if (m_cursorOverridden) {
        QApplication::restoreOverrideCursor();
        m_cursorOverridden = false;
    }
    // Always -1, whatever happened before.
    return -1;
}

void ViewDispatcher::GridHeaderClicked(TResultGrid *grid, int column)
{
    const auto selected = tvAnalysis->selectedItems();
    QTreeWidgetItem *focused = tvAnalysis->currentItem();
    // Acts only with exactly one selected node and a focused node.
    if (selected.size() != 1 || !focused)
        return;
    TAnalysisDataObject *view = tvAnalysis->dataObject(focused);
    if (!view)
        return;
    const auto &cols = grid->model()->columns();
    if (column < 0 || column >= int(cols.size()))
        return;
    // Rebuilds the view's statement sorted on the clicked column's field. The reset below forces
    // the rebuild of the same id.
    view->CreateNewSQLExec(column, cols[size_t(column)].field);
    CurrentAnalysisView = -1;
    if (m_crawler && !m_crawler->FResultDataBaseFileName.isEmpty())
        tvAnalysisNodeClick(focused);
}

void ViewDispatcher::GridRowsChanged(TResultGrid *grid)
{
    if (grid != currentGrid())
        return;
    const ResultSetModel *rows = grid->model()->source();
    if (!rows)
        return;
    const QLocale l;
    // The count statement's total wins over the model's total when one was run.
    const qint64 total = m_titleCount >= 0 ? m_titleCount : rows->totalRowCount();
    QString title = m_titleBase;
    // Example: 12 rows shown of 340 give "Title [12 <txtOf text> 340]". Unfiltered, the count
    // alone is appended, and only when one was run.
    if (rows->isFiltered())
        title += QStringLiteral(" [%1 %2 %3]").arg(l.toString(qint64(rows->rowCount())),
                                                   textByName(QStringLiteral("txtOf")), l.toString(total));
    else if (m_titleCount >= 0)
        title += QStringLiteral(" [%1]").arg(l.toString(total));
    lblAnalysisViewTitle->setText(title);
}

TResultGrid *ViewDispatcher::currentGrid() const
{
    // isVisibleTo checks the grid against its container, not the screen; the active page decides
    // which grid counts.
    if (AV2DBGrid->isVisibleTo(m_av2Content) && activePage() == vlGrid)
        return AV2DBGrid;
    if (AV1DBGrid->isVisibleTo(m_av1Content) && activePage() == vlSummaryChartAndGrid)
        return AV1DBGrid;
    return nullptr;
}

QString ViewDispatcher::SelectedRowValue(const QString &fieldName) const
{
    const TResultGrid *g = currentGrid();
    if (!g)
        return {};
    QString value = g->selectedValue(fieldName);
    // Heading, image tag and faulty link lists name the page's address differently.
    if (value.isEmpty() && fieldName.compare(QLatin1String("URL"), Qt::CaseInsensitive) == 0)
        for (const char *alt : {"HTAGURL", "IMGTAGURL", "PARENTURL"})
            if (value.isEmpty())
                value = g->selectedValue(QLatin1String(alt));
    return value;
}

} // namespace ovl
