// A whole crawl of a small site served on 127.0.0.1, with four workers: the rows of
// the result database, the links between them, the detail rows and the site-wide
// counters against what the site holds; a stop in the middle; a hanging server.
#include "crawler/crawl_driver.h"
#include "crawler/domain_crawler.h"
#include "crawler/result_schema.h"
#include "platform/db/database.h"
#include "support/loopback_server.h"
#include "crawl_fixture.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include <csignal>
#include <sys/resource.h>

using namespace ovl;
using namespace std::chrono_literals;
using test::Crawl;
using test::LoopbackServer;
using test::ScriptedResponse;

namespace {

constexpr int kPages = 40;

ScriptedResponse html(const QByteArray &body, int status = 200)
{
    ScriptedResponse r = ScriptedResponse::text(body, status);
    r.contentType = "text/html; charset=UTF-8";
    return r;
}

QString pagePath(int i)
{
    return QStringLiteral("/page%1.html").arg(i, 2, 10, QChar('0'));
}

// The site: every page's links (paths, or full URLs for the other host) and body.
struct Site
{
    LoopbackServer server;
    QString external; // the same server under another host name: another site for the crawl
    std::map<QString, QStringList> links; // analysed page path -> linked paths / URLs
    std::map<QString, int> images;        // page -> IMG elements
    std::map<QString, int> headings;      // page -> H1 elements

    void page(const QString &path, const QString &title, const QStringList &linkTo, const QByteArray &extra = {},
              std::chrono::milliseconds delay = 0ms)
    {
        QByteArray body = "<!DOCTYPE html><html><head><title>" + title.toUtf8() + "</title>"
                          "<meta name=\"description\" content=\"About " + title.toUtf8() + "\"></head><body>";
        for (const QString &l : linkTo)
            body += "<a href=\"" + l.toUtf8() + "\">" + l.toUtf8() + "</a> ";
        body += extra + "</body></html>";
        ScriptedResponse r = ScriptedResponse::text(body);
        r.delay = delay;
        server.route(path.toUtf8(), r);
        links[path] = linkTo;
    }

    Site()
    {
        external = QStringLiteral("http://localhost:%1/external.html").arg(server.port());
        server.route("/robots.txt", ScriptedResponse{200, "text/plain", {}, "User-agent: *\nDisallow: /private/\n"});
        QStringList home;
        for (int i = 1; i <= kPages; ++i)
            home << pagePath(i);
        home << "/missing.html" << "/error.html" << "/redirect" << "/private/secret.html" << "/self.html"
             << "/slow.html" << external;
        page("/", "Home page of the test site", home,
             "<h1>Welcome</h1><img src=\"/img/a.png\" alt=\"Picture\"><img src=\"/img/b.png\">"
             "<link rel=\"stylesheet\" href=\"/style.css\">");
        links["/"] << "/img/a.png" << "/img/b.png" << "/style.css";
        images["/"] = 2;
        headings["/"] = 1;
        for (int i = 1; i <= kPages; ++i) {
            const QString title = i <= 3 ? QStringLiteral("Duplicate title") : QStringLiteral("Page %1").arg(i);
            QStringList to{"/"};
            if (i < kPages)
                to << pagePath(i + 1);
            QByteArray extra = "<h1>Heading " + QByteArray::number(i) + "</h1>";
            if (i % 2 == 0)
                extra += "<img src=\"/img/a.png\" alt=\"Picture\">";
            page(pagePath(i), title, to, extra);
            if (i % 2 == 0) {
                links[pagePath(i)] << "/img/a.png";
                images[pagePath(i)] = 1;
            }
            headings[pagePath(i)] = 1;
        }
        page("/self.html", "Self", {"/self.html"});
        page("/slow.html", "Slow", {"/"}, {}, 300ms);
        page("/private/secret.html", "Secret", {});
        server.route("/missing.html", ScriptedResponse::text("gone", 404));
        server.route("/error.html", ScriptedResponse::text("broken", 500));
        server.route("/redirect", ScriptedResponse::redirect(301, "/page05.html"));
        server.route("/style.css", ScriptedResponse{200, "text/css", {}, "body{background:url(/img/bg.png)}"});
        links["/style.css"] = QStringList{"/img/bg.png"};
        for (const char *img : {"/img/a.png", "/img/b.png", "/img/bg.png"})
            server.route(img, ScriptedResponse{200, "image/png", {}, QByteArray("\x89PNG\r\n\x1a\n", 8)});
        server.route("/external.html", ScriptedResponse::text("<html><a href=\"/nowhere\">x</a></html>"));
    }

