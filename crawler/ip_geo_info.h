#pragma once
// Where a server stands, asked of the geo-IP web service (version 3 of its API,
// XML replies). The account key is a secret: it goes into the request and
// nowhere else (no log line, no result file, no error text).
#include <QString>

#include <functional>

namespace ovl {

struct TServiceSettings;

// The answer of a city lookup; every field stays empty when nothing was found.
struct TGeoInfo
{
    QString IP;
    QString Status;
    QString CountryCode;
    QString CountryName;
    QString RegionCode;
    QString City;
    QString ZipPostalCode;
    QString Latitude;
    QString Longitude;
    QString TimezoneOffset;
};

// Shows a text to the user and returns when the user has closed it. The caller
// hands it to the user-interface thread; null shows nothing.
using TShowTextCallback = std::function<void(const QString &)>;

// The country lookup: its raw reply is shown through showReply when not empty;
// GeoInfo is left unchanged. Never throws.
void GetIPCountryInfo(const QString &ApiKey, const QString &IP, TGeoInfo &GeoInfo,
                      const TServiceSettings &services, const TShowTextCallback &showReply = {});
// The city lookup: fills GeoInfo from the reply. Never throws; a failed request
// leaves GeoInfo as it was.
void GetIPCityInfo(const QString &ApiKey, const QString &IP, TGeoInfo &GeoInfo,
                   const TServiceSettings &services);

// The request address of a lookup (path "/v3/ip-city/" or "/v3/ip-country/").
QString GeoIpRequestURL(const QString &serviceURL, bool city, const QString &ApiKey, const QString &IP);
// Reads a city reply: each field the text after its element up to the next "<",
// element names compared without regard to case.
void ReadGeoCityReply(const QString &body, TGeoInfo &GeoInfo);

// The text between the first `open` (any case) and the next `close` (any case)
// after it; empty when either is missing.
QString ExtractBetweenText(const QString &text, const QString &open, const QString &close);

} // namespace ovl
