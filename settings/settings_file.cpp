// Reading and writing config.adf.
#include "settings/app_settings.h"
#include "settings/global_routines.h"
#include "settings/secret_store.h"
#include "settings/settings_keys.h"
#include "settings/settings_load_notice.h"

#include "platform/ini/ini_file.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>

namespace ovl {

using T = TApplicationSettingsObject;

namespace {

// Section names of the file: Identifier and Application hold the fixed names, folders, language
// and update values; the product section holds every table key, list and secret.
const QString kIdentifier = QStringLiteral("Identifier");
const QString kApplication = QStringLiteral("Application");
const QString kProduct = QStringLiteral("Ovelmark");

// Table-entry builders: each fills key, kind, member pointer and default. B, I, F and M keep the
// default in the numeric def; S keeps it in sdef.
KeyDef B(const char *k, bool T::*m, bool d) { KeyDef x; x.key = k; x.kind = KeyKind::Bool; x.b = m; x.def = d; return x; }
// The int default is held in the numeric def and cast back with static_cast<int> by every reader
// below.
KeyDef I(const char *k, int T::*m, int d) { KeyDef x; x.key = k; x.kind = KeyKind::Int; x.i = m; x.def = d; return x; }
KeyDef S(const char *k, QString T::*m, const char *d) { KeyDef x; x.key = k; x.kind = KeyKind::Str; x.s = m; x.sdef = d; return x; }
// A secret has an empty default and is never read by the main load switch; loadSecrets alone fills
// it, from the file or the store.
KeyDef P(const char *k, QString T::*m) { KeyDef x; x.key = k; x.kind = KeyKind::Secret; x.s = m; x.sdef = ""; return x; }
KeyDef F(const char *k, double T::*m, double d) { KeyDef x; x.key = k; x.kind = KeyKind::Float; x.d = m; x.def = d; return x; }
// M marks a double member that LoadSettings reads through readInt32 while SaveSettings writes it
// with writeFloat.
KeyDef M(const char *k, double T::*m, double d) { KeyDef x; x.key = k; x.kind = KeyKind::FloatReadAsInt; x.d = m; x.def = d; return x; }
// A switch whose first start differs from what a file without its key reads: the
// notices start quiet, the detail tables filled, the outside-host switch off.
KeyDef B1(const char *k, bool T::*m, bool readDefault, bool firstStart)
{
    // The read default stays in def; the first-start value goes into first as 1 or 0, which only
    // applyKeyDefaults looks at.
    KeyDef x = B(k, m, readDefault);
    x.first = firstStart ? 1 : 0;
    return x;
}
// first carries the first-start value for applyKeyDefaults, while LoadSettings still falls back to
// def. ReportTemplateID thus starts at 0 but reads -1 from a file without the key.
KeyDef I1(const char *k, int T::*m, int readDefault, int firstStart)
{
    KeyDef x = I(k, m, readDefault);
    x.first = firstStart;
    return x;
}
// An entry without a key string: its kind alone selects the list or user-agent handling in the
// save and load switches.
KeyDef L(KeyKind kind) { KeyDef x; x.key = ""; x.kind = kind; return x; }

// SaveSettings, LoadSettings, loadSecrets and applyKeyDefaults all walk this table in this order.
// The key strings, not the member names, are what the file holds, so changing a string loses the
// value saved under it. URLHistory, AvailableTableItems and SelectedTableItems must stay before
// CurrentUserAgent, because the load takes that key's number from the counts read for them earlier
// in the same loop.
std::vector<KeyDef> buildProductKeys()
{
    return {
        L(KeyKind::URLHistory),
        I("NumberOfThreads", &T::FNumberOfThreads, 10),
        I("ThreadPriority", &T::FThreadPriority, 3),
        I("ThreadCreationDelay", &T::FThreadCreationDelay, 250),
        B("UseProxyServer", &T::FUseProxySettings, false),
        S("ProxyServer", &T::FProxyServer, ""),
        S("ProxyUserName", &T::FProxyUserName, ""),
        P("ProxyUserPassword", &T::FProxyUserPassword),
        I("ProxyServerPort", &T::FProxyServerPort, 8080),
        I("HTTPConnectionReadTimeOut", &T::FHTTPConnectionReadTimeOut, 60000),
        I("HTTPConnectionTimeOut", &T::FHTTPConnectionTimeOut, 90000),
        I("HTTPConnectionRedirections", &T::FHTTPConnectionRedirections, 5),
        I("HTTPConnectionRetries", &T::FHTTPConnectionRetries, 5),
        I("HTTPConnectionRetryMaxSleepTime", &T::FHTTPConnectionRetryMaxSleepTime, 5000),
        I("HTTPConnectionRetryMaxSleepTimeIncrementor", &T::FHTTPConnectionRetryMaxSleepTimeIncrementor, 5),
        I("HTTPAuthentificationRetries", &T::FHTTPAuthentificationRetries, 5),
        B("AnalyseOnlyFirstURL", &T::FAnalyseOnlyFirstURL, false),
        B("StripOffURLParams", &T::FStripOffURLParams, false),
        B("DetectImagesAndFiles", &T::FDetectImagesAndFiles, true),
        B("DetectImagesAndFilesInCSS", &T::FDetectImagesAndFilesInCSS, true),
        B("DetectImagesAndFilesInXML", &T::FDetectImagesAndFilesInXML, true),
        B("DetectH1toH6Tags", &T::FDetectH1toH6Tags, true),
        B("HTMLTagAnalysis", &T::FHTMLTagAnalysis, true),
        B("CSSTagAnalysis", &T::FCSSTagAnalysis, true),
        I("MaxURLsToAnalyse", &T::FMaxURLsToAnalyse, 0),
        B("ExtractURLContentForAnalysis", &T::FExtractURLContentForAnalysis, true),
        B1("AnalyseExternalURLs", &T::FAnalyseExternalURLs, true, false),
        I("MaxURLLevel", &T::FMaxURLLevel, 10),
        B("UseColorForItemStatus", &T::FUseColorForItemStatus, true),
        I("ScreenShotWidth", &T::FScreenShotWidth, 1024),
        I("ScreenShotHeight", &T::FScreenShotHeight, 768),
        P("GeoIpInfoApiKey", &T::FGeoIpInfoApiKey),
        I("GeoIpInfoAnalysationDepth", &T::FGeoIpInfoAnalysationDepth, 1),
        I("LOGMode", &T::FLOGMode, 0),
        B1("UseNotifications", &T::FUseNotifications, true, false),
        B1("ntUpDateAvailable", &T::FntUpDateAvailable, true, false),
        B1("ntOnAnalysisFinished", &T::FntOnAnalysisFinished, true, false),
        B1("ntOnAnalysisCancelled", &T::FntOnAnalysisCancelled, true, false),
        B1("ntOnAnalysisError", &T::FntOnAnalysisError, true, false),
        B1("ntOnExportTable", &T::FntOnExportTable, true, false),
        B1("ntOnExportReport", &T::FntOnExportReport, true, false),
        B1("ntOnPrintTable", &T::FntOnPrintTable, true, false),
        B1("ntOnPrintReport", &T::FntOnPrintReport, true, false),
        B1("ntOnReportCreation", &T::FntOnReportCreation, true, false),
        B1("nmMessageDialog", &T::FnmMessageDialog, true, false),
        B1("nmInfoPanel", &T::FnmInfoPanel, true, false),
        B1("nmInfoCenterWin10", &T::FnmInfoCenterWin10, true, false),
        B1("nmNotificationSound", &T::FnmNotificationSound, true, false),
        I("TitleTagMaxLength", &T::TitleTagMaxLength, 60),
        I("TitleTagMinLength", &T::TitleTagMinLength, 50),
        I("DescriptionTagMaxLength", &T::DescriptionTagMaxLength, 160),
        I("DescriptionTagMinLength", &T::DescriptionTagMinLength, 150),
        I("KeywordTagMaxLength", &T::KeywordTagMaxLength, 175),
        I("KeywordTagMinLength", &T::KeywordTagMinLength, 150),
        I("HeaderTagMaxLength", &T::HeaderTagMaxLength, 60),
        I("HeaderTagMinLength", &T::HeaderTagMinLength, 5),
        I("KeywordsMinCount", &T::KeywordsMinCount, 5),
        I("KeywordsMaxCount", &T::KeywordsMaxCount, 10),
        I("HTagMinLength", &T::HTagMinLength, 5),
        I("HTagMaxLength", &T::HTagMaxLength, 60),
        I("H1TagMinLength", &T::H1TagMinLength, 5),
        I("H1TagMaxLength", &T::H1TagMaxLength, 60),
        I("H2TagMinLength", &T::H2TagMinLength, 5),
        I("H2TagMaxLength", &T::H2TagMaxLength, 60),
        I("H3TagMinLength", &T::H3TagMinLength, 5),
        I("H3TagMaxLength", &T::H3TagMaxLength, 60),
        I("H4TagMinLength", &T::H4TagMinLength, 5),
        I("H4TagMaxLength", &T::H4TagMaxLength, 60),
        I("H5TagMinLength", &T::H5TagMinLength, 5),
        I("H5TagMaxLength", &T::H5TagMaxLength, 60),
        I("H6TagMinLength", &T::H6TagMinLength, 5),
        I("H6TagMaxLength", &T::H6TagMaxLength, 60),
        I("ImageTitleTagMinLength", &T::ImageTitleTagMinLength, 5),
        I("ImageTitleTagMaxLength", &T::ImageTitleTagMaxLength, 60),
        I("ImageAltTagMinLength", &T::ImageAltTagMinLength, 5),
        I("ImageAltTagMaxLength", &T::ImageAltTagMaxLength, 60),
        L(KeyKind::AvailableTableItems),
        L(KeyKind::SelectedTableItems),
        L(KeyKind::CurrentUserAgent),
        L(KeyKind::UserAgents),
        B("UseHTTPStatus9XXURLColor", &T::UseHTTPStatus9XXURLColor, true),
        B("UseHTTPStatus5XXURLColo", &T::UseHTTPStatus5XXURLColor, true),
        B("UseHTTPStatus4XXURLColor", &T::UseHTTPStatus4XXURLColor, true),
        B("UseHTTPStatus3XXURLColor", &T::UseHTTPStatus3XXURLColor, true),
        B("UseHTTPStatus2XXURLColor", &T::UseHTTPStatus2XXURLColor, true),
        B("UseHTTPStatus1XXURLColor", &T::UseHTTPStatus1XXURLColor, true),
        B("UseFaultyURLColor", &T::UseFaultyURLColor, true),
        B("UseEmbeddedDataURLColor", &T::UseEmbeddedDataURLColor, true),
        B("UseFailedURLColor", &T::UseFailedURLColor, true),
        B("UsePendingURLColor", &T::UsePendingURLColor, true),
        I("HTTPStatus1XXURLColor", &T::HTTPStatus1XXURLColor, 16711680),
        I("HTTPStatus2XXURLColor", &T::HTTPStatus2XXURLColor, 32768),
        I("HTTPStatus3XXURLColor", &T::HTTPStatus3XXURLColor, 32768),
        I("HTTPStatus4XXURLColor", &T::HTTPStatus4XXURLColor, 255),
        I("HTTPStatus5XXURLColor", &T::HTTPStatus5XXURLColor, 255),
        I("HTTPStatus9XXURLColor", &T::HTTPStatus9XXURLColor, 255),
        I("FaultyURLColor", &T::FaultyURLColor, 255),
        I("EmbeddedDataURLColor", &T::EmbeddedDataURLColor, 32768),
        I("PendingURLColor", &T::PendingURLColor, 16711680),
        I("FailedURLColor", &T::FailedURLColor, 255),
        B("SaveExtInfoInDB", &T::SaveExtInfoInDB, true),
        B1("SaveExtImageInfoInDB", &T::SaveExtImageInfoInDB, false, true),
        B1("SaveExtATagInfoInDB", &T::SaveExtATagInfoInDB, false, true),
        B1("SaveExtLinkTagInfoInDB", &T::SaveExtLinkTagInfoInDB, false, true),
        B("SaveExtMETATagInfoInDB", &T::SaveExtMETATagInfoInDB, true),
        B1("SaveExtHTagInfoInDB", &T::SaveExtHTagInfoInDB, false, true),
        B1("SaveExtMajorTagsInfoInDB", &T::SaveExtMajorTagsInfoInDB, false, true),
        B("SocialMediaAnalysis", &T::SocialMediaAnalysis, true),
        B("GPlusAnalysis", &T::GPlusAnalysis, true),
        B("LinkedInAnalysis", &T::LinkedInAnalysis, true),
        B("PInterestAnalysis", &T::PInterestAnalysis, true),
        B("FBAnalysis", &T::FBAnalysis, true),
        B("UseLOGDatabase", &T::UseLOGDatabase, false),
        B("UseLOGHTTP", &T::UseLOGHTTP, false),
        B("UseLOGURLEncoding", &T::UseLOGURLEncoding, false),
        B("UseLOGConnection", &T::UseLOGConnection, false),
        B("UseLOGConnectionDestroy", &T::UseLOGConnectionDestroy, false),
        B("UseLOGConnectionPrepare", &T::UseLOGConnectionPrepare, false),
        B("UseLOGDatabaseSelect", &T::UseLOGDatabaseSelect, false),
        B("UseLOGDatabaseUpdate", &T::UseLOGDatabaseUpdate, false),
        B("UseLOGDatabaseInsert", &T::UseLOGDatabaseInsert, false),
        B("UseLOGHTTPErrors", &T::UseLOGHTTPErrors, false),
        B("UseLOGHTTPGet", &T::UseLOGHTTPGet, false),
        B("UseLOGHTTPHead", &T::UseLOGHTTPHead, false),
        B("UseLOGURLValidation", &T::UseLOGURLValidation, false),
        B("UseLOGURLPreparation", &T::UseLOGURLPreparation, false),
        B("UseLGOURLEncoding", &T::UseLGOURLEncoding, false),
        B("USeLOGDatabasePrepare", &T::USeLOGDatabasePrepare, false),
        B("UseDisallows", &T::FUseDisallows, false),
        B("UseAllows", &T::FUseAllows, false),
        B("SendAnalysedItems", &T::FSendAnalysedItems, false),
        B("SendItemsInDB", &T::FSendItemsInDB, false),
        B("SendHTTPStatusData", &T::FSendHTTPStatusData, false),
        B("SendInternalLinks", &T::FSendInternalLinks, false),
        B("SendExternalLinks", &T::FSendExternalLinks, false),
        B("SendHTagData", &T::FSendHTagData, false),
        B("SendProcessedItems", &T::FSendProcessedItems, false),
        B("SendImageItems", &T::FSendImageItems, false),
        B("SendRobotsData", &T::FSendRobotsData, false),
        B("SendMETATagStatistics", &T::FSendMETATagStatistics, false),
        B("SendTitleTagStatistics", &T::FSendTitleTagStatistics, false),
        B("SendDescriptionTagStatistics", &T::FSendDescriptionTagStatistics, false),
        B("SendKeywordStatistics", &T::FSendKeywordStatistics, false),
        B("SendContentStatistics", &T::FSendContentStatistics, false),
        B("SendEMailNotification", &T::FSendEMailNotification, false),
        S("RecipientEMail1", &T::FRecipientEMail1, ""),
        S("RecipientEMail2", &T::FRecipientEMail2, ""),
        S("RecipientEMail3", &T::FRecipientEMail3, ""),
        S("RecipientEMail4", &T::FRecipientEMail4, ""),
        S("EMailSMTPServer", &T::FEMailSMTPServer, ""),
        S("EMailUserName", &T::FEMailUserName, ""),
        P("EMailPasswort", &T::FEMailPasswort),
        I("EMailPort", &T::FEMailPort, 0),
        I("EMailEncryption", &T::FEMailEncryption, 0),
        B("CSVNoQuoting", &T::FCSVNoQuoting, false),
        B("CSVQuoteEmptyCells", &T::FCSVQuoteEmptyCells, false),
        B("CSVAlwaysQuote", &T::FCSVAlwaysQuote, true),
        S("CSVDelimiterChar", &T::FCSVDelimiterChar, ";"),
        B("PDFEmbedFonts", &T::FPDFEmbedFonts, true),
        B("PDFExportImages", &T::FPDFExportImages, true),
        B("PDFRepeatHeaderRowOnEachPage", &T::FPDFRepeatHeaderRowOnEachPage, true),
        I("PDFPageOrientation", &T::FPDFPageOrientation, 1),
        I("PDFPageSizeFormat", &T::FPDFPageSizeFormat, 4),
        B("PDFFitTableToPage", &T::FPDFFitTableToPage, false),
        B("DOCConvertHTMLToRichText", &T::FDOCConvertHTMLToRichText, true),
        B("DOCExportImages", &T::FDOCExportImages, true),
        B("DOCExportCellBackgroundAndColors", &T::FDOCExportCellBackgroundAndColors, true),
        B("DOCExportCellProperties", &T::FDOCExportCellProperties, true),
        I("HTMLTableWidth", &T::FHTMLTableWidth, 100),
        B("HTMLUseTableColors", &T::FHTMLUseTableColors, true),
        B("HTMLUseTableFonts", &T::FHTMLUseTableFonts, true),
        B("HTMLConvertSpecialCharacters", &T::FHTMLConvertSpecialCharacters, true),
        B("HTMLExportAsNonBreakingText", &T::FHTMLExportAsNonBreakingText, false),
        B("HTMLAutoShowInBrowserAfterExport", &T::FHTMLAutoShowInBrowserAfterExport, false),
        B("HTMLExportXHTMLCompatible", &T::FHTMLExportXHTMLCompatible, false),
        I("HTMLBorderSize", &T::FHTMLBorderSize, 1),
        I("HTMLCellSpacing", &T::FHTMLCellSpacing, 0),
        I("HTMLCellPadding", &T::FHTMLCellPadding, 0),
        B("HTMLExportImages", &T::FHTMLExportImages, true),
        S("HTMLImageFolder", &T::FHTMLImageFolder, "/images/"),
        S("HTMLImagePrefix", &T::FHTMLImagePrefix, "image-"),
        B("XLSAutoResizeTable", &T::FXLSAutoResizeTable, true),
        B("XLSShowGridLines", &T::FXLSShowGridLines, true),
        B("XLSExportHTMLTags", &T::FXLSExportHTMLTags, true),
        B("XLSExportImages", &T::FXLSExportImages, true),
        B("XLSExportCellFormats", &T::FXLSExportCellFormats, true),
        B("XLSExportCellMargins", &T::FXLSExportCellMargins, true),
        B("XLSExportCellProperties", &T::FXLSExportCellProperties, true),
        B("XLSExportCellSizes", &T::FXLSExportCellSizes, true),
        I("TableGeneralPrintFitToPage", &T::FTableGeneralPrintFitToPage, 3),
        B("TablePrintSettingsRepeatFixedRows", &T::FTablePrintSettingsRepeatFixedRows, true),
        B("TablePrintSettingsAutoSizeRows", &T::FTablePrintSettingsAutoSizeRows, true),
        B("TablePrintSettingsAutoSizeColumns", &T::FTablePrintSettingsAutoSizeColumns, true),
        B("TablePrintSettingsCenterOnPage", &T::FTablePrintSettingsCenterOnPage, true),
        B("TablePrintSettingsPrintGraphics", &T::FTablePrintSettingsPrintGraphics, true),
        I("TableGeneralPrintBorderStyle", &T::FTableGeneralPrintBorderStyle, 0),
        I("TablePrintPageOrientation", &T::FTablePrintPageOrientation, 1),
        M("TablePrintSettingsTopMargin", &T::FTablePrintSettingsTopMargin, 10),
        M("TablePrintSettingsLeftMargin", &T::FTablePrintSettingsLeftMargin, 10),
        M("TablePrintSettingsBottomMargin", &T::FTablePrintSettingsBottomMargin, 10),
        M("TablePrintSettingsRightMargin", &T::FTablePrintSettingsRightMargin, 10),
        M("TablePrintSettingsRowSpacing", &T::FTablePrintSettingsRowSpacing, 0),
        M("TablePrintSettingsColumnSpacing", &T::FTablePrintSettingsColumnSpacing, 0),
        M("TablePrintSettingsTitleSpacing", &T::FTablePrintSettingsTitleSpacing, 10),
        I("TableGeneralPrintTitlePosition", &T::FTableGeneralPrintTitlePosition, 2),
        I("TableGeneralPrintTimePosition", &T::FTableGeneralPrintTimePosition, 0),
        I("TableGeneralPrintDatePosition", &T::FTableGeneralPrintDatePosition, 2),
        I("TableGeneralPrintPageNumberPosition", &T::FTableGeneralPrintPageNumberPosition, 5),
        I1("ReportTemplateID", &T::ReportTemplateID, -1, 0),
        F("LastUpdateCheck", &T::FLastUpdateCheck, 0),
        F("LastUpdate", &T::FLastUpdate, 0),
        S("LastVersion", &T::FLastVersion, ""),
        B("ReportImageExportBMPMonochrome", &T::FReportImageExportBMPMonochrome, false),
        B("ReportImageExportBMPCropImages", &T::FReportImageExportBMPCropImages, false),
        B("ReportImageExportGIFMonochrome", &T::FReportImageExportGIFMonochrome, false),
        B("ReportImageExportGIFCropImages", &T::FReportImageExportGIFCropImages, false),
        B("ReportImageExportTIFFMonochrome", &T::FReportImageExportTIFFMonochrome, false),
        B("ReportImageExportTIFFCropImages", &T::FReportImageExportTIFFCropImages, false),
        B("ReportImageExportTIFFMultiImages", &T::FReportImageExportTIFFMultiImages, false),
        B("ReportImageJPEGMonoChrome", &T::FReportImageJPEGMonoChrome, false),
        B("ReportImageJPEGCropImages", &T::FReportImageJPEGCropImages, false),
        I("ReportImageExportJPEGQuality", &T::FReportImageExportJPEGQuality, 90),
        B("ReportXLSAsText", &T::FReportXLSAsText, false),
        B("ReportXLSBackGround", &T::FReportXLSBackGround, true),
        B("ReportXLSEmptyLines", &T::FReportXLSEmptyLines, true),
        B("ReportXLSExportPictures", &T::FReportXLSExportPictures, true),
        B("ReportXLSExportStyles", &T::FReportXLSExportStyles, true),
        B("ReportXLSFastExport", &T::FReportXLSFastExport, true),
        B("ReportXLSGridLines", &T::FReportXLSGridLines, true),
        B("ReportXLSMergeCells", &T::FReportXLSMergeCells, true),
        B("ReportXLSPageBreaks", &T::FReportXLSPageBreaks, true),
        B("ReportXLSWYSIWYG", &T::FReportXLSWYSIWYG, true),
        B("ReportXLSSuppressHeaderAndFooter", &T::FReportXLSSuppressHeaderAndFooter, false),
        B("ReportXLSXEmptyLines", &T::FReportXLSXEmptyLines, true),
        B("ReportXLSXPageBreaks", &T::FReportXLSXPageBreaks, true),
        B("ReportXLSXWYSIWYG", &T::FReportXLSXWYSIWYG, true),
        B("ReportXLSXSingleSheet", &T::FReportXLSXSingleSheet, true),
        I("ReportXLSXExportPictureType", &T::FReportXLSXExportPictureType, 0),
        B("ReportCSVOEMCodePage", &T::FReportCSVOEMCodePage, false),
        B("ReportCSVUTF8", &T::FReportCSVUTF8, true),
        B("ReportCSVForceQuotes", &T::FReportCSVForceQuotes, false),
        S("ReportCSVDelimiterChar", &T::FReportCSVDelimiterChar, ";"),
        B("ReportXMLBackground", &T::FReportXMLBackground, true),
        B("ReportXMLEmptyLines", &T::FReportXMLEmptyLines, true),
        B("ReportXMLPageBreaks", &T::FReportXMLPageBreaks, true),
        B("ReportXMLSupressHeaderAndFooter", &T::FReportXMLSupressHeaderAndFooter, false),
        B("ReportXMLWYSIWYG", &T::FReportXMLWYSIWYG, true),
        B("ReportXMLExportStyles", &T::FReportXMLExportStyles, true),
        I("ReportXMLSplit", &T::FReportXMLSplit, 0),
        I("ReportXMLSplitRowCount", &T::FReportXMLSplitRowCount, 0),
        B("ReportPDFCreatePDFA", &T::FReportPDFCreatePDFA, false),
        B("ReportPDFPrintOptimized", &T::FReportPDFPrintOptimized, false),
        B("ReportPDFEmbedFonts", &T::FReportPDFEmbedFonts, false),
        B("ReportPDFBackground", &T::FReportPDFBackground, false),
        B("ReportPDFOutline", &T::FReportPDFOutline, false),
        B("ReportPDFTransparency", &T::FReportPDFTransparency, false),
        I("ReportPDFJPEGQuality", &T::FReportPDFJPEGQuality, 95),
        B("ReportPDFPermissionPrint", &T::FReportPDFPermissionPrint, true),
        B("ReportPDFPermissionModify", &T::FReportPDFPermissionModify, true),
        B("ReportPDFPermissionCopyTextAndGraphics", &T::FReportPDFPermissionCopyTextAndGraphics, true),
        B("ReportPDFAddOrModifyTextAnnotations", &T::FReportPDFAddOrModifyTextAnnotations, true),
        B("ReportPDFViewerHideToolbar", &T::FReportPDFViewerHideToolbar, false),
        B("ReportPDFViewerHideMenubar", &T::FReportPDFViewerHideMenubar, false),
        B("ReportPDFViewerHieWindowsUserInterface", &T::FReportPDFViewerHieWindowsUserInterface, false),
        B("ReportPDFViewerFitWindow", &T::FReportPDFViewerFitWindow, false),
        B("ReportPDFViewerCenterWindow", &T::FReportPDFViewerCenterWindow, false),
        B("ReportPDFViewerPrintScaling", &T::FReportPDFViewerPrintScaling, false),
        I("ReportDOCExportPictureType", &T::FReportDOCExportPictureType, 0),
        B("ReportRTFPageBreaks", &T::FReportRTFPageBreaks, true),
        B("ReportRTFExportPictures", &T::FReportRTFExportPictures, true),
        B("ReportRTFSupressHeadersAndFooters", &T::FReportRTFSupressHeadersAndFooters, false),
        B("ReportRTFWYSIWYG", &T::FReportRTFWYSIWYG, true),
        I("ReportRTFExportPictureType", &T::FReportRTFExportPictureType, 0),
        I("ReportRTFHeaderFooterMode", &T::FReportRTFHeaderFooterMode, 0),
        B("ReportTXTOEMFrames", &T::FReportTXTOEMFrames, false),
        B("ReportTXTOEMCodePage", &T::FReportTXTOEMCodePage, false),
        B("ReportTXTEmptyLines", &T::FReportTXTEmptyLines, false),
        B("ReportTXTPageBreaks", &T::FReportTXTPageBreaks, true),
        B("ReportODTSupressHeadersAndFooters", &T::FReportODTSupressHeadersAndFooters, false),
        B("ReportODTSingleSheet", &T::FReportODTSingleSheet, false),
        B("ReportODTExportStyles", &T::FReportODTExportStyles, true),
        B("ReportODTEmptyLines", &T::FReportODTEmptyLines, true),
        B("ReportODTWYSIWYG", &T::FReportODTWYSIWYG, true),
        B("ReportODTBackGround", &T::FReportODTBackGround, true),
        B("ReportODTPageBreaks", &T::FReportODTPageBreaks, true),
        I("ReportODTExportPictureType", &T::FReportODTExportPictureType, 0),
        B("ReportODSSupressHeadersAndFooters", &T::FReportODSSupressHeadersAndFooters, false),
        B("ReportODSSingleSheet", &T::FReportODSSingleSheet, false),
        B("ReportODSExportStyles", &T::FReportODSExportStyles, true),
        B("ReportODSEmptyLines", &T::FReportODSEmptyLines, true),
        B("ReportODSWYSIWYG", &T::FReportODSWYSIWYG, true),
        B("ReportODSBackGround", &T::FReportODSBackGround, true),
        B("ReportODSPageBreaks", &T::FReportODSPageBreaks, true),
        I("ReportODSExportPictureType", &T::FReportODSExportPictureType, 0),
        I("ReportPPTXExportPictureType", &T::FReportPPTXExportPictureType, 0),
        B("ReportSVGExportCSS", &T::FReportSVGExportCSS, true),
        B("ReportSVGEmbeddPictures", &T::FReportSVGEmbeddPictures, true),
        B("ReportSVGFormatted", &T::FReportSVGFormatted, false),
        B("ReportSVGUnifiedPictures", &T::FReportSVGUnifiedPictures, true),
        B("ReportSVGMultiPage", &T::FReportSVGMultiPage, false),
        I("ReportSVGExportPictureType", &T::FReportSVGExportPictureType, 0),
        B("ReportHTMLAbsoluteLinks", &T::FReportHTMLAbsoluteLinks, false),
        B("ReportHTMLBackground", &T::FReportHTMLBackground, false),
        B("ReportHTMLCentered", &T::FReportHTMLCentered, false),
        B("ReportHTMLEmptyLines", &T::FReportHTMLEmptyLines, true),
        B("ReportHTMLExportPictures", &T::FReportHTMLExportPictures, true),
        B("ReportHTMLExportStyles", &T::FReportHTMLExportStyles, true),
        B("ReportHTMLFixedWidth", &T::FReportHTMLFixedWidth, true),
        B("ReportHTMLMultiPage", &T::FReportHTMLMultiPage, false),
        B("ReportHTMLNavigator", &T::FReportHTMLNavigator, false),
        B("ReportHTMLPicturesInSameFolder", &T::FReportHTMLPicturesInSameFolder, false),
        I("ReportHTMLExportPictureType", &T::FReportHTMLExportPictureType, 0),
        B("ReportHTML4AllPictures", &T::FReportHTML4AllPictures, false),
        B("ReportHTML4EmbeddedCSS", &T::FReportHTML4EmbeddedCSS, true),
        B("ReportHTML4EmbeddedPictures", &T::FReportHTML4EmbeddedPictures, true),
        B("ReportHTML4ExportAnchors", &T::FReportHTML4ExportAnchors, true),
        B("ReportHTML4Formatted", &T::FReportHTML4Formatted, false),
        B("ReportHTML4MultiPage", &T::FReportHTML4MultiPage, false),
        B("ReportHTML4Navigation", &T::FReportHTML4Navigation, false),
        B("ReportHTML4UnifiedPictures", &T::FReportHTML4UnifiedPictures, true),
        I("ReportHTML4PictureFormat", &T::FReportHTML4PictureFormat, 0),
        B("ReportHTML5AllPictures", &T::FReportHTML5AllPictures, false),
        B("ReportHTML5EmbeddedCSS", &T::FReportHTML5EmbeddedCSS, true),
        B("ReportHTML5EmbeddedPictures", &T::FReportHTML5EmbeddedPictures, true),
        B("ReportHTML5ExportAnchors", &T::FReportHTML5ExportAnchors, true),
        B("ReportHTML5Formatted", &T::FReportHTML5Formatted, false),
        B("ReportHTML5MultiPage", &T::FReportHTML5MultiPage, false),
        B("ReportHTML5Navigation", &T::FReportHTML5Navigation, false),
        B("ReportHTML5UnifiedPictures", &T::FReportHTML5UnifiedPictures, true),
        I("ReportHTML5PictureFormat", &T::FReportHTML5PictureFormat, 0),
        B("ReportDOCSupressHeaderAndFooter", &T::FReportDOCSupressHeaderAndFooter, false),
        B("ReportCSVSupressHeaderAndFooter", &T::FReportCSVSupressHeaderAndFooter, false),
        B("ReportTXTSupressHeaderAndFooter", &T::FReportTXTSupressHeaderAndFooter, false),
        B("ReportPPTXSupressHeaderAndFooter", &T::FReportPPTXSupressHeaderAndFooter, false),
        B("ReportXLSXSupressHeaderAndFooter", &T::FReportXLSXSuppressHeaderAndFooter, false),
        B("ReportHTMLSupressHeaderAndFooter", &T::FReportHTMLSuppressHeaderAndFooter, false),
        B("ReportHTML4SupressHeaderAndFooter", &T::FReportHTML4SuppressHeaderAndFooter, false),
        B("ReportHTML5SupressHeaderAndFooter", &T::FReportHTML5SuppressHeaderAndFooter, false),
        // Our own keys: the result-database credentials and the update service.
        S("ResultDBUserName", &T::ResultDBUserName, "Tenvoric"),
        P("ResultDBPassword", &T::ResultDBPassword),
        S("UpdateServiceURL", &T::UpdateServiceURL, ""),
        S("UpdateDownloadURL", &T::UpdateDownloadURL, ""),
        S("UpdateCACertificateFile", &T::UpdateCACertificateFile, ""),
        // The outside services' addresses.
        S("DnsServers", &T::DnsServers, "8.8.8.8"),
        S("DenicWhoisServer", &T::DenicWhoisServer, "whois.denic.de"),
        S("InternicWhoisServer", &T::InternicWhoisServer, "whois.internic.net"),
        I("WhoisPort", &T::WhoisPort, 43),
        S("GeoIpServiceURL", &T::GeoIpServiceURL, "https://api.ipinfodb.com"),
        S("GeoIpRegistrationURL", &T::GeoIpRegistrationURL, "https://www.ipinfodb.com/register"),
        S("PinterestCountURL", &T::PinterestCountURL, "http://api.pinterest.com"),
        S("LinkedInCountURL", &T::LinkedInCountURL, "https://www.linkedin.com"),
        S("GooglePlusCountURL", &T::GooglePlusCountURL, "https://plusone.google.com"),
        S("StatisticsServiceURL", &T::StatisticsServiceURL, ""),
        S("EMailSenderAddress", &T::EMailSenderAddress, ""),
        S("MakerWebURL", &T::MakerWebURL, "https://www.tenvoric.com"),
    };
}

// Reads a 64-bit value and falls back to def when it does not fit an int. A file value of
// 3000000000 thus gives def rather than a wrapped negative number.
int readInt32(const IniFile &ini, const QString &section, const QString &key, int def)
{
    const qint64 v = ini.readInteger(section, key, def);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return def;
    return static_cast<int>(v);
}

} // namespace

// What a number may be for the program to work with it. The settings dialog declares
// narrower ranges but keeps what the user types, so the file may hold any value the
// dialog saved: the reader keeps every value inside these limits, and the crawl's start
// refuses a crawl setting outside them instead of starting a crawl that cannot move.
const std::vector<SettingLimit> &settingLimits()
{
    using T = TApplicationSettingsObject;
    constexpr int kIntMax = std::numeric_limits<int>::max();
    // Each entry holds key, member, min, max, and whether the crawl's start checks it. Entries
    // marked false are clamped while reading, so a ThreadPriority of 9 becomes 6. Entries marked
    // true keep the value read and are reported by firstUnworkableCrawlSetting instead.
    static const std::vector<SettingLimit> limits = {
        // Every worker owns an HTTP handle, a parser and a database connection.
        {"NumberOfThreads", &T::FNumberOfThreads, 1, 1000, true},
        {"ThreadPriority", &T::FThreadPriority, 0, 6, false},
        {"ThreadCreationDelay", &T::FThreadCreationDelay, 0, 3600000, true},
        {"ProxyServerPort", &T::FProxyServerPort, 0, 99999, false},
        // A time-out of 0 would switch waiting off: a silent server would hold a worker.
        {"HTTPConnectionReadTimeOut", &T::FHTTPConnectionReadTimeOut, 1, 3600000, true},
        {"HTTPConnectionTimeOut", &T::FHTTPConnectionTimeOut, 1, 3600000, true},
        {"HTTPConnectionRedirections", &T::FHTTPConnectionRedirections, 0, 1000, true},
        {"HTTPConnectionRetries", &T::FHTTPConnectionRetries, 0, 100000, true},
        {"HTTPConnectionRetryMaxSleepTime", &T::FHTTPConnectionRetryMaxSleepTime, 0, 3600000, true},
        {"HTTPConnectionRetryMaxSleepTimeIncrementor", &T::FHTTPConnectionRetryMaxSleepTimeIncrementor, 0, 3600000,
         true},
        {"HTTPAuthentificationRetries", &T::FHTTPAuthentificationRetries, 0, 100000, true},
        {"MaxURLsToAnalyse", &T::FMaxURLsToAnalyse, 0, kIntMax, true},
        {"MaxURLLevel", &T::FMaxURLLevel, 1, 1000000, true},
        // A screen shot of these sizes is an image in memory.
        {"ScreenShotWidth", &T::FScreenShotWidth, 16, 10000, false},
        {"ScreenShotHeight", &T::FScreenShotHeight, 16, 10000, false},
        {"GeoIpInfoAnalysationDepth", &T::FGeoIpInfoAnalysationDepth, 0, 100, false},
        {"EMailPort", &T::FEMailPort, 0, 65535, false},
    };
    return limits;
}

// Linear, case-insensitive search through settingLimits(). The first matching entry wins, and a
// key without a limit gives nullptr.
const SettingLimit *settingLimit(const QString &key)
{
    for (const SettingLimit &l : settingLimits())
        if (key.compare(QLatin1String(l.key), Qt::CaseInsensitive) == 0)
            return &l;
    return nullptr;
}

// Checks the values the object holds now, not the file. It returns the first failing crawl setting
// in table order, so a NumberOfThreads of 0 is reported before any time-out. It returns nullptr
// when every checked value lies inside its limits.
const SettingLimit *firstUnworkableCrawlSetting(const TApplicationSettingsObject &s)
{
    for (const SettingLimit &l : settingLimits())
        if (l.checkedAtCrawlStart && (s.*l.field < l.min || s.*l.field > l.max))
            return &l;
    return nullptr;
}

// A key with a table entry follows that entry's rule. Other keys are matched by a case-sensitive
// suffix: TitleTagMaxLength 200000 becomes 100000, HTTPStatus4XXURLColor -5 becomes 0, and
// ScreenShotWidth 5 becomes 16 through its table entry.
int clampSetting(const QString &key, int value)
{
    if (const SettingLimit *l = settingLimit(key)) {
        // A crawl setting outside its limits is kept as saved: the crawl's start says
        // what is wrong with it, where a silent change here would not.
        return l->checkedAtCrawlStart ? value : std::clamp(value, l->min, l->max);
    }
    // Lengths, counts and colours: never negative, colours at most 0xFFFFFF.
    if (key.endsWith(QLatin1String("Length")) || key.endsWith(QLatin1String("Count")))
        return std::clamp(value, 0, 100000);
    // The colour values are plain ints here; only the bound 0xFFFFFF applies, whatever the value.
    if (key.endsWith(QLatin1String("Color")))
        return std::clamp(value, 0, 0xFFFFFF);
    // Any other int, such as LOGMode or PDFPageSizeFormat, is kept exactly as read.
    return value;
}

namespace {

// Writes a count and entries numbered from 0. Two user agents give UserAgentEntryCount=2,
// UserAgentEntry0 and UserAgentEntry1. Empty items are written too, though readList drops them
// when reading.
void writeList(IniFile &ini, const QString &prefix, const QStringList &items)
{
    // The count is the full size of the list, empty items included.
    ini.writeInteger(kProduct, prefix + QStringLiteral("EntryCount"), items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        ini.writeString(kProduct, prefix + QStringLiteral("Entry") + QString::number(i), items[i]);
}

// Entries 0 .. count-1; empty and missing entries are skipped.
// A list past this size is no list a user keeps (the address box holds 25 entries):
// it is cut, and the user told.
constexpr qint64 kMaxSettingsListEntries = 1000;

// keys was built once from the product section's key names. numbers() yields the entry numbers for
// this prefix and count, and only those entries are looked up, in the order given.
QStringList readList(const IniFile &ini, const IniNumberedNames &keys, const QString &prefix, int count,
                     const QString &file, std::vector<IniListCut> &cuts)
{
    // The count comes from the file: only the entries the file holds are read.
    std::vector<qint64> held = keys.numbers(prefix + QStringLiteral("Entry"), count);
    // With more than 1000 numbers only the first 1000 are kept. The cut is recorded with the file
    // name and the entry prefix, so LoadSettings can report it through LoadNotice.
    if (qint64(held.size()) > kMaxSettingsListEntries) {
        held.resize(size_t(kMaxSettingsListEntries));
        cuts.push_back({file, prefix + QStringLiteral("Entry"), kMaxSettingsListEntries});
    }
    QStringList out;
    // Each number is rebuilt into a key such as URLHistoryEntry7 and read from the product
    // section.
    for (const qint64 i : held) {
        const QString v = ini.readString(kProduct, prefix + QStringLiteral("Entry") + QString::number(i), QString());
        // Empty values are dropped, so the result can be shorter than the numbers read: entries 0,
        // 1 and 2 with entry 1 empty give two items.
        if (!v.isEmpty())
            out << v;
    }
    return out;
}

} // namespace

// Built once on first use. The returned reference stays valid for the rest of the run, and its
// member pointers apply to whichever settings object uses them.
const std::vector<KeyDef> &productKeys()
{
    static const std::vector<KeyDef> keys = buildProductKeys();
    return keys;
}

// Holds the same four keys as the P entries of the table and the writes in saveSecrets, and the
// three are kept in step by hand. LoadSettings uses this list to blank secrets in the backup file.
const QStringList &secretKeys()
{
    static const QStringList keys = {QStringLiteral("ProxyUserPassword"), QStringLiteral("EMailPasswort"),
                                     QStringLiteral("GeoIpInfoApiKey"), QStringLiteral("ResultDBPassword")};
    return keys;
}

// A settings file that could not be read, or could not be set aside, is never written over:
// m_settingsFileUnreadable stops every save. Each save builds a new IniFile from the object's
// values rather than from the file on disk.
void TApplicationSettingsObject::SaveSettings()
{
    // Returning here also skips saveSecrets, so the keyring is not touched either.
    if (m_settingsFileUnreadable)
        return;
    IniFile ini;

    ini.writeString(kIdentifier, QStringLiteral("Application"), QStringLiteral("Ovelmark"));
    ini.writeString(kIdentifier, QStringLiteral("Vendor"), QStringLiteral("Tenvoric"));

    // LoadSettings does not read these folder keys back; buildFolderTree rebuilds the folders on
    // every load.
    ini.writeString(kApplication, QStringLiteral("TempFolder"), TempFolder);
    ini.writeString(kApplication, QStringLiteral("ProjectFolder"), ProjectFolder);
    ini.writeString(kApplication, QStringLiteral("ProfileFolder"), ProfilesFolder);
    ini.writeString(kApplication, QStringLiteral("DownloadFolder"), DownloadFolder);
    ini.writeString(kApplication, QStringLiteral("ReportsFolder"), ReportsFolder);
    ini.writeString(kApplication, QStringLiteral("ResultDBFolder"), ResultDBFolder);
    ini.writeString(kApplication, QStringLiteral("LOGFolder"), LOGFolder);
    ini.writeString(kApplication, QStringLiteral("ExportFolder"), ExportFolder);
    ini.writeString(kApplication, QStringLiteral("SitemapFolder"), SitemapFolder);
    // SettingsMode is written, but LoadSettings reads and discards it, so the mode given at
    // creation rules.
    ini.writeInteger(kApplication, QStringLiteral("SettingsMode"), FAppSettingsMode);
    ini.writeInteger(kApplication, QStringLiteral("LanguageID"), FCurrentLanguageID);
    ini.writeInteger(kApplication, QStringLiteral("UpdateIntervall"), FUpdateIntervall);

    // Product keys, lists and keyring writes happen only in asmOvelmark mode. Other modes write
    // just the Identifier and Application values above.
    if (FAppSettingsMode == asmOvelmark) {
        for (const KeyDef &k : productKeys()) {
            const QString key = QString::fromLatin1(k.key);
            switch (k.kind) {
            case KeyKind::Bool: ini.writeBool(kProduct, key, this->*k.b); break;
            case KeyKind::Int: ini.writeInteger(kProduct, key, this->*k.i); break;
            case KeyKind::Str: ini.writeString(kProduct, key, this->*k.s); break;
            // Secrets live in the keyring; the file keeps their keys empty, unless no
            // keyring took a secret the file already held in the clear.
            case KeyKind::Secret:
                // m_secretsKeptInFile lists the keys that loadSecrets could not move into a
                // lasting store. Those keys go back into the file in the clear, because the store
                // holds them only for this run.
                ini.writeString(kProduct, key, m_secretsKeptInFile.contains(key) ? this->*k.s : QString());
                break;
            case KeyKind::Float:
            case KeyKind::FloatReadAsInt: ini.writeFloat(kProduct, key, this->*k.d); break;
            // The history list is always written, as URLHistoryEntryCount=0 when empty.
            case KeyKind::URLHistory: writeList(ini, QStringLiteral("URLHistory"), OvelmarkURLHistory); break;
            // An empty table-item list writes no count key at all, so LoadSettings later reads its
            // -1 default for that count.
            case KeyKind::AvailableTableItems:
                if (!FAvailableTableItems.isEmpty())
                    writeList(ini, QStringLiteral("AvailableTableItems"), FAvailableTableItems.items());
                break;
            case KeyKind::SelectedTableItems:
                if (!FSelectedTableItems.isEmpty())
                    writeList(ini, QStringLiteral("SelectedTableItems"), FSelectedTableItems.items());
                break;
            case KeyKind::CurrentUserAgent: {
                // The key number is the size of the first non-empty list. Five selected items give
                // CurrentUserAgent5; no table items and three history entries give
                // CurrentUserAgent3. LoadSettings rebuilds the same number from the counts it
                // reads.
                const qsizetype n = !FSelectedTableItems.isEmpty()    ? FSelectedTableItems.count()
                                    : !FAvailableTableItems.isEmpty() ? FAvailableTableItems.count()
                                                                      : OvelmarkURLHistory.size();
                ini.writeString(kProduct, QStringLiteral("CurrentUserAgent") + QString::number(n), FCurrentUserAgent);
                break;
            }
            // User agents are written under the prefix UserAgent, so their keys read
            // UserAgentEntryCount and UserAgentEntry0 onward.
            case KeyKind::UserAgents: writeList(ini, QStringLiteral("UserAgent"), FUserAgentList); break;
            }
        }
        // The keyring is written before the file is saved, and an empty secret erases its stored
        // entry.
        saveSecrets();
    }

    ini.save(SettingsFileName, true);
}

// Sets first-start values: B1 and I1 entries take first, all others def. UseNotifications thus
// starts off, while a file without that key reads it as on. SaveExtImageInfoInDB starts on but
// reads off. Secrets and the four lists are left as they are.
void applyKeyDefaults(TApplicationSettingsObject &s)
{
    for (const KeyDef &k : productKeys()) {
        switch (k.kind) {
        // first below 0 means the entry has no first-start value of its own, so def applies.
        case KeyKind::Bool: s.*k.b = k.first >= 0 ? k.first != 0 : k.def != 0; break;
        case KeyKind::Int: s.*k.i = k.first >= 0 ? k.first : static_cast<int>(k.def); break;
        // String defaults are converted from Latin-1 on every call, so a fresh QString replaces
        // whatever the member held.
        case KeyKind::Str: s.*k.s = QString::fromLatin1(k.sdef); break;
        case KeyKind::Float:
        case KeyKind::FloatReadAsInt: s.*k.d = k.def; break;
        default: break; // secrets start empty; the lists are filled by the constructor
        }
    }
}

// Each of the four secrets goes to the store under its file key. By the SecretStore contract, an
// empty member removes the stored entry.
void TApplicationSettingsObject::saveSecrets()
{
    m_secrets->write(QStringLiteral("ProxyUserPassword"), FProxyUserPassword);
    m_secrets->write(QStringLiteral("EMailPasswort"), FEMailPasswort);
    m_secrets->write(QStringLiteral("GeoIpInfoApiKey"), FGeoIpInfoApiKey);
    m_secrets->write(QStringLiteral("ResultDBPassword"), ResultDBPassword);
}

namespace {

// Moves a settings file that holds no settings aside, beside itself, under a name that
// says so and that no other file has; returns that name. Throws IniError when it cannot.
QString keepUnreadableSettingsFile(const QString &settingsFile)
{
    // The stamp is the local time to the second. The kept name is base.unreadable-stamp.suffix in
    // the same folder. It uses the complete base name, so only the last suffix is split off.
    const QFileInfo info(settingsFile);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString kept;
    // With i = 0 nothing is added. Each name that is taken tries the next i, written as -1, -2
    // after the stamp, until a name that does not exist turns up.
    for (int i = 0;; ++i) {
        kept = info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral(".unreadable-") + stamp +
                                           (i ? QStringLiteral("-%1").arg(i) : QString()) + QStringLiteral(".") +
                                           info.suffix());
        if (!QFileInfo::exists(kept))
            break;
    }
    // A failed rename leaves the file where it was and throws, so the caller can mark the file as
    // unreadable.
    if (!QFile::rename(settingsFile, kept))
        throw IniError("the settings file " + settingsFile.toStdString() +
                       " holds no settings and could not be set aside");
    return kept;
}

} // namespace

void TApplicationSettingsObject::LoadSettings()
{
    // LoadNotice is cleared first. It is set again only when a file was set aside or a list was
    // cut.
    LoadNotice = SettingsLoadNotice{};
    std::vector<IniListCut> cuts;
    // No file yet: the object's current values are written as the new file, and nothing is read.
    if (!QFileInfo::exists(SettingsFileName)) {
        SaveSettings();
        return;
    }
    IniFile ini;
    try {
        ini = IniFile::load(SettingsFileName);
    } catch (const IniError &) {
        // The defaults stay, and the user's file is left for the user to mend.
        m_settingsFileUnreadable = true;
        throw;
    }
    // A file of more than three bytes with none of the three sections counts as holding no
    // settings. A smaller file falls through to the reading below, where every value takes its
    // default.
    if (!ini.sectionExists(kIdentifier) && !ini.sectionExists(kApplication) && !ini.sectionExists(kProduct) &&
        QFileInfo(SettingsFileName).size() > 3) {
        // Text that holds no settings (a damaged or foreign file): it is kept beside
        // the new file under a name that says so, never written over.
        QString kept;
        try {
            kept = keepUnreadableSettingsFile(SettingsFileName);
        } catch (const IniError &) {
            // Setting the file aside failed too: it stays in place, and saves are blocked as
            // above.
            m_settingsFileUnreadable = true;
            throw;
        }
        // The object's current values are written under the original name, and the notice names
        // both the new file and the kept one.
        SaveSettings();
        LoadNotice = SettingsLoadNotice{SettingsFileName, kept, {}};
        return;
    }

    // Read, never applied: the mode given at creation stays.
    (void)ini.readInteger(kApplication, QStringLiteral("SettingsMode"), 0);
    // The folders are always built afresh from the documents folder.
    buildFolderTree(false);

    // Only 1 selects English. A missing key (read as 0) or any other number gives German.
    const int lang = readInt32(ini, kApplication, QStringLiteral("LanguageID"), 0);
    FCurrentLanguageID = lang == 1 ? lIdEnglish : lIdGerman;
    // A missing key reads 1. A value outside uiNone to uiMonthly falls back to uiStartUp.
    const int interval = readInt32(ini, kApplication, QStringLiteral("UpdateIntervall"), 1);
    FUpdateIntervall = (interval >= uiNone && interval <= uiMonthly) ? static_cast<TUpdateIntervall>(interval)
                                                                    : uiStartUp;

    // loadSecrets sets this when a secret in the clear was moved into a lasting store, and it
    // drives the backup clean-up below.
    bool plainSecretFound = false;
    if (FAppSettingsMode == asmOvelmark) {
        // -1 marks a table-item count the file did not give. The CurrentUserAgent case reads these
        // counts after the earlier entries of the loop have filled them.
        int historyCount = 0, availableCount = -1, selectedCount = -1;
        // Collected once from the product section's key names and shared by every list read in
        // this loop.
        const IniNumberedNames listKeys = IniNumberedNames::ofKeys(ini, kProduct);
        // Binds the file name and the cut list, so every list read records its cuts in the same
        // place.
        auto readList = [&](const QString &prefix, int count) {
            return ovl::readList(ini, listKeys, prefix, count, SettingsFileName, cuts);
        };
        for (const KeyDef &k : productKeys()) {
            const QString key = QString::fromLatin1(k.key);
            switch (k.kind) {
            // Booleans fall back to def, not to first, so a B1 key missing from the file reads its
            // read default.
            case KeyKind::Bool: this->*k.b = ini.readBool(kProduct, key, k.def != 0); break;
            case KeyKind::Int:
                // Read as a 32-bit value, then passed through clampSetting. Crawl settings keep
                // out-of-range values here so the crawl's start can report them.
                this->*k.i = clampSetting(key, readInt32(ini, kProduct, key, static_cast<int>(k.def)));
                break;
            case KeyKind::Str: this->*k.s = ini.readString(kProduct, key, QString::fromLatin1(k.sdef)); break;
            case KeyKind::Secret: break;   // below
            case KeyKind::Float: this->*k.d = ini.readFloat(kProduct, key, k.def); break;
            case KeyKind::FloatReadAsInt:
                // Read through readInt32 into the double member; SaveSettings writes it back with
                // writeFloat.
                this->*k.d = readInt32(ini, kProduct, key, static_cast<int>(k.def));
                break;
            case KeyKind::URLHistory:
                // A missing history count reads 0, so no history entries are read.
                historyCount = readInt32(ini, kProduct, QStringLiteral("URLHistoryEntryCount"), 0);
                OvelmarkURLHistory = readList(QStringLiteral("URLHistory"), historyCount);
                break;
            case KeyKind::AvailableTableItems:
                // A missing count stays -1, and the list is cleared before it is refilled, so a
                // repeated load does not add items twice.
                availableCount = readInt32(ini, kProduct, QStringLiteral("AvailableTableItemsEntryCount"), -1);
                FAvailableTableItems.clear();
                for (const QString &s : readList(QStringLiteral("AvailableTableItems"), availableCount))
                    FAvailableTableItems.add(s);
                break;
            case KeyKind::SelectedTableItems:
                selectedCount = readInt32(ini, kProduct, QStringLiteral("SelectedTableItemsEntryCount"), -1);
                FSelectedTableItems.clear();
                for (const QString &s : readList(QStringLiteral("SelectedTableItems"), selectedCount))
                    FSelectedTableItems.add(s);
                // When both lists come back empty, from missing keys or from only empty entries,
                // the selected list gets the default items.
                if (FAvailableTableItems.isEmpty() && FSelectedTableItems.isEmpty())
                    for (const char *id : kDefaultSelectedTableItems)
                        FSelectedTableItems.add(QString::fromLatin1(id));
                break;
            case KeyKind::CurrentUserAgent: {
                // Mirrors the number SaveSettings chose. A selected count of 0 and an available
                // count of 12 read CurrentUserAgent12; a negative history count gives 0.
                const int n = selectedCount > 0    ? selectedCount
                              : availableCount > 0 ? availableCount
                              : historyCount >= 0  ? historyCount
                                                   : 0;
                // A missing key leaves the current user agent empty rather than keeping an earlier
                // value.
                FCurrentUserAgent =
                    ini.readString(kProduct, QStringLiteral("CurrentUserAgent") + QString::number(n), QString());
                break;
            }
            case KeyKind::UserAgents: {
                // A missing count reads 0, which gives an empty user-agent list.
                const int count = readInt32(ini, kProduct, QStringLiteral("UserAgentEntryCount"), 0);
                FUserAgentList = readList(QStringLiteral("UserAgent"), count);
                break;
            }
            }
        }
        // Derived switches are recomputed from their parts, so the SocialMediaAnalysis value read
        // from the file is overwritten. FSendStatisticData is true as soon as any single send
        // switch is.
        SocialMediaAnalysis = GPlusAnalysis || LinkedInAnalysis || PInterestAnalysis || FBAnalysis;
        FSendStatisticData = FSendAnalysedItems || FSendItemsInDB || FSendHTTPStatusData || FSendInternalLinks ||
                             FSendExternalLinks || FSendHTagData || FSendProcessedItems || FSendImageItems ||
                             FSendRobotsData || FSendMETATagStatistics || FSendTitleTagStatistics ||
                             FSendDescriptionTagStatistics || FSendKeywordStatistics || FSendContentStatistics;
        // An update time without a version takes the version of the running executable.
        if (FLastVersion.isEmpty() && FLastUpdate != 0)
            FLastVersion = GetFileVersionText(QCoreApplication::applicationFilePath());
        // Runs last, because it may blank secrets held in the clear in ini before ini is saved
        // below. The values read and clamped above are not written into ini, so they reach the
        // file only with SaveSettings.
        loadSecrets(ini, plainSecretFound);
    }

    // Written back in our own layout and encoding, without a backup.
    ini.save(SettingsFileName, false);

    // Runs only after a secret left the main file. An IniError from loading the backup is not
    // caught here, and it leaves the method after the main file was saved.
    if (plainSecretFound) {
        // The backup may hold the same secrets in the clear: blank them there too.
        const QString bak = backupFileName(SettingsFileName);
        if (QFileInfo::exists(bak)) {
            // The backup is read only to blank its secret keys; its other values are not applied.
            IniFile old = IniFile::load(bak);
            bool changed = false;
            for (const QString &key : secretKeys()) {
                // Only non-empty secrets are blanked, and the backup is rewritten only when at
                // least one changed.
                if (!old.readString(kProduct, key, QString()).isEmpty()) {
                    old.writeString(kProduct, key, QString());
                    changed = true;
                }
            }
            if (changed)
                old.save(bak, false);
        }
    }
    // Cut lists are reported only on this path; the earlier returns set their own notice or none.
    if (!cuts.empty())
        LoadNotice = SettingsLoadNotice{SettingsFileName, QString(), std::move(cuts)};
}

// For each Secret entry of the table, a value in the clear in the file wins and is written to the
// store. Otherwise the store's value is taken, or an empty string when none is stored.
void TApplicationSettingsObject::loadSecrets(IniFile &ini, bool &plainSecretFound)
{
    for (const KeyDef &k : productKeys()) {
        if (k.kind != KeyKind::Secret)
            continue;
        const QString key = QString::fromLatin1(k.key);
        // An empty value in the file counts as no value, so the store is asked instead.
        const QString inFile = ini.readString(kProduct, key, QString());
        if (!inFile.isEmpty()) {
            // A secret in the clear from an older file: it moves to the keyring and
            // leaves the file, but only once the keyring holds it.
            this->*k.s = inFile;
            m_secrets->write(key, inFile);
            // Checked after the write, so a keyring that fails on this very write already reports
            // memory only. The key then goes into m_secretsKeptInFile, and SaveSettings writes the
            // secret back in the clear.
            if (m_secrets->memoryOnly()) {
                if (!m_secretsKeptInFile.contains(key))
                    m_secretsKeptInFile << key;
                continue;
            }
            // The store lasts: the key leaves the kept list, the file copy is blanked, and the
            // flag asks for the backup to be cleaned.
            m_secretsKeptInFile.removeAll(key);
            ini.writeString(kProduct, key, QString());
            plainSecretFound = true;
        } else {
            // Nothing in the file: the store's value is taken, or an empty string when the store
            // has none.
            this->*k.s = m_secrets->read(key).value_or(QString());
        }
    }
}

} // namespace ovl
