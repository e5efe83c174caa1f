// What a real crawl of a site on 127.0.0.1 writes to its log with every log switch
// on, and the connection and redirect lists it stores with each URL; the
// domain-only analysis with its messages and its stop.
#include "crawler/crawl_driver.h"
#include "crawler/domain_crawler.h"
#include "platform/db/database.h"
#include "support/loopback_server.h"
#include "support/temp_home.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

using namespace ovl;
using namespace std::chrono_literals;
using test::LoopbackServer;
using test::ScriptedResponse;

namespace {

ScriptedResponse html(const QByteArray &body, int status = 200)
{
    ScriptedResponse r = ScriptedResponse::text(body, status);
    r.contentType = "text/html; charset=UTF-8";
    return r;
}

TLogSwitches everySwitch()
{
    TLogSwitches s;
    for (bool *b : {&s.FUseLOGDatabase, &s.FUseLOGHTTP, &s.FUseLOGURLEncoding, &s.FUseLOGConnection,
                    &s.FUseLOGConnectionDestroy, &s.FUseLOGConnectionPrepare, &s.FUseLOGDatabaseSelect,
                    &s.FUseLOGDatabaseUpdate, &s.FUseLOGDatabaseInsert, &s.FUSeLOGDatabasePrepare,
                    &s.FUseLOGHTTPErrors, &s.FUseLOGHTTPGet, &s.FUseLOGHTTPHead, &s.FUseLOGURLValidation,
                    &s.FUseLOGURLPreparation, &s.FUseLGOURLEncoding})
        *b = true;
    return s;
}

// The controller set up as the start command does, with every outside service of
// the domain worker pointing at a closed loopback port.
void setUp(TDomainCrawler &c, const QString &folder, const QString &startURL, int workers,
           const LoopbackServer *proxy = nullptr)
{
    TCrawlSettings s;
    if (proxy) {
        s.FUseProxySettings = true;
        s.FProxyServer = "127.0.0.1";
        s.FProxyServerPort = proxy->port();
    }
    s.FNumberOfThreads = workers;
    s.FHTTPConnectionRedirections = 5;
    s.FHTTPConnectionReadTimeOut = 10000;
    s.FHTTPConnectionTimeOut = 5000;
    s.FHTTPConnectionRetries = 1;
    s.FThreadCreationDelay = 0;
    s.FCurrentUserAgent = "Ovelmark test";
    s.FMaxURLLevel = 10;
    s.SaveExtImageInfoInDB = s.SaveExtATagInfoInDB = s.SaveExtLinkTagInfoInDB = true;
    s.SaveExtMETATagInfoInDB = s.SaveExtHTagInfoInDB = true;
    s.ResultDBFolder = folder;
    s.LOGFolder = folder;
    s.FLOGMode = 1;
    s.LogSwitches = everySwitch();
    c.Reset(true, s);
    c.TakeStartSettings(s);
    c.FAnalyserMode = amOvelmark;
    c.FAnalyseURL = startURL;
    c.FDatabasePauseMs = 10;
    TServiceSettings &svc = c.FServiceSettings;
    svc.DnsServers = "127.0.0.1:9";
    svc.DnsTimeOut = 300;
    svc.DenicWhoisServer = svc.InternicWhoisServer = "127.0.0.1";
    svc.WhoisPort = 9;
    svc.WhoisTimeOut = 300;
    svc.GeoIpServiceURL = svc.PinterestCountURL = svc.LinkedInCountURL = svc.GooglePlusCountURL = "http://127.0.0.1:9";
    svc.GeoIpTimeOut = svc.ShareCountTimeOut = 300;
}

// The entries of a log file; each must be one line.
QStringList logEntries(const QString &path)
{
    const QByteArray bytes = test::readFile(path);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QString text = QString::fromUtf8(bytes.mid(3));
    EXPECT_FALSE(text.contains(u'\n')) << "an entry split over several lines";
    QStringList lines = text.split(u'\r', Qt::SkipEmptyParts);
    for (QString &l : lines) // the text after the stamp
        l = l.mid(l.indexOf(QStringLiteral(" - ")) + 3);
    return lines;
}

QStringList matching(const QStringList &entries, const QString &start)
{
    QStringList out;
    for (const QString &e : entries)
        if (e.startsWith(start))
            out << e;
    return out;
}

// The number in the first brackets of an entry.
qint64 bracketId(const QString &entry)
{
    static const QRegularExpression re(QStringLiteral("\\[(\\d+)\\]"));
    const QRegularExpressionMatch m = re.match(entry);
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

// Makes statements on three tables fail with a message of several lines, so that
// the crawl meets real database errors in a URL worker, the domain worker and the
// controller.
void refuseSomeRows(const QString &file)
{
    db::Connection con = db::Connection::open(file);
    con.executeDdl("CREATE EXCEPTION OVL_REFUSED 'refused by the test'");
    con.executeDdl("CREATE TRIGGER OVL_REFUSE_META FOR MetaTagDetailTable BEFORE INSERT AS BEGIN "
                   "IF (NEW.METANAME = 'refuse') THEN EXCEPTION OVL_REFUSED; END");
    con.executeDdl("CREATE TRIGGER OVL_REFUSE_DOMAIN FOR DomainTable BEFORE UPDATE AS BEGIN "
                   "EXCEPTION OVL_REFUSED; END");
    con.executeDdl("CREATE TRIGGER OVL_REFUSE_STATS FOR StatisticsTable BEFORE INSERT AS BEGIN "
                   "EXCEPTION OVL_REFUSED; END");
    con.close();
}

struct TraceRow
{
    QString connection, redirects;
};

TraceRow traceOf(const QString &file, const QString &url)
{
    db::Connection con = db::Connection::open(file);
    db::Transaction tx(con, {db::Isolation::Snapshot, true});
    db::Query q(con, "SELECT CONNECTIONLIST, REDIRECTLIST FROM URLTable WHERE URL = :URL");
    q.setString("URL", url);
    q.execute(tx);
    TraceRow r;
    if (q.next()) {
        r.connection = q.getString("CONNECTIONLIST");
        r.redirects = q.getString("REDIRECTLIST");
    } else {
        ADD_FAILURE() << "no row for " << url.toStdString();
    }
    return r;
}

} // namespace

TEST(CrawlTrace, ACrawlWithEveryLogSwitchWritesEachFamilyAndStoresTheTrace)
{
    LoopbackServer server;
    QByteArray home = "<html><head><title>Home</title><meta name=\"refuse\" content=\"x\"></head><body>"
                      "<a href=\"/page.html\">p</a><a href=\"/redirect\">r</a>"
                      "<a href=\"/bad-redirect.html\">b</a><a href=\"/secret.html\">s</a>"
                      "<a href=\"/error.html\">e</a><a href=\"ftp://127.0.0.1/file.txt\">f</a></body></html>";
    // The start page waits until the test's triggers are in place, so that the
    // domain worker's update of its row comes after them.
    std::atomic<bool> refused{false};
    server.route("/", [&](const test::LoggedRequest &) {
        for (int i = 0; i < 1000 && !refused.load(); ++i)
            std::this_thread::sleep_for(10ms);
        return html(home);
    });
    server.route("/page.html", html("<html><title>Page</title><body>" + QByteArray(20000, 'x') + "</body></html>"));
    server.route("/redirect", ScriptedResponse::redirect(302, "/redirect2"));
    server.route("/redirect2", ScriptedResponse::redirect(301, "/page.html"));
    server.route("/bad-redirect.html", ScriptedResponse::redirect(302, "/gone.html"));
    ScriptedResponse secret = ScriptedResponse::text("who are you?", 401);
    secret.headers = {{"WWW-Authenticate", "Basic realm=\"test\""}};
    server.route("/secret.html", secret);
    server.route("/error.html", ScriptedResponse::text("broken", 500));

    QTemporaryDir folder;
    TDomainCrawler c;
    setUp(c, folder.path(), server.url("/"), 2);
    TCrawlDriver driver(c);
    driver.OnMessage = [&](int) {
        if (!refused.load() && c.FConnectionDefinition.Registered) {
            refuseSomeRows(c.FResultDataBaseFileName);
            refused = true;
        }
    };
    ASSERT_TRUE(driver.Run(60s));
    ASSERT_TRUE(refused);

    const QStringList log = logEntries(c.FLogFileName);
    auto has = [&](const QString &start) {
        const QStringList m = matching(log, start);
        EXPECT_FALSE(m.isEmpty()) << "no entry beginning " << start.toStdString();
        return m;
    };
    const QString errorURL = server.url("/error.html"), secretURL = server.url("/secret.html");

    // HTTP: the failed HEAD and GET of the broken page, each with the worker's thread id.
    auto entryFor = [&](const QString &start, const QString &end) {
        for (const QString &e : matching(log, start))
            if (e.endsWith(end))
                return e;
        ADD_FAILURE() << "no entry " << start.toStdString() << " ... " << end.toStdString();
        return QString();
    };
    const QString head = entryFor("CoreEngine Error 100050 - HEAD [", "] - HTTP/1.1 500 | " + errorURL);
    entryFor("CoreEngine Error 100070 - GET [", "] - HTTP/1.1 500 | " + errorURL);
    // The bracket holds the system's thread id, not the worker's place in the pool.
    EXPECT_GT(bracketId(head), 2);

    // The server asked for credentials: none are given, the entries name the URL.
    EXPECT_TRUE(log.contains("CoreEngine Error - SelectAuthorizationHandler - " + secretURL));
    EXPECT_TRUE(log.contains("CoreEngine Error - AuthorizationHandler - " + secretURL));

    // URL preparation: the trace lines of every link made absolute.
    const QStringList prepared = has("PrepareURLForAnalysis Exit       - [");
    EXPECT_TRUE(std::any_of(prepared.begin(), prepared.end(), [&](const QString &e) {
        return e.endsWith("] - ResultURL  : " + server.url("/page.html"));
    }));

    // A link the crawl keeps but does not fetch.
    EXPECT_TRUE(log.contains("CoreEngine Error - VALIDURL = FALSE - FTP://127.0.0.1/FILE.TXT"));

    // A URL worker's refused META row: the step's entry under the log mode alone, and
    // the data-access handler's entry, both with the same thread id.
    const QStringList meta = has("CoreEngine Error 100420 (UrlworkerExecute - Insert MetaTagDetailTable) - [");
    ASSERT_FALSE(meta.isEmpty());
    EXPECT_TRUE(meta[0].contains("OVL_REFUSED")) << meta[0].toStdString();
    EXPECT_TRUE(meta[0].contains("refused by the test")) << "the message's later lines stay in the entry";
    const qint64 worker = bracketId(meta[0]);
    bool handlerSeen = false;
    for (const QString &e : matching(log, "CoreEngine Error 100120 - ["))
        if (bracketId(e) == worker && e.endsWith(" | Query"))
            handlerSeen = true;
    EXPECT_TRUE(handlerSeen) << "the URL worker's query error handler";

    // The domain worker's refused update, and its handler's entry.
    has("CoreEngine Error 100360 - [DOMAINWORKER] - ");
    has("CoreEngine Error 100120 - [DOMAINWORKER] - ");
    // The controller's refused statistics row at the end, and its handler's entry.
    has("CoreEngine Error 100250 - [DOMAINCRAWLER] - ");
    const QStringList controller = has("CoreEngine Error 100120 - [DOMAINCRAWLER] - ");
    ASSERT_FALSE(controller.isEmpty());
    EXPECT_TRUE(controller[0].endsWith(" | Sender - Query | Initiator - Query")) << controller[0].toStdString();

    // The trace of a page behind two redirects: the client's lines, each response's
    // header, the reading, and the hops of both the HEAD and the GET.
    const QString file = c.FResultDataBaseFileName;
    const TraceRow redirected = traceOf(file, server.url("/redirect"));
    for (const char *line : {" - Header available#|CES|#", " - HTTP/1.1 302 Found#|CES|#",
                             " - HTTP/1.1 301 Moved Permanently#|CES|#", " - HTTP/1.1 200 OK#|CES|#",
                             " - Start reading - maximum: ", " - Read to position: ", " - Reading completed"})
        EXPECT_TRUE(redirected.connection.contains(QLatin1String(line))) << line;
    // Reading ends before the library reports the connection kept for the next request.
    const QStringList lines = redirected.connection.split(QStringLiteral("\r\n"));
    qsizetype lastRead = -1, completed = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(QLatin1String(" - Read to position: ")))
            lastRead = i;
        if (lines[i].endsWith(QLatin1String(" - Reading completed")))
            completed = i;
    }
    EXPECT_EQ(completed, lastRead + 1);
    const QString r2 = server.url("/redirect2"), page = server.url("/page.html");
    EXPECT_EQ(redirected.redirects, r2 + "#|TCS|#HEAD#|TCS|#1#|TS|#\r\n" + page + "#|TCS|#HEAD#|TCS|#2#|TS|#\r\n" + r2 +
                                        "#|TCS|#GET#|TCS|#1#|TS|#\r\n" + page + "#|TCS|#GET#|TCS|#2#|TS|#\r\n");
    // A request that failed after its redirect still records the hop.
    const QString gone = server.url("/gone.html");
    EXPECT_EQ(traceOf(file, server.url("/bad-redirect.html")).redirects,
              gone + "#|TCS|#HEAD#|TCS|#1#|TS|#\r\n" + gone + "#|TCS|#GET#|TCS|#1#|TS|#\r\n");
    // A page without redirects has none.
    EXPECT_TRUE(traceOf(file, page).redirects.isEmpty());
}