    QString url(const QString &pathOrURL) const
    {
        return pathOrURL.startsWith(QLatin1String("http")) ? pathOrURL : server.url(pathOrURL);
    }
};

struct Row
{
    int id, status, httpStatus, retryCount, failure, location;
    QString mime, title, redirects, source;
    int internalLinks;
};

struct Result
{
    std::map<QString, Row> rows;
    std::set<std::pair<QString, QString>> parents;
    std::map<QString, int> detailRows;
    int maxID = 0;
    qint64 generator = 0;
};

Result readResult(const QString &file)
{
    Result r;
    db::Connection con = db::Connection::open(file);
    db::Transaction tx(con, {db::Isolation::Snapshot, true});
    db::Query q(con, "SELECT ID, URL, STATUS, HTTPSTATUS, RETRYCOUNT, FAILURESTATUS, LOCATION, MIMETYPE, TITLE, "
                     "REDIRECTLIST, URLSOURCE, INTERNALLINKS FROM URLTable");
    q.execute(tx);
    std::map<int, QString> byID;
    while (q.next()) {
        Row row{q.getInt("ID"), q.getInt("STATUS"), q.getInt("HTTPSTATUS"), q.getInt("RETRYCOUNT"),
                q.getInt("FAILURESTATUS"), q.getInt("LOCATION"), q.getString("MIMETYPE"), q.getString("TITLE"),
                q.getString("REDIRECTLIST"), q.getString("URLSOURCE"), q.getInt("INTERNALLINKS")};
        byID[row.id] = q.getString("URL");
        r.maxID = std::max(r.maxID, row.id);
        r.rows[q.getString("URL")] = row;
    }
    db::Query p(con, "SELECT PID, URLID FROM ParentURLTable");
    p.execute(tx);
    while (p.next())
        r.parents.insert({byID[int(p.getInt64("PID"))], byID[p.getInt("URLID")]});
    for (const char *t : {"ATagDetailTable", "IMGTagDetailTable", "HTagDetailTable", "MetaTagDetailTable",
                          "LinkTagDetailTable"}) {
        db::Query c(con, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t)));
        c.execute(tx);
        c.next();
        r.detailRows[t] = int(c.getInt64(0));
    }
    db::Query g(con, "SELECT GEN_ID(genID, 0) FROM RDB$DATABASE");
    g.execute(tx);
    g.next();
    r.generator = g.getInt64(0);
    return r;
}

} // namespace

