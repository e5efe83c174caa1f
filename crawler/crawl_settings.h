#pragma once
// The settings a crawl takes from the settings object, under the settings object's
// field names. The controller copies them into its own fields (Reset and the start
// command), so crawl threads never read the settings object itself.
#include "crawler/crawl_log.h"

#include <QString>

namespace ovl {

// Values start zero or empty; the settings object supplies the real ones.
struct TCrawlSettings
{
    int FNumberOfThreads = 0;
    bool FUseProxySettings = false;
    QString FProxyServer;
    QString FProxyUserName;
    QString FProxyUserPassword; // a secret: never written into a result database
    int FProxyServerPort = 0;
    int FThreadCreationDelay = 0;
    int FHTTPConnectionRedirections = 0;
    int FHTTPConnectionReadTimeOut = 0;
    int FHTTPConnectionTimeOut = 0;
    int FThreadPriority = 0;
    bool FAnalyseOnlyFirstURL = false;
    int FHTTPConnectionRetries = 0;
    int FHTTPConnectionRetryMaxSleepTime = 0;
    qint32 FMaxURLsToAnalyse = 0;
    bool FDetectImagesAndFiles = false;
    bool FDetectImagesAndFilesInCSS = false;
    bool FDetectImagesAndFilesInXML = false;
    bool FDetectH1toH6Tags = false;
    bool FStripOffURLParams = false;
    int FHTTPConnectionRetryMaxSleepTimeIncrementor = 0;
    int FHTTPAuthentificationRetries = 0;
    bool FHTMLTagAnalysis = false;
    bool FCSSTagAnalysis = false;
    QString FCurrentUserAgent;
    bool FExtractURLContentForAnalysis = false;
    bool FAnalyseExternalURLs = false;
    bool FUseAllows = false;
    bool FUseDisallows = false;
    int FScreenShotWidth = 1024;
    int FScreenShotHeight = 768;
    QString FGeoIpInfoApiKey; // a secret: never written into a result database
    int FGeoIpInfoAnalysationDepth = 0;
    int FMaxURLLevel = 0;
    int FLOGMode = 0;
    int TitleTagMinLength = 0, TitleTagMaxLength = 0;
    int DescriptionTagMinLength = 0, DescriptionTagMaxLength = 0;
    int KeywordTagMinLength = 0, KeywordTagMaxLength = 0;

    TLogSwitches LogSwitches; // UseLOGDatabase … UseLGOURLEncoding

    bool SaveExtInfoInDB = false;
    bool SaveExtImageInfoInDB = false;
    bool SaveExtATagInfoInDB = false;
    bool SaveExtLinkTagInfoInDB = false;
    bool SaveExtMETATagInfoInDB = false;
    bool SaveExtHTagInfoInDB = false;
    bool SaveExtMajorTagsInfoInDB = false;
    bool SocialMediaAnalysis = false;

    QString ResultDBFolder;
    QString LOGFolder;
    QString ResultDBUserName = QStringLiteral("Tenvoric");
    QString ResultDBPassword; // a secret
};

class TApplicationSettingsObject;
// The crawl settings of the settings object.
TCrawlSettings CrawlSettingsFrom(const TApplicationSettingsObject &settings);

} // namespace ovl
