// The main window's analysis views: the tree on the site-structure page, the view area
// beside it, and what the window does for the view dispatcher (commands, messages, the
// busy window, the pages that come with later work).
#include "app/frm_ovelmark.h"

#include "app/dialogs.h"
#include "app/progress_windows.h"
#include "analysis/analysis_view_ids.h"
#include "crawler/domain_crawler.h"
#include "views/analysis_tree.h"
#include "views/result_grid.h"
#include "views/view_dispatcher.h"

#include <QAction>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QMenu>
#include <QToolButton>
#include <QTableView>
#include <QLabel>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ovl {
namespace {

// The view area's pages, by layout index.
const char *const kViewPages[10] = {"pSitemaps",  "pAnalysisView1", "pDashboard",   "pAnalysisView2",
                                    "pToDoList",  "pAnalysisView3", "pGEOIpView",   "pServerInfoView",
                                    "pReportView", "pIconFile"};

} // namespace

void TfrmOvelmark::createAnalysisViewArea()
{
    // Sources follow once the crawl controller and the data module exist (loadAnalysisTree).
    Views = new ViewDispatcher(nullptr, nullptr, this);
    tvAnalysis = Views->tvAnalysis;
    tvAnalysis->setObjectName(QStringLiteral("tvAnalysis"));
    tvAnalysis->setHeaderHidden(true);
    lblAnalysisViewTitle = Views->lblAnalysisViewTitle;
    lblAnalysisViewDescription = Views->lblAnalysisViewDescription;
    AV1DBGrid = Views->AV1DBGrid;
    AV2DBGrid = Views->AV2DBGrid;

    viewHooks.UpdateAnalysisTreeView = [this] { UpdateAnalysisTreeView(); };
    viewHooks.RebuildOpenView = [this] {
        CurrentAnalysisView = -1;
        tvAnalysisNodeClick(tvAnalysis->currentItem());
    };
    viewHooks.ShowFirstRootView = [this] {
        if (tvAnalysis->topLevelItemCount() == 0)
            return;
        tvAnalysis->setCurrentItem(tvAnalysis->topLevelItem(0));
        AnalysisDataChanged();
    };

    auto *l = new QHBoxLayout(pWebSiteStructure);
    auto *split = new QSplitter(pWebSiteStructure);
    split->addWidget(tvAnalysis);
    auto *right = new QWidget(split);
    auto *rl = new QVBoxLayout(right);
    AnalysisPager = new QStackedWidget(right);
    AnalysisPager->setObjectName(QStringLiteral("AnalysisPager"));
    // The view title with the view configuration button beside it. The button
    // shows the log command's caption and drops down the view configuration menu;
    // while that menu holds no item it has nothing to offer and stays disabled.
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(lblAnalysisViewTitle, 1);
    ViewConfigMenu = new QMenu(right);
    ViewConfigMenu->setObjectName(QStringLiteral("ViewConfigMenu"));
    btnConfigViewMenu = new QToolButton(right);
    btnConfigViewMenu->setObjectName(QStringLiteral("btnConfigViewMenu"));
    btnConfigViewMenu->setMenu(ViewConfigMenu);
    btnConfigViewMenu->setPopupMode(QToolButton::InstantPopup);
    QAction *logAction = action(QStringLiteral("acLOGDummy"));
    auto mirror = [this, logAction] {
        btnConfigViewMenu->setText(logAction->text());
        btnConfigViewMenu->setIcon(logAction->icon());
        btnConfigViewMenu->setToolTip(logAction->toolTip());
        btnConfigViewMenu->setEnabled(!ViewConfigMenu->isEmpty());
    };
    mirror();
    connect(logAction, &QAction::changed, btnConfigViewMenu, mirror);
    titleRow->addWidget(btnConfigViewMenu);
    rl->addLayout(titleRow);
    rl->addWidget(lblAnalysisViewDescription);
    rl->addWidget(AnalysisPager, 1);
    split->addWidget(right);
    split->setStretchFactor(1, 3);
    split->setSizes({300, 900});
    l->addWidget(split);

    QWidget *pages[10] = {};
    for (int i = 0; i < 10; ++i) {
        pages[i] = new QWidget;
        pages[i]->setObjectName(QLatin1String(kViewPages[i]));
        AnalysisPager->addWidget(pages[i]);
    }
    pSitemaps = pages[0];
    pAnalysisView1 = pages[1];
    pDashboard = pages[2];
    pAnalysisView2 = pages[3];
    pToDoList = pages[4];
    pAnalysisView3 = pages[5];
    pGEOIpView = pages[6];
    pServerInfoView = pages[7];
    pReportView = pages[8];
    pIconFile = pages[9];
    Views->attachPage(1, pAnalysisView1);
    Views->attachPage(3, pAnalysisView2);
    // The sitemaps, text, GEO IP, domain and icon pages.
    for (int layout : {0, 5, 6, 7, 9})
        Views->attachPage(layout, pages[layout]);
    Views->SetActivePage = [this](int layout) {
        if (layout >= 0 && layout < AnalysisPager->count())
            AnalysisPager->setCurrentIndex(layout);
    };
    Views->ActivePage = [this] { return AnalysisPager->currentIndex(); };

    Views->UpdateButtons = [this] {
        CurrentAnalysisView = Views->CurrentAnalysisView;
        UpdateButtons();
        // A close request that came while the view was built runs now, from the event
        // loop, after the build has let go of the data module.
        if (m_closeDeferred && !Views->AnalysisInProgress) {
            m_closeDeferred = false;
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        }
    };
    // The dashboard and the to-do list, filled from the open crawl's figures.
    createDashboardPages();
    Views->ShowSpecialView = [this](int id, int) {
        if (id == avDashboard)
            CreateDashBoard();
        else if (id == avToDoList)
            CreateToDoList();
    };
    Views->ShowInformation = [this](const QString &text) { dialogs().information(this, text); };
    Views->ShowError = [this](const QString &text) { dialogs().information(this, text); };
    Views->ShowProgress = [this](const QString &text) { showBusyWindow(text); };
    Views->HideProgress = [this] { closeBusyWindow(); };
    // A selected row enables the URL commands (acShowLinkItemData, acGenerateURLReport).
    Views->OnGridCellSelected = [this] { UpdateButtons(); };
    // Selecting with the keyboard does the same.
    for (TResultGrid *grid : {AV1DBGrid, AV2DBGrid})
        connect(grid->table()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this] { UpdateButtons(); });
    Views->OnGridDoubleClicked = [this] {
        QAction *details = action(QStringLiteral("acShowLinkItemData"));
        if (details->isEnabled())
            details->trigger();
    };

    connect(action(QStringLiteral("acSwitchToDashboard")), &QAction::triggered, this,
            [this] { ShowSelectedAnalysisView(1); });
    connect(action(QStringLiteral("acSwitchToToDoList")), &QAction::triggered, this,
            [this] { ShowSelectedAnalysisView(125); });
}

void TfrmOvelmark::tvAnalysisNodeClick(QTreeWidgetItem *node)
{
    Views->ReportProgress = ReportProgress;
    Views->CurrentAnalysisView = CurrentAnalysisView;
    Views->tvAnalysisNodeClick(node);
    CurrentAnalysisView = Views->CurrentAnalysisView;
}

bool TfrmOvelmark::ShowSelectedAnalysisView(int ViewID)
{
    Views->ReportProgress = ReportProgress;
    Views->CurrentAnalysisView = CurrentAnalysisView;
    const bool found = Views->ShowSelectedAnalysisView(ViewID);
    CurrentAnalysisView = Views->CurrentAnalysisView;
    return found;
}

void TfrmOvelmark::UpdateAnalysisTreeView()
{
    Views->UpdateAnalysisTreeView();
}

void TfrmOvelmark::AnalysisDataChanged()
{
    Views->UpdateNodeColours();
    UpdateAnalysisTreeView();
    CurrentAnalysisView = -1;
    if (DomainCrawler && !DomainCrawler->FResultDataBaseFileName.isEmpty())
        tvAnalysisNodeClick(tvAnalysis->currentItem());
}

} // namespace ovl
