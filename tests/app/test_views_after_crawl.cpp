// The analysis views in the main window after a real crawl of a site on 127.0.0.1:
// the crawl's end shows the dashboard, and a click on a tree node shows its grid.
#include "app_fixture.h"
#include "../crawler/result_db_fixture.h"

#include "analysis/analysis_data_module.h"
#include "analysis/analysis_view_ids.h"
#include "app/progress_windows.h"
#include "crawler/domain_crawler.h"
#include "crawler/service_settings.h"
#include "settings/secret_store.h"
#include "support/loopback_server.h"
#include "views/analysis_tree.h"
#include "views/server_map.h"
#include "views/special_pages.h"
#include "views/dashboard_page.h"
#include "views/todo_page.h"
#include "views/result_grid.h"
#include "views/url_detail_view.h"
#include "views/view_dispatcher.h"
#include "reports/engine/prepared_report.h"
#include "reports/engine/report_framework.h"
#include "reports/engine/report_preview.h"
#include "texts/texts.h"

#include <QAction>
#include <QBuffer>
#include <QTemporaryDir>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTableView>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <unordered_map>
#include <gtest/gtest.h>

using namespace ovl;
using namespace ovl::test;

namespace {

// A click of the left mouse button on a node, as the tree sees it.
void clickNode(QTreeWidget *tree, QTreeWidgetItem *node)
{
    // The node is scrolled into view first, so its rectangle lies inside the viewport and the
    // press lands on it.
    tree->scrollToItem(node);
    const QPoint at = tree->visualItemRect(node).center();
    QWidget *vp = tree->viewport();
    // The press carries LeftButton in its buttons state and the release NoButton, as Qt reports a
    // real click.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, vp->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        // Item views take mouse input on their viewport; sendEvent delivers it at once, so the
        // click has been handled when this returns.
        QApplication::sendEvent(vp, &e);
    }
}

// Each test starts from a main window in a temporary home and a site on the loopback server whose
// three pages all link a.html, b.html and a missing page.
class ViewsAfterCrawl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // %1 is replaced by each page's path, so title and heading name the page, e.g. the title
        // of /a.html is "/a.html".
        const QByteArray page = "<html><head><title>%1</title></head><body><h1>Heading of %1</h1>"
                                "<a href=\"/a.html\">A</a> <a href=\"/b.html\">B</a> <a href=\"/gone.html\">gone</a>"
                                "</body></html>";
        auto html = [](const QByteArray &body, int status = 200) {
            ScriptedResponse r = ScriptedResponse::text(body, status);
            r.contentType = "text/html; charset=UTF-8";
            return r;
        };
        for (const char *path : {"/", "/a.html", "/b.html"})
            site.route(path, html(QByteArray(page).replace("%1", path)));
        // The missing page answers 404, so the crawl finds four URLs: three with 2xx and one with
        // 4xx.
        site.route("/gone.html", html("<html>gone</html>", 404));

        MainWindowOptions o;
        o.dialogs = dialogs;
        o.secrets = std::make_shared<MemorySecretStore>();
        o.isOnline = [] { return true; };
        o.screenSize = QSize(1250, 1000);
        // The domain worker's outside services: a closed loopback port each.
        o.adjustServices = [](TServiceSettings &svc) {
            svc.DnsServers = QStringLiteral("127.0.0.1:9");
            svc.DenicWhoisServer = svc.InternicWhoisServer = QStringLiteral("127.0.0.1");
            svc.WhoisPort = 9;
            svc.GeoIpServiceURL = svc.PinterestCountURL = svc.LinkedInCountURL = svc.GooglePlusCountURL =
                QStringLiteral("http://127.0.0.1:9");
            svc.DnsTimeOut = svc.WhoisTimeOut = svc.GeoIpTimeOut = svc.ShareCountTimeOut = 300;
        };
        window = std::make_unique<TfrmOvelmark>(o);
        window->LoadStoredState();
        // Two crawl threads for the small site.
        ApplicationSettings->FNumberOfThreads = 2;
        window->show();
    }

    // Starts a crawl of the site and lets it run to its end (the dashboard shown).
    bool crawlSite()
    {
        // Starts a crawl of the site's root and pumps events for up to 120 s. It counts as done
        // only when the crawler's status is 0 and the window has switched to the site-structure
        // page.
        TfrmOvelmark &w = *window;
        w.cbURL->setEditText(site.url(QStringLiteral("/")));
        w.acGetSiteStructureExecute();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (DomainCrawler->FStatus.load() == 0 && w.tbpAnalyserPager->currentWidget() == w.pWebSiteStructure)
                return true;
        }
        return false;
    }

    TempHome home;
    LoopbackServer site;
    std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
    std::unique_ptr<TfrmOvelmark> window;
};

} // namespace

