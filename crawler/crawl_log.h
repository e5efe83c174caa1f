#pragma once
// The crawl log: one UTF-8 text file per crawl into which the controller and its
// threads write an entry for each failed step, chosen by a log mode and sixteen
// switches; and the connection trace each worker keeps of its HTTP client.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>

class QFile;

namespace ovl {

namespace http {
struct TraceEvent;
struct Response;
}
namespace db {
class Connection;
}

// The sixteen log switches, in their declared order.
struct TLogSwitches
{
    bool FUseLOGDatabase = false;          // database group: needed by every database entry
    bool FUseLOGHTTP = false;              // HTTP group: needed by every HTTP entry
    bool FUseLOGURLEncoding = false;       // URL group: needed by every URL entry
    bool FUseLOGConnection = false;        // connection: data-access error handlers
    bool FUseLOGConnectionDestroy = false; // no entry of its own
    bool FUseLOGConnectionPrepare = false; // with FUseLOGConnection: controller and domain worker handlers
    bool FUseLOGDatabaseSelect = false;
    bool FUseLOGDatabaseUpdate = false;
    bool FUseLOGDatabaseInsert = false;
    bool FUSeLOGDatabasePrepare = false;
    bool FUseLOGHTTPErrors = false;        // no entry of its own
    bool FUseLOGHTTPGet = false;
    bool FUseLOGHTTPHead = false;
    bool FUseLOGURLValidation = false;     // no entry of its own
    bool FUseLOGURLPreparation = false;
    bool FUseLGOURLEncoding = false;

    bool Any() const;
};

// The kinds of entries, each with the switches it needs besides FLOGMode = 1.
enum class TLogKind {
    Mode,             // FLOGMode = 1 alone
    DatabaseSelect,   // FUseLOGDatabase + FUseLOGDatabaseSelect
    DatabaseUpdate,   // FUseLOGDatabase + FUseLOGDatabaseUpdate
    DatabaseInsert,   // FUseLOGDatabase + FUseLOGDatabaseInsert
    DatabasePrepare,  // FUseLOGDatabase + FUSeLOGDatabasePrepare
    HTTPGet,          // FUseLOGHTTP + FUseLOGHTTPGet
    HTTPHead,         // FUseLOGHTTP + FUseLOGHTTPHead
    URLPreparation,   // FUseLOGURLEncoding + FUseLOGURLPreparation
    URLEncoding,      // FUseLOGURLEncoding + FUseLGOURLEncoding
    ConnectionWorker, // FUseLOGConnection (a URL worker's data-access handlers)
    Connection,       // FUseLOGConnection + FUseLOGConnectionPrepare
};

bool LogAllows(int logMode, const TLogSwitches &switches, TLogKind kind);

// The date and time of an entry in the user's locale: short date, a blank, long
// time; the time is left out at exactly midnight.
QString LogStamp(const QDateTime &moment);
// LogStamp of the current moment.
QString LogStampNow();
// The user's long time format without a time-zone name.
QString LocaleLongTimeFormat();

// Fixed texts of the crawl engine's error entries.
namespace logtext {
inline constexpr const char *DomainCrawler = "[DOMAINCRAWLER]";
inline constexpr const char *DomainWorker = "[DOMAINWORKER]";
// "CoreEngine Error <code> - [DOMAINCRAWLER] - "
QString ControllerError(int code);
} // namespace logtext

class TCrawlLog;

// Who attaches the data-access error handlers: the controller, a URL worker (named
// by its system thread id) or the domain worker.
enum class TErrorWriter { Controller, URLWorker, DomainWorker };

// Attaches a writer's data-access error handlers to a connection: every error of
// the connection (code 100100) or of a statement on it (100120) is written to the
// log under the writer's switches, then goes on to the step that ran it.
void AttachDataAccessErrorHandlers(db::Connection &con, TCrawlLog &log, TErrorWriter writer,
                                   const QString &threadId = QString());

class TCrawlLog
{
public:
    TCrawlLog();
    ~TCrawlLog();
    TCrawlLog(const TCrawlLog &) = delete;
    TCrawlLog &operator=(const TCrawlLog &) = delete;

