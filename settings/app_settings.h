#pragma once
#include "settings/language_id.h"
#include "settings/settings_load_notice.h"
#include "settings/sorted_string_list.h"

#include <QString>
#include <QStringList>
#include <QByteArray>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace ovl {

class SecretStore;
class IniFile;

// A date and time as a count of days since 1899-12-30, the time of day as the
// fraction; 0 means "never".
using TDateTime = double;
// A colour value, red in the lowest byte, then green, then blue.
using TColor = qint32;

enum TApplicationSettingsMode { asmAll = 0, asmOvelmark = 1, asmGlimmerset = 2 };
enum TApplicationMode { amIdle = 0, amAnalysing = 1, amReloading = 2 };
enum TUpdateIntervall { uiNone = 0, uiStartUp = 1, uiDaily = 2, uiWeekly = 3, uiMonthly = 4 };
using ::TLanguageID;
enum TDetailViewMode { dvmImage = 0, dvmFile = 1, dvmContent = 2, dvmNone = 3 };
// The form of the extended URL view; the main window sets efdtNormal at start.
enum TExtendedURLFormType { efdtNormal = 0 };

// The messages the update check gives the user; the window layer shows them.
enum TUpdateCheckMessage {
    ucmNoInternetConnection,              // warning: no connection to the internet
    ucmCouldNotRetrieveUpdateInformation, // information: the reply could not be used
};

// Why the last update check could not learn anything (with UpdateCheckFailureDetail).
enum TUpdateCheckFailure {
    ucfNone = 0,
    ucfNoAddress,    // no address of the update service is set
    ucfNotHttps,     // the address is no https address; the detail is the address
    ucfNoAnswer,     // no HTTP answer; the detail is the transfer's error
    ucfStatus,       // an error status; the detail is its number
    ucfUnreadable,   // an answer that is not the service's form
};

namespace http { class HttpClient; }

// One request of the update check, made on the window's thread and sent on any.
struct UpdateCheckRequest
{
    QString url;
    int timeoutMs = 15000;
    QString caFile;
};
struct UpdateCheckReply
{
    bool answered = false; // an HTTP answer came, whatever its status
    int status = -1;
    QByteArray body;
    QString error;         // the transfer's error when nothing came
};
// Ends a running FetchUpdateCheck from another thread.
class UpdateCheckCancel
{
public:
    void cancel();
private:
    friend UpdateCheckReply FetchUpdateCheck(const UpdateCheckRequest &, UpdateCheckCancel *);
    std::mutex m_mutex;
    http::HttpClient *m_client = nullptr;
    bool m_cancelled = false;
};
// Sends the request; blocking, on any thread; every wait bounded by the time-out.
UpdateCheckReply FetchUpdateCheck(const UpdateCheckRequest &request, UpdateCheckCancel *cancel = nullptr);

// How an update check ended (the result of CheckUpdates).
enum TUpdateCheckResult {
    ucrOffline = 0,        // not online; the warning was given
    ucrSkipped = 1,        // the interval says not yet; UpdateAvailable is false
    ucrFailed = 2,         // the failure message was given; UpdateAvailable is false
    ucrNoAnswer = 3,       // no HTTP answer (connection, TLS, time-out); nothing changed
    ucrOtherReply = 4,     // an answer of another kind; nothing changed
    ucrUnknownProduct = 5, // a success reply for no product of the suite
    ucrChecked = 6,        // the offered version was recorded
};

// The data object of one node of the main window's URL detail tree.
class TDetailViewDataObject
{
public:
    TDetailViewDataObject() = default;
    int ViewLayout = 0;
    QString Title;
    QString Description;
    int ID = 0;
};

// The result-table column ids chosen when nothing else is stored.
extern const char *const kDefaultSelectedTableItems[15];
// The user agents offered by the settings dialog at first start.
extern const char *const kDefaultUserAgents[11];

