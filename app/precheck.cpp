/*
 * Checks one URL with a single HEAD request before a crawl, following up to kPreCheckMaxRedirects
 * redirects. It reports the last redirect target and any failure status. RunPreCheck blocks, while
 * RunPreCheckWithMessages runs it on a worker thread and keeps the caller's events running.
 */
#include "app/precheck.h"

#include "platform/http/http_client.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <thread>

namespace ovl {

PreCheckResult RunPreCheck(const QString &url, const PreCheckOptions &options)
{
    PreCheckResult result;
    http::HttpClient client;
    client.setFollowRedirects(true);
    client.setMaxRedirects(kPreCheckMaxRedirects);
    // HTTP/1.0 together with Connection: close and no-cache asks for one fresh answer on a
    // connection that is not kept open.
    client.setHttpVersion(http::HttpVersion::Http10);
    client.setConnectTimeoutMs(options.ConnectTimeOutMs);
    client.setReadTimeoutMs(options.ReadTimeOutMs);
    // The check always introduces itself the same way, whatever the crawl's user agent.
    client.setUserAgent(QStringLiteral("Tenvoric SEO Software"));
    client.setExtraHeaders({{"Connection", "close"}, {"Accept", "*/*"}, {"Cache-Control", "no-cache"}});
    if (options.UseProxy) {
        http::Proxy proxy;
        proxy.host = options.ProxyServer;
        proxy.port = options.ProxyServerPort;
        proxy.user = options.ProxyUserName;
        proxy.password = options.ProxyUserPassword;
        client.setProxy(proxy);
    } else {
        client.clearProxy();
    }
    if (!options.CaFile.isEmpty())
        client.setCaFile(options.CaFile);

    const http::Response response = client.head(url);
    if (!response.redirects.empty()) {
        result.Redirected = true;
        result.RedirectedURL = response.redirects.back().target;
    }
    if (!response.ok()) {
        // The status of the last response received; -1 when nothing answered.
        result.Failure = true;
        result.FailureHTTPStatus = response.status;
    } else if (response.status > 399) {
        result.Failure = true;
        result.FailureHTTPStatus = response.status;
    }
    return result;
}

PreCheckResult RunPreCheckWithMessages(const QString &url, const PreCheckOptions &options)
{
    PreCheckResult result;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = RunPreCheck(url, options);
        done = true;
    });
    // A fresh event loop runs for 20 ms per round, so the flag is seen within about 20 ms of the
    // worker ending. The join comes before the return because the thread holds references to
    // result and to the arguments.
    while (!done) {
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    worker.join();
    return result;
}

} // namespace ovl
