// The crawl engine's outside services against loopback stand-ins: DNS, WHOIS,
// the geo-IP service and the share-count endpoints.
#include "crawler/crawl_fixture.h"
#include "crawler/crawl_types.h"
#include "crawler/dns_lookup.h"
#include "crawler/host_resolver.h"
#include "crawler/ip_geo_info.h"
#include "crawler/service_settings.h"
#include "crawler/social_analysis.h"
#include "crawler/whois_client.h"
#include "crawler/service_standins.h"
#include "platform/db/database.h"
#include "support/loopback_server.h"

#include <QElapsedTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>

using namespace ovl;
using ovl::test::DnsRecord;
using ovl::test::DnsStandIn;
using ovl::test::Crawl;
using ovl::test::LoopbackServer;
using ovl::test::ScriptedResponse;
using ovl::test::WhoisStandIn;

// ---------------------------------------------------------------- DNS

TEST(DnsLookup, LastAnswerOfEachKindWins)
{
    DnsStandIn dns;
    dns.answer(1, {DnsRecord::A("192.0.2.1"), DnsRecord::A("192.0.2.2")});
    dns.answer(2, {DnsRecord::NS("ns1.example.org")});
    dns.answer(13, {DnsRecord::HINFO("INTEL-386", "UNIX")});
    dns.answer(14, {DnsRecord::MINFO("admin.example.org", "errors.example.org")});
    dns.answer(15, {DnsRecord::MX(10, "mail.example.org")});
    dns.answer(28, {DnsRecord::AAAA("2001:db8::1")});
    // ANY comes last: its NS answer replaces the one of the NS query.
    dns.answer(255, {DnsRecord::NS("ns2.example.org")});

    // The last argument bounds how long the lookup may wait. The time-out test below holds it to
    // that bound when the server never answers.
    const TDnsRecords r = LookupDnsRecords(QStringLiteral("example.org"), dns.server(), 5000);
    EXPECT_EQ(r.IPv4, "192.0.2.2");
    EXPECT_EQ(r.IPv6, "2001:db8::1");
    EXPECT_EQ(r.NameServer, "ns2.example.org");
    // One HINFO record fills two fields (CPU and OS), and one MINFO record fills two more (the
    // responsible and the error mailbox).
    EXPECT_EQ(r.CPU, "INTEL-386");
    EXPECT_EQ(r.OS, "UNIX");
    EXPECT_EQ(r.ResponsibleMail, "admin.example.org");
    EXPECT_EQ(r.ErrorMail, "errors.example.org");
    EXPECT_EQ(r.ExchangeServer, "mail.example.org");

    // The queries are sorted before the compare, so the order in which the lookup sends them is
    // left open. Because they are collected in a vector and not a set, a type asked twice would
    // still fail the compare.
    std::vector<int> types;
    for (const auto &[name, type] : dns.queries()) {
        EXPECT_EQ(name, "example.org");
        types.push_back(type);
    }
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<int>{1, 2, 13, 14, 15, 28, 255}));
}

TEST(DnsLookup, NoAnswersLeaveEverythingEmpty)
{
    DnsStandIn dns;
    // With no answers registered, the lookup returns empty fields instead of throwing. Throwing is
    // kept for a server that does not answer usefully at all.
    const TDnsRecords r = LookupDnsRecords(QStringLiteral("example.org"), dns.server(), 5000);
    EXPECT_TRUE(r.IPv4.isEmpty());
    EXPECT_TRUE(r.NameServer.isEmpty());
}

TEST(DnsLookup, SilentOrGarbledServerCostsAtMostTheTimeOut)
{
    // Silent never replies, and Garbage replies with bytes that do not parse. Both must end in
    // std::runtime_error, not in an empty result.
    for (DnsStandIn::Mode mode : {DnsStandIn::Mode::Silent, DnsStandIn::Mode::Garbage}) {
        DnsStandIn dns(mode);
        QElapsedTimer t;
        t.start();
        EXPECT_THROW(LookupDnsRecords(QStringLiteral("example.org"), dns.server(), 700), std::runtime_error);
        // If each of the seven queries waited its own 700 ms in turn, the call would take about
        // 4900 ms and break this 3000 ms bound. So the time-out has to cover the lookup as a
        // whole, or the queries must run side by side.
        EXPECT_LT(t.elapsed(), 3000);
    }
}

