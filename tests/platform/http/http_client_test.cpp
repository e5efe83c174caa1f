// The HTTP client's requests and responses against a loopback server: headers,
// methods, redirects hop by hop, cookies, decoding, the body cap, timings and trace.
#include "platform/http/http_client.h"
#include "support/loopback_server.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <thread>

using namespace ovl::http;
using ovl::test::LoggedRequest;
using ovl::test::LoopbackServer;
using ovl::test::ScriptedResponse;

namespace {

// Compresses data in one deflate call into a buffer sized up front, so tests can serve bodies
// under a Content-Encoding; gzip picks the gzip wrapper, otherwise the zlib wrapper. zlib failures
// are reported through EXPECT_EQ rather than thrown, so the helper still returns and the test then
// fails on the body.
QByteArray compress(const QByteArray &data, bool gzip)
{
    z_stream zs{};
    // 15 + 16: gzip wrapper; 15: zlib wrapper (what HTTP calls "deflate")
    EXPECT_EQ(deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The bound is asked for after deflateInit2 because it depends on the stream's settings; it is
    // the largest output the whole input can produce, which is why one deflate with Z_FINISH is
    // enough and no output loop is needed.
    QByteArray out(int(deflateBound(&zs, uLong(data.size()))), '\0');
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    // Z_STREAM_END means all input was consumed and the trailer written into the buffer.
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    // Trims the worst-case buffer down to the bytes actually written.
    out.resize(qsizetype(zs.total_out));
    deflateEnd(&zs);
    return out;
}

} // namespace

// Checks one GET end to end: client-wide and per-request headers reach the server, and status,
// reason, headers, final URL and timings come back filled in.
TEST(HttpClient, SendsUserAgentAndExtraHeadersAndReadsTheResponse)
{
    LoopbackServer server;
    ScriptedResponse page = ScriptedResponse::text("hello", 200);
    page.contentType = "text/html; charset=UTF-8";
    // Two header lines whose names differ only in case; the check on X-Repeat below expects both
    // values, in order, under one name, so the header map ignores case and keeps repeats.
    page.headers = {{"Server", "loopback"}, {"X-Repeat", "one"}, {"x-repeat", "two"}};
    server.route("/page", page);

    HttpClient client;
    client.setUserAgent(QStringLiteral("OvelmarkTest/1.0"));
    client.setExtraHeaders({{"Cache-Control", "no-cache"}, {"Accept", "*/*"}});
    Request request;
    request.url = server.url(QStringLiteral("/page?q=1"));
    request.headers = {{"X-Request", "per request"}};
    const Response r = client.send(request);

    ASSERT_TRUE(r.ok()) << r.errorMessage.toStdString();
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.reason, "OK");
    EXPECT_TRUE(r.statusLine.startsWith("HTTP/1.1 200")) << r.statusLine.constData();
    EXPECT_EQ(r.body, "hello");
    EXPECT_EQ(r.contentType, "text/html; charset=UTF-8");
    EXPECT_EQ(r.headers.value("SERVER"), "loopback");
    EXPECT_EQ(r.headers.values("X-Repeat"), (std::vector<QByteArray>{"one", "two"}));
    EXPECT_EQ(r.finalUrl, server.url(QStringLiteral("/page?q=1")));
    EXPECT_TRUE(r.redirects.empty());
    // The total includes the wait for the first byte, and a plain http URL leaves the TLS time at
    // zero.
    EXPECT_GT(r.timings.totalUs, 0);
    EXPECT_GE(r.timings.totalUs, r.timings.firstByteUs);
    EXPECT_EQ(r.timings.tlsUs, 0);

