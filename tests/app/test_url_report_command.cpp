// The URL report command in the main window after a real crawl of a site on
// 127.0.0.1: from a result grid row it loads the URL's details and reports them; the
// prepared report stays the first URL's when the view moves on; the busy state comes
// back after a build that fails.
#include "app_fixture.h"

#include "analysis/analysis_view_ids.h"
#include "crawler/domain_crawler.h"
#include "crawler/service_settings.h"
#include "reports/engine/layout.h"
#include "reports/engine/prepared_report.h"
#include "reports/engine/report_charts.h"
#include "reports/engine/report_framework.h"
#include "reports/engine/report_preview.h"
#include "reports/profiles/report_profile_store.h"
#include "settings/secret_store.h"
#include "support/loopback_server.h"
#include "texts/texts.h"
#include "views/analysis_tree.h"
#include "views/result_grid.h"
#include "views/url_detail_view.h"
#include "views/view_dispatcher.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace ovl;
using namespace ovl::test;

namespace {

// Pumps events in 20 ms slices until done() holds, giving up after 120 s; done() is checked only
// after a pump, so even a condition that already holds costs one pass.
template <class Done> bool waitUntil(Done done)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done())
            return true;
    }
    return false;
}

// Joins the text items of every page, one per line, and skips other item kinds such as charts, so
// contains() checks see only printed text.
QString reportText(const report::PreparedReport &prepared)
{
    QString out;
    for (int p = 0; p < prepared.pageCount(); ++p)
        for (const report::PreparedItem &item : prepared.page(p).items)
            if (item.kind == report::ItemKind::Text)
                out += item.text + u'\n';
    return out;
}

// Each test starts from a main window in a temporary home and a three-page site on the loopback
// server: a home page linking two pages.
class UrlReportCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The HTML content type makes the crawler treat the body as a page and follow its links.
        auto html = [](const QByteArray &body) {
            ScriptedResponse r = ScriptedResponse::text(body, 200);
            r.contentType = "text/html; charset=UTF-8";
            return r;
        };
        // The home title carries escaped markup; a later check expects it unescaped as "Home <b>"
        // in the report.
        site.route("/", html("<html><head><title>Home &lt;b&gt;</title></head><body><a href=\"/a.html\">A</a>"
                             "<a href=\"/b.html\">B</a></body></html>"));
        // Each page's title and heading name its own path, so the report text shows which URL was
        // reported.
        for (const char *path : {"/a.html", "/b.html"})
            site.route(path, html(QByteArray("<html><head><title>Title of ") + path +
                                  "</title></head><body><h1>Heading of " + path + "</h1></body></html>"));
        MainWindowOptions o;
        o.dialogs = dialogs;
        o.secrets = std::make_shared<MemorySecretStore>();
        o.isOnline = [] { return true; };
        o.screenSize = QSize(1250, 1000);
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
        // Two crawl threads for the three-page site.
        ApplicationSettings->FNumberOfThreads = 2;
        window->show();
        // The report texts checked below are English, so the window is switched to English after
        // it is shown.
        window->SetLanguage(lIdEnglish);
    }

    // Starts a crawl of the site's root and pumps events for up to 120 s. The crawl counts as done
    // only when the crawler's status is 0 and the window has switched to the site-structure page,
    // which it does at the crawl's end.
    bool crawlSite()
    {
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

    // The URL list with the row of path selected.
    void selectRow(const char *path)
    {
        TfrmOvelmark &w = *window;
        // The URL list is opened through the tree: setCurrentItem alone does not emit itemClicked,
        // so the signal is emitted by hand to run the window's click handling.
        w.tbpAnalyserPager->setCurrentWidget(w.pWebSiteStructure);
        QTreeWidgetItem *node = w.Views->tvAnalysis->findNode(avURLList);
        w.tvAnalysis->setCurrentItem(node);
        emit w.tvAnalysis->itemClicked(node, 0);
        QCoreApplication::processEvents();
        TResultGrid *grid = w.Views->currentGrid();
        ASSERT_NE(grid, nullptr);
        // The row whose raw URL in column 0 matches is made current and selected; if none matches
        // nothing is selected and the URL commands stay off.
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->rawText(r, 0) == site.url(path)) {
                grid->table()->setCurrentIndex(grid->table()->model()->index(r, 0));
                grid->table()->selectRow(r);
            }
        // Recomputes which commands are enabled from the new selection.
        w.UpdateButtons();
    }

    // Idle means no view report is being built, no report progress window exists and the detail
    // view is not loading.
    bool idle() const
    {
        const TfrmOvelmark &w = *window;
        return !w.viewReportBusy() && !w.ReportProgress && !w.DetailView->Loading();
    }

    // After any report build, successful or not, all three report commands must be enabled again
    // and the progress window gone.
    void expectCommandsBack()
    {
        for (const char *name : {"acGenerateAnalysisReport", "acGenerateURLReport", "acAnalysisReportGenerate"})
            EXPECT_TRUE(window->action(QLatin1String(name))->isEnabled()) << name;
        EXPECT_FALSE(window->ReportProgress);
    }

    TempHome home;
    LoopbackServer site;
    std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
    std::unique_ptr<TfrmOvelmark> window;
};

} // namespace

