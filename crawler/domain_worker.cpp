/*
 * Gathers the site-wide facts about the analysed address on its own thread and stores them as one
 * DomainTable row. RunDomainWorker builds a TDomainWorker on its stack, points the crawler's
 * FDomainWorkerThread at it, starts the thread and pumps window messages until Execute reports it
 * is done; a stop seen in that loop calls Terminate, which sets the flag and aborts the HTTP
 * client under m_clientLock. Execute first inserts a placeholder row, then runs its steps in a
 * fixed order, each catching and logging its own failure and posting progress, and finally updates
 * the row by DOMAINURL. The order matters: the sitemap step reads the robots.txt text, and the geo
 * step reads the IPv4 address from DNS. Robots patterns also go into the crawler's shared include
 * and exclude lists.
 */
#include "crawler/domain_worker.h"

#include "crawler/crawl_run.h"
#include "crawler/dns_lookup.h"
#include "crawler/domain_crawler.h"
#include "crawler/robots.h"
#include "crawler/url_normalise.h"
#include "crawler/whois_client.h"
#include "platform/db/database.h"
#include "platform/http/http_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QThread>

#include <stdexcept>

namespace ovl {

namespace {

// A site on this machine has no public DNS, WHOIS or location records, and asking the
// outside services about it would only hand them a local address.
bool isLoopbackHost(QString host)
{
    // Brackets are removed so that "[::1]" compares as "::1", and case is lowered so that
    // "LocalHost" matches.
    host = host.remove(QLatin1Char('[')).remove(QLatin1Char(']')).toLower();
    if (host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost")) ||
        host == QLatin1String("::1") || host == QLatin1String("0:0:0:0:0:0:0:1"))
        return true;
    static const QRegularExpression v4(QStringLiteral("^127\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
    return v4.match(host).hasMatch();
}

// A failed step: its message is what the log line carries.
struct StepFailure : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// A database error carries its own message text; any other exception gives its what() read as
// UTF-8.
QString messageOf(const std::exception &e)
{
    if (auto *d = dynamic_cast<const db::DbError *>(&e))
        return d->message();
    return QString::fromUtf8(e.what());
}

// The body as text: by the charset the reply names, else UTF-8 when it is valid
// UTF-8, else Latin-1.
QString bodyText(const http::Response &r)
{
    // The content type is lowered so "Charset=" is found too. Example: `text/html;
    // charset="ISO-8859-1"; x=y` gives `"iso-8859-1"; x=y` after the 8 characters of "charset=",
    // then `"iso-8859-1"` at the ';', then iso-8859-1 once quotes are removed. An unknown name or
    // a decode error falls through to the UTF-8 test.
    const QByteArray ct = r.contentType.toLower();
    const qsizetype at = ct.indexOf("charset=");
    if (at >= 0) {
        QByteArray cs = ct.mid(at + 8);
        const qsizetype end = cs.indexOf(';');
        if (end >= 0)
            cs.truncate(end);
        cs = cs.trimmed();
        cs.replace('"', "");
        QStringDecoder named(cs.constData());
        if (named.isValid()) {
            const QString text = named.decode(r.body);
            if (!named.hasError())
                return text;
        }
    }
    // Latin-1 is the last resort because it maps every byte and so cannot fail.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(r.body);
    return utf8.hasError() ? QString::fromLatin1(r.body) : text;
}

// The host of an absolute URL as written (letter case and "www." kept).
QString hostAsWritten(const QString &url)
{
    const qsizetype sep = url.indexOf(QLatin1String("://"));
    QString rest = sep < 0 ? url : url.mid(sep + 3);
    const qsizetype end = rest.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
    if (end >= 0)
        rest.truncate(end);
    const qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
    if (at >= 0)
        rest = rest.mid(at + 1);
    if (rest.startsWith(QLatin1Char('[')))
        return rest.left(rest.indexOf(QLatin1Char(']')) + 1);
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    return colon < 0 ? rest : rest.left(colon);
}

// Events are handled for at most 5 ms per round, with a 1 ms sleep between rounds. The loop always
// runs at least once, even when ms is zero or negative.
void waitWithMessages(int ms)
{
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (t.elapsed() < ms)
            QThread::msleep(1);
    } while (t.elapsed() < ms);
}

} // namespace

// The address, timeouts, user agent and proxy are copied into the worker's own fields. The crawler
// reference is kept for logging, progress counts and the robots lists. FParsedURLProtocol is the
// text before "://", or empty when there is none.
TDomainWorker::TDomainWorker(TDomainCrawler &c, const TServiceSettings &services, TShowTextCallback showGeoReply)
    : m_crawler(c), m_services(services), m_showGeoReply(std::move(showGeoReply))
{
    FFormHandle = c.FFormHandle;
    FAnalyseURL = c.FAnalyseURL;
    FCurrentURL = c.FAnalyseURL;
    const qsizetype sep = FAnalyseURL.indexOf(QLatin1String("://"));
    FParsedURLProtocol = sep < 0 ? QString() : FAnalyseURL.left(sep);
    FParsedURLHost = hostAsWritten(FAnalyseURL);
    MakeURLNames(FAnalyseURL, FURLName, FWWWURLName);
    FResultDataBaseFileName = c.FResultDataBaseFileName;
    FUserAgent = c.FUserAgent;
    FReadTimeOut = c.FReadTimeOut;
    FConnectionTimeOut = c.FConnectionTimeOut;
    FUseProxyServer = c.FUseProxyServer;
    FProxyServer = c.FProxyServer;
    FProxyUsername = c.FProxyUsername;
    FProxyPassword = c.FProxyPassword;
    FProxyServerPort = c.FProxyServerPort;
    m_geoApiKey = c.FGeoIpInfoApiKey;
    m_geoDepth = c.FGeoIpInfoAnalysationDepth;
    m_startTime = c.FStartTime;
}

// Ends and joins the thread before the members it reads through this are destroyed;
// RunDomainWorker keeps the worker on its stack.
TDomainWorker::~TDomainWorker()
{
    Terminate();
    WaitFor();
}

void TDomainWorker::Start()
{
    // Start must be called only once per worker: assigning to a joinable std::thread calls
    // std::terminate.
    m_thread = std::thread([this] { Execute(); });
}

void TDomainWorker::Terminate()
{
    // The flag is set before the lock is taken. If Execute has not yet created the client, it sees
    // the flag when it does.
    m_terminate = true;
    // The client exists only while Execute runs; abort() is safe from any thread.
    std::lock_guard guard(m_clientLock);
    if (auto *client = idHTTP.get())
        client->abort();
}

void TDomainWorker::WaitFor()
{
    // The joinable check lets WaitFor be called again, by RunDomainWorker and then the destructor,
    // or before Start; the later call just returns.
    if (m_thread.joinable())
        m_thread.join();
}

void TDomainWorker::step(int progress)
{
    // The value is a percentage from 0 to 100 and is set before the message is posted, so the
    // window reads the new value.
    FProgress = progress;
    if (FFormHandle)
        PostMessage(FFormHandle, WM_PROGRESS, 0, 0);
}

void TDomainWorker::Execute()
{
    TDomainCrawler &c = m_crawler;
    // Per-run state is reset and the row is pre-filled with the address columns. DOMAINCREATION
    // stays the zero date unless WHOIS yields a date.
    FThreadStatus = 1;
    FProgress = 0;
    FDoubleCOntent = false;
    m_trace.Clear();
    m_row = TDomainRow();
    TDomainRow &row = m_row;
    row.DOMAINURL = FAnalyseURL;
    row.ANALYSISDATE = m_startTime;
    row.PROTOCOL = FParsedURLProtocol;
    row.HOST = FParsedURLHost;
    row.URLNAME = FURLName;
    row.WWWURLNAME = FWWWURLName;
    row.DOMAINCREATION = ZeroDateTime();

    // With unless404, any message containing "404" is dropped, so absent optional files such as
    // humans.txt or an icon leave no log line. This is a plain text match on the message.
    auto logLine = [&](TLogKind kind, int code, const QString &message, bool unless404) {
        if (unless404 && message.contains(QLatin1String("404")))
            return;
        c.Log(kind, QStringLiteral("CoreEngine Error %1 - [DOMAINWORKER] - ").arg(code) + message);
    };

    // The active-thread count is raised on entry; finish() lowers it again on both exits, after
    // setup failure and at the end.
    c.FProgressData.Add(c.FProgressData.FActiveThreads, 1);
    auto finish = [&] {
        {
            // The client is destroyed under the lock, so a concurrent Terminate either aborts it
            // first or finds none. FThreadStatus 0 together with FDone ends RunDomainWorker's wait
            // loop.
            std::lock_guard guard(m_clientLock);
            idHTTP.reset();
        }
        c.FProgressData.DecrementActiveThreads();
        c.PostProgress();
        FThreadStatus = 0;
        FDone = true;
    };

    db::Connection con;
    try {
        db::ConnectionOptions options;
        // Credentials are passed only for a registered connection definition; otherwise the
        // default options are used.
        if (c.FConnectionDefinition.Registered) {
            options.user = c.FConnectionDefinition.UserName;
            options.password = c.FConnectionDefinition.Password;
        }
        con = db::Connection::open(FResultDataBaseFileName, options);
        AttachDataAccessErrorHandlers(con, c.FLOGFile, TErrorWriter::DomainWorker);
        {
            // The client is created under the lock, and a Terminate that came earlier aborts it at
            // once, so the first GET fails instead of running.
            std::lock_guard guard(m_clientLock);
            idHTTP = std::make_unique<http::HttpClient>();
            if (m_terminate)
                idHTTP->abort();
        }
        // The same trace as a URL worker keeps; nothing stores it.
        idHTTP->setTraceHook([this](const http::TraceEvent &e) { m_trace.OnHttpTrace(e, QStringLiteral("GET")); });
        // Up to 5 redirects are followed, over HTTP/1.0 with "Connection: close". Bodies are
        // capped at 16 MiB.
        idHTTP->setFollowRedirects(true);
        idHTTP->setMaxRedirects(5);
        idHTTP->setReadTimeoutMs(FReadTimeOut);
        idHTTP->setConnectTimeoutMs(FConnectionTimeOut);
        idHTTP->setHttpVersion(http::HttpVersion::Http10);
        idHTTP->setUserAgent(FUserAgent);
        idHTTP->setExtraHeaders({{"Connection", "close"}, {"Accept", "*/*"}, {"Cache-Control", "no-cache"}});
        idHTTP->setMaxBodySize(16 * 1024 * 1024);
        if (!m_services.CaFile.isEmpty())
            idHTTP->setCaFile(m_services.CaFile);
        if (FUseProxyServer) {
            http::Proxy p;
            p.host = FProxyServer;
            p.port = FProxyServerPort;
            p.user = FProxyUsername;
            p.password = FProxyPassword;
            idHTTP->setProxy(p);
        } else {
            idHTTP->clearProxy();
        }
    } catch (const std::exception &e) {
        // A setup failure is logged as 100100 and ends the worker before any row is written.
        logLine(TLogKind::Connection, 100100, messageOf(e), false);
        finish();
        return;
    }

    // One GET; a reply of 400 or more is a failure like no reply at all.
    auto get = [&](const QString &url) {
        // LastRedirectURL stays the requested address unless the reply was redirected; step 2
        // compares it to see that an address answered directly.
        LastRedirectURL = url;
        const http::Response r = idHTTP->get(url);
        m_trace.EndOfRequest();
        LogAuthorizationChallenges(c.FLOGFile, r, FAnalyseURL);
        if (!r.redirects.empty())
            LastRedirectURL = r.finalUrl;
        // A transport error and a status of 400 or more both become StepFailure, which the current
        // step's handler logs.
        if (!r.ok())
            throw StepFailure(r.errorMessage.isEmpty() ? http::errorKindName(r.error) : r.errorMessage.toStdString());
        if (r.status >= 400)
            throw StepFailure(r.statusLine.isEmpty() ? std::to_string(r.status) : r.statusLine.toStdString());
        return r;
    };

    // 1. the domain row
    try {
        // The placeholder row holds HTTPSTATUS -1, DUPLICATECONTENT 0 and empty text columns. Step
        // 12 fills it in, found by DOMAINURL.
        con.executeAutoCommit(
            QStringLiteral("INSERT INTO DomainTable (DOMAINURL, ANALYSISDATE, PROTOCOL, HOST, URLNAME, WWWURLNAME, "
                           "HTTPSTATUS, DUPLICATECONTENT, DOMAINCREATION, URLSOURCE, ROBOTSTXT, HUMANSTXT, "
                           "SITEMAPLIST, SITEMAPCONTENTLIST, DOMAINIPV4, DOMAINIPV6, NAMESERVER, CPU, OS, "
                           "RESPONSIBLEMAIL, ERRORMAIL, EXCHANGESERVER, GEOINFOIP, GEOINFOSTATUS, GEOINFOCOUNTRYCODE, "
                           "GEOINFOCOUNTRYNAME, GEOINFOREGIONCODE, GEOINFOCITY, GEOINFOZIPPOSTALCODE, "
                           "GEOINFOLATITUDE, GEOINFOLONGITUDE, GEOINFOTIMEZONEOFFSET, REVERSEDNSLOOKUP, FAVICONFILE, "
                           "MOBILEICONFILE) VALUES (:DOMAINURL, :ANALYSISDATE, :PROTOCOL, :HOST, :URLNAME, "
                           ":WWWURLNAME, -1, 0, :DOMAINCREATION, '', '', '', '', '', '', '', '', '', '', '', '', '', "
                           "'', '', '', '', '', '', '', '', '', '', '', '', '')"),
            {{QStringLiteral("DOMAINURL"), row.DOMAINURL},
             {QStringLiteral("ANALYSISDATE"), row.ANALYSISDATE},
             {QStringLiteral("PROTOCOL"), row.PROTOCOL},
             {QStringLiteral("HOST"), row.HOST},
             {QStringLiteral("URLNAME"), row.URLNAME},
             {QStringLiteral("WWWURLNAME"), row.WWWURLNAME},
             {QStringLiteral("DOMAINCREATION"), row.DOMAINCREATION}});
    } catch (const std::exception &e) {
        logLine(TLogKind::DatabaseInsert, 100260, messageOf(e), false);
    }
    // Progress rises through fixed marks (10, 20 ... 100) whether each step succeeded or was
    // skipped.
    step(10);

    // 2. start page and duplicate content
    if (!terminated()) {
        try {
            // The three fetches share one try, so a failed start page skips the duplicate test.
            // Content counts as duplicate only when both FURLName and FWWWURLName answer without a
            // redirect and their bodies are byte-equal.
            const http::Response r = get(FCurrentURL);
            row.URLSOURCE = bodyText(r);
            row.HTTPSTATUS = r.status;
            const http::Response a = get(FURLName);
            if (a.redirects.empty() && LastRedirectURL == FURLName) {
                const http::Response b = get(FWWWURLName);
                if (b.redirects.empty() && LastRedirectURL == FWWWURLName && a.body == b.body)
                    FDoubleCOntent = true;
            }
        } catch (const std::exception &e) {
            logLine(TLogKind::HTTPGet, 100400, messageOf(e), true);
        }
        // Set after the try, so any failure leaves 0.
        row.DUPLICATECONTENT = FDoubleCOntent ? 1 : 0;
    }
    step(20);

    // 3. robots.txt
    if (!terminated()) {
        try {
            // Each robots.txt entry goes into the crawler's include or exclude list, which Start
            // later turns into the run's rules, and is also stored in its table. A failed insert
            // is logged for that entry and the loop goes on.
            const http::Response r = get(RobotsTxtURL(FCurrentURL));
            row.ROBOTSTXT = bodyText(r);
            for (const TRobotsEntry &e : ReadRobotsTxt(row.ROBOTSTXT, FAnalyseURL, FUserAgent)) {
                const bool allow = e.Allow;
                (allow ? c.FRobotsIncludeList : c.FRobotsExcludeList)->Add(e.Pattern);
                const QString table = allow ? QStringLiteral("RobotsIncludeListTable")
                                            : QStringLiteral("RobotsExcludeListTable");
                try {
                    con.executeAutoCommit(QStringLiteral("INSERT INTO %1 (ORIGROBOTSENTRY, %2) VALUES (:ORIG, :PREP)")
                                              .arg(table, allow ? QStringLiteral("PREPAREDINCLUDELISTITEM")
                                                                : QStringLiteral("PREPAREDEXCLUDELISTITEM")),
                                          {{QStringLiteral("ORIG"), e.OrigEntry}, {QStringLiteral("PREP"), e.Pattern}});
                } catch (const std::exception &ex) {
                    c.Log(TLogKind::HTTPGet, QStringLiteral("CoreEngine Error 100060 - [DOMAINWORKER] INSERT INTO ") +
                                                 table + QStringLiteral(" - ") + messageOf(ex));
                }
            }
        } catch (const std::exception &e) {
            logLine(TLogKind::HTTPGet, 100270, messageOf(e), true);
        }
    }
    step(30);

    // 4. humans.txt
    if (!terminated()) {
        try {
            row.HUMANSTXT = bodyText(get(HumansTxtURL(FCurrentURL)));
        } catch (const std::exception &e) {
            logLine(TLogKind::HTTPGet, 100280, messageOf(e), true);
        }
    }
    step(40);

    // 5. sitemaps named in robots.txt
    auto addSitemap = [&](const QString &address, const http::Response &r) {
        // Addresses already listed, compared ignoring case, are skipped. An empty body is stored
        // as one space, and SitemapContentList keeps the same length and order as SitemapList.
        if (row.SitemapList.contains(address, Qt::CaseInsensitive))
            return;
        row.SitemapList << address;
        const QString text = bodyText(r);
        row.SitemapContentList << (text.isEmpty() ? QStringLiteral(" ") : text);
    };
    if (!terminated()) {
        // The sitemap addresses come from the robots.txt text kept in step 3. Termination is
        // checked before each address.
        for (const QString &address : RobotsSitemapURLs(row.ROBOTSTXT)) {
            if (terminated())
                break;
            try {
                addSitemap(address, get(address));
            } catch (const std::exception &e) {
                logLine(TLogKind::HTTPGet, 100290, messageOf(e), true);
            }
        }
    }
    step(50);

    // 6. sitemap.xml
    if (!terminated()) {
        // sitemap.xml is fetched only when robots.txt did not already name it.
        const QString address = SitemapXmlURL(FCurrentURL);
        if (!row.SitemapList.contains(address, Qt::CaseInsensitive)) {
            try {
                addSitemap(address, get(address));
            } catch (const std::exception &e) {
                logLine(TLogKind::HTTPGet, 100300, messageOf(e), true);
            }
        }
    }
    step(60);

    // For a loopback host, DNS and WHOIS are skipped; DOMAINIPV4 then stays empty, so the geo step
    // is skipped too.
    const bool onThisMachine = isLoopbackHost(url::urlHost(FCurrentURL));

    // 7. DNS
    if (!terminated() && !onThisMachine) {
        try {
            // Brackets are stripped so that an IPv6 literal host is passed bare to the lookup.
            const TDnsRecords d = LookupDnsRecords(url::urlHost(FCurrentURL).remove(QLatin1Char('[')).remove(QLatin1Char(']')),
                                                   m_services.DnsServers, m_services.DnsTimeOut);
            row.DOMAINIPV4 = d.IPv4;
            row.DOMAINIPV6 = d.IPv6;
            row.NAMESERVER = d.NameServer;
            row.CPU = d.CPU;
            row.OS = d.OS;
            row.RESPONSIBLEMAIL = d.ResponsibleMail;
            row.ERRORMAIL = d.ErrorMail;
            row.EXCHANGESERVER = d.ExchangeServer;
        } catch (const std::exception &e) {
            logLine(TLogKind::Mode, 100310, messageOf(e), false);
        }
    }
    step(65);

    // 8. geo-IP
    if (!terminated() && !row.DOMAINIPV4.isEmpty()) {
        try {
            // Depth 0 asks for country data and is the only lookup given the reply callback; depth
            // 1 asks for city data; any other depth makes no lookup.
            if (m_geoDepth == 0)
                GetIPCountryInfo(m_geoApiKey, row.DOMAINIPV4, row.Geo, m_services, m_showGeoReply);
            else if (m_geoDepth == 1)
                GetIPCityInfo(m_geoApiKey, row.DOMAINIPV4, row.Geo, m_services);
        } catch (const std::exception &e) {
            // The message never carries the key: the lookups report nothing of their request.
            logLine(TLogKind::Mode, 100490, messageOf(e), false);
        }
    }
    step(70);

    // 9. WHOIS and the creation date
    if (!terminated() && !onThisMachine) {
        try {
            // The WHOIS reply is stored in REVERSEDNSLOOKUP. An empty reply leaves the zero
            // creation date without a log line. A non-empty reply with no date is logged as
            // 100320, but the reply is kept, since it was assigned before the throw.
            const TWhoisTarget target = ChooseWhoisTarget(FAnalyseURL, FParsedURLHost, m_services);
            row.REVERSEDNSLOOKUP = WhoisQuery(target.Server, m_services.WhoisPort, target.Query, m_services.WhoisTimeOut);
            if (!row.REVERSEDNSLOOKUP.isEmpty()) {
                const auto date = WhoisCreationDate(row.REVERSEDNSLOOKUP);
                if (!date)
                    throw StepFailure("no creation date in the WHOIS reply");
                // The creation date is stored at midnight.
                row.DOMAINCREATION = QDateTime(*date, QTime(0, 0));
            }
        } catch (const std::exception &e) {
            logLine(TLogKind::Mode, 100320, messageOf(e), false);
        }
    }
    step(75);

    // 10. favicon.ico
    if (!terminated()) {
        const QString address = url::JoinURLPath(FCurrentURL, QStringLiteral("favicon.ico"));
        try {
            // The file column is set only after the body arrives, so a failed fetch leaves both
            // columns empty.
            row.FAVICON = get(address).body;
            row.FAVICONFILE = address;
        } catch (const std::exception &e) {
            logLine(TLogKind::HTTPGet, 100330, messageOf(e), true);
        }
    }
    step(80);

    // 11. touch icon
    if (!terminated()) {
        // The dashed name is tried first. The underscored name is tried only after that fails and
        // no stop has come, and each failure is logged under its own code.
        const QString dashed = url::JoinURLPath(FCurrentURL, QStringLiteral("apple-touch-icon.png"));
        try {
            row.MOBILEICON = get(dashed).body;
            row.MOBILEICONFILE = dashed;
        } catch (const std::exception &e) {
            logLine(TLogKind::HTTPGet, 100340, messageOf(e), true);
            const QString underscored = url::JoinURLPath(FCurrentURL, QStringLiteral("apple_touch_icon.png"));
            try {
                if (!terminated()) {
                    row.MOBILEICON = get(underscored).body;
                    row.MOBILEICONFILE = underscored;
                }
            } catch (const std::exception &e2) {
                logLine(TLogKind::HTTPGet, 100350, messageOf(e2), true);
            }
        }
    }
    step(90);

    // 12. the row's text and number columns
    try {
        const TGeoInfo &g = row.Geo;
        const QString sep = QString::fromLatin1(SitemapSeparator);
        con.executeAutoCommit(
            QStringLiteral(
                "UPDATE DomainTable SET ANALYSISDATE = :ANALYSISDATE, URLSOURCE = :URLSOURCE, HTTPSTATUS = :HTTPSTATUS, "
                "DUPLICATECONTENT = :DUPLICATECONTENT, PROTOCOL = :PROTOCOL, HOST = :HOST, URLNAME = :URLNAME, "
                "WWWURLNAME = :WWWURLNAME, ROBOTSTXT = :ROBOTSTXT, HUMANSTXT = :HUMANSTXT, SITEMAPLIST = :SITEMAPLIST, "
                "SITEMAPCONTENTLIST = :SITEMAPCONTENTLIST, DOMAINIPV4 = :DOMAINIPV4, DOMAINIPV6 = :DOMAINIPV6, "
                "NAMESERVER = :NAMESERVER, CPU = :CPU, OS = :OS, RESPONSIBLEMAIL = :RESPONSIBLEMAIL, "
                "ERRORMAIL = :ERRORMAIL, EXCHANGESERVER = :EXCHANGESERVER, GEOINFOIP = :GEOINFOIP, "
                "GEOINFOSTATUS = :GEOINFOSTATUS, GEOINFOCOUNTRYCODE = :GEOINFOCOUNTRYCODE, "
                "GEOINFOCOUNTRYNAME = :GEOINFOCOUNTRYNAME, GEOINFOREGIONCODE = :GEOINFOREGIONCODE, "
                "GEOINFOCITY = :GEOINFOCITY, GEOINFOZIPPOSTALCODE = :GEOINFOZIPPOSTALCODE, "
                "GEOINFOLATITUDE = :GEOINFOLATITUDE, GEOINFOLONGITUDE = :GEOINFOLONGITUDE, "
                "GEOINFOTIMEZONEOFFSET = :GEOINFOTIMEZONEOFFSET, REVERSEDNSLOOKUP = :REVERSEDNSLOOKUP, "
                "DOMAINCREATION = :DOMAINCREATION, FAVICONFILE = :FAVICONFILE, MOBILEICONFILE = :MOBILEICONFILE "
                "WHERE DOMAINURL = :DOMAINURL"),
            {{QStringLiteral("ANALYSISDATE"), row.ANALYSISDATE},
             {QStringLiteral("URLSOURCE"), row.URLSOURCE},
             {QStringLiteral("HTTPSTATUS"), row.HTTPSTATUS},
             {QStringLiteral("DUPLICATECONTENT"), row.DUPLICATECONTENT},
             {QStringLiteral("PROTOCOL"), row.PROTOCOL},
             {QStringLiteral("HOST"), row.HOST},
             {QStringLiteral("URLNAME"), row.URLNAME},
             {QStringLiteral("WWWURLNAME"), row.WWWURLNAME},
             {QStringLiteral("ROBOTSTXT"), row.ROBOTSTXT},
             {QStringLiteral("HUMANSTXT"), row.HUMANSTXT},
             {QStringLiteral("SITEMAPLIST"), row.SitemapList.join(sep)},
             {QStringLiteral("SITEMAPCONTENTLIST"), row.SitemapContentList.join(sep)},
             {QStringLiteral("DOMAINIPV4"), row.DOMAINIPV4},
             {QStringLiteral("DOMAINIPV6"), row.DOMAINIPV6},
             {QStringLiteral("NAMESERVER"), row.NAMESERVER},
             {QStringLiteral("CPU"), row.CPU},
             {QStringLiteral("OS"), row.OS},
             {QStringLiteral("RESPONSIBLEMAIL"), row.RESPONSIBLEMAIL},
             {QStringLiteral("ERRORMAIL"), row.ERRORMAIL},
             {QStringLiteral("EXCHANGESERVER"), row.EXCHANGESERVER},
             {QStringLiteral("GEOINFOIP"), g.IP},
             {QStringLiteral("GEOINFOSTATUS"), g.Status},
             {QStringLiteral("GEOINFOCOUNTRYCODE"), g.CountryCode},
             {QStringLiteral("GEOINFOCOUNTRYNAME"), g.CountryName},
             {QStringLiteral("GEOINFOREGIONCODE"), g.RegionCode},
             {QStringLiteral("GEOINFOCITY"), g.City},
             {QStringLiteral("GEOINFOZIPPOSTALCODE"), g.ZipPostalCode},
             {QStringLiteral("GEOINFOLATITUDE"), g.Latitude},
             {QStringLiteral("GEOINFOLONGITUDE"), g.Longitude},
             {QStringLiteral("GEOINFOTIMEZONEOFFSET"), g.TimezoneOffset},
             {QStringLiteral("REVERSEDNSLOOKUP"), row.REVERSEDNSLOOKUP},
             {QStringLiteral("DOMAINCREATION"), row.DOMAINCREATION},
             {QStringLiteral("FAVICONFILE"), row.FAVICONFILE},
             {QStringLiteral("MOBILEICONFILE"), row.MOBILEICONFILE},
             {QStringLiteral("DOMAINURL"), row.DOMAINURL}});
    } catch (const std::exception &e) {
        logLine(TLogKind::DatabaseUpdate, 100360, messageOf(e), false);
    }
    step(100);

    // 13. the icons
    try {
        // The icons go in a separate update; SCREENSHOT is set to an empty byte array.
        con.executeAutoCommit(QStringLiteral("UPDATE DomainTable SET SCREENSHOT = :SCREENSHOT, FAVICON = :FAVICON, "
                                             "MOBILEICON = :MOBILEICON WHERE DOMAINURL = :DOMAINURL"),
                              {{QStringLiteral("SCREENSHOT"), QByteArray("")},
                               {QStringLiteral("FAVICON"), row.FAVICON},
                               {QStringLiteral("MOBILEICON"), row.MOBILEICON},
                               {QStringLiteral("DOMAINURL"), row.DOMAINURL}});
    } catch (const std::exception &e) {
        logLine(TLogKind::DatabaseSelect, 100370, messageOf(e), false);
    }

    // Errors while closing are ignored so that finish() always runs.
    try {
        con.close();
    } catch (...) {
    }
    finish();
}

// Blocks the caller while pumping window messages, so Stop or StopDomainAnalysis can run meanwhile
// and reach the worker through FDomainWorkerThread. That pointer is cleared before the stack
// worker is destroyed.
void RunDomainWorker(TDomainCrawler &crawler, const TServiceSettings &services, TShowTextCallback showGeoReply)
{
    TDomainWorker worker(crawler, services, std::move(showGeoReply));
    crawler.FDomainWorkerThread = &worker;
    crawler.FUpdateDomainView = true;
    worker.Start();
    // Both conditions must hold to leave the loop. FStatus is checked every 50 ms, and each round
    // while it is 2 calls Terminate again.
    while (worker.FThreadStatus != 0 || !worker.FDone) {
        waitWithMessages(50);
        if (crawler.FStatus == 2) // the crawl is being stopped
            worker.Terminate();
    }
    // Joins the finished thread. By now Execute has reset the client, so Terminate only sets the
    // flag.
    worker.Terminate();
    worker.WaitFor();
    crawler.FUpdateDomainView = false;
    crawler.FDomainWorkerThread = nullptr;
}

} // namespace ovl