    // requestsFor gives what the server logged for one path, so the headers can be checked as they
    // were received.
    const auto got = server.requestsFor("/page");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "GET");
    EXPECT_EQ(got[0].query, "q=1");
    EXPECT_EQ(got[0].header("User-Agent"), "OvelmarkTest/1.0");
    EXPECT_EQ(got[0].header("Cache-Control"), "no-cache");
    EXPECT_EQ(got[0].header("Accept"), "*/*");
    EXPECT_EQ(got[0].header("X-Request"), "per request");
    // Only client-wide and per-request headers were set, so an Accept-Encoding naming gzip must
    // come from the client itself.
    EXPECT_TRUE(got[0].header("Accept-Encoding").contains("gzip"));
}

// Runs HEAD, POST and GET in turn on one client and checks that each request's method and body do
// not carry over into the next.
TEST(HttpClient, HeadGetAndPostOnOneClient)
{
    LoopbackServer server;
    // The handler echoes method and body, so the response text shows what the server received.
    server.route("/r", [](const LoggedRequest &req) {
        return ScriptedResponse::text(req.method + ":" + req.body);
    });

    HttpClient client;
    const Response head = client.head(server.url(QStringLiteral("/r")));
    ASSERT_TRUE(head.ok()) << head.errorMessage.toStdString();
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.isEmpty());
    EXPECT_EQ(head.headers.value("Content-Length"), "5");   // "HEAD:" was not sent

    const Response post = client.post(server.url(QStringLiteral("/r")), "a=1&b=2",
                                      "application/x-www-form-urlencoded");
    ASSERT_TRUE(post.ok());
    EXPECT_EQ(post.body, "POST:a=1&b=2");

    // After a HEAD and a POST the handle must be back to a plain GET.
    const Response get = client.get(server.url(QStringLiteral("/r")));
    ASSERT_TRUE(get.ok());
    EXPECT_EQ(get.body, "GET:");

    // requests() is the whole log in arrival order, so indexes 0 to 2 match the three calls.
    const auto log = server.requests();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].method, "HEAD");
    EXPECT_EQ(log[1].method, "POST");
    EXPECT_EQ(log[1].header("Content-Type"), "application/x-www-form-urlencoded");
    // No Expect header means the POST body goes out without first waiting for an interim reply.
    EXPECT_FALSE(log[1].hasHeader("Expect"));
    EXPECT_EQ(log[2].method, "GET");
    // One connection for all three.
    EXPECT_EQ(log[0].remotePort, log[1].remotePort);
    EXPECT_EQ(log[1].remotePort, log[2].remotePort);
}

