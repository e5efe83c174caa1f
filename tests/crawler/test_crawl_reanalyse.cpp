// Re-analysing the failed URLs of a stored crawl: 10 unfinished URLs of a
// 1,000-URL crawl are fetched again from a loopback site and their rows updated in
// place; a cancelled or failed rebuild starts nothing and changes nothing.
#include "crawler/crawl_driver.h"
#include "crawler/crawl_reload.h"
#include "crawler/domain_crawler.h"
#include "crawler/reanalyse.h"
#include "platform/db/database.h"
#include "result_db_fixture.h"
#include "support/loopback_server.h"
#include "texts/texts.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <set>

using namespace ovl;
using test::LoopbackServer;
using test::MessageLog;
using test::ScriptedResponse;

namespace {

class FakeProgress : public IReanalysisProgress
{
public:
    int cancelAfter = -1; // rows advanced before Cancel is "pressed"
    int overallMax = 0, overall = 0, shown = 0, closed = 0;
    QStringList steps;
    QString lastText;

    void Show(int overallMaximum, int) override
    {
        ++shown;
        overallMax = overallMaximum;
    }
    void SetStep(const QString &stepText, int) override { steps << stepText; }
    void Advance(const QString &text) override
    {
        ++overall;
        lastText = text;
    }
    void ProcessMessages() override {}
    bool Cancelled() const override { return cancelAfter >= 0 && overall >= cancelAfter; }
    void Close() override { ++closed; }
};

TCrawlSettings settings()
{
    TCrawlSettings s;
    s.FNumberOfThreads = 4;
    s.FHTTPConnectionReadTimeOut = 3000;
    s.FHTTPConnectionTimeOut = 3000;
    s.FHTTPConnectionRetries = 1;
    s.FHTTPConnectionRedirections = 5;
    s.FCurrentUserAgent = QStringLiteral("TestAgent");
    s.FMaxURLLevel = 10;
    return s;
}

qint64 count(const QString &file, const QString &sql)
{
    db::Connection con = db::Connection::open(file);
    db::Transaction tx(con);
    db::Query q(con, sql);
    q.execute(tx);
    return q.next() ? q.getInt64(0) : -1;
}

} // namespace

