/*
 * Fetches http and https URLs through one libcurl easy handle that a multi handle drives, so each
 * wait can be cut short by an abort, a read time-out or an overall deadline. HttpClient::send
 * checks each URL, has Impl::prepare set that request's options and headers, runs Impl::perform,
 * and follows redirects itself one hop at a time, recording every hop. While a transfer runs, the
 * static callbacks onHeader, onBody and onDebug reach the Impl through libcurl's user pointer.
 * They fill the Response that `current` points at, refresh lastActivity and feed the optional
 * trace hook. abort() may come from another thread: it sets an atomic flag and wakes the poll
 * under multiLock. The file also parses the three HTTP date forms and keeps an ordered,
 * case-insensitive header list.
 */
#include "platform/http/http_client.h"

#include <QTimeZone>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <utility>
#include <thread>

namespace ovl::http {

namespace {

using Clock = std::chrono::steady_clock;

// Header names match without regard to case; the HeaderList lookups and hideCredentials both use
// this test.
bool sameName(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QByteArray trimLineEnd(const char *data, size_t size)
{
    // Strips any run of trailing CR and LF, so "Server: x\r\n" becomes "Server: x"; trailing
    // blanks and tabs stay.
    while (size > 0 && (data[size - 1] == '\n' || data[size - 1] == '\r'))
        --size;
    return QByteArray(data, qsizetype(size));
}

bool isRedirectStatus(int status)
{
    // Only these five codes count as redirects, so 300 and 304 are never followed; onBody and send
    // apply the same test.
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Credentials must not reach the connection trace, which is stored with the crawl.
QByteArray hideCredentials(const QByteArray &line)
{
    // A line with no colon, or one that starts with a colon, is returned unchanged.
    const int colon = line.indexOf(':');
    if (colon <= 0)
        return line;
    const QByteArray name = line.left(colon).trimmed();
    if (sameName(name, "Authorization") || sameName(name, "Proxy-Authorization")) {
        QByteArray value = line.mid(colon + 1).trimmed();
        // Keeps the scheme word: "Authorization: Basic abc" becomes "Authorization: Basic
        // (hidden)", and a value without a blank becomes "Authorization: (hidden)".
        const int space = value.indexOf(' ');
        const QByteArray scheme = space > 0 ? value.left(space) : QByteArray();
        return name + ": " + (scheme.isEmpty() ? QByteArray() : scheme + ' ') + "(hidden)";
    }
    return line;
}

bool isTlsText(const QByteArray &text)
{
    // The prefix test is case-sensitive; it only decides whether a libcurl info line is traced as
    // Tls or as Info.
    static const char *const prefixes[] = {"SSL", "TLS", "ALPN", "Server certificate", "subject:",
                                           "issuer:", "start date:", "expire date:",
                                           "subjectAltName:", "CAfile:", "CApath:"};
    for (const char *p : prefixes)
        if (text.startsWith(p))
            return true;
    return false;
}

} // namespace

void ensureGlobalInit()
{
    static std::once_flag once;
    // If curl_global_init fails, the exception leaves call_once without setting the flag, so the
    // next call tries the initialisation again.
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw std::runtime_error("libcurl could not be initialised");
    });
}

const char *errorKindName(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::None: return "none";
    case ErrorKind::BadScheme: return "scheme not allowed";
    case ErrorKind::BadUrl: return "bad URL";
    case ErrorKind::DnsFailure: return "host not found";
    case ErrorKind::ConnectFailure: return "connection failed";
    case ErrorKind::Timeout: return "time-out";
    case ErrorKind::TlsError: return "TLS error";
    case ErrorKind::Aborted: return "aborted";
    case ErrorKind::TooLarge: return "body too large";
    case ErrorKind::TooManyRedirects: return "too many redirects";
    case ErrorKind::Transfer: return "transfer failed";
    }
    // Reached only for a value outside the listed enumerators.
    return "unknown";
}