TEST(CrawlSite, AWholeSiteWithFourWorkers)
{
    Site site;
    Crawl crawl(site.server.url("/"));
    ASSERT_TRUE(crawl.driver.Run(60s)) << "the end rule must end the crawl";
    TDomainCrawler &c = crawl.crawler;
    const Result r = readResult(c.FResultDataBaseFileName);

    // Every URL reachable through the analysed pages, except the one robots.txt excludes.
    std::set<QString> expected;
    std::set<std::pair<QString, QString>> expectedParents;
    for (const auto &[page, targets] : site.links) {
        if (page == "/private/secret.html")
            continue;
        for (const QString &t : targets) {
            if (t.startsWith("/private/"))
                continue;
            expected.insert(site.url(t));
            expectedParents.insert({site.url(page), site.url(t)});
        }
    }
    expected.insert(site.url("/"));
    // The redirect's row holds page05's content, so it links like page05.
    for (const QString &t : site.links[pagePath(5)])
        expectedParents.insert({site.url("/redirect"), site.url(t)});
    // The page of the other host is not analysed: none of its links.
    std::set<QString> got;
    for (const auto &[url, row] : r.rows)
        got.insert(url);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(r.parents, expectedParents);
    EXPECT_EQ(int(r.rows.size()), 51);
    EXPECT_EQ(c.FProgressData.FAdded.load(), 51);
    EXPECT_EQ(c.FProgressData.FAnalysed.load(), 51);
    EXPECT_EQ(c.FNotAnalysedItemsInDB, 0);
    EXPECT_EQ(r.generator, r.maxID) << "the generator continues after the crawl's rows";
    EXPECT_TRUE(site.server.requestsFor("/private/secret.html").empty());
    EXPECT_EQ(c.RobotsExcludeURLList->Items(), QStringList{site.url("/private/secret.html")});

    for (const auto &[url, row] : r.rows) {
        SCOPED_TRACE(url.toStdString());
        EXPECT_EQ(row.status, 2);
        if (url.endsWith("/missing.html") || url.endsWith("/error.html")) {
            EXPECT_EQ(row.httpStatus, url.endsWith("missing.html") ? 404 : 500);
            EXPECT_EQ(row.retryCount, 2) << "HEAD and GET both failed: final at the retry limit";
            EXPECT_EQ(row.failure, 0);
        } else if (url.contains("/img/")) {
            EXPECT_EQ(row.httpStatus, 200);
            EXPECT_EQ(row.mime, "image/png");
            EXPECT_EQ(row.failure, 0);
            EXPECT_TRUE(row.source.isEmpty()) << "images get the HEAD only";
        } else if (url.endsWith("/redirect")) {
            EXPECT_EQ(row.httpStatus, 301) << "the URL keeps the status it answered with";
            EXPECT_EQ(row.failure, 1);
        } else if (url == site.external) {
            EXPECT_EQ(row.location, 1);
            EXPECT_TRUE(row.source.isEmpty());
            EXPECT_EQ(row.failure, 0);
        } else {
            EXPECT_EQ(row.httpStatus, 200);
            EXPECT_EQ(row.failure, 1);
            EXPECT_EQ(row.location, 0);
        }
    }
    EXPECT_EQ(r.rows.at(site.url("/page02.html")).title, "Duplicate title");
    EXPECT_EQ(r.rows.at(site.url("/redirect")).title, "Page 5");
    EXPECT_TRUE(r.rows.at(site.url("/redirect")).redirects.contains("page05.html"));
    EXPECT_EQ(r.rows.at(site.url("/")).internalLinks, kPages + 6 + 3);
    EXPECT_EQ(r.rows.at(site.url("/style.css")).mime, "text/css");

    // Detail rows: one per element of the analysed pages.
    int aRows = 0, imgRows = 0, hRows = 0;
    for (const auto &[page, targets] : site.links)
        if (page != "/private/secret.html" && page != "/style.css")
            aRows += int(targets.size()) - site.images[page] - (page == "/" ? 1 : 0);
    aRows += int(site.links[pagePath(5)].size()); // the redirect's row
    for (const auto &[page, n] : site.images)
        imgRows += n;
    for (const auto &[page, n] : site.headings)
        hRows += n;
    hRows += 1; // the redirect's row has page05's heading
    EXPECT_EQ(r.detailRows.at("ATagDetailTable"), aRows);
    EXPECT_EQ(r.detailRows.at("IMGTagDetailTable"), imgRows);
    EXPECT_EQ(r.detailRows.at("HTagDetailTable"), hRows);
    EXPECT_EQ(r.detailRows.at("LinkTagDetailTable"), 1);
    // Each analysed page has a description meta tag.
    const int analysedPages = 1 + kPages + 3; // home, pages, self, slow, redirect
    EXPECT_EQ(r.detailRows.at("MetaTagDetailTable"), analysedPages);

    const TGlobalAnalysisCounters g = c.FGlobalAnalysisData.Snapshot();
    EXPECT_EQ(g.FANALYSISSTATUS, 2);
    EXPECT_EQ(g.FINTERNALURLS, 50);
    EXPECT_EQ(g.FEXTERNALURLS, 1);
    EXPECT_EQ(g.FHTTP2URLS, 48);
    EXPECT_EQ(g.FHTTP3URLS, 1);
    EXPECT_EQ(g.FHTTP4URLS, 1);
    EXPECT_EQ(g.FHTTP5URLS, 1);
    EXPECT_EQ(g.FPNGFILES, 3);
    EXPECT_EQ(g.FIMAGEURLS, 3);
    EXPECT_EQ(g.FCSSFILES, 1);
    // missing.html and error.html answer as text/plain: what the server said counts,
    // not the extension.
    EXPECT_EQ(g.FHTMLFILES, 44);
    EXPECT_EQ(g.FURLSWITHTITLETAG, analysedPages);
    EXPECT_EQ(g.FURLSWITHDESCRIPTIONTAG, analysedPages);
    EXPECT_EQ(g.FURLSWITHIMAGES, 21);
    EXPECT_EQ(g.FIMAGELINKSWITHOUTALTTAG, 1);
    EXPECT_EQ(g.FIMAGELINKSWITHALTTAG, 21);
    // The stored total of IMG tags the dashboard shows: every tag, as in the detail rows.
    EXPECT_EQ(g.FIMGLINKS, imgRows);
    EXPECT_EQ(g.FIMAGELINKS, imgRows);
    EXPECT_EQ(g.FURLSWITHH1TAG, 1 + kPages + 1);
    EXPECT_EQ(g.FREDIRECTEDURLS, 1);
    EXPECT_EQ(g.FFAILEDURLS, 0);
    EXPECT_GE(crawl.driver.PassMessages(), 102);

    // The end results written by Stop.
    db::Connection con = db::Connection::open(c.FResultDataBaseFileName);
    db::Transaction tx(con);
    db::Query stats(con, "SELECT INTERNALURLS, HTTP4URLS, ANALYSISSTATUS FROM StatisticsTable");
    stats.execute(tx);
    ASSERT_TRUE(stats.next());
    EXPECT_EQ(stats.getInt64("INTERNALURLS"), 50);
    EXPECT_EQ(stats.getInt64("HTTP4URLS"), 1);
    EXPECT_EQ(stats.getInt64("ANALYSISSTATUS"), 2);
    EXPECT_FALSE(stats.next());
    // Text columns hold '' rather than NULL (the views test for both), the start URL's
    // row included, though an update leaves out the empty texts its placeholder holds.
    QStringList nullTests;
    for (const TColumnDef &col : FindResultTable("URLTable")->Columns)
        if (QByteArray(col.Type).startsWith("BLOB"))
            nullTests << QString::fromLatin1(col.Name) + " IS NULL";
    db::Query nulls(con, "SELECT COUNT(*) FROM URLTable WHERE STATUS = 2 AND (" +
                             nullTests.join(" OR ") + ")");
    nulls.execute(tx);
    nulls.next();
    EXPECT_EQ(nulls.getInt64(0), 0);
    db::Query aNulls(con, "SELECT COUNT(*) FROM ATagDetailTable WHERE ALANG IS NULL OR ATARGET IS NULL");
    aNulls.execute(tx);
    aNulls.next();
    EXPECT_EQ(aNulls.getInt64(0), 0);
}

TEST(CrawlSite, AStopInTheMiddleLeavesAConsistentFile)
{
    Site site;
    for (int i = 1; i <= kPages; ++i) // slow enough that the stop comes first
        site.page(pagePath(i), QStringLiteral("Page %1").arg(i), {"/", pagePath(i % kPages + 1)}, {}, 150ms);
    Crawl crawl(site.server.url("/"), 2);
    crawl.driver.OnPass = [&] {
        if (crawl.crawler.FProgressData.FAnalysed.load() >= 3)
            crawl.driver.Cancel();
    };
    QElapsedTimer t;
    t.start();
    ASSERT_TRUE(crawl.driver.Run(60s));
    TDomainCrawler &c = crawl.crawler;
    EXPECT_EQ(c.FGlobalAnalysisData.Snapshot().FANALYSISSTATUS, 1) << "stopped by the user";
    const Result r = readResult(c.FResultDataBaseFileName);
    EXPECT_EQ(qint64(r.rows.size()), c.FProgressData.FAdded.load()) << "every known URL has its row";
    EXPECT_LT(c.FProgressData.FAnalysed.load(), c.FProgressData.FAdded.load());
    int analysed = 0;
    for (const auto &[url, row] : r.rows) {
        EXPECT_TRUE(row.status == 0 || row.status == 2) << url.toStdString();
        analysed += row.status == 2;
    }
    EXPECT_EQ(analysed, c.FProgressData.FAnalysed.load());
    for (const auto &[parent, child] : r.parents) {
        EXPECT_TRUE(r.rows.count(parent)) << parent.toStdString();
        EXPECT_TRUE(r.rows.count(child)) << child.toStdString();
    }
    EXPECT_EQ(r.generator, r.maxID);
    EXPECT_EQ(c.FNotAnalysedItemsInDB, c.FProgressData.FAdded.load() - c.FProgressData.FAnalysed.load());
}