// The one settings object of the program (global ApplicationSettings).
// Fields are public and read directly; every write happens on the user-interface
// thread. The proxy fields and the current user agent are also read by worker threads
// while they run: those threads take a copy through proxySnapshot().
class TApplicationSettingsObject
{
public:
    // Builds the folder tree under the user's documents folder and sets every default.
    // secrets: where passwords and keys are kept; null selects the desktop keyring.
    explicit TApplicationSettingsObject(TApplicationSettingsMode AppSettingsMode,
                                        std::shared_ptr<SecretStore> secrets = nullptr);
    ~TApplicationSettingsObject();
    TApplicationSettingsObject(const TApplicationSettingsObject &) = delete;
    TApplicationSettingsObject &operator=(const TApplicationSettingsObject &) = delete;

    // The settings file config.adf (and its backup config.bak). Both throw IniError
    // when the file cannot be read or written. After a failed load the file is never
    // written over (the settings of this run are the defaults, the user's file stays).
    // What a load that succeeded has to tell the user is left in LoadNotice.
    void LoadSettings();
    void SaveSettings();
    bool settingsFileUnreadable() const { return m_settingsFileUnreadable; }
    SettingsLoadNotice LoadNotice;

    // The update check against the service at UpdateServiceURL; a TUpdateCheckResult.
    // Blocking: BeginUpdateCheck, FetchUpdateCheck and FinishUpdateCheck in a row.
    int CheckUpdates(bool OverrideCheckIntervall);
    // The check in two halves around the request, so that the request can be sent
    // off the window's thread. Begin: online, interval, the check recorded, the
    // address; nullopt with the result in *result when no request is to be sent.
    std::optional<UpdateCheckRequest> BeginUpdateCheck(bool OverrideCheckIntervall, int *result);
    // The answer read and the offered version recorded; a TUpdateCheckResult.
    int FinishUpdateCheck(const UpdateCheckReply &reply);
    // Why the last check failed or had no answer (ucfNone otherwise), for the user.
    TUpdateCheckFailure UpdateCheckFailure = ucfNone;
    QString UpdateCheckFailureDetail;
    // What the update check uses of its surroundings; the defaults are the real ones.
    std::function<bool()> UpdateOnlineCheck;                    // IsOnline
    std::function<TDateTime()> UpdateClock;                     // now
    std::function<void(TUpdateCheckMessage)> UpdateCheckNotify; // shows the message
    QString RunningProgramFile;                                 // the program's own file
    // Which program of the suite runs: 1 Lumbrisk, 2 Ovelmark, 3 Glimmerset.
    int RunningProductKind = 2;

    // Installed products and the reference-database look-ups.
    void GetInstalledApps();
    void LoadDataFromDatabases();
    void LoadHTMLTagListFromDB();
    void LoadCSSTagListFromDB();
    QString GetDatabaseVersion(const QString &DBFileName) const;
    QString GetResStringFromTableRow(const QString &source) const;
    QString GetTableRowFromResString(const QString &source) const;

    // The password of every result-database connection (another name of ResultDBPassword).
    const QString &DatabasePassword() const { return ResultDBPassword; }

    // A consistent copy of what worker threads read while they run.
    struct ProxySnapshot
    {
        bool UseProxySettings = false;
        QString ProxyServer, ProxyUserName, ProxyUserPassword;
        int ProxyServerPort = 0;
        QString CurrentUserAgent;
    };
    ProxySnapshot proxySnapshot() const;
    // Sets the proxy fields and the user agent under the same lock.
    void setProxyAndUserAgent(const ProxySnapshot &values);

    // No keyring answered. Secrets found in the clear in the settings file then stay
    // there (they would be lost otherwise); secretsWarningPending() is true once for
    // them: the caller tells the user and calls acknowledgeSecretsInMemory().
    bool secretsInMemoryOnly() const;
    bool secretsWarningPending() const;
    void acknowledgeSecretsInMemory();

    SecretStore &secretStore() const { return *m_secrets; }

    // ---- Folders and files --------------------------------------------------------
    QString tempappname;
    QString SettingsFolder;    // ends with "/"
    QString ReportsFolder, ProjectFolder, ProfilesFolder, LOGFolder, ExportFolder, SitemapFolder,
        DownloadFolder, TempFolder, ResultDBFolder;
    QString SettingsFileName, PingServerFileName, PingServerConfigFileName, PingServerProfilesFileName;

