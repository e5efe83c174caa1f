#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

namespace ovl::http {

// Prepares libcurl for use by any thread. Called by every HttpClient constructor;
// code that makes its own curl handles (SMTP, say) calls it first as well.
void ensureGlobalInit();

// How a request ended when it did not end with a response.
// A response with any status (404 and 500 included) is ErrorKind::None: what a status
// means is the caller's business.
enum class ErrorKind {
    None,
    BadScheme,         // not an http or https URL (also a redirect to one); nothing was sent
    BadUrl,            // not a URL at all, or without a host; nothing was sent
    DnsFailure,        // the host (or the proxy's host) could not be resolved
    ConnectFailure,    // refused, unreachable, or the proxy failed
    Timeout,           // connect time-out, or no data for the read time-out
    TlsError,          // handshake failed or the certificate was not accepted
    Aborted,           // abort() was called
    TooLarge,          // the body grew past the cap; the transfer was stopped
    TooManyRedirects,  // one more redirect than the limit allows
    Transfer,          // any other failure while sending or receiving
};

// Short English name of the kind ("timeout", "too many redirects", ...), for logs.
const char *errorKindName(ErrorKind kind);

// A date of an HTTP header (Date, Last-Modified, Expires) in any of the three forms
// servers send: "Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT" and
// "Sun Nov  6 08:49:37 1994". The result is in UTC; invalid when the text is none of them.
QDateTime parseHttpDate(const QByteArray &text);

struct Header
{
    QByteArray name;
    QByteArray value;
};

// Header lines in the order they came; repeated names are all kept.
// Look-ups ignore the case of the name.
class HeaderList
{
public:
    void add(const QByteArray &name, const QByteArray &value);
    void clear() { m_entries.clear(); }
    // Adds to the value of the last header (a folded header line).
    void appendToLast(const QByteArray &more);
    bool isEmpty() const { return m_entries.empty(); }
    int size() const { return int(m_entries.size()); }
    const std::vector<Header> &entries() const { return m_entries; }

    bool contains(const QByteArray &name) const;
    // The first value under the name; empty when there is none.
    QByteArray value(const QByteArray &name) const;
    // Every value under the name, in order.
    std::vector<QByteArray> values(const QByteArray &name) const;
    // "Name: value" lines joined by CR LF (no status line, no trailing line end).
    QByteArray toText() const;

private:
    std::vector<Header> m_entries;
};

// Moments of one transfer in microseconds from its start, as libcurl measures them.
// A moment that did not happen (no TLS on plain HTTP, a reused connection) is 0.
struct Timings
{
    qint64 nameLookupUs = 0;
    qint64 connectUs = 0;
    qint64 tlsUs = 0;
    qint64 firstByteUs = 0;
    qint64 totalUs = 0;
};

enum class Method { Head, Get, Post };
const char *methodName(Method method);   // "HEAD", "GET", "POST"

// One redirect that was followed.
struct RedirectHop
{
    QString url;          // the URL that answered with the redirect
    Method method = Method::Get;
    int status = 0;       // 301, 302, 303, 307 or 308
    QString location;     // the Location header as sent
    QString target;       // the Location resolved against url: the next URL requested
    Timings timings;
};

struct Response
{
    ErrorKind error = ErrorKind::None;
    QString errorMessage;

    // Of the last response received; -1 when none arrived. A transfer that failed after
    // the status line (time-out, cap) keeps the status and headers it got.
    int status = -1;
    QByteArray statusLine;    // "HTTP/1.1 404 Not Found"
    QByteArray reason;        // "Not Found"; empty for HTTP/2
    HeaderList headers;
    QByteArray contentType;   // the Content-Type header, as sent
    QByteArray body;          // decoded; at most the cap when TooLarge

    QString finalUrl;                   // the URL of the last request
    std::vector<RedirectHop> redirects; // followed hops, in order
    Timings timings;                    // of the last request

