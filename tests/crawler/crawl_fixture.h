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

    explicit Crawl(const QString &startURL, int workers = 4)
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
        s.ResultDBFolder = folder.path();
        s.TitleTagMinLength = 5;
        s.TitleTagMaxLength = 60;
        crawler.Reset(true, s);
        crawler.TakeStartSettings(s);
        crawler.FAnalyserMode = amOvelmark;
        crawler.FAnalyseURL = startURL;
        crawler.FDatabasePauseMs = 10;
        crawler.FDomainAnalysisInCrawl = false; // its DNS, WHOIS and geo-IP steps leave the machine
    }
};


} // namespace ovl::test
