// The domain worker against loopback stand-ins: a site reached through a proxy
// stand-in (so that it can carry real host names), a DNS responder, a WHOIS server
// and the geo-IP service. The DomainTable row is compared with golden values.
#include "crawler/domain_crawler.h"
#include "crawler/domain_worker.h"
#include "crawler/service_standins.h"
#include "platform/db/database.h"
#include "result_db_fixture.h"
#include "support/loopback_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

using namespace ovl;
using test::DnsRecord;
using test::DnsStandIn;
using test::LoopbackServer;
using test::ScriptedResponse;
using test::WhoisStandIn;

namespace {

// Mixes CRLF and LF line ends and has an inline "# staff only" comment, a repeated Disallow line,
// a second group for another agent, and two Sitemap lines, the second differing from the usual
// sitemap name only in letter case; the first test checks the outcome of each.
const QByteArray RobotsTxt = "User-agent: *\r\nDisallow: /private/ # staff only\r\nAllow: /private/open$\r\n"
                             "Disallow: /private/\r\n"
                             "User-agent: other\nDisallow: /other/\n"
                             "Sitemap: http://www.example.com/news-sitemap.xml\n"
                             "Sitemap: http://www.example.com/SITEMAP.xml\n";
// The body holds UTF-8 encoded non-ASCII letters, so comparing URLSOURCE with
// QString::fromUtf8(Page) checks that the source is stored decoded as UTF-8.
const QByteArray Page = "<html><head><title>Start</title></head><body>Gr\xc3\xbc\xc3\x9f" "e</body></html>";
// The explicit length keeps the embedded zero bytes, which the plain C-string constructor would
// stop at.
const QByteArray Icon("\x00\x00\x01\x00icon-bytes", 14);
const QByteArray Touch("\x89PNG\r\n\x1a\ntouch", 13);
const QByteArray GeoReply = "<Response><statusMessage></statusMessage><ipAddress>192.0.2.20</ipAddress>"
                            "<countryCode>DE</countryCode><countryName>Germany</countryName>"
                            "<regionName>Berlin</regionName><cityName>Berlin</cityName><zipCode>10115</zipCode>"
                            "<latitude>52.52</latitude><longitude>13.40</longitude><timeZone>+01:00</timeZone>"
                            "</Response>";

// The site behind the proxy stand-in: absolute request targets to responses.
struct Site
{
    LoopbackServer proxy;
    std::map<QByteArray, ScriptedResponse> pages;
    Site()
    {
        // Every request reaches this fallback and is matched on the exact target bytes, so a URL
        // differing in case, port or query string gets the 404.
        proxy.fallback([this](const test::LoggedRequest &r) {
            auto it = pages.find(r.target);
            return it == pages.end() ? ScriptedResponse::text("not found", 404) : it->second;
        });
    }
    // Assigning replaces any response registered earlier for the same URL.
    void page(const QByteArray &url, ScriptedResponse r) { pages[url] = std::move(r); }
};

struct Services
{
    DnsStandIn dns;
    // The Creation Date here is what the golden DOMAINCREATION comes from: 1995-08-14T04:00:00Z is
    // expected back as 1995-08-14 00:00, so only the date part survives.
    WhoisStandIn whois{"Domain Name: EXAMPLE.COM\r\nCreation Date: 1995-08-14T04:00:00Z\r\n"};
    LoopbackServer geo{LoopbackServer::Scheme::Https};
    Services()
    {
        // Two A records; the golden row holds the second one, 192.0.2.20.
        dns.answer(1, {DnsRecord::A("192.0.2.10"), DnsRecord::A("192.0.2.20")});
        dns.answer(28, {DnsRecord::AAAA("2001:db8::20")});
        dns.answer(2, {DnsRecord::NS("ns.example.com")});
        dns.answer(15, {DnsRecord::MX(10, "mx.example.com")});
        dns.answer(13, {DnsRecord::HINFO("X86", "LINUX")});
        dns.answer(14, {DnsRecord::MINFO("hostmaster.example.com", "errors.example.com")});
        // Only this path answers; any other geo request would get no GEOINFO values.
        geo.route("/v3/ip-city/", ScriptedResponse::text(GeoReply));
    }
    TServiceSettings settings() const
    {
        TServiceSettings s;
        s.DnsServers = dns.server();
        s.DnsTimeOut = 2000;
        s.InternicWhoisServer = QStringLiteral("127.0.0.1");
        s.DenicWhoisServer = QStringLiteral("127.0.0.1");
        s.WhoisPort = whois.port();
        s.WhoisTimeOut = 2000;
        s.GeoIpServiceURL = geo.origin();
        s.GeoIpTimeOut = 2000;
        s.CaFile = geo.caFile();
        return s;
    }
};

// Starts from default crawl settings and then sets the fields the domain worker reads directly, so
// the tests depend on no settings file.
void prepare(TDomainCrawler &c, const QString &db, const QString &start, const LoopbackServer &proxy)
{
    c.Reset(true, TCrawlSettings{});
    c.FAnalyseURL = start;
    // A fixed start time lets ANALYSISDATE be compared exactly.
    c.FStartTime = QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9));
    c.FResultDataBaseFileName = db;
    c.FUserAgent = QStringLiteral("TestAgent/1.0");
    c.FReadTimeOut = 2000;
    c.FConnectionTimeOut = 2000;
    c.FUseProxyServer = true;
    c.FProxyServer = QStringLiteral("127.0.0.1");
    c.FProxyServerPort = proxy.port();
    // A known key, so the hanging-services test can check that it never appears in the log.
    c.FGeoIpInfoApiKey = QStringLiteral("feedface");
    c.FGeoIpInfoAnalysationDepth = 1;
}

