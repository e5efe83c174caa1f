// The dashboard and the to-do list in the main window: their pages in the view area,
// filled from the open crawl's figures, and their clicks into the analysis tree.
#include "app/frm_ovelmark.h"

#include "analysis/analysis_data_module.h"
#include "crawler/domain_crawler.h"
#include "views/analysis_tree.h"
#include "views/dashboard_page.h"
#include "views/todo_page.h"
#include "views/view_dispatcher.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace ovl {

void TfrmOvelmark::createDashboardPages()
{
    auto fill = [](QWidget *page, QWidget *content) {
        auto *l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(content);
    };
    Dashboard = new TDashboardPage(pDashboard);
    fill(pDashboard, Dashboard);
    ToDoList = new TToDoListPage(pToDoList);
    fill(pToDoList, ToDoList);

    // A row, chart or finding whose view has no node in the tree opens nothing.
    auto hasNode = [this](int view) { return Views->tvAnalysis->findNode(view) != nullptr; };
    Dashboard->CanOpenView = hasNode;
    ToDoList->CanOpenView = hasNode;
    Dashboard->IsActive = [this] {
        return tbpAnalyserPager->currentWidget() == pWebSiteStructure && AnalysisPager->currentWidget() == pDashboard;
    };
    connect(Dashboard, &TDashboardPage::viewRequested, this, [this](int view) { ShowSelectedAnalysisView(view); });
    connect(ToDoList, &TToDoListPage::viewRequested, this, [this](int view) { ShowSelectedAnalysisView(view); });
}

CrawlFigures TfrmOvelmark::FiguresOfOpenCrawl()
{
    return TakeCrawlFigures(*DomainCrawler, AnalysisDataModule);
}

void TfrmOvelmark::CreateDashBoard()
{
    if (!DomainCrawler)
        return;
    Dashboard->CreateDashBoard(FiguresOfOpenCrawl());
    Dashboard->PlaceDashboardPanels();
}

void TfrmOvelmark::CreateToDoList()
{
    if (!DomainCrawler)
        return;
    ToDoList->CreateToDoList(BuildToDoList(FiguresOfOpenCrawl()));
}

} // namespace ovl