TEST(CrawlTrace, AProxyThatAsksForCredentialsIsLoggedWithTheURL)
{
    // A proxy that wants credentials the crawl does not have.
    LoopbackServer proxy;
    proxy.fallback([](const test::LoggedRequest &) {
        ScriptedResponse r = ScriptedResponse::text("credentials first", 407);
        r.headers = {{"Proxy-Authenticate", "Basic realm=\"proxy\""}};
        return r;
    });
    const QString start = QStringLiteral("http://127.0.0.1:9/");
    QTemporaryDir folder;
    TDomainCrawler c;
    setUp(c, folder.path(), start, 1, &proxy);
    c.FDomainAnalysisInCrawl = false;
    TCrawlDriver driver(c);
    ASSERT_TRUE(driver.Run(60s));
    const QStringList log = logEntries(c.FLogFileName);
    EXPECT_TRUE(log.contains("CoreEngine Error - SelectProxyAuthorizationHandler - " + start));
    EXPECT_TRUE(log.contains("CoreEngine Error - ProxyAuthorizationHandler - " + start));
    EXPECT_FALSE(log.contains("CoreEngine Error - AuthorizationHandler - " + start)) << "the server never asked";
    EXPECT_GE(proxy.requestCount(), 1);
}

namespace {

// Receives the controller's messages in place of the main window.
class MessageLog : public QObject
{
public:
    std::vector<int> messages;
    std::function<void(int)> onMessage;
    HWND handle() const { return m_handle.handle(); }

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != WindowMessageEvent::eventType())
            return QObject::event(e);
        const int m = static_cast<WindowMessageEvent *>(e)->message;
        messages.push_back(m);
        if (onMessage)
            onMessage(m);
        return true;
    }