    bool ok() const { return error == ErrorKind::None; }
};

struct Request
{
    Method method = Method::Get;
    QString url;
    QByteArray body;          // POST only
    QByteArray contentType;   // POST only
    std::vector<Header> headers;  // in addition to the client's own extra headers
};

struct Proxy
{
    QString host;
    int port = 8080;
    QString user;       // Basic credentials, sent without waiting for a challenge
    QString password;   // when user is not empty
};

enum class HttpVersion { Http10, Http11 };

// One line of the connection trace.
enum class TraceKind {
    Info,       // connection events of the library: resolving, connecting, closing
    Tls,        // TLS handshake and certificate lines
    HeaderOut,  // one request header line (credentials hidden)
    HeaderIn,   // one response header line, status line included
    DataIn,     // body bytes received; bytes is the running total of the transfer
    DataOut,    // body bytes sent; bytes is the running total of the transfer
    Redirect,   // a redirect is about to be followed; text is the target
};

struct TraceEvent
{
    TraceKind kind;
    QByteArray text;
    qint64 bytes = 0;
};

using TraceHook = std::function<void(const TraceEvent &)>;

// Takes the body of the final response piece by piece as it arrives, in place of
// Response::body, so that a large file goes to disk without being held in memory.
// The response passed in carries the status and headers received so far. Bodies
// of redirects that are followed never reach it. Returning false stops the
// transfer (ErrorKind::Transfer). The size cap counts the bytes handed to it.
using BodySink = std::function<bool(const Response &response, const char *data, qint64 size)>;

// An HTTP client for one thread: every request goes through one libcurl handle, so
// connections and cookies carry over from one request to the next for the life of
// the object. Only http and https are spoken; certificates are verified.
// Redirects are followed here, one hop at a time, so that each hop is seen and
// the limit is counted exactly.
//
// Not thread-safe, except abort(), which any thread may call at any time while the
// object lives. The trace hook runs on the requesting thread, inside the request.
class HttpClient
{
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // --- settings; they apply to every later request ---
    void setUserAgent(const QString &userAgent);
    // 0 leaves libcurl's default (300 s).
    void setConnectTimeoutMs(int ms);
    // The longest wait for the next bytes of a response once the request has been
    // sent. 0 means no limit.
    void setReadTimeoutMs(int ms);
    // The longest a whole request may take, redirects included, however steadily the
    // bytes come; it ends with Timeout. 0 means no limit.
    void setTotalTimeoutMs(int ms);
    // When on (the default), up to maxRedirects redirects are followed and one more
    // ends with TooManyRedirects. When off, a redirect is returned as the response.
    void setFollowRedirects(bool on);
    void setMaxRedirects(int maxRedirects);
    // Off (the default): as browsers do, 301, 302 and 303 turn a POST into a GET
    // without its body. On: every redirect but 303 repeats the request with its
    // method and body, as a remote procedure call behind a moved address needs.
    void setKeepMethodOnRedirect(bool on);
    void setProxy(const Proxy &proxy);
    void clearProxy();   // direct connections; proxy environment variables are ignored
    void setHttpVersion(HttpVersion version);
    // Headers sent with every request (replacing any earlier ones).
    void setExtraHeaders(std::vector<Header> headers);
    // Largest body kept; a transfer that exceeds it is stopped with TooLarge. 0: no cap.
    // Applies to the decoded body; a HEAD request is never refused for its Content-Length.
    void setMaxBodySize(qint64 bytes);
    // When on, a body larger than the cap is not refused up front for its
    // Content-Length: the transfer runs up to the cap, so that the TooLarge response
    // carries the body's first bytes. Off by default.
    void setKeepBodyPrefix(bool on);
    // A PEM file of certificate authorities to trust, used in place of the default
    // bundle file (the system's certificate folder stays in use). Empty: the default.
    void setCaFile(const QString &path);
    void setTraceHook(TraceHook hook);
    // An empty sink (the default) keeps the body in Response::body.
    void setBodySink(BodySink sink);
    // Addresses already known for the next request's host, so that it is not looked up
    // again: "host:port:address[,address]" entries (IPv6 addresses in brackets). The
    // handle keeps them for later requests to the same host and port.
    void setKnownAddresses(std::vector<QByteArray> entries);

    // --- requests ---
    Response head(const QString &url);
    Response get(const QString &url);
    Response post(const QString &url, const QByteArray &body, const QByteArray &contentType);
    Response send(const Request &request);

    // Ends the running request promptly with Aborted, and every later one at once,
    // until clearAbort(). Callable from any thread.
    void abort();
    void clearAbort();
    bool isAborted() const;

    // Cookies held by the engine, one Netscape cookie-file line each.
    std::vector<QByteArray> cookies() const;
    void clearCookies();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ovl::http