namespace {

// Gives the 1-based month of a three-letter English abbreviation, in any case; full names and
// anything else give 0, which parseHttpDate rejects.
int monthIndex(const QByteArray &name)
{
    static const char *const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    const QByteArray lower = name.toLower();
    for (int i = 0; i < 12; ++i)
        if (lower == months[i])
            return i + 1;
    return 0;
}

bool allDigits(const QByteArray &s)
{
    // An empty string fails, and so does a sign, so "-1" is not taken as a number.
    return !s.isEmpty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

QTime clockTime(const QByteArray &hms)
{
    const QList<QByteArray> p = hms.split(':');
    // Needs exactly three colon-separated digit groups; anything else gives a null QTime, and
    // out-of-range parts such as 25:00:00 give an invalid one, which parseHttpDate turns down.
    if (p.size() != 3 || !allDigits(p[0]) || !allDigits(p[1]) || !allDigits(p[2]))
        return {};
    return QTime(p[0].toInt(), p[1].toInt(), p[2].toInt());
}

} // namespace

QDateTime parseHttpDate(const QByteArray &text)
{
    // Split on blanks and commas; the forms then differ in the number and order of words.
    QList<QByteArray> w;
    // simplified() runs before the commas become blanks, so "Sun, 06" turns into "Sun  06"; the
    // empty part this leaves is skipped, giving the words Sun 06 Nov 1994 08:49:37 GMT.
    for (const QByteArray &part : text.simplified().replace(',', ' ').split(' '))
        if (!part.isEmpty())
            w.push_back(part);
    int day = 0, month = 0, year = 0;
    QTime time;
    // The weekday word is never checked against the date.
    if (w.size() == 6 && allDigits(w[1]) && allDigits(w[3])) {
        // Sun, 06 Nov 1994 08:49:37 GMT
        day = w[1].toInt();
        month = monthIndex(w[2]);
        year = w[3].toInt();
        time = clockTime(w[4]);
        // Any zone word other than GMT, UTC or +0000 makes the whole date unreadable, not just
        // shifted.
        if (w[5].toUpper() != "GMT" && w[5].toUpper() != "UTC" && w[5] != "+0000")
            return {};
    } else if (w.size() == 4 && w[1].count('-') == 2) {
        // Sunday, 06-Nov-94 08:49:37 GMT; a two-digit year within 50 years of now.
        const QList<QByteArray> d = w[1].split('-');
        // For "Sunday, 06-Nov-94 08:49:37 GMT" the words are Sunday, 06-Nov-94, 08:49:37 and GMT;
        // only GMT is taken as the zone here.
        if (!allDigits(d[0]) || !allDigits(d[2]) || w[3].toUpper() != "GMT")
            return {};
        day = d[0].toInt();
        month = monthIndex(d[1]);
        year = d[2].toInt();
        // With a current year of 2030, "94" becomes 2094, which is more than 2080, so 1994 is
        // used; "31" becomes 2031 and stays. A four-digit year skips this step.
        if (d[2].size() == 2) {
            const int thisYear = QDate::currentDate().year();
            year += (thisYear / 100) * 100;
            if (year > thisYear + 50)
                year -= 100;
        }
        time = clockTime(w[2]);
    } else if (w.size() == 5 && allDigits(w[2]) && allDigits(w[4])) {
        // Sun Nov  6 08:49:37 1994
        month = monthIndex(w[1]);
        day = w[2].toInt();
        time = clockTime(w[3]);
        year = w[4].toInt();
    } else {
        return {};
    }
    const QDate date(year, month, day);
    // An unknown month, a day such as 31 Feb, or a bad time gives a null QDateTime; a valid result
    // is always in UTC.
    if (month == 0 || !date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, QTimeZone::utc());
}

const char *methodName(Method method)
{
    switch (method) {
    case Method::Head: return "HEAD";
    case Method::Get: return "GET";
    case Method::Post: return "POST";
    }
    // Reached only for a value outside the listed enumerators.
    return "GET";
}

// --- HeaderList ---

void HeaderList::add(const QByteArray &name, const QByteArray &value)
{
    // Appends even when the name is already present, so repeated headers such as Set-Cookie keep
    // both their order and every copy.
    m_entries.push_back({name, value});
}

bool HeaderList::contains(const QByteArray &name) const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const Header &h) { return sameName(h.name, name); });
}

QByteArray HeaderList::value(const QByteArray &name) const
{
    // Only the first match is returned. A missing header and an empty value both give an empty
    // array, so use contains() to tell them apart.
    for (const Header &h : m_entries)
        if (sameName(h.name, name))
            return h.value;
    return {};
}

std::vector<QByteArray> HeaderList::values(const QByteArray &name) const
{
    std::vector<QByteArray> out;
    // All values of the name, in the order they were added.
    for (const Header &h : m_entries)
        if (sameName(h.name, name))
            out.push_back(h.value);
    return out;
}

void HeaderList::appendToLast(const QByteArray &more)
{
    // Does nothing on an empty list, so a folded line with no header before it is lost.
    if (!m_entries.empty())
        m_entries.back().value += more;
}

QByteArray HeaderList::toText() const
{
    QByteArray out;
    // CRLF goes between entries but not after the last one; an empty list gives an empty array.
    for (const Header &h : m_entries) {
        if (!out.isEmpty())
            out += "\r\n";
        out += h.name + ": " + h.value;
    }
    return out;
}

// --- HttpClient ---

struct HttpClient::Impl
{
    // Attached to the multi handle only while perform runs, and reused across requests, so it
    // keeps its connections and cookies.
    CURL *easy = nullptr;
    CURLM *multi = nullptr;
    // Stays set until clearAbort(): every later send fails at once with Aborted.
    std::atomic<bool> abortRequested{false};
    std::mutex multiLock; // abort() wakes the multi handle while retireHandles() may swap it

