#include "app/settings_dialog/page_tables.h"

#include "settings/global_routines.h"

#include <QDateTime>
#include <QLocale>

namespace ovl::settings_dialog {

namespace {

using Tx = TextId;

// Field builders over the settings object's members.
Field check(bool T::*m, Tx caption, Tx hint = kNoText, Def def = Def::Current, bool defValue = false)
{
    Field f;
    f.kind = Kind::Check;
    f.caption = caption;
    f.hint = hint;
    f.getInt = [m](const T &s) { return s.*m ? 1 : 0; };
    f.setInt = [m](T &s, int v) { s.*m = v != 0; };
    f.def = def;
    f.defValue = defValue ? 1 : 0;
    return f;
}
Field tick(bool T::*m, Tx caption, Tx hint = kNoText)
{
    return check(m, caption, hint, Def::Value, true);
}

Field spin(int T::*m, Tx caption, Tx hint = kNoText, int lo = 0, int hi = -1)
{
    Field f;
    f.kind = Kind::Spin;
    f.caption = caption;
    f.hint = hint;
    f.getInt = [m](const T &s) { return s.*m; };
    f.setInt = [m](T &s, int v) { s.*m = v; };
    f.ranged = hi >= lo;
    f.lo = lo;
    f.hi = hi;
    return f;
}

Field edit(QString T::*m, Tx caption, Tx hint = kNoText, Kind kind = Kind::Edit)
{
    Field f;
    f.kind = kind;
    f.caption = caption;
    f.hint = hint;
    f.getText = [m](const T &s) { return s.*m; };
    f.setText = [m](T &s, const QString &v) { s.*m = v; };
    return f;
}
Field address(QString T::*m, Tx caption)
{
    Field f = edit(m, caption);
    f.check = checkServiceURL;
    return f;
}

Field combo(int T::*m, Tx caption, std::vector<Tx> items, Tx hint = kNoText)
{
    Field f;
    f.kind = Kind::Combo;
    f.caption = caption;
    f.hint = hint;
    f.items = std::move(items);
    f.getInt = [m](const T &s) { return s.*m; };
    f.setInt = [m](T &s, int v) { s.*m = v; };
    return f;
}

template <typename E>
Field radio(E T::*m, std::vector<Tx> items, std::vector<int> values = {})
{
    Field f;
    f.kind = Kind::Radio;
    f.items = std::move(items);
    f.values = std::move(values);
    f.getInt = [m](const T &s) { return static_cast<int>(s.*m); };
    f.setInt = [m](T &s, int v) { s.*m = static_cast<E>(v); };
    return f;
}

Field info(Tx caption, std::function<QString(const T &)> value)
{
    Field f;
    f.kind = Kind::Info;
    f.caption = caption;
    f.getText = std::move(value);
    f.def = Def::Unchanged;
    return f;
}

Field in(Tx group, Field f)
{
    f.group = group;
    return f;
}
Field with(Def def, int value, Field f)
{
    f.def = def;
    f.defValue = value;
    return f;
}

QString dateTimeText(TDateTime t)
{
    if (t == 0)
        return QStringLiteral("-");
    // Days since 1899-12-30, the time of day as the fraction.
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
    const QDateTime dt = base.addMSecs(static_cast<qint64>(t * 86400000.0 + 0.5));
    const QLocale locale = CurrentLanguage() == lIdGerman ? QLocale(QLocale::German) : QLocale(QLocale::English);
    QString text = locale.toString(dt.date(), QLocale::ShortFormat);
    if (dt.time() != QTime(0, 0))
        text += QLatin1Char(' ') + locale.toString(dt.time(), QLocale::LongFormat);
    return text;
}

std::vector<PageSpec> buildPages()
{
    std::vector<PageSpec> pages;

    // ---- Application and connection ------------------------------------------------
    {
        PageSpec p{"pLanguage", Tx::txtHereYouCanSelectTheCurrentApplicationLan, {}, true};
        p.fields.push_back(radio(&T::FCurrentLanguageID, {Tx::txtGerman, Tx::txtEnglish}, {lIdGerman, lIdEnglish}));
        pages.push_back(p);
    }
    {
        PageSpec p{"pUpdates", Tx::txtHereYouCanSelectInWichIntervallTheApplic, {}, true};
        p.fields.push_back(with(Def::Value, uiStartUp,
                                in(Tx::txtUpdateCycle,
                                   radio(&T::FUpdateIntervall,
                                         {Tx::txtNoProductUpdateCheck, Tx::txtCheckForProductUpdatesOnStartup,
                                          Tx::txtDailyProductUpdatesCheck, Tx::txtWeeklyProductUpdatesCheck,
                                          Tx::txtMonthlyProductUpdatesCheck}))));
        p.fields.push_back(in(Tx::txtLastUpdateCheck, info(Tx::txtDateTime, [](const T &s) {
                                  return dateTimeText(s.FLastUpdateCheck);
                              })));
        p.fields.push_back(in(Tx::txtLastSuccessfullUpdate, info(Tx::txtDateTime, [](const T &s) {
                                  return dateTimeText(s.FLastUpdate);
                              })));
        p.fields.push_back(in(Tx::txtLastSuccessfullUpdate, info(Tx::txtVersion, [](const T &s) {
                                  return GetFileVersionText(s.RunningProgramFile);
                              })));
        p.fields.push_back(in(Tx::txtOutsideServices, address(&T::UpdateServiceURL, Tx::txtUpdateServiceAddress)));
        p.fields.push_back(in(Tx::txtOutsideServices, address(&T::UpdateDownloadURL, Tx::txtUpdateDownloadAddress)));
        p.fields.push_back(in(Tx::txtOutsideServices, address(&T::MakerWebURL, Tx::txtMakerSWebSite)));
        pages.push_back(p);
    }
    {
        PageSpec p{"pThreading", Tx::txtHereYouCanChangeTheNumberOfThreadsAndAll, {}, true};
        const Tx g = Tx::txtGeneralSettings_3;
        p.fields.push_back(in(g, spin(&T::FNumberOfThreads, Tx::txtNumberOfThreads,
                                      Tx::txtHereYouCanSetTheNumberOfParallelUsedThre, 1, 500)));
        p.fields.push_back(in(g, spin(&T::FThreadCreationDelay, Tx::txtThreadCreationDelayInMilliseconds,
                                      Tx::txtHereYouSetTheDelayBetweenTheThreadCreati, 1, 2500)));
        p.fields.push_back(in(g, combo(&T::FThreadPriority, Tx::txtThreadPriorityJustForExperiencedUsers,
                                       {Tx::txtIdle, Tx::txtLowest, Tx::txtLower, Tx::txtNormal, Tx::txtHigher,
                                        Tx::txtHighest, Tx::txtTimeCritical})));
        pages.push_back(p);
    }
    {
        PageSpec p{"pHTTPConnection", Tx::txtHereYouCanSetAllSettingsForTheHTTPConnec, {}, true};
        const Tx g = Tx::txtHTTPConnectionSettings;
        p.fields.push_back(in(g, spin(&T::FHTTPConnectionReadTimeOut, Tx::txtReadTimeout,
                                      Tx::txtHereYouCanSetTheReadTimeoutForTheHTTPCon)));
        p.fields.push_back(in(g, spin(&T::FHTTPConnectionTimeOut, Tx::txtConnectionTimeout,
                                      Tx::txtHereYouCanSetTheConnectionTimeoutForTheH)));
        p.fields.push_back(in(g, spin(&T::FHTTPAuthentificationRetries, Tx::txtHTTPAuthentificationRetries,
                                      Tx::txtHereYouCanSetTheMaximumRetriesForHTTPAut, 0, 25)));
        p.fields.push_back(in(g, spin(&T::FHTTPConnectionRetryMaxSleepTimeIncrementor, Tx::txtDelayTimeIncrementor,
                                      Tx::txtHereYouCanSetTheDelayTimeIncrementorForT, 0, 5000)));
        p.fields.push_back(in(g, spin(&T::FHTTPConnectionRetryMaxSleepTime, Tx::txtMaximumDelayTimeBetweenTheHTTPRequests,
                                      Tx::txtHereYouCanSetTheMaximumDelayTimeForTheHT, 0, 25000)));
        p.fields.push_back(in(g, spin(&T::FHTTPConnectionRetries, Tx::txtMaximumConnectionRetries,
                                      Tx::txtHereYouCanSetTheMaximumConnectionRetries, 0, 250)));
        p.fields.push_back(in(g, spin(&T::FHTTPConnectionRedirections, Tx::txtMaximumOfRedirections,
                                      Tx::txtHereYouCanSetTheMaximumRedirectionsForTh, 0, 25)));
        const Tx o = Tx::txtOutsideServices;
        p.fields.push_back(in(o, edit(&T::DnsServers, Tx::txtDNSServers)));
        p.fields.push_back(in(o, edit(&T::DenicWhoisServer, Tx::txtWHOISServerForDeAddresses)));
        p.fields.push_back(in(o, edit(&T::InternicWhoisServer, Tx::txtWHOISServerForOtherAddresses)));
        p.fields.push_back(in(o, spin(&T::WhoisPort, Tx::txtWHOISPort, kNoText, 1, 65535)));
        pages.push_back(p);
    }
    {
        PageSpec p{"pProxySettings", Tx::txtHereYouCanSetTheProxyServerDataIfNeededA, {}, true};
        p.fields.push_back(check(&T::FUseProxySettings, Tx::txtUseProxySettings));
        const Tx g = Tx::txtProxySettings;
        for (Field f : {edit(&T::FProxyServer, Tx::txtProxyServer, Tx::txtHereYouCanEnterTheProxyServerIPOrHostNam),
                        edit(&T::FProxyUserName, Tx::txtProxyServerUsername, Tx::txtHereYouCanEnterTheProxyServerUserName),
                        edit(&T::FProxyUserPassword, Tx::txtProxyServerUserPassword,
                             Tx::txtHereYouCanEnterTheProxyServerUserPasswor, Kind::Password),
                        spin(&T::FProxyServerPort, Tx::txtProxyServerPort, Tx::txtHereYouCanSetTheProxyServerPortWichTheAp,
                             1, 99999)}) {
            f.enabledBy = 0;
            p.fields.push_back(in(g, f));
        }
        pages.push_back(p);
    }

    // ---- Crawl scope and user agents -----------------------------------------------
    {
        PageSpec p{"pProjectAnalyseNode", Tx::txtHereYouCanSelectWichItemsToAnalyseAndSet, {}, true};
        Field hidden = with(Def::Unchanged, 0, check(&T::FAnalyseExternalURLs, Tx::txtAnalyseExternalURLS,
                                                     Tx::txtAnalyseExternalURLS));
        hidden.hidden = true;
        const Tx g1 = Tx::txtGeneralSettings_2, g2 = Tx::txtTagSAndContent, g3 = Tx::txtFilesAndImages,
                 g4 = Tx::txtRobotsTxt_2;
        p.fields = {
            in(g1, hidden),
            in(g1, check(&T::FAnalyseOnlyFirstURL, Tx::txtJustAnalyseTheGivenURL, Tx::txtIfYouActivateThisFunctionOnlyTheEnteredU)),
            in(g1, check(&T::FStripOffURLParams, Tx::txtStripOffURLParameterPart, Tx::txtIfYouActivateThisFunctionTheParameterPar)),
            in(g1, with(Def::Value, 0, spin(&T::FMaxURLsToAnalyse, Tx::txtMaximumURLsToAnalyse,
                                            Tx::txtHereYouSetTheMaximumURLsToAnalyse0MeansT, 1, 9999999))),
            in(g1, with(Def::Unchanged, 0, spin(&T::FMaxURLLevel, Tx::txtMaximumURLLevel, kNoText, 1, 100))),
            in(g2, tick(&T::FDetectH1toH6Tags, Tx::txtDetectHH6TagsInTheURLs, Tx::txtIfYouActivateThisFunctionTheHH6TagsWillB)),
            in(g2, tick(&T::FHTMLTagAnalysis, Tx::txtHTMLTagAnalysis, Tx::txtHTMLTagAnalysis)),
            in(g2, tick(&T::FCSSTagAnalysis, Tx::txtCSSTagAnalysis, Tx::txtCSSTagAnalysis)),
            in(g2, tick(&T::FExtractURLContentForAnalysis, Tx::txtExtractURLContentForFurtherAnalysis,
                        Tx::txtExtractURLContentForFurtherAnalysis)),
            in(g3, check(&T::FDetectImagesAndFiles, Tx::txtDetectImagesAndFiles, Tx::txtIfYouActivateThisFunctionImagesAndFilesW)),
            in(g3, tick(&T::FDetectImagesAndFilesInCSS, Tx::txtDetectImagesAndFilesInCssFiles,
                        Tx::txtIfYouActivateThisFunctionImagesAndFilesI)),
            in(g3, tick(&T::FDetectImagesAndFilesInXML, Tx::txtDetectImagesAndFilesInXmlFiles,
                        Tx::txtIfYouActivateThisFunctionImagesAndFilesI_2)),
            in(g4, check(&T::FUseDisallows, Tx::txtUseDisallowStatementsFromRobotsTxt)),
            in(g4, check(&T::FUseAllows, Tx::txtUseAllowStatementsFromRobotsTxt)),
        };
        pages.push_back(p);
    }
    {
        PageSpec p{"pUserAgent", Tx::txtTheUseragentIsUsedInEveryHttpAccessToThe, {}, true};
        Field current;
        current.kind = Kind::Edit;
        current.getText = [](const T &s) {
            return s.FCurrentUserAgent.isEmpty() ? QString::fromLatin1(kDefaultUserAgents[0]) : s.FCurrentUserAgent;
        };
        current.setText = [](T &s, const QString &v) { s.FCurrentUserAgent = v; };
        current.def = Def::Unchanged;
        current.enablesApply = false;
        current.check = checkUserAgent;
        Field list;
        list.kind = Kind::List;
        list.caption = Tx::txtUseragentList;
        list.getList = [](const T &s) { return s.FUserAgentList; };
        list.setList = [](T &s, const QStringList &v) { s.FUserAgentList = v; };
        list.def = Def::Value;
        for (const char *ua : kDefaultUserAgents)
            list.defList << QString::fromLatin1(ua);
        list.enablesApply = false;
        list.check = checkUserAgent;
        p.fields = {current, list};
        pages.push_back(p);
    }

    // ---- Geo-IP, tag lengths, social media, storage --------------------------------
    {
        PageSpec p{"pGEOIpInformationSettings", Tx::txtTheGEOIPInformationProvidesDateWhereTheH, {}, true};
        Field key = in(Tx::txtOutsideServices, edit(&T::FGeoIpInfoApiKey, kNoText, kNoText, Kind::Password));
        key.group = kNoText;
        key.literalCaption = QStringLiteral("API Key");
        p.fields.push_back(key);
        Field depth = radio(&T::FGeoIpInfoAnalysationDepth, {Tx::txtCountryAnalysisDepth, Tx::txtCityAnalysisDepth});
        p.fields.push_back(in(Tx::txtIPGEOInformationAnalysisDepth, depth));
        p.fields.push_back(in(Tx::txtOutsideServices, address(&T::GeoIpServiceURL, Tx::txtGeoIPServiceAddress)));
        pages.push_back(p);
    }
    {
        PageSpec p{"pHeaderAnalysis", Tx::txtTheHeaderAnalysisChecksNotOnlyTheExisten, {}, true};
        auto len = [](int T::*m, Tx caption, Tx group, Def def = Def::Current) {
            Field f = in(group, spin(m, caption));
            f.enablesApply = false; // the length edits have no change handler
            f.def = def;
            return f;
        };
        const Tx ti = Tx::txtTitleTag_3, de = Tx::txtDescriptionTag_2, kw = Tx::txtKeywordsTag_2,
                 h = Tx::txtHeaderTags, img = Tx::txtIMGTagALTAndTITLEAttribute;
        p.fields = {
            len(&T::TitleTagMinLength, Tx::txtMinimumLength, ti), len(&T::TitleTagMaxLength, Tx::txtMaximumLength, ti),
            len(&T::DescriptionTagMinLength, Tx::txtMinimumLength_2, de),
            len(&T::DescriptionTagMaxLength, Tx::txtMaximumLength_2, de),
            len(&T::KeywordTagMinLength, Tx::txtMinimumLength_3, kw), len(&T::KeywordTagMaxLength, Tx::txtMaximumLength_3, kw),
            len(&T::KeywordsMinCount, Tx::txtMinimumCount, kw), len(&T::KeywordsMaxCount, Tx::txtMaximumCount, kw),
            len(&T::HeaderTagMinLength, Tx::txtMinimumHTagLength, h), len(&T::HeaderTagMaxLength, Tx::txtMaximumHTagLength, h),
            len(&T::H1TagMinLength, Tx::txtMinimumH1TagLength, h), len(&T::H1TagMaxLength, Tx::txtMaximumH1TagLength, h),
            len(&T::H2TagMinLength, Tx::txtMinimumH2TagLength, h), len(&T::H2TagMaxLength, Tx::txtMaximumH2TagLength, h),
            len(&T::H3TagMinLength, Tx::txtMinimumH3TagLength, h), len(&T::H3TagMaxLength, Tx::txtMaximumH3TagLength, h),
            len(&T::H4TagMinLength, Tx::txtMinimumH4TagLength, h), len(&T::H4TagMaxLength, Tx::txtMaximumH4TagLength, h),
            len(&T::H5TagMinLength, Tx::txtMinimumH5TagLength, h), len(&T::H5TagMaxLength, Tx::txtMaximumH5TagLength, h),
            len(&T::H6TagMinLength, Tx::txtMinimumH6TagLength, h), len(&T::H6TagMaxLength, Tx::txtMaximumH6TagLength, h),
            len(&T::ImageAltTagMinLength, Tx::txtALTAttributeMinimumLength, img, Def::Unchanged),
            len(&T::ImageAltTagMaxLength, Tx::txtALTAttributeMaximumLength, img, Def::Unchanged),
            len(&T::ImageTitleTagMinLength, Tx::txtTITLEAttributeMinimumLength, img, Def::Unchanged),
            len(&T::ImageTitleTagMaxLength, Tx::txtTITLEAttributeMaximumLength, img, Def::Unchanged),
        };
        pages.push_back(p);
    }
    {
        PageSpec p{"pSocialMediaAnalysis", Tx::txtSettingsForTheAnalysisOfThePresenceInThe, {}, true};
        const Tx g = Tx::txtSocialNetworkSelection;
        Field fb = in(g, with(Def::ValueNow, 1, check(&T::FBAnalysis, Tx::txtFacebook)));
        fb.hidden = true;
        p.fields = {
            fb,
            in(g, with(Def::ValueNow, 1, check(&T::PInterestAnalysis, Tx::txtPinterest, Tx::txtIncludesPins))),
            in(g, with(Def::ValueNow, 1, check(&T::LinkedInAnalysis, Tx::txtLinkedIn, Tx::txtIncludesShares))),
            in(g, with(Def::ValueNow, 1, check(&T::GPlusAnalysis, Tx::txtGooglePlus, Tx::txtIncludesShares_2))),
            in(Tx::txtOutsideServices, address(&T::PinterestCountURL, Tx::txtPinterestShareCountService)),
            in(Tx::txtOutsideServices, address(&T::LinkedInCountURL, Tx::txtLinkedInShareCountService)),
            in(Tx::txtOutsideServices, address(&T::GooglePlusCountURL, Tx::txtGooglePlusShareCountService)),
        };
        pages.push_back(p);
    }
    {
        PageSpec p{"pAnalysisDepth", Tx::txtSelectTheAnalysisDataWichHasToBeStoredIn, {}, true};
        auto store = [](bool T::*m, Tx caption, Tx hint) {
            return with(Def::ValueNow, 1, check(m, caption, hint));
        };
        p.fields = {
            store(&T::SaveExtImageInfoInDB, Tx::txtSaveExtendedImgTagInformationIntoTheData,
                  Tx::txtTheExtendedImgTagInformationIncludesAltT),
            store(&T::SaveExtATagInfoInDB, Tx::txtSaveExtendedATagInformationIntoTheDataba,
                  Tx::txtTheExtendedATagInformationIncludesTitleL),
            store(&T::SaveExtLinkTagInfoInDB, Tx::txtSaveExtendedLinkTagInformationIntoTheDat,
                  Tx::txtTheExtendedLinkTagInformationIncludesThe),
            store(&T::SaveExtMETATagInfoInDB, Tx::txtSaveExtendedMetaTagInformationIntoTheDat,
                  Tx::txtTheExtendedMetaTagInformationIncludesNam),
            store(&T::SaveExtHTagInfoInDB, Tx::txtSaveExtendedHTagInformationIntoTheDataba,
                  Tx::txtTheExtendedHTagInformationIncludesTypeCo),
            store(&T::SaveExtMajorTagsInfoInDB, Tx::txtSaveExtendedMajorTagsInformationIntoTheD,
                  Tx::txtTheExtendedMajorTagsInformationIncludesT),
        };
        pages.push_back(p);
    }

    // ---- Notifications, log, statistics, e-mail -------------------------------------
    {
        PageSpec p{"pNotificationSettings", Tx::txtYouCanUseNofificationsToKeepYouInTouchWi, {}, true};
        p.fields.push_back(check(&T::FUseNotifications, Tx::txtUseNotifications));
        const std::pair<bool T::*, Tx> types[] = {
            {&T::FntUpDateAvailable, Tx::txtUpdateAvailable}, {&T::FntOnAnalysisFinished, Tx::txtAnalysisFinished},
            {&T::FntOnAnalysisCancelled, Tx::txtAnalysisCancelled}, {&T::FntOnAnalysisError, Tx::txtAnalysisError},
            {&T::FntOnExportTable, Tx::txtTableExported}, {&T::FntOnExportReport, Tx::txtReportExported},
            {&T::FntOnPrintTable, Tx::txtTablePrinted}, {&T::FntOnPrintReport, Tx::txtReportPrinted},
            {&T::FntOnReportCreation, Tx::txtReportCreated},
        };
        for (const auto &[m, caption] : types) {
            Field f = in(Tx::txtNotificationTypes, check(m, caption));
            f.enabledBy = 0;
            p.fields.push_back(f);
        }
        const std::pair<bool T::*, Tx> methods[] = {
            {&T::FnmMessageDialog, Tx::txtPopupMessage}, {&T::FnmInfoPanel, Tx::txtInformationPanelRightBottomOfTheMonitor},
            {&T::FnmNotificationSound, Tx::txtSound}, {&T::FnmInfoCenterWin10, Tx::txtNotificationCenterWindows10},
        };
        for (const auto &[m, caption] : methods) {
            Field f = in(Tx::txtNotificationMethods, check(m, caption));
            f.enabledBy = 0;
            p.fields.push_back(f);
        }
        pages.push_back(p);
    }
    {
        PageSpec p{"pLOGOptions", Tx::txtYouCanUseTheLOGOptionsToFigureOutSpeedPr, {}, true};
        Field mode;
        mode.kind = Kind::Check;
        mode.caption = Tx::txtWriteLOGToFile;
        mode.getInt = [](const T &s) { return IntToBool(s.FLOGMode) ? 1 : 0; };
        mode.setInt = [](T &s, int v) { s.FLOGMode = BoolToInt(v != 0); };
        mode.def = Def::Value;
        p.fields.push_back(mode);
        const struct
        {
            bool T::*group;
            Tx caption;
            std::vector<std::pair<bool T::*, Tx>> switches;
        } groups[] = {
            {&T::UseLOGConnection, Tx::txtDatabaseConnection,
             {{&T::UseLOGConnectionPrepare, Tx::txtConnect}, {&T::UseLOGConnectionDestroy, Tx::txtDisconnect}}},
            {&T::UseLOGDatabase, Tx::txtDatabase_3,
             {{&T::UseLOGDatabaseInsert, Tx::txtAddDataset}, {&T::UseLOGDatabaseUpdate, Tx::txtUpdateDataset},
              {&T::UseLOGDatabaseSelect, Tx::txtSelectDataset}, {&T::USeLOGDatabasePrepare, Tx::txtDatabasePreparation}}},
            {&T::UseLOGHTTP, Tx::txtHTTP,
             {{&T::UseLOGHTTPHead, Tx::txtHTTPHead}, {&T::UseLOGHTTPGet, Tx::txtHTTPGet},
              {&T::UseLOGHTTPErrors, Tx::txtHTTPErrors}}},
            {&T::UseLOGURLEncoding, Tx::txtURL_6,
             {{&T::UseLGOURLEncoding, Tx::txtURLEncoding}, {&T::UseLOGURLPreparation, Tx::txtURLPreparation},
              {&T::UseLOGURLValidation, Tx::txtURLValidation}}},
        };
        for (const auto &g : groups) {
            Field box = in(g.caption, check(g.group, g.caption, kNoText, Def::Value, false));
            box.enabledBy = 0;
            const int boxAt = static_cast<int>(p.fields.size());
            p.fields.push_back(box);
            for (const auto &[m, caption] : g.switches) {
                Field sw = in(g.caption, check(m, caption, kNoText, Def::Value, false));
                sw.enabledBy = boxAt;
                p.fields.push_back(sw);
            }
        }
        pages.push_back(p);
    }
    {
        PageSpec p{"pSendStatisticalData", Tx::txtSendingStatisticalAnalysisDataToTenvoric, {}, true};
        const std::pair<bool T::*, Tx> boxes[] = {
            {&T::FSendAnalysedItems, Tx::txtNumberOfAnalysedURLS}, {&T::FSendProcessedItems, Tx::txtNumberOfProcessedURLS},
            {&T::FSendItemsInDB, Tx::txtNumberOfURLSInTheDatabase}, {&T::FSendInternalLinks, Tx::txtNumberOfInternalLinks},
            {&T::FSendExternalLinks, Tx::txtNumberOfExternalLinks}, {&T::FSendImageItems, Tx::txtNumberOfImages},
            {&T::FSendHTTPStatusData, Tx::txtHTTPStatusCodeData}, {&T::FSendHTagData, Tx::txtHTagData},
            {&T::FSendRobotsData, Tx::txtStatisticalDataOfTheExcludedIncludedURLS},
            {&T::FSendMETATagStatistics, Tx::txtMETATagStatisticalData},
            {&T::FSendTitleTagStatistics, Tx::txtTitleTagStatisticalData},
            {&T::FSendDescriptionTagStatistics, Tx::txtDescriptionTagStatisticalData},
            {&T::FSendKeywordStatistics, Tx::txtKeywordsTagStatisticalData},
            {&T::FSendContentStatistics, Tx::txtContentStatistics},
        };
        for (const auto &[m, caption] : boxes) {
            Field f = in(Tx::txtSendStatisticalDataToTenvoric, check(m, caption));
            f.enablesApply = false; // these boxes have no edit handler
            p.fields.push_back(f);
        }
        p.fields.push_back(in(Tx::txtOutsideServices, address(&T::StatisticsServiceURL, Tx::txtStatisticsServiceAddress)));
        pages.push_back(p);
    }
    {
        PageSpec p{"pSendEMailNotification", Tx::txtSendAnNotificationEMailToUpTo4DifferentE, {}, false};
        p.fields.push_back(with(Def::Unchanged, 0, check(&T::FSendEMailNotification, Tx::txtSendEMailNotification)));
        auto part = [](Field f, Tx group) {
            f = in(group, f);
            f.enabledBy = 0;
            f.enablesApply = false;
            f.def = Def::Unchanged;
            return f;
        };
        const Tx s = Tx::txtSender, r = Tx::txtRecipients;
        Field server = part(edit(&T::FEMailSMTPServer, kNoText), s);
        server.literalCaption = QStringLiteral("SMTP Server:");
        Field port = part(spin(&T::FEMailPort, kNoText), s);
        port.literalCaption = QStringLiteral("Port:");
        Field enc = part(combo(&T::FEMailEncryption, Tx::txtEncoding_3, {Tx::txtNone}), s);
        enc.literalItems = {QString(), QStringLiteral("TLS"), QStringLiteral("SSL")};
        p.fields.push_back(server);
        p.fields.push_back(part(edit(&T::FEMailUserName, Tx::txtUsername), s));
        p.fields.push_back(part(edit(&T::FEMailPasswort, Tx::txtPassword, kNoText, Kind::Password), s));
        p.fields.push_back(port);
        p.fields.push_back(enc);
        p.fields.push_back(part(edit(&T::EMailSenderAddress, Tx::txtSenderAddress), s));
        QString T::*recipients[] = {&T::FRecipientEMail1, &T::FRecipientEMail2, &T::FRecipientEMail3, &T::FRecipientEMail4};
        int n = 0;
        for (QString T::*m : recipients) {
            Field f = part(edit(m, Tx::txtRecipient), r);
            f.captionSuffix = QStringLiteral(" %1:").arg(++n);
            p.fields.push_back(f);
        }
        pages.push_back(p);
    }
    return pages;
}

} // namespace

const std::vector<PageSpec> &settingsPages()
{
    static const std::vector<PageSpec> pages = buildPages();
    return pages;
}

const std::vector<InfoPage> &infoPages()
{
    static const std::vector<InfoPage> pages = {
        {"pExportSettingsNode", Tx::txtExportSettingsForTablesAndReports},
        {"pPrintSettings", Tx::txtPrintSettingsForTablesAndReports},
        {"pTableExport", Tx::txtSettingsForExportingTheAnalysisViewTable},
        {"pTablePrint", Tx::txtSettingsForPrintingTheAnalysisViewTables},
        {"pReportExport", Tx::txtSettingsForExportingTheReports},
    };
    return pages;
}

const std::vector<NodeSpec> &settingsNodes()
{
    static const std::vector<NodeSpec> nodes = {
        {"AnalyserNode", "", Tx::txtAnalysis, ""},
        {"ProjectAnalyseNode", "AnalyserNode", Tx::txtGeneral, "pProjectAnalyseNode"},
        {"HeaderAnalysisNode", "AnalyserNode", Tx::txtTagS, "pHeaderAnalysis"},
        {"SocialMediaAnalysisNode", "AnalyserNode", Tx::txtSocialMedia_2, "pSocialMediaAnalysis"},
        {"AnalysisDepthNode", "AnalyserNode", Tx::txtDatabase_2, "pAnalysisDepth"},
        {"ThreadingNode", "AnalyserNode", Tx::txtThreading, "pThreading"},
        {"HTTPConnectionNode", "AnalyserNode", Tx::txtHTTPConnection, "pHTTPConnection"},
        {"ProxySettingsNode", "AnalyserNode", Tx::txtProxy, "pProxySettings"},
        {"UserAgentNode", "AnalyserNode", Tx::txtUserAgent, "pUserAgent"},
        {"GEOIpInfoNode", "AnalyserNode", Tx::txtGEOIPInformation, "pGEOIpInformationSettings"},
        {"ExportSettingsNode", "", Tx::txtExport_2, "pExportSettingsNode"},
        {"ExportTableNode", "ExportSettingsNode", Tx::txtTable, "pTableExport"},
        {"XLSExportSettingsNode", "ExportTableNode", Tx::txtXLSExport, "pXLSExportSettings"},
        {"CSVExportSettingsNode", "ExportTableNode", Tx::txtCSVExport, "pCSVExportSettings"},
        {"PDFExportSettingsNode", "ExportTableNode", Tx::txtPDFExport, "pPDFExportSettings"},
        {"DOCExportSettingsNode", "ExportTableNode", Tx::txtDOCExport, "pDOCExportSettings"},
        {"HTMLExportSettingsNode", "ExportTableNode", Tx::txtHTMLExport, "pHTMLExportSettings"},
        {"ExportReportNode", "ExportSettingsNode", Tx::txtReport_5, "pReportExport"},
        {"ReportXLSExport", "ExportReportNode", Tx::txtXLSExport_2, "pReportXLSExport"},
        {"ReportXLSXExport", "ExportReportNode", Tx::txtXLSXExport, "pReportXLSXExport"},
        {"ReportCSVExport", "ExportReportNode", Tx::txtCSVExport_2, "pReportCSVExport"},
        {"ReportXMLExport", "ExportReportNode", Tx::txtXMLExport_2, "pReportXMLExport"},
        {"ReportPDFExport", "ExportReportNode", Tx::txtPDFExport_2, "pReportPDFExport"},
        {"ReportDOCExport", "ExportReportNode", Tx::txtDOCExport_2, "pReportDOCExport"},
        {"ReportRTFExport", "ExportReportNode", Tx::txtRTFExport, "pReportRTFExport"},
        {"ReportTXTExport", "ExportReportNode", Tx::txtASCIIExport_2, "pReportTXTExport"},
        {"ReportODSExport", "ExportReportNode", Tx::txtODSExport, "pReportODSExport"},
        {"ReportODTExport", "ExportReportNode", Tx::txtODTExport, "pReportODTExport"},
        {"ReportPPTXExport", "ExportReportNode", Tx::txtPPTXExport, "pReportPPTXExport"},
        {"ReportSVGExport", "ExportReportNode", Tx::txtSVGExport, "pReportSVGExport"},
        {"ReportHTMLExport", "ExportReportNode", Tx::txtHTMLExport_2, "pReportHTMLExport"},
        {"ReportHTML45Export", "ExportReportNode", Tx::txtHTML45Export, "pReportHTML45Export"},
        {"ReportImageExport", "ExportReportNode", Tx::txtBMPGIFTIFFJPEGExport, "pReportImageExport"},
        {"PrintSettingsNode", "", Tx::txtPrinting, "pPrintSettings"},
        {"PrintTableNode", "PrintSettingsNode", Tx::txtTable_2, "pTablePrint"},
        {"TableGeneralPrintNode", "PrintTableNode", Tx::txtGeneral_10, "pTableGeneralPrintSettings"},
        {"TablePagePrintNode", "PrintTableNode", Tx::txtPage_2, "pTablePagePrintSettings"},
        {"TableHeaderFooterPrintNode", "PrintTableNode", Tx::txtHeaderFooter, "pTableHeadeerFooterPrintSettings"},
        {"ApplicationNode", "", Tx::txtApplication, ""},
        {"NotificationNode", "ApplicationNode", Tx::txtNotifications, "pNotificationSettings"},
        {"EMailNotificationNOde", "ApplicationNode", Tx::txtEMailNotification, "pSendEMailNotification"},
        {"UpdateNode", "ApplicationNode", Tx::txtUpdates, "pUpdates"},
        {"LanguageNode", "ApplicationNode", Tx::txtLanguages, "pLanguage"},
        {"StatisticalDataNode", "ApplicationNode", Tx::txtStatisticalData, "pSendStatisticalData"},
        {"LOGOptions", "ApplicationNode", Tx::txtLOGSettings, "pLOGOptions"},
    };
    return nodes;
}

} // namespace ovl::settings_dialog