// Reads every column of DomainTable into a name-to-value map; the map is empty when there is no
// row, and a second row fails the test.
std::map<QString, QVariant> domainRow(const QString &db)
{
    db::Connection con = db::Connection::open(db);
    db::Transaction tx(con);
    db::Query q(con, QStringLiteral("SELECT * FROM DomainTable"));
    q.execute(tx);
    std::map<QString, QVariant> row;
    if (q.next())
        for (int i = 0; i < q.fieldCount(); ++i)
            row[q.fieldName(i)] = q.value(i);
    EXPECT_FALSE(q.next()) << "one row only";
    return row;
}

// The first column of each result row, as strings, in the order the query returns them.
QStringList column(const QString &db, const QString &sql)
{
    db::Connection con = db::Connection::open(db);
    db::Transaction tx(con);
    db::Query q(con, sql);
    q.execute(tx);
    QStringList out;
    while (q.next())
        out << q.getString(0);
    return out;
}

} // namespace

TEST(DomainWorker, TheDomainRowOfASiteMatchesItsGoldenValues)
{
    QTemporaryDir dir;
    const QString db = test::makeResultDatabase(dir);
    Site site;
    ScriptedResponse start = ScriptedResponse::text(Page);
    site.page("http://www.example.com/", start);
    // The bare host serves the same page as the www host, which is the case where DUPLICATECONTENT
    // is expected to be 1.
    site.page("http://example.com/", start);
    site.page("http://www.example.com/robots.txt", ScriptedResponse{200, "text/plain", {}, RobotsTxt});
    site.page("http://www.example.com/humans.txt", ScriptedResponse{200, "text/plain", {}, "We are people."});
    site.page("http://www.example.com/news-sitemap.xml", ScriptedResponse{200, "text/xml", {}, "<urlset>news</urlset>"});
    // An empty sitemap body shows up in SITEMAPCONTENTLIST as a single space after the separator.
    site.page("http://www.example.com/SITEMAP.xml", ScriptedResponse{200, "text/xml", {}, ""});
    site.page("http://www.example.com/favicon.ico", ScriptedResponse{200, "image/x-icon", {}, Icon});
    site.page("http://www.example.com/apple_touch_icon.png", ScriptedResponse{200, "image/png", {}, Touch});
    Services services;

    TDomainCrawler c;
    prepare(c, db, QStringLiteral("http://www.example.com/"), site.proxy);
    RunDomainWorker(c, services.settings());

    const auto row = domainRow(db);
    ASSERT_FALSE(row.empty());
    EXPECT_EQ(row.at("DOMAINURL").toString(), "http://www.example.com/");
    EXPECT_EQ(row.at("ANALYSISDATE").toDateTime(), c.FStartTime);
    EXPECT_EQ(row.at("URLSOURCE").toString(), QString::fromUtf8(Page));
    EXPECT_EQ(row.at("HTTPSTATUS").toInt(), 200);
    EXPECT_EQ(row.at("DUPLICATECONTENT").toInt(), 1);
    EXPECT_EQ(row.at("PROTOCOL").toString(), "http");
    EXPECT_EQ(row.at("HOST").toString(), "www.example.com");
    // URLNAME drops the www prefix; WWWURLNAME keeps it; neither has a trailing slash.
    EXPECT_EQ(row.at("URLNAME").toString(), "http://example.com");
    EXPECT_EQ(row.at("WWWURLNAME").toString(), "http://www.example.com");
    EXPECT_EQ(row.at("ROBOTSTXT").toString(), QString::fromUtf8(RobotsTxt));
    EXPECT_EQ(row.at("HUMANSTXT").toString(), "We are people.");
    // sitemap.xml is named in robots.txt (in other letter case): listed once, not asked again.
    EXPECT_EQ(row.at("SITEMAPLIST").toString(),
              "http://www.example.com/news-sitemap.xml#|SMS|#http://www.example.com/SITEMAP.xml");
    EXPECT_EQ(row.at("SITEMAPCONTENTLIST").toString(), "<urlset>news</urlset>#|SMS|# ");
    EXPECT_EQ(row.at("DOMAINIPV4").toString(), "192.0.2.20");
    EXPECT_EQ(row.at("DOMAINIPV6").toString(), "2001:db8::20");
    EXPECT_EQ(row.at("NAMESERVER").toString(), "ns.example.com");
    EXPECT_EQ(row.at("CPU").toString(), "X86");
    EXPECT_EQ(row.at("OS").toString(), "LINUX");
    EXPECT_EQ(row.at("RESPONSIBLEMAIL").toString(), "hostmaster.example.com");
    EXPECT_EQ(row.at("ERRORMAIL").toString(), "errors.example.com");
    EXPECT_EQ(row.at("EXCHANGESERVER").toString(), "mx.example.com");
    EXPECT_EQ(row.at("GEOINFOIP").toString(), "192.0.2.20");
    EXPECT_EQ(row.at("GEOINFOCOUNTRYCODE").toString(), "DE");
    EXPECT_EQ(row.at("GEOINFOCITY").toString(), "Berlin");
    EXPECT_EQ(row.at("GEOINFOZIPPOSTALCODE").toString(), "10115");
    EXPECT_EQ(row.at("GEOINFOLATITUDE").toString(), "52.52");
    EXPECT_EQ(row.at("GEOINFOTIMEZONEOFFSET").toString(), "+01:00");
    EXPECT_TRUE(row.at("REVERSEDNSLOOKUP").toString().startsWith(QLatin1String("Domain Name: EXAMPLE.COM")));
    // 04:00 UTC in the WHOIS reply comes back as midnight, so only the date is kept.
    EXPECT_EQ(row.at("DOMAINCREATION").toDateTime(), QDateTime(QDate(1995, 8, 14), QTime(0, 0)));
    EXPECT_EQ(row.at("FAVICONFILE").toString(), "http://www.example.com/favicon.ico");
    EXPECT_EQ(row.at("FAVICON").toByteArray(), Icon);
    EXPECT_EQ(row.at("MOBILEICONFILE").toString(), "http://www.example.com/apple_touch_icon.png");
    EXPECT_EQ(row.at("MOBILEICON").toByteArray(), Touch);

    // The robots entries of the group that applies to this crawl (not the other
    // crawler's): a row for every entry, each pattern once in the lists, "$" kept.
    EXPECT_EQ(c.FRobotsExcludeList->Items(), QStringList{"http://www.example.com/private/"});
    EXPECT_EQ(c.FRobotsIncludeList->Items(), QStringList{"http://www.example.com/private/open$"});
    // Two rows because the applying group lists /private/ twice, while the exclude list above
    // holds the pattern once.
    EXPECT_EQ(column(db, QStringLiteral("SELECT ORIGROBOTSENTRY FROM RobotsExcludeListTable")),
              (QStringList{"/private/", "/private/"}));
    EXPECT_EQ(column(db, QStringLiteral("SELECT PREPAREDINCLUDELISTITEM FROM RobotsIncludeListTable")),
              QStringList{"http://www.example.com/private/open$"});

    // Requests: the registry got the host, DNS the host, the site the prepared headers.
    EXPECT_EQ(services.whois.queries(), std::vector<QByteArray>{"www.example.com"});
    // The first DNS query is for the host itself; later queries are not checked.
    EXPECT_EQ(services.dns.queries().at(0).first, "www.example.com");
    const auto requests = site.proxy.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].header("User-Agent"), "TestAgent/1.0");
    EXPECT_EQ(requests[0].header("Accept"), "*/*");
    EXPECT_EQ(requests[0].header("Cache-Control"), "no-cache");
    // The worker's requests use HTTP/1.0.
    EXPECT_EQ(requests[0].version, "HTTP/1.0");
    int sitemapRequests = 0;
    for (const auto &r : requests) {
        EXPECT_EQ(r.method, "GET");
        // Lowercasing counts either spelling, so a count of exactly one shows that the name taken
        // from robots.txt was fetched and the usual name was not asked for separately.
        sitemapRequests += r.target.toLower() == "http://www.example.com/sitemap.xml" ? 1 : 0;
    }
    EXPECT_EQ(sitemapRequests, 1);
    // After the run, the active-thread counter is back to zero and the worker's thread pointer is
    // cleared.
    EXPECT_EQ(c.FProgressData.FActiveThreads.load(), 0);
    EXPECT_EQ(c.FDomainWorkerThread, nullptr);
}