    // The mode and switches that decide which entries Write() lets through.
    void Configure(int logMode, const TLogSwitches &switches);
    int LogMode() const { return m_mode; }
    const TLogSwitches &Switches() const { return m_switches; }
    bool Allows(TLogKind kind) const { return LogAllows(m_mode, m_switches, kind); }

    // Creates the file anew (replacing one of that name) with a UTF-8 byte-order
    // mark. Throws std::runtime_error when it cannot be created.
    void Open(const QString &fileName);
    void Close();
    bool IsOpen() const;
    QString FileName() const;

    // Appends one entry, written to the file at once; callable from any thread.
    // Nothing happens while no file is open.
    void WriteToLOGFile(const QString &LOGText);
    // Appends the entry when the switches of its kind are set.
    void Write(TLogKind kind, const QString &LOGText);

private:
    int m_mode = 0;
    TLogSwitches m_switches;
    mutable std::mutex m_lock;
    std::unique_ptr<QFile> m_file;
    std::atomic<bool> m_open{false};
};

// The connection and redirect lists of one worker's fetch, filled by its HTTP
// client's events and stored with the URL's row. Used on the worker's thread only.
class TConnectionTrace
{
public:
    static constexpr const char *EndMarker = "#|CES|#";

    void Clear();

    void StatusHandler(const QString &statusText);
    void SocketAllocatedHandler();
    void BeforeBindHandler();
    void AfterBindHandler();
    void ConnectedHandler();
    void DisconnectedHandler();
    void HeaderAvailableHandler(const QStringList &headerLines);
    void WorkBeginHandler(bool reading, qint64 expected);
    void WorkHandler(bool reading, qint64 count);
    void WorkEndHandler(bool reading);
    void RedirectHandler(const QString &target, const QString &method, int redirectCount);
    // Any other line the HTTP layer's trace hook reports.
    void AddLine(const QString &text, bool endMarker = false);
    // Feeds one event of the HTTP client's trace hook into the lists; method is the
    // request's ("GET" or "HEAD"), recorded with each redirect.
    void OnHttpTrace(const http::TraceEvent &event, const QString &method);
    // Called when a request of the client has returned: closes a transfer that was
    // under way with its "completed" line.
    void EndOfRequest();

    const QStringList &ConnectionList() const { return m_connection; }
    const QStringList &RedirectList() const { return m_redirect; }
    QString LastRedirectURL() const { return m_lastRedirect; }
    // The lists as stored in CONNECTIONLIST and REDIRECTLIST: lines joined by CR LF.
    QString ConnectionText() const;
    QString RedirectText() const;

private:
    QStringList m_connection;
    QStringList m_redirect;
    QString m_lastRedirect;
    bool m_inHeader = false;
    bool m_reading = false, m_writing = false;
    qint64 m_expected = 0; // Content-Length of the response being read, 0 when unknown
};

// The four authorization entries ("CoreEngine Error - AuthorizationHandler - " + URL,
// ...), written when the log mode is 1. which: "AuthorizationHandler",
// "ProxyAuthorizationHandler", "SelectAuthorizationHandler" or
// "SelectProxyAuthorizationHandler".
void LogAuthorizationEvent(TCrawlLog &log, const QString &which, const QString &url);
// The entries for a response that asks for credentials: a 401 with a
// WWW-Authenticate header (the scheme is chosen, then credentials are asked for),
// a 407 with a Proxy-Authenticate header (the same for the proxy). No credentials
// are supplied: the client goes on as it would without them.
void LogAuthorizationChallenges(TCrawlLog &log, const http::Response &response, const QString &url);

} // namespace ovl