TEST_F(ViewsAfterCrawl, CrawlEndShowsTheDashboardAndANodeClickShowsItsRows)
{
    TfrmOvelmark &w = *window;
    ASSERT_TRUE(crawlSite());
    // A failed database preparation would be reported through a message naming
    // PrepareDBConnection; all messages are printed on failure.
    EXPECT_TRUE(dialogs->messages.filter(QStringLiteral("PrepareDBConnection")).isEmpty()) << dialogs->messages.join('\n').toStdString();
    ASSERT_FALSE(DomainCrawler->FResultDataBaseFileName.isEmpty());

    // The end of the crawl opened the dashboard's node and page.
    EXPECT_EQ(w.AnalysisPager->currentWidget(), w.pDashboard);
    // The dashboard's node is the tree's first top-level item.
    EXPECT_EQ(w.tvAnalysis->currentItem(), w.tvAnalysis->topLevelItem(0));
    EXPECT_EQ(w.CurrentAnalysisView, avDashboard);

    // A click on the URL list shows its grid with one row per crawled URL.
    QTreeWidgetItem *list = w.Views->tvAnalysis->findNode(avURLList);
    ASSERT_NE(list, nullptr);
    // A real mouse click through the viewport, so the tree's own click handling opens the view.
    clickNode(w.tvAnalysis, list);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.AnalysisPager->currentWidget(), w.pAnalysisView2);
    EXPECT_EQ(w.CurrentAnalysisView, avURLList);
    ASSERT_TRUE(w.AV2DBGrid->isVisible());
    const ResultGridModel *m = w.AV2DBGrid->model();
    // One row per crawled URL, the missing page included.
    ASSERT_EQ(m->rowCount(), 4);
    QStringList urls;
    for (int r = 0; r < m->rowCount(); ++r)
        urls << m->rawText(r, 0);
    // Sorted before comparing, so the grid's row order does not matter.
    urls.sort();
    EXPECT_EQ(urls, QStringList({site.url("/"), site.url("/a.html"), site.url("/b.html"), site.url("/gone.html")}));
    const QString count = QStringLiteral(" [4]");
    // The view's title ends with its row count in brackets, " [4]" here.
    EXPECT_TRUE(w.lblAnalysisViewTitle->text().endsWith(count)) << w.lblAnalysisViewTitle->text().toStdString();

    // Rows but none selected: the URL commands wait; selecting a row enables them.
    EXPECT_FALSE(w.action(QStringLiteral("acGenerateURLReport"))->isEnabled());
    QTableView *table = w.AV2DBGrid->table();
    const QRect cell = table->visualRect(table->model()->index(0, 0));
    // A click on the first row's first cell selects that row, which the URL commands wait for.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, cell.center(), table->viewport()->mapToGlobal(cell.center()), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &e);
    }
    EXPECT_TRUE(w.action(QStringLiteral("acShowLinkItemData"))->isEnabled());
    EXPECT_TRUE(w.action(QStringLiteral("acGenerateURLReport"))->isEnabled());

    // The dashboard command goes back to the dashboard's node.
    w.action(QStringLiteral("acSwitchToDashboard"))->trigger();
    EXPECT_EQ(w.AnalysisPager->currentWidget(), w.pDashboard);
    EXPECT_EQ(w.tvAnalysis->currentItem(), w.tvAnalysis->topLevelItem(0));

    // The language switch re-captions the tree and builds the open view again.
    clickNode(w.tvAnalysis, list);
    // The title is read in the window's starting language, before the switch to English.
    const QString germanTitle = w.lblAnalysisViewTitle->text();
    // Switching the language rebuilds the open view: the same page and four rows, a title in the
    // new language that still ends with the count.
    w.SetLanguage(lIdEnglish);
    EXPECT_EQ(w.AnalysisPager->currentWidget(), w.pAnalysisView2);
    EXPECT_EQ(w.AV2DBGrid->model()->rowCount(), 4);
    EXPECT_NE(w.lblAnalysisViewTitle->text(), germanTitle);
    EXPECT_TRUE(w.lblAnalysisViewTitle->text().endsWith(count));

    // Closing the crawl lets go of its rows and its database.
    w.acCloseDBExecute();
    EXPECT_EQ(w.tbpAnalyserPager->currentWidget(), w.pWelcome);
    EXPECT_EQ(w.AV2DBGrid->model()->rowCount(), 0);
    EXPECT_FALSE(AnalysisDataModule->ResultDBConnection.isOpen());
}

TEST_F(ViewsAfterCrawl, NoViewIsOpenedWithoutACrawl)
{
    // Before any crawl a click on a node reaches no database and changes nothing.
    TfrmOvelmark &w = *window;
    w.tbpAnalyserPager->setCurrentWidget(w.pWebSiteStructure);
    // A language switch rebuilds the open view; with no crawl it reaches no database, so no
    // message appears and the grid stays empty.
    w.SetLanguage(lIdEnglish);
    EXPECT_TRUE(dialogs->messages.isEmpty());
    EXPECT_EQ(w.AV2DBGrid->model()->rowCount(), 0);
}

namespace {

// Waits until the detail view has loaded what it was asked for.
bool waitForDetails(TfrmOvelmark &w)
{
    // Pumps events for up to 30 s until the detail view has stopped loading and its progress
    // window is gone.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!w.DetailView->Loading() && !w.detailProgress())
            return true;
    }
    return false;
}

// Returns the first row whose raw text in the column equals text, or -1 when none does; callers
// assert the result is not negative before using it.
int rowOf(const ResultGridModel *m, int column, const QString &text)
{
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->rawText(r, column) == text)
            return r;
    return -1;
}

QString fieldText(TfrmOvelmark &w, const char *name)
{
    QWidget *c = w.DetailView->control(QLatin1String(name));
    if (auto *l = qobject_cast<QLabel *>(c))
        return l->text();
    if (auto *e = qobject_cast<QLineEdit *>(c))
        return e->text();
    return QStringLiteral("<none>");
}