    // ---- Program state ------------------------------------------------------------
    TApplicationMode FAppMode = amIdle;
    TApplicationSettingsMode FAppSettingsMode = asmOvelmark;
    TLanguageID FCurrentLanguageID = lIdGerman;
    TExtendedURLFormType FExtendedURLFormType = efdtNormal;
    bool CloseApp = false;
    bool ReportProfilesChanged = false;
    int ReportTemplateID = 0;

    // ---- Update check and installed products --------------------------------------
    TUpdateIntervall FUpdateIntervall = uiStartUp;
    TDateTime FLastUpdateCheck = 0;
    TDateTime FLastUpdate = 0;
    QString FLastVersion;
    bool UpdateAvailable = false;
    bool OvelmarkUpdateAvailable = false, LumbriskUpdateAvailable = false, GlimmersetUpdateAvailable = false;
    bool OvelmarkInstalled = false, LumbriskInstalled = false, GlimmersetInstalled = false;
    QString InstalledOvelmarkVersion, InstalledLumbriskVersion, InstalledGlimmersetVersion;
    QString InstalledOvelmarkFile, InstalledLumbriskFile, InstalledGlimmersetFile;
    qint64 InstalledOvelmarkFileSize = -1, InstalledLumbriskFileSize = -1, InstalledGlimmersetFileSize = -1;
    QString WebOvelmarkVersion, WebLumbriskVersion, WebGlimmersetVersion;
    QString WebOvelmarkFile, WebLumbriskFile, WebGlimmersetFile;
    qint64 WebOvelmarkFileSize = 0, WebLumbriskFileSize = 0, WebGlimmersetFileSize = 0;
    QString WebOvelmarkReleaseDate, WebLumbriskReleaseDate, WebGlimmersetReleaseDate;
    QStringList FFilesToUpdate;
    // Where the update check asks (https, path "/de/updatecheck" below it) and where
    // the installers lie; settings, not literals, so a test can point them elsewhere.
    QString UpdateServiceURL;
    QString UpdateDownloadURL;
    // Time-out of the update request, in milliseconds.
    int UpdateCheckTimeOut = 15000;
    // Certificate authorities the update check trusts besides the system's (PEM file);
    // empty for the system's only.
    QString UpdateCACertificateFile;

    // ---- Outside services -----------------------------------------------------------
    // Addresses of the services the program talks to; settings so that a user (or a
    // test) can point them elsewhere. Old files without these keys keep the defaults.
    QString DnsServers = QStringLiteral("8.8.8.8");               // "host[:port]", comma separated
    QString DenicWhoisServer = QStringLiteral("whois.denic.de");  // for ".de" addresses
    QString InternicWhoisServer = QStringLiteral("whois.internic.net");
    int WhoisPort = 43;
    QString GeoIpServiceURL = QStringLiteral("https://api.ipinfodb.com");
    QString GeoIpRegistrationURL;                                   // where a user gets a key
    QString PinterestCountURL = QStringLiteral("http://api.pinterest.com");
    QString LinkedInCountURL = QStringLiteral("https://www.linkedin.com");
    QString GooglePlusCountURL = QStringLiteral("https://plusone.google.com");
    QString StatisticsServiceURL;                                   // empty: nothing is sent
    QString EMailSenderAddress;                                     // envelope sender of notices
    QString MakerWebURL = QStringLiteral("https://www.tenvoric.com"); // the maker's web pages

