/*
 * Implements the crawl controller's plain parts: a sorted string list with its own lock, a
 * stopwatch that sums running spans, the naming of result and log files, and the controller's
 * reset, settings intake, log and progress helpers. Reset clears the per-crawl state and copies a
 * TCrawlSettings. TakeStartSettings copies the start settings again and adds the log and storage
 * switches. MakeResultFileNames needs FAnalyseURL and FStartTime set and fills the folders and
 * file names that OpenLog and StoreFolderDefaults then use.
 */
#include "crawler/domain_crawler.h"
#include "crawler/crawl_reload.h"

#include "crawler/url_normalise.h"
#include "settings/app_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace ovl {

// --- TSortedStringList ---

qsizetype TSortedStringList::lowerBound(const QString &text) const
{
    // Binary search with the list's own case rule; correct only because Add keeps m_items sorted
    // by that same rule. Callers already hold m_lock.
    const auto it = std::lower_bound(m_items.cbegin(), m_items.cend(), text,
                                     [this](const QString &a, const QString &b) {
                                         return QString::compare(a, b, m_cs) < 0;
                                     });
    return it - m_items.cbegin();
}

bool TSortedStringList::Add(const QString &text)
{
    std::lock_guard guard(m_lock);
    const qsizetype at = lowerBound(text);
    // Under Qt::CaseInsensitive, "Text/HTML" and "text/html" are equal, so adding the second
    // returns false.
    if (at < m_items.size() && QString::compare(m_items.at(at), text, m_cs) == 0)
        return false;
    // Inserting at the lower bound keeps the list ascending, so it never needs sorting.
    m_items.insert(at, text);
    return true;
}

bool TSortedStringList::Contains(const QString &text) const
{
    std::lock_guard guard(m_lock);
    const qsizetype at = lowerBound(text);
    return at < m_items.size() && QString::compare(m_items.at(at), text, m_cs) == 0;
}

int TSortedStringList::Count() const
{
    std::lock_guard guard(m_lock);
    return int(m_items.size());
}

QStringList TSortedStringList::Items() const
{
    std::lock_guard guard(m_lock);
    // A copy taken under the lock, readable while other threads keep adding.
    return m_items;
}

void TSortedStringList::Clear()
{
    std::lock_guard guard(m_lock);
    m_items.clear();
}

// --- TStopwatch ---

void TStopwatch::Start()
{
    // A second Start while running is ignored, so the span under way is not restarted and lost.
    if (m_running)
        return;
    m_timer.start();
    m_running = true;
}

void TStopwatch::Stop()
{
    if (!m_running)
        return;
    // Example: run 300 ms, stop, run 200 ms: m_accumulated is 300 and ElapsedMilliseconds gives
    // 300 plus the running 200, 500.
    m_accumulated += m_timer.elapsed();
    m_running = false;
}

void TStopwatch::Reset()
{
    // m_timer is not touched; Start restarts it before it is read again.
    m_running = false;
    m_accumulated = 0;
}

qint64 TStopwatch::ElapsedMilliseconds() const
{
    return m_accumulated + (m_running ? m_timer.elapsed() : 0);
}

// --- file names ---

namespace {

// Blanks and the characters file systems or shells trip over become "-"; dots only
// when keepDots is false (the stamp's separators).
QString safeFileNamePart(QString s, bool keepDots)
{
    // Each UTF-16 unit is checked on its own; with keepDots false, "a b:c.d" becomes "a-b-c-d".
    for (QChar &c : s) {
        const char16_t u = c.unicode();
        if (u < 32 || u == 0x7F || c.isSpace() || u == '/' || u == '\\' || u == ':' || u == '*'
            || u == '?' || u == '"' || u == '<' || u == '>' || u == '|' || u == '[' || u == ']'
            || (u == '.' && !keepDots))
            c = u'-';
    }
    return s;
}

QString defaultFolder(const QString &leaf)
{
    // A folder under the user's documents location; the trailing '/' lets it serve as a path
    // prefix.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
               .filePath(QStringLiteral("Tenvoric/Ovelmark/") + leaf)
           + u'/';
}

} // namespace

QString ResultFileBaseName(const QString &host, const QDateTime &start, int port)
{
    const QLocale loc = QLocale::system();
    // The stamp follows the system locale, so its separators vary from one system to the next;
    // they are cleaned below.
    const QString stamp = loc.toString(start.date(), QLocale::ShortFormat) + u'_'
                          + loc.toString(start.time(), LocaleLongTimeFormat());
    // The whole host: cut at its last dot, 127.0.0.1 and 127.0.0.2 shared one name.
    QString base = host;
    if (port > 0)
        base += u'-' + QString::number(port);
    // Example: host "example.org", port 8080 gives "example.org-8080_" and then the cleaned stamp;
    // the host keeps its dots, the stamp loses them.
    return safeFileNamePart(base, true) + u'_' + safeFileNamePart(stamp, false);
}

