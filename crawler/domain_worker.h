#pragma once
// The domain worker: before any URL worker starts it looks at the site as a whole
// (start page and duplicate content, robots.txt, humans.txt, sitemaps, DNS,
// geo-IP, WHOIS, icons) and writes the one DomainTable row of the crawl. Each step
// that fails is logged and skipped; none holds the crawl longer than its time-out.
#include "crawler/crawl_log.h"
#include "crawler/ip_geo_info.h"
#include "crawler/service_settings.h"
#include "crawler/url_rows.h" // ZeroDateTime
#include "platform/messages/window_messages.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace ovl {

class TDomainCrawler;
namespace http {
class HttpClient;
}

// What one run found: the values of the domain row's columns.
struct TDomainRow
{
    QString DOMAINURL;
    QDateTime ANALYSISDATE;
    QString URLSOURCE;
    int HTTPSTATUS = -1;
    int DUPLICATECONTENT = 0;
    QString PROTOCOL, HOST, URLNAME, WWWURLNAME;
    QString ROBOTSTXT, HUMANSTXT;
    QStringList SitemapList, SitemapContentList;
    QString DOMAINIPV4, DOMAINIPV6, NAMESERVER, CPU, OS, RESPONSIBLEMAIL, ERRORMAIL, EXCHANGESERVER;
    TGeoInfo Geo;
    QString REVERSEDNSLOOKUP;
    QDateTime DOMAINCREATION; // 30 December 1899 00:00 when unknown
    QString FAVICONFILE, MOBILEICONFILE;
    QByteArray FAVICON, MOBILEICON;
};

// The separator of SITEMAPLIST and SITEMAPCONTENTLIST.
inline constexpr const char *SitemapSeparator = "#|SMS|#";

class TDomainWorker
{
public:
    // Takes everything it needs from the controller (start address, proxy, user
    // agent, time-outs, result file, geo-IP key and depth). The controller's robots
    // pattern lists and progress counters are used while the worker runs.
    // showGeoReply shows the raw reply of a country-depth geo-IP lookup (see
    // GetIPCountryInfo); null shows nothing.
    TDomainWorker(TDomainCrawler &crawler, const TServiceSettings &services, TShowTextCallback showGeoReply = {});
    ~TDomainWorker();
    TDomainWorker(const TDomainWorker &) = delete;
    TDomainWorker &operator=(const TDomainWorker &) = delete;

    // Runs Execute on a thread of its own.
    void Start();
    // The whole run on the calling thread.
    void Execute();
    // Asks a running worker to end: the request under way is aborted, the
    // remaining steps are skipped.
    void Terminate();
    void WaitFor();

    std::atomic<int> FThreadStatus{0};
    std::atomic<bool> FDone{false};
    std::atomic<int> FProgress{0};
    bool FDoubleCOntent = false;

    QString FAnalyseURL, FCurrentURL, FParsedURLProtocol, FParsedURLHost, FURLName, FWWWURLName;
    QString FResultDataBaseFileName;
    QString LastRedirectURL;

    // The values of the last run (valid once FDone is set).
    const TDomainRow &Row() const { return m_row; }

private:
    void step(int progress);
    bool terminated() const { return m_terminate.load(); }

    TDomainCrawler &m_crawler;
    TServiceSettings m_services;
    TShowTextCallback m_showGeoReply;
    HWND FFormHandle = 0;
    QString FUserAgent;
    int FReadTimeOut = 0, FConnectionTimeOut = 0;
    bool FUseProxyServer = false;
    QString FProxyServer, FProxyUsername, FProxyPassword;
    int FProxyServerPort = 0;
    QString m_geoApiKey;
    int m_geoDepth = 0;
    QDateTime m_startTime;

    TDomainRow m_row;
    TConnectionTrace m_trace;
    std::unique_ptr<http::HttpClient> idHTTP;
    std::mutex m_clientLock; // guards idHTTP's life against Terminate
    std::atomic<bool> m_terminate{false};
    std::thread m_thread;
};

// Runs one domain worker for the controller's crawl and waits for it, letting
// window messages run every 50 ms, as the crawl start does before it creates the
// URL workers; sets and clears the controller's FDomainWorkerThread meanwhile.
void RunDomainWorker(TDomainCrawler &crawler, const TServiceSettings &services,
                     TShowTextCallback showGeoReply = {});

} // namespace ovl