    // ---- Crawl and HTTP -----------------------------------------------------------
    int FNumberOfThreads = 10;
    int FThreadPriority = 3;
    int FThreadCreationDelay = 250;
    bool FUseProxySettings = false;
    QString FProxyServer;
    QString FProxyUserName;
    QString FProxyUserPassword;
    int FProxyServerPort = 8080;
    int FHTTPConnectionReadTimeOut = 60000;
    int FHTTPConnectionTimeOut = 90000;
    int FHTTPConnectionRedirections = 5;
    int FHTTPConnectionRetries = 5;
    int FHTTPConnectionRetryMaxSleepTime = 5000;
    int FHTTPConnectionRetryMaxSleepTimeIncrementor = 5;
    int FHTTPAuthentificationRetries = 5;
    bool FAnalyseOnlyFirstURL = false;
    bool FStripOffURLParams = false;
    bool FDetectImagesAndFiles = true;
    bool FDetectImagesAndFilesInCSS = true;
    bool FDetectImagesAndFilesInXML = true;
    bool FDetectH1toH6Tags = true;
    int FMaxURLsToAnalyse = 0;
    bool FHTMLTagAnalysis = true;
    bool FCSSTagAnalysis = true;
    QString FCurrentUserAgent;
    bool FExtractURLContentForAnalysis = true;
    bool FAnalyseExternalURLs = false;
    int FScreenShotWidth = 1024, FScreenShotHeight = 768;
    QString FGeoIpInfoApiKey;
    int FGeoIpInfoAnalysationDepth = 1;
    int FMaxURLLevel = 10;
    int FLOGMode = 0;
    QStringList FUserAgentList;

    // ---- Result-database credentials ----------------------------------------------
    QString ResultDBUserName;
    QString ResultDBPassword;

    // ---- Notifications ------------------------------------------------------------
    bool FUseNotifications = false;
    bool FntUpDateAvailable = false;
    bool FntOnAnalysisFinished = false, FntOnAnalysisCancelled = false, FntOnAnalysisError = false;
    bool FntOnExportTable = false, FntOnExportReport = false, FntOnPrintTable = false, FntOnPrintReport = false,
         FntOnReportCreation = false;
    bool FnmMessageDialog = false, FnmInfoPanel = false, FnmInfoCenterWin10 = false, FnmNotificationSound = false;

    // ---- Length and count thresholds ----------------------------------------------
    int TitleTagMinLength = 50, TitleTagMaxLength = 60;
    int DescriptionTagMinLength = 150, DescriptionTagMaxLength = 160;
    int KeywordTagMinLength = 150, KeywordTagMaxLength = 175;
    int HeaderTagMinLength = 5, HeaderTagMaxLength = 60;
    int KeywordsMinCount = 5, KeywordsMaxCount = 10;
    int HTagMinLength = 5, HTagMaxLength = 60;
    int H1TagMinLength = 5, H1TagMaxLength = 60;
    int H2TagMinLength = 5, H2TagMaxLength = 60;
    int H3TagMinLength = 5, H3TagMaxLength = 60;
    int H4TagMinLength = 5, H4TagMaxLength = 60;
    int H5TagMinLength = 5, H5TagMaxLength = 60;
    int H6TagMinLength = 5, H6TagMaxLength = 60;
    int ImageTitleTagMinLength = 5, ImageTitleTagMaxLength = 60;
    int ImageAltTagMinLength = 5, ImageAltTagMaxLength = 60;

    // ---- Status colours -----------------------------------------------------------
    bool UseHTTPStatus9XXURLColor = true, UseHTTPStatus5XXURLColor = true, UseHTTPStatus4XXURLColor = true,
         UseHTTPStatus3XXURLColor = true, UseHTTPStatus2XXURLColor = true, UseHTTPStatus1XXURLColor = true,
         UseFaultyURLColor = true, UseEmbeddedDataURLColor = true, UseFailedURLColor = true,
         UsePendingURLColor = true;
    TColor HTTPStatus1XXURLColor = 16711680;
    TColor HTTPStatus2XXURLColor = 32768, HTTPStatus3XXURLColor = 32768;
    TColor HTTPStatus4XXURLColor = 255, HTTPStatus5XXURLColor = 255, HTTPStatus9XXURLColor = 255;
    TColor FaultyURLColor = 255, FailedURLColor = 255;
    TColor EmbeddedDataURLColor = 32768;
    TColor PendingURLColor = 16711680;
    bool FUseColorForItemStatus = true;