// --- TDomainCrawler ---

TDomainCrawler::TDomainCrawler()
    : FRobotsExcludeList(std::make_unique<TSortedStringList>()),
      FRobotsIncludeList(std::make_unique<TSortedStringList>()),
      RobotsExcludeURLList(std::make_unique<TSortedStringList>()),
      RobotsIncludeURLList(std::make_unique<TSortedStringList>())
{
}

TDomainCrawler::~TDomainCrawler() = default;

QString TDomainCrawler::DatabaseToRead() const
{
    // While a stored crawl is only viewed, readers open its copy; otherwise the crawl's own
    // database.
    return FViewingCopy ? FViewingCopy->FileName() : FResultDataBaseFileName;
}

// Replaces the four robots lists and the MIME type list with new objects, so no thread may still
// hold pointers to the old ones.
void TDomainCrawler::Reset(bool resetnotanalysedurls, const TCrawlSettings &s)
{
    // 1
    FNeededSeconds = 0;
    FReanalysed = false;
    AnalysisTime.Reset();
    FReanalysis = false;
    // 2, 3
    if (resetnotanalysedurls)
        FNotAnalysedItemsInDB = 0;
    ThreadingDoneCounter = 0;
    FResourceShortage = TResourceShortage::None;
    m_resourceCheck.invalidate();
    // 4
    {
        std::lock_guard guard(ResultURLDictionaryLock);
        // Replaced under the dictionary's lock so no reader sees it half reset.
        ResultURLDictionary = TURLDictionary();
    }
    // 5
    FUpdateDomainView = false;
    FUpdateViews = false;
    // 6
    FRobotsExcludeList = std::make_unique<TSortedStringList>(Qt::CaseSensitive);
    FRobotsIncludeList = std::make_unique<TSortedStringList>(Qt::CaseSensitive);
    FMimeTypeList = std::make_unique<TSortedStringList>(Qt::CaseInsensitive);
    RobotsExcludeURLList = std::make_unique<TSortedStringList>(Qt::CaseSensitive);
    RobotsIncludeURLList = std::make_unique<TSortedStringList>(Qt::CaseSensitive);
    // 7
    FOnlyDomainAnalysis = false;
    FLogFileName.clear();
    FCancelled = false;
    FPaused = false;
    FStatus = 0;
    // 8
    FProgressData.Reset();
    FGlobalAnalysisData.Reset();
    // 9
    FAnalyseURL.clear();
    FStartTime = QDateTime();
    FStopTime = QDateTime();
    FResultDataBaseFileName.clear();
    FViewingCopy.reset();
    FParsedURLProtocol.clear();
    FParsedURLHost.clear();
    // 10
    FAnalyserMode = amNone;
    FScreenShotWidth = 1024;
    FScreenShotHeight = 768;
    // 11
    FMaxThreadPoolCount = s.FNumberOfThreads;
    FUseProxyServer = s.FUseProxySettings;
    FProxyServer = s.FProxyServer;
    FProxyUsername = s.FProxyUserName;
    FProxyPassword = s.FProxyUserPassword;
    FProxyServerPort = s.FProxyServerPort;
    FCreationDelay = s.FThreadCreationDelay;
    FMaxHTTPRedirect = s.FHTTPConnectionRedirections;
    FReadTimeOut = s.FHTTPConnectionReadTimeOut;
    FConnectionTimeOut = s.FHTTPConnectionTimeOut;
    FThreadPrio = s.FThreadPriority;
    FAnalyseOnlySingleURL = s.FAnalyseOnlyFirstURL;
    FMaxRetryCount = s.FHTTPConnectionRetries;
    FMaxSleepTime = s.FHTTPConnectionRetryMaxSleepTime;
    FMaxAnalysisItems = qint64(s.FMaxURLsToAnalyse);
    FDetectImages = s.FDetectImagesAndFiles;
    FDetectCSSFiles = s.FDetectImagesAndFilesInCSS;
    FDetectXMLFiles = s.FDetectImagesAndFilesInXML;
    FDetectHTags = s.FDetectH1toH6Tags;
    FStripOffParams = s.FStripOffURLParams;
    FSleepTimeIncrementor = s.FHTTPConnectionRetryMaxSleepTimeIncrementor;
    FMaxAuthRetries = s.FHTTPAuthentificationRetries;
    FHTMLTagAnalysis = s.FHTMLTagAnalysis;
    FCSSTagAnalysis = s.FCSSTagAnalysis;
    FUserAgent = s.FCurrentUserAgent;
    FExtractURLContentForAnalysis = s.FExtractURLContentForAnalysis;
    FAnalyseExternalURLs = s.FAnalyseExternalURLs;
    FUseRobotsIncludeList = s.FUseAllows;
    FUseRobotsExcludeList = s.FUseDisallows;
    FScreenShotWidth = s.FScreenShotWidth;
    FScreenShotHeight = s.FScreenShotHeight;
    FGeoIpInfoApiKey = s.FGeoIpInfoApiKey;
    FGeoIpInfoAnalysationDepth = s.FGeoIpInfoAnalysationDepth;
    FMaxURLLevel = s.FMaxURLLevel;
    FLOGMode = s.FLOGMode;
    FMinTitleLength = s.TitleTagMinLength;
    FMaxTitleLength = s.TitleTagMaxLength;
    FMinDescriptionLength = s.DescriptionTagMinLength;
    FMaxDescriptionLength = s.DescriptionTagMaxLength;
    FMinKeywordsLength = s.KeywordTagMinLength;
    FMaxKeywordsLength = s.KeywordTagMaxLength;
    ResultDBUserName = s.ResultDBUserName;
    ResultDBPassword = s.ResultDBPassword;
    ResultDBFolder = s.ResultDBFolder;
    LOGFolder = s.LOGFolder;
    // 12
    PostProgress();
}