    // settings
    QByteArray userAgent;
    int connectTimeoutMs = 30000;
    int readTimeoutMs = 30000;
    // Zero turns the read check or the total deadline off; the setters clamp negative values to
    // zero.
    int totalTimeoutMs = 0;
    bool followRedirects = true;
    int maxRedirects = 5;
    bool keepMethodOnRedirect = false;
    bool useProxy = false;
    Proxy proxy;
    HttpVersion version = HttpVersion::Http11;
    std::vector<Header> extraHeaders;
    // Zero means no limit.
    qint64 maxBodySize = 0;
    // When set, libcurl's Content-Length check is off, so onBody stores the first maxBodySize
    // bytes before the transfer stops with TooLarge.
    bool keepBodyPrefix = false;
    QByteArray caFile;
    QByteArray defaultCaFile;
    TraceHook trace;
    BodySink sink;
    std::vector<QByteArray> knownAddresses; // for the next request only

    // state of the running transfer
    Response *current = nullptr;
    bool tooLarge = false;
    bool sinkRefused = false;
    // Counts only bytes handed to the sink; without a sink, the size of the stored body is used
    // instead.
    qint64 bodyBytes = 0;
    // The read time-out starts only once the request headers have gone out, so waiting for a name
    // lookup, a connection or TLS falls under the connect time-out.
    bool requestSent = false;
    Clock::time_point lastActivity;
    qint64 bytesIn = 0;
    qint64 bytesOut = 0;
    // libcurl writes the text of a failure here; perform empties it before each transfer so that
    // an older message is never reported.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    Impl()
    {
        // The global init must come before any handle is made; the constructor throws if either
        // step fails.
        ensureGlobalInit();
        makeHandles();
    }