    // ---- Log switches (kept next to each other in this order) ---------------------
    bool UseLOGDatabase = false, UseLOGHTTP = false, UseLOGURLEncoding = false, UseLOGConnection = false,
         UseLOGConnectionDestroy = false, UseLOGConnectionPrepare = false, UseLOGDatabaseSelect = false,
         UseLOGDatabaseUpdate = false, UseLOGDatabaseInsert = false, USeLOGDatabasePrepare = false,
         UseLOGHTTPErrors = false, UseLOGHTTPGet = false, UseLOGHTTPHead = false, UseLOGURLValidation = false,
         UseLOGURLPreparation = false, UseLGOURLEncoding = false;

    // ---- Detail rows, social media, robots (the first eight as one run) -----------
    bool SaveExtInfoInDB = true, SaveExtImageInfoInDB = true, SaveExtATagInfoInDB = true,
         SaveExtLinkTagInfoInDB = true, SaveExtMETATagInfoInDB = true, SaveExtHTagInfoInDB = true,
         SaveExtMajorTagsInfoInDB = true, SocialMediaAnalysis = true;
    bool GPlusAnalysis = true, LinkedInAnalysis = true, PInterestAnalysis = true, FBAnalysis = true;
    bool FUseDisallows = false, FUseAllows = false;

    // ---- Statistics upload --------------------------------------------------------
    bool FSendStatisticData = false;
    bool FSendAnalysedItems = false, FSendItemsInDB = false, FSendHTTPStatusData = false,
         FSendInternalLinks = false, FSendExternalLinks = false, FSendHTagData = false,
         FSendProcessedItems = false, FSendImageItems = false, FSendRobotsData = false,
         FSendMETATagStatistics = false, FSendTitleTagStatistics = false,
         FSendDescriptionTagStatistics = false, FSendKeywordStatistics = false,
         FSendContentStatistics = false;

    // ---- E-mail notice ------------------------------------------------------------
    bool FSendEMailNotification = false;
    QString FRecipientEMail1, FRecipientEMail2, FRecipientEMail3, FRecipientEMail4;
    QString FEMailSMTPServer, FEMailUserName, FEMailPasswort;
    int FEMailPort = 0;
    int FEMailEncryption = 0;

    // ---- Table export -------------------------------------------------------------
    bool FCSVNoQuoting = false, FCSVQuoteEmptyCells = false, FCSVAlwaysQuote = false;
    QString FCSVDelimiterChar;
    bool FPDFEmbedFonts = false, FPDFExportImages = false, FPDFRepeatHeaderRowOnEachPage = false;
    int FPDFPageOrientation = 0, FPDFPageSizeFormat = 0;
    bool FPDFFitTableToPage = false;
    bool FDOCConvertHTMLToRichText = false, FDOCExportImages = false, FDOCExportCellBackgroundAndColors = false,
         FDOCExportCellProperties = false;
    int FHTMLTableWidth = 0;
    bool FHTMLUseTableColors = false, FHTMLUseTableFonts = false, FHTMLConvertSpecialCharacters = false,
         FHTMLExportAsNonBreakingText = false, FHTMLAutoShowInBrowserAfterExport = false,
         FHTMLExportXHTMLCompatible = false;
    int FHTMLBorderSize = 0, FHTMLCellSpacing = 0, FHTMLCellPadding = 0;
    bool FHTMLExportImages = false;
    QString FHTMLImageFolder, FHTMLImagePrefix;
    bool FXLSAutoResizeTable = false, FXLSShowGridLines = false, FXLSExportHTMLTags = false,
         FXLSExportImages = false, FXLSExportCellFormats = false, FXLSExportCellMargins = false,
         FXLSExportCellProperties = false, FXLSExportCellSizes = false;