private:
    WindowHandle m_handle{this};
};

int count(const std::vector<int> &v, int m)
{
    return int(std::count(v.begin(), v.end(), m));
}

} // namespace

TEST(CrawlTrace, DomainAnalysisFillsTheDomainRowAndPostsItsMessages)
{
    LoopbackServer server;
    server.route("/", html("<html><title>Home</title><body>Hello</body></html>"));
    server.route("/robots.txt", ScriptedResponse{200, "text/plain", {}, "User-agent: *\nDisallow: /private/\n"});
    QTemporaryDir folder;
    TDomainCrawler c;
    setUp(c, folder.path(), server.url("/"), 2);
    c.FLogSwitches = TLogSwitches{}; // a domain-only analysis opens its log on the mode alone
    MessageLog window;
    c.FFormHandle = window.handle();

    c.StartDomainAnalysis();
    QCoreApplication::processEvents();
    EXPECT_EQ(c.FStatus.load(), 0);
    EXPECT_TRUE(c.FOnlyDomainAnalysis);
    EXPECT_FALSE(c.FUpdateDomainView.load());
    EXPECT_EQ(c.FDomainWorkerThread, nullptr);
    EXPECT_FALSE(c.FLOGFile.IsOpen());
    EXPECT_TRUE(QFile::exists(c.FLogFileName));
    ASSERT_EQ(count(window.messages, WM_DOMAINANALYSISSTART), 1);
    ASSERT_EQ(count(window.messages, WM_DOMAINANALYSISSTOP), 1);
    EXPECT_EQ(count(window.messages, WM_ANALYSISSTART), 0);
    EXPECT_EQ(count(window.messages, WM_ANALYSISSTOP), 0);
    const auto at = [&](int m) { return std::find(window.messages.begin(), window.messages.end(), m); };
    EXPECT_LT(at(WM_DOMAINANALYSISSTART), at(WM_ADDITEM));
    EXPECT_EQ(window.messages.back(), WM_DOMAINANALYSISSTOP);
    EXPECT_TRUE(server.requestsFor("/page.html").empty());

    db::Connection con = db::Connection::open(c.FResultDataBaseFileName);
    db::Transaction tx(con, {db::Isolation::Snapshot, true});
    db::Query d(con, "SELECT DOMAINURL, HTTPSTATUS, ROBOTSTXT, URLSOURCE FROM DomainTable");
    d.execute(tx);
    ASSERT_TRUE(d.next());
    EXPECT_EQ(d.getString("DOMAINURL"), server.url("/"));
    EXPECT_EQ(d.getInt("HTTPSTATUS"), 200);
    EXPECT_TRUE(d.getString("ROBOTSTXT").contains("Disallow: /private/"));
    EXPECT_TRUE(d.getString("URLSOURCE").contains("Hello"));
    // The start URL's row, the settings and the end results are written as for a crawl.
    for (const char *t : {"URLTable", "SettingsTable", "StatisticsTable", "Identifier", "RobotsExcludeListTable"}) {
        db::Query n(con, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t)));
        n.execute(tx);
        n.next();
        EXPECT_EQ(n.getInt64(0), 1) << t;
    }
}

