// How requests end when they do not end well: refused schemes, silent servers,
// aborts from another thread, refused connections, proxies and certificates.
#include "platform/http/http_client.h"
#include "support/loopback_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace ovl::http;
using ovl::test::LoggedRequest;
using ovl::test::LoopbackServer;
using ovl::test::ScriptedResponse;

// Each of these non-http schemes is refused as BadScheme whatever the method, and text that does
// not parse as a URL with a host is BadUrl; status -1 and an empty body show nothing was fetched.
TEST(HttpFailures, OnlyHttpAndHttpsAreFetched)
{
    struct Case { const char *url; ErrorKind kind; };
    // FILE in capitals checks that the scheme test ignores case.
    const Case cases[] = {
        {"file:///etc/passwd", ErrorKind::BadScheme},
        {"FILE:///etc/hostname", ErrorKind::BadScheme},
        {"ftp://127.0.0.1/x", ErrorKind::BadScheme},
        {"gopher://127.0.0.1:70/", ErrorKind::BadScheme},
        {"dict://127.0.0.1/x", ErrorKind::BadScheme},
        {"data:text/html,hello", ErrorKind::BadScheme},
        {"javascript:alert(1)", ErrorKind::BadScheme},
        {"mailto:someone@example.org", ErrorKind::BadScheme},
        {"", ErrorKind::BadUrl},
        {"just words", ErrorKind::BadUrl},
        {"http:///no-host", ErrorKind::BadUrl},
    };
    HttpClient client;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        for (Method m : {Method::Head, Method::Get, Method::Post}) {
            // The braces fill Request in member order: method, URL, body, content type, headers.
            const Response r = client.send({m, QString::fromUtf8(c.url), "x", "text/plain", {}});
            EXPECT_EQ(r.error, c.kind) << r.errorMessage.toStdString();
            EXPECT_EQ(r.status, -1);
            EXPECT_TRUE(r.body.isEmpty());
        }
    }
}

// A redirect to a file or ftp URL ends the request with BadScheme, records no hop and leaves the
// final URL at the page that redirected.
TEST(HttpFailures, RedirectToAnotherSchemeIsRefused)
{
    LoopbackServer server;
    server.route("/to-file", ScriptedResponse::redirect(302, "file:///etc/passwd"));
    server.route("/to-ftp", ScriptedResponse::redirect(301, "ftp://127.0.0.1/x"));
    HttpClient client;
    for (const char *path : {"/to-file", "/to-ftp"}) {
        SCOPED_TRACE(path);
        const Response r = client.get(server.url(QLatin1String(path)));
        EXPECT_EQ(r.error, ErrorKind::BadScheme);
        EXPECT_TRUE(r.redirects.empty());
        EXPECT_EQ(r.finalUrl, server.url(QLatin1String(path)));
    }
    // One request per path: the redirecting page is fetched, its target never.
    EXPECT_EQ(server.requestCount(), 2);
}

// A server that sends nothing for 20 s, and one that stops after 100 bytes, must both end at the
// 300 ms read time-out instead of waiting.
TEST(HttpFailures, SilentServerEndsAtTheReadTimeout)
{
    LoopbackServer server;
    ScriptedResponse silent = ScriptedResponse::text("late");
    silent.delay = std::chrono::seconds(20);
    server.route("/silent", silent);
    // Headers and the first bytes come, then nothing.
    ScriptedResponse stalled = ScriptedResponse::text(QByteArray(1000, 's'));
    stalled.dripBytes = 100;
    stalled.dripInterval = std::chrono::seconds(20);
    server.route("/stalled", stalled);

    HttpClient client;
    client.setReadTimeoutMs(300);
    const Response r = client.get(server.url(QStringLiteral("/silent")));
    EXPECT_EQ(r.error, ErrorKind::Timeout) << r.errorMessage.toStdString();
    EXPECT_EQ(r.status, -1);

    const Response s = client.get(server.url(QStringLiteral("/stalled")));
    EXPECT_EQ(s.error, ErrorKind::Timeout) << s.errorMessage.toStdString();
    // The status line and the first 100-byte piece came before the stall, so they are returned
    // along with the Timeout.
    EXPECT_EQ(s.status, 200);   // what had arrived is kept
    EXPECT_EQ(s.body, QByteArray(100, 's'));
}

// Ten one-byte pieces 100 ms apart take about one second, longer than the 600 ms read time-out,
// yet no gap reaches 600 ms: the time-out must measure silence, not the whole transfer.
TEST(HttpFailures, SlowButSteadyServerIsNotATimeout)
{
    // Each piece comes well within the read time-out; the whole takes longer than it.
    LoopbackServer server;
    ScriptedResponse slow = ScriptedResponse::text(QByteArray(10, 'z'));
    slow.dripBytes = 1;
    slow.dripInterval = std::chrono::milliseconds(100);
    server.route("/slow", slow);
    HttpClient client;
    client.setReadTimeoutMs(600);
    const Response r = client.get(server.url(QStringLiteral("/slow")));
    ASSERT_TRUE(r.ok()) << r.errorMessage.toStdString();
    EXPECT_EQ(r.body, QByteArray(10, 'z'));
}