TEST(DomainWorker, RedirectToWwwIsNoDuplicateAndAFailedStartPageLeavesMinusOne)
{
    QTemporaryDir dir;
    Services services;
    {
        const QString db = test::makeResultDatabase(dir, QStringLiteral("a.db"));
        Site site;
        // The bare host redirects to www instead of serving the same page, which the test expects
        // to leave DUPLICATECONTENT at 0.
        site.page("http://example.com/", ScriptedResponse::redirect(301, "http://www.example.com/"));
        site.page("http://www.example.com/", ScriptedResponse::text(Page));
        TDomainCrawler c;
        prepare(c, db, QStringLiteral("http://www.example.com/"), site.proxy);
        RunDomainWorker(c, services.settings());
        const auto row = domainRow(db);
        EXPECT_EQ(row.at("DUPLICATECONTENT").toInt(), 0);
        EXPECT_EQ(row.at("HTTPSTATUS").toInt(), 200);
        // Only the start pages exist, so robots.txt, sitemaps and the icon all get the 404 and
        // their columns stay empty.
        EXPECT_EQ(row.at("ROBOTSTXT").toString(), "");
        EXPECT_EQ(row.at("SITEMAPLIST").toString(), "");
        EXPECT_EQ(row.at("FAVICONFILE").toString(), "");
        EXPECT_EQ(c.FRobotsExcludeList->Count(), 0);
    }
    {
        const QString db = test::makeResultDatabase(dir, QStringLiteral("b.db"));
        Site site;
        site.page("http://www.example.com/", ScriptedResponse::text("broken", 500));
        TDomainCrawler c;
        prepare(c, db, QStringLiteral("http://www.example.com/"), site.proxy);
        RunDomainWorker(c, services.settings());
        const auto row = domainRow(db);
        // A 500 start page stores -1 as the status and no source, but the DNS and other later
        // steps still fill their columns.
        EXPECT_EQ(row.at("HTTPSTATUS").toInt(), -1);
        EXPECT_EQ(row.at("URLSOURCE").toString(), "");
        EXPECT_EQ(row.at("DUPLICATECONTENT").toInt(), 0);
        EXPECT_EQ(row.at("DOMAINIPV4").toString(), "192.0.2.20"); // later steps still ran
    }
}

