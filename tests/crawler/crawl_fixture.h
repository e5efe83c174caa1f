#pragma once
// A crawl of a loopback site into a temporary results folder, with the settings the
// crawl tests share; the domain phase is off (its services leave the machine).
#include "crawler/crawl_driver.h"
#include "crawler/domain_crawler.h"

#include <QTemporaryDir>

namespace ovl::test {

struct Crawl
{
    QTemporaryDir folder;
    TDomainCrawler crawler;
    TCrawlDriver driver{crawler};

    // The result file goes into resultFolder when given, else into `folder`.
    explicit Crawl(const QString &startURL, int workers = 4, const QString &resultFolder = {})
    {
        TCrawlSettings s;
        s.FNumberOfThreads = workers;
        s.FHTTPConnectionRedirections = 5;
        s.FHTTPConnectionReadTimeOut = 10000;
        s.FHTTPConnectionTimeOut = 5000;
        s.FHTTPConnectionRetries = 2;
        s.FThreadCreationDelay = 0;
        s.FDetectImagesAndFilesInXML = true;
        s.FCurrentUserAgent = "Ovelmark test";
        s.FUseDisallows = true;
        s.FUseAllows = true;
        s.FMaxURLLevel = 10;
        s.SaveExtImageInfoInDB = s.SaveExtATagInfoInDB = s.SaveExtLinkTagInfoInDB = true;
        s.SaveExtMETATagInfoInDB = s.SaveExtHTagInfoInDB = true;
        s.ResultDBFolder = resultFolder.isEmpty() ? folder.path() : resultFolder;
        s.TitleTagMinLength = 5;
        s.TitleTagMaxLength = 60;
        crawler.Reset(true, s);
        crawler.TakeStartSettings(s);
        crawler.FAnalyserMode = amOvelmark;
        crawler.FAnalyseURL = startURL;
        crawler.FDatabasePauseMs = 10;
        crawler.FDomainAnalysisInCrawl = false; // its DNS, WHOIS and geo-IP steps leave the machine
    }

    // Runs the domain worker first, every outside service of it pointed at a closed
    // loopback port, so that nothing leaves the machine.
    void WithDomainPhase()
    {
        crawler.FDomainAnalysisInCrawl = true;
        TServiceSettings &svc = crawler.FServiceSettings;
        svc.DnsServers = "127.0.0.1:9";
        svc.DnsTimeOut = 300;
        svc.DenicWhoisServer = svc.InternicWhoisServer = "127.0.0.1";
        svc.WhoisPort = 9;
        svc.WhoisTimeOut = 300;
        svc.GeoIpServiceURL = svc.PinterestCountURL = svc.LinkedInCountURL = svc.GooglePlusCountURL =
            "http://127.0.0.1:9";
        svc.GeoIpTimeOut = svc.ShareCountTimeOut = 300;
    }
};


} // namespace ovl::test