// For a dripping body and for a server that sends nothing, another thread calls abort while get
// runs; the request must end as Aborted long before the server would finish.
TEST(HttpFailures, AbortFromAnotherThreadEndsARunningTransfer)
{
    LoopbackServer server;
    ScriptedResponse slow = ScriptedResponse::text(QByteArray(1000, 'a'));
    slow.dripBytes = 10;
    // 1000 bytes in 10-byte pieces every 200 ms is 100 pieces.
    slow.dripInterval = std::chrono::milliseconds(200);   // 20 s in all
    server.route("/slow", slow);
    ScriptedResponse silent = ScriptedResponse::text("late");
    silent.delay = std::chrono::seconds(20);
    server.route("/silent", silent);
    server.route("/fast", ScriptedResponse::text("fast"));

    for (const char *path : {"/slow", "/silent"}) {
        SCOPED_TRACE(path);
        HttpClient client;
        client.setReadTimeoutMs(0);   // only the abort can end it early
        std::atomic<bool> started{false};
        // The hook runs during get; the atomic flag tells the stopper thread that the request has
        // gone out.
        client.setTraceHook([&](const TraceEvent &e) {
            if (e.kind == TraceKind::HeaderOut)
                started = true;
        });
        // Waits for the first outgoing header, then 300 ms more, so the abort lands during the
        // transfer rather than before it starts.
        std::thread stopper([&] {
            while (!started)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            client.abort();
        });
        const auto begin = std::chrono::steady_clock::now();
        const Response r = client.get(server.url(QLatin1String(path)));
        // Joined before the checks, so the stopper no longer touches the client when the next
        // requests start.
        stopper.join();
        EXPECT_EQ(r.error, ErrorKind::Aborted) << r.errorMessage.toStdString();
        // Far below the 20 s the server would take.
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));

        // The stop holds for later requests until it is cleared.
        const int before = server.requestCount();
        // While the stop stands, a new request fails as Aborted and the server count does not
        // change, so it never reached the network.
        EXPECT_EQ(client.get(server.url(QStringLiteral("/fast"))).error, ErrorKind::Aborted);
        EXPECT_EQ(server.requestCount(), before);
        client.clearAbort();
        const Response again = client.get(server.url(QStringLiteral("/fast")));
        ASSERT_TRUE(again.ok()) << again.errorMessage.toStdString();
        EXPECT_EQ(again.body, "fast");
    }
}

// A server is started and destroyed at once, giving a port nothing is expected to listen on any
// more, so the connect should be refused rather than time out.
TEST(HttpFailures, RefusedConnection)
{
    int port = 0;
    {
        LoopbackServer gone;
        port = gone.port();
    }
    HttpClient client;
    // The 2 s connect time-out bounds the test in case the refusal is not reported at once.
    client.setConnectTimeoutMs(2000);
    const Response r = client.get(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    EXPECT_EQ(r.error, ErrorKind::ConnectFailure) << r.errorMessage.toStdString();
    EXPECT_EQ(r.status, -1);
    EXPECT_FALSE(r.errorMessage.isEmpty());
}

// Through a proxy with user and password, the request reaches the proxy with the full URL as its
// target and Basic credentials, and the trace shows the header but not its value.
TEST(HttpFailures, ProxyReceivesBasicCredentials)
{
    LoopbackServer proxy;
    proxy.fallback([](const LoggedRequest &) { return ScriptedResponse::text("from proxy"); });
    LoopbackServer direct;
    direct.route("/x", ScriptedResponse::text("direct"));

    HttpClient client;
    std::vector<QByteArray> sent;
    client.setTraceHook([&](const TraceEvent &e) {
        if (e.kind == TraceKind::HeaderOut)
            sent.push_back(e.text);
    });
    // The settings are host, port, user and password; the password holds a colon and a non-ASCII
    // letter, which the Basic value must carry as UTF-8 bytes.
    client.setProxy({QStringLiteral("127.0.0.1"), proxy.port(), QStringLiteral("crawler"),
                     QStringLiteral("s3cr\u00e9t:x")});
    // The proxy answers itself: the target port is never connected to.
    const Response r = client.get(QStringLiteral("http://127.0.0.1:9/page?a=1"));
    ASSERT_TRUE(r.ok()) << r.errorMessage.toStdString();
    EXPECT_EQ(r.body, "from proxy");

    const auto got = proxy.requests();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].target, "http://127.0.0.1:9/page?a=1");
    // Basic credentials are user, colon, password in base64; the colon inside the password is sent
    // as it is.
    const QByteArray credentials = QByteArray("crawler:") + QStringLiteral("s3cr\u00e9t:x").toUtf8();
    EXPECT_EQ(got[0].header("Proxy-Authorization"), "Basic " + credentials.toBase64());

    // The trace, which ends up in the crawl's data, never shows the credentials.
    bool sawProxyHeader = false;
    // Each outgoing header line is checked for the encoded credentials, while at least one must
    // still show the Proxy-Authorization name with the Basic scheme.
    for (const QByteArray &line : sent) {
        EXPECT_FALSE(line.contains(credentials.toBase64())) << line.constData();
        sawProxyHeader = sawProxyHeader || line.startsWith("Proxy-Authorization: Basic ");
    }
    EXPECT_TRUE(sawProxyHeader);

    // Without the proxy, requests go direct again.
    client.clearProxy();
    // After clearProxy the request reaches the direct server, and the proxy's count stays at the
    // one earlier request.
    EXPECT_EQ(client.get(direct.url(QStringLiteral("/x"))).body, "direct");
    EXPECT_EQ(proxy.requestCount(), 1);
}

