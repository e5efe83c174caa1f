/*
 * Writes the crawl's trace log. TLogSwitches and LogAllows decide, per kind of entry, whether that
 * entry is written. TCrawlLog writes stamped one-line entries to a UTF-8 file under a mutex.
 * TConnectionTrace turns the HTTP client's trace events into a list of connection lines and a list
 * of redirects. Further helpers route authorization challenges and database errors into the log.
 * Each thread caches its time stamps per second, so a burst of lines formats the time only once.
 */
#include "crawler/crawl_log.h"

#include "platform/db/database.h"
#include "platform/http/http_client.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>

#include <limits>
#include <stdexcept>

namespace ovl {

// True as soon as any one switch is set, even a detail switch whose group switch is off, for which
// LogAllows still gives false.
bool TLogSwitches::Any() const
{
    return FUseLOGDatabase || FUseLOGHTTP || FUseLOGURLEncoding || FUseLOGConnection
           || FUseLOGConnectionDestroy || FUseLOGConnectionPrepare || FUseLOGDatabaseSelect
           || FUseLOGDatabaseUpdate || FUseLOGDatabaseInsert || FUSeLOGDatabasePrepare
           || FUseLOGHTTPErrors || FUseLOGHTTPGet || FUseLOGHTTPHead || FUseLOGURLValidation
           || FUseLOGURLPreparation || FUseLGOURLEncoding;
}

bool LogAllows(int logMode, const TLogSwitches &s, TLogKind kind)
{
    // Only mode 1 writes anything; every other mode refuses every kind, Mode included.
    if (logMode != 1)
        return false;
    switch (kind) {
    case TLogKind::Mode: return true;
    // Each detail kind needs its group switch as well as its own switch. For example, FUseLOGHTTP
    // set with FUseLOGHTTPGet unset gives false for HTTPGet. The URL kinds hang on
    // FUseLOGURLEncoding.
    case TLogKind::DatabaseSelect: return s.FUseLOGDatabase && s.FUseLOGDatabaseSelect;
    case TLogKind::DatabaseUpdate: return s.FUseLOGDatabase && s.FUseLOGDatabaseUpdate;
    case TLogKind::DatabaseInsert: return s.FUseLOGDatabase && s.FUseLOGDatabaseInsert;
    case TLogKind::DatabasePrepare: return s.FUseLOGDatabase && s.FUSeLOGDatabasePrepare;
    case TLogKind::HTTPGet: return s.FUseLOGHTTP && s.FUseLOGHTTPGet;
    case TLogKind::HTTPHead: return s.FUseLOGHTTP && s.FUseLOGHTTPHead;
    case TLogKind::URLPreparation: return s.FUseLOGURLEncoding && s.FUseLOGURLPreparation;
    case TLogKind::URLEncoding: return s.FUseLOGURLEncoding && s.FUseLGOURLEncoding;
    case TLogKind::ConnectionWorker: return s.FUseLOGConnection;
    case TLogKind::Connection: return s.FUseLOGConnection && s.FUseLOGConnectionPrepare;
    }
    // Reached only for a value outside the enumerators listed above.
    return false;
}

QString LocaleLongTimeFormat()
{
    QString f = QLocale::system().timeFormat(QLocale::LongFormat);
    // Qt's long format names the time zone; the log shows the wall-clock time only.
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b\\s*"));
    f.replace(zone, QString());
    return f.trimmed();
}

QString LogStamp(const QDateTime &moment)
{
    // Every trace line carries a stamp, and a page gives dozens of lines within one
    // second: each thread keeps the text of the last second it stamped.
    static const QLocale loc = QLocale::system();
    // The locale and the format are read once per process; a later change of the system locale
    // does not reach the stamps.
    static const QString timeFormat = LocaleLongTimeFormat();
    thread_local qint64 lastSecond = std::numeric_limits<qint64>::min();
    thread_local QString lastStamp;
    const qint64 second = moment.toSecsSinceEpoch();
    // A moment of exactly 00:00:00.000 is stamped with its date alone, and it neither uses nor
    // replaces the cache.
    const bool midnight = moment.time() == QTime(0, 0);
    // The cache is keyed on whole seconds, so 12:00:05.100 and 12:00:05.900 return the same text.
    if (!midnight && second == lastSecond)
        return lastStamp;
    QString s = loc.toString(moment.date(), QLocale::ShortFormat);
    if (!midnight)
        s += u' ' + loc.toString(moment.time(), timeFormat);
    if (!midnight) {
        lastSecond = second;
        lastStamp = s;
    }
    return s;
}

QString LogStampNow()
{
    // The local time of every trace line costs a look at the time zone file; within
    // one second the stamp is the same text.
    thread_local qint64 lastSecond = std::numeric_limits<qint64>::min();
    thread_local QString lastStamp;
    // Comparing the epoch milliseconds first means the local date and time, with its time zone
    // lookup, is built only once per new second.
    const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
    if (second != lastSecond) {
        lastStamp = LogStamp(QDateTime::currentDateTime());
        lastSecond = second;
    }
    return lastStamp;
}

QString logtext::ControllerError(int code)
{
    // The result ends in " - " so that the message text can be appended directly.
    return QStringLiteral("CoreEngine Error %1 - [DOMAINCRAWLER] - ").arg(code);
}

TCrawlLog::TCrawlLog() = default;
TCrawlLog::~TCrawlLog() { Close(); }

void TCrawlLog::Configure(int logMode, const TLogSwitches &switches)
{
    m_mode = logMode;
    m_switches = switches;
}

void TCrawlLog::Open(const QString &fileName)
{
    std::lock_guard guard(m_lock);
    // Marks the log closed and drops any earlier file first, so a failed open leaves the log
    // closed while the exception propagates to the caller.
    m_open = false;
    m_file.reset();
    auto file = std::make_unique<QFile>(fileName);
    // Truncate empties an existing file; Unbuffered sends each entry straight to the file without
    // holding it in a Qt buffer.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw std::runtime_error("cannot create the log file " + fileName.toStdString() + ": "
                                 + file->errorString().toStdString());
    static const char bom[] = "\xEF\xBB\xBF";
    // A UTF-8 byte order mark comes first, matching the encoding of the entries written
    // afterwards.
    file->write(bom, 3);
    m_file = std::move(file);
    m_open = true;
}

