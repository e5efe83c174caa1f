#pragma once
// The crawl controller: copies of the crawl settings, the state of the crawl, the
// data all threads of a crawl share, and (added with the running crawl) the threads.
#include "crawler/crawl_log.h"
#include "crawler/crawl_settings.h"
#include "crawler/crawl_types.h"
#include "crawler/crawl_run_settings.h"
#include "crawler/resource_guard.h"
#include "crawler/service_settings.h"
#include "crawler/url_dictionary.h"
#include "platform/messages/window_messages.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace ovl {

class TStoredCrawlCopy;

class TURLWorker;
class TDomainWorker;
class TURLDistributor;

// A sorted string list that ignores duplicates, with its own lock for the lists
// that threads fill while a crawl runs.
class TSortedStringList
{
public:
    explicit TSortedStringList(Qt::CaseSensitivity cs = Qt::CaseSensitive) : m_cs(cs) {}

    // Adds text unless an equal entry exists (compared with the list's case rule);
    // true when it was added. Takes the lock.
    bool Add(const QString &text);
    bool Contains(const QString &text) const;
    int Count() const;
    QStringList Items() const; // in ascending order
    void Clear();

private:
    qsizetype lowerBound(const QString &text) const;
    Qt::CaseSensitivity m_cs;
    QStringList m_items;
    mutable std::mutex m_lock;
};

// A stopwatch that sums the time between its starts and stops.
class TStopwatch
{
public:
    void Start();
    void Stop();
    void Reset();
    bool IsRunning() const { return m_running; }
    qint64 ElapsedMilliseconds() const;

private:
    QElapsedTimer m_timer;
    qint64 m_accumulated = 0;
    bool m_running = false;
};

// The URL dictionary: URL text (compared exactly) to its record, owning the records;
// with its own lock and the queue of waiting URLs (crawler/url_dictionary.h).
using TURLDictionary = TResultURLDictionary;

// Folder and name of a crawl's result database and log: the whole start host, "-" and
// the port when the address names one other than its scheme's default, "_", the start
// date and time in the user's locale with every character a file name should not hold
// turned into "-". Two crawls of two ports of one host get two names.
QString ResultFileBaseName(const QString &host, const QDateTime &start, int port = -1);

class TDomainCrawler
{
public:
    TDomainCrawler();
    ~TDomainCrawler();
    TDomainCrawler(const TDomainCrawler &) = delete;
    TDomainCrawler &operator=(const TDomainCrawler &) = delete;