TEST(CrawlSite, StopEndsPromptlyWhileTheServerHangs)
{
    LoopbackServer server;
    QByteArray home = "<html><body>";
    for (int i = 0; i < 8; ++i)
        home += "<a href=\"/hang" + QByteArray::number(i) + ".html\">x</a>";
    server.route("/", html(home + "</body></html>"));
    for (int i = 0; i < 8; ++i) {
        ScriptedResponse hang = html("late");
        hang.delay = 30s;
        server.route("/hang" + QByteArray::number(i) + ".html", hang);
    }
    Crawl crawl(server.url("/"), 4);
    crawl.crawler.FUseRobotsExcludeList = crawl.crawler.FUseRobotsIncludeList = false;
    bool stopped = false;
    qint64 stopMs = -1;
    qint64 busyWorkers = 0;
    // No pass ends while every worker hangs, so the stop comes from a timer, as the
    // user's would.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (stopped || crawl.crawler.FProgressData.FActiveThreads.load() < 4)
            return;
        busyWorkers = crawl.crawler.FProgressData.FActiveThreads.load();
        stopped = true;
        QTimer::singleShot(300, [&] { // the transfers are under way
            QElapsedTimer t;
            t.start();
            crawl.driver.Cancel();
            stopMs = t.elapsed();
        });
    });
    poll.start();
    ASSERT_TRUE(crawl.driver.Run(20s));
    ASSERT_TRUE(stopped);
    EXPECT_EQ(busyWorkers, 4);
    EXPECT_LT(stopMs, 2000) << "transfers are aborted, not waited for";
    const Result r = readResult(crawl.crawler.FResultDataBaseFileName);
    EXPECT_EQ(r.rows.size(), 9u);
    EXPECT_EQ(crawl.crawler.FProgressData.FActiveThreads.load(), 0);
}

TEST(CrawlSite, HeadRefusedPagesAreFetchedWithGet)
{
    LoopbackServer server;
    server.route("/", [](const test::LoggedRequest &req) {
        if (req.method == "HEAD")
            return html("", 405);
        return html("<html><head><title>Only GET</title></head><body><a href=\"/b\">b</a></body></html>");
    });
    server.route("/b", [](const test::LoggedRequest &req) {
        if (req.method == "HEAD")
            return html("", 501);
        return html("<html><title>B</title></html>");
    });
    Crawl crawl(server.url("/"), 2);
    ASSERT_TRUE(crawl.driver.Run(30s));
    const Result r = readResult(crawl.crawler.FResultDataBaseFileName);
    ASSERT_EQ(r.rows.size(), 2u);
    for (const auto &[url, row] : r.rows) {
        EXPECT_EQ(row.httpStatus, 200) << url.toStdString();
        EXPECT_EQ(row.failure, 1) << url.toStdString();
        EXPECT_EQ(row.retryCount, 0) << url.toStdString();
    }
    EXPECT_EQ(r.rows.at(server.url("/")).title, "Only GET");
}