    void makeHandles()
    {
        // Called from the constructor and again by retireHandles, so each new pair of handles gets
        // the same fixed options.
        easy = curl_easy_init();
        multi = curl_multi_init();
        if (!easy || !multi)
            throw std::runtime_error("libcurl handle could not be created");
        // Options that never change for the handle's life.
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // send follows redirects itself, so that each hop is recorded, its scheme checked and its
        // method chosen.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        // Keeps libcurl from using signals.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");   // engine on, nothing loaded
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");  // every encoding libcurl decodes
        // The peer certificate and the host name are both checked, whatever CA file is used.
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        // The proxy's answer to CONNECT does not reach onHeader, so it can never become the
        // response.
        curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
        // Every callback gets this Impl as its user pointer; retireHandles detaches them before
        // the handles outlive it.
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::onBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        // The debug callback also tells us when the request went out and when bytes
        // arrive, which the read time-out needs; it only runs with VERBOSE on.
        curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &Impl::onDebug);
        curl_easy_setopt(easy, CURLOPT_DEBUGDATA, this);
        // Setting the CA file to null would leave no bundle at all, so keep the
        // built-in default to go back to.
        char *bundle = nullptr;
        // Some builds have no compiled-in bundle; defaultCaFile then stays empty and prepare
        // passes null.
        if (curl_easy_getinfo(easy, CURLINFO_CAINFO, &bundle) == CURLE_OK && bundle)
            defaultCaFile = bundle;
    }

    ~Impl()
    {
        // perform has already removed the easy handle from the multi handle, so each can be freed
        // on its own.
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
    }

    // Accepts and drops everything, so the retired transfer never writes into a Response again.
    static size_t discardBody(char *, size_t size, size_t count, void *) { return size * count; }

    // An aborted transfer still waiting for its name lookup: libcurl would wait for the
    // system's resolver to give up before it lets the handle go, which can take many
    // seconds. The handles are cut loose from this object and freed on a thread of
    // their own; this object goes on with new ones.
    void retireHandles()
    {
        // The old handles outlive this object's claim on them, so every callback and buffer that
        // points into it is cut first.
        curl_easy_setopt(easy, CURLOPT_VERBOSE, 0L);
        curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, nullptr);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, nullptr);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::discardBody);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
        // Because the thread starts and the new handles are made under the lock, a concurrent
        // abort() wakes either the old multi handle before it is handed off, or the new one.
        std::lock_guard guard(multiLock);
        // Removal comes before cleanup, and the thread is detached, so send returns without
        // waiting for the resolver.
        std::thread([oldEasy = easy, oldMulti = multi] {
            curl_multi_remove_handle(oldMulti, oldEasy);
            curl_easy_cleanup(oldEasy);
            curl_multi_cleanup(oldMulti);
        }).detach();
        easy = nullptr;
        multi = nullptr;
        // The new easy handle starts with no cookies and no pooled connections; those of the old
        // one are gone.
        makeHandles();
    }

    void traceLine(TraceKind kind, const QByteArray &text, qint64 bytes = 0)
    {
        if (!trace)
            return;
        // We are inside a libcurl callback: an exception must not cross it, and a
        // failing trace must not fail the transfer.
        try {
            trace(TraceEvent{kind, text, bytes});
        } catch (...) {
        }
    }

    static size_t onHeader(char *data, size_t size, size_t count, void *user)
    {
        auto *self = static_cast<Impl *>(user);
        // libcurl hands over one header line per call, including the status line and the final
        // blank line, for every response it reads; returning less than n would stop the transfer.
        const size_t n = size * count;
        self->lastActivity = Clock::now();
        Response *r = self->current;
        const QByteArray line = trimLineEnd(data, n);
        if (line.startsWith("HTTP/")) {
            // A new response begins (after a 100 Continue, say): only the last one counts.
            r->headers.clear();
            r->statusLine = line;
            const QList<QByteArray> parts = line.split(' ');
            // "HTTP/1.1 404 Not Found" gives status 404 and, from offset 8+3+2=13, the reason "Not
            // Found"; "HTTP/2 200" gives an empty reason.
            r->status = parts.size() > 1 ? parts[1].toInt() : -1;
            r->reason = parts.size() > 2 ? line.mid(parts[0].size() + parts[1].size() + 2).trimmed()
                                         : QByteArray();
        } else if (line.isEmpty()) {
            // end of the header block
        } else if ((line[0] == ' ' || line[0] == '\t') && !r->headers.isEmpty()) {
            // obsolete line folding: continues the previous header's value
            r->headers.appendToLast(' ' + line.trimmed());
        } else {
            const int colon = line.indexOf(':');
            // Lines with no colon, or with the colon first, are dropped.
            if (colon > 0)
                r->headers.add(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
        }
        return n;
    }

    static size_t onBody(char *data, size_t size, size_t count, void *user)
    {
        auto *self = static_cast<Impl *>(user);
        // Returning less than n makes libcurl end the transfer with CURLE_WRITE_ERROR; perform
        // reports the flags set here ahead of that code.
        const size_t n = size * count;
        self->lastActivity = Clock::now();
        if (self->sink) {
            const Response &r = *self->current;
            // The body of a redirect that will be followed is not the one asked for.
            if (self->followRedirects && isRedirectStatus(r.status) && r.headers.contains("Location"))
                return n;
            qint64 take = qint64(n);
            // With a limit of 100, 90 bytes already taken and a 20-byte piece, only 10 bytes go to
            // the sink and the transfer then stops.
            if (self->maxBodySize > 0 && self->bodyBytes + take > self->maxBodySize) {
                take = self->maxBodySize - self->bodyBytes;
                self->tooLarge = true;
            }
            bool accepted = true;
            try {
                // A zero-byte piece never reaches the sink.
                accepted = take <= 0 || self->sink(r, data, take);
            } catch (...) {
                accepted = false;   // an exception must not cross libcurl
            }
            self->bodyBytes += take;
            if (!accepted) {
                self->sinkRefused = true;
                return 0;
            }
            // Even when the sink took the last part, a cut piece still stops the transfer.
            return self->tooLarge ? 0 : n;
        }
        QByteArray &body = self->current->body;
        // With a limit of 100, 90 bytes stored and 20 arriving, 10 are appended and the body ends
        // at exactly 100 bytes.
        if (self->maxBodySize > 0 && body.size() + qint64(n) > self->maxBodySize) {
            body.append(data, qsizetype(self->maxBodySize - body.size()));
            self->tooLarge = true;
            return 0;   // stops the transfer with CURLE_WRITE_ERROR
        }
        body.append(data, qsizetype(n));
        return n;
    }

    static int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *user)
    {
        auto *self = static_cast<Impl *>(user);
        switch (type) {
        case CURLINFO_TEXT: {
            const QByteArray text = trimLineEnd(data, size);
            if (!text.isEmpty())
                self->traceLine(isTlsText(text) ? TraceKind::Tls : TraceKind::Info, text);
            break;
        }
        case CURLINFO_HEADER_OUT:
            // libcurl passes the whole request header block in one call; setting requestSent here
            // starts the read time-out.
            self->requestSent = true;
            self->lastActivity = Clock::now();
            if (self->trace) {
                const QList<QByteArray> lines = QByteArray(data, qsizetype(size)).split('\n');
                for (const QByteArray &l : lines) {
                    // Every line of the block is traced on its own, with Authorization and
                    // Proxy-Authorization values masked.
                    const QByteArray line = l.endsWith('\r') ? l.chopped(1) : l;
                    if (!line.isEmpty())
                        self->traceLine(TraceKind::HeaderOut, hideCredentials(line));
                }
            }
            break;
        case CURLINFO_HEADER_IN: {
            self->lastActivity = Clock::now();
            // Traced exactly as received; the parsing happens in onHeader.
            const QByteArray line = trimLineEnd(data, size);
            if (!line.isEmpty())
                self->traceLine(TraceKind::HeaderIn, line);
            break;
        }
        case CURLINFO_DATA_IN:
            self->lastActivity = Clock::now();
            // The running total goes out as the event's byte count, next to the size of this
            // piece.
            self->bytesIn += qint64(size);
            self->traceLine(TraceKind::DataIn, "Received " + QByteArray::number(qint64(size)) + " bytes",
                       self->bytesIn);
            break;
        case CURLINFO_DATA_OUT:
            self->lastActivity = Clock::now();
            self->bytesOut += qint64(size);
            self->traceLine(TraceKind::DataOut, "Sent " + QByteArray::number(qint64(size)) + " bytes",
                       self->bytesOut);
            break;
        case CURLINFO_SSL_DATA_IN:
            // Encrypted records keep the transfer alive for the read time-out without being
            // traced.
            self->lastActivity = Clock::now();
            break;
        default:
            break;
        }
        return 0;
    }

    static void fail(Response &r, ErrorKind kind, const QString &message)
    {
        r.error = kind;
        r.errorMessage = message;
    }

    static ErrorKind kindOf(CURLcode code)
    {
        switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL: return ErrorKind::BadScheme;
        case CURLE_URL_MALFORMAT: return ErrorKind::BadUrl;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: return ErrorKind::DnsFailure;
        case CURLE_COULDNT_CONNECT:
        case CURLE_PROXY: return ErrorKind::ConnectFailure;
        case CURLE_OPERATION_TIMEDOUT: return ErrorKind::Timeout;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_USE_SSL_FAILED: return ErrorKind::TlsError;
        case CURLE_ABORTED_BY_CALLBACK: return ErrorKind::Aborted;
        case CURLE_FILESIZE_EXCEEDED: return ErrorKind::TooLarge;
        default: return ErrorKind::Transfer;
        }
    }

    // Sets the options of one request; the handle keeps its connections and cookies.
    curl_slist *prepare(const QByteArray &url, Method method, const Request &request)
    {
        // The handle is reused, so every option that an earlier request may have set is set or
        // reset here.
        curl_easy_setopt(easy, CURLOPT_URL, url.constData());
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);   // also clears NOBODY and POST
        if (method == Method::Head) {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else if (method == Method::Post) {
            // The size is set before COPYPOSTFIELDS so libcurl copies exactly that many bytes, and
            // a body with zero bytes in it goes out whole.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.constData());
        }
        // A null agent clears the one from an earlier request, and then no User-Agent header is
        // sent.
        curl_easy_setopt(easy, CURLOPT_USERAGENT, userAgent.isEmpty() ? nullptr : userAgent.constData());
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(connectTimeoutMs));
        curl_easy_setopt(easy, CURLOPT_HTTP_VERSION,
                         version == HttpVersion::Http10 ? long(CURL_HTTP_VERSION_1_0)
                                                        : long(CURL_HTTP_VERSION_1_1));
        // The size check on Content-Length would refuse a HEAD of a large file.
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                         curl_off_t(method == Method::Head || keepBodyPrefix ? 0 : maxBodySize));
        // An empty caFile falls back to the bundle read when the handle was made.
        const QByteArray &bundle = caFile.isEmpty() ? defaultCaFile : caFile;
        curl_easy_setopt(easy, CURLOPT_CAINFO, bundle.isEmpty() ? nullptr : bundle.constData());

        if (useProxy) {
            const QByteArray host = proxy.host.toUtf8();
            curl_easy_setopt(easy, CURLOPT_PROXY, host.constData());
            curl_easy_setopt(easy, CURLOPT_PROXYPORT, long(proxy.port));
            curl_easy_setopt(easy, CURLOPT_PROXYTYPE, long(CURLPROXY_HTTP));
            if (!proxy.user.isEmpty()) {
                const QByteArray user = proxy.user.toUtf8();
                const QByteArray password = proxy.password.toUtf8();
                curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, user.constData());
                curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, password.constData());
                // Only Basic is offered to the proxy.
                curl_easy_setopt(easy, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
            } else {
                // Clears credentials left by an earlier proxy setting.
                curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, nullptr);
                curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, nullptr);
            }
        } else {
            curl_easy_setopt(easy, CURLOPT_PROXY, "");   // "" also ignores http_proxy & co.
            curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, nullptr);
            curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, nullptr);
        }

        curl_slist *list = nullptr;
        // libcurl sends "Name;" as a header with an empty value, whereas "Name:" would remove the
        // header; the extra headers go before the request's own.
        auto addHeader = [&list](const Header &h) {
            const QByteArray line = h.value.isEmpty() ? h.name + ";" : h.name + ": " + h.value;
            list = curl_slist_append(list, line.constData());
        };
        for (const Header &h : extraHeaders)
            addHeader(h);
        for (const Header &h : request.headers)
            addHeader(h);
        if (method == Method::Post) {
            if (!request.contentType.isEmpty())
                addHeader({"Content-Type", request.contentType});
            list = curl_slist_append(list, "Expect:");   // no 100-continue round trip
        }
        // libcurl keeps this pointer without copying the list, so the caller must detach it from
        // the handle before freeing it.
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
        return list;
    }

    // Runs one transfer to its end, the read time-out, the deadline or an abort.
    void perform(Response &r, std::optional<Clock::time_point> deadline)
    {
        // Resets every per-transfer field, so nothing from the previous hop or request leaks in;
        // the hop list and finalUrl of r are left alone.
        current = &r;
        tooLarge = false;
        sinkRefused = false;
        bodyBytes = 0;
        requestSent = false;
        bytesIn = bytesOut = 0;
        errorBuffer[0] = 0;
        r.status = -1;
        r.statusLine.clear();
        r.reason.clear();
        r.headers.clear();
        r.body.clear();

        CURLcode result = CURLE_OK;
        bool done = false;
        bool aborted = false;
        bool idle = false;
        bool overdue = false;
        lastActivity = Clock::now();
        curl_multi_add_handle(multi, easy);
        for (;;) {
            int running = 0;
            const CURLMcode mc = curl_multi_perform(multi, &running);
            int left = 0;
            // All queued messages are read, but only DONE for this easy handle ends the loop.
            while (CURLMsg *msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) {
                    result = msg->data.result;
                    done = true;
                }
            }
            if (done)
                break;
            if (mc != CURLM_OK) {
                // A multi-level error has no easy code of its own, so it is reported as
                // FAILED_INIT, which kindOf maps to Transfer.
                result = CURLE_FAILED_INIT;
                break;
            }
            if (abortRequested.load()) {
                aborted = true;
                break;
            }
            // The wait is capped at 200 ms, so the abort flag and both time-outs are checked at
            // least that often.
            int waitMs = 200;
            if (deadline) {
                // A server that drips a byte now and then never trips the read time-out.
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
                if (left <= 0) {
                    overdue = true;
                    break;
                }
                waitMs = std::min<int>(waitMs, int(left));
            }
            if (readTimeoutMs > 0 && requestSent) {
                const auto idleFor = std::chrono::duration_cast<std::chrono::milliseconds>(
                    Clock::now() - lastActivity).count();
                if (idleFor >= readTimeoutMs) {
                    idle = true;
                    break;
                }
                // With a read time-out of 30000 ms and 29950 ms idle, the next wait is 50 ms.
                waitMs = std::min<int>(waitMs, int(readTimeoutMs - idleFor));
            }
            // Returns early when curl has work, when its own timers fire, or on abort().
            curl_multi_poll(multi, nullptr, 0, std::max(waitMs, 1), nullptr);
        }
        curl_off_t lookedUp = 0;
        // A lookup time of zero means the name lookup had not finished, which is the case
        // retireHandles exists for.
        curl_easy_getinfo(easy, CURLINFO_NAMELOOKUP_TIME_T, &lookedUp);
        if (aborted && lookedUp == 0 && !useProxy) {
            current = nullptr;
            retireHandles();
            // Here status stays -1 and no timings are read, since the old handle is gone.
            fail(r, ErrorKind::Aborted, QStringLiteral("The request was aborted"));
            return;
        }
        curl_multi_remove_handle(multi, easy);   // closes the connection of an unfinished transfer
        current = nullptr;

        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        // No response at all gives 0 from libcurl, which is stored as -1.
        r.status = status > 0 ? int(status) : -1;
        r.contentType = r.headers.value("Content-Type");
        curl_off_t t = 0;
        // Timings are in microseconds, counted from the start of this hop.
        curl_easy_getinfo(easy, CURLINFO_NAMELOOKUP_TIME_T, &t);
        r.timings.nameLookupUs = t;
        curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &t);
        r.timings.connectUs = t;
        curl_easy_getinfo(easy, CURLINFO_APPCONNECT_TIME_T, &t);
        r.timings.tlsUs = t;
        curl_easy_getinfo(easy, CURLINFO_STARTTRANSFER_TIME_T, &t);
        r.timings.firstByteUs = t;
        curl_easy_getinfo(easy, CURLINFO_TOTAL_TIME_T, &t);
        r.timings.totalUs = t;

        // Our own flags come before libcurl's code, since stopping in onBody shows up only as a
        // generic write error.
        if (aborted) {
            fail(r, ErrorKind::Aborted, QStringLiteral("The request was aborted"));
        } else if (idle) {
            fail(r, ErrorKind::Timeout,
                 QStringLiteral("Read time-out: no data for %1 ms").arg(readTimeoutMs));
        } else if (overdue) {
            fail(r, ErrorKind::Timeout,
                 QStringLiteral("The request took longer than %1 ms").arg(totalTimeoutMs));
        } else if (sinkRefused) {
            fail(r, ErrorKind::Transfer, QStringLiteral("The response body could not be stored"));
        } else if (tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
            fail(r, ErrorKind::TooLarge,
                 QStringLiteral("The response body is larger than %1 bytes").arg(maxBodySize));
        } else if (result == CURLE_OUT_OF_MEMORY) {
            // libcurl refuses a header line or a header block past its 100 KB limit with
            // this code and no text of its own: the user would read "Out of memory".
            const QString detail = errorBuffer[0] ? QString::fromUtf8(errorBuffer)
                                                  : QString::fromUtf8(curl_easy_strerror(result));
            fail(r, ErrorKind::Transfer,
                 QStringLiteral("The response was refused: its headers are larger than the 100 KB the transfer "
                                "library accepts (%1)")
                     .arg(detail));
        } else if (result != CURLE_OK) {
            const QString message = errorBuffer[0] ? QString::fromUtf8(errorBuffer)
                                                   : QString::fromUtf8(curl_easy_strerror(result));
            fail(r, kindOf(result), message);
        }
    }
};

