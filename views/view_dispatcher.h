#pragma once
// Opens analysis views: the analysis tree, the view area's pages for the summary
// chart with its grid and for the grid alone, and the one dispatcher that builds a view
// from its catalogue object.
//
// Hooking it into the main window:
//   - create it with the data module and the crawl controller;
//   - put tvAnalysis into the tree page, lblAnalysisViewTitle/lblAnalysisViewDescription
//     above the view area, and either the dispatcher's own AnalysisPager into the view
//     area, or move the two pages' contents into the window's pager with
//     attachPage(vlSummaryChartAndGrid, pAnalysisView1) and attachPage(vlGrid,
//     pAnalysisView2) and set SetActivePage/ActivePage to the window's pager;
//   - LoadTree(*AnalysisObject) after the catalogue and after the settings are loaded;
//   - ShowSelectedAnalysisView(id) for the dashboard and to-do list;
//   - RebuildCurrentView() after a language switch, a crawl's end or a load,
//     UpdateAnalysisTreeView() to re-caption the tree;
//   - the hooks below for what the window owns (buttons, special pages, messages).
#include "analysis/analysis_object.h"
#include "views/result_grid.h"
#include "views/special_pages.h"
#include "views/summary_chart.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <unordered_map>

class QLabel;
class QStackedWidget;
class QTreeWidgetItem;
class QWidget;

namespace ovl {

class TAnalysisDataModule;
class TAnalysisTreeView;
class TDomainCrawler;

// Views that read the stored heading details / image details.
bool needsExtendedHeadingData(int viewId);
bool needsExtendedImageData(int viewId);

class ViewDispatcher : public QObject
{
    Q_OBJECT
public:
    ViewDispatcher(TAnalysisDataModule *module, TDomainCrawler *crawler, QObject *parent = nullptr);
    ~ViewDispatcher() override;

    // --- widgets (owned by the dispatcher until a window takes them into its layout) ---
    TAnalysisTreeView *tvAnalysis = nullptr;
    QLabel *lblAnalysisViewTitle = nullptr;
    QLabel *lblAnalysisViewDescription = nullptr;
    QStackedWidget *AnalysisPager = nullptr;   // ten pages, by ViewLayout
    TSummaryChart *AV1SummaryChart = nullptr;
    TResultGrid *AV1DBGrid = nullptr;
    QLabel *AV1NoItemsLabel = nullptr;
    TResultGrid *AV2DBGrid = nullptr;
    QLabel *AV2NoItemsLabel = nullptr;
    // The sitemaps, domain, GEO IP, text and icon pages (layouts 0, 5, 6, 7, 9).
    SpecialPages *Pages = nullptr;

    // A page of the dispatcher's own pager (0 to 9).
    QWidget *page(int layout) const;
    // Moves the contents of page layout (0, 1, 3, 5, 6, 7 or 9) into a page widget of
    // the window.
    void attachPage(int layout, QWidget *windowPage);
    // The tree, the labels and the pager in one widget, for a window without its own.
    QWidget *createViewArea(QWidget *parent = nullptr);

    // --- state ---
    bool AnalysisInProgress = false;
    int CurrentAnalysisView = -1;
    bool ShowDBValue = true;
    bool ReportProgress = false;

    // --- what the window provides ---
    std::function<void()> UpdateButtons;
    // Views whose page the window builds (the dashboard and the to-do list).
    std::function<void(int viewId, int layout)> ShowSpecialView;
    // An information box (the refusal of a view); default a message box.
    std::function<void(const QString &)> ShowInformation;
    // An error inside a view; default a message box.
    std::function<void(const QString &)> ShowError;
    // The window's pager; default the dispatcher's own.
    std::function<void(int)> SetActivePage;
    std::function<int()> ActivePage;
    // The busy window around a view's queries; default none.
    std::function<void(const QString &)> ShowProgress;
    std::function<void()> HideProgress;
    // The result grids' cell selection and double click (URL commands of the window).
    std::function<void()> OnGridCellSelected;
    std::function<void()> OnGridDoubleClicked;

    // --- operations ---
    // Builds the tree from the catalogue and captions it.
    void LoadTree(TAnalysisObject &catalogue);
    // Opens the view of the node (a click, a double click or Enter).
    void tvAnalysisNodeClick(QTreeWidgetItem *node);
    // Opens the view with the id as if its node had been clicked; false without a node.
    bool ShowSelectedAnalysisView(int ViewID);
    bool ShowAnalysisView(int ViewID) { return ShowSelectedAnalysisView(ViewID); }
    // Captions every node in the current language and refreshes the labels.
    void UpdateAnalysisTreeView();
    // Builds the view on screen again (new sort, language, crawl ended or loaded).
    void RebuildCurrentView();
    // Recolours the nodes of views whose data the crawl did not store.
    void UpdateNodeColours();
    // A crawl ended or a stored crawl was loaded: node colours, captions with the new
    // counts, and the focused node's view built again.
    void CrawlDataChanged();
    // Takes the status colours of the settings object again (after the settings dialog).
    void UpdateStatusColours();

    int BeginAnaysis();
    int EndAnalysis();

    // A click on a grid's column header: sorts the view by that column.
    void GridHeaderClicked(TResultGrid *grid, int column);
    // A grid's filter changed its rows: the title counts "n of N".
    void GridRowsChanged(TResultGrid *grid);

    // The selected row's field of the open view's grid ("URL", "ID", "MIMETYPE"). "URL"
    // falls back to the page address of the heading, image tag and faulty link lists.
    QString SelectedRowValue(const QString &fieldName) const;
    // The grid of the open view (nullptr when it shows none).
    TResultGrid *currentGrid() const;

    // The data module and crawl controller the views read; a window that creates the
    // dispatcher before them hands them over here (nullptr: views stay closed).
    void setSources(TAnalysisDataModule *module, TDomainCrawler *crawler);

    TAnalysisDataModule *dataModule() const { return m_module; }
    TDomainCrawler *crawler() const { return m_crawler; }

    // The rows each grid view of the crawl on show holds, counted from its own statement
    // once the crawl has ended or was loaded: a node's count is the number of rows its
    // view shows. Empty while a crawl runs or while the counting runs.
    const std::unordered_map<int, qint64> &rowCounts() const { return m_rowCounts; }
    // The caption of a node: its title and, where it counts, its rows (or the crawl's
    // counter until they are known).
    QString treeCaption(int id) const;

signals:
    // The row counts of the crawl on show are known and the tree shows them.
    void rowCountsReady();

private:
    void refreshRowCounts(bool again);
    void stopRowCounts();
    void clearViewArea();
    void runCase(TAnalysisDataObject &view);
    void gridProcedure(TAnalysisDataObject &view, TResultGrid *grid, QLabel *noItems, bool withCount);
    void setActivePage(int layout);
    int activePage() const;
    void showNoItems(QLabel *label, bool show);

    TAnalysisDataModule *m_module;
    TDomainCrawler *m_crawler;
    QWidget *m_host;   // parent of the widgets no window has taken
    QWidget *m_av1Content = nullptr;
    QWidget *m_av2Content = nullptr;
    bool m_cursorOverridden = false;
    QString m_titleBase;      // the open view's title without its row count
    qint64 m_titleCount = -1; // the count in the title; -1: the title shows none
    std::unordered_map<int, qint64> m_rowCounts;
    QString m_rowCountsFile;  // the file the counts are of, or being counted of
    quint64 m_rowCountsGeneration = 0;
    std::shared_ptr<std::atomic<bool>> m_rowCountsCancel;
    std::thread m_rowCounter;
};

} // namespace ovl