    // ---- Table print --------------------------------------------------------------
    int FTableGeneralPrintFitToPage = 0;
    bool FTablePrintSettingsRepeatFixedRows = false, FTablePrintSettingsAutoSizeRows = false,
         FTablePrintSettingsAutoSizeColumns = false, FTablePrintSettingsCenterOnPage = false,
         FTablePrintSettingsPrintGraphics = false;
    int FTableGeneralPrintBorderStyle = 0;
    int FTablePrintPageOrientation = 0;
    double FTablePrintSettingsTopMargin = 0, FTablePrintSettingsLeftMargin = 0,
           FTablePrintSettingsBottomMargin = 0, FTablePrintSettingsRightMargin = 0,
           FTablePrintSettingsRowSpacing = 0, FTablePrintSettingsColumnSpacing = 0,
           FTablePrintSettingsTitleSpacing = 0;
    int FTableGeneralPrintTitlePosition = 0, FTableGeneralPrintTimePosition = 0,
        FTableGeneralPrintDatePosition = 0, FTableGeneralPrintPageNumberPosition = 0;

    // ---- Report export ------------------------------------------------------------
    bool FReportImageExportBMPMonochrome = false, FReportImageExportBMPCropImages = false,
         FReportImageExportGIFMonochrome = false, FReportImageExportGIFCropImages = false,
         FReportImageExportTIFFMonochrome = false, FReportImageExportTIFFCropImages = false,
         FReportImageExportTIFFMultiImages = false, FReportImageJPEGMonoChrome = false,
         FReportImageJPEGCropImages = false;
    int FReportImageExportJPEGQuality = 0;
    bool FReportXLSAsText = false, FReportXLSBackGround = false, FReportXLSEmptyLines = false,
         FReportXLSExportPictures = false, FReportXLSExportStyles = false, FReportXLSFastExport = false,
         FReportXLSGridLines = false, FReportXLSMergeCells = false, FReportXLSPageBreaks = false,
         FReportXLSWYSIWYG = false, FReportXLSSuppressHeaderAndFooter = false;
    bool FReportXLSXEmptyLines = false, FReportXLSXPageBreaks = false, FReportXLSXWYSIWYG = false,
         FReportXLSXSingleSheet = false;
    int FReportXLSXExportPictureType = 0;
    bool FReportXLSXSuppressHeaderAndFooter = false;
    bool FReportCSVOEMCodePage = false, FReportCSVUTF8 = true, FReportCSVForceQuotes = false;
    QString FReportCSVDelimiterChar;
    bool FReportCSVSupressHeaderAndFooter = false;
    bool FReportXMLBackground = false, FReportXMLEmptyLines = false, FReportXMLPageBreaks = false,
         FReportXMLSupressHeaderAndFooter = false, FReportXMLWYSIWYG = false, FReportXMLExportStyles = false;
    int FReportXMLSplit = 0, FReportXMLSplitRowCount = 0;
    bool FReportPDFCreatePDFA = false, FReportPDFPrintOptimized = false, FReportPDFEmbedFonts = false,
         FReportPDFBackground = false, FReportPDFOutline = false, FReportPDFTransparency = false;
    int FReportPDFJPEGQuality = 0;
    bool FReportPDFPermissionPrint = false, FReportPDFPermissionModify = false,
         FReportPDFPermissionCopyTextAndGraphics = false, FReportPDFAddOrModifyTextAnnotations = false,
         FReportPDFViewerHideToolbar = false, FReportPDFViewerHideMenubar = false,
         FReportPDFViewerHieWindowsUserInterface = false, FReportPDFViewerFitWindow = false,
         FReportPDFViewerCenterWindow = false, FReportPDFViewerPrintScaling = false;
    int FReportDOCExportPictureType = 0;
    bool FReportDOCSupressHeaderAndFooter = false;
    bool FReportRTFPageBreaks = false, FReportRTFExportPictures = false, FReportRTFSupressHeadersAndFooters = false,
         FReportRTFWYSIWYG = false;
    int FReportRTFExportPictureType = 0, FReportRTFHeaderFooterMode = 0;
    bool FReportTXTOEMFrames = false, FReportTXTOEMCodePage = false, FReportTXTEmptyLines = false,
         FReportTXTPageBreaks = false, FReportTXTSupressHeaderAndFooter = false;
    bool FReportODTSupressHeadersAndFooters = false, FReportODTSingleSheet = false,
         FReportODTExportStyles = false, FReportODTEmptyLines = false, FReportODTWYSIWYG = false,
         FReportODTBackGround = false, FReportODTPageBreaks = false;
    int FReportODTExportPictureType = 0;
    bool FReportODSSupressHeadersAndFooters = false, FReportODSSingleSheet = false,
         FReportODSExportStyles = false, FReportODSEmptyLines = false, FReportODSWYSIWYG = false,
         FReportODSBackGround = false, FReportODSPageBreaks = false;
    int FReportODSExportPictureType = 0;
    int FReportPPTXExportPictureType = 0;
    bool FReportPPTXSupressHeaderAndFooter = false;
    bool FReportSVGExportCSS = false, FReportSVGEmbeddPictures = false, FReportSVGFormatted = false,
         FReportSVGUnifiedPictures = false, FReportSVGMultiPage = false;
    int FReportSVGExportPictureType = 0;
    bool FReportHTMLAbsoluteLinks = false, FReportHTMLBackground = false, FReportHTMLCentered = false,
         FReportHTMLEmptyLines = false, FReportHTMLExportPictures = false, FReportHTMLExportStyles = false,
         FReportHTMLFixedWidth = false, FReportHTMLMultiPage = false, FReportHTMLNavigator = false,
         FReportHTMLPicturesInSameFolder = false;
    int FReportHTMLExportPictureType = 0;
    bool FReportHTMLSuppressHeaderAndFooter = false;
    bool FReportHTML4AllPictures = false, FReportHTML4EmbeddedCSS = false, FReportHTML4EmbeddedPictures = false,
         FReportHTML4ExportAnchors = false, FReportHTML4Formatted = false, FReportHTML4MultiPage = false,
         FReportHTML4Navigation = false, FReportHTML4UnifiedPictures = false;
    int FReportHTML4PictureFormat = 0;
    bool FReportHTML4SuppressHeaderAndFooter = false;
    bool FReportHTML5AllPictures = false, FReportHTML5EmbeddedCSS = false, FReportHTML5EmbeddedPictures = false,
         FReportHTML5ExportAnchors = false, FReportHTML5Formatted = false, FReportHTML5MultiPage = false,
         FReportHTML5Navigation = false, FReportHTML5UnifiedPictures = false;
    int FReportHTML5PictureFormat = 0;
    bool FReportHTML5SuppressHeaderAndFooter = false;