TEST(DomainWorker, HangingServicesCostTheirTimeOutsAndLeaveTheRestOfTheRow)
{
    QTemporaryDir dir;
    const QString db = test::makeResultDatabase(dir);
    Site site;
    site.page("http://www.example.de/", ScriptedResponse::text(Page));
    site.page("http://www.example.de/humans.txt", ScriptedResponse::text("humans"));
    // A silent DNS server and a WHOIS server that never answers, each limited to 700 ms, so the
    // run must end on time-outs; the 6000 ms bound below allows for both plus the HTTP work.
    DnsStandIn silentDns(DnsStandIn::Mode::Silent);
    WhoisStandIn hangingWhois("", WhoisStandIn::Mode::Hang);
    TServiceSettings s;
    s.DnsServers = silentDns.server();
    s.DnsTimeOut = 700;
    s.DenicWhoisServer = QStringLiteral("127.0.0.1");
    s.WhoisPort = hangingWhois.port();
    s.WhoisTimeOut = 700;

    TDomainCrawler c;
    prepare(c, db, QStringLiteral("http://www.example.de/"), site.proxy);
    c.FLOGMode = 1;
    // Opens a log with HTTP switches on so the time-out entries can be checked afterwards.
    c.FLogSwitches.FUseLOGHTTP = c.FLogSwitches.FUseLOGHTTPGet = true;
    c.FLOGFile.Configure(c.FLOGMode, c.FLogSwitches);
    c.FLOGFile.Open(dir.filePath(QStringLiteral("crawl.log")));

    QElapsedTimer t;
    t.start();
    RunDomainWorker(c, s);
    EXPECT_LT(t.elapsed(), 6000);
    c.FLOGFile.Close();

    const auto row = domainRow(db);
    EXPECT_EQ(row.at("HTTPSTATUS").toInt(), 200);
    EXPECT_EQ(row.at("HUMANSTXT").toString(), "humans");
    // With no DNS answer there is no address, and without an address the geo-IP step is skipped.
    EXPECT_EQ(row.at("DOMAINIPV4").toString(), "");
    EXPECT_EQ(row.at("GEOINFOIP").toString(), ""); // no address: no geo-IP lookup
    EXPECT_EQ(row.at("REVERSEDNSLOOKUP").toString(), "");
    EXPECT_EQ(row.at("DOMAINCREATION").toDateTime(), ZeroDateTime());
    // ".DE" asks the DENIC server with its own query form.
    EXPECT_EQ(hangingWhois.queries(), std::vector<QByteArray>{"-T dn www.example.de"});

    QFile log(dir.filePath(QStringLiteral("crawl.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.contains(QLatin1String("CoreEngine Error 100310 - [DOMAINWORKER] - ")));
    EXPECT_TRUE(text.contains(QLatin1String("CoreEngine Error 100320 - [DOMAINWORKER] - ")));
    // This site has no robots.txt and the proxy returns 404 for it, which must not produce that
    // entry.
    EXPECT_FALSE(text.contains(QLatin1String("100270"))) << "a missing robots.txt is not logged";
    EXPECT_FALSE(text.contains(QLatin1String("feedface"))) << "the API key never reaches the log";
}

TEST(DomainWorker, AMissingDatabaseEndsTheRunAndTheCrawlGoesOn)
{
    QTemporaryDir dir;
    Site site;
    TDomainCrawler c;
    // The database file is never created; the worker must give up within 3 s, without sending any
    // HTTP request, and still bring the active-thread count back to zero.
    prepare(c, dir.filePath(QStringLiteral("absent.db")), QStringLiteral("http://www.example.com/"), site.proxy);
    QElapsedTimer t;
    t.start();
    RunDomainWorker(c, TServiceSettings{});
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_EQ(site.proxy.requestCount(), 0);
    EXPECT_EQ(c.FProgressData.FActiveThreads.load(), 0);
}

TEST(DomainWorker, ASiteOnThisMachineIsNotLookedUpOutside)
{
    // Loopback given as an IPv4 literal, as a name and as an IPv6 literal; for none of them may
    // DNS or WHOIS be asked, though the row is still written.
    for (const char *start : {"http://127.0.0.1/", "http://localhost/", "http://[::1]/"}) {
        QTemporaryDir dir;
        const QString db = test::makeResultDatabase(dir);
        Site site;
        site.page(start, ScriptedResponse::text(Page));
        Services services;
        TDomainCrawler c;
        prepare(c, db, QString::fromLatin1(start), site.proxy);
        RunDomainWorker(c, services.settings());
        EXPECT_TRUE(services.dns.queries().empty()) << start;
        EXPECT_TRUE(services.whois.queries().empty()) << start;
        EXPECT_EQ(domainRow(db).count(QStringLiteral("DOMAINIPV4")), 1u) << "the row is still written";
    }
}
