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