    // --- state and settings copies, in their declared order ---
    std::atomic<bool> FUpdateDomainView{false};
    std::atomic<bool> FUpdateViews{false};
    HWND FFormHandle = 0;
    std::atomic<int> FStatus{0}; // 0 idle, 1 running, 2 stopping
    int FMaxThreadPoolCount = 0;
    std::atomic<bool> FCancelled{false};
    std::atomic<bool> FPaused{false};
    TProgressData FProgressData;
    TGlobalAnalysisData FGlobalAnalysisData;
    TURLDistributor *FURLDistributorThread = nullptr;
    QDateTime FStartTime; // invalid: not set
    QDateTime FStopTime;
    QString FResultDataBaseFileName;
    // A stored crawl that is only looked at is read from a copy (see TStoredCrawlCopy);
    // readers open DatabaseToRead(), writers FResultDataBaseFileName.
    std::shared_ptr<TStoredCrawlCopy> FViewingCopy;
    QString DatabaseToRead() const;
    qint64 FMaxAnalysisItems = 0;
    QString FAnalyseURL;
    QString FParsedURLProtocol;
    QString FParsedURLHost;
    bool FUseProxyServer = false;
    QString FProxyServer;
    QString FProxyUsername;
    QString FProxyPassword;
    int FProxyServerPort = 0;
    TAnalyserMode FAnalyserMode = amNone;
    int FCreationDelay = 0;
    int FMaxHTTPRedirect = 0;
    int FReadTimeOut = 0;
    int FConnectionTimeOut = 0;
    int FThreadPrio = 0; // 0 idle … 3 normal … 6 time-critical
    bool FAnalyseOnlySingleURL = false;
    int FMaxRetryCount = 0;
    int FMaxSleepTime = 0;
    bool FDetectImages = false;
    bool FDetectCSSFiles = false;
    bool FDetectXMLFiles = false;
    bool FStripOffParams = false;
    int FSleepTimeIncrementor = 0;
    bool FDetectHTags = false;
    int FMaxAuthRetries = 0;
    bool FHTMLTagAnalysis = false;
    bool FCSSTagAnalysis = false;
    QString FUserAgent;
    bool FExtractURLContentForAnalysis = false;
    bool FAnalyseExternalURLs = false;
    int FScreenShotWidth = 0;
    int FScreenShotHeight = 0;
    QString FGeoIpInfoApiKey;
    int FGeoIpInfoAnalysationDepth = 0;
    int FMaxURLLevel = 0;
    int FLOGMode = 0;
    QString FLogFileName;
    TCrawlLog FLOGFile; // open while a crawl with logging runs
    bool FOnlyDomainAnalysis = false;
    std::unique_ptr<TSortedStringList> FMimeTypeList; // made by the first Reset
    int FMinTitleLength = 0, FMaxTitleLength = 0;
    int FMinDescriptionLength = 0, FMaxDescriptionLength = 0;
    int FMinKeywordsLength = 0, FMaxKeywordsLength = 0;
    qint64 FNeededSeconds = 0;
    bool FSaveExtInfoInDB = false;
    bool FSaveExtImageInfoInDB = false;
    bool FSaveExtATagInfoInDB = false;
    bool FSaveExtLinkTagInfoInDB = false;
    bool FSaveExtMETATagInfoInDB = false;
    bool FSaveExtHTagInfoInDB = false;
    bool FSaveExtMajorTagsInfoInDB = false;
    bool FSocialMediaAnalysis = false;
    TLogSwitches FLogSwitches; // FUseLOGDatabase … FUseLGOURLEncoding
    std::unique_ptr<TSortedStringList> FRobotsExcludeList;
    std::unique_ptr<TSortedStringList> FRobotsIncludeList;
    bool FUseRobotsExcludeList = false;
    bool FUseRobotsIncludeList = false;
    qint64 FNotAnalysedItemsInDB = 0;
    bool FReanalysis = false;
    bool FReanalysed = false;
    std::atomic<bool> FInit{false};
    std::vector<TURLWorker *> URLWorkerThreadPool;
    TDomainWorker *FDomainWorkerThread = nullptr;
    int ThreadingDoneCounter = 0;
    TStopwatch AnalysisTime;
    TURLDictionary ResultURLDictionary;
    std::mutex ResultURLDictionaryLock;
    std::unique_ptr<TSortedStringList> RobotsExcludeURLList;
    std::unique_ptr<TSortedStringList> RobotsIncludeURLList;

    // Credentials and folders of the result files, taken with the other settings.
    QString ResultDBUserName;
    QString ResultDBPassword;
    QString ResultDBFolder;
    QString LOGFolder;

    // Prepares the controller for a new crawl (true) or a stored one (false) and
    // copies the crawl settings. Only while no crawl runs.
    void Reset(bool resetnotanalysedurls, const TCrawlSettings &settings);
    // The same with the settings of the settings object ApplicationSettings.
    void Reset(bool resetnotanalysedurls);
    // What the start command adds after Reset: every crawl setting again plus the
    // sixteen log switches and the eight storage switches; FThreadPrio only for
    // values 0 to 6.
    void TakeStartSettings(const TCrawlSettings &settings);
    void TakeStartSettings();

    // Sets FParsedURLHost/FParsedURLProtocol from FAnalyseURL and names the result
    // database (and, with FLOGMode = 1, the log file) from them and FStartTime.
    void MakeResultFileNames();
    // Defaults that MakeResultFileNames filled in for empty folder settings: the
    // caller stores them back into the settings (StoreFolderDefaults does so for
    // ApplicationSettings).
    void StoreFolderDefaults() const;