// A proxy with no user sends no Proxy-Authorization header; a proxy with an empty host is refused
// at once with std::invalid_argument.
TEST(HttpFailures, ProxyWithoutUserSendsNoCredentials)
{
    LoopbackServer proxy;
    proxy.fallback([](const LoggedRequest &) { return ScriptedResponse::text("ok"); });
    HttpClient client;
    client.setProxy({QStringLiteral("127.0.0.1"), proxy.port(), {}, {}});
    ASSERT_TRUE(client.get(QStringLiteral("http://127.0.0.1:9/")).ok());
    ASSERT_EQ(proxy.requestCount(), 1);
    EXPECT_FALSE(proxy.requests()[0].hasHeader("Proxy-Authorization"));
    EXPECT_THROW(client.setProxy({QString(), 8080, {}, {}}), std::invalid_argument);
}

// The test server's certificate comes from an authority only the test's CA file names: without
// that file the request fails as TlsError before any HTTP request is logged; with it the page
// loads and the TLS time is measured.
TEST(HttpFailures, HttpsVerifiesTheCertificate)
{
    LoopbackServer server(LoopbackServer::Scheme::Https);
    server.route("/secure", ScriptedResponse::text("secret page"));
    const QString url = server.url(QStringLiteral("/secure"));
    ASSERT_TRUE(url.startsWith(QLatin1String("https://127.0.0.1:")));

    {
        // The test authority is unknown to the system: refused.
        HttpClient client;
        const Response r = client.get(url);
        EXPECT_EQ(r.error, ErrorKind::TlsError) << r.errorMessage.toStdString();
        EXPECT_EQ(server.requestCount(), 0);
    }
    {
        HttpClient client;
        client.setCaFile(server.caFile());
        std::vector<TraceEvent> tls;
        client.setTraceHook([&](const TraceEvent &e) {
            if (e.kind == TraceKind::Tls)
                tls.push_back(e);
        });
        const Response r = client.get(url);
        ASSERT_TRUE(r.ok()) << r.errorMessage.toStdString();
        EXPECT_EQ(r.body, "secret page");
        // TLS time is nonzero here, unlike for plain http, and the first byte comes after the
        // handshake, so firstByteUs is at least tlsUs.
        EXPECT_GT(r.timings.tlsUs, 0);
        EXPECT_GE(r.timings.firstByteUs, r.timings.tlsUs);
        EXPECT_FALSE(tls.empty());

        // Back to the default bundle: the test authority is no longer trusted.
        client.setCaFile(QString());
        EXPECT_EQ(client.get(url).error, ErrorKind::TlsError);
    }
}

namespace {

// A listening socket on 127.0.0.1 that the test drives by hand.
struct RawListener
{
    // The listening socket, closed by the destructor.
    int fd = -1;
    // The port the kernel assigned, read back after bind.
    int port = 0;

    explicit RawListener(int backlog)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        EXPECT_EQ(::listen(fd, backlog), 0);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ~RawListener() { ::close(fd); }
};

} // namespace

// A raw server accepts one connection, reads the request and closes without a byte of answer; the
// client must report Transfer with no status.
TEST(HttpFailures, ServerThatHangsUpWithoutAnswerIsATransferFailure)
{
    RawListener listener(4);
    std::thread server([&] {
        const int conn = ::accept(listener.fd, nullptr, nullptr);
        char buffer[4096];
        [[maybe_unused]] const auto n = ::recv(conn, buffer, sizeof buffer, 0);   // the request
        ::close(conn);                                   // and no answer
    });
    HttpClient client;
    const Response r = client.get(QStringLiteral("http://127.0.0.1:%1/").arg(listener.port));
    // Joined after get returns; accept blocks the thread until the client connects.
    server.join();
    EXPECT_EQ(r.error, ErrorKind::Transfer) << r.errorMessage.toStdString();
    EXPECT_EQ(r.status, -1);
}

