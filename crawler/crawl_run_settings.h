#pragma once
// The settings a running crawl reads, copied once when the crawl starts, so that the
// settings dialog can change the settings object while the crawl's threads run.
#include <QString>
#include <QStringList>

namespace ovl {

struct TCrawlRunSettings
{
    // Fetching
    QString UserAgent;
    int ReadTimeOut = 10000;
    int ConnectionTimeOut = 10000;
    int MaxHTTPRedirect = 10;
    int MaxRetryCount = 5;
    int MaxSleepTime = 5000;
    int SleepTimeIncrementor = 5;
    int CreationDelay = 250;
    bool UseProxyServer = false;
    QString ProxyServer, ProxyUsername, ProxyPassword;
    int ProxyServerPort = 0;
    // Largest response body kept (a larger one is cut and recorded).
    qint64 MaxBodySize = 8 * 1024 * 1024;
    QString CaFile; // extra certificate authorities (tests); empty: the system's
    // Resolvers asked for the names of outside hosts ("host[:port]", comma-separated);
    // empty: the system's, as for any other request.
    QString HostNameServers;

    // What is followed and analysed
    bool AnalyseOnlySingleURL = false;
    qint64 MaxAnalysisItems = 0;
    int MaxURLLevel = 100;
    bool StripOffParams = false;
    bool DetectXMLFiles = true;
    bool HTMLTagAnalysis = true;
    bool CSSTagAnalysis = true;
    bool UseRobotsExcludeList = true;
    bool UseRobotsIncludeList = true;
    bool OvelmarkMode = true; // FAnalyserMode = amOvelmark

    // Detail rows and share counts
    bool SaveExtImageInfoInDB = true;
    bool SaveExtATagInfoInDB = true;
    bool SaveExtLinkTagInfoInDB = true;
    bool SaveExtMETATagInfoInDB = true;
    bool SaveExtHTagInfoInDB = true;
    bool SocialMediaAnalysis = false;

    // Limits of the page measurement
    int TitleTagMinLength = 50, TitleTagMaxLength = 60;
    int DescriptionTagMinLength = 150, DescriptionTagMaxLength = 160;
    int KeywordTagMinLength = 150, KeywordTagMaxLength = 175;
    int KeywordsMinCount = 5, KeywordsMaxCount = 10;
    // Index 0 is H (a heading without a digit), 1 to 6 are H1 to H6.
    int HeadingMinLength[7] = {5, 5, 5, 5, 5, 5, 5};
    int HeadingMaxLength[7] = {60, 60, 60, 60, 60, 60, 60};
    int ImageAltTagMinLength = 5, ImageAltTagMaxLength = 60;
    int ImageTitleTagMinLength = 5, ImageTitleTagMaxLength = 60;

    // Reference lists of HTML tags and CSS names counted per page
    QStringList HTMLTagList;
    QStringList CSSTagList;
};

} // namespace ovl