// Builds five redirect chains of 0 to 4 hops and fetches each under limits 0, 1 and 3; a chain as
// long as the limit succeeds and a longer one fails. With limit 1 and chain 3: /c3/0 answers 302
// and is followed as one hop, /c3/1 answers 302 again, a second hop, so the result is
// TooManyRedirects with status 302, final URL /c3/1 and two requests logged.
TEST(HttpClient, RedirectLimitIsCountedExactly)
{
    LoopbackServer server;
    // Chain c<n>: /c<n>/0 -> /c<n>/1 -> ... -> /c<n>/<n>, which answers 200.
    for (int n = 0; n <= 4; ++n) {
        // For n equal to 0 the inner loop adds nothing and /c0/0 answers 200 at once, the chain
        // with no hops.
        for (int i = 0; i < n; ++i)
            server.route(QStringLiteral("/c%1/%2").arg(n).arg(i).toUtf8(),
                         ScriptedResponse::redirect(302, QStringLiteral("/c%1/%2").arg(n).arg(i + 1).toUtf8()));
        server.route(QStringLiteral("/c%1/%2").arg(n).arg(n).toUtf8(), ScriptedResponse::text("end"));
    }

    for (int limit : {0, 1, 3}) {
        for (int chain = 0; chain <= 4; ++chain) {
            SCOPED_TRACE(testing::Message() << "limit " << limit << ", chain " << chain);
            // A fresh client per case, so no limit, connection or cookie from an earlier case
            // carries over.
            HttpClient client;
            client.setMaxRedirects(limit);
            // Clearing the log makes requestCount count this case's requests only.
            server.clearLog();
            const Response r = client.get(server.url(QStringLiteral("/c%1/0").arg(chain)));
            if (chain <= limit) {
                ASSERT_TRUE(r.ok()) << r.errorMessage.toStdString();
                EXPECT_EQ(r.status, 200);
                EXPECT_EQ(r.body, "end");
                ASSERT_EQ(int(r.redirects.size()), chain);
                EXPECT_EQ(r.finalUrl, server.url(QStringLiteral("/c%1/%2").arg(chain).arg(chain)));
                // Each hop costs one request and the final page one more, so chain hops give chain
                // plus one requests.
                EXPECT_EQ(server.requestCount(), chain + 1);
            } else {
                EXPECT_EQ(r.error, ErrorKind::TooManyRedirects);
                EXPECT_EQ(r.status, 302);   // the redirect that was not followed
                ASSERT_EQ(int(r.redirects.size()), limit);
                EXPECT_EQ(r.finalUrl, server.url(QStringLiteral("/c%1/%2").arg(chain).arg(limit)));
                // With limit 3 and chain 4, three followed hops plus the refused fourth response
                // make four requests.
                EXPECT_EQ(server.requestCount(), limit + 1);
            }
            // Hops are checked in both branches: hop i was fetched from /c<chain>/<i>, keeps the
            // relative Location as sent and holds its resolved absolute target.
            for (int i = 0; i < int(r.redirects.size()); ++i) {
                const RedirectHop &hop = r.redirects[size_t(i)];
                EXPECT_EQ(hop.url, server.url(QStringLiteral("/c%1/%2").arg(chain).arg(i)));
                EXPECT_EQ(hop.status, 302);
                EXPECT_EQ(hop.method, Method::Get);
                EXPECT_EQ(hop.location, QStringLiteral("/c%1/%2").arg(chain).arg(i + 1));
                EXPECT_EQ(hop.target, server.url(QStringLiteral("/c%1/%2").arg(chain).arg(i + 1)));
            }
        }
    }
}

// With following switched off, a 301 is an ordinary successful response: its Location header is
// returned, no hop is recorded and only one request is made.
TEST(HttpClient, RedirectsNotFollowedWhenSwitchedOff)
{
    LoopbackServer server;
    server.route("/from", ScriptedResponse::redirect(301, "/to"));
    HttpClient client;
    client.setFollowRedirects(false);
    const Response r = client.get(server.url(QStringLiteral("/from")));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.status, 301);
    // Looked up in lower case while the server sent Location, relying on lookup that ignores case.
    EXPECT_EQ(r.headers.value("location"), "/to");
    EXPECT_TRUE(r.redirects.empty());
    EXPECT_EQ(server.requestCount(), 1);
}

// Walks four redirects whose Location values are a parent-relative path with a query, a bare name,
// an absolute path and a full URL, each resolved against the URL that returned it.
TEST(HttpClient, RelativeRedirectsResolveAgainstTheCurrentUrl)
{
    LoopbackServer server;
    server.route("/a/b/start", ScriptedResponse::redirect(302, "../c/next?x=1"));
    server.route("/a/c/next", ScriptedResponse::redirect(301, "sibling"));
    server.route("/a/c/sibling", ScriptedResponse::redirect(307, "/root"));
    server.route("/root", ScriptedResponse::redirect(308, server.url(QStringLiteral("/done")).toUtf8()));
    server.route("/done", ScriptedResponse::text("done"));

    HttpClient client;
    const Response r = client.get(server.url(QStringLiteral("/a/b/start")));
    ASSERT_TRUE(r.ok()) << r.errorMessage.toStdString();
    EXPECT_EQ(r.body, "done");
    ASSERT_EQ(r.redirects.size(), 4u);
    // From /a/b/start, "../c/next?x=1" climbs out of b into /a/c and keeps the query.
    EXPECT_EQ(r.redirects[0].target, server.url(QStringLiteral("/a/c/next?x=1")));
    // "sibling" replaces only the last segment of /a/c/next, and that URL's query is not carried
    // over.
    EXPECT_EQ(r.redirects[1].target, server.url(QStringLiteral("/a/c/sibling")));
    EXPECT_EQ(r.redirects[2].target, server.url(QStringLiteral("/root")));
    EXPECT_EQ(r.redirects[3].target, server.url(QStringLiteral("/done")));
    EXPECT_EQ((std::vector<int>{r.redirects[0].status, r.redirects[1].status, r.redirects[2].status,
                                r.redirects[3].status}),
              (std::vector<int>{302, 301, 307, 308}));
    // The query from the first Location reached the server as a query, not as part of the path.
    EXPECT_EQ(server.requestsFor("/a/c/next")[0].query, "x=1");
}