// What the server said is what is stored: the charset a page was decoded with, the
// type an error answer named; links of other schemes are listed as not checked and are
// no failures of the crawl; an unreachable host keeps its own code.
TEST(CrawlSite, StoredValuesFollowTheAnswersAndOtherSchemesAreNotFailures)
{
    LoopbackServer server;
    int refusedPort = 0;
    {
        LoopbackServer closed;
        refusedPort = closed.port();
    }
    const QString refused = QStringLiteral("http://127.0.0.1:%1/x.html").arg(refusedPort);
    // EUC-KR named only in the page, not in the header: "\xC7\xD1\xB1\xB9" is two syllables.
    const QByteArray korean = "<html><head><meta charset=\"euc-kr\"><title>\xC7\xD1\xB1\xB9</title></head><body>"
                              "<a href=\"/nohead\">a</a> <a href=\"/utf8.html\">b</a> "
                              "<a href=\"ftp://127.0.0.1/pub/file.txt\">c</a> <a href=\"news:comp.lang.c\">d</a> "
                              "<a href=\"file:///usr/share/doc/index.html\">e</a> "
                              "<a href=\"chrome://settings/\">f</a> <a href=\"" + refused.toUtf8() + "\">g</a>"
                              "</body></html>";
    server.route("/", ScriptedResponse{200, "text/html", {}, korean});
    server.route("/utf8.html", ScriptedResponse{200, "text/html", {}, "<html><title>\xC3\xA4</title></html>"});
    // A path without extension whose HEAD answers 404 as an HTML page.
    server.route("/nohead", ScriptedResponse{404, "text/html; charset=iso-8859-1", {}, "<html>gone</html>"});
    Crawl crawl(server.url("/"), 2);
    crawl.crawler.FMaxRetryCount = 1;
    crawl.crawler.FMaxSleepTime = 0;
    ASSERT_TRUE(crawl.driver.Run(60s));

    db::Connection con = db::Connection::open(crawl.crawler.FResultDataBaseFileName);
    db::Transaction tx(con, {db::Isolation::Snapshot, true});
    db::Query q(con, "SELECT URL, HTTPSTATUS, FAILURESTATUS, MIMETYPE, CHARSET, TITLE FROM URLTable");
    q.execute(tx);
    struct Stored
    {
        int status, failure;
        QString mime, charset, title;
    };
    std::map<QString, Stored> rows;
    while (q.next())
        rows[q.getString("URL")] = {q.getInt("HTTPSTATUS"), q.getInt("FAILURESTATUS"), q.getString("MIMETYPE"),
                                    q.getString("CHARSET"), q.getString("TITLE")};
    ASSERT_TRUE(rows.count(server.url("/")));
    EXPECT_EQ(rows[server.url("/")].charset, QStringLiteral("euc-kr"));
    EXPECT_EQ(rows[server.url("/")].title, QString::fromUtf8("\xED\x95\x9C\xEA\xB5\xAD"));
    EXPECT_EQ(rows[server.url("/utf8.html")].charset, QStringLiteral("UTF-8"));
    ASSERT_TRUE(rows.count(server.url("/nohead")));
    EXPECT_EQ(rows[server.url("/nohead")].status, 404);
    EXPECT_EQ(rows[server.url("/nohead")].mime, QStringLiteral("text/html"));
    for (const char *other : {"ftp://127.0.0.1/pub/file.txt", "news:comp.lang.c", "file:///usr/share/doc/index.html",
                              "chrome://settings/"}) {
        SCOPED_TRACE(other);
        // Stored as the page wrote it, or as the crawl normalised it.
        auto it = std::find_if(rows.begin(), rows.end(), [&](const auto &r) {
            return r.first.startsWith(QString::fromLatin1(other).left(5), Qt::CaseInsensitive);
        });
        ASSERT_NE(it, rows.end());
        EXPECT_EQ(it->second.failure, int(ufsNotChecked));
    }
    ASSERT_TRUE(rows.count(refused));
    EXPECT_EQ(rows[refused].status, int(tfRefused));
    // Nothing here failed the crawl; no request left 127.0.0.1 (the ftp link was never asked).
    EXPECT_EQ(crawl.crawler.FGlobalAnalysisData.Snapshot().FFAILEDURLS, 0);
}

TEST(CrawlSite, MissingPagesAreTriedAgainUpToTheRetryLimit)
{
    LoopbackServer server;
    server.route("/", html("<html><body><a href=\"/missing.html\">a</a><a href=\"/gone/\">b</a></body></html>"));
    Crawl crawl(server.url("/"), 2);
    crawl.crawler.FMaxRetryCount = 5;
    crawl.crawler.FMaxSleepTime = 0; // no pause between the attempts
    ASSERT_TRUE(crawl.driver.Run(60s));
    const Result r = readResult(crawl.crawler.FResultDataBaseFileName);
    // A page type is fetched with HEAD and GET, each failure counting: final after the
    // third attempt. A folder gets the HEAD only: final after the fifth.
    const Row &page = r.rows.at(server.url("/missing.html"));
    EXPECT_EQ(page.httpStatus, 404);
    EXPECT_EQ(page.retryCount, 6);
    EXPECT_EQ(page.status, 2);
    EXPECT_EQ(server.requestsFor("/missing.html").size(), 6u);
    const Row &folder = r.rows.at(server.url("/gone/"));
    EXPECT_EQ(folder.httpStatus, 404);
    EXPECT_EQ(folder.retryCount, 5);
    EXPECT_EQ(server.requestsFor("/gone/").size(), 5u);
    EXPECT_EQ(crawl.crawler.FGlobalAnalysisData.Snapshot().FHTTP4URLS, 2);
}

TEST(CrawlSite, StartRunsTheDomainWorkerFirst)
{
    LoopbackServer server;
    server.route("/robots.txt", ScriptedResponse{200, "text/plain", {}, "User-agent: *\nDisallow: /private/\n"});
    server.route("/", html("<html><body><a href=\"/a\">a</a><a href=\"/private/b\">b</a></body></html>"));
    server.route("/a", html("<html><title>A</title></html>"));
    Crawl crawl(server.url("/"), 2);
    crawl.WithDomainPhase();
    ASSERT_TRUE(crawl.driver.Run(60s));
    const Result r = readResult(crawl.crawler.FResultDataBaseFileName);
    EXPECT_EQ(r.rows.size(), 2u) << "robots.txt read by the domain worker keeps /private/ out";
    EXPECT_TRUE(server.requestsFor("/private/b").empty());
    db::Connection con = db::Connection::open(crawl.crawler.FResultDataBaseFileName);
    db::Transaction tx(con);
    db::Query q(con, "SELECT COUNT(*) FROM DomainTable");
    q.execute(tx);
    q.next();
    EXPECT_EQ(q.getInt64(0), 1);
}