// Collects one column of a named tree's top-level items; a missing control or one that is no tree
// gives an empty list through the null check in the loop condition.
QStringList listColumn(TfrmOvelmark &w, const char *name, int column = 0)
{
    QStringList out;
    auto *l = qobject_cast<QTreeWidget *>(w.DetailView->control(QLatin1String(name)));
    for (int i = 0; l && i < l->topLevelItemCount(); ++i)
        out << l->topLevelItem(i)->text(column);
    return out;
}

} // namespace

TEST_F(ViewsAfterCrawl, ADoubleClickOpensTheRowsDetailsAndBackReturnsToTheList)
{
    TfrmOvelmark &w = *window;
    ASSERT_TRUE(crawlSite());
    clickNode(w.tvAnalysis, w.Views->tvAnalysis->findNode(avURLList));
    QCoreApplication::processEvents();
    QTableView *table = w.AV2DBGrid->table();
    const int row = rowOf(w.AV2DBGrid->model(), 0, site.url("/a.html"));
    ASSERT_GE(row, 0);

    // A double click on the row.
    const QPoint at = table->visualRect(table->model()->index(row, 0)).center();
    // Press, release, double-click, release is the sequence Qt delivers for a real double click;
    // only the releases carry no pressed buttons.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, table->viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &e);
    }
    // Loading runs while events are pumped: right after the double click the progress window
    // exists.
    ASSERT_NE(w.detailProgress(), nullptr);
    ASSERT_TRUE(waitForDetails(w));
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join('\n').toStdString();
    EXPECT_EQ(w.tbpAnalyserPager->currentWidget(), w.pDetailsView);
    // The main pager switches to the detail menu tab and hides the start tab; going back reverses
    // both.
    EXPECT_EQ(w.tbpMainPager->currentWidget(), w.pDetailsViewMenu);
    EXPECT_FALSE(w.tbpMainPager->isTabVisible(w.tbpMainPager->indexOf(w.pStart)));
    EXPECT_EQ(w.DetailView->lblDetailViewURL->text(), site.url("/a.html"));
    // 22 kinds of detail are listed for an HTML page; the picture test below expects 7 for an
    // image.
    EXPECT_EQ(w.DetailView->tvDetailsView->topLevelItemCount(), 22);
    EXPECT_EQ(w.DetailView->CurrentDetailsView, 1);
    EXPECT_EQ(fieldText(w, "lblHTTPStatus"), QStringLiteral("200"));
    // The title field shows the path, since each page's title is its path.
    EXPECT_EQ(fieldText(w, "edTitleTag"), QStringLiteral("/a.html"));
    EXPECT_TRUE(w.DetailView->SourceEditor->toPlainText().contains(QLatin1String("<title>/a.html</title>")));
    // Every page links to a.html, b.html and gone.html.
    QStringList linked = listColumn(w, "lvLinkedSites");
    linked.sort();
    EXPECT_EQ(linked, QStringList({site.url("/a.html"), site.url("/b.html"), site.url("/gone.html")}));
    EXPECT_TRUE(listColumn(w, "lvParentURLs").contains(site.url("/")));
    // Column 1 of the linked-sites list holds each link's status, 404 for the missing page.
    EXPECT_TRUE(listColumn(w, "lvLinkedSites", 1).contains(QStringLiteral("404")));

    w.action(QStringLiteral("acBackToMainView"))->trigger();
    EXPECT_EQ(w.tbpAnalyserPager->currentWidget(), w.pWebSiteStructure);
    EXPECT_EQ(w.tbpMainPager->currentWidget(), w.pAnalysis);
    EXPECT_TRUE(w.tbpMainPager->isTabVisible(w.tbpMainPager->indexOf(w.pStart)));
    EXPECT_FALSE(w.tbpMainPager->isTabVisible(w.tbpMainPager->indexOf(w.pDetailsViewMenu)));
    EXPECT_EQ(w.AnalysisPager->currentWidget(), w.pAnalysisView2);
    EXPECT_EQ(w.CurrentAnalysisView, avURLList);

    // A right click selects the row under the mouse and offers the URL commands.
    const int other = rowOf(w.AV2DBGrid->model(), 0, site.url("/gone.html"));
    ASSERT_GE(other, 0);
    // The signal is emitted with the centre of the other row; the window selects the row under
    // that point and pops up its AV2PopUp menu.
    emit table->customContextMenuRequested(table->visualRect(table->model()->index(other, 0)).center());
    EXPECT_EQ(table->currentIndex().row(), other);
    QMenu *popup = w.menu(QStringLiteral("AV2PopUp"));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    // The popup is closed before going on, so it does not stay open over the later steps.
    popup->close();
    EXPECT_TRUE(w.action(QStringLiteral("acShowLinkItemData"))->isEnabled());

    // A cancel right away shows the detail view with empty pages; the window goes on.
    w.action(QStringLiteral("acShowLinkItemData"))->trigger();
    ASSERT_NE(w.detailProgress(), nullptr);
    // Cancelled right after the start, the load still ends with the detail view on show, its
    // fields empty and the status shown as "-".
    w.detailProgress()->btnCancel->click();
    ASSERT_TRUE(waitForDetails(w));
    EXPECT_EQ(w.tbpAnalyserPager->currentWidget(), w.pDetailsView);
    EXPECT_EQ(fieldText(w, "lblHTTPStatus"), QStringLiteral("-"));
    EXPECT_EQ(fieldText(w, "edTitleTag"), QString());
    EXPECT_TRUE(listColumn(w, "lvLinkedSites").isEmpty());
    w.action(QStringLiteral("acBackToMainView"))->trigger();
    EXPECT_EQ(w.AnalysisPager->currentWidget(), w.pAnalysisView2);
}

