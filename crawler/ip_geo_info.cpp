/*
 * Builds geo-IP request URLs for a configured service, fetches the XML reply with a fresh HTTP
 * client per request, and pulls fields out of it by plain text search. The city lookup fills a
 * TGeoInfo from its reply; the country lookup only passes its reply to a display callback.
 */
#include "crawler/ip_geo_info.h"

#include "crawler/service_settings.h"
#include "platform/http/http_client.h"

#include <QUrl>

namespace ovl {

namespace {

// The body of a successful GET, empty on any failure.
QString fetch(const QString &url, bool followRedirects, const TServiceSettings &services)
{
    // Uses no proxy, one time-out for connecting and reading, and a 1 MiB body cap; a thrown
    // exception, a failed request, or a status of 400 or above or below 0 gives an empty string.
    try {
        http::HttpClient client;
        client.clearProxy();
        client.setFollowRedirects(followRedirects);
        client.setConnectTimeoutMs(services.GeoIpTimeOut);
        client.setReadTimeoutMs(services.GeoIpTimeOut);
        client.setMaxBodySize(1024 * 1024);
        if (!services.CaFile.isEmpty())
            client.setCaFile(services.CaFile);
        const http::Response r = client.get(url);
        if (!r.ok() || r.status >= 400 || r.status < 0)
            return {};
        return QString::fromUtf8(r.body);
    } catch (...) {
        return {};
    }
}

} // namespace

// Both searches ignore case, and close is searched for only after the end of open. Example:
// "<A>Foo<b>" with "<a>" and "<" gives "Foo"; a missing open or close gives an empty string.
QString ExtractBetweenText(const QString &text, const QString &open, const QString &close)
{
    const qsizetype a = text.indexOf(open, 0, Qt::CaseInsensitive);
    if (a < 0)
        return {};
    const qsizetype from = a + open.size();
    const qsizetype b = text.indexOf(close, from, Qt::CaseInsensitive);
    if (b < 0)
        return {};
    return text.mid(from, b - from);
}

QString GeoIpRequestURL(const QString &serviceURL, bool city, const QString &ApiKey, const QString &IP)
{
    QString base = serviceURL.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // Encoded so that a value can never add parameters of its own; a proper key
    // and address are unchanged by it.
    return base + (city ? QStringLiteral("/v3/ip-city/") : QStringLiteral("/v3/ip-country/")) +
           QStringLiteral("?key=") + QString::fromLatin1(QUrl::toPercentEncoding(ApiKey)) +
           QStringLiteral("&timezone=true&format=xml&ip=") + QString::fromLatin1(QUrl::toPercentEncoding(IP));
}

void ReadGeoCityReply(const QString &body, TGeoInfo &g)
{
    // An empty body, which fetch returns on failure, leaves g as it was; otherwise each missing
    // element sets its field to empty.
    if (body.isEmpty())
        return;
    auto field = [&](const char *element) {
        return ExtractBetweenText(body, QString::fromLatin1(element), QStringLiteral("<"));
    };
    g.Status = field("<statusMessage>");
    g.IP = field("<ipAddress>");
    g.CountryCode = field("<countryCode>");
    g.CountryName = field("<countryName>");
    g.RegionCode = field("<regionName>");
    g.City = field("<cityName>");
    g.ZipPostalCode = field("<zipCode>");
    g.Latitude = field("<latitude>");
    g.Longitude = field("<longitude>");
    g.TimezoneOffset = field("<timeZone>");
}

// Leaves GeoInfo untouched and follows no redirects; an exception from the callback is swallowed,
// so showing the reply cannot end the caller.
void GetIPCountryInfo(const QString &ApiKey, const QString &IP, TGeoInfo & /*GeoInfo*/,
                      const TServiceSettings &services, const TShowTextCallback &showReply)
{
    const QString body = fetch(GeoIpRequestURL(services.GeoIpServiceURL, false, ApiKey, IP), false, services);
    if (!body.isEmpty() && showReply) {
        try {
            showReply(body);
        } catch (...) {
        }
    }
}

void GetIPCityInfo(const QString &ApiKey, const QString &IP, TGeoInfo &GeoInfo, const TServiceSettings &services)
{
    const QString body = fetch(GeoIpRequestURL(services.GeoIpServiceURL, true, ApiKey, IP), true, services);
    ReadGeoCityReply(body, GeoInfo);
}

} // namespace ovl