// A robots.txt with a group for another crawler that shuts out everything and a
// "*" group that shuts out one folder; the start address typed without its "/".
TEST(CrawlSite, RobotsGroupsAndOneRowForTheHomePage)
{
    LoopbackServer server;
    server.route("/robots.txt", ScriptedResponse{200, "text/plain", {},
                                                 "User-agent: SomeBot\nDisallow: /\n\n"
                                                 "User-agent: *\nDisallow: /private/\n"});
    const QByteArray origin = server.origin().toUtf8();
    server.route("/", html("<html><body><a href=\"/a.html\">a</a> <a href=\"/private/p.html\">p</a> "
                           "<a href=\"" + origin + "\">home</a> <a href=\"b.html\">b</a></body></html>"));
    server.route("/a.html", html("<html><body><a href=\"/\">home</a> <a href=\"" + origin.toUpper() +
                                 "/\">home again</a> <a href=\"\n /c.html\t\">c</a></body></html>"));
    server.route("/b.html", html("<html><body><a href=\"private/q.html\">q</a> <a href=\".\\a.html\">a</a></body></html>"));
    server.route("/c.html", html("<html><title>C</title></html>"));
    server.route("/private/p.html", html("<html><title>P</title></html>"));
    server.route("/private/q.html", html("<html><title>Q</title></html>"));

    Crawl crawl(server.origin(), 2);
    ASSERT_TRUE(crawl.driver.Run(60s));
    const Result r = readResult(crawl.crawler.FResultDataBaseFileName);
    std::set<QString> got;
    for (const auto &[url, row] : r.rows) {
        got.insert(url);
        EXPECT_EQ(row.httpStatus, 200) << url.toStdString();
    }
    EXPECT_EQ(got, (std::set<QString>{server.url("/"), server.url("/a.html"), server.url("/b.html"),
                                      server.url("/c.html")}));
    EXPECT_TRUE(server.requestsFor("/private/p.html").empty());
    EXPECT_TRUE(server.requestsFor("/private/q.html").empty());
    EXPECT_EQ(server.requestsFor("/").size(), 2u) << "HEAD and GET of the one home row";
}

// A robots.txt far over the size cap is read up to the cap and obeyed.
TEST(CrawlSite, AHugeRobotsTxtIsObeyedUpToTheCap)
{
    LoopbackServer server;
    QByteArray robots = "User-agent: *\nDisallow: /private/\n";
    while (robots.size() < 5 * 512 * 1024)
        robots += "# " + QByteArray(98, 'x') + "\n";
    robots += "Disallow: /after-the-cap/\n";
    server.route("/robots.txt", ScriptedResponse{200, "text/plain", {}, robots});
    server.route("/", html("<html><body><a href=\"/private/p.html\">p</a> <a href=\"/after-the-cap/x.html\">x</a>"
                           "</body></html>"));
    server.route("/private/p.html", html("<html><title>P</title></html>"));
    server.route("/after-the-cap/x.html", html("<html><title>X</title></html>"));

    Crawl crawl(server.url("/"), 2);
    ASSERT_TRUE(crawl.driver.Run(60s));
    const Result r = readResult(crawl.crawler.FResultDataBaseFileName);
    EXPECT_EQ(r.rows.size(), 2u);
    EXPECT_TRUE(server.requestsFor("/private/p.html").empty());
    EXPECT_EQ(server.requestsFor("/after-the-cap/x.html").size(), 2u) << "a rule past the cap is not read";
}

// Links as browsers read them: the character references of an href are decoded
// before the address is resolved, and a host outside ASCII is keyed and asked for by
// its IDNA name.
TEST(CrawlSite, LinksAreReadAsBrowsersReadThem)
{
    LoopbackServer server;
    const QByteArray port = QByteArray::number(server.port());
    server.route("/", html("<html><body>"
                           "<a href=\"/p?a=1&#038;b=2\">WordPress</a> "
                           "<a href=\"/q?x=&#39;y&#39;\">apostrophes</a> "
                           "<a href=\"/r?c=&quot;d&quot;\">quotes</a> "
                           "<a href=\"/s?e=1&amp;f=2&#x26;g=3\">hex and named</a> "
                           "<a href=\"/caf&eacute;.html\">named letter</a> "
                           "<a href=\"/t?a=1&copy=2\">no semicolon: no reference</a> "
                           "<a href=\"http://m\xC3\xBCller.localhost:" + port + "/idn.html\">IDNA</a>"
                           "</body></html>"));
    for (const char *path : {"/p", "/q", "/r", "/s", "/caf%C3%A9.html", "/t", "/idn.html"})
        server.route(path, html("<html><title>T</title></html>"));
    Crawl crawl(server.url("/"), 2);
    ASSERT_TRUE(crawl.driver.Run(60s));
    const Result r = readResult(crawl.crawler.FResultDataBaseFileName);

    const struct
    {
        const char *path, *query;
    } asked[] = {{"/p", "a=1&b=2"}, {"/q", "x='y'"}, {"/r", "c=%22d%22"}, {"/s", "e=1&f=2&g=3"},
                 {"/caf%C3%A9.html", ""}, {"/t", "a=1&copy=2"}};
    for (const auto &a : asked) {
        SCOPED_TRACE(a.path);
        const auto got = server.requestsFor(a.path);
        ASSERT_FALSE(got.empty());
        for (const auto &req : got)
            EXPECT_EQ(req.query, QByteArray(a.query));
        const QString key = server.url(QString::fromLatin1(a.path) + (*a.query ? QStringLiteral("?") : QString()) +
                                       QString::fromLatin1(a.query));
        EXPECT_TRUE(r.rows.count(key)) << key.toStdString();
    }

    const QString idnKey = QStringLiteral("http://xn--mller-kva.localhost:%1/idn.html").arg(server.port());
    ASSERT_TRUE(r.rows.count(idnKey));
    EXPECT_EQ(r.rows.at(idnKey).location, 1);
    const auto idn = server.requestsFor("/idn.html");
    ASSERT_EQ(idn.size(), 1u) << "another host: the HEAD only";
    EXPECT_EQ(idn[0].header("Host"), "xn--mller-kva.localhost:" + port);
}