TEST(DnsLookup, BadServerListIsAFailure)
{
    // A server list that is not an address is reported by throwing, like an unreachable server,
    // not by returning empty fields.
    EXPECT_THROW(LookupDnsRecords(QStringLiteral("example.org"), QStringLiteral("not an address"), 500),
                 std::runtime_error);
}

// ---------------------------------------------------------------- names of outside hosts

namespace {

// Queries of a type for name, or, with prefix, for any name that begins with it (the
// machine's search domains may be tried before or after the name itself).
int queriesFor(const DnsStandIn &dns, const QByteArray &name, int type, bool prefix = false)
{
    // The condition converts to 0 or 1 and is summed. With prefix set, a name tried with a search
    // domain appended still counts toward the bare name.
    int n = 0;
    for (const auto &[asked, t] : dns.queries())
        n += (prefix ? asked.startsWith(name) : asked == name) && t == type;
    return n;
}

// Collects the URLs the resolver gives back.
struct Released
{
    // add runs from the resolver's release callback and waitFor runs on the test thread, so every
    // access to urls goes through this mutex.
    std::mutex lock;
    std::condition_variable cv;
    std::vector<QString> urls;
    void add(std::vector<TURLJob> jobs)
    {
        std::lock_guard g(lock);
        for (const TURLJob &j : jobs)
            urls.push_back(j.URL);
        // Waking all waiters after each batch makes waitFor recheck its count. The predicate form
        // also covers batches that arrived before the wait began.
        cv.notify_all();
    }
    bool waitFor(size_t n)
    {
        std::unique_lock g(lock);
        // Returns false after 20 seconds without n URLs, so the ASSERTs report a failure instead
        // of the test hanging.
        return cv.wait_for(g, std::chrono::seconds(20), [&] { return urls.size() >= n; });
    }
};

} // namespace