TEST_F(ViewsAfterCrawl, AHeadingRowOpensThePageItWasFoundOn)
{
    TfrmOvelmark &w = *window;
    // Set before the crawl so heading rows are stored with the address of the page they were found
    // on.
    ApplicationSettings->SaveExtHTagInfoInDB = true;
    ASSERT_TRUE(crawlSite());
    clickNode(w.tvAnalysis, w.Views->tvAnalysis->findNode(avH1Tag));
    QCoreApplication::processEvents();
    TResultGrid *grid = w.Views->currentGrid();
    ASSERT_NE(grid, nullptr);
    // The heading list names the page's address HTAGURL and shows no id.
    EXPECT_EQ(grid->model()->columns()[0].field, QStringLiteral("HTAGURL"));
    const int row = rowOf(grid->model(), 0, site.url("/b.html"));
    ASSERT_GE(row, 0);
    // The current cell is in column 1: the command opens the row's page, whichever column is
    // current.
    grid->table()->setCurrentIndex(grid->table()->model()->index(row, 1));
    grid->table()->selectRow(row);
    w.action(QStringLiteral("acShowLinkItemData"))->trigger();
    ASSERT_TRUE(waitForDetails(w));
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join('\n').toStdString();
    EXPECT_EQ(w.DetailView->lblDetailViewURL->text(), site.url("/b.html"));
    EXPECT_EQ(fieldText(w, "edTitleTag"), QStringLiteral("/b.html"));
    // Column 1 of the heading list holds the heading text; b.html has a single h1.
    EXPECT_EQ(listColumn(w, "lvhTags", 1), QStringList({"Heading of /b.html"}));
}

// A click on a label as the user makes it.
static void clickLabel(QWidget *w)
{
    // (3, 3) lies inside any label larger than a few pixels; press and release go straight to the
    // label, which handles the click itself.
    const QPoint at(3, 3);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
}

TEST_F(ViewsAfterCrawl, DashboardAndToDoListShowTheCrawlOnScreenAndLeadToItsViews)
{
    TfrmOvelmark &w = *window;
    ASSERT_TRUE(crawlSite());
    auto value = [&](const char *row) {
        QLabel *l = w.Dashboard->findChild<QLabel *>(QString::fromLatin1(row) + QStringLiteral("Text"));
        return l ? l->text() : QStringLiteral("<none>");
    };
    auto colour = [&](const char *row) {
        return w.Dashboard->findChild<QLabel *>(QString::fromLatin1(row) + QStringLiteral("Text"))
            ->palette().color(QPalette::WindowText);
    };
    // The crawl's end shows its figures: four URLs, one of them missing.
    ASSERT_EQ(w.AnalysisPager->currentWidget(), w.pDashboard);
    EXPECT_EQ(value("dbplblURL"), site.url(QStringLiteral("/")));
    // 4 URLs in the database and analysed: 3 answered with 2xx and 1 with 4xx.
    EXPECT_EQ(value("dbplblURLsInDB"), QStringLiteral("4 URL's"));
    EXPECT_EQ(value("dbplblURLsAnalysed"), QStringLiteral("4 URL's"));
    EXPECT_EQ(value("dbplblHTTP2xx"), QStringLiteral("3 URL's"));
    EXPECT_EQ(value("dbplblHTTP4xx"), QStringLiteral("1 URL's"));
    // A nonzero 4xx count is drawn in red; the stored crawl below with 0 draws it in black.
    EXPECT_EQ(colour("dbplblHTTP4xx"), QColor(255, 0, 0));
    EXPECT_EQ(value("dbplblAnalysisStatus"), uiText(TextId::txtComplete));
    EXPECT_EQ(value("dbplblRobotsTxt"), uiText(TextId::txtNo));
    EXPECT_NE(value("dbplblDateTime"), QStringLiteral("-"));

    // A click on the 4xx count opens the list of those URLs.
    clickLabel(w.Dashboard->findChild<QLabel *>(QStringLiteral("dbplblHTTP4xxText")));
    EXPECT_EQ(w.CurrentAnalysisView, avHTTPStatusCode400To499);
    EXPECT_EQ(w.AnalysisPager->currentWidget(), w.pAnalysisView2);
    ASSERT_EQ(w.AV2DBGrid->model()->rowCount(), 1);
    EXPECT_EQ(w.AV2DBGrid->model()->rawText(0, 0), site.url(QStringLiteral("/gone.html")));

    // The to-do list names the missing page; a double click opens its view.
    w.action(QStringLiteral("acSwitchToToDoList"))->trigger();
    ASSERT_EQ(w.AnalysisPager->currentWidget(), w.pToDoList);
    QTreeWidget *list = w.ToDoList->lvToDoList;
    // Nine top-level groups; the third holds the status entries, each child carrying its view's ID
    // in Qt::UserRole.
    ASSERT_EQ(list->topLevelItemCount(), 9);
    QTreeWidgetItem *found = nullptr;
    for (int i = 0; i < list->topLevelItem(2)->childCount(); ++i)
        if (list->topLevelItem(2)->child(i)->data(0, Qt::UserRole).toInt() == avHTTPStatusCode400To499)
            found = list->topLevelItem(2)->child(i);
    ASSERT_NE(found, nullptr);
    // The entry's text starts with a space before the count.
    EXPECT_TRUE(found->text(0).startsWith(QStringLiteral(" 1 URL's"))) << found->text(0).toStdString();
    list->setCurrentItem(found);
    // The double click opens the view whose ID the current entry carries.
    emit list->itemDoubleClicked(found, 0);
    EXPECT_EQ(w.CurrentAnalysisView, avHTTPStatusCode400To499);

    // Another stored crawl: both pages show its figures, not the last crawl's.
    QTemporaryDir dir;
    const QString other = QStringLiteral("http://www.example.com/");
    // The fake open dialog hands back the file of a stored crawl of another URL, made in the
    // temporary folder.
    dialogs->fileNames.push_back(makeStoredCrawl(dir, other, 5, 5));
    w.action(QStringLiteral("acLoadAnalyseDB"))->trigger();
    // Loading switches the crawler's analysed URL and shows the dashboard for it.
    ASSERT_EQ(DomainCrawler->FAnalyseURL, other);
    ASSERT_EQ(w.AnalysisPager->currentWidget(), w.pDashboard);
    EXPECT_EQ(value("dbplblURL"), other);
    // The stored crawl has no 4xx URLs, so the count is 0 and drawn in black.
    EXPECT_EQ(value("dbplblHTTP4xx"), QStringLiteral("0 URL's"));
    EXPECT_EQ(colour("dbplblHTTP4xx"), QColor(0, 0, 0));
    // Its robots lists: one statement (stored twice) and the one URL it left out.
    EXPECT_EQ(value("dbplblExcludedStatementsInRobots"), QStringLiteral("1"));
    EXPECT_EQ(value("dbplblURLsExcludedByRobots"), QStringLiteral("1 URL's"));
    w.action(QStringLiteral("acSwitchToToDoList"))->trigger();
    // The to-do list is rebuilt for the loaded crawl, so the 4xx entry of the last crawl is gone.
    for (int i = 0; i < list->topLevelItem(2)->childCount(); ++i)
        EXPECT_NE(list->topLevelItem(2)->child(i)->data(0, Qt::UserRole).toInt(), avHTTPStatusCode400To499);
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join('\n').toStdString();
}