// Throws if libcurl cannot be initialised or a handle cannot be made.
HttpClient::HttpClient() : d(std::make_unique<Impl>()) {}
HttpClient::~HttpClient() = default;

void HttpClient::setUserAgent(const QString &userAgent) { d->userAgent = userAgent.toUtf8(); }
// Negative values are clamped to zero; like every setter here, it takes effect at the next
// prepare.
void HttpClient::setConnectTimeoutMs(int ms) { d->connectTimeoutMs = std::max(ms, 0); }
void HttpClient::setReadTimeoutMs(int ms) { d->readTimeoutMs = std::max(ms, 0); }
void HttpClient::setTotalTimeoutMs(int ms) { d->totalTimeoutMs = std::max(ms, 0); }
void HttpClient::setFollowRedirects(bool on) { d->followRedirects = on; }
void HttpClient::setMaxRedirects(int maxRedirects) { d->maxRedirects = std::max(maxRedirects, 0); }
void HttpClient::setKeepMethodOnRedirect(bool on) { d->keepMethodOnRedirect = on; }
// The entries are in libcurl's CURLOPT_RESOLVE form and apply to the first hop of the next send
// only.
void HttpClient::setKnownAddresses(std::vector<QByteArray> entries)
{
    d->knownAddresses = std::move(entries);
}