void TDomainCrawler::Reset(bool resetnotanalysedurls)
{
    // Without a settings object a default-constructed TCrawlSettings is copied.
    Reset(resetnotanalysedurls, ApplicationSettings ? CrawlSettingsFrom(*ApplicationSettings) : TCrawlSettings{});
}

void TDomainCrawler::TakeStartSettings()
{
    if (ApplicationSettings)
        TakeStartSettings(CrawlSettingsFrom(*ApplicationSettings));
}

void TDomainCrawler::StoreFolderDefaults() const
{
    if (!ApplicationSettings)
        return;
    // The results folder is written back whenever the setting is empty; the log folder only when
    // one is set, which MakeResultFileNames does only with FLOGMode 1.
    if (ApplicationSettings->ResultDBFolder.isEmpty())
        ApplicationSettings->ResultDBFolder = ResultDBFolder;
    if (ApplicationSettings->LOGFolder.isEmpty() && !LOGFolder.isEmpty())
        ApplicationSettings->LOGFolder = LOGFolder;
}

void TDomainCrawler::TakeStartSettings(const TCrawlSettings &s)
{
    FMaxAnalysisItems = qint64(s.FMaxURLsToAnalyse);
    FMaxThreadPoolCount = s.FNumberOfThreads;
    FCreationDelay = s.FThreadCreationDelay;
    FReadTimeOut = s.FHTTPConnectionReadTimeOut;
    FConnectionTimeOut = s.FHTTPConnectionTimeOut;
    FMaxHTTPRedirect = s.FHTTPConnectionRedirections;
    // An out-of-range priority keeps the value Reset gave FThreadPrio.
    if (s.FThreadPriority >= 0 && s.FThreadPriority <= 6)
        FThreadPrio = s.FThreadPriority;
    FAnalyseOnlySingleURL = s.FAnalyseOnlyFirstURL;
    FStripOffParams = s.FStripOffURLParams;
    FDetectImages = s.FDetectImagesAndFiles;
    FDetectCSSFiles = s.FDetectImagesAndFilesInCSS;
    FDetectXMLFiles = s.FDetectImagesAndFilesInXML;
    FDetectHTags = s.FDetectH1toH6Tags;
    FHTMLTagAnalysis = s.FHTMLTagAnalysis;
    FCSSTagAnalysis = s.FCSSTagAnalysis;
    FMaxRetryCount = s.FHTTPConnectionRetries;
    FMaxSleepTime = s.FHTTPConnectionRetryMaxSleepTime;
    FSleepTimeIncrementor = s.FHTTPConnectionRetryMaxSleepTimeIncrementor;
    FMaxAuthRetries = s.FHTTPAuthentificationRetries;
    FUserAgent = s.FCurrentUserAgent;
    FExtractURLContentForAnalysis = s.FExtractURLContentForAnalysis;
    FAnalyseExternalURLs = s.FAnalyseExternalURLs;
    FScreenShotWidth = s.FScreenShotWidth;
    FScreenShotHeight = s.FScreenShotHeight;
    FGeoIpInfoApiKey = s.FGeoIpInfoApiKey;
    FGeoIpInfoAnalysationDepth = s.FGeoIpInfoAnalysationDepth;
    FMaxURLLevel = s.FMaxURLLevel;
    FLOGMode = s.FLOGMode;
    // The log switches and the FSaveExt… switches are set here only, not by Reset.
    FLogSwitches = s.LogSwitches;
    FMinTitleLength = s.TitleTagMinLength;
    FMaxTitleLength = s.TitleTagMaxLength;
    FMinDescriptionLength = s.DescriptionTagMinLength;
    FMaxDescriptionLength = s.DescriptionTagMaxLength;
    FMinKeywordsLength = s.KeywordTagMinLength;
    FMaxKeywordsLength = s.KeywordTagMaxLength;
    FSaveExtInfoInDB = s.SaveExtInfoInDB;
    FSaveExtImageInfoInDB = s.SaveExtImageInfoInDB;
    FSaveExtATagInfoInDB = s.SaveExtATagInfoInDB;
    FSaveExtLinkTagInfoInDB = s.SaveExtLinkTagInfoInDB;
    FSaveExtMETATagInfoInDB = s.SaveExtMETATagInfoInDB;
    FSaveExtHTagInfoInDB = s.SaveExtHTagInfoInDB;
    FSaveExtMajorTagsInfoInDB = s.SaveExtMajorTagsInfoInDB;
    FSocialMediaAnalysis = s.SocialMediaAnalysis;
    FUseRobotsExcludeList = s.FUseDisallows;
    FUseRobotsIncludeList = s.FUseAllows;
}