TEST(HttpFailures, ConnectEndsAtTheConnectTimeout)
{
    // A listener that never accepts, its queue filled: the kernel drops further
    // connection attempts, so the next connect hangs.
    RawListener listener(0);
    // Four non-blocking connects, so none waits on a handshake the full queue may never complete.
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(quint16(listener.port));
        ::connect(s, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        fillers.push_back(s);
    }
    // A short pause so the queued connects settle before the client tries.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    HttpClient client;
    client.setConnectTimeoutMs(300);
    // With a 5 s read time-out beside the 300 ms connect time-out, the message check below tells
    // which one fired.
    client.setReadTimeoutMs(5000);   // only a guard: the connect time-out must come first
    const Response r = client.get(QStringLiteral("http://127.0.0.1:%1/").arg(listener.port));
    EXPECT_EQ(r.error, ErrorKind::Timeout) << r.errorMessage.toStdString();
    EXPECT_FALSE(r.errorMessage.startsWith(QLatin1String("Read time-out"))) << r.errorMessage.toStdString();
    EXPECT_EQ(r.status, -1);
    for (int s : fillers)
        ::close(s);
}

// A body sink gets the final body only, piece by piece; a cut body, the size cap and
// a refusing sink each end the request with an error.
TEST(HttpFailures, BodySinkTakesTheFinalBodyAndStopsOnCutsCapsAndRefusals)
{
    LoopbackServer server;
    const QByteArray big(200000, 'x');
    server.route("/moved", ScriptedResponse::redirect(302, "/file"));
    ScriptedResponse file = ScriptedResponse::text(big);
    file.dripBytes = 65536;
    server.route("/file", file);
    ScriptedResponse cut = ScriptedResponse::text(big);
    cut.cutAfter = 1000;
    server.route("/cut", cut);

    HttpClient client;
    QByteArray got;
    int calls = 0;
    // The sink gets the response known so far and one piece of body; true lets the transfer go on.
    // Its checks expect it to be called only for the final 200 response of the redirect, never for
    // the 302.
    client.setBodySink([&](const Response &r, const char *data, qint64 size) {
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.headers.value("Content-Length"), QByteArray::number(big.size()));
        got.append(data, size);
        ++calls;
        return true;
    });
    // 200000 bytes served in 65536-byte pieces should reach the sink in more than one call, and a
    // body given to the sink is not also kept in r.body.
    Response r = client.get(server.url("/moved"));
    ASSERT_TRUE(r.ok()) << r.errorMessage.toStdString();
    EXPECT_EQ(got, big);
    EXPECT_GT(calls, 1);
    EXPECT_TRUE(r.body.isEmpty());
    ASSERT_EQ(r.redirects.size(), 1u);

    got.clear();
    // /cut stops after 1000 bytes of a body announced at 200000: the sink holds those 1000 and the
    // request ends as Transfer.
    r = client.get(server.url("/cut"));
    EXPECT_EQ(r.error, ErrorKind::Transfer) << r.errorMessage.toStdString();
    EXPECT_EQ(got.size(), 1000);

    got.clear();
    // With a 5000-byte cap the announced 200000 bytes end the request as TooLarge, and the sink
    // never receives more than the cap.
    client.setMaxBodySize(5000);
    r = client.get(server.url("/file"));
    EXPECT_EQ(r.error, ErrorKind::TooLarge);
    EXPECT_LE(got.size(), 5000);

    client.setMaxBodySize(0);
    // A sink that returns false refuses its first piece, which must end the request with Transfer.
    client.setBodySink([](const Response &, const char *, qint64) { return false; });
    r = client.get(server.url("/file"));
    EXPECT_EQ(r.error, ErrorKind::Transfer);
}

// A header line of 1 MB: the transfer library refuses it, and the message says what
// happened rather than "Out of memory".
TEST(HttpFailures, AHugeHeaderLineIsRefusedWithItsReason)
{
    LoopbackServer server;
    ScriptedResponse big = ScriptedResponse::text("body");
    // 1024 * 1024 = 1048576 bytes of 'a' in a single header value.
    big.headers.push_back({"X-Filler", QByteArray(1024 * 1024, 'a')});
    server.route("/big", big);
    HttpClient client;
    const Response r = client.get(server.url(QStringLiteral("/big")));
    EXPECT_EQ(r.error, ErrorKind::Transfer);
    // The message must name the header size, checked by its words.
    EXPECT_TRUE(r.errorMessage.contains(QLatin1String("headers are larger"))) << r.errorMessage.toStdString();
}