TEST_F(UrlReportCommand, ReportsTheSelectedRowsUrlAndKeepsItWhenTheViewMovesOn)
{
    TfrmOvelmark &w = *window;
    // Without a crawl: the message, nothing else.
    w.acGenerateURLReportExecute();
    // Exactly one message and no report build: the message is the only effect.
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->messages[0], uiText(TextId::txtThereIsNoDomainDataAvailableMakeAnAnalys));
    EXPECT_FALSE(w.viewReportBusy());

    ASSERT_TRUE(crawlSite());
    selectRow("/a.html");
    ASSERT_TRUE(w.action(QStringLiteral("acGenerateURLReport"))->isEnabled());
    w.action(QStringLiteral("acGenerateURLReport"))->trigger();
    // The command turns itself off as soon as it starts and stays off while the build runs.
    EXPECT_FALSE(w.action(QStringLiteral("acGenerateURLReport"))->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return idle(); }));
    // Still only the message from before the crawl: a successful build adds none.
    EXPECT_EQ(dialogs->messages.size(), 1);
    // The URL report is shown on the details page's URL report tab, and the report mode is
    // switched to URL.
    EXPECT_EQ(w.tbpAnalyserPager->currentWidget(), w.pDetailsView);
    EXPECT_EQ(w.DetailsPager->currentWidget(), w.pURLReportView);
    EXPECT_EQ(w.ReportMode, int(report::rmUrl));
    expectCommandsBack();
    // Kept as a shared pointer so the identity check below can tell whether the output commands
    // still use this very report.
    const std::shared_ptr<const report::PreparedReport> first = w.URLReportPreview->report();
    ASSERT_NE(first, nullptr);
    const QString text = reportText(*first);
    EXPECT_TRUE(text.contains(QStringLiteral("Table of Content")));
    EXPECT_TRUE(text.contains(QStringLiteral("Title of /a.html")));
    EXPECT_TRUE(text.contains(site.url("/a.html")));
    // The page's referring URL, with the title as crawled.
    EXPECT_TRUE(text.contains(QStringLiteral("Home <b>"))) << text.toStdString();
    // The anchor named here must be registered exactly once in the prepared report.
    EXPECT_EQ(first->anchors().count(QStringLiteral("TOCANCHOR27")), 1u);

    // Another URL on show: what the output commands print is still the first report.
    w.ShowLinkDetails(-1, site.url("/b.html"), QStringLiteral("text/html"));
    ASSERT_TRUE(waitUntil([&] { return !w.DetailView->Loading(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.DetailView->lblDetailViewURL->text(), site.url("/b.html"));
    w.DetailsPager->setCurrentWidget(w.pURLReportView);
    // Pointer identity, not equal content: showing another URL must not replace the prepared
    // report the output commands use.
    ASSERT_EQ(w.outputReport(), first);
    EXPECT_FALSE(reportText(*w.outputReport()).contains(QStringLiteral("Title of /b.html")));

    // On the detail view the command reports the URL on show, without loading it.
    w.action(QStringLiteral("acGenerateURLReport"))->trigger();
    // With the second page already on show, the command builds its report without a new detail
    // load.
    ASSERT_TRUE(waitUntil([&] { return idle(); }));
    EXPECT_TRUE(reportText(*w.URLReportPreview->report()).contains(QStringLiteral("Title of /b.html")));
    expectCommandsBack();
}

TEST_F(UrlReportCommand, AFailedBuildGivesTheCommandsBack)
{
    TfrmOvelmark &w = *window;
    ASSERT_TRUE(crawlSite());
    // A profile whose logo file exists but is no picture.
    const QString logo = home.path() + QStringLiteral("/logo.png");
    QFile f(logo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    auto profile = std::make_unique<TReportProfile>();
    profile->FTemplateName = QStringLiteral("Broken logo");
    profile->FLogoFileName = logo;
    profile->FUseHeaderLogo = true;
    // add returns the stored profile, or null when the profile is not taken.
    ASSERT_NE(ReportProfiles->add(std::move(profile)), nullptr);
    // The combobox is refilled so the new profile can be chosen by its name.
    w.UpdateReportTemplateCombobox();
    w.cbReportTemplate->setCurrentIndex(w.cbReportTemplate->findText(QStringLiteral("Broken logo")));
    ASSERT_NE(w.chosenReportProfile(), nullptr);

    selectRow("/");
    w.action(QStringLiteral("acGenerateURLReport"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return idle(); }));
    EXPECT_EQ(w.DetailsPager->currentWidget(), w.pURLReportView);
    // A failed build leaves the URL report tab on show with its no-report label and this text
    // instead of a preview.
    EXPECT_TRUE(w.URLReportViewNoReportLabel->isVisible());
    EXPECT_EQ(w.URLReportViewNoReportLabel->text(), uiText(TextId::txtTheReportCouldNotBePrepared));
    expectCommandsBack();
}

TEST(AppReportExportCharts, APieIsDrawnInItsPlaceOnAnExportedPage)
{
    // A page with one pie of a single red slice in a 300 x 300 box at (200, 300).
    WindowFixture f;
    TfrmOvelmark &w = *f.window;
    report::Report r;
    report::Band *band = r.addPage()->addBand(report::BandKind::MasterData);
    // 700 units of band height hold the chart's box, which reaches from 300 to 600.
    band->height = 700;
    report::ChartObject *chart = band->addChart();
    report::InitializeReportChart(chart, QString());
    chart->chart.legendVisible = false;
    // setBounds takes x, y, width, height; with alignment None the band keeps these bounds as
    // given.
    chart->setBounds(200, 300, 300, 300);
    chart->align = report::ObjectAlign::None;
    chart->chart.series.front().kind = report::SeriesKind::Pie;
    chart->chart.series.front().points = {{QStringLiteral("all"), 1, QColor(220, 0, 0)}};
    const std::shared_ptr<const report::PreparedReport> prepared = report::prepare(r);
    w.tbpAnalyserPager->setCurrentWidget(w.pWebSiteStructure);
    w.AnalysisPager->setCurrentWidget(w.pReportView);
    // The prepared report goes into the report page's preview, which the PDF export command works
    // on.
    w.ShowPreparedReport(false, prepared);

    // Exported as PDF and read back as a picture by poppler's renderer.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    // The fake save dialog hands back this path for the export.
    f.dialogs->saveNames.push_back(path);
    w.action(QStringLiteral("acReportPDFExport"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return !w.reportExportRunning(); }));
    // pdftoppm renders the page at 48 dpi into a single PNG named page.png beside the PDF; a
    // nonzero exit fails the test.
    ASSERT_EQ(QProcess::execute(QStringLiteral("pdftoppm"),
                                {QStringLiteral("-r"), QStringLiteral("48"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                 path, dir.filePath(QStringLiteral("page"))}),
              0);
    QImage image(dir.filePath(QStringLiteral("page.png")));
    ASSERT_FALSE(image.isNull());
    // Pixels per page unit: for a page 800 units wide rendered 400 pixels wide, scale is 0.5 and
    // the point (350, 450) is read at pixel (175, 225).
    const double scale = image.width() / prepared->page(0).width;
    const report::PreparedItem *item = nullptr;
    // The chart's place is taken from the prepared page, not from the bounds set above, so layout
    // changes do not break the check.
    for (const report::PreparedItem &i : prepared->page(0).items)
        if (i.kind == report::ItemKind::Chart)
            item = &i;
    ASSERT_NE(item, nullptr);
    // The thresholds leave room for anti-aliasing and colour conversion in the rendered pixel.
    auto red = [&](double x, double y) {
        const QColor c = image.pixelColor(int(x * scale), int(y * scale));
        return c.red() > 150 && c.green() < 80 && c.blue() < 80;
    };
    const QRectF box = item->rect();
    // Red inside the chart's box (beside the slice's border line), white well outside it.
    EXPECT_TRUE(red(box.center().x() + 30, box.center().y() + 20));
    // 100 units past the box's bottom-right corner lies outside the 300 by 300 box, so the page is
    // white there.
    EXPECT_FALSE(red(box.right() + 100, box.bottom() + 100));
    EXPECT_FALSE(red(box.left() - 100, box.top()));
}