TEST_F(ViewsAfterCrawl, APictureRowShowsItsPictureWhichCanBeSaved)
{
    TfrmOvelmark &w = *window;
    // A 24 by 16 picture encoded as PNG in memory and served with an image content type, so the
    // crawler records it as a picture URL.
    QImage image(24, 16, QImage::Format_ARGB32);
    image.fill(Qt::darkBlue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    ScriptedResponse picture = ScriptedResponse::text(png);
    picture.contentType = "image/png";
    site.route("/pic.png", picture);
    ScriptedResponse withPicture = ScriptedResponse::text(
        "<html><head><title>b</title></head><body><img src=\"/pic.png\" alt=\"P\"></body></html>");
    withPicture.contentType = "text/html; charset=UTF-8";
    // b.html is routed again to a page whose img tag points at the picture, so the crawl reaches
    // it.
    site.route("/b.html", withPicture);
    ASSERT_TRUE(crawlSite());

    clickNode(w.tvAnalysis, w.Views->tvAnalysis->findNode(avURLList));
    QCoreApplication::processEvents();
    const int row = rowOf(w.AV2DBGrid->model(), 0, site.url("/pic.png"));
    ASSERT_GE(row, 0);
    w.AV2DBGrid->table()->setCurrentIndex(w.AV2DBGrid->table()->model()->index(row, 0));
    w.AV2DBGrid->table()->selectRow(row);
    QAction *save = w.action(QStringLiteral("acSaveImageAsDetailView"));
    w.action(QStringLiteral("acShowLinkItemData"))->trigger();
    ASSERT_TRUE(waitForDetails(w));
    // 7 kinds of detail for a picture, against 22 for an HTML page.
    EXPECT_EQ(w.DetailView->tvDetailsView->topLevelItemCount(), 7);
    EXPECT_EQ(w.DetailView->picture().size(), QSize(24, 16));
    // The width field joins the pixel count and the window's "pixel" text.
    EXPECT_EQ(fieldText(w, "lblImageURLWidthText"), QStringLiteral("24 ") + uiText(TextId::txtPixel));
    ASSERT_TRUE(save->isEnabled());

    // A cancelled dialog saves nothing; a chosen file gets the picture.
    save->trigger();
    EXPECT_EQ(dialogs->saveTitles.size(), 1);
    EXPECT_TRUE(dialogs->messages.isEmpty());
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("saved.png"));
    // With a name queued, the second trigger writes the picture to that file and reports it in one
    // message that names the file.
    dialogs->saveNames.push_back(file);
    save->trigger();
    EXPECT_EQ(QImage(file).size(), QSize(24, 16));
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_TRUE(dialogs->messages[0].contains(QLatin1String("saved.png")));

    // A page has no picture: the command is off.
    w.action(QStringLiteral("acBackToMainView"))->trigger();
    // Back in the list, an HTML page's row is opened next.
    const int page = rowOf(w.AV2DBGrid->model(), 0, site.url("/a.html"));
    w.AV2DBGrid->table()->setCurrentIndex(w.AV2DBGrid->table()->model()->index(page, 0));
    w.AV2DBGrid->table()->selectRow(page);
    w.action(QStringLiteral("acShowLinkItemData"))->trigger();
    ASSERT_TRUE(waitForDetails(w));
    // A page without a picture turns the save command off and leaves the picture null.
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(w.DetailView->picture().isNull());
}

