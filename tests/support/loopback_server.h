#pragma once
// A scripted web server on 127.0.0.1 for tests: it answers each path as a test tells it
// and records every request it gets. It listens on an ephemeral port from construction
// to destruction, serving from background threads.
#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ovl::test {

using HeaderPairs = std::vector<std::pair<QByteArray, QByteArray>>;

struct LoggedRequest
{
    QByteArray method;   // "GET", "HEAD", "POST", ...
    QByteArray version;  // "HTTP/1.1"
    QByteArray target;   // as on the request line: "/a?b=1", or "http://host/a" through a proxy
    QByteArray path;     // the target without its query
    QByteArray query;    // without the "?"
    HeaderPairs headers; // in the order received
    QByteArray body;
    int remotePort = 0;  // the client's port: equal ports mean a reused connection

    // First value of a header, the name compared without regard to case; empty if absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

struct ScriptedResponse
{
    int status = 200;
    QByteArray contentType = "text/html; charset=UTF-8";
    HeaderPairs headers;   // added as given (repeats allowed), e.g. Location, Set-Cookie
    QByteArray body;       // sent as given: the server never compresses on its own

    // Wait this long before answering at all (a silent server).
    std::chrono::milliseconds delay{0};
    // When above 0: send the body in pieces of dripBytes with dripInterval between them
    // (a slow server). The Content-Length is that of the whole body.
    qsizetype dripBytes = 0;
    std::chrono::milliseconds dripInterval{0};
    // When 0 or more: announce the whole body's length but close the connection
    // after this many bytes of it (a transfer cut short).
    qsizetype cutAfter = -1;

    static ScriptedResponse redirect(int status, const QByteArray &location);
    static ScriptedResponse text(const QByteArray &body, int status = 200);
};

class LoopbackServer
{
public:
    using Handler = std::function<ScriptedResponse(const LoggedRequest &)>;

    enum class Scheme { Http, Https };

    // Https: a certificate authority and a server certificate for 127.0.0.1 and
    // "localhost" are made for this server; caFile() names the authority's PEM file.
    explicit LoopbackServer(Scheme scheme = Scheme::Http);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    // Answers every method on this exact path (query ignored) with a fixed response
    // or a handler's. A later route for the same path replaces the earlier one.
    void route(const QByteArray &path, const ScriptedResponse &response);
    void route(const QByteArray &path, Handler handler);
    // Answers what no route matches (404 "not found" when not set). A proxy stand-in
    // uses it, since its request targets are absolute URLs.
    void fallback(Handler handler);

    int port() const;
    QString origin() const;                    // "http://127.0.0.1:<port>"
    QString url(const QString &path) const;    // origin() + path
    QString caFile() const;                    // empty for Http

    std::vector<LoggedRequest> requests() const;
    std::vector<LoggedRequest> requestsFor(const QByteArray &path) const;
    int requestCount() const;
    void clearLog();

    // Stops serving; also ends any delay or drip at once. Called by the destructor.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ovl::test