// A table of status and starting method against the method and body the redirect target receives,
// with and without keeping the method.
TEST(HttpClient, RedirectKeepsOrChangesTheMethodByStatus)
{
    // keep defaults to false, so the first seven cases run with the client's default redirect
    // handling.
    struct Case { int status; Method method; const char *expectMethod; const char *expectBody; bool keep = false; };
    const Case cases[] = {
        {301, Method::Post, "GET", ""},
        {302, Method::Post, "GET", ""},
        {303, Method::Post, "GET", ""},
        {307, Method::Post, "POST", "data"},
        {308, Method::Post, "POST", "data"},
        {303, Method::Head, "HEAD", ""},
        {302, Method::Head, "HEAD", ""},
        // A client that keeps the method (a remote procedure call) repeats the POST
        // with its body on 301 and 302; only "see other" still becomes a GET.
        {301, Method::Post, "POST", "data", true},
        {302, Method::Post, "POST", "data", true},
        {307, Method::Post, "POST", "data", true},
        {303, Method::Post, "GET", "", true},
    };
    LoopbackServer server;
    server.route("/target", [](const LoggedRequest &req) { return ScriptedResponse::text(req.method); });
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << " " << methodName(c.method) << (c.keep ? " keep" : ""));
        // Each case routes /moved again with its own status, and the cleared log lets requestsFor
        // see only this case's request to /target.
        server.route("/moved", ScriptedResponse::redirect(c.status, "/target"));
        server.clearLog();
        HttpClient client;
        client.setKeepMethodOnRedirect(c.keep);
        Request request;
        request.method = c.method;
        request.url = server.url(QStringLiteral("/moved"));
        // Every case carries a body, so an empty expected body at the target shows that no body
        // was sent on after the redirect.
        request.body = "data";
        request.contentType = "text/plain";
        const Response r = client.send(request);
        ASSERT_TRUE(r.ok()) << r.errorMessage.toStdString();
        ASSERT_EQ(r.redirects.size(), 1u);
        // The hop records the method of the request that drew the redirect, not the one used to
        // follow it.
        EXPECT_EQ(r.redirects[0].method, c.method);
        const auto at = server.requestsFor("/target");
        ASSERT_EQ(at.size(), 1u);
        EXPECT_EQ(at[0].method, c.expectMethod);
        EXPECT_EQ(at[0].body, c.expectBody);
    }
}

