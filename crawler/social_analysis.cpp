/*
 * Builds the request addresses for the share-count endpoints of Pinterest, LinkedIn and Google+
 * and reads one count out of each reply. GetSocialShareCounts configures a single HTTP client from
 * the options and settings, then asks the three networks in a fixed order. Each reply is scanned
 * for a marker and the number between two delimiters. A failed request stops the sequence, and the
 * counts already found stay in the caller's variables.
 */
#include "crawler/social_analysis.h"

#include "crawler/ip_geo_info.h"
#include "crawler/service_settings.h"
#include "platform/http/http_client.h"

#include <QUrl>

namespace ovl {

namespace {

QString base(const QString &endpoint)
{
    QString b = endpoint.trimmed();
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    return b;
}

// Percent-encodes everything except unreserved characters, so "a?b&c" becomes "a%3Fb%26c" and the
// page's own query stays inside one query value.
QString encoded(const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

} // namespace

QString PinterestCountRequest(const QString &endpoint, const QString &pageURL)
{
    return base(endpoint) + QStringLiteral("/v1/urls/count.json?callback=receivecount&url=") + encoded(pageURL);
}

QString LinkedInCountRequest(const QString &endpoint, const QString &pageURL)
{
    return base(endpoint) + QStringLiteral("/countserv/count/share?url=") + encoded(pageURL) +
           QStringLiteral("&format=json");
}

QString GooglePlusCountRequest(const QString &endpoint, const QString &pageURL)
{
    return base(endpoint) + QStringLiteral("/_/+1/fastbutton?url=") + encoded(pageURL);
}

// The mark check runs first, so a reply without the mark never reaches the extraction. The
// extracted text is trimmed and must parse completely as a base-10 int; empty or non-numeric text
// gives 0 instead of an error.
int ShareCountFromReply(const QString &reply, const QString &mark, const QString &open, const QString &close)
{
    if (!reply.contains(mark, Qt::CaseSensitive))
        return 0;
    bool ok = false;
    const int n = ExtractBetweenText(reply, open, close).trimmed().toInt(&ok, 10);
    return ok ? n : 0;
}

void GetSocialShareCounts(const QString &URL, int &Pinterest, int &LinkedIn, int &GooglePlus,
                          const TShareCountOptions &options, const TServiceSettings &services)
{
    // Returning before the reset below leaves the caller's three values untouched.
    if (URL.isEmpty())
        return;
    // Zeroed before any request, so a network that is never reached because of an early failure
    // reads 0.
    Pinterest = 0;
    LinkedIn = 0;
    GooglePlus = 0;
    try {
        http::HttpClient client;
        client.setFollowRedirects(true);
        client.setHttpVersion(http::HttpVersion::Http10);
        client.setUserAgent(options.UserAgent);
        client.setExtraHeaders({{"Accept", "*/*"}, {"Cache-Control", "no-cache"}});
        client.setConnectTimeoutMs(services.ShareCountTimeOut);
        client.setReadTimeoutMs(services.ShareCountTimeOut);
        client.setMaxBodySize(2 * 1024 * 1024);
        if (!services.CaFile.isEmpty())
            client.setCaFile(services.CaFile);
        // A proxy is used only when it is switched on and a server is named; otherwise the client
        // is explicitly set to go direct.
        if (options.UseProxy && !options.ProxyServer.isEmpty()) {
            http::Proxy proxy;
            proxy.host = options.ProxyServer;
            proxy.port = options.ProxyServerPort;
            proxy.user = options.ProxyUserName;
            proxy.password = options.ProxyUserPassword;
            client.setProxy(proxy);
        } else {
            client.clearProxy();
        }

        // One row per network: the prepared request, where its count is written, and the reply's
        // marker and delimiters.
        struct Network
        {
            QString request;
            int *value;
            const char *mark;
            const char *open;
            const char *close;
        };
        const Network networks[] = {
            {PinterestCountRequest(services.PinterestCountURL, URL), &Pinterest, "count", "\"count\":", "}"},
            {LinkedInCountRequest(services.LinkedInCountURL, URL), &LinkedIn, "count", "\"count\":", ",\""},
            {GooglePlusCountRequest(services.GooglePlusCountURL, URL), &GooglePlus, "aggregateCount",
             "<div id=\"aggregateCount\" class=\"Oy\">", "</div>"},
        };
        // The order of the array is the order of the requests, and a failure ends the loop for all
        // networks after it.
        for (const Network &n : networks) {
            const http::Response r = client.get(n.request);
            // A transport failure, or any status outside 0 to 399, ends the whole routine rather
            // than only skipping this network.
            if (!r.ok() || r.status < 0 || r.status >= 400)
                return;
            *n.value = ShareCountFromReply(QString::fromUtf8(r.body), QString::fromLatin1(n.mark),
                                           QString::fromLatin1(n.open), QString::fromLatin1(n.close));
        }
    } catch (...) {
        // a failure leaves the values found so far
    }
}

} // namespace ovl