void HttpClient::setProxy(const Proxy &proxy)
{
    // Nothing changes when the proxy is refused, so an earlier proxy stays in use.
    if (proxy.host.isEmpty() || proxy.port <= 0 || proxy.port > 65535)
        throw std::invalid_argument("proxy needs a host and a port between 1 and 65535");
    d->proxy = proxy;
    d->useProxy = true;
}
void HttpClient::clearProxy()
{
    d->proxy = Proxy{};
    d->useProxy = false;
}
void HttpClient::setHttpVersion(HttpVersion version) { d->version = version; }
void HttpClient::setExtraHeaders(std::vector<Header> headers) { d->extraHeaders = std::move(headers); }
void HttpClient::setMaxBodySize(qint64 bytes) { d->maxBodySize = std::max<qint64>(bytes, 0); }
void HttpClient::setKeepBodyPrefix(bool on) { d->keepBodyPrefix = on; }
// Local 8-bit encoding, since libcurl opens the file by its path.
void HttpClient::setCaFile(const QString &path) { d->caFile = path.toLocal8Bit(); }
void HttpClient::setTraceHook(TraceHook hook) { d->trace = std::move(hook); }
void HttpClient::setBodySink(BodySink sink) { d->sink = std::move(sink); }

// Empty body, content type and extra headers.
Response HttpClient::head(const QString &url) { return send({Method::Head, url, {}, {}, {}}); }
Response HttpClient::get(const QString &url) { return send({Method::Get, url, {}, {}, {}}); }
Response HttpClient::post(const QString &url, const QByteArray &body, const QByteArray &contentType)
{
    return send({Method::Post, url, body, contentType, {}});
}