// Cookies set on one response go with later requests from the same client, including cookies set
// by a redirect; another client, or the same one after clearing, sends none.
TEST(HttpClient, CookiesCarryAcrossRequestsAndRedirects)
{
    LoopbackServer server;
    ScriptedResponse set = ScriptedResponse::text("set");
    set.headers = {{"Set-Cookie", "session=abc; Path=/"}};
    server.route("/login", set);
    ScriptedResponse hop = ScriptedResponse::redirect(302, "/check");
    hop.headers.push_back({"Set-Cookie", "hop=1; Path=/"});
    server.route("/bounce", hop);
    server.route("/check", [](const LoggedRequest &req) { return ScriptedResponse::text(req.header("Cookie")); });

    HttpClient client;
    // The cookie comes from a HEAD response: headers alone are enough to fill the jar.
    ASSERT_TRUE(client.head(server.url(QStringLiteral("/login"))).ok());
    // /check echoes the Cookie header it received, so the body is that header's value.
    EXPECT_EQ(client.get(server.url(QStringLiteral("/check"))).body, "session=abc");

    // A cookie set by a redirect response goes with the request to its target.
    const Response bounced = client.get(server.url(QStringLiteral("/bounce")));
    ASSERT_TRUE(bounced.ok());
    EXPECT_TRUE(bounced.body.contains("session=abc"));
    EXPECT_TRUE(bounced.body.contains("hop=1"));
    // The jar now holds session and hop, one entry each.
    EXPECT_EQ(client.cookies().size(), 2u);

    // Cookies belong to one client.
    HttpClient other;
    // A second client starts with an empty jar, so nothing set on the first client's responses
    // reaches its request.
    EXPECT_EQ(other.get(server.url(QStringLiteral("/check"))).body, "");

    client.clearCookies();
    EXPECT_EQ(client.get(server.url(QStringLiteral("/check"))).body, "");
}

// Serves the same page gzip- and deflate-encoded and expects the decoded text back, while the
// response headers still name the encoding as sent.
TEST(HttpClient, CompressedBodiesAreDecoded)
{
    // 5000 repeated bytes compress to a small fraction, so a body returned undecoded could not
    // equal the text.
    const QByteArray text = QByteArray("<html><body>") + QByteArray(5000, 'x') + "</body></html>";
    LoopbackServer server;
    for (const char *encoding : {"gzip", "deflate"}) {
        ScriptedResponse page;
        page.body = compress(text, QByteArray(encoding) == "gzip");
        page.headers = {{"Content-Encoding", encoding}};
        server.route(QByteArray("/") + encoding, page);
    }
    HttpClient client;
    for (const char *encoding : {"gzip", "deflate"}) {
        SCOPED_TRACE(encoding);
        const Response r = client.get(server.url(QStringLiteral("/") + QLatin1String(encoding)));
        ASSERT_TRUE(r.ok()) << r.errorMessage.toStdString();
        EXPECT_EQ(r.body, text);
        EXPECT_EQ(r.headers.value("Content-Encoding"), encoding);
    }
}

// A 10000-byte cap must end three kinds of transfer: a body announced as larger, a larger body
// arriving in pieces, and a small compressed body that only grows past the cap when decoded.
TEST(HttpClient, BodyCapStopsTheTransfer)
{
    const QByteArray big(100000, 'b');
    LoopbackServer server;
    server.route("/big", ScriptedResponse::text(big));
    ScriptedResponse slow = ScriptedResponse::text(big);
    slow.dripBytes = 4096;   // arrives in pieces, so the cap is met inside the body
    slow.dripInterval = std::chrono::milliseconds(1);
    server.route("/slow", slow);
    ScriptedResponse packed = ScriptedResponse::text("");
    // 100000 bytes of one letter compress to a small body, so the cap has to apply to the decoded
    // size, not to the bytes on the wire.
    packed.body = compress(big, true);   // small on the wire, large when decoded
    packed.headers = {{"Content-Encoding", "gzip"}};
    server.route("/bomb", packed);

    HttpClient client;
    client.setMaxBodySize(10000);
    for (const char *path : {"/big", "/slow", "/bomb"}) {
        SCOPED_TRACE(path);
        const Response r = client.get(server.url(QLatin1String(path)));
        EXPECT_EQ(r.error, ErrorKind::TooLarge);
        // Bytes read before the stop may be kept, but never more than the cap.
        EXPECT_LE(r.body.size(), 10000);
    }
    // A HEAD is not refused for the size it announces.
    const Response head = client.head(server.url(QStringLiteral("/big")));
    EXPECT_TRUE(head.ok()) << head.errorMessage.toStdString();
    EXPECT_EQ(head.status, 200);

    // Cap and body are both 100000 bytes; a body of exactly the cap's size must be allowed.
    client.setMaxBodySize(100000);   // exactly the size: accepted
    const Response exact = client.get(server.url(QStringLiteral("/slow")));
    ASSERT_TRUE(exact.ok()) << exact.errorMessage.toStdString();
    EXPECT_EQ(exact.body, big);

    // Keeping the prefix: a body whose Content-Length is over the cap still brings
    // its first bytes.
    client.setMaxBodySize(10000);
    client.setKeepBodyPrefix(true);
    // /big announces 100000 bytes; with the prefix kept the response has status 200 and the first
    // 10000 bytes, yet still reports TooLarge.
    const Response prefix = client.get(server.url(QStringLiteral("/big")));
    EXPECT_EQ(prefix.error, ErrorKind::TooLarge);
    EXPECT_EQ(prefix.status, 200);
    EXPECT_EQ(prefix.body, big.left(10000));
}