TEST(Reanalyse, TenFailedURLsOfAThousandAreFetchedAgainAndUpdatedInPlace)
{
    ApplyEnglishTexts();
    LoopbackServer site;
    const QString start = site.url(QStringLiteral("/"));
    for (int i = 991; i <= 1000; ++i) {
        QByteArray body = "<html><head><title>Page " + QByteArray::number(i) + "</title></head><body>text";
        if (i == 991)
            body += "<a href=\"/p5\">old</a><a href=\"/new.html\">new</a>";
        body += "</body></html>";
        site.route("/p" + QByteArray::number(i), ScriptedResponse{200, "text/html; charset=UTF-8", {}, body});
    }
    site.route("/new.html", ScriptedResponse{200, "text/html", {}, "<html><head><title>New</title></head><body>x</body></html>"});

    QTemporaryDir dir;
    const QString file = test::makeStoredCrawl(dir, start, 1000, 990);
    ASSERT_TRUE(CheckStoredCrawl(file).Accepted());

    TDomainCrawler c;
    c.Reset(false, settings());
    TCrawlDriver driver(c);
    c.FFormHandle = driver.Handle();
    ReloadDatabase(c, file);
    ASSERT_EQ(c.FNotAnalysedItemsInDB, 10);

    FakeProgress progress;
    ReanalyseFailedURLs(c, &progress);
    EXPECT_EQ(progress.shown, 1);
    EXPECT_EQ(progress.closed, 1);
    EXPECT_EQ(progress.overallMax, 1000 + 0 + 2 + 0 + 1);
    EXPECT_EQ(progress.overall, progress.overallMax);
    EXPECT_EQ(progress.steps.first(), "Preparing URL's");
    EXPECT_TRUE(c.FReanalysis);
    EXPECT_TRUE(c.FReanalysed);

    QElapsedTimer t;
    t.start();
    while (!driver.Stopped() && t.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    ASSERT_TRUE(driver.Stopped());

    // Only the unfinished URLs and the one new link were fetched.
    std::set<QByteArray> fetched;
    for (const auto &r : site.requests())
        fetched.insert(r.path);
    std::set<QByteArray> expected{"/new.html"};
    for (int i = 991; i <= 1000; ++i)
        expected.insert("/p" + QByteArray::number(i));
    EXPECT_EQ(fetched, expected);

    // Rows updated in place; one new row for the new link, none for the known one.
    EXPECT_EQ(count(file, QStringLiteral("SELECT COUNT(*) FROM URLTable")), 1001);
    EXPECT_EQ(count(file, QStringLiteral("SELECT COUNT(DISTINCT URL) FROM URLTable")), 1001);
    EXPECT_EQ(count(file, QStringLiteral("SELECT COUNT(*) FROM URLTable WHERE ID > 990 AND ID <= 1000 AND "
                                         "STATUS = 2 AND HTTPSTATUS = 200")),
              10);
    EXPECT_EQ(count(file, QStringLiteral("SELECT COUNT(*) FROM URLTable WHERE STATUS = 2")), 1001);
    EXPECT_EQ(c.FProgressData.FAdded.load(), 1001);
    EXPECT_EQ(c.FProgressData.FAnalysed.load(), 1001);

    // A second call without a Reset skips the rebuild and restarts on the dictionary.
    const int before = site.requestCount();
    FakeProgress again;
    ReanalyseFailedURLs(c, &again);
    EXPECT_EQ(again.shown, 0);
    EXPECT_EQ(c.FStatus.load(), 1);
    t.restart();
    while (c.FStatus.load() != 0 && t.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    EXPECT_EQ(c.FStatus.load(), 0);
    EXPECT_EQ(site.requestCount(), before); // nothing was left to fetch
    EXPECT_EQ(count(file, QStringLiteral("SELECT COUNT(*) FROM URLTable")), 1001);
}

TEST(Reanalyse, CancelStartsNothingAndLeavesTheFileAsItWas)
{
    LoopbackServer site;
    QTemporaryDir dir;
    const QString file = test::makeStoredCrawl(dir, site.url(QStringLiteral("/")), 300, 290);
    TDomainCrawler c;
    c.Reset(false, settings());
    MessageLog window;
    c.FFormHandle = window.handle();
    ReloadDatabase(c, file);
    window.take();

    FakeProgress progress;
    progress.cancelAfter = 100;
    ReanalyseFailedURLs(c, &progress);
    EXPECT_EQ(window.take(), std::vector<int>{WM_DATABASELOADINGCANCELLED});
    EXPECT_EQ(progress.closed, 1);
    EXPECT_LT(progress.overall, 110);
    EXPECT_FALSE(c.FInit.load());
    EXPECT_FALSE(c.FReanalysed);
    EXPECT_EQ(c.FStatus.load(), 0);
    EXPECT_TRUE(c.URLWorkerThreadPool.empty());
    EXPECT_EQ(c.FURLDistributorThread, nullptr);
    EXPECT_EQ(site.requestCount(), 0);
    EXPECT_EQ(count(file, QStringLiteral("SELECT COUNT(*) FROM URLTable WHERE STATUS = 2")), 290);
    EXPECT_EQ(count(file, QStringLiteral("SELECT COUNT(*) FROM URLTable")), 300);
}

TEST(Reanalyse, AFileGoneSinceTheReloadPostsNotLoaded)
{
    QTemporaryDir dir;
    const QString file = test::makeStoredCrawl(dir, QStringLiteral("http://127.0.0.1:9/"), 5, 2);
    TDomainCrawler c;
    c.Reset(false, settings());
    MessageLog window;
    c.FFormHandle = window.handle();
    ReloadDatabase(c, file);
    window.take();
    ASSERT_TRUE(QFile::remove(file));

    FakeProgress progress;
    ReanalyseFailedURLs(c, &progress);
    EXPECT_EQ(window.take(), std::vector<int>{WM_DATABASENOTLOADED});
    EXPECT_EQ(progress.closed, 1);
    EXPECT_FALSE(c.FInit.load());
    EXPECT_FALSE(c.FReanalysed);
    EXPECT_TRUE(c.URLWorkerThreadPool.empty());
}
