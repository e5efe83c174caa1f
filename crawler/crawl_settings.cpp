/*
 * Builds a TCrawlSettings by copying the settings object's fields one by one. The target fields
 * carry the settings object's own field names, except the log switches, which drop the F prefix on
 * the settings side and go into the nested TLogSwitches. Nothing is converted or range-checked, so
 * each value arrives exactly as the settings object holds it. A field added to TCrawlSettings
 * keeps its default value until a line for it is added here.
 */
#include "crawler/crawl_settings.h"

#include "settings/app_settings.h"

namespace ovl {

TCrawlSettings CrawlSettingsFrom(const TApplicationSettingsObject &a)
{
    // s starts from TCrawlSettings' defaults. Every direct field is assigned below, so the preset
    // user name and the 1024 by 768 screenshot size are replaced.
    TCrawlSettings s;
    s.FNumberOfThreads = a.FNumberOfThreads;
    s.FUseProxySettings = a.FUseProxySettings;
    s.FProxyServer = a.FProxyServer;
    s.FProxyUserName = a.FProxyUserName;
    s.FProxyUserPassword = a.FProxyUserPassword;
    s.FProxyServerPort = a.FProxyServerPort;
    s.FThreadCreationDelay = a.FThreadCreationDelay;
    s.FHTTPConnectionRedirections = a.FHTTPConnectionRedirections;
    s.FHTTPConnectionReadTimeOut = a.FHTTPConnectionReadTimeOut;
    s.FHTTPConnectionTimeOut = a.FHTTPConnectionTimeOut;
    s.FThreadPriority = a.FThreadPriority;
    s.FAnalyseOnlyFirstURL = a.FAnalyseOnlyFirstURL;
    s.FHTTPConnectionRetries = a.FHTTPConnectionRetries;
    s.FHTTPConnectionRetryMaxSleepTime = a.FHTTPConnectionRetryMaxSleepTime;
    s.FMaxURLsToAnalyse = a.FMaxURLsToAnalyse;
    s.FDetectImagesAndFiles = a.FDetectImagesAndFiles;
    s.FDetectImagesAndFilesInCSS = a.FDetectImagesAndFilesInCSS;
    s.FDetectImagesAndFilesInXML = a.FDetectImagesAndFilesInXML;
    s.FDetectH1toH6Tags = a.FDetectH1toH6Tags;
    s.FStripOffURLParams = a.FStripOffURLParams;
    s.FHTTPConnectionRetryMaxSleepTimeIncrementor = a.FHTTPConnectionRetryMaxSleepTimeIncrementor;
    s.FHTTPAuthentificationRetries = a.FHTTPAuthentificationRetries;
    s.FHTMLTagAnalysis = a.FHTMLTagAnalysis;
    s.FCSSTagAnalysis = a.FCSSTagAnalysis;
    s.FCurrentUserAgent = a.FCurrentUserAgent;
    s.FExtractURLContentForAnalysis = a.FExtractURLContentForAnalysis;
    s.FAnalyseExternalURLs = a.FAnalyseExternalURLs;
    s.FUseAllows = a.FUseAllows;
    s.FUseDisallows = a.FUseDisallows;
    s.FScreenShotWidth = a.FScreenShotWidth;
    s.FScreenShotHeight = a.FScreenShotHeight;
    s.FGeoIpInfoApiKey = a.FGeoIpInfoApiKey;
    s.FGeoIpInfoAnalysationDepth = a.FGeoIpInfoAnalysationDepth;
    s.FMaxURLLevel = a.FMaxURLLevel;
    s.FLOGMode = a.FLOGMode;
    s.TitleTagMinLength = a.TitleTagMinLength;
    s.TitleTagMaxLength = a.TitleTagMaxLength;
    s.DescriptionTagMinLength = a.DescriptionTagMinLength;
    s.DescriptionTagMaxLength = a.DescriptionTagMaxLength;
    s.KeywordTagMinLength = a.KeywordTagMinLength;
    s.KeywordTagMaxLength = a.KeywordTagMaxLength;

    // A reference into s, so these assignments fill the returned copy's switches.
    TLogSwitches &l = s.LogSwitches;
    l.FUseLOGDatabase = a.UseLOGDatabase;
    l.FUseLOGHTTP = a.UseLOGHTTP;
    l.FUseLOGURLEncoding = a.UseLOGURLEncoding;
    l.FUseLOGConnection = a.UseLOGConnection;
    l.FUseLOGConnectionDestroy = a.UseLOGConnectionDestroy;
    l.FUseLOGConnectionPrepare = a.UseLOGConnectionPrepare;
    l.FUseLOGDatabaseSelect = a.UseLOGDatabaseSelect;
    l.FUseLOGDatabaseUpdate = a.UseLOGDatabaseUpdate;
    l.FUseLOGDatabaseInsert = a.UseLOGDatabaseInsert;
    l.FUSeLOGDatabasePrepare = a.USeLOGDatabasePrepare;
    l.FUseLOGHTTPErrors = a.UseLOGHTTPErrors;
    l.FUseLOGHTTPGet = a.UseLOGHTTPGet;
    l.FUseLOGHTTPHead = a.UseLOGHTTPHead;
    l.FUseLOGURLValidation = a.UseLOGURLValidation;
    l.FUseLOGURLPreparation = a.UseLOGURLPreparation;
    l.FUseLGOURLEncoding = a.UseLGOURLEncoding;

    s.SaveExtInfoInDB = a.SaveExtInfoInDB;
    s.SaveExtImageInfoInDB = a.SaveExtImageInfoInDB;
    s.SaveExtATagInfoInDB = a.SaveExtATagInfoInDB;
    s.SaveExtLinkTagInfoInDB = a.SaveExtLinkTagInfoInDB;
    s.SaveExtMETATagInfoInDB = a.SaveExtMETATagInfoInDB;
    s.SaveExtHTagInfoInDB = a.SaveExtHTagInfoInDB;
    s.SaveExtMajorTagsInfoInDB = a.SaveExtMajorTagsInfoInDB;
    s.SocialMediaAnalysis = a.SocialMediaAnalysis;

    // This copy carries every value that TCrawlSettings marks as a secret: the proxy password, the
    // API key and this password.
    s.ResultDBFolder = a.ResultDBFolder;
    s.LOGFolder = a.LOGFolder;
    s.ResultDBUserName = a.ResultDBUserName;
    s.ResultDBPassword = a.ResultDBPassword;
    // Returned by value. Later changes to the settings object's QStrings do not reach this copy.
    return s;
}

} // namespace ovl