// A retry waits for its pause in the queue: the other pages of the host go ahead.
TEST(CrawlSite, ARetryDoesNotHoldUpThePagesAfterIt)
{
    LoopbackServer server;
    constexpr int chain = 8;
    server.route("/", html("<html><body><a href=\"/missing/\">gone</a> <a href=\"/c1.html\">1</a></body></html>"));
    for (int i = 1; i <= chain; ++i) {
        const QByteArray next = i < chain ? "<a href=\"/c" + QByteArray::number(i + 1) + ".html\">next</a>" : "";
        server.route(QStringLiteral("/c%1.html").arg(i).toUtf8(), html("<html><body>" + next + "</body></html>"));
    }
    server.route("/missing/", ScriptedResponse::text("gone", 404));
    Crawl crawl(server.url("/"), 2);
    crawl.crawler.FMaxRetryCount = 3;
    crawl.crawler.FSleepTimeIncrementor = 3000; // 3 s, then 6 s before the next attempts
    crawl.crawler.FMaxSleepTime = 10000;
    ASSERT_TRUE(crawl.driver.Run(60s));
    const Result r = readResult(crawl.crawler.FResultDataBaseFileName);
    EXPECT_EQ(r.rows.at(server.url("/missing/")).retryCount, 3);
    EXPECT_EQ(r.rows.at(server.url("/missing/")).httpStatus, 404);
    // The chain of pages, each found on the one before, is fetched while the missing
    // folder waits for its second attempt.
    int missingSeen = 0;
    int lastChainBeforeRetry = 0;
    for (const auto &req : server.requests()) {
        if (req.path == "/missing/")
            ++missingSeen;
        else if (req.path.startsWith("/c") && missingSeen < 2)
            lastChainBeforeRetry = std::max(lastChainBeforeRetry, req.path.mid(2).split('.').first().toInt());
    }
    EXPECT_EQ(missingSeen, 3);
    EXPECT_EQ(lastChainBeforeRetry, chain);
}

// A robots.txt that begins with a byte-order mark cut short, or a whole one followed
// by bytes that are not UTF-8, still gives its first group.
TEST(CrawlSite, RobotsTxtWithAByteOrderMarkKeepsItsFirstGroup)
{
    const QByteArray group = "User-agent: *\nDisallow: /private/\n";
    const QByteArray bodies[] = {"\xEF" + group, "\xEF\xBB" + group,
                                 "\xEF\xBB\xBF" + group + "Disallow: /caf\xE9/\n"};
    for (const QByteArray &robots : bodies) {
        SCOPED_TRACE(robots.left(3).toHex().toStdString());
        LoopbackServer server;
        server.route("/robots.txt", ScriptedResponse{200, "text/plain", {}, robots});
        server.route("/", html("<html><body><a href=\"/a.html\">a</a> <a href=\"/private/p.html\">p</a></body></html>"));
        server.route("/a.html", html("<html><title>A</title></html>"));
        server.route("/private/p.html", html("<html><title>P</title></html>"));
        Crawl crawl(server.url("/"), 2);
        ASSERT_TRUE(crawl.driver.Run(60s));
        EXPECT_EQ(server.requestsFor("/a.html").size(), 2u);
        EXPECT_TRUE(server.requestsFor("/private/p.html").empty());
    }
}

// A page whose transfer is cut short after 1,000 of its announced 50,000 bytes: its
// stored size is what came, not what the server announced.
TEST(CrawlSite, ATransferCutShortStoresTheBytesReceived)
{
    LoopbackServer server;
    server.route("/", html("<html><head><title>Start page</title></head><body><a href=\"/cut.html\">cut</a></body></html>"));
    ScriptedResponse cut = html("<html><head><title>Cut</title></head><body>" + QByteArray(50000, 'x') + "</body></html>");
    cut.cutAfter = 1000;
    server.route("/cut.html", cut);
    Crawl crawl(server.url("/"), 2);
    ASSERT_TRUE(crawl.driver.Run(60s));
    db::Connection con = db::Connection::open(crawl.crawler.FResultDataBaseFileName);
    db::Transaction tx(con);
    db::Query q(con, "SELECT COMPSIZE FROM URLTable WHERE URL = :U");
    q.setString("U", server.url("/cut.html"));
    q.execute(tx);
    ASSERT_TRUE(q.next());
    EXPECT_LE(q.getInt64(0), 1000);
}