// Records every trace event of a redirected GET and checks request lines, status and header lines,
// the redirect target, informational events and the data count.
TEST(HttpClient, TraceReportsHeadersDataAndRedirects)
{
    LoopbackServer server;
    server.route("/go", ScriptedResponse::redirect(302, "/page"));
    server.route("/page", ScriptedResponse::text("0123456789"));
    std::vector<TraceEvent> events;
    HttpClient client;
    client.setTraceHook([&](const TraceEvent &e) { events.push_back(e); });
    ASSERT_TRUE(client.get(server.url(QStringLiteral("/go"))).ok());

    // Collects the text of each event of one kind, in the order the hook received them.
    auto lines = [&](TraceKind kind) {
        std::vector<QByteArray> out;
        for (const TraceEvent &e : events)
            if (e.kind == kind)
                out.push_back(e.text);
        return out;
    };
    const auto out = lines(TraceKind::HeaderOut);
    ASSERT_GE(out.size(), 2u);
    // The first outgoing header line is the request line of the first request; the followed hop's
    // request line comes later.
    EXPECT_EQ(out[0], "GET /go HTTP/1.1");
    EXPECT_TRUE(std::find(out.begin(), out.end(), "GET /page HTTP/1.1") != out.end());
    const auto in = lines(TraceKind::HeaderIn);
    ASSERT_FALSE(in.empty());
    EXPECT_TRUE(in[0].startsWith("HTTP/1.1 302"));
    EXPECT_TRUE(std::find(in.begin(), in.end(), "Location: /page") != in.end());
    const auto redirects = lines(TraceKind::Redirect);
    ASSERT_EQ(redirects.size(), 1u);
    // The Redirect event text is the absolute target, not the relative Location value "/page".
    EXPECT_EQ(redirects[0], server.url(QStringLiteral("/page")).toUtf8());
    EXPECT_FALSE(lines(TraceKind::Info).empty());
    // Keeps the bytes field of the last DataIn event, expected to be 10, the length of
    // "0123456789" served by the final page.
    qint64 lastIn = 0;
    for (const TraceEvent &e : events)
        if (e.kind == TraceKind::DataIn)
            lastIn = e.bytes;
    EXPECT_EQ(lastIn, 10);
}