TEST_F(ViewsAfterCrawl, SiteWidePagesShowWhatTheCrawlFoundInTheWindow)
{
    TfrmOvelmark &w = *window;
    // robots.txt disallows one folder and names the sitemap, which lists a.html; both are checked
    // verbatim below.
    const QByteArray robots = "User-agent: *\nDisallow: /private/\nSitemap: " + site.url("/sitemap.xml").toUtf8() + "\n";
    const QByteArray sitemap = "<?xml version=\"1.0\"?>\n<urlset><url><loc>" + site.url("/a.html").toUtf8() +
                               "</loc></url></urlset>\n";
    site.route("/robots.txt", ScriptedResponse::text(robots));
    site.route("/sitemap.xml", ScriptedResponse::text(sitemap));
    // humans.txt is served too, so the crawl's site-wide checks find one.
    site.route("/humans.txt", ScriptedResponse::text("/* TEAM */"));
    ASSERT_TRUE(crawlSite());
    SpecialPages *pages = w.Views->Pages;

    // ShowSelectedAnalysisView returns whether the view was shown; the domain view uses the server
    // info page.
    ASSERT_TRUE(w.ShowSelectedAnalysisView(avDomain));
    EXPECT_EQ(w.AnalysisPager->currentWidget(), w.pServerInfoView);
    EXPECT_TRUE(pages->ServerInfoViewBackPanel->isVisible());
    EXPECT_EQ(pages->label("lblDomainURLText")->text(), site.url("/"));
    // The host field shows the bare host of the site's address.
    EXPECT_EQ(pages->label("lblDomainHostText")->text(), "127.0.0.1");
    // Not looked up for a site on this machine: shown as missing.
    EXPECT_EQ(pages->label("lblNameServerText")->text(), "-");

    ASSERT_TRUE(w.ShowSelectedAnalysisView(avSitemaps));
    EXPECT_EQ(w.AnalysisPager->currentWidget(), w.pSitemaps);
    // One tab per sitemap found, titled with its URL and holding its text unchanged in a plain
    // text editor.
    ASSERT_EQ(pages->tbpSitemapPager->count(), 1);
    EXPECT_EQ(pages->tbpSitemapPager->tabText(0), site.url("/sitemap.xml"));
    EXPECT_EQ(pages->tbpSitemapPager->widget(0)->findChild<QPlainTextEdit *>()->toPlainText(), QString(sitemap));

    ASSERT_TRUE(w.ShowSelectedAnalysisView(avRobotsTxt));
    EXPECT_EQ(w.AnalysisPager->currentWidget(), w.pAnalysisView3);
    // robots.txt is shown byte for byte as served.
    EXPECT_EQ(pages->AV3Editor->toPlainText(), QString(robots));

    // No geo-IP answer for this machine: the no-data text, in the window's language.
    ASSERT_TRUE(w.ShowSelectedAnalysisView(avGEOIPInformation));
    // The geo-IP view shows its no-data label, since the lookup service is pointed at a closed
    // loopback port.
    EXPECT_TRUE(pages->GEOIpViewNoItemsLabel->isVisible());
    // A language switch re-captions the no-data label and the city label and sets the map's
    // language; switching back to German does the same the other way.
    w.SetLanguage(lIdEnglish);
    EXPECT_EQ(pages->GEOIpViewNoItemsLabel->text(), "There is no data to display for this analysis category.");
    EXPECT_EQ(pages->ServerGEOIPMap->mapLanguage(), lIdEnglish);
    EXPECT_EQ(w.findChild<QLabel *>("lblGEOCity")->text(), "City:");
    w.SetLanguage(lIdGerman);
    EXPECT_EQ(pages->ServerGEOIPMap->mapLanguage(), lIdGerman);
    EXPECT_EQ(w.findChild<QLabel *>("lblGEOCity")->text(), "Stadt:");
}

namespace {

// Waits until the view report's preparation has ended.
bool waitForReport(TfrmOvelmark &w)
{
    // Pumps events for up to 30 s until no view report is being prepared.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!w.viewReportBusy())
            return true;
    }
    return false;
}

// Joins the text of every item on every page, of any kind, one per line; a preview without a
// report gives an empty string through the null check in the loop condition.
QString reportText(const report::ReportPreview *preview)
{
    QString out;
    const auto prepared = preview->report();
    for (int p = 0; prepared && p < prepared->pageCount(); ++p)
        for (const report::PreparedItem &item : prepared->page(p).items)
            out += item.text + u'\n';
    return out;
}

} // namespace

