// A crawl of a site made of what real sites and hostile servers send: pages in legacy
// encodings, markup in titles and headings, dates, sizes and redirects as servers
// write them, links to hosts that cannot be reached, and answers that break off.
// Every stored value of those URLs is checked in the result database.
#include "crawl_fixture.h"
#include "crawler/crawl_types.h"
#include "crawler/domain_worker.h"
#include "platform/messages/window_messages.h"
#include "platform/db/database.h"
#include "support/loopback_server.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QStringEncoder>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <limits>
#include <map>
#include <set>
#include <thread>

using namespace ovl;
using namespace std::chrono_literals;
using test::Crawl;
using test::LoopbackServer;
using test::ScriptedResponse;

namespace {

// A server on 127.0.0.1 that writes its answers byte by byte as the test wants them,
// including answers no well-behaved server library would send.
class RawServer
{
public:
    // path -> the whole answer to a GET; a HEAD gets the answer's header block only.
    std::map<QByteArray, QByteArray> answers;
    // Paths whose GET answer is cut off after this many bytes by a connection reset.
    std::map<QByteArray, int> resetAfter;
    // Paths whose GET body comes one byte every 100 ms.
    std::set<QByteArray> dripped;

    RawServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        // sin_port stays zero from the value-initialisation, so bind lets the kernel choose a free
        // port.
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(m_fd, 16);
        // getsockname reads back the port that the kernel chose, and url() builds every address
        // from it.
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
    }
    // Setting m_stop first, then shutting down the listening socket, makes the blocked accept in
    // serve() fail so its loop ends. Any drip loop also sees m_stop and stops sending. Only then
    // can the joins return.
    ~RawServer()
    {
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        ::close(m_fd);
        if (m_thread.joinable())
            m_thread.join();
    }
    // The accept loop runs on its own thread, so the crawl under test can connect while the test
    // thread waits in Run().
    void start()
    {
        m_thread = std::thread([this] { serve(); });
    }
    // Under "localhost" the server is another site for the crawl; under 127.0.0.1 the
    // crawl's own (the host decides, not the port).
    QString url(const char *path, const char *host = "localhost") const
    {
        return QStringLiteral("http://%1:%2%3").arg(QLatin1String(host)).arg(m_port).arg(QLatin1String(path));
    }

private:
    // Each accepted connection gets its own thread, which answers one request and closes. A slow
    // or dripped answer therefore never holds up the others.
    void serve()
    {
        std::vector<std::thread> connections;
        while (!m_stop) {
            const int conn = ::accept(m_fd, nullptr, nullptr);
            // accept fails here after the destructor's shutdown, which is the normal way out of
            // the loop.
            if (conn < 0)
                break;
            connections.emplace_back([this, conn] { answer(conn); });
        }
        for (std::thread &t : connections)
            t.join();
    }