// The disk fills up between two checks of the guard (the process may write no more
// than the result file holds): the failed write stops the crawl as the stop command
// does, with the system's reason, and no URL counts as analysed whose row was not
// stored.
TEST(CrawlSite, AFailedWriteStopsTheCrawlAndCountsNoRowItDidNotStore)
{
    LoopbackServer server;
    QByteArray home = "<html><head><title>Start page</title></head><body>";
    for (int i = 0; i < 400; ++i)
        home += "<a href=\"/p" + QByteArray::number(i) + "\">p</a>";
    server.route("/", html(home + "</body></html>"));
    for (int i = 0; i < 400; ++i)
        server.route("/p" + QByteArray::number(i),
                     html("<html><head><title>Page " + QByteArray::number(i) + "</title></head><body><h1>Head</h1>" +
                          QByteArray(4000, 'w') + "</body></html>"));
    Crawl crawl(server.url("/"), 2);
    TDomainCrawler &c = crawl.crawler;
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    bool limited = false;
    crawl.driver.OnMessage = [&](int) {
        if (limited || c.FProgressData.FAnalysed.load() < 30 || c.FResultDataBaseFileName.isEmpty())
            return;
        rlimit small = old;
        small.rlim_cur = rlim_t(QFileInfo(c.FResultDataBaseFileName).size());
        limited = setrlimit(RLIMIT_FSIZE, &small) == 0;
    };
    const bool ended = crawl.driver.Run(120s);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_TRUE(limited);
    ASSERT_TRUE(ended);
    EXPECT_EQ(c.FResourceShortage, TResourceShortage::Disk);
    EXPECT_LT(c.FProgressData.FAnalysed.load(), 401);

    db::Connection con = db::Connection::open(c.FResultDataBaseFileName);
    db::Transaction tx(con);
    db::Query q(con, "SELECT COUNT(*) FROM URLTable WHERE STATUS = 2");
    q.execute(tx);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.getInt64(0), c.FProgressData.FAnalysed.load());
}

// A worker's transaction stays open over jobs that find no new URL. A URL another
// worker finds and commits meanwhile is handed to it all the same: its row must be
// updated, not left as the placeholder the open transaction began without.
TEST(CrawlSite, AURLFoundWhileAnotherWorkersTransactionIsOpenIsStored)
{
    LoopbackServer server;
    // The leaf is done first and finds nothing: its worker's transaction stays open.
    // The hub answers later and finds the new pages, which both workers then take.
    server.route("/", html("<html><head><title>Start page</title></head><body><a href=\"/leaf\">leaf</a>"
                           "<a href=\"/hub\">hub</a></body></html>"));
    ScriptedResponse leaf = html("<html><head><title>Leaf</title></head><body>no links</body></html>");
    leaf.delay = 10ms;
    server.route("/leaf", leaf);
    QByteArray hub = "<html><head><title>Hub</title></head><body>";
    for (int i = 0; i < 24; ++i) {
        const QByteArray path = "/new" + QByteArray::number(i);
        hub += "<a href=\"" + path + "\">new</a>";
        server.route(path, html("<html><head><title>New " + QByteArray::number(i) + "</title></head><body></body></html>"));
    }
    ScriptedResponse hubPage = html(hub + "</body></html>");
    hubPage.delay = 50ms;
    server.route("/hub", hubPage);

    Crawl crawl(server.url("/"), 2);
    ASSERT_TRUE(crawl.driver.Run(60s));
    TDomainCrawler &c = crawl.crawler;
    EXPECT_EQ(c.FProgressData.FAnalysed.load(), 27);

    db::Connection con = db::Connection::open(c.FResultDataBaseFileName);
    db::Transaction tx(con);
    db::Query q(con, "SELECT URL, STATUS, HTTPSTATUS, TITLE FROM URLTable");
    q.execute(tx);
    int rows = 0;
    while (q.next()) {
        ++rows;
        EXPECT_EQ(q.getInt("STATUS"), 2) << q.getString("URL").toStdString();
        EXPECT_EQ(q.getInt("HTTPSTATUS"), 200) << q.getString("URL").toStdString();
        EXPECT_FALSE(q.getString("TITLE").isEmpty()) << q.getString("URL").toStdString();
    }
    EXPECT_EQ(rows, 27);
}

// While the crawl is paused, every URL it counts as analysed has its row committed:
// nothing waits uncommitted in a worker's transaction for the crawl to go on.
TEST(CrawlSite, APausedCrawlHasStoredEveryRowItCounts)
{
    LoopbackServer server;
    QByteArray home = "<html><head><title>Start page</title></head><body>";
    for (int i = 0; i < 60; ++i) {
        const QByteArray path = "/leaf" + QByteArray::number(i);
        home += "<a href=\"" + path + "\">leaf</a>";
        ScriptedResponse leaf = html("<html><head><title>Leaf " + QByteArray::number(i) +
                                     "</title></head><body>no links</body></html>");
        leaf.delay = 10ms;
        server.route(path, leaf);
    }
    server.route("/", html(home + "</body></html>"));
    Crawl crawl(server.url("/"), 4);
    TDomainCrawler &c = crawl.crawler;

    auto storedRows = [&] {
        db::Connection con = db::Connection::open(c.FResultDataBaseFileName);
        db::Transaction tx(con);
        db::Query q(con, "SELECT COUNT(*) FROM URLTable WHERE STATUS = 2");
        q.execute(tx);
        return q.next() ? q.getInt64(0) : -1;
    };
    bool paused = false, checked = false;
    qint64 counted = -1, stored = -2;
    QElapsedTimer since;
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!paused && c.FProgressData.FAnalysed.load() >= 10) {
            c.FPaused = true;
            paused = true;
            since.start();
        } else if (paused && !checked && since.elapsed() >= 1500) {
            counted = c.FProgressData.FAnalysed.load();
            stored = storedRows();
            checked = true;
            c.FPaused = false;
        }
    });
    watch.start();
    ASSERT_TRUE(crawl.driver.Run(60s));
    watch.stop();
    ASSERT_TRUE(checked);
    EXPECT_LT(counted, 61) << "paused before the end";
    EXPECT_EQ(stored, counted);
    EXPECT_EQ(c.FProgressData.FAnalysed.load(), 61);
}