void TCrawlLog::Close()
{
    std::lock_guard guard(m_lock);
    m_open = false;
    if (m_file) {
        m_file->close();
        m_file.reset();
    }
}

bool TCrawlLog::IsOpen() const
{
    return m_open;
}

QString TCrawlLog::FileName() const
{
    std::lock_guard guard(m_lock);
    return m_file ? m_file->fileName() : QString();
}

void TCrawlLog::WriteToLOGFile(const QString &LOGText)
{
    // A quick check before the text work; the m_file test under the lock below still covers a
    // Close that happens in between.
    if (!m_open)
        return;
    // An entry is one line: line breaks inside a message (the database engine's
    // messages have several lines) become blanks.
    QString text = LOGText;
    // The CRLF pair is replaced first so that it becomes one blank and not two: "a\r\nb" gives "a
    // b".
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    // The stamp is taken before the lock; the entry is written as one piece under it.
    const QByteArray entry = (LogStampNow() + QStringLiteral(" - ") + text
                              + u'\r').toUtf8();
    std::lock_guard guard(m_lock);
    if (m_file)
        m_file->write(entry);
}

void TCrawlLog::Write(TLogKind kind, const QString &LOGText)
{
    if (Allows(kind))
        WriteToLOGFile(LOGText);
}

void TConnectionTrace::Clear()
{
    // Unlike EndOfRequest, Clear also empties the connection lines and the redirect list.
    m_connection.clear();
    m_redirect.clear();
    m_lastRedirect.clear();
    m_inHeader = false;
    m_reading = m_writing = false;
    m_expected = 0;
}

void TConnectionTrace::EndOfRequest()
{
    // Closes any transfer still open with its completed line, writing first and then reading, and
    // keeps both lists as they are.
    if (m_writing)
        WorkEndHandler(false);
    if (m_reading)
        WorkEndHandler(true);
    m_reading = m_writing = false;
    m_inHeader = false;
    m_expected = 0;
}