namespace {

// Checks that a URL may be requested; returns its wire form, or sets the error.
QByteArray checkedUrl(const QUrl &url, Response &r)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (url.scheme().isEmpty() && url.host().isEmpty())) {
        r.error = ErrorKind::BadUrl;
        r.errorMessage = QStringLiteral("Not a valid URL: %1").arg(url.toString());
        return {};
    }
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        r.error = ErrorKind::BadScheme;
        r.errorMessage = QStringLiteral("Only http and https URLs are fetched, not \"%1\"").arg(url.scheme());
        return {};
    }
    if (url.host().isEmpty()) {
        r.error = ErrorKind::BadUrl;
        r.errorMessage = QStringLiteral("The URL has no host: %1").arg(url.toString());
        return {};
    }
    // The fragment never goes on the wire, and the encoded form is what libcurl receives.
    return url.adjusted(QUrl::RemoveFragment).toEncoded();
}

} // namespace

Response HttpClient::send(const Request &request)
{
    // One Response is reused across every hop; it ends with the last hop's status, headers and
    // body, plus the hop list.
    Response r;
    QUrl url(request.url, QUrl::TolerantMode);
    // Set before any check, so even an unusable URL reports the text that was asked for.
    r.finalUrl = request.url;
    Request current = request;
    std::optional<Clock::time_point> deadline;
    if (d->totalTimeoutMs > 0)
        deadline = Clock::now() + std::chrono::milliseconds(d->totalTimeoutMs);
    for (;;) {
        const QByteArray wire = checkedUrl(url, r);
        // Stops at the first URL that fails the check.
        if (!r.ok())
            return r;
        r.finalUrl = url.toString();
        // Checked once per hop, so an abort between hops stops the chain before the next request.
        if (d->abortRequested.load()) {
            Impl::fail(r, ErrorKind::Aborted, QStringLiteral("The request was aborted"));
            return r;
        }
        curl_slist *headers = d->prepare(wire, current.method, current);
        // libcurl copies the entries into the handle's name cache when the transfer starts.
        curl_slist *known = nullptr;
        // The exchange empties the list on the first hop, so later hops resolve names normally.
        for (const QByteArray &entry : std::exchange(d->knownAddresses, {}))
            known = curl_slist_append(known, entry.constData());
        if (known)
            curl_easy_setopt(d->easy, CURLOPT_RESOLVE, known);
        d->perform(r, deadline);
        // Both lists are detached from the handle before they are freed, because the handle keeps
        // only their pointers.
        curl_easy_setopt(d->easy, CURLOPT_HTTPHEADER, nullptr);
        curl_slist_free_all(headers);
        if (known) {
            curl_easy_setopt(d->easy, CURLOPT_RESOLVE, nullptr);
            curl_slist_free_all(known);
        }
        if (!r.ok())
            return r;

        const QByteArray location = r.headers.value("Location");
        // A redirect status without a Location header is returned as an ordinary response.
        if (!d->followRedirects || !isRedirectStatus(r.status) || location.isEmpty())
            return r;
        // With a limit of 5, five hops are followed and the sixth redirect fails; a limit of 0
        // fails on the first redirect, and r still holds that redirect response.
        if (int(r.redirects.size()) >= d->maxRedirects) {
            Impl::fail(r, ErrorKind::TooManyRedirects,
                       QStringLiteral("Too many redirects: the limit is %1").arg(d->maxRedirects));
            return r;
        }
        const QString locationText = QString::fromUtf8(location);
        const QUrl target = url.resolved(QUrl(locationText, QUrl::TolerantMode));
        {
            // A redirect elsewhere than http or https is refused before it is followed;
            // the redirect response stays the result.
            Response check;
            // A separate Response is used so that r keeps the status and headers of the redirect.
            checkedUrl(target, check);
            if (!check.ok()) {
                Impl::fail(r, check.error, check.errorMessage);
                return r;
            }
        }
        RedirectHop hop;
        // The URL of the hop just fetched, before url moves on to the target.
        hop.url = r.finalUrl;
        hop.method = current.method;
        hop.status = r.status;
        hop.location = locationText;
        hop.target = target.toString();
        hop.timings = r.timings;
        r.redirects.push_back(hop);
        // The trace gets the target and the number of hops so far.
        d->traceLine(TraceKind::Redirect, hop.target.toUtf8(), qint64(r.redirects.size()));

        // As browsers do: 303 turns every method but HEAD into GET, and so do 301 and
        // 302 for a POST; 307 and 308 repeat the request as it was.
        // With keepMethodOnRedirect only 303 ("see other") makes the change.
        if (current.method == Method::Post
            && (r.status == 303 || (!d->keepMethodOnRedirect && (r.status == 301 || r.status == 302)))) {
            // The body and content type go too, so the next hop is a plain GET without
            // Content-Type or Expect.
            current.method = Method::Get;
            current.body.clear();
            current.contentType.clear();
        }
        url = target;
    }
}

void HttpClient::abort()
{
    // The flag is set first, so the loop that the wake-up frees sees it at once.
    d->abortRequested.store(true);
    std::lock_guard guard(d->multiLock);
    curl_multi_wakeup(d->multi);   // the one multi call that is safe from another thread
}

void HttpClient::clearAbort() { d->abortRequested.store(false); }
bool HttpClient::isAborted() const { return d->abortRequested.load(); }

std::vector<QByteArray> HttpClient::cookies() const
{
    std::vector<QByteArray> out;
    curl_slist *list = nullptr;
    // Each entry is one cookie line in libcurl's cookie-list form; the list libcurl returns is
    // freed here.
    if (curl_easy_getinfo(d->easy, CURLINFO_COOKIELIST, &list) == CURLE_OK) {
        for (curl_slist *p = list; p; p = p->next)
            out.emplace_back(p->data);
        curl_slist_free_all(list);
    }
    return out;
}

// Drops every cookie the handle holds in memory.
void HttpClient::clearCookies() { curl_easy_setopt(d->easy, CURLOPT_COOKIELIST, "ALL"); }

} // namespace ovl::http