TEST_F(ViewsAfterCrawl, TheViewReportCommandPreparesTheViewOnScreenAndTheDetailKind)
{
    TfrmOvelmark &w = *window;
    ASSERT_TRUE(crawlSite());
    QAction *generate = w.action(QStringLiteral("acAnalysisReportGenerate"));

    // The URL list: prepared off the window's thread, shown in the report page's preview.
    clickNode(w.tvAnalysis, w.Views->tvAnalysis->findNode(avURLList));
    QCoreApplication::processEvents();
    // The command marks the view report busy at once and turns the analysis report command off
    // until the build ends.
    generate->trigger();
    EXPECT_TRUE(w.viewReportBusy());
    EXPECT_FALSE(w.action(QStringLiteral("acGenerateAnalysisReport"))->isEnabled());
    ASSERT_TRUE(waitForReport(w));
    EXPECT_EQ(w.AnalysisPager->currentWidget(), w.pReportView);
    EXPECT_TRUE(w.ReportViewBackPanel->isVisible());
    EXPECT_FALSE(w.ReportViewNoReportLabel->isVisible());
    const QString text = reportText(w.ReportPreview);
    for (const char *path : {"/", "/a.html", "/b.html", "/gone.html"})
        EXPECT_TRUE(text.contains(site.url(path))) << path;
    EXPECT_TRUE(w.action(QStringLiteral("acGenerateAnalysisReport"))->isEnabled());
    EXPECT_FALSE(w.ReportProgress);
    // The build shows the report page's preview and sets the report mode to analysis view.
    EXPECT_EQ(w.ReportMode, int(report::rmAnalyseView));

    // A view without rows that prints rows only: the message, the pages as they were.
    QTreeWidgetItem *empty = w.Views->tvAnalysis->findNode(avURLsWithoutLinks);
    ASSERT_NE(empty, nullptr);
    clickNode(w.tvAnalysis, empty);
    QCoreApplication::processEvents();
    // The view of URLs without links holds no rows on this site, since every page links the
    // others.
    ASSERT_EQ(AnalysisDataModule->ResultDBQueryDataSource.rowCount(), 0);
    // The command waits for rows; reached anyway, it only shows the message.
    EXPECT_FALSE(generate->isEnabled());
    QWidget *shown = w.AnalysisPager->currentWidget();
    // Calling the command's handler directly reaches the code past the disabled command: it only
    // sets the no-data text, starts no build and leaves the page on show.
    w.acAnalysisReportGenerateExecute();
    EXPECT_FALSE(w.viewReportBusy());
    EXPECT_EQ(w.ReportViewNoReportLabel->text(), texts::text(TextId::txtThereIsNoDataToDisplayInTheReport));
    EXPECT_EQ(w.AnalysisPager->currentWidget(), shown);

    // The dashboard is reported without rows of its own.
    w.action(QStringLiteral("acSwitchToDashboard"))->trigger();
    // The dashboard has no rows of its own, yet its report builds and names the site's URL.
    generate->trigger();
    ASSERT_TRUE(waitForReport(w));
    EXPECT_EQ(w.AnalysisPager->currentWidget(), w.pReportView);
    EXPECT_TRUE(reportText(w.ReportPreview).contains(site.url("/")));

    // URL mode: the referring URLs of a page, from its detail view's list.
    w.ShowLinkDetails(-1, site.url("/a.html"), QStringLiteral("text/html"));
    ASSERT_TRUE(waitForDetails(w));
    QTreeWidget *kinds = w.DetailView->tvDetailsView;
    QTreeWidgetItem *referring = nullptr;
    // Every node of the detail-kind tree is visited, nested ones included; Qt::UserRole + 1 holds
    // the kind of detail.
    for (QTreeWidgetItemIterator it(kinds); *it; ++it)
        if ((*it)->data(0, Qt::UserRole + 1).toInt() == udReferringURLs)
            referring = *it;
    ASSERT_NE(referring, nullptr);
    kinds->setCurrentItem(referring);
    // With the referring-URLs kind current, the command builds a URL report on the details page's
    // report tab, which lists the root as a.html's referrer.
    generate->trigger();
    ASSERT_TRUE(waitForReport(w));
    EXPECT_EQ(w.DetailsPager->currentWidget(), w.pURLReportView);
    EXPECT_EQ(w.ReportMode, int(report::rmUrl));
    EXPECT_TRUE(reportText(w.URLReportPreview).contains(site.url("/")));
}

namespace {

// A richer home page: duplicate headings, images with and without ALT, a link to a
// closed port (902), links of schemes the crawl does not check, an outside host.
void serveRichHome(LoopbackServer &site, int closedPort)
{
    QByteArray home = "<html><head><title>Home</title><meta name=\"description\" content=\"d\"></head><body>"
                      "<h1>Same heading</h1><h2>Sub</h2><h2>Sub</h2><p>Text <b>bold</b></p>"
                      "<img src=\"/i.png\"><img src=\"/i.png\" alt=\"A picture\" title=\"T\">"
                      "<a href=\"/a.html\">A</a> <a href=\"/b.html\">B</a> <a href=\"/gone.html\">gone</a> "
                      "<a href=\"http://127.0.0.1:%1/closed.html\">closed</a> "
                      "<a href=\"ftp://127.0.0.1/pub/file.txt\">ftp</a> <a href=\"news:comp.lang.c\">news</a> "
                      "<a href=\"http://localhost:%2/outside.html\">outside</a></body></html>";
    home.replace("%1", QByteArray::number(closedPort));
    home.replace("%2", QByteArray::number(site.port()));
    ScriptedResponse r = ScriptedResponse::text(home, 200);
    r.contentType = "text/html; charset=UTF-8";
    site.route("/", r);
    ScriptedResponse page = ScriptedResponse::text("<html><head><title>P</title></head><body>"
                                                   "<h1>Same heading</h1><img src=\"/i.png\"></body></html>", 200);
    page.contentType = "text/html; charset=UTF-8";
    site.route("/outside.html", page);
    // An 8-byte body under an image content type, not a complete picture.
    site.route("/i.png", ScriptedResponse{200, "image/png", {}, QByteArray("\x89PNG\r\n\x1a\n", 8)});
}

// Starts a loopback server only to learn a port it holds; the server is destroyed on return, so
// nothing listens there any more when the crawl links to it.
int closedLoopbackPort()
{
    LoopbackServer gone;
    return gone.port();
}

// Pumps events for up to 60 s until the tree's row counts have arrived; they are checked before
// each pump, so counts already there return at once.
bool waitForRowCounts(TfrmOvelmark &w)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 60000) {
        if (!w.Views->rowCounts().empty())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return false;
}

} // namespace