void TConnectionTrace::OnHttpTrace(const http::TraceEvent &event, const QString &method)
{
    const QString text = QString::fromUtf8(event.text).trimmed();
    // Any event other than an incoming header ends a header block, so the next header line opens a
    // new "Header available" group.
    if (event.kind != http::TraceKind::HeaderIn)
        m_inHeader = false;
    switch (event.kind) {
    case http::TraceKind::Info:
        if (text.isEmpty())
            break;
        // The library speaks again once the body is in: the transfer is complete.
        if (m_reading) {
            WorkEndHandler(true);
            m_reading = false;
        }
        // The library's own lines stand for the socket events of the connection.
        if (text.startsWith(QLatin1String("Trying ")))
            SocketAllocatedHandler();
        // Every non-empty info line is also logged as a status line; for "Trying " it follows the
        // socket line.
        StatusHandler(text);
        if (text.startsWith(QLatin1String("Connected to ")))
            ConnectedHandler();
        else if (text.startsWith(QLatin1String("Closing connection"))
                 || (text.startsWith(QLatin1String("Connection #")) && text.endsWith(QLatin1String("closed"))))
            DisconnectedHandler();
        break;
    case http::TraceKind::Tls:
        if (!text.isEmpty())
            StatusHandler(text);
        break;
    case http::TraceKind::HeaderOut:
        if (!text.isEmpty())
            AddLine(text);
        break;
    case http::TraceKind::HeaderIn:
        if (text.isEmpty()) {
            m_inHeader = false;
            break;
        }
        if (text.startsWith(QLatin1String("HTTP/"))) {
            // A new response: what was read of an earlier one is complete.
            if (m_reading)
                WorkEndHandler(true);
            m_reading = false;
            m_expected = 0;
            m_inHeader = false;
        }
        if (!m_inHeader) {
            AddLine(QStringLiteral("Header available"), true);
            m_inHeader = true;
        }
        if (text.startsWith(QLatin1String("Content-Length:"), Qt::CaseInsensitive))
            m_expected = text.mid(15).trimmed().toLongLong();
        AddLine(text, true);
        break;
    case http::TraceKind::DataIn:
        if (!m_reading) {
            // The reading start logs the Content-Length seen in the headers, or 0 when there was
            // none.
            WorkBeginHandler(true, m_expected);
            m_reading = true;
        }
        WorkHandler(true, event.bytes);
        break;
    case http::TraceKind::DataOut:
        if (!m_writing) {
            // The writing start logs the bytes of the first outgoing chunk as its maximum.
            WorkBeginHandler(false, event.bytes);
            m_writing = true;
        }
        WorkHandler(false, event.bytes);
        break;
    case http::TraceKind::Redirect:
        if (m_reading)
            WorkEndHandler(true);
        m_reading = false;
        // The client numbers the hops of each request from 1.
        RedirectHandler(text, method, int(event.bytes));
        break;
    }
}

void TConnectionTrace::AddLine(const QString &text, bool endMarker)
{
    QString line = LogStampNow() + QStringLiteral(" - ") + text;
    if (endMarker)
        line += QLatin1StringView(EndMarker);
    m_connection << line;
}

void TConnectionTrace::StatusHandler(const QString &statusText) { AddLine(statusText, true); }
void TConnectionTrace::SocketAllocatedHandler() { AddLine(QStringLiteral("Socket allocated")); }
void TConnectionTrace::BeforeBindHandler() { AddLine(QStringLiteral("Before bind")); }
void TConnectionTrace::AfterBindHandler() { AddLine(QStringLiteral("After bind"), true); }
void TConnectionTrace::ConnectedHandler() { AddLine(QStringLiteral("Connected")); }
void TConnectionTrace::DisconnectedHandler() { AddLine(QStringLiteral("Disconnected")); }

void TConnectionTrace::HeaderAvailableHandler(const QStringList &headerLines)
{
    if (headerLines.isEmpty())
        return;
    AddLine(QStringLiteral("Header available"), true);
    for (const QString &h : headerLines)
        AddLine(h, true);
}

void TConnectionTrace::WorkBeginHandler(bool reading, qint64 expected)
{
    m_connection << LogStampNow()
                        + (reading ? QStringLiteral(" - Start reading - maximum: ")
                                   : QStringLiteral(" - Start writing - maximum: "))
                        + QString::number(expected);
}

