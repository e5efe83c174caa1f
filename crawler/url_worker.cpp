#include "crawler/url_worker.h"

#include "crawler/crawl_run.h"
#include "crawler/domain_crawler.h"
#include "crawler/link_discovery.h"
#include "crawler/page_decode.h"
#include "crawler/page_measure.h"
#include "crawler/url_dictionary.h"
#include "crawler/url_normalise.h"
#include "crawler/url_rows.h"
#include "parser/parser32.h"
#include "platform/db/database.h"
#include "platform/http/http_client.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QStringDecoder>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <unistd.h>

namespace ovl {

namespace {

// The MIME type of a file extension, for responses that name none.
QString mimeTypeOfExtension(const QString &url)
{
    QString file = url;
    const qsizetype scheme = file.indexOf(QLatin1String("://"));
    if (scheme >= 0)
        file = file.mid(scheme + 3);
    const qsizetype slash = file.indexOf(u'/');
    file = slash < 0 ? QString() : file.mid(slash);
    file = file.mid(file.lastIndexOf(u'/') + 1);
    const qsizetype dot = file.lastIndexOf(u'.');
    const QString ext = dot < 0 ? QString() : file.mid(dot).toLower();
    static const struct { const char *ext, *mime; } table[] = {
        {".html", "text/html"}, {".htm", "text/html"}, {".php", "application/x-httpd-php"},
        {".css", "text/css"}, {".js", "application/javascript"}, {".xml", "text/xml"},
        {".txt", "text/plain"}, {".pdf", "application/pdf"}, {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"}, {".png", "image/png"}, {".gif", "image/gif"}, {".bmp", "image/bmp"},
        {".svg", "image/svg+xml"}, {".webp", "image/webp"}, {".ico", "image/x-icon"},
        {".mp3", "audio/mpeg"}, {".wav", "audio/wav"}, {".mp4", "video/mp4"}, {".avi", "video/x-msvideo"},
        {".swf", "application/x-shockwave-flash"}, {".zip", "application/zip"}, {".json", "application/json"},
    };
    for (const auto &e : table)
        if (ext == QLatin1String(e.ext))
            return QLatin1String(e.mime);
    return QStringLiteral("application/octet-stream");
}

// The texts that begin the entries of the detail tables; the thread id follows.
QString text100420(const char *table)
{
    return QStringLiteral("CoreEngine Error 100420 (UrlworkerExecute - Insert %1) - [").arg(QLatin1String(table));
}
QString text100430(const char *table)
{
    return QStringLiteral("CoreEngine Error 100430 - (UrlworkerExecute - Insert %1) [").arg(QLatin1String(table));
}

QString cutAtSemicolon(const QString &s)
{
    const qsizetype p = s.indexOf(u';');
    return p < 0 ? s : s.left(p);
}

QString charsetOf(const QString &contentType)
{
    const qsizetype p = contentType.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
    if (p < 0)
        return QString();
    QString cs = contentType.mid(p + 8);
    const qsizetype end = cs.indexOf(u';');
    if (end >= 0)
        cs.truncate(end);
    cs = cs.trimmed();
    if (cs.startsWith(u'"'))
        cs = cs.mid(1, cs.size() - 2);
    return cs;
}

// The charset a page names in a META element within its first 1,024 bytes, either as
// <meta charset="..."> or in an http-equiv Content-Type; empty when none.
QByteArray metaCharset(const QByteArray &body)
{
    const QByteArray head = body.left(1024).toLower();
    qsizetype at = 0;
    while ((at = head.indexOf("<meta", at)) >= 0) {
        qsizetype end = head.indexOf('>', at);
        if (end < 0)
            end = head.size();
        const QByteArray tag = head.mid(at, end - at);
        const qsizetype cs = tag.indexOf("charset");
        if (cs >= 0) {
            qsizetype i = cs + 7;
            while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t'))
                ++i;
            if (i < tag.size() && tag[i] == '=') {
                ++i;
                while (i < tag.size() && (tag[i] == ' ' || tag[i] == '\t' || tag[i] == '"' || tag[i] == '\''))
                    ++i;
                qsizetype j = i;
                while (j < tag.size() && !QByteArrayView(" \t\"';/>").contains(tag[j]))
                    ++j;
                if (j > i)
                    return tag.mid(i, j - i);
            }
        }
        at = end;
    }
    return {};
}

// Decodes a page as browsers do: the charset of the HTTP header, else a byte-order
// mark, else the META declaration, else UTF-8 when the bytes are valid UTF-8, else
// Windows-1252. A charset no decoder knows is passed over. used, when given, gets the
// name of the charset the text was decoded with.
QString decodeBody(const QByteArray &body, const QString &headerCharset, QString *used = nullptr)
{
    QString usedName;
    auto decodeAs = [&body, &usedName](QByteArray name, QString &out) {
        const QByteArray given = name.trimmed();
        name = given.toLower();
        // A page cannot really be in UTF-16 when its META could be read as ASCII.
        if (name.startsWith("utf-16"))
            name = "utf-8";
        if (name.isEmpty())
            return false;
        if (name == "utf-8" || name == "utf8") {
            out = QString::fromUtf8(body);
            usedName = QStringLiteral("UTF-8");
            return true;
        }
        QStringDecoder decoder(name.constData());
        if (!decoder.isValid())
            return false;
        out = decoder.decode(body);
        usedName = QString::fromLatin1(given);
        return true;
    };
    auto result = [&](QString text, const QString &name) {
        if (used)
            *used = name;
        return text;
    };
    QString out;
    if (decodeAs(headerCharset.toLatin1(), out))
        return result(out, usedName);
    if (body.startsWith("\xEF\xBB\xBF"))
        return result(QString::fromUtf8(body.mid(3)), QStringLiteral("UTF-8"));
    if (body.startsWith("\xFF\xFE") || body.startsWith("\xFE\xFF")) {
        const bool le = body.startsWith("\xFF\xFE");
        QStringDecoder utf16(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return result(utf16.decode(body.mid(2)), le ? QStringLiteral("UTF-16LE") : QStringLiteral("UTF-16BE"));
    }
    if (decodeAs(metaCharset(body), out))
        return result(out, usedName);
    QStringDecoder utf8(QStringConverter::Utf8);
    out = utf8.decode(body);
    if (!utf8.hasError())
        return result(out, QStringLiteral("UTF-8"));
    QStringDecoder windows1252("windows-1252");
    return result(windows1252.isValid() ? QString(windows1252.decode(body)) : QString::fromLatin1(body),
                  windows1252.isValid() ? QStringLiteral("windows-1252") : QStringLiteral("ISO-8859-1"));
}

QDateTime httpDate(const QByteArray &value)
{
    const QDateTime dt = http::parseHttpDate(value);
    return dt.isValid() ? dt.toLocalTime() : QDateTime();
}

double dayCount(const QDateTime &dt)
{
    if (!dt.isValid())
        return 0;
    return double(ZeroDateTime().msecsTo(QDateTime(dt.date(), dt.time()))) / 86400000.0;
}

} // namespace

namespace {

int failureCodeOf(http::ErrorKind kind)
{
    switch (kind) {
    case http::ErrorKind::DnsFailure: return tfNotResolved;
    case http::ErrorKind::ConnectFailure: return tfRefused;
    case http::ErrorKind::Timeout: return tfTimedOut;
    case http::ErrorKind::TlsError: return tfTLSRefused;
    case http::ErrorKind::TooLarge: return tfTooLarge;
    case http::ErrorKind::TooManyRedirects: return tfTooManyRedirects;
    case http::ErrorKind::BadScheme:
    case http::ErrorKind::BadUrl: return tfRefusedRedirect;
    default: return tfBrokenTransfer;
    }
}

// Failures that say nothing about one URL but about the host: its other URLs would
// fail the same way.
bool hostIsUnreachable(const http::Response &r)
{
    return r.status == -1 && (r.error == http::ErrorKind::DnsFailure || r.error == http::ErrorKind::ConnectFailure ||
                              r.error == http::ErrorKind::TlsError || r.error == http::ErrorKind::Timeout);
}

// The status of the URL itself: with redirects, the first answer's.
int ownStatus(const http::Response &r)
{
    return r.redirects.empty() ? r.status : r.redirects.front().status;
}

} // namespace

// Everything the worker's thread owns; made when the thread starts.
struct TURLWorker::Impl : IPageAnalysisHost, ILinkStore
{
    Impl(TURLWorker &w, TCrawlRun &run)
        : w(w), run(run), crawler(run.Crawler), s(run.Settings)
    {
    }

    TURLWorker &w;
    TCrawlRun &run;
    TDomainCrawler &crawler;
    const TCrawlRunSettings &s;

    TParser32 parser;
    db::Connection con;
    std::optional<db::Query> qPlaceholder, qParent, qFaulty;
    std::optional<TRowStatement> rUpdate, rA, rIMG, rH, rMeta, rLink;
    db::Transaction *tx = nullptr; // the open transaction while a job writes
    // Jobs share a transaction until it holds enough of them or grows old, or a job
    // found new URLs (they are handed out once their rows are committed); a job's rows
    // are never split across transactions. The transaction reads committed rows, so
    // that a URL found and committed by another worker after it began is updated.
    std::optional<db::Transaction> openTx;
    int jobsInTx = 0;
    QElapsedTimer txAge;
    static constexpr int kJobsPerTransaction = 32;
    static constexpr qint64 kTransactionAgeMs = 200;
    bool commitDue() const
    {
        return openTx && (jobsInTx >= kJobsPerTransaction || txAge.elapsed() >= kTransactionAgeMs);
    }

    // The URLs counted as analysed whose rows are in the open transaction.
    std::vector<QString> storedInTx;
    bool rowWriteFailed = false;
    bool lastCommitFailed = false;
    void uncountStored()
    {
        TResultURLDictionary &dict = crawler.ResultURLDictionary;
        for (const QString &url : storedInTx) {
            {
                std::lock_guard guard(dict.Lock());
                if (TURLNodeTreeData *r = dict.Find(url))
                    r->URLStatus = usNotAnalysed;
            }
            crawler.FProgressData.Add(crawler.FProgressData.FAnalysed, -1);
        }
    }
    void beginTransaction()
    {
        if (!openTx) {
            db::TransactionOptions options;
            options.isolation = db::Isolation::ReadCommitted;
            openTx.emplace(con, options);
            jobsInTx = 0;
            txAge.start();
        }
        tx = &*openTx;
    }
    void commitNow()
    {
        tx = nullptr;
        lastCommitFailed = false;
        if (openTx) {
            try {
                TCrawlRun::TDatabaseTurn turn(run);
                writePendingRows(*openTx);
                WriteTimer timer(run, TCrawlRun::wkCommit);
                openTx->commit();
            } catch (const std::exception &e) {
                log(TLogKind::DatabaseUpdate, QStringLiteral("CoreEngine Error 100080 (UrlworkerExecute - Commit) - [") +
                                                  threadId() + QStringLiteral("] - ") + QString::fromUtf8(e.what()));
                // None of the rows of this transaction were stored: their URLs count
                // as not analysed again, and the crawl stops.
                uncountStored();
                lastCommitFailed = true;
                run.ReportWriteFailure(QString::fromUtf8(e.what()));
            }
            storedInTx.clear();
            openTx.reset();
        }
        // The rows of the URLs found are visible now: hand those URLs over.
        if (links)
            links->ReleaseNewRecords();
    }
    http::HttpClient client;
    TURLPreparer preparer;
    TConnectionTrace trace;
    std::unique_ptr<TLinkDiscovery> links;
    bool addBlocker = false;

    // The job and its results.
    TURLJob job;
    QString upperURL;
    int level = -1;
    TURLFailureStatus failure = ufsNotAnalysed;
    int status = -1;
    int retryCount = 0;
    QString server, mimeType, encoding, charset, requestDateTime, rawHeader, source;
    double lastUpdated = 0;
    qint64 faultyLinks = 0;
    QElapsedTimer jobTimer;
    qint64 analysisTime = 0;
    TPageMeasures measures;
    bool bodyCut = false;
    qint64 bodyBytes = 0; // bytes of the decoded body, or the size the HEAD announced
    QString hostKey;
    bool heldByHost = false; // the host is being tried by another worker: the URL waits with it
    std::vector<TURLJob> hostWaiters; // URLs that waited for this job's request to their host

    void log(TLogKind kind, const QString &text) { crawler.Log(kind, text); }
    // The worker's system thread id, so that the entries of the workers can be told apart.
    QString threadId() const { return QString::number(w.m_systemThreadId.load()); }
    QString requestMethod; // of the request under way, recorded with its redirects
    http::Response request(bool head, const QString &url)
    {
        requestMethod = head ? QStringLiteral("HEAD") : QStringLiteral("GET");
        http::Response r = head ? client.head(url) : client.get(url);
        trace.EndOfRequest();
        LogAuthorizationChallenges(crawler.FLOGFile, r, job.URL);
        return r;
    }
    // A detail table's statement; a failure is logged and leaves the table out.
    void prepareDetail(std::optional<TRowStatement> &st, TLogKind kind, const QString &text, const QString &table,
                       const QStringList &columns)
    {
        try {
            st.emplace(con, table, columns);
        } catch (const std::exception &e) {
            log(kind, text + threadId() + QStringLiteral("] - ") + QString::fromUtf8(e.what()));
        }
    }

    // IPageAnalysisHost
    void AddURLItem(const QString &text, TLinkSource kind) override { links->AddURLItem(text, kind); }
    bool Terminated() const override { return w.m_terminated.load(); }
    void SetProgress(int p) override { w.FCurrentProgress = p; }

    // ILinkStore. The rows of the links a page names are kept until the page's own
    // rows are written and go to the database with them, in the order they were found,
    // in one database turn: taking a turn for each of a page's hundreds of link rows
    // left most workers waiting for one.
    struct PendingRow
    {
        enum Kind { Placeholder, Parent, Faulty } kind;
        qint64 id = 0;    // the URL's ID; the page's ID for a parent row
        int urlID = 0;    // parent row: the linked URL's ID
        QString url;      // placeholder: the URL; faulty: the extracted text
        QString parent, source; // faulty: the page and the link's source
    };
    std::function<void(int, const QString &, const QString &)> linkError; // as link discovery reports
    std::vector<PendingRow> pendingRows;
    void InsertPlaceholderRow(int id, const QString &url) override
    {
        pendingRows.push_back({PendingRow::Placeholder, id, 0, url, {}, {}});
        // A new outside host's name is looked up now, while the URL waits in the queue.
        if (run.Resolver && URLLocation(url, crawler.FParsedURLHost) != 0) {
            const QString host = NameToLookUp(url);
            if (!host.isEmpty())
                run.Resolver->Prefetch(host);
        }
    }
    // The host name of an http or https URL as it is looked up (ASCII, lower-case);
    // empty when it is an address or needs no lookup.
    static QString NameToLookUp(const QString &url)
    {
        if (!url.startsWith(QLatin1String("http"), Qt::CaseInsensitive))
            return {};
        const QUrl u(url, QUrl::TolerantMode);
        const QString scheme = u.scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            return {};
        const QString host = u.host(QUrl::EncodeUnicode).toLower();
        return THostResolver::LooksUp(host) ? host : QString();
    }
    void InsertParentRow(int pid, int urlid) override { InsertParentRowOf(pid, urlid, QString()); }
    void InsertParentRowOf(int pid, int urlid, const QString &url) override
    {
        pendingRows.push_back({PendingRow::Parent, pid, urlid, url, {}, {}});
    }
    // Counts a run of statements of one kind and the time they took, for the benchmark.
    struct WriteTimer
    {
        TCrawlRun::TWriteCost &cost;
        qint64 statements = 1, rows = 1;
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        WriteTimer(TCrawlRun &run, int kind, qint64 count = 1)
            : cost(run.WriteCosts[size_t(kind)]), statements(count), rows(count)
        {
        }
        ~WriteTimer()
        {
            cost.Statements.fetch_add(statements, std::memory_order_relaxed);
            cost.Rows.fetch_add(rows, std::memory_order_relaxed);
            cost.Ns.fetch_add(std::chrono::nanoseconds(std::chrono::steady_clock::now() - start).count(),
                              std::memory_order_relaxed);
        }
    };

    // Writes the kept rows into the transaction; the caller holds a database turn. A
    // failed row is logged as it always was and the others are written.
    void writePendingRows(db::Transaction &transaction)
    {
        std::vector<PendingRow> rows = std::exchange(pendingRows, {});
        for (const PendingRow &r : rows) {
            WriteTimer timer(run, r.kind == PendingRow::Placeholder ? TCrawlRun::wkPlaceholder
                                  : r.kind == PendingRow::Parent    ? TCrawlRun::wkParent
                                                                    : TCrawlRun::wkFaulty);
            try {
                switch (r.kind) {
                case PendingRow::Placeholder:
                    BindPlaceholderRow(*qPlaceholder, int(r.id), r.url);
                    qPlaceholder->execute(transaction);
                    break;
                case PendingRow::Parent:
                    qParent->setInt64(QStringLiteral("PID"), r.id);
                    qParent->setInt(QStringLiteral("URLID"), r.urlID);
                    qParent->execute(transaction);
                    break;
                case PendingRow::Faulty:
                    qFaulty->setString(QStringLiteral("PARENTURL"), r.parent);
                    qFaulty->setString(QStringLiteral("EXTRACTEDURL"), r.url);
                    qFaulty->setString(QStringLiteral("EXTRACTEDURLSOURCE"), r.source);
                    qFaulty->execute(transaction);
                    break;
                }
            } catch (const std::exception &e) {
                const QString message = QString::fromUtf8(e.what());
                if (r.kind == PendingRow::Faulty)
                    log(TLogKind::DatabaseInsert,
                        QStringLiteral("CoreEngine Error 100010 (AddFaultyItemToDataBase - Insert FaultyURLTable) - [") +
                            threadId() + QStringLiteral("] - ") + message + QStringLiteral(" | ") + r.url);
                else if (linkError)
                    linkError(r.kind == PendingRow::Placeholder ? 100010 : 100020, message, r.url);
            }
        }
    }

    void startUp();
    void resetJob();
    void runJob();
    void fetch();
    void classifyWithoutRequest();
    void applyHeaders(const http::Response &r);
    void countFailure(int st);
    void recordTransferFailure(const http::Response &r, const char *method);
    void addMimeType();
    void writeRows(bool analysed);
    void writeDetailRows();
    void finishAttempt(bool analysed);
    void putBack(bool asRetry);
    void putBackURL(const QString &url, bool asRetry);
};

void TURLWorker::Impl::startUp()
{
    db::ConnectionOptions options;
    options.user = crawler.FConnectionDefinition.UserName;
    options.password = crawler.FConnectionDefinition.Password;
    con = db::Connection::open(crawler.FConnectionDefinition.Registered ? crawler.FConnectionDefinition.Database
                                                                        : crawler.FResultDataBaseFileName,
                               options);
    AttachDataAccessErrorHandlers(con, crawler.FLOGFile, TErrorWriter::URLWorker, threadId());
    qPlaceholder.emplace(con, PlaceholderInsertSql());
    qParent.emplace(con, QLatin1String(kParentInsertSql));
    rUpdate.emplace(con, QStringLiteral("URLTable"), RowUpdateColumns(), QStringLiteral("ID"));
    // A URL's row is updated once, from its placeholder, whose texts are ''.
    rUpdate->LeaveEmptyTexts(PlaceholderNullTexts());
    qFaulty.emplace(con, QLatin1String(kFaultyInsertSql));
    if (s.OvelmarkMode) {
        if (s.SaveExtATagInfoInDB)
            prepareDetail(rA, TLogKind::DatabaseInsert, text100430("ATagDetailTable"), QStringLiteral("ATagDetailTable"),
                          QStringList{"ID", "ASOURCE", "ATITLE", "ALANG", "AHREFLANG", "AREL", "ATARGET", "AHREF",
                                      "ATYPE", "ACONTENT"});
        if (s.SaveExtImageInfoInDB)
            prepareDetail(rIMG, TLogKind::DatabaseInsert, text100430("IMGTagDetailTable"),
                          QStringLiteral("IMGTagDetailTable"),
                          QStringList{"ID", "IMGTAGURL", "IMGSOURCE", "IMGALT", "IMGTITLE", "IMGSRC", "IMGWIDTH",
                                      "IMGHEIGHT", "IMGTITLESIZE", "IMGALTSIZE", "IMGLANG", "HTTPSTATUS", "MIMETYPE"});
        if (s.SaveExtHTagInfoInDB)
            prepareDetail(rH, TLogKind::DatabaseInsert, text100420("HTagDetailTable"), QStringLiteral("HTagDetailTable"),
                          QStringList{"ID", "HTAGURL", "HTYPE", "HCONTENT", "HSIZE", "HSRC", "HTTPSTATUS", "MIMETYPE"});
        if (s.SaveExtMETATagInfoInDB)
            prepareDetail(rMeta, TLogKind::DatabaseInsert, text100420("MetaTagDetailTable"),
                          QStringLiteral("MetaTagDetailTable"), QStringList{"ID", "METASRC", "METANAME", "METACONTENT"});
        if (s.SaveExtLinkTagInfoInDB)
            prepareDetail(rLink, TLogKind::DatabaseInsert, text100420("LinkTagDetailTable"),
                          QStringLiteral("LinkTagDetailTable"),
                          QStringList{"ID", "LINKSRC", "LINKHREF", "LINKHREFLANG", "LINKREL", "LINKTARGET", "LINKTYPE"});
    }

    client.setUserAgent(s.UserAgent);
    client.setConnectTimeoutMs(s.ConnectionTimeOut);
    client.setReadTimeoutMs(s.ReadTimeOut);
    // However steadily a server drips its answer, a transfer ends: the connect time plus
    // twice the read time-out.
    if (s.ReadTimeOut > 0)
        client.setTotalTimeoutMs(std::max(s.ConnectionTimeOut, 0) + 2 * s.ReadTimeOut);
    client.setFollowRedirects(true);
    client.setMaxRedirects(s.MaxHTTPRedirect);
    // Keep-alive HTTP/1.1: thousands of requests a second with a closed connection
    // each would run the machine out of local ports.
    client.setHttpVersion(http::HttpVersion::Http11);
    client.setExtraHeaders({{"Accept", "*/*"}, {"Cache-Control", "no-cache"}});
    client.setMaxBodySize(s.MaxBodySize);
    if (!s.CaFile.isEmpty())
        client.setCaFile(s.CaFile);
    if (s.UseProxyServer)
        client.setProxy({s.ProxyServer, s.ProxyServerPort, s.ProxyUsername, s.ProxyPassword});
    else
        client.clearProxy();
    client.setTraceHook([this](const http::TraceEvent &e) { trace.OnHttpTrace(e, requestMethod); });

    preparer.FRootURL = crawler.FAnalyseURL;
    preparer.FParsedURLProtocol = crawler.FParsedURLProtocol;
    preparer.FStripOffParams = s.StripOffParams;
    preparer.FThreadID = w.m_systemThreadId.load();
    // Three lines per link: built only when they can reach an open log.
    if (crawler.FLOGFile.IsOpen() && crawler.FLOGFile.Allows(TLogKind::URLPreparation)) {
        preparer.OnTrace = [this](const QString &line) { log(TLogKind::URLPreparation, line); };
        preparer.OnValidationFailed = [this](const QString &line) { log(TLogKind::URLPreparation, line); };
    }
    preparer.OnFaultyURL = [this](const QString &linkSource, const QString &parent, const QString &extracted) {
        ++faultyLinks;
        if (!tx)
            return;
        pendingRows.push_back({PendingRow::Faulty, 0, 0, extracted, parent, linkSource});
    };

    TLinkDiscoveryShared shared;
    shared.Dictionary = &crawler.ResultURLDictionary;
    shared.Progress = &crawler.FProgressData;
    shared.Robots = &run.Robots;
    shared.UseRobotsExcludeList = s.UseRobotsExcludeList;
    shared.UseRobotsIncludeList = s.UseRobotsIncludeList;
    shared.RecordExcludedURL = [this](const QString &u) { crawler.RobotsExcludeURLList->Add(u); };
    shared.RecordIncludedURL = [this](const QString &u) { crawler.RobotsIncludeURLList->Add(u); };
    shared.ProgressMessages = &run.ProgressMessages;
    shared.AddItemMessages = &run.AddItemMessages;
    linkError = [this](int code, const QString &message, const QString &url) {
        QString text = QStringLiteral("CoreEngine Error %1").arg(code);
        if (code == 100010)
            text += QStringLiteral(" (AddItemToDataBase - Insert URLTable)");
        else if (code == 100020)
            text += QStringLiteral(" (AddItemToDataBase - Insert ParentURLTable)");
        text += QStringLiteral(" - [") + threadId() + QStringLiteral("]");
        if (code != 100030)
            text += QStringLiteral(" - ") + message + QStringLiteral(" | ") + url;
        if (code == 100020)
            text += QStringLiteral(" | ") + job.URL;
        log(TLogKind::DatabaseInsert, text);
    };
    shared.OnError = linkError;
    links = std::make_unique<TLinkDiscovery>(shared, preparer, *this, run.URLName, run.WWWURLName);
}

void TURLWorker::Impl::resetJob()
{
    level = -1;
    failure = ufsNotAnalysed;
    status = -1;
    server.clear();
    mimeType.clear();
    encoding.clear();
    charset.clear();
    requestDateTime.clear();
    rawHeader.clear();
    source.clear();
    lastUpdated = 0;
    faultyLinks = 0;
    analysisTime = 0;
    measures = TPageMeasures();
    bodyCut = false;
    bodyBytes = 0;
    hostKey.clear();
    heldByHost = false;
    trace.Clear();
    parser.Reset();
}

void TURLWorker::Impl::countFailure(int st)
{
    if (st > 399)
        ++retryCount;
}

void TURLWorker::Impl::applyHeaders(const http::Response &r)
{
    rawHeader = QString::fromLatin1(r.headers.toText());
    status = ownStatus(r);
    server = QString::fromLatin1(r.headers.value("Server"));
    mimeType = QString::fromLatin1(r.contentType);
    encoding.clear();
    if (rawHeader.toLower().contains(QLatin1String("gzip")))
        encoding = QStringLiteral("gzip");
    if (encoding.isEmpty())
        encoding = QString::fromLatin1(r.headers.value("Content-Encoding")).trimmed();
    if (encoding.isEmpty())
        encoding = QString::fromLatin1(r.headers.value("Transfer-Encoding")).trimmed();
    charset = charsetOf(mimeType);
    if (mimeType.isEmpty())
        mimeType = mimeTypeOfExtension(job.URL);
    const QDateTime date = httpDate(r.headers.value("Date"));
    requestDateTime = date.isValid() ? QLocale::system().toString(date, QLocale::ShortFormat) : QString();
    lastUpdated = dayCount(httpDate(r.headers.value("Last-Modified")));
    mimeType = cutAtSemicolon(mimeType);
}

void TURLWorker::Impl::addMimeType()
{
    if (!mimeType.isEmpty() && crawler.FMimeTypeList)
        crawler.FMimeTypeList->Add(mimeType);
}

void TURLWorker::Impl::recordTransferFailure(const http::Response &r, const char *method)
{
    status = failureCodeOf(r.error);
    const QString message = TransferFailureText(status) + QStringLiteral(": ") + r.errorMessage;
    trace.AddLine(QLatin1String(method) + QStringLiteral(" failed, ") + message, true);
    log(QLatin1String(method) == QLatin1String("HEAD") ? TLogKind::HTTPHead : TLogKind::HTTPGet,
        QStringLiteral("CoreEngine Error %1 - %2 [").arg(QLatin1String(method) == QLatin1String("HEAD") ? 100050 : 100070)
                .arg(QLatin1String(method)) +
            threadId() + QStringLiteral("] - ") + message + QStringLiteral(" | ") + job.URL);
    if (!r.headers.isEmpty() && rawHeader.isEmpty())
        rawHeader = QString::fromLatin1(r.headers.toText());
    // An outside host that cannot be reached is not asked again in this crawl; the
    // crawl's own host always is, a passing fault there must not lose the site.
    if (job.Location != 0 && hostIsUnreachable(r))
        run.Hosts.MarkUnreachable(hostKey, status);
}

void TURLWorker::Impl::fetch()
{
    const QString requestURL = EncodeURL(job.URL);
    hostKey = THostHealth::KeyOf(job.URL);
    if (const int failed = run.Hosts.Unreachable(hostKey)) {
        status = failed;
        trace.AddLine(QStringLiteral("Not requested: the host failed before (") + TransferFailureText(failed) +
                          QStringLiteral(")"),
                      true);
        return;
    }
    // An outside host is tried with one request before the others are sent; the URLs
    // that come meanwhile wait with the host and come back when it has answered.
    struct RequestTurn
    {
        Impl *impl = nullptr;
        bool answered = false;
        ~RequestTurn()
        {
            if (impl)
                impl->hostWaiters = impl->run.Hosts.EndRequest(impl->hostKey, answered);
        }
    } turn;
    // An outside host's name is looked up by the crawl's resolver, never by a worker:
    // while the answer is not in, the URL waits with the resolver.
    QByteArray knownAddresses;
    if (job.Location != 0 && run.Resolver) {
        const QString name = NameToLookUp(requestURL);
        QByteArray addresses;
        QString error;
        switch (name.isEmpty() ? THostResolver::TState::Found
                               : run.Resolver->Ask(name, &job, addresses, error)) {
        case THostResolver::TState::Pending:
            heldByHost = true;
            return;
        case THostResolver::TState::Failed: {
            http::Response failed;
            failed.status = -1;
            failed.error = http::ErrorKind::DnsFailure;
            failed.errorMessage = error;
            if (!run.Hosts.MarkUnreachable(hostKey, tfNotResolved)) {
                // Another URL of the host has been recorded with the failure.
                status = tfNotResolved;
                trace.AddLine(QStringLiteral("Not requested: the host failed before (") +
                                  TransferFailureText(status) + QStringLiteral(")"),
                              true);
                return;
            }
            requestMethod = QStringLiteral("HEAD");
            trace.OnHttpTrace({http::TraceKind::Info, error.toUtf8(), 0}, requestMethod);
            trace.EndOfRequest();
            recordTransferFailure(failed, "HEAD");
            return;
        }
        case THostResolver::TState::Found:
            if (!addresses.isEmpty()) {
                const QUrl u(requestURL, QUrl::TolerantMode);
                knownAddresses = name.toUtf8() + ':' +
                                 QByteArray::number(u.port(u.scheme().toLower() == QLatin1String("https") ? 443 : 80)) +
                                 ':' + addresses;
            }
            break;
        }
    }
    if (job.Location != 0) {
        if (!run.Hosts.BeginRequest(hostKey, job)) {
            heldByHost = true;
            return;
        }
        turn.impl = this;
    }
    if (w.m_terminated)
        return;

    if (!knownAddresses.isEmpty())
        client.setKnownAddresses({knownAddresses});
    http::Response head = request(true, requestURL);
    turn.answered = head.status > 0;
    if (head.error == http::ErrorKind::Aborted)
        return;
    bool needGetAnyway = false;
    QString answerType;   // the Content-Type of an error answer to the HEAD
    if (head.ok() && ownStatus(head) < 400) {
        applyHeaders(head);
        w.FCurrentProgress = 5;
    } else if (head.ok() && (head.status == 405 || head.status == 501) && head.redirects.empty()) {
        // The server does not answer HEAD: learn everything from the GET.
        needGetAnyway = true;
    } else if (!head.ok()) {
        recordTransferFailure(head, "HEAD");
        return;
    } else {
        const QString message = QStringLiteral("HTTP/1.1 %1").arg(head.status);
        if (!message.contains(QLatin1String("404")) && !message.contains(QLatin1String("DATA:")))
            log(TLogKind::HTTPHead, QStringLiteral("CoreEngine Error 100050 - HEAD [") + threadId() +
                                        QStringLiteral("] - ") + message + QStringLiteral(" | ") + job.URL);
        status = ownStatus(head);
        countFailure(status);
        rawHeader = QString::fromLatin1(head.headers.toText());
        answerType = QString::fromLatin1(head.contentType);
    }
    if (w.m_terminated)
        return;
    // A size the HEAD announced; the body's own size replaces it when a GET follows.
    if (head.ok())
        bodyBytes = head.headers.value("Content-Length").trimmed().toLongLong();
    if (mimeType.isEmpty())
        mimeType = mimeTypeOfExtension(job.URL);
    mimeType = cutAtSemicolon(mimeType);

    const QString lowerMime = mimeType.toLower();
    const bool pageType = lowerMime.contains(QLatin1String("html")) || lowerMime.contains(QLatin1String("xml")) ||
                          lowerMime.contains(QLatin1String("text/plain")) ||
                          mimeType == QLatin1String("application/x-httpd-php") ||
                          lowerMime.contains(QLatin1String("css"));
    // Whether a GET follows is decided as before; what is stored is the type the server
    // named, not a guess from the extension.
    if (!answerType.trimmed().isEmpty())
        mimeType = cutAtSemicolon(answerType.trimmed());
    addMimeType();
    if ((pageType || needGetAnyway) && job.Location == 0) {
        http::Response get = request(false, requestURL);
        if (get.error == http::ErrorKind::Aborted)
            return;
        const bool cut = get.error == http::ErrorKind::TooLarge;
        if ((get.ok() && ownStatus(get) < 400) || cut) {
            if (needGetAnyway) {
                applyHeaders(get);
                addMimeType();
            }
            bodyBytes = get.body.size();
            charset = charset.isEmpty() ? charsetOf(QString::fromLatin1(get.contentType)) : charset;
            // The charset stored is the one the page was decoded with, wherever it came from.
            source = decodeBody(get.body, charset, &charset);
            if (cut) {
                // What came is kept and stored, but the URL is marked as too large.
                bodyCut = true;
                recordTransferFailure(get, "GET");
            }
            if (mimeType.contains(QLatin1String("text/plain"), Qt::CaseInsensitive) &&
                source.contains(QLatin1String("DOCTYPE"), Qt::CaseInsensitive) &&
                source.contains(QLatin1String("HTML"), Qt::CaseInsensitive) &&
                source.contains(QLatin1String("BODY"), Qt::CaseInsensitive))
                mimeType = QStringLiteral("text/html");
            if (rawHeader.isEmpty())
                rawHeader = QString::fromLatin1(get.headers.toText());
        } else if (!get.ok()) {
            recordTransferFailure(get, "GET");
            source.clear();
            // A transfer cut short (reset, closed): its size is what came, not what the
            // HEAD announced.
            bodyBytes = get.body.size();
        } else {
            const QString message = QStringLiteral("HTTP/1.1 %1").arg(get.status);
            log(TLogKind::HTTPGet, QStringLiteral("CoreEngine Error 100070 - GET [") + threadId() +
                                       QStringLiteral("] - ") + message + QStringLiteral(" | ") + job.URL);
            status = ownStatus(get);
                countFailure(status);
        }
    }
    w.FCurrentProgress = 10;
}

void TURLWorker::Impl::classifyWithoutRequest()
{
    server.clear();
    if (upperURL.contains(QLatin1String("DATA:"))) {
        const qsizetype semi = job.URL.indexOf(u';');
        mimeType = semi < 0 ? QString() : job.URL.mid(5, semi - 5);
        if (failure == ufsNotAnalysed)
            failure = ufsEmbeddedData;
    } else if (failure == ufsNotAnalysed) {
        // An address of another scheme (ftp:, news:, file:) is not checked, not broken.
        failure = UncheckedScheme(job.URL).isEmpty() ? ufsFaultyLink : ufsNotChecked;
    }
    mimeType = cutAtSemicolon(mimeType);
    charset.clear();
    requestDateTime.clear();
    lastUpdated = 0;
}

void TURLWorker::Impl::writeDetailRows()
{
    const QVariant id = job.ID;
    // A failed row is logged and left out; the rest of the page's rows are written.
    auto guarded = [this](TLogKind kind, const QString &text, auto &&fn) {
        try {
            fn();
        } catch (const std::exception &e) {
            log(kind, text + threadId() + QStringLiteral("] - ") + QString::fromUtf8(e.what()));
        }
    };
    if (rA) {
        WriteTimer timer(run, TCrawlRun::wkATag, qint64(measures.ARows.size()));
        for (const TATagRow &r : measures.ARows)
            guarded(TLogKind::DatabaseInsert, text100430("ATagDetailTable"), [&] {
                rA->Execute(*tx, {id, r.Source, r.Title, r.Lang, r.HrefLang, r.Rel, r.Target, r.Href, r.Type,
                                  r.Content});
            });
    }
    if (rIMG) {
        WriteTimer timer(run, TCrawlRun::wkIMGTag, qint64(measures.IMGRows.size()));
        for (const TIMGTagRow &r : measures.IMGRows)
            guarded(TLogKind::DatabaseInsert, text100430("IMGTagDetailTable"), [&] {
                rIMG->Execute(*tx, {id, job.URL, r.Source, r.Alt, r.Title, r.Src, r.Width, r.Height, r.TitleSize,
                                    r.AltSize, r.Lang, status, mimeType});
            });
    }
    if (rH) { // one failed heading ends the heading rows of the page
        WriteTimer timer(run, TCrawlRun::wkHTag, qint64(measures.HRows.size()));
        guarded(TLogKind::DatabaseInsert, text100420("HTagDetailTable"), [&] {
            for (const THTagRow &r : measures.HRows)
                rH->Execute(*tx, {id, job.URL, r.Type, r.Content, r.Size, r.Source, status, mimeType});
        });
    }
    if (rMeta) { // a failed META row is logged whatever the database switches
        WriteTimer timer(run, TCrawlRun::wkMetaTag, qint64(measures.MetaRows.size()));
        for (const TMetaTagRow &r : measures.MetaRows)
            guarded(TLogKind::Mode, text100420("MetaTagDetailTable"),
                    [&] { rMeta->Execute(*tx, {id, r.Source, r.Name, r.Content}); });
    }
    if (rLink) {
        WriteTimer timer(run, TCrawlRun::wkLinkTag, qint64(measures.LinkRows.size()));
        for (const TLinkTagRow &r : measures.LinkRows)
            guarded(TLogKind::DatabaseInsert, text100420("LinkTagDetailTable"), [&] {
                rLink->Execute(*tx, {id, r.Source, r.Href, r.HrefLang, r.Rel, r.Target, r.Type});
            });
    }
}

void TURLWorker::Impl::writeRows(bool analysed)
{
    const TPageMeasures &m = measures;
    const TParser32 &p = parser;
    auto I = [](qint64 v) { return QVariant(qint32(v)); };
    const QDateTime lastUpdatedAt =
        lastUpdated != 0 ? ZeroDateTime().addMSecs(qint64(lastUpdated * 86400000.0)) : ZeroDateTime();
    // In the order of RowUpdateColumns().
    const std::vector<QVariant> v = {
        I(retryCount), I(status), I(usAnalysed), I(links->CurrentInternalLinks), I(links->CurrentExternalLinks),
        I(analysisTime), mimeType, requestDateTime, charset, server, I(job.Location), m.TagTitle,
        I(m.TitleLength), m.TagDocType, m.TagBase, pagetext::ListText(m.AlternateList),
        pagetext::ListText(m.CanonicalList), m.TagKeywords, I(m.KeywordsLength), I(m.KeywordsCount),
        m.TagDescription, I(m.DescriptionLength), trace.RedirectText(), pagetext::ListText(m.HTMLTagList),
        pagetext::ListText(m.CSSTagList), m.RobotsTag, m.RefreshTag, m.ExpiresTag, m.RevisitTag, m.AbstractTag,
        m.GoogleBotTag, trace.ConnectionText(), pagetext::ListText(p.Content), lastUpdatedAt, I(p.WordCount),
        I(p.DifferentWordsList.Count()), I(level), I(p.CharCount), I(m.PinterestCount), I(m.LinkedInCount),
        I(m.GPlusCount), I(p.HCount), I(p.H1Count), I(p.H2Count), I(p.H3Count), I(p.H4Count), I(p.H5Count),
        I(p.H6Count), I(m.KeywordsInTitleTag), m.KeywordsInTitleTagString, I(m.KeywordsInDescriptionTag),
        m.KeywordsInDescriptionTagString, I(m.KeywordsInHTags), m.KeywordsInHTagsString, I(job.URL.size()),
        I(failure), rawHeader, I(p.ContentSize), I(p.CleanedContentSize), I(bodyBytes), I(p.SourceCodeSize),
        QVariant(p.ContentSourceRatio), I(p.StyleCount), I(p.ScriptCount), I(p.CommentCount), I(p.CDATACount),
        I(p.DTDCount), I(p.PHPCount), I(p.XMLCount), I(p.IMGCount), I(p.VIDEOCount), I(p.DOCTypeCount),
        I(p.MetaCount), I(p.HTotal), I(p.TitleCount), I(p.BaseCount), source, pagetext::ListText(links->LinkList),
        analysed ? p.CreateDifferentWordsListString() : QString(), I(m.KeywordsInContent),
        m.KeywordsInContentString, I(p.DescriptionOccCount), I(p.KeywordsOccCount),
        I(qint64(p.ParsedATagList.size())), I(qint64(p.ParsedLinkTagList.size())), encoding, I(faultyLinks),
        QVariant(job.ID)};
    // The row's values are made and bound before the turn: the page's long texts are
    // converted while other workers write.
    bool bound = false;
    try {
        rUpdate->Bind(v);
        bound = true;
    } catch (const std::exception &e) {
        log(TLogKind::DatabaseUpdate, QStringLiteral("CoreEngine Error 100080 (UrlworkerExecute - Update URLTable) - [") +
                                          threadId() + QStringLiteral("] - ") + QString::fromUtf8(e.what()));
        rowWriteFailed = true;
        run.ReportWriteFailure(QString::fromUtf8(e.what()));
    }
    TCrawlRun::TDatabaseTurn turn(run);
    writePendingRows(*tx);
    if (analysed)
        writeDetailRows();
    if (!bound)
        return;
    try {
        WriteTimer timer(run, TCrawlRun::wkURLRow);
        rUpdate->Execute(*tx);
    } catch (const std::exception &e) {
        log(TLogKind::DatabaseUpdate, QStringLiteral("CoreEngine Error 100080 (UrlworkerExecute - Update URLTable) - [") +
                                          threadId() + QStringLiteral("] - ") + QString::fromUtf8(e.what()));
        // The row was not stored: the URL is not counted, and the crawl stops.
        rowWriteFailed = true;
        run.ReportWriteFailure(QString::fromUtf8(e.what()));
    }
}

void TURLWorker::Impl::finishAttempt(bool analysed)
{
    // Final: the site-wide counters, the row, the record, FAnalysed.
    if (status != -1 || analysed) {
        std::lock_guard guard(crawler.FGlobalAnalysisData.Lock);
        TGlobalAnalysisCounters &g = crawler.FGlobalAnalysisData;
        if (analysed && measures.PageCountersDue) {
            TPageCounterInput in;
            in.URL = job.URL;
            in.RawHeader = rawHeader;
            in.InternalLinks = links->CurrentInternalLinks;
            in.ExternalLinks = links->CurrentExternalLinks;
            in.FaultyLinksInSource = faultyLinks;
            in.Redirected = !trace.RedirectList().isEmpty();
            AddPageCounters(g, measures, parser, in, s);
        }
        if (status != -1)
            AddFinalCounters(g, status, job.Location, mimeType, encoding, lastUpdated);
    }
    w.FCurrentProgress = 90;
    writeRows(analysed);
    w.FCurrentProgress = 95;
}

void TURLWorker::Impl::putBack(bool asRetry)
{
    putBackURL(job.URL, asRetry);
}

void TURLWorker::Impl::putBackURL(const QString &url, bool asRetry)
{
    TResultURLDictionary &dict = crawler.ResultURLDictionary;
    std::lock_guard guard(dict.Lock());
    TURLNodeTreeData *r = dict.Find(url);
    if (!r)
        return;
    r->URLFailureStatus = ufsNotAnalysed;
    if (!asRetry) {
        dict.MarkWaiting(r);
        return;
    }
    r->URLHttpStatus = status;
    r->setMimeType(mimeType);
    r->URLRetryCount = retryCount;
    // The pause grows with the URL's failed requests, up to the maximum. The URL waits
    // in the queue for it; no worker sleeps, and other URLs go ahead meanwhile.
    const qint64 pause = std::min<qint64>(qint64(retryCount) * std::max(0, s.SleepTimeIncrementor),
                                          std::max(0, s.MaxSleepTime));
    if (pause > 0)
        dict.MarkWaitingAt(r, std::chrono::steady_clock::now() + std::chrono::milliseconds(pause));
    else
        dict.MarkWaiting(r);
}

void TURLWorker::Impl::runJob()
{
    resetJob();
    retryCount = job.RetryCount;
    preparer.FCurrentURL = job.URL;
    preparer.FCurrentRootURL = job.RootURL;
    links->AddBlocker = addBlocker;
    links->BeginPage(job.ID, job.Location, job.RootURL);
    jobTimer.start();
    upperURL = job.URL.toUpper();

    if (preparer.ValidURL(upperURL))
        fetch();
    else
        classifyWithoutRequest();
    if (heldByHost)
        return; // kept with its host, it comes back when the host's first request ends
    if (w.m_terminated) {
        putBack(false);
        return;
    }

    if (level == -1 && preparer.ValidURL(upperURL)) {
        QString st = job.URL;
        const qsizetype q = st.indexOf(u'?');
        if (q >= 0)
            st.truncate(q);
        const qsizetype proto = st.indexOf(crawler.FParsedURLProtocol);
        if (!crawler.FParsedURLProtocol.isEmpty() && proto >= 0)
            st.remove(proto, crawler.FParsedURLProtocol.size());
        const qsizetype sep = st.indexOf(QLatin1String("://"));
        if (sep >= 0)
            st.remove(sep, 3);
        if (st.endsWith(u'/'))
            st.chop(1);
        level = int(st.count(u'/'));
    }
    w.FCurrentProgress = 15;

    beginTransaction();
    bool analysed = false;
    bool abandoned = false;
    if (status < 400 && !source.isEmpty() && job.Location == 0 && !upperURL.contains(QLatin1String("DATA:"))) {
        TPageInput in{job.URL, mimeType, source, level};
        abandoned = !AnalysePage(in, s, parser, *this, measures);
        analysed = !abandoned && measures.Completed;
        if (analysed && failure == ufsNotAnalysed)
            failure = ufsNoFailure;
    }
    analysisTime = jobTimer.elapsed();

    const bool final = !abandoned && (retryCount >= s.MaxRetryCount || status < 400 || status >= tfNotResolved ||
                                      failure != ufsNotAnalysed);
    rowWriteFailed = false;
    if (final)
        finishAttempt(analysed);
    tx = nullptr;
    ++jobsInTx;
    if (commitDue() || abandoned || links->HasNewRecords()) {
        commitNow();
        if (lastCommitFailed)
            rowWriteFailed = true;
    }

    if (abandoned || rowWriteFailed) {
        putBack(false);
        return;
    }
    if (final) {
        {
            TResultURLDictionary &dict = crawler.ResultURLDictionary;
            std::lock_guard guard(dict.Lock());
            if (TURLNodeTreeData *r = dict.Find(job.URL)) {
                r->URLHttpStatus = status;
                r->setMimeType(mimeType);
                r->URLStatus = usAnalysed;
                r->URLFailureStatus = failure;
                r->URLRetryCount = retryCount;
                if (r->URLFailureStatus == ufsFaultyLink) {
                    std::lock_guard g(crawler.FGlobalAnalysisData.Lock);
                    ++crawler.FGlobalAnalysisData.FFAILEDURLS;
                }
            }
        }
        crawler.FProgressData.Add(crawler.FProgressData.FAnalysed, 1);
        if (openTx)
            storedInTx.push_back(job.URL); // counted before its commit: undone if that fails
    } else {
        putBack(true);
    }
}

TURLWorker::TURLWorker(int threadCounter, TCrawlRun &run)
    : m_threadCounter(threadCounter), m_run(run)
{
    m_thread = std::thread([this] { Execute(); });
}

TURLWorker::~TURLWorker()
{
    Terminate();
    WaitFor();
}

void TURLWorker::Terminate()
{
    m_terminated = true;
    {
        std::lock_guard guard(m_jobLock);
        if (d)
            d->client.abort();
    }
    m_jobCv.notify_all();
}

void TURLWorker::WaitFor()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool TURLWorker::TryHandOver(const TURLJob &job)
{
    if (!m_usable.load() || m_terminated.load())
        return false;
    {
        std::lock_guard guard(m_jobLock);
        if (m_hasJob || FWorkStatus.load() != 0)
            return false;
        m_job = job;
        m_hasJob = true;
        m_displayURL = job.URL;
        FWorkStatus.store(1, std::memory_order_release);
    }
    m_jobCv.notify_all();
    return true;
}

QString TURLWorker::CurrentURL() const
{
    std::lock_guard guard(m_jobLock);
    return m_displayURL;
}

void TURLWorker::Execute()
{
    TDomainCrawler &crawler = m_run.Crawler;
    auto sleepInterruptibly = [this](qint64 ms) {
        std::unique_lock guard(m_jobLock);
        m_jobCv.wait_for(guard, std::chrono::milliseconds(ms), [this] { return m_terminated.load(); });
    };
    m_systemThreadId = qint64(gettid());
    sleepInterruptibly(qint64(m_threadCounter) * 25);
    try {
        auto impl = std::make_unique<Impl>(*this, m_run);
        impl->startUp();
        std::lock_guard guard(m_jobLock);
        d = std::move(impl);
        if (m_terminated)
            d->client.abort();
    } catch (const std::exception &e) {
        m_usable = false;
        crawler.Log(TLogKind::Connection, QStringLiteral("CoreEngine Error 100090 - [%1] - ").arg(m_systemThreadId.load()) +
                                              QString::fromUtf8(e.what()));
        m_finished = true;
        m_run.NotifyIdle();
        return;
    }
    sleepInterruptibly(m_run.Settings.CreationDelay);

    // One job; a failure no step caught counts as a failed attempt.
    auto runGuarded = [&] {
        try {
            d->runJob();
        } catch (const std::exception &e) {
            // A failure no step caught: the attempt counts as failed, so that the URL
            // is tried again a limited number of times and never stays pending.
            crawler.Log(TLogKind::Connection, QStringLiteral("CoreEngine Error 100090 - [%1] - ").arg(m_systemThreadId.load()) +
                                                  QString::fromUtf8(e.what()) + QStringLiteral(" | ") + d->job.URL);
            d->commitNow();
            ++d->retryCount;
            if (d->retryCount >= m_run.Settings.MaxRetryCount) {
                TResultURLDictionary &dict = crawler.ResultURLDictionary;
                {
                    std::lock_guard guard(dict.Lock());
                    if (TURLNodeTreeData *r = dict.Find(d->job.URL)) {
                        r->URLStatus = usAnalysed;
                        r->URLRetryCount = d->retryCount;
                    }
                }
                crawler.FProgressData.Add(crawler.FProgressData.FAnalysed, 1);
            } else {
                d->putBack(true);
            }
        }
    };

    while (!m_terminated) {
        const qint64 maxItems = m_run.Settings.MaxAnalysisItems;
        const qint64 analysed = crawler.FProgressData.FAnalysed.load();
        if (m_run.Settings.AnalyseOnlySingleURL || (analysed > 0 && maxItems > 0 && analysed >= maxItems))
            d->addBlocker = true;
        if (crawler.FPaused.load())
            d->commitNow(); // a paused crawl keeps nothing uncommitted
        while (crawler.FPaused.load() && !m_terminated)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        bool idle;
        {
            std::lock_guard guard(m_jobLock);
            idle = !m_hasJob;
        }
        if (idle && (d->commitDue() || d->links->HasNewRecords()))
            d->commitNow(); // what was found must reach the distributor now
        {
            // An idle worker's open transaction is committed when it is due.
            std::unique_lock guard(m_jobLock);
            const auto ready = [this] { return m_hasJob || m_terminated.load(); };
            while (!ready()) {
                if (!d->openTx) {
                    m_jobCv.wait(guard, ready);
                } else if (!m_jobCv.wait_for(guard,
                                             std::chrono::milliseconds(std::max<qint64>(
                                                 0, Impl::kTransactionAgeMs - d->txAge.elapsed())),
                                             ready)) {
                    guard.unlock();
                    d->commitNow();
                    guard.lock();
                }
            }
            if (m_terminated)
                break;
            d->job = m_job;
        }
        if (d->job.URL.isEmpty()) {
            std::lock_guard guard(m_jobLock);
            m_hasJob = false;
            FWorkStatus = 0;
            continue;
        }
        crawler.FProgressData.Add(crawler.FProgressData.FActiveThreads, 1);
        runGuarded();
        // The URLs that waited for this job's request to their host: when the host
        // could not be reached they end here at once, each with its failure; when it
        // answered they go back to the queue for all workers.
        for (std::vector<TURLJob> waiters = std::exchange(d->hostWaiters, {}); !waiters.empty();
             waiters = std::exchange(d->hostWaiters, {})) {
            for (const TURLJob &held : waiters) {
                if (!m_terminated && m_run.Hosts.Unreachable(THostHealth::KeyOf(held.URL))) {
                    d->job = held;
                    runGuarded();
                } else {
                    d->putBackURL(held.URL, false);
                }
            }
        }
        crawler.FProgressData.DecrementActiveThreads();
        FCurrentProgress = 100;
        m_run.ProgressMessages.Post();
        {
            std::lock_guard guard(m_jobLock);
            m_hasJob = false;
            m_displayURL.clear();
            FWorkStatus.store(0, std::memory_order_release);
        }
        FCurrentProgress = 0;
        m_run.NotifyIdle();
    }

    FCurrentProgress = 100;
    if (d)
        d->commitNow();
    {
        std::unique_ptr<Impl> impl;
        {
            std::lock_guard guard(m_jobLock);
            impl = std::move(d);
        }
        impl.reset(); // queries, connection, client, parser
    }
    m_finished = true;
    m_run.ProgressMessages.Post();
}

QString PageCharsetOf(const QString &contentType)
{
    return charsetOf(contentType);
}

QString DecodePageBody(const QByteArray &body, const QString &headerCharset)
{
    return decodeBody(body, headerCharset);
}

} // namespace ovl