// One meaning per node: the count a node shows is the number of rows its view shows,
// for every node that counts, after a real crawl.
TEST_F(ViewsAfterCrawl, EveryNodeCountsTheRowsItsViewShows)
{
    TfrmOvelmark &w = *window;
    serveRichHome(site, closedLoopbackPort());
    ASSERT_TRUE(crawlSite());
    ASSERT_TRUE(waitForRowCounts(w));
    // A copy of the node counts keyed by view ID, taken once before the clicks below.
    const std::unordered_map<int, qint64> counts = w.Views->rowCounts();
    int checked = 0, nonEmpty = 0;
    QStringList wrong;
    // Nodes with no data object, or whose ID has no count, are skipped; every other node is opened
    // and compared.
    for (QTreeWidgetItem *node : w.Views->tvAnalysis->nodesInOrder()) {
        const TAnalysisDataObject *o = w.Views->tvAnalysis->dataObject(node);
        if (!o)
            continue;
        const auto it = counts.find(o->ID);
        if (it == counts.end())
            continue;
        const QString caption = node->text(0);
        clickNode(w.tvAnalysis, node);
        QCoreApplication::processEvents();
        TResultGrid *grid = w.Views->currentGrid();
        // A node whose view has no grid counts as showing 0 rows.
        const qint64 rows = grid ? grid->model()->rowCount() : 0;
        // The caption's count is formatted in the default locale, e.g. a count of 4 must appear as
        // " [4]" at the caption's end.
        const QString shown = QStringLiteral(" [") + QLocale().toString(it->second) + QLatin1Char(']');
        // Each node whose row count or caption disagrees is collected with its ID, caption and
        // rows, so one run reports all of them.
        if (rows != it->second || !caption.endsWith(shown))
            wrong << QStringLiteral("%1 %2: caption \"%3\", %4 rows").arg(o->ID).arg(node->text(0), caption).arg(rows);
        ++checked;
        nonEmpty += rows > 0;
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
    // Most nodes are grid views; many of them hold rows on this site.
    EXPECT_GE(checked, 120);
    EXPECT_GE(nonEmpty, 30);
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join('\n').toStdString();
}

// An unreachable URL shows why beside its status, in the grid and its tooltip, and opens
// in the detail view with its referring page; a link the crawl does not check says so,
// with its scheme, and is no failure.
TEST_F(ViewsAfterCrawl, UnreachableAndUncheckedLinksSayWhy)
{
    TfrmOvelmark &w = *window;
    const int closed = closedLoopbackPort();
    serveRichHome(site, closed);
    ASSERT_TRUE(crawlSite());
    // Neither the closed port nor the unchecked schemes count as failed URLs for the crawl.
    EXPECT_EQ(DomainCrawler->FGlobalAnalysisData.Snapshot().FFAILEDURLS, 0);
    clickNode(w.tvAnalysis, w.Views->tvAnalysis->findNode(avURLList));
    QCoreApplication::processEvents();
    const ResultGridModel *m = w.AV2DBGrid->model();
    const QString closedURL = QStringLiteral("http://127.0.0.1:%1/closed.html").arg(closed);
    const int row = rowOf(m, 0, closedURL);
    ASSERT_GE(row, 0);
    const int statusColumn = 1;
    ASSERT_EQ(m->columns()[statusColumn].field, QStringLiteral("HTTPSTATUS"));
    // The window is in German from the start: the status reads the closed port's code and the
    // German connection-refused text in brackets.
    const QString reason = QStringLiteral("902 (") + texts::textIn(lIdGerman, TextId::txtConnectionRefused) + ')';
    EXPECT_EQ(m->data(m->index(row, statusColumn), Qt::DisplayRole).toString(), reason);
    // The tooltip holds the same reason, possibly with more text around it.
    EXPECT_TRUE(m->data(m->index(row, statusColumn), Qt::ToolTipRole).toString().contains(reason));
    int ftp = -1;
    // The ftp link is found by its scheme, case-insensitively, not by its full address.
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->rawText(r, 0).startsWith(QLatin1String("ftp:"), Qt::CaseInsensitive))
            ftp = r;
    ASSERT_GE(ftp, 0);
    // An unchecked link's status names its scheme and stands for no failure.
    EXPECT_EQ(m->data(m->index(ftp, statusColumn), Qt::DisplayRole).toString(), QStringLiteral("nicht geprüft (ftp)"));

    // The detail view opens for it as for any other row.
    QTableView *table = w.AV2DBGrid->table();
    table->setCurrentIndex(table->model()->index(row, 0));
    table->selectRow(row);
    w.action(QStringLiteral("acShowLinkItemData"))->trigger();
    ASSERT_TRUE(waitForDetails(w));
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join('\n').toStdString();
    EXPECT_EQ(w.tbpAnalyserPager->currentWidget(), w.pDetailsView);
    EXPECT_EQ(w.DetailView->lblDetailViewURL->text(), closedURL);
    // The detail view shows the same status text as the grid.
    EXPECT_EQ(fieldText(w, "lblHTTPStatus"), reason);
    // The home page, which holds the link, is listed as the unreachable URL's referring page.
    EXPECT_TRUE(listColumn(w, "lvParentURLs").contains(site.url("/")));
    w.action(QStringLiteral("acBackToMainView"))->trigger();
}