void TConnectionTrace::WorkHandler(bool reading, qint64 count)
{
    m_connection << LogStampNow()
                        + (reading ? QStringLiteral(" - Read to position: ")
                                   : QStringLiteral(" - Written to position: "))
                        + QString::number(count);
}

void TConnectionTrace::WorkEndHandler(bool reading)
{
    AddLine(reading ? QStringLiteral("Reading completed") : QStringLiteral("Writing completed"));
}

void TConnectionTrace::RedirectHandler(const QString &target, const QString &method, int redirectCount)
{
    m_redirect << target + QStringLiteral("#|TCS|#") + method + QStringLiteral("#|TCS|#")
                      + QString::number(redirectCount) + QStringLiteral("#|TS|#");
    m_lastRedirect = target;
}

namespace {
// Each line gets a CRLF, the last one included; an empty list gives an empty string.
QString joinLines(const QStringList &lines)
{
    QString s;
    for (const QString &l : lines)
        s += l + QStringLiteral("\r\n");
    return s;
}
} // namespace

QString TConnectionTrace::ConnectionText() const { return joinLines(m_connection); }
QString TConnectionTrace::RedirectText() const { return joinLines(m_redirect); }

void LogAuthorizationEvent(TCrawlLog &log, const QString &which, const QString &url)
{
    // Written as kind Mode, so every entry appears whenever the log mode is 1, whatever the
    // switches say.
    log.Write(TLogKind::Mode, QStringLiteral("CoreEngine Error - ") + which + QStringLiteral(" - ") + url);
}

void LogAuthorizationChallenges(TCrawlLog &log, const http::Response &response, const QString &url)
{
    // Nothing is logged unless response.ok() holds. A 401 with WWW-Authenticate or a 407 with
    // Proxy-Authenticate each give two entries.
    if (!response.ok())
        return;
    if (response.status == 401 && response.headers.contains("WWW-Authenticate")) {
        LogAuthorizationEvent(log, QStringLiteral("SelectAuthorizationHandler"), url);
        LogAuthorizationEvent(log, QStringLiteral("AuthorizationHandler"), url);
    } else if (response.status == 407 && response.headers.contains("Proxy-Authenticate")) {
        LogAuthorizationEvent(log, QStringLiteral("SelectProxyAuthorizationHandler"), url);
        LogAuthorizationEvent(log, QStringLiteral("ProxyAuthorizationHandler"), url);
    }
}

void AttachDataAccessErrorHandlers(db::Connection &con, TCrawlLog &log, TErrorWriter writer, const QString &threadId)
{
    // The hook holds the log by reference, so the log must outlive the connection's use of the
    // hook; writer and threadId are copied into it.
    con.setErrorHook([&log, writer, threadId](const db::DbError &e, db::ErrorOrigin origin) {
        // Connection errors get 100100; transaction and query errors both get 100120.
        const int code = origin == db::ErrorOrigin::Connection ? 100100 : 100120;
        const QString initiator = origin == db::ErrorOrigin::Connection    ? QStringLiteral("Connection")
                                  : origin == db::ErrorOrigin::Transaction ? QStringLiteral("Transaction")
                                                                           : QStringLiteral("Query");
        // Controller and domain-worker entries need the connection prepare switch; URL-worker
        // entries are written with FUseLOGConnection alone.
        switch (writer) {
        case TErrorWriter::Controller:
            log.Write(TLogKind::Connection, logtext::ControllerError(code) + e.message() + QStringLiteral(" | Sender - ")
                                                + initiator + QStringLiteral(" | Initiator - ") + initiator);
            break;
        case TErrorWriter::URLWorker:
            log.Write(TLogKind::ConnectionWorker, QStringLiteral("CoreEngine Error %1 - [").arg(code) + threadId
                                                      + QStringLiteral("] - ") + e.message() + QStringLiteral(" | ")
                                                      + initiator);
            break;
        case TErrorWriter::DomainWorker:
            log.Write(TLogKind::Connection,
                      QStringLiteral("CoreEngine Error %1 - [DOMAINWORKER] - ").arg(code) + e.message());
            break;
        }
    });
}

} // namespace ovl
