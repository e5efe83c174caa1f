// Re-analysing the failed URLs of a stored crawl: 10 unfinished URLs of a
// 1,000-URL crawl are fetched again from a loopback site and their rows updated in
// place; a cancelled or failed rebuild starts nothing and changes nothing; a crawl
// killed half-way (SIGKILL to the process that crawled) is counted whole again.
#include "crawl_fixture.h"
#include "crawler/crawl_driver.h"
#include "crawler/crawl_reload.h"
#include "crawler/result_schema.h"
#include "crawler/domain_crawler.h"
#include "crawler/reanalyse.h"
#include "platform/db/database.h"
#include "result_db_fixture.h"
#include "support/loopback_server.h"
#include "texts/texts.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <map>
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

namespace {

// A small site with what the counters count: titles (three alike), descriptions,
// headings, images with and without ALT, links, a missing page.
// Every answer waits a little, so that a crawl of it can be killed half-way.
void buildSite(LoopbackServer &site, int pages)
{
    const auto delay = std::chrono::milliseconds(40);
    QByteArray home = "<html><head><title>Home of the site</title></head><body><h1>Home</h1>";
    for (int i = 1; i <= pages; ++i)
        home += "<a href=\"/p" + QByteArray::number(i) + "\">page</a> ";
    home += "<a href=\"/missing\">gone</a></body></html>";
    site.route("/", ScriptedResponse{200, "text/html; charset=UTF-8", {}, home, delay});
    for (int i = 1; i <= pages; ++i) {
        const QByteArray n = QByteArray::number(i);
        QByteArray body = "<html><head><title>" + (i <= 3 ? QByteArray("Same title") : "Page number " + n) +
                          "</title><meta name=\"description\" content=\"About page " + n + "\"></head><body>";
        body += "<h1>Heading " + n + "</h1><p>Some words on page " + n + " and more words.</p>";
        if (i % 2 == 0)
            body += "<img src=\"/img" + n + ".png\" alt=\"A picture\">";
        if (i % 3 == 0)
            body += "<img src=\"/other.png\">";
        body += "<a href=\"/\">home</a><a href=\"/p" + QByteArray::number(i % pages + 1) + "\">next</a></body></html>";
        site.route("/p" + n, ScriptedResponse{200, "text/html; charset=UTF-8", {}, body, delay});
        if (i % 2 == 0)
            site.route("/img" + n + ".png",
                       ScriptedResponse{200, "image/png", {}, QByteArray("\x89PNG\r\n\x1a\n", 8), delay});
    }
    site.route("/other.png", ScriptedResponse{200, "image/png", {}, QByteArray("\x89PNG\r\n\x1a\n", 8), delay});
    site.route("/missing", ScriptedResponse{404, "text/html", {}, "gone", delay});
}

std::map<QString, QVariant> statisticsRow(const QString &file)
{
    std::map<QString, QVariant> out;
    db::Connection con = db::Connection::open(file);
    db::Transaction tx(con);
    db::Query q(con, QStringLiteral("SELECT * FROM StatisticsTable"));
    q.execute(tx);
    if (q.next())
        for (const QString &column : FindResultTable(QStringLiteral("StatisticsTable"))->ColumnNames())
            out[column] = q.value(column);
    return out;
}

// Crawls the site in a process of its own and kills it (SIGKILL) once the site has
// answered `requests` requests; the result file the kill left.
QString killedCrawl(LoopbackServer &site, const QString &folder, int requests)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(OVL_CRAWL_UNTIL_KILLED), {site.url(QStringLiteral("/")), folder});
    if (!child.waitForStarted(30000))
        return QString();
    QElapsedTimer t;
    t.start();
    while (site.requestCount() < requests && child.state() == QProcess::Running && t.elapsed() < 120000)
        QThread::msleep(5);
    if (child.state() != QProcess::Running)
        return QString(); // it ended on its own: nothing was killed
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(30000);
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.db")}, QDir::Files);
    return files.size() == 1 ? QDir(folder).filePath(files.first()) : QString();
}

} // namespace

// A crawl killed half-way stored no counters (they are written at its end). Its
// re-analysis counts the whole crawl again: the statistics row it writes equals that
// of an uninterrupted crawl of the same site, and its date is the killed crawl's start.
TEST(Reanalyse, AKilledCrawlReanalysedCountsLikeAnUninterruptedOne)
{
    ApplyEnglishTexts();
    LoopbackServer site;
    buildSite(site, 30);
    test::Crawl whole(site.url(QStringLiteral("/")), 2);
    whole.WithDomainPhase(); // the domain row, which a stored crawl starts from
    ASSERT_TRUE(whole.driver.Run(std::chrono::seconds(120)));
    const std::map<QString, QVariant> reference = statisticsRow(whole.crawler.FResultDataBaseFileName);
    ASSERT_FALSE(reference.empty());
    const int wholeRequests = site.requestCount();
    ASSERT_GE(reference.at(QStringLiteral("HTTP2URLS")).toLongLong(), 40);

    QTemporaryDir dir;
    site.clearLog();
    const QString killed = killedCrawl(site, dir.path(), wholeRequests / 2);
    ASSERT_FALSE(killed.isEmpty()) << "the crawl was not killed half-way";
    EXPECT_TRUE(statisticsRow(killed).empty()); // a kill leaves no counters
    const TStoredCrawlCheckResult check = CheckStoredCrawl(killed);
    ASSERT_TRUE(check.Accepted()) << check.Message.toStdString();
    ASSERT_GT(check.NotAnalysed, 0);

    test::Crawl resumed(site.url(QStringLiteral("/")), 2); // the same settings, as the settings object gives them
    TDomainCrawler &c = resumed.crawler;
    c.FFormHandle = resumed.driver.Handle();
    ReloadDatabase(c, killed);
    ASSERT_EQ(c.FResultDataBaseFileName, killed);
    const QDateTime killedStart = c.FStartTime;
    ASSERT_TRUE(killedStart.isValid());
    EXPECT_GT(killedStart.date().year(), 2000);
    ReanalyseFailedURLs(c, nullptr);
    QElapsedTimer t;
    t.start();
    while (!resumed.driver.Stopped() && t.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    ASSERT_TRUE(resumed.driver.Stopped());

    const std::map<QString, QVariant> after = statisticsRow(killed);
    ASSERT_EQ(after.size(), reference.size());
    for (const auto &[column, value] : reference) {
        if (column == QLatin1String("NEEDEDSECONDS"))
            continue; // time taken
        if (column == QLatin1String("ANALYSISDATE"))
            EXPECT_EQ(after.at(column).toDateTime(), killedStart);
        else
            EXPECT_EQ(after.at(column).toString(), value.toString()) << column.toStdString();
    }
    // Links, details and URLs are there once each, as after the uninterrupted crawl.
    for (const char *table : {"URLTable", "ParentURLTable", "HTagDetailTable", "IMGTagDetailTable",
                              "MetaTagDetailTable", "ATagDetailTable"}) {
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table));
        EXPECT_EQ(count(killed, sql), count(whole.crawler.FResultDataBaseFileName, sql)) << table;
    }
}