    // Reads only up to the end of the request's header block, takes the method and target from the
    // request line, and writes the scripted bytes unchanged.
    void answer(int conn)
    {
        QByteArray request;
        char buffer[4096];
        // If the client closes before sending a blank line, recv returns 0 and the partial request
        // is parsed as it is.
        while (!request.contains("\r\n\r\n")) {
            const auto n = ::recv(conn, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            request.append(buffer, n);
        }
        // "GET /a HTTP/1.1" splits into three parts. The target is matched verbatim, so "/a?x=1"
        // would not find the answer stored under "/a".
        const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
        const bool head = !line.isEmpty() && line[0] == "HEAD";
        const QByteArray path = line.size() > 1 ? line[1] : QByteArray();
        // An unknown path, or a request line with no target, gets a 404 with an empty body.
        QByteArray answer = answers.count(path) ? answers[path]
                                                : QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        // This is the index just past the blank line. For the built-in 404 it equals the whole
        // answer's length, so a HEAD sends everything.
        const qsizetype headerEnd = answer.indexOf("\r\n\r\n") + 4;
        if (head)
            answer = answer.left(headerEnd);
        const bool reset = !head && resetAfter.count(path);
        // The cut counts from the first byte of the answer, headers included. For /reset.html the
        // 66 header bytes plus 234 of the 1000 body bytes make up the 300 sent.
        if (reset)
            answer = answer.left(resetAfter[path]);
        if (!head && dripped.count(path)) {
            // The header at once, then the body a byte at a time, never silent for long.
            ::send(conn, answer.constData(), size_t(headerEnd), MSG_NOSIGNAL);
            // The 200 body bytes of /drip.html take about 20 s. Each 100 ms gap stays below the
            // 400 ms read timeout that the test sets.
            for (qsizetype i = headerEnd; i < answer.size() && !m_stop; ++i) {
                std::this_thread::sleep_for(100ms);
                // MSG_NOSIGNAL keeps a peer that has already gone from raising SIGPIPE. The
                // failing send ends the drip early instead.
                if (::send(conn, answer.constData() + i, 1, MSG_NOSIGNAL) < 0)
                    break;
            }
        } else {
            ::send(conn, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
        }
        if (reset) {
            // A linger time of zero makes close send a RST, so the client sees a reset after 300
            // bytes rather than a short body that ended normally.
            linger l{1, 0}; // close with a reset, not an orderly end
            ::setsockopt(conn, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        }
        ::close(conn);
    }

    // This is the listening socket. Connection sockets exist only inside answer().
    int m_fd = -1;
    int m_port = 0;
    // This flag is written by the destructor and read by the accept loop and every drip loop on
    // other threads, hence the atomic.
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Keeps the text body of ScriptedResponse::text and replaces only its content type. Callers pass
// charsets, CSS, PNG or XML types this way.
ScriptedResponse page(const QByteArray &body, const QByteArray &contentType = "text/html")
{
    ScriptedResponse r = ScriptedResponse::text(body);
    r.contentType = contentType;
    return r;
}

// Binds to a kernel-chosen port and closes it at once. A connection to that port is then refused,
// as long as nothing else binds it in the meantime.
int closedPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr *>(&addr), &len);
    ::close(s);
    return ntohs(addr.sin_port);
}

using Row = std::map<QString, QVariant>;

// Reads one row per URL into a map keyed by URL. A second row with the same URL would replace the
// first. Numeric columns come back as ints and LASTUPDATED as a date-time.
std::map<QString, Row> readRows(const QString &file)
{
    std::map<QString, Row> rows;
    db::Connection con = db::Connection::open(file);
    db::Transaction tx(con, {db::Isolation::Snapshot, true});
    db::Query q(con, "SELECT URL, STATUS, HTTPSTATUS, RETRYCOUNT, LOCATION, MIMETYPE, TITLE, TITLELENGTH, "
                     "REQUESTDATETIME, LASTUPDATED, COMPSIZE, CONNECTIONLIST, URLSOURCE FROM URLTable");
    q.execute(tx);
    while (q.next()) {
        Row r;
        for (const char *c : {"STATUS", "HTTPSTATUS", "RETRYCOUNT", "LOCATION", "TITLELENGTH", "COMPSIZE"})
            r[c] = q.getInt(c);
        for (const char *c : {"MIMETYPE", "TITLE", "REQUESTDATETIME", "CONNECTIONLIST", "URLSOURCE"})
            r[c] = q.getString(c);
        r["LASTUPDATED"] = q.getDateTime("LASTUPDATED");
        rows[q.getString("URL")] = r;
    }
    return rows;
}

// Returns the first column of every row as a string, in the order the query gives.
QStringList column(const QString &file, const QString &sql)
{
    QStringList out;
    db::Connection con = db::Connection::open(file);
    db::Transaction tx(con, {db::Isolation::Snapshot, true});
    db::Query q(con, sql);
    q.execute(tx);
    while (q.next())
        out << q.getString(0);
    return out;
}

} // namespace

TEST(CrawlRealSite, PagesAsRealServersSendThem)
{
    LoopbackServer server;
    // The title mixes a numeric and a named entity, a <b> tag, and a newline with spaces. The
    // expected "Debian — the & universal system" has 31 characters, with the dash counted as one.
    QByteArray home = "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                      "<title>Debian &#8212; the &amp; <b>universal</b>\n   system</title></head><body>"
                      "<h2>Basics<a class=\"headerlink\" href=\"#b\" title=\"Link\">&#182;</a></h2>"
                      "<h2><span id=\"x\">First  steps</span></h2>"
                      "<a href=\"/korean.html\"><b>Korean</b> page</a> <a href=\"/dated.html\">d</a>"
                      "<a href=\"/moved\">m</a><img src=\"/logo.png\"><link rel=\"stylesheet\" href=\"/style.css\">"
                      "<a href=\"/sitemap.xml\">map</a>"
                      "<p>Grüße</p></body></html>";
    // The charset is given in the HTTP header here. The Korean page instead names it only in its
    // markup.
    server.route("/", page(home, "text/html; charset=utf-8"));

    // EUC-KR, named only in the page's META element.
    QStringEncoder toKorean("EUC-KR");
    ASSERT_TRUE(toKorean.isValid());
    const QString korean = QStringLiteral("한국어 문서");
    const QByteArray koreanPage = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=euc-kr\">"
                                  "<title>" + QByteArray(toKorean.encode(korean)) + "</title></head><body></body></html>";
    server.route("/korean.html", page(koreanPage));

    ScriptedResponse dated = page("<html><title>Dated</title></html>");
    // The Date header uses the RFC 1123 form, and Last-Modified uses the older RFC 850 form with a
    // two-digit year.
    dated.headers = {{"Date", "Sun, 06 Nov 1994 08:49:37 GMT"}, {"Last-Modified", "Sunday, 06-Nov-94 08:00:00 GMT"}};
    server.route("/dated.html", dated);
    server.route("/moved", ScriptedResponse::redirect(301, "/dated.html"));
    // This 49-byte style sheet is also a second path to /logo.png through url().
    server.route("/style.css", page("body { color: black; background: url(/logo.png) }", "text/css"));
    server.route("/logo.png", page(QByteArray(1234, 'p'), "image/png"));
    // 2 MiB of tags that all end at one far "/>": read once, not once per tag.
    QByteArray hostileMap = "<?xml version=\"1.0\"?><urlset>";
    // Appends 11-byte chunks after the 29-byte prologue: 190,648 of them reach 2,097,157 bytes.
    // The closing "/></urlset>" then brings the body to 2,097,168.
    while (hostileMap.size() < 2 * 1024 * 1024)
        hostileMap += "<link <loc ";
    hostileMap += "/></urlset>";
    server.route("/sitemap.xml", page(hostileMap, "text/xml"));

    Crawl crawl(server.url("/"), 2);
    // The crawl must end within 30 s. Otherwise the assertion stops the test before any row is
    // read.
    ASSERT_TRUE(crawl.driver.Run(30s));
    const QString file = crawl.crawler.FResultDataBaseFileName;
    const auto rows = readRows(file);

    const Row &h = rows.at(server.url("/"));
    EXPECT_EQ(h.at("TITLE").toString(), QStringLiteral("Debian — the & universal system"));
    EXPECT_EQ(h.at("TITLELENGTH").toInt(), 31);
    // The body holds ü and ß, which take two bytes each in UTF-8, so its byte count exceeds its
    // character count.
    EXPECT_EQ(h.at("COMPSIZE").toInt(), home.size()) << "bytes, not characters";
    const QStringList headings = column(file, "SELECT HCONTENT || '|' || HSIZE FROM HTagDetailTable ORDER BY HCONTENT");
    // "Basics¶" keeps the text of the header link and is 7 characters long. The double space in
    // "First  steps" collapses, giving 11. ORDER BY puts B before F.
    EXPECT_EQ(headings, (QStringList{QStringLiteral("Basics¶|7"), "First steps|11"}));
    const QStringList anchors = column(file, "SELECT ACONTENT FROM ATagDetailTable WHERE AHREF = '/korean.html'");
    // The <b> inside the link is flattened into the anchor text.
    EXPECT_EQ(anchors, QStringList{"Korean page"});

    const Row &k = rows.at(server.url("/korean.html"));
    EXPECT_EQ(k.at("TITLE").toString(), korean);
    EXPECT_TRUE(k.at("URLSOURCE").toString().contains(korean));

    const Row &d = rows.at(server.url("/dated.html"));
    EXPECT_FALSE(d.at("REQUESTDATETIME").toString().isEmpty());
    const QDateTime modified(QDate(1994, 11, 6), QTime(8, 0), QTimeZone::utc());
    const QDateTime local = modified.toLocalTime();
    // The stored value is the UTC time moved to local time with its zone dropped, so the
    // comparison builds the same wall-clock time.
    EXPECT_EQ(d.at("LASTUPDATED").toDateTime(), QDateTime(local.date(), local.time()));
    // The redirect's row describes the answer it led to, dates included.
    EXPECT_EQ(crawl.crawler.FGlobalAnalysisData.Snapshot().FURLSWITHLASTUPDATEDTAG, 2);

    const Row &m = rows.at(server.url("/moved"));
    EXPECT_EQ(m.at("HTTPSTATUS").toInt(), 301);
    // /moved is the only 3xx answer on the site.
    EXPECT_EQ(crawl.crawler.FGlobalAnalysisData.Snapshot().FHTTP3URLS, 1);

    EXPECT_EQ(rows.at(server.url("/style.css")).at("COMPSIZE").toInt(), 49) << "a fetched style sheet";
    EXPECT_EQ(rows.at(server.url("/logo.png")).at("COMPSIZE").toInt(), 1234) << "the size the HEAD announced";
    const Row &map = rows.at(server.url("/sitemap.xml"));
    EXPECT_EQ(map.at("HTTPSTATUS").toInt(), 200);
    EXPECT_EQ(map.at("COMPSIZE").toInt(), hostileMap.size());
    // The seven rows are /, /korean.html, /dated.html, /moved, /style.css, /logo.png and
    // /sitemap.xml.
    EXPECT_EQ(rows.size(), 7u) << "the hostile sitemap names no address";
}

TEST(CrawlRealSite, UnreachableAndBrokenAnswersAreFinalWithTheirReason)
{
    LoopbackServer silent;
    // The 30 s delay far exceeds the 400 ms timeouts set below, so no answer ever arrives in time.
    ScriptedResponse never = page("late");
    never.delay = 30s;
    silent.route("/a", never);
    silent.route("/b", never);
    LoopbackServer tls(LoopbackServer::Scheme::Https); // its authority is not trusted

    // The crawled site itself breaks off some of its answers.
    RawServer site;
    const QByteArray body(1000, 'y');
    site.answers["/reset.html"] = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 1000\r\n\r\n" + body;
    site.resetAfter["/reset.html"] = 300;
    // The single header line alone is 1 MiB, sent before any body.
    site.answers["/header.html"] = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nX-Big: " + QByteArray(1 << 20, 'h') +
                                   "\r\nContent-Length: 2\r\n\r\nok";
    site.answers["/drip.html"] = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 200\r\n\r\n" +
                                 QByteArray(200, 'x');
    site.dripped.insert("/drip.html");

    const int refused = closedPort();
    const QString refusedA = QStringLiteral("http://localhost:%1/a").arg(refused);
    const QString refusedB = QStringLiteral("http://localhost:%1/b").arg(refused);
    const QString silentA = QStringLiteral("http://localhost:%1/a").arg(silent.port());
    const QString silentB = QStringLiteral("http://localhost:%1/b").arg(silent.port());
    const QString tlsURL = QStringLiteral("https://localhost:%1/").arg(tls.port());
    QByteArray home = "<html><body>";
    for (const QString &u : {refusedA, refusedB, silentA, silentB, tlsURL, QStringLiteral("/reset.html"),
                             QStringLiteral("/header.html"), QStringLiteral("/drip.html")})
        home += "<a href=\"" + u.toUtf8() + "\">x</a>";
    home += "</body></html>";
    // Content-Length is computed from the built page, so / itself arrives whole.
    site.answers["/"] = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                        QByteArray::number(home.size()) + "\r\n\r\n" + home;
    site.start();

    Crawl crawl(site.url("/", "127.0.0.1"), 4);
    // Both timeouts are cut to 400 ms so that the silent server, the drip and the 60 s run limit
    // end well within the test's time.
    crawl.crawler.FReadTimeOut = 400;
    crawl.crawler.FConnectionTimeOut = 400;
    ASSERT_TRUE(crawl.driver.Run(60s));
    const auto rows = readRows(crawl.crawler.FResultDataBaseFileName);

    struct Case
    {
        QString url;
        int status;
        const char *reason;
    };
    // Each reason is matched as a substring of CONNECTIONLIST, because that column can hold more
    // text than the reason.
    const Case cases[] = {
        {refusedA, tfRefused, "connection refused"},
        {refusedB, tfRefused, "connection refused"},
        {silentA, tfTimedOut, "timed out"},
        {silentB, tfTimedOut, "timed out"},
        {tlsURL, tfTLSRefused, "TLS refused"},
        {site.url("/reset.html", "127.0.0.1"), tfBrokenTransfer, "transfer broken"},
        {site.url("/header.html", "127.0.0.1"), tfBrokenTransfer, "transfer broken"},
        {site.url("/drip.html", "127.0.0.1"), tfTimedOut, "timed out"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        ASSERT_TRUE(rows.count(c.url));
        const Row &r = rows.at(c.url);
        EXPECT_EQ(r.at("STATUS").toInt(), 2);
        EXPECT_EQ(r.at("HTTPSTATUS").toInt(), c.status);
        EXPECT_EQ(r.at("RETRYCOUNT").toInt(), 0) << "final at once";
        EXPECT_TRUE(r.at("CONNECTIONLIST").toString().contains(QLatin1String(c.reason)))
            << r.at("CONNECTIONLIST").toString().toStdString();
    }
    // Both URLs received part of a body before failing. The stored source stays empty all the
    // same.
    for (const char *path : {"/reset.html", "/drip.html"})
        EXPECT_TRUE(rows.at(site.url(path, "127.0.0.1")).at("URLSOURCE").toString().isEmpty())
            << path << ": a broken answer is not taken as the page";
    // The silent host's second URL waits with the host while the first is asked, and
    // ends with the first's reason without a request of its own.
    EXPECT_EQ(silent.requestCount(), 1);
    // This counter covers all eight failing URLs, the same eight as in the cases table.
    EXPECT_EQ(crawl.crawler.FGlobalAnalysisData.Snapshot().FHTTP9URLS, 8);
}

TEST(CrawlRealSite, AStartAddressOutsideASCII)
{
    LoopbackServer server;
    // The route uses the percent-encoded UTF-8 path, while the page links to the raw form. Both
    // must resolve to this one route.
    server.route("/stra%C3%9Fe/", page("<html><title>Straße</title><a href=\"/straße/\">self</a></html>"));
    Crawl crawl(server.url(QStringLiteral("/straße/")), 2);
    ASSERT_TRUE(crawl.driver.Run(30s));
    const QString file = crawl.crawler.FResultDataBaseFileName;
    const QString start = server.url("/stra%C3%9Fe/");
    // The start address is stored in its encoded form, and the settings and statistics tables
    // below hold that same text.
    EXPECT_EQ(crawl.crawler.FAnalyseURL, start);
    const auto rows = readRows(file);
    ASSERT_EQ(rows.size(), 1u) << "the page and the link to it are one URL";
    EXPECT_EQ(rows.at(start).at("TITLE").toString(), QStringLiteral("Straße"));
    EXPECT_EQ(column(file, "SELECT ANALYSEURL FROM SettingsTable"), QStringList{start});
    EXPECT_EQ(column(file, "SELECT ANALYSEURL FROM StatisticsTable"), QStringList{start});
}

TEST(CrawlRealSite, AStartThatFailsLeavesTheControllerIdle)
{
    LoopbackServer server;
    server.route("/", page("<html><title>Home</title></html>"));
    Crawl crawl(server.url("/"), 2);
    QTemporaryDir folder;
    // A regular file named "taken" means that "taken/results" cannot become a folder.
    QFile blocker(folder.filePath("taken"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    crawl.crawler.ResultDBFolder = folder.filePath("taken/results"); // under a file: no folder can be made
    // The failed start must throw out of Run, and the three checks after it show that no crawl
    // state was left behind.
    EXPECT_ANY_THROW(crawl.driver.Run(10s));
    EXPECT_EQ(crawl.crawler.FStatus.load(), 0);
    EXPECT_FALSE(crawl.crawler.FInit);
    EXPECT_EQ(crawl.crawler.FRun, nullptr);

    // The same controller crawls once the folder is usable.
    crawl.crawler.ResultDBFolder = folder.path();
    ASSERT_TRUE(crawl.driver.Run(30s));
    EXPECT_EQ(readRows(crawl.crawler.FResultDataBaseFileName).size(), 1u);
}

TEST(CrawlRealSite, AStopDuringTheDomainPhaseEndsTheCrawlOnce)
{
    LoopbackServer server;
    // The robots.txt answer is held for 20 s, longer than the 15 s run limit below.
    ScriptedResponse slowRobots{200, "text/plain", {}, "User-agent: *\n"};
    slowRobots.delay = 20s;
    server.route("/robots.txt", slowRobots);
    server.route("/", page("<html><a href=\"/a\">a</a></html>"));
    Crawl crawl(server.url("/"), 2);
    crawl.WithDomainPhase();

    int statusAfterStop = -1;
    int stops = 0;
    // Counts stop messages, so the test can check that a single cancel ends the crawl with exactly
    // one.
    crawl.driver.OnMessage = [&](int message) {
        if (message == WM_ANALYSISSTOP)
            ++stops;
    };
    QTimer poll;
    poll.setInterval(10);
    // Cancels only once the domain worker exists and robots.txt has been requested, so the stop
    // lands inside the domain phase. statusAfterStop, once set, keeps the timer from cancelling a
    // second time.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (statusAfterStop >= 0 || !crawl.crawler.FDomainWorkerThread || server.requestsFor("/robots.txt").empty())
            return;
        crawl.driver.Cancel();
        statusAfterStop = crawl.crawler.FStatus.load();
    });
    poll.start();
    // Run can return in time only if the stop ends the pending 20 s robots.txt transfer.
    ASSERT_TRUE(crawl.driver.Run(15s)) << "the domain worker's transfer is ended by the stop";
    poll.stop();
    EXPECT_EQ(statusAfterStop, 2) << "no new crawl may start while the domain worker still runs";
    EXPECT_EQ(crawl.crawler.FStatus.load(), 0);
    EXPECT_EQ(crawl.crawler.FDomainWorkerThread, nullptr);
    EXPECT_EQ(crawl.crawler.FRun, nullptr);
    // Delivers any queued stop message before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(stops, 1);
    const auto rows = readRows(crawl.crawler.FResultDataBaseFileName);
    EXPECT_EQ(rows.size(), 1u) << "no URL worker ran";
    EXPECT_TRUE(server.requestsFor("/a").empty());
}

TEST(CrawlRealSite, AnEndlessSiteStopsBeforeTheDiskOrMemoryRunsOut)
{
    // Every page links to a new address: the crawl would never end by itself.
    LoopbackServer server;
    std::atomic<int> served{0};
    server.fallback([&](const test::LoggedRequest &req) {
        // The counter is shared by both cases and never repeats, so every page links to two
        // addresses not yet seen.
        const int n = ++served;
        return page("<html><title>Page " + req.query + "</title><a href=\"/calendar?day=" + QByteArray::number(n) +
                    "\">next</a><a href=\"/calendar?week=" + QByteArray::number(n) + "\">week</a></html>");
    });
    struct Case
    {
        TResourceShortage shortage;
        qint64 disk, memory;
    };
    // A minimum of zero free bytes is always met, and a minimum of half the largest qint64 never
    // is. In each case exactly one limit trips.
    const qint64 plenty = 0;
    const qint64 more = std::numeric_limits<qint64>::max() / 2; // more than any machine has
    for (const Case &c : {Case{TResourceShortage::Disk, more, plenty}, Case{TResourceShortage::Memory, plenty, more}}) {
        // Labels failures with the case's shortage kind.
        SCOPED_TRACE(int(c.shortage));
        Crawl crawl(server.url("/calendar"), 2);
        crawl.crawler.FResourceLimits.MinFreeDiskBytes = c.disk;
        crawl.crawler.FResourceLimits.MinFreeMemoryBytes = c.memory;
        ASSERT_TRUE(crawl.driver.Run(30s)) << "the crawl stops by itself";
        EXPECT_EQ(crawl.crawler.FResourceShortage, c.shortage);
        EXPECT_TRUE(crawl.crawler.FCancelled);
        EXPECT_FALSE(ResourceShortageText(c.shortage, lIdEnglish).isEmpty());
        // The file is closed and whole: its end results are there.
        const QString file = crawl.crawler.FResultDataBaseFileName;
        EXPECT_EQ(column(file, "SELECT ANALYSISSTATUS FROM StatisticsTable"), QStringList{"1"});
        // Rows written before the shortage stopped the crawl remain in the file.
        EXPECT_FALSE(readRows(file).empty());
    }
}