    // ---- Lists --------------------------------------------------------------------
    QStringList OvelmarkURLHistory;
    SortedStringList FAvailableTableItems;
    SortedStringList FSelectedTableItems;
    QStringList FHTMLTagList;
    QStringList FCSSTagList;

    // Copies the shipped reference databases into the settings folder where they are
    // missing (first start). Creation calls it.
    void installReferenceDatabases();

private:
    void buildFolderTree(bool makeVendorFolder);
    void saveSecrets();
    void loadSecrets(IniFile &ini, bool &plainSecretFound);

    std::shared_ptr<SecretStore> m_secrets;
    bool m_secretsWarningShown = false;
    QStringList m_secretsKeptInFile;   // keys of clear-text secrets no keyring took
    bool m_settingsFileUnreadable = false;
    mutable std::mutex m_proxyLock;
};

// Where the shipped reference databases are looked for, in order: $OVL_REFDB_DIR,
// <program folder>/../share/ovelmark/refdb, <program folder>/refdb, the build's folder.
QStringList referenceDataFolders();

// The one instance, made by the main window; null before and after.
extern TApplicationSettingsObject *ApplicationSettings;

// The interface language in force: the language of the text table the user sees once
// one is loaded (every reader, texts, numbers and unit words alike, asks here), else
// that of ApplicationSettings, German without one.
TLanguageID CurrentLanguage();
// Called by the text table each time it switches: the one source of CurrentLanguage().
void NoteInterfaceLanguage(TLanguageID language);

} // namespace ovl