    // Opens the crawl log at FLogFileName when FLOGMode is 1 and, for a full crawl,
    // at least one log switch is set (a domain-only analysis needs the mode alone).
    // Creating the file is not guarded: its error reaches the caller.
    void OpenLog(bool domainAnalysisOnly);
    void CloseLog() { FLOGFile.Close(); }

    // Appends one entry to the crawl log; callable from any thread.
    void WriteToLOGFile(const QString &LOGText) { FLOGFile.WriteToLOGFile(LOGText); }
    // Appends it when the log switches of its kind are set.
    void Log(TLogKind kind, const QString &LOGText);

    void PostProgress() const;

    // --- the result database (result_database.cpp) ---

    // Name under which the crawl's writers open their connections.
    static constexpr const char *ConnectionDefinitionName = "Tenvoric_Database_Connection";
    // The crawl's connection definition: file, credentials and pool bound. Set by
    // PrepareFirebirdEmbeddedDB; every writer opens its own connection on it.
    struct TConnectionDefinition
    {
        bool Registered = false;
        QString Database;
        QString UserName;
        QString Password;
        int PoolMaximumItems = 0;
    } FConnectionDefinition;

    // Creates the result database file and its schema (a failed step is logged and
    // the next one runs) and registers the connection definition. Creating the file
    // itself is not guarded: its error reaches the caller.
    void PrepareFirebirdEmbeddedDB();
    // Puts the start URL into the dictionary and the database and writes the
    // Identifier row.
    void AddRootURLItem();
    // The settings snapshot (never a password or API key).
    void UpdateSettings();
    // The statistics row, replacing an older one in the same transaction, so a
    // failure keeps the old row.
    void UpdateStatistics();
    void WriteRobotsListsToDB();
    void WriteMimeTypeListsToDB();

    // Milliseconds to let window messages run at the pauses of the database steps.
    int FDatabasePauseMs = 500;

    // --- the running crawl (domain_crawler_run.cpp) ---
    // Runs a full crawl of FAnalyseURL; returns when the workers and the distributor run.
    void Start();
    // Ends the running crawl and writes its end results. A second call while a stop
    // is under way returns at once.
    void Stop();
    // While a crawl runs, at most every half second: whether the disk of the results
    // folder or the memory runs short. A shortage is kept in FResourceShortage; the
    // caller then stops the crawl as its stop command does and tells the user.
    TResourceShortage CheckResourcesWhileRunning();
    TResourceLimits FResourceLimits;
    TResourceShortage FResourceShortage = TResourceShortage::None;
    QElapsedTimer m_resourceCheck;
    // A domain-only analysis: the domain worker alone on FAnalyseURL, with its own
    // result database and (FLOGMode = 1) log; returns when it has ended and posts
    // WM_DOMAINANALYSISSTART and WM_DOMAINANALYSISSTOP. Sets FOnlyDomainAnalysis, so
    // that the stop command calls StopDomainAnalysis.
    void StartDomainAnalysis();
    // Ends a domain-only analysis: called while StartDomainAnalysis waits for the
    // domain worker, it stops the worker's request under way and skips its remaining
    // steps; StartDomainAnalysis then writes the end results. A second call while a
    // stop is under way returns at once.
    void StopDomainAnalysis();
    // Limits and reference lists of the page measurement that the controller has no
    // field for; the start command fills them from the settings object.
    TCrawlRunSettings FPageSettings;
    // The pool, the throttled messages and the settings copy of the running crawl.
    std::shared_ptr<class TCrawlRun> FRun;
    // Start runs the domain worker (the site as a whole) before the URL workers;
    // tests and benchmarks of the URL crawl alone switch it off.
    bool FDomainAnalysisInCrawl = true;
    // True while StartDomainAnalysis runs.
    bool FInDomainAnalysis = false;
    // Where the domain worker's outside services are reached.
    TServiceSettings FServiceSettings;
};

} // namespace ovl
