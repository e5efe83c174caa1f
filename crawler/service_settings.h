#pragma once
// Where the crawl engine's outside services are reached and how long each may take.
// These are settings: the settings object fills them (the public services keep
// their public addresses as defaults there); tests point them at loopback
// stand-ins. Nothing in the service code carries an address of its own.
#include <QString>

namespace ovl {

struct TServiceSettings
{
    // DNS: the recursive resolver(s) asked for the site's records, as
    // "host[:port]" entries separated by commas. Empty: the system's resolvers.
    QString DnsServers = QStringLiteral("8.8.8.8");
    int DnsTimeOut = 30000;

    // WHOIS (plain TCP): the registry for addresses holding ".DE", and the one for
    // all others.
    QString DenicWhoisServer = QStringLiteral("whois.denic.de");
    QString InternicWhoisServer = QStringLiteral("whois.internic.net");
    int WhoisPort = 43;
    int WhoisTimeOut = 20000;

    // Geo-IP web service (version 3 API, XML replies): scheme, host and port.
    QString GeoIpServiceURL = QStringLiteral("https://api.ipinfodb.com");
    int GeoIpTimeOut = 15000;

    // Share-count endpoints: scheme, host and port of each network.
    QString PinterestCountURL = QStringLiteral("http://api.pinterest.com");
    QString LinkedInCountURL = QStringLiteral("https://www.linkedin.com");
    QString GooglePlusCountURL = QStringLiteral("https://plusone.google.com");
    int ShareCountTimeOut = 15000;

    // The maker's statistics service (https only): empty until configured, and
    // then nothing is sent.
    QString StatisticsServiceURL;
    int StatisticsTimeOut = 15000;

    // E-mail notice: the envelope sender (the settings hold none otherwise) and
    // the longest the whole SMTP exchange may take.
    QString EMailSenderAddress;
    int EMailTimeOut = 30000;

    // The resolvers the crawl asks for the names of outside hosts, as DnsServers;
    // empty (the default): the system's resolvers and hosts file.
    QString HostNameServers;

    // Certificate authorities trusted besides the system's (PEM file); empty for
    // the system's only.
    QString CaFile;
};

} // namespace ovl