TEST(HttpClient, UrlsAreSentPercentEncodedWithoutFragment)
{
    LoopbackServer server;
    // The fallback answers any path with the request target it received, so each body shows
    // exactly how the client encoded the URL.
    server.fallback([](const LoggedRequest &req) { return ScriptedResponse::text(req.target); });
    HttpClient client;
    struct Case { QString path; QByteArray target; };
    // A space becomes %20 and a non-ASCII letter is sent as its UTF-8 bytes escaped; the fragment
    // after # is never sent; an escape already present is kept, not escaped again.
    const Case cases[] = {
        {QStringLiteral("/a b/\u00e4.html"), "/a%20b/%C3%A4.html"},
        {QStringLiteral("/page?q=x y#part"), "/page?q=x%20y"},
        {QStringLiteral("/already%20encoded"), "/already%20encoded"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Response r = client.get(server.url(c.path));
        ASSERT_TRUE(r.ok()) << r.errorMessage.toStdString();
        EXPECT_EQ(r.body, c.target);
    }
}

// The same client sends HTTP/1.1, then HTTP/1.0 once switched, and the server logs each version.
TEST(HttpClient, Http10CanBeChosen)
{
    LoopbackServer server;
    server.route("/v", ScriptedResponse::text("v"));
    HttpClient client;
    ASSERT_TRUE(client.get(server.url(QStringLiteral("/v"))).ok());
    client.setHttpVersion(HttpVersion::Http10);
    ASSERT_TRUE(client.get(server.url(QStringLiteral("/v"))).ok());
    const auto log = server.requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].version, "HTTP/1.1");
    EXPECT_EQ(log[1].version, "HTTP/1.0");
}

// Eight threads each run their own client through 25 GETs against one server; failures are counted
// in an atomic so the threads can add to the tally together.
TEST(HttpClient, OneClientPerThreadInParallel)
{
    LoopbackServer server;
    server.fallback([](const LoggedRequest &req) {
        ScriptedResponse r = ScriptedResponse::text(req.path);
        // Each response sets cookie t to the request's query, the thread number, so each client's
        // jar should hold one cookie with its own number.
        r.headers = {{"Set-Cookie", "t=" + req.query + "; Path=/"}};
        return r;
    });
    constexpr int threads = 8, perThread = 25;
    std::atomic<int> wrong{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            HttpClient client;   // created on its own thread, as workers do
            for (int i = 0; i < perThread; ++i) {
                const QString path = QStringLiteral("/t%1/%2").arg(t).arg(i);
                // The query ?<t> tags each request with its thread.
                const Response r = client.get(server.url(path + QStringLiteral("?%1").arg(t)));
                if (!r.ok() || r.body != path.toUtf8())
                    ++wrong;
            }
            // Each client saw only its own cookie.
            const auto jar = client.cookies();
            // Every response reuses the name t, so the jar keeps one entry; its last tab-separated
            // field must be this thread's number, 3 for thread 3.
            if (jar.size() != 1 || !jar[0].endsWith("\t" + QByteArray::number(t)))
                ++wrong;
        });
    }
    for (std::thread &th : pool)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
    // 8 threads times 25 requests gives 200 in all, so no request was lost or repeated.
    EXPECT_EQ(server.requestCount(), threads * perThread);
}

// parseHttpDate accepts the three forms, with a short weekday and comma, with a long weekday and a
// dashed two-digit year, or with the year last and no commas, ignoring case and outer spaces; it
// gives an invalid QDateTime for empty text, plain words, impossible days or hours, zones other
// than GMT and unknown months.
TEST(HttpDates, TheThreeFormsServersSend)
{
    // All four valid texts name this same instant in UTC, so "94" must read as 1994.
    const QDateTime expected(QDate(1994, 11, 6), QTime(8, 49, 37), QTimeZone::utc());
    for (const char *text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                             "Sun Nov  6 08:49:37 1994", "  sun, 06 NOV 1994 08:49:37 gmt "}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseHttpDate(text), expected);
    }
    for (const char *text : {"", "yesterday", "Sun, 31 Feb 1994 08:49:37 GMT", "Sun, 06 Nov 1994 25:00:00 GMT",
                             "Sun, 06 Nov 1994 08:49:37 CET", "Sun, 06 Foo 1994 08:49:37 GMT"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parseHttpDate(text).isValid());
    }
}
