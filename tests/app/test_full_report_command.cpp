// The full report command in the main window after a real crawl of a site on
// 127.0.0.1: refused without a crawl and while one runs, the whole report prepared off
// the window's thread with its progress shown, and the window given back after a build
// that fails.
#include "app_fixture.h"

#include "crawler/domain_crawler.h"
#include "crawler/service_settings.h"
#include "reports/engine/prepared_report.h"
#include "reports/engine/report_framework.h"
#include "reports/engine/report_preview.h"
#include "reports/profiles/report_profile_store.h"
#include "settings/secret_store.h"
#include "support/loopback_server.h"
#include "texts/texts.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <gtest/gtest.h>

using namespace ovl;
using namespace ovl::test;

namespace {

// The whole report reads every view of the crawl: a few seconds on an idle machine,
// well over a minute when the suite shares a loaded one. The deadline only catches a
// build that never ends; speed is the benchmark's business (bench/full_report).
template <class Done> bool waitUntil(Done done)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 240000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (done())
            return true;
    }
    return false;
}

QString reportText(const report::PreparedReport &prepared)
{
    QString out;
    for (int p = 0; p < prepared.pageCount(); ++p)
        for (const report::PreparedItem &item : prepared.page(p).items)
            if (item.kind == report::ItemKind::Text)
                out += item.text + u'\n';
    return out;
}

class FullReportCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto html = [](const QByteArray &body) {
            ScriptedResponse r = ScriptedResponse::text(body, 200);
            r.contentType = "text/html; charset=UTF-8";
            return r;
        };
        site.route("/", html("<html><head><title>Home &lt;b&gt;</title></head><body><a href=\"/a.html\">A</a>"
                             "<a href=\"/b.html\">B</a></body></html>"));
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
        ApplicationSettings->FNumberOfThreads = 2;
        window->show();
        window->SetLanguage(lIdEnglish);
    }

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

    bool idle() const
    {
        const TfrmOvelmark &w = *window;
        return !w.viewReportBusy() && !w.ReportProgress;
    }

    void expectCommandsBack()
    {
        // On the report view the URL report has nothing to report.
        for (const char *name : {"acGenerateAnalysisReport", "acAnalysisReportGenerate"})
            EXPECT_TRUE(window->action(QLatin1String(name))->isEnabled()) << name;
        EXPECT_FALSE(window->action(QStringLiteral("acGenerateURLReport"))->isEnabled());
        EXPECT_FALSE(window->ReportProgress);
    }

    TempHome home;
    LoopbackServer site;
    std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
    std::unique_ptr<TfrmOvelmark> window;
};

} // namespace

TEST_F(FullReportCommand, PreparesTheWholeReportOffTheWindowsThreadAndShowsIt)
{
    TfrmOvelmark &w = *window;
    // Without a crawl: the message, nothing else.
    w.acGenerateAnalysisReportExecute();
    ASSERT_EQ(dialogs->messages.size(), 1);
    EXPECT_EQ(dialogs->messages[0], uiText(TextId::txtThereIsNoDomainDataAvailableMakeAnAnalys));
    EXPECT_FALSE(w.ReportProgress);

    ASSERT_TRUE(crawlSite());
    // While a crawl runs the command does nothing at all.
    QWidget *page = w.tbpAnalyserPager->currentWidget();
    DomainCrawler->FStatus.store(1);
    w.acGenerateAnalysisReportExecute();
    DomainCrawler->FStatus.store(0);
    EXPECT_EQ(w.tbpAnalyserPager->currentWidget(), page);
    EXPECT_FALSE(w.ReportProgress);
    EXPECT_EQ(dialogs->messages.size(), 1);

    ASSERT_TRUE(w.action(QStringLiteral("acGenerateAnalysisReport"))->isEnabled());
    w.action(QStringLiteral("acGenerateAnalysisReport"))->trigger();
    // Busy: the progress page, the commands off, each page built listed.
    EXPECT_TRUE(w.ReportProgress);
    EXPECT_EQ(w.tbpAnalyserPager->currentWidget(), w.pReportProgress);
    for (const char *name : {"acGenerateAnalysisReport", "acGenerateURLReport", "acAnalysisReportGenerate"})
        EXPECT_FALSE(w.action(QLatin1String(name))->isEnabled()) << name;
    EXPECT_TRUE(w.ReportCreationMemo->toPlainText().contains(QStringLiteral("Preparing report page \"")));
    ASSERT_TRUE(waitUntil([&] { return idle(); }));

    EXPECT_EQ(w.tbpAnalyserPager->currentWidget(), w.pWebSiteStructure);
    EXPECT_EQ(w.AnalysisPager->currentWidget(), w.pReportView);
    EXPECT_EQ(w.ReportMode, int(report::rmAnalysis));
    EXPECT_EQ(w.lblAnalysisViewTitle->text(), w.action(QStringLiteral("acGenerateAnalysisReport"))->text());
    EXPECT_FALSE(w.ReportViewNoReportLabel->isVisible());
    expectCommandsBack();
    const std::shared_ptr<const report::PreparedReport> prepared = w.ReportPreview->report();
    ASSERT_NE(prepared, nullptr);
    const QString text = reportText(*prepared);
    EXPECT_TRUE(text.contains(QStringLiteral("Table of Content")));
    EXPECT_TRUE(text.contains(site.url("/a.html")));
    EXPECT_TRUE(text.contains(QStringLiteral("Heading of /b.html")));
    // The dashboard, the server data and the appendix have their sections.
    for (int id : {1, 103, 105, 125, 5000, 5015})
        EXPECT_EQ(prepared->anchors().count(QStringLiteral("TOCANCHOR%1").arg(id)), 1u) << id;
    EXPECT_TRUE(w.ReportCreationMemo->toPlainText().contains(QStringLiteral("Creating report page")));
}

TEST_F(FullReportCommand, AFailedBuildGivesTheWindowBack)
{
    TfrmOvelmark &w = *window;
    ASSERT_TRUE(crawlSite());
    // A profile whose cover logo exists but is no picture: the build stops on it.
    const QString logo = home.path() + QStringLiteral("/logo.png");
    QFile f(logo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    auto profile = std::make_unique<TReportProfile>();
    profile->FTemplateName = QStringLiteral("Broken logo");
    profile->FLogoFileName = logo;
    ASSERT_NE(ReportProfiles->add(std::move(profile)), nullptr);
    w.UpdateReportTemplateCombobox();
    w.cbReportTemplate->setCurrentIndex(w.cbReportTemplate->findText(QStringLiteral("Broken logo")));
    ASSERT_NE(w.chosenReportProfile(), nullptr);

    w.action(QStringLiteral("acGenerateAnalysisReport"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return idle(); }));
    EXPECT_EQ(w.tbpAnalyserPager->currentWidget(), w.pWebSiteStructure);
    EXPECT_EQ(w.AnalysisPager->currentWidget(), w.pReportView);
    EXPECT_TRUE(w.ReportViewNoReportLabel->isVisible());
    EXPECT_EQ(w.ReportViewNoReportLabel->text(), uiText(TextId::txtTheReportCouldNotBePrepared));
    EXPECT_TRUE(dialogs->messages.last().contains(logo)) << dialogs->messages.join(u'\n').toStdString();
    expectCommandsBack();
    // The next build without the profile works again.
    w.cbReportTemplate->setCurrentIndex(0);
    w.action(QStringLiteral("acGenerateAnalysisReport"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return idle(); }));
    EXPECT_FALSE(w.ReportViewNoReportLabel->isVisible());
    EXPECT_NE(w.ReportPreview->report(), nullptr);
}