TEST(HostResolver, AddressesAndLocalNamesAreNotLookedUp)
{
    // Each host comes with whether LooksUp should send it to DNS. Dotted, short and hex IPv4
    // forms, IPv6 with or without brackets, localhost in any case, with a trailing dot or as a
    // parent domain, and the empty string are never looked up. The punycode name is looked up like
    // any other.
    const struct
    {
        const char *host;
        bool looksUp;
    } cases[] = {
        {"example.org", true}, {"xn--mller-kva.de", true}, {"127.0.0.1", false}, {"127.1", false},
        {"0x7f.0.0.1", false}, {"::1", false}, {"[::1]", false}, {"localhost", false},
        {"LocalHost.", false}, {"a.localhost", false}, {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(THostResolver::LooksUp(QString::fromLatin1(c.host)), c.looksUp) << c.host;
}

// Each name is asked once however many URLs wait for it; the URLs that waited come back
// when the answer is in, and later asks get the answer at once.
TEST(HostResolver, EachNameOnceAndWaitingURLsComeBackWithTheAnswer)
{
    // hold(true) keeps every answer back until hold(false), so each Ask below arrives while its
    // lookup is still open and must return Pending. notFound makes the gone.test lookup fail.
    DnsStandIn dns;
    dns.answer(1, {DnsRecord::A("192.0.2.7")});
    dns.notFound("gone.");
    dns.hold(true);
    Released released;
    // The callback gets back the jobs that waited for a name once that name's answer is in. Only
    // their URLs are recorded.
    THostResolver resolver(dns.server(), [&](std::vector<TURLJob> jobs) { released.add(std::move(jobs)); });

    // addresses and error are out-parameters, read below only after Ask reports Found or Failed.
    QByteArray addresses;
    QString error;
    // The two Prefetch calls and the three Asks for each name must start one lookup per name.
    // LookupCount below is 2, one for found.test and one for gone.test, with no second lookup for
    // either.
    resolver.Prefetch("found.test");
    resolver.Prefetch("found.test");
    for (int i = 0; i < 3; ++i) {
        TURLJob job;
        job.URL = QStringLiteral("http://found.test/%1").arg(i);
        // Passing a job with a Pending result means the resolver keeps that job and hands it back
        // through the callback later.
        EXPECT_EQ(resolver.Ask("found.test", &job, addresses, error), THostResolver::TState::Pending);
        job.URL = QStringLiteral("http://gone.test/%1").arg(i);
        EXPECT_EQ(resolver.Ask("gone.test", &job, addresses, error), THostResolver::TState::Pending);
    }
    // Releasing the hold lets both answers in. 3 found.test jobs plus 3 gone.test jobs make 6, so
    // jobs waiting on a failed name come back too.
    dns.hold(false);
    ASSERT_TRUE(released.waitFor(6));
    // A null job after the answer asks for the stored result only. It comes back at once and sends
    // no new query.
    EXPECT_EQ(resolver.Ask("found.test", nullptr, addresses, error), THostResolver::TState::Found);
    EXPECT_EQ(addresses, "192.0.2.7");
    EXPECT_EQ(resolver.Ask("gone.test", nullptr, addresses, error), THostResolver::TState::Failed);
    EXPECT_EQ(error, "Could not resolve host: gone.test");
    // found.test is counted by prefix because search-domain variants of it may also be asked.
    // gone.test is counted by its exact name.
    EXPECT_EQ(queriesFor(dns, "found.test", 1, true), 1);
    EXPECT_EQ(queriesFor(dns, "gone.test", 1), 1);
    EXPECT_EQ(resolver.LookupCount(), 2);
    // The lock is taken before reading urls because the callback side shares that vector.
    std::lock_guard g(released.lock);
    EXPECT_EQ(released.urls.size(), 6u) << "each waiting URL comes back once";
}

TEST(HostResolver, SilentServerFailsTheNameAndEndingReleasesWaitingURLs)
{
    DnsStandIn silent(DnsStandIn::Mode::Silent);
    {
        Released released;
        THostResolver resolver(silent.server(), [&](std::vector<TURLJob> jobs) { released.add(std::move(jobs)); });
        TURLJob job;
        job.URL = QStringLiteral("http://slow.test/");
        QByteArray addresses;
        QString error;
        EXPECT_EQ(resolver.Ask("slow.test", &job, addresses, error), THostResolver::TState::Pending);
        // The tries run out after a few seconds: the name has failed.
        ASSERT_TRUE(released.waitFor(1));
        // After the failure the name stays Failed, and a later Ask gets that answer at once.
        EXPECT_EQ(resolver.Ask("slow.test", nullptr, addresses, error), THostResolver::TState::Failed);
    }
    // released is declared before the resolver so that it outlives it. The resolver's destructor
    // hands the still-pending job to the callback, which writes into released.
    Released released;
    {
        THostResolver resolver(silent.server(), [&](std::vector<TURLJob> jobs) { released.add(std::move(jobs)); });
        TURLJob job;
        job.URL = QStringLiteral("http://slow.test/again");
        QByteArray addresses;
        QString error;
        // The block ends while the silent lookup is still running, long before its tries would run
        // out. Only the destructor can release this job.
        EXPECT_EQ(resolver.Ask("slow.test", &job, addresses, error), THostResolver::TState::Pending);
    }
    std::lock_guard g(released.lock);
    EXPECT_EQ(released.urls, std::vector<QString>{QStringLiteral("http://slow.test/again")})
        << "a crawl that ends loses no URL that waited for a name";
}

// While the names of outside hosts are still being looked up, the site's own pages are
// fetched: no worker waits for a name. Then every URL of a host whose name does not
// exist ends with that reason, and a host whose name was found is asked at its address.
TEST(CrawlOutsideNames, OwnPagesGoOnWhileNamesAreLookedUpAndEachNameIsAskedOnce)
{
    DnsStandIn dns;
    dns.answer(1, {DnsRecord::A("127.0.0.1")});
    dns.notFound("gone.");
    dns.hold(true);

    LoopbackServer server;
    // The found URL carries the loopback server's port, so a request sent to the resolved address
    // lands on the /x.html route of this server.
    const QString found = QStringLiteral("http://found.test:%1/x.html").arg(server.port());
    // The home page links 6 own pages, 5 gone.test pages and 1 found.test page. Together with the
    // home page itself, that makes the 13 rows counted below.
    QByteArray home = "<html><body>";
    for (int i = 0; i < 6; ++i)
        home += "<a href=\"/p" + QByteArray::number(i) + ".html\">p</a>";
    for (int i = 0; i < 5; ++i)
        home += "<a href=\"http://gone.test/" + QByteArray::number(i) + "\">g</a>";
    home += "<a href=\"" + found.toUtf8() + "\">f</a></body></html>";
    server.route("/", ScriptedResponse{200, "text/html", {}, home});
    for (int i = 0; i < 6; ++i)
        server.route("/p" + QByteArray::number(i) + ".html",
                     ScriptedResponse{200, "text/html", {}, "<html><title>page</title></html>"});
    server.route("/x.html", ScriptedResponse{200, "text/html", {}, "<html><title>x</title></html>"});

    Crawl crawl(server.url("/"), 2);
    crawl.crawler.FServiceSettings.HostNameServers = dns.server();
    bool ownPagesDoneWhileHeld = false;
    // OnPass releases the DNS hold only once every own page p0 to p5 has a GET logged. If a worker
    // blocked on a name, the pages would never all be fetched, the hold would stay, and Run would
    // hit its 60-second limit.
    crawl.driver.OnPass = [&] {
        if (ownPagesDoneWhileHeld)
            return;
        for (int i = 0; i < 6; ++i) {
            const auto asked = server.requestsFor("/p" + QByteArray::number(i) + ".html");
            // Only a GET counts as fetched; any other method logged for the path is ignored.
            if (std::none_of(asked.begin(), asked.end(), [](const auto &r) { return r.method == "GET"; }))
                return;
        }
        ownPagesDoneWhileHeld = true;
        dns.hold(false);
    };
    ASSERT_TRUE(crawl.driver.Run(std::chrono::seconds(60)));
    EXPECT_TRUE(ownPagesDoneWhileHeld);

    std::map<QString, std::pair<int, int>> rows; // URL: status, retry count
    {
        db::Connection con = db::Connection::open(crawl.crawler.FResultDataBaseFileName);
        // A snapshot transaction reads one consistent view of the finished crawl's URL rows.
        db::Transaction tx(con, {db::Isolation::Snapshot, true});
        db::Query q(con, "SELECT URL, HTTPSTATUS, RETRYCOUNT, STATUS FROM URLTable");
        q.execute(tx);
        while (q.next()) {
            // Every row, the gone.test ones included, must carry the same STATUS value.
            EXPECT_EQ(q.getInt("STATUS"), 2) << q.getString("URL").toStdString();
            rows[q.getString("URL")] = {q.getInt("HTTPSTATUS"), q.getInt("RETRYCOUNT")};
        }
    }
    EXPECT_EQ(rows.size(), 13u);
    for (int i = 0; i < 5; ++i) {
        const QString url = QStringLiteral("http://gone.test/%1").arg(i);
        ASSERT_TRUE(rows.count(url)) << url.toStdString();
        // A name that does not exist is stored as tfNotResolved with a retry count of 0, so such a
        // URL is not retried.
        EXPECT_EQ(rows[url], std::make_pair(int(tfNotResolved), 0)) << url.toStdString();
    }
    ASSERT_TRUE(rows.count(found));
    EXPECT_EQ(rows[found].first, 200) << "asked at the address the resolver found";
    EXPECT_FALSE(server.requestsFor("/x.html").empty());
    EXPECT_EQ(queriesFor(dns, "gone.test", 1), 1);
    EXPECT_EQ(queriesFor(dns, "found.test", 1, true), 1);
    // No query names an address, so the crawl's own loopback host never went to DNS.
    for (const auto &[name, type] : dns.queries())
        EXPECT_FALSE(name.startsWith("127.")) << "an address is never looked up";
}

// ---------------------------------------------------------------- WHOIS

TEST(Whois, SendsTheQueryLineAndReadsTheWholeReply)
{
    // The 20000 filler bytes push the last line far past any single read. The byte-for-byte
    // compare therefore shows the reply is read to its end.
    QByteArray reply = "Domain Name: EXAMPLE.COM\r\n";
    reply += QByteArray(20000, 'x') + "\r\nCreation Date: 1997-09-15T04:00:00Z\r\n";
    WhoisStandIn server(reply);
    const QString text = WhoisQuery(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("example.com"), 5000);
    EXPECT_EQ(text.toUtf8(), reply);
    ASSERT_EQ(server.queries().size(), 1u);
    EXPECT_EQ(server.queries()[0], "example.com");
}

TEST(Whois, AQueryCannotCarryASecondLine)
{
    WhoisStandIn server("ok\n");
    // CR and LF are dropped from the query, so "a.com\r\nsecond" is sent as the single line
    // "a.comsecond" and cannot become a second protocol line.
    WhoisQuery(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("a.com\r\nsecond"), 5000);
    ASSERT_EQ(server.queries().size(), 1u);
    EXPECT_EQ(server.queries()[0], "a.comsecond");
}

TEST(Whois, HangingServerCostsAtMostTheTimeOut)
{
    // Hang mode accepts the connection and never replies. The 600 ms time-out must end the call
    // well inside the 2500 ms bound.
    WhoisStandIn server("", WhoisStandIn::Mode::Hang);
    QElapsedTimer t;
    t.start();
    EXPECT_THROW(WhoisQuery(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("a.com"), 600),
                 std::runtime_error);
    EXPECT_LT(t.elapsed(), 2500);
}

TEST(Whois, RefusedConnectionIsAFailure)
{
    int port = 0;
    {
        WhoisStandIn gone("");
        port = gone.port();
    }
    EXPECT_THROW(WhoisQuery(QStringLiteral("127.0.0.1"), port, QStringLiteral("a.com"), 2000), std::runtime_error);
}

TEST(Whois, RegistryChosenByDotDeAnywhereInTheAddress)
{
    // ".de" anywhere in the URL chooses the .de server, in any case ("shop.Delta.com") and even in
    // the path ("/a.derp"). That server's query gets the "-T dn " prefix before the host, while
    // the other server gets the bare host.
    TServiceSettings s;
    s.DenicWhoisServer = QStringLiteral("denic");
    s.InternicWhoisServer = QStringLiteral("internic");
    struct Case { const char *url; const char *host; const char *server; const char *query; };
    const Case cases[] = {
        {"https://www.example.de/", "www.example.de", "denic", "-T dn www.example.de"},
        {"http://shop.Delta.com/", "shop.Delta.com", "denic", "-T dn shop.Delta.com"},
        {"http://example.com/a.derp", "example.com", "denic", "-T dn example.com"},
        {"http://example.com/", "example.com", "internic", "example.com"},
    };
    for (const Case &c : cases) {
        const TWhoisTarget t = ChooseWhoisTarget(QString::fromLatin1(c.url), QString::fromLatin1(c.host), s);
        EXPECT_EQ(t.Server, c.server) << c.url;
        EXPECT_EQ(t.Query, c.query) << c.url;
    }
}

TEST(Whois, CreationDate)
{
    struct Case { const char *reply; QDate date; };
    const Case cases[] = {
        {"Domain: x\r\nCreation Date: 1997-09-15T04:00:00Z\r\n", QDate(1997, 9, 15)},
        {"creation date: 2001-02-03t10:00\n", QDate(2001, 2, 3)},
        {"Domain: x\nChanged: 2020\n", QDate()},                       // no line
        {"Creation Date: 1997-09-15T04:00:00Z", QDate()},                // no line feed after it
        {"Creation Date: 1997-09-15\nStatus: connect\n", QDate()},       // runs on to another T
        {"Creation Date: 1997-09-15\nno more\n", QDate()},               // no T at all
    };
    for (const Case &c : cases) {
        // An optional comes back, and it holds no value whenever the reply gives no usable date.
        const auto d = WhoisCreationDate(QString::fromLatin1(c.reply));
        if (c.date.isValid()) {
            ASSERT_TRUE(d.has_value()) << c.reply;
            EXPECT_EQ(*d, c.date) << c.reply;
        } else {
            EXPECT_FALSE(d.has_value()) << c.reply;
        }
    }
}

// ---------------------------------------------------------------- geo-IP

namespace {

// A complete city reply. The city name holds non-ASCII UTF-8 bytes, so the compare below checks
// that the body is decoded as UTF-8.
const QByteArray CityReply =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Response>\n<statusCode>OK</statusCode>\n"
    "<statusMessage></statusMessage>\n<ipAddress>192.0.2.2</ipAddress>\n<countryCode>DE</countryCode>\n"
    "<countryName>Germany</countryName>\n<regionName>Bayern</regionName>\n<cityName>M\xc3\xbcnchen</cityName>\n"
    "<zipCode>80331</zipCode>\n<latitude>48.1374</latitude>\n<longitude>11.5755</longitude>\n"
    "<timeZone>+01:00</timeZone>\n</Response>";

// Every service address points at the one loopback server, and its CA file is what makes HTTPS to
// it succeed. The 1500 ms time-outs keep the failure tests short.
TServiceSettings servicesFor(const LoopbackServer &server)
{
    TServiceSettings s;
    s.GeoIpServiceURL = server.origin();
    s.PinterestCountURL = server.origin();
    s.LinkedInCountURL = server.origin();
    s.GooglePlusCountURL = server.origin();
    s.CaFile = server.caFile();
    s.GeoIpTimeOut = 1500;
    s.ShareCountTimeOut = 1500;
    return s;
}

} // namespace

TEST(GeoIp, CityLookupFillsEveryFieldOverHttps)
{
    LoopbackServer server(LoopbackServer::Scheme::Https);
    ScriptedResponse r = ScriptedResponse::text(CityReply);
    r.contentType = "text/xml";
    server.route("/v3/ip-city/", r);
    TGeoInfo g;
    GetIPCityInfo(QStringLiteral("0123abcd"), QStringLiteral("192.0.2.2"), g, servicesFor(server));
    EXPECT_EQ(g.IP, "192.0.2.2");
    EXPECT_EQ(g.Status, "");
    EXPECT_EQ(g.CountryCode, "DE");
    EXPECT_EQ(g.CountryName, "Germany");
    // The reply's regionName is what fills RegionCode.
    EXPECT_EQ(g.RegionCode, "Bayern");
    EXPECT_EQ(g.City, QString::fromUtf8("M\xc3\xbcnchen"));
    EXPECT_EQ(g.ZipPostalCode, "80331");
    EXPECT_EQ(g.Latitude, "48.1374");
    EXPECT_EQ(g.Longitude, "11.5755");
    EXPECT_EQ(g.TimezoneOffset, "+01:00");

    // A single request is expected, and its query carries the key, the time-zone flag, the format
    // and the address.
    ASSERT_EQ(server.requestCount(), 1);
    const QUrlQuery q(QString::fromLatin1(server.requests()[0].query));
    EXPECT_EQ(q.queryItemValue("key"), "0123abcd");
    EXPECT_EQ(q.queryItemValue("timezone"), "true");
    EXPECT_EQ(q.queryItemValue("format"), "xml");
    EXPECT_EQ(q.queryItemValue("ip"), "192.0.2.2");
}

TEST(GeoIp, MissingElementLeavesOnlyItsFieldEmpty)
{
    TGeoInfo g;
    QString body = QString::fromUtf8(CityReply);
    body.remove(QStringLiteral("<zipCode>80331</zipCode>"));
    // ReadGeoCityReply parses a body without any network. Removing one element empties only its
    // own field.
    ReadGeoCityReply(body, g);
    EXPECT_TRUE(g.ZipPostalCode.isEmpty());
    EXPECT_EQ(g.CountryName, "Germany");
}

TEST(GeoIp, KeyCannotAddParametersAndEmptyKeyIsStillSent)
{
    // With key first, a smuggled ip item would be the first "ip" value found. Getting the real
    // address back shows the "&" stayed inside the key's value. The flag chooses ip-city when true
    // and ip-country when false.
    const QString url = GeoIpRequestURL(QStringLiteral("https://geo.test/"), true, QStringLiteral("k&ip=1.1.1.1"),
                                        QStringLiteral("192.0.2.2"));
    const QUrlQuery q(QUrl(url).query());
    EXPECT_EQ(q.queryItemValue("ip"), "192.0.2.2");
    EXPECT_EQ(QUrl(url).path(), "/v3/ip-city/");
    // A base without a trailing slash still gets one, and an empty key is sent as "key=".
    EXPECT_TRUE(GeoIpRequestURL(QStringLiteral("https://geo.test"), false, QString(), QStringLiteral("1.2.3.4"))
                    .startsWith(QLatin1String("https://geo.test/v3/ip-country/?key=&timezone=true")));
}

TEST(GeoIp, FailuresLeaveTheRecordEmptyWithinTheTimeOut)
{
    LoopbackServer server(LoopbackServer::Scheme::Https);
    ScriptedResponse slow = ScriptedResponse::text(CityReply);
    // A 5000 ms delay against the 1500 ms GeoIpTimeOut; the call must end before the 4000 ms
    // bound.
    slow.delay = std::chrono::milliseconds(5000);
    server.route("/v3/ip-city/", slow);
    TServiceSettings s = servicesFor(server);

    TGeoInfo g;
    QElapsedTimer t;
    t.start();
    GetIPCityInfo(QStringLiteral("k"), QStringLiteral("192.0.2.2"), g, s);
    EXPECT_LT(t.elapsed(), 4000);
    // A failure leaves the record empty and does not throw.
    EXPECT_TRUE(g.IP.isEmpty());

    // A 500 status is a failure too, and the record it leaves stays empty.
    server.route("/v3/ip-city/", ScriptedResponse::text(CityReply, 500));
    GetIPCityInfo(QStringLiteral("k"), QStringLiteral("192.0.2.2"), g, s);
    EXPECT_TRUE(g.CountryName.isEmpty());

    // An untrusted certificate is a failure too.
    s.CaFile.clear();
    server.route("/v3/ip-city/", ScriptedResponse::text(CityReply));
    GetIPCityInfo(QStringLiteral("k"), QStringLiteral("192.0.2.2"), g, s);
    EXPECT_TRUE(g.CountryName.isEmpty());
}

TEST(GeoIp, CountryLookupShowsTheReplyAndStoresNothing)
{
    LoopbackServer server(LoopbackServer::Scheme::Https);
    // The country lookup passes the raw body to the callback and leaves the record untouched.
    server.route("/v3/ip-country/", ScriptedResponse::text("<countryCode>DE</countryCode>"));
    TGeoInfo g;
    QString shown;
    GetIPCountryInfo(QStringLiteral("k"), QStringLiteral("192.0.2.2"), g, servicesFor(server),
                     [&](const QString &text) { shown = text; });
    EXPECT_EQ(shown, "<countryCode>DE</countryCode>");
    EXPECT_TRUE(g.CountryCode.isEmpty());
}

// ---------------------------------------------------------------- share counts

TEST(ShareCounts, ReadsTheThreeNetworksInOrder)
{
    LoopbackServer server(LoopbackServer::Scheme::Https);
    // Three reply shapes: a count wrapped in a function call, a JSON object, and an HTML div found
    // by its id. Each must become a plain number.
    server.route("/v1/urls/count.json", ScriptedResponse::text("receivecount({\"url\":\"x\",\"count\":12})"));
    server.route("/countserv/count/share", ScriptedResponse::text("{\"count\":7,\"fCnt\":\"7\"}"));
    server.route("/_/+1/fastbutton",
                 ScriptedResponse::text("<div id=\"aggregateCount\" class=\"Oy\">31</div>"));
    int p = -1, l = -1, g = -1;
    const QString page = QStringLiteral("https://www.example.com/a?b=1&c=2");
    GetSocialShareCounts(page, p, l, g, TShareCountOptions{QStringLiteral("UA"), false, {}, 0, {}, {}},
                         servicesFor(server));
    EXPECT_EQ(p, 12);
    EXPECT_EQ(l, 7);
    EXPECT_EQ(g, 31);
    const auto requests = server.requests();
    // The requests are made in the order of the three out-parameters.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].path, "/v1/urls/count.json");
    EXPECT_EQ(requests[1].path, "/countserv/count/share");
    EXPECT_EQ(requests[2].path, "/_/+1/fastbutton");
    // The page address arrives whole, its own "&" included.
    EXPECT_EQ(QUrlQuery(QString::fromLatin1(requests[0].query)).queryItemValue("url", QUrl::FullyDecoded), page);
    EXPECT_EQ(QUrlQuery(QString::fromLatin1(requests[1].query)).queryItemValue("format"), "json");
    EXPECT_EQ(requests[0].header("User-Agent"), "UA");
    // The requests go out as HTTP/1.0 with the User-Agent from the options.
    EXPECT_EQ(requests[0].version, "HTTP/1.0");
}

TEST(ShareCounts, ABadCountIsZeroAndAFailureEndsTheRoutine)
{
    LoopbackServer server(LoopbackServer::Scheme::Https);
    // "many" does not parse and gives 0. The third reply has a number but not the marker around
    // it, so it also gives 0.
    server.route("/v1/urls/count.json", ScriptedResponse::text("receivecount({\"count\":many})"));
    server.route("/countserv/count/share", ScriptedResponse::text("{\"count\":7,\"x\":1}"));
    server.route("/_/+1/fastbutton", ScriptedResponse::text("no marker <div>5</div>"));
    int p = -1, l = -1, g = -1;
    GetSocialShareCounts(QStringLiteral("http://a.test/"), p, l, g, {}, servicesFor(server));
    EXPECT_EQ(p, 0);
    EXPECT_EQ(l, 7);
    EXPECT_EQ(g, 0);

    server.route("/v1/urls/count.json", ScriptedResponse::text("{\"count\":3}"));
    // A 404 on the second route ends the routine: its count becomes 0, the third count is reset to
    // 0 without being asked, and the first keeps its 3.
    server.route("/countserv/count/share", ScriptedResponse::text("gone", 404));
    server.clearLog();
    GetSocialShareCounts(QStringLiteral("http://a.test/"), p, l, g, {}, servicesFor(server));
    EXPECT_EQ(p, 3);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(server.requestCount(), 2); // Google+ was not asked

    // With an empty page address the counters are left untouched, so each stays at 9.
    p = l = g = 9;
    GetSocialShareCounts(QString(), p, l, g, {}, servicesFor(server));
    EXPECT_EQ(p + l + g, 27);
}