void TDomainCrawler::MakeResultFileNames()
{
    FParsedURLHost = url::urlHost(FAnalyseURL);
    // Example: "example.org:8080/path" gives "example.org:8080" before the first '/', then
    // "example.org" before the ':'.
    if (FParsedURLHost.isEmpty()) // an address without a scheme: the text before the path
        FParsedURLHost = FAnalyseURL.section(u'/', 0, 0).section(u':', 0, 0).toLower();
    const qsizetype sep = FAnalyseURL.indexOf(QStringLiteral("://"));
    FParsedURLProtocol = sep < 0 ? QStringLiteral("http") : FAnalyseURL.left(sep);

    // A port other than the scheme's default is part of the name.
    const QUrl address(FAnalyseURL.contains(QLatin1String("://")) ? FAnalyseURL : QStringLiteral("http://") + FAnalyseURL);
    int port = address.port(-1);
    if ((port == 80 && address.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0) ||
        (port == 443 && address.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0))
        port = -1;
    const QString stem = ResultFileBaseName(FParsedURLHost, FStartTime, port);
    if (ResultDBFolder.isEmpty())
        ResultDBFolder = defaultFolder(QStringLiteral("Results"));
    if (FLOGMode == 1 && LOGFolder.isEmpty())
        LOGFolder = defaultFolder(QStringLiteral("LOGs"));
    // Two crawls started in the same second would get one name: the later one takes the
    // first free "_2", "_3" ..., so no crawl's file or log is ever written over.
    QString base = stem;
    for (int n = 2;; ++n) {
        FResultDataBaseFileName = QDir(ResultDBFolder).filePath(base + QStringLiteral(".db"));
        if (FLOGMode == 1)
            FLogFileName = QDir(LOGFolder).filePath(base + QStringLiteral(".log"));
        // A name counts as taken when the database exists, or with FLOGMode 1 the log does, so
        // database and log always share one base.
        const bool taken = QFileInfo::exists(FResultDataBaseFileName) ||
                           (FLOGMode == 1 && QFileInfo::exists(FLogFileName));
        // The count bounds the search: once n passes 100000 the name tried last is kept.
        if (!taken || n > 100000)
            break;
        base = stem + u'_' + QString::number(n);
    }
}

void TDomainCrawler::OpenLog(bool domainAnalysisOnly)
{
    if (FLOGMode != 1 || (!domainAnalysisOnly && !FLogSwitches.Any()))
        return;
    // Configured before Open, so the log uses this crawl's mode and switches.
    FLOGFile.Configure(FLOGMode, FLogSwitches);
    FLOGFile.Open(FLogFileName);
}

void TDomainCrawler::Log(TLogKind kind, const QString &LOGText)
{
    // Entries of a kind whose switches are off are dropped; WriteToLOGFile writes without this
    // check.
    if (LogAllows(FLOGMode, FLogSwitches, kind))
        FLOGFile.WriteToLOGFile(LOGText);
}

void TDomainCrawler::PostProgress() const
{
    if (FFormHandle)
        PostMessage(FFormHandle, WM_PROGRESS);
}

} // namespace ovl