TEST(CrawlTrace, StopDomainAnalysisEndsItWhileARequestHangs)
{
    LoopbackServer server;
    ScriptedResponse hanging = html("<html>late</html>");
    hanging.delay = 30s;
    server.route("/", hanging);
    QTemporaryDir folder;
    TDomainCrawler c;
    setUp(c, folder.path(), server.url("/"), 2);
    c.FReadTimeOut = 120000; // only the stop can end the request
    MessageLog window;
    c.FFormHandle = window.handle();
    // The stop command runs while the analysis waits for the domain worker.
    window.onMessage = [&](int m) {
        if (m == WM_DOMAINANALYSISSTART)
            QTimer::singleShot(300ms, [&] { c.StopDomainAnalysis(); });
    };
    c.StartDomainAnalysis();
    QCoreApplication::processEvents();
    EXPECT_EQ(c.FStatus.load(), 0);
    EXPECT_EQ(c.FDomainWorkerThread, nullptr);
    EXPECT_EQ(count(window.messages, WM_DOMAINANALYSISSTOP), 1);
    c.StopDomainAnalysis(); // nothing runs: no effect
    EXPECT_EQ(c.FStatus.load(), 0);

    db::Connection con = db::Connection::open(c.FResultDataBaseFileName);
    db::Transaction tx(con, {db::Isolation::Snapshot, true});
    db::Query d(con, "SELECT HTTPSTATUS, ROBOTSTXT FROM DomainTable");
    d.execute(tx);
    ASSERT_TRUE(d.next());
    EXPECT_EQ(d.getInt("HTTPSTATUS"), -1) << "the start page never came";
    db::Query n(con, "SELECT COUNT(*) FROM StatisticsTable");
    n.execute(tx);
    n.next();
    EXPECT_EQ(n.getInt64(0), 1) << "the end results are written after a stop too";
}
