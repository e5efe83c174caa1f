/*
 * Copies the crawl-related fields of the settings object into the two structures the crawl
 * controller reads, so a crawl works on values fixed at the call. MakeCrawlSettings takes the
 * proxy fields and the user agent from one proxySnapshot() call rather than from the object's own
 * fields, so all of them come from the same moment. Every other value is a direct field-by-field
 * copy. MakePageSettings carries the limits and tag lists the controller has no field for, and
 * turns the seven heading limits into arrays.
 */
#include "app/crawl_settings_copy.h"

namespace ovl {

TCrawlSettings MakeCrawlSettings(const TApplicationSettingsObject &s)
{
    TCrawlSettings c;
    // One snapshot serves the five proxy values and the user agent further down, so they cannot
    // mix two states of the settings.
    const auto proxy = s.proxySnapshot();
    c.FNumberOfThreads = s.FNumberOfThreads;
    c.FUseProxySettings = proxy.UseProxySettings;
    c.FProxyServer = proxy.ProxyServer;
    c.FProxyUserName = proxy.ProxyUserName;
    c.FProxyUserPassword = proxy.ProxyUserPassword;
    c.FProxyServerPort = proxy.ProxyServerPort;
    c.FThreadCreationDelay = s.FThreadCreationDelay;
    c.FHTTPConnectionRedirections = s.FHTTPConnectionRedirections;
    c.FHTTPConnectionReadTimeOut = s.FHTTPConnectionReadTimeOut;
    c.FHTTPConnectionTimeOut = s.FHTTPConnectionTimeOut;
    c.FThreadPriority = s.FThreadPriority;
    c.FAnalyseOnlyFirstURL = s.FAnalyseOnlyFirstURL;
    c.FHTTPConnectionRetries = s.FHTTPConnectionRetries;
    c.FHTTPConnectionRetryMaxSleepTime = s.FHTTPConnectionRetryMaxSleepTime;
    c.FMaxURLsToAnalyse = s.FMaxURLsToAnalyse;
    c.FDetectImagesAndFiles = s.FDetectImagesAndFiles;
    c.FDetectImagesAndFilesInCSS = s.FDetectImagesAndFilesInCSS;
    c.FDetectImagesAndFilesInXML = s.FDetectImagesAndFilesInXML;
    c.FDetectH1toH6Tags = s.FDetectH1toH6Tags;
    c.FStripOffURLParams = s.FStripOffURLParams;
    c.FHTTPConnectionRetryMaxSleepTimeIncrementor = s.FHTTPConnectionRetryMaxSleepTimeIncrementor;
    c.FHTTPAuthentificationRetries = s.FHTTPAuthentificationRetries;
    c.FHTMLTagAnalysis = s.FHTMLTagAnalysis;
    c.FCSSTagAnalysis = s.FCSSTagAnalysis;
    c.FCurrentUserAgent = proxy.CurrentUserAgent;
    c.FExtractURLContentForAnalysis = s.FExtractURLContentForAnalysis;
    c.FAnalyseExternalURLs = s.FAnalyseExternalURLs;
    c.FUseAllows = s.FUseAllows;
    c.FUseDisallows = s.FUseDisallows;
    c.FScreenShotWidth = s.FScreenShotWidth;
    c.FScreenShotHeight = s.FScreenShotHeight;
    c.FGeoIpInfoApiKey = s.FGeoIpInfoApiKey;
    c.FGeoIpInfoAnalysationDepth = s.FGeoIpInfoAnalysationDepth;
    c.FMaxURLLevel = s.FMaxURLLevel;
    c.FLOGMode = s.FLOGMode;
    c.TitleTagMinLength = s.TitleTagMinLength;
    c.TitleTagMaxLength = s.TitleTagMaxLength;
    c.DescriptionTagMinLength = s.DescriptionTagMinLength;
    c.DescriptionTagMaxLength = s.DescriptionTagMaxLength;
    c.KeywordTagMinLength = s.KeywordTagMinLength;
    c.KeywordTagMaxLength = s.KeywordTagMaxLength;

    // A reference, so the log switches below are written straight into c.
    TLogSwitches &l = c.LogSwitches;
    l.FUseLOGDatabase = s.UseLOGDatabase;
    l.FUseLOGHTTP = s.UseLOGHTTP;
    l.FUseLOGURLEncoding = s.UseLOGURLEncoding;
    l.FUseLOGConnection = s.UseLOGConnection;
    l.FUseLOGConnectionDestroy = s.UseLOGConnectionDestroy;
    l.FUseLOGConnectionPrepare = s.UseLOGConnectionPrepare;
    l.FUseLOGDatabaseSelect = s.UseLOGDatabaseSelect;
    l.FUseLOGDatabaseUpdate = s.UseLOGDatabaseUpdate;
    l.FUseLOGDatabaseInsert = s.UseLOGDatabaseInsert;
    l.FUSeLOGDatabasePrepare = s.USeLOGDatabasePrepare;
    l.FUseLOGHTTPErrors = s.UseLOGHTTPErrors;
    l.FUseLOGHTTPGet = s.UseLOGHTTPGet;
    l.FUseLOGHTTPHead = s.UseLOGHTTPHead;
    l.FUseLOGURLValidation = s.UseLOGURLValidation;
    l.FUseLOGURLPreparation = s.UseLOGURLPreparation;
    l.FUseLGOURLEncoding = s.UseLGOURLEncoding;

    c.SaveExtInfoInDB = s.SaveExtInfoInDB;
    c.SaveExtImageInfoInDB = s.SaveExtImageInfoInDB;
    c.SaveExtATagInfoInDB = s.SaveExtATagInfoInDB;
    c.SaveExtLinkTagInfoInDB = s.SaveExtLinkTagInfoInDB;
    c.SaveExtMETATagInfoInDB = s.SaveExtMETATagInfoInDB;
    c.SaveExtHTagInfoInDB = s.SaveExtHTagInfoInDB;
    c.SaveExtMajorTagsInfoInDB = s.SaveExtMajorTagsInfoInDB;
    c.SocialMediaAnalysis = s.SocialMediaAnalysis;

    c.ResultDBFolder = s.ResultDBFolder;
    c.LOGFolder = s.LOGFolder;
    // An empty user name in the settings leaves the value TCrawlSettings was built with. The
    // password, by contrast, is copied even when it is empty.
    if (!s.ResultDBUserName.isEmpty())
        c.ResultDBUserName = s.ResultDBUserName;
    c.ResultDBPassword = s.ResultDBPassword;
    return c;
}

TCrawlRunSettings MakePageSettings(const TApplicationSettingsObject &s)
{
    TCrawlRunSettings r;
    r.KeywordsMinCount = s.KeywordsMinCount;
    r.KeywordsMaxCount = s.KeywordsMaxCount;
    // Index 0 is the header tag and 1 to 6 are H1 to H6. maxs uses the same order, so
    // HeadingMinLength[3] gets H3TagMinLength and HeadingMaxLength[3] gets H3TagMaxLength.
    const int mins[7] = {s.HeaderTagMinLength, s.H1TagMinLength, s.H2TagMinLength, s.H3TagMinLength,
                         s.H4TagMinLength, s.H5TagMinLength, s.H6TagMinLength};
    const int maxs[7] = {s.HeaderTagMaxLength, s.H1TagMaxLength, s.H2TagMaxLength, s.H3TagMaxLength,
                         s.H4TagMaxLength, s.H5TagMaxLength, s.H6TagMaxLength};
    // Writes seven entries into each of HeadingMinLength and HeadingMaxLength, so both arrays must
    // hold at least seven.
    for (int i = 0; i < 7; ++i) {
        r.HeadingMinLength[i] = mins[i];
        r.HeadingMaxLength[i] = maxs[i];
    }
    r.ImageAltTagMinLength = s.ImageAltTagMinLength;
    r.ImageAltTagMaxLength = s.ImageAltTagMaxLength;
    r.ImageTitleTagMinLength = s.ImageTitleTagMinLength;
    r.ImageTitleTagMaxLength = s.ImageTitleTagMaxLength;
    // The tag lists come from the F-prefixed fields and are copied whole, unlike the single length
    // limits above.
    r.HTMLTagList = s.FHTMLTagList;
    r.CSSTagList = s.FCSSTagList;
    return r;
}

} // namespace ovl
